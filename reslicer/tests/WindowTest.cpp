// The MPR windows on real volumes, driven through the real input path offscreen: the
// layout roles, the pipelines (quick pass at once, full-quality pass in the background
// finished on the user-interface thread), the wheel, resizing, the zoom at scale 1 and
// fitting the section to the window, the double click that ends a curve, landmarks placed
// and deleted with the mouse, and the reference point dragged against the volume border.
#include "WindowRig.h"

#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_RPL_Stage.h>
#include <reslicer/MPR_Window.h>
#include <reslicer/MPR_Windowing.h>

#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_RealBitVol.h>

#include <testsupport/HeldPass.h>
#include <testsupport/NoInterruptLeft.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

using namespace mprtest;

TEST(MprWndLayout, RolesAndTheirQueries) {
  struct Case {
    int role, major, minor;
    bool main, ref, stack;
    const char* text;
  } cases[] = {
      {1, 1, 1, true, false, false, "E_MR_OBLIQUE, "},
      {2, 2, 2, true, false, false, "E_MR_OBLIQUE_HORIZONTAL, "},
      {3, 3, 3, true, false, false, "E_MR_OBLIQUE_VERTICAL, "},
      {4, 4, 4, false, true, false, "Reference, "},
      {5, 5, 5, false, false, false, "Curve, "},
      {6, 6, 6, false, false, false, "Sectional, "},
      {7, 1, 11, true, false, true, ""},
      {8, 1, 11, false, false, true, ""},
      {9, 1, 11, false, false, true, ""},
      {10, 10, 10, false, false, false, ""},
      {11, 11, 11, false, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    MPR_WndLayout layout;
    EXPECT_EQ(layout.GetOrientation(), MPR_WndLayout::kNone);
    layout.SetRole(c.role);
    EXPECT_EQ(layout.GetMajorRole(), c.major);
    EXPECT_EQ(layout.GetMinorRole(), c.minor);
    EXPECT_EQ(layout.IsRoleMain(), c.main);
    EXPECT_EQ(layout.IsRoleRef(), c.ref);
    EXPECT_EQ(layout.IsRoleStack(), c.stack);
    EXPECT_EQ(layout.DebugText(), c.text);
  }
  MPR_WndLayout sagittal;
  sagittal.SetRole(4);
  sagittal.SetOrientation(MPR_WndLayout::kSagittal);
  EXPECT_EQ(sagittal.DebugText(), "Reference, Sagittal\n");
  // Copies keep the role and the orientation; Initialize forgets both.
  std::unique_ptr<Dsp_Layout> clone(sagittal.Clone());
  auto* copy = dynamic_cast<MPR_WndLayout*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetRole(), 4);
  EXPECT_EQ(copy->GetOrientation(), MPR_WndLayout::kSagittal);
  MPR_WndLayout assigned;
  assigned = sagittal;
  EXPECT_EQ(assigned.GetOrientation(), MPR_WndLayout::kSagittal);
  EXPECT_EQ(MPR_WndLayout(sagittal).GetRole(), 4);
  assigned.Initialize();
  EXPECT_EQ(assigned.GetRole(), 0);
  EXPECT_EQ(assigned.GetOrientation(), MPR_WndLayout::kNone);
}

MPR_Window* Planar(RigManager* m) { return new MPR_Window(m); }

// The CT phantom (a 128 mm cube of 2 mm voxels) in one window of 300 x 260 pixels.
class MprWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = CtCube();
    rig = std::make_unique<WindowRig>(300, 260);
    view = rig->Add(MPR_Role_Main, Planar);
    // The cube keeps the stored values (Hounsfield + 1024): a soft-tissue window of 40 / 800.
    rig->group->params->SetWindowing(1064, 800, false);
    rig->Start(volume.get());
    ASSERT_NE(view->window, nullptr);
    ASSERT_TRUE(rig->Settle());
  }
  void TearDown() override { rig.reset(); }
  MPR_Window* Window() { return view->window; }
  HWND Hwnd() { return view->window->GetSafeHwnd(); }
  TI_Raster* Resliced(int pass) { return (*Window()->GetStage(pass))->GetOutRaster(0); }

  std::unique_ptr<TI_VolData> volume;
  std::unique_ptr<WindowRig> rig;
  RigManager* view = nullptr;
};

