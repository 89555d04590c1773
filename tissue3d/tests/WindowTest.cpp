// The 3D views as the workspace builds them: a layout of a 3D group (the MIP window
// stacked on the volume-rendering part, itself the rendering window beside the protocol
// panel) read from a layout file through the 3D factory, on the CT phantom, driven
// through the real input path offscreen: a left drag turns the view (quick pictures while
// the mouse moves, the full picture after it through the background pass and message
// 1036), a right drag windows, the wheel zooms, the rectangle tool keeps a volume of
// interest, the toolbar actions switch to the volume rendering and orient the view, the
// protocol panel's button changes the preset. Each step leaves a PNG.
#include <tissue3d/DDD_Applier.h>
#include <tissue3d/DDD_ExportControlWndManager.h>
#include <tissue3d/DDD_GrpManager.h>
#include <tissue3d/DDD_ManagerFactory.h>
#include <tissue3d/DDD_MenuFactory.h>
#include <tissue3d/DDD_ProtocolWndManager.h>
#include <tissue3d/DDD_Tissue.h>
#include <tissue3d/DDD_ViewRotation.h>
#include <tissue3d/DDD_Window.h>
#include <tissue3d/DDD_WndManager.h>

#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_RealBitVol.h>
#include <raycaster/Vol_ExportProtocol.h>
#include <raycaster/Vol_ProtocolForm.h>
#include <domkit/CGXML.h>
#include <viewgrid/Dsp_LayoutParser.h>
#include <viewgrid/Dsp_ManagerFactory.h>
#include <viewgrid/Dsp_RootManager.h>

#include <artpack/RC_Library.h>
#include <foundation/GColor.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <widgetkit/ZRMFC_MenuXP.h>
#include <stagechain/RPL_Pipeline.h>
#include <testsupport/Layout3D.h>
#include <testsupport/NoInterruptLeft.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include "Phantom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace t3d;
using kxtest::kLayout3D;
using kxtest::TreeFactory;

constexpr int kWidth = 400, kHeight = 300;

class Views3D : public ::testing::Test {
 protected:
  void SetUp() override {
    FWK::GAppColor::Set("cInteractiveElement", RGB(255, 200, 0));
    FWK::GAppColor::Set("cStaticElement", RGB(230, 230, 230));
    FWK::GAppColor::Set("cUserInterfaceNormal", RGB(120, 200, 255));
    FWK::GAppColor::Set("cUserInterfaceHighlight", RGB(255, 255, 255));
    ASSERT_TRUE(host.CreateEx(0, nullptr, "workspace", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr));
    volume = Phantom();
    factory.SetFile(dir.Write("layout.txt", kLayout3D));
    factory.SetParser(&parser);
    tree = factory.CreateManagerStructure("Root");
    ASSERT_NE(tree, nullptr) << factory.GetError();
    root = dynamic_cast<Dsp_RootManager*>(tree.get());
    ASSERT_NE(root, nullptr);
    root->SetCWnd(&host);
    group = dynamic_cast<DDD_GrpManager*>(root->GetSubManager(0).get());
    ASSERT_NE(group, nullptr);
    group->SetVolData(volume.get());
    root->CalculateRect(TI_Rect(0, 0, kWidth, kHeight));
    root->Initialize();
    mip = group->GetWndManager(DDD_RENDERING_MIP);
    volr = group->GetWndManager(DDD_RENDERING_VOLR);
    ASSERT_NE(mip, nullptr);
    ASSERT_NE(volr, nullptr);
    Settle(mip);
  }
  void TearDown() override {
    tree.reset();
    host.DestroyWindow();
  }
  DDD_Window* Window(DDD_WndManager* m) { return dynamic_cast<DDD_Window*>(m->GetWindow()); }
  HWND Hwnd(DDD_WndManager* m) { return m->GetWindow()->GetSafeHwnd(); }
  // Paints and waits until the window's full-quality picture is finished and shown.
  void Settle(DDD_WndManager* m) {
    DDD_Window* w = Window(m);
    w->ClearFullPictureShown();
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return w->IsFullPictureShown() && w->GetRenderCount(1) > 0; }, 20000));
    kxtest::PumpMessages();
  }
  std::string Png(DDD_WndManager* m, const std::string& name) {
    return kxtest::SaveWindowPng(Hwnd(m), KX_TEST_OUTPUT_DIR, "tissue3d_window_" + name);
  }
  // Centre of mass (x) of the bright pixels (bone) of the window's picture, relative to
  // its width (0 left, 1 right); -1 without any.
  double BrightCentreX(DDD_WndManager* m, int threshold = 200) {
    RECT r;
    ::GetClientRect(Hwnd(m), &r);
    const std::vector<uint32_t> px = kxtest::ClientPixels(Hwnd(m));
    double sum = 0;
    long n = 0;
    for (int y = 4; y < r.bottom - 4; ++y)
      for (int x = 4; x < r.right - 4; ++x) {
        const uint32_t p = px[static_cast<size_t>(y) * r.right + x];
        if (static_cast<int>((p >> 8) & 0xFF) > threshold) {
          sum += x;
          ++n;
        }
      }
    return n > 50 ? sum / n / r.right : -1.0;
  }
  long Brightness(DDD_WndManager* m) {
    RECT r;
    ::GetClientRect(Hwnd(m), &r);
    long s = 0;
    for (uint32_t p : kxtest::ClientPixels(Hwnd(m))) s += (p >> 8) & 0xFF;
    return s / std::max<long>(1, r.right * r.bottom / 100);
  }

  kxtest::NoInterruptLeft clearedLast;  // destroyed after the windows
  CWnd host;
  kxtest::TempDir dir{"tissue3d-views"};
  Dsp_LayoutParser parser;
  TreeFactory factory;
  std::unique_ptr<TI_VolData> volume;
  std::shared_ptr<Dsp_Manager> tree;
  Dsp_RootManager* root = nullptr;
  DDD_GrpManager* group = nullptr;
  DDD_WndManager* mip = nullptr;
  DDD_WndManager* volr = nullptr;
};

