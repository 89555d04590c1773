// The look of menus (menu_draw.cpp) as the menu bar and the menu loop (menu_track.cpp)
// use it: the popup frame, the menu font, item texts and the layout and drawing of
// popup items. Private to those two files.
#pragma once

#include "menu_internal.h"

#include <string>

namespace kxmenu {

constexpr int kBorder = 3;  // popup frame: raised edge and one pixel of face

// The menu font (bold for the default item), made once.
HFONT MenuFont(bool bold);

// An item's text: the label, and the accelerator's text after a tab.
struct TextParts {
  std::string label;
  std::string accel;
};
TextParts Split(const std::string& text);

SIZE TextSize(HDC dc, const std::string& text);

bool OwnerDrawn(const Item& it);

// Asks the owner for an owner-drawn item's size (WM_MEASUREITEM), once.
void MeasureOwnerDrawn(HWND owner, Item& it);

// Lays out a popup's items in columns; answers the popup's window size.
SIZE LayoutPopup(HWND owner, Menu* m);

// Has the owner draw an owner-drawn item (WM_DRAWITEM).
void DrawOwnerItem(HWND owner, HMENU menu, const Item& it, HDC dc, const RECT& rc, bool hot, UINT action);

// Draws a popup item in its rectangle, hot (selected) or not.
void DrawPopupItem(HWND owner, HMENU menu, const Item& it, HDC dc, bool hot, UINT action);

}  // namespace kxmenu
