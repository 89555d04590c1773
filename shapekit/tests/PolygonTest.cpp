// Polygon, freehand line and spline: point insertion rules, outlines, shutters, and
// creation through the manager.
#include <shapekit/GE_Polygon.h>

#include <rastercore/TI_Spline.h>

#include "ShapeFixture.h"

#include <memory>

using shapetest::Px;
using shapetest::ShapeTest;
using shapetest::View;

namespace {

// Checks how polygons, freehand lines and splines take points and turn them into recorded drawing
// calls. Some tests build an element straight on a view's container from image-space vertices made
// here; others send mouse events in screen pixels to the manager and then look up the element it
// created. On a direct press the active vertex index decides the outcome: -1 asks for an
// insertion, while a valid index moves that vertex. The recorder keeps its calls until cleared, so
// a test that draws twice and reads the first match has to clear it in between.
GE_Vertex Image(float x, float y) { return GE_Vertex(TI_3Vec(x, y, 0, 0), GE_COORDS_IMAGE); }

}  // namespace

TEST_F(ShapeTest, PolygonInsertsOnTheNearestEdge) {
  View view;
  GE_Polygon polygon(view.container());
  for (auto p : {Image(0, 0), Image(10, 0), Image(10, 10)}) {
    // A press leaves the new vertex active, so without this reset the next press would move that
    // vertex instead of adding one.
    polygon.SetActiveVertexIndex(-1);
    polygon.LButtonDown(p);
  }
  ASSERT_EQ(polygon.GetNImageCoords(), 3);
  polygon.SetActiveVertexIndex(-1);
  // The click lies 0.5 from the edge (0, 0)-(10, 0) and 5 from the edge (10, 0)-(10, 10), so it
  // goes between vertices 0 and 1 and takes index 1.
  polygon.LButtonDown(Image(5, 0.5f));
  ASSERT_EQ(polygon.GetNImageCoords(), 4);
  EXPECT_EQ(polygon.GetActiveVertexIndex(), 1);
  EXPECT_FLOAT_EQ(polygon.GetVertex(1).x, 5.0f);

  GE_Polygon other(view.container());
  for (auto p : {Image(0, 0), Image(10, 0), Image(10, 10)}) {
    other.SetActiveVertexIndex(-1);
    other.LButtonDown(p);
  }
  other.SetActiveVertexIndex(-1);
  // Distances: about 2.8 to the closing edge, 6 to the first edge, 8 to the second. With the
  // closing edge left out the first edge wins, hence index 1.
  other.LButtonDown(Image(2, 6));  // nearest to the closing edge, which is no candidate
  EXPECT_EQ(other.GetActiveVertexIndex(), 1);
  // A grabbed vertex moves instead.
  other.SetActiveVertexIndex(3);
  // Index 3 is the old (10, 10), pushed back from 2 by the insertion above.
  other.LButtonDown(Image(11, 12));
  EXPECT_EQ(other.GetNImageCoords(), 4);
  EXPECT_FLOAT_EQ(other.GetVertex(3).y, 12.0f);
}

TEST_F(ShapeTest, PolygonOutlineOpenClosedAndDeduplicated) {
  View view;
  GE_Polygon polygon(view.container());
  // Under the identity matrix (0.2, 0.1) falls on the same screen pixel as (0, 0), so four stored
  // vertices give three outline points.
  for (auto p : {Image(0, 0), Image(0.2f, 0.1f), Image(10, 0), Image(10, 10)}) polygon.AddVertex(p);
  kxtest::RecordingGraphics g;
  polygon.Draw(&g);
  ASSERT_EQ(g.Count("DrawPolylineShadow"), 1u);
  EXPECT_EQ(g.Find("DrawPolylineShadow")[0].points.size(), 3u);  // (0, 0) once
  polygon.Close();
  g.Clear();
  polygon.Draw(&g);
  const auto closed = g.Find("DrawPolylineShadow")[0].points;
  // Three distinct pixels plus the first one repeated to close the line.
  ASSERT_EQ(closed.size(), 4u);
  EXPECT_EQ(closed.back().x, closed.front().x);
  EXPECT_EQ(closed.back().y, closed.front().y);
  std::unique_ptr<GE_Base> clone(polygon.Clone());
  EXPECT_FALSE(static_cast<GE_Polygon*>(clone.get())->IsOpen());
  // Merging equal pixels affects the drawing alone: the element and its clone still hold four
  // vertices.
  EXPECT_EQ(static_cast<GE_Polygon*>(clone.get())->GetNImageCoords(), 4);
}