TEST_F(Views3D, TheLayoutShowsTheMipFirstTheRightWayRound) {
  EXPECT_EQ(group->GetRenderingMode(), DDD_RENDERING_MIP);
  EXPECT_TRUE(Window(mip)->IsKindOf(RUNTIME_CLASS(DDD_MIPWindow)));
  EXPECT_TRUE(Window(mip)->IsKindOf(RUNTIME_CLASS(DDD_Window)));
  EXPECT_TRUE(Window(volr)->IsKindOf(RUNTIME_CLASS(DDD_VolRWindow)));
  // The volume-rendering part lends its place: its window has no picture.
  EXPECT_GT(Window(mip)->GetRaster()->width, 300);
  EXPECT_EQ(Window(volr)->GetRaster()->width, 0);
  // The views share one direction and one protocol.
  EXPECT_TRUE(mip->GetDDDParams()->SharesViewWith(*volr->GetDDDParams()));
  EXPECT_EQ(mip->GetDDDParams()->GetProtocol(), volr->GetDDDParams()->GetProtocol());
  Png(mip, "mip_anterior");
  EXPECT_EQ(Window(mip)->GetGEM()->GetVolData(), volume.get());  // no "no data" message
  // Without an MPR view in the layout there is no reference point to mark.
  EXPECT_EQ(mip->GetDDDParams()->GetRefPoint(), nullptr);
  // The window's geometry (that of its elements): the volume's centre in the middle.
  const TI_3Vec centre = volume->GetBox()->GetCenter();
  const TI_3Vec at = centre * Window(mip)->GetPhys2Screen();
  EXPECT_NEAR(at.x, Window(mip)->GetRaster()->width / 2.0f, 2.0f);
  EXPECT_NEAR(at.y, Window(mip)->GetRaster()->height / 2.0f, 2.0f);
  // Anterior view: the bone insert (on the patient's left) shows right of the middle.
  const double x = BrightCentreX(mip);
  EXPECT_GT(x, 0.55);
  EXPECT_LT(x, 0.8);
}

TEST_F(Views3D, LeftDragTurnsTheViewQuickWhileMovingFullAfter) {
  const HWND w = Hwnd(mip);
  const int quick0 = Window(mip)->GetRenderCount(0), full0 = Window(mip)->GetRenderCount(1);
  kxtest::MouseMove(w, POINT{60, 150});
  kxtest::MousePress(w, POINT{60, 150});
  for (int x = 80; x <= 240; x += 20) kxtest::MouseMove(w, POINT{x, 150}, {});
  // While the button is held the view shows quick pictures.
  EXPECT_GT(Window(mip)->GetRenderCount(0), quick0 + 3);
  kxtest::MouseRelease(w, POINT{240, 150});
  // 180 pixels to the right: a quarter turn, the view now from the patient's right.
  const TI_Mat expected = DDD_RotateView(DDD_View::AnteriorAxes(), 180 * DDD_kDegreesPerPixel, 0.0f);
  const TI_Mat& axes = mip->GetDDDParams()->GetViewAxes();
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(axes.m[i], expected.m[i], 1e-3f) << i;
  Settle(mip);
  EXPECT_GT(Window(mip)->GetRenderCount(1), full0);
  Png(mip, "mip_after_drag");
  // From the right the bone insert lies behind the body's middle: near the centre.
  const double x = BrightCentreX(mip);
  EXPECT_GT(x, 0.35);
  EXPECT_LT(x, 0.65);
  // The volume rendering follows the same direction.
  EXPECT_NEAR(volr->GetDDDParams()->GetViewAxes().m8, expected.m8, 1e-3f);
}

TEST_F(Views3D, RightDragWindowsAndTheWheelZooms) {
  int c0, w0;
  bool inv;
  mip->GetDDDParams()->GetWindowing(c0, w0, inv);
  const HWND w = Hwnd(mip);
  kxtest::MouseMove(w, POINT{150, 150});
  kxtest::MousePress(w, POINT{150, 150}, Qt::RightButton);
  for (int y = 150; y >= 90; y -= 15) kxtest::MouseMove(w, POINT{150 + (150 - y), y}, {});
  kxtest::MouseRelease(w, POINT{210, 90}, Qt::RightButton);
  int c1, w1;
  mip->GetDDDParams()->GetWindowing(c1, w1, inv);
  EXPECT_TRUE(c1 != c0 || w1 != w0);
  // The volume rendering keeps its own window.
  int cv, wv, bc, bw;
  volr->GetDDDParams()->GetWindowing(cv, wv, inv);
  ASSERT_TRUE(DDD_Renderer::GetPresetWindow(DDD_PRESET_BONE, bc, bw));
  EXPECT_EQ(cv, bc);
  EXPECT_EQ(wv, bw);

  const float z0 = mip->GetDDDParams()->GetZoom();
  Window(mip)->MyMouseWheel(0, 240, CPoint(150, 150));
  EXPECT_NEAR(mip->GetDDDParams()->GetZoom(), z0 * 1.21f, 1e-3f);
  Settle(mip);
  Png(mip, "mip_windowed_zoomed");
}

