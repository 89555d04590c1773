// Arrows: drawing with their head size and caption alignment, drags (midpoint, Ctrl
// snapping, caption anchor), styles, the manager's arrow tools, and the text box arrow.
#include <shapekit/GE_Arrow.h>

#include "ShapeFixture.h"

#include <memory>
#include <vector>

using shapetest::Px;
using shapetest::ShapeTest;
using shapetest::View;

namespace {

GE_Vertex Screen(float x, float y) { return GE_Vertex(TI_3Vec(x, y, 0), GE_COORDS_SCREEN); }

// Draws the element and returns the arrow calls.
std::vector<kxtest::GraphicsCall> Arrows(GE_Base& element) {
  kxtest::RecordingGraphics g;
  element.Draw(&g);
  return g.Find("DrawArrowShadow");
}

// The style library is a process-wide singleton, so it is cleared before and after each test; a
// style left behind would change the defaults of arrows built in later tests.
class ArrowTest : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    FWK::Singleton<GE_InteractivePropertiesLibrary>::instance().Clear();
  }
  void TearDown() override {
    FWK::Singleton<GE_InteractivePropertiesLibrary>::instance().Clear();
    ShapeTest::TearDown();
  }
};

}  // namespace

TEST_F(ArrowTest, SimpleArrowDrawsTailToTipWithScaledPenAndHead) {
  View view;
  GE_SimpleArrow arrow(view.container());
  // The tail comes first and the tip second, although the tip is vertex 0 and the tail vertex 2.
  arrow.SetCoordinates(TI_3Vec(10, 20, 0), TI_3Vec(60, 20, 0));
  auto calls = Arrows(arrow);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<int>{10, 20, 60, 20}));  // the head at the tip
  EXPECT_FLOAT_EQ(calls[0].headSize, 10.0f);
  // The default width is read rather than assumed, since the check is about the ratio: size 3
  // gives three times the pen width and a head of 3 * 10 = 30.
  const unsigned int penWidth = calls[0].pen->GetSize();
  arrow.SetSize(3);
  arrow.SetArrowType(FWK::REGULAR);
  calls = Arrows(arrow);
  EXPECT_FLOAT_EQ(calls[0].headSize, 30.0f);
  EXPECT_EQ(calls[0].pen->GetSize(), 3 * penWidth);
  EXPECT_EQ(calls[0].arrowType, FWK::REGULAR);
  EXPECT_EQ(calls[0].pen->GetColor(), shapetest::kInteractive);
}

TEST_F(ArrowTest, ZeroLengthArrowDrawsNoHead) {
  View view;
  GE_SimpleArrow simple(view.container());
  simple.SetCoordinates(TI_3Vec(40, 40, 0), TI_3Vec(40, 40, 0));
  EXPECT_TRUE(Arrows(simple).empty());
  // It is given no coordinates, so its ends coincide and just the caption is left to draw.
  GE_Arrow captioned(view.container());
  captioned.SetText("note");
  kxtest::RecordingGraphics g;
  captioned.Draw(&g);
  EXPECT_EQ(g.Count("DrawArrowShadow"), 0u);
  EXPECT_EQ(g.Count("DrawTextShadow"), 1u);  // the caption still shows
}

TEST_F(ArrowTest, NewArrowsTakeTheirStyleFromTheLibrary) {
  GE_InteractiveProperties style;
  style.m_validity = GE_InteractiveProperties::VALID_PEN | GE_InteractiveProperties::VALID_ARROW;
  style.m_pen.SetColor(0x123456);
  style.m_arrowType = FWK::FULL;
  style.m_size = 2;
  auto& library = FWK::Singleton<GE_InteractivePropertiesLibrary>::instance();
  // Entries are keyed by class name and are stored before the arrows are built, because the style
  // is expected straight after construction.
  library.SetDefaultProperties("GE_SimpleArrow", style);
  library.SetDefaultProperties("GE_Arrow", style);
  View view;
  GE_SimpleArrow simple(view.container());
  EXPECT_EQ(simple.GetArrowType(), FWK::FULL);
  EXPECT_EQ(simple.GetSize(), 2);
  simple.SetCoordinates(TI_3Vec(0, 0, 0), TI_3Vec(30, 0, 0));
  EXPECT_EQ(Arrows(simple)[0].pen->GetColor(), 0x123456u);
  GE_Arrow captioned(view.container());
  EXPECT_EQ(captioned.GetArrowType(), FWK::FULL);
  EXPECT_EQ(captioned.GetSize(), 2);
}

