// The cardiac tools in the started application, driven by scripted mouse clicks on the
// view over a synthetic angiogram (DCMTK's dump2dcm): two clicks on the catheter and the
// calibration dialog set the pixel size; two clicks on the vessel trace its stenosis and
// give its diameters; seed clicks on both frames of the ventricle give the ejection
// fraction; control points of a ventricle contour are removed and dragged. The analysis
// commands and their button states follow. Each result leaves a picture.
#include "StartedFrameFixture.h"

#include <koltoxu/CinePlayer.h>
#include <koltoxu/SmallDialogs.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <film/CFilmComposeurDlg.h>
#include <film/CImageBox.h>

#include <presentation/CalibrationIds.h>
#include <presentation/CTextResult.h>
#include <presentation/CardioGraphs.h>
#include <presentation/CardioParams.h>

#include <heartkit/CAR_CalibManager.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>
#include <rastercore/TI_Mat.h>
#include <settings/LayoutPresets.h>
#include <testsupport/Angiogram.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <win32/cnumbers.h>
#include <win32/messagebox.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

std::vector<std::array<std::string, 3>> KxCardiacResultLines(ICardioResultImage* result);

namespace {

using kxtest::Angiogram;

// The notification a push button sends its dialog when pressed.
void PressButton(HWND dialog, int id) {
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The value shown on the result line whose label holds `label` ("" when none).
std::string ResultValue(CViewerImage* image, const std::string& label) {
  for (const auto& line : KxCardiacResultLines(image->GetCardioResult()))
    if (line[0].find(label) != std::string::npos) return line[1];
  return "";
}

class CardiacToolsTest : public StartedFrameFixture {
 public:
  CardiacToolsTest() : StartedFrameFixture("kx-cardiac-tools") {}
  void SetUp() override {
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    RouteThroughTheApplication();
    // The calibration and height-and-weight dialogs are run modally by the view.
    script = std::make_unique<FrameDialogScript>(frame);
    ASSERT_TRUE(script->Started());
  }
  void TearDown() override {
    script.reset();
    StartedFrameFixture::TearDown();
  }

  // The angiogram alone, shown in one cell once loaded.
  void OpenAngiogram(const std::string& pixelAspect = "") {
    const std::string path = m_files.File("angio" + std::to_string(++m_count) + ".dcm");
    ASSERT_TRUE(Angiogram::Write(path, "1.2.826.0.1.3680043.9.7433.43." + std::to_string(m_count), pixelAspect));
    ASSERT_TRUE(doc->OpenFile(path));
    source = path;
    kxtest::PumpMessages();
    ASSERT_NE(ActiveView(), nullptr);
    ASSERT_TRUE(Wait([&] { return view->GetActiveImage(true) != nullptr; }));
    image = view->GetActiveImage(true);
    ASSERT_EQ(image->GetFrameCount(), Angiogram::kFrames);
    ASSERT_TRUE(view->GetCurrentSerie()->IsXASerie());
    Render();
  }

  // The point of the active cell's window over an image pixel (window client coordinates).
  POINT WndPointOf(double x, double y) const {
    CGWnd* wnd = view->GetActiveWnd();
    const TI_3Vec s = TI_3Vec(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f, 0.0f) *
                      wnd->GetImageToScreen();
    const CPoint client =
        wnd->ImageRectToClient(CPoint(static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y))));
    return POINT{client.x, client.y};
  }
  // The same in view coordinates.
  POINT ViewPointOf(double x, double y) const {
    POINT p = WndPointOf(x, y);
    ::MapWindowPoints(view->GetActiveWnd()->m_hWnd, view->m_hWnd, &p, 1);
    return p;
  }

  // A click on the view over an image pixel, after the double-click time since the last.
  void ClickPixel(double x, double y) {
    WaitBeforePress();
    const POINT p = ViewPointOf(x, y);
    kxtest::MouseMove(view->m_hWnd, p);
    kxtest::MousePress(view->m_hWnd, p);
    kxtest::MouseRelease(view->m_hWnd, p);
    kxtest::PumpMessages();
    PressDone();
  }

  // A press whose first message makes a tool read the queue itself: `queued` is posted to
  // the cell's window as the press arrives, so that the tool's own loop finds it.
  void PressWithQueued(double x, double y, const std::vector<MSG>& queued, const std::vector<POINT>& moves = {},
                       POINT release = {-1, -1}) {
    WaitBeforePress();
    CGWnd* wnd = view->GetActiveWnd();
    const UINT trigger = moves.empty() ? WM_LBUTTONDOWN : WM_MOUSEMOVE;
    bool armed = true, pressed = false;
    kxtest::SetPumpFilter([&](MSG& m) {
      if (m.message == WM_LBUTTONDOWN) pressed = true;
      if (armed && pressed && m.message == trigger && (trigger == WM_LBUTTONDOWN || (m.wParam & MK_LBUTTON))) {
        armed = false;
        for (const MSG& q : queued) ::PostMessageA(q.hwnd ? q.hwnd : wnd->m_hWnd, q.message, q.wParam, q.lParam);
      }
      return KxTestApplication().PreTranslateMessage(&m) != FALSE;
    });
    const POINT p = ViewPointOf(x, y);
    kxtest::MouseMove(view->m_hWnd, p);
    kxtest::MousePress(view->m_hWnd, p);
    for (const POINT& move : moves) kxtest::MouseMove(view->m_hWnd, move);
    kxtest::MouseRelease(view->m_hWnd, release.x >= 0 ? release : (moves.empty() ? p : moves.back()));
    kxtest::PumpMessages();
    kxtest::SetPumpFilter([](MSG& m) { return KxTestApplication().PreTranslateMessage(&m) != FALSE; });
    PressDone();
  }

