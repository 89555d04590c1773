/*
 * Affine 3D transforms for row vectors: the 3x3 part sits in the first three rows and the
 * translation in m12..m14. The constructors store 0 in the whole fourth column, even for the
 * identity, while Product treats it as 0, 0, 0, 1. In a * b, a is applied first and b second.
 * Inverses, square root and eigenvectors work on the same layout.
 */
#include <rastercore/TI_Mat.h>

#include <win32/cnumbers.h>

#include <cmath>
#include <cstdio>

#include <rastercore/TI_Vec.h>

namespace {

void Zero(TI_Mat& a) {
  for (float& v : a.m) v = 0.0f;
}

// this·b on the 3x3 part and the translation, fourth column 0.
TI_Mat Product(const TI_Mat& a, const TI_Mat& b) {
  TI_Mat r(0.0f);
  for (int i = 0; i < 4; ++i) {
    const float* ra = a.m + 4 * i;
    for (int j = 0; j < 3; ++j) {
      float v = ra[0] * b.m[j] + ra[1] * b.m[4 + j] + ra[2] * b.m[8 + j];
      // Row 3 alone carries the implied 1 of the fourth column, so the translation of b is added
      // only there.
      if (i == 3) v += b.m[12 + j];
      r.m[4 * i + j] = v;
    }
  }
  return r;
}

}  // namespace

TI_Mat::TI_Mat() {
  Zero(*this);
  m0 = m5 = m10 = 1.0f;
}

TI_Mat::TI_Mat(float s) {
  Zero(*this);
  m0 = m5 = m10 = s;
}

TI_Mat::TI_Mat(float sx, float sy, float sz) {
  Zero(*this);
  m0 = sx;
  m5 = sy;
  m10 = sz;
}

TI_Mat::TI_Mat(const int* s) {
  Zero(*this);
  m0 = static_cast<float>(s[0]);
  m5 = static_cast<float>(s[1]);
  m10 = static_cast<float>(s[2]);
}

TI_Mat::TI_Mat(const float* s) {
  Zero(*this);
  m0 = s[0];
  m5 = s[1];
  m10 = s[2];
}

TI_Mat::TI_Mat(const float* r0, const float* r1, const float* r2, const float* t) {
  Zero(*this);
  for (int j = 0; j < 3; ++j) {
    m[j] = r0[j];
    m[4 + j] = r1[j];
    m[8 + j] = r2[j];
    m[12 + j] = t ? t[j] : 0.0f;
  }
}

TI_Mat::TI_Mat(const TI_Mat& b) {
  for (int k = 0; k < 16; ++k) m[k] = b.m[k];
}

TI_Mat& TI_Mat::operator=(const TI_Mat& b) {
  for (int k = 0; k < 16; ++k) m[k] = b.m[k];
  return *this;
}

TI_Mat& TI_Mat::operator*=(float s) { return *this = *this * s; }

TI_Mat& TI_Mat::operator*=(const TI_Mat& b) { return *this = Product(*this, b); }

TI_Mat& TI_Mat::operator+=(const TI_Mat& b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) m[4 * i + j] += b.m[4 * i + j];
  return *this;
}

// Applies b to the 3x3 part only; the translation stays, where operator*= would transform it and
// add that of b.
TI_Mat& TI_Mat::MultiplyAboutOrigin(const TI_Mat& b) {
  TI_Mat r = Product(*this, b);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[4 * i + j] = r.m[4 * i + j];
  m3 = m7 = m11 = m15 = 0.0f;
  return *this;
}

TI_Mat& TI_Mat::AddTranslation(float dx, float dy, float dz) {
  m12 += dx;
  m13 += dy;
  m14 += dz;
  return *this;
}

TI_Mat& TI_Mat::AddTranslation(const float* t) { return AddTranslation(t[0], t[1], t[2]); }

TI_Mat& TI_Mat::SetTranslation(float tx, float ty, float tz) {
  m12 = tx;
  m13 = ty;
  m14 = tz;
  return *this;
}

