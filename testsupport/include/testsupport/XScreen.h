// The X side of the program's test: the top-level window of a process, its place on the
// screen, the screen's picture and the desktop's close request. Kept apart from the
// tests because the X headers' macros clash with GoogleTest's names.
#pragma once

#include <QImage>

#include <sys/types.h>

#include <string>
#include <vector>

namespace kxtest {

class XScreen {
 public:
  XScreen();  // connects to $DISPLAY
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;
  bool Open() const { return m_display != nullptr; }

  // The viewable top-level windows of the process, in their stacking order from the
  // bottom to the top.
  std::vector<unsigned long> WindowsOf(pid_t pid);
  // The largest viewable top-level window of the process (0 when it has none).
  unsigned long FrameOf(pid_t pid);
  // The window's rectangle on the screen: x, y, width, height.
  std::vector<int> Geometry(unsigned long window);
  // The top-level window that holds the X server's keyboard focus (0 when no window does):
  // where the keys sent next go.
  unsigned long FocusWindow();
  // The whole screen.
  QImage Screen();
  // What the desktop sends when the user closes a window (WM_DELETE_WINDOW).
  void AskToClose(unsigned long window);
  // Real input through the X server's test extension (XTEST): the pointer moved to a
  // screen point, a mouse button (1 left, 2 middle, 3 right, 4 and 5 the wheel) pressed or
  // released where the pointer is, a click of a button at a point (two for a double
  // click), a key with its modifiers held ("Alt_L", "Control_L", ...; key names as X names
  // them), and text typed key by key.
  bool HasInput();
  void MoveTo(int x, int y);
  void Button(unsigned button, bool press);
  void Click(int x, int y, int clicks = 1, unsigned button = 1);
  void Key(const char* name, const std::vector<const char*>& modifiers = {});
  void Type(const std::string& text);

 private:
  void* m_display;
};

}  // namespace kxtest
