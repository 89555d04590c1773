// The lumen measurement against the truth: straight tubes of 6, 8 and 12 mm diameter,
// along the voxel grid and across it obliquely, found by the real path search and
// measured along the centre line at the default threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <lumentrack/VA_Vessel.h>
#include <rastercore/TI_BSpline.h>
#include <testsupport/CtAngioPhantom.h>

#include "PhantomVessel.h"

namespace {

struct TubeCase {
  const char* name;
  float radius;
  TI_3Vec direction;
};

class LumenTruth : public ::testing::TestWithParam<TubeCase> {};

TEST_P(LumenTruth, ShortAxisMaximumDiameterAndAreaMatchTheTube) {
  const TubeCase& c = GetParam();
  kxtest::CtAngioTube tube(c.radius, c.direction);
  auto v = vatest::Search(tube.vol.get(), {tube.Axis(-22.0f), tube.Axis(22.0f)});
  ASSERT_EQ(v.size(), 1u);
  const float d = 2.0f * c.radius, a = 3.14159265f * c.radius * c.radius;
  // Away from the capped ends, where the section lies wholly inside the lumen mask.
  for (float p = 0.25f; p <= 0.751f; p += 0.05f) {
    SCOPED_TRACE(p);
    const float shortAxis = v[0]->GetValue(p, VA_SHORT_AXIS), maxDiameter = v[0]->GetValue(p, VA_MAX_DIAMETER),
                area = v[0]->GetValue(p, VA_AREA);
    EXPECT_NEAR(shortAxis, d, 0.5f);
    EXPECT_NEAR(maxDiameter, d, 0.5f);
    // On a round lumen the two agree within the diameter search's tenth-millimetre grid.
    EXPECT_GE(maxDiameter + 0.05f, shortAxis);
    EXPECT_NEAR(area, a, 0.05f * a);
  }
  // The threshold moves the edge: a larger mask a wider lumen, a smaller one a narrower.
  const float at = v[0]->GetValue(0.5f, VA_AREA);
  v[0]->SetThreshold(0.4f);
  const float wider = v[0]->GetValue(0.5f, VA_AREA);
  v[0]->SetThreshold(0.2f);
  const float narrower = v[0]->GetValue(0.5f, VA_AREA);
  EXPECT_GT(wider, at * 1.03f);
  EXPECT_LT(narrower, at * 0.97f);
}

INSTANTIATE_TEST_SUITE_P(Tubes, LumenTruth,
                         ::testing::Values(TubeCase{"Axial6", 3.0f, TI_3Vec(0.0f, 0.0f, 1.0f)},
                                           TubeCase{"Axial8", 4.0f, TI_3Vec(0.0f, 0.0f, 1.0f)},
                                           TubeCase{"Axial12", 6.0f, TI_3Vec(0.0f, 0.0f, 1.0f)},
                                           TubeCase{"Oblique6", 3.0f, TI_3Vec(0.45f, 0.3f, 1.0f)},
                                           TubeCase{"Oblique8", 4.0f, TI_3Vec(0.45f, 0.3f, 1.0f)},
                                           TubeCase{"Oblique12", 6.0f, TI_3Vec(0.45f, 0.3f, 1.0f)}),
                         [](const ::testing::TestParamInfo<TubeCase>& i) { return std::string(i.param.name); });

}  // namespace
