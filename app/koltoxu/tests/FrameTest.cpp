// The application started in this process (offscreen, fresh settings folders): the main
// frame's series grid (message 1164 and its splitter), the re-lay after layout changes
// (1165), bursts of image arrivals (1354) and thumbnail updates (1357) handled once, the
// study-update timer (1388/1389), and the commands with their update-command-UI states.
#include "ShellFixture.h"
#include "StartedApplication.h"

#include <koltoxu/MainFrm.h>
#include <cdbrowse/TreeCtrlBar.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>

#include <film/CFilmComposeurDlg.h>
#include <settings/DatabaseSchema.h>
#include <settings/LayoutPresets.h>
#include <shapekit/GE_Base.h>
#include <settings/DbAccess.h>

#include <mfcui/CCmdTarget.h>
#include <testsupport/TempDir.h>
#include <testsupport/OwnProcess.h>
#include <testsupport/WindowDriver.h>
#include <UserInternal.h>
#include <user/controls.h>
#include <user/menus.h>
#include <win32/messagebox.h>
#include <win32/registry.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The one application object of the test program, started once per process.
CVARNViewerApp g_app;
koltoxutest::StartedApplication* const g_application = koltoxutest::StartedApplication::Register(g_app, "kx-koltoxu-frame");

// The options of the start, given by a test that runs in a process of its own before the
// first start: a shipped toolbar document in place of the program's toolbar file, DWORD
// values under the program's registry key, preference columns in the settings database.
koltoxutest::ApplicationStart g_start;

// Starts the application once per process; a language name ("Francais") is stored in the
// preferences first.
CMainFrame* StartedFrame(const char* language = nullptr) {
  static CMainFrame* frame = [language] {
    g_start.language = language;
    return g_application->Start(g_start);
  }();
  return frame;
}

using shelltest::PumpThroughTheApplication;
using shelltest::RecordingCmdUI;

// The shell's fixture (the frame started once per process), with the grid's views.
class Frame : public shelltest::Shell {
 protected:
  std::vector<CVARNViewerView*> Panes() {
    std::vector<CVARNViewerView*> panes;
    CVARNSplitterWnd& s = frame->GetSplitter();
    for (int r = 0; r < s.GetRowCount(); ++r)
      for (int c = 0; c < s.GetColumnCount(); ++c)
        if (auto* v = dynamic_cast<CVARNViewerView*>(s.GetPane(r, c))) panes.push_back(v);
    return panes;
  }
};

TEST_F(Frame, CoversTheViewerAreaWithTheToolbarBelowTheViewPane) {
  RECT area{};
  ASSERT_TRUE(g_app.GetViewerArea(area));
  CRect client;
  frame->GetClientRect(&client);
  frame->ClientToScreen(&client);
  EXPECT_EQ(client, CRect(area));
  ZRMFC_VarnToolBarSection* bar = frame->GetToolBar();
  ASSERT_TRUE(bar && bar->m_hWnd);
  CRect barRect, splitterRect;
  bar->GetWindowRect(&barRect);
  frame->GetSplitter().GetWindowRect(&splitterRect);
  EXPECT_EQ(barRect.bottom, area.bottom);
  EXPECT_EQ(barRect.Height(), 104);
  EXPECT_EQ(splitterRect.bottom, barRect.top);
  EXPECT_EQ(splitterRect.top, area.top);
  EXPECT_TRUE(frame->IsLayoutReady());
  frame->SendMessage(UM_SET_SERIES_GRID, 2, 2);
  kxtest::PumpMessages();
  frame->UpdateWindow();
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(frame->m_hWnd, std::string(KX_BINARY_DIR) + "/test-output", "koltoxu_main_frame_2x2");
}

