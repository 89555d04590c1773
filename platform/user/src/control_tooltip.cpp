// The tooltip control ("tooltips_class32"): a popup that never takes activation, showing
// the text of the tool under the mouse after the initial delay and hiding it after the
// automatic-pop delay. Tools are windows (TTF_IDISHWND) or rectangles of a window; mouse
// messages reach it through TTM_RELAYEVENT or by subclassing the tool (TTF_SUBCLASS).
// Texts are given or asked with TTN_GETDISPINFO; TTN_SHOW and TTN_POP are sent; tracking
// tooltips (TTF_TRACK) are placed by TTM_TRACKPOSITION.
#include "control_internal.h"

#include <algorithm>

namespace kxctl {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  bool callback = false;
  std::string text;
  LPARAM lParam = 0;
};

struct TipState : ControlState {
  std::vector<Tool> tools;
  bool active = true;
  int current = -1;  // the tool under the mouse
  bool shown = false;
  bool tracking = false;
  POINT trackPos{};
  int initial = -1, autopop = -1, reshow = -1;  // -1: from the double-click time
  COLORREF back = CLR_DEFAULT, fore = CLR_DEFAULT;
  int maxWidth = -1;
  std::string showing;
};

int Delay(const TipState& s, int which) {
  const int base = static_cast<int>(GetDoubleClickTime());
  switch (which) {
    case TTDT_INITIAL: return s.initial >= 0 ? s.initial : base;
    case TTDT_AUTOPOP: return s.autopop >= 0 ? s.autopop : base * 10;
    default: return s.reshow >= 0 ? s.reshow : base / 5;
  }
}

std::unordered_map<HWND, std::pair<HWND, WNDPROC>>& Subclassed() {
  static auto* m = new std::unordered_map<HWND, std::pair<HWND, WNDPROC>>();
  return *m;
}

bool Matches(const Tool& t, const TOOLINFOA* ti) { return t.hwnd == ti->hwnd && t.id == ti->uId; }

int FindTool(const TipState& s, const TOOLINFOA* ti) {
  if (!ti) return -1;
  for (size_t i = 0; i < s.tools.size(); ++i) {
    if (Matches(s.tools[i], ti)) return static_cast<int>(i);
  }
  return -1;
}

void FillInfo(const Tool& t, TOOLINFOA* ti) {
  ti->uFlags = t.flags;
  ti->hwnd = t.hwnd;
  ti->uId = t.id;
  ti->rect = t.rect;
  ti->hinst = t.hinst;
  ti->lParam = t.lParam;
  if (t.callback) {
    ti->lpszText = LPSTR_TEXTCALLBACKA;
  } else if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKA) {
    // The caller's buffer is at least 80 characters, as Windows assumes.
    const size_t n = std::min<size_t>(t.text.size(), 79);
    std::memcpy(ti->lpszText, t.text.data(), n);
    ti->lpszText[n] = '\0';
  }
}

void SetToolText(Tool& t, LPSTR text) {
  t.callback = text == LPSTR_TEXTCALLBACKA;
  t.text = (!t.callback && text && !IS_INTRESOURCE(text)) ? text : "";
}

// The tool under a point of a window (client coordinates).
int ToolAt(const TipState& s, HWND hwnd, POINT p) {
  for (size_t i = 0; i < s.tools.size(); ++i) {
    const Tool& t = s.tools[i];
    if (t.flags & TTF_TRACK) continue;
    if (t.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(t.id) == hwnd) return static_cast<int>(i);
      continue;
    }
    if (t.hwnd == hwnd && Inside(t.rect, p.x, p.y)) return static_cast<int>(i);
  }
  return -1;
}

