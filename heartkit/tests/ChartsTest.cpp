// The elements of the cardiac result graphs: the bar bound to a segment position, the
// bar chart bound to the selected segment, and the curves and rulers of the graphs.
#include <heartkit/Car_GE_Charts.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include <widgetkit/ZRMFC_Graphics.h>

#include "HeartFixture.h"
#include <testsupport/SurfaceFixture.h>

#include <memory>

using namespace hearttest;

namespace {

constexpr int kWidth = 400, kHeight = 200;

class CarChartsTest : public HeartTest {
 protected:
  void SetUp() override {
    HeartTest::SetUp();
    SetView(manager, TI_Mat(), kWidth, kHeight);
  }
  // A bar whose image x is a segment position from 0 to 100 across the view.
  Car_GE_Bar* AddPositionBar(int* position) {
    auto* bar = new Car_GE_Bar(manager.GetContainer());
    bar->SetImageToNormalizedScreenTrans(TI_Mat(0.01f, 1.0f, 1.0f));
    bar->SetQCASegmentPos(position);
    manager.AddElement(bar);
    return bar;
  }
  // Presses on the bar at screen x, drags it to x2 and releases.
  void Drag(int x, int x2) {
    manager.SetMode(GE_MODE_BAR);
    manager.MouseMove(POINT{x, 100});
    manager.LButtonDown(POINT{x, 100});
    manager.MouseMove(POINT{x2, 120});
    manager.LButtonUp(POINT{x2, 120});
  }
  GE_Manager manager;
};

TEST_F(CarChartsTest, BarShowsAndWritesTheOwnersPosition) {
  int position = 25;
  Car_GE_Bar* bar = AddPositionBar(&position);
  EXPECT_EQ(bar->GetVertex(0).GetCoordsMode(), GE_COORDS_IMAGE);
  EXPECT_FLOAT_EQ(bar->GetVertex(0).x, 25.0f);
  kxtest::RecordingGraphics g;
  bar->Draw(&g);
  ASSERT_EQ(g.Count("DrawLineShadow"), 1u);
  EXPECT_EQ(g.Find("DrawLineShadow")[0].args[0], 100) << "position 25 of 100 across 400 pixels";

  // The mouse at screen x lands on image x + 0.5, a quarter of it in segment units.
  struct Case {
    int toX;
    float vertexX;
    int written;
  };
  for (const Case& c : {Case{231, 57.875f, 57}, Case{-2, -0.375f, 0}, Case{399, 99.875f, 99}}) {
    const int from = static_cast<int>(bar->GetVertex(0).x * 4.0f);
    Drag(from, c.toX);
    EXPECT_NEAR(bar->GetVertex(0).x, c.vertexX, 1e-4f) << c.toX;
    EXPECT_EQ(position, c.written) << c.toX << ": truncated toward zero";
  }
}

TEST_F(CarChartsTest, CloneAndCopiesOfTheBar) {
  int position = 40;
  Car_GE_Bar* bar = AddPositionBar(&position);
  std::unique_ptr<GE_Base> clone(bar->Clone());
  auto* cloned = dynamic_cast<Car_GE_Bar*>(clone.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->GetQCASegmentPos(), nullptr);
  EXPECT_FLOAT_EQ(cloned->GetVertex(0).x, 40.0f) << "the clone keeps the geometry";
  cloned->Modify(GE_Vertex(TI_3Vec(300.5f, 50.0f, 0.0f), GE_COORDS_IMAGE));
  EXPECT_NEAR(cloned->GetVertex(0).x, 75.125f, 1e-4f);
  EXPECT_EQ(position, 40) << "a cloned bar no longer moves the owner's position";

  Car_GE_Bar copy(*bar);
  EXPECT_EQ(copy.GetQCASegmentPos(), &position);
  copy.Modify(GE_Vertex(TI_3Vec(80.5f, 50.0f, 0.0f), GE_COORDS_IMAGE));
  EXPECT_EQ(position, 20) << "a copy is bound like its original";
  EXPECT_TRUE(copy.IsKindOf("Car_GE_Bar"));
  EXPECT_TRUE(copy.IsKindOf("GE_Base"));

  // Unbound, a bar keeps its place and its drags write nowhere.
  Car_GE_Bar free(manager.GetContainer());
  free.SetQCASegmentPos(nullptr);
  free.Modify(GE_Vertex(TI_3Vec(100.5f, 50.0f, 0.0f), GE_COORDS_IMAGE));
  EXPECT_NEAR(free.TransformCoord(free.GetVertex(0), GE_COORDS_SCREEN).x, 100.5f, 1e-3f);
}

// Three bars of normalised heights 0.5, 0.25 and 0.75 from the top of the view.
Car_GE_BarChart* ThreeBars(GE_Manager& manager) {
  auto* chart = new Car_GE_BarChart(manager.GetContainer());
  for (float y : {0.5f, 0.25f, 0.75f}) chart->AddVertex(GE_Vertex(TI_3Vec(0.0f, y, 0.0f), GE_COORDS_IMAGE));
  manager.AddElement(chart);
  return chart;
}

TEST_F(CarChartsTest, BarChartLayoutAndTheSelectedSegment) {
  Car_GE_BarChart* chart = ThreeBars(manager);
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(chart->Draw(&g));
  const auto bars = g.Find("DrawRectangleShadow");
  ASSERT_EQ(bars.size(), 3u);
  // Each bar 88 % of its third of the width, from the bottom up to its height.
  const std::vector<std::vector<int>> layout = {{8, 200, 125, 100}, {141, 200, 259, 50}, {275, 200, 392, 150}};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bars[i].args, layout[i]) << bars[i].Describe();

