// Zones: the mapping into the zone rectangle, the cursor bar (drawing, drag, picking),
// the bar chart (layout, highlight under the mouse), the curve and the result columns.
#include <shapekit/GE_Zone.h>

#include <imagebank/CGInfoText.h>

#include "ShapeFixture.h"

#include <memory>
#include <set>
#include <vector>

using shapetest::Px;
using shapetest::ShapeTest;
using shapetest::View;

namespace {

// The chart is created with new, handed to the view's manager and never deleted by the tests; the
// returned pointer is only for calling it directly.
GE_BarChart* ThreeBars(View& view) {
  auto* chart = new GE_BarChart(view.container());
  // Normalised heights: 0.5, 0.25 and 0.75 of the view from the top.
  const float ys[] = {0.5f, 0.25f, 0.75f};
  // Every vertex has x = 0, so the separate bar positions the layout test expects come from the
  // order of adding, not from x.
  for (float y : ys) chart->AddVertex(GE_Vertex(TI_3Vec(0.0f, y, 0.0f), GE_COORDS_IMAGE));
  view.manager.AddElement(chart);
  return chart;
}

}  // namespace

TEST_F(ShapeTest, ZoneMapsThroughItsRectangle) {
  View view(TI_Mat(), 1000, 500);
  GE_Bar bar(view.container());
  // Scales x by 0.1 and y by 0.5, so the point (5, 1) below becomes 0.5 on both axes before the
  // limits place it in the zone.
  bar.SetImageToNormalizedScreenTrans(TI_Mat(0.1f, 0.5f, 1.0f));
  bar.SetImageXLimits(0.2f, 0.6f);
  bar.SetImageYLimits(0.1f, 0.9f);
  const TI_3Vec s = TI_3Vec(5.0f, 1.0f, 0.0f) * bar.GetI2SMat();
  EXPECT_FLOAT_EQ(s.x, 400.0f);  // 0.5 across the zone: 0.2 + 0.5 x 0.4 of 1000
  EXPECT_FLOAT_EQ(s.y, 250.0f);  // 0.5 down the zone: 0.1 + 0.5 x 0.8 of 500
  const TI_3Vec back = s * bar.GetS2IMat();
  EXPECT_NEAR(back.x, 5.0f, 1e-4f);
  EXPECT_NEAR(back.y, 1.0f, 1e-4f);
  EXPECT_FALSE(bar.IsResettable());
}

TEST_F(ShapeTest, CursorBarDrawsAcrossTheZoneAndDrags) {
  View view(TI_Mat(), 400, 200);
  auto* bar = new GE_Bar(view.container());
  bar->SetImageYLimits(0.1f, 0.9f);
  view.manager.AddElement(bar);
  kxtest::RecordingGraphics g;
  bar->Draw(&g);
  // The untouched bar stands at the middle of the 400-pixel width, x = 200, and runs from 0.1 to
  // 0.9 of the height 200, that is from 20 to 180.
  EXPECT_EQ(g.Find("DrawLineShadow").at(0).args, (std::vector<int>{200, 20, 200, 180}));
  EXPECT_EQ(g.Count("DrawSegmentsShadow"), 0u);

  // Hover, press and drag through the manager: the bar follows the mouse.
  view.manager.SetMode(GE_MODE_LINE);
  // The mouse is 5 pixels beside the bar but 40 above its vertex at y = 100; the hover succeeds
  // because the distance along the bar does not count.
  EXPECT_TRUE(view.manager.MouseMove(Px(205, 60)));
  EXPECT_EQ(view.manager.GetActive(), bar);
  g.Clear();
  bar->Draw(&g);
  const auto arrows = g.Find("DrawSegmentsShadow");
  ASSERT_EQ(arrows.size(), 1u);
  const std::vector<FWK::Point> p(arrows[0].points.begin(), arrows[0].points.end());
  // Guards the indexing below. The points from index 0 belong to the right of the bar and those
  // from index 6 mirror them: 230 and 210 lie 30 and 10 pixels from x = 200, as do 170 and 190.
  ASSERT_EQ(p.size(), 12u);
  EXPECT_EQ(p[0].x, 230);
  EXPECT_EQ(p[1].x, 210);
  EXPECT_EQ(p[6].x, 170);
  EXPECT_EQ(p[7].x, 190);
  EXPECT_EQ(p[0].y, 100);
  EXPECT_TRUE(view.manager.LButtonDown(Px(205, 60)));
  EXPECT_TRUE(view.manager.MouseMove(Px(300, 70)));
  view.manager.LButtonUp(Px(300, 70));
  // Still one element: the press took hold of the existing bar and added nothing, although a
  // drawing mode is set.
  EXPECT_EQ(view.manager.GetElementsNumber(), 1);
  const GE_Vertex v = bar->GetVertex(0);
  EXPECT_EQ(v.GetCoordsMode(), GE_COORDS_VIEW_FRACTION);
  // The vertex lands on the centre of the mouse's pixel, hence 300.5; the 5 pixels between press
  // and bar are not kept as an offset.
  EXPECT_NEAR(v.x, 300.5f / 400.0f, 1e-5f);
  EXPECT_NEAR(v.y, 70.5f / 200.0f, 1e-5f);
}

