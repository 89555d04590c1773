// Bit volume storage: construction, copying, single-bit and line access, the word-wise
// combinations, counting, thresholding, subsampling, border clearing, splitting along z
// and the x-y transposition.
#include <rastercore/TI_BitVol.h>

#include <win32/diagnostics.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "TI_BitVolBits.h"
#include <rastercore/TI_VolData.h>
#include <win32/cnumbers.h>

using namespace TI_BitVolBits;

namespace {

// Zero words kept before and after each slice. A read one word past the last line, as in
// TriLinGetBit, finds 0 inside the block. NewSlice and FreeSlice must use the same value.
constexpr int kSpare = 4;

// Bits of a line from bit position pos on, for any pos (negative positions read 0 below
// the line's start).
unsigned int ExtractSigned32(const unsigned int* line, int words, int pos) {
  if (pos >= 0) return Extract32(line, words, pos);
  // A shift by 32 or more is undefined, so this case is handled apart. For pos = -5 the line's
  // first bits move up by 5 and the low five bits read 0.
  if (pos <= -32) return 0u;
  return Extract32(line, words, 0) << (-pos);
}

}  // namespace

// The returned pointer lies behind the leading spare words, so it must go back through FreeSlice
// and not to delete[] directly. Without clear, the payload is uninitialised but the spare words
// are still zeroed.
unsigned int* TI_BitVol::NewSlice(int sliceWords, bool clear) {
  const size_t n = static_cast<size_t>(std::max(sliceWords, 0)) + 2 * kSpare;
  unsigned int* block = clear ? new unsigned int[n]() : new unsigned int[n];
  if (!clear) {
    std::memset(block, 0, kSpare * sizeof(unsigned int));
    std::memset(block + n - kSpare, 0, kSpare * sizeof(unsigned int));
  }
  return block + kSpare;
}

void TI_BitVol::FreeSlice(unsigned int* slice) {
  if (slice) delete[] (slice - kSpare);
}

void TI_BitVol::FreeSlices() {
  // A volume that borrows its slices deletes just the pointer table. Dimensions and word counts
  // are left to the caller.
  if (m_slices && m_ownsSlices) {
    for (int z = 0; z < m_nSlices; ++z) FreeSlice(m_slices[z]);
  }
  delete[] m_slices;
  m_slices = nullptr;
  m_nSlices = 0;
  m_ownsSlices = false;
}

TI_BitVol::TI_BitVol()
    : m_dims{0, 0, 0}, m_slices(nullptr), m_nSlices(0), m_lineWords(0), m_sliceWords(0), m_ownsSlices(false),
      m_clean(false) {}

TI_BitVol::TI_BitVol(int nx, int ny, int nz) : TI_BitVol() {
  m_dims[0] = nx;
  m_dims[1] = ny;
  m_dims[2] = nz;
  Allocate(true);
}

TI_BitVol::TI_BitVol(const int* dims) : TI_BitVol(dims[0], dims[1], dims[2]) {}

TI_BitVol::TI_BitVol(const TI_BitVol& src) : TI_BitVol() {
  std::copy(src.m_dims, src.m_dims + 3, m_dims);
  if (!src.m_slices) {
    m_lineWords = (m_dims[0] + 31) / 32;
    m_sliceWords = m_dims[1] * m_lineWords;
    return;
  }
  // No clearing is needed, since each slice is overwritten in full below. The copy owns its slices
  // even when the source borrows its own.
  AllocateUncleared();
  for (int z = 0; z < m_nSlices; ++z) std::memcpy(m_slices[z], src.m_slices[z], sizeof(unsigned int) * m_sliceWords);
}

// Builds a thinned view that shares slices with src instead of copying them, so src must outlive
// it and writes show in both. With 10 slices and step 3 the view has 3 slices, taken from 1, 4 and
// 7, the middle of each group.
TI_BitVol::TI_BitVol(const TI_BitVol* src, int step) : TI_BitVol() {
  m_dims[0] = src->m_dims[0];
  m_dims[1] = src->m_dims[1];
  m_dims[2] = step > 0 ? src->m_dims[2] / step : 0;
  Allocate(false);
  for (int i = 0; i < m_nSlices; ++i) m_slices[i] = src->m_slices[(step - 1) / 2 + i * step];
}

