// 2D and 3D single-precision vectors of all geometry. A TI_3Vec is either a point or
// direction (x, y, z, with w carried along) or a plane n·p + d = 0 with the normal in
// x, y, z and the constant d in w; n·p + d < 0 is the inside of a plane.
#pragma once

#include <cstdint>
#include <type_traits>

namespace FWK {
struct Point;
}

class TI_Mat;

class TI_3Vec {
public:
  float x, y, z, w;

  TI_3Vec() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
  explicit TI_3Vec(const float* p) : x(p[0]), y(p[1]), z(p[2]), w(p[3]) {}
  TI_3Vec(float ax, float ay, float az, float aw = 0.0f) : x(ax), y(ay), z(az), w(aw) {}
  // Unit vector along component i (0..3); any other i gives the zero vector.
  explicit TI_3Vec(int i);
  // The translation row of the matrix; w is set to 0.
  explicit TI_3Vec(TI_Mat m);
  TI_3Vec(const TI_3Vec&) = default;
  TI_3Vec& operator=(const TI_3Vec&) = default;

  // Integer screen point: x and y plus 0.5, truncated toward zero. Available wherever
  // FWK::Point is a complete type (the framework's drawing point).
  template <typename P, typename = std::enable_if_t<std::is_same_v<P, FWK::Point>>>
  operator P() const {
    P p;
    p.x = static_cast<int32_t>(x + 0.5f);
    p.y = static_cast<int32_t>(y + 0.5f);
    return p;
  }

  float* Ptr() { return reinterpret_cast<float*>(this); }
  const float* Ptr() const { return reinterpret_cast<const float*>(this); }

  TI_3Vec& operator+=(const TI_3Vec& b);
  TI_3Vec& operator-=(const TI_3Vec& b);
  TI_3Vec& operator*=(float s);
  TI_3Vec& operator/=(float s);
  TI_3Vec operator+(const TI_3Vec& b) const;
  TI_3Vec operator-() const;
  // x·q[0] + y·q[1] + z·q[2].
  float operator*(const float* q) const;

  TI_3Vec XYNormal() const;
  float Abs() const;
  float Abs2() const;
  // Multiplies all four components by the approximate reciprocal length of x, y, z.
  TI_3Vec& Normalize();
  int GreatestElem() const;
  TI_3Vec& Min(const TI_3Vec& b);
  TI_3Vec& Max(const TI_3Vec& b);
  bool IsInUnitBox() const;
  bool operator==(const TI_3Vec& b) const;
  bool operator!=(const TI_3Vec& b) const;

  // Point mapping by a matrix (3x3 part plus translation), in place; w unchanged.
  TI_3Vec& operator*=(const TI_Mat& m);
  // Direction mapping by the 3x3 part only, in place; w unchanged.
  TI_3Vec& LinearTransform(const TI_Mat& m);

  void Print(const char* label = nullptr) const;
  void EqDebug() const;

  // Geometric queries (lines, planes, frames).
  bool ClipLine(const TI_3Vec& p, const TI_3Vec& d, float* tmin, float* tmax) const;
  float DistanceFromLine(const TI_3Vec& p, const TI_3Vec& d, TI_3Vec* nearest = nullptr) const;
  float DistanceFromFiniteLine(const TI_3Vec& a, const TI_3Vec& b, TI_3Vec* nearest = nullptr) const;
  float DistanceFromRectangle(const TI_3Vec& a, const TI_3Vec& b, TI_3Vec* nearest = nullptr) const;
  TI_3Vec PlaneTransform(const TI_Mat& m) const;
  TI_3Vec PlaneTransform(const TI_Mat& m, const TI_Mat& mInv) const;
  TI_Mat CreateZVecMat() const;
};

static_assert(sizeof(TI_3Vec) == 16, "TI_3Vec is four contiguous floats");

TI_3Vec operator-(const TI_3Vec& a, const TI_3Vec& b);
TI_3Vec operator*(float s, const TI_3Vec& v);
TI_3Vec operator*(const TI_3Vec& v, float s);
TI_3Vec operator/(const TI_3Vec& v, float s);
// Dot product of x, y, z.
float operator*(const TI_3Vec& a, const TI_3Vec& b);
// Point mapping by a matrix; w of the result is 0.
TI_3Vec operator*(const TI_3Vec& v, const TI_Mat& m);

TI_3Vec TI_Cross(const TI_3Vec& a, const TI_3Vec& b);
TI_3Vec TI_VecAbs(const TI_3Vec& v);
float TI_Abs(const TI_3Vec& v);
float TI_Abs2(const TI_3Vec& v);
void TI_BoundingBox(const TI_3Vec* points, int n, TI_3Vec& min, TI_3Vec& max);

// Approximate reciprocal square root of s: the processor's estimate refined by one
// Newton step, as every normalisation of the geometry code uses it.
float TI_RSqrt(float s);

class TI_2Vec {
public:
  float x, y;

  TI_2Vec() {}
  TI_2Vec(float ax, float ay) : x(ax), y(ay) {}
  TI_2Vec(const TI_2Vec&) = default;
  TI_2Vec& operator=(const TI_2Vec&) = default;

  operator TI_3Vec() const { return TI_3Vec(x, y, 0.0f, 0.0f); }
  operator float*() { return &x; }
  operator const float*() const { return &x; }

  TI_2Vec& operator+=(const TI_2Vec& b);
  TI_2Vec& operator-=(const TI_2Vec& b);
  TI_2Vec& operator*=(float s);
  TI_2Vec operator+(const TI_2Vec& b) const;
  TI_2Vec operator-(const TI_2Vec& b) const;
  TI_2Vec operator*(float s) const;
  TI_2Vec operator/(float s) const;
  float operator*(const TI_2Vec& b) const;
  TI_2Vec operator*(const TI_Mat& m) const;
  // Mapping by the general inverse of the matrix.
  TI_2Vec operator/(const TI_Mat& m) const;
  TI_2Vec& operator/=(const TI_Mat& m);
  bool operator==(const TI_2Vec& b) const;

  float Size2() const;
  float Size() const;
  void Normalize();
  void Print() const;
};

// Distance from the origin to the line through p with direction d.
float TI_OriginDist(const TI_2Vec& p, const TI_2Vec& d);
