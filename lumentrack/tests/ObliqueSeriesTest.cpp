// The vessel analysis on a CT-angiography series as scanners leave it (acquired obliquely,
// with a gantry tilt, files written last slice first, pixels of 0.7 x 0.9 mm, 1.25 mm
// between slices), built into a volume as the volume build does, and on the same series
// stacked the other way: the vessel group's search between the user's points gives each
// vessel from the first point to its own end, whichever end of the stack the search
// started from. Two points on the helix give its centre line, the graph's curves running
// from the first point (the stenosis where it lies along the vessel from there); three
// points on the bifurcation give the trunk and both branches; both stackings give the
// same vessels.
#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_Vessel.h>

#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_Params.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_VolData.h>
#include <testsupport/ObliqueAngioPhantom.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using kxtest::ObliqueAngioPhantom;
using P = ObliqueAngioPhantom;

// The series stacked one way or the other, built once for the whole program.
struct Series {
  ObliqueAngioPhantom phantom;
  TI_Box box;
  std::unique_ptr<TI_VolData> volume;
  explicit Series(bool otherWay) : phantom(Options(otherWay)) { volume = phantom.Volume(&box); }
  static ObliqueAngioPhantom::Options Options(bool otherWay) {
    ObliqueAngioPhantom::Options o;
    o.otherWay = otherWay;
    return o;
  }
  static Series& Get(bool otherWay) {
    static Series acquired(false), reversed(true);
    return otherWay ? reversed : acquired;
  }
};

// The vessel group's search between the points, as the step change runs it (on this
// thread): the analysis' parameters with the vessels, or null when it failed.
std::shared_ptr<VA_BaseParams> Analyse(TI_VolData* volume, const std::vector<TI_3Vec>& points) {
  TI_Multithread().SetInterruptRequest(false);
  VA_GrpManager group;
  Vol_DataStruct data;
  data.SetVolData(volume);
  group.SetDataStruct(0, &data);
  std::shared_ptr<VA_BaseParams> p = group.GetVACommonParams();
  for (size_t i = 0; i < points.size(); ++i) p->m_points[i] = points[i];
  p->m_vesselCount = static_cast<int>(points.size()) - 1;
  if (!group.ComputeVesselsBG()) return nullptr;
  group.TakeFoundVessels();
  return p;
}

// Largest distance of the centre line's samples (t from `from` to `to`) from an axis.
template <class Distance>
float Worst(TI_BSpline* line, float from, float to, Distance distance) {
  float worst = 0.0f;
  for (int i = 0; i <= 200; ++i) {
    const float t = from + (to - from) * static_cast<float>(i) / 200.0f;
    worst = std::max(worst, distance(line->GetValue(t)));
  }
  return worst;
}

// Where the narrowest short axis lies along the vessel, as a fraction of its samples
// (the graph's abscissa).
float NarrowestFraction(VA_Vessel& v) {
  const std::vector<float>& d = *v.GetMinDiameters();
  size_t at = d.size() / 10;
  for (size_t i = d.size() / 10; i < d.size() * 9 / 10; ++i)
    if (d[i] > 0.0f && d[i] < d[at]) at = i;
  return static_cast<float>(at) / static_cast<float>(d.size() - 1);
}

TEST(VAObliqueSeries, TheSeriesFormsOneVolumeEitherWay) {
  for (bool otherWay : {false, true}) {
    Series& s = Series::Get(otherWay);
    ASSERT_TRUE(s.volume) << otherWay;
    EXPECT_EQ(s.box.GetX(), P::kColumns);
    EXPECT_EQ(s.box.GetY(), P::kRows);
    EXPECT_EQ(s.box.GetZ(), P::kSlices);
    // The landmarks and the bifurcation's ends lie inside, away from the edges.
    for (const TI_3Vec& q : {P::Helix(P::kLandmarkZ0), P::Helix(P::kLandmarkZ1), P::Start(), P::End(0), P::End(1)}) {
      TI_3Vec v = q;
      v.w = 1.0f;
      v *= s.box.GetPhysToIntTrans();
      EXPECT_TRUE(v.x > 5 && v.y > 5 && v.z > 5 && v.x < P::kColumns - 5 && v.y < P::kRows - 5 && v.z < P::kSlices - 5)
          << otherWay << ": " << v.x << " " << v.y << " " << v.z;
    }
  }
  // The volume's third axis runs along the images' normal, the other way when stacked
  // the other way.
  const TI_3Vec a = Series::Get(false).box.GetSideVec(2), b = Series::Get(true).box.GetSideVec(2);
  EXPECT_GT(a * Series::Get(false).phantom.normal, 0.0f);
  EXPECT_LT(a * b, 0.0f);
}

