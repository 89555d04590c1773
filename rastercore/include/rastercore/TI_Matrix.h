// Dense matrix of any size with what a linear least-squares fit needs: product,
// transpose, Cholesky factorisation of the normal matrix and the two triangular solves.
// Elements are stored row by row in an owned array.
#pragma once

class TI_Matrix {
public:
  TI_Matrix();
  // m × n elements, not initialised.
  TI_Matrix(int m, int n);
  TI_Matrix(int m, int n, const float* src);
  TI_Matrix(const TI_Matrix& b);
  TI_Matrix& operator=(const TI_Matrix& b);
  ~TI_Matrix();

  float& at(int i, int j) const { return m_data[i * m_n + j]; }
  int GetM() const { return m_m; }
  int GetN() const { return m_n; }
  void FillZero();
  TI_Matrix Transpose() const;
  // Lower-triangular L with L·Lᵀ = this, or null when not square or not positive
  // definite. The caller deletes the result.
  TI_Matrix* ComputeCholesky() const;
  // Called on L: the solution X of L·Lᵀ·X = B, or null when the row counts differ. The
  // caller deletes the result.
  TI_Matrix* SolveCholesky(const TI_Matrix& B) const;
  void Print() const;

private:
  int m_m;
  int m_n;
  float* m_data;
};

// A·B, or a 0 × 0 matrix when A's column count differs from B's row count.
TI_Matrix operator*(const TI_Matrix& a, const TI_Matrix& b);