TEST_F(ShapeTest, PolygonShutterPaintsInsideOrOutside) {
  View view;
  std::vector<uint8_t> pixels(40 * 30, 0);
  TI_Raster raster;
  raster.width = 40;
  raster.height = 30;
  raster.bitsPerPixel = 8;
  raster.data = pixels.data();
  view.manager.SetRaster(raster);
  GE_Polygon polygon(view.container());
  // The square is left open, without a call to Close; the shutter is still expected to treat it as
  // an area.
  for (auto p : {Image(10, 10), Image(20, 10), Image(20, 20), Image(10, 20)}) polygon.AddVertex(p);
  polygon.SetShutterMode(GE_SHUTTER_INSIDE);
  kxtest::RecordingGraphics g;
  polygon.DrawShutter(&g);
  const auto runs = g.Find("DrawLine");
  ASSERT_FALSE(runs.empty());
  for (const auto& run : runs) {
    EXPECT_GE(run.args[0], 10);
    // The right end may reach 21, one past the edge at x = 20, while the rows stay strictly
    // between the edges.
    EXPECT_LE(run.args[2], 21);
    EXPECT_GT(run.args[1], 10);
    EXPECT_LT(run.args[1], 20);
  }
  EXPECT_EQ(runs.size(), 9u);  // rows 11..19, the edges themselves stay clear
  polygon.SetShutterMode(GE_SHUTTER_OUTSIDE);
  g.Clear();
  polygon.DrawShutter(&g);
  // The outside shutter is recorded as rectangles, the inside one as lines, so the two checks look
  // for different operations.
  const auto outside = g.Find("DrawRectangle");
  // The image's 30 rows of 40 pixels, one pixel high each: rows 10..19 (pixel centres
  // inside the square) in two pieces, columns 0..9 and 20..39, the others whole.
  int wholeRows = 0, pieces = 0;
  for (const auto& run : outside) {
    // Both corners are inclusive: equal y values mean one row, and 0 to 39 is the full width of
    // 40.
    EXPECT_EQ(run.args[1], run.args[3]);
    if (run.args[0] == 0 && run.args[2] == 39) {
      ++wholeRows;
      EXPECT_TRUE(run.args[1] < 10 || run.args[1] > 19) << run.args[1];
    } else {
      ++pieces;
      EXPECT_TRUE((run.args[0] == 0 && run.args[2] == 9) || (run.args[0] == 20 && run.args[2] == 39));
    }
  }
  // 30 rows less the 10 cut by the square leave 20 whole ones; the 10 cut rows give two pieces
  // each.
  EXPECT_EQ(wholeRows, 20);
  EXPECT_EQ(pieces, 20);
  // Two vertices enclose no area, so nothing at all may be recorded, not even the start of a
  // blend.
  GE_Polygon small(view.container());
  small.AddVertex(Image(1, 1));
  small.AddVertex(Image(5, 1));
  small.SetShutterMode(GE_SHUTTER_INSIDE);
  g.Clear();
  small.DrawShutter(&g);
  EXPECT_TRUE(g.Calls().empty());
}

TEST_F(ShapeTest, PolygonAndFreehandThroughTheManager) {
  View view;
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_POLYGON);
  // Four clicks but three vertices: the second press at (100, 100) must not store the same point
  // again.
  for (POINT p : {Px(100, 100), Px(100, 100), Px(200, 100), Px(200, 200)}) {
    m.MouseMove(Px(p.x + 300, p.y + 300));  // away, so the press hits no vertex
    m.LButtonDown(p);
    m.LButtonUp(p);
  }
  ASSERT_EQ(m.GetElementsNumber(), 1);
  auto* polygon = dynamic_cast<GE_Polygon*>(m.GetContainer()->GetElement(0));
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->GetNImageCoords(), 3);
  // The polygon stays the special element after the button is released, so further clicks extend
  // it; the freehand line below ends with its release.
  EXPECT_EQ(m.GetSpecialElement(), polygon);

  m.SetMode(GE_MODE_FREEHAND);
  m.LButtonDown(Px(300, 300));
  // x grows by one pixel per move, so no two successive points coincide and none can be dropped as
  // a duplicate. The press itself adds no point.
  for (int i = 1; i <= 20; ++i) m.MouseMove(Px(300 + i, 300 + i / 2));
  m.LButtonUp(Px(320, 310));
  EXPECT_FALSE(m.IsSpecialMode());
  ASSERT_EQ(m.GetElementsNumber(), 2);
  auto* line = dynamic_cast<GE_Freehand*>(m.GetActive());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetNImageCoords(), 20);  // one point per move with the button held
  kxtest::RecordingGraphics g;
  line->Draw(&g);
  EXPECT_EQ(g.Find("DrawPolylineShadow")[0].points.size(), 20u);
  ASSERT_EQ(g.Count("DrawLineShadow"), 1u);
  EXPECT_EQ(g.Find("DrawLineShadow")[0].pen->GetStyle(), FWK::GPen::DOT);
  // The line is active here, yet it shows no handles: neither rectangles nor crosses are drawn.
  EXPECT_EQ(g.Count("DrawRectangle") + g.Count("DrawCrossShadow"), 0u);
  // A tiny scribble is discarded.
  m.LButtonDown(Px(500, 500));
  m.MouseMove(Px(501, 501));
  m.MouseMove(Px(502, 501));
  m.LButtonUp(Px(502, 501));
  EXPECT_EQ(m.GetElementsNumber(), 2);
  // Two points lie about 70 pixels apart and still give no polyline, so extent alone is not enough
  // to get an outline.
  GE_Freehand two(view.container(), GE_MODE_FREEHAND);
  two.AddVertex(Image(0, 0));
  two.AddVertex(Image(50, 50));
  g.Clear();
  two.Draw(&g);
  EXPECT_EQ(g.Count("DrawPolylineShadow"), 0u);
}

