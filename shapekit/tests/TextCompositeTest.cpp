// The text element, composites, the cross marker and the displayed spline.
#include <shapekit/GE_Composite.h>
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Text.h>

#include <rastercore/TI_Spline.h>

#include "ShapeFixture.h"

#include <memory>

using shapetest::ShapeTest;
using shapetest::View;

TEST_F(ShapeTest, TextCountsLinesAndDrawsCentredBelowItsAnchor) {
  View view;
  GE_Text text(view.container(), GE_MODE_TEXT);
  text.SetText("ab\ncdef");
  EXPECT_EQ(text.GetLineCount(), 2);
  EXPECT_EQ(text.GetLongestLine(), 4);
  text.SetText(nullptr);
  EXPECT_EQ(text.GetLineCount(), 0);
  EXPECT_EQ(text.GetLongestLine(), 0);
  text.SetText("");
  EXPECT_EQ(text.GetLineCount(), 1);
  EXPECT_EQ(text.GetLongestLine(), 0);
  kxtest::RecordingGraphics g;
  text.SetVerticesVisibility(true);
  EXPECT_FALSE(text.Draw(&g));
  EXPECT_TRUE(g.Calls().empty());

  text.SetText("Note");
  text.SetImageCoords(0, TI_3Vec(100.2f, 50.6f, 0));
  EXPECT_TRUE(text.Draw(&g));
  const auto drawn = g.Find("DrawTextShadow");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].args, (std::vector<int>{100, 56, 1}));
  EXPECT_EQ(drawn[0].text, "Note");
  EXPECT_EQ(drawn[0].font->GetColor(), shapetest::kInteractive);
  EXPECT_EQ(g.Count("DrawRectangle"), 1u);  // its handle

  text.Modify(GE_Vertex(TI_3Vec(10, 20, 0), GE_COORDS_SCREEN));
  EXPECT_FLOAT_EQ(text.GetVertex(0).x, 10.0f);
  EXPECT_EQ(text.GetVertex(0).GetCoordsMode(), GE_COORDS_IMAGE);
}

TEST_F(ShapeTest, TextBlockCountsForTheHandles) {
  View view;
  GE_Text text(view.container(), GE_MODE_TEXT);
  text.SetText("0123456789");  // font size 20: the block is 20 tall, 80 to each side
  text.SetImageCoords(0, TI_3Vec(100, 100, 0));
  struct Case {
    float dx, dy;
    bool shown;
  } cases[] = {{70, 15, true}, {70, 25, false}, {85, 15, false}, {70, -15, false}, {0, 40, true}};
  for (const Case& c : cases) {
    text.SetVerticesVisibility(!c.shown);
    GE_Vertex mouse(TI_3Vec(100 + c.dx, 100 + c.dy, 0), GE_COORDS_SCREEN);
    EXPECT_TRUE(text.TestVertexVisibility(mouse)) << c.dx << "," << c.dy;
    EXPECT_EQ(text.AreVerticesVisible(), c.shown) << c.dx << "," << c.dy;
  }
}

TEST_F(ShapeTest, TextStyleAndClone) {
  View view;
  auto& library = FWK::Singleton<GE_InteractivePropertiesLibrary>::instance();
  library.Clear();
  GE_Text text(view.container(), GE_MODE_BOUNDINGBOXTEXT);
  text.SetText("old");
  GE_InteractiveProperties props = text.GetProperties();
  EXPECT_EQ(props.m_validity, 17);
  EXPECT_EQ(props.m_text, "old");
  props.m_text = "new";
  props.m_font = FWK::GFont("Tahoma", 31, 0x00FF00, 0);
  props.m_validity = 2;
  text.SetProperties(props);
  EXPECT_EQ(text.GetText(), "old");
  props.m_validity = 17;
  text.SetProperties(props);
  EXPECT_EQ(text.GetText(), "new");
  EXPECT_EQ(text.GetTextFont(false).GetSize(), 31u);
  EXPECT_STREQ(text.GetTextFont(false).GetFaceName(), "Tahoma");

  std::unique_ptr<GE_Base> clone(text.Clone());
  auto* copy = dynamic_cast<GE_Text*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), GE_MODE_BOUNDINGBOXTEXT);
  EXPECT_EQ(copy->GetText(), "new");
  EXPECT_TRUE(copy->IsKindOf("GE_Text"));
  // The current pen colour does not recolour a text's own font.
  text.SetCurPenProperties(GE_Color(0x0000FFu), 2);
  EXPECT_EQ(text.GetOwnFont().GetColor(), 0x00FF00u);
  library.Clear();
}

