// Window surfaces, device contexts on them, update regions, WM_PAINT, scrolling of
// window contents, and the edges of the window look.
#include "Core.h"

#include <gdi/surface.h>
#include <user/wgl.h>
#include <win32/errors.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

// Drops a window context from the WindowFromDC table before it is deleted.
void ForgetWindowDc(HDC dc);

namespace kxuser {

namespace {

// Surfaces still selected into a context when their window went; freed once they can be.
std::vector<HBITMAP>& Zombies() {
  static std::vector<HBITMAP>* z = new std::vector<HBITMAP>;
  return *z;
}

void FreeZombies() {
  auto& z = Zombies();
  z.erase(std::remove_if(z.begin(), z.end(), [](HBITMAP b) { return DeleteObject(b) != FALSE; }), z.end());
}

QRect ClientQRect(const Wnd& w) { return QRect(0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top); }

// Window surfaces hold 24 bits a pixel: the screen's colours whole (the fourth byte of a
// 32-bit pixel is never shown), a quarter less memory for every window that shows. Bytes
// B, G, R, rows padded to 32 bits as every DIB's are; contexts on them answer 32 bits a
// pixel as the display's (GetDeviceCaps), and the images read from them are 32-bit RGB.
constexpr int kSurfaceBits = 24;
constexpr int kSurfaceBytes = kSurfaceBits / 8;
size_t SurfaceStride(int width) { return (static_cast<size_t>(width) * kSurfaceBytes + 3) & ~size_t{3}; }

RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

QRect SurfaceRectOf(const Wnd& w);

void ResizeSurface(Wnd& w, bool keepPixels) {
  QRect want = SurfaceRectOf(w);
  if (want.isEmpty())  // a window of no size (a covered one draws into no surface)
    want = QRect(0, 0, std::max<int>(1, w.rect.right - w.rect.left), std::max<int>(1, w.rect.bottom - w.rect.top));
  const int width = want.width(), height = want.height();
  const QRect held(w.surfaceX, w.surfaceY, w.surfaceW, w.surfaceH);
  if (w.surface && want == held) return;
  if (!keepPixels && w.surface) {
    // Nothing of the old pixels is wanted: they go before the new surface is made (one
    // still selected into a context waits among the zombies, as below).
    if (w.ownDc) {
      ForgetWindowDc(w.ownDc);
      DeleteDC(w.ownDc);
      w.ownDc = nullptr;
    }
    if (!DeleteObject(w.surface)) Zombies().push_back(w.surface);
    w.surface = nullptr;
    w.bits = nullptr;
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top row first, as Qt reads it
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = kSurfaceBits;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!surface) return;
  // Pixels that stay keep their values (where the old and the new rectangle meet).
  if (w.surface && w.bits) {
    const QRect both = held.intersected(want);
    const size_t newStride = SurfaceStride(width), oldStride = SurfaceStride(w.surfaceW);
    for (int y = both.top(); y <= both.bottom(); ++y)
      std::memcpy(static_cast<uint8_t*>(bits) + static_cast<size_t>(y - want.y()) * newStride +
                      static_cast<size_t>(both.x() - want.x()) * kSurfaceBytes,
                  static_cast<const uint8_t*>(w.bits) + static_cast<size_t>(y - held.y()) * oldStride +
                      static_cast<size_t>(both.x() - held.x()) * kSurfaceBytes,
                  static_cast<size_t>(both.width()) * kSurfaceBytes);
  }
  HBITMAP old = w.surface;
  HDC ownOld = w.ownDc;
  w.surface = surface;
  w.bits = bits;
  w.surfaceX = want.x();
  w.surfaceY = want.y();
  w.surfaceW = width;
  w.surfaceH = height;
  if (ownOld) {
    ForgetWindowDc(ownOld);
    DeleteDC(ownOld);
    w.ownDc = nullptr;
  }
  if (old && !DeleteObject(old)) Zombies().push_back(old);
  FreeZombies();
}

void FreeSurface(Wnd& w) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (w.ownDc) {
    ForgetWindowDc(w.ownDc);
    DeleteDC(w.ownDc);
  }
  w.ownDc = nullptr;
  if (w.surface && !DeleteObject(w.surface)) Zombies().push_back(w.surface);
  w.surface = nullptr;
  w.bits = nullptr;
  FreeZombies();
}

namespace {

// What the visible children leave of the window (window coordinates), frame included.
QRegion BarePart(const Wnd& w, const QRect& whole) {
  QRegion bare(whole);
  const QRect client = ClientQRect(w).translated(w.client.left, w.client.top);
  for (HWND k : w.children) {
    WndPtr c = Find(k);
    if (!c || !(c->style & WS_VISIBLE) || c->minimized) continue;
    bare -= QRect(c->rect.left + w.client.left, c->rect.top + w.client.top, c->rect.right - c->rect.left,
                  c->rect.bottom - c->rect.top)
                .intersected(client);
    if (bare.isEmpty()) return bare;
  }
  return bare;
}

bool Partial(const Wnd& w, const QRect& r) {
  return r.x() != 0 || r.y() != 0 || r.width() != w.rect.right - w.rect.left || r.height() != w.rect.bottom - w.rect.top;
}

}  // namespace

// The rectangle of the window that its surface holds (window coordinates): all of it, or,
// when its children leave less than half of it showing, the rectangle around what shows
// (a frame whose bars and view cover it but for an edge holds that edge, not a surface of
// the screen's size); empty when nothing shows. A CS_OWNDC window's one context lives as
// long as the window: it keeps all of its surface.
QRect SurfaceRectOf(const Wnd& w) {
  const QRect whole(0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
  if (whole.isEmpty() || w.children.empty() || (w.cls && (w.cls->style & CS_OWNDC))) return whole;
  QRegion bare = BarePart(w, whole);
  if (bare.isEmpty()) return QRect();
  // Of a top-level window, what lies off the screen does not show either (a maximised
  // frame's edges): nothing left on it, it is covered. On a display, its frame's parts off
  // the screen are not held either (moved, the window is painted again); its client area is
  // held whole, and on the offscreen platform all of it, on the screen or not (captures of
  // windows placed partly off its small screen read them). The screen is the one the views
  // are shown on (the user-interface thread's).
  if (IsTopLevel(w) && IsGuiThread())
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRegion onScreen(screen->virtualGeometry().translated(-w.rect.left, -w.rect.top));
      if (bare.intersected(onScreen).isEmpty()) return QRect();
      if (HasWindowSystem()) {
        const QRegion client(ClientQRect(w).translated(w.client.left, w.client.top));
        bare = bare.intersected(client) + bare.subtracted(client).intersected(onScreen);
      }
    }
  const QRect box = bare.boundingRect();
  if (2LL * box.width() * box.height() > static_cast<long long>(whole.width()) * whole.height()) return whole;
  return box;
}

namespace {

// The surface of contexts of a covered window: one pixel that nothing is drawn into.
HBITMAP NoSurface() {
  static HBITMAP none = [] {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 1;
    bi.bmiHeader.biHeight = -1;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = kSurfaceBits;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  }();
  return none;
}

}  // namespace

void RefreshCoverage(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) return;
  bool repaint = false;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (w->destroyed || w->destroying) return;
    const bool ownDc = w->cls && (w->cls->style & CS_OWNDC);
    const QRect want = SurfaceRectOf(*w);
    const bool covered = !ownDc && want.isEmpty() && w->rect.right > w->rect.left && w->rect.bottom > w->rect.top;
    const QRect held(w->surfaceX, w->surfaceY, w->surfaceW, w->surfaceH);
    if (covered != w->covered) {
      w->covered = covered;
      if (covered) FreeSurface(*w);
      repaint = !covered;
    } else if (!covered && w->surface && want != held && (Partial(*w, want) || Partial(*w, held))) {
      // What shows of it changed: a surface of the new part is made at the next paint.
      FreeSurface(*w);
      repaint = true;
    }
  }
  // Its pixels went with the surface: all of it is painted again.
  if (repaint) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_NOCHILDREN);
}

