// The drawing surface over a device context, on 24-bit DIB sections.
#include <widgetkit/ZRMFC_Graphics.h>

#include <testsupport/SurfaceFixture.h>

#include <cmath>
#include <memory>
#include <string>

using kxtest::Canvas;

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kBlack = RGB(0, 0, 0);

FWK::GPen Pen(int style, unsigned size, COLORREF colour) {
  return FWK::GPen(static_cast<FWK::GPen::E_PEN_STYLE>(style), size, colour);
}

// Lengths of the runs of a colour along a row, from the first pixel of that colour.
std::vector<int> Runs(const Canvas& c, int y, COLORREF colour, int from, int to) {
  std::vector<int> runs;
  int x = from;
  while (x < to && c.At(x, y) != colour) ++x;
  bool on = true;
  int n = 0;
  for (; x < to; ++x) {
    const bool is = c.At(x, y) == colour;
    if (is == on) {
      ++n;
    } else {
      runs.push_back(n);
      on = is;
      n = 1;
    }
  }
  return runs;
}

}  // namespace

TEST(ZRMFC_Graphics, RectangleCoversBothGivenCorners) {
  Canvas c(32, 32);
  ZRMFC_Graphics g(c.dc());
  FWK::GPen pen = Pen(0, 1, kRed);
  FWK::GBrush brush(kBlue, FWK::GBrush::NORMAL);
  g.DrawRectangle(10, 10, 20, 20, &pen, &brush);
  EXPECT_EQ(c.Count(kRed) + c.Count(kBlue), 11 * 11);
  EXPECT_EQ(c.At(10, 10), kRed);
  EXPECT_EQ(c.At(20, 20), kRed);
  EXPECT_EQ(c.At(15, 15), kBlue);
  const RECT ink = c.InkBox(kWhite);
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.right, 21);
  // Without a pen: the fill alone.
  Canvas d(32, 32);
  ZRMFC_Graphics h(d.dc());
  h.DrawRectangle(10, 10, 20, 20, nullptr, &brush);
  EXPECT_EQ(d.Count(kBlue), 10 * 10) << "without a pen the device fills one pixel less each way";
}

TEST(ZRMFC_Graphics, ArrowHeadsAreCappedAtThreeTenthsOfTheLength) {
  EXPECT_NEAR(ZRMFC_Graphics::ArrowHeadSize(100.0f, 10.0f), 30.0f * std::tanh(10.0f / 30.0f), 1e-4);
  EXPECT_NEAR(ZRMFC_Graphics::ArrowHeadSize(1000.0f, 5.0f), 5.0f, 0.01) << "short heads keep their size";
  EXPECT_NEAR(ZRMFC_Graphics::ArrowHeadSize(50.0f, 1e6f), 15.0f, 1e-3) << "never more than 0.3 x length";

  Canvas c(80, 100);
  ZRMFC_Graphics g(c.dc());
  FWK::GPen pen = Pen(0, 1, kRed);
  g.DrawArrow(10, 50, 60, 50, FWK::SIMPLE_FILLED, 1000.0f, &pen);
  // Head size 15: the base is 2 x 15 before the tip and 2 x 15 wide.
  const RECT ink = c.InkBox(kWhite);
  EXPECT_EQ(ink.left, 10);
  EXPECT_GE(ink.top, 35);
  EXPECT_LE(ink.bottom, 66);
  EXPECT_EQ(c.At(30, 36), kRed);
  EXPECT_EQ(c.At(29, 40), kWhite) << "nothing before the base";
  c.Save("ZRMFC_Graphics_Arrow");

  // A zero-length arrow has no direction: no head, nothing drawn.
  Canvas z(20, 20);
  ZRMFC_Graphics gz(z.dc());
  for (FWK::E_ARROW_TYPE k : {FWK::SIMPLE, FWK::SIMPLE_FILLED, FWK::FULL, FWK::REGULAR})
    gz.DrawArrow(10, 10, 10, 10, k, 8.0f, &pen);
  EXPECT_EQ(z.Count(kWhite), 400);
}

