// Caliper, distance ratio and orthogonal distance, built through the manager by the
// clicks a user makes.
#include <shapekit/GE_Measure.h>

#include "ShapeFixture.h"

#include <memory>

using shapetest::Click;
using shapetest::HalfPixel;
using shapetest::Px;
using shapetest::ShapeTest;
using shapetest::View;

TEST_F(ShapeTest, CaliperBuiltInThreeSteps) {
  for (bool pixelSize : {true, false}) {
    View view(HalfPixel());
    GE_Manager& m = view.manager;
    if (pixelSize) m.SetPixelSize(0.5f, 0.5f);
    m.SetMode(GE_MODE_CALIPER);
    // Base line: press at its end (100, 0) + offset, drag to (0, 0).
    m.LButtonDown(Px(200, 100));
    m.MouseMove(Px(100, 100));
    m.LButtonUp(Px(100, 100));
    auto* caliper = dynamic_cast<GE_Caliper*>(m.GetActive());
    ASSERT_NE(caliper, nullptr);
    EXPECT_EQ(caliper->GetStepsLeft(), 1);
    kxtest::RecordingGraphics g;
    m.MouseMove(Px(160, 80));  // first measuring point follows
    caliper->Draw(&g);
    EXPECT_EQ(g.Count("DrawTextShadow"), 0u);
    Click(m, Px(160, 80));
    EXPECT_EQ(caliper->GetStepsLeft(), 0);
    m.MouseMove(Px(110, 130));
    Click(m, Px(110, 130));
    EXPECT_FALSE(m.IsSpecialMode());
    ASSERT_EQ(m.GetElementsNumber(), 1);
    EXPECT_EQ(caliper->GetLengthText(), pixelSize ? "25.0 mm" : "50 px");
    g.Clear();
    m.Draw(&g);
    ASSERT_EQ(g.Count("DrawSegmentsShadow"), 1u);
    const auto segments = g.Find("DrawSegmentsShadow")[0].points;
    ASSERT_EQ(segments.size(), 6u);
    std::vector<std::pair<int, int>> pts;
    for (const auto& p : segments) pts.emplace_back(p.x, p.y);
    EXPECT_EQ(pts, (std::vector<std::pair<int, int>>{{111, 131}, {111, 101}, {161, 81}, {161, 101}, {101, 101}, {201, 101}}));
    ASSERT_EQ(g.Count("DrawTextShadow"), 1u);
    EXPECT_EQ(g.Find("DrawTextShadow")[0].text, caliper->GetLengthText());
    EXPECT_EQ(g.Find("DrawTextShadow")[0].args[2], 5);
  }
}

TEST_F(ShapeTest, CaliperSnapsAndHidesItsTextWhenTooShort) {
  struct Case {
    float dx, dy;
    bool horizontal;
  } cases[] = {{30, -10, true}, {10, -30, false}, {20, -20, false}};
  for (const Case& c : cases) {
    View view;
    view.manager.SetCtrlState(true);
    GE_Caliper caliper(view.container());
    GE_Vertex press(TI_3Vec(100, 100, 0), GE_COORDS_IMAGE);
    caliper.Init(press);
    caliper.SetActiveVertexIndex(0);
    caliper.Modify(GE_Vertex(TI_3Vec(100 + c.dx, 100 + c.dy, 0), GE_COORDS_IMAGE));
    if (c.horizontal) {
      EXPECT_FLOAT_EQ(caliper.GetVertex(0).y, 100.0f);
    } else {
      EXPECT_FLOAT_EQ(caliper.GetVertex(0).x, 100.0f);
    }
    EXPECT_FLOAT_EQ(caliper.GetVertex(1).x, (caliper.GetVertex(0).x + 100.0f) / 2);
  }
  View view;
  GE_Caliper caliper(view.container());
  GE_Vertex press(TI_3Vec(100, 100, 0), GE_COORDS_IMAGE);
  caliper.Init(press);
  caliper.SetDefMode();
  caliper.SetDefMode();
  kxtest::RecordingGraphics g;
  caliper.Draw(&g);
  EXPECT_EQ(g.Count("DrawTextShadow"), 0u);
  EXPECT_EQ(g.Find("DrawSegmentsShadow")[0].points.size(), 2u);
  // Handles near the base line, a degenerate measuring segment counts as its middle.
  GE_Vertex near(TI_3Vec(140, 100, 0), GE_COORDS_SCREEN);
  EXPECT_TRUE(caliper.TestVertexVisibility(near));
  GE_Vertex far(TI_3Vec(300, 300, 0), GE_COORDS_SCREEN);
  EXPECT_TRUE(caliper.TestVertexVisibility(far));
  std::unique_ptr<GE_Base> clone(caliper.Clone());
  EXPECT_EQ(static_cast<GE_Caliper*>(clone.get())->GetStepsLeft(), 0);
}