TEST_F(Views3D, ToolbarActionsSwitchOrientAndThePanelSetsThePreset) {
  auto applier = mip->GetApplier();
  ASSERT_TRUE(applier->IsFunctionalityAvailable("ACTION_3D_VOLR"));
  EXPECT_TRUE(applier->IsModeActive("ACTION_3D_MIP"));
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_3D_VOLR"));
  EXPECT_EQ(group->GetRenderingMode(), DDD_RENDERING_VOLR);
  EXPECT_EQ(Window(mip)->GetRaster()->width, 0);
  EXPECT_GT(Window(volr)->GetRaster()->width, 200);
  Settle(volr);
  Png(volr, "vr_bone");
  const long bone = Brightness(volr);
  EXPECT_GT(BrightCentreX(volr, 150), 0.5);  // the insert on the patient's left, screen right

  // The headlight off: a flatter picture, then on again.
  ASSERT_TRUE(volr->GetApplier()->IsModeActive("ACTION_LIGHT"));
  ASSERT_TRUE(volr->GetApplier()->ApplyFunctionality("ACTION_LIGHT"));
  EXPECT_FALSE(volr->GetApplier()->IsModeActive("ACTION_LIGHT"));
  EXPECT_FALSE(mip->GetApplier()->IsFunctionalityAvailable("ACTION_LIGHT"));
  Settle(volr);
  Png(volr, "vr_bone_unlit");
  EXPECT_NE(Brightness(volr), bone);
  ASSERT_TRUE(volr->GetApplier()->ApplyFunctionality("ACTION_LIGHT"));

  // The panel's "Soft tissue" button.
  auto* panel = dynamic_cast<DDD_ProtocolWndManager*>(root->SeekSubManagerByName("ProtocolControl"));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->ApplyButton(2));
  EXPECT_EQ(volr->GetDDDParams()->GetProtocol()->GetPreset(), DDD_PRESET_SOFT_TISSUE);
  Settle(volr);
  Png(volr, "vr_soft_tissue");
  EXPECT_GT(Brightness(volr), bone);  // the body shows, not only the bone

  // Orientation from the back: the insert moves to the screen's left.
  ASSERT_TRUE(volr->GetApplier()->ApplyFunctionality(DDD_Applier::kPresetBone));
  ASSERT_TRUE(volr->GetApplier()->ApplyFunctionality("ACTION_CORONAL_POSTERIOR"));
  Settle(volr);
  Png(volr, "vr_posterior");
  const double x = BrightCentreX(volr, 150);
  EXPECT_GT(x, 0.0);
  EXPECT_LT(x, 0.5);

  // Back to the sum projection.
  ASSERT_TRUE(volr->GetApplier()->ApplyFunctionality("ACTION_3D_SUM"));
  EXPECT_EQ(group->GetRenderingMode(), DDD_RENDERING_MIP);
  EXPECT_EQ(mip->GetDDDParams()->GetProjection(), DDD_PROJ_SUM);
  EXPECT_TRUE(mip->GetApplier()->IsModeActive("ACTION_3D_SUM"));
  EXPECT_FALSE(mip->GetApplier()->IsModeActive("ACTION_3D_MIP"));
  Settle(mip);
  Png(mip, "sum_posterior");
}

TEST_F(Views3D, RectangleToolKeepsAVolumeOfInterestUndoAndReset) {
  auto applier = mip->GetApplier();
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_VOI_RECTANGLE_KEEP"));
  EXPECT_TRUE(applier->IsModeActive("ACTION_VOI_RECTANGLE_KEEP"));
  EXPECT_FALSE(applier->IsFunctionalityAvailable("ACTION_UNDO_VOI"));
  // Keep the left half of the picture: the patient's right, without the bone insert.
  const HWND w = Hwnd(mip);
  RECT r;
  ::GetClientRect(w, &r);
  kxtest::MouseMove(w, POINT{5, 5});
  kxtest::MousePress(w, POINT{5, 5});
  kxtest::MouseMove(w, POINT{r.right / 4, r.bottom / 2}, {});
  kxtest::MouseMove(w, POINT{r.right / 2, r.bottom - 5}, {});
  // While the button is held, the rectangle is drawn over the picture in the colour of
  // the interactive elements, from the press to the pointer.
  kxtest::PumpMessages();
  Png(mip, "mip_voi_outline");
  {
    const std::vector<uint32_t> px = kxtest::ClientPixels(w);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * r.right + x]; };
    EXPECT_EQ(at(r.right / 4, 5), 0xFFC800u);               // top edge
    EXPECT_EQ(at(r.right / 2, r.bottom / 2), 0xFFC800u);    // right edge at the pointer
    EXPECT_NE(at(r.right / 4, r.bottom / 2), 0xFFC800u);    // inside: the picture
  }
  kxtest::MouseRelease(w, POINT{r.right / 2, r.bottom - 5});
  auto tissue = mip->GetDDDParams()->GetProtocol()->GetCurrentTissue();
  ASSERT_FALSE(tissue->IsWholeVolume());
  EXPECT_TRUE(applier->IsFunctionalityAvailable("ACTION_UNDO_VOI"));
  Settle(mip);
  Png(mip, "mip_voi_kept");
  // The bone insert (on the right) is gone; the ball high on the left stays.
  const double kept = BrightCentreX(mip);
  EXPECT_GT(kept, 0.0);
  EXPECT_LT(kept, 0.45);
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_UNDO_VOI"));
  EXPECT_TRUE(tissue->IsWholeVolume());
  Settle(mip);
  EXPECT_GT(BrightCentreX(mip), 0.55);
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_RESET_VOI"));
  EXPECT_TRUE(tissue->IsWholeVolume());
}

