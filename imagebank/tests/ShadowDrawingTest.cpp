// Shadowed texts and figures drawn on a memory device context.
#include <imagebank/ShadowDrawing.h>

#include <gtest/gtest.h>

namespace {

// Draws lines, rectangles, circles, triangles and text into a 60 x 40 bitmap and reads single
// pixels back to see which colour landed where. The fixture gives each test a fresh white surface,
// so a white pixel means that nothing was drawn there. The colours are compared exactly, without
// tolerance. Several tests also check that the context gets back the pen, font or text colour it
// had before the call.
constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

class Shadow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
    ASSERT_TRUE(dc_.CreateCompatibleDC(&screen_));
    // The bitmap is made from the screen context because a new memory context holds a monochrome
    // bitmap, and one compatible with it could not show red or blue.
    ASSERT_TRUE(bitmap_.CreateCompatibleBitmap(&screen_, 60, 40));
    old_ = dc_.SelectObject(&bitmap_);
    dc_.FillSolidRect(0, 0, 60, 40, kWhite);
  }
  // GDI does not delete a bitmap that is still selected into a context. bitmap_ is destroyed
  // before dc_, so the old one must go back first.
  void TearDown() override { dc_.SelectObject(old_); }
  CDC screen_, dc_;
  CBitmap bitmap_;
  CBitmap* old_ = nullptr;
};

TEST_F(Shadow, LineAndRectangleShadowsLieOnePixelDownRight) {
  const HGDIOBJ pen = dc_.GetCurrentPen()->m_hObject;
  EXPECT_EQ(DrawShadowLine(&dc_, 1, CPoint(5, 5), CPoint(20, 5), kRed, kBlue), 1);
  EXPECT_EQ(dc_.GetPixel(10, 5), kRed);
  EXPECT_EQ(dc_.GetPixel(10, 6), kBlue);
  EXPECT_EQ(dc_.GetPixel(10, 4), kWhite);
  // The colours change roles against the line: here the second one lies on the given rectangle and
  // the first one is shifted.
  EXPECT_EQ(DrawShadowRect(&dc_, 1, CRect(30, 10, 50, 30), kRed, kBlue), 1);
  EXPECT_EQ(dc_.GetPixel(30, 20), kBlue) << "colour 2 at the rectangle";
  EXPECT_EQ(dc_.GetPixel(31, 20), kRed) << "colour 1 moved by one pixel";
  EXPECT_EQ(dc_.GetCurrentPen()->m_hObject, pen) << "the context's pen is back";
}

TEST_F(Shadow, CircleOutlineIsOnePixelWhateverTheWidth) {
  // The right and bottom edges are exclusive, so the circle covers 10 to 30 with its centre at 20.
  // With an outline five pixels wide, (12, 20) would be red.
  EXPECT_EQ(DrawCircle(&dc_, 5, CRect(10, 10, 31, 31), false, kRed), 1);
  EXPECT_EQ(dc_.GetPixel(10, 20), kRed);
  EXPECT_EQ(dc_.GetPixel(12, 20), kWhite);
  EXPECT_EQ(dc_.GetPixel(20, 20), kWhite) << "hollow";
  DrawCircle(&dc_, 1, CRect(40, 10, 51, 21), true, kBlue);
  EXPECT_EQ(dc_.GetPixel(45, 15), kBlue);
  EXPECT_EQ(DrawFilledRect(&dc_, 3, CRect(0, 30, 10, 40), kRed, kBlue), 1);
  EXPECT_EQ(dc_.GetPixel(5, 35), kRed);
}

TEST_F(Shadow, TrianglesByDirection) {
  DrawShadowTriangle(&dc_, 1, CRect(10, 10, 30, 30), 0, kRed, kBlue);  // apex up
  EXPECT_EQ(dc_.GetPixel(20, 25), kRed);
  EXPECT_EQ(dc_.GetPixel(12, 12), kWhite);
  EXPECT_EQ(dc_.GetPixel(20, 31), kBlue) << "shadow below the base";
  // Without clearing, the first triangle would spoil the next checks: at y = 13 it is already red
  // around x = 20, and at y = 28 it spans about x = 11 to 29, covering (12, 28).
  dc_.FillSolidRect(0, 0, 60, 40, kWhite);
  DrawShadowTriangle(&dc_, 1, CRect(10, 10, 30, 30), 2, kRed, kBlue);  // apex down
  EXPECT_EQ(dc_.GetPixel(20, 13), kRed);
  EXPECT_EQ(dc_.GetPixel(12, 28), kWhite);
  dc_.FillSolidRect(0, 0, 60, 40, kWhite);
  DrawShadowTriangle(&dc_, 1, CRect(10, 10, 30, 30), 7, kRed, kBlue);
  EXPECT_EQ(dc_.GetPixel(20, 20), kWhite) << "unknown direction draws nothing";
}

TEST_F(Shadow, TextHaloAndScaledFont) {
  CFont font;
  ASSERT_TRUE(font.CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, FF_SWISS, "Tahoma"));
  CFont* oldFont = dc_.SelectObject(&font);
  dc_.SetTextColor(kRed);
  dc_.SetBkMode(TRANSPARENT);
  EXPECT_TRUE(DrawShadowText(&dc_, 5, 5, "HHH", kBlue, "", 0, 0));
  EXPECT_EQ(dc_.GetTextColor(), kRed) << "the text colour is back";
  EXPECT_EQ(dc_.GetCurrentFont()->m_hObject, font.m_hObject);
  int red = 0, blue = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // Only pure colours count; a pixel blended by font smoothing adds to neither sum.
      red += dc_.GetPixel(x, y) == kRed;
      blue += dc_.GetPixel(x, y) == kBlue;
    }
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, 0);
  EXPECT_TRUE(DrawShadowText(&dc_, 40, 30, "A", kBlue, "", 0, 90));
  EXPECT_EQ(dc_.GetCurrentFont()->m_hObject, font.m_hObject) << "the rotated font is deselected";

  CFont half;
  ASSERT_TRUE(GetProportionalFont(&dc_, 0.5f, &half));
  LOGFONTA lf{};
  ASSERT_TRUE(half.GetLogFont(&lf));
  // Half of -13 is -6.5, cut towards zero to -6. The negative sign, which asks for character
  // height rather than cell height, is kept.
  EXPECT_EQ(lf.lfHeight, -6);
  EXPECT_FALSE(GetProportionalFont(nullptr, 0.5f, &half));
  EXPECT_FALSE(GetProportionalFont(&dc_, 0.5f, nullptr));
  // font is destroyed at the end of this test, before TearDown runs, so it must leave the context
  // here.
  dc_.SelectObject(oldFont);
}

}  // namespace
