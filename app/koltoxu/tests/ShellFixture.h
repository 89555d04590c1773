// The application started in this process as the shell's tests see it
// (TreeBarAndCommandsTest.cpp, ViewCommandsTest.cpp): the frame and its viewer document,
// the grid, commands and their update states, the panes, pydicom's samples opened as the
// document's study and the operations a view recorded.
#pragma once

#include <testsupport/CdTestData.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CVARNSerie.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <testsupport/Process.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

CMainFrame* KxStartedFrame();
CVARNViewerApp& KxTestApplication();
// Stops the downloads and closes every study of the started frame's document
// (StartedFrameFixture.cpp).
void CloseEveryStudy(CMainFrame* frame);

namespace shelltest {

class RecordingCmdUI : public CCmdUI {
 public:
  explicit RecordingCmdUI(UINT id) { m_nID = id; }
  void Enable(BOOL on) override {
    enabled = on != FALSE;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override { checked = check; }
  bool enabled = true;
  int checked = 0;
};

// Runs the application's own loop step (with its PreTranslateMessage) until the queue is empty.
inline void PumpThroughTheApplication() {
  MSG m;
  while (::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = KxStartedFrame();
    ASSERT_NE(frame, nullptr);
    doc = frame->GetViewerDocument();
    ASSERT_NE(doc, nullptr);
    treeBarShown = frame->IsTreeBarShown();
  }
  // The frame lives for the whole process: a test closes the studies it opened and leaves
  // the tree bar as it found it.
  void TearDown() override {
    if (!frame) return;
    CloseEveryStudy(frame);
    kxtest::PumpMessages();
    if (frame->IsTreeBarShown() != treeBarShown) Command(ID_DICOM_EXPLORER);
  }
  LRESULT Grid(int columns, int rows) {
    const LRESULT r = frame->SendMessage(UM_SET_SERIES_GRID, static_cast<WPARAM>(columns), rows);
    kxtest::PumpMessages();
    return r;
  }
  void Command(UINT id) {
    frame->SendMessage(WM_COMMAND, id, 0);
    kxtest::PumpMessages();
  }
  RecordingCmdUI Update(UINT id) {
    RecordingCmdUI ui(id);
    frame->OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &ui, nullptr);
    ZRMFC_VarnToolBarSection* bar = frame->GetToolBar();
    if (bar && bar->m_hWnd && bar->o_GetCtrlArray().o_Find(static_cast<int>(id))) {
      ui.enabled = bar->o_IsButtonEnabled(static_cast<int>(id));
      ui.checked = bar->o_IsButtonPushLocked(static_cast<int>(id)) ? 1 : 0;
    }
    return ui;
  }
  // The widths of the grid's columns.
  std::vector<int> Columns() {
    std::vector<int> widths;
    CVARNSplitterWnd& s = frame->GetSplitter();
    for (int c = 0; c < s.GetColumnCount(); ++c) {
      int cur = 0, min = 0;
      s.GetColumnInfo(c, cur, min);
      widths.push_back(cur);
    }
    return widths;
  }
  CVARNViewerView* Pane(int row, int column) {
    return dynamic_cast<CVARNViewerView*>(frame->GetSplitter().GetPane(row, column));
  }
  // Opens pydicom's sample as the document's one study, shown in the first pane, which
  // becomes the active view.
  CVARNSerie* OpenSample(const char* name) { return OpenPath(kxtest::PydicomTestFiles() + "/" + name); }
  CVARNSerie* OpenPath(const std::string& path) {
    EXPECT_TRUE(doc->OpenFile(path));
    kxtest::PumpMessages();
    CVARNViewerView* view = Pane(0, 0);
    frame->SetActiveView(view);
    CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
    // The series' workers load the file (and take its modality) before the test goes on.
    for (int i = 0; serie && !serie->IsFullyLoaded() && i < 1000; ++i) {
      kxtest::PumpMessages();
      ::usleep(10000);
    }
    EXPECT_TRUE(!serie || serie->IsFullyLoaded());
    kxtest::PumpMessages();
    return serie;
  }
  bool Has(CVARNViewerView* view, const std::string& name, long long argument) {
    for (const auto& op : view->GetOperations())
      if (op.name == name && op.argument == argument) return true;
    return false;
  }
  CMainFrame* frame = nullptr;
  CVARNViewerDoc* doc = nullptr;
  bool treeBarShown = true;
};

}  // namespace shelltest
