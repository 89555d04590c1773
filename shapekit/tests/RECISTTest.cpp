// RECIST measurements: axes drawn by hand, and axes found on a drawn outline with the
// statistics of the region; correction strokes merged into the outline.
#include <shapekit/GE_RECIST.h>

#include "ShapeFixture.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

using shapetest::Click;
using shapetest::HalfPixel;
using shapetest::Px;
using shapetest::ShapeTest;
using shapetest::View;

namespace {

// Checks two ways of measuring a lesion: axes placed by hand in three steps, and axes derived from
// a drawn outline together with the pixel statistics inside it. Both go through the manager with
// mouse events, under a half-pixel matrix that makes pixel (x, y) mean image point (x, y). Merging
// of correction strokes is tested without the mouse, through this probe, which opens up the
// contour's stroke state. There the order counts: add the outline's vertices, mark the first
// stroke finished, append the correction, then merge.
class ContourProbe : public GE_RECIST_Contour {
 public:
  explicit ContourProbe(GE_Container* c) : GE_RECIST_Contour(c, GE_MODE_RECIST_CONTOUR) {}
  // Clears the flag as if the outline had been drawn, so that the points that follow count as a
  // correction of it.
  void Finished() { m_firstStroke = 0; }
  // Appends to the pending stroke without emptying it, so one call per merge is expected; the
  // points are image coordinates.
  void Stroke(const std::vector<TI_3Vec>& points) {
    for (const TI_3Vec& p : points) m_edit.emplace_back(p, GE_COORDS_IMAGE);
  }
  using GE_RECIST_Contour::MergeEditStroke;
};

// Points on a circle around (200, 200). The angle starts on the positive x axis and grows towards
// positive y: 0 degrees at radius 100 is (300, 200).
TI_3Vec OnCircle(float angleDegrees, float radius) {
  const float a = angleDegrees * 3.14159265f / 180.0f;
  return TI_3Vec(200.0f + radius * std::cos(a), 200.0f + radius * std::sin(a), 0.0f, 0.0f);
}

}  // namespace

TEST_F(ShapeTest, ManualRecistInThreeClicks) {
  // The second pass changes the texts and not the geometry: at 0.7 mm per pixel, 100 px reads 70.0
  // mm and 50 px reads 35.0 mm.
  for (bool pixelSize : {false, true}) {
    View view(HalfPixel());
    GE_Manager& m = view.manager;
    if (pixelSize) m.SetPixelSize(0.7f, 0.7f);
    m.SetMode(GE_MODE_RECIST_MANUAL);
    m.LButtonDown(Px(10, 10));
    m.MouseMove(Px(110, 10));
    m.LButtonUp(Px(110, 10));
    auto* recist = dynamic_cast<GE_RECIST_Manual*>(m.GetActive());
    ASSERT_NE(recist, nullptr);
    // The drag from (10, 10) to (110, 10) sets the long axis in one go; the two remaining steps
    // are the ends of the short axis.
    EXPECT_EQ(recist->GetStepsLeft(), 2);
    m.MouseMove(Px(60, -20));
    EXPECT_FLOAT_EQ(recist->GetVertex(2).x, 60.0f);
    EXPECT_FLOAT_EQ(recist->GetVertex(4).y, -20.0f);  // the second end sits on the first
    Click(m, Px(60, -20));
    EXPECT_EQ(recist->GetStepsLeft(), 1);
    m.MouseMove(Px(60, 30));
    // The first end was fixed by the click at y = -20; moving on to y = 30 must not take it along.
    EXPECT_FLOAT_EQ(recist->GetVertex(3).y, -20.0f);
    Click(m, Px(60, 30));
    EXPECT_EQ(recist->GetStepsLeft(), 0);
    EXPECT_FALSE(m.IsSpecialMode());
    EXPECT_EQ(recist->GetLongText(), pixelSize ? "70.0 mm" : "100.0 px");
    // The short axis runs from y = -20 to 30: 30 on one side of the long axis and 20 on the other.
    EXPECT_EQ(recist->GetShortText(), pixelSize ? "35.0 mm" : "50.0 px");
    EXPECT_EQ(recist->GetLongFlags(), 0);  // anchored at vertex 1, vertex 0 to its left
    // The anchor of the long text sits 15 pixels below vertex 1 at (110, 10).
    EXPECT_NEAR(recist->GetVertex(5).x, 110.0f, 1e-3f);
    EXPECT_NEAR(recist->GetVertex(5).y, 25.0f, 1e-3f);
    kxtest::RecordingGraphics g;
    recist->Draw(&g);
    EXPECT_EQ(g.Count("DrawTextShadow"), 2u);
    EXPECT_EQ(g.Find("DrawSegmentsShadow")[0].points.size(), 4u);

    // Turning the long axis keeps the short axis perpendicular with its lengths.
    recist->SetActiveVertexIndex(1);
    // Vertex 0 stays at (10, 10) and the long axis now points down. The foot keeps its 50 pixels
    // from vertex 0, which puts it at (10, 60).
    recist->Modify(GE_Vertex(TI_3Vec(10, 110, 0), GE_COORDS_IMAGE));
    EXPECT_NEAR(recist->GetVertex(2).y, 60.0f, 1e-3f);
    EXPECT_NEAR(recist->GetVertex(3).x, 40.0f, 1e-3f);  // 30 on one side
    EXPECT_NEAR(recist->GetVertex(4).x, -10.0f, 1e-3f);  // 20 on the other
    // Dragging the foot moves everything.
    recist->SetActiveVertexIndex(2);
    // The foot goes from (10, 60) to (15, 60), so vertex 0 shifts by the same 5 pixels in x.
    recist->Modify(GE_Vertex(TI_3Vec(15, 60, 0), GE_COORDS_IMAGE));
    EXPECT_NEAR(recist->GetVertex(0).x, 15.0f, 1e-3f);
    EXPECT_NEAR(recist->GetVertex(6).x - recist->GetVertex(4).x, 0.0f, 30.0f);
  }
}

