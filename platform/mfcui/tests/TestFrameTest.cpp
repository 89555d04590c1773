// The test frame driven through the real input path (Qt mouse and key events on the
// frame's widget, the window layer's translation into queued messages, then the
// application's pre-translation, dispatch and the message maps): a
// dialog-bar button click reaches the frame as WM_COMMAND with its id, update-command-UI
// disables and checks the bar's buttons at idle, accelerators run commands, a view keeps
// the mouse while it holds the capture, the owner-drawn popup measures and draws its items
// and answers the chosen id, and the modal options dialog exchanges its data, refuses an
// out-of-range value with the framework's range text and stays open. Pictures of the
// frame, the dialog and the open menu go to build/test-output/.
#include "TestFrame.h"

#include <UserInternal.h>
#include <mfc/ModuleState.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace testframe;

#ifndef MSGF_MENU
#define MSGF_MENU 2
#endif

namespace {

void SavePicture(HWND hWnd, const char* name) {
  ASSERT_FALSE(kxtest::WindowImage(hWnd).isNull());
  ASSERT_FALSE(kxtest::SaveWindowPng(hWnd, KX_TEST_OUTPUT_DIR, name).empty());
}

// Handles what is queued, through the application's pump (pre-translation included).
void Pump(CWinApp& app) {
  MSG msg;
  for (int guard = 0; guard < 10000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); ++guard) {
    if (!app.PumpMessage()) break;
  }
}

POINT ClientCenter(CWnd* wnd) {
  CRect r;
  wnd->GetClientRect(&r);
  return POINT{r.Width() / 2, r.Height() / 2};
}

// A mnemonic: Alt held while the letter is typed.
void AltKey(HWND hWnd, Qt::Key key, const char* text) {
  kxtest::KeyPress(hWnd, Qt::Key_Alt, Qt::AltModifier);
  kxtest::KeyClick(hWnd, key, Qt::AltModifier, QString::fromLatin1(text));
  kxtest::KeyRelease(hWnd, Qt::Key_Alt);
}

// Ctrl held while a key is pressed.
void CtrlKey(HWND hWnd, Qt::Key key) {
  kxtest::KeyPress(hWnd, Qt::Key_Control, Qt::ControlModifier);
  kxtest::KeyClick(hWnd, key, Qt::ControlModifier);
  kxtest::KeyRelease(hWnd, Qt::Key_Control);
}

// Keys queued for a menu's own loop, which reads them itself (nothing pumped here).
void QueueKey(UINT vk) {
  kxuser::InjectKey(vk, true, false, false);
  kxuser::InjectKey(vk, false, false, false);
}

class TestFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    m_boxes.clear();
    // The helpers' pumping goes through the application's pre-translation too.
    kxtest::SetPumpFilter([](MSG& msg) { return AfxPreTranslateMessage(&msg) != FALSE; });
    m_previousBox = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      m_boxes.emplace_back(text);
      return IDOK;
    });
    ASSERT_TRUE(m_app.InitInstance());
    m_frame = static_cast<CMainFrame*>(m_app.m_pMainWnd);
    ASSERT_NE(m_frame, nullptr);
    m_frame->SetWindowPos(nullptr, 40, 40, 820, 620, SWP_NOZORDER);
    m_frame->ShowWindow(SW_SHOW);
    m_frame->UpdateWindow();
    // Keys go to the focus window: the first pane, as after a click in it.
    m_frame->SetActiveWindow();
    Pane(0, 0)->SetFocus();
    Pump(m_app);
  }
  void TearDown() override {
    if (m_app.m_pMainWnd && ::IsWindow(m_app.m_pMainWnd->m_hWnd)) m_app.m_pMainWnd->DestroyWindow();
    // The main window's WM_QUIT is left for no loop.
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    KxSetMessageBoxHandler(m_previousBox);
    kxtest::SetPumpFilter(nullptr);
  }
  CWnd* BarItem(int id) { return m_frame->m_wndBar.GetDlgItem(id); }
  CPaneView* Pane(int row, int col) { return static_cast<CPaneView*>(m_frame->m_wndSplitter.GetPane(row, col)); }

  CTestApp m_app;
  CMainFrame* m_frame = nullptr;
  std::vector<std::string> m_boxes;
  KxMessageBoxHandler m_previousBox;
};

