/*
 * Derives the name of the mouse mode from the set of buttons held. Presses collect buttons, the
 * first move far enough from the press point fixes the mode, and it stays fixed until the last
 * button is released or the pointer leaves.
 */
#include <viewgrid/Dsp_MouseMode.h>

Dsp_MouseMode::Dsp_MouseMode() : m_buttons(0), m_latched(false), m_shift(false), m_control(false) {}

Dsp_MouseMode::~Dsp_MouseMode() = default;

bool Dsp_MouseMode::ButtonDown(int button, CPoint point, UINT flags) {
  // Once a drag has its mode, a further button is refused and stays out of the mask.
  if (m_latched) return false;
  m_control = (flags & kControlFlag) != 0;
  m_shift = (flags & kShiftFlag) != 0;
  m_buttons |= button;
  m_downPoint = point;
  return true;
}

bool Dsp_MouseMode::ButtonUp(int button, CPoint) {
  m_buttons &= ~button;
  // Releasing one of several buttons keeps the mode; only the last release ends the drag.
  if (m_buttons != 0) return true;
  m_latched = false;
  m_mode = CalcMode();
  return true;
}

bool Dsp_MouseMode::MouseMove(CPoint point, bool* modeChanged, UINT flags) {
  if (modeChanged) *modeChanged = false;
  m_shift = (flags & kShiftFlag) != 0;
  m_control = (flags & kControlFlag) != 0;
  if (m_latched || m_buttons == 0) return true;
  const float dx = static_cast<float>(point.x - m_downPoint.x);
  const float dy = static_cast<float>(point.y - m_downPoint.y);
  // Squared distance: a move by 3 and 1 pixels gives 10 and starts a drag, one by 3 and 0 gives 9
  // and does not.
  if (dx * dx + dy * dy < 10.0f) return false;
  m_mode = CalcMode();
  m_latched = true;
  if (modeChanged && !IsModeCompatibleWithGE()) *modeChanged = true;
  return true;
}

std::string Dsp_MouseMode::GetMode() { return m_mode; }
bool Dsp_MouseMode::GetControlButton() const { return m_control; }
bool Dsp_MouseMode::GetShiftButton() const { return m_shift; }
bool Dsp_MouseMode::IsModeCompatibleWithGE() const { return m_mode == "null" || m_mode == "user"; }

void Dsp_MouseMode::MouseLeave() {
  m_buttons = 0;
  m_latched = false;
  m_mode = CalcMode();
}

std::string Dsp_MouseMode::CalcMode() const {
  switch (m_buttons) {
    case 0:
      return "null";
    case kLeft:
      return "user";
    case kMiddle:
      return "pan";
    case kRight:
      return "windowing";
    case kLeft | kRight:
      return "zoom";
    default:
      return {};
  }
}
