// Vessel analysis on contour lists: iso-distance curves, side contours, the centre line
// between two walls with its width and density profile, cross-sections and narrowing.
// Each rasterises its input into a small work image, turns it into a chamfer distance
// map and lets the minimal-cost path search find the wanted curve.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <rastercore/TI_List.h>
#include <rastercore/TI_MinimalCost.h>
#include <rastercore/TI_PlaneRoutines.h>
#include <rastercore/TI_Spline.h>
#include <rastercore/TI_Vec.h>

namespace {

// Work image with its origin in image coordinates.
struct WorkImage {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  unsigned char& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

void Unit(float* v) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  if (len > 0.0f) {
    v[0] /= len;
    v[1] /= len;
  }
}

// Moves the integer coordinates only, so it has to come before Smoothen, whose float copy would
// stay behind.
void ShiftList(TI_List* list, int dx, int dy) {
  short* s = list->GetFirst();
  const int n = list->VertexCount();
  for (int i = 0; i < n; ++i) {
    s[2 * i] = static_cast<short>(s[2 * i] + dx);
    s[2 * i + 1] = static_cast<short>(s[2 * i + 1] + dy);
  }
}

// Straight run of 255 from (x, y) along one axis to the image border, included.
void BlockRun(WorkImage& img, int x, int y, const float* dir) {
  int sx = 0, sy = 0;
  // Steps against dir along its larger axis: (5, 2) gives (-1, 0). One of sx and sy is set in
  // either case, so the run ends even for a zero dir.
  if (std::fabs(dir[0]) > std::fabs(dir[1]))
    sx = dir[0] > 0.0f ? -1 : 1;
  else
    sy = dir[1] > 0.0f ? -1 : 1;
  while (img.inside(x, y)) {
    img.at(x, y) = 255;
    x += sx;
    y += sy;
  }
}

// Line of zeros from a to b, one pixel per step along the dominant axis, with a corner
// pixel wherever a step changes both coordinates.
void ZeroLine(WorkImage& img, int ax, int ay, int bx, int by) {
  const float dx = static_cast<float>(bx - ax), dy = static_cast<float>(by - ay);
  const float e = std::max(std::fabs(dx), std::fabs(dy));
  const int steps = static_cast<int>(e);
  const float sx = steps > 0 ? dx / e : 0.0f, sy = steps > 0 ? dy / e : 0.0f;
  float x = static_cast<float>(ax) + 0.5f, y = static_cast<float>(ay) + 0.5f;
  int px = static_cast<int>(x), py = static_cast<int>(y);
  for (int j = 0; j <= steps; ++j) {
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    // Without the corner pixel two zeros would touch only at their corners and a diagonal step
    // could pass between them. From (3, 3) to (4, 4) the extra pixel is (3, 4).
    if (j > 0 && cx != px && cy != py) {
      const int ex = cx - px, ey = cy - py;
      if (ex == ey) {
        if (img.inside(px, cy)) img.at(px, cy) = 0;
      } else {
        if (img.inside(cx, py)) img.at(cx, py) = 0;
      }
    }
    if (img.inside(cx, cy)) img.at(cx, cy) = 0;
    px = cx;
    py = cy;
    x += sx;
    y += sy;
  }
}

// Moves (x, y) off the closing line into the channel until a non-zero pixel is met.
bool StepOffLine(WorkImage& img, int* x, int* y, int ax, int ay, int bx, int by) {
  float tx = static_cast<float>(bx - ax), ty = static_cast<float>(by - ay);
  const float big = std::max(std::fabs(tx), std::fabs(ty));
  if (big > 0.0f) {
    tx /= big;
    ty /= big;
  }
  // The line's direction turned by a quarter and rounded to -1, 0 or 1; adding 1.5 first keeps the
  // value positive, because the cast cuts towards zero. A line down the image, (0, 1), gives the
  // step (1, 0), and swapping its ends gives (-1, 0), so the order of the two ends picks the side.
  const int mx = static_cast<int>(ty + 1.5f) - 1, my = static_cast<int>(-tx + 1.5f) - 1;
  while (img.inside(*x, *y) && img.at(*x, *y) == 0) {
    if (mx == 0 && my == 0) return false;
    *x += mx;
    *y += my;
  }
  return img.inside(*x, *y);
}

}  // namespace