TEST_F(TestFrameTest, FrameLaysOutBarAndSplitterAndViewsPaintThroughTheDrawingLayer) {
  CRect client, bar, splitter;
  m_frame->GetClientRect(&client);
  m_frame->m_wndBar.GetWindowRect(&bar);
  m_frame->ScreenToClient(&bar);
  m_frame->m_wndSplitter.GetWindowRect(&splitter);
  m_frame->ScreenToClient(&splitter);
  // The splitter's first pane is the active view; the title shows the document's.
  EXPECT_EQ(m_frame->GetActiveView(), Pane(0, 0));
  EXPECT_EQ(m_frame->GetActiveDocument(), Pane(1, 1)->GetDocument());
  CString title;
  m_frame->GetWindowText(title);
  // The frame's title and the document's name come from the string of the frame's id.
  EXPECT_EQ(title, "Series - MfcTestFrame");
  CString greeting;
  ASSERT_TRUE(greeting.LoadString(IDS_GREETING));
  EXPECT_EQ(greeting, "Ready \xA4");
  EXPECT_FALSE(greeting.LoadString(IDS_GREETING + 1));  // no such string: unchanged
  EXPECT_EQ(greeting, "Ready \xA4");
  // The bar on top across the width at its template's height, the splitter below it.
  EXPECT_EQ(bar.left, 0);
  EXPECT_EQ(bar.top, 0);
  EXPECT_EQ(bar.Width(), client.Width());
  EXPECT_EQ(bar.Height(), m_frame->m_wndBar.CalcFixedLayout(FALSE, TRUE).cy);
  EXPECT_EQ(splitter.top, bar.bottom);
  EXPECT_EQ(splitter.bottom, client.bottom);
  // The first column and row at their ideal sizes, the last ones take the rest.
  int cur = 0, min = 0;
  m_frame->m_wndSplitter.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, 200);
  m_frame->m_wndSplitter.GetRowInfo(0, cur, min);
  EXPECT_EQ(cur, 150);
  m_frame->m_wndSplitter.GetColumnInfo(1, cur, min);
  EXPECT_EQ(cur, splitter.Width() - 2 * m_frame->m_wndSplitter.m_cxBorder - 200 - m_frame->m_wndSplitter.m_cxSplitterGap);

  // Every pane's pixels are exactly the same drawing made in memory.
  const QImage screen = kxtest::WindowImage(m_frame->m_hWnd);
  CRect frameRect;
  m_frame->GetWindowRect(&frameRect);
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 2; ++col) {
      SCOPED_TRACE(row * 2 + col);
      CPaneView* pane = Pane(row, col);
      ASSERT_NE(pane, nullptr);
      CRect paneClient, paneScreen;
      pane->GetClientRect(&paneClient);
      pane->GetClientRect(&paneScreen);
      pane->ClientToScreen(&paneScreen);
      CDC mem;
      mem.CreateCompatibleDC(nullptr);
      CBitmap bitmap;
      CClientDC screenDc(nullptr);
      bitmap.CreateCompatibleBitmap(&screenDc, paneClient.Width(), paneClient.Height());
      CBitmap* old = mem.SelectObject(&bitmap);
      char name[32];
      std::snprintf(name, sizeof name, "Pane %d", row * 16 + col);
      CPaneView::Paint(&mem, paneClient, pane->Color(), name);
      int mismatches = 0;
      for (int y = 0; y < paneClient.Height(); ++y) {
        for (int x = 0; x < paneClient.Width(); ++x) {
          const COLORREF want = mem.GetPixel(x, y);
          const QRgb got = screen.pixel(paneScreen.left - frameRect.left + x, paneScreen.top - frameRect.top + y);
          if (static_cast<BYTE>(qRed(got)) != GetRValue(want) || static_cast<BYTE>(qGreen(got)) != GetGValue(want) ||
              static_cast<BYTE>(qBlue(got)) != GetBValue(want)) {
            ++mismatches;
          }
        }
      }
      EXPECT_EQ(mismatches, 0);
      mem.SelectObject(old);
    }
  }
  SavePicture(m_frame->m_hWnd, "mfcui_test_frame");
}

TEST_F(TestFrameTest, DraggingASplitterBarResizesTheColumnBeforeIt) {
  CSplitterWnd& splitter = m_frame->m_wndSplitter;
  const int barX = splitter.m_cxBorder + 200 + 2;  // on the bar between the columns
  kxtest::MousePress(splitter.m_hWnd, POINT{barX, 60});
  kxtest::MouseMove(splitter.m_hWnd, POINT{barX + 50, 70});
  kxtest::MouseRelease(splitter.m_hWnd, POINT{barX + 80, 70});
  int cur = 0, min = 0;
  splitter.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, 280);
  CRect pane;
  Pane(0, 1)->GetWindowRect(&pane);
  splitter.ScreenToClient(&pane);
  EXPECT_EQ(pane.left, splitter.m_cxBorder + 280 + splitter.m_cxSplitterGap);
  EXPECT_EQ(::GetCapture(), nullptr);
  // A press on a pane is the pane's own.
  splitter.GetRowInfo(0, cur, min);
  EXPECT_EQ(cur, 150);
}

