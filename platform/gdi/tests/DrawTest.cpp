// Lines, shapes, arcs, paths, pens and brushes on DIB sections.
#include "GdiFixture.h"

using kxtest::DibCanvas;

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// The pixels of one row of a 24-bit canvas as 1 (colour c) or 0.
std::string RowPattern(const DibCanvas& c, int y, COLORREF colour, int from, int to) {
  std::string s;
  // The range is half open, so character i stands for column from + i. A pixel that cannot be read
  // gives CLR_INVALID and therefore counts as '0'.
  for (int x = from; x < to; ++x) s += GetPixel(c.dc(), x, y) == colour ? '1' : '0';
  return s;
}

// Selects an object for the length of a scope and owns it. Declare it after the canvas, so that it
// is destroyed while the context still exists, and do not copy it, since each copy would delete
// the same handle. Nested instances unwind in reverse order, each putting back what it found.
struct Selected {
  Selected(HDC dc, HGDIOBJ o) : dc_(dc), o_(o), old_(SelectObject(dc, o)) {}
  ~Selected() {
    // The old object goes back first, so that the owned one is no longer selected when it is
    // deleted. This also holds if the test has selected something else in the meantime.
    SelectObject(dc_, old_);
    DeleteObject(o_);
  }
  HDC dc_;
  HGDIOBJ o_, old_;
};

}  // namespace

TEST(Lines, OnePixelLineLeavesOutItsEndPoint) {
  DibCanvas c(12, 3, 24);
  c.Fill(kWhite);
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
  MoveToEx(c.dc(), 1, 1, nullptr);
  ASSERT_TRUE(LineTo(c.dc(), 10, 1));
  // From x = 1 to x = 10 the line sets columns 1 to 9, nine pixels.
  EXPECT_EQ(RowPattern(c, 1, kRed, 0, 12), "011111111100");
  POINT cur{};
  GetCurrentPositionEx(c.dc(), &cur);
  // The current position moves to the end point although that pixel is not drawn, so a following
  // LineTo would begin by drawing it.
  EXPECT_EQ(cur.x, 10);
  EXPECT_EQ(c.Count(kRed), 9);
}

TEST(Lines, MixModeCombinesPenAndDestination) {
  DibCanvas c(4, 1, 8);
  std::memset(c.bits(), 0x0F, 4);
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, RGB(0xFF, 0xFF, 0xFF)));
  // The XOR works on the stored bytes: 0x0F ^ 0xFF = 0xF0. Byte 2 is the end point and keeps 0x0F,
  // which the second half of the test starts from.
  SetROP2(c.dc(), R2_XORPEN);
  MoveToEx(c.dc(), 0, 0, nullptr);
  LineTo(c.dc(), 2, 0);
  EXPECT_EQ(c.bits()[0], 0xF0);
  EXPECT_EQ(c.bits()[1], 0xF0);
  EXPECT_EQ(c.bits()[2], 0x0F);
  // R2_NOT ignores the pen colour and inverts the destination, so byte 2 goes from 0x0F to 0xF0.
  SetROP2(c.dc(), R2_NOT);
  MoveToEx(c.dc(), 2, 0, nullptr);
  LineTo(c.dc(), 4, 0);
  EXPECT_EQ(c.bits()[2], 0xF0);
}

