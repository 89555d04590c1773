// CWnd: the framework's window over a window handle.
//
// A CWnd made by Create/CreateEx, attached or subclassed is the window's permanent
// object: the framework's window procedure finds it through the handle map and calls
// WindowProc -> OnWndMsg (message maps, commands, notifications, reflection) ->
// DefWindowProc (the class's original procedure). FromHandle answers a temporary object
// for a handle without one; temporaries are freed at idle time.
#pragma once

#include <mfc/CDC.h>
#include <mfc/CPoint.h>
#include <mfc/CRect.h>
#include <mfcui/CCmdTarget.h>
#include <gdi/surface.h>
#include <user/winuser.h>

// The framework's one message for every WM_CTLCOLOR* in message maps.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

// These declarations are enough for the class, which uses the types only through pointers. The
// menu entries further down expand to CMenu::FromHandle, so a source file that uses them needs the
// full CMenu definition as well.
class CMenu;
class CFrameWnd;
class CScrollBar;
struct CCreateContext;

// Flags of CWnd::m_nFlags.
#define WF_TOOLTIPS 0x0001
// Each WF_ value is a single bit, so m_nFlags can hold any combination of them. A new flag has to
// take a free bit.
#define WF_TEMPHIDE 0x0002
#define WF_STAYDISABLED 0x0004
#define WF_MODALLOOP 0x0008
#define WF_CONTINUEMODAL 0x0010
#define WF_OLECTLCONTAINER 0x0100

// Flags of RunModalLoop.
#define MLF_NOIDLEMSG 0x0001
// These bits go to RunModalLoop and form a set apart from the WF_ flags. The numbers overlap
// (MLF_NOIDLEMSG and WF_TOOLTIPS are both 1), so values of the two sets must not be mixed.
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

// The framework's private messages.
#define WM_QUERYAFXWNDPROC 0x0360
// The private messages lie below WM_USER (0x0400), so they cannot collide with the WM_USER + n
// messages that window classes define for themselves.
#define WM_SIZEPARENT 0x0361
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_COMMANDHELP 0x0365
#define WM_HELPHITTEST 0x0366
#define WM_EXITHELPMODE 0x0367
#define WM_RECALCPARENT 0x0368
#define WM_SIZECHILD 0x0369
#define WM_KICKIDLE 0x036A
#define WM_QUERYCENTERWND 0x036B
#define WM_DISABLEMODAL 0x036C
#define WM_FLOATSTATUS 0x036D
#define WM_ACTIVATETOPLEVEL 0x036E

// Ids of the framework's windows.
#define AFX_IDW_PANE_FIRST 0xE900
// The range holds 256 ids and is followed directly by the scroll bar ids. HSCROLL_FIRST and
// VSCROLL_FIRST are 0x10 apart, which leaves 16 horizontal ids before the vertical ones begin.
#define AFX_IDW_PANE_LAST 0xE9FF
#define AFX_IDW_HSCROLL_FIRST 0xEA00
#define AFX_IDW_VSCROLL_FIRST 0xEA10
#define AFX_IDW_SIZE_BOX 0xEA20
#define AFX_IDW_PANE_SAVE 0xEA21
// The bar ids below, from the toolbar to the floating dock bar, all fall inside this range, and it
// ends just before AFX_IDW_PANE_FIRST. An id range passed to RepositionBars can therefore cover
// the bars without touching the panes.
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_PREVIEW_BAR 0xE802
#define AFX_IDW_RESIZE_BAR 0xE803
#define AFX_IDW_DIALOGBAR 0xE805
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F

#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

// Layout of a parent's client area among its control bars (WM_SIZEPARENT).
struct AFX_SIZEPARENTPARAMS {
  // DeferWindowPos may answer a different handle from the one it was given, so whoever adds a
  // position must store the result back here before the next window uses it.
  HDWP hDWP;     // the deferred positions, or null to only compute
  RECT rect;     // the area left over
  SIZE sizeTotal;
  BOOL bStretch;
};

// The colour request of a WM_CTLCOLOR* message, as reflected.
struct AFX_CTLCOLOR {
  // Windows packs a colour request into the message number (kind of control), wParam (device
  // context) and lParam (control). The single WM_CTLCOLOR loses the message number, so the three
  // values travel in this structure, whose address is the lParam.
  HWND hWnd;
  HDC hDC;
  UINT nCtlType;
};

// RepositionBars modes.
enum { reposDefault = 0, reposQuery = 1, reposExtra = 2, reposNoPosLeftOver = 0x8000 };

// Registers (once per combination) and names a window class whose procedure is the
// framework's.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);
// The framework's window procedure.
LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Takes the object already looked up, where AfxWndProc starts from the handle alone.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0);
// The calling thread's pre-translation chain (CWinThread::PreTranslateMessage, or the
// window tree when the thread has no CWinThread): TRUE when the message was handled.
BOOL AfxPreTranslateMessage(MSG* pMsg);
// The next CWnd created on this thread takes the handle that Windows gives it.
void AfxHookWindowCreate(CWnd* pWnd);
// Ends the wait begun by AfxHookWindowCreate. Call it once the creating call has returned, so that
// after a failed creation the object is not left to take some later window of the thread.
BOOL AfxUnhookWindowCreate();

