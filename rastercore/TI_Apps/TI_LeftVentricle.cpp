// Left-ventricle contour analysis.
#include <win32/cnumbers.h>
#include <rastercore/TI_LeftVentricle.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_MinimalCost.h>
#include <win32/diagnostics.h>

namespace {

// Centre of the clicked points of the current trace, read by the ordering.
float g_centerX = 0.0f;
float g_centerY = 0.0f;

// Measured from the positive y axis towards positive x, since the x difference goes first: a point
// straight along +y from the centre gives 0, one along +x gives pi / 2. Both centre values must be
// set before the sort calls this.
float Angle(short x, short y) {
  return std::atan2(static_cast<float>(x) - g_centerX, static_cast<float>(y) - g_centerY);
}

// The points, a pair per line as TI_List::Debug(2) writes them, as a diagnostic.
void DebugList(const TI_List& l) {
  std::string text;
  for (int i = 0; i < l.VertexCount(); ++i) text += KxFormatC("%d %d \n", l.X(i), l.Y(i));
  KxDiagnosticAt(KxLevel::Trace, "%s", text.c_str());
}

}  // namespace

void TI_LVTrace(void* image, int* size, int depth, TI_List* points, TI_List* border) {
  const int W = size[0], H = size[1];
  TI_List pts(*points);
  // The centroid of the area the clicked outline encloses, not the mean of the clicks, so a
  // cluster of clicks on one side does not pull it over.
  const TI_2Vec c = pts.CenterOfMass();
  g_centerX = c.x;
  g_centerY = c.y;
  KxDiagnosticAt(KxLevel::Trace, "center = (%g, %g)\n", static_cast<double>(c.x), static_cast<double>(c.y));
  KxDiagnosticAt(KxLevel::Trace, "\n array before qsort:\n");
  DebugList(pts);
  const int n = pts.VertexCount();
  std::vector<std::pair<short, short>> sorted;
  for (int i = 0; i < n; ++i) sorted.emplace_back(pts.X(i), pts.Y(i));
  // A strict ordering by decreasing angle about the centre: equal angles are equivalent.
  std::sort(sorted.begin(), sorted.end(), [](const std::pair<short, short>& a, const std::pair<short, short>& b) {
    return Angle(a.first, a.second) > Angle(b.first, b.second);
  });
  if (n > 0) {
    auto first = std::find(sorted.begin(), sorted.end(), std::make_pair(points->X(0), points->Y(0)));
    if (first != sorted.end()) std::rotate(sorted.begin(), first, sorted.end());
  }
  pts.Reset();
  for (const auto& p : sorted) {
    pts.EndAdd(p.first);
    pts.EndAdd(p.second);
  }
  KxDiagnosticAt(KxLevel::Trace, "\n array after qsort:\n");
  DebugList(pts);

  border->Reset();
  if (W <= 0 || H <= 0) return;
  const size_t N = static_cast<size_t>(W) * H;
  std::vector<float> cost(N);
  std::vector<unsigned char> state(N), mask(N), temp(N);
  std::vector<int32_t> heap(N);
  // Mask: non-zero samples free, then eroded 8 times by the cross on inner pixels.
  for (size_t i = 0; i < N; ++i) {
    const bool nonZero = depth == 8 ? static_cast<const unsigned char*>(image)[i] != 0
                                    : static_cast<const int16_t*>(image)[i] != 0;
    mask[i] = nonZero ? TI_PIXEL_FREE : TI_PIXEL_FORBIDDEN;
  }
  // Each pass reads the copy, so the free region shrinks by one pixel a pass, and an inner zero
  // sample ends up clearing the inner pixels within 8 horizontal or vertical steps. Working in
  // place would let one pass run on across the row. The outermost rows and columns keep their
  // first state.
  for (int pass = 0; pass < 8; ++pass) {
    temp = mask;
    for (int y = 1; y < H - 1; ++y)
      for (int x = 1; x < W - 1; ++x) {
        const size_t i = static_cast<size_t>(y) * W + x;
        const bool keep = temp[i] == TI_PIXEL_FREE && temp[i - 1] == TI_PIXEL_FREE && temp[i + 1] == TI_PIXEL_FREE &&
                          temp[i - W] == TI_PIXEL_FREE && temp[i + W] == TI_PIXEL_FREE;
        mask[i] = keep ? TI_PIXEL_FREE : TI_PIXEL_FORBIDDEN;
      }
  }
  TI_DijkstraParams p;
  p.image = image;
  p.width = W;
  p.height = H;
  p.depth = depth;
  p.invertPolarity = 0;
  p.costMode = 1;
  p.costCache = cost.data();
  p.state = state.data();
  p.heapIndex = heap.data();
  for (int k = 0; k + 1 < pts.VertexCount(); ++k) {
    state = mask;
    p.state = state.data();
    const float dx = static_cast<float>(pts.X(k + 1) - pts.X(k)), dy = static_cast<float>(pts.Y(k + 1) - pts.Y(k));
    const float len = std::sqrt(dx * dx + dy * dy);
    const float vx = len > 0.0f ? dx / len : 0.0f, vy = len > 0.0f ? dy / len : 0.0f;
    // The unit direction turned by a quarter and halved: a step of (3, 4) gives (0.6, 0.8) and
    // weights (0.4, -0.3). Going the other way flips both signs, so the result depends on the
    // sense of rotation the sort has set.
    p.weightX = vy / 2.0f;
    p.weightY = -vx / 2.0f;
    const unsigned ends[4] = {static_cast<unsigned>(pts.X(k)), static_cast<unsigned>(pts.Y(k)),
                              static_cast<unsigned>(pts.X(k + 1)), static_cast<unsigned>(pts.Y(k + 1))};
    TI_List segment;
    // Refused end points (outside the image) give no segment.
    if (pts.X(k) < 0 || pts.Y(k) < 0 || pts.X(k) >= W || pts.Y(k) >= H || pts.X(k + 1) < 0 || pts.Y(k + 1) < 0 ||
        pts.X(k + 1) >= W || pts.Y(k + 1) >= H)
      continue;
    TI_Dijkstra(&p, ends, &segment);
    // The path may come back from end to start; it is turned round so that the joined border runs
    // on in one direction. The last point is not joined back to the first.
    if (segment.VertexCount() > 0 && (segment.X(0) != pts.X(k) || segment.Y(0) != pts.Y(k))) segment.Invert(2);
    border->EndConcat(&segment);
  }
}

