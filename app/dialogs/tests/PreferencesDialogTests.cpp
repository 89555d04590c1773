// The preferences dialog driven through its controls over a settings database of its
// own: the values it opens with, the 26 columns OK writes and the next opening reads,
// the left-button and language lists, the study-age controls, the control monitor, the
// bilinear zoom stored at each click, Cancel, refused input, the database repair, and
// scrolling on a screen lower than the dialog.
#include <testsupport/DialogFixture.h>

#include <dialogs/CPreferences.h>
#include <dialogs/DialogIds.h>
#include <settings/ContextMenuSettings.h>
#include <settings/LayoutPresets.h>
#include <shapekit/GE_Base.h>
#include <testsupport/XvfbMonitors.h>

#include "UserInternal.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QTimer>

namespace {

using namespace kxdlgtest;

// The order of these columns is the order of the fields in the expected row, which Rows joins with
// a bar. FontSize is second and reads 14, IconMenuSize third and reads 48, and
// MenuFontSizeOnCtrlScreen last and reads 16. A column added or moved here shifts every later
// field of that string.
const char* const kColumns =
    "SELECT mode_click_gauche_defaut, FontSize, IconMenuSize, IconMenuSizeOnCtrlScreen, Language, "
    "UseBrightnessForSelection, ShowTreebar, LaunchCineAtStart, ShowIcons, StudyMode, LoopSequences, "
    "DisplayIconsVertically, OpenNextStudy, PeriodToConsiderStudyAsOld, DisplayOldStudy, AvertiseOldStudy, "
    "OpenMGWithHP, InvertMenu, show_real_serie_number, show_real_image_number, synchro_zoom_mammo, synchro_ge_zoom, "
    "control_screen, synchro_zoom_pan_when_register_in_2D, MenuFontSize, MenuFontSizeOnCtrlScreen FROM preferences";

// m_host holds pointers to m_prefs and m_parameters and callbacks that capture the fixture, while
// the dialogs are locals of the tests, so what they point to outlives them. Tests change the
// fixture's members before they build a dialog and read them again after it has closed.
class PreferencesDialog : public DatabaseDialogTest {
 protected:
  // Leaves a single preferences row filled by the table's own column defaults. The tests depend on
  // there being just one, because their UPDATE statements have no WHERE clause and Value reads one
  // result.
  void ResetTables() override {
    settings::Execute("DELETE FROM preferences");
    settings::Execute("INSERT INTO preferences () VALUES ()");
    settings::Execute("UPDATE derniere_config SET DrawBoundingBox = 'NO'");
    settings::Execute("DELETE FROM zoomtype_presets");
  }
  void SetUp() override {
    DatabaseDialogTest::SetUp();
    LoadContextMenuParameters(m_parameters);
    // The context menu switch starts off, so the first test can tell a true written by OK from one
    // that was there before.
    m_parameters.AddBoolValue("INVERT_MENU", false);
    m_host.preferences = &m_prefs;
    m_host.globalParameters = &m_parameters;
    // With one monitor the control screen stays off in m_prefs even where the column says YES. The
    // test of that rule raises the count itself.
    m_host.monitorCount = 1;
    // Both strings are filled even when the answer is false, so only the returned flag tells the
    // dialog that there is no current series.
    m_host.currentSeries = [this](std::string& modality, std::string& type) {
      modality = m_modality;
      type = m_imageType;
      return m_hasSeries;
    };
    m_host.setSeriesBilinearZoom = [this](bool on) { m_seriesBilinear.push_back(on); };
    m_host.resetFilmComposerPosition = [this] { ++m_resets; };
    // This option is static and OK may turn it on. Without the reset, the value left by one test
    // would decide what the next one sees.
    GE_Base::SetSizeFollowZoomOption(false);
  }
  // OK changes the static dialog font size, to 14 in the first test. It goes back to 12 here so
  // that dialogs of later tests are not laid out with the size chosen in this one.
  void TearDown() override {
    ZRMFC_Dialog::m_FontSize = 12;
    DatabaseDialogTest::TearDown();
  }
  std::string Selected(HWND h, int id) {
    HWND combo = Item(h, id);
    const int i = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
    if (i < 0) return "<none>";
    char text[256] = {0};
    SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    return text;
  }