void WakeOwner(const Wnd& w) {
  if (w.thread != GetCurrentThreadId()) KxWakeQueue(w.thread);
}

void InvalidateInternal(HWND hwnd, const QRegion* region, UINT flags) {
  WndPtr w = Find(hwnd);
  if (!w) return;
  std::vector<std::pair<HWND, QRegion>> kids;
  bool allKids = false;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    const QRect client = ClientQRect(*w);
    const QRegion area = region ? region->intersected(client) : QRegion(client);
    if (flags & RDW_INVALIDATE) {
      if (w->redrawOff == 0 || (flags & RDW_FRAME)) {
        w->update += area;
        if (flags & RDW_ERASE) w->erase = w->erase || !area.isEmpty();
        if (flags & RDW_FRAME) w->ncPaint = true;
      }
      if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    }
    if (flags & RDW_VALIDATE) {
      w->update -= area;
      if (flags & RDW_NOFRAME) w->ncPaint = false;
      if (flags & RDW_NOERASE) w->erase = false;
      if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
      if (w->update.isEmpty()) w->erase = false;
    }
    if (!(flags & RDW_NOCHILDREN) && ((flags & RDW_ALLCHILDREN) || !(w->style & WS_CLIPCHILDREN))) {
      allKids = (flags & RDW_ALLCHILDREN) != 0;
      for (HWND k : w->children) {
        WndPtr c = Find(k);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        // The child's client area in the parent's client coordinates.
        const QPoint off(c->rect.left + c->client.left, c->rect.top + c->client.top);
        QRegion part = area.translated(-off);
        if (!part.isEmpty()) kids.emplace_back(k, part);
      }
    }
    WakeOwner(*w);
  }
  for (auto& [k, part] : kids) {
    UINT f = flags;
    if (!allKids) f &= ~static_cast<UINT>(RDW_FRAME);
    InvalidateInternal(k, &part, f);
  }
}

