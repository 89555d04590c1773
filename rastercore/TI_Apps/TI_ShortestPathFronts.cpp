// The Dijkstra fronts of the vessel search: the bidirectional path finder, the
// segmentation front around a path and the border-distance map, each front on its own
// OpenMP thread with its own heap and voxel store.
#include <win32/cnumbers.h>
#include <rastercore/TI_ShortestPath.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_TightBitVol.h>
#include <rastercore/TI_VolData.h>
#include <win32/diagnostics.h>

namespace {

double NowSeconds() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
}

// Sets the OpenMP thread count for one region and restores the caller's afterwards.
class ThreadCountScope {
public:
  explicit ThreadCountScope(int n) : saved(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~ThreadCountScope() { omp_set_num_threads(saved); }
  ThreadCountScope(const ThreadCountScope&) = delete;
  ThreadCountScope& operator=(const ThreadCountScope&) = delete;

private:
  int saved;
};

// One bit per voxel. The words come zeroed from calloc, so only the pages that a front
// touches are ever written.
class VoxelMarks {
public:
  explicit VoxelMarks(size_t voxels) : words(static_cast<uint32_t*>(std::calloc((voxels + 31) / 32, sizeof(uint32_t)))) {
    if (!words) throw std::bad_alloc();
  }
  ~VoxelMarks() { std::free(words); }
  VoxelMarks(const VoxelMarks&) = delete;
  VoxelMarks& operator=(const VoxelMarks&) = delete;
  void Set(size_t i) { words[i >> 5] |= 1u << (i & 31); }
  bool Get(size_t i) const { return (words[i >> 5] >> (i & 31)) & 1u; }

private:
  uint32_t* words;
};

// Position of a packed voxel inside its cube is 1 … 6 on every axis.
inline bool InnerVoxel(unsigned v) {
  const unsigned x = v & 7u, y = (v >> 10) & 7u, z = (v >> 20) & 7u;
  return x - 1u < 6u && y - 1u < 6u && z - 1u < 6u;
}

// The neighbour n of voxel v: its packed index, cube and local index.
struct Neighbour {
  unsigned w;
  TI_VoxelCube* cube;
  int local;
};

}  // namespace

// Expands voxel v of heap H: relaxes its 26 neighbours with the price given by price(n, w,
// local), batching inserts and updates. Shared by all fronts.
template <typename Price>
static void ExpandVoxel(TI_DijkstraBinaryMinHeap& H, unsigned v, TI_VoxelCube* cube, int local, float d,
                        const int32_t* packedOffset, const int8_t* cubeOffset, Price price) {
  unsigned inserts[26], updates[26];
  int nIns = 0, nUpd = 0;
  const bool inner = InnerVoxel(v);
  TI_SPData* store = H.GetSPData();
  for (int n = 0; n < 26; ++n) {
    const unsigned w = v + static_cast<unsigned>(packedOffset[n]);
    TI_VoxelCube* c = cube;
    int l = local + cubeOffset[n];
    if (!inner && ((w ^ v) & TI_PACKED_CUBE_MASK)) {
      c = store->GetPackedCube(w);
      l = static_cast<int>(TI_PackedLocal(w));
    }
    const unsigned char s = c->states[l];
    if (s & TI_VOXEL_NEAR) continue;
    const float nd = d + price(n, w, l);
    if (s & TI_VOXEL_FAR) {
      c->distances[l] = nd;
      c->states[l] = static_cast<unsigned char>(n);
      inserts[nIns++] = w;
    } else if (nd < c->distances[l]) {
      c->distances[l] = nd;
      c->states[l] = static_cast<unsigned char>(n);
      updates[nUpd++] = w;
    }
  }
  if (nUpd) H.multipleUpdate(updates, nUpd);
  if (nIns) H.multipleInsert(inserts, nIns);
}

// ---------------------------------------------------------------------------------
// Bidirectional path finder

