// The framework's tests on the X11 platform: a private Xvfb server (its own free display)
// for the whole program, started before Qt makes its application.
#include <testsupport/XvfbMonitors.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  kxtest::XvfbMonitors server({{"SCREEN", 0, 0, 1600, 1200, 400, 300, true}});
  if (!server.Ready()) {
    std::fprintf(stderr, "no Xvfb server: %s\n", server.Why().c_str());
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return RUN_ALL_TESTS();
}