  static MSG Message(UINT message, WPARAM wParam, POINT p) {
    MSG m{};
    m.message = message;
    m.wParam = wParam;
    m.lParam = MAKELPARAM(p.x, p.y);
    return m;
  }

  CViewerImage* image = nullptr;
  std::string source;  // the angiogram's file
  int m_count = 0;
  std::unique_ptr<FrameDialogScript> script;
};

// Two clicks on the catheter trace its walls; the calibration dialog turns its measured
// width and the catheter's size in French units into the pixel size of the image. Escape
// after the first click leaves only its cross.
TEST_F(CardiacToolsTest, CatheterCalibrationSetsThePixelSize) {
  OpenAngiogram();
  CQCAParam& c = image->GetCalibrationParam();
  auto manager = image->GetCalibManager();
  ASSERT_NE(manager, nullptr);
  Command(16062);
  ASSERT_EQ(SelectedMode(), 37);
  // The view never enables the calibration buttons; the command selects the mode all the same.
  EXPECT_EQ(ButtonState(16062), std::make_pair(false, 0));

  // Escape after the first click: the cross stays, no second point.
  PressWithQueued(80, Angiogram::kCatheterY, {Message(WM_KEYDOWN, 27, POINT{0, 0})});
  EXPECT_EQ(c.state, 1);
  EXPECT_EQ(manager->GetElementsNumber(), 1) << "only the cross";
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(KxTestApplication().GetInteraction().workingMode(), 0);
  SavePicture("koltoxu_cardiac_calibration_cross");

  // The second press inside the image traces the catheter between the two points. A
  // worker's report that arrives meanwhile is not lost: the frame still handles it.
  MSG report = Message(UM_IMAGES_ARRIVED, 0, POINT{0, 0});
  report.hwnd = frame->m_hWnd;
  const int loadedUpdates = view->GetCounters().updateLoadedCases;
  PressWithQueued(80, Angiogram::kCatheterY,
                  {report, Message(WM_LBUTTONDOWN, MK_LBUTTON, WndPointOf(300, Angiogram::kCatheterY)),
                   Message(WM_LBUTTONUP, 0, WndPointOf(300, Angiogram::kCatheterY))});
  EXPECT_GT(view->GetCounters().updateLoadedCases, loadedUpdates) << "the report reached the view";
  ASSERT_EQ(c.state, 2);
  EXPECT_EQ(c.contourFrame, 0);
  EXPECT_EQ(manager->GetElementsNumber(), 2) << "the two catheter walls replace the cross";
  const float width = image->GetCatheterWidth();
  EXPECT_NEAR(width, 2.0 * Angiogram::kCatheterHalfWidth, 1.5) << "the catheter is 10 pixels wide";
  SavePicture("koltoxu_cardiac_calibration_catheter");

  // "Valid Calibration" with a 6 French catheter (2 mm): the dialog gives 2 / width.
  HWND seen = nullptr;
  std::string result;
  script->steps = {[&](HWND dialog) {
    seen = dialog;
    ::SetDlgItemTextA(dialog, IDC_CAL_CATHETER_SIZE, "6");
    kxtest::PumpMessages();
    result = ItemText(dialog, IDC_CAL_RESULT);
    ClickDialogItem(dialog, IDOK);
  }};
  Command(16091);
  ASSERT_NE(seen, nullptr) << "the calibration dialog did not open";
  EXPECT_TRUE(script->steps.empty());
  const float expected = 6.0f / width / 3.0f;
  CParametresImage* state = image->GetDisplayState();
  ASSERT_NE(state, nullptr);
  EXPECT_NEAR(state->GetPixelSpacing(), expected, 1e-5f);
  EXPECT_NEAR(state->GetPixelSpacing(), 0.2f, 0.03f) << "2 mm over about 10 pixels";
  EXPECT_NEAR(image->GetImageObject()->GetXPixelSize(), expected, 1e-5f);
  EXPECT_NEAR(KxAtofC(result.c_str()), expected, 1e-3f) << "the dialog showed the result";
  EXPECT_NEAR(CVARNViewerView::GetLastCalibration(), expected, 1e-6f);
  EXPECT_EQ(SelectedMode(), 0) << "the calibration ends the mode";
  EXPECT_EQ(manager->GetElementsNumber(), 0) << "the calibration elements go";
  SavePicture("koltoxu_cardiac_calibrated");
}