// The pan tool: a left drag moves the picture with the pointer (the volume's centre follows
// it on the screen, whatever the zoom), the turn keeps the pan on the screen, and fit puts
// the picture back in the middle.
TEST_F(Views3D, PanToolMovesThePictureWithThePointer) {
  auto applier = mip->GetApplier();
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_PAN"));
  EXPECT_TRUE(applier->IsModeActive("ACTION_PAN"));
  const double before = BrightCentreX(mip);
  const HWND w = Hwnd(mip);
  RECT r;
  ::GetClientRect(w, &r);
  for (float zoom : {1.0f, 2.0f}) {
    SCOPED_TRACE(zoom);
    mip->GetDDDParams()->SetZoom(zoom);
    mip->GetDDDParams()->SetPan(0.0f, 0.0f);
    mip->GetDDDParams()->Invalidate();
    Settle(mip);
    // Each drag from another point: two presses at one place would make a double click.
    const int x0 = zoom > 1.0f ? 200 : 100;
    kxtest::MouseMove(w, POINT{x0, 100});
    kxtest::MousePress(w, POINT{x0, 100});
    kxtest::MouseMove(w, POINT{x0 - 20, 120}, {});
    kxtest::MouseMove(w, POINT{x0 - 40, 140}, {});
    kxtest::MouseRelease(w, POINT{x0 - 40, 140});
    Settle(mip);
    // The view axes did not turn; the volume's centre moved 40 pixels left, 40 down.
    const TI_Mat& axes = mip->GetDDDParams()->GetViewAxes();
    EXPECT_NEAR(axes.m0, 1.0f, 1e-4f);
    const TI_3Vec at = volume->GetBox()->GetCenter() * Window(mip)->GetPhys2Screen();
    EXPECT_NEAR(at.x, Window(mip)->GetRaster()->width / 2.0f - 40.0f, 1.5f);
    EXPECT_NEAR(at.y, Window(mip)->GetRaster()->height / 2.0f + 40.0f, 1.5f);
  }
  Png(mip, "mip_panned");
  // The pan is in millimetres: back at zoom 1 the 40 pixels of zoom 2 are 20, and the
  // bone insert, right of the middle before, shows that much further left.
  mip->GetDDDParams()->SetZoom(1.0f);
  mip->GetDDDParams()->Invalidate();
  Settle(mip);
  EXPECT_NEAR(BrightCentreX(mip), before - 20.0 / r.right, 0.02);
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_FIT_IMAGE_TO_WINDOW"));
  Settle(mip);
  EXPECT_NEAR(BrightCentreX(mip), before, 0.01);
}

// The clipping plane: through the volume's centre (no reference point here), facing the
// viewer as the view stood when it was switched on; what lies in front of it goes. The
// ball (anterior) goes from the picture while the bone insert (on the plane) stays; the
// plane stays in the patient when the view turns; off again, the ball is back.
TEST_F(Views3D, ClippingPlaneCutsAwayWhatLiesInFront) {
  auto applier = mip->GetApplier();
  ASSERT_TRUE(applier->IsFunctionalityAvailable("ACTION_CLIPPING_PLANE"));
  EXPECT_FALSE(applier->IsModeActive("ACTION_CLIPPING_PLANE"));
  // The grey level at the ball's centre as the current picture projects it.
  auto ballGrey = [&] {
    const TI_3Vec at = TI_3Vec(kBallX, kBallY, kBallZ) * Window(mip)->GetPhys2Screen();
    RECT r;
    ::GetClientRect(Hwnd(mip), &r);
    const int border = Window(mip)->GetBorderWidth();
    const int x = static_cast<int>(at.x) + border, y = static_cast<int>(at.y) + border;
    if (x < 0 || y < 0 || x >= r.right || y >= r.bottom) return -1;
    return static_cast<int>((kxtest::ClientPixels(Hwnd(mip))[static_cast<size_t>(y) * r.right + x] >> 8) & 0xFF);
  };
  EXPECT_GT(ballGrey(), 200);
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_CLIPPING_PLANE"));
  EXPECT_TRUE(applier->IsModeActive("ACTION_CLIPPING_PLANE"));
  EXPECT_TRUE(volr->GetDDDParams()->GetClippingPlane());  // the whole group
  Settle(mip);
  Png(mip, "mip_clipping_plane");
  EXPECT_LT(ballGrey(), 120);
  EXPECT_GT(BrightCentreX(mip), 0.55);  // the bone insert stays
  // Seen from behind, the plane has not moved with the view: the ball is still gone.
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_CORONAL_POSTERIOR"));
  Settle(mip);
  Png(mip, "mip_clipping_plane_posterior");
  EXPECT_LT(ballGrey(), 120);
  EXPECT_GT(BrightCentreX(mip), 0.0);
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_CLIPPING_PLANE"));
  EXPECT_FALSE(mip->GetDDDParams()->GetClippingPlane());
  Settle(mip);
  EXPECT_GT(ballGrey(), 200);
}