TEST_F(TestFrameTest, ButtonClickReachesTheFrameAndIdleUpdatesDisableAndCheck) {
  // Idle time: the update handlers run over the bar's controls.
  m_frame->m_grid = true;
  m_frame->m_zoomEnabled = false;
  // A timer ends the loop once the idle update has checked the grid button. A busy machine can
  // deliver the first tick before the loop ever went idle, so the tick waits for that (2 s at most).
  static HWND s_grid = nullptr;
  static int s_ticks = 0;
  s_grid = BarItem(ID_VIEW_GRID)->m_hWnd;
  s_ticks = 0;
  m_frame->SetTimer(77, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    if (::SendMessage(s_grid, BM_GETCHECK, 0, 0) != BST_CHECKED && ++s_ticks < 200) return;
    ::KillTimer(AfxGetSafeHwnd(AfxGetMainWnd()), id);
    ::PostQuitMessage(0);
  });
  m_app.Run();
  EXPECT_TRUE(BarItem(ID_TOOL_PEN)->IsWindowEnabled());        // has a handler
  EXPECT_FALSE(BarItem(ID_TOOL_ZOOM)->IsWindowEnabled());      // its update handler disables it
  EXPECT_FALSE(BarItem(ID_TOOL_NOHANDLER)->IsWindowEnabled()); // no handler at all
  EXPECT_EQ(BarItem(ID_VIEW_GRID)->SendMessage(BM_GETCHECK), BST_CHECKED);
  SavePicture(m_frame->m_hWnd, "mfcui_test_frame_idle");

  m_frame->m_grid = false;
  m_frame->m_zoomEnabled = true;
  m_app.OnIdle(0);
  EXPECT_TRUE(BarItem(ID_TOOL_ZOOM)->IsWindowEnabled());
  EXPECT_EQ(BarItem(ID_VIEW_GRID)->SendMessage(BM_GETCHECK), BST_UNCHECKED);

  // A click on the owner-drawn button: WM_COMMAND with its id at the frame.
  g_log.clear();
  kxtest::Click(BarItem(ID_TOOL_PEN)->m_hWnd, ClientCenter(BarItem(ID_TOOL_PEN)));
  EXPECT_EQ(g_log, (std::vector<std::string>{"frame:OnToolPen"}));

  // A disabled button delivers nothing.
  m_frame->m_zoomEnabled = false;
  m_app.OnIdle(0);
  g_log.clear();
  kxtest::Click(BarItem(ID_TOOL_ZOOM)->m_hWnd, ClientCenter(BarItem(ID_TOOL_ZOOM)));
  EXPECT_TRUE(g_log.empty());
}

// A frame that counts the idle updates it gets: one of its own beside the main window (a
// workspace's frame), or a window inside such a frame.
class IdleCountingFrame : public CFrameWnd {
 public:
  int updates = 0;

 protected:
  afx_msg LRESULT OnIdleUpdate(WPARAM, LPARAM) {
    ++updates;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(IdleCountingFrame, CFrameWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
END_MESSAGE_MAP()

TEST_F(TestFrameTest, IdleTimeUpdatesEveryVisibleFrameOfTheThreadAndItsWindows) {
  // Frames delete themselves when destroyed; the inner one goes with the outer one.
  auto* second = new IdleCountingFrame;
  ASSERT_TRUE(second->Create(nullptr, "second frame", WS_OVERLAPPEDWINDOW, CRect(60, 60, 360, 260)));
  auto* inside = new IdleCountingFrame;
  ASSERT_TRUE(inside->Create(nullptr, "inside", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), second));
  // Hidden: no update.
  m_app.OnIdle(0);
  EXPECT_EQ(second->updates, 0);
  EXPECT_EQ(inside->updates, 0);
  // Shown: the frame and what it holds, once an idle time, as the main window's bar is.
  second->ShowWindow(SW_SHOW);
  m_frame->m_zoomEnabled = true;
  m_app.OnIdle(0);
  EXPECT_EQ(second->updates, 1);
  EXPECT_EQ(inside->updates, 1);
  EXPECT_TRUE(BarItem(ID_TOOL_ZOOM)->IsWindowEnabled());
  m_app.OnIdle(1);  // the later idle counts only clean up
  EXPECT_EQ(second->updates, 1);
  second->DestroyWindow();
  m_app.OnIdle(0);  // a destroyed frame is not reached
}

TEST_F(TestFrameTest, AcceleratorsAndMenuCommandsRouteThroughTheFrame) {
  g_log.clear();
  Pane(0, 0)->SetFocus();
  kxtest::KeyClick(Pane(0, 0)->m_hWnd, Qt::Key_F2);
  kxtest::KeyClick(Pane(0, 0)->m_hWnd, Qt::Key_F3);
  EXPECT_EQ(g_log, (std::vector<std::string>{"frame:OnToolPen", "frame:OnViewGrid"}));
  // A menu command disabled by its update handler is refused.
  m_frame->m_zoomEnabled = false;
  g_log.clear();
  m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TOOL_ZOOM, 0), 0);
  EXPECT_TRUE(g_log.empty());
  // The application gets what no view, document or frame handles.
  m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_APP_EXIT, 0), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"app:OnAppExit"}));
}

