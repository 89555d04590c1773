// The viewer's display chain (2D source, modality LUT, stretch, bilinear zoom and pan,
// VOI and presentation LUTs, windowing, flatten, graphic elements, blit) rendering a
// 512 x 512 16-bit CT-like frame into a 1024 x 1024 8-bit output: a full render (the
// source invalidated each time) and a re-render after one element moved (the windowing and
// the flatten write the image into the element bitmap again from the zoom's raster, no clean
// copy being kept, then the element and blit stages work). Argument: the OpenMP thread count, 0 for all processors.
// The BM_Cell24 rows run the image cell's form of the chain (bicubic zoom, a 24-bit
// element bitmap) with the zoom keeping its own raster (second argument 0) or writing into
// the bitmap, where the windowing maps it in place (1): a full render, an element moved
// and a window changed (both of which then zoom again).
#include <stagechain/RPL_Flatten.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_Windowing.h>
#include <stagechain/RPL_ZoomPan.h>

#include <shapekit/GE_Line.h>

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 512;
constexpr int kOut = 1024;

// Air around a water disc holding bone and fat inserts, with noise; stored values.
std::vector<int16_t> Phantom() {
  std::vector<int16_t> px(kSize * kSize);
  uint32_t seed = 12345;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double dx = x - 256.0, dy = y - 256.0, r = std::sqrt(dx * dx + dy * dy);
      int hu = r < 220 ? 40 : -1000;
      if (std::hypot(dx - 80, dy) < 30) hu = 900;
      if (std::hypot(dx + 80, dy + 40) < 25) hu = -100;
      seed = seed * 1664525u + 1013904223u;
      hu += static_cast<int>(seed >> 28) - 8;
      px[static_cast<size_t>(y) * kSize + x] = static_cast<int16_t>(std::clamp(hu + 1024, 0, 4095));
    }
  return px;
}

struct Chain {
  std::vector<int16_t> frame = Phantom();
  std::vector<int16_t> modalityTable;
  TI_Raster source;
  TI_Raster out;
  RPL_Pipeline pipeline;
  RPL_2DSource* src;
  RPL_GE* ge;
  RPL_Windowing* windowing;
  int works = 0;  // stage works seen by the callbacks
  std::shared_ptr<GE_Manager> manager = std::make_shared<GE_Manager>();
  GE_Line* line;

  explicit Chain(int outDepth = 8, bool sharedZoom = false, int order = 1) {
    source.width = source.height = kSize;
    source.bitsPerPixel = 16;
    source.isSigned = true;
    source.data = frame.data();
    src = new RPL_2DSource(nullptr);
    auto* modality = new RPL_LUT(src);
    modality->SetLabel("ModalityLUT");
    auto* stretch = new RPL_Stretch(modality);
    auto* zoom = new RPL_ZoomPan(stretch);
    auto* voi = new RPL_LUT(zoom);
    voi->SetLabel("VOILUT");
    auto* presentation = new RPL_LUT(voi);
    presentation->SetLabel("PresentationLUT");
    auto* windowing = new RPL_Windowing(presentation);
    auto* flatten = new RPL_Flatten(windowing);
    ge = new RPL_GE(flatten);
    auto* blt = new RPL_Blt(ge);
    pipeline.AddAllPreviousStages(blt, nullptr);
    for (int k = 0; k < pipeline.GetNStages(); ++k)
      pipeline.GetStage(k)->SetCallback([](void* n, RPL_Stage*) { return ++*static_cast<int*>(n) > 0; }, &works);
    src->SetOutRaster(0, &source);
    modalityTable.resize(4096);
    for (int k = 0; k < 4096; ++k) modalityTable[static_cast<size_t>(k)] = static_cast<int16_t>(k - 1024);
    modality->SetLUT(modalityTable.data(), 0, 4096, 16, true, 16, true);
    stretch->SetRasterSize(kSize, kSize, kSize, kSize);
    zoom->SetOrder(order);
    zoom->SetSharedOutput(sharedZoom);
    this->windowing = windowing;
    zoom->GetZoomParams()->SetZoomFactor(1.1f);
    zoom->GetZoomParams()->SetPan(0.02f, -0.03f);
    windowing->SetFrom(-160);
    windowing->SetTo(240);
    line = new GE_Line(manager->GetContainer(), GE_MODE_LINE);
    line->InitStatic(TI_3Vec(400.0f, 300.0f, 0.0f, 0.0f), TI_3Vec(100.0f, 120.0f, 0.0f, 0.0f));
    manager->AddElement(line);
    ge->SetGEMs(manager, nullptr, nullptr, nullptr);
    out.width = out.height = kOut;
    out.bitsPerPixel = outDepth;
    out.interleaved = true;
    out.RoundWidth();
    out.Allocate();
    pipeline.SetOutputRaster(&out);
    pipeline.Render(false);
    works = 0;
  }
  ~Chain() { out.Free(); }
  uint64_t Checksum() const {
    uint64_t s = 0;
    const auto* b = static_cast<const uint8_t*>(out.data);
    for (int k = 0; k < out.GetSize(); k += 61) s += b[k];
    return s;
  }
};

