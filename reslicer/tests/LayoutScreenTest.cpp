// The MPR layout "3 + 1" (axial, coronal and sagittal reference windows beside the main
// oblique window) built by the MPR managers on a DCMTK-written CT series, on an offscreen
// host, driven through the real input path: the wheel moves the shared plane and every
// window follows, Control with the wheel thickens the slab, the in-image direction buttons
// turn the main plane. Each step leaves a PNG of the whole layout in the test output.
#include "CtSeriesVolume.h"
#include "WindowRig.h"

#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_ManagerFactory.h>
#include <reslicer/MPR_RPL_Stage.h>
#include <reslicer/MPR_WndManager.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_VolData.h>
#include <stagechain/RPL_Pipeline.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Placement {
  const char* type;
  int x, y, w, h;  // layout units (360 across the layout)
};
// "MPR3+1_Landscape" of the built-in layouts.
const Placement kLandscape[] = {{"Axial", 0, 0, 120, 120},
                                {"Coronal", 0, 120, 120, 120},
                                {"Sagittal", 0, 240, 120, 120},
                                {"Main", 120, 0, 240, 360}};

class MprLayoutScreen : public ::testing::Test {
 protected:
  static constexpr int kWidth = 720, kHeight = 540;

  void SetUp() override {
    ASSERT_NE(mprtest::TheSeries().data, nullptr);
    ASSERT_TRUE(host.CreateEx(0, nullptr, "mpr layout", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr));
    root = std::make_shared<Vol_RootManager>();
    root->SetCWnd(&host);
    root->SetDataResponsibility(false);  // as the workspace's view: each group holds its series
    host.root = root.get();
    MPR_ManagerFactory factory;
    group = std::dynamic_pointer_cast<MPR_GrpManager>(factory.CreateManager("Grp"));
    root->AddManager(group);
    group->SetRelativeRect(TI_Rect(0, 0, 360, 360));
    for (const Placement& p : kLandscape) {
      auto w = std::dynamic_pointer_cast<MPR_WndManager>(factory.CreateManager(p.type));
      std::string type = p.type;
      w->SetType(&type);
      w->SetRelativeRect(TI_Rect(p.x, p.y, p.w, p.h));
      group->AddManager(w);
      windows.push_back(w);
    }
    ASSERT_TRUE(group->InitData(mprtest::TheSeries().data));
    root->CalculateRect(TI_Rect(0, 0, kWidth, kHeight));
    root->Initialize();
    for (auto& w : windows) w->DataStructUpdate();
    ASSERT_TRUE(Settle());
  }
  void TearDown() override {
    windows.clear();
    group.reset();
    root.reset();
    host.DestroyWindow();
    TI_Multithread().SetInterruptRequest(false);
  }
  MPR_WndManager& W(const std::string& type) {
    for (auto& w : windows)
      if (*w->GetType() == type) return *w;
    throw std::runtime_error(type);
  }
  // Draws and waits for every window's full-quality picture.
  bool Settle() {
    root->Draw();
    const bool done = kxtest::PumpUntil(
        [&] {
          for (auto& w : windows) {
            MPR_Window* window = w->GetMPRWindow();
            RPL_Pipeline* full = window ? window->GetPipeline(1) : nullptr;
            if (!full || !full->IsUpToDateUpToStage(nullptr, false)) return false;
          }
          return true;
        },
        20000);
    kxtest::PumpMessages();
    return done;
  }
  // The host point at the centre of a window.
  POINT Centre(MPR_WndManager& w) {
    const TI_Rect r = w.GetRect();
    return POINT{r.x + r.width / 2, r.y + r.height / 2};
  }
  std::vector<uint32_t> Pixels(MPR_WndManager& w) { return kxtest::ClientPixels(w.GetMPRWindow()->GetSafeHwnd()); }
  static double Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1.0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return static_cast<double>(n) / static_cast<double>(a.size());
  }
  std::string Png(const std::string& name) {
    return kxtest::SaveWindowPng(host.GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "reslicer_layout_" + name);
  }

  mprtest::RigHost host;
  std::shared_ptr<Vol_RootManager> root;
  std::shared_ptr<MPR_GrpManager> group;
  std::vector<std::shared_ptr<MPR_WndManager>> windows;
};

