// Scroll bars: the standard bars in the non-client area, the "ScrollBar" control class,
// their drawing and their tracking loop.
#include "Core.h"

#include <win32/errors.h>

#include <algorithm>

namespace kxuser {

namespace {

// Both ends are inclusive: 0 to 99 counts 100 units. A maximum below the minimum gives 0, which
// callers treat as nothing to scroll.
int Range(const SCROLLINFO& si) { return std::max(0, si.nMax - si.nMin + 1); }

// The highest position that still shows a full page: with 0 to 99 and a page of 10 it is 90. A
// page of 0 means no page size was given, and the position may then run to nMax.
int MaxPos(const SCROLLINFO& si) {
  const int page = static_cast<int>(si.nPage);
  return page ? std::max(si.nMin, si.nMax - page + 1) : si.nMax;
}

// Offsets in pixels from the start of the bar, whichever way it runs. Equal thumb0 and thumb1 mean
// there is no thumb, and drawing and hit testing both test for that.
struct Geometry {
  int arrow;   // length of each arrow button
  int track0;  // track start (after the first arrow) along the bar
  int track1;  // track end
  int thumb0;  // thumb start
  int thumb1;
};

// Shared by drawing, hit testing and dragging, so that what is seen and what is clicked agree.
// Example: a vertical bar 16 wide and 132 high, range 0 to 99, page 10, position 45. The arrows
// take 16 each, the track runs from 16 to 116, the thumb is 100 * 10 / 100 = 10 long and its
// offset is 90 * 45 / 90 = 45, so it covers 61 to 71.
Geometry GeometryOf(const RECT& r, bool vertical, const SCROLLINFO& si) {
  const int len = vertical ? r.bottom - r.top : r.right - r.left;
  const int thick = vertical ? r.right - r.left : r.bottom - r.top;
  Geometry g{};
  // On a bar too short for two square buttons the arrows split the length and the track shrinks to
  // nothing or one pixel.
  g.arrow = std::min(thick, len / 2);
  g.track0 = g.arrow;
  g.track1 = len - g.arrow;
  const int track = g.track1 - g.track0;
  const int range = Range(si);
  if (track <= 0 || range <= 0 || (si.nPage && static_cast<int>(si.nPage) >= range)) {
    g.thumb0 = g.thumb1 = g.track0;  // no thumb
    return g;
  }
  // The product is taken in 64 bits because a large page times the track length can overflow an
  // int. Without a page size the thumb is as long as the bar is thick.
  int thumb = si.nPage ? static_cast<int>(static_cast<long long>(track) * static_cast<int>(si.nPage) / range) : thick;
  // Keeps a thumb of at least 8 pixels to grab on long ranges: a page of 1 in 1000 on a 100 pixel
  // track would otherwise round down to 0.
  thumb = std::max(thumb, std::min(8, track));
  if (thumb >= track) {
    g.thumb0 = g.thumb1 = g.track0;
    return g;
  }
  const int span = MaxPos(si) - si.nMin;
  // std::clamp needs its lower bound not to exceed the upper one. The early return for an empty
  // range ensures that here.
  const int pos = std::clamp(si.nPos, si.nMin, MaxPos(si)) - si.nMin;
  const int off = span > 0 ? static_cast<int>(static_cast<long long>(track - thumb) * pos / span) : 0;
  g.thumb0 = g.track0 + off;
  g.thumb1 = g.thumb0 + thumb;
  return g;
}

void Arrow(HDC dc, const RECT& b, int dir, bool enabled) {
  // dir: 0 up, 1 down, 2 left, 3 right; a small filled triangle.
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  // Four strokes of 1, 3, 5 and 7 pixels make the triangle. LineTo leaves out its end point, hence
  // the extra 1 in each end coordinate.
  for (int i = 0; i < 4; ++i) {
    switch (dir) {
      case 0: MoveToEx(dc, cx - i, cy - 2 + i, nullptr); LineTo(dc, cx + i + 1, cy - 2 + i); break;
      case 1: MoveToEx(dc, cx - i, cy + 1 - i, nullptr); LineTo(dc, cx + i + 1, cy + 1 - i); break;
      case 2: MoveToEx(dc, cx - 2 + i, cy - i, nullptr); LineTo(dc, cx - 2 + i, cy + i + 1); break;
      default: MoveToEx(dc, cx + 1 - i, cy - i, nullptr); LineTo(dc, cx + 1 - i, cy + i + 1); break;
    }
  }
  // The pen has to be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Button(HDC dc, RECT b, bool pressed) {
  FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
  if (pressed) DrawEdge(dc, &b, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
  else DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
}

}  // namespace

void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const SCROLLINFO& si, bool enabled, ScrollPart pressed) {
  const Geometry g = GeometryOf(r, vertical, si);
  // Turns a pair of offsets along the bar into a rectangle in the caller's coordinates, so the
  // rest needs no separate vertical and horizontal code.
  auto part = [&](int a, int b) {
    return vertical ? RECT{r.left, r.top + a, r.right, r.top + b} : RECT{r.left + a, r.top, r.left + b, r.bottom};
  };
  const RECT a1 = part(0, g.arrow), a2 = part(g.track1, g.track1 + g.arrow);
  Button(dc, a1, pressed == ScrollPart::ArrowUp);
  Button(dc, a2, pressed == ScrollPart::ArrowDown);
  Arrow(dc, a1, vertical ? 0 : 2, enabled);
  Arrow(dc, a2, vertical ? 1 : 3, enabled);
  // The track: a dither of face and highlight, darker where pressed.
  RECT t1 = part(g.track0, g.thumb0), t2 = part(g.thumb1, g.track1);
  // With no thumb the two halves of the track would meet at its start, so the first takes the
  // whole track and the second becomes empty.
  if (g.thumb0 == g.thumb1) t1 = part(g.track0, g.track1), t2 = RECT{0, 0, 0, 0};
  FillRect(dc, &t1, GetSysColorBrush(pressed == ScrollPart::PageUp ? COLOR_3DDKSHADOW : COLOR_SCROLLBAR));
  FillRect(dc, &t2, GetSysColorBrush(pressed == ScrollPart::PageDown ? COLOR_3DDKSHADOW : COLOR_SCROLLBAR));
  if (g.thumb1 > g.thumb0 && enabled) Button(dc, part(g.thumb0, g.thumb1), false);
}

// ArrowUp and PageUp also stand for left on a horizontal bar, and ArrowDown and PageDown for
// right. The track of a bar without a thumb yields None, so a press there starts no tracking.
ScrollPart ScrollPartAt(const RECT& r, bool vertical, const SCROLLINFO& si, POINT pt) {
  if (!PtInRect(&r, pt)) return ScrollPart::None;
  const Geometry g = GeometryOf(r, vertical, si);
  const int p = vertical ? pt.y - r.top : pt.x - r.left;
  if (p < g.arrow) return ScrollPart::ArrowUp;
  if (p >= g.track1) return ScrollPart::ArrowDown;
  if (g.thumb1 > g.thumb0) {
    if (p < g.thumb0) return ScrollPart::PageUp;
    if (p >= g.thumb1) return ScrollPart::PageDown;
    return ScrollPart::Thumb;
  }
  return ScrollPart::None;
}

namespace {

// The bar's rectangle in window coordinates (standard bars) or client coordinates (controls).
bool BarRect(HWND hwnd, int bar, RECT& out, bool& vertical) {
  WndPtr w = Find(hwnd);
  if (!w) return false;
  if (bar == SB_CTL) {
    GetClientRect(hwnd, &out);
    vertical = (w->style & 0x0001) != 0;  // SBS_VERT
    return true;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  vertical = bar == SB_VERT;
  // The bar value indexes the scroll array directly, so past the SB_CTL case it must be SB_HORZ or
  // SB_VERT.
  if (!w->scroll[bar].visible) return false;
  const int e = ((w->exStyle & WS_EX_CLIENTEDGE) ? 2 : 0) + ((w->exStyle & WS_EX_STATICEDGE) ? 1 : 0);
  (void)e;
  // Standard bars lie just outside the client rectangle: the vertical one along its right edge,
  // the horizontal one along its bottom.
  if (vertical) out = RECT{w->client.right, w->client.top, w->client.right + GetSystemMetrics(SM_CXVSCROLL), w->client.bottom};
  else out = RECT{w->client.left, w->client.bottom, w->client.right, w->client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  return true;
}

// Returns null for other values, SB_BOTH among them. The pointer leads into the window's own
// state, and callers use it while holding Lock().
ScrollState* StateFor(Wnd& w, int bar) {
  if (bar == SB_HORZ || bar == SB_VERT) return &w.scroll[bar];
  if (bar == SB_CTL) return &w.scroll[SB_HORZ];  // a control keeps its state in the first slot
  return nullptr;
}

// A control is only invalidated and repaints on its next WM_PAINT, while a standard bar is
// repainted at once with the rest of the non-client area.
void RedrawBar(HWND hwnd, int bar) {
  if (bar == SB_CTL) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  WndPtr w = Find(hwnd);
  if (w && (w->style & WS_VISIBLE)) PaintNonClient(hwnd);
}

}  // namespace

// Runs a nested message loop from the button press until release or loss of capture. It stores
// nTrackPos but never nPos: the notified window must set the new position itself, usually through
// SetScrollInfo.
void TrackScrollBar(HWND hwnd, int bar, POINT screenPt) {
  RECT r;
  bool vertical;
  if (!BarRect(hwnd, bar, r, vertical)) return;
  WndPtr w = Find(hwnd);
  if (!w) return;
  // Points relative to the bar's coordinate space.
  auto local = [&](POINT s) {
    if (bar == SB_CTL) {
      ScreenToClient(hwnd, &s);
      return s;
    }
    const POINT o = ScreenOrigin(*w);
    return POINT{s.x - o.x, s.y - o.y};
  };
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, bar, &si);
  const ScrollPart part = ScrollPartAt(r, vertical, si, local(screenPt));
  if (part == ScrollPart::None) return;
  // A control reports to its parent and passes its own handle in lParam. A standard bar reports to
  // the window that owns it, with lParam 0.
  HWND notify = bar == SB_CTL ? GetParent(hwnd) : hwnd;
  const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  const LPARAM ctl = bar == SB_CTL ? reinterpret_cast<LPARAM>(hwnd) : 0;
  auto send = [&](WORD code, int pos) {
    // The message carries only the low 16 bits of the position: 70000 arrives as 4464. Receivers
    // with larger ranges can read nTrackPos through GetScrollInfo.
    if (notify) SendMessageA(notify, msg, MAKEWPARAM(code, static_cast<WORD>(pos)), ctl);
  };
  // A thumb press also falls through to SB_PAGEDOWN here, but the code is sent only for the other
  // parts.
  const WORD code = part == ScrollPart::ArrowUp ? SB_LINEUP : part == ScrollPart::ArrowDown ? SB_LINEDOWN
                    : part == ScrollPart::PageUp ? SB_PAGEUP : SB_PAGEDOWN;
  const Geometry g0 = GeometryOf(r, vertical, si);
  // Distance from the thumb's start to the point where it was grabbed. Subtracting it during the
  // drag keeps the thumb from jumping to the cursor: a press at 65 on a thumb starting at 61 gives
  // 4.
  const int grab = (vertical ? local(screenPt).y - r.top : local(screenPt).x - r.left) - g0.thumb0;
  int trackPos = si.nPos;
  if (part != ScrollPart::Thumb) send(code, 0);
  SetCapture(hwnd);
  MSG m{};
  // Capture is tested on every pass, so the loop also ends when a notified handler or another
  // window takes it away.
  while (GetCapture() == hwnd && GetMessageA(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      if (part != ScrollPart::Thumb) continue;
      POINT pt;
      // Client and non-client mouse messages carry different coordinates, so the cursor is read in
      // screen coordinates and converted by local() for both.
      GetCursorPos(&pt);
      const POINT lp = local(pt);
      // Read again on each move, since a handler may have changed the range or page after the last
      // notification.
      GetScrollInfo(hwnd, bar, &si);
      const Geometry g = GeometryOf(r, vertical, si);
      const int track = (g.track1 - g.track0) - (g.thumb1 - g.thumb0);
      const int at = (vertical ? lp.y - r.top : lp.x - r.left) - grab - g.track0;
      const int span = MaxPos(si) - si.nMin;
      // Maps the thumb's offset to a position, adding half the travel to round to nearest. With a
      // travel of 90, a span of 45 and an offset of 55 this is (2475 + 45) / 90 = 28. The clamp
      // pins the result to the ends when the cursor leaves the track.
      const int pos = track > 0 ? si.nMin + static_cast<int>((static_cast<long long>(std::clamp(at, 0, track)) * span + track / 2) / track)
                                : si.nMin;
      if (pos != trackPos) {
        trackPos = pos;
        {
          // Stored before the notification so that the handler can already query it. The lock ends
          // with this block and is not held by this function while the handler runs.
          std::lock_guard<std::recursive_mutex> lk(Lock());
          if (ScrollState* st = StateFor(*w, bar)) st->info.nTrackPos = pos;
        }
        send(SB_THUMBTRACK, pos);
      }
      continue;
    }
    // Painting, timers and messages from WM_USER up still get through during a drag; other
    // messages taken from the queue here are not dispatched.
    if (m.message == WM_TIMER || m.message == WM_PAINT || (m.message >= WM_USER)) DispatchMessageA(&m);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  // A handler may have destroyed the window during the loop, in which case no closing
  // notifications go out.
  if (!IsWindow(hwnd)) return;
  if (part == ScrollPart::Thumb) send(SB_THUMBPOSITION, trackPos);
  send(SB_ENDSCROLL, 0);
}

}  // namespace kxuser

using namespace kxuser;

// Stores the fields chosen by fMask, forces them into a consistent state and returns the resulting
// position, which may differ from the one asked for. A failure returns 0, which callers cannot
// tell from position 0.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  WndPtr w = Find(hwnd);
  if (!w || !info) return 0;
  bool showChanged = false;
  int pos;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    ScrollState* st = StateFor(*w, bar);
    if (!st) return 0;
    SCROLLINFO& s = st->info;
    if (info->fMask & SIF_RANGE) {
      s.nMin = info->nMin;
      s.nMax = info->nMax;
    }
    if (info->fMask & SIF_PAGE) s.nPage = info->nPage;
    if (info->fMask & SIF_POS) s.nPos = info->nPos;
    // The page fits the range and the position the scrollable part.
    s.nPage = std::min<UINT>(s.nPage, static_cast<UINT>(Range(s)));
    // Runs after the page is limited, because MaxPos depends on it: range 0 to 99, page 10 and
    // position 95 give 90. The inner max keeps the bounds in order when nMax is below nMin.
    s.nPos = std::clamp(s.nPos, s.nMin, std::max(s.nMin, MaxPos(s)));
    pos = s.nPos;
    if (bar != SB_CTL) {
      const bool needed = s.nMax > s.nMin && (s.nPage == 0 || static_cast<int>(s.nPage) < Range(s));
      // A bar that isn't needed is hidden, unless SIF_DISABLENOSCROLL is given: then a visible bar
      // stays, marked disabled below, and a hidden one stays hidden.
      const bool show = needed || (info->fMask & SIF_DISABLENOSCROLL) ? (needed || st->visible) : false;
      // Only a new range or page can show or hide the bar; a mere position change leaves its
      // visibility alone.
      if ((info->fMask & (SIF_RANGE | SIF_PAGE)) && show != st->visible) {
        st->visible = show;
        if (show) w->style |= (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
        else w->style &= ~static_cast<DWORD>(bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
        showChanged = true;
      }
      if (info->fMask & SIF_DISABLENOSCROLL) st->disabled = needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
    }
  }
  // Showing or hiding a bar changes the client area, so the frame is recalculated even if redraw
  // is FALSE. This happens after the lock's block has ended.
  if (showChanged) ApplyFrameChange(hwnd);
  else if (redraw) RedrawBar(hwnd, bar);
  return pos;
}

// Fills only the fields chosen by fMask and leaves the others as the caller set them.
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  WndPtr w = Find(hwnd);
  if (!w || !info) return FALSE;
  std::lock_guard<std::recursive_mutex> g(Lock());
  ScrollState* st = StateFor(*w, bar);
  if (!st) return FALSE;
  const SCROLLINFO& s = st->info;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.nMin;
    info->nMax = s.nMax;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s.nPage;
  if (info->fMask & SIF_POS) info->nPos = s.nPos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.nTrackPos;
  return TRUE;
}

// Returns the previous position, unlike SetScrollInfo, which returns the new one.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  const int old = GetScrollPos(hwnd, bar);
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

// Keeps the page as far as it fits and pulls the position into the new range: position 80 without
// a page becomes 50 when the range shrinks to 0 to 50.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (!Find(hwnd)) return FALSE;
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
  if (minPos) *minPos = si.nMin;
  if (maxPos) *maxPos = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  WndPtr w = Find(hwnd);
  if (!w) return FALSE;
  // The comma discards ShowWindow's result, which tells the earlier visibility rather than
  // success.
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  bool changed = false;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (int b : {SB_HORZ, SB_VERT}) {
      if (bar != b && bar != SB_BOTH) continue;
      if (w->scroll[b].visible != (show != FALSE)) {
        w->scroll[b].visible = show != FALSE;
        // The style bit and the visible flag change together, as in SetScrollInfo.
        const DWORD bit = b == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        if (show) w->style |= bit;
        else w->style &= ~bit;
        changed = true;
      }
    }
  }
  if (changed) ApplyFrameChange(hwnd);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  WndPtr w = Find(hwnd);
  if (!w) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (int b : {SB_HORZ, SB_VERT}) {
      // SB_CTL selects the horizontal slot, where StateFor keeps a control's state.
      if (static_cast<int>(bar) != b && bar != SB_BOTH && !(bar == SB_CTL && b == SB_HORZ)) continue;
      w->scroll[b].disabled = arrows;
    }
  }
  // A control's window is disabled only when both arrows are; with one arrow disabled it still
  // takes input.
  if (bar == SB_CTL) EnableWindow(hwnd, arrows != ESB_DISABLE_BOTH);
  else RedrawBar(hwnd, static_cast<int>(bar));
  return TRUE;
}