// Bone removal takes the bone insert and the ball (and their rims) out of the tissue in
// one undoable step: nothing bright is left; the body stays.
TEST_F(Views3D, RemoveBonesTakesTheBoneAwayUndoBringsItBack) {
  auto applier = mip->GetApplier();
  ASSERT_TRUE(applier->IsFunctionalityAvailable("ACTION_REMOVE_BONES"));
  EXPECT_GT(BrightCentreX(mip), 0.55);
  const long body = Brightness(mip);
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_REMOVE_BONES"));
  auto tissue = mip->GetDDDParams()->GetProtocol()->GetCurrentTissue();
  EXPECT_FALSE(tissue->IsWholeVolume());
  Settle(mip);
  Png(mip, "mip_bones_removed");
  EXPECT_EQ(BrightCentreX(mip), -1.0);
  EXPECT_GT(Brightness(mip), body / 3);  // the soft tissue is still shown
  // Seen from either side (the projection then works on the volume's transposed copy)
  // and from above, the bone stays removed and the body stays shown.
  for (const char* side : {"ACTION_SAGITTAL_LEFT", "ACTION_SAGITTAL_RIGHT", "ACTION_AXIAL_SUPERIOR"}) {
    SCOPED_TRACE(side);
    ASSERT_TRUE(applier->ApplyFunctionality(side));
    Settle(mip);
    Png(mip, std::string("mip_bones_removed_") + side);
    EXPECT_EQ(BrightCentreX(mip), -1.0);
    EXPECT_GT(Brightness(mip), body / 3);
  }
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_UNDO_VOI"));
  EXPECT_TRUE(tissue->IsWholeVolume());
  Settle(mip);
  EXPECT_GT(BrightCentreX(mip), 0.0);
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_CORONAL_ANTERIOR"));
  Settle(mip);
  EXPECT_GT(BrightCentreX(mip), 0.55);
}

// Clipping to the volume of interest: what the sphere leaves becomes the tissue, and the
// sphere goes; the picture stays as clipped; the step is undone as a cut is.
TEST_F(Views3D, ClippingToTheVolumeOfInterestKeepsWhatTheSphereLeaves) {
  auto applier = mip->GetApplier();
  EXPECT_FALSE(applier->IsFunctionalityAvailable("ACTION_CLIPPING_TO_VOI"));
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_CLIPPING_SPHERE"));
  ASSERT_TRUE(applier->IsFunctionalityAvailable("ACTION_CLIPPING_TO_VOI"));
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_CLIPPING_TO_VOI"));
  EXPECT_FALSE(mip->GetDDDParams()->GetClippingSphere());
  EXPECT_FALSE(volr->GetDDDParams()->GetClippingSphere());
  auto tissue = mip->GetDDDParams()->GetProtocol()->GetCurrentTissue();
  ASSERT_FALSE(tissue->IsWholeVolume());
  // The kept voxels: those within the sphere's 60 mm of the volume's centre.
  const TI_3Vec c = volume->GetBox()->GetCenter();
  const TI_Mat toPhys = volume->GetBox()->GetIntToPhysTrans();
  int wrong = 0;
  for (int k = 0; k < kSlices; k += 7)
    for (int j = 0; j < kSize; j += 5)
      for (int i = 0; i < kSize; i += 5) {
        const TI_3Vec p = TI_3Vec(i + 0.5f, j + 0.5f, k + 0.5f) * toPhys;
        const float d = (p - c).Abs();
        if (std::fabs(d - 60.0f) < 4.0f) continue;  // voxels on the sphere's surface
        wrong += (d < 60.0f) != (tissue->GetMask()->GetBit(i, j, k) != 0);
      }
  EXPECT_EQ(wrong, 0);
  Settle(mip);
  Png(mip, "mip_clipped_to_voi");
  EXPECT_EQ(BrightCentreX(mip), -1.0);
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_UNDO_VOI"));
  EXPECT_TRUE(tissue->IsWholeVolume());
  Settle(mip);
  EXPECT_GT(BrightCentreX(mip), 0.55);
}

