// rastercore's zoom kernels beside OpenCV's resize with the matching interpolation and a
// plain copy of the output (the memory bound), in one program and run, on one thread and
// on all threads. Each row zooms the same source into the same destination size; the
// table at the end gives the medians and the ratios.
//
// Enlargements take a 512 x 512 source to 2048 x 2048 (4 times) or 768 x 768 (1.5 times,
// the 16-bit kernel's own path up to 2 times); reductions take a 2048 x 2048 source to
// 768 x 768 (a display of a large radiograph). Results are read back (a checksum of the
// whole output), and our checksum must not change with the thread count. The thread
// count of a row is set for both sides: omp_set_num_threads for ours (and the copy, which
// shares its lines like our kernels), cv::setNumThreads for OpenCV.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomImpl.h"
#include "TI_ZoomKernels.h"

namespace {

// A smooth 12-bit image with some noise, as a CT or MR slice looks to the kernels.
int Pixel(int x, int y, std::mt19937& rng) { return ((x * 7 + y * 5) % 4096 + static_cast<int>(rng() % 64)) & 4095; }

struct Image {
  int w, h, bpp, channels;  // channels: 1 grey, 3 planar colour, 4 interleaved colour
  bool isSigned = false;
  TI_Raster raster;                  // our view (planes for planar colour)
  std::vector<cv::Mat> mats;         // OpenCV's view of the same pixels (one per plane)
  std::vector<std::vector<uint8_t>> planes;

