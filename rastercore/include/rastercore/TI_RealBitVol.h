// A binary mask placed in patient space: a bit volume with the voxel box that says where
// its voxels lie. Boolean operations between masks on different grids resample the
// other mask into this mask's grid through the two boxes.
#pragma once

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Box.h>

class TI_Raster;

class TI_RealBitVol : public TI_BitVol {
public:
  // An empty mask on the box.
  explicit TI_RealBitVol(TI_Box* b);
  // A copy of v's bits placed on p.
  TI_RealBitVol(TI_PhysBox* p, TI_BitVol* v);
  // One slice from a raster (1-bit viewed in place, otherwise non-zero pixels set),
  // one millimetre per pixel.
  explicit TI_RealBitVol(TI_Raster* r);
  // Every s-th slice of v (shared, not owned), starting at slice (s - 1) / 2.
  TI_RealBitVol(TI_RealBitVol* v, int s);
  TI_RealBitVol(const TI_RealBitVol& o);
  TI_RealBitVol& operator=(TI_RealBitVol& o);
  ~TI_RealBitVol() override;

  using TI_BitVol::OrNot;
  // this = this OR NOT other, resampled.
  virtual TI_RealBitVol& OrNot(TI_RealBitVol& o);

  TI_Box* GetBox() { return &box; }
  void SetInfiniteDepth() { infinite_depth = true; }
  // The bit at a physical point; 0 outside the box.
  int RealGetBit(TI_3Vec* p);
  // Ball of radius millimetres about the physical centre.
  void RealSphere(float* centre, float radius);
  // Shrinks the mask to the set voxels plus margin voxels on each side.
  TI_RealBitVol& Tighten(int margin);
  // A new mask of half the resolution on the same physical extent (even voxel counts).
  TI_RealBitVol* Shrink();

  // Resampled boolean operations: voxels whose centre falls outside the other's box
  // stay as they are, except for &=, which clears them.
  TI_RealBitVol& operator|=(TI_RealBitVol& o);
  // interpolate 0: exactly |=; otherwise the trilinear sample thresholded at one half.
  TI_RealBitVol& Or(TI_RealBitVol& o, int interpolate);
  TI_RealBitVol& operator&=(TI_RealBitVol& o);
  TI_RealBitVol& operator-=(TI_RealBitVol& o);

protected:
  bool GetInfiniteDepth() const { return infinite_depth; }

  TI_Box box;
  bool infinite_depth;

private:
  enum class Op { kOr, kOrInterpolated, kOrNot, kAnd, kAndNot };
  void Combine(TI_RealBitVol& o, Op op);
};
