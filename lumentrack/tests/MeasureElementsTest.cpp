// The contour, diameter and value elements of the sectional window, drawn on a recording
// surface: on the section of the vessel found on the phantom they show that section's
// contour, diameter ends and values, follow a move of the shared position, and their
// clones keep what they showed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <lumentrack/VA_BaseParams.h>
#include <lumentrack/VA_GE_Measure.h>
#include <rastercore/TI_Raster.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <testsupport/RecordingGraphics.h>
#include <win32/cnumbers.h>

#include "PhantomVessel.h"

namespace {

using vatest::Found;

// A view of 800 x 600 pixels at 10 pixels per millimetre (the phantom's tube, about
// x 24 y 20, lies near the middle).
struct View {
  GE_Manager manager;
  explicit View(float scale = 10.0f) {
    TI_Raster out;
    out.width = 800;
    out.height = 600;
    out.bitsPerPixel = 32;
    manager.SetOutRaster(out);
    TI_Mat m(scale, scale, 1.0f);
    manager.SetI2SMat(m);
  }
  GE_Container* container() { return manager.GetContainer(); }
  // The element drawn alone, its calls recorded.
  void Draw(GE_Base& e, kxtest::RecordingGraphics& g) {
    e.SetContainer(container());
    g.Clear();
    e.Draw(&g);
  }
};

int Px(float v) { return static_cast<int>(v + 0.5f); }

std::string Text(int mode, float value) {
  switch (mode) {
    case 1:
      return KxFormatC("S. Axis.: %.2f mm", static_cast<double>(value));
    case 2:
      return KxFormatC("D. Max.: %.2f mm", static_cast<double>(value));
    default:
      return KxFormatC("Area: %d mm\xB2", static_cast<int>(value + 0.5f));
  }
}

// The three kinds as the sectional window makes them.
struct Elements {
  VA_GE_VesselContour contour;
  VA_GE_VesselDiameter shortAxis, maxDiameter;
  VA_GE_DiameterText texts[3] = {VA_GE_DiameterText(GE_DIR_BOTTOMRIGHT), VA_GE_DiameterText(GE_DIR_BOTTOMRIGHT),
                                 VA_GE_DiameterText(GE_DIR_BOTTOMRIGHT)};
  explicit Elements(const std::shared_ptr<VA_BaseParams>& p) : contour(p), shortAxis(p, true), maxDiameter(p, false) {
    for (int i = 0; i < 3; ++i) {
      texts[i].SetVACommonParams(p);
      texts[i].m_mode = i + 1;
    }
  }
};

TEST(MeasureElements, ShowTheActiveSectionOfThePhantom) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  std::shared_ptr<VA_BaseParams> p = f.Params();
  Elements e(p);
  View view;
  kxtest::RecordingGraphics g;
  VA_CrossSection& s = *p->GetActiveSection();

  for (float pos : {0.3f, 0.5f, 0.7f}) {
    SCOPED_TRACE(pos);
    s.SetFracPos(pos);
    const std::vector<TI_3Vec> truth = *s.GetContour();
    ASSERT_GE(truth.size(), 8u);

    // The contour: every point of the section, closed by the first, dashed.
    view.Draw(e.contour, g);
    ASSERT_EQ(g.Count("DrawPolylineShadow"), 1u) << g.Dump();
    const auto drawn = g.Find("DrawPolylineShadow")[0].points;
    ASSERT_EQ(drawn.size(), truth.size() + 1);
    auto it = drawn.begin();
    for (const TI_3Vec& q : truth) {
      EXPECT_EQ(it->x, Px(q.x * 10.0f));
      EXPECT_EQ(it->y, Px(q.y * 10.0f));
      ++it;
    }
    EXPECT_EQ(drawn.back().x, drawn.front().x);
    EXPECT_EQ(drawn.back().y, drawn.front().y);
    EXPECT_EQ(g.Find("DrawPolylineShadow")[0].pen->GetStyle(), FWK::GPen::DASH);

    // The diameters: the section's ends. Their lengths agree with the section's values
    // (which the model interpolates between the samples of its curves, while the ends
    // come from the contour at this very position) and with the tube's 8 mm.
    for (VA_GE_VesselDiameter* d : {&e.shortAxis, &e.maxDiameter}) {
      const VA_Value_Type type = d->IsShortAxis() ? VA_SHORT_AXIS : VA_MAX_DIAMETER;
      TI_3Vec a, b;
      s.GetDiameterPosition(type, a, b);
      view.Draw(*d, g);
      ASSERT_EQ(g.Count("DrawLineShadow"), 1u) << g.Dump();
      const std::vector<int> l = g.Find("DrawLineShadow")[0].args;
      EXPECT_EQ(l[0], Px(a.x * 10.0f));
      EXPECT_EQ(l[1], Px(a.y * 10.0f));
      EXPECT_EQ(l[2], Px(b.x * 10.0f));
      EXPECT_EQ(l[3], Px(b.y * 10.0f));
      const float d = 2.0f * kxtest::CtAngioPhantom::kRadius;
      EXPECT_NEAR((b - a).Abs(), s.GetValue(type), 0.75f);
      EXPECT_NEAR((b - a).Abs(), d, type == VA_SHORT_AXIS ? 0.75f : 2.0f);
      EXPECT_NEAR(s.GetValue(type), d, type == VA_SHORT_AXIS ? 0.75f : 2.0f);
    }

    // The values: the section's, in their formats.
    const VA_Value_Type kinds[3] = {VA_SHORT_AXIS, VA_MAX_DIAMETER, VA_AREA};
    for (int i = 0; i < 3; ++i) {
      view.Draw(e.texts[i], g);
      EXPECT_EQ(e.texts[i].GetText(), Text(i + 1, s.GetValue(kinds[i])));
      ASSERT_GE(g.Count("DrawTextShadow") + g.Count("DrawText"), 1u) << g.Dump();
    }
  }
}