TEST_F(Frame, SeriesGridSplitsThePanesSharesTheWidthAndStoresTheLayout) {
  ASSERT_EQ(Grid(3, 2), 1);
  CVARNSplitterWnd& s = frame->GetSplitter();
  ASSERT_EQ(s.GetColumnCount(), 3);
  ASSERT_EQ(s.GetRowCount(), 2);
  EXPECT_EQ(ViewerDisplayState().columns, 3);
  EXPECT_EQ(ViewerDisplayState().rows, 2);
  CRect client;
  frame->GetClientRect(&client);
  int sum = 0, smallest = 1 << 30, largest = 0;
  for (int c = 0; c < 3; ++c) {
    int cur = 0, min = 0;
    s.GetColumnInfo(c, cur, min);
    sum += cur;
    smallest = std::min(smallest, cur);
    largest = std::max(largest, cur);
  }
  // The free width is the frame's less the splitter's borders and the tree bar, when shown.
  const int treeBar = frame->IsTreeBarShown() ? frame->GetTreeBarWidth() : 0;
  EXPECT_EQ(sum, client.Width() - 2 * s.m_cxBorder - treeBar - 2 * s.m_cxSplitterGap);
  EXPECT_LE(largest - smallest, 1);
  // Every pane knows its place.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      auto* v = dynamic_cast<CVARNViewerView*>(s.GetPane(r, c));
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->GetGridRow(), r);
      EXPECT_EQ(v->GetGridColumn(), c);
    }
  auto row = settings::FirstRow("SELECT nb_colonnes_layout_serie, nb_lignes_layout_serie FROM derniere_config");
  ASSERT_TRUE(row && (*row)[0] && (*row)[1]);
  EXPECT_EQ(*(*row)[0], "3");
  EXPECT_EQ(*(*row)[1], "2");

  // The same grid again splits nothing anew: the panes stay the same windows.
  CWnd* before = s.GetPane(1, 2);
  EXPECT_EQ(Grid(3, 2), 1);
  EXPECT_EQ(s.GetPane(1, 2), before);

  // The largest grid the splitter holds, then back to one pane.
  EXPECT_EQ(Grid(8, 4), 1);
  EXPECT_EQ(s.GetColumnCount(), 8);
  EXPECT_EQ(s.GetRowCount(), 4);
  EXPECT_EQ(Panes().size(), 32u);
  EXPECT_EQ(Grid(9, 1), 0);  // beyond the splitter's columns: nothing changes
  EXPECT_EQ(s.GetColumnCount(), 8);
  EXPECT_EQ(Grid(1, 1), 1);
  EXPECT_EQ(Panes().size(), 1u);
  // The active view never is a removed pane.
  frame->SetActiveView(dynamic_cast<CView*>(s.GetPane(0, 0)));
  ASSERT_EQ(Grid(2, 2), 1);
  frame->SetActiveView(dynamic_cast<CView*>(s.GetPane(1, 1)));
  ASSERT_EQ(Grid(1, 1), 1);
  EXPECT_EQ(frame->GetActiveViewPane(), s.GetPane(0, 0));
}

TEST_F(Frame, BurstsOfLayoutAndImageMessagesAreHandledOnce) {
  ASSERT_EQ(Grid(2, 1), 1);
  kxtest::PumpMessages();
  std::vector<CVARNViewerView*> panes = Panes();
  ASSERT_EQ(panes.size(), 2u);
  const auto counts = [&](auto member) {
    std::vector<int> out;
    for (CVARNViewerView* v : panes) out.push_back(v->GetCounters().*member);
    return out;
  };
  const auto plus = [](std::vector<int> v, int n) {
    for (int& x : v) x += n;
    return v;
  };

  const std::vector<int> loaded = counts(&CVARNViewerView::Counters::updateLoadedCases);
  for (int i = 0; i < 20; ++i) frame->PostMessage(UM_IMAGES_ARRIVED, 0, 0);
  kxtest::PumpMessages();
  EXPECT_EQ(counts(&CVARNViewerView::Counters::updateLoadedCases), plus(loaded, 1));

  const std::vector<int> icons = counts(&CVARNViewerView::Counters::updateIconView);
  for (int i = 0; i < 20; ++i) frame->PostMessage(UM_UPDATE_ICON_VIEWS, 0, 0);
  kxtest::PumpMessages();
  EXPECT_EQ(counts(&CVARNViewerView::Counters::updateIconView), plus(icons, 1));

  const std::vector<int> relaid = counts(&CVARNViewerView::Counters::recalcLayout);
  for (int i = 0; i < 20; ++i) frame->PostMessage(UM_RECALC_SERIES_GRID, 0, 0);
  kxtest::PumpMessages();
  EXPECT_EQ(counts(&CVARNViewerView::Counters::recalcLayout), plus(relaid, 1));

  // A change of the frame's layout re-lays the grid through 1165 as well.
  frame->RecalcLayout();
  kxtest::PumpMessages();
  EXPECT_EQ(counts(&CVARNViewerView::Counters::recalcLayout), plus(relaid, 2));
}