TEST_F(TestFrameTest, MenuBarPopupIsUpdatedAsItOpensAndItsChoiceIsRouted) {
  m_frame->m_grid = true;
  m_frame->m_zoomEnabled = false;
  bool checkedWhenOpen = false;
  bool pictured = false;
  m_frame->m_onEnterIdle = [&](UINT why, HWND who) {
    if (why != MSGF_MENU || pictured) return;
    pictured = true;
    HMENU view = ::GetSubMenu(::GetMenu(m_frame->m_hWnd), 1);
    checkedWhenOpen = (::GetMenuState(view, ID_VIEW_GRID, MF_BYCOMMAND) & MF_CHECKED) != 0;
    SavePicture(m_frame->m_hWnd, "mfcui_test_frame_menu");
    if (who) SavePicture(who, "mfcui_test_frame_menu_popup");
    QueueKey(VK_RETURN);  // the first item, Grid
  };
  g_log.clear();
  AltKey(m_frame->m_hWnd, Qt::Key_V, "v");
  Pump(m_app);
  m_frame->m_onEnterIdle = nullptr;
  EXPECT_TRUE(pictured);
  EXPECT_TRUE(checkedWhenOpen);
  EXPECT_EQ(g_log, (std::vector<std::string>{"frame:OnViewGrid"}));
}

TEST_F(TestFrameTest, CapturedViewKeepsReceivingMovesOutsideItself) {
  CPaneView* pane = Pane(0, 0);
  CRect r;
  pane->GetWindowRect(&r);
  kxtest::MousePress(pane->m_hWnd, POINT{20, 20});
  ASSERT_EQ(::GetCapture(), pane->m_hWnd);
  // Over the next pane, then outside the frame altogether (client coordinates of the pane).
  const POINT overOther{r.Width() + 60, r.Height() + 40};
  const POINT outside{-35, -30};
  kxtest::MouseMove(pane->m_hWnd, overOther);
  kxtest::MouseMove(pane->m_hWnd, outside);
  kxtest::MouseRelease(pane->m_hWnd, outside);
  EXPECT_EQ(::GetCapture(), nullptr);
  ASSERT_GE(pane->m_moves.size(), 2u);
  const CPoint last = pane->m_moves.back();
  EXPECT_EQ(last.x, -35);
  EXPECT_EQ(last.y, -30);
  bool sawOther = false;
  for (const CPoint& p : pane->m_moves) sawOther |= (p.x == overOther.x && p.y == overOther.y);
  EXPECT_TRUE(sawOther);
}

