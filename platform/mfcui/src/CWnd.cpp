// CWnd: the window procedure and creation hook, the permanent and temporary handle maps,
// creation and destruction, styles and the window tree, message handling (commands,
// notifications, reflection, pre-translation) and modal loops. Its wrappers of the window
// calls are in CWndCalls.cpp, its default message handlers in CWndHandlers.cpp.
#include <mfcui/CFrameWnd.h>
#include <mfcui/CMenu.h>
#include <mfcui/CWnd.h>
#include <mfcui/Controls.h>
#include <mfcui/CWinApp.h>

#include "MfcInternal.h"

#include <mfc/ModuleState.h>

#include <cstdio>
#include <strings.h>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace {

// A local static is made at its first use, so the lock and the map are ready even for objects
// constructed during static initialization.
std::mutex& MapLock() {
  static std::mutex lock;
  return lock;
}
// Shared by all threads and used only with MapLock held. Temporary objects are kept per thread in
// afx::State() instead.
std::unordered_map<HWND, CWnd*>& PermanentWnds() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

// Saves and restores the thread's current message around a nested handler.
class CurrentMessage {
 public:
  // The old message is copied before its fields are overwritten. The time and the cursor position
  // are not set here, so they keep their earlier values.
  CurrentMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) : m_saved(afx::State().lastSent) {
    MSG& m = afx::State().lastSent;
    m.hwnd = hWnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
  }
  // After a nested send, Default and reflection in the outer handler find the outer message again.
  ~CurrentMessage() { afx::State().lastSent = m_saved; }

 private:
  MSG m_saved;
};

}  // namespace

// Each thread has its own current message, creation hook and temporary objects, so these need no
// lock.
afx::ThreadState& afx::State() {
  thread_local ThreadState state;
  return state;
}

void afx::MapPermanent(HWND hWnd, CWnd* pWnd) {
  std::lock_guard<std::mutex> guard(MapLock());
  // An entry already there for the handle is replaced, so the last object attached is the one
  // found.
  PermanentWnds()[hWnd] = pWnd;
}

void afx::UnmapPermanent(HWND hWnd) {
  std::lock_guard<std::mutex> guard(MapLock());
  PermanentWnds().erase(hWnd);
}

// ---- window procedure and creation hook ---------------------------------------------

void AfxHookWindowCreate(CWnd* pWnd) { afx::State().pWndInit = pWnd; }

// TRUE means AfxWndProc has already taken the hooked object. Clearing the hook in the other case
// keeps the object from being tied to the next window made on this thread.
BOOL AfxUnhookWindowCreate() {
  afx::ThreadState& st = afx::State();
  if (st.pWndInit) {
    st.pWndInit = nullptr;
    return FALSE;  // the hook never saw the window
  }
  return TRUE;
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // Records the message for Default and ReflectLastMsg, which take no message arguments. The
  // recorder is on the stack, so restoring it does not need pWnd.
  CurrentMessage current(hWnd, nMsg, wParam, lParam);
  // The object may be deleted by this message (WM_NCDESTROY -> PostNcDestroy): nothing
  // touches it after WindowProc.
  return pWnd->WindowProc(nMsg, wParam, lParam);
}

LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (!pWnd) {
    afx::ThreadState& st = afx::State();
    // Only a window's first messages (before WM_NCCREATE, or it) can be those of the window
    // CWnd::CreateEx is making; any other window without an object gets the default.
    if (!st.pWndInit || (nMsg != WM_GETMINMAXINFO && nMsg != WM_NCCREATE)) {
      return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    }
    // The first message of a window being created by CWnd::CreateEx of our class.
    pWnd = st.pWndInit;
    // Cleared before any code of the object runs, so that a window made from PreSubclassWindow or
    // WM_CREATE can hook its own object.
    st.pWndInit = nullptr;
    // Enters the window in the permanent map, so its later messages find the object directly.
    pWnd->Attach(hWnd);
    pWnd->PreSubclassWindow();
  }
  return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  static std::mutex lock;
  static std::set<std::string> names;  // names stay valid for the callers
  // The name is made from all four arguments, so equal arguments share one class. The default
  // class of PreCreateWindow has the styles 8, 2 and 1, and its name starts with Afx:b:.
  char name[96];
  std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
  // Held from the lookup to the insert, so two threads asking for the same class do not both
  // register it.
  std::lock_guard<std::mutex> guard(lock);
  auto it = names.find(name);
  if (it != names.end()) return it->c_str();
  WNDCLASSA wc{};
  wc.style = nClassStyle;
  wc.lpfnWndProc = AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.hIcon = hIcon;
  wc.lpszClassName = name;
  WNDCLASSA existing{};
  // A class of this name that is already registered is accepted as it is; null is returned only
  // when a needed registration fails.
  if (!::GetClassInfoA(wc.hInstance, name, &existing) && !::RegisterClassA(&wc)) return nullptr;
  return names.insert(name).first->c_str();
}

