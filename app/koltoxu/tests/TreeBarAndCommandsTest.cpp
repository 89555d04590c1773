// The application started in this process: the DICOMDIR tree bar docked in the frame
// (commands 1019 and 32859, the F6 key, the grid's width, a DICOMDIR opened into the
// document), the process-wide display parameters, and the frame's image, cine, cardiac,
// hanging-protocol and CAD commands with their update states, the study-update timer and
// the download messages 1362 and 1363.
#include <testsupport/CdTestData.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>

// The window layer's LoadImage macro would rename the series' LoadImage.
#undef LoadImage
#include <cdbrowse/CdBrowseDocument.h>
#include <cdbrowse/TreeCtrlBar.h>
#include <settings/LayoutPresets.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Line.h>
#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <shapekit/GE_Manager.h>
#include <viewer/CImagePresentation.h>
#include <presentation/CardioParams.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CVARNSerieCAD.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>
#include <viewgrid/Dsp_ParameterSet.h>

#include <mfcui/CCmdTarget.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <user/controls.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <win32/messagebox.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#undef LoadImage

#include "ShellFixture.h"

using namespace shelltest;

namespace {

// ---- the tree bar

TEST_F(Shell, TreeBarDocksLeftTogglesByItsCommandsAndF6AndNarrowsTheGrid) {
  cdbrowse::CTreeCtrlBar* bar = frame->GetTreeBar();
  ASSERT_TRUE(bar && bar->m_hWnd);
  // Started without arguments, the bar is shown and filled.
  EXPECT_TRUE(frame->IsTreeBarShown());
  EXPECT_TRUE(bar->IsFilled());
  EXPECT_EQ(Update(ID_DICOM_EXPLORER).checked, 1);

  Command(ID_DICOM_EXPLORER);
  ASSERT_FALSE(frame->IsTreeBarShown());
  EXPECT_FALSE(::IsWindowVisible(bar->m_hWnd));
  EXPECT_EQ(frame->GetTreeBarWidth(), 0);
  EXPECT_EQ(Update(ID_DICOM_EXPLORER).checked, 0);
  ASSERT_EQ(Grid(3, 1), 1);
  std::vector<int> hidden = Columns();
  int hiddenSum = 0;
  for (int w : hidden) hiddenSum += w;

  // The menu's "Explore a DicomDir" shows it at the left of the client area, 280 wide.
  Command(ID_EXPLORE_DICOMDIR);
  ASSERT_TRUE(frame->IsTreeBarShown());
  CRect client, barRect, splitterRect;
  frame->GetClientRect(&client);
  frame->ClientToScreen(&client);
  bar->GetWindowRect(&barRect);
  frame->GetSplitter().GetWindowRect(&splitterRect);
  EXPECT_EQ(barRect.left, client.left);
  EXPECT_EQ(barRect.Width(), 280);
  EXPECT_EQ(frame->GetTreeBarWidth(), 280);
  EXPECT_GE(splitterRect.left, barRect.right);
  EXPECT_EQ(Update(ID_DICOM_EXPLORER).checked, 1);
  // The re-lay (1165) shares the width less the bar's among the columns.
  std::vector<int> shown = Columns();
  ASSERT_EQ(shown.size(), 3u);
  int shownSum = 0;
  for (int w : shown) shownSum += w;
  EXPECT_EQ(shownSum, hiddenSum - frame->GetTreeBarWidth());
  EXPECT_LE(*std::max_element(shown.begin(), shown.end()) - *std::min_element(shown.begin(), shown.end()), 1);
  frame->UpdateWindow();
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(frame->m_hWnd, std::string(KX_BINARY_DIR) + "/test-output", "koltoxu_tree_bar_shown");

  // F6 through the application's key handling (as in the program's loop) hides it again,
  // and shows it once more.
  kxtest::SetPumpFilter([](MSG& m) { return KxTestApplication().PreTranslateMessage(&m) != FALSE; });
  frame->SetActiveWindow();
  frame->SetFocus();
  PumpThroughTheApplication();
  kxtest::KeyClick(frame->m_hWnd, Qt::Key_F6);
  PumpThroughTheApplication();
  EXPECT_FALSE(frame->IsTreeBarShown());
  kxtest::KeyClick(frame->m_hWnd, Qt::Key_F6);
  PumpThroughTheApplication();
  kxtest::SetPumpFilter({});
  EXPECT_TRUE(frame->IsTreeBarShown());
  const std::vector<UINT> keyCommands = frame->GetKeyCommands();
  EXPECT_EQ(std::count(keyCommands.begin(), keyCommands.end(), ID_DICOM_EXPLORER), 2);
}

TEST_F(Shell, ADicomDirLoadedIntoTheTreeBarOpensAsCdStudiesOfTheDocument) {
  kxtest::TempDir tmp("kx-koltoxu-cd");
  const std::string cd = tmp.File("CD");
  const std::string p = "1.2.826.0.1.3680043.10.999.39";
  ASSERT_TRUE(cdtest::MakeMedium(
      cd, {cdtest::File{"CT_small.dcm", "P1/IM0001", "Doe^John", p + ".1", p + ".1.1", p + ".1.1.1", "CT", "1", "Head"},
           cdtest::File{"CT_small.dcm", "P1/IM0002", "Doe^John", p + ".1", p + ".1.1", p + ".1.1.2", "CT", "2", "Head"}}));
  // A folder without DICOMDIR is refused with imagebank's reason.
  EXPECT_FALSE(frame->LoadDicomDir(tmp.Path()));
  EXPECT_FALSE(frame->GetTreeBar()->LastError().empty());
  // The DICOMDIR file stands for its folder.
  ASSERT_TRUE(frame->LoadDicomDir(cd + "/DICOMDIR")) << frame->GetTreeBar()->LastError();
  EXPECT_TRUE(frame->IsTreeBarShown());
  cdbrowse::CTreeCtrlBar* bar = frame->GetTreeBar();
  const cdbrowse::CdRoot* root = nullptr;
  for (const auto& r : bar->Roots())
    if (r->folder == cd + "/") root = r.get();
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->item, nullptr);
  HTREEITEM patient = bar->Tree().GetChildItem(root->item);
  ASSERT_NE(patient, nullptr);