TEST(Lines, CosmeticDashesAndUserDashPatterns) {
  DibCanvas c(64, 3, 24);
  c.Fill(kWhite);
  {
    // The inner scope takes the pen out and deletes it before the next style is tried. The dash is
    // 18 pixels on and 6 off, so 48 pixels hold two full periods.
    Selected pen(c.dc(), CreatePen(PS_DASH, 1, kRed));
    SetBkMode(c.dc(), TRANSPARENT);
    MoveToEx(c.dc(), 0, 0, nullptr);
    LineTo(c.dc(), 48, 0);
  }
  EXPECT_EQ(RowPattern(c, 0, kRed, 0, 48), std::string(18, '1') + std::string(6, '0') + std::string(18, '1') + std::string(6, '0'));
  {
    // Opaque mode paints the gaps in the background colour.
    Selected pen(c.dc(), CreatePen(PS_DOT, 1, kRed));
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), kBlue);
    MoveToEx(c.dc(), 0, 1, nullptr);
    LineTo(c.dc(), 12, 1);
  }
  EXPECT_EQ(RowPattern(c, 1, kRed, 0, 12), "111000111000");
  EXPECT_EQ(RowPattern(c, 1, kBlue, 0, 12), "000111000111");
  {
    // Two pixels on and five off repeat every 7, so 21 pixels hold three periods. Flat caps matter
    // here because the other cap styles extend past the ends of a stroke.
    const DWORD dashes[2] = {2, 5};
    LOGBRUSH lb{BS_SOLID, kRed, 0};
    Selected pen(c.dc(), ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 1, &lb, 2, dashes));
    SetBkMode(c.dc(), TRANSPARENT);
    MoveToEx(c.dc(), 0, 2, nullptr);
    LineTo(c.dc(), 21, 2);
  }
  EXPECT_EQ(RowPattern(c, 2, kRed, 0, 21), "110000011000001100000");
}

TEST(Lines, WideStyledPensDrawSolid) {
  DibCanvas c(30, 5, 24);
  c.Fill(kWhite);
  // CreatePen honours dash styles just for pens one pixel wide, so this pen draws solid over rows
  // 1 to 3. The check starts at column 3 and stops before 26 to keep clear of the rounded ends.
  Selected pen(c.dc(), CreatePen(PS_DASH, 3, kRed));
  MoveToEx(c.dc(), 2, 2, nullptr);
  LineTo(c.dc(), 27, 2);
  EXPECT_EQ(RowPattern(c, 2, kRed, 3, 26), std::string(23, '1'));
  EXPECT_EQ(GetPixel(c.dc(), 10, 1), kRed);
  EXPECT_EQ(GetPixel(c.dc(), 10, 3), kRed);
  EXPECT_EQ(GetPixel(c.dc(), 10, 0), kWhite);
}

TEST(Shapes, RectangleCoversRightAndBottomExclusive) {
  DibCanvas c(32, 32, 24);
  c.Fill(kWhite);
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
  Selected brush(c.dc(), CreateSolidBrush(kBlue));
  // Columns and rows 10 to 20 are covered, 11 each way. The outline has 4 * 11 - 4 = 40 pixels, as
  // each corner belongs to two sides.
  ASSERT_TRUE(Rectangle(c.dc(), 10, 10, 21, 21));
  EXPECT_EQ(c.Count(kRed) + c.Count(kBlue), 11 * 11);
  EXPECT_EQ(c.Count(kRed), 40) << "the one-pixel outline";
  EXPECT_EQ(GetPixel(c.dc(), 10, 10), kRed);
  EXPECT_EQ(GetPixel(c.dc(), 20, 20), kRed);
  EXPECT_EQ(GetPixel(c.dc(), 15, 15), kBlue);
  EXPECT_EQ(GetPixel(c.dc(), 21, 15), kWhite);

  // Without a pen the fill is one pixel smaller each way.
  c.Fill(kWhite);
  // The red pen leaves the context here but is still owned by the Selected above, whose destructor
  // deletes it.
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  Rectangle(c.dc(), 10, 10, 21, 21);
  EXPECT_EQ(c.Count(kBlue), 10 * 10);
  EXPECT_EQ(c.Count(kRed), 0);
}

