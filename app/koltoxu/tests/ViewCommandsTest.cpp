// The shell's commands on the views in the started application: the manual
// synchronisation of two series and its refusals, the dictation page of the active study,
// the CAD sensitivity, colour and contrast sliders of the toolbar, the wheel over the view
// under the cursor, the grid a study loading lays out, the pane walkers, the movie export
// dialog as the frame drives it and the toolbar's tag test.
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
#include <testsupport/OwnProcess.h>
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

// ---- manual synchronisation (1640)

std::vector<std::string> g_boxes;

// A CD series of `count` images, all the file, with the image at `marked` loaded and
// carrying the key-image mark (-1: none).
std::unique_ptr<CVARNSerie> SeriesOf(const std::string& file, int count, int marked) {
  std::unique_ptr<CVARNSerie> serie(CreateSerieByModality(nsModality::CT));
  serie->SetSourceKind(viewer::KIND_CD);
  for (int k = 0; k < count; ++k) {
    auto* image = new CViewerImage(serie.get());
    image->SetLocalFile(file, k);
    serie->InsertImage(image);
  }
  serie->SetImageCount(count);
  if (marked >= 0) {
    CViewerImage* image = serie->GetImageAt(marked);
    EXPECT_TRUE(serie->LoadImage(image, viewer::FORMAT_OWN));
    image->SetKeyImageMark(true);
  }
  return serie;
}

class ManualSynchro : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    KxSetMessageBoxHandler([](HWND, LPCSTR text, LPCSTR, UINT) {
      g_boxes.push_back(text ? text : "");
      return IDOK;
    });
    g_boxes.clear();
    ASSERT_EQ(Grid(2, 1), 1);
    left = Pane(0, 0);
    right = Pane(0, 1);
    ASSERT_TRUE(left && right);
    frame->SetActiveView(left);
    // A sagittal copy of the axial sample: not parallel to it.
    sagittal = tmp.File("sagittal.dcm");
    std::filesystem::copy_file(kxtest::PydicomTestFiles() + "/CT_small.dcm", sagittal);
    ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0020,0037)=0\\1\\0\\0\\0\\-1", sagittal}), 0);
  }
  void TearDown() override {
    left->SetCurrentSerie(nullptr);
    right->SetCurrentSerie(nullptr);
    if (KxTestApplication().ManualSynchroFlag()) Command(ID_MANUAL_SYNCHRO);
    Shell::TearDown();
  }
  // The message the command showed, up to its method line.
  std::string Reason() {
    if (g_boxes.empty()) return "";
    const std::string text = g_boxes.back();
    return text.substr(0, text.find(" \n"));
  }
  kxtest::TempDir tmp{"kx-koltoxu-synchro"};
  std::string axial = kxtest::PydicomTestFiles() + "/CT_small.dcm", sagittal;
  CVARNViewerView* left = nullptr;
  CVARNViewerView* right = nullptr;
};

