// 16-bit bilinear zoom: a generic path for every case, and for unsigned data on processors
// with SSE2 a Q15 path for enlargements up to two times and a supersampled reduction, both
// split over the worker threads.
//
// The vector arithmetic is evaluated on the full unsigned 16-bit range: every blend is
// rewritten as a sum of non-negative products, (c * a + d * b + bias) >> shift, which gives
// the same value as the signed-difference form and cannot overflow.
#include <rastercore/TI_Rect.h>
#include "TI_ZoomImpl.h"
#include "TI_ZoomKernels.h"
#include "TI_ZoomLines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>


using TI_ZoomImpl::AlignedBuffer;
using TI_ZoomImpl::Isa;
using TI_ZoomImpl::LinTap;
using TI_ZoomImpl::Options;

namespace {

// Largest temporary raster of the supersampled reduction (512 MiB of samples).
constexpr int64_t kMaxTemporarySamples = int64_t(1) << 28;

void SetRect(TI_Rect* rect, int x, int y, int w, int h) {
  if (!rect) return;
  rect->x = x;
  rect->y = y;
  rect->width = w;
  rect->height = h;
}

// (c * a + d * b + bias) >> shift for unsigned samples; a + b is at most 32768.
inline uint16_t Blend(uint32_t c, uint32_t d, uint32_t a, uint32_t b, uint32_t bias, int shift) {
  return static_cast<uint16_t>((c * a + d * b + bias) >> shift);
}

// ---------------------------------------------------------------------------------------
// Generic path: 8-bit weights.

void GenericPath(const short* src, short* dst, bool isSigned, int sw, int sh, int line, int wd, int hd,
                 float ox, float oy, float sx, float sy, TI_Rect* rect, const Options& opt) {
  std::vector<LinTap> cols(wd), rows(hd);
  int xa, xb, ya, yb;
  TI_ZoomImpl::BuildLinTaps(sw, ox + 0.5f * sx + 0.5f, sx, wd, 255.99f, 255, cols.data(), &xa, &xb);
  TI_ZoomImpl::BuildLinTaps(sh, oy + 0.5f * sy + 0.5f, sy, hd, 255.99f, 255, rows.data(), &ya, &yb);
  if (xa < 0 || ya < 0) {
    SetRect(rect, 0, 0, 0, 0);
    return;
  }
  const Isa isa = TI_ZoomImpl::LineIsa(opt);
  const int n = xb - xa + 1;
  const bool pairs = sw >= 2;  // every tap blends index k with k + 1
  std::vector<int> kl(n);
  std::vector<int32_t> wp(n);
  for (int i = 0; i < n; ++i) {
    kl[i] = cols[xa + i].left;
    wp[i] = TI_ZoomImpl::WeightPair(cols[xa + i].weight);
  }
  const bool parallel = static_cast<long long>(n) * (yb - ya + 1) >= TI_ZoomImpl::kParallelSamples;
  TI_ZoomImpl::PairPlan plan;
  if (isSigned) {
    // Enlargements along x in AVX2 blend the two source lines once per source column first;
    // the others interpolate each line along x and blend the results.
    const int c0 = cols[xa].left;
    const int c1 = cols[xb].right > cols[xb].left ? cols[xb].right : cols[xb].left;
    const int nc = c1 - c0 + 1;
    const bool split = isa == Isa::AVX2 && pairs && nc <= n;
    std::vector<int> ks;
    TI_ZoomImpl::PairPlan pick;
    TI_ZoomImpl::CloseWeights close;
    if (split) {
      ks.resize(n);
      for (int i = 0; i < n; ++i) ks[i] = kl[i] - c0;
      TI_ZoomImpl::BuildPairPlan(ks.data(), n, 2, 2 * (nc + 8), &plan);
      TI_ZoomImpl::BuildPickPlan(ks.data(), n, 2, 2 * (nc + 8), &pick, 1);
      close.Set(wp.data(), n);
    } else if (isa == Isa::AVX2 && pairs) {
      TI_ZoomImpl::BuildPairPlan(kl.data(), n, 2, 2 * line, &plan);
    }
    TI_ZoomImpl::ForRanges(ya, yb + 1, parallel, [&](int j0, int j1) {
      // Each thread its own blended line, high and low parts.
      AlignedBuffer<int16_t> hi(split ? nc + 8 : 0), lo(split ? nc + 8 : 0);
      if (split) {
        std::memset(hi.p, 0, sizeof(int16_t) * (nc + 8));
        std::memset(lo.p, 0, sizeof(int16_t) * (nc + 8));
      }
      int checkedLeft = -1, checkedRight = -1;
      bool closeLines = false;
      // Smallest and largest sample of each source line this thread blends, found once.
      std::vector<int32_t> spanLo(split ? sh : 0, 1), spanHi(split ? sh : 0, 0);
      auto lineSpan = [&](int row) {
        if (spanLo[row] > spanHi[row]) {
          int16_t l, h;
          TI_ZoomImpl::SampleRange(src + static_cast<size_t>(row) * line + c0, nc, &l, &h, isa);
          spanLo[row] = l;
          spanHi[row] = h;
        }
      };
      for (int j = j0; j < j1; ++j) {
        const LinTap& r = rows[j];
        if (r.left < 0) continue;
        const short* U = src + static_cast<size_t>(r.left) * line;
        const short* L = src + static_cast<size_t>(r.right) * line;
        short* out = dst + static_cast<size_t>(j) * wd;
        if (split) {
          if (r.left != checkedLeft || r.right != checkedRight) {
            // Lines that together span at most 32767 take the form with 16-bit differences.
            lineSpan(r.left);
            lineSpan(r.right);
            closeLines = std::max(spanHi[r.left], spanHi[r.right]) - std::min(spanLo[r.left], spanLo[r.right]) <= 32767;
            checkedLeft = r.left;
            checkedRight = r.right;
          }
          TI_ZoomImpl::LerpSplitS16(U + c0, L + c0, nc, ks.data(), wp.data(), n, r.weight, out + xa, isa, plan, hi.p,
                                    lo.p, closeLines ? &pick : nullptr, closeLines ? &close : nullptr);
          continue;
        }
        if (pairs) {
          TI_ZoomImpl::LerpS16(U, L, kl.data(), wp.data(), n, r.weight, out + xa, isa, plan);
          continue;
        }
        const int64_t V = r.weight;
        for (int i = xa; i <= xb; ++i) {
          const LinTap& t = cols[i];
          const int64_t X = int64_t(U[t.left]) * 256 + int64_t(U[t.right] - U[t.left]) * t.weight;
          const int64_t Y = int64_t(L[t.left]) * 256 + int64_t(L[t.right] - L[t.left]) * t.weight;
          out[i] = static_cast<short>(((Y - X) * V + X * 256) >> 16);
        }
      }
    });
  } else {
    // Blend the two source lines over the source columns in use, then interpolate along x.
    const int c0 = cols[xa].left;
    const int c1 = cols[xb].right > cols[xb].left ? cols[xb].right : cols[xb].left;
    const int nc = c1 - c0 + 1;
    for (int i = 0; i < n; ++i) kl[i] -= c0;
    // Blended lines from source lines whose samples span at most 32767 take the close form.
    TI_ZoomImpl::PairPlan pick;
    TI_ZoomImpl::CloseWeights close;
    const bool closeForm = isa == Isa::AVX2 && pairs;
    if (closeForm) {
      TI_ZoomImpl::BuildPairPlan(kl.data(), n, 2, 2 * (nc + 8), &plan);
      TI_ZoomImpl::BuildPickPlan(kl.data(), n, 2, 2 * (nc + 8), &pick, 1);
      close.Set(wp.data(), n);
    }
    TI_ZoomImpl::ForRanges(ya, yb + 1, parallel, [&](int j0, int j1) {
      AlignedBuffer<uint16_t> tbuf(nc + 8), scratch(nc + 8);  // each thread its own blended line
      uint16_t* t = tbuf.p;
      int checkedLeft = -1, checkedRight = -1;
      bool closeLines = false;
      // Smallest and largest sample of each source line this thread blends, found once.
      std::vector<uint32_t> span(closeForm ? sh : 0, 0xFFFFFFFFu);
      auto lineSpan = [&](int row) {
        if (span[row] == 0xFFFFFFFFu) {
          uint16_t lo, hi;
          TI_ZoomImpl::SampleRange(reinterpret_cast<const uint16_t*>(src) + static_cast<size_t>(row) * line + c0, nc,
                                   &lo, &hi, isa);
          span[row] = lo | (uint32_t(hi) << 16);
        }
        return span[row];
      };
      for (int j = j0; j < j1; ++j) {
        const LinTap& r = rows[j];
        if (r.left < 0) continue;
        const uint16_t* U = reinterpret_cast<const uint16_t*>(src) + static_cast<size_t>(r.left) * line + c0;
        const uint16_t* L = reinterpret_cast<const uint16_t*>(src) + static_cast<size_t>(r.right) * line + c0;
        if (closeForm && (r.left != checkedLeft || r.right != checkedRight)) {
          // A blend of two lines lies within their joint span.
          const uint32_t a = lineSpan(r.left), b = lineSpan(r.right);
          closeLines = std::max(a >> 16, b >> 16) - std::min(a & 0xFFFF, b & 0xFFFF) <= 32767;
          checkedLeft = r.left;
          checkedRight = r.right;
        }
        const uint32_t V = static_cast<uint32_t>(r.weight);
        int c = 0;
        if (opt.sse2) {
          // Unaligned head, then eight samples at a time from the first 16-byte aligned
          // sample of the upper line (rounded blend), then the tail.
          while (c < nc && (reinterpret_cast<uintptr_t>(U + c) & 15) != 0) {
            t[c] = Blend(U[c], L[c], 256 - V, V, 0, 8);
            ++c;
          }
          const int c8 = c + 8 * ((nc - c) / 8);
          c += TI_ZoomImpl::Blend16(U + c, L + c, t + c, c8 - c, static_cast<int>(256 - V), static_cast<int>(V), 127, 8,
                                    isa);
        }
        for (; c < nc; ++c) t[c] = Blend(U[c], L[c], 256 - V, V, 0, 8);
        uint16_t* out = reinterpret_cast<uint16_t*>(dst) + static_cast<size_t>(j) * wd + xa;
        if (closeLines) {
          TI_ZoomImpl::LerpU16Close(t, kl.data(), wp.data(), n, out, isa, pick, close);
          continue;
        }
        if (pairs) {
          TI_ZoomImpl::LerpU16(t, kl.data(), wp.data(), n, out, isa, plan, scratch.p, nc + 8);
          continue;
        }
        for (int i = 0; i < n; ++i) {
          const LinTap& k = cols[xa + i];
          const int a = t[k.left - c0], b = t[k.right - c0];
          out[i] = static_cast<uint16_t>((a * 256 + (b - a) * k.weight) >> 8);
        }
      }
    });
  }
  SetRect(rect, xa, ya, xb - xa + 1, yb - ya + 1);
}

// ---------------------------------------------------------------------------------------
// Q15 path: unsigned enlargement up to two times, 16 chunks of lines over the threads.

// The taps of a Q15 rendering and the computation of any one of its lines, so that a
// supersampled reduction can take the lines one by one instead of from a whole raster.
struct Q15Render {
  const uint16_t* src = nullptr;
  int sw = 0, line = 0;
  std::vector<LinTap> cols, rows;
  int xa = -1, xb = -1, ya = -1, yb = -1, n = 0, groups = 0, nv = 0;
  Isa isa = Isa::Scalar;
  std::vector<int> kl, kw;
  TI_ZoomImpl::PairPlan plan;

