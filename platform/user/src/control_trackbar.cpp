// The trackbar ("msctls_trackbar32"): range, position, line and page sizes, automatic
// and manual ticks, selection range, fixed thumb length, buddies; keyboard and mouse
// (page steps repeat while the button is held, the thumb drags); WM_HSCROLL/WM_VSCROLL
// with TB_* codes to the parent, and NM_CUSTOMDRAW in its stages (control pre-paint,
// then the tics, the channel and the thumb as items, then post-paint).
#include "control_internal.h"

#include <algorithm>

namespace kxctl {
namespace {

constexpr UINT_PTR kRepeatTimer = 0x7B01;

struct TrackState : ControlState {
  int min = 0, max = 100, pos = 0;
  int line = 1, page = 20;
  bool pageSet = false;
  int ticFreq = 1;
  std::vector<int> tics;  // the ticks between the ends, sorted
  int selStart = 0, selEnd = 0;
  int thumbLength = 0;  // 0: from the window's size
  bool focused = false;
  bool dragging = false;
  int dragOffset = 0;
  int repeatCode = -1;  // TB_PAGEUP/TB_PAGEDOWN while the button is held on the channel
  POINT repeatPoint{};
  HWND buddyLeft = nullptr, buddyRight = nullptr;
};

bool Vertical(HWND hwnd) { return (Style(hwnd) & TBS_VERT) != 0; }

// Client size along and across the track.
int Along(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return Vertical(hwnd) ? Height(rc) : Width(rc);
}
int Across(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return Vertical(hwnd) ? Width(rc) : Height(rc);
}

int ThumbLength(HWND hwnd, const TrackState& s) {
  if ((Style(hwnd) & TBS_FIXEDLENGTH) && s.thumbLength > 0) return s.thumbLength;
  const LONG style = Style(hwnd);
  const int room = Across(hwnd) - ((style & TBS_NOTICKS) ? 4 : (style & TBS_BOTH) ? 12 : 8);
  return std::clamp(room, 6, 21);
}
int ThumbWidth(HWND hwnd, const TrackState& s) { return ThumbLength(hwnd, s) / 2 + 1; }

// Where the thumb sits across the track (its near edge).
int ThumbCross(HWND hwnd, const TrackState& s) {
  const LONG style = Style(hwnd);
  const int len = ThumbLength(hwnd, s);
  if ((style & TBS_NOTICKS) || (style & TBS_BOTH)) return (Across(hwnd) - len) / 2;
  if (style & TBS_TOP) return Across(hwnd) - len - 2;  // ticks above (left)
  return 2;
}

// The channel in track coordinates (along, across), converted by Orient.
RECT Orient(HWND hwnd, int a0, int c0, int a1, int c1) {
  if (Vertical(hwnd)) return RECT{c0, a0, c1, a1};
  return RECT{a0, c0, a1, c1};
}

RECT ChannelRect(HWND hwnd, const TrackState& s) {
  const int h = ThumbWidth(hwnd, s) / 2;
  const int a0 = 2 + h - 2, a1 = Along(hwnd) - 2 - h + 2;
  const int mid = ThumbCross(hwnd, s) + ThumbLength(hwnd, s) / 2;
  // A selection range needs room inside the channel's edge.
  const int half = (Style(hwnd) & TBS_ENABLESELRANGE) ? 4 : 2;
  return Orient(hwnd, a0, mid - half, std::max(a0 + 1, a1), mid + half);
}

// The channel's usable span: the thumb's centre goes from first to first + span.
void Span(HWND hwnd, const TrackState& s, int* first, int* span) {
  RECT ch = ChannelRect(hwnd, s);
  const int h = ThumbWidth(hwnd, s) / 2;
  const int a0 = Vertical(hwnd) ? ch.top : ch.left;
  const int a1 = Vertical(hwnd) ? ch.bottom : ch.right;
  // The thumb's centre runs over the channel less half a thumb at each end.
  *first = a0 + h;
  *span = std::max(0, a1 - a0 - 2 * h);
}

int PosToAlong(HWND hwnd, const TrackState& s, int pos) {
  int first, span;
  Span(hwnd, s, &first, &span);
  if (s.max <= s.min) return first;
  long long rel = static_cast<long long>(pos - s.min) * span / (s.max - s.min);
  if (Style(hwnd) & TBS_REVERSED) rel = span - rel;
  return first + static_cast<int>(rel);
}

int AlongToPos(HWND hwnd, const TrackState& s, int along) {
  int first, span;
  Span(hwnd, s, &first, &span);
  if (span <= 0) return s.min;
  long long rel = std::clamp(along - first, 0, span);
  if (Style(hwnd) & TBS_REVERSED) rel = span - rel;
  const long long range = s.max - s.min;
  return s.min + static_cast<int>((rel * range + span / 2) / span);
}

RECT ThumbRect(HWND hwnd, const TrackState& s) {
  const int centre = PosToAlong(hwnd, s, s.pos);
  const int w = ThumbWidth(hwnd, s);
  const int c0 = ThumbCross(hwnd, s);
  return Orient(hwnd, centre - w / 2, c0, centre - w / 2 + w, c0 + ThumbLength(hwnd, s));
}

// The tics are drawn over the whole client area.
RECT TicsRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc;
}

void Notify(HWND hwnd, int code, int pos) {
  HWND target = NotifyTarget(hwnd);
  if (!target) return;
  const UINT msg = Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL;
  const WORD hi = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(pos) : 0;
  SendMessageA(target, msg, MAKEWPARAM(static_cast<WORD>(code), hi), reinterpret_cast<LPARAM>(hwnd));
}

void SetPos(HWND hwnd, TrackState& s, int pos, bool redraw) {
  pos = std::clamp(pos, s.min, std::max(s.min, s.max));
  if (pos == s.pos) return;
  s.pos = pos;
  if (redraw) Redraw(hwnd, FALSE);
}

void RebuildAutoTics(HWND hwnd, TrackState& s) {
  if (!(Style(hwnd) & TBS_AUTOTICKS)) return;
  s.tics.clear();
  if (s.ticFreq <= 0) return;
  for (long long v = static_cast<long long>(s.min) + s.ticFreq; v < s.max; v += s.ticFreq) s.tics.push_back(static_cast<int>(v));
}

void RangeChanged(HWND hwnd, TrackState& s, bool redraw) {
  if (!s.pageSet) s.page = std::max(1, (s.max - s.min) / 5);
  RebuildAutoTics(hwnd, s);
  s.pos = std::clamp(s.pos, s.min, std::max(s.min, s.max));
  if (redraw) Redraw(hwnd);
}

// A step of the user: moves, notifies the code; false when nothing moved.
void Step(HWND hwnd, TrackState& s, int code) {
  int target = s.pos;
  switch (code) {
    case TB_LINEUP: target = s.pos - s.line; break;
    case TB_LINEDOWN: target = s.pos + s.line; break;
    case TB_PAGEUP: target = s.pos - s.page; break;
    case TB_PAGEDOWN: target = s.pos + s.page; break;
    case TB_TOP: target = s.min; break;
    case TB_BOTTOM: target = s.max; break;
    default: break;
  }
  SetPos(hwnd, s, target, true);
  Notify(hwnd, code, s.pos);
}

LRESULT CustomDraw(HWND hwnd, HDC dc, DWORD stage, DWORD_PTR item, const RECT& rc, UINT state) {
  NMCUSTOMDRAW cd{};
  cd.dwDrawStage = stage;
  cd.hdc = dc;
  cd.rc = rc;
  cd.dwItemSpec = item;
  cd.uItemState = state;
  return NotifyParent(hwnd, NM_CUSTOMDRAW, &cd.hdr);
}

void DrawTics(HWND hwnd, const TrackState& s, HDC dc) {
  const LONG style = Style(hwnd);
  if (style & TBS_NOTICKS) return;
  const COLORREF c = GetSysColor(COLOR_BTNTEXT);
  const RECT th = ThumbRect(hwnd, s);
  const int nearEdge = Vertical(hwnd) ? th.left : th.top;
  const int farEdge = Vertical(hwnd) ? th.right : th.bottom;
  auto tick = [&](int value, int length) {
    const int a = PosToAlong(hwnd, s, value);
    auto one = [&](int c0, int c1) {
      RECT r = Orient(hwnd, a, c0, a + 1, c1);
      FillColor(dc, r, c);
    };
    const bool top = (style & TBS_TOP) || (style & TBS_BOTH);
    const bool bottom = !(style & TBS_TOP) || (style & TBS_BOTH);
    if (bottom) one(farEdge + 2, farEdge + 2 + length);
    if (top) one(nearEdge - 2 - length, nearEdge - 2);
  };
  tick(s.min, 4);
  tick(s.max, 4);
  for (int v : s.tics) {
    if (v > s.min && v < s.max) tick(v, 3);
  }
}

void DrawChannel(HWND hwnd, const TrackState& s, HDC dc) {
  RECT ch = ChannelRect(hwnd, s);
  DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT);
  RECT in = ch;
  InflateRect(&in, -2, -2);
  if (Width(in) > 0 && Height(in) > 0) FillSys(dc, in, COLOR_WINDOW);
  if ((Style(hwnd) & TBS_ENABLESELRANGE) && s.selEnd > s.selStart) {
    const int a = PosToAlong(hwnd, s, s.selStart), b = PosToAlong(hwnd, s, s.selEnd);
    RECT sel = Vertical(hwnd) ? RECT{in.left, std::min(a, b), in.right, std::max(a, b)}
                              : RECT{std::min(a, b), in.top, std::max(a, b), in.bottom};
    FillSys(dc, sel, COLOR_HIGHLIGHT);
  }
}