TEST_F(ManualSynchro, RefusalsNameTheirReason) {
  struct Case {
    const char* name;
    int leftCount, leftMark;
    bool rightSagittal;
    int rightCount, rightMark;
    const char* reason;
  };
  const Case cases[] = {
      {"too few images", 5, 1, false, 12, 2,
       "The current series does not contain enough images. The volume must contain at least 10 images"},
      {"no mark, no selection", 12, -1, false, 12, 2, "There is no SELECTED image in the active series"},
      {"not parallel", 12, 3, true, 12, 2, "The series are not parallel"},
      {"other series too short", 12, 3, false, 9, 2, "All synchronized series should have at least 10 images"},
      {"other series without mark", 12, 3, false, 12, -1, "The current series is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_boxes.clear();
    auto a = SeriesOf(axial, c.leftCount, c.leftMark);
    auto b = SeriesOf(c.rightSagittal ? sagittal : axial, c.rightCount, c.rightMark);
    left->SetCurrentSerie(a.get());
    right->SetCurrentSerie(b.get());
    if (Update(ID_MANUAL_SYNCHRO).enabled) {
      // Through the command: the reason in a message box.
      Command(ID_MANUAL_SYNCHRO);
      ASSERT_EQ(g_boxes.size(), 1u);
    } else {
      // A disabled command is not dispatched: the document says why.
      EXPECT_LE(c.leftCount, 9);
      std::string message;
      EXPECT_FALSE(doc->SetupManualSynchro(left, message, CVARNViewerDoc::FindSingleKeyImage(left) != nullptr));
      g_boxes.push_back(message);
    }
    EXPECT_FALSE(KxTestApplication().ManualSynchroFlag());
    EXPECT_EQ(Reason(), c.reason);
    EXPECT_NE(g_boxes.back().find("METHOD"), std::string::npos);
    EXPECT_EQ(doc->GetSynchroPlane(a.get()), nullptr);
    left->SetCurrentSerie(nullptr);
    right->SetCurrentSerie(nullptr);
  }
  // Without a series the command is enabled and the view has nothing to synchronise.
  g_boxes.clear();
  EXPECT_TRUE(Update(ID_MANUAL_SYNCHRO).enabled);
  Command(ID_MANUAL_SYNCHRO);
  EXPECT_EQ(Reason(), "The current series is empty");
}

TEST_F(ManualSynchro, MarkedParallelSeriesSynchroniseAndTheCommandSwitchesItOff) {
  auto a = SeriesOf(axial, 12, 3);
  auto b = SeriesOf(axial, 10, 5);
  left->SetCurrentSerie(a.get());
  right->SetCurrentSerie(b.get());
  RecordingCmdUI before = Update(ID_MANUAL_SYNCHRO);
  EXPECT_TRUE(before.enabled);
  EXPECT_EQ(before.checked, 0);
  Command(ID_MANUAL_SYNCHRO);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
  EXPECT_TRUE(KxTestApplication().ManualSynchroFlag());
  EXPECT_NE(doc->GetSynchroPlane(a.get()), nullptr);
  EXPECT_NE(doc->GetSynchroPlane(b.get()), nullptr);
  EXPECT_FALSE(a->GetImageAt(3)->IsKeyImageMarked()) << "the active view's mark is consumed";
  EXPECT_TRUE(b->GetImageAt(5)->IsKeyImageMarked());
  EXPECT_EQ(Update(ID_MANUAL_SYNCHRO).checked, 1);
  EXPECT_FALSE(Update(ID_AUTO_SYNCHRO).enabled) << "not with the manual one on";
  Command(ID_MANUAL_SYNCHRO);
  EXPECT_FALSE(KxTestApplication().ManualSynchroFlag());
  EXPECT_EQ(doc->GetSynchroPlane(a.get()), nullptr);
  EXPECT_EQ(Update(ID_MANUAL_SYNCHRO).checked, 0);
  // A series of nine images leaves the command disabled.
  auto shortSeries = SeriesOf(axial, 9, -1);
  left->SetCurrentSerie(shortSeries.get());
  EXPECT_FALSE(Update(ID_MANUAL_SYNCHRO).enabled);
}

}  // namespace

namespace {

// ---- the dictation command (1546) opens the page of the active view's study

TEST_F(Shell, DictationOpensThePageOfTheActiveViewsStudy) {
  kxtest::TempDir dir("kx-koltoxu-dictation");
  // A stand-in desktop browser on PATH that writes its arguments, one a line.
  const std::string script = dir.Write("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                                           dir.File("args.tmp") + "\"\nmv \"" + dir.File("args.tmp") +
                                                           "\" \"" + dir.File("args") + "\"\n");
  ::chmod(script.c_str(), 0755);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.File("bin") + ":" + oldPath).c_str(), 1);
  ASSERT_TRUE(KxTestApplication().GetWebBrowserPath().empty()) << "the desktop's browser";
  // One study of a link file, with its dictation address, shown by the active view.
  const std::string link = dir.Write("study.lnk", "[GENERAL]\nCU=7\nClef=K\nPN=DOE^JANE\nSN=localhost\n[SERIE]\nCTI=1\n"
                                                  "[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\n"
                                                  "StudyInstanceUID=1.2.3.4\nSTUDY=12\nNbSe=0\nDesc=Head\n"
                                                  "DICTATION=https://dictation.example/open?study=12&user=7\n");
  ASSERT_TRUE(doc->ReadStudies(link));
  ASSERT_EQ(doc->GetExamenCount(), 1);
  std::unique_ptr<CVARNSerie> serie(CreateSerieByModality(nsModality::CT));
  serie->SetStudy(doc->GetExamen(0));
  CVARNViewerView* view = Pane(0, 0);
  frame->SetActiveView(view);
  view->SetCurrentSerie(serie.get());
  EXPECT_EQ(frame->GetActiveStudy(), doc->GetExamen(0));
  Command(1546);
  std::string args;
  for (int i = 0; i < 500 && args.empty(); ++i) {
    if (std::filesystem::exists(dir.File("args"))) args = kxtest::TempDir::Read(dir.File("args"));
    else ::usleep(10000);
  }
  ::setenv("PATH", oldPath.c_str(), 1);
  view->SetCurrentSerie(nullptr);
  EXPECT_EQ(args, "https://dictation.example/open?study=12&user=7\n") << "the address as one argument";
}

}  // namespace

