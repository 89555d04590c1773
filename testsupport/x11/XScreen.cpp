/*
 * Watches and operates a program from outside, over an X connection of its own. It finds the
 * program's windows by process id, reads their place, the focus and the screen's pixels, and sends
 * real key and button input through the XTest extension. The input methods flush their requests,
 * and most then pause so that the program can react before the next step. Apart from HasInput and
 * the destructor, the methods need an open display, so a caller should ask HasInput first.
 */
#include <testsupport/XScreen.h>

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace kxtest {

namespace {
Display* D(void* p) { return static_cast<Display*>(p); }

// The program's windows come and go while the test walks the screen's windows: a window
// gone between the listing and a question about it is skipped, not an end of the test
// process (Xlib's default handler exits on any error).
int SkipVanishedWindows(Display*, XErrorEvent* e) {
  // These three errors are what a vanished window causes. Others are printed, but the process
  // carries on after them too, since the handler returns.
  if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch) return 0;
  std::fprintf(stderr, "X error %d (request %d)\n", e->error_code, e->request_code);
  return 0;
}
}  // namespace

// The handler applies to the whole process, not just this connection, and stays in place after the
// object is gone.
XScreen::XScreen() : m_display(XOpenDisplay(nullptr)) { XSetErrorHandler(SkipVanishedWindows); }

XScreen::~XScreen() {
  if (m_display) XCloseDisplay(D(m_display));
}

// Looks only at direct children of the root window and returns those that are viewable and carry
// the process id.
std::vector<unsigned long> XScreen::WindowsOf(pid_t pid) {
  Display* d = D(m_display);
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<unsigned long> windows;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return windows;
  // With True the atom is not created: if no client ever used the property the result is None and
  // the loop does not run.
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
  for (unsigned i = 0; i < count && pidAtom; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    // Xlib delivers 32-bit property items as long values, 8 bytes each on 64-bit Linux, so the id
    // is read as an unsigned long.
    if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &value) == Success &&
        value && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) windows.push_back(children[i]);
    }
    if (value) XFree(value);
  }
  if (children) XFree(children);
  return windows;
}

// Picks the window with the largest area: 1200x800 wins over a 300x200 dialog. The first wins a
// tie, and 0 means that none was found.
unsigned long XScreen::FrameOf(pid_t pid) {
  unsigned long best = 0;
  long bestArea = 0;
  for (unsigned long w : WindowsOf(pid)) {
    const std::vector<int> g = Geometry(w);
    if (static_cast<long>(g[2]) * g[3] > bestArea) {
      best = w;
      bestArea = static_cast<long>(g[2]) * g[3];
    }
  }
  return best;
}

std::vector<int> XScreen::Geometry(unsigned long w) {
  Display* d = D(m_display);
  // The zeroed structure gives a vanished window the size 0x0, which FrameOf never picks because
  // it asks for a larger area than 0.
  XWindowAttributes a{};
  XGetWindowAttributes(d, w, &a);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

unsigned long XScreen::FocusWindow() {
  Display* d = D(m_display);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  // Neither value names a window: there is no focus, or it follows the pointer.
  if (focus == None || focus == PointerRoot) return 0;
  // The focus window's ancestor just below the root.
  const Window root = DefaultRootWindow(d);
  // Climbs from the focus window, often a child deep inside, until the parent is the root. That
  // makes the result comparable with the windows WindowsOf lists. A focus on the root itself, or a
  // window that vanishes on the way, gives 0.
  for (Window w = focus;;) {
    Window r = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &r, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (w == root) return 0;
    if (parent == root) return w;
    w = parent;
  }
}

QImage XScreen::Screen() {
  Display* d = D(m_display);
  const int width = DisplayWidth(d, DefaultScreen(d));
  const int height = DisplayHeight(d, DefaultScreen(d));
  QImage out(width, height, QImage::Format_RGB32);
  // The pixels are copied as they are, which fits a screen with red, green and blue in the low 24
  // bits; the added top byte makes them opaque.
  XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000u);
  XDestroyImage(image);
  return out;
}

// Sends the message a window manager sends when the user clicks the close button, so the program
// can still ask or refuse. With an empty event mask it goes to the client that created the window.
void XScreen::AskToClose(unsigned long w) {
  Display* d = D(m_display);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

bool XScreen::HasInput() {
  int event = 0, error = 0, major = 0, minor = 0;
  return m_display && XTestQueryExtension(D(m_display), &event, &error, &major, &minor);
}

namespace {
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
}  // namespace

void XScreen::MoveTo(int x, int y) {
  Display* d = D(m_display);
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  // Without the flush the request would sit in Xlib's buffer throughout the pause.
  XFlush(d);
  Pause(50);
}

void XScreen::Button(unsigned button, bool press) {
  XTestFakeButtonEvent(D(m_display), button, press ? True : False, CurrentTime);
  XFlush(D(m_display));
}

void XScreen::Click(int x, int y, int clicks, unsigned button) {
  MoveTo(x, y);
  for (int i = 0; i < clicks; ++i) {
    Button(button, true);
    Button(button, false);
    // Several clicks follow each other after 30 ms, close enough to count as a double click; a
    // single one gets 80 ms.
    Pause(clicks > 1 ? 30 : 80);
  }
  Pause(100);
}

// Takes keysym names such as "Return" or "Control_L". Modifiers go down in the given order and
// come up in reverse, as with fingers on a keyboard: Control, Shift, key, then Shift and Control
// released.
void XScreen::Key(const char* name, const std::vector<const char*>& modifiers) {
  Display* d = D(m_display);
  std::vector<KeyCode> held;
  for (const char* m : modifiers) {
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(m));
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    held.push_back(code);
  }
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(name));
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
  XFlush(d);
  Pause(60);
}

void XScreen::Type(const std::string& text) {
  Display* d = D(m_display);
  const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
  for (const char c : text) {
    const KeySym sym = static_cast<KeySym>(static_cast<unsigned char>(c));  // Latin-1 keysyms are their codes
    const KeyCode code = XKeysymToKeycode(d, sym);
    // A character with no key on the current layout is left out of the typed text.
    if (!code) continue;
    // The shifted symbols and capitals need the shift key.
    const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
    // On a US layout '!' is on the key whose plain symbol is '1', so shift is held; for '1' itself
    // the symbols match and it is not.
    if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
    XFlush(d);
    Pause(8);
  }
  Pause(60);
}

}  // namespace kxtest
