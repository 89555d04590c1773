// The display state of one image: construction and resets, the zoom factor and its
// stamp, pan limits and the edge constraints, fit to output, VOI windows and LUTs,
// windowing copies between images, copies that own their arrays, geometry
// synchronisation at equal physical size, and the cine delay a reset leaves.
#include "DisplayFixture.h"

#include <viewer/CParametresImage.h>

#include <foundation/GParameterSet.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Vec.h>

#include <cmath>
#include <memory>

using displaytest::ViewerTest;

namespace {

TI_Raster Sized(int w, int h) {
  TI_Raster r;
  r.width = w;
  r.height = h;
  r.bitsPerPixel = 8;
  return r;
}

// The image x under the output's left and right edges (top row).
void Edges(const CParametresImage& s, float& left, float& right) {
  TI_Raster image = Sized(s.GetImageWidth(), s.GetImageHeight());
  TI_Raster output = Sized(s.GetOutputWidth(), s.GetOutputHeight());
  TI_ZoomParams params(s);
  const TI_Mat m = TI_Screen2ImageTrans(&image, &output, &params);
  left = (TI_3Vec(0, 0, 0, 0) * m).x;
  right = (TI_3Vec(static_cast<float>(s.GetOutputWidth()), 0, 0, 0) * m).x;
}

std::unique_ptr<CGArray<VOIWindow>> Windows(std::initializer_list<std::pair<double, double>> list) {
  auto windows = std::make_unique<CGArray<VOIWindow>>();
  for (const auto& [c, w] : list) {
    std::string text = "window";
    windows->Add(new VOIWindow(c, w, text));
  }
  return windows;
}

class ImageDisplayStateTest : public ViewerTest {};

TEST_F(ImageDisplayStateTest, AFreshStateFitsAndWaitsForItsImage) {
  CParametresImage s;
  EXPECT_FLOAT_EQ(s.GetZoomFactor(), -1.0f) << "not computed yet";
  EXPECT_EQ(s.GetZoomType(), 0);
  EXPECT_EQ(s.GetImageWidth(), -1);
  EXPECT_EQ(s.GetWindowWidth(), -1.0);
  EXPECT_EQ(s.GetRedLevel(), 100);
  EXPECT_EQ(s.GetCineFrameDelay(), CParametresImage::kDefaultCineFrameDelay) << "never 0";
  float a = 0, b = 0, c = 0;
  s.GetFilterParameters(a, b, c);
  EXPECT_FLOAT_EQ(a, 0.95f);
  EXPECT_FLOAT_EQ(b, 25.0f);
  EXPECT_FLOAT_EQ(c, 0.3f);
  EXPECT_EQ(s.GetZoomState()->GetOwner(), &s);
}

TEST_F(ImageDisplayStateTest, ResetLeavesTheZoomToTheNextPolicyApplication) {
  CParametresImage s;
  s.SetImageSize(512, 512);
  s.SetOutputSize(400, 300);
  s.SetZoomState(4);
  s.SetZoomFactor(3.0f);
  s.SetPanAxis(0, 0.2f, 0.5f);
  const int stamp = s.GetGeometryStamp();
  s.Reset();
  EXPECT_FLOAT_EQ(s.GetZoomFactor(), -1.0f);
  EXPECT_FLOAT_EQ(s.GetPanX(), 0.0f);
  EXPECT_EQ(s.GetZoomType(), 0);
  EXPECT_GT(s.GetGeometryStamp(), stamp);
  s.ApplyZoomPolicyFactor();
  s.ApplyZoomPolicy(nullptr, Sized(512, 512), Sized(400, 300));
  EXPECT_FLOAT_EQ(s.GetZoomFactor(), 1.0f);
}

TEST_F(ImageDisplayStateTest, AZoomOfZeroBecomesATenthAndCountsAsAChange) {
  CParametresImage s;
  s.SetZoomFactor(2.0f);
  int stamp = s.GetGeometryStamp();
  s.SetZoomFactor(0.0f);
  EXPECT_FLOAT_EQ(s.GetZoomFactor(), 0.1f);
  EXPECT_EQ(s.GetGeometryStamp(), stamp + 1);
  stamp = s.GetGeometryStamp();
  s.SetZoomFactor(0.1005f);  // within 0.001: no change counted
  EXPECT_EQ(s.GetGeometryStamp(), stamp);
  s.SetZoomFactor(-4.0f);
  EXPECT_FLOAT_EQ(s.GetZoomFactor(), 0.1f);
}

TEST_F(ImageDisplayStateTest, UnconstrainedPanIsClampedToItsLimit) {
  CParametresImage s;
  s.SetImageSize(256, 256);
  s.SetOutputSize(256, 256);
  s.SetZoomFactor(2.0f);
  s.SetPanAxis(0, 0.9f, 0.5f);
  EXPECT_FLOAT_EQ(s.GetPanX(), 0.5f);
  s.MovePan(1, -2.0f, 0.5f);
  EXPECT_FLOAT_EQ(s.GetPanY(), -0.5f);
  const int stamp = s.GetGeometryStamp();
  s.MovePan(-1, 0.0f, 0.5f);  // the pipeline's re-check changes nothing
  EXPECT_EQ(s.GetGeometryStamp(), stamp);
}

// With the left edge kept and an image narrower than the output, any pan leaves the
// image's left edge on the output's left edge; the right constraint likewise on the right.
TEST_F(ImageDisplayStateTest, EdgeConstraintsKeepTheImageAgainstItsSide) {
  for (TI_PanContraint c : {TI_PAN_KEEP_LEFT, TI_PAN_KEEP_RIGHT}) {
    CParametresImage s;
    s.SetImageSize(200, 400);
    s.SetPanConstraint(c);
    s.SetOutputSize(400, 400);  // fit: the image is half as wide as the output
    s.FitToOutput(Sized(400, 400));
    float left = 0, right = 0;
    for (float delta : {0.0f, 0.3f, -0.7f, 0.05f}) {
      s.MovePan(0, delta, 0.5f);
      Edges(s, left, right);
      if (c == TI_PAN_KEEP_LEFT) {
        EXPECT_NEAR(left, 0.0f, 0.01f) << "after moving by " << delta;
      } else {
        EXPECT_NEAR(right, 200.0f, 0.01f) << "after moving by " << delta;
      }
    }
    // Zooming keeps the same edge in place.
    s.SetZoomFactor(3.0f);
    Edges(s, left, right);
    if (c == TI_PAN_KEEP_LEFT) {
      EXPECT_NEAR(left, 0.0f, 0.01f);
    } else {
      EXPECT_NEAR(right, 200.0f, 0.01f);
    }
  }
}

TEST_F(ImageDisplayStateTest, FitToOutputShowsTheDisplayedAreaCentred) {
  CParametresImage s;
  s.SetImageSize(400, 400);
  s.SetDisplayedArea(100, 100, 200, 200);  // a quarter of the width
  s.FitToOutput(Sized(300, 300));
  EXPECT_NEAR(s.GetZoomFactor(), 4.0f, 1e-3f);
  EXPECT_NEAR(s.GetPanX(), -0.125f, 1e-5f);
  EXPECT_NEAR(s.GetPanY(), -0.125f, 1e-5f);
  EXPECT_EQ(s.GetOutputWidth(), 300);
  EXPECT_NEAR(s.GetFitFactor(), 0.75f, 1e-6f);
}

TEST_F(ImageDisplayStateTest, VOIWindowsAndLutsAreSelectedByIndex) {
  auto windows = Windows({{40, 400}, {300, 1500}, {-600, 1700}});
  CParametresImage s;
  s.SetVOIWindows(windows.get(), 0);
  s.SetDefaultWindow(40, 400);
  s.Reset();
  EXPECT_EQ(s.GetCurrentVOIWindowIndex(), 0);
  s.SelectVOIWindow(2);
  EXPECT_EQ(s.GetWindowCenter(), -600.0);
  EXPECT_EQ(s.GetWindowWidth(), 1700.0);
  EXPECT_EQ(s.GetCurrentVOIWindowIndex(), 2);
  // Out of range and a null window change nothing.
  s.SelectVOIWindow(3);
  windows->Add(nullptr);
  s.SelectVOIWindow(3);
  EXPECT_EQ(s.GetCurrentVOIWindowIndex(), 2);
  // Typing a window equal (in whole numbers) to a listed one selects it.
  s.SetWindowCenter(300.4);
  s.SetWindowWidth(1500.9);
  EXPECT_EQ(s.GetCurrentVOIWindowIndex(), 1);
  s.SetWindowWidth(1000);
  EXPECT_EQ(s.GetCurrentVOIWindowIndex(), 1) << "no match leaves the index";
  // A LUT without data is ignored.
  CGArray<CGDicomLut> luts;
  luts.Add(new CGDicomLut());
  s.SetDicomLuts(&luts, -1);
  s.SelectDicomLut(0);
  EXPECT_EQ(s.GetCurrentVOILutIndex(), -1);
  EXPECT_EQ(s.GetDicomLutCount(), 1);
  EXPECT_EQ(s.GetDicomLut(1), nullptr);
  s.SetVOIWindows(nullptr, -1);
  s.SetDicomLuts(nullptr, -1);
}

TEST_F(ImageDisplayStateTest, WindowingCopiesFollowTheSourceOrItsDefault) {
  CParametresImage source, target;
  source.SetBitsAllocated(16);
  target.SetBitsAllocated(16);
  target.SetDefaultWindow(50, 350);
  target.SetWindowCenter(1000);
  target.SetRedLevel(70);
  // The source is at its default windowing (stamp 0): the target goes back to its own.
  source.ResetWindowingAndColors();
  ASSERT_EQ(source.GetWindowingStamp(), 0);
  target.CopyWindowing(source);
  EXPECT_EQ(target.GetWindowCenter(), 50.0);
  EXPECT_EQ(target.GetWindowWidth(), 350.0);
  EXPECT_EQ(target.GetRedLevel(), 100);
  EXPECT_EQ(target.GetWindowingStamp(), 0);
  // A changed source is copied.
  source.SetWindowCenter(-500);
  source.SetWindowWidth(2000);
  source.SetInversion(1);
  source.SetBlueLevel(80);
  target.CopyWindowing(source);
  EXPECT_EQ(target.GetWindowCenter(), -500.0);
  EXPECT_EQ(target.GetWindowWidth(), 2000.0);
  EXPECT_EQ(target.GetInversion(), 1);
  EXPECT_EQ(target.GetBlueLevel(), 80);
  EXPECT_GT(target.GetWindowingStamp(), 0);
  // Images of another depth are left alone.
  CParametresImage eightBit;
  eightBit.SetBitsAllocated(8);
  eightBit.SetWindowCenter(128);
  eightBit.CopyWindowing(source);
  eightBit.CopyInversionAndVOI(source);
  EXPECT_EQ(eightBit.GetWindowCenter(), 128.0);
  EXPECT_EQ(eightBit.GetInversion(), 0);
}

TEST_F(ImageDisplayStateTest, ACopyOwnsItsArraysAndParameters) {
  auto copy = std::make_unique<CParametresImage>();
  {
    auto windows = Windows({{40, 400}, {300, 1500}});
    CGDicomLut modality;
    ASSERT_TRUE(modality.CreateModalityLut(12, false, 0, 4095, 1.0, -1024.0));
    auto parameters = std::make_shared<FWK::GParameterSet>();
    parameters->AddStringValue("View", "MLO");
    CParametresImage source;
    source.SetImageSize(512, 512);
    source.SetVOIWindows(windows.get(), 1);
    source.SetModalityLut(&modality);
    source.SetParameterSet(parameters);
    source.SetZoomState(2);
    source.SelectVOIWindow(1);
    *copy = source;
    EXPECT_NE(copy->GetVOIWindows(), windows.get());
    EXPECT_NE(copy->GetModalityLut(), &modality);
    EXPECT_NE(copy->GetParameterSet(), parameters);
    EXPECT_EQ(copy->GetZoomType(), 2);
    EXPECT_EQ(copy->GetZoomState()->GetOwner(), copy.get()) << "the policy belongs to the copy";
  }  // the source and everything it pointed to are gone
  ASSERT_EQ(copy->GetVOIWindowCount(), 2);
  EXPECT_EQ(copy->GetVOIWindows()->GetAt(1)->m_dWidth, 1500.0);
  EXPECT_EQ(copy->GetCurrentVOIWindowIndex(), 1);
  ASSERT_NE(copy->GetModalityLut(), nullptr);
  EXPECT_TRUE(copy->GetModalityLut()->HasLut());
  EXPECT_STREQ(copy->GetParameterSet()->GetStringValue("View"), "MLO");
  CParametresImage second(*copy);  // the copy constructor clones again
  copy.reset();
  EXPECT_EQ(second.GetVOIWindowCount(), 2);
}

TEST_F(ImageDisplayStateTest, SynchronisationKeepsEqualPhysicalMagnification) {
  CParametresImage fine, coarse;
  fine.SetImageSize(512, 512);
  fine.SetPixelSpacing(0.5f);
  fine.SetOutputSize(300, 300);
  coarse.SetImageSize(256, 256);
  coarse.SetPixelSpacing(1.5f);
  coarse.SetOutputSize(300, 300);
  fine.SetSynchronisationMode(1);
  coarse.SetSynchronisationMode(1);
  coarse.SetZoomState(4);
  coarse.SetZoomFactor(2.0f);
  coarse.SetPanAxis(0, 0.1f, 0.5f);
  fine.SyncGeometry(coarse);
  // Screen pixels per millimetre: zoom / (fit scale x pixel spacing).
  const float fineScale = fine.GetZoomFactor() / (fine.GetFitScale() * fine.GetPixelSpacing());
  const float coarseScale = coarse.GetZoomFactor() / (coarse.GetFitScale() * coarse.GetPixelSpacing());
  EXPECT_NEAR(fineScale, coarseScale, 1e-4f);
  EXPECT_NE(fine.GetZoomFactor(), coarse.GetZoomFactor());
  EXPECT_FLOAT_EQ(fine.GetPanX(), 0.1f);
  EXPECT_EQ(fine.GetZoomType(), 4);
  EXPECT_EQ(fine.GetZoomState()->GetOwner(), &fine);

  // Mammography synchronisation of the same view only.
  app.mammoSyncMode = 2;
  auto cc = std::make_shared<FWK::GParameterSet>();
  cc->AddStringValue("View", "CC");
  auto mlo = std::make_shared<FWK::GParameterSet>();
  mlo->AddStringValue("View", "MLO");
  fine.SetParameterSet(cc);
  coarse.SetParameterSet(mlo);
  const float before = fine.GetZoomFactor();
  coarse.SetZoomFactor(5.0f);
  fine.SyncGeometry(coarse);
  EXPECT_FLOAT_EQ(fine.GetZoomFactor(), before) << "another view is not followed";
  // Without physical sizes the images follow only an image of the same size.
  CParametresImage a, b;
  a.SetImageSize(100, 100);
  b.SetImageSize(120, 100);
  b.SetZoomFactor(2.0f);
  a.SyncGeometry(b);
  EXPECT_FLOAT_EQ(a.GetZoomFactor(), -1.0f);
  b.SetImageSize(100, 100);
  b.Reset();
  b.SetZoomFactor(2.0f);
  b.SetImageSize(100, 100);
  a.SyncGeometry(b);
  EXPECT_FLOAT_EQ(a.GetZoomFactor(), 2.0f);
}

TEST_F(ImageDisplayStateTest, ANewImageSizeResetsTheDisplay) {
  CParametresImage s;
  s.SetImageSize(256, 256);
  s.SetWindowCenter(99);
  s.SetImageSize(256, 256);
  EXPECT_EQ(s.GetWindowCenter(), 99.0) << "the same size keeps the state";
  s.SetImageSize(512, 256);
  EXPECT_EQ(s.GetWindowCenter(), -1.0);
  EXPECT_EQ(s.GetImageWidth(), 512);
}

TEST_F(ImageDisplayStateTest, AResetLeavesTheFrameTimeAsCineDelay) {
  CParametresImage s;
  s.SetCineFrameDelay(40);  // from the image's frame time
  s.Reset();
  EXPECT_EQ(s.GetCineFrameDelay(), 40);
  CParametresImage plain;
  plain.SetCineFrameDelay(0);
  plain.Reset();
  EXPECT_EQ(plain.GetCineFrameDelay(), 83);
}

TEST_F(ImageDisplayStateTest, FlipsAndTurnsAreCountedAndViewsCompared) {
  CParametresImage s;
  int stamp = s.GetGeometryStamp();
  s.SwitchVerticalFlip();
  s.RotateClockwize();
  EXPECT_EQ(s.GetGeometryStamp(), stamp + 2);
  EXPECT_TRUE(s.IsRotated());
  s.SetDefaultFlips(1, 0);
  s.Reset();
  EXPECT_TRUE(s.GetVerticalFlip());
  EXPECT_FALSE(s.IsRotated());

  CParametresImage a, b;
  EXPECT_FALSE(CParametresImage::IsSameView(a, b));
  auto p = std::make_shared<FWK::GParameterSet>();
  p->AddStringValue("View", "CC");
  a.SetParameterSet(p);
  b.SetParameterSet(p->Clone());
  EXPECT_TRUE(CParametresImage::IsSameView(a, b));
  s.SetPixelAspect(2.0f);
  s.SetPixelAspect(0.5f);
  EXPECT_FLOAT_EQ(s.GetHorizontalStretch(), 2.0f);
  EXPECT_FLOAT_EQ(s.GetVerticalStretch(), 2.0f);
}

// A film cell showed part of the image in its screen rectangle; the parameters computed
// for a larger output show the same image region.
TEST_F(ImageDisplayStateTest, AFilmCellsRegionIsShownAgainInAnotherOutput) {
  CParametresImage s;
  s.SetImageSize(128, 128);
  TI_Raster image = Sized(128, 128), cell = Sized(200, 100), output = Sized(600, 300);
  TI_ZoomParams params;
  params.zoomFactor = 4.0f;  // 64 x 32 image pixels, inside the image
  params.panX = 0.1f;
  params.panY = -0.05f;
  const TI_Mat before = TI_Screen2ImageTrans(&image, &cell, &params);
  const TI_3Vec a = TI_3Vec(0, 0, 0, 0) * before, b = TI_3Vec(200, 100, 0, 0) * before;
  s.ComputeCellZoomParams(RECT{10, 20, 210, 120}, image, output, params);
  const TI_Mat after = TI_Screen2ImageTrans(&image, &output, &params);
  const TI_3Vec c = TI_3Vec(0, 0, 0, 0) * after, d = TI_3Vec(600, 300, 0, 0) * after;
  EXPECT_NEAR(c.x, a.x, 0.05f);
  EXPECT_NEAR(c.y, a.y, 0.05f);
  EXPECT_NEAR(d.x, b.x, 0.05f);
  EXPECT_NEAR(d.y, b.y, 0.05f);
}

// The reference rectangle centres the effective vertical pan and bounds the horizontal
// constraint: with the left edge kept, the image's left edge may go past the output's
// only as far as the reference rectangle's right side allows.
TEST_F(ImageDisplayStateTest, TheReferenceRectangleCentresAndBoundsThePan) {
  CParametresImage s;
  s.SetImageSize(400, 400);
  s.SetReferenceRect(0, 100, 200, 101);
  EXPECT_FLOAT_EQ(s.GetEffectivePanY(), 0.0f) << "not relative yet";
  s.SetZoomState(4);  // the user policy pans relative to the reference
  ASSERT_TRUE(s.GetUseReferenceRect());
  EXPECT_FLOAT_EQ(s.GetEffectivePanY(), (100.0f + 50.0f) / 400.0f - 0.5f);

  s.SetPanConstraint(TI_PAN_KEEP_LEFT);
  s.SetOutputSize(100, 100);
  s.SetZoomFactor(4.0f);  // 100 image pixels across the output
  s.SetPanAxis(0, 0.0f, 0.5f);
  float left = 0, right = 0;
  Edges(s, left, right);
  // Left at 150 and right at 250 > 200: moved back by min(150, 50).
  EXPECT_NEAR(left, 100.0f, 0.01f);
  EXPECT_NEAR(right, 200.0f, 0.01f);
}

}  // namespace
