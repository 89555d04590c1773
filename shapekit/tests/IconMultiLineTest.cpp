// Icons in a row along the top edge (hidden ones leave no gap, little pictures at icon
// size 24), the raster icon blended into the output raster, and multi-line drawings
// with their translucent area blended through the manager's device context.
#include <shapekit/GE_Icon.h>
#include <shapekit/GE_MultiLine.h>

#include <gdi/gdi.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGIconBitmap.h>
#include <mfc/CDC.h>
#include <rastercore/TI_Raster.h>

#include "ShapeFixture.h"

#include <memory>
#include <vector>

using shapetest::ShapeTest;
using shapetest::View;

namespace {

// The translucent drawings blend through the alpha-blending library, which the program
// loads at start-up: so do these tests.
class AlphaBlendLibrary : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(CGBitmap::AllocResources()); }
  void TearDown() override { CGBitmap::FreeResources(); }
};
[[maybe_unused]] ::testing::Environment* const kAlphaBlendLibrary =
    ::testing::AddGlobalTestEnvironment(new AlphaBlendLibrary);

// Resource numbers of the test program's bitmaps: 6 x 5 and 4 x 3, black borders.
constexpr int kIcon = 1558;
constexpr int kLittleIcon = 1559;

std::vector<int> IconXs(View& view) {
  kxtest::RecordingGraphics g;
  view.manager.Draw(&g);
  std::vector<int> xs;
  for (const auto& c : g.Find("DrawIcon")) {
    EXPECT_EQ(c.args[1], 5);
    xs.push_back(c.args[0]);
  }
  return xs;
}

}  // namespace

TEST(IconBitmap, LoadsTheResourceWithBlackTransparent) {
  CGIconBitmap icon(kIcon);
  FWK::GIcon picture;
  icon.GetGIcon(picture);
  EXPECT_EQ(picture.GetWidth(), 6u);
  EXPECT_EQ(picture.GetHeight(), 5u);
  EXPECT_EQ(icon.GetWidth(), 6);
  EXPECT_EQ(picture.GetTransparentColor(), 0u);
  ASSERT_NE(picture.GetBuffer(), nullptr);
  const unsigned bytes = (picture.GetBitsPerPixel() * picture.GetPlanes() + 7u) / 8u;
  const unsigned char* corner = picture.GetBuffer();
  const unsigned char* inside = picture.GetBuffer() + (1 * 6 + 1) * bytes;
  EXPECT_EQ(corner[0] | corner[1] | corner[2], 0);
  EXPECT_EQ(inside[2], 255);  // red, stored blue, green, red
  EXPECT_EQ(inside[0], 0);
  CGIconBitmap missing(4242);
  missing.GetGIcon(picture);
  EXPECT_EQ(picture.GetWidth(), 0u);
  EXPECT_EQ(picture.GetBuffer(), nullptr);
}

TEST_F(ShapeTest, IconsShareTheTopRow) {
  CGIconBitmap big(kIcon), little(kLittleIcon);
  View view(TI_Mat(), 500, 400);
  view.manager.SetIconSize(32);
  GE_Icon* icons[3];
  for (auto*& icon : icons) {
    icon = new GE_Icon(view.container());
    icon->SetIcon(&big);
    view.manager.AddElement(icon);
  }
  icons[1]->SetDisplayedFlag(false);
  EXPECT_EQ(IconXs(view), (std::vector<int>{5, 42}));
  for (auto* icon : icons) icon->SetPosition(GE_DIR_RIGHT);
  EXPECT_EQ(IconXs(view), (std::vector<int>{463, 426}));
  icons[1]->SetDisplayedFlag(true);
  EXPECT_EQ(IconXs(view), (std::vector<int>{463, 426, 389}));

  // The little picture at icon size 24 only.
  struct Case {
    int size;
    bool withLittle;
    int width;
  } cases[] = {{24, true, 4}, {24, false, 6}, {32, true, 6}};
  for (const Case& c : cases) {
    View one(TI_Mat(), 500, 400);
    one.manager.SetIconSize(c.size);
    auto* icon = new GE_Icon(one.container());
    icon->SetIcon(&big);
    if (c.withLittle) icon->SetLittleIcon(&little);
    one.manager.AddElement(icon);
    kxtest::RecordingGraphics g;
    one.manager.Draw(&g);
    EXPECT_EQ(g.Find("DrawIcon").at(0).args[2], c.width) << c.size;
  }

  // A copied manager has no icons; a reset keeps them.
  std::unique_ptr<GE_Manager> copy(view.manager.Clone());
  EXPECT_EQ(copy->GetElementsNumber(), 0);
  view.manager.Reset();
  EXPECT_EQ(view.manager.GetElementsNumber(), 3);

  // An icon without a picture draws nothing.
  GE_Icon empty(view.container());
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(empty.Draw(&g));
  EXPECT_TRUE(g.Calls().empty());
}

