// The gonometry, the calibration and the drawing tools of the main view in the started
// application, driven by scripted mouse input on the view: the gonometry mode refused until
// six crosses exist and its wizard built from six clicked points, the calibration elements
// and the pixel size a validated calibration sets, every drawing tool's element and the
// text tool's dialog. Each leaves a picture of its result in the test output folder.
#include "MouseModesFixture.h"

#include <koltoxu/ViewInput.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>
#include <viewer/Vwr_GE_Manager.h>

#include <corekit/XB_CalcWindowingValues.h>
#include <heartkit/CAR_CalibManager.h>
#include <presentation/CCalibrationDlg.h>
#include <presentation/CGonometryDlg.h>
#include <presentation/CalibrationIds.h>
#include <viewer/CMagnifyWnd.h>
#include <shapekit/GE_Shape.h>
#include <shapekit/GE_Text.h>
#include <imagebank/CVARNImage.h>
#include <imagebank/CGSlicePlan.h>
#include <shapekit/GE_Base.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Properties.h>
#include <settings/LayoutPresets.h>

#include <mfcui/CCmdTarget.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>


namespace {

using mousemodes::MouseModesTest;

// Types into an edit of a dialog through the keyboard, over its whole text.
void TypeInto(HWND dialog, int id, const std::string& text) {
  HWND edit = ::GetDlgItem(dialog, id);
  ASSERT_NE(edit, nullptr) << id;
  kxtest::Click(edit, POINT{4, 4});
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  kxtest::TypeText(edit, text);
  kxtest::PumpMessages();
}

// The annotation property dialog while it is the active window (its "set as default" box).
HWND PropertyDialog() {
  HWND found = nullptr;
  ::EnumWindows(
      [](HWND h, LPARAM data) -> BOOL {
        if (!::IsWindowVisible(h) || !::GetDlgItem(h, 11001)) return TRUE;
        *reinterpret_cast<HWND*>(data) = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void ClickItem(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  ASSERT_NE(item, nullptr) << id;
  RECT r;
  ::GetClientRect(item, &r);
  kxtest::Click(item, POINT{std::min<LONG>(6, r.right / 2), r.bottom / 2});
}

// The gonometry joins six crosses: the working mode that makes it is refused before.
TEST_F(MouseModesTest, TheGonometryModeIsRefusedUntilSixCrossesExist) {
  OpenOneCt();
  auto* manager =
      dynamic_cast<Vwr_GE_Manager*>(view->GetActiveImage(true)->GetPresentation()->GetMeasureManager().get());
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(view->SelectWorkingMode(44));
  const POINT a = CellCentre();
  const POINT crosses[] = {{a.x - 120, a.y - 120}, {a.x, a.y - 120}, {a.x + 120, a.y - 120},
                           {a.x - 120, a.y + 120}, {a.x, a.y + 120}, {a.x + 120, a.y + 120}};
  for (int i = 0; i < 4; ++i) kxtest::Click(view->m_hWnd, crosses[i]);
  kxtest::PumpMessages();
  ASSERT_EQ(manager->GetTemporaryElements().size(), 4u);
  EXPECT_FALSE(view->SelectWorkingMode(51));
  EXPECT_EQ(SelectedMode(), 44) << "the mode in force stays";
  for (int i = 4; i < 6; ++i) kxtest::Click(view->m_hWnd, crosses[i]);
  kxtest::PumpMessages();
  ASSERT_EQ(manager->GetTemporaryElements().size(), 6u);
  SavePicture("koltoxu_mode_gonometry_crosses");
  EXPECT_TRUE(view->SelectWorkingMode(51));
  EXPECT_EQ(SelectedMode(), 51);
}

// The calibration elements are drawn in the cell with the image.
TEST_F(MouseModesTest, CalibrationElementsAreDrawnInTheCell) {
  OpenOneCt();
  Render();
  const std::vector<uint32_t> before = kxtest::ClientPixels(view->GetActiveWnd()->m_hWnd);
  Command(16060);
  ASSERT_EQ(SelectedMode(), 38);
  const POINT a = CellCentre();
  GE_Manager* calibration = view->GetActiveImage(true)->GetCalibManager().get();
  ASSERT_NE(calibration, nullptr);
  Drag({{a.x - 50, a.y - 40}, {a.x, a.y}, {a.x + 50, a.y + 40}});
  ASSERT_GT(calibration->GetElementsNumber(), 0);
  Render();
  const std::vector<uint32_t> after = kxtest::ClientPixels(view->GetActiveWnd()->m_hWnd);
  ASSERT_EQ(before.size(), after.size());
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i] ? 1 : 0;
  EXPECT_GT(changed, 50) << "the calibration circle shows";
  SavePicture("koltoxu_mode_calibration_drawn");
}

// The gonometry command opens the wizard on the active image; six clicked crosses enable
// its OK button, which builds the gonometry on the image's measurement manager.
TEST_F(MouseModesTest, TheGonometryWizardBuildsTheGonometryFromSixClickedPoints) {
  OpenOneCt();
  auto* manager =
      dynamic_cast<Vwr_GE_Manager*>(view->GetActiveImage(true)->GetPresentation()->GetMeasureManager().get());
  ASSERT_NE(manager, nullptr);
  Command(2);  // nothing selected yet: the mode in force is the neutral one
  Command(10405);
  Command(16253);
  CGonometryDlg* wizard = view->GetGonometryDlg();
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(wizard->GetSafeHwnd());
  EXPECT_TRUE(wizard->IsWindowVisible());
  EXPECT_EQ(SelectedMode(), 44) << "the wizard places the points";
  // The toolbar never offers the wizard: it is reached by its command, and its button stays
  // disabled and not pushed while the wizard runs.
  EXPECT_EQ(ButtonState(16253), std::make_pair(false, 0));
  CWnd* ok = wizard->GetDlgItem(IDOK);
  ASSERT_NE(ok, nullptr);
  const POINT a = CellCentre();
  // The wizard opens over the image: it is moved aside, as the user would, so that the
  // clicks below reach the image.
  wizard->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const POINT crosses[] = {{a.x - 120, a.y - 120}, {a.x + 120, a.y - 110}, {a.x - 110, a.y},
                           {a.x + 115, a.y + 5},     {a.x - 100, a.y + 120}, {a.x + 105, a.y + 125}};
  for (int i = 0; i < 6; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(::GetDoubleClickTime() + 50));
    kxtest::Click(view->m_hWnd, crosses[i]);
    kxtest::PumpMessages();
    EXPECT_EQ(manager->GetTemporaryElements().size(), static_cast<size_t>(i + 1)) << "cross " << i;
    if (i == 4) {
      EXPECT_FALSE(ok->IsWindowEnabled()) << "five points: not yet";
    }
  }
  ASSERT_EQ(manager->GetTemporaryElements().size(), 6u);
  kxtest::PumpMessages();
  EXPECT_TRUE(ok->IsWindowEnabled()) << "six points";
  kxtest::SaveWindowPng(wizard->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_mode_gonometry_wizard");
  // The command again while the wizard is under way keeps it.
  Command(16253);
  EXPECT_TRUE(wizard->IsWindowVisible());
  EXPECT_EQ(SelectedMode(), 44);

  CRect r;
  ok->GetClientRect(&r);
  kxtest::Click(ok->m_hWnd, POINT{r.Width() / 2, r.Height() / 2});
  kxtest::PumpMessages();
  EXPECT_NE(manager->GetGonometry(), nullptr) << "the gonometry is built";
  EXPECT_FALSE(wizard->IsWindowVisible());
  EXPECT_EQ(SelectedMode(), 0) << "the mode before the wizard is back";
  SavePicture("koltoxu_mode_gonometry");
}

// Validating a sphere calibration (16091) opens the calibration dialog with the measured
// diameter; the length typed there gives the pixel size, on the active image only or on
// every image of the study; the calibration elements go and the mode returns to neutral.
TEST_F(MouseModesTest, ValidatingACalibrationSetsThePixelSize) {
  OpenLocalSeries(3);
  ShownWindowDriver driver;
  ASSERT_TRUE(driver.Create());
  CVARNSerie* serie = view->GetCurrentSerie();
  const float original = serie->GetImage(1)->GetImageObject()->GetXPixelSize();
  ASSERT_GT(original, 0.0f);
  const POINT a = CellCentre();
  for (bool wholeStudy : {false, true}) {
    Command(16060);
    ASSERT_EQ(SelectedMode(), 38);
    Drag({{a.x - 60, a.y - 50}, {a.x, a.y}, {a.x + 60, a.y + 50}});
    CViewerImage* image = view->GetActiveImage(true);
    CAR_CalibManager* calibration = image->GetCalibManager().get();
    const float diameter = calibration->GetCalibrationResult();
    ASSERT_GT(diameter, 0.0f);
    std::string measured;
    driver.Arm([&] { return view->GetCalibrationDlg() ? view->GetCalibrationDlg()->GetSafeHwnd() : nullptr; },
               [&](HWND h) {
                 TypeInto(h, IDC_CAL_LENGTH, "20");
                 if (wholeStudy) ClickItem(h, IDC_CAL_APPLY_ALL);
                 kxtest::SaveWindowPng(h, KX_TEST_OUTPUT_DIR, "koltoxu_mode_calibration_dialog");
                 ClickItem(h, IDOK);
               });
    Command(16091);
    const float expected = 20.0f / diameter;
    EXPECT_NEAR(image->GetImageObject()->GetXPixelSize(), expected, 1e-4) << wholeStudy;
    EXPECT_NEAR(image->GetImageObject()->GetYPixelSize(), expected, 1e-4);
    EXPECT_NEAR(serie->GetImage(1)->GetImageObject()->GetXPixelSize(), wholeStudy ? expected : original, 1e-4)
        << "another image of the series: " << (wholeStudy ? "calibrated with the study" : "as it was");
    EXPECT_EQ(SelectedMode(), 0);
    EXPECT_EQ(calibration->GetElementsNumber(), 0) << "the calibration elements go";
  }
  SavePicture("koltoxu_mode_calibrated");
  driver.DestroyWindow();
}

// The other drawing tools, each selected by its button and drawn by a drag: each leaves
// its element on the image and a picture of it.
TEST_F(MouseModesTest, EveryDrawingToolLeavesItsElement) {
  OpenOneCt();
  struct Case {
    UINT command;
    int code;
    const char* picture;
  } cases[] = {{1039, 17, "koltoxu_mode_angle"},
               {16251, 19, "koltoxu_mode_distance_point_to_line"},
               {16306, 20, "koltoxu_mode_recist_manual"},
               {16307, 21, "koltoxu_mode_recist_contour"},
               {16252, 22, "koltoxu_mode_distance_ratio"},
               {16178, 23, "koltoxu_mode_step"},
               {16043, 25, "koltoxu_mode_angles"},
               {16044, 26, "koltoxu_mode_successive_angles"},
               {16233, 14, "koltoxu_mode_arrow_text"}};
  const POINT a = CellCentre();
  ShownWindowDriver driver;
  ASSERT_TRUE(driver.Create());
  for (const Case& c : cases) {
    GE_Manager* manager = view->GetActiveImage(true)->GetPresentation()->GetMeasureManager().get();
    Command(c.command);
    ASSERT_EQ(SelectedMode(), c.code) << c.picture;
    // The arrow with text asks for its text when drawn: the dialog is validated.
    if (c.code == 14) driver.Arm(PropertyDialog, [](HWND h) { ClickItem(h, IDOK); });
    const int before = manager->GetElementsNumber();
    std::vector<POINT> path{{a.x - 90, a.y - 60}, {a.x - 20, a.y - 10}, {a.x + 40, a.y + 30}, {a.x + 90, a.y + 70}};
    if (c.code == 21) {
      // The contour tool takes a closed outline.
      path.clear();
      for (int k = 0; k <= 24; ++k)
        path.push_back(POINT{a.x + static_cast<LONG>(80 * std::cos(k * M_PI / 12)),
                             a.y + static_cast<LONG>(60 * std::sin(k * M_PI / 12))});
    }
    Drag(path);
    EXPECT_GT(manager->GetElementsNumber(), before) << c.picture;
    SavePicture(c.picture);
    view->GetActiveImage(true)->ResetMeasureManager();
  }
  // Calibration by grid: a line on the calibration manager.
  Command(16061);
  ASSERT_EQ(SelectedMode(), 39);
  GE_Manager* calibration = view->GetActiveImage(true)->GetCalibManager().get();
  Drag({{a.x - 100, a.y + 80}, {a.x, a.y + 80}, {a.x + 100, a.y + 80}});
  EXPECT_GT(calibration->GetElementsNumber(), 0);
  SavePicture("koltoxu_mode_calibration_grid");
  Command(10405);
  driver.DestroyWindow();
}

// The text tool: the click that makes the text opens the property dialog at once; the
// text typed there is the element's, and a cancelled dialog takes the new element away.
TEST_F(MouseModesTest, ANewTextAsksForItsTextAndCancelRemovesIt) {
  OpenOneCt();
  ShownWindowDriver driver;
  ASSERT_TRUE(driver.Create());
  const POINT a = CellCentre();
  GE_Manager* manager = view->GetActiveImage(true)->GetPresentation()->GetMeasureManager().get();
  ASSERT_NE(manager, nullptr);
  Command(1419);
  ASSERT_EQ(SelectedMode(), 12);
  const int before = manager->GetElementsNumber();
  bool shown = false;
  driver.Arm(PropertyDialog, [&](HWND h) {
    shown = true;
    TypeInto(h, 101, "lesion");
    kxtest::SaveWindowPng(h, KX_TEST_OUTPUT_DIR, "koltoxu_mode_text_properties");
    ClickItem(h, IDOK);
  });
  Drag({{a.x - 40, a.y - 30}, {a.x - 40, a.y - 30}});
  ASSERT_TRUE(shown) << "the new text opens its property dialog";
  EXPECT_FALSE(manager->GetTextNeeded()) << "the request is cleared";
  ASSERT_EQ(manager->GetElementsNumber(), before + 1);
  auto* text = dynamic_cast<GE_Text*>(manager->GetActive());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "LESION");
  SavePicture("koltoxu_mode_text");

  // A second text, cancelled: it goes, the first stays.
  shown = false;
  driver.Arm(PropertyDialog, [&](HWND h) {
    shown = true;
    ClickItem(h, IDCANCEL);
  });
  Drag({{a.x + 60, a.y + 50}, {a.x + 60, a.y + 50}});
  EXPECT_TRUE(shown);
  EXPECT_FALSE(manager->GetTextNeeded());
  ASSERT_EQ(manager->GetElementsNumber(), before + 1);
  int texts = 0;
  for (int i = 0; i < manager->GetElementsNumber(); ++i)
    if (auto* kept = dynamic_cast<GE_Text*>(manager->GetContainer()->GetElement(i))) {
      ++texts;
      EXPECT_EQ(kept->GetText(), "LESION");
    }
  EXPECT_EQ(texts, 1);

  // Selecting the kept text again in the neutral mode opens no dialog.
  Command(10405);
  driver.Arm(PropertyDialog, [&](HWND h) { ADD_FAILURE() << "no dialog expected"; ClickItem(h, IDCANCEL); });
  Drag({{a.x - 40, a.y - 30}, {a.x - 40, a.y - 30}});
  EXPECT_EQ(manager->GetElementsNumber(), before + 1);
  driver.DestroyWindow();
}

}  // namespace
