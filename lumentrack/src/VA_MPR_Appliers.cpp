#include <lumentrack/VA_MPR_Appliers.h>

#include <lumentrack/VA_MPR_GrpManager.h>
#include <lumentrack/VA_Vessel.h>

#include <reslicer/MPR_WndManager.h>
#include <shapekit/GE_Manager.h>
#include <viewgrid/Dsp_Window.h>

#include <mfcui/CWnd.h>

#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Multithread.h>

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
// The element manager's freehand tool, in which the user draws the contour correction.
constexpr int kFreehandTool = 41;
// The background rendering stopped before the toolbar's threshold changes the vessel.
constexpr int kStopThresholdChange = 2104;

const char kPreviousStep[] = "ACTION_VA_PREVIOUS_STEP";
const char kNextStep[] = "ACTION_VA_NEXT_STEP";
const char kStepText[] = "TEXT_CURRENT_STEP";
const char kThreshold[] = "ACTION_SEGMENTATION_THRESHOLD";
const char kCorrectContour[] = "ACTION_CORRECT_CONTOUR";
const char kRotate[] = "ACTION_PANORAMIC_ROTATE";
const char kSwitchIliac[] = "ACTION_SWITCH_ILIAC";

int StepOf(const std::shared_ptr<VA_BaseParams>& params) { return params ? params->m_step : 0; }

// The current vessel's centre line; null without parameters, vessel or line.
TI_BSpline* CurrentCenterLine(const std::shared_ptr<VA_BaseParams>& params) {
  if (!params || params->m_vesselCount < 1) return nullptr;
  std::shared_ptr<VA_Vessel> vessel = params->GetCurrentVessel();
  return vessel ? vessel->GetCenterLine() : nullptr;
}

// The tools of the sectional window, in the order they are looked up.
struct NamedMode {
  const char* name;
  int mode;
};
constexpr NamedMode kSectionalModes[] = {
    {"ACTION_DISTANCE", MPR_Mode_Distance}, {"ACTION_ARROW", MPR_Mode_Arrow},   {"ACTION_TEXT", MPR_Mode_Text},
    {"ACTION_HU_VALUE", MPR_Mode_HUValue},  {"ACTION_SCROLL", MPR_Mode_Scroll}, {"ACTION_ZOOM", MPR_Mode_Zoom},
    {"ACTION_NEUTRAL", MPR_Mode_Neutral},   {"ACTION_WINDOWING", MPR_Mode_Windowing},          {kCorrectContour, VA_Mode_CorrectContour},
};

}  // namespace

// ---- main MPR window ----------------------------------------------------------------------

VA_MPR_Applier::VA_MPR_Applier(MPR_WndManager* manager) : MPR_Applier(manager), m_params(VA_CommonParamsOf(manager)) {}

VA_MPR_Applier::~VA_MPR_Applier() = default;

VA_Vessel* VA_MPR_Applier::AnalysedVessel() const {
  if (StepOf(m_params) != 2 || m_params->m_vesselCount < 1) return nullptr;
  return m_params->GetCurrentVessel().get();
}

bool VA_MPR_Applier::IsFunctionalityAvailable(std::string action) const {
  if (action == kPreviousStep) return StepOf(m_params) == 2;
  if (action == kNextStep) {
    MPR_WndManager* manager = GetMPRWndManager();
    return StepOf(m_params) == 1 && manager && manager->GetNLandmarks() > 1;
  }
  if (action == kStepText) return true;
  if (action == kThreshold) return StepOf(m_params) == 2;
  return MPR_Applier::IsFunctionalityAvailable(action);
}

bool VA_MPR_Applier::GetIntValue(std::string name, int& value) {
  if (name != kThreshold || StepOf(m_params) != 2) return MPR_Applier::GetIntValue(name, value);
  VA_Vessel* vessel = AnalysedVessel();
  if (!vessel) return false;
  // Rounded, not truncated: a truncation would read 0.53 back as 52 and move the slider
  // away from where the user put it.
  value = static_cast<int>(std::lround(vessel->GetThreshold() * 100.0f));
  return true;
}

bool VA_MPR_Applier::SetIntValue(std::string name, int value) {
  if (name != kThreshold || StepOf(m_params) != 2) return MPR_Applier::SetIntValue(name, value);
  VA_Vessel* vessel = AnalysedVessel();
  if (!vessel) return false;
  // The toolbar's threshold slider, as the sectional window's control-drag: while its thumb
  // is dragged (the slider holds the mouse) only the shown sections measure; the value of
  // the release (the trackbar's TB_THUMBPOSITION and TB_ENDTRACK, which come once it has let
  // the mouse go), of a key or of code measures the whole vessel.
  // The slider lies outside the image windows, whose input handlers stop the background
  // passes: a full picture may still be drawn from this vessel's threshold and contours.
  TI_Multithread().StopBackgroundWait(kStopThresholdChange);
  const bool dragged = CWnd::GetCapture() != nullptr;
  if (dragged) vessel->BeginThresholdPreview();
  vessel->SetThreshold(static_cast<float>(value) / 100.0f);
  if (!dragged) vessel->EndThresholdPreview();
  return true;
}

