// Text boxes (justification, rotation, frame), corner texts (stacking, room, shortening),
// the tooltip kept inside the view and the "No Data" message.
#include <shapekit/GE_Line.h>
#include <shapekit/GE_TextBox.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_VolData.h>

#include "ShapeFixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using shapetest::Px;
using shapetest::ShapeTest;
using shapetest::View;

namespace {

// Texts 10 pixels per character and 12 high, whatever the font.
class FixedWidthGraphics : public kxtest::RecordingGraphics {
 public:
  void GetTextExtent(int* width, int* height, const char* text, FWK::GFont* font) override {
    kxtest::RecordingGraphics::GetTextExtent(width, height, text, font);
    *width = 10 * static_cast<int>(std::strlen(text ? text : ""));
    *height = 12;
  }
};

}  // namespace

TEST_F(ShapeTest, TextBoxAnchorsByJustificationAndTurns) {
  struct Case {
    TI_3Vec c0, c1;
    int justification;
    std::vector<int> args;  // x, y, flags
    int angle;
  } cases[] = {
      {TI_3Vec(100, 100, 0), TI_3Vec(300, 200, 0), 0, {100, 100, 0}, 0},
      {TI_3Vec(100, 100, 0), TI_3Vec(300, 200, 0), 26, {300, 150, 6}, 0},   // middle of the right edge
      {TI_3Vec(100, 100, 0), TI_3Vec(300, 200, 0), 6, {200, 100, 1}, 0},
      {TI_3Vec(100, 100, 0), TI_3Vec(300, 200, 0), 10, {300, 200, 10}, 0},
      {TI_3Vec(100, 200, 0), TI_3Vec(300, 100, 0), 0, {100, 200, 0}, 900},  // corner 1 up and right
      {TI_3Vec(300, 200, 0), TI_3Vec(100, 100, 0), 0, {300, 200, 0}, 1800},
      {TI_3Vec(300, 100, 0), TI_3Vec(100, 200, 0), 2, {300, 200, 2}, 2700},
  };
  View view;
  for (const Case& c : cases) {
    GE_BoundingBoxText box(view.container());
    box.SetText("Label");
    box.SetCoordinates(c.c0, c.c1);
    box.SetJustification(c.justification);
    kxtest::RecordingGraphics g;
    EXPECT_TRUE(box.Draw(&g));
    const auto texts = g.Find("DrawTextShadow");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].args, c.args) << c.justification;
    EXPECT_EQ(texts[0].font->GetAngle(), c.angle);
    EXPECT_EQ(g.Count("DrawRectangle"), 0u);
  }
}

TEST_F(ShapeTest, TextBoxFrameAndMissingText) {
  View view;
  GE_BoundingBoxText box(view.container());
  box.SetCoordinates(TI_3Vec(10, 20, 0), TI_3Vec(110, 70, 0));
  box.SetBoundingBoxVisible(true);
  box.SetVerticesVisibility(true);
  kxtest::RecordingGraphics g;
  EXPECT_FALSE(box.Draw(&g));
  EXPECT_TRUE(g.Calls().empty());  // no frame, no handles without a text
  box.SetText("x");
  EXPECT_TRUE(box.Draw(&g));
  EXPECT_EQ(g.Find("DrawRectangle").at(0).args, (std::vector<int>{110, 70, 10, 20}));
  std::unique_ptr<GE_Base> clone(box.Clone());
  auto* copy = static_cast<GE_BoundingBoxText*>(clone.get());
  EXPECT_STREQ(copy->GetText(), "x");
  EXPECT_TRUE(copy->IsBoundingBoxVisible());
  box.SetText(nullptr);
  EXPECT_EQ(box.GetText(), nullptr);
  EXPECT_STREQ(copy->GetText(), "x");
  box.Modify(GE_Vertex(TI_3Vec(500, 500, 0), GE_COORDS_SCREEN));
  EXPECT_FLOAT_EQ(box.GetImageCoords(0).x, 10.0f);
}

TEST_F(ShapeTest, CornerTextsStackPerAnchor) {
  View view(TI_Mat(), 800, 600);
  view.manager.SetTextSize(20);
  auto* first = new GE_StaticText(view.container(), GE_DIR_TOPLEFT, false);
  auto* second = new GE_StaticText(view.container(), GE_DIR_TOPLEFT, false);
  auto* bottom = new GE_StaticText(view.container(), GE_DIR_BOTTOMRIGHT, false);
  auto* centre = new GE_StaticText(view.container(), GE_DIR_TOP, false);
  first->SetText("Patient");
  second->SetText("Study");
  bottom->SetText("W 400 L 40");
  centre->SetText("Top");
  for (GE_Base* e : std::initializer_list<GE_Base*>{first, second, bottom, centre}) view.manager.AddElement(e);
  kxtest::RecordingGraphics g;
  view.manager.Draw(&g);
  const auto texts = g.Find("DrawTextShadow");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].args, (std::vector<int>{4, 4, 0}));
  EXPECT_EQ(texts[1].args, (std::vector<int>{4, 26, 0}));
  EXPECT_EQ(texts[2].args, (std::vector<int>{796, 600 - 4 - 20, 2}));
  EXPECT_EQ(texts[3].args, (std::vector<int>{400, 4, 1}));
  // The counters start again at every drawing.
  g.Clear();
  view.manager.Draw(&g);
  EXPECT_EQ(g.Find("DrawTextShadow")[1].args[1], 26);

  // Plain text without the shade.
  second->EnableTextBlackShade(false);
  g.Clear();
  view.manager.Draw(&g);
  EXPECT_EQ(g.Find("DrawText").at(0).text, "Study");
}

