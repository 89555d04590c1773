// The projection and rendering paths against a plain reference: a brute-force ray caster
// written here from the view's parameters alone (rotation angles, zoom, output size), not
// from the renderers' matrices. Small phantoms with slices thicker than their pixels,
// oblique views, the fast and the save-memory paths.
#include <gtest/gtest.h>

#include <rastercore/TI_MIP.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_VolR.h>
#include <rastercore/TI_VolRLUT.h>

#include "VolumePhantoms.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace volumetest;

namespace {

constexpr int kAir = -1000;

// A volume given voxel by voxel: voxel (i, j, k) holds its value at its centre,
// ((i + ½)·mm[0], (j + ½)·mm[1], (k + ½)·mm[2]); the box starts at the origin.
struct Phantom {
  int n[3];
  float mm[3];
  std::function<float(float, float, float)> field;  // the value at a physical point
  std::vector<short> voxels;
  short At(int i, int j, int k) const { return voxels[(static_cast<size_t>(k) * n[1] + j) * n[0] + i]; }
  Phantom(int nx, int ny, int nz, float mx, float my, float mz, std::function<float(float, float, float)> f)
      : n{nx, ny, nz}, mm{mx, my, mz}, field(std::move(f)) {
    voxels.resize(static_cast<size_t>(nx) * ny * nz);
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
          voxels[(static_cast<size_t>(k) * ny + j) * nx + i] = static_cast<short>(
              std::lround(field((i + 0.5f) * mx, (j + 0.5f) * my, (k + 0.5f) * mz)));
  }
  std::unique_ptr<TI_VolData> Volume() const {
    TI_PhysBox pb(n[0] * mm[0], n[1] * mm[1], n[2] * mm[2]);
    TI_Box box(pb, n[0], n[1], n[2]);
    auto v = std::make_unique<TI_VolData>(&box);
    v->Allocate();
    int lo = 32767, hi = -32768;
    for (int k = 0; k < n[2]; ++k)
      for (int j = 0; j < n[1]; ++j)
        for (int i = 0; i < n[0]; ++i) {
          v->GetSlices()[k][static_cast<size_t>(j) * n[0] + i] = At(i, j, k);
          lo = std::min<int>(lo, At(i, j, k));
          hi = std::max<int>(hi, At(i, j, k));
        }
    v->SetMinPixelValue(lo);
    v->SetMaxPixelValue(hi);
    return v;
  }
  // Trilinear between voxel centres; false outside the centres' hull.
  bool Sample(double x, double y, double z, double* value) const {
    const double p[3] = {x / mm[0] - 0.5, y / mm[1] - 0.5, z / mm[2] - 0.5};
    int i0[3];
    double f[3];
    for (int a = 0; a < 3; ++a) {
      if (p[a] < 0.0 || p[a] > n[a] - 1) return false;
      i0[a] = std::min(static_cast<int>(p[a]), n[a] - 2);
      f[a] = p[a] - i0[a];
    }
    double v = 0.0;
    for (int c = 0; c < 8; ++c) {
      const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
      const double w = (dx ? f[0] : 1 - f[0]) * (dy ? f[1] : 1 - f[1]) * (dz ? f[2] : 1 - f[2]);
      v += w * At(i0[0] + dx, i0[1] + dy, i0[2] + dz);
    }
    *value = v;
    return true;
  }
};

// The view: the volume turned about its centre, first by ax about the x axis, then by ay
// about the y axis; zoom 1 fits the volume's diagonal into the output's smaller side; the
// centre lands on screen point (w/2 + ¼, h/2 + ¼); output pixel (x, y) covers the screen
// square from (x, y) to (x + 1, y + 1) and shows its centre; screen y grows with the turned
// volume's y.
struct View {
  int w = 160, h = 160;
  float zoom = 1.2f;
  double ax = 0.0, ay = 0.0;
};

// Casts the ray of every output pixel through the phantom, in steps of 1/10 mm, handing
// each sample between voxel centres to visit (which answers false to stop the ray);
// returns per pixel whether the ray met the voxel centres' hull, and in *box whether it
// met the volume's box.
std::vector<char> Cast(const Phantom& ph, const View& v, const std::function<bool(int, int, double)>& visit,
                       std::vector<char>* box = nullptr) {
  const double ext[3] = {ph.n[0] * ph.mm[0], ph.n[1] * ph.mm[1], ph.n[2] * ph.mm[2]};
  const double diag = std::sqrt(ext[0] * ext[0] + ext[1] * ext[1] + ext[2] * ext[2]);
  const double k = std::min(v.w, v.h) / diag * v.zoom;
  const double ca = std::cos(v.ax), sa = std::sin(v.ax), cb = std::cos(v.ay), sb = std::sin(v.ay);
  std::vector<char> met(static_cast<size_t>(v.w) * v.h, 0);
  if (box) box->assign(met.size(), 0);
  for (int py = 0; py < v.h; ++py)
    for (int px = 0; px < v.w; ++px) {
      const double u = (px + 0.5 - (v.w / 2 + 0.25)) / k, t = (py + 0.5 - (v.h / 2 + 0.25)) / k;
      const size_t i = static_cast<size_t>(py) * v.w + px;
      for (double d = -diag; d <= diag; d += 0.1) {
        // Undo the turn about y, then the one about x.
        const double x1 = cb * u - sb * d, z1 = sb * u + cb * d;
        const double y0 = ca * t - sa * z1, z0 = sa * t + ca * z1;
        const double p[3] = {x1 + ext[0] / 2, y0 + ext[1] / 2, z0 + ext[2] / 2};
        if (box && p[0] >= 0 && p[1] >= 0 && p[2] >= 0 && p[0] <= ext[0] && p[1] <= ext[1] && p[2] <= ext[2])
          (*box)[i] = 1;
        double value;
        if (!ph.Sample(p[0], p[1], p[2], &value)) continue;
        if (met[i] == 2) continue;  // the visit is over
        met[i] = 1;
        if (!visit(px, py, value)) met[i] = 2;
      }
      met[i] = met[i] != 0;
    }
  return met;
}

// Centroid of the weights of an image.
void Centroid(const std::vector<double>& weight, int w, double* cx, double* cy) {
  double s = 0, sx = 0, sy = 0;
  for (size_t i = 0; i < weight.size(); ++i) {
    s += weight[i];
    sx += weight[i] * static_cast<double>(i % w);
    sy += weight[i] * static_cast<double>(i / w);
  }
  *cx = s > 0 ? sx / s : 0;
  *cy = s > 0 ? sy / s : 0;
}

// Distance from a pixel to the nearest pixel of the other kind (met or not), up to limit.
int DistanceToEdge(const std::vector<char>& met, int w, int h, int x, int y, int limit) {
  const char self = met[static_cast<size_t>(y) * w + x];
  for (int r = 1; r <= limit; ++r)
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int X = x + dx, Y = y + dy;
        if (std::max(std::abs(dx), std::abs(dy)) != r || X < 0 || Y < 0 || X >= w || Y >= h) continue;
        if (met[static_cast<size_t>(Y) * w + X] != self) return r;
      }
  return limit + 1;
}

