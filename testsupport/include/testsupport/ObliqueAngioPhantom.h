// A CT-angiography series as scanners leave it, with known truth in patient millimetres:
// acquired obliquely (rows and columns turned about two axes), with a gantry tilt (each
// slice moved along the column direction as it steps along the table), the files written
// from the last slice to the first, anisotropic pixels (0.7 mm along a row, 0.9 mm along
// a column) and 1.25 mm between slices. It holds a ball of bone, a helix vessel with a
// 50 % stenosis of diameter and a bifurcation (a trunk dividing into two branches), all
// contrast-filled over soft tissue (raw = HU + 1024, 12 bits), with the partial volume of
// about a millimetre at every wall (or none: each voxel takes what its centre lies in)
// and a little seeded noise.
//
// `otherWay` stacks the same series the other way through the patient: the columns run
// the other way (each image's rows in reverse order), so the images' normal and with it
// the volume's third axis are reversed, while every pixel centre stays where it was.
//
// The slices are what the volume build takes (the images' geometry records and pixels,
// in the files' order); Volume() builds the voxel volume from them as the volume build
// does (the stack chooser's order and box, one slice per image). Header only: used by
// the tests of the libraries above the raster core.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_SlicePhysicalData.h>
#include <rastercore/TI_Vec.h>
#include <rastercore/TI_VolData.h>
#include <testsupport/CtSeries.h>

namespace kxtest {

struct ObliqueAngioPhantom {
  static constexpr int kLumenHU = 350;
  static constexpr int kTissueHU = 40;
  static constexpr int kBoneHU = 1000;
  // The acquisition.
  static constexpr int kColumns = 120, kRows = 90, kSlices = 84;
  static constexpr double kRowSpacing = 0.7;     // between columns, along a row
  static constexpr double kColumnSpacing = 0.9;  // between rows, along a column
  static constexpr double kSliceSpacing = 1.25;  // along the table, per slice
  static constexpr double kTurnX = 15.0, kTurnY = 10.0, kTiltDegrees = 10.0;

  // The helix: about a vertical axis through (kHelixX, kHelixY), of radius kHelixTurnRadius
  // and pitch kHelixPitch, from height kHelixZ0 to kHelixZ1; its lumen of radius kRadius
  // (a 7 mm tube) narrows to kStenosisRadius between heights kStenosisZ0 and kStenosisZ1,
  // with linear ramps of kRamp on either side. The landmarks lie on its axis at heights
  // kLandmarkZ0 and kLandmarkZ1.
  static constexpr float kHelixX = -15.0f, kHelixY = 0.0f, kHelixTurnRadius = 6.0f, kHelixPitch = 50.0f;
  static constexpr float kHelixZ0 = 0.0f, kHelixZ1 = 80.0f;
  static constexpr float kRadius = 3.5f, kStenosisRadius = 1.75f;
  static constexpr float kStenosisZ0 = 36.0f, kStenosisZ1 = 42.0f, kRamp = 3.0f;
  static constexpr float kLandmarkZ0 = 8.0f, kLandmarkZ1 = 72.0f;
  // The bifurcation: a trunk of radius kTrunkRadius from Start() to Junction(), then two
  // branches of radius kBranchRadius to End(0) (towards smaller x) and End(1).
  static constexpr float kTrunkRadius = 4.0f, kBranchRadius = 3.0f;
  // The ball.
  static constexpr float kBallRadius = 5.0f;

  struct Options {
    bool otherWay = false;
    bool partialVolume = true;
    float noise = 5.0f;
    unsigned seed = 23;
  };

  // The helix's axis at height z.
  static TI_3Vec Helix(float z) {
    const float a = 2.0f * 3.14159265f * (z - kHelixZ0) / kHelixPitch;
    return TI_3Vec(kHelixX + kHelixTurnRadius * std::cos(a), kHelixY + kHelixTurnRadius * std::sin(a), z);
  }
  // Length of the helix's axis between heights a and b.
  static float HelixLength(float a, float b) {
    const float c = kHelixPitch / (2.0f * 3.14159265f);
    return std::fabs(b - a) * std::sqrt(kHelixTurnRadius * kHelixTurnRadius + c * c) / c;
  }
  // The lumen's radius at height z of the helix.
  static float HelixRadius(float z) {
    const float below = std::clamp((kStenosisZ0 - z) / kRamp, 0.0f, 1.0f);
    const float above = std::clamp((z - kStenosisZ1) / kRamp, 0.0f, 1.0f);
    return kStenosisRadius + (kRadius - kStenosisRadius) * std::max(below, above);
  }
  // Distance of a point to the helix's axis, and the height of the nearest axis point.
  static float HelixAxisDistance(const TI_3Vec& p, float* height = nullptr) {
    float best = 1e30f, at = p.z;
    for (float t = std::max(kHelixZ0, p.z - 12.0f); t <= std::min(kHelixZ1, p.z + 12.0f); t += 0.25f) {
      const float d = (p - Helix(t)).Abs();
      if (d < best) best = d, at = t;
    }
    // Refined about the best sample.
    for (float step = 0.125f; step > 0.002f; step *= 0.5f)
      for (float t : {at - step, at + step}) {
        if (t < kHelixZ0 || t > kHelixZ1) continue;
        const float d = (p - Helix(t)).Abs();
        if (d < best) best = d, at = t;
      }
    if (height) *height = at;
    return best;
  }

