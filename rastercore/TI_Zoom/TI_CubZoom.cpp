// Bicubic magnification: separable four-point Lagrange cubic (positions -1, 0, 1, 2) with
// Q15 weights from a 256-phase table, the destination's top and bottom halves computed in
// parallel.
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomImpl.h"
#include "TI_ZoomKernels.h"
#include "TI_ZoomLines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using TI_ZoomImpl::AlignedBuffer;
using TI_ZoomImpl::Isa;
using TI_ZoomImpl::Options;

namespace {

struct WeightTable {
  alignas(16) int16_t w[256][4];
  int corrections = 0;
  WeightTable() {
    // Each weight rounded from the single-precision product; the third one then takes
    // what is missing for the four to sum to exactly 32768.
    auto R = [](float v) { return static_cast<int>(std::trunc(static_cast<double>(v) + 0.5)); };
    for (int i = 0; i < 256; ++i) {
      const float t = (static_cast<float>(i) + 0.5f) * 0.00390625f;
      const int w0 = -R((t - 1.0f) * t * (t - 2.0f) / 6.0f * 32768.0f);
      const int w1 = R((1.0f + t) * 0.5f * (t - 1.0f) * (t - 2.0f) * 32768.0f);
      int w2 = R(0.5f * (-1.0f - t) * t * (t - 2.0f) * 32768.0f);
      const int w3 = -R((-1.0f - t) * t * (t - 1.0f) / 6.0f * 32768.0f);
      const int corr = 32768 - (w0 + w1 + w2 + w3);
      if (corr != 0) ++corrections;
      w2 += corr;
      w[i][0] = static_cast<int16_t>(w0);
      w[i][1] = static_cast<int16_t>(w1);
      w[i][2] = static_cast<int16_t>(w2);
      w[i][3] = static_cast<int16_t>(w3);
    }
  }
};

// Built on first use, complete before any caller sees it.
const WeightTable& Weights() {
  static const WeightTable table;
  return table;
}

inline int16_t Sat16(int32_t v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// The work of one half, planned on the calling thread: the column taps and, for every
// row, whether it is skipped, zeroed or interpolated (source row n, phase q). Rows are
// then computed in any order and on any thread.
struct HalfPlan {
  int row0 = 0, W = 0, H = 0;
  bool linear = false;  // the half goes to the bilinear kernels
  std::vector<int> tap, phase;
  std::vector<char> interior;
  int first = -1, count = 0;
  std::vector<int> rows;   // rows to interpolate, in order
  std::vector<int> n, q;   // their source row and phase
  int zeroRow = -1;        // the row below the image, set to 0
  TI_Rect rect;
  // The AVX2 form of the horizontal pass: groups of eight interior columns whose four taps
  // lie in one 16-byte load, and the weight pairs of every column from `first` on.
  TI_ZoomImpl::PairPlan vector;
  std::vector<int32_t> w01, w23;

  void PlanVector(int sw) {
    const int16_t(*w)[4] = Weights().w;
    TI_ZoomImpl::BuildPairPlan(tap.data() + first, count, 2, 2 * (sw + 8), &vector, 4);
    for (int g = 0; g < vector.groups; ++g)
      for (int c = first + 8 * g; c < first + 8 * g + 8; ++c)
        if (!interior[c]) vector.fits[g] = 0;
    w01.resize(count);
    w23.resize(count);
    auto pair = [](int16_t a, int16_t b) {
      return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(a)) |
                                  (static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16));
    };
    for (int i = 0; i < count; ++i) {
      const int16_t* q = w[phase[first + i]];
      w01[i] = pair(q[0], q[1]);
      w23[i] = pair(q[2], q[3]);
    }
  }

