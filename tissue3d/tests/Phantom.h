// The 3D tests' volume and pictures: the test support's CT phantom as a workspace volume
// (128 x 128 pixels of 3.9 mm, 80 slices 2.5 mm apart going up towards the head; stored
// values HU + 1024) with a bone ball added in front, high on the patient's right, so that
// every view of it is asymmetric; 24-bit rasters, their pixels and their PNGs in
// build/test-output/.
#pragma once

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_VolData.h>
#include <testsupport/CtSeries.h>
#include <testsupport/WindowDriver.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace t3d {

constexpr int kSize = 128;                // pixels per row and column
constexpr int kSlices = 80;
constexpr float kPixel = 500.0f / kSize;  // mm, as the series' 0.977 mm at 512
constexpr float kSlice = 2.5f;            // mm between slices
constexpr float kOriginX = -250.0f, kOriginY = -250.0f, kOriginZ = 0.0f;
// The ball: patient right (x < 0), anterior (y < 0), upper part; millimetres and HU.
constexpr float kBallX = -100.0f, kBallY = -120.0f, kBallZ = 150.0f, kBallRadius = 25.0f;
constexpr int kBallHU = 1000;

inline std::unique_ptr<TI_VolData> Phantom() {
  TI_PhysBox pb(kSize * kPixel, kSize * kPixel, kSlices * kSlice);
  pb.Translate(kOriginX, kOriginY, kOriginZ);
  TI_Box box(pb, kSize, kSize, kSlices);
  auto v = std::make_unique<TI_VolData>(&box);
  v->Allocate();
  int lo = 65535, hi = 0;
  for (int k = 0; k < kSlices; ++k) {
    const std::vector<uint16_t> px = kxtest::CtPhantomSlice(k, kSize);
    const float z = kOriginZ + (k + 0.5f) * kSlice;
    for (size_t i = 0; i < px.size(); ++i) {
      const float x = kOriginX + (static_cast<float>(i % kSize) + 0.5f) * kPixel;
      const float y = kOriginY + (static_cast<float>(i / kSize) + 0.5f) * kPixel;
      const float dx = x - kBallX, dy = y - kBallY, dz = z - kBallZ;
      const bool ball = dx * dx + dy * dy + dz * dz < kBallRadius * kBallRadius;
      const int value = ball ? kBallHU + 1024 : px[i];
      v->GetSlices()[k][i] = static_cast<int16_t>(value);
      lo = std::min(lo, value);
      hi = std::max(hi, value);
    }
  }
  v->SetMinPixelValue(lo);
  v->SetMaxPixelValue(hi);
  v->SetRescaleSlope(1.0f);
  v->SetRescaleIntercept(-1024.0f);
  return v;
}

inline TI_Raster Rgb(int w, int h) {
  TI_Raster r;
  r.bitsPerPixel = 24;
  r.interleaved = true;
  r.width = w;
  r.height = h;
  r.Allocate();
  return r;
}

// Channel c of pixel (x, y), y counted from the top (the rows are stored bottom first).
inline int Pixel(const TI_Raster& r, int x, int y, int c = 0) {
  return static_cast<const uint8_t*>(r.data)[static_cast<size_t>(r.height - 1 - y) * r.GetLineBytes() + 3 * x + c];
}

inline void SavePng(const TI_Raster& r, const std::string& name) {
  QImage img(r.width, r.height, QImage::Format_RGB32);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) img.setPixel(x, y, qRgb(Pixel(r, x, y, 0), Pixel(r, x, y, 1), Pixel(r, x, y, 2)));
  std::filesystem::create_directories(KX_TEST_OUTPUT_DIR);
  img.save(QString::fromStdString(KX_TEST_OUTPUT_DIR + "/tissue3d_" + name + ".png"), "PNG");
}

}  // namespace t3d
