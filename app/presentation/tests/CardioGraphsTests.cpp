// The cardiac graph objects without a window: the transform into a rectangle, the marks
// of the vessel profile and their drag, the bar under the mouse of the contraction chart,
// copies, and the drawing on a device context.
#include "CardioFixture.h"
#include <testsupport/SurfaceFixture.h>

#include <cstring>

namespace {

using namespace cardiotest;

TI_List Floats(const std::vector<float>& values) {
  TI_List l;
  for (size_t i = 0; i < values.size(); ++i) l.EndAdd(static_cast<short>(values[i]));
  l.floats = new float[values.size()];
  std::memcpy(l.floats, values.data(), values.size() * sizeof(float));
  l.floatCount = static_cast<int>(values.size());
  return l;
}

TI_List Shorts(const std::vector<int>& values) {
  TI_List l;
  for (int v : values) l.EndAdd(static_cast<short>(v));
  return l;
}

TI_2Vec Map(const TI_2Vec& p, const TI_Mat& m) { return p * m; }

TEST(CardioGraph, SetRectMapsTheDataRangeOntoTheRectangle) {
  struct Case {
    const char* name;
    TI_List data;
    int step;
    bool isFloat;
    float n, yMin, yMax;
  };
  const Case cases[] = {
      {"float pairs", Floats({1, 5, 3, 7}), 2, true, 2, 0, 9},
      {"signed shorts", Shorts({-4, 6, 2}), 1, false, 3, -4, 8},
  };
  const RECT rect{10, 20, 110, 120};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CQCAGraph g;
    g.SetData(k.data, k.step, k.isFloat);
    ASSERT_TRUE(g.SetRect(rect));
    EXPECT_FLOAT_EQ(g.xAxisEnd.x, k.n + 2);
    EXPECT_FLOAT_EQ(g.yAxisStart.y, k.yMin);
    EXPECT_FLOAT_EQ(g.yAxisEnd.y, k.yMax);
    // The top-left corner of the graph lands on the rectangle's, the bottom-right too.
    const TI_2Vec topLeft = Map(TI_2Vec(0, k.yMax), g.graphToDevice);
    const TI_2Vec bottomRight = Map(TI_2Vec(k.n + 2, k.yMin), g.graphToDevice);
    EXPECT_NEAR(topLeft.x, 10, 1e-4);
    EXPECT_NEAR(topLeft.y, 20, 1e-4);
    EXPECT_NEAR(bottomRight.x, 110, 1e-4);
    EXPECT_NEAR(bottomRight.y, 120, 1e-4);
    const TI_2Vec back = Map(TI_2Vec(60, 70), g.deviceToGraph) * g.graphToDevice;
    EXPECT_NEAR(back.x, 60, 1e-3);
    EXPECT_NEAR(back.y, 70, 1e-3);
  }
  // No data: false and nothing changed; values spanning no range: the zero matrix.
  CQCAGraph empty;
  empty.graphToDevice = TI_Mat(2.0f);
  EXPECT_FALSE(empty.SetRect(rect));
  EXPECT_FLOAT_EQ(empty.graphToDevice.m0, 2.0f);
  CQCAGraph flat;
  flat.SetData(Floats({3, 3, 3, 3}), 2, true);
  flat.graphToDevice = TI_Mat(2.0f);
  EXPECT_FALSE(flat.SetRect(rect));
  for (float v : flat.graphToDevice.m) EXPECT_EQ(v, 0.0f);
}

TEST(CardioGraph, MapColourComplementsOnlyTheInvertedColour) {
  CVGGraph g;
  EXPECT_EQ(g.MapColour(0x123456), 0x123456u);
  g.invertOn = 1;
  g.invertColour = 0xFFFFFF;
  EXPECT_EQ(g.MapColour(0xFFFFFF), 0u);
  EXPECT_EQ(g.MapColour(0x808080), 0x808080u);
}

// A profile of 11 pairs (no smoothed points of its own: k = 1) in a 240 x 130 rectangle.
class QCAGraphMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<float> v;
    for (int i = 0; i <= 10; ++i) {
      v.push_back(100.0f - 60.0f * std::exp(-(i - 5) * (i - 5) / 4.0f));
      v.push_back(90.0f);
    }
    graph.SetData(Floats(v), 2, true);
    ASSERT_TRUE(graph.SetRect(RECT{10, 22, 250, 152}));
    graph.SetMarkerPositions(2, 8, 0, 5);
  }
  int DeviceX(int marker) { return static_cast<int>(Map(graph.markers[marker][0], graph.graphToDevice).x); }
  CQCAGraph graph;
};