TI_BitVol::~TI_BitVol() { FreeSlices(); }

TI_BitVol* TI_BitVol::Clone() const { return new TI_BitVol(*this); }

TI_BitVol* TI_BitVol::EmptyClone() const {
  // The smart pointer frees the new volume if the allocation throws.
  std::unique_ptr<TI_BitVol> v(new TI_BitVol());
  std::copy(m_dims, m_dims + 3, v->m_dims);
  v->Allocate(true);
  return v.release();
}

TI_BVSeqIterator* TI_BitVol::CreateIterator() { return new TI_BVSeqIterator(this); }

TI_BitVol& TI_BitVol::operator=(const TI_BitVol& src) {
  if (this == &src) return *this;
  // Equal dimensions keep the present storage, so assigning to a view of that size writes into the
  // slices it shares. Other dimensions give the target slices of its own.
  if (!std::equal(m_dims, m_dims + 3, src.m_dims)) {
    FreeSlices();
    std::copy(src.m_dims, src.m_dims + 3, m_dims);
    Allocate(true);
  }
  for (int z = 0; z < m_nSlices && z < src.m_nSlices; ++z) {
    std::memcpy(m_slices[z], src.m_slices[z], sizeof(unsigned int) * m_sliceWords);
  }
  m_clean = src.m_clean;
  return *this;
}

void TI_BitVol::Allocate(bool withSlices) {
  FreeSlices();
  // Each line starts on a word boundary: nx = 70 takes 3 words, of which the last 26 bits are tail
  // bits that belong to no voxel. Negative dimensions count as 0.
  m_lineWords = (std::max(m_dims[0], 0) + 31) / 32;
  m_sliceWords = std::max(m_dims[1], 0) * m_lineWords;
  m_nSlices = std::max(m_dims[2], 0);
  // The pointers start out null, so FreeSlices can run on a table that was filled only in part.
  m_slices = new unsigned int*[m_nSlices]();
  m_clean = false;
  if (withSlices) AllocateSlices(true);
}

void TI_BitVol::AllocateSlices(bool clear) {
  // Ownership is claimed before the first allocation; otherwise the handler below would leak the
  // slices already made.
  m_ownsSlices = true;
  try {
    for (int z = 0; z < m_nSlices; ++z) m_slices[z] = NewSlice(m_sliceWords, clear);
  } catch (...) {
    // Out of memory: nothing half-built stays behind; the volume is left empty.
    FreeSlices();
    m_dims[0] = m_dims[1] = m_dims[2] = 0;
    m_lineWords = m_sliceWords = 0;
    throw;
  }
}

void TI_BitVol::AllocateUncleared() {
  Allocate(false);
  AllocateSlices(false);
}

void TI_BitVol::Resize(int nx, int ny, int nz) {
  // An unchanged size keeps the contents, while any other size yields a zeroed volume. The slice
  // test lets a volume without a table still get one.
  if (nx == m_dims[0] && ny == m_dims[1] && nz == m_dims[2] && m_slices) return;
  m_dims[0] = nx;
  m_dims[1] = ny;
  m_dims[2] = nz;
  Allocate(true);
}

void TI_BitVol::SetLineOn(int x0, int y, int z, int x1) { WriteRange(GetLineAddress(y, z), x0, x1, true); }

void TI_BitVol::SetLineOff(int x0, int y, int z, int x1) { WriteRange(GetLineAddress(y, z), x0, x1, false); }

void TI_BitVol::ZeroSubBlock(int x0, int x1, int y0, int y1, int z0, int z1) {
  // Both ends of each range are included, so x0 == x1 clears one column. There is no clipping
  // here: y and z must lie inside the volume.
  if (x1 < x0 || y1 < y0 || z1 < z0) return;
  for (int z = z0; z <= z1; ++z)
    for (int y = y0; y <= y1; ++y) WriteRange(GetLineAddress(y, z), x0, x1, false);
}

