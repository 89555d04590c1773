#include <widgetkit/ZRMFC_WidgetkitApp.h>
#include <widgetkit/ZRMFC_ButtonRcManager.h>

ZRMFC_WidgetkitApp::ZRMFC_WidgetkitApp() : CWinApp(nullptr) {}

int ZRMFC_WidgetkitApp::ExitInstance() {
  ZRMFC_ButtonRcManager::o_FreeCommonRaster();
  return CWinApp::ExitInstance();
}

namespace {
// The library's one instance lives for as long as the library is loaded. Here the program
// and its libraries share one process-wide application slot, which the first application
// object constructed takes: a library object built at load time would take the program's
// place. So the library keeps its unload duty without constructing a second application:
// its load-time guard runs the same clean-up when the library is unloaded.
struct LibraryUnload {
  ~LibraryUnload() { ZRMFC_ButtonRcManager::o_FreeCommonRaster(); }
} g_libraryUnload;
}  // namespace
