// Geometric base of the volume projections: the viewing transform factored into a
// shear of the slices along the principal axis into an intermediate image and one 2D
// warp of that image into the output raster. Derived classes project (maximum, sums,
// compositing); the base owns the matrices, the layout choice, the intermediate rasters
// and the volume, mask and clipping inputs.
#pragma once

#include <cstdint>
#include <memory>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Vec.h>

class TI_VolData;
class TI_RealBitVol;
class TI_ClippingBoundsManager;

class TI_ShearWarp {
public:
  bool m_bFastProjection;           // true: project the given volume; false: the refined working volume
  // A projection of the given volume that an interrupt request of its thread control
  // stops between bands of rows, as that of the working volume always is: for a pass in
  // the background that the user-interface thread stops at the next mouse move.
  bool m_bInterruptible;
  int m_nRefineFactor;              // voxel-count factor of the working volume
  float* m_pZoom;                   // caller-owned zoom factor
  float m_vShift[3];                // added to a physical point before the rotation
  TI_Mat m_matPhysToScreen;         // physical mm to output pixels
  TI_Mat m_matRotation;             // the rotation with the shift, unscaled
  TI_Raster* m_pOutRaster;          // caller-owned output raster
  TI_Raster m_ShearRaster[8];       // intermediate images, one per alignment phase
  std::shared_ptr<TI_RealBitVol> m_spMask;  // optional voxel mask in the stored layout
  int m_nShearPixelWords;           // 16-bit words per intermediate pixel: 1, 2 or 4
  TI_Mat m_matShear;                // sheared-box voxels to intermediate image
  TI_Mat m_matShearToScreen;        // intermediate image to output raster
  TI_Box m_ShearBox;                // stored-layout box, principal axis third
  int m_bTransposed;                // the transposed slices and box are used
  int m_nShearCase;                 // 1: principal axis is the slice axis; 2: in the slice plane
  int m_nPrincipalAxis;             // volume axis most parallel to the view
  TI_Multithread m_MT;              // interrupt source
  TI_VolData* m_pVolData;           // the given volume
  TI_VolData* m_pWorkVolData;       // owned working volume (geometry of the slow paths)
  TI_ClippingBoundsManager* m_pClippingBoundsManager;  // owned
  bool m_bDummyProjection;          // compute the shear only
  bool m_bMinAsBackground;          // warp background is the volume minimum

  TI_ShearWarp();
  TI_ShearWarp(const TI_ShearWarp& o);
  TI_ShearWarp& operator=(const TI_ShearWarp& o);
  virtual ~TI_ShearWarp();

  void SetVolData(TI_VolData* v);
  void DeleteVolData();
  TI_VolData* GetVolData();
  TI_Box* GetBox();
  short** GetSlices();
  short* CalcClippingBounds();
  void CalcRasterSize(float aspect);
  virtual void CalcTransFromRot(TI_Mat& rotation);
  virtual void CalcShearTrans(bool reallocate, bool allPhases);
  virtual void ProjectShear();
  virtual void UnShear();
  virtual TI_3Vec Relate(TI_3Vec point, TI_3Vec direction);
  TI_Mat GetShearToScreenMat() const { return m_matShearToScreen; }
  bool IsTransposed() const { return m_bTransposed != 0; }
  TI_Multithread* GetMT() { return &m_MT; }
  TI_ClippingBoundsManager* GetClippingBoundsManager() { return m_pClippingBoundsManager; }
  int GetShearRasterWidthInPixels() const;
  void SetDummyProjection(bool on) { m_bDummyProjection = on; }
  void UseMinimumVolDataValueAsBackground() { m_bMinAsBackground = true; }
  // The mask in the layout of the slices projected (GetSlices): the given mask itself, or,
  // while the transposed slices are used, a copy of it with x and y exchanged on the
  // transposed box, made again only when the mask or its bits changed. A mask that does
  // not fit the stored volume is handed on as it is (the projections refuse it). Null
  // without a mask.
  TI_RealBitVol* GetLayoutMask();

protected:
  // True when a volume with voxels, an output raster and a zoom are set and the shear
  // box has at least two slices along its third axis: the projections need all of it.
  bool CanProject();

  virtual void CalcProjDir();
  virtual void MergeRastersP3(TI_Raster* r);
  virtual void SumRastersP3(TI_Raster* r);

private:
  void CopyFrom(const TI_ShearWarp& o);

  // The transposed copy of the mask, the mask it was made from and a digest of its bits.
  std::shared_ptr<TI_RealBitVol> m_spTransposedMask;
  std::weak_ptr<TI_RealBitVol> m_wpTransposedFrom;
  uint64_t m_nTransposedDigest = 0;
};

// Refinement by two of the save-memory paths: a stored row of n values into 2n values
// (odd elements the rounded-down average of their neighbours, the last two equal).
void TI_RefineRow(const short* src, int n, short* dst);
// Each byte of a mask row with every bit doubled: a table of 256 words, built once.
const uint16_t* TI_BitDoublingTable();