TEST_F(MprWindowTest, BothPassesShowTheAxialSliceThroughTheReferencePoint) {
  // The pipelines: reslice, MPR windowing, elements, blit; both built around their stage.
  for (int pass : {0, 1}) {
    SCOPED_TRACE(pass);
    MPR_RPL_Stage* stage = *Window()->GetStage(pass);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->GetParams(), view->params);
    EXPECT_EQ(stage->GetVolData(0), volume.get());
    EXPECT_EQ(Window()->GetMPRWindowing(pass), Window()->GetWindowingStage(pass));
    EXPECT_EQ(Window()->GetPipeline(pass)->GetQuality(), pass);
  }
  // The window reaches both windowing stages.
  for (int pass : {0, 1}) {
    EXPECT_EQ(Window()->GetWindowingStage(pass)->GetFrom(), 664);
    EXPECT_EQ(Window()->GetWindowingStage(pass)->GetTo(), 1464);
  }
  // The scale at zoom 1: the largest section (128 mm) fills the smaller side of the raster.
  const TI_Raster* raster = Window()->GetRaster();
  EXPECT_NEAR(view->params->GetZoom1MMPP(), 128.0f / std::min(raster->width, raster->height), 1e-4f);
  // The reference point in the middle of the volume, the window centred on it.
  const TI_3Vec centre = volume->GetBox()->GetCenter();
  const TI_3Vec onScreen = centre * Window()->GetPhys2Screen();
  EXPECT_NEAR(onScreen.x, raster->width / 2.0f, 1.0f);
  EXPECT_NEAR(onScreen.y, raster->height / 2.0f, 1.0f);
  // On the screen: the phantom's slice 32 (z 64..66 mm) through the windowing. Each pixel
  // whose voxel and its in-plane neighbours agree shows that voxel's windowed grey.
  *view->params->GetRefPoint() = TI_3Vec(centre.x, centre.y, 65.0f);
  ASSERT_TRUE(rig->Settle());
  const TI_Mat screen2Phys = Window()->GetPhys2Screen().Inv();
  const std::vector<uint32_t> pixels = kxtest::ClientPixels(Hwnd());
  RECT client;
  ::GetClientRect(Hwnd(), &client);
  const int frame = Window()->GetBorderWidth();
  const short* slice = volume->GetSlices()[32];
  int compared = 0, agree = 0, body = 0;
  for (int y = 2; y < raster->height - 2; y += 3)
    for (int x = 2; x < raster->width - 2; x += 3) {
      const TI_3Vec p = TI_3Vec(x + 0.5f, y + 0.5f, 0.0f, 1.0f) * screen2Phys;
      EXPECT_NEAR(p.z, 65.0f, 1e-3f);
      // Bilinear between the voxel centres of the slice (the plane runs through their centres).
      const float fx = (p.x + 64.0f) / 2.0f - 0.5f, fy = (p.y + 64.0f) / 2.0f - 0.5f;
      const int i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fy));
      if (i < 0 || j < 0 || i >= kCt - 1 || j >= kCt - 1) continue;
      const float u = fx - i, w = fy - j;
      auto at = [&](int di, int dj) { return static_cast<float>(slice[(j + dj) * kCt + i + di]); };
      const float v = (1 - w) * ((1 - u) * at(0, 0) + u * at(1, 0)) + w * ((1 - u) * at(0, 1) + u * at(1, 1));
      const int grey = std::clamp(static_cast<int>((v - 664.0f) * 255.0f / 800.0f + 0.5f), 0, 255);
      const uint32_t shown = pixels[static_cast<size_t>(y + frame) * client.right + x + frame];
      ++compared;
      agree += std::abs(static_cast<int>((shown >> 8) & 0xFF) - grey) <= 4;
      body += v > 500;
    }
  EXPECT_GT(body, compared / 4);
  EXPECT_GT(compared, 2000);
  EXPECT_GE(agree, compared * 97 / 100);
  rig->Png(view, "axial_full");
}