void TI_BitVol::Debug() const {
  const int nx = m_dims[0], ny = m_dims[1], nz = m_dims[2];
  KxPrintfC("bv size %d x %d x %d\n", nx, ny, nz);
  for (int z = 0; z < nz; ++z) {
    KxPrintfC("\n     ");
    for (int x = 0; x < nx; ++x) KxPrintfC("%d", (x / 10) % 10);
    KxPrintfC("\n     ");
    for (int x = 0; x < nx; ++x) KxPrintfC("%d", x % 10);
    for (int y = 0; y < ny; ++y) {
      KxPrintfC("\n%3d  ", y);
      for (int x = 0; x < nx; ++x) KxPrintfC("%s", GetBit(x, y, z) ? "x" : ".");
    }
    KxPrintfC("\n\n");
  }
  KxPrintfC("\n");
}

void TI_BitVol::Clear() {
  // Slices are cleared one at a time because each is its own block.
  for (int z = 0; z < m_nSlices; ++z) std::memset(m_slices[z], 0, sizeof(unsigned int) * m_sliceWords);
  m_clean = true;
}

void TI_BitVol::Unclear() {
  // Tail bits must stay 0 although whole words are filled, or CountBits would include them. For nx
  // = 70 the last word becomes 0x3F.
  const unsigned int last = LastWordMask();
  for (int z = 0; z < m_nSlices; ++z) {
    unsigned int* s = m_slices[z];
    for (int i = 0; i < m_sliceWords; ++i) s[i] = ~0u;
    for (int y = 0; y < m_dims[1]; ++y) s[y * m_lineWords + m_lineWords - 1] = last;
  }
  m_clean = true;
}

void TI_BitVol::Negate() {
  const unsigned int last = LastWordMask();
  for (int z = 0; z < m_nSlices; ++z) {
    unsigned int* s = m_slices[z];
    // Flipping whole words also flips the tail bits; the second flip below undoes that, which is
    // why m_clean keeps its value.
    for (int i = 0; i < m_sliceWords; ++i) s[i] = ~s[i];
    if (last != ~0u) {
      // Give the tail bits back their value.
      for (int y = 0; y < m_dims[1]; ++y) s[y * m_lineWords + m_lineWords - 1] ^= ~last;
    }
  }
}

TI_BitVol& TI_BitVol::operator|=(const TI_BitVol& o) {
  // The other volume must have the same line width and at least as many slices, as words are
  // combined by position without a check. This holds for the next three operators too.
  for (int z = 0; z < m_dims[2]; ++z) {
    unsigned int* a = m_slices[z];
    const unsigned int* b = o.m_slices[z];
    for (int i = 0; i < m_sliceWords; ++i) a[i] |= b[i];
  }
  // A set tail bit in either operand ends up in the result.
  m_clean = m_clean && o.m_clean;
  return *this;
}

TI_BitVol& TI_BitVol::operator&=(const TI_BitVol& o) {
  for (int z = 0; z < m_dims[2]; ++z) {
    unsigned int* a = m_slices[z];
    const unsigned int* b = o.m_slices[z];
    // This can only clear bits, so clean tail bits remain clean and m_clean needs no change.
    for (int i = 0; i < m_sliceWords; ++i) a[i] &= b[i];
  }
  return *this;
}

TI_BitVol& TI_BitVol::operator-=(const TI_BitVol& o) {
  for (int z = 0; z < m_dims[2]; ++z) {
    unsigned int* a = m_slices[z];
    const unsigned int* b = o.m_slices[z];
    for (int i = 0; i < m_sliceWords; ++i) a[i] &= ~b[i];
  }
  return *this;
}

TI_BitVol& TI_BitVol::OrNot(const TI_BitVol& o) {
  for (int z = 0; z < m_dims[2]; ++z) {
    unsigned int* a = m_slices[z];
    const unsigned int* b = o.m_slices[z];
    for (int i = 0; i < m_sliceWords; ++i) a[i] |= ~b[i];
  }
  // The complement has ones where the other volume's tail bits are 0, so they are now set here.
  m_clean = false;
  return *this;
}

unsigned TI_BitVol::CountBits() const {
  unsigned total = 0;
  // Whole words are counted, so the total equals the number of set voxels only while the tail bits
  // are 0.
  for (int z = 0; z < m_nSlices; ++z) total += PopcountWords(m_slices[z], m_sliceWords);
  return total;
}