  // False when no destination pixel falls on the image.
  bool Build(const uint16_t* src_, int sw_, int sh, int line_, int wd, int hd, float ox, float oy, float sx, float sy,
             const Options& opt) {
    src = src_;
    sw = sw_;
    line = line_;
    cols.resize(wd);
    rows.resize(hd);
    TI_ZoomImpl::BuildLinTaps(sw, ox + 0.5f * sx + 0.5f, sx, wd, 32767.9f, 0x7FFF, cols.data(), &xa, &xb);
    TI_ZoomImpl::BuildLinTaps(sh, oy + 0.5f * sy + 0.5f, sy, hd, 32767.9f, 0x7FFF, rows.data(), &ya, &yb);
    if (xa < 0 || ya < 0) return false;
    // A column in the outer half of the last source pixel takes that pixel as it is.
    for (int i = xa; i <= xb; ++i)
      if (cols[i].edge > 0) cols[i] = LinTap{sw - 1, sw - 1, 0, 1};
    n = xb - xa + 1;
    groups = 8 * (n / 8);
    isa = TI_ZoomImpl::LineIsa(opt);
    // Taps as plain arrays; the leading columns that blend index k with k + 1 go to the line
    // routine, the others (a last-column edge) are taken one by one.
    kl.resize(n);
    kw.resize(n);
    for (int i = 0; i < n; ++i) {
      kl[i] = cols[xa + i].left;
      kw[i] = cols[xa + i].weight;
    }
    nv = 0;
    while (nv < n && cols[xa + nv].right == cols[xa + nv].left + 1) ++nv;
    if (isa == Isa::AVX2) TI_ZoomImpl::BuildPairPlan(kl.data(), nv, 2, 2 * line, &plan);
    return true;
  }

