// A child window with its own native X window inside a shown top-level window, under the
// program's private Xvfb server (one for the whole program: Qt's application is bound to
// the display it first opened), and reading back of the OpenGL back buffer.
#pragma once

#include <user/wgl.h>
#include <user/window.h>

#include <QImage>

#include <string>
#include <vector>

namespace hwtest {

// Skips the test when the server could not start.
bool ServerReady(std::string* why);
// Gives the server's output (monitor MAIN's) an EDID block, as a connected monitor has.
bool SetMonitorEdid(const std::vector<unsigned char>& edid);

class GLWindow {
 public:
  GLWindow(int width, int height);
  ~GLWindow();
  GLWindow(const GLWindow&) = delete;
  GLWindow& operator=(const GLWindow&) = delete;

  bool Ready() const { return m_child && m_dc; }
  HWND Child() const { return m_child; }
  HDC DC() const { return m_dc; }
  // The accelerated double-buffered RGBA format with 8 alpha bits and no depth buffer.
  int ChooseFormat() const;

 private:
  HWND m_top = nullptr;
  HWND m_child = nullptr;
  HDC m_dc = nullptr;
};

// The current read buffer (the back buffer unless changed) as an image, top row first.
QImage ReadBack(int width, int height);
// Saves an image into build/test-output/.
void SavePng(const QImage& image, const std::string& name);

}  // namespace hwtest
