// Enabling, showing and positioning windows: EnableWindow, ShowWindow, SetWindowPos and
// the deferred positions, window placement.
#include "Core.h"
#include "WindowShared.h"

#include <win32/errors.h>

#include <algorithm>
#include <vector>

using namespace kxuser;

// ---- enabling -----------------------------------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The result is the earlier state, not success: TRUE if the window was disabled. A call that
  // changes nothing sends no message.
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      w->style &= ~WS_DISABLED;
    }
    Send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Sent while the window still counts as enabled, so that it can end a drag, menu or other mode
    // before input is cut off.
    Send(hwnd, WM_CANCELMODE, 0, 0);
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      w->style |= WS_DISABLED;
    }
    ThreadState& ts = StateOf(w->thread);
    // The focus is taken away from the window and from anything inside it, since a disabled parent
    // must not leave a child with the keyboard. The capture is released only if the window itself
    // holds it.
    if (ts.focus && (ts.focus == hwnd || IsChild(hwnd, ts.focus))) SetFocus(nullptr);
    if (ts.capture == hwnd) ReleaseCapture();
    // Comes after the style bit has changed, so a handler that calls IsWindowEnabled sees the new
    // state.
    Send(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own flag only; a disabled parent doesn't change the answer.
BOOL IsWindowEnabled(HWND hwnd) {
  WndPtr w = Find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- showing ------------------------------------------------------------------------------

BOOL IsWindowVisible(HWND hwnd) {
  WndPtr w = Find(hwnd);
  return w && Visible(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  WndPtr w = Find(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}

// ShowWindow leaves maximized set when it minimizes a maximized window, so IsIconic and IsZoomed
// can both be TRUE.
BOOL IsZoomed(HWND hwnd) {
  WndPtr w = Find(hwnd);
  return w && w->maximized ? TRUE : FALSE;
}

// Returns whether the window had WS_VISIBLE before, not whether the call worked. The minimized and
// maximized flags and their style bits are changed here together; SetWindowPos then does the
// moving, showing and painting.
BOOL ShowWindow(HWND hwnd, int cmd) {
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool top = !(w->style & WS_CHILD);
  UINT swp = SWP_NOSIZE | SWP_NOMOVE;
  // Child windows and windows marked noActivate are never activated by being shown.
  bool activate = top && !w->noActivate;
  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | swp | SWP_NOZORDER | SWP_NOACTIVATE);
      if (top) ActivateOtherWindow(hwnd);
      return TRUE;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
      if (!w->minimized) {
        std::lock_guard<std::recursive_mutex> g(Lock());
        // A maximized window's rect is not its normal one, and normal was already saved when it
        // was maximized. Saving again would lose the place to restore to.
        if (!w->maximized) w->normal = w->rect;
        // maximized is left as it is, which is how a later restore knows to go back to the
        // maximized state.
        w->minimized = true;
        w->style |= WS_MINIMIZE;
      }
      if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | swp | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      // The rectangle keeps its size while minimized, so the new state is announced by hand.
      Send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      if (top) ActivateOtherWindow(hwnd);
      // Needed even after SetWindowPos, which drops SWP_SHOWWINDOW for a window already visible
      // and then doesn't sync the visibility itself.
      SyncViewVisibility(*w);
      return wasVisible ? TRUE : FALSE;
    }
    case SW_SHOWMAXIMIZED: {
      if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
      RECT r;
      {
        const MINMAXINFO mm = MinMax(hwnd);
        std::lock_guard<std::recursive_mutex> g(Lock());
        // Saved only from the normal state: a minimized window has its normal rectangle stored
        // already, and a maximized one would store the wrong one.
        if (!w->maximized && !w->minimized) w->normal = w->rect;
        w->maximized = true;
        w->minimized = false;
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        r = RECT{mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxPosition.x + mm.ptMaxSize.x,
                 mm.ptMaxPosition.y + mm.ptMaxSize.y};
        // A child fills its parent's client area, and its position counts from that area's corner.
        // A parent client of 8,31 to 808,631 gives 0,0 to 800,600.
        if (w->style & WS_CHILD) {
          WndPtr p = Find(w->parent);
          if (p) r = RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
        }
      }
      SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_SHOWWINDOW | SWP_FRAMECHANGED | (activate ? 0u : static_cast<UINT>(SWP_NOACTIVATE)));
      SyncViewVisibility(*w);
      return wasVisible ? TRUE : FALSE;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: {
      if (w->minimized || w->maximized) {
        RECT r;
        {
          std::lock_guard<std::recursive_mutex> g(Lock());
          const bool wasMin = w->minimized;
          w->minimized = false;
          w->style &= ~WS_MINIMIZE;
          // A window minimized while maximized only loses the minimized state here and stays
          // maximized; a second restore brings it to normal. In the other cases both states end
          // and the saved rectangle is used.
          if (!(wasMin && w->maximized)) {
            w->maximized = false;
            w->style &= ~WS_MAXIMIZE;
          }
          r = w->normal;
        }
        if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (w->maximized) {
          // Minimizing did not touch the rectangle, so it needs no new position or size. For that
          // reason WM_SIZE is sent explicitly below.
          SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
          Send(hwnd, WM_SIZE, SIZE_MAXIMIZED,
               MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left),
                          static_cast<WORD>(w->client.bottom - w->client.top)));
        } else {
          SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_SHOWWINDOW | SWP_FRAMECHANGED | (activate ? 0u : static_cast<UINT>(SWP_NOACTIVATE)));
        }
        SyncViewVisibility(*w);
        return wasVisible ? TRUE : FALSE;
      }
      // A window neither minimized nor maximized has nothing to restore and is simply shown.
      [[fallthrough]];
    }
    case SW_SHOW:
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
    default:
      if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE) activate = false;
      if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
      // The WM_SHOWWINDOW handler may have destroyed the window.
      if (!Find(hwnd)) return wasVisible ? TRUE : FALSE;
      // Without activation the order among the siblings is kept too. This covers child windows, so
      // showing one doesn't raise it over the others.
      SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                   SWP_SHOWWINDOW | swp | (activate ? 0u : static_cast<UINT>(SWP_NOACTIVATE | SWP_NOZORDER)));
      return wasVisible ? TRUE : FALSE;
  }
}