// ---- CWnd ---------------------------------------------------------------------------

HWND AfxGetSafeHwnd(const CWnd* pWnd) { return pWnd ? pWnd->m_hWnd : nullptr; }

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;
// Wraps a handle without entering it in the map. The temporary mark makes the destructor leave the
// window alone, which the wnd constants above and GetDescendantWindow rely on.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd), m_bTemporary(true) {}

CWnd::~CWnd() {
  if (m_bTemporary) return;
  // Only the object the map gives for the handle destroys the window. In this destructor virtual
  // calls reach CWnd's own versions, so a derived class that wants its handlers to run must
  // destroy the window earlier.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    // An object going away with its window still alive takes the window with it.
    DestroyWindow();
    // A map entry left behind would point to a destroyed object.
    if (m_hWnd) Detach();
  }
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
  ON_WM_CTLCOLOR()
  ON_WM_COMPAREITEM()
  ON_WM_DELETEITEM()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_PARENTNOTIFY()
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  std::lock_guard<std::mutex> guard(MapLock());
  auto it = PermanentWnds().find(hWnd);
  return it == PermanentWnds().end() ? nullptr : it->second;
}

namespace {
// A temporary object of the framework class that matches the window's class, so that
// the usual cast of GetDlgItem's answer to the control's class points to such an object.
std::unique_ptr<CWnd> MakeTemporary(HWND hWnd) {
  // Starts empty, so a failed GetClassNameA leads to a plain CWnd.
  char name[64] = {};
  ::GetClassNameA(hWnd, name, sizeof name);
  std::unique_ptr<CWnd> wnd;
  // Window class names ignore case, hence strcasecmp. The whole name must match, so a class
  // derived from a control under another name gets a plain CWnd.
  if (!strcasecmp(name, "Button")) wnd = std::make_unique<CButton>();
  else if (!strcasecmp(name, "Edit")) wnd = std::make_unique<CEdit>();
  else if (!strcasecmp(name, "ComboBox")) wnd = std::make_unique<CComboBox>();
  else if (!strcasecmp(name, "ListBox")) wnd = std::make_unique<CListBox>();
  else if (!strcasecmp(name, "Static")) wnd = std::make_unique<CStatic>();
  else if (!strcasecmp(name, "ScrollBar")) wnd = std::make_unique<CScrollBar>();
  else if (!strcasecmp(name, TRACKBAR_CLASSA)) wnd = std::make_unique<CSliderCtrl>();
  else if (!strcasecmp(name, PROGRESS_CLASSA)) wnd = std::make_unique<CProgressCtrl>();
  else if (!strcasecmp(name, UPDOWN_CLASSA)) wnd = std::make_unique<CSpinButtonCtrl>();
  else if (!strcasecmp(name, TOOLTIPS_CLASSA)) wnd = std::make_unique<CToolTipCtrl>();
  else if (!strcasecmp(name, WC_LISTVIEWA)) wnd = std::make_unique<CListCtrl>();
  else if (!strcasecmp(name, WC_TREEVIEWA)) wnd = std::make_unique<CTreeCtrl>();
  else wnd = std::make_unique<CWnd>();
  // Set directly, because Attach would put the object into the permanent map.
  wnd->m_hWnd = hWnd;
  return wnd;
}
}  // namespace

// Looks in the permanent map, then among the thread's temporary objects, and makes one if both
// have none, so only a null handle gives null. A temporary object is valid until DeleteTempMap
// runs in idle time.
CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* p = FromHandlePermanent(hWnd)) return p;
  // Indexing adds an empty slot for a new handle, which is filled through the reference. A second
  // call for the same handle finds the same object.
  auto& slot = afx::State().tempWnds[hWnd];
  if (!slot) {
    slot = MakeTemporary(hWnd);
    slot->m_bTemporary = true;
  }
  return slot.get();
}

