// The display commands of the main view and the synchronisation between two views, in the
// started application on series of pydicom's CT image written by DCMTK's dcmodify with
// their own positions, orientations and windows: each command reaches the view through
// the frame (as a toolbar button or context-menu entry sends it) or through the keyboard,
// changes the active image's display state and refreshes the cells the refresh rule names.
#include "ShellFixture.h"
#include "StartedFrameFixture.h"

#include <win32/cnumbers.h>
#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>

#include <settings/LayoutPresets.h>

#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Manager.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

CMainFrame* KxStartedFrame();

namespace {

constexpr char kFrameOfReference[] = "1.2.826.0.1.3680043.9.7433.5.1";

// How the slices of a written series lie.
struct Geometry {
  double rowX, rowY, rowZ, colX, colY, colZ;  // direction cosines
  double stepX, stepY, stepZ;                  // position change from one slice to the next
  double startZ;
};
const Geometry kAxial{1, 0, 0, 0, 1, 0, 0, 0, 5, -75.7};
// Coronal slices through the axial stack (rows along x, columns down along z).
const Geometry kCoronal{1, 0, 0, 0, 0, -1, 0, 7, 0, -10.0};

Geometry Tilted(double degrees) {
  const double a = degrees * 3.14159265358979 / 180.0;
  return Geometry{1, 0, 0, 0, std::cos(a), std::sin(a), 0, 0, 5, -75.7};
}

class DisplaySync : public ::testing::Test {
 public:
  void SetUp() override {
    frame = KxStartedFrame();
    ASSERT_NE(frame, nullptr);
    doc = frame->GetViewerDocument();
    ASSERT_NE(doc, nullptr);
    doc->RemoveAllExamens();
    viewer::CViewerContext::Get().seriesSynchronisation.store(2);
    GetViewerApp()->AutoSynchroFlag() = false;
    GetViewerApp()->ManualSynchroFlag() = false;
    DbSetLastImageLayout(1, 1);
    m_boxes.clear();
    m_previousBoxes = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      m_boxes.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    KxSetMessageBoxHandler(m_previousBoxes);
    ReleaseShift();
    if (doc && doc->GetReferenceLines()) doc->ToggleReferenceLines(nullptr);
    CloseEveryStudy(frame);
    viewer::CViewerContext::Get().seriesSynchronisation.store(2);
    GetViewerApp()->AutoSynchroFlag() = false;
    kxtest::PumpMessages();
  }

  static bool Wait(const std::function<bool()>& done, int seconds = 60) {
    return kxtest::PumpUntil(done, seconds * 1000);
  }

  // A series of `count` copies of CT_small written by dcmodify with their own UIDs,
  // numbers and slice positions; `extra` adds attributes to every file. `missing` images
  // are listed in the series but have no file to load.
  CVARNSerie* MakeSerie(CVARNExamen* study, const std::string& name, int count, const Geometry& g,
                        std::vector<std::string> extra = {}, int missing = 0) {
    const std::string bytes = kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/CT_small.dcm");
    CVARNSerie* serie = CreateSerieByModality(nsModality::CT);
    serie->SetStudy(study);
    serie->SetSourceKind(viewer::KIND_SINGLE_FILE);
    serie->SetImageCount(count + missing);
    char orientation[160];
    KxSnprintfC(orientation, sizeof orientation, "%.6f\\%.6f\\%.6f\\%.6f\\%.6f\\%.6f", g.rowX, g.rowY, g.rowZ,
                g.colX, g.colY, g.colZ);
    for (int i = 0; i < count + missing; ++i) {
      const std::string uid = "1.2.826.0.1.3680043.9.7433.6." + std::to_string(++m_uids);
      const std::string path = m_files.Path() + "/" + name + "/" + std::to_string(i) + ".dcm";
      if (i < count) {
        m_files.Write(name + "/" + std::to_string(i) + ".dcm", bytes);
        char position[120];
        KxSnprintfC(position, sizeof position, "%.4f\\%.4f\\%.4f", -158.1358 + g.stepX * i,
                    -179.0358 + g.stepY * i, g.startZ + g.stepZ * i);
        std::vector<std::string> args{"dcmodify", "-nb", "-m", "(0008,0018)=" + uid, "-m",
                                      "(0020,000e)=1.2.826.0.1.3680043.9.7433.7." + name, "-m",
                                      "(0020,0013)=" + std::to_string(i + 1), "-m",
                                      std::string("(0020,0032)=") + position, "-m",
                                      std::string("(0020,0037)=") + orientation, "-m",
                                      std::string("(0020,0052)=") + kFrameOfReference};
        for (const std::string& e : extra) {
          args.push_back("-i");
          args.push_back(e);
        }
        args.push_back(path);
        EXPECT_EQ(kxtest::RunProgram(args), 0);
      }
      if (i >= count) continue;  // listed, never arrives
      auto* image = new CViewerImage(serie);
      if (!image->SetLocalFile(path, i)) {
        delete image;
        continue;
      }
      serie->InsertImage(image);
    }
    serie->UpdateFastScrollStep();
    serie->SetSeriesIndex(study->GetSerieListCount());
    study->AddSerie(serie, nsModality::CT);
    study->SetSeriesCount(study->GetSerieListCount());
    return serie;
  }

