// The rendering engine on the test support's CT phantom (a body cylinder with a bone
// insert that moves towards the patient's left as the slices go up, and a fat insert on
// the patient's right that moves towards anterior): maximum projections seen from the
// front and from the right side, compared with projections computed here by plain loops
// and placed by the plain geometry of the view, so that a mirrored or upside-down picture
// fails; the average projection; volume rendering with the bone and soft-tissue presets;
// rotation by the view's drag rule; the quick pass against the full one.
#include <tissue3d/DDD_Renderer.h>
#include <tissue3d/DDD_ViewRotation.h>

#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_SlicePhysicalData.h>

#include "Phantom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace t3d;

// The voxel value (HU) at indices, and the projection along one volume axis computed by
// plain loops: the maximum (or mean) over that axis for every pair of the other two.
int HU(TI_VolData& v, int i, int j, int k) { return v.GetSlices()[k][j * kSize + i] - 1024; }

// Where the plain geometry of a view puts a physical point: the screen axes as rows, the
// volume centre in the raster centre, one scale from the volume's full diagonal.
struct PlainView {
  TI_3Vec ax, ay;
  float scale;
  int w, h;
  TI_3Vec centre;
  void Place(float px, float py, float pz, float& sx, float& sy) const {
    const float dx = px - centre.x, dy = py - centre.y, dz = pz - centre.z;
    sx = w / 2.0f + scale * (dx * ax.x + dy * ax.y + dz * ax.z);
    sy = h / 2.0f + scale * (dx * ay.x + dy * ay.y + dz * ay.z);
  }
};

PlainView Plain(const TI_Mat& axes, int w, int h, float zoom) {
  PlainView p;
  p.ax = TI_3Vec(axes.m0, axes.m1, axes.m2);
  p.ay = TI_3Vec(axes.m4, axes.m5, axes.m6);
  const float sx = kSize * kPixel, sz = kSlices * kSlice;
  const float diagonal = std::sqrt(sx * sx * 2 + sz * sz);
  p.scale = DDD_Renderer::kBaseZoom * zoom * static_cast<float>(std::min(w, h)) / diagonal;
  p.w = w;
  p.h = h;
  p.centre = TI_3Vec(kOriginX + sx / 2, kOriginY + sx / 2, kOriginZ + sz / 2);
  return p;
}

// Intersection over union of the bone (above 500 HU) of the plain projection and of the
// rendered picture, sampled where the plain view puts each column of the projection
// (indices a across, k up the slices); `phys` gives the physical point of (a, k); samples
// next to an edge of the bone are skipped.
double Agreement(const TI_Raster& picture, const std::vector<int>& expected, int na, const PlainView& view,
                 const std::function<void(int, int, float&, float&, float&)>& phys, int boneGrey) {
  int both = 0, either = 0;
  for (int k = 1; k + 1 < kSlices; ++k)
    for (int a = 1; a + 1 < na; ++a) {
      const bool bone = expected[static_cast<size_t>(k) * na + a] > 500;
      bool edge = false;
      for (int dk = -1; dk <= 1; ++dk)
        for (int da = -1; da <= 1; ++da)
          if ((expected[static_cast<size_t>(k + dk) * na + a + da] > 500) != bone) edge = true;
      if (edge) continue;
      float px, py, pz, sx, sy;
      phys(a, k, px, py, pz);
      view.Place(px, py, pz, sx, sy);
      const int x = static_cast<int>(sx), y = static_cast<int>(sy);
      const bool shown = x >= 0 && y >= 0 && x < picture.width && y < picture.height && Pixel(picture, x, y) >= boneGrey;
      both += bone && shown;
      either += bone || shown;
    }
  return either ? static_cast<double>(both) / either : 0.0;
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = Phantom();
    renderer.SetVolume(volume.get());
  }
  std::unique_ptr<TI_VolData> volume;
  DDD_Renderer renderer;
};

