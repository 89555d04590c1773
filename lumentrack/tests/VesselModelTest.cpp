// The vessel model on a CT-angiography phantom with known truth, and the sections, the
// contour correction and the shared parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <lumentrack/VA_BaseParams.h>
#include <lumentrack/VA_Vessel.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_DijkstraUtils.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_ShortestPath.h>
#include <testsupport/CtAngioPhantom.h>

#include "PhantomVessel.h"

namespace {

using kxtest::CtAngioPhantom;

using vatest::Found;
using vatest::Search;

// Inside plus kRadius serves as the distance from the tube's axis: Inside is near 0 on the wall
// and negative in the lumen, so a point 0.6 mm off the axis of a 4 mm tube gives -3.4 + 4 = 0.6,
// which passes the limit of 1.
TEST(VesselModel, CentreLineFollowsTheTubeWithinOneVoxel) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  TI_BSpline* line = f.vessel->GetCenterLine();
  for (int i = 0; i <= 100; ++i) {
    const TI_3Vec p = line->GetValue(static_cast<float>(i) / 100.0f);
    EXPECT_LT(f.phantom.Inside(p.x, p.y, p.z) + CtAngioPhantom::kRadius, 1.0f) << "at " << i;
  }
  // The length check catches what the distance check cannot: a line that stays near the axis but
  // stops short of the end points or zigzags.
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
  // The three curves share one index per sample, so unequal sizes would pair a diameter with the
  // area of another place.
  ASSERT_EQ(minD.size(), maxD.size());
  ASSERT_EQ(minD.size(), area.size());
  // One sample per millimetre of centre line, the first at 0.
  EXPECT_NEAR(static_cast<float>(minD.size()), std::floor(f.vessel->GetCenterLine()->GetLength()) + 1.0f, 1.0f);
  // Away from the ends (where the mask is capped), against a disc of radius 4 mm:
  // 8 mm across, 50.3 mm2, along the whole bend.
  const float d = 2.0f * CtAngioPhantom::kRadius, a = 3.14159265f * CtAngioPhantom::kRadius * CtAngioPhantom::kRadius;
  // Adding 0.05 repeatedly rounds, so 0.85 itself may or may not be visited; the checks do not
  // depend on it.
  for (float p = 0.15f; p <= 0.85f; p += 0.05f) {
    SCOPED_TRACE(p);
    EXPECT_NEAR(f.vessel->GetValue(p, VA_SHORT_AXIS), d, 0.5f);
    // The slack of 0.05 mm allows for measuring error on a round section, where both diameters are
    // nearly equal and could come out in either order.
    EXPECT_GE(f.vessel->GetValue(p, VA_MAX_DIAMETER) + 0.05f, f.vessel->GetValue(p, VA_SHORT_AXIS));
    EXPECT_NEAR(f.vessel->GetValue(p, VA_MAX_DIAMETER), d, 0.5f);
    EXPECT_NEAR(f.vessel->GetValue(p, VA_AREA), a, 0.05f * a);
  }
  EXPECT_GE(f.vessel->GetMaxDiameter(), f.vessel->GetValue(0.5f, VA_MAX_DIAMETER));
}

// Positions are fractions of the centre line: n samples span n - 1 intervals. With n = 101 the
// step is 0.01, so 0.015 lies midway between samples 1 and 2. Positions below 0 or above 1 take
// the end samples.
TEST(VesselModel, ValuesInterpolateBetweenNeighbourSamples) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  const std::vector<float>& c = *f.vessel->GetAreas();
  const size_t n = c.size();
  ASSERT_GT(n, 3u);
  EXPECT_FLOAT_EQ(f.vessel->GetValue(-0.3f, VA_AREA), c.front());
  EXPECT_FLOAT_EQ(f.vessel->GetValue(1.7f, VA_AREA), c.back());
  EXPECT_FLOAT_EQ(f.vessel->GetValue(0.0f, VA_AREA), c.front());
  // Halfway between samples 1 and 2: their mean; exactly on sample 2: that sample.
  const float step = 1.0f / static_cast<float>(n - 1);
  EXPECT_FLOAT_EQ(f.vessel->GetValue(1.5f * step, VA_AREA), (c[1] + c[2]) / 2.0f);
  EXPECT_FLOAT_EQ(f.vessel->GetValue(2.0f * step, VA_AREA), c[2]);
}