void CWnd::DeleteTempMap() {
  auto& temps = afx::State().tempWnds;
  // The handles are cleared first, so the destructors have no window to act on.
  for (auto& [h, w] : temps) w->m_hWnd = nullptr;
  temps.clear();
}

// Fails for a null handle and for an object that already has a window. Afterwards the object is
// permanent, and its destructor will destroy the window unless Detach is called first.
BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew || m_hWnd) return FALSE;
  m_hWnd = hWndNew;
  m_bTemporary = false;
  afx::MapPermanent(hWndNew, this);
  // A temporary object of the same handle is no longer answered.
  afx::State().tempWnds.erase(hWndNew);
  return TRUE;
}

// The window lives on with its procedure unchanged; UnsubclassWindow also puts the former
// procedure back.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    std::lock_guard<std::mutex> guard(MapLock());
    auto it = PermanentWnds().find(h);
    // Removed only when the entry is this object's own, so another object attached to the same
    // handle since then stays mapped.
    if (it != PermanentWnds().end() && it->second == this) PermanentWnds().erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

void CWnd::PreSubclassWindow() {}

// The object is mapped before the procedure is changed, because AfxWndProc looks it up for the
// first message that arrives.
BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  const auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // Zero means the procedure was not changed, so the attachment is undone and the object can be
  // used again.
  if (!old) {
    Detach();
    return FALSE;
  }
  // A window that already had AfxWndProc has no former procedure to pass messages to. Storing
  // AfxWndProc here would make DefWindowProc call back into itself without end.
  if (old != &AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

// The parent must be an object with a window. FALSE is also the answer when the dialog has no
// control with this ID.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND hWndControl = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
  if (!hWndControl) return FALSE;
  return SubclassWindow(hWndControl);
}

HWND CWnd::UnsubclassWindow() {
  if (m_pfnSuper) {
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    // The procedure goes back while m_hWnd is still set, since Detach clears the handle.
    m_pfnSuper = nullptr;
  }
  return Detach();
}

// ---- creation ---------------------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  // Applies only when the caller named no class: it gives double clicks, a full redraw on resizing
  // and the arrow cursor. An override that returns FALSE cancels the creation.
  if (!cs.lpszClass) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW));
  }
  return TRUE;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
  // WS_CHILD is always added, and the ID travels in the menu argument, where a child window has
  // its control ID. The corners become sizes: left 10 and right 110 give a width of 100.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, AfxGetSafeHwnd(pParentWnd),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, AfxGetSafeHwnd(pParentWnd),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  if (m_hWnd) return FALSE;  // already created
  CREATESTRUCTA cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = static_cast<LONG>(dwStyle);
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  // No window will send WM_NCDESTROY here, so PostNcDestroy is called directly. A class that
  // deletes itself there is gone when FALSE is returned.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  // Windows of the framework's classes are taken at their first message; those of other
  // classes (the standard controls) right after they are made.
  WNDCLASSA info{};
  // A class found neither in the module nor in the system also counts as ours: the creation then
  // fails, the hook is still set, and PostNcDestroy runs below.
  const bool ours = !(::GetClassInfoA(cs.hInstance, cs.lpszClass, &info) || ::GetClassInfoA(nullptr, cs.lpszClass, &info)) ||
                    info.lpfnWndProc == &AfxWndProc;
  if (ours) AfxHookWindowCreate(this);
  HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // FALSE for a class of another procedure, which leads to SubclassWindow further down.
  const BOOL hooked = ours ? AfxUnhookWindowCreate() : FALSE;
  if (!hWnd) {
    // A window that failed in its own WM_CREATE has been destroyed (and detached).
    if (!hooked) PostNcDestroy();
    return FALSE;
  }
  if (!hooked) {
    // A class with its own procedure (a standard control): the object takes the window
    // over now, so its map sees every later message.
    if (!SubclassWindow(hWnd)) return FALSE;
  }
  return m_hWnd == hWnd;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND h = m_hWnd;
  // Found out before the call, because destruction removes the map entry and PostNcDestroy may
  // delete the object. After a permanent window is destroyed no member is touched.
  const bool permanent = FromHandlePermanent(h) == this;
  const BOOL result = ::DestroyWindow(h);
  // A window that was not ours to track (temporary object) just forgets its handle.
  if (!permanent) m_hWnd = nullptr;
  return result;
}

// Grows the client rectangle in place to the window's full size. The menu counts only for a window
// without WS_CHILD, since a child has a control ID in that place.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT) {
  ::AdjustWindowRectEx(lpClientRect, GetStyle(), ::GetMenu(m_hWnd) != nullptr && !(GetStyle() & WS_CHILD),
                       GetExStyle());
}