// Anterior and right lateral maximum projections: the bone insert where the plain loops
// put it, and not where a mirrored or upside-down picture would.
TEST_F(RendererTest, MaximumProjectionPutsTheShapesWhereTheyMustBe) {
  struct Case {
    const char* name;
    float yawDegrees;
    bool alongY;  // the projection runs along the volume's y axis (anterior view)
  };
  const Case cases[] = {{"mip_anterior", 0.0f, true}, {"mip_right_lateral", 90.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DDD_View view;
    view.axes = DDD_RotateView(DDD_View::AnteriorAxes(), c.yawDegrees, 0.0f);
    view.centre = 500;  // bone above the middle grey
    view.width = 1000;
    TI_Raster out = Rgb(256, 256);
    renderer.SetProjection(DDD_PROJ_MIP);
    ASSERT_TRUE(renderer.Render(view, false, &out));
    SavePng(out, c.name);

    // The maximum over the viewing axis, by plain loops.
    std::vector<int> expected(static_cast<size_t>(kSlices) * kSize, -2000);
    for (int k = 0; k < kSlices; ++k)
      for (int a = 0; a < kSize; ++a)
        for (int d = 0; d < kSize; ++d) {
          int& e = expected[static_cast<size_t>(k) * kSize + a];
          e = std::max(e, c.alongY ? HU(*volume, a, d, k) : HU(*volume, d, a, k));
        }
    auto phys = [&](int a, int k, float& px, float& py, float& pz) {
      const float across = (c.alongY ? kOriginX : kOriginY) + (a + 0.5f) * kPixel;
      px = c.alongY ? across : 0.0f;
      py = c.alongY ? 0.0f : across;
      pz = kOriginZ + (k + 0.5f) * kSlice;
      if (c.alongY) py = kOriginY + kSize * kPixel / 2;
      else px = kOriginX + kSize * kPixel / 2;
    };
    const int boneGrey = 128;  // 500 HU in the window 500 / 1000
    const PlainView right = Plain(view.axes, out.width, out.height, view.zoom);
    EXPECT_GT(Agreement(out, expected, kSize, right, phys, boneGrey), 0.9);

    // The same samples placed as a mirrored picture or an upside-down one would show them.
    PlainView mirrored = right;
    mirrored.ax = mirrored.ax * -1.0f;
    PlainView flipped = right;
    flipped.ay = flipped.ay * -1.0f;
    EXPECT_LT(Agreement(out, expected, kSize, mirrored, phys, boneGrey), 0.75);
    EXPECT_LT(Agreement(out, expected, kSize, flipped, phys, boneGrey), 0.75);
  }
}

// The named directions of the views: the anterior view shows patient left on the right
// and the head up; a drag to the right by a quarter turn shows the right side, anterior
// to the right.
TEST_F(RendererTest, ViewDirections) {
  const TI_Mat a = DDD_View::AnteriorAxes();
  EXPECT_FLOAT_EQ(a.m0, 1.0f);   // screen x: patient +x (left)
  EXPECT_FLOAT_EQ(a.m6, -1.0f);  // screen y (down): towards the feet
  const TI_Mat r = DDD_RotateView(a, 90.0f, 0.0f);
  EXPECT_NEAR(r.m1, -1.0f, 1e-5f);  // screen x: anterior (-y)
  EXPECT_NEAR(r.m8, 1.0f, 1e-5f);   // looking towards +x: from the patient's right
  // A drag down tilts the top towards the viewer: the view looks from above.
  const TI_Mat t = DDD_RotateView(a, 0.0f, 90.0f);
  EXPECT_NEAR(t.m10, -1.0f, 1e-5f);  // looking down (towards the feet)
  EXPECT_NEAR(t.m5, -1.0f, 1e-5f);   // screen down: anterior
  // Rotations keep the axes orthonormal.
  const TI_Mat m = DDD_RotateView(DDD_RotateView(a, 37.0f, -21.0f), 13.0f, 55.0f);
  const TI_3Vec x(m.m0, m.m1, m.m2), y(m.m4, m.m5, m.m6), z(m.m8, m.m9, m.m10);
  EXPECT_NEAR(x.Abs(), 1.0f, 1e-4f);
  EXPECT_NEAR(x * y, 0.0f, 1e-4f);
  EXPECT_NEAR(y * z, 0.0f, 1e-4f);
}

// The average projection (values: the mean attenuation above air along the ray, as
// HU + 1000): air black, the body lit where the maximum shows it, the bone column brighter
// than the body beside it.
TEST_F(RendererTest, AverageProjection) {
  DDD_View view;
  view.centre = 300;
  view.width = 1000;
  TI_Raster mip = Rgb(200, 200), sum = Rgb(200, 200);
  renderer.SetProjection(DDD_PROJ_MIP);
  ASSERT_TRUE(renderer.Render(view, false, &mip));
  renderer.SetProjection(DDD_PROJ_SUM);
  view.centre = 600;
  view.width = 1200;
  ASSERT_TRUE(renderer.Render(view, false, &sum));
  SavePng(sum, "sum_anterior");
  int sumLit = 0, mipLit = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      sumLit += Pixel(sum, x, y) > 60;
      mipLit += Pixel(mip, x, y) > 60;
    }
  EXPECT_EQ(Pixel(sum, 2, 2), 0);  // air
  EXPECT_GT(sumLit, 2000);         // the body shows
  EXPECT_NEAR(sumLit, mipLit, mipLit / 5);
  // Slice 10's row: the bone insert's column against the body on the patient's right.
  const PlainView plain = Plain(view.axes, 200, 200, 1.0f);
  float bx, by, sx, sy;
  plain.Place((80.0f + 10.0f) * 500.0f / 512.0f, 0.0f, (10 + 0.5f) * kSlice, bx, by);
  plain.Place(-40.0f, 0.0f, (10 + 0.5f) * kSlice, sx, sy);
  EXPECT_GT(Pixel(sum, static_cast<int>(bx), static_cast<int>(by)), Pixel(sum, static_cast<int>(sx), static_cast<int>(sy)) + 10);
}

