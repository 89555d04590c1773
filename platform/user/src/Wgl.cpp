// WGL over GLX: pixel formats are the screen's GLX frame-buffer configurations, contexts
// are GLX contexts made current on the window's native X window (the top-level's view, or
// a child's own native view). X errors of these calls are trapped, never fatal.
#include "UserInternal.h"

#include <user/wgl.h>

#include <gdi/gdi.h>
#include <win32/errors.h>
#include <win32/monitors.h>

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr DWORD kErrorInvalidPixelFormat = 2000;  // ERROR_INVALID_PIXEL_FORMAT

// Null before the application object exists and when Qt runs on a platform other than X11, so
// callers check it or depend on the empty list that Configs() then gives.
Display* XDisplay() {
  auto* app = qGuiApp;
  if (!app) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

// X errors raised inside a trap are recorded instead of ending the process.
int g_trapped = 0;
int TrapHandler(Display*, XErrorEvent* e) {
  // A code of 0 is stored as 1, because 0 in g_trapped means that nothing happened.
  g_trapped = e->error_code ? e->error_code : 1;
  return 0;
}
// Catches the X errors of the calls made during its lifetime. X reports errors asynchronously, so
// each XSync waits until the server has answered everything sent so far. The display must not be
// null.
struct ErrorTrap {
  Display* dpy;
  int (*old)(Display*, XErrorEvent*);
  explicit ErrorTrap(Display* d) : dpy(d) {
    // Errors of earlier requests are delivered to the previous handler first; without this they
    // would be counted against the trapped calls.
    XSync(dpy, False);
    g_trapped = 0;
    old = XSetErrorHandler(TrapHandler);
  }
  bool Failed() {
    XSync(dpy, False);
    return g_trapped != 0;
  }
  ~ErrorTrap() {
    // Late errors must arrive while TrapHandler is still installed, so the sync comes before the
    // old handler is put back.
    XSync(dpy, False);
    XSetErrorHandler(old);
  }
};

// The position in this list plus 1 is the pixel format number used throughout, so filtering or
// sorting here would change the meaning of numbers already stored. A null display gives an empty
// list, against which every format number fails the range checks.
std::vector<GLXFBConfig> Configs(Display* dpy) {
  std::vector<GLXFBConfig> list;
  if (!dpy) return list;
  int n = 0;
  GLXFBConfig* c = glXGetFBConfigs(dpy, DefaultScreen(dpy), &n);
  if (!c) return list;
  list.assign(c, c + n);
  // Frees only the array; the configurations themselves belong to the display and stay usable.
  XFree(c);
  return list;
}

// An attribute that can't be read counts as 0, since v keeps its initial value then.
int Attr(Display* dpy, GLXFBConfig c, int name) {
  int v = 0;
  glXGetFBConfigAttrib(dpy, c, name, &v);
  return v;
}

// What an HGLRC points to. The configuration is kept so that wglShareLists can create the GLX
// context anew behind the same handle.
struct Context {
  GLXContext glx = nullptr;
  GLXFBConfig config = nullptr;
  int format = 0;
};

// Shared by the whole process, whereas the current context and device context below are kept per
// thread, as GLX itself does.
struct State {
  std::map<HWND, int> formats;  // SetPixelFormat per window
  std::map<HGLRC, Context*> contexts;
};
State& S() {
  static State s;
  return s;
}
thread_local HDC t_currentDc = nullptr;
thread_local HGLRC t_currentRc = nullptr;

// The X window that shows a window: a child's native view, else the top-level's view.
Window XWindowOf(HWND hwnd) {
  if (!hwnd) return 0;
  // Asking can create something: NativeChildView makes a child's view on its first call, which
  // must be on the user-interface thread, and winId() makes Qt create the native window if there
  // is none yet.
  QWidget* view = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ? kxuser::NativeChildView(hwnd) : kxuser::ViewOf(hwnd);
  return view ? static_cast<Window>(view->winId()) : 0;
}

// Answers 0 when the window or its visual can't be had; ChoosePixelFormat then drops its
// preference for a matching visual.
VisualID WindowVisual(Display* dpy, Window w) {
  XWindowAttributes a{};
  if (!w || !XGetWindowAttributes(dpy, w, &a) || !a.visual) return 0;
  return XVisualIDFromVisual(a.visual);
}

void Describe(Display* dpy, GLXFBConfig c, PIXELFORMATDESCRIPTOR& p) {
  std::memset(&p, 0, sizeof p);
  p.nSize = sizeof p;
  p.nVersion = 1;
  const int r = Attr(dpy, c, GLX_RED_SIZE), g = Attr(dpy, c, GLX_GREEN_SIZE), b = Attr(dpy, c, GLX_BLUE_SIZE);
  const int a = Attr(dpy, c, GLX_ALPHA_SIZE);
  p.dwFlags = PFD_SUPPORT_OPENGL;
  // A configuration without an X visual can't back an ordinary window, so the window bit alone
  // isn't enough.
  if ((Attr(dpy, c, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) && Attr(dpy, c, GLX_VISUAL_ID)) p.dwFlags |= PFD_DRAW_TO_WINDOW;
  if (Attr(dpy, c, GLX_DOUBLEBUFFER)) p.dwFlags |= PFD_DOUBLEBUFFER;
  if (Attr(dpy, c, GLX_STEREO)) p.dwFlags |= PFD_STEREO;
  p.iPixelType = (Attr(dpy, c, GLX_RENDER_TYPE) & GLX_RGBA_BIT) ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
  p.cColorBits = static_cast<BYTE>(r + g + b);
  p.cRedBits = static_cast<BYTE>(r);
  p.cGreenBits = static_cast<BYTE>(g);
  p.cBlueBits = static_cast<BYTE>(b);
  p.cAlphaBits = static_cast<BYTE>(a);
  // The shifts are derived from the sizes with blue lowest. For 8 bits each they are blue 0, green
  // 8, red 16 and alpha 24; without alpha its shift is 0. cColorBits leaves alpha out, so this
  // format reports 24.
  p.cBlueShift = 0;
  p.cGreenShift = static_cast<BYTE>(b);
  p.cRedShift = static_cast<BYTE>(b + g);
  p.cAlphaShift = static_cast<BYTE>(a ? r + g + b : 0);
  p.cAccumRedBits = static_cast<BYTE>(Attr(dpy, c, GLX_ACCUM_RED_SIZE));
  p.cAccumGreenBits = static_cast<BYTE>(Attr(dpy, c, GLX_ACCUM_GREEN_SIZE));
  p.cAccumBlueBits = static_cast<BYTE>(Attr(dpy, c, GLX_ACCUM_BLUE_SIZE));
  p.cAccumAlphaBits = static_cast<BYTE>(Attr(dpy, c, GLX_ACCUM_ALPHA_SIZE));
  p.cAccumBits = static_cast<BYTE>(p.cAccumRedBits + p.cAccumGreenBits + p.cAccumBlueBits + p.cAccumAlphaBits);
  p.cDepthBits = static_cast<BYTE>(Attr(dpy, c, GLX_DEPTH_SIZE));
  p.cStencilBits = static_cast<BYTE>(Attr(dpy, c, GLX_STENCIL_SIZE));
  p.cAuxBuffers = static_cast<BYTE>(Attr(dpy, c, GLX_AUX_BUFFERS));
  p.iLayerType = PFD_MAIN_PLANE;
}

// Looks the handle up before it is ever dereferenced, so an unknown or already deleted one gives
// null.
Context* ContextOf(HGLRC rc) {
  auto it = S().contexts.find(rc);
  return it == S().contexts.end() ? nullptr : it->second;
}

// The format set on the context's window, or 0.
int FormatOf(HDC dc) {
  HWND hwnd = WindowFromDC(dc);
  // A device context that belongs to no window has no format here.
  if (!hwnd) return 0;
  auto it = S().formats.find(hwnd);
  return it == S().formats.end() ? 0 : it->second;
}

// Attribute values of a format for the pixel-format extension.
int ArbAttribute(Display* dpy, GLXFBConfig c, VisualID windowVisual, int name) {
  switch (name) {
    case WGL_DRAW_TO_WINDOW_ARB:
      return (Attr(dpy, c, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) && Attr(dpy, c, GLX_VISUAL_ID) ? 1 : 0;
    case WGL_DRAW_TO_BITMAP_ARB: return 0;
    case WGL_ACCELERATION_ARB:
      // Only a configuration marked slow counts as unaccelerated; any other caveat still reports
      // full acceleration.
      return Attr(dpy, c, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG ? WGL_NO_ACCELERATION_ARB : WGL_FULL_ACCELERATION_ARB;
    case WGL_SUPPORT_OPENGL_ARB: return 1;
    case WGL_DOUBLE_BUFFER_ARB: return Attr(dpy, c, GLX_DOUBLEBUFFER) ? 1 : 0;
    case WGL_PIXEL_TYPE_ARB: return WGL_TYPE_RGBA_ARB;
    case WGL_COLOR_BITS_ARB:
      return Attr(dpy, c, GLX_RED_SIZE) + Attr(dpy, c, GLX_GREEN_SIZE) + Attr(dpy, c, GLX_BLUE_SIZE);
    case WGL_RED_BITS_ARB: return Attr(dpy, c, GLX_RED_SIZE);
    case WGL_GREEN_BITS_ARB: return Attr(dpy, c, GLX_GREEN_SIZE);
    case WGL_BLUE_BITS_ARB: return Attr(dpy, c, GLX_BLUE_SIZE);
    case WGL_ALPHA_BITS_ARB: return Attr(dpy, c, GLX_ALPHA_SIZE);
    case WGL_DEPTH_BITS_ARB: return Attr(dpy, c, GLX_DEPTH_SIZE);
    case WGL_STENCIL_BITS_ARB: return Attr(dpy, c, GLX_STENCIL_SIZE);
    // An unknown attribute reads as 0, so wglChoosePixelFormatARB rejects every format when a
    // nonzero value is asked for it.
    default: (void)windowVisual; return 0;
  }
}

// Sizes are matched as "at least", everything else exactly: a request for 16 depth bits accepts
// 24, but a request for double buffering refuses a single-buffered format.
bool IsMinimum(int name) {
  return name == WGL_COLOR_BITS_ARB || name == WGL_RED_BITS_ARB || name == WGL_GREEN_BITS_ARB ||
         name == WGL_BLUE_BITS_ARB || name == WGL_ALPHA_BITS_ARB || name == WGL_DEPTH_BITS_ARB ||
         name == WGL_STENCIL_BITS_ARB;
}

}  // namespace

// Drops the configurations that miss a hard requirement, then takes the lowest score among the
// rest. The answer is the 1-based list position, which leaves 0 free for failure.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* want) {
  Display* dpy = XDisplay();
  if (!dpy || !want) {
    SetLastError(kErrorInvalidPixelFormat);
    return 0;
  }
  const VisualID visual = WindowVisual(dpy, XWindowOf(WindowFromDC(dc)));
  const auto configs = Configs(dpy);
  int best = 0;
  long bestScore = 0;
  for (size_t i = 0; i < configs.size(); ++i) {
    PIXELFORMATDESCRIPTOR p;
    Describe(dpy, configs[i], p);
    if (p.iPixelType != want->iPixelType) continue;
    if ((want->dwFlags & PFD_DRAW_TO_WINDOW) && !(p.dwFlags & PFD_DRAW_TO_WINDOW)) continue;
    if (((want->dwFlags & PFD_DOUBLEBUFFER) != 0) != ((p.dwFlags & PFD_DOUBLEBUFFER) != 0)) continue;
    if (p.cColorBits < want->cColorBits || p.cAlphaBits < want->cAlphaBits || p.cDepthBits < want->cDepthBits) continue;
    // Closest sizes first; a format drawable on the window's own visual before all others.
    long score = (p.cColorBits - want->cColorBits) * 4 + (p.cAlphaBits - want->cAlphaBits) * 2 +
                 (p.cDepthBits - want->cDepthBits) + p.cStencilBits + p.cAccumBits;
    if (Attr(dpy, configs[i], GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG) score += 500;
    // GLX refuses a context on a window of an incompatible visual, so this penalty outweighs the
    // slow one. Asking for 24 colour, 0 alpha and 16 depth bits, a 24/8/24 format with 8 stencil
    // bits and no accumulation scores 0 + 16 + 8 + 8 = 32; slow makes it 532, a foreign visual
    // 1032.
    if (visual && static_cast<VisualID>(Attr(dpy, configs[i], GLX_VISUAL_ID)) != visual) score += 1000;
    // The strict comparison leaves the lower format number in place on equal scores.
    if (!best || score < bestScore) {
      best = static_cast<int>(i) + 1;
      bestScore = score;
    }
  }
  if (!best) SetLastError(kErrorInvalidPixelFormat);
  return best;
}

int DescribePixelFormat(HDC, int format, UINT bytes, LPPIXELFORMATDESCRIPTOR pfd) {
  Display* dpy = XDisplay();
  const auto configs = Configs(dpy);
  if (format < 1 || format > static_cast<int>(configs.size())) {
    SetLastError(kErrorInvalidPixelFormat);
    return 0;
  }
  // A null or too small descriptor is left untouched and the call still succeeds, so it also
  // serves to ask for the number of formats.
  if (pfd && bytes >= sizeof(PIXELFORMATDESCRIPTOR)) Describe(dpy, configs[format - 1], *pfd);
  return static_cast<int>(configs.size());
}

// Only records the number for the window; GLX first sees it in wglCreateContext. The descriptor is
// ignored, and setting the same format again succeeds.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
  Display* dpy = XDisplay();
  HWND hwnd = WindowFromDC(dc);
  const auto configs = Configs(dpy);
  if (!hwnd || format < 1 || format > static_cast<int>(configs.size())) {
    SetLastError(hwnd ? kErrorInvalidPixelFormat : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto it = S().formats.find(hwnd);
  if (it != S().formats.end()) {
    if (it->second == format) return TRUE;
    SetLastError(kErrorInvalidPixelFormat);  // a window's format is set once
    return FALSE;
  }
  S().formats[hwnd] = format;
  return TRUE;
}

int GetPixelFormat(HDC dc) { return FormatOf(dc); }

HGLRC wglCreateContext(HDC dc) {
  Display* dpy = XDisplay();
  const int format = FormatOf(dc);
  const auto configs = Configs(dpy);
  // This also covers a missing display: the list is empty then, so any format is out of range and
  // the trap below never gets a null display.
  if (!format || format > static_cast<int>(configs.size())) {
    SetLastError(kErrorInvalidPixelFormat);
    return nullptr;
  }
  GLXContext glx = nullptr;
  {
    ErrorTrap trap(dpy);
    glx = glXCreateNewContext(dpy, configs[format - 1], GLX_RGBA_TYPE, nullptr, True);
    // GLX may hand out a context before the server's refusal arrives, so a non-null result counts
    // only once the trap has synced without an error.
    if (trap.Failed() && glx) {
      glXDestroyContext(dpy, glx);
      glx = nullptr;
    }
  }
  if (!glx) {
    SetLastError(kErrorInvalidPixelFormat);
    return nullptr;
  }
  auto* c = new Context{glx, configs[format - 1], format};
  // The handle is the address of the Context, which stays the same until wglDeleteContext frees
  // it.
  HGLRC handle = reinterpret_cast<HGLRC>(c);
  S().contexts[handle] = c;
  return handle;
}

BOOL wglDeleteContext(HGLRC rc) {
  Context* c = ContextOf(rc);
  if (!c) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Display* dpy = XDisplay();
  // GLX puts off destroying a context while it is current, so it is released first and this
  // thread's record is cleared with it.
  if (t_currentRc == rc) {
    glXMakeContextCurrent(dpy, None, None, nullptr);
    t_currentRc = nullptr;
    t_currentDc = nullptr;
  }
  glXDestroyContext(dpy, c->glx);
  S().contexts.erase(rc);
  delete c;
  return TRUE;
}

BOOL wglMakeCurrent(HDC dc, HGLRC rc) {
  Display* dpy = XDisplay();
  if (!dpy) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A null context releases the current one, whatever device context is passed.
  if (!rc) {
    glXMakeContextCurrent(dpy, None, None, nullptr);
    t_currentDc = nullptr;
    t_currentRc = nullptr;
    return TRUE;
  }
  Context* c = ContextOf(rc);
  const Window w = XWindowOf(WindowFromDC(dc));
  if (!c || !w) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool ok;
  {
    ErrorTrap trap(dpy);
    // The window serves for both drawing and reading. The trap catches a refusal that arrives
    // late, such as a visual that doesn't fit the context.
    ok = glXMakeContextCurrent(dpy, w, w, c->glx) && !trap.Failed();
  }
  if (!ok) {
    SetLastError(kErrorInvalidPixelFormat);
    return FALSE;
  }
  // Recorded only after success, so a failed call leaves the previous pair as this thread's
  // answer.
  t_currentDc = dc;
  t_currentRc = rc;
  return TRUE;
}

HGLRC wglGetCurrentContext() { return t_currentRc; }
HDC wglGetCurrentDC() { return t_currentDc; }

BOOL wglShareLists(HGLRC first, HGLRC second) {
  // GLX shares at creation: the second context, which must not hold objects of its own
  // yet, is made again sharing the first's.
  Context* a = ContextOf(first);
  Context* b = ContextOf(second);
  Display* dpy = XDisplay();
  // The second context is about to be replaced, so it can't be the one current on this thread.
  if (!a || !b || second == t_currentRc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  GLXContext made = nullptr;
  {
    // The replacement is made before the old context is destroyed, so a failure leaves the second
    // context as it was.
    ErrorTrap trap(dpy);
    made = glXCreateNewContext(dpy, b->config, GLX_RGBA_TYPE, a->glx, True);
    if (trap.Failed() && made) {
      glXDestroyContext(dpy, made);
      made = nullptr;
    }
  }
  if (!made) return FALSE;
  glXDestroyContext(dpy, b->glx);
  // Only the GLX context inside changes; the caller's handle for the second context stays valid.
  b->glx = made;
  return TRUE;
}

BOOL SwapBuffers(HDC dc) {
  Display* dpy = XDisplay();
  // Works from the window of the device context alone; which context is current isn't checked.
  const Window w = dpy ? XWindowOf(WindowFromDC(dc)) : 0;
  if (!w) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  glXSwapBuffers(dpy, w);
  return TRUE;
}

const char* wglGetExtensionsStringARB(HDC) {
  return "WGL_ARB_extensions_string WGL_ARB_pixel_format ";
}

// Lists matches in configuration order, not ranked by closeness, and stops at maxFormats. No match
// is still a success with a count of 0; with null formats the matches are only counted. The float
// attributes are ignored.
BOOL wglChoosePixelFormatARB(HDC dc, const int* attributes, const float*, UINT maxFormats, int* formats, UINT* count) {
  Display* dpy = XDisplay();
  if (!dpy || !count) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const VisualID visual = WindowVisual(dpy, XWindowOf(WindowFromDC(dc)));
  const auto configs = Configs(dpy);
  UINT found = 0;
  for (size_t i = 0; i < configs.size() && found < maxFormats; ++i) {
    bool match = true;
    // The list is made of name and value pairs ended by a 0 name; a null list lets every format
    // match.
    for (const int* a = attributes; a && a[0]; a += 2) {
      const int v = ArbAttribute(dpy, configs[i], visual, a[0]);
      if (IsMinimum(a[0]) ? v < a[1] : v != a[1]) {
        match = false;
        break;
      }
    }
    if (match && formats) formats[found++] = static_cast<int>(i) + 1;
    else if (match) ++found;
  }
  *count = found;
  return TRUE;
}

BOOL wglGetPixelFormatAttribivARB(HDC, int format, int, UINT n, const int* attributes, int* values) {
  Display* dpy = XDisplay();
  const auto configs = Configs(dpy);
  if (format < 1 || format > static_cast<int>(configs.size()) || !attributes || !values) {
    SetLastError(kErrorInvalidPixelFormat);
    return FALSE;
  }
  // The number of formats belongs to the display rather than to one configuration, so it is
  // answered here and not in ArbAttribute. The format passed must still be a valid one.
  for (UINT i = 0; i < n; ++i)
    values[i] = attributes[i] == WGL_NUMBER_PIXEL_FORMATS_ARB ? static_cast<int>(configs.size())
                                                              : ArbAttribute(dpy, configs[format - 1], 0, attributes[i]);
  return TRUE;
}

BOOL wglGetPixelFormatAttribfvARB(HDC dc, int format, int layer, UINT n, const int* attributes, float* values) {
  // Every attribute is an integer underneath, so the integer query does the work and its failure
  // is passed on.
  std::vector<int> v(n);
  if (!wglGetPixelFormatAttribivARB(dc, format, layer, n, attributes, v.data())) return FALSE;
  for (UINT i = 0; i < n; ++i) values[i] = static_cast<float>(v[i]);
  return TRUE;
}

void* wglGetProcAddress(LPCSTR name) {
  if (!name) return nullptr;
  if (!std::strcmp(name, "wglGetExtensionsStringARB")) return reinterpret_cast<void*>(&wglGetExtensionsStringARB);
  if (!std::strcmp(name, "wglChoosePixelFormatARB")) return reinterpret_cast<void*>(&wglChoosePixelFormatARB);
  if (!std::strcmp(name, "wglGetPixelFormatAttribivARB")) return reinterpret_cast<void*>(&wglGetPixelFormatAttribivARB);
  if (!std::strcmp(name, "wglGetPixelFormatAttribfvARB")) return reinterpret_cast<void*>(&wglGetPixelFormatAttribfvARB);
  // The extension functions above are found without a current context; OpenGL's own need one. GLX
  // may answer non-null even for an unsupported name, so a pointer alone doesn't prove support.
  if (!t_currentRc) return nullptr;
  return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// Compiles one display list per character, listBase + i for first + i. It stops at the first glyph
// that fails, and the lists made until then remain.
BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase) {
  if (!t_currentRc || !dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // FIXED holds the fraction first, so {0, 1} is 1.0 and the matrix leaves the glyph unscaled.
  static const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLint oldAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlignment);
  // Matches the 4-byte row padding of the glyph data; the caller's value is put back at the end.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  bool ok = true;
  for (DWORD i = 0; i < count; ++i) {
    GLYPHMETRICS gm{};
    // With no buffer the call answers the size needed and fills the metrics. A blank such as the
    // space has size 0, which is not an error.
    const DWORD size = GetGlyphOutline(dc, first + i, GGO_BITMAP, &gm, 0, nullptr, &identity);
    if (size == GDI_ERROR) {
      ok = false;
      break;
    }
    // Rows come top first padded to 32 bits; OpenGL bitmaps run bottom row first.
    std::vector<unsigned char> bits(size ? size : 4), flipped(bits.size());
    if (size) GetGlyphOutline(dc, first + i, GGO_BITMAP, &gm, size, bits.data(), &identity);
    // A blank glyph gets an empty bitmap that draws nothing but still advances the raster position
    // by its cell width.
    const UINT w = size ? gm.gmBlackBoxX : 0, h = size ? gm.gmBlackBoxY : 0;
    // Bytes per row, rounded up to 32 bits: a width of 9 gives 4, a width of 33 gives 8.
    const UINT stride = ((w + 31) / 32) * 4;
    for (UINT y = 0; y < h; ++y) std::memcpy(&flipped[(h - 1 - y) * stride], &bits[y * stride], stride);
    glNewList(listBase + i, GL_COMPILE);
    // The origin is counted from the bitmap's lower left corner: with 10 rows and a top 8 above
    // the baseline, y is 2, which puts two rows below the baseline.
    glBitmap(static_cast<GLsizei>(w), static_cast<GLsizei>(h), static_cast<GLfloat>(-gm.gmptGlyphOrigin.x),
             static_cast<GLfloat>(static_cast<int>(h) - gm.gmptGlyphOrigin.y), gm.gmCellIncX, gm.gmCellIncY,
             flipped.data());
    glEndList();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlignment);
  if (!ok) SetLastError(ERROR_INVALID_HANDLE);
  return ok ? TRUE : FALSE;
}

namespace {

// "<vendor> <renderer>" of the display's OpenGL, read once through an off-screen buffer.
std::string DisplayAdapterText() {
  static std::string text;
  static bool read = false;
  if (read) return text;
  // Set before the attempt, so a failure isn't retried and "Unknown" stays for the rest of the
  // process.
  read = true;
  text = "Unknown";
  Display* dpy = XDisplay();
  if (!dpy) return text;
  const int want[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
  int n = 0;
  GLXFBConfig* configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), want, &n);
  if (!configs || n < 1) {
    if (configs) XFree(configs);
    return text;
  }
  ErrorTrap trap(dpy);
  const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
  GLXPbuffer pbuffer = glXCreatePbuffer(dpy, configs[0], size);
  GLXContext ctx = glXCreateNewContext(dpy, configs[0], GLX_RGBA_TYPE, nullptr, True);
  // The caller's context and drawables are noted before the switch and made current again
  // afterwards, so this thread's recorded current pair stays true.
  GLXContext oldCtx = glXGetCurrentContext();
  GLXDrawable oldDraw = glXGetCurrentDrawable(), oldRead = glXGetCurrentReadDrawable();
  if (pbuffer && ctx && glXMakeContextCurrent(dpy, pbuffer, pbuffer, ctx)) {
    const auto* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The strings belong to OpenGL, so they are copied while the temporary context is still
    // current.
    if (vendor && renderer) text = std::string(vendor) + " " + renderer;
    glXMakeContextCurrent(dpy, oldDraw, oldRead, oldCtx);
  }
  if (ctx) glXDestroyContext(dpy, ctx);
  if (pbuffer) glXDestroyPbuffer(dpy, pbuffer);
  XFree(configs);
  return text;
}

struct MonitorList {
  std::vector<MONITORINFOEXA> items;
};
BOOL CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFOEXA mi{};
  // The size of the extended structure is what makes GetMonitorInfoA fill in the device name as
  // well.
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoA(monitor, &mi)) reinterpret_cast<MonitorList*>(data)->items.push_back(mi);
  return TRUE;
}

}  // namespace

// Presents each monitor as one display device, all with the same adapter text. A named device
// isn't supported, and an index past the last monitor answers FALSE, which ends a caller's
// enumeration loop.
BOOL EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA info, DWORD) {
  if (device || !info) return FALSE;
  MonitorList list;
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&list));
  if (index >= list.items.size()) return FALSE;
  const MONITORINFOEXA& mi = list.items[index];
  // The caller's cb is saved across the clearing, since it would be wiped with the rest.
  const DWORD cb = info->cb;
  std::memset(info, 0, sizeof *info);
  info->cb = cb;
  std::snprintf(info->DeviceName, sizeof info->DeviceName, "%s", mi.szDevice);
  std::snprintf(info->DeviceString, sizeof info->DeviceString, "%s", DisplayAdapterText().c_str());
  info->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | ((mi.dwFlags & MONITORINFOF_PRIMARY) ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
  return TRUE;
}