  static TI_3Vec Start() { return TI_3Vec(15.0f, 0.0f, 8.0f); }
  static TI_3Vec Junction() { return TI_3Vec(15.0f, 0.0f, 44.0f); }
  static TI_3Vec End(int branch) { return TI_3Vec(branch == 0 ? 5.0f : 25.0f, 0.0f, 72.0f); }
  static TI_3Vec BallCentre() { return TI_3Vec(0.0f, 14.0f, 60.0f); }

  static float SegmentDistance(const TI_3Vec& p, const TI_3Vec& a, const TI_3Vec& b) {
    const TI_3Vec d = b - a;
    const float t = std::clamp(((p - a) * d) / (d * d), 0.0f, 1.0f);
    return (p - (a + d * t)).Abs();
  }
  // Distance of a point to the axis of the trunk and of the branch.
  static float BranchAxisDistance(const TI_3Vec& p, int branch) {
    return std::min(SegmentDistance(p, Start(), Junction()), SegmentDistance(p, Junction(), End(branch)));
  }

  // Signed distance of a point to the nearest wall (negative inside) and what lies there.
  static float Inside(const TI_3Vec& p, int* hu) {
    float best = (p - BallCentre()).Abs() - kBallRadius;
    *hu = kBoneHU;
    float bif = SegmentDistance(p, Start(), Junction()) - kTrunkRadius;
    for (int b = 0; b < 2; ++b) bif = std::min(bif, SegmentDistance(p, Junction(), End(b)) - kBranchRadius);
    if (bif < best) best = bif, *hu = kLumenHU;
    // The helix only near its cylinder.
    const float rho = std::hypot(p.x - kHelixX, p.y - kHelixY);
    if (std::fabs(rho - kHelixTurnRadius) < kRadius + 3.0f && p.z > kHelixZ0 - kRadius - 3.0f &&
        p.z < kHelixZ1 + kRadius + 3.0f) {
      float height = 0.0f;
      const float axis = HelixAxisDistance(p, &height);
      const float d = axis - HelixRadius(height);
      if (d < best) best = d, *hu = kLumenHU;
    }
    return best;
  }

  // The acquisition's frame in patient millimetres.
  TI_3Vec row, col, normal, step;
  // The geometry records and stored values (columns x rows, row by row) of the images, in
  // the files' order: the last slice along the table first.
  std::vector<TI_SlicePhysicalData> records;
  std::vector<std::vector<uint16_t>> pixels;
  Options options;

