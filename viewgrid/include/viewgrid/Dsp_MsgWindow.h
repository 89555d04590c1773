// The framework's own image window: a black area with a message, framed, activated and
// focused like every image window. A window manager shows it in place of an image that
// cannot be shown.
#pragma once

#include <viewgrid/Dsp_Window.h>

#include <string>

class Dsp_MsgWindow : public Dsp_Window {
 public:
  explicit Dsp_MsgWindow(Dsp_WndManager* manager);
  ~Dsp_MsgWindow() override;

  // The message; the caller may change it before the window is painted.
  std::string* GetString() { return &m_text; }

 protected:
  // Black fill, the element stage with the message text, the blit to the window.
  void CreatePipeline(int index) override;

 private:
  std::string m_text;
  bool m_textAdded;
};
