// 8-bit bilinear enlargement and the raster-level bilinear dispatch.
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomImpl.h"
#include "TI_ZoomKernels.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using TI_ZoomImpl::LinTap;

namespace {

// Rounded byte average, as the processor's packed average computes it.
inline int Avg(int a, int b) { return (a + b + 1) >> 1; }

// Vertical blend with the weight quantised to eighths, built from byte averages only.
inline int EighthBlend(int u, int l, int k) {
  switch (k) {
    case 0: return u;
    case 1: return Avg(Avg(Avg(l, u), u), u);
    case 2: return Avg(Avg(l, u), u);
    case 3: { const int f = Avg(l, u); return Avg(f, Avg(u, f)); }
    case 4: return Avg(l, u);
    case 5: { const int f = Avg(u, l); return Avg(Avg(l, f), f); }
    case 6: return Avg(l, Avg(u, l));
    case 7: return Avg(l, Avg(Avg(u, l), l));
    default: return l;
  }
}

#if defined(__SSE2__)
inline __m128i EighthBlend(__m128i u, __m128i l, int k) {
  switch (k) {
    case 0: return u;
    case 1: return _mm_avg_epu8(_mm_avg_epu8(_mm_avg_epu8(l, u), u), u);
    case 2: return _mm_avg_epu8(_mm_avg_epu8(l, u), u);
    case 3: { const __m128i f = _mm_avg_epu8(l, u); return _mm_avg_epu8(f, _mm_avg_epu8(u, f)); }
    case 4: return _mm_avg_epu8(l, u);
    case 5: { const __m128i f = _mm_avg_epu8(u, l); return _mm_avg_epu8(_mm_avg_epu8(l, f), f); }
    case 6: return _mm_avg_epu8(l, _mm_avg_epu8(u, l));
    case 7: return _mm_avg_epu8(l, _mm_avg_epu8(_mm_avg_epu8(u, l), l));
    default: return l;
  }
}
#endif

// Blends one destination line from the interpolated upper and lower lines (n pixels).
void BlendLine(const unsigned char* up, const unsigned char* lo, unsigned char* out, int n, int v,
               const TI_ZoomImpl::Options& opt) {
  const int groups = 8 * (n / 8);
  const int k = (v + 16) >> 5;
  int p = 0;
  if (opt.sse2) {
#if defined(__SSE2__)
    if (opt.simd) {
      for (; p + 16 <= groups; p += 16) {
        const __m128i u = _mm_load_si128(reinterpret_cast<const __m128i*>(up + p));
        const __m128i l = _mm_load_si128(reinterpret_cast<const __m128i*>(lo + p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), EighthBlend(u, l, k));
      }
      for (; p < groups; p += 8) {
        const __m128i u = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(up + p));
        const __m128i l = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lo + p));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + p), EighthBlend(u, l, k));
      }
    }
#endif
    for (; p < groups; ++p) out[p] = static_cast<unsigned char>(EighthBlend(up[p], lo[p], k));
  } else {
    for (; p < groups; ++p) out[p] = static_cast<unsigned char>((up[p] * (16 - 2 * k) + lo[p] * 2 * k) >> 4);
  }
  for (; p < n; ++p) {
    const int u = up[p], l = lo[p];
    out[p] = static_cast<unsigned char>(u - ((v * (u - l) + 255) >> 8));
  }
}

}  // namespace

