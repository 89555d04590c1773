// The cross-reference markers: the section's line on the curved view, dragged by the
// manager's mouse path, moves the section along the vessel found on the phantom (and the
// other views see it); the drag rules of a corrected section; the curved plane's trace on
// the sectional view and its turn; the dot on the 3D view; the centre line shown.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <lumentrack/VA_BaseParams.h>
#include <lumentrack/VA_GE_CrossReference.h>
#include <lumentrack/VA_GE_Measure.h>
#include <raycaster/Vol_Params.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Raster.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <testsupport/RecordingGraphics.h>

#include "PhantomVessel.h"

namespace {

using vatest::Found;

struct View {
  GE_Manager manager;
  View(int width, int height, const TI_Mat& i2s = TI_Mat()) {
    TI_Raster out;
    out.width = width;
    out.height = height;
    out.bitsPerPixel = 32;
    manager.SetOutRaster(out);
    TI_Mat m = i2s;
    manager.SetI2SMat(m);
    // A drawing tool is on, so that a press grabs the marker under the mouse.
    manager.SetMode(GE_MODE_LINE);
  }
  GE_Container* container() { return manager.GetContainer(); }
  // A press at from, a move to to and the release there, as the window hands them over.
  void Drag(POINT from, POINT to) {
    manager.MouseMove(from);
    manager.LButtonDown(from);
    manager.MouseMove(to);
    manager.LButtonUp(to);
  }
};

VA_GE_SectionalOnCurve* AddCurveLine(View& v, const std::shared_ptr<VA_BaseParams>& p, VA_Point_Type type) {
  auto* line = new VA_GE_SectionalOnCurve(v.container());
  line->SetVACommonParams(p);
  line->SetPointType(type);
  v.container()->AddElement(line, true);
  return line;
}

TEST(CrossReference, CurveLineDragMovesTheSectionAlongTheVessel) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  std::shared_ptr<VA_BaseParams> p = f.Params();
  View curve(300, 400);
  VA_GE_SectionalOnCurve* key = AddCurveLine(curve, p, VA_KEY_POINT);
  p->GetActiveSection()->SetFracPos(0.25f);

  // Drawn at y = 400 x 0.25, across the view, the right half dashed when asked; the
  // active section's line twice as wide.
  key->SetSemiDashed(true);
  kxtest::RecordingGraphics g;
  key->Draw(&g);
  auto lines = g.Find("DrawLineShadow");
  ASSERT_EQ(lines.size(), 2u) << g.Dump();
  EXPECT_EQ(lines[0].args, (std::vector<int>{0, 100, 150, 100}));
  EXPECT_EQ(lines[1].args, (std::vector<int>{150, 100, 300, 100}));
  EXPECT_EQ(lines[1].pen->GetStyle(), FWK::GPen::LONGDASH);
  EXPECT_NE(lines[0].pen->GetStyle(), FWK::GPen::LONGDASH);
  EXPECT_EQ(lines[0].pen->GetSize(), 2 * key->GetPen(true).GetSize());
  EXPECT_EQ(lines[0].pen->GetColor() & 0xFFFFFFu, static_cast<unsigned>(VA_GetPointColor(VA_KEY_POINT)) & 0xFFFFFFu);

  // What the sectional view shows before the drag.
  VA_GE_VesselContour contour(p);
  const unsigned contourID = contour.GetID();
  contour.UpdateContour();
  const TI_3Vec before = contour.GetContour().front();
  VA_GE_SplineRefPoint dot;
  dot.SetVACommonParams(p);
  dot.UpdatePosition();
  const TI_3Vec dotBefore = dot.GetVertex(0).Position();

  // The real mouse: press on the line, drag to y = 300 (the pixel's centre, 300.5).
  curve.Drag(POINT{80, 102}, POINT{80, 300});
  const float t = p->m_sharedPos;
  EXPECT_FLOAT_EQ(t, 300.5f / 400.0f);
  EXPECT_EQ(p->GetActiveSection()->GetFracPos(), &p->m_sharedPos);
  // The other views follow: the section's contour lies further along the vessel, the dot
  // on the centre line moved there.
  EXPECT_NE(contour.GetID(), contourID);
  contour.UpdateContour();
  const TI_3Vec along = f.vessel->GetCenterLine()->GetValue(t);
  EXPECT_GT(contour.GetContour().front().z, before.z + 20.0f);
  float nearest = 1e9f;
  for (const TI_3Vec& q : contour.GetContour()) nearest = std::min(nearest, (q - along).Abs());
  EXPECT_LT(nearest, 6.0f);
  dot.UpdatePosition();
  EXPECT_LT((dot.GetVertex(0).Position() - along).Abs(), 1e-3f);
  EXPECT_GT((dot.GetVertex(0).Position() - dotBefore).Abs(), 20.0f);
  g.Clear();
  key->Draw(&g);
  EXPECT_EQ(g.Find("DrawLineShadow")[0].args[1], 301);

