/*
 * Measures distances and finds intersections among points, lines, planes, cylinders and cones. A
 * TI_3Vec serves as point, direction or plane; for a plane, x, y and z are the normal and w the
 * offset, with n * p + w = 0 on it. Points are row vectors that stand left of the matrix, and
 * frames from CreateZVecMat hold their axes as rows. The functions share no state and hand back
 * hits as points or as line parameters.
 */
#include <rastercore/TI_Geometry.h>

#include <algorithm>
#include <cmath>

// Keeps the part of the line where n * p + w is negative. The range must be set on entry and only
// shrinks: plane (1, 0, 0, -5) with p = 0 and d = (1, 0, 0) cuts *tmax to 5. A parallel line on
// the outer side gets an empty range.
bool TI_3Vec::ClipLine(const TI_3Vec& p, const TI_3Vec& d, float* tmin, float* tmax) const {
  float g = *this * d;
  float q = (g * g) / (d.Abs2() * Abs2());
  if (static_cast<double>(q) < 1e-10) {
    if (*this * p + w < 0.0f) return true;
    *tmin = *tmax + 1.0f;
    return false;
  }
  float t = (-w - *this * p) / g;
  if (g > 0.0f)
    *tmax = std::min(*tmax, t);
  else
    *tmin = std::max(*tmin, t);
  return *tmax > *tmin;
}

float TI_3Vec::DistanceFromLine(const TI_3Vec& p, const TI_3Vec& d, TI_3Vec* nearest) const {
  TI_3Vec u = d;
  u.Normalize();
  TI_3Vec xp = *this - p;
  float s = u * xp;
  if (nearest) {
    nearest->x = p.x + s * u.x;
    nearest->y = p.y + s * u.y;
    nearest->z = p.z + s * u.z;
    nearest->w = p.w + s * u.w;
  }
  TI_3Vec r = xp - s * u;
  return r.Abs();
}

// Clamps the projection to the segment: from (0, 0, 0) to (10, 0, 0), point (12, 3, 0) has s = 12,
// cut to 10. The w of the ends is interpolated as well.
float TI_3Vec::DistanceFromFiniteLine(const TI_3Vec& a, const TI_3Vec& b, TI_3Vec* nearest) const {
  TI_3Vec e(b.x - a.x, b.y - a.y, b.z - a.z, 0.0f);
  float L = e.Abs();
  float rl = TI_RSqrt(e.Abs2());
  TI_3Vec u = e * rl;
  TI_3Vec xa = *this - a;
  float s = u * xa;
  s = std::max(0.0f, s);
  s = std::min(L, s);
  TI_3Vec n(a.x + s * u.x, a.y + s * u.y, a.z + s * u.z, a.w + s * (b.w - a.w) * rl);
  if (nearest) *nearest = n;
  TI_3Vec r = *this - n;
  return r.Abs();
}

float TI_3Vec::DistanceFromRectangle(const TI_3Vec& a, const TI_3Vec& b, TI_3Vec* nearest) const {
  TI_3Vec lo(a.x, a.y, a.z, a.w), hi(a.x, a.y, a.z, a.w);
  lo.Min(b);
  hi.Max(b);
  if (lo.x <= x && x <= hi.x && lo.y <= y && y <= hi.y) {
    if (nearest) *nearest = *this;
    return 0.0f;
  }
  if (x < lo.x) return DistanceFromFiniteLine(lo, TI_3Vec(lo.x, hi.y, 0.0f, 0.0f), nearest);
  if (x > hi.x) return DistanceFromFiniteLine(hi, TI_3Vec(hi.x, lo.y, 0.0f, 0.0f), nearest);
  if (y < lo.y) return DistanceFromFiniteLine(lo, TI_3Vec(hi.x, lo.y, 0.0f, 0.0f), nearest);
  return DistanceFromFiniteLine(hi, TI_3Vec(lo.x, hi.y, 0.0f, 0.0f), nearest);
}

TI_3Vec TI_3Vec::PlaneTransform(const TI_Mat& m) const { return PlaneTransform(m, m.Inv()); }