TEST_F(ShapeTest, CursorBarPicksAcrossItsDirection) {
  View view(TI_Mat(), 400, 200);
  GE_Bar bar(view.container());  // vertex at (200, 100)
  bool changed = false;
  EXPECT_FLOAT_EQ(bar.Distance2(TI_3Vec(210, 10, 0), &changed), 100.0f);  // only x counts
  EXPECT_EQ(bar.GetActiveVertexIndex(), 0);
  // Reset by hand before the call, so that a true left by the previous one cannot satisfy the
  // check.
  changed = false;
  // 40 pixels off would give 1600 if measured; a miss answers 226 instead and drops the active
  // vertex. The bar chart answers a miss with the same value.
  EXPECT_FLOAT_EQ(bar.Distance2(TI_3Vec(240, 100, 0), &changed), 226.0f);
  EXPECT_TRUE(changed);
  EXPECT_EQ(bar.GetActiveVertexIndex(), -1);
  bar.SetHorizontal(true);
  // 105 against the vertex's y of 100 gives 5 squared; the 190 pixels in x are ignored.
  EXPECT_FLOAT_EQ(bar.Distance2(TI_3Vec(390, 105, 0), &changed), 25.0f);  // only y counts
  kxtest::RecordingGraphics g;
  bar.Draw(&g);
  EXPECT_EQ(g.Find("DrawLineShadow").at(0).args, (std::vector<int>{200, 0, 200, 200}));  // still vertical
  // The source is horizontal at this point, so the check shows that Clone does not carry the flag
  // over.
  std::unique_ptr<GE_Base> clone(bar.Clone());
  EXPECT_FALSE(static_cast<GE_Bar*>(clone.get())->IsHorizontal());
}

TEST_F(ShapeTest, BarChartLayoutAndHighlight) {
  View view(TI_Mat(), 300, 200);
  GE_BarChart* chart = ThreeBars(view);
  chart->SetCurPenProperties(GE_Color(0x000080u), 1);
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(chart->Draw(&g));
  const auto bars = g.Find("DrawRectangleShadow");
  ASSERT_EQ(bars.size(), 3u);
  // Arguments are left, bottom, right, top. Each bar has a 100-pixel slot of the 300 with 6 pixels
  // free on both sides, and its top is y times 200, so a smaller y makes a taller bar.
  EXPECT_EQ(bars[0].args, (std::vector<int>{6, 200, 94, 100}));
  EXPECT_EQ(bars[1].args, (std::vector<int>{106, 200, 194, 50}));
  EXPECT_EQ(bars[2].args, (std::vector<int>{206, 200, 294, 150}));
  EXPECT_EQ(bars[2].brush->GetColor(), 0x000080u);

  // Between the first two bars, nearer the second.
  bool changed = false;
  // x = 102 is 4 pixels from the second bar's left edge at 106 and 8 from the first one's right
  // edge at 94, so the answer is 4 squared.
  EXPECT_NEAR(chart->Distance2(TI_3Vec(102, 150, 0), &changed), 16.0f, 1e-3f);
  EXPECT_TRUE(changed);
  EXPECT_EQ(chart->GetActiveVertexIndex(), 1);
  g.Clear();
  chart->Draw(&g);
  const auto lit = g.Find("DrawRectangleShadow");
  EXPECT_EQ(lit[0].brush->GetColor(), 0x000080u);
  // Per channel, rounded down: 0x00 goes to 127 (0x7F) and 0x80 to 191 (0xBF).
  EXPECT_EQ(lit[1].brush->GetColor(), 0x7F7FBFu);  // half-way to white
  changed = false;
  // One pixel further the same bar is still nearest; the flag reports a change of highlight, not
  // that one exists.
  chart->Distance2(TI_3Vec(103, 150, 0), &changed);
  EXPECT_FALSE(changed);

  // Away from every bar: the highlight goes, once.
  changed = false;
  // x = 150 is within the second bar's width, but y = 10 is 40 pixels above its top at 50.
  EXPECT_FLOAT_EQ(chart->Distance2(TI_3Vec(150, 10, 0), &changed), 226.0f);
  EXPECT_TRUE(changed);
  EXPECT_EQ(chart->GetActiveVertexIndex(), -1);
  changed = false;
  chart->Distance2(TI_3Vec(150, 5, 0), &changed);
  EXPECT_FALSE(changed);

  // Two bars draw only the handles of the base.
  GE_BarChart two(view.container());
  two.AddVertex(GE_Vertex(TI_3Vec(0, 0.5f, 0), GE_COORDS_IMAGE));
  two.AddVertex(GE_Vertex(TI_3Vec(0, 0.5f, 0), GE_COORDS_IMAGE));
  g.Clear();
  two.Draw(&g);
  EXPECT_EQ(g.Count("DrawRectangleShadow"), 0u);
}