bool TI_List::IsoDistance(int d, TI_List* side1, TI_List* side2) const {
  if (end - start < 2 || d < 0) return false;
  const int n = VertexCount();
  int xmin, xmax, ymin, ymax;
  GetBounds(0, 2, &xmin, &xmax);
  GetBounds(1, 2, &ymin, &ymax);
  // Looks up to 10 vertices in for the direction at each end; fewer than 10 vertices leave none
  // and are refused.
  const int k = std::min(n / 10, 10);
  if (k == 0) return false;

  WorkImage img;
  img.w = xmax - xmin + 2 * d + 3;
  img.h = ymax - ymin + 2 * d + 3;
  img.px.assign(static_cast<size_t>(img.w) * img.h, 255);
  for (int i = 0; i < n; ++i) img.at(X(i) - xmin + d + 1, Y(i) - ymin + d + 1) = 0;
  TI_ChamferDistance(img.px.data(), img.w, img.h);
  // Turns the distance map into a cost that is 0 where it holds 2 * d and grows on both sides.
  // With d = 5 a value of 10 becomes 0, a value of 7 becomes 3 and the line itself 10.
  for (unsigned char& p : img.px) p = static_cast<unsigned char>(std::min(255, std::abs(p - 2 * d)));

  const float off = static_cast<float>(d) + 1.5f;
  auto centre = [&](int i, float* out) {
    out[0] = static_cast<float>(X(i) - xmin) + off;
    out[1] = static_cast<float>(Y(i) - ymin) + off;
  };
  float S[2], S2[2], E[2], E2[2];
  centre(0, S);
  centre(k, S2);
  centre(n - 1, E);
  centre(n - 1 - k, E2);
  float dS[2] = {S2[0] - S[0], S2[1] - S[1]}, dE[2] = {E2[0] - E[0], E2[1] - E[1]};

  // The runs of 255 lead from each end of the line out to the border and cut the ring of low cost
  // around that end, so that going round it to the other side is costly.
  BlockRun(img, static_cast<int>(S[0]), static_cast<int>(S[1]), dS);
  BlockRun(img, static_cast<int>(E[0]), static_cast<int>(E[1]), dE);

  Unit(dS);
  Unit(dE);
  // 0.7 * d back and 0.7 * d sideways put each search end about d from the end of the line: 7 and
  // 7 for d = 10, which is 9.9 away.
  const float scale = 0.7f * static_cast<float>(d);
  for (int c = 0; c < 2; ++c) {
    dS[c] *= scale;
    dE[c] *= scale;
  }
  const float pS[2] = {dS[1], -dS[0]}, pE[2] = {dE[1], -dE[0]};
  // Negative coordinates become huge unsigned values, which the search refuses.
  auto pt = [](float v) { return static_cast<unsigned int>(static_cast<int>(v)); };
  // dS and dE both point into the line, so from opposite ways; the same side is + pS at the start
  // and - pE at the end.
  const unsigned int ends1[4] = {pt(S[0] - dS[0] + pS[0]), pt(S[1] - dS[1] + pS[1]), pt(E[0] - dE[0] - pE[0]),
                                 pt(E[1] - dE[1] - pE[1])};
  const unsigned int ends2[4] = {pt(S[0] - dS[0] - pS[0]), pt(S[1] - dS[1] - pS[1]), pt(E[0] - dE[0] + pE[0]),
                                 pt(E[1] - dE[1] + pE[1])};
  const float c1 = TI_MinimalCost(img.px.data(), img.w, img.h, ends1, side1, 1);
  const float c2 = TI_MinimalCost(img.px.data(), img.w, img.h, ends2, side2, 1);
  if (c1 < 0.0f) side1->Reset();
  if (c2 < 0.0f) side2->Reset();
  ShiftList(side1, xmin - d - 1, ymin - d - 1);
  ShiftList(side2, xmin - d - 1, ymin - d - 1);
  return side1->VertexCount() > 0 && side2->VertexCount() > 0;
}

