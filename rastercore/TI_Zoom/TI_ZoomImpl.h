// Internals shared by the zoom kernels and their tests: the path switches and the
// kernels' forms that take them, the shared position tables, the bicubic weight table.
// Not part of the library's interface for other deliverables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>

class TI_Raster;
class TI_Rect;

namespace TI_ZoomImpl {

struct Options {
  // The processor offers SSE2: selects the vector paths and their arithmetic.
  bool sse2;
  // Run those paths with vector instructions; false computes the very same arithmetic
  // with scalar code (used to check one against the other).
  bool simd;
  // Use the AVX2 forms of the line routines (only where the processor has AVX2).
  bool avx2 = false;
};

// SSE2 and AVX2 as the processor reports them, vector instructions on.
Options DefaultOptions();
bool ProcessorHasSSE2();
bool ProcessorHasAVX2();

// Below this many destination samples a zoom stays on the calling thread: waking the
// workers would cost more than it saves.
constexpr long long kParallelSamples = 64 * 1024;

// The number of threads a zoom may use: the parallel runtime's setting
// (omp_set_num_threads), or the processor count in builds without it.
int ZoomThreads();

// Runs body(chunk) for every chunk in [0, chunks) on up to `threads` threads, the calling
// thread included, and returns when all have run. Chunks are handed out one at a time,
// so a helper thread that the system schedules late finds the work done instead of
// holding the caller up. A call from inside a chunk runs its chunks on its own thread.
void RunChunks(int chunks, int threads, const std::function<void(int)>& body);

// Runs body(first, end) on contiguous ranges of [begin, end) shared among the zoom
// threads when `parallel` is set (each range then keeps its own line buffers), else the
// whole range on the calling thread.
template <class Body>
void ForRanges(int begin, int end, bool parallel, Body&& body) {
  const int threads = parallel ? ZoomThreads() : 1;
  const int span = end - begin;
  if (threads < 2 || span < 2) {
    body(begin, end);
    return;
  }
  // Runs of at least 16 lines, up to eight per thread for balance.
  const int chunks = std::max(1, std::min(8 * threads, span / 16));
  RunChunks(chunks, threads, [&](int k) {
    const int a = begin + static_cast<int>(int64_t(span) * k / chunks);
    const int b = begin + static_cast<int>(int64_t(span) * (k + 1) / chunks);
    if (a < b) body(a, b);
  });
}

void CharLinZoom(const unsigned char* src, unsigned char* dst, const int* srcSize,
                 const int* dstSize, int srcLineBytes, const float* origin, const float* extent,
                 TI_Rect* rect, const Options& opt);
void ShortLinZoom(const short* src, short* dst, bool isSigned, const int* srcSize,
                  const int* dstSize, int srcLineLength, const float* origin,
                  const float* extent, TI_Rect* rect, const Options& opt);
void CharNNZoom(const unsigned char* src, unsigned char* dst, const int* srcSize, const int* dstSize,
                int srcLineBytes, const float* origin, const float* extent, TI_Rect* rect, const Options& opt);
void FourCharNNZoom(const int* src, int* dst, const int* srcSize, const int* dstSize, const float* origin,
                    const float* extent, TI_Rect* rect, const Options& opt);
void NNZoom(TI_Raster* src, TI_Raster* dst, const float* origin, const float* extent, TI_Rect* rect,
            const Options& opt);
void FourCharLinZoom(const unsigned char* src, unsigned char* dst, const int* srcSize, const int* dstSize,
                     int srcLineBytes, const float* origin, const float* extent, TI_Rect* rect, const Options& opt);
void RGBAZoom(TI_Raster* src, TI_Raster* dst, const float* origin, const float* extent, TI_Rect* rect,
              const Options& opt);
void CubZoom(TI_Raster* src, TI_Raster* dst, const float* origin, const float* extent,
             TI_Rect* written, const Options& opt);

// The bicubic weight table: 256 entries of four Q15 weights, built once per process.
const int16_t* CubicWeights();
// How many entries needed their third weight corrected so that the four sum to 32768.
int CubicWeightCorrections();

// One interpolation position of the bilinear kernels: the pair (left, right) of source
// indices and the weight of the right one (right is left + 1 except on a one-pixel
// source). left is -1 for a position outside the source.
struct LinTap {
  int left;
  int right;
  int weight;
  int edge;  // -1: left half of the first pixel, +1: right half of the last, else 0
};

// Positions start + k * step (k = 0 .. count - 1, accumulated in single precision, start
// already including the + 0.5 of the bilinear rule) over a source of n pixels: valid
// when 0.5 <= d < n + 0.5; with e = trunc(d), e = 0 gives (0, weight 0), e = n gives
// (n - 2, full), else (e - 1, trunc((d - e) * scale)). Returns the first valid index
// in *first and the last in *last, both -1 when none is valid.
void BuildLinTaps(int n, float start, float step, int count, float scale, int full,
                  LinTap* taps, int* first, int* last);

// Snapping of the bilinear kernels: true when |sx - 1| + |sy - 1| < 0.001; the origin
// components are then rounded to whole pixels (up from 0.50123456789).
bool SnapToUnitScale(float sx, float sy, float* ox, float* oy);

// 16-byte aligned scratch storage for n elements of T (not initialised).
template <class T>
struct AlignedBuffer {
  std::unique_ptr<unsigned char[]> block;
  T* p = nullptr;
  explicit AlignedBuffer(size_t n) : block(new unsigned char[n * sizeof(T) + 16]) {
    uintptr_t a = reinterpret_cast<uintptr_t>(block.get());
    p = reinterpret_cast<T*>((a + 15) & ~uintptr_t(15));
  }
  T& operator[](size_t i) { return p[i]; }
};

// The pair of horizontally interpolated source lines a bilinear kernel blends: two slots
// of n samples (16-byte aligned) tagged with their source line, so that destination lines
// between the same source lines reuse them and a step down recomputes only the new line.
template <class T>
class LinePair {
public:
  explicit LinePair(size_t n) : a_(n + 16), b_(n + 16) {}
  // The interpolated line `row`, computed by fill(row, out) when not held; the slot of
  // `keep` (the other line of the pair) is not reused for it.
  template <class Fill>
  const T* Get(int row, int keep, Fill&& fill) {
    for (int s = 0; s < 2; ++s)
      if (tag_[s] == row) return Slot(s);
    const int s = tag_[0] == keep ? 1 : 0;
    fill(row, Slot(s));
    tag_[s] = row;
    return Slot(s);
  }

private:
  T* Slot(int s) { return s ? b_.p : a_.p; }
  AlignedBuffer<T> a_, b_;
  int tag_[2] = {-1, -1};
};

// True when the four numbers of a source window are finite: the kernels refuse anything
// else, since positions and sizes derived from it would be meaningless.
bool FiniteWindow(const float* origin, const float* extent);

// The result rectangle of the kernels from the first and last written column and line
// (-1 when none, which gives a position of -1 and a size of 1).
void SetFirstLastRect(TI_Rect* rect, int xa, int xb, int ya, int yb);

}  // namespace TI_ZoomImpl
