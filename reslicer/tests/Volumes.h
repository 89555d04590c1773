// The reformat tests' volumes: the test support's CT phantom as a cube of 2 mm voxels, and
// a ball of known centre and radius in a volume of unequal voxel sizes.
#pragma once

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Spline.h>
#include <rastercore/TI_VolData.h>
#include <testsupport/CtSeries.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

namespace mprtest {

inline std::unique_ptr<TI_VolData> MakeVolume(int nx, int ny, int nz, float sx, float sy, float sz, TI_3Vec origin,
                                              const std::function<int(int, int, int)>& value) {
  TI_PhysBox pb(nx * sx, ny * sy, nz * sz);
  pb.Translate(origin.x, origin.y, origin.z);
  TI_Box box(pb, nx, ny, nz);
  auto v = std::make_unique<TI_VolData>(&box);
  v->Allocate();
  int lo = 32767, hi = -32768;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int s = value(i, j, k);
        v->GetSlices()[k][j * nx + i] = static_cast<int16_t>(s);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
      }
  v->SetMinPixelValue(lo);
  v->SetMaxPixelValue(hi);
  v->SetRescaleSlope(1.0f);
  v->SetRescaleIntercept(0.0f);
  return v;
}

// 64 x 64 x 64 voxels of 2 mm from (-64, -64, 0): slice k is the phantom's slice k.
constexpr int kCt = 64;
constexpr float kCtVoxel = 2.0f;
inline std::unique_ptr<TI_VolData> CtCube() {
  std::vector<std::vector<uint16_t>> slices;
  for (int k = 0; k < kCt; ++k) slices.push_back(kxtest::CtPhantomSlice(k, kCt));
  return MakeVolume(kCt, kCt, kCt, kCtVoxel, kCtVoxel, kCtVoxel, TI_3Vec(-64.0f, -64.0f, 0.0f),
                    [&](int i, int j, int k) { return static_cast<int>(slices[k][j * kCt + i]); });
}

// A ball of radius 15 mm (value 1000 in 0) in 96 x 96 x 48 voxels of 1 x 1 x 2 mm.
constexpr float kBallRadius = 15.0f;
constexpr float kPiBall = 3.14159265f;
inline TI_3Vec BallCentre() { return TI_3Vec(10.3f, -7.6f, 52.1f); }
inline TI_3Vec BallOrigin() { return TI_3Vec(-48.0f, -48.0f, 0.0f); }
inline std::unique_ptr<TI_VolData> Ball() {
  const TI_3Vec c = BallCentre(), o = BallOrigin();
  return MakeVolume(96, 96, 48, 1.0f, 1.0f, 2.0f, o, [&](int i, int j, int k) {
    const float x = o.x + (i + 0.5f) - c.x, y = o.y + (j + 0.5f) - c.y, z = o.z + (k + 0.5f) * 2.0f - c.z;
    return x * x + y * y + z * z <= kBallRadius * kBallRadius ? 1000 : 0;
  });
}

// The same ball in an acquisition where geometry matters: voxels of sx x sy x sz mm in a box
// of about 180 x 180 x 140 mm about the ball, tilted by 17 degrees about x (a gantry tilt),
// turned by 23 degrees about z (oblique), its slices stacked against the patient's z (a
// series written in reverse order: the box's third axis is mirrored).
inline TI_Mat ObliqueBallFrame(TI_3Vec size) {
  const float r0[3] = {1, 0, 0}, r1[3] = {0, 1, 0}, r2[3] = {0, 0, -1}, t[3] = {0, 0, 0};
  const TI_3Vec c = BallCentre() + TI_3Vec(3.0f, -2.0f, 4.0f);
  return TI_TransMat(-0.5f * size.x, -0.5f * size.y, -0.5f * size.z) * TI_Mat(r0, r1, r2, t) *
         TI_RotMat(17.0f * kPiBall / 180.0f, 0) * TI_RotMat(23.0f * kPiBall / 180.0f, 2) * TI_TransMat(c.x, c.y, c.z);
}
inline std::unique_ptr<TI_VolData> ObliqueBall(float sx, float sy, float sz) {
  const int nx = static_cast<int>(180.0f / sx), ny = static_cast<int>(180.0f / sy), nz = static_cast<int>(140.0f / sz);
  const TI_Mat frame = ObliqueBallFrame(TI_3Vec(nx * sx, ny * sy, nz * sz));
  const TI_3Vec c = BallCentre();
  auto v = MakeVolume(nx, ny, nz, sx, sy, sz, TI_3Vec(0, 0, 0), [&](int i, int j, int k) {
    const TI_3Vec d = TI_3Vec((i + 0.5f) * sx, (j + 0.5f) * sy, (k + 0.5f) * sz) * frame - c;
    return d * d <= kBallRadius * kBallRadius ? 1000 : 0;
  });
  v->GetBox()->Transform(frame);
  return v;
}

// A helical tube and its centre line, for the curved and sectional views.
constexpr float kPi = 3.14159265f;
constexpr float kHelixRadius = 30.0f, kPitch = 20.0f, kZ0 = 10.0f, kTurns = 0.9f, kTube = 4.0f;

// A tube of radius 4 mm along a helix about the z axis (radius 30 mm, 20 mm a turn), 1 mm voxels.
inline std::unique_ptr<TI_VolData> HelixTube() {
  const float tanPitch = kPitch / (2.0f * kPi * kHelixRadius), cosPitch = 1.0f / std::sqrt(1.0f + tanPitch * tanPitch);
  return mprtest::MakeVolume(96, 96, 64, 1.0f, 1.0f, 1.0f, TI_3Vec(-48.0f, -48.0f, 0.0f), [&](int i, int j, int k) {
    const float x = -48.0f + i + 0.5f, y = -48.0f + j + 0.5f, z = k + 0.5f;
    float a = std::atan2(y, x);
    if (a < 0) a += 2.0f * kPi;
    if (a > kTurns * 2.0f * kPi) return 0;
    const float dr = std::hypot(x, y) - kHelixRadius;
    const float dz = (z - (kZ0 + kPitch * a / (2.0f * kPi))) * cosPitch;
    return dr * dr + dz * dz <= kTube * kTube ? 1000 : 0;
  });
}

inline std::shared_ptr<TI_Spline> HelixCurve(int points) {
  auto c = std::make_shared<TI_Spline>();
  for (int p = 0; p < points; ++p) {
    const float a = kTurns * 2.0f * kPi * p / (points - 1);
    c->AddVertex(kHelixRadius * std::cos(a), kHelixRadius * std::sin(a), kZ0 + kPitch * a / (2.0f * kPi));
  }
  c->SetNormal(TI_3Vec(0, 0, 1));
  c->Update();
  return c;
}

}  // namespace mprtest
