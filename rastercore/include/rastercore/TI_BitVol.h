// One-bit mask volumes: nx × ny × nz voxels packed into 32-bit words, one word array per
// slice. Voxel x of a line is bit x mod 32 (least significant first) of word x / 32 of
// the line; a line is (nx + 31) / 32 words and a slice ny lines one after the other.
// The bits of a line's last word past nx are the tail bits: never voxels, but read and
// written by some word-parallel operations; the clean flag tells that they are all 0.
// Each owned slice has 4 spare words before and after it so that word-neighbour reads
// at a slice's ends stay inside the allocation. Coordinates are not checked unless an
// operation's name says Safe or its description says it clips.
#pragma once

#include <cstdint>
#include <vector>

class TI_3Vec;
class TI_Rect;
class TI_Raster;
class TI_VolData;
class TI_BVSeqIterator;

class TI_BitVol {
public:
  // Empty volume: no slices.
  TI_BitVol();
  // Owned slices of that size, all bits 0; not marked clean.
  TI_BitVol(int nx, int ny, int nz);
  explicit TI_BitVol(const int* dims);
  // Deep copy of dimensions and words; not marked clean.
  TI_BitVol(const TI_BitVol& src);
  // View on every step-th slice of src, starting at slice (step - 1) / 2; the slices
  // stay src's (not owned), nz = src.nz / step.
  TI_BitVol(const TI_BitVol* src, int step);
  // One-slice mask of a raster: a 1-bit raster is viewed in place (its rows must be laid
  // out as bit-volume lines); other depths give an owned, cleared volume of
  // (width + 2 marginX) × (height + 2 marginY) with the pixels that pass set.
  TI_BitVol(TI_Raster* raster, int threshold, int marginX, int marginY);

  virtual TI_BitVol* Clone() const;
  // Same dimensions; contents left for the caller to overwrite.
  virtual TI_BitVol* EmptyClone() const;
  // A new iterator on the first set voxel; the caller deletes it.
  virtual TI_BVSeqIterator* CreateIterator();
  virtual ~TI_BitVol();
  // Word-wise OR with the complement of o (same dimensions).
  virtual TI_BitVol& OrNot(const TI_BitVol& o);
  // Smallest rectangle holding the set voxels of all slices; clears the tail bits first.
  virtual void CalcBoundingRect(TI_Rect* rect);
  // Extent and lowest corner of the set voxels; all six 0 when empty.
  virtual void CalcBoundingBox(int* size, int* origin) const;
  // First and last slice holding a non-zero word; -1, -1 when empty.
  virtual void CalcZLimits(int* out) const;
  // count + 1 slice boundaries over the non-empty slices; the caller deletes[] them.
  virtual int* ComputeSplittingLines(int count) const;

  TI_BitVol& operator=(const TI_BitVol& src);
  // Reallocates (contents undefined) unless the dimensions are already these.
  void Resize(int nx, int ny, int nz);

  // Dimensions and raw access.
  int* GetDims() { return m_dims; }
  const int* GetDims() const { return m_dims; }
  int GetX() const { return m_dims[0]; }
  int GetY() const { return m_dims[1]; }
  int GetZ() const { return m_dims[2]; }
  int GetLineWords() const { return m_lineWords; }
  int GetSliceWords() const { return m_sliceWords; }
  unsigned int* GetSliceP(int z) const { return m_slices[z]; }
  unsigned int* GetLineAddress(int y, int z) const { return m_slices[z] + y * m_lineWords; }
  unsigned int GetWord(int x, int y, int z) const { return GetLineAddress(y, z)[x >> 5]; }
  int GetBit(int x, int y, int z) const { return (GetWord(x, y, z) >> (x & 31)) & 1; }
  int FastGetBit(int x, int y, int z) const { return GetBit(x, y, z); }
  unsigned int FastGetBitMSB(int x, int y, int z) const { return (GetWord(x, y, z) << (31 - (x & 31))) & 0x80000000u; }
  int SafeGetBit(int x, int y, int z) const { return Inside(x, y, z) ? GetBit(x, y, z) : 0; }
  void SetBitOn(int x, int y, int z) { GetLineAddress(y, z)[x >> 5] |= 1u << (x & 31); }
  void SetBitOff(int x, int y, int z) { GetLineAddress(y, z)[x >> 5] &= ~(1u << (x & 31)); }
  void SafeSetBitOn(int x, int y, int z) {
    if (Inside(x, y, z)) SetBitOn(x, y, z);
  }
  void SafeSetBitOff(int x, int y, int z) {
    if (Inside(x, y, z)) SetBitOff(x, y, z);
  }
  // Voxels x0..x1 (inclusive) of line y of slice z; nothing when x1 < x0.
  void SetLineOn(int x0, int y, int z, int x1);
  void OneLine(int x0, int y, int z, int x1) { SetLineOn(x0, y, z, x1); }
  void SetLineOff(int x0, int y, int z, int x1);
  // Clears the inclusive box; nothing for an empty range.
  void ZeroSubBlock(int x0, int x1, int y0, int y1, int z0, int z1);
  bool IsClean() const { return m_clean || (m_dims[0] & 31) == 0; }
  void Debug() const;