TEST(VesselModel, ThresholdChangesRecomputeOnceAndClamp) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  // Reading a curve brings the measurements up to date, so the two IDs agree before the test
  // starts to change anything.
  f.vessel->GetAreas();
  const unsigned before = f.vessel->GetThresholdID();
  EXPECT_EQ(f.vessel->GetSegmentationID(), before);
  // Setting the same value still counts as a change: the IDs part here and meet again only once a
  // curve is read, because the setter itself does not measure.
  f.vessel->SetThreshold(f.vessel->GetThreshold());
  EXPECT_NE(f.vessel->GetSegmentationID(), f.vessel->GetThresholdID());
  f.vessel->GetAreas();
  EXPECT_EQ(f.vessel->GetSegmentationID(), f.vessel->GetThresholdID());
  const float t = f.vessel->GetThreshold();
  // The expected 0 needs a starting threshold of at most 0.5: from 0.4 the sum is -0.1, which is
  // held at 0. Adding 1 then gives exactly 1. SetThreshold, in contrast, takes 1.5 as it is.
  f.vessel->ChangeThreshold(-0.5f);
  EXPECT_EQ(f.vessel->GetThreshold(), 0.0f);
  f.vessel->ChangeThreshold(1.0f);
  EXPECT_EQ(f.vessel->GetThreshold(), 1.0f);
  f.vessel->SetThreshold(1.5f);
  EXPECT_EQ(f.vessel->GetThreshold(), 1.5f);
  // The vessel comes from Found::Get(), which other tests use as well, so the threshold has to be
  // put back.
  f.vessel->SetThreshold(t);
}

TEST(VesselModel, AThresholdDragMeasuresTheSectionAloneUntilItEnds) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  VA_BaseParams params;
  params.m_vessels[0] = f.vessel;
  params.m_vesselCount = 1;
  VA_CrossSection& s = *params.GetActiveSection();
  const float threshold = f.vessel->GetThreshold();
  // A copy, not a reference: GetAreas points to the vessel's own curve, and comparing that with
  // itself later would prove nothing.
  const std::vector<float> curve = *f.vessel->GetAreas();
  const float area = s.GetValue(VA_AREA);
  // The preview must begin before the threshold changes; otherwise the next read of a curve would
  // measure the whole vessel again.
  f.vessel->BeginThresholdPreview();
  f.vessel->ChangeThreshold(0.1f);
  // The section follows at once, measured on its own contour ...
  const float dragged = s.GetValue(VA_AREA);
  EXPECT_GT(dragged, area * 1.03f);
  ASSERT_TRUE(s.GetContour() && !s.GetContour()->empty());
  // ... while the whole vessel keeps its mask and curves.
  EXPECT_EQ(*f.vessel->GetAreas(), curve);
  // The curve was read just above, yet the IDs still differ: during a preview a read does not
  // trigger the measurement.
  EXPECT_NE(f.vessel->GetSegmentationID(), f.vessel->GetThresholdID());
  f.vessel->EndThresholdPreview();
  EXPECT_NE(*f.vessel->GetAreas(), curve);
  EXPECT_EQ(f.vessel->GetSegmentationID(), f.vessel->GetThresholdID());
  // The two areas are measured in different ways, on the section's own contour and from the
  // vessel's curves, hence a tolerance of 5 % and not equality.
  EXPECT_NEAR(s.GetValue(VA_AREA), dragged, 0.05f * dragged);
  f.vessel->SetThreshold(threshold);
  EXPECT_NEAR(s.GetValue(VA_AREA), area, 1e-3f);
}

