// Bit volume morphology (erosion and dilation along x, in the slice plane and by the 3D
// cross), the slice flood fill and the connected components and hole filling built on it.
#include <emmintrin.h>
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include <rastercore/TI_BitVol.h>
#include "TI_BitVolBits.h"

using namespace TI_BitVolBits;

namespace {

// One line of a morphology: each word of c combined with its x - 1 and x + 1 neighbours
// (carried across words) and with the same word of kLines other lines. Erosion ANDs,
// dilation ORs. Left of x = 0 counts as set for erosion and clear for dilation. Right of
// the last voxel: the first tail bit for erosion (set when nx is a multiple of 32); for
// dilation clear, while a set last voxel carries into the first tail bit.
template <bool kErode, int kLines>
void MorphLine(const unsigned int* c, const unsigned int* const* nb, unsigned int* out, int L, unsigned int lastMask) {
  auto combine = [&](int k, unsigned int left, unsigned int right) {
    unsigned int r = kErode ? (c[k] & left & right) : (c[k] | left | right);
    for (int i = 0; i < kLines; ++i) r = kErode ? (r & nb[i][k]) : (r | nb[i][k]);
    return r;
  };
  auto scalar = [&](int k) {
    const unsigned int cw = c[k];
    const unsigned int left = (cw << 1) | (k > 0 ? c[k - 1] >> 31 : (kErode ? 1u : 0u));
    unsigned int right;
    if (k < L - 1)
      right = (cw >> 1) | (c[k + 1] << 31);
    else if (lastMask == ~0u)
      right = (cw >> 1) | (kErode ? 0x80000000u : 0u);
    else
      right = kErode ? (cw >> 1) : ((cw & lastMask) >> 1);
    out[k] = combine(k, left, right);
  };
  if (L <= 0) return;
  scalar(0);
  int k = 1;
  // Middle words four at a time: the neighbours' carries come from unaligned loads
  // shifted by one word.
  for (; k + 4 <= L - 1; k += 4) {
    const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k));
    const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k - 1));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k + 1));
    const __m128i left = _mm_or_si128(_mm_slli_epi32(cur, 1), _mm_srli_epi32(prev, 31));
    const __m128i right = _mm_or_si128(_mm_srli_epi32(cur, 1), _mm_slli_epi32(next, 31));
    __m128i r = kErode ? _mm_and_si128(cur, _mm_and_si128(left, right)) : _mm_or_si128(cur, _mm_or_si128(left, right));
    for (int i = 0; i < kLines; ++i) {
      const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nb[i] + k));
      r = kErode ? _mm_and_si128(r, n) : _mm_or_si128(r, n);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), r);
  }
  for (; k < L; ++k) scalar(k);
}

struct FillEntry {
  int word;
  int slice;
  unsigned int mask;
};

}  // namespace

template <bool kErode>
void TI_BitVol::MorphX() {
  const unsigned int last = LastWordMask();
  std::vector<unsigned int> tmp(std::max(m_lineWords, 1));
  for (int z = 0; z < m_nSlices; ++z) {
    for (int y = 0; y < m_dims[1]; ++y) {
      unsigned int* line = GetLineAddress(y, z);
      MorphLine<kErode, 0>(line, nullptr, tmp.data(), m_lineWords, last);
      std::memcpy(line, tmp.data(), sizeof(unsigned int) * m_lineWords);
    }
  }
}

void TI_BitVol::ErodeX() { MorphX<true>(); }

void TI_BitVol::DilateX() {
  MorphX<false>();
  m_clean = false;
}

void TI_BitVol::ErodeXY(TI_BitVol* src) {
  const unsigned int last = LastWordMask();
  const int ny = m_dims[1];
  const std::vector<unsigned int> ones(std::max(m_lineWords, 1), ~0u);
  for (int z = 0; z < m_dims[2]; ++z) {
    for (int y = 0; y < ny; ++y) {
      const unsigned int* nb[2] = {y > 0 ? src->GetLineAddress(y - 1, z) : ones.data(),
                                   y < ny - 1 ? src->GetLineAddress(y + 1, z) : ones.data()};
      MorphLine<true, 2>(src->GetLineAddress(y, z), nb, GetLineAddress(y, z), m_lineWords, last);
    }
  }
  m_clean = src->m_clean;
}