  // Source line `row` interpolated along x (n samples).
  void Interpolate(int row, uint16_t* out) const {
    const uint16_t* in = src + static_cast<size_t>(row) * line;
    TI_ZoomImpl::LerpQ15(in, kl.data(), kw.data(), nv, out, isa, plan);
    for (int i = nv; i < n; ++i) {
      const LinTap& t = cols[xa + i];
      const uint32_t w = static_cast<uint32_t>(t.weight);
      out[i] = Blend(in[t.left], in[t.right], 32768 - w, w, 0x4000, 15);
    }
  }

  // Destination line j (ya <= j <= yb) from column xa on, into out (n samples); `lines`
  // keeps the interpolated source lines between calls.
  void Line(int j, TI_ZoomImpl::LinePair<uint16_t>& lines, uint16_t* out) const {
    const LinTap& r = rows[j];
    auto interpolate = [this](int row, uint16_t* o) { Interpolate(row, o); };
    const uint16_t* c = lines.Get(r.left, r.right, interpolate);
    const uint16_t* d = lines.Get(r.right, r.left, interpolate);
    const uint32_t K = static_cast<uint32_t>(r.weight);
    // c - (((c - d) * K + 0x4000) >> 15) for the groups of eight, (c * 0x8000 - K * (c - d)) >> 15
    // for the rest of the line.
    int p = TI_ZoomImpl::Blend16(c, d, out, groups, static_cast<int>(32768 - K), static_cast<int>(K), 16383, 15, isa);
    for (; p < groups; ++p) out[p] = Blend(c[p], d[p], 32768 - K, K, 16383, 15);
    for (; p < n; ++p) out[p] = Blend(c[p], d[p], 32768 - K, K, 0, 15);
  }
};

void Q15Path(const uint16_t* src, uint16_t* dst, int sw, int sh, int line, int wd, int hd, float ox,
             float oy, float sx, float sy, TI_Rect* rect, const Options& opt) {
  Q15Render q;
  if (!q.Build(src, sw, sh, line, wd, hd, ox, oy, sx, sy, opt)) {
    SetRect(rect, 0, 0, 0, 0);
    return;
  }
  const bool parallel = static_cast<long long>(q.n) * (q.yb - q.ya + 1) >= TI_ZoomImpl::kParallelSamples;
  // Sixteen equal chunks of destination lines, each with its own pair of interpolated
  // source lines.
  TI_ZoomImpl::RunChunks(16, parallel ? TI_ZoomImpl::ZoomThreads() : 1, [&](int chunk) {
    TI_ZoomImpl::LinePair<uint16_t> lines(q.n);
    const int j0 = static_cast<int>(static_cast<int64_t>(hd) * chunk / 16);
    const int j1 = static_cast<int>(static_cast<int64_t>(hd) * (chunk + 1) / 16);
    for (int j = j0; j < j1; ++j) {
      if (q.rows[j].left < 0) continue;
      q.Line(j, lines, dst + static_cast<size_t>(j) * wd + q.xa);
    }
  });
  SetRect(rect, q.xa, q.ya, q.n, q.yb - q.ya + 1);
}

// ---------------------------------------------------------------------------------------
// Supersampled reduction: render at twice the destination size, then average 2 x 2 blocks.

// Number of the count positions o + (i + 0.5) * s whose centre lies before 0 (front) and
// at or beyond n (back).
void Margins(int n, float o, float s, int count, int* front, int* back) {
  int f = 0, b = 0;
  float u = o + 0.5f * s;
  for (int i = 0; i < count; ++i, u += s) {
    if (u < 0.0f) ++f;
    if (u >= static_cast<float>(n)) ++b;
  }
  *front = f;
  *back = b;
}

void Supersample(const uint16_t* src, uint16_t* dst, int sw, int sh, int line, int wd, int hd, float ox,
                 float oy, float sx, float sy, TI_Rect* rect, const Options& opt) {
  const int tw = (2 * wd + 7) & ~7;
  const int th = 2 * hd;
  const float sx2 = sx * 0.5f, sy2 = sy * 0.5f;
  int mL, mR, mT, mB;
  Margins(sw, ox, sx2, tw, &mL, &mR);
  Margins(sh, oy, sy2, th, &mT, &mB);
  auto cut = [](int m) { return m > 100 ? (m / 8) * 8 : 0; };
  const int cL = cut(mL), cR = cut(mR), cT = cut(mT), cB = cut(mB);
  const int twc = tw - cL - cR, thc = th - cT - cB;
  // The margin cuts keep the temporary raster near the image's own size; anything larger
  // comes from a window no display asks for and is refused rather than allocated.
  if (twc <= 0 || thc <= 0 || static_cast<int64_t>(twc) * thc > kMaxTemporarySamples) {
    SetRect(rect, 0, 0, 0, 0);
    return;
  }
  int ss[2] = {sw, sh}, ts[2] = {twc, thc};
  float o[2] = {ox + static_cast<float>(cL) * sx2, oy + static_cast<float>(cT) * sy2};
  float e[2] = {static_cast<float>(twc) * sx2, static_cast<float>(thc) * sy2};
  // The rendering at twice the size is taken line by line, as the averages need them, when
  // ShortLinZoom would render it on the Q15 path; otherwise it is made whole first.
  Q15Render q;
  bool byLines = false;
  if (opt.sse2 && TI_ZoomImpl::FiniteWindow(o, e)) {
    float qsx = e[0] / static_cast<float>(twc), qsy = e[1] / static_cast<float>(thc), qox = o[0], qoy = o[1];
    if (TI_ZoomImpl::SnapToUnitScale(qsx, qsy, &qox, &qoy)) qsx = qsy = 1.0f;
    if (!(qsx > 1.0f && qsy > 1.0f) && qsx >= 0.5f && qsx <= 1.0f && qsy >= 0.5f && qsy <= 1.0f) {
      if (!q.Build(src, sw, sh, line, twc, thc, qox, qoy, qsx, qsy, opt)) {
        SetRect(rect, 0, 0, 0, 0);
        return;
      }
      byLines = true;
    }
  }
  AlignedBuffer<uint16_t> tmp(byLines ? 0 : static_cast<size_t>(twc) * thc);
  uint16_t* T = tmp.p;
  TI_Rect tr;
  if (byLines) {
    SetRect(&tr, q.xa, q.ya, q.n, q.yb - q.ya + 1);
  } else {
    TI_ZoomImpl::ShortLinZoom(reinterpret_cast<const short*>(src), reinterpret_cast<short*>(T), false, ss, ts,
                              line, o, e, &tr, opt);
    if (tr.width <= 0 || tr.height <= 0 || tr.x < 0 || tr.y < 0) {
      SetRect(rect, 0, 0, 0, 0);
      return;
    }
    // Border blocks must not mix with unwritten memory: repeat the first column to the left
    // and the first line upwards.
    for (int j = tr.y; j < tr.y + tr.height; ++j) {
      uint16_t* l = T + static_cast<size_t>(j) * twc;
      for (int i = 0; i < tr.x; ++i) l[i] = l[tr.x];
    }
    for (int j = 0; j < tr.y; ++j)
      std::memcpy(T + static_cast<size_t>(j) * twc, T + static_cast<size_t>(tr.y) * twc, sizeof(uint16_t) * twc);
  }
  const int X = tr.x + cL, Y = tr.y + cT;
  int x0 = X >> 1, x1 = (X + tr.width) >> 1, y0 = Y >> 1, y1 = (Y + tr.height) >> 1;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > wd) x1 = wd;
  if (y1 > hd) y1 = hd;
  if (x1 <= x0 || y1 <= y0) {
    SetRect(rect, 0, 0, 0, 0);
    return;
  }
  SetRect(rect, x0, y0, x1 - x0, y1 - y0);
  const int n = x1 - x0;
  const int groups = 8 * (n / 8);
  const Isa isa = TI_ZoomImpl::LineIsa(opt);
  auto average = [&](const uint16_t* up, const uint16_t* lo, int j) {
    uint16_t* out = dst + static_cast<size_t>(j) * wd + x0;
    TI_ZoomImpl::Average2x2(up, lo, out, groups, isa);
    for (int p = groups; p < n; ++p)
      out[p] = static_cast<uint16_t>((uint32_t(up[2 * p]) + up[2 * p + 1] + lo[2 * p] + lo[2 * p + 1]) >> 2);
  };
  if (!byLines) {
    const bool parallel = static_cast<long long>(n) * (y1 - y0) >= TI_ZoomImpl::kParallelSamples;
    TI_ZoomImpl::ForRanges(y0, y1, parallel, [&](int j0, int j1) {
      for (int j = j0; j < j1; ++j) {
        const uint16_t* up = T + static_cast<size_t>(2 * j - cT) * twc + (2 * x0 - cL);
        average(up, up + twc, j);
      }
    });
    return;
  }
  // Each run of lines renders its own pairs of lines at twice the size, with the same
  // border rule: the first column repeated to the left, the first line upwards.
  const bool parallel = 4 * static_cast<long long>(n) * (y1 - y0) >= TI_ZoomImpl::kParallelSamples;
  TI_ZoomImpl::ForRanges(y0, y1, parallel, [&](int j0, int j1) {
    TI_ZoomImpl::LinePair<uint16_t> lines(q.n);
    AlignedBuffer<uint16_t> upper(twc + 8), lower(twc + 8);
    auto render = [&](int r, uint16_t* l) {
      q.Line(std::max(r, tr.y), lines, l + tr.x);
      for (int i = 0; i < tr.x; ++i) l[i] = l[tr.x];
    };
    for (int j = j0; j < j1; ++j) {
      render(2 * j - cT, upper.p);
      render(2 * j - cT + 1, lower.p);
      average(upper.p + (2 * x0 - cL), lower.p + (2 * x0 - cL), j);
    }
  });
}

}  // namespace

