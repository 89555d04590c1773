// The menu engine: menus as handles of one process-wide table, their items, templates,
// the menu bar of top-level windows (drawn in the non-client area through the core's
// hooks) and the modal menu loop of TrackPopupMenu(Ex) and of the bar: popups of class
// "#32768" that never take activation, owner-drawn items (WM_MEASUREITEM once, then
// WM_DRAWITEM), WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_MENUCHAR,
// WM_ENTERMENULOOP/WM_EXITMENULOOP, keyboard navigation and mnemonics.
#include "control_internal.h"
#include "menu_internal.h"

#include <win32/codepage.h>

#include <algorithm>
#include <cctype>

namespace kxmenu {

using namespace kxctl;

namespace {

std::mutex& TableMutex() {
  static std::mutex m;
  return m;
}
// Owns the menus; its users hold TableMutex() while they touch it. The map is not freed, so static
// destructors that look up a menu still find it.
std::unordered_map<HMENU, std::unique_ptr<Menu>>& Table() {
  static auto* t = new std::unordered_map<HMENU, std::unique_ptr<Menu>>();
  return *t;
}
// The last handle given out. NewMenu adds 4 under the lock, so the first menu is 0x4D004 and the
// value of a destroyed menu is not handed out again by a later call.
uintptr_t& NextHandle() {
  static uintptr_t next = 0x4D000;
  return next;
}

HMENU NewMenu(bool popup) {
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  std::lock_guard<std::mutex> lock(TableMutex());
  NextHandle() += 4;
  HMENU h = reinterpret_cast<HMENU>(NextHandle());
  m->handle = h;
  Table()[h] = std::move(m);
  return h;
}

}  // namespace

// The lock covers the lookup alone. The pointer stays good while other menus come and go, since
// the table holds each menu through a unique_ptr, but it dangles once this menu is destroyed: look
// it up again after code that may destroy it.
Menu* Find(HMENU h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lock(TableMutex());
  auto it = Table().find(h);
  return it == Table().end() ? nullptr : it->second.get();
}

// The item addressed by position or by command (searched in submenus too, as Windows
// does); answers its menu and index.
bool Locate(HMENU h, UINT item, UINT flags, Menu** menu, int* index) {
  // A stale submenu handle ends here as "not found", so the search by command passes over submenus
  // that were destroyed on their own.
  Menu* m = Find(h);
  if (!m) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    *menu = m;
    *index = static_cast<int>(item);
    return true;
  }
  // First pass: plain items of this level, so an item here wins over one with the same id deeper
  // down. Separators are passed over, otherwise id 0 would find them.
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (!it.sub && it.id == item && !(it.type & MFT_SEPARATOR)) {
      *menu = m;
      *index = static_cast<int>(i);
      return true;
    }
  }
  // Second pass, depth first. On success menu and index describe the submenu that holds the item,
  // so callers must change *menu and not the menu they passed in.
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (m->items[i].sub && Locate(m->items[i].sub, item, flags, menu, index)) return true;
  }
  // A submenu item can be addressed by its id too when no plain item has it.
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (m->items[i].sub && m->items[i].id == item) {
      *menu = m;
      *index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// Item from the flags and arguments of AppendMenu/InsertMenu/ModifyMenu.
Item ItemFromFlags(UINT flags, UINT_PTR newItem, LPCSTR content) {
  // MF_POPUP is not kept in the type: the rest of the engine recognises a submenu by a non-null
  // sub. MF_BYPOSITION falls out through the masks as well.
  Item it;
  it.type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP) {
    it.sub = reinterpret_cast<HMENU>(newItem);
    // A submenu item's id is the low 32 bits of its handle, which is what the last pass of Locate
    // compares.
    it.id = static_cast<UINT>(newItem);
  } else {
    it.id = static_cast<UINT>(newItem);
  }
  if (flags & MF_OWNERDRAW) {
    // For an owner-drawn item content is the program's own value, kept as it is and not read as
    // text.
    it.data = reinterpret_cast<ULONG_PTR>(content);
  } else if (flags & MF_BITMAP) {
    it.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(content));
  } else if (!(flags & MF_SEPARATOR) && content) {
    it.text = content;
  }
  if (!(flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)) && !content) it.type |= MFT_SEPARATOR;
  return it;
}