// Runs the whole change before it returns, handlers included.
BOOL ShowWindowAsync(HWND hwnd, int cmd) { return ShowWindow(hwnd, cmd); }

BOOL ShowOwnedPopups(HWND owner, BOOL show) {
  std::vector<HWND> popups;
  {
    // The handles are collected under the lock and shown after it is released, because ShowWindow
    // runs window code that may change the list being walked.
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (HWND h : TopLevels())
      if (WndPtr w = Find(h); w && w->owner == owner) popups.push_back(h);
  }
  for (HWND p : popups) ShowWindow(p, show ? SW_SHOWNA : SW_HIDE);
  return TRUE;
}

// ---- positions ----------------------------------------------------------------------------

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // The steps build on each other: settle the flags, let WM_WINDOWPOSCHANGING edit them, store the
  // rectangle and style, get the client area from WM_NCCALCSIZE, then repaint, sync the views,
  // activate and report. Messages are sent outside the lock, and the window is looked up again
  // after those that more work depends on.
  WndPtr w = Find(hwnd);
  if (!w || hwnd == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Copies, since the record is overwritten below and the later comparisons need the state from
  // before.
  const RECT oldRect = w->rect;
  const RECT oldClient = w->client;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  // From here on the show and hide flags stand for a real change of visibility. Otherwise showing
  // a visible window would repaint it all.
  if ((flags & SWP_SHOWWINDOW) && wasVisible) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !wasVisible) flags &= ~SWP_HIDEWINDOW;
  if (flags & SWP_NOMOVE) {
    x = oldRect.left;
    y = oldRect.top;
  }
  if (flags & SWP_NOSIZE) {
    cx = oldRect.right - oldRect.left;
    cy = oldRect.bottom - oldRect.top;
  }
  cx = std::max(0, cx);
  cy = std::max(0, cy);
  // Unchanged values set the flags as well. A window at 10,10 sized 200x100 and asked for 10,10
  // and 200x150 gets SWP_NOMOVE but not SWP_NOSIZE.
  if (x == oldRect.left && y == oldRect.top) flags |= SWP_NOMOVE;
  if (cx == oldRect.right - oldRect.left && cy == oldRect.bottom - oldRect.top) flags |= SWP_NOSIZE;
  if (insertAfter == hwnd) flags |= SWP_NOZORDER;
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  if (!(flags & SWP_NOSENDCHANGING)) {
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!Find(hwnd)) return FALSE;
    flags = wp.flags;
  }
  // The flags win over the coordinates: a handler that wants another position or size must also
  // clear SWP_NOMOVE or SWP_NOSIZE, or its numbers are put back.
  if (flags & SWP_NOMOVE) {
    wp.x = oldRect.left;
    wp.y = oldRect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = oldRect.right - oldRect.left;
    wp.cy = oldRect.bottom - oldRect.top;
  }
  // Clamped a second time, as the handler may have written a negative size.
  const RECT newRect{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
  const bool sized = newRect.right - newRect.left != oldRect.right - oldRect.left ||
                     newRect.bottom - newRect.top != oldRect.bottom - oldRect.top;
  const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    w->rect = newRect;
    if (!(flags & SWP_NOZORDER)) InsertInSiblings(*w, wp.hwndInsertAfter);
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  }
  // The client rectangle is kept relative to the window's top left corner, so a plain move leaves
  // it as it is.
  RECT client = oldClient;
  if (sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = newRect;
    p.rgrc[1] = oldRect;
    // The old client area in the coordinates of the window rectangle: a window at 100,50 with a
    // client offset of 8,31 gives 108,81.
    p.rgrc[2] = RECT{oldRect.left + oldClient.left, oldRect.top + oldClient.top, oldRect.left + oldClient.right,
                     oldRect.top + oldClient.bottom};
    // A copy, so that edits made by the WM_NCCALCSIZE handler don't reach the position reported at
    // the end.
    WINDOWPOS calcPos = wp;
    calcPos.flags = flags;
    p.lppos = &calcPos;
    Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (!Find(hwnd)) return FALSE;
    const RECT& c = p.rgrc[0];
    // The handler's answer is turned back into offsets. A window of 100,50 to 500,350 with the
    // answer 108,81 to 492,342 gets the client 8,31 to 392,292.
    client = RECT{c.left - newRect.left, c.top - newRect.top, c.right - newRect.left, c.bottom - newRect.top};
    // The client area must lie inside the window and never have a negative size. Left and top are
    // fixed first because they are the lower limits for right and bottom: in a window 100 wide, a
    // left of 120 becomes 100 and the width 0.
    client.left = std::clamp<LONG>(client.left, 0, newRect.right - newRect.left);
    client.top = std::clamp<LONG>(client.top, 0, newRect.bottom - newRect.top);
    client.right = std::clamp<LONG>(client.right, client.left, std::max<LONG>(client.left, newRect.right - newRect.left));
    client.bottom = std::clamp<LONG>(client.bottom, client.top, std::max<LONG>(client.top, newRect.bottom - newRect.top));
  }
  const bool clientSized = client.right - client.left != oldClient.right - oldClient.left ||
                           client.bottom - client.top != oldClient.bottom - oldClient.top;
  const bool clientMoved = moved || client.left != oldClient.left || client.top != oldClient.top;
  // Whether all of the window is painted again below: then its old pixels are not kept.
  const UINT cs = w->cls ? w->cls->style : 0;
  // CS_HREDRAW counts only if the client width changed, CS_VREDRAW only if the height did. A class
  // with CS_VREDRAW alone that is made wider isn't repainted whole and takes the smaller path
  // below.
  const bool repaintedWhole =
      !(flags & SWP_NOREDRAW) &&
      ((flags & SWP_SHOWWINDOW) || (flags & SWP_NOCOPYBITS) ||
       (clientSized && (((cs & CS_HREDRAW) && client.right - client.left != oldClient.right - oldClient.left) ||
                        ((cs & CS_VREDRAW) && client.bottom - client.top != oldClient.bottom - oldClient.top))));
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    w->client = client;
    if (sized && w->surface) ResizeSurface(*w, !repaintedWhole);
  }
  // What must be painted again.
  if (!(flags & SWP_NOREDRAW)) {
    if ((flags & SWP_SHOWWINDOW) || (flags & SWP_FRAMECHANGED) || sized) {
      std::lock_guard<std::recursive_mutex> g(Lock());
      w->ncPaint = true;
    }
    if (repaintedWhole) {
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    } else if (clientSized) {
      // Only what the larger client area uncovered.
      QRegion fresh(QRect(0, 0, client.right - client.left, client.bottom - client.top));
      // Both areas start at 0,0, so the difference is the new strip: going from 300x200 to 400x200
      // leaves the 100 columns from 300 on. A client that only shrank leaves nothing to paint.
      fresh -= QRegion(QRect(0, 0, oldClient.right - oldClient.left, oldClient.bottom - oldClient.top));
      if (!fresh.isEmpty()) InvalidateInternal(hwnd, &fresh, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    }
    if (w->ncPaint) WakeOwner(*w);
  }
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    // Runs after both rect and client are stored, so that the view never gets one new and one old.
    SyncViewGeometry(*w);
    if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) SyncViewVisibility(*w);
  }
  SyncNativeViews();
  // A top-level window put on top goes on top on the screen too (a modeless dialog shown
  // again kept its old place below its frame), the activation staying where it is.
  if (!w->parent && !(flags & SWP_NOZORDER) && (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) &&
      (flags & SWP_NOACTIVATE))
    RaiseView(*w, false);
  // The parent shows the change (the area left and the area taken).
  if (w->parent && (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) || !(flags & SWP_NOZORDER))) {
    WndPtr p = Find(w->parent);
    if (p) {
      // A child's rectangle counts from the parent's client area, so the client offset is added: a
      // child at 10,20 under an offset of 8,31 lies at 18,51.
      const QRect before(oldRect.left + p->client.left, oldRect.top + p->client.top, oldRect.right - oldRect.left,
                         oldRect.bottom - oldRect.top);
      const QRect after(newRect.left + p->client.left, newRect.top + p->client.top, newRect.right - newRect.left,
                        newRect.bottom - newRect.top);
      // One rectangle around both places, which also covers any gap between them.
      UpdateView(w->parent, before.united(after));
    }
    RefreshCoverage(w->parent);
  }
  if (sized || moved || (flags & SWP_FRAMECHANGED)) RefreshCoverage(hwnd);  // a top-level's edges may leave the screen
  if (flags & SWP_HIDEWINDOW) {
    // The activation stays: ShowWindow's hide hands it on itself, and the end of a modal
    // loop (the dialog hidden while its owner is still disabled) gives it back to the owner
    // it enables. Handed to the next enabled frame here, it raised that frame over the owner.
    WindowGone(hwnd, false);
  }
  // Activation waits until the geometry, visibility and painting are settled, as it may run
  // handlers that look at the window.
  if (!(flags & SWP_NOACTIVATE) && !(w->style & WS_CHILD) && !w->noActivate && (w->style & WS_VISIBLE)) {
    SetActiveWindow(hwnd);
  }
  // TRUE although the window is gone, because the change itself was carried out; the earlier exits
  // return FALSE.
  if (!Find(hwnd)) return TRUE;
  wp.flags = flags;
  if (!clientSized) wp.flags |= 0x0800;  // SWP_NOCLIENTSIZE
  if (!clientMoved) wp.flags |= 0x1000;  // SWP_NOCLIENTMOVE
  // Taken from the rectangle in use, since wp may still hold a negative size from the handler.
  wp.x = newRect.left;
  wp.y = newRect.top;
  wp.cx = newRect.right - newRect.left;
  wp.cy = newRect.bottom - newRect.top;
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

