// The viewer's reference lines (colour by the current image, thinning of lines that fall
// on top of each other, labels, frozen copies) and corner texts (cut to half the view
// width, kept clear of the cell's side controls), through a recording surface and drawn on
// real pixels by the GDI drawing surface.
#include "DisplayFixture.h"

#include <viewer/VWR_GE_RefLine.h>
#include <viewer/Vwr_GE_StaticText.h>

#include <shapekit/GE_Container.h>
#include <testsupport/RecordingGraphics.h>
#include <widgetkit/ZRMFC_Graphics.h>

#include <memory>

using displaytest::kPrincipalSlices;
using displaytest::kSelectedSlices;
using displaytest::ViewerTest;

namespace {

class ReferenceLineTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    SetView(manager, 400, 300);
    VWR_GE_RefLine::ResetThinning();
    for (int i = 0; i < 8; ++i) images[i] = reinterpret_cast<CViewerImage*>(imageSlots[i]);
  }
  // A line of image i of the series, from start to end, added to the manager.
  VWR_GE_RefLine* Add(int i, TI_3Vec start, TI_3Vec end) {
    auto* line = new VWR_GE_RefLine();
    line->SetEnds(start, end);
    line->SetParallelFlag(&parallel);
    line->SetSourceImage(images[i]);
    line->SetCurrentImageSlot(&current);
    line->SetNumber(i + 1);
    manager.AddElement(line);
    return line;
  }
  static TI_3Vec P(float x, float y) { return TI_3Vec(x, y, 0.0f, 0.0f); }

  GE_Manager manager;
  // Stand-ins of eight viewer images: the lines only compare their addresses.
  alignas(8) char imageSlots[8][8] = {};
  CViewerImage* images[8] = {};
  CViewerImage* current = nullptr;
  bool parallel = true;
};

TEST_F(ReferenceLineTest, ParallelLinesCloserThanTheThresholdAreThinnedOut) {
  VWR_GE_RefLine* a = Add(0, P(10, 100), P(390, 100));
  VWR_GE_RefLine* b = Add(1, P(10, 120), P(390, 120));  // 20 pixels: 400 < 1000
  VWR_GE_RefLine* c = Add(2, P(10, 140), P(390, 140));  // 40 pixels from a: 1600
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(a->Draw(&g));
  EXPECT_FALSE(b->Draw(&g)) << "too close to the line drawn before";
  EXPECT_TRUE(c->Draw(&g));
  ASSERT_EQ(g.Count("DrawLine"), 2u);

  // The second line belongs to the current image: always drawn.
  VWR_GE_RefLine::ResetThinning();
  current = images[1];
  kxtest::RecordingGraphics h;
  EXPECT_TRUE(a->Draw(&h));
  EXPECT_TRUE(b->Draw(&h));
  // c is 20 pixels from the active line: left out.
  EXPECT_FALSE(c->Draw(&h));
  const auto lines = h.Find("DrawLine");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pen->GetColor(), kPrincipalSlices);
  EXPECT_EQ(lines[1].pen->GetColor(), kSelectedSlices);
  EXPECT_EQ(lines[1].args, (std::vector<int>{10, 120, 390, 120})) << "ends on screen, rounded";
}