TEST_F(ArrowTest, CaptionAlignsAwayFromTheArrow) {
  // In flags, 2 right-aligns the caption and 8 bottom-aligns it. With the tail at (100, 100), a
  // tip at (150, 150) gives 2 + 8 = 10, so the text runs left and up, away from the arrow; a tip
  // at (50, 50) gives 0. The last case settles a tie: a tip with the same x as the tail counts as
  // lying to the right.
  struct Case {
    float tipX, tipY;
    int flags;
  } cases[] = {{150, 150, 10}, {150, 50, 2}, {50, 150, 8}, {50, 50, 0}, {100, 150, 10}};
  View view;
  for (const Case& c : cases) {
    GE_Arrow arrow(view.container());
    arrow.SetText("Lesion");
    arrow.SetImageCoords(2, TI_3Vec(100, 100, 0));
    arrow.SetImageCoords(0, TI_3Vec(c.tipX, c.tipY, 0));
    arrow.SetImageCoords(3, TI_3Vec(100, 85, 0));
    kxtest::RecordingGraphics g;
    arrow.Draw(&g);
    const auto texts = g.Find("DrawTextShadow");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].args, (std::vector<int>{100, 85, c.flags})) << c.tipX << "," << c.tipY;
    EXPECT_EQ(texts[0].font->GetColor(), shapetest::kInteractive);
    int w = 0, h = 0;
    kxtest::RecordingGraphics::MeasureText(&w, &h, "Lesion", *texts[0].font);
    // The sign keeps the direction: a negative width reaches left of the anchor, a negative height
    // above it.
    EXPECT_EQ(arrow.GetTextWidth(), (c.flags & 2) ? -w : w);
    EXPECT_EQ(arrow.GetTextHeight(), (c.flags & 8) ? -h : h);
  }
}

TEST_F(ArrowTest, DragsMoveTipMidpointAndCaption) {
  View view;
  GE_Arrow arrow(view.container());
  arrow.SetImageCoords(0, TI_3Vec(100, 100, 0));
  arrow.SetImageCoords(1, TI_3Vec(100, 100, 0));
  arrow.SetImageCoords(2, TI_3Vec(100, 100, 0));
  arrow.SetActiveVertexIndex(0);
  // The midpoint follows to (100 + 160) / 2 = 130. The caption goes to the side of the tail away
  // from the tip: 100 - 15 = 85 here, and 100 + 15 = 115 once the tip is above.
  arrow.Modify(Screen(100, 160));  // tip straight below the tail
  EXPECT_EQ(arrow.GetImageCoords(1).Position(), TI_3Vec(100, 130, 0));
  EXPECT_EQ(arrow.GetImageCoords(3).Position(), TI_3Vec(100, 85, 0));  // 15 above the tail
  arrow.Modify(Screen(100, 40));                                        // tip above
  EXPECT_EQ(arrow.GetImageCoords(3).Position(), TI_3Vec(100, 115, 0));

  // The midpoint moves the arrow without turning it.
  arrow.SetActiveVertexIndex(1);
  // The midpoint was at (100, 70), so this drag shifts both ends by (10, 10): the tip from (100,
  // 40) to (110, 50), the tail from (100, 100) to (110, 110).
  arrow.Modify(Screen(110, 80));
  EXPECT_EQ(arrow.GetImageCoords(0).Position(), TI_3Vec(110, 50, 0));
  EXPECT_EQ(arrow.GetImageCoords(2).Position(), TI_3Vec(110, 110, 0));

  // The caption alone moves, and goes back beside the tail at the next drag.
  arrow.SetActiveVertexIndex(3);
  arrow.Modify(Screen(300, 300));
  EXPECT_EQ(arrow.GetImageCoords(3).Position(), TI_3Vec(300, 300, 0));
  EXPECT_EQ(arrow.GetImageCoords(0).Position(), TI_3Vec(110, 50, 0));
  arrow.SetActiveVertexIndex(0);
  // The tip is again above the tail, which is now at y = 110, so the caption lands at 110 + 15 =
  // 125.
  arrow.Modify(Screen(110, 40));
  EXPECT_EQ(arrow.GetImageCoords(3).Position(), TI_3Vec(110, 125, 0));

  // A plain arrow keeps its midpoint where SetCoordinates left it.
  GE_SimpleArrow simple(view.container());
  simple.SetCoordinates(TI_3Vec(0, 0, 0), TI_3Vec(40, 0, 0));
  EXPECT_FLOAT_EQ(simple.GetImageCoords(1).x, 0.0f);
  EXPECT_FLOAT_EQ(simple.GetImageCoords(1).y, 0.0f);
}

