// The sections' contour correction, their binding to the shared position and the vessel
// switch of a three-point analysis, on hand-made contours and centre lines.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <memory>
#include <vector>

#include <lumentrack/VA_BaseParams.h>
#include <lumentrack/VA_Vessel.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_ShortestPath.h>

namespace {

// Ten points on a circle of radius 10 mm in the xy plane, counter-clockwise.
std::vector<TI_3Vec> Circle() {
  std::vector<TI_3Vec> c;
  for (int i = 0; i < 10; ++i) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(i) / 10.0f;
    c.emplace_back(10.0f * std::cos(a), 10.0f * std::sin(a), 0.0f);
  }
  return c;
}

// A line from near contour point i to near contour point j, through the centre region.
std::vector<TI_3Vec> Line(int i, int j) {
  const std::vector<TI_3Vec> c = Circle();
  const TI_3Vec a = c[static_cast<size_t>(i)] * 0.95f, b = c[static_cast<size_t>(j)] * 0.95f;
  return {a, a * 0.5f + b * 0.5f + TI_3Vec(0.01f, 0.02f, 0.0f), b};
}

// The section's contour as indices into the circle (-1 for points of the line).
std::vector<int> Indices(VA_CrossSection& s) {
  const std::vector<TI_3Vec> c = Circle();
  std::vector<int> out;
  for (const TI_3Vec& p : *s.GetContour()) {
    int k = -1;
    for (size_t i = 0; i < c.size(); ++i)
      if ((c[i] - p).Abs() < 1e-4f) k = static_cast<int>(i);
    out.push_back(k);
  }
  return out;
}

