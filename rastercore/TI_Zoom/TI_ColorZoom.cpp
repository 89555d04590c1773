// Colour zooms: planar 24-bit plane by plane, interleaved 32-bit by a four-channel bilinear
// kernel or, reduced in both directions, by a centred four-channel area average.
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomImpl.h"
#include "TI_ZoomKernels.h"
#include "TI_ZoomLines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using TI_ZoomImpl::Isa;
using TI_ZoomImpl::LinTap;

void TI_RGBZoom(unsigned char** srcPlanes, unsigned char** dstPlanes, int* srcSize, int* dstSize,
                int srcLineBytes, float* origin, float* extent, TI_Rect* rect) {
  for (int k = 0; k < 3; ++k)
    TI_CharLinZoom(srcPlanes[k], dstPlanes[k], srcSize, dstSize, srcLineBytes, origin, extent, rect);
}

namespace TI_ZoomImpl {

void FourCharLinZoom(const unsigned char* src, unsigned char* dst, const int* srcSize, const int* dstSize,
                     int srcLineBytes, const float* origin, const float* extent, TI_Rect* rect, const Options& opt) {
  const int sw = srcSize[0], sh = srcSize[1], wd = dstSize[0], hd = dstSize[1];
  const int line = srcLineBytes < 1 ? 4 * sw : srcLineBytes;
  if (!FiniteWindow(origin, extent)) {
    // The image covers nothing: everything is cleared.
    std::memset(dst, 0, static_cast<size_t>(wd) * hd * 4);
    SetFirstLastRect(rect, -1, -1, -1, -1);
    return;
  }
  const float sx = extent[0] / static_cast<float>(wd);
  const float sy = extent[1] / static_cast<float>(hd);
  std::vector<LinTap> cols(wd), rows(hd);
  int xa, xb, ya, yb;
  BuildLinTaps(sw, origin[0] + 0.5f * sx + 0.5f, sx, wd, 255.99f, 255, cols.data(), &xa, &xb);
  BuildLinTaps(sh, origin[1] + 0.5f * sy + 0.5f, sy, hd, 255.99f, 255, rows.data(), &ya, &yb);

  const size_t dline = static_cast<size_t>(wd) * 4;
  const int n = xa >= 0 ? xb - xa + 1 : 0;
  const Isa isa = LineIsa(opt);
  std::vector<int> kl(n);
  std::vector<int32_t> wp(n);
  for (int i = 0; i < n; ++i) {
    kl[i] = cols[xa + i].left;
    wp[i] = WeightPair(cols[xa + i].weight);
  }
  auto interpolate = [&](int row, unsigned char* out) {
    const unsigned char* in = src + static_cast<size_t>(row) * line;
    if (sw >= 2) {
      Lerp8x4(in, kl.data(), wp.data(), n, out, isa);
      return;
    }
    for (int i = 0; i < n; ++i) {
      const LinTap& t = cols[xa + i];
      for (int c = 0; c < 4; ++c) {
        const int a = in[4 * t.left + c], b = in[4 * t.right + c];
        out[4 * i + c] = static_cast<unsigned char>(a + (((b - a) * t.weight) >> 8));
      }
    }
  };
  const bool parallel = static_cast<long long>(wd) * hd >= kParallelSamples;
  ForRanges(0, hd, parallel, [&](int j0, int j1) {
    LinePair<unsigned char> lines(static_cast<size_t>(n) * 4);  // each thread its own pair
    for (int j = j0; j < j1; ++j) {
      unsigned char* out = dst + j * dline;
      const LinTap& r = rows[j];
      if (r.left < 0 || n == 0) {
        // Lines the image does not cover are cleared.
        std::memset(out, 0, dline);
        continue;
      }
      const unsigned char* up = lines.Get(r.left, r.right, interpolate);
      const unsigned char* lo = lines.Get(r.right, r.left, interpolate);
      std::memset(out, 0, static_cast<size_t>(xa) * 4);
      Blend8(up, lo, out + static_cast<size_t>(xa) * 4, 4 * n, r.weight, isa);
      std::memset(out + static_cast<size_t>(xb + 1) * 4, 0, static_cast<size_t>(wd - 1 - xb) * 4);
    }
  });
  SetFirstLastRect(rect, xa, xb, ya, yb);
}

}  // namespace TI_ZoomImpl

