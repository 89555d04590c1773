// The test frame driven through the real input path (input queued by the window layer's
// own hit test, then translation, pre-translation, dispatch and the message maps): a
// dialog-bar button click reaches the frame as WM_COMMAND with its id, update-command-UI
// disables and checks the bar's buttons at idle, accelerators run commands, a view keeps
// the mouse while it holds the capture, the owner-drawn popup measures and draws its items
// and answers the chosen id, and the modal options dialog exchanges its data, refuses an
// out-of-range value with the framework's range text and stays open. Pictures of the
// frame, the dialog and the open menu go to build/test-output/.
#include "TestFrame.h"

#include <UserInternal.h>
#include <mfc/ModuleState.h>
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

std::string OutputPath(const char* name) {
  const std::filesystem::path dir = std::filesystem::path(KX_BINARY_DIR) / "test-output";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

void SavePicture(HWND hWnd, const char* name) {
  const QImage image = kxuser::ComposeWindow(hWnd);
  ASSERT_FALSE(image.isNull());
  ASSERT_TRUE(image.save(QString::fromStdString(OutputPath(name))));
}

// Handles what is queued, through the application's pump (pre-translation included).
void Pump(CWinApp& app) {
  MSG msg;
  for (int guard = 0; guard < 10000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); ++guard) {
    if (!app.PumpMessage()) break;
  }
}