  int segment = 42;
  bool changed = false;
  chart->Distance2(TI_3Vec(200, 150, 0), &changed);
  EXPECT_EQ(segment, 42) << "without a segment pointer nothing outside the chart changes";
  chart->SetSelectedSegment(&segment);
  struct Case {
    TI_3Vec point;
    int selected;
  };
  for (const Case& c : {Case{TI_3Vec(200, 150, 0), 1}, Case{TI_3Vec(30, 190, 0), 0}, Case{TI_3Vec(390, 160, 0), 2},
                        Case{TI_3Vec(200, 5, 0), -1}}) {
    chart->Distance2(c.point, &changed);
    EXPECT_EQ(segment, c.selected) << c.point.x << "," << c.point.y;
  }

  // Picking through the manager's mouse selects the segment under it.
  manager.SetMode(GE_MODE_BARCHART);
  manager.MouseMove(POINT{300, 180});
  EXPECT_EQ(segment, 2);
}

TEST_F(CarChartsTest, ResetRemovesTheCardiacGraphElementsOnly) {
  auto* plainBar = new GE_Bar(manager.GetContainer());
  auto* plainChart = new GE_BarChart(manager.GetContainer());
  auto* plainGraph = new GE_Graph(manager.GetContainer());
  auto* plainRuler = new GE_Ruler(manager.GetContainer());
  for (GE_Base* e : std::initializer_list<GE_Base*>{plainBar, new Car_GE_Bar(manager.GetContainer()), plainChart,
                                                    new Car_GE_BarChart(manager.GetContainer()), plainGraph,
                                                    new Car_GE_Graph(manager.GetContainer()), plainRuler,
                                                    new Car_GE_Ruler(manager.GetContainer())})
    manager.AddElement(e);
  manager.Reset();
  ASSERT_EQ(manager.GetElementsNumber(), 4);
  const GE_Base* kept[] = {plainBar, plainChart, plainGraph, plainRuler};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(manager.GetContainer()->GetElement(i), kept[i]) << i;
}

// The stenosis graph of a vessel analysis: the diameter curve and its reference, bars
// at the segment positions, a ruler along the bottom and one along the left edge.
TEST_F(CarChartsTest, StenosisGraphAxesAndCurves) {
  kxtest::Canvas canvas(kWidth, kHeight, RGB(0, 0, 0));
  manager.SetDC(canvas.dc());
  const TI_Mat normalising(1.0f / 100.0f, -1.0f / 5.0f, 1.0f);  // 100 samples, 5 mm up
  TI_Mat toView = normalising;
  toView.SetTranslation(0.0f, 1.0f, 0.0f);
  for (int k = 0; k < 2; ++k) {
    auto* curve = new Car_GE_Graph(manager.GetContainer());
    curve->SetImageToNormalizedScreenTrans(toView);
    for (int i = 0; i <= 100; i += 2) {
      const float d = k == 0 ? 3.0f - 1.6f * std::exp(-std::pow((i - 50) / 10.0f, 2.0f)) : 3.0f;
      curve->AddVertex(GE_Vertex(TI_3Vec(static_cast<float>(i), d, 0.0f), GE_COORDS_IMAGE));
    }
    curve->SetColor(GE_Color(k == 0 ? 0x0000FFFFu : 0x00808080u));
    manager.AddElement(curve);
  }
  int positions[4] = {20, 45, 55, 80};
  for (int& p : positions) {
    auto* bar = new Car_GE_Bar(manager.GetContainer());
    bar->SetImageToNormalizedScreenTrans(normalising);
    bar->SetQCASegmentPos(&p);
    bar->SetColor(GE_Color(0x000000FFu));
    manager.AddElement(bar);
  }
  auto* bottom = new Car_GE_Ruler(manager.GetContainer());
  bottom->SetOriginalPosition(GE_DIR_BOTTOM);
  bottom->SetTotalSize(100.0f);
  bottom->SetUnits("pt");
  auto* left = new Car_GE_Ruler(manager.GetContainer());
  left->SetOriginalPosition(GE_DIR_LEFT);
  left->SetTotalSize(5.0f);
  left->SetUnits("mm");
  manager.AddElement(bottom);
  manager.AddElement(left);

  kxtest::RecordingGraphics g;
  manager.Draw(&g);
  // Axes: ticks stand on the bottom edge and on the left edge, labelled with units.
  int bottomTicks = 0, leftTicks = 0;
  for (const auto& line : g.Find("DrawLineShadow")) {
    const auto& a = line.args;
    if (a[0] == a[2] && a[1] == kHeight && a[3] < kHeight) ++bottomTicks;
    if (a[1] == a[3] && a[0] == 1 && a[2] > 1) ++leftTicks;
  }
  EXPECT_EQ(bottomTicks, 11 + 0) << g.Dump();
  EXPECT_EQ(leftTicks, 6) << g.Dump();
  int mm = 0, pt = 0;
  for (const auto& text : g.Find("DrawTextShadow")) {
    mm += text.text.find(" mm") != std::string::npos;
    pt += text.text.find(" pt") != std::string::npos;
  }
  EXPECT_GT(mm, 0);
  EXPECT_GT(pt, 0);
  // Curves: one polyline each; bars: one vertical line each at their positions.
  EXPECT_EQ(g.Count("DrawPolylineShadow") + g.Count("DrawPolyline"), 2u) << g.Dump();

  ZRMFC_Graphics graphics(canvas.dc());
  manager.Draw(&graphics);
  canvas.Save("stenosis-graph");
  EXPECT_EQ(canvas.At(4 * 45, 100), RGB(255, 0, 0)) << "the bar at position 45";
}

}  // namespace
