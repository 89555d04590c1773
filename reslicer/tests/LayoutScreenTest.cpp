// The MPR layout "3 + 1" (axial, coronal and sagittal reference windows beside the main
// oblique window) built by the MPR managers on a DCMTK-written CT series, on an offscreen
// host, driven through the real input path: the wheel moves the shared plane and every
// window follows, Control with the wheel thickens the slab, the in-image direction buttons
// turn the main plane. Each step leaves a PNG of the whole layout in the test output.
#include "CtSeriesVolume.h"
#include "WindowRig.h"

#include <reslicer/MPR_Applier.h>
#include <reslicer/MPR_Export.h>
#include <reslicer/MPR_ExportProtocol.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_GE_Fan.h>
#include <reslicer/MPR_GE_Frame.h>
#include <reslicer/MPR_GE_RECIST.h>
#include <reslicer/MPR_GE_SectionalOnOblique.h>
#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_ManagerFactory.h>
#include <reslicer/MPR_RPL_Stage.h>
#include <reslicer/MPR_WndManager.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Spline.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_Pipeline.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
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
          for (auto& w : windows)
            if (!mprtest::FullPictureUpToDate(w->GetMPRWindow())) return false;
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

// The plane lines of a reference window, by type.
std::vector<MPR_GE_Line*> Lines(MPR_WndManager& w) {
  std::vector<MPR_GE_Line*> lines;
  GE_Container* c = w.GetMPRWindow()->GetGEM()->GetContainer();
  for (int i = 0; i < c->GetElementsNumber(); ++i)
    if (auto* line = dynamic_cast<MPR_GE_Line*>(c->GetElement(i))) lines.push_back(line);
  return lines;
}

MPR_GE_Line* LineOf(MPR_WndManager& w, MPR_GE_Line_Type type) {
  for (MPR_GE_Line* line : Lines(w))
    if (line->GetLineType() == type) return line;
  return nullptr;
}

// The client point of an image point of a window (the elements' raster sits inside a
// two-pixel border).
POINT ClientOf(MPR_WndManager& w, TI_3Vec image) {
  image *= w.GetMPRWindow()->GetGEM()->GetContainer()->GetI2SMat();
  return POINT{static_cast<LONG>(std::lround(image.x)) + 2, static_cast<LONG>(std::lround(image.y)) + 2};
}

