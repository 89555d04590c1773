// A real CT frame (pydicom's CT_small) shown in a cell through the display state: its
// zoom policy places the image (pixel for pixel, then fitted), the zoom stage of the
// pipeline takes the state's zoom and pan, and the viewer's measurement manager draws
// reference lines and corner texts over it. Pictures under test-output/.
#include "DisplayFixture.h"
#include "LutChain.h"

#include <viewer/CParametresImage.h>
#include <viewer/VWR_GE_RefLine.h>
#include <viewer/Vwr_GE_Manager.h>
#include <viewer/Vwr_GE_StaticText.h>

#include <widgetkit/ZRMFC_GAFactory.h>

#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_ZoomPan.h>

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGLUT.h>
#include <shapekit/GE_Container.h>
#include <testsupport/ImageEnvironment.h>
#include <testsupport/Process.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

constexpr int N = 128, W = 320, H = 200;
constexpr COLORREF kBackground = RGB(255, 0, 255);

class CtCellTest : public displaytest::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    const std::string path = (fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm").string();
    if (!fs::exists(path)) GTEST_SKIP() << "pydicom samples missing";
    ASSERT_EQ(image.o_bLoadDICOM(path.c_str(), true), 1) << image.GetLoadError();
    ASSERT_TRUE(image.GetRaster(&frame, 0));
    ASSERT_EQ(frame.width, N);
    double spacing = 0;
    ASSERT_TRUE(image.GetValue(DCM_PixelSpacing, spacing, 0));

    // The display state as the loader fills it.
    state.SetImageSize(frame.width, frame.height);
    state.SetPixelSpacing(static_cast<float>(spacing));
    state.SetDefaultWindow(40, 400);
    state.ResetWindowingAndColors();

    // Grey table of the window 40/400 over the signed stored values.
    CGLUT lut;
    lut.Set(400, 40, 16, false, true, image.o_dGetRescaleSlope(), image.o_dGetRescaleIntercept());
    table.resize(65536);
    for (int v = -32768; v < 32768; ++v)
      table[static_cast<size_t>(v + 32768)] = lut.GetLutBuffer()[static_cast<uint16_t>(v)];

    ASSERT_TRUE(chain.Build(&frame, table, true, W, H, canvas.dc()));

    // Reference lines of three other slices and the corner texts of the cell.
    manager = std::make_shared<Vwr_GE_Manager>();
    manager->GetContainer()->SetSideInset(20);
    for (int i = 0; i < 3; ++i) slices[i] = reinterpret_cast<CViewerImage*>(&slotBytes[i]);
    for (int i = 0; i < 3; ++i) {
      auto* line = new VWR_GE_RefLine();
      line->SetEnds(TI_3Vec(8.0f, 30.0f + 34.0f * i, 0, 0), TI_3Vec(120.0f, 30.0f + 34.0f * i, 0, 0));
      line->SetParallelFlag(&parallel);
      line->SetSourceImage(slices[i]);
      line->SetCurrentImageSlot(&current);
      line->SetNumber(i + 1);
      manager->AddElement(line);
    }
    current = slices[1];
    auto* top = new Vwr_GE_StaticText(nullptr, GE_DIR_TOPLEFT, false, &cell);
    top->SetText("CT small - a description too long for half of the cell");
    manager->AddElement(top);
    auto* bottom = new Vwr_GE_StaticText(nullptr, GE_DIR_BOTTOMRIGHT, false, nullptr);
    bottom->SetText("L : 40, W : 400");
    manager->AddElement(bottom);
    chain.ge->SetGEMs(manager, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    if (frame.data) image.ReleaseFrame(0);
    ViewerTest::TearDown();
  }

  // Lays the cell out as the pipeline update does: policy, limits, zoom stage, render.
  void Render() {
    state.SetOutputSize(W, H);
    state.ApplyZoomPolicyFactor();
    state.ApplyZoomPolicy(nullptr, frame, chain.out);
    state.MovePan(-1, 0.0f, 0.5f);
    TI_ZoomParams params(state);
    chain.zoom->SetZoomParams(&params);
    canvas.dc()->FillSolidRect(0, 0, W, H, kBackground);
    VWR_GE_RefLine::ResetThinning();
    chain.pipeline.Invalidate(RPL_TYPE_SOURCE);
    chain.pipeline.Render(false);
  }
  // Columns of the middle row that show the image (no reference line crosses it there).
  int ImageColumns(int row) {
    int n = 0;
    for (int x = 0; x < W; ++x) n += canvas.At(x, row) != RGB(0, 0, 0) && canvas.At(x, row) != kBackground;
    return n;
  }

  struct Cell : IViewerImageCell {
    bool ShowsSideControls() const override { return true; }
  } cell;
  CDICOMImage image;
  TI_Raster frame;
  CParametresImage state;
  std::vector<uint8_t> table;
  viewertest::LutChain chain;
  displaytest::Canvas canvas{W, H, kBackground};
  std::shared_ptr<Vwr_GE_Manager> manager;
  bool parallel = true;
  long long slotBytes[3] = {};
  CViewerImage* slices[3] = {};
  CViewerImage* current = nullptr;
};

