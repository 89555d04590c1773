// The shared set-up of the started application's tests (StartedFrameFixture.h).
#include "StartedFrameFixture.h"

#include <koltoxu/ViewerMessages.h>

#include <viewer/CUneImage.h>
#include <viewer/CVARNSerie.h>

#include <mfcui/CCmdTarget.h>
#include <settings/LayoutPresets.h>
#include <testsupport/Process.h>
#include <testsupport/WindowDriver.h>

#include <thread>

// Puts the one shared frame in a known state around each test and gives tests ways to open files,
// drive the mouse and act from inside modal loops. SetUp fills frame and doc but not view;
// ActiveView sets it, and both open helpers call that, so Render, Drag, ButtonState and CellCentre
// need one of them first. FrameDialogScript wraps the frame's window procedure and finds itself
// through g_script, while ShownWindowDriver polls from a timer on a window of its own.
void StartedFrameFixture::SetUp() {
  frame = KxStartedFrame();
  ASSERT_NE(frame, nullptr);
  doc = frame->GetViewerDocument();
  ASSERT_NE(doc, nullptr);
  // One view: the frame's grid back at 1 x 1.
  frame->SendMessage(UM_SET_SERIES_GRID, 1, 1);
  kxtest::PumpMessages();
  DbSetLastImageLayout(1, 1);
}

// Runs even after a fatal failure in SetUp, so view may be null here and CloseEveryStudy accepts a
// null frame. The pump filter goes before the studies close, so the last messages no longer pass
// through the application.
void StartedFrameFixture::TearDown() {
  if (view) view->SetCine(0);
  KxTestApplication().GetInteraction().setWorkingMode(0);
  KxTestApplication().SetInteractionMode(0);
  kxtest::SetPumpFilter({});
  if (::GetCapture()) ::ReleaseCapture();
  CloseEveryStudy(frame);
  kxtest::PumpMessages();
}

void CloseEveryStudy(CMainFrame* frame) {
  CVARNViewerDoc* doc = frame ? frame->GetViewerDocument() : nullptr;
  if (!doc) return;
  doc->StopAllDownloads();
  std::vector<CVARNViewerView*> views;
  CVARNSplitterWnd& grid = frame->GetSplitter();
  for (int r = 0; r < grid.GetRowCount(); ++r)
    for (int c = 0; c < grid.GetColumnCount(); ++c)
      if (auto* v = dynamic_cast<CVARNViewerView*>(grid.GetPane(r, c))) views.push_back(v);
  // Layouts are reset while the series are still attached, since a view without one is skipped
  // here; after RemoveAllExamens it would be too late.
  for (CVARNViewerView* v : views)
    if (v->GetCurrentSerie()) v->SetLayout(1, 1);
  doc->RemoveAllExamens();
  for (CVARNViewerView* v : views) v->DestroyCases();
  // What the program's idle time then does: the toolbar's buttons take the states of no
  // image (a locked button, the inversion's, holds its state until then).
  frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
}

void StartedFrameFixture::RouteThroughTheApplication() {
  kxtest::SetPumpFilter([](MSG& m) { return KxTestApplication().PreTranslateMessage(&m) != FALSE; });
  KxTestApplication().SetInteractionMode(0);
}

bool StartedFrameFixture::Wait(const std::function<bool()>& done, int seconds) {
  return kxtest::PumpUntil(done, seconds * 1000);
}

// Null when the first pane is not a viewer view; the frame's active view then stays as it was, and
// the open helpers assert on the result.
CVARNViewerView* StartedFrameFixture::ActiveView() {
  view = dynamic_cast<CVARNViewerView*>(frame->GetSplitter().GetPane(0, 0));
  if (view) frame->SetActiveView(view);
  return view;
}