TEST_F(ReferenceLineTest, FannedLinesCloserThanATenthOfARadianAreThinnedOut) {
  parallel = false;
  // Lines through the centre (200, 150) at 0, 0.05 and 0.3 radians.
  auto fan = [&](int i, float angle) {
    const TI_3Vec d = P(150.0f * std::cos(angle), 150.0f * std::sin(angle));
    return Add(i, P(200, 150) + d, P(200, 150) - d * 1.0f);
  };
  VWR_GE_RefLine* a = fan(0, 0.0f);
  VWR_GE_RefLine* b = fan(1, 0.05f);
  VWR_GE_RefLine* c = fan(2, 0.3f);
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(a->Draw(&g));
  EXPECT_FALSE(b->Draw(&g));
  EXPECT_TRUE(c->Draw(&g));
  // The label of a fanned line sits at 0.2 start + 0.8 end, moved by (6, 6).
  const auto texts = g.Find("DrawText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "1");
  const TI_3Vec s = a->GetScreenCoords(0), e = a->GetScreenCoords(2);
  EXPECT_EQ(texts[0].args[0], static_cast<int>(std::floor(0.2f * s.x + 0.8f * e.x + 6.0f + 0.5f)));
  EXPECT_EQ(texts[0].args[1], static_cast<int>(std::floor(0.2f * s.y + 0.8f * e.y + 6.0f + 0.5f)));
}

TEST_F(ReferenceLineTest, AParallelLabelSitsAtTheMiddleAndACloneKeepsItsColour) {
  current = images[3];
  VWR_GE_RefLine* line = Add(3, P(20, 50), P(220, 50));
  line->SetNumber(42);
  std::unique_ptr<VWR_GE_RefLine> copy(static_cast<VWR_GE_RefLine*>(line->Clone()));
  EXPECT_TRUE(copy->IsFrozen());
  EXPECT_TRUE(copy->GetFrozenActive());
  EXPECT_EQ(copy->GetNumber(), 42);
  EXPECT_EQ(copy->GetSourceImage(), images[3]);

  current = images[4];  // the series moves on
  EXPECT_FALSE(line->IsActiveLine());
  EXPECT_TRUE(copy->IsActiveLine());
  kxtest::RecordingGraphics g;
  copy->SetContainer(manager.GetContainer());
  ASSERT_TRUE(copy->Draw(&g));
  const auto lines = g.Find("DrawLine");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].pen->GetColor(), kSelectedSlices) << "the colour it had when copied";
  const auto texts = g.Find("DrawText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "42");
  EXPECT_EQ(texts[0].args[0], 126);  // (20 + 220) / 2 + 6
  EXPECT_EQ(texts[0].args[1], 56);
  EXPECT_EQ(texts[0].font->GetColor(), kSelectedSlices);
  copy->SetContainer(nullptr);

  // Without a current image no line is active, frozen or not.
  current = nullptr;
  line->Freeze(true);
  EXPECT_FALSE(line->GetFrozenActive());
}

TEST_F(ReferenceLineTest, LinesOnRealPixels) {
  displaytest::Canvas canvas(400, 300, RGB(0, 0, 0));
  manager.SetDC(canvas.dc());
  current = images[2];
  for (int i = 0; i < 8; ++i) Add(i, P(20, 30.0f + 35.0f * i), P(380, 30.0f + 35.0f * i));
  Add(7, P(100, 20), P(110, 280));  // close to nothing drawn before it: drawn
  ZRMFC_Graphics graphics(canvas.dc());
  VWR_GE_RefLine::ResetThinning();
  manager.Draw(&graphics);
  canvas.Save("viewer_reference_lines");
  // Lines 35 pixels apart (1225 >= 1000) are all drawn, the current one in its colour.
  EXPECT_EQ(canvas.At(300, 30 + 35 * 2), kSelectedSlices);
  EXPECT_EQ(canvas.At(300, 30), kPrincipalSlices);
  EXPECT_EQ(canvas.At(300, 30 + 35 * 7), kPrincipalSlices);
  EXPECT_EQ(canvas.At(300, 40), RGB(0, 0, 0));
}

class CornerTextTest : public ViewerTest {
 protected:
  struct Cell : IViewerImageCell {
    bool sideControls = false;
    bool ShowsSideControls() const override { return sideControls; }
  };
  void SetUp() override {
    ViewerTest::SetUp();
    SetView(manager, 300, 200);
    manager.GetContainer()->SetSideInset(24);
  }
  GE_Manager manager;
  Cell cell;
};

