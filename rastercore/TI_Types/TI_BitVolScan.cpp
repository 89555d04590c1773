// Reading a bit volume out: slice range, bounding box, runs of set voxels, the traced
// outer contour of a 2D mask and the two iterators.
#include <algorithm>
#include <memory>

#include <rastercore/TI_BitVol.h>
#include "TI_BitVolBits.h"

using namespace TI_BitVolBits;

// Leaves -1 in both outputs when no slice holds a set bit, so a caller need only test out[0].
void TI_BitVol::CalcZLimits(int* out) const {
  out[0] = out[1] = -1;
  auto nonEmpty = [this](int z) {
    const unsigned int* s = m_slices[z];
    for (int i = 0; i < m_sliceWords; ++i)
      if (s[i]) return true;
    return false;
  };
  for (int z = 0; z < m_nSlices; ++z) {
    if (nonEmpty(z)) {
      out[0] = z;
      break;
    }
  }
  if (out[0] < 0) return;
  // Slice out[0] is known to be non-empty, so this scan stops there at the latest and out[1] gets
  // a value.
  for (int z = m_nSlices - 1; z >= out[0]; --z) {
    if (nonEmpty(z)) {
      out[1] = z;
      break;
    }
  }
}

// Takes a line's extent from its first and last non-zero words, with the tail bits masked off.
// Both ends count in size: set voxels at x = 5 and x = 40 give xmin 5, xmax 40 and a width of 36.
// Without a set voxel, size and origin are all zero.
void TI_BitVol::CalcBoundingBox(int* size, int* origin) const {
  const int L = m_lineWords;
  const unsigned int last = LastWordMask();
  int xmin = 0x7FFFFFFF, xmax = -1, ymin = 0x7FFFFFFF, ymax = -1, zmin = 0x7FFFFFFF, zmax = -1;
  for (int z = 0; z < m_nSlices; ++z) {
    for (int y = 0; y < m_dims[1]; ++y) {
      const unsigned int* line = GetLineAddress(y, z);
      int first = -1, lastWord = -1;
      for (int w = 0; w < L; ++w) {
        const unsigned int v = w == L - 1 ? line[w] & last : line[w];
        if (v) {
          if (first < 0) first = w;
          lastWord = w;
        }
      }
      if (first < 0) continue;
      const unsigned int lastValue = lastWord == L - 1 ? line[lastWord] & last : line[lastWord];
      xmin = std::min(xmin, 32 * first + LowBit(line[first] & (first == L - 1 ? last : ~0u)));
      xmax = std::max(xmax, 32 * lastWord + HighBit(lastValue));
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
      zmin = std::min(zmin, z);
      zmax = std::max(zmax, z);
    }
  }
  if (xmax < 0) {
    size[0] = size[1] = size[2] = 0;
    origin[0] = origin[1] = origin[2] = 0;
    return;
  }
  size[0] = xmax - xmin + 1;
  size[1] = ymax - ymin + 1;
  size[2] = zmax - zmin + 1;
  origin[0] = xmin;
  origin[1] = ymin;
  origin[2] = zmin;
}

// Returns triples of start x, y and length, narrowed to short. The slice index is not stored, so
// runs of successive slices simply follow one another. With nx = 40 and voxels 30 to 34 set, the
// run opens at bit 30 of word 0, closes at bit 3 of word 1 and yields 30, y, 5.
std::vector<short> TI_BitVol::GetSegments() const {
  std::vector<short> out;
  const int nx = m_dims[0], L = m_lineWords;
  const unsigned int last = LastWordMask();
  for (int z = 0; z < m_nSlices; ++z) {
    for (int y = 0; y < m_dims[1]; ++y) {
      const unsigned int* line = GetLineAddress(y, z);
      int start = -1;
      auto close = [&](int end) {
        out.push_back(static_cast<short>(start));
        out.push_back(static_cast<short>(y));
        out.push_back(static_cast<short>(end - start));
        start = -1;
      };
      for (int w = 0; w < L; ++w) {
        // Tail bits are not voxels: they never form runs.
        const unsigned int v = w == L - 1 ? line[w] & last : line[w];
        if (v == ~0u) {
          if (start < 0) start = 32 * w;
          continue;
        }
        if (v == 0) {
          if (start >= 0) close(32 * w);
          continue;
        }
        for (int b = 0; b < 32; ++b) {
          const bool on = (v >> b) & 1u;
          if (on && start < 0) start = 32 * w + b;
          if (!on && start >= 0) close(32 * w + b);
        }
      }
      // Needed when nx is a multiple of 32: a run up to the last voxel then meets no clear tail
      // bit that would close it.
      if (start >= 0) close(nx);
    }
  }
  return out;
}