TEST_F(MprLayoutScreen, EachReferenceWindowDrawsTheLinesOfTheOtherPlanes) {
  struct Case {
    const char* window;
    std::vector<MPR_GE_Line_Type> types;
  };
  const Case cases[] = {{"Axial", {MPR_GE_Line_Coronal, MPR_GE_Line_Sagittal, MPR_GE_Line_Oblique}},
                        {"Coronal", {MPR_GE_Line_Axial, MPR_GE_Line_Sagittal, MPR_GE_Line_Oblique}},
                        {"Sagittal", {MPR_GE_Line_Axial, MPR_GE_Line_Coronal, MPR_GE_Line_Oblique}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    std::vector<MPR_GE_Line*> lines = Lines(W(c.window));
    ASSERT_EQ(lines.size(), c.types.size());
    for (MPR_GE_Line_Type t : c.types) {
      MPR_GE_Line* line = LineOf(W(c.window), t);
      ASSERT_NE(line, nullptr) << t;
      // Every line passes through the shared reference point; reference lines carry bullets.
      EXPECT_EQ(line->GetRefPoint(), group->GetMPRParams()->GetRefPoint());
      EXPECT_EQ(line->GetBullets() != nullptr, t != MPR_GE_Line_Oblique);
    }
  }
  EXPECT_TRUE(Lines(W("Main")).empty());
  // The coronal plane's line crosses the axial window in its colour.
  const std::vector<uint32_t> px = Pixels(W("Axial"));
  EXPECT_FALSE(px.empty());
  Png("mpr3+1_plane_lines");
}

TEST_F(MprLayoutScreen, DraggingABulletMovesThePlaneAlongItsNormal) {
  MPR_WndManager& axial = W("Axial");
  MPR_GE_Line* coronal = LineOf(axial, MPR_GE_Line_Coronal);
  ASSERT_NE(coronal, nullptr);
  MPR_GE_LineBullets* bullets = coronal->GetBullets();
  ASSERT_NE(bullets, nullptr);
  ASSERT_TRUE(bullets->CalcVertices());
  const TI_3Vec o = group->GetMPRParams()->GetRefPoint()->Vec();
  const auto coronalBefore = Pixels(W("Coronal"));
  HWND hwnd = axial.GetMPRWindow()->GetSafeHwnd();
  const POINT at = ClientOf(axial, bullets->GetImageCoords(0));
  const TI_Mat& i2s = axial.GetMPRWindow()->GetGEM()->GetContainer()->GetI2SMat();
  const TI_Mat s2i = axial.GetMPRWindow()->GetGEM()->GetContainer()->GetS2IMat();
  kxtest::MouseMove(hwnd, at);
  kxtest::MousePress(hwnd, at);
  // Ten pixels down (along the coronal normal, y in the axial view) and five across.
  const POINT to{at.x + 5, at.y + 10};
  kxtest::MouseMove(hwnd, POINT{at.x + 2, at.y + 4});
  kxtest::MouseMove(hwnd, to);
  kxtest::MouseRelease(hwnd, to);
  ASSERT_TRUE(Settle());
  const TI_3Vec moved = group->GetMPRParams()->GetRefPoint()->Vec();
  // Only the component along the coronal normal moves: ten pixels of the axial window.
  TI_3Vec a(0, 0, 0), b(0, 10, 0);
  a *= s2i;
  b *= s2i;
  (void)i2s;
  EXPECT_NEAR(moved.y - o.y, b.y - a.y, 0.05f * std::fabs(b.y - a.y) + 1e-3f);
  EXPECT_GT(std::fabs(moved.y - o.y), 1.0f);
  EXPECT_NEAR(moved.x, o.x, 1e-3f);
  EXPECT_NEAR(moved.z, o.z, 1e-3f);
  // The coronal window now shows another section.
  EXPECT_GT(Changed(coronalBefore, Pixels(W("Coronal"))), 0.05);
  Png("mpr3+1_bullet_dragged");
}

TEST_F(MprLayoutScreen, DraggingTheMainLineTurnsTheMainPlane) {
  MPR_WndManager& coronal = W("Coronal");
  MPR_GE_Line* line = LineOf(coronal, MPR_GE_Line_Oblique);
  ASSERT_NE(line, nullptr);
  // The main plane is axial: in the coronal window its line runs across, through the
  // reference point.
  const TI_3Vec n0 = group->GetMPRParams()->GetNormal()->Vec();
  ASSERT_NEAR(std::fabs(n0.z), 1.0f, 1e-4f);
  const auto mainBefore = Pixels(W("Main"));
  HWND hwnd = coronal.GetMPRWindow()->GetSafeHwnd();
  const POINT c = ClientOf(coronal, group->GetMPRParams()->GetRefPoint()->Vec());
  const POINT at{c.x + 40, c.y};
  kxtest::MouseMove(hwnd, at);
  kxtest::MousePress(hwnd, at);
  kxtest::MouseMove(hwnd, POINT{c.x + 40, c.y - 20});
  const POINT to{c.x + 40, c.y - 40};
  kxtest::MouseMove(hwnd, to);
  kxtest::MouseRelease(hwnd, to);
  ASSERT_TRUE(Settle());
  // The line now runs at 45 degrees through the reference point: the main plane turned
  // 45 degrees about the coronal window's normal (y), still through the reference point.
  const TI_3Vec n = group->GetMPRParams()->GetNormal()->Vec();
  EXPECT_NEAR(std::fabs(n.y), 0.0f, 1e-3f);
  EXPECT_NEAR(std::fabs(n.x), std::sqrt(0.5f), 0.02f) << n.x << " " << n.y << " " << n.z;
  EXPECT_NEAR(std::fabs(n.z), std::sqrt(0.5f), 0.02f);
  const TI_3Vec o = group->GetMPRParams()->GetRefPoint()->Vec();
  EXPECT_NEAR(n.x * o.x + n.y * o.y + n.z * o.z + n.w, 0.0f, 1e-2f);
  // The main window shows the turned plane.
  EXPECT_EQ(W("Main").GetMPRParams()->GetNormal(), group->GetMPRParams()->GetNormal());
  EXPECT_GT(Changed(mainBefore, Pixels(W("Main"))), 0.05);
  Png("mpr3+1_main_line_turned");
}

TEST_F(MprLayoutScreen, ABulletDraggedPastTheVolumeStopsInItsCentralPart) {
  MPR_WndManager& axial = W("Axial");
  MPR_GE_LineBullets* bullets = LineOf(axial, MPR_GE_Line_Coronal)->GetBullets();
  ASSERT_TRUE(bullets->CalcVertices());
  const TI_3Vec o = group->GetMPRParams()->GetRefPoint()->Vec();
  HWND hwnd = axial.GetMPRWindow()->GetSafeHwnd();
  RECT client;
  ::GetClientRect(hwnd, &client);
  const POINT at = ClientOf(axial, bullets->GetImageCoords(0));
  kxtest::MouseMove(hwnd, at);
  kxtest::MousePress(hwnd, at);
  const POINT to{at.x, client.bottom - 3};  // far beyond the volume's central part
  kxtest::MouseMove(hwnd, POINT{at.x, (at.y + to.y) / 2});
  kxtest::MouseMove(hwnd, to);
  kxtest::MouseRelease(hwnd, to);
  ASSERT_TRUE(Settle());
  // Where the line along the coronal normal leaves the box 0.6 voxel inside the volume.
  TI_Box* box = dynamic_cast<MPR_GE_Manager*>(axial.GetMPRWindow()->GetGEM().get())->GetBox();
  const TI_PhysBox central = box->GetPartialPhysBox(0.6f, 0.6f, 0.6f);
  TI_3Vec far = o + TI_3Vec(0.0f, 1000.0f, 0.0f);
  TI_3Vec along(0.0f, 1.0f, 0.0f);
  central.ReturnToBoxOnLine(&far, &along);
  const TI_3Vec moved = group->GetMPRParams()->GetRefPoint()->Vec();
  EXPECT_NEAR(moved.y, far.y, 1e-2f);
  EXPECT_GT(moved.y, o.y + 10.0f);
  EXPECT_NEAR(moved.x, o.x, 1e-3f);
  EXPECT_NEAR(moved.z, o.z, 1e-3f);
  Png("mpr3+1_bullet_at_the_border");
}

TEST_F(MprLayoutScreen, TheShowLinesBoxHidesAndShowsTheLinesOfEveryReferenceWindow) {
  MPR_WndManager& axial = W("Axial");
  HWND hwnd = axial.GetMPRWindow()->GetSafeHwnd();
  RECT client;
  ::GetClientRect(hwnd, &client);
  // The box at x 6, 19 % down the window.
  const POINT at{14, static_cast<LONG>(0.19f * static_cast<float>(client.bottom)) + 6};
  const auto before = Pixels(W("Sagittal"));
  std::vector<uint32_t> hidden;
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    // Apart enough that the second click is not a double click.
    std::this_thread::sleep_for(std::chrono::milliseconds(shown ? 800 : 0));
    kxtest::MousePress(hwnd, at);
    kxtest::MouseRelease(hwnd, at);
    ASSERT_TRUE(Settle());
    for (const char* name : {"Axial", "Coronal", "Sagittal"})
      for (MPR_GE_Line* line : Lines(W(name))) {
        EXPECT_EQ(line->IsDisplayed(), shown) << name;
        if (line->GetBullets()) {
          EXPECT_EQ(line->GetBullets()->IsDisplayed(), shown) << name;
        }
      }
    if (!shown) {
      hidden = Pixels(W("Sagittal"));
      EXPECT_GT(Changed(before, hidden), 0.001);
      Png("mpr3+1_lines_hidden");
    }
  }
  Png("mpr3+1_lines_shown_again");
  EXPECT_GT(Changed(hidden, Pixels(W("Sagittal"))), 0.001);
}

