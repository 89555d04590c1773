// Bidirectional minimal-cost path search on a 2D image.
#include <rastercore/TI_MinimalCost.h>

#include <win32/cnumbers.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The two limits work as a pair: the search refuses any price above kImpassable, so
// kUndefinedPrice has to stay the larger one.
constexpr float kImpassable = 1e8f;
constexpr float kUndefinedPrice = 1e9f;
// Limit on the vertices of one Walk. A path is joined from two walks, so it holds at most 3998
// vertices.
constexpr int kMaxWalk = 1999;

// A step from an expanded pixel to its neighbour. The search stores the table index of the step in
// the state byte and Walk reads it back, so both depend on the same table order.
struct Direction {
  int dx, dy;
  float factor;
};
// Neighbour visiting order; the diagonal factor is 1.41 exactly.
constexpr Direction kDirections[8] = {
    {-1, -1, 1.41f}, {0, -1, 1.0f}, {1, -1, 1.41f}, {-1, 0, 1.0f},
    {1, 0, 1.0f},    {-1, 1, 1.41f}, {0, 1, 1.0f},   {1, 1, 1.41f},
};

// Prices one pixel; lower is more attractive. Mode 0 on 8-bit data also updates the running mean
// in p, so there the price depends on which pixels were priced before. The other branches leave p
// unchanged.
template <typename T>
float GradientPrice(TI_DijkstraParams* p, const T* img, int x, int y) {
  const int w = p->width, h = p->height;
  auto v = [&](int xx, int yy) { return static_cast<int>(img[static_cast<size_t>(yy) * w + xx]); };
  switch (p->costMode) {
    case 0: {
      if constexpr (sizeof(T) == 1) {
        float gx = 0.0f, gy = 0.0f;
        // Within three pixels of the border the component stays 0, because the kernel would read
        // outside the image. The 16-bit branch refuses such pixels instead.
        if (!(x < 3 || x >= w - 3))
          gx = static_cast<float>(v(x + 3, y) + 2 * v(x + 2, y) + v(x + 1, y) - v(x - 1, y) -
                                  2 * v(x - 2, y) - v(x - 3, y));
        if (!(y < 3 || y >= h - 3))
          gy = static_cast<float>(v(x, y + 3) + 2 * v(x, y + 2) + v(x, y + 1) - v(x, y - 1) -
                                  2 * v(x, y - 2) - v(x, y - 3));
        float m = std::sqrt(gy * gy + 0.001f + gx * gx);
        // Weak edges are damped against a running mean of the magnitudes.
        if (p->gradientCount < 500) {
          // The first 500 calls only add up magnitudes, the next one turns the sum into a mean,
          // and damping can start with the call after that.
          p->meanGradient += m;
          p->gradientCount += 1;
        } else if (p->gradientCount == 500) {
          p->meanGradient = p->meanGradient / 501.0f;
          p->gradientCount = 501;
        } else {
          p->meanGradient = 0.001f * m + 0.999f * p->meanGradient;
          if (0.5f * p->meanGradient > m) {
            m /= 5.0f;
            gx /= 5.0f;
            gy /= 5.0f;
          }
        }
        // Strong edges are cheap. With zero weights a flat area has m of about 0.032 and costs
        // about 7.6, while a gradient of 100 costs about 0.01. Non-zero weights favour one sign of
        // the gradient over the other.
        return 1.0f / (gy * p->weightY + 0.1f + gx * p->weightX + m) + 0.0002f;
      } else {
        if (!(x > 2 && x < w - 3 && y > 2 && y < h - 3)) return kUndefinedPrice;
        const float gx = static_cast<float>(v(x + 3, y) + 2 * v(x + 2, y) + v(x + 1, y) - v(x - 1, y) -
                                            2 * v(x - 2, y) - v(x - 3, y));
        const float gy = static_cast<float>(v(x, y + 3) + 2 * v(x, y + 2) + v(x, y + 1) - v(x, y - 1) -
                                            2 * v(x, y - 2) - v(x, y - 3));
        return 1.0f / (std::sqrt(gx * gx + 0.001f + gy * gy) + 0.1f + p->weightX * gx + p->weightY * gy) +
               0.002f;
      }
    }
    case 1: {
      if (!(x > 3 && x < w - 4 && y > 3 && y < h - 4)) return kUndefinedPrice;
      const float gy = static_cast<float>(10 * v(x, y + 3) + 40 * v(x, y + 2) + 20 * v(x, y + 1) -
                                          20 * v(x, y - 1) - 40 * v(x, y - 2) - 10 * v(x, y - 3));
      const float gx = static_cast<float>(10 * v(x + 3, y) + 40 * v(x + 2, y) + 20 * v(x + 1, y) -
                                          20 * v(x - 1, y) - 40 * v(x - 2, y) - 10 * v(x - 3, y));
      return 1.0f / (std::sqrt(gy * gy + 0.001f + gx * gx) + 0.1f + p->weightY * gy + p->weightX * gx) +
             0.0001f;
    }
    case 3: {
      const int value = v(x, y);
      // Negative 16-bit values stop here too, so the cast to unsigned below only sees values above
      // 1.
      if (value <= 1) return kUndefinedPrice;
      float price = 1.0f, power = 0.3f;
      // Computes 0.3 to the power of value by repeated squaring, so bright pixels are cheap. For
      // value 5, binary 101, the factors 0.3 and 0.0081 give 0.00243. For large values the float
      // result reaches 0.
      for (unsigned bits = static_cast<unsigned>(value); bits != 0; bits >>= 1) {
        if (bits & 1u) price *= power;
        power *= power;
      }
      return price;
    }
    case 4:
      // The 0.1 gives a step over black pixels a cost as well, so that among black routes the
      // shorter one still wins.
      return static_cast<float>(v(x, y)) + 0.1f;
    default:
      return kUndefinedPrice;
  }
}

