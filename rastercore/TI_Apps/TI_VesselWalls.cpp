// Vessel wall tracing and correction over the 2D minimal-cost search.
#include <rastercore/TI_VesselWalls.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The three work arrays of the searches, set into the block for one call and taken out
// again when the call ends.
class WorkArrays {
public:
  // Points the parameters at buffers of width * height entries, one per pixel.
  // TI_VesselRecomputeWall does not build its own set, so a caller must hold one of these in scope
  // before calling it.
  explicit WorkArrays(TI_DijkstraParams* p)
      : params(p),
        cost(static_cast<size_t>(p->width) * p->height),
        state(static_cast<size_t>(p->width) * p->height),
        heap(static_cast<size_t>(p->width) * p->height) {
    p->costCache = cost.data();
    p->state = state.data();
    p->heapIndex = heap.data();
  }
  ~WorkArrays() {
    params->costCache = nullptr;
    params->state = nullptr;
    params->heapIndex = nullptr;
  }
  // A copy would clear the pointers in the parameters when it died, while the first object was
  // still in use.
  WorkArrays(const WorkArrays&) = delete;
  WorkArrays& operator=(const WorkArrays&) = delete;

private:
  TI_DijkstraParams* params;
  std::vector<float> cost;
  std::vector<unsigned char> state;
  std::vector<int32_t> heap;
};

// Turns the vector a quarter turn: (1, 0) becomes (0, -1), which is up in an image whose y grows
// downwards. The length is kept.
void Normal(float dx, float dy, float* nx, float* ny) {
  *nx = dy;
  *ny = -dx;
}

// Leaves the outputs untouched when it returns false, so callers preset them to zero and go on
// with a zero direction.
bool Unit(float dx, float dy, float* ux, float* uy) {
  const float l = std::sqrt(dx * dx + dy * dy);
  // Written as a negated test so that a NaN length is refused along with zero.
  if (!(l > 0.0f)) return false;
  *ux = dx / l;
  *uy = dy / l;
  return true;
}

// Reverses the path when it does not start at (x, y).
void Orient(TI_List* path, int x, int y) {
  if (path->VertexCount() > 0 && (path->X(0) != x || path->Y(0) != y)) path->Invert(2);
}

int Sq(int dx, int dy) { return dx * dx + dy * dy; }

// Drops the first 6 points, then points while the new first point keeps getting closer
// to (x, y); the end likewise against (ex, ey). A short wall keeps at least two points.
void TrimEnds(TI_List* wall, int x, int y, int ex, int ey) {
  auto dropFirst = [wall] {
    // Keeping two vertices means X(0) and the last vertex stay readable, and the wall still has a
    // start and an end.
    if (wall->VertexCount() <= 2) return false;
    wall->StartRemove(2);
    return true;
  };
  auto dropLast = [wall] {
    if (wall->VertexCount() <= 2) return false;
    wall->EndRemove(2);
    return true;
  };
  for (int i = 0; i < 6; ++i) dropFirst();
  // Larger than the squared distances expected here, so the first comparison normally passes. If
  // the new first points lie at squared distances 9, 4 and 5, the loop stops on the third, and the
  // point at 5 stays as the first.
  int prev = 99998;
  while (dropFirst()) {
    const int d = Sq(wall->X(0) - x, wall->Y(0) - y);
    if (!(d < prev)) break;
    prev = d;
  }
  for (int i = 0; i < 6; ++i) dropLast();
  prev = 99998;
  while (dropLast()) {
    const int n = wall->VertexCount() - 1;
    const int d = Sq(wall->X(n) - ex, wall->Y(n) - ey);
    if (!(d < prev)) break;
    prev = d;
  }
}

// Gives each wall two landmarks, its first and last vertex, in path order. TI_VesselRecomputeWall
// searches from landmark to landmark, so this is the state in which a wall is one single segment.
// An empty wall gets an empty list.
void SetLandmarksToEnds(TI_DijkstraParams* p) {
  for (int w = 0; w < 2; ++w) {
    TI_List* lm = p->landmarks[w];
    TI_List* wall = p->walls[w];
    lm->Reset();
    if (wall->VertexCount() == 0) continue;
    const int last = wall->VertexCount() - 1;
    lm->EndAdd(wall->X(0));
    lm->EndAdd(wall->Y(0));
    lm->EndAdd(wall->X(last));
    lm->EndAdd(wall->Y(last));
  }
}

