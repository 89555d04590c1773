/*
 * Implements the arithmetic of float vectors with three or two spatial components. Lengths, dot
 * products and comparisons look at the spatial components, while the sums and scalings of TI_3Vec
 * also carry w, which EqDebug prints as the constant term of a plane. Points act as row vectors
 * multiplied by a matrix from the right, with the translation in m12, m13 and m14. Both Normalize
 * methods rely on TI_RSqrt, so their results are near unit length rather than exact.
 */
#include <rastercore/TI_Vec.h>

#include <win32/cnumbers.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstdio>

#include <rastercore/TI_Mat.h>

float TI_RSqrt(float s) {
  float r0 = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(s)));
  return r0 * (3.0f - s * r0 * r0) * 0.5f;
}

// Builds a unit vector along component i, with 3 meaning w; an index outside 0 to 3 leaves the
// zero vector.
TI_3Vec::TI_3Vec(int i) : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {
  if (i >= 0 && i <= 3) Ptr()[i] = 1.0f;
}

TI_3Vec::TI_3Vec(TI_Mat m) : x(m.m12), y(m.m13), z(m.m14), w(0.0f) {}

TI_3Vec& TI_3Vec::operator+=(const TI_3Vec& b) {
  x += b.x;
  y += b.y;
  z += b.z;
  w += b.w;
  return *this;
}

TI_3Vec& TI_3Vec::operator-=(const TI_3Vec& b) {
  x -= b.x;
  y -= b.y;
  z -= b.z;
  w -= b.w;
  return *this;
}

TI_3Vec& TI_3Vec::operator*=(float s) {
  x *= s;
  y *= s;
  z *= s;
  w *= s;
  return *this;
}

TI_3Vec& TI_3Vec::operator/=(float s) { return *this *= 1.0f / s; }

TI_3Vec TI_3Vec::operator+(const TI_3Vec& b) const { return TI_3Vec(x + b.x, y + b.y, z + b.z, w + b.w); }

TI_3Vec TI_3Vec::operator-() const { return TI_3Vec(-x, -y, -z, -w); }

float TI_3Vec::operator*(const float* q) const { return x * q[0] + y * q[1] + z * q[2]; }

// A vector perpendicular in the xy plane with the same planar length: (3, 4) becomes (4, -3).
TI_3Vec TI_3Vec::XYNormal() const { return TI_3Vec(y, -x, 0.0f, 0.0f); }

float TI_3Vec::Abs() const { return std::sqrt(x * x + y * y + z * z); }

float TI_3Vec::Abs2() const { return x * x + y * y + z * z; }

// Scales w by the same factor, so a plane equation still describes the same plane.
TI_3Vec& TI_3Vec::Normalize() { return *this *= TI_RSqrt(x * x + y * y + z * z); }

// Ties go to the later axis: (2, 2, 1) gives 1 and (1, 1, 1) gives 2.
int TI_3Vec::GreatestElem() const {
  float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  if (ax > ay && ax > az) return 0;
  if (ay > az) return 1;
  return 2;
}

TI_3Vec& TI_3Vec::Min(const TI_3Vec& b) {
  x = b.x < x ? b.x : x;
  y = b.y < y ? b.y : y;
  z = b.z < z ? b.z : z;
  return *this;
}

TI_3Vec& TI_3Vec::Max(const TI_3Vec& b) {
  x = b.x > x ? b.x : x;
  y = b.y > y ? b.y : y;
  z = b.z > z ? b.z : z;
  return *this;
}

bool TI_3Vec::IsInUnitBox() const {
  const float lo = -0.0001f, hi = 1.0001f;
  return x >= lo && x <= hi && y >= lo && y <= hi && z >= lo && z <= hi;
}

// Compares the squared distance with the squared lengths, so the tolerance grows with the vectors:
// (1, 0, 0) equals (1.004, 0, 0) but not (1.005, 0, 0).
bool TI_3Vec::operator==(const TI_3Vec& b) const {
  float dx = x - b.x, dy = y - b.y, dz = z - b.z;
  float d2 = dx * dx + dy * dy + dz * dz;
  float s = (x * x + y * y + z * z) + (b.x * b.x + b.y * b.y + b.z * b.z);
  return static_cast<double>(d2) < 1e-5 * static_cast<double>(s);
}

bool TI_3Vec::operator!=(const TI_3Vec& b) const { return !(*this == b); }

TI_3Vec& TI_3Vec::operator*=(const TI_Mat& m) {
  // The old x, y and z are needed for all three sums, so nothing is stored until they are done.
  float nx = x * m.m0 + y * m.m4 + z * m.m8 + m.m12;
  float ny = x * m.m1 + y * m.m5 + z * m.m9 + m.m13;
  float nz = x * m.m2 + y * m.m6 + z * m.m10 + m.m14;
  x = nx;
  y = ny;
  z = nz;
  return *this;
}