  // A double click on the patient opens its study in the document and shows it.
  RECT label{};
  std::memcpy(&label, &patient, sizeof(patient));
  ASSERT_TRUE(bar->Tree().SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
  kxtest::DoubleClick(bar->Tree().m_hWnd, POINT{label.left + 4, (label.top + label.bottom) / 2});
  kxtest::PumpMessages();
  ASSERT_EQ(doc->GetExamenCount(), 1);
  CVARNExamen* study = doc->GetExamen(0);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->GetStudyInstanceUID(), p + ".1");
  EXPECT_NE(study->GetPatientName().find("Doe"), std::string::npos) << study->GetPatientName();
  EXPECT_EQ(study->GetStudyDate(), "15/03/2024");
  ASSERT_EQ(study->GetSerieListCount(), 1);
  CVARNSerie* serie = study->GetSerie(0);
  EXPECT_EQ(serie->GetSourceKind(), viewer::KIND_CD);
  EXPECT_EQ(serie->GetModality(), nsModality::CT);
  ASSERT_EQ(serie->GetImageCount(), 2);
  EXPECT_EQ(serie->GetImageAt(0)->GetLocalPath(), cd + "/P1/IM0001");
  EXPECT_EQ(serie->GetImageAt(1)->GetLocalPath(), cd + "/P1/IM0002");
  EXPECT_EQ(doc->GetDocumentPath(), cd + "/");
  CVARNViewerView* first = Pane(0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetCurrentSerie(), serie);

  // The bar finds the study by its UID: opening again adds nothing.
  cdbrowse::ICdBrowseDocument* link = doc->GetCdBrowseDocument();
  EXPECT_EQ(link->FindExamenByStudyUID(p + ".1"), 0);
  EXPECT_EQ(link->FindExamenByStudyUID(p + ".9"), -1);
  bar->Tree().SelectItem(patient);
  bar->OpenSelection();
  kxtest::PumpMessages();
  EXPECT_EQ(doc->GetExamenCount(), 1);
  EXPECT_TRUE(link->IsMergedModality("CR") == CVARNSerie::IsMergedModality(nsModality::CR));
  EXPECT_FALSE(link->IsMergedModality("NOT-A-MODALITY"));
}