TEST_F(Frame, StudyUpdateTimerStartsAndStopsOnlyWithWParamOne) {
  EXPECT_EQ(frame->SendMessage(UM_START_STUDY_UPDATE, 0, 0), 1);
  EXPECT_FALSE(frame->IsStudyUpdateTimerRunning());
  EXPECT_EQ(frame->SendMessage(UM_START_STUDY_UPDATE, 1, 0), 0);
  EXPECT_TRUE(frame->IsStudyUpdateTimerRunning());
  EXPECT_EQ(frame->GetStudyUpdatePeriod(), 2u * 60000u);  // no link file: 2 minutes
  EXPECT_EQ(frame->SendMessage(UM_START_STUDY_UPDATE, 1, 0), 0);  // again: one timer
  EXPECT_EQ(frame->SendMessage(UM_STOP_STUDY_UPDATE, 0, 0), 1);
  EXPECT_TRUE(frame->IsStudyUpdateTimerRunning());
  EXPECT_EQ(frame->SendMessage(UM_STOP_STUDY_UPDATE, 1, 0), 0);
  EXPECT_FALSE(frame->IsStudyUpdateTimerRunning());
}

TEST_F(Frame, CineStopWithNothingPlayingChangesNothing) {
  EXPECT_EQ(frame->SendMessage(UM_CINE, 0, 0), 0);
}

TEST_F(Frame, OverlayCommandCyclesThroughTheThreeLayerMasks) {
  const bool overlay = g_app.OverlayFlag();
  const std::vector<uint32_t> expected = {1u, 13u, 1073741791u};
  for (uint32_t mask : expected) {
    Command(ID_OVERLAY);
    EXPECT_EQ(doc->GetDisplayedLayers(), mask);
  }
  EXPECT_EQ(g_app.OverlayFlag(), !overlay);  // toggled three times
}

TEST_F(Frame, ShutterAndZoomCommandsSetTheModeAndTheirButtonsFollowIt) {
  struct Case {
    UINT id;
    int mode;
  };
  for (const Case& c : {Case{ID_RECT_SHUTTER_EXTERIOR, 40}, Case{ID_RECT_SHUTTER_INTERIOR, 41},
                        Case{ID_CIRCLE_SHUTTER_EXTERIOR, 42}, Case{ID_CIRCLE_SHUTTER_INTERIOR, 43}}) {
    Command(c.id);
    EXPECT_EQ(g_app.GetInteraction().selectedMode(), c.mode) << c.id;
    for (UINT other = ID_RECT_SHUTTER_EXTERIOR; other <= ID_CIRCLE_SHUTTER_INTERIOR; ++other) {
      RecordingCmdUI ui = Update(other);
      EXPECT_TRUE(ui.enabled);
      EXPECT_EQ(ui.checked, other == c.id ? 1 : 0) << other << " after " << c.id;
    }
  }
  Command(ID_INTERIOR_SHUTTER);
  EXPECT_EQ(g_app.GetInteraction().selectedMode(), 27);
  Command(ID_EXTERIOR_SHUTTER);
  EXPECT_EQ(g_app.GetInteraction().selectedMode(), 28);
  Command(ID_ZOOM_RECTANGLE);
  EXPECT_EQ(g_app.GetInteraction().selectedMode(), 7);
  Command(ID_ZOOM_MODE);
  EXPECT_EQ(g_app.GetInteraction().selectedMode(), 6);
}