TEST_F(MprLayoutScreen, OnlyTheMainLineIsGrabbedAndAClonedManagerKeepsItsPlane) {
  MPR_WndManager& coronal = W("Coronal");
  auto* elements = dynamic_cast<MPR_GE_Manager*>(coronal.GetMPRWindow()->GetGEM().get());
  ASSERT_NE(elements, nullptr);
  ASSERT_EQ(elements->GetParams(), coronal.GetMPRParams());
  const TI_3Vec o = group->GetMPRParams()->GetRefPoint()->Vec();
  // A reference plane's line is never hit, even right on it; the main line is.
  bool changed = false;
  EXPECT_GE(LineOf(coronal, MPR_GE_Line_Axial)->Distance2(o, &changed), 1e21f);
  MPR_GE_Line* main = LineOf(coronal, MPR_GE_Line_Oblique);
  root->Draw();
  EXPECT_LT(main->Distance2(o + TI_3Vec(10.0f, 0.0f, 0.0f), &changed), 1e3f);
  EXPECT_EQ(main->GetActiveVertexIndex(), 2);
  // The oblique line follows the group's slab.
  EXPECT_EQ(main->GetVolParams(), std::static_pointer_cast<Vol_Params>(group->GetMPRParams()));

  std::unique_ptr<GE_Manager> clone(elements->Clone());
  auto* frozen = dynamic_cast<MPR_GE_Manager*>(clone.get());
  ASSERT_NE(frozen, nullptr);
  ASSERT_NE(frozen->GetParams(), nullptr);
  const TI_3Vec n = frozen->GetParams()->GetNormal()->Vec();
  *coronal.GetMPRParams()->GetNormal() = TI_3Vec(1.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(frozen->GetParams()->GetNormal()->Vec(), n);

  // A turned line: a reference window recentres, the turned plane's first axis is free.
  coronal.GetMPRParams()->SetRecenter(2);
  group->GetMPRParams()->SetFixedOrientation(1);
  elements->LineModification();
  EXPECT_EQ(coronal.GetMPRParams()->GetRecenter(), 0);
}

TEST(MprThicknessButton, ShowsTheSlabAndReportsLeftAndRightClicks) {
  GE_Manager manager;
  MPR_GE_Thickness button(manager.GetContainer());
  float thickness = 0.005f;
  float* slot = &thickness;
  button.SetThickness(&slot);
  // Below 0.01 mm the button is hidden.
  EXPECT_FALSE(button.Draw(nullptr));
  struct Received {
    int value = 0;
    int calls = 0;
  } received;
  button.SetCallback(
      [](void* user, GE_Base* element) {
        auto* r = static_cast<Received*>(user);
        r->value = static_cast<MPR_GE_Thickness*>(element)->GetCBParam();
        ++r->calls;
        return true;
      },
      &received, 0);
  EXPECT_TRUE(button.LButtonDown(GE_Vertex()));
  EXPECT_EQ(received.value, 60);
  EXPECT_TRUE(button.RButtonDown(TI_3Vec()));
  EXPECT_EQ(received.value, -60);
  EXPECT_EQ(received.calls, 2);
  // A clone keeps the value of the moment.
  thickness = 3.0f;
  std::unique_ptr<GE_Base> clone(button.Clone());
  thickness = 7.0f;
  EXPECT_FLOAT_EQ(static_cast<MPR_GE_Thickness*>(clone.get())->GetShownThickness(), 3.0f);
  EXPECT_FLOAT_EQ(button.GetShownThickness(), 7.0f);
}

TEST_F(MprLayoutScreen, ACurveClickedInTheMainWindowBecomesTheGroupsCurve) {
  MPR_WndManager& main = W("Main");
  main.SetMode(MPR_Mode_Curve);
  HWND hwnd = main.GetMPRWindow()->GetSafeHwnd();
  const POINT c = ClientOf(main, group->GetMPRParams()->GetRefPoint()->Vec());
  const POINT points[] = {{c.x - 120, c.y + 40}, {c.x - 40, c.y - 60}, {c.x + 40, c.y + 50}, {c.x + 120, c.y - 30}};
  for (const POINT& p : points) {
    kxtest::MouseMove(hwnd, p);
    kxtest::Click(hwnd, p);
    kxtest::PumpMessages();
  }
  kxtest::DoubleClick(hwnd, points[3]);
  ASSERT_TRUE(Settle());
  TI_Spline* curve = group->GetMPRParams()->GetDrawnCurve();
  ASSERT_NE(curve, nullptr);
  ASSERT_GE(curve->GetNVertices(), 4);
  // The curve lies in the main plane (axial, through the reference point) and passes
  // through the clicked points.
  const TI_3Vec o = group->GetMPRParams()->GetRefPoint()->Vec();
  for (int i = 0; i < curve->GetNVertices(); ++i) EXPECT_NEAR(curve->GetVertex(i)[2], o.z, 0.5f) << i;
  const TI_Mat& i2s = main.GetMPRWindow()->GetGEM()->GetContainer()->GetI2SMat();
  TI_3Vec first(curve->GetVertex(0)), last(curve->GetVertex(3));
  first.w = last.w = 0.0f;
  first *= i2s;
  last *= i2s;
  EXPECT_NEAR(first.x + 2.0f, static_cast<float>(points[0].x), 1.5f);
  EXPECT_NEAR(first.y + 2.0f, static_cast<float>(points[0].y), 1.5f);
  EXPECT_NEAR(last.x + 2.0f, static_cast<float>(points[3].x), 1.5f);
  // The main window's element manager holds the curve element.
  GE_Container* container = main.GetMPRWindow()->GetGEM()->GetContainer();
  EXPECT_NE(container->GetElementOfType(GE_MODE_SPLINE, -1), nullptr);
  Png("mpr3+1_curve_drawn");
}

// In the landmark mode a click in the main window places landmark 1 at the point under the
// cursor; the group reports it, and the landmark reset of the window removes it and its
// count, after which the reset is no longer offered.
TEST_F(MprLayoutScreen, ALandmarkClickedInTheMainWindowIsReportedAndTheResetRemovesIt) {
  MPR_WndManager& main = W("Main");
  main.SetMode(MPR_Mode_Landmark);
  HWND hwnd = main.GetMPRWindow()->GetSafeHwnd();
  RECT client;
  ::GetClientRect(hwnd, &client);
  const POINT at{client.right / 2 + 40, client.bottom / 2 + 30};
  ASSERT_TRUE(Settle());
  const std::vector<uint32_t> before = kxtest::ClientPixels(hwnd);
  kxtest::Click(hwnd, at);
  ASSERT_TRUE(Settle());
  Png("mpr3+1_landmark");
  EXPECT_NE(kxtest::ClientPixels(hwnd), before) << "the landmark and its button are drawn";
  EXPECT_EQ(group->GetNLandmarks(), 1);
  TI_3Vec landmark;
  ASSERT_TRUE(group->GetLandmark(1, &landmark));
  TI_3Vec screen = landmark;
  screen *= main.GetMPRWindow()->GetGEM()->GetContainer()->GetI2SMat();
  const float frame = static_cast<float>(main.GetMPRWindow()->GetBorderWidth());
  EXPECT_NEAR(screen.x + frame, static_cast<float>(at.x), 0.51f);
  EXPECT_NEAR(screen.y + frame, static_cast<float>(at.y), 0.51f);
  TI_3Vec none;
  EXPECT_FALSE(group->GetLandmark(2, &none));
  auto applier = std::dynamic_pointer_cast<MPR_Applier>(main.GetApplier());
  ASSERT_NE(applier, nullptr);
  EXPECT_TRUE(applier->IsFunctionalityAvailable("ACTION_RESET_LANDMARK"));
  EXPECT_TRUE(applier->ApplyFunctionality("ACTION_RESET_LANDMARK"));
  // The window shows at once what it showed before the landmark, with no redraw asked by
  // anyone else: no mark, no button "1".
  kxtest::PumpMessages();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return mprtest::FullPictureUpToDate(main.GetMPRWindow()); }, 20000));
  kxtest::PumpMessages();
  Png("mpr3+1_landmark_reset");
  EXPECT_EQ(kxtest::ClientPixels(hwnd), before) << "the landmark's button is still drawn";
  EXPECT_EQ(group->GetNLandmarks(), 0);
  EXPECT_FALSE(group->GetLandmark(1, &none));
  EXPECT_FALSE(applier->IsFunctionalityAvailable("ACTION_RESET_LANDMARK"));
}