namespace {

// Distance of a voxel that the front has settled (near, or a seed), else -1.
float SettledDistance(const TI_SPData* store, unsigned v) {
  const TI_VoxelCube* c = store->FindVoxelCube(static_cast<int>(TI_PackedCubeX(v)), static_cast<int>(TI_PackedCubeY(v)),
                                               static_cast<int>(TI_PackedCubeZ(v)));
  if (!c) return -1.0f;
  const unsigned l = TI_PackedLocal(v);
  return (c->states[l] & (TI_VOXEL_FAR | TI_VOXEL_NEAR)) == TI_VOXEL_NEAR ? c->distances[l] : -1.0f;
}

// The voxel settled by both fronts with the least sum of distances (ties: the lowest
// packed index), or false when the fronts share no settled voxel.
bool BestJoin(TI_SPData* s0, TI_SPData* s1, unsigned* best, float* bestSum) {
  bool found = false;
  if (!s0->cubes || !s1->cubes) return false;
  const int nx = s1->GetX(), rowSize = s1->GetX() * s1->GetY();
  for (int cz = 0; cz < s1->GetZ(); ++cz)
    for (int e = 0; e < rowSize; ++e) {
      const TI_VoxelCube* c1 = s1->cubes[cz][e];
      const TI_VoxelCube* c0 = s0->cubes[cz][e];
      if (!c1 || !c0) continue;
      for (int l = 0; l < 512; ++l) {
        if ((c1->states[l] & (TI_VOXEL_FAR | TI_VOXEL_NEAR)) != TI_VOXEL_NEAR) continue;
        if ((c0->states[l] & (TI_VOXEL_FAR | TI_VOXEL_NEAR)) != TI_VOXEL_NEAR) continue;
        const float sum = c0->distances[l] + c1->distances[l];
        const int x = (e % nx) * 8 + (l & 7), y = (e / nx) * 8 + ((l >> 3) & 7), z = cz * 8 + (l >> 6);
        const unsigned v = TI_TripleCoords(static_cast<short>(x), static_cast<short>(y), static_cast<short>(z)).GetUInt();
        if (!found || sum < *bestSum || (sum == *bestSum && v < *best)) {
          *best = v;
          *bestSum = sum;
          found = true;
        }
      }
    }
  return found;
}

}  // namespace

