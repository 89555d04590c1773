// A program whose application object is a static object, as the workstation's is: it
// selects a printer (two global memory blocks, as the print dialog hands them over) and
// returns from main. The application's destructor then frees the blocks during static
// teardown; a checker destroyed after the application (it is constructed before it) then
// confirms they are gone and that the global memory table still works. Exit code 0 only
// when all of that held; a table destroyed before its users makes it crash or fail.
#include <gdi/globalmem.h>
#include <mfcui/CWinApp.h>

#include <cstdio>
#include <cstdlib>

namespace {

HGLOBAL g_names = nullptr;
HGLOBAL g_mode = nullptr;

struct AfterTheApplication {
  ~AfterTheApplication() {
    if (!g_names || !g_mode) return;
    if (GlobalFlags(g_names) != GMEM_INVALID_HANDLE || GlobalFlags(g_mode) != GMEM_INVALID_HANDLE) {
      std::fputs("the application's destructor did not free the printer's blocks\n", stderr);
      std::_Exit(3);
    }
    HGLOBAL late = GlobalAlloc(GMEM_MOVEABLE, 16);
    if (!late || !GlobalLock(late) || GlobalFree(late) != nullptr) {
      std::fputs("the global memory table does not work after the application's teardown\n", stderr);
      std::_Exit(4);
    }
    std::fputs("teardown ok\n", stdout);
  }
};

AfterTheApplication g_checker;  // constructed first, destroyed last

class ProbeApp : public CWinApp {
 public:
  ProbeApp() : CWinApp("TeardownProbe") {}
};

ProbeApp g_app;

}  // namespace

int main() {
  g_names = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
  g_mode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 256);
  if (!g_names || !g_mode || !GlobalLock(g_mode)) return 2;
  GlobalUnlock(g_mode);
  g_app.SelectPrinter(g_names, g_mode, FALSE);
  return 0;
}
