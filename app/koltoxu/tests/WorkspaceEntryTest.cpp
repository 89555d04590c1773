// The advanced workspace from the running viewer: command 1429 opens it on the current
// series (the F7 key and the command state reach the same command), the workspace's own
// close returns to the viewer with the series still shown, the same command closes an open
// workspace; the command is enabled only with the "Enable MIP-MPR" switch on and for a
// series that forms a volume, and does nothing otherwise.
#include "StartedFrameFixture.h"

#include <catalog/Dat_Data.h>
#include <film/CFilmComposeurDlg.h>
#include <koltoxu/VARNViewer.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_VolData.h>
#include <raycaster/Vol_Dat_GrpData.h>
#include <testsupport/Process.h>
#include <viewer/CVARNExamen.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_RootManager.h>
#include <imagebank/CDICOMImage.h>
#include <wsbridge/Ext_ImageData.h>
#include <wsbridge/Ext_Messages.h>
#include <wsbridge/Ext_OXU_View.h>

#include <dcmtk/dcmdata/dcdeftag.h>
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

// With a second study in the document (another patient's series of 12 slices of 96 x 96,
// read from its own files beside the shown one's 16 of 128 x 128), the comparative command
// opens the workspace on the compared study once its images are read: its volume, its
// patient's images, while the view goes on showing the first study; the same command
// closes it again. Before they are read it says so and starts reading them. Picture:
// koltoxu_workspace_comparative.png.
TEST_F(WorkspaceEntryTest, TheComparativeCommandOpensTheWorkspaceOnTheSecondStudysVolume) {
  OpenLocalSeries(kxtest::WriteCtSeries(m_files.File("ct"), 16, 128));
  if (HasFatalFailure()) return;
  CVARNSerie* shown = ActiveView()->GetCurrentSerie();
  ASSERT_NE(shown, nullptr);
  std::vector<std::string> compared =
      kxtest::WriteCtSeries(m_files.File("compared"), 12, 96, "1.2.826.0.1.3680043.9.7433.71");
  ASSERT_EQ(compared.size(), 12u);
  for (const std::string& path : compared)
    ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0010,0010)=Compared^Patient", path}), 0);
  auto* study = new CVARNExamen();
  ASSERT_TRUE(study->OpenDicomFile(compared[0]));
  CVARNSerie* serie = study->GetSerie(0);
  ASSERT_NE(serie, nullptr);
  for (size_t i = 1; i < compared.size(); ++i) ASSERT_TRUE(serie->AddImagesFromFile(compared[i]));
  serie->SetImageCount(static_cast<int>(compared.size()));
  ASSERT_TRUE(doc->AddExamen(study));
  ASSERT_EQ(doc->GetExamenCount(), 2);
  ASSERT_EQ(ActiveView()->GetCurrentSerie(), shown) << "the view shows the first study";
  // Its images not read yet (never shown), the command says so and starts reading them
  // (it did nothing and said nothing).
  ASSERT_EQ(serie->GetLoadedCount(), 0);
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR_COMPARE, 0);
  EXPECT_FALSE(frame->IsWorkspaceOpen());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "The compared study is still being loaded: open it again once its images are loaded.");
  messages.clear();
  ASSERT_TRUE(Wait([&] { return serie->GetLoadedCount() == 12; })) << "the command started no reading";
  // Once they are read, the command opens the workspace on them.

  frame->SendMessage(WM_COMMAND, ID_MIP_MPR_COMPARE, 0);
  ASSERT_TRUE(frame->IsWorkspaceOpen()) << (messages.empty() ? "" : messages.back());
  kxtest::PumpUntil([] { return false; }, 1000);
  auto* workspace = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(::GetForegroundWindow()));
  ASSERT_NE(workspace, nullptr);
  auto* wsView = dynamic_cast<Ext_OXU_View*>(workspace->GetActiveView());
  ASSERT_NE(wsView, nullptr);
  Vol_Dat_GrpData* group = VolumeGroup(wsView->GetRootManager().get());
  ASSERT_NE(group, nullptr) << "no volume in the layout " << wsView->GetLayoutName();
  const int* dims = group->GetVolData()->GetBox()->GetDims();
  EXPECT_EQ(dims[0], 96);
  EXPECT_EQ(dims[1], 96);
  EXPECT_EQ(dims[2], 12) << "the compared study's slices";
  // Every slice of the volume is an image of the compared series (its SOP Instance UIDs
  // are under its own root) and of its patient.
  ASSERT_EQ(group->GetCount(), 12u);
  for (unsigned k = 0; k < group->GetCount(); ++k) {
    auto* image = dynamic_cast<Ext_ImageData*>(group->GetData(k));
    ASSERT_TRUE(image && image->GetDicomImage()) << k;
    std::string uid, patient;
    image->GetDicomImage()->GetStringVREx(DCM_SOPInstanceUID, uid, false, 0);
    image->GetDicomImage()->GetStringVREx(DCM_PatientName, patient, false, 0);
    EXPECT_EQ(uid.rfind("1.2.826.0.1.3680043.9.7433.71.", 0), 0u) << "slice " << k << ": " << uid;
    EXPECT_EQ(patient, "Compared^Patient") << "slice " << k;
  }
  kxtest::SaveWindowPng(workspace->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_workspace_comparative");
  EXPECT_EQ(ActiveView()->GetCurrentSerie(), shown);
  EXPECT_TRUE(messages.empty()) << messages.front();
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR_COMPARE, 0);
  EXPECT_FALSE(frame->IsWorkspaceOpen());
}

// A film composer on the screen when the workspace opens goes over the workspace (on top
// of the window order, the main frame's window still), and stays on the screen over the
// main frame when it closes; the workspace's button (message 1330) hides it and shows it
// again over the workspace.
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
  kxtest::PumpUntil([] { return false; }, 300);
  CWnd* workspace = CWnd::FromHandlePermanent(::GetForegroundWindow());
  ASSERT_TRUE(workspace && workspace->m_hWnd && workspace != frame);
  EXPECT_TRUE(IsAboveInWindowOrder(composer->m_hWnd, workspace->m_hWnd)) << "the composer stayed below the workspace";
  EXPECT_EQ(composer->GetParent(), frame) << "the composer is the main frame's window";
  // The workspace's own button toggles it there: hidden, shown again over the workspace.
  for (bool shown : {false, true}) {
    frame->SendMessage(UM_WS_SHOW_FILM_COMPOSER, 0, reinterpret_cast<LPARAM>(workspace));
    EXPECT_EQ(app->IsFilmComposerVisible(), shown);
  }
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
  EXPECT_FALSE(frame->IsWorkspaceOpen());
  EXPECT_EQ(composer->GetParent(), frame);
  EXPECT_TRUE(app->IsFilmComposerVisible()) << "the composer stays on the screen over the main frame";
  EXPECT_TRUE(IsAboveInWindowOrder(composer->m_hWnd, frame->m_hWnd));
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
