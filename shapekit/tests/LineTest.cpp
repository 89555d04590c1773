// The line family: length texts, dragging, Ctrl snapping, text placement, numbered
// lines with their angle labels, the centre-dot line, the step and the point list.
#include <shapekit/GE_Line.h>

#include <rastercore/TI_List.h>

#include "ShapeFixture.h"

#include <cmath>
#include <memory>

using shapetest::ShapeTest;
using shapetest::View;

namespace {

// A line placed as the manager builds one: all vertices at the press, then a drag of
// the active vertex to the release point.
template <class L>
L* Build(GE_Container* c, L* line, TI_3Vec press, TI_3Vec release, int activeVertex = 0) {
  // Vertices 0 and 2 are the ends, 1 is the centre and 3, where present, is the text anchor. Init
  // puts them all on the press point; with the default active vertex 0, end 0 goes to the release
  // point and end 2 stays at the press.
  GE_Vertex v(press, GE_COORDS_IMAGE);
  line->Init(v);
  c->AddElement(line, true);
  // Modify moves whichever vertex is active, so the index has to be set before it is called.
  line->SetActiveVertexIndex(activeVertex);
  line->Modify(GE_Vertex(release, GE_COORDS_IMAGE));
  return line;
}

// Matches the whole text, not a part of it. The result points into the recorder's calls: use it
// before the recorder is cleared or drawn into again. A text that was not drawn gives null.
const kxtest::GraphicsCall* FindText(const kxtest::RecordingGraphics& g, const std::string& text) {
  for (const auto& call : g.Calls())
    if (call.op == "DrawTextShadow" && call.text == text) return &call;
  return nullptr;
}

}  // namespace

TEST_F(ShapeTest, LengthTextInMillimetresOrPixels) {
  View view;
  GE_Container* c = view.container();
  // A 3-4-5 triangle: offsets of 30 and 40 give a length of exactly 50, shown in pixels as long as
  // no pixel size is set.
  auto* line = Build(c, new GE_Line(c, GE_MODE_LINE), TI_3Vec(30, 40, 0), TI_3Vec(0, 0, 0));
  EXPECT_EQ(line->GetLengthText(), "50.0 px");
  view.manager.SetPixelSize(0.5f, 0.5f);
  // The same drag is repeated so that the text is worked out with the new spacing: 50 * 0.5 = 25.0
  // mm.
  line->Modify(GE_Vertex(TI_3Vec(0, 0, 0), GE_COORDS_IMAGE));
  EXPECT_EQ(line->GetLengthText(), "25.0 mm");
  // Per-axis spacing, and the padding of "%2.1f".
  view.manager.SetPixelSize(1.0f, 0.1f);
  // The line now runs from (30, 0) to (30, 40), so only the y spacing counts: 40 * 0.1 = 4.0 mm.
  // The static line below lies along x, where the spacing is 1.
  line->Modify(GE_Vertex(TI_3Vec(30, 0, 0), GE_COORDS_IMAGE));
  EXPECT_EQ(line->GetLengthText(), "4.0 mm");
  line->InitStatic(TI_3Vec(3, 0, 0), TI_3Vec(0, 0, 0));
  EXPECT_EQ(line->GetLengthText(), "3.0 mm");
  // The text anchor is 15 below the middle of the line, and both ends have y = 0.
  EXPECT_FLOAT_EQ(line->GetVertex(3).y, 15.0f);
}

TEST_F(ShapeTest, DraggingTheCentreMovesTheWholeLine) {
  View view;
  GE_Container* c = view.container();
  auto* line = Build(c, new GE_Line(c, GE_MODE_LINE), TI_3Vec(100, 100, 0), TI_3Vec(40, 60, 0));
  // The centre is derived from the ends: (40 + 100) / 2 = 70 and (60 + 100) / 2 = 80.
  EXPECT_FLOAT_EQ(line->GetCenter().x, 70.0f);
  EXPECT_FLOAT_EQ(line->GetCenter().y, 80.0f);
  const std::string text = line->GetLengthText();
  line->SetActiveVertexIndex(1);
  // Moving the centre from (70, 80) to (75, 85) shifts both ends by (5, 5). The length is
  // unchanged, and so must be its text.
  line->Modify(GE_Vertex(TI_3Vec(75, 85, 0), GE_COORDS_IMAGE));
  EXPECT_FLOAT_EQ(line->GetVertex(0).x, 45.0f);
  EXPECT_FLOAT_EQ(line->GetVertex(0).y, 65.0f);
  EXPECT_FLOAT_EQ(line->GetVertex(2).x, 105.0f);
  EXPECT_FLOAT_EQ(line->GetVertex(2).y, 105.0f);
  EXPECT_EQ(line->GetLengthText(), text);
  // Dragging the text anchor moves only the text.
  line->SetActiveVertexIndex(3);
  line->Modify(GE_Vertex(TI_3Vec(300, 10, 0), GE_COORDS_IMAGE));
  EXPECT_FLOAT_EQ(line->GetVertex(3).x, 300.0f);
  EXPECT_FLOAT_EQ(line->GetVertex(0).x, 45.0f);
}