namespace TI_ZoomImpl {

void CharLinZoom(const unsigned char* src, unsigned char* dst, const int* srcSize, const int* dstSize,
                 int srcLineBytes, const float* origin, const float* extent, TI_Rect* rect,
                 const Options& opt) {
  const int sw = srcSize[0], sh = srcSize[1], wd = dstSize[0], hd = dstSize[1];
  const int line = srcLineBytes < 1 ? sw : srcLineBytes;
  float sx = extent[0] / static_cast<float>(wd);
  float sy = extent[1] / static_cast<float>(hd);
  float ox = origin[0], oy = origin[1];

  if (SnapToUnitScale(sx, sy, &ox, &oy)) {
    // Scale 1: a copy with a whole-pixel offset.
    const int dx = static_cast<int>(ox), dy = static_cast<int>(oy);
    const int xa = dx < 0 ? -dx : 0, xb = (sw - dx < wd ? sw - dx : wd) - 1;
    const int ya = dy < 0 ? -dy : 0, yb = (sh - dy < hd ? sh - dy : hd) - 1;
    if (xa <= xb && ya <= yb) {
      for (int j = ya; j <= yb; ++j)
        std::memcpy(dst + static_cast<size_t>(j) * wd + xa,
                    src + static_cast<size_t>(j + dy) * line + (xa + dx), static_cast<size_t>(xb - xa + 1));
      SetFirstLastRect(rect, xa, xb, ya, yb);
    } else {
      SetFirstLastRect(rect, -1, -1, -1, -1);
    }
    return;
  }
  if (sx >= 1.0f || sy >= 1.0f) {
    int ss[2] = {sw, sh}, ds[2] = {wd, hd};
    float o[2] = {origin[0], origin[1]}, e[2] = {extent[0], extent[1]};
    TI_CharNNZoom(const_cast<unsigned char*>(src), dst, ss, ds, srcLineBytes, o, e, rect);
    return;
  }

  std::vector<LinTap> cols(wd), rows(hd);
  int xa, xb, ya, yb;
  BuildLinTaps(sw, ox + 0.5f * sx + 0.5f, sx, wd, 255.99f, 255, cols.data(), &xa, &xb);
  BuildLinTaps(sh, oy + 0.5f * sy + 0.5f, sy, hd, 255.99f, 255, rows.data(), &ya, &yb);
  if (xa < 0 || ya < 0) {
    SetFirstLastRect(rect, xa, xb, ya, yb);
    return;
  }
  const int n = xb - xa + 1;
  LinePair<unsigned char> lines(n);
  auto interpolate = [&](int row, unsigned char* out) {
    const unsigned char* s = src + static_cast<size_t>(row) * line;
    for (int i = 0; i < n; ++i) {
      const LinTap& t = cols[xa + i];
      const int a = s[t.left], b = s[t.right];
      out[i] = static_cast<unsigned char>(a + (((b - a) * t.weight) >> 8));
    }
  };
  for (int j = ya; j <= yb; ++j) {
    const LinTap& r = rows[j];
    if (r.left < 0) continue;
    const unsigned char* up = lines.Get(r.left, r.right, interpolate);
    const unsigned char* lo = lines.Get(r.right, r.left, interpolate);
    BlendLine(up, lo, dst + static_cast<size_t>(j) * wd + xa, n, r.weight, opt);
  }
  SetFirstLastRect(rect, xa, xb, ya, yb);
}

}  // namespace TI_ZoomImpl

void TI_CharLinZoom(unsigned char* src, unsigned char* dst, int* srcSize, int* dstSize, int srcLineBytes,
                    float* origin, float* extent, TI_Rect* rect) {
  TI_ZoomImpl::CharLinZoom(src, dst, srcSize, dstSize, srcLineBytes, origin, extent, rect,
                           TI_ZoomImpl::DefaultOptions());
}

void TI_LinZoom(TI_Raster* src, TI_Raster* dst, float* origin, float* extent, TI_Rect* rect) {
  int ss[2] = {src->width, src->height};
  int ds[2] = {dst->width, dst->height};
  if (dst->bitsPerPixel > 8)
    TI_ShortLinZoom(static_cast<short*>(src->data), static_cast<short*>(dst->data), src->isSigned, ss, ds,
                    src->lineBytes / 2, origin, extent, rect);
  else
    TI_CharLinZoom(static_cast<unsigned char*>(src->data), static_cast<unsigned char*>(dst->data), ss, ds,
                   src->lineBytes, origin, extent, rect);
}