// Reads the state array, so it needs the work arrays in place and a mask already written to them.
// Positions outside the image count as not free.
bool Free(const TI_DijkstraParams* p, int x, int y) {
  return x >= 0 && y >= 0 && x < p->width && y < p->height && p->state[y * p->width + x] == TI_PIXEL_FREE;
}

// Moves a point on a pixel that is not free to the first free pixel within radius 9.
void Snap(const TI_DijkstraParams* p, unsigned* x, unsigned* y) {
  const int px = static_cast<int>(*x), py = static_cast<int>(*y);
  if (Free(p, px, py)) return;
  // Tries growing radii so that a near pixel wins over a far one; within one radius the topmost
  // row wins, then the leftmost column. If nothing is free up to radius 9, the point stays where
  // it is.
  for (int i = 1; i <= 9; ++i)
    for (int dy = -10; dy <= 10; ++dy) {
      if (py + dy < 0 || py + dy >= p->height) continue;
      for (int dx = -10; dx <= 10; ++dx) {
        if (px + dx < 0 || px + dx >= p->width) continue;
        if (dy * dy <= i * i && dx * dx + dy * dy <= i * i && Free(p, px + dx, py + dy)) {
          *x = static_cast<unsigned>(px + dx);
          *y = static_cast<unsigned>(py + dy);
          return;
        }
      }
    }
}

// Leaves free only the region on wall w's side of wall o, at least two pixels away.
void SideMask(TI_DijkstraParams* p, int o) {
  // Works by flooding outwards from both sides of wall o with a different label for each side. The
  // sides are told apart by the direction from one vertex to the next, so the wall must run from
  // its start to its end, as Orient leaves it.
  const int W = p->width, H = p->height;
  unsigned char* s = p->state;
  std::fill(s, s + static_cast<size_t>(W) * H, 0);
  // The border gets the same blocking value as the wall, so the flood does not enter it.
  for (int x = 0; x < W; ++x) s[x] = s[(H - 1) * W + x] = 1;
  for (int y = 0; y < H; ++y) s[y * W] = s[y * W + W - 1] = 1;
  auto put = [&](int x, int y, unsigned char v) {
    if (x >= 0 && y >= 0 && x < W && y < H) s[y * W + x] = v;
  };
  const TI_List* wall = p->walls[o];
  const int n = wall->VertexCount();
  std::vector<int> wave;
  if (n > 0) put(wall->X(0), wall->Y(0), 1);
  for (int i = 1; i < n; ++i) {
    const int x = wall->X(i), y = wall->Y(i);
    const int dx = x - wall->X(i - 1), dy = y - wall->Y(i - 1);
    put(x, y, 1);
    // These are the pixels to either side of the step. For a step of (1, 0) they are (x, y - 1)
    // and (x, y + 1).
    const int ax = x + dy, ay = y - dx, bx = x - dy, by = y + dx;
    // The side that is to become free is seeded with 2 and the other with 3. With o = 0 the first
    // pixel gets 3 and the second 2; with o = 1 it is the other way round, because wall 0 lies on
    // the opposite side of wall 1.
    put(ax, ay, static_cast<unsigned char>(o ^ 3));
    put(bx, by, static_cast<unsigned char>(o ^ 2));
    if (ax >= 0 && ay >= 0 && ax < W && ay < H) wave.push_back(ay * W + ax);
    if (bx >= 0 && by >= 0 && bx < W && by < H) wave.push_back(by * W + bx);
  }
  static const int kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  static const int kDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  std::vector<int> next;
  for (int round = 0; round < 1000 && !wave.empty(); ++round) {
    // The first round copies the bare label and later rounds add 4, which keeps a margin along the
    // wall. For a straight wall on row 50 with o = 0, rows 51 and 52 hold 2, and row 53 is the
    // first to hold 6.
    const unsigned char m = round == 0 ? 0 : 4;
    next.clear();
    for (int idx : wave) {
      const int x = idx % W, y = idx / W;
      for (int k = 0; k < 8; ++k) {
        const int nx = x + kDx[k], ny = y + kDy[k];
        if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
        unsigned char& t = s[ny * W + nx];
        // A labelled pixel is not overwritten, so where the two floods meet, such as beyond the
        // ends of the wall, the one that arrives first keeps it.
        if (t != 0) continue;
        t = static_cast<unsigned char>(s[idx] | m);
        next.push_back(ny * W + nx);
      }
    }
    wave.swap(next);
  }
  // Only 6, the wanted side beyond the margin, becomes free. The wall, the border, the margin, the
  // other side (7) and pixels that the flood did not reach in 1000 rounds are all forbidden.
  for (size_t i = 0; i < static_cast<size_t>(W) * H; ++i) s[i] = s[i] == 6 ? TI_PIXEL_FREE : TI_PIXEL_FORBIDDEN;
}