TEST_F(CornerTextTest, ALongTextIsDrawnCutWhileTheStoredTextStaysWhole) {
  auto* text = new Vwr_GE_StaticText(nullptr, GE_DIR_TOPLEFT, false, &cell);
  EXPECT_FLOAT_EQ(text->GetTextExtent(), 0.5f);
  const std::string whole = "PATIENT^WITH^A^VERY^LONG^NAME^THAT^DOES^NOT^FIT^IN^HALF";
  text->SetText(whole.c_str());
  manager.AddElement(text);
  kxtest::RecordingGraphics g;
  text->Draw(&g);
  const auto texts = g.Find("DrawTextShadow");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_LT(texts[0].text.size(), whole.size());
  EXPECT_EQ(texts[0].text.substr(texts[0].text.size() - 3), "...");
  EXPECT_EQ(whole.compare(0, texts[0].text.size() - 3, texts[0].text, 0, texts[0].text.size() - 3), 0);
  int w = 0, h = 0;
  FWK::GFont font = *texts[0].font;
  kxtest::RecordingGraphics::MeasureText(&w, &h, texts[0].text.c_str(), font);
  EXPECT_LE(w, 150) << "half the view width";
  EXPECT_EQ(text->GetText(), whole);

  // A short text is drawn as it is.
  text->SetText("L : 40, W : 400");
  g.Clear();
  manager.GetContainer()->GetCounters()[29 + GE_DIR_TOPLEFT] = 0;
  text->Draw(&g);
  ASSERT_EQ(g.Find("DrawTextShadow").size(), 1u);
  EXPECT_EQ(g.Find("DrawTextShadow")[0].text, "L : 40, W : 400");
}

TEST_F(CornerTextTest, TextsMoveAsideForTheSideControls) {
  struct Case {
    GE_Dir anchor;
    bool sideControls;
    int shift;  // expected x change against the text without side controls
  };
  const Case cases[] = {
      {GE_DIR_TOPLEFT, true, 24},
      {GE_DIR_TOPLEFT, false, 0},
      {GE_DIR_TOPRIGHT, true, -24},
      {GE_DIR_TOP, true, 0},  // centred: both edges move
  };
  for (const Case& c : cases) {
    auto x = [&](bool side) {
      GE_Manager m;
      SetView(m, 300, 200);
      m.GetContainer()->SetSideInset(24);
      cell.sideControls = side;
      auto* text = new Vwr_GE_StaticText(nullptr, c.anchor, false, &cell);
      text->SetText("W : 400");
      m.AddElement(text);
      kxtest::RecordingGraphics g;
      text->Draw(&g);
      const auto texts = g.Find("DrawTextShadow");
      return texts.empty() ? -1000 : texts[0].args[0];
    };
    const int plain = x(false);
    ASSERT_NE(plain, -1000) << c.anchor;
    EXPECT_EQ(x(c.sideControls) - plain, c.shift) << "anchor " << c.anchor;
  }
  // Without a viewer image the text never moves.
  auto* text = new Vwr_GE_StaticText(nullptr, GE_DIR_TOPLEFT, false, nullptr);
  text->SetText("W : 400");
  manager.AddElement(text);
  kxtest::RecordingGraphics g;
  text->Draw(&g);
  ASSERT_EQ(g.Find("DrawTextShadow").size(), 1u);
  EXPECT_LT(g.Find("DrawTextShadow")[0].args[0], 24);
}

TEST_F(CornerTextTest, CornerTextsOnRealPixels) {
  displaytest::Canvas canvas(300, 200, RGB(0, 0, 0));
  manager.SetDC(canvas.dc());
  cell.sideControls = true;
  auto* left = new Vwr_GE_StaticText(nullptr, GE_DIR_TOPLEFT, false, &cell);
  left->SetText("A VERY LONG STUDY DESCRIPTION THAT IS CUT");
  manager.AddElement(left);
  auto* right = new Vwr_GE_StaticText(nullptr, GE_DIR_BOTTOMRIGHT, false, nullptr);
  right->SetText("L : 40, W : 400 (Abdomen)");
  manager.AddElement(right);
  ZRMFC_Graphics graphics(canvas.dc());
  manager.Draw(&graphics);
  canvas.Save("viewer_corner_texts");
  // The top-left text starts right of the side inset: nothing lit left of it.
  EXPECT_EQ(canvas.Count(RGB(0, 0, 0), 0, 0, 24, 200), 24 * 200);
  EXPECT_LT(canvas.Count(RGB(0, 0, 0), 24, 0, 300, 30), 276 * 30) << "the top-left text is drawn";
  EXPECT_LT(canvas.Count(RGB(0, 0, 0), 150, 170, 300, 200), 150 * 30) << "the bottom-right text is drawn";
}

}  // namespace