// The place for an override to delete the object. CreateEx also calls it when no window comes
// about.
void CWnd::PostNcDestroy() {}

// ---- styles and tree ----------------------------------------------------------------

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  const DWORD style = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_STYLE));
  // Bits are removed before others are added, so a bit in both sets ends up set. Style 6 with 2
  // removed and 1 added gives 5.
  const DWORD newStyle = (style & ~dwRemove) | dwAdd;
  // FALSE means that there was nothing to change.
  if (style == newStyle) return FALSE;
  ::SetWindowLongA(hWnd, GWL_STYLE, static_cast<LONG>(newStyle));
  // The position and size arguments are ignored because of the fixed flags. The call is there for
  // the caller's own flags, such as SWP_FRAMECHANGED, which makes the frame be worked out anew.
  if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  const DWORD style = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_EXSTYLE));
  const DWORD newStyle = (style & ~dwRemove) | dwAdd;
  if (style == newStyle) return FALSE;
  ::SetWindowLongA(hWnd, GWL_EXSTYLE, static_cast<LONG>(newStyle));
  if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

// An owner handle set in the object goes before the window's parent.
CWnd* CWnd::GetOwner() const {
  if (m_hWndOwner) return FromHandle(m_hWndOwner);
  return GetParent();
}

CWnd* CWnd::GetParent() const {
  if (!::IsWindow(m_hWnd)) return nullptr;
  // The system call gives the owner for a popup window, so the answer need not be a window this
  // one lies in.
  return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent) { return FromHandle(::SetParent(m_hWnd, AfxGetSafeHwnd(pWndNewParent))); }

// Starts at the parent, so a frame window does not answer with itself.
CFrameWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  for (CWnd* p = GetParent(); p; p = p->GetParent()) {
    if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(p);
  }
  return nullptr;
}

// Starts with this window when it is a frame, then climbs from frame to frame until no other is
// above. Null means there is no frame at all.
CFrameWnd* CWnd::GetTopLevelFrame() const {
  if (!m_hWnd) return nullptr;
  CWnd* self = const_cast<CWnd*>(this);
  CFrameWnd* frame = self->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(self) : GetParentFrame();
  while (frame) {
    CFrameWnd* up = frame->GetParentFrame();
    if (!up) break;
    frame = up;
  }
  return frame;
}

// The WS_CHILD test ends the climb at the first window that is not a child. Without it the walk
// would go on from a popup to its owner.
CWnd* CWnd::GetTopLevelParent() const {
  if (!m_hWnd) return nullptr;
  HWND h = m_hWnd;
  for (HWND parent; (parent = ::GetParent(h)) != nullptr && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD);) h = parent;
  return FromHandle(h);
}

// Follows owners only. A child window has none and so answers with itself.
CWnd* CWnd::GetTopLevelOwner() const {
  if (!m_hWnd) return nullptr;
  HWND h = m_hWnd;
  for (HWND owner; (owner = ::GetWindow(h, GW_OWNER)) != nullptr;) h = owner;
  return FromHandle(h);
}

CWnd* CWnd::GetParentOwner() const {
  if (!m_hWnd) return nullptr;
  HWND h = m_hWnd;
  for (HWND parent; (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) && (parent = ::GetParent(h)) != nullptr;) h = parent;
  return FromHandle(h);
}

int CWnd::GetDlgCtrlID() const { return static_cast<int>(::GetWindowLongPtrA(m_hWnd, GWLP_ID)); }
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID)); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }

// Looks through all direct children before going deeper, so a direct child wins over a deeper
// window with the same ID. With bOnlyPerm a match without a permanent object is passed over and
// the search goes on.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (static_cast<int>(::GetWindowLongPtrA(child, GWLP_ID)) == nID) {
      if (!bOnlyPerm) return FromHandle(child);
      if (CWnd* p = FromHandlePermanent(child)) return p;
    }
  }
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // A wrapper on the stack keeps the search from filling the temporary map with every window it
    // passes. The result comes from a map and never points to this wrapper.
    CWnd temp(child);
    CWnd* found = temp.GetDescendantWindow(nID, bOnlyPerm);
    temp.m_hWnd = nullptr;
    if (found) return found;
  }
  return nullptr;
}

