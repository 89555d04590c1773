// Nearest-neighbour kernels and the 8-bit area average used when an image is reduced.
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomImpl.h"
#include "TI_ZoomKernels.h"
#include "TI_ZoomLines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Source index under the centre of each destination pixel (truncation toward zero, so a
// centre in (-1, 0) still picks index 0); -1 where the centre lies outside the source.
void NNTable(int n, float o, float s, int count, std::vector<int>& idx, int* first, int* last) {
  idx.assign(count, -1);
  *first = -1;
  *last = -1;
  const float limit = static_cast<float>(n);
  float u = o + 0.5f * s;
  for (int i = 0; i < count; ++i, u += s) {
    if (u > -1.0f && u < limit) {
      idx[i] = static_cast<int>(u);
      if (*first < 0) *first = i;
      *last = i;
    }
  }
}

template <class T>
void NNSample(const T* src, T* dst, int sw, int sh, int lineLen, int wd, int hd, const float* origin,
              const float* extent, TI_Rect* rect, const TI_ZoomImpl::Options& opt) {
  if (!TI_ZoomImpl::FiniteWindow(origin, extent)) {
    TI_ZoomImpl::SetFirstLastRect(rect, -1, -1, -1, -1);
    return;
  }
  const float sx = extent[0] / static_cast<float>(wd);
  const float sy = extent[1] / static_cast<float>(hd);
  std::vector<int> cols, rows;
  int xa, xb, ya, yb;
  NNTable(sw, origin[0], sx, wd, cols, &xa, &xb);
  NNTable(sh, origin[1], sy, hd, rows, &ya, &yb);
  if (xa >= 0) {
    const int n = xb - xa + 1;
    const int* c = cols.data() + xa;
    // The columns' shuffle plan for the vector form, within one source line.
    const TI_ZoomImpl::Isa isa = TI_ZoomImpl::LineIsa(opt);
    TI_ZoomImpl::PairPlan plan;
    if (isa == TI_ZoomImpl::Isa::AVX2) TI_ZoomImpl::BuildPickPlan(c, n, sizeof(T), lineLen * static_cast<int>(sizeof(T)), &plan);
    const bool parallel = static_cast<long long>(n) * (yb - ya + 1) >= TI_ZoomImpl::kParallelSamples;
    TI_ZoomImpl::ForRanges(ya, yb + 1, parallel, [&](int j0, int j1) {
      for (int j = j0; j < j1; ++j) {
        if (rows[j] < 0) continue;
        T* d = dst + static_cast<size_t>(j) * wd + xa;
        if (j > j0 && rows[j] == rows[j - 1]) {
          // An enlarged line repeats the one above it.
          std::memcpy(d, d - wd, sizeof(T) * static_cast<size_t>(n));
          continue;
        }
        const T* s = src + static_cast<size_t>(rows[j]) * lineLen;
        TI_ZoomImpl::Pick(s, c, n, sizeof(T), d, isa, plan);
      }
    });
  }
  TI_ZoomImpl::SetFirstLastRect(rect, xa, xb, ya, yb);
}

// Footprint weights of one axis in sixteenths of a source pixel: each source index whose
// centre falls inside the destination gives its weight to the destination pixel(s) it
// overlaps.
struct AreaEntry {
  int src;
  int dst;
  int w;
};

void AreaWeights(int n, int nd, float o, float e, std::vector<AreaEntry>& out) {
  out.clear();
  const float k = static_cast<float>(nd) / e;
  const float half = 0.5f * k;
  for (int c = 0; c < n; ++c) {
    const float p = (static_cast<float>(c) + 0.5f - o) * k;
    if (p < 0.0f || p >= static_cast<float>(nd)) continue;
    const int d = static_cast<int>(p);
    const float f = p - static_cast<float>(d);
    if (f < half) {
      const int w = static_cast<int>((half - f) * 16.0f / k + 0.5f);
      if (d > 0 && w > 0) out.push_back({c, d - 1, w});
      if (16 - w > 0) out.push_back({c, d, 16 - w});
    } else if (f > 1.0f - half) {
      const int w = static_cast<int>((1.0f + half - f) * 16.0f / k + 0.5f);
      if (w > 0) out.push_back({c, d, w});
      if (d + 1 < nd && 16 - w > 0) out.push_back({c, d + 1, 16 - w});
    } else {
      out.push_back({c, d, 16});
    }
  }
}

