// A bit volume that stores only a box around the set voxels of a larger volume, with the
// box's offset and the larger volume's dimensions. The queries the bit-volume algorithms
// make through the virtual table (bounding rectangle and box, iterator, slab splitting)
// answer in the larger volume's coordinates, so those algorithms work on it unchanged.
#pragma once

#include <cstdint>

#include <rastercore/TI_BitVol.h>

class TI_TightBitVol : public TI_BitVol {
public:
  // The box around source's set voxels grown by margin and clamped to source's extent.
  TI_TightBitVol(TI_BitVol* source, int margin);
  // A clear tight volume of that size at that offset in a volume of dimensions full.
  TI_TightBitVol(const int size[3], const int offset[3], const int full[3]);
  // margin < 0: an exact copy; otherwise source's stored box grown by margin (z only
  // when it has more than one slice), clamped to the larger volume, with its bits.
  TI_TightBitVol(TI_TightBitVol* source, int margin);
  TI_TightBitVol(const TI_TightBitVol& o);
  TI_TightBitVol& operator=(const TI_TightBitVol& o);
  ~TI_TightBitVol() override;

  // Rebuilds this volume around source's set voxels, keeping the larger dimensions; the
  // corner found is added to the offsets already held.
  void TightenAround(TI_BitVol* source, int margin);

  TI_BitVol* Clone() const override;
  TI_BitVol* EmptyClone() const override;
  TI_BVSeqIterator* CreateIterator() override;
  // The stored box's rectangle, not the set voxels'.
  void CalcBoundingRect(TI_Rect* rect) override;
  // The stored box in the larger volume's coordinates.
  void CalcBoundingBox(int* size, int* origin) const override;
  // (0, nz - 1) in the stored box's own z.
  void CalcZLimits(int* out) const override;
  // The base's lines moved to the larger volume's z.
  int* ComputeSplittingLines(int count) const override;

  int32_t offsetX, offsetY, offsetZ;
  int32_t fullX, fullY, fullZ;

private:
  // Stores the bits of source from its voxel `from` on, in a clear box of `size`.
  void Store(TI_BitVol* source, int margin, const int* size, const int* from);
};

// Sequential iterator whose position is always in the larger volume's coordinates.
class TI_TBVSeqIterator : public TI_BVSeqIterator {
public:
  explicit TI_TBVSeqIterator(TI_TightBitVol* v);
  TI_TBVSeqIterator(const TI_TBVSeqIterator&) = default;
  TI_TBVSeqIterator& operator=(const TI_TBVSeqIterator&) = default;
  ~TI_TBVSeqIterator() override {}

  bool operator++(int) override;
  bool GoToSlice(int z) override;

  int32_t offsetX, offsetY, offsetZ;

private:
  void AddOffsets(int sign);
};