TEST_F(ShapeTest, CtrlSnapsTheDraggedEnd) {
  struct Case {
    float dx, dy;
    // The axis with the larger offset is kept and the other one is reset to the fixed end. Equal
    // offsets, as in the last case, snap to the vertical.
    bool horizontal;
  } cases[] = {{100, 10, true}, {10, 100, false}, {50, 50, false}};
  for (const Case& k : cases) {
    View view;
    GE_Container* c = view.container();
    // The Ctrl state is set before Build because the drag inside it does the snapping. Vertex 2 is
    // dragged there, so the fixed end is vertex 0 at (100, 100).
    view.manager.SetCtrlState(true);
    auto* line = Build(c, new GE_Line(c, GE_MODE_LINE), TI_3Vec(100, 100, 0), TI_3Vec(100 + k.dx, 100 + k.dy, 0), 2);
    const TI_3Vec end = line->GetVertex(2);
    if (k.horizontal) {
      EXPECT_FLOAT_EQ(end.y, 100.0f) << k.dx << "," << k.dy;
      EXPECT_FLOAT_EQ(end.x, 100.0f + k.dx);
    } else {
      EXPECT_FLOAT_EQ(end.x, 100.0f) << k.dx << "," << k.dy;
      EXPECT_FLOAT_EQ(end.y, 100.0f + k.dy);
    }
  }
}

TEST_F(ShapeTest, TextAnchorAndAlignmentFollowTheLine) {
  View view;
  GE_Container* c = view.container();
  // Down and to the right on screen: the text ends at its anchor, 15 below the middle.
  auto* down = Build(c, new GE_Line(c, GE_MODE_LINE), TI_3Vec(10, 10, 0), TI_3Vec(110, 60, 0), 2);
  EXPECT_FLOAT_EQ(down->GetVertex(3).x, 60.0f);
  // The middle is (60, 35), and 35 + 15 = 50.
  EXPECT_FLOAT_EQ(down->GetVertex(3).y, 50.0f);
  kxtest::RecordingGraphics g;
  ASSERT_TRUE(down->Draw(&g));
  const auto lines = g.Find("DrawLineShadow");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].args, (std::vector<int>{10, 10, 110, 60}));
  const auto* text = FindText(g, down->GetLengthText());
  ASSERT_NE(text, nullptr) << g.Dump();
  // The third argument is the alignment: 2 goes with a text that ends at its anchor, 0 with one
  // that starts there, as for the rising line below.
  EXPECT_EQ(text->args, (std::vector<int>{60, 50, 2}));
  int w = 0, h = 0;
  kxtest::RecordingGraphics::MeasureText(&w, &h, down->GetLengthText().c_str(), *text->font);
  EXPECT_GT(w, 0);
  // The width is negative when the text extends to the left of its anchor; code using the text box
  // has to allow for both signs.
  EXPECT_EQ(down->GetTextWidth(), -w);
  EXPECT_EQ(down->GetTextHeight(), h);
  EXPECT_EQ(text->font->GetSize(), 20u);
  EXPECT_STREQ(text->font->GetFaceName(), "Arial");

  // Up and to the right: the text starts at its anchor.
  auto* up = Build(c, new GE_Line(c, GE_MODE_LINE), TI_3Vec(10, 100, 0), TI_3Vec(110, 50, 0), 2);
  g.Clear();
  up->Draw(&g);
  EXPECT_EQ(FindText(g, up->GetLengthText())->args[2], 0);
  EXPECT_GT(up->GetTextWidth(), 0);

  // Hovering over the far corner of the text box shows the handles although every
  // vertex and the segment are far away.
  ASSERT_GT(up->GetTextWidth(), 55);
  up->SetImageCoords(0, TI_3Vec(10, 500, 0));
  up->SetImageCoords(1, TI_3Vec(210, 400, 0));
  up->SetImageCoords(2, TI_3Vec(410, 300, 0));
  up->SetImageCoords(3, TI_3Vec(300, 90, 0));
  GE_Vertex over(TI_3Vec(300.0f + up->GetTextWidth() - 2, 90.0f + up->GetTextHeight() - 2, 0), GE_COORDS_SCREEN);
  EXPECT_TRUE(up->TestVertexVisibility(over));
  // True means that the visibility changed: the previous call showed the handles and this one
  // hides them. The three positions have to be tried in this order.
  GE_Vertex outside(TI_3Vec(300.0f + up->GetTextWidth() + 40, 90.0f + up->GetTextHeight() + 40, 0), GE_COORDS_SCREEN);
  EXPECT_TRUE(up->TestVertexVisibility(outside));
  EXPECT_FALSE(up->AreVerticesVisible());
  // Near the segment itself, far from every vertex.
  GE_Vertex onSegment(TI_3Vec(110, 480, 0), GE_COORDS_SCREEN);
  EXPECT_TRUE(up->TestVertexVisibility(onSegment));
  EXPECT_TRUE(up->AreVerticesVisible());
}

