// The source stage of every planar MPR pipeline: it places the window's plane (normal,
// in-plane axes, reference point, zoom and pan of the MPR parameters) over the volume and
// lets the volume core's reformatting engine (TI_MPR) sample it into a 16-bit signed
// raster, as a thin slice or a thick slab (average, maximum, minimum). The image-to-screen
// matrix it keeps is the physical-to-raster matrix (millimetres to output pixels).
#pragma once

#include <reslicer/MPR_Params.h>

#include <stagechain/RPL_ZoomPan.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_Vec.h>

#include <memory>

class TI_VolData;

// Extra parameter kinds answered by the MPR stages.
enum : int {
  MPR_PARAM_PHYS_BOX = 7,   // TI_PhysBox: the output area in physical space
  MPR_PARAM_DATA_RECT = 8,  // int[4]: the part of the raster that lies inside the volume
};

class MPR_RPL_Stage : public RPL_ZoomPan {
 public:
  explicit MPR_RPL_Stage(RPL_Stage* input = nullptr);
  // Copies share the parameters; only clones own their volumes.
  MPR_RPL_Stage(const MPR_RPL_Stage& other);
  MPR_RPL_Stage& operator=(const MPR_RPL_Stage& other);
  ~MPR_RPL_Stage() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  bool GetParam(RPL_ParamType kind, void* p) override;
  bool IsUpToDate() override;
  // The stamp of the parameters this view reads (its plane, its role's protocol values).
  int CurrentParamsID() override;
  // A frozen copy for an export: own copies of the volumes, own parameters (recentring
  // state 3) and an output area sampled at the volume's finest spacing.
  RPL_Stage* Clone() override;
  TI_VolData* GetVolData(int i) override;
  void DisableInterrupts() override { m_interruptsDisabled = true; }
  void Work(int i) override;
  void GetAutoDeterminedOutputRaster(TI_Raster* r) override;

  void SetParams(std::shared_ptr<MPR_Params> params) { m_params = std::move(params); }
  const std::shared_ptr<MPR_Params>& GetParams() const { return m_params; }
  void SetVolData(TI_VolData* vol);
  // A window that takes over a reference-point move without reslicing keeps its stamp.
  void ValidateRefPoint() { ++m_validation; }
  void CalcScreenRefPoint();
  const TI_3Vec& GetScreenRefPoint() const { return m_screenRefPoint; }
  void SetScreenRefPoint(const TI_3Vec& p) { m_screenRefPoint = p; }
  const TI_Mat& GetPhys2Plane() const { return m_phys2Plane; }
  const TI_Mat& GetPhys2Raster() const { return m_i2s; }
  const TI_Box& GetOutBox() const { return m_outBox; }
  // The area the view shows on its plane (plane coordinates, one pixel a screen pixel): the
  // output box of its last reslice, which a clone keeps while it samples its own box.
  const TI_Box& GetViewBox() const { return m_viewBox; }
  const TI_Rect& GetDataRect() const { return m_dataRect; }

  // The reslice of volume slot `slot` into `out` (width x height pixels, row 0 first) at
  // pipeline quality `quality` (0 quick, 1 full). False, with `out` untouched, when there
  // is nothing to show: no volume or parameters, a size not yet known, a negative zoom,
  // or a plane without direction. A plane that misses the volume leaves an empty data
  // rectangle and `out` filled with the volume's lowest value.
  bool Reslice(int slot, short* out, int width, int height, int quality);

  // The plane's axes as the reslice takes them: the stored first axis when the orientation
  // is fixed, else the axis rule of the normal; then the horizontal and vertical obliques'
  // own normals. False when the normal (or the fixed first axis) has no direction.
  // With `store` the first axis in use replaces the stored one; only the user-interface
  // thread stores it (the full-quality pass runs in the background while that thread
  // reads the shared parameters, and the quick pass has stored the same axis before it).
  static bool PlaneAxes(MPR_Params& params, TI_3Vec* x, TI_3Vec* y, TI_3Vec* n, bool store = true);

  // The next slab tried for a stack plane near the volume's end whose slab of `asked` mm
  // passes it (no pixel has its whole slab inside): half of `current`, then the plane alone
  // (0) once below a quarter of the asked slab or half the volume's slice thickness.
  static float ThinnerSlab(float current, float asked, float sliceThickness);

 protected:
  // What Work computes into a packed 16-bit raster: the planar reslice here.
  virtual bool Sample(int slot, short* out, int width, int height, int quality) {
    return Reslice(slot, out, width, height, quality);
  }

  TI_VolData* m_vol[2] = {nullptr, nullptr};
  std::shared_ptr<MPR_Params> m_params;
  TI_3Vec m_screenRefPoint;
  TI_Mat m_phys2Plane;
  TI_Box m_outBox;
  TI_Box m_viewBox;
  // What the last work read of the plane and the protocol: the change stamps are summed, so
  // another protocol whose stamps sum lower (a clone chosen in the export dialog) could bring
  // the sum back to the recorded one while the plane changed.
  struct PlaneInputs {
    const void* protocol = nullptr;
    float start = 0.0f, end = 0.0f;
    unsigned int count = 0;
    TI_3Vec normal;
    bool operator==(const PlaneInputs& o) const {
      // The normal's direction only: its plane constant follows the reference point, whose
      // moves a window may take over without reslicing (ValidateRefPoint).
      return protocol == o.protocol && start == o.start && end == o.end && count == o.count && normal.x == o.normal.x &&
             normal.y == o.normal.y && normal.z == o.normal.z;
    }
  };
  PlaneInputs CurrentPlaneInputs() const;
  PlaneInputs m_inputsAtWork;
  int m_validation = 0;
  bool m_ownsVolumes = false;
  TI_Rect m_dataRect;
  bool m_interruptsDisabled = false;
};
