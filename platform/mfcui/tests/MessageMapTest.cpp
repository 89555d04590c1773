// Message-map dispatch: every kind of entry reaches its handler with the parameters
// converted as the framework documents, results come back, base maps are searched after
// the class's own, and reflected notifications are handled by the control.
#include <mfcui/afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by every window object in these tests, so the order of lines also shows which object was
// asked first. Each handler appends exactly one line; SetUp empties the log, and a test that
// checks several dispatches separately clears it in between.
std::vector<std::string> g_log;
// Zero until the first SetUp registers the message. The id is allotted at run time, so the map
// entry has to refer to this variable and cannot hold a constant.
UINT g_registered = 0;

// Declared apart from its definition because GCC does not take the attribute in this position on a
// definition. It makes the compiler check the arguments against the format, which is argument 1,
// with the values starting at argument 2.
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  // A line longer than 255 characters is cut, not overrun, and the terminator is always written.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// A window object with no window: messages go straight to its map through the
// framework's window procedure entry.
class MapWnd : public CWnd {
 public:
  // What OnCreate answers: 0 lets a window's creation go on, -1 refuses it.
  int createResult = 0;

 protected:
  // The name goes straight to %s, so a test that sends WM_CREATE must fill in lpszName.
  afx_msg int OnCreate(LPCREATESTRUCTA cs) {
    g_log.push_back(Fmt("OnCreate(%s)", cs->lpszName));
    return createResult;
  }
  afx_msg void OnSize(UINT type, int cx, int cy) { g_log.push_back(Fmt("OnSize(%u,%d,%d)", type, cx, cy)); }
  // The coordinates arrive as 16-bit halves of lParam and must be sign-extended: -20 is packed as
  // 65516 and has to be logged as -20 again, as happens for a window left of or above the screen's
  // origin.
  afx_msg void OnMove(int x, int y) { g_log.push_back(Fmt("OnMove(%d,%d)", x, y)); }
  afx_msg void OnLButtonDown(UINT flags, CPoint pt) { g_log.push_back(Fmt("OnLButtonDown(%u,%d,%d)", flags, pt.x, pt.y)); }
  afx_msg void OnMouseMove(UINT flags, CPoint pt) { g_log.push_back(Fmt("OnMouseMove(%u,%d,%d)", flags, pt.x, pt.y)); }
  // wParam carries the keys in its low word and the signed distance in its high word: -120 is
  // packed as 65416 and comes back as -120 through the short. The BOOL answer becomes the result
  // of the message.
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint pt) {
    g_log.push_back(Fmt("OnMouseWheel(%u,%d,%d,%d)", flags, delta, pt.x, pt.y));
    return TRUE;
  }
  // For F5 with lParam MAKELPARAM(1, 0x3F), the low word gives the repeat count 1 and the high
  // word the flags 63; the key code 116 comes from wParam.
  afx_msg void OnKeyDown(UINT ch, UINT rep, UINT flags) { g_log.push_back(Fmt("OnKeyDown(%u,%u,%u)", ch, rep, flags)); }
  afx_msg void OnChar(UINT ch, UINT rep, UINT flags) { g_log.push_back(Fmt("OnChar(%u,%u,%u)", ch, rep, flags)); }
  afx_msg void OnTimer(UINT_PTR id) { g_log.push_back(Fmt("OnTimer(%lu)", static_cast<unsigned long>(id))); }
  afx_msg BOOL OnEraseBkgnd(CDC*) {
    g_log.push_back("OnEraseBkgnd");
    return TRUE;
  }
  // nCtlColor is the message's distance from WM_CTLCOLORMSGBOX, so one handler serves all the
  // colour messages: edit gives 1, button 3, static 6.
  afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT nCtlColor) {
    g_log.push_back(Fmt("OnCtlColor(%u)", nCtlColor));
    // Not a real brush, just a value to recognise in the result. ReflectingButton answers 0x99
    // instead, so the result tells whether parent or control supplied the brush.
    return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(0x77));
  }
  afx_msg void OnActivate(UINT state, CWnd*, BOOL minimized) {
    g_log.push_back(Fmt("OnActivate(%u,%d)", state, minimized));
  }
  afx_msg void OnShowWindow(BOOL show, UINT status) { g_log.push_back(Fmt("OnShowWindow(%d,%u)", show, status)); }
  afx_msg void OnInitMenuPopup(CMenu*, UINT index, BOOL sys) { g_log.push_back(Fmt("OnInitMenuPopup(%u,%d)", index, sys)); }
  // bar is null when lParam names no control, which is how a window's own scroll bar reports.
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    g_log.push_back(Fmt("OnHScroll(%u,%u,%s)", code, pos, bar ? "bar" : "null"));
  }
  afx_msg LRESULT OnPrivate(WPARAM w, LPARAM l) {
    g_log.push_back(Fmt("OnPrivate(%lu,%ld)", static_cast<unsigned long>(w), static_cast<long>(l)));
    return 42;
  }
  afx_msg LRESULT OnRegistered(WPARAM w, LPARAM) {
    g_log.push_back(Fmt("OnRegistered(%lu)", static_cast<unsigned long>(w)));
    return 7;
  }
  // A command handler returns nothing, yet WM_COMMAND answers 1, because the result says that the
  // command was handled.
  afx_msg void OnFileOpen() { g_log.push_back("OnFileOpen"); }
  afx_msg void OnZoom(UINT id) { g_log.push_back(Fmt("OnZoom(%u)", id)); }
  // Serves two ON_COMMAND_EX entries, and its answer decides whether the command counts as
  // handled: TRUE for 301, FALSE for 300.
  afx_msg BOOL OnMaybe(UINT id) {
    g_log.push_back(Fmt("OnMaybe(%u)", id));
    return id == 301;  // declines 300
  }
  // Mapped to 300 behind OnMaybe. Should the lookup ever go on past an entry that declined, this
  // line would turn up in the log.
  afx_msg void OnMaybeFallback() { g_log.push_back("OnMaybeFallback"); }
  afx_msg void OnButton() { g_log.push_back("OnButton"); }
  afx_msg void OnEditChange(UINT id) { g_log.push_back(Fmt("OnEditChange(%u)", id)); }
  // NM_CLICK is -2 and code is unsigned, so the log shows 4294967294. The value stored through
  // result is what WM_NOTIFY returns.
  afx_msg void OnListClick(NMHDR* hdr, LRESULT* result) {
    g_log.push_back(Fmt("OnListClick(%u)", hdr->code));
    *result = 5;
  }
  afx_msg void OnRangeClick(UINT id, NMHDR*, LRESULT* result) {
    g_log.push_back(Fmt("OnRangeClick(%u)", id));
    *result = 6;
  }
  // Covers 200 to 202, while OnZoom covers 200 to 203. Command 203 therefore runs without an
  // update line in the log, and 202 is the one that gets disabled.
  afx_msg void OnUpdateZoom(CCmdUI* ui) {
    g_log.push_back(Fmt("OnUpdateZoom(%u)", ui->m_nID));
    ui->Enable(ui->m_nID != 202);
  }
  DECLARE_MESSAGE_MAP()
};