// Average of the source pixels under each destination pixel, weighted by their overlap in
// sixteenths. The value is ((Rx * (0x8000 / Sy)) >> 10) * acc >> 20; where that factor
// keeps fewer than eight significant bits (reductions of about 16 times and more in both
// directions, where it would darken the image down to black) the weighted sum is divided
// by its total weight instead.
void AreaAverage(const unsigned char* src, unsigned char* dst, int sw, int sh, int lineBytes, int wd,
                 int hd, const float* origin, const float* extent, TI_Rect* rect, const TI_ZoomImpl::Options& opt) {
  std::vector<AreaEntry> hx, vy;
  AreaWeights(sw, wd, origin[0], extent[0], hx);
  AreaWeights(sh, hd, origin[1], extent[1], vy);

  std::vector<int64_t> sumX(wd, 0);
  for (const AreaEntry& a : hx) sumX[a.dst] += a.w;
  std::vector<int64_t> recX(wd, 0);
  int xa = -1, xb = -1;
  for (int d = 0; d < wd; ++d) {
    if (sumX[d] > 0) {
      recX[d] = 0x8000 / sumX[d];
      if (xa < 0) xa = d;
      xb = d;
    }
  }

  // The source lines of each destination line: a run of vertical entries.
  struct Run {
    int line;
    size_t begin, end;
    int64_t sumY;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < vy.size();) {
    Run r{vy[i].dst, i, i, 0};
    for (; r.end < vy.size() && vy[r.end].dst == r.line; ++r.end) r.sumY += vy[r.end].w;
    i = r.end;
    if (r.sumY > 0) runs.push_back(r);
  }
  const TI_ZoomImpl::Isa isa = TI_ZoomImpl::LineIsa(opt);
  const bool parallel = static_cast<long long>(sw) * sh >= 4 * TI_ZoomImpl::kParallelSamples;
  TI_ZoomImpl::ForRanges(0, static_cast<int>(runs.size()), parallel, [&](int r0, int r1) {
    // Each line first sums its source lines column by column (wv * sample, exact in 32
    // bits for up to 2^20 lines at a time), then spreads the column sums over the
    // destination columns with the horizontal weights.
    std::vector<uint32_t> column(sw);
    std::vector<uint64_t> acc(wd);
    auto spread = [&] {
      // Entries of one destination column follow each other: their sum is kept in a
      // register and added once.
      int cur = hx.empty() ? 0 : hx.front().dst;
      uint64_t run = 0;
      for (const AreaEntry& a : hx) {
        if (a.dst != cur) {
          acc[cur] += run;
          cur = a.dst;
          run = 0;
        }
        run += static_cast<uint64_t>(a.w) * column[a.src];
      }
      if (!hx.empty()) acc[cur] += run;
      std::fill(column.begin(), column.end(), 0u);
    };
    for (int k = r0; k < r1; ++k) {
      const Run& run = runs[k];
      std::fill(acc.begin(), acc.end(), 0);
      std::fill(column.begin(), column.end(), 0u);
      for (size_t e = run.begin; e < run.end; ++e) {
        TI_ZoomImpl::Accumulate8(src + static_cast<size_t>(vy[e].src) * lineBytes, sw, vy[e].w, column.data(), isa);
        if ((e - run.begin + 1) % (size_t(1) << 20) == 0) spread();
      }
      spread();
      const int64_t recY = 0x8000 / run.sumY;
      unsigned char* d = dst + static_cast<size_t>(run.line) * wd;
      for (int c = 0; c < wd; ++c) {
        const int64_t factor = (recX[c] * recY) >> 10;
        int64_t v;
        if (sumX[c] == 0)
          v = 0;
        else if (factor >= 256)
          v = (factor * static_cast<int64_t>(acc[c])) >> 20;
        else
          v = static_cast<int64_t>(acc[c] / static_cast<uint64_t>(sumX[c] * run.sumY));
        d[c] = static_cast<unsigned char>(v & ~int64_t(0xFF) ? (v < 0 ? 0 : 255) : v);
      }
    }
  });
  const int ya = runs.empty() ? -1 : runs.front().line, yb = runs.empty() ? -1 : runs.back().line;
  TI_ZoomImpl::SetFirstLastRect(rect, xa, xb, ya, yb);
}

}  // namespace

