// A stand-in instance of the program for the tests. "start <data folder>": starts as the
// program does (listens on its instance socket and asks older instances to close), opens
// the settings database in the folder (waiting at most 500 ms for it) and runs a window of
// the main frame's class until that window closes. Optional: the time-out of the close
// request, "stubborn" for a frame that refuses to close (or "-"), and a time in
// milliseconds to wait before making the window (a slow start), and a time to wait before
// taking over (a start slow to load). A start that finds an instance made after it gives
// way ("GIVES WAY") and ends. It reports each step on a line of its standard output.
#include "shell/SingleInstance.h"

#include <localdb/CVARNDbEmbedded.h>
#include <user/window.h>
#include <win32/sleep.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool g_stubborn = false;  // the frame refuses to close (as one with a modal dialog open)

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE && g_stubborn) return 0;
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "start") != 0) return 2;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  CSingleInstance instance;
  std::string error;
  const int timeoutMs = argc > 3 ? std::atoi(argv[3]) : 10000;
  g_stubborn = argc > 4 && std::strcmp(argv[4], "stubborn") == 0;
  const int delayMs = argc > 5 ? std::atoi(argv[5]) : 0;
  const int loadMs = argc > 6 ? std::atoi(argv[6]) : 0;
  if (loadMs > 0) Sleep(static_cast<DWORD>(loadMs));
  const int closed = instance.TakeOver(timeoutMs, &error);
  std::printf("CLOSED %d %s\n", closed, error.c_str());
  if (instance.CloseRequested()) {
    std::printf("GIVES WAY\n");
    return 0;
  }

  nVARNBaseEmbedded::CVARNDbEmbedded db;
  db.o_InitDataBaseDir(argv[2], "");
  db.SetLockTimeoutMs(500);
  if (!db.o_bConnexion("VARNViewer", "", "", "", 3306, 0, 50, "", 0)) {
    std::printf("DB FAILED %s\n", db.o_strGetLastError().c_str());
    return 3;
  }
  std::printf("DB OK\n");

  WNDCLASSA wc{};
  wc.lpfnWndProc = &FrameProc;
  wc.lpszClassName = kViewerWindowClass;
  if (!RegisterClassA(&wc)) return 4;
  if (delayMs > 0) Sleep(static_cast<DWORD>(delayMs));
  HWND frame = CreateWindowExA(0, kViewerWindowClass, "KOLTOXU", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
  if (!frame) return 5;
  // A close request that came before the window was made found nothing to close.
  if (instance.CloseRequested()) PostMessageA(frame, WM_CLOSE, 0, 0);
  if (instance.SocketPath().empty()) {
    std::printf("LISTEN FAILED %s\n", error.c_str());
    return 6;
  }
  std::printf("LISTENING %s\n", instance.SocketPath().c_str());
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  std::printf("CLOSING\n");
  return 0;
}
