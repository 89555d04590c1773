// Vessel centre-line search: the cost model, the end-point preparation and the driver
// that chains the fronts.
#include <win32/cnumbers.h>
#include <rastercore/TI_ShortestPath.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_VolData.h>
#include <win32/diagnostics.h>

namespace {

TI_TripleCoords N3(int dx, int dy, int dz) {
  return TI_TripleCoords(static_cast<short>(dx), static_cast<short>(dy), static_cast<short>(dz));
}

// Reads the steady clock, so a change of the system time cannot bend a measured duration. Values
// are cut to whole milliseconds and have meaning only as differences.
double NowSeconds() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
}

// Divides the physical length of side k by its voxel count: a side of 200 mm with 400 voxels gives
// 0.5 mm. The count must not be zero.
float VoxelSize(TI_Box* box, int k) {
  const int n = box->GetDims()[k];
  return box->GetSideVec(k).Abs() / static_cast<float>(n);
}

// Trimmed mean and sample spread (Hounsfield units) of the voxels within radius
// millimetres of c; NaN spread when fewer than two values are kept.
void computeSphereStatistics(TI_VolData* vol, const int* c, float radius, float* mean, float* spread) {
  TI_Box* box = vol->GetBox();
  const int* n = box->GetDims();
  const float s[3] = {VoxelSize(box, 0), VoxelSize(box, 1), VoxelSize(box, 2)};
  const int r[3] = {static_cast<int>(std::floor(radius / s[0])), static_cast<int>(std::floor(radius / s[1])),
                    static_cast<int>(std::floor(radius / s[2]))};
  // Only the linear part is taken because the vectors below are offsets from the centre voxel; a
  // translation would falsify their lengths.
  const TI_Mat lin = box->GetIntToPhysTrans().Linear();
  std::vector<int16_t> values;
  int16_t** slices = vol->GetSlices();
  for (int k = -r[2]; k <= r[2]; ++k)
    for (int j = -r[1]; j <= r[1]; ++j)
      for (int i = -r[0]; i <= r[0]; ++i) {
        TI_3Vec o(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k));
        o.LinearTransform(lin);
        // The bound is strict, while the centre voxel is exempt from it. With 1 mm voxels and a 1
        // mm radius, the neighbours at exactly 1 mm drop out and a single value is left, which
        // gives a NaN spread.
        if (!(o.Abs() < radius) && (i || j || k)) continue;
        const int x = c[0] + i, y = c[1] + j, z = c[2] + k;
        if (x < 0 || y < 0 || z < 0 || x >= n[0] || y >= n[1] || z >= n[2]) continue;
        values.push_back(slices[z][y * n[0] + x]);
      }
  std::sort(values.begin(), values.end());
  // A fifth of the sorted values is cut at each end, rounded down: 33 values lose 6 and 6 and keep
  // 21. Fewer than five values lose nothing, so kept is zero only when no voxel lay inside the
  // volume, and the mean is then NaN.
  const size_t t = static_cast<size_t>(std::floor(0.2 * static_cast<double>(values.size())));
  const size_t kept = values.size() - 2 * t;
  double sum = 0.0;
  for (size_t i = t; i < t + kept; ++i) sum += values[i];
  const double m = kept ? sum / static_cast<double>(kept) : std::nan("");
  double ss = 0.0;
  for (size_t i = t; i < t + kept; ++i) ss += (values[i] - m) * (values[i] - m);
  const double sd = kept >= 2 ? std::sqrt(ss / static_cast<double>(kept - 1)) : std::nan("");
  *mean = vol->RawToHU(static_cast<float>(m));
  *spread = static_cast<float>(sd) * vol->GetRescaleSlope();
}

// Control points of a centre-line spline: the Manhattan span in centimetres, at least 10.
int ControlPointCount(const std::deque<TI_3Vec>& s) {
  if (s.empty()) return 10;
  const TI_3Vec& a = s.front();
  const TI_3Vec& b = s.back();
  // Only the two ends count, not the length walked between them. Ends that differ by 60, 40 and 50
  // mm give 150 / 10 = 15 control points; a path that curls back to its start gets the minimum.
  const int k = static_cast<int>((std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z)) / 10.0f);
  return k < 10 ? 10 : k;
}

float Dist(const TI_3Vec& a, const TI_3Vec& b) { return (a - b).Abs(); }

}  // namespace