TEST(SectionEdit, CorrectionReplacesTheNearerArc) {
  struct Case {
    int from, to;
    std::vector<int> expect;  // circle indices; -1 the line's points
  } cases[] = {
      // First end at 7, last at 2: reversed, replaces points 2..6.
      {7, 2, {0, 1, -1, -1, -1, 7, 8, 9}},
      // Ends at 2 and 7 in drawing order: the same arc, not reversed.
      {2, 7, {0, 1, -1, -1, -1, 7, 8, 9}},
      // Ends at 1 and 8: the outer arc goes, points 1..7 stay and the line is appended.
      {1, 8, {1, 2, 3, 4, 5, 6, 7, -1, -1, -1}},
      {8, 1, {1, 2, 3, 4, 5, 6, 7, -1, -1, -1}},
      // Both ends nearest one point: inserted there, nothing removed.
      {4, 4, {0, 1, 2, 3, -1, -1, -1, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    VA_CrossSection s;
    std::vector<TI_3Vec> circle = Circle();
    s.CorrectContour(&circle);  // an empty contour becomes the line
    ASSERT_EQ(s.GetContour()->size(), 10u);
    std::vector<TI_3Vec> line = Line(c.from, c.to);
    s.CorrectContour(&line);
    EXPECT_EQ(Indices(s), c.expect);
    EXPECT_TRUE(s.HasManualCorrection());
    // The line's points run from the lower contour index to the higher one.
    const std::vector<TI_3Vec>& got = *s.GetContour();
    for (size_t i = 0; i < got.size(); ++i)
      if (c.expect[i] == -1 && i > 0 && c.expect[i - 1] != -1 && c.from != c.to) {
        const int lo = std::min(c.from, c.to), hi = std::max(c.from, c.to);
        const bool inner = std::abs(c.from - c.to) <= 5;
        const TI_3Vec near = Circle()[static_cast<size_t>(inner ? lo : hi)] * 0.95f;
        EXPECT_LT((got[i] - near).Abs(), 1e-4f);
      }
  }
}

TEST(SectionEdit, CorrectionMeasuresTheNewContour) {
  VA_CrossSection s;
  // A 20 x 10 mm rectangle drawn as the first contour.
  std::vector<TI_3Vec> rect = {{0, 0, 5}, {20, 0, 5}, {20, 10, 5}, {0, 10, 5}};
  s.CorrectContour(&rect);
  EXPECT_NEAR(s.GetValue(VA_AREA), 200.0f, 1e-3f);
  EXPECT_NEAR(s.GetValue(VA_MAX_DIAMETER), std::hypot(20.0f, 10.0f), 0.2f);
  EXPECT_LE(s.GetValue(VA_SHORT_AXIS), s.GetValue(VA_MAX_DIAMETER));
  EXPECT_GT(s.GetValue(VA_SHORT_AXIS), 5.0f);
  // A single vertex on a section without a contour: nothing to correct or measure.
  VA_CrossSection t;
  std::vector<TI_3Vec> one = {{1, 2, 3}};
  t.CorrectContour(&one);
  EXPECT_FALSE(t.HasManualCorrection());
  EXPECT_EQ(t.GetContour(), nullptr);
  // A single vertex on a contour: the contour stays, the section counts as corrected
  // and is measured from it.
  VA_CrossSection u;
  u.CorrectContour(&rect);
  std::vector<TI_3Vec> square = {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 10, 5}};
  *u.GetContour() = square;
  const unsigned id = u.GetID();
  u.CorrectContour(&one);
  EXPECT_TRUE(u.HasManualCorrection());
  EXPECT_NE(u.GetID(), id);
  ASSERT_EQ(u.GetContour()->size(), square.size());
  for (size_t i = 0; i < square.size(); ++i) EXPECT_EQ((*u.GetContour())[i], square[i]);
  EXPECT_NEAR(u.GetValue(VA_AREA), 100.0f, 1e-3f);
  EXPECT_NEAR(u.GetValue(VA_MAX_DIAMETER), std::hypot(10.0f, 10.0f), 0.2f);
  // An end too far from every contour point joins nothing.
  std::vector<TI_3Vec> far = {{1000, 0, 0}, {0, 0, 0}};
  const size_t before = s.GetContour()->size();
  s.CorrectContour(&far);
  EXPECT_EQ(s.GetContour()->size(), before);
}

// A vessel on a straight centre line with the given junction parameter (no path data).
std::shared_ptr<VA_Vessel> Straight(float junction, TI_Box* box) {
  const float pts[] = {0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0};
  TI_Vessel record(box);
  record.Init(new TI_BSpline(pts, 5), nullptr, 10.0f, junction);
  return std::make_shared<VA_Vessel>(&record);
}

// The diameters are searched on a tenth-of-a-millimetre grid of the section's plane: a
// 7 mm circle (a 90-gon) measures the same wherever it lies, across the plane's origin as
// well as away from it (the ends of negative coordinates went a whole cell towards the
// origin: the short axis across it read 6.89 mm, 7.03 mm elsewhere), and its diameters'
// ends lie on it within the grid's rounding.
TEST(SectionEdit, TheDiametersOfACircleAreTheSameWhereverItLies) {
  const float radius = 3.5f;
  const auto measure = [&](const TI_3Vec& c, float* shortAxis, float* maxDiameter) {
    std::vector<TI_3Vec> circle;
    for (int k = 0; k < 90; ++k) {
      const float a = 2.0f * 3.14159265f * static_cast<float>(k) / 90.0f;
      circle.push_back(TI_3Vec(c.x + radius * std::cos(a), c.y + radius * std::sin(a), c.z));
    }
    VA_CrossSection s;
    s.CorrectContour(&circle);
    *shortAxis = s.GetValue(VA_SHORT_AXIS);
    *maxDiameter = s.GetValue(VA_MAX_DIAMETER);
    TI_3Vec a, b;
    s.GetDiameterPosition(VA_MAX_DIAMETER, a, b);
    for (const TI_3Vec& end : {a, b}) {
      TI_3Vec d = end - c;
      d.w = 0.0f;
      EXPECT_NEAR(d.Abs(), radius, 0.075f) << "an end of the maximum diameter lies off the circle";
    }
  };
  float farShort = 0.0f, farMax = 0.0f;
  measure(TI_3Vec(20.0f, 30.0f, 5.0f), &farShort, &farMax);
  EXPECT_NEAR(farShort, 2.0f * radius, 0.1f);
  EXPECT_NEAR(farMax, 2.0f * radius, 0.1f);
  const TI_3Vec centres[] = {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -5.0f}, {-20.0f, -30.0f, 5.0f}, {-20.0f, 30.0f, -5.0f},
                             {20.0f, -30.0f, 5.0f}};
  for (const TI_3Vec& c : centres) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
    float shortAxis = 0.0f, maxDiameter = 0.0f;
    measure(c, &shortAxis, &maxDiameter);
    EXPECT_NEAR(shortAxis, farShort, 0.01f);
    EXPECT_NEAR(maxDiameter, farMax, 0.01f);
  }
}