void TI_LVSort(TI_Spline* spline) {
  const int n = spline->GetNVertices();
  if (n < 3) return;
  const float* P = spline->GetVertex(n - 1);
  const float* F = spline->GetVertex(0);
  const float* Q = spline->GetVertex(n - 2);
  // Copied out now because the last vertex is overwritten when the others move up.
  const float px = P[0], py = P[1], pz = P[2];
  // The point is placed against the contour as it was before it was added: a curve that
  // already runs through it would always find it on its own last stretch.
  TI_Spline before(*spline);
  before.RemoveVertex(n - 1);
  before.Update();
  float D = 1e22f, tStar = 0.0f;
  for (int j = 0; j < 1000; ++j) {
    const float t = (static_cast<float>(j) + 0.5f) / 1000.0f;
    const TI_3Vec v = before.GetValue(t);
    const float d = (v.x - px) * (v.x - px) + (v.y - py) * (v.y - py) + (v.z - pz) * (v.z - pz);
    if (d < D) {
      D = d;
      tStar = t;
    }
  }
  auto sq = [](const float* a, float x, float y, float z) {
    return (a[0] - x) * (a[0] - x) + (a[1] - y) * (a[1] - y) + (a[2] - z) * (a[2] - z);
  };
  const float h = sq(F, px, py, pz), l = sq(Q, px, py, pz);
  const int g = before.GetInterval(tStar);
  int index;
  // All distances are squared, so 0.0625 means a quarter of the distance to the nearer end. A
  // point 2 from the curve and 10 from that end gives 4 <= 6.25 and goes in after vertex g.
  // Otherwise it extends the contour: nearer the old last vertex it stays last, else it takes
  // place g, the front when g is 0.
  if (D <= std::min(h, l) * 0.0625f)
    index = g + 1;
  else if (h > l)
    return;
  else
    index = g;
  if (index < 0 || index >= n - 1) return;
  // Runs from the top down so that each vertex is read before it is overwritten. Only x and y
  // move; the z values stay with their places.
  for (int i = n - 1; i > index; --i) {
    float* dst = spline->GetVertex(i);
    const float* src = spline->GetVertex(i - 1);
    dst[0] = src[0];
    dst[1] = src[1];
  }
  float* at = spline->GetVertex(index);
  at[0] = px;
  at[1] = py;
  spline->Update();
}

