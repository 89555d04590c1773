// Geometry queries, the non-client area (frame, caption, menu bar, scroll bars, client
// edge: layout, hit testing, drawing, move and size loops) and DefWindowProc.
#include "Core.h"

#include <gdi/surface.h>
#include <user/menus.h>
#include <win32/errors.h>

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace kxuser {

namespace {

// One table for the whole process, created on first use. SetMenuHooks replaces it as a whole, and
// its entries may be empty, so each use here tests the entry first and has a fallback.
MenuHooks& Hooks() {
  static MenuHooks h;
  return h;
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together. A plain non-zero test would give a
// caption to a window that has just a border, hence the comparison with the full mask.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// The two edge styles add up: with an SM_CXEDGE of 2 and an SM_CXBORDER of 1, a window with both
// gets 3 pixels on each side. PaintNonClient draws them nested in the same order.
int EdgeWidth(DWORD exStyle) {
  return ((exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0) +
         ((exStyle & WS_EX_STATICEDGE) ? GetSystemMetrics(SM_CXBORDER) : 0);
}

// Child windows are excluded because Win32 uses the menu argument of a child as its control
// identifier, not as a menu.
bool HasMenuBar(const Wnd& w) { return !(w.style & WS_CHILD) && w.menu && !w.messageOnly; }

}  // namespace

void SetMenuHooks(const MenuHooks& hooks) { Hooks() = hooks; }
const MenuHooks& GetMenuHooks() { return Hooks(); }

// The widest frame wins, so the order of the tests matters. WS_CAPTION contains both WS_DLGFRAME
// and WS_BORDER: a captioned window without WS_THICKFRAME takes the dialog frame and does not
// reach the border case.
int FrameWidth(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

int CaptionHeight(DWORD style, DWORD exStyle) {
  if (!HasCaption(style)) return 0;
  return GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// The height can depend on the width, since the hook is given the space between the frames. The
// hook may send messages, so call this without holding Lock(). Without a hook the bar is one
// SM_CYMENU high.
int MenuBarHeight(const Wnd& w, int width) {
  if (!HasMenuBar(w)) return 0;
  if (Hooks().barHeight) return Hooks().barHeight(w.hwnd, w.menu, width);
  return GetSystemMetrics(SM_CYMENU);
}

// Computes the client rectangle relative to the window's own top left corner, peeling off frame,
// caption, menu bar, client edge and scroll bars from the outside in. LayoutOf must take them off
// in the same order and with the same sizes, or painting and hit testing drift away from the
// client area. The menu height is handed back so that WM_NCCALCSIZE can store it for LayoutOf.
RECT DefaultClientRect(const Wnd& w, const RECT& windowRect, int* menuHeight) {
  const int width = windowRect.right - windowRect.left, height = windowRect.bottom - windowRect.top;
  RECT c{0, 0, width, height};
  const int f = FrameWidth(w.style, w.exStyle);
  InflateRect(&c, -f, -f);
  c.top += CaptionHeight(w.style, w.exStyle);
  const int menu = MenuBarHeight(w, c.right - c.left);
  if (menuHeight) *menuHeight = menu;
  c.top += menu;
  const int e = EdgeWidth(w.exStyle);
  InflateRect(&c, -e, -e);
  if (w.scroll[SB_VERT].visible) c.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (w.scroll[SB_HORZ].visible) c.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // A window too small for its decorations gets an empty client area, not an inverted one. With a
  // frame of 4 and a caption of 19, a window 20 high gives top 23 and bottom 16; bottom is raised
  // to 23.
  c.right = std::max(c.left, c.right);
  c.bottom = std::max(c.top, c.bottom);
  return c;
}

namespace {

// The parts of one window, all relative to the window's top left corner. A part the window does
// not have stays an empty rectangle, and painting tests for that instead of looking at the styles
// again.
struct Layout {
  RECT frameInner;  // inside the frame
  RECT caption;
  RECT closeBtn, maxBtn, minBtn;
  RECT menu;
  RECT edgeOuter;  // where the client edge starts
  RECT vscroll, hscroll, sizeBox;
  RECT client;
};

// Recomputes the parts from the window's current state. The callers hold Lock() around it, which
// works because it calls no hook and sends no message: the menu height is read from the window,
// not measured.
Layout LayoutOf(const Wnd& w) {
  Layout l{};
  const int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  RECT r{0, 0, width, height};
  const int f = FrameWidth(w.style, w.exStyle);
  InflateRect(&r, -f, -f);
  l.frameInner = r;
  const int ch = CaptionHeight(w.style, w.exStyle);
  if (ch) {
    // The caption is one pixel shorter than the height reserved for it; PaintNonClient fills the
    // remaining row as a separating line.
    l.caption = RECT{r.left, r.top, r.right, r.top + ch - 1};
    const int bw = GetSystemMetrics(SM_CXSIZE) - 2, bh = ch - 5;
    // Buttons are placed from right to left, x being the right edge of the next one. With a
    // caption ending at 196 and bw 16, close covers 178 to 194, then after a gap of 2 maximise
    // covers 160 to 176 and minimise 144 to 160.
    int x = l.caption.right - 2;
    const int y = l.caption.top + 2;
    if (w.style & WS_SYSMENU) {
      l.closeBtn = RECT{x - bw, y, x, y + bh};
      x -= bw + 2;
      // Either style brings both buttons. The one whose style bit is missing is drawn greyed, and
      // TrackCaptionButton ignores a click on it.
      if (w.style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
        l.maxBtn = RECT{x - bw, y, x, y + bh};
        x -= bw;
        l.minBtn = RECT{x - bw, y, x, y + bh};
      }
    }
    r.top += ch;
  }
  const int mh = HasMenuBar(w) ? w.menuHeight : 0;  // as the last WM_NCCALCSIZE laid it out
  if (mh) {
    l.menu = RECT{r.left, r.top, r.right, r.top + mh};
    r.top += mh;
  }
  l.edgeOuter = r;
  const int e = EdgeWidth(w.exStyle);
  InflateRect(&r, -e, -e);
  if (w.scroll[SB_VERT].visible) {
    l.vscroll = RECT{r.right - GetSystemMetrics(SM_CXVSCROLL), r.top, r.right, r.bottom};
    r.right = l.vscroll.left;
  }
  if (w.scroll[SB_HORZ].visible) {
    l.hscroll = RECT{r.left, r.bottom - GetSystemMetrics(SM_CYHSCROLL), r.right, r.bottom};
    r.bottom = l.hscroll.top;
    // With both bars visible the vertical one was laid out over the full height, so it is cut back
    // to end above the horizontal bar. The corner left between them becomes the size box.
    if (w.scroll[SB_VERT].visible) {
      l.vscroll.bottom = r.bottom;
      l.sizeBox = RECT{l.vscroll.left, l.hscroll.top, l.vscroll.right, l.hscroll.bottom};
    }
  }
  // The stored client area is used, not the remainder r, because a window can answer WM_NCCALCSIZE
  // with a rectangle of its own.
  l.client = w.client;
  return l;
}

// Draws a symbol around the centre of b: kind 0 is close, 1 maximise, 2 restore, and other values
// minimise. LineTo leaves out its end point, which is why the end coordinates lie one past the
// last pixel; the minimise bar from cx - 4 to cx + 3 is 7 pixels wide.
void DrawGlyph(HDC dc, const RECT& b, int kind, bool enabled) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  if (kind == 0) {  // close: a cross
    for (int d = -3; d <= 3; ++d) {
      MoveToEx(dc, cx + d, cy + d, nullptr);
      LineTo(dc, cx + d + 1, cy + d + 1);
      MoveToEx(dc, cx + d, cy - d, nullptr);
      LineTo(dc, cx + d + 1, cy - d + 1);
    }
  } else if (kind == 1) {  // maximise: a box with a thick top
    RECT box{cx - 4, cy - 4, cx + 5, cy + 4};
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    MoveToEx(dc, box.left, box.top + 1, nullptr);
    LineTo(dc, box.right, box.top + 1);
  } else if (kind == 2) {  // restore: two boxes
    RECT back{cx - 2, cy - 5, cx + 5, cy + 1};
    RECT front{cx - 5, cy - 2, cx + 2, cy + 4};
    FrameRect(dc, &back, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The front box is filled before it is framed, so the lines of the back box do not show
    // through it.
    RECT fill = front;
    FillRect(dc, &fill, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &front, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  } else {  // minimise: a bar
    MoveToEx(dc, cx - 4, cy + 3, nullptr);
    LineTo(dc, cx + 3, cy + 3);
    MoveToEx(dc, cx - 4, cy + 2, nullptr);
    LineTo(dc, cx + 3, cy + 2);
  }
  // The pen has to be out of the DC before it is deleted, as GDI does not delete an object that is
  // still selected.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawCaptionButton(HDC dc, const RECT& b, int kind, bool pressed, bool enabled) {
  if (IsRectEmpty(&b)) return;
  RECT r = b;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  RECT g = b;
  // The symbol moves one pixel right and down with the sunken edge, so that the button appears
  // pushed in.
  if (pressed) OffsetRect(&g, 1, 1);
  DrawGlyph(dc, g, kind, enabled);
}

// Active is a matter of the window's own thread: the state looked up belongs to w.thread, not to
// the calling thread.
bool g_activeCaption(const Wnd& w) {
  ThreadState& ts = StateOf(w.thread);
  return ts.active == w.hwnd;
}

}  // namespace

// Draws all non-client parts straight away, from the outside in. Layout, styles, text and menu are
// copied under the lock and the drawing is done after it is released, because the menu hook called
// on the way is outside code and may take its time or send messages.
void PaintNonClient(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) return;
  Layout l;
  DWORD style, exStyle;
  std::string text;
  HMENU menu;
  bool active;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    l = LayoutOf(*w);
    style = w->style;
    exStyle = w->exStyle;
    text = w->text;
    menu = (w->style & WS_CHILD) ? nullptr : w->menu;
    // The caption is drawn active when the window is its thread's active one or when WM_NCACTIVATE
    // has set the property. The second case lets a window look active although another one is.
    active = g_activeCaption(*w) || (w->props.count("#kxncactive") != 0);
  }
  // A window DC covers the whole window with its origin at the window's corner, so the Layout
  // rectangles can be used without an offset.
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  RECT all{0, 0, width, height};
  // Frame.
  const int f = FrameWidth(style, exStyle);
  if (f == 1) {
    FrameRect(dc, &all, GetSysColorBrush(COLOR_WINDOWFRAME));
  } else if (f > 1) {
    RECT r = all;
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The raised edge has already used 2 pixels and BF_ADJUST moved r inside it; the loop fills
    // the rest with one-pixel rings. For a frame of 4 it runs for i = 2 and 3. Wide frames other
    // than WS_THICKFRAME do not change colour with activation.
    for (int i = 2; i < f; ++i) {
      FrameRect(dc, &r, GetSysColorBrush((style & WS_THICKFRAME) ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                                 : COLOR_BTNFACE));
      InflateRect(&r, -1, -1);
    }
  }
  // Caption.
  if (!IsRectEmpty(&l.caption)) {
    RECT c = l.caption;
    FillRect(dc, &c, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{c.left, c.bottom, c.right, c.bottom + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
    // The caption font is the default GUI font made bold. It is created for each paint and deleted
    // below, once the old font is back in the DC.
    LOGFONTA lf{};
    GetObject(KxGetDefaultGuiFont(), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirect(&lf);
    HGDIOBJ oldFont = SelectObject(dc, bold);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT tr = c;
    tr.left += 3;
    // The text ends 2 pixels before the leftmost button. That is minimise if present, since the
    // layout runs from the right, otherwise close; a longer title is cut with an ellipsis.
    if (!IsRectEmpty(&l.minBtn)) tr.right = l.minBtn.left - 2;
    else if (!IsRectEmpty(&l.closeBtn)) tr.right = l.closeBtn.left - 2;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    DeleteObject(bold);
    DrawCaptionButton(dc, l.closeBtn, 0, false, true);
    DrawCaptionButton(dc, l.maxBtn, w->maximized ? 2 : 1, false, (style & WS_MAXIMIZEBOX) != 0);
    DrawCaptionButton(dc, l.minBtn, 3, false, (style & WS_MINIMIZEBOX) != 0);
  }
  // Menu bar.
  if (!IsRectEmpty(&l.menu)) {
    // Without a drawing hook the bar area is still filled, so that no old pixels stay in the space
    // reserved for it.
    if (Hooks().drawBar && menu) {
      Hooks().drawBar(hwnd, menu, dc, l.menu);
    } else {
      RECT m = l.menu;
      FillRect(dc, &m, GetSysColorBrush(COLOR_MENU));
    }
  }
  // Client edge.
  if (exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) {
    RECT e = l.edgeOuter;
    // BF_ADJUST shrinks e past the edge just drawn, so a static edge on the same window lands
    // inside the client edge, matching the sum EdgeWidth reserves.
    if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  // Scroll bars.
  for (int bar = 0; bar < 2; ++bar) {
    const RECT& r = bar == SB_VERT ? l.vscroll : l.hscroll;
    if (IsRectEmpty(&r)) continue;
    SCROLLINFO si;
    bool enabled;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      si = w->scroll[bar].info;
      // A bar with just one arrow disabled still counts as enabled here; it is greyed when both
      // are disabled or the whole window is.
      enabled = w->scroll[bar].disabled != ESB_DISABLE_BOTH && !(style & WS_DISABLED);
    }
    DrawScrollBar(dc, r, bar == SB_VERT, si, enabled, ScrollPart::None);
  }
  if (!IsRectEmpty(&l.sizeBox)) {
    RECT b = l.sizeBox;
    FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
  }
  ReleaseDC(hwnd, dc);
}

// Turns a screen point into an HT code. The layout and the screen rectangle are taken under one
// lock so that they match. The client area is tested first, so it wins wherever a window's own
// WM_NCCALCSIZE has extended it over the frame or caption.
LRESULT NonClientHitTest(HWND hwnd, POINT pt) {
  WndPtr w = Find(hwnd);
  if (!w) return HTNOWHERE;
  Layout l;
  RECT screen;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    l = LayoutOf(*w);
    screen = ScreenRect(*w);
  }
  if (!PtInRect(&screen, pt)) return HTNOWHERE;
  const POINT p{pt.x - screen.left, pt.y - screen.top};
  if (PtInRect(&l.client, p)) return HTCLIENT;
  const int width = screen.right - screen.left, height = screen.bottom - screen.top;
  const int f = FrameWidth(w->style, w->exStyle);
  if (f && !PtInRect(&l.frameInner, p)) {
    // A frame that cannot be dragged, because the window is not sizable or is maximised, answers
    // HTBORDER, for which WM_NCLBUTTONDOWN does nothing.
    if (!(w->style & WS_THICKFRAME) || w->maximized) return HTBORDER;
    // The corner zones reach along the frame for a caption height plus the frame width, to make
    // them easier to grab. With 19 and 4 that is 23 pixels: on the top frame x = 10 gives
    // HTTOPLEFT and x = 100 gives HTTOP.
    const int corner = GetSystemMetrics(SM_CYCAPTION) + f;
    const bool left = p.x < f, right = p.x >= width - f, top = p.y < f, bottom = p.y >= height - f;
    const bool nearLeft = p.x < corner, nearRight = p.x >= width - corner;
    const bool nearTop = p.y < corner, nearBottom = p.y >= height - corner;
    if (top) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
    if (bottom) return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
    if (right) return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  // PtInRect leaves out the bottom row of a rectangle. The second test adds p.y == caption.bottom,
  // the separating line, which would otherwise belong to no part and answer HTBORDER.
  if (PtInRect(&l.caption, p) || (p.y >= l.caption.top && p.y <= l.caption.bottom && !IsRectEmpty(&l.caption))) {
    if (PtInRect(&l.closeBtn, p)) return HTCLOSE;
    if (PtInRect(&l.maxBtn, p)) return HTMAXBUTTON;
    if (PtInRect(&l.minBtn, p)) return HTMINBUTTON;
    return HTCAPTION;
  }
  if (PtInRect(&l.menu, p)) return HTMENU;
  if (PtInRect(&l.vscroll, p)) return HTVSCROLL;
  if (PtInRect(&l.hscroll, p)) return HTHSCROLL;
  // The corner between the scroll bars sizes a WS_THICKFRAME window like its bottom right corner.
  // For other windows it gives HTSIZE, which the default press handling ignores.
  if (PtInRect(&l.sizeBox, p)) return (w->style & WS_THICKFRAME) ? HTBOTTOMRIGHT : HTSIZE;
  // What remains is mainly the strip of the client edge.
  return HTBORDER;
}

LRESULT DefaultHitTest(HWND hwnd, POINT screenPt) { return NonClientHitTest(hwnd, screenPt); }

// Changes neither position, size, z-order nor activation; SWP_FRAMECHANGED alone makes the client
// area be calculated again through WM_NCCALCSIZE.
void ApplyFrameChange(HWND hwnd) {
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HMENU GetWindowMenu(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w || (w->style & WS_CHILD)) return nullptr;
  return w->menu;
}

// The lock is released before the frame change, which sends messages to the window. The new bar
// needs that step: LayoutOf works with the height stored by WM_NCCALCSIZE, so until then a first
// menu has no space. The previous menu is not destroyed here; its handle stays with whoever owns
// it.
BOOL SetWindowMenu(HWND hwnd, HMENU menu) {
  WndPtr w = Find(hwnd);
  if (!w || (w->style & WS_CHILD)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    w->menu = menu;
  }
  ApplyFrameChange(hwnd);
  return TRUE;
}

// In window coordinates, as of the last WM_NCCALCSIZE; empty for an unknown window or one without
// a bar.
RECT MenuBarRect(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) return RECT{0, 0, 0, 0};
  std::lock_guard<std::recursive_mutex> g(Lock());
  return LayoutOf(*w).menu;
}

void RedrawMenuBar(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) return;
  // The bar's height may change with its items.
  const RECT before = MenuBarRect(hwnd);
  // A fresh measurement is compared with the client top in use. If new items make the bar wrap
  // from one row to two, the top moves down and the whole frame is laid out again; with an
  // unchanged height a repaint is enough. An empty bar rectangle also takes the full path, since
  // there is nothing laid out to repaint.
  RECT calc = DefaultClientRect(*w, w->rect);
  if (calc.top != w->client.top || IsRectEmpty(&before)) {
    ApplyFrameChange(hwnd);
    return;
  }
  PaintNonClient(hwnd);
}

namespace {

// Moves or sizes a window with the mouse until the button is released (our own loop, used
// when the window system takes no move request).
void MoveSizeLoop(HWND hwnd, UINT hit, POINT start) {
  WndPtr w = Find(hwnd);
  if (!w) return;
  // Each step is worked out from this starting rectangle and the total mouse distance, not from
  // the previous step. Clamping or changes made by the window therefore do not add up, and Escape
  // can put the window back.
  const RECT orig = w->rect;
  SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  SetCapture(hwnd);
  MINMAXINFO mm{};
  mm.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mm.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // The track limits are filled with the system defaults first; the window may change them. They
  // are asked for once and hold for the whole drag.
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  MSG msg{};
  // Losing the capture, for instance when a handler calls ReleaseCapture, ends the loop, as do
  // WM_QUIT and a GetMessageA error.
  while (GetCapture() == hwnd && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      POINT pt;
      // The current cursor position is used, not the one in the message, so when several moves are
      // waiting the window goes straight to the latest place.
      GetCursorPos(&pt);
      const int dx = pt.x - start.x, dy = pt.y - start.y;
      RECT r = orig;
      if (hit == HTCAPTION) {
        OffsetRect(&r, dx, dy);
      } else {
        if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) r.left += dx;
        if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT || hit == HTSIZE) r.right += dx;
        if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) r.top += dy;
        if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT || hit == HTSIZE) r.bottom += dy;
        const int cx = std::clamp<int>(r.right - r.left, mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x);
        const int cy = std::clamp<int>(r.bottom - r.top, mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y);
        // The edge being dragged gives way to the limits and the opposite one stays put. Dragging
        // the left edge of a window from 100 to 300 by 150 leaves a width of 50; with a minimum of
        // 112, left becomes 300 - 112 = 188. Setting right instead would push the window along.
        if (r.left != orig.left) r.left = r.right - cx;
        else r.right = r.left + cx;
        if (r.top != orig.top) r.top = r.bottom - cy;
        else r.bottom = r.top + cy;
        // The window may change r in its WM_SIZING handler, so this has to come before
        // SetWindowPos.
        SendMessageA(hwnd, WM_SIZING, static_cast<WPARAM>(hit - HTLEFT + WMSZ_LEFT), reinterpret_cast<LPARAM>(&r));
      }
      if (hit == HTCAPTION) SendMessageA(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
      SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
      // The button release is handled like a move first, so the final position is applied before
      // the loop ends.
      if (msg.message == WM_LBUTTONUP) break;
      continue;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      SetWindowPos(hwnd, nullptr, orig.left, orig.top, orig.right - orig.left, orig.bottom - orig.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  // Messages dispatched in the loop can destroy the window, hence the check before telling it that
  // the loop is over.
  if (IsWindow(hwnd)) SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// A press on a caption button: it shows pressed while the mouse is over it; the command
// is sent when the button is released over it.
void TrackCaptionButton(HWND hwnd, UINT hit) {
  SetCapture(hwnd);
  MSG msg{};
  bool over = true;
  while (GetCapture() == hwnd && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      POINT pt;
      GetCursorPos(&pt);
      // The button counts as hit only if the same hit test that started the press names it again,
      // so sliding off before releasing cancels the click.
      over = static_cast<UINT>(NonClientHitTest(hwnd, pt)) == hit;
      if (msg.message == WM_LBUTTONUP) break;
      continue;
    }
    DispatchMessageA(&msg);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!over || !IsWindow(hwnd)) return;
  WndPtr w = Find(hwnd);
  UINT cmd = hit == HTCLOSE ? SC_CLOSE : hit == HTMINBUTTON ? SC_MINIMIZE : (w && w->maximized) ? SC_RESTORE : SC_MAXIMIZE;
  // Layout and hit testing include a greyed button, so the style bit is checked here before a
  // command is sent.
  if (hit == HTMAXBUTTON && !(w->style & WS_MAXIMIZEBOX)) return;
  if (hit == HTMINBUTTON && !(w->style & WS_MINIMIZEBOX)) return;
  SendMessageA(hwnd, WM_SYSCOMMAND, cmd, 0);
}

LRESULT SysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  WndPtr w = Find(hwnd);
  if (!w) return 0;
  // The low four bits of the command carry extra data and must be masked off before comparing.
  // SC_MOVE | HTCAPTION is 0xF012 and becomes 0xF010, which is SC_MOVE.
  const UINT cmd = static_cast<UINT>(wParam & 0xFFF0);
  switch (cmd) {
    case SC_CLOSE:
      // A class with CS_NOCLOSE ignores the command, whether it comes from the close button or
      // from Alt+F4.
      if (w->cls && (w->cls->style & CS_NOCLOSE)) return 0;
      SendMessageA(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
    case SC_MOVE:
    case SC_SIZE: {
      if (w->maximized) return 0;
      // For SC_SIZE the low bits hold a WMSZ edge, turned back into the HT code it came from.
      // WMSZ_BOTTOMRIGHT is 8, and 8 + 10 - 1 = 17 is HTBOTTOMRIGHT.
      const UINT hit = cmd == SC_MOVE ? HTCAPTION : static_cast<UINT>(wParam & 0x0F) + HTLEFT - WMSZ_LEFT;
      POINT start{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // An lParam of 0 means that no position was given, so the drag starts from where the cursor
      // is.
      if (lParam == 0) GetCursorPos(&start);
      // The window system moves top-level windows when it takes the request.
      if (w->view && !(w->style & WS_CHILD) && w->view->windowHandle()) {
        QWindow* win = w->view->windowHandle();
        // Just moves are offered to the window system. When it accepts, it runs the drag itself
        // and MoveSizeLoop must not start as well; sizing and refused moves use our own loop.
        const bool started = cmd == SC_MOVE ? win->startSystemMove() : false;
        if (started) return 0;
      }
      MoveSizeLoop(hwnd, hit, start);
      return 0;
    }
    case SC_KEYMENU:
    case SC_MOUSEMENU: {
      HWND root = RootOf(hwnd);
      HMENU menu = GetWindowMenu(root);
      if (menu && Hooks().trackBar) {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The menu belongs to the top-level window even if a child got the key. For SC_KEYMENU the
        // last argument is the mnemonic character, or 0 for Alt or F10 alone; a mouse press passes
        // 0 too.
        Hooks().trackBar(root, menu, pt, cmd == SC_KEYMENU ? static_cast<UINT>(lParam) : 0);
      } else if (cmd == SC_KEYMENU && lParam) {
        MessageBeep(0);
      }
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

}  // namespace kxuser

using namespace kxuser;

// ---- geometry ------------------------------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  WndPtr w = Find(hwnd);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = ScreenRect(*w);
  return TRUE;
}

// The result starts at 0, 0 and so gives just the size. The stored client rectangle is relative to
// the window corner and is not returned as it stands.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  WndPtr w = Find(hwnd);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  WndPtr w = Find(hwnd);
  if (!w || !pt) return FALSE;
  const POINT o = ClientScreenOrigin(*w);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  WndPtr w = Find(hwnd);
  if (!w || !pt) return FALSE;
  const POINT o = ClientScreenOrigin(*w);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// Null and the desktop both stand for screen coordinates, with origin 0, 0. One offset serves all
// points: from a client origin of (100, 50) to one of (30, 20) it is (70, 30), so (5, 5) becomes
// (75, 35). The two offsets are returned packed as low and high word.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from && from != Desktop()) {
    WndPtr w = Find(from);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    a = ClientScreenOrigin(*w);
  }
  if (to && to != Desktop()) {
    WndPtr w = Find(to);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    b = ClientScreenOrigin(*w);
  }
  const int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // An offset of 0, 0 returns 0 just like a failure. Clearing the last error lets a caller tell
  // the two apart.
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// The reverse of DefaultClientRect, for a given client size. With a frame of 4 and a caption of
// 19, a client of 0, 0, 200, 100 becomes -4, -23, 204, 104. Scroll bars are not counted and the
// menu is taken as one row, so a bar that wraps needs more height than this gives.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // A window that is neither popup nor child is overlapped and gets a caption even when the style
  // does not ask for one.
  if (!(style & (WS_POPUP | WS_CHILD))) style |= WS_CAPTION;
  if ((exStyle & WS_EX_DLGMODALFRAME) || (style & (WS_DLGFRAME | WS_THICKFRAME))) exStyle |= WS_EX_WINDOWEDGE;
  const int f = FrameWidth(style, exStyle) + EdgeWidth(exStyle);
  InflateRect(rect, f, f);
  rect->top -= CaptionHeight(style, exStyle);
  if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL GetWindowInfo(HWND hwnd, PWINDOWINFO info) {
  WndPtr w = Find(hwnd);
  if (!w || !info) return FALSE;
  info->rcWindow = ScreenRect(*w);
  const POINT c = ClientScreenOrigin(*w);
  // The client size is added to its screen origin, so both rectangles in the result are in screen
  // coordinates.
  info->rcClient = RECT{c.x, c.y, c.x + w->client.right - w->client.left, c.y + w->client.bottom - w->client.top};
  info->dwStyle = w->style;
  info->dwExStyle = w->exStyle;
  info->dwWindowStatus = GetActiveWindow() == hwnd ? 1 : 0;  // WS_ACTIVECAPTION
  info->cxWindowBorders = static_cast<UINT>(FrameWidth(w->style, w->exStyle));
  info->cyWindowBorders = info->cxWindowBorders;
  info->atomWindowType = w->cls ? w->cls->atom : 0;
  info->wCreatorVersion = 0x0500;
  return TRUE;
}

namespace {

// The deepest window at a screen point below `list` (z-order), asking WM_NCHITTEST and
// passing windows that answer HTTRANSPARENT.
HWND PointIn(const std::vector<HWND>& list, POINT pt, LRESULT* hit) {
  for (HWND h : list) {
    WndPtr w = Find(h);
    if (!w || !(w->style & WS_VISIBLE) || w->minimized) continue;
    const RECT r = ScreenRect(*w);
    if (!PtInRect(&r, pt)) continue;
    std::vector<HWND> kids;
    bool inClient;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      const POINT c = ClientScreenOrigin(*w);
      const RECT cr{c.x, c.y, c.x + w->client.right - w->client.left, c.y + w->client.bottom - w->client.top};
      inClient = PtInRect(&cr, pt);
      // Children are looked at only when the point is in the client area of an enabled window. A
      // disabled window therefore takes the hit itself, and its children cannot be reached through
      // it. The list is copied because the recursion sends messages, which may change it.
      if (inClient && !(w->style & WS_DISABLED)) kids = w->children;
    }
    if (!kids.empty())
      if (HWND c = PointIn(kids, pt, hit)) return c;
    // A window of this thread is asked, so its own WM_NCHITTEST handler counts. For windows of
    // other threads the geometry decides, without sending a message that would wait for that
    // thread.
    const LRESULT ht = w->thread == GetCurrentThreadId()
                           ? SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)))
                           : NonClientHitTest(h, pt);
    // The search goes on with the next window below in the same list. If none is left the result
    // is null, and the caller one level up then tests the parent itself.
    if (ht == HTTRANSPARENT) continue;
    if (hit) *hit = ht;
    return h;
  }
  return nullptr;
}

}  // namespace

namespace kxuser {
HWND HitWindow(POINT pt, LRESULT* hit) {
  std::vector<HWND> list;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    list = TopLevels();
  }
  return PointIn(list, pt, hit);
}
}  // namespace kxuser

// A point over none of our windows gives the desktop window, not null.
HWND WindowFromPoint(POINT pt) {
  HWND h = HitWindow(pt, nullptr);
  return h ? h : Desktop();
}

// Looks at direct children only, in z-order, by rectangle and without sending WM_NCHITTEST. Both
// pt and the children's rectangles are relative to the parent's client area. A point outside that
// area gives null; one inside it but over no accepted child gives the parent.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  WndPtr p = Find(parent);
  if (!p) return nullptr;
  RECT client;
  GetClientRect(parent, &client);
  if (!PtInRect(&client, pt)) return nullptr;
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    kids = p->children;
  }
  for (HWND k : kids) {
    WndPtr c = Find(k);
    if (!c) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (PtInRect(&c->rect, pt)) return k;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }

HWND RealChildWindowFromPoint(HWND parent, POINT pt) {
  return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

// ---- the default procedure -------------------------------------------------------------------------

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WndPtr w = Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      std::lock_guard<std::recursive_mutex> g(Lock());
      // The name may be a resource number in place of a pointer, and must not be read as a string
      // then.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      // Layout goes by these flags, not by the styles, so they have to be set before the first
      // WM_NCCALCSIZE for the bars to get their space.
      w->scroll[SB_VERT].visible = (w->style & WS_VSCROLL) != 0;
      w->scroll[SB_HORZ].visible = (w->style & WS_HSCROLL) != 0;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      RECT* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      // With wParam set, lParam points to an NCCALCSIZE_PARAMS whose first rectangle is the new
      // window rectangle; otherwise it points to that rectangle directly. In both cases the answer
      // is written back in its place.
      if (wParam) r = &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
      const RECT windowRect = *r;
      int menuHeight = 0;
      RECT c = DefaultClientRect(*w, windowRect, &menuHeight);  // the menu engine may send messages
      {
        std::lock_guard<std::recursive_mutex> g(Lock());
        w->menuHeight = menuHeight;
      }
      // DefaultClientRect counts from the window corner, while the message uses the coordinates of
      // the rectangle passed in. For a window at (100, 50), a client area starting at (4, 23)
      // becomes (104, 73).
      OffsetRect(&c, windowRect.left, windowRect.top);
      *r = c;
      return 0;
    }
    case WM_NCHITTEST: return NonClientHitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: PaintNonClient(hwnd); return 0;
    case WM_NCACTIVATE:
      {
        std::lock_guard<std::recursive_mutex> g(Lock());
        // Remembered as a property so that later repaints keep the look this message asked for,
        // even when the window is not the active one.
        if (wParam) w->props["#kxncactive"] = reinterpret_cast<HANDLE>(1);
        else w->props.erase("#kxncactive");
      }
      if (!(w->style & WS_CHILD)) PaintNonClient(hwnd);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair marks the update region as painted. Without it the window would keep
      // getting WM_PAINT.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return EraseWithClassBrush(hwnd, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_SETTEXT: {
      {
        std::lock_guard<std::recursive_mutex> g(Lock());
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      }
      if (HasCaption(w->style) && (w->style & WS_VISIBLE)) PaintNonClient(hwnd);
      return TRUE;
    }
    case WM_GETTEXT: {
      char* out = reinterpret_cast<char*>(lParam);
      if (!out || wParam == 0) return 0;
      std::lock_guard<std::recursive_mutex> g(Lock());
      // wParam is the buffer size including the terminator. With a text of 10 characters and a
      // size of 5, 4 are copied, the zero goes to index 4, and 4 is returned. The size 0 was
      // turned away above, as wParam - 1 would wrap around to a huge number.
      const size_t n = std::min<size_t>(w->text.size(), wParam - 1);
      std::memcpy(out, w->text.data(), n);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::recursive_mutex> g(Lock());
      return static_cast<LRESULT>(w->text.size());
    }
    case WM_SETFONT:
      {
        std::lock_guard<std::recursive_mutex> g(Lock());
        // Just the handle is stored. The font still belongs to the sender, which must keep it
        // alive while the window uses it.
        w->font = reinterpret_cast<HFONT>(wParam);
      }
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND: return SysCommand(hwnd, wParam, lParam);
    case WM_NCLBUTTONDOWN: {
      const UINT hit = static_cast<UINT>(wParam);
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      switch (hit) {
        // Presses on the frame are turned into system commands rather than handled here, so a
        // window can catch or refuse them in its own WM_SYSCOMMAND handler.
        case HTCAPTION: SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam); return 0;
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
          // The HT code is packed into the low bits as a WMSZ edge: HTBOTTOMRIGHT is 17 and gives
          // 17 - 10 + 1 = 8. SysCommand undoes this.
          SendMessageA(hwnd, WM_SYSCOMMAND, SC_SIZE | (hit - HTLEFT + WMSZ_LEFT), lParam);
          return 0;
        case HTCLOSE:
        case HTMAXBUTTON:
        case HTMINBUTTON: TrackCaptionButton(hwnd, hit); return 0;
        case HTMENU: SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam); return 0;
        case HTVSCROLL: TrackScrollBar(hwnd, SB_VERT, pt); return 0;
        case HTHSCROLL: TrackScrollBar(hwnd, SB_HORZ, pt); return 0;
        default: return 0;
      }
    }
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        SendMessageA(hwnd, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (wParam == HTVSCROLL || wParam == HTHSCROLL)
        return DefWindowProcA(hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
      return 0;
    case WM_NCRBUTTONUP:
      if (wParam == HTCAPTION || wParam == HTSYSMENU) SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_RBUTTONUP comes in client coordinates and WM_CONTEXTMENU carries screen coordinates.
      // The WORD casts keep the low 16 bits, so a negative position, as on a monitor left of the
      // main one, comes out right again through GET_X_LPARAM.
      ClientToScreen(hwnd, &pt);
      SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Unhandled messages climb from child to parent, each default procedure passing them one
      // level up, until a window handles them or a non-child window is reached.
      if ((w->style & WS_CHILD) && w->parent) return SendMessageA(w->parent, msg, wParam, lParam);
      return 0;
    case WM_MOUSEACTIVATE:
      if ((w->style & WS_CHILD) && w->parent) {
        // The parent is asked first, and a non-zero answer from it, such as MA_NOACTIVATE,
        // overrides the default of activating.
        const LRESULT r = SendMessageA(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR: {
      // The outermost parent decides first: if one of them returns TRUE it has set the cursor, and
      // the child must not replace it.
      if ((w->style & WS_CHILD) && w->parent && SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // The cast to short restores the sign. HTERROR is -2, but LOWORD alone would give 65534 and
      // miss its case.
      const short hit = static_cast<short>(LOWORD(lParam));
      switch (hit) {
        case HTCLIENT:
          if (w->cls && w->cls->cursor) SetCursor(w->cls->cursor);
          // FALSE when the class has no cursor, which tells the sender that nothing was set.
          return w->cls && w->cls->cursor ? TRUE : FALSE;
        case HTLEFT:
        case HTRIGHT: SetCursor(LoadCursorA(nullptr, IDC_SIZEWE)); return TRUE;
        case HTTOP:
        case HTBOTTOM: SetCursor(LoadCursorA(nullptr, IDC_SIZENS)); return TRUE;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: SetCursor(LoadCursorA(nullptr, IDC_SIZENWSE)); return TRUE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: SetCursor(LoadCursorA(nullptr, IDC_SIZENESW)); return TRUE;
        case HTERROR:
          if (HIWORD(lParam) == WM_LBUTTONDOWN) MessageBeep(0);
          SetCursor(LoadCursorA(nullptr, IDC_ARROW));
          return TRUE;
        default: SetCursor(LoadCursorA(nullptr, IDC_ARROW)); return TRUE;
      }
    }
    case WM_ACTIVATE:
      // A minimised window is activated without getting the focus.
      if (LOWORD(wParam) != WA_INACTIVE && !w->minimized) SetFocus(hwnd);
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // Limits apply to sizable and overlapped windows when the size really changes. Maximised and
      // minimised windows are left alone, as their sizes do not follow the track limits.
      if (wp && !(wp->flags & SWP_NOSIZE) && ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD))) &&
          !w->maximized && !w->minimized) {
        MINMAXINFO mm{};
        mm.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mm.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        if (w->style & WS_CHILD) mm.ptMinTrackSize = POINT{0, 0};
        SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
        // std::clamp needs a lower bound no greater than the upper one. If a window answers with a
        // maximum of 80 below a minimum of 112, both bounds become 80 and cx is set to 80.
        wp->cx = std::clamp<int>(wp->cx, std::min(mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x), mm.ptMaxTrackSize.x);
        wp->cy = std::clamp<int>(wp->cy, std::min(mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y), mm.ptMaxTrackSize.y);
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      if (!(wp->flags & 0x1000)) {  // the client area moved
        const POINT c{w->rect.left + w->client.left, w->rect.top + w->client.top};
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
      }
      // The handler of WM_MOVE above may have destroyed the window, so it is looked up again
      // before WM_SIZE is sent.
      if (!(wp->flags & 0x0800) && Find(hwnd)) {  // the client area changed size
        // Minimised is tested first: a window carrying both flags reports SIZE_MINIMIZED.
        const WPARAM kind = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessageA(hwnd, WM_SIZE, kind,
                     MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left),
                                static_cast<WORD>(w->client.bottom - w->client.top)));
      }
      return 0;
    }
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN)) {
        // Alt+F4 in a child control closes the top-level window, not the control.
        SendMessageA(RootOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
      }
      // The property marks that Alt or F10 went down with no other system key after it. Another
      // one, as in Alt+F4 or Alt+F, clears it, so that releasing Alt afterwards does not open the
      // menu bar too.
      if (wParam == VK_MENU || wParam == VK_F10) w->props["#kxaltalone"] = reinterpret_cast<HANDLE>(1);
      else w->props.erase("#kxaltalone");
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_F10) w->props["#kxaltalone"] = reinterpret_cast<HANDLE>(1);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Releasing the key opens the menu only while the mark is still there; it is removed first,
      // so one press opens it once.
      if ((wParam == VK_MENU || wParam == VK_F10) && w->props.count("#kxaltalone")) {
        w->props.erase("#kxaltalone");
        SendMessageA(RootOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      w->props.erase("#kxaltalone");
      // Alt+Enter and Alt+Escape are not mnemonics. Passed on, they would give a beep in a window
      // without a menu.
      if (wParam == '\r' || wParam == 0x1B) return 0;
      SendMessageA(RootOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // Edit and list boxes get the window colour, the other controls the button face, and scroll
      // bars a brush of their own. Text background and brush must agree, or the text would stand
      // on differently coloured boxes. The brushes are system ones, which the caller must not
      // delete.
      const bool face = msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORDLG || msg == WM_CTLCOLORBTN ||
                        msg == WM_CTLCOLORMSGBOX;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(face ? COLOR_BTNFACE : COLOR_WINDOW));
      if (msg == WM_CTLCOLORSCROLLBAR) return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(face ? COLOR_BTNFACE : COLOR_WINDOW));
    }
    case WM_CANCELMODE:
      EndMenu();  // cancels the menu being tracked, as Windows' default handling does
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_SETREDRAW: {
      std::lock_guard<std::recursive_mutex> g(Lock());
      // The flag is inverted: wParam TRUE allows drawing again, FALSE switches it off.
      w->redrawOff = wParam ? 0 : 1;
      return 0;
    }
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    // A request for the small icon falls back to the class's normal icon when no small one is set;
    // other requests get the normal one.
    case WM_GETICON: return reinterpret_cast<LRESULT>(w->cls ? (wParam == ICON_SMALL && w->cls->iconSm ? w->cls->iconSm : w->cls->icon) : nullptr);
    case WM_NOTIFYFORMAT: return 1;  // NFR_ANSI
    case WM_PRINTCLIENT:
    case WM_PRINT: return 0;
    case WM_SHOWWINDOW:
    case WM_GETMINMAXINFO: return 0;
    default:
      if (msg == ViewGeometryMessage() && w->view) {
        // The window system moved or sized the view: the window follows.
        const QRect g = w->view->geometry();
        // Z-order and activation are left alone, because the view has merely reported where it
        // already is.
        SetWindowPos(hwnd, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
      } else if (msg == ViewActivatedMessage()) {
        // Still so when it arrives. A window disabled by a modal dialog or message box is
        // not activated: its enabled last active popup is, as the desktop does on a click on
        // it; none when that one is disabled too (a message box over the dialog). The report
        // may also be the late echo of an activation the program has made since (the window
        // system tells its focus changes afterwards): activating, and so raising, the owner
        // then would hide the box or dialog the user must answer under it.
        if (w->view && w->view->isActiveWindow()) {
          HWND target = IsWindowEnabled(hwnd) ? hwnd : GetLastActivePopup(hwnd);
          if (target && IsWindowEnabled(target) && target != GetActiveWindow()) SetActiveWindow(target);
        }
      }
      return 0;
  }
}