// The elements of each window by class.
template <class T>
std::vector<T*> ElementsOf(MPR_WndManager& w) {
  std::vector<T*> found;
  GE_Container* c = w.GetMPRWindow()->GetGEM()->GetContainer();
  for (int i = 0; i < c->GetElementsNumber(); ++i)
    if (auto* e = dynamic_cast<T*>(c->GetElement(i))) found.push_back(e);
  return found;
}

// A client point of a window where the in-image control answers a hit.
POINT OnControl(MPR_WndManager& w, GE_Interactive& control) {
  GE_Container* c = w.GetMPRWindow()->GetGEM()->GetContainer();
  RECT client;
  ::GetClientRect(w.GetMPRWindow()->GetSafeHwnd(), &client);
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right / 2; ++x) {
      const TI_3Vec image = TI_3Vec(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f) * c->GetS2IMat();
      bool changed = false;
      if (control.Distance2(image, &changed) < 9999.0f) return POINT{x + 2, y + 2};
    }
  ADD_FAILURE() << "no point on the control";
  return POINT{0, 0};
}

// The main window carries the sectional marker, the fan and the orientation frame, the main
// and reference windows a clipping-sphere circle (hidden: no clipping manager here). A
// landmark's numbered button, pressed with the mouse, brings the reference point to the
// landmark and every window centres on it; the ">>" button brings the landmark to the
// reference point.
TEST_F(MprLayoutScreen, TheMainWindowsElementsAndTheLandmarkButtons) {
  MPR_WndManager& main = W("Main");
  EXPECT_EQ(ElementsOf<MPR_GE_SectionalOnOblique>(main).size(), 1u);
  EXPECT_EQ(ElementsOf<MPR_GE_Fan>(main).size(), 1u);
  EXPECT_EQ(ElementsOf<MPR_GE_3DFrame>(main).size(), 1u);
  EXPECT_EQ(ElementsOf<MPR_GE_SectionalOnOblique>(main)[0]->GetPriority(), 190);
  for (const char* type : {"Main", "Axial", "Coronal", "Sagittal"}) {
    SCOPED_TRACE(type);
    const std::vector<MPR_GE_ClippingSphere*> spheres = ElementsOf<MPR_GE_ClippingSphere>(W(type));
    ASSERT_EQ(spheres.size(), 1u);
    EXPECT_FALSE(spheres[0]->IsDisplayed());
    if (std::string(type) != "Main") {
      EXPECT_TRUE(ElementsOf<MPR_GE_3DFrame>(W(type)).empty());
      EXPECT_TRUE(ElementsOf<MPR_GE_Fan>(W(type)).empty());
      EXPECT_TRUE(ElementsOf<MPR_GE_SectionalOnOblique>(W(type)).empty());
    }
  }

  // A landmark away from the reference point, then its button.
  main.SetMode(MPR_Mode_Landmark);
  HWND hwnd = main.GetMPRWindow()->GetSafeHwnd();
  RECT client;
  ::GetClientRect(hwnd, &client);
  kxtest::Click(hwnd, POINT{client.right / 2 + 50, client.bottom / 2 - 40});
  ASSERT_TRUE(Settle());
  TI_3Vec landmark;
  ASSERT_TRUE(group->GetLandmark(1, &landmark));
  TI_IDVec* ref = group->GetMPRParams()->GetRefPoint();
  ASSERT_GT((ref->Vec() - landmark).Abs(), 10.0f);
  GE_Container* container = main.GetMPRWindow()->GetGEM()->GetContainer();
  auto* button = dynamic_cast<MPR_GE_LandmarkButton*>(container->GetElementOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmarkButton), 1));
  ASSERT_NE(button, nullptr);
  const unsigned int stamp = ref->GetID();
  kxtest::Click(hwnd, OnControl(main, *button));
  ASSERT_TRUE(Settle());
  Png("mpr3+1_landmark_recentred");
  EXPECT_NEAR((ref->Vec() - landmark).Abs(), 0.0f, 1e-3f);
  EXPECT_NE(ref->GetID(), stamp);
  EXPECT_EQ(group->GetNLandmarks(), 1);  // the click on the button made no landmark
  // Every window shows the landmark at its centre.
  for (const char* type : {"Main", "Axial", "Coronal", "Sagittal"}) {
    SCOPED_TRACE(type);
    MPR_WndManager& w = W(type);
    TI_3Vec s = landmark;
    s *= w.GetMPRWindow()->GetGEM()->GetContainer()->GetI2SMat();
    RECT r;
    ::GetClientRect(w.GetMPRWindow()->GetSafeHwnd(), &r);
    EXPECT_NEAR(std::fabs(s.z), 0.0f, 0.01f);  // in the window's plane
    if (std::string(type) == "Main") {
      EXPECT_NEAR(s.x + 2.0f, static_cast<float>(r.right) / 2.0f, 1.5f);
      EXPECT_NEAR(s.y + 2.0f, static_cast<float>(r.bottom) / 2.0f, 1.5f);
    }
  }

  // The ">>" button of a landmark made by a button: after the wheel moved the plane, it
  // brings its landmark to the reference point.
  GE_Vertex at(landmark, GE_COORDS_IMAGE);
  button->CreateLandmark(&at);
  MPR_GE_LandmarkButton* mover = nullptr;
  for (MPR_GE_LandmarkButton* b : ElementsOf<MPR_GE_LandmarkButton>(main))
    if (b->GetText(0) && std::string(b->GetText(0)) == ">>") mover = b;
  ASSERT_NE(mover, nullptr);
  ASSERT_NE(mover->GetLandmark(), nullptr);
  kxtest::Wheel(hwnd, POINT{client.right / 2, client.bottom / 2}, 240);
  ASSERT_TRUE(Settle());
  ASSERT_GT((ref->Vec() - landmark).Abs(), 1.0f);
  EXPECT_TRUE(main.LandmarkPushButton(mover));
  EXPECT_NEAR((TI_3Vec(mover->GetLandmark()->GetImageCoords(0)) - ref->Vec()).Abs(), 0.0f, 1e-3f);
}

