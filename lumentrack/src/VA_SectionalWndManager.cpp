// The sectional window of the vessel analysis.
#include <lumentrack/VA_SectionalWndManager.h>

#include <lumentrack/VA_GE_CrossReference.h>
#include <lumentrack/VA_GE_Measure.h>
#include <lumentrack/VA_MPR_Appliers.h>
#include <lumentrack/VA_MPR_GrpManager.h>

#include <foundation/GPen.h>
#include <raycaster/Vol_GE.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_Window.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_MouseMode.h>
#include <viewgrid/Dsp_Window.h>
#include <win32/textmark.h>

#include <libintl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// Computes the grey value along with the colour, because the pens set in InitializeGEM copy both.
GE_Color Grey(unsigned packed) {
  GE_Color c(packed);
  c.CalcGrayscale();
  return c;
}

}  // namespace

VA_SectionalWndManager::VA_SectionalWndManager() = default;
VA_SectionalWndManager::~VA_SectionalWndManager() = default;

bool VA_SectionalWndManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "VA_SectionalWndManager") == 0 || MPR_SectionalWndManager::IsKindOf(name);
}

const char* VA_SectionalWndManager::GClassName() const { return "VA_SectionalWndManager"; }

std::shared_ptr<VA_BaseParams> VA_SectionalWndManager::GetVACommonParams() { return VA_CommonParamsOf(this); }

bool VA_SectionalWndManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  if (command && command->GetFamily() == Dsp_FamilyFramework) {
    // Consumed here, so the base class does not see the command and cannot replace the vessel
    // windowing.
    if (command->GetType() == Dsp_CmdResetWindowing) {
      ResetWindowing();
      return true;
    }
    // Swallowed without action: reporting it as handled keeps the base class from moving the
    // section, whose place comes from the position on the vessel.
    if (command->GetType() == Dsp_CmdReferencePoint) return true;
  }
  return MPR_SectionalWndManager::InterpretCommand(command, onPath);
}

void VA_SectionalWndManager::Initialize() {
  if (!m_applier) m_applier = std::make_shared<VA_SectionalApplier>(this);
  // Read before the base class runs, while a missing window still shows that this is the first
  // call. A repeated call thus keeps the zoom and windowing the user has chosen.
  const bool created = GetWindow() == nullptr;
  MPR_SectionalWndManager::Initialize();
  if (!created) return;
  // The group's zoom, not the MPR section's preset (ResetAll frames the vessel anyway).
  if (MPR_GrpManager* group = GetMPRGroup()) m_params->SetZoom(group->GetMPRParams()->GetZoom());
  ResetAll();
}

// Adds the contour, both diameters, their texts and the trace of the curved view on top of the
// base elements. The elements share one parameter object, so they follow the same vessel and
// section.
void VA_SectionalWndManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager*) {
  if (AreStandardElementsAdded() || !elements) return;
  MPR_SectionalWndManager::InitializeGEM(elements, nullptr);
  std::shared_ptr<VA_BaseParams> p = GetVACommonParams();
  const GE_Color c1 = Grey(0xBE8206), c2 = Grey(0xF4DE06);
  // Starts from the element's own pen and changes just the colour and grey value, so size and
  // style survive although all three are flagged as overridden.
  auto pen = [](GE_Base* e, const GE_Color& c) {
    FWK::GPen own = e->GetOwnPen();
    own.SetColor(c);
    own.SetGrayscale(c.GetGrayscale());
    e->SetPen(own, GE_Base::OVERRIDE_SIZE | GE_Base::OVERRIDE_STYLE | GE_Base::OVERRIDE_COLOR);
  };
  m_contour = new VA_GE_VesselContour(p);
  elements->AddElement(m_contour);
  m_shortAxis = new VA_GE_VesselDiameter(p, true);
  pen(m_shortAxis, c1);
  elements->AddElement(m_shortAxis);
  m_maxDiameter = new VA_GE_VesselDiameter(p, false);
  pen(m_maxDiameter, c2);
  elements->AddElement(m_maxDiameter);
  for (int mode = 1; mode <= 3; ++mode) {
    auto* text = new VA_GE_DiameterText(GE_DIR_BOTTOMRIGHT);
    text->SetVACommonParams(p);
    text->m_mode = mode;
    // Texts 1 and 2 take the colours of the short axis and the maximum diameter, which ties each
    // number to its line. The third keeps its default colour.
    if (mode < 3) text->SetColor(mode == 1 ? c1 : c2);
    elements->AddElement(text);
  }
  auto* trace = new VA_GE_PanoramicOnSectional();
  trace->SetVACommonParams(p);
  elements->AddElement(trace);
  // Clears the volume-of-interest callback together with its user pointer.
  if (auto* vol = dynamic_cast<Vol_GE_Manager*>(elements)) vol->SetVOICB(nullptr, nullptr);
}