TEST_F(TestFrameTest, OwnerDrawnPopupMeasuresDrawsAndAnswersTheChosenId) {
  g_log.clear();
  COwnerMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // Three colours the frame handles, and one item without a handler (disabled by the
  // frame's update of the popup as it opens).
  for (UINT i = 0; i < 4; ++i) menu.AppendMenu(MF_OWNERDRAW, ID_POPUP_FIRST + i, nullptr);
  bool pictured = false;
  int idles = 0;
  m_frame->m_onEnterIdle = [&](UINT why, HWND who) {
    if (why != MSGF_MENU || ++idles > 20) return;
    if (!pictured) {
      // The open menu, once drawn: its picture, then two steps down and Enter.
      pictured = true;
      SavePicture(who ? who : m_frame->m_hWnd, "mfcui_popup_menu");
      QueueKey(VK_DOWN);
      QueueKey(VK_DOWN);
      QueueKey(VK_RETURN);
    }
  };
  CRect r;
  Pane(1, 1)->GetWindowRect(&r);
  const UINT chosen = static_cast<UINT>(
      menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, r.left + 30, r.top + 30, m_frame));
  m_frame->m_onEnterIdle = nullptr;
  EXPECT_TRUE(pictured);
  EXPECT_EQ(chosen, ID_POPUP_FIRST + 1u);
  EXPECT_EQ(menu.m_measured.size(), 4u);
  EXPECT_GE(menu.m_drawn.size(), 4u);
  EXPECT_EQ(menu.GetMenuState(ID_POPUP_FIRST + 3, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(menu.GetMenuState(ID_POPUP_FIRST + 1, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // With TPM_RETURNCMD the choice is answered, not sent.
  EXPECT_TRUE(g_log.empty());
}

TEST_F(TestFrameTest, OptionsDialogExchangesDataAndRefusesOutOfRangeValues) {
  COptionsDlg dlg(m_frame);
  dlg.m_level = 5;
  int step = 0;
  HWND dialog = nullptr;
  std::vector<std::string> focusNames;
  m_frame->m_onEnterIdle = [&](UINT why, HWND who) {
    if (why != MSGF_DIALOGBOX) return;
    dialog = who;
    switch (step++) {
      case 0:
        // Loaded from the members; centred over the frame; the picture as it opened.
        EXPECT_EQ(::GetDlgItemInt(who, IDC_LEVEL, nullptr, TRUE), 5u);
        {
          CRect d, f;
          ::GetWindowRect(who, &d);
          m_frame->GetWindowRect(&f);
          EXPECT_LE(std::abs((d.left + d.right) - (f.left + f.right)), 2);
          EXPECT_LE(std::abs((d.top + d.bottom) - (f.top + f.bottom)), 2);
        }
        SavePicture(who, "mfcui_options_dialog");
        // Alt+L (mnemonic of "Level:") goes to its edit; type an out-of-range level.
        AltKey(who, Qt::Key_L, "l");
        break;
      case 1:
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDC_LEVEL);
        CtrlKey(who, Qt::Key_A);  // all of the field's text
        kxtest::TypeText(who, "42");
        kxtest::KeyClick(who, Qt::Key_Return);  // OK: refused, the dialog stays open
        break;
      case 2:
        EXPECT_TRUE(::IsWindowVisible(who));
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDC_LEVEL);  // back on the field
        kxtest::TypeText(who, "7");                          // replaces the selected text
        AltKey(who, Qt::Key_I, "i");                         // toggles Invert
        kxtest::KeyClick(who, Qt::Key_Tab);                  // on to the slider
        break;
      case 3:
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDC_CONTRAST);
        kxtest::KeyClick(who, Qt::Key_Right);  // one line step
        kxtest::KeyClick(who, Qt::Key_Return);
        break;
      default:
        // The script went wrong: the dialog is closed so that the test fails, not hangs.
        ::PostMessageA(who, WM_COMMAND, IDCANCEL, 0);
        break;
    }
    // The helpers handled their input at once: a message wakes the loop for the next step.
    if (::IsWindow(who)) ::PostMessageA(who, WM_NULL, 0, 0);
  };
  const INT_PTR result = dlg.DoModal();
  m_frame->m_onEnterIdle = nullptr;
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], "Please enter an integer between 1 and 10.");
  EXPECT_EQ(dlg.m_level, 7);
  EXPECT_EQ(dlg.m_invert, 1);
  EXPECT_EQ(dlg.m_contrast, 41);
  EXPECT_EQ(dlg.m_name, "Series 1");
  EXPECT_EQ(dlg.m_mode, 1);
  EXPECT_FALSE(::IsWindow(dialog));
  EXPECT_TRUE(m_frame->IsWindowEnabled());  // the owner is enabled again
}

TEST_F(TestFrameTest, EscapeCancelsWithoutReadingTheControls) {
  COptionsDlg dlg(m_frame);
  dlg.m_gain = 2.25;
  int step = 0;
  m_frame->m_onEnterIdle = [&](UINT why, HWND who) {
    if (why != MSGF_DIALOGBOX) return;
    if (step++ == 0) {
      EXPECT_EQ(CWnd::FromHandle(who)->GetDlgItem(IDC_GAIN)->GetWindowTextLength(), 4);  // "2.25"
      ::SetDlgItemTextA(who, IDC_GAIN, "not a number");
      kxtest::KeyClick(who, Qt::Key_Escape);
    } else {
      ::PostMessageA(who, WM_COMMAND, IDCANCEL, 0);  // the script went wrong: fail, not hang
    }
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  m_frame->m_onEnterIdle = nullptr;
  EXPECT_EQ(dlg.m_gain, 2.25);
  EXPECT_TRUE(m_boxes.empty());
}

}  // namespace