// Walks the pixel edges around the region of the first set pixel in raster order, in slice 0 only,
// and records the clear pixels just outside it. Points can therefore lie one pixel beyond the
// slice, at -1 or nx. A lone pixel at (5,5) gives (5,4), (6,5), (5,6), (4,5), (5,4). An empty mask
// gives an empty vector; the caller owns the result.
std::vector<short>* TI_BitVol::Extract2DContour() const {
  std::unique_ptr<std::vector<short>> out(new std::vector<short>);
  if (m_nSlices < 1) return out.release();
  const int nx = m_dims[0], ny = m_dims[1], L = m_lineWords;
  const unsigned int last = LastWordMask();
  int x0 = -1, y0 = -1;
  for (int y = 0; y < ny && x0 < 0; ++y) {
    const unsigned int* line = GetLineAddress(y, 0);
    for (int w = 0; w < L; ++w) {
      const unsigned int v = w == L - 1 ? line[w] & last : line[w];
      if (v) {
        x0 = 32 * w + LowBit(v);
        y0 = y;
        break;
      }
    }
  }
  if (x0 < 0) return out.release();

  // Pixels outside the slice are clear; far from the border the reads need no check.
  bool checked = true;
  auto pix = [&](int px, int py) -> bool {
    if (checked && (px < 0 || py < 0 || px >= nx || py >= ny)) return false;
    return GetBit(px, py, 0) != 0;
  };
  // X, Y is a pixel corner, not a pixel, and d the direction of the next edge. Set pixels stay on
  // the right hand of the walk, with y pointing down.
  enum { kRight, kUp, kDown, kLeft } d = kRight;
  int X = x0, Y = y0;
  const short sx = static_cast<short>(x0), sy = static_cast<short>(y0 - 1);
  short lx = sx, ly = sy;
  out->push_back(sx);
  out->push_back(sy);
  // A closed trace never takes more steps than four per pixel edge of the slice.
  const long long maxSteps = 4LL * (nx + 2) * (ny + 2) + 16;
  for (long long step = 0; step < maxSteps; ++step) {
    // Renewed every eighth step only. Until then the corner moves at most 7 and the reads reach 2
    // further, which the margin of 10 covers.
    if ((step & 7) == 0) checked = std::min(X, Y) < 10 || X >= nx - 10 || Y >= ny - 10;
    const int E = X, D = Y;
    int px, py;
    switch (d) {
      case kRight:
        px = E;
        py = D - 1;
        X = E + 1;
        // The inner pixel ahead is tested first: if it is clear the walk turns around the corner,
        // even when the outer one is set. Pixels that touch only diagonally are thus not joined.
        // The other directions follow the same pattern.
        if (!pix(E + 1, D))
          d = kDown;
        else if (pix(E + 1, D - 1))
          d = kUp;
        break;
      case kUp:
        px = E - 1;
        py = D - 1;
        Y = D - 1;
        if (!pix(E, D - 2))
          d = kRight;
        else if (pix(E - 1, D - 2))
          d = kLeft;
        break;
      case kDown:
        px = E;
        py = D;
        Y = D + 1;
        if (!pix(E - 1, D + 1))
          d = kLeft;
        else if (pix(E, D + 1))
          d = kRight;
        break;
      default:
        px = E - 1;
        py = D;
        X = E - 1;
        if (!pix(E - 2, D - 1))
          d = kUp;
        else if (pix(E - 2, D))
          d = kDown;
        break;
    }
    // At an inner corner two successive edges border the same outside pixel, which is stored once.
    if (px != lx || py != ly) {
      lx = static_cast<short>(px);
      ly = static_cast<short>(py);
      out->push_back(lx);
      out->push_back(ly);
      // The row above y0 holds no set pixel, so the start point borders the region along one edge
      // only and meeting it again means the contour is closed.
      if (lx == sx && ly == sy) break;
    }
  }
  return out.release();
}

// Sequential iterator over the set voxels.

TI_BVSeqIterator::TI_BVSeqIterator(TI_BitVol* v) : x(-1), y(-1), z(-1), word(nullptr), bits(0), volume(v) {
  Seek(0, 0, 0);
}

void TI_BVSeqIterator::SetExhausted() {
  x = y = z = -1;
  word = nullptr;
  bits = 0;
}