// Volume rendering: with the bone preset the insert shows bright and the body stays dark;
// with the soft-tissue preset the body shows; the picture turns with the view.
TEST_F(RendererTest, VolumeRenderingShowsBoneBrighterThanSoftTissue) {
  DDD_View view;
  renderer.SetProjection(DDD_PROJ_VOLR);
  renderer.SetPreset(DDD_PRESET_BONE);
  ASSERT_TRUE(DDD_Renderer::GetPresetWindow(DDD_PRESET_BONE, view.centre, view.width));
  TI_Raster bone = Rgb(256, 256);
  ASSERT_TRUE(renderer.Render(view, false, &bone));
  SavePng(bone, "vr_bone_anterior");
  // The bone insert's column (x index ~ 64 + 20 + its shift) at mid height, and the body
  // beside it on the patient's right.
  const PlainView plain = Plain(view.axes, 256, 256, 1.0f);
  auto at = [&](const TI_Raster& r, float px, float pz) {
    float sx, sy;
    plain.Place(px, 0.0f, pz, sx, sy);
    int s = 0;
    for (int c = 0; c < 3; ++c) s += Pixel(r, static_cast<int>(sx), static_cast<int>(sy), c);
    return s / 3;
  };
  // Slice 10 (25 mm up): the insert's centre lies 80 + 10 pixels (of 512) right of centre.
  const float boneX = (80.0f + 10.0f) * 500.0f / 512.0f, softX = -40.0f, z = (10 + 0.5f) * kSlice;
  EXPECT_GT(at(bone, boneX, z), 120);
  EXPECT_LT(at(bone, softX, z), 40);
  EXPECT_GT(at(bone, boneX, z), at(bone, softX, z) + 80);

  renderer.SetPreset(DDD_PRESET_SOFT_TISSUE);
  ASSERT_TRUE(DDD_Renderer::GetPresetWindow(DDD_PRESET_SOFT_TISSUE, view.centre, view.width));
  TI_Raster soft = Rgb(256, 256);
  ASSERT_TRUE(renderer.Render(view, false, &soft));
  SavePng(soft, "vr_soft_anterior");
  EXPECT_GT(at(soft, softX, z), 40);

  // Turned a quarter: the picture changes, and the bone preset still lights the insert.
  renderer.SetPreset(DDD_PRESET_BONE);
  ASSERT_TRUE(DDD_Renderer::GetPresetWindow(DDD_PRESET_BONE, view.centre, view.width));
  view.axes = DDD_RotateView(view.axes, 90.0f, 0.0f);
  TI_Raster turned = Rgb(256, 256);
  ASSERT_TRUE(renderer.Render(view, false, &turned));
  SavePng(turned, "vr_bone_right_lateral");
  int differ = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) differ += std::abs(Pixel(turned, x, y) - Pixel(bone, x, y)) > 30;
  EXPECT_GT(differ, 1000);
}