TEST_F(MprLayoutScreen, TheLayoutShowsEachPlaneInItsWindow) {
  for (auto& w : windows) {
    SCOPED_TRACE(*w->GetType());
    ASSERT_NE(w->GetMPRWindow(), nullptr);
    const TI_Rect r = w->GetRect();
    EXPECT_GT(r.width, 100);
    EXPECT_GT(r.height, 100);
    // Something of the volume is on the screen: more than one grey.
    const std::vector<uint32_t> px = Pixels(*w);
    size_t differing = 0;
    for (uint32_t p : px) differing += p != px[px.size() / 2];
    EXPECT_GT(differing, px.size() / 10);
  }
  EXPECT_EQ(W("Main").GetRole(), MPR_Role_Main);
  EXPECT_EQ(W("Coronal").GetOrientation(), MPR_OrientationCoronal);
  Png("mpr3+1_start");
}

TEST_F(MprLayoutScreen, TheWheelInTheMainWindowMovesThePlaneOfEveryWindow) {
  MPR_WndManager& main = W("Main");
  const TI_3Vec o = group->GetMPRParams()->GetRefPoint()->Vec();
  const auto axialBefore = Pixels(W("Axial")), coronalBefore = Pixels(W("Coronal"));
  kxtest::Wheel(host.GetSafeHwnd(), Centre(main), -4 * 120);
  ASSERT_TRUE(Settle());
  // Four notches of the largest voxel size (2.5 mm) along the main plane's normal (axial).
  const TI_3Vec moved = group->GetMPRParams()->GetRefPoint()->Vec();
  EXPECT_NEAR(moved.z, o.z - 4 * mprtest::kSliceStep, 1e-3f);
  EXPECT_NEAR(moved.x, o.x, 1e-4f);
  for (auto& w : windows) EXPECT_EQ(w->GetMPRParams()->GetRefPoint(), group->GetMPRParams()->GetRefPoint());
  // The axial reference window shows another slice; the coronal one the same section (only
  // the reference point's mark moved).
  EXPECT_GT(Changed(axialBefore, Pixels(W("Axial"))), 0.05);
  EXPECT_LT(Changed(coronalBefore, Pixels(W("Coronal"))), 0.05);
  Png("mpr3+1_after_wheel");
}

TEST_F(MprLayoutScreen, ControlAndTheWheelThickenTheSlabOfTheMainPlanesOnly) {
  MPR_WndManager& main = W("Main");
  const float t0 = main.GetThickness();
  kxtest::Wheel(host.GetSafeHwnd(), Centre(main), 2 * 120, Qt::ControlModifier);
  ASSERT_TRUE(Settle());
  // One turn of 240 (two notches) adds 240² / 55555 mm.
  EXPECT_NEAR(main.GetThickness(), t0 + 240.0f * 240.0f / 55555.0f, 1e-4f);
  EXPECT_NEAR(group->GetMPRParams()->GetThickness(), main.GetThickness(), 1e-6f);
  EXPECT_NEAR(W("Axial").GetThickness(), t0, 1e-6f);
  Png("mpr3+1_thicker_slab");
}

TEST_F(MprLayoutScreen, TheInImageDirectionButtonsTurnTheMainPlane) {
  MPR_WndManager& main = W("Main");
  HWND hwnd = main.GetMPRWindow()->GetSafeHwnd();
  RECT client;
  ::GetClientRect(hwnd, &client);
  // The "Coronal" button: at x 6, 24 % down the window; its text runs to the right.
  const POINT at{14, static_cast<LONG>(0.24f * static_cast<float>(client.bottom)) + 6};
  kxtest::MousePress(hwnd, at);
  kxtest::MouseRelease(hwnd, at);
  ASSERT_TRUE(Settle());
  const TI_3Vec n = main.GetMPRParams()->GetNormal()->Vec();
  EXPECT_NEAR(std::fabs(n.y), 1.0f, 1e-4f) << n.x << " " << n.y << " " << n.z;
  Png("mpr3+1_main_coronal");
}

}  // namespace