namespace {

// ---- the CAD sensitivity sliders through the toolbar's message 20001

TEST_F(Shell, CadSensitivitySlidersStoreTheSensitivities) {
  // A trackbar answers its position to WM_USER, as the toolbar's sliders do.
  CWnd slider;
  ASSERT_TRUE(slider.CreateEx(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), frame, 4711));
  slider.SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  struct Case {
    UINT id;
    int position;
  };
  for (const Case& c : {Case{ID_CAD_MASSES_SLIDER, 37}, Case{ID_CAD_MICROS_SLIDER, 64}}) {
    slider.SendMessage(TBM_SETPOS, TRUE, c.position);
    frame->PostMessage(UM_TOOLBAR_SLIDER, c.id, reinterpret_cast<LPARAM>(&slider));
    PumpThroughTheApplication();
  }
  EXPECT_EQ(CVARNSerieCAD::GetMassesSensitivity(), 37);
  EXPECT_EQ(CVARNSerieCAD::GetMicrosSensitivity(), 64);
  EXPECT_EQ(CMainFrame::CadSensitivityText(true), "Mass sensitivity: 37%");
  EXPECT_EQ(CMainFrame::CadSensitivityText(false), "Microcalc. sensitivity: 64%");
  slider.DestroyWindow();
}

}  // namespace

namespace {

// ---- the toolbar's colour and contrast sliders

TEST_F(Shell, ColourSlidersSetTheirOwnLevelAndTheContrastSliderTheEnhancement) {
  ASSERT_NE(OpenSample("CT_small.dcm"), nullptr);
  CVARNViewerView* view = Pane(0, 0);
  const CParametresImage* state = view->GetActiveImageParameters();
  ASSERT_NE(state, nullptr);
  CWnd slider;  // answers its position to WM_USER, as the toolbar's sliders do
  ASSERT_TRUE(slider.CreateEx(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), frame, 4712));
  slider.SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(0, 200));
  auto move = [&](UINT id, int position) {
    slider.SendMessage(TBM_SETPOS, TRUE, position);
    frame->PostMessage(UM_TOOLBAR_SLIDER, id, reinterpret_cast<LPARAM>(&slider));
    PumpThroughTheApplication();
  };
  struct Levels {
    int red, green, blue;
  };
  auto levels = [&] { return Levels{state->GetRedLevel(), state->GetGreenLevel(), state->GetBlueLevel()}; };
  // Each slider changes its own level and keeps the two others.
  const Levels start = levels();
  move(ID_RED_LEVEL_SLIDER, 80);
  EXPECT_EQ(levels().red, 80);
  EXPECT_EQ(levels().green, start.green);
  EXPECT_EQ(levels().blue, start.blue);
  move(ID_BLUE_LEVEL_SLIDER, 40);
  move(ID_GREEN_LEVEL_SLIDER, 120);
  EXPECT_EQ(levels().red, 80);
  EXPECT_EQ(levels().green, 120);
  EXPECT_EQ(levels().blue, 40);
  kxtest::SaveWindowPng(view->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_colour_level_sliders");
  // The contrast slider's position is the enhancement's index: unsharp masking, none at 0.
  move(ID_CONTRAST_SLIDER, 3);
  EXPECT_FLOAT_EQ(state->GetUnsharpStrength(), 2.0f);
  EXPECT_EQ(state->GetFilterType(), 4);
  move(ID_CONTRAST_SLIDER, 0);
  EXPECT_EQ(state->GetFilterType(), 0);
  move(ID_RED_LEVEL_SLIDER, start.red);
  move(ID_GREEN_LEVEL_SLIDER, start.green);
  move(ID_BLUE_LEVEL_SLIDER, start.blue);
  slider.DestroyWindow();
}