// Takes the midpoint of the two open ends as the base and the vertex farthest from it as the apex,
// then adds up 100 discs across the line between them. The result is in cubed contour units.
float TI_LVVolume(TI_List* contour) {
  const int n = contour->VertexCount();
  if (n < 2) return 0.0f;
  const float mx = (contour->X(0) + contour->X(n - 1)) / 2.0f, my = (contour->Y(0) + contour->Y(n - 1)) / 2.0f;
  int apex = 0;
  float best = 0.0f;
  for (int i = 1; i <= n - 2; ++i) {
    const float dx = contour->X(i) - mx, dy = contour->Y(i) - my;
    const float d = dx * dx + dy * dy;
    if (d > best) {
      best = d;
      apex = i;
    }
  }
  KxDiagnosticAt(KxLevel::Trace, "apex is vertex %d\n", apex);
  const float Lx = contour->X(apex) - mx, Ly = contour->Y(apex) - my;
  const float L = std::sqrt(Lx * Lx + Ly * Ly);
  if (!(L > 0.0f)) return 0.0f;
  const float u[2] = {Ly / L, -Lx / L};
  const float v[2] = {-u[0], -u[1]};
  float sum = 0.0f;
  for (int i = 0; i < 100; ++i) {
    // Each disc is measured at the middle of its slice, with the mean of the distances to both
    // sides as radius. With L = 80 and rho = 20 a disc adds 0.8 * 3.14159 * 400, about 1005.
    const float f = (static_cast<float>(i) + 0.5f) / 100.0f;
    const float d[2] = {mx + Lx * f, my + Ly * f};
    const float r1 = contour->Intersect(d, u), r2 = contour->Intersect(d, v);
    const float rho = (r1 + r2) / 2.0f;
    sum += L / 100.0f * 3.14159f * rho * rho;
  }
  return sum;
}

