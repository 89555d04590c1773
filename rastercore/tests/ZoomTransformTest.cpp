// View transform parameters and the screen/image matrices built from them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <rastercore/TI_Vec.h>
#include <rastercore/TI_ZoomParams.h>
#include "ZoomTestSupport.h"

using zoomtest::NewRaster;

namespace {

using RasterPtr = std::unique_ptr<TI_Raster>;

// The flips stand in the same order as the arguments of SetFlip: vertical first, then horizontal.
struct Orientation {
  bool rotated, vertical, horizontal;
};

// Counts through the eight combinations with one bit per setting: 4 for the rotation, 2 for the
// vertical and 1 for the horizontal flip, so 5 is rotated and flipped horizontally.
std::vector<Orientation> AllOrientations() {
  std::vector<Orientation> v;
  for (int i = 0; i < 8; ++i) v.push_back({(i & 4) != 0, (i & 2) != 0, (i & 1) != 0});
  return v;
}

// Applies the matrix to the point (x, y, 0): m0, m4 and m12 make the new x, m1, m5 and m13 the new
// y, with the translation in m12 and m13.
void Map(const TI_Mat& m, float x, float y, float* ox, float* oy) {
  *ox = x * m.m0 + y * m.m4 + m.m12;
  *oy = x * m.m1 + y * m.m5 + m.m13;
}

// A view transform kept by a subclass in its own storage, as the viewer's display
// parameters do: the functions must go through the virtual operations.
class OwnStorage : public TI_ZoomParams {
public:
  float zoom = 1.0f, px = 0.0f, py = 0.0f;
  // Counts every call, including those the test itself makes.
  int setZoomCalls = 0;
  float GetZoomFactor() const override { return zoom; }
  void SetZoomFactor(float z) override {
    zoom = z;
    ++setZoomCalls;
  }
  float GetPanX() const override { return px; }
  float GetPanY() const override { return py; }
  void SetPan(float x, float y) override {
    px = x;
    py = y;
  }
};

}  // namespace

TEST(ZoomTransform, DefaultsAndQuarterTurns) {
  TI_GeometricTransformations g;
  EXPECT_EQ(g.GetZoomFactor(), 1.0f);
  EXPECT_EQ(g.GetPanX(), 0.0f);
  EXPECT_EQ(g.GetPanY(), 0.0f);
  EXPECT_FALSE(g.IsRotated() || g.GetVerticalFlip() || g.GetHorizontalFlip() || g.GetStretchToOutput());

  g.RotateClockwize();
  EXPECT_TRUE(g.IsRotated());
  EXPECT_FALSE(g.GetVerticalFlip() || g.GetHorizontalFlip());
  // Two quarter turns are a half turn, which is expressed as both flips without rotation.
  g.RotateClockwize();
  EXPECT_FALSE(g.IsRotated());
  EXPECT_TRUE(g.GetVerticalFlip() && g.GetHorizontalFlip());

  TI_GeometricTransformations c;
  // One turn back equals three turns forward, so it ends rotated with both flips set.
  c.RotateCounterClockwize();
  EXPECT_TRUE(c.IsRotated() && c.GetVerticalFlip() && c.GetHorizontalFlip());

  // From every orientation: four turns either way restore it, and a clockwise turn followed
  // by a counter-clockwise one is the identity.
  for (const Orientation& o : AllOrientations()) {
    TI_GeometricTransformations t;
    t.SetRotation(o.rotated);
    t.SetFlip(o.vertical, o.horizontal);
    // Each sequence works on its own copy, so that none starts from the orientation another has
    // left behind.
    TI_GeometricTransformations a(t), b(t), c2(t);
    for (int i = 0; i < 4; ++i) {
      a.RotateClockwize();
      b.RotateCounterClockwize();
    }
    c2.RotateClockwize();
    c2.RotateCounterClockwize();
    for (const TI_GeometricTransformations* x : {&a, &b, &c2}) {
      EXPECT_EQ(x->IsRotated(), o.rotated);
      EXPECT_EQ(x->GetVerticalFlip(), o.vertical);
      EXPECT_EQ(x->GetHorizontalFlip(), o.horizontal);
    }
  }
}

