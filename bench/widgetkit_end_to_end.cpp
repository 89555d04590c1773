// The first picture of a viewer cell: pydicom's CT_small (128 x 128, 16-bit signed) loaded
// by imagebank, windowed at 40 / 400 through imagebank's table in the display chain,
// zoomed into a 512 x 512 cell, a measuring line with its mm label and a text drawn on the
// GDI surface the factory makes, and blitted onto a 24-bit window context. Measured: the
// whole render (the source invalidated each time), the re-render after the line moved
// (elements and blit only), and loading the file with its window table.
#include <widgetkit/ZRMFC_GAFactory.h>

#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_ZoomPan.h>

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGDicomFrame.h>
#include <imagebank/CGLUT.h>
#include <imagebank/DicomTypes.h>
#include <mfc/CDC.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Text.h>
#include <testsupport/Process.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Side of the square output in pixels; the bitmap, the output raster and the pixel probed are all
// sized from it, so they change together.
constexpr int kCell = 512;

std::string CtSmall() { return (std::filesystem::path(kxtest::PydicomTestFiles()) / "CT_small.dcm").string(); }

// Owns one complete chain and all that it is given by address (frame, table, output raster, DC,
// factory), so these must stay in place while the pipeline renders. The constructor can return
// early; a caller must test ok before rendering.
struct Cell {
  CDICOMImage image;
  TI_Raster frame;
  CGLUT lut;
  std::vector<uint8_t> table;
  RPL_Pipeline pipeline;
  RPL_2DSource* src = nullptr;
  TI_Raster out;
  CBitmap bitmap;
  CDC dc;
  CBitmap* old = nullptr;
  ZRMFC_GAFactory factory;
  std::shared_ptr<GE_Manager> manager = std::make_shared<GE_Manager>();
  GE_Line* line = nullptr;
  bool ok = false;

  Cell() {
    if (image.o_bLoadDICOM(CtSmall().c_str(), true) != 1 || !image.GetRaster(&frame, 0)) return;
    lut.Set(400, 40, 16, false, true, image.o_dGetRescaleSlope(), image.o_dGetRescaleIntercept());
    table.resize(65536);
    // The buffer is indexed by the 16-bit pattern of a value, while the stage's table starts at
    // -32768, so the two halves swap: -32768 goes from entry 32768 to 0, -1 from 65535 to 32767,
    // and 0 from entry 0 to 32768.
    for (int v = -32768; v < 32768; ++v)
      table[static_cast<size_t>(v + 32768)] = lut.GetLutBuffer()[static_cast<uint16_t>(v)];
    src = new RPL_2DSource(nullptr);
    auto* zoom = new RPL_ZoomPan(src);
    auto* window = new RPL_LUT(zoom);
    window->SetLabel("VOILUT");
    auto* ge = new RPL_GE(window);
    auto* blt = new RPL_Blt(ge);
    // Each stage was built on the one before it, so the last one is enough to collect the chain.
    pipeline.AddAllPreviousStages(blt, nullptr);
    src->SetOutRaster(0, &frame);
    // First value and entry count must match the table built above; the output is 8-bit unsigned,
    // the depth of the output raster.
    window->SetLUT(table.data(), -32768, 65536, 16, true, 8, false);
    window->SetYInversion(true);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kCell;
    // A positive height makes a bottom-up bitmap: the first row in memory is the bottom one.
    info.bmiHeader.biHeight = kCell;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    bitmap.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // A new memory DC holds only a 1 x 1 bitmap, so the cell's own must be selected before
    // anything is drawn.
    dc.CreateCompatibleDC(nullptr);
    old = dc.SelectObject(&bitmap);
    out.width = out.height = kCell;
    out.bitsPerPixel = 8;
    out.RoundWidth();
    pipeline.SetOutputRaster(&out);
    pipeline.SetOutputDC(&dc);
    ge->SetGraphics(&factory);

    double spacing = 0;
    // The first value, the spacing between rows, serves both directions, so the label in mm relies
    // on square pixels.
    image.GetValue(DCM_PixelSpacing, spacing, 0);
    manager->SetPixelSize(static_cast<float>(spacing), static_cast<float>(spacing));
    line = new GE_Line(manager->GetContainer(), GE_MODE_LINE);
    line->InitStatic(TI_3Vec(100.0f, 90.0f, 0.0f, 0.0f), TI_3Vec(20.0f, 30.0f, 0.0f, 0.0f));
    manager->AddElement(line);
    auto* text = new GE_Text(manager->GetContainer(), GE_MODE_TEXT);
    text->GetVertex(0) = GE_Vertex(TI_3Vec(64.0f, 100.0f, 0.0f, 0.0f), GE_COORDS_IMAGE);
    text->SetText("CT small");
    manager->AddElement(text);
    ge->SetGEMs(manager, nullptr, nullptr, nullptr);
    ok = true;
  }
  // Also runs after an early return, hence both tests. GDI cannot delete a bitmap that is still
  // selected, and the frame is released while the image still exists.
  ~Cell() {
    if (old) dc.SelectObject(old);
    if (frame.data) image.ReleaseFrame(0);
  }
  COLORREF Probe() { return dc.GetPixel(kCell / 2, kCell / 2); }
};