namespace {

HWND FindPaintIn(const std::vector<HWND>& list, DWORD thread, HWND filter) {
  for (HWND h : list) {
    WndPtr w = Find(h);
    if (!w || !(w->style & WS_VISIBLE) || w->minimized) continue;
    if (w->thread == thread && (!filter || filter == h) &&
        (!w->update.isEmpty() || w->internalPaint || w->ncPaint))
      return h;
    if (HWND c = FindPaintIn(w->children, thread, filter)) return c;
  }
  return nullptr;
}

}  // namespace

HWND FindPaintWindow(DWORD thread, HWND filter) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return FindPaintIn(TopLevels(), thread, filter);
}

// ---- views ----------------------------------------------------------------------------------

void UpdateView(HWND hwnd, const QRect& rect) {
  WndPtr w = Find(hwnd);
  if (!w) return;
  HWND root = RootOf(hwnd);
  WndPtr r = Find(root);
  if (!r || !r->view) return;
  const POINT o = ScreenOrigin(*w), ro = ScreenOrigin(*r);
  const QRect inRoot = rect.translated(o.x - ro.x, o.y - ro.y);
  RequestViewUpdate(r->view, inRoot);
}

namespace {

// n pixels of a surface's row (B, G, R) as 32-bit RGB. Four pixels at a time are three
// words read and four written (the bytes in memory are those of 32-bit RGB, less the fourth);
// with SSSE3 sixteen bytes read are shuffled into four pixels at once.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

__attribute__((target("ssse3"))) int RowTo32Shuffled(const uint8_t* s, QRgb* d, int n) {
  // Indices 16 and up take the second operand: the opaque fourth byte.
  const Bytes16 order = {0, 1, 2, 19, 3, 4, 5, 19, 6, 7, 8, 19, 9, 10, 11, 19};
  const Bytes16 opaque = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
  int i = 0;
  for (; i + 6 <= n; i += 4, s += 12) {  // sixteen bytes read: two pixels beyond the four
    Bytes16 v;
    std::memcpy(&v, s, 16);
    const Bytes16 out = __builtin_shuffle(v, opaque, order);
    std::memcpy(d + i, &out, 16);
  }
  return i;
}

void RowTo32(const uint8_t* s, QRgb* d, int n) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) {
      i = RowTo32Shuffled(s, d, n);
      s += static_cast<size_t>(i) * 3;
    }
    for (; i + 4 <= n; i += 4, s += 12) {
      uint32_t a, b, c;
      std::memcpy(&a, s, 4);
      std::memcpy(&b, s + 4, 4);
      std::memcpy(&c, s + 8, 4);
      d[i] = a | 0xFF000000u;
      d[i + 1] = (a >> 24) | (b << 8) | 0xFF000000u;
      d[i + 2] = (b >> 16) | (c << 16) | 0xFF000000u;
      d[i + 3] = (c >> 8) | 0xFF000000u;
    }
  }
  for (; i < n; ++i, s += 3) d[i] = 0xFF000000u | static_cast<QRgb>(s[2]) << 16 | static_cast<QRgb>(s[1]) << 8 | s[0];
}

