// rastercore's zoom kernels beside OpenCV's resize and a plain copy of the output (the
// memory bound), in one program and run, on one thread and on all threads. Each row zooms
// the same source into the same destination size; the table at the end gives the medians
// and the ratios.
//
// Enlargements take a 512 x 512 source to 2048 x 2048 (4 times) or 768 x 768 (1.5 times,
// the 16-bit kernel's own path up to 2 times); reductions take a 2048 x 2048 source to
// 768 x 768 (a display of a large radiograph). Results are read back (a checksum of the
// whole output), and our checksum must not change with the thread count. The thread
// count of a row is set for both sides: omp_set_num_threads for ours (and the copy, which
// shares its lines like our kernels), cv::setNumThreads for OpenCV.
//
// Our kernels and OpenCV's interpolations are not the same arithmetic, so their pictures
// differ. Before timing, each row's output is compared, over the rectangle our kernel
// reports as written, with every OpenCV interpolation that could stand for it; the one
// with the smallest mean difference is the yardstick the row is timed against, and a
// second table states per row how far the two pictures differ (identical samples, largest
// and mean difference in sample levels) and why (what our kernel computes).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomImpl.h"
#include "TI_ZoomKernels.h"
#include <win32/cnumbers.h>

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
  std::vector<int> candidates;  // OpenCV interpolations that could stand for the kernel
  const char* why;              // what our kernel computes, where OpenCV differs
};

const char* InterpolationName(int flag) {
  switch (flag) {
    case cv::INTER_NEAREST: return "NEAREST";
    case cv::INTER_NEAREST_EXACT: return "NEAREST_EXACT";
    case cv::INTER_LINEAR: return "LINEAR";
    case cv::INTER_LINEAR_EXACT: return "LINEAR_EXACT";
    case cv::INTER_AREA: return "AREA";
    case cv::INTER_CUBIC: return "CUBIC";
    case cv::INTER_LANCZOS4: return "LANCZOS4";
  }
  return "?";
}