// Two soft blobs in air; slices 2.5 mm apart, pixels 0.9 × 1 mm.
Phantom Blobs() {
  return Phantom(40, 36, 16, 0.9f, 1.0f, 2.5f, [](float x, float y, float z) {
    const float a = (x - 15) * (x - 15) + (y - 20) * (y - 20) + (z - 17) * (z - 17);
    const float b = (x - 25) * (x - 25) + (y - 12) * (y - 12) + (z - 25) * (z - 25);
    return kAir + 3000.0f * std::exp(-a / (2 * 3.5f * 3.5f)) + 1500.0f * std::exp(-b / (2 * 5.0f * 5.0f));
  });
}

// Oblique views; the last turns the volume so far about y that the x axis is the one
// looked along.
const View kViews[] = {{160, 160, 1.2f, 0.5, 0.7}, {160, 160, 1.2f, -0.4, -0.35}, {160, 160, 1.2f, 0.3, 1.35}};

struct MipRun {
  std::vector<short> image;
  short background;
};

MipRun Project(TI_VolData* vol, const View& v, bool fast, bool minimumBackground) {
  TI_MIP mip;
  mip.m_bFastProjection = fast;
  if (minimumBackground) mip.UseMinimumVolDataValueAsBackground();
  TI_Raster out = Raster(v.w, v.h, 16);
  float zoom = v.zoom;
  SetUpView(mip, vol, &out, &zoom, static_cast<float>(v.ax), static_cast<float>(v.ay));
  mip.ProjectShear();
  mip.UnShear();
  MipRun run;
  run.background = static_cast<short>(minimumBackground ? vol->GetMinPixelValue() : -32768);
  for (int y = 0; y < v.h; ++y)
    for (int x = 0; x < v.w; ++x) run.image.push_back(static_cast<const short*>(out.data)[static_cast<size_t>(y) * out.width + x]);
  return run;
}

}  // namespace