// ---- the process-wide display parameters

TEST_F(Shell, TheDisplayFrameworksParameterSetHoldsTheProgramsSettings) {
  FWK::GParameterSet& set = Dsp_ParameterSet::Instance();
  EXPECT_EQ(&set, &CVARNViewerApp::DisplayParameters());
  FWK::EPS_ERROR_CODE found = FWK::EPS_KEY_NOT_FOUND;
  set.GetParameterSetValue("APPLICATION_OPTIONS", 0, &found);
  EXPECT_EQ(found, FWK::EPS_OK);
  found = FWK::EPS_KEY_NOT_FOUND;
  auto presets = set.GetParameterSetValue("WINDOWING_PRESET", 0, &found);
  ASSERT_EQ(found, FWK::EPS_OK);
  ASSERT_TRUE(presets);
  found = FWK::EPS_KEY_NOT_FOUND;
  auto ct = presets->GetParameterSetValue("CT", 0, &found);
  ASSERT_EQ(found, FWK::EPS_OK) << "the shipped presets have CT windows";
  ASSERT_TRUE(ct);
  found = FWK::EPS_KEY_NOT_FOUND;
  auto first = ct->GetParameterSetValue(ct->GetKey(0), 0, &found);
  ASSERT_EQ(found, FWK::EPS_OK);
  EXPECT_GT(first->GetIntValue("WIDTH"), 0);
  found = FWK::EPS_KEY_NOT_FOUND;
  auto monitor = set.GetParameterSetValue("MAIN_MONITOR", 0, &found);
  ASSERT_EQ(found, FWK::EPS_OK);
  found = FWK::EPS_KEY_NOT_FOUND;
  monitor->GetParameterSetValue("MENU_CONTEXTUEL", 0, &found);
  EXPECT_EQ(found, FWK::EPS_OK);
}

// ---- commands on the active view and image

TEST_F(Shell, ImageCommandsReachTheActiveViewAndTheLastImageIsTheSeriesLast) {
  CVARNSerie* serie = OpenSample("CT_small.dcm");
  ASSERT_NE(serie, nullptr);
  CVARNViewerView* view = Pane(0, 0);
  ASSERT_EQ(frame->GetActiveViewPane(), view);
  view->ClearOperations();
  // A series of one image: the view's update handlers disable 1313 and 1507, so the frame's
  // commands never reach the view.
  Command(ID_PREVIOUS_IMAGE);
  Command(ID_NEXT_IMAGE);
  EXPECT_FALSE(Has(view, "OnPreviousImage", 0));
  EXPECT_FALSE(Has(view, "OnNextImage", 0));
  // The study has one series: the view's update handler disables 1010, so the frame's
  // command never reaches the view.
  Command(ID_PREVIOUS_SERIES);
  EXPECT_FALSE(Has(view, "OnPreviousSerie", 0));

  // 1272 posts 1346: the button is locked and the view inverts its order; again unlocks.
  ZRMFC_VarnToolBarSection* toolbar = frame->GetToolBar();
  ASSERT_TRUE(toolbar && toolbar->m_hWnd);
  const bool locked = toolbar->o_IsButtonPushLocked(ID_INVERT_ORDER);
  Command(ID_INVERT_ORDER);
  kxtest::PumpMessages();
  EXPECT_EQ(toolbar->o_IsButtonPushLocked(ID_INVERT_ORDER), !locked);
  EXPECT_TRUE(Has(view, "OnInvertImageOrder", 0));
  Command(ID_INVERT_ORDER);
  kxtest::PumpMessages();
  EXPECT_EQ(toolbar->o_IsButtonPushLocked(ID_INVERT_ORDER), locked);
}

// Records the view's WM_COMMAND and message 1201 on their way to its procedure.
WNDPROC g_viewProc = nullptr;
std::vector<std::pair<UINT, WPARAM>> g_viewMessages;
LRESULT RecordingViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND || message == UM_SHOW_IMAGE) g_viewMessages.push_back({message, wParam});
  return ::CallWindowProcA(g_viewProc, hwnd, message, wParam, lParam);
}

