// Menus behind their handles, seen by the menu engine's sources only.
#pragma once

#include <user/menus.h>

#include <string>
#include <vector>

#ifndef MSGF_MENU
#define MSGF_DIALOGBOX 0
#define MSGF_MENU 2
#endif

namespace kxmenu {

struct Item {
  UINT type = MFT_STRING;  // MFT_* (and MF_BITMAP/MF_OWNERDRAW/MF_SEPARATOR)
  UINT state = 0;          // MFS_*
  UINT id = 0;
  HMENU sub = nullptr;
  std::string text;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
  HBITMAP checkedBitmap = nullptr;
  HBITMAP uncheckedBitmap = nullptr;
  // Layout: the owner's measure (owner-drawn items are measured once until changed).
  bool measured = false;
  int width = 0;
  int height = 0;
  RECT rect{};  // in the popup's client area, or in the bar relative to the bar
};

struct Menu {
  HMENU handle = nullptr;
  bool popup = false;
  std::vector<Item> items;
  HWND bar = nullptr;  // the window whose menu bar this is
  HBRUSH background = nullptr;  // MIM_BACKGROUND, the caller's
  ULONG_PTR data = 0;           // MIM_MENUDATA
};

Menu* Find(HMENU h);
bool Locate(HMENU h, UINT item, UINT flags, Menu** menu, int* index);

inline bool Separator(const Item& it) { return (it.type & MFT_SEPARATOR) != 0; }
inline bool Disabled(const Item& it) { return (it.state & (MF_GRAYED | MF_DISABLED)) != 0; }

}  // namespace kxmenu