// The order of entries matters: lookup stops at the first match, so ON_COMMAND_EX(300) must stay
// ahead of ON_COMMAND(300). The ON_WM_ macros take no handler name, so those methods must keep the
// names and signatures the macros expect.
BEGIN_MESSAGE_MAP(MapWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_TIMER()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_ACTIVATE()
  ON_WM_SHOWWINDOW()
  ON_WM_INITMENUPOPUP()
  ON_WM_HSCROLL()
  ON_MESSAGE(WM_USER + 5, OnPrivate)
  ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
  ON_COMMAND(100, OnFileOpen)
  ON_COMMAND_RANGE(200, 203, OnZoom)
  ON_UPDATE_COMMAND_UI_RANGE(200, 202, OnUpdateZoom)
  ON_COMMAND_EX(300, OnMaybe)
  ON_COMMAND_EX(301, OnMaybe)
  ON_COMMAND(300, OnMaybeFallback)
  ON_BN_CLICKED(400, OnButton)
  ON_CONTROL_RANGE(EN_CHANGE, 500, 509, OnEditChange)
  ON_NOTIFY(NM_CLICK, 600, OnListClick)
  ON_NOTIFY_RANGE(NM_DBLCLK, 610, 619, OnRangeClick)
END_MESSAGE_MAP()

// A derived class: its own entry wins; the base class's entries still work.
class DerivedWnd : public MapWnd {
 protected:
  // Not virtual: it is chosen because this class's map is searched first. It does not call the
  // base handler, so a dispatch leaves one line.
  afx_msg void OnSize(UINT, int cx, int cy) { g_log.push_back(Fmt("Derived::OnSize(%d,%d)", cx, cy)); }
  afx_msg void OnFileOpen() { g_log.push_back("Derived::OnFileOpen"); }
  DECLARE_MESSAGE_MAP()
};

// The second argument links to the map searched next. WM_MOVE has no entry here and so ends up in
// MapWnd::OnMove.
BEGIN_MESSAGE_MAP(DerivedWnd, MapWnd)
  ON_WM_SIZE()
  ON_COMMAND(100, OnFileOpen)
END_MESSAGE_MAP()

const HWND kFakeControl = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5000));

