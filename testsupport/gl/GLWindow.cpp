#include <testsupport/GLWindow.h>

#include <gdi/gdi.h>
#include <testsupport/WindowDriver.h>
#include <testsupport/XvfbMonitors.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace hwtest {

#ifndef KX_XVFB_DEPTH
#define KX_XVFB_DEPTH 24  // the screen's depth; a program of its own tests 30
#endif

namespace {

std::unique_ptr<kxtest::XvfbMonitors>& Server() {
  static std::unique_ptr<kxtest::XvfbMonitors> s;
  return s;
}

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { Server() = std::make_unique<kxtest::XvfbMonitors>(std::vector<kxtest::TestMonitor>{
                              {"MAIN", 0, 0, 1024, 768, 340, 270, true}, {"SIDE", 1024, 0, 800, 600, 270, 200, false}},
                              KX_XVFB_DEPTH); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) return 1;
  return DefWindowProcA(h, m, w, l);
}

void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "KxGLTop";
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
  wc.style = CS_OWNDC;
  wc.lpszClassName = "KxGLChild";
  RegisterClassA(&wc);
}

}  // namespace

bool ServerReady(std::string* why) {
  if (Server() && Server()->Ready()) return true;
  if (why) *why = Server() ? Server()->Why() : "no server";
  return false;
}

bool SetMonitorEdid(const std::vector<unsigned char>& edid) { return Server() && Server()->SetOutputEdid(edid); }

GLWindow::GLWindow(int width, int height) {
  RegisterClasses();
  m_top = CreateWindowExA(0, "KxGLTop", "OpenGL", WS_POPUP, 10, 10, width, height, nullptr, nullptr, nullptr, nullptr);
  if (!m_top) return;
  m_child = CreateWindowExA(0, "KxGLChild", "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, m_top, nullptr, nullptr,
                            nullptr);
  ShowWindow(m_top, SW_SHOWNORMAL);
  UpdateWindow(m_top);
  kxtest::PumpMessages();
  if (m_child) m_dc = GetDC(m_child);
}

GLWindow::~GLWindow() {
  if (m_dc) ReleaseDC(m_child, m_dc);
  if (m_top) DestroyWindow(m_top);
  kxtest::PumpMessages();
}

int GLWindow::ChooseFormat() const {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cAlphaBits = 8;
  return ChoosePixelFormat(m_dc, &pfd);
}

QImage ReadBack(int width, int height) {
  QImage image(width, height, QImage::Format_RGBA8888);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  return image.mirrored();  // OpenGL rows run bottom first
}

void SavePng(const QImage& image, const std::string& name) {
  std::filesystem::create_directories(KX_TEST_OUTPUT_DIR);
  image.save(QString::fromStdString(KX_TEST_OUTPUT_DIR + "/" + name + ".png"));
}

}  // namespace hwtest