TEST(Shapes, HatchedBrushesAreAlignedOnTheDevice) {
  DibCanvas c(16, 16, 24);
  c.Fill(kWhite);
  Selected brush(c.dc(), CreateHatchBrush(HS_CROSS, kRed));
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  SetBkMode(c.dc(), TRANSPARENT);
  // Without a pen the fill loses its last row and column, so 17 is passed to cover all 16.
  Rectangle(c.dc(), 0, 0, 17, 17);
  // Lines every 8 pixels both ways: 2 rows and 2 columns of 16.
  EXPECT_EQ(c.Count(kRed), 2 * 16 + 2 * 16 - 4);
  // The rows and columns at 0 and 8 carry the lines. Their four crossings would be counted twice,
  // which gives 64 - 4 = 60 red pixels.
  EXPECT_EQ(GetPixel(c.dc(), 8, 3), kRed);
  EXPECT_EQ(GetPixel(c.dc(), 3, 8), kRed);
  EXPECT_EQ(GetPixel(c.dc(), 3, 3), kWhite);
  // Opaque mode fills the gaps with the background colour.
  SetBkMode(c.dc(), OPAQUE);
  SetBkColor(c.dc(), kBlue);
  Rectangle(c.dc(), 0, 0, 17, 17);
  EXPECT_EQ(c.Count(kBlue), 16 * 16 - (2 * 16 + 2 * 16 - 4));
}

TEST(Shapes, EllipseIsSymmetricAndInsideItsBox) {
  DibCanvas c(24, 24, 24);
  c.Fill(kWhite);
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
  SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
  // The box is exclusive on the right and bottom, so the outline spans 2 to 22 with its centre at
  // 12. The four extreme points are checked at that centre line.
  Ellipse(c.dc(), 2, 2, 23, 23);
  EXPECT_EQ(GetPixel(c.dc(), 12, 2), kRed);
  EXPECT_EQ(GetPixel(c.dc(), 12, 22), kRed);
  EXPECT_EQ(GetPixel(c.dc(), 2, 12), kRed);
  EXPECT_EQ(GetPixel(c.dc(), 22, 12), kRed);
  EXPECT_EQ(GetPixel(c.dc(), 12, 12), kWhite);
  EXPECT_EQ(GetPixel(c.dc(), 2, 2), kWhite);
  // Column 1 lies just left of the box, so no row may have red there.
  for (int y = 0; y < 24; ++y) EXPECT_EQ(RowPattern(c, y, kRed, 0, 24)[1], '0');
}

TEST(Shapes, ArcRunsCounterClockwiseByDefault) {
  DibCanvas c(41, 41, 24);
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
  // Counts red pixels by quarter with y growing downwards. Columns and rows 19 to 21 are left out,
  // so the arc's ends on the axes through the centre (20, 20) cannot count for a neighbouring
  // quarter.
  auto quadrants = [&] {
    int q[4] = {0, 0, 0, 0};  // top-right, top-left, bottom-left, bottom-right
    for (int y = 0; y < 41; ++y)
      for (int x = 0; x < 41; ++x)
        if (GetPixel(c.dc(), x, y) == kRed) {
          if (x > 21 && y < 19) ++q[0];
          if (x < 19 && y < 19) ++q[1];
          if (x < 19 && y > 21) ++q[2];
          if (x > 21 && y > 21) ++q[3];
        }
    return std::vector<int>(q, q + 4);
  };
  c.Fill(kWhite);
  // From the right (3 o'clock) to the top (12 o'clock): the top-right quarter.
  Arc(c.dc(), 0, 0, 41, 41, 40, 20, 20, 0);
  auto q = quadrants();
  EXPECT_GT(q[0], 10);
  EXPECT_EQ(q[1] + q[2] + q[3], 0);
  c.Fill(kWhite);
  // The same two points now bound the other three quarters, because the direction decides which
  // way round the arc runs from start to end.
  SetArcDirection(c.dc(), AD_CLOCKWISE);
  Arc(c.dc(), 0, 0, 41, 41, 40, 20, 20, 0);
  q = quadrants();
  EXPECT_EQ(q[0], 0);
  EXPECT_GT(q[1], 10);
  EXPECT_GT(q[2], 10);
  EXPECT_GT(q[3], 10);
}

