// The look of menus: the menu font and metrics, the layout of a popup's items in columns
// and the drawing of popup items (owner-drawn ones by their owner). The menu bar and the
// menu loop that use them are in menu_track.cpp.
#include "control_internal.h"
#include "menu_internal.h"
#include "menu_draw.h"

#include <algorithm>

namespace kxctl {
// The popup drawing passes direction 3 to this for the submenu arrow.
void DrawArrowGlyph(HDC dc, const RECT& r, int direction, COLORREF color);
void DrawCheckGlyph(HDC dc, const RECT& r, COLORREF color);
void DrawBulletGlyph(HDC dc, const RECT& r, COLORREF color);
}  // namespace kxctl

namespace kxmenu {

using namespace kxctl;

namespace {
constexpr int kSeparatorHeight = 8;

int CheckWidth() { return GetSystemMetrics(SM_CXMENUCHECK); }
int CheckHeight() { return GetSystemMetrics(SM_CYMENUCHECK); }

}  // namespace

// ---- fonts and metrics ------------------------------------------------------------------
HFONT MenuFont(bool bold) {
  // The two handles live in function statics and are shared by every caller, so no caller may
  // delete them. If creation fails the handle stays null and the next call tries again. Once made,
  // a font is kept even if the system's menu font setting changes later.
  static HFONT normal = nullptr, heavy = nullptr;
  HFONT& f = bold ? heavy : normal;
  if (!f) {
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof(ncm);
    LOGFONTA lf{};
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
      lf = ncm.lfMenuFont;
    } else {
      GetObject(KxGetDefaultGuiFont(), sizeof(lf), &lf);
    }
    if (bold) lf.lfWeight = FW_BOLD;
    f = CreateFontIndirect(&lf);
  }
  return f;
}

// Cuts at the first tab only: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the
// accelerator is empty, which the layout and the drawing test before they handle it.
TextParts Split(const std::string& text) {
  const size_t tab = text.find('\t');
  if (tab == std::string::npos) return TextParts{text, std::string()};
  return TextParts{text.substr(0, tab), text.substr(tab + 1)};
}

// Measures with the font now selected into the DC, so select the right one first. DT_CALCRECT
// draws nothing and only grows the rectangle. Without DT_NOPREFIX, the '&' that marks a mnemonic
// adds no width.
SIZE TextSize(HDC dc, const std::string& text) {
  RECT r{0, 0, 0, 0};
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  return SIZE{Width(r), Height(r)};
}

bool OwnerDrawn(const Item& it) { return (it.type & MFT_OWNERDRAW) != 0; }

// The size is cached in the item and `measured` guards it, so repeated layouts don't ask the owner
// again. With no owner, or one that leaves the structure alone, the zeroed size is kept as the
// answer.
void MeasureOwnerDrawn(HWND owner, Item& it) {
  if (it.measured) return;
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_MENU;
  mis.CtlID = 0;
  mis.itemID = it.id;
  mis.itemData = it.data;
  if (owner) SendMessageA(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  it.width = static_cast<int>(mis.itemWidth);
  it.height = static_cast<int>(mis.itemHeight);
  it.measured = true;
}

// Lays out a popup's items in columns; answers the popup's window size.
SIZE LayoutPopup(HWND owner, Menu* m) {
  HDC dc = CreateCompatibleDC(nullptr);
  TEXTMETRICA tm{};
  SelectObject(dc, MenuFont(false));
  GetTextMetrics(dc, &tm);
  // A text row must hold both the font and the check mark: a font 16 high and a mark 15 high give
  // max(20, 17) = 20.
  const int textHeight = std::max<int>(tm.tmHeight + 4, CheckHeight() + 2);
  int x = kBorder, y = kBorder, colWidth = 0, maxHeight = 0;
  size_t colStart = 0;
  // Widens all items of the finished column to its widest one, so highlight and hit area span the
  // column. Widths 100, 120 and 80 from x = 3 all end at 123, and a popup with just that column is
  // 3 + 120 + 3 = 126 wide.
  auto closeColumn = [&](size_t end) {
    for (size_t k = colStart; k < end; ++k) m->items[k].rect.right = m->items[k].rect.left + colWidth;
  };
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    // The i > 0 test keeps a break flag on the first item from starting with an empty column.
    if (i > 0 && (it.type & (MF_MENUBREAK | MF_MENUBARBREAK))) {
      closeColumn(i);
      maxHeight = std::max(maxHeight, y);
      x += colWidth;
      y = kBorder;
      colWidth = 0;
      colStart = i;
    }
    int w = 0, h = 0;
    if (OwnerDrawn(it)) {
      MeasureOwnerDrawn(owner, it);
      // The system adds the check-mark column to what the owner measured.
      w = it.width + CheckWidth() - 1;
      h = it.height;
    } else if (Separator(it)) {
      h = kSeparatorHeight;
    } else if (it.type & MFT_BITMAP) {
      BITMAP bm{};
      if (it.bitmap && GetObject(it.bitmap, sizeof(bm), &bm)) {
        w = bm.bmWidth + CheckWidth() + 2;
        h = bm.bmHeight;
      }
    } else {
      // A default item is measured in bold because DrawPopupItem draws it in bold. The two must
      // agree or the text would be cut off.
      SelectObject(dc, MenuFont((it.state & MF_DEFAULT) != 0));
      const TextParts parts = Split(it.text);
      const SIZE label = TextSize(dc, parts.label);
      // Check column, label, then room for the submenu arrow. With a 15 pixel check mark and a 40
      // pixel label this is 15 + 2 + 40 + 15 + 2 = 74. DrawPopupItem splits the rectangle the same
      // way, so change both together.
      w = CheckWidth() + 2 + label.cx + CheckWidth() + 2;
      if (!parts.accel.empty()) w += TextSize(dc, parts.accel).cx + 3 * tm.tmAveCharWidth;
      h = textHeight;
    }
    // The right edge is provisional until closeColumn runs for this column.
    it.rect = RECT{x, y, x + w, y + h};
    colWidth = std::max(colWidth, w);
    y += h;
  }
  closeColumn(m->items.size());
  maxHeight = std::max(maxHeight, y);
  DeleteDC(dc);
  return SIZE{x + colWidth + kBorder, maxHeight + kBorder};
}

