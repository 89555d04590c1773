// DrawFrameControl: the small pictures of the classic look (button faces, check and
// radio glyphs, scroll and combo arrows, menu marks, caption buttons), pixel by pixel
// in the system colours so that they are exact.
#include "control_internal.h"

#include <algorithm>

namespace kxctl {

// A solid triangle pointing in a direction (0 up, 1 down, 2 left, 3 right), centred.
void DrawArrowGlyph(HDC dc, const RECT& r, int direction, COLORREF color) {
  // A third of the shorter side, but at least 2 so that tiny buttons still show an arrow.
  const int size = std::max(2, std::min(Width(r), Height(r)) / 3);  // base half-width
  const int cx = r.left + Width(r) / 2, cy = r.top + Height(r) / 2;
  // A 16 by 16 rectangle gives size 5 and depth 4, so the rows are 7, 5, 3 and 1 pixels wide. Each
  // row is odd in width, which keeps the tip a single pixel on the centre line.
  const int depth = (size + 1) / 2 + 1;
  for (int k = 0; k < depth; ++k) {
    const int half = depth - 1 - k;  // widest row first from the base
    switch (direction) {
      case 0: HLine(dc, cx - half, cx + half + 1, cy + depth / 2 - k, color); break;
      case 1: HLine(dc, cx - half, cx + half + 1, cy - depth / 2 + k, color); break;
      case 2: VLine(dc, cx + depth / 2 - k, cy - half, cy + half + 1, color); break;
      default: VLine(dc, cx - depth / 2 + k, cy - half, cy + half + 1, color); break;
    }
  }
}

void DrawCheckGlyph(HDC dc, const RECT& r, COLORREF color) {
  // Seven columns three pixels high, centred in the rectangle.
  const int x0 = r.left + (Width(r) - 7) / 2, y0 = r.top + (Height(r) - 7) / 2;
  // Top offset of each column: the stroke falls for three columns to its lowest point at 4, then
  // climbs to 0. With three pixels per column the glyph is exactly 7 high.
  static const int rise[7] = {2, 3, 4, 3, 2, 1, 0};
  for (int i = 0; i < 7; ++i) VLine(dc, x0 + i, y0 + rise[i], y0 + rise[i] + 3, color);
}

void DrawBulletGlyph(HDC dc, const RECT& r, COLORREF color) {
  const int x0 = r.left + (Width(r) - 6) / 2, y0 = r.top + (Height(r) - 6) / 2;
  static const int inset[6] = {2, 1, 0, 0, 1, 2};
  for (int y = 0; y < 6; ++y) {
    // The inset is capped at 1, so the rows are 4, 4, 6, 6, 4 and 4 pixels wide.
    const int d = inset[y] > 1 ? 1 : inset[y];
    HLine(dc, x0 + d, x0 + 6 - d, y0 + y, color);
  }
}

}  // namespace kxctl

using namespace kxctl;