  // Whole-volume operations.
  void Clear();
  // Every voxel set, tail bits 0.
  void Unclear();
  // Every voxel inverted; tail bits keep their value.
  void Negate();
  TI_BitVol& operator|=(const TI_BitVol& o);
  TI_BitVol& operator&=(const TI_BitVol& o);
  // Removes o's voxels.
  TI_BitVol& operator-=(const TI_BitVol& o);
  // Set bits of every word, tail bits included.
  unsigned CountBits() const;
  // Voxels set both here at (x, y, z) and in other at (x - dx, y - dy, z - dz).
  unsigned CountOverlapBits(TI_BitVol* other, int dx, int dy, int dz) const;
  // this(x, y, z) = src(x + ox, y + oy, z + oz) over the part both cover.
  void CopySubVolume(TI_BitVol* src, const int* origin);
  // Sets each voxel whose 16-bit value at the same position of data is greater than
  // threshold; prints how many are.
  void Thresh(TI_VolData* data, int threshold);
  // Trilinear mask value at a position with 18 fraction bits (voxel centres at k + 0.5),
  // compared with a level in the same format: 1 when at least the level.
  int TriLinGetBit(int x, int y, int z, int level) const;
  // New volume of half the dimensions, each voxel the OR of its 2 × 2 × 2 block.
  TI_BitVol* Shrink() const;
  // n = 0: tail bits cleared; n >= 1: also every voxel within n of a face.
  void ClearBoundary(int n);
  // count volumes (delete[] by the caller) holding consecutive z ranges of this one.
  TI_BitVol* Split(int count);
  // This becomes src with x and y exchanged.
  void XYTranspose(TI_BitVol* src);

  // Morphology, fills and connected components.
  void ErodeX();
  void DilateX();
  // Erosion of src by the 5-voxel cross of each slice.
  void ErodeXY(TI_BitVol* src);
  // Erosion and dilation by the 7-voxel 3D cross; along z the end slices are their own
  // neighbours. The in-place forms replace the slice buffers.
  void Erode6(TI_BitVol* src);
  void Erode6();
  void Dilate6(TI_BitVol* src);
  void Dilate6();
  // 4-connected flood fill of the clear voxels of slice z around (x, y); the tail bits
  // are walls. Returns the number of bits set (the seed counts even when it was set).
  unsigned Fill2D(int x, int y, int z);
  // Keeps only the 4-connected component of slice z that holds (x, y).
  void CC2D(int x, int y, int z);
  // New one-slice volume with the largest 4-connected component of the slice.
  TI_BitVol* GetLargestCC2D(int slice) const;
  // Bounding rectangle of the largest component of slice 0; consumes the volume.
  void GetLargestCCBoundingRect(TI_Rect* rect);
  // New volume: every slice with its enclosed holes filled.
  TI_BitVol* GetSlicewiseSimplyConnected() const;
  // Writes value into slice 0 inside (or outside) a convex polygon of n points; returns
  // the number of voxels written.
  int Fill2DPolygon(int n, TI_3Vec* points, bool value, bool inside);

  // Shapes and measures.
  // Axis-aligned ellipsoid; ry < 0 means rx, rz < 0 means rx.
  void Sphere(float* centre, float rx, float ry = -1.0f, float rz = -1.0f);
  // Voxels within radius of the infinite line through point along axis (four floats).
  void Cylinder(float* point, float* axis, float radius);
  // Solid cone from the apex to the base disc of radius centred at base.
  void Cone(TI_3Vec apex, TI_3Vec base, float radius);
  // Digital 3D line; margin (may be null) keeps the points that far inside the faces.
  void DrawLine(TI_3Vec from, TI_3Vec to, int* margin);
  // Mean voxel centre; (-1, -1, -1) when empty.
  TI_3Vec CenterOfMass() const;
  // Runs of set voxels as (start x, line, length) triples, all slices after each other.
  std::vector<short> GetSegments() const;
  // Outer contour of the first component of slice 0 as (x, y) pairs; the caller deletes it.
  std::vector<short>* Extract2DContour() const;

protected:
  // Frees owned slices and the table and makes a table of nz entries; with withSlices
  // the slices are allocated (cleared) and owned, otherwise left for the caller.
  void Allocate(bool withSlices);
  // this(x0 + j, y0 + i, z) = src(y0 + i, x0 + j, z), 0 <= j < w, 0 <= i < h.
  void transpose_block(const TI_BitVol* src, int z, int x0, int y0, int w, int h);