TEST_F(ShapeTest, SplineInsertionRuleAndSegments) {
  struct Case {
    GE_Vertex click;
    int index;
  } cases[] = {{Image(120, 2), 2}, {Image(-20, 1), 0}, {Image(50, 30), 1}};
  // With vertices at x = 0 and 100, a click past the end is appended (index 2), one before the
  // start is put in front (index 0), and one between them goes in the middle (index 1). A new
  // spline per case keeps the starting count at two.
  for (const auto& c : cases) {
    View view;
    GE_Spline spline(view.container());
    GE_Vertex first = Image(0, 0);
    spline.Init(first);
    spline.SetActiveVertexIndex(-1);
    spline.LButtonDown(Image(100, 0));
    ASSERT_EQ(spline.GetNImageCoords(), 2);
    spline.SetActiveVertexIndex(-1);
    spline.LButtonDown(c.click);
    ASSERT_EQ(spline.GetNImageCoords(), 3);
    EXPECT_EQ(spline.GetActiveVertexIndex(), c.index) << c.click.x;
    EXPECT_FLOAT_EQ(spline.GetVertex(c.index).x, c.click.x);
  }
  View view;
  GE_Spline spline(view.container());
  for (float x : {0.0f, 100.0f, 200.0f, 300.0f}) spline.AddVertex(Image(x, 50));
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(spline.Draw(&g));
  ASSERT_EQ(g.Count("DrawPolylineShadow"), 1u);
  // A reference curve through the same points; the view's matrix is the identity, so its length is
  // also the length on the screen.
  TI_Spline screen;
  for (float x : {0.0f, 100.0f, 200.0f, 300.0f}) screen.AddVertex(x, 50.0f, 0.0f);
  screen.Update();
  EXPECT_NEAR(screen.GetLength(), 300.0f, 1.0f);
  // min(4 x 50, length / 3) segments: about 100.
  const size_t segments = static_cast<size_t>(std::min(200.0f, screen.GetLength() / 3.0f));
  EXPECT_EQ(g.Find("DrawPolylineShadow")[0].points.size(), segments + 1);
  // The computed length may fall just short of 300, and the cast truncates, so 99 segments are
  // accepted as well as 100.
  EXPECT_GE(segments, 99u);
  float distance = 20.0f;
  spline.SetParallelDistance(&distance);
  g.Clear();
  spline.Draw(&g);
  const auto curves = g.Find("DrawPolylineShadow");
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves[1].pen->GetStyle(), FWK::GPen::LONGDASH);
  // A distance of 20 puts the companions 10 to either side, at y = 40 and 60. The sum of 100 and
  // the absolute difference hold whichever is drawn first.
  EXPECT_EQ(curves[1].points.front().y + curves[2].points.front().y, 2 * 50);
  EXPECT_EQ(std::abs(curves[1].points.front().y - 50), 10);
  // The long dashes belong to the companion curves; the spline's own dashed flag stays off.
  EXPECT_FALSE(spline.IsDashed());
  TI_Spline out;
  spline.GetSpline(out);
  EXPECT_EQ(out.GetNVertices(), 4);
  GE_Spline copy(view.container());
  copy.SetSpline(out);
  EXPECT_EQ(copy.GetNImageCoords(), 4);
  GE_Spline single(view.container());
  single.AddVertex(Image(0, 0));
  g.Clear();
  // Draw reports success for a single vertex although there is no curve to record.
  EXPECT_TRUE(single.Draw(&g));
  EXPECT_TRUE(g.Calls().empty());
}

TEST_F(ShapeTest, SplineToolResumesTheExistingSpline) {
  View view;
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_SPLINE);
  m.LButtonDown(Px(100, 100));
  m.LButtonUp(Px(100, 100));
  // Moving away first keeps the next press from grabbing the vertex just placed.
  m.MouseMove(Px(400, 400));
  m.LButtonDown(Px(200, 100));
  m.LButtonUp(Px(200, 100));
  ASSERT_EQ(m.GetElementsNumber(), 1);
  auto* spline = dynamic_cast<GE_Spline*>(m.GetContainer()->GetElement(0));
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->GetNImageCoords(), 2);
  // Leaving the tool and coming back must pick up the same object, so the third click raises its
  // count from 2 to 3 and creates no second element.
  m.SetMode(GE_MODE_LINE);
  m.SetMode(GE_MODE_SPLINE);
  EXPECT_EQ(m.GetSpecialElement(), spline);
  m.MouseMove(Px(400, 400));
  m.LButtonDown(Px(300, 100));
  m.LButtonUp(Px(300, 100));
  EXPECT_EQ(m.GetElementsNumber(), 1);
  EXPECT_EQ(spline->GetNImageCoords(), 3);
  m.Reset();
  EXPECT_EQ(m.GetElementsNumber(), 1);  // kept by a reset
}