// Drawing works on a copy of the rectangle; the caller's is changed only for a push button with
// DFCS_ADJUSTRECT. Returns FALSE for a null argument or an unknown type, having drawn nothing.
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state) {
  if (!dc || !rect) return FALSE;
  RECT r = *rect;
  const bool inactive = state & DFCS_INACTIVE;
  const bool pushed = state & DFCS_PUSHED;
  const COLORREF glyph = inactive ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
  // Takes the rectangle by value because DrawEdge and InflateRect may alter it, while the callers
  // go on using r for the glyph. The flat look ignores the pushed state.
  auto face = [&](RECT f) {
    if (state & DFCS_FLAT) {
      FrameRect(dc, &f, GetSysColorBrush(COLOR_BTNSHADOW));
      InflateRect(&f, -1, -1);
      FillSys(dc, f, COLOR_BTNFACE);
    } else {
      FillSys(dc, f, COLOR_BTNFACE);
      DrawEdge(dc, &f, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
  };
  switch (type) {
    case DFC_BUTTON: {
      // Keeps the bits that select the button kind and drops modifiers such as pushed or checked.
      // A check box is kind 0, so it has no bit to test and is what remains at the end.
      const UINT kind = state & 0x1F;
      if (kind & DFCS_BUTTONPUSH) {
        face(r);
        // Two pixels is the thickness of the raised or sunken edge, leaving the caller the area
        // inside it.
        if (state & DFCS_ADJUSTRECT) InflateRect(rect, -2, -2);
        return TRUE;
      }
      if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        const int size = std::min(Width(r), Height(r));
        // The largest square that fits, placed at the top left and not centred: 13 by 20 gives a
        // 13 by 13 box.
        RECT box{r.left, r.top, r.left + size, r.top + size};
        FillColor(dc, box, (pushed || inactive) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
        Frame3D(dc, box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        if (state & DFCS_CHECKED) DrawBulletGlyph(dc, box, glyph);
        return TRUE;
      }
      // Check box (and three-state).
      RECT box = r;
      DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
      RECT in = r;
      // Skips the two-pixel sunken edge so that the fill does not paint over it.
      InflateRect(&in, -2, -2);
      FillColor(dc, in, ((kind & DFCS_BUTTON3STATE) || pushed || inactive) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
      // The three-state mark is drawn in the shadow colour to tell it from a plain check.
      if (state & DFCS_CHECKED) DrawCheckGlyph(dc, in, (kind & DFCS_BUTTON3STATE) ? GetSysColor(COLOR_BTNSHADOW) : glyph);
      return TRUE;
    }
    case DFC_SCROLL: {
      const UINT kind = state & 0xFF;
      if (kind == DFCS_SCROLLSIZEGRIP) {
        // Three diagonal ridges in the bottom-right corner.
        FillSys(dc, r, COLOR_BTNFACE);
        const int n = std::min(Width(r), Height(r));
        // Each ridge is a highlight diagonal with a shadow one pixel to its right. For a side of
        // 12 to 15, d takes 3, 7 and 11; smaller grips get fewer ridges.
        for (int d = 3; d < n; d += 4) {
          for (int i = 0; i < d; ++i) {
            SetPixel(dc, r.right - d + i, r.bottom - 1 - i, GetSysColor(COLOR_BTNHIGHLIGHT));
            SetPixel(dc, r.right - d + i + 1, r.bottom - 1 - i, GetSysColor(COLOR_BTNSHADOW));
          }
        }
        return TRUE;
      }
      face(r);
      RECT g = r;
      // Shifting the glyph with the sunken face makes the button look pressed.
      if (pushed) OffsetRect(&g, 1, 1);
      // Down is the default, which also serves the combo box button.
      int dir = 1;
      if (kind == DFCS_SCROLLUP) dir = 0;
      else if (kind == DFCS_SCROLLLEFT) dir = 2;
      else if (kind == DFCS_SCROLLRIGHT) dir = 3;
      DrawArrowGlyph(dc, g, dir, glyph);
      return TRUE;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
      const UINT kind = state & 0xFF;
      // Menu marks use the DC's current text colour and paint no background, so they match an item
      // the caller draws as selected or greyed.
      const COLORREF c = GetTextColor(dc);
      // The plain menu arrow points right. DFCS_MENUARROWRIGHT, despite its name, is the
      // left-pointing arrow of right-to-left menus, hence direction 2.
      if (kind == DFCS_MENUCHECK) DrawCheckGlyph(dc, r, c);
      else if (kind == DFCS_MENUBULLET) DrawBulletGlyph(dc, r, c);
      else DrawArrowGlyph(dc, r, kind == DFCS_MENUARROWRIGHT ? 2 : 3, c);
      return TRUE;
    }
    case DFC_CAPTION: {
      face(r);
      RECT g = r;
      InflateRect(&g, -3, -3);
      if (pushed) OffsetRect(&g, 1, 1);
      const UINT kind = state & 0xFF;
      if (kind == DFCS_CAPTIONCLOSE) {
        const int n = std::min(Width(g), Height(g));
        // Two strokes, each two pixels wide per row, move towards each other and cross in the
        // middle.
        for (int i = 0; i < n; ++i) {
          HLine(dc, g.left + i, g.left + i + 2, g.top + i, glyph);
          HLine(dc, g.left + n - i - 2, g.left + n - i, g.top + i, glyph);
        }
      } else if (kind == DFCS_CAPTIONMIN) {
        HLine(dc, g.left, g.right, g.bottom - 2, glyph);
        HLine(dc, g.left, g.right, g.bottom - 1, glyph);
      } else {
        // Any other caption kind gets a window outline, with a second line under the top edge as
        // its title bar.
        RECT box = g;
        FrameRect(dc, &box, GetSysColorBrush(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        HLine(dc, g.left, g.right, g.top + 1, glyph);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}
