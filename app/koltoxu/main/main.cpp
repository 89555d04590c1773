// KOLTOXU: the viewer's entry point. It needs a display; without one it says so in one
// line and ends.
#include <koltoxu/VARNViewer.h>
#include <shell/DiagnosticsLog.h>

#include <mfcui/CWinApp.h>
#include <win32/diagnostics.h>

#include <cstdlib>
#include <string>

namespace {
// The libraries' diagnostics go to the program's log, not the terminal: set before the
// application object, whose construction already reports.
[[maybe_unused]] const bool g_diagnosticsLog =
    InstallDiagnosticsLog(DefaultDiagnosticsLogPath()) && ConfigureDiagnosticsFromEnvironment();
CVARNViewerApp theApp;

bool HasDisplay() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}
}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    KxConsoleWrite("KOLTOXU: no display: set DISPLAY (an X11 or XWayland display) to start the viewer\n");
    return 2;
  }
  // The arguments as one line, for the application's test of an empty command line.
  std::string line;
  for (int i = 1; i < argc; ++i) line.append(i > 1 ? " " : "").append(argv[i]);
  const int result = AfxWinMain(nullptr, nullptr, line.data(), SW_SHOWNORMAL);
  return theApp.HasStarted() ? result : 1;
}