  CViewerPreferences m_prefs;
  FWK::GParameterSet m_parameters;
  PreferencesHost m_host;
  bool m_hasSeries = false;
  // This pair is the key under which the bilinear zoom is stored and read back.
  std::string m_modality = "CT", m_imageType = "ORIGINAL\\PRIMARY\\AXIAL";
  // One element for each call of the callback, in call order, so a test can check both how often
  // the open series was told and with which value.
  std::vector<bool> m_seriesBilinear;
  int m_resets = 0;
};

// Both passes work on the same row without a reset between them. The French pass changes the
// controls and stores them; the English pass shows that a new dialog reads those values and that a
// plain OK writes an identical row. The expected row is therefore the same after each pass.
TEST_F(PreferencesDialog, OpensWithTheApplicationValuesAndOkWritesEveryColumn) {
  for (const char* lang : {"FR", "EN"}) {
    // This sets the language of the interface only. The Language column keeps "English" in both
    // passes, since the list is never touched here.
    SetLanguage(lang);
    // The first pass ends with 14 in this static, so it is put back before the second dialog is
    // built.
    ZRMFC_Dialog::m_FontSize = 12;
    CPreferences dlg(m_host);
    std::map<int, bool> checks;
    std::string font, menuFontCtrl, menuIconOther, days, left, language;
    bool hpVisible = true, bilinearEnabled = true;
    const INT_PTR result = RunModal(dlg, {[&](HWND h) {
      for (int id : {IDC_PREF_SHOW_TREEBAR, IDC_PREF_OPEN_NEXT_STUDY, IDC_PREF_DISPLAY_OLD_STUDY, IDC_PREF_CONTROL_SCREEN,
                     IDC_PREF_INVERT_MENU, IDC_PREF_SYNCHRO_GE_ZOOM, IDC_PREF_REAL_IMAGE_NUMBER})
        checks[id] = IsChecked(h, id);
      font = ItemText(h, IDC_PREF_FONT_SIZE);
      menuFontCtrl = ItemText(h, IDC_PREF_MENU_FONT_CTRL);
      menuIconOther = ItemText(h, IDC_PREF_MENU_ICON_OTHER);
      days = ItemText(h, IDC_PREF_OLD_STUDY_DAYS);
      left = Selected(h, IDC_PREF_LEFT_BUTTON);
      language = Selected(h, IDC_PREF_LANGUAGE);
      hpVisible = IsWindowVisible(Item(h, IDC_PREF_OPEN_MG_WITH_HP));
      bilinearEnabled = IsEnabled(h, IDC_PREF_BILINEAR_ZOOM);
      SavePicture(h, "preferences");
      if (std::string(lang) == "EN") {
        // The second opening changes nothing: OK writes the same row again.
        ClickItem(h, IDOK);
        return true;
      }
      // A click toggles, so the states noted beside these lines hold only for the first opening.
      // Repeating the clicks in the second pass would undo them, which is why that pass leaves
      // before this point.
      ClickItem(h, IDC_PREF_SHOW_TREEBAR);          // off
      ClickItem(h, IDC_PREF_REAL_IMAGE_NUMBER);     // on
      ClickItem(h, IDC_PREF_INVERT_MENU);           // on
      ClickItem(h, IDC_PREF_SYNCHRO_GE_ZOOM);       // on
      // The list shows "Distance" while the column stores the word distances, so this choice also
      // checks the step from the displayed text to the stored word.
      SelectComboEntry(h, IDC_PREF_LEFT_BUTTON, 3);  // "Distance"
      // The six numbers all differ, so two sizes written to each other's column would show up in
      // the expected row.
      TypeInto(h, IDC_PREF_FONT_SIZE, "14");
      TypeInto(h, IDC_PREF_MENU_FONT_CTRL, "16");
      TypeInto(h, IDC_PREF_MENU_ICON_CTRL, "64");
      TypeInto(h, IDC_PREF_MENU_FONT_OTHER, "11");
      TypeInto(h, IDC_PREF_MENU_ICON_OTHER, "48");
      TypeInto(h, IDC_PREF_OLD_STUDY_DAYS, "30");
      ClickItem(h, IDOK);
      return true;
    }});
    // A dialog that ended any other way has stored nothing, and the remaining checks of the pass
    // would only report the consequences.
    ASSERT_EQ(IDOK, result);
    if (std::string(lang) == "FR") {
      // The values the dialog opened with: the application's and the stored defaults.
      EXPECT_TRUE(checks[IDC_PREF_SHOW_TREEBAR]);
      EXPECT_TRUE(checks[IDC_PREF_OPEN_NEXT_STUDY]);
      EXPECT_TRUE(checks[IDC_PREF_DISPLAY_OLD_STUDY]);
      EXPECT_TRUE(checks[IDC_PREF_CONTROL_SCREEN]);  // the stored column says YES
      EXPECT_FALSE(checks[IDC_PREF_INVERT_MENU]);
      EXPECT_FALSE(checks[IDC_PREF_REAL_IMAGE_NUMBER]);
      EXPECT_EQ("10", font);
      EXPECT_EQ("12", menuFontCtrl);
      EXPECT_EQ("42", menuIconOther);
      EXPECT_EQ("0", days);
      EXPECT_EQ("Zoom", left);
      EXPECT_EQ("English", language);
      EXPECT_FALSE(hpVisible);
      EXPECT_FALSE(bilinearEnabled);  // no current series
    } else {
      // The second opening reads back what the first OK stored.
      EXPECT_FALSE(checks[IDC_PREF_SHOW_TREEBAR]);
      EXPECT_TRUE(checks[IDC_PREF_REAL_IMAGE_NUMBER]);
      EXPECT_TRUE(checks[IDC_PREF_INVERT_MENU]);
      EXPECT_TRUE(checks[IDC_PREF_SYNCHRO_GE_ZOOM]);
      EXPECT_EQ("14", font);
      EXPECT_EQ("16", menuFontCtrl);
      EXPECT_EQ("48", menuIconOther);
      EXPECT_EQ("30", days);
      EXPECT_EQ("Distance", left);
    }
    EXPECT_EQ(
        (std::vector<std::string>{"distances|14|48|64|English|YES|NO|YES|YES|YES|YES|YES|YES|30|YES|YES|NO|YES|NO|YES|"
                                  "E_SZM_ALL|YES|YES|NO|11|16"}),
        Rows(kColumns));
    // The application's values, the menu switch, the sizes of later dialogs and menus.
    EXPECT_FALSE(m_prefs.showTreebar);
    EXPECT_TRUE(m_prefs.showRealImageNumber);
    EXPECT_EQ(30, m_prefs.periodToConsiderStudyAsOld);
    EXPECT_EQ(14u, m_prefs.fontSize);
    EXPECT_FALSE(m_prefs.controlScreenEnabled);  // one monitor
    EXPECT_FALSE(m_prefs.openMGWithHP);
    // SetUp left this switch and the zoom option below it false, so a true here can only have come
    // from the dialog's OK.
    EXPECT_TRUE(m_parameters.GetBoolValue("INVERT_MENU"));
    EXPECT_TRUE(GE_Base::GetSizeFollowZoomOption());
    EXPECT_EQ(14, ZRMFC_Dialog::m_FontSize);
    int icon = 0, fontSize = 0;
    // With one monitor, the main monitor takes the control screen pair, icon 64 and font 16, and
    // not the other pair of 48 and 11.
    ASSERT_TRUE(DbGetMenuSizes("MAIN_MONITOR", icon, fontSize));
    EXPECT_EQ(64, icon);
    EXPECT_EQ(16, fontSize);
    // The same font size must also reach the parameter set in memory, not just the database.
    EXPECT_EQ(16, m_parameters.GetParameterSetValue("MAIN_MONITOR")->GetParameterSetValue("MENU_CONTEXTUEL")->GetIntValue(
                      "MENU_FONT_SIZE"));
  }
}

// A word that the list does not know selects nothing, and OK then writes an empty word over it.
TEST_F(PreferencesDialog, UnknownStoredLeftButtonLeavesNoSelectionAndStoresAnEmptyWord) {
  ASSERT_NO_THROW(settings::Execute("UPDATE preferences SET mode_click_gauche_defaut = 'pan'"));
  // The column is an enum without 'lasso', so it has to become plain text before the unknown word
  // can be stored.
  ASSERT_NO_THROW(settings::Execute("ALTER TABLE preferences MODIFY mode_click_gauche_defaut varchar(32)"));
  ASSERT_NO_THROW(settings::Execute("UPDATE preferences SET mode_click_gauche_defaut = 'lasso'"));
  CPreferences dlg(m_host);
  std::string left;
  RunModal(dlg, {[&](HWND h) {
    left = Selected(h, IDC_PREF_LEFT_BUTTON);
    ClickItem(h, IDOK);
    return true;
  }});
  // These are EXPECT checks so that a failure does not leave the test before the column gets its
  // type back.
  EXPECT_EQ("<none>", left);
  EXPECT_EQ("", Value("SELECT mode_click_gauche_defaut FROM preferences"));
  // ResetTables empties rows but does not touch column types, so the enum has to be restored here.
  // The row gets a valid word first, because the empty one is not a member of the enum.
  settings::Execute("UPDATE preferences SET mode_click_gauche_defaut = 'zoom'");
  settings::Execute(
      "ALTER TABLE preferences MODIFY mode_click_gauche_defaut enum('zoom','pan','stack','distances','fenetrage',"
      "'neutre','loupe') NOT NULL default 'zoom'");
}

TEST_F(PreferencesDialog, ControlMonitorIsStoredButOnlyTurnedOnWithTwoMonitors) {
  for (int monitors : {1, 2}) {
    // The click below toggles the stored value. Without this NO, the second pass would start from
    // the YES of the first and store NO.
    ASSERT_NO_THROW(settings::Execute("UPDATE preferences SET control_screen = 'NO'"));
    m_host.monitorCount = monitors;
    CPreferences dlg(m_host);
    RunModal(dlg, {[&](HWND h) {
      ClickItem(h, IDC_PREF_CONTROL_SCREEN);
      ClickItem(h, IDOK);
      return true;
    }});
    EXPECT_EQ("YES", Value("SELECT control_screen FROM preferences"));
    // The column reads YES in both passes; only the flag in m_prefs depends on the monitor count,
    // false for 1 and true for 2.
    EXPECT_EQ(monitors > 1, m_prefs.controlScreenEnabled) << monitors;
  }
}

TEST_F(PreferencesDialog, OldStudyHighlightEnablesTheDaysAndTheWarningWhichAreStillStored) {
  // A default opening shows 0 days, so finding 45 in the row proves that the number is still
  // stored when its edit is disabled.
  m_prefs.periodToConsiderStudyAsOld = 45;
  CPreferences dlg(m_host);
  std::vector<bool> states;
  RunModal(dlg, {[&](HWND h) {
    states.push_back(IsEnabled(h, IDC_PREF_OLD_STUDY_DAYS));
    // Highlighting is on by default, so this click turns it off and should disable both the days
    // and the warning.
    ClickItem(h, IDC_PREF_DISPLAY_OLD_STUDY);
    states.push_back(IsEnabled(h, IDC_PREF_OLD_STUDY_DAYS));
    states.push_back(IsEnabled(h, IDC_PREF_AVERTISE_OLD_STUDY));
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ((std::vector<bool>{true, false, false}), states);
  EXPECT_EQ("45|NO|YES", Rows("SELECT PeriodToConsiderStudyAsOld, DisplayOldStudy, AvertiseOldStudy FROM preferences")[0]);
  EXPECT_FALSE(m_prefs.displayOldStudy);
  EXPECT_TRUE(m_prefs.avertiseOldStudy);
}

TEST_F(PreferencesDialog, BilinearZoomIsStoredAtEachClickAndCancelKeepsIt) {
  m_hasSeries = true;
  // The stored value has to be in place before the dialog opens, as the check box shows it from
  // the start.
  ASSERT_TRUE(DbSetUseBilinearZoom(m_modality, m_imageType, true));
  std::vector<bool> stored;
  bool shown = false;
  CPreferences dlg(m_host);
  const INT_PTR result = RunModal(dlg, {[&](HWND h) {
    shown = IsChecked(h, IDC_PREF_BILINEAR_ZOOM);
    // The flag starts opposite to the value expected after the first click, and that result is
    // opposite to the second, so a read that changed nothing could not pass.
    bool flag = true;
    ClickItem(h, IDC_PREF_BILINEAR_ZOOM);
    DbGetUseBilinearZoom(m_modality, m_imageType, flag);
    stored.push_back(flag);
    ClickItem(h, IDC_PREF_BILINEAR_ZOOM);
    DbGetUseBilinearZoom(m_modality, m_imageType, flag);
    stored.push_back(flag);
    // The stored value goes from true to false to true before Cancel. Ending where it began proves
    // little alone; the false read between the clicks shows that each one was written at once.
    ClickItem(h, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_TRUE(shown);
  EXPECT_EQ((std::vector<bool>{false, true}), stored);
  EXPECT_EQ((std::vector<bool>{false, true}), m_seriesBilinear);
  bool flag = false;
  ASSERT_TRUE(DbGetUseBilinearZoom(m_modality, m_imageType, flag));
  EXPECT_TRUE(flag);
}

TEST_F(PreferencesDialog, CancelAndRefusedInputLeaveTheRowAsItWas) {
  // The whole row is compared, so a single column written by Cancel or by a refused OK would be
  // noticed.
  const auto before = Rows(kColumns);
  {
    CPreferences dlg(m_host);
    const INT_PTR result = RunModal(dlg, {[&](HWND h) {
      ClickItem(h, IDC_PREF_SHOW_TREEBAR);
      TypeInto(h, IDC_PREF_FONT_SIZE, "20");
      ClickItem(h, IDCANCEL);
      return true;
    }});
    EXPECT_EQ(IDCANCEL, result);
  }
  EXPECT_EQ(before, Rows(kColumns));
  EXPECT_TRUE(m_prefs.showTreebar);
  // An emptied size edit: the integer message, the dialog stays open, nothing stored.
  MessageBoxes boxes;
  CPreferences dlg(m_host);
  bool stillOpen = false;
  const INT_PTR result = RunModal(dlg, {[&](HWND h) {
    // A valid change is made beside the invalid one. If OK stored fields until it met the bad one,
    // this change would reach the row or m_prefs.
    ClickItem(h, IDC_PREF_SHOW_TREEBAR);
    TypeInto(h, IDC_PREF_MENU_ICON_OTHER, "");
    ClickItem(h, IDOK);
    // Read straight after the refused OK, since the Cancel that follows is needed to end the modal
    // loop and closes the window anyway.
    stillOpen = IsWindowVisible(h);
    ClickItem(h, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ((std::vector<std::string>{"Please enter an integer."}), boxes.Texts());
  EXPECT_EQ(before, Rows(kColumns));
  EXPECT_TRUE(m_prefs.showTreebar);
}

TEST_F(PreferencesDialog, LanguageChoiceAsksForARestartAndIsStoredByName) {
  MessageBoxes boxes;
  CPreferences dlg(m_host);
  RunModal(dlg, {[&](HWND h) {
    // Entry 0 is stored as the name "Francais", not as its position in the list. One message is
    // expected for the whole run, from the selection and OK together.
    SelectComboEntry(h, IDC_PREF_LANGUAGE, 0);  // from the stored "English"
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ((std::vector<std::string>{"Please restart the apllication"}), boxes.Texts());
  EXPECT_EQ("Francais", Value("SELECT Language FROM preferences"));
}

TEST_F(PreferencesDialog, LockedLanguageDisablesTheList) {
  m_i18n.SetEnabled(false);
  CPreferences dlg(m_host);
  // Starts true so that a step that never ran fails the check. The label counts as well: either
  // control left enabled makes the result true.
  bool enabled = true;
  RunModal(dlg, {[&](HWND h) {
    enabled = IsEnabled(h, IDC_PREF_LANGUAGE) || IsEnabled(h, IDC_PREF_LANGUAGE_LABEL);
    ClickItem(h, IDCANCEL);
    return true;
  }});
  // The switch belongs to the fixture's shared translation object, so it is turned on again before
  // the result is checked.
  m_i18n.SetEnabled(true);
  EXPECT_FALSE(enabled);
}

TEST_F(PreferencesDialog, ResetAndRepairActWithoutAMessage) {
  MessageBoxes boxes;
  CPreferences dlg(m_host);
  RunModal(dlg, {[&](HWND h) {
    ClickItem(h, IDC_PREF_RESET_COMPOSER);
    ClickItem(h, IDC_PREF_REPAIR);
    // Leaving by Cancel shows that both buttons act when clicked and do not wait for OK.
    ClickItem(h, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(1, m_resets);
  EXPECT_TRUE(boxes.Texts().empty());
  // The repair must keep the preferences row and must not add a second one.
  EXPECT_EQ(1u, Rows("SELECT 1 FROM preferences").size());
}

// A click on the dialog's own scroll bar: the bar runs its loop from the press, so the
// release comes from inside that loop.
void ClickScrollBar(HWND h, POINT client) {
  POINT s = client;
  ClientToScreen(h, &s);
  // The release is queued before the press, because the press does not return until the bar's loop
  // ends. In the reverse order nothing would ever release the button.
  QTimer::singleShot(0, [h, s] {
    RECT wr;
    GetWindowRect(h, &wr);
    // The event takes positions relative to the whole window, frame included, so the window's
    // corner is subtracted and not the client area's.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(s.x - wr.left, s.y - wr.top), QPointF(s.x, s.y),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(kxuser::ViewOf(h), &up);
  });
  kxtest::MousePress(h, client);
  kxtest::PumpMessages();
}

// A drag of the scroll bar's thumb from one point to another, moved and released from
// inside the bar's loop.
void DragScrollBar(HWND h, POINT from, POINT to) {
  POINT s = to;
  ClientToScreen(h, &s);
  QTimer::singleShot(0, [h, s] {
    RECT wr;
    GetWindowRect(h, &wr);
    const QPointF local(s.x - wr.left, s.y - wr.top), global(s.x, s.y);
    // A move names no button of its own but reports the left one as held; the release after it
    // reports none held. Both use the same point, so the thumb is dropped where it was moved to.
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(kxuser::ViewOf(h), &move);
    QMouseEvent up(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(kxuser::ViewOf(h), &up);
  });
  kxtest::MousePress(h, from);
  kxtest::PumpMessages();
}

// Where a control sits in the dialog's client area.
int TopOf(HWND h, int id) {
  // The result shrinks as the contents scroll up, so the top at position 0 minus the present top
  // is the distance moved.
  RECT r;
  GetWindowRect(Item(h, id), &r);
  POINT p{r.left, r.top};
  ScreenToClient(h, &p);
  return p.y;
}

TEST_F(PreferencesDialog, ScrollsByLinesPagesAndTheWheelOnAScreenLowerThanTheDialog) {
  // Declared outside the block because the last check compares the width on the low screen with
  // the width on a tall one.
  int fullWidth = 0;
  {
    // The windows stay where the test program shows them (the application exists before
    // the private server): only the monitors come from that server.
    ASSERT_TRUE(RegisterOwnerClass());
    DestroyWindow(CreateWindowExA(0, "DialogsTestOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    kxtest::XvfbMonitors screen({{"LOW", 0, 0, 1600, 320, 420, 84, true}});
    // The skip leaves the whole test, so the tall screen part below is not run either.
    if (!screen.Ready()) GTEST_SKIP() << screen.Why();
    CPreferences dlg(m_host);
    // Values of zero and above are exact positions. The negative codes stand for positions that
    // depend on the range and page, which are known only once the window is open.
    struct Action {
      const char* what;
      int expected;  // a position, or one of the codes below
    };
    // A line is 10 and a wheel notch 20. The position goes 20, 30, 20, then three notches up would
    // give -40 and stop at 0. Each action starts where the one before ended, so the order cannot
    // be changed freely.
    const Action actions[] = {{"wheel down", 20}, {"arrow down", 30}, {"arrow up", 20},  {"wheel up x3", 0},
                              {"arrow up", 0},    {"page down", -2},  {"wheel down x50", -1}, {"arrow down", -1},
                              {"thumb to the middle", -3}, {"arrow up", -4}};
    // Failures are collected and not asserted in the step, so the later actions still run and the
    // dialog still reaches its Cancel.
    std::vector<std::string> failures;
    int windowHeight = 0, rangeMax = 0, page = 0;
    bool barHiddenWhenTall = false, topAgainWhenTall = false;
    RunModal(dlg, {[&](HWND h) {
      RECT wr, cr;
      GetWindowRect(h, &wr);
      windowHeight = wr.bottom - wr.top;
      fullWidth = wr.right - wr.left;
      GetClientRect(h, &cr);
      page = cr.bottom;
      int minPos = 0;
      GetScrollRange(h, SB_VERT, &minPos, &rangeMax);
      // Measured before the first action, while the position is 0; every distance below is taken
      // from it.
      const int top = TopOf(h, IDC_PREF_SHOW_TREEBAR);
      const int arrow = GetSystemMetrics(SM_CYVSCROLL);
      // The bar lies to the right of the client area, so this x is beyond the client width on
      // purpose.
      const int barX = cr.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
      int previous = 0;
      for (const Action& a : actions) {
        const std::string what = a.what;
        if (what == "wheel down") kxtest::Wheel(h, POINT{3, 3}, -120);
        else if (what == "wheel up x3") kxtest::Wheel(h, POINT{3, 3}, 360);
        else if (what == "wheel down x50") kxtest::Wheel(h, POINT{3, 3}, -120 * 50);
        else if (what == "arrow down") ClickScrollBar(h, POINT{barX, cr.bottom - arrow / 2});
        else if (what == "arrow up") ClickScrollBar(h, POINT{barX, arrow / 2});
        else if (what == "page down") ClickScrollBar(h, POINT{barX, cr.bottom - arrow - 4});
        else if (what == "thumb to the middle") {
          // At the end of the range the thumb lies just above the lower arrow.
          DragScrollBar(h, POINT{barX, cr.bottom - arrow - 3}, POINT{barX, cr.bottom / 2});
        }
        kxtest::PumpMessages();
        // The bar's position and the distance the contents moved must both match, which catches a
        // bar that moves without its contents.
        const int pos = GetScrollPos(h, SB_VERT), moved = top - TopOf(h, IDC_PREF_SHOW_TREEBAR);
        // -1 the end of the range, -2 one page, -3 somewhere inside (where the thumb
        // was dropped), -4 one line above the previous position.
        int expected = a.expected;
        if (a.expected == -1) expected = rangeMax;
        if (a.expected == -2) expected = std::min(rangeMax, page);
        // Any position strictly inside the range is accepted as it is. At either end the expected
        // value becomes -1, which no position equals, so the action fails.
        if (a.expected == -3) expected = pos > 0 && pos < rangeMax ? pos : -1;
        if (a.expected == -4) expected = std::max(0, previous - 10);
        // Updated only after the -4 case has used the old value.
        previous = pos;
        if (pos != expected || moved != expected)
          failures.push_back(what + ": position " + std::to_string(pos) + ", contents moved " + std::to_string(moved) +
                             ", expected " + std::to_string(expected));
        if (what == "page down") SavePicture(h, "preferences_scrolled");
      }
      // A window at least as tall as the dialog's own height needs no scrolling.
      SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top + rangeMax + 40,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      kxtest::PumpMessages();
      barHiddenWhenTall = (GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL) == 0;
      // The window was still scrolled before it grew, so the contents have to return to their
      // first place by themselves.
      topAgainWhenTall = TopOf(h, IDC_PREF_SHOW_TREEBAR) == top;
      ClickItem(h, IDCANCEL);
      return true;
    }});
    EXPECT_EQ(320, windowHeight);  // the screen's height
    EXPECT_GT(rangeMax, page);  // so that a page step is not the whole range
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    EXPECT_TRUE(barHiddenWhenTall);
    EXPECT_TRUE(topAgainWhenTall);
  }
  // On a screen tall enough the window keeps its height, loses a scroll bar's width and
  // has no scroll bar.
  CPreferences dlg(m_host);
  int width = 0;
  bool bar = true;
  RunModal(dlg, {[&](HWND h) {
    RECT wr;
    GetWindowRect(h, &wr);
    width = wr.right - wr.left;
    bar = (GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL) != 0;
    // A notch here must leave the position at 0; otherwise the flag turns true even though no bar
    // is shown.
    kxtest::Wheel(h, POINT{3, 3}, -120);
    bar = bar || GetScrollPos(h, SB_VERT) != 0;
    ClickItem(h, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(fullWidth - GetSystemMetrics(SM_CXVSCROLL), width);
  EXPECT_FALSE(bar);
}

}  // namespace