// The clipping sphere (around the volume's centre here) leaves the inserts and the ball
// outside: nothing bright remains; its zoom fills the window with it; off again, all back.
TEST_F(Views3D, ClippingSphereAndItsZoom) {
  auto applier = mip->GetApplier();
  EXPECT_FALSE(applier->IsFunctionalityAvailable("ACTION_CLIPPING_SPHERE_ZOOM"));
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_CLIPPING_SPHERE"));
  EXPECT_TRUE(applier->IsModeActive("ACTION_CLIPPING_SPHERE"));
  EXPECT_TRUE(volr->GetDDDParams()->GetClippingSphere());  // the whole group
  Settle(mip);
  Png(mip, "mip_clipping_sphere");
  EXPECT_EQ(BrightCentreX(mip), -1.0);
  ASSERT_TRUE(applier->IsFunctionalityAvailable("ACTION_CLIPPING_SPHERE_ZOOM"));
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_CLIPPING_SPHERE_ZOOM"));
  EXPECT_GT(mip->GetDDDParams()->GetZoom(), 1.5f);
  Settle(mip);
  Png(mip, "mip_clipping_sphere_zoomed");
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_CLIPPING_SPHERE"));
  EXPECT_FALSE(mip->GetDDDParams()->GetClippingSphere());
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_FIT_IMAGE_TO_WINDOW"));
  Settle(mip);
  EXPECT_GT(BrightCentreX(mip), 0.55);
}

// Turning the clipping sphere on stops the window's pass and leaves the request set, as
// every input handler's stop does; the drawing that takes the stages up to date (the
// clipped mask computed, the new key given) takes it back, so that the full pass after it
// is not stopped at once, even when that drawing runs outside the tree's two passes.
TEST_F(Views3D, TheClippingSpheresDrawingLeavesNoInterruptForTheFullPass) {
  Settle(mip);
  ASSERT_TRUE(mip->GetApplier()->ApplyFunctionality("ACTION_CLIPPING_SPHERE"));
  Settle(mip);
  ASSERT_TRUE(mip->GetApplier()->ApplyFunctionality("ACTION_CLIPPING_SPHERE"));  // off again
  TI_Multithread control;
  control.StopBackgroundWait(0);
  // A pass started by the sphere's removal that has not yet begun sees the request and
  // ends: the drawing below, outside the tree's passes (which hold the passes' lock), is
  // then the only one.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!TI_Multithread::IsIdle() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(TI_Multithread::IsIdle()) << "a background pass did not end";
  ASSERT_TRUE(control.InterruptRequest(0));
  mip->GetDDDParams()->SetClippingSphere(true);
  Window(mip)->Draw(0);  // the clipped mask computed, the stages given the new key
  EXPECT_FALSE(control.InterruptRequest(0)) << "the full pass would stop at once";
  Settle(mip);
  EXPECT_EQ(BrightCentreX(mip), -1.0);
}

// With the reference point of MPR views shared in, the group marks it in its 3D window
// where the view projects it: the ticks around the volume's centre, in the window's middle.
TEST_F(Views3D, ReferencePointMarker) {
  static TI_IDVec point(0.0f, 0.0f, 0.0f, 0.0f);  // outlives the marker that links to it
  static_cast<TI_3Vec&>(point) = volume->GetBox()->GetCenter();
  mip->GetDDDParams()->SetRefPointPointer(&point);
  const int before = Window(mip)->GetGEM()->GetElementsNumber();
  group->AddGERefPoint(mip);
  EXPECT_EQ(Window(mip)->GetGEM()->GetElementsNumber(), before + 1);
  Window(mip)->InvalidateGEMs();
  Window(mip)->GetPipeline(1)->GetFirstStage()->Invalidate();
  Settle(mip);
  Png(mip, "mip_reference_point");
  // Element colour pixels (yellow) on the arms 10 to 12 pixels from the middle, none at it.
  RECT r;
  ::GetClientRect(Hwnd(mip), &r);
  const std::vector<uint32_t> px = kxtest::ClientPixels(Hwnd(mip));
  auto yellow = [&](int x, int y) {
    const uint32_t p = px[static_cast<size_t>(y) * r.right + x] & 0xFFFFFF;
    return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) < 100;
  };
  int near = 0;
  const int cx = r.right / 2, cy = r.bottom / 2;
  for (int y = cy - 20; y <= cy + 20; ++y)
    for (int x = cx - 20; x <= cx + 20; ++x) near += yellow(x, y);
  EXPECT_GT(near, 8);
  EXPECT_FALSE(yellow(cx, cy));
  mip->GetDDDParams()->SetRefPointPointer(nullptr);
}