TEST_F(ShapeTest, GraphDrawsACurveAndIsNotPicked) {
  View view(TI_Mat(), 100, 100);
  auto* graph = new GE_Graph(view.container());
  EXPECT_FALSE(graph->IsInteractive());
  for (int i = 0; i < 2; ++i) graph->AddVertex(GE_Vertex(TI_3Vec(0.1f * i, 0.5f, 0), GE_COORDS_IMAGE));
  view.manager.AddElement(graph);
  kxtest::RecordingGraphics g;
  graph->Draw(&g);
  // Two points are too few for a curve; the third one below makes it appear.
  EXPECT_EQ(g.Count("DrawPolylineShadow"), 0u);
  graph->AddVertex(GE_Vertex(TI_3Vec(0.5f, 0.2f, 0), GE_COORDS_IMAGE));
  g.Clear();
  graph->Draw(&g);
  const auto curve = g.Find("DrawPolylineShadow");
  ASSERT_EQ(curve.size(), 1u);
  const std::vector<FWK::Point> p(curve[0].points.begin(), curve[0].points.end());
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1].x, 10);
  EXPECT_EQ(p[2].x, 50);
  EXPECT_EQ(p[2].y, 20);
  view.manager.SetMode(GE_MODE_LINE);
  // This is exactly the curve's second vertex, (0.1, 0.5) of 100 pixels, so nothing active means
  // that the graph refuses picking, not that the mouse was too far away.
  view.manager.MouseMove(Px(10, 50));
  EXPECT_EQ(view.manager.GetActive(), nullptr);
}

TEST_F(ShapeTest, TextResultFlowsIntoColumns) {
  // The height is kept small on purpose of the column check: 13 lines of size 12 or more need at
  // least 156 pixels, and there are 120.
  View view(TI_Mat(), 800, 120);
  view.manager.SetTextSize(12);
  auto* result = new GE_TextResult(view.container());
  CGInfoTextArray lines;
  for (int i = 0; i < 12; ++i) lines.Add("Area", 0x0000FF, "12.5", 0x00FF00, "mm", 0xFF0000);
  lines.Add(nullptr);  // refused: the list holds no null
  lines.Add("Count", 0xFFFFFF, nullptr, 0, nullptr, 0);
  result->SetResults(&lines);
  view.manager.AddElement(result);
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(result->Draw(&g));
  const auto texts = g.Find("DrawTextShadow");
  ASSERT_EQ(texts.size(), 12u * 3u + 1u);  // the last line has only its label
  // The colon is added when drawing; the line was stored as "Area".
  EXPECT_EQ(texts[0].text, "Area:");
  EXPECT_EQ(texts[0].font->GetColor(), 0x0000FFu);
  EXPECT_EQ(texts[1].text, "12.5");
  EXPECT_EQ(texts[1].args[2], 2);  // value right-aligned
  EXPECT_EQ(texts[2].args[2], 0);
  EXPECT_EQ(texts.back().text, "Count:");
  std::set<int> columns;
  int tops = 0;
  for (const auto& t : texts) {
    // Only labels end in a colon, so each line is counted once, by its label's x and y.
    if (t.text.back() != ':') continue;
    columns.insert(t.args[0]);
    if (t.args[1] == 0) ++tops;
  }
  EXPECT_GT(columns.size(), 1u);  // more lines than fit one column
  EXPECT_EQ(tops, static_cast<int>(columns.size()));  // each column starts at the top
  EXPECT_GE(texts[0].font->GetSize(), 12u);

  // Copies carry the lines, and the container's reset removes the element.
  std::unique_ptr<GE_Base> clone(result->Clone());
  // 12 "Area" lines and "Count"; the refused null is not counted.
  EXPECT_EQ(static_cast<GE_TextResult*>(clone.get())->GetResults()->GetSize(), 13);
  view.manager.Reset();
  EXPECT_EQ(view.manager.GetElementsNumber(), 0);
}