unsigned TI_BitVol::CountOverlapBits(TI_BitVol* other, int dx, int dy, int dz) const {
  // Voxel x here meets voxel x - dx of the other volume, and the half-open box holds the positions
  // present in both. Two volumes 100 wide with dx = 40 meet at x = 40 to 99, in words 1 to 3.
  const int x0 = std::max(0, dx), x1 = std::min(m_dims[0], other->m_dims[0] + dx);
  const int y0 = std::max(0, dy), y1 = std::min(m_dims[1], other->m_dims[1] + dy);
  const int z0 = std::max(0, dz), z1 = std::min(m_dims[2], other->m_dims[2] + dz);
  if (x1 <= x0 || y1 <= y0 || z1 <= z0) return 0;
  unsigned total = 0;
  const int w0 = x0 >> 5, w1 = (x1 - 1) >> 5;
  for (int z = z0; z < z1; ++z) {
    for (int y = y0; y < y1; ++y) {
      const unsigned int* a = GetLineAddress(y, z);
      const unsigned int* b = other->GetLineAddress(y - dy, z - dz);
      for (int w = w0; w <= w1; ++w) {
        const int lo = w == w0 ? (x0 & 31) : 0;
        const int hi = w == w1 ? ((x1 - 1) & 31) : 31;
        // The other line is realigned to this word. In the example word 1 starts at position -8,
        // so the other volume's bit 0 lands on bit 8, and the range mask begins there too.
        const unsigned int bw = ExtractSigned32(b, other->m_lineWords, 32 * w - dx);
        total += Popcount(a[w] & bw & RangeMask(lo, hi));
      }
    }
  }
  return total;
}

void TI_BitVol::CopySubVolume(TI_BitVol* src, const int* origin) {
  const int ox = origin[0], oy = origin[1], oz = origin[2];
  // origin is the source position of this volume's voxel 0, and the extents stop where either
  // volume ends. Voxels past them keep their contents.
  const int xe = std::min(m_dims[0], src->m_dims[0] - ox);
  const int ye = std::min(m_dims[1], src->m_dims[1] - oy);
  const int ze = std::min(m_dims[2], src->m_dims[2] - oz);
  // Words are copied whole below, so source bits may land in the tail.
  m_clean = false;
  if (xe <= 0 || ye <= 0 || ze <= 0) return;
  const int words = (xe + 31) >> 5;
  if (ox >= 0) {
    // Whole words: the last one may take the source's following bits past the extent.
    for (int z = std::max(0, -oz); z < ze; ++z) {
      // Lines that would start before the source's first line or slice are skipped and keep their
      // contents; the branch for negative x clears them instead.
      for (int y = std::max(0, -oy); y < ye; ++y) {
        unsigned int* d = GetLineAddress(y, z);
        const unsigned int* s = src->GetLineAddress(y + oy, z + oz);
        for (int w = 0; w < words; ++w) d[w] = Extract32(s, src->m_lineWords, ox + 32 * w);
      }
    }
    return;
  }
  // Negative x offset: every voxel of the extent is written, cleared where the source
  // position has a negative coordinate.
  for (int z = 0; z < ze; ++z) {
    for (int y = 0; y < ye; ++y) {
      unsigned int* d = GetLineAddress(y, z);
      const bool hasSource = y + oy >= 0 && z + oz >= 0;
      const unsigned int* s = hasSource ? src->GetLineAddress(y + oy, z + oz) : nullptr;
      for (int w = 0; w < words; ++w) {
        // The last word is merged to protect the bits past the extent: for xe = 70 only bits 0 to
        // 5 of word 2 are replaced.
        const unsigned int m = w == words - 1 ? RangeMask(0, (xe - 1) & 31) : ~0u;
        const unsigned int v = hasSource ? ExtractSigned32(s, src->m_lineWords, ox + 32 * w) : 0u;
        d[w] = (d[w] & ~m) | (v & m);
      }
    }
  }
}