  ObliqueAngioPhantom() : ObliqueAngioPhantom(Options()) {}
  explicit ObliqueAngioPhantom(Options o) : options(o) {
    const double d2r = 3.14159265358979 / 180.0;
    const float cx = static_cast<float>(std::cos(kTurnX * d2r)), sx = static_cast<float>(std::sin(kTurnX * d2r));
    const float cy = static_cast<float>(std::cos(kTurnY * d2r)), sy = static_cast<float>(std::sin(kTurnY * d2r));
    // The axial frame turned about x, then about y.
    row = TI_3Vec(cy, 0.0f, -sy, 0.0f);
    col = TI_3Vec(sx * sy, cx, sx * cy, 0.0f);
    normal = TI_Cross(row, col);
    normal.w = 0.0f;
    const float tilt = static_cast<float>(std::tan(kTiltDegrees * d2r));
    step = (normal + col * tilt) * static_cast<float>(kSliceSpacing);
    step.w = 0.0f;
    const TI_3Vec centre(5.0f, 4.0f, 40.0f);
    const float halfW = 0.5f * static_cast<float>((kColumns - 1) * kRowSpacing);
    const float halfH = 0.5f * static_cast<float>((kRows - 1) * kColumnSpacing);
    const TI_3Vec r = row * static_cast<float>(kRowSpacing), c = col * static_cast<float>(kColumnSpacing);
    std::mt19937 rng(o.seed);
    std::normal_distribution<double> g(0.0, static_cast<double>(o.noise));
    for (int k = kSlices - 1; k >= 0; --k) {
      // Slice k's first pixel: centred on the field, moved along the table.
      const TI_3Vec first = centre - row * halfW - col * halfH + step * (static_cast<float>(k) - 0.5f * (kSlices - 1));
      std::vector<uint16_t> px(static_cast<size_t>(kColumns * kRows));
      for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) {
          const TI_3Vec p = first + r * static_cast<float>(i) + c * static_cast<float>(j);
          int hu = kTissueHU;
          const float d = Inside(p, &hu);
          double f = 0.0;
          if (o.partialVolume)
            f = std::clamp(0.5 - static_cast<double>(d), 0.0, 1.0);
          else
            f = d < 0.0f ? 1.0 : 0.0;
          const double value = kTissueHU + f * (hu - kTissueHU) + g(rng);
          // Stacked the other way, the image's rows come in reverse order.
          const int storedRow = o.otherWay ? kRows - 1 - j : j;
          px[static_cast<size_t>(storedRow * kColumns + i)] =
              static_cast<uint16_t>(std::clamp<long>(std::lround(value + 1024.0), 0, 4095));
        }
      TI_SlicePhysicalData rec;
      const TI_3Vec origin = o.otherWay ? first + c * static_cast<float>(kRows - 1) : first;
      const TI_3Vec colDir = o.otherWay ? col * -1.0f : col;
      const float pos[3] = {origin.x, origin.y, origin.z}, rd[3] = {row.x, row.y, row.z}, cd[3] = {colDir.x, colDir.y, colDir.z};
      for (int a = 0; a < 3; ++a) {
        rec.position[a] = pos[a];
        rec.rowDirection[a] = rd[a];
        rec.columnDirection[a] = cd[a];
      }
      rec.spacingAlongRow = static_cast<float>(kRowSpacing);
      rec.spacingAlongColumn = static_cast<float>(kColumnSpacing);
      rec.columns = kColumns;
      rec.rows = kRows;
      rec.sliceThickness = static_cast<float>(kSliceSpacing);
      records.push_back(rec);
      pixels.push_back(std::move(px));
    }
  }

  // The volume as the volume build makes it from the images, null when the stack chooser
  // refused them; box receives its voxel box (it must outlive the volume).
  std::unique_ptr<TI_VolData> Volume(TI_Box* box) const {
    std::vector<TI_SlicePhysicalData> copy = records;
    int16_t* order = nullptr;
    int count = 0;
    TI_CreateVolume(copy.data(), static_cast<int>(copy.size()), &order, &count, box);
    if (!order || count != static_cast<int>(records.size())) {
      delete[] order;
      return nullptr;
    }
    auto volume = std::make_unique<TI_VolData>(box);
    volume->Allocate();
    for (int k = 0; k < count; ++k) {
      const std::vector<uint16_t>& px = pixels[static_cast<size_t>(order[k])];
      int16_t* slice = volume->GetSlices()[k];
      for (size_t i = 0; i < px.size(); ++i) slice[i] = static_cast<int16_t>(px[i]);
    }
    delete[] order;
    volume->SetMinPixelValue(0);
    volume->SetMaxPixelValue(4095);
    volume->SetRescaleSlope(1.0f);
    volume->SetRescaleIntercept(-1024.0f);
    return volume;
  }

  // The images as the slices of a CT series written to files (WriteCtSeries), in the
  // files' order: position, row and column directions, both pixel spacings, pixels.
  std::vector<CtSliceGeometry> Slices() const {
    std::vector<CtSliceGeometry> slices(records.size());
    for (size_t k = 0; k < records.size(); ++k) {
      const TI_SlicePhysicalData& rec = records[k];
      CtSliceGeometry& g = slices[k];
      for (int a = 0; a < 3; ++a) {
        g.position[a] = rec.position[a];
        g.orientation[a] = rec.rowDirection[a];
        g.orientation[3 + a] = rec.columnDirection[a];
      }
      g.size = kColumns;
      g.rows = kRows;
      g.spacing = kRowSpacing;
      g.rowSpacing = kColumnSpacing;
      g.thickness = kSliceSpacing;
      g.pixels = pixels[k];
    }
    return slices;
  }
};

}  // namespace kxtest