TEST(VesselModel, SectionsReadTheCurrentVesselAndKeepACorrectionUntilMoved) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  VA_BaseParams params;
  EXPECT_EQ(static_cast<float>(params.m_sharedPos), 0.5f);
  // The addresses are compared, not the values: the active section uses the shared position
  // itself, so moving one moves the other, while the stenosis end has a position of its own.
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
  for (const TI_3Vec& p : *contour) EXPECT_LT(std::fabs(f.phantom.Inside(p.x, p.y, p.z)), 1.5f);
  TI_3Vec a, b;
  s.GetDiameterPosition(VA_SHORT_AXIS, a, b);
  EXPECT_NEAR((a - b).Abs(), 2.0f * CtAngioPhantom::kRadius, 1.5f);

  // A freehand line across two contour points.
  const size_t n = contour->size();
  // The chord between the two points cuts off the arc between them, so the area must shrink. The
  // size check above keeps the points apart: with 9 points, n / 4 is 2, still different from index
  // 1.
  std::vector<TI_3Vec> line = {(*contour)[1], (*contour)[n / 4]};
  const unsigned id = s.GetID();
  s.CorrectContour(&line);
  EXPECT_TRUE(s.HasManualCorrection());
  EXPECT_NE(s.GetID(), id);
  EXPECT_TRUE(s.HasManualCorrection());  // a read does not drop it
  EXPECT_LT(s.GetValue(VA_AREA), f.vessel->GetValue(0.5f, VA_AREA));
  s.SetFracPos(0.6f);
  // After the move the section reads the vessel's curve again, so the value has to match the curve
  // and not the corrected outline.
  EXPECT_FLOAT_EQ(s.GetValue(VA_AREA), f.vessel->GetValue(0.6f, VA_AREA));
  EXPECT_FALSE(s.HasManualCorrection());

  // At threshold 0 the mask is empty: the section failed and shows no number.
  const float threshold = f.vessel->GetThreshold();
  f.vessel->SetThreshold(0.0f);
  // A failed section returns an empty contour, not null, and its values are NaN, so callers must
  // test for both. Restoring the threshold below revives the same section without moving it.
  EXPECT_TRUE(s.GetContour() && s.GetContour()->empty());
  EXPECT_TRUE(std::isnan(s.GetValue(VA_SHORT_AXIS)));
  EXPECT_TRUE(std::isnan(s.GetValue(VA_AREA)));
  f.vessel->SetThreshold(threshold);
  EXPECT_FLOAT_EQ(s.GetValue(VA_AREA), f.vessel->GetValue(0.6f, VA_AREA));

  // A frozen copy keeps the values and has no contour.
  std::unique_ptr<VA_BaseParams> frozen(params.Clone());
  // In the copy the active section is detached from the shared position, the reverse of the link
  // in live parameters; it keeps the 0.6 it had when cloned.
  EXPECT_NE(frozen->GetActiveSection()->GetFracPos(), &frozen->m_sharedPos);
  EXPECT_FLOAT_EQ(static_cast<float>(*frozen->GetActiveSection()->GetFracPos()), 0.6f);
  EXPECT_FLOAT_EQ(frozen->GetCurrentVessel()->GetValue(0.6f, VA_AREA), f.vessel->GetValue(0.6f, VA_AREA));
  // Null here means that the copy has no contour at all, unlike the empty one of a failed section.
  EXPECT_EQ(frozen->GetCurrentVessel()->GetContour(0.6f, nullptr, nullptr, 1), nullptr);
  // One vessel: a switch changes nothing.
  const unsigned change = params.m_changeID.GetID();
  params.SwitchVessel();
  EXPECT_EQ(params.m_currentVessel, 0);
  EXPECT_EQ(params.m_changeID.GetID(), change);
}

TEST(VesselModel, StenosisShowsWhereAndHowNarrow) {
  // This test builds a phantom of its own, so the shared vessel and its threshold stay untouched.
  CtAngioPhantom ph(5.0f, 17, true);
  auto v = Search(ph.vol.get(), {CtAngioPhantom::Axis(CtAngioPhantom::kZ0), CtAngioPhantom::Axis(CtAngioPhantom::kZ1)});
  ASSERT_EQ(v.size(), 1u);
  const std::vector<float>& minD = *v[0]->GetMinDiameters();
  ASSERT_GT(minD.size(), 10u);
  // The narrowest sample away from the capped ends, and the normal lumen before it.
  size_t at = minD.size() / 10;
  // The outer tenths are skipped because a narrow capped end could otherwise win over the
  // stenosis.
  for (size_t i = minD.size() / 10; i < minD.size() * 9 / 10; ++i)
    if (minD[i] < minD[at]) at = i;
  const float pos = static_cast<float>(at) / static_cast<float>(minD.size() - 1);
  const TI_3Vec where = v[0]->GetCenterLine()->GetValue(pos);
  EXPECT_GE(where.z, CtAngioPhantom::kStenosisZ0 - 2.0f);
  EXPECT_LE(where.z, CtAngioPhantom::kStenosisZ1 + 2.0f);
  const float normal = v[0]->GetValue(0.15f, VA_SHORT_AXIS);
  // Narrowing by diameter: 4 mm left of a normal 8 mm gives 100 * (1 - 4 / 8) = 50 %. The area
  // falls with the square, to about a quarter, so the limit of one half below leaves ample room.
  const float percent = 100.0f * (1.0f - minD[at] / normal);
  EXPECT_NEAR(percent, 50.0f, 5.0f) << minD[at] << " of " << normal;
  EXPECT_NEAR(minD[at], 2.0f * CtAngioPhantom::kStenosisRadius, 0.5f);
  EXPECT_LT(v[0]->GetValue(pos, VA_AREA), 0.5f * v[0]->GetValue(0.15f, VA_AREA));
}