// The inverse transpose keeps a normal perpendicular to its plane under scaling, so mi must be the
// inverse of m. Moving by (5, 0, 0) turns (1, 0, 0, 0) into (1, 0, 0, -5).
TI_3Vec TI_3Vec::PlaneTransform(const TI_Mat& m, const TI_Mat& mi) const {
  // n' = n·(Mi)ᵀ: row i of Mi dotted with n.
  TI_3Vec n(x * mi.m0 + y * mi.m1 + z * mi.m2, x * mi.m4 + y * mi.m5 + z * mi.m6,
            x * mi.m8 + y * mi.m9 + z * mi.m10, 0.0f);
  n.w = w - (n.x * m.m12 + n.y * m.m13 + n.z * m.m14);
  return n;
}

TI_Mat TI_3Vec::CreateZVecMat() const {
  TI_3Vec zv(x, y, z, w);
  zv.Normalize();
  zv.w = 0.0f;
  // An axis other than the dominant one cannot be parallel to zv, so the cross product below is
  // not zero.
  TI_3Vec e((zv.GreatestElem() + 1) % 3);
  TI_3Vec xa = TI_Cross(e, zv);
  xa.Normalize();
  TI_3Vec ya = TI_Cross(zv, xa);
  return TI_Mat(xa.Ptr(), ya.Ptr(), zv.Ptr(), nullptr);
}

// Gives n a fixed sign along its dominant axis, so n and -n yield the same row and column; the
// result tells whether it was flipped. *col is as long as n.
bool TI_CalcPlaneOrientation(TI_3Vec* row, TI_3Vec* col, TI_3Vec n) {
  float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  int dom = (ax > az && ax > ay) ? 0 : (az > ay ? 2 : 1);
  bool reversed = (dom == 0 && n.x > 0.0f) || (dom == 2 && n.z < 0.0f) || (dom == 1 && n.y < 0.0f);
  if (reversed) n = -n;
  TI_3Vec r = dom == 2 ? TI_3Vec(n.z, 0.0f, -n.x, 0.0f) : TI_3Vec(n.y, -n.x, 0.0f, 0.0f);
  r.Normalize();
  r.w = 0.0f;
  *row = r;
  *col = TI_Cross(n, r);
  return reversed;
}

bool TI_PlaneAndLineIntersection(const TI_3Vec& plane, const TI_3Vec& p, const TI_3Vec& d, TI_3Vec* x) {
  float g = plane * d;
  if (std::fabs(static_cast<double>(g)) < 0.000001) return false;
  float t = (-plane.w - plane * p) / g;
  *x = p + t * d;
  return true;
}

// The third equation asks for zero along c, so *point is the line's point nearest the origin:
// planes x = 2 and y = 3 give (2, 3, 0). *dir is written even on false.
bool TI_CalcLineIntersection(const TI_3Vec& a, const TI_3Vec& b, TI_3Vec* point, TI_3Vec* dir) {
  TI_3Vec c = TI_Cross(a, b);
  *dir = c;
  float c2 = c.Abs2();
  float q = (c2 * c2) / (a.Abs2() * b.Abs2());
  if (static_cast<double>(q) < 1e-10) return false;
  c.Normalize();
  *dir = c;
  // Rows na, nb, c transposed, inverted, applied to (-da, -db, 0).
  TI_Mat m(a.Ptr(), b.Ptr(), c.Ptr(), nullptr);
  TI_Mat inv = m.Transpose().Inv();
  TI_3Vec rhs(-a.w, -b.w, 0.0f, 0.0f);
  *point = rhs * inv;
  return true;
}

float TI_DistanceBetween2Lines(const TI_3Vec p[2], const TI_3Vec d[2], TI_3Vec out[2]) {
  TI_3Vec local[2];
  if (!out) out = local;
  TI_3Vec w0 = p[0] - p[1];
  float a = d[0] * d[0], b = d[0] * d[1], c = d[1] * d[1], dd = d[0] * w0, e = d[1] * w0;
  float den = a * c - b * b;
  float s = (b * e - c * dd) / den;
  float t = (a * e - b * dd) / den;
  out[0] = p[0] + s * d[0];
  out[1] = p[1] + t * d[1];
  return (out[0] - out[1]).Abs();
}