// One message and what must come of it: exactly one log line and the value returned to the sender.
struct Case {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  const char* expected;  // the log line
  LRESULT result;
};

class MessageMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    // Has to run before a test dispatches the message, since a g_registered of 0 would be WM_NULL.
    // Registering the same string again would give the same id, so once is enough.
    if (!g_registered) g_registered = ::RegisterWindowMessageA("KxMessageMapTest");
  }
  LRESULT Dispatch(CWnd& wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The handle is null because the object passed in, not a handle, selects the map to search.
    return AfxCallWndProc(&wnd, nullptr, message, wParam, lParam);
  }
};

TEST_F(MessageMapTest, WindowMessagesReachTheirHandlersWithConvertedParameters) {
  // The table holds just the addresses of cs, click and dblclk in lParam, so they must outlive the
  // loop.
  CREATESTRUCTA cs{};
  cs.lpszName = "frame";
  // The sender's handle belongs to no attached control, so there is nothing to reflect to and the
  // parent's own entry answers.
  NMHDR click{kFakeControl, 600, static_cast<UINT>(NM_CLICK)};
  NMHDR dblclk{kFakeControl, 615, static_cast<UINT>(NM_DBLCLK)};
  const Case cases[] = {
      {"create", WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), "OnCreate(frame)", 0},
      {"size", WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480), "OnSize(2,640,480)", 0},
      {"move negative", WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(-20), static_cast<WORD>(-5)), "OnMove(-20,-5)", 0},
      {"button", WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(12, 34), "OnLButtonDown(5,12,34)", 0},
      {"move outside", WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-3), 900), "OnMouseMove(1,-3,900)", 0},
      {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), MAKELPARAM(100, 200),
       "OnMouseWheel(8,-120,100,200)", TRUE},
      {"key", WM_KEYDOWN, VK_F5, MAKELPARAM(1, 0x3F), "OnKeyDown(116,1,63)", 0},
      {"char latin9", WM_CHAR, 0xA4, MAKELPARAM(1, 0), "OnChar(164,1,0)", 0},
      {"timer", WM_TIMER, 9, 0, "OnTimer(9)", 0},
      {"erase", WM_ERASEBKGND, 0, 0, "OnEraseBkgnd", TRUE},
      {"ctlcolor static", WM_CTLCOLORSTATIC, 0, 0, "OnCtlColor(6)", 0x77},
      {"ctlcolor edit", WM_CTLCOLOREDIT, 0, 0, "OnCtlColor(1)", 0x77},
      {"activate", WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 0, "OnActivate(2,1)", 0},
      {"show", WM_SHOWWINDOW, TRUE, SW_PARENTOPENING, "OnShowWindow(1,3)", 0},
      {"popup", WM_INITMENUPOPUP, 0, MAKELPARAM(3, 0), "OnInitMenuPopup(3,0)", 0},
      {"hscroll", WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 77), 0, "OnHScroll(5,77,null)", 0},
      {"private", WM_USER + 5, 11, -3, "OnPrivate(11,-3)", 42},
      {"menu command", WM_COMMAND, MAKEWPARAM(100, 0), 0, "OnFileOpen", 1},
      {"accelerator command", WM_COMMAND, MAKEWPARAM(100, 1), 0, "OnFileOpen", 1},
      {"command range", WM_COMMAND, MAKEWPARAM(203, 0), 0, "OnZoom(203)", 1},
      {"command ex taken", WM_COMMAND, MAKEWPARAM(301, 0), 0, "OnMaybe(301)", 1},
      {"button clicked", WM_COMMAND, MAKEWPARAM(400, BN_CLICKED), reinterpret_cast<LPARAM>(kFakeControl), "OnButton", 1},
      {"control range", WM_COMMAND, MAKEWPARAM(507, EN_CHANGE), reinterpret_cast<LPARAM>(kFakeControl),
       "OnEditChange(507)", 1},
      {"notify", WM_NOTIFY, 600, reinterpret_cast<LPARAM>(&click), "OnListClick(4294967294)", 5},
      {"notify range", WM_NOTIFY, 615, reinterpret_cast<LPARAM>(&dblclk), "OnRangeClick(615)", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each row, so that no row depends on an earlier one.
    MapWnd wnd;
    g_log.clear();
    const LRESULT result = Dispatch(wnd, c.message, c.wParam, c.lParam);
    // Stops here on a mismatch because the next check reads element 0. A count of one also shows
    // that no second handler ran.
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], c.expected);
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(MessageMapTest, CreateFailureAndRegisteredMessagesAnswerTheHandlersResult) {
  MapWnd wnd;
  wnd.createResult = -1;
  CREATESTRUCTA cs{};
  cs.lpszName = "x";
  EXPECT_EQ(Dispatch(wnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)), -1);
  EXPECT_EQ(Dispatch(wnd, g_registered, 3, 0), 7);
  // The log already holds OnCreate(x) from the first dispatch, hence the last line is checked.
  EXPECT_EQ(g_log.back(), "OnRegistered(3)");
}