  // Shows the study's series one per view of a grid of `columns` views, and waits until
  // every image that has a file is loaded.
  void Show(CVARNExamen* study, int columns, const std::vector<int>& loaded) {
    ASSERT_EQ(frame->SendMessage(UM_SET_SERIES_GRID, columns, 1), 1);
    kxtest::PumpMessages();
    ASSERT_TRUE(doc->AddExamen(study));
    ASSERT_TRUE(doc->DisplayExamen(0, 0, false, true, nullptr));
    kxtest::PumpMessages();
    views.clear();
    for (int c = 0; c < columns; ++c) {
      auto* v = dynamic_cast<CVARNViewerView*>(frame->GetSplitter().GetPane(0, c));
      ASSERT_NE(v, nullptr);
      views.push_back(v);
    }
    frame->SetActiveView(views[0]);
    for (int c = 0; c < columns; ++c) {
      CVARNSerie* serie = views[c]->GetCurrentSerie();
      ASSERT_NE(serie, nullptr);
      ASSERT_TRUE(Wait([&] {
        if (serie->GetLoadedCount() < loaded[c]) serie->StartDownload(0, true, viewer::FORMAT_OWN);
        return serie->GetLoadedCount() >= loaded[c];
      })) << serie->GetLoadedCount();
      ASSERT_TRUE(Wait([&] { return views[c]->GetActiveImage(true) != nullptr; }));
    }
  }

  // Two axial CT views of 12 slices (the second shifted by 2 mm) with two VOI windows.
  void ShowTwoAxialViews() {
    auto* study = new CVARNExamen();
    MakeSerie(study, "a", 12, kAxial, {"(0028,1050)=40\\300", "(0028,1051)=400\\1500"});
    Geometry shifted = kAxial;
    shifted.startZ += 2.0;
    MakeSerie(study, "b", 12, shifted);
    Show(study, 2, {12, 12});
  }

  // The command as the frame receives it from a toolbar button or a menu entry. The cells'
  // renders it asks for wait in the queue (a render clears the cell's changed mark).
  void Command(UINT id) {
    frame->SetActiveView(views[0]);
    frame->SendMessage(WM_COMMAND, id, 0);
  }

  void PressShift() {
    kxtest::KeyPress(frame->m_hWnd, Qt::Key_Shift, Qt::ShiftModifier);
    m_shift = true;
  }
  void ReleaseShift() {
    if (!m_shift) return;
    kxtest::KeyRelease(frame->m_hWnd, Qt::Key_Shift);
    m_shift = false;
  }

  void ClearRefills() {
    for (CVARNViewerView* v : views)
      for (int i = 0; i < v->GetCaseCount(); ++i) v->GetCase(i)->SetRefillPending(false);
  }
  std::vector<bool> Refills(CVARNViewerView* v) const {
    std::vector<bool> r;
    for (int i = 0; i < v->GetCaseCount(); ++i) r.push_back(v->GetCase(i)->IsRefillPending());
    return r;
  }
  CParametresImage* State(CVARNViewerView* v, int position) {
    CViewerImage* image = v->GetCurrentSerie()->GetImage(position);
    return image ? image->GetDisplayState() : nullptr;
  }
  void SavePng(const std::string& name) {
    for (CVARNViewerView* v : views) v->UpdateAllCases();
    kxtest::PumpMessages();
    for (CVARNViewerView* v : views)
      for (int i = 0; i < v->GetCaseCount(); ++i)
        if (CGWnd* wnd = v->GetCase(i)->GetWnd()) wnd->UpdateWindow();
    kxtest::SaveWindowPng(frame->m_hWnd, KX_TEST_OUTPUT_DIR, name);
  }