// Follows the stored steps backwards from pixel to the seed of its front and adds each pixel
// passed, both ends included. tooLong is only ever set, so the caller must clear it first; the
// vertices added so far stay in path.
void Walk(const TI_DijkstraParams* p, uint32_t pixel, TI_List* path, bool atFront, bool* tooLong) {
  const int w = p->width;
  int x = static_cast<int>(pixel % static_cast<uint32_t>(w));
  int y = static_cast<int>(pixel / static_cast<uint32_t>(w));
  for (int count = 0;; ++count) {
    if (count >= kMaxWalk) {
      *tooLong = true;
      return;
    }
    if (atFront) {
      // y goes in before x because each value is put in front of the last one, which leaves the
      // pair in x, y order.
      path->StartAdd(static_cast<short>(y));
      path->StartAdd(static_cast<short>(x));
    } else {
      path->EndAdd(static_cast<short>(x));
      path->EndAdd(static_cast<short>(y));
    }
    const unsigned char s = p->state[static_cast<size_t>(y) * w + x];
    if (s & TI_PIXEL_SEED) return;
    // The state holds the step that led into this pixel, so subtracting it goes back to the
    // predecessor.
    const Direction& d = kDirections[(s >> 4) & 7];
    x -= d.dx;
    y -= d.dy;
  }
}

}  // namespace

// ---- heap -------------------------------------------------------------------------

TI_PixelHeap::TI_PixelHeap(int32_t* heapIndex_, int width_) : heapIndex(heapIndex_), width(width_) {}

TI_PixelHeap::~TI_PixelHeap() { delete[] entries; }

// Must run before the first Push. Slot 0 stays unused, so that children of i are 2i and 2i + 1 and
// index 0 can mean "not in the heap". heapIndex belongs to the caller and is not cleared here.
void TI_PixelHeap::Construct(int cap) {
  delete[] entries;
  capacity = cap < 2 ? 2 : cap;
  entries = new Entry[capacity];
  next = 1;
  found = 0;
}

// Every move of an entry must also update heapIndex, otherwise Find would miss the pixel.
void TI_PixelHeap::Swap(int i, int j) {
  Entry t = entries[i];
  entries[i] = entries[j];
  entries[j] = t;
  heapIndex[Pixel(entries[i].key)] = i;
  heapIndex[Pixel(entries[j].key)] = j;
}

void TI_PixelHeap::MoveUp(int i) {
  while (i > 1 && entries[i].cost < entries[i / 2].cost) {
    Swap(i, i / 2);
    i /= 2;
  }
}