TEST_F(Shell, TheLastImageAndTheStudyUpdateTimerReachTheActiveView) {
  CVARNSerie* serie = OpenSample("CT_small.dcm");
  ASSERT_NE(serie, nullptr);
  CVARNViewerView* view = Pane(0, 0);
  g_viewMessages.clear();
  g_viewProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(view->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingViewProc)));
  ASSERT_NE(g_viewProc, nullptr);
  Command(ID_LAST_IMAGE);
  // Timer 1 ticks: the view runs its study update (16330); another timer does nothing.
  frame->SendMessage(WM_TIMER, kStudyUpdateTimer, 0);
  frame->SendMessage(WM_TIMER, 7, 0);
  kxtest::PumpMessages();
  ::SetWindowLongPtrA(view->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_viewProc));
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {UM_SHOW_IMAGE, static_cast<WPARAM>(serie->GetImageCount() - 1)}, {WM_COMMAND, ID_STUDY_UPDATE}};
  EXPECT_EQ(g_viewMessages, expected);
}

TEST_F(Shell, LoopSequencesTogglesTheSeriesFlagStartsTheCineAndLocksItsButton) {
  EXPECT_FALSE(Update(ID_LOOP_SEQUENCES).enabled);  // no series yet
  CVARNSerie* serie = OpenSample("CT_small.dcm");
  ASSERT_NE(serie, nullptr);
  ASSERT_GE(serie->GetImageCount(), 1);
  CVARNViewerView* view = Pane(0, 0);
  RecordingCmdUI before = Update(ID_LOOP_SEQUENCES);
  EXPECT_TRUE(before.enabled);
  EXPECT_EQ(before.checked, 0);
  Command(ID_LOOP_SEQUENCES);
  EXPECT_TRUE(serie->GetLoopSequences());
  EXPECT_EQ(view->GetCineDirection(), 1);
  EXPECT_EQ(Update(ID_LOOP_SEQUENCES).checked, 1);
  Command(ID_LOOP_SEQUENCES);
  EXPECT_FALSE(serie->GetLoopSequences());
  EXPECT_EQ(Update(ID_LOOP_SEQUENCES).checked, 0);
}

