// System metrics, parameters and colours of the window look, monitors of windows,
// points and rectangles, and the beeps.
#include "Core.h"

#include <win32/errors.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct MonitorRect {
  HMONITOR handle;
  RECT rect;
  RECT work;
  bool primary;
};

// Enumerates again on each call, so the result follows layout changes. It can be empty; Primary()
// and Virtual() supply a fallback for that.
std::vector<MonitorRect> Monitors() {
  std::vector<MonitorRect> list;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR m, HDC, LPRECT, LPARAM data) -> BOOL {
        // The callback captures nothing, as a plain function pointer must, so the list travels
        // through the LPARAM. cbSize has to be set before GetMonitorInfoA, and TRUE is answered
        // even for a monitor that fails, so that the enumeration goes on.
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        if (GetMonitorInfoA(m, &mi))
          reinterpret_cast<std::vector<MonitorRect>*>(data)->push_back(
              MonitorRect{m, mi.rcMonitor, mi.rcWork, (mi.dwFlags & MONITORINFOF_PRIMARY) != 0});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&list));
  return list;
}

// Without a flagged primary the first monitor stands in. For an empty list a 1920 x 1080 rectangle
// keeps the metrics usable, but its handle is null.
MonitorRect Primary(const std::vector<MonitorRect>& list) {
  for (const MonitorRect& m : list)
    if (m.primary) return m;
  if (!list.empty()) return list.front();
  return MonitorRect{nullptr, RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1080}, true};
}

// Bounding box of the monitors, whose origin may be negative: 0..1920 beside -1280..0 gives left
// -1280 and width 3200.
RECT Virtual(const std::vector<MonitorRect>& list) {
  if (list.empty()) return RECT{0, 0, 1920, 1080};
  RECT r = list.front().rect;
  for (const MonitorRect& m : list) UnionRect(&r, &r, &m.rect);
  return r;
}

// Squared distance from the point to the nearest pixel of the rectangle, 0 inside. Right and
// bottom are exclusive, hence the + 1: with right 1920, x = 1920 is already 1 away.
long long Distance2(const RECT& r, POINT p) {
  const long long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
  const long long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
  return dx * dx + dy * dy;
}


}  // namespace

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  const auto list = Monitors();
  for (const MonitorRect& m : list)
    if (PtInRect(&m.rect, pt)) return m.handle;
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return Primary(list).handle;
  // Any other flag value means nearest. The strict comparison keeps the earlier monitor on a tie,
  // and best stays null only for an empty list.
  const MonitorRect* best = nullptr;
  for (const MonitorRect& m : list)
    if (!best || Distance2(m.rect, pt) < Distance2(best->rect, pt)) best = &m;
  return best ? best->handle : nullptr;
}

// The largest overlap wins, the earlier monitor on equal areas. A null rectangle gives null
// whatever the flags say.
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
  if (!rect) return nullptr;
  const auto list = Monitors();
  const MonitorRect* best = nullptr;
  long long bestArea = 0;
  for (const MonitorRect& m : list) {
    RECT i;
    if (!IntersectRect(&i, &m.rect, rect)) continue;
    const long long area = static_cast<long long>(i.right - i.left) * (i.bottom - i.top);
    if (area > bestArea) {
      bestArea = area;
      best = &m;
    }
  }
  if (best) return best->handle;
  // Nothing overlaps, as with an empty rectangle, so the centre decides: an empty rectangle at
  // 100,100 inside a monitor still finds it, even with MONITOR_DEFAULTTONULL.
  const POINT centre{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
  return MonitorFromPoint(centre, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  kxuser::WndPtr w = kxuser::Find(hwnd);
  if (!w) {
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  }
  RECT r = (w->minimized || w->maximized) && !(w->style & WS_CHILD) ? w->normal : kxuser::ScreenRect(*w);
  // A maximized top-level window is judged by its present place, overriding the choice above; the
  // normal rectangle is left for one that is only minimized.
  if (w->maximized && !(w->style & WS_CHILD)) r = kxuser::ScreenRect(*w);
  return MonitorFromRect(&r, flags);
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      const RECT r = Primary(Monitors()).rect;
      return index == SM_CXSCREEN ? r.right - r.left : r.bottom - r.top;
    }
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN: {
      const RECT r = Primary(Monitors()).work;
      // The work area less the 19 of SM_CYCAPTION, so a height of 1080 gives 1061. The two numbers
      // must change together.
      return index == SM_CXFULLSCREEN ? r.right - r.left : r.bottom - r.top - 19;
    }
    case SM_XVIRTUALSCREEN: return Virtual(Monitors()).left;
    case SM_YVIRTUALSCREEN: return Virtual(Monitors()).top;
    case SM_CXVIRTUALSCREEN: {
      const RECT r = Virtual(Monitors());
      return r.right - r.left;
    }
    case SM_CYVIRTUALSCREEN: {
      const RECT r = Virtual(Monitors());
      return r.bottom - r.top;
    }
    // At least 1, to agree with the fallback rectangle used for an empty list.
    case SM_CMONITORS: return static_cast<int>(std::max<size_t>(1, Monitors().size()));
    case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 15;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CYMENU: return 19;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 27;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXMAXTRACK: return GetSystemMetrics(SM_CXVIRTUALSCREEN) + 12;
    case SM_CYMAXTRACK: return GetSystemMetrics(SM_CYVIRTUALSCREEN) + 12;
    case SM_CXMAXIMIZED:
    case SM_CYMAXIMIZED: {
      const RECT r = Primary(Monitors()).work;
      return index == SM_CXMAXIMIZED ? r.right - r.left : r.bottom - r.top;
    }
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_REMOTESESSION: return 0;
    default: return 0;
  }
}