bool TI_List::SideContours(int width, int i0, int i1, TI_List* side1, TI_List* side2) const {
  const int n = VertexCount();
  if (n == 0) return false;
  if (i0 < 1) i0 = 0;
  if (i1 >= n) i1 = n - 1;
  if (i0 >= n) i0 = n - 1;
  if (i1 < 0) i1 = 0;
  auto direction = [&](int i, float* t) {
    const int a = std::min(i + 5, n - 1), b = std::max(i - 5, 0);
    t[0] = static_cast<float>(X(a) - X(b));
    t[1] = static_cast<float>(Y(a) - Y(b));
    Unit(t);
  };
  float t0[2], t1[2];
  direction(i0, t0);
  direction(i1, t1);
  const float v0[2] = {static_cast<float>(X(i0)), static_cast<float>(Y(i0))};
  const float v1[2] = {static_cast<float>(X(i1)), static_cast<float>(Y(i1))};
  const float L = std::sqrt((v1[0] - v0[0]) * (v1[0] - v0[0]) + (v1[1] - v0[1]) * (v1[1] - v0[1]));

  // The piece between the second and third vertices leaves v[i0] along t0 and reaches
  // v[i1] along t1. The vertices sit at pixel centres so that the pixels read back from
  // the curve are those of the centre line, not one off where the curve runs along a
  // pixel edge.
  const float c0[2] = {v0[0] + 0.5f, v0[1] + 0.5f}, c1[2] = {v1[0] + 0.5f, v1[1] + 0.5f};
  TI_Spline spline;
  spline.AddVertex(c1[0] - L * t0[0], c1[1] - L * t0[1], 0.0f);
  spline.AddVertex(c0[0], c0[1], 0.0f);
  spline.AddVertex(c1[0], c1[1], 0.0f);
  spline.AddVertex(c0[0] + L * t1[0], c0[1] + L * t1[1], 0.0f);
  spline.Update();
  TI_List piece;
  piece.Convert(&spline, 1);
  if (!piece.IsoDistance(width / 2, side1, side2)) return false;

  // Trim each side to the stretch between the two cross lines at v[i0] and v[i1].
  const float cross0[2] = {-t0[1], t0[0]}, cross1[2] = {-t1[1], t1[0]};
  for (TI_List* side : {side1, side2}) {
    int first = side->DenseIntersect(v0, cross0) / 2;
    int last = side->DenseIntersect(v1, cross1) / 2;
    if (first > last) std::swap(first, last);
    const int count = side->VertexCount();
    // The 2 turns vertices into shorts. With 100 vertices, first 10 and last 80, 38 shorts go from
    // the back and 20 from the front, leaving 71 vertices.
    side->EndRemove(2 * (count - 1 - last));
    side->StartRemove(2 * first);
    side->Smoothen(2);
  }
  return true;
}

