// Buttons of the real viewer toolbar in the real main frame, clicked through the input path:
// each sends the command identifier its handler answers, so that the frame's handler runs
// and its update-command-UI state shows on the button.
#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewerMessages.h>

#include <testsupport/OwnProcess.h>
#include <testsupport/WindowDriver.h>
#include <widgetkit/ZRMFC_Section.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

CMainFrame* KxStartedFrame();
CVARNViewerApp& KxTestApplication();
void KxUseToolbarDocument(const std::string& path);

namespace {

class ToolbarClicks : public ::testing::Test {
 protected:
  void SetUp() override {
    StartFrame();
    if (HasFatalFailure() || IsSkipped()) return;
    treeBarShown = frame->IsTreeBarShown();
  }
  // The frame lives for the whole process: a click that hides the tree bar is undone.
  void TearDown() override {
    if (frame && frame->IsTreeBarShown() != treeBarShown) {
      frame->SendMessage(WM_COMMAND, ID_DICOM_EXPLORER, 0);
      kxtest::PumpMessages();
    }
  }
  virtual void StartFrame() {
    frame = KxStartedFrame();
    ASSERT_NE(frame, nullptr);
    bar = frame->GetToolBar();
    ASSERT_TRUE(bar && bar->m_hWnd);
  }
  // The shown control of a button name (a name may sit in several sections), checked to
  // carry the identifier of its handler.
  CWnd* Control(const char* name, int id) {
    int carried = -1;
    EXPECT_TRUE(bar->o_GetConfigID().o_GetInfosID(name, carried)) << name;
    EXPECT_EQ(carried, id) << name;
    CWndID* entry = bar->o_GetCtrlArray().o_Find(id);
    EXPECT_NE(entry, nullptr) << name;
    if (!entry) return nullptr;
    for (int i = 0; i < static_cast<int>(entry->m_windows.GetSize()); ++i)
      if (CWnd* w = entry->m_windows[i]; w && w->m_hWnd && ::IsWindowVisible(w->m_hWnd)) return w;
    ADD_FAILURE() << name << " is not shown";
    return nullptr;
  }
  // What the program's idle time does: every control bar asks the frame for its states.
  void IdleUpdate() {
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    kxtest::PumpMessages();
  }
  // A left click on a shown control, a few pixels from the previous click's place so that
  // two clicks in a row never make a double click.
  void Click(const char* name, int id) {
    IdleUpdate();
    CWnd* control = Control(name, id);
    ASSERT_TRUE(control && control->m_hWnd);
    RECT r{};
    ::GetClientRect(control->m_hWnd, &r);
    flip = !flip;
    kxtest::Click(control->m_hWnd, POINT{flip ? r.right / 3 : 2 * r.right / 3, r.bottom / 2});
    kxtest::PumpMessages();
  }
  int Mode() { return KxTestApplication().GetInteraction().selectedMode(); }

  CMainFrame* frame = nullptr;
  ZRMFC_VarnToolBarSection* bar = nullptr;
  bool treeBarShown = true;
  bool flip = false;
};

TEST_F(ToolbarClicks, ScrollingSynchronisationButtonTogglesTheFlagAndStaysPushedWhileOn) {
  bool& flag = KxTestApplication().AutoSynchroFlag();
  ASSERT_FALSE(flag);
  Click("Ctrl standard Syncho deplacement", 1034);
  EXPECT_TRUE(flag);
  IdleUpdate();
  EXPECT_TRUE(bar->o_IsButtonPushLocked(1034));
  Click("Ctrl standard Syncho deplacement", 1034);
  EXPECT_FALSE(flag);
  IdleUpdate();
  EXPECT_FALSE(bar->o_IsButtonPushLocked(1034));
}

TEST_F(ToolbarClicks, SectionTabsShowTheirOwnButtonsOnly) {
  Click("Section ZoomPan", 10109);
  ASSERT_NE(Control("Affichage Zoom Rectangle", 1372), nullptr);
  Click("Section Affichage", 10113);
  ASSERT_NE(Control("ACTION_SHOW_HIDE_OVERLAY", 1017), nullptr);
  CWndID* zoom = bar->o_GetCtrlArray().o_Find(1372);
  ASSERT_NE(zoom, nullptr);
  for (int i = 0; i < static_cast<int>(zoom->m_windows.GetSize()); ++i)
    EXPECT_FALSE(::IsWindowVisible(zoom->m_windows[i]->m_hWnd));
  // The study explorer, outside the sections, is enabled and pushed while the tree bar is
  // shown (started without arguments it is); a click hides the bar and releases it.
  IdleUpdate();
  ASSERT_NE(Control("Ctrl standard Explorateur Dicom", 1019), nullptr);
  EXPECT_TRUE(bar->o_IsButtonEnabled(1019));
  ASSERT_TRUE(frame->IsTreeBarShown());
  EXPECT_TRUE(bar->o_IsButtonPushLocked(1019));
  Click("Ctrl standard Explorateur Dicom", 1019);
  IdleUpdate();
  EXPECT_FALSE(frame->IsTreeBarShown());
  EXPECT_FALSE(bar->o_IsButtonPushLocked(1019));
  kxtest::SaveWindowPng(bar->m_hWnd, std::string(KX_BINARY_DIR) + "/test-output", "koltoxu_toolbar_display_tab");
}

// The windowing tab's buttons sit under the windowing title, not the layout's (a click on
// the tab, then the shown section's container as the bar draws it).
TEST_F(ToolbarClicks, TheWindowingTabIsHeadedByTheWindowingTitle) {
  Click("Section Windowing", 10110);
  ASSERT_NE(Control("SynchroFenetrage", 16015), nullptr);
  ZRMFC_SectionGroup* group = nullptr;
  for (int g = 0; g < bar->o_GetNbGroups() && !group; ++g)
    if (bar->o_GetGroup(g) && bar->o_GetGroup(g)->o_GetName() == "StandardSection") group = bar->o_GetGroup(g);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->o_GetCurrentSectionName(), "Windowing");
  ZRMFC_Section* shown = group->o_GetSectionAt(group->o_GetCurrentSection());
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->o_GetNbContainers(), 1);
  EXPECT_EQ(shown->o_GetContainer(0)->o_GetName(), "Fenetrage");
  EXPECT_EQ(shown->o_GetContainer(0)->o_GetTitle(), L"Windowing");
  kxtest::SaveWindowPng(bar->m_hWnd, std::string(KX_BINARY_DIR) + "/test-output", "koltoxu_toolbar_windowing_tab");
}