// Windowing the volume rendering moves its transfer function: a window centred far above
// the bone leaves the insert dark.
TEST_F(RendererTest, WindowMovesTheTransferFunction) {
  DDD_View view;
  renderer.SetProjection(DDD_PROJ_VOLR);
  renderer.SetPreset(DDD_PRESET_BONE);
  ASSERT_TRUE(DDD_Renderer::GetPresetWindow(DDD_PRESET_BONE, view.centre, view.width));
  TI_Raster normal = Rgb(128, 128), moved = Rgb(128, 128);
  ASSERT_TRUE(renderer.Render(view, false, &normal));
  view.centre += 2000;
  ASSERT_TRUE(renderer.Render(view, false, &moved));
  long a = 0, b = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      a += Pixel(normal, x, y);
      b += Pixel(moved, x, y);
    }
  EXPECT_GT(a, 4 * b + 1000);
}

// The quick pass (the volume reduced by two) shows the same picture as the full one, up to
// the detail it loses; with a mask both show only what the mask keeps.
TEST_F(RendererTest, QuickPassAndMask) {
  DDD_View view;
  view.centre = 500;
  view.width = 1000;
  renderer.SetProjection(DDD_PROJ_MIP);
  TI_Raster full = Rgb(160, 160), quick = Rgb(160, 160);
  ASSERT_TRUE(renderer.Render(view, false, &full));
  ASSERT_TRUE(renderer.Render(view, true, &quick));
  SavePng(quick, "mip_quick");
  int agree = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) agree += std::abs(Pixel(full, x, y) - Pixel(quick, x, y)) < 40;
  EXPECT_GT(agree, 160 * 160 * 9 / 10);

  // A mask keeping the patient's right half (x < 0): the bone insert (on the left) goes.
  auto mask = std::make_shared<TI_RealBitVol>(volume->GetBox());
  for (int k = 0; k < kSlices; ++k)
    for (int j = 0; j < kSize; ++j)
      for (int i = 0; i < kSize / 2; ++i) mask->SetBitOn(i, j, k);
  renderer.SetMask(mask);
  TI_Raster masked = Rgb(160, 160);
  ASSERT_TRUE(renderer.Render(view, true, &masked));
  SavePng(masked, "mip_masked");
  int brightLeft = 0, brightMaskedLeft = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 85; x < 160; ++x) {
      brightLeft += Pixel(full, x, y) > 150;
      brightMaskedLeft += Pixel(masked, x, y) > 150;
    }
  EXPECT_GT(brightLeft, 100);
  EXPECT_EQ(brightMaskedLeft, 0);
}

TEST_F(RendererTest, NothingToRender) {
  DDD_Renderer empty;
  DDD_View view;
  TI_Raster out = Rgb(32, 32);
  EXPECT_FALSE(empty.Render(view, false, &out));
  TI_Raster grey;
  grey.bitsPerPixel = 8;
  grey.width = grey.height = 32;
  grey.Allocate();
  EXPECT_FALSE(renderer.Render(view, false, &grey));
}

}  // namespace