// Returns -1 when the walls or the search are refused, 1 when there is no image to measure, and
// otherwise the median distance value along the line. The list holds work-image coordinates until
// ShiftList.
int TI_List::Centerline2D(const TI_List* wall1, const TI_List* wall2, const void* image, int lineWidth, int depth,
                          TI_List* profile, int imageHeight) {
  if (wall1->GetLen() < 10 || wall2->GetLen() < 10) return -1;
  const int n1 = wall1->VertexCount(), n2 = wall2->VertexCount();
  if (wall1->X(0) == wall2->X(0) && wall1->Y(0) == wall2->Y(0)) return -1;
  if (wall1->X(n1 - 1) == wall2->X(n2 - 1) && wall1->Y(n1 - 1) == wall2->Y(n2 - 1)) return -1;

  int xmin, xmax, ymin, ymax, a, b;
  wall1->GetBounds(0, 2, &xmin, &xmax);
  wall1->GetBounds(1, 2, &ymin, &ymax);
  wall2->GetBounds(0, 2, &a, &b);
  xmin = std::min(xmin, a);
  xmax = std::max(xmax, b);
  wall2->GetBounds(1, 2, &a, &b);
  ymin = std::min(ymin, a);
  ymax = std::max(ymax, b);
  const int ox = xmin - 1, oy = ymin - 1;

  WorkImage dist, label;
  dist.w = label.w = xmax - xmin + 3;
  dist.h = label.h = ymax - ymin + 3;
  dist.px.assign(static_cast<size_t>(dist.w) * dist.h, 255);
  label.px.assign(static_cast<size_t>(dist.w) * dist.h, 0);

  auto drawWall = [&](const TI_List* wall, unsigned char mark) {
    const int n = wall->VertexCount();
    for (int i = 0; i < n; ++i) {
      const int x = wall->X(i) - ox, y = wall->Y(i) - oy;
      // Walls have to come as chains of neighbouring pixels: their vertices are marked, and gaps
      // between them are not filled apart from the corner of a diagonal step.
      dist.at(x, y) = 0;
      label.at(x, y) = mark;
      if (i > 0) {
        const int px = wall->X(i - 1) - ox, py = wall->Y(i - 1) - oy;
        const int ex = x - px, ey = y - py;
        if (ex != 0 && ey != 0) {
          if (ex == ey)
            dist.at(x, py) = 0;
          else
            dist.at(px, y) = 0;
        }
      }
    }
  };
  drawWall(wall1, 128);
  drawWall(wall2, 64);
  // Has to run before the closing lines are drawn; otherwise these would count as walls and the
  // distances near both ends would come out too small.
  TI_ChamferDistanceWithDirections(dist.px.data(), label.px.data(), dist.w, dist.h);

  const int f1x = wall1->X(0) - ox, f1y = wall1->Y(0) - oy, f2x = wall2->X(0) - ox, f2y = wall2->Y(0) - oy;
  const int l1x = wall1->X(n1 - 1) - ox, l1y = wall1->Y(n1 - 1) - oy;
  const int l2x = wall2->X(n2 - 1) - ox, l2y = wall2->Y(n2 - 1) - oy;
  ZeroLine(dist, f1x, f1y, f2x, f2y);
  ZeroLine(dist, l2x, l2y, l1x, l1y);

  int sx = (f1x + f2x) / 2, sy = (f1y + f2y) / 2;
  int ex = (l1x + l2x) / 2, ey = (l1y + l2y) / 2;
  // The start line is given from wall1 to wall2 and the end line from wall2 to wall1, so that the
  // two steps point towards each other.
  if (!StepOffLine(dist, &sx, &sy, f1x, f1y, f2x, f2y)) return -1;
  if (!StepOffLine(dist, &ex, &ey, l2x, l2y, l1x, l1y)) return -1;

  const unsigned int ends[4] = {static_cast<unsigned>(sx), static_cast<unsigned>(sy), static_cast<unsigned>(ex),
                                static_cast<unsigned>(ey)};
  if (TI_MinimalCost(dist.px.data(), dist.w, dist.h, ends, this, 0) < 0.0f) return -1;

  const int n = VertexCount();
  if (!image) {
    ShiftList(this, ox, oy);
    return 1;
  }

  // Image samples are read in image coordinates; a sample outside the image is taken
  // from the nearest pixel inside it (rows are bounded only when the height is known).
  auto sample = [&](int x, int y) -> float {
    x = std::clamp(x, 0, lineWidth - 1);
    if (y < 0) y = 0;
    if (imageHeight > 0 && y >= imageHeight) y = imageHeight - 1;
    const size_t i = static_cast<size_t>(y) * lineWidth + x;
    return depth == 8 ? static_cast<float>(static_cast<const unsigned char*>(image)[i])
                      : static_cast<float>(static_cast<const short*>(image)[i]);
  };

  float background = 0.0f;
  // Walks from a centre pixel to a wall along the direction codes, averages the logarithm of the
  // image on the way and returns how far the background beyond the wall lies above it.
  auto densitometric = [&](int px, int py) -> float {
    if (label.at(px, py) >= 64) return 0.0f;
    int x = px, y = py;
    float sum = 0.0f;
    int count = 0;
    while (label.at(x, y) < 64) {
      if (count >= 1000) return 0.0f;
      const int code = label.at(x, y);
      // The low two bits steer x and the next two y: 1 is a step of -1, 2 a step of +1, 0 none.
      // Code 6 means x + 1, y - 1.
      const int cx = code & 3, cy = code >> 2;
      if (cx == 3 || cy >= 3 || code == 0) return 0.0f;
      sum += std::log(sample(x + ox, y + oy) + 0.5f);
      ++count;
      x += cx == 1 ? -1 : (cx == 2 ? 1 : 0);
      y += cy == 1 ? -1 : (cy == 2 ? 1 : 0);
      if (!label.inside(x, y)) return 0.0f;
    }
    const float m = sum / static_cast<float>(count);
    float ux = static_cast<float>(x - px), uy = static_cast<float>(y - py);
    const float len = std::sqrt(ux * ux + uy * uy);
    if (len > 0.0f) {
      ux /= len;
      uy /= len;
    }
    const int bx = static_cast<int>(static_cast<float>(x + ox) + 0.5f + 3.0f * ux);
    const int by = static_cast<int>(static_cast<float>(y + oy) + 0.5f + 3.0f * uy);
    float bg = std::log(sample(bx, by) + 0.5f);
    // The background is read 3 pixels past the wall and carried from one centre pixel to the next,
    // so the result depends on the order of calls: the first reading is taken whole, later ones at
    // a tenth.
    if (std::fabs(background) < 1e-10f)
      background = bg;
    else
      background = 0.1f * bg + 0.9f * background;
    bg = background;
    return bg - m;
  };

  profile->Reset();
  int histogram[256] = {};
  long long sumR2 = 0, sumDensity = 0;
  std::vector<int> r2(n), density(n);
  for (int i = 0; i < n; ++i) {
    const int x = X(i), y = Y(i);
    const int r = dist.at(x, y);
    ++histogram[r];
    const float f = std::max(densitometric(x, y), 0.02f);
    r2[i] = r * r;
    density[i] = static_cast<int>(static_cast<float>(r) * f * 100.0f);
    sumR2 += r2[i];
    sumDensity += density[i];
  }
  // Only now may the list move to image coordinates: dist and label above are indexed in work
  // coordinates.
  ShiftList(this, ox, oy);
  // The density column is scaled to the same total as the squared widths.
  const double ratio = sumDensity != 0 ? static_cast<double>(sumR2) / static_cast<double>(sumDensity) : 0.0;
  auto saturate = [](long long v) { return static_cast<short>(std::clamp<long long>(v, -32768, 32767)); };
  for (int i = 0; i < n; ++i) {
    profile->EndAdd(saturate(r2[i]));
    profile->EndAdd(saturate(static_cast<long long>(static_cast<float>(density[i]) * static_cast<float>(ratio))));
  }

  const int half = n / 2;
  int median = 0, held = 0;
  // Distances of 0 are passed over in the count. For 3, 4, 4, 5, 6 half is 2; one value is held at
  // 3 and three at 4, so 4 is returned.
  while (held < half && median < 255) {
    ++median;
    held += histogram[median];
  }
  return median;
}