TEST(VesselModel, BifurcationGivesTwoVesselsAndTheSwitchKeepsTheTrunkPlace) {
  kxtest::CtAngioBifurcation ph;
  using B = kxtest::CtAngioBifurcation;
  // The first point is the common start, and each further point ends one vessel, so three points
  // give two vessels that share the trunk.
  auto v = Search(ph.vol.get(), {B::Start(), B::End(0), B::End(1)});
  ASSERT_EQ(v.size(), 2u);
  for (int b = 0; b < 2; ++b) {
    SCOPED_TRACE(b);
    TI_BSpline* line = v[static_cast<size_t>(b)]->GetCenterLine();
    const float j = v[static_cast<size_t>(b)]->GetJunctionParam();
    EXPECT_GT(j, 0.2f);
    EXPECT_LT(j, 0.7f);
    for (int i = 0; i <= 50; ++i) {
      const TI_3Vec p = line->GetValue(static_cast<float>(i) / 50.0f);
      // Within a voxel of the axis of the trunk or of this branch.
      const float axis = std::min(B::SegmentDistance(p, B::Start(), B::Junction()),
                                  B::SegmentDistance(p, B::Junction(), B::End(b)));
      // Where trunk and branch merge the lumen's centre leaves both axes a little.
      const float allowed = (p - B::Junction()).Abs() < 5.0f ? 1.5f : 1.0f;
      EXPECT_LT(axis, allowed) << "at " << i;
    }
    // The branch is narrower than the trunk.
    EXPECT_LT(v[static_cast<size_t>(b)]->GetValue(0.9f, VA_SHORT_AXIS),
              v[static_cast<size_t>(b)]->GetValue(0.1f, VA_SHORT_AXIS));
  }
  VA_BaseParams params;
  params.m_vessels[0] = v[0];
  params.m_vessels[1] = v[1];
  params.m_vesselCount = 2;
  // Half the junction's parameter is on the trunk: with a junction at 0.4 the section sits at 0.2.
  // The stenosis end at 0.9 is on the branch, so the switch is tested on both sides of the
  // junction.
  params.GetActiveSection()->SetFracPos(0.5f * v[0]->GetJunctionParam());
  params.GetSection(VA_STENOSIS_END)->SetFracPos(0.9f);
  // The place is kept as a point in space, taken before the switch, since the same fraction can
  // mean another place on a vessel of another length.
  const TI_3Vec onTrunk = v[0]->GetCenterLine()->GetValue(params.m_sharedPos);
  params.SwitchVessel();
  EXPECT_EQ(params.GetCurrentVessel(), v[1]);
  const TI_3Vec after = v[1]->GetCenterLine()->GetValue(params.m_sharedPos);
  EXPECT_LT((after - onTrunk).Abs(), 2.0f);
  // The section now measures the second vessel.
  EXPECT_FLOAT_EQ(params.GetActiveSection()->GetValue(VA_AREA), v[1]->GetValue(params.m_sharedPos, VA_AREA));
  // A position beyond the junction cannot keep its place, as the branches part there; it has to
  // land on the second vessel's branch.
  const TI_3Vec branchEnd = v[1]->GetCenterLine()->GetValue(*params.GetSection(VA_STENOSIS_END)->GetFracPos());
  EXPECT_LT(B::SegmentDistance(branchEnd, B::Junction(), B::End(1)), 1.5f);
}

}  // namespace