// Draws the pixels `part` of the window's surface (surface coordinates) with its top-left
// corner at `to`: the rows go through a small strip of 32-bit pixels, the backing store's
// own format, which the painter copies without a conversion of its own.
void DrawSurfacePart(QPainter& p, const Wnd& w, QPoint to, const QRect& part) {
  constexpr int kStripPixels = 16 * 1024;  // 64 KiB
  const int width = part.width();
  const int rows = std::clamp(kStripPixels / width, 1, part.height());
  const size_t stride = SurfaceStride(w.surfaceW);
  QImage strip(width, rows, QImage::Format_RGB32);
  if (strip.isNull()) return;  // no memory for it: the part stays as it was
  for (int y0 = 0; y0 < part.height(); y0 += rows) {
    const int n = std::min(rows, part.height() - y0);
    for (int j = 0; j < n; ++j)
      RowTo32(static_cast<const uint8_t*>(w.bits) + static_cast<size_t>(part.y() + y0 + j) * stride +
                  static_cast<size_t>(part.x()) * kSurfaceBytes,
              reinterpret_cast<QRgb*>(strip.scanLine(j)), width);
    p.drawImage(to + QPoint(0, y0), strip, QRect(0, 0, width, n));
  }
}

// Draws the window and its visible children (bottom of the z-order first) with the
// window's top-left corner at `at`, limited to `clip`.
void ComposeInto(QPainter& p, const Wnd& w, QPoint at, const QRect& clip) {
  const QRect mine = QRect(at, QSize(w.rect.right - w.rect.left, w.rect.bottom - w.rect.top)).intersected(clip);
  if (mine.isEmpty()) return;
  if (w.bits) {
    // A surface of a part of the window: the rest is under its children.
    const QPoint held = at + QPoint(w.surfaceX, w.surfaceY);
    const QRect part = QRect(held, QSize(w.surfaceW, w.surfaceH)).intersected(mine);
    if (!part.isEmpty()) DrawSurfacePart(p, w, part.topLeft(), part.translated(-held));
  } else if (!w.covered) {
    p.fillRect(mine, Qt::black);  // a window not painted yet
  }
  const QRect client = QRect(at + QPoint(w.client.left, w.client.top),
                             QSize(w.client.right - w.client.left, w.client.bottom - w.client.top))
                           .intersected(mine);
  for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
    WndPtr c = Find(*it);
    if (!c || !(c->style & WS_VISIBLE) || c->minimized) continue;
    ComposeInto(p, *c, at + QPoint(w.client.left + c->rect.left, w.client.top + c->rect.top), client);
  }
}

}  // namespace

void ComposeArea(QPainter& p, HWND top, const QRect& area) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  WndPtr w = Find(top);
  if (!w) return;
  ComposeInto(p, *w, QPoint(0, 0), area);
}

QImage ComposeWindow(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  WndPtr w = Find(hwnd);
  if (!w) return QImage();
  QImage out(std::max<int>(1, w->rect.right - w->rect.left), std::max<int>(1, w->rect.bottom - w->rect.top),
             QImage::Format_RGB32);
  out.fill(Qt::black);
  QPainter p(&out);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  ComposeInto(p, *w, QPoint(0, 0), out.rect());
  return out;
}