void TI_BitVol::Thresh(TI_VolData* data, int threshold) {
  int16_t* const* slices = data->GetSlices();
  const int nx = m_dims[0], ny = m_dims[1];
  unsigned count = 0;
  for (int z = 0; z < m_dims[2]; ++z) {
    const int16_t* v = slices[z];
    for (int y = 0; y < ny; ++y) {
      unsigned int* line = GetLineAddress(y, z);
      const int16_t* row = v + static_cast<size_t>(y) * nx;
      for (int w = 0; w < m_lineWords; ++w) {
        unsigned int word = 0;
        // The last word of a line may be partial: with nx = 70, word 2 takes 6 voxels and its tail
        // bits stay 0.
        const int n = std::min(32, nx - 32 * w);
        for (int b = 0; b < n; ++b) {
          // The comparison is strict, so a voxel equal to the threshold stays off.
          if (row[32 * w + b] > threshold) word |= 1u << b;
        }
        count += Popcount(word);
        line[w] = word;
      }
    }
  }
  KxDiagnosticAt(KxLevel::Trace, "%d / %d voxels above threshold\n", static_cast<int>(count), nx * ny * m_dims[2]);
}

int TI_BitVol::TriLinGetBit(int x, int y, int z, int level) const {
  // Coordinates are fixed point with 18 fractional bits, so a voxel is 0x40000 wide. Taking off
  // half a voxel measures from voxel centres: 0x60000, or 1.5 voxels, becomes cell 1 with fraction
  // 0.
  x -= 0x20000;
  y -= 0x20000;
  z -= 0x20000;
  const int cx = x >> 18, cy = y >> 18, cz = z >> 18;
  // Only the low side is tested here; the caller must keep cy + 1 and cz + 1 inside the volume.
  if (cx < 0 || cy < 0 || cz < 0) return 0;
  // Returns the voxel pair at cx and cx + 1 as bits 0 and 1. At bit 31 the neighbour is the lowest
  // bit of the next word.
  auto pattern = [&](int ly, int lz) -> int {
    const unsigned int* line = GetLineAddress(ly, lz);
    const int w = cx >> 5, b = cx & 31;
    int p = (line[w] >> b) & 1;
    if (b == 31) {
      p |= (line[w + 1] & 1) << 1;
    } else {
      p |= ((line[w] >> (b + 1)) & 1) << 1;
    }
    return p;
  };
  const int p00 = pattern(cy, cz), p10 = pattern(cy + 1, cz);
  const int p01 = pattern(cy, cz + 1), p11 = pattern(cy + 1, cz + 1);
  // A uniform cell needs no interpolation and ignores level: an empty cell gives 0 even for level
  // 0.
  if (p00 == 3 && p10 == 3 && p01 == 3 && p11 == 3) return 1;
  if ((p00 | p10 | p01 | p11) == 0) return 0;
  // The fractions drop to 15 bits so that the product in lerp, at most 2^30, fits an int.
  const int fx = (x >> 3) & 0x7FFF, fy = (y >> 3) & 0x7FFF, fz = (z >> 3) & 0x7FFF;
  auto value = [fx](int p) -> int {
    switch (p) {
      case 0: return 0;
      case 1: return 0x8000 - fx;
      case 2: return fx;
      default: return 0x8000;
    }
  };
  auto lerp = [](int a, int b, int f) { return a + ((f * (b - a)) >> 15); };
  const int s0 = lerp(value(p00), value(p10), fy);
  const int s1 = lerp(value(p01), value(p11), fy);
  const int r = lerp(s0, s1, fz);
  // level has the 18-bit scale of the coordinates: 0x20000 becomes 0x4000, half of the full value
  // 0x8000.
  return r >= ((level >> 3) & 0x7FFF) ? 1 : 0;
}

namespace {

// The even bits of a word packed into its low 16 bits.
inline unsigned int PackEvenBits(unsigned int v) {
  // Each step halves the gaps between the kept bits: 0x15, with bits 0, 2 and 4 set, turns into
  // 0x13 and then 0x07.
  v &= 0x55555555u;
  v = (v | (v >> 1)) & 0x33333333u;
  v = (v | (v >> 2)) & 0x0F0F0F0Fu;
  v = (v | (v >> 4)) & 0x00FF00FFu;
  v = (v | (v >> 8)) & 0x0000FFFFu;
  return v;
}

}  // namespace