// Two clicks in mode 30 trace the vessel between them and measure its narrowing: with a
// pixel size the result text gives the diameters in millimetres. A third click starts a
// new analysis; switching the analysis on returns the mode to 0.
TEST_F(CardiacToolsTest, TwoClicksTraceAStenosisAndGiveItsDiameters) {
  OpenAngiogram();
  const float pixel = 0.2f;
  image->SetCalibratedPixelSize(pixel);
  CQCAParam& q = image->GetQCAParam();
  EXPECT_EQ(ButtonState(1380), std::make_pair(true, 0));
  EXPECT_FALSE(ButtonState(16040).first) << "no stenosis yet";
  Command(1380);
  ASSERT_EQ(SelectedMode(), 30);
  EXPECT_EQ(ButtonState(1380), std::make_pair(true, 1));

  ClickPixel(60, Angiogram::VesselCentre(60));
  EXPECT_EQ(q.state, 1);
  EXPECT_NEAR(q.startPoint.x, 60, 1);
  EXPECT_NEAR(q.startPoint.y, Angiogram::VesselCentre(60), 1);
  ClickPixel(320, Angiogram::VesselCentre(320));
  ASSERT_EQ(q.state, 2);
  ASSERT_GT(q.wall1.VertexCount(), 50);
  ASSERT_GT(q.wall2.VertexCount(), 50);
  ASSERT_GT(q.centreLine.VertexCount(), 50);
  EXPECT_GT(q.profile.GetFLen(), 0) << "the result graph draws the profile's smoothed copy";
  EXPECT_TRUE(image->IsStenosisShown());
  // The narrowest place lies at the stenosis.
  const int n = q.centreLine.VertexCount();
  ASSERT_GE(q.positions[3], 0);
  ASSERT_LT(q.positions[3], n);
  EXPECT_NEAR(q.centreLine.X(q.positions[3]), Angiogram::kStenosisX, 12);
  // The reference walls run through the narrowing as wide as the vessel beside it.
  ASSERT_GT(q.referenceWall1.VertexCount(), 0);
  ASSERT_GT(q.referenceWall2.VertexCount(), 0);
  auto yAt = [](const TI_List& wall, double x) {
    int best = 0;
    for (int i = 1; i < wall.VertexCount(); ++i)
      if (std::fabs(wall.X(i) - x) < std::fabs(wall.X(best) - x)) best = i;
    return static_cast<double>(wall.Y(best));
  };
  const double x = Angiogram::kStenosisX;
  EXPECT_NEAR(std::fabs(yAt(q.referenceWall1, x) - yAt(q.referenceWall2, x)), 2 * Angiogram::kVesselHalfWidth, 3)
      << "the healthy width through the narrowing";
  EXPECT_NEAR(std::fabs(yAt(q.wall1, x) - yAt(q.wall2, x)), 2 * Angiogram::kStenosisHalfWidth, 3)
      << "the walls themselves narrow";

  // The analysis on: the mode returns to 0 and the results show beside the image.
  EXPECT_EQ(ButtonState(16040), std::make_pair(true, 0));
  Command(16040);
  EXPECT_EQ(SelectedMode(), 0);
  EXPECT_TRUE(image->IsQCAActive());
  EXPECT_EQ(ButtonState(16040), std::make_pair(true, 1));
  Render();
  ASSERT_TRUE(Wait([&] { return !ResultValue(image, "MLD").empty(); }, 10)) << "the result text";
  CGWnd* wnd = view->GetActiveWnd();
  EXPECT_TRUE(wnd->IsGraphShown());
  EXPECT_TRUE(wnd->IsTextShown());
  const double mld = KxAtofC(ResultValue(image, "MLD").c_str());
  const double reference = KxAtofC(ResultValue(image, "Reference Diameter").c_str());
  const int percent = std::stoi(ResultValue(image, "Stenosis Diameter"));
  // The vessel is 14 pixels wide, 6 at the stenosis (one pixel of soft edge each side).
  EXPECT_NEAR(mld, 2 * Angiogram::kStenosisHalfWidth * pixel, 2 * pixel);
  EXPECT_NEAR(reference, 2 * Angiogram::kVesselHalfWidth * pixel, 2 * pixel);
  EXPECT_NEAR(percent, 100.0 * (1.0 - Angiogram::kStenosisHalfWidth / Angiogram::kVesselHalfWidth), 10);
  EXPECT_EQ(percent, static_cast<int>(100.0 - 100.0 * mld / reference + 0.5)) << "as the two diameters give it";
  SavePicture("koltoxu_cardiac_stenosis");

  // The stenosis area and the zoom on the stenosis.
  Command(16054);
  EXPECT_TRUE(image->IsStenosisAreaShown());
  EXPECT_EQ(ButtonState(16054), std::make_pair(true, 1));
  Command(16035);
  Render();
  EXPECT_EQ(image->GetDisplayState()->GetZoomType(), 3) << "fit to the analysed region";
  SavePicture("koltoxu_cardiac_stenosis_zoomed");
  Command(16035);
  Render();
  EXPECT_EQ(image->GetDisplayState()->GetZoomType(), 0) << "and back";

  // The contour is defined again only with the analysis off; switching the stenosis area
  // off meanwhile ends the definition.
  EXPECT_FALSE(ButtonState(1380).first) << "the analysis is on";
  Command(16040);
  EXPECT_FALSE(image->IsQCAActive());
  Command(1380);
  ASSERT_EQ(SelectedMode(), 30);
  EXPECT_EQ(q.state, 2);
  Command(16054);
  EXPECT_FALSE(image->IsStenosisAreaShown());
  EXPECT_EQ(SelectedMode(), 0);

  // A third click in mode 30 starts a new analysis from its point.
  Command(1380);
  ASSERT_EQ(SelectedMode(), 30);
  ClickPixel(100, Angiogram::VesselCentre(100));
  EXPECT_EQ(q.state, 1);
  EXPECT_NEAR(q.startPoint.x, 100, 1);
  EXPECT_EQ(q.wall1.VertexCount(), 0);
  EXPECT_FALSE(ButtonState(16054).first) << "no stenosis to show";
  ClickPixel(280, Angiogram::VesselCentre(280));
  ASSERT_EQ(q.state, 2);
  EXPECT_GT(q.wall1.VertexCount(), 50);

  // The reset ends everything and fits the image again.
  Command(16035);
  ASSERT_EQ(image->GetDisplayState()->GetZoomType(), 3);
  Command(1388);
  EXPECT_EQ(q.state, 0);
  EXPECT_FALSE(image->IsQCAActive());
  EXPECT_EQ(image->GetDisplayState()->GetZoomType(), 0);
}