bool VA_MPR_Applier::GetStringValue(std::string name, std::string& value) {
  if (name != kStepText) return false;
  switch (StepOf(m_params)) {
    case 1:
      // The windows' texts are Latin-9, as the toolbar's language files become once read:
      // a UTF-8 "é" showed as two characters and cut the word short.
      value = "D\xE9" "finition";
      return true;
    case 2:
      value = "Analyse";
      return true;
    default:
      return false;
  }
}

// ---- sectional window ---------------------------------------------------------------------

VA_SectionalApplier::VA_SectionalApplier(MPR_SectionalWndManager* manager)
    : MPR_SectionalApplier(manager), m_params(VA_CommonParamsOf(manager)) {}

VA_SectionalApplier::~VA_SectionalApplier() = default;

bool VA_SectionalApplier::GetMainVAMode(int& mode, const std::string& name) {
  for (const NamedMode& m : kSectionalModes)
    if (name == m.name) {
      mode = m.mode;
      return true;
    }
  mode = 0;
  return false;
}

bool VA_SectionalApplier::ApplyFunctionality(std::string action) {
  int mode = 0;
  MPR_WndManager* manager = GetMPRWndManager();
  if (manager && GetMainVAMode(mode, action)) {
    manager->SetMode(mode);
    return true;
  }
  return MPR_SectionalApplier::ApplyFunctionality(action);
}

bool VA_SectionalApplier::GetMainStrMode(std::string& name, int mode) {
  if (mode == VA_Mode_CorrectContour) {
    name = kCorrectContour;
    return true;
  }
  return MPR_Applier::GetMainStrMode(mode, name);
}

std::string VA_SectionalApplier::GetMainMode() {
  std::string name = "ACTION_NEUTRAL";
  if (MPR_WndManager* manager = GetMPRWndManager()) GetMainStrMode(name, manager->GetMode());
  return name;
}

bool VA_SectionalApplier::IsFunctionalityAvailable(std::string action) const {
  if (action == kCorrectContour) return true;
  return MPR_SectionalApplier::IsFunctionalityAvailable(action);
}

bool VA_SectionalApplier::IsModeActive(std::string action) const {
  if (action != kCorrectContour) return MPR_SectionalApplier::IsModeActive(action);
  MPR_WndManager* manager = GetMPRWndManager();
  Dsp_Window* window = manager ? manager->GetWindow() : nullptr;
  std::shared_ptr<GE_Manager> elements = window ? window->GetGEM() : nullptr;
  return elements && static_cast<int>(elements->GetMode()) == kFreehandTool;
}

// ---- curve window -------------------------------------------------------------------------

VA_CurveApplier::VA_CurveApplier(MPR_CurveWndManager* manager)
    : MPR_CurveApplier(manager), m_params(VA_CommonParamsOf(manager)) {}

VA_CurveApplier::~VA_CurveApplier() = default;

bool VA_CurveApplier::IsFunctionalityAvailable(std::string action) const {
  if (action == kRotate || action == "ACTION_ROTATION_Y") return true;
  if (action == "ACTION_FIT_TO_CURVE" || action == "ACTION_FIT_ALL") return false;
  if (action == kSwitchIliac) return m_params && m_params->m_vesselCount > 1;
  return MPR_CurveApplier::IsFunctionalityAvailable(action);
}

bool VA_CurveApplier::ApplyFunctionality(std::string action) {
  // The curve window's fits do not apply to a vessel's panorama.
  if (MPR_Applier::ApplyFunctionality(action)) return true;
  if (action != kSwitchIliac) return false;
  // With a single vessel there is nothing to switch to.
  if (!m_params || m_params->m_vesselCount < 2) return false;
  m_params->SwitchVessel();
  MPR_WndManager* manager = GetMPRWndManager();
  if (auto* view = dynamic_cast<VA_BranchView*>(manager)) view->UpdateBranch();
  TI_BSpline* line = CurrentCenterLine(m_params);
  if (manager && line) {
    std::shared_ptr<MPR_Params> p = manager->GetMPRParams();
    // The window's curve object is shared by the group's windows: its content changes.
    if (auto* curve = dynamic_cast<TI_BSpline*>(p->GetCurve().get()))
      *curve = *line;
    else
      p->SetCurve(std::shared_ptr<TI_ISpline>(line->Clone()));
    p->GetCurve()->Invalidate();
    p->CurveID().Invalidate();
  }
  return true;
}

bool VA_CurveApplier::GetIntValue(std::string name, int& value) {
  TI_BSpline* line = name == kRotate ? CurrentCenterLine(m_params) : nullptr;
  if (!line) return false;
  value = static_cast<int>(line->GetAngle() * 180.0f / kPi);
  return true;
}

bool VA_CurveApplier::SetIntValue(std::string name, int value) {
  TI_BSpline* line = name == kRotate ? CurrentCenterLine(m_params) : nullptr;
  if (!line) return false;
  const float a = static_cast<float>(value) * kPi / 180.0f;
  line->SetAngle(a);
  MPR_WndManager* manager = GetMPRWndManager();
  std::shared_ptr<MPR_Params> p = manager ? manager->GetMPRParams() : nullptr;
  if (auto* curve = p ? dynamic_cast<TI_BSpline*>(p->GetCurve().get()) : nullptr) {
    curve->SetAngle(a);
    curve->Invalidate();
  }
  return true;
}
