// Vectors and the affine matrix: arithmetic, the fourth component, products, inverses,
// rotations, eigen-decomposition and square root.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Vec.h>

namespace FWK {
// Completes the integer point that TI_3Vec converts to, so that the IntegerPoint test can read its
// members.
struct Point {
  int32_t x, y;
};
}  // namespace FWK

namespace {

void ExpectVec(const TI_3Vec& v, float x, float y, float z, float w, float tol = 1e-6f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
  EXPECT_NEAR(v.w, w, tol);
}

// Compares the fourth column as well. A tolerance of 0 demands equal elements, which several tests
// use on purpose.
void ExpectMatNear(const TI_Mat& a, const TI_Mat& b, float tol) {
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(a.m[k], b.m[k], tol) << "element " << k;
}

TI_Mat RandomAffine(std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  TI_Mat m;
  // Four rows of three: rows 0 to 2 are the linear part and row 3 the translation. The fourth
  // column keeps the zeros set by the constructor. Nothing prevents a nearly singular result, so
  // callers that invert must check the determinant.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) m.m[4 * i + j] = u(rng);
  return m;
}

}  // namespace

TEST(TI_3Vec, ConstructionAndUnitVectors) {
  ExpectVec(TI_3Vec(), 0, 0, 0, 0);
  // A single integer selects a unit vector by axis, with 3 meaning w. An index outside 0 to 3
  // gives the zero vector.
  ExpectVec(TI_3Vec(0), 1, 0, 0, 0);
  ExpectVec(TI_3Vec(3), 0, 0, 0, 1);
  ExpectVec(TI_3Vec(4), 0, 0, 0, 0);
  ExpectVec(TI_3Vec(-1), 0, 0, 0, 0);
  TI_Mat t;
  t.SetTranslation(7, 8, 9);
  // Construction from a matrix takes its translation row, m12 to m14.
  TI_3Vec fromMat(t);
  EXPECT_EQ(fromMat.x, 7);
  EXPECT_EQ(fromMat.y, 8);
  EXPECT_EQ(fromMat.z, 9);
}

TEST(TI_3Vec, FourthComponentInArithmetic) {
  TI_3Vec a(1, 2, 3, 4);
  a += TI_3Vec(1, 1, 1, 1);
  ExpectVec(a, 2, 3, 4, 5);
  TI_3Vec b(2, 4, 6, 8);
  b /= 2;
  ExpectVec(b, 1, 2, 3, 4);
  ExpectVec(TI_3Vec(0, 0, 1, -5) * -1.0f, 0, 0, -1, 5);
  ExpectVec(TI_3Vec(5, 5, 5, 5) - TI_3Vec(1, 2, 3, 4), 4, 3, 2, 1);
  ExpectVec(-TI_3Vec(1, -2, 3, -4), -1, 2, -3, 4);
  // Min and Max keep w; the dot product ignores it.
  TI_3Vec m(1, 5, 3, 9);
  m.Min(TI_3Vec(2, 4, 3, -1));
  ExpectVec(m, 1, 4, 3, 9);
  m.Max(TI_3Vec(0, 6, 0, -1));
  ExpectVec(m, 1, 6, 3, 9);
  // 4 + 10 + 18 = 32; the large fourth components would add 10000 if they took part.
  EXPECT_EQ(TI_3Vec(1, 2, 3, 100) * TI_3Vec(4, 5, 6, 100), 32.0f);
  // The cross product and the absolute value below both return w = 0, whatever the operands hold.
  ExpectVec(TI_Cross(TI_3Vec(1, 0, 0, 5), TI_3Vec(0, 1, 0, 5)), 0, 0, 1, 0);
  ExpectVec(TI_VecAbs(TI_3Vec(-1, 2, -3, -4)), 1, 2, 3, 0);
  // The perpendicular in the xy plane is (y, -x), so (3, 4) gives (4, -3). It keeps the length 5
  // and drops z and w.
  ExpectVec(TI_3Vec(3, 4, 0, 7).XYNormal(), 4, -3, 0, 0);
  EXPECT_EQ(TI_Abs(TI_3Vec(3, 4, 12, 1)), 13.0f);
  EXPECT_EQ(TI_Abs2(TI_3Vec(3, 4, 12, 1)), 169.0f);
}