// The pixels of a bitmap drawn by the film composer (its rows run from the bottom up).
QImage ImageOf(CGBitmap& bitmap) {
  QImage out(bitmap.GetWidth(), bitmap.GetHeight(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap.GetHeight(); ++y)
    for (int x = 0; x < bitmap.GetWidth(); ++x) {
      const unsigned char* p = bitmap.GetData() + (bitmap.GetHeight() - 1 - y) * bitmap.GetNBytesPerLine() + 3 * x;
      out.setPixel(x, y, qRgb(p[2], p[1], p[0]));
    }
  return out;
}

// The pixels of rows [top, bottom) that differ from the background colour.
int DrawnPixels(const QImage& image, int top, int bottom, QRgb background) {
  int drawn = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < image.width(); ++x) drawn += (image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF) ? 1 : 0;
  return drawn;
}

// The active image sent to the emptied composer as one cell with its cardiac results, drawn
// at side x side on the film's black and white backgrounds; the pair is saved as `picture`.
// The graph covers at most `graphCover` of its strip (curves little, filled bars more).
struct ResultCell {
  CFilmComposeurDlg* composer = nullptr;
  CImageBox* cell = nullptr;
  QImage black, white;
  static constexpr int side = 400;

  QImage Draw(bool white) const {
    composer->m_whiteBackground = white;
    CGBitmap bitmap;
    EXPECT_TRUE(bitmap.SetSize(side, side, 24, false, 0, 0));
    bitmap.SetBackgroundColor(white ? 255 : 0);
    bitmap.Clear();
    composer->RenderCellToBitmap(CFilmComposeurDlg::kPreview, cell, bitmap, 0, 0, side, side);
    composer->m_whiteBackground = false;
    return ImageOf(bitmap);
  }
};

void SendToFilmWithResults(CVARNViewerView* view, const char* picture, double graphCover, ResultCell& out) {
  out.composer = KxTestApplication().GetFilmComposer();
  ASSERT_NE(out.composer, nullptr);
  out.composer->ClearFilm();
  view->SendCaseToFilmComposer(view->GetActiveCaseIndex(), false);
  ASSERT_EQ(out.composer->GetImageCount(), 1);
  out.cell = out.composer->GetCell(0);
  ASSERT_TRUE(out.cell->HasCardiacResults()) << "the viewer handed its results over";
  out.black = out.Draw(false);
  out.white = out.Draw(true);
  const int side = ResultCell::side;
  QImage both(2 * side + 10, side, QImage::Format_RGB32);
  both.fill(qRgb(128, 128, 128));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      both.setPixel(x, y, out.black.pixel(x, y));
      both.setPixel(side + 10 + x, y, out.white.pixel(x, y));
    }
  both.save(QString::fromStdString(std::string(KX_TEST_OUTPUT_DIR) + "/" + picture + ".png"));

  // The image in the upper half, the graph in [200, 300), the text in [300, 400): each
  // strip holds drawing on the film's background, which fills the rest of it.
  struct Band {
    const char* what;
    int top, bottom;
    double cover;  // the largest share of the band drawn on
  } bands[] = {{"image", 0, side / 2, 1.0}, {"graph", side / 2, 3 * side / 4, graphCover},
               {"text", 3 * side / 4, side, 0.5}};
  for (const Band& band : bands) {
    const int area = side * (band.bottom - band.top);
    for (const auto& [image, background] :
         {std::make_pair(&out.black, qRgb(0, 0, 0)), std::make_pair(&out.white, qRgb(255, 255, 255))}) {
      const int drawn = DrawnPixels(*image, band.top, band.bottom, background);
      EXPECT_GT(drawn, area / 200) << picture << ": " << band.what << " drawn";
      if (band.cover < 1.0) {
        EXPECT_LT(drawn, band.cover * area) << picture << ": " << band.what << " stands on the film's background";
      }
    }
  }
  // The graph's curves and the text's lines are not the same picture.
  EXPECT_FALSE(out.black.copy(0, side / 2, side, side / 4) == out.black.copy(0, 3 * side / 4, side, side / 4))
      << picture;
}