// ---- the wheel, study loading and the pane walkers

TEST_F(Shell, TheWheelTurnsTheViewUnderTheCursor) {
  ASSERT_NE(OpenSample("CT_small.dcm"), nullptr);
  ASSERT_EQ(Grid(2, 1), 1);
  CVARNViewerView* left = Pane(0, 0);
  CVARNViewerView* right = Pane(0, 1);
  ASSERT_TRUE(left && right);
  frame->SetActiveView(left);
  left->ClearOperations();
  right->ClearOperations();
  // The wheel arrives at the left view while the cursor is over the right one.
  CRect l, r;
  left->GetClientRect(&l);
  right->GetWindowRect(&r);
  POINT over{r.left + 20, r.top + 20};
  ::ScreenToClient(left->m_hWnd, &over);
  ASSERT_GT(over.x, l.right);
  kxtest::Wheel(left->m_hWnd, over, -120);
  kxtest::PumpMessages();
  EXPECT_TRUE(Has(right, "OnNextImage", 0));
  EXPECT_FALSE(Has(left, "OnNextImage", 0));
  // Over the left view it is the left view's, active or not.
  frame->SetActiveView(right);
  left->ClearOperations();
  right->ClearOperations();
  kxtest::Wheel(left->m_hWnd, POINT{20, 20}, 120);
  kxtest::PumpMessages();
  EXPECT_TRUE(Has(left, "OnPreviousImage", 0));
  EXPECT_FALSE(Has(right, "OnPreviousImage", 0));
  // Over no view, the frame forwards nothing.
  CRect whole;
  frame->GetWindowRect(&whole);
  EXPECT_FALSE(frame->ForwardMouseWheel(0, -120, whole.right + 50, whole.bottom + 50));
  Grid(1, 1);
}

TEST_F(Shell, StudyLoadingLaysTheGridOutAndKeepsItForTheSeriesModality) {
  int columns = 1, rows = 1;
  DbGetModalitySeriesLayout("CT", columns, rows);
  const int savedColumns = columns, savedRows = rows;
  // Opening a file starts on a grid of one view.
  Grid(2, 1);
  ASSERT_NE(OpenSample("CT_small.dcm"), nullptr);
  EXPECT_EQ(ViewerDisplayState().columns, 1);
  EXPECT_EQ(ViewerDisplayState().rows, 1);
  // A series layout button of the view: the grid, stored for CT.
  Command(1696);
  EXPECT_EQ(ViewerDisplayState().columns, 2);
  EXPECT_EQ(ViewerDisplayState().rows, 2);
  EXPECT_FALSE(frame->IsStudyLoading());
  ASSERT_TRUE(DbGetModalitySeriesLayout("CT", columns, rows));
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(rows, 2);
  frame->SetActiveView(Pane(0, 0));
  frame->BeginStudyLoading(1, 2);
  EXPECT_EQ(ViewerDisplayState().columns, 1);
  EXPECT_EQ(ViewerDisplayState().rows, 2);
  ASSERT_TRUE(DbGetModalitySeriesLayout("CT", columns, rows));
  EXPECT_EQ(columns, 1);
  EXPECT_EQ(rows, 2);
  // Without a series nothing is stored: the grid alone changes.
  doc->RemoveAllExamens();
  kxtest::PumpMessages();
  frame->BeginStudyLoading(1, 1);
  EXPECT_EQ(ViewerDisplayState().rows, 1);
  ASSERT_TRUE(DbGetModalitySeriesLayout("CT", columns, rows));
  EXPECT_EQ(rows, 2);
  DbSaveModalitySeriesLayout("CT", savedColumns, savedRows);
}