TEST_F(Shell, CardiacCommandsSwitchTheInteractionModesAndFollowTheSeries) {
  CVARNViewerApp& app = KxTestApplication();
  const auto mode = [&] { return app.GetInteraction().selectedMode(); };
  CVARNSerie* serie = OpenSample("CT_small.dcm");
  ASSERT_NE(serie, nullptr);
  app.SetInteractionMode(0);
  // Define the stenosis contour, twice: 30, then back to 0. Exclude contour area: 32, 0.
  // The first press reloads the stenosis colours from the colour file as the user left it.
  std::string colours = app.GetDataConfigFolder() + "AppColors.xml";
  std::replace(colours.begin(), colours.end(), '\\', '/');
  {
    std::ofstream out(colours, std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><Colors><ColorsGroup name=\"Cardio\">"
           "<AppColor name=\"cStenosisCenterSegment\" Color=\"00314159\"/></ColorsGroup></Colors></root>\n";
  }
  Command(ID_DEFINE_STENOSIS_CONTOUR);
  EXPECT_EQ(GetStenosisCenterColor(), 0x00314159u);
  EXPECT_EQ(mode(), 30);
  Command(ID_DEFINE_STENOSIS_CONTOUR);
  EXPECT_EQ(mode(), 0);
  // The wall edits apply to a stenosis shown on the image (the view's button state).
  CViewerImage* image = Pane(0, 0)->GetActiveImage(true);
  ASSERT_NE(image, nullptr);
  Command(ID_EXCLUDE_CONTOUR_AREA);
  EXPECT_EQ(mode(), 0) << "no stenosis shown";
  image->GetQCAParam().state = 2;
  image->GetQCAParam().contourFrame = image->GetCurrentFrame();
  Command(ID_EXCLUDE_CONTOUR_AREA);
  EXPECT_EQ(mode(), 32);
  Command(ID_EXCLUDE_CONTOUR_AREA);
  EXPECT_EQ(mode(), 0);
  image->GetQCAParam().Reset();
  // Ejection fraction leaves the stenosis mode; stenosis leaves the ventriculography modes.
  Command(ID_DEFINE_STENOSIS_CONTOUR);
  Command(ID_CARDIO_EJECTION_FRACTION);
  EXPECT_EQ(mode(), 0);
  // The ventriculography commands need an XA series.
  for (UINT id : {ID_VG_SYSTOLE, ID_VG_DIASTOLE, ID_VG_SYSTOLE_AUTO, ID_VG_DIASTOLE_AUTO})
    EXPECT_FALSE(Update(id).enabled) << id;
  serie->SetModality(nsModality::XA);
  for (UINT id : {ID_VG_SYSTOLE, ID_VG_DIASTOLE, ID_VG_SYSTOLE_AUTO, ID_VG_DIASTOLE_AUTO})
    EXPECT_TRUE(Update(id).enabled) << id;
  struct Step {
    UINT id;
    int mode;
  };
  // The automatic definitions take their mode, and give it up when pressed again; the
  // manual ones take theirs; stenosis returns from 35 or 36 to 0.
  for (const Step& step : {Step{ID_VG_SYSTOLE_AUTO, 35}, Step{ID_VG_SYSTOLE_AUTO, 0}, Step{ID_VG_DIASTOLE_AUTO, 36},
                           Step{ID_VG_SYSTOLE_AUTO, 35}, Step{ID_CARDIO_STENOSIS, 0}, Step{ID_VG_DIASTOLE, 36},
                           Step{ID_CARDIO_STENOSIS, 0}, Step{ID_VG_SYSTOLE, 35}}) {
    Command(step.id);
    EXPECT_EQ(mode(), step.mode) << step.id;
  }
  // The active image's manual systole definition is on: the automatic button is not pushed
  // until it is pressed, which turns the manual definition off.
  EXPECT_EQ(Update(ID_VG_SYSTOLE_AUTO).checked, 0);
  Command(ID_VG_SYSTOLE_AUTO);
  EXPECT_EQ(mode(), 35);
  EXPECT_EQ(Update(ID_VG_SYSTOLE_AUTO).checked, 1) << "automatic systole: mode 35 with the manual definition off";
  // An image without stenosis points keeps the reset disabled; the contour point takes mode
  // 31 on the active image and gives it up when pressed again.
  EXPECT_FALSE(Update(ID_STENOSIS_RESET).enabled);
  app.SetInteractionMode(0);
  image->GetQCAParam().state = 2;
  image->GetQCAParam().contourFrame = image->GetCurrentFrame();
  Command(ID_ADD_CONTOUR_POINT);
  EXPECT_EQ(mode(), 31);
  Command(ID_ADD_CONTOUR_POINT);
  EXPECT_EQ(mode(), 0);
  image->GetQCAParam().Reset();
  serie->SetModality(nsModality::CT);
}

TEST_F(Shell, HangingProtocolAndCadControlsAreDisabledOutsideTheirSeries) {
  CVARNSerie* serie = OpenSample("CT_small.dcm");
  ASSERT_NE(serie, nullptr);
  for (UINT id : {ID_ACTIVATE_HANGING_PROTOCOL, ID_PREVIOUS_HANGING_PROTOCOL, ID_NEXT_HANGING_PROTOCOL,
                  ID_PREVIOUS_HANGING_STEP, ID_NEXT_HANGING_STEP}) {
    RecordingCmdUI ui = Update(id);
    EXPECT_FALSE(ui.enabled) << id;
    EXPECT_EQ(ui.checked, 0) << id;
  }
  // Without the application's CAD controls the sensitivity sliders stay disabled.
  ASSERT_EQ(KxTestApplication().GetCadControls(), 0);
  for (UINT id : {ID_CAD_MASSES_SLIDER, ID_CAD_MICROS_SLIDER}) {
    RecordingCmdUI ui = Update(id);
    ZRMFC_VarnToolBarSection* toolbar = frame->GetToolBar();
    CWnd* slider = toolbar && toolbar->m_hWnd ? toolbar->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (slider) EXPECT_FALSE(slider->IsWindowEnabled()) << id;
    else EXPECT_FALSE(ui.enabled) << id;
  }
}

// The overlay plane stored in a file (group 6000, 24 x 20 bits at row 9, column 17: a frame
// and a diagonal) shows on the image in the viewer's cell where DCMTK's dcmj2pnm draws it:
// every image pixel inside and around the plane is overlay in the cell exactly when it is
// in dcmj2pnm's picture (the difference of its renderings with and without overlays).
TEST_F(Shell, OverlayPlanesOfTheFileShowWhereTheToolkitsRenderingPutsThem) {
  if (!kxtest::OnPath("dcmodify") || !kxtest::OnPath("dcmj2pnm")) GTEST_SKIP() << "DCMTK tools missing";
  kxtest::TempDir tmp("kx-koltoxu-overlay");
  const std::string path = tmp.File("overlaid.dcm");
  std::filesystem::copy_file(kxtest::PydicomTestFiles() + "/MR_small.dcm", path);
  constexpr int kRows = 20, kColumns = 24, kTop = 8, kLeft = 16;  // 0-based origin
  std::string bits(kRows * kColumns / 8, '\0');
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const bool on = r == 0 || r == kRows - 1 || c == 0 || c == kColumns - 1 || c == r;
      if (on) bits[static_cast<size_t>((r * kColumns + c) >> 3)] |= static_cast<char>(1 << ((r * kColumns + c) & 7));
    }
  const std::string raw = tmp.Write("overlay.raw", bits);
  ASSERT_EQ(0, kxtest::RunProgram({"dcmodify", "-nb", "-q", "-i", "(6000,0010)=" + std::to_string(kRows), "-i",
                                   "(6000,0011)=" + std::to_string(kColumns), "-i", "(6000,0040)=G", "-i",
                                   "(6000,0050)=" + std::to_string(kTop + 1) + "\\" + std::to_string(kLeft + 1), "-i",
                                   "(6000,0100)=1", "-i", "(6000,0102)=0", "-if", "(6000,3000)=" + raw, path}));
  const std::string with = tmp.File("with.png"), without = tmp.File("without.png");
  ASSERT_EQ(0, kxtest::RunProgram({"dcmj2pnm", "-q", "--write-png", path, with}));
  ASSERT_EQ(0, kxtest::RunProgram({"dcmj2pnm", "-q", "--write-png", "--no-overlays", path, without}));
  const QImage a(QString::fromStdString(with)), b(QString::fromStdString(without));
  ASSERT_EQ(a.size(), QSize(64, 64));
  ASSERT_EQ(b.size(), QSize(64, 64));

  ASSERT_EQ(Grid(1, 1), 1);
  CVARNSerie* serie = OpenPath(path);
  ASSERT_NE(serie, nullptr);
  CVARNViewerView* view = Pane(0, 0);
  CGWnd* wnd = view->GetActiveWnd();
  ASSERT_NE(wnd, nullptr);
  view->UpdateAllCases();
  kxtest::PumpMessages();
  wnd->UpdateWindow();
  kxtest::SaveWindowPng(wnd->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_overlay_planes");
  CRect client;
  wnd->GetClientRect(&client);
  const std::vector<uint32_t> pixels = kxtest::ClientPixels(wnd->m_hWnd);
  // Fitted to the cell's image area and centred in it.
  const CRect area = wnd->GetImageRect();
  const double scale = std::min(area.Width() / 64.0, area.Height() / 64.0);
  const double left = area.left + (area.Width() - 64 * scale) / 2, top = area.top + (area.Height() - 64 * scale) / 2;
  const auto shown = [&](int x, int y) {
    const int sx = static_cast<int>(left + (x + 0.5) * scale), sy = static_cast<int>(top + (y + 0.5) * scale);
    return pixels[static_cast<size_t>(sy) * client.Width() + sx] & 0xFFFFFF;
  };
  // The overlay's colour in the cell: the one of the plane's first pixel.
  const uint32_t colour = shown(kLeft, kTop);
  int overlay = 0, agree = 0, compared = 0;
  for (int y = kTop - 3; y < kTop + kRows + 3; ++y)
    for (int x = kLeft - 3; x < kLeft + kColumns + 3; ++x) {
      const bool expected = a.pixel(x, y) != b.pixel(x, y);
      overlay += expected ? 1 : 0;
      agree += expected == (shown(x, y) == colour) ? 1 : 0;
      ++compared;
    }
  EXPECT_EQ(overlay, 2 * kColumns + 2 * (kRows - 2) + (kRows - 2)) << "the frame and the diagonal in dcmj2pnm's picture";
  EXPECT_EQ(agree, compared) << "overlay pixels of the cell that dcmj2pnm does not draw, or the reverse";
}

TEST_F(Shell, ReferenceLinesWithNothingToCutStayOff) {
  ASSERT_NE(OpenSample("CT_small.dcm"), nullptr);
  EXPECT_FALSE(doc->GetReferenceLines());
  Command(ID_REFERENCE_LINES);
  EXPECT_FALSE(doc->GetReferenceLines()) << "one view: no line can be drawn";
}

TEST_F(Shell, DownloadMessagesStartTheNextWaitingViewAndPauseTheOthers) {
  ASSERT_EQ(Grid(2, 1), 1);
  CVARNViewerView* left = Pane(0, 0);
  CVARNViewerView* right = Pane(0, 1);
  ASSERT_TRUE(left && right);
  std::unique_ptr<CVARNSerie> a(CreateSerieByModality(nsModality::CT));
  std::unique_ptr<CVARNSerie> b(CreateSerieByModality(nsModality::CT));
  ASSERT_TRUE(a && b);
  left->SetCurrentSerie(a.get());
  right->SetCurrentSerie(b.get());
  a->SetState(1);
  b->SetState(0);
  // 1363 from a: only waiting series of other views pause (b is not waiting).
  EXPECT_EQ(doc->PauseOtherViewDownloads(a.get()), 0);
  b->SetState(1);
  EXPECT_EQ(doc->PauseOtherViewDownloads(a.get()), 1);
  // 1362 from b: a is the other waiting series; from a nothing else waits but b.
  b->SetState(0);
  EXPECT_FALSE(doc->StartNextViewDownload(a.get()));
  EXPECT_EQ(frame->SendMessage(UM_SERIES_DOWNLOAD_DONE, 0, reinterpret_cast<LPARAM>(a.get())), 0);
  EXPECT_EQ(frame->SendMessage(UM_SERIES_DOWNLOAD_STARTS, 0, reinterpret_cast<LPARAM>(b.get())), 0);
  left->SetCurrentSerie(nullptr);
  right->SetCurrentSerie(nullptr);
}

}  // namespace