TEST_F(MprWindowTest, TheWheelMovesThePlaneControlThickensItAndAHeldButtonSwallowsIt) {
  const POINT mid{150, 130};
  const float z0 = view->params->GetRefPoint()->z;
  kxtest::Wheel(Hwnd(), mid, 240);
  ASSERT_EQ(view->wheelMoves, std::vector<int>{240});
  EXPECT_NEAR(view->params->GetRefPoint()->z, z0 + 2.0f, 1e-4f);
  EXPECT_TRUE(view->thicknessSteps.empty());

  kxtest::Wheel(Hwnd(), mid, -120, Qt::ControlModifier);
  EXPECT_EQ(view->thicknessSteps, std::vector<int>{-120});
  EXPECT_EQ(view->wheelMoves.size(), 1u);  // the position stays

  kxtest::MousePress(Hwnd(), mid);
  kxtest::Wheel(Hwnd(), mid, 120, {});
  kxtest::MouseRelease(Hwnd(), mid);
  EXPECT_EQ(view->wheelMoves.size(), 1u);
  EXPECT_EQ(view->thicknessSteps.size(), 1u);

  // The moved plane is drawn in full quality.
  ASSERT_TRUE(rig->Settle());
  EXPECT_TRUE((*Window()->GetStage(1))->IsUpToDate());
  rig->Png(view, "axial_after_wheel");
}

TEST_F(MprWindowTest, ATurnDrawsOnlyTheQuickPassUntilThePlaneIsStill) {
  // A turn of 0.03 degrees is no turn.
  const float tiny = 0.03f * 3.14159265f / 180.0f;
  *view->params->GetNormal() = TI_3Vec(std::sin(tiny), 0.0f, std::cos(tiny));
  EXPECT_TRUE(Window()->Draw(1));
  // Twenty degrees: the full pass gives up and both stages must reslice.
  const float a = 20.0f * 3.14159265f / 180.0f;
  *view->params->GetNormal() = TI_3Vec(std::sin(a), 0.0f, std::cos(a));
  EXPECT_FALSE(Window()->Draw(1));
  EXPECT_NEAR(Window()->GetLastNormal().x, std::sin(a), 1e-6f);
  // Still now: the next drawing is whole.
  ASSERT_TRUE(rig->Settle());
  EXPECT_TRUE((*Window()->GetStage(1))->IsUpToDate());
  rig->Png(view, "turned_20_degrees");
}

TEST_F(MprWindowTest, ResizingRecentresAndFitToScreenFillsTheWindowWithTheSection) {
  view->params->SetRecenter(2);
  ::MoveWindow(Hwnd(), 0, 0, 200, 240, TRUE);
  kxtest::PumpMessages();
  EXPECT_EQ(view->params->GetRecenter(), 0);
  ASSERT_TRUE(rig->Settle());

  // A plane at 45 degrees about y through the centre: the section is 128 mm along y and
  // 128 * sqrt(2) mm along its x (the cube's diagonal), computed here from the corners.
  const float a = 45.0f * 3.14159265f / 180.0f;
  *view->params->GetNormal() = TI_3Vec(std::sin(a), 0.0f, std::cos(a));
  TI_3Vec x, y, n;
  ASSERT_TRUE(MPR_RPL_Stage::PlaneAxes(*view->params, &x, &y, &n));
  const float across = 128.0f * std::sqrt(2.0f);
  const TI_Raster* raster = Window()->GetRaster();
  const float mmpp = std::max(std::fabs(x.x) > 0.5f ? across / raster->width : 128.0f / raster->width,
                              std::fabs(y.x) > 0.5f ? across / raster->height : 128.0f / raster->height);
  Window()->FitToScreen();
  EXPECT_NEAR(view->params->GetZoom(), view->params->GetZoom1MMPP() / mmpp, 1e-3f);
  EXPECT_NEAR(view->params->GetPanX(), 0.0f, 1e-3f);
  EXPECT_NEAR(view->params->GetPanY(), 0.0f, 1e-3f);
  EXPECT_EQ(view->params->GetRecenter(), 2);

  // A plane that only touches a corner of the volume changes nothing.
  const float zoom = view->params->GetZoom();
  const TI_3Vec corner = volume->GetBox()->GetVertex(7);
  *view->params->GetNormal() = TI_3Vec(1.0f / std::sqrt(3.0f), 1.0f / std::sqrt(3.0f), 1.0f / std::sqrt(3.0f));
  *view->params->GetRefPoint() = corner;
  Window()->FitToScreen();
  EXPECT_EQ(view->params->GetZoom(), zoom);
}