void StartedFrameFixture::OpenSample(const std::string& name, const std::vector<std::string>& modifications) {
  // Works on a copy in the suite's folder, so dcmodify never changes the shared sample; -nb stops
  // it leaving a backup beside the copy.
  const std::string file = m_files.Write("one/" + name, kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/" + name));
  if (!modifications.empty()) {
    std::vector<std::string> command{"dcmodify", "-nb"};
    for (const std::string& m : modifications) {
      command.push_back("-i");
      command.push_back(m);
    }
    command.push_back(file);
    ASSERT_EQ(kxtest::RunProgram(command), 0);
  }
  ASSERT_TRUE(doc->OpenFile(file));
  kxtest::PumpMessages();
  ASSERT_NE(ActiveView(), nullptr);
  ASSERT_TRUE(Wait([&] { return view->GetActiveImage(true) != nullptr; }));
  Render();
}

std::vector<std::string> StartedFrameFixture::WriteCtCopies(int count, const std::string& uidRoot,
                                                            const std::function<std::vector<std::string>(int)>& modify) {
  const std::string bytes = kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/CT_small.dcm");
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    const std::string uid = uidRoot + std::to_string(i);
    const std::string path = m_files.Write("series/" + uid + ".dcm", bytes);
    std::vector<std::string> command{"dcmodify", "-nb", "-m", "(0008,0018)=" + uid, "-m",
                                     "(0020,0013)=" + std::to_string(i + 1)};
    if (modify)
      for (const std::string& m : modify(i)) {
        command.push_back("-i");
        command.push_back(m);
      }
    command.push_back(path);
    // EXPECT, not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value; the path is listed even when dcmodify fails.
    EXPECT_EQ(kxtest::RunProgram(command), 0) << path;
    files.push_back(path);
  }
  return files;
}

// The assertions only leave this helper, so a caller must check for a fatal failure before relying
// on the view.
void StartedFrameFixture::OpenLocalSeries(const std::vector<std::string>& files, int columns, int rows) {
  ASSERT_FALSE(files.empty());
  const int count = static_cast<int>(files.size());
  ASSERT_TRUE(doc->OpenFile(files[0]));
  kxtest::PumpMessages();
  ASSERT_NE(ActiveView(), nullptr);
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_NE(serie, nullptr);
  ASSERT_TRUE(Wait([&] { return serie->GetLoadedCount() == 1; }));
  // Starts at 1 because OpenFile already brought in files[0]; three files mean two additions and
  // an image count of 3.
  for (int i = 1; i < count; ++i) ASSERT_TRUE(serie->AddImagesFromFile(files[static_cast<size_t>(i)]));
  serie->SetImageCount(count);
  ASSERT_TRUE(Wait([&] {
    // Asked again at each poll while images are lacking, so a single request need not bring them
    // all.
    if (serie->GetLoadedCount() < count) serie->StartDownload(0, true, viewer::FORMAT_OWN);
    return serie->GetLoadedCount() == count;
  }));
  ASSERT_TRUE(view->SetLayout(columns, rows));
  view->OnFirstPage();
  Render();
}

void StartedFrameFixture::Render() {
  view->UpdateAllCases();
  kxtest::PumpMessages();
  if (CUneImage* cell = view->GetActiveCase()) cell->UpdateWindow(true);
  kxtest::PumpMessages();
}

void StartedFrameFixture::Command(UINT id) {
  frame->SendMessage(WM_COMMAND, id, 0);
  kxtest::PumpMessages();
}

// The probe records what the handler asks for instead of changing a control. A handler that calls
// neither method gives {false, -1}, so -1 means that no check state was set.
std::pair<bool, int> StartedFrameFixture::ButtonState(UINT id) {
  struct Probe : CCmdUI {
    bool enabled = false;
    int check = -1;
    void Enable(BOOL on) override { enabled = on != FALSE; }
    void SetCheck(int state) override { check = state; }
  } probe;
  probe.m_nID = id;
  probe.DoUpdate(view, FALSE);
  return {probe.enabled, probe.check};
}

int StartedFrameFixture::SelectedMode() { return KxTestApplication().GetInteraction().selectedMode(); }

void StartedFrameFixture::SavePicture(const std::string& name) {
  Render();
  kxtest::SaveWindowPng(view->m_hWnd, KX_TEST_OUTPUT_DIR, name);
}

// Points A, B, C give a press at A, moves to B and C and a release at C; a single point is a plain
// click.
void StartedFrameFixture::Drag(const std::vector<POINT>& points, Qt::MouseButton button) {
  if (points.empty()) return;
  WaitBeforePress();
  kxtest::MouseMove(view->m_hWnd, points.front());
  kxtest::MousePress(view->m_hWnd, points.front(), button);
  for (size_t i = 1; i < points.size(); ++i) kxtest::MouseMove(view->m_hWnd, points[i]);
  kxtest::MouseRelease(view->m_hWnd, points.back(), button);
  kxtest::PumpMessages();
  PressDone();
}