// The bounds, at this scale (about 3 pixels a millimetre, voxels of 0.9 × 1 × 2.5 mm).
// The fast path copies each slice to the nearest intermediate pixel: its image may sit up
// to half a voxel (about 1.4 pixels) off. The save-memory path interpolates: a third of a
// pixel (a quarter-voxel shift moves it by 1.5 to 2 pixels in these views).
constexpr double kFastCentroid = 1.4, kSaveMemoryCentroid = 0.35;
// Pixels this far from the edge of the volume's projection: the fast path's nearest
// copies make that edge ragged by an intermediate pixel (one voxel, 3 pixels).
constexpr int kMargin = 4;

// Maximum-intensity projections on both paths agree with the reference: the bright
// blobs sit where the reference puts them (centroids within the bounds above), the
// values differ by at most 4 % of the projection's range (4000) on average where the rays
// cross the volume, and there is no background ring: a ray that misses the volume's box
// by more than the margin shows the background exactly, one that crosses the volume that
// far inside shows no value below air.
TEST(VolumeReference, MaximumProjectionMatchesABruteForceRayCaster) {
  const Phantom ph = Blobs();
  std::unique_ptr<TI_VolData> vol = ph.Volume();
  for (const View& v : kViews) {
    std::vector<double> ref(static_cast<size_t>(v.w) * v.h, -1e9);
    std::vector<char> box;
    const std::vector<char> met = Cast(ph, v, [&](int x, int y, double value) {
      double& r = ref[static_cast<size_t>(y) * v.w + x];
      r = std::max(r, value);
      return true;
    }, &box);
    std::vector<double> refWeight(ref.size());
    for (size_t i = 0; i < ref.size(); ++i) refWeight[i] = met[i] ? std::max(0.0, ref[i] - 200.0) : 0.0;
    double rx, ry;
    Centroid(refWeight, v.w, &rx, &ry);
    for (bool fast : {true, false})
      for (bool minimumBackground : {false, true}) {
        SCOPED_TRACE(std::string(fast ? "fast" : "save-memory") + (minimumBackground ? ", minimum background" : "") +
                     " view " + std::to_string(v.ax) + " " + std::to_string(v.ay));
        const MipRun run = Project(vol.get(), v, fast, minimumBackground);
        std::vector<double> weight(run.image.size());
        for (size_t i = 0; i < weight.size(); ++i) weight[i] = std::max(0.0, run.image[i] - 200.0);
        double cx, cy;
        Centroid(weight, v.w, &cx, &cy);
        EXPECT_NEAR(cx, rx, fast ? kFastCentroid : kSaveMemoryCentroid);
        EXPECT_NEAR(cy, ry, fast ? kFastCentroid : kSaveMemoryCentroid);
        double sum = 0;
        int count = 0, ring = 0, outside = 0;
        for (int y = 0; y < v.h; ++y)
          for (int x = 0; x < v.w; ++x) {
            const size_t i = static_cast<size_t>(y) * v.w + x;
            if (met[i] && DistanceToEdge(met, v.w, v.h, x, y, kMargin) > kMargin) {
              sum += std::fabs(run.image[i] - ref[i]);
              ++count;
              if (run.image[i] < kAir) ++ring;
            } else if (!box[i] && DistanceToEdge(box, v.w, v.h, x, y, kMargin) > kMargin) {
              ++outside;
              if (run.image[i] != run.background) ++ring;
            }
          }
        if (&v == &kViews[0] && !minimumBackground)
          SaveGrey(std::string("MIP_Reference_") + (fast ? "Fast" : "SaveMemory"), run.image.data(), v.w, v.h, -1100, 2000);
        ASSERT_GT(count, 1000);
        ASSERT_GT(outside, 1000);
        EXPECT_EQ(ring, 0) << "pixels of a background ring";
        EXPECT_LT(sum / count, 0.04 * 4000) << "mean difference";
      }
  }
}

