// The frame's configuration and help commands run their dialogs modally over the frame
// (the toolbar's button or the command sent to the frame), closed here through their own
// buttons; the preferences redraw the cells on OK only, the server, printer and transfer
// configurations invalidate the toolbar as each one should; the splash screen of message
// 1384; the series grid's refusal stores nothing; the interface language switched shows
// in the dialogs the frame opens.
#include "StartedFrameFixture.h"

#include <koltoxu/ViewerMessages.h>

#include <dialogs/CSplashDlg.h>
#include <dialogs/DialogIds.h>
#include <settings/DbAccess.h>
#include <settings/LayoutPresets.h>
#include <viewer/CVARNSerie.h>

#include <testsupport/OwnProcess.h>
#include <testsupport/WindowDriver.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

void KxUseToolbarDocument(const std::string& path);

namespace {

std::string Text(HWND wnd) {
  char text[512] = {};
  ::GetWindowTextA(wnd, text, sizeof text);
  return text;
}

bool IsChecked(HWND dialog, int id) {
  return ::SendMessageA(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::string StoredShowTreebar() {
  auto row = settings::FirstRow("SELECT ShowTreebar FROM preferences");
  return row && (*row)[0] ? *(*row)[0] : std::string("<none>");
}

class ConfigurationCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = KxStartedFrame();
    ASSERT_NE(frame, nullptr);
    bar = frame->GetToolBar();
    ASSERT_TRUE(bar && bar->m_hWnd);
    script = std::make_unique<FrameDialogScript>(frame);
    ASSERT_TRUE(script->Started());
  }
  void TearDown() override { script.reset(); }
  // Sends the command to the frame as a menu or button would; the steps close its dialog.
  void Command(UINT id, std::vector<FrameDialogScript::Step> steps) {
    script->steps = std::move(steps);
    frame->SendMessage(WM_COMMAND, id, 0);
    EXPECT_TRUE(script->steps.empty()) << script->steps.size() << " script steps did not run for command " << id;
    script->steps.clear();
  }
  // A left click on the toolbar's shown control of the identifier.
  void ClickButton(int id) {
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    kxtest::PumpMessages();
    CWndID* entry = bar->o_GetCtrlArray().o_Find(id);
    ASSERT_NE(entry, nullptr) << id;
    CWnd* shown = nullptr;
    for (int i = 0; i < static_cast<int>(entry->m_windows.GetSize()); ++i)
      if (CWnd* w = entry->m_windows[i]; w && w->m_hWnd && ::IsWindowVisible(w->m_hWnd)) shown = w;
    ASSERT_NE(shown, nullptr) << id << " is not shown";
    RECT r{};
    ::GetClientRect(shown->m_hWnd, &r);
    kxtest::Click(shown->m_hWnd, POINT{r.right / 2, r.bottom / 2});
  }
  CVARNViewerView* ActiveView() {
    auto* view = dynamic_cast<CVARNViewerView*>(frame->GetSplitter().GetPane(0, 0));
    if (view) frame->SetActiveView(view);
    return frame->GetActiveViewPane();
  }
  // Paints the toolbar so that nothing of it waits for a repaint.
  void PaintToolBar() {
    kxtest::PumpMessages();
    bar->UpdateWindow();
    kxtest::PumpMessages();
    ASSERT_FALSE(::GetUpdateRect(bar->m_hWnd, nullptr, FALSE));
  }
  bool ToolBarInvalid() { return ::GetUpdateRect(bar->m_hWnd, nullptr, FALSE) != FALSE; }

  CMainFrame* frame = nullptr;
  ZRMFC_VarnToolBarSection* bar = nullptr;
  std::unique_ptr<FrameDialogScript> script;
};

TEST_F(ConfigurationCommands, PreferencesButtonRunsTheDialogCancelKeepsTheRowOkRedrawsTheCells) {
  CVARNViewerView* view = ActiveView();
  ASSERT_NE(view, nullptr);
  const std::string stored = StoredShowTreebar();
  const bool showTreebar = KxTestApplication().GetPreferences().showTreebar;
  int renders = view->GetCounters().updateAllCases;

  // The real button of the configuration section; Cancel after a change keeps everything.
  ClickButton(10107);  // "Section Configuration"
  kxtest::PumpMessages();
  std::string caption;
  bool checkedInDialog = !showTreebar;
  script->steps = {[&](HWND h) {
    caption = Text(h);
    checkedInDialog = IsChecked(h, IDC_PREF_SHOW_TREEBAR);
    ClickDialogItem(h, IDC_PREF_SHOW_TREEBAR);
    ClickDialogItem(h, IDCANCEL);
  }};
  ClickButton(static_cast<int>(ID_PREFERENCES));
  kxtest::PumpMessages();
  EXPECT_TRUE(script->steps.empty()) << "the button did not open the dialog";
  script->steps.clear();
  EXPECT_EQ(caption, "Preferences");
  EXPECT_EQ(checkedInDialog, showTreebar) << "the dialog shows the application's values";
  EXPECT_EQ(frame->GetLastDialogResult(), IDCANCEL);
  EXPECT_EQ(StoredShowTreebar(), stored);
  EXPECT_EQ(KxTestApplication().GetPreferences().showTreebar, showTreebar);
  EXPECT_EQ(view->GetCounters().updateAllCases, renders) << "Cancel redraws nothing";

  // OK stores the change and redraws every cell of the active view.
  Command(ID_PREFERENCES, {[&](HWND h) {
            ClickDialogItem(h, IDC_PREF_SHOW_TREEBAR);
            ClickDialogItem(h, IDOK);
          }});
  EXPECT_EQ(frame->GetLastDialogResult(), IDOK);
  EXPECT_EQ(KxTestApplication().GetPreferences().showTreebar, !showTreebar);
  EXPECT_NE(StoredShowTreebar(), stored);
  EXPECT_EQ(view->GetCounters().updateAllCases, renders + 1);
  renders = view->GetCounters().updateAllCases;

  // Back as it was for the other tests.
  Command(ID_PREFERENCES, {[&](HWND h) {
            ClickDialogItem(h, IDC_PREF_SHOW_TREEBAR);
            ClickDialogItem(h, IDOK);
          }});
  EXPECT_EQ(StoredShowTreebar(), stored);
  EXPECT_EQ(view->GetCounters().updateAllCases, renders + 1);
}

TEST_F(ConfigurationCommands, PreferencesBilinearZoomActsOnTheActiveViewsSeries) {
  CVARNViewerView* view = ActiveView();
  ASSERT_NE(view, nullptr);
  CVARNDefaultSerie serie(nsModality::CT);
  serie.SetImageType("ORIGINAL\\PRIMARY\\AXIAL");
  ASSERT_FALSE(serie.GetBilinearZoom());
  view->SetCurrentSerie(&serie);
  bool enabled = false;
  // The click is stored at once; Cancel keeps it.
  Command(ID_PREFERENCES, {[&](HWND h) {
            enabled = ::IsWindowEnabled(::GetDlgItem(h, IDC_PREF_BILINEAR_ZOOM)) != FALSE;
            ClickDialogItem(h, IDC_PREF_BILINEAR_ZOOM);
            ClickDialogItem(h, IDCANCEL);
          }});
  view->SetCurrentSerie(nullptr);
  EXPECT_TRUE(enabled) << "enabled for a series with a modality and an image type";
  EXPECT_TRUE(serie.GetBilinearZoom());
  bool stored = false;
  EXPECT_TRUE(DbGetUseBilinearZoom("CT", "ORIGINAL\\PRIMARY\\AXIAL", stored));
  EXPECT_TRUE(stored);
}

TEST_F(ConfigurationCommands, EachCommandRunsItsDialogOverTheFrameAndInvalidatesTheToolbarAsItShould) {
  struct Case {
    UINT command;
    const char* caption;      // the dialog's English title
    int closeWith;            // the dialog's own closing button
    INT_PTR result;
    bool toolbarInvalidated;  // printers: always; servers and transfers: on OK only
  };
  const Case cases[] = {
      {ID_HELP_DIALOG, "KOLT OXU Help", IDOK, IDOK, false},
      {ID_LEGAL_INFORMATION, "Legal Information", IDOK, IDOK, false},
      {ID_REMOTE_SERVERS, "Remote server configuration", IDOK, IDOK, true},
      {ID_PRINTER_CONFIGURATION, "DICOM printer configuration", IDCANCEL, IDCANCEL, true},
      {ID_TRANSFER_CONFIGURATION, "Transfer configuration (Store and Gateway)", IDCANCEL, IDCANCEL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    PaintToolBar();
    std::string caption;
    HWND owner = nullptr;
    bool frameDisabled = false;
    Command(c.command, {[&](HWND h) {
              caption = Text(h);
              owner = ::GetWindow(h, GW_OWNER);
              frameDisabled = !frame->IsWindowEnabled();
              ClickDialogItem(h, c.closeWith);
            }});
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(owner, frame->m_hWnd) << "modal over the frame";
    EXPECT_TRUE(frameDisabled);
    EXPECT_EQ(frame->GetLastDialogResult(), c.result);
    EXPECT_EQ(ToolBarInvalid(), c.toolbarInvalidated);
    EXPECT_TRUE(frame->IsWindowEnabled());
  }
}

TEST_F(ConfigurationCommands, PrinterAndTransferButtonsAreEnabledAndAClickOpensTheirDialogs) {
  ClickButton(10107);  // "Section Configuration"
  kxtest::PumpMessages();
  frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  EXPECT_TRUE(bar->o_IsButtonEnabled(static_cast<int>(ID_PRINTER_CONFIGURATION)));
  EXPECT_TRUE(bar->o_IsButtonEnabled(static_cast<int>(ID_TRANSFER_CONFIGURATION)));
  EXPECT_TRUE(bar->o_IsButtonEnabled(static_cast<int>(ID_PREFERENCES)));
  struct Case {
    UINT command;
    const char* caption;
  };
  int seen = 0;
  for (const Case& c : {Case{ID_PRINTER_CONFIGURATION, "DICOM printer configuration"},
                        Case{ID_TRANSFER_CONFIGURATION, "Transfer configuration (Store and Gateway)"}}) {
    SCOPED_TRACE(c.caption);
    // A click on the button opens the dialog.
    std::string caption;
    script->steps = {[&](HWND h) {
      caption = Text(h);
      ClickDialogItem(h, IDCANCEL);
    }};
    ClickButton(static_cast<int>(c.command));
    kxtest::PumpMessages();
    EXPECT_EQ(script->dialogsSeen, ++seen);
    EXPECT_EQ(caption, c.caption);
    script->steps.clear();
  }
}

TEST_F(ConfigurationCommands, SplashMessageShowsTheSplashCentredOnTheViewerArea) {
  EXPECT_EQ(frame->GetSplash(), nullptr);
  frame->PostMessage(UM_SHOW_SPLASH, 0, 0);
  kxtest::PumpMessages();
  CSplashDlg* splash = frame->GetSplash();
  ASSERT_TRUE(splash && splash->m_hWnd);
  EXPECT_TRUE(splash->IsWindowVisible());
  // A window of its own over the desktop, not a child of the frame.
  EXPECT_EQ(splash->GetStyle() & WS_CHILD, 0u);
  RECT area{};
  ASSERT_TRUE(KxTestApplication().GetViewerArea(area));
  CRect r;
  splash->GetWindowRect(&r);
  EXPECT_GT(r.Width(), 10);
  EXPECT_LE(std::abs((r.left + r.right) / 2 - (area.left + area.right) / 2), 1);
  EXPECT_LE(std::abs((r.top + r.bottom) / 2 - (area.top + area.bottom) / 2), 1);
  kxtest::SaveWindowPng(splash->m_hWnd, std::string(KX_BINARY_DIR) + "/test-output", "koltoxu_splash");
  // A second message replaces the window rather than adding one.
  const HWND first = splash->m_hWnd;
  frame->SendMessage(UM_SHOW_SPLASH, 0, 0);
  EXPECT_FALSE(::IsWindow(first));
  ASSERT_TRUE(frame->GetSplash() && frame->GetSplash()->m_hWnd);
  // The frame lives for the whole process: the splash goes as its timer takes it away, so
  // that it lies over no later test's clicks (it swallows those of its first moments).
  frame->GetSplash()->ShowWindow(SW_HIDE);
}

TEST_F(ConfigurationCommands, ARefusedSeriesGridLeavesTheStoredAndTheAppliedGridAsTheyWere) {
  ASSERT_EQ(frame->SendMessage(UM_SET_SERIES_GRID, 2, 1), 1);
  kxtest::PumpMessages();
  CVARNSplitterWnd& s = frame->GetSplitter();
  // Splitter gaps wider than the frame leave no room for three columns.
  const int gap = s.m_cxSplitterGap;
  CRect client;
  frame->GetClientRect(&client);
  s.m_cxSplitterGap = client.Width();
  EXPECT_EQ(frame->SendMessage(UM_SET_SERIES_GRID, 3, 1), 0);
  s.m_cxSplitterGap = gap;
  kxtest::PumpMessages();
  EXPECT_EQ(s.GetColumnCount(), 2);
  EXPECT_EQ(ViewerDisplayState().columns, 2);
  EXPECT_EQ(ViewerDisplayState().rows, 1);
  auto row = settings::FirstRow("SELECT nb_colonnes_layout_serie, nb_lignes_layout_serie FROM derniere_config");
  ASSERT_TRUE(row && (*row)[0] && (*row)[1]);
  EXPECT_EQ(*(*row)[0], "2");
  EXPECT_EQ(*(*row)[1], "1");
  // The grid that was refused is applied once there is room.
  EXPECT_EQ(frame->SendMessage(UM_SET_SERIES_GRID, 3, 1), 1);
  EXPECT_EQ(s.GetColumnCount(), 3);
  EXPECT_EQ(frame->SendMessage(UM_SET_SERIES_GRID, 1, 1), 1);
  kxtest::PumpMessages();
}

TEST_F(ConfigurationCommands, SwitchingTheLanguageShowsInTheDialogsTheFrameOpens) {
  CInternationalization& i18n = KxTestApplication().GetInternationalization();
  const std::string before = i18n.GetLanguage();
  struct Expected {
    const char* code;
    const char* caption;
    const char* png;
  };
  std::vector<std::string> captions;
  for (const Expected& e : {Expected{"FR", "Pr\xE9" "f\xE9" "rences", "koltoxu_preferences_from_frame_fr"},
                            Expected{"EN", "Preferences", "koltoxu_preferences_from_frame_en"}}) {
    SCOPED_TRACE(e.code);
    ASSERT_TRUE(i18n.SetLanguage(e.code));
    std::string caption, okText;
    Command(ID_PREFERENCES, {[&](HWND h) {
              caption = Text(h);
              okText = Text(::GetDlgItem(h, IDCANCEL));
              ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
              kxtest::PumpMessages();
              kxtest::SaveWindowPng(h, std::string(KX_BINARY_DIR) + "/test-output", e.png);
              ClickDialogItem(h, IDCANCEL);
            }});
    EXPECT_EQ(caption, e.caption);
    captions.push_back(caption + "|" + okText);
  }
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_NE(captions[0], captions[1]);
  ASSERT_TRUE(i18n.SetLanguage(before));
}

// The CD toolbar docks on the frame's right: the series grid takes its width from the
// right and keeps the whole height.
TEST(CdToolbarGrid, PanesShareTheWidthLeftOfTheRightDockedToolbarAndKeepTheWholeHeight) {
  if (!kxtest::InAProcessOfItsOwn()) return;
  KxUseToolbarDocument(std::string(KX_SOURCE_DIR) + "/widgetkit/toolbars/ToolBar_ViewerCD.xml");
  CMainFrame* frame = KxStartedFrame();
  ASSERT_NE(frame, nullptr);
  ZRMFC_VarnToolBarSection* bar = frame->GetToolBar();
  ASSERT_TRUE(bar && bar->m_hWnd);
  ASSERT_EQ(bar->o_GetName(), "ToolBarViewer cd") << "the frame started with the CD toolbar";
  ASSERT_EQ(bar->o_GetDockingSide(), ZRMFC_DOCK_RIGHT);
  CRect client, barRect;
  frame->GetClientRect(&client);
  bar->GetWindowRect(&barRect);
  ASSERT_GT(barRect.Width(), 0);
  ASSERT_EQ(frame->SendMessage(UM_SET_SERIES_GRID, 2, 2), 1);
  kxtest::PumpMessages();
  CVARNSplitterWnd& s = frame->GetSplitter();
  ASSERT_EQ(s.GetColumnCount(), 2);
  ASSERT_EQ(s.GetRowCount(), 2);
  int widths = 0, cur = 0, min = 0;
  for (int c = 0; c < 2; ++c) {
    s.GetColumnInfo(c, cur, min);
    widths += cur;
  }
  const int treeBar = frame->IsTreeBarShown() ? frame->GetTreeBarWidth() : 0;
  EXPECT_EQ(widths, client.Width() - barRect.Width() - 2 * s.m_cxBorder - s.m_cxSplitterGap - treeBar);
  s.GetRowInfo(0, cur, min);
  EXPECT_EQ(cur, client.Height() / 2 - 2 * s.m_cyBorder) << "the toolbar takes no height";
  EXPECT_EQ(ViewerDisplayState().rows, 2);
  kxtest::SaveWindowPng(frame->m_hWnd, std::string(KX_BINARY_DIR) + "/test-output", "koltoxu_cd_toolbar_grid_2x2");
}

}  // namespace