  // A press far from the line grabs nothing; past the bottom the section stops at the end.
  curve.Drag(POINT{80, 20}, POINT{80, 60});
  EXPECT_FLOAT_EQ(static_cast<float>(p->m_sharedPos), t);
  curve.Drag(POINT{80, 299}, POINT{80, 520});
  EXPECT_FLOAT_EQ(static_cast<float>(p->m_sharedPos), 1.0f);
}

TEST(CrossReference, ACorrectedInactiveSectionIsNotDragged) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  for (bool corrected : {true, false}) {
    SCOPED_TRACE(corrected);
    std::shared_ptr<VA_BaseParams> p = f.Params();
    p->m_stenosisMode = true;
    View curve(300, 400);
    AddCurveLine(curve, p, VA_KEY_POINT);
    AddCurveLine(curve, p, VA_STENOSIS_BEGIN);
    p->GetSection(VA_STENOSIS_BEGIN)->SetFracPos(0.6f);
    p->GetActiveSection()->SetFracPos(0.2f);
    if (corrected) {
      std::vector<TI_3Vec> line = *p->GetSection(VA_STENOSIS_BEGIN)->GetContour();
      line.resize(line.size() / 2);
      p->GetSection(VA_STENOSIS_BEGIN)->CorrectContour(&line);
      ASSERT_TRUE(p->GetSection(VA_STENOSIS_BEGIN)->HasManualCorrection());
    }
    curve.Drag(POINT{50, 240}, POINT{50, 320});
    if (corrected) {
      // The drag did not move it (the release still selects it, as a click does).
      EXPECT_FLOAT_EQ(static_cast<float>(*p->GetSection(VA_STENOSIS_BEGIN)->GetFracPos()), 0.6f);
      EXPECT_TRUE(p->GetSection(VA_STENOSIS_BEGIN)->HasManualCorrection());
    } else {
      EXPECT_EQ(p->m_activeSection, VA_STENOSIS_BEGIN);
      EXPECT_FLOAT_EQ(static_cast<float>(*p->GetSection(VA_STENOSIS_BEGIN)->GetFracPos()), 320.5f / 400.0f);
      // The key point left the shared position and kept its place.
      EXPECT_FLOAT_EQ(static_cast<float>(*p->GetSection(VA_KEY_POINT)->GetFracPos()), 0.2f);
    }
  }
}

TEST(CrossReference, AClickSelectsTheSection) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  std::shared_ptr<VA_BaseParams> p = f.Params();
  View curve(300, 400);
  AddCurveLine(curve, p, VA_KEY_POINT);
  VA_GE_SectionalOnCurve* end = AddCurveLine(curve, p, VA_STENOSIS_END);
  p->GetSection(VA_STENOSIS_END)->SetFracPos(0.5f);
  p->GetActiveSection()->SetFracPos(0.1f);
  const unsigned id = end->GetID();
  TI_3Vec click(10, 200, 0);
  EXPECT_TRUE(end->LButtonUp(click));
  EXPECT_EQ(p->m_activeSection, VA_STENOSIS_END);
  EXPECT_FLOAT_EQ(static_cast<float>(p->m_sharedPos), 0.5f);
  EXPECT_NE(end->GetID(), id);
  // Its dot is now the bigger one.
  VA_GE_SplineRefPoint dots[2];
  dots[0].m_pointType = VA_KEY_POINT;
  dots[1].m_pointType = VA_STENOSIS_END;
  View three(400, 400, TI_Mat(5.0f, 5.0f, 5.0f));
  std::vector<int> radius;
  for (VA_GE_SplineRefPoint& d : dots) {
    d.SetVACommonParams(p);
    d.SetContainer(three.container());
    kxtest::RecordingGraphics g;
    EXPECT_TRUE(d.Draw(&g));
    ASSERT_EQ(g.Count("DrawCircleShadow"), 1u);
    radius.push_back(g.Find("DrawCircleShadow")[0].args[2]);
  }
  EXPECT_EQ(radius, (std::vector<int>{3, 4}));
}