void TI_ShortestPath::dijkstraParallelPathFinder(unsigned* endPoints, TI_DijkstraBinaryMinHeap* heaps,
                                                 std::deque<TI_3Vec>& path, TI_SPData* map) {
  TI_Box* box = volData->GetBox();
  const int nx = box->GetX(), ny = box->GetY(), nz = box->GetZ();
  const auto linear = [nx, ny](unsigned u) {
    return (static_cast<size_t>(u >> 20) * static_cast<size_t>(ny) + ((u >> 10) & 0x3FFu)) * static_cast<size_t>(nx) +
           (u & 0x3FFu);
  };
  const size_t voxels = static_cast<size_t>(nx) * ny * nz;
  // Front 1's settled marks, tested by front 0, and what front 0 has settled (earlier
  // searches on its heap included), tested by front 1: a front 0 that settled the far
  // end before meets front 1 there instead of running on.
  VoxelMarks marks(voxels), settled0(voxels);
  marks.Set(linear(endPoints[1]));
  {
    TI_SPData* s0 = heaps[0].GetSPData();
    const int cx = s0->GetX(), rowSize = s0->GetX() * s0->GetY();
    for (int cz = 0; s0->cubes && cz < s0->GetZ(); ++cz)
      for (int e = 0; e < rowSize; ++e) {
        const TI_VoxelCube* c = s0->cubes[cz][e];
        if (!c) continue;
        for (int l = 0; l < 512; ++l) {
          if ((c->states[l] & (TI_VOXEL_FAR | TI_VOXEL_NEAR)) != TI_VOXEL_NEAR) continue;
          const int x = (e % cx) * 8 + (l & 7), y = (e / cx) * 8 + ((l >> 3) & 7), z = cz * 8 + (l >> 6);
          if (x < nx && y < ny && z < nz) settled0.Set((static_cast<size_t>(z) * ny + y) * static_cast<size_t>(nx) + x);
        }
      }
  }
  const unsigned pollMask = 1023;
  // The fronts run in rounds of a fixed number of steps. Within a round each front sees
  // only what the other published at the end of the previous round (marks, settled
  // voxels, reach), and publishes its own when the round is over. A front's round thus
  // depends on the rounds before it and never on how fast either thread ran, so the
  // fronts meet in the same round, at the same voxels, on one thread or two.
  const int kRoundSteps = 1024;
  int reach[2] = {static_cast<int>(endPoints[0] >> 20), static_cast<int>(endPoints[1] >> 20)};
  int steps[2] = {0, 0};
  bool met[2] = {false, false}, ended[2] = {false, false}, interrupted[2] = {false, false};
  std::vector<unsigned> published[2];
  // A front 0 that already settled end point 1 in an earlier search meets it at once.
  bool meeting = SettledDistance(heaps[0].GetSPData(), endPoints[1]) >= 0.0f;
  // At most two threads, and no more than the caller allows (unused where OpenMP is off).
  [[maybe_unused]] const int threads = std::max(1, std::min(2, omp_get_max_threads()));

  // One round of front f, with the other front's reach as it was at the round's start.
  auto round = [&](int f, int otherReach) {
    TI_DijkstraBinaryMinHeap& H = heaps[f];
    for (int k = 0; k < kRoundSteps && !met[f]; ++k) {
      if (H.size() <= 1) {
        ended[f] = true;
        return;
      }
      ++steps[f];
      const unsigned v = H.pop();
      const TI_TripleCoords vc(v);
      if (isCloseToBorder(vc)) continue;
      TI_VoxelCube* cube = H.GetSPData()->GetPackedCube(v);
      const int local = static_cast<int>(TI_PackedLocal(v));
      const float d = cube->distances[local];
      cube->SetNear(local);
      if (f == 0) {
        reach[0] = std::max(reach[0], static_cast<int>(vc.z));
        published[0].push_back(v);
        met[0] = reach[0] >= otherReach && marks.Get(linear(v));
      } else {
        reach[1] = std::min(reach[1], static_cast<int>(vc.z));
        if (reach[1] < otherReach + 10) published[1].push_back(v);
        met[1] = settled0.Get(linear(v));
      }
      // The voxel where the fronts meet is expanded like any other, so that a heap that
      // a later search continues holds a complete front.
      ExpandVoxel(H, v, cube, local, d, packedOffset, cubeOffset,
                  [&](int n, unsigned w, int l) { return computeDistance(vc, w, l, stepLength[n], map); });
      if ((steps[f] & static_cast<int>(pollMask)) == 0 && threadControl.InterruptRequest(0)) {
        KxDiagnosticAt(KxLevel::Trace, 
            "Received interrupt request: Leaving while loop in TI_ShortestPath::dijkstraParallelPathFinder()\n");
        interrupted[f] = true;
        return;
      }
    }
  };

  while (!meeting && !ended[0] && !interrupted[0] && !interrupted[1]) {
    const int startReach[2] = {reach[0], reach[1]};
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int f = 0; f < 2; ++f)
      if (!ended[f]) round(f, startReach[1 - f]);
    for (unsigned v : published[0]) settled0.Set(linear(v));
    for (unsigned v : published[1]) marks.Set(linear(v));
    published[0].clear();
    published[1].clear();
    meeting = met[0] || met[1];
  }
  for (int f = 0; f < 2; ++f) KxDiagnosticAt(KxLevel::Trace, "thread %d = %d steps\n", f, steps[f]);
  if (GetInterruptRequest()) {
    KxDiagnosticAt(KxLevel::Trace, "Received interrupt request: Leaving TI_ShortestPath::dijkstraParallelPathFinder()\n");
    return;
  }
  if (!meeting) {
    KxDiagnosticAt(KxLevel::Warning, "The fronts of the path search did not meet.\n");
    return;
  }
  // Among the voxels that both fronts have settled, the join of least total cost (the
  // lowest index among equals).
  unsigned join = 0;
  float sum = 0.0f;
  if (!BestJoin(heaps[0].GetSPData(), heaps[1].GetSPData(), &join, &sum)) return;
  const TI_Mat toPhys = box->GetIntToPhysTrans();
  const size_t maxWalk = static_cast<size_t>(nx) * ny * nz;
  for (int f = 0; f < 2; ++f) {
    unsigned cur = join;
    bool first = true;
    for (size_t walked = 0;; ++walked) {
      if (walked > maxWalk) {
        // A broken ancestor chain: report no path rather than loop.
        path.clear();
        return;
      }
      const TI_TripleCoords c(cur);
      if (!(f == 0 && first)) {
        TI_3Vec p(c.x + 0.5f, c.y + 0.5f, c.z + 0.5f, 0.0f);
        p = p * toPhys;
        p.w = 0.0f;
        if (f == 0)
          path.push_front(p);
        else
          path.push_back(p);
      }
      first = false;
      const unsigned char a = heaps[f].GetAncestor(cur);
      if (a == TI_VOXEL_SEED) break;
      cur = (c - s_neighborhood[a & 63]).GetUInt();
    }
  }
}