TEST_F(QCAGraphMarks, MarksStandAtTheirPositionsAndAreHitWithinTenPixels) {
  const int xs[4] = {2, 8, 0, 5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(graph.markers[i][0].x, static_cast<float>(xs[i]));
    EXPECT_FLOAT_EQ(graph.markers[i][0].y, 0.0f);
    EXPECT_FLOAT_EQ(graph.markers[i][1].y, graph.yAxisEnd.y);
  }
  const int x = DeviceX(3), y = 100;
  EXPECT_EQ(graph.HitMarker(x, y), 3);
  EXPECT_EQ(graph.HitMarker(x - 10, y), 3);
  EXPECT_EQ(graph.HitMarker(x + 10, y), -1) << "the right edge is excluded";
  EXPECT_EQ(graph.HitMarker(x, 10), -1) << "above the top of the mark";
  // A stenosis position beyond the data leaves the marks where they are.
  graph.SetMarkerPositions(1, 1, 1, 40);
  EXPECT_FLOAT_EQ(graph.markers[3][0].x, 5.0f);
}

TEST_F(QCAGraphMarks, DraggingAMarkMovesItToTheMouse) {
  const int y = 100;
  EXPECT_FALSE(graph.OnLButtonUp(0, y)) << "no drag to end";
  EXPECT_TRUE(graph.OnMouseMove(DeviceX(1), y));  // hover selects
  EXPECT_EQ(graph.selectedMarker, 1);
  EXPECT_FALSE(graph.OnMouseMove(DeviceX(1) + 1, y));
  EXPECT_FALSE(graph.OnLButtonUp(0, y));
  EXPECT_EQ(graph.selectedMarker, 1) << "a button-up without drag keeps the selection";
  ASSERT_TRUE(graph.OnLButtonDown(DeviceX(1), y));
  EXPECT_EQ(graph.dragState, 0);
  const int target = DeviceX(2) + 3;
  EXPECT_TRUE(graph.OnMouseMove(target, y));
  EXPECT_NEAR(graph.markers[1][0].x, Map(TI_2Vec(static_cast<float>(target), 0), graph.deviceToGraph).x, 1e-4);
  EXPECT_EQ(graph.markers[1][0].x, graph.markers[1][1].x);
  EXPECT_FALSE(graph.OnMouseMove(target, y + 5)) << "same x: no change";
  EXPECT_TRUE(graph.OnLButtonUp(target, y));
  EXPECT_EQ(graph.selectedMarker, -1);
  EXPECT_EQ(graph.dragState, -1);
  EXPECT_FALSE(graph.OnLButtonDown(0, 5)) << "nothing under the mouse";
}

TEST_F(QCAGraphMarks, CloneCarriesDataAxesAndMarksButNoContext) {
  kxtest::Canvas canvas(260, 160);
  graph.dc = canvas.dc();
  graph.title = "Profile";
  graph.gridOn = 1;
  graph.gridDivisionsX = 10;
  graph.invertOn = 1;
  graph.penWidth = 3;
  std::unique_ptr<CGraph> copy(graph.Clone());
  auto* qca = dynamic_cast<CQCAGraph*>(copy.get());
  ASSERT_NE(qca, nullptr);
  EXPECT_EQ(qca->dc, nullptr);
  EXPECT_EQ(qca->title, CString("Profile"));
  EXPECT_EQ(qca->gridOn, 1);
  EXPECT_EQ(qca->gridDivisionsX, 10);
  EXPECT_EQ(qca->invertOn, 0);
  EXPECT_EQ(qca->penWidth, 1);
  EXPECT_EQ(qca->data.GetFLen(), graph.data.GetFLen());
  EXPECT_FLOAT_EQ(qca->markers[3][0].x, 5.0f);
  EXPECT_FLOAT_EQ(qca->yAxisEnd.y, graph.yAxisEnd.y);
  for (float v : qca->graphToDevice.m) EXPECT_EQ(v, 0.0f);
}

TEST_F(QCAGraphMarks, DrawingShowsCurvesMarksAndArrowsOfTheSelectedMark) {
  kxtest::Canvas canvas(260, 160, RGB(50, 50, 50));
  graph.dc = canvas.dc();
  graph.gridOn = 1;
  graph.gridDivisionsX = 10;
  graph.gridDivisionsY = 6;
  graph.axisColour = 0xFFFFFF;
  graph.title = "QCA";
  graph.selectedMarker = 3;
  graph.Draw();
  canvas.Save("cardio_qca_graph_gdi");
  EXPECT_GT(canvas.Count(0x808080), 10) << "circular curve";
  EXPECT_GT(canvas.Count(0x4080FF), 10) << "densitometric curve";
  EXPECT_GT(canvas.Count(GetStenosisCenterColor()), 100) << "stenosis mark, two pixels wide";
  EXPECT_GT(canvas.Count(0x606460), 50) << "grid";
  // The double arrow of the selected mark: a horizontal stroke 10 pixels above its top.
  const int x = DeviceX(3);
  const int top = static_cast<int>(Map(graph.markers[3][1], graph.graphToDevice).y);
  EXPECT_EQ(canvas.At(x + 5, top - 10), GetStenosisCenterColor());
  // In a vessel-contour mode the marks are not drawn.
  CQCAGraph::SetContourModeQuery([] { return true; });
  kxtest::Canvas hidden(260, 160, RGB(50, 50, 50));
  graph.dc = hidden.dc();
  graph.Draw();
  CQCAGraph::SetContourModeQuery(nullptr);
  EXPECT_EQ(hidden.Count(GetStenosisCenterColor()), 0);
  // With the inverted curve the circular curve takes the complement of the inverted colour.
  kxtest::Canvas inverted(260, 160, RGB(50, 50, 50));
  graph.dc = inverted.dc();
  graph.invertCurve = true;
  graph.invertColour = 0x00FF00;
  graph.Draw();
  EXPECT_EQ(inverted.Count(0x808080), 0);
  EXPECT_GT(inverted.Count(0xFF00FF), 10);
}

