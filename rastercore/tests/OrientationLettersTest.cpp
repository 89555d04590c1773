// Orientation letters of patient directions.
#include <gtest/gtest.h>

#include <string>

#include <rastercore/TI_Annotations.h>

namespace {

TEST(OrientationLetters, Table) {
  struct Case {
    TI_3Vec d;
    const char* letters;
  } cases[] = {
      {{1, 0, 0}, "L"},
      {{-1, 0, 0}, "R"},
      {{0, 1, 0}, "P"},
      {{0, -1, 0}, "A"},
      {{0, 0, 1}, "H"},
      {{0, 0, -1}, "F"},
      {{0, 0.9f, -0.44f}, "PF"},
      {{0.6f, 0.6f, 0.5f}, "PLH"},  // x and y tie: y dominates, then x before z
      {{0.5f, -0.8f, 0.3f}, "ALH"},  // the float 0.3 lies above the double bound
      {{0.5f, -0.8f, 0.29999998f}, "AL"},
      {{-0.7f, 0.0f, 0.7f}, "HR"},  // x and z tie: z dominates
      {{-0.9f, 0.35f, -0.4f}, "RFP"},
      {{-0.9f, 0.4f, -0.35f}, "RPF"},
      {{0.0f, 0.0f, 0.0f}, "A"},  // nothing is larger than y, and 0 is not positive
      {{0.2f, 0.1f, -0.9f, 5.0f}, "F"},  // w is not read
  };
  for (const Case& c : cases) EXPECT_EQ(TI_CalcAnnotations(c.d), c.letters) << c.d.x << " " << c.d.y << " " << c.d.z;
}

}  // namespace