void TI_4CharLinZoom(unsigned char* src, unsigned char* dst, int* srcSize, int* dstSize, int srcLineBytes,
                     float* origin, float* extent, TI_Rect* rect) {
  TI_ZoomImpl::FourCharLinZoom(src, dst, srcSize, dstSize, srcLineBytes, origin, extent, rect,
                               TI_ZoomImpl::DefaultOptions());
}

namespace {

struct Weight256 {
  int dst;
  int w;
};

// Footprint weights of one axis in 256ths of a source pixel; k destination pixels per
// source pixel; entries of source index i are out[first[i] .. first[i + 1]).
void AreaWeights256(int n, float k, std::vector<Weight256>& out, std::vector<int>& first) {
  out.clear();
  first.assign(n + 1, 0);
  for (int i = 0; i < n; ++i) {
    first[i] = static_cast<int>(out.size());
    const float p = (static_cast<float>(i) + 0.5f) * k;
    const int d = static_cast<int>(p);
    const float f = p - static_cast<float>(d);
    auto add = [&](int dd, int w) {
      if (w > 0 && dd >= 0) out.push_back({dd, w});
    };
    if (f < 0.5f * k) {
      const int w = static_cast<int>((0.5f - f / k) * 256.0f + 0.5f);
      add(d - 1, w);
      add(d, 256 - w);
    } else if (f > 1.0f - 0.5f * k) {
      const int w = static_cast<int>(((1.0f - f) / k + 0.5f) * 256.0f + 0.5f);
      add(d, w);
      add(d + 1, 256 - w);
    } else {
      add(d, 256);
    }
  }
  first[n] = static_cast<int>(out.size());
}

// The whole source reduced by the window's scale and centred in the destination. The sums
// are kept in 64 bits so that strong reductions cannot overflow them.
void AreaAverage4(const unsigned char* src, unsigned char* dst, int sw, int sh, int wd, int hd,
                  const float* extent, TI_Rect* rect, const TI_ZoomImpl::Options& opt) {
  std::vector<Weight256> hx, vy;
  std::vector<int> hf, vf;
  AreaWeights256(sw, static_cast<float>(wd) / extent[0], hx, hf);
  AreaWeights256(sh, static_cast<float>(hd) / extent[1], vy, vf);
  int rw = 0, rh = 0;
  for (const Weight256& e : hx) rw = e.dst + 1 > rw ? e.dst + 1 : rw;
  for (const Weight256& e : vy) rh = e.dst + 1 > rh ? e.dst + 1 : rh;
  std::vector<uint64_t> sumX(rw, 0);
  for (const Weight256& e : hx) sumX[e.dst] += static_cast<uint64_t>(e.w);

  const int x0 = (wd - rw) / 2, y0 = (hd - rh) / 2;
  if (rw != wd || rh != hd) std::memset(dst, 0, static_cast<size_t>(wd) * hd * 4);

  // Destination line by destination line: gather the source lines that touch it.
  std::vector<std::vector<std::pair<int, int>>> byLine(rh);
  for (int i = 0; i < sh; ++i)
    for (int e = vf[i]; e < vf[i + 1]; ++e) byLine[vy[e].dst].push_back({i, vy[e].w});
  const TI_ZoomImpl::Isa isa = TI_ZoomImpl::LineIsa(opt);
  const bool parallel = static_cast<long long>(sw) * sh >= 4 * TI_ZoomImpl::kParallelSamples;
  TI_ZoomImpl::ForRanges(0, rh, parallel, [&](int l0, int l1) {
    // Each line sums its source lines channel by channel (wv * sample, exact in 32 bits
    // for up to 2^15 lines at a time), then spreads the sums with the horizontal weights.
    std::vector<uint32_t> column(static_cast<size_t>(sw) * 4);
    std::vector<uint64_t> acc(static_cast<size_t>(rw) * 4);
    auto spread = [&] {
      // Entries of one destination pixel follow each other: their sums are kept in
      // registers and added once.
      int cur = -1;
      uint64_t run[4] = {0, 0, 0, 0};
      auto flush = [&] {
        if (cur < 0) return;
        uint64_t* a = &acc[static_cast<size_t>(cur) * 4];
        for (int c = 0; c < 4; ++c) {
          a[c] += run[c];
          run[c] = 0;
        }
      };
      for (int i = 0; i < sw; ++i)
        for (int e = hf[i]; e < hf[i + 1]; ++e) {
          if (hx[e].dst != cur) {
            flush();
            cur = hx[e].dst;
          }
          const uint32_t* s = &column[static_cast<size_t>(i) * 4];
          for (int c = 0; c < 4; ++c) run[c] += static_cast<uint64_t>(hx[e].w) * s[c];
        }
      flush();
      std::fill(column.begin(), column.end(), 0u);
    };
    for (int line = l0; line < l1; ++line) {
      const int y = y0 + line;
      if (y < 0 || y >= hd || byLine[line].empty()) continue;
      std::fill(acc.begin(), acc.end(), 0);
      std::fill(column.begin(), column.end(), 0u);
      uint64_t sumY = 0;
      size_t count = 0;
      for (const auto& [row, wv] : byLine[line]) {
        sumY += static_cast<uint64_t>(wv);
        TI_ZoomImpl::Accumulate8(src + static_cast<size_t>(row) * sw * 4, 4 * sw, wv, column.data(), isa);
        if (++count % (size_t(1) << 15) == 0) spread();
      }
      spread();
      unsigned char* out = dst + static_cast<size_t>(y) * wd * 4;
      for (int d = 0; d < rw; ++d) {
        const int x = x0 + d;
        if (x < 0 || x >= wd || sumX[d] == 0) continue;
        const uint64_t total = sumX[d] * sumY;
        for (int c = 0; c < 4; ++c) out[4 * x + c] = static_cast<unsigned char>(acc[4 * d + c] / total);
      }
    }
  });
  if (rect) {
    const int x = x0 < 0 ? 0 : x0, y = y0 < 0 ? 0 : y0;
    rect->x = x;
    rect->y = y;
    rect->width = (x0 + rw < wd ? x0 + rw : wd) - x;
    rect->height = (y0 + rh < hd ? y0 + rh : hd) - y;
  }
}

}  // namespace

namespace TI_ZoomImpl {

void RGBAZoom(TI_Raster* src, TI_Raster* dst, const float* origin, const float* extent, TI_Rect* rect,
              const Options& opt) {
  int ss[2] = {src->width, src->height};
  int ds[2] = {dst->width, dst->height};
  // A non-finite window goes to the bilinear kernel, which refuses it.
  if (!FiniteWindow(origin, extent) || static_cast<float>(ds[0]) >= extent[0] || static_cast<float>(ds[1]) >= extent[1])
    FourCharLinZoom(static_cast<unsigned char*>(src->data), static_cast<unsigned char*>(dst->data), ss, ds, 4 * ss[0],
                    origin, extent, rect, opt);
  else
    AreaAverage4(static_cast<const unsigned char*>(src->data), static_cast<unsigned char*>(dst->data), ss[0], ss[1],
                 ds[0], ds[1], extent, rect, opt);
}

}  // namespace TI_ZoomImpl

void TI_RGBAZoom(TI_Raster* src, TI_Raster* dst, float* origin, float* extent, TI_Rect* rect) {
  TI_ZoomImpl::RGBAZoom(src, dst, origin, extent, rect, TI_ZoomImpl::DefaultOptions());
}