// To be called after a change to a menu's items: it drops the cached measurements, and redraws the
// bar if the menu sits on a window that still exists.
void Changed(Menu* m) {
  for (Item& it : m->items) it.measured = false;
  if (m->bar) {
    HWND w = m->bar;
    if (IsWindow(w)) kxuser::RedrawMenuBar(w);
  }
}

// Destroys the menu and its submenus without touching the window that may show it; DestroyMenu
// takes care of that first.
void DestroyTree(HMENU h) {
  std::unique_ptr<Menu> dead;
  {
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Table().find(h);
    if (it == Table().end()) return;
    // The menu leaves the table before its submenus are visited, so a handle met twice is no
    // longer found and the recursion ends. The lock is released by then, because the recursive
    // call takes the same non-recursive mutex.
    dead = std::move(it->second);
    Table().erase(it);
  }
  for (const Item& it : dead->items) {
    if (it.sub) DestroyTree(it.sub);
  }
}

// consumed counts the terminator as well: "ab" gives 3.
std::string Latin9(const char16_t* s, size_t* consumed) {
  std::string out;
  size_t i = 0;
  for (; s[i]; ++i) {
    const int b = KxUnicodeToLatin9(s[i]);
    out.push_back(b >= 0 ? static_cast<char>(b) : '?');
  }
  *consumed = i + 1;
  return out;
}

// Standard template items of one level, up to the item marked MF_END.
const BYTE* ParseStandard(HMENU menu, const BYTE* p, const BYTE* end, int depth) {
  while (p + 2 <= end) {
    WORD flags;
    std::memcpy(&flags, p, 2);
    p += 2;
    WORD id = 0;
    // A popup item has no id field; its text follows the flags directly.
    if (!(flags & MF_POPUP)) {
      if (p + 2 > end) return nullptr;
      std::memcpy(&id, p, 2);
      p += 2;
    }
    // 16-bit text, possibly unaligned.
    std::u16string text;
    while (p + 2 <= end) {
      char16_t c;
      std::memcpy(&c, p, 2);
      p += 2;
      if (!c) break;
      text.push_back(c);
    }
    size_t used = 0;
    std::string t = Latin9(text.c_str(), &used);
    // MF_END shares its bit (0x80) with MF_HILITE, so leaving it in would make ItemFromFlags store
    // the last item as highlighted.
    const UINT itemFlags = flags & ~static_cast<UINT>(MF_END | MF_POPUP);
    if (flags & MF_POPUP) {
      // The depth limit bounds the recursion on a malformed template.
      if (depth > 16) return nullptr;
      HMENU sub = CreatePopupMenu();
      // The submenu's items follow its text directly. The recursion answers the position after its
      // own MF_END item, where this level goes on.
      p = ParseStandard(sub, p, end, depth + 1);
      if (!p) {
        // This submenu is not attached yet, so it must be destroyed here. Those already attached
        // go with the parent, which the caller destroys.
        DestroyMenu(sub);
        return nullptr;
      }
      AppendMenuA(menu, itemFlags | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), t.c_str());
    } else if (id == 0 && t.empty() && !(flags & (MF_OWNERDRAW | MF_BITMAP))) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu, itemFlags | MF_STRING, id, t.c_str());
    }
    if (flags & MF_END) return p;
  }
  // Data that runs out before an item marked MF_END counts as a failure, even if the items read so
  // far were whole.
  return nullptr;
}