// ---------------------------------------------------------------------------------
// Segmentation front around a path

TI_SPData* TI_ShortestPath::dijkstraComputeSegmentation(std::deque<TI_3Vec>& path, float limit, int T) {
  TI_Box* box = volData->GetBox();
  const TI_Mat M = box->GetPhysToIntTrans();
  const int m = static_cast<int>(path.size());
  const int* dims = box->GetDims();
  if (T < 1) T = 1;
  if (m < 100) T = std::max(T / 2, 1);
  // Never more runs than points, so that every point of a short path seeds a front; the
  // points left over by the division go one each to the first runs, so that every point
  // seeds and the fronts' union does not depend on the thread count.
  if (m > 0 && T > m) T = m;
  const int r = m / T;
  const int extra = m - r * T;
  auto runStart = [r, extra](int k) { return k * r + std::min(k, extra); };
  std::vector<TI_DijkstraBinaryMinHeap> heaps(static_cast<size_t>(T));
  for (auto& h : heaps) h.Reset(box);
  const unsigned pollMask = 1023;

  {
    ThreadCountScope threads(T);
#pragma omp parallel for schedule(static)
    for (int k = 0; k < T; ++k) {
      TI_DijkstraBinaryMinHeap& H = heaps[static_cast<size_t>(k)];
      unsigned last = 0;
      bool any = false;
      for (int i = runStart(k); i < runStart(k + 1); ++i) {
        TI_3Vec q = path[static_cast<size_t>(i)];
        q *= M;
        const int x = static_cast<int>(q.x), y = static_cast<int>(q.y), z = static_cast<int>(q.z);
        if (x < 0 || y < 0 || z < 0 || x >= dims[0] || y >= dims[1] || z >= dims[2]) continue;
        const unsigned v = TI_TripleCoords(static_cast<short>(x), static_cast<short>(y), static_cast<short>(z)).GetUInt();
        if (H.CreateElement(v, 0.0f, 0)) H.push(v, true);
        last = v;
        any = true;
      }
      int steps = 0;
      unsigned c = last;
      while (any && H.GetDistance(c) < limit) {
        ++steps;
        TI_TripleCoords cc(c);
        if (!isCloseToBorder(cc)) {
          TI_VoxelCube* cube = H.GetSPData()->GetPackedCube(c);
          const int local = static_cast<int>(TI_PackedLocal(c));
          const float d = cube->distances[local];
          cube->SetNear(local);
          ExpandVoxel(H, c, cube, local, d, packedOffset, cubeOffset, [&](int n, unsigned w, int) {
            return computeWeight(cc, TI_TripleCoords(w), stepLength[n]);
          });
        }
        if (H.size() <= 1) break;
        c = H.pop();
        if ((steps & pollMask) == 0 && threadControl.InterruptRequest(0)) {
          KxDiagnosticAt(KxLevel::Trace, "Received interrupt request: Leaving while loop in TI_ShortestPath::dijkstraComputeSegmentation()\n");
          break;
        }
      }
      KxDiagnosticAt(KxLevel::Trace, "thread %d = %d steps\n", k, steps);
    }
  }
  if (GetInterruptRequest()) {
    KxDiagnosticAt(KxLevel::Trace, "Received interrupt request: Leaving TI_ShortestPath::dijkstraComputeSegmentation()\n");
    return nullptr;
  }
  auto* result = new TI_SPData(*heaps[0].GetSPData());
  for (int k = 1; k < T; ++k) result->Merge(heaps[static_cast<size_t>(k)].GetSPData());
  return result;
}

