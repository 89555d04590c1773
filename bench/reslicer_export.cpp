// The MPR export engine on a 512 x 512 x 256 16-bit volume of 0.7 x 0.7 x 1.25 mm voxels (a
// body cylinder with bone-like balls): a parallel series of 100 images of the volume's
// finest spacing (about 512² pixels each) across a 20-degree oblique main plane, thin and
// as a 5 mm average slab, each image handed to a sink that only reads it. The thread count
// of the engine's parallel loops is the argument. Reported: images a second (goal 50 or
// more on 2 cores) and the process's peak resident memory, beside the volume's own size.
// BM_Export100Files is the whole export the dialog runs: the same series written as CT
// Image Storage files (dcmwriter) into an export folder of the spool folder, from a source
// image of a CT series written by DCMTK.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <sys/resource.h>

#include <reslicer/MPR_Export.h>
#include <reslicer/MPR_ExportDlgGeneration.h>
#include <reslicer/MPR_RPL_Stage.h>

#include <catalog/Dat_Data.h>
#include <catalog/Dat_ImageData.h>
#include <testsupport/CtSeries.h>
#include <testsupport/SeriesImages.h>
#include <testsupport/TempDir.h>

#include <rastercore/TI_VolData.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kX = 512, kY = 512, kZ = 256;
constexpr float kSx = 0.7f, kSz = 1.25f;

TI_VolData* Volume() {
  static TI_VolData* v = [] {
    TI_PhysBox pb(kX * kSx, kY * kSx, kZ * kSz);
    TI_Box box(pb, kX, kY, kZ);
    auto* vol = new TI_VolData(&box);
    vol->Allocate();
#pragma omp parallel for schedule(static)
    for (int z = 0; z < kZ; ++z) {
      short* s = vol->GetSlices()[z];
      for (int y = 0; y < kY; ++y)
        for (int x = 0; x < kX; ++x) {
          const float dx = x - 255.5f, dy = y - 255.5f;
          int val = dx * dx + dy * dy < 220.0f * 220.0f ? 1064 : 24;
          const float bx = std::fmod(static_cast<float>(x), 64.0f) - 32.0f, by = std::fmod(static_cast<float>(y), 64.0f) - 32.0f,
                      bz = std::fmod(static_cast<float>(z), 32.0f) - 16.0f;
          if (bx * bx + by * by + 4.0f * bz * bz < 100.0f) val = 2000;
          s[y * kX + x] = static_cast<short>(val);
        }
    }
    vol->SetMinPixelValue(24);
    vol->SetMaxPixelValue(2000);
    return vol;
  }();
  return v;
}

// The process's resident memory now (/proc/self/status), in KB.
long ResidentKB() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

long PeakResidentKB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct ReadingSink : MPR_ExportSink {
  long sum = 0;
  bool TakeImage(bool, int, const TI_Raster& r, const MPR_ExportImageGeometry&) override {
    sum += static_cast<const short*>(r.data)[(r.height / 2) * r.width + r.width / 2];
    return true;
  }
};

// The export's sink: the engine's images only read, or written as DICOM files.
enum class Sink { Read, Files };

// The source image of the files: one slice of a CT series written by DCMTK (once).
Dat_ImageData* SourceImage() {
  static kxtest::TempDir dir("bench-reslicer-export-source");
  static Dat_SeriesData* series = kxtest::LoadSeriesImages(kxtest::WriteCtSeries(dir.File("ct"), 1, 64));
  return series ? dynamic_cast<Dat_ImageData*>(series->GetData(0u)) : nullptr;
}

void Export100(benchmark::State& state, Sink kind) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  const float thickness = static_cast<float>(state.range(1));
  kxtest::TempDir spool("bench-reslicer-export-spool");
  if (kind == Sink::Files && !SourceImage()) {
    state.SkipWithError("no source image");
    return;
  }
  TI_VolData* vol = Volume();
  const TI_3Vec centre = vol->GetBox()->GetCenter();
  // The main view: a 20-degree oblique through the centre, 512² pixels showing the body.
  auto params = std::make_shared<MPR_Params>();
  params->SetRole(MPR_Role_StackMain);
  const float a = 20.0f * 3.14159265f / 180.0f;
  *params->GetNormal() = TI_3Vec(0.0f, std::sin(a), std::cos(a));
  *params->GetRefPoint() = centre;
  params->SetZoom1MMPP(0.75f);
  params->SetThickness(thickness);
  RPL_Pipeline view;
  auto* stage = new MPR_RPL_Stage(nullptr);
  stage->SetParams(params);
  stage->SetVolData(vol);
  view.AddAllPreviousStages(new RPL_Blt(stage), nullptr);
  view.SetQuality(1);
  TI_Raster screen;
  screen.bitsPerPixel = 16;
  screen.isSigned = true;
  screen.width = 512;
  screen.height = 512;
  screen.Allocate();
  view.SetOutputRaster(&screen);
  view.Render(false);
  MPR_ExportParallelProtocol protocol;
  protocol.SetProjectionMode(0);
  protocol.Init(99.0f, true, 0.0f, 100);  // 100 images, 1 mm apart
  int images = 0;
  for (auto _ : state) {
    MPR_Export e;
    e.SetPipeline(view.Clone());
    e.SetVolData(vol->Clone());
    e.SetPlaneMatrix(stage->GetPhys2Plane());
    e.SetSliceThickness(thickness);
    e.GetParams()->SetExportProtocol(&protocol);
    if (kind == Sink::Read) {
      ReadingSink sink;
      e.Run(sink);
      benchmark::DoNotOptimize(sink.sum);
    } else {
      MPR_ExportDlgSettings settings;
      settings.source = SourceImage();
      settings.descriptor = "MPR bench";
      settings.spoolFolder = spool.Path();
      settings.volumeMin = 24.0f;
      settings.volumeMax = 2000.0f;
      settings.volumeSliceThickness = kSz;
      settings.windowCentre = 40;
      settings.windowWidth = 400;
      MPR_ExportDlgGeneration files(settings);
      std::string error;
      if (!files.Begin(e.GetRefImageCount(), &error)) {
        state.SkipWithError(error.c_str());
        break;
      }
      e.Run(files);
      // What the files hold is read back from the last one's size.
      std::error_code failed;
      benchmark::DoNotOptimize(files.Files().empty() ? 0 : std::filesystem::file_size(files.Files().back(), failed));
      if (files.Files().size() != 100u) state.SkipWithError("not every image was written");
      state.PauseTiming();
      std::filesystem::remove_all(files.Folder(), failed);
      state.ResumeTiming();
    }
    if (e.GetOutcome() != MPR_ExportOutcome::Completed) state.SkipWithError("export failed");
    images += e.GetImagesDone();
  }
  state.counters["threads"] = static_cast<double>(state.range(0));
  state.counters["images_per_s"] = benchmark::Counter(static_cast<double>(images), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = static_cast<double>(PeakResidentKB()) / 1024.0;
  // What the exports leave resident once they have ended (their engines destroyed).
  state.counters["after_MB"] = static_cast<double>(ResidentKB()) / 1024.0;
  state.counters["volume_MB"] = static_cast<double>(kX) * kY * kZ * 2.0 / (1024.0 * 1024.0);
}

void BM_Export100(benchmark::State& state) { Export100(state, Sink::Read); }
void BM_Export100Files(benchmark::State& state) { Export100(state, Sink::Files); }

}  // namespace

BENCHMARK(BM_Export100)->Args({2, 0})->Args({2, 5})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Export100Files)->Args({2, 0})->Args({2, 5})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
