// The 4x4 affine transform of all geometry. Points are row vectors (p' = p·M): rows 0..2
// hold the images of the axes, m12..m14 the translation. The fourth column (m3, m7,
// m11, m15) never takes part in a mapping and is 0 in everything the constructors and
// products build: the identity has m15 = 0. A·B applies A first, then B.
#pragma once

class TI_3Vec;

class TI_MatLine {
public:
  float v[4];
  TI_MatLine& operator=(const TI_MatLine& b) {
    for (int i = 0; i < 4; ++i) v[i] = b.v[i];
    return *this;
  }
};

class TI_Mat {
public:
  union {
    struct {
      float m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15;
    };
    float m[16];
  };

  TI_Mat();
  explicit TI_Mat(float s);
  TI_Mat(float sx, float sy, float sz);
  explicit TI_Mat(const int* s);
  explicit TI_Mat(const float* s);
  // Rows r0, r1, r2 of the 3x3 part and the translation t (null: none).
  TI_Mat(const float* r0, const float* r1, const float* r2, const float* t);
  TI_Mat(const TI_Mat& b);
  ~TI_Mat() {}
  TI_Mat& operator=(const TI_Mat& b);

  TI_Mat& operator*=(float s);
  TI_Mat& operator*=(const TI_Mat& b);
  TI_Mat& operator+=(const TI_Mat& b);
  TI_Mat& MultiplyAboutOrigin(const TI_Mat& b);
  TI_Mat& AddTranslation(float dx, float dy, float dz);
  TI_Mat& AddTranslation(const float* t);
  TI_Mat& SetTranslation(float tx, float ty, float tz);
  TI_Mat& SetTranslation(const float* t);
  TI_Mat& ResetTranslation();

  TI_Mat Linear() const;
  TI_Mat Transpose() const;
  TI_Mat Inv() const;
  TI_Mat OrthoInv() const;
  TI_Mat Inv2D() const;
  bool IsDiagonal() const;
  // Eigenvalues (by increasing magnitude) and, when asked, eigenvectors as rows of the
  // symmetric 3x3 part.
  bool Diagonalize(float* values, TI_Mat* vectors) const;
  // Square root of the transform, or its inverse square root.
  TI_Mat Sqrt(bool inverse) const;
  void Print(const char* title = nullptr) const;
};

static_assert(sizeof(TI_Mat) == 64, "TI_Mat is sixteen contiguous floats");

TI_Mat operator*(const TI_Mat& a, float s);
TI_Mat operator*(const TI_Mat& a, const TI_Mat& b);
TI_Mat operator+(const TI_Mat& a, const TI_Mat& b);

float TI_Det(const TI_Mat& m);
float TI_Det2(const TI_Mat& m);
TI_Mat TI_TransMat(float tx, float ty, float tz);
TI_Mat TI_TransMat(const float* t);
// Rotation by angle radians about axis 0, 1 or 2; any other axis gives the identity.
TI_Mat TI_RotMat(float angle, int axis);
// 3x3 part with element (i, j) = a[i]·b[j].
TI_Mat TI_OutProd(const float* a, const float* b);
// Maps the point p[0..2] in place; p[3] is not touched.
void TI_Mul(float* p, const TI_Mat& m);