float StraightDistance(const TI_List* wall) {
  const int n = wall->VertexCount();
  if (n == 0) return 0.0f;
  return std::sqrt(static_cast<float>(Sq(wall->X(n - 1) - wall->X(0), wall->Y(n - 1) - wall->Y(0))));
}

// After a correction: a wall that came out empty or winding resets both walls.
void CheckRecomputed(TI_DijkstraParams* p, int w) {
  TI_List* wall = p->walls[w];
  // A wall from (0, 0) to (30, 40) spans 50, so it is rejected once its length exceeds 150. Both
  // walls are cleared together because the corrections need the pair; they then do nothing until a
  // new trace fills them.
  if (wall->VertexCount() == 0 || wall->GetCumLen() > 3.0f * StraightDistance(wall)) {
    p->walls[0]->Reset();
    p->walls[1]->Reset();
  }
}

}  // namespace

// Puts the ends of one wall beside the vessel and beyond its end points. The points a and b lie on
// the guide path, so the offsets follow the local course at each end rather than the straight line
// between the ends.
void TI_WallEnds(TI_DijkstraParams::WallEnds* out, const unsigned* ep, const float* a, const float* b, int side,
                 int width, int height) {
  const float p1x = static_cast<float>(ep[0]), p1y = static_cast<float>(ep[1]);
  const float p2x = static_cast<float>(ep[2]), p2y = static_cast<float>(ep[3]);
  float d1x = 0.0f, d1y = 0.0f, d2x = 0.0f, d2y = 0.0f, n1x, n1y, n2x, n2y;
  Unit(a[0] - p1x, a[1] - p1y, &d1x, &d1y);
  Unit(b[0] - p2x, b[1] - p2y, &d2x, &d2y);
  Normal(d1x, d1y, &n1x, &n1y);
  Normal(d2x, d2y, &n2x, &n2y);
  // The direction at the second end points back into the vessel, so its normal is reversed; the
  // opposite sign there keeps both ends on one side. For ends (100, 100) and (200, 100) with a
  // straight guide, side 0 runs from (90, 95) to (210, 95) and side 1 from (90, 105) to (210,
  // 105).
  const float s = side == 0 ? 1.0f : -1.0f;
  float sx = p1x - 10.0f * d1x + s * 5.0f * n1x, sy = p1y - 10.0f * d1y + s * 5.0f * n1y;
  float ex = p2x - 10.0f * d2x - s * 5.0f * n2x, ey = p2y - 10.0f * d2y - s * 5.0f * n2y;
  auto clamp = [](float v, int size) {
    // After truncation the result lies in 1 to size - 2, which keeps it off the border pixels.
    return static_cast<int32_t>(std::min(std::max(v, 1.5f), static_cast<float>(size) - 1.5f));
  };
  out->startX = clamp(sx, width);
  out->startY = clamp(sy, height);
  out->endX = clamp(ex, width);
  out->endY = clamp(ey, height);
}

