// Windowing a 512 × 512 16-bit CT frame (12 bits stored, rescale -1024) at centre 40,
// width 400 into an 8-bit picture: our zoom buffer → display LUT → output bitmap against
// DCMTK's DicomImage::setWindow + getOutputData(8) on the same frame, one thread. The
// ratio benchmark times both in the same iterations and reports ours / DCMTK. Loading
// files up to their first picture is measured in imagebank_load.cpp.
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CGZoomBuffer.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 512;

// A CT-like phantom: air around a water disc holding bone and fat inserts, with noise.
std::vector<uint16_t> Phantom() {
  std::vector<uint16_t> px(kSize * kSize);
  uint32_t seed = 12345;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double dx = x - 256.0, dy = y - 256.0, r = std::sqrt(dx * dx + dy * dy);
      int hu = r < 220 ? 40 : -1000;
      if (std::hypot(dx - 80, dy) < 30) hu = 900;
      if (std::hypot(dx + 80, dy + 40) < 25) hu = -100;
      seed = seed * 1664525u + 1013904223u;
      hu += static_cast<int>(seed >> 28) - 8;
      px[y * kSize + x] = static_cast<uint16_t>(std::clamp(hu + 1024, 0, 4095));
    }
  return px;
}

struct Fixture {
  std::vector<uint16_t> frame = Phantom();
  DcmDataset dataset;
  std::unique_ptr<DicomImage> dcmtk;
  CGZoomBuffer zoom;
  CGLUT lut;
  CGBitmap bitmap;
  Fixture() {
    dataset.putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    dataset.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    dataset.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    dataset.putAndInsertUint16(DCM_Rows, kSize);
    dataset.putAndInsertUint16(DCM_Columns, kSize);
    dataset.putAndInsertUint16(DCM_BitsAllocated, 16);
    dataset.putAndInsertUint16(DCM_BitsStored, 12);
    dataset.putAndInsertUint16(DCM_HighBit, 11);
    dataset.putAndInsertUint16(DCM_PixelRepresentation, 0);
    dataset.putAndInsertString(DCM_RescaleIntercept, "-1024");
    dataset.putAndInsertString(DCM_RescaleSlope, "1");
    dataset.putAndInsertUint16Array(DCM_PixelData, frame.data(), frame.size());
    dcmtk = std::make_unique<DicomImage>(&dataset, EXS_LittleEndianExplicit);
    zoom.Set(kSize, kSize, 12, false, false, false, nullptr, false);
    bitmap.SetSize(kSize, kSize, 8, false, 0, 0);
  }
  // Our road: the frame into the zoom buffer at 1:1, the table (built once, kept while
  // the window stays), the picture through it.
  unsigned Ours() {
    zoom.Fill(kSize, kSize, reinterpret_cast<unsigned char*>(frame.data()), RECT{0, 0, kSize, kSize});
    lut.Set(400, 40, 12, false, false, 1.0, -1024.0);
    bitmap.FillBitmap(&zoom, POINT{0, 0}, &lut, nullptr, false);
    return bitmap.GetData()[kSize * 256 + 256];
  }
  unsigned Dcmtk() {
    dcmtk->setWindow(40, 400);
    const auto* out = static_cast<const Uint8*>(dcmtk->getOutputData(8));
    return out ? out[kSize * 256 + 256] : 0;
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_Ours(benchmark::State& state) {
  Fixture& f = Shared();
  unsigned sum = 0;
  for (auto _ : state) sum += f.Ours();
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Ours)->Unit(benchmark::kMicrosecond);

// The two steps of our road apart: the frame into the zoom buffer, the table into the picture.
void BM_OursZoomStep(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    f.zoom.Fill(kSize, kSize, reinterpret_cast<unsigned char*>(f.frame.data()), RECT{0, 0, kSize, kSize});
    benchmark::DoNotOptimize(f.zoom.GetData());
  }
}
BENCHMARK(BM_OursZoomStep)->Unit(benchmark::kMicrosecond);

void BM_OursLutStep(benchmark::State& state) {
  Fixture& f = Shared();
  f.zoom.Fill(kSize, kSize, reinterpret_cast<unsigned char*>(f.frame.data()), RECT{0, 0, kSize, kSize});
  f.lut.Set(400, 40, 12, false, false, 1.0, -1024.0);
  for (auto _ : state) {
    f.bitmap.FillBitmap(&f.zoom, POINT{0, 0}, &f.lut, nullptr, false);
    benchmark::DoNotOptimize(f.bitmap.GetData()[0]);
  }
}
BENCHMARK(BM_OursLutStep)->Unit(benchmark::kMicrosecond);

void BM_DicomImage(benchmark::State& state) {
  Fixture& f = Shared();
  unsigned sum = 0;
  for (auto _ : state) sum += f.Dcmtk();
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_DicomImage)->Unit(benchmark::kMicrosecond);

void BM_Ratio(benchmark::State& state) {
  Fixture& f = Shared();
  using clock = std::chrono::steady_clock;
  double ours = 0, theirs = 0;
  unsigned sum = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    sum += f.Ours();
    auto t1 = clock::now();
    sum += f.Dcmtk();
    auto t2 = clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
  }
  benchmark::DoNotOptimize(sum);
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_us"] = ours / n * 1e6;
  state.counters["dcmtk_us"] = theirs / n * 1e6;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_Ratio)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