// Two points on the helix, clicked from its low end up or from its high end down, on the
// series stacked either way: the centre line runs from the first point to the second
// within a millimetre of the helix's axis, and the graph's curves run from the first
// point (the narrowest short axis where the stenosis lies along the vessel from there).
TEST(VAObliqueSeries, TwoPointsGiveTheCentreLineFromTheFirstWhicheverWayTheSeriesIsStacked) {
  struct Case {
    const char* name;
    bool otherWay;
    float z0, z1;
  };
  const Case cases[] = {
      {"up, as acquired", false, P::kLandmarkZ0, P::kLandmarkZ1},
      {"down, as acquired", false, P::kLandmarkZ1, P::kLandmarkZ0},
      {"up, stacked the other way", true, P::kLandmarkZ0, P::kLandmarkZ1},
      {"down, stacked the other way", true, P::kLandmarkZ1, P::kLandmarkZ0},
  };
  std::vector<std::shared_ptr<VA_BaseParams>> found;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Series& s = Series::Get(c.otherWay);
    ASSERT_TRUE(s.volume);
    const TI_3Vec first = P::Helix(c.z0), second = P::Helix(c.z1);
    std::shared_ptr<VA_BaseParams> p = Analyse(s.volume.get(), {first, second});
    ASSERT_TRUE(p);
    found.push_back(p);
    ASSERT_EQ(p->m_vesselCount, 1);
    ASSERT_TRUE(p->m_vessels[0]);
    VA_Vessel& v = *p->m_vessels[0];
    TI_BSpline* line = v.GetCenterLine();
    ASSERT_NE(line, nullptr);
    EXPECT_LT((line->GetStartPoint() - first).Abs(), 1.5f);
    EXPECT_LT((line->GetEndPoint() - second).Abs(), 1.5f);
    EXPECT_LT(Worst(line, 0.02f, 0.98f, [](const TI_3Vec& q) { return P::HelixAxisDistance(q); }), 1.0f);
    // The stenosis' middle, as a fraction of the vessel from the first point.
    const float mid = 0.5f * (P::kStenosisZ0 + P::kStenosisZ1);
    const float expected = P::HelixLength(c.z0, mid) / P::HelixLength(c.z0, c.z1);
    EXPECT_NEAR(NarrowestFraction(v), expected, 0.05f);
  }
  // The same points on the series stacked either way give the same vessel.
  ASSERT_EQ(found.size(), 4u);
  for (int k : {0, 1}) {
    TI_BSpline* a = found[static_cast<size_t>(k)]->m_vessels[0]->GetCenterLine();
    TI_BSpline* b = found[static_cast<size_t>(k + 2)]->m_vessels[0]->GetCenterLine();
    float worst = 0.0f;
    for (int i = 0; i <= 100; ++i) worst = std::max(worst, (a->GetValue(i / 100.0f) - b->GetValue(i / 100.0f)).Abs());
    EXPECT_LT(worst, 1.0f) << k;
  }
}