TEST_F(ShapeTest, ContourRecistOnADrawnCircle) {
  View view(HalfPixel());
  GE_Manager& m = view.manager;
  // One grey value everywhere makes the expected mean 37 and the deviation 0 for whatever pixels
  // the outline encloses.
  std::vector<uint8_t> pixels(128 * 128, 37);
  TI_Raster raster;
  raster.width = 127;  // odd width: rows padded to 128 bytes
  raster.height = 128;
  raster.bitsPerPixel = 8;
  raster.data = pixels.data();
  m.SetRaster(raster);
  m.SetMode(GE_MODE_RECIST_CONTOUR);
  m.LButtonDown(Px(80, 60));
  // 73 moves in steps of 5 degrees trace a circle of radius 20 around (60, 60), ending where the
  // press began.
  for (int a = 0; a <= 360; a += 5) {
    const float t = static_cast<float>(a) * 3.14159265f / 180.0f;
    m.MouseMove(Px(static_cast<int>(std::lround(60 + 20 * std::cos(t))), static_cast<int>(std::lround(60 + 20 * std::sin(t)))));
  }
  m.LButtonUp(Px(80, 60));
  ASSERT_EQ(m.GetElementsNumber(), 1);
  auto* contour = dynamic_cast<GE_RECIST_Contour*>(m.GetContainer()->GetElement(0));
  ASSERT_NE(contour, nullptr);
  EXPECT_FALSE(contour->IsFirstStroke());
  EXPECT_FALSE(m.IsSpecialMode());
  contour->PrepareAnnotations();
  // Reads the number at the front of a text and stops at the unit, independent of the locale. A
  // text without a leading number leaves 0, which fails the checks below.
  auto number = [](const std::string& text) {
    float value = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  };
  const float longAxis = number(contour->GetLongText());
  const float shortAxis = number(contour->GetShortText());
  // The ideal diameter is 40 pixels; the tolerances allow for outline points rounded to whole
  // pixels.
  EXPECT_NEAR(longAxis, 40.0f, 1.5f);
  EXPECT_NEAR(shortAxis, 40.0f, 2.5f);
  EXPECT_TRUE(contour->AreStatisticsValid());
  EXPECT_FLOAT_EQ(contour->GetMean(), 37.0f);
  EXPECT_FLOAT_EQ(contour->GetStdDev(), 0.0f);
  EXPECT_GT(contour->GetArea(), 3.14159f * 400.0f);
  // The area must lie between that of the ideal circle, about 1257, and that of radius 21.5, about
  // 1452.
  EXPECT_LT(contour->GetArea(), 3.14159f * 21.5f * 21.5f);
  kxtest::RecordingGraphics g;
  contour->Draw(&g);
  EXPECT_EQ(g.Count("DrawTextShadow"), 3u);
  EXPECT_EQ(g.Find("DrawPolylineShadow").back().pen->GetStyle(), FWK::GPen::LONGDASH);
  EXPECT_EQ(g.Find("DrawSegmentsShadow")[0].pen->GetStyle(), FWK::GPen::SOLID);
  std::unique_ptr<GE_Base> clone(contour->Clone());
  // The clone has not prepared its annotations itself, so the text must have been copied.
  EXPECT_EQ(static_cast<GE_RECIST_Contour*>(clone.get())->GetLongText(), contour->GetLongText());

  // Three mouse moves are not enough.
  m.MouseMove(Px(120, 120));
  m.LButtonDown(Px(120, 120));
  for (int i = 1; i <= 3; ++i) m.MouseMove(Px(120 + i, 120));
  m.LButtonUp(Px(123, 120));
  EXPECT_EQ(m.GetElementsNumber(), 1);
}