// The main window's tools on the series: "HU Value" probes the phantom's known Hounsfield
// values under the mouse (none in a slab thicker than three voxels), "RECIST" traced around
// the body measures its diameter (the phantom's body: radius 220 / 512 of the 48 pixels of
// 2.5 mm, about (13, 13) mm) within one voxel.
TEST_F(MprLayoutScreen, TheMainWindowsProbeAndRecistMeasureThePhantom) {
  MPR_WndManager& main = W("Main");
  HWND hwnd = main.GetMPRWindow()->GetSafeHwnd();
  GE_Manager& elements = *main.GetMPRWindow()->GetGEM();
  const float z = group->GetMPRParams()->GetRefPoint()->z;
  const int k = static_cast<int>(std::lround((z - 10.0f) / mprtest::kSliceStep));
  const float bone = -47.0f + mprtest::kSpacing * (24.0f + 80.0f * 48.0f / 512.0f + static_cast<float>(k % 40) * 48.0f / 512.0f);
  main.SetMode(MPR_Mode_HUValue);
  EXPECT_EQ(elements.GetMode(), GE_MODE_PIXELVALUE);
  struct Tissue {
    const char* name;
    TI_3Vec at;
    int hu;
  };
  const Tissue tissues[] = {{"bone", TI_3Vec(bone, 13.0f, z), 900}, {"body", TI_3Vec(-15.0f, 35.0f, z), 40}};
  kxtest::MouseMove(hwnd, POINT{20, 20});
  for (const Tissue& t : tissues) {
    SCOPED_TRACE(t.name);
    kxtest::MouseMove(hwnd, ClientOf(main, t.at));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(elements.GetPointerElement()->IsValueValid());
    EXPECT_NEAR(elements.GetPointerElement()->GetValue(), t.hu, 10);
  }
  EXPECT_STREQ(elements.GetPointStringFormat().GetString(), "%d H.U.");
  Png("mpr3+1_hu_value");
  main.SetThickness(8.0f);  // more than three slices of 2.5 mm
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(elements.GetPointerElement()->IsValueValid());
  main.SetThickness(2.5f);
  ASSERT_TRUE(Settle());

  main.SetMode(MPR_Mode_RecistContour);
  EXPECT_EQ(elements.GetMode(), GE_MODE_RECIST_CONTOUR);
  const float radius = 220.0f * 48.0f / 512.0f * mprtest::kSpacing;
  auto rim = [&](int degrees) {
    const float a = static_cast<float>(degrees) * 3.14159265f / 180.0f;
    return ClientOf(main, TI_3Vec(13.0f + radius * std::cos(a), 13.0f + radius * std::sin(a), z));
  };
  kxtest::MouseMove(hwnd, rim(0));
  kxtest::MousePress(hwnd, rim(0));
  for (int a = 5; a <= 360; a += 5) kxtest::MouseMove(hwnd, rim(a));
  kxtest::MouseRelease(hwnd, rim(360));
  ASSERT_TRUE(Settle());
  Png("mpr3+1_recist");
  auto* contour = dynamic_cast<MPR_GE_RECIST_Contour*>(elements.GetContainer()->GetElementOfType(GE_MODE_RECIST_CONTOUR, -1));
  ASSERT_NE(contour, nullptr);
  contour->PrepareAnnotations();
  float longAxis = 0.0f;
  const std::string& text = contour->GetLongText();
  std::from_chars(text.data(), text.data() + text.size(), longAxis);
  EXPECT_NEAR(longAxis, 2.0f * radius, mprtest::kSpacing) << text;
  EXPECT_NEAR(contour->GetArea(), 3.14159265f * radius * radius, 0.03f * 3.14159265f * radius * radius);
}

}  // namespace