std::vector<Row> Rows() {
  const std::vector<int> nearest = {cv::INTER_NEAREST_EXACT, cv::INTER_NEAREST};
  const std::vector<int> linear = {cv::INTER_LINEAR_EXACT, cv::INTER_LINEAR};
  const std::vector<int> area = {cv::INTER_AREA, cv::INTER_LINEAR_EXACT, cv::INTER_LINEAR};
  const std::vector<int> cubic = {cv::INTER_CUBIC, cv::INTER_LANCZOS4, cv::INTER_LINEAR};
  const char* nnWhy = "the source pixel under the centre, trunc(o + (i + 0.5) s): NEAREST_EXACT's rule";
  const char* lin8Why =
      "weights truncated to 1/256, each pass truncated (>> 8), the vertical weight in eighths "
      "over groups of 8 (rounded byte averages); the last column blends 255/256, not all, of "
      "the last pixel; OpenCV rounds 11-bit (LINEAR) or 16-bit (LINEAR_EXACT) weights";
  return {
      {"nearest 8-bit x4", Kind::Nearest, 8, 1, false, 512, 2048, nearest, nnWhy},
      // 8-bit reductions by more than 1 % average instead: the overlaps in sixteenths of a
      // source pixel per axis, Q15 reciprocals, truncating shifts.
      {"nearest 8-bit /2.67 (area)", Kind::Nearest, 8, 1, false, 2048, 768, area,
       "area average, overlaps quantised to 1/16 of a source pixel, Q15 reciprocal sums, "
       "truncated; OpenCV's AREA weighs the exact overlaps and rounds"},
      {"nearest 16-bit x4", Kind::Nearest, 16, 1, false, 512, 2048, nearest, nnWhy},
      {"nearest 16-bit /2.67", Kind::Nearest, 16, 1, false, 2048, 768, nearest,
       "16-bit never averages: the pixel under the centre, but the positions are sums of "
       "single-precision steps: where a centre falls on a pixel edge (every third column "
       "at 2.67) either neighbour is taken, and this image's neighbours can differ by 4095 "
       "where its ramp wraps"},
      {"bilinear 8-bit x4", Kind::Bilinear, 8, 1, false, 512, 2048, linear, lin8Why},
      {"bilinear 16-bit x4", Kind::Bilinear, 16, 1, false, 512, 2048, linear,
       "weights truncated to 1/256 and each pass truncated (>> 8); OpenCV rounds finer weights"},
      {"bilinear 16-bit signed x4", Kind::Bilinear, 16, 1, true, 512, 2048, linear,
       "weights truncated to 1/256, one final arithmetic shift (floor, also of negative values)"},
      {"bilinear 16-bit x1.5", Kind::Bilinear, 16, 1, false, 512, 768, linear,
       "the Q15 path up to 2 times: 15-bit weights rounded per pass, the outer half pixels "
       "take the edge pixel"},
      // Unsigned 16-bit reductions are supersampled (2 x 2 block means of a rendering at
      // twice the size, repeated while the scale exceeds 2).
      {"bilinear 16-bit /2.67 (area)", Kind::Bilinear, 16, 1, false, 2048, 768, area,
       "supersampled: a bilinear rendering at twice the size (again while the scale exceeds "
       "2), then 2 x 2 means: close to an area average, not the same footprint"},
      {"bilinear 16-bit signed /2.67", Kind::Bilinear, 16, 1, true, 2048, 768, area,
       "signed reductions stay two-tap bilinear at the centres (source pixels between the "
       "taps are skipped), weights truncated to 1/256"},
      {"bicubic 8-bit x4", Kind::Bicubic, 8, 1, false, 512, 2048, cubic,
       "four-point Lagrange cubic (exact on cubics), 256 phases of Q15 weights, samples x 64, "
       "floor; OpenCV's CUBIC is Keys' convolution (a = -0.75), another kernel"},
      {"bicubic 16-bit x4", Kind::Bicubic, 16, 1, false, 512, 2048, cubic,
       "four-point Lagrange cubic, 256 phases of Q15 weights, floor, clamped to 16 bits; "
       "OpenCV's CUBIC is Keys' convolution (a = -0.75)"},
      {"bicubic 16-bit signed x4", Kind::Bicubic, 16, 1, true, 512, 2048, cubic,
       "four-point Lagrange cubic, 256 phases of Q15 weights, floor; OpenCV's CUBIC is "
       "Keys' convolution (a = -0.75)"},
      {"colour planar 24-bit x4", Kind::Bilinear, 8, 3, false, 512, 2048, linear,
       "the 8-bit bilinear kernel plane by plane (see bilinear 8-bit)"},
      {"colour RGBA x4", Kind::Bilinear, 8, 4, false, 512, 2048, linear,
       "weights truncated to 1/256, exact vertical weight, each pass truncated (>> 8)"},
      {"colour RGBA /2.67 (area)", Kind::Bilinear, 8, 4, false, 2048, 768, area,
       "area average, overlaps in 1/256 of a source pixel, integer division (truncated); "
       "the reduced picture is centred"},
  };
}

struct Case {
  Row row;
  std::unique_ptr<Image> src, ours, theirs, copy;
  TI_Rect written;          // what our kernel reported as written
  int cvInterpolation = -1;  // the closest candidate, chosen by comparing the outputs
};