TEST(ZRMFC_Graphics, ArrowKindsDrawTheirHeads) {
  Canvas c(200, 60);
  ZRMFC_Graphics g(c.dc());
  FWK::GPen pen = Pen(0, 1, kRed);
  const FWK::E_ARROW_TYPE kinds[4] = {FWK::SIMPLE, FWK::SIMPLE_FILLED, FWK::FULL, FWK::REGULAR};
  int filled[4];
  for (int k = 0; k < 4; ++k) {
    Canvas one(100, 60);
    ZRMFC_Graphics h(one.dc());
    h.DrawArrow(10, 30, 90, 30, kinds[k], 12.0f, &pen);
    filled[k] = one.Count(kRed);
    EXPECT_EQ(one.At(90, 30), kRed) << "kind " << k << " reaches the tip";
    g.DrawArrow(10 + 45 * k, 50, 50 + 45 * k, 10, kinds[k], 12.0f, &pen);
  }
  EXPECT_GT(filled[1], filled[3]) << "a filled head has more pixels than an open one";
  EXPECT_GT(filled[2], filled[1]) << "the wedge is the largest";
  c.Save("ZRMFC_Graphics_ArrowKinds");
}

TEST(ZRMFC_Graphics, DashPatternsScaleWithThePenSize) {
  Canvas c(120, 20);
  ZRMFC_Graphics g(c.dc());
  // Dash-dot (style 3) of size 3: 6 on, 15 off, square ends, width 3.
  FWK::GPen dashDot = Pen(3, 3, kRed);
  FWK::PointList line = {{5, 5}, {110, 5}};
  g.DrawPolyline(line, &dashDot);
  const std::vector<int> runs = Runs(c, 5, kRed, 0, 110);
  ASSERT_GE(runs.size(), 4u);
  EXPECT_EQ(runs[0] + runs[1], 21) << "period of 6 + 15";
  EXPECT_EQ(runs[2] + runs[3], 21);
  EXPECT_GE(runs[0], 6);
  EXPECT_EQ(c.At(12, 4), kRed) << "3 pixels wide";
  EXPECT_EQ(c.At(12, 6), kRed);
  // Dot (style 2): 12 on, 15 off whatever the size.
  FWK::GPen dot = Pen(2, 1, kBlue);
  FWK::PointList second = {{5, 15}, {110, 15}};
  g.DrawPolyline(second, &dot);
  const std::vector<int> dots = Runs(c, 15, kBlue, 0, 110);
  ASSERT_GE(dots.size(), 2u);
  EXPECT_EQ(dots[0] + dots[1], 27);
  c.Save("ZRMFC_Graphics_Dashes");

  // In shadow mode the size-3 pen is 5 wide.
  CPen made;
  FWK::GPen shadow = dashDot;
  shadow.SetShadowMode(true);
  ASSERT_TRUE(ZRMFC_Graphics::MakePen(shadow, made));
  LOGPEN lp{};
  made.GetLogPen(&lp);
  EXPECT_EQ(lp.lopnWidth.x, 5);
  FWK::GPen wide = Pen(0, 8, kRed);
  wide.SetShadowMode(true);
  CPen wideMade;
  ZRMFC_Graphics::MakePen(wide, wideMade);
  wideMade.GetLogPen(&lp);
  EXPECT_EQ(lp.lopnWidth.x, 12);
}

TEST(ZRMFC_Graphics, DashedPolylineGrowsItsPointBufferOnce) {
  Canvas c(64, 64);
  ZRMFC_Graphics g(c.dc());
  FWK::GPen dash = Pen(1, 1, kRed);
  FWK::PointList many;
  for (int i = 0; i < 40; ++i) many.push_back({i, (i * 7) % 60});
  g.DrawPolyline(many, &dash);
  EXPECT_EQ(g.GetPointBufferCapacity(), 40u);
  FWK::PointList few = {{1, 1}, {30, 30}, {60, 2}};
  g.DrawPolyline(few, &dash);
  EXPECT_EQ(g.GetPointBufferCapacity(), 40u) << "kept for later calls";
  EXPECT_GT(c.Count(kRed), 0);
}