TEST_F(MprWindowTest, ADoubleClickEndsTheCurveInTheMainWindowOnly) {
  view->params->SetMode(MPR_Mode_Curve);
  view->commands.clear();
  kxtest::DoubleClick(Hwnd(), POINT{100, 100});
  bool reset = false;
  for (auto [family, type] : view->commands) reset |= family == 0 && type == 9;
  EXPECT_TRUE(reset);
  EXPECT_TRUE(view->movedTo.empty());
  // Outside the curve mode a double click moves the planes to the physical point under it.
  view->params->SetMode(MPR_Mode_Neutral);
  view->commands.clear();
  kxtest::DoubleClick(Hwnd(), POINT{100, 100});
  for (auto [family, type] : view->commands) EXPECT_FALSE(family == 0 && type == 9);
  ASSERT_EQ(view->movedTo.size(), 1u);
  const int frame = Window()->GetBorderWidth();
  const TI_3Vec back = view->movedTo[0] * Window()->GetPhys2Screen();
  EXPECT_NEAR(back.x, 100.0f - frame, 0.01f);
  EXPECT_NEAR(back.y, 100.0f - frame, 0.01f);
  EXPECT_NEAR(view->movedTo[0].z, view->params->GetRefPoint()->z, 0.01f);
}

// The full-quality pass of a plane that the user has moved on is given up: the new move
// interrupts it while it reslices, nothing of it reaches the screen, and the full pass
// of the new plane follows. (Run under ThreadSanitizer: the pass runs on the worker.)
struct PassProbe {
  std::atomic<bool> hold{true}, started{false};
  std::mutex lock;
  std::vector<float> windowed;  // the plane depth of every full-quality windowing
  MPR_Params* params = nullptr;

  // Before the full-quality reslice: the first one waits until a stop is requested.
  static bool BeforeReslice(void* user, RPL_Stage*) {
    auto* probe = static_cast<PassProbe*>(user);
    if (!probe->hold.exchange(false)) return true;
    probe->started = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!TI_Multithread().InterruptRequest(0) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }
  static bool BeforeWindowing(void* user, RPL_Stage*) {
    auto* probe = static_cast<PassProbe*>(user);
    std::lock_guard<std::mutex> g(probe->lock);
    probe->windowed.push_back(probe->params->GetRefPoint()->z);
    return true;
  }
};

TEST_F(MprWindowTest, ANewMoveCancelsTheFullPassOfTheOldPlane) {
  // A thick maximum slab: the full pass is the slow one that polls for interrupts.
  view->params->SetThickness(40.0f);
  view->params->SetAlgorithm(MPR_Algorithm_MIP);
  Window()->InvalidateEntirePipeline();
  PassProbe probe;
  probe.params = view->params.get();
  (*Window()->GetStage(1))->SetCallback(&PassProbe::BeforeReslice, &probe);
  Window()->GetMPRWindowing(1)->SetCallback(&PassProbe::BeforeWindowing, &probe);
  const float z0 = view->params->GetRefPoint()->z;

  rig->root->Draw();  // the quick pass now, the full pass on the worker
  ASSERT_TRUE(kxtest::PumpUntil([&] { return probe.started.load(); }, 10000));
  kxtest::Wheel(Hwnd(), POINT{150, 130}, 120);  // one notch: 1 mm further
  ASSERT_TRUE(rig->Settle());
  const float z1 = view->params->GetRefPoint()->z;
  EXPECT_NEAR(z1, z0 + 1.0f, 1e-4f);
  {
    std::lock_guard<std::mutex> g(probe.lock);
    ASSERT_FALSE(probe.windowed.empty());
    for (float z : probe.windowed) EXPECT_EQ(z, z1) << "a pass of the old plane went on past its reslice";
  }
  EXPECT_TRUE((*Window()->GetStage(1))->IsUpToDate());
  (*Window()->GetStage(1))->SetCallback(nullptr, nullptr);
  Window()->GetMPRWindowing(1)->SetCallback(nullptr, nullptr);
  rig->Png(view, "mip_slab_after_cancel");
}