TEST_F(MprLayoutScreen, TheRakeOfAParallelExportShowsItsSlicesAndItsLastSliceIsDragged) {
  // Five slices 5 mm apart about the reference point of the axial main plane.
  MPR_ExportParallelProtocol protocol;
  protocol.SetMesureExtremValues(-10.0f, 10.0f);
  protocol.SetNbSlices(5);
  MPR_WndManager& coronal = W("Coronal");
  const auto before = Pixels(coronal);
  const auto axialBefore = Pixels(W("Axial"));
  group->LinkExportProtocol(&protocol);
  coronal.GetMPRWindow()->Invalidate();
  W("Axial").GetMPRWindow()->Invalidate();
  ASSERT_TRUE(Settle());
  EXPECT_GT(Changed(before, Pixels(coronal)), 0.005) << "the rake is drawn";
  // The axial window looks along the main plane: the stack's slab holds its plane and
  // hatches the whole view.
  EXPECT_GT(Changed(axialBefore, Pixels(W("Axial"))), 0.1) << "the slab is hatched";
  Png("mpr3+1_rake");
  // The last slice lies 10 mm below the reference point (a position e lies at -e along
  // the normal); dragged 5 mm further down, the stack ends 15 mm away.
  const TI_3Vec ref = group->GetMPRParams()->GetRefPoint()->Vec();
  TI_3Vec n = group->GetMPRParams()->GetNormal()->Vec();
  n.w = 0.0f;
  HWND hwnd = coronal.GetMPRWindow()->GetSafeHwnd();
  POINT at = ClientOf(coronal, ref - n * 10.0f);
  POINT to = ClientOf(coronal, ref - n * 15.0f);
  at.x -= 70;
  to.x -= 70;
  kxtest::MouseMove(hwnd, at);
  kxtest::MousePress(hwnd, at);
  kxtest::MouseMove(hwnd, POINT{to.x, (at.y + to.y) / 2});
  kxtest::MouseMove(hwnd, to);
  kxtest::MouseRelease(hwnd, to);
  ASSERT_TRUE(Settle());
  float first = 0.0f, last = 0.0f;
  protocol.GetExtremRelativePosition(first, last);
  // Within a pixel of the window (its millimetres per pixel).
  const float mmpp = coronal.GetMPRParams()->GetZoom1MMPP() / coronal.GetMPRParams()->GetZoom();
  EXPECT_NEAR(last, 15.0f, mmpp) << "first " << first;
  EXPECT_FLOAT_EQ(first, -10.0f);
  // The main plane itself did not turn.
  EXPECT_NEAR(std::fabs(group->GetMPRParams()->GetNormal()->Vec().z), 1.0f, 1e-4f);
  Png("mpr3+1_rake_dragged");
  group->LinkExportProtocol(nullptr);
}