TEST(Paths, CollectedFiguresDrawWhenStroked) {
  DibCanvas a(20, 20, 24), b(20, 20, 24);
  a.Fill(kWhite);
  b.Fill(kWhite);
  for (DibCanvas* c : {&a, &b}) SelectObject(c->dc(), CreatePen(PS_SOLID, 1, kRed));
  MoveToEx(a.dc(), 2, 2, nullptr);
  LineTo(a.dc(), 15, 9);
  // Between BeginPath and EndPath the drawing calls are recorded in the context instead of
  // painted. The move has to be inside the bracket for the figure to start at (2, 2).
  ASSERT_TRUE(BeginPath(b.dc()));
  MoveToEx(b.dc(), 2, 2, nullptr);
  LineTo(b.dc(), 15, 9);
  ASSERT_TRUE(EndPath(b.dc()));
  EXPECT_EQ(b.Count(kRed), 0) << "nothing drawn inside the bracket";
  // Stroking uses the pen selected at this moment and consumes the path, which is why the second
  // call has nothing to draw and fails.
  ASSERT_TRUE(StrokePath(b.dc()));
  EXPECT_GT(b.Count(kRed), 10);
  EXPECT_FALSE(StrokePath(b.dc())) << "the path is used up";
  // Selecting a stock pen returns the red pen it replaces, so each pen is out of its context when
  // it is deleted.
  for (DibCanvas* c : {&a, &b}) DeleteObject(SelectObject(c->dc(), GetStockObject(BLACK_PEN)));
}

TEST(Contexts, OriginsShiftDrawingAndTheClipBox) {
  DibCanvas c(10, 10, 24);
  c.Fill(kWhite);
  // Device position is logical position minus the window origin, so the device range 0 to 10 reads
  // as 5 to 15 and logical (5, 5) lands on device (0, 0).
  SetWindowOrgEx(c.dc(), 5, 5, nullptr);
  RECT box{};
  EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 15);
  SetPixel(c.dc(), 5, 5, kRed);
  SetWindowOrgEx(c.dc(), 0, 0, nullptr);
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), kRed);
  IntersectClipRect(c.dc(), 2, 2, 4, 4);
  SetPixel(c.dc(), 1, 1, kRed);
  EXPECT_EQ(GetPixel(c.dc(), 1, 1), CLR_INVALID) << "outside the clip";
  // The saved state includes the clip and the text colour, both of which are changed next and must
  // come back with RestoreDC.
  const int saved = SaveDC(c.dc());
  SelectClipRgn(c.dc(), nullptr);
  SetTextColor(c.dc(), kBlue);
  // With the clip gone the pixel can be read, and white proves that the earlier SetPixel outside
  // the clip wrote nothing.
  EXPECT_EQ(GetPixel(c.dc(), 1, 1), kWhite);
  ASSERT_TRUE(RestoreDC(c.dc(), saved));
  EXPECT_EQ(GetTextColor(c.dc()), RGB(0, 0, 0));
  EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_FALSE(RestoreDC(c.dc(), saved)) << "already restored";
}