QImage SurfaceImage(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  WndPtr w = Find(hwnd);
  if (!w || !w->bits) return QImage();
  // A surface of a part of the window comes in place in the window's rectangle (black
  // elsewhere).
  const QRect held(w->surfaceX, w->surfaceY, w->surfaceW, w->surfaceH);
  const bool partial = Partial(*w, held);
  QImage out(partial ? QSize(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top) : held.size(),
             QImage::Format_RGB32);
  if (out.isNull()) return out;
  if (partial) out.fill(Qt::black);
  const QRect part = (partial ? held : QRect(QPoint(0, 0), held.size())).intersected(out.rect());
  const QPoint from = partial ? part.topLeft() - held.topLeft() : part.topLeft();
  const size_t stride = SurfaceStride(w->surfaceW);
  for (int y = 0; y < part.height(); ++y)
    RowTo32(static_cast<const uint8_t*>(w->bits) + static_cast<size_t>(from.y() + y) * stride +
                static_cast<size_t>(from.x()) * kSurfaceBytes,
            reinterpret_cast<QRgb*>(out.scanLine(part.y() + y)) + part.x(), part.width());
  return out;
}

HBITMAP WindowSurface(HWND hwnd) {
  WndPtr w = Find(hwnd);
  return w ? w->surface : nullptr;
}

POINT ClientOrigin(HWND hwnd) {
  WndPtr w = Find(hwnd);
  return w ? POINT{w->client.left, w->client.top} : POINT{0, 0};
}

void ShowSurface(HWND hwnd, const RECT* rect) {
  WndPtr w = Find(hwnd);
  if (!w) return;
  const QRect all(0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
  UpdateView(hwnd, rect ? ToQRect(*rect).intersected(all) : all);
}

BOOL EraseWithClassBrush(HWND hwnd, HDC dc) {
  WndPtr w = Find(hwnd);
  if (!w || !w->cls || !w->cls->background) return FALSE;
  HBRUSH b = w->cls->background;
  const uintptr_t v = reinterpret_cast<uintptr_t>(b);
  if (v > 0 && v <= 31) b = GetSysColorBrush(static_cast<int>(v - 1));  // COLOR_* + 1
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, b);
  return TRUE;
}

}  // namespace kxuser

using namespace kxuser;

// ---- device contexts --------------------------------------------------------------------------

namespace {

// The window of every context handed out for a window (WindowFromDC), until it is deleted.
std::map<HDC, HWND>& DcWindows() {
  static std::map<HDC, HWND> m;
  return m;
}

}  // namespace

void ForgetWindowDc(HDC dc) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  DcWindows().erase(dc);
}

HWND WindowFromDC(HDC dc) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto it = DcWindows().find(dc);
  if (it == DcWindows().end() || !Find(it->second)) return nullptr;
  return it->second;
}

namespace {

HDC Remember(HDC dc, HWND hwnd) {
  if (dc) DcWindows()[dc] = hwnd;
  return dc;
}

HDC SurfaceDc(Wnd& w, bool wholeWindow, const QRect* clientClip) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (w.covered) {
    // Nothing of it shows: what is drawn goes nowhere.
    const RECT none{0, 0, 0, 0};
    return Remember(KxCreateSurfaceDC(NoSurface(), 0, 0, &none), w.hwnd);
  }
  if (!w.surface) ResizeSurface(w);
  if (!w.surface) return nullptr;
  // Surface pixels: the window's own coordinates less the surface's corner.
  RECT clip = RECT{0, 0, w.surfaceW, w.surfaceH};
  POINT origin;
  if (wholeWindow) {
    origin = POINT{-w.surfaceX, -w.surfaceY};
  } else {
    origin = POINT{w.client.left - w.surfaceX, w.client.top - w.surfaceY};
    RECT client = w.client;
    OffsetRect(&client, -w.surfaceX, -w.surfaceY);
    IntersectRect(&clip, &clip, &client);
    if (clientClip) {
      RECT c = ToRect(clientClip->translated(origin.x, origin.y));
      if (clientClip->isEmpty()) c = RECT{0, 0, 0, 0};
      IntersectRect(&clip, &clip, &c);
    }
  }
  const bool own = w.cls && (w.cls->style & CS_OWNDC) && !wholeWindow;
  if (own) {
    if (!w.ownDc) w.ownDc = KxCreateSurfaceDC(w.surface, origin.x, origin.y, &clip);
    else KxSetSurfaceDCClip(w.ownDc, origin.x, origin.y, &clip);
    return Remember(w.ownDc, w.hwnd);
  }
  return Remember(KxCreateSurfaceDC(w.surface, origin.x, origin.y, &clip), w.hwnd);
}

