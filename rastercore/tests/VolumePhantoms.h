// Phantom volumes with known reslices and projections for the volume-core tests, and a
// writer of the pictures a person should look at.
#pragma once

#include <rastercore/TI_Box.h>
#include <rastercore/TI_ISpline.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_VolData.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace volumetest {

// n voxels per axis of the given spacing (mm), origin at 0; value(x, y, z) per voxel.
inline std::unique_ptr<TI_VolData> MakeVolume(int nx, int ny, int nz, float mm,
                                              const std::function<int(int, int, int)>& value) {
  TI_PhysBox pb(nx * mm, ny * mm, nz * mm);
  TI_Box box(pb, nx, ny, nz);
  auto v = std::make_unique<TI_VolData>(&box);
  v->Allocate();
  int lo = 32767, hi = -32768;
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) {
        const int val = value(x, y, z);
        v->GetSlices()[z][static_cast<size_t>(y) * nx + x] = static_cast<int16_t>(val);
        lo = std::min(lo, val);
        hi = std::max(hi, val);
      }
  v->SetMinPixelValue(lo);
  v->SetMaxPixelValue(hi);
  return v;
}

// A ball of value inside (radius r voxels about the volume centre) in value outside.
inline std::unique_ptr<TI_VolData> Ball(int n, float r, int inside, int outside) {
  const float c = n * 0.5f;
  return MakeVolume(n, n, n, 1.0f, [=](int x, int y, int z) {
    const float dx = x + 0.5f - c, dy = y + 0.5f - c, dz = z + 0.5f - c;
    return dx * dx + dy * dy + dz * dz <= r * r ? inside : outside;
  });
}

// A straight segment as a curve: normal fixed by the caller.
class LineCurve : public TI_ISpline {
public:
  LineCurve(TI_3Vec a, TI_3Vec b, TI_3Vec normal) : m_a(a), m_b(b), m_n(normal) {}
  void Transform(const TI_Mat&) override {}
  TI_ISpline* Clone() override { return new LineCurve(*this); }
  bool IsEmpty() override { return false; }
  float GetLength() override { return (m_b - m_a).Abs(); }
  TI_3Vec GetStartPoint() override { return m_a; }
  TI_3Vec GetEndPoint() override { return m_b; }
  TI_3Vec GetValue(float t) override { return m_a + (m_b - m_a) * t; }
  TI_3Vec GetTangent(float) override { return m_b - m_a; }
  TI_3Vec GetNormal(float) override { return m_n; }
  TI_3Vec GetNearestPoint(const TI_3Vec*, TI_3Vec*, float*) override { return m_a; }
  TI_3Vec GetNearestPoint(const TI_3Vec*, float*) override { return m_a; }
  void Reset() override {}

private:
  TI_3Vec m_a, m_b, m_n;
};

// An interleaved raster of w × h pixels of the given depth, allocated.
inline TI_Raster Raster(int w, int h, int bits) {
  TI_Raster r;
  r.bitsPerPixel = bits;
  r.interleaved = true;
  r.width = w;
  r.height = h;
  r.RoundWidth();
  r.Allocate();
  return r;
}

// A projection set-up: the given output raster and zoom, rotation about x then y about
// the volume's centre.
template <class P>
void SetUpView(P& p, TI_VolData* v, TI_Raster* out, float* zoom, float ax, float ay) {
  p.SetVolData(v);
  const TI_3Vec c = v->GetBox()->GetCenter();
  p.m_vShift[0] = -c.x;
  p.m_vShift[1] = -c.y;
  p.m_vShift[2] = -c.z;
  p.m_pOutRaster = out;
  p.m_pZoom = zoom;
  TI_Mat r = TI_RotMat(ax, 0) * TI_RotMat(ay, 1);
  p.CalcTransFromRot(r);
}

// Writes a 16-bit grey image (windowed) or a 24-bit BGR image as PNG into the build's
// test-output folder; returns the path written, empty on failure.
std::string SaveGrey(const std::string& name, const short* pixels, int w, int h, int lo, int hi);
std::string SaveBGR(const std::string& name, const unsigned char* pixels, int w, int h, int lineBytes);

}  // namespace volumetest
