// The set-up the tests of the started application share: the frame started once per
// process, its viewer document with no study, the frame's grid at 1 x 1 and the last image
// layout 1 x 1; afterwards every study is closed and the modes, the pump filter and the
// mouse capture are put back. Helpers open pydicom's samples and series of CT_small copies
// (DCMTK's dcmodify) into the view, render the cells, send commands, read a command's
// update state and keep scripted presses apart by the double-click time. A dialog script
// acts on the dialogs the frame runs modally, a driver on a window as soon as it shows.
#pragma once

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>

#include <mfcui/CWnd.h>
#include <raycaster/Vol_Dat_GrpData.h>

#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <viewgrid/Dsp_GrpManager.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

CMainFrame* KxStartedFrame();
CVARNViewerApp& KxTestApplication();

class StartedFrameFixture : public ::testing::Test {
 protected:
  // folder: the name of the suite's temporary folder (m_files).
  explicit StartedFrameFixture(const std::string& folder) : m_files(folder) {}

  // A suite that adds its own set-up calls this first and stops on a fatal failure.
  void SetUp() override;
  void TearDown() override;

  // The messages of the image windows reach the view as in the program's own loop (the
  // application's PreTranslateMessage), and no interaction is under way.
  void RouteThroughTheApplication();

  // Handles the thread's messages until done() holds or the time is up.
  static bool Wait(const std::function<bool()>& done, int seconds = 60);

  // The grid's first view, made the frame's active view.
  CVARNViewerView* ActiveView();

  // The first manager of a workspace layout whose group data is a volume (null when none).
  static Vol_Dat_GrpData* VolumeGroup(Dsp_Manager* manager) {
    if (!manager) return nullptr;
    if (auto* data = dynamic_cast<Vol_Dat_GrpData*>(manager->GetGrpData()); data && data->GetVolData()) return data;
    if (auto* group = dynamic_cast<Dsp_GrpManager*>(manager))
      for (int i = 0; i < group->GetNSubManagers(); ++i)
        if (Vol_Dat_GrpData* found = VolumeGroup(group->GetSubManager(i).get())) return found;
    return nullptr;
  }

  // A pydicom sample alone (dcmodify's -i arguments change it first), opened and shown in
  // the one cell once loaded.
  void OpenSample(const std::string& name, const std::vector<std::string>& modifications = {});
  // `count` copies of CT_small, each with its own SOP Instance UID (uidRoot + index) and
  // Instance Number; modify(i) gives dcmodify's -i arguments of copy i.
  std::vector<std::string> WriteCtCopies(int count, const std::string& uidRoot,
                                         const std::function<std::vector<std::string>(int)>& modify = {});
  // The files as one series, every image loaded by the series' workers, shown from the
  // first page on a columns x rows layout.
  void OpenLocalSeries(const std::vector<std::string>& files, int columns = 1, int rows = 1);

  // Every cell again, then the active cell with a full refresh.
  void Render();
  // The command sent to the frame as a menu or button sends it.
  void Command(UINT id);
  // The state the view's update handler gives the button of a command: enabled, checked.
  std::pair<bool, int> ButtonState(UINT id);
  int SelectedMode();
  // The view after a render, in test-output/name.png.
  void SavePicture(const std::string& name);

  // A press soon after the last one at the same place is a double click: waits out the
  // double-click time since the last press, and PressDone() notes a press.
  void WaitBeforePress();
  void PressDone() { m_lastPress = std::chrono::steady_clock::now(); }
  // A drag of the button through the points (view coordinates), after the double-click
  // time.
  void Drag(const std::vector<POINT>& points, Qt::MouseButton button = Qt::LeftButton);
  // The middle of the active cell, in view coordinates.
  POINT CellCentre() const;

  CMainFrame* frame = nullptr;
  CVARNViewerDoc* doc = nullptr;
  CVARNViewerView* view = nullptr;
  kxtest::TempDir m_files;
  std::chrono::steady_clock::time_point m_lastPress{};
};

// Acts on the dialogs the frame runs modally: while it lives the frame's window procedure
// is wrapped, so that each time a modal loop goes idle (WM_ENTERIDLE with its dialog) the
// next step acts on that dialog; while steps remain the dialog gets a null message, so that
// its loop goes idle again. One script at a time.
class FrameDialogScript {
 public:
  using Step = std::function<void(HWND)>;
  explicit FrameDialogScript(CMainFrame* frame);
  ~FrameDialogScript();
  FrameDialogScript(const FrameDialogScript&) = delete;
  FrameDialogScript& operator=(const FrameDialogScript&) = delete;
  bool Started() const { return m_previous != nullptr; }

  std::vector<Step> steps;
  int dialogsSeen = 0;

 private:
  static LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND m_frame = nullptr;
  WNDPROC m_previous = nullptr;
};

// Every study of the frame's document closed, every view of the grid back at one empty
// place and the toolbar's buttons in the states of no image, as a fresh frame shows them (a
// view keeps its layout and its empty cells when its series goes).
void CloseEveryStudy(CMainFrame* frame);

// A left click in the middle of a dialog's control.
void ClickDialogItem(HWND dialog, int id);

// Whether top-level window a comes before b in the window order (nearer the top).
inline bool IsAboveInWindowOrder(HWND a, HWND b) {
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (w == a) return true;
    if (w == b) return false;
  }
  return false;
}

// Acts once, from inside a modal dialog's or a menu's own loop, as soon as the window it
// looks for shows (its timer looks every 30 ms).
class ShownWindowDriver : public CWnd {
 public:
  bool Create();
  void Arm(std::function<HWND()> which, std::function<void(HWND)> action);
  // The popup menu as soon as it shows.
  void ArmMenu(std::function<void(HWND)> action);
  void Disarm();

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  std::function<HWND()> m_which;
  std::function<void(HWND)> m_action;
};