bool TI_LVMovementRadial(TI_List* first, TI_List* second, int n, TI_List* points1, TI_List* points2, TI_List* areas) {
  points1->Reset();
  points2->Reset();
  areas->Reset();
  if (n <= 0) return true;
  TI_List* c[2] = {first, second};
  int m[2];
  bool forwards[2];
  for (int k = 0; k < 2; ++k) {
    m[k] = c[k]->VertexCount() - 1;
    // The sign of the area tells the sense of rotation; a contour that runs the other way is
    // walked from its end, so that stretch i covers matching parts of both.
    forwards[k] = c[k]->CalcEnclosedArea() < 0.0f;
  }
  // Neighbouring stretches share a vertex. With m = 100 and n = 8, stretch 1 goes from 12 to 25
  // forwards and from 87 to 75 backwards.
  auto stretch = [&](int k, int i, int* startIndex, int* endIndex) {
    if (forwards[k]) {
      *startIndex = m[k] * i / n;
      *endIndex = m[k] * (i + 1) / n;
    } else {
      *startIndex = m[k] * (n - i) / n;
      *endIndex = m[k] * (n - 1 - i) / n;
    }
  };
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 2; ++k) {
      if (m[k] < 0) continue;
      const int t = forwards[k] ? i : n - 1 - i;
      const int idx = static_cast<int>((static_cast<float>(t) + 0.5f) * static_cast<float>(m[k]) / static_cast<float>(n));
      TI_List* out = k == 0 ? points1 : points2;
      out->EndAdd(c[k]->X(idx));
      out->EndAdd(c[k]->Y(idx));
    }
    if (i == n - 1 || m[0] < 0 || m[1] < 0) {
      areas->EndAdd(0);
      continue;
    }
    int us, ae, ws, be;
    stretch(0, i, &us, &ae);
    stretch(1, i, &ws, &be);
    const float Ax = first->X(ae), Ay = first->Y(ae), Ux = first->X(us), Uy = first->Y(us);
    const float Bx = second->X(be), By = second->Y(be), Wx = second->X(ws), Wy = second->Y(ws);
    auto cross = [](float px, float py, float qx, float qy) { return px * qy - py * qx; };
    // The two cross products are twice the signed areas of the triangles A B W and W U A, so value
    // is twice the area between the two stretches, with a sign for the side the second contour
    // lies on. U (0, 0), A (10, 0), W (0, 2), B (10, 2) gives -40 for an area of 20.
    const float value = -(cross(Bx - Ax, By - Ay, Wx - Bx, Wy - By) + cross(Ux - Wx, Uy - Wy, Ax - Ux, Ay - Uy));
    areas->EndAdd(static_cast<short>(static_cast<int>(value)));
  }
  return true;
}

void TI_InterpretLVZones(TI_List* contour, TI_List* landmarks) {
  landmarks->Reset();
  const int n = contour->VertexCount();
  // Nothing to divide on an empty contour.
  if (n == 0) return;
  const int mx = (contour->X(0) + contour->X(n - 1)) / 2, my = (contour->Y(0) + contour->Y(n - 1)) / 2;
  int c = 0, best = -1;
  for (int i = 0; i < n; ++i) {
    const int dx = contour->X(i) - mx, dy = contour->Y(i) - my;
    if (dx * dx + dy * dy > best) {
      best = dx * dx + dy * dy;
      c = i;
    }
  }
  // Two places on the way to the farthest vertex c, c itself and two beyond it. For n = 200 and c
  // = 100 these are 20, 60, 100, 140 and 180, stored as 100, 300, 500, 700 and 900 thousandths.
  const int idx[5] = {static_cast<int>(0.2 * c), static_cast<int>(0.6 * c), c, static_cast<int>(c + 0.4 * (n - c)),
                      static_cast<int>(c + 0.8 * (n - c))};
  for (int k : idx) {
    k = std::min(k, n - 1);
    landmarks->EndAdd(static_cast<short>(k * 1000 / n));
    landmarks->EndAdd(contour->X(k));
    landmarks->EndAdd(contour->Y(k));
  }
}

