// CDC and the drawing objects over the drawing layer.
#include <mfc/CDC.h>

#include <gtest/gtest.h>

// Draws on an off-screen bitmap and reads single pixels back, which shows the effect of the
// selected pen and brush without a window.
TEST(CDC, MemoryContextWithBitmapPenBrushAndFont) {
  CDC screen;
  ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 40, 30));
  BITMAP info{};
  ASSERT_TRUE(bitmap.GetBitmap(&info));
  EXPECT_EQ(info.bmWidth, 40);
  EXPECT_EQ(info.bmBitsPixel, 32);
  CBitmap* oldBitmap = dc.SelectObject(&bitmap);
  ASSERT_NE(oldBitmap, nullptr);

  dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
  EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255)) << "left set to the fill colour";
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush brush(RGB(0, 0, 255));
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  EXPECT_EQ(dc.GetCurrentPen()->m_hObject, pen.m_hObject);
  // The right and bottom edges are exclusive: 10 to 21 covers pixels 10 to 20. So (20, 20) is
  // still border and (21, 21) is background.
  EXPECT_TRUE(dc.Rectangle(CRect(10, 10, 21, 21)));
  EXPECT_EQ(dc.GetPixel(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(20, 20), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(15, 15), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(21, 21), RGB(255, 255, 255));
  // MoveTo returns the former position. It is still the origin, so Rectangle has not moved it.
  CPoint old = dc.MoveTo(0, 25);
  EXPECT_EQ(old, CPoint(0, 0));
  dc.LineTo(CPoint(5, 25));
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(5, 25));
  // A line leaves out its end point, so x = 4 is the last pixel drawn although the position is now
  // 5.
  EXPECT_EQ(dc.GetPixel(4, 25), RGB(255, 0, 0));

  CFont font;
  ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Tahoma"));
  CFont* oldFont = dc.SelectObject(&font);
  LOGFONTA lf{};
  ASSERT_TRUE(dc.GetCurrentFont()->GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_STREQ(lf.lfFaceName, "Tahoma");
  const CSize one = dc.GetTextExtent(CString("W"));
  const CSize two = dc.GetTextExtent("WW", 2);
  EXPECT_GT(one.cx, 0);
  EXPECT_EQ(two.cx, 2 * one.cx);
  EXPECT_EQ(two.cy, one.cy);

  // The previous objects come back as temporary wrappers and select back.
  dc.SelectObject(oldFont);
  // The test's own objects must leave the context before they go: they are declared after dc and
  // therefore destroyed before it.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
  EXPECT_NE(dc.GetCurrentPen()->m_hObject, pen.m_hObject);
  // Two lookups of one handle must give the same wrapper, not merely equal ones.
  EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(pen.m_hObject)), CPen::FromHandle(static_cast<HPEN>(pen.m_hObject)));
  dc.SelectObject(oldBitmap);
}

TEST(CDC, BlitsBetweenWrappedContextsAndStockObjects) {
  CDC a, b;
  ASSERT_TRUE(a.CreateCompatibleDC(nullptr));
  ASSERT_TRUE(b.CreateCompatibleDC(nullptr));
  HDC screen = GetDC(nullptr);
  CBitmap ba, bb;
  // Attach hands the raw bitmap over, so ba deletes it at the end of the test.
  ba.Attach(CreateCompatibleBitmap(screen, 4, 4));
  bb.Attach(CreateCompatibleBitmap(screen, 8, 8));
  ReleaseDC(nullptr, screen);
  CBitmap* oa = a.SelectObject(&ba);
  CBitmap* ob = b.SelectObject(&bb);
  a.FillSolidRect(0, 0, 4, 4, RGB(10, 20, 30));
  b.SetStretchBltMode(COLORONCOLOR);
  EXPECT_TRUE(b.StretchBlt(0, 0, 8, 8, &a, 0, 0, 4, 4, SRCCOPY));
  // The 4 by 4 source is doubled in both directions, so the far corner (7, 7) comes from source
  // pixel (3, 3).
  EXPECT_EQ(b.GetPixel(7, 7), RGB(10, 20, 30));
  CGdiObject* oldBrush = b.SelectStockObject(BLACK_BRUSH);
  // PATCOPY paints with the selected brush, so black pixels prove that the stock brush was in use.
  EXPECT_TRUE(b.PatBlt(0, 0, 2, 2, PATCOPY));
  EXPECT_EQ(b.GetPixel(1, 1), RGB(0, 0, 0));
  b.SelectObject(oldBrush);
  // The wrapper is a different CDC over the same context, so it sees the pixels drawn through a.
  EXPECT_EQ(CDC::FromHandle(a.m_hDC)->GetPixel(0, 0), RGB(10, 20, 30));
  a.SelectObject(oa);
  b.SelectObject(ob);
  // A CDC deletes the context it owns; a detached one is left alone.
  HDC kept = a.Detach();
  EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_MEMDC));
  DeleteDC(kept);
}

TEST(CGdiObject, OwnsItsHandleUntilDetached) {
  // Declared outside the block so that the handle value can still be tested once the brush is
  // gone.
  HGDIOBJ handle;
  {
    CBrush brush(HS_CROSS, RGB(1, 2, 3));
    handle = brush.m_hObject;
    LOGBRUSH lb{};
    ASSERT_TRUE(brush.GetLogBrush(&lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));
    // The refused stock brush must not replace the handle, which is checked again after the block.
    EXPECT_FALSE(brush.Attach(GetStockObject(BLACK_BRUSH))) << "already holds one";
  }
  EXPECT_EQ(GetObjectType(handle), 0u) << "deleted with the object";
  HGDIOBJ kept;
  {
    CPen pen(PS_DASH, 1, RGB(0, 0, 0));
    kept = pen.Detach();
  }
  EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_PEN));
  DeleteObject(kept);
  CPalette palette;
  // LOGPALETTE already contains one entry, so room for one more makes two. The vector starts
  // zeroed, which leaves entry 0 black.
  std::vector<unsigned char> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 2;
  lp->palPalEntry[1] = {255, 0, 0, 0};
  ASSERT_TRUE(palette.CreatePalette(lp));
  EXPECT_EQ(palette.GetEntryCount(), 2);
  // (250, 1, 1) is much closer to the red of entry 1 than to the black of entry 0.
  EXPECT_EQ(palette.GetNearestPaletteIndex(RGB(250, 1, 1)), 1u);
}