TEST_F(Views3D, FactoryTypesAndMenus) {
  DDD_ManagerFactory f;
  for (const char* type : {"Grp", "VolRGrp", "ExportGrp"})
    EXPECT_NE(dynamic_cast<DDD_GrpManager*>(f.CreateManager(type).get()), nullptr) << type;
  for (const char* type : {"MIP", "Sum", "VolR"}) EXPECT_NE(dynamic_cast<DDD_WndManager*>(f.CreateManager(type).get()), nullptr) << type;
  EXPECT_NE(dynamic_cast<DDD_ProtocolWndManager*>(f.CreateManager("Protocol").get()), nullptr);
  EXPECT_EQ(f.CreateManager("mip"), nullptr);
  EXPECT_EQ(f.CreateManager(""), nullptr);

  // The menus: sections appended only with entries, separators after them. The button
  // registry describes the actions as the workspace's configuration does.
  RC_Library::InitButton();
  int id = 50001;
  for (const char* name :
       {"ACTION_3D_VOLR", "ACTION_3D_MIP", "ACTION_3D_SUM", "ACTION_ROTATION_3D", "ACTION_ZOOM", "ACTION_PAN",
        "ACTION_WINDOWING", "ACTION_CORONAL_ANTERIOR", "ACTION_CORONAL_POSTERIOR", "ACTION_SAGITTAL_LEFT",
        "ACTION_SAGITTAL_RIGHT", "ACTION_AXIAL_SUPERIOR", "ACTION_AXIAL_INFERIOR", "ACTION_VOI_FREEHAND_REMOVE",
        "ACTION_VOI_RECTANGLE_REMOVE", "ACTION_VOI_FREEHAND_KEEP", "ACTION_VOI_RECTANGLE_KEEP", "ACTION_UNDO_VOI",
        "ACTION_RESET_VOI", "ACTION_FIT_IMAGE_TO_WINDOW", "ACTION_CONTRAST_INVERSION", "ACTION_SHOW_HIDE_OVERLAY",
        "ACTION_RESET", "ACTION_RESET_PROTOCOLE", "ACTION_CLIPPING_SPHERE"}) {
    auto set = std::make_shared<FWK::GParameterSet>();
    set->AddIntValue("BUTTON_ID", id++);
    set->AddStringValue("BUTTON_NAME", name);
    set->AddStringValue("BUTTON_ACTION_TYPE", "active");
    set->AddStringValue("BUTTON_TEXT", name);
    RC_Library::Buttons().AddParameterSetValue(name, set);
  }
  struct Case {
    Dsp_MenuFactory* (*create)();
    const char* name;
    bool presets;
  };
  const Case cases[] = {{&DDD_MenuFactory::create, "DDD_MenuFactory", false},
                        {&DDD_MenuFactoryMPVR3D::create, "DDD_MenuFactoryMPVR3D", false},
                        {&DDD_MenuFactoryCompareMode::create, "DDD_MenuFactoryCompareMode", false},
                        {&DDD_MenuFactoryVRT::create, "DDD_MenuFactoryVRT", true},
                        {&DDD_MenuFactoryVRTMPVR3D::create, "DDD_MenuFactoryVRTMPVR3D", true},
                        {&DDD_MenuFactoryVRTCompareMode::create, "DDD_MenuFactoryVRTCompareMode", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Dsp_MenuFactory> factory(c.create());
    EXPECT_STREQ(factory->GClassName(), c.name);
    EXPECT_TRUE(factory->IsKindOf("DDD_MenuFactory"));
    factory->SetWndManager(c.presets ? volr : mip);
    ZRMFC_MenuXP menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(factory->BuildMenu(&menu));
    const UINT n = menu.GetMenuItemCount();
    EXPECT_GT(n, 10u);
    // No empty section: never two separators in a row, none first.
    bool lastSeparator = true;
    int presets = 0;
    for (UINT i = 0; i < n; ++i) {
      const bool separator = (menu.GetMenuState(i, MF_BYPOSITION) & MF_SEPARATOR) != 0;
      EXPECT_FALSE(separator && lastSeparator) << i;
      lastSeparator = separator;
      const UINT id = menu.GetMenuItemID(static_cast<int>(i));
      if (id >= DDD_MenuFactory::kFirstPresetCommand && id < DDD_MenuFactory::kFirstPresetCommand + 3) ++presets;
    }
    EXPECT_EQ(presets, c.presets ? 3 : 0);
  }
  RC_Library::InitButton();
}

}  // namespace

namespace {

// The 3D export layout: the middle picture and the two ends of the turn, the rendering
// protocol panel and the export panel, with the export protocols of a configuration.
const char* kExportLayout =
    "Root\n{\n project=DSP type=Root\n x=0 y=0 w=360 h=360 submanager=Export\n}\n"
    "Export\n{\n project=DDD type=ExportGrp\n x=0 y=0 w=180 h=180 submanager=Main\n"
    " x=0 y=180 w=180 h=180 submanager=First\n x=180 y=180 w=180 h=180 submanager=Last\n"
    " x=180 y=0 w=180 h=180 submanager=Control\n}\n"
    "Main\n{\n project=DDD type=ExportDDDMain\n}\n"
    "First\n{\n project=DDD type=ExportDDDFirst\n}\n"
    "Last\n{\n project=DDD type=ExportDDDLast\n}\n"
    "Control\n{\n project=DDD type=ExportDDDControl\n}\n";

std::string ExportProtocolXml(const std::string& name, const std::string& algo, int count, int total) {
  return "<ProtocoleExport><Name>" + name + "</Name><Descriptor>3D</Descriptor><AjouterImgRef>0</AjouterImgRef>"
         "<Permanent>0</Permanent><Algo>" + algo + "</Algo>"
         "<Plane><X>0.000</X><Y>0.000</Y><Z>1.000</Z></Plane><Orientation><X>1.000</X><Y>0.000</Y><Z>0.000</Z></Orientation>"
         "<KeepConstantMode>MESURE</KeepConstantMode><NbImages>" + std::to_string(count) +
         "</NbImages><Balance>0.000</Balance><MesureTotal>" + std::to_string(total) +
         "</MesureTotal><SuppressDuplicateImg>true</SuppressDuplicateImg></ProtocoleExport>";
}

}  // namespace

