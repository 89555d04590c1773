// Display states and zoom policies: resets, the zoom floor, pan limits and the pan
// constraint, windowing copies, deep copies of VOI windows and LUTs, physical
// synchronisation, the cine delay a reset leaves, and the policies' factors and sections.
#include <viewer/CParametresImage.h>
#include <viewer/CZoomState.h>
#include <viewer/ViewerContext.h>

#include <gtest/gtest.h>
#include <rastercore/TI_Raster.h>

#include <cmath>

namespace {

TI_Raster Sized(int width, int height) {
  TI_Raster raster;
  raster.width = width;
  raster.height = height;
  return raster;
}

// The image x under the output's left edge (0, 0).
float LeftEdgeImageX(CParametresImage& state) {
  TI_Raster image = Sized(state.GetImageWidth(), state.GetImageHeight());
  TI_Raster output = Sized(state.GetOutputWidth(), state.GetOutputHeight());
  TI_ZoomParams params(state);
  TI_Mat m = TI_Screen2ImageTrans(&image, &output, &params);
  return m.m12;
}

TEST(DisplayStateTest, ResetLeavesTheZoomToTheNextPolicyAndZeroZoomBecomesTheFloor) {
  CParametresImage state;
  state.SetImageSize(512, 512);
  state.SetOutputSize(256, 256);
  state.SetZoomFactor(2.0f);
  state.SetPan(0.1f, 0.2f);
  state.SetZoomState(4);
  state.Reset();
  EXPECT_FLOAT_EQ(state.GetZoomFactor(), -1.0f);
  EXPECT_FLOAT_EQ(state.GetPanX(), 0.0f);
  EXPECT_EQ(state.GetZoomType(), 0);
  state.SetZoomFactor(1.0f);
  int stamp = state.GetGeometryStamp();
  state.SetZoomFactor(0.0f);
  EXPECT_FLOAT_EQ(state.GetZoomFactor(), 0.1f);
  EXPECT_GT(state.GetGeometryStamp(), stamp);
  stamp = state.GetGeometryStamp();
  state.SetZoomFactor(0.1005f);  // within 0.001: no change counted
  EXPECT_EQ(state.GetGeometryStamp(), stamp);
  // Another size resets the state; the same size does not.
  state.SetZoomFactor(3.0f);
  state.SetImageSize(512, 512);
  EXPECT_FLOAT_EQ(state.GetZoomFactor(), 3.0f);
  state.SetImageSize(256, 512);
  EXPECT_FLOAT_EQ(state.GetZoomFactor(), -1.0f);
}

TEST(DisplayStateTest, PanIsClampedAndAConstrainedNarrowImageKeepsItsLeftEdge) {
  CParametresImage free;
  free.SetImageSize(100, 100);
  free.SetOutputSize(200, 200);
  free.SetZoomFactor(1.0f);
  free.MovePan(0, 0.9f, 0.5f);
  EXPECT_FLOAT_EQ(free.GetPanX(), 0.5f);
  free.SetPanAxis(1, -2.0f, 0.5f);
  EXPECT_FLOAT_EQ(free.GetPanY(), -0.5f);

  // An image narrower than the output (tall image in a wide output), kept on the left.
  CParametresImage left;
  left.SetImageSize(100, 400);
  left.SetOutputSize(400, 400);
  left.SetPanConstraint(TI_PAN_KEEP_LEFT);
  left.SetZoomFactor(1.0f);
  left.ApplyAlignment();
  EXPECT_NEAR(LeftEdgeImageX(left), 0.0f, 0.01f);
  for (float delta : {0.3f, -0.7f, 0.05f}) {
    left.MovePan(0, delta, 0.5f);
    EXPECT_NEAR(LeftEdgeImageX(left), 0.0f, 0.01f) << delta;
  }
  // Zooming keeps the left edge where it is.
  left.SetZoomFactor(2.0f);
  EXPECT_NEAR(LeftEdgeImageX(left), 0.0f, 0.01f);
}

TEST(DisplayStateTest, WindowingCopiesFollowTheSourceOrItsDefault) {
  CParametresImage source, target;
  source.SetDefaultWindow(40, 400);
  source.ResetWindowingAndColors();
  target.SetDefaultWindow(100, 1000);
  target.SetWindowCenter(7);
  target.SetRedLevel(50);
  // A source at its default windowing (stamp 0) resets the target to its own default.
  ASSERT_EQ(source.GetWindowingStamp(), 0);
  target.CopyWindowing(source);
  EXPECT_DOUBLE_EQ(target.GetWindowCenter(), 100);
  EXPECT_DOUBLE_EQ(target.GetWindowWidth(), 1000);
  EXPECT_EQ(target.GetRedLevel(), 100);
  source.SetWindowCenter(60);
  source.SetWindowWidth(350);
  source.SetInversion(1);
  target.CopyWindowing(source);
  EXPECT_DOUBLE_EQ(target.GetWindowCenter(), 60);
  EXPECT_DOUBLE_EQ(target.GetWindowWidth(), 350);
  EXPECT_EQ(target.GetInversion(), 1);
  // Images of other depths keep their own windowing.
  CParametresImage eight;
  eight.SetBitsAllocated(8);
  source.SetBitsAllocated(16);
  eight.SetWindowCenter(128);
  eight.CopyWindowing(source);
  EXPECT_DOUBLE_EQ(eight.GetWindowCenter(), 128);
}

TEST(DisplayStateTest, ACopyOwnsItsVOIWindowsAndSelectionsFollowThem) {
  auto* windows = new CGArray<VOIWindow>();
  std::string a = "Lung", b = "Bone";
  windows->Add(new VOIWindow(-600, 1500, a));
  windows->Add(new VOIWindow(300, 1500, b));
  auto source = std::make_unique<CParametresImage>();
  source->SetVOIWindows(windows, 1);
  source->Reset();
  EXPECT_EQ(source->GetCurrentVOIWindowIndex(), 1);
  EXPECT_DOUBLE_EQ(source->GetWindowCenter(), 300);
  source->SetWindowCenter(-600);  // matches window 0 once the width does too
  EXPECT_EQ(source->GetCurrentVOIWindowIndex(), 0);
  source->SelectVOIWindow(5);  // out of range: nothing changes
  EXPECT_EQ(source->GetCurrentVOIWindowIndex(), 0);
  CParametresImage copy(*source);
  // The image and its state go; the copy keeps working on windows of its own.
  source.reset();
  delete windows;
  ASSERT_EQ(copy.GetVOIWindowCount(), 2);
  copy.SelectVOIWindow(1);
  EXPECT_DOUBLE_EQ(copy.GetWindowCenter(), 300);
  EXPECT_EQ(copy.GetZoomState()->GetOwner(), &copy);
}

TEST(DisplayStateTest, PhysicalSynchronisationKeepsEqualMagnification) {
  CParametresImage fine, coarse;
  for (CParametresImage* s : {&fine, &coarse}) {
    s->SetImageSize(512, 512);
    s->SetOutputSize(512, 512);
    s->SetSynchronisationMode(1);
  }
  fine.SetPixelSpacing(0.5f);
  coarse.SetPixelSpacing(1.0f);
  coarse.SetZoomFactor(2.0f);
  coarse.SetPan(0.1f, -0.1f);
  fine.SyncGeometry(coarse);
  // Millimetres per output pixel: spacing x fit scale / zoom.
  float fineMm = 0.5f * fine.GetFitScale() / fine.GetZoomFactor();
  float coarseMm = 1.0f * coarse.GetFitScale() / coarse.GetZoomFactor();
  EXPECT_NEAR(fineMm, coarseMm, 1e-5f);
  EXPECT_FLOAT_EQ(fine.GetPanX(), 0.1f);
  EXPECT_FLOAT_EQ(fine.GetPanY(), -0.1f);
}

TEST(DisplayStateTest, AResetLeavesACineDelayReadersCanDivideBy) {
  CParametresImage state;
  EXPECT_EQ(state.GetCineFrameDelay(), CParametresImage::kDefaultCineDelayMs);
  state.SetImageFrameDelay(40);
  state.SetCineFrameDelay(100);
  state.Reset();
  EXPECT_EQ(state.GetCineFrameDelay(), 40);
  CParametresImage noFrameTime;
  noFrameTime.SetCineFrameDelay(0);
  EXPECT_EQ(noFrameTime.GetCineFrameDelay(), 83);
  noFrameTime.Reset();
  EXPECT_EQ(noFrameTime.GetCineFrameDelay(), 83);
}

TEST(DisplayStateTest, ACellsRegionIsShownAgainOnAnotherOutput) {
  CParametresImage state;
  TI_Raster image = Sized(200, 100), output = Sized(400, 200);
  RECT cell = {10, 10, 210, 110};  // the film cell showed the image at 200 x 100
  struct Case {
    float zoom, panX;
  } cases[] = {{1.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 0.1f}};
  for (const Case& c : cases) {
    TI_ZoomParams params;
    params.zoomFactor = c.zoom;
    params.panX = c.panX;
    params.panY = 0.0f;
    state.ComputeCellZoomParams(cell, image, output, params);
    // The same image region fills an output of the same shape: the same zoom and pan.
    EXPECT_NEAR(params.zoomFactor, c.zoom, 1e-3f) << c.zoom;
    EXPECT_NEAR(params.panX, c.panX, 1e-3f) << c.zoom;
    EXPECT_NEAR(params.panY, 0.0f, 1e-3f) << c.zoom;
  }
}

TEST(ZoomPolicyTest, FactorsAndTextsOfThePolicies) {
  CParametresImage state;
  state.SetImageSize(256, 256);
  state.SetOutputSize(256, 256);
  state.SetZoomState(1);
  state.ApplyZoomPolicyFactor();
  EXPECT_FLOAT_EQ(state.GetZoomFactor(), 1.0001f);
  EXPECT_EQ(state.GetZoomText(), " 1 : 1 ");
  EXPECT_TRUE(state.GetUseReferenceRect());
  // True size without a pixel spacing: the zoom floor.
  state.SetZoomState(2);
  state.SetScreenPixelSize(0.25f);
  state.ApplyZoomPolicyFactor();
  EXPECT_FLOAT_EQ(state.GetZoomFactor(), 0.1f);
  // 0.5 mm pixels on 0.25 mm screen pixels: two screen pixels per image pixel.
  state.SetPixelSpacing(0.5f);
  state.ApplyZoomPolicyFactor();
  EXPECT_FLOAT_EQ(state.GetZoomFactor(), 2.0f);
  state.SetMagnification(2.0f);
  EXPECT_EQ(state.GetZoomText(), "TRUE SIZE ( 1 : 2.00) ");
  state.SetZoomState(0);
  EXPECT_FALSE(state.GetUseReferenceRect());
  state.SetMagnification(0.5f);
  EXPECT_EQ(state.GetZoomText(), " 1 : 0.50 ");
  state.FitToOutput(Sized(256, 256));
  EXPECT_NEAR(state.GetZoomFactor(), 1.0f, 1e-5f);
  EXPECT_NEAR(state.GetPanX(), 0.0f, 1e-6f);
}

TEST(ZoomPolicyTest, PartialViewWalksItsSections) {
  EXPECT_EQ(CZoomStatePartialView::Sections(100, 200), 1u);
  EXPECT_EQ(CZoomStatePartialView::Sections(10, 200), 1u);  // shorter than the overlap
  EXPECT_EQ(CZoomStatePartialView::Sections(500, 0), 1u);   // no output yet
  EXPECT_EQ(CZoomStatePartialView::Sections(500, 200), 3u);

  CParametresImage state;
  state.SetImageSize(2000, 2000);
  state.SetOutputSize(200, 200);
  // A region narrower than the output and three outputs high: 1 column, rows only.
  TI_Rect region(900, 100, 150, 520);
  state.SetZoomState(6, &region);
  state.ApplyZoomPolicy(nullptr, Sized(2000, 2000), Sized(200, 200));
  auto* view = dynamic_cast<CZoomStatePartialView*>(state.GetZoomState().get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetColumns(), 1u);
  EXPECT_EQ(view->GetRows(), 3u);
  EXPECT_EQ(state.GetZoomLabel(), "Section 1/3");
  EXPECT_NEAR(state.GetZoomFactor(), 1.0001f / 0.1f, 1e-3f);
  float firstPanY = state.GetPanY();
  state.OnZoomCommand("NextPartialView");
  state.ApplyZoomPolicy(nullptr, Sized(2000, 2000), Sized(200, 200));
  EXPECT_EQ(state.GetZoomLabel(), "Section 2/3");
  EXPECT_GT(state.GetPanY(), firstPanY);
  state.OnZoomCommand("PreviousPartialView");
  state.OnZoomCommand("PreviousPartialView");
  EXPECT_EQ(state.GetZoomLabel(), "Section 3/3");

  // A 2 x 3 grid: "PreviousPartialView" at section 0 goes to section 5.
  TI_Rect big(0, 0, 300, 520);
  CParametresImage grid;
  grid.SetImageSize(2000, 2000);
  grid.SetOutputSize(200, 200);
  grid.SetZoomState(6, &big);
  grid.ApplyZoomPolicy(nullptr, Sized(2000, 2000), Sized(200, 200));
  auto* gridView = dynamic_cast<CZoomStatePartialView*>(grid.GetZoomState().get());
  ASSERT_EQ(gridView->GetColumns() * gridView->GetRows(), 6u);
  grid.OnZoomCommand("PreviousPartialView");
  EXPECT_EQ(gridView->GetSection(), 5u);
  // A copy keeps the region and starts again at the first section.
  CParametresImage copy(grid);
  auto* copied = dynamic_cast<CZoomStatePartialView*>(copy.GetZoomState().get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetSection(), 0u);
}

}  // namespace