void VA_SectionalWndManager::AddModesMenu(GE_Manager* elements) {
  struct Entry {
    int mode;
    const char* text;
  };
  const Entry modes[] = {{MPR_Mode_Neutral, N_("Neutral")},  {MPR_Mode_Distance, N_("Distance")},
                         {MPR_Mode_Arrow, N_("Arrow")},      {MPR_Mode_Text, N_("Text")},
                         {MPR_Mode_HUValue, N_("HU value")}, {MPR_Mode_Zoom, N_("Zoom")},
                         {MPR_Mode_Scroll, N_("Scroll")},    {kVA_ModeCorrectContour, N_("Correct contour")}};
  m_modeMenu = new GE_MultiChoiceMenu(elements->GetContainer(), GE_MODE_MULTICHOICEMENU);
  m_modeMenu->SetXPos(140);
  // The mode number serves as the entry's identifier, which lets ModesCallback pass the menu state
  // straight to SetMode.
  for (const Entry& e : modes) m_modeMenu->SetText(e.mode, Tr(e.text), -1);
  m_modeMenu->SetState(MPR_Mode_Neutral);
  // The callback holds a plain pointer to this manager, so the manager must outlive the menu.
  m_modeMenu->SetCallback(&VA_SectionalWndManager::ModesCallback, this, 0);
  elements->AddElement(m_modeMenu);
}

bool VA_SectionalWndManager::ModesCallback(void* user, GE_Base* element) {
  auto* self = static_cast<VA_SectionalWndManager*>(user);
  auto* menu = dynamic_cast<GE_MultiChoice*>(element);
  if (!self || !menu) return false;
  // Mode 200 also puts the element manager into drawing freehand lines.
  self->SetMode(menu->GetCurState());
  return true;
}

// Contour correction bypasses the base class, which handles the other modes. It also switches the
// element manager to freehand lines, the state MyMouseButton checks on release before it takes a
// line as a contour.
void VA_SectionalWndManager::SetMode(int mode) {
  if (mode != kVA_ModeCorrectContour) {
    MPR_WndManager::SetMode(mode);
    return;
  }
  if (m_modeMenu) m_modeMenu->SetState(mode);
  if (Dsp_Window* window = GetWindow())
    if (std::shared_ptr<GE_Manager> gem = window->GetGEM()) gem->SetMode(GE_MODE_FREEHAND);
  m_params->SetMouseMode(0);
  m_params->SetMode(kVA_ModeCorrectContour);
}

int VA_SectionalWndManager::GetMode() {
  if (m_params->GetMouseMode() == kVA_ModeCorrectContour) return kVA_ModeCorrectContour;
  return MPR_WndManager::GetMode();
}

void VA_SectionalWndManager::ResetMode() {
  // A general mode reset leaves contour correction switched on while GetMode reports it.
  if (GetMode() == kVA_ModeCorrectContour) return;
  MPR_WndManager::ResetMode();
}

// Steps run the opposite way to the base class's: a delta of 3 is passed on as -3.
void VA_SectionalWndManager::MoveParallel(int delta) { MPR_SectionalWndManager::MoveParallel(-delta); }

void VA_SectionalWndManager::ResetWindowing() {
  std::shared_ptr<VA_BaseParams> p = GetVACommonParams();
  // Uses the analysis's first intensity, or 0 when there is no analysis.
  SetWindowing(p ? p->m_intensities[0] : 0, 800, false);
}