// Finds a guide path between the end points, places the ends of the two walls around it, then
// searches each wall and checks the pair. A false result does not mean that the walls are empty:
// they can still hold points from the attempt.
bool TI_VesselTraceWalls(TI_DijkstraParams* p, bool repairCrossing) {
  unsigned* ep = p->endPoints;
  const int adx = std::abs(static_cast<int>(ep[0]) - static_cast<int>(ep[2]));
  const int ady = std::abs(static_cast<int>(ep[1]) - static_cast<int>(ep[3]));
  // Orders the end points so that the coordinate with the larger span increases. This fixes which
  // side is wall 0 whichever way the points were given, and the swap is written back to the
  // parameters.
  if (adx >= ady ? !(ep[0] < ep[2]) : !(ep[1] < ep[3])) {
    std::swap(ep[0], ep[2]);
    std::swap(ep[1], ep[3]);
  }
  const int dx = static_cast<int>(ep[2]) - static_cast<int>(ep[0]), dy = static_cast<int>(ep[3]) - static_cast<int>(ep[1]);
  // Ends at most 10 pixels apart are refused: an offset of (10, 0) gives 100 and fails, (10, 1)
  // gives 101 and passes.
  if (Sq(dx, dy) < 101) return false;
  float vx = 0.0f, vy = 0.0f;
  Unit(static_cast<float>(dx), static_cast<float>(dy), &vx, &vy);
  WorkArrays arrays(p);
  p->costMode = 0;
  Normal(vx, vy, &p->weightX, &p->weightY);
  p->weightX /= 2.0f;
  p->weightY /= 2.0f;

  TI_List guide;
  TI_PrepareStateBorder(p);
  if (TI_Dijkstra(p, ep, &guide) < 0.0f || guide.VertexCount() > 1000) return false;
  Orient(&guide, static_cast<int>(ep[0]), static_cast<int>(ep[1]));
  const int ng = guide.VertexCount();
  // Looks a quarter of the way in from each end, at most 60 vertices. A guide of 200 vertices uses
  // vertices 50 and 149, one of 400 uses 60 and 339.
  const int m = std::min(60, ng / 4);
  const float a[2] = {static_cast<float>(guide.X(m)), static_cast<float>(guide.Y(m))};
  const float b[2] = {static_cast<float>(guide.X(ng - 1 - m)), static_cast<float>(guide.Y(ng - 1 - m))};
  TI_WallEnds(&p->wallEnds[0], ep, a, b, 0, p->width, p->height);
  TI_WallEnds(&p->wallEnds[1], ep, a, b, 1, p->width, p->height);
  const auto& e0 = p->wallEnds[0];
  const auto& e1 = p->wallEnds[1];
  // The middle of the two starts and the middle of the two ends give the axis from which the
  // weights for the wall searches are rebuilt. These weights stay in the parameters and are used
  // again by later corrections.
  const int mxs = (e0.startX + e1.startX) / 2, mys = (e0.startY + e1.startY) / 2;
  const int mxe = (e0.endX + e1.endX) / 2, mye = (e0.endY + e1.endY) / 2;
  float ux = 0.0f, uy = 0.0f;
  Unit(static_cast<float>(mxe - mxs), static_cast<float>(mye - mys), &ux, &uy);
  Normal(ux, uy, &p->weightX, &p->weightY);
  p->weightX /= 2.0f;
  p->weightY /= 2.0f;

  for (int w = 0; w < 2; ++w) {
    const auto& e = p->wallEnds[w];
    // Wall 1 is searched with the weights reversed. They are turned back straight after the search
    // and before the failure return, so the parameters keep the sign for wall 0 on every way out.
    if (w == 1) {
      p->weightX = -p->weightX;
      p->weightY = -p->weightY;
    }
    TI_PrepareStateBorder(p);
    TI_List* wall = p->walls[w];
    wall->Reset();
    const unsigned pts[4] = {static_cast<unsigned>(e.startX), static_cast<unsigned>(e.startY),
                             static_cast<unsigned>(e.endX), static_cast<unsigned>(e.endY)};
    p->wallCost[w] = TI_Dijkstra(p, pts, wall);
    if (w == 1) {
      p->weightX = -p->weightX;
      p->weightY = -p->weightY;
    }
    if (p->wallCost[w] < 0.0f || wall->VertexCount() > 2000) return false;
    // Must come before TrimEnds, which compares the first vertex with the first end point and the
    // last with the second.
    Orient(wall, e.startX, e.startY);
    TrimEnds(wall, static_cast<int>(ep[0]), static_cast<int>(ep[1]), static_cast<int>(ep[2]), static_cast<int>(ep[3]));
  }
  // Turns the total cost into cost per unit length, so that the comparison below does not simply
  // favour the shorter wall.
  for (int w = 0; w < 2; ++w) {
    const float len = p->walls[w]->GetCumLen();
    if (len > 0.0f) p->wallCost[w] /= len;
  }
  // Needed before the crossing repair, since TI_VesselRecomputeWall takes its segments from the
  // landmarks.
  SetLandmarksToEnds(p);
  if (p->walls[0]->Intersect(p->walls[1]) >= 0) {
    if (!repairCrossing) return false;
    // Redoes the wall with the higher mean cost and keeps the other as the reference; on equal
    // costs wall 0 is redone.
    const int w = p->wallCost[1] > p->wallCost[0] ? 1 : 0;
    TI_VesselRecomputeWall(p, w);
    if (p->walls[w]->VertexCount() == 0) return false;
  }
  const int n0 = p->walls[0]->VertexCount(), n1 = p->walls[1]->VertexCount();
  if (n0 == 0 || n1 == 0) return false;
  const float l1 = p->walls[1]->GetCumLen();
  if (!(l1 > 0.0f)) return false;
  const float ratio = p->walls[0]->GetCumLen() / l1;
  // Accepts the pair only if neither wall is more than twice as long as the other. Lengths 100 and
  // 210 give 0.476 and fail.
  return ratio >= 0.5f && ratio <= 2.0f;
}

