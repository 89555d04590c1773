// Storing 300 CT images (512 x 512, 16-bit, written by the test support's series writer) to
// DCMTK's storescp on the loopback interface, one association per send: our store sender
// (CDicomStoreSCU) beside DCMTK's storescu given the same files, in the same run.
//
// The peer, as the table at the end states it: Debian's storescp with its defaults (Nagle's
// algorithm on: the toolkit turns it off only when TCP_NODELAY is set in the environment,
// and the benchmark leaves it unset for the peer and for storescu; 16 KB PDUs; socket
// buffers as the toolkit sets them), accepting every transfer syntax (+xa) and receiving
// without writing (--ignore), so that both senders measure the sending and the peer's
// reception, not the disk. storescu runs as built; a second row runs it with TCP_NODELAY=1
// (the toolkit's own switch, for storescu only). Every send must have every image
// acknowledged: ours by each file's outcome, storescu's by its exit status, and both by
// the peer's log, which must hold one more store request per image. Reported: images per
// second (items_per_second), the time of one whole send, and a table of ours beside
// storescu's with the ratio. KX_BENCH_STORE_DIR names a folder that keeps the series
// between runs.
#include <storesender/CDicomStoreSCU.h>

#include <testsupport/CtSeries.h>
#include <testsupport/Process.h>
#include <testsupport/StorePeer.h>
#include <testsupport/TempDir.h>
#include <win32/cnumbers.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
      KxSnprintfC(text, sizeof text, "ct%03d.dcm", i);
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

// Store requests the peer has logged so far.
size_t PeerRequests() {
  const std::string log = Peer().Log();
  size_t n = 0;
  for (size_t at = log.find("Received Store Request"); at != std::string::npos;
       at = log.find("Received Store Request", at + 1))
    ++n;
  return n;
}

bool Usable(benchmark::State& state) {
  if (TheSeries().files.size() != kImages || !Peer().Ready()) {
    state.SkipWithError("no series or no storescp");
    return false;
  }
  return true;
}

void BM_StoreSender(benchmark::State& state) {
  if (!Usable(state)) return;
  const auto& files = TheSeries().files;
  for (auto _ : state) {
    const size_t before = PeerRequests();
    CDicomStoreSCU scu;
    for (const auto& f : files) scu.o_bAddFileToList(f, "");
    const int result = scu.o_nSendFiles("127.0.0.1", static_cast<uint32_t>(Peer().Port()), "BENCHSCP");
    state.PauseTiming();
    size_t stored = 0;
    for (const auto& o : scu.o_vOutcomes()) stored += o.status == CDicomStoreSCU::FileOutcome::Stored;
    const size_t received = PeerRequests() - before;
    state.ResumeTiming();
    if (result != kStoreDone || stored != kImages || received != kImages) {
      state.SkipWithError("the send failed or not every image was acknowledged");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kImages);
}

void Storescu(benchmark::State& state, bool noDelay) {
  if (!Usable(state)) return;
  const auto& files = TheSeries().files;
  std::vector<std::string> args = {"storescu", "-aec", "BENCHSCP", "127.0.0.1", std::to_string(Peer().Port())};
  if (noDelay) args.insert(args.begin(), {"env", "TCP_NODELAY=1"});
  args.insert(args.end(), files.begin(), files.end());
  for (auto _ : state) {
    const size_t before = PeerRequests();
    const int rc = kxtest::RunProgram(args);
    state.PauseTiming();
    const size_t received = PeerRequests() - before;
    state.ResumeTiming();
    if (rc != 0 || received != kImages) {
      state.SkipWithError("storescu failed or not every image was acknowledged");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kImages);
}

void BM_DcmtkStorescu(benchmark::State& state) { Storescu(state, false); }
void BM_DcmtkStorescuNoDelay(benchmark::State& state) { Storescu(state, true); }

BENCHMARK(BM_StoreSender)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DcmtkStorescu)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DcmtkStorescuNoDelay)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// Keeps the images per second of every benchmark for the table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const auto it = r.counters.find("items_per_second");
      if (it != r.counters.end()) rates[r.run_name.function_name] = it->second.value;
    }
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto rate = [&](const char* name) {
    const auto it = reporter.rates.find(name);
    return it == reporter.rates.end() ? 0.0 : it->second;
  };
  const double ours = rate("BM_StoreSender"), theirs = rate("BM_DcmtkStorescu"),
               theirsNoDelay = rate("BM_DcmtkStorescuNoDelay");
  // The peer inherits this program's environment: its setting is printed as it stands.
  const char* peerNoDelay = std::getenv("TCP_NODELAY");
  KxPrintfC("\npeer: Debian's storescp on the loopback, +xa --ignore, its defaults (16 KB PDUs, socket buffers as\n"
              "      the toolkit sets them), TCP_NODELAY %s%s; %d images of 512 x 512, 16-bit, one association a send\n",
              peerNoDelay ? "=" : "unset (Nagle's algorithm on)", peerNoDelay ? peerNoDelay : "", kImages);
  KxPrintfC("%-40s %12s %10s\n", "sender", "images/s", "ours/this");
  KxPrintfC("%-40s %12.1f %10s\n", "ours (no delay, quick acknowledgements)", ours, "");
  KxPrintfC("%-40s %12.1f %10.2f\n", "storescu, as built", theirs, theirs > 0 ? ours / theirs : 0.0);
  KxPrintfC("%-40s %12.1f %10.2f\n", "storescu, TCP_NODELAY=1", theirsNoDelay,
              theirsNoDelay > 0 ? ours / theirsNoDelay : 0.0);
  benchmark::Shutdown();
  return 0;
}