TI_Mat& TI_Mat::SetTranslation(const float* t) { return SetTranslation(t[0], t[1], t[2]); }

TI_Mat& TI_Mat::ResetTranslation() { return SetTranslation(0.0f, 0.0f, 0.0f); }

TI_Mat TI_Mat::Linear() const {
  TI_Mat r(*this);
  r.ResetTranslation();
  return r;
}

TI_Mat TI_Mat::Transpose() const {
  TI_Mat r(0.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[4 * i + j] = m[4 * j + i];
  return r;
}

// Adjugate over determinant, so the 3x3 part must be invertible. The new translation is -t times
// the inverted 3x3 part, which is why that part is filled in first.
TI_Mat TI_Mat::Inv() const {
  TI_Mat r;
  float c00 = m5 * m10 - m6 * m9;
  float c01 = m4 * m10 - m6 * m8;
  float c02 = m4 * m9 - m5 * m8;
  float det = m0 * c00 - m1 * c01 + m2 * c02;
  float d = 1.0f / det;
  r.m0 = c00 * d;
  r.m1 = (m2 * m9 - m1 * m10) * d;
  r.m2 = (m1 * m6 - m2 * m5) * d;
  r.m4 = -c01 * d;
  r.m5 = (m0 * m10 - m2 * m8) * d;
  r.m6 = (m2 * m4 - m0 * m6) * d;
  r.m8 = c02 * d;
  r.m9 = (m1 * m8 - m0 * m9) * d;
  r.m10 = (m0 * m5 - m1 * m4) * d;
  for (int j = 0; j < 3; ++j) r.m[12 + j] = -(m12 * r.m[j] + m13 * r.m[4 + j] + m14 * r.m[8 + j]);
  return r;
}

// Takes the transpose for the inverse, which holds only for orthonormal rows: a scale of 2 would
// come back as 2 instead of 0.5.
TI_Mat TI_Mat::OrthoInv() const {
  TI_Mat r = Transpose();
  for (int j = 0; j < 3; ++j) r.m[12 + j] = -(m12 * r.m[j] + m13 * r.m[4 + j] + m14 * r.m[8 + j]);
  return r;
}

// Inverts the xy part together with the shift m12, m13; the z entries of the result are 0, so it
// is no 3D inverse.
TI_Mat TI_Mat::Inv2D() const {
  TI_Mat r(0.0f);
  float d = 1.0f / (m0 * m5 - m1 * m4);
  r.m0 = m5 * d;
  r.m1 = -m1 * d;
  r.m4 = -m4 * d;
  r.m5 = m0 * d;
  r.m12 = -m12 * r.m0 - m13 * r.m4;
  r.m13 = -m12 * r.m1 - m13 * r.m5;
  return r;
}

bool TI_Mat::IsDiagonal() const {
  double off = std::fabs(static_cast<double>(m1)) + std::fabs(static_cast<double>(m2)) +
               std::fabs(static_cast<double>(m4)) + std::fabs(static_cast<double>(m6)) +
               std::fabs(static_cast<double>(m8)) + std::fabs(static_cast<double>(m9));
  double diag = std::fabs(static_cast<double>(m0)) + std::fabs(static_cast<double>(m5)) +
                std::fabs(static_cast<double>(m10));
  // A relative test: with 1, 1, 1 on the diagonal, off-diagonal entries summing to 0.0002 give
  // 0.000067 and pass. An all-zero 3x3 part gives NaN and returns false.
  return off / diag < 0.0001;
}

// The eigenvalues come out in ascending order of magnitude, the vectors as rows in the same order;
// vectors may be null. Only m1, m6 and m8 enter the coefficients as off-diagonal terms, so the 3x3
// part must be symmetric.
bool TI_Mat::Diagonalize(float* values, TI_Mat* vectors) const {
  // Coefficients of x^3 + c2 x^2 + c1 x + c0; a diagonal of 1, 2, 3 gives -6, 11, -6.
  float c2 = -(m0 + m5 + m10);
  float c1 = m0 * m5 + m0 * m10 + m5 * m10 - m1 * m1 - m6 * m6 - m8 * m8;
  float det = m0 * (m5 * m10 - m6 * m6) + 2.0f * m1 * m6 * m8 - m5 * m8 * m8 - m10 * m1 * m1;
  float c0 = -det;

  // One real root by a fixed number of bisection steps.
  float R = std::fabs(c2) + 1.0f + std::fabs(c1) + std::fabs(c0);
  // R exceeds the size of every root, so the cubic is negative at -R and positive at R, and the
  // bisection keeps a sign change between lo and hi. For the diagonal 1, 2, 3 R is 24 and mid ends
  // near 3.
  float lo = -R, hi = R, mid = 0.0f;
  for (int it = 0; it < 1000; ++it) {
    mid = (lo + hi) / 2.0f;
    float p = ((mid + c2) * mid + c1) * mid + c0;
    if (static_cast<double>(p) > 0.0)
      hi = mid;
    else
      lo = mid;
  }
  float root = mid;

  // The other two from the deflated quadratic.
  float g = c2 + root;
  // Dividing out the root 3 leaves g = -3 and D = 9 - 4 * (-9 + 11) = 1, hence the other two roots
  // 1 and 2.
  float D = g * g - 4.0f * (g * root + c1);
  float sq = std::sqrt(D);
  float v[3] = {(-g - sq) / 2.0f, root, (-g + sq) / 2.0f};
  auto order = [&v](int a, int b) {
    if (std::fabs(v[a]) > std::fabs(v[b])) {
      float t = v[a];
      v[a] = v[b];
      v[b] = t;
    }
  };
  order(0, 1);
  order(0, 2);
  order(1, 2);
  for (int k = 0; k < 3; ++k) values[k] = v[k];

  if (vectors) {
    TI_Mat W = Linear();
    TI_3Vec e[3];
    for (int i = 0; i < 2; ++i) {
      float l = v[i];
      TI_3Vec r[3] = {TI_3Vec(W.m0 - l, W.m1, W.m2, 0.0f), TI_3Vec(W.m4, W.m5 - l, W.m6, 0.0f),
                      TI_3Vec(W.m8, W.m9, W.m10 - l, 0.0f)};
      double F = static_cast<double>(r[0].Abs2()) + static_cast<double>(r[1].Abs2()) +
                 static_cast<double>(r[2].Abs2());
      TI_3Vec best;
      float bestLen = 0.0f;
      for (int k = 0; k < 3; ++k) {
        // An eigenvector is orthogonal to the rows of W - l, so the cross product of two rows
        // points along it. The longest of the three products suffers least from rounding.
        TI_3Vec c = TI_Cross(r[k], r[(k + 1) % 3]);
        float len = c.Abs2();
        if (len > bestLen) {
          bestLen = len;
          best = c;
        }
      }
      // W is close to l times the identity, where every direction is an eigenvector.
      if (F < 1e-5) {
        best = TI_3Vec(1.0f, 0.0f, 0.0f, 0.0f);
      } else if (static_cast<double>(bestLen) < F * 1e-5) {
        // The rows are nearly parallel, which leaves a whole plane of eigenvectors; one orthogonal
        // to the longest row is taken.
        TI_3Vec n = r[0];
        if (r[1].Abs2() > n.Abs2()) n = r[1];
        if (r[2].Abs2() > n.Abs2()) n = r[2];
        TI_3Vec cx = TI_Cross(TI_3Vec(0), n);
        TI_3Vec cy = TI_Cross(TI_3Vec(1), n);
        best = cy.Abs2() >= cx.Abs2() ? cy : cx;
      }
      best.Normalize();
      e[i] = best;
      // Takes l out along e[i], moving its eigenvalue to 0 before the next pass.
      TI_Mat outer = TI_OutProd(e[i].Ptr(), e[i].Ptr());
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) W.m[4 * a + b] -= l * outer.m[4 * a + b];
    }
    e[2] = TI_Cross(e[0], e[1]);
    *vectors = TI_Mat(e[0].Ptr(), e[1].Ptr(), e[2].Ptr(), nullptr);
  }
  return true;
}