// The position in this table is what ExpandVoxel stores as a voxel's state, and the walk back
// subtracts the same entry to reach the ancestor. packedOffset, cubeOffset and stepLength are
// filled in the same order, so a reordering must reach all of them. Entries n and 25 - n are
// opposite.
const TI_TripleCoords TI_ShortestPath::s_neighborhood[26] = {
    N3(-1, -1, -1), N3(0, -1, -1), N3(1, -1, -1), N3(-1, 0, -1), N3(0, 0, -1), N3(1, 0, -1), N3(-1, 1, -1),
    N3(0, 1, -1),   N3(1, 1, -1),  N3(-1, -1, 0), N3(0, -1, 0),  N3(1, -1, 0), N3(-1, 0, 0), N3(1, 0, 0),
    N3(-1, 1, 0),   N3(0, 1, 0),   N3(1, 1, 0),   N3(-1, -1, 1), N3(0, -1, 1), N3(1, -1, 1), N3(-1, 0, 1),
    N3(0, 0, 1),    N3(1, 0, 1),   N3(-1, 1, 1),  N3(0, 1, 1),   N3(1, 1, 1)};

float TI_ShortestPath::s_exp_coeff_table[2000];
bool TI_ShortestPath::s_exp_coeff_table_initialized = false;

namespace {
std::once_flag g_expOnce;
}

// A packed index holds x in the low ten bits, y in the next ten and z above them. A coordinate
// over its limit would spill into the next axis and name another voxel, so the search has to be
// refused beforehand.
bool TI_ShortestPath::FitsPackedIndex(const TI_Box* box) {
  const int* n = box->GetDims();
  return n[0] > 0 && n[1] > 0 && n[2] > 0 && n[0] <= TI_PACKED_MAX_X && n[1] <= TI_PACKED_MAX_Y &&
         n[2] <= TI_PACKED_MAX_Z;
}

TI_ShortestPath::TI_ShortestPath() {}

TI_ShortestPath::TI_ShortestPath(TI_VolData* vol) : volData(vol) {
  neighborCount = 26;
  TI_Box* box = vol->GetBox();
  const float s[3] = {VoxelSize(box, 0), VoxelSize(box, 1), VoxelSize(box, 2)};
  baseCost = 1.0f;
  // The slope turns a raw difference into Hounsfield units, so a jump of 50 units adds 5 to the
  // price per millimetre whatever the scaling of the volume.
  gradientFactor = vol->GetRescaleSlope() * 0.1f;
  scorePenalty = 100.0f;
  for (int n = 0; n < 26; ++n) {
    const TI_TripleCoords& d = s_neighborhood[n];
    const float fx = d.x * s[0], fy = d.y * s[1], fz = d.z * s[2];
    stepLength[n] = std::sqrt(fx * fx + fy * fy + fz * fz);
    // One addition of this offset moves a packed index to the neighbour: (1, -1, 0) gives 1 - 1024
    // = -1023. The borrow between the axes works out only while the neighbour's coordinates stay
    // in range, which the fronts ensure by not expanding border voxels.
    packedOffset[n] = d.x + 1024 * d.y + 1048576 * d.z;
    // The same step inside a cube of 8 x 8 x 8 voxels. The largest value is 1 + 8 + 64 = 73, which
    // fits in int8_t. It holds only while the neighbour is in the same cube; ExpandVoxel looks up
    // the cube and the local index anew when it is not.
    cubeOffset[n] = static_cast<int8_t>(d.x + 8 * d.y + 64 * d.z);
  }
  // Filled once per process, before any search reads it.
  std::call_once(g_expOnce, [this] {
    InitializeExp();
    s_exp_coeff_table_initialized = true;
  });
}

// Entry k stands for a distance of k / 10: entry 0 is 1, entry 10 is 0.667, entry 50 is 0.132. The
// last one, about 6e-36, is still a normal float, so no price falls to zero.
void TI_ShortestPath::InitializeExp() {
  for (int k = 0; k < 2000; ++k)
    s_exp_coeff_table[k] = std::pow(1.5f, -static_cast<float>(k) / 10.0f);
}

// Cuts x to tenths without interpolating: 2.37 reads entry 23, about 0.39. Large x shares the last
// entry; x must not be negative, as only the upper end is clamped.
float TI_ShortestPath::EvaluateExp(float x) const {
  int i = static_cast<int>(x * 10.0f);
  if (i > 1999) i = 1999;
  return s_exp_coeff_table[i];
}