// The window of a CWnd pointer that may be null (null then).
HWND AfxGetSafeHwnd(const CWnd* pWnd);

// The object and the window have separate lifetimes: m_hWnd is null before a window is created or
// attached, and again after it is detached or destroyed. Derived classes change behaviour by
// overriding the virtual functions or by adding message map entries for the protected handlers.
class CWnd : public CCmdTarget {
  // Creation through the runtime class needs the constructor without arguments. A derived class
  // that uses the same macro must keep one too.
  DECLARE_DYNCREATE(CWnd)

 public:
  CWnd();
  // explicit matters because the class also converts to HWND implicitly. With conversions in both
  // directions, comparing a CWnd with a raw handle would be ambiguous between operator== and the
  // built-in pointer comparison.
  explicit CWnd(HWND hWnd);
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  // These four are placement values for the pWndInsertAfter argument of SetWindowPos, which takes
  // a CWnd pointer where Windows takes HWND_TOP and its relatives. They are not real windows.
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  // Both answer null for a null object, as callers of the framework expect.
  operator HWND() const { return AfxGetSafeHwnd(this); }  // NOLINT: as in MFC
  HWND GetSafeHwnd() const { return AfxGetSafeHwnd(this); }
  // Equality means the same handle, not the same object: a temporary and a permanent object for
  // one window compare equal, and so do two objects that have no window.
  bool operator==(const CWnd& other) const { return other.m_hWnd == m_hWnd; }
  bool operator!=(const CWnd& other) const { return other.m_hWnd != m_hWnd; }

  // ---- handle maps and subclassing
  static CWnd* FromHandle(HWND hWnd);
  // Unlike FromHandle it makes no temporary, so the answer is null for a window that has no
  // permanent object.
  static CWnd* FromHandlePermanent(HWND hWnd);
  // After this call, pointers to temporaries are dead. What FromHandle and the functions that
  // answer a CWnd* return may be such a temporary, so keep the HWND, not the pointer, beyond the
  // current message.
  static void DeleteTempMap();
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  // The only function of this group declared virtual, so it is the place for a derived class to
  // act when its object takes over a window.
  virtual void PreSubclassWindow();
  // The window's earlier procedure goes to m_pfnSuper, and DefWindowProc passes on to it what the
  // message map does not handle. That is how a subclassed control keeps its built-in behaviour.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  // Gives the window back to the procedure in m_pfnSuper and answers the handle. The window itself
  // stays alive.
  HWND UnsubclassWindow();