TEST_F(ShapeTest, ZeroLengthLineDrawsAPointAndNoNaN) {
  View view;
  GE_Container* c = view.container();
  auto* line = Build(c, new GE_Line(c, GE_MODE_LINE), TI_3Vec(50, 50, 0), TI_3Vec(50, 50, 0));
  EXPECT_EQ(line->GetLengthText(), "0.0 px");
  EXPECT_FALSE(line->TestViability());
  // A line without length has no direction; the angle is defined as 0 so that nothing divides by
  // zero.
  EXPECT_FLOAT_EQ(line->GetAngle(), 0.0f);
  kxtest::RecordingGraphics g;
  line->Draw(&g);
  ASSERT_EQ(g.Count("DrawLineShadow"), 1u);
  EXPECT_EQ(g.Find("DrawLineShadow")[0].args, (std::vector<int>{50, 50, 50, 50}));
  // A singular view matrix gives no usable positions: nothing turns into garbage.
  TI_Mat singular(0.0f, 0.0f, 0.0f);
  view.manager.SetI2SMat(singular);
  g.Clear();
  line->Draw(&g);
  for (const auto& call : g.Calls())
    for (int a : call.args) EXPECT_GT(a, -1000000) << call.Describe();
}

TEST_F(ShapeTest, NumberedLinesShowTheirAngles) {
  View view;
  GE_Container* c = view.container();
  // The first numbered line is the reference for the angles of the others. It has three vertices
  // and no text anchor, while the later ones have a fourth for their angle label.
  auto* a1 = Build(c, new GE_LineFirst(c), TI_3Vec(100, 100, 0), TI_3Vec(0, 100, 0));
  EXPECT_EQ(a1->GetNImageCoords(), 3);
  EXPECT_FALSE(a1->GetDisplayText());
  // a2 at 120 degrees to a1 on screen.
  const float angle = 120.0f * 3.14159265f / 180.0f;
  // The direction is 120 degrees from the horizontal a1, but the label gives the smaller angle
  // between the two lines, 180 - 120 = 60.
  auto* a2 = Build(c, new GE_LineFirst(c), TI_3Vec(100 * std::cos(angle) + 200, 100 * std::sin(angle) + 200, 0),
                   TI_3Vec(200, 200, 0));
  EXPECT_EQ(a2->GetSerialNumber(), 2);
  EXPECT_EQ(a2->GetNImageCoords(), 4);
  kxtest::RecordingGraphics g;
  c->Draw(&g);
  EXPECT_NE(FindText(g, "a1"), nullptr) << g.Dump();
  EXPECT_NE(FindText(g, "a2"), nullptr) << g.Dump();
  const auto* label = FindText(g, "(a1,a2):60.0\xBA");
  ASSERT_NE(label, nullptr) << g.Dump();
  EXPECT_EQ(label->args[2], 5);
  // The text anchor of a numbered line sits 15 pixels below its lower end.
  const GE_Vertex lower = a2->GetScreenCoords(0).y >= a2->GetScreenCoords(2).y ? a2->GetScreenCoords(0) : a2->GetScreenCoords(2);
  EXPECT_NEAR(a2->GetScreenCoords(3).y, lower.y + 15.0f, 1e-3f);
  // The label's position is rounded by adding 0.5 and cutting off: the lower end is at about
  // 286.6, so 301.6 + 0.5 becomes 302.
  EXPECT_EQ(label->args[1], static_cast<int>(lower.y + 15.0f + 0.5f));

  auto* a3 = Build(c, new GE_LineFirst(c), TI_3Vec(300, 300, 0), TI_3Vec(300, 400, 0));
  (void)a3;
  g.Clear();
  c->Draw(&g);
  EXPECT_NE(FindText(g, "(a1,a3):90.0\xBA"), nullptr) << g.Dump();

  // Without a1 the others draw no angle.
  view.manager.GetContainer()->DeleteElement(a1);
  g.Clear();
  c->Draw(&g);
  EXPECT_EQ(g.Count("DrawLineShadow"), 2u);
  for (const auto& call : g.Find("DrawTextShadow")) EXPECT_EQ(call.text.find("(a1"), std::string::npos);
}