// Fits the vessel's largest diameter, with a fifth to spare, into the shorter side of the window,
// then resets the windowing.
void VA_SectionalWndManager::ResetAll() {
  std::shared_ptr<VA_BaseParams> p = GetVACommonParams();
  std::shared_ptr<VA_Vessel> vessel = p ? p->GetCurrentVessel() : nullptr;
  // The lower limit covers a missing vessel or one not yet measured, and keeps the divisor below
  // from being zero.
  const float d = std::max(vessel ? vessel->GetMaxDiameter() : 0.0f, 0.1f);
  const float m = static_cast<float>(std::min(m_rect.width, m_rect.height));
  // Called before the scale is read on the next line, because the zoom is derived from it.
  if (Dsp_Window* window = GetWindow()) window->CalcZoom1MMPP();
  const float mmpp1 = m_params->GetZoom1MMPP();
  // A diameter of 20 in a window 300 wide needs 20 * 1.2 / 300 = 0.08 per pixel; with a scale of
  // 0.4 at zoom 1 the zoom is 5. An empty rectangle or missing scale leaves the zoom as it was.
  if (m > 0.0f && mmpp1 > 0.0f) m_params->SetZoom(mmpp1 / (d * 1.2f / m));
  m_params->Invalidate();
  ResetWindowing();
}

void VA_SectionalWndManager::GUIReset() { ResetAll(); }

// Does nothing unless a preview is running, so mouse handlers can call it freely. The preview ends
// before the redraw, so the views are drawn from the final state.
void VA_SectionalWndManager::EndThresholdDrag() {
  std::shared_ptr<VA_BaseParams> p = GetVACommonParams();
  std::shared_ptr<VA_Vessel> vessel = p ? p->GetCurrentVessel() : nullptr;
  if (!vessel || !vessel->IsThresholdPreview()) return;
  vessel->EndThresholdPreview();
  // The other views show the whole vessel at the new threshold.
  RedrawRoot();
}

bool VA_SectionalWndManager::MyMouseMove(const Dsp_MouseMode& mode, CPoint point) {
  if (!GetVolumeBox()) return false;
  if (mode == "user" && mode.GetControlButton()) {
    std::shared_ptr<VA_BaseParams> p = GetVACommonParams();
    std::shared_ptr<VA_Vessel> vessel = p ? p->GetCurrentVessel() : nullptr;
    Dsp_Window* window = GetWindow();
    if (vessel && window) {
      // Dragging down by 100 pixels raises the threshold by 0.1. During the drag only the
      // shown section is measured; the whole vessel on release.
      // The window redraws after a handled move.
      vessel->BeginThresholdPreview();
      // Measured from the previous mouse position, not from the start of the drag, so successive
      // moves add up. Five pixels upwards change the threshold by -0.005.
      vessel->ChangeThreshold(static_cast<float>(point.y - window->GetLastMouseMovePoint().y) / 1000.0f);
      return true;
    }
  }
  // A move that is not part of the drag also ends the preview, which covers a button release that
  // this window did not receive.
  EndThresholdDrag();
  return MPR_WndManager::MyMouseMove(mode, point);
}

bool VA_SectionalWndManager::MyMouseButton(int button, bool down, CPoint point) {
  if (button == kLeft && !down) {
    EndThresholdDrag();
    std::shared_ptr<VA_BaseParams> p = GetVACommonParams();
    std::shared_ptr<VA_Vessel> vessel = p ? p->GetCurrentVessel() : nullptr;
    if (vessel) vessel->ComputeSegmentation();
    Dsp_Window* window = GetWindow();
    std::shared_ptr<GE_Manager> gem = window ? window->GetGEM() : nullptr;
    GE_Interactive* line = gem ? gem->GetActive() : nullptr;
    // The active element must itself be a freehand line with at least one point; the manager's
    // mode alone does not show that something was drawn.
    if (p && gem && gem->GetMode() == GE_MODE_FREEHAND && line && line->GetType() == GE_MODE_FREEHAND &&
        line->GetNImageCoords() >= 1) {
      std::vector<TI_3Vec> points;
      // The positions are copied out because the line is deleted once the contour has been
      // corrected.
      for (int i = 0; i < line->GetNImageCoords(); ++i) points.push_back(line->GetImageCoords(i).Position());
      p->GetActiveSection()->CorrectContour(&points);
      gem->DeleteActive(false);
      RedrawRoot();
    }
  }
  // The base class receives the button event in every case, also after a contour was taken.
  return Dsp_WndManager::MyMouseButton(button, down, point);
}
