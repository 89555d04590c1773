// The "Button" class: push and default push buttons, check boxes (plain, automatic,
// three-state), radio buttons (plain and automatic, grouped by WS_GROUP), group boxes
// and owner-drawn buttons (WM_DRAWITEM to the parent), drawn through gdi.
#include "control_internal.h"

#include <strings.h>

#include <algorithm>

namespace kxctl {
namespace {

// pushed is only the look of the button; tracking and spaceDown record which input holds it down.
// They are kept apart because dragging off the button raises it while the mouse press is still
// being tracked.
struct ButtonState : ControlState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool tracking = false;  // mouse button held on the button (capture taken)
  bool spaceDown = false;
  bool lowered = false;  // a group box put below its siblings
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

UINT TypeOf(HWND hwnd) { return static_cast<UINT>(Style(hwnd)) & BS_TYPEMASK; }

bool IsCheckType(UINT t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadioType(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// The state an owner-drawn button reports to its owner. The third, indeterminate check state is
// not reported as ODS_CHECKED.
UINT ItemState(HWND hwnd, const ButtonState& s) {
  UINT state = 0;
  if (s.pushed) state |= ODS_SELECTED;
  if (s.focused) state |= ODS_FOCUS;
  if (!IsWindowEnabled(hwnd)) state |= ODS_DISABLED;
  if (s.check == BST_CHECKED) state |= ODS_CHECKED;
  return state;
}

// Text alignment of the caption from BS_LEFT/RIGHT/CENTER and BS_TOP/BOTTOM/VCENTER.
UINT TextFormat(LONG style, UINT defaultH) {
  UINT fmt = 0;
  // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask for the horizontal bits.
  // With neither bit set the caller's default applies: centred for push buttons, beside the glyph
  // for check boxes and radio buttons.
  switch (style & BS_CENTER) {
    case BS_LEFT: fmt |= DT_LEFT; break;
    case BS_RIGHT: fmt |= DT_RIGHT; break;
    case BS_CENTER: fmt |= DT_CENTER; break;
    default: fmt |= defaultH; break;
  }
  // Vertical alignment is left out for wrapped text, because DT_VCENTER and DT_BOTTOM only work
  // together with DT_SINGLELINE.
  if (style & BS_MULTILINE) {
    fmt |= DT_WORDBREAK;
  } else {
    fmt |= DT_SINGLELINE;
    switch (style & BS_VCENTER) {
      case BS_TOP: fmt |= DT_TOP; break;
      case BS_BOTTOM: fmt |= DT_BOTTOM; break;
      default: fmt |= DT_VCENTER; break;
    }
  }
  return fmt;
}

void DrawCaption(HWND hwnd, HDC dc, const ButtonState& s, RECT rc, UINT fmt, COLORREF color) {
  const std::string text = WindowText(hwnd);
  SetBkMode(dc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) {
    // Embossed: highlight below right, shadow in place.
    RECT shifted = rc;
    OffsetRect(&shifted, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawPrefixedText(dc, text, &shifted, fmt);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  } else {
    SetTextColor(dc, color);
  }
  // Drawn last in both cases, so that the grey text of a disabled button lies over its light copy.
  DrawPrefixedText(dc, text, &rc, fmt);
  (void)s;
}

void DrawImage(HDC dc, const ButtonState& s, const RECT& rc) {
  if (!s.image) return;
  if (s.imageType == IMAGE_ICON) {
    ICONINFO ii{};
    BITMAP bm{};
    // The system icon size is the fallback when the icon's own size can't be read.
    int w = GetSystemMetrics(SM_CXICON), h = GetSystemMetrics(SM_CYICON);
    if (GetIconInfo(static_cast<HICON>(s.image), &ii)) {
      HBITMAP shape = ii.hbmColor ? ii.hbmColor : ii.hbmMask;
      if (shape && GetObject(shape, sizeof(bm), &bm)) {
        w = bm.bmWidth;
        // An icon without a colour bitmap keeps two masks stacked in one, so a 32 x 64 mask means
        // a 32 x 32 icon.
        h = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
      }
      // GetIconInfo hands over new bitmaps that belong to the caller. Without these deletions two
      // handles would leak at each paint.
      if (ii.hbmColor) DeleteObject(ii.hbmColor);
      if (ii.hbmMask) DeleteObject(ii.hbmMask);
    }
    DrawIconEx(dc, rc.left + (Width(rc) - w) / 2, rc.top + (Height(rc) - h) / 2, static_cast<HICON>(s.image), w, h, 0,
               nullptr, DI_NORMAL);
    return;
  }
  if (s.imageType == IMAGE_BITMAP) DrawBitmapIn(dc, s.image, rc, true);
}

void PaintPush(HWND hwnd, HDC dc, const ButtonState& s, RECT rc, bool pushlikeChecked) {
  const LONG style = Style(hwnd);
  const bool isDefault = (static_cast<UINT>(style) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  ControlColor(hwnd, dc, WM_CTLCOLORBTN);
  // The extra frame of a default button takes one pixel off each side of rc, so the edge, the
  // caption and the focus rectangle all move in with it.
  if (isDefault) {
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&rc, -1, -1);
  }
  FillSys(dc, rc, COLOR_BTNFACE);
  // A push-like check box or radio button that is checked looks the same as one held down.
  const bool down = s.pushed || pushlikeChecked;
  if (down) {
    // Pressed: a shadow frame, the caption one pixel down and right.
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
  }
  RECT inner = rc;
  InflateRect(&inner, -2, -2);
  RECT textRc = inner;
  if (down) OffsetRect(&textRc, 1, 1);
  // With an image style the caption is not drawn, even while no image has been set.
  if (style & (BS_BITMAP | BS_ICON)) {
    DrawImage(dc, s, textRc);
  } else {
    DrawCaption(hwnd, dc, s, textRc, TextFormat(style, DT_CENTER), GetSysColor(COLOR_BTNTEXT));
  }
  if (s.focused) {
    // Taken from rc and not from textRc, so the focus rectangle stays in place when the caption
    // moves with a press.
    RECT focus = rc;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

// Check box and radio button glyph: 13 x 13, vertically centred.
void PaintCheckOrRadio(HWND hwnd, HDC dc, const ButtonState& s, RECT rc, bool radio) {
  const LONG style = Style(hwnd);
  HBRUSH back = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
  // Has to follow ControlColor: the parent may set the text colour in the DC while it answers
  // WM_CTLCOLORSTATIC, and the caption is drawn in that colour.
  const COLORREF textColor = GetTextColor(dc);
  FillRect(dc, &rc, back);
  const int box = 13;
  const bool leftText = (style & BS_LEFTTEXT) != 0;
  RECT boxRc;
  // In a client area 20 pixels high, (20 - 13) / 2 gives 3, so the glyph covers rows 3 to 15.
  boxRc.top = rc.top + (Height(rc) - box) / 2;
  boxRc.bottom = boxRc.top + box;
  if (leftText) {
    boxRc.right = rc.right;
    boxRc.left = rc.right - box;
  } else {
    boxRc.left = rc.left;
    boxRc.right = rc.left + box;
  }
  const bool enabled = IsWindowEnabled(hwnd);
  // The inside turns grey during a press, which shows the press without changing the check.
  const COLORREF face = (s.pushed || !enabled) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
  const COLORREF mark = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  if (!radio) {
    DrawEdge(dc, &boxRc, EDGE_SUNKEN, BF_RECT);
    RECT in = boxRc;
    InflateRect(&in, -2, -2);
    if (s.check == BST_INDETERMINATE) {
      FillSys(dc, in, COLOR_BTNFACE);
    } else {
      FillColor(dc, in, face);
    }
    if (s.check != BST_UNCHECKED) {
      // The tick: seven columns, three pixels high each.
      const COLORREF tick = s.check == BST_INDETERMINATE ? GetSysColor(COLOR_BTNSHADOW) : mark;
      const int x0 = in.left + 1, y0 = in.top + 3;
      // The values are added to y, so a larger one lies lower: the stroke goes down over three
      // columns and climbs over the next four.
      static const int rise[7] = {2, 3, 4, 3, 2, 1, 0};
      for (int i = 0; i < 7; ++i) VLine(dc, x0 + i, y0 + rise[i], y0 + rise[i] + 3, tick);
    }
  } else {
    // A round outline from pixel runs: shadow arc at the top left, light at the bottom right.
    static const char* const mask[12] = {
        "....SSSS....", "..SS....SS..", ".S........H.", ".S........H.", "S..........H", "S..........H",
        "S..........H", "S..........H", ".S........H.", ".S........H.", "..HH....HH..", "....HHHH...."};
    const int x0 = boxRc.left, y0 = boxRc.top;
    for (int y = 0; y < 12; ++y) {
      int first = -1, last = -1;
      for (int x = 0; x < 12; ++x) {
        const char c = mask[y][x];
        if (c == 'S') SetPixel(dc, x0 + x, y0 + y, GetSysColor(COLOR_BTNSHADOW));
        if (c == 'H') SetPixel(dc, x0 + x, y0 + y, GetSysColor(COLOR_BTNHIGHLIGHT));
        if (c != '.') {
          if (first < 0) first = x;
          last = x;
        }
      }
      if (y > 0 && y < 11 && last - first > 1) HLine(dc, x0 + first + 1, x0 + last, y0 + y, face);
    }
    if (s.check == BST_CHECKED) {
      // Four by four pixels in the middle of the 12 x 12 circle, with four pixels left on each
      // side.
      RECT dot{x0 + 4, y0 + 4, x0 + 8, y0 + 8};
      FillColor(dc, dot, mark);
    }
  }
  RECT textRc = rc;
  if (leftText) {
    // Four pixels separate the glyph from its text, on whichever side the text lies.
    textRc.right = boxRc.left - 4;
  } else {
    textRc.left = boxRc.right + 4;
  }
  if (style & (BS_BITMAP | BS_ICON)) {
    DrawImage(dc, s, textRc);
  } else {
    DrawCaption(hwnd, dc, s, textRc, TextFormat(style, leftText ? DT_RIGHT : DT_LEFT), textColor);
  }
  if (s.focused) {
    RECT focus = textRc;
    const std::string text = WindowText(hwnd);
    if (!text.empty()) {
      // DT_CALCRECT only measures: it draws nothing and changes the rectangle it is given, so it
      // works on a copy.
      RECT calc = textRc;
      DrawPrefixedText(dc, text, &calc, TextFormat(style, DT_LEFT) | DT_CALCRECT);
      focus.right = std::min<LONG>(textRc.right, calc.right + 1);
      focus.left = textRc.left - 1;
      // The focus rectangle is centred like the text, one pixel larger above and below. With 20
      // pixels of room and text 13 high, it starts at 3 - 1 = 2 and is 15 high. Without a caption
      // it covers the whole text area.
      const int h = Height(calc);
      focus.top = textRc.top + (Height(textRc) - h) / 2 - 1;
      focus.bottom = focus.top + h + 2;
    }
    DrawFocusRect(dc, &focus);
  }
}

// Works from back to front: background, frame, then a cleared strip for the caption, which breaks
// the frame line. Clearing the strip before drawing the frame would let the line run through the
// text.
void PaintGroupBox(HWND hwnd, HDC dc, RECT rc) {
  HBRUSH back = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
  const COLORREF textColor = GetTextColor(dc);
  const std::string text = WindowText(hwnd);
  TEXTMETRICA tm{};
  GetTextMetrics(dc, &tm);
  // The etched frame starts at half the caption height.
  RECT frame = rc;
  frame.top += tm.tmHeight / 2;
  FillRect(dc, &rc, back);
  // Two frames, the light one starting one pixel further right and down than the dark one, give
  // the etched line.
  RECT outer = frame;
  outer.right -= 1;
  outer.bottom -= 1;
  Frame3D(dc, outer, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
  RECT innerRc = frame;
  innerRc.left += 1;
  innerRc.top += 1;
  Frame3D(dc, innerRc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
  if (!text.empty()) {
    RECT calc{0, 0, 0, 0};
    DrawPrefixedText(dc, text, &calc, DT_SINGLELINE | DT_CALCRECT);
    // The caption starts 8 pixels in and has 2 pixels of space on each side of its text, hence the
    // 4 added to the width.
    RECT cap{rc.left + 8, rc.top, rc.left + 8 + Width(calc) + 4, rc.top + tm.tmHeight};
    const LONG style = Style(hwnd);
    // The offset counts from the 8 pixels already in cap. For a box 200 wide and a strip 64 wide,
    // centring moves it by 68 - 8 = 60 to x = 68. The right-aligned case moves it by 200 - 64 - 16
    // = 120 to x = 128, which leaves 8 pixels at the right.
    if ((style & BS_CENTER) == BS_CENTER) OffsetRect(&cap, (Width(rc) - Width(cap)) / 2 - 8, 0);
    else if ((style & BS_CENTER) == BS_RIGHT) OffsetRect(&cap, Width(rc) - Width(cap) - 16, 0);
    FillRect(dc, &cap, back);
    RECT textRc = cap;
    textRc.left += 2;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, IsWindowEnabled(hwnd) ? textColor : GetSysColor(COLOR_GRAYTEXT));
    DrawPrefixedText(dc, text, &textRc, DT_SINGLELINE | DT_LEFT | DT_TOP);
  }
}

void PaintOwnerDraw(HWND hwnd, HDC dc, const ButtonState& s, RECT rc, UINT action) {
  HBRUSH back = ControlColor(hwnd, dc, WM_CTLCOLORBTN);
  // Only a full draw clears the background. For a select or focus change the owner draws over what
  // is already there.
  if (action == ODA_DRAWENTIRE) FillRect(dc, &rc, back);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(CtlId(hwnd));
  dis.itemID = 0;
  dis.itemAction = action;
  dis.itemState = ItemState(hwnd, s);
  dis.hwndItem = hwnd;
  dis.hDC = dc;
  dis.rcItem = rc;
  dis.itemData = 0;
  // The structure lives on this stack frame. That is enough because SendMessageA returns only
  // after the owner has handled the message.
  SendMessageA(NotifyTarget(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void Paint(HWND hwnd, HDC dc, ButtonState& s, UINT odAction = ODA_DRAWENTIRE) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  const UINT type = TypeOf(hwnd);
  const LONG style = Style(hwnd);
  if (type == BS_OWNERDRAW) {
    PaintOwnerDraw(hwnd, dc, s, rc, odAction);
  } else if (type == BS_GROUPBOX) {
    PaintGroupBox(hwnd, dc, rc);
  } else if ((IsCheckType(type) || IsRadioType(type)) && (style & BS_PUSHLIKE)) {
    PaintPush(hwnd, dc, s, rc, s.check != BST_UNCHECKED);
  } else if (IsCheckType(type)) {
    PaintCheckOrRadio(hwnd, dc, s, rc, false);
  } else if (IsRadioType(type)) {
    PaintCheckOrRadio(hwnd, dc, s, rc, true);
  } else {
    PaintPush(hwnd, dc, s, rc, false);
  }
  // The DC came from the caller, so its font is put back.
  SelectObject(dc, oldFont);
}

// Repaints at once through a window DC (state changes outside WM_PAINT, as Windows does).
void PaintNow(HWND hwnd, ButtonState& s, UINT odAction) {
  if (!IsWindowVisible(hwnd)) return;
  // Only an owner-drawn button is painted directly, because its owner must learn which action took
  // place. The WM_PAINT path uses ODA_DRAWENTIRE, which would lose ODA_SELECT and ODA_FOCUS.
  if (TypeOf(hwnd) == BS_OWNERDRAW) {
    HDC dc = GetDC(hwnd);
    Paint(hwnd, dc, s, odAction);
    ReleaseDC(hwnd, dc);
  } else {
    Redraw(hwnd, FALSE);
  }
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed) {
  // Repeated messages with the same state end here, so the owner gets one notification for each
  // real change.
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  PaintNow(hwnd, s, ODA_SELECT);
  const UINT type = TypeOf(hwnd);
  if ((Style(hwnd) & BS_NOTIFY) || type == BS_USERBUTTON) NotifyCommand(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
}

void SetCheck(HWND hwnd, ButtonState& s, UINT check) {
  const UINT type = TypeOf(hwnd);
  if (!IsCheckType(type) && !IsRadioType(type)) return;
  // Types with two states take "indeterminate" as checked, and the next line does the same for
  // values out of range. No notification is sent from here; that is left to the click handling.
  if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
  if (check > BST_INDETERMINATE) check = BST_CHECKED;
  if (s.check == check) return;
  s.check = check;
  Redraw(hwnd, FALSE);
}

// Unchecks the other automatic radio buttons of the group (WS_GROUP to WS_GROUP).
void UncheckGroupSiblings(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // Walks back to the button that starts the group, or to the first sibling if none has WS_GROUP,
  // then forward to the next start. With A (WS_GROUP), B, C and D (WS_GROUP), a click on C goes
  // back to A, unchecks A and B and stops at D.
  HWND first = hwnd;
  while (!(Style(first) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != first && (Style(w) & WS_GROUP)) break;
    if (w == hwnd) continue;
    char cls[16] = {};
    GetClassNameA(w, cls, sizeof(cls));
    // The class is tested before the type, because the low style bits have other meanings in other
    // classes.
    if (strcasecmp(cls, WC_BUTTONA) != 0) continue;
    // Plain radio buttons are left alone: their owner sets the checks.
    if ((static_cast<UINT>(Style(w)) & BS_TYPEMASK) != BS_AUTORADIOBUTTON) continue;
    SendMessageA(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// What a completed click does before BN_CLICKED: automatic types change their check.
void Clicked(HWND hwnd, ButtonState& s) {
  const UINT type = TypeOf(hwnd);
  switch (type) {
    case BS_AUTOCHECKBOX:
      SendMessageA(hwnd, BM_SETCHECK, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Runs through unchecked (0), checked (1) and indeterminate (2), then back to 0.
      SendMessageA(hwnd, BM_SETCHECK, (s.check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      // A radio button that is already checked stays so, but its siblings are still cleared and
      // the click is still reported.
      if (s.check != BST_CHECKED) SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      UncheckGroupSiblings(hwnd);
      break;
    default:
      break;
  }
  // Sent after the check has changed, so an owner that asks for BM_GETCHECK in its handler reads
  // the new value.
  NotifyCommand(hwnd, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Handled ahead of EnsureState, so that the last message frees the state and nothing below uses
  // it afterwards.
  if (msg == WM_NCDESTROY) {
    FreeState(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  ButtonState& s = *EnsureState<ButtonState>(hwnd);
  const UINT type = TypeOf(hwnd);
  switch (msg) {
    case WM_CREATE:
      if (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) s.check = BST_UNCHECKED;
      return 0;
    case WM_NCHITTEST:
      // The mouse goes through a group box to what lies under it.
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_GETDLGCODE:
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW || type == BS_USERBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case WM_ERASEBKGND:
      // Claims the background as erased. Painting covers the client area itself, and a separate
      // erase would flicker.
      return 1;
    case WM_PAINT: {
      // A group box frames controls created after it. On Windows it does not paint its
      // inside, so they show through; here each window has its own picture, so before it
      // is first shown the frame goes below its siblings (it takes no focus and no input).
      if (type == BS_GROUPBOX && (Style(hwnd) & WS_CHILD) && !s.lowered) {
        // Set before the call, so that a paint caused by the move can't start it again.
        s.lowered = true;
        SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
      }
      return PaintClient(hwnd, [&](HDC dc) { Paint(hwnd, dc, s); });
    }
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_SETTEXT:
      return TextControlMessage(hwnd, s, msg, wp, lp);
    case WM_ENABLE:
      Redraw(hwnd);
      if (Style(hwnd) & BS_NOTIFY && !wp) NotifyCommand(hwnd, BN_DISABLE);
      return 0;
    case WM_LBUTTONDBLCLK:
      // These types report the second click and don't go down again. The others fall through, so
      // two fast clicks on a check box toggle it twice.
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW || (Style(hwnd) & BS_NOTIFY)) {
        NotifyCommand(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      // The capture keeps mouse messages coming while the pointer is outside, which the move and
      // release handling below needs.
      SetCapture(hwnd);
      if (GetFocus() != hwnd) SetFocus(hwnd);
      s.tracking = true;
      // The state changes go through BM_SETSTATE, so that a subclass sees (and may hold) them.
      SendMessageA(hwnd, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_MOUSEMOVE:
      if (s.tracking && GetCapture() == hwnd) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        const bool inside = Inside(rc, XOf(lp), YOf(lp));
        // Dragging off the button raises it and dragging back lowers it again, with one message
        // for each crossing.
        if (inside != s.pushed) SendMessageA(hwnd, BM_SETSTATE, inside ? TRUE : FALSE, 0);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!s.tracking) return 0;
      // Cleared before ReleaseCapture, which leads to WM_CAPTURECHANGED; that handler would
      // otherwise raise the button a second time.
      s.tracking = false;
      RECT rc;
      GetClientRect(hwnd, &rc);
      const bool inside = Inside(rc, XOf(lp), YOf(lp));
      SendMessageA(hwnd, BM_SETSTATE, FALSE, 0);
      if (GetCapture() == hwnd) ReleaseCapture();
      // A release outside cancels the click. The window is checked again because the messages
      // above may have led the owner to destroy it, and s would then be gone.
      if (inside && IsWindow(hwnd)) Clicked(hwnd, s);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the capture during a press: the button goes up and no click is
      // reported.
      if (s.tracking) {
        s.tracking = false;
        SendMessageA(hwnd, BM_SETSTATE, FALSE, 0);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && type != BS_GROUPBOX) {
        // A held key repeats WM_KEYDOWN; only the first one presses the button.
        if (!s.spaceDown) {
          s.spaceDown = true;
          SendMessageA(hwnd, BM_SETSTATE, TRUE, 0);
        }
        return 0;
      }
      break;
    case WM_KEYUP:
      // The release counts only if the space bar went down here, so a key already held when the
      // focus arrives does not click.
      if (wp == VK_SPACE && s.spaceDown) {
        s.spaceDown = false;
        SendMessageA(hwnd, BM_SETSTATE, FALSE, 0);
        Clicked(hwnd, s);
        return 0;
      }
      break;
    case WM_SYSKEYUP:
      break;
    case WM_CHAR:
      // Radio and check boxes toggle on '+'/'-'/'=' as Windows does.
      if (IsCheckType(type) && type != BS_CHECKBOX && type != BS_3STATE && (wp == '+' || wp == '=' || wp == '-')) {
        SendMessageA(hwnd, BM_SETCHECK, wp == '-' ? BST_UNCHECKED : BST_CHECKED, 0);
        NotifyCommand(hwnd, BN_CLICKED);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      s.focused = true;
      PaintNow(hwnd, s, ODA_FOCUS);
      if (Style(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      // The key release will go to another window, so the press is cancelled here; otherwise the
      // button would stay down.
      if (s.spaceDown) {
        s.spaceDown = false;
        SendMessageA(hwnd, BM_SETSTATE, FALSE, 0);
      }
      if (s.tracking && GetCapture() == hwnd) ReleaseCapture();
      PaintNow(hwnd, s, ODA_FOCUS);
      if (Style(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_KILLFOCUS);
      return 0;
    case BM_GETCHECK:
      return s.check;
    case BM_SETCHECK:
      SetCheck(hwnd, s, static_cast<UINT>(wp));
      return 0;
    case BM_GETSTATE:
      // The flags don't overlap: the check uses 0 to 2, BST_PUSHED is 4 and BST_FOCUS is 8. A
      // checked, pressed button with the focus gives 1 + 4 + 8 = 13.
      return s.check | (s.pushed ? BST_PUSHED : 0) | (s.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(hwnd, s, wp != 0);
      return 0;
    case BM_SETSTYLE: {
      const LONG old = Style(hwnd);
      LONG style = static_cast<LONG>(wp) & 0xFFFF;
      // The default-button logic toggles push-button types; an owner-drawn button stays
      // owner-drawn, or its owner would no longer draw it.
      const LONG wanted = style & 0x0F;
      if (type == BS_OWNERDRAW && (wanted == BS_PUSHBUTTON || wanted == BS_DEFPUSHBUTTON))
        style = (style & ~0x0FL) | BS_OWNERDRAW;
      // Only the low 16 bits, the button's own styles, are replaced. The upper half holds window
      // styles such as WS_VISIBLE and WS_CHILD, which must survive.
      SetWindowLongPtrA(hwnd, GWL_STYLE, (old & ~0xFFFFL) | style);
      if (LOWORD(lp)) Redraw(hwnd);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(hwnd)) return 0;
      // As a mouse click on the button: the subclass sees both mouse messages.
      SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      // The zero lp of both messages is the point (0, 0), the corner of the client area, so the
      // release counts as inside and completes the click.
      SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_SETIMAGE:
      return SwapImage(hwnd, s.image, s.imageType, reinterpret_cast<HANDLE>(lp), static_cast<UINT>(wp));
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s.image);
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

// Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive. The two redraw styles repaint the whole
// button on resizing, since its contents are placed relative to its size.
void RegisterButtonClass() { RegisterControlClass(WC_BUTTONA, ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, -1); }

}  // namespace kxctl