TEST_F(MprWindowTest, WhatTheVolumeOfInterestCutsAwayIsTintedBlue) {
  // The volume of interest keeps the patient's right half (x < 0): the left half is cut.
  TI_RealBitVol voi(volume->GetBox());
  voi.Clear();
  for (int k = 0; k < kCt; ++k)
    for (int j = 0; j < kCt; ++j) voi.SetLineOn(0, j, k, kCt / 2 - 1);
  rig->group->voi = &voi;
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "voi_tint");
  ASSERT_NE(Window()->GetMPRWindowing(1)->GetHighlightMask(), nullptr);
  const TI_Mat phys2Screen = Window()->GetPhys2Screen();
  const std::vector<uint32_t> pixels = kxtest::ClientPixels(Hwnd());
  RECT client;
  ::GetClientRect(Hwnd(), &client);
  const int frame = Window()->GetBorderWidth();
  auto at = [&](float x, float y) {
    const TI_3Vec s = TI_3Vec(x, y, view->params->GetRefPoint()->z, 1.0f) * phys2Screen;
    const uint32_t p = pixels[static_cast<size_t>(static_cast<int>(s.y) + frame) * client.right + static_cast<int>(s.x) + frame];
    return std::array<int, 3>{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
  };
  for (float y : {-30.0f, 0.0f, 30.0f}) {
    SCOPED_TRACE(y);
    const auto kept = at(-20.0f, y), cut = at(20.0f, y);
    // Kept: grey. Cut: red a quarter, green and blue three quarters lifted, blue the most.
    EXPECT_EQ(kept[0], kept[1]);
    EXPECT_EQ(kept[1], kept[2]);
    EXPECT_LT(cut[0], cut[1] - 30);
    EXPECT_LT(cut[1], cut[2]);
  }
  // Without a volume of interest nothing is tinted.
  rig->group->voi = nullptr;
  ASSERT_TRUE(rig->Settle());
  EXPECT_EQ(Window()->GetMPRWindowing(1)->GetHighlightMask(), nullptr);
}