// The DICOM printer's and the transfers' configuration: enabled, so that a user can set up
// the printer and the store destination the film composer's Print and Archive use.
TEST_F(ToolbarClicks, ConfigurationTabShowsThePrinterAndTransferButtonsEnabled) {
  Click("Section Configuration", 10107);
  IdleUpdate();
  const std::pair<const char*, int> configuration[] = {{"Configuration Config Reprographe", 1037},
                                                      {"Configuration Config Transferts", 1116}};
  for (const auto& [name, id] : configuration) {
    ASSERT_NE(Control(name, id), nullptr);  // shown by the tab
    EXPECT_TRUE(bar->o_IsButtonEnabled(id)) << name;
  }
}

TEST_F(ToolbarClicks, ZoomRectangleAndOverlayButtonsReachTheFrame) {
  Click("Section ZoomPan", 10109);
  // Without an image the view keeps the rubber-band zoom disabled: the click selects nothing.
  const int mode = Mode();
  Click("Affichage Zoom Rectangle", 1372);
  EXPECT_EQ(Mode(), mode);
  EXPECT_FALSE(bar->o_IsButtonEnabled(1372));
  Click("Section Affichage", 10113);
  CVARNViewerDoc* doc = frame->GetViewerDocument();
  ASSERT_NE(doc, nullptr);
  const uint32_t before = doc->GetDisplayedLayers();
  Click("ACTION_SHOW_HIDE_OVERLAY", 1017);
  EXPECT_NE(doc->GetDisplayedLayers(), before);
  Click("ACTION_SHOW_HIDE_OVERLAY", 1017);
  Click("ACTION_SHOW_HIDE_OVERLAY", 1017);
  EXPECT_EQ(doc->GetDisplayedLayers(), before);  // a cycle of three states
}

TEST_F(ToolbarClicks, LoopSequencesIsDisabledWithoutASeriesAndItsClickChangesNothing) {
  Click("Section Cine", 10114);
  IdleUpdate();
  EXPECT_FALSE(bar->o_IsButtonEnabled(16141));
  const int mode = Mode();
  Click("Loop Sequences", 16141);
  EXPECT_EQ(Mode(), mode);
  EXPECT_FALSE(bar->o_IsButtonPushLocked(16141));
}

// The CD toolbar in the frame: its two series-layout buttons take turns, each showing the other.
class CdToolbarClicks : public ToolbarClicks {
 protected:
  void StartFrame() override {
    if (!kxtest::InAProcessOfItsOwn()) GTEST_SKIP() << kxtest::kRanInAProcessOfItsOwn;
    KxUseToolbarDocument(std::string(KX_SOURCE_DIR) + "/widgetkit/toolbars/ToolBar_ViewerCD.xml");
    ToolbarClicks::StartFrame();
    if (HasFatalFailure()) return;
    ASSERT_EQ(bar->o_GetName(), "ToolBarViewer cd") << "the frame started with the CD toolbar";
  }
  bool Shown(int id) {
    CWndID* entry = bar->o_GetCtrlArray().o_Find(id);
    return entry && entry->m_windows.GetSize() > 0 && ::IsWindowVisible(entry->m_windows[0]->m_hWnd);
  }
};

TEST_F(CdToolbarClicks, SeriesLayoutButtonsTakeTurns) {
  // Loading the CD toolbar ran the one-series layout: its twin is the one shown.
  EXPECT_TRUE(Shown(16080));
  EXPECT_FALSE(Shown(16081));
  Click("Decoupage Series 2 CD", 16080);
  EXPECT_FALSE(Shown(16080));
  EXPECT_TRUE(Shown(16081));
  kxtest::SaveWindowPng(frame->m_hWnd, std::string(KX_BINARY_DIR) + "/test-output", "koltoxu_cd_toolbar_two_series");
  Click("Decoupage Series 1 CD", 16081);
  EXPECT_TRUE(Shown(16080));
  EXPECT_FALSE(Shown(16081));
}

}  // namespace