namespace {

// The raw value of a voxel and the trapezoid score of a raw value, inlined into the
// step prices that the fronts call for every neighbour.
inline int16_t Raw(TI_VolData* vol, int x, int y, int z) {
  // There is no bounds check here. The fronts skip voxels for which isCloseToBorder holds before
  // they price any neighbour, and that keeps these reads inside the volume.
  return vol->GetSlices()[z][y * vol->GetBox()->GetX() + x];
}

// With corners 100, 150, 300 and 350 and both factors 1 / 50, a value of 125 scores 0.5, 200
// scores 1 and 340 scores 0.2. The factors must be the inverse ramp widths, otherwise the ramps do
// not meet the plateau at 1.
inline float Score(float value, float a, float b, float c, float d, float rise, float fall) {
  if (value < a) return 0.0f;
  if (value > d) return 0.0f;
  if (a <= value && value <= b) return (value - a) * rise;
  if (c <= value && value <= d) return (d - value) * fall;
  if (b <= value && value <= c) return 1.0f;
  return 0.0f;
}

}  // namespace

int16_t TI_ShortestPath::RawValue(int x, int y, int z) const { return Raw(volData, x, y, z); }

float TI_ShortestPath::computeLocalScore(const TI_TripleCoords& v) const {
  return Score(Raw(volData, v.x, v.y, v.z), rampLow, plateauLow, plateauHigh, rampHigh, riseFactor, fallFactor);
}

// True for the outermost voxel layer in x and y and for the first and last slice of the band.
// Every front drops such a voxel instead of expanding it, so all 26 neighbours of an expanded
// voxel exist. The band must have been set by InitializeSortedPoints.
bool TI_ShortestPath::isCloseToBorder(const TI_TripleCoords& v) const {
  const int nx = volData->GetBox()->GetX(), ny = volData->GetBox()->GetY();
  // Inclusive at the low faces: coordinates below 0 are outside as well.
  return v.x >= nx - 1 || v.x <= 0 || v.y >= ny - 1 || v.y <= 0 || v.z >= sliceEnd - 1 || v.z <= sliceStart;
}

// Price of a step in the segmentation front. With slope 1, a raw difference of 20 and a target
// score of 0.5, it is 1 + 2 + 100 * 0.25 = 28 per millimetre, so 19.6 for a step of 0.7 mm. Only
// the target voxel is scored, so a step and its reverse can differ in price.
float TI_ShortestPath::computeWeight(const TI_TripleCoords& f, const TI_TripleCoords& t, float length) const {
  const int16_t to = Raw(volData, t.x, t.y, t.z);
  const float s = Score(to, rampLow, plateauLow, plateauHigh, rampHigh, riseFactor, fallFactor);
  const int delta = std::abs(Raw(volData, f.x, f.y, f.z) - to);
  return (baseCost + gradientFactor * static_cast<float>(delta) + scorePenalty * (1.0f - s) * (1.0f - s)) * length;
}

// Price of a step in the path finder. Without a map it follows the intensities; with a map it
// depends only on how deep the target lies inside the vessel, which draws the path to the middle:
// 0.667 per millimetre at a depth of 1 mm, 0.132 at 5 mm. cubeIndex must be the local index of t
// and is read only with a map.
float TI_ShortestPath::computeDistance(TI_TripleCoords f, unsigned t, int cubeIndex, float length,
                                       TI_SPData* map) const {
  if (!map) {
    const TI_TripleCoords tc(t);
    const int16_t to = Raw(volData, tc.x, tc.y, tc.z);
    const float s = Score(to, rampLow, plateauLow, plateauHigh, rampHigh, riseFactor, fallFactor);
    const int delta = std::abs(Raw(volData, f.x, f.y, f.z) - to);
    return (1.0f + 0.1f * static_cast<float>(delta) + 100.0f * (1.0f - s) * (1.0f - s)) * length;
  }
  // Read only: a missing cube or a voxel the map never reached counts as distance 0.
  float distance = 0.0f;
  const TI_VoxelCube* c =
      map->FindVoxelCube(static_cast<int>(TI_PackedCubeX(t)), static_cast<int>(TI_PackedCubeY(t)),
                         static_cast<int>(TI_PackedCubeZ(t)));
  if (c && !(c->states[cubeIndex] & TI_VOXEL_FAR)) distance = c->distances[cubeIndex];
  // Voxels on the rim or outside the mapped region cost so much that a path enters them only when
  // there is no other way. The price stays finite, so end points off the region can still be
  // joined.
  if (distance < 1e-8f) return 9.0e9f;
  int i = static_cast<int>(distance * 10.0f);
  if (i > 1999) i = 1999;
  return s_exp_coeff_table[i] * length;
}