TI_BitVol* TI_BitVol::Shrink() const {
  // An output voxel is set when any voxel of its 2 x 2 x 2 source block is set. With an odd
  // dimension the last source layer has no output voxel.
  std::unique_ptr<TI_BitVol> out(new TI_BitVol(m_dims[0] / 2, m_dims[1] / 2, m_dims[2] / 2));
  const int srcWords = m_lineWords;
  for (int z = 0; z < out->m_dims[2]; ++z) {
    for (int y = 0; y < out->m_dims[1]; ++y) {
      const unsigned int* a = GetLineAddress(2 * y, 2 * z);
      const unsigned int* b = GetLineAddress(2 * y + 1, 2 * z);
      const unsigned int* c = GetLineAddress(2 * y, 2 * z + 1);
      const unsigned int* d = GetLineAddress(2 * y + 1, 2 * z + 1);
      unsigned int* o = out->GetLineAddress(y, z);
      for (int w = 0; w < out->m_lineWords; ++w) {
        unsigned int half[2] = {0u, 0u};
        for (int h = 0; h < 2; ++h) {
          const int s = 2 * w + h;
          // The second source word may not exist: nx = 70 has 3 words, while the 35 output voxels
          // take 2 words and would ask for 4. The missing half stays 0.
          if (s >= srcWords) break;
          const unsigned int v = a[s] | b[s] | c[s] | d[s];
          // After the OR, each even bit covers itself and the odd bit above it. Pairs never
          // straddle two words.
          half[h] = PackEvenBits(v | (v >> 1));
        }
        o[w] = half[0] | (half[1] << 16);
      }
    }
  }
  out->m_clean = false;
  return out.release();
}

void TI_BitVol::ClearBoundary(int n) {
  if (n < 0) return;
  const int nx = m_dims[0], ny = m_dims[1], nz = m_dims[2];
  const unsigned int last = LastWordMask();
  // A border of 0 changes no voxel and only zeroes the tail bits, and m_clean spares that work
  // when it is already done.
  if (n == 0) {
    if (last != ~0u && !m_clean) {
      for (int z = 0; z < m_nSlices; ++z)
        for (int y = 0; y < ny; ++y) m_slices[z][y * m_lineWords + m_lineWords - 1] &= last;
      m_clean = true;
    }
    return;
  }
  int zFirst = 0, zLast = nz - 1;
  // A single slice is treated as a flat image, so its z faces are not a border. In a thicker
  // volume with n at least half of nz all slices are cleared and the loop below does not run.
  if (nz > 1) {
    for (int z = 0; z < nz; ++z) {
      if (z < n || z >= nz - n) std::memset(m_slices[z], 0, sizeof(unsigned int) * m_sliceWords);
    }
    zFirst = n;
    zLast = nz - n - 1;
  }
  for (int z = zFirst; z <= zLast; ++z) {
    unsigned int* s = m_slices[z];
    for (int y = 0; y < ny; ++y) {
      unsigned int* line = s + y * m_lineWords;
      if (y < n || y >= ny - n) {
        std::memset(line, 0, sizeof(unsigned int) * m_lineWords);
        continue;
      }
      // The limits are cut to the line, and the two ranges may overlap: with nx = 5 and n = 3 they
      // clear 0 to 2 and 2 to 4.
      WriteRange(line, 0, std::min(n, nx) - 1, false);
      WriteRange(line, std::max(nx - n, 0), nx - 1, false);
      if (m_lineWords > 0) line[m_lineWords - 1] &= last;
    }
  }
  // Slices that were cleared whole or kept have no tail bits left in the kept part;
  // the kept slices' lines all had their last word masked above.
  m_clean = true;
}

int* TI_BitVol::ComputeSplittingLines(int count) const {
  const int n = std::max(count, 0);
  // The caller must delete[] this array of n + 1 entries, which stays all zero when no slice is
  // occupied.
  int* lines = new int[n + 1]();
  int limits[2];
  CalcZLimits(limits);
  if (limits[0] < 0) return lines;
  // For occupied slices 10 to 29 and count 4 the step is 5 and the lines are 10, 15, 20, 25 and
  // 29. The final line is the last occupied slice itself, not one past it.
  const float step = static_cast<float>(limits[1] - limits[0] + 1) / static_cast<float>(count);
  for (int i = 1; i < n; ++i) lines[i] = limits[0] + static_cast<int>(static_cast<float>(i) * step);
  lines[0] = limits[0];
  lines[n] = limits[1];
  return lines;
}