// Landmarks placed with the mouse: each click of the landmark mode puts a numbered point at
// the physical point under the cursor and a numbered button bottom left, up to the limit;
// a landmark shows and can be grabbed only in a plane through it; deleting one takes the
// last button and renumbers the rest.
TEST_F(MprWindowTest, LandmarksArePlacedNumberedLimitedAndDeletedWithTheMouse) {
  auto* elements = dynamic_cast<MPR_GE_Manager*>(Window()->GetGEM().get());
  ASSERT_NE(elements, nullptr);
  const std::shared_ptr<MPR_Params> params = elements->GetParams();
  ASSERT_NE(params, nullptr);
  view->params->SetMode(MPR_Mode_Landmark);
  elements->SetMode(static_cast<GE_Mode>(MPR_GE_ModeLandmark));
  elements->LimitLandmarkNumber(2);
  const int frame = Window()->GetBorderWidth();
  const POINT clicks[3] = {{90, 100}, {200, 150}, {150, 60}};
  for (const POINT& click : clicks) {
    kxtest::Click(Hwnd(), click);
    kxtest::PumpMessages();
  }
  EXPECT_EQ(params->GetLandmarkCount(), 2);
  GE_Container* container = elements->GetContainer();
  for (int n = 1; n <= 2; ++n) {
    TI_3Vec where;
    ASSERT_TRUE(elements->GetLandmark(n, &where)) << n;
    const TI_3Vec screen = where * Window()->GetPhys2Screen();
    EXPECT_NEAR(screen.x, static_cast<float>(clicks[n - 1].x - frame), 0.51f) << n;
    EXPECT_NEAR(screen.y, static_cast<float>(clicks[n - 1].y - frame), 0.51f) << n;
    auto* button = dynamic_cast<MPR_GE_LandmarkButton*>(container->GetElementOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmarkButton), n));
    ASSERT_NE(button, nullptr) << n;
    EXPECT_STREQ(button->GetText(0), std::to_string(n).c_str());
    EXPECT_EQ(button->GetLandmark(), container->GetElementOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmark), n));
  }
  TI_3Vec none;
  EXPECT_FALSE(elements->GetLandmark(3, &none));  // the third click, beyond the limit, made nothing
  EXPECT_EQ(container->GetElementOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmarkButton), 3), nullptr);
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "landmarks");

  // A plane 5 mm away: the landmark is no longer under the cursor.
  const TI_3Vec second = [&] {
    TI_3Vec p;
    elements->GetLandmark(2, &p);
    return p;
  }();
  auto* landmark1 = dynamic_cast<MPR_GE_Landmark*>(container->GetElementOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmark), 1));
  ASSERT_NE(landmark1, nullptr);
  TI_3Vec first = landmark1->GetImageCoords(0);
  bool changed = false;
  const float threshold = landmark1->Distance2(first + TI_3Vec(1000.0f, 0.0f, 0.0f), &changed);
  EXPECT_LT(landmark1->Distance2(first, &changed), threshold);
  TI_3Vec off = first;
  off.z += 5.0f;
  EXPECT_FLOAT_EQ(landmark1->Distance2(off, &changed), threshold);

  // A click on landmark 1 grabs it (no third one is made); deleting it leaves one landmark,
  // numbered 1, at the second place, with button 1 linked to it.
  kxtest::Click(Hwnd(), clicks[0]);
  kxtest::PumpMessages();
  ASSERT_EQ(elements->GetActive(), landmark1);
  // The delete key comes outside the window's input handlers: a full pass still drawing
  // the elements ends before the landmark and its button go (under ThreadSanitizer the
  // deletion raced with the drawing).
  const auto landmarksAndButtons = [container] {
    std::string seen;
    for (int mode : {MPR_GE_ModeLandmark, MPR_GE_ModeLandmarkButton})
      for (int n = 1; n <= 2; ++n) seen += container->GetElementOfType(static_cast<GE_Mode>(mode), n) ? '+' : '-';
    return seen;
  };
  {
    kxtest::NoInterruptLeft clearedLast;
    kxtest::HeldPass drawing(landmarksAndButtons);
    ASSERT_TRUE(drawing.Start()) << "no background pass";
    elements->DeleteActive(true);
    drawing.End();
    EXPECT_FALSE(drawing.ChangedWhileDrawn()) << "a landmark went under the background drawing";
  }
  EXPECT_EQ(params->GetLandmarkCount(), 1);
  TI_3Vec left;
  ASSERT_TRUE(elements->GetLandmark(1, &left));
  EXPECT_NEAR((left - second).Abs(), 0.0f, 1e-4f);
  EXPECT_FALSE(elements->GetLandmark(2, &none));
  auto* button1 = dynamic_cast<MPR_GE_LandmarkButton*>(container->GetElementOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmarkButton), 1));
  ASSERT_NE(button1, nullptr);
  EXPECT_EQ(button1->GetLandmark(), container->GetElementOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmark), 1));
  EXPECT_EQ(container->GetElementOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmarkButton), 2), nullptr);

  // A reset of the elements keeps the landmark; resetting the landmarks removes all.
  elements->Reset();
  EXPECT_TRUE(elements->GetLandmark(1, &left));
  {
    kxtest::NoInterruptLeft clearedLast;
    kxtest::HeldPass drawing(landmarksAndButtons);
    ASSERT_TRUE(drawing.Start()) << "no background pass";
    elements->ResetLandmarks();
    drawing.End();
    EXPECT_FALSE(drawing.ChangedWhileDrawn()) << "the landmarks went under the background drawing";
  }
  EXPECT_FALSE(elements->GetLandmark(1, &left));
  EXPECT_EQ(container->GetElementOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmarkButton), -1), nullptr);
  EXPECT_EQ(params->GetLandmarkCount(), 0);
}