// ---------------------------------------------------------------------------------
// Border-distance map

namespace {

// Visits the voxels of the layer in slab i with fn(x, y, z).
template <typename Fn>
void ForSlab(TI_BitVol* layer, const int* limits, int i, Fn fn) {
  std::unique_ptr<TI_BVSeqIterator> it(layer->CreateIterator());
  if (!it->GoToSlice(limits[i])) return;
  for (; it->z >= 0 && it->z < limits[i + 1]; (*it)++) fn(it->x, it->y, it->z);
}

unsigned Pack(int x, int y, int z) {
  return TI_TripleCoords(static_cast<short>(x), static_cast<short>(y), static_cast<short>(z)).GetUInt();
}

}  // namespace

void CreateFarElements(int P, TI_DijkstraBinaryMinHeap* heaps, int* limits, TI_BitVol* layer) {
  ThreadCountScope threads(P);
#pragma omp parallel for schedule(static)
  for (int i = 0; i < P; ++i)
    ForSlab(layer, limits, i, [&](int x, int y, int z) { heaps[i].GetSPData()->GetPackedCube(Pack(x, y, z)); });
}

void CreateAliveElements(int P, TI_DijkstraBinaryMinHeap* heaps, int* limits, TI_BitVol* layer) {
  ThreadCountScope threads(P);
#pragma omp parallel for schedule(static)
  for (int i = 0; i < P; ++i)
    ForSlab(layer, limits, i, [&](int x, int y, int z) {
      const unsigned v = Pack(x, y, z);
      TI_VoxelCube* c = heaps[i].GetSPData()->GetPackedCube(v);
      const unsigned l = TI_PackedLocal(v);
      std::vector<unsigned>* h = heaps[i].GetHeap();
      c->states[l] = 0;
      c->distances[l] = 0.0f;
      c->heapIndices[l] = static_cast<unsigned>(h->size());
      h->push_back(v);
    });
}

void CreateNearElements(int P, TI_DijkstraBinaryMinHeap* heaps, int* limits, TI_BitVol* layer) {
  {
    ThreadCountScope threads(P);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < P; ++i)
      ForSlab(layer, limits, i, [&](int x, int y, int z) {
        const unsigned v = Pack(x, y, z);
        TI_VoxelCube* c = heaps[i].GetSPData()->GetPackedCube(v);
        const unsigned l = TI_PackedLocal(v);
        c->states[l] = TI_VOXEL_NEAR;
        c->distances[l] = 0.0f;
      });
  }
  if (P <= 1) return;
  TI_Rect R;
  layer->CalcBoundingRect(&R);
  for (int i = 0; i < P; ++i) {
    int ghosts[2] = {-1, -1};
    if (i > 0) ghosts[0] = limits[i] - 1;
    if (i < P - 1) ghosts[1] = limits[i + 1];
    for (int z : ghosts) {
      if (z < 0) continue;
      for (int y = R.y; y < R.y + R.height; ++y)
        for (int x = R.x; x < R.x + R.width; ++x) {
          const unsigned v = Pack(x, y, z);
          TI_VoxelCube* c = heaps[i].GetSPData()->GetPackedCube(v);
          const unsigned l = TI_PackedLocal(v);
          c->states[l] = TI_VOXEL_NEAR;
          c->distances[l] = 1000.0f;
        }
    }
  }
}

int TI_ShortestPath::RunBorderFront(TI_DijkstraBinaryMinHeap* H, unsigned pollMask) {
  int steps = 0;
  while (H->size() > 1) {
    ++steps;
    const unsigned v = H->pop();
    const TI_TripleCoords vc(v);
    if (isCloseToBorder(vc)) continue;
    TI_VoxelCube* cube = H->GetSPData()->GetPackedCube(v);
    const int local = static_cast<int>(TI_PackedLocal(v));
    const float d = cube->distances[local];
    cube->SetNear(local);
    ExpandVoxel(*H, v, cube, local, d, packedOffset, cubeOffset, [&](int n, unsigned, int) { return stepLength[n]; });
    if (pollMask && (steps & static_cast<int>(pollMask)) == 0 && threadControl.InterruptRequest(0)) {
      KxDiagnosticAt(KxLevel::Trace, 
          "Received interrupt request: Leaving while loop in TI_ShortestPath::dijkstraParallelBorderDistance()\n");
      break;
    }
  }
  return steps;
}

