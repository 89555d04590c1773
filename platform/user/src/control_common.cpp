// Shared machinery of the controls: the state of each control window, notifications
// to the parent, control colours, fonts, prefixed text and small drawing helpers; the
// registration of the control classes (USER ones on first use, common ones through
// InitCommonControls(Ex)).
#include "control_internal.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

namespace kxctl {

namespace {
// Function-local statics are built on first call, so both the lock and the map work even when
// another static initializer reaches them first.
std::mutex& StateMutex() {
  static std::mutex m;
  return m;
}
// Callers must hold StateMutex. The map is allocated and never deleted, so it stays usable by
// windows torn down during static destruction.
std::unordered_map<HWND, std::unique_ptr<ControlState>>& States() {
  static auto* states = new std::unordered_map<HWND, std::unique_ptr<ControlState>>();
  return *states;
}
}  // namespace

// The map takes ownership. Attaching again to the same window replaces the earlier state and
// destroys it, which invalidates pointers from FindState.
void AttachState(HWND hwnd, std::unique_ptr<ControlState> state) {
  std::lock_guard<std::mutex> lock(StateMutex());
  States()[hwnd] = std::move(state);
}

// The lock covers the lookup, not later use of the result. The raw pointer is valid until
// FreeState or another AttachState for that window; null means no state is attached.
ControlState* FindState(HWND hwnd) {
  std::lock_guard<std::mutex> lock(StateMutex());
  auto it = States().find(hwnd);
  return it == States().end() ? nullptr : it->second.get();
}

void FreeState(HWND hwnd) {
  // Declared outside the locked block so that the state is destroyed after the mutex is released.
  // The mutex is not recursive, so a destructor that came back to FindState under the lock would
  // deadlock.
  std::unique_ptr<ControlState> dead;
  {
    std::lock_guard<std::mutex> lock(StateMutex());
    auto it = States().find(hwnd);
    if (it == States().end()) return;
    dead = std::move(it->second);
    States().erase(it);
  }
}

LONG Style(HWND hwnd) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }
int CtlId(HWND hwnd) { return static_cast<int>(GetWindowLongPtrA(hwnd, GWLP_ID)); }

// A child reports to its parent, any other window to its owner. An unowned popup yields null,
// which the notify functions treat as nobody to tell.
HWND NotifyTarget(HWND hwnd) {
  if (Style(hwnd) & WS_CHILD) return GetParent(hwnd);
  return GetWindow(hwnd, GW_OWNER);
}

void NotifyCommand(HWND hwnd, int code) {
  HWND target = NotifyTarget(hwnd);
  if (!target) return;
  // The id and code share wParam, so each is cut to 16 bits. The send is synchronous: the target's
  // handler runs before this returns and may even destroy the control.
  SendMessageA(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(CtlId(hwnd)), static_cast<WORD>(code)),
               reinterpret_cast<LPARAM>(hwnd));
}