namespace {

// One slice of the 3D-cross morphology: lines of s with their neighbour lines, the same
// line of the slices below and above, written to o.
template <bool kErode>
void MorphSlice(const unsigned int* s, const unsigned int* below, const unsigned int* above, unsigned int* o, int ny,
                int L, unsigned int lastMask, const unsigned int* border) {
  for (int y = 0; y < ny; ++y) {
    const int off = y * L;
    const unsigned int* nb[4] = {y > 0 ? s + off - L : border, y < ny - 1 ? s + off + L : border, below + off,
                                 above + off};
    MorphLine<kErode, 4>(s + off, nb, o + off, L, lastMask);
  }
}

// Outside the slice along y: set for erosion, clear for dilation.
template <bool kErode>
std::vector<unsigned int> MorphBorder(int L) {
  return std::vector<unsigned int>(std::max(L, 1), kErode ? ~0u : 0u);
}

}  // namespace

template <bool kErode>
void TI_BitVol::Morph6(const TI_BitVol* src) {
  const unsigned int last = LastWordMask();
  const int ny = m_dims[1], nz = m_dims[2], L = m_lineWords;
  const std::vector<unsigned int> border = MorphBorder<kErode>(L);
  [[maybe_unused]] const bool threads = WorthThreads(m_sliceWords, nz);
#pragma omp parallel for schedule(static) if (threads)
  for (int z = 0; z < nz; ++z) {
    const unsigned int* s = src->m_slices[z];
    // Along z the end slices are their own neighbours.
    const unsigned int* below = z > 0 ? src->m_slices[z - 1] : s;
    const unsigned int* above = z < nz - 1 ? src->m_slices[z + 1] : s;
    MorphSlice<kErode>(s, below, above, m_slices[z], ny, L, last, border.data());
  }
}

void TI_BitVol::Erode6(TI_BitVol* src) {
  Morph6<true>(src);
  m_clean = src->m_clean;
}

void TI_BitVol::Dilate6(TI_BitVol* src) {
  Morph6<false>(src);
  m_clean = false;
}

template <bool kErode>
void TI_BitVol::Morph6InPlace() {
  const int nz = m_nSlices, ny = m_dims[1], L = m_lineWords, W = m_sliceWords;
  if (nz < 1) return;
  if (!m_ownsSlices) {
    // A view: the result goes through a whole work volume and is copied into the slices.
    TI_BitVol out;
    std::copy(m_dims, m_dims + 3, out.m_dims);
    out.AllocateUncleared();
    out.Morph6<kErode>(this);
    for (int z = 0; z < nz; ++z) std::memcpy(m_slices[z], out.m_slices[z], sizeof(unsigned int) * W);
    return;
  }
  // Owned slices are processed in order in contiguous slabs, one slab per thread. Each
  // slice's result goes into a work buffer that takes the slice's place in the table,
  // while the slice's old buffer is kept as the lower neighbour of the next slice and
  // then becomes the next work buffer. The slices just outside each slab are copied
  // before any slab changes.
  const unsigned int last = LastWordMask();
  const std::vector<unsigned int> border = MorphBorder<kErode>(L);
  const int slabs = WorthThreads(W, nz) ? std::max(1, std::min(nz, omp_get_max_threads())) : 1;
  struct Slab {
    int first = 0, end = 0;
    unsigned int* before = nullptr;  // copy of slice first - 1
    unsigned int* after = nullptr;   // copy of slice end
    unsigned int* spare[2] = {nullptr, nullptr};
    unsigned int* owned[4] = {nullptr, nullptr, nullptr, nullptr};  // buffers outside the table
  };
  std::vector<Slab> slab(slabs);
  struct Release {
    std::vector<Slab>& slab;
    ~Release() {
      for (Slab& s : slab)
        for (unsigned int* b : s.owned) FreeSlice(b);
    }
  } release{slab};
  for (int i = 0; i < slabs; ++i) {
    Slab& s = slab[i];
    s.first = static_cast<int>(static_cast<long long>(nz) * i / slabs);
    s.end = static_cast<int>(static_cast<long long>(nz) * (i + 1) / slabs);
    s.owned[0] = s.spare[0] = NewSlice(W, false);
    s.owned[1] = s.spare[1] = NewSlice(W, false);
    if (s.first > 0) {
      s.owned[2] = s.before = NewSlice(W, false);
      std::memcpy(s.before, m_slices[s.first - 1], sizeof(unsigned int) * W);
    }
    if (s.end < nz) {
      s.owned[3] = s.after = NewSlice(W, false);
      std::memcpy(s.after, m_slices[s.end], sizeof(unsigned int) * W);
    }
  }
#pragma omp parallel for schedule(static, 1) num_threads(slabs) if (slabs > 1)
  for (int i = 0; i < slabs; ++i) {
    Slab& s = slab[i];
    unsigned int* work = s.spare[0];
    unsigned int* extra = s.spare[1];
    unsigned int* prev = s.before;  // old buffer of slice z - 1
    for (int z = s.first; z < s.end; ++z) {
      unsigned int* old = m_slices[z];
      const unsigned int* below = z > 0 ? prev : old;
      const unsigned int* above = z < nz - 1 ? (z == s.end - 1 ? s.after : m_slices[z + 1]) : old;
      MorphSlice<kErode>(old, below, above, work, ny, L, last, border.data());
      m_slices[z] = work;
      if (prev) {
        work = prev;
      } else {
        work = extra;
        extra = nullptr;
      }
      prev = old;
    }
    unsigned int* left[4] = {work, prev, s.after, extra};
    std::copy(left, left + 4, s.owned);
  }
}

