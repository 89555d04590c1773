// The advanced workspace from the running viewer: command 1429 opens it on the current
// series (the F7 key and the command state reach the same command), the workspace's own
// close returns to the viewer with the series still shown, the same command closes an open
// workspace; the command is enabled only with the "Enable MIP-MPR" switch on and for a
// series that forms a volume, and does nothing otherwise.
#include "StartedFrameFixture.h"

#include <catalog/Dat_Data.h>
#include <film/CFilmComposeurDlg.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/ViewerMessages.h>
#include <testsupport/CtSeries.h>
#include <viewer/CVARNSerie.h>
#include <win32/cnumbers.h>
#include <win32/messagebox.h>
#include <viewer/ViewerContext.h>
#include <wsbridge/Ext_OXU_Frame.h>
#include <wsbridge/Ext_OXU_View.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>

namespace {

// The state the routed update gives a command.
struct Probe : CCmdUI {
  bool enabled = false;
  void Enable(BOOL on) override {
    enabled = on != FALSE;
    m_bEnableChanged = TRUE;
  }
};

class WorkspaceEntryTest : public StartedFrameFixture {
 public:
  WorkspaceEntryTest() : StartedFrameFixture("kx-workspace-entry") {}
  void SetUp() override {
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    frame = KxStartedFrame();
    ASSERT_NE(frame, nullptr);
    previous = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      messages.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    if (frame && frame->IsWorkspaceOpen()) frame->OpenWorkspace(false);
    KxSetMessageBoxHandler(previous);
    StartedFrameFixture::TearDown();
  }
  bool Enabled(UINT id) {
    Probe probe;
    probe.m_nID = id;
    probe.DoUpdate(frame, FALSE);
    return probe.enabled;
  }
  CMainFrame* frame = nullptr;
  std::vector<std::string> messages;
  KxMessageBoxHandler previous;
};

TEST_F(WorkspaceEntryTest, OpensOnTheCurrentVolumeSeriesAndClosesBackToTheViewer) {
  std::vector<std::string> files = kxtest::WriteCtSeries(m_files.File("ct"), 16, 128);
  ASSERT_EQ(files.size(), 16u);
  OpenLocalSeries(files);
  CVARNViewerView* view = ActiveView();
  ASSERT_NE(view, nullptr);
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_NE(serie, nullptr);
  for (int i = 0; i < 10; ++i) {
    frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
    ASSERT_TRUE(frame->IsWorkspaceOpen()) << i << (messages.empty() ? "" : messages.back());
    if (i == 0) {
      kxtest::PumpUntil([] { return false; }, 1000);
      HWND workspace = ::GetForegroundWindow();
      if (workspace) kxtest::SaveWindowPng(workspace, KX_TEST_OUTPUT_DIR, "koltoxu_workspace_opened");
    }
    // The same command closes it; the viewer keeps its series.
    frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
    EXPECT_FALSE(frame->IsWorkspaceOpen()) << i;
    EXPECT_EQ(view->GetCurrentSerie(), serie) << i;
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The comparative command (2305) takes the document's second study, the one compared: with
// one study open there is none, and the workspace does not open on the current series (it
// did, the flag was ignored) nor says anything; 1429 then opens on the current series.
TEST_F(WorkspaceEntryTest, TheComparativeCommandTakesTheComparedStudyNotTheCurrentSeries) {
  std::vector<std::string> files = kxtest::WriteCtSeries(m_files.File("ct"), 16, 128);
  ASSERT_EQ(files.size(), 16u);
  OpenLocalSeries(files);
  ASSERT_NE(ActiveView(), nullptr);
  ASSERT_EQ(ActiveView()->GetDocument()->GetExamenCount(), 1);
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR_COMPARE, 0);
  EXPECT_FALSE(frame->IsWorkspaceOpen()) << "no compared study: nothing to open";
  EXPECT_TRUE(messages.empty()) << messages.front();
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
  EXPECT_TRUE(frame->IsWorkspaceOpen()) << (messages.empty() ? "" : messages.back());
  // While open, the comparative command takes the close half of the toggle too.
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR_COMPARE, 0);
  EXPECT_FALSE(frame->IsWorkspaceOpen());
}

// A film composer on the screen when the workspace opens goes over the workspace (made
// again under its window), and back under the main frame when it closes.
TEST_F(WorkspaceEntryTest, AShownComposerMovesOverTheWorkspaceAndBack) {
  std::vector<std::string> files = kxtest::WriteCtSeries(m_files.File("ct"), 16, 128);
  ASSERT_EQ(files.size(), 16u);
  OpenLocalSeries(files);
  auto* app = static_cast<CVARNViewerApp*>(AfxGetApp());
  ASSERT_NE(app, nullptr);
  app->ShowFilmComposer(false, false);
  CFilmComposeurDlg* composer = app->GetFilmComposer();
  ASSERT_TRUE(composer && composer->m_hWnd);
  composer->ShowWindow(SW_SHOWNOACTIVATE);
  ASSERT_TRUE(app->IsFilmComposerVisible());
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
  ASSERT_TRUE(frame->IsWorkspaceOpen()) << (messages.empty() ? "" : messages.back());
  EXPECT_TRUE(app->IsFilmComposerVisible()) << "the composer stays on the screen";
  EXPECT_NE(composer->GetParent(), frame) << "the composer stayed under the main frame";
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
  EXPECT_FALSE(frame->IsWorkspaceOpen());
  EXPECT_EQ(composer->GetParent(), frame) << "back under the main frame";
  EXPECT_TRUE(app->IsFilmComposerVisible());
  composer->ShowWindow(SW_HIDE);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The workspace's MPR export is offered unless the study's link file says SSL 1 (it was
// always offered).
TEST_F(WorkspaceEntryTest, TheMprExportIsOfferedUnlessTheLinkFileSaysSsl) {
  std::vector<std::string> files = kxtest::WriteCtSeries(m_files.File("ct"), 16, 128);
  ASSERT_EQ(files.size(), 16u);
  OpenLocalSeries(files);
  viewer::CViewerContext& context = viewer::CViewerContext::Get();
  const std::string server = context.GetCurrentServer();
  const bool ssl = context.IsCurrentServerSSL();
  for (const bool linkSsl : {false, true}) {
    SCOPED_TRACE(linkSsl ? "SSL 1" : "SSL 0");
    context.SetCurrentServer("images.example", linkSsl);
    frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
    ASSERT_TRUE(frame->IsWorkspaceOpen()) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(Ext_OXU_Frame::MprExportEnabled(), !linkSsl);
    frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
    EXPECT_FALSE(frame->IsWorkspaceOpen());
  }
  context.SetCurrentServer(server, ssl);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(WorkspaceEntryTest, ASeriesThatFormsNoVolumeDisablesTheCommandAndOpensNothing) {
  // Twelve copies of one slice at one position: no stack.
  std::vector<std::string> files = WriteCtCopies(12, "1.2.826.0.1.3680043.9.7433.57.");
  ASSERT_FALSE(HasFailure());
  OpenLocalSeries(files);
  RouteThroughTheApplication();
  CVARNSerie* serie = ActiveView()->GetCurrentSerie();
  ASSERT_NE(serie, nullptr);
  EXPECT_FALSE(serie->CanOpenInWorkspace());
  EXPECT_FALSE(Enabled(ID_MIP_MPR));
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
  EXPECT_FALSE(frame->IsWorkspaceOpen());
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The "Enable MIP-MPR" switch off: the command is disabled and opens nothing, even on a
// series that forms a volume; on again, it opens the series' own workspace data.
TEST_F(WorkspaceEntryTest, TheMipMprSwitchOffDisablesTheCommand) {
  std::vector<std::string> files = kxtest::WriteCtSeries(m_files.File("ct"), 12, 64);
  OpenLocalSeries(files);
  RouteThroughTheApplication();
  CVARNSerie* serie = ActiveView()->GetCurrentSerie();
  ASSERT_NE(serie, nullptr);
  ASSERT_TRUE(serie->CanOpenInWorkspace());
  auto& registry = const_cast<CRegistryOptions&>(KxTestApplication().GetRegistryOptions());
  const bool saved = registry.mipMprEnabled;
  registry.mipMprEnabled = false;
  EXPECT_FALSE(Enabled(ID_MIP_MPR));
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
  EXPECT_FALSE(frame->IsWorkspaceOpen());
  registry.mipMprEnabled = true;
  EXPECT_TRUE(Enabled(ID_MIP_MPR));
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
  EXPECT_TRUE(frame->IsWorkspaceOpen()) << (messages.empty() ? "" : messages.back());
  // The workspace holds the series' own data: the series keeps its reference beside it.
  Dat_SeriesData* data = serie->GetSeriesData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetCount(), 12u);
  EXPECT_GE(data->GetRefCount(), 2);
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
  EXPECT_FALSE(frame->IsWorkspaceOpen());
  kxtest::PumpMessages();
  EXPECT_EQ(serie->GetSeriesData(), data);
  EXPECT_EQ(data->GetRefCount(), 1);
  registry.mipMprEnabled = saved;
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The heap the process holds: small blocks in use and blocks mapped on their own.
long long HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long long>(m.uordblks) + static_cast<long long>(m.hblkhd);
}

// The workspace opened ten times on a 300-slice 512 x 512 CT series and closed by the same
// command: each opening builds the default layout of reformats, and once the first has
// warmed what is made once per process, the heap the openings leave behind does not grow
// (a volume's slice is 0.5 MB, the volume 150 MB; the button library, read again at every
// opening, grew by about 110 KB each time).
TEST_F(WorkspaceEntryTest, TenOpeningsOfA300SliceSeriesLeaveTheHeapAsItWas) {
  std::vector<std::string> files = kxtest::WriteCtSeries(m_files.File("ct300"), 300, 512);
  ASSERT_EQ(files.size(), 300u);
  OpenLocalSeries(files);
  if (HasFatalFailure()) return;
  CVARNSerie* serie = ActiveView()->GetCurrentSerie();
  std::vector<long long> after;
  for (int i = 0; i < 10; ++i) {
    frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
    ASSERT_TRUE(frame->IsWorkspaceOpen()) << i << (messages.empty() ? "" : messages.back());
    auto* workspace = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(::GetForegroundWindow()));
    auto* layout = workspace ? dynamic_cast<Ext_OXU_View*>(workspace->GetActiveView()) : nullptr;
    ASSERT_NE(layout, nullptr) << i;
    EXPECT_EQ(layout->GetLayoutName(), "MPR3+1_Landscape_Root") << i;
    kxtest::PumpUntil([] { return false; }, 300);  // the layout painted, its background pass at work
    frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
    ASSERT_FALSE(frame->IsWorkspaceOpen()) << i;
    kxtest::PumpMessages();
    EXPECT_EQ(ActiveView()->GetCurrentSerie(), serie) << i;
    malloc_trim(0);
    after.push_back(HeapInUse());
  }
  for (size_t i = 0; i < after.size(); ++i)
    KxPrintfC("heap after opening %zu: %.1f MB\n", i + 1, static_cast<double>(after[i]) / 1048576.0);
  EXPECT_LT(after.back() - after.front(), 512ll << 10) << "the openings leave the heap growing";
  EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
