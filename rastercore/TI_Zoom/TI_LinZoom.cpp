// 8-bit bilinear enlargement and the raster-level bilinear dispatch.
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomImpl.h"
#include "TI_ZoomKernels.h"
#include "TI_ZoomLines.h"

#include <cstring>
#include <vector>

using TI_ZoomImpl::LinTap;

namespace {

using TI_ZoomImpl::Isa;

// Blends one destination line from the interpolated upper and lower lines (n pixels):
// whole groups of eight with the weight quantised to eighths (byte averages where the
// processor has SSE2, else multiplications), the rest with the exact weight.
void BlendLine(const unsigned char* up, const unsigned char* lo, unsigned char* out, int n, int v,
               const TI_ZoomImpl::Options& opt, Isa isa) {
  // n = 21 gives 16 pixels in groups and 5 for the exact loop.
  const int groups = 8 * (n / 8);
  // Rounds the weight to the nearest eighth: v = 100 gives k = 3, and v = 255 gives k = 8, which
  // takes the lower line alone.
  const int k = (v + 16) >> 5;
  int p = 0;
  if (opt.sse2) {
    TI_ZoomImpl::EighthBlend8(up, lo, out, groups, k, isa);
    p = groups;
  } else {
    // With up = 10, lo = 50 and k = 3 this is (10 * 10 + 50 * 6) >> 4 = 25.
    for (; p < groups; ++p) out[p] = static_cast<unsigned char>((up[p] * (16 - 2 * k) + lo[p] * 2 * k) >> 4);
  }
  for (; p < n; ++p) {
    const int u = up[p], l = lo[p];
    // Adding 255 rounds the subtracted part up, so the result is rounded down whichever line is
    // brighter. With v = 100, u = 50 and l = 10 give 50 - 16 = 34, and u = 10 and l = 50 give 10 +
    // 15 = 25.
    out[p] = static_cast<unsigned char>(u - ((v * (u - l) + 255) >> 8));
  }
}

}  // namespace

namespace TI_ZoomImpl {

// Takes one of three ways: a plain copy at scale 1, CharNNZoom when either axis is not enlarged,
// else interpolation along the lines followed by a blend between two of them. First and last
// indices of -1 report that nothing was drawn.
void CharLinZoom(const unsigned char* src, unsigned char* dst, const int* srcSize, const int* dstSize,
                 int srcLineBytes, const float* origin, const float* extent, TI_Rect* rect,
                 const Options& opt) {
  const int sw = srcSize[0], sh = srcSize[1], wd = dstSize[0], hd = dstSize[1];
  // A line length below 1 means the source lines follow each other without padding.
  const int line = srcLineBytes < 1 ? sw : srcLineBytes;
  if (!FiniteWindow(origin, extent)) {
    SetFirstLastRect(rect, -1, -1, -1, -1);
    return;
  }
  float sx = extent[0] / static_cast<float>(wd);
  float sy = extent[1] / static_cast<float>(hd);
  float ox = origin[0], oy = origin[1];

  // ox and oy are passed by address, so the copy works with the values this call leaves in them.
  if (SnapToUnitScale(sx, sy, &ox, &oy)) {
    // Scale 1: a copy with a whole-pixel offset (none when the window misses the image,
    // which also keeps the offsets within the integer range).
    if (!(ox > static_cast<float>(-wd) && ox < static_cast<float>(sw) && oy > static_cast<float>(-hd) &&
          oy < static_cast<float>(sh))) {
      SetFirstLastRect(rect, -1, -1, -1, -1);
      return;
    }
    // With ox = -3, sw = 10 and wd = 20, the image lands in columns xa = 3 to xb = 12, and column
    // 3 reads source column 0.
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
  // CharNNZoom averages areas only when both scales reach 1.01; a view reduced along one axis
  // alone gets nearest-neighbour sampling. It is given the caller's origin, not ox and oy.
  if (sx >= 1.0f || sy >= 1.0f) {
    CharNNZoom(src, dst, srcSize, dstSize, srcLineBytes, origin, extent, rect, opt);
    return;
  }

  std::vector<LinTap> cols(wd), rows(hd);
  int xa, xb, ya, yb;
  // The start is the centre of the first destination pixel plus half a source pixel: ox = 0 and sx
  // = 0.5 give 0.75.
  BuildLinTaps(sw, ox + 0.5f * sx + 0.5f, sx, wd, 255.99f, 255, cols.data(), &xa, &xb);
  BuildLinTaps(sh, oy + 0.5f * sy + 0.5f, sy, hd, 255.99f, 255, rows.data(), &ya, &yb);
  if (xa < 0 || ya < 0) {
    SetFirstLastRect(rect, xa, xb, ya, yb);
    return;
  }
  const int n = xb - xa + 1;
  // The column taps as plain arrays for the line routines, and their shuffle plan.
  const Isa isa = LineIsa(opt);
  std::vector<int> kl(n);
  std::vector<int32_t> wp(n);
  for (int i = 0; i < n; ++i) {
    // Entry i belongs to destination column xa + i, which is why the output pointer below is also
    // moved by xa.
    kl[i] = cols[xa + i].left;
    wp[i] = WeightPair(cols[xa + i].weight);
  }
  PairPlan plan;
  if (isa == Isa::AVX2) BuildPairPlan(kl.data(), n, 1, line, &plan);
  auto interpolate = [&](int row, unsigned char* out) {
    const unsigned char* s = src + static_cast<size_t>(row) * line;
    // Lerp8 is given left indices only. A source one pixel wide has no right-hand neighbour, so it
    // takes the loop below, which reads both indices from the tap.
    if (sw >= 2) {
      Lerp8(s, kl.data(), wp.data(), n, out, isa, plan);
      return;
    }
    for (int i = 0; i < n; ++i) {
      const LinTap& t = cols[xa + i];
      const int a = s[t.left], b = s[t.right];
      out[i] = static_cast<unsigned char>(a + (((b - a) * t.weight) >> 8));
    }
  };
  // The product is formed in 64 bits so that a large output cannot overflow int.
  const bool parallel = static_cast<long long>(n) * (yb - ya + 1) >= kParallelSamples;
  ForRanges(ya, yb + 1, parallel, [&](int j0, int j1) {
    LinePair<unsigned char> lines(n);  // each thread its own pair of interpolated lines
    for (int j = j0; j < j1; ++j) {
      const LinTap& r = rows[j];
      // A line without a source line is skipped and keeps its previous contents.
      if (r.left < 0) continue;
      // up is still read after the second Get, so that call must leave its line intact; the second
      // argument names the partner line of the pair.
      const unsigned char* up = lines.Get(r.left, r.right, interpolate);
      const unsigned char* lo = lines.Get(r.right, r.left, interpolate);
      BlendLine(up, lo, dst + static_cast<size_t>(j) * wd + xa, n, r.weight, opt, isa);
    }
  });
  SetFirstLastRect(rect, xa, xb, ya, yb);
}

}  // namespace TI_ZoomImpl

void TI_CharLinZoom(unsigned char* src, unsigned char* dst, int* srcSize, int* dstSize, int srcLineBytes,
                    float* origin, float* extent, TI_Rect* rect) {
  TI_ZoomImpl::CharLinZoom(src, dst, srcSize, dstSize, srcLineBytes, origin, extent, rect,
                           TI_ZoomImpl::DefaultOptions());
}

// Anything deeper than 8 bits is handled as 16-bit samples, so colour has to be sent elsewhere
// first, as TI_HighLevelZoom does. The 16-bit kernel takes its line length in samples, hence the
// halving: 1024 bytes are 512 samples.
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
