/*
 * Builds the curved view of the vessel analysis and turns its curve with the mouse. Initialize
 * makes the window and its starting modes, and InitializeGEM then puts the menus and the key
 * point's line on it. The view draws the curve in m_params, which is held apart from the current
 * vessel's centre line, so the branch menu and mouse drags have to bring both to the same state
 * and then renew the change stamps. The section lines are recorded in m_lines, which adding,
 * removing, moving and the stenosis update share. Commands enter through InterpretCommand, and
 * what it does not take goes on to the base class.
 */
#include <lumentrack/VA_CurveWndManager.h>

#include <lumentrack/VA_GE_CrossReference.h>
#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_MPR_GrpManager.h>

#include "VA_WndCommon.h"

#include <rastercore/TI_BSpline.h>
#include <reslicer/MPR_CurveWindow.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_GrpManager.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Ruler.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_MouseMode.h>
#include <viewgrid/Dsp_Params.h>

#include <libintl.h>

#include <cstring>

namespace {

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// Above the 1000 of the MPR main windows: this window is active when the analysis opens.
constexpr int kCurvePriority = 1500;

}  // namespace

VA_CurveWndManager::VA_CurveWndManager() { SetInitiallyActivePriority(kCurvePriority); }

VA_CurveWndManager::~VA_CurveWndManager() = default;

bool VA_CurveWndManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "VA_CurveWndManager") == 0 || MPR_CurveWndManager::IsKindOf(name);
}
const char* VA_CurveWndManager::GClassName() const { return "VA_CurveWndManager"; }

std::shared_ptr<VA_BaseParams> VA_CurveWndManager::GetVACommonParams() { return VA_CommonParamsOf(this); }

void VA_CurveWndManager::Initialize() {
  // This comes before the window test, so the applier exists even when a window is already there.
  // The two tests together let a second call create nothing again.
  if (!m_applier) m_applier = std::make_shared<VA_CurveApplier>(this);
  if (GetWindow()) return;
  InitializeCurveParams();
  m_params->SetFixedPanoramicOrientation(true);
  m_params->SetPanoramicZoomType(FitCurve);

  auto* window = new MPR_CurveWindow(this);
  SetCWnd(window);
  va::CreateChild(this, window, m_rect);

  ResetWindowing();
  // Mouse mode 0 and MPR_Mode_RotationY are the pair that MyMouseMove asks for, so dragging can
  // turn the vessel right after the start.
  m_params->SetMouseMode(0);
  SetMode(MPR_Mode_RotationY);
}

void VA_CurveWndManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager*) {
  // The elements are added once; a repeated call would otherwise stack a second set of menus on
  // the first.
  if (AreStandardElementsAdded() || !elements) return;
  // The base is named explicitly, so an override in a class between is passed over; the thickness
  // button, scale and menus are added here instead.
  Dsp_WndManager::InitializeGEM(elements, nullptr);
  GE_Container* container = elements->GetContainer();
  AddThicknessButton(elements);
  m_vaScale = new GE_Scale(container);
  elements->AddElement(m_vaScale);

  m_algorithmMenu = new GE_MultiChoiceMenu(container, GE_MODE_MULTICHOICEMENU);
  m_algorithmMenu->SetXPos(6);
  m_algorithmMenu->SetRelativeYPos(0.1f);
  // The items are numbered by the algorithm's own values, which is why GetAlgorithm can be used as
  // the menu's state below.
  m_algorithmMenu->SetText(MPR_Algorithm_Average, Tr("MPR"), -1);
  m_algorithmMenu->SetText(MPR_Algorithm_MIP, Tr("MIP"), -1);
  m_algorithmMenu->SetState(m_params->GetAlgorithm());
  m_algorithmMenu->SetCallback(&MPR_WndManager::AlgorithmMenuCallback, this, 0);
  elements->AddElement(m_algorithmMenu);

  std::shared_ptr<VA_BaseParams> va = GetVACommonParams();
  // With a single vessel there is no branch to choose, and m_branchMenu is then not created here.
  if (va && va->m_vesselCount > 1) {
    m_branchMenu = new GE_MultiChoiceMenu(container, GE_MODE_MULTICHOICEMENU);
    m_branchMenu->SetXPos(140);
    // Item 1 is the left and item 0 the right branch. GetBranchSide returns the same numbers, so a
    // change to either place must be made in both.
    m_branchMenu->SetText(1, Tr("Left"), -1);
    m_branchMenu->SetActiveText(1, Tr("Left Branch"));
    m_branchMenu->SetText(0, Tr("Right"), -1);
    m_branchMenu->SetActiveText(0, Tr("Right Branch"));
    m_branchMenu->SetCallback(&VA_CurveWndManager::BranchMenuCallback, this, 0);
    m_branchMenu->SetState(GetBranchSide());
    elements->AddElement(m_branchMenu);
  }
  CreateHorizontalLine(dynamic_cast<MPR_GE_Manager*>(elements), VA_KEY_POINT, true);
}

int VA_CurveWndManager::GetBranchSide() {
  std::shared_ptr<VA_BaseParams> va = GetVACommonParams();
  if (!va || !va->m_points) return 0;
  const int i = va->m_currentVessel & 1;
  return va->m_points[i ^ 1].x > va->m_points[i].x ? 1 : 0;
}

void VA_CurveWndManager::UpdateBranch() {
  if (m_branchMenu) m_branchMenu->SetState(GetBranchSide());
}