TEST(MeasureElements, MovingThePositionRedrawsEveryKindAndClonesStayFrozen) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  std::shared_ptr<VA_BaseParams> p = f.Params();
  Elements e(p);
  View view;
  kxtest::RecordingGraphics g;
  p->GetActiveSection()->SetFracPos(0.25f);
  std::vector<GE_Base*> all = {&e.contour, &e.shortAxis, &e.maxDiameter, &e.texts[0], &e.texts[1], &e.texts[2]};
  std::vector<std::unique_ptr<GE_Base>> clones;
  std::vector<unsigned> ids;
  for (GE_Base* b : all) {
    view.Draw(*b, g);
    ids.push_back(b->GetID());
    clones.emplace_back(b->Clone());
    clones.back()->SetContainer(view.container());
  }
  const std::vector<TI_3Vec> before = e.contour.GetContour();
  const TI_3Vec shortBefore = e.shortAxis.GetVertex(0).Position();
  const std::string textBefore = e.texts[2].GetText();

  // The shared position moves (as a drag in another view does).
  p->m_sharedPos = 0.75f;
  p->m_sharedPos.Invalidate();
  for (size_t i = 0; i < all.size(); ++i) EXPECT_NE(all[i]->GetID(), ids[i]) << i;
  for (GE_Base* b : all) view.Draw(*b, g);
  EXPECT_NE(e.contour.GetContour().front().z, before.front().z);
  EXPECT_GT((e.shortAxis.GetVertex(0).Position() - shortBefore).Abs(), 5.0f);

  // The clones draw what they showed at 0.25.
  auto* contourClone = static_cast<VA_GE_VesselContour*>(clones[0].get());
  view.Draw(*contourClone, g);
  ASSERT_EQ(contourClone->GetContour().size(), before.size());
  EXPECT_EQ(contourClone->GetContour().front().z, before.front().z);
  EXPECT_EQ(g.Find("DrawPolylineShadow")[0].points.size(), before.size() + 1);
  auto* shortClone = static_cast<VA_GE_VesselDiameter*>(clones[1].get());
  view.Draw(*shortClone, g);
  EXPECT_TRUE(shortClone->IsShortAxis());
  EXPECT_LT((shortClone->GetVertex(0).Position() - shortBefore).Abs(), 1e-5f);
  auto* areaClone = static_cast<VA_GE_DiameterText*>(clones[5].get());
  view.Draw(*areaClone, g);
  EXPECT_EQ(areaClone->GetText(), textBefore);
  EXPECT_EQ(areaClone->m_mode, 3);
  EXPECT_EQ(areaClone->GetOriginalDirection(), GE_DIR_BOTTOMRIGHT);
}

