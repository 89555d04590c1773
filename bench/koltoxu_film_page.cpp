// The film composer's page at film resolution: twenty 512 x 512 CT cells (a phantom series
// written with DCMTK's tools, loaded as the workspaces' files are) on a 4 x 5 page of a
// 14 x 17 inch film at 300 dpi, drawn into one page bitmap. Counters: the page's size in
// pixels, the peak resident memory of the process above what it held before the first
// drawing (the page bitmap alone is 4200 x 5100 x 3 bytes, 61 MiB) and the process's whole
// peak (the twenty loaded cells and the program's libraries included).
#include <film/CFilmComposeurDlg.h>
#include <film/FilmCells.h>

#include <imagebank/CGBitmap.h>
#include <testsupport/CtSeries.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kDpi = 300;
constexpr int kPageWidth = 14 * kDpi, kPageHeight = 17 * kDpi;

// Resident memory now and at its peak, in KiB (/proc/self/status).
long StatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return 0;
}

void BM_FilmPage4x5At14x17(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kx_bench_film_page";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::vector<std::string> files = kxtest::WriteCtSeries(folder.string(), 20, 512);
  if (files.size() != 20) {
    state.SkipWithError("the CT series could not be written");
    return;
  }
  CFilmComposeurDlg composer;
  composer.SetLayout(4, 5);
  composer.SetFilmGeometry(14 * 25.4, 17 * 25.4, kPageWidth, kPageHeight, kDpi);
  for (const std::string& file : files) {
    int result = 0;
    CImageBox* cell = film::NewCellFromFile(file, nullptr, result);
    if (!cell) {
      state.SkipWithError("a CT file could not be loaded");
      return;
    }
    composer.AddImage(cell);
  }
  composer.SetRenderedPage(0);
  const long before = StatusKiB("VmRSS:");
  for (auto _ : state) {
    CGBitmap page;
    composer.RenderPage(CFilmComposeurDlg::kWindowsPrint, page, kPageWidth, kPageHeight);
    benchmark::DoNotOptimize(page.GetData());
  }
  // Every place of the page shows its CT: the middle pixel of each cell is lit.
  CGBitmap page;
  composer.RenderPage(CFilmComposeurDlg::kWindowsPrint, page, kPageWidth, kPageHeight);
  int litCells = 0;
  for (int j = 0; j < 20; ++j) {
    const int x = (j % 4) * (kPageWidth / 4) + kPageWidth / 8, y = (j / 4) * (kPageHeight / 5) + kPageHeight / 10;
    if (page.GetData()[static_cast<size_t>(kPageHeight - 1 - y) * page.GetNBytesPerLine() + 3 * x] > 0) ++litCells;
  }
  if (litCells != 20) state.SkipWithError("a cell of the page was not drawn");
  state.counters["lit_cells"] = litCells;
  state.counters["page_Mpixels"] = kPageWidth * static_cast<double>(kPageHeight) / 1e6;
  state.counters["peak_MiB_above_start"] = static_cast<double>(StatusKiB("VmHWM:") - before) / 1024.0;
  state.counters["peak_MiB"] = static_cast<double>(StatusKiB("VmHWM:")) / 1024.0;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FilmPage4x5At14x17)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
