// The curved (panoramic) window of the analysis step: the curved reformat along the
// current vessel's centre line, stretched so that the image runs from the vessel's start
// (top) to its end (bottom), with lines at the key point and, in stenosis mode, at the
// stenosis ends that drag those sections along the vessel; the slab thickness, a scale,
// the algorithm menu and, with two vessels, the branch menu. A horizontal drag turns the
// panorama about the centre line.
#pragma once

#include <lumentrack/VA_BaseParams.h>
#include <lumentrack/VA_MPR_Appliers.h>

#include <reslicer/MPR_CurveWndManager.h>

#include <memory>

class GE_MultiChoiceMenu;
class GE_Scale;
class MPR_GE_Manager;
class VA_GE_SectionalOnCurve;

class VA_CurveWndManager : public MPR_CurveWndManager, public VA_BranchView {
 public:
  VA_CurveWndManager();
  VA_CurveWndManager(const VA_CurveWndManager&) = default;
  VA_CurveWndManager& operator=(const VA_CurveWndManager&) = default;
  ~VA_CurveWndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Family 4 type 0: the stenosis lines follow the mode; framework type 7: the vessel
  // windowing; the rest as in the MPR curve window.
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  // The standard elements, the thickness button, a scale, the algorithm menu, the branch
  // menu (two vessels) and the key point's line; once.
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;
  // The curve applier, the group's parameters shared (reference point and algorithm
  // local, slab the group's curve slab, fixed orientation, fit to the curve), the window;
  // it starts in panoramic rotation with the vessel windowing.
  void Initialize() override;
  // Centre: the vessel's intensity; width 800.
  void ResetWindowing() override;
  // In panoramic rotation a horizontal drag turns the centre line and the panorama by
  // dx / 100 radians; other drags as in the MPR windows.
  bool MyMouseMove(const Dsp_MouseMode& mode, CPoint point) override;
  // The active section's line moves to the point's height.
  void MoveToPoint(TI_3Vec point) override;
  using MPR_CurveWndManager::MoveParallel;
  // The shared position moves by -step / 10000, clamped to 0..1; the tree redraws.
  void MoveParallel(int step) override;
  void GUIReset() override { ResetWindowing(); }
  // The branch menu's state from the current vessel; nothing without the menu.
  void UpdateBranch() override;

  std::shared_ptr<VA_BaseParams> GetVACommonParams();
  void CreateHorizontalLine(MPR_GE_Manager* elements, VA_Point_Type type, bool semiDashed);
  void DeleteHorizontalLine(MPR_GE_Manager* elements, VA_Point_Type type);
  void UpdateStenosisMode();
  bool InterpretVACommand(Dsp_Command* command, bool onPath);
  // 1 ("Left") when the other point of the current vessel's pair lies at a greater x.
  int GetBranchSide();
  VA_GE_SectionalOnCurve* GetLine(VA_Point_Type type) const { return m_lines[type]; }
  GE_MultiChoiceMenu* GetBranchMenu() const { return m_branchMenu; }

 protected:
  // The panorama shows no reference point.
  void AddRefPoint(GE_Manager*) override {}

 private:
  static bool BranchMenuCallback(void* user, GE_Base* element);

  VA_GE_SectionalOnCurve* m_lines[4] = {nullptr, nullptr, nullptr, nullptr};
  GE_MultiChoiceMenu* m_branchMenu = nullptr;  // owned by the window's element manager
  GE_Scale* m_vaScale = nullptr;               // idem
};