TEST_F(ShapeTest, RasterIconBlendsIntoTheOutputRaster) {
  View view(TI_Mat(), 4, 3);
  std::vector<unsigned char> outBytes(4 * 3 * 3, 100);
  TI_Raster out;
  out.width = 4;
  out.height = 3;
  out.bitsPerPixel = 24;
  out.interleaved = true;
  out.lineBytes = 12;
  out.data = outBytes.data();
  view.manager.SetOutRaster(out);
  GE_RasterIcon icon(view.container());
  EXPECT_TRUE(icon.Draw(nullptr));  // no raster: nothing
  for (unsigned char b : outBytes) ASSERT_EQ(b, 100);

  // A 6 x 2 picture, wider than the view: opaque white, then fully transparent.
  std::vector<unsigned char> picture(6 * 2 * 4, 0);
  for (int x = 0; x < 6; ++x) {
    unsigned char* p = &picture[static_cast<size_t>(x) * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = 255;
  }
  TI_Raster source;
  source.width = 6;
  source.height = 2;
  source.bitsPerPixel = 32;
  source.interleaved = true;
  source.lineBytes = 24;
  source.data = picture.data();
  icon.SetRaster(&source);
  EXPECT_TRUE(icon.Draw(nullptr));
  for (int x = 0; x < 4; ++x) {
    EXPECT_GE(outBytes[static_cast<size_t>(3 * x)], 254);  // first row painted (blend rounding)
    EXPECT_EQ(outBytes[static_cast<size_t>(12 + 3 * x)], 100);  // second row unchanged
    EXPECT_EQ(outBytes[static_cast<size_t>(24 + 3 * x)], 100);
  }
  std::unique_ptr<GE_Base> clone(icon.Clone());
  EXPECT_EQ(static_cast<GE_RasterIcon*>(clone.get())->GetRaster(), &source);
}

TEST_F(ShapeTest, MultiLineSegmentsAndCircles) {
  View view;
  GE_MultiLine drawing(view.container());
  drawing.MoveTo(CPoint(10, 10));
  drawing.LineTo(CPoint(20, 10), 0x0000FF);
  drawing.LineTo(CPoint(20, 20), 0xFF0000);
  drawing.AddShadowLine(CPoint(0, 0), CPoint(5, 5), 0x00FF00);
  drawing.AddCircle(CRect(0, 0, 21, 11), true, 0x00FF00);
  drawing.AddCircle(CRect(10, 10, 30, 30), false, 0x123456);
  kxtest::RecordingGraphics g;
  EXPECT_FALSE(drawing.Draw(&g));
  const auto lines = g.Find("DrawLine");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].args, (std::vector<int>{10, 10, 20, 10}));
  EXPECT_EQ(lines[0].pen->GetColor(), 0x0000FFu);
  EXPECT_EQ(lines[1].args, (std::vector<int>{20, 10, 20, 20}));
  EXPECT_EQ(lines[1].pen->GetColor(), 0xFF0000u);
  const auto circles = g.Find("DrawCircle");
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0].args, (std::vector<int>{10, 5, 10}));
  EXPECT_EQ(circles[0].brush->GetColor(), 0x00FF00u);
  EXPECT_FALSE(circles[1].brush.has_value());
  EXPECT_EQ(circles[1].pen->GetColor(), 0x123456u);

  std::unique_ptr<GE_Base> clone(drawing.Clone());
  g.Clear();
  clone->Draw(&g);
  EXPECT_TRUE(g.Calls().empty());
}

TEST_F(ShapeTest, MultiLineTranslucentAreaBlendsOverTheView) {
  CGBitmap screen;
  ASSERT_TRUE(screen.SetSize(20, 10, 24, false, 0, 0));
  screen.SetBackgroundColor(255, 255, 255);
  screen.Clear();
  View view(TI_Mat(), 20, 10);
  view.manager.SetDC(CDC::FromHandle(screen.GetDC()));

  GE_MultiLine drawing(view.container());
  const short first[] = {1, 1, 4, 0, 3, 2};
  drawing.SetTransparentArea(24, 10, 5, 2, 3, first, 2, 0x0000FF, 0);
  EXPECT_EQ(drawing.GetRuns().size(), 6u);
  drawing.Draw(nullptr);
  EXPECT_EQ(GetPixel(screen.GetDC(), 3, 4), 0xFFFFFFu);  // opacity 0: nothing blended

  const short second[] = {5, 0, 1, 9, 4, 1};
  drawing.SetTransparentArea(24, 10, 5, 2, 3, second, 2, 0x0000FF, 255);
  EXPECT_EQ(drawing.GetRuns().size(), 12u);
  drawing.Draw(nullptr);
  // Run (1, 1, 4) of the area at (2, 3): view pixels 3 to 6 of row 4, end excluded.
  for (int x = 3; x <= 6; ++x) EXPECT_EQ(GetPixel(screen.GetDC(), x, 4), 0x0000FFu) << x;
  EXPECT_EQ(GetPixel(screen.GetDC(), 7, 4), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(screen.GetDC(), 2, 6), 0x0000FFu);  // run (0, 3, 2)
  EXPECT_EQ(GetPixel(screen.GetDC(), 3, 6), 0x0000FFu);
  EXPECT_EQ(GetPixel(screen.GetDC(), 4, 6), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(screen.GetDC(), 1, 4), 0xFFFFFFu);  // outside the area

  // Half opacity mixes the colour with the view.
  CGBitmap grey;
  ASSERT_TRUE(grey.SetSize(20, 10, 24, false, 0, 0));
  grey.SetBackgroundColor(255, 255, 255);
  grey.Clear();
  view.manager.SetDC(CDC::FromHandle(grey.GetDC()));
  GE_MultiLine half(view.container());
  const short run[] = {0, 0, 2};
  half.SetTransparentArea(24, 4, 2, 0, 0, run, 1, 0x000000, 128);
  half.Draw(nullptr);
  const COLORREF mixed = GetPixel(grey.GetDC(), 0, 0);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 127, 2);
  EXPECT_EQ(GetPixel(grey.GetDC(), 3, 0), 0xFFFFFFu);

  // A copy has its own area bitmap and runs.
  GE_MultiLine copy(half);
  EXPECT_EQ(copy.GetRuns().size(), 3u);
  view.manager.SetDC(nullptr);
}