TEST(ZRMFC_Graphics, CirclesArcsMarkersAndPolygons) {
  Canvas c(60, 60);
  ZRMFC_Graphics g(c.dc());
  FWK::GPen pen = Pen(0, 1, kRed);
  FWK::GBrush brush(kBlue, FWK::GBrush::NORMAL);
  g.DrawCircle(30, 30, 10, &pen, nullptr);
  EXPECT_EQ(c.At(30, 30), kWhite) << "no brush: not filled";
  EXPECT_EQ(c.At(20, 30), kRed);
  g.DrawCircle(30, 30, 10, &pen, &brush);
  EXPECT_EQ(c.At(30, 30), kBlue);
  Canvas m(20, 20);
  ZRMFC_Graphics gm(m.dc());
  gm.DrawCross(10, 10, 3, true, &pen);
  EXPECT_EQ(m.Count(kRed), 7 + 7 - 1);
  EXPECT_EQ(m.At(13, 10), kRed);
  EXPECT_EQ(m.At(10, 7), kRed);
  // An arc whose start equals its end draws nothing.
  Canvas a(40, 40);
  ZRMFC_Graphics ga(a.dc());
  ga.DrawArc(30, 20, 20, 20, 30, 20, 10, &pen);
  EXPECT_EQ(a.Count(kRed), 0);
  ga.DrawArc(30, 20, 20, 20, 20, 10, 10, &pen);
  EXPECT_GT(a.Count(kRed), 10);
  EXPECT_EQ(a.InkBox(kWhite).bottom <= 21, true) << "counter-clockwise: the upper right quarter";
  Canvas p(30, 30);
  ZRMFC_Graphics gp(p.dc());
  FWK::PointList tri = {{5, 5}, {25, 5}, {15, 25}};
  FWK::GBrush hatch(kBlue, FWK::GBrush::HATCHCROSS);
  gp.DrawPolygon(tri, &pen, &hatch);
  EXPECT_GT(p.Count(kBlue), 0);
  EXPECT_GT(p.Count(kRed), 40);
}

TEST(ZRMFC_Graphics, TextExtentAlignmentAndRotation) {
  Canvas c(200, 200);
  ZRMFC_Graphics g(c.dc());
  FWK::GFont font("Tahoma", 16, kBlack, 0);
  int w = 0, h = 0;
  g.GetTextExtent(&w, &h, "Length", &font);
  SIZE s{};
  {
    CFont f;
    ZRMFC_Graphics::MakeFont(font, f);
    CFont* old = c.dc()->SelectObject(&f);
    s = c.dc()->GetTextExtent("Length", 6);
    c.dc()->SelectObject(old);
  }
  EXPECT_EQ(w, s.cx + 1);
  EXPECT_EQ(h, s.cy + 1);
  int w2 = 0, h2 = 0;
  g.GetTextExtent(&w2, &h2, "Length\r\n\r\nx", &font);
  EXPECT_EQ(h2, 3 * (s.cy + 1)) << "an empty line has a height";

  // Bottom-right alignment ends the block at (x, y).
  g.DrawText("Length", 150, 50, FWK::TEXT_RIGHT | FWK::TEXT_BOTTOM, &font);
  RECT ink = c.InkBox(kWhite);
  EXPECT_LE(ink.right, 150);
  EXPECT_LE(ink.bottom, 50);
  EXPECT_GE(ink.left, 150 - w);

  // Angle 900: the text runs upwards from its anchor.
  Canvas r(200, 200);
  ZRMFC_Graphics gr(r.dc());
  FWK::GFont up = font;
  up.SetAngle(900);
  gr.DrawText("Length", 100, 150, 0, &up);
  ink = r.InkBox(kWhite);
  EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);
  EXPECT_LE(ink.bottom, 151);
  EXPECT_GE(ink.left, 100);
  r.Save("ZRMFC_Graphics_RotatedText");

  // The shadowed text: a halo in the shadow colour around the text colour.
  Canvas sh(200, 60, RGB(128, 128, 128));
  ZRMFC_Graphics gs(sh.dc());
  gs.SetShadowColor(kBlack);
  FWK::GFont white("Tahoma", 16, kWhite, 0);
  gs.DrawTextShadow("Shadow", 10, 10, 0, &white);
  EXPECT_GT(sh.Count(kWhite), 20);
  EXPECT_GT(sh.Count(kBlack), sh.Count(kWhite) / 2);
  FWK::GFont big("Tahoma", 30, kWhite, 0);
  gs.DrawTextShadow("Big", 100, 10, 0, &big);
  sh.Save("ZRMFC_Graphics_ShadowText");
}