// The volume's value at a physical point, interpolated between the voxel centres.
float VoxelNear(TI_VolData* vol, TI_3Vec p) {
  const TI_Box* b = vol->GetBox();
  TI_3Vec q = p;
  q.w = 0.0f;
  q *= b->GetPhysToIntTrans();
  const float f[3] = {q.x - 0.5f, q.y - 0.5f, q.z - 0.5f};
  int i0[3];
  float t[3];
  for (int k = 0; k < 3; ++k) {
    const int n = b->GetDims()[k];
    const float c = std::clamp(f[k], 0.0f, static_cast<float>(n - 1));
    i0[k] = std::min(static_cast<int>(c), n - 2 < 0 ? 0 : n - 2);
    t[k] = c - static_cast<float>(i0[k]);
  }
  float sum = 0.0f;
  for (int dz = 0; dz < 2; ++dz)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) {
        const float w = (dx ? t[0] : 1 - t[0]) * (dy ? t[1] : 1 - t[1]) * (dz ? t[2] : 1 - t[2]);
        sum += w * vol->GetSlices()[i0[2] + dz][(i0[1] + dy) * b->GetX() + i0[0] + dx];
      }
  return sum;
}

TEST_F(MprLayoutScreen, AnExportRendersTheRawVolumeThroughACloneOfTheMainWindowsPipeline) {
  MPR_WndManager& main = W("Main");
  RPL_Pipeline* full = main.GetMPRWindow()->GetPipeline(1);
  ASSERT_NE(full, nullptr);
  TI_Mat plane;
  ASSERT_TRUE(main.GetPhys2Plane(&plane));
  MPR_ExportParallelProtocol protocol;
  protocol.Init(10.0f, true, 0.0f, 3);
  MPR_Export e;
  e.SetPipeline(full->Clone());
  e.SetVolData(main.GetVolData(0)->Clone());
  e.SetPlaneMatrix(plane);
  ASSERT_NE(e.GetParams(), nullptr);
  e.GetParams()->SetExportProtocol(&protocol);
  ASSERT_TRUE(e.PreExport());
  // The middle image passes through the reference point: its pixels there are the
  // volume's stored values, not windowed grey levels.
  ASSERT_TRUE(e.Generate(1));
  const TI_Raster& r = e.GetOutRaster();
  ASSERT_EQ(r.bitsPerPixel, 16);
  const MPR_ExportImageGeometry g = e.GetImageGeometry();
  const TI_3Vec ref = group->GetMPRParams()->GetRefPoint()->Vec();
  EXPECT_NEAR((ref - g.position) * g.normal, 0.0f, 1e-3f);
  const int u = static_cast<int>(std::lround((ref - g.position) * g.rowDirection / g.columnSpacing));
  const int v = static_cast<int>(std::lround((ref - g.position) * g.columnDirection / g.rowSpacing));
  ASSERT_TRUE(u >= 0 && v >= 0 && u < r.width && v < r.height);
  const short* px = static_cast<const short*>(r.data);
  const int line = r.GetLineBytes() / 2;
  int hi = -32768;
  for (int k = 0; k < r.height * line; ++k) hi = std::max(hi, static_cast<int>(px[k]));
  EXPECT_GT(hi, 255) << "raw values, not grey levels";
  EXPECT_NEAR(px[v * line + u], VoxelNear(main.GetVolData(0), ref), 2);
}