// Extended template items (version 1): DWORD type, state, id; WORD flags (0x01 popup,
// 0x80 last); text; aligned to 4 bytes; a popup then has its help id and its items.
const BYTE* ParseExtended(HMENU menu, const BYTE* base, const BYTE* p, const BYTE* end, int depth) {
  while (p + 14 <= end) {
    DWORD type, state, id;
    WORD resInfo;
    std::memcpy(&type, p, 4);
    std::memcpy(&state, p + 4, 4);
    std::memcpy(&id, p + 8, 4);
    std::memcpy(&resInfo, p + 12, 2);
    p += 14;
    std::u16string text;
    while (p + 2 <= end) {
      char16_t c;
      std::memcpy(&c, p, 2);
      p += 2;
      if (!c) break;
      text.push_back(c);
    }
    while ((p - base) % 4) ++p;
    size_t used = 0;
    std::string t = Latin9(text.c_str(), &used);
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    mii.fType = type;
    mii.fState = state;
    mii.wID = id;
    mii.dwTypeData = t.data();
    if (resInfo & 0x01) {
      if (depth > 16 || p + 4 > end) return nullptr;
      p += 4;  // help id
      HMENU sub = CreatePopupMenu();
      p = ParseExtended(sub, base, p, end, depth + 1);
      if (!p) {
        DestroyMenu(sub);
        return nullptr;
      }
      mii.fMask |= MIIM_SUBMENU;
      mii.hSubMenu = sub;
    }
    // The submenu is attached after its items were read, so a failure above leaves no half-built
    // popup in the menu. Inserting at the item count appends.
    InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &mii);
    if (resInfo & 0x80) return p;
  }
  return nullptr;
}

}  // namespace kxmenu

using namespace kxmenu;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL IsMenu(HMENU menu) { return Find(menu) ? TRUE : FALSE; }

BOOL DestroyMenu(HMENU menu) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  // The window is detached first so that it does not keep a dead handle. It may have been given
  // another menu since, hence the comparison with its present one.
  if (m->bar && IsWindow(m->bar) && kxuser::GetWindowMenu(m->bar) == menu) kxuser::SetWindowMenu(m->bar, nullptr);
  DestroyTree(menu);
  return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR item) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  // Checked before the menu changes: a popup item must name a living menu.
  if ((flags & MF_POPUP) && !Find(reinterpret_cast<HMENU>(newItem))) return FALSE;
  m->items.push_back(ItemFromFlags(flags, newItem, item));
  Changed(m);
  return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR item) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  if ((flags & MF_POPUP) && !Find(reinterpret_cast<HMENU>(newItem))) return FALSE;
  Menu* target = m;
  // The default is to append. A position of -1 or past the end keeps it, and so does a command
  // that is not found; a command found in a submenu inserts there, before that item.
  int index = static_cast<int>(m->items.size());
  if (flags & MF_BYPOSITION) {
    if (position != static_cast<UINT>(-1) && position < m->items.size()) index = static_cast<int>(position);
  } else if (!Locate(menu, position, MF_BYCOMMAND, &target, &index)) {
    target = m;
    index = static_cast<int>(m->items.size());
  }
  target->items.insert(target->items.begin() + index, ItemFromFlags(flags, newItem, item));
  Changed(target);
  return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR item) {
  Menu* m = nullptr;
  int index = 0;
  if (!Locate(menu, position, flags, &m, &index)) return FALSE;
  Item& old = m->items[static_cast<size_t>(index)];
  // Tested before the old submenu is destroyed, so a refused call leaves the item as it was.
  if ((flags & MF_POPUP) && !Find(reinterpret_cast<HMENU>(newItem))) return FALSE;
  // A submenu replaced by something else is destroyed, as Windows does.
  if (old.sub && (!(flags & MF_POPUP) || reinterpret_cast<HMENU>(newItem) != old.sub)) DestroyTree(old.sub);
  // The item is replaced as a whole: check marks, grey state and bitmaps that the new flags do not
  // give are lost.
  old = ItemFromFlags(flags & ~static_cast<UINT>(MF_BYPOSITION), newItem, item);
  Changed(m);
  return TRUE;
}

// Detaches a submenu without destroying it, so its handle stays valid and the caller has to
// destroy it or attach it elsewhere. DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  Menu* m = nullptr;
  int index = 0;
  if (!Locate(menu, position, flags, &m, &index)) return FALSE;
  m->items.erase(m->items.begin() + index);
  Changed(m);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Menu* m = nullptr;
  int index = 0;
  if (!Locate(menu, position, flags, &m, &index)) return FALSE;
  // Read before the erase, which destroys the item that holds the handle.
  HMENU sub = m->items[static_cast<size_t>(index)].sub;
  m->items.erase(m->items.begin() + index);
  if (sub) DestroyTree(sub);
  Changed(m);
  return TRUE;
}