// For directions and displacements: the translation row is left out, so moving the origin has no
// effect.
TI_3Vec& TI_3Vec::LinearTransform(const TI_Mat& m) {
  float nx = x * m.m0 + y * m.m4 + z * m.m8;
  float ny = x * m.m1 + y * m.m5 + z * m.m9;
  float nz = x * m.m2 + y * m.m6 + z * m.m10;
  x = nx;
  y = ny;
  z = nz;
  return *this;
}

void TI_3Vec::Print(const char* label) const {
  if (label)
    KxPrintfC("%s (%g, %g, %g)\n", label, x, y, z);
  else
    KxPrintfC("(%g, %g, %g)\n", x, y, z);
}

void TI_3Vec::EqDebug() const { KxPrintfC("%g x + %g y + %g z + %g <= 0\n", x, y, z, w); }

TI_3Vec operator-(const TI_3Vec& a, const TI_3Vec& b) { return TI_3Vec(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }

TI_3Vec operator*(float s, const TI_3Vec& v) { return TI_3Vec(v.x * s, v.y * s, v.z * s, v.w * s); }

TI_3Vec operator*(const TI_3Vec& v, float s) { return TI_3Vec(v.x * s, v.y * s, v.z * s, v.w * s); }

TI_3Vec operator/(const TI_3Vec& v, float s) { return v * (1.0f / s); }

float operator*(const TI_3Vec& a, const TI_3Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TI_3Vec operator*(const TI_3Vec& v, const TI_Mat& m) {
  TI_3Vec r(v.x, v.y, v.z, 0.0f);
  r *= m;
  return r;
}

TI_3Vec TI_Cross(const TI_3Vec& a, const TI_3Vec& b) {
  return TI_3Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

TI_3Vec TI_VecAbs(const TI_3Vec& v) { return TI_3Vec(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), 0.0f); }

float TI_Abs(const TI_3Vec& v) { return v.Abs(); }

float TI_Abs2(const TI_3Vec& v) { return v.Abs2(); }

// Needs n of at least 1, as points[0] is read unconditionally to seed both corners.
void TI_BoundingBox(const TI_3Vec* points, int n, TI_3Vec& min, TI_3Vec& max) {
  min = points[0];
  max = points[0];
  for (int i = 1; i < n; ++i) {
    min.Min(points[i]);
    max.Max(points[i]);
  }
}

// ---- TI_2Vec ----

TI_2Vec& TI_2Vec::operator+=(const TI_2Vec& b) {
  x += b.x;
  y += b.y;
  return *this;
}

TI_2Vec& TI_2Vec::operator-=(const TI_2Vec& b) {
  x -= b.x;
  y -= b.y;
  return *this;
}

TI_2Vec& TI_2Vec::operator*=(float s) {
  x *= s;
  y *= s;
  return *this;
}

TI_2Vec TI_2Vec::operator+(const TI_2Vec& b) const { return TI_2Vec(x + b.x, y + b.y); }

TI_2Vec TI_2Vec::operator-(const TI_2Vec& b) const { return TI_2Vec(x - b.x, y - b.y); }

TI_2Vec TI_2Vec::operator*(float s) const { return TI_2Vec(x * s, y * s); }

TI_2Vec TI_2Vec::operator/(float s) const {
  float r = 1.0f / s;
  return TI_2Vec(x * r, y * r);
}

float TI_2Vec::operator*(const TI_2Vec& b) const { return x * b.x + y * b.y; }

TI_2Vec TI_2Vec::operator*(const TI_Mat& m) const {
  return TI_2Vec(x * m.m0 + y * m.m4 + m.m12, x * m.m1 + y * m.m5 + m.m13);
}

TI_2Vec TI_2Vec::operator/(const TI_Mat& m) const { return *this * m.Inv(); }

TI_2Vec& TI_2Vec::operator/=(const TI_Mat& m) {
  *this = *this / m;
  return *this;
}

bool TI_2Vec::operator==(const TI_2Vec& b) const {
  float dx = x - b.x, dy = y - b.y;
  float d2 = dx * dx + dy * dy;
  float s = (x * x + y * y) + (b.x * b.x + b.y * b.y);
  return static_cast<double>(d2) < 1e-5 * static_cast<double>(s);
}

float TI_2Vec::Size2() const { return x * x + y * y; }

float TI_2Vec::Size() const { return std::sqrt(x * x + y * y); }

void TI_2Vec::Normalize() { *this *= TI_RSqrt(x * x + y * y); }

void TI_2Vec::Print() const { KxPrintfC("TI_2Vec = (%g, %g)\n", x, y); }

// Distance from the origin to the line through p along d: p = (0, 2) and d = (3, 0) give 6 times
// 1/3, which is 2. d need not be of unit length but must not be zero.
float TI_OriginDist(const TI_2Vec& p, const TI_2Vec& d) {
  return std::fabs(p.x * d.y - p.y * d.x) * TI_RSqrt(d.x * d.x + d.y * d.y);
}