TEST_F(Frame, UpdateStatesOfTheConfigurationAndSynchronisationCommands) {
  // The printer and transfer configurations are always enabled: nothing else reaches them.
  EXPECT_TRUE(Update(ID_PRINTER_CONFIGURATION).enabled);
  EXPECT_TRUE(Update(ID_TRANSFER_CONFIGURATION).enabled);
  // The DICOM explorer is enabled, locked while the tree bar is shown (it is, started
  // without arguments), not locked once hidden.
  RecordingCmdUI explorer = Update(ID_DICOM_EXPLORER);
  EXPECT_TRUE(explorer.enabled);
  EXPECT_TRUE(frame->IsTreeBarShown());
  EXPECT_EQ(explorer.checked, 1);
  Command(ID_DICOM_EXPLORER);
  EXPECT_EQ(Update(ID_DICOM_EXPLORER).checked, 0);
  // Automatic synchronisation: enabled while the manual one is off, locked while on.
  EXPECT_FALSE(g_app.AutoSynchroFlag());
  RecordingCmdUI autoOff = Update(ID_AUTO_SYNCHRO);
  EXPECT_TRUE(autoOff.enabled);
  EXPECT_EQ(autoOff.checked, 0);
  Command(ID_AUTO_SYNCHRO);
  EXPECT_TRUE(g_app.AutoSynchroFlag());
  EXPECT_EQ(Update(ID_AUTO_SYNCHRO).checked, 1);
  EXPECT_FALSE(Update(ID_MANUAL_SYNCHRO).enabled);  // not with the automatic one on
  Command(ID_AUTO_SYNCHRO);
  EXPECT_FALSE(g_app.AutoSynchroFlag());
  EXPECT_TRUE(Update(ID_MANUAL_SYNCHRO).enabled);
  // Loop sequences needs a series with images.
  EXPECT_FALSE(Update(ID_LOOP_SEQUENCES).enabled);
}

TEST_F(Frame, FullScreenCommandTogglesBetweenTheEnlargedAndThePlainViewerArea) {
  RECT area{};
  ASSERT_TRUE(g_app.GetViewerArea(area));
  ASSERT_TRUE(ViewerDisplayState().fullScreen);
  Command(ID_FULL_SCREEN);
  EXPECT_FALSE(ViewerDisplayState().fullScreen);
  CRect window;
  frame->GetWindowRect(&window);
  EXPECT_EQ(window, CRect(area));  // the whole window, caption included, on the area
  Command(ID_FULL_SCREEN);
  EXPECT_TRUE(ViewerDisplayState().fullScreen);
  CRect client;
  frame->GetClientRect(&client);
  frame->ClientToScreen(&client);
  EXPECT_EQ(client, CRect(area));
}

TEST_F(Frame, SplitterBarsAreThinDarkAndTheMouseNeitherDragsNorSplits) {
  ASSERT_EQ(Grid(2, 2), 1);
  CVARNSplitterWnd& s = frame->GetSplitter();
  s.UpdateWindow();
  kxtest::PumpMessages();
  int width0 = 0, height0 = 0, min = 0;
  s.GetColumnInfo(0, width0, min);
  s.GetRowInfo(0, height0, min);
  CRect client;
  s.GetClientRect(&client);
  const std::vector<uint32_t> pixels = kxtest::ClientPixels(s.m_hWnd);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(client.Width()) * client.Height());
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * client.Width() + x] & 0xFFFFFFu; };
  // The vertical bar: 4 pixels of dark grey right of the first column (rows of panes
  // above and below are the panes' own windows).
  const int y = height0 + 2;  // on the horizontal bar, where no pane covers the splitter
  for (int x = width0; x < width0 + 4; ++x) EXPECT_EQ(at(x, y), 0x404040u) << x;
  for (int dy = 0; dy < 4; ++dy) EXPECT_EQ(at(client.Width() / 4, height0 + dy), 0x404040u) << dy;

  // A drag on the bar and a double click on it change nothing.
  const POINT bar{width0 + 1, height0 / 2};
  kxtest::MousePress(s.m_hWnd, bar);
  kxtest::MouseMove(s.m_hWnd, POINT{bar.x + 80, bar.y});
  kxtest::MouseRelease(s.m_hWnd, POINT{bar.x + 80, bar.y});
  kxtest::DoubleClick(s.m_hWnd, bar);
  kxtest::PumpMessages();
  int widthAfter = 0;
  s.GetColumnInfo(0, widthAfter, min);
  EXPECT_EQ(widthAfter, width0);
  EXPECT_EQ(s.GetColumnCount(), 2);
  EXPECT_EQ(s.GetRowCount(), 2);
}