HDC HookGetDC(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) return nullptr;
  return SurfaceDc(*w, false, nullptr);
}

HDC HookGetWindowDC(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) return nullptr;
  return SurfaceDc(*w, true, nullptr);
}

int HookReleaseDC(HWND hwnd, HDC dc) {
  WndPtr w = Find(hwnd);
  if (w) {
    ShowSurface(hwnd, nullptr);
    if (dc == w->ownDc) return 1;
  }
  ForgetWindowDc(dc);
  return DeleteDC(dc) ? 1 : 0;
}

struct DcHooksInstaller {
  DcHooksInstaller() {
    KxWindowDcHooks h;
    h.getDC = HookGetDC;
    h.getWindowDC = HookGetWindowDC;
    h.releaseDC = HookReleaseDC;
    KxSetWindowDcHooks(h);
  }
} const dcHooksInstaller;

}  // namespace

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  if (!hwnd) return GetDC(nullptr);
  WndPtr w = Find(hwnd);
  if (!w) return nullptr;
  HDC dc = SurfaceDc(*w, (flags & DCX_WINDOW) != 0, nullptr);
  if (dc && clip && (flags & DCX_INTERSECTRGN)) {
    RECT box;
    if (GetRgnBox(clip, &box) != ERROR) IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
  }
  return dc;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  WndPtr w = Find(hwnd);
  if (!w || !ps) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::memset(ps, 0, sizeof *ps);
  HideCaret(hwnd);
  bool nc;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    nc = w->ncPaint;
    w->ncPaint = false;
  }
  if (nc) SendMessageA(hwnd, WM_NCPAINT, 1, 0);
  if (!Find(hwnd)) return nullptr;
  QRect box;
  bool erase;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    box = w->update.boundingRect().intersected(ClientQRect(*w));
    erase = w->erase;
    w->update = QRegion();
    w->erase = false;
    w->internalPaint = false;
    w->painting = true;
  }
  HDC dc = SurfaceDc(*w, false, &box);
  ps->hdc = dc;
  ps->rcPaint = box.isEmpty() ? RECT{0, 0, 0, 0} : ToRect(box);
  ps->fErase = FALSE;
  if (erase && dc) ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  WndPtr w = Find(hwnd);
  if (w) {
    w->painting = false;
    if (ps->hdc != w->ownDc) {
      ForgetWindowDc(ps->hdc);
      DeleteDC(ps->hdc);
    }
    ShowSurface(hwnd, nullptr);
    ShowCaret(hwnd);
  } else if (ps->hdc) {
    ForgetWindowDc(ps->hdc);
    DeleteDC(ps->hdc);  // the window went inside its own handler
    std::lock_guard<std::recursive_mutex> g(Lock());
    FreeZombies();
  }
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) return RedrawWindow(nullptr, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0) | RDW_ALLCHILDREN);
  return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  RECT box;
  if (region && GetRgnBox(region, &box) == ERROR) return FALSE;
  return RedrawWindow(hwnd, region ? &box : nullptr, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
  RECT box;
  if (region && GetRgnBox(region, &box) == ERROR) return FALSE;
  return ValidateRect(hwnd, region ? &box : nullptr);
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  if (!hwnd) {
    // Every top-level window.
    std::vector<HWND> list;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      list = TopLevels();
    }
    for (HWND h : list) RedrawWindow(h, nullptr, nullptr, flags);
    return TRUE;
  }
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  QRegion area;
  const QRegion* areaPtr = nullptr;
  if (region) {
    RECT box;
    if (GetRgnBox(region, &box) != ERROR) {
      area = QRegion(ToQRect(box));
      areaPtr = &area;
    }
  } else if (rect) {
    area = QRegion(ToQRect(*rect));
    areaPtr = &area;
  }
  if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT))
    InvalidateInternal(hwnd, areaPtr, flags);
  if (flags & RDW_ERASENOW) {
    bool nc, erase;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      nc = w->ncPaint;
      erase = w->erase;
      w->ncPaint = false;
      w->erase = false;
    }
    if (nc) SendMessageA(hwnd, WM_NCPAINT, 1, 0);
    if (erase && Find(hwnd)) {
      HDC dc = SurfaceDc(*w, false, nullptr);
      SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      HookReleaseDC(hwnd, dc);
    }
  }
  if (flags & RDW_UPDATENOW) {
    if (Find(hwnd) && (!w->update.isEmpty() || w->ncPaint || w->internalPaint)) SendMessageA(hwnd, WM_PAINT, 0, 0);
    if (flags & RDW_ALLCHILDREN || !(flags & RDW_NOCHILDREN)) {
      std::vector<HWND> kids;
      {
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (Find(hwnd)) kids = w->children;
      }
      for (HWND k : kids) RedrawWindow(k, nullptr, nullptr, RDW_UPDATENOW | (flags & RDW_ALLCHILDREN));
    }
  }
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!Find(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  WndPtr w = Find(hwnd);
  if (!w) return FALSE;
  QRect box;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    box = w->update.boundingRect();
  }
  if (rect) *rect = box.isEmpty() ? RECT{0, 0, 0, 0} : ToRect(box);
  if (erase && !box.isEmpty()) RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASENOW | RDW_NOCHILDREN);
  return box.isEmpty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
  RECT r;
  const BOOL any = GetUpdateRect(hwnd, &r, erase);
  if (!Find(hwnd) || !region) return ERROR;
  // Regions of the drawing layer are rectangles: the update region's bounds.
  if (!SetRectRgn(region, r.left, r.top, r.right, r.bottom)) return ERROR;
  return any ? SIMPLEREGION : NULLREGION;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