// Gives the four corners of the trapezoid in Hounsfield units, lowest first. out needs room for
// four values, and the corners are set only by InitializeSortedPoints.
void TI_ShortestPath::GetIntensities(int16_t* out) {
  const float corners[4] = {rampLow, plateauLow, plateauHigh, rampHigh};
  for (int i = 0; i < 4; ++i) out[i] = static_cast<int16_t>(volData->RawToHU(static_cast<int>(corners[i])));
}

void TI_ShortestPath::Progress(int value) {
  // The value is stored before the call because the callback receives only its own data and this
  // object.
  SetCBParam(value);
  if (callback) callback(callbackData, this);
}

// Turns the n + 1 points into n pairs of packed end points, so out needs room for 2n values. It
// also sets the slice band and the intensity trapezoid that the price functions read, and so must
// run before any front.
bool TI_ShortestPath::InitializeSortedPoints(TI_3Vec* points, unsigned* out, int n) {
  if (n != 1 && n != 2) return false;
  TI_Box* box = volData->GetBox();
  if (!FitsPackedIndex(box)) {
    KxDiagnosticAt(KxLevel::Error, "Volume too large for the vessel search: at most %d x %d x %d voxels.\n", TI_PACKED_MAX_X,
                TI_PACKED_MAX_Y, TI_PACKED_MAX_Z);
    return false;
  }
  const int* dims = box->GetDims();
  const TI_Mat toInt = box->GetPhysToIntTrans();
  int P[3][3];
  bool inside[3] = {true, true, true};
  for (int i = 0; i <= n; ++i) {
    TI_3Vec q = points[i];
    q.w = 0.0f;
    q *= toInt;
    const float c[3] = {q.x, q.y, q.z};
    for (int k = 0; k < 3; ++k) {
      // Far-away points must not wrap into the volume: clamp before converting.
      const float v = std::max(-2.0f, std::min(c[k], static_cast<float>(dims[k]) + 1.0f));
      P[i][k] = static_cast<int>(v);
      // The conversion cuts toward zero, so -0.4 becomes voxel 0 and passes this test. The negated
      // comparison also catches NaN. Only a flag is set here; the refusal comes at the end of the
      // method.
      if (!(c[k] > -1.0f) || P[i][k] >= dims[k] || P[i][k] < 0) inside[i] = false;
    }
  }
  // One vessel: the front that starts first grows from the lower slice (the centre line
  // then runs lowest slice first; its caller orients it by the points). Two vessels: the
  // first point is the root that both share, wherever it lies in the stack, so that a
  // trunk runs from it and each vessel ends at its own point whichever way the volume is
  // stacked.
  int order[3] = {0, 1, 2};
  // Points in the same slice are swapped too. With slices 80 and 30 the second point becomes
  // out[0].
  if (n == 1 && !(P[0][2] < P[1][2])) std::swap(order[0], order[1]);
  auto packed = [&](int i) {
    const int* p = P[order[i]];
    // Packing happens before points outside are refused, so negative coordinates are lifted to 0
    // to keep the index well formed.
    return TI_TripleCoords(static_cast<short>(std::max(p[0], 0)), static_cast<short>(std::max(p[1], 0)),
                           static_cast<short>(std::max(p[2], 0)))
        .GetUInt();
  };
  out[0] = packed(0);
  out[1] = packed(1);
  if (n == 2) {
    // Both pairs start at the same root, which lets the second search continue the front that the
    // first one grew from it.
    out[2] = packed(0);
    out[3] = packed(2);
  }
  // The band of slices the fronts may use: 10 beyond the lowest and the highest point.
  int low = P[0][2], top = P[0][2];
  for (int i = 1; i <= n; ++i) low = std::min(low, P[i][2]), top = std::max(top, P[i][2]);
  // sliceEnd is exclusive. Points in slices 50 and 120 of a stack of 300 give the band 40 to 130,
  // of which the fronts expand slices 41 to 128.
  sliceEnd = static_cast<int16_t>(std::min(dims[2], top + 10));
  sliceStart = static_cast<int16_t>(std::max(low - 10, 0));

  float mean0, spread0, mean1, spread1;
  // The samples follow the caller's order of the points, not the sorted one: 5 mm around the
  // first, 1 mm around the second. A third point has no part in the range.
  computeSphereStatistics(volData, P[0], 5.0f, &mean0, &spread0);
  computeSphereStatistics(volData, P[1], 1.0f, &mean1, &spread1);
  float spread;
  if (std::isnan(spread1))
    spread = 20.0f;
  else if (std::isnan(spread0))
    spread = spread1;
  else
    spread = std::max(spread0, spread1);
  // Held between 10 and 20 units, so a noisy or very even sample cannot distort the range; the
  // margin below then lies between 30 and 60.
  spread = std::max(std::min(spread, 20.0f), 10.0f);
  const float margin = std::max(3.0f * spread, 20.0f);
  // Means of 300 and 340 with spreads of 12 and 15 give a margin of 45 and a plateau from 255 to
  // 385. The ramps are 0.2 * 130 = 26 wide, so the score reaches 0 at 229 and 411.
  float pLow = std::min(std::max(std::min(mean0, mean1) - margin, 0.0f), 1000.0f);
  float pHigh = std::max(std::min(std::max(mean0, mean1) + margin, 1000.0f), pLow);
  const float ramp = 0.2f * (pHigh - pLow);
  float rLow = std::max(pLow - ramp, 0.0f);
  float rHigh = std::min(pHigh + ramp, 1000.0f);
  KxDiagnosticAt(KxLevel::Trace, "Range : [%f %f %f %f] -> %f\n", static_cast<double>(rLow), static_cast<double>(pLow),
              static_cast<double>(pHigh), static_cast<double>(rHigh), static_cast<double>(spread));
  // The corners are kept as raw values so that scoring a voxel needs no rescaling in the inner
  // loops.
  rampLow = volData->HUToRaw(rLow);
  plateauLow = volData->HUToRaw(pLow);
  plateauHigh = volData->HUToRaw(pHigh);
  rampHigh = volData->HUToRaw(rHigh);
  riseFactor = 1.0f / (plateauLow - rampLow);
  fallFactor = 1.0f / (rampHigh - plateauHigh);
  // The clamping can close the plateau: two means of 1100 put both of its ends at 1000, and no
  // intensity range is left to follow.
  if (plateauHigh - plateauLow < 10.0f) {
    KxDiagnosticAt(KxLevel::Error, "End point(s) out of range.\n");
    return false;
  }
  for (int i = 0; i <= n; ++i) {
    // This test comes first, so the casts to short below see only coordinates inside the volume.
    // The border test reads the slice band and therefore has to follow its computation. An end
    // point on the border would not be expanded, so its front could not grow.
    if (!inside[order[i]]) return false;
    const int* p = P[order[i]];
    if (isCloseToBorder(TI_TripleCoords(static_cast<short>(p[0]), static_cast<short>(p[1]), static_cast<short>(p[2]))))
      return false;
  }
  return true;
}