bool TI_VesselContours(TI_DijkstraParams* p) {
  unsigned* ep = p->endPoints;
  for (int i = 0; i < 4; ++i) {
    const unsigned size = static_cast<unsigned>(i % 2 == 0 ? p->width : p->height);
    // End points on the border move one pixel inwards: with width 512, 0 becomes 1 and 511 becomes
    // 510, while 512 is refused. A negative value stored as unsigned is huge and is refused too.
    if (ep[i] == 0) ep[i] = 1;
    if (ep[i] == size - 1) ep[i] = size - 2;
    else if (ep[i] > size - 1) return false;
  }
  // The second attempt repeats the whole trace, this time redoing one wall if the two cross.
  if (!TI_VesselTraceWalls(p, false) && !TI_VesselTraceWalls(p, true)) return false;
  // Both walls are measured before either is cut, since each cut is found from the ends of the
  // other wall.
  int cut[2][2];
  for (int w = 0; w < 2; ++w) {
    const TI_List* other = p->walls[1 - w];
    const int last = other->VertexCount() - 1;
    const short first[2] = {other->X(0), other->Y(0)};
    const short end[2] = {other->X(last), other->Y(last)};
    p->walls[w]->FindNearestVertex(2, first, &cut[w][0]);
    p->walls[w]->FindNearestVertex(2, end, &cut[w][1]);
  }
  for (int w = 0; w < 2; ++w) {
    TI_List* wall = p->walls[w];
    // The indices count coordinates, not vertices, and each names the x of its vertex; hence the +
    // 2 below to keep the whole last vertex.
    const int from = std::min(cut[w][0], cut[w][1]), to = std::max(cut[w][0], cut[w][1]);
    const int len = wall->GetLen();
    // The end goes first because removing from the start would shift the index of the last vertex.
    // With 100 coordinates, from = 6 and to = 90, it drops 8 at the end and 6 at the start,
    // leaving 43 vertices.
    wall->EndRemove(len - (to + 2));
    wall->StartRemove(from);
  }
  SetLandmarksToEnds(p);
  return true;
}

// Rebuilds wall w by joining one search per pair of neighbouring landmarks. It needs the work
// arrays and the weights of the last trace. Fewer than two landmarks leave the wall empty, and a
// failed segment clears both walls.
void TI_VesselRecomputeWall(TI_DijkstraParams* p, int w) {
  const int o = 1 - w;
  if (w == 1) {
    p->weightX = -p->weightX;
    p->weightY = -p->weightY;
  }
  TI_List* wall = p->walls[w];
  p->wallCost[w] = 0.0f;
  wall->Reset();
  TI_List* lm = p->landmarks[w];
  const int k = lm ? lm->VertexCount() : 0;
  bool failed = false;
  for (int j = 0; j + 1 < k && !failed; ++j) {
    // The presence of the list matters, not its content: even an empty one confines the search to
    // its own side of the other wall. The mask is built anew for each segment because the state is
    // a work array of the search.
    if (p->exclusionDisks[w]) {
      SideMask(p, o);
      const TI_List* disks = p->exclusionDisks[w];
      // Disks are stored as x, y, radius. They are drawn after SideMask, which rewrites the whole
      // state and would erase them.
      for (int d = 0; d + 3 <= disks->GetLen(); d += 3) {
        const short* t = disks->GetFirst() + d;
        const int cx = t[0], cy = t[1], r = t[2];
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            const int x = cx + dx, y = cy + dy;
            if (dx * dx + dy * dy <= r * r && x >= 0 && y >= 0 && x < p->width && y < p->height)
              p->state[y * p->width + x] = TI_PIXEL_FORBIDDEN;
          }
      }
    } else {
      TI_PrepareStateBorder(p);
    }
    unsigned pts[4] = {static_cast<unsigned>(lm->X(j)), static_cast<unsigned>(lm->Y(j)),
                       static_cast<unsigned>(lm->X(j + 1)), static_cast<unsigned>(lm->Y(j + 1))};
    // Runs after the mask is complete, so that a landmark covered by a disk or the margin moves to
    // a pixel the search may use.
    Snap(p, &pts[0], &pts[1]);
    Snap(p, &pts[2], &pts[3]);
    TI_List segment;
    const float cost = TI_Dijkstra(p, pts, &segment);
    if (cost < 0.0f || segment.VertexCount() == 0) {
      p->walls[0]->Reset();
      p->walls[1]->Reset();
      failed = true;
      break;
    }
    p->wallCost[w] += cost;
    Orient(&segment, static_cast<int>(pts[0]), static_cast<int>(pts[1]));
    // A segment starts on the landmark where the one before it ended; dropping its first vertex
    // avoids a double point at the join.
    if (j > 0) segment.StartRemove(2);
    wall->EndConcat(&segment);
  }
  if (w == 1) {
    p->weightX = -p->weightX;
    p->weightY = -p->weightY;
  }
  if (failed) return;
  const float len = wall->GetCumLen();
  if (len > 0.0f) p->wallCost[w] /= len;
}