// Callers with extra data pass the NMHDR at the head of a larger structure; those without pass
// null and the local one is sent. The header fields are filled in either way, and the result is 0
// when there is no target.
LRESULT NotifyParent(HWND hwnd, UINT code, NMHDR* header) {
  NMHDR local{};
  if (!header) header = &local;
  header->hwndFrom = hwnd;
  header->idFrom = static_cast<UINT_PTR>(CtlId(hwnd));
  header->code = code;
  HWND target = NotifyTarget(hwnd);
  if (!target) return 0;
  return SendMessageA(target, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

HBRUSH ControlColor(HWND hwnd, HDC dc, UINT message) { return ControlColorFor(NotifyTarget(hwnd), hwnd, dc, message); }

// Split from ControlColor so that the window asked and the window named in lParam can be chosen
// independently. The caller must not delete the returned brush: it belongs to the target or to the
// system.
HBRUSH ControlColorFor(HWND target, HWND from, HDC dc, UINT message) {
  HBRUSH brush = nullptr;
  if (target) {
    brush = reinterpret_cast<HBRUSH>(
        SendMessageA(target, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(from)));
  }
  // With a brush from the target, the DC keeps whatever text and background colours its handler
  // set; the defaults below apply only without one.
  if (brush) return brush;
  // The defaults DefWindowProc gives: window colours for edits and lists, face otherwise.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return GetSysColorBrush(COLOR_BTNFACE);
}

HFONT FontOf(const ControlState& state) { return state.font ? state.font : KxGetDefaultGuiFont(); }

int FontHeight(HWND hwnd, const ControlState& state) {
  HDC dc = GetDC(hwnd);
  // The font must be selected for the metrics to describe it, and the old one goes back before the
  // DC is released.
  HGDIOBJ old = SelectObject(dc, FontOf(state));
  TEXTMETRICA tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return tm.tmHeight;
}

LRESULT TextControlMessage(HWND hwnd, ControlState& state, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETFONT:
      // Only the handle is stored; the sender keeps ownership of the font. Null is accepted and
      // makes FontOf fall back to the default GUI font, while WM_GETFONT then answers 0.
      state.font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) Redraw(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state.font);
    case WM_SETTEXT: {
      // DefWindowProc stores the text first, so the repaint shows the new string.
      const LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      Redraw(hwnd);
      return r;
    }
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// The previous handle is returned, not destroyed, so ownership passes back to the caller. Both
// references are updated before the redraw is requested.
LRESULT SwapImage(HWND hwnd, HANDLE& image, UINT& imageType, HANDLE fresh, UINT freshType) {
  HANDLE old = image;
  image = fresh;
  imageType = freshType;
  Redraw(hwnd);
  return reinterpret_cast<LRESULT>(old);
}

void FocusNotify(HWND hwnd, bool& focused, bool gained) {
  // The flag changes before the parent hears of it, so a handler that inspects or repaints the
  // control sees the new focus state.
  focused = gained;
  Redraw(hwnd, FALSE);
  NotifyParent(hwnd, gained ? NM_SETFOCUS : NM_KILLFOCUS, nullptr);
}

std::string WindowText(HWND hwnd) {
  const int n = GetWindowTextLengthA(hwnd);
  if (n <= 0) return std::string();
  // One extra byte holds the terminator: a length of 5 needs a buffer of 6. The resize below drops
  // it again and also copes with fewer characters being copied than announced.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  const int got = GetWindowTextA(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(0, got)));
  return s;
}

int DrawPrefixedText(HDC dc, const std::string& text, RECT* rect, UINT format) {
  return DrawText(dc, text.c_str(), static_cast<int>(text.size()), rect, format);
}

// Returns the upper-case character after the first single ampersand, or 0 if there is none. In "A
// && &b" the doubled pair is skipped and the result is 'B'. A trailing ampersand is ignored
// because the loop stops one short of the end.
char MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    // The cast is needed because toupper is undefined for negative char values.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

void FillColor(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &rect, b);
  DeleteObject(b);
}

// System colour brushes are shared and must not be deleted, unlike the one FillColor creates.
void FillSys(HDC dc, const RECT& rect, int colorIndex) { FillRect(dc, &rect, GetSysColorBrush(colorIndex)); }

// The end is exclusive: x0 = 2 and x1 = 5 paint pixels 2, 3 and 4. Empty or reversed spans draw
// nothing.
void HLine(HDC dc, int x0, int x1, int y, COLORREF color) {
  if (x1 <= x0) return;
  RECT r{x0, y, x1, y + 1};
  FillColor(dc, r, color);
}

void VLine(HDC dc, int x, int y0, int y1, COLORREF color) {
  if (y1 <= y0) return;
  RECT r{x, y0, x + 1, y1};
  FillColor(dc, r, color);
}

// The first two lines stop a pixel short, so the top-right and bottom-left corners take the
// bottomRight colour, as in the classic bevel.
void Frame3D(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  HLine(dc, r.left, r.right - 1, r.top, topLeft);
  VLine(dc, r.left, r.top, r.bottom - 1, topLeft);
  HLine(dc, r.left, r.right, r.bottom - 1, bottomRight);
  VLine(dc, r.right - 1, r.top, r.bottom - 1, bottomRight);
}

void DrawBitmapIn(HDC dc, HANDLE bitmap, const RECT& rect, bool centre) {
  BITMAP bm{};
  // GetObject fails for a null or invalid handle, and then nothing is drawn.
  if (!GetObject(bitmap, sizeof(bm), &bm)) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  // A bitmap 16 wide in a rectangle 40 wide starts 12 pixels in. A larger one gets a negative
  // offset and spills over both sides, since nothing here clips it.
  const int x = centre ? rect.left + (Width(rect) - bm.bmWidth) / 2 : rect.left;
  const int y = centre ? rect.top + (Height(rect) - bm.bmHeight) / 2 : rect.top;
  BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  // The bitmap belongs to the caller, so it is deselected before the memory DC is deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
}

void Redraw(HWND hwnd, BOOL erase) { InvalidateRect(hwnd, nullptr, erase); }

// The result is not clamped: a line up from 0 gives -1, so callers must limit it. No value means
// the code asks for no move, as with SB_ENDSCROLL.
std::optional<int> VScrollTop(WPARAM wp, int top, int page) {
  switch (LOWORD(wp)) {
    case SB_LINEUP: return top - 1;
    case SB_LINEDOWN: return top + 1;
    case SB_PAGEUP: return top - page;
    case SB_PAGEDOWN: return top + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return HIWORD(wp);
    default: return std::nullopt;
  }
}

std::optional<int> VScrollTop(WPARAM wp, int top, int page, int count) {
  switch (LOWORD(wp)) {
    case SB_TOP: return 0;
    // One past the last item, which relies on the caller's clamping to become the last full page.
    case SB_BOTTOM: return count;
    default: return VScrollTop(wp, top, page);
  }
}

// Three lines per full notch of 120: a delta of 120 moves the top up by 3, -240 down by 6. The
// division comes first, so a delta under 120 moves nothing.
int WheelTop(WPARAM wp, int top) { return top - static_cast<short>(HIWORD(wp)) / 120 * 3; }

void RegisterControlClass(LPCSTR name, WNDPROC proc, UINT style, int cursorId, int backgroundColor) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursorA(nullptr, cursorId ? MAKEINTRESOURCE(cursorId) : IDC_ARROW);
  // Window classes take a system colour as its index plus one, so that index 0 differs from no
  // brush. A negative argument means no background erase by the class.
  wc.hbrBackground = backgroundColor >= 0 ? reinterpret_cast<HBRUSH>(static_cast<intptr_t>(backgroundColor + 1)) : nullptr;
  wc.lpszClassName = name;
  kxuser::RegisterSystemClass(wc);
}

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClasses();
void RegisterComboBoxClass();
void RegisterTrackbarClass();
void RegisterProgressClass();
void RegisterUpDownClass();
void RegisterTooltipClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
void RegisterMenuClass();

}  // namespace kxctl