TEST_F(ArrowTest, CtrlSnapsTheDraggedEnd) {
  // The end snaps to the horizontal or the vertical through the tail, whichever is closer. An
  // offset of (50, 20) keeps its x and takes the tail's y, (20, 50) does the reverse, and the
  // equal offset (50, 50) goes to the vertical.
  struct Case {
    float x, y;
    TI_3Vec tip;
  } cases[] = {{150, 120, TI_3Vec(150, 100, 0)}, {120, 150, TI_3Vec(100, 150, 0)}, {150, 150, TI_3Vec(100, 150, 0)}};
  for (const Case& c : cases) {
    View view;
    view.manager.SetCtrlState(true);
    GE_SimpleArrow arrow(view.container());
    arrow.SetCoordinates(TI_3Vec(100, 100, 0), TI_3Vec(100, 100, 0));
    arrow.SetActiveVertexIndex(0);
    arrow.Modify(Screen(c.x, c.y));
    EXPECT_EQ(arrow.GetImageCoords(0).Position(), c.tip) << c.x << "," << c.y;
  }
}

TEST_F(ArrowTest, EmptyTextHidesTheCaptionForGood) {
  View view;
  GE_Arrow arrow(view.container());
  EXPECT_TRUE(arrow.GetDisplayText());
  // Null leaves the caption alone, while an empty string turns it off. Later text is stored but
  // does not turn it on again; SetDisplayText(true) does, and the stored text then appears.
  arrow.SetText(nullptr);
  EXPECT_TRUE(arrow.GetDisplayText());
  arrow.SetText("");
  EXPECT_FALSE(arrow.GetDisplayText());
  arrow.SetText("again");
  EXPECT_FALSE(arrow.GetDisplayText());
  arrow.SetImageCoords(0, TI_3Vec(50, 50, 0));
  kxtest::RecordingGraphics g;
  arrow.Draw(&g);
  EXPECT_EQ(g.Count("DrawTextShadow"), 0u);
  arrow.SetDisplayText(true);
  g.Clear();
  arrow.Draw(&g);
  EXPECT_EQ(g.Find("DrawTextShadow").at(0).text, "again");
}