TEST(CrossReference, WithoutCentreLineNothingIsDrawnAndTheDotStays) {
  auto p = std::make_shared<VA_BaseParams>();
  View curve(300, 400);
  VA_GE_SectionalOnCurve* line = AddCurveLine(curve, p, VA_KEY_POINT);
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(line->Draw(&g));
  EXPECT_EQ(g.Calls().size(), 0u);
  VA_GE_SplineRefPoint dot;
  dot.SetVACommonParams(p);
  dot.SetImageCoords(0, TI_3Vec(7, 8, 9));
  dot.UpdatePosition();
  EXPECT_EQ(dot.GetVertex(0).Position().x, 7.0f);
  EXPECT_EQ(dot.GetVertex(0).Position().z, 9.0f);
}

TEST(CrossReference, DotDragFollowsTheCentreLine) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  std::shared_ptr<VA_BaseParams> p = f.Params();
  // A 3D view looking along y (screen x = physical x, screen y = physical z), 5 px/mm.
  TI_Mat i2s(5.0f, 5.0f, 5.0f);
  View three(400, 400, i2s);
  auto vol = std::make_shared<Vol_Params>();
  vol->GetOwnNormal() = TI_3Vec(0.0f, 1.0f, 0.0f);
  vol->SetNormalPointer(&vol->GetOwnNormal());
  auto* dot = new VA_GE_SplineRefPoint();
  dot->SetVACommonParams(p);
  dot->SetVolParams(vol);
  three.container()->AddElement(dot, true);
  p->GetActiveSection()->SetFracPos(0.5f);
  dot->UpdatePosition();
  const TI_3Vec at = dot->GetVertex(0).Position();
  // Drag the dot 10 mm along the tube (which runs along z).
  GE_Vertex mouse(TI_3Vec(at.x, at.y, at.z + 10.0f), GE_COORDS_IMAGE);
  dot->Modify(mouse);
  const float t = *p->GetActiveSection()->GetFracPos();
  EXPECT_GT(t, 0.55f);
  EXPECT_LT((f.vessel->GetCenterLine()->GetValue(t) - dot->GetVertex(0).Position()).Abs(), 1e-3f);
  EXPECT_NEAR(dot->GetVertex(0).Position().z, at.z + 10.0f, 1.5f);
  // A clone keeps its place when the section moves on.
  std::unique_ptr<GE_Base> clone(dot->Clone());
  p->GetActiveSection()->SetFracPos(0.1f);
  EXPECT_LT((static_cast<VA_GE_SplineRefPoint*>(clone.get())->GetVertex(0).Position() - dot->GetVertex(0).Position()).Abs(), 1e-3f);
  dot->UpdatePosition();
  EXPECT_GT((static_cast<VA_GE_SplineRefPoint*>(clone.get())->GetVertex(0).Position() - dot->GetVertex(0).Position()).Abs(), 10.0f);
}