TEST_F(ShapeTest, ContourEditStrokesReplaceTheNearerArc) {
  View view;
  auto outline = [] {
    std::vector<TI_3Vec> points;
    // 200 points 1.8 degrees apart, so point i lies at i x 1.8 degrees.
    for (int i = 0; i < 200; ++i) points.push_back(OnCircle(i * 1.8f, 100.0f));
    return points;
  };
  std::vector<TI_3Vec> stroke;
  for (int i = 0; i <= 20; ++i) stroke.push_back(OnCircle(18.0f + i * 1.8f, 104.0f));  // from point 10 to 30
  std::vector<std::vector<TI_3Vec>> results;
  // The stroke is drawn once in the outline's direction and once against it; both must give the
  // same vertices in the same order.
  for (bool reversed : {false, true}) {
    ContourProbe contour(view.container());
    for (const TI_3Vec& p : outline()) contour.AddVertex(GE_Vertex(p, GE_COORDS_IMAGE));
    contour.Finished();
    std::vector<TI_3Vec> s = stroke;
    if (reversed) std::reverse(s.begin(), s.end());
    contour.Stroke(s);
    contour.MergeEditStroke();
    // Old points 10 to 29 give way to the 21 stroke points, so old point 30 ends up at index 31.
    ASSERT_EQ(contour.GetNImageCoords(), 200 - 20 + 21);
    std::vector<TI_3Vec> now;
    for (int i = 0; i < contour.GetNImageCoords(); ++i) now.push_back(contour.GetVertex(i));
    EXPECT_NEAR(now[10].x, stroke.front().x, 1e-3f);
    EXPECT_NEAR(now[30].x, stroke.back().x, 1e-3f);
    EXPECT_NEAR(now[31].x, OnCircle(30 * 1.8f, 100.0f).x, 1e-3f);
    results.push_back(now);
  }
  for (size_t i = 0; i < results[0].size(); ++i) EXPECT_FLOAT_EQ(results[0][i].y, results[1][i].y);

  // From point 10 to point 150: the arc through the start is replaced.
  ContourProbe contour(view.container());
  for (const TI_3Vec& p : outline()) contour.AddVertex(GE_Vertex(p, GE_COORDS_IMAGE));
  contour.Finished();
  std::vector<TI_3Vec> longStroke;
  // 40 steps of 2.7 degrees lead from 18 back through 0 to -90, which is 270 degrees or point 150.
  // Radius 90 keeps the stroke apart from the outline.
  for (int i = 0; i <= 40; ++i) longStroke.push_back(OnCircle(18.0f - i * (18.0f + 360.0f - 270.0f) / 40.0f, 90.0f));
  contour.Stroke(longStroke);
  contour.MergeEditStroke();
  // The shorter arc holds 60 points, 150 to 199 and 0 to 9. The other 140 stay, and the vertex
  // list now starts at old point 10.
  ASSERT_EQ(contour.GetNImageCoords(), 140 + 41);
  EXPECT_NEAR(contour.GetVertex(0).x, OnCircle(18.0f, 100.0f).x, 1e-3f);   // old point 10
  EXPECT_NEAR(contour.GetVertex(139).y, OnCircle(149 * 1.8f, 100.0f).y, 1e-3f);  // old point 149
  // The stroke ran against the outline, so its far end, next to old point 149, has to come first.
  EXPECT_NEAR(contour.GetVertex(140).x, longStroke.back().x, 1e-3f);  // the stroke, reversed
}
