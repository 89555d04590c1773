// Storing 300 CT images (512 x 512, 16-bit, written by the test support's series writer) to
// DCMTK's storescp on the loopback interface, one association per send: our store sender
// (CDicomStoreSCU) beside DCMTK's storescu given the same files, alternating in the same run.
// storescp receives without writing (--ignore), so that both sides measure the sending and
// the peer's reception, not the disk. Reported: images per second (items_per_second) and
// the time of one whole send. KX_BENCH_STORE_DIR names a folder that keeps the series
// between runs.
#include <storesender/CDicomStoreSCU.h>

#include <testsupport/CtSeries.h>
#include <testsupport/Process.h>
#include <testsupport/StorePeer.h>
#include <testsupport/TempDir.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kImages = 300;

struct Series {
  std::unique_ptr<kxtest::TempDir> temp;
  std::vector<std::string> files;
};

const Series& TheSeries() {
  static const Series series = [] {
    Series s;
    std::string folder;
    if (const char* keep = std::getenv("KX_BENCH_STORE_DIR")) {
      folder = keep;
    } else {
      s.temp = std::make_unique<kxtest::TempDir>("bench-store");
      folder = s.temp->Path();
    }
    // The series writer's names: ct000.dcm, ct001.dcm, ...
    const auto name = [&folder](int i) {
      char text[16];
      std::snprintf(text, sizeof text, "ct%03d.dcm", i);
      return folder + "/" + text;
    };
    if (std::filesystem::exists(name(kImages - 1))) {
      for (int i = 0; i < kImages; ++i) s.files.push_back(name(i));
    } else {
      s.files = kxtest::WriteCtSeries(folder, kImages, 512);
    }
    return s;
  }();
  return series;
}

kxtest::StoreScp& Peer() {
  static kxtest::StoreScp peer({"+xa", "--ignore"}, "BENCHSCP");
  return peer;
}

void BM_StoreSender(benchmark::State& state) {
  const auto& files = TheSeries().files;
  if (files.size() != kImages || !Peer().Ready()) {
    state.SkipWithError("no series or no storescp");
    return;
  }
  for (auto _ : state) {
    CDicomStoreSCU scu;
    for (const auto& f : files) scu.o_bAddFileToList(f, "");
    const int result = scu.o_nSendFiles("127.0.0.1", static_cast<uint32_t>(Peer().Port()), "BENCHSCP");
    if (result != kStoreDone) state.SkipWithError("the send failed");
  }
  state.SetItemsProcessed(state.iterations() * kImages);
}

void BM_DcmtkStorescu(benchmark::State& state) {
  const auto& files = TheSeries().files;
  if (files.size() != kImages || !Peer().Ready()) {
    state.SkipWithError("no series or no storescp");
    return;
  }
  std::vector<std::string> args = {"storescu", "-aec", "BENCHSCP", "127.0.0.1", std::to_string(Peer().Port())};
  args.insert(args.end(), files.begin(), files.end());
  for (auto _ : state) {
    if (kxtest::RunProgram(args) != 0) state.SkipWithError("storescu failed");
  }
  state.SetItemsProcessed(state.iterations() * kImages);
}

BENCHMARK(BM_StoreSender)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DcmtkStorescu)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