void TI_BitVol::Erode6() { Morph6InPlace<true>(); }

void TI_BitVol::Dilate6() {
  Morph6InPlace<false>();
  m_clean = false;
}

bool TI_BitVol::FillAccepts(int x, int y, int z) const {
  if (std::max(m_dims[0], m_dims[1]) > 10000) return false;
  return Inside(x, y, z);
}

unsigned TI_BitVol::Fill2D(int x, int y, int z) {
  if (!FillAccepts(x, y, z)) return 0;
  m_clean = false;
  return FillSlice(x, y, z);
}

unsigned TI_BitVol::FillSlice(int x, int y, int z) {
  unsigned int* s = m_slices[z];
  const int L = m_lineWords;
  const int sliceWords = m_sliceWords;
  // The tail bits of a line's last word are walls: the fill never enters them.
  const unsigned int wall = ~LastWordMask();
  std::deque<FillEntry> queue;
  const int seedWord = y * L + (x >> 5);
  const unsigned int seedBit = 1u << (x & 31);
  s[seedWord] |= seedBit;
  unsigned count = 1;
  queue.push_back({seedWord, z, seedBit});
  while (!queue.empty()) {
    const FillEntry e = queue.front();
    queue.pop_front();
    const int w = e.word;
    const unsigned int m = e.mask;
    const int inLine = w % L;
    const unsigned int W = s[w] | (inLine == L - 1 ? wall : 0u);
    unsigned int R = m;
    // Towards lower x: the clear bits right below the run, or across into the previous word.
    if (!(m & 1u)) {
      const unsigned int below = (m & (~m + 1u)) - 1u;  // bits under the run's lowest bit
      const unsigned int stop = W & below;
      const unsigned int ext = stop ? below & ~((2u << HighBit(stop)) - 1u) : below;
      R |= ext;
      count += Popcount(ext);
    } else if (inLine != 0 && !(s[w - 1] & 0x80000000u)) {
      s[w - 1] |= 0x80000000u;
      ++count;
      queue.push_back({w - 1, z, 0x80000000u});
    }
    // Towards higher x.
    if (!(m & 0x80000000u)) {
      const int hi = HighBit(m);
      const unsigned int above = ~0u << (hi + 1);  // hi < 31 here
      const unsigned int stop = W & above;
      const unsigned int ext = stop ? above & ((1u << LowBit(stop)) - 1u) : above;
      R |= ext;
      count += Popcount(ext);
    } else if (inLine != L - 1 && !(s[w + 1] & 1u)) {
      s[w + 1] |= 1u;
      ++count;
      queue.push_back({w + 1, z, 1u});
    }
    if (R != m) {
      s[w] |= R;
      queue.push_back({w, z, R});
    }
    // The lines above and below: the run's bits still clear there, one entry per run.
    const int nbWords[2] = {w >= L ? w - L : -1, w + L < sliceWords ? w + L : -1};
    for (int nbw : nbWords) {
      if (nbw < 0) continue;
      unsigned int fresh = R & ~s[nbw];
      if (!fresh) continue;
      s[nbw] |= fresh;
      count += Popcount(fresh);
      while (fresh) {
        const unsigned int low = fresh & (~fresh + 1u);
        const unsigned int run = (fresh ^ (fresh + low)) & fresh;
        queue.push_back({nbw, z, run});
        fresh &= ~run;
      }
    }
  }
  return count;
}