TEST_F(ArrowTest, PropertiesOfBothArrows) {
  View view;
  GE_SimpleArrow simple(view.container());
  GE_Arrow captioned(view.container());
  captioned.SetText("old");
  // 27 is 16 + 8 + 2 + 1: the plain arrow's 8 + 2 and two more bits that the captioned arrow
  // reports.
  EXPECT_EQ(simple.GetProperties().m_validity, 10);
  EXPECT_EQ(captioned.GetProperties().m_validity, 27);
  EXPECT_EQ(captioned.GetProperties().m_text, "old");

  GE_InteractiveProperties penOnly;
  penOnly.m_validity = GE_InteractiveProperties::VALID_PEN;
  penOnly.m_pen = FWK::GPen(FWK::GPen::LONGDASH, 4, 0x0000FF);
  penOnly.m_text = "ignored";
  simple.SetProperties(penOnly);
  captioned.SetProperties(penOnly);
  simple.SetCoordinates(TI_3Vec(0, 0, 0), TI_3Vec(30, 0, 0));
  EXPECT_EQ(Arrows(simple)[0].pen->GetColor(), 0x0000FFu);
  captioned.SetImageCoords(0, TI_3Vec(30, 0, 0));
  // The two types differ here: the plain arrow takes a pen on its own, while the captioned one
  // keeps its colour and takes the pen from the fuller set applied below.
  EXPECT_EQ(Arrows(captioned)[0].pen->GetColor(), shapetest::kInteractive);
  EXPECT_EQ(captioned.GetText(), "old");

  GE_InteractiveProperties all;
  all.m_validity = 27;
  all.m_pen.SetColor(0x00FF00FF);
  all.m_font.SetSize(30);
  all.m_text = "new";
  all.m_arrowType = FWK::SIMPLE_FILLED;
  all.m_size = 2;
  captioned.SetProperties(all);
  EXPECT_EQ(captioned.GetText(), "new");
  EXPECT_EQ(captioned.GetSize(), 2);
  EXPECT_EQ(Arrows(captioned)[0].pen->GetColor(), 0x00FF00FFu);
}

TEST_F(ArrowTest, HoverNearTheShaftOrTheCaptionShowsHandles) {
  View view;
  GE_Arrow arrow(view.container());
  arrow.SetText("A caption");
  arrow.SetImageCoords(2, TI_3Vec(100, 300, 0));
  arrow.SetImageCoords(0, TI_3Vec(400, 300, 0));
  arrow.SetImageCoords(1, TI_3Vec(250, 300, 0));
  arrow.SetImageCoords(3, TI_3Vec(100, 500, 0));
  kxtest::RecordingGraphics g;
  arrow.Draw(&g);  // records the caption's box, right- and bottom-aligned
  GE_Vertex nearShaft(TI_3Vec(250, 310, 0), GE_COORDS_IMAGE);
  EXPECT_TRUE(arrow.TestVertexVisibility(nearShaft));
  EXPECT_TRUE(arrow.AreVerticesVisible());
  GE_Vertex away(TI_3Vec(700, 100, 0), GE_COORDS_IMAGE);
  // The return value does not say whether the handles show: it is true here although they are now
  // hidden. AreVerticesVisible gives the state.
  EXPECT_TRUE(arrow.TestVertexVisibility(away));
  EXPECT_FALSE(arrow.AreVerticesVisible());
  // The caption is anchored at (100, 500) and extends left and up from there, so a point 5 pixels
  // to the left and 5 above falls inside its box.
  GE_Vertex onCaption(TI_3Vec(95, 495, 0), GE_COORDS_IMAGE);
  arrow.TestVertexVisibility(onCaption);
  EXPECT_TRUE(arrow.AreVerticesVisible());
}

