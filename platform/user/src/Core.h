// The core's own state: window classes, windows and their tree, per-thread focus,
// activation and capture, and the helpers the core's sources share. One process-wide
// recursive lock guards it; it is never held while a window procedure runs.
#pragma once

#include "UserInternal.h"

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QWidget;
class QPainter;

namespace kxuser {

struct WndClass {
  std::string name;  // empty for a class known by its atom only
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCSTR menuName = nullptr;  // an integer resource or menuNameText
  std::string menuNameText;
  bool global = false;  // CS_GLOBALCLASS or a system class
  std::vector<BYTE> extra;
};

struct ScrollState {
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  bool visible = false;  // shown in the non-client area
  UINT disabled = 0;     // ESB_* arrows
};

struct Wnd {
  HWND hwnd = nullptr;
  std::shared_ptr<WndClass> cls;
  DWORD thread = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // null for top-level windows (their parent is the desktop)
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, top first
  RECT rect{};                 // in the parent's client coordinates (screen for top-level)
  RECT client{};               // relative to the window's top-left corner
  std::string text;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;  // child identifier
  HMENU menu = nullptr;
  LONG_PTR userData = 0;
  HFONT font = nullptr;
  std::vector<BYTE> extra;
  std::map<std::string, HANDLE> props;
  // Painting.
  // Made at the first context of the window, and only while some of it shows: a window
  // wholly covered by its visible children holds none (`covered`), and one that they cover
  // but for a small part holds only the rectangle around that part (surfaceX, surfaceY:
  // its top-left corner in the window; what is drawn outside it is hidden anyway).
  HBITMAP surface = nullptr;
  void* bits = nullptr;
  bool covered = false;
  int surfaceX = 0;
  int surfaceY = 0;
  int surfaceW = 0;
  int surfaceH = 0;
  HDC ownDc = nullptr;  // CS_OWNDC
  QRegion update;       // client coordinates
  bool erase = false;
  bool ncPaint = false;
  bool internalPaint = false;
  bool painting = false;
  int redrawOff = 0;  // WM_SETREDRAW FALSE
  // State.
  bool destroying = false;
  bool destroyed = false;
  bool minimized = false;
  bool maximized = false;
  RECT normal{};  // restored rectangle while minimised or maximised
  ScrollState scroll[2];
  HWND lastActivePopup = nullptr;
  QWidget* view = nullptr;
  QWidget* native = nullptr;  // a child's own native view (NativeChildView)
  bool messageOnly = false;
  bool noActivate = false;
  int menuHeight = 0;  // the menu bar's height at the last WM_NCCALCSIZE
};
using WndPtr = std::shared_ptr<Wnd>;

std::recursive_mutex& Lock();
// The window of a handle (null when it is not a window of the layer).
WndPtr Find(HWND hwnd);
// The desktop window (created on first use).
HWND Desktop();
// Top-level windows, top first.
std::vector<HWND>& TopLevels();
// The sibling list a window sits in.
std::vector<HWND>& SiblingsOf(const Wnd& w);

// Per-thread state.
struct ThreadState {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  BYTE keys[256] = {};  // GetKeyState: bit 7 down, bit 0 toggled
};
ThreadState& StateOf(DWORD thread);
ThreadState& ThisThread();

// Geometry helpers.
POINT ScreenOrigin(const Wnd& w);        // window's top-left corner in screen coordinates
POINT ClientScreenOrigin(const Wnd& w);  // client area's top-left in screen coordinates
RECT ScreenRect(const Wnd& w);
bool Visible(const Wnd& w);  // WS_VISIBLE on it and every ancestor
HWND RootOf(HWND hwnd);      // the top-level ancestor (itself for top-level windows)
// The visible top-level windows that the window owns, directly or through windows it owns
// (a message box over a dialog over a frame), bottom first in their present order: raised
// in this order they stay above their owner and keep their own order.
std::vector<HWND> OwnedWindowsBottomFirst(HWND owner);
bool IsTopLevel(const Wnd& w);

// Non-client layout and the default procedure's parts.
// Relative to the window; asks the menu engine for the bar's height (call without the lock).
RECT DefaultClientRect(const Wnd& w, const RECT& windowRect, int* menuHeight = nullptr);
int FrameWidth(DWORD style, DWORD exStyle);
int CaptionHeight(DWORD style, DWORD exStyle);
int MenuBarHeight(const Wnd& w, int width);
void PaintNonClient(HWND hwnd);
LRESULT NonClientHitTest(HWND hwnd, POINT screenPt);
void ApplyFrameChange(HWND hwnd);

// Surfaces and views.
// Gives the window a surface of its size (or of the part its children leave, see Wnd).
// keepPixels: what the old surface held stays where it is; otherwise the old surface goes
// first (the whole window is about to be painted again), so that the two never take memory
// at once and nothing is copied.
void ResizeSurface(Wnd& w, bool keepPixels = true);
void FreeSurface(Wnd& w);
// After a change of the window's size, frame or children: a window that its visible
// children now cover wholly gives its surface up; one uncovered again is painted anew.
void RefreshCoverage(HWND hwnd);
void CreateView(Wnd& w);
void SyncViewGeometry(Wnd& w);
void SyncViewVisibility(Wnd& w);
void ReleaseView(Wnd& w);
void UpdateView(HWND hwnd, const QRect& windowRect);  // rect in the window's coordinates
bool IsGuiThread();
void EnsureApplication();
void ApplyCursorToViews();

// Painting.
void InvalidateInternal(HWND hwnd, const QRegion* clientRegion, UINT flags);
HWND FindPaintWindow(DWORD thread, HWND filter);
void WakeOwner(const Wnd& w);

// Input.
BOOL InputRemoved(MSG& msg);
void CursorPos(POINT* pt);
void ForgetWindowInput(HWND hwnd);

// Activation and focus on destruction or hiding: the window loses the focus, the capture and
// the caret; the activation goes to another window only when asked (destruction and
// ShowWindow's hide ask, a hide by SetWindowPos leaves it where it is, as the desktop does).
void WindowGone(HWND hwnd, bool activateOther = true);
void ActivateOtherWindow(HWND hwnd);

// Qt texts.
QString ToQt(const std::string& latin9);

// Shared between the core's sources.
void InjectKeyWithText(UINT vk, bool down, bool repeat, bool extended, int ch);
// A character that came without a key (an input method's committed text): WM_CHAR to
// the focus window, queued behind the keys before it.
void InjectCharacter(int ch);
HWND ActivateWindow(HWND hwnd, bool click);
HWND HitWindow(POINT pt, LRESULT* hit);
void MoveSystemCursor(POINT pt);
void RequestViewUpdate(QWidget* view, const QRect& rect);
void ComposeArea(QPainter& p, HWND top, const QRect& area);
BOOL DestroyWindowHook(HWND hwnd);
void ThreadEnded(DWORD thread);
// Registered messages the views post to their windows (handled by DefWindowProc).
UINT ViewGeometryMessage();
UINT ViewActivatedMessage();
std::vector<QWidget*> AllViews();
// With activate false the view and the windows it owns go on top of the window order and
// the activation stays where it is (SetWindowPos with HWND_TOP and SWP_NOACTIVATE).
void RaiseView(Wnd& w, bool activate = true);
void SyncNativeViews();  // native child views follow their windows
bool HasWindowSystem();  // a real display (not the offscreen platform)

}  // namespace kxuser
