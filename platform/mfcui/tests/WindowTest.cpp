// CWnd over real windows: creation through the framework's window procedure (WM_CREATE
// reaches the map), standard controls taken over after creation, subclassing and its
// undoing, temporary objects freed at idle, a window destroyed inside its own handler,
// modeless dialogs, and the rectangle tracker's own capture loop.
#include <mfcui/afxwin.h>

#include <UserInternal.h>
#include <mfc/ModuleState.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_events;

class EventWnd : public CWnd {
 public:
  bool deleteOnNcDestroy = false;
  bool* deleted = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs) {
    g_events.push_back(std::string("create:") + (cs->lpszName ? cs->lpszName : ""));
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnSize(UINT, int cx, int cy) { g_events.push_back("size:" + std::to_string(cx) + "x" + std::to_string(cy)); }
  afx_msg void OnLButtonDown(UINT, CPoint) {
    // Destroyed inside its own handler: the object may go, the caller must not mind.
    g_events.push_back("destroying");
    DestroyWindow();
  }
  afx_msg void OnDestroy() {
    g_events.push_back("destroy");
    CWnd::OnDestroy();
  }
  void PostNcDestroy() override {
    g_events.push_back("postncdestroy");
    if (deleteOnNcDestroy) {
      if (deleted) *deleted = true;
      delete this;
    }
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EventWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

class CharCountingEdit : public CEdit {
 public:
  std::string typed;

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    typed += static_cast<char>(nChar);
    CEdit::OnChar(nChar, nRepCnt, nFlags);  // the edit's own procedure still types it
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CharCountingEdit, CEdit)
  ON_WM_CHAR()
END_MESSAGE_MAP()

void PumpAll() {
  MSG msg;
  for (int guard = 0; guard < 10000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (!AfxPreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
}

TEST(WindowTest, CreationMessagesReachTheMapAndDestructionDetaches) {
  g_events.clear();
  EventWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr));
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
  ASSERT_FALSE(g_events.empty());
  EXPECT_EQ(g_events.front(), "create:top");
  wnd.MoveWindow(0, 0, 320, 240);
  CRect client;
  wnd.GetClientRect(&client);
  EXPECT_EQ(g_events.back(), "size:" + std::to_string(client.Width()) + "x" + std::to_string(client.Height()));
  const HWND h = wnd.m_hWnd;
  EXPECT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  EXPECT_EQ(g_events.back(), "postncdestroy");
}

TEST(WindowTest, WindowDestroyedInsideItsOwnHandlerDeletesItsObjectSafely) {
  g_events.clear();
  bool deleted = false;
  auto* wnd = new EventWnd;
  wnd->deleteOnNcDestroy = true;
  wnd->deleted = &deleted;
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "self", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, nullptr, nullptr));
  const HWND h = wnd->m_hWnd;
  wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PumpAll();
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(g_events, (std::vector<std::string>{"create:self", "size:100x100", "destroying", "destroy", "postncdestroy"}));
}

TEST(WindowTest, StandardControlsAreTakenOverAndTheirCharactersSeenFirst) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 100, 100, 300, 100, nullptr, nullptr));
  CharCountingEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 200, 30), &parent, 7));
  EXPECT_EQ(CWnd::FromHandlePermanent(edit.m_hWnd), &edit);
  EXPECT_NE(edit.m_pfnSuper, nullptr);  // the edit's own procedure underneath
  EXPECT_EQ(parent.GetDlgItem(7), &edit);
  parent.SetActiveWindow();
  edit.SetFocus();
  for (char ch : std::string("ab")) {
    kxuser::InjectKey(static_cast<UINT>(::toupper(ch)), true, false, false);
    kxuser::InjectKey(static_cast<UINT>(::toupper(ch)), false, false, false);
  }
  PumpAll();
  EXPECT_EQ(edit.typed, "ab");
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, "ab");
  // Undoing the subclass gives the window its procedure back.
  const HWND h = edit.UnsubclassWindow();
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  EXPECT_NE(reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(h, GWLP_WNDPROC)), &AfxWndProc);
  // A temporary object answers for it until idle time.
  CWnd* temp = CWnd::FromHandle(h);
  EXPECT_EQ(temp->m_hWnd, h);
  EXPECT_EQ(CWnd::FromHandle(h), temp);
  CWnd::DeleteTempMap();
  parent.DestroyWindow();
  EXPECT_FALSE(::IsWindow(h));  // children go with their parent
}

