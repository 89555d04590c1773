// The grey levels of a layout cell against DCMTK's pictures, pixel by pixel at 1:1: real
// files (pydicom's CT_small, a copy of it whose modality output fits in a signed byte)
// shown through the cell's own chain, plain or with presentation states made by dcmpsmk
// and dcmodify (VOI window, VOI LUTs of 8 and 16 bits, presentation LUT tables of 8, 12
// and 16 bits and the two shapes on either polarity, a modality LUT of the state's own, a
// fractional rescale, turns and flips, the three shutters), each compared with dcmj2pnm's
// or dcmp2pgm's picture. The windowing stage's tables follow their own formula, which
// departs from DICOM's window function on narrow windows: each case is allowed one grey
// level where the two agree and the largest difference of the two formulas over its window
// elsewhere. Pictures of each cell and of its reference under test-output/.
#include <viewer/CVARNSerie.h>
#include <win32/cnumbers.h>

#include "CellView.h"
#include "DisplayFixture.h"
#include "ToolkitPicture.h"

#include <viewer/CGWnd.h>
#include <viewer/CGspsPresentation.h>
#include <viewer/CUneImage.h>
#include <viewer/CViewerImage.h>
#include <viewer/DeviceManager.h>

#include <presentation/Vwr_Gsps.h>

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Vec.h>

#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Windowing.h>

#include <corekit/nsModality.h>
#include <shapekit/GE_Icon.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CVARNImage.h>
#include <testsupport/ImageEnvironment.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <boost/make_shared.hpp>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifdef LoadImage
#undef LoadImage
#endif