TEST(SectionEdit, SwitchKeepsSectionsAtTheirAnatomicalPlaces) {
  TI_Box box(40, 40, 40);
  VA_BaseParams params;
  params.m_vessels[0] = Straight(0.4f, &box);
  params.m_vessels[1] = Straight(0.6f, &box);
  params.m_vesselCount = 2;
  params.m_vessels[0]->SetThreshold(0.45f);
  params.m_vessels[0]->GetCenterLine()->SetAngle(0.7f);
  params.GetSection(VA_KEY_POINT)->SetFracPos(0.2f);
  params.GetSection(VA_STENOSIS_BEGIN)->SetFracPos(0.4f);
  params.GetSection(VA_STENOSIS_END)->SetFracPos(0.7f);
  const unsigned change = params.m_changeID.GetID();
  params.SwitchVessel();
  EXPECT_EQ(params.m_currentVessel, 1);
  EXPECT_NE(params.m_changeID.GetID(), change);
  EXPECT_FLOAT_EQ(params.m_sharedPos, 0.3f);
  EXPECT_FLOAT_EQ(*params.GetSection(VA_STENOSIS_BEGIN)->GetFracPos(), 0.6f);
  EXPECT_FLOAT_EQ(*params.GetSection(VA_STENOSIS_END)->GetFracPos(), 0.8f);
  EXPECT_FLOAT_EQ(params.GetCurrentVessel()->GetThreshold(), 0.45f);
  EXPECT_FLOAT_EQ(params.GetCurrentVessel()->GetCenterLine()->GetAngle(), 0.7f);
  params.SwitchVessel();
  EXPECT_EQ(params.m_currentVessel, 0);
  EXPECT_NEAR(params.m_sharedPos, 0.2f, 1e-6f);
  EXPECT_NEAR(*params.GetSection(VA_STENOSIS_END)->GetFracPos(), 0.7f, 1e-6f);

  // A junction at 0: positions stay, the rest switches.
  params.m_vessels[1] = Straight(0.0f, &box);
  params.SwitchVessel();
  EXPECT_EQ(params.m_currentVessel, 1);
  EXPECT_NEAR(params.m_sharedPos, 0.2f, 1e-6f);
}

TEST(SectionEdit, AVesselWithoutSamplesShowsNoMeasurement) {
  TI_Box box(40, 40, 40);
  VA_BaseParams params;
  params.m_vessels[0] = Straight(0.0f, &box);
  params.m_vesselCount = 1;
  // No path data: no mask, no samples, no contour.
  EXPECT_TRUE(params.GetCurrentVessel()->GetAreas()->empty());
  EXPECT_THROW(params.GetCurrentVessel()->GetValue(0.5f, VA_AREA), std::out_of_range);
  EXPECT_EQ(params.GetCurrentVessel()->GetMaxDiameter(), 0.0f);
  VA_CrossSection& s = *params.GetActiveSection();
  EXPECT_TRUE(std::isnan(s.GetValue(VA_AREA)));
  EXPECT_TRUE(std::isnan(s.GetValue(VA_SHORT_AXIS)));
  EXPECT_EQ(s.GetContour(), nullptr);
}

TEST(SectionEdit, ActivationMovesTheSharedPosition) {
  VA_BaseParams params;
  VA_CrossSection& key = *params.GetSection(VA_KEY_POINT);
  VA_CrossSection& end = *params.GetSection(VA_STENOSIS_END);
  end.SetFracPos(0.9f);
  key.SetFracPos(0.25f);
  EXPECT_FLOAT_EQ(params.m_sharedPos, 0.25f);
  end.SetActive();
  params.m_activeSection = VA_STENOSIS_END;
  EXPECT_EQ(end.GetFracPos(), &params.m_sharedPos);
  EXPECT_EQ(key.GetFracPos() == &params.m_sharedPos, false);
  EXPECT_FLOAT_EQ(params.m_sharedPos, 0.9f);
  EXPECT_FLOAT_EQ(*key.GetFracPos(), 0.25f);
  // A frozen copy: every section on its own position.
  std::unique_ptr<VA_BaseParams> frozen(params.Clone());
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(frozen->GetSection(static_cast<VA_Point_Type>(i))->GetFracPos(), &frozen->m_sharedPos);
  EXPECT_FLOAT_EQ(*frozen->GetSection(VA_STENOSIS_END)->GetFracPos(), 0.9f);
  EXPECT_EQ(frozen->m_activeSection, VA_STENOSIS_END);
}

}  // namespace
