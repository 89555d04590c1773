// What the parts of the window layer (menu engine, dialog manager, controls) and the
// test helpers need from its core, beyond the public API. Seen only by platform_user's
// sources and the test support; no Qt type is needed to include it.
#pragma once

#include <user/window.h>

#include <functional>
#include <string>
#include <vector>

class QWidget;
class QImage;

namespace kxuser {

// ---- Qt's own messages ------------------------------------------------------------------
// Sends Qt's warnings and errors ("qt W: text") to the diagnostics sink instead of standard
// error; its debug and info lines are dropped. Installed before the window layer makes the
// application object. Idempotent.
void RouteQtMessages();

// ---- window classes -------------------------------------------------------------------
// A class every module finds by name (the standard controls: "Button", "Static", ...);
// registering an existing name replaces it. Answers its atom.
ATOM RegisterSystemClass(const WNDCLASSEXA& wc);
// Called once, before the first class lookup by name, so that the standard classes are
// there without an explicit initialisation call. Registrars added later run at once.
void AddClassRegistrar(void (*registrar)());

// ---- the menu bar in the non-client area ------------------------------------------------
// Installed by the menu engine. The core reserves the bar between caption and client
// area of a top-level window that has a menu, asks its height for the window's width,
// draws it from WM_NCPAINT, and starts the menu loop on a click in it (SC_MOUSEMENU) or
// from the keyboard (SC_KEYMENU: key is the character after Alt, 0 for Alt or F10).
struct MenuHooks {
  int (*barHeight)(HWND hwnd, HMENU menu, int barWidth) = nullptr;
  void (*drawBar)(HWND hwnd, HMENU menu, HDC windowDc, const RECT& bar) = nullptr;
  void (*trackBar)(HWND hwnd, HMENU menu, POINT screenPt, UINT key) = nullptr;
  BOOL (*isMenu)(HMENU menu) = nullptr;
  HMENU (*loadMenu)(HINSTANCE instance, LPCSTR name) = nullptr;  // a class's menu name
  BOOL (*destroyMenu)(HMENU menu) = nullptr;  // the bar of a window being destroyed
};
void SetMenuHooks(const MenuHooks& hooks);
const MenuHooks& GetMenuHooks();
// The window's menu-bar handle (SetMenu/GetMenu of the menu engine keep it here; a child
// window keeps its identifier there instead). SetWindowMenu recalculates the frame.
HMENU GetWindowMenu(HWND hwnd);
BOOL SetWindowMenu(HWND hwnd, HMENU menu);
// The bar's rectangle relative to the window's top-left corner (empty without a bar).
RECT MenuBarRect(HWND hwnd);
// Repaints the bar (DrawMenuBar).
void RedrawMenuBar(HWND hwnd);

// ---- the application ---------------------------------------------------------------------
// Makes the widget application (on the calling thread, which becomes the user-interface
// thread) when the process has none, and lets that thread's GetMessage wait inside Qt's
// event processing. CreateWindowEx of a top-level window does it by itself.
void EnsureApplication();

// ---- surfaces and views -----------------------------------------------------------------
// The window's own 24-bit top-down DIB section, as large as its window rectangle (or of
// the part of it that shows, see Wnd in Core.h).
HBITMAP WindowSurface(HWND hwnd);
// The client area's top-left corner within the window's surface.
POINT ClientOrigin(HWND hwnd);
// Asks the view to show the window's pixels in rect (window coordinates; null: all).
void ShowSurface(HWND hwnd, const RECT* rect);
// The Qt widget of a top-level window (null for children and windows without a view).
QWidget* ViewOf(HWND hwnd);
// A child window shown by a native window of the window system of its own (the OpenGL
// image cell): made on the first call (user-interface thread; the child's top-level window
// has a view), it covers the child's client area inside the top-level's view and follows
// the child as it moves, shows and hides; its mouse and key input come back as the
// child's messages. It shows the composed surfaces until something else draws on it.
QWidget* NativeChildView(HWND child);
// The window's top-level ancestor as seen on screen: the window's own surface with every
// visible descendant's surface drawn over it in z-order (clipped to its parent's client
// area). 32-bit RGB.
QImage ComposeWindow(HWND hwnd);
// The window's own surface as a 32-bit RGB image (a copy).
QImage SurfaceImage(HWND hwnd);

// ---- hit testing and input --------------------------------------------------------------
// The window that a mouse message at a screen point goes to (the capture window first)
// and its WM_NCHITTEST answer.
HWND MouseTarget(POINT screenPt, LRESULT* hit);
// The default WM_NCHITTEST answer for a screen point.
LRESULT DefaultHitTest(HWND hwnd, POINT screenPt);
// Mouse and key input as the Qt bridge delivers it: queued on the target window's thread
// with our hit test (used by the bridge and by tests that drive windows without a view).
// button: 0 move, 1 left, 2 right, 3 middle, 4/5 X buttons; down false for release.
void InjectMouse(POINT screenPt, int button, bool down, bool doubleClick, UINT keyState);
void InjectWheel(POINT screenPt, int delta, bool horizontal, UINT keyState);
void InjectKey(UINT virtualKey, bool down, bool repeat, bool extended);

// ---- popups and modal states ------------------------------------------------------------
// A popup never takes activation or focus when its extended style has WS_EX_NOACTIVATE
// (menus, drop-down lists and tooltips are made so); its view floats above the others.
// The owner's caption stays active while it is shown.
bool IsNoActivate(HWND hwnd);

// Disables every enabled top-level window of the calling thread except `except` (a modal
// window) and answers them, for EndModalState to enable again (owner first).
std::vector<HWND> BeginModalState(HWND except);
void EndModalState(const std::vector<HWND>& disabled);
// Runs a modal loop: reads the thread's queue until done() answers true after a message;
// each message goes to preTranslate first (a true answer: handled) then through
// TranslateMessage and DispatchMessage. While the queue is empty WM_ENTERIDLE (wParam
// idleKind, lParam idleSource) is sent to idleOwner once per idle period. A WM_QUIT ends
// the loop, is posted again for the outer loop, and answers false.
bool ModalLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& preTranslate, HWND idleOwner,
               WPARAM idleKind, HWND idleSource);
// Sends WM_CANCELMODE to the capture window (menus and trackers end their loops).
void CancelModes();

// ---- scroll bars ------------------------------------------------------------------------
// Parts of a bar, for drawing and tracking.
enum class ScrollPart { None, ArrowUp, PageUp, Thumb, PageDown, ArrowDown };
// Draws a bar in rect (vertical or horizontal) for the state; pressed part shown sunken.
void DrawScrollBar(HDC dc, const RECT& rect, bool vertical, const SCROLLINFO& info, bool enabled,
                   ScrollPart pressed);
ScrollPart ScrollPartAt(const RECT& rect, bool vertical, const SCROLLINFO& info, POINT pt);
// Runs the tracking loop of a press on a bar: sends WM_HSCROLL/WM_VSCROLL with SB_* codes
// to notify (lParam: the control for SB_CTL, else null) until the button is released.
void TrackScrollBar(HWND hwnd, int bar, POINT screenPt);

// ---- drawing helpers of the window look -------------------------------------------------
// Fills with the class background brush (a COLOR_* + 1 value or a brush): WM_ERASEBKGND.
BOOL EraseWithClassBrush(HWND hwnd, HDC dc);

}  // namespace kxuser