BOOL SystemParametersInfoA(UINT action, UINT param, PVOID data, UINT) {
  switch (action) {
    case SPI_GETWORKAREA: {
      if (!data) return FALSE;
      *static_cast<RECT*>(data) = Primary(Monitors()).work;
      return TRUE;
    }
    case SPI_GETBORDER:
      if (!data) return FALSE;
      *static_cast<int*>(data) = 1;
      return TRUE;
    case SPI_GETKEYBOARDDELAY:
      if (!data) return FALSE;
      *static_cast<int*>(data) = 1;
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      if (!data) return FALSE;
      *static_cast<UINT*>(data) = 3;
      return TRUE;
    case SPI_GETFLATMENU:
      if (!data) return FALSE;
      *static_cast<BOOL*>(data) = FALSE;
      return TRUE;
    case SPI_GETICONTITLELOGFONT:
      if (!data || param < sizeof(LOGFONTA)) return FALSE;
      GetObject(KxGetDefaultGuiFont(), sizeof(LOGFONTA), data);
      return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSA*>(data);
      // Two sizes are accepted because newer Windows headers append one int to the structure. Only
      // the caller's size is cleared below, so the shorter form isn't written past its end.
      if (!m || (m->cbSize != sizeof(NONCLIENTMETRICSA) && m->cbSize != sizeof(NONCLIENTMETRICSA) - sizeof(int))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      const UINT size = m->cbSize;
      std::memset(m, 0, size);
      m->cbSize = size;
      m->iBorderWidth = 1;
      m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
      m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
      m->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
      m->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
      m->iSmCaptionWidth = 12;
      m->iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION) - 1;
      m->iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
      m->iMenuHeight = GetSystemMetrics(SM_CYMENU);
      LOGFONTA lf{};
      GetObject(KxGetDefaultGuiFont(), sizeof lf, &lf);
      m->lfMenuFont = lf;
      m->lfStatusFont = lf;
      m->lfMessageFont = lf;
      m->lfSmCaptionFont = lf;
      // The weight changes only after the other four fonts are copied, so that the caption alone
      // is bold.
      lf.lfWeight = FW_BOLD;
      m->lfCaptionFont = lf;
      return TRUE;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index > COLOR_MENUBAR) return nullptr;
  static std::mutex m;
  static HBRUSH brushes[31] = {};
  // A brush is made on the first request for its colour and then shared, so callers must not
  // delete it, and a later colour change doesn't reach it. The lock makes check and creation one
  // step.
  std::lock_guard<std::mutex> g(m);
  if (!brushes[index]) brushes[index] = CreateSolidBrush(GetSysColor(index));  // kept for the process
  return brushes[index];
}

BOOL MessageBeep(UINT) {
  // The cast gives null without an application object or with one that isn't a QApplication; the
  // beep is then skipped, yet the answer is still TRUE.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
  return TRUE;
}

BOOL Beep(DWORD, DWORD) { return MessageBeep(0xFFFFFFFF); }

HFONT KxGetDefaultGuiFont() {
  // Made once on first use and shared as one handle from then on. The negative height asks for a
  // character height of 11 rather than a cell height.
  static HFONT font = [] {
    LOGFONTA lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    return CreateFontIndirect(&lf);
  }();
  return font;
}
