// Component-wise comparison of a vector's x, y and z with a tolerance.
#pragma once

#include <rastercore/TI_Vec.h>

#include <gtest/gtest.h>

inline void ExpectVec(const TI_3Vec& v, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}
