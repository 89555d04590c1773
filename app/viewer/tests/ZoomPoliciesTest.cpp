// The zoom policies of a display state: pixel for pixel, true size, fit to the cardiac
// region, fit to the breast (alone, over the series, over the same view), the partial
// views walked section by section with their labels, the commands, clones and texts.
#include "DisplayFixture.h"

#include <viewer/CParametresImage.h>
#include <viewer/CZoomState.h>

#include <foundation/GParameterSet.h>
#include <rastercore/TI_Raster.h>

#include <memory>
#include <vector>

using displaytest::ViewerTest;

namespace {

// Only the size and depth are set and no pixel is written here: the tests read back zoom, pan and
// labels, not a picture.
TI_Raster Sized(int w, int h) {
  TI_Raster r;
  r.width = w;
  r.height = h;
  r.bitsPerPixel = 8;
  return r;
}

// The "View" entry is what the policies read to name the mammography sections and to pick the
// images of the same view.
std::shared_ptr<FWK::GParameterSet> View(const char* code) {
  auto p = std::make_shared<FWK::GParameterSet>();
  p->AddStringValue("View", code);
  return p;
}

// A viewer image of a series: its breast rectangle, cardiac region and frames.
struct FakeImage : IZoomPolicyImage {
  // Breast rectangles are mirrored within this width: x becomes width - x - w, so 900 with a width
  // of 50 lands at 1000 - 900 - 50 = 50.
  int width = 1000;
  bool hasBreast = false;
  TI_Rect breast;
  bool hasEdges = false;
  TI_Rect edges;
  int analysisFrame = -1, frames = 1, current = 0;
  std::vector<FakeImage*>* series = nullptr;
  CParametresImage state;