TEST(WindowTest, ModelessDialogFromAResourceRunsInTheCallersLoop) {
  class Modeless : public CDialog {
   public:
    Modeless() : CDialog(IDD_MODELESS) {}
    enum { IDD_MODELESS = 132 };
    bool initialised = false;
    BOOL OnInitDialog() override {
      initialised = true;
      return CDialog::OnInitDialog();
    }
  };
  Modeless dlg;
  ASSERT_TRUE(dlg.Create(Modeless::IDD_MODELESS));
  EXPECT_TRUE(dlg.initialised);
  EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
  EXPECT_NE(dlg.GetDlgItem(1001), nullptr);  // IDC_NAME of the template
  dlg.ShowWindow(SW_SHOW);
  PumpAll();
  EXPECT_TRUE(dlg.DestroyWindow());
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(WindowTest, RectTrackerFollowsTheMouseInItsOwnCaptureLoop) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "tracker", WS_POPUP | WS_VISIBLE, 200, 200, 400, 300, nullptr, nullptr));
  wnd.UpdateWindow();
  CRectTracker tracker(CRect(50, 50, 150, 120), CRectTracker::solidLine | CRectTracker::resizeOutside);
  EXPECT_EQ(tracker.HitTest(CPoint(100, 80)), CRectTracker::hitMiddle);
  EXPECT_EQ(tracker.HitTest(CPoint(300, 250)), CRectTracker::hitNothing);
  // The bottom-right handle sits just outside the corner.
  EXPECT_EQ(tracker.HitTest(CPoint(151, 121)), CRectTracker::hitBottomRight);

  // Moving: the moves and the release are queued before Track reads them.
  const POINT origin{200, 200};
  auto at = [&](int x, int y) { return POINT{origin.x + x, origin.y + y}; };
  kxuser::InjectMouse(at(120, 90), 0, false, false, MK_LBUTTON);
  kxuser::InjectMouse(at(140, 100), 0, false, false, MK_LBUTTON);
  kxuser::InjectMouse(at(140, 100), 1, false, false, 0);
  EXPECT_TRUE(tracker.Track(&wnd, CPoint(100, 80)));
  EXPECT_EQ(CRect(tracker.m_rect), CRect(90, 70, 190, 140));
  EXPECT_EQ(::GetCapture(), nullptr);

  // Sizing with the corner handle, then Esc cancels a second drag.
  kxuser::InjectMouse(at(230, 180), 0, false, false, MK_LBUTTON);
  kxuser::InjectMouse(at(230, 180), 1, false, false, 0);
  EXPECT_TRUE(tracker.Track(&wnd, CPoint(190, 140)));
  EXPECT_EQ(CRect(tracker.m_rect), CRect(90, 70, 230, 180));
  wnd.SetActiveWindow();
  wnd.SetFocus();
  kxuser::InjectMouse(at(10, 10), 0, false, false, MK_LBUTTON);
  kxuser::InjectKey(VK_ESCAPE, true, false, false);
  EXPECT_FALSE(tracker.Track(&wnd, CPoint(150, 120)));
  EXPECT_EQ(CRect(tracker.m_rect), CRect(90, 70, 230, 180));
  kxuser::InjectKey(VK_ESCAPE, false, false, false);
  PumpAll();
  wnd.DestroyWindow();
}

}  // namespace

namespace {

class GridView : public CView {
  DECLARE_DYNCREATE(GridView)

 public:
  void OnDraw(CDC* pDC) override {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, RGB(10, 20, 30));
  }
  void OnInitialUpdate() override { ++initialUpdates; }
  int initialUpdates = 0;
};
IMPLEMENT_DYNCREATE(GridView, CView)

