// Cheapest 8-connected pixel path between two points of a 2D image, found by a
// bidirectional Dijkstra search whose pixel prices come from the image (its intensity
// or its local gradient), computed lazily and cached.
#pragma once

#include <cstdint>

#include <rastercore/TI_List.h>

// Parameter and work block of the 2D minimal-cost search, filled by the caller. Nothing
// in it is owned by it.
class TI_DijkstraParams {
public:
  struct WallEnds {
    int32_t startX, startY, endX, endY;
  };

  unsigned int* endPoints = nullptr;        // x1, y1, x2, y2 of the clicked end points
  WallEnds wallEnds[2] = {};                // start and end pixels of each wall's search
  TI_List* walls[2] = {nullptr, nullptr};   // the two wall contours
  float wallCost[2] = {0.0f, 0.0f};         // mean path cost per unit length of each wall
  TI_List* exclusionDisks[2] = {nullptr, nullptr};  // per wall, (x, y, radius) triples
  TI_List* landmarks[2] = {nullptr, nullptr};       // per wall, points it must pass through
  const void* image = nullptr;              // 8-bit unsigned or 16-bit signed samples
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 8;                        // bits per sample: 8 or 16
  unsigned char invertPolarity = 0;         // negate the direction weights during a search
  float* costCache = nullptr;               // width x height pixel prices
  unsigned char* state = nullptr;           // width x height search states
  int32_t* heapIndex = nullptr;             // width x height heap positions (0: none)
  float weightX = 0.0f;                     // preferred gradient direction
  float weightY = 0.0f;
  float meanGradient = 0.0f;                // running mean of gradient magnitudes (mode 0)
  int32_t gradientCount = 0;
  int32_t costMode = 0;                     // price mode 0, 1, 3 or 4
};

// Pixel search states.
enum : unsigned char {
  TI_PIXEL_FORBIDDEN = 1,
  TI_PIXEL_FREE = 3,
  TI_PIXEL_SEED = 128,
};

// Binary min-heap of (key, accumulated cost) entries stored from index 1. The key names
// the pixel by its index in the work arrays, with the front tag in the top bit; every
// move keeps the parameter block's heapIndex array up to date.
class TI_PixelHeap {
public:
  struct Entry {
    uint32_t key;
    float cost;
  };
  static constexpr uint32_t kTagBit = 0x80000000u;

  TI_PixelHeap(int32_t* heapIndex, int width);
  ~TI_PixelHeap();
  TI_PixelHeap(const TI_PixelHeap&) = delete;
  TI_PixelHeap& operator=(const TI_PixelHeap&) = delete;

  void Construct(int capacity);
  void Push(uint32_t key, float cost);
  bool Pop(uint32_t* key, float* cost);
  // Entry index of the key's pixel (0 when it has none), remembered for Decrease.
  int Find(uint32_t key, uint32_t* storedKey, float* storedCost);
  void Decrease(uint32_t key, float cost);
  int Size() const { return next - 1; }

  void CheckOrder() const;
  void Dump() const;

private:
  void MoveUp(int i);
  void MoveDown(int i);
  void Swap(int i, int j);
  static uint32_t Pixel(uint32_t key) { return key & ~kTagBit; }

  Entry* entries = nullptr;
  int32_t* heapIndex;
  int width;
  int capacity = 0;
  int next = 1;
  int found = 0;
};

// Self-contained search on an 8-bit image: the pixel price is value + 0.1 when
// darkIsCheap is non-zero, else 0.3 to the power of the value (values 0 and 1
// impassable). The border is never entered. path receives the points from (x1, y1) to
// (x2, y2). Returns the path cost, negative when there is no path.
float TI_MinimalCost(const unsigned char* image, int width, int height, const unsigned int* points,
                     TI_List* path, int darkIsCheap);

// Search on a block prepared by the caller. The path is appended to what path holds and
// may run from either end point. Returns the cost or -1.
float TI_Dijkstra(TI_DijkstraParams* params, const unsigned int* points, TI_List* path);

// The search itself (polarity handled by TI_Dijkstra).
float TI_DijkstraSearch(TI_DijkstraParams* params, const unsigned int* points, TI_List* path);

// Price of one pixel, cached in costCache.
float TI_PixelCost(TI_DijkstraParams* params, int x, int y);

// Sets every state to free and the image border to forbidden.
void TI_PrepareStateBorder(TI_DijkstraParams* params);