  bool GetEdgesBoundingRect(TI_Rect& r) const override {
    // The rectangle is written even when the answer is false, here and in GetBreastRect, so a
    // caller has to go by the return value and not by what it finds in r.
    r = edges;
    return hasEdges;
  }
  int GetAnalysisFrame() const override { return analysisFrame; }
  int GetFrameCount() const override { return frames; }
  void SetCurrentFrame(int f) override { current = f; }
  bool GetBreastRect(TI_Rect& r) const override {
    r = breast;
    return hasBreast;
  }
  int GetImageWidth() const override { return width; }
  // Null past the last image, or without a series, marks the end for a caller that counts up from
  // 0; i must not be negative.
  IZoomPolicyImage* GetSeriesImage(int i) const override {
    return series && i < static_cast<int>(series->size()) ? (*series)[i] : nullptr;
  }
  // The interface asks for a changeable state from a const method, hence the cast. The state is a
  // member, so the pointer lives as long as the image.
  CParametresImage* GetDisplayState() const override { return const_cast<CParametresImage*>(&state); }
};

class ZoomPoliciesTest : public ViewerTest {
 protected:
  // A state showing an image of w x h in an output of ow x oh.
  static void Place(CParametresImage& s, int w, int h, int ow, int oh) {
    // Both sizes are needed before a policy is applied, since zoom factors are relative to the
    // fit: 600 x 400 in 300 x 200 has a fit of 0.5, and zoom 2 shows it pixel for pixel.
    s.SetImageSize(w, h);
    s.SetOutputSize(ow, oh);
  }
};

TEST_F(ZoomPoliciesTest, PolicyTypesAndThePanReferenceFlag) {
  CParametresImage s;
  const TI_Rect region(10, 10, 50, 50);
  struct Case {
    int type;
    const TI_Rect* rect;
    int expected;
    bool relative;
  };
  // A type outside the known ones, 9 here, falls back to 0. Type 6 reports the same number with
  // and without a region, so only the class, checked after the loop, tells the two partial views
  // apart.
  const Case cases[] = {{0, nullptr, 0, false}, {1, nullptr, 1, true},  {2, nullptr, 2, true},
                        {3, nullptr, 3, false}, {4, nullptr, 4, true},  {5, nullptr, 5, true},
                        {6, nullptr, 6, false}, {6, &region, 6, false}, {9, nullptr, 0, false}};
  for (const Case& c : cases) {
    s.SetZoomState(c.type, c.rect);
    EXPECT_EQ(s.GetZoomType(), c.expected) << c.type;
    EXPECT_EQ(s.GetUseReferenceRect(), c.relative) << c.type;
    // Each change of policy must leave the new one pointing back at this state, through which it
    // reads sizes and writes zoom and pan.
    EXPECT_EQ(s.GetZoomState()->GetOwner(), &s);
  }
  s.SetZoomState(6, &region);
  EXPECT_NE(dynamic_cast<CZoomStatePartialViewForROI*>(s.GetZoomState().get()), nullptr);
  s.SetZoomState(6);
  EXPECT_NE(dynamic_cast<CZoomStatePartialViewForMammo*>(s.GetZoomState().get()), nullptr);
}

TEST_F(ZoomPoliciesTest, OneHundredPercentOnAnImageTheSizeOfTheCell) {
  CParametresImage s;
  Place(s, 300, 200, 300, 200);
  s.SetZoomState(1);
  s.ApplyZoomPolicyFactor();
  EXPECT_FLOAT_EQ(s.GetZoomFactor(), 1.0001f);
  EXPECT_EQ(s.GetZoomText(), " 1 : 1 ");
  Place(s, 600, 400, 300, 200);  // twice the cell: zoom 2
  s.SetZoomState(1);
  s.ApplyZoomPolicyFactor();
  // 1.0001 divided by the fit of 0.5. The small excess over an exact 1 : 1 is part of the expected
  // value, so the tolerance is kept well below it.
  EXPECT_NEAR(s.GetZoomFactor(), 2.0002f, 1e-5f);
}

TEST_F(ZoomPoliciesTest, TrueSizeFollowsTheScreenAndImagePixelSizes) {
  CParametresImage s;
  Place(s, 512, 512, 256, 256);
  s.SetPixelSpacing(0.5f);
  s.SetScreenPixelSize(0.25f);
  s.SetZoomState(2);
  s.ApplyZoomPolicyFactor();
  // 1 mm = 2 image pixels = 4 screen pixels: two screen pixels per image pixel, fit 0.5.
  EXPECT_NEAR(s.GetZoomFactor(), 4.0f, 1e-4f);
  // The text shows the magnification set here, with two decimals, and not the zoom factor of 4
  // just computed.
  s.SetMagnification(2.0f);
  EXPECT_EQ(s.GetZoomText(), "TRUE SIZE ( 1 : 2.00) ");
  // The pixel spacing unset (-1): a negative zoom, replaced by 0.1.
  s.SetPixelSpacing(-1.0f);
  s.ApplyZoomPolicyFactor();
  EXPECT_FLOAT_EQ(s.GetZoomFactor(), 0.1f);
}

TEST_F(ZoomPoliciesTest, FitToTheCardiacRegionAndZoomToROI) {
  CParametresImage s;
  Place(s, 512, 512, 512, 512);
  FakeImage image;
  image.hasEdges = true;
  image.edges = TI_Rect(128, 128, 128, 128);  // a quarter of the width, top-left quarter
  image.analysisFrame = 7;
  image.frames = 10;
  // This both selects policy 3 and moves the image to its analysis frame; zoom and pan follow only
  // when the policy is applied below.
  s.ZoomToROI(&image);
  EXPECT_EQ(s.GetZoomType(), 3);
  EXPECT_EQ(image.current, 7) << "the frame the analysis was made on";
  s.ApplyZoomPolicy(&image, Sized(512, 512), Sized(512, 512));
  // The region of 128 goes 4 times into the output of 512, and 0.7 of that leaves a margin around
  // it: 2.8.
  EXPECT_NEAR(s.GetZoomFactor(), 4.0f * 0.7f, 1e-3f);
  // The pan is the region's centre measured from the image's, as a share of its size: (128 + 64) /
  // 512 - 0.5 = -0.125.
  EXPECT_NEAR(s.GetPanX(), -0.125f, 1e-4f);
  EXPECT_NEAR(s.GetPanY(), -0.125f, 1e-4f);
  // A frame outside the image leaves the current frame.
  image.analysisFrame = 12;
  // A marker value: frame 12 of 10 must be ignored, and a write of 12, 0 or the last frame would
  // replace the 3.
  image.current = 3;
  s.SetZoomState(0);
  s.ZoomToROI(&image);
  EXPECT_EQ(image.current, 3);
}

TEST_F(ZoomPoliciesTest, FitBreastFallsBackToFitWithoutARectangle) {
  CParametresImage s;
  Place(s, 1000, 800, 500, 400);
  s.SetZoomState(5);
  FakeImage image;
  // Starting from 3 shows that the policy itself writes the 1 of the fallback, rather than finding
  // it there.
  s.SetZoomFactor(3.0f);
  s.ApplyZoomPolicy(&image, Sized(1000, 800), Sized(500, 400));
  EXPECT_FLOAT_EQ(s.GetZoomFactor(), 1.0f) << "fit to output";

  image.hasBreast = true;
  image.breast = TI_Rect(502, 2, 496, 796);  // the right half, mirrored to the left
  s.SetPanConstraint(TI_PAN_KEEP_LEFT);
  s.ApplyZoomPolicy(&image, Sized(1000, 800), Sized(500, 400));
  // Height decides: 400 / 796 = 0.503 is less than 500 / 496 = 1.008. Divided by the fit of 0.5
  // this gives about 1.005, hence the tolerance.
  EXPECT_NEAR(s.GetZoomFactor(), 1.0f, 0.02f) << "the breast's height fills the output";
  TI_Rect rect;
  s.GetZoomState()->GetBreastRect(rect, 0, &image);
  EXPECT_EQ(rect.x, 2) << "mirrored";
}

TEST_F(ZoomPoliciesTest, BreastRectanglesUniteOverTheSeriesAndTheSameView) {
  std::vector<FakeImage*> series;
  FakeImage a, b, c;
  // All three images point to the one vector, so the policy can reach the whole series from
  // whichever image it is given.
  for (FakeImage* i : {&a, &b, &c}) {
    i->series = &series;
    i->hasBreast = true;
    series.push_back(i);
  }
  a.breast = TI_Rect(900, 100, 50, 50);   // mirrored: x 50
  b.breast = TI_Rect(800, 300, 100, 100); // mirrored: x 100
  c.breast = TI_Rect(600, 10, 100, 20);   // mirrored: x 300
  a.state.SetParameterSet(View("CC"));
  b.state.SetParameterSet(View("CC"));
  c.state.SetParameterSet(View("MLO"));
  CZoomStateFitBreastToWindow policy(&a.state);
  TI_Rect r;
  policy.GetBreastRect(r, 2, &a);
  // After mirroring, a spans x 50 to 100 and y 100 to 150, b spans x 100 to 200 and y 300 to 400:
  // the union is 150 wide and 300 high.
  EXPECT_EQ(r, TI_Rect(50, 100, 150, 300)) << "CC images only";
  policy.GetBreastRect(r, 1, &a);
  EXPECT_EQ(r, TI_Rect(50, 10, 350, 390)) << "every image";
  // Both rectangles keep their numbers and only the flags drop, so the result below shows that an
  // image answering false adds nothing to the union.
  b.hasBreast = false;
  c.hasBreast = false;
  policy.GetBreastRect(r, 1, &a);
  EXPECT_EQ(r, TI_Rect(50, 100, 50, 50));
  // Without an image the rectangle is emptied; r still held the last answer, so a policy that left
  // it alone would fail here.
  policy.GetBreastRect(r, 0, nullptr);
  EXPECT_EQ(r, TI_Rect(0, 0, 0, 0));
}

TEST_F(ZoomPoliciesTest, APartialViewOfANarrowRegionWalksThroughItsRows) {
  CParametresImage s;
  Place(s, 2000, 3000, 400, 400);
  const TI_Rect region(100, 100, 300, 1000);  // narrower than the output, 2.5 outputs high
  s.SetZoomState(6, &region);
  s.ApplyZoomPolicy(nullptr, Sized(2000, 3000), Sized(400, 400));
  auto* view = dynamic_cast<CZoomStatePartialView*>(s.GetZoomState().get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetColumns(), 1u);
  EXPECT_EQ(view->GetRows(), 3u);
  EXPECT_EQ(s.GetZoomLabel(), "Section 1/3");
  // The fit is 400 / 3000, the smaller of the two ratios, so full resolution is a zoom of about
  // 7.5.
  EXPECT_NEAR(s.GetZoomFactor(), 1.0001f / s.GetFitFactor(), 1e-4f) << "full resolution";
  std::vector<float> pans;
  for (int i = 0; i < 3; ++i) {
    // The pan is noted before the step, so pans[i] belongs to section i. The command changes the
    // section; the policy has to be applied again before the pan follows.
    pans.push_back(s.GetPanY());
    s.OnZoomCommand("NextPartialView");
    s.ApplyZoomPolicy(nullptr, Sized(2000, 3000), Sized(400, 400));
  }
  EXPECT_EQ(view->GetSection(), 0u) << "three steps come back to the first section";
  EXPECT_LT(pans[0], pans[1]);
  EXPECT_LT(pans[1], pans[2]);
  EXPECT_EQ(pans.size(), 3u);

  // A clone of the region view starts again; a clone of the mammography view keeps its place.
  view->SetSection(2);
  CParametresImage other;
  EXPECT_EQ(std::static_pointer_cast<CZoomStatePartialView>(view->Clone(&other))->GetSection(), 0u);
  CZoomStatePartialViewForMammo mammo(&s);
  mammo.SetSection(1);
  EXPECT_EQ(std::static_pointer_cast<CZoomStatePartialView>(mammo.Clone(&other))->GetSection(), 1u);
}

TEST_F(ZoomPoliciesTest, PreviousFromTheFirstOfSixSectionsGoesToTheLast) {
  CParametresImage s;
  Place(s, 4000, 4000, 500, 400);
  const TI_Rect region(0, 0, 900, 1000);  // 2 columns, 3 rows
  s.SetZoomState(6, &region);
  s.ApplyZoomPolicy(nullptr, Sized(4000, 4000), Sized(500, 400));
  auto* view = dynamic_cast<CZoomStatePartialView*>(s.GetZoomState().get());
  ASSERT_EQ(view->GetColumns(), 2u);
  ASSERT_EQ(view->GetRows(), 3u);
  // Stepping back from 0 has to wrap to 2 x 3 - 1 = 5. The section is unsigned, so a plain
  // decrement would give a huge index instead.
  s.OnZoomCommand("PreviousPartialView");
  EXPECT_EQ(view->GetSection(), 5u);
  s.OnZoomCommand("NextPartialView");
  EXPECT_EQ(view->GetSection(), 0u);
}

TEST_F(ZoomPoliciesTest, SectionCountsNeverWrap) {
  struct Case {
    int length, window;
    unsigned int sections;
  };
  // The pair 760 and 761 pins the change from two sections to three: two windows of 400 take in
  // 760, not 800, so a plain division rounded up, which gives 2 for 761, is not enough. An empty
  // length or window still counts as one section.
  const Case cases[] = {{1000, 400, 3}, {400, 400, 1}, {30, 400, 1}, {0, 400, 1}, {1000, 0, 1}, {761, 400, 3},
                        {760, 400, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(CZoomStatePartialView::Sections(c.length, c.window), c.sections) << c.length << " / " << c.window;
  }
  // A cell of no size shows one section and divides by nothing.
  CParametresImage s;
  Place(s, 1000, 1000, 0, 0);
  const TI_Rect region(0, 0, 10, 10);
  s.SetZoomState(6, &region);
  s.ApplyZoomPolicy(nullptr, Sized(1000, 1000), Sized(0, 0));
  EXPECT_EQ(s.GetZoomLabel(), "Section 1/1");
}

TEST_F(ZoomPoliciesTest, MammographySectionsAreNamedByTheView) {
  CParametresImage s;
  s.SetParameterSet(View("MLO"));
  Place(s, 3000, 4000, 1000, 1000);
  FakeImage image;
  // Must agree with the raster's width given to the policy below, as the breast rectangle is
  // mirrored within it.
  image.width = 3000;
  image.hasBreast = true;
  image.breast = TI_Rect(0, 0, 900, 2500);  // one column, three rows
  std::vector<FakeImage*> series{&image};
  image.series = &series;
  image.state.SetParameterSet(View("MLO"));
  s.SetZoomState(6);
  s.ApplyZoomPolicy(&image, Sized(3000, 4000), Sized(1000, 1000));
  auto* view = dynamic_cast<CZoomStatePartialView*>(s.GetZoomState().get());
  ASSERT_EQ(view->GetRows(), 3u);
  ASSERT_EQ(view->GetColumns(), 1u);
  const char* expected[] = {"Superior", "Central", "Inferior"};
  for (unsigned int i = 0; i < 3; ++i) {
    view->SetSection(i);
    EXPECT_EQ(s.GetZoomLabel(), expected[i]);
  }
  // Only the displayed state changes its view, while the image's own stays MLO: the label follows
  // the displayed state, and does so without the policy being applied again.
  s.SetParameterSet(View("CC"));
  view->SetSection(0);
  EXPECT_EQ(s.GetZoomLabel(), "Lateral");
  // Two columns and rows: "row - column".
  image.breast = TI_Rect(0, 0, 1800, 2500);
  // Index 5 is set while the grid is still one column by three rows. Applying the policy to the
  // wider breast makes it two by three, where 5 is the last cell: third row, second column.
  view->SetSection(5);
  s.ApplyZoomPolicy(&image, Sized(3000, 4000), Sized(1000, 1000));
  ASSERT_EQ(view->GetColumns(), 2u);
  EXPECT_EQ(s.GetZoomLabel(), "Medial - Anterior");
  s.SetParameterSet(View("AXILLA"));
  // An unknown view loses only the row's name; the column's name does not depend on it.
  EXPECT_EQ(s.GetZoomLabel(), "Unknown - Anterior");
}

TEST_F(ZoomPoliciesTest, RefitAndTextsOfTheBase) {
  struct CountingView : IZoomPolicyView {
    int refits = 0;
    void RefitActiveImage() override { ++refits; }
  } view;
  CParametresImage s;
  // A fresh state is on fit to output, so this call reaches the view; policy 4 below must leave
  // the count at 1.
  s.RefitInView(&view);
  EXPECT_EQ(view.refits, 1);
  s.SetZoomState(4);
  s.RefitInView(&view);
  EXPECT_EQ(view.refits, 1) << "only fit to output refits";
  s.SetMagnification(1.5f);
  EXPECT_EQ(s.GetZoomText(), " 1 : 1.50 ");
  EXPECT_EQ(s.GetZoomLabel(), "");
}

}  // namespace