TI_Mat TI_Mat::Sqrt(bool inverse) const {
  TI_Mat Y(*this), Z;
  Y.m3 = Y.m7 = Y.m11 = Y.m15 = 0.0f;
  for (int it = 0; it < 100; ++it) {
    // Coupled iteration in which Y tends to the root and Z to its inverse; both inverses are taken
    // before either matrix changes. For a scale of 4, Y runs 4, 2.5, 2.05 towards 2 and Z 1,
    // 0.625, 0.5125 towards 0.5.
    TI_Mat iz = Z.Inv(), iy = Y.Inv();
    TI_Mat nY(0.0f), nZ(0.0f);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) {
        int k = 4 * i + j;
        nY.m[k] = (Y.m[k] + iz.m[k]) / 2.0f;
        nZ.m[k] = (Z.m[k] + iy.m[k]) / 2.0f;
      }
    Y = nY;
    Z = nZ;
  }
  TI_Mat r = inverse ? Z : Y;
  r.m15 = 0.0f;
  return r;
}

void TI_Mat::Print(const char* title) const {
  if (title) KxPrintfC("%s\n", title);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) KxPrintfC("%9.6f ", m[4 * i + j]);
    KxPrintfC("\n");
  }
  KxPrintfC("\n");
}

TI_Mat operator*(const TI_Mat& a, float s) {
  TI_Mat r(0.0f);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) r.m[4 * i + j] = a.m[4 * i + j] * s;
  return r;
}