// Sinks an entry below its cheaper child until neither child costs less. On equal costs it stays
// where it is.
void TI_PixelHeap::MoveDown(int i) {
  for (;;) {
    const int left = 2 * i, right = left + 1;
    if (left >= next) return;
    int child = left;
    if (right < next && entries[right].cost < entries[left].cost) child = right;
    if (!(entries[child].cost < entries[i].cost)) return;
    Swap(i, child);
    i = child;
  }
}

// The pixel must not be queued already: heapIndex has room for only one slot per pixel, whichever
// front it belongs to.
void TI_PixelHeap::Push(uint32_t key, float cost) {
  if (next >= capacity) {
    Entry* grown = new Entry[2 * capacity];
    std::memcpy(grown, entries, sizeof(Entry) * capacity);
    delete[] entries;
    entries = grown;
    capacity *= 2;
  }
  const int i = next++;
  entries[i] = {key, cost};
  heapIndex[Pixel(key)] = i;
  MoveUp(i);
}

bool TI_PixelHeap::Pop(uint32_t* key, float* cost) {
  if (next <= 1) return false;
  *key = entries[1].key;
  *cost = entries[1].cost;
  // Marks the pixel as no longer queued; the search takes this as settled.
  heapIndex[Pixel(entries[1].key)] = 0;
  --next;
  // When the last entry was popped there is nothing to move, and the 0 just written must stay.
  if (next > 1) {
    entries[1] = entries[next];
    heapIndex[Pixel(entries[1].key)] = 1;
    MoveDown(1);
  }
  return true;
}

int TI_PixelHeap::Find(uint32_t key, uint32_t* storedKey, float* storedCost) {
  const int i = heapIndex[Pixel(key)];
  found = i;
  // The slot is checked against the entry itself, so an index left over from an earlier search is
  // not mistaken for a queued pixel.
  if (i > 0 && i < next && Pixel(entries[i].key) == Pixel(key)) {
    *storedKey = entries[i].key;
    *storedCost = entries[i].cost;
    return i;
  }
  found = 0;
  return 0;
}

// Works on the slot remembered by the last Find, so it must follow a Find for the same pixel with
// no Push or Pop between. The new cost must not be higher, since the entry is only moved up.
void TI_PixelHeap::Decrease(uint32_t key, float cost) {
  if (found <= 0) return;
  entries[found].key = key;
  entries[found].cost = cost;
  MoveUp(found);
}

// Diagnostic only: prints each parent that costs more than its child and changes nothing.
void TI_PixelHeap::CheckOrder() const {
  for (int i = next - 1; i >= 2; --i) {
    if (entries[i / 2].cost > entries[i].cost) {
      KxPrintfC(">>> node %7d: %g\n", i / 2, entries[i / 2].cost);
      KxPrintfC("    node %7d: %g\n\n", i, entries[i].cost);
    }
  }
}

// Prints one heap level per line, with 1, 2, 4 and so on entries, each as x, y and cost.
void TI_PixelHeap::Dump() const {
  KxPrintfC("heap size is %d\n", next - 1);
  int i = 1;
  for (int level = 0, perLine = 1; i < next && level < 100; ++level, perLine *= 2) {
    for (int k = 0; k < perLine && i < next; ++k, ++i) {
      const uint32_t pixel = Pixel(entries[i].key);
      KxPrintfC("%d: (%d %d %g)  ", i, static_cast<int>(pixel % static_cast<uint32_t>(width)),
                  static_cast<int>(pixel / static_cast<uint32_t>(width)), entries[i].cost);
    }
    KxPrintfC("\n");
  }
  KxPrintfC("\n");
}

// ---- prices -----------------------------------------------------------------------

float TI_PixelCost(TI_DijkstraParams* p, int x, int y) {
  // The price is cached because the search needs it again when the pixel is expanded or reached
  // from another side. Other depths give 9e9, which is above kImpassable, and leave the cache
  // untouched.
  float price;
  if (p->depth == 8)
    price = GradientPrice(p, static_cast<const unsigned char*>(p->image), x, y);
  else if (p->depth == 16)
    price = GradientPrice(p, static_cast<const short*>(p->image), x, y);
  else
    return 9e9f;
  p->costCache[static_cast<size_t>(y) * p->width + x] = price;
  return price;
}

