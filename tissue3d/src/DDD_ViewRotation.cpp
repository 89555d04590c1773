#include <tissue3d/DDD_ViewRotation.h>

#include <rastercore/TI_Vec.h>

#include <cmath>

namespace {

TI_3Vec Row(const TI_Mat& m, int r) { return TI_3Vec(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]); }

}  // namespace

TI_Mat DDD_RotateView(const TI_Mat& axes, float yawDegrees, float pitchDegrees) {
  constexpr float kRad = 3.14159265358979f / 180.0f;
  TI_3Vec x = Row(axes, 0), y = Row(axes, 1), z = Row(axes, 2);
  // Yaw: a point in front of the object (towards the viewer) moves to the right.
  const float cy = std::cos(yawDegrees * kRad), sy = std::sin(yawDegrees * kRad);
  const TI_3Vec x1 = x * cy - z * sy, z1 = x * sy + z * cy;
  x = x1;
  z = z1;
  // Pitch: a point in front moves down.
  const float cp = std::cos(pitchDegrees * kRad), sp = std::sin(pitchDegrees * kRad);
  const TI_3Vec y2 = y * cp - z * sp, z2 = y * sp + z * cp;
  y = y2;
  z = z2;
  // Against drift after many small turns: orthonormal again, z kept.
  z.Normalize();
  x = TI_Cross(y, z);
  x.Normalize();
  y = TI_Cross(z, x);
  const float r0[3] = {x.x, x.y, x.z}, r1[3] = {y.x, y.y, y.z}, r2[3] = {z.x, z.y, z.z};
  return TI_Mat(r0, r1, r2, nullptr);
}