// Composited rendering with the opaque bone preset (white and opaque above 200), lighting
// off: the reference composites front to back until a sample exceeds 200, so a pixel is
// lit exactly where its ray meets bone. The lit pixels of both paths match the reference's
// outside a band of the margin along its outline, and the lit area's centroid sits within
// the bounds of the maximum projection.
TEST(VolumeReference, CompositedRenderingMatchesABruteForceRayCaster) {
  const Phantom ph(40, 36, 16, 0.9f, 1.0f, 2.5f, [](float x, float y, float z) {
    const float a = (x - 17) / 9, b = (y - 19) / 7, c = (z - 20) / 12;
    return a * a + b * b + c * c <= 1.0f ? 1200.0f : static_cast<float>(kAir);
  });
  for (const View& v : kViews) {
    std::vector<char> lit(static_cast<size_t>(v.w) * v.h, 0);
    Cast(ph, v, [&](int x, int y, double value) {
      if (value <= 200.0) return true;
      lit[static_cast<size_t>(y) * v.w + x] = 1;
      return false;
    });
    std::vector<double> refWeight(lit.begin(), lit.end());
    double rx, ry;
    Centroid(refWeight, v.w, &rx, &ry);
    for (bool fast : {true, false}) {
      SCOPED_TRACE(std::string(fast ? "fast" : "save-memory") + " view " + std::to_string(v.ax) + " " +
                   std::to_string(v.ay));
      TI_VolR vr;
      auto* lut = new TI_VolRLUT;
      lut->SetPreset(3);
      vr.SetLUT(lut);
      vr.m_bLighting = false;
      vr.m_bFastProjection = fast;
      TI_Raster out = Raster(v.w, v.h, 24);
      float zoom = v.zoom;
      SetUpView(vr, ph.Volume().release(), &out, &zoom, static_cast<float>(v.ax), static_cast<float>(v.ay));  // owns it
      vr.ProjectShear();
      vr.UnShear();
      if (&v == &kViews[0])
        SaveBGR(std::string("VR_Reference_") + (fast ? "Fast" : "SaveMemory"), static_cast<const unsigned char*>(out.data),
                v.w, v.h, out.GetLineBytes());
      // The colour warps write the bottom line first: screen row y is raster line h − 1 − y.
      std::vector<double> weight(lit.size(), 0.0);
      int wrong = 0, litCount = 0;
      for (int y = 0; y < v.h; ++y)
        for (int x = 0; x < v.w; ++x) {
          const unsigned char* p =
              static_cast<const unsigned char*>(out.data) + static_cast<size_t>(v.h - 1 - y) * out.GetLineBytes() + 3 * x;
          const bool on = p[0] + p[1] + p[2] > 3 * 127;
          const size_t i = static_cast<size_t>(y) * v.w + x;
          weight[i] = on;
          litCount += on;
          if (on != (lit[i] != 0) && DistanceToEdge(lit, v.w, v.h, x, y, kMargin) > kMargin) ++wrong;
        }
      ASSERT_GT(litCount, 1000);
      EXPECT_EQ(wrong, 0) << "pixels lit, or dark, far from the reference's outline";
      double cx, cy;
      Centroid(weight, v.w, &cx, &cy);
      EXPECT_NEAR(cx, rx, fast ? kFastCentroid : kSaveMemoryCentroid);
      EXPECT_NEAR(cy, ry, fast ? kFastCentroid : kSaveMemoryCentroid);
    }
  }
}