TEST(TI_3Vec, NormalizeUsesOneNewtonStep) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-100.0f, 100.0f);
  for (int i = 0; i < 1000; ++i) {
    TI_3Vec v(u(rng), u(rng), u(rng), u(rng));
    TI_3Vec n = v;
    n.Normalize();
    // The reference length is computed in double from x, y and z only. Normalize divides w by that
    // same length, although w does not contribute to it.
    double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    // One Newton step from a 12-bit estimate leaves a relative error of a few 1e-7.
    EXPECT_NEAR(n.x, v.x / len, 1e-6 * std::fabs(v.x / len) + 1e-7);
    EXPECT_NEAR(n.w, v.w / len, 1e-6 * std::fabs(v.w / len) + 1e-7);
  }
  TI_3Vec zero;
  zero.Normalize();
  // A zero vector has no direction, and normalising it yields NaN in every checked component, w
  // included. Callers must exclude zero length themselves.
  EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.w));
  TI_2Vec z2(0, 0);
  z2.Normalize();
  EXPECT_TRUE(std::isnan(z2.x));
}

TEST(TI_3Vec, GreatestElemTiesGoLater) {
  // Elements are compared by magnitude, and on a tie the later index wins: |1| equals |-1|, so the
  // answer is 1. An all-zero vector therefore gives 2.
  EXPECT_EQ(TI_3Vec(1, -1, 0).GreatestElem(), 1);
  EXPECT_EQ(TI_3Vec(0, 2, -2).GreatestElem(), 2);
  EXPECT_EQ(TI_3Vec(0, 0, 0).GreatestElem(), 2);
  EXPECT_EQ(TI_3Vec(-5, 2, 3).GreatestElem(), 0);
}

TEST(TI_3Vec, EqualityIsRelative) {
  TI_3Vec zero;
  // The allowed difference scales with the vectors' size, so at zero it is zero too and the strict
  // comparison fails. Equality cannot be used to test for a zero vector.
  EXPECT_FALSE(zero == zero);
  EXPECT_TRUE(zero != zero);
  TI_3Vec v(1, 2, 3, 4);
  EXPECT_TRUE(v == v);
  // The deviation of 0.0001 is within the relative tolerance, and w is not compared at all: 4
  // against -7 still counts as equal.
  EXPECT_TRUE(v == TI_3Vec(1.0001f, 2, 3, -7));
  EXPECT_FALSE(v == TI_3Vec(1.1f, 2, 3, 4));
  EXPECT_TRUE(TI_2Vec(1, 2) == TI_2Vec(1.0001f, 2));
  EXPECT_FALSE(TI_2Vec(0, 0) == TI_2Vec(0, 0));
}

TEST(TI_3Vec, UnitBoxAndBoundingBox) {
  // The box is widened by a tolerance that admits an overshoot of 0.0001 but not one of 0.0002.
  EXPECT_TRUE(TI_3Vec(-0.0001f, 1.0001f, 0.5f).IsInUnitBox());
  EXPECT_FALSE(TI_3Vec(1.0002f, 0.5f, 0.5f).IsInUnitBox());
  TI_3Vec one[1] = {TI_3Vec(1, 2, 3, 4)};
  TI_3Vec lo, hi;
  TI_BoundingBox(one, 1, lo, hi);
  ExpectVec(lo, 1, 2, 3, 4);
  ExpectVec(hi, 1, 2, 3, 4);
  TI_3Vec pts[3] = {TI_3Vec(1, 2, 3, 4), TI_3Vec(-1, 5, 0, 9), TI_3Vec(2, 0, 7, 9)};
  TI_BoundingBox(pts, 3, lo, hi);
  // Both corners take w from the first point, so it stays 4 even though the other two points hold
  // 9.
  ExpectVec(lo, -1, 0, 0, 4);
  ExpectVec(hi, 2, 5, 7, 4);
}

TEST(TI_3Vec, IntegerPoint) {
  // The conversion adds 0.5 and truncates toward zero: 2.5 becomes 3 and -0.5 becomes 0. For
  // negative values this is not the nearest integer: -1.7 + 0.5 = -1.2 gives -1.
  FWK::Point p = TI_3Vec(2.5f, -0.5f, 0);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 0);
  FWK::Point q = TI_3Vec(2.5f, -2.5f, 0);
  EXPECT_EQ(q.y, -2);
  FWK::Point r = TI_3Vec(-1.7f, 0, 0);
  EXPECT_EQ(r.x, -1);
}

