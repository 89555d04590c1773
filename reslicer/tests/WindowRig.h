// A small manager tree for the MPR windows: a root over one group whose parameters the
// windows share, and window managers of a given role that create a window of a given
// class as child of an offscreen host window. The managers answer the wheel's two steps
// by moving the plane one millimetre a notch and thickening the slab one millimetre a
// notch, and record every command they receive.
#pragma once

#include "Volumes.h"

#include <reslicer/MPR_Params.h>
#include <reslicer/MPR_Window.h>

#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_Managers.h>
#include <raycaster/Vol_WndManager.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>

#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_RealBitVol.h>
#include <stagechain/RPL_Pipeline.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mprtest {

class RigGroup : public Vol_GrpManager {
 public:
  std::shared_ptr<Dsp_Params> GetParams() override { return params; }
  Vol_Params* GetVolParams() override { return params.get(); }
  // The volume of interest the group's windows pull (kind 0), when one is set.
  void* PullVariable(Dsp_VarType type, bool upward) override {
    if (type == Dsp_VarWorkspace0 && voi) return voi;
    return Vol_GrpManager::PullVariable(type, upward);
  }
  std::shared_ptr<MPR_Params> params = std::make_shared<MPR_Params>();
  TI_RealBitVol* voi = nullptr;
};

class RigManager : public Vol_WndManager, public MPR_WheelTarget {
 public:
  using Factory = std::function<MPR_Window*(RigManager*)>;
  RigManager(int role, Factory make) : Vol_WndManager(new MPR_WndLayout()), m_make(std::move(make)) {
    Layout()->SetRole(role);
    Layout()->SetRectEntire();
  }
  MPR_WndLayout* Layout() { return static_cast<MPR_WndLayout*>(GetLayout()); }
  std::shared_ptr<Dsp_Params> GetParams() override { return params; }
  Vol_Params* GetVolParams() override { return params.get(); }
  // Shares the group's values, as an MPR window manager does.
  void Share(RigGroup& group) {
    *params = *group.params;
    params->SetRole(Layout()->GetRole());
    params->SetLayoutObject(Layout());
  }
  void Initialize() override {
    static UINT id = 0xE100;
    window = m_make(this);
    SetCWnd(window);
    RECT r{m_rect.x, m_rect.y, m_rect.x + m_rect.width, m_rect.y + m_rect.height};
    window->MyCreate(nullptr, "1", WS_CHILD | WS_VISIBLE, r, GetRootManager()->GetCWnd(), ++id);
  }
  void MoveToPoint(TI_3Vec point) override { movedTo.push_back(point); }
  bool InterpretCommand(Dsp_Command* c, bool onPath) override {
    commands.push_back({c->GetFamily(), c->GetType()});
    return Vol_WndManager::InterpretCommand(c, onPath);
  }
  using Vol_WndManager::MoveParallel;
  void MoveParallel(int delta) override {
    wheelMoves.push_back(delta);
    Vol_WndManager::MoveParallel(static_cast<float>(delta) / 120.0f);
  }
  void ChangeThickness(int delta) override {
    thicknessSteps.push_back(delta);
    params->SetThickness(params->GetThickness() + static_cast<float>(delta) / 120.0f);
  }

  std::shared_ptr<MPR_Params> params = std::make_shared<MPR_Params>();
  MPR_Window* window = nullptr;
  std::vector<std::pair<int, int>> commands;
  std::vector<int> wheelMoves, thicknessSteps;
  std::vector<TI_3Vec> movedTo;
  // Runs on the parameters once they share the group's values (to make some private).
  std::function<void(MPR_Params&)> prepare;

 private:
  Factory m_make;
};

inline bool MarkShown(void* flag, RPL_Stage*) {
  *static_cast<char*>(flag) = 1;
  return true;
}

// True when the window's full-quality picture is up to date. The pipelines are the
// background passes' while one waits or runs: they are read only when none does (this
// thread starts the passes, so none starts while the answer is made).
inline bool FullPictureUpToDate(MPR_Window* window) {
  if (!TI_Multithread::IsIdle()) return false;
  RPL_Pipeline* full = window ? window->GetPipeline(1) : nullptr;
  return full && full->IsUpToDateUpToStage(nullptr, false);
}