// The null window has no effect thanks to SWP_NOZORDER; without that flag it would mean HWND_TOP
// and raise the window.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

// SWP_NOACTIVATE is left out, so a visible top-level window also becomes active. A hidden one
// stays hidden.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {
// Lives on the heap behind the HDWP handle, from BeginDeferWindowPos until EndDeferWindowPos or a
// failing DeferWindowPos deletes it.
struct DeferList {
  std::vector<WINDOWPOS> items;
};
}  // namespace

HDWP BeginDeferWindowPos(int count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* d = new DeferList;
  // The count is only a size hint: zero is allowed, and the list grows past it.
  d->items.reserve(static_cast<size_t>(count));
  return d;
}

HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto* d = static_cast<DeferList*>(info);
  if (!d) return nullptr;
  if (!Find(hwnd)) {
    // A window that doesn't exist ends the whole batch. The list is freed here, so the caller must
    // not use the old handle again, not even to end the batch.
    delete d;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Each window has one entry. A later request replaces the earlier one completely, flags
  // included, but keeps its turn: A, B, then A again runs as the new A, then B.
  for (WINDOWPOS& p : d->items)
    if (p.hwnd == hwnd) {
      p = WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags};
      return d;
    }
  d->items.push_back(WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags});
  return d;
}