TEST_F(Shell, ThePaneWalkersEraseTheActiveMeasurementsAndTakeTheLabelsAgain) {
  ASSERT_NE(OpenSample("CT_small.dcm"), nullptr);
  ASSERT_EQ(Grid(2, 1), 1);  // the second pane shows nothing: the walkers pass over it
  CViewerImage* image = Pane(0, 0)->GetActiveImage(true);
  ASSERT_NE(image, nullptr);
  auto measures = image->GetPresentation()->GetMeasureManager();
  ASSERT_TRUE(measures);
  const int before = measures->GetElementsNumber();
  measures->AddElement(new GE_Line());
  measures->AddElement(new GE_Line());
  ASSERT_EQ(measures->GetElementsNumber(), before + 2);
  frame->ReleaseAllPanesImages();
  EXPECT_EQ(measures->GetElementsNumber(), before);
  frame->UpdateAllPanesOrientation();
  // CT_small is axial: the patient's right on the screen's left, anterior at the top.
  EXPECT_EQ(image->GetOrientationLabel(0), "R");
  EXPECT_EQ(image->GetOrientationLabel(1), "A");
  EXPECT_EQ(image->GetOrientationLabel(2), "L");
  Grid(1, 1);
}

// ---- the movie export dialog, as the frame drives it

struct FakeAviExport : IAviExportDialog {
  static inline int made = 0, shows = 0, hides = 0, cineRanges = 0;
  bool visible = false;
  bool IsVisible() const override { return visible; }
  void Show() override {
    visible = true;
    ++shows;
  }
  void Hide() override {
    visible = false;
    ++hides;
  }
  void ApplyCineRange() override { ++cineRanges; }
  bool SetSliderRange(int first, int last) override { return first < last; }
  bool SetSliderPosition(int) override { return true; }
};
std::unique_ptr<IAviExportDialog> MakeFakeAviExport(CMainFrame*) {
  ++FakeAviExport::made;
  return std::make_unique<FakeAviExport>();
}

TEST_F(Shell, TheMovieExportCommandShowsAndHidesTheFramesOneDialog) {
  // The frame makes its one dialog at the first command of the process: the test's maker is
  // asked only in a process whose frame has none yet.
  if (!kxtest::InAProcessOfItsOwn()) return;
  ASSERT_NE(OpenSample("CT_small.dcm"), nullptr);
  CMainFrame::SetAviExportDialogMaker(MakeFakeAviExport);
  const int made = FakeAviExport::made, shows = FakeAviExport::shows, hides = FakeAviExport::hides,
            ranges = FakeAviExport::cineRanges;
  // The view's command (square pixels) asks the frame: shown with its cine range...
  Command(16084);
  ASSERT_NE(frame->GetAviExportDialog(), nullptr);
  EXPECT_TRUE(frame->GetAviExportDialog()->IsVisible());
  EXPECT_EQ(FakeAviExport::shows, shows + 1);
  EXPECT_EQ(FakeAviExport::cineRanges, ranges + 1);
  // ... then hidden, and the same dialog shown again.
  Command(16084);
  EXPECT_FALSE(frame->GetAviExportDialog()->IsVisible());
  EXPECT_EQ(FakeAviExport::hides, hides + 1);
  EXPECT_TRUE(frame->ToggleAviExportDialog());
  EXPECT_TRUE(frame->GetAviExportDialog()->IsVisible());
  EXPECT_LE(FakeAviExport::made, made + 1) << "made once for the frame";
  EXPECT_TRUE(frame->ToggleAviExportDialog());
  EXPECT_FALSE(frame->GetAviExportDialog()->IsVisible());
  CMainFrame::SetAviExportDialogMaker(nullptr);
}

// ---- the adaptable sections' tag test

TEST_F(Shell, TheToolbarTagTestReadsTheActiveSeriesFirstImage) {
  EXPECT_FALSE(CMainFrame::TestToolBarTag(nullptr, 0x0008, 0x0060, "*"));
  ASSERT_NE(OpenSample("CT_small.dcm"), nullptr);
  struct Case {
    int group, element;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {{0x0008, 0x0060, "CT", true},  {0x0008, 0x0060, "C*", true}, {0x0008, 0x0060, "M*", false},
                        {0x0008, 0x0060, "*", true},   {0x0028, 0x0010, "128", true}, {0x0028, 0x0010, "512", false},
                        {0x0018, 0x1030, "*", false}};  // not in the file: no value
  for (const Case& c : cases)
    EXPECT_EQ(CMainFrame::TestToolBarTag(frame, c.group, c.element, c.pattern), c.match)
        << std::hex << c.group << "," << c.element << " " << c.pattern;
}

}  // namespace