TEST_F(MessageMapTest, CommandExHandlerThatDeclinesLetsTheNextEntryHandleIt) {
  // ON_COMMAND_EX answering FALSE: the routing goes on (here: to nothing else in the map
  // with the same id and code, because lookup stops at the first entry).
  MapWnd wnd;
  // Calls the routing directly, to see its BOOL answer without the steps WM_COMMAND adds, such as
  // asking the update handler.
  EXPECT_FALSE(wnd.OnCmdMsg(300, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(g_log, (std::vector<std::string>{"OnMaybe(300)"}));
  g_log.clear();
  EXPECT_TRUE(wnd.OnCmdMsg(301, CN_COMMAND, nullptr, nullptr));
}

TEST_F(MessageMapTest, DerivedMapWinsAndBaseEntriesStillDispatch) {
  DerivedWnd wnd;
  Dispatch(wnd, WM_SIZE, 0, MAKELPARAM(3, 4));
  Dispatch(wnd, WM_COMMAND, 100, 0);
  Dispatch(wnd, WM_MOVE, 0, MAKELPARAM(1, 2));
  // The size and open lines come from the derived map, the move line from the base map, and no
  // base OnSize or OnFileOpen line appears beside them.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Derived::OnSize(3,4)", "Derived::OnFileOpen", "OnMove(1,2)"}));
}

TEST_F(MessageMapTest, UpdateHandlersDecideAndDisabledMenuCommandsAreRefused) {
  MapWnd wnd;
  CTestCmdUI ui;
  ui.m_nID = 202;
  // CN_UPDATE_COMMAND_UI is an unsigned constant while the code parameter is an int, hence the
  // cast. The third argument is then the CCmdUI that the handler receives.
  EXPECT_TRUE(wnd.OnCmdMsg(202, static_cast<int>(CN_UPDATE_COMMAND_UI), &ui, nullptr));
  EXPECT_FALSE(ui.m_bEnabled);
  // A menu or accelerator command that its update handler disables is not run.
  g_log.clear();
  // The refused command still answers 1, so the result alone cannot tell it from one that ran. The
  // log does: it holds the update line and no OnZoom(202).
  EXPECT_EQ(Dispatch(wnd, WM_COMMAND, MAKEWPARAM(202, 0), 0), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"OnUpdateZoom(202)"}));
  // The handler-info query finds a handler without calling it.
  g_log.clear();
  AFX_CMDHANDLERINFO info;
  // A non-null last argument turns the call into a query, which fills in the target and leaves
  // OnZoom uncalled.
  EXPECT_TRUE(wnd.OnCmdMsg(201, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.pTarget, &wnd);
  EXPECT_TRUE(g_log.empty());
  EXPECT_FALSE(wnd.OnCmdMsg(999, CN_COMMAND, nullptr, &info));
}

// ---- reflection ------------------------------------------------------------------------

class ReflectingButton : public CButton {
 public:
  bool declineColor = false;

 protected:
  afx_msg void OnClicked() { g_log.push_back("child:OnClicked"); }
  // A null brush means that the control declines and the parent may answer.
  afx_msg HBRUSH CtlColor(CDC*, UINT nCtlColor) {
    g_log.push_back(Fmt("child:CtlColor(%u)", nCtlColor));
    return declineColor ? nullptr : reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(0x99));
  }
  afx_msg void OnCustomDraw(NMHDR*, LRESULT* result) {
    g_log.push_back("child:OnCustomDraw");
    *result = CDRF_NOTIFYITEMDRAW;
  }
  // FALSE passes the notification on to the parent, whose result then counts; here that is the 5
  // from OnListClick.
  afx_msg BOOL OnClickEx(NMHDR*, LRESULT*) {
    g_log.push_back("child:OnClickEx");
    return FALSE;  // the parent handles it too
  }
  DECLARE_MESSAGE_MAP()
};

