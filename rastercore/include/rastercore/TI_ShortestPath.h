// The 3D vessel centre-line search: Dijkstra fronts over the 26-neighbourhood of the
// voxels of a volume, priced by intensity or by the distance from the vessel border,
// that find one vessel between two points or two vessels sharing a root point, with a
// segmentation front around each centre line.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include <rastercore/TI_DijkstraUtils.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Vec.h>

class TI_BitVol;
class TI_BSpline;
class TI_VolData;

// One vessel found by the search. Points to its parts and owns none of them.
class TI_Vessel {
public:
  explicit TI_Vessel(TI_Box* b) : box(b) {}
  TI_Vessel(const TI_Vessel&) = default;
  TI_Vessel& operator=(const TI_Vessel&) = default;
  virtual ~TI_Vessel() {}

  void Init(TI_BSpline* line, TI_SPData* data, float maxDist, float junction) {
    centerLine = line;
    spData = data;
    maxDistance = maxDist;
    junctionParam = junction;
  }
  TI_Box* GetBox() { return box; }
  TI_BSpline* GetCenterLine() { return centerLine; }
  TI_SPData* GetSPData() { return spData; }
  float GetMaxDistance() { return maxDistance; }
  float GetJunctionParam() { return junctionParam; }

  TI_Box* box;
  TI_BSpline* centerLine = nullptr;
  TI_SPData* spData = nullptr;
  float maxDistance = 0.0f;
  float junctionParam = 0.0f;
};

// Set-up of the border-distance fronts, one OpenMP thread per slab: every voxel of the
// layer between limits[i] and limits[i + 1] goes into heap i's store (far: cube only;
// alive: distance 0 in the heap; near: frozen at distance 0, plus ghost slices).
void CreateFarElements(int P, TI_DijkstraBinaryMinHeap* heaps, int* limits, TI_BitVol* layer);
void CreateAliveElements(int P, TI_DijkstraBinaryMinHeap* heaps, int* limits, TI_BitVol* layer);
void CreateNearElements(int P, TI_DijkstraBinaryMinHeap* heaps, int* limits, TI_BitVol* layer);

class TI_ShortestPath {
public:
  using Callback = bool (*)(void* data, TI_ShortestPath* search);

  // Unbound: only the interrupt accessors may be used.
  TI_ShortestPath();
  explicit TI_ShortestPath(TI_VolData* vol);
  TI_ShortestPath(const TI_ShortestPath&) = default;
  TI_ShortestPath& operator=(const TI_ShortestPath&) = default;
  ~TI_ShortestPath() {}

  void SetCallback(Callback fn, void* data, int param) {
    callback = fn;
    callbackData = data;
    cbParam = param;
  }
  int GetCBParam() const { return cbParam; }
  void SetCBParam(int p) { cbParam = p; }
  // The four score corners in Hounsfield units: low ramp, low plateau, high plateau,
  // high ramp.
  void GetIntensities(int16_t* out);
  bool GetInterruptRequest() { return threadControl.InterruptRequest(0); }
  void SetInterruptRequest(bool on) { threadControl.SetInterruptRequest(on); }

  // points: n + 1 points in millimetres (n = vessels.size(), 1 or 2). Fills the vessels;
  // false on rejected end points, an interrupt or an empty centre line.
  bool Compute(TI_3Vec* points, std::vector<TI_Vessel>& vessels);

  // Neighbour n = 9·(dz+1) + 3·(dy+1) + (dx+1), less 1 past the centre.
  static const TI_TripleCoords s_neighborhood[26];
  static float s_exp_coeff_table[2000];
  static bool s_exp_coeff_table_initialized;

  // Largest volume the packed voxel index can address.
  static bool FitsPackedIndex(const TI_Box* box);

private:
  friend struct TI_ShortestPathProbe;

  float computeLocalScore(const TI_TripleCoords& v) const;
  bool isCloseToBorder(const TI_TripleCoords& v) const;
  float EvaluateExp(float x) const;
  void InitializeExp();
  float computeWeight(const TI_TripleCoords& from, const TI_TripleCoords& to, float length) const;
  float computeDistance(TI_TripleCoords from, unsigned to, int cubeIndex, float length, TI_SPData* map) const;

  bool InitializeSortedPoints(TI_3Vec* points, unsigned* out, int n);
  void dijkstraParallelPathFinder(unsigned* endPoints, TI_DijkstraBinaryMinHeap* heaps, std::deque<TI_3Vec>& path,
                                  TI_SPData* map);
  TI_SPData* dijkstraComputeSegmentation(std::deque<TI_3Vec>& path, float limit, int threads);
  TI_SPData* dijkstraParallelBorderDistance(TI_BitVol* mask, int P);
  void dijkstraBorderDistance(TI_BitVol* mask, TI_DijkstraBinaryMinHeap* heap);

  // One border-distance front over heap H; pollMask 0 disables interrupt polling.
  int RunBorderFront(TI_DijkstraBinaryMinHeap* H, unsigned pollMask);
  // Calls the progress callback, when one is set, with the progress value.
  void Progress(int value);
  int16_t RawValue(int x, int y, int z) const;

  TI_VolData* volData = nullptr;
  int16_t neighborCount = 26;
  int16_t sliceEnd = 0;
  int16_t sliceStart = 0;
  float rampLow = 0.0f, plateauLow = 0.0f, plateauHigh = 0.0f, rampHigh = 0.0f;
  float riseFactor = 0.0f;
  float fallFactor = 0.0f;
  float baseCost = 1.0f;
  float gradientFactor = 0.1f;
  float scorePenalty = 100.0f;
  float stepLength[26] = {};
  int8_t cubeOffset[26] = {};
  int32_t packedOffset[26] = {};
  Callback callback = nullptr;
  void* callbackData = nullptr;
  int32_t cbParam = 0;
  TI_Multithread threadControl;
};