  // ---- creation and destruction
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
  // nIDorHMenu has two meanings, as in Windows: the child id for a WS_CHILD window, otherwise a
  // menu handle.
  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                        int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  // The rectangle holds corners where the other form takes a size: (10, 20, 110, 70) describes the
  // window that x 10, y 20, width 100 and height 50 describe.
  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  // WM_NCDESTROY is sent before the call returns, so PostNcDestroy has already run by then. For a
  // class that deletes itself there, the object must not be touched after DestroyWindow.
  virtual BOOL DestroyWindow();
  // Runs before the window exists, so m_hWnd cannot be used here. Changes to cs reach the creation
  // because it is passed by reference; answering FALSE gives the creation up.
  virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
  // The rectangle is input and output: it goes in as the wanted client area and comes back as the
  // window rectangle with the frame added.
  virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0);

  // ---- styles, tree
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  // nFlags has no default here on purpose of overload choice: a call with three arguments can only
  // mean the member form. With a default, a literal 0 as first argument would fit both HWND and
  // DWORD and be ambiguous.
  static BOOL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  static BOOL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  // When m_hWndOwner is null the parent serves as the owner.
  CWnd* GetOwner() const;
  // Stores the handle and not the pointer, so a temporary pOwnerWnd may be freed later without
  // harm. The handle is read at the time of the call: an owner whose window is not created yet
  // stores null, the same as passing no owner.
  void SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr; }
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pWndNewParent);
  CFrameWnd* GetParentFrame() const;
  CFrameWnd* GetTopLevelFrame() const;
  CWnd* GetTopLevelParent() const;
  CWnd* GetTopLevelOwner() const;
  CWnd* GetParentOwner() const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  CWnd* GetDlgItem(int nID) const;
  // Writes the raw handle, which spares the CWnd object that the other form has to find or make.
  void GetDlgItem(int nID, HWND* phWnd) const;
  // bOnlyPerm limits the search to windows with a permanent object, so the result is then never a
  // temporary.
  CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE);
  BOOL IsChild(const CWnd* pWnd) const;
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetTopWindow() const;
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
  CWnd* GetLastActivePopup() const;
  CWnd* ChildWindowFromPoint(POINT point) const;
  CWnd* ChildWindowFromPoint(POINT point, UINT nFlags) const;
  static CWnd* WindowFromPoint(POINT point);
  static CWnd* GetDesktopWindow();
  static CWnd* FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName);

  // ---- text and font
  void SetWindowText(LPCSTR lpszString);
  // nMaxCount includes the terminating null: a buffer of 8 receives at most 7 characters, and
  // longer text is cut off.
  int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  // The window does not take ownership of the font. The CFont must live as long as the window uses
  // it.
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;

  // ---- geometry
  void GetWindowRect(LPRECT lpRect) const;
  void GetClientRect(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  // Takes corners, where the form above takes width and height. For a child window the position is
  // relative to the parent's client area, while GetWindowRect answers screen coordinates, so
  // convert with the parent's ScreenToClient before passing one to the other.
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
  void BringWindowToTop();

  // ---- state
  BOOL ShowWindow(int nCmdShow);
  // Answers true only when the ancestors are visible too, so a child with WS_VISIBLE inside a
  // hidden parent counts as not visible.
  BOOL IsWindowVisible() const;
  BOOL IsWindowEnabled() const;
  // The result tells the earlier state, not success: nonzero when the window was disabled before
  // the call.
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsIconic() const;
  BOOL IsZoomed() const;

  // ---- painting
  void UpdateWindow();
  // Only marks the client area. WM_PAINT follows when the queue has nothing more urgent, and
  // several calls merge into one repaint; UpdateWindow forces the paint at once.
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
  void ValidateRect(LPCRECT lpRect);
  void ValidateRgn(CRgn* pRgn);
  // The default flags repaint before the call returns, because of RDW_UPDATENOW. RDW_ERASE has no
  // effect without RDW_INVALIDATE, so keep the two together when passing other flags.
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
  // For WM_PAINT handlers only, and each call needs its EndPaint. It also validates the update
  // region; a handler that neither does this nor calls the default processing gets WM_PAINT again
  // and again.
  CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
  void EndPaint(LPPAINTSTRUCT lpPaint);
  CDC* GetDC();
  CDC* GetWindowDC();
  // Pairs with GetDC and GetWindowDC. A context from BeginPaint goes back through EndPaint
  // instead.
  int ReleaseDC(CDC* pDC);
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);

  // ---- focus, capture, activation
  CWnd* SetFocus();
  // Focus, capture and active window belong to the calling thread's input state, so the getters
  // find nothing for a window of another thread. GetForegroundWindow is the one that looks across
  // the whole system.
  static CWnd* GetFocus();
  CWnd* SetCapture();
  static CWnd* GetCapture();
  CWnd* SetActiveWindow();
  static CWnd* GetActiveWindow();
  BOOL SetForegroundWindow();
  static CWnd* GetForegroundWindow();

  // ---- timers and messages
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
  // A WM_TIMER already in the queue is not removed, so OnTimer may still run once after the timer
  // is killed.
  BOOL KillTimer(UINT_PTR nIDEvent);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // Returns before the message is handled, so a pointer in wParam or lParam must stay valid until
  // then. SendMessage waits, and may point at locals.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const;

  // ---- dialog items
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SetDlgItemText(int nID, LPCSTR lpszString);
  int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
  int GetDlgItemText(int nID, CString& rString) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  // A result of 0 can mean the number zero or text that is no number. Only lpTrans tells them
  // apart.
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  // Answers 0 when no button of the range is checked, so 0 is not usable as a button id here.
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
  CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  // Applies the update-command-UI handlers of pTarget to the child controls.
  void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
  // TRUE moves the controls' values into the members, FALSE moves the members' values into the
  // controls. Both directions run through DoDataExchange, so one override serves both.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  // Naming the class inside the parameter list also declares it, so this header needs no other
  // declaration of CDataExchange.
  virtual void DoDataExchange(class CDataExchange* pDX);
  BOOL ExecuteDlgInit(LPCSTR lpszResourceName);

  // ---- menus and scroll bars
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* pMenu);
  void DrawMenuBar();
  // With bRevert TRUE the window's own copy of the system menu is discarded and the default one
  // returns, which loses items added earlier.
  CMenu* GetSystemMenu(BOOL bRevert) const;
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
  int GetScrollPos(int nBar) const;
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const;
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  // Gives positions in 32 bits, including the thumb position during tracking. The scroll messages
  // carry only 16 bits, so long ranges have to be read here.
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);

  // ---- control bars
  void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = reposDefault,
                      LPRECT lpRectParam = nullptr, LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);

  // ---- message handling
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // TRUE means the message has been consumed and must not be translated or dispatched any more.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Offers the message to the target window first and then to its parents, up to and including
  // hWndStop. A parent can thus act on keys meant for its children.
  static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // TRUE means handled, with the answer in *pResult. FALSE makes WindowProc go on to
  // DefWindowProc. An override that handles nothing itself must pass the call to its base class,
  // or the message maps stop working.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The low word of wParam is the command id and the high word the notification code. lParam is
  // the control's handle, or 0 when the command comes from a menu or an accelerator.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Runs on the control, not on the parent that received the message. TRUE means the control has
  // dealt with it and the parent's default processing is not needed.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Works from the message now being handled on the thread, so it makes sense only inside a
  // handler. The parent calls it with the handle of the child that is to see the message.
  static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
  BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);
  // Runs as the last step of OnNcDestroy, after the handle has been detached, so no window call is
  // possible here. It is the place for an object made with new to delete itself.
  virtual void PostNcDestroy();
  // The message being handled on this thread.
  static const MSG* GetCurrentMessage();
  // Calls the default processing of the message being handled.
  LRESULT Default();

  // ---- modal loops
  virtual int RunModalLoop(DWORD dwFlags = 0);
  virtual BOOL ContinueModal();
  // Supplies the value that RunModalLoop answers. The loop ends when control gets back to it, not
  // inside this call.
  virtual void EndModalLoop(int nResult);

  // ---- owner-drawn items of a window's own controls
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}

  // Bits from the WF_ set.
  UINT m_nFlags = 0;
  // Stays null for a window that was not subclassed.
  WNDPROC m_pfnSuper = nullptr;  // the procedure a subclassed window had
  HWND m_hWndOwner = nullptr;    // owner for routing, when not the parent
  // Starts at -1, so a dialog that uses -1 as a real result cannot be told from one that has set
  // none.
  int m_nModalResult = -1;

 protected:
  // ---- default handlers: each calls the default processing unless documented otherwise
  afx_msg int OnCreate(LPCREATESTRUCTA lpCreateStruct);
  // The answers differ from OnCreate: here FALSE stops the creation and TRUE lets it go on, while
  // OnCreate answers 0 to go on and -1 to stop.
  afx_msg BOOL OnNcCreate(LPCREATESTRUCTA lpCreateStruct);
  // The child windows still exist at this point. By OnNcDestroy they are gone.
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();  // detaches and calls PostNcDestroy
  // The default processing destroys the window, so an override that does not call the base keeps
  // it open.
  afx_msg void OnClose();
  afx_msg void OnPaint();
  afx_msg void OnNcPaint();
  // Nonzero says the background is erased. With zero the window stays marked for erasing, and the
  // next BeginPaint reports it in fErase.
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnMoving(UINT nSide, LPRECT lpRect);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  // The structure can be edited to change the coming move or size before it takes effect.
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  // The default processing of this message is what sends WM_SIZE and WM_MOVE. An override that
  // leaves out the base call also silences OnSize and OnMove.
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  // Sent only to windows whose class has CS_DBLCLKS. It replaces the second button-down, so the
  // sequence is down, up, double-click, up.
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
  // pt is in screen coordinates, unlike the point of the other client mouse handlers. zDelta
  // counts in units of 120 per notch and is negative when the wheel turns towards the user.
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  // Arrives only after a TrackMouseEvent request, and each request serves once, so it has to be
  // renewed when the mouse comes back.
  afx_msg void OnMouseLeave();
  afx_msg void OnMouseHover(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);  // reflects to the bar
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);  // reflects to the bar
  // The brush stays the property of the handler's side: Windows does not delete it. Keep it in a
  // member rather than creating one per call.
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);         // reflects to the control
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);   // reflects, menus
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);  // reflects, menus
  // Answers -1, 0 or 1 as the first item sorts before, equal to or after the second.
  afx_msg int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCompareItemStruct);  // reflects
  afx_msg void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDeleteItemStruct);     // reflects
  afx_msg void OnParentNotify(UINT message, LPARAM lParam);                          // reflects
  afx_msg void OnInitMenu(CMenu* pMenu);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
  afx_msg void OnEnterMenuLoop(BOOL bIsTrackPopupMenu);
  afx_msg void OnExitMenuLoop(BOOL bIsTrackPopupMenu);
  // pos is (-1, -1) when the menu is asked for from the keyboard. Choose a place inside the window
  // in that case.
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  // Windows uses the low four bits of nID itself, so compare nID & 0xFFF0 with the SC_ values.
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  // With bCalcValidRects FALSE, Windows passes a single RECT, so only rgrc[0] of the structure may
  // be used.
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg void OnNcRButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcRButtonUp(UINT nHitTest, CPoint point);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnCancelMode();
  afx_msg UINT OnGetDlgCode();
  // The new style can still be changed through lpStyleStruct here. In OnStyleChanged it is already
  // in force.
  afx_msg void OnStyleChanging(int nStyleType, LPSTYLESTRUCT lpStyleStruct);
  afx_msg void OnStyleChanged(int nStyleType, LPSTYLESTRUCT lpStyleStruct);
  afx_msg void OnSysColorChange();
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
  afx_msg void OnUpdateUIState(UINT nAction, UINT nUIElement);
  afx_msg void OnSetFont(CFont* pFont, BOOL bRedraw);

  DECLARE_MESSAGE_MAP()

 private:
  // The two procedures that bring messages in need the private m_bTemporary, so they are friends.
  friend LRESULT AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
  friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  // False by default, so an object the program makes itself does not count as one of FromHandle's
  // temporaries.
  bool m_bTemporary = false;
};