void DrawThumb(HWND hwnd, const TrackState& s, HDC dc) {
  if (Style(hwnd) & TBS_NOTHUMB) return;
  RECT th = ThumbRect(hwnd, s);
  FillSys(dc, th, s.dragging ? COLOR_3DLIGHT : COLOR_BTNFACE);
  DrawEdge(dc, &th, EDGE_RAISED, BF_RECT);
}

void Paint(HWND hwnd, TrackState& s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const UINT ctlState = (s.focused ? CDIS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : CDIS_DISABLED);
  const LRESULT pre = CustomDraw(hwnd, dc, CDDS_PREPAINT, 0, rc, ctlState);
  if (pre & CDRF_SKIPDEFAULT) return;
  HBRUSH back = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &rc, back);
  if (pre & CDRF_NOTIFYPOSTERASE) CustomDraw(hwnd, dc, CDDS_POSTERASE, 0, rc, ctlState);
  struct Part {
    DWORD_PTR spec;
    RECT rect;
    UINT state;
    void (*draw)(HWND, const TrackState&, HDC);
  };
  const Part parts[3] = {
      {TBCD_TICS, TicsRect(hwnd), ctlState, &DrawTics},
      {TBCD_CHANNEL, ChannelRect(hwnd, s), ctlState, &DrawChannel},
      {TBCD_THUMB, ThumbRect(hwnd, s), ctlState | (s.dragging ? CDIS_SELECTED : 0), &DrawThumb},
  };
  for (const Part& p : parts) {
    LRESULT r = CDRF_DODEFAULT;
    if (pre & CDRF_NOTIFYITEMDRAW) r = CustomDraw(hwnd, dc, CDDS_ITEMPREPAINT, p.spec, p.rect, p.state);
    if (!(r & CDRF_SKIPDEFAULT)) p.draw(hwnd, s, dc);
    if (r & CDRF_NOTIFYPOSTPAINT) CustomDraw(hwnd, dc, CDDS_ITEMPOSTPAINT, p.spec, p.rect, p.state);
  }
  if (s.focused) DrawFocusRect(dc, &rc);
  if (pre & CDRF_NOTIFYPOSTPAINT) CustomDraw(hwnd, dc, CDDS_POSTPAINT, 0, rc, ctlState);
}