TEST(ZoomTransform, OrientationCopiesAndResetsLeaveZoomPanAndStretch) {
  TI_GeometricTransformations g;
  g.SetZoomFactor(2.5f);
  g.SetPan(0.1f, -0.2f);
  g.SetStretchToOutput(true);
  g.RotateClockwize();
  g.SwitchVerticalFlip();
  g.ResetOrientation();
  EXPECT_FALSE(g.IsRotated() || g.GetVerticalFlip() || g.GetHorizontalFlip());
  EXPECT_EQ(g.GetZoomFactor(), 2.5f);
  EXPECT_EQ(g.GetPanY(), -0.2f);
  EXPECT_TRUE(g.GetStretchToOutput());

  TI_GeometricTransformations src;
  src.SetZoomFactor(9.0f);
  src.SetPan(0.4f, 0.4f);
  src.SetRotation(true);
  src.SetFlip(true, false);
  // Rotation and flips come over from the source; its zoom of 9 and pan of 0.4 must not.
  g.CopyOrientation(src);
  EXPECT_TRUE(g.IsRotated() && g.GetVerticalFlip() && !g.GetHorizontalFlip());
  EXPECT_EQ(g.GetZoomFactor(), 2.5f);
  EXPECT_EQ(g.GetPanX(), 0.1f);
  EXPECT_TRUE(g.GetStretchToOutput());
}

TEST(ZoomTransform, ZoomParamsCopyTheirOwnFieldsOnlyFromTheirOwnKind) {
  TI_ZoomParams p;
  EXPECT_FALSE(p.keepVisibleArea);
  EXPECT_EQ(p.visibleWidthFraction, -1.0f);
  EXPECT_EQ(p.imageRect, TI_Rect(0, 0, 0, 0));
  p.visibleWidthFraction = 0.5f;
  p.visibleHeightFraction = 0.25f;
  p.imageRect = TI_Rect(1, 2, 3, 4);
  p.keepVisibleArea = true;
  TI_GeometricTransformations g;
  g.SetZoomFactor(3.0f);
  // Assigning from the base type replaces the view settings and leaves the visible fractions, the
  // rectangle and the keep flag as they were.
  p = g;
  EXPECT_EQ(p.GetZoomFactor(), 3.0f);
  EXPECT_EQ(p.visibleWidthFraction, 0.5f);
  EXPECT_EQ(p.imageRect, TI_Rect(1, 2, 3, 4));
  EXPECT_TRUE(p.keepVisibleArea);
  TI_ZoomParams q(p);
  EXPECT_EQ(q.visibleHeightFraction, 0.25f);
  EXPECT_EQ(q.GetZoomFactor(), 3.0f);
  // Construction from the base type has no earlier fields to keep, so the fraction starts at its
  // default of -1.
  TI_ZoomParams fromView(g);
  EXPECT_EQ(fromView.GetZoomFactor(), 3.0f);
  EXPECT_EQ(fromView.visibleWidthFraction, -1.0f);
  TI_ZoomParams assigned;
  assigned = q;
  EXPECT_EQ(assigned.imageRect, TI_Rect(1, 2, 3, 4));
}

TEST(ZoomTransform, UprightViewMapsCentresAndCorners) {
  RasterPtr I(NewRaster(200, 100, 8)), O(NewRaster(400, 200, 8));
  TI_ZoomParams p;
  // The image fits at scale 2, so a screen step of 1 is half an image pixel and the output centre
  // (200, 100) shows the image centre (100, 50).
  TI_Mat m = TI_Screen2ImageTrans(I.get(), O.get(), &p);
  float x, y;
  Map(m, 200, 100, &x, &y);
  EXPECT_FLOAT_EQ(x, 100);
  EXPECT_FLOAT_EQ(y, 50);
  Map(m, 0, 0, &x, &y);
  EXPECT_NEAR(x, 0, 1e-4);
  EXPECT_NEAR(y, 0, 1e-4);
  Map(m, 400, 200, &x, &y);
  EXPECT_FLOAT_EQ(x, 200);
  EXPECT_FLOAT_EQ(y, 100);
  // Pan (0.5, 0) puts the image's right edge at the output centre.
  p.SetPan(0.5f, 0.0f);
  // The matrix is a snapshot of the parameters and has to be built again after the pan changes.
  // The pan counts in fractions of the image size: 100 + 0.5 * 200 = 200.
  m = TI_Screen2ImageTrans(I.get(), O.get(), &p);
  Map(m, 200, 100, &x, &y);
  EXPECT_FLOAT_EQ(x, 200);
  EXPECT_FLOAT_EQ(y, 50);
}