TEST_F(ArrowTest, ManagerArrowTools) {
  View view;
  view.manager.SetMode(GE_MODE_SIMPLEARROW_TOOL);
  // The press sets the tail and the release the tip. Pixel 100 becomes 100.5 in the image, so the
  // checks below expect half pixels.
  EXPECT_TRUE(view.manager.LButtonDown(Px(100, 100)));
  view.manager.MouseMove(Px(180, 100));
  view.manager.LButtonUp(Px(180, 100));
  ASSERT_EQ(view.manager.GetElementsNumber(), 1);
  auto* simple = dynamic_cast<GE_SimpleArrow*>(view.container()->GetElement(0));
  ASSERT_NE(simple, nullptr);
  EXPECT_EQ(simple->GetType(), GE_MODE_SIMPLEARROW);
  EXPECT_EQ(simple->GetImageCoords(2).Position(), TI_3Vec(100.5f, 100.5f, 0));
  EXPECT_EQ(simple->GetImageCoords(0).Position(), TI_3Vec(180.5f, 100.5f, 0));

  view.manager.SetMode(GE_MODE_ARROW);
  EXPECT_TRUE(view.manager.LButtonDown(Px(300, 300)));
  // Text is asked for from the press on but supplied after the drag, when the arrow is still the
  // active element.
  EXPECT_TRUE(view.manager.GetTextNeeded());
  view.manager.MouseMove(Px(300, 360));
  view.manager.LButtonUp(Px(300, 360));
  EXPECT_TRUE(view.manager.SetText("Cyst"));
  auto* arrow = dynamic_cast<GE_Arrow*>(view.manager.GetActive());
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->GetText(), "Cyst");
  EXPECT_EQ(view.manager.GetElementsNumber(), 2);

  // A click without a drag leaves an arrow too short to keep.
  EXPECT_TRUE(view.manager.LButtonDown(Px(500, 100)));
  // The release still reports the event as handled; that the arrow was dropped shows in the
  // unchanged count.
  EXPECT_TRUE(view.manager.LButtonUp(Px(500, 100)));
  EXPECT_EQ(view.manager.GetElementsNumber(), 2);
}

TEST_F(ArrowTest, TextBoxArrowPointsFromTheBox) {
  View view;
  // Without a container the element has no arrow; it has one after SetContainer.
  GE_ArrowText early(nullptr);
  EXPECT_EQ(early.GetArrow(), nullptr);
  early.SetContainer(view.container());
  ASSERT_NE(early.GetArrow(), nullptr);
  EXPECT_EQ(early.GetArrow()->GetType(), GE_MODE_SIMPLEARROW);

  // The arrow starts at one of two box corners, (100, 100) or (200, 150), and its tip is the
  // anchor.
  struct Case {
    TI_3Vec anchor;
    std::vector<int> tail;
  } cases[] = {{TI_3Vec(50, 50, 0), {100, 100}},    // up-left of the box: corner 0
               {TI_3Vec(300, 300, 0), {200, 150}},  // down-right: corner 1
               {TI_3Vec(150, 120, 0), {200, 150}}}; // inside: corner 1 on both axes
  for (const Case& c : cases) {
    GE_ArrowText element(view.container());
    element.SetText("Note");
    element.SetCoordinates(TI_3Vec(100, 100, 0), TI_3Vec(200, 150, 0), c.anchor);
    kxtest::RecordingGraphics g;
    EXPECT_TRUE(element.Draw(&g));
    const auto arrows = g.Find("DrawArrowShadow");
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ((std::vector<int>{arrows[0].args[0], arrows[0].args[1]}), c.tail);
    EXPECT_EQ(arrows[0].args[2], static_cast<int>(c.anchor.x + 0.5f));
    EXPECT_EQ(g.Count("DrawTextShadow"), 1u);
  }

  auto source = std::make_unique<GE_ArrowText>(view.container());
  source->SetText("Kept");
  source->SetCoordinates(TI_3Vec(10, 10, 0), TI_3Vec(90, 40, 0), TI_3Vec(200, 200, 0));
  std::unique_ptr<GE_Base> clone(source->Clone());
  auto* copy = static_cast<GE_ArrowText*>(clone.get());
  // The clone must own its parts: the source is destroyed before the clone is drawn, so a shared
  // arrow or text box would leave a dangling pointer.
  EXPECT_NE(copy->GetArrow(), source->GetArrow());
  EXPECT_NE(copy->GetTextBox(), source->GetTextBox());
  source.reset();
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(copy->Draw(&g));
  EXPECT_EQ(g.Find("DrawTextShadow").at(0).text, "Kept");
}