// How far two outputs of a row differ over a rectangle (sample levels; bytes for colour).
struct Difference {
  size_t samples = 0, identical = 0;
  int max = 0;
  double mean = 0;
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
  TI_Rect& rect = c.written;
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

void Resize(Case& c, int interpolation) {
  for (size_t k = 0; k < c.src->mats.size(); ++k)
    cv::resize(c.src->mats[k], c.theirs->mats[k], c.theirs->mats[k].size(), 0, 0, interpolation);
}

void Resize(Case& c) { Resize(c, c.cvInterpolation); }

Difference Compare(const Case& c) {
  Difference d;
  const TI_Rect& r = c.written;
  const int w = c.row.dstSize, planes = c.row.channels == 3 ? 3 : 1;
  const int perPixel = c.row.channels == 4 ? 4 : 1;
  double sum = 0;
  for (int k = 0; k < planes; ++k)
    for (int y = std::max(0, r.y); y < std::min(c.row.dstSize, r.y + r.height); ++y)
      for (int x = std::max(0, r.x) * perPixel; x < std::min(w, r.x + r.width) * perPixel; ++x) {
        const size_t i = static_cast<size_t>(y) * w * perPixel + x;
        auto sample = [&](const Image& im) -> int {
          if (c.row.channels == 3) return static_cast<const uint8_t* const*>(im.raster.data)[k][i];
          if (c.row.bpp == 16 && c.row.channels == 1)
            return c.row.isSigned ? static_cast<const int16_t*>(im.raster.data)[i]
                                  : static_cast<const uint16_t*>(im.raster.data)[i];
          return static_cast<const uint8_t*>(im.raster.data)[i];
        };
        const int diff = std::abs(sample(*c.ours) - sample(*c.theirs));
        ++d.samples;
        d.identical += diff == 0;
        d.max = std::max(d.max, diff);
        sum += diff;
      }
  d.mean = d.samples ? sum / static_cast<double>(d.samples) : 0;
  return d;
}

// Per row: each candidate that OpenCV offers for the sample type and its difference.
std::map<std::string, std::vector<std::pair<int, Difference>>>& Differences() {
  static std::map<std::string, std::vector<std::pair<int, Difference>>> differences;
  return differences;
}

// Renders the row once with our kernel and with each candidate interpolation, and keeps
// the candidate whose picture is closest to ours (smallest mean difference) as the row's
// yardstick. A candidate OpenCV does not offer for the sample type is passed over.
void ChooseYardstick(Case& c) {
  Zoom(c);
  bool found = false;
  Difference best;
  for (int flag : c.row.candidates) {
    try {
      Resize(c, flag);
    } catch (const cv::Exception&) {
      continue;
    }
    const Difference d = Compare(c);
    Differences()[c.row.name].emplace_back(flag, d);
    if (!found || d.mean < best.mean) {
      found = true;
      best = d;
      c.cvInterpolation = flag;
    }
  }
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
  if (who == Who::OpenCV && c->cvInterpolation < 0) {
    state.SkipWithError("no OpenCV interpolation for this sample type");
    return;
  }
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
    ChooseYardstick(*c);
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
  KxPrintfC("\n%-30s %7s %10s %10s %10s %10s %10s\n", "kernel", "threads", "ours ms", "OpenCV ms", "memcpy ms",
              "ours/CV", "ours/copy");
  for (const Row& row : Rows())
    for (int t : threadCounts) {
      auto get = [&](const char* who) {
        auto it = reporter.medians.find(Name(row, who, t));
        return it == reporter.medians.end() ? -1.0 : it->second;
      };
      const double ours = get("rastercore"), cvt = get("OpenCV"), copy = get("memcpy");
      if (ours < 0) continue;
      KxPrintfC("%-30s %7d %10.3f %10.3f %10.3f %10.2f %10.2f\n", row.name.c_str(), t, ours, cvt, copy, ours / cvt,
                  ours / copy);
    }
  KxPrintfC("\n%-30s %-14s %11s %9s %9s  %-30s %s\n", "kernel", "OpenCV", "identical %", "max diff", "mean diff",
              "others (mean diff)", "why they differ (what our kernel computes)");
  for (const auto& c : Cases()) {
    Difference d;
    std::string others;
    for (const auto& [flag, diff] : Differences()[c->row.name]) {
      if (flag == c->cvInterpolation) {
        d = diff;
        continue;
      }
      char text[48];
      KxSnprintfC(text, sizeof text, "%s%s %.3f", others.empty() ? "" : ", ", InterpolationName(flag), diff.mean);
      others += text;
    }
    KxPrintfC("%-30s %-14s %11.2f %9d %9.3f  %-30s %s\n", c->row.name.c_str(), InterpolationName(c->cvInterpolation),
                d.samples ? 100.0 * static_cast<double>(d.identical) / static_cast<double>(d.samples) : 0.0, d.max,
                d.mean, others.c_str(), c->row.why);
  }
  benchmark::Shutdown();
  return 0;
}