namespace {

GE_Line* NewLine(GE_Container* c, TI_3Vec a, TI_3Vec b) {
  auto* line = new GE_Line(c, GE_MODE_LINE);
  line->SetImageCoords(0, a);
  line->SetImageCoords(1, (a + b) * 0.5f);
  line->SetImageCoords(2, b);
  line->SetDisplayText(false);
  return line;
}

}  // namespace

TEST_F(ShapeTest, CompositeActsAsOneElement) {
  View view;
  GE_Container* c = view.container();
  auto* empty = new GE_Composite(c, GE_MODE_COMPOSITE);
  kxtest::RecordingGraphics g;
  EXPECT_FALSE(empty->Draw(&g));
  EXPECT_FLOAT_EQ(empty->Distance2(TI_3Vec(0, 0, 0), nullptr), 225.0f);
  c->AddElement(empty, true);
  view.manager.SetMode(GE_MODE_LINE);
  EXPECT_EQ(c->GetNearbyElement(TI_3Vec(0, 0, 0), nullptr), nullptr);

  auto* composite = new GE_Composite(c, GE_MODE_COMPOSITE);
  composite->AddElement(NewLine(c, TI_3Vec(100, 100, 0), TI_3Vec(200, 100, 0)));
  composite->AddElement(NewLine(c, TI_3Vec(100, 300, 0), TI_3Vec(200, 300, 0)));
  c->AddElement(composite, true);
  bool changed = false;
  EXPECT_EQ(c->GetNearbyElement(TI_3Vec(102, 301, 0), &changed), composite);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(composite->Draw(&g));
  EXPECT_EQ(g.Count("DrawLineShadow"), 2u);

  // Handles of every part appear together, and the change is reported once.
  GE_Vertex nearOne(TI_3Vec(100, 110, 0), GE_COORDS_SCREEN);
  EXPECT_TRUE(composite->TestVertexVisibility(nearOne));
  EXPECT_TRUE(composite->GetElement(1)->AreVerticesVisible());
  EXPECT_FALSE(composite->TestVertexVisibility(nearOne));
  GE_Vertex away(TI_3Vec(600, 550, 0), GE_COORDS_SCREEN);
  EXPECT_TRUE(composite->TestVertexVisibility(away));
  EXPECT_FALSE(composite->GetElement(0)->AreVerticesVisible());

  composite->SetActive(true);
  EXPECT_TRUE(composite->GetElement(0)->IsActive());
  EXPECT_FALSE(composite->IsActive());

  composite->SetInteractive(false);
  EXPECT_FLOAT_EQ(composite->Distance2(TI_3Vec(100, 100, 0), nullptr), 225.0f);
  composite->SetInteractive(true);

  std::unique_ptr<GE_Base> clone(composite->Clone());
  auto* copy = dynamic_cast<GE_Composite*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), GE_MODE_COMPOSITE);
  ASSERT_EQ(copy->GetElementsNumber(), 2);
  EXPECT_NE(copy->GetElement(0), composite->GetElement(0));
  // SubClone replaces what the target held.
  GE_Composite target(c, GE_MODE_COMPOSITE);
  target.AddElement(NewLine(c, TI_3Vec(0, 0, 0), TI_3Vec(1, 1, 0)));
  target.AddElement(NewLine(c, TI_3Vec(0, 0, 0), TI_3Vec(1, 1, 0)));
  target.AddElement(NewLine(c, TI_3Vec(0, 0, 0), TI_3Vec(1, 1, 0)));
  composite->SubClone(&target);
  EXPECT_EQ(target.GetElementsNumber(), 2);
  View other;
  target.SetContainer(other.container());
  EXPECT_EQ(target.GetElement(1)->GetContainer(), other.container());
}