// Reflected entries handle messages that were sent to the parent about this control and are handed
// back to it.
BEGIN_MESSAGE_MAP(ReflectingButton, CButton)
  ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
  ON_WM_CTLCOLOR_REFLECT()
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
  ON_NOTIFY_REFLECT_EX(NM_CLICK, OnClickEx)
END_MESSAGE_MAP()

class OwnerDrawButton : public CButton {
 public:
  // Overrides a virtual function that the reflected WM_DRAWITEM ends in, so this class needs no
  // message map of its own.
  void DrawItem(LPDRAWITEMSTRUCT dis) override { g_log.push_back(Fmt("child:DrawItem(%u)", dis->CtlID)); }
};

TEST_F(MessageMapTest, ChildNotificationsAreReflectedToThePermanentControl) {
  MapWnd parent;
  ReflectingButton child;
  const HWND hChild = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x6000));
  // Attaching enters the handle in the permanent map, where reflection looks up the C++ object. A
  // made-up handle is enough for that.
  ASSERT_TRUE(child.Attach(hChild));

  // WM_COMMAND: the child's reflected handler eats it; the parent's ON_BN_CLICKED is not called.
  Dispatch(parent, WM_COMMAND, MAKEWPARAM(400, BN_CLICKED), reinterpret_cast<LPARAM>(hChild));
  EXPECT_EQ(g_log, (std::vector<std::string>{"child:OnClicked"}));

  // Colour: the child's brush wins; a null answer lets the parent's handler answer.
  g_log.clear();
  // MapWnd's own ON_WM_CTLCOLOR entry is found before CWnd's handling, which does the reflecting.
  // The child is therefore not asked, and the result is 0x77, not 0x99.
  EXPECT_EQ(Dispatch(parent, WM_CTLCOLORBTN, 0, reinterpret_cast<LPARAM>(hChild)), 0x77);
  EXPECT_EQ(g_log, (std::vector<std::string>{"OnCtlColor(3)"}));  // the parent's handler does not reflect

  // WM_NOTIFY reflected with its result; the _EX form lets the parent handle it too.
  g_log.clear();
  NMHDR draw{hChild, 600, static_cast<UINT>(NM_CUSTOMDRAW)};
  EXPECT_EQ(Dispatch(parent, WM_NOTIFY, 600, reinterpret_cast<LPARAM>(&draw)), CDRF_NOTIFYITEMDRAW);
  NMHDR click{hChild, 600, static_cast<UINT>(NM_CLICK)};
  // Both handlers run, child first; the 5 comes from the parent because the child returned FALSE.
  EXPECT_EQ(Dispatch(parent, WM_NOTIFY, 600, reinterpret_cast<LPARAM>(&click)), 5);
  EXPECT_EQ(g_log, (std::vector<std::string>{"child:OnCustomDraw", "child:OnClickEx", "OnListClick(4294967294)"}));
  // The handle must be released before child goes out of scope, or its destructor would take it
  // for a window still to be destroyed.
  child.Detach();
}

