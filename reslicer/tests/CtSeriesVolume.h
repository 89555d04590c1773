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

}  // namespace mprtest