TI_SPData* TI_ShortestPath::dijkstraParallelBorderDistance(TI_BitVol* mask, int P) {
  double t = NowSeconds();
  if (P < 1) P = 1;
  TI_Box* box = volData->GetBox();
  std::unique_ptr<TI_TightBitVol> T(new TI_TightBitVol(mask, 3));
  std::unique_ptr<TI_BitVol> M(T->GetSlicewiseSimplyConnected());
  M->ClearBoundary(0);
  std::unique_ptr<TI_BitVol> A(M->Clone());
  std::unique_ptr<TI_BitVol> S(M->EmptyClone());
  S->Dilate6(A.get());
  A->Dilate6(S.get());
  S->Dilate6(A.get());
  A->ClearBoundary(0);
  S->ClearBoundary(0);
  *S -= *M;
  A->Erode6(M.get());
  *M -= *A;
  std::unique_ptr<TI_DijkstraBinaryMinHeap[]> heaps(new TI_DijkstraBinaryMinHeap[static_cast<size_t>(P)]);
  for (int i = 0; i < P; ++i) heaps[i].Reset(box);
  std::unique_ptr<int[]> limits(S->ComputeSplittingLines(P));
  // The last limit is the highest slice of the shell: make it exclusive.
  limits[P] += 1;
  CreateFarElements(P, heaps.get(), limits.get(), A.get());
  CreateAliveElements(P, heaps.get(), limits.get(), M.get());
  CreateNearElements(P, heaps.get(), limits.get(), S.get());
  T.reset();
  M.reset();
  S.reset();
  A.reset();
  KxDiagnosticAt(KxLevel::Trace, ">>> Duration heap operations in parallel: %2.3f seconds\n\n", NowSeconds() - t);
  {
    ThreadCountScope threads(P);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < P; ++i) {
      const int steps = RunBorderFront(&heaps[i], 1023);
      KxDiagnosticAt(KxLevel::Trace, "thread %d = %d steps\n", i, steps);
    }
  }
  t = NowSeconds();
  TI_SPData* result = nullptr;
  if (GetInterruptRequest()) {
    KxDiagnosticAt(KxLevel::Trace, "Received interrupt request: Leaving TI_ShortestPath::dijkstraParallelBorderDistance()\n");
  } else {
    result = new TI_SPData(*heaps[0].GetSPData());
    for (int i = 1; i < P; ++i) result->Merge(heaps[i].GetSPData());
    KxDiagnosticAt(KxLevel::Trace, ">>> Duration merge in parallel: %2.3f seconds\n\n", NowSeconds() - t);
  }
  return result;
}

void TI_ShortestPath::dijkstraBorderDistance(TI_BitVol* mask, TI_DijkstraBinaryMinHeap* H) {
  const double t = NowSeconds();
  std::unique_ptr<TI_BitVol> M(mask->GetSlicewiseSimplyConnected());
  std::unique_ptr<TI_BitVol> S(new TI_BitVol(*M));
  S->Dilate6();
  S->Dilate6();
  S->Dilate6();
  *S -= *M;
  std::unique_ptr<TI_BitVol> A(new TI_BitVol(*M));
  A->Erode6();
  *M -= *A;
  H->Reset(volData->GetBox());
  H->CreateElements(A.get(), -1);
  H->CreateElements(M.get(), 0);
  H->CreateElements(S.get(), 1);
  KxDiagnosticAt(KxLevel::Trace, ">>> Duration preliminary computations non-parallel: %2.3f seconds\n\n", NowSeconds() - t);
  S.reset();
  A.reset();
  M.reset();
  KxDiagnosticAt(KxLevel::Trace, "Size of the heap: %d\n", static_cast<int>(H->size()));
  const int steps = RunBorderFront(H, 0);
  KxDiagnosticAt(KxLevel::Trace, "unique thread = %d steps\n", steps);
}