int GetWindowRgn(HWND, HRGN) { return ERROR; }

// ---- scrolling -----------------------------------------------------------------------------------

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect, HRGN update,
                   LPRECT updateRect, UINT flags) {
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return ERROR;
  }
  QRect uncovered;
  QRegion fresh;
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    const QRect client = ClientQRect(*w);
    QRect area = scrollRect ? ToQRect(*scrollRect).intersected(client) : client;
    const QRect clip = clipRect ? ToQRect(*clipRect).intersected(client) : client;
    const QRect src = area.intersected(clip);
    const QRect dst = src.translated(dx, dy).intersected(area).intersected(clip);
    // Move the pixels (overlap-safe copy through a temporary image). A surface of a part of
    // the window moves nothing: the whole area is painted again.
    const bool partial = Partial(*w, QRect(w->surfaceX, w->surfaceY, w->surfaceW, w->surfaceH));
    if (w->bits && !dst.isEmpty() && !partial) {
      QImage img(static_cast<uchar*>(w->bits), w->surfaceW, w->surfaceH,
                 static_cast<qsizetype>(SurfaceStride(w->surfaceW)), QImage::Format_BGR888);
      const QRect from = dst.translated(-dx, -dy).translated(w->client.left, w->client.top);
      const QImage part = img.copy(from);
      const QRect to = dst.translated(w->client.left, w->client.top);
      for (int y = 0; y < part.height(); ++y)
        std::memcpy(img.scanLine(to.top() + y) + static_cast<size_t>(to.left()) * kSurfaceBytes, part.constScanLine(y),
                    static_cast<size_t>(part.width()) * kSurfaceBytes);
    }
    fresh = partial && w->bits ? QRegion(area) : QRegion(src) - QRegion(dst);
    // The pending update region moves with the contents.
    const QRegion moving = w->update.intersected(src);
    w->update = (w->update - moving) + moving.translated(dx, dy).intersected(area);
    uncovered = fresh.boundingRect();
    if (flags & SW_SCROLLCHILDREN) kids = w->children;
  }
  for (HWND k : kids) {
    WndPtr c = Find(k);
    if (!c) continue;
    SetWindowPos(k, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if ((flags & SW_INVALIDATE) && !fresh.isEmpty())
    InvalidateInternal(hwnd, &fresh, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0u) | RDW_ALLCHILDREN);
  ShowSurface(hwnd, nullptr);
  if (updateRect) *updateRect = uncovered.isEmpty() ? RECT{0, 0, 0, 0} : ToRect(uncovered);
  (void)update;
  return fresh.isEmpty() ? NULLREGION : fresh.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
  return ScrollWindowEx(hwnd, dx, dy, scrollRect, clipRect, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | (scrollRect ? 0u : static_cast<UINT>(SW_SCROLLCHILDREN))) != ERROR;
}

BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scrollRect, const RECT* clipRect, HRGN, LPRECT updateRect) {
  RECT area;
  if (scrollRect) area = *scrollRect;
  else if (GetClipBox(dc, &area) == ERROR) return FALSE;
  if (clipRect) IntersectRect(&area, &area, clipRect);
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) {
    if (updateRect) SetRectEmpty(updateRect);
    return TRUE;
  }
  // Through a copy, so that overlapping source and destination do not smear.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP tmp = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(mem, tmp);
  BitBlt(mem, 0, 0, w, h, dc, area.left, area.top, SRCCOPY);
  const int save = SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  BitBlt(dc, area.left + dx, area.top + dy, w, h, mem, 0, 0, SRCCOPY);
  RestoreDC(dc, save);
  SelectObject(mem, old);
  DeleteObject(tmp);
  DeleteDC(mem);
  if (updateRect) {
    RECT moved = area;
    OffsetRect(&moved, dx, dy);
    RECT kept;
    IntersectRect(&kept, &moved, &area);
    SubtractRect(updateRect, &area, &kept);
  }
  return TRUE;
}

// ---- edges -----------------------------------------------------------------------------------------

namespace {

void Strip(HDC dc, int l, int t, int r, int b, int color) {
  if (r <= l || b <= t) return;
  RECT rc{l, t, r, b};
  FillRect(dc, &rc, GetSysColorBrush(color));
}

// One ring of an edge: top/left in `tl`, bottom/right in `br`.
void Ring(HDC dc, RECT& r, int tl, int br, UINT flags) {
  if (flags & BF_TOP) Strip(dc, r.left, r.top, r.right, r.top + 1, tl);
  if (flags & BF_LEFT) Strip(dc, r.left, r.top, r.left + 1, r.bottom, tl);
  if (flags & BF_BOTTOM) Strip(dc, r.left, r.bottom - 1, r.right, r.bottom, br);
  if (flags & BF_RIGHT) Strip(dc, r.right - 1, r.top, r.right, r.bottom, br);
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

}  // namespace

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  if (!dc || !rect) return FALSE;
  RECT r = *rect;
  const UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  if (flags & BF_MONO) {
    if (outer || inner) Ring(dc, r, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME, flags);
  } else if (flags & BF_FLAT) {
    if (outer) Ring(dc, r, COLOR_BTNSHADOW, COLOR_BTNSHADOW, flags);
    if (inner) Ring(dc, r, COLOR_BTNFACE, COLOR_BTNFACE, flags);
  } else {
    if (outer == BDR_RAISEDOUTER) Ring(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW, flags);
    else if (outer == BDR_SUNKENOUTER) Ring(dc, r, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT, flags);
    else if (outer) Ring(dc, r, COLOR_3DSHADOW, COLOR_3DDKSHADOW, flags);
    if (inner == BDR_RAISEDINNER) Ring(dc, r, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW, flags);
    else if (inner == BDR_SUNKENINNER) Ring(dc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT, flags);
    else if (inner) Ring(dc, r, COLOR_3DLIGHT, COLOR_3DHIGHLIGHT, flags);
  }
  if (flags & BF_MIDDLE) Strip(dc, r.left, r.top, r.right, r.bottom, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  if (!dc || !rect) return FALSE;
  const RECT& r = *rect;
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  // The frame's pixels of one colour of a checkerboard, each inverted once: drawing the
  // rectangle again restores them.
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) PatBlt(dc, x, y, 1, 1, DSTINVERT);
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  return TRUE;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  if (!dc || !rect) return FALSE;
  return PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}
