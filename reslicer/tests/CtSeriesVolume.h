// A CT series of the test support's phantom written by DCMTK (48 x 48 pixels of 2.5 mm, 24
// slices 2.5 mm apart), loaded as the viewer's images, once per test program.
#pragma once

#include <catalog/Dat_Data.h>
#include <testsupport/CtSeries.h>
#include <testsupport/SeriesImages.h>
#include <testsupport/TempDir.h>

#include <vector>

namespace mprtest {

constexpr int kSize = 48;
constexpr float kSpacing = 2.5f;     // in-plane voxel size
constexpr float kSliceStep = 2.5f;   // distance between slices: the largest voxel size
constexpr int kSlices = 24;

// The CT phantom series written by DCMTK, loaded as the viewer's images (once).
struct Series {
  kxtest::TempDir dir;
  Dat_SeriesData* data = nullptr;
  Series() {
    std::vector<kxtest::CtSliceGeometry> slices;
    for (int k = 0; k < kSlices; ++k) {
      kxtest::CtSliceGeometry g;
      g.position[0] = -47.0;
      g.position[1] = -47.0;
      g.position[2] = 10.0 + k * kSliceStep;
      g.size = kSize;
      g.spacing = kSpacing;
      g.thickness = kSliceStep;
      g.phantom = k;
      slices.push_back(g);
    }
    const auto files = kxtest::WriteCtSeries(dir.File("ct"), slices, "1.2.826.0.1.3680043.9.7433.71", "m");
    if (files.size() == slices.size()) data = kxtest::LoadSeriesImages(files);
    // The viewer's series carries its modality (the files' "CT").
    if (data) data->SetModality(nsModality::CT);
  }
};
inline Series& TheSeries() {
  static Series series;
  return series;
}

// The phantom acquired obliquely (rows and columns turned by 30 degrees about z and tilted
// by 30 degrees out of the axial plane), with pixels of 0.78 mm and slices 1.25 mm apart
// along their normal, its files numbered from the last slice to the first: 40 slices of
// 64 x 64 pixels.
struct ObliqueSeries {
  kxtest::TempDir dir;
  Dat_SeriesData* data = nullptr;
  ObliqueSeries() {
    const double c30 = 0.8660254037844387, s30 = 0.5;
    kxtest::CtAcquisition a{"oblique reversed", {-30.2, -18.4, 14.0}, {0, 0, 0}, {c30, s30, 0},
                            {-s30 * c30, c30 * c30, -s30}, true};
    const double* r = a.row;
    const double* c = a.col;
    const double n[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2], r[0] * c[1] - r[1] * c[0]};
    for (int i = 0; i < 3; ++i) a.step[i] = 1.25 * n[i];
    std::vector<kxtest::CtSliceGeometry> slices = kxtest::CtStack(a, 40, 64, 0.78);
    for (kxtest::CtSliceGeometry& g : slices) g.thickness = 1.25;
    const auto files = kxtest::WriteCtSeries(dir.File("ct"), slices, "1.2.826.0.1.3680043.9.7433.72", "o");
    if (files.size() == slices.size()) data = kxtest::LoadSeriesImages(files);
    if (data) data->SetModality(nsModality::CT);
  }
};
inline ObliqueSeries& TheObliqueSeries() {
  static ObliqueSeries series;
  return series;
}

}  // namespace mprtest