void TI_List::GetXSection(int i, const TI_List* wall1, const TI_List* wall2, float* end1, float* end2) const {
  const int n = VertexCount();
  const short v[2] = {static_cast<short>(X(i)), static_cast<short>(Y(i))};
  int o1 = 0, o2 = 0;
  wall1->FindNearestVertex(2, v, &o1);
  wall2->FindNearestVertex(2, v, &o2);
  const float A[2] = {static_cast<float>(wall1->X(o1 / 2)) + 0.5f, static_cast<float>(wall1->Y(o1 / 2)) + 0.5f};
  const float B[2] = {static_cast<float>(wall2->X(o2 / 2)) + 0.5f, static_cast<float>(wall2->Y(o2 / 2)) + 0.5f};
  const int a = std::min(i + 5, n - 1), b = std::max(i - 5, 0);
  float t[2] = {static_cast<float>(X(a) - X(b)), static_cast<float>(Y(a) - Y(b))};
  Unit(t);
  // Half the distance between the two nearest wall vertices plus 5, which leaves 5 to spare beyond
  // each wall for a vertex midway: walls 20 apart give 15 to each side.
  const float h = std::sqrt((A[0] - B[0]) * (A[0] - B[0]) + (A[1] - B[1]) * (A[1] - B[1])) / 2.0f + 5.0f;
  end1[0] = static_cast<float>(v[0]) + h * t[1];
  end1[1] = static_cast<float>(v[1]) - h * t[0];
  end2[0] = static_cast<float>(v[0]) - h * t[1];
  end2[1] = static_cast<float>(v[1]) + h * t[0];
}

// Reads the first column only, as in the profile that Centerline2D fills.
void TI_List::AnalyzeThickness(int* left, int* right, int* minIndex, int* maxIndex) const {
  const int n = VertexCount();
  if (n == 0) {
    *left = *right = *minIndex = *maxIndex = 0;
    return;
  }
  int lo = 0;
  for (int k = 1; k < n; ++k)
    if (X(k) < X(lo)) lo = k;
  float s = 0.0f, best = 0.0f;
  int hi = 0;
  for (int k = 0; k < n; ++k) {
    // A running average that starts from 0 finds the place of the maximum, so one stray value
    // counts little: a spike of 100 adds 5. It lags behind the data, and the level below uses the
    // raw value at that place.
    s = 0.95f * s + 0.05f * static_cast<float>(X(k));
    if (k == 0 || s > best) {
      best = s;
      hi = k;
    }
  }
  const float half = static_cast<float>(X(lo) + X(hi)) / 2.0f;
  int r = n - 1;
  // Walks out from the minimum to the first value above the midway level, here to the right and
  // then to the left; with no crossing the end of the list stands. A minimum of 4 and a maximum of
  // 16 put the level at 10.
  for (int k = lo; k < n; ++k) {
    if (static_cast<float>(X(k)) > half) {
      r = k;
      break;
    }
  }
  int l = 0;
  for (int k = lo; k >= 0; --k) {
    if (static_cast<float>(X(k)) > half) {
      l = k;
      break;
    }
  }
  *left = l;
  *right = r;
  *minIndex = lo;
  *maxIndex = hi;
}