int Threads(const benchmark::State& state) {
  return state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
}

// The renders measured, each on the chain given: the source invalidated (a full render), one
// element moved, the window changed.
void FullRenders(benchmark::State& state, Chain& c) {
  for (auto _ : state) {
    c.src->Invalidate();
    c.pipeline.Render(false);
    benchmark::DoNotOptimize(c.Checksum());
  }
  state.counters["stages"] = static_cast<double>(c.works) / static_cast<double>(state.iterations());
}

void ElementMoves(benchmark::State& state, Chain& c) {
  float dx = 0.0f;
  for (auto _ : state) {
    dx = dx > 50.0f ? 0.0f : dx + 1.0f;
    c.line->InitStatic(TI_3Vec(400.0f + dx, 300.0f, 0.0f, 0.0f), TI_3Vec(100.0f + dx, 120.0f, 0.0f, 0.0f));
    c.line->Invalidate();
    c.pipeline.Render(false);
    benchmark::DoNotOptimize(c.Checksum());
  }
  state.counters["stages"] = static_cast<double>(c.works) / static_cast<double>(state.iterations());
}

void WindowChanges(benchmark::State& state, Chain& c) {
  int k = 0;
  for (auto _ : state) {
    k = (k + 1) % 50;
    c.windowing->SetFrom(-160 + k);
    c.windowing->SetTo(240 + k);
    c.pipeline.Render(false);
    benchmark::DoNotOptimize(c.Checksum());
  }
  state.counters["stages"] = static_cast<double>(c.works) / static_cast<double>(state.iterations());
}

void BM_FullRender(benchmark::State& state) {
  omp_set_num_threads(Threads(state));
  Chain c;
  FullRenders(state, c);
  state.counters["threads"] = Threads(state);
}

void BM_ElementMoved(benchmark::State& state) {
  omp_set_num_threads(Threads(state));
  Chain c;
  ElementMoves(state, c);
  state.counters["threads"] = Threads(state);
}

void BM_Cell24_FullRender(benchmark::State& state) {
  omp_set_num_threads(Threads(state));
  Chain c(24, state.range(1) != 0, 3);
  FullRenders(state, c);
}

void BM_Cell24_ElementMoved(benchmark::State& state) {
  omp_set_num_threads(Threads(state));
  Chain c(24, state.range(1) != 0, 3);
  ElementMoves(state, c);
}

void BM_Cell24_WindowChanged(benchmark::State& state) {
  omp_set_num_threads(Threads(state));
  Chain c(24, state.range(1) != 0, 3);
  WindowChanges(state, c);
}

}  // namespace

BENCHMARK(BM_Cell24_FullRender)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cell24_ElementMoved)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cell24_WindowChanged)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRender)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ElementMoved)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