// ---- window-message entries with the framework's handler signatures -------------------
#define AFX_MSG_ENTRY(msg, type, member, ...) \
  {static_cast<UINT>(msg), 0, 0, 0, AfxSig_msg, AFX_THUNK_OF(type, member, __VA_ARGS__; return TRUE)},
// The short casts restore the sign that LOWORD and HIWORD drop. For lParam 0x0014FFF6 the result
// is (-10, 20); without the casts x would be 65526. Negative values are normal during mouse
// capture and on monitors left of or above the primary one.
#define AFX_LP_POINT(lp) CPoint(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)))

// In these entries p is the object, pmf the handler and c the message with its result. The cast to
// a fixed signature makes a handler with wrong parameters fail to compile, and the parentheses
// around the type keep its commas from splitting the macro arguments. Every entry ends in return
// TRUE, so the message counts as handled, and a handler that wants the default behaviour has to
// call it.
#define ON_WM_CREATE() AFX_MSG_ENTRY(WM_CREATE, (int (ThisClass::*)(LPCREATESTRUCTA)), OnCreate, \
  c.result = (p->*pmf)(reinterpret_cast<LPCREATESTRUCTA>(c.lParam)))
#define ON_WM_NCCREATE() AFX_MSG_ENTRY(WM_NCCREATE, (BOOL (ThisClass::*)(LPCREATESTRUCTA)), OnNcCreate, \
  c.result = (p->*pmf)(reinterpret_cast<LPCREATESTRUCTA>(c.lParam)))