TI_BitVol* TI_BitVol::Split(int count) {
  // The caller receives the array and must delete[] it, even when count gives it no elements.
  std::unique_ptr<TI_BitVol[]> parts(new TI_BitVol[std::max(count, 0)]);
  if (count <= 0) return parts.release();
  for (int i = 0; i < count; ++i) {
    // Each part has the full size, so voxels keep their coordinates.
    parts[i].Resize(m_dims[0], m_dims[1], m_dims[2]);
    parts[i].Clear();
  }
  const std::unique_ptr<int[]> lines(ComputeSplittingLines(count));
  auto copySlice = [&](TI_BitVol& part, int z) {
    if (z >= 0 && z < m_nSlices) std::memcpy(part.m_slices[z], m_slices[z], sizeof(unsigned int) * m_sliceWords);
  };
  for (int i = 0; i < count; ++i) {
    for (int z = lines[i]; z < lines[i + 1]; ++z) copySlice(parts[i], z);
  }
  // The loops above leave out the upper line of each part, so the last occupied slice is added
  // here.
  copySlice(parts[count - 1], lines[count]);
  return parts.release();
}

// x0, y0, w and h describe the target rectangle; the source is read with x and y exchanged.
void TI_BitVol::transpose_block(const TI_BitVol* src, int z, int x0, int y0, int w, int h) {
  for (int i = 0; i < h; ++i) {
    for (int j = 0; j < w; ++j) {
      if (src->GetBit(y0 + i, x0 + j, z))
        SetBitOn(x0 + j, y0 + i, z);
      else
        SetBitOff(x0 + j, y0 + i, z);
    }
  }
}

void TI_BitVol::XYTranspose(TI_BitVol* src) {
  // Resizing and writing would destroy the source while it is still being read, so the in-place
  // case works from a copy.
  if (src == this) {
    TI_BitVol copy(*this);
    XYTranspose(&copy);
    return;
  }
  const int snx = src->m_dims[0], sny = src->m_dims[1], nz = src->m_dims[2];
  Resize(sny, snx, nz);
  // Table r, entry v: bit r of byte k is bit k of v.
  std::vector<uint64_t> table(8 * 256);
  // For v = 5, bits 0 and 2 are set, so e has a 1 in bytes 0 and 2; table row r then moves these
  // ones to bit r.
  for (int v = 0; v < 256; ++v) {
    uint64_t e = 0;
    for (int k = 0; k < 8; ++k)
      if (v & (1 << k)) e |= uint64_t{1} << (8 * k);
    for (int r = 0; r < 8; ++r) table[r * 256 + v] = e << r;
  }
  const uint64_t* t = table.data();
  const int bx = snx & ~7, by = sny & ~7;
  // Each pass writes only to slice z, so the slices can be handled in parallel without locks.
  [[maybe_unused]] const bool threads = WorthThreads(m_sliceWords, nz);
#pragma omp parallel for schedule(static) if (threads)
  for (int z = 0; z < nz; ++z) {
    for (int y = 0; y < by; y += 8) {
      const unsigned char* rows[8];
      for (int r = 0; r < 8; ++r) rows[r] = reinterpret_cast<const unsigned char*>(src->GetLineAddress(y + r, z));
      for (int x = 0; x < bx; x += 8) {
        // Addressing by bytes relies on little-endian words, where byte x >> 3 of a line holds
        // voxels x to x + 7.
        const int byte = x >> 3;
        uint64_t acc = 0;
        // Byte k of acc gathers bit k of all eight source lines, which is the finished byte for
        // target line x + k.
        for (int r = 0; r < 8; ++r) acc |= t[r * 256 + rows[r][byte]];
        for (int k = 0; k < 8; ++k) {
          reinterpret_cast<unsigned char*>(GetLineAddress(x + k, z))[y >> 3] =
              static_cast<unsigned char>(acc >> (8 * k));
        }
      }
    }
    // Source columns past the last whole block, then source lines past it.
    transpose_block(src, z, 0, bx, sny, snx - bx);
    // The first call covered these lines' columns from bx on, so only the columns before bx
    // remain.
    transpose_block(src, z, by, 0, sny - by, bx);
  }
  // Resize keeps the old tail bits of a volume that already had this size, and nothing here writes
  // them.
  m_clean = false;
}