TEST(ZoomTransform, RotatedViewShowsTheImageTurnedClockwise) {
  RasterPtr I(NewRaster(100, 100, 8)), O(NewRaster(100, 100, 8));
  TI_ZoomParams p;
  p.SetRotation(true);
  const TI_Mat m = TI_Screen2ImageTrans(I.get(), O.get(), &p);
  float x, y;
  // A clockwise turn carries the image's top-left corner to the top right. The square sizes give a
  // scale of 1, so the corners can be read off directly.
  Map(m, 100, 0, &x, &y);  // output top-right
  EXPECT_NEAR(x, 0, 1e-4);
  EXPECT_NEAR(y, 0, 1e-4);
  Map(m, 0, 0, &x, &y);  // output top-left shows the image's bottom-left
  EXPECT_NEAR(x, 0, 1e-4);
  EXPECT_NEAR(y, 100, 1e-4);
}

TEST(ZoomTransform, EveryOrientationRoundTripsAndReadsBack) {
  // Neither raster is square and their proportions differ, so swapped axes or mixed-up widths and
  // heights would break the round trip.
  RasterPtr I(NewRaster(300, 170, 8)), O(NewRaster(256, 200, 8));
  for (const Orientation& o : AllOrientations()) {
    TI_ZoomParams p;
    p.SetZoomFactor(1.7f);
    p.SetPan(0.13f, -0.21f);
    p.SetRotation(o.rotated);
    p.SetFlip(o.vertical, o.horizontal);
    const TI_Mat s2i = TI_Screen2ImageTrans(I.get(), O.get(), &p);
    const TI_Mat i2s = TI_Image2ScreenTrans(I.get(), O.get(), &p);
    for (float px : {0.0f, 37.5f, 255.0f})
      for (float py : {0.0f, 120.25f, 199.0f}) {
        float ix, iy, sx, sy;
        Map(s2i, px, py, &ix, &iy);
        Map(i2s, ix, iy, &sx, &sy);
        EXPECT_NEAR(sx, px, 1e-3);
        EXPECT_NEAR(sy, py, 1e-3);
      }
    // The output centre keeps showing the panned image point in every orientation.
    float cx, cy;
    // For the 300 x 170 image this is the point (189, 49.3). Rotation and flips act about it, so
    // the pan needs no conversion when the orientation changes.
    Map(s2i, 128, 100, &cx, &cy);
    EXPECT_NEAR(cx, 300 * (0.5f + 0.13f), 1e-3);
    EXPECT_NEAR(cy, 170 * (0.5f - 0.21f), 1e-3);
    bool v, h, r;
    // The flips are read from the image-to-screen matrix, not from its inverse.
    TI_GetFlipsAndRot(i2s, &v, &h, &r);
    EXPECT_EQ(r, o.rotated);
    EXPECT_EQ(v, o.vertical);
    EXPECT_EQ(h, o.horizontal);
  }
}

TEST(ZoomTransform, ZoomCorrectionSimpleZoomAndPans) {
  RasterPtr a(NewRaster(200, 100, 8)), oa(NewRaster(100, 100, 8));
  RasterPtr b(NewRaster(100, 50, 8)), ob(NewRaster(200, 100, 8));
  // Upright, 200 x 100 fits 100 x 100 at 0.5; turned to 100 x 200 it also fits at 0.5, so the
  // ratio of the two is 1.
  EXPECT_FLOAT_EQ(TI_RotatedImageZoomCorrection(a.get(), oa.get()), 1.0f);
  // Upright, 100 x 50 fits 200 x 100 at scale 2, but turned to 50 x 100 at min(4, 1) = 1, so the
  // correction is 1 / 2.
  EXPECT_FLOAT_EQ(TI_RotatedImageZoomCorrection(b.get(), ob.get()), 0.5f);

  // Zoom and pan only: a rotated view fits the turned image.
  TI_GeometricTransformations g;
  g.SetZoomFactor(2.0f);
  TI_Mat m = TI_Screen2ImageSimpleZoomTrans(b.get(), ob.get(), &g);
  EXPECT_FLOAT_EQ(m.m0, 0.25f);
  g.SetRotation(true);
  m = TI_Screen2ImageSimpleZoomTrans(b.get(), ob.get(), &g);
  // The turned fit of 1 times the zoom of 2 gives 1 / 2 = 0.5 image pixels per screen pixel,
  // against 1 / (2 * 2) = 0.25 upright.
  EXPECT_FLOAT_EQ(m.m0, 1.0f / (std::min(200.0f / 50, 100.0f / 100) * 2.0f));
  // The rotation changes the fit scale alone: the matrix has no cross term, so it does not turn
  // the axes as TI_Screen2ImageTrans does.
  EXPECT_EQ(m.m1, 0.0f);

  TI_3Vec centre(50.0f, 25.0f, 0.0f);
  EXPECT_TRUE(TI_CalcPanFromImageCoord(&g, b.get(), &centre));
  EXPECT_EQ(g.GetPanX(), 0.0f);
  EXPECT_EQ(g.GetPanY(), 0.0f);
  // This point lies beyond the 100 columns. The call returns false yet still stores the pan, 150 /
  // 100 - 0.5 = 1, so a caller that ignores the result moves the view off the image.
  TI_3Vec far(150.0f, 25.0f, 0.0f);
  EXPECT_FALSE(TI_CalcPanFromImageCoord(&g, b.get(), &far));
  EXPECT_FLOAT_EQ(g.GetPanX(), 1.0f);

  // The pan is recovered from a matrix's translation in every orientation.
  for (const Orientation& o : AllOrientations()) {
    TI_ZoomParams p;
    p.SetZoomFactor(1.3f);
    p.SetRotation(o.rotated);
    p.SetFlip(o.vertical, o.horizontal);
    p.SetPan(0.3f, -0.15f);
    const TI_Mat want = TI_Screen2ImageTrans(b.get(), ob.get(), &p);
    // Only the pan is cleared. Zoom and orientation stay those the matrix was built with, as a
    // translation on its own does not determine the pan.
    p.SetPan(0.0f, 0.0f);
    TI_CalcPanFromTrans(b.get(), ob.get(), &p, want);
    EXPECT_NEAR(p.GetPanX(), 0.3f, 1e-5);
    EXPECT_NEAR(p.GetPanY(), -0.15f, 1e-5);
  }
}