  Image(int w_, int h_, int bpp_, int channels_, bool isSigned_) : w(w_), h(h_), bpp(bpp_), channels(channels_), isSigned(isSigned_) {
    raster.width = w;
    raster.height = h;
    raster.bitsPerPixel = channels == 1 ? bpp : (channels == 3 ? 24 : 32);
    raster.isSigned = isSigned;
    raster.interleaved = channels == 4;
    raster.Allocate();
    const int cvType = channels == 4 ? CV_8UC4 : (bpp == 8 ? CV_8UC1 : (isSigned ? CV_16SC1 : CV_16UC1));
    if (channels == 3) {
      for (int k = 0; k < 3; ++k) {
        auto* p = static_cast<uint8_t**>(raster.data)[k];
        mats.emplace_back(h, w, CV_8UC1, p);
      }
    } else {
      mats.emplace_back(h, w, cvType, raster.data);
    }
  }
  void Fill() {
    std::mt19937 rng(1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int v = Pixel(x, y, rng);
        const size_t i = static_cast<size_t>(y) * w + x;
        if (channels == 3) {
          for (int k = 0; k < 3; ++k) static_cast<uint8_t**>(raster.data)[k][i] = static_cast<uint8_t>((v >> 4) + 40 * k);
        } else if (channels == 4) {
          for (int k = 0; k < 4; ++k) static_cast<uint8_t*>(raster.data)[4 * i + k] = static_cast<uint8_t>((v >> 4) + 50 * k);
        } else if (bpp == 16) {
          static_cast<uint16_t*>(raster.data)[i] = static_cast<uint16_t>(isSigned ? v - 1024 : v);
        } else {
          static_cast<uint8_t*>(raster.data)[i] = static_cast<uint8_t>(v >> 4);
        }
      }
  }
  size_t Bytes() const { return static_cast<size_t>(w) * h * (channels == 1 ? bpp / 8 : channels); }
  // Reads every byte of the image.
  uint64_t Checksum() const {
    uint64_t sum = 0;
    auto add = [&sum](const uint8_t* p, size_t n) {
      for (size_t i = 0; i < n; ++i) sum = sum * 31 + p[i];
    };
    if (channels == 3)
      for (int k = 0; k < 3; ++k) add(static_cast<const uint8_t* const*>(raster.data)[k], static_cast<size_t>(w) * h);
    else
      add(static_cast<const uint8_t*>(raster.data), Bytes());
    return sum;
  }
};

enum class Kind { Nearest, Bilinear, Bicubic };

struct Row {
  std::string name;
  Kind kind;
  int bpp, channels;
  bool isSigned;
  int srcSize, dstSize;
  int cvInterpolation;
};

std::vector<Row> Rows() {
  return {
      {"nearest 8-bit x4", Kind::Nearest, 8, 1, false, 512, 2048, cv::INTER_NEAREST},
      {"nearest 8-bit /2.67 (area)", Kind::Nearest, 8, 1, false, 2048, 768, cv::INTER_AREA},
      {"nearest 16-bit x4", Kind::Nearest, 16, 1, false, 512, 2048, cv::INTER_NEAREST},
      {"nearest 16-bit /2.67", Kind::Nearest, 16, 1, false, 2048, 768, cv::INTER_NEAREST},
      {"bilinear 8-bit x4", Kind::Bilinear, 8, 1, false, 512, 2048, cv::INTER_LINEAR},
      {"bilinear 16-bit x4", Kind::Bilinear, 16, 1, false, 512, 2048, cv::INTER_LINEAR},
      {"bilinear 16-bit signed x4", Kind::Bilinear, 16, 1, true, 512, 2048, cv::INTER_LINEAR},
      {"bilinear 16-bit x1.5", Kind::Bilinear, 16, 1, false, 512, 768, cv::INTER_LINEAR},
      // Unsigned 16-bit reductions are supersampled (2 x 2 block means of a rendering at
      // twice the size, repeated while the scale exceeds 2): an area average, not a
      // two-tap sampling, so OpenCV's area resize is the matching one.
      {"bilinear 16-bit /2.67 (area)", Kind::Bilinear, 16, 1, false, 2048, 768, cv::INTER_AREA},
      {"bilinear 16-bit signed /2.67", Kind::Bilinear, 16, 1, true, 2048, 768, cv::INTER_LINEAR},
      {"bicubic 8-bit x4", Kind::Bicubic, 8, 1, false, 512, 2048, cv::INTER_CUBIC},
      {"bicubic 16-bit x4", Kind::Bicubic, 16, 1, false, 512, 2048, cv::INTER_CUBIC},
      {"bicubic 16-bit signed x4", Kind::Bicubic, 16, 1, true, 512, 2048, cv::INTER_CUBIC},
      {"colour planar 24-bit x4", Kind::Bilinear, 8, 3, false, 512, 2048, cv::INTER_LINEAR},
      {"colour RGBA x4", Kind::Bilinear, 8, 4, false, 512, 2048, cv::INTER_LINEAR},
      {"colour RGBA /2.67 (area)", Kind::Bilinear, 8, 4, false, 2048, 768, cv::INTER_AREA},
  };
}

struct Case {
  Row row;
  std::unique_ptr<Image> src, ours, theirs, copy;
};

std::vector<std::unique_ptr<Case>>& Cases() {
  static std::vector<std::unique_ptr<Case>> cases;
  return cases;
}

void Zoom(Case& c) {
  TI_Raster* s = &c.src->raster;
  TI_Raster* d = &c.ours->raster;
  float origin[2] = {0.0f, 0.0f};
  float extent[2] = {static_cast<float>(c.row.srcSize), static_cast<float>(c.row.srcSize)};
  TI_Rect rect;
  if (c.row.channels == 4) {
    TI_RGBAZoom(s, d, origin, extent, &rect);
  } else if (c.row.channels == 3) {
    int ss[2] = {s->width, s->height}, ds[2] = {d->width, d->height};
    TI_RGBZoom(static_cast<unsigned char**>(s->data), static_cast<unsigned char**>(d->data), ss, ds, 0, origin, extent,
               &rect);
  } else if (c.row.kind == Kind::Nearest) {
    TI_NNZoom(s, d, origin, extent, &rect);
  } else if (c.row.kind == Kind::Bilinear) {
    TI_LinZoom(s, d, origin, extent, &rect);
  } else {
    TI_CubZoom(s, d, origin, extent, &rect);
  }
}

void Resize(Case& c) {
  for (size_t k = 0; k < c.src->mats.size(); ++k)
    cv::resize(c.src->mats[k], c.theirs->mats[k], c.theirs->mats[k].size(), 0, 0, c.row.cvInterpolation);
}

// A copy of the output's bytes (plane by plane for planar colour), shared among the
// threads the way the kernels share their lines.
void Copy(Case& c) {
  const int planes = c.row.channels == 3 ? 3 : 1;
  const size_t n = c.ours->Bytes() / planes;
  constexpr int kChunks = 64;
  auto plane = [planes](const TI_Raster& r, int k) {
    return planes == 3 ? static_cast<uint8_t* const*>(r.data)[k] : static_cast<uint8_t*>(r.data);
  };
  TI_ZoomImpl::RunChunks(planes * kChunks, TI_ZoomImpl::ZoomThreads(), [&](int k) {
    const size_t a = n * (k % kChunks) / kChunks, b = n * (k % kChunks + 1) / kChunks;
    std::memcpy(plane(c.copy->raster, k / kChunks) + a, plane(c.ours->raster, k / kChunks) + a, b - a);
  });
}

enum class Who { Ours, OpenCV, Copy };

std::map<std::string, uint64_t>& OurChecksums() {
  static std::map<std::string, uint64_t> sums;
  return sums;
}

void Run(benchmark::State& state, Case* c, Who who, int threads) {
  omp_set_num_threads(threads);
  cv::setNumThreads(threads);
  for (auto _ : state) {
    switch (who) {
      case Who::Ours: Zoom(*c); break;
      case Who::OpenCV: Resize(*c); break;
      case Who::Copy: Copy(*c); break;
    }
    benchmark::ClobberMemory();
  }
  Image* out = who == Who::Ours ? c->ours.get() : (who == Who::OpenCV ? c->theirs.get() : c->copy.get());
  const uint64_t sum = out->Checksum();
  benchmark::DoNotOptimize(sum);
  state.counters["checksum"] = static_cast<double>(sum % 1000000007u);
  state.counters["threads"] = who == Who::OpenCV ? cv::getNumThreads() : omp_get_max_threads();
  if (who == Who::Ours) {
    auto [it, fresh] = OurChecksums().emplace(c->row.name, sum);
    if (!fresh && it->second != sum) state.SkipWithError("output differs between thread counts");
  }
}

// Keeps the median real time of every benchmark for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians[r.run_name.function_name] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> medians;
};