TEST(ZRMFC_Graphics, TranslucentLayerBlendsWithConstantOpacity) {
  Canvas c(10, 10);
  ZRMFC_Graphics g(c.dc());
  FWK::GBrush red(kRed, FWK::GBrush::NORMAL);
  g.BeginAlphaBlend(128);
  EXPECT_TRUE(g.IsLayerOpen());
  g.DrawRectangle(0, 0, 4, 4, nullptr, &red);
  EXPECT_EQ(c.At(2, 2), kWhite) << "drawn into the layer";
  // A second Begin blends the first layer at once.
  g.BeginAlphaBlend(128);
  const COLORREF half = RGB(255, (255 * 127 + 127) / 255, (255 * 127 + 127) / 255);
  EXPECT_EQ(c.At(2, 2), half);
  EXPECT_EQ(c.At(7, 7), kWhite);
  g.EndAlphaBlend();
  EXPECT_FALSE(g.IsLayerOpen());
  EXPECT_EQ(c.At(2, 2), half) << "an empty layer leaves the picture";
  g.EndAlphaBlend();  // nothing open: nothing happens
}

TEST(ZRMFC_Graphics, IconKeepsTheBackgroundWhereItIsTransparent) {
  // A 3x1 icon of 24 bits, rows packed (9 bytes): black (transparent), red, black.
  struct Icon : FWK::GIcon {
    Icon() {
      m_width = 3;
      m_height = 1;
      m_bitsPerPixel = 24;
      m_planes = 1;
      m_transparentColor = RGB(0, 0, 0);
      m_buffer = new unsigned char[9]{0, 0, 0, 0, 0, 255, 0, 0, 0};
    }
  } icon;
  Canvas c(5, 3, RGB(0, 200, 0));
  ZRMFC_Graphics g(c.dc());
  g.DrawIcon(1, 1, &icon);
  EXPECT_EQ(c.At(1, 1), RGB(0, 200, 0));
  EXPECT_EQ(c.At(2, 1), kRed);
  EXPECT_EQ(c.At(3, 1), RGB(0, 200, 0));
  g.DrawIcon(0, 0, nullptr);
}

TEST(ZRMFC_Graphics, NullContextDrawsNothing) {
  ZRMFC_Graphics g(nullptr);
  FWK::GPen pen;
  int w = -1, h = -1;
  g.DrawLine(0, 0, 5, 5, &pen);
  g.GetTextExtent(&w, &h, "x", nullptr);
  EXPECT_EQ(w, -1) << "outputs written only with a context";
  g.BeginAlphaBlend(10);
  EXPECT_FALSE(g.IsLayerOpen());
}