POINT ScreenCenter(HWND hWnd) {
  RECT r;
  ::GetWindowRect(hWnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void Click(POINT screen) {
  kxuser::InjectMouse(screen, 0, false, false, 0);
  kxuser::InjectMouse(screen, 1, true, false, MK_LBUTTON);
  kxuser::InjectMouse(screen, 1, false, false, 0);
}

void Key(UINT vk) {
  kxuser::InjectKey(vk, true, false, false);
  kxuser::InjectKey(vk, false, false, false);
}

void Chord(UINT modifier, UINT vk) {
  kxuser::InjectKey(modifier, true, false, false);
  Key(vk);
  kxuser::InjectKey(modifier, false, false, false);
}

void Type(const char* text) {
  for (const char* p = text; *p; ++p) {
    const SHORT scan = ::VkKeyScanA(*p);
    if (HIBYTE(scan) & 1) Chord(VK_SHIFT, LOBYTE(scan));
    else Key(LOBYTE(scan));
  }
}

class TestFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    m_boxes.clear();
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
  EXPECT_EQ(title, "Untitled - MfcTestFrame");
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
  const QImage screen = kxuser::ComposeWindow(m_frame->m_hWnd);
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
  SavePicture(m_frame->m_hWnd, "mfcui_test_frame.png");
}

TEST_F(TestFrameTest, ButtonClickReachesTheFrameAndIdleUpdatesDisableAndCheck) {
  // Idle time: the update handlers run over the bar's controls.
  m_frame->m_grid = true;
  m_frame->m_zoomEnabled = false;
  // A timer ends the loop after it has gone idle once.
  m_frame->SetTimer(77, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(AfxGetSafeHwnd(AfxGetMainWnd()), id);
    ::PostQuitMessage(0);
  });
  m_app.Run();
  EXPECT_TRUE(BarItem(ID_TOOL_PEN)->IsWindowEnabled());        // has a handler
  EXPECT_FALSE(BarItem(ID_TOOL_ZOOM)->IsWindowEnabled());      // its update handler disables it
  EXPECT_FALSE(BarItem(ID_TOOL_NOHANDLER)->IsWindowEnabled()); // no handler at all
  EXPECT_EQ(BarItem(ID_VIEW_GRID)->SendMessage(BM_GETCHECK), BST_CHECKED);
  SavePicture(m_frame->m_hWnd, "mfcui_test_frame_idle.png");

  m_frame->m_grid = false;
  m_frame->m_zoomEnabled = true;
  m_app.OnIdle(0);
  EXPECT_TRUE(BarItem(ID_TOOL_ZOOM)->IsWindowEnabled());
  EXPECT_EQ(BarItem(ID_VIEW_GRID)->SendMessage(BM_GETCHECK), BST_UNCHECKED);

  // A click on the owner-drawn button: WM_COMMAND with its id at the frame.
  g_log.clear();
  Click(ScreenCenter(BarItem(ID_TOOL_PEN)->m_hWnd));
  Pump(m_app);
  EXPECT_EQ(g_log, (std::vector<std::string>{"frame:OnToolPen"}));

  // A disabled button delivers nothing.
  m_frame->m_zoomEnabled = false;
  m_app.OnIdle(0);
  g_log.clear();
  Click(ScreenCenter(BarItem(ID_TOOL_ZOOM)->m_hWnd));
  Pump(m_app);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(TestFrameTest, AcceleratorsAndMenuCommandsRouteThroughTheFrame) {
  g_log.clear();
  Pane(0, 0)->SetFocus();
  Key(VK_F2);
  Pump(m_app);
  Key(VK_F3);
  Pump(m_app);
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

TEST_F(TestFrameTest, CapturedViewKeepsReceivingMovesOutsideItself) {
  CPaneView* pane = Pane(0, 0);
  CRect r;
  pane->GetWindowRect(&r);
  const POINT inside{r.left + 20, r.top + 20};
  kxuser::InjectMouse(inside, 0, false, false, 0);
  kxuser::InjectMouse(inside, 1, true, false, MK_LBUTTON);
  Pump(m_app);
  ASSERT_EQ(::GetCapture(), pane->m_hWnd);
  // Over the next pane, then outside the frame altogether.
  const POINT overOther{r.right + 60, r.bottom + 40};
  const POINT outside{r.left - 35, r.top - 30};
  kxuser::InjectMouse(overOther, 0, false, false, MK_LBUTTON);
  Pump(m_app);
  kxuser::InjectMouse(outside, 0, false, false, MK_LBUTTON);
  Pump(m_app);
  kxuser::InjectMouse(outside, 1, false, false, 0);
  Pump(m_app);
  EXPECT_EQ(::GetCapture(), nullptr);
  ASSERT_GE(pane->m_moves.size(), 2u);
  const CPoint last = pane->m_moves.back();
  EXPECT_EQ(last.x, -35);
  EXPECT_EQ(last.y, -30);
  bool sawOther = false;
  for (const CPoint& p : pane->m_moves) sawOther |= (p.x == overOther.x - r.left && p.y == overOther.y - r.top);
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
      SavePicture(who ? who : m_frame->m_hWnd, "mfcui_popup_menu.png");
      Key(VK_DOWN);
      Key(VK_DOWN);
      Key(VK_RETURN);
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
        // Loaded from the members; the picture of the dialog as it opened.
        EXPECT_EQ(::GetDlgItemInt(who, IDC_LEVEL, nullptr, TRUE), 5u);
        SavePicture(who, "mfcui_options_dialog.png");
        // Alt+L (mnemonic of "Level:") goes to its edit; type an out-of-range level.
        Chord(VK_MENU, 'L');
        break;
      case 1:
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDC_LEVEL);
        Chord(VK_CONTROL, 'A');
        Type("42");
        Key(VK_RETURN);  // OK: refused, the dialog stays open
        break;
      case 2:
        EXPECT_TRUE(::IsWindowVisible(who));
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDC_LEVEL);  // back on the field
        Type("7");                                           // replaces the selected text
        Chord(VK_MENU, 'I');                                 // toggles Invert
        Key(VK_TAB);                                         // on to the slider
        break;
      case 3:
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDC_CONTRAST);
        Key(VK_RIGHT);  // one line step
        Key(VK_RETURN);
        break;
      default:
        break;
    }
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
      Key(VK_ESCAPE);
    }
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  m_frame->m_onEnterIdle = nullptr;
  EXPECT_EQ(dlg.m_gain, 2.25);
  EXPECT_TRUE(m_boxes.empty());
}

}  // namespace
