// The interaction state machine.
#include <settings/InteractionModes.h>

#include <cmath>

namespace {
// Ctrl and other flag bits are masked off here, so the tests below judge the mouse buttons alone
// and a held Ctrl never counts as a button.
unsigned Buttons(unsigned flags) { return flags & (CInteractionState::kLeft | CInteractionState::kRight | CInteractionState::kMiddle); }
bool None(unsigned flags) { return Buttons(flags) == 0; }
// True for exactly one button: left and right together give a value equal to none of the three
// constants.
bool One(unsigned flags) {
  unsigned b = Buttons(flags);
  return b == CInteractionState::kLeft || b == CInteractionState::kRight || b == CInteractionState::kMiddle;
}
bool LeftAndRight(unsigned flags) {
  return (flags & (CInteractionState::kLeft | CInteractionState::kRight)) == (CInteractionState::kLeft | CInteractionState::kRight);
}
}  // namespace

// Refused with 0 while a mode is at work, so an action under way keeps its mode. Otherwise the
// choice becomes effective at once, without waiting for a mouse event.
int CInteractionState::SetInteractionMode(int code) {
  if (m_working != 0) return 0;
  m_selected = code;
  m_effective = code;
  if (m_env.refreshToolbar) m_env.refreshToolbar();
  return code;
}

bool CInteractionState::IsDragMode() const { return IsDrag(m_effective); }

// Accepts 5, 11 to 23, 25 to 28, 35, 36 and 38 to 51. The test is on the effective mode, which
// Ctrl, a button or a forced mode may have made different from the selected one.
bool CInteractionState::IsInteractionModeSelectable() const {
  int m = m_effective;
  if (m < 5 || m > 51) return false;
  if ((m >= 6 && m <= 10) || m == 24 || (m >= 29 && m <= 34) || m == 37) return false;
  return true;
}

// The selected mode is the lasting choice, the effective mode is what the present keys and buttons
// make of it, and the working mode is non-zero while an action runs. Events move a mode from the
// first to the last.
bool CInteractionState::TranslateMouseToInteraction(unsigned message, unsigned flags, unsigned keyCode, bool mayStart,
                                                    bool skipButtonUp, int forcedMode) {
  if (m_working == 0 && !mayStart) {
    m_effective = 0;
    return true;
  }
  switch (message) {
    case kKeyDown:
      if (keyCode == 27) {
        // m_selected is kept, so the next move without buttons, or the next press, brings the
        // chosen mode back.
        m_effective = 0;
        m_working = 0;
      } else if (m_working == 0 && (flags & kCtrl) && (m_selected == 4 || m_selected == 6)) {
        m_effective = Swap(m_selected);
      }
      return true;
    case kKeyUp:
      if (m_working == 0 && (flags & kCtrl)) {
        m_effective = m_selected;
        unsigned held = m_env.heldButtons ? m_env.heldButtons() : 0;
        bool leftDown = held & kLeft;
        if (leftDown && ((held & kCtrl) || (held & kRight))) m_effective = Swap(m_selected);
      }
      return true;
    case kMouseMove:
      if (m_working != 0) return true;
      if (None(flags)) {
        m_effective = (flags & kCtrl) ? Swap(m_selected) : m_selected;
        if (forcedMode != 0) m_effective = forcedMode;
      } else {
        Point now = Cursor();
        double dx = now.x - m_down.x, dy = now.y - m_down.y;
        int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        // The distance is cut to a whole number and must exceed the minimum: a move of 4 by 4
        // pixels gives 5.65, so 5, and with a minimum of 5 the drag does not start yet.
        if (distance > m_minDistance) m_working = m_effective;
      }
      return true;
    case kLeftDown:
    case kRightDown:
    case kMiddleDown: {
      if (m_working != 0) return true;
      m_down = Cursor();
      m_effective = m_selected;
      // A lone right press returns before Ctrl and the forced mode are looked at, and leaves
      // m_working at 0 until the pointer has moved far enough.
      if (message == kRightDown && One(flags) && !(m_env.activeMeasurement && m_env.activeMeasurement())) {
        m_effective = 2;
        return true;
      }
      // The order sets the priority, as a later line overwrites an earlier one: Ctrl, then the
      // middle button alone, then left with right, then the forced mode.
      if (flags & kCtrl) m_effective = Swap(m_effective);
      if (message == kMiddleDown && One(flags)) m_effective = 4;
      if (LeftAndRight(flags)) m_effective = 6;
      if (forcedMode != 0) m_effective = forcedMode;
      // Modes that are not drags work from the press on; a drag waits for kMouseMove to pass the
      // minimum distance.
      if (!IsDrag(m_effective)) m_working = m_effective;
      return true;
    }
    case kLeftUp:
    case kRightUp:
    case kMiddleUp:
      if (skipButtonUp) return true;
      if (None(flags)) {
        m_effective = m_selected;
        m_working = 0;
        return true;
      }
      // A button still held: handled as that button pressed again.
      return TranslateMouseToInteraction(message == kRightUp ? kLeftDown : kRightDown, flags, keyCode, mayStart, false, 0);
    default:
      return true;
  }
}