// Registered with this manager as the user pointer. It answers true on every path, also when
// nothing could be switched.
bool VA_CurveWndManager::BranchMenuCallback(void* user, GE_Base* element) {
  auto* self = static_cast<VA_CurveWndManager*>(user);
  auto* menu = dynamic_cast<GE_MultiChoice*>(element);
  std::shared_ptr<VA_BaseParams> va = self ? self->GetVACommonParams() : nullptr;
  if (!self || !va) return true;
  // Choosing the branch already shown must not switch, because SwitchVessel would then move away
  // from it. The line is fetched afterwards, so it belongs to the vessel now current.
  if (va->m_vesselCount > 1 && menu && menu->GetCurState() != self->GetBranchSide()) va->SwitchVessel();
  TI_BSpline* line = va->GetCurrentVessel() ? va->GetCurrentVessel()->GetCenterLine() : nullptr;
  if (line) {
    std::shared_ptr<MPR_Params> p = self->GetMPRParams();
    // The curve object is shared by the group's windows: its content changes.
    if (auto* curve = dynamic_cast<TI_BSpline*>(p->GetCurve().get()))
      *curve = *line;
    else
      p->SetCurve(std::shared_ptr<TI_ISpline>(line->Clone()));
    // After a copy in place the pointer is the same as before, so the new stamps are what tells
    // that the curve's content has changed.
    p->GetCurve()->Invalidate();
    p->CurveID().Invalidate();
  }
  self->UpdateBranch();
  self->RedrawRoot();
  return true;
}

bool VA_CurveWndManager::MyMouseMove(const Dsp_MouseMode& mode, CPoint point) {
  Dsp_Window* window = GetWindow();
  if (!GetVolData(0) || !window) return false;
  const std::string name = const_cast<Dsp_MouseMode&>(mode).GetMode();
  if (name == "user" && m_params->GetMouseMode() == 0 && GetMode() == MPR_Mode_RotationY) {
    // The step since the last mouse move, not since the button went down, because ChangeAngle adds
    // to the present angle. A hundred pixels make one radian: from x 200 to 225 the curve turns by
    // 0.25.
    const float angle = static_cast<float>(point.x - window->GetLastMouseMovePoint().x) / 100.0f;
    // Background work is stopped first, so that it does not run on while the line and curve below
    // are being turned.
    window->GetBackground().StopBackgroundWait(kVA_StopSectionDrag);
    std::shared_ptr<VA_BaseParams> va = GetVACommonParams();
    TI_BSpline* line = va && va->GetCurrentVessel() ? va->GetCurrentVessel()->GetCenterLine() : nullptr;
    auto* curve = dynamic_cast<TI_BSpline*>(m_params->GetCurve().get());
    if (line) line->ChangeAngle(angle);
    // The panorama's curve is a copy of the centre line: it turns with it.
    if (curve && curve != line) curve->ChangeAngle(angle);
    // The elements that show the centre line elsewhere take their stamp from m_changeID, so it is
    // renewed along with the curve's.
    if (curve) curve->Invalidate();
    m_params->CurveID().Invalidate();
    if (va) va->m_changeID.Invalidate();
    RedrawRoot();
    return true;
  }
  // Other modes are handled by MPR_WndManager directly, not by the curve class between.
  return MPR_WndManager::MyMouseMove(mode, point);
}

void VA_CurveWndManager::MoveParallel(int step) { va::MoveSharedPosition(this, GetVACommonParams().get(), step); }

void VA_CurveWndManager::MoveToPoint(TI_3Vec point) {
  va::MoveActiveLine(GetVACommonParams().get(), m_lines, point);
  RedrawRoot();
}

void VA_CurveWndManager::CreateHorizontalLine(MPR_GE_Manager* elements, VA_Point_Type type, bool semiDashed) {
  va::AddSectionLine(elements, GetVACommonParams(), type, semiDashed, m_lines);
}

void VA_CurveWndManager::DeleteHorizontalLine(MPR_GE_Manager* elements, VA_Point_Type type) {
  va::RemoveSectionLine(elements, type, m_lines);
}

void VA_CurveWndManager::UpdateStenosisMode() {
  Dsp_Window* window = GetWindow();
  if (!window) return;
  va::UpdateStenosisLines(window->GetGEM().get(), GetVACommonParams(), m_lines);
  window->InvalidateGEMs();
}

bool VA_CurveWndManager::InterpretVACommand(Dsp_Command* command, bool) {
  // The family is not looked at here; InterpretCommand has compared it before calling.
  if (!command || command->GetType() != VA_CmdStenosisChanged) return false;
  UpdateStenosisMode();
  return true;
}

bool VA_CurveWndManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  if (!command) return false;
  if (command->GetFamily() == Dsp_FamilyVessel && command->GetType() == VA_CmdStenosisChanged)
    return InterpretVACommand(command, onPath);
  if (command->GetFamily() == Dsp_FamilyFramework && command->GetType() == Dsp_CmdResetWindowing) {
    ResetWindowing();
    return true;
  }
  return MPR_CurveWndManager::InterpretCommand(command, onPath);
}

void VA_CurveWndManager::ResetWindowing() {
  std::shared_ptr<VA_BaseParams> va = GetVACommonParams();
  // The first measured intensity is used, or 0 while there are no analysis parameters.
  SetWindowing(va ? va->m_intensities[0] : 0, 800, false);
}
