// The reformatting engine: samples a 16-bit voxel volume on a plane, as a thick slab
// around it (average, maximum or minimum) or along a curve into a caller-owned 16-bit
// raster. The caller writes the public members, calls CalcRaster or CalcCurved and
// reads back m_OutRect. Outputs hold the volume's stored values (no rescale, no window).
#pragma once

#include <vector>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_Vec.h>

class TI_VolData;
class TI_ISpline;

class TI_MPR {
public:
  TI_Mat m_matPlane;          // physical mm to plane mm (x, y in the plane, z along its normal)
  TI_Box m_OutBox;            // output raster geometry in plane coordinates (nx × ny × 1)
  TI_VolData* m_pVolData;     // sampled volume, not owned
  TI_Box m_VolBox;            // the volume's box as the caller places it
  short* m_pOut;              // nx × ny output pixels, not owned
  float m_fThickness;         // planar: slab thickness (≤ 0 single slice); curved: half-thickness
  int m_nInterpolation;       // 0 nearest neighbour, 1 trilinear
  int m_nCurveMode;           // curved: 1 fill mode, otherwise square pixels
  bool m_bQuick;              // quick pass: reduced intermediate raster, no interrupt polling
  TI_Multithread m_MT;        // interrupt source of the slab and curved loops
  bool m_bMIP;                // slab by maximum
  bool m_bMinIP;              // slab by minimum (when not m_bMIP)
  float m_fMMPerColumn;       // curved: millimetres per curve sample
  bool m_bNoInterrupt;        // slab loops never poll for interruption
  TI_Rect m_OutRect;          // output pixels that received samples
  bool m_bKeepOrientation;    // curved: no automatic transposition or flips
  float m_fRotAngle;          // quick path: in-plane rotation
  TI_Mat m_matRotPlane;       // quick path: physical to rotated plane coordinates
  TI_Box m_WorkBox;           // quick path: intermediate raster geometry
  float m_fAvgScale;          // slab average: 1 / sample count
  int m_nMainAxis;            // slab: volume axis stepped one voxel per sample
  short* m_pWork;             // quick path intermediate raster, owned
  int m_nWorkSide;            // side the intermediate buffer can hold

  TI_MPR();
  // A copy owns its own intermediate buffer.
  TI_MPR(const TI_MPR& o);
  TI_MPR& operator=(const TI_MPR& o);
  ~TI_MPR();

  void CalcRaster();
  void CalcCurved(TI_ISpline* curve);
  // Physical point to curved-raster coordinates (inverse false) or back (inverse true).
  TI_3Vec Phys2Screen(TI_ISpline* curve, TI_3Vec p, bool inverse);

  // Slab step and half count (public for the slab's own callers and tests).
  int CalcZVec(TI_3Vec* step);

  // Slab row kernels, 18-bit fixed point: count pixels of samples each.
  void CalcLineMIP(int count, int samples, short* dst, int x, int y, int z, int sx, int sy, int sz, int px,
                   int py, int pz);
  void CalcLineMin(int count, int samples, short* dst, int x, int y, int z, int sx, int sy, int sz, int px,
                   int py, int pz);
  void CalcLineMIPRays(int count, int samples, short* dst, int x, int y, int z, int sx, int sy, int sz, int px,
                       int py, int pz);

private:
  void CalcRotation();
  void PrepareCBounds(short* bounds, float offset, bool init);
  void CalcImageNN(short* bounds);
  void CalcImageTriLin(short* bounds);
  void CalcImageAvgTriLin(short* bounds, int half, float* step);
  bool VolumeUsable() const;
  void SetOutRectFromBounds(const short* bounds);

  // Geometry of a curved reformat, shared by CalcCurved and Phys2Screen.
  struct CurveLayout {
    bool transpose = false, hflip = false, vflip = false;
    int T = 0, W = 0, N = 0, V = 0, Y = 0;
    float K = 0.0f, mmPerSample = 0.0f, O = 0.0f;
    std::vector<float> lo, hi;  // per-sample extents along the normal, mm
  };
  bool CurveLayoutFor(TI_ISpline* curve, CurveLayout* L);
};