void PlaceBuddies(HWND hwnd, TrackState& s) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  HWND parent = GetParent(hwnd);
  auto place = [&](HWND buddy, bool before) {
    if (!buddy) return;
    RECT br;
    GetWindowRect(buddy, &br);
    POINT p;
    if (Vertical(hwnd)) {
      p.x = wr.left + (Width(wr) - Width(br)) / 2;
      p.y = before ? wr.top - Height(br) : wr.bottom;
    } else {
      p.x = before ? wr.left - Width(br) : wr.right;
      p.y = wr.top + (Height(wr) - Height(br)) / 2;
    }
    if (parent) ScreenToClient(parent, &p);
    SetWindowPos(buddy, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(s.buddyLeft, true);
  place(s.buddyRight, false);
}

LRESULT CALLBACK TrackProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCDESTROY) {
    FreeState(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  TrackState& s = *EnsureState<TrackState>(hwnd);
  switch (msg) {
    case WM_CREATE:
      RangeChanged(hwnd, s, false);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintClient(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_SIZE:
      Redraw(hwnd);
      return 0;
    case WM_SETFOCUS:
      s.focused = true;
      Redraw(hwnd, FALSE);
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      Redraw(hwnd, FALSE);
      return 0;
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_KEYDOWN: {
      int code = -1;
      switch (wp) {
        case VK_LEFT:
        case VK_UP: code = TB_LINEUP; break;
        case VK_RIGHT:
        case VK_DOWN: code = TB_LINEDOWN; break;
        case VK_PRIOR: code = TB_PAGEUP; break;
        case VK_NEXT: code = TB_PAGEDOWN; break;
        case VK_HOME: code = TB_TOP; break;
        case VK_END: code = TB_BOTTOM; break;
        default: break;
      }
      if (code < 0) break;
      if ((Style(hwnd) & TBS_DOWNISLEFT) && !Vertical(hwnd) && (wp == VK_UP || wp == VK_DOWN)) {
        code = code == TB_LINEUP ? TB_LINEDOWN : TB_LINEUP;
      }
      Step(hwnd, s, code);
      return 0;
    }
    case WM_KEYUP:
      switch (wp) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
          Notify(hwnd, TB_ENDTRACK, s.pos);
          return 0;
        default:
          break;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const POINT p{XOf(lp), YOf(lp)};
      RECT th = ThumbRect(hwnd, s);
      SetCapture(hwnd);
      const int along = Vertical(hwnd) ? p.y : p.x;
      if (Inside(th, p.x, p.y)) {
        s.dragging = true;
        s.dragOffset = along - PosToAlong(hwnd, s, s.pos);
        Redraw(hwnd, FALSE);
        return 0;
      }
      // A press beside the thumb pages towards the press, repeating while held.
      const int centre = PosToAlong(hwnd, s, s.pos);
      bool before = along < centre;
      if (Style(hwnd) & TBS_REVERSED) before = !before;
      s.repeatCode = before ? TB_PAGEUP : TB_PAGEDOWN;
      s.repeatPoint = p;
      Step(hwnd, s, s.repeatCode);
      SetTimer(hwnd, kRepeatTimer, 400, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wp == kRepeatTimer) {
        if (s.repeatCode < 0) {
          KillTimer(hwnd, kRepeatTimer);
          return 0;
        }
        SetTimer(hwnd, kRepeatTimer, 100, nullptr);
        // Stop once the thumb has reached the point held.
        const int along = Vertical(hwnd) ? s.repeatPoint.y : s.repeatPoint.x;
        const int centre = PosToAlong(hwnd, s, s.pos);
        bool before = along < centre;
        if (Style(hwnd) & TBS_REVERSED) before = !before;
        RECT th = ThumbRect(hwnd, s);
        if (!Inside(th, s.repeatPoint.x, s.repeatPoint.y) && (before == (s.repeatCode == TB_PAGEUP))) Step(hwnd, s, s.repeatCode);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (s.dragging && GetCapture() == hwnd) {
        const int along = (Vertical(hwnd) ? YOf(lp) : XOf(lp)) - s.dragOffset;
        const int pos = AlongToPos(hwnd, s, along);
        if (pos != s.pos) {
          SetPos(hwnd, s, pos, true);
          Notify(hwnd, TB_THUMBTRACK, s.pos);
        }
      } else if (s.repeatCode >= 0) {
        s.repeatPoint = POINT{XOf(lp), YOf(lp)};
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      const bool wasDragging = s.dragging;
      const bool wasRepeating = s.repeatCode >= 0;
      if (!wasDragging && !wasRepeating) return 0;
      s.dragging = false;
      s.repeatCode = -1;
      KillTimer(hwnd, kRepeatTimer);
      if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
      if (wasDragging) {
        Redraw(hwnd, FALSE);
        Notify(hwnd, TB_THUMBPOSITION, s.pos);
      }
      Notify(hwnd, TB_ENDTRACK, s.pos);
      return 0;
    }
    case TBM_GETPOS: return s.pos;
    case TBM_GETRANGEMIN: return s.min;
    case TBM_GETRANGEMAX: return s.max;
    case TBM_SETPOS:
      SetPos(hwnd, s, static_cast<int>(lp), wp != 0);
      return 0;
    case TBM_SETPOSNOTIFY:
      SetPos(hwnd, s, static_cast<int>(lp), true);
      Notify(hwnd, TB_THUMBPOSITION, s.pos);
      return 0;
    case TBM_SETRANGE:
      s.min = static_cast<short>(LOWORD(static_cast<uintptr_t>(lp)));
      s.max = static_cast<short>(HIWORD(static_cast<uintptr_t>(lp)));
      RangeChanged(hwnd, s, wp != 0);
      return 0;
    case TBM_SETRANGEMIN:
      s.min = static_cast<int>(lp);
      RangeChanged(hwnd, s, wp != 0);
      return 0;
    case TBM_SETRANGEMAX:
      s.max = static_cast<int>(lp);
      RangeChanged(hwnd, s, wp != 0);
      return 0;
    case TBM_SETTICFREQ:
      s.ticFreq = static_cast<int>(wp);
      RebuildAutoTics(hwnd, s);
      Redraw(hwnd);
      return 0;
    case TBM_SETTIC: {
      const int v = static_cast<int>(lp);
      if (v <= s.min || v >= s.max) return FALSE;
      s.tics.insert(std::upper_bound(s.tics.begin(), s.tics.end(), v), v);
      Redraw(hwnd);
      return TRUE;
    }
    case TBM_GETTIC: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(s.tics.size())) return -1;
      return s.tics[static_cast<size_t>(i)];
    }
    case TBM_GETTICPOS: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(s.tics.size())) return -1;
      return PosToAlong(hwnd, s, s.tics[static_cast<size_t>(i)]);
    }
    case TBM_GETNUMTICS:
      if (Style(hwnd) & TBS_NOTICKS) return 0;
      return static_cast<LRESULT>(s.tics.size()) + 2;
    case TBM_GETPTICS:
      return s.tics.empty() ? 0 : reinterpret_cast<LRESULT>(s.tics.data());
    case TBM_CLEARTICS:
      s.tics.clear();
      if (wp) Redraw(hwnd);
      return 0;
    case TBM_SETSEL:
      s.selStart = static_cast<short>(LOWORD(static_cast<uintptr_t>(lp)));
      s.selEnd = static_cast<short>(HIWORD(static_cast<uintptr_t>(lp)));
      if (wp) Redraw(hwnd);
      return 0;
    case TBM_SETSELSTART:
      s.selStart = static_cast<int>(lp);
      if (wp) Redraw(hwnd);
      return 0;
    case TBM_SETSELEND:
      s.selEnd = static_cast<int>(lp);
      if (wp) Redraw(hwnd);
      return 0;
    case TBM_GETSELSTART: return s.selStart;
    case TBM_GETSELEND: return s.selEnd;
    case TBM_CLEARSEL:
      s.selStart = s.selEnd = 0;
      if (wp) Redraw(hwnd);
      return 0;
    case TBM_SETPAGESIZE: {
      const int old = s.page;
      s.page = static_cast<int>(lp);
      s.pageSet = true;
      return old;
    }
    case TBM_GETPAGESIZE: return s.page;
    case TBM_SETLINESIZE: {
      const int old = s.line;
      s.line = static_cast<int>(lp);
      return old;
    }
    case TBM_GETLINESIZE: return s.line;
    case TBM_GETTHUMBRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = ThumbRect(hwnd, s);
      return 0;
    case TBM_GETCHANNELRECT: {
      // Answered in horizontal terms whatever the orientation, as Windows does.
      RECT ch = ChannelRect(hwnd, s);
      if (Vertical(hwnd)) ch = RECT{ch.top, ch.left, ch.bottom, ch.right};
      if (lp) *reinterpret_cast<RECT*>(lp) = ch;
      return 0;
    }
    case TBM_SETTHUMBLENGTH:
      s.thumbLength = static_cast<int>(wp);
      Redraw(hwnd);
      return 0;
    case TBM_GETTHUMBLENGTH: return ThumbLength(hwnd, s);
    case TBM_SETBUDDY: {
      HWND old = wp ? s.buddyLeft : s.buddyRight;
      (wp ? s.buddyLeft : s.buddyRight) = reinterpret_cast<HWND>(lp);
      PlaceBuddies(hwnd, s);
      return reinterpret_cast<LRESULT>(old);
    }
    case TBM_GETBUDDY: return reinterpret_cast<LRESULT>(wp ? s.buddyLeft : s.buddyRight);
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterTrackbarClass() { RegisterControlClass(TRACKBAR_CLASSA, TrackProc, CS_DBLCLKS, 0, -1); }

}  // namespace kxctl