TEST(CrossReference, PanoramicTraceEndsOnTheBorderAndTurnsThePlane) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  std::shared_ptr<VA_BaseParams> p = f.Params();
  TI_BSpline* line = f.vessel->GetCenterLine();
  const float angle = line->GetAngle();
  const float t = p->m_sharedPos;
  // A view of the section plane: screen x along the normal, screen y along the binormal.
  auto frameView = [&](float turn) {
    line->SetAngle(angle + turn);
    TI_3Vec n = line->GetNormal(t), tan = line->GetTangent(t);
    n.Normalize();
    tan.Normalize();
    TI_3Vec b = TI_Cross(tan, n);
    // Rows map physical directions: x' = n, y' = b, z' = tangent.
    TI_Mat m;
    m.m0 = n.x, m.m1 = b.x, m.m2 = tan.x;
    m.m4 = n.y, m.m5 = b.y, m.m6 = tan.y;
    m.m8 = n.z, m.m9 = b.z, m.m10 = tan.z;
    return m;
  };
  VA_GE_PanoramicOnSectional trace;
  trace.SetVACommonParams(p);
  {
    // The normal horizontal on screen: the trace runs from the left edge to the right.
    View v(400, 300, frameView(0.0f));
    trace.SetContainer(v.container());
    kxtest::RecordingGraphics g;
    EXPECT_TRUE(trace.Draw(&g));
    const TI_3Vec a = trace.GetScreenCoords(0).Position(), b = trace.GetScreenCoords(1).Position();
    EXPECT_NEAR(a.x, 0.0f, 0.6f);
    EXPECT_NEAR(b.x, 400.0f, 0.6f);
    EXPECT_NEAR(a.y, 150.0f, 0.6f);
    EXPECT_NEAR(b.y, 150.0f, 0.6f);
    // The half towards the normal is dashed.
    auto lines = g.Find("DrawLineShadow");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].pen->GetStyle(), FWK::GPen::LONGDASH);
    EXPECT_GT(lines[1].args[2], lines[1].args[0]);
  }
  {
    // Turned a quarter: from the top edge to the bottom.
    View v(400, 300, frameView(0.0f));
    line->SetAngle(angle + 1.5707963f);
    trace.SetContainer(v.container());
    kxtest::RecordingGraphics g;
    trace.Draw(&g);
    const TI_3Vec a = trace.GetScreenCoords(0).Position(), b = trace.GetScreenCoords(1).Position();
    EXPECT_NEAR(std::min(a.y, b.y), 0.0f, 0.6f);
    EXPECT_NEAR(std::max(a.y, b.y), 300.0f, 0.6f);
    EXPECT_NEAR(a.x, 200.0f, 0.6f);
    EXPECT_NEAR(b.x, 200.0f, 0.6f);
  }
  {
    // A drag of the end turns the centre line so that the trace passes through the mouse;
    // a drag ending near the centre turns nothing.
    View v(400, 300, frameView(0.0f));
    trace.SetContainer(v.container());
    trace.Draw(nullptr);
    const float before = line->GetAngle();
    trace.Modify(GE_Vertex(TI_3Vec(205.0f, 153.0f, 0.0f), GE_COORDS_SCREEN));
    EXPECT_FLOAT_EQ(line->GetAngle(), before);
    trace.Modify(GE_Vertex(TI_3Vec(200.5f + 100.0f, 150.5f + 100.0f, 0.0f), GE_COORDS_SCREEN));
    const float turned = std::remainder(line->GetAngle() - before, 6.2831853f);
    EXPECT_NEAR(std::fabs(turned), 0.7853982f, 1e-3f);
    trace.Draw(nullptr);
    const TI_3Vec a = trace.GetScreenCoords(0).Position(), b = trace.GetScreenCoords(1).Position();
    // The mouse lies on the new trace.
    TI_3Vec mouse(300.5f, 250.5f, 0.0f);
    EXPECT_LT(mouse.DistanceFromLine(a, b - a), 1.0f);
  }
  line->SetAngle(angle);
  // A clone keeps the colour of the section active at cloning time.
  p->m_activeSection = VA_KEY_POINT;
  std::unique_ptr<GE_Base> clone(trace.Clone());
  kxtest::RecordingGraphics g;
  View v(400, 300, frameView(0.0f));
  clone->SetContainer(v.container());
  clone->Draw(&g);
  ASSERT_GE(g.Count("DrawLineShadow"), 1u);
  EXPECT_EQ(g.Find("DrawLineShadow")[0].pen->GetColor() & 0xFFFFFFu, static_cast<unsigned>(VA_GetPointColor(VA_KEY_POINT)) & 0xFFFFFFu);
}

TEST(CrossReference, DisplayedSplineShowsTheCurrentCentreLine) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  std::shared_ptr<VA_BaseParams> p = f.Params();
  VA_GE_DisplayedSpline spline;
  EXPECT_EQ(spline.GetLayers(), 64);
  spline.SetVACommonParams(p);
  View v(400, 400, TI_Mat(5.0f, 5.0f, 5.0f));
  spline.SetContainer(v.container());
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(spline.Draw(&g));
  EXPECT_EQ(spline.GetISpline(), f.vessel->GetCenterLine());
  EXPECT_GE(g.Count("DrawPolylineShadow") + g.Count("DrawPolyline"), 1u) << g.Dump();
  const unsigned id = spline.GetID();
  p->m_changeID.Invalidate();
  EXPECT_NE(spline.GetID(), id);
  // Vessels replaced without a new stamp (a new search): the shown line follows, never
  // the one the analysis let go.
  auto other = vatest::Search(f.phantom.vol.get(), {kxtest::CtAngioPhantom::Axis(20.0f), kxtest::CtAngioPhantom::Axis(50.0f)});
  ASSERT_EQ(other.size(), 1u);
  const std::shared_ptr<VA_Vessel> kept = p->m_vessels[0];
  p->m_vessels[0] = other[0];
  spline.Draw(&g);
  EXPECT_EQ(spline.GetISpline(), other[0]->GetCenterLine());
  p->m_vessels[0] = kept;
  spline.Draw(&g);
  EXPECT_EQ(spline.GetISpline(), f.vessel->GetCenterLine());
  // A clone draws its own copy of the curve.
  std::unique_ptr<GE_Base> clone(spline.Clone());
  auto* c = static_cast<VA_GE_DisplayedSpline*>(clone.get());
  c->Draw(&g);
  EXPECT_NE(c->GetISpline(), f.vessel->GetCenterLine());
  ASSERT_NE(c->GetISpline(), nullptr);
  EXPECT_LT((c->GetISpline()->GetValue(0.5f) - f.vessel->GetCenterLine()->GetValue(0.5f)).Abs(), 1e-4f);
}

}  // namespace
