// The angle and the supplementary angle: creation through the manager, texts, arcs,
// text placement, rotation and the handle test.
#include <shapekit/GE_Angle.h>

#include "ShapeFixture.h"

#include <cmath>
#include <memory>

using shapetest::Px;
using shapetest::ShapeTest;
using shapetest::View;

namespace {
int Round(float v) { return static_cast<int>(v + 0.5f); }
}  // namespace

namespace {

// An angle with its apex at o and arm ends a and b (image = screen coordinates here).
GE_Angle* Place(GE_Angle* angle, TI_3Vec a, TI_3Vec o, TI_3Vec b) {
  angle->SetImageCoords(0, a);
  angle->SetImageCoords(1, o);
  angle->SetImageCoords(2, b);
  angle->ResetTextPos();
  return angle;
}

}  // namespace

TEST_F(ShapeTest, RightAngleDrawnThroughTheManager) {
  View view;
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_ANGLE);
  // Press at the end of the first arm, drag to the apex, release; move and click at the
  // end of the second arm.
  EXPECT_TRUE(m.LButtonDown(Px(300, 200)));
  EXPECT_TRUE(m.IsSpecialMode());
  m.MouseMove(Px(200, 200));
  m.LButtonUp(Px(200, 200));
  auto* angle = dynamic_cast<GE_Angle*>(m.GetActive());
  ASSERT_NE(angle, nullptr);
  EXPECT_FALSE(angle->IsCreating());
  EXPECT_TRUE(m.IsSpecialMode());
  EXPECT_FLOAT_EQ(angle->GetVertex(0).x, 300.5f);
  EXPECT_FLOAT_EQ(angle->GetVertex(1).x, 200.5f);
  m.MouseMove(Px(250, 280));
  m.MouseMove(Px(200, 300));
  EXPECT_FLOAT_EQ(angle->GetVertex(2).y, 300.5f);
  EXPECT_TRUE(angle->GetDisplayText());
  m.LButtonDown(Px(200, 300));
  m.LButtonUp(Px(200, 300));
  EXPECT_FALSE(m.IsSpecialMode());
  ASSERT_EQ(m.GetElementsNumber(), 1);

  kxtest::RecordingGraphics g;
  m.Draw(&g);
  const auto texts = g.Find("DrawTextShadow");
  ASSERT_EQ(texts.size(), 1u) << g.Dump();
  EXPECT_EQ(texts[0].text, "90.0\xB0");
  // The text sits 16 pixels from the apex, away from the opening (up and to the left).
  EXPECT_EQ(texts[0].args, (std::vector<int>{Round(200.5f - 16 / std::sqrt(2.0f)), Round(200.5f - 16 / std::sqrt(2.0f)),
                                              static_cast<int>(FWK::TEXT_RIGHT | FWK::TEXT_BOTTOM)}));
  const auto arcs = g.Find("DrawArcShadow");
  ASSERT_EQ(arcs.size(), 1u);
  // From the second arm about the apex to the first, a quarter of the shorter arm.
  EXPECT_EQ(arcs[0].args, (std::vector<int>{201, 301, 201, 201, 301, 201, 25}));
  ASSERT_EQ(g.Count("DrawPolylineShadow"), 1u);
  EXPECT_EQ(g.Find("DrawPolylineShadow")[0].points.size(), 3u);

  angle->SetTextDecimalPrecision(2);
  EXPECT_EQ(angle->GetAngleText(), "90.00\xB0");
  angle->SetTextDecimalPrecision(0);
  EXPECT_EQ(angle->GetAngleText(), "90\xB0");
}

TEST_F(ShapeTest, AngleValueFoldsAndTheArcSpansTheOpening) {
  View view;
  // Arms 270 degrees apart one way: 90 degrees shown, arc from the first arm.
  GE_Angle* angle = Place(new GE_Angle(view.container()), TI_3Vec(200, 300, 0), TI_3Vec(200, 200, 0), TI_3Vec(300, 200, 0));
  std::unique_ptr<GE_Base> owner(angle);
  EXPECT_EQ(angle->GetAngleText(), "90.0\xB0");
  kxtest::RecordingGraphics g;
  angle->Draw(&g);
  EXPECT_EQ(g.Find("DrawArcShadow")[0].args, (std::vector<int>{200, 300, 200, 200, 300, 200, 25}));

  // Supplementary on 120 degrees: 60, an arc of radius 20 and a dashed extension.
  const float t = 120.0f * 3.14159265f / 180.0f;
  auto* sup = new GE_AngleSupplementary(view.container());
  std::unique_ptr<GE_Base> supOwner(sup);
  Place(sup, TI_3Vec(300, 200, 0), TI_3Vec(200, 200, 0), TI_3Vec(200 + 100 * std::cos(t), 200 + 100 * std::sin(t), 0));
  EXPECT_EQ(sup->GetAngleText(), "60.0\xB0");
  g.Clear();
  sup->Draw(&g);
  ASSERT_EQ(g.Count("DrawArcShadow"), 1u);
  EXPECT_EQ(g.Find("DrawArcShadow")[0].args[6], 20);
  const auto dashed = g.Find("DrawLineShadow");
  ASSERT_EQ(dashed.size(), 1u);
  EXPECT_EQ(dashed[0].pen->GetStyle(), FWK::GPen::LONGDASH);
  // The foot of the second arm on the first arm's line lies beyond the apex.
  EXPECT_EQ(dashed[0].args, (std::vector<int>{200, 200, 150, 200}));
  std::unique_ptr<GE_Base> clone(sup->Clone());
  EXPECT_NE(dynamic_cast<GE_AngleSupplementary*>(clone.get()), nullptr);
}

