// Driving windows of the window layer in tests through the real input path: a QTest mouse
// or key event on the top-level window's widget, then our translation into queued
// messages, the queue and the window's handler. Also reads a window's pixels and saves
// them as PNG. Link kx_testsupport_user to use it.
#pragma once

#include <user/window.h>

#include <QImage>
#include <QString>
#include <Qt>

#include <functional>
#include <string>
#include <vector>

namespace kxtest {

// Dispatches every message of the calling thread's queue (translated) until it is empty;
// answers how many were dispatched. A message that keeps coming would hold the pump for
// ever (a timer whose handling takes longer than its period, as a cine on a slow machine
// or a sanitizer build): after a few seconds of delivering, the messages queued since the
// pump began are left to the next pump.
int PumpMessages();
// A filter each pumped message goes to first, as a framework's pre-translation does
// (accelerators, dialog keys): a true answer means handled. An empty one removes it.
void SetPumpFilter(std::function<bool(MSG&)> filter);
// Dispatches messages until `done` answers true or timeoutMs pass; answers done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Mouse input at a point of the window's client area (it may lie outside the window: the
// event still goes to the widget of the window's top-level ancestor, as during a drag).
// Each call delivers the resulting messages (PumpMessages).
void MousePress(HWND hwnd, POINT client, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
void MouseRelease(HWND hwnd, POINT client, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
void MouseMove(HWND hwnd, POINT client, Qt::KeyboardModifiers mods = {});
void Click(HWND hwnd, POINT client, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
// Two clicks as a person makes them, well inside the double-click time: both reach the
// queue before the program handles the first, so however long it takes over the first (a
// slow machine, a sanitizer build) the second is still the double click.
void DoubleClick(HWND hwnd, POINT client, Qt::MouseButton button = Qt::LeftButton);
void Wheel(HWND hwnd, POINT client, int delta, Qt::KeyboardModifiers mods = {});
// Key input to the widget of the window's top-level ancestor (our focus decides which
// window gets it). text: the character the key makes, when it makes one.
void KeyPress(HWND hwnd, Qt::Key key, Qt::KeyboardModifiers mods = {}, const QString& text = {});
void KeyRelease(HWND hwnd, Qt::Key key, Qt::KeyboardModifiers mods = {}, const QString& text = {});
void KeyClick(HWND hwnd, Qt::Key key, Qt::KeyboardModifiers mods = {}, const QString& text = {});
// Types ISO-8859-15 text key by key.
void TypeText(HWND hwnd, const std::string& latin9);

// The window's own surface (composed: with its visible descendants drawn over it, as the
// screen shows it). 32-bit RGB.
QImage WindowImage(HWND hwnd, bool composed = true);
// The client area's pixels as 0x00RRGGBB words, rows top first.
std::vector<uint32_t> ClientPixels(HWND hwnd);
// A bitmap's pixels read through the drawing layer, in the same form.
std::vector<uint32_t> BitmapPixels(HBITMAP bitmap);
// Saves the composed window as <dir>/<name>.png (dir made if missing); answers the path.
std::string SaveWindowPng(HWND hwnd, const std::string& dir, const std::string& name);

// The program's current cursor is one for the whole process, and any window the mouse
// passed over may have set it: a case that checks what SetCursor answers starts with none
// set, and the cursor it found is set again when the case ends.
class NoCursorSet {
 public:
  NoCursorSet() : m_found(SetCursor(nullptr)) {}
  ~NoCursorSet() { SetCursor(m_found); }
  NoCursorSet(const NoCursorSet&) = delete;
  NoCursorSet& operator=(const NoCursorSet&) = delete;

 private:
  HCURSOR m_found;
};

}  // namespace kxtest

#ifdef KX_BINARY_DIR
// build/test-output/ of the build tree the test belongs to.
#define KX_TEST_OUTPUT_DIR (std::string(KX_BINARY_DIR) + "/test-output")
#endif
