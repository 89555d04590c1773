// The vessel model on a CT-angiography phantom with known truth, and the sections, the
// contour correction and the shared parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <lumentrack/VA_BaseParams.h>
#include <lumentrack/VA_Vessel.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_ShortestPath.h>
#include <testsupport/CtAngioPhantom.h>

namespace {

using kxtest::CtAngioPhantom;

// One search on the phantom for the whole test program.
struct Found {
  CtAngioPhantom phantom;
  std::shared_ptr<VA_Vessel> vessel;
  Found() {
    TI_ShortestPath().SetInterruptRequest(false);
    TI_ShortestPath search(phantom.vol.get());
    TI_3Vec points[2] = {CtAngioPhantom::Axis(CtAngioPhantom::kZ0), CtAngioPhantom::Axis(CtAngioPhantom::kZ1)};
    std::vector<TI_Vessel> records(1, TI_Vessel(phantom.vol->GetBox()));
    if (search.Compute(points, records)) vessel = std::make_shared<VA_Vessel>(&records[0]);
  }
  static Found& Get() {
    static Found f;
    return f;
  }
};

TEST(VesselModel, CentreLineFollowsTheTubeWithinOneVoxel) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  TI_BSpline* line = f.vessel->GetCenterLine();
  for (int i = 0; i <= 100; ++i) {
    const TI_3Vec p = line->GetValue(static_cast<float>(i) / 100.0f);
    EXPECT_LT(CtAngioPhantom::Inside(p.x, p.y, p.z) + CtAngioPhantom::kRadius, 1.0f) << "at " << i;
  }
  const float truth = CtAngioPhantom::PathLength(CtAngioPhantom::kZ0, CtAngioPhantom::kZ1);
  EXPECT_NEAR(line->GetLength(), truth, 2.0f);
}

TEST(VesselModel, CurvesMeasureTheTube) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  const std::vector<float>& minD = *f.vessel->GetMinDiameters();
  const std::vector<float>& maxD = *f.vessel->GetMaxDiameters();
  const std::vector<float>& area = *f.vessel->GetAreas();
  ASSERT_FALSE(minD.empty());
  ASSERT_EQ(minD.size(), maxD.size());
  ASSERT_EQ(minD.size(), area.size());
  // One sample per millimetre of centre line, the first at 0.
  EXPECT_NEAR(static_cast<float>(minD.size()), std::floor(f.vessel->GetCenterLine()->GetLength()) + 1.0f, 1.0f);
  // Away from the ends (where the mask is capped), against a disc of radius 4 mm:
  // 8 mm across, 50.3 mm2. The mask at the default threshold lies a little outside the
  // wall, and a traced digital contour's longest chord runs corner to corner.
  const float d = 2.0f * CtAngioPhantom::kRadius, a = 3.14159265f * CtAngioPhantom::kRadius * CtAngioPhantom::kRadius;
  for (float p = 0.15f; p <= 0.85f; p += 0.05f) {
    SCOPED_TRACE(p);
    EXPECT_NEAR(f.vessel->GetValue(p, VA_SHORT_AXIS), d, 0.75f);
    EXPECT_GE(f.vessel->GetValue(p, VA_MAX_DIAMETER), f.vessel->GetValue(p, VA_SHORT_AXIS));
    EXPECT_NEAR(f.vessel->GetValue(p, VA_MAX_DIAMETER), d, 2.0f);
    EXPECT_NEAR(f.vessel->GetValue(p, VA_AREA), a, 0.2f * a);
  }
  EXPECT_GE(f.vessel->GetMaxDiameter(), f.vessel->GetValue(0.5f, VA_MAX_DIAMETER));
}