// ---- the ScrollBar control ----------------------------------------------------------------------------

namespace {

LRESULT CALLBACK_ScrollBar(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
      GetScrollInfo(hwnd, SB_CTL, &si);
      const bool vertical = (GetWindowLongA(hwnd, GWL_STYLE) & 0x0001) != 0;
      DrawScrollBar(dc, r, vertical, si, IsWindowEnabled(hwnd) != FALSE, ScrollPart::None);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as a double click.
    // Handling it as a press keeps it from being lost.
    case WM_LBUTTONDBLCLK: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // TrackScrollBar expects screen coordinates, while the message gives client ones.
      ClientToScreen(hwnd, &pt);
      TrackScrollBar(hwnd, SB_CTL, pt);
      return 0;
    }
    // Reports the background as erased, so no default erase precedes the painting.
    case WM_ERASEBKGND: return 1;
    case 0x00E0: return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));  // SBM_SETPOS
    case 0x00E1: return GetScrollPos(hwnd, SB_CTL);                                                      // SBM_GETPOS
    case 0x00E2:                                                                                         // SBM_SETRANGE
      SetScrollRange(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), FALSE);
      return 0;
    case 0x00E6:  // SBM_SETRANGEREDRAW
      SetScrollRange(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), TRUE);
      return 0;
    case 0x00E3:  // SBM_GETRANGE
      GetScrollRange(hwnd, SB_CTL, reinterpret_cast<int*>(wParam), reinterpret_cast<int*>(lParam));
      return 0;
    case 0x00E9:  // SBM_SETSCROLLINFO
      return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    case 0x00EA:  // SBM_GETSCROLLINFO
      return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    case 0x00E4:  // SBM_ENABLE_ARROWS
      return EnableScrollBar(hwnd, SB_CTL, static_cast<UINT>(wParam));
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

void RegisterScrollBarClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  // The redraw styles invalidate the whole control on resize, since arrows, track and thumb all
  // depend on its size.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
  wc.lpfnWndProc = CALLBACK_ScrollBar;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "ScrollBar";
  RegisterSystemClass(wc);
}

// The constructor of the constant below runs during static initialisation and hands over the
// function; it does not register the class itself.
struct ScrollBarRegistrar {
  ScrollBarRegistrar() { AddClassRegistrar(RegisterScrollBarClass); }
} const scrollBarRegistrar;

}  // namespace