TEST_F(Frame, CineRateSliderReachesTheActiveViewThroughMessage20001) {
  ZRMFC_VarnToolBarSection* bar = frame->GetToolBar();
  ASSERT_TRUE(bar && bar->m_hWnd);
  CWnd* slider = bar->GetDlgItem(ID_CINE_RATE_SLIDER);
  ASSERT_NE(slider, nullptr) << "the shipped toolbar has the cine-rate slider";
  ASSERT_EQ(Grid(1, 1), 1);
  auto* view = dynamic_cast<CVARNViewerView*>(frame->GetSplitter().GetPane(0, 0));
  ASSERT_NE(view, nullptr);
  frame->SetActiveView(view);
  ASSERT_EQ(frame->GetActiveViewPane(), view);
  slider->SendMessage(TBM_SETPOS, TRUE, 25);
  ASSERT_EQ(slider->SendMessage(TBM_GETPOS, 0, 0), 25);
  frame->PostMessage(UM_TOOLBAR_SLIDER, ID_CINE_RATE_SLIDER, reinterpret_cast<LPARAM>(slider));
  PumpThroughTheApplication();
  EXPECT_EQ(view->GetCineFrameRate(), 25);
  int stored = 0;
  EXPECT_TRUE(bar->o_GetValueSlider(ID_CINE_RATE_SLIDER, stored));
  EXPECT_EQ(stored, 25);
  // The slower and faster commands step the rate by one.
  Command(ID_CINE_FASTER);
  EXPECT_EQ(view->GetCineFrameRate(), 26);
  Command(ID_CINE_SLOWER);
  Command(ID_CINE_SLOWER);
  EXPECT_EQ(view->GetCineFrameRate(), 24);
}

// The menu's texts by position (popups and their items).
std::vector<std::string> MenuTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    char text[256] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    texts.emplace_back(text);
    if (HMENU sub = ::GetSubMenu(menu, i))
      for (const std::string& t : MenuTexts(sub)) texts.push_back("  " + t);
  }
  return texts;
}

TEST(FrenchFrame, TheMenuAndTheToolbarTakeTheUsersLanguage) {
  if (!kxtest::InAProcessOfItsOwn()) return;
  CMainFrame* frame = StartedFrame("Francais");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(g_app.GetInternationalization().GetLanguage(), "FR");
  const std::vector<std::string> texts = MenuTexts(::GetMenu(frame->m_hWnd));
  ASSERT_GE(texts.size(), 3u);
  const auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("&Fichier"));
  EXPECT_TRUE(has("&Affichage"));
  EXPECT_TRUE(has("  Plein \xE9" "cran"));  // ISO-8859-15
  EXPECT_FALSE(has("&Display"));
  // The tree bar's buttons say their commands in French.
  ASSERT_NE(frame->GetTreeBar(), nullptr);
  EXPECT_EQ(frame->GetTreeBar()->Button(0).o_GetTooltipText(), L"Charger un DICOMDIR");
  EXPECT_EQ(frame->GetTreeBar()->Button(3).o_GetTooltipText(), L"\u00c9jecter le CD");
  frame->UpdateWindow();
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(frame->m_hWnd, std::string(KX_BINARY_DIR) + "/test-output", "koltoxu_main_frame_fr");
}

TEST_F(Frame, TheMenuIsInEnglishByDefault) {
  EXPECT_EQ(g_app.GetInternationalization().GetLanguage(), "EN");
  const std::vector<std::string> texts = MenuTexts(::GetMenu(frame->m_hWnd));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "&Display"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "  Full screen"), texts.end());
  frame->UpdateWindow();
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(frame->m_hWnd, std::string(KX_BINARY_DIR) + "/test-output", "koltoxu_main_frame_en");
}

// Once a menu popup is shown, chooses its third item with the keyboard (from a thread
// timer, which the menu's own loop serves).
void ChooseThirdItemWhenOpen(HWND, UINT, UINT_PTR id, DWORD) {
  HWND popup = ::FindWindowA("#32768", nullptr);
  if (!popup || !::IsWindowVisible(popup)) return;
  ::KillTimer(nullptr, id);
  for (UINT vk : {static_cast<UINT>(VK_DOWN), static_cast<UINT>(VK_DOWN), static_cast<UINT>(VK_RETURN)}) {
    kxuser::InjectKey(vk, true, false, false);
    kxuser::InjectKey(vk, false, false, false);
  }
}