TEST(VesselModel, ThresholdChangesRecomputeOnceAndClamp) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  f.vessel->GetAreas();
  const unsigned before = f.vessel->GetThresholdID();
  EXPECT_EQ(f.vessel->GetSegmentationID(), before);
  f.vessel->SetThreshold(f.vessel->GetThreshold());
  EXPECT_NE(f.vessel->GetSegmentationID(), f.vessel->GetThresholdID());
  f.vessel->GetAreas();
  EXPECT_EQ(f.vessel->GetSegmentationID(), f.vessel->GetThresholdID());
  const float t = f.vessel->GetThreshold();
  f.vessel->ChangeThreshold(-0.5f);
  EXPECT_EQ(f.vessel->GetThreshold(), 0.0f);
  f.vessel->ChangeThreshold(1.0f);
  EXPECT_EQ(f.vessel->GetThreshold(), 1.0f);
  f.vessel->SetThreshold(1.5f);
  EXPECT_EQ(f.vessel->GetThreshold(), 1.5f);
  f.vessel->SetThreshold(t);
}

TEST(VesselModel, SectionsReadTheCurrentVesselAndKeepACorrectionUntilMoved) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  VA_BaseParams params;
  EXPECT_EQ(static_cast<float>(params.m_sharedPos), 0.5f);
  EXPECT_EQ(params.GetActiveSection()->GetFracPos(), &params.m_sharedPos);
  EXPECT_NE(params.GetSection(VA_STENOSIS_END)->GetFracPos(), &params.m_sharedPos);
  params.m_vessels[0] = f.vessel;
  params.m_vesselCount = 1;
  VA_CrossSection& s = *params.GetActiveSection();
  EXPECT_FLOAT_EQ(s.GetValue(VA_SHORT_AXIS), f.vessel->GetValue(0.5f, VA_SHORT_AXIS));
  EXPECT_FLOAT_EQ(s.GetValue(VA_AREA), f.vessel->GetValue(0.5f, VA_AREA));
  std::vector<TI_3Vec>* contour = s.GetContour();
  ASSERT_TRUE(contour);
  ASSERT_GT(contour->size(), 8u);
  // The contour points lie on the tube's wall, within a voxel.
  for (const TI_3Vec& p : *contour) EXPECT_LT(std::fabs(CtAngioPhantom::Inside(p.x, p.y, p.z)), 1.5f);
  TI_3Vec a, b;
  s.GetDiameterPosition(VA_SHORT_AXIS, a, b);
  EXPECT_NEAR((a - b).Abs(), 2.0f * CtAngioPhantom::kRadius, 1.5f);

  // A freehand line across two contour points.
  const size_t n = contour->size();
  std::vector<TI_3Vec> line = {(*contour)[1], (*contour)[n / 4]};
  const unsigned id = s.GetID();
  s.CorrectContour(&line);
  EXPECT_TRUE(s.HasManualCorrection());
  EXPECT_NE(s.GetID(), id);
  EXPECT_TRUE(s.HasManualCorrection());  // a read does not drop it
  EXPECT_LT(s.GetValue(VA_AREA), f.vessel->GetValue(0.5f, VA_AREA));
  s.SetFracPos(0.6f);
  EXPECT_FLOAT_EQ(s.GetValue(VA_AREA), f.vessel->GetValue(0.6f, VA_AREA));
  EXPECT_FALSE(s.HasManualCorrection());

  // A frozen copy keeps the values and has no contour.
  std::unique_ptr<VA_BaseParams> frozen(params.Clone());
  EXPECT_NE(frozen->GetActiveSection()->GetFracPos(), &frozen->m_sharedPos);
  EXPECT_FLOAT_EQ(static_cast<float>(*frozen->GetActiveSection()->GetFracPos()), 0.6f);
  EXPECT_FLOAT_EQ(frozen->GetCurrentVessel()->GetValue(0.6f, VA_AREA), f.vessel->GetValue(0.6f, VA_AREA));
  EXPECT_EQ(frozen->GetCurrentVessel()->GetContour(0.6f, nullptr, nullptr, 1), nullptr);
  // One vessel: a switch changes nothing.
  const unsigned change = params.m_changeID.GetID();
  params.SwitchVessel();
  EXPECT_EQ(params.m_currentVessel, 0);
  EXPECT_EQ(params.m_changeID.GetID(), change);
}

}  // namespace