namespace TI_ZoomImpl {

void ShortLinZoom(const short* src, short* dst, bool isSigned, const int* srcSize, const int* dstSize,
                  int srcLineLength, const float* origin, const float* extent, TI_Rect* rect,
                  const Options& opt) {
  const int sw = srcSize[0], sh = srcSize[1], wd = dstSize[0], hd = dstSize[1];
  const int line = srcLineLength < 1 ? sw : srcLineLength;
  if (!TI_ZoomImpl::FiniteWindow(origin, extent)) {
    SetRect(rect, 0, 0, 0, 0);
    return;
  }
  float sx = extent[0] / static_cast<float>(wd);
  float sy = extent[1] / static_cast<float>(hd);
  float ox = origin[0], oy = origin[1];
  if (SnapToUnitScale(sx, sy, &ox, &oy)) sx = sy = 1.0f;
  const auto* usrc = reinterpret_cast<const uint16_t*>(src);
  auto* udst = reinterpret_cast<uint16_t*>(dst);
  if (!isSigned && opt.sse2) {
    if (sx > 1.0f && sy > 1.0f) {
      Supersample(usrc, udst, sw, sh, line, wd, hd, ox, oy, sx, sy, rect, opt);
      return;
    }
    if (sx >= 0.5f && sx <= 1.0f && sy >= 0.5f && sy <= 1.0f) {
      Q15Path(usrc, udst, sw, sh, line, wd, hd, ox, oy, sx, sy, rect, opt);
      return;
    }
  }
  GenericPath(src, dst, isSigned, sw, sh, line, wd, hd, ox, oy, sx, sy, rect, opt);
}

}  // namespace TI_ZoomImpl

void TI_ShortLinZoom(short* src, short* dst, bool isSigned, int* srcSize, int* dstSize, int srcLineLength,
                     float* origin, float* extent, TI_Rect* rect) {
  TI_ZoomImpl::ShortLinZoom(src, dst, isSigned, srcSize, dstSize, srcLineLength, origin, extent, rect,
                            TI_ZoomImpl::DefaultOptions());
}