// A DICOM text is drawn as it stands: "&" is a character, not the mnemonic prefix that
// would hide it and underline the next letter ("PS LAX MR _AI"). The surface's pixels are
// those of the context's own drawing without the prefix rule, plain and shadowed, for
// each alignment.
TEST(ZRMFC_Graphics, AmpersandsAreDrawnAsTheyStand) {
  const std::string text = "PS LAX MR & AI\r\nR&&D";
  FWK::GFont font("Tahoma", 16, kBlack, 0);
  int w = 0, h = 0;
  {
    Canvas m(10, 10);
    ZRMFC_Graphics(m.dc()).GetTextExtent(&w, &h, text.c_str(), &font);
  }
  struct Case {
    unsigned flags;
    UINT format;
  };
  for (const Case& k : {Case{0, DT_LEFT}, Case{FWK::TEXT_HCENTER, DT_CENTER}, Case{FWK::TEXT_RIGHT | FWK::TEXT_BOTTOM, DT_RIGHT}}) {
    SCOPED_TRACE(k.flags);
    const int x = k.flags & FWK::TEXT_HCENTER ? 150 : (k.flags & FWK::TEXT_RIGHT ? 290 : 10);
    const int y = k.flags & FWK::TEXT_BOTTOM ? 90 : 10;
    Canvas drawn(300, 100);
    ZRMFC_Graphics(drawn.dc()).DrawText(text.c_str(), x, y, k.flags, &font);

    // The reference: the context draws the same block with the prefix rule off, and
    // with it on (the fault) for comparison.
    auto reference = [&](UINT prefix) {
      auto c = std::make_unique<Canvas>(300, 100);
      CFont f;
      ZRMFC_Graphics::MakeFont(font, f);
      CFont* old = c->dc()->SelectObject(&f);
      c->dc()->SetBkMode(TRANSPARENT);
      c->dc()->SetTextColor(kBlack);
      const int left = x - (k.flags & FWK::TEXT_HCENTER ? w / 2 : (k.flags & FWK::TEXT_RIGHT ? w : 0));
      const int top = y - (k.flags & FWK::TEXT_BOTTOM ? h : 0);
      RECT r{left, top, left + w, top + h};
      c->dc()->DrawText(text.c_str(), static_cast<int>(text.size()), &r, k.format | prefix);
      c->dc()->SelectObject(old);
      return c;
    };
    const auto plain = reference(DT_NOPREFIX);
    const auto prefixed = reference(0);
    int differing = 0, fromPrefixed = 0;
    for (int py = 0; py < 100; ++py)
      for (int px = 0; px < 300; ++px) {
        differing += drawn.At(px, py) != plain->At(px, py);
        fromPrefixed += plain->At(px, py) != prefixed->At(px, py);
      }
    EXPECT_EQ(differing, 0) << "the text is drawn without the prefix rule";
    ASSERT_GT(fromPrefixed, 20) << "the prefix rule would change the picture";
    if (k.flags == 0) drawn.Save("ZRMFC_Graphics_Ampersand");
  }

  // The shadowed form of the corner texts: the '&' shows as ink of the text colour,
  // the same ink as the plain drawing inside the halo.
  Canvas sh(300, 60, RGB(128, 128, 128));
  ZRMFC_Graphics gs(sh.dc());
  gs.SetShadowColor(kBlack);
  FWK::GFont white("Tahoma", 16, kWhite, 0);
  gs.DrawTextShadow("MR & AI", 10, 10, 0, &white);
  Canvas one(300, 60, RGB(128, 128, 128));
  ZRMFC_Graphics(one.dc()).DrawText("MR & AI", 10, 10, 0, &white);
  EXPECT_EQ(sh.Count(kWhite), one.Count(kWhite));
  Canvas without(300, 60, RGB(128, 128, 128));
  ZRMFC_Graphics(without.dc()).DrawText("MR  AI", 10, 10, 0, &white);
  EXPECT_GT(one.Count(kWhite), without.Count(kWhite)) << "the '&' has ink of its own";
  sh.Save("ZRMFC_Graphics_AmpersandShadow");
}

// A shadowed text is its four shadow-coloured copies one pixel left, right, above and below,
// then the text: the same pixels as those five texts drawn one by one, for every alignment,
// an italic and a two-line block (the five are made, measured and placed once).
TEST(ZRMFC_Graphics, AShadowedTextIsItsFourShadowCopiesAndTheTextDrawnOneByOne) {
  struct Case {
    const char* text;
    unsigned flags;
    unsigned style;
  } cases[] = {{"Th. 1.00 mm", 0, 0},
               {"L = 40\r\nW = 400", FWK::TEXT_RIGHT | FWK::TEXT_BOTTOM, 0},
               {"Sagittal", FWK::TEXT_HCENTER | FWK::TEXT_VCENTER, 0},
               {"Reset", 0, FWK::GFont::ITALIC},
               {"", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FWK::GFont font("Tahoma", 13, RGB(255, 0, 255), c.style);
    Canvas one(160, 80, RGB(60, 60, 60)), five(160, 80, RGB(60, 60, 60));
    ZRMFC_Graphics g1(one.dc()), g5(five.dc());
    g1.SetShadowColor(kBlack);
    g5.SetShadowColor(kBlack);
    g1.DrawTextShadow(c.text, 80, 40, c.flags, &font);
    FWK::GFont shadow = font;
    shadow.SetColor(kBlack);
    g5.DrawText(c.text, 81, 40, c.flags, &shadow);
    g5.DrawText(c.text, 79, 40, c.flags, &shadow);
    g5.DrawText(c.text, 80, 41, c.flags, &shadow);
    g5.DrawText(c.text, 80, 39, c.flags, &shadow);
    g5.DrawText(c.text, 80, 40, c.flags, &font);
    int differing = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 160; ++x) differing += one.At(x, y) != five.At(x, y);
    EXPECT_EQ(differing, 0);
    if (*c.text) {
      EXPECT_GT(one.Count(RGB(255, 0, 255)), 10);
    }
    // The context's text colour is left as it was.
    EXPECT_EQ(one.dc()->GetTextColor(), five.dc()->GetTextColor());
  }
}