// The export layout builds (the export panel is a manager of its own): the panel lists the
// configuration's protocols with the group's current one selected, and the end pictures
// show its turn; choosing another protocol in the panel's list by the keyboard turns the
// end pictures to that protocol's ends and projects them as it says.
TEST(Export3D, ThePanelsProtocolSetsTheTurnOfTheEndPictures) {
  XML::CGXML::initXmlAPI();
  XML::CGXML xml;
  const std::string text = "<root><DSPConfig><DDDConfig><ProtocoleExportList version=\"1.1.0.0\">" +
                           ExportProtocolXml("3D VRT 180", "VOLR", 13, 180) +
                           ExportProtocolXml("3D MIP 90", "MIP", 7, 90) +
                           "</ProtocoleExportList></DDDConfig></DSPConfig></root>";
  ASSERT_TRUE(xml.Load(static_cast<const void*>(text.data()), static_cast<unsigned>(text.size())));
  kxtest::NoInterruptLeft clearedLast;  // destroyed after the windows
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "export", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr));
  std::unique_ptr<TI_VolData> volume = Phantom();
  kxtest::TempDir dir{"tissue3d-export"};
  Dsp_LayoutParser parser;
  TreeFactory factory;
  factory.SetFile(dir.Write("layout.txt", kExportLayout));
  factory.SetParser(&parser);
  std::shared_ptr<Dsp_Manager> tree = factory.CreateManagerStructure("Root");
  ASSERT_NE(tree, nullptr) << factory.GetError();
  auto* root = dynamic_cast<Dsp_RootManager*>(tree.get());
  ASSERT_NE(root, nullptr);
  root->SetCWnd(&host);
  root->o_setNodeConfig(&xml, xml.GetDocument()->getDocumentElement());
  auto* group = dynamic_cast<DDD_GrpManager*>(root->GetSubManager(0).get());
  ASSERT_NE(group, nullptr);
  group->SetVolData(volume.get());
  root->CalculateRect(TI_Rect(0, 0, kWidth, kHeight));
  root->Initialize();

  DDD_WndManager *first = nullptr, *last = nullptr, *main = nullptr;
  for (DDD_WndManager* w : group->GetWndManagers()) {
    if (w->GetExportPicture() == DDD_WndManager::kExportFirst) first = w;
    if (w->GetExportPicture() == DDD_WndManager::kExportLast) last = w;
    if (w->GetExportPicture() == DDD_WndManager::kExportMain) main = w;
  }
  ASSERT_TRUE(first && last && main);
  DDD_ExportControlWndManager* control = nullptr;
  for (int i = 0; i < 4 && !control; ++i)
    control = dynamic_cast<DDD_ExportControlWndManager*>(group->GetSubManager(i).get());
  ASSERT_NE(control, nullptr);
  Vol_ProtocolForm* form = control->GetForm();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(::IsWindowVisible(form->GetSafeHwnd()));
  std::list<Vol_ExportProtocol*> listed;
  form->GetProtocols(listed);
  ASSERT_EQ(listed.size(), 2u);
  // The first protocol that is not permanent is the group's current one: a half turn.
  ASSERT_NE(form->GetCurrentProtocol(), nullptr);
  EXPECT_EQ(form->GetCurrentProtocol()->GetName(), "3D VRT 180");
  EXPECT_FLOAT_EQ(first->GetDDDParams()->GetYawOffset(), -90.0f);
  EXPECT_FLOAT_EQ(last->GetDDDParams()->GetYawOffset(), 90.0f);
  EXPECT_FLOAT_EQ(main->GetDDDParams()->GetYawOffset(), 0.0f);
  EXPECT_EQ(first->GetDDDParams()->GetProjection(), DDD_PROJ_VOLR);
  host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kxtest::PumpUntil([] { return false; }, 600);
  kxtest::SaveWindowPng(host.GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "tissue3d_export_layout_vrt_180");

  // The second protocol chosen in the panel's list with the keyboard.
  HWND combo = ::GetDlgItem(form->GetSafeHwnd(), Vol_ProtocolForm::kCombo);
  ASSERT_NE(combo, nullptr);
  // (The list is sorted by name: the MIP protocol stands above.)
  ::SetForegroundWindow(host.GetSafeHwnd());
  ::SetFocus(combo);
  ASSERT_EQ(::GetFocus(), combo);
  kxtest::KeyClick(combo, Qt::Key_Up);
  kxtest::PumpMessages();
  ASSERT_NE(form->GetCurrentProtocol(), nullptr);
  EXPECT_EQ(form->GetCurrentProtocol()->GetName(), "3D MIP 90");
  EXPECT_EQ(group->GetDDDParams()->GetExportProtocol()->GetName(), "3D MIP 90");
  EXPECT_FLOAT_EQ(first->GetDDDParams()->GetYawOffset(), -45.0f);
  EXPECT_FLOAT_EQ(last->GetDDDParams()->GetYawOffset(), 45.0f);
  EXPECT_EQ(first->GetDDDParams()->GetProjection(), DDD_PROJ_MIP);
  EXPECT_EQ(main->GetDDDParams()->GetProjection(), DDD_PROJ_MIP);
  // The projections' own window, not the rendering preset's.
  EXPECT_EQ(first->GetDDDParams()->GetWindowWidth(), 1000);
  host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kxtest::PumpUntil([] { return false; }, 600);
  kxtest::SaveWindowPng(host.GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "tissue3d_export_layout_mip_90");
  tree.reset();
  host.DestroyWindow();
}