namespace {

// A hard-edged bone ball (no partial volume at its surface) in the middle of an
// isotropic 64-voxel cube of water, 2 mm voxels.
std::unique_ptr<TI_VolData> BallVolume(int n, float radiusVoxels) {
  TI_PhysBox pb(n * 2.0f, n * 2.0f, n * 2.0f);
  TI_Box box(pb, n, n, n);
  auto v = std::make_unique<TI_VolData>(&box);
  v->Allocate();
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const float dx = i + 0.5f - n / 2.0f, dy = j + 0.5f - n / 2.0f, dz = k + 0.5f - n / 2.0f;
        v->GetSlices()[k][j * n + i] = dx * dx + dy * dy + dz * dz < radiusVoxels * radiusVoxels ? 2024 : 1024;
      }
  v->SetMinPixelValue(1024);
  v->SetMaxPixelValue(2024);
  v->SetRescaleSlope(1.0f);
  v->SetRescaleIntercept(-1024.0f);
  return v;
}

}  // namespace

// The headlight shades a ball as a ball: brightest where the surface faces the viewer,
// darker steadily towards the rim, the same on every side. Normals from a
// single line's difference took a few directions only on such a hard surface and shaded
// it in flat rings, bright only in the very middle.
TEST(RendererLighting, ABallIsShadedDarkerSteadilyTowardsItsRim) {
  const int n = 64;
  const float radius = 20.0f;  // voxels
  std::unique_ptr<TI_VolData> ball = BallVolume(n, radius);
  DDD_Renderer renderer;
  renderer.SetVolume(ball.get());
  renderer.SetProjection(DDD_PROJ_VOLR);
  renderer.SetPreset(DDD_PRESET_BONE);
  for (bool quick : {false, true}) {
    SCOPED_TRACE(quick ? "quick" : "full");
    DDD_View view;
    DDD_Renderer::GetPresetWindow(DDD_PRESET_BONE, view.centre, view.width);
    TI_Raster out = Rgb(160, 160);
    ASSERT_TRUE(renderer.Render(view, quick, &out));
    SavePng(out, std::string("vr_lit_ball_") + (quick ? "quick" : "full"));
    // The ball's centre and radius on the screen by the picture's own geometry.
    const TI_3Vec c = ball->GetBox()->GetCenter() * renderer.GetPhysToScreen(quick);
    const TI_3Vec edge = TI_3Vec(ball->GetBox()->GetCenter().x + radius * 2.0f, ball->GetBox()->GetCenter().y,
                                 ball->GetBox()->GetCenter().z) * renderer.GetPhysToScreen(quick);
    const float R = std::fabs(edge.x - c.x);
    ASSERT_GT(R, 20.0f);
    const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
    const int centre = Pixel(out, cx, cy, 1);
    EXPECT_GT(centre, 180);
    // Four directions from the middle out to 90 % of the radius.
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : dirs) {
      int previous = centre;
      const int steps = static_cast<int>(0.9f * R);
      for (int s = 2; s <= steps; s += 2) {
        const int g = Pixel(out, cx + d[0] * s, cy + d[1] * s, 1);
        // The voxel steps of the surface leave faint ripples (a few grey levels), not the
        // bands of 30 and more that quantised normals gave.
        // (The quick pass's ball is ten voxels across: its steps show; only its rim is checked.)
        if (!quick) {
          EXPECT_LE(g, previous + 16) << "direction " << d[0] << "," << d[1] << " at " << s;
        }
        previous = std::min(previous, g);
      }
      // Near the rim the surface turns away: much darker than the middle.
      EXPECT_LT(Pixel(out, cx + d[0] * steps, cy + d[1] * steps, 1), centre * 3 / 4)
          << "direction " << d[0] << "," << d[1];
    }
  }
}