TEST(ZoomTransform, FittingCornersToTheOutput) {
  RasterPtr I(NewRaster(200, 100, 8)), O(NewRaster(400, 400, 8));
  // The whole image: zoom 1, pan 0.
  {
    OwnStorage p;
    p.SetZoomFactor(3.0f);
    p.SetPan(0.2f, 0.2f);
    TI_3Vec c[2] = {TI_3Vec(0, 0, 0), TI_3Vec(200, 100, 0)};
    // The zoom of 3 and pan of 0.2 set before must be replaced, not combined with the result: the
    // corners span the whole image, which is what zoom 1 and pan 0 show.
    TI_FitCornersToScreen(&p, I.get(), O.get(), c, TI_PAN_NO_CONSTRAINT);
    EXPECT_NEAR(p.zoom, 1.0f, 1e-5);
    EXPECT_NEAR(p.px, 0.0f, 1e-5);
    EXPECT_NEAR(p.py, 0.0f, 1e-5);
    // The subclass's own storage was used, not the base fields.
    EXPECT_EQ(p.zoomFactor, 1.0f);
    // One call is the test's own SetZoomFactor(3), so the second has to come from
    // TI_FitCornersToScreen.
    EXPECT_GE(p.setZoomCalls, 2);
  }
  // A tall image is narrower than the output once fitted: its left or right edge can be
  // kept at the output's edge.
  {
    RasterPtr tall(NewRaster(100, 200, 8));
    TI_ZoomParams p;
    TI_3Vec c[2] = {TI_3Vec(0, 0, 0), TI_3Vec(100, 200, 0)};
    float x, y;
    // The fit scale is 400 / 200 = 2, so the image is 200 wide in a 400 wide output and, when
    // centred, begins at 100.
    TI_FitCornersToScreen(&p, tall.get(), O.get(), c, TI_PAN_NO_CONSTRAINT);
    Map(TI_Image2ScreenTrans(tall.get(), O.get(), &p), 0, 0, &x, &y);
    EXPECT_NEAR(x, 100.0f, 1e-3);
    // The same parameters go in again, already fitted, so the constraint alone makes the
    // difference: the image shifts left by 100 and its height still fills the output.
    TI_FitCornersToScreen(&p, tall.get(), O.get(), c, TI_PAN_KEEP_LEFT);
    Map(TI_Image2ScreenTrans(tall.get(), O.get(), &p), 0, 200, &x, &y);
    EXPECT_NEAR(x, 0.0f, 1e-3);
    EXPECT_NEAR(y, 400.0f, 1e-3);
    TI_FitCornersToScreen(&p, tall.get(), O.get(), c, TI_PAN_KEEP_RIGHT);
    Map(TI_Image2ScreenTrans(tall.get(), O.get(), &p), 100, 0, &x, &y);
    EXPECT_NEAR(x, 400.0f, 1e-3);
  }
  // Rotated and mirrored views: fitting the region under the output's corners (inside the
  // image) keeps it.
  RasterPtr J(NewRaster(300, 200, 8)), P(NewRaster(240, 320, 8));
  for (const Orientation& o : AllOrientations()) {
    TI_ZoomParams p;
    p.SetZoomFactor(3.0f);
    p.SetPan(0.1f, 0.05f);
    p.SetRotation(o.rotated);
    p.SetFlip(o.vertical, o.horizontal);
    const TI_Mat before = TI_Screen2ImageTrans(J.get(), P.get(), &p);
    TI_3Vec c[2];
    // The corners are given in screen order, top-left then bottom-right, and are not sorted in
    // image space: in a mirrored view c[0].x can be larger than c[1].x. Upright, the scale is 0.8
    // * 3 = 2.4 and the region is 100 x 133.3 pixels around (180, 110), well inside the image.
    Map(before, 0, 0, &c[0].x, &c[0].y);
    Map(before, 240, 320, &c[1].x, &c[1].y);
    TI_FitCornersToScreen(&p, J.get(), P.get(), c, TI_PAN_NO_CONSTRAINT);
    EXPECT_EQ(p.IsRotated(), o.rotated);
    EXPECT_EQ(p.GetVerticalFlip(), o.vertical);
    const TI_Mat after = TI_Screen2ImageTrans(J.get(), P.get(), &p);
    // Comparing whole matrices checks zoom, pan and orientation at once.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(after.m[i], before.m[i], 1e-3) << i;
  }
}