TEST_F(CtCellTest, PixelForPixelThenFittedWithLinesAndTexts) {
  state.SetZoomState(1);
  Render();
  // The top-left text keeps clear of the side controls (inset 20).
  int leftmost = W;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < W / 2; ++x)
      if (canvas.At(x, y) != RGB(0, 0, 0) && canvas.At(x, y) != kBackground) leftmost = std::min(leftmost, x);
  EXPECT_GE(leftmost, 20);
  EXPECT_LT(leftmost, 30);
  canvas.Save("viewer_ct_cell_100_percent");
  const int oneToOne = ImageColumns(H / 2 + 5);
  EXPECT_NEAR(oneToOne, N, 3) << "one image pixel per screen pixel";
  EXPECT_EQ(state.GetZoomText(), " 1 : 1 ");

  state.SetZoomState(0);
  Render();
  canvas.Save("viewer_ct_cell_fit");
  EXPECT_NEAR(ImageColumns(H / 2 + 5), H, 10) << "the whole image fits the cell's height (dark rows at its sides)";
  // On this grey output the lines are drawn in grey levels of their colours: the current
  // slice's (line 2, image row 64, over bright bone) lighter than line 1 (image row 30,
  // over the black background).
  const double fit = static_cast<double>(H) / N;
  const int x = (W - H) / 2 + static_cast<int>(100 * fit);
  auto brightest = [&](double imageRow) {
    int best = 0;
    const int row = static_cast<int>(imageRow * fit + 0.5);
    for (int y = row - 1; y <= row + 1; ++y) best = std::max(best, static_cast<int>(GetRValue(canvas.At(x, y))));
    return best;
  };
  EXPECT_GT(brightest(30), 64) << "line 1 drawn over the black background";
  EXPECT_GT(brightest(64), brightest(30)) << "the current slice's line is the lighter one";

  // True size on a screen of 0.25 mm pixels.
  state.SetScreenPixelSize(0.25f);
  state.SetZoomState(2);
  Render();
  canvas.Save("viewer_ct_cell_true_size");
  const float mmPerScreenPixel = state.GetPixelSpacing() / (state.GetZoomFactor() * state.GetFitFactor());
  EXPECT_NEAR(mmPerScreenPixel, 0.25f, 1e-3f);
}

// The display state as the loader fills it from real files: MR_small's window (600/1600)
// is its VOI window 0 and its default; windowing is copied to another 16-bit image and
// refused for an 8-bit one.
TEST(RealImageWindowing, VOIWindowsOfAFileAndCopiesBetweenDepths) {
  const fs::path dir = kxtest::PydicomTestFiles();
  if (!fs::exists(dir / "MR_small.dcm")) GTEST_SKIP() << "pydicom samples missing";
  auto load = [](CDICOMImage& image, CGArray<VOIWindow>& windows, CParametresImage& state) {
    for (const VOIWindow& w : image.GetVOIWindowArray()) windows.Add(new VOIWindow(w));
    state.SetBitsAllocated(image.o_usGetBitsAllocated());
    state.SetVOIWindows(&windows, windows.GetSize() > 0 ? 0 : -1);
    if (windows.GetSize() > 0) state.SetDefaultWindow(windows[0]->m_dCenter, windows[0]->m_dWidth);
    state.Reset();
  };
  CDICOMImage mr, ct, rgb;
  ASSERT_EQ(mr.o_bLoadDICOM((dir / "MR_small.dcm").string().c_str(), true), 1) << mr.GetLoadError();
  ASSERT_EQ(ct.o_bLoadDICOM((dir / "CT_small.dcm").string().c_str(), true), 1) << ct.GetLoadError();
  ASSERT_EQ(rgb.o_bLoadDICOM((dir / "SC_rgb_small_odd.dcm").string().c_str(), true), 1) << rgb.GetLoadError();
  CGArray<VOIWindow> mrWindows, ctWindows, rgbWindows;
  CParametresImage mrState, ctState, rgbState;
  load(mr, mrWindows, mrState);
  load(ct, ctWindows, ctState);
  load(rgb, rgbWindows, rgbState);
  ASSERT_GE(mrState.GetVOIWindowCount(), 1);
  EXPECT_EQ(mrState.GetWindowCenter(), 600.0);
  EXPECT_EQ(mrState.GetWindowWidth(), 1600.0);
  EXPECT_EQ(mrState.GetCurrentVOIWindowIndex(), 0);
  EXPECT_EQ(mrState.GetBitsAllocated(), 16);
  EXPECT_EQ(rgbState.GetBitsAllocated(), 8);

  mrState.SetWindowCenter(300);
  mrState.SetWindowWidth(900);
  EXPECT_EQ(mrState.GetCurrentVOIWindowIndex(), 0) << "no listed window matches: the index stays";
  ctState.CopyWindowing(mrState);
  EXPECT_EQ(ctState.GetWindowCenter(), 300.0);
  EXPECT_EQ(ctState.GetWindowWidth(), 900.0);
  const double rgbCenter = rgbState.GetWindowCenter();
  rgbState.CopyWindowing(mrState);
  EXPECT_EQ(rgbState.GetWindowCenter(), rgbCenter) << "an 8-bit image keeps its own window";
  // A reset goes back to the file's window.
  mrState.Reset();
  EXPECT_EQ(mrState.GetWindowCenter(), 600.0);
  mrState.SetVOIWindows(nullptr, -1);
  ctState.SetVOIWindows(nullptr, -1);
  rgbState.SetVOIWindows(nullptr, -1);
}

}  // namespace
