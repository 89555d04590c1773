// The general matrix with its Cholesky solver, buffer alignment, processor features and
// the min/max filter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <rastercore/TI_Align.h>
#include <rastercore/TI_Matrix.h>

// The matrix is small enough to check by hand: l00 = sqrt(4) = 2, l10 = 2 / 2 = 1 and l11 = sqrt(3
// - 1 * 1) = sqrt(2).
TEST(TI_Matrix, CholeskyFactorAndSolve) {
  const float a[4] = {4, 2, 2, 3};
  TI_Matrix A(2, 2, a);
  std::unique_ptr<TI_Matrix> L(A.ComputeCholesky());
  ASSERT_TRUE(L);
  EXPECT_FLOAT_EQ(L->at(0, 0), 2);
  EXPECT_FLOAT_EQ(L->at(1, 0), 1);
  EXPECT_FLOAT_EQ(L->at(1, 1), std::sqrt(2.0f));
  const float b[2] = {2, 1};
  TI_Matrix B(2, 1, b);
  // L z = b gives z = (1, 0), then the transposed system gives x = (0.5, 0). The second unknown is
  // compared with an absolute tolerance, because a relative one leaves almost no room around zero.
  std::unique_ptr<TI_Matrix> X(L->SolveCholesky(B));
  ASSERT_TRUE(X);
  EXPECT_FLOAT_EQ(X->at(0, 0), 0.5f);
  EXPECT_NEAR(X->at(1, 0), 0, 1e-7);
  TI_Matrix wrong(3, 1);
  EXPECT_EQ(L->SolveCholesky(wrong), nullptr);
}

TEST(TI_Matrix, CholeskyRefusals) {
  // The second pivot would be 1 - 2 * 2 = -3, which has no real square root.
  const float indefinite[4] = {1, 2, 2, 1};
  EXPECT_EQ(TI_Matrix(2, 2, indefinite).ComputeCholesky(), nullptr);
  // A zero pivot is refused too, since the solver would have to divide by it.
  const float zero[1] = {0};
  EXPECT_EQ(TI_Matrix(1, 1, zero).ComputeCholesky(), nullptr);
  EXPECT_EQ(TI_Matrix(2, 3).ComputeCholesky(), nullptr);
}

TEST(TI_Matrix, LeastSquaresFit) {
  // Normal equations of a line fit y = 2x - 1 over exact samples.
  std::vector<float> a, y;
  for (int i = 0; i < 6; ++i) {
    a.push_back(static_cast<float>(i));
    a.push_back(1);
    y.push_back(2.0f * i - 1);
  }
  // Each row of A is (i, 1), so the unknowns are slope and intercept. N becomes {55, 15, 15, 6}
  // and R becomes {95, 24}, which (2, -1) solves exactly.
  TI_Matrix A(6, 2, a.data()), Y(6, 1, y.data());
  TI_Matrix At = A.Transpose();
  TI_Matrix N = At * A, R = At * Y;
  std::unique_ptr<TI_Matrix> L(N.ComputeCholesky());
  ASSERT_TRUE(L);
  std::unique_ptr<TI_Matrix> X(L->SolveCholesky(R));
  EXPECT_NEAR(X->at(0, 0), 2, 1e-4);
  EXPECT_NEAR(X->at(1, 0), -1, 1e-4);
  // Random symmetric positive-definite systems with several right-hand sides.
  std::mt19937 rng(12);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int n = 1; n <= 6; ++n) {
    TI_Matrix M(n + 2, n);
    for (int i = 0; i < n + 2; ++i)
      for (int j = 0; j < n; ++j) M.at(i, j) = u(rng);
    TI_Matrix S = M.Transpose() * M;
    // M transposed times M can be singular or nearly so; adding 0.5 to the diagonal keeps every
    // eigenvalue at 0.5 or more, so the factorization has to succeed.
    for (int i = 0; i < n; ++i) S.at(i, i) += 0.5f;
    TI_Matrix rhs(n, 3);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < 3; ++j) rhs.at(i, j) = u(rng);
    std::unique_ptr<TI_Matrix> f(S.ComputeCholesky());
    ASSERT_TRUE(f);
    std::unique_ptr<TI_Matrix> sol(f->SolveCholesky(rhs));
    // Multiplying back checks the solution without needing a second solver.
    TI_Matrix check = S * *sol;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(check.at(i, j), rhs.at(i, j), 1e-4) << n;
  }
}

TEST(TI_Matrix, ShapesAndCopies) {
  const float row[3] = {1, 2, 3};
  TI_Matrix r(1, 3, row);
  TI_Matrix t = r.Transpose();
  EXPECT_EQ(t.GetM(), 3);
  EXPECT_EQ(t.GetN(), 1);
  EXPECT_EQ(t.at(2, 0), 3);
  // The inner sizes 3 and 2 disagree, and the product reports this as a 0 x 0 matrix.
  TI_Matrix bad = TI_Matrix(2, 3) * TI_Matrix(2, 3);
  EXPECT_EQ(bad.GetM(), 0);
  EXPECT_EQ(bad.GetN(), 0);
  TI_Matrix c(r);
  c.at(0, 0) = 9;
  EXPECT_EQ(r.at(0, 0), 1);
  TI_Matrix d;
  d = r;
  // Self-assignment must not release the elements before copying them.
  d = d;
  EXPECT_EQ(d.at(0, 2), 3);
  d.FillZero();
  EXPECT_EQ(d.at(0, 1), 0);
  EXPECT_EQ(r.at(0, 1), 2);
  testing::internal::CaptureStdout();
  TI_Matrix().Print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Matrix: (0 x 0).\n");
}

TEST(TI_Align, PointersAndOffsets) {
  // The addresses are only numbers to compute with and are never dereferenced.
  void* aligned = reinterpret_cast<void*>(uintptr_t{0x1000});
  EXPECT_EQ(TI_AlignPointer(aligned, 32, 0), aligned);
  void* odd = reinterpret_cast<void*>(uintptr_t{0x1021});
  EXPECT_EQ(TI_AlignPointer(odd, 32, 0), reinterpret_cast<void*>(uintptr_t{0x1040}));
  // The offset is added after rounding up: 0x1021 becomes 0x1040, then 0x1044. The nearer 0x1024
  // also lies 4 past a multiple of 32, but it is not the expected answer.
  EXPECT_EQ(TI_AlignPointer(odd, 32, 4), reinterpret_cast<void*>(uintptr_t{0x1044}));
  void* p24 = reinterpret_cast<void*>(uintptr_t{0x1024});
  EXPECT_EQ(TI_GetAlignment(p24, 16), 4u);
  EXPECT_EQ(TI_GetAlignment(aligned, 16), 0u);
}

TEST(TI_Align, ProcessorFeatures) {
  int f = TI_CPU_ID();
  EXPECT_EQ(f, TI_CPU_ID());
  // Only the low seven bits may carry features.
  EXPECT_EQ(f & ~0x7F, 0);
#if defined(__x86_64__)
  EXPECT_EQ(f & 7, 7);  // every x86-64 processor has MMX, SSE and SSE2
#endif
}

TEST(TI_Align, MinMaxFilterCopies) {
  // The five extra bytes hold a marker that shows a write past the 37 * 11 pixels.
  std::vector<unsigned char> src(37 * 11), dst(37 * 11 + 5, 0xEE);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 7);
  TI_MinMaxFilter(src.data(), dst.data(), 37, 11, 3, 1, 2, 3);
  EXPECT_TRUE(std::equal(src.begin(), src.end(), dst.begin()));
  EXPECT_EQ(dst[37 * 11], 0xEE);
}
