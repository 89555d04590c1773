// The window manager of a 3D view (layout types "MIP", "Sum" and "VolR"): it owns the
// view's parameters, hosts its image window, turns a left drag into a rotation of the
// view (zoom, pan and windowing come from the display framework's drags), zooms with the
// wheel, cuts the current tissue with the volume-of-interest tools and answers the 3D
// toolbar actions through its applier.
#pragma once

#include <tissue3d/DDD_Params.h>

#include <raycaster/Vol_WndManager.h>

#include <memory>
#include <string>
#include <vector>

class DDD_GrpManager;
class GE_Manager;
class TI_VolData;

// Mouse modes of the 3D windows (the framework's numbers where it has them).
enum DDD_MouseMode : int {
  DDD_MOUSE_NEUTRAL = 0,     // the left button turns the view
  DDD_MOUSE_ZOOM = 8,
  DDD_MOUSE_WINDOWING = 9,
  DDD_MOUSE_PAN = 10,
  DDD_MOUSE_ROTATION = 11,   // "ACTION_ROTATION_3D": the left button turns the view
  DDD_MOUSE_VOI_RECT_KEEP = 20,
  DDD_MOUSE_VOI_RECT_REMOVE = 21,
  DDD_MOUSE_VOI_FREEHAND_KEEP = 22,
  DDD_MOUSE_VOI_FREEHAND_REMOVE = 23,
};

class DDD_WndManager : public Vol_WndManager {
 public:
  // type: "MIP", "Sum" or "VolR".
  explicit DDD_WndManager(const std::string& type);
  ~DDD_WndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  std::shared_ptr<Dsp_Params> GetParams() override { return m_params; }
  std::shared_ptr<DDD_Params> GetDDDParams() const { return m_params; }
  Vol_Params* GetVolParams() override { return m_params.get(); }
  // Creates the window (a DDD_VolRWindow for "VolR", else a DDD_MIPWindow).
  void Initialize() override;
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  bool MyMouseMove(const Dsp_MouseMode& mode, CPoint point) override;
  bool MyMouseButton(int button, bool down, CPoint point) override;
  bool MyMouseWheel(unsigned flags, short delta, CPoint point) override;
  void ResetAll() override;
  void ResetWindowing() override;
  void FitToWindow() override;

  // The volume of the 3D group above (null while it has none).
  TI_VolData* GetShownVolume();
  DDD_GrpManager* GetDDDGroup();
  GE_Manager* GetGEM();
  bool IsVolR() const { return m_type == "VolR"; }
  const std::string& GetTypeName() const { return m_type; }
  // Orients the view: 0 axial from below, 1 axial from above, 2 sagittal from the
  // patient's left, 3 from the right, 4 coronal from the front, 5 from the back.
  void GUIResetDir(int direction) override;
  // The tissue keeps (or loses) the voxels that the view shows inside the polygon of
  // window pixels; false when there is no volume, tissue or picture yet.
  bool CutVolumeOfInterest(const std::vector<CPoint>& polygon, bool keep);

  // The outline the volume-of-interest tool is drawing (window pixels): the freehand path
  // so far, or the rectangle from the press to the pointer; empty when no such drag runs.
  std::vector<CPoint> GetVoiOutline() const;

  // Which picture of a 3D export turn the window shows (layout types "ExportDDDFirst",
  // "ExportDDDMain", "ExportDDDLast"); kNoExportPicture for the other 3D windows.
  enum ExportPicture : int { kNoExportPicture = -2, kExportFirst = -1, kExportMain = 0, kExportLast = 1 };
  ExportPicture GetExportPicture() const { return m_exportPicture; }
  void SetExportPicture(ExportPicture which) { m_exportPicture = which; }

 private:
  // Moves the picture with a pan drag to point (window pixels); false before a press.
  bool PanTo(CPoint point);

  std::string m_type;
  std::shared_ptr<DDD_Params> m_params;
  std::vector<CPoint> m_voiPath;  // the outline drawn with a VOI tool, window pixels
  CPoint m_voiPointer;            // where the pointer is during that drag
  ExportPicture m_exportPicture = kNoExportPicture;
};