namespace TI_ZoomImpl {

void CharNNZoom(const unsigned char* src, unsigned char* dst, const int* srcSize, const int* dstSize,
                int srcLineBytes, const float* origin, const float* extent, TI_Rect* rect, const Options& opt) {
  const int sw = srcSize[0], sh = srcSize[1], wd = dstSize[0], hd = dstSize[1];
  const int line = srcLineBytes < 1 ? sw : srcLineBytes;
  if (!FiniteWindow(origin, extent)) {
    SetFirstLastRect(rect, -1, -1, -1, -1);
    return;
  }
  const float sx = extent[0] / static_cast<float>(wd);
  const float sy = extent[1] / static_cast<float>(hd);
  if (sx >= 1.01f && sy >= 1.01f)
    AreaAverage(src, dst, sw, sh, line, wd, hd, origin, extent, rect, opt);
  else
    NNSample<unsigned char>(src, dst, sw, sh, line, wd, hd, origin, extent, rect, opt);
}

void FourCharNNZoom(const int* src, int* dst, const int* srcSize, const int* dstSize, const float* origin,
                    const float* extent, TI_Rect* rect, const Options& opt) {
  NNSample<int>(src, dst, srcSize[0], srcSize[1], srcSize[0], dstSize[0], dstSize[1], origin, extent, rect, opt);
}

void NNZoom(TI_Raster* src, TI_Raster* dst, const float* origin, const float* extent, TI_Rect* rect,
            const Options& opt) {
  int ss[2] = {src->width, src->height};
  int ds[2] = {dst->width, dst->height};
  if (dst->bitsPerPixel <= 8) {
    CharNNZoom(static_cast<unsigned char*>(src->data), static_cast<unsigned char*>(dst->data), ss, ds, src->lineBytes,
               origin, extent, rect, opt);
  } else if (dst->bitsPerPixel <= 16) {
    NNSample<int16_t>(static_cast<const int16_t*>(src->data), static_cast<int16_t*>(dst->data), ss[0], ss[1], ss[0],
                      ds[0], ds[1], origin, extent, rect, opt);
  } else if (!dst->interleaved) {
    for (int k = 0; k < 3; ++k) {
      TI_Raster sp = src->GetPlane(k);
      TI_Raster dp = dst->GetPlane(k);
      CharNNZoom(static_cast<unsigned char*>(sp.data), static_cast<unsigned char*>(dp.data), ss, ds, 0, origin, extent,
                 rect, opt);
    }
  }
}

}  // namespace TI_ZoomImpl

void TI_CharNNZoom(unsigned char* src, unsigned char* dst, int* srcSize, int* dstSize, int srcLineBytes,
                   float* origin, float* extent, TI_Rect* rect) {
  TI_ZoomImpl::CharNNZoom(src, dst, srcSize, dstSize, srcLineBytes, origin, extent, rect,
                          TI_ZoomImpl::DefaultOptions());
}

void TI_4CharNNZoom(int* src, int* dst, int* srcSize, int* dstSize, [[maybe_unused]] int lineLength,
                    float* origin, float* extent, TI_Rect* rect) {
  TI_ZoomImpl::FourCharNNZoom(src, dst, srcSize, dstSize, origin, extent, rect, TI_ZoomImpl::DefaultOptions());
}

void TI_NNZoom(TI_Raster* src, TI_Raster* dst, float* origin, float* extent, TI_Rect* rect) {
  TI_ZoomImpl::NNZoom(src, dst, origin, extent, rect, TI_ZoomImpl::DefaultOptions());
}