// An entry whose handler answers void leaves c.result as it was, unless the entry sets it itself.
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, (void (ThisClass::*)()), OnDestroy, (p->*pmf)())
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, (void (ThisClass::*)()), OnNcDestroy, (p->*pmf)())
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, (void (ThisClass::*)()), OnClose, (p->*pmf)())
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, (void (ThisClass::*)()), OnPaint, (p->*pmf)())
#define ON_WM_NCPAINT() AFX_MSG_ENTRY(WM_NCPAINT, (void (ThisClass::*)()), OnNcPaint, (p->*pmf)())
#define ON_WM_ERASEBKGND() AFX_MSG_ENTRY(WM_ERASEBKGND, (BOOL (ThisClass::*)(CDC*)), OnEraseBkgnd, \
  c.result = (p->*pmf)(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam))))
#define ON_WM_SIZE() AFX_MSG_ENTRY(WM_SIZE, (void (ThisClass::*)(UINT, int, int)), OnSize, \
  (p->*pmf)(static_cast<UINT>(c.wParam), static_cast<short>(LOWORD(c.lParam)), static_cast<short>(HIWORD(c.lParam))))
// The handler edits the drag rectangle in place through the pointer in lParam. TRUE tells Windows
// that the message was processed.
#define ON_WM_SIZING() AFX_MSG_ENTRY(WM_SIZING, (void (ThisClass::*)(UINT, LPRECT)), OnSizing, \
  (p->*pmf)(static_cast<UINT>(c.wParam), reinterpret_cast<LPRECT>(c.lParam)); c.result = TRUE)
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, (void (ThisClass::*)(int, int)), OnMove, \
  (p->*pmf)(static_cast<short>(LOWORD(c.lParam)), static_cast<short>(HIWORD(c.lParam))))
#define ON_WM_MOVING() AFX_MSG_ENTRY(WM_MOVING, (void (ThisClass::*)(UINT, LPRECT)), OnMoving, \
  (p->*pmf)(static_cast<UINT>(c.wParam), reinterpret_cast<LPRECT>(c.lParam)); c.result = TRUE)
#define ON_WM_GETMINMAXINFO() AFX_MSG_ENTRY(WM_GETMINMAXINFO, (void (ThisClass::*)(MINMAXINFO*)), OnGetMinMaxInfo, \
  (p->*pmf)(reinterpret_cast<MINMAXINFO*>(c.lParam)))
#define ON_WM_WINDOWPOSCHANGING() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGING, (void (ThisClass::*)(WINDOWPOS*)), \
  OnWindowPosChanging, (p->*pmf)(reinterpret_cast<WINDOWPOS*>(c.lParam)))
#define ON_WM_WINDOWPOSCHANGED() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, (void (ThisClass::*)(WINDOWPOS*)), \
  OnWindowPosChanged, (p->*pmf)(reinterpret_cast<WINDOWPOS*>(c.lParam)))
#define ON_WM_SHOWWINDOW() AFX_MSG_ENTRY(WM_SHOWWINDOW, (void (ThisClass::*)(BOOL, UINT)), OnShowWindow, \
  (p->*pmf)(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)))
#define ON_WM_ENABLE() AFX_MSG_ENTRY(WM_ENABLE, (void (ThisClass::*)(BOOL)), OnEnable, \
  (p->*pmf)(static_cast<BOOL>(c.wParam)))
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, (void (ThisClass::*)(CWnd*)), OnSetFocus, \
  (p->*pmf)(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))
#define ON_WM_KILLFOCUS() AFX_MSG_ENTRY(WM_KILLFOCUS, (void (ThisClass::*)(CWnd*)), OnKillFocus, \
  (p->*pmf)(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))
// wParam carries two values: 0x00010001 gives state 1 (WA_ACTIVE) with bMinimized TRUE. lParam is
// the handle of the other window.
#define ON_WM_ACTIVATE() AFX_MSG_ENTRY(WM_ACTIVATE, (void (ThisClass::*)(UINT, CWnd*, BOOL)), OnActivate, \
  (p->*pmf)(LOWORD(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), HIWORD(c.wParam) != 0))
#define ON_WM_ACTIVATEAPP() AFX_MSG_ENTRY(WM_ACTIVATEAPP, (void (ThisClass::*)(BOOL, DWORD)), OnActivateApp, \
  (p->*pmf)(static_cast<BOOL>(c.wParam), static_cast<DWORD>(c.lParam)))
