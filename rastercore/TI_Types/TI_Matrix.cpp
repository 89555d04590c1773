/*
 * Dense float matrices that own their array, with products and a Cholesky solver for symmetric
 * positive definite systems. A system A X = B is solved by ComputeCholesky on A and then
 * SolveCholesky on the factor it returns. Both hand back a new matrix that the caller deletes, or
 * null when they cannot work.
 */
#include <rastercore/TI_Matrix.h>

#include <win32/cnumbers.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
float* NewArray(int m, int n) { return m > 0 && n > 0 ? new float[static_cast<size_t>(m) * n] : nullptr; }
}  // namespace

TI_Matrix::TI_Matrix() : m_m(0), m_n(0), m_data(nullptr) {}

// The entries are left unset; FillZero clears them.
TI_Matrix::TI_Matrix(int m, int n) : m_m(m), m_n(n), m_data(NewArray(m, n)) {}

TI_Matrix::TI_Matrix(int m, int n, const float* src) : m_m(m), m_n(n), m_data(NewArray(m, n)) {
  if (m_data) std::memcpy(m_data, src, sizeof(float) * static_cast<size_t>(m) * n);
}

TI_Matrix::TI_Matrix(const TI_Matrix& b) : TI_Matrix(b.m_m, b.m_n, b.m_data) {}

TI_Matrix& TI_Matrix::operator=(const TI_Matrix& b) {
  if (this == &b) return *this;
  // Allocated before the old array goes, so a failed allocation leaves this matrix unchanged.
  float* copy = NewArray(b.m_m, b.m_n);
  if (copy) std::memcpy(copy, b.m_data, sizeof(float) * static_cast<size_t>(b.m_m) * b.m_n);
  delete[] m_data;
  m_data = copy;
  m_m = b.m_m;
  m_n = b.m_n;
  return *this;
}

TI_Matrix::~TI_Matrix() { delete[] m_data; }

void TI_Matrix::FillZero() {
  for (int k = 0; k < m_m * m_n; ++k) m_data[k] = 0.0f;
}

TI_Matrix TI_Matrix::Transpose() const {
  TI_Matrix t(m_n, m_m);
  for (int i = 0; i < m_m; ++i)
    for (int j = 0; j < m_n; ++j) t.at(j, i) = at(i, j);
  return t;
}

TI_Matrix operator*(const TI_Matrix& a, const TI_Matrix& b) {
  // Sizes that do not fit give an empty 0 x 0 matrix, not an error.
  if (a.GetN() != b.GetM()) return TI_Matrix();
  TI_Matrix r(a.GetM(), b.GetN());
  for (int i = 0; i < a.GetM(); ++i)
    for (int j = 0; j < b.GetN(); ++j) {
      float s = 0.0f;
      for (int k = 0; k < a.GetN(); ++k) s += a.at(i, k) * b.at(k, j);
      r.at(i, j) = s;
    }
  return r;
}

// Builds the lower factor L with L * L^T equal to this matrix, reading only the upper triangle of
// the input. Rows 4,2 and 2,3 give 2, 1 and sqrt(3 - 1) = 1.414. Entries above the diagonal of L
// are not written.
TI_Matrix* TI_Matrix::ComputeCholesky() const {
  if (m_m != m_n) return nullptr;
  const int n = m_n;
  TI_Matrix* L = new TI_Matrix(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      float x = at(i, j);
      for (int k = i - 1; k >= 0; --k) x -= L->at(i, k) * L->at(j, k);
      if (i == j) {
        // A pivot of 0 or less means the matrix is not positive definite.
        if (x <= 0.0f) {
          delete L;
          return nullptr;
        }
        L->at(i, i) = std::sqrt(x);
      } else {
        L->at(j, i) = x / L->at(i, i);
      }
    }
  return L;
}

// Called on the factor L. The first sweep solves L Y = B downwards, the second L^T X = Y upwards
// in place; only the lower triangle is read. With L = 2 / 1, 1.414 and B = 8, 7, Y is 4, 2.121 and
// X is 1.25, 1.5.
TI_Matrix* TI_Matrix::SolveCholesky(const TI_Matrix& B) const {
  if (m_m != B.m_m) return nullptr;
  const int n = m_m, m = B.m_n;
  TI_Matrix* X = new TI_Matrix(n, m);
  if (n == 0 || m == 0) return X;
  for (int r = 0; r < n; ++r)
    for (int k = 0; k < m; ++k) {
      float s = B.at(r, k);
      for (int l = r - 1; l >= 0; --l) s -= at(r, l) * X->at(l, k);
      X->at(r, k) = s / at(r, r);
    }
  for (int i = n - 1; i >= 0; --i)
    for (int j = 0; j < m; ++j) {
      float s = X->at(i, j);
      for (int k = i + 1; k < n; ++k) s -= at(k, i) * X->at(k, j);
      X->at(i, j) = s / at(i, i);
    }
  return X;
}

void TI_Matrix::Print() const {
  KxPrintfC("Matrix: (%d x %d).\n", m_m, m_n);
  if (m_m == 0 || m_n == 0) return;
  for (int i = 0; i < m_m; ++i) {
    for (int j = 0; j < m_n; ++j) KxPrintfC("%f ", at(i, j));
    KxPrintfC("\n");
  }
  KxPrintfC("\n");
}