TI_Mat operator*(const TI_Mat& a, const TI_Mat& b) { return Product(a, b); }

TI_Mat operator+(const TI_Mat& a, const TI_Mat& b) {
  TI_Mat r(a);
  r += b;
  return r;
}

float TI_Det(const TI_Mat& m) {
  return m.m0 * (m.m5 * m.m10 - m.m6 * m.m9) - m.m4 * (m.m1 * m.m10 - m.m2 * m.m9) +
         m.m8 * (m.m1 * m.m6 - m.m2 * m.m5);
}

float TI_Det2(const TI_Mat& m) { return m.m0 * m.m5 - m.m1 * m.m4; }

TI_Mat TI_TransMat(float tx, float ty, float tz) {
  TI_Mat r;
  r.SetTranslation(tx, ty, tz);
  return r;
}

TI_Mat TI_TransMat(const float* t) { return TI_TransMat(t[0], t[1], t[2]); }

// The angle is in radians. About axis 2 a quarter turn takes (1,0,0) to (0,1,0); an axis outside
// 0..2 gives the identity.
TI_Mat TI_RotMat(float angle, int axis) {
  TI_Mat r;
  float c = std::cos(angle), s = std::sin(angle);
  switch (axis) {
    case 0:
      r.m5 = c;
      r.m6 = -s;
      r.m9 = s;
      r.m10 = c;
      break;
    case 1:
      r.m0 = c;
      r.m2 = -s;
      r.m8 = s;
      r.m10 = c;
      break;
    case 2:
      r.m0 = c;
      r.m1 = s;
      r.m4 = -s;
      r.m5 = c;
      break;
    default:
      break;
  }
  return r;
}

TI_Mat TI_OutProd(const float* a, const float* b) {
  TI_Mat r(0.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[4 * i + j] = a[i] * b[j];
  return r;
}

void TI_Mul(float* p, const TI_Mat& m) {
  // Copied first because p is overwritten while all three inputs are still needed. The translation
  // is included, so p is a point, not a direction.
  float x = p[0], y = p[1], z = p[2];
  p[0] = x * m.m0 + y * m.m4 + z * m.m8 + m.m12;
  p[1] = x * m.m1 + y * m.m5 + z * m.m9 + m.m13;
  p[2] = x * m.m2 + y * m.m6 + z * m.m10 + m.m14;
}