// The trunk's start, then the two branches' ends, on the series stacked either way (the
// other way the start lies at the top of the stack): vessel 0 runs from the start through
// the trunk to the first branch's end, vessel 1 from the start through the same trunk to
// the second's, each within a millimetre of its axis.
TEST(VAObliqueSeries, ThreePointsOnTheBifurcationGiveTheTrunkAndBothBranches) {
  std::vector<std::shared_ptr<VA_BaseParams>> found;
  for (bool otherWay : {false, true}) {
    SCOPED_TRACE(otherWay ? "stacked the other way" : "as acquired");
    Series& s = Series::Get(otherWay);
    ASSERT_TRUE(s.volume);
    std::shared_ptr<VA_BaseParams> p = Analyse(s.volume.get(), {P::Start(), P::End(0), P::End(1)});
    ASSERT_TRUE(p);
    found.push_back(p);
    ASSERT_EQ(p->m_vesselCount, 2);
    for (int b = 0; b < 2; ++b) {
      SCOPED_TRACE(b);
      ASSERT_TRUE(p->m_vessels[b]);
      TI_BSpline* line = p->m_vessels[b]->GetCenterLine();
      ASSERT_NE(line, nullptr);
      EXPECT_LT((line->GetStartPoint() - P::Start()).Abs(), 1.5f);
      EXPECT_LT((line->GetEndPoint() - P::End(b)).Abs(), 1.5f);
      EXPECT_LT(Worst(line, 0.02f, 0.98f, [b](const TI_3Vec& q) { return P::BranchAxisDistance(q, b); }), 1.0f);
      // The first part of the vessel is the shared trunk.
      const float trunk = (P::Junction() - P::Start()).Abs() / line->GetLength();
      EXPECT_LT(Worst(line, 0.0f, 0.8f * trunk,
                      [](const TI_3Vec& q) { return P::SegmentDistance(q, P::Start(), P::Junction()); }),
                1.0f);
    }
  }
  ASSERT_EQ(found.size(), 2u);
  for (int b = 0; b < 2; ++b) {
    TI_BSpline* x = found[0]->m_vessels[b]->GetCenterLine();
    TI_BSpline* y = found[1]->m_vessels[b]->GetCenterLine();
    float worst = 0.0f;
    for (int i = 0; i <= 100; ++i) worst = std::max(worst, (x->GetValue(i / 100.0f) - y->GetValue(i / 100.0f)).Abs());
    EXPECT_LT(worst, 1.0f) << b;
  }
}

// The 7 mm helix of a series without partial volume (each voxel takes what its centre
// lies in, on the anisotropic voxels): along the whole healthy tube the maximum diameter
// and the short axis read 7 mm within half a millimetre, the maximum no more than 0.3 mm
// too long on average (0.47 mm when the voxels' steps on the wall were measured as they
// came: the longest chord picks the chords whose two ends landed on outer steps).
TEST(VAObliqueSeries, TheMaximumDiameterOfTheHealthyTubeIsWithinHalfAMillimetre) {
  ObliqueAngioPhantom::Options o;
  o.partialVolume = false;
  o.seed = 29;
  ObliqueAngioPhantom phantom(o);
  TI_Box box;
  std::unique_ptr<TI_VolData> volume = phantom.Volume(&box);
  ASSERT_TRUE(volume);
  std::shared_ptr<VA_BaseParams> p = Analyse(volume.get(), {P::Helix(P::kLandmarkZ0), P::Helix(P::kLandmarkZ1)});
  ASSERT_TRUE(p);
  VA_Vessel& v = *p->m_vessels[0];
  const std::vector<float>& maxima = *v.GetMaxDiameters();
  const std::vector<float>& minima = *v.GetMinDiameters();
  ASSERT_EQ(maxima.size(), minima.size());
  ASSERT_GT(maxima.size(), 40u);
  TI_BSpline* line = v.GetCenterLine();
  const float truth = 2.0f * P::kRadius;
  int healthy = 0, beyond = 0;
  double biasMax = 0.0, biasMin = 0.0;
  for (size_t i = 0; i < maxima.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(maxima.size() - 1);
    if (t < 0.05f || t > 0.95f) continue;
    float height = 0.0f;
    P::HelixAxisDistance(line->GetValue(t), &height);
    if (height > P::kStenosisZ0 - P::kRamp - 2.0f && height < P::kStenosisZ1 + P::kRamp + 2.0f) continue;
    ++healthy;
    beyond += std::fabs(maxima[i] - truth) > 0.5f;
    EXPECT_NEAR(maxima[i], truth, 0.5f) << "maximum at " << t << " (height " << height << ")";
    EXPECT_NEAR(minima[i], truth, 0.5f) << "short axis at " << t << " (height " << height << ")";
    biasMax += maxima[i] - truth;
    biasMin += minima[i] - truth;
  }
  ASSERT_GT(healthy, 30);
  EXPECT_LT(std::fabs(biasMax / healthy), 0.3) << beyond << " of " << healthy << " beyond 0.5 mm";
  EXPECT_LT(std::fabs(biasMin / healthy), 0.2);
}

}  // namespace
