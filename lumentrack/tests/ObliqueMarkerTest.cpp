// The section markers on the MPR view of the vessel analysis, on the vessel found on the
// phantom: placed across the centre line at their section's position in the section's
// colour, dragged through the element manager's mouse path along the centre line, kept
// in place for a corrected inactive section, and frozen in a copy.
#include <gtest/gtest.h>

#include <memory>

#include <lumentrack/VA_BaseParams.h>
#include <lumentrack/VA_GE_CrossReference.h>
#include <lumentrack/VA_GE_SectionalOnOblique.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Raster.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_Params.h>
#include <shapekit/GE_Container.h>
#include <testsupport/RecordingGraphics.h>

#include "PhantomVessel.h"

namespace {

using vatest::Found;

// A coronal view of the phantom (screen x = 5 x, screen y = 5 z, depth y), its MPR
// parameters holding a copy of the centre line as their curve.
struct ObliqueView {
  MPR_GE_Manager manager;
  std::shared_ptr<MPR_Params> mpr = std::make_shared<MPR_Params>();
  TI_Mat i2s;
  ObliqueView(VA_Vessel& vessel) {
    TI_Raster out;
    out.width = 300;
    out.height = 400;
    out.bitsPerPixel = 32;
    manager.SetOutRaster(out);
    i2s.m0 = 5.0f, i2s.m5 = 0.0f, i2s.m9 = 5.0f, i2s.m6 = 1.0f, i2s.m10 = 0.0f;
    manager.SetI2SMat(i2s);
    mpr->SetCurve(std::shared_ptr<TI_ISpline>(vessel.GetCenterLine()->Clone()));
    mpr->SectionalWidth() = 20.0f;
    *mpr->GetNormal() = TI_3Vec(0.0f, 1.0f, 0.0f);
    manager.SetParams(mpr);
    manager.SetMode(GE_MODE_LINE);
  }
  POINT Screen(const TI_3Vec& p) const {
    const TI_3Vec s = p * i2s;
    return POINT{static_cast<int>(s.x), static_cast<int>(s.y)};
  }
  VA_GE_SectionalOnOblique* Add(const std::shared_ptr<VA_BaseParams>& p, VA_Point_Type type) {
    auto* m = new VA_GE_SectionalOnOblique(manager.GetContainer());
    m->SetVACommonParams(p);
    m->m_pointType = type;
    m->SetPriority(190);
    manager.GetContainer()->AddElement(m, true);
    return m;
  }
  // The markers are drawn (and so placed) before the user grabs one.
  void Drag(const TI_3Vec& from, const TI_3Vec& to) {
    kxtest::RecordingGraphics g;
    manager.GetContainer()->Draw(&g);
    manager.MouseMove(Screen(from));
    manager.LButtonDown(Screen(from));
    manager.MouseMove(Screen(to));
    manager.LButtonUp(Screen(to));
  }
};

TEST(ObliqueMarker, SitsOnItsSectionAndADragMovesTheSectionAlongTheVessel) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  std::shared_ptr<VA_BaseParams> p = f.Params();
  ObliqueView view(*f.vessel);
  VA_GE_SectionalOnOblique* key = view.Add(p, VA_KEY_POINT);
  VA_GE_SectionalOnOblique* begin = view.Add(p, VA_STENOSIS_BEGIN);
  p->GetSection(VA_STENOSIS_BEGIN)->SetFracPos(0.7f);
  p->GetActiveSection()->SetFracPos(0.3f);
  TI_BSpline* line = f.vessel->GetCenterLine();

  kxtest::RecordingGraphics g;
  ASSERT_TRUE(key->Draw(&g));
  ASSERT_TRUE(begin->Draw(&g));
  auto segments = g.Find("DrawLineShadow");
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_LT((TI_3Vec(key->GetImageCoords(1)) - line->GetValue(0.3f)).Abs(), 1e-3f);
  EXPECT_LT((TI_3Vec(begin->GetImageCoords(1)) - line->GetValue(0.7f)).Abs(), 1e-3f);
  EXPECT_NEAR((TI_3Vec(key->GetImageCoords(0)) - TI_3Vec(key->GetImageCoords(2))).Abs(), 20.0f, 1e-3f);
  // Key point red and twice as wide (the active section), stenosis yellow.
  EXPECT_EQ(segments[0].pen->GetColor() & 0xFFFFFFu, static_cast<unsigned>(VA_GetPointColor(VA_KEY_POINT)) & 0xFFFFFFu);
  EXPECT_EQ(segments[1].pen->GetColor() & 0xFFFFFFu, static_cast<unsigned>(VA_GetPointColor(VA_STENOSIS_BEGIN)) & 0xFFFFFFu);
  EXPECT_EQ(segments[0].pen->GetSize(), 2 * segments[1].pen->GetSize());

  std::unique_ptr<GE_Base> clone(key->Clone());
  auto* frozen = static_cast<VA_GE_SectionalOnOblique*>(clone.get());
  const TI_3Vec frozenEnd = frozen->GetImageCoords(0);
  const unsigned id = key->GetID();

  // Grab the key point's marker and move the mouse onto the centre line at 0.6.
  view.Drag(line->GetValue(0.3f), line->GetValue(0.6f));
  EXPECT_NEAR(static_cast<float>(p->m_sharedPos), 0.6f, 0.02f);
  EXPECT_EQ(p->m_activeSection, VA_KEY_POINT);
  EXPECT_NE(key->GetID(), id);
  key->Draw(nullptr);
  EXPECT_LT((TI_3Vec(key->GetImageCoords(1)) - line->GetValue(p->m_sharedPos)).Abs(), 1e-3f);
  // The copy stays where it was.
  frozen->Draw(nullptr);
  EXPECT_LT((TI_3Vec(frozen->GetImageCoords(0)) - frozenEnd).Abs(), 1e-5f);
  // The stenosis marker stays too.
  EXPECT_FLOAT_EQ(static_cast<float>(*p->GetSection(VA_STENOSIS_BEGIN)->GetFracPos()), 0.7f);
}

TEST(ObliqueMarker, ACorrectedInactiveSectionStaysWhereItIs) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  TI_BSpline* line = f.vessel->GetCenterLine();
  for (bool corrected : {true, false}) {
    SCOPED_TRACE(corrected);
    std::shared_ptr<VA_BaseParams> p = f.Params();
    ObliqueView view(*f.vessel);
    view.Add(p, VA_KEY_POINT);
    view.Add(p, VA_STENOSIS_END);
    VA_CrossSection& end = *p->GetSection(VA_STENOSIS_END);
    end.SetFracPos(0.75f);
    p->GetActiveSection()->SetFracPos(0.25f);
    if (corrected) {
      std::vector<TI_3Vec> half = *end.GetContour();
      half.resize(half.size() / 2);
      end.CorrectContour(&half);
    }
    view.Drag(line->GetValue(0.75f), line->GetValue(0.5f));
    if (corrected) {
      EXPECT_FLOAT_EQ(static_cast<float>(*end.GetFracPos()), 0.75f);
      EXPECT_TRUE(end.HasManualCorrection());
    } else {
      EXPECT_NEAR(static_cast<float>(*end.GetFracPos()), 0.5f, 0.02f);
      EXPECT_EQ(p->m_activeSection, VA_STENOSIS_END);
    }
    EXPECT_FLOAT_EQ(static_cast<float>(*p->GetSection(VA_KEY_POINT)->GetFracPos()), 0.25f);
  }
}

}  // namespace
