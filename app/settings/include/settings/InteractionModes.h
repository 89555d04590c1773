// The process-wide interaction state of the viewer: the mode the user selected for the
// left button, the mode the current gesture uses, and the working mode of a drag under
// way; mouse and key messages of the image cells are turned into these modes.
#pragma once

#include <cstdint>
#include <functional>

class CInteractionState {
 public:
  // Window messages and mouse-message flags that the translation reads.
  static constexpr unsigned kKeyDown = 0x0100, kKeyUp = 0x0101, kMouseMove = 0x0200, kLeftDown = 0x0201,
                            kLeftUp = 0x0202, kRightDown = 0x0204, kRightUp = 0x0205, kMiddleDown = 0x0207,
                            kMiddleUp = 0x0208;
  static constexpr unsigned kLeft = 1, kRight = 2, kCtrl = 8, kMiddle = 16;

  struct Point {
    int32_t x = 0, y = 0;
  };
  // What the translation asks of the rest of the program: the cursor position now, the
  // buttons and Ctrl held now (mouse-message flags), whether the active image's
  // measurement manager has an active element, and the toolbar refresh after a change.
  struct Environment {
    std::function<Point()> cursorPosition;
    std::function<unsigned()> heldButtons;
    std::function<bool()> activeMeasurement;
    std::function<void()> refreshToolbar;
  };

  CInteractionState() = default;
  explicit CInteractionState(Environment environment) : m_env(std::move(environment)) {}

  // Ignored (0) while a working mode is active; else sets the selected and effective modes.
  int SetInteractionMode(int code);
  // The state machine of the mouse and key messages; always true.
  bool TranslateMouseToInteraction(unsigned message, unsigned flags, unsigned keyCode, bool mayStart,
                                   bool skipButtonUp, int forcedMode);

  bool IsDragMode() const;
  bool IsNotDragMode() const { return !IsDragMode(); }
  bool IsQCAContourMode() const { return m_selected >= 30 && m_selected <= 32; }
  bool IsGonometryMode() const { return m_effective >= 44 && m_effective <= 50; }
  bool IsInteractionModeSelectable() const;

  int selectedMode() const { return m_selected; }
  int effectiveMode() const { return m_effective; }
  int workingMode() const { return m_working; }
  void setWorkingMode(int mode) { m_working = mode; }
  void setSelectedMode(int mode) { m_selected = mode; }
  Point buttonDownPoint() const { return m_down; }
  // The registry distances: minimum drag distance (1..9) and mouse sensitivity.
  void setMinDistance(int distance) { m_minDistance = distance; }
  void setMouseSensitivity(int sensitivity) { m_sensitivity = sensitivity; }
  int mouseSensitivity() const { return m_sensitivity; }

 private:
  static bool IsDrag(int mode) { return mode == 1 || mode == 2 || mode == 4 || mode == 6 || mode == 8; }
  static int Swap(int mode) { return mode == 4 ? 6 : mode == 6 ? 4 : mode; }
  Point Cursor() const { return m_env.cursorPosition ? m_env.cursorPosition() : Point{}; }

  Environment m_env;
  int32_t m_selected = 6;
  int32_t m_effective = 6;
  int32_t m_working = 0;
  Point m_down;
  int32_t m_minDistance = 1;
  int32_t m_sensitivity = 2;
};