TEST_F(ShapeTest, CornerTextWithoutRoomIsNotDrawn) {
  View view(TI_Mat(), 800, 60);
  view.manager.SetTextSize(20);
  GE_StaticText* texts[3];
  for (auto*& t : texts) {
    t = new GE_StaticText(view.container(), GE_DIR_TOPLEFT, false);
    t->SetText("line");
    view.manager.AddElement(t);
  }
  kxtest::RecordingGraphics g;
  view.manager.Draw(&g);
  // Tops 4 and 26 fit under 60 - 20; the third (48) does not, and leaves the counter.
  EXPECT_EQ(g.Count("DrawTextShadow"), 2u);
  EXPECT_EQ(view.container()->GetCounters()[29 + GE_DIR_TOPLEFT], 44);
}

TEST_F(ShapeTest, CornerTextIsShortenedToTheView) {
  View view(TI_Mat(), 501, 600);
  GE_StaticText text(view.container(), GE_DIR_TOPLEFT, false);
  text.SetText(std::string(100, 'a'));
  FixedWidthGraphics g;
  text.Draw(&g);
  EXPECT_EQ(g.Find("DrawTextShadow").at(0).text, std::string(47, 'a') + "...");
  EXPECT_EQ(text.GetText(), std::string(100, 'a'));
  text.SetText(std::string(50, 'b'));  // 500 pixels fit in 500
  g.Clear();
  text.Draw(&g);
  EXPECT_EQ(g.Find("DrawTextShadow").at(0).text, std::string(50, 'b'));
  text.SetTextExtent(0.5f);
  g.Clear();
  text.Draw(&g);
  EXPECT_EQ(g.Find("DrawTextShadow").at(0).text, std::string(22, 'b') + "...");

  std::unique_ptr<GE_Base> clone(text.Clone());
  auto* copy = static_cast<GE_StaticText*>(clone.get());
  EXPECT_EQ(copy->GetText(), std::string(50, 'b'));
  EXPECT_FLOAT_EQ(copy->GetTextExtent(), 0.5f);
  EXPECT_EQ(copy->GetOriginalDirection(), GE_DIR_TOPLEFT);
}

TEST_F(ShapeTest, TooltipStaysInsideTheView) {
  struct Case {
    TI_3Vec at;
    std::vector<int> args;
    int chars;
  } cases[] = {{TI_3Vec(100, 100, 0), {100, 100, 0}, 5},
               {TI_3Vec(390, 295, 0), {350, 288, 0}, 5},  // pushed left and up
               {TI_3Vec(390, 295, 0), {0, 288, 0}, 60}};  // wider than the view: starts at 0
  for (const Case& c : cases) {
    View view(TI_Mat(), 400, 300);
    view.manager.SetMode(GE_MODE_LINE);
    auto* line = new GE_Line(view.container(), GE_MODE_LINE);
    for (int i = 0; i < line->GetNImageCoords(); ++i) line->SetImageCoords(i, c.at);
    line->SetInformation(std::string(static_cast<size_t>(c.chars), 'i').c_str());
    view.manager.AddElement(line);
    ASSERT_TRUE(view.manager.SetActiveElement(Px(static_cast<int>(c.at.x), static_cast<int>(c.at.y))));
    GE_Tooltip tooltip(view.container());
    EXPECT_EQ(tooltip.GetPriority(), 4000);
    FixedWidthGraphics g;
    EXPECT_TRUE(tooltip.Draw(&g));
    EXPECT_EQ(g.Find("DrawTextShadow").at(0).args, c.args);
  }
  View empty;
  GE_Tooltip tooltip(empty.container());
  kxtest::RecordingGraphics g;
  EXPECT_FALSE(tooltip.Draw(&g));
}

TEST_F(ShapeTest, NoDataMessageGoesWithAVolume) {
  View view(TI_Mat(), 800, 600);
  view.manager.SetTextSize(10);
  GE_NoDataMessage message(view.container());
  EXPECT_FALSE(message.IsInteractive());
  EXPECT_FALSE(message.IsResettable());
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(message.Draw(&g));
  const auto texts = g.Find("DrawTextShadow");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "No Data");
  EXPECT_EQ(texts[0].args, (std::vector<int>{400, 281, 1}));  // (0.5, 0.46) of the view, 5 down
  EXPECT_EQ(texts[0].font->GetColor(), 0x555555u);
  EXPECT_EQ(texts[0].font->GetSize(), 20u);  // twice the text size

  TI_Box box(4, 4, 4);
  TI_VolData volume(&box);
  view.manager.SetVolData(&volume);
  g.Clear();
  EXPECT_FALSE(message.Draw(&g));
  EXPECT_TRUE(g.Calls().empty());
  view.manager.SetVolData(nullptr);

  std::unique_ptr<GE_Base> clone(message.Clone());
  EXPECT_FALSE(clone->GetDisplayedFlag());
}