namespace {
// Changes just the fields named in fMask, so it serves both a new item and an existing one. The
// order matters: MIIM_TYPE resets type, text and bitmap together, and the newer single flags are
// applied afterwards and win.
void ApplyInfo(Item& it, const MENUITEMINFOA* info) {
  if (info->fMask & MIIM_TYPE) {
    it.type = info->fType & ~static_cast<UINT>(MF_POPUP);
    it.text.clear();
    it.bitmap = nullptr;
    if (info->fType & MFT_BITMAP) it.bitmap = reinterpret_cast<HBITMAP>(info->dwTypeData);
    else if (!(info->fType & (MFT_SEPARATOR | MFT_OWNERDRAW)) && info->dwTypeData) it.text = info->dwTypeData;
  }
  if (info->fMask & MIIM_FTYPE) it.type = info->fType & ~static_cast<UINT>(MF_POPUP);
  if (info->fMask & MIIM_STRING) it.text = info->dwTypeData ? info->dwTypeData : "";
  if (info->fMask & MIIM_STATE) it.state = info->fState;
  if (info->fMask & MIIM_ID) it.id = info->wID;
  if (info->fMask & MIIM_SUBMENU) it.sub = info->hSubMenu;
  if (info->fMask & MIIM_DATA) it.data = info->dwItemData;
  if (info->fMask & MIIM_CHECKMARKS) {
    it.checkedBitmap = info->hbmpChecked;
    it.uncheckedBitmap = info->hbmpUnchecked;
  }
  if (info->fMask & MIIM_BITMAP) it.bitmap = info->hbmpItem;
  it.measured = false;
}
}  // namespace

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  Menu* m = Find(menu);
  if (!m || !info) return FALSE;
  Menu* target = m;
  int index = static_cast<int>(m->items.size());
  if (byPosition) {
    // A position at or past the end keeps the default and appends, which ParseExtended relies on.
    if (item < m->items.size()) index = static_cast<int>(item);
  } else if (!Locate(menu, item, MF_BYCOMMAND, &target, &index)) {
    target = m;
    index = static_cast<int>(m->items.size());
  }
  Item it;
  ApplyInfo(it, info);
  target->items.insert(target->items.begin() + index, it);
  Changed(target);
  return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  Menu* m = nullptr;
  int index = 0;
  if (!info || !Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &m, &index)) return FALSE;
  ApplyInfo(m->items[static_cast<size_t>(index)], info);
  Changed(m);
  return TRUE;
}

BOOL SetMenuInfo(HMENU menu, LPCMENUINFO info) {
  Menu* m = Find(menu);
  if (!m || !info) return FALSE;
  if (info->fMask & MIM_BACKGROUND) m->background = info->hbrBack;
  if (info->fMask & MIM_MENUDATA) m->data = info->dwMenuData;
  Changed(m);
  return TRUE;
}