TEST_F(ShapeTest, AngleTextPlacementAndDrags) {
  View view;
  auto* angle = new GE_Angle(view.container());
  std::unique_ptr<GE_Base> owner(angle);
  // Opposite arms: the text goes 16 units along the perpendicular, on the negative x side.
  Place(angle, TI_3Vec(100, 110, 0), TI_3Vec(100, 100, 0), TI_3Vec(100, 90, 0));
  EXPECT_FLOAT_EQ(angle->GetVertex(4).x, 84.0f);
  EXPECT_FLOAT_EQ(angle->GetVertex(4).y, 100.0f);

  Place(angle, TI_3Vec(200, 100, 0), TI_3Vec(100, 100, 0), TI_3Vec(100, 200, 0));
  const TI_3Vec before0 = angle->GetVertex(0);
  angle->SetActiveVertexIndex(0);
  angle->Modify(GE_Vertex(TI_3Vec(100.01f, 100.02f, 0), GE_COORDS_IMAGE));  // onto the apex
  EXPECT_FLOAT_EQ(angle->GetVertex(0).x, before0.x);

  // A text dragged by hand returns to its automatic place when an arm moves.
  angle->SetActiveVertexIndex(4);
  angle->Modify(GE_Vertex(TI_3Vec(300, 300, 0), GE_COORDS_IMAGE));
  EXPECT_FLOAT_EQ(angle->GetVertex(4).x, 300.0f);
  angle->SetActiveVertexIndex(0);
  angle->Modify(GE_Vertex(TI_3Vec(210, 100, 0), GE_COORDS_IMAGE));
  EXPECT_NEAR(angle->GetVertex(4).x, 100.0f - 16.0f / std::sqrt(2.0f), 1e-3f);

  // A quarter turn of the rotation handle turns both arms, keeping their lengths.
  Place(angle, TI_3Vec(200, 100, 0), TI_3Vec(100, 100, 0), TI_3Vec(100, 200, 0));
  angle->SetActiveVertexIndex(3);
  const TI_3Vec handle = angle->GetVertex(3);  // (150, 150)
  angle->Modify(GE_Vertex(TI_3Vec(100 - (handle.y - 100), 100 + (handle.x - 100), 0), GE_COORDS_IMAGE));
  EXPECT_NEAR(angle->GetVertex(0).x, 100.0f, 1e-3f);
  EXPECT_NEAR(angle->GetVertex(0).y, 200.0f, 1e-3f);
  EXPECT_NEAR(angle->GetVertex(2).x, 0.0f, 1e-3f);
  EXPECT_NEAR(angle->GetVertex(2).y, 100.0f, 1e-3f);
  EXPECT_EQ(angle->GetAngleText(), "90.0\xB0");

  // Dragging the apex moves the whole angle.
  angle->SetActiveVertexIndex(1);
  angle->Modify(GE_Vertex(TI_3Vec(110, 105, 0), GE_COORDS_IMAGE));
  EXPECT_NEAR(angle->GetVertex(0).x, 110.0f, 1e-3f);
  EXPECT_NEAR(angle->GetVertex(2).y, 105.0f, 1e-3f);
}

TEST_F(ShapeTest, AngleHandlesNearItsSegments) {
  View view;
  auto* angle = new GE_Angle(view.container());
  std::unique_ptr<GE_Base> owner(angle);
  GE_Vertex press(TI_3Vec(100, 100, 0), GE_COORDS_IMAGE);
  angle->Init(press);
  angle->SetActiveVertexIndex(0);
  angle->Modify(GE_Vertex(TI_3Vec(400, 100, 0), GE_COORDS_IMAGE));  // first arm, still creating
  EXPECT_TRUE(angle->IsCreating());
  EXPECT_FLOAT_EQ(angle->GetVertex(0).x, 400.0f);
  EXPECT_FLOAT_EQ(angle->GetVertex(2).x, 100.0f);
  GE_Vertex overArm(TI_3Vec(250, 130, 0), GE_COORDS_SCREEN);
  EXPECT_TRUE(angle->TestVertexVisibility(overArm));
  GE_Vertex away(TI_3Vec(250, 300, 0), GE_COORDS_SCREEN);
  EXPECT_TRUE(angle->TestVertexVisibility(away));
  EXPECT_FALSE(angle->SetDefMode());
  EXPECT_EQ(angle->GetActiveVertexIndex(), 2);
  EXPECT_TRUE(angle->SetDefMode());
}
