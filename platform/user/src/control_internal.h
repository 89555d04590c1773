// Shared machinery of the standard controls: per-window state, notifications to the
// parent, control colours, fonts and the 3D drawing helpers. Seen only by the
// controls' and menus' sources.
#pragma once

#include <user/controls.h>
#include <user/dialogs.h>  // the WM_GETDLGCODE answers
#include <user/menus.h>
#include <user/ownerdraw.h>

#include <gdi/gdi.h>

#include "UserInternal.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#ifndef CALLBACK
#define CALLBACK
#endif

namespace kxctl {

// State of one control window, created at WM_NCCREATE and freed at WM_NCDESTROY.
struct ControlState {
  virtual ~ControlState() = default;
  HWND hwnd = nullptr;
  HFONT font = nullptr;  // WM_SETFONT; null: the default GUI font
};

void AttachState(HWND hwnd, std::unique_ptr<ControlState> state);
ControlState* FindState(HWND hwnd);
void FreeState(HWND hwnd);

template <class T>
T* StateOf(HWND hwnd) {
  return dynamic_cast<T*>(FindState(hwnd));
}

// Finds or creates the state of a window at its first message.
template <class T>
T* EnsureState(HWND hwnd) {
  if (T* s = StateOf<T>(hwnd)) return s;
  auto fresh = std::make_unique<T>();
  fresh->hwnd = hwnd;
  T* raw = fresh.get();
  AttachState(hwnd, std::move(fresh));
  return raw;
}

LONG Style(HWND hwnd);
int CtlId(HWND hwnd);
// The window notifications go to: the parent of a child, the owner of a popup.
HWND NotifyTarget(HWND hwnd);
// WM_COMMAND with (id, code) and the control's handle, sent to the parent.
void NotifyCommand(HWND hwnd, int code);
// WM_NOTIFY with the header filled from the control.
LRESULT NotifyParent(HWND hwnd, UINT code, NMHDR* header);
// Sends the control-colour message to the parent and answers its brush; with no answer,
// sets the default colours for that kind of control and answers the default brush.
HBRUSH ControlColor(HWND hwnd, HDC dc, UINT message);
// The same sent to `target` on behalf of `from` (a combo box's drop-down list asks the
// combo box's parent, naming itself).
HBRUSH ControlColorFor(HWND target, HWND from, HDC dc, UINT message);
HFONT FontOf(const ControlState& state);
// Height (tmHeight) of the control's font, measured on a screen DC of the window.
int FontHeight(HWND hwnd, const ControlState& state);
std::string WindowText(HWND hwnd);
// WM_SETFONT, WM_GETFONT and WM_SETTEXT of a control that draws its window text: keeps
// the font, stores the text and repaints (redrawing at WM_SETFONT when lp asks it).
LRESULT TextControlMessage(HWND hwnd, ControlState& state, UINT msg, WPARAM wp, LPARAM lp);
// BM_SETIMAGE/STM_SETIMAGE: takes the new image and its type, repaints, answers the
// old image.
LRESULT SwapImage(HWND hwnd, HANDLE& image, UINT& imageType, HANDLE fresh, UINT freshType);
// WM_SETFOCUS (gained) or WM_KILLFOCUS of a common control: repaints the focus and tells
// the parent with NM_SETFOCUS or NM_KILLFOCUS.
void FocusNotify(HWND hwnd, bool& focused, bool gained);

// Draws text with Windows' prefix rule: '&' underlines the next character, "&&" is '&'.
int DrawPrefixedText(HDC dc, const std::string& text, RECT* rect, UINT format);
// The mnemonic character of a text ('&x'), upper-cased; 0 when none.
char MnemonicOf(const std::string& text);

// Solid fill with a system colour.
void FillSys(HDC dc, const RECT& rect, int colorIndex);
void FillColor(HDC dc, const RECT& rect, COLORREF color);
// A one-pixel frame: top and left in one colour, bottom and right in another.
void Frame3D(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
// A bitmap at its own size, centred in rect or at its top-left corner.
void DrawBitmapIn(HDC dc, HANDLE bitmap, const RECT& rect, bool centre);
void HLine(HDC dc, int x0, int x1, int y, COLORREF color);
void VLine(HDC dc, int x, int y0, int y1, COLORREF color);

// Invalidates the whole client area.
void Redraw(HWND hwnd, BOOL erase = TRUE);

// Answers WM_PAINT: calls paint(dc) between BeginPaint and EndPaint (not without a DC).
template <class F>
LRESULT PaintClient(HWND hwnd, F&& paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) paint(dc);
  EndPaint(hwnd, &ps);
  return 0;
}

// Scrolling a list of rows of which `page` show from `top`: the first row to show after
// WM_VSCROLL (a line or a page up or down, the thumb's position; none for other codes;
// given the count of rows, also SB_TOP and SB_BOTTOM) and after WM_MOUSEWHEEL (three
// rows a notch). The caller clamps it.
std::optional<int> VScrollTop(WPARAM wp, int top, int page);
std::optional<int> VScrollTop(WPARAM wp, int top, int page, int count);
int WheelTop(WPARAM wp, int top);

inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }
inline bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
inline int XOf(LPARAM lp) { return static_cast<short>(LOWORD(static_cast<uintptr_t>(lp))); }
inline int YOf(LPARAM lp) { return static_cast<short>(HIWORD(static_cast<uintptr_t>(lp))); }

// The combo box's drop-down list: attach it to its combo (owner-draw messages then go to
// the combo's parent as ODT_COMBOBOX), the item under a client point (-1: none), the
// height of the first maxItems items, the height of one item.
void ListBoxAttachCombo(HWND list, HWND combo);
int ListBoxItemAt(HWND list, POINT clientPt);
int ListBoxTotalHeight(HWND list, int maxItems);
int ListBoxItemHeight(HWND list, int index);

// Class registration helpers.
void RegisterControlClass(LPCSTR name, WNDPROC proc, UINT style, int cursorId, int backgroundColor);

}  // namespace kxctl