TEST(SplitterTest, DynamicSplitterGrowsToItsMaximumGrid) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "grid", WS_POPUP | WS_VISIBLE, 0, 0, 820, 420, nullptr, nullptr));
  CSplitterWnd splitter;
  splitter.m_cxSplitterGap = splitter.m_cySplitterGap = 4;
  splitter.m_cxBorder = splitter.m_cyBorder = 0;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(GridView);
  ASSERT_TRUE(splitter.Create(&parent, 4, 8, CSize(10, 10), &context, WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT));
  splitter.MoveWindow(0, 0, 820, 420);
  EXPECT_EQ(splitter.GetRowCount(), 1);
  ASSERT_NE(splitter.GetPane(0, 0), nullptr);
  // Each split gives the last row or column the size asked for; the new one the rest.
  for (int i = 1; i < 8; ++i) EXPECT_TRUE(splitter.SplitColumn(96));
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(splitter.SplitRow(96));
  EXPECT_FALSE(splitter.SplitColumn(50));  // at its maximum
  EXPECT_EQ(splitter.GetColumnCount(), 8);
  EXPECT_EQ(splitter.GetRowCount(), 4);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 8; ++col) {
      CWnd* pane = splitter.GetPane(row, col);
      ASSERT_NE(pane, nullptr);
      EXPECT_TRUE(pane->IsKindOf(RUNTIME_CLASS(GridView)));
      // A pane made by a split has had its initial update, as the first one gets it from
      // its frame.
      if (row != 0 || col != 0) {
        EXPECT_EQ(static_cast<GridView*>(pane)->initialUpdates, 1) << row << "," << col;
      }
    }
  }
  CRect last;
  splitter.GetPane(3, 7)->GetWindowRect(&last);
  splitter.ScreenToClient(&last);
  EXPECT_EQ(last.left, 7 * (96 + 4));
  EXPECT_EQ(last.right, 820);
  splitter.DeleteColumn(7);
  EXPECT_EQ(splitter.GetColumnCount(), 7);
  EXPECT_EQ(splitter.GetPane(0, 7), nullptr);
  parent.DestroyWindow();
}

}  // namespace

namespace {

class SelfUpdatingButton : public CButton {
 public:
  int updates = 0;

 protected:
  afx_msg void OnUpdateSelf(CCmdUI* ui) {
    ++updates;
    ui->SetText("self");
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SelfUpdatingButton, CButton)
  ON_UPDATE_COMMAND_UI_REFLECT(OnUpdateSelf)
END_MESSAGE_MAP()

class NoHandlers : public CCmdTarget {};

TEST(WindowTest, DialogControlsUpdateThemselvesOrAreDisabledWithoutHandler) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "bar", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr));
  SelfUpdatingButton self;
  ASSERT_TRUE(self.Create("x", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 60, 30), &parent, 601));
  CButton plain, check;
  ASSERT_TRUE(plain.Create("p", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(65, 5, 120, 30), &parent, 602));
  ASSERT_TRUE(check.Create("c", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(125, 5, 200, 30), &parent, 603));
  NoHandlers target;
  parent.UpdateDialogControls(&target, TRUE);
  EXPECT_EQ(self.updates, 1);
  CString text;
  self.GetWindowText(text);
  EXPECT_EQ(text, "self");
  EXPECT_TRUE(self.IsWindowEnabled());    // it answered for itself
  EXPECT_FALSE(plain.IsWindowEnabled());  // a push button without a handler
  EXPECT_TRUE(check.IsWindowEnabled());   // automatic check boxes are left alone
  parent.DestroyWindow();
}

}  // namespace

namespace {

bool g_failingFrameDeleted = false;

class FailingFrame : public CFrameWnd {
 public:
  ~FailingFrame() override { g_failingFrameDeleted = true; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA) { return -1; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FailingFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(WindowTest, FrameRefusingItsCreationDeletesItselfOnce) {
  g_failingFrameDeleted = false;
  auto* frame = new FailingFrame;
  EXPECT_FALSE(frame->Create(nullptr, "refused"));
  EXPECT_TRUE(g_failingFrameDeleted);  // and no member touched afterwards (AddressSanitizer)
}

}  // namespace

namespace {

TEST(WindowTest, WindowsOfTheFrameworksClassesWithoutAnObjectAreLeftAlone) {
  // A window of a framework class made by the plain API has no object; a control created
  // under it must not take it over while its own object waits for its handle.
  HWND raw = ::CreateWindowExA(0, AfxRegisterWndClass(0), "raw", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                               AfxGetInstanceHandle(), nullptr);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  CButton button;
  ASSERT_TRUE(button.Create("b", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 50, 30), CWnd::FromHandle(raw), 9));
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(button.m_hWnd), &button);
  ::DestroyWindow(raw);
  EXPECT_EQ(button.m_hWnd, nullptr);  // destroyed with its parent, detached
  CWnd::DeleteTempMap();
}

}  // namespace