namespace {
void SendToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  // The children are collected first: a handler may create or destroy windows.
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  for (HWND child : children) {
    // The handler of an earlier sibling may have destroyed this one.
    if (!::IsWindow(child)) continue;
    if (bOnlyPerm) {
      // The object is called directly. A window without one gets no message, but its own children
      // are still visited.
      if (CWnd* p = CWnd::FromHandlePermanent(child)) AfxCallWndProc(p, child, message, wParam, lParam);
    } else {
      ::SendMessageA(child, message, wParam, lParam);
    }
    // Tested again, because the message itself may have destroyed the child.
    if (bDeep && ::IsWindow(child)) SendToDescendants(child, message, wParam, lParam, bDeep, bOnlyPerm);
  }
}
}  // namespace

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

BOOL CWnd::IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, AfxGetSafeHwnd(pWnd)); }
// In these wrappers a null handle from the system becomes a null pointer, so the caller can test
// for no such window.
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }
CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
CWnd* CWnd::ChildWindowFromPoint(POINT point, UINT nFlags) const {
  return FromHandle(::ChildWindowFromPointEx(m_hWnd, point, nFlags));
}
CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* CWnd::FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName) {
  return FromHandle(::FindWindowA(lpszClassName, lpszWindowName));
}

// ---- message handling --------------------------------------------------------------------

const MSG* CWnd::GetCurrentMessage() { return &afx::State().lastSent; }

