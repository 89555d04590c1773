// The image window of every MPR view and the layout record of an MPR window.
//
// MPR_WndLayout adds to the display framework's window layout the orientation of a
// reference window (0 axial, 2 sagittal, 4 coronal, 8 none) and the role queries of the
// MPR roles (1 main oblique .. 10 export stack window).
//
// MPR_Window owns the window's two reslice stages (slot 0 feeds the quick pipeline that
// renders on the user-interface thread while the mouse moves, slot 1 the full-quality
// pipeline whose heavy part runs on the tree's background worker and is finished on the
// user-interface thread at message 1036). Each pipeline is: reslice stage, MPR windowing
// (tinting what a volume of interest cuts away), graphic elements, blit. While the plane
// turns only the quick pass is drawn; a new move interrupts a full pass that is out of
// date (the background computation's interrupt request, which the reslice engine polls).
#pragma once

#include <reslicer/MPR_Params.h>

#include <raycaster/Vol_Window.h>
#include <viewgrid/Dsp_WndManager.h>

#include <rastercore/TI_Vec.h>

#include <memory>

class MPR_RPL_Stage;
class MPR_Windowing;
class TI_PhysBox;

class MPR_WndLayout : public Dsp_WndLayout {
 public:
  enum { kAxial = 0, kSagittal = 2, kCoronal = 4, kNone = 8 };

  MPR_WndLayout();
  MPR_WndLayout(const MPR_WndLayout& other);
  MPR_WndLayout& operator=(const MPR_WndLayout& other);
  Dsp_WndLayout& operator=(const Dsp_WndLayout& other) override;
  ~MPR_WndLayout() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Role 0, no orientation.
  void Initialize() override;
  void Copy(const Dsp_Layout& other) override;
  Dsp_Layout* Clone() override;
  // The role's name and the orientation's, through the diagnostics.
  void Debug() override;
  // The text Debug prints.
  std::string DebugText() const;

  int GetMajorRole() override;
  int GetMinorRole() override;
  bool IsRoleMain() override;
  bool IsRoleRef();
  bool IsRoleStack();

  int GetOrientation() const { return m_orientation; }
  void SetOrientation(int orientation) { m_orientation = orientation; }

 private:
  int m_orientation;
};

// What an MPR window asks of its window manager beyond the volume window manager: the
// wheel's two steps. The MPR window managers implement it.
class MPR_WheelTarget {
 public:
  virtual ~MPR_WheelTarget() = default;
  // Control + wheel: the slab thickness changes by the wheel delta.
  virtual void ChangeThickness(int delta) = 0;
  // The wheel: the plane moves along its normal (delta in wheel units, 120 a notch).
  virtual void MoveParallel(int delta) = 0;
};

class MPR_Window : public Vol_Window {
  DECLARE_DYNAMIC(MPR_Window)

 public:
  explicit MPR_Window(Dsp_WndManager* manager);
  ~MPR_Window() override;

  // The MPR parameters of the window manager (null when it has none).
  std::shared_ptr<MPR_Params> GetParams() const;
  // Reslice stage slot 0 (quick) or 1 (full quality); null before the pipeline exists.
  MPR_RPL_Stage** GetStage(int index) { return &m_stages[index & 1]; }
  MPR_Windowing* GetMPRWindowing(int index) const { return m_windowing[index & 1]; }

  // Stops a background pass, resizes, and re-centres the reference point in the window.
  void SetWinRasterSize(int cx, int cy) override;
  // A clone of the manager's data structure; the volume goes to both stages.
  void DataStructUpdate() override;
  // Pass 0 quick (user-interface thread), pass 1 full quality; see the file comment.
  bool Draw(int pass) override;
  // The base first; then Control changes the slab thickness, a held left button swallows
  // the turn, and otherwise the plane moves along its normal and the tree redraws.
  bool MyMouseWheel(UINT flags, short delta, CPoint point) override;
  // The largest millimetres per pixel at zoom 1 over the volume's three axial sections.
  void CalcZoom1MMPP() override;
  // Stops a background pass, then invalidates both reslice stages.
  void InvalidateEntirePipeline() override;
  // In the main window while a curve is drawn a double click ends the curve; otherwise
  // the planes move to the clicked point.
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  // Physical millimetres to raster pixels of stage 0 (identity without a stage).
  TI_Mat GetPhys2Screen() override;

  // Both stages take a reference-point move made by this window without reslicing.
  virtual void LocalRefPointModif();
  // Physical to plane coordinates of stage 0 (identity without a stage).
  virtual TI_Mat GetPhys2Plane();

  // The next render keeps the current images although the stamps moved by one.
  void ValidateMPRParams();
  // The curve point nearest to the reference point along the plane normal; `out` is left
  // alone without a curve.
  void CalcCurveNearestPoint(TI_3Vec* out);
  // Radiograph mode: the windowing turns the slab average into a projection image.
  void SetRadioMode(bool on);
  // The window keeps its pan: the reference point does not count as moved.
  void DoNotResetPan();
  // Millimetres per pixel at zoom 1 for the section across `direction` through the
  // volume's centre; -1 without a volume.
  float CalcDirZoom1MMPP(TI_3Vec direction);
  // Zoom and pan so that the plane's section of the volume fills the window.
  void FitToScreen();

  const TI_3Vec& GetLastNormal() const { return m_lastNormal; }

 protected:
  // Builds pipeline index (0 quick, 1 full quality) around the stage of that slot.
  void CreatePipeline(int index) override;
  // A new reslice stage of the window's kind (planar here).
  virtual MPR_RPL_Stage* NewStage();
  // Both reslice stages must work again (the caller has stopped the background pass or is it).
  void InvalidateStages();
  // Deletes pipeline index and forgets the stage it owned.
  void ReleasePipeline(int index);
  // The section of the volume box by the plane through `point` with normal `normal`, in
  // the axes (x, y): bounding box (min x, min y, max x, max y); false with 2 points or
  // fewer.
  bool SectionExtent(const TI_3Vec& point, const TI_3Vec& normal, const TI_3Vec& x, const TI_3Vec& y, float box[4]);

  MPR_RPL_Stage* m_stages[2];
  MPR_Windowing* m_windowing[2];  // owned by the pipelines
  TI_3Vec m_lastNormal;
  TI_3Vec m_lastRefPoint;
  bool m_radioMode;

 private:
  bool m_stageInPipeline[2];  // the slot's stage belongs to the pipeline of that index
};