// Makes the nearer wall pass through pos by adding it as a landmark; on equal distance wall 0 is
// taken.
void TI_VesselIncludePos(TI_DijkstraParams* p, short* pos) {
  if (p->walls[0]->VertexCount() == 0 || p->walls[1]->VertexCount() == 0) return;
  WorkArrays arrays(p);
  int idx[2];
  const int d0 = p->walls[0]->FindNearestVertex(2, pos, &idx[0]);
  const int d1 = p->walls[1]->FindNearestVertex(2, pos, &idx[1]);
  const int w = d1 < d0 ? 1 : 0;
  TI_List* lm = p->landmarks[w];
  int count = p->walls[w]->GetLMIndex(2, idx[w], lm->GetFirst(), lm->VertexCount());
  // Keeps the first landmark in front, so the wall still begins at its old start. With two
  // landmarks and a count of 1, pos goes in at index 2, between them.
  if (count < 1) count = 1;
  const int at = std::min(2 * count, lm->GetLen());
  lm->InsertSpace(at, 2);
  lm->GetFirst()[at] = pos[0];
  lm->GetFirst()[at + 1] = pos[1];
  TI_VesselRecomputeWall(p, w);
  CheckRecomputed(p, w);
}

// Pushes the nearer wall away from pos by forbidding small disks on its present course. The disks
// stay in the list, so those from earlier calls still apply.
void TI_VesselExcludePos(TI_DijkstraParams* p, short* pos) {
  if (p->walls[0]->VertexCount() == 0 || p->walls[1]->VertexCount() == 0) return;
  for (int w = 0; w < 2; ++w)
    if (p->landmarks[w]->FindNearestVertex(2, pos, nullptr) < 50) return;
  WorkArrays arrays(p);
  int idx[2];
  const int d0 = p->walls[0]->FindNearestVertex(2, pos, &idx[0]);
  const int d1 = p->walls[1]->FindNearestVertex(2, pos, &idx[1]);
  const int w = d1 < d0 ? 1 : 0;
  TI_List* wall = p->walls[w];
  const int vi = idx[w] / 2;
  const short V[2] = {wall->X(vi), wall->Y(vi)};
  const int e = p->walls[1 - w]->FindNearestVertex(2, V, nullptr);
  // The radius is a sixth of the distance to the other wall, rounded down and at most 4. A
  // distance of 12 gives 2, and below 6 it is 0, which blocks a single pixel.
  const int r = static_cast<int>(std::min(4.0f, std::sqrt(static_cast<float>(e)) / 6.0f));
  TI_List* disks = p->exclusionDisks[w];
  auto addDisk = [&](int i) {
    disks->EndAdd(wall->X(i));
    disks->EndAdd(wall->Y(i));
    disks->EndAdd(static_cast<short>(r));
  };
  addDisk(vi);
  // Two more disks, r vertices before and after, lengthen the blocked stretch along the wall; each
  // is skipped where the wall is too short. All are read from the wall before the recompute clears
  // it.
  if (vi >= r) addDisk(vi - r);
  if (wall->VertexCount() - 1 - vi >= r) addDisk(vi + r);
  TI_VesselRecomputeWall(p, w);
  CheckRecomputed(p, w);
}
