// The sectional (cross-section) window of the vessel analysis's second step. The MPR
// group of the workspace binds the section to the analysis' shared position, so this
// window shows the active cross-section; on it the manager draws the lumen contour, the
// two diameters and their values, and the trace of the curved plane. Mode 200 corrects
// the contour by a freehand line; a control-drag moves the vessel's threshold. The zoom
// frames the vessel's largest diameter and the windowing centres on its contrast.
#pragma once

#include <memory>

#include <lumentrack/VA_BaseParams.h>
#include <reslicer/MPR_SectionalWndManager.h>

class VA_GE_VesselContour;
class VA_GE_VesselDiameter;

// The mode of the manual contour correction (beyond the MPR modes).
constexpr int kVA_ModeCorrectContour = 200;

class VA_SectionalWndManager : public MPR_SectionalWndManager {
 public:
  VA_SectionalWndManager();
  VA_SectionalWndManager(const VA_SectionalWndManager&) = default;
  VA_SectionalWndManager& operator=(const VA_SectionalWndManager&) = default;
  ~VA_SectionalWndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  // Reset windowing answers here; command 10 is swallowed; the rest as the MPR section.
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;
  void Initialize() override;
  // Zoom so that the vessel's largest diameter spans 1/1.2 of the smaller side; windowing.
  void ResetAll() override;
  void GUIReset() override;
  // Centre at the vessel's contrast, width 800.
  void ResetWindowing() override;
  // A control-drag in the user mode moves the current vessel's threshold (measuring only
  // the shown section until the drag ends).
  bool MyMouseMove(const Dsp_MouseMode& mode, CPoint point) override;
  // The release of the left button ends a threshold drag and a correction line.
  bool MyMouseButton(int button, bool down, CPoint point) override;
  using MPR_SectionalWndManager::MoveParallel;
  // The wheel moves the section the other way than in the MPR workspace.
  void MoveParallel(int delta) override;
  void SetMode(int mode) override;
  int GetMode() override;
  // A double click does not move the section here.
  void MoveToPoint(TI_3Vec) override {}

  // The parameters of the vessel analysis above the MPR group.
  std::shared_ptr<VA_BaseParams> GetVACommonParams();

 protected:
  void ResetMode() override;
  void AddRefPoint(GE_Manager*) override {}
  void AddModesMenu(GE_Manager* elements) override;
  void AddOrientationMenu(GE_Manager*) override {}

 private:
  static bool ModesCallback(void* user, GE_Base* element);
  // Ends the current vessel's threshold drag, if one runs, and redraws every view.
  void EndThresholdDrag();

  VA_GE_VesselContour* m_contour = nullptr;       // owned by the window's element manager
  VA_GE_VesselDiameter* m_shortAxis = nullptr;    // idem
  VA_GE_VesselDiameter* m_maxDiameter = nullptr;  // idem
};
