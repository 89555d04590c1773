// The progress bar ("msctls_progress32"): range, position, step, bar and background
// colours; drawn as blocks (or one smooth bar with PBS_SMOOTH), horizontal or vertical.
#include "control_internal.h"

#include <algorithm>

namespace kxctl {
namespace {

struct ProgressState : ControlState {
  int low = 0, high = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT, back = CLR_DEFAULT;
};

int SetPos(HWND hwnd, ProgressState& s, int pos) {
  const int old = s.pos;
  pos = std::clamp(pos, s.low, std::max(s.low, s.high));
  if (pos != s.pos) {
    s.pos = pos;
    Redraw(hwnd, FALSE);
  }
  return old;
}

void Paint(HWND hwnd, ProgressState& s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (s.back == CLR_DEFAULT) FillSys(dc, rc, COLOR_BTNFACE);
  else FillColor(dc, rc, s.back);
  const COLORREF bar = s.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s.bar;
  RECT in = rc;
  InflateRect(&in, -1, -1);
  const bool vertical = (Style(hwnd) & PBS_VERTICAL) != 0;
  const int length = vertical ? Height(in) : Width(in);
  const int range = s.high - s.low;
  if (range <= 0 || length <= 0) return;
  const int filled = static_cast<int>(static_cast<long long>(s.pos - s.low) * length / range);
  if (Style(hwnd) & PBS_SMOOTH) {
    RECT f = vertical ? RECT{in.left, in.bottom - filled, in.right, in.bottom} : RECT{in.left, in.top, in.left + filled, in.bottom};
    FillColor(dc, f, bar);
    return;
  }
  // Blocks two thirds of the bar's thickness wide with a gap of two pixels.
  const int thickness = vertical ? Width(in) : Height(in);
  const int block = std::max(2, thickness * 2 / 3);
  for (int at = 0; at < filled; at += block + 2) {
    const int end = std::min(at + block, length);
    RECT b = vertical ? RECT{in.left, in.bottom - end, in.right, in.bottom - at} : RECT{in.left + at, in.top, in.left + end, in.bottom};
    FillColor(dc, b, bar);
  }
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCDESTROY) {
    FreeState(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  ProgressState& s = *EnsureState<ProgressState>(hwnd);
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintClient(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case PBM_SETRANGE: {
      const LRESULT old = MAKELONG(static_cast<WORD>(s.low), static_cast<WORD>(s.high));
      s.low = LOWORD(static_cast<uintptr_t>(lp));
      s.high = HIWORD(static_cast<uintptr_t>(lp));
      s.pos = std::clamp(s.pos, s.low, std::max(s.low, s.high));
      Redraw(hwnd, FALSE);
      return old;
    }
    case PBM_SETRANGE32: {
      const LRESULT old = MAKELONG(static_cast<WORD>(s.low), static_cast<WORD>(s.high));
      s.low = static_cast<int>(wp);
      s.high = static_cast<int>(lp);
      s.pos = std::clamp(s.pos, s.low, std::max(s.low, s.high));
      Redraw(hwnd, FALSE);
      return old;
    }
    case PBM_GETRANGE: {
      if (lp) {
        auto* r = reinterpret_cast<PBRANGE*>(lp);
        r->iLow = s.low;
        r->iHigh = s.high;
      }
      return wp ? s.low : s.high;
    }
    case PBM_SETPOS: return SetPos(hwnd, s, static_cast<int>(wp));
    case PBM_DELTAPOS: return SetPos(hwnd, s, s.pos + static_cast<int>(wp));
    case PBM_GETPOS: return s.pos;
    case PBM_SETSTEP: {
      const int old = s.step;
      s.step = static_cast<int>(wp);
      return old;
    }
    case PBM_GETSTEP: return s.step;
    case PBM_STEPIT: {
      // Past the end the position wraps to the start, as Windows does.
      const int old = s.pos;
      int next = s.pos + s.step;
      if (next > s.high) next = s.low + (next - s.high);
      if (next < s.low) next = s.high - (s.low - next);
      SetPos(hwnd, s, next);
      return old;
    }
    case PBM_SETBARCOLOR: {
      const COLORREF old = s.bar;
      s.bar = static_cast<COLORREF>(lp);
      Redraw(hwnd, FALSE);
      return old;
    }
    case PBM_SETBKCOLOR: {
      const COLORREF old = s.back;
      s.back = static_cast<COLORREF>(lp);
      Redraw(hwnd, FALSE);
      return old;
    }
    case PBM_GETBARCOLOR: return s.bar;
    case PBM_GETBKCOLOR: return s.back;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterProgressClass() { RegisterControlClass(PROGRESS_CLASSA, ProgressProc, CS_HREDRAW | CS_VREDRAW, 0, -1); }

}  // namespace kxctl