// The cell saved as DICOM into `folder`: a Secondary Capture, valid for dciodvfy but for
// what the source image (`source`) lacks already, whose pixels are the cell's picture with
// its graph and text strips.
void ExpectSavedAsSecondaryCaptureWithStrips(CFilmComposeurDlg* composer, const std::string& folder,
                                             const char* name, const std::string& source) {
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  ASSERT_EQ(composer->ExportCellsAsDicom(folder, name), 1);
  const std::string path = composer->ExportFileName(folder, name, 0, ".dcm");
  if (kxtest::OnPath("dciodvfy")) {
    const std::set<std::string> before = kxtest::DciodvfyErrors(source);
    for (const std::string& e : kxtest::DciodvfyErrors(path)) EXPECT_TRUE(before.count(e)) << name << ": " << e;
  }
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(path.c_str()).good());
  DcmDataset* d = file.getDataset();
  OFString sopClass;
  d->findAndGetOFString(DCM_SOPClassUID, sopClass);
  EXPECT_EQ(std::string(sopClass.c_str()), UID_SecondaryCaptureImageStorage) << name;
  Uint16 rows = 0, columns = 0;
  d->findAndGetUint16(DCM_Rows, rows);
  d->findAndGetUint16(DCM_Columns, columns);
  ASSERT_GE(rows, 1024) << name;
  ASSERT_GE(columns, 768) << name;
  const Uint8* pixels = nullptr;
  ASSERT_TRUE(d->findAndGetUint8Array(DCM_PixelData, pixels).good()) << name;
  QImage saved(columns, rows, QImage::Format_RGB32);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      const Uint8* p = pixels + 3 * (static_cast<size_t>(y) * columns + x);
      saved.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    }
  EXPECT_GT(DrawnPixels(saved, rows / 2, 3 * rows / 4, qRgb(0, 0, 0)), columns * rows / 800) << name << ": the graph";
  EXPECT_GT(DrawnPixels(saved, 3 * rows / 4, rows, qRgb(0, 0, 0)), columns * rows / 800) << name << ": the text";
}

// A cell sent to the film composer with its stenosis analysis carries the results: the
// film cell shows the image in its upper half, the result graph and the result text below
// it (a quarter of the cell each), on the film's background; they are the cell's own
// copies, which the viewer's later reset leaves whole. Saved as DICOM the cell is a
// Secondary Capture of that picture. Pictures: koltoxu_film_cardiac_cell.png (black and
// white backgrounds).
TEST_F(CardiacToolsTest, AStenosisSentToTheFilmShowsItsResultStrips) {
  OpenAngiogram();
  image->SetCalibratedPixelSize(0.2f);
  Command(1380);
  ClickPixel(60, Angiogram::VesselCentre(60));
  ClickPixel(320, Angiogram::VesselCentre(320));
  ASSERT_EQ(image->GetQCAParam().state, 2);
  Command(16040);
  Render();
  ASSERT_TRUE(Wait([&] { return !ResultValue(image, "MLD").empty(); }, 10)) << "the result text";

  ResultCell film;
  SendToFilmWithResults(view, "koltoxu_film_cardiac_cell", 0.5, film);
  if (HasFatalFailure()) return;
  EXPECT_NE(dynamic_cast<const CQCAGraph*>(film.cell->GetGraph()), nullptr) << "the stenosis graph";

  // The viewer's reset of its analysis leaves the film's copies alone.
  Command(1388);
  ASSERT_EQ(image->GetQCAParam().state, 0);
  EXPECT_TRUE(film.Draw(false) == film.black) << "the film cell keeps its own results";

  ExpectSavedAsSecondaryCaptureWithStrips(film.composer, m_files.File("cardiac-save"), "qca", source);
  film.composer->ClearFilm();
}

// The ventriculography's route to the film: the contours of both frames traced by seed
// clicks and the analysis on, the image sent to the composer gives a cell with the
// ventriculography's graph and result text (the ejection fraction), drawn in their strips
// below the image on both backgrounds; deleting the viewer's systole afterwards leaves the
// film's copies alone; saved as DICOM the cell is a Secondary Capture with the strips.
// Picture: koltoxu_film_ventriculography_cell.png (black and white backgrounds).
TEST_F(CardiacToolsTest, AVentriculographySentToTheFilmShowsItsResultStrips) {
  OpenAngiogram();
  image->SetCalibratedPixelSize(0.2f);
  CVGParam& vg = image->GetVGParam();
  const double angles[] = {0.6, 1.7, M_PI, 4.6, 5.7};
  auto traceFrame = [&](int frame, UINT command) {
    Command(command);
    for (double angle : angles) {
      int x = 0, y = 0;
      Angiogram::VentriclePoint(frame, angle, x, y);
      ClickPixel(x, y);
    }
  };
  traceFrame(0, ID_VG_DIASTOLE_AUTO);
  ASSERT_GT(vg.diastoleVolume, 0.0f);
  view->OnNextImage(false);
  kxtest::PumpMessages();
  ASSERT_EQ(image->GetCurrentFrame(), 1);
  traceFrame(1, ID_VG_SYSTOLE_AUTO);
  ASSERT_GT(vg.systoleVolume, 0.0f);
  Command(1390);
  ASSERT_TRUE(image->IsVGActive());
  Render();
  ASSERT_TRUE(Wait([&] { return !ResultValue(image, "Ejection Fraction").empty(); }, 10)) << "the result text";
  Command(16053);  // the wall motion: the graph's bars
  ASSERT_TRUE(image->IsWallMotionActive());
  Render();

  ResultCell film;
  SendToFilmWithResults(view, "koltoxu_film_ventriculography_cell", 0.75, film);
  if (HasFatalFailure()) return;
  EXPECT_NE(dynamic_cast<const CVGGraph*>(film.cell->GetGraph()), nullptr) << "the ventriculography's graph";
  ASSERT_NE(film.cell->GetTextResult(), nullptr);
  EXPECT_GT(film.cell->GetTextResult()->lines.GetSize(), 0);

  // The viewer's systole deleted: the film keeps its own results.
  Command(ID_VG_DELETE_SYSTOLE);
  kxtest::PumpMessages();
  EXPECT_EQ(vg.systoleSeeds.VertexCount(), 0) << "the viewer's systole is gone";
  EXPECT_TRUE(film.Draw(false) == film.black) << "the film cell keeps its own results";

  ExpectSavedAsSecondaryCaptureWithStrips(film.composer, m_files.File("ventriculography-save"), "vg", source);
  film.composer->ClearFilm();
}