  // Returns false when the half must be resampled by the linear zoom instead.
  bool Plan(const TI_Raster* src, int W_, int H_, float ox, float oy, float ex, float ey) {
    W = W_;
    H = H_;
    const float stepX = ex / static_cast<float>(W);
    const float stepY = ey / static_cast<float>(H);
    if (stepX >= 1.0f || stepY >= 1.0f) return false;
    const int sw = src->width, sh = src->height;

    // Columns.
    int last = -1;
    bool anyInterior = false;
    tap.assign(W, 0);
    phase.assign(W, 0);
    interior.assign(W, 0);
    float u = ox + 0.5f * stepX;
    for (int c = 0; c < W; ++c, u += stepX) {
      if (!(u >= 0.0f && u <= static_cast<float>(sw))) continue;
      const float uu = u + 0.5f;
      const int D = static_cast<int>(uu);
      tap[c] = D - 2;
      phase[c] = std::min(255, static_cast<int>((uu - static_cast<float>(D)) * 255.99f));
      interior[c] = (1.5f < u && static_cast<double>(u) < static_cast<double>(sw) - 1.5) ? 1 : 0;
      anyInterior = anyInterior || interior[c];
      if (first < 0) first = c;
      last = c;
    }
    if (first < 0 || last - first < 5) return false;
    count = last - first + 1;

    // Rows above the source are skipped.
    float yStart = oy + 0.5f * stepY;
    int k = 0;
    if (yStart < 0.0f) {
      // Counted in float first: a window far above the image skips every row.
      const float skip = -yStart / stepY;
      k = skip < static_cast<float>(H) ? static_cast<int>(skip) : H;
      yStart = yStart + static_cast<float>(k) * stepY;
    }
    rect = TI_Rect(0, 0, 0, 0);
    if (!(yStart + 0.5f < static_cast<float>(sh)) || !anyInterior || k >= H) return true;

    const float limit = static_cast<float>(sh) + 1.5f;
    float v = yStart;
    for (int r = k; r < H; ++r, v += stepY) {
      const float vp = v + 1.5f;
      if (vp < 1.5f) continue;
      if (vp >= limit) {
        zeroRow = r;
        break;
      }
      const int nn = static_cast<int>(vp);
      rows.push_back(r);
      n.push_back(nn);
      q.push_back(std::min(255, static_cast<int>((vp - static_cast<float>(nn)) * 255.99f)));
    }
    if (!rows.empty()) rect = TI_Rect(first, rows.front(), count, rows.back() - rows.front() + 1);
    return true;
  }
};

// Interpolates planned rows of a half, keeping the horizontally interpolated source rows
// of its own ring of eight.
class RowWorker {
public:
  RowWorker(const TI_Raster* src, const HalfPlan& plan, const Options& opt)
      : src_(src), plan_(plan), opt_(opt), isa_(TI_ZoomImpl::LineIsa(opt)), w_(Weights()) {
    for (int s = 0; s < 8; ++s) {
      ring_[s].assign(static_cast<size_t>(plan.count) + 16, 0);
      tag_[s] = -1;
    }
    row_.assign(static_cast<size_t>(src->width) + 8, 0);
  }

  // Planned row i (an index into plan.rows) into out (W samples).
  void Row(int i, int16_t* out) {
    const int sh = src_->height, W = plan_.W, first = plan_.first, count = plan_.count;
    const int16_t* h[4];
    for (int t = 0; t < 4; ++t) h[t] = Interpolated(std::clamp(plan_.n[i] - 3 + t, 0, sh - 1));
    const bool unsignedOut = src_->bitsPerPixel > 8 && !src_->isSigned;
    TI_ZoomImpl::CubicVertical(h, w_.w[plan_.q[i]], out + first, count, unsignedOut, isa_);
    if (first + count < W) out[first + count] = 0;
  }

  // Planned row i of an 8-bit destination into out (W samples), 0 outside the
  // interpolated columns.
  void Row8(int i, uint8_t* out) {
    const int sh = src_->height, W = plan_.W, first = plan_.first, count = plan_.count;
    const int16_t* h[4];
    for (int t = 0; t < 4; ++t) h[t] = Interpolated(std::clamp(plan_.n[i] - 3 + t, 0, sh - 1));
    std::memset(out, 0, static_cast<size_t>(first));
    TI_ZoomImpl::CubicVertical8(h, w_.w[plan_.q[i]], out + first, count, isa_);
    std::memset(out + first + count, 0, static_cast<size_t>(W - first - count));
  }

private:
  // The horizontally interpolated source row, from the ring of eight rows.
  const int16_t* Interpolated(int row) {
    const int s = row & 7;
    if (tag_[s] != row) {
      Horizontal(row, ring_[s].data());
      tag_[s] = row;
    }
    return ring_[s].data();
  }

