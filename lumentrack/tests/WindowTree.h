// Window trees of the vessel workspace on an offscreen host for the tests: the host that
// hands the wheel to the window under the cursor, a vessel-analysis group with volume
// parameters, the wait for the windows' full pictures and pixel counts.
#pragma once

#include <lumentrack/VA_GrpManager.h>

#include <raycaster/Vol_Params.h>
#include <stagechain/RPL_Pipeline.h>
#include <testsupport/WindowDriver.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vatest {

// The host hands the wheel to the window under the cursor, as the workspace's view does.
class Host : public CWnd {
 public:
  Dsp_RootManager* root = nullptr;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_MOUSEWHEEL || !root) return CWnd::WindowProc(message, wParam, lParam);
    CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    ScreenToClient(&point);
    if (Dsp_Window* window = root->GetWindowUnderCursor(point.x, point.y)) {
      MapWindowPoints(window, &point, 1);
      window->MyMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), point);
    }
    return 0;
  }
};

// A vessel-analysis group with volume parameters of its own.
class Group : public VA_GrpManager {
 public:
  std::shared_ptr<Dsp_Params> GetParams() override { return m_volParams; }
  Vol_Params* GetVolParams() override { return m_volParams.get(); }

 private:
  std::shared_ptr<Vol_Params> m_volParams = std::make_shared<Vol_Params>();
};

inline bool MarkShown(void* flag, RPL_Stage*) {
  *static_cast<char*>(flag) = 1;
  return true;
}

// Draws the tree and waits until the windows' full pictures reached the screen (the
// element stages redraw, so windows without an image below them draw again too).
inline bool SettleWindows(Dsp_RootManager& root, const std::vector<Dsp_Window*>& windows) {
  auto built = [&] {
    for (Dsp_Window* w : windows)
      if (!w->GetPipeline(1)) return false;
    return true;
  };
  if (!kxtest::PumpUntil(built, 5000)) {
    ADD_FAILURE() << "no pipelines";
    return false;
  }
  std::vector<char> shown(windows.size(), 0);
  for (size_t i = 0; i < windows.size(); ++i) {
    windows[i]->GetPipeline(1)->GetLastStage()->SetCallback(&MarkShown, &shown[i]);
    windows[i]->InvalidateEntirePipeline();
    windows[i]->InvalidateGEMs();
    windows[i]->GetPipeline(1)->GetLastStage()->Invalidate();
  }
  root.Draw();
  const bool done = kxtest::PumpUntil([&] {
    for (char c : shown)
      if (!c) return false;
    return true;
  }, 20000);
  kxtest::PumpMessages();
  for (Dsp_Window* w : windows) w->GetPipeline(1)->GetLastStage()->SetCallback(nullptr, nullptr);
  if (!done) ADD_FAILURE() << "not every full picture was shown";
  return done;
}

// Pixels of a row of the window's client area (0xRRGGBB) that the test accepts.
inline int CountInRowIf(Dsp_Window* w, int y, const std::function<bool(uint32_t)>& accept) {
  CRect r;
  w->GetClientRect(&r);
  const std::vector<uint32_t> px = kxtest::ClientPixels(w->GetSafeHwnd());
  int n = 0;
  for (int x = 0; x < r.Width(); ++x)
    if (accept(px[static_cast<size_t>(y * r.Width() + x)] & 0xFFFFFF)) ++n;
  return n;
}

// Pixels of a row of the colour (0xRRGGBB).
inline int CountInRow(Dsp_Window* w, int y, uint32_t rgb) {
  return CountInRowIf(w, y, [rgb](uint32_t c) { return c == rgb; });
}

// Reddish pixels: a key-point marker, full or darkened in an inactive window.
inline bool Reddish(uint32_t c) {
  const uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r > 140 && g < 40 && b < 80;
}

}  // namespace vatest