bool TI_LVRadialSection(TI_List* c1, TI_List* c2, TI_3Vec a0, TI_3Vec a1, TI_3Vec b0, TI_3Vec b1, int* x, int* y,
                        int* width, int* height, TI_List* runs) {
  const float minX = std::min({a0.x, a1.x, b0.x, b1.x}), maxX = std::max({a0.x, a1.x, b0.x, b1.x});
  const float minY = std::min({a0.y, a1.y, b0.y, b1.y}), maxY = std::max({a0.y, a1.y, b0.y, b1.y});
  const float R = (maxX - minX) * (maxY - minY);
  TI_3Vec ends[2][2] = {{a0, b0}, {a1, b1}};
  TI_3Vec dirs[2];
  for (int k = 0; k < 2; ++k) {
    TI_3Vec d(ends[k][1].x - ends[k][0].x, ends[k][1].y - ends[k][0].y, 0.0f);
    const float l2 = d.x * d.x + d.y * d.y;
    if (l2 < 0.01f) return false;
    const float l = std::sqrt(l2);
    dirs[k] = TI_3Vec(d.x / l * 10.0f, d.y / l * 10.0f, 0.0f);
    // Lengthens each line by 10 pixels at both ends to carry it across the contours; a line
    // stopping short would leave a gap for the fill to escape through.
    ends[k][0] = TI_3Vec(ends[k][0].x - dirs[k].x, ends[k][0].y - dirs[k].y, 0.0f);
    ends[k][1] = TI_3Vec(ends[k][1].x + dirs[k].x, ends[k][1].y + dirs[k].y, 0.0f);
  }
  const float Cx = (ends[0][0].x + ends[0][1].x + ends[1][0].x + ends[1][1].x) / 4.0f;
  const float Cy = (ends[0][0].y + ends[0][1].y + ends[1][0].y + ends[1][1].y) / 4.0f;
  if (dirs[0].x * dirs[1].x + dirs[0].y * dirs[1].y < 0.01f) return false;
  int lo[2] = {32767, 32767}, hi[2] = {-32768, -32768};
  for (TI_List* c : {c1, c2})
    for (int i = 0; i < c->VertexCount(); ++i) {
      lo[0] = std::min<int>(lo[0], c->X(i));
      hi[0] = std::max<int>(hi[0], c->X(i));
      lo[1] = std::min<int>(lo[1], c->Y(i));
      hi[1] = std::max<int>(hi[1], c->Y(i));
    }
  if (lo[0] > hi[0]) return false;
  const int ox = lo[0] - 1, oy = lo[1] - 1;
  TI_BitVol mask(hi[0] - lo[0] + 3, hi[1] - lo[1] + 3, 1);
  mask.Clear();
  c1->DrawOnBV(&mask, ox, oy, 1);
  c2->DrawOnBV(&mask, ox, oy, 1);
  for (int k = 0; k < 2; ++k) {
    const TI_3Vec o(static_cast<float>(ox), static_cast<float>(oy), 0.0f);
    mask.DrawLine(ends[k][0] - o, ends[k][1] - o, nullptr);
  }
  // The outline must be copied before the fill and taken off after it, which leaves only the
  // enclosed pixels.
  TI_BitVol drawn(mask);
  mask.Fill2D(static_cast<int>(Cx) - ox, static_cast<int>(Cy) - oy, 0);
  mask -= drawn;
  runs->GetBVSegments(&mask);
  const int count = runs->GetLen() / 3;
  short* r = runs->GetFirst();
  long total = 0;
  for (int i = 0; i < count; ++i) {
    r[3 * i] = static_cast<short>(r[3 * i] - 1);
    total += r[3 * i + 2];
  }
  // A region much larger than the box around the four points means the fill got out. For a 40 by
  // 30 box the limit is 1800 pixels.
  if (static_cast<float>(total) > 1.5f * R) return false;
  if (count == 0) {
    *x = ox;
    *y = oy;
    *width = 0;
    *height = 0;
    return true;
  }
  int x0 = 32767, y0 = 32767, x1 = -32768, y1 = -32768;
  for (int i = 0; i < count; ++i) {
    x0 = std::min<int>(x0, r[3 * i]);
    y0 = std::min<int>(y0, r[3 * i + 1]);
    x1 = std::max<int>(x1, r[3 * i] + r[3 * i + 2]);
    y1 = std::max<int>(y1, r[3 * i + 1]);
  }
  // From here the runs count from the corner of their own box; x and y carry the place of that
  // corner in the image.
  for (int i = 0; i < count; ++i) {
    r[3 * i] = static_cast<short>(r[3 * i] - x0);
    r[3 * i + 1] = static_cast<short>(r[3 * i + 1] - y0);
  }
  *x = x0 + ox;
  *y = y0 + oy;
  *width = x1 - x0;
  *height = y1 - y0;
  return true;
}