#define ON_WM_MOUSEACTIVATE() AFX_MSG_ENTRY(WM_MOUSEACTIVATE, (int (ThisClass::*)(CWnd*, UINT, UINT)), OnMouseActivate, \
  c.result = (p->*pmf)(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_NCACTIVATE() AFX_MSG_ENTRY(WM_NCACTIVATE, (BOOL (ThisClass::*)(BOOL)), OnNcActivate, \
  c.result = (p->*pmf)(static_cast<BOOL>(c.wParam)))
// LOWORD does not extend the sign, so a negative hit-test code such as HTERROR (-2) reaches the
// handler as 65534.
#define ON_WM_SETCURSOR() AFX_MSG_ENTRY(WM_SETCURSOR, (BOOL (ThisClass::*)(CWnd*, UINT, UINT)), OnSetCursor, \
  c.result = (p->*pmf)(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), LOWORD(c.lParam), HIWORD(c.lParam)))
// Shared by the client-area mouse messages: wParam holds the MK_ key and button bits, lParam the
// packed point.
#define AFX_MOUSE_ENTRY(msg, member) AFX_MSG_ENTRY(msg, (void (ThisClass::*)(UINT, CPoint)), member, \
  (p->*pmf)(static_cast<UINT>(c.wParam), AFX_LP_POINT(c.lParam)))
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_MBUTTONDBLCLK, OnMButtonDblClk)
#define ON_WM_MOUSEHOVER() AFX_MOUSE_ENTRY(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() AFX_MSG_ENTRY(WM_MOUSELEAVE, (void (ThisClass::*)()), OnMouseLeave, (p->*pmf)())
// Only the high word is signed: wParam 0xFF880008 gives zDelta -120 with MK_CONTROL in nFlags.
#define ON_WM_MOUSEWHEEL() AFX_MSG_ENTRY(WM_MOUSEWHEEL, (BOOL (ThisClass::*)(UINT, short, CPoint)), OnMouseWheel, \
  c.result = (p->*pmf)(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), AFX_LP_POINT(c.lParam)))
// The low word of lParam is the repeat count and the high word the flags. For 0x401E0001 the count
// is 1 and nFlags is 0x401E: scan code 0x1E with bit 14 set, so the key was already down and this
// is auto-repeat.
#define AFX_KEY_ENTRY(msg, member) AFX_MSG_ENTRY(msg, (void (ThisClass::*)(UINT, UINT, UINT)), member, \
  (p->*pmf)(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSCHAR() AFX_KEY_ENTRY(WM_SYSCHAR, OnSysChar)
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, (void (ThisClass::*)(UINT_PTR)), OnTimer, \
  (p->*pmf)(static_cast<UINT_PTR>(c.wParam)))
// nPos has only 16 bits: a thumb position of 70000 arrives as 4464, so take it from GetScrollInfo
// for longer ranges. reinterpret_cast also compiles where CScrollBar is merely declared. lParam is
// 0 when the message comes from the window's own scroll bar and not from a control.
#define ON_WM_HSCROLL() AFX_MSG_ENTRY(WM_HSCROLL, (void (ThisClass::*)(UINT, UINT, CScrollBar*)), OnHScroll, \
  (p->*pmf)(LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))))
#define ON_WM_VSCROLL() AFX_MSG_ENTRY(WM_VSCROLL, (void (ThisClass::*)(UINT, UINT, CScrollBar*)), OnVScroll, \
  (p->*pmf)(LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))))
// WM_CTLCOLOR stands for every WM_CTLCOLOR* message: lParam is an AFX_CTLCOLOR.
#define ON_WM_CTLCOLOR() AFX_MSG_ENTRY(WM_CTLCOLOR, (HBRUSH (ThisClass::*)(CDC*, CWnd*, UINT)), OnCtlColor, \
  { auto* cc = reinterpret_cast<AFX_CTLCOLOR*>(c.lParam); \
    c.result = reinterpret_cast<LRESULT>((p->*pmf)(CDC::FromHandle(cc->hDC), CWnd::FromHandle(cc->hWnd), cc->nCtlType)); })
// The handler answers void, so the entry itself reports TRUE, as Windows expects for a processed
// owner-draw message.
#define ON_WM_DRAWITEM() AFX_MSG_ENTRY(WM_DRAWITEM, (void (ThisClass::*)(int, LPDRAWITEMSTRUCT)), OnDrawItem, \
  (p->*pmf)(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)); c.result = TRUE)
#define ON_WM_MEASUREITEM() AFX_MSG_ENTRY(WM_MEASUREITEM, (void (ThisClass::*)(int, LPMEASUREITEMSTRUCT)), OnMeasureItem, \
  (p->*pmf)(static_cast<int>(c.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)); c.result = TRUE)
#define ON_WM_COMPAREITEM() AFX_MSG_ENTRY(WM_COMPAREITEM, (int (ThisClass::*)(int, LPCOMPAREITEMSTRUCT)), OnCompareItem, \
  c.result = (p->*pmf)(static_cast<int>(c.wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(c.lParam)))
#define ON_WM_DELETEITEM() AFX_MSG_ENTRY(WM_DELETEITEM, (void (ThisClass::*)(int, LPDELETEITEMSTRUCT)), OnDeleteItem, \
  (p->*pmf)(static_cast<int>(c.wParam), reinterpret_cast<LPDELETEITEMSTRUCT>(c.lParam)); c.result = TRUE)