// After the trace, a click in mode 31 makes the nearer wall pass through it; a click in
// mode 32 on a wall pushes that wall away from it. The narrowing is measured again.
TEST_F(CardiacToolsTest, WallEditsFollowTheClicks) {
  OpenAngiogram();
  CQCAParam& q = image->GetQCAParam();
  Command(1380);
  ClickPixel(60, Angiogram::VesselCentre(60));
  ClickPixel(320, Angiogram::VesselCentre(320));
  ASSERT_EQ(q.state, 2);
  ASSERT_GT(q.wall1.VertexCount(), 50);
  auto nearest = [&](double x, double y) {
    double best = 1e9;
    for (const TI_List* wall : {&q.wall1, &q.wall2})
      for (int i = 0; i < wall->VertexCount(); ++i)
        best = std::min(best, std::hypot(wall->X(i) - x, wall->Y(i) - y));
    return best;
  };
  // Five pixels below the lower wall, away from the narrowing.
  const double ix = 110, iy = std::floor(Angiogram::VesselCentre(110) + Angiogram::kVesselHalfWidth + 5);
  ASSERT_GT(nearest(ix, iy), 3.0);
  Command(1382);
  ASSERT_EQ(SelectedMode(), 31);
  EXPECT_EQ(ButtonState(1382), std::make_pair(true, 1));
  ClickPixel(ix, iy);
  EXPECT_LE(nearest(ix, iy), 2.0) << "the lower wall runs through the added point";
  EXPECT_GT(q.centreLine.VertexCount(), 50) << "measured again";
  SavePicture("koltoxu_cardiac_wall_point_added");

  // A click on the upper wall beyond the narrowing pushes it away.
  const double ex = 270, ey = std::floor(Angiogram::VesselCentre(270) - Angiogram::kVesselHalfWidth);
  const double before = nearest(ex, ey);
  ASSERT_LE(before, 2.0);
  Command(1384);
  ASSERT_EQ(SelectedMode(), 32);
  ClickPixel(ex, ey);
  EXPECT_GT(nearest(ex, ey), before) << "the wall left the excluded place";
  EXPECT_GT(q.centreLine.VertexCount(), 50);
  EXPECT_EQ(q.state, 2);
}