// Draws the tree afresh and waits until every window's full-quality picture has been
// finished on the screen (its blit ran on this thread, after message 1036).
inline bool SettleWindows(Dsp_RootManager& root, const std::vector<MPR_Window*>& windows) {
  auto built = [&] {
    for (MPR_Window* w : windows)
      if (!w->GetPipeline(1)) return false;
    return true;
  };
  if (!kxtest::PumpUntil(built, 5000)) return false;
  std::vector<char> shown(windows.size(), 0);
  for (size_t i = 0; i < windows.size(); ++i) {
    windows[i]->GetPipeline(1)->GetLastStage()->SetCallback(&MarkShown, &shown[i]);
    windows[i]->InvalidateEntirePipeline();
  }
  root.Draw();
  const bool done = kxtest::PumpUntil(
      [&] { return std::all_of(shown.begin(), shown.end(), [](char c) { return c != 0; }); }, 20000);
  kxtest::PumpMessages();
  for (MPR_Window* w : windows) w->GetPipeline(1)->GetLastStage()->SetCallback(nullptr, nullptr);
  for (size_t i = 0; i < windows.size(); ++i)
    if (!shown[i]) ADD_FAILURE() << "no full picture in " << windows[i]->GetRuntimeClass()->m_lpszClassName;
  return done;
}

// The workspace's view hands the wheel to the image window under the cursor, in that
// window's coordinates; the host does the same.
class RigHost : public CWnd {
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

// The tree on an offscreen host of the given size, every window over the whole host.
class WindowRig {
 public:
  WindowRig(int width, int height) : m_width(width), m_height(height) {
    if (!host.CreateEx(0, nullptr, "mpr", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr))
      ADD_FAILURE() << "host window";
    root = std::make_shared<Vol_RootManager>();
    group = std::make_shared<RigGroup>();
    root->AddManager(group);
    root->SetCWnd(&host);
    host.root = root.get();
  }
  ~WindowRig() {
    TI_Multithread().StopBackgroundWait(0);  // no pass may still be drawing the tree
    root.reset();
    group.reset();
    host.DestroyWindow();
    // The windows stopped the background computation as they went; its process-wide
    // interrupt request would stop the next test's reslices.
    TI_Multithread().SetInterruptRequest(false);
  }
  RigManager* Add(int role, RigManager::Factory make) {
    auto m = std::make_shared<RigManager>(role, std::move(make));
    group->AddManager(m);
    return m.get();
  }
  // Lays the tree out, shares the group's values, creates the windows and hands them the
  // volume (the reference point at its centre).
  void Start(TI_VolData* volume) {
    for (int i = 0; i < group->GetNSubManagers(); ++i) {
      auto* m = dynamic_cast<RigManager*>(group->GetSubManager(i).get());
      m->Share(*group);
      if (m->prepare) m->prepare(*m->params);
      static_cast<Vol_DataStruct*>(m->GetDataStruct(0))->SetVolData(volume);
    }
    root->CalculateRect(TI_Rect(0, 0, m_width, m_height));
    root->Initialize();
    for (int i = 0; i < group->GetNSubManagers(); ++i) group->GetSubManager(i)->DataStructUpdate();
  }
  bool Settle() {
    std::vector<MPR_Window*> windows;
    for (int i = 0; i < group->GetNSubManagers(); ++i)
      windows.push_back(dynamic_cast<RigManager*>(group->GetSubManager(i).get())->window);
    return SettleWindows(*root, windows);
  }
  std::string Png(RigManager* m, const std::string& name) {
    return kxtest::SaveWindowPng(m->window->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "reslicer_window_" + name);
  }

  RigHost host;
  std::shared_ptr<Vol_RootManager> root;
  std::shared_ptr<RigGroup> group;

 private:
  int m_width, m_height;
};

}  // namespace mprtest