#define ON_WM_PARENTNOTIFY() AFX_MSG_ENTRY(WM_PARENTNOTIFY, (void (ThisClass::*)(UINT, LPARAM)), OnParentNotify, \
  (p->*pmf)(static_cast<UINT>(c.wParam), c.lParam))
#define ON_WM_INITMENU() AFX_MSG_ENTRY(WM_INITMENU, (void (ThisClass::*)(CMenu*)), OnInitMenu, \
  (p->*pmf)(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam))))
// The low word of lParam is the position of the popup in its parent menu, and a nonzero high word
// marks the system menu.
#define ON_WM_INITMENUPOPUP() AFX_MSG_ENTRY(WM_INITMENUPOPUP, (void (ThisClass::*)(CMenu*, UINT, BOOL)), OnInitMenuPopup, \
  (p->*pmf)(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)), LOWORD(c.lParam), HIWORD(c.lParam) != 0))
// nFlags 0xFFFF together with a null menu handle means that the menu has closed. nItemID is a
// command id for a plain item but a position for one that opens a popup.
#define ON_WM_MENUSELECT() AFX_MSG_ENTRY(WM_MENUSELECT, (void (ThisClass::*)(UINT, UINT, HMENU)), OnMenuSelect, \
  (p->*pmf)(LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<HMENU>(c.lParam)))
#define ON_WM_MENUCHAR() AFX_MSG_ENTRY(WM_MENUCHAR, (LRESULT (ThisClass::*)(UINT, UINT, CMenu*)), OnMenuChar, \
  c.result = (p->*pmf)(LOWORD(c.wParam), HIWORD(c.wParam), CMenu::FromHandle(reinterpret_cast<HMENU>(c.lParam))))
#define ON_WM_ENTERMENULOOP() AFX_MSG_ENTRY(WM_ENTERMENULOOP, (void (ThisClass::*)(BOOL)), OnEnterMenuLoop, \
  (p->*pmf)(static_cast<BOOL>(c.wParam)))
#define ON_WM_EXITMENULOOP() AFX_MSG_ENTRY(WM_EXITMENULOOP, (void (ThisClass::*)(BOOL)), OnExitMenuLoop, \
  (p->*pmf)(static_cast<BOOL>(c.wParam)))
// The sign-extending point macro is what turns the keyboard's lParam of -1 into (-1, -1).
#define ON_WM_CONTEXTMENU() AFX_MSG_ENTRY(WM_CONTEXTMENU, (void (ThisClass::*)(CWnd*, CPoint)), OnContextMenu, \
  (p->*pmf)(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), AFX_LP_POINT(c.lParam)))
#define ON_WM_SYSCOMMAND() AFX_MSG_ENTRY(WM_SYSCOMMAND, (void (ThisClass::*)(UINT, LPARAM)), OnSysCommand, \
  (p->*pmf)(static_cast<UINT>(c.wParam), c.lParam))
#define ON_WM_NCHITTEST() AFX_MSG_ENTRY(WM_NCHITTEST, (LRESULT (ThisClass::*)(CPoint)), OnNcHitTest, \
  c.result = (p->*pmf)(AFX_LP_POINT(c.lParam)))
#define ON_WM_NCCALCSIZE() AFX_MSG_ENTRY(WM_NCCALCSIZE, (void (ThisClass::*)(BOOL, NCCALCSIZE_PARAMS*)), OnNcCalcSize, \
  (p->*pmf)(static_cast<BOOL>(c.wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(c.lParam)))
// Expands to the same text as AFX_MOUSE_ENTRY, but the values mean something else: wParam is a
// hit-test code and the point is in screen coordinates.
#define AFX_NCMOUSE_ENTRY(msg, member) AFX_MSG_ENTRY(msg, (void (ThisClass::*)(UINT, CPoint)), member, \
  (p->*pmf)(static_cast<UINT>(c.wParam), AFX_LP_POINT(c.lParam)))
#define ON_WM_NCMOUSEMOVE() AFX_NCMOUSE_ENTRY(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() AFX_NCMOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_NCMOUSE_ENTRY(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_NCMOUSE_ENTRY(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() AFX_NCMOUSE_ENTRY(WM_NCRBUTTONDOWN, OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP() AFX_NCMOUSE_ENTRY(WM_NCRBUTTONUP, OnNcRButtonUp)
#define ON_WM_CAPTURECHANGED() AFX_MSG_ENTRY(WM_CAPTURECHANGED, (void (ThisClass::*)(CWnd*)), OnCaptureChanged, \
  (p->*pmf)(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))))
#define ON_WM_CANCELMODE() AFX_MSG_ENTRY(WM_CANCELMODE, (void (ThisClass::*)()), OnCancelMode, (p->*pmf)())
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, (UINT (ThisClass::*)()), OnGetDlgCode, c.result = (p->*pmf)())
#define ON_WM_STYLECHANGING() AFX_MSG_ENTRY(WM_STYLECHANGING, (void (ThisClass::*)(int, LPSTYLESTRUCT)), OnStyleChanging, \
  (p->*pmf)(static_cast<int>(c.wParam), reinterpret_cast<LPSTYLESTRUCT>(c.lParam)))