BOOL GetMenuInfo(HMENU menu, LPMENUINFO info) {
  Menu* m = Find(menu);
  if (!m || !info) return FALSE;
  if (info->fMask & MIM_BACKGROUND) info->hbrBack = m->background;
  if (info->fMask & MIM_MENUDATA) info->dwMenuData = m->data;
  if (info->fMask & MIM_STYLE) info->dwStyle = 0;
  if (info->fMask & MIM_MAXHEIGHT) info->cyMax = 0;
  if (info->fMask & MIM_HELPID) info->dwContextHelpID = 0;
  return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info) {
  Menu* m = nullptr;
  int index = 0;
  if (!info || !Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &m, &index)) return FALSE;
  const Item& it = m->items[static_cast<size_t>(index)];
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.type;
  if (info->fMask & MIIM_STATE) info->fState = it.state;
  if (info->fMask & MIIM_ID) info->wID = it.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.sub;
  if (info->fMask & MIIM_DATA) info->dwItemData = it.data;
  if (info->fMask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it.checkedBitmap;
    info->hbmpUnchecked = it.uncheckedBitmap;
  }
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = it.bitmap;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    // With MIIM_TYPE, dwTypeData depends on the item's type: a bitmap item answers its handle
    // there, while separators and owner-drawn items leave it untouched.
    if ((info->fMask & MIIM_TYPE) && (it.type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW))) {
      if (it.type & MFT_BITMAP) info->dwTypeData = reinterpret_cast<LPSTR>(it.bitmap);
    } else if (info->dwTypeData && info->cch > 0) {
      // cch counts the terminator on the way in but not on the way out: "Open" with a cch of 4
      // copies "Ope" and answers 3. Without a buffer the full length, 4, is answered, so the
      // caller must add one when allocating.
      const size_t n = std::min<size_t>(it.text.size(), info->cch - 1);
      std::memcpy(info->dwTypeData, it.text.data(), n);
      info->dwTypeData[n] = '\0';
      info->cch = static_cast<UINT>(n);
    } else {
      info->cch = static_cast<UINT>(it.text.size());
    }
  }
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = Find(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = Find(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
  const Item& it = m->items[static_cast<size_t>(position)];
  // A submenu has no command to answer, so it gives -1 like a bad position; GetSubMenu tells the
  // two apart.
  return it.sub ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = Find(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
  return m->items[static_cast<size_t>(position)].sub;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  Menu* m = nullptr;
  int index = 0;
  // check carries both the addressing mode and the new state, so one argument serves Locate and
  // the update below.
  if (!Locate(menu, item, check, &m, &index)) return static_cast<DWORD>(-1);
  Item& it = m->items[static_cast<size_t>(index)];
  const DWORD old = it.state & MF_CHECKED;
  it.state = (it.state & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Menu* m = nullptr;
  int index = 0;
  if (!Locate(menu, item, enable, &m, &index)) return -1;
  Item& it = m->items[static_cast<size_t>(index)];
  const UINT old = it.state & (MF_GRAYED | MF_DISABLED);
  const UINT fresh = enable & (MF_GRAYED | MF_DISABLED);
  it.state = (it.state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | fresh;
  // The bar is redrawn if the grey state really changed, which spares repeated calls with the same
  // state a repaint.
  if (old != fresh && m->bar && IsWindow(m->bar)) kxuser::RedrawMenuBar(m->bar);
  return static_cast<BOOL>(old);
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  bool found = false;
  if (flags & MF_BYPOSITION) {
    // The whole range is verified first, so a bad one changes nothing.
    if (first > last || last >= m->items.size()) return FALSE;
    for (UINT i = first; i <= last; ++i) {
      Item& it = m->items[i];
      const bool on = i == check;
      it.state = on ? (it.state | MF_CHECKED) : (it.state & ~static_cast<UINT>(MF_CHECKED));
      if (on) {
        it.type |= MFT_RADIOCHECK;
        found = true;
      }
    }
    return found ? TRUE : FALSE;
  }
  // By command, this level alone is searched, and submenu items are left out. With first 10, last
  // 12 and check 11, items 10 and 12 lose their mark and 11 gets a radio mark. The marks in the
  // range are cleared even if check is not found.
  for (Item& it : m->items) {
    if (it.sub || it.id < first || it.id > last) continue;
    const bool on = it.id == check;
    it.state = on ? (it.state | MF_CHECKED) : (it.state & ~static_cast<UINT>(MF_CHECKED));
    if (on) {
      it.type |= MFT_RADIOCHECK;
      found = true;
    }
  }
  return found ? TRUE : FALSE;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Menu* m = nullptr;
  int index = 0;
  if (!Locate(menu, item, flags, &m, &index)) return static_cast<UINT>(-1);
  const Item& it = m->items[static_cast<size_t>(index)];
  UINT state = it.state | (it.type & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK));
  if (it.sub) {
    Menu* sub = Find(it.sub);
    // For a submenu the flags keep the low byte and the item count goes above it: a plain submenu
    // of 3 items answers 0x310. The mask removes the higher type bits, which would otherwise mix
    // with the count.
    state = (state & 0xFF) | MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
  }
  return state;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int max, UINT flags) {
  Menu* m = nullptr;
  int index = 0;
  if (!Locate(menu, item, flags, &m, &index)) return 0;
  const std::string& t = m->items[static_cast<size_t>(index)].text;
  if (!text || max <= 0) return static_cast<int>(t.size());
  // max includes the terminator: "Settings" with a max of 5 copies "Sett" and answers 4. Without a
  // buffer the full length is answered.
  const size_t n = std::min<size_t>(t.size(), static_cast<size_t>(max - 1));
  std::memcpy(text, t.data(), n);
  text[n] = '\0';
  return static_cast<int>(n);
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  // Clearing first keeps at most one default per menu. An item that is not found therefore leaves
  // the menu without a default, and -1 asks for just that.
  for (Item& it : m->items) it.state &= ~static_cast<UINT>(MF_DEFAULT);
  if (item == static_cast<UINT>(-1)) return TRUE;
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    if (byPosition ? i == item : (it.id == item && !it.sub)) {
      it.state |= MF_DEFAULT;
      return TRUE;
    }
  }
  return FALSE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags) {
  (void)flags;
  Menu* m = Find(menu);
  if (!m) return static_cast<UINT>(-1);
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (m->items[i].state & MF_DEFAULT) return byPosition ? static_cast<UINT>(i) : m->items[i].id;
  }
  return static_cast<UINT>(-1);
}

HMENU LoadMenuIndirectA(const void* menuTemplate) {
  if (!menuTemplate) return nullptr;
  const BYTE* p = static_cast<const BYTE*>(menuTemplate);
  WORD version, offset;
  // The header is two WORDs, and offset counts from its end to the first item. With an offset of 4
  // the items start at byte 8.
  std::memcpy(&version, p, 2);
  std::memcpy(&offset, p + 2, 2);
  // Templates are not sized: an upper bound keeps the walk finite.
  const BYTE* end = p + (1u << 20);
  HMENU menu = CreateMenu();
  const BYTE* ok = nullptr;
  if (version == 0) ok = ParseStandard(menu, p + 4 + offset, end, 0);
  else if (version == 1) ok = ParseExtended(menu, p, p + 4 + offset, end, 0);
  if (!ok) {
    // Also reached for a version other than 0 and 1. It frees the items and submenus read before
    // the failure.
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

HMENU LoadMenuA(HINSTANCE module, LPCSTR name) {
  HRSRC res = FindResourceA(module, name, RT_MENU);
  if (!res) return nullptr;
  HGLOBAL loaded = LoadResource(module, res);
  const DWORD size = SizeofResource(module, res);
  const void* data = LockResource(loaded);
  // The size must cover the 4 header bytes read next. An offset that points past the end is caught
  // by the parsers, whose loops then do not start.
  if (!data || size < 4) return nullptr;
  // Parse within the resource's bounds.
  const BYTE* p = static_cast<const BYTE*>(data);
  WORD version, offset;
  std::memcpy(&version, p, 2);
  std::memcpy(&offset, p + 2, 2);
  HMENU menu = CreateMenu();
  const BYTE* ok = nullptr;
  if (version == 0) ok = ParseStandard(menu, p + 4 + offset, p + size, 0);
  else if (version == 1) ok = ParseExtended(menu, p, p + 4 + offset, p + size, 0);
  if (!ok) {
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

LONG GetMenuCheckMarkDimensions() {
  // Width in the low word, height in the high word: 13 by 13 pixels gives 0x000D000D.
  return MAKELONG(static_cast<WORD>(GetSystemMetrics(SM_CXMENUCHECK)), static_cast<WORD>(GetSystemMetrics(SM_CYMENUCHECK)));
}

// Keeps one menu per window, built on first request, so changes the program makes to it are still
// there on the next call. With revert it is destroyed and null is answered; the next plain call
// builds a fresh one.
HMENU GetSystemMenu(HWND window, BOOL revert) {
  static std::unordered_map<HWND, HMENU>* menus = new std::unordered_map<HWND, HMENU>();
  auto it = menus->find(window);
  if (revert) {
    if (it != menus->end()) {
      DestroyMenu(it->second);
      menus->erase(it);
    }
    return nullptr;
  }
  // The program may have destroyed the menu through DestroyMenu; the stale entry is then replaced
  // by a new menu.
  if (it != menus->end() && IsMenu(it->second)) return it->second;
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
  AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
  AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  SetMenuDefaultItem(m, SC_CLOSE, FALSE);
  (*menus)[window] = m;
  return m;
}