// Dragging the reference point toward a corner far outside the volume stops it within the
// displayed plane at the inner box 0.6 voxel in from the faces of the volume (the cube runs
// from -64 to 64 mm in 2 mm voxels: the point stops at -62.8 mm); in a curve window it is
// not held back.
TEST_F(MprWindowTest, DraggingTheReferencePointStopsJustInsideTheVolumeWithinItsPlane) {
  auto* elements = dynamic_cast<MPR_GE_Manager*>(Window()->GetGEM().get());
  ASSERT_NE(elements, nullptr);
  const std::shared_ptr<MPR_Params> params = elements->GetParams();
  auto* point = new MPR_GE_RefPoint(elements->GetContainer());
  point->SetRefPoint(params->GetRefPoint());
  point->SetPriority(200);
  elements->AddElement(point);
  view->params->SetMode(MPR_Mode_Neutral);
  const TI_3Vec start = params->GetRefPoint()->Vec();
  ASSERT_TRUE(rig->Settle());
  const int frame = Window()->GetBorderWidth();
  const TI_3Vec s = start * Window()->GetPhys2Screen();
  const POINT from{static_cast<int>(std::lround(s.x)) + frame, static_cast<int>(std::lround(s.y)) + frame};
  kxtest::MouseMove(Hwnd(), from);
  kxtest::MousePress(Hwnd(), from);
  kxtest::MouseMove(Hwnd(), POINT{from.x - 30, from.y - 30});
  kxtest::MouseMove(Hwnd(), POINT{2, 2});
  kxtest::MouseRelease(Hwnd(), POINT{2, 2});
  kxtest::PumpMessages();
  const TI_3Vec end = params->GetRefPoint()->Vec();
  EXPECT_NEAR(end.z, start.z, 1e-3f);  // it moved within the plane
  const TI_PhysBox central = volume->GetBox()->GetPartialPhysBox(0.6f, 0.6f, 0.6f);
  TI_3Vec inside = end;
  central.ReturnToBox(&inside);
  EXPECT_NEAR((inside - end).Abs(), 0.0f, 0.01f) << end.x << " " << end.y;
  // The corner lies outside the volume: the point stopped at the inner box, up left.
  EXPECT_NEAR(end.x, -62.8f, 0.01f);
  EXPECT_NEAR(end.y, -62.8f, 0.01f);
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "refpoint_clamped");
  // In a curve window the point follows the mouse out of the volume.
  params->SetRole(MPR_Role_Curve);
  const TI_3Vec s2 = end * Window()->GetPhys2Screen();
  const POINT from2{static_cast<int>(std::lround(s2.x)) + frame, static_cast<int>(std::lround(s2.y)) + frame};
  kxtest::MouseMove(Hwnd(), from2);
  kxtest::MousePress(Hwnd(), from2);
  kxtest::MouseMove(Hwnd(), POINT{from2.x - 5, from2.y});
  kxtest::MouseMove(Hwnd(), POINT{2, from2.y});
  kxtest::MouseRelease(Hwnd(), POINT{2, from2.y});
  kxtest::PumpMessages();
  EXPECT_LT(params->GetRefPoint()->x, -64.0f);
}

// A landmark's button makes a landmark at a vertex with a ">>" button 20 pixels to its left
// sharing its callback; a cloned landmark keeps its number, a cloned button loses its link.
TEST_F(MprWindowTest, AButtonCreatesALandmarkWithItsMoveButtonAndClonesKeepNumbers) {
  auto* elements = dynamic_cast<MPR_GE_Manager*>(Window()->GetGEM().get());
  ASSERT_NE(elements, nullptr);
  GE_Container* container = elements->GetContainer();
  auto* button = new MPR_GE_LandmarkButton(container);
  button->SetXPos(30);
  button->SetYPos(-40);
  bool pressed = false;
  button->SetCallback([](void* user, GE_Base*) { return *static_cast<bool*>(user) = true; }, &pressed, -1);
  elements->AddElement(button);
  GE_Vertex at(TI_3Vec(10.0f, -20.0f, 64.0f), GE_COORDS_IMAGE);
  button->CreateLandmark(&at);
  TI_3Vec where;
  ASSERT_TRUE(elements->GetLandmark(1, &where));
  EXPECT_NEAR((where - at).Abs(), 0.0f, 1e-4f);
  EXPECT_EQ(button->GetLandmark(), container->GetElementOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmark), 1));
  auto* mover = dynamic_cast<MPR_GE_LandmarkButton*>(container->GetElementOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmarkButton), 2));
  ASSERT_NE(mover, nullptr);
  EXPECT_STREQ(mover->GetText(0), ">>");
  EXPECT_FLOAT_EQ(mover->GetPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(mover->GetPosition().y, -40.0f);
  EXPECT_EQ(mover->GetLandmark(), button->GetLandmark());
  mover->FireCallback();
  EXPECT_TRUE(pressed);

  std::unique_ptr<GE_Base> landmark(button->GetLandmark()->Clone());
  EXPECT_EQ(landmark->GetSerialNumber(), 1);
  EXPECT_EQ(landmark->GetType(), static_cast<GE_Mode>(MPR_GE_ModeLandmark));
  EXPECT_EQ(static_cast<MPR_GE_Landmark*>(landmark.get())->GetCrossSize(), 5);
  std::unique_ptr<GE_Base> copy(button->Clone());
  EXPECT_EQ(static_cast<MPR_GE_LandmarkButton*>(copy.get())->GetLandmark(), nullptr);
  EXPECT_STREQ(static_cast<MPR_GE_LandmarkButton*>(copy.get())->GetText(0), button->GetText(0));
}

}  // namespace