#define ON_WM_STYLECHANGED() AFX_MSG_ENTRY(WM_STYLECHANGED, (void (ThisClass::*)(int, LPSTYLESTRUCT)), OnStyleChanged, \
  (p->*pmf)(static_cast<int>(c.wParam), reinterpret_cast<LPSTYLESTRUCT>(c.lParam)))
#define ON_WM_SYSCOLORCHANGE() AFX_MSG_ENTRY(WM_SYSCOLORCHANGE, (void (ThisClass::*)()), OnSysColorChange, (p->*pmf)())
#define ON_WM_ENTERIDLE() AFX_MSG_ENTRY(WM_ENTERIDLE, (void (ThisClass::*)(UINT, CWnd*)), OnEnterIdle, \
  (p->*pmf)(static_cast<UINT>(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))))
#define ON_WM_UPDATEUISTATE() AFX_MSG_ENTRY(WM_UPDATEUISTATE, (void (ThisClass::*)(UINT, UINT)), OnUpdateUIState, \
  (p->*pmf)(LOWORD(c.wParam), HIWORD(c.wParam)))

// Reflected window messages, handled by the control that sent them to its parent.
#define ON_WM_CTLCOLOR_REFLECT() AFX_MSG_ENTRY(WM_CTLCOLOR + WM_REFLECT_BASE, (HBRUSH (ThisClass::*)(CDC*, UINT)), CtlColor, \
  { auto* cc = reinterpret_cast<AFX_CTLCOLOR*>(c.lParam); \
    c.result = reinterpret_cast<LRESULT>((p->*pmf)(CDC::FromHandle(cc->hDC), cc->nCtlType)); })
// Adding WM_REFLECT_BASE keeps a message reflected from the parent apart from the same message
// sent to the control as a parent itself. DrawItem is already virtual in CWnd, so overriding it is
// enough for a control whose map has this entry.
#define ON_WM_DRAWITEM_REFLECT() AFX_MSG_ENTRY(WM_DRAWITEM + WM_REFLECT_BASE, (void (ThisClass::*)(LPDRAWITEMSTRUCT)), DrawItem, \
  (p->*pmf)(reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)); c.result = TRUE)
// CWnd declares no MeasureItem, nor CompareItem, DeleteItem, HScroll, VScroll or ParentNotify. The
// class using these entries must declare the member with exactly this signature.
#define ON_WM_MEASUREITEM_REFLECT() AFX_MSG_ENTRY(WM_MEASUREITEM + WM_REFLECT_BASE, (void (ThisClass::*)(LPMEASUREITEMSTRUCT)), \
  MeasureItem, (p->*pmf)(reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)); c.result = TRUE)
#define ON_WM_COMPAREITEM_REFLECT() AFX_MSG_ENTRY(WM_COMPAREITEM + WM_REFLECT_BASE, (int (ThisClass::*)(LPCOMPAREITEMSTRUCT)), \
  CompareItem, c.result = (p->*pmf)(reinterpret_cast<LPCOMPAREITEMSTRUCT>(c.lParam)))
#define ON_WM_DELETEITEM_REFLECT() AFX_MSG_ENTRY(WM_DELETEITEM + WM_REFLECT_BASE, (void (ThisClass::*)(LPDELETEITEMSTRUCT)), \
  DeleteItem, (p->*pmf)(reinterpret_cast<LPDELETEITEMSTRUCT>(c.lParam)); c.result = TRUE)
// There is no scroll bar parameter, since the object that handles the reflected message is the
// scroll bar.
#define ON_WM_HSCROLL_REFLECT() AFX_MSG_ENTRY(WM_HSCROLL + WM_REFLECT_BASE, (void (ThisClass::*)(UINT, UINT)), HScroll, \
  (p->*pmf)(LOWORD(c.wParam), HIWORD(c.wParam)))
#define ON_WM_VSCROLL_REFLECT() AFX_MSG_ENTRY(WM_VSCROLL + WM_REFLECT_BASE, (void (ThisClass::*)(UINT, UINT)), VScroll, \
  (p->*pmf)(LOWORD(c.wParam), HIWORD(c.wParam)))
#define ON_WM_PARENTNOTIFY_REFLECT() AFX_MSG_ENTRY(WM_PARENTNOTIFY + WM_REFLECT_BASE, (void (ThisClass::*)(UINT, LPARAM)), \
  ParentNotify, (p->*pmf)(static_cast<UINT>(c.wParam), c.lParam))

// Control notifications through WM_COMMAND.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// A button sends this and the two focus notifications only when it has the BS_NOTIFY style.
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
// Sent after the new text is displayed, while EN_UPDATE comes before the redraw. Setting the text
// of a single-line edit from code sends it too, so a handler that does this is entered again.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
// Sent when the user changes the selection, not when code sets it with CB_SETCURSEL.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// List boxes send these only with the LBS_NOTIFY style. Codes are unique only per kind of control
// (LBN_SELCHANGE and CBN_SELCHANGE are both 1), so the id decides which control is meant and a
// macro of the wrong family goes unnoticed.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
// A static control sends its notifications only with the SS_NOTIFY style.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