namespace {

// Seeds a heap with a voxel: a seed at distance 0, pushed whatever its state was.
void Seed(TI_DijkstraBinaryMinHeap& h, unsigned v) {
  // The seed state stands where other voxels keep the index of their ancestor step; the walk back
  // in dijkstraParallelPathFinder ends on it.
  h.CreateElement(v, 0.0f, static_cast<char>(TI_VOXEL_SEED));
  h.push(v, false);
}

unsigned VoxelOf(const TI_Mat& toInt, const TI_3Vec& p) {
  // Path points lie at voxel centres, half a voxel from each face, which leaves room for rounding
  // on the way back to an index.
  TI_3Vec q = p;
  q *= toInt;
  return TI_TripleCoords(q).GetUInt();
}

}  // namespace

// Works in two passes. A path priced by intensity seeds a segmentation, whose border distances
// then price a second, centred search; splines and final segmentations come from that one. The
// size of vessels selects one or two vessels, and points must hold one point more. An interrupt
// returns false before any vessel is initialised.
bool TI_ShortestPath::Compute(TI_3Vec* points, std::vector<TI_Vessel>& vessels) {
  Progress(10);
  const int n = static_cast<int>(vessels.size());
  if (n != 1 && n != 2) {
    KxDiagnosticAt(KxLevel::Error, "The vessel search computes one or two vessels, not %d.\n", n);
    return false;
  }
  TI_Box* box = volData->GetBox();
  const TI_Mat toInt = box->GetPhysToIntTrans();
  KxDiagnosticAt(KxLevel::Trace, "Computing shortest path(s).\n");
  unsigned ends[4] = {0, 0, 0, 0};
  if (!InitializeSortedPoints(points, ends, n)) {
    KxDiagnosticAt(KxLevel::Error, "End point(s) out of range.\n");
    return false;
  }
  Progress(15);
  const double start = NowSeconds();
  double t0 = start;
  // Caps the processor count at the caller's OpenMP thread setting.
  const int processors = std::max(1, std::min(omp_get_num_procs(), omp_get_max_threads()));

  // Must be asked right after a front returns. An interrupted path finder leaves its path empty,
  // which the tests for an empty path would otherwise report as a failed search.
  auto interrupted = [this](int check) {
    if (!GetInterruptRequest()) return false;
    KxDiagnosticAt(KxLevel::Trace, "Received interrupt request: Leaving TI_ShortestPath::Compute() - %d\n", check);
    return true;
  };
  // Prints the time since the last lap after the given text, in the "C" number form.
  auto lap = [&t0](const char* text) {
    const double now = NowSeconds();
    KxDiagnosticAt(KxLevel::Trace, "%s%2.3f seconds\n\n", text, now - t0);
    t0 = now;
  };

  std::unique_ptr<TI_DijkstraBinaryMinHeap[]> heaps(new TI_DijkstraBinaryMinHeap[2]);
  for (int f = 0; f < 2; ++f) {
    heaps[f].Reset(box);
    Seed(heaps[f], ends[f]);
  }
  Progress(20);
  std::deque<TI_3Vec> firstPath;
  dijkstraParallelPathFinder(ends, heaps.get(), firstPath, nullptr);
  if (interrupted(1)) return false;
  Progress(25);
  lap(">>> Duration first Dijkstra path: ");

  if (n == 2) {
    // Only heap 1 starts afresh. Heap 0 keeps what it settled from the shared root, and the path
    // finder publishes those voxels to the new front at its start.
    heaps[1].Reset(box);
    Seed(heaps[1], ends[3]);
    std::deque<TI_3Vec> secondPath;
    dijkstraParallelPathFinder(ends + 2, heaps.get(), secondPath, nullptr);
    if (interrupted(2)) return false;
    lap(">>> Duration second Dijkstra path: ");
    // Without a second path the first is dropped as well, so the test below reports the failure
    // for both vessels.
    if (secondPath.empty()) firstPath.clear();
    // The joined list serves only as seeds for the segmentation, so the jump from the end of one
    // path to the start of the next does no harm.
    firstPath.insert(firstPath.end(), secondPath.begin(), secondPath.end());
    Progress(30);
  }
  if (firstPath.empty()) {
    KxDiagnosticAt(KxLevel::Warning, "No path found between the end points.\n");
    return false;
  }

  std::unique_ptr<TI_SPData> map;
  {
    TI_BitVol mask(box->GetDims());
    mask.Clear();
    std::unique_ptr<TI_SPData> front(dijkstraComputeSegmentation(firstPath, 200.0f, processors));
    if (interrupted(3) || !front) return false;
    // The voxels reached below the cost limit; the alive rim beyond it depends on how
    // the path was shared out among the fronts, so it is left out.
    const int cubesX = front->GetX(), rowSize = front->GetX() * front->GetY();
    for (int cz = 0; cz < front->GetZ(); ++cz)
      for (int e = 0; e < rowSize; ++e) {
        // A null entry is a cube that the front did not touch. In a cube the local index holds x
        // in its low three bits, then y, then z: 345 = 5 * 64 + 3 * 8 + 1 is x 1, y 3, z 5.
        const TI_VoxelCube* c = front->cubes[cz][e];
        if (!c) continue;
        for (int l = 0; l < 512; ++l)
          if (!(c->states[l] & TI_VOXEL_FAR) && c->distances[l] < 200.0f)
            mask.SafeSetBitOn((e % cubesX) * 8 + (l & 7), (e / cubesX) * 8 + ((l >> 3) & 7), cz * 8 + (l >> 6));
      }
    lap(">>> Duration Dijkstra segmentation: ");
    Progress(35);
    map.reset(dijkstraParallelBorderDistance(&mask, 1));
    lap(">>> Duration parallel Dijkstra border distance: ");
  }
  if (interrupted(4) || !map) return false;
  Progress(40);

  for (int f = 0; f < 2; ++f) {
    // The distances so far were summed from intensity prices and cannot be mixed with prices from
    // the map, so both fronts start again.
    heaps[f].Reset(box);
    Seed(heaps[f], ends[f]);
  }
  std::deque<TI_3Vec> centred[2];
  dijkstraParallelPathFinder(ends, heaps.get(), centred[0], map.get());
  if (interrupted(5)) return false;
  lap(">>> Duration Dijkstra first central path: ");
  Progress(45);
  if (centred[0].empty()) {
    KxDiagnosticAt(KxLevel::Warning, "No centred path found between the end points.\n");
    return false;
  }

  if (n == 1) {
    std::unique_ptr<TI_BSpline> spline(new TI_BSpline(centred[0], ControlPointCount(centred[0])));
    std::unique_ptr<TI_SPData> front(dijkstraComputeSegmentation(centred[0], 200.0f, processors));
    if (interrupted(6) || !front) return false;
    lap(">>> Duration segmentation centralized path ");
    // Ownership passes to the vessel only here, after the interrupt test, so an early return still
    // frees both objects.
    vessels[0].Init(spline.release(), front.release(), 200.0f, 0.0f);
    Progress(50);
  } else {
    std::deque<TI_3Vec>& cp1 = centred[0];
    std::deque<TI_3Vec>& cp2 = centred[1];
    heaps[0].Reset(box);
    heaps[1].Reset(box);
    // Each voxel of the first centred path is a seed at distance 0, so the second path can leave
    // it wherever that is cheapest. cp2 therefore begins on cp1, which the junction search below
    // relies on.
    for (const TI_3Vec& p : cp1) Seed(heaps[0], VoxelOf(toInt, p));
    Seed(heaps[1], ends[3]);
    dijkstraParallelPathFinder(ends + 2, heaps.get(), cp2, map.get());
    if (interrupted(7)) return false;
    lap(">>> Duration Dijkstra second central path: ");
    Progress(55);
    if (cp2.empty()) {
      KxDiagnosticAt(KxLevel::Warning, "No centred path found to the second end point.\n");
      return false;
    }

    // Junction: the point of the first centred path where the second one starts; the
    // nearest point when none lies within 0.1 mm.
    size_t J = 0;
    {
      bool found = false;
      double best = 1e300;
      for (size_t i = 0; i < cp1.size(); ++i) {
        const double dx = static_cast<double>(cp1[i].x) - cp2.front().x, dy = static_cast<double>(cp1[i].y) - cp2.front().y,
                     dz = static_cast<double>(cp1[i].z) - cp2.front().z;
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < 0.1) {
          J = i;
          found = true;
          break;
        }
        if (d < best) best = d, J = i;
      }
      (void)found;
    }
    size_t B = J;
    // Steps back from the junction until at least 20 mm are walked or the path begins. With points
    // 1 mm apart, J = 50 gives B = 30.
    for (float walked = 0.0f; B > 0 && walked < 20.0f; --B) walked += Dist(cp1[B], cp1[B - 1]);
    const float ratio = static_cast<float>(B) / static_cast<float>(cp1.size());
    const TI_3Vec span = cp2.front() - cp2.back();
    // A separate trunk needs a second branch whose ends are more than 10 mm apart and a B beyond a
    // fifth of the first path: 30 of 100 points qualifies, 30 of 200 does not. This also means
    // that B is above 0, so common is not empty.
    const bool trunk = span.Abs2() > 100.0f && ratio > 0.2f;
    Progress(60);

    std::deque<TI_3Vec> branch1, branch2, common;
    if (trunk) {
      size_t F = 0;
      for (float walked = 0.0f; F + 1 < cp2.size() && walked < 20.0f; ++F) walked += Dist(cp2[F], cp2[F + 1]);
      heaps[0].Reset(box);
      heaps[1].Reset(box);
      // The path is searched again from before the junction to a point up to about 20 mm along the
      // second branch, replacing the part of cp2 next to the junction with a direct centred link.
      unsigned joinEnds[2] = {VoxelOf(toInt, cp1[B]), VoxelOf(toInt, cp2[F])};
      Seed(heaps[0], joinEnds[0]);
      Seed(heaps[1], joinEnds[1]);
      std::deque<TI_3Vec> joining;
      dijkstraParallelPathFinder(joinEnds, heaps.get(), joining, map.get());
      if (interrupted(8)) return false;
      lap(">>> Duration Dijkstra central joining path: ");
      // Point B itself is left to branch1, and the joining path starts at the same voxel, so the
      // trunk does not repeat it.
      common.assign(cp1.begin(), cp1.begin() + static_cast<long>(B));
      branch1.assign(cp1.begin() + static_cast<long>(B), cp1.end());
      branch2 = joining;
      branch2.insert(branch2.end(), cp2.begin() + static_cast<long>(F), cp2.end());
    } else {
      branch1 = cp1;
      // Point J is excluded because cp2 starts there.
      branch2.assign(cp1.begin(), cp1.begin() + static_cast<long>(J));
      branch2.insert(branch2.end(), cp2.begin(), cp2.end());
    }
    Progress(65);
    std::unique_ptr<TI_SPData> front1(dijkstraComputeSegmentation(branch1, 200.0f, processors));
    if (interrupted(9) || !front1) return false;
    lap(">>> Duration segmentation around first centralized path ");
    Progress(70);
    std::unique_ptr<TI_SPData> front2(dijkstraComputeSegmentation(branch2, 200.0f, processors));
    if (interrupted(10) || !front2) return false;
    lap(">>> Duration segmentation around second centralized path ");
    Progress(75);
    if (trunk) {
      std::unique_ptr<TI_SPData> front3(dijkstraComputeSegmentation(common, 200.0f, processors));
      if (interrupted(11) || !front3) return false;
      lap(">>> Duration segmentation around common centralized path ");
      Progress(80);
      // The trunk is segmented once and merged into both results. Its points are put in front of
      // the branches only afterwards; done earlier, the trunk would seed both branch fronts as
      // well.
      front1->Merge(front3.get());
      front2->Merge(front3.get());
      branch1.insert(branch1.begin(), common.begin(), common.end());
      branch2.insert(branch2.begin(), common.begin(), common.end());
    }
    std::unique_ptr<TI_BSpline> spline1(new TI_BSpline(branch1, ControlPointCount(branch1)));
    std::unique_ptr<TI_BSpline> spline2(new TI_BSpline(branch2, ControlPointCount(branch2)));
    // The junction is taken from the first centred path even when a trunk was split off further
    // back. Its nearest parameter on each spline goes to the vessels; it stays 0 for an empty
    // spline.
    const TI_3Vec P = cp1[J];
    float t1 = 0.0f, t2 = 0.0f;
    TI_3Vec q1, q2;
    if (!spline1->IsEmpty()) q1 = spline1->GetNearestPoint(&P, &t1);
    if (!spline2->IsEmpty()) q2 = spline2->GetNearestPoint(&P, &t2);
    KxDiagnosticAt(KxLevel::Trace, "Junction point is (%f, %f, %f)\nat parameter %f and %f respectively.\n", static_cast<double>(P.x),
                static_cast<double>(P.y), static_cast<double>(P.z), static_cast<double>(t1), static_cast<double>(t2));
    KxDiagnosticAt(KxLevel::Trace, "Closest in first spline: (%f, %f, %f)\n", static_cast<double>(q1.x), static_cast<double>(q1.y),
                static_cast<double>(q1.z));
    KxDiagnosticAt(KxLevel::Trace, "Closest in second spline: (%f, %f, %f)\n", static_cast<double>(q2.x), static_cast<double>(q2.y),
                static_cast<double>(q2.z));
    vessels[0].Init(spline1.release(), front1.release(), 200.0f, t1);
    vessels[1].Init(spline2.release(), front2.release(), 200.0f, t2);
    Progress(85);
  }
  map.reset();
  KxDiagnosticAt(KxLevel::Trace, ">>> Duration: %2.3f seconds\n\n", NowSeconds() - start);
  KxDiagnosticAt(KxLevel::Trace, "Done.\n");
  Progress(90);
  // Success is judged by the centre line of the first vessel alone, also when two were computed.
  if (!vessels[0].GetCenterLine() || vessels[0].GetCenterLine()->IsNull()) return false;
  Progress(100);
  return true;
}