TEST(TI_3Vec, MatrixMapping) {
  TI_Mat m(2, 3, 4);
  m.SetTranslation(1, 1, 1);
  TI_3Vec p(1, 1, 1, 9);
  // Scaled and then translated: 1 * 2 + 1 = 3, and likewise 4 and 5. The in-place form keeps w,
  // while the binary operator below returns w = 0.
  p *= m;
  ExpectVec(p, 3, 4, 5, 9);
  ExpectVec(TI_3Vec(1, 1, 1, 9) * m, 3, 4, 5, 0);
  TI_3Vec d(1, 1, 1, 9);
  // Applies only the upper 3 x 3 part, as needed for directions, so the translation is left out.
  d.LinearTransform(m);
  ExpectVec(d, 2, 3, 4, 9);
  float f[4] = {1, 1, 1, 42};
  TI_Mul(f, m);
  EXPECT_EQ(f[0], 3);
  EXPECT_EQ(f[2], 5);
  // Only the first three floats are rewritten; the fourth is left untouched.
  EXPECT_EQ(f[3], 42);
}

TEST(TI_2Vec, ArithmeticAndMapping) {
  TI_3Vec v3 = TI_2Vec(1, 2);
  ExpectVec(v3, 1, 2, 0, 0);
  TI_2Vec a(3, 4);
  EXPECT_EQ(a.Size(), 5.0f);
  EXPECT_EQ(a.Size2(), 25.0f);
  EXPECT_EQ(a * TI_2Vec(1, 2), 11.0f);
  TI_2Vec h = a / 2.0f;
  EXPECT_EQ(h.x, 1.5f);
  const float* fp = a;
  EXPECT_EQ(fp[1], 4.0f);
  TI_Mat m = TI_RotMat(0.3f, 2);
  m.SetTranslation(5, -2, 7);
  TI_2Vec mapped = a * m;
  // Dividing by a matrix applies its 2D inverse, which undoes the rotation about z and the x and y
  // translation. The z translation of 7 has no effect on a 2D vector.
  TI_2Vec back = mapped / m;
  EXPECT_NEAR(back.x, 3.0f, 1e-5);
  EXPECT_NEAR(back.y, 4.0f, 1e-5);
  // The second argument is a direction, not a second point: the line runs through (0, 5) along x,
  // so it passes the origin at distance 5.
  EXPECT_NEAR(TI_OriginDist(TI_2Vec(0, 5), TI_2Vec(3, 0)), 5.0f, 1e-5);
}

TEST(TI_Mat, ConstructorsKeepFourthColumnZero) {
  TI_Mat id;
  // The identity has 0 in its corner, unlike the usual homogeneous form. Points are still mapped
  // to themselves, and the translation is added without consulting w.
  EXPECT_EQ(id.m15, 0.0f);
  TI_3Vec p(1, 2, 3);
  p *= id;
  ExpectVec(p, 1, 2, 3, 0);
  ExpectMatNear(id.Transpose(), id, 0);
  ExpectMatNear(id.Inv(), id, 0);
  ExpectMatNear(id.OrthoInv(), id, 0);
  ExpectMatNear(id * id, id, 0);
  int dims[3] = {2, 3, 4};
  TI_Mat s(dims);
  EXPECT_EQ(s.m5, 3.0f);
  EXPECT_EQ(s.m15, 0.0f);
  float r0[3] = {1, 2, 3}, r1[3] = {4, 5, 6}, r2[3] = {7, 8, 9};
  // A null fourth row means no translation.
  TI_Mat rows(r0, r1, r2, nullptr);
  EXPECT_EQ(rows.m9, 8.0f);
  EXPECT_EQ(rows.m12, 0.0f);
}

TEST(TI_Mat, ProductAppliesFirstOperandFirst) {
  std::mt19937 rng(11);
  for (int i = 0; i < 200; ++i) {
    TI_Mat a = RandomAffine(rng), b = RandomAffine(rng);
    a.m15 = 5;  // the fourth column of a product is 0 whatever the operands hold
    TI_Mat ab = a * b;
    EXPECT_EQ(ab.m15, 0.0f);
    TI_3Vec p(0.3f, -1.2f, 0.7f);
    // Points are row vectors, so p * (a * b) equals (p * a) * b and the left matrix acts first.
    // Swapping the operands would change the result.
    TI_3Vec viaProduct = p * ab;
    TI_3Vec stepwise = (p * a) * b;
    EXPECT_NEAR(viaProduct.x, stepwise.x, 1e-4);
    EXPECT_NEAR(viaProduct.y, stepwise.y, 1e-4);
    EXPECT_NEAR(viaProduct.z, stepwise.z, 1e-4);
    TI_Mat c = a;
    c *= b;
    // The tolerance of 0 requires the in-place product to give exactly the elements of the binary
    // one.
    ExpectMatNear(c, ab, 0);
  }
}