TEST_F(ShapeTest, CrossSizeFollowsPenAndZoom) {
  View view;
  GE_Cross cross(view.container());
  view.container()->GetProperties()->GetPen().SetSize(2);
  cross.SetImageCoords(0, TI_3Vec(40, 30, 0));
  kxtest::RecordingGraphics g;
  cross.Draw(&g);
  ASSERT_EQ(g.Count("DrawCrossShadow"), 1u);
  EXPECT_EQ(g.Find("DrawCrossShadow")[0].args, (std::vector<int>{40, 30, 10}));
  EXPECT_FALSE(g.Find("DrawCrossShadow")[0].upright);
  cross.Modify(GE_Vertex(TI_3Vec(7, 8, 0), GE_COORDS_SCREEN));
  EXPECT_FLOAT_EQ(cross.GetVertex(0).x, 7.0f);

  GE_Base::SetWysiwygOption(true);
  GE_Base::SetSizeFollowZoomOption(true);
  for (float scale : {2.0f, 0.5f}) {
    View zoomed(shapetest::Scale(scale));
    GE_Cross c(zoomed.container());
    c.SetWysiwygSupported(true);
    FWK::GPen pen(FWK::GPen::SOLID, 1, 0);
    c.SetPen(pen, 1);
    g.Clear();
    c.Draw(&g);
    // Pen width 1 x scale (truncated), times 5, divided by the zoom.
    const int width = static_cast<int>(scale);
    EXPECT_EQ(g.Find("DrawCrossShadow")[0].args[2], static_cast<int>(5.0f * width * scale + 0.5f)) << scale;
  }
}

TEST_F(ShapeTest, DisplayedSplineIsSolidNearThePlaneAndDashedAway) {
  View view;
  auto spline = std::make_unique<TI_Spline>();
  spline->AddVertex(0.0f, 0.0f, 0.0f);
  spline->AddVertex(100.0f, 0.0f, 20.0f);
  spline->Update();
  GE_DisplayedSpline shown(view.container(), spline.get());
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(shown.Draw(&g));
  ASSERT_EQ(g.Count("DrawPolylineShadow"), 1u);
  EXPECT_EQ(g.Find("DrawPolylineShadow")[0].points.size(), 1002u);
  EXPECT_EQ(g.Find("DrawPolylineShadow")[0].pen->GetStyle(), FWK::GPen::SOLID);

  // The curve runs from z = 0 to z = 20 and crosses z = 10 once.
  struct Case {
    TI_IDVec plane;
    std::vector<FWK::GPen::E_PEN_STYLE> styles;
  } cases[] = {
      {TI_IDVec(0, 0, 1, -10), {FWK::GPen::LONGDASH, FWK::GPen::SOLID, FWK::GPen::LONGDASH}},
      {TI_IDVec(0, 0, 2, -20), {FWK::GPen::LONGDASH, FWK::GPen::SOLID, FWK::GPen::LONGDASH}},
      {TI_IDVec(0, 0, 1, -2), {FWK::GPen::SOLID, FWK::GPen::LONGDASH}},
      {TI_IDVec(0, 0, 1, 100), {FWK::GPen::LONGDASH}},
      {TI_IDVec(0, 1, 0, 0), {FWK::GPen::SOLID}},
  };
  std::vector<std::vector<FWK::Point>> reference;
  for (auto& c : cases) {
    shown.SetPlaneEq(&c.plane);
    g.Clear();
    shown.Draw(&g);
    const auto pieces = g.Find("DrawPolylineShadow");
    std::vector<FWK::GPen::E_PEN_STYLE> styles;
    for (const auto& p : pieces) styles.push_back(p.pen->GetStyle());
    EXPECT_EQ(styles, c.styles) << c.plane.w;
    // Consecutive pieces share their end points.
    for (size_t i = 1; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].points.front().x, pieces[i - 1].points.back().x);
      EXPECT_EQ(pieces[i].points.front().y, pieces[i - 1].points.back().y);
    }
    std::vector<FWK::Point> all;
    for (const auto& p : pieces) all.insert(all.end(), p.points.begin(), p.points.end());
    if (&c == &cases[0]) reference.push_back(all);
    if (&c == &cases[1]) {
      ASSERT_EQ(all.size(), reference[0].size());  // unnormalised plane: the same pieces
    }
  }

  // A clone keeps drawing after the source curve and plane are gone.
  TI_IDVec plane(0, 0, 1, -10);
  shown.SetPlaneEq(&plane);
  std::unique_ptr<GE_Base> clone(shown.Clone());
  spline.reset();
  shown.SetISpline(nullptr);
  g.Clear();
  EXPECT_TRUE(clone->Draw(&g));
  EXPECT_EQ(g.Count("DrawPolylineShadow"), 3u);
  EXPECT_FALSE(clone->IsResettable());
  // The identifier follows the curve's stamp.
  auto* copy = static_cast<GE_DisplayedSpline*>(clone.get());
  const unsigned int id = copy->GetID();
  copy->GetISpline()->Invalidate();
  EXPECT_EQ(copy->GetID(), id + 1);
  TI_Mat shift = TI_TransMat(0.0f, 0.0f, 5.0f);
  copy->ApplyTransformation(shift);
  EXPECT_FLOAT_EQ(copy->GetPlaneEq()->w, -15.0f);
}