// Seed clicks round the ventricle on the end-diastolic and the end-systolic frame trace both
// contours (the third click traces); their volumes give the ejection fraction. A click on a
// seed removes it and traces again.
TEST_F(CardiacToolsTest, SeedClicksGiveAnEjectionFraction) {
  OpenAngiogram();
  CVGParam& vg = image->GetVGParam();
  const double angles[] = {0.6, 1.7, M_PI, 4.6, 5.7};
  auto clickBorder = [&](int frame, int k) {
    int x = 0, y = 0;
    Angiogram::VentriclePoint(frame, angles[k], x, y);
    ClickPixel(x, y);
  };

  // End-diastole on frame 0.
  ASSERT_EQ(image->GetCurrentFrame(), 0);
  Command(ID_VG_DIASTOLE_AUTO);
  ASSERT_EQ(SelectedMode(), 36);
  clickBorder(0, 0);
  EXPECT_EQ(vg.diastoleState, 1);
  clickBorder(0, 1);
  EXPECT_EQ(vg.diastoleState, 2);
  EXPECT_EQ(vg.diastoleContour.VertexCount(), 0) << "two seeds trace nothing";
  clickBorder(0, 2);
  EXPECT_EQ(vg.diastoleState, 4) << "the third seed traces";
  EXPECT_GT(vg.diastoleContour.VertexCount(), 20);
  clickBorder(0, 3);
  clickBorder(0, 4);
  ASSERT_EQ(vg.diastoleSeeds.VertexCount(), 5);
  ASSERT_GT(vg.diastoleVolume, 0.0f);
  EXPECT_EQ(vg.diastoleSplineFrame, 0);

  // End-systole on frame 1.
  view->OnNextImage(false);
  kxtest::PumpMessages();
  ASSERT_EQ(image->GetCurrentFrame(), 1);
  Command(ID_VG_SYSTOLE_AUTO);
  ASSERT_EQ(SelectedMode(), 35);
  for (int k = 0; k < 5; ++k) clickBorder(1, k);
  ASSERT_EQ(vg.systoleSeeds.VertexCount(), 5);
  ASSERT_GT(vg.systoleVolume, 0.0f);
  EXPECT_EQ(vg.systoleSplineFrame, 1);

  // Volumes scale as the cube of the contour: 1 - 0.7^3.
  const double ef = 1.0 - std::pow(Angiogram::kSystoleScale, 3.0);
  EXPECT_NEAR(vg.ejectionFraction, ef, 0.06);
  EXPECT_NEAR(vg.ejectionFraction, 1.0f - vg.systoleVolume / vg.diastoleVolume, 1e-6f);
  // The disk method round the long axis from the seeds' base to the apex: about the
  // ellipsoid of revolution of the ventricle, less the cap beyond the base.
  const double ellipsoid = 4.0 / 3.0 * M_PI * std::pow(Angiogram::kVentricleRx, 2) * Angiogram::kVentricleRy;
  EXPECT_GT(vg.diastoleVolume, 0.8 * ellipsoid);
  EXPECT_LT(vg.diastoleVolume, 1.05 * ellipsoid);

  // The ventriculography on: its results show, with the fraction in per cent.
  Command(1390);
  EXPECT_TRUE(image->IsVGActive());
  EXPECT_EQ(ButtonState(1390), std::make_pair(true, 1));
  Render();
  ASSERT_TRUE(Wait([&] { return !ResultValue(image, "Ejection Fraction").empty(); }, 10));
  EXPECT_EQ(std::stoi(ResultValue(image, "Ejection Fraction")), static_cast<int>(std::lround(vg.ejectionFraction * 100.0)));
  Command(16053);
  EXPECT_TRUE(image->IsWallMotionActive());
  EXPECT_GT(vg.systoleSections.VertexCount(), 0);
  SavePicture("koltoxu_cardiac_ejection_fraction");

  // A click on the fifth seed removes it and traces again.
  Command(ID_VG_SYSTOLE_AUTO);  // the mode in force again: the same button leaves it
  if (SelectedMode() != 35) Command(ID_VG_SYSTOLE_AUTO);
  ASSERT_EQ(SelectedMode(), 35);
  clickBorder(1, 4);
  EXPECT_EQ(vg.systoleSeeds.VertexCount(), 4);
  EXPECT_GT(vg.systoleVolume, 0.0f);
}

// In the control-point definition, a press and release on a point removes it; a press,
// drag and release moves it and keeps it.
TEST_F(CardiacToolsTest, ControlPointsAreRemovedByAClickAndMovedByADrag) {
  OpenAngiogram();
  CVGParam& vg = image->GetVGParam();
  Command(ID_VG_DIASTOLE);
  ASSERT_EQ(SelectedMode(), 36);
  ASSERT_TRUE(image->GetVGDiastoleMode());
  // Points clicked in turn round the ventricle, from one end of the base to the other:
  // each continues the contour.
  const double angles[] = {0.5, 1.2, 1.9, 2.6, M_PI, 3.7, 4.4, 5.1, 5.8};
  for (double a : angles) {
    int x = 0, y = 0;
    Angiogram::VentriclePoint(0, a, x, y);
    ClickPixel(x, y);
  }
  ASSERT_EQ(vg.diastoleSpline.GetNVertices(), 9);
  for (int i = 0; i < 9; ++i) {
    int x = 0, y = 0;
    Angiogram::VentriclePoint(0, angles[i], x, y);
    EXPECT_NEAR(vg.diastoleSpline.GetVertex(i)[0], x, 1) << i;
    EXPECT_NEAR(vg.diastoleSpline.GetVertex(i)[1], y, 1) << i;
  }
  ASSERT_EQ(vg.diastoleState, 1);
  EXPECT_GT(vg.diastoleVolume, 0.0f);
  SavePicture("koltoxu_cardiac_control_points");

  // Press and release on the apex point: it goes.
  int ax = 0, ay = 0;
  Angiogram::VentriclePoint(0, M_PI, ax, ay);
  int index = -1;
  ASSERT_TRUE(image->HitTestVGPoint(POINT{ax, ay}, index));
  ClickPixel(ax, ay);
  EXPECT_EQ(vg.diastoleSpline.GetNVertices(), 8);
  EXPECT_FALSE(image->HitTestVGPoint(POINT{ax, ay}, index));

  // Put it back (in its place on the contour), then drag it 12 pixels down.
  ClickPixel(ax, ay);
  ASSERT_EQ(vg.diastoleSpline.GetNVertices(), 9);
  EXPECT_NEAR(vg.diastoleSpline.GetVertex(4)[1], ay, 1) << "between its neighbours again";
  const float volume = vg.diastoleVolume;
  std::vector<MSG> drag;
  for (int d = 4; d <= 12; d += 4) drag.push_back(Message(WM_MOUSEMOVE, MK_LBUTTON, WndPointOf(ax, ay + d)));
  drag.push_back(Message(WM_LBUTTONUP, 0, WndPointOf(ax, ay + 12)));
  PressWithQueued(ax, ay, drag, {ViewPointOf(ax, ay + 2)});
  EXPECT_EQ(vg.diastoleSpline.GetNVertices(), 9) << "the dragged point stays";
  EXPECT_TRUE(image->HitTestVGPoint(POINT{ax, ay + 12}, index));
  EXPECT_FALSE(image->HitTestVGPoint(POINT{ax, ay}, index));
  EXPECT_GT(vg.diastoleVolume, volume) << "the apex moved away from the base";
  EXPECT_EQ(KxTestApplication().GetInteraction().workingMode(), 0) << "the view's drag ended";
  EXPECT_EQ(::GetCapture(), nullptr);
  SavePicture("koltoxu_cardiac_control_point_dragged");
}