void TI_BitVol::CC2D(int x, int y, int z) {
  Negate();
  const TI_BitVol inverted(*this);
  Fill2D(x, y, z);
  *this -= inverted;
}

namespace {

// Runs fill on every clear voxel of slice 0 in raster order and returns the seed of the
// largest region filled (the first one on ties); false when there was none.
template <typename Fill>
bool FindLargestRegion(TI_BitVol* v, Fill fill, int* seedX, int* seedY) {
  const int nx = v->GetX(), ny = v->GetY(), L = v->GetLineWords();
  const unsigned int lastMask = (nx & 31) ? (1u << (nx & 31)) - 1u : ~0u;
  unsigned best = 0;
  bool found = false;
  for (int y = 0; y < ny; ++y) {
    unsigned int* line = v->GetLineAddress(y, 0);
    for (int w = 0; w < L; ++w) {
      const unsigned int valid = w == L - 1 ? lastMask : ~0u;
      unsigned int clear;
      while ((clear = ~line[w] & valid) != 0) {
        const int x = 32 * w + LowBit(clear);
        const unsigned n = fill(x, y);
        if (!found || n > best) {
          best = n;
          *seedX = x;
          *seedY = y;
          found = true;
        }
      }
    }
  }
  return found;
}

}  // namespace

TI_BitVol* TI_BitVol::GetLargestCC2D(int slice) const {
  const int origin[3] = {0, 0, slice};
  std::unique_ptr<TI_BitVol> v(new TI_BitVol(m_dims[0], m_dims[1], 1));
  TI_BitVol* self = const_cast<TI_BitVol*>(this);
  v->CopySubVolume(self, origin);
  v->Negate();
  int sx = -1, sy = -1;
  bool found = false;
  if (FillAccepts(0, 0, 0) && m_dims[0] > 0 && m_dims[1] > 0) {
    TI_BitVol* work = v.get();
    found = FindLargestRegion(work, [work](int x, int y) { return work->Fill2D(x, y, 0); }, &sx, &sy);
  }
  v->CopySubVolume(self, origin);
  v->Negate();
  const TI_BitVol mask(*v);
  if (found) v->Fill2D(sx, sy, 0);
  *v -= mask;
  return v.release();
}

TI_BitVol* TI_BitVol::GetSlicewiseSimplyConnected() const {
  std::unique_ptr<TI_BitVol> r(Clone());
  int limits[2];
  CalcZLimits(limits);
  const unsigned int last = LastWordMask();
  for (int z = 0; z < m_dims[2]; ++z) {
    if (z >= limits[0] && z <= limits[1]) continue;
    unsigned int* s = r->m_slices[z];
    for (int i = 0; i < m_sliceWords; ++i) s[i] = ~0u;
    for (int y = 0; y < m_dims[1]; ++y) s[y * m_lineWords + m_lineWords - 1] = last;
  }
  if (limits[0] >= 0 && r->FillAccepts(0, 0, limits[0])) {
    // Each slice is filled from its corner by one thread; only that slice is written.
    [[maybe_unused]] const bool threads = WorthThreads(m_sliceWords, limits[1] - limits[0] + 1);
#pragma omp parallel for schedule(dynamic, 1) if (threads)
    for (int z = limits[0]; z <= limits[1]; ++z) r->FillSlice(0, 0, z);
  }
  *r -= *this;
  r->Negate();
  r->m_clean = false;
  r->ClearBoundary(0);
  return r.release();
}
