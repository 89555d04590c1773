// A popup of an image window that tidies the window's graphic elements when it goes:
// the mouse has left them while the menu was open.
#pragma once

#include <widgetkit/ZRMFC_MenuXP.h>

class Dsp_Window;

class Dsp_CMenu : public ZRMFC_MenuXP {
 public:
  Dsp_CMenu() = default;
  explicit Dsp_CMenu(Dsp_Window* window) : m_window(window) {}
  Dsp_CMenu(const Dsp_CMenu&) = delete;
  Dsp_CMenu& operator=(const Dsp_CMenu&) = delete;
  // With a window: its elements are told the mouse left and redrawn; then the menu goes.
  ~Dsp_CMenu() override;

  Dsp_Window* GetWindow() const { return m_window; }

 private:
  Dsp_Window* m_window = nullptr;  // not owned
};
