// Rasters and random images for the zoom and filter tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <omp.h>

#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomImpl.h"

namespace zoomtest {

// An owned raster of the given geometry (planar unless interleaved for 24 bits).
inline TI_Raster* NewRaster(int w, int h, int bpp, bool isSigned = false, bool interleaved = true) {
  TI_Raster* r = new TI_Raster();
  r->width = w;
  r->height = h;
  r->bitsPerPixel = bpp;
  r->isSigned = isSigned;
  r->interleaved = bpp == 24 ? interleaved : (bpp == 32);
  r->Allocate();
  if (bpp == 24 && !interleaved)
    for (int k = 0; k < 3; ++k) std::memset(static_cast<void**>(r->data)[k], 0, static_cast<size_t>(w) * h);
  else
    std::memset(r->data, 0, static_cast<size_t>(r->GetLineBytes()) * h);
  return r;
}

template <class T>
T* Samples(TI_Raster* r) {
  return static_cast<T*>(r->data);
}

template <class T>
std::vector<T> RandomSamples(size_t n, int lo, int hi, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  std::vector<T> v(n);
  for (auto& x : v) x = static_cast<T>(d(rng));
  return v;
}

// The vector forms of the kernels that this processor runs (SSE2, and AVX2 where it has
// it), each to be compared with the same arithmetic in scalar code.
inline std::vector<TI_ZoomImpl::Options> VectorForms() {
  std::vector<TI_ZoomImpl::Options> forms{{true, true, false}};
  if (TI_ZoomImpl::ProcessorHasAVX2()) forms.push_back({true, true, true});
  return forms;
}
constexpr TI_ZoomImpl::Options kScalarCode{true, false, false};

// Thread counts a parallel kernel is checked on; restores the previous count when done.
class ThreadCounts {
public:
  ThreadCounts() : saved_(omp_get_max_threads()) {}
  ~ThreadCounts() { omp_set_num_threads(saved_); }
  static std::vector<int> All() { return {1, 3, 8}; }

private:
  int saved_;
};

}  // namespace zoomtest