std::string Name(const Row& r, const char* who, int threads) {
  return r.name + " | " + who + " | " + std::to_string(threads);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const int all = omp_get_num_procs();
  const std::vector<int> threadCounts = all > 1 ? std::vector<int>{1, all} : std::vector<int>{1};
  for (const Row& row : Rows()) {
    auto c = std::make_unique<Case>();
    c->row = row;
    c->src = std::make_unique<Image>(row.srcSize, row.srcSize, row.bpp, row.channels, row.isSigned);
    c->src->Fill();
    for (auto* out : {&c->ours, &c->theirs, &c->copy}) {
      *out = std::make_unique<Image>(row.dstSize, row.dstSize, row.bpp, row.channels, row.isSigned);
      (*out)->Fill();  // every page of the destination is touched before timing
    }
    Case* p = c.get();
    Cases().push_back(std::move(c));
    for (int t : threadCounts) {
      for (auto [who, label] : {std::pair{Who::Ours, "rastercore"}, std::pair{Who::OpenCV, "OpenCV"},
                                std::pair{Who::Copy, "memcpy"}}) {
        benchmark::RegisterBenchmark(Name(row, label, t).c_str(),
                                     [p, who = who, t](benchmark::State& s) { Run(s, p, who, t); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.05);
      }
    }
  }
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-30s %7s %10s %10s %10s %10s %10s\n", "kernel", "threads", "ours ms", "OpenCV ms", "memcpy ms",
              "ours/CV", "ours/copy");
  for (const Row& row : Rows())
    for (int t : threadCounts) {
      auto get = [&](const char* who) {
        auto it = reporter.medians.find(Name(row, who, t));
        return it == reporter.medians.end() ? -1.0 : it->second;
      };
      const double ours = get("rastercore"), cvt = get("OpenCV"), copy = get("memcpy");
      if (ours < 0) continue;
      std::printf("%-30s %7d %10.3f %10.3f %10.3f %10.2f %10.2f\n", row.name.c_str(), t, ours, cvt, copy, ours / cvt,
                  ours / copy);
    }
  benchmark::Shutdown();
  return 0;
}