namespace {
// The USER controls are there before the first class lookup by name.
const bool registered = (kxuser::AddClassRegistrar(&KxRegisterStandardControls), true);
}  // namespace

void KxRegisterStandardControls() {
  static std::once_flag once;
  // Code run in here must not call KxRegisterStandardControls again, as re-entering the same once
  // flag deadlocks. InitCommonControls is fine because it uses other flags.
  std::call_once(once, [] {
    kxctl::RegisterButtonClass();
    kxctl::RegisterStaticClass();
    kxctl::RegisterEditClass();
    kxctl::RegisterListBoxClasses();
    kxctl::RegisterComboBoxClass();
    kxctl::RegisterMenuClass();
    // The common controls too, so that templates naming them work without the call.
    InitCommonControls();
  });
}

void InitCommonControls() {
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  // One flag per group lets a later call with more bits add just the missing classes. Bits that
  // match no group are ignored and still give TRUE.
  static std::once_flag bar, progress, updown, listview, treeview;
  const DWORD icc = init->dwICC;
  if (icc & ICC_BAR_CLASSES) {
    std::call_once(bar, [] {
      kxctl::RegisterTrackbarClass();
      kxctl::RegisterTooltipClass();
    });
  }
  if (icc & ICC_PROGRESS_CLASS) std::call_once(progress, [] { kxctl::RegisterProgressClass(); });
  if (icc & ICC_UPDOWN_CLASS) std::call_once(updown, [] { kxctl::RegisterUpDownClass(); });
  if (icc & ICC_LISTVIEW_CLASSES) std::call_once(listview, [] { kxctl::RegisterListViewClass(); });
  if (icc & ICC_TREEVIEW_CLASSES) std::call_once(treeview, [] { kxctl::RegisterTreeViewClass(); });
  return TRUE;
}