namespace {

namespace fs = std::filesystem;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

constexpr int N = 128;  // CT_small's rows and columns

// The stored values of a file's single 16-bit frame.
std::vector<Sint16> StoredValues(const std::string& path) {
  DcmFileFormat file;
  const Uint16* data = nullptr;
  unsigned long count = 0;
  if (file.loadFile(path.c_str()).bad() ||
      file.getDataset()->findAndGetUint16Array(DCM_PixelData, data, &count).bad() || !data)
    return {};
  std::vector<Sint16> values(count);
  for (unsigned long i = 0; i < count; ++i) values[i] = static_cast<Sint16>(data[i]);
  return values;
}

// Grey level of modality value x in a window (c, w): DICOM's window function (the toolkit's),
// and the windowing stage's formula of its 16-bit table (255.9 / (to - from + 1), inverted
// from 255.99) or of its byte table (the same with a half step).
double DicomGrey(double x, double c, double w, bool inverse) {
  double y = ((x - (c - 0.5)) / (w - 1) + 0.5) * 255;
  if (x <= c - 0.5 - (w - 1) / 2) y = 0;
  if (x > c - 0.5 + (w - 1) / 2) y = 255;
  return inverse ? 255 - y : y;
}
int FormulaGrey(int x, double c, double w, bool halfStep, bool inverse) {
  const int from = static_cast<int>(c - w * 0.5), to = static_cast<int>(c + w * 0.5);
  const double o = 255.9 / (to - from + 1.0);
  if (x < from) return inverse ? 255 : 0;
  if (x > to) return inverse ? 0 : 255;
  const double step = (x - from + (halfStep ? 0.5 : 0.0)) * o;
  return std::clamp(static_cast<int>(inverse ? 255.99 - step : step), 0, 255);
}
// The grey levels a cell may differ from the toolkit's: one where the two formulas agree
// (the toolkit truncates or rounds), else the largest difference of the two over the
// window's ramp and its ends. dcmp2pgm quantises a state's window twice (the window, then
// the presentation LUT's table): one level more where the formulas part.
int FormulaBound(double c, double w, bool halfStep, bool inverse, bool state) {
  const int from = static_cast<int>(c - w * 0.5) - 2, to = static_cast<int>(c + w * 0.5) + 2;
  double worst = 0;
  for (int x = from; x <= to; ++x) {
    const double d = DicomGrey(x, c, w, inverse);
    const int ours = FormulaGrey(x, c, w, halfStep, inverse);
    worst = std::max({worst, std::fabs(ours - std::floor(d)), std::fabs(ours - std::round(d))});
  }
  const int bound = static_cast<int>(worst);
  return bound <= 1 ? 1 : bound + (state ? 1 : 0);
}

// The LUT data a case names after "=@": ramps over 256 entries of 16 or 8 bits ("16",
// "8"); presentation LUTs bending the window's ramp: a square over 256 entries of 8 bits
// ("square8"), its mirror over 4096 entries of 12 bits ("root12"), a falling ramp over 4096
// entries of 16 bits ("falling16"); a modality LUT over 4096 stored values of 16 bits,
// steeper above 1024 ("modality").
std::vector<int> LutData(const std::string& kind) {
  std::vector<int> t;
  if (kind == "16" || kind == "8")
    for (int k = 0; k < 256; ++k) t.push_back(k * (kind == "16" ? 257 : 1));
  else if (kind == "square8")
    for (int k = 0; k < 256; ++k) t.push_back(k * k / 255);
  else if (kind == "root12")
    for (int k = 0; k < 4096; ++k) t.push_back(4095 - (4095 - k) * (4095 - k) / 4095);
  else if (kind == "falling16")
    for (int k = 0; k < 4096; ++k) t.push_back((4095 - k) * 65535 / 4095);
  else if (kind == "modality")
    for (int k = 0; k < 4096; ++k) t.push_back(k < 1024 ? k : 1024 + (k - 1024) * 2);
  return t;
}

struct Case {
  const char* name;
  const char* image;                // "ct" (CT_small), "ct8" / "ct8u" (modality output in a byte)
  std::vector<std::string> image_edits;  // dcmodify insertions into the image
  bool state;                       // shown with a presentation state made by dcmpsmk
  std::vector<std::string> edits;   // dcmodify insertions into the state
  double centre, width;             // the window the cell shows
  bool halfStep;                    // the windowing stage reads bytes (its byte table)
  bool inverse = false;             // shown inverted
  bool newDrawing = false;          // the image hands out stored values (its modality LUT in the chain)
  int wholeUnits = 0;               // levels lost to a fractional rescale's whole output units in the
                                    // chain's tables (one unit is 255 / width levels)
  int gain = 1;                     // the steepest slope of a presentation LUT table: the window's
                                    // differences grow by it, and the table is read at the window's
                                    // 256 grey levels where the toolkit reads it at every value
                                    // (gain - 1 levels more)
};

class CellPixelsTest : public displaytest::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    for (const char* tool : {"dcmpsmk", "dcmp2pgm", "dcmj2pnm", "dcmodify"})
      if (!kxtest::OnPath(tool)) GTEST_SKIP() << tool << " missing";
    if (!fs::exists(fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm")) GTEST_SKIP() << "pydicom samples missing";
    app.displayMode = 2;  // 24-bit output
    DeviceManager::RegisterScreenDevices();
    KxSetMessageBoxHandler([](HWND, LPCSTR, LPCSTR, UINT) { return IDOK; });
  }
  void TearDown() override {
    KxSetMessageBoxHandler({});
    CGLUT::InitNewDrawing(false);
    view.cells.clear();
    if (view.m_hWnd) view.DestroyWindow();
    ViewerTest::TearDown();
  }

  void Modify(const std::vector<std::string>& edits, const std::string& path) {
    if (edits.empty()) return;
    std::vector<std::string> args{"dcmodify", "-nb", "-q"};
    for (const std::string& e : edits) {
      args.push_back(e.rfind("-", 0) == 0 ? e.substr(0, e.find(' ')) : "-i");
      args.push_back(e.rfind("-", 0) == 0 ? e.substr(e.find(' ') + 1) : e);
    }
    args.push_back(path);
    std::string output;
    EXPECT_EQ(0, kxtest::RunProgram(args, &output, true)) << output;
  }

  // The image of a case: CT_small, or CT_small's picture moved to stored values 868 .. 1074
  // (-156 .. 50 after the rescale intercept -1024), signed or unsigned.
  std::string MakeImage(const Case& c) {
    const std::string path = dir.File(std::string(c.name) + ".dcm");
    fs::copy_file(fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm", path, fs::copy_options::overwrite_existing);
    const std::string kind = c.image;
    if (kind == "ct8" || kind == "ct8u") {
      std::vector<Sint16> v = StoredValues(path);
      EXPECT_EQ(v.size(), static_cast<size_t>(N * N));
      const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
      const int a = *lo, b = *hi;
      std::string raw(v.size() * 2, '\0');
      for (size_t i = 0; i < v.size(); ++i) {
        const auto s = static_cast<Uint16>(868 + (v[i] - a) * 206 / std::max(b - a, 1));
        raw[2 * i] = static_cast<char>(s & 0xFF);
        raw[2 * i + 1] = static_cast<char>(s >> 8);
      }
      std::ofstream(dir.File(std::string(c.name) + ".raw"), std::ios::binary) << raw;
      Modify({"-e (0028,0120)", "-if (7fe0,0010)=" + dir.File(std::string(c.name) + ".raw"),
              std::string("(0028,0103)=") + (kind == "ct8" ? "1" : "0")},
             path);
    }
    Modify(c.image_edits, path);
    return path;
  }

  // One cell showing the series' first image fitted to size x size pixels, 1:1 by default
  // (a CT cell's one-pixel frame around it).
  CUneImage* ShowCell(CVARNSerie& series, int size = N) { return view.ShowFirstImage(series, size); }

  kxtest::TempDir dir{"kx-viewer-cell-pixels"};
  viewertest::TestView view;
};

TEST_F(CellPixelsTest, CellsShowTheToolkitsGreyLevelsAndShutters) {
  const std::vector<std::string> window40{"(0028,3110)[0].(0028,1050)=40", "(0028,3110)[0].(0028,1051)=400"};
  auto with = [&](std::vector<std::string> edits) {
    edits.insert(edits.end(), window40.begin(), window40.end());
    return edits;
  };
  const std::vector<Case> cases = {
      // The image's own window: its modality output fits in a signed byte.
      {"ct8_signed_window", "ct8", {"(0028,1050)=-50", "(0028,1051)=200"}, false, {}, -50, 200, false},
      {"ct8_unsigned_window", "ct8u", {"(0028,1050)=-50", "(0028,1051)=200"}, false, {}, -50, 200, false},
      {"ct8_narrow_window", "ct8", {"(0028,1050)=-20", "(0028,1051)=40"}, false, {}, -20, 40, false},
      {"ct8_signed_new_drawing", "ct8", {"(0028,1050)=-50", "(0028,1051)=200"}, false, {}, -50, 200, false, false,
       true},
      {"ct8_unsigned_new_drawing", "ct8u", {"(0028,1050)=-50", "(0028,1051)=200"}, false, {}, -50, 200, false, false,
       true},
      {"ct_own_window", "ct", {"(0028,1050)=40", "(0028,1051)=400"}, false, {}, 40, 400, false},
      // States on the signed 16-bit CT.
      {"ps_window", "ct", {}, true, window40, 40, 400, false},
      {"ps_narrow_window", "ct", {}, true, {"(0028,3110)[0].(0028,1050)=30", "(0028,3110)[0].(0028,1051)=100"}, 30,
       100, false},
      {"ps_rotate90_flip", "ct", {}, true, with({"(0070,0042)=90", "(0070,0041)=Y"}), 40, 400, false},
      {"ps_rotate270", "ct", {}, true, with({"(0070,0042)=270", "(0070,0041)=N"}), 40, 400, false},
      {"ps_inverse_plut", "ct", {}, true, with({"(2050,0020)=INVERSE"}), 40, 400, false, true},
      {"ps_voi_lut16", "ct", {}, true,
       {"(0028,3110)[0].(0028,3010)[0].(0028,3002)=256\\0\\16", "(0028,3110)[0].(0028,3010)[0].(0028,3006)=@16"},
       32767.5, 65535, false},
      {"ps_voi_lut8", "ct", {}, true,
       {"(0028,3110)[0].(0028,3010)[0].(0028,3002)=256\\0\\8", "(0028,3110)[0].(0028,3010)[0].(0028,3006)=@8"}, 127.5,
       255, true},
      // A rescale of the state's own: without VOI the window spans its output over every
      // stored value (the toolkit's "no VOI").
      {"ps_fractional_rescale", "ct", {}, true, {"(0028,1052)=10.7", "(0028,1053)=0.3"}, 10.55, 19660.5, false},
      {"ps_fractional_rescale_window", "ct", {}, true,
       {"(0028,1052)=10.7", "(0028,1053)=0.3", "(0028,3110)[0].(0028,1050)=250", "(0028,3110)[0].(0028,1051)=400"},
       250, 400, false},
      {"ps_window_new_drawing", "ct", {}, true, window40, 40, 400, false, false, true},
      {"ps_fractional_rescale_window_new_drawing", "ct", {}, true,
       {"(0028,1052)=10.7", "(0028,1053)=0.3", "(0028,3110)[0].(0028,1050)=250", "(0028,3110)[0].(0028,1051)=400"},
       250, 400, false, false, true, 1},
      // Presentation LUT tables after the window, and the two shapes on either polarity.
      {"ps_plut_square8", "ct", {}, true,
       with({"-e (2050,0020)", "(2050,0010)[0].(0028,3002)=256\\0\\8", "(2050,0010)[0].(0028,3006)=@square8"}), 40,
       400, false, false, false, 0, 2},
      {"ps_plut_root12", "ct", {}, true,
       with({"-e (2050,0020)", "(2050,0010)[0].(0028,3002)=4096\\0\\12", "(2050,0010)[0].(0028,3006)=@root12"}), 40,
       400, false, false, false, 0, 2},
      {"ps_plut_falling16", "ct", {}, true,
       with({"-e (2050,0020)", "(2050,0010)[0].(0028,3002)=4096\\0\\16", "(2050,0010)[0].(0028,3006)=@falling16"}),
       40, 400, false, true},
      {"ps_plut_table_without_voi", "ct", {}, true,
       {"-e (2050,0020)", "(2050,0010)[0].(0028,3002)=256\\0\\8", "(2050,0010)[0].(0028,3006)=@square8"}, -1024.5,
       65535, false, false, false, 0, 2},
      {"ps_identity_on_monochrome1", "ct", {"(0028,0004)=MONOCHROME1"}, true, with({"(2050,0020)=IDENTITY"}), 40, 400,
       false},
      {"ps_inverse_on_monochrome1", "ct", {"(0028,0004)=MONOCHROME1"}, true, with({"(2050,0020)=INVERSE"}), 40, 400,
       false, true},
      // A modality LUT of the state's own in place of the image's rescale.
      {"ps_modality_lut", "ct", {}, true,
       {"-e (0028,1052)", "-e (0028,1053)", "-e (0028,1054)", "(0028,3000)[0].(0028,3002)=4096\\0\\16",
        "(0028,3000)[0].(0028,3006)=@modality", "(0028,3110)[0].(0028,1050)=1100",
        "(0028,3110)[0].(0028,1051)=600"},
       1100, 600, false},
      {"ps_modality_lut_new_drawing", "ct", {}, true,
       {"-e (0028,1052)", "-e (0028,1053)", "-e (0028,1054)", "(0028,3000)[0].(0028,3002)=4096\\0\\16",
        "(0028,3000)[0].(0028,3006)=@modality", "(0028,3110)[0].(0028,1050)=1100",
        "(0028,3110)[0].(0028,1051)=600"},
       1100, 600, false, false, true},
      {"ps_rectangular_shutter", "ct", {}, true,
       with({"(0018,1600)=RECTANGULAR", "(0018,1602)=10", "(0018,1604)=50", "(0018,1606)=5", "(0018,1608)=40",
             "(0018,1622)=0"}),
       40, 400, false},
      {"ps_circular_shutter", "ct", {}, true,
       with({"(0018,1600)=CIRCULAR", "(0018,1610)=64\\64", "(0018,1612)=50", "(0018,1622)=65535"}), 40, 400, false},
      {"ps_polygonal_shutter", "ct", {}, true,
       with({"(0018,1600)=POLYGONAL", "(0018,1620)=10\\20\\100\\10\\110\\110\\30\\100", "(0018,1622)=0"}), 40, 400,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string imagePath = MakeImage(c);
    const std::string pgmPath = dir.File(std::string(c.name) + ".pgm");
    boost::shared_ptr<CGsps> state;
    if (c.state) {
      const std::string ps = dir.File(std::string(c.name) + "_ps.dcm");
      ASSERT_EQ(0, kxtest::RunProgram({"dcmpsmk", "-q", imagePath, ps}));
      std::vector<std::string> edits;
      for (const std::string& e : c.edits) {
        // "@16" / "@8": the LUT data of a ramp over 256 entries of that many bits.
        const size_t at = e.find("=@");
        if (at == std::string::npos) {
          edits.push_back(e);
          continue;
        }
        // LUT Data is OW: dcmodify reads its words in hexadecimal.
        const std::vector<int> table = LutData(e.substr(at + 2));
        ASSERT_FALSE(table.empty()) << e;
        std::string values;
        char word[8];
        for (size_t k = 0; k < table.size(); ++k) {
          std::snprintf(word, sizeof word, "%04x", table[k]);
          values.append(k ? "\\" : "").append(word);
        }
        edits.push_back(e.substr(0, at + 1) + values);
      }
      Modify(edits, ps);
      ASSERT_EQ(0, kxtest::RunProgram({"dcmp2pgm", "-q", "-p", ps, imagePath, pgmPath}));
      state = boost::shared_ptr<CGsps>(new Vwr_Gsps());
      ASSERT_TRUE(state->Load(ps.c_str()));
    } else {
      ASSERT_EQ(0, kxtest::RunProgram({"dcmj2pnm", "-q", "+Wi", "1", imagePath, pgmPath}));
    }
    viewertest::Pgm expected;
    ASSERT_TRUE(expected.Read(pgmPath));
    QImage reference(expected.grey.data(), expected.width, expected.height, expected.width, QImage::Format_Grayscale8);
    reference.save(QString::fromStdString(std::string(KX_TEST_OUTPUT_DIR) + "/cell_pixels_" + c.name + "_dcmtk.png"));

    CGLUT::InitNewDrawing(c.newDrawing);
    CVARNDefaultSerie series(nsModality::CT);
    series.SetSourceKind(viewer::KIND_SINGLE_FILE);
    auto* image = new CViewerImage(&series);
    ASSERT_TRUE(image->SetLocalFile(imagePath, 0));
    series.InsertImage(image);
    series.SetImageCount(series.GetImageCount());
    ASSERT_TRUE(series.LoadImage(image, viewer::FORMAT_OWN));
    ASSERT_TRUE(image->IsAvailable());
    if (state)
      image->SetPresentation(
          boost::make_shared<CGspsPresentation>(state, image->GetDefaultPresentation(), image->GetImageObject()));

    CUneImage* cell = ShowCell(series);
    CGWnd* wnd = cell->GetWnd();
    kxtest::SaveWindowPng(wnd->m_hWnd, KX_TEST_OUTPUT_DIR, std::string("cell_pixels_") + c.name);
    ASSERT_EQ(wnd->GetImageRect(), CRect(1, 1, N + 1, N + 1));

    // The window the cell shows, and the bound of the two formulas over it.
    auto* windowing = dynamic_cast<RPL_Windowing*>(cell->GetPipeline()->GetStageByType(RPL_TYPE_WINDOWING));
    ASSERT_NE(windowing, nullptr);
    const double centre = c.centre, width = c.width;
    EXPECT_EQ(windowing->GetFrom(), static_cast<int>(centre - width * 0.5)) << "the window's lower end";
    EXPECT_EQ(windowing->GetTo(), static_cast<int>(centre + width * 0.5)) << "the window's upper end";
    const int tolerance = FormulaBound(centre, width, c.halfStep, c.inverse, c.state) * c.gain + c.gain - 1 + c.wholeUnits;
    RecordProperty(std::string(c.name) + "_tolerance", tolerance);

    const int rotation = !state                                   ? 0
                         : state->getRotation() == DVPSR_90_deg  ? 90
                         : state->getRotation() == DVPSR_180_deg ? 180
                         : state->getRotation() == DVPSR_270_deg ? 270
                                                                 : 0;
    const bool flip = state && state->getFlip() != OFFalse;
    const bool shuttered = state && (state->haveShutter(DVPSU_rectangular) || state->haveShutter(DVPSU_circular) ||
                                     state->haveShutter(DVPSU_polygonal));
    const std::vector<uint32_t> px = kxtest::ClientPixels(wnd->m_hWnd);
    const int stride = N + 2;
    int differing = 0, worst = 0, shutterWrong = 0, compared = 0, near = 0, edgeWrong = 0;
    for (int y = 0; y < N; ++y) {
      for (int x = 0; x < N; ++x) {
        // The image pixel shown at (x, y): the turn, then the mirror of the turned picture.
        int u = flip ? N - 1 - x : x, v = y;
        int ix = u, iy = v;
        switch (rotation) {
          case 90: ix = v; iy = N - 1 - u; break;
          case 180: ix = N - 1 - u; iy = N - 1 - v; break;
          case 270: ix = N - 1 - v; iy = u; break;
          default: break;
        }
        int grey = 0;
        ASSERT_TRUE(viewertest::ToolkitPixel(expected, N, N, rotation, flip, ix, iy, grey));
        const uint32_t shown = px[static_cast<size_t>((y + 1) * stride + x + 1)];
        const int ours = static_cast<int>((shown >> 16) & 255);
        // The shutter's geometry to the pixel: a pixel is covered when its centre lies
        // outside the opening. Where the image itself shows the shutter's grey the two
        // cannot be told apart. Pixels within one pixel of a round or slanted edge are
        // counted apart as well (they show how the edge is drawn).
        bool edge = false;
        const int shutterGrey = state ? state->getShutterPresentationValue() >> 8 : -1;
        const bool covered = state && viewertest::Shuttered(*state, ix, iy, edge);
        const bool distinct = std::abs(grey - shutterGrey) > tolerance;
        near += edge;
        if (covered || (shuttered && distinct && ours == shutterGrey)) {
          const bool wrong = covered ? ours != shutterGrey : true;
          (edge ? edgeWrong : shutterWrong) += wrong;
          continue;
        }
        if (edge) continue;
        ++compared;
        const int diff = std::abs(ours - grey);
        worst = std::max(worst, diff);
        differing += diff > tolerance;
      }
    }
    EXPECT_EQ(shutterWrong, 0) << "pixels where the shutter's opening departs from its geometry";
    EXPECT_EQ(edgeWrong, 0) << "pixels at round or slanted shutter edges on the wrong side";
    EXPECT_EQ(differing, 0) << "pixels more than " << tolerance << " grey levels from the toolkit's (worst " << worst
                            << ") of " << compared;
    EXPECT_LE(worst, tolerance);
    KxPrintfC("%-28s window %g/%g: tolerance %d, worst %d over %d pixels; %d of %d at shutter edges drawn across\n",
                c.name, centre, width, tolerance, worst, compared, edgeWrong, near);
    view.cells.clear();
    view.series = nullptr;
    CGLUT::InitNewDrawing(false);
  }
}

// The rectangular shutter at other zooms than 1:1: the cell fitted to 3, 2, 1.5, 1 and 0.5
// times the image. A pixel of the cell is covered when the image point under its centre
// lies outside the opening; pixels that the opening's edge crosses are not counted.
TEST_F(CellPixelsTest, TheRectangularShutterKeepsItsGeometryAtEveryZoom) {
  const Case c{"zoomed_rectangular_shutter", "ct", {}, true, {}, 40, 400, false};
  const std::string imagePath = MakeImage(c);
  const std::string ps = dir.File("zoomed_rectangular_shutter_ps.dcm");
  ASSERT_EQ(0, kxtest::RunProgram({"dcmpsmk", "-q", imagePath, ps}));
  // A grey shutter, told apart from the window's black and white.
  Modify({"(0028,3110)[0].(0028,1050)=40", "(0028,3110)[0].(0028,1051)=400", "(0018,1600)=RECTANGULAR",
          "(0018,1602)=10", "(0018,1604)=50", "(0018,1606)=5", "(0018,1608)=40", "(0018,1622)=30000"},
         ps);
  const std::string pgmPath = dir.File("zoomed_rectangular_shutter_open.pgm");
  viewertest::Pgm open;  // the toolkit's picture of the image without the shutter
  {
    const std::string plain = dir.File("zoomed_rectangular_shutter_plain.dcm");
    ASSERT_EQ(0, kxtest::RunProgram({"dcmpsmk", "-q", imagePath, plain}));
    Modify({"(0028,3110)[0].(0028,1050)=40", "(0028,3110)[0].(0028,1051)=400"}, plain);
    ASSERT_EQ(0, kxtest::RunProgram({"dcmp2pgm", "-q", "-p", plain, imagePath, pgmPath}));
    ASSERT_TRUE(open.Read(pgmPath));
  }
  boost::shared_ptr<CGsps> state(new Vwr_Gsps());
  ASSERT_TRUE(state->Load(ps.c_str()));
  ASSERT_TRUE(state->haveShutter(DVPSU_rectangular));
  const int shutterGrey = state->getShutterPresentationValue() >> 8;
  // The opening in image coordinates, 0-based and continuous: columns LV - 1 .. RV, rows
  // UH - 1 .. LH.
  const double left = state->getRectShutterLV() - 1.0, right = state->getRectShutterRV();
  const double top = state->getRectShutterUH() - 1.0, bottom = state->getRectShutterLH();

  CVARNDefaultSerie series(nsModality::CT);
  series.SetSourceKind(viewer::KIND_SINGLE_FILE);
  auto* image = new CViewerImage(&series);
  ASSERT_TRUE(image->SetLocalFile(imagePath, 0));
  series.InsertImage(image);
  series.SetImageCount(series.GetImageCount());
  ASSERT_TRUE(series.LoadImage(image, viewer::FORMAT_OWN));
  image->SetPresentation(
      boost::make_shared<CGspsPresentation>(state, image->GetDefaultPresentation(), image->GetImageObject()));

  for (const double zoom : {3.0, 2.0, 1.5, 1.0, 0.5}) {
    SCOPED_TRACE(zoom);
    const int size = static_cast<int>(N * zoom);
    CUneImage* cell = ShowCell(series, size);
    CGWnd* wnd = cell->GetWnd();
    const std::string name = "cell_pixels_zoomed_rectangular_shutter_" + std::to_string(static_cast<int>(zoom * 10));
    kxtest::SaveWindowPng(wnd->m_hWnd, KX_TEST_OUTPUT_DIR, name);
    const CRect rect = wnd->GetImageRect();
    ASSERT_EQ(rect.Width(), size);
    const TI_Mat toImage = wnd->GetImageToScreen().Inv2D();
    const std::vector<uint32_t> px = kxtest::ClientPixels(wnd->m_hWnd);
    const int stride = size + 2;
    const double margin = 0.5 / zoom - 1e-4;  // half a cell pixel in image units
    int covered = 0, open_ = 0, wrong = 0, wrongCovered = 0, crossed = 0;
    for (int y = 0; y < rect.Height(); ++y) {
      for (int x = 0; x < rect.Width(); ++x) {
        const TI_3Vec at = TI_3Vec(x + 0.5f, y + 0.5f, 0.0f) * toImage;
        const double dx = std::min(std::fabs(at.x - left), std::fabs(at.x - right));
        const double dy = std::min(std::fabs(at.y - top), std::fabs(at.y - bottom));
        const bool outside = at.x < left || at.x > right || at.y < top || at.y > bottom;
        if (at.x < 0 || at.y < 0 || at.x >= N || at.y >= N) continue;
        // Pixels that a line of the opening's edges crosses are not counted.
        if (dx < margin || dy < margin) {
          ++crossed;
          continue;
        }
        const uint32_t shown = px[static_cast<size_t>((rect.top + y) * stride + rect.left + x)];
        const int ours = static_cast<int>((shown >> 16) & 255);
        if (outside) {
          ++covered;
          wrongCovered += ours != shutterGrey;
          continue;
        }
        // Open: the image shows, wherever the image around the point lies wholly above or
        // below the shutter's grey (the zoom's interpolation cannot reach it).
        int above = 0, below = 0;
        for (int v = -1; v <= 1; ++v)
          for (int u = -1; u <= 1; ++u) {
            const int ix = std::clamp(static_cast<int>(at.x) + u, 0, N - 1);
            const int iy = std::clamp(static_cast<int>(at.y) + v, 0, N - 1);
            const int g = open.grey[static_cast<size_t>(iy * N + ix)];
            above += g > shutterGrey + 3;
            below += g < shutterGrey - 3;
          }
        if (above != 9 && below != 9) continue;
        ++open_;
        wrong += ours == shutterGrey;
      }
    }
    EXPECT_GT(covered, size * size / 2) << "the shutter covers most of the cell";
    EXPECT_GT(open_, size * size / 20) << "the opening shows the image";
    EXPECT_EQ(wrongCovered, 0) << "covered pixels that show the image";
    EXPECT_EQ(wrong, 0) << "open pixels that show the shutter";
    KxPrintfC("zoom %.1f: %d covered (%d wrong), %d open (%d wrong), %d on the edges\n", zoom, covered, wrongCovered,
              open_, wrong, crossed);
    view.cells.clear();
  }
  view.series = nullptr;
}

}  // namespace