  CMainFrame* frame = nullptr;
  CVARNViewerDoc* doc = nullptr;
  std::vector<CVARNViewerView*> views;
  std::vector<std::string> m_boxes;
  KxMessageBoxHandler m_previousBoxes;
  bool m_shift = false;
  int m_uids = 0;
  kxtest::TempDir m_files{"kx-display-sync"};
};

// ---- the refresh rule of the display commands

TEST_F(DisplaySync, FlipsAndTurnsFollowTheSeriesGeometryFlagAndShift) {
  ShowTwoAxialViews();
  CVARNViewerView* v = views[0];
  ASSERT_TRUE(v->SetLayout(2, 2));
  kxtest::PumpMessages();
  CVARNSerie* serie = v->GetCurrentSerie();
  ASSERT_EQ(v->GetActiveCaseIndex(), 0);
  struct Case {
    const char* name;
    UINT command;
    bool geometrySync, shift;
    bool copied;  // the other images of the series take the change
  };
  const Case cases[] = {
      {"horizontal flip, flag on", 1007, true, false, true},
      {"vertical flip, flag off", 1008, false, false, false},
      {"clockwise, flag off with Shift", 1009, false, true, true},
      {"counterclockwise, flag on with Shift", 1011, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 12; ++i) State(v, i)->Reset();
    serie->SetGeometrySync(c.geometrySync);
    ClearRefills();
    if (c.shift) PressShift();
    Command(c.command);
    const std::vector<bool> refills = Refills(v), otherRefills = Refills(views[1]);
    ReleaseShift();
    CParametresImage* active = State(v, 0);
    CParametresImage* other = State(v, 5);
    const bool changed = active->GetVerticalFlip() || active->GetHorizontalFlip() || active->rotated;
    EXPECT_TRUE(changed) << "the active image turned";
    const bool otherChanged = other->GetVerticalFlip() || other->GetHorizontalFlip() || other->rotated;
    EXPECT_EQ(otherChanged, c.copied);
    const std::vector<bool> activeOnly{true, false, false, false};
    EXPECT_EQ(refills, c.copied ? std::vector<bool>(4, true) : activeOnly);
    EXPECT_EQ(otherRefills, std::vector<bool>{false}) << "the other view keeps its render";
  }
  // The horizontal flip mirrors left and right: the display state's vertical axis flip.
  for (int i = 0; i < 12; ++i) State(v, i)->Reset();
  serie->SetGeometrySync(true);
  Command(1007);
  EXPECT_TRUE(State(v, 0)->GetVerticalFlip());
  EXPECT_FALSE(State(v, 0)->GetHorizontalFlip());
  SavePng("koltoxu_display_horizontal_flip_2x2");
}

TEST_F(DisplaySync, WindowingStaysOnTheActiveCellUnlessTheFlagOrShiftCopiesIt) {
  ShowTwoAxialViews();
  CVARNViewerView* v = views[0];
  ASSERT_TRUE(v->SetLayout(2, 1));
  kxtest::PumpMessages();
  CVARNSerie* serie = v->GetCurrentSerie();
  serie->SetWindowingSync(false);
  serie->SetVOISync(false);
  serie->SetGeometrySync(false);
  const double otherCentre = State(v, 1)->GetWindowCenter();
  ClearRefills();
  EXPECT_EQ(v->SetWindowing(-600, 1500), 1);
  EXPECT_DOUBLE_EQ(State(v, 0)->GetWindowCenter(), -600);
  EXPECT_DOUBLE_EQ(State(v, 1)->GetWindowCenter(), otherCentre) << "flag off, no Shift: the active cell only";
  EXPECT_EQ(Refills(v), (std::vector<bool>{true, false}));

  PressShift();
  v->SetWindowing(50, 350);
  ReleaseShift();
  for (int i = 0; i < 12; ++i) {
    EXPECT_DOUBLE_EQ(State(v, i)->GetWindowCenter(), 50) << i;
    EXPECT_DOUBLE_EQ(State(v, i)->GetWindowWidth(), 350) << i;
  }
  EXPECT_DOUBLE_EQ(State(views[1], 0)->GetWindowCenter(), State(views[1], 1)->GetWindowCenter());
  EXPECT_NE(State(views[1], 0)->GetWindowCenter(), 50) << "setting 2 keeps the other view apart";
}

TEST_F(DisplaySync, AVoiWindowFromTheMenuIsCopiedUnderTheVoiFlagAndLutIdsNeverReachTheWindows) {
  ShowTwoAxialViews();
  CVARNViewerView* v = views[0];
  CVARNSerie* serie = v->GetCurrentSerie();
  CParametresImage* state = State(v, 0);
  ASSERT_EQ(state->GetVOIWindowCount(), 2);
  // The windowing flag off and the VOI flag on: the menu's VOI window goes to the series.
  serie->SetWindowingSync(false);
  serie->SetVOISync(true);
  Command(30021);
  EXPECT_EQ(state->GetCurrentVOIWindowIndex(), 1);
  EXPECT_DOUBLE_EQ(state->GetWindowCenter(), 300);
  EXPECT_DOUBLE_EQ(state->GetWindowWidth(), 1500);
  EXPECT_DOUBLE_EQ(State(v, 7)->GetWindowCenter(), 300);
  EXPECT_EQ(State(v, 7)->GetCurrentVOIWindowIndex(), 1);
  // A manual window afterwards stays on the image (windowing flag off).
  v->SetWindowing(10, 20);
  EXPECT_EQ(state->GetCurrentVOIWindowIndex(), -1);
  EXPECT_DOUBLE_EQ(State(v, 7)->GetWindowCenter(), 300);
  // The first LUT id is not VOI window 20: the image has no LUT, nothing changes; an
  // index past the windows is ignored.
  Command(30040);
  Command(30025);
  EXPECT_DOUBLE_EQ(state->GetWindowCenter(), 10);
  EXPECT_DOUBLE_EQ(state->GetWindowWidth(), 20);
  Command(30020);
  EXPECT_DOUBLE_EQ(state->GetWindowCenter(), 40);
  EXPECT_DOUBLE_EQ(state->GetWindowWidth(), 400);
  SavePng("koltoxu_display_voi_window");
}

TEST_F(DisplaySync, InversionContrastEnhancementAndColourLevels) {
  ShowTwoAxialViews();
  CVARNViewerView* v = views[0];
  CVARNSerie* serie = v->GetCurrentSerie();
  Command(1015);
  EXPECT_EQ(State(v, 0)->GetInversion(), 1);
  EXPECT_EQ(State(v, 3)->GetInversion(), 1) << "the VOI flag is on: the series follows";
  SavePng("koltoxu_display_inverted");
  Command(1015);
  EXPECT_EQ(State(v, 0)->GetInversion(), 0);

  struct Enhancement {
    int index, type;
    float strength;
  };
  for (const Enhancement& e : {Enhancement{3, 4, 2.0f}, Enhancement{5, 4, 8.0f}, Enhancement{0, 0, 0.0f}}) {
    v->SetContrastEnhancement(e.index);
    EXPECT_EQ(State(v, 0)->GetFilterType(), e.type) << e.index;
    EXPECT_FLOAT_EQ(State(v, 0)->GetUnsharpStrength(), e.strength) << e.index;
    EXPECT_EQ(State(v, 2)->GetFilterType(), e.type) << "copied under the windowing flag";
  }
  v->SetContrastEnhancement(6);
  EXPECT_EQ(State(v, 0)->GetFilterType(), 0) << "an index past the table changes nothing";

  serie->SetWindowingSync(false);
  v->SetColorLevels(80, 90, 100);
  EXPECT_EQ(State(v, 0)->GetRedLevel(), 80);
  EXPECT_EQ(State(v, 0)->GetGreenLevel(), 90);
  EXPECT_EQ(State(v, 0)->GetBlueLevel(), 100);
  EXPECT_EQ(State(v, 1)->GetRedLevel(), 100) << "flag off: the active image only";

  Command(31311);
  EXPECT_EQ(State(v, 0)->GetFilterType(), 3);
  Command(31311);
  EXPECT_EQ(State(v, 0)->GetFilterType(), 0);
}

TEST_F(DisplaySync, FitAndOneToOneMarkEveryCellAndResetPutsAllBack) {
  ShowTwoAxialViews();
  CVARNViewerView* v = views[0];
  ASSERT_TRUE(v->SetLayout(2, 2));
  kxtest::PumpMessages();
  v->GetCurrentSerie()->SetGeometrySync(false);
  ClearRefills();
  Command(1371);
  EXPECT_EQ(State(v, 0)->GetZoomType(), 1);
  EXPECT_EQ(State(v, 1)->GetZoomType(), 0) << "flag off: only the active image zooms";
  EXPECT_EQ(Refills(v), std::vector<bool>(4, true)) << "yet every cell renders anew";
  SavePng("koltoxu_display_one_to_one");
  ClearRefills();
  Command(1369);
  EXPECT_EQ(State(v, 0)->GetZoomType(), 0);
  EXPECT_EQ(Refills(v), std::vector<bool>(4, true));

  // The reset: windowing, inversion, flips and zoom back to the image's own.
  CParametresImage* state = State(v, 0);
  const double centre = state->GetWindowCenter(), width = state->GetWindowWidth();
  v->SetWindowing(900, 10);
  Command(1015);
  Command(1008);
  Command(1371);
  Command(1025);
  EXPECT_DOUBLE_EQ(state->GetWindowCenter(), centre);
  EXPECT_DOUBLE_EQ(state->GetWindowWidth(), width);
  EXPECT_EQ(state->GetInversion(), 0);
  EXPECT_FALSE(state->GetHorizontalFlip());
  EXPECT_EQ(state->GetZoomType(), 0);
  // 994 is the same reset.
  Command(1009);
  Command(994);
  EXPECT_FALSE(state->rotated);
}

TEST_F(DisplaySync, InSettingZeroAFlipChangesEveryCellOfEveryView) {
  ShowTwoAxialViews();
  viewer::CViewerContext::Get().seriesSynchronisation.store(0);
  ASSERT_TRUE(views[0]->CanShareDisplayWith(views[1]));
  ASSERT_TRUE(doc->HasLocalizationSource(views[0]));
  ClearRefills();
  Command(1008);
  EXPECT_EQ(Refills(views[0]), std::vector<bool>{true});
  EXPECT_EQ(Refills(views[1]), std::vector<bool>{true});
  // Without Shift the geometry goes to the other view's series.
  EXPECT_TRUE(State(views[0], 0)->GetHorizontalFlip());
  EXPECT_TRUE(State(views[1], 4)->GetHorizontalFlip());
  // With Shift the windowing goes to the other view.
  PressShift();
  views[0]->SetWindowing(123, 456);
  ReleaseShift();
  EXPECT_DOUBLE_EQ(State(views[1], 4)->GetWindowCenter(), 123);
  SavePng("koltoxu_display_setting0_flip_two_views");
}

TEST_F(DisplaySync, CommandsWithoutAnImageDoNothing) {
  ShowTwoAxialViews();
  doc->RemoveAllExamens();
  kxtest::PumpMessages();
  for (CVARNViewerView* v : views) {
    EXPECT_EQ(v->SetWindowing(1, 2), 0);
    v->OnHorizontalFlip();
    v->ApplyVOIWindow(0);
    v->ApplyDicomLut(0);
    v->SetActiveZoomState(1);
    v->OnReset();
    v->OnEraseMeasurements();
    v->DeleteActiveAnnotation();
    v->ReloadAsDicom();
    EXPECT_FALSE(v->CheckMovieExport());
    EXPECT_FALSE(v->HasSynchronizedView());
    EXPECT_FALSE(v->CanSynchronizeWith(views[0]));
  }
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DisplaySync, TheMovieExportNeedsSquarePixels) {
  struct Case {
    const char* spacing;
    bool accepted;
  };
  for (const Case& c : {Case{"0.661468\\0.664775", true}, Case{"0.661468\\0.674697", false}}) {
    SCOPED_TRACE(c.spacing);
    doc->StopAllDownloads();
    doc->RemoveAllExamens();
    auto* study = new CVARNExamen();
    MakeSerie(study, std::string("m") + (c.accepted ? "1" : "2"), 1, kAxial,
              {std::string("(0028,0030)=") + c.spacing});
    Show(study, 1, {1});
    m_boxes.clear();
    frame->SetActiveView(views[0]);
    EXPECT_EQ(views[0]->CheckMovieExport(), c.accepted);
    const std::vector<std::string> warning{"Cannot create AVI file from non-isotropic pixel images"};
    EXPECT_EQ(m_boxes, c.accepted ? std::vector<std::string>() : warning);
  }
}

TEST_F(DisplaySync, UpdateHandlersFollowTheSettingTheFlagsAndTheImage) {
  ShowTwoAxialViews();
  auto& setting = viewer::CViewerContext::Get().seriesSynchronisation;
  auto state = [&](UINT id) {
    shelltest::RecordingCmdUI ui(id);
    ui.DoUpdate(views[0], FALSE);
    return std::make_pair(ui.enabled, ui.checked);
  };
  CVARNSerie* serie = views[0]->GetCurrentSerie();
  serie->SetGeometrySync(true);
  setting.store(2);
  EXPECT_EQ(state(1033), std::make_pair(true, 1)) << "CT: the geometry flag";
  EXPECT_EQ(state(16152), std::make_pair(true, 1));
  EXPECT_EQ(state(1079), std::make_pair(true, 0));
  EXPECT_EQ(state(1303), std::make_pair(true, 0));
  serie->SetGeometrySync(false);
  EXPECT_EQ(state(1033), std::make_pair(true, 0));
  setting.store(0);
  EXPECT_EQ(state(1033).first, false) << "setting 0: series synchronisation is off";
  EXPECT_EQ(state(16152), std::make_pair(false, 1));
  EXPECT_EQ(state(1079), std::make_pair(true, 1));
  setting.store(2);
  // The inversion button follows the image; loaded as DICOM there is nothing to reload.
  Command(1015);
  EXPECT_EQ(state(1015), std::make_pair(true, 1));
  EXPECT_FALSE(state(1018).first);
}

TEST_F(DisplaySync, EraseMeasurementsEmptiesTheActiveImageAndDeleteRemovesTheActiveElement) {
  ShowTwoAxialViews();
  CVARNViewerView* v = views[0];
  v->GetCurrentSerie()->SetGeometrySync(false);
  auto measures = [&](int position) {
    return v->GetCurrentSerie()->GetImage(position)->GetPresentation()->GetMeasureManager();
  };
  int before[2] = {};
  for (int position : {0, 1}) {
    ASSERT_TRUE(measures(position));
    before[position] = measures(position)->GetElementsNumber();
    for (int i = 0; i < 2; ++i) measures(position)->AddElement(new GE_Line());
    ASSERT_EQ(measures(position)->GetElementsNumber(), before[position] + 2);
  }
  // The context menu's delete removes the active element only.
  auto* line = new GE_Line();
  line->SetDeletable(true);  // as a measurement drawn by the user is
  measures(0)->AddElement(line);
  measures(0)->SetActiveSpecialElement(line);
  Command(31060);
  EXPECT_EQ(measures(0)->GetElementsNumber(), before[0] + 2);
  // Erasing empties the active image's measurements; with the geometry flag off the
  // other images keep theirs.
  Command(1064);
  EXPECT_EQ(measures(0)->GetElementsNumber(), before[0]) << "the measurements added are gone";
  EXPECT_EQ(measures(1)->GetElementsNumber(), before[1] + 2);
}

// ---- synchronisation between views

TEST_F(DisplaySync, ViewsSynchroniseOnlyWithTenImagesAndParallelPlanes) {
  struct Case {
    const char* name;
    int count;
    double tilt;
    bool synchronised;
  };
  const Case cases[] = {
      {"ten parallel", 10, 0, true},
      {"nine images", 9, 0, false},
      {"9 degrees", 10, 9, true},
      {"11 degrees", 10, 11, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc->StopAllDownloads();
    doc->RemoveAllExamens();
    auto* study = new CVARNExamen();
    MakeSerie(study, std::string(1, 's').append(std::to_string(n)), c.count, kAxial);
    MakeSerie(study, std::string(1, 't').append(std::to_string(n)), c.count, Tilted(c.tilt));
    ++n;
    Show(study, 2, {c.count, c.count});
    EXPECT_EQ(views[0]->CanSynchronizeWith(views[1]), c.synchronised);
    EXPECT_EQ(views[1]->CanSynchronizeWith(views[0]), c.synchronised);
    EXPECT_FALSE(views[0]->CanShareDisplayWithOther(views[0]));
  }
}

TEST_F(DisplaySync, SharingTheDisplayNeedsAVolumeModalityOnTheOtherSide) {
  auto* study = new CVARNExamen();
  MakeSerie(study, "ct", 10, kAxial);
  MakeSerie(study, "xa", 10, kAxial, {"(0008,0060)=XA"});
  Show(study, 2, {10, 10});
  CVARNViewerView* ct = views[0];
  CVARNViewerView* xa = views[1];
  ASSERT_EQ(xa->GetCurrentSerie()->GetModality(), nsModality::XA);
  EXPECT_TRUE(xa->CanShareDisplayWith(ct));
  EXPECT_FALSE(ct->CanShareDisplayWith(xa));
}

TEST_F(DisplaySync, AutomaticScrollingShowsTheMatchingSliceInTheOtherView) {
  ShowTwoAxialViews();
  GetViewerApp()->AutoSynchroFlag() = true;
  CVARNViewerView* a = views[0];
  CVARNViewerView* b = views[1];
  ASSERT_TRUE(b->CanSynchronizeWith(a));
  for (int position : {6, 9, 2}) {
    ASSERT_TRUE(a->ShowImage(position, true, true));
    kxtest::PumpMessages();
    // b's slices lie 2 mm above a's: the nearest is the same number.
    EXPECT_EQ(b->GetActiveCaseImageIndex(), position);
  }
  SavePng("koltoxu_display_matching_slices");
  // Both views paint their slice: the second view of the grid has its cells sized too.
  for (CVARNViewerView* v : views) {
    const std::vector<uint32_t> pixels = kxtest::ClientPixels(v->GetActiveWnd()->m_hWnd);
    int lit = 0;
    for (uint32_t p : pixels) lit += (p & 0xFFFFFF) != 0 ? 1 : 0;
    EXPECT_GT(lit, static_cast<int>(pixels.size()) / 4);
  }

  // A cine in a view of several cells does not move the other view.
  ASSERT_TRUE(a->SetLayout(2, 1));
  kxtest::PumpMessages();
  a->SetCine(1);
  a->ShowImage(4, true, true);
  kxtest::PumpMessages();
  EXPECT_EQ(b->GetActiveCaseImageIndex(), 2);
  a->SetCine(0);
}

// Manual scrolling synchronisation of two axial series of one patient with different
// slice spacings (2.5 mm and 4 mm): the user puts them in step at one level (an image
// chosen in each with the wheel, then the command), then the wheel over the first view
// moves the second to the slice nearest the first one's plane, within half its spacing,
// both ways; past the end of the second series it stays on its last slice. Switched off,
// the second view no longer follows.
TEST_F(DisplaySync, ManualSynchronisationMovesTheOtherViewToThePlaneOfTheFirst) {
  auto* study = new CVARNExamen();
  Geometry fine = kAxial, coarse = kAxial;
  fine.stepZ = 2.5;
  coarse.stepZ = 4.0;
  MakeSerie(study, "fine", 24, fine);
  MakeSerie(study, "coarse", 14, coarse);
  Show(study, 2, {24, 14});
  CVARNViewerView* a = views[0];
  CVARNViewerView* b = views[1];
  const auto z = [](CVARNViewerView* v) {
    CViewerImage* image = v->GetActiveImage(true);
    return image && image->GetImageObject() ? image->GetImageObject()->GetGSlicePlan()->m_position.z : 1e9;
  };
  const auto centre = [](CVARNViewerView* v) {
    CRect r;
    v->GetClientRect(&r);
    return POINT{r.Width() / 2, r.Height() / 2};
  };
  const auto wheel = [&](CVARNViewerView* v, int notches) {
    for (int i = 0; i < std::abs(notches); ++i) {
      kxtest::Wheel(v->m_hWnd, centre(v), notches > 0 ? -120 : 120);
      kxtest::PumpMessages();
    }
  };
  // In step at -55.7 mm: the ninth fine slice and the sixth coarse one.
  wheel(a, 8);
  wheel(b, 5);
  ASSERT_EQ(a->GetActiveCaseImageIndex(), 8);
  ASSERT_EQ(b->GetActiveCaseImageIndex(), 5);
  ASSERT_NEAR(z(a), z(b), 1e-3);
  Command(ID_MANUAL_SYNCHRO);
  ASSERT_TRUE(m_boxes.empty()) << m_boxes.front();
  ASSERT_TRUE(GetViewerApp()->ManualSynchroFlag());
  EXPECT_EQ(b->GetActiveCaseImageIndex(), 5) << "in step: the second view stays";

  for (int notches : {1, 3, 2, -4, -7, 5}) {
    SCOPED_TRACE(notches);
    wheel(a, notches);
    EXPECT_LE(std::fabs(z(b) - z(a)), 2.0 + 1e-3) << "fine slice " << a->GetActiveCaseImageIndex() << " at " << z(a)
                                                 << ", coarse slice " << b->GetActiveCaseImageIndex() << " at " << z(b);
  }
  SavePng("koltoxu_display_manual_synchronisation");
  // Past the coarse series' last slice (-23.7 mm): it stays on that slice.
  wheel(a, 23);
  EXPECT_EQ(a->GetActiveCaseImageIndex(), 23);
  EXPECT_EQ(b->GetActiveCaseImageIndex(), 13);

  // Off: the second view no longer follows.
  Command(ID_MANUAL_SYNCHRO);
  EXPECT_FALSE(GetViewerApp()->ManualSynchroFlag());
  wheel(a, -10);
  EXPECT_EQ(b->GetActiveCaseImageIndex(), 13);
}

TEST_F(DisplaySync, ReferenceLinesAreDrawnBetweenCrossingSeriesOnceDownloaded) {
  auto* study = new CVARNExamen();
  MakeSerie(study, "ax", 12, kAxial);
  MakeSerie(study, "co", 10, kCoronal, {}, 1);  // one image never arrives
  Show(study, 2, {12, 10});
  CVARNViewerView* axial = views[0];
  CVARNViewerView* coronal = views[1];
  // A series still downloading: the lines are refused with the message.
  Command(1303);
  EXPECT_FALSE(doc->GetReferenceLines());
  EXPECT_EQ(m_boxes, std::vector<std::string>{"Please wait while downloading the series..."});

  // Once every series is complete they switch on and each series draws on the other.
  doc->StopAllDownloads();
  doc->RemoveAllExamens();
  study = new CVARNExamen();
  MakeSerie(study, "ax2", 12, kAxial);
  MakeSerie(study, "co2", 10, kCoronal);
  Show(study, 2, {12, 10});
  axial = views[0];
  coronal = views[1];
  ASSERT_TRUE(Wait([&] { return doc->AreViewSeriesDownloaded(); }));
  m_boxes.clear();
  Command(1303);
  EXPECT_TRUE(m_boxes.empty());
  ASSERT_TRUE(doc->GetReferenceLines());
  EXPECT_TRUE(axial->HasSynchronizedView());
  EXPECT_TRUE(coronal->GetCurrentSerie()->GetReferenceLinesShown());
  EXPECT_TRUE(axial->GetCurrentSerie()->GetReferenceLinesShown());
  EXPECT_EQ(coronal->GetCurrentSerie()->GetImage(0)->GetImageGEManager()->GetElementsNumber(), 12)
      << "one line per axial slice";
  EXPECT_EQ(axial->GetCurrentSerie()->GetImage(0)->GetImageGEManager()->GetElementsNumber(), 10);
  EXPECT_TRUE(axial->GetCurrentSerie()->GetReferenceLinesParallel());
  SavePng("koltoxu_display_reference_lines");

  // Switching off clears every line.
  Command(1303);
  EXPECT_FALSE(doc->GetReferenceLines());
  EXPECT_EQ(coronal->GetCurrentSerie()->GetImage(0)->GetImageGEManager()->GetElementsNumber(), 0);
  EXPECT_FALSE(axial->HasSynchronizedView());
}

TEST_F(DisplaySync, SynchronisationCommandsSwitchTheSettingAndTheSeriesFlags) {
  ShowTwoAxialViews();
  auto& setting = viewer::CViewerContext::Get().seriesSynchronisation;
  CVARNSerie* serie = views[0]->GetCurrentSerie();
  serie->SetGeometrySync(true);
  serie->SetWindowingSync(true);
  serie->SetVOISync(false);
  Command(1033);
  EXPECT_EQ(setting.load(), 1);
  EXPECT_FALSE(serie->GetStoredGeometrySync());
  EXPECT_FALSE(serie->GetWindowingSync());
  EXPECT_TRUE(serie->GetVOISync());
  // With Shift the geometry flag stays, the two others turn.
  PressShift();
  Command(1033);
  ReleaseShift();
  EXPECT_EQ(setting.load(), 2);
  EXPECT_FALSE(serie->GetStoredGeometrySync());
  EXPECT_TRUE(serie->GetWindowingSync());
  EXPECT_FALSE(serie->GetVOISync());

  // Studies synchronisation: to 0, passing the active image's windowing on to the other
  // view; pressed again, back to 2.
  views[0]->GetCurrentSerie()->SetWindowingSync(false);
  State(views[0], 0)->SetWindowCenter(77);
  PressShift();
  Command(1079);
  ReleaseShift();
  EXPECT_EQ(setting.load(), 0);
  EXPECT_DOUBLE_EQ(State(views[1], 3)->GetWindowCenter(), 77);
  Command(1079);
  EXPECT_EQ(setting.load(), 2);

  // Zoom synchronisation inverts the geometry flag and passes the geometry on.
  serie->SetGeometrySync(false);
  State(views[0], 0)->SetZoomState(1);
  Command(16152);
  EXPECT_TRUE(serie->GetStoredGeometrySync());
  EXPECT_EQ(State(views[0], 6)->GetZoomType(), 1);
}

}  // namespace