  bool Inside(int x, int y, int z) const {
    return x >= 0 && y >= 0 && z >= 0 && x < m_dims[0] && y < m_dims[1] && z < m_dims[2];
  }
  // Bits of the last word of a line that are voxels (all ones when nx is a multiple of 32).
  unsigned int LastWordMask() const { return (m_dims[0] & 31) ? (1u << (m_dims[0] & 31)) - 1u : ~0u; }
  // Slice buffers with 4 spare words on each side; the pointer is to word 0.
  static unsigned int* NewSlice(int sliceWords, bool clear);
  static void FreeSlice(unsigned int* slice);
  void FreeSlices();
  // Owned slices for the current dimensions whose contents the caller overwrites.
  void AllocateUncleared();
  // Fills the table's entries with owned slices; frees them all if one allocation fails.
  void AllocateSlices(bool clear);

  int32_t m_dims[3];
  unsigned int** m_slices;
  int32_t m_nSlices;
  int32_t m_lineWords;
  int32_t m_sliceWords;
  bool m_ownsSlices;
  bool m_clean;

private:
  // The flood fill without the argument checks and without touching the clean flag.
  unsigned FillSlice(int x, int y, int z);
  bool FillAccepts(int x, int y, int z) const;
  template <bool kErode>
  void Morph6(const TI_BitVol* src);
  template <bool kErode>
  void MorphX();
  // The 3D-cross morphology into new slice buffers that then take the old ones' place
  // (copied back into the slices of a view).
  template <bool kErode>
  void Morph6InPlace();
  int fill_horizontal_trapeze(TI_3Vec a0, TI_3Vec a1, TI_3Vec b0, TI_3Vec b1, bool value, bool inside);
};

// Visits the set voxels in raster order (slice, line, x). Exhausted when x = y = z = -1.
// Tail bits are never reported.
class TI_BVSeqIterator {
public:
  explicit TI_BVSeqIterator(TI_BitVol* volume);
  TI_BVSeqIterator(const TI_BVSeqIterator&) = default;
  TI_BVSeqIterator& operator=(const TI_BVSeqIterator&) = default;
  virtual ~TI_BVSeqIterator() {}

  // Moves to the next set voxel; true when it is the x + 1 neighbour on the same line.
  virtual bool operator++(int);
  // First set voxel of slice z or of a later slice; false and exhausted when none.
  virtual bool GoToSlice(int z);

  int GetX() const { return x; }
  int GetY() const { return y; }
  int GetZ() const { return z; }

  int32_t x;
  int32_t y;
  int32_t z;

protected:
  // Positions on the lowest set voxel at or after bit `bit` of word `wordIndex` of slice
  // `slice`, searching the following words and slices; exhausted when none.
  bool Seek(int slice, int wordIndex, int bit);
  void SetExhausted();
  unsigned int Load(int slice, int wordIndex) const;

  unsigned int* word;
  unsigned int bits;
  TI_BitVol* volume;
};

// Reads every voxel in raster order and wraps to (0, 0, 0) after the last one.
class TI_BitVolIterator {
public:
  TI_BitVolIterator(TI_BitVol* volume, int x, int y, int z);
  TI_BitVolIterator(const TI_BitVolIterator&) = default;
  TI_BitVolIterator& operator=(const TI_BitVolIterator&) = default;
  ~TI_BitVolIterator() {}

  int operator*() const { return static_cast<int>(m_bits & 1u); }
  // The bit at the current position; then moves to the next voxel.
  int operator++(int);
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  int GetZ() const { return m_z; }

protected:
  // Loads the word holding the current position.
  void Update();

  int32_t m_x;
  int32_t m_y;
  int32_t m_z;
  unsigned int* m_next;
  unsigned int m_bits;
  int32_t m_left;
  int32_t m_chunk;
  TI_BitVol* m_volume;
};