TEST_F(ShapeTest, DistanceRatioOfTwoSegments) {
  for (bool pixelSize : {true, false}) {
    View view(HalfPixel());
    GE_Manager& m = view.manager;
    if (pixelSize) m.SetPixelSize(0.5f, 0.5f);
    m.SetMode(GE_MODE_DISTANCERATIO);
    m.LButtonDown(Px(100, 100));
    m.MouseMove(Px(130, 140));
    m.LButtonUp(Px(130, 140));
    auto* ratio = dynamic_cast<GE_DistanceRatio*>(m.GetActive());
    ASSERT_NE(ratio, nullptr);
    EXPECT_EQ(m.GetSpecialElement(), ratio);
    // Segment b: a press away from segment a reaches the ratio as the special element.
    m.MouseMove(Px(400, 300));
    m.LButtonDown(Px(400, 300));
    EXPECT_EQ(ratio->GetStepsLeft(), 1);
    EXPECT_EQ(m.GetElementsNumber(), 1);
    m.MouseMove(Px(400, 325));
    m.LButtonUp(Px(400, 325));
    EXPECT_EQ(ratio->GetStepsLeft(), 0);
    EXPECT_EQ(m.GetSpecialElement(), nullptr);
    EXPECT_FALSE(m.IsSpecialMode());
    ASSERT_EQ(m.GetElementsNumber(), 1);
    EXPECT_EQ(ratio->GetTextA(), pixelSize ? "a = 25.0 mm" : "a = 50.0 px");
    EXPECT_EQ(ratio->GetTextB(), pixelSize ? "b = 12.5 mm" : "b = 25.0 px");
    EXPECT_EQ(ratio->GetRatioText(), "b/a = 0.50");
    kxtest::RecordingGraphics g;
    ratio->Draw(&g);
    const auto texts = g.Find("DrawTextShadow");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].args[2], 2);  // a runs down and to the right: right-aligned
    EXPECT_EQ(texts[2].args[2], 2);
    // The text of a sits 15 pixels below the middle of a.
    EXPECT_EQ(texts[0].args[1], 120 + 1 + 15);
  }
}

TEST_F(ShapeTest, OrthogonalDistanceFootAndExtension) {
  struct Case {
    TI_3Vec a, b, p;
    int footX, footY;
    const char* text;
    std::vector<int> line;
  } cases[] = {
      {TI_3Vec(0, 0, 0), TI_3Vec(100, 0, 0), TI_3Vec(40, 30, 0), 40, 0, "30.0 px", {101, 101, 201, 101}},
      {TI_3Vec(0, 0, 0), TI_3Vec(100, 0, 0), TI_3Vec(150, 30, 0), 150, 0, "30.0 px", {101, 101, 251, 101}},
      {TI_3Vec(0, 0, 0), TI_3Vec(0, 100, 0), TI_3Vec(30, 40, 0), 0, 40, "30.0 px", {101, 101, 101, 201}},
  };
  for (const Case& c : cases) {
    // Image point (x, y) shows at screen (x + 100.5, y + 100.5); the mouse adds 0.5.
    View view(TI_TransMat(100.5f, 100.5f, 0.0f));
    GE_Manager& m = view.manager;
    m.SetMode(GE_MODE_ORTHOGONALDISTANCE);
    auto px = [](const TI_3Vec& v) { return Px(static_cast<int>(v.x) + 100, static_cast<int>(v.y) + 100); };
    m.LButtonDown(px(c.a));
    m.MouseMove(px(c.b));
    m.LButtonUp(px(c.b));
    auto* distance = dynamic_cast<GE_OrthogonalDistance*>(m.GetActive());
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->GetStepsLeft(), 1);
    m.MouseMove(px(c.p));
    m.LButtonDown(px(c.p));
    m.LButtonUp(px(c.p));
    EXPECT_EQ(distance->GetStepsLeft(), 0);
    EXPECT_FALSE(m.IsSpecialMode());
    EXPECT_NEAR(distance->GetVertex(3).x, c.footX, 1e-3f);
    EXPECT_NEAR(distance->GetVertex(3).y, c.footY, 1e-3f);
    EXPECT_EQ(distance->GetDistanceText(), c.text);
    kxtest::RecordingGraphics g;
    distance->Draw(&g);
    const auto segments = g.Find("DrawSegmentsShadow");
    ASSERT_EQ(segments.size(), 1u);
    std::vector<int> line;
    auto it = segments[0].points.begin();
    for (int i = 0; i < 2; ++i, ++it) {
      line.push_back(it->x);
      line.push_back(it->y);
    }
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(g.Count("DrawTextShadow"), 1u);
  }
  // Dragging the foot moves all five vertices; dragging the text only the text.
  View view;
  GE_OrthogonalDistance d(view.container(), 5, GE_MODE_ORTHOGONALDISTANCE);
  GE_Vertex press(TI_3Vec(0, 0, 0), GE_COORDS_IMAGE);
  d.Init(press);
  d.Modify(GE_Vertex(TI_3Vec(100, 0, 0), GE_COORDS_IMAGE));
  d.SetDefMode();
  d.Modify(GE_Vertex(TI_3Vec(40, 30, 0), GE_COORDS_IMAGE));
  d.SetDefMode();
  d.SetActiveVertexIndex(3);
  d.Modify(GE_Vertex(TI_3Vec(45, 5, 0), GE_COORDS_IMAGE));
  EXPECT_FLOAT_EQ(d.GetVertex(0).x, 5.0f);
  EXPECT_FLOAT_EQ(d.GetVertex(2).y, 35.0f);
  const TI_3Vec before = d.GetVertex(0);
  d.SetActiveVertexIndex(4);
  d.Modify(GE_Vertex(TI_3Vec(300, 300, 0), GE_COORDS_IMAGE));
  EXPECT_FLOAT_EQ(d.GetVertex(4).x, 300.0f);
  EXPECT_FLOAT_EQ(d.GetVertex(0).x, before.x);
}