namespace {

// ---- the tree bar's server studies: each series with the image count and the formats its
// study link file announces (no image exists before the series' download starts)

TEST_F(Shell, TheTreeBarsServerSeriesCarryTheAnnouncedCountAndFormats) {
  kxtest::TempDir dir("kx-koltoxu-server-tree");
  const std::string link = dir.Write(
      "study.lnk",
      "[GENERAL]\nCU=7\nClef=K\nPN=DOE^JANE\nSN=localhost\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\n"
      "COUNT=1\n[STUDY0]\nStudyInstanceUID=1.2.3.4\nSTUDY=12\nDE=03/04/2009 10:11:12\nDesc=Head\nNbSe=3\n"
      "Mod0=CT\nN0=1\nNbIm0=12\nDICOM0=1\nDesc0=Dicom\n"
      "Mod1=CT\nN1=2\nNbIm1=5\nNbImV2_1=7\nWAVELET1=1\nDesc1=Wavelet\n"
      "Mod2=CT\nN2=3\nNbIm2=0\nJPEG2=1\nDesc2=Empty\n");
  ASSERT_TRUE(doc->ReadStudies(link));
  const std::vector<cdbrowse::CdServerStudy> studies = doc->GetCdBrowseDocument()->GetServerStudies();
  ASSERT_EQ(studies.size(), 1u);
  ASSERT_EQ(studies[0].series.size(), 3u);
  struct Expected {
    const char* description;
    int count;
    bool dicom, wavelet, jpeg;
  } const expected[] = {{"Dicom", 12, true, false, false}, {"Wavelet", 7, false, true, false}, {"Empty", 0, false, false, true}};
  for (size_t i = 0; i < 3; ++i) {
    const cdbrowse::CdServerSeries& s = studies[0].series[i];
    EXPECT_EQ(s.description, expected[i].description) << i;
    EXPECT_EQ(s.imageCount, expected[i].count) << i;
    EXPECT_EQ(s.nativeDicom, expected[i].dicom) << i;
    EXPECT_EQ(s.wavelet, expected[i].wavelet) << i;
    EXPECT_EQ(s.jpeg, expected[i].jpeg) << i;
  }
}

// ---- the overlay command (1017) gives every image's annotation and measurement elements
// the layer mask of the new state

TEST_F(Shell, OverlayCommandGivesTheImagesElementsTheLayerMask) {
  CVARNSerie* serie = OpenSample("CT_small.dcm");
  ASSERT_NE(serie, nullptr);
  CViewerImage* image = serie->GetImageAt(0);
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(serie->LoadImage(image, viewer::FORMAT_OWN));
  const boost::shared_ptr<CImagePresentation> presentation = image->GetPresentation();
  ASSERT_TRUE(presentation);
  const auto measure = presentation->GetMeasureManager();
  const auto annotation = presentation->GetAnnotationManager();
  ASSERT_TRUE(measure && measure->GetContainer() && annotation && annotation->GetContainer());
  for (int mask : {1, 13, 1073741791}) {
    Command(ID_OVERLAY);
    EXPECT_EQ(doc->GetDisplayedLayers(), static_cast<uint32_t>(mask));
    EXPECT_EQ(measure->GetContainer()->GetDisplayedLayers(), mask);
    EXPECT_EQ(annotation->GetContainer()->GetDisplayedLayers(), mask);
  }
}

}  // namespace