  void Horizontal(int row, int16_t* out) {
    const int sw = src_->width;
    // Samples as signed 16-bit intermediates: 8-bit x 64, signed as they are, unsigned
    // shifted by -32768.
    int16_t* s = row_.data();
    if (src_->bitsPerPixel <= 8) {
      const uint8_t* in = static_cast<const uint8_t*>(src_->data) + static_cast<size_t>(row) * sw;
      for (int i = 0; i < sw; ++i) s[i] = static_cast<int16_t>(in[i] * 64);
    } else if (src_->isSigned) {
      std::memcpy(s, static_cast<const int16_t*>(src_->data) + static_cast<size_t>(row) * sw, sizeof(int16_t) * sw);
    } else {
      const uint16_t* in = static_cast<const uint16_t*>(src_->data) + static_cast<size_t>(row) * sw;
      for (int i = 0; i < sw; ++i) s[i] = static_cast<int16_t>(in[i] ^ 0x8000u);
    }
    const HalfPlan& p = plan_;
    if (isa_ == Isa::AVX2 && p.vector.groups > 0) {
      TI_ZoomImpl::avx2::CubicHorizontalP(s, p.vector, p.w01.data(), p.w23.data(), out);
      for (int g = 0; g < p.vector.groups; ++g)
        if (!p.vector.fits[g]) Columns(s, p.first + 8 * g, p.first + 8 * g + 8, out);
      Columns(s, p.first + 8 * p.vector.groups, p.first + p.count, out);
      return;
    }
    Columns(s, p.first, p.first + p.count, out);
  }

  // Columns [c, end) of the horizontal pass from the row s, SSE2 or scalar.
  void Columns(const int16_t* s, int c, int end, int16_t* out) {
    const HalfPlan& p = plan_;
    const int sw = src_->width;
    while (c < end) {
#if defined(__SSE2__)
      // Four interior columns at a time: one multiply-add per pair of taps.
      if (opt_.simd && c + 4 <= end && p.interior[c] && p.interior[c + 3]) {
        __m128i sums[2];
        for (int h = 0; h < 2; ++h) {
          const int c0 = c + 2 * h, c1 = c0 + 1;
          const __m128i sv = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + p.tap[c0])),
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + p.tap[c1])));
          const __m128i wv = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w_.w[p.phase[c0]])),
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w_.w[p.phase[c1]])));
          const __m128i m = _mm_madd_epi16(sv, wv);
          const __m128i t = _mm_add_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
          sums[h] = _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 1, 2, 0));
        }
        const __m128i all = _mm_srai_epi32(_mm_unpacklo_epi64(sums[0], sums[1]), 15);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (c - p.first)), _mm_packs_epi32(all, all));
        c += 4;
        continue;
      }
#endif
      const int16_t* wt = w_.w[p.phase[c]];
      const int a = p.tap[c];
      int32_t sum = 0;
      for (int t = 0; t < 4; ++t) sum += wt[t] * s[std::clamp(a + t, 0, sw - 1)];
      out[c - p.first] = Sat16(sum >> 15);
      ++c;
    }
  }

  const TI_Raster* src_;
  const HalfPlan& plan_;
  Options opt_;
  TI_ZoomImpl::Isa isa_;
  const WeightTable& w_;
  std::vector<int16_t> ring_[8];
  int tag_[8] = {};
  std::vector<int16_t> row_;
};

// The linear zoom into one half of the destination, in the destination's own format.
void LinearHalf(TI_Raster* src, TI_Raster* dst, int row0, int H, const float* o, const float* e, TI_Rect* rect,
                const Options& opt) {
  const int ss[2] = {src->width, src->height};
  const int ds[2] = {dst->width, H};
  if (src->bitsPerPixel > 8)
    TI_ZoomImpl::ShortLinZoom(static_cast<const short*>(src->data),
                              static_cast<short*>(dst->data) + static_cast<size_t>(row0) * dst->width, src->isSigned,
                              ss, ds, src->lineBytes / 2, o, e, rect, opt);
  else
    TI_ZoomImpl::CharLinZoom(static_cast<const unsigned char*>(src->data),
                             static_cast<unsigned char*>(dst->data) + static_cast<size_t>(row0) * dst->width, ss, ds,
                             src->lineBytes, o, e, rect, opt);
}

}  // namespace

