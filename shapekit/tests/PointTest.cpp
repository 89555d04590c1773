// Point markers, the pixel value read-out on padded rasters, and the 3D reference point.
#include <shapekit/GE_Point.h>

#include "ShapeFixture.h"

#include <cstring>
#include <memory>
#include <vector>

using shapetest::ShapeTest;
using shapetest::View;

namespace {

GE_Vertex Image(float x, float y) { return GE_Vertex(TI_3Vec(x, y, 0, 0), GE_COORDS_IMAGE); }

}  // namespace

TEST_F(ShapeTest, PointMarkerLooks) {
  View view;
  GE_Point point(view.container(), GE_MODE_CROSS);
  point.SetPoint(TI_3Vec(100, 100, 0));
  kxtest::RecordingGraphics g;
  point.Draw(&g);
  ASSERT_EQ(g.Count("DrawCrossShadow"), 1u);
  EXPECT_EQ(g.Find("DrawCrossShadow")[0].args, (std::vector<int>{100, 100, 5}));
  EXPECT_TRUE(g.Find("DrawCrossShadow")[0].upright);
  point.SetLook(GE_Point::LOOK_TRIANGLE);
  g.Clear();
  point.Draw(&g);
  ASSERT_EQ(g.Count("DrawArrowShadow"), 1u);
  const auto arrow = g.Find("DrawArrowShadow")[0];
  EXPECT_EQ(arrow.args, (std::vector<int>{100, 102, 100, 97}));
  EXPECT_NEAR(arrow.headSize, 5.7735f, 1e-3f);
  EXPECT_EQ(arrow.arrowType, 1);
  point.SetLook(GE_Point::LOOK_CIRCLE);
  point.SetCrossSize(7);
  g.Clear();
  point.Draw(&g);
  EXPECT_EQ(g.Find("DrawCircleShadow")[0].args, (std::vector<int>{100, 100, 3}));
  std::unique_ptr<GE_Base> clone(point.Clone());
  auto* copy = static_cast<GE_Point*>(clone.get());
  EXPECT_EQ(copy->GetLook(), GE_Point::LOOK_CROSS);
  EXPECT_EQ(copy->GetCrossSize(), 7);

  GE_Base::SetWysiwygOption(true);
  GE_Base::SetSizeFollowZoomOption(true);
  View zoomed(shapetest::Scale(2.0f));
  GE_Point big(zoomed.container(), GE_MODE_CROSS);
  big.SetWysiwygSupported(true);
  big.SetPoint(TI_3Vec(10, 10, 0));
  g.Clear();
  big.Draw(&g);
  EXPECT_EQ(g.Find("DrawCrossShadow")[0].args[2], 10);
}

TEST_F(ShapeTest, PixelValueReadsPaddedRasters) {
  struct Case {
    int bits;
    bool isSigned;
    uint16_t stored;
    const char* text;
  } cases[] = {{16, true, 0xFFF6, "-10"}, {16, false, 0xFFF6, "65526"}, {8, false, 0xC8, "200"}, {12, false, 1024, "1024"}};
  for (const Case& c : cases) {
    // Width 5: 8-bit rows are padded to 8 bytes, 16-bit rows to 12.
    TI_Raster raster;
    raster.width = 5;
    raster.height = 4;
    raster.bitsPerPixel = c.bits;
    raster.isSigned = c.isSigned;
    raster.RoundWidth();
    std::vector<uint8_t> bytes(static_cast<size_t>(raster.GetLineBytes()) * 4, 0x11);
    uint8_t* p = bytes.data() + 3 * raster.GetLineBytes() + (c.bits > 8 ? 2 * 2 : 2);
    if (c.bits > 8) {
      std::memcpy(p, &c.stored, 2);
    } else {
      *p = static_cast<uint8_t>(c.stored);
    }
    raster.data = bytes.data();
    View view;
    view.manager.SetRaster(raster);
    GE_PixelValue value(view.container(), GE_MODE_PIXELVALUE);
    value.SetPoint(TI_3Vec(2.9f, 3.2f, 0));  // column 2, row 3
    kxtest::RecordingGraphics g;
    EXPECT_TRUE(value.Draw(&g));
    ASSERT_EQ(g.Count("DrawTextShadow"), 1u);
    EXPECT_EQ(g.Find("DrawTextShadow")[0].text, c.text);
    EXPECT_EQ(g.Find("DrawTextShadow")[0].args, (std::vector<int>{3, 3, 2}));
  }
  // Outside the raster, or a depth it does not read.
  std::vector<uint8_t> bytes(64, 7);
  TI_Raster raster;
  raster.width = 4;
  raster.height = 4;
  raster.bitsPerPixel = 32;
  raster.data = bytes.data();
  View view;
  view.manager.SetRaster(raster);
  GE_PixelValue value(view.container(), GE_MODE_PIXELVALUE);
  value.SetPoint(TI_3Vec(1, 1, 0));
  kxtest::RecordingGraphics g;
  value.Draw(&g);
  EXPECT_EQ(g.Find("DrawTextShadow")[0].text, "0");
  raster.bitsPerPixel = 8;
  view.manager.SetRaster(raster);
  for (const TI_3Vec& outside : {TI_3Vec(-0.5f, 2, 0), TI_3Vec(4.0f, 1, 0)}) {
    value.SetPoint(outside);
    g.Clear();
    value.Draw(&g);
    EXPECT_EQ(g.Count("DrawTextShadow"), 0u);
    EXPECT_FALSE(value.IsValueValid());
  }
}

TEST_F(ShapeTest, ReferencePointFollowsTheSharedPoint) {
  View view;
  TI_IDVec shared(30, 40, 3, 0);
  GE_3DRefPoint point(view.container());
  point.Set3DRefPoint(&shared);
  // The view's plane is z = 0; the thickness decides solid or dashed.
  point.SetThickness(4.0f);
  kxtest::RecordingGraphics g;
  point.Draw(&g);
  ASSERT_EQ(g.Count("DrawLineShadow"), 4u);
  EXPECT_EQ(g.Find("DrawLineShadow")[0].pen->GetStyle(), FWK::GPen::DASH);
  EXPECT_EQ(g.Find("DrawLineShadow")[0].args, (std::vector<int>{50, 40, 66, 40}));
  point.SetThickness(6.0f);
  g.Clear();
  point.Draw(&g);
  EXPECT_EQ(g.Find("DrawLineShadow")[0].pen->GetStyle(), FWK::GPen::SOLID);
  // Caught up to twice the usual distance.
  EXPECT_NEAR(point.Distance2(TI_3Vec(30 + 28, 40, 0), nullptr), 196.0f, 1e-3f);
  point.SetInteractive(false);
  EXPECT_FLOAT_EQ(point.Distance2(TI_3Vec(30, 40, 0), nullptr), 225.0f);
  point.SetInteractive(true);
  const unsigned int id = point.GetID();
  point.Modify(Image(50, 60));
  EXPECT_FLOAT_EQ(shared.x, 50.0f);
  EXPECT_GT(point.GetID(), id);
  std::unique_ptr<GE_Base> clone(point.Clone());
  EXPECT_EQ(static_cast<GE_3DRefPoint*>(clone.get())->Get3DRefPoint(), &shared);
}