// Process-wide preparation, run by the first caller only; every benchmark calls it before it loads
// an image.
void Setup() {
  static const bool once = [] {
    ibdcm::RegisterCodecs();
    CGLUT::InitRGB2GrayScaleBuffers();
    CDICOMImage::SetNewMultiFrame(true);
    CGDicomFrame::CreateTempPath("ZVIEWER");
    return true;
  }();
  (void)once;
}

void BM_FullRender(benchmark::State& state) {
  Setup();
  Cell cell;
  if (!cell.ok) {
    state.SkipWithError("pydicom's CT_small.dcm is missing");
    return;
  }
  for (auto _ : state) {
    // Marks the chain stale from its source on; otherwise later iterations would not repeat the
    // full work.
    cell.pipeline.Invalidate(RPL_TYPE_SOURCE);
    cell.pipeline.Render(false);
    benchmark::DoNotOptimize(cell.Probe());
  }
}
BENCHMARK(BM_FullRender)->Unit(benchmark::kMicrosecond);

void BM_LineMoved(benchmark::State& state) {
  Setup();
  Cell cell;
  if (!cell.ok) {
    state.SkipWithError("pydicom's CT_small.dcm is missing");
    return;
  }
  // Does the full render outside the timing, so the loop meets only the line's changes.
  cell.pipeline.Render(false);
  float dx = 0;
  for (auto _ : state) {
    // Runs through 1 to 21, then 0. Only the first end moves, so the length changes too, from 100
    // to about 117.5 at 21.
    dx = dx > 20 ? 0 : dx + 1;
    cell.line->InitStatic(TI_3Vec(100.0f + dx, 90.0f, 0.0f, 0.0f), TI_3Vec(20.0f, 30.0f, 0.0f, 0.0f));
    cell.line->Invalidate();
    cell.pipeline.Render(false);
    benchmark::DoNotOptimize(cell.Probe());
  }
}
BENCHMARK(BM_LineMoved)->Unit(benchmark::kMicrosecond);

void BM_LoadAndTable(benchmark::State& state) {
  Setup();
  const std::string path = CtSmall();
  // The image, frame and table are built anew each time, so their construction and destruction are
  // timed as well.
  for (auto _ : state) {
    CDICOMImage image;
    TI_Raster frame;
    if (image.o_bLoadDICOM(path.c_str(), true) != 1 || !image.GetRaster(&frame, 0)) {
      state.SkipWithError("pydicom's CT_small.dcm is missing");
      return;
    }
    CGLUT lut;
    lut.Set(400, 40, 16, false, true, image.o_dGetRescaleSlope(), image.o_dGetRescaleIntercept());
    benchmark::DoNotOptimize(lut.GetLutBuffer()[0]);
    image.ReleaseFrame(0);
  }
}
BENCHMARK(BM_LoadAndTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