namespace TI_ZoomImpl {

const int16_t* CubicWeights() { return &Weights().w[0][0]; }
int CubicWeightCorrections() { return Weights().corrections; }

void CubZoom(TI_Raster* src, TI_Raster* dst, const float* origin, const float* extent, TI_Rect* written,
             const Options& opt) {
  const int W = dst->width, Ht = dst->height;
  if (!FiniteWindow(origin, extent)) {
    if (written) *written = TI_Rect(0, 0, 0, 0);
    return;
  }
  const float stepX = extent[0] / static_cast<float>(W);
  const float stepY = extent[1] / static_cast<float>(Ht);
  if (std::fabs(static_cast<double>(stepX) - 1.0) + std::fabs(static_cast<double>(stepY) - 1.0) < 0.001 ||
      stepX >= 1.0f || stepY >= 1.0f) {
    LinearHalf(src, dst, 0, Ht, origin, extent, written, opt);
    return;
  }
  // An 8-bit destination is computed line by line in 16 bits (x 64) and narrowed as each
  // line is done: every line of its cubic halves is written, 0 where nothing is interpolated.
  const bool eightBit = dst->bitsPerPixel <= 8;

  const int m = static_cast<int>(static_cast<float>(Ht) * 0.5f);
  const float A = static_cast<float>(m) / static_cast<float>(Ht);
  struct Half {
    int row0, H;
    float o[2], e[2];
    HalfPlan plan;
    bool cubic;
  } halves[2] = {
      {0, m, {origin[0], origin[1]}, {extent[0], extent[1] * A}, HalfPlan(), false},
      {m, Ht - m, {origin[0], origin[1] + extent[1] * A}, {extent[0], extent[1] * (1.0f - A)}, HalfPlan(), false},
  };
  (void)Weights();  // the table is complete before the threads start
  // Each half is planned here; the rows of both cubic halves are then shared among the
  // threads in contiguous runs, the halves that go to the bilinear kernels run on their own.
  struct Job {
    int half, row, index;  // index into the half's planned rows, -1 for a line cleared to 0
  };
  std::vector<Job> jobs;
  for (int h = 0; h < 2; ++h) {
    Half& half = halves[h];
    if (half.H <= 0) continue;
    half.cubic = half.plan.Plan(src, W, half.H, half.o[0], half.o[1], half.e[0], half.e[1]);
    if (!half.cubic) {
      LinearHalf(src, dst, half.row0, half.H, half.o, half.e, &half.plan.rect, opt);
      continue;
    }
    if (LineIsa(opt) == Isa::AVX2 && half.plan.first >= 0) half.plan.PlanVector(src->width);
    const std::vector<int>& rows = half.plan.rows;
    if (eightBit) {
      for (int r = 0, i = 0; r < half.H; ++r) {
        const bool planned = i < static_cast<int>(rows.size()) && rows[i] == r;
        jobs.push_back({h, r, planned ? i++ : -1});
      }
      continue;
    }
    int16_t* base = static_cast<int16_t*>(dst->data) + static_cast<size_t>(half.row0) * W;
    if (half.plan.zeroRow >= 0) std::memset(base + static_cast<size_t>(half.plan.zeroRow) * W, 0, sizeof(int16_t) * W);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) jobs.push_back({h, rows[i], i});
  }
  const bool parallel = static_cast<long long>(W) * static_cast<long long>(jobs.size()) >= kParallelSamples;
  ForRanges(0, static_cast<int>(jobs.size()), parallel, [&](int j0, int j1) {
    std::unique_ptr<RowWorker> worker;
    int current = -1;
    for (int j = j0; j < j1; ++j) {
      const Job& job = jobs[j];
      const Half& half = halves[job.half];
      const size_t at = static_cast<size_t>(half.row0 + job.row) * W;
      if (eightBit && job.index < 0) {
        std::memset(static_cast<uint8_t*>(dst->data) + at, 0, static_cast<size_t>(W));
        continue;
      }
      if (job.half != current) {
        worker = std::make_unique<RowWorker>(src, half.plan, opt);
        current = job.half;
      }
      if (eightBit)
        worker->Row8(job.index, static_cast<uint8_t*>(dst->data) + at);
      else
        worker->Row(job.index, static_cast<int16_t*>(dst->data) + at);
    }
  });

  TI_Rect top = halves[0].plan.rect, bottom = halves[1].plan.rect;
  if (bottom.width > 0 && bottom.height > 0) bottom.Offset(0, m);
  TI_Rect result;
  if (top.Distance(bottom) <= 0) {
    result = top;
    result |= bottom;
  } else {
    result = top.height > bottom.height ? top : bottom;
  }
  if (result.width <= 0 || result.height <= 0) result = TI_Rect(0, 0, 0, 0);
  if (written) *written = result;
}

}  // namespace TI_ZoomImpl

void TI_CubZoom(TI_Raster* src, TI_Raster* dst, float* origin, float* extent, TI_Rect* written) {
  TI_ZoomImpl::CubZoom(src, dst, origin, extent, written, TI_ZoomImpl::DefaultOptions());
}