TEST(CardioGraph, ASingleSamplePairDrawsOnePointPerCurve) {
  CQCAGraph g;
  g.SetData(Floats({4, 8}), 2, true);
  ASSERT_TRUE(g.SetRect(RECT{0, 0, 100, 100}));
  kxtest::Canvas canvas(100, 100, RGB(0, 0, 0));
  g.dc = canvas.dc();
  g.Draw();
  EXPECT_GE(canvas.Count(0x808080), 1);
  EXPECT_LE(canvas.Count(0x808080), 4);
  EXPECT_GE(canvas.Count(0x4080FF), 1);
  EXPECT_LE(canvas.Count(0x4080FF), 4);
}

TEST(CardioGraph, ContractionChartBarsSelectionAndZoneLabels) {
  CVGParam vg;
  AnalyseVentricle(vg);
  ASSERT_EQ(vg.contraction.GetLen(), 50);
  ASSERT_EQ(vg.zones.GetLen(), 15);
  CVGGraph g;
  g.SetData(vg.contraction, 1, false);
  g.zoneMarks = vg.zones;
  g.axisColour = 0xFFFFFF;
  ASSERT_TRUE(g.SetRect(RECT{15, 10, 400 - 25, 200 - 10}));
  // A bar whose box holds the point strictly; none on the base line's left end.
  int bar = -1;
  for (int i = 0; i < 50 && bar < 0; ++i)
    if (vg.contraction.GetFirst()[i] > 20) bar = i;
  ASSERT_GE(bar, 0) << vg.contraction.GetFirst()[0] << " " << vg.contraction.GetFirst()[25];
  const TI_2Vec mid = Map(TI_2Vec(bar + 0.5f, vg.contraction.GetFirst()[bar] / 2.0f), g.graphToDevice);
  EXPECT_EQ(g.HitBar(static_cast<int>(mid.x), static_cast<int>(mid.y)), bar);
  EXPECT_TRUE(g.OnMouseMove(static_cast<int>(mid.x), static_cast<int>(mid.y)));
  EXPECT_EQ(g.selectedBar, bar);
  EXPECT_FALSE(g.OnLButtonUp(static_cast<int>(mid.x), static_cast<int>(mid.y)));
  // Over no bar: true once (the selection goes), then false.
  EXPECT_TRUE(g.OnMouseMove(1, 1));
  EXPECT_EQ(g.selectedBar, -1);
  EXPECT_FALSE(g.OnMouseMove(2, 1));
  EXPECT_TRUE(g.OnLButtonDown(static_cast<int>(mid.x), static_cast<int>(mid.y)));

  kxtest::Canvas canvas(400, 200, RGB(50, 50, 50));
  g.dc = canvas.dc();
  g.Draw();
  canvas.Save("cardio_vg_graph_gdi");
  EXPECT_GT(canvas.Count(0x787878), 500) << "bar fill";
  EXPECT_GT(canvas.Count(0x646464), 100) << "bar outlines";
  EXPECT_GT(canvas.Count(255), 20) << "the selected bar in red";
  // The zone labels stand on the x axis in the axis colour (white).
  const int axisY = static_cast<int>(Map(TI_2Vec(0, 0), g.graphToDevice).y);
  int white = 0;
  for (int y = axisY - 14; y < axisY - 1; ++y)
    for (int x = 0; x < 400; ++x) white += canvas.At(x, y) == 0xFFFFFF;
  EXPECT_GT(white, 40);

  // A copy carries the zones; the copy's own context is null.
  std::unique_ptr<CGraph> copy(g.Clone());
  auto* vgCopy = dynamic_cast<CVGGraph*>(copy.get());
  ASSERT_NE(vgCopy, nullptr);
  EXPECT_EQ(vgCopy->zoneMarks.GetLen(), 15);
  EXPECT_EQ(vgCopy->data.GetLen(), 50);
  EXPECT_EQ(vgCopy->dc, nullptr);
}

}  // namespace