float TI_DistanceBetweenLineAndFiniteLine(const TI_3Vec a[2], const TI_3Vec b[2], TI_3Vec out[2]) {
  TI_3Vec D[2] = {b[0] - a[0], b[1] - a[1]};
  float dist = TI_DistanceBetween2Lines(a, D, out);
  // This is the segment parameter times the squared length. If den was zero for parallel lines,
  // lambda is not finite, the range test fails and the end points decide. out must not be null
  // here.
  float lambda = (out[1] - a[1]) * D[1];
  if (0.0f < lambda && lambda < D[1].Abs2()) return dist;
  float best = 9e9f;
  const TI_3Vec* ends[2] = {&a[1], &b[1]};
  for (const TI_3Vec* end : ends) {
    TI_3Vec n;
    float d = end->DistanceFromLine(a[0], D[0], &n);
    if (d < best) {
      best = d;
      out[0] = n;
      out[1] = *end;
    }
  }
  return best;
}

// Drops the component along the axis and solves for a circle, so the cylinder has no ends. *q1 has
// the smaller line parameter; a tangent line writes only *q1.
int TI_CylinderAndLineIntersections(const TI_3Vec& c, const TI_3Vec& a, float R, const TI_3Vec& P,
                                    const TI_3Vec& D, TI_3Vec* q1, TI_3Vec* q2) {
  TI_Mat F = a.CreateZVecMat();
  TI_3Vec u(F.m0, F.m1, F.m2, 0.0f), v(F.m4, F.m5, F.m6, 0.0f), ah(F.m8, F.m9, F.m10, 0.0f);
  TI_3Vec pc = P - c;
  TI_3Vec p(pc * u, pc * v, pc * ah, 0.0f);
  TI_3Vec q(D * u, D * v, D * ah, 0.0f);
  float L = q.x * q.x + q.y * q.y;
  float O = p.x * q.x + p.y * q.y;
  float disc = O * O - (p.x * p.x - R * R + p.y * p.y) * L;
  // Frame points back to the world: c + p·F.
  auto world = [&](const TI_3Vec& f) {
    TI_3Vec r = f * F;
    TI_3Vec o(c.x + r.x, c.y + r.y, c.z + r.z, 0.0f);
    return o;
  };
  double dd = disc;
  if (dd > 0.0) {
    float sq = std::sqrt(disc);
    float s1 = -(O + sq) / L, s2 = (sq - O) / L;
    *q1 = world(p + s1 * q);
    *q2 = world(p + s2 * q);
    return 2;
  }
  if (dd == 0.0) {
    *q1 = world(p - (O / L) * q);
    return 1;
  }
  return 0;
}

// The quadratic describes a double cone, so hits count only with z from 0 to h. With h = 10, r =
// 5, P = (0, 0, 5) and D = (1, 0, 0) the hits are -2.5 and 2.5.
bool TI_FiniteZConeAndLineIntersections(float h, float r, const TI_3Vec& P, const TI_3Vec& D, float* t1,
                                        float* t2) {
  float k = (r / h) * (r / h);
  float A = D.x * D.x + D.y * D.y - k * D.z * D.z;
  float B = 2.0f * (P.x * D.x + P.y * D.y - k * P.z * D.z);
  float C = P.x * P.x + P.y * P.y - k * P.z * P.z;
  float disc = B * B - 4.0f * A * C;
  if (disc < 0.0f) return false;
  float sq = std::sqrt(disc);
  float ta = (-B - sq) / (2.0f * A), tb = (sq - B) / (2.0f * A);
  float za = P.z + ta * D.z, zb = P.z + tb * D.z;
  if (std::min(za, zb) >= 0.0f && std::max(za, zb) <= h) {
    *t1 = ta;
    *t2 = tb;
    return true;
  }
  // With one valid hit on the side, the line's other end is on the base disc at z = h. If D.z is
  // 0, za equals zb, so neither branch below uses tc.
  float tc = (h - P.z) / D.z;
  if (0.0f <= za && za <= h) {
    *t1 = std::min(ta, tc);
    *t2 = std::max(ta, tc);
    return true;
  }
  if (0.0f <= zb && zb <= h) {
    *t1 = std::min(tb, tc);
    *t2 = std::max(tb, tc);
    return true;
  }
  return false;
}