namespace {

// The MF_ and ODS_ bits have different values, so they are mapped one by one: MF_GRAYED is 1, for
// example, which is ODS_SELECTED on the other side.
UINT DrawState(const Item& it, bool hot) {
  UINT s = 0;
  if (hot) s |= ODS_SELECTED;
  if (it.state & MF_GRAYED) s |= ODS_GRAYED;
  if (it.state & MF_DISABLED) s |= ODS_DISABLED;
  if (it.state & MF_CHECKED) s |= ODS_CHECKED;
  if (it.state & MF_DEFAULT) s |= ODS_DEFAULT;
  return s;
}

}  // namespace

// The rectangle is a parameter of its own because bar items are stored relative to the bar and
// must be shifted before drawing, while popup items pass their stored one. Font and colours are
// set first, so an owner that just writes text gets the normal menu look.
void DrawOwnerItem(HWND owner, HMENU menu, const Item& it, HDC dc, const RECT& rc, bool hot, UINT action) {
  SelectObject(dc, MenuFont(false));
  SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  SetBkColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_MENU;
  dis.CtlID = 0;
  dis.itemID = it.id;
  dis.itemAction = action;
  dis.itemState = DrawState(it, hot);
  // For menus this field carries the menu handle, not a window.
  dis.hwndItem = reinterpret_cast<HWND>(menu);
  dis.hDC = dc;
  dis.rcItem = rc;
  dis.itemData = it.data;
  if (owner) SendMessageA(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
}

// Paints the item's whole rectangle, background included, so one item can be redrawn alone when
// the highlight moves. Relies on the rectangle set by LayoutPopup.
void DrawPopupItem(HWND owner, HMENU menu, const Item& it, HDC dc, bool hot, UINT action) {
  const RECT rc = it.rect;
  if (OwnerDrawn(it)) {
    DrawOwnerItem(owner, menu, it, dc, rc, hot, action);
    return;
  }
  if (Separator(it)) {
    FillSys(dc, rc, COLOR_MENU);
    // The line sits in the middle of the row: with a height of 8 it runs from top + 3 to top + 5,
    // one pixel in from each side.
    RECT line{rc.left + 1, rc.top + Height(rc) / 2 - 1, rc.right - 1, rc.top + Height(rc) / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  const bool grey = (it.state & MF_GRAYED) != 0;
  FillSys(dc, rc, hot ? COLOR_HIGHLIGHT : COLOR_MENU);
  const COLORREF text = grey ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  RECT check{rc.left, rc.top, rc.left + CheckWidth() + 2, rc.bottom};
  if (it.state & MF_CHECKED) {
    if (it.checkedBitmap) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, it.checkedBitmap);
      BITMAP bm{};
      GetObject(it.checkedBitmap, sizeof(bm), &bm);
      // Centres the bitmap in the check column: a column 17 wide and a bitmap 13 wide leave (17 -
      // 13) / 2 = 2 pixels on the left.
      BitBlt(dc, check.left + (Width(check) - bm.bmWidth) / 2, check.top + (Height(check) - bm.bmHeight) / 2, bm.bmWidth,
             bm.bmHeight, mem, 0, 0, SRCCOPY);
      // The bitmap must be deselected before the DC goes, since a bitmap can be selected into only
      // one DC at a time.
      SelectObject(mem, old);
      DeleteDC(mem);
    } else if (it.type & MFT_RADIOCHECK) {
      DrawBulletGlyph(dc, check, text);
    } else {
      DrawCheckGlyph(dc, check, text);
    }
  }
  if (it.type & MFT_BITMAP) {
    if (it.bitmap) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, it.bitmap);
      BITMAP bm{};
      GetObject(it.bitmap, sizeof(bm), &bm);
      BitBlt(dc, check.right, rc.top, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
    }
  } else {
    SelectObject(dc, MenuFont((it.state & MF_DEFAULT) != 0));
    SetBkMode(dc, TRANSPARENT);
    const TextParts parts = Split(it.text);
    RECT tr{check.right, rc.top, rc.right - CheckWidth(), rc.bottom};
    auto draw = [&](COLORREF c, int dx) {
      SetTextColor(dc, c);
      // Works on a copy, because a greyed item is drawn twice and the first offset must not carry
      // over to the second.
      RECT r = tr;
      OffsetRect(&r, dx, dx);
      DrawText(dc, parts.label.c_str(), static_cast<int>(parts.label.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      if (!parts.accel.empty()) {
        DrawText(dc, parts.accel.c_str(), static_cast<int>(parts.accel.size()), &r,
                 DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
      }
    };
    // The light copy, one pixel down and right, goes first so that the grey text lands on top and
    // looks etched. On a highlighted background it is left out.
    if (grey && !hot) draw(GetSysColor(COLOR_BTNHIGHLIGHT), 1);
    draw(text, 0);
  }
  if (it.sub) {
    RECT arrow{rc.right - CheckWidth(), rc.top, rc.right, rc.bottom};
    DrawArrowGlyph(dc, arrow, 3, text);
  }
}

}  // namespace kxmenu