// On an image whose pixels are not square no cardiac tool reacts.
TEST_F(CardiacToolsTest, NoToolReactsOnAnImageWithAPixelAspectRatio) {
  OpenAngiogram("1\\2");
  ASSERT_TRUE(image->GetImageObject()->HasPixelRatio());
  Command(1380);
  ASSERT_EQ(SelectedMode(), 30);
  ClickPixel(60, Angiogram::VesselCentre(60));
  EXPECT_EQ(image->GetQCAParam().state, 0);
  Command(ID_VG_DIASTOLE_AUTO);
  ClickPixel(200, 300);
  EXPECT_EQ(image->GetVGParam().diastoleState, 0);
}

// The height and weight dialog shows the image's patient size and weight; OK gives them to
// the study, Cancel leaves them.
TEST_F(CardiacToolsTest, HeightAndWeightGoToTheStudy) {
  OpenAngiogram();
  std::vector<std::string> boxes;
  KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT) {
    boxes.push_back(text ? text : "");
    return IDOK;
  });
  EXPECT_TRUE(ButtonState(16177).first);
  std::string height, weight;
  script->steps = {[&](HWND dialog) {
    height = ItemText(dialog, IDC_PATIENT_HEIGHT);
    weight = ItemText(dialog, IDC_PATIENT_WEIGHT);
    ::SetDlgItemTextA(dialog, IDC_PATIENT_HEIGHT, "182");
    ::SetDlgItemTextA(dialog, IDC_PATIENT_WEIGHT, "81");
    PressButton(dialog, IDOK);
  }};
  Command(16177);
  EXPECT_TRUE(script->steps.empty()) << "the dialog did not open";
  EXPECT_EQ(height, "175");
  EXPECT_EQ(weight, "70");
  EXPECT_NEAR(image->GetImageObject()->GetPatientsSize(), 1.82f, 1e-5f);
  EXPECT_NEAR(image->GetImageObject()->GetPatientsWeight(), 81.0f, 1e-5f);
  script->steps = {[&](HWND dialog) {
    ::SetDlgItemTextA(dialog, IDC_PATIENT_HEIGHT, "150");
    PressButton(dialog, IDCANCEL);
  }};
  Command(16177);
  EXPECT_TRUE(script->steps.empty()) << "the dialog did not open again";
  EXPECT_NEAR(image->GetImageObject()->GetPatientsSize(), 1.82f, 1e-5f);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  KxSetMessageBoxHandler({});
}

}  // namespace

// An XA series shown by the document gets the view's cine-at-display flag from the cine
// option ("Automatic launch of first sequence").
TEST_F(CardiacToolsTest, AnXASeriesTakesTheCineFlagOfTheCineOption) {
  CViewerPreferences& preferences = GetViewerApp()->GetPreferences();
  const bool saved = preferences.launchCineAtStart;
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "option on" : "option off");
    preferences.launchCineAtStart = on;
    OpenAngiogram();
    EXPECT_EQ(view->IsCurrentSerieCine(), on);
    // The document shows the study's series again: the first view takes the flag.
    view->Cine().SetAtDisplay(!on);
    doc->DisplayExamen(doc->GetExamenCount() - 1, 0, false, false, nullptr);
    kxtest::PumpMessages();
    EXPECT_EQ(view->Cine().IsAtDisplay(), on) << "the document sets the view's flag from it";
  }
  preferences.launchCineAtStart = saved;
}

// A new image grid asks for the cine of a cine series (XA with the cine option on): the
// cell showing the multi-frame angiogram starts playing it; without the option nothing plays.
TEST_F(CardiacToolsTest, ANewGridStartsTheCineOfACineSeries) {
  CViewerPreferences& preferences = GetViewerApp()->GetPreferences();
  const bool saved = preferences.launchCineAtStart;
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "option on" : "option off");
    preferences.launchCineAtStart = on;
    OpenAngiogram();
    view->SetCine(0);
    kxtest::PumpMessages();
    ASSERT_FALSE(view->GetActiveWnd()->IsCineRunning());
    ASSERT_FALSE(view->IsCineRequested());
    Command(1583);  // 2 x 2 images
    kxtest::PumpMessages();
    Render();
    ASSERT_EQ(view->GetLayoutColumns() * 10 + view->GetLayoutRows(), 22);
    CGWnd* wnd = view->GetActiveWnd();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->IsCineRunning(), on);
    EXPECT_FALSE(view->IsCineRequested()) << "the start clears the request";
    view->SetCine(0);
    Command(1579);  // back to one image
    kxtest::PumpMessages();
  }
  preferences.launchCineAtStart = saved;
}