namespace {

// The tree bar's "Load DICOMDIR" button asks for a folder with the folder browser; the
// folder typed there is loaded into the tree.
TEST_F(Shell, TheLoadButtonAsksForTheFolderAndLoadsItsDicomDir) {
  cdbrowse::CTreeCtrlBar* bar = frame->GetTreeBar();
  ASSERT_TRUE(bar && bar->m_hWnd);
  if (!bar->IsShown()) frame->ToggleTreeBar();
  kxtest::TempDir tmp("kx-shell-load");
  const std::string cd = tmp.File("disc");
  ASSERT_TRUE(cdtest::MakeMedium(cd, {cdtest::File{"CT_small.dcm", "P1/IM0001", "Load^Button", "1.2.826.0.1.3680043.9.7109.1",
                                                   "1.2.826.0.1.3680043.9.7109.1.1",
                                                   "1.2.826.0.1.3680043.9.7109.1.1.1", "CT", "1", "Chest"}}));
  // Types the folder into the browser once it shows (or presses Escape).
  auto answer = [](const std::string& folder) {
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [=] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        if (!fd || fd->objectName() != "KxFolderDialog" || !fd->isVisible()) continue;
        if (folder.empty()) {
          QTest::keyClick(fd, Qt::Key_Escape);
        } else if (auto* edit = fd->findChild<QLineEdit*>("fileNameEdit")) {
          // In the folder's parent, the folder's name is typed and Enter pressed.
          const size_t slash = folder.find_last_of('/');
          fd->setDirectory(QString::fromStdString(folder.substr(0, slash)));
          QTest::keyClicks(edit, QString::fromStdString(folder.substr(slash + 1)));
          QTest::keyClick(edit, Qt::Key_Return);
        }
        return;
      }
      if (++*tries < 500)
        if (auto again = self.lock()) QTimer::singleShot(5, [again] { (*again)(); });
    };
    QTimer::singleShot(0, [poll] { (*poll)(); });
  };
  const size_t roots = bar->Roots().size();
  HWND load = ::GetDlgItem(bar->m_hWnd, cdbrowse::kCmdLoadDicomDir);
  ASSERT_NE(load, nullptr);
  answer("");
  kxtest::Click(load, POINT{20, 20});
  kxtest::PumpMessages();
  EXPECT_EQ(bar->Roots().size(), roots) << "cancelled: nothing loaded";
  answer(cd);
  kxtest::Click(load, POINT{20, 20});
  kxtest::PumpMessages();
  ASSERT_EQ(bar->Roots().size(), roots + 1);
  EXPECT_EQ(bar->Roots().back()->folder, cd + "/");
  kxtest::SaveWindowPng(frame->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_tree_bar_loaded_folder");
}

}  // namespace