TEST_F(Frame, FullScreenChosenInTheDisplayMenuWithTheKeyboardReachesTheFrame) {
  ASSERT_TRUE(ViewerDisplayState().fullScreen);
  frame->SetActiveWindow();
  frame->SetFocus();
  PumpThroughTheApplication();
  ::SetTimer(nullptr, 0, 50, &ChooseThirdItemWhenOpen);
  // Alt+D opens "&Display"; its third item is "Full screen".
  kxtest::KeyPress(frame->m_hWnd, Qt::Key_Alt, Qt::AltModifier);
  kxtest::KeyClick(frame->m_hWnd, Qt::Key_D, Qt::AltModifier, QString::fromLatin1("d"));
  kxtest::KeyRelease(frame->m_hWnd, Qt::Key_Alt);
  PumpThroughTheApplication();
  EXPECT_FALSE(ViewerDisplayState().fullScreen);
  Command(ID_FULL_SCREEN);  // back
  EXPECT_TRUE(ViewerDisplayState().fullScreen);
}

}  // namespace

// The started application, for the other test files of this program; a toolbar document
// given before the first start replaces the program's toolbar file.
CMainFrame* KxStartedFrame() { return StartedFrame(); }
void KxUseToolbarDocument(const std::string& path) { g_start.toolbarDocument = path; }
void KxUseRegistryDword(const std::string& name, DWORD value) { g_start.registryDwords[name] = value; }
void KxUsePreference(const std::string& column, const std::string& value) { g_start.preferences.emplace_back(column, value); }
CVARNViewerApp& KxTestApplication() { return g_app; }

// Command 16265 toggles the graphic elements' "what you see is what you get" option (it had
// its update handler only); a second one puts it back.
TEST_F(Frame, TheWysiwygCommandTogglesTheElementsOption) {
  std::vector<CVARNViewerView*> panes = Panes();
  ASSERT_FALSE(panes.empty());
  const bool before = GE_Base::GetWysiwygOption();
  panes.front()->SendMessage(WM_COMMAND, 16265, 0);
  EXPECT_EQ(GE_Base::GetWysiwygOption(), !before);
  panes.front()->SendMessage(WM_COMMAND, 16265, 0);
  EXPECT_EQ(GE_Base::GetWysiwygOption(), before);
}

// The composer's position reset (the preferences' "Reset"): the top-left corner of the
// viewer area with the minimum size, stored.
TEST_F(Frame, ResettingTheComposersPositionPutsItAtTheViewerAreasCornerWithTheMinimumSize) {
  RECT area{};
  ASSERT_TRUE(g_app.GetViewerArea(area));
  int storedX = 0, storedY = 0, storedW = 0, storedH = 0;
  const bool stored = DbGetFilmComposerPlacement(storedX, storedY, storedW, storedH);
  struct Restore {
    bool stored;
    int x, y, w, h;
    ~Restore() {
      if (stored) DbSetFilmComposerPlacement(x, y, w, h);
    }
  } restore{stored, storedX, storedY, storedW, storedH};
  CFilmComposeurDlg* composer = g_app.GetFilmComposer();
  ASSERT_NE(composer, nullptr);
  if (!composer->m_hWnd) {
    ASSERT_TRUE(composer->Create(frame));
  }
  composer->MoveWindow(area.left + 200, area.top + 150, 800, 900);
  composer->ResetWindowPosition(area);
  CRect r;
  composer->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(area.left, area.top, area.left + CFilmComposeurDlg::kMinWidth, area.top + CFilmComposeurDlg::kMinHeight));
  int x = -1, y = -1, w = -1, h = -1;
  ASSERT_TRUE(DbGetFilmComposerPlacement(x, y, w, h));
  EXPECT_EQ(x, area.left);
  EXPECT_EQ(y, area.top);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  composer->ShowWindow(SW_HIDE);
}
