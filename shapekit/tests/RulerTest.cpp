// Rulers (tick steps, label intervals, anchors, beginning values) and scale bars
// (lengths and units chosen from half the view, layout of the bar and its ticks).
#include <shapekit/GE_Ruler.h>

#include "ShapeFixture.h"

#include <memory>
#include <string>
#include <vector>

using shapetest::ShapeTest;
using shapetest::View;

TEST(RulerStep, StepFollowsTheSpan) {
  struct Case {
    float span, step;
  } cases[] = {{10, 1}, {40, 1}, {41, 5}, {99.9f, 5}, {100, 10}, {400, 10}, {401, 50}, {1000, 100}, {4000, 100}, {4001, 500}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(GE_Ruler::TickStep(c.span), c.step) << c.span;
}

TEST_F(ShapeTest, RulerTicksAndLabelsAlongTheBottom) {
  View view(TI_Mat(), 500, 300);
  view.manager.SetTextSize(10);
  GE_Ruler ruler(view.container());
  EXPECT_EQ(ruler.GetPriority(), -10);
  EXPECT_EQ(ruler.GetLayers(), 16);
  ruler.SetOriginalPosition(GE_DIR_BOTTOM);
  ruler.SetUnits("cm");
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(ruler.Draw(&g));
  const auto ticks = g.Find("DrawLineShadow");
  ASSERT_EQ(ticks.size(), 11u);  // 0 .. 10, 50 pixels apart
  EXPECT_EQ(ticks[0].args, (std::vector<int>{0, 300, 0, 285}));    // 15 pixels at a multiple of 10
  EXPECT_EQ(ticks[1].args, (std::vector<int>{50, 300, 50, 295}));  // 5 pixels
  EXPECT_EQ(ticks[5].args, (std::vector<int>{250, 300, 250, 290}));
  const auto labels = g.Find("DrawTextShadow");
  ASSERT_EQ(labels.size(), 3u);  // every fifth tick: 10 / 1 > 5
  EXPECT_EQ(labels[0].text, "0 cm");
  EXPECT_EQ(labels[1].text, "5 cm");
  EXPECT_EQ(labels[2].text, "10 cm");
  EXPECT_EQ(labels[1].args, (std::vector<int>{250, 285 - 10 + 0, 1}));
  // The end labels stay inside the view: the first starts at its tick, the last ends at it.
  EXPECT_EQ(labels[0].args, (std::vector<int>{0, 280 - 10, 0}));
  EXPECT_EQ(labels[2].args, (std::vector<int>{500, 280 - 10, 2}));

  // A negative span draws the same ticks and no labels.
  ruler.SetTotalSize(-10);
  g.Clear();
  ruler.Draw(&g);
  EXPECT_EQ(g.Count("DrawLineShadow"), 11u);
  EXPECT_EQ(g.Count("DrawTextShadow"), 0u);
}

TEST_F(ShapeTest, RulerBeginningValueAndVerticalDirection) {
  View view(TI_Mat(), 400, 100);
  GE_Ruler ruler(view.container());
  ruler.SetOriginalPosition(GE_DIR_LEFT);
  ruler.SetBeginningValue(2.5f);
  kxtest::RecordingGraphics g;
  ruler.Draw(&g);
  const auto ticks = g.Find("DrawLineShadow");
  ASSERT_FALSE(ticks.empty());
  // Values 3 .. 12 over 100 pixels (10 per unit), counted upward from the bottom.
  EXPECT_EQ(ticks.size(), 10u);
  EXPECT_EQ(ticks[0].args, (std::vector<int>{1, 95, 6, 95}));  // value 3, half a unit up
  EXPECT_EQ(ticks.back().args[1], 5);                           // value 12 near the top
  const auto labels = g.Find("DrawTextShadow");
  ASSERT_EQ(labels.size(), 2u);  // 5 and 10
  EXPECT_EQ(labels[0].text, "5 ");
  EXPECT_EQ(labels[0].args[2], 0);  // left edge: left-aligned

  std::unique_ptr<GE_Base> clone(ruler.Clone());
  auto* copy = static_cast<GE_Ruler*>(clone.get());
  EXPECT_FLOAT_EQ(copy->GetBeginningValue(), 0.0f);
  EXPECT_EQ(copy->GetOriginalDirection(), GE_DIR_LEFT);
}

TEST(ScaleLength, HalfViewChoosesLengthAndUnit) {
  struct Case {
    int half, length, subdivisions;
    const char* label;
  } cases[] = {{150, 100, 5, "10 cm"}, {35, 30, 3, "3 cm"}, {7, 5, 5, "5 mm"}, {15, 10, 5, "10 mm"},
               {0, 1, 5, "1 mm"},      {1, 1, 5, "1 mm"},   {99, 50, 5, "5 cm"}, {250, 200, 2, "20 cm"}};
  for (const Case& c : cases) {
    int length = 0, n = 0;
    std::string label;
    GE_Scale::ChooseLength(c.half, &length, &n, &label);
    EXPECT_EQ(length, c.length) << c.half;
    EXPECT_EQ(n, c.subdivisions) << c.half;
    EXPECT_EQ(label, c.label) << c.half;
  }
}

TEST_F(ShapeTest, ScaleBarLayout) {
  View view(TI_Mat(), 600, 400);
  view.manager.SetTextSize(10);
  GE_Scale scale(view.container());
  scale.SetOriginalPosition(GE_DIR_BOTTOM);
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(scale.Draw(&g));
  EXPECT_TRUE(g.Calls().empty());  // no pixel spacing, no scale

  view.manager.SetPixelSize(0.5f, 0.5f);
  scale.SetAdditionalText("uncalibrated");
  ASSERT_TRUE(scale.Draw(&g));
  const auto segments = g.Find("DrawSegmentsShadow");
  ASSERT_EQ(segments.size(), 1u);
  // Half the view is 150 mm: a 100 mm bar of 200 pixels, centred, 8 pixels above the
  // bottom, with five subdivisions and ticks of 200 / 50 = 4 pixels into the view.
  const std::vector<FWK::Point> points(segments[0].points.begin(), segments[0].points.end());
  ASSERT_EQ(points.size(), 2u + 12u);
  EXPECT_EQ(points[0].x, 200);
  EXPECT_EQ(points[0].y, 392);
  EXPECT_EQ(points[1].x, 400);
  const int expectedTicks[] = {400, 360, 320, 280, 240, 200};
  for (int k = 0; k <= 5; ++k) {
    EXPECT_EQ(points[2 + 2 * k].x, expectedTicks[k]);
    EXPECT_EQ(points[2 + 2 * k].y, 392);
    EXPECT_EQ(points[3 + 2 * k].y, 388);
  }
  const auto texts = g.Find("DrawTextShadow");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "10 cm");
  EXPECT_EQ(texts[0].args, (std::vector<int>{405, 392, 8}));
  EXPECT_EQ(texts[1].text, "uncalibrated");
  EXPECT_EQ(texts[1].font->GetColor(), 255u);
  EXPECT_EQ(texts[1].args, (std::vector<int>{395, 392, 2}));

  // A vertical scale on the left edge, at twice the zoom: 75 mm in half the view.
  View zoomed(shapetest::Scale(2.0f), 600, 300);
  zoomed.manager.SetTextSize(10);
  zoomed.manager.SetPixelSize(1.0f, 1.0f);
  GE_Scale left(zoomed.container());
  left.SetOriginalPosition(GE_DIR_LEFT);
  g.Clear();
  left.Draw(&g);
  const auto vertical = g.Find("DrawSegmentsShadow");
  ASSERT_EQ(vertical.size(), 1u);
  EXPECT_EQ(vertical[0].points.front().x, 8);
  EXPECT_EQ(vertical[0].points.front().y, 100);  // 50 mm = 100 pixels, from 100 to 200
  EXPECT_EQ(g.Find("DrawTextShadow").at(0).text, "5 cm");
}