unsigned int TI_BVSeqIterator::Load(int slice, int wordIndex) const {
  const int L = volume->GetLineWords();
  const unsigned int v = volume->GetSliceP(slice)[wordIndex];
  // Without a tail the word must be returned whole, as the mask below would come out as 0.
  if (wordIndex % L != L - 1 || (volume->GetX() & 31) == 0) return v;
  return v & ((1u << (volume->GetX() & 31)) - 1u);
}

// Moves to the first set voxel at or after the given slice, word and bit, crossing lines and
// slices as needed. Afterwards bit 0 of bits is the current voxel; if nothing is found, x is -1.
bool TI_BVSeqIterator::Seek(int slice, int wordIndex, int bit) {
  const int nz = volume->GetZ(), sliceWords = volume->GetSliceWords(), L = volume->GetLineWords();
  for (int s = slice; s < nz; ++s) {
    for (int k = wordIndex; k < sliceWords; ++k) {
      unsigned int v = Load(s, k);
      // The bit offset applies to the first word read only.
      if (bit > 0) {
        v &= ~0u << bit;
        bit = 0;
      }
      if (!v) continue;
      const int pos = LowBit(v);
      z = s;
      y = k / L;
      x = 32 * (k % L) + pos;
      word = volume->GetSliceP(s) + k;
      bits = v >> pos;
      return true;
    }
    wordIndex = 0;
    bit = 0;
  }
  SetExhausted();
  return false;
}

// True means the next voxel continues the current run along x. False means the run ended: the
// iterator then already stands on the start of a later run, or is exhausted, which x < 0 tells
// apart.
bool TI_BVSeqIterator::operator++(int) {
  if (x < 0) return false;
  if (bits & 2u) {
    ++x;
    bits >>= 1;
    return true;
  }
  const int k = static_cast<int>(word - volume->GetSliceP(z));
  if (((x + 1) & 31) == 0) {
    if (x + 1 < volume->GetX()) {
      const unsigned int v = Load(z, k + 1);
      if (v & 1u) {
        ++x;
        ++word;
        bits = v;
        return true;
      }
      // Bit 0 was just found clear, so the search can start at bit 1.
      Seek(z, k + 1, 1);
      return false;
    }
    Seek(z, k + 1, 0);
    return false;
  }
  // The offset is at most 31 here, which keeps the shift in Seek valid; the word edge was handled
  // above.
  Seek(z, k, (x & 31) + 1);
  return false;
}

// The voxel found may lie in a later slice if the requested one is empty.
bool TI_BVSeqIterator::GoToSlice(int slice) {
  if (slice >= volume->GetZ()) {
    SetExhausted();
    return false;
  }
  return Seek(std::max(slice, 0), 0, 0);
}

// Iterator over every voxel.

TI_BitVolIterator::TI_BitVolIterator(TI_BitVol* v, int x, int y, int z)
    : m_x(x), m_y(y), m_z(z), m_next(nullptr), m_bits(0), m_left(0), m_chunk(0), m_volume(v) {
  Update();
}

void TI_BitVolIterator::Update() {
  const int nx = m_volume->GetX();
  if (nx <= 0 || m_volume->GetY() <= 0 || m_volume->GetZ() <= 0) {
    m_next = nullptr;
    m_bits = 0;
    m_left = m_chunk = 0;
    return;
  }
  unsigned int* line = m_volume->GetLineAddress(m_y, m_z);
  m_bits = line[m_x >> 5] >> (m_x & 31);
  // Voxels left in this word, cut at the line's end: nx = 40 and m_x = 35 give min(29, 5) = 5.
  m_chunk = std::min(32 - (m_x & 31), nx - m_x);
  m_left = m_chunk;
  m_next = line + (m_x >> 5) + 1;
}

// Returns the voxel at the old position, then advances. After the last voxel it wraps to the
// volume's start without a signal, so the caller must count the steps.
int TI_BitVolIterator::operator++(int) {
  if (m_chunk <= 0) return 0;
  const int bit = static_cast<int>(m_bits & 1u);
  m_bits >>= 1;
  ++m_x;
  if (--m_left > 0) return bit;
  const int nx = m_volume->GetX();
  if (m_x < nx) {
    // m_x is a multiple of 32 here, so the new word needs no shift.
    m_bits = *m_next++;
    m_chunk = std::min(32, nx - m_x);
    m_left = m_chunk;
    return bit;
  }
  m_x = 0;
  if (++m_y >= m_volume->GetY()) {
    m_y = 0;
    if (++m_z >= m_volume->GetZ()) m_z = 0;
  }
  Update();
  return bit;
}