TEST(ZoomTransform, ScreenRectangleAndBorderClearing) {
  RasterPtr I(NewRaster(100, 100, 8)), O(NewRaster(10, 6, 8));
  TI_ZoomParams p;
  // The image fills a 6 x 6 square in the middle of the 10 x 6 output.
  TI_Rect r;
  TI_CalcScreenImageRect(I.get(), O.get(), TI_Image2ScreenTrans(I.get(), O.get(), &p), &r);
  EXPECT_EQ(r, TI_Rect(2, 0, 6, 6));
  p.SetPan(-0.5f, 0.0f);  // the image's left edge at the output centre
  // The image now spans columns 5 to 11 and is cut at the output's width of 10, which leaves 5
  // columns.
  TI_CalcScreenImageRect(I.get(), O.get(), TI_Image2ScreenTrans(I.get(), O.get(), &p), &r);
  EXPECT_EQ(r, TI_Rect(5, 0, 5, 6));

  // A bottom-up 8-bit bitmap with 12-byte lines: zoom 0.5 leaves a 3 x 3 image in the middle.
  O->lineBytes = 12;
  // The line length is set before the buffer is allocated; the fill and the checks below rely on
  // 12 * 6 = 72 bytes.
  O->Allocate();
  std::memset(O->data, 0xAA, 12 * 6);
  O->bgValue = 0x33;
  p.SetPan(0.0f, 0.0f);
  p.SetZoomFactor(0.5f);
  TI_ZoomClearBorder(I.get(), O.get(), &p);
  TI_CalcScreenImageRect(I.get(), O.get(), TI_Image2ScreenTrans(I.get(), O.get(), &p), &r);
  // The lines go the same way: 1.5 .. 4.5 becomes 2 .. 4. Both results agree with halves rounding
  // to the even number, which is why a 3 x 3 image keeps 2 x 2 pixels.
  ASSERT_EQ(r, TI_Rect(4, 2, 2, 2)) << "3.5 .. 6.5 rounds to 4 .. 6";
  const uint8_t* d = static_cast<uint8_t*>(O->data);
  for (int y = 0; y < 6; ++y) {
    const int memLine = 5 - y;
    // Runs over all 12 bytes of the line, so the two padding bytes after the 10 pixels must hold
    // the background too.
    for (int x = 0; x < 12; ++x) {
      const bool image = r.PointInRect(x, y);
      ASSERT_EQ(d[memLine * 12 + x], image ? 0xAA : 0x33) << x << "," << y;
    }
  }
  // A 16-bit output with a non-zero background is left alone.
  RasterPtr O16(NewRaster(10, 6, 16));
  std::memset(O16->data, 0xAA, 120);
  O16->bgValue = 5;
  // The zoom is still 0.5 from above, so there is a border that could be cleared and the unchanged
  // bytes mean something.
  TI_ZoomClearBorder(I.get(), O16.get(), &p);
  for (int i = 0; i < 120; ++i) ASSERT_EQ(static_cast<uint8_t*>(O16->data)[i], 0xAA);
}