POINT StartedFrameFixture::CellCentre() const {
  CRect r;
  view->GetActiveCase()->GetWindowRect(&r);
  view->ScreenToClient(&r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// With a double-click time of 500 ms and 200 ms already gone, sleeps 350 ms. The thread handles no
// messages meanwhile.
void StartedFrameFixture::WaitBeforePress() {
  const auto since = std::chrono::steady_clock::now() - m_lastPress;
  const auto wait = std::chrono::milliseconds(::GetDoubleClickTime() + 50) - since;
  if (wait.count() > 0) std::this_thread::sleep_for(wait);
}

namespace {
FrameDialogScript* g_script = nullptr;
}  // namespace

// Does nothing without a frame window or while another script holds g_script; Started() then
// answers false. g_script is set before the procedure is swapped because FrameProc looks it up.
FrameDialogScript::FrameDialogScript(CMainFrame* frame) {
  if (!frame || !frame->m_hWnd || g_script) return;
  m_frame = frame->m_hWnd;
  g_script = this;
  m_previous = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(m_frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameDialogScript::FrameProc)));
  if (!m_previous) g_script = nullptr;
}

FrameDialogScript::~FrameDialogScript() {
  // A script that never took hold must not undo the wrapping of the one that did.
  if (!m_previous) return;
  ::SetWindowLongPtrA(m_frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
  g_script = nullptr;
}

LRESULT FrameDialogScript::FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  FrameDialogScript* script = g_script;
  if (!script) return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && !script->steps.empty()) {
    Step step = script->steps.front();
    // Removed before it runs: a step that handles messages can bring another idle message here,
    // which would otherwise repeat it.
    script->steps.erase(script->steps.begin());
    HWND dialog = reinterpret_cast<HWND>(lParam);
    ++script->dialogsSeen;
    step(dialog);
    // The step may have ended the script or closed the dialog, so g_script is compared before
    // script is touched again. Steps left over wait for the next dialog.
    if (g_script == script && !script->steps.empty() && ::IsWindow(dialog)) ::PostMessageA(dialog, WM_NULL, 0, 0);
    return 0;
  }
  return ::CallWindowProcA(script->m_previous, hwnd, msg, wParam, lParam);
}

void ClickDialogItem(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  ASSERT_NE(item, nullptr) << "no control " << id;
  RECT r{};
  ::GetClientRect(item, &r);
  kxtest::Click(item, POINT{r.right / 2, r.bottom / 2});
}

BEGIN_MESSAGE_MAP(ShownWindowDriver, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

bool ShownWindowDriver::Create() {
  // Never shown: the window exists only to receive WM_TIMER, which a modal loop dispatches too.
  return CreateEx(0, AfxRegisterWndClass(0), "shown window driver", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr) != FALSE;
}

// Needs Create first, as the timer belongs to the window. Arming again replaces both functions and
// restarts the same timer.
void ShownWindowDriver::Arm(std::function<HWND()> which, std::function<void(HWND)> action) {
  m_which = std::move(which);
  m_action = std::move(action);
  SetTimer(1, 30, nullptr);
}

void ShownWindowDriver::ArmMenu(std::function<void(HWND)> action) {
  // "#32768" is the system's window class for popup menus.
  Arm([] { return ::FindWindowA("#32768", nullptr); }, std::move(action));
}

// Clearing the action is enough, since OnTimer ignores ticks without one.
void ShownWindowDriver::Disarm() { m_action = nullptr; }

void ShownWindowDriver::OnTimer(UINT_PTR) {
  HWND shown = m_which ? m_which() : nullptr;
  if (!shown || !::IsWindowVisible(shown) || !m_action) return;
  // The timer stops first because the action may run a loop of its own, where more ticks would
  // arrive. The action is moved out so that it can arm the driver again without destroying itself
  // while running.
  KillTimer(1);
  auto action = std::move(m_action);
  m_action = nullptr;
  action(shown);
}
