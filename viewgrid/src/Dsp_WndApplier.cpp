/*
 * Turns action names, given as text, into changes of one image window, and tells which actions can
 * be offered and which are switched on. Applying an action stops the background pass first, then
 * goes through the window manager or straight to the window and its elements. False means that the
 * name is unknown here or that something the action needs is absent.
 */
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndApplier.h>
#include <viewgrid/Dsp_WndManager.h>

#include <shapekit/GE_Manager.h>

// The same manager is kept twice: typed in m_wndManager for the calls below, and in the base
// through SetManager.
Dsp_WndApplier::Dsp_WndApplier(Dsp_WndManager* manager) : m_wndManager(manager) { SetManager(manager); }

Dsp_WndApplier::~Dsp_WndApplier() = default;

namespace {
// Call-site number of the stop before an action changes the window.
constexpr int kSiteAction = 1105;
}  // namespace

bool Dsp_WndApplier::ApplyFunctionality(std::string action) {
  if (!m_wndManager) return false;
  // A background pass may be preparing a picture from what the action changes.
  m_wndManager->GetBackground().StopBackgroundWait(kSiteAction);
  if (action == "ACTION_CONTRAST_INVERSION") {
    m_wndManager->InvertWindowing();
    return true;
  }
  if (action == "ACTION_ERASE_MEASUREMENTS") {
    Dsp_Window* window = m_wndManager->GetWindow();
    // Holding the shared pointer keeps the element manager alive until the reset is done.
    std::shared_ptr<GE_Manager> elements = window ? window->GetGEM() : nullptr;
    if (!elements) return false;
    elements->Reset();
    window->InvalidateGEMs();
    return true;
  }
  if (action == "ACTION_SHOW_HIDE_OVERLAY") {
    Dsp_Window* window = m_wndManager->GetWindow();
    if (!window) return false;
    // Default layers -> without the texts -> none -> default; anything else -> none.
    const int layers = window->GetDisplayedLayers();
    int next = 0;
    if (layers == kDefaultLayers)
      next = kLayersWithoutTexts;
    else if (layers == 0)
      next = kDefaultLayers;
    window->SetDisplayedLayers(next);
    window->InvalidateGEMs();
    return true;
  }
  if (action == "ACTION_CONTRAST_AUTO") {
    m_wndManager->AutoWindowing();
    return true;
  }
  return false;
}

bool Dsp_WndApplier::IsFunctionalityAvailable(std::string action) const {
  if (action == "ACTION_RESET" || action == "ACTION_CONTRAST_INVERSION" || action == "ACTION_WINDOWING" ||
      action == "ACTION_ERASE_MEASUREMENTS" || action == "ACTION_SHOW_HIDE_OVERLAY")
    return true;
  // Landmarks can be reset while the manager counts at least one.
  if (action == "ACTION_RESET_LANDMARK") return m_wndManager && m_wndManager->GetNLandmarks() != 0;
  return false;
}

bool Dsp_WndApplier::IsModeActive(std::string action) const {
  if (action == "ACTION_CONTRAST_INVERSION") {
    std::shared_ptr<Dsp_Params> params = m_wndManager ? m_wndManager->GetParams() : nullptr;
    return params && params->IsInverted();
  }
  // Inversion is read from the parameters; other modes are the base class's to answer.
  return Dsp_Applier::IsModeActive(action);
}