TEST(TI_Mat, InversesUndoTheTransform) {
  std::mt19937 rng(3);
  for (int i = 0; i < 200; ++i) {
    TI_Mat a = RandomAffine(rng);
    // Random matrices with a small determinant are skipped, since their inverses magnify rounding
    // beyond the tolerance below.
    if (std::fabs(TI_Det(a)) < 0.1f) continue;
    ExpectMatNear(a * a.Inv(), TI_Mat(), 2e-4f);
  }
  // A rigid transform: OrthoInv agrees with Inv.
  TI_Mat r = TI_RotMat(0.4f, 0) * TI_RotMat(-1.1f, 1) * TI_TransMat(3, -4, 5);
  ExpectMatNear(r.OrthoInv(), r.Inv(), 1e-5f);
  // The 2D inverse maps z to 0.
  TI_Mat i2 = TI_Mat().Inv2D();
  EXPECT_EQ(i2.m0, 1.0f);
  EXPECT_EQ(i2.m10, 0.0f);
  TI_Mat m2 = TI_RotMat(0.7f, 2);
  m2.SetTranslation(3, 4, 9);
  TI_Mat back = m2 * m2.Inv2D();
  // Only elements of the xy part are checked, because the 2D inverse discards z and the product
  // cannot be the full identity.
  EXPECT_NEAR(back.m0, 1, 1e-6);
  EXPECT_NEAR(back.m12, 0, 1e-5);
  EXPECT_NEAR(back.m13, 0, 1e-5);
  // Singular: non-finite elements, no error.
  TI_Mat sing(1, 0, 1);
  TI_Mat inv = sing.Inv();
  EXPECT_FALSE(std::isfinite(inv.m5));
}

TEST(TI_Mat, KnownProductAndInverse) {
  // The rows of the linear part come first and the translation last. The upper 2 x 2 block has
  // determinant 2, and the factor 4 on z makes the full determinant 8.
  float r0[3] = {2, 0, 0}, r1[3] = {1, 1, 0}, r2[3] = {0, 0, 4}, t[3] = {1, 2, 3};
  TI_Mat a(r0, r1, r2, t);
  TI_Mat b = TI_TransMat(10, 20, 30);
  TI_Mat ab = a * b;
  // The second matrix only translates, so the offsets add up: 1 + 10, 2 + 20 and 3 + 30.
  EXPECT_EQ(ab.m12, 11.0f);
  EXPECT_EQ(ab.m13, 22.0f);
  EXPECT_EQ(ab.m14, 33.0f);
  TI_Mat ia = a.Inv();
  EXPECT_FLOAT_EQ(ia.m0, 0.5f);
  EXPECT_FLOAT_EQ(ia.m4, -0.5f);
  EXPECT_FLOAT_EQ(ia.m5, 1.0f);
  EXPECT_FLOAT_EQ(ia.m10, 0.25f);
  // -(t·L⁻¹) = -((1, 2, 3)·L⁻¹) = -(0.5 - 1, 2, 0.75)
  EXPECT_FLOAT_EQ(ia.m12, 0.5f);
  EXPECT_FLOAT_EQ(ia.m13, -2.0f);
  EXPECT_FLOAT_EQ(ia.m14, -0.75f);
  EXPECT_FLOAT_EQ(TI_Det(a), 8.0f);
  EXPECT_FLOAT_EQ(TI_Det2(a), 2.0f);
}

TEST(TI_Mat, Rotations) {
  const float half = static_cast<float>(M_PI / 2);
  TI_3Vec p = TI_3Vec(1, 0, 0) * TI_RotMat(half, 2);
  ExpectVec(p, 0, 1, 0, 0, 1e-6f);
  // These checks pin the sense of a positive angle: a quarter turn about axis 0 takes z to y, and
  // about axis 1 it takes z to x.
  TI_3Vec q = TI_3Vec(0, 0, 1) * TI_RotMat(half, 0);
  ExpectVec(q, 0, 1, 0, 0, 1e-6f);
  TI_3Vec r = TI_3Vec(0, 0, 1) * TI_RotMat(half, 1);
  ExpectVec(r, 1, 0, 0, 0, 1e-6f);
  // An axis index of 3 gives the identity, whatever the angle.
  ExpectMatNear(TI_RotMat(1.0f, 3), TI_Mat(), 0);
}