TEST_F(ShapeTest, DeletingALineRenumbersThoseAfterIt) {
  View view;
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_LINEPREVIOUS);
  const int xs[3] = {100, 300, 500};
  for (int x : xs) {
    m.LButtonDown(shapetest::Px(x, 100));
    // The vertical offset depends on x (60, 80 and 100), so the three lines have different slopes
    // and their angles to b1 are not zero.
    m.MouseMove(shapetest::Px(x + 50, 150 + x / 10));
    m.LButtonUp(shapetest::Px(x + 50, 150 + x / 10));
    m.MouseMove(shapetest::Px(700, 590));  // away, so nothing stays active
  }
  GE_Container* c = m.GetContainer();
  ASSERT_EQ(c->GetElementsNumber(), 3);
  // Elements are looked up by type and serial number, counted from 1. Both pointers stay valid
  // below because only b2 is deleted.
  auto* b1 = static_cast<GE_Line*>(c->GetElementOfType(GE_MODE_LINEPREVIOUS, 1));
  auto* b3 = static_cast<GE_Line*>(c->GetElementOfType(GE_MODE_LINEPREVIOUS, 3));
  ASSERT_NE(b3, nullptr);
  // Activate b2 through the mouse and delete it.
  m.MouseMove(shapetest::Px(300, 100));
  ASSERT_NE(m.GetActive(), nullptr);
  ASSERT_EQ(m.GetActive()->GetSerialNumber(), 2);
  m.DeleteActive(true);
  EXPECT_EQ(c->GetElementsNumber(), 2);
  // The former b3 closes the gap and becomes b2, while b1, in front of the deleted line, keeps its
  // number. The labels drawn below must agree with the new numbers.
  EXPECT_EQ(b3->GetSerialNumber(), 2);
  EXPECT_EQ(b1->GetSerialNumber(), 1);
  kxtest::RecordingGraphics g;
  c->Draw(&g);
  bool found = false;
  // A search that starts and must match at position 0 is a prefix test; the angle after the prefix
  // does not matter here.
  for (const auto& call : g.Find("DrawTextShadow")) found |= call.text.rfind("(b1,b2):", 0) == 0;
  EXPECT_TRUE(found) << g.Dump();
  EXPECT_NE(FindText(g, "b2"), nullptr);
  EXPECT_EQ(FindText(g, "b3"), nullptr);
}

TEST_F(ShapeTest, CentreLineDrawsADot) {
  View view;
  GE_Container* c = view.container();
  auto* line = Build(c, new GE_LineCenter(c, GE_MODE_LINECENTER), TI_3Vec(0, 0, 0), TI_3Vec(40, 20, 0), 0);
  EXPECT_EQ(line->GetNImageCoords(), 3);
  kxtest::RecordingGraphics g;
  line->Draw(&g);
  ASSERT_EQ(g.Count("DrawCircle"), 1u) << g.Dump();
  const auto dot = g.Find("DrawCircle")[0];
  // The dot sits at the middle of (40, 20) and (0, 0), with a radius of 5 pixels.
  EXPECT_EQ(dot.args, (std::vector<int>{20, 10, 5}));
  EXPECT_EQ(dot.pen->GetColor(), 0u);
  EXPECT_EQ(dot.brush->GetColor(), shapetest::kInteractive);
  EXPECT_EQ(g.Find("DrawLineShadow")[0].pen->GetColor(), shapetest::kInteractive);
  EXPECT_EQ(g.Count("DrawTextShadow"), 0u);
  std::unique_ptr<GE_Base> clone(line->Clone());
  // The cast fails if Clone returns a plain GE_Line, which would still draw the segment but lose
  // the dot.
  auto* copy = dynamic_cast<GE_LineCenter*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetNImageCoords(), 3);
  EXPECT_EQ(copy->GetType(), GE_MODE_LINECENTER);
  g.Clear();
  copy->Draw(&g);
  EXPECT_EQ(g.Count("DrawCircle"), 1u);
}