// Resets the state for a new search. Since the outermost pixels become forbidden, end points on
// the border are refused, and an image less than three pixels wide or high has no usable pixel.
void TI_PrepareStateBorder(TI_DijkstraParams* p) {
  const int w = p->width, h = p->height;
  std::memset(p->state, TI_PIXEL_FREE, static_cast<size_t>(w) * h);
  for (int x = 0; x < w; ++x) {
    p->state[x] = TI_PIXEL_FORBIDDEN;
    p->state[static_cast<size_t>(h - 1) * w + x] = TI_PIXEL_FORBIDDEN;
  }
  for (int y = 0; y < h; ++y) {
    p->state[static_cast<size_t>(y) * w] = TI_PIXEL_FORBIDDEN;
    p->state[static_cast<size_t>(y) * w + w - 1] = TI_PIXEL_FORBIDDEN;
  }
}

// ---- search -----------------------------------------------------------------------

float TI_DijkstraSearch(TI_DijkstraParams* p, const unsigned int* points, TI_List* path) {
  // Grows one front from each end point through a shared heap until they touch. Returns -1 on
  // failure. The state array must be prepared before each call, as the search leaves its steps in
  // it, and path is added to, not cleared.
  p->meanGradient = 0.0f;
  p->gradientCount = 0;
  const int w = p->width, h = p->height;
  // The heap key holds the pixel index in 31 bits: larger images are refused.
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h >= static_cast<int64_t>(TI_PixelHeap::kTagBit))
    return -1.0f;
  const unsigned x1 = points[0], y1 = points[1], x2 = points[2], y2 = points[3];
  if (x1 >= static_cast<unsigned>(w) || y1 >= static_cast<unsigned>(h) || x2 >= static_cast<unsigned>(w) ||
      y2 >= static_cast<unsigned>(h))
    return -1.0f;
  const uint32_t p1 = y1 * static_cast<uint32_t>(w) + x1, p2 = y2 * static_cast<uint32_t>(w) + x2;
  if (p->state[p1] == TI_PIXEL_FORBIDDEN || p->state[p2] == TI_PIXEL_FORBIDDEN) return -1.0f;

  TI_PixelHeap heap(p->heapIndex, w);
  heap.Construct(99);
  TI_PixelCost(p, static_cast<int>(x1), static_cast<int>(y1));
  heap.Push(p1, 0.0f);
  p->state[p1] = TI_PIXEL_SEED;
  TI_PixelCost(p, static_cast<int>(x2), static_cast<int>(y2));
  // The tag bit in the key tells the second front from the first and is passed on to every pixel
  // it reaches.
  heap.Push(p2 | TI_PixelHeap::kTagBit, 0.0f);
  p->state[p2] = TI_PIXEL_SEED;

  uint32_t key = 0, meetPixel = 0;
  float g = 0.0f, result = -1.0f, bestCrossing = 0.0f;
  bool met = false;
  while (!met) {
    if (!heap.Pop(&key, &g)) break;
    const uint32_t pixel = key & ~TI_PixelHeap::kTagBit;
    const uint32_t tag = key & TI_PixelHeap::kTagBit;
    const float c = p->costCache[pixel];
    const int px = static_cast<int>(pixel % static_cast<uint32_t>(w));
    const int py = static_cast<int>(pixel / static_cast<uint32_t>(w));
    for (int k = 0; k < 8; ++k) {
      const int nx = px + kDirections[k].dx, ny = py + kDirections[k].dy;
      // A caller's state array may leave the border free: never step off the image.
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      const uint32_t n = static_cast<uint32_t>(ny) * w + nx;
      const unsigned char s = p->state[n];
      if (s == TI_PIXEL_FORBIDDEN) continue;
      if (s == TI_PIXEL_FREE) {
        // After a meeting the remaining neighbours are only examined for a cheaper crossing, so
        // nothing new is queued.
        if (met) continue;
        const float price = TI_PixelCost(p, nx, ny);
        if (price > kImpassable) continue;
        // A step costs the sum of both pixel prices times its length: prices 2 and 3 on a diagonal
        // add 5 * 1.41 = 7.05 to g.
        heap.Push(n | tag, (price + c) * kDirections[k].factor + g);
        // The codes run from 0 to 112 in steps of 16, so the free, forbidden and seed values must
        // differ from them, and the seed bit must lie outside bits 4 to 6.
        p->state[n] = static_cast<unsigned char>(16 * k);
        continue;
      }
      const float price = p->costCache[n];
      if (price > kImpassable) continue;
      uint32_t storedKey;
      float storedCost;
      // A pixel that has left the heap is settled and is not reopened.
      if (heap.Find(n, &storedKey, &storedCost) == 0) continue;
      const float offer = (price + c) * kDirections[k].factor + g;
      if ((storedKey & TI_PixelHeap::kTagBit) != tag) {
        // The fronts meet. Of all neighbours that the other front holds, the one with the
        // cheapest crossing is joined, so that the path takes no side step where the
        // fronts happen to touch diagonally first.
        const float crossing = offer + storedCost;
        if (!met || crossing < bestCrossing) {
          bestCrossing = crossing;
          // The returned cost leaves out the joining step, which only serves the comparison. With
          // g = 4, storedCost = 3 and offer = 6 the crossing is 9 and the result 7.
          result = g + storedCost;
          meetPixel = n;
          met = true;
        }
        continue;
      }
      // A cheaper way within the same front: cost and back step have to change together, or Walk
      // would follow the old route.
      if (!met && storedCost > offer) {
        heap.Decrease(storedKey, offer);
        p->state[n] = static_cast<unsigned char>(16 * k);
      }
    }
  }
  if (!met) return -1.0f;

  bool tooLong = false;
  // key still holds the pixel popped last, on one side of the crossing. Its half is put in front
  // and the half from meetPixel behind, so the path may start at either end point.
  Walk(p, key & ~TI_PixelHeap::kTagBit, path, true, &tooLong);
  if (tooLong) return -1.0f;
  Walk(p, meetPixel, path, false, &tooLong);
  if (tooLong) return -1.0f;

  const int count = path->VertexCount();
  if (count == 0) return -1.0f;
  const float dx = static_cast<float>(path->X(count - 1) - path->X(0));
  const float dy = static_cast<float>(path->Y(count - 1) - path->Y(0));
  // Refuses strong detours: with ends 6 and 8 pixels apart in x and y, the distance is 10 and a
  // length above 40 fails. The vertices remain in path even then.
  if (path->GetCumLen() > 4.0f * std::sqrt(dx * dx + dy * dy)) return -1.0f;
  return result;
}