std::string TextOf(HWND tip, const Tool& t) {
  if (!t.callback) return t.text;
  NMTTDISPINFOA di{};
  di.hdr.hwndFrom = tip;
  di.hdr.idFrom = t.id;
  di.hdr.code = TTN_GETDISPINFOA;
  di.lParam = t.lParam;
  di.uFlags = t.flags;
  if (t.hwnd) SendMessageA(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
  if (di.lpszText && !IS_INTRESOURCE(di.lpszText) && di.lpszText != LPSTR_TEXTCALLBACKA) return di.lpszText;
  if (!di.lpszText || di.lpszText == di.szText) return std::string(di.szText, strnlen(di.szText, sizeof(di.szText)));
  return std::string();
}

SIZE TipSize(HWND tip, TipState& s, const std::string& text) {
  HDC dc = GetDC(tip);
  HGDIOBJ old = SelectObject(dc, FontOf(s));
  RECT r{0, 0, s.maxWidth > 0 ? s.maxWidth : 0, 0};
  UINT fmt = DT_CALCRECT | DT_NOPREFIX;
  fmt |= s.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE;
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, fmt);
  SelectObject(dc, old);
  ReleaseDC(tip, dc);
  return SIZE{Width(r) + 8, Height(r) + 4};
}

void Hide(HWND tip, TipState& s) {
  KillTimer(tip, kPopTimer);
  if (!s.shown) return;
  s.shown = false;
  ShowWindow(tip, SW_HIDE);
  if (s.current >= 0 && s.current < static_cast<int>(s.tools.size())) {
    NMHDR nm{tip, s.tools[static_cast<size_t>(s.current)].id, TTN_POP};
    if (HWND h = s.tools[static_cast<size_t>(s.current)].hwnd) SendMessageA(h, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
  }
}

void Show(HWND tip, TipState& s, int index, const POINT* at) {
  if (index < 0 || index >= static_cast<int>(s.tools.size())) return;
  const Tool tool = s.tools[static_cast<size_t>(index)];
  s.showing = TextOf(tip, tool);
  if (s.showing.empty()) return;  // nothing to show
  const SIZE size = TipSize(tip, s, s.showing);
  POINT p;
  if (at) {
    p = *at;
  } else {
    GetCursorPos(&p);
    p.y += 20;  // below the arrow cursor
  }
  NMHDR nm{tip, tool.id, TTN_SHOW};
  LRESULT placed = 0;
  if (tool.hwnd) placed = SendMessageA(tool.hwnd, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
  if (placed) {
    SetWindowPos(tip, HWND_TOPMOST, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    SetWindowPos(tip, HWND_TOPMOST, p.x, p.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  s.current = index;
  s.shown = true;
  Redraw(tip);
  UpdateWindow(tip);
  if (!(tool.flags & TTF_TRACK)) SetTimer(tip, kPopTimer, static_cast<UINT>(Delay(s, TTDT_AUTOPOP)), nullptr);
}

void Relay(HWND tip, TipState& s, const MSG* msg) {
  if (!msg || !s.active || s.tracking) return;
  switch (msg->message) {
    case WM_MOUSEMOVE: {
      const POINT p{XOf(msg->lParam), YOf(msg->lParam)};
      const int index = ToolAt(s, msg->hwnd, p);
      if (index != s.current) {
        const bool wasShown = s.shown;
        Hide(tip, s);
        s.current = index;
        KillTimer(tip, kShowTimer);
        if (index >= 0) SetTimer(tip, kShowTimer, static_cast<UINT>(Delay(s, wasShown ? TTDT_RESHOW : TTDT_INITIAL)), nullptr);
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      KillTimer(tip, kShowTimer);
      Hide(tip, s);
      break;
    default:
      break;
  }
}

LRESULT ToolSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = Subclassed().find(hwnd);
  if (it == Subclassed().end()) return DefWindowProcA(hwnd, msg, wp, lp);
  const HWND tip = it->second.first;
  const WNDPROC old = it->second.second;
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) && IsWindow(tip)) {
    MSG m{hwnd, msg, wp, lp, 0, {0, 0}};
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  if (msg == WM_NCDESTROY) {
    Subclassed().erase(it);
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  }
  return CallWindowProcA(old, hwnd, msg, wp, lp);
}

void SubclassTool(HWND tip, const Tool& t) {
  if (!(t.flags & TTF_SUBCLASS)) return;
  HWND w = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
  if (!w || Subclassed().count(w)) return;
  const WNDPROC prev = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC));
  Subclassed()[w] = {tip, prev};
  SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolSubclassProc));
}

void Paint(HWND tip, TipState& s, HDC dc) {
  RECT rc;
  GetClientRect(tip, &rc);
  if (s.back == CLR_DEFAULT) FillSys(dc, rc, COLOR_INFOBK);
  else FillColor(dc, rc, s.back);
  FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
  HGDIOBJ old = SelectObject(dc, FontOf(s));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, s.fore == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : s.fore);
  RECT tr = rc;
  InflateRect(&tr, -4, -2);
  DrawText(dc, s.showing.c_str(), static_cast<int>(s.showing.size()), &tr,
           DT_NOPREFIX | (s.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
}

LRESULT CALLBACK TipProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCDESTROY) {
    for (auto it = Subclassed().begin(); it != Subclassed().end();) {
      if (it->second.first == hwnd) {
        if (IsWindow(it->first)) SetWindowLongPtrA(it->first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.second));
        it = Subclassed().erase(it);
      } else {
        ++it;
      }
    }
    FreeState(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  TipState& s = *EnsureState<TipState>(hwnd);
  auto* ti = reinterpret_cast<TOOLINFOA*>(lp);
  switch (msg) {
    case WM_CREATE: {
      // Always a topmost popup that does not activate.
      const LONG_PTR ex = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
      SetWindowLongPtrA(hwnd, GWL_EXSTYLE, ex | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintClient(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_SETFONT:
      s.font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
    case WM_TIMER:
      if (wp == kShowTimer) {
        KillTimer(hwnd, kShowTimer);
        if (s.current >= 0 && s.current < static_cast<int>(s.tools.size())) Show(hwnd, s, s.current, nullptr);
        return 0;
      }
      if (wp == kPopTimer) {
        Hide(hwnd, s);
        return 0;
      }
      break;
    case TTM_ACTIVATE:
      s.active = wp != 0;
      if (!s.active) {
        KillTimer(hwnd, kShowTimer);
        Hide(hwnd, s);
      }
      return 0;
    case TTM_SETDELAYTIME: {
      const int v = static_cast<short>(LOWORD(static_cast<uintptr_t>(lp)));
      switch (wp) {
        case TTDT_INITIAL: s.initial = v; break;
        case TTDT_AUTOPOP: s.autopop = v; break;
        case TTDT_RESHOW: s.reshow = v; break;
        default:
          // Automatic: the others follow from the initial delay.
          s.initial = v;
          s.autopop = v < 0 ? -1 : v * 10;
          s.reshow = v < 0 ? -1 : v / 5;
          break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      return Delay(s, static_cast<int>(wp));
    case TTM_ADDTOOLA: {
      if (!ti) return FALSE;
      Tool t;
      t.flags = ti->uFlags;
      t.hwnd = ti->hwnd;
      t.id = ti->uId;
      t.rect = ti->rect;
      t.hinst = ti->hinst;
      t.lParam = ti->cbSize >= offsetof(TOOLINFOA, lpReserved) ? ti->lParam : 0;
      SetToolText(t, ti->lpszText);
      if (FindTool(s, ti) >= 0) return FALSE;
      s.tools.push_back(t);
      SubclassTool(hwnd, t);
      return TRUE;
    }
    case TTM_DELTOOLA: {
      const int i = FindTool(s, ti);
      if (i < 0) return 0;
      if (i == s.current) {
        Hide(hwnd, s);
        s.current = -1;
      } else if (i < s.current) {
        --s.current;
      }
      s.tools.erase(s.tools.begin() + i);
      return 0;
    }
    case TTM_NEWTOOLRECTA: {
      const int i = FindTool(s, ti);
      if (i >= 0) s.tools[static_cast<size_t>(i)].rect = ti->rect;
      return 0;
    }
    case TTM_GETTOOLINFOA: {
      const int i = FindTool(s, ti);
      if (i < 0) return FALSE;
      FillInfo(s.tools[static_cast<size_t>(i)], ti);
      return TRUE;
    }
    case TTM_SETTOOLINFOA: {
      const int i = FindTool(s, ti);
      if (i < 0) return 0;
      Tool& t = s.tools[static_cast<size_t>(i)];
      t.flags = ti->uFlags;
      t.rect = ti->rect;
      t.hinst = ti->hinst;
      t.lParam = ti->lParam;
      SetToolText(t, ti->lpszText);
      return 0;
    }
    case TTM_UPDATETIPTEXTA: {
      const int i = FindTool(s, ti);
      if (i < 0) return 0;
      SetToolText(s.tools[static_cast<size_t>(i)], ti->lpszText);
      if (s.shown && i == s.current) Show(hwnd, s, i, s.tracking ? &s.trackPos : nullptr);
      return 0;
    }
    case TTM_GETTEXTA: {
      const int i = FindTool(s, ti);
      if (i < 0 || !ti->lpszText) return 0;
      const std::string& t = s.tools[static_cast<size_t>(i)].text;
      const size_t cap = wp ? static_cast<size_t>(wp) : 80;
      const size_t n = std::min(t.size(), cap - 1);
      std::memcpy(ti->lpszText, t.data(), n);
      ti->lpszText[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(s.tools.size());
    case TTM_ENUMTOOLSA:
      if (wp >= s.tools.size() || !ti) return FALSE;
      FillInfo(s.tools[wp], ti);
      return TRUE;
    case TTM_GETCURRENTTOOLA:
      if (!s.shown || s.current < 0) return FALSE;
      if (ti) FillInfo(s.tools[static_cast<size_t>(s.current)], ti);
      return TRUE;
    case TTM_HITTESTA: {
      auto* hit = reinterpret_cast<TTHITTESTINFOA*>(lp);
      if (!hit) return FALSE;
      const int i = ToolAt(s, hit->hwnd, hit->pt);
      if (i < 0) return FALSE;
      FillInfo(s.tools[static_cast<size_t>(i)], &hit->ti);
      return TRUE;
    }
    case TTM_WINDOWFROMPOINT: {
      const POINT* p = reinterpret_cast<const POINT*>(lp);
      return p ? reinterpret_cast<LRESULT>(WindowFromPoint(*p)) : 0;
    }
    case TTM_RELAYEVENT:
      Relay(hwnd, s, reinterpret_cast<const MSG*>(lp));
      return 0;
    case TTM_TRACKACTIVATE: {
      const int i = FindTool(s, ti);
      if (wp && i >= 0) {
        s.tracking = true;
        Show(hwnd, s, i, &s.trackPos);
      } else {
        s.tracking = false;
        Hide(hwnd, s);
      }
      return 0;
    }
    case TTM_TRACKPOSITION:
      s.trackPos = POINT{static_cast<short>(LOWORD(static_cast<uintptr_t>(lp))), static_cast<short>(HIWORD(static_cast<uintptr_t>(lp)))};
      if (s.tracking && s.shown) {
        SetWindowPos(hwnd, HWND_TOPMOST, s.trackPos.x, s.trackPos.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      }
      return 0;
    case TTM_SETTIPBKCOLOR:
      s.back = static_cast<COLORREF>(wp);
      Redraw(hwnd);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      s.fore = static_cast<COLORREF>(wp);
      Redraw(hwnd);
      return 0;
    case TTM_GETTIPBKCOLOR:
      return s.back == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : s.back;
    case TTM_GETTIPTEXTCOLOR:
      return s.fore == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : s.fore;
    case TTM_SETMAXTIPWIDTH: {
      const int old = s.maxWidth;
      s.maxWidth = static_cast<int>(lp);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return s.maxWidth;
    case TTM_POP:
      KillTimer(hwnd, kShowTimer);
      Hide(hwnd, s);
      return 0;
    case TTM_UPDATE:
      if (s.shown) Show(hwnd, s, s.current, s.tracking ? &s.trackPos : nullptr);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterTooltipClass() { RegisterControlClass(TOOLTIPS_CLASSA, TipProc, CS_SAVEBITS, 0, -1); }

}  // namespace kxctl