BOOL EndDeferWindowPos(HDWP info) {
  auto* d = static_cast<DeferList*>(info);
  if (!d) return FALSE;
  // Frees the list on return, after the loop has used it.
  std::unique_ptr<DeferList> owned(d);
  BOOL ok = TRUE;
  // The entries are applied one after another, each with its own messages. A failure makes the
  // result FALSE but doesn't stop the rest or undo what was done.
  for (const WINDOWPOS& p : d->items)
    if (!SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags)) ok = FALSE;
  return ok;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
  WndPtr w = Find(hwnd);
  if (!w || !p) return FALSE;
  std::lock_guard<std::recursive_mutex> g(Lock());
  p->length = sizeof(WINDOWPLACEMENT);
  // Both flags together mean minimized from maximized, the case that ShowWindow restores to
  // maximized.
  p->flags = w->minimized && w->maximized ? WPF_RESTORETOMAXIMIZED : 0;
  // The order of the tests matters: hidden comes before the other states, and a window with both
  // flags set reports as minimized.
  p->showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE : w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  p->ptMinPosition = POINT{-1, -1};
  p->ptMaxPosition = POINT{-1, -1};
  // normal is up to date only while the window is minimized or maximized; otherwise the current
  // rectangle is the normal one.
  p->rcNormalPosition = (w->minimized || w->maximized) ? w->normal : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* p) {
  WndPtr w = Find(hwnd);
  if (!w || !p) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    // Stored in any state. For a minimized or maximized window nothing moves now, and the next
    // restore to normal uses it.
    w->normal = p->rcNormalPosition;
  }
  // Moved before ShowWindow, so the window appears in its new place. This also matters when
  // showCmd maximizes it, because ShowWindow then saves the current rectangle as the normal one.
  if (!w->minimized && !w->maximized) {
    const RECT& r = p->rcNormalPosition;
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd, static_cast<int>(p->showCmd));
  return TRUE;
}