TEST_F(ShapeTest, StepMeasuresTheSmallerOffset) {
  View view;
  GE_Container* c = view.container();
  auto* step = Build(c, new GE_Step(c), TI_3Vec(10, 3, 0), TI_3Vec(0, 0, 0));
  // The step is wider than tall (10 against 3), so both corners lie at half the width, x = 5, and
  // the path runs horizontally, vertically, horizontally. The text shows the smaller offset, 3.
  EXPECT_FLOAT_EQ(step->GetCornerA().x, 5.0f);
  EXPECT_FLOAT_EQ(step->GetCornerB().x, 5.0f);
  EXPECT_FLOAT_EQ(step->GetCornerA().y, 0.0f);
  EXPECT_FLOAT_EQ(step->GetCornerB().y, 3.0f);
  kxtest::RecordingGraphics g;
  step->Draw(&g);
  const auto path = g.Find("DrawPolylineShadow");
  ASSERT_EQ(path.size(), 1u);
  std::vector<std::pair<int, int>> points;
  for (const auto& p : path[0].points) points.emplace_back(p.x, p.y);
  EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{0, 0}, {5, 0}, {5, 3}, {10, 3}}));
  EXPECT_NE(FindText(g, "3.0 px"), nullptr) << g.Dump();
  // Taller than wide: vertical, horizontal, vertical.
  step->SetActiveVertexIndex(0);
  step->Modify(GE_Vertex(TI_3Vec(8, 40, 0), GE_COORDS_IMAGE));
  EXPECT_FLOAT_EQ(step->GetCornerA().x, 8.0f);
  // The ends are now (8, 40) and (10, 3), so the corners lie at half the height instead: (40 + 3)
  // / 2 = 21.5.
  EXPECT_FLOAT_EQ(step->GetCornerA().y, 21.5f);
  std::unique_ptr<GE_Base> clone(step->Clone());
  EXPECT_FLOAT_EQ(static_cast<GE_Step*>(clone.get())->GetCornerA().y, 21.5f);
}

TEST_F(ShapeTest, PointListsInAndOut) {
  View view;
  GE_List list(view.container());
  EXPECT_FALSE(list.IsInteractive());
  const float xy[] = {1.9f, -1.9f, 3, 4};
  // The arguments after the array are the number of points and the number of values per point, 2
  // or 3.
  list.SetList(xy, 2, 2);
  ASSERT_EQ(list.GetNImageCoords(), 2);
  list.SetList(xy, 1, 4);  // unknown dimension: unchanged
  ASSERT_EQ(list.GetNImageCoords(), 2);
  // The caller owns the returned list. It is flat, two values per point, and holds short integers:
  // 1.9 and -1.9 are cut towards zero to 1 and -1.
  std::unique_ptr<TI_List> out(list.GetTIList());
  ASSERT_EQ(out->GetLen(), 4);
  EXPECT_EQ(out->GetFirst()[0], 1);
  EXPECT_EQ(out->GetFirst()[1], -1);
  TI_List in;
  // Six values are read as three points, the last being (9, 10), and replace the two points held
  // before.
  for (short v : {5, 6, 7, 8, 9, 10}) in.EndAdd(v);
  list.SetList(&in);
  ASSERT_EQ(list.GetNImageCoords(), 3);
  EXPECT_FLOAT_EQ(list.GetVertex(2).y, 10.0f);
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(list.Draw(&g));
  EXPECT_EQ(g.Find("DrawPolylineShadow")[0].points.size(), 3u);
  const float xyz[] = {1, 2, 3};
  list.SetList(xyz, 1, 3);
  EXPECT_FLOAT_EQ(list.GetVertex(0).z, 3.0f);
  g.Clear();
  list.Draw(&g);
  EXPECT_EQ(g.Count("DrawPolylineShadow"), 0u);  // one point: no line
}