TEST(TI_Mat, AdditiveOperationsKeepFourthColumn) {
  TI_Mat a, b;
  a.m3 = 7;
  b.m3 = 100;
  TI_Mat sum = a + b;
  // The sum keeps the left operand's fourth column; adding the columns would give 107. Multiplying
  // by a scalar clears it instead.
  EXPECT_EQ(sum.m3, 7.0f);
  EXPECT_EQ(sum.m0, 2.0f);
  TI_Mat prod = a * 2.0f;
  EXPECT_EQ(prod.m3, 0.0f);
  EXPECT_EQ(prod.m0, 2.0f);
  TI_Mat l = a;
  l.SetTranslation(1, 2, 3);
  TI_Mat lin = l.Linear();
  // Linear removes the translation but carries the fourth column over unchanged.
  EXPECT_EQ(lin.m3, 7.0f);
  EXPECT_EQ(lin.m12, 0.0f);
  float t[3] = {1, 1, 1};
  l.AddTranslation(t);
  EXPECT_EQ(l.m14, 4.0f);
  TI_Mat o = TI_OutProd(t, t);
  EXPECT_EQ(o.m9, 1.0f);
  EXPECT_EQ(o.m15, 0.0f);
}

TEST(TI_Mat, IsDiagonal) {
  EXPECT_TRUE(TI_Mat(1, 2, 3).IsDiagonal());
  // The off-diagonal elements are judged relative to the diagonal, so a zero matrix does not count
  // as diagonal, while 0.0001 beside ones is negligible.
  EXPECT_FALSE(TI_Mat(0.0f).IsDiagonal());
  TI_Mat off(0.0f);
  off.m1 = 1;
  EXPECT_FALSE(off.IsDiagonal());
  TI_Mat nearly(1, 1, 1);
  nearly.m4 = 0.0001f;
  EXPECT_TRUE(nearly.IsDiagonal());
}

TEST(TI_Mat, DiagonalizeDiagonalMatrix) {
  float values[3];
  TI_Mat vectors;
  EXPECT_TRUE(TI_Mat(1, 2, 3).Diagonalize(values, &vectors));
  EXPECT_FLOAT_EQ(values[0], 1);
  EXPECT_FLOAT_EQ(values[1], 2);
  EXPECT_FLOAT_EQ(values[2], 3);
  // Each row is an eigenvector. The second and third come out negated, which is equally valid and
  // keeps the determinant at +1.
  float expect[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(vectors.m[4 * i + j], expect[3 * i + j], 1e-6) << i << "," << j;
  EXPECT_EQ(vectors.m12, 0.0f);
}

TEST(TI_Mat, DiagonalizeSymmetricMatrix) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int n = 0; n < 50; ++n) {
    TI_Mat s(0.0f);
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j) s.m[4 * i + j] = s.m[4 * j + i] = u(rng);
    float values[3];
    TI_Mat v;
    s.Diagonalize(values, &v);
    // Eigenvalues are ordered by magnitude, not by sign: -0.1, 0.5, -0.9 would be a valid order.
    EXPECT_LE(std::fabs(values[0]), std::fabs(values[1]));
    EXPECT_LE(std::fabs(values[1]), std::fabs(values[2]));
    for (int i = 0; i < 3; ++i) {
      TI_3Vec e(v.m[4 * i], v.m[4 * i + 1], v.m[4 * i + 2]);
      TI_3Vec se = e;
      // Tests the definition: applying the matrix to an eigenvector must scale it by its
      // eigenvalue. The row-vector product serves here because the matrix is symmetric.
      se.LinearTransform(s);
      EXPECT_NEAR(se.x, values[i] * e.x, 2e-3) << n;
      EXPECT_NEAR(se.y, values[i] * e.y, 2e-3) << n;
      EXPECT_NEAR(se.z, values[i] * e.z, 2e-3) << n;
    }
  }
}

TEST(TI_Mat, SquareRoot) {
  TI_Mat t = TI_TransMat(2, -4, 6);
  // The root applied twice gives the original transform, so a pure translation is halved and its
  // linear part stays the identity.
  TI_Mat r = t.Sqrt(false);
  EXPECT_NEAR(r.m12, 1, 1e-6);
  EXPECT_NEAR(r.m13, -2, 1e-6);
  EXPECT_NEAR(r.m14, 3, 1e-6);
  EXPECT_NEAR(r.m0, 1, 1e-6);
  TI_Mat s(4, 9, 16);
  ExpectMatNear(s.Sqrt(false), TI_Mat(2, 3, 4), 1e-5f);
  // With true the inverse of the root is returned: 1/2, 1/3 and 1/4 for a diagonal of 4, 9 and 16.
  ExpectMatNear(s.Sqrt(true), TI_Mat(0.5f, 1.0f / 3, 0.25f), 1e-5f);
}
