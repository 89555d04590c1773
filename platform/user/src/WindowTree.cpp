// The window tree: parents, ancestors, siblings, owners and the enumeration of windows.
#include "Core.h"
#include "WindowShared.h"

#include <win32/errors.h>

#include <algorithm>
#include <vector>

using namespace kxuser;

// ---- the tree -----------------------------------------------------------------------------

HWND GetDesktopWindow() { return Desktop(); }

// A child answers with its parent and a popup with its owner. An overlapped window gets null even
// if it has an owner, and so does a child placed on the desktop, whose stored parent is null.
HWND GetParent(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
  WndPtr w = Find(child);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The desktop is stored as a null parent, so "top level" below means just that.
  if (newParent == Desktop()) newParent = nullptr;
  // Refusing a descendant keeps the tree free of loops: with B a child of A, putting A into B
  // would make the climb in IsChild run for ever.
  if (newParent && (!Find(newParent) || newParent == child || IsChild(child, newParent))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (wasVisible) ShowWindow(child, SW_HIDE);
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    old = w->parent ? w->parent : Desktop();
    // Both sibling helpers receive only the window, so it has to leave its old list while parent
    // still names the old place, and join the new one after parent has changed.
    RemoveFromSiblings(*w);
    const bool wasTop = w->parent == nullptr;
    w->parent = newParent;
    if (wasTop && newParent) ReleaseView(*w);
    InsertInSiblings(*w, HWND_TOP);
  }
  // The reverse of ReleaseView above: a window that has become top level needs a view of its own,
  // unless it is message-only.
  if (!newParent && !w->view && !w->messageOnly) CreateView(*w);
  if (wasVisible) ShowWindow(child, SW_SHOWNA);
  return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  WndPtr w = Find(hwnd);
  if (!w || hwnd == Desktop()) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent : Desktop();
    case GA_ROOT: return RootOf(hwnd);
    case GA_ROOTOWNER: {
      // Climbs by turns to the root and to that root's owner. For a dialog owned by a child C of a
      // main window M: the dialog is its own root, its owner is C, the root of C is M, and M has
      // no owner, so M is returned.
      HWND h = RootOf(hwnd);
      for (;;) {
        HWND o = GetWindow(h, GW_OWNER);
        if (!o) return h;
        h = RootOf(o);
      }
    }
    default: return nullptr;
  }
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (cmd == GW_CHILD) {
    if (hwnd == Desktop()) return TopLevels().empty() ? nullptr : TopLevels().front();
    return w->children.empty() ? nullptr : w->children.front();
  }
  if (cmd == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->owner;
  if (cmd == GW_ENABLEDPOPUP) {
    for (HWND h : TopLevels()) {
      WndPtr o = Find(h);
      if (o && o->owner == hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return h;
    }
    return nullptr;
  }
  if (hwnd == Desktop()) return nullptr;
  const auto& list = SiblingsOf(*w);
  if (list.empty()) return nullptr;
  // A window missing from the list has no neighbours, though the first and last entries are still
  // answered.
  auto it = std::find(list.begin(), list.end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == list.end() || it == list.begin()) ? nullptr : *(it - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : Desktop(), GW_CHILD); }

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetLastActivePopup(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) return nullptr;
  if (w->lastActivePopup && IsWindow(w->lastActivePopup) && IsWindowVisible(w->lastActivePopup))
    return w->lastActivePopup;
  return hwnd;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  WndPtr w = Find(hwnd);
  // The climb stops at the first window without WS_CHILD, so an owned popup is not a child of its
  // owner. A window is not its own child either.
  while (w && (w->style & WS_CHILD) && w->parent) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  std::vector<HWND> list;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    // The callbacks run on a copy with this lock released, so they may create or destroy windows.
    // Those destroyed before their turn are skipped; new ones are not visited.
    list = TopLevels();
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, data)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  std::vector<HWND> list;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (HWND h : TopLevels())
      if (WndPtr w = Find(h); w && w->thread == threadId) list.push_back(h);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, data)) return FALSE;
  return TRUE;
}

namespace {
// Goes depth first: with children A and B, and A1 inside A, the order is A, A1, B. A false from
// the callback ends all levels. A parent that no longer exists counts as finished, since the
// callback may have destroyed it just before the recursive call.
bool EnumChildren(HWND parent, WNDENUMPROC proc, LPARAM data) {
  std::vector<HWND> kids;
  {
    WndPtr w = Find(parent);
    if (!w) return true;
    std::lock_guard<std::recursive_mutex> g(Lock());
    kids = w->children;
  }
  for (HWND k : kids) {
    if (!IsWindow(k)) continue;
    if (!proc(k, data)) return false;
    if (!EnumChildren(k, proc, data)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  if (!parent || parent == Desktop()) return EnumWindows(proc, data);
  return EnumChildren(parent, proc, data) ? TRUE : FALSE;
}