// The volume as the volume base builds it from a series (the stack chooser's box: voxel
// centres on the image positions), 300 slices 1 mm apart of 128 x 128 pixels: the bone
// insert moves a quarter pixel towards the patient's left per slice and back every 40
// slices, so the anterior MIP shows a saw of slanted teeth. Each slice's left edge of the
// insert, found by plain loops, is where the plain geometry of the view puts it: the
// picture is neither sheared otherwise, mirrored nor upside down.
TEST(RendererSeriesVolume, TheAnteriorMipOfA300SliceSeriesHasThePhantomsTeethWhereTheyMustBe) {
  const int size = 128, slices = 300;
  const float pixel = 500.0f / size;
  std::vector<TI_SlicePhysicalData> records(slices);
  for (int k = 0; k < slices; ++k) {
    TI_SlicePhysicalData& r = records[static_cast<size_t>(k)];
    r.position[0] = -250.0f;
    r.position[1] = -250.0f;
    r.position[2] = static_cast<float>(k);
    r.rowDirection[0] = 1.0f;
    r.columnDirection[1] = 1.0f;
    r.spacingAlongRow = r.spacingAlongColumn = pixel;
    r.columns = r.rows = size;
  }
  int16_t* order = nullptr;
  int count = 0;
  TI_Box box;
  TI_CreateVolume(records.data(), slices, &order, &count, &box);
  ASSERT_EQ(count, slices);
  auto volume = std::make_unique<TI_VolData>(&box);
  volume->Allocate();
  for (int k = 0; k < slices; ++k) {
    const std::vector<uint16_t> px = kxtest::CtPhantomSlice(order[k], size);
    std::copy(px.begin(), px.end(), volume->GetSlices()[k]);
  }
  delete[] order;
  volume->SetMinPixelValue(0);
  volume->SetMaxPixelValue(4095);
  volume->SetRescaleSlope(1.0f);
  volume->SetRescaleIntercept(-1024.0f);

  DDD_Renderer renderer;
  renderer.SetVolume(volume.get());
  renderer.SetProjection(DDD_PROJ_MIP);
  DDD_View view;
  view.centre = 500;
  view.width = 1000;
  const int w = 320, h = 320;
  TI_Raster out = Rgb(w, h);
  ASSERT_TRUE(renderer.Render(view, false, &out));
  SavePng(out, "mip_series_300_anterior");

  // Plain geometry: the box's centre in the middle, patient left to the right, head up,
  // one scale from the box's diagonal.
  const float sx = size * pixel, sz = static_cast<float>(slices);
  const float scale = DDD_Renderer::kBaseZoom * static_cast<float>(std::min(w, h)) / std::sqrt(2.0f * sx * sx + sz * sz);
  const float cx = -250.0f - pixel / 2 + sx / 2, cz = -0.5f + sz / 2;
  int checked = 0, previousEdge = -1, rises = 0, falls = 0;
  for (int k = 2; k < slices - 2; k += 3) {
    // The leftmost bone column of slice k, over every row (the MIP along y), by plain loops.
    int edge = -1;
    for (int a = 0; a < size && edge < 0; ++a)
      for (int j = 0; j < size; ++j)
        if (volume->GetSlices()[k][j * size + a] - 1024 > 500) {
          edge = a;
          break;
        }
    ASSERT_GE(edge, 0) << k;
    if (previousEdge >= 0) {
      rises += edge > previousEdge;
      falls += edge < previousEdge - 3;
    }
    previousEdge = edge;
    const float x = -250.0f + static_cast<float>(edge) * pixel;  // centre of that column
    const int y = static_cast<int>(static_cast<float>(h) / 2.0f - scale * (static_cast<float>(k) - cz));
    const float expected = static_cast<float>(w) / 2.0f + scale * (x - cx);
    // The picture's leftmost bone pixel on that row.
    int shown = -1;
    for (int px = 0; px < w && shown < 0; ++px)
      if (Pixel(out, px, y) >= 128) shown = px;
    ASSERT_GE(shown, 0) << "slice " << k;
    EXPECT_NEAR(static_cast<float>(shown), expected, scale * pixel / 2.0f + 1.5f) << "slice " << k;
    ++checked;
  }
  EXPECT_GT(checked, 90);
  // Teeth: the edge rises slice after slice and falls back seven times (every 40 slices).
  EXPECT_GT(rises, 40);
  EXPECT_EQ(falls, 7);
}