// Passes on the message as it was recorded, not arguments the handler has changed. It is
// meaningful only inside a handler reached through AfxCallWndProc.
LRESULT CWnd::Default() {
  const MSG& m = afx::State().lastSent;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A subclassed window, such as a standard control, gets its behaviour from its former procedure;
  // the system default would not draw or run it.
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

// WM_COMMAND and WM_NOTIFY go to their own routes, and other messages are looked up in the message
// map. FALSE makes WindowProc call the default procedure.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT result = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr || !hdr->hwndFrom || !OnNotify(wParam, lParam, &result)) return FALSE;
    if (pResult) *pResult = result;
    return TRUE;
  }
  // Every WM_CTLCOLOR* goes to the one WM_CTLCOLOR entry.
  AFX_MSGCALL call;
  AFX_CTLCOLOR ctl{};
  call.message = message;
  call.wParam = wParam;
  call.lParam = lParam;
  UINT lookup = message;
  // These messages are numbered in a row, so the difference from the first gives the control type:
  // WM_CTLCOLORSTATIC gives 6, which is CTLCOLOR_STATIC. The handler gets the address of a local
  // structure and must not keep it.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    ctl.hDC = reinterpret_cast<HDC>(wParam);
    ctl.hWnd = reinterpret_cast<HWND>(lParam);
    ctl.nCtlType = message - WM_CTLCOLORMSGBOX;
    lookup = WM_CTLCOLOR;
    call.lParam = reinterpret_cast<LPARAM>(&ctl);
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), lookup, 0, 0);
  if (!e) return FALSE;
  // A handler can decline by returning FALSE, and the message then goes to the default procedure
  // as if there were no entry.
  if (!e->pfn(this, call)) return FALSE;
  if (pResult) *pResult = call.result;
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  if (!hWndCtrl) {
    // A menu item or accelerator: refused when its update handler disables it now.
    if (nID == 0) return FALSE;
    CTestCmdUI state;
    state.m_nID = nID;
    // The command's update handler runs on a test object, so the state is the one of this moment
    // and not that of the last idle update.
    OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
    // TRUE reports the command as dealt with, so a disabled one does nothing, even from its
    // accelerator.
    if (!state.m_bEnabled) return TRUE;
    // The high word is 0 for a menu item and 1 for an accelerator. Both become CN_COMMAND, so one
    // map entry serves them.
    nCode = CN_COMMAND;
  } else {
    // Notifications sent while UpdateData runs are ignored.
    if (m_hWnd && afx::State().hLockoutNotifyWindow == m_hWnd) return TRUE;
    // The control may handle its own notification (reflection).
    if (ReflectLastMsg(hWndCtrl)) return TRUE;
    if (nID == 0) return FALSE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  HWND hWndCtrl = hdr->hwndFrom;
  const UINT nID = static_cast<UINT>(hdr->idFrom);
  const int nCode = static_cast<int>(hdr->code);
  // While UpdateData runs, the notification is swallowed before the control or the map sees it.
  if (m_hWnd && afx::State().hLockoutNotifyWindow == m_hWnd) return TRUE;
  if (ReflectLastMsg(hWndCtrl, pResult)) return TRUE;
  AFX_NOTIFY notify{pResult, hdr};
  // The message number in the high word keeps these codes apart from those of WM_COMMAND.
  // NM_CLICK, which is -2, becomes 0x004EFFFE.
  return OnCmdMsg(nID, MAKELONG(static_cast<WORD>(nCode), WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Runs on the control with a message that was sent to its parent. FALSE gives the message back to
// the parent's own handling.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
      // The added base gives reflected messages numbers of their own, so a control can tell them
      // from the same message sent to itself.
      return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_COMMAND: {
      const int nCode = HIWORD(wParam);
      // The ID is 0 because a control handles its own notifications whatever ID it has in the
      // parent.
      if (CWnd::OnCmdMsg(0, MAKELONG(static_cast<WORD>(nCode), WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr)) {
        if (pResult) *pResult = 1;
        return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      LRESULT dummy = 0;
      // The dummy gives the handler a place for its result even when the caller wants none.
      AFX_NOTIFY notify{pResult ? pResult : &dummy, hdr};
      return CWnd::OnCmdMsg(0, MAKELONG(static_cast<WORD>(hdr->code), WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    default:
      break;
  }
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    AFX_CTLCOLOR ctl{m_hWnd, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
    if (!e) return FALSE;
    AFX_MSGCALL call;
    call.message = WM_REFLECT_BASE + WM_CTLCOLOR;
    call.lParam = reinterpret_cast<LPARAM>(&ctl);
    if (!e->pfn(this, call)) return FALSE;
    // A null brush means the control declined: the parent's answer stands.
    if (call.result == 0) return FALSE;
    if (pResult) *pResult = call.result;
    return TRUE;
  }
  return FALSE;
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  // Only a permanent object can have handlers of its own, so for other controls the parent goes on
  // at once.
  CWnd* pWnd = FromHandlePermanent(hWndChild);
  if (!pWnd) return FALSE;
  return pWnd->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  // The recorded message is still the parent's here, so this must be called while the parent is
  // handling it.
  const MSG& m = afx::State().lastSent;
  return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Asks the message's window first and then its parents, hWndStop included, until one consumes the
// message. Windows without a permanent object are passed over, and a message without a window asks
// nobody.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
    if (CWnd* pWnd = FromHandlePermanent(h)) {
      if (pWnd->PreTranslateMessage(pMsg)) return TRUE;
    }
    if (h == hWndStop) break;
  }
  return FALSE;
}

// ---- modal loops ---------------------------------------------------------------------------

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

// Ends the loop but neither hides nor destroys the window. A second call replaces the result
// without posting again.
void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
  }
}

int CWnd::RunModalLoop(DWORD dwFlags) {
  m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
  // Kept in a local, because m_hWnd is cleared when the window goes and the loop still has to test
  // the handle.
  HWND hWnd = m_hWnd;
  // A hidden window is shown only when the queue is first empty, so the messages waiting at the
  // start are handled before it appears.
  bool showPending = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND hWndParent = ::GetParent(m_hWnd);
  MSG msg{};
  bool idle = true;
  LONG idleCount = 0;
  while (ContinueModal() && ::IsWindow(hWnd)) {
    while (idle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (showPending) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        showPending = false;
      }
      // The count is 0 only in the first round, so the parent is told once per idle period.
      if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && idleCount == 0) {
        ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hWnd));
      }
      // WM_KICKIDLE carries the counts 0, 1, 2 and so on until it is answered with zero. With
      // MLF_NOKICKIDLE it is not sent, and idle time ends after one round.
      if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++)) idle = false;
      // A handler of the messages just sent may have called EndModalLoop; waiting for another
      // message would then be wrong.
      if (!ContinueModal()) break;
    }
    if (!ContinueModal() || !::IsWindow(hWnd)) break;
    // WM_QUIT has been taken from the queue here, so it is posted again for the outer loop to end
    // as well.
    if (!::GetMessageA(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // The application's pre-translation chain sees the message first (dialog keys).
    if (!AfxPreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    // Unlike CWinThread::IsIdleMessage, this lets no WM_MOUSEMOVE restart the idle work, even one
    // to a new place.
    if (msg.message != WM_MOUSEMOVE && msg.message != WM_PAINT && msg.message != 0x0118) {
      idle = true;
      idleCount = 0;
    }
  }
  m_nFlags &= ~WF_MODALLOOP;
  return m_nModalResult;
}