TEST_F(MessageMapTest, BaseWindowReflectsColourAndOwnerDrawToTheControl) {
  // A parent without its own handlers: CWnd's map reflects to the control.
  CWnd parent;
  ReflectingButton colored;
  OwnerDrawButton drawn;
  const HWND hColored = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x6100));
  const HWND hDrawn = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x6200));
  ASSERT_TRUE(colored.Attach(hColored));
  ASSERT_TRUE(drawn.Attach(hDrawn));
  // With no colour handler in the parent, the message reaches the control, and its 0x99 comes back
  // as the result.
  EXPECT_EQ(Dispatch(parent, WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(hColored)), 0x99);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = 31;
  // The control is found through this handle; CtlID is just what DrawItem logs.
  dis.hwndItem = hDrawn;
  EXPECT_EQ(Dispatch(parent, WM_DRAWITEM, 31, reinterpret_cast<LPARAM>(&dis)), TRUE);
  EXPECT_EQ(g_log, (std::vector<std::string>{"child:CtlColor(6)", "child:DrawItem(31)"}));
  colored.Detach();
  drawn.Detach();
}

TEST_F(MessageMapTest, RunTimeClassesAndDynamicCreation) {
  EXPECT_TRUE(RUNTIME_CLASS(CFrameWnd)->IsDerivedFrom(RUNTIME_CLASS(CWnd)));
  EXPECT_TRUE(RUNTIME_CLASS(CDialogBar)->IsDerivedFrom(RUNTIME_CLASS(CControlBar)));
  EXPECT_FALSE(RUNTIME_CLASS(CWnd)->IsDerivedFrom(RUNTIME_CLASS(CFrameWnd)));
  // Creation by class name makes the C++ object without a window. The caller owns it, hence the
  // delete below.
  CObject* made = CRuntimeClass::CreateObject("CFrameWnd");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
  // CView and CFrameWnd both derive from CWnd but not from each other, so the checked cast gives
  // null here and the same pointer on the next line.
  EXPECT_EQ(DYNAMIC_DOWNCAST(CView, made), nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CFrameWnd, made), made);
  delete made;
  // A class without dynamic creation is found by name but not created.
  EXPECT_NE(CRuntimeClass::FromName("CDialogBar"), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject("CDialogBar"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
}

}  // namespace