TEST(MeasureElements, WithoutParametersOrContourNothingIsDrawn) {
  View view;
  kxtest::RecordingGraphics g;
  // No parameters: the stored outline (none) stays, the text keeps its text.
  VA_GE_VesselContour bare(nullptr);
  view.Draw(bare, g);
  EXPECT_TRUE(bare.Draw(&g));
  EXPECT_EQ(g.Count("DrawPolylineShadow"), 0u);
  VA_GE_DiameterText text(GE_DIR_BOTTOMRIGHT);
  text.SetText("kept");
  view.Draw(text, g);
  EXPECT_EQ(text.GetText(), "kept");
  // Parameters without a vessel: the section has no contour; a one-point correction
  // leaves it empty too.
  auto p = std::make_shared<VA_BaseParams>();
  VA_GE_VesselContour contour(p);
  view.Draw(contour, g);
  EXPECT_TRUE(contour.Draw(&g));
  EXPECT_EQ(g.Count("DrawPolylineShadow"), 0u);
  // A display mode never set writes "Unknown mode" once there are parameters.
  text.SetVACommonParams(p);
  view.Draw(text, g);
  EXPECT_EQ(text.GetText(), "Unknown mode");
  // Elements never take a click and survive a reset.
  TI_3Vec click(1, 1, 0);
  EXPECT_FALSE(contour.LButtonDown(click));
  EXPECT_FALSE(contour.IsResettable());
  EXPECT_EQ(contour.GetLayers(), 64);
  EXPECT_EQ(static_cast<int>(contour.GetType()), 203);
  VA_GE_VesselDiameter d(p, false);
  EXPECT_FALSE(d.LButtonDown(click));
  EXPECT_FALSE(d.IsInteractive());
  EXPECT_EQ(d.GetNImageCoords(), 3);  // no length text vertex
  EXPECT_EQ(static_cast<int>(d.GetType()), 1);
  EXPECT_FALSE(text.IsResettable());
}

TEST(MeasureElements, ValuesOfACorrectedContourAreFormatted) {
  // A 5 x 2.5 mm rectangle drawn by hand: 12.5 mm2, written as the whole number 13.
  auto p = std::make_shared<VA_BaseParams>();
  std::vector<TI_3Vec> rect;
  for (int i = 0; i <= 50; ++i) rect.emplace_back(0.1f * static_cast<float>(i), 0.0f, 0.0f);
  for (int i = 1; i <= 25; ++i) rect.emplace_back(5.0f, 0.1f * static_cast<float>(i), 0.0f);
  for (int i = 49; i >= 0; --i) rect.emplace_back(0.1f * static_cast<float>(i), 2.5f, 0.0f);
  for (int i = 24; i >= 1; --i) rect.emplace_back(0.0f, 0.1f * static_cast<float>(i), 0.0f);
  p->GetActiveSection()->CorrectContour(&rect);
  ASSERT_NEAR(p->GetActiveSection()->GetValue(VA_AREA), 12.5f, 1e-3f);
  Elements e(p);
  View view;
  kxtest::RecordingGraphics g;
  view.Draw(e.texts[2], g);
  EXPECT_EQ(e.texts[2].GetText(), "Area: 13 mm\xB2");
  for (int i = 0; i < 2; ++i) {
    view.Draw(e.texts[i], g);
    const float v = p->GetActiveSection()->GetValue(i == 0 ? VA_SHORT_AXIS : VA_MAX_DIAMETER);
    EXPECT_EQ(e.texts[i].GetText(), Text(i + 1, v));
  }
}

}  // namespace

namespace {

TEST(MeasureElements, ASectionWithoutLumenSaysSoInsteadOfANumber) {
  // A vessel with a centre line but no path data: no mask, no samples, no contour.
  TI_Box box(40, 40, 60);
  const float pts[] = {10, 0, 0, 10, 0, 10, 10, 0, 20, 10, 0, 30, 10, 0, 40};
  TI_Vessel record(&box);
  record.Init(new TI_BSpline(pts, 5), nullptr, 10.0f, 0.0f);
  auto p = std::make_shared<VA_BaseParams>();
  p->m_vessels[0] = std::make_shared<VA_Vessel>(&record);
  p->m_vesselCount = 1;
  ASSERT_TRUE(std::isnan(p->GetActiveSection()->GetValue(VA_AREA)));
  Elements e(p);
  View view;
  kxtest::RecordingGraphics g;
  const char* expect[3] = {"S. Axis.: not found", "D. Max.: not found", "Area: not found"};
  for (int i = 0; i < 3; ++i) {
    e.texts[i].SetText("S. Axis.: 4.00 mm");  // a value shown before must not stay
    view.Draw(e.texts[i], g);
    EXPECT_EQ(e.texts[i].GetText(), expect[i]);
  }
  // Nor contour nor diameters are drawn.
  view.Draw(e.contour, g);
  EXPECT_EQ(g.Count("DrawPolylineShadow"), 0u);
  for (VA_GE_VesselDiameter* d : {&e.shortAxis, &e.maxDiameter}) {
    view.Draw(*d, g);
    EXPECT_TRUE(d->Draw(&g));
    EXPECT_EQ(g.Count("DrawLineShadow"), 0u);
  }
}

}  // namespace
