// CWnd's default message handlers: each passes its message to Default(), the owner-drawn
// menu and control items go to the menu or control, reflected messages to the child.
#include <mfcui/CMenu.h>
#include <mfcui/CWnd.h>
#include <mfcui/Controls.h>
#include <mfcui/CWinApp.h>

#include "MfcInternal.h"

// ---- default handlers -----------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCTA) { return static_cast<int>(Default()); }
// Default() takes no arguments: it works from the message saved in the thread state. An override
// that hands different values to the base handler therefore doesn't change what the window
// procedure sees, while edits made through a structure pointer do reach it. A FALSE result here
// makes window creation fail.
BOOL CWnd::OnNcCreate(LPCREATESTRUCTA) { return static_cast<BOOL>(Default()); }
void CWnd::OnDestroy() { Default(); }

// WM_NCDESTROY is the last message a window gets, so the object's ties are undone here in a fixed
// order: thread pointers, default processing, window procedure, handle, and then the PostNcDestroy
// hook.
void CWnd::OnNcDestroy() {
  // The thread's main window going away ends its loop; the thread forgets the object.
  if (CWinThread* thread = AfxGetThread()) {
    // Destroying another window, such as a dialog, leaves the message loop running.
    if (thread->m_pMainWnd == this) {
      ::PostQuitMessage(0);
      thread->m_pMainWnd = nullptr;
    }
    // Tested apart from the main window, because one object can hold both roles or just one of
    // them.
    if (thread->m_pActiveWnd == this) thread->m_pActiveWnd = nullptr;
  }
  // The original procedure comes back before the object lets go of the window.
  Default();
  // The old procedure is put back just when AfxWndProc is still the installed one. If other code
  // has subclassed the window since, its procedure stays in place, as overwriting it would cut it
  // out of the chain.
  if (m_pfnSuper && ::IsWindow(m_hWnd) &&
      reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC)) == &AfxWndProc) {
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  }
  m_pfnSuper = nullptr;
  // The handle is needed by the calls above, so it is given up after them.
  Detach();
  // Runs last, with the handle already gone, and no member is touched here afterwards. This is the
  // customary place for an override to delete a heap-allocated window object.
  PostNcDestroy();
}

void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
// TRUE means the cursor has been set and stops further processing of the message.
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
  // A null pScrollBar means the window's own scroll bar moved, so there is no child to reflect to
  // and Default() handles it.
  if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd)) return;
  Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
  if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd)) return;
  Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT result = 0;
  // The child may supply the brush for its own background; its answer comes back through result.
  // If the child declines, the default brush is used.
  if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &result)) return reinterpret_cast<HBRUSH>(result);
  return reinterpret_cast<HBRUSH>(Default());
}

namespace {
// The permanent CMenu holding an owner-drawn item: the menu being tracked, the window's
// menu bar and their popups.
CMenu* FindOwnerDrawMenu(HMENU root, UINT itemID, HMENU hint) {
  if (hint) {
    if (CMenu* m = CMenu::FromHandlePermanent(hint)) return m;
  }
  if (!root) return nullptr;
  const int count = ::GetMenuItemCount(root);
  for (int i = 0; i < count; ++i) {
    HMENU sub = ::GetSubMenu(root, i);
    // A popup entry has no command id of its own (GetMenuItemID gives -1), so its handle, cut to
    // 32 bits, is compared instead. A match returns root, the menu that contains the entry, not
    // the submenu it opens.
    if (sub) {
      // A popup entry is measured with its submenu's handle as item id.
      if (static_cast<UINT>(reinterpret_cast<UINT_PTR>(sub)) == itemID) return CMenu::FromHandlePermanent(root);
      // Depth first: a submenu is searched completely before the next entry of this menu. A null
      // result, also for a match in a menu without a permanent CMenu, lets the loop go on.
      if (CMenu* m = FindOwnerDrawMenu(sub, itemID, nullptr)) return m;
    } else if (::GetMenuItemID(root, i) == itemID) {
      return CMenu::FromHandlePermanent(root);
    }
  }
  return nullptr;
}
}  // namespace

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (lpDrawItemStruct->CtlType == ODT_MENU) {
    // For menus, hwndItem carries the menu handle rather than a window, so the CMenu is found
    // directly. A menu without a permanent object falls through to Default().
    HMENU hMenu = reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem);
    if (CMenu* menu = CMenu::FromHandlePermanent(hMenu)) {
      menu->DrawItem(lpDrawItemStruct);
      return;
    }
  } else if (nIDCtl != 0 && ReflectLastMsg(lpDrawItemStruct->hwndItem)) {
    return;
  }
  Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (lpMeasureItemStruct->CtlType == ODT_MENU) {
    afx::ThreadState& st = afx::State();
    // Unlike the draw request, a measure request carries no menu handle, so the owner has to be
    // searched for by item id: first in the popup being tracked, then in the window's menu bar.
    CMenu* menu = FindOwnerDrawMenu(st.hTrackingMenu, lpMeasureItemStruct->itemID, nullptr);
    if (!menu) menu = FindOwnerDrawMenu(::GetMenu(m_hWnd), lpMeasureItemStruct->itemID, nullptr);
    if (menu) {
      menu->MeasureItem(lpMeasureItemStruct);
      return;
    }
  } else {
    // The structure names the control just by its id, so the child window is looked up from that.
    HWND child = ::GetDlgItem(m_hWnd, static_cast<int>(lpMeasureItemStruct->CtlID));
    if (child && ReflectLastMsg(child)) return;
  }
  Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct) {
  LRESULT result = 0;
  // The child's sort order, negative, zero or positive, travels in result; the return value of
  // ReflectLastMsg merely says whether it answered.
  if (ReflectLastMsg(lpCompareItemStruct->hwndItem, &result)) return static_cast<int>(result);
  return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct) {
  if (ReflectLastMsg(lpDeleteItemStruct->hwndItem)) return;
  Default();
}

void CWnd::OnParentNotify(UINT message, LPARAM lParam) {
  // lParam is a child window handle for these two events. For mouse button events it holds cursor
  // coordinates, which must not be treated as a handle.
  if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY)) {
    if (ReflectLastMsg(reinterpret_cast<HWND>(lParam))) return;
  }
  Default();
}

void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
void CWnd::OnEnterMenuLoop(BOOL) { Default(); }
void CWnd::OnExitMenuLoop(BOOL) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnCancelMode() { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnStyleChanging(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnEnterIdle(UINT, CWnd*) { Default(); }
void CWnd::OnUpdateUIState(UINT, UINT) { Default(); }
void CWnd::OnSetFont(CFont*, BOOL) { Default(); }