TEST(Objects, StaleAndBusyHandlesAreRefused) {
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  // A compatible bitmap follows the bitmap selected in the context, and a new memory context
  // starts with a monochrome one. The screen context below gives 32 bits and 4 * 4 = 16 bytes a
  // row.
  HBITMAP bm = CreateCompatibleBitmap(a, 4, 4);
  BITMAP info{};
  ASSERT_EQ(GetObject(bm, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 1) << "a fresh memory context holds a monochrome bitmap";
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, 4, 4);
  GetObject(colour, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(info.bmWidthBytes, 16);
  ReleaseDC(nullptr, screen);

  HGDIOBJ old = SelectObject(a, colour);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(SelectObject(b, colour), nullptr) << "a bitmap sits in one context at a time";
  EXPECT_FALSE(DeleteObject(colour)) << "still selected";
  // Putting the old bitmap back releases this one, and the same DeleteObject call that was refused
  // before now succeeds.
  SelectObject(a, old);
  EXPECT_TRUE(DeleteObject(colour));
  EXPECT_EQ(SelectObject(a, colour), nullptr) << "deleted";
  EXPECT_EQ(GetObjectType(colour), 0u);
  EXPECT_TRUE(DeleteObject(bm));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
  EXPECT_EQ(GetObjectType(a), static_cast<DWORD>(OBJ_MEMDC));
  DeleteDC(a);
  DeleteDC(b);
  EXPECT_EQ(GetObjectType(a), 0u);
}

TEST(Lines, EveryDirectionKeepsItsStartAndLeavesOutItsEnd) {
  DibCanvas c(21, 21, 24);
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
  // Four ends lie along the axes and four on exact diagonals, so the pixel count equals the longer
  // distance: 8 for (18, 10) and 6 for (16, 16). A line drawn from its end backwards would keep
  // the wrong end pixel.
  const POINT ends[8] = {{18, 10}, {2, 10}, {10, 18}, {10, 2}, {16, 16}, {4, 4}, {16, 4}, {4, 16}};
  for (const POINT& e : ends) {
    c.Fill(kWhite);
    MoveToEx(c.dc(), 10, 10, nullptr);
    LineTo(c.dc(), e.x, e.y);
    EXPECT_EQ(GetPixel(c.dc(), 10, 10), kRed) << e.x << "," << e.y;
    EXPECT_EQ(GetPixel(c.dc(), e.x, e.y), kWhite) << e.x << "," << e.y;
    EXPECT_EQ(c.Count(kRed), std::max(std::abs(e.x - 10), std::abs(e.y - 10)));
  }
}

// A figure as large as a screen is rasterised in bands of rows: a wide figure drawn whole
// gives, across its band edges, the pixels of the same figure drawn through a small clip
// (whose mask is one band).
TEST(Shapes, WideFiguresAreTheSameAcrossTheirMaskBands) {
  const int w = 2600, h = 700;
  const RECT part{1000, 150, 1400, 450};  // 300 rows: several bands of a figure 2600 wide
  DibCanvas whole(w, h, 32), clipped(w, h, 32);
  // Both canvases must get the same calls in the same order. The Selected objects unwind from the
  // last to the first, so each finds its own object in the context.
  const auto draw = [&](DibCanvas& c) {
    c.Fill(kWhite);
    Selected pen(c.dc(), CreatePen(PS_DASH, 1, kRed));
    Selected brush(c.dc(), CreateHatchBrush(HS_DIAGCROSS, kBlue));
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), RGB(0, 128, 0));
    Ellipse(c.dc(), 5, 5, w - 5, h - 5);
    // XOR makes the star depend on what lies beneath. A row painted twice where two bands meet
    // would cancel itself, and a row left out would show as well.
    SetROP2(c.dc(), R2_XORPEN);
    Selected solid(c.dc(), CreatePen(PS_SOLID, 3, RGB(255, 0, 255)));
    const POINT star[] = {{w / 2, 3}, {w - 300, h - 3}, {3, h / 3}, {w - 3, h / 3}, {300, h - 3}};
    Polygon(c.dc(), star, 5);
    SetROP2(c.dc(), R2_COPYPEN);
  };
  draw(whole);
  // The clip has to be set before drawing. Outside it GetPixel gives CLR_INVALID, so the
  // comparison below stays inside this rectangle.
  IntersectClipRect(clipped.dc(), part.left, part.top, part.right, part.bottom);
  draw(clipped);
  int differing = 0, colours[3] = {0, 0, 0};
  for (int y = part.top; y < part.bottom; ++y)
    for (int x = part.left; x < part.right; ++x) {
      const COLORREF p = GetPixel(whole.dc(), x, y);
      differing += p != GetPixel(clipped.dc(), x, y);
      colours[0] += p == kWhite;
      colours[1] += p == RGB(0, 128, 0);
      colours[2] += p != kWhite && p != RGB(0, 128, 0);
    }
  EXPECT_EQ(differing, 0);
  // The part holds the hatch's lines, its gaps in the background colour and the star's edges.
  EXPECT_GT(colours[1], 400 * 300 / 2);
  // These lower limits keep the comparison from passing on an empty picture: of 120000 pixels more
  // than 60000 must be background green and more than 12000 neither green nor white.
  EXPECT_GT(colours[2], 400 * 300 / 10);
}