float TI_Dijkstra(TI_DijkstraParams* p, const unsigned int* points, TI_List* path) {
  // Negating the weights makes edges of the opposite sign cheap. They are negated again after the
  // search, so the caller finds its parameters as before.
  if (p->invertPolarity) {
    p->weightX = -p->weightX;
    p->weightY = -p->weightY;
  }
  const float result = TI_DijkstraSearch(p, points, path);
  if (p->invertPolarity) {
    p->weightX = -p->weightX;
    p->weightY = -p->weightY;
  }
  return result;
}

float TI_MinimalCost(const unsigned char* image, int width, int height, const unsigned int* points,
                     TI_List* path, int darkIsCheap) {
  path->Reset();
  if (width <= 0 || height <= 0 ||
      static_cast<int64_t>(width) * height >= static_cast<int64_t>(TI_PixelHeap::kTagBit))
    return -1.0f;
  const size_t count = static_cast<size_t>(width) * height;
  std::unique_ptr<float[]> costCache(new float[count]);
  std::unique_ptr<unsigned char[]> state(new unsigned char[count]);
  // Zeroed, so no pixel counts as queued at the start. The price cache needs no such start value,
  // because a pixel is priced before its entry is read.
  std::unique_ptr<int32_t[]> heapIndex(new int32_t[count]());

  TI_DijkstraParams p;
  p.image = image;
  p.width = width;
  p.height = height;
  p.depth = 8;
  p.invertPolarity = 0;
  // Mode 4 makes dark pixels cheap, mode 3 bright ones. Neither reads the gradient weights or the
  // running mean.
  p.costMode = darkIsCheap ? 4 : 3;
  p.costCache = costCache.get();
  p.state = state.get();
  p.heapIndex = heapIndex.get();
  TI_PrepareStateBorder(&p);

  const float result = TI_Dijkstra(&p, points, path);
  // The search may deliver the path from the second point to the first; it is turned round so that
  // it starts at the first.
  if (result >= 0.0f && path->VertexCount() > 0 &&
      (static_cast<unsigned>(path->X(0)) != points[0] || static_cast<unsigned>(path->Y(0)) != points[1]))
    path->Invert(2);
  return result;
}
