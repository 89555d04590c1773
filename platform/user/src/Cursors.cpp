// Cursors and icons: the standard ones, program cursors and icons from resources or
// files (.cur / .ico: hot spot, AND mask and colour image, or PNG), drawing icons through
// the drawing layer, and the cursor shown over the application's windows.
#include "Core.h"

#include <win32/codepage.h>
#include <win32/errors.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace kxuser {

namespace {

// The one object behind both HICON and HCURSOR: the handle is this object's address and counts
// only while Icons() holds it. colors and andMask have width * height entries each, top row first,
// so pixel (x, y) is at y * width + x.
struct IconObj {
  bool isIcon = true;
  POINT hot{0, 0};
  int width = 0;
  int height = 0;
  std::vector<uint32_t> colors;  // 0xAARRGGBB, the XOR image
  std::vector<uint8_t> andMask;  // 1: the screen shows through (XOR applies)
  // Decides who governs transparency: when set, the alpha byte does and ImageOf ignores andMask;
  // when clear, andMask does.
  bool alpha = false;            // 32-bit image with an alpha channel
  bool shared = false;           // standard or LR_SHARED: never destroyed
  int shape = -1;                // a Qt cursor shape for the standard cursors
  // Bitmaps for drawing, made on first use.
  HBITMAP colorBmp = nullptr;
  HBITMAP maskBmp = nullptr;
  // The colours multiplied by their alpha, for AlphaBlend; stays null when alpha is false.
  HBITMAP premultBmp = nullptr;
};

// The live handles, read and changed under Lock(). The set is never destroyed, so it can still be
// used while static objects are torn down at exit.
std::set<IconObj*>& Icons() {
  static std::set<IconObj*>* s = new std::set<IconObj*>;
  return *s;
}

// Looks the address up before anything reads through it, so a null, foreign or destroyed handle
// gives null instead of a bad access.
IconObj* IconOf(const void* h) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto* o = static_cast<IconObj*>(const_cast<void*>(h));
  return Icons().count(o) ? o : nullptr;
}

// Hands the object over to the handle set; from here on DestroyIcon is what frees it.
HICON Register(IconObj* o) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Icons().insert(o);
  return reinterpret_cast<HICON>(o);
}

void FreeBitmaps(IconObj& o) {
  if (o.colorBmp) DeleteObject(o.colorBmp);
  if (o.maskBmp) DeleteObject(o.maskBmp);
  if (o.premultBmp) DeleteObject(o.premultBmp);
  // MakeBitmaps takes a null colorBmp as "not made yet", so cleared handles can be built again.
  o.colorBmp = o.maskBmp = o.premultBmp = nullptr;
}

HBITMAP Dib32(int w, int h, const uint32_t* pixels) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height makes the rows top-down, the order of the pixel arrays; 32-bit rows have no
  // padding, so one memcpy fills the bitmap.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (b && bits) std::memcpy(bits, pixels, static_cast<size_t>(w) * h * 4);
  return b;
}

HBITMAP MonoBitmap(int w, int h, const std::vector<uint8_t>& ones) {
  // CreateBitmap wants rows padded to 16 bits: a width of 16 takes 2 bytes, a width of 17 takes 4.
  const int stride = ((w + 15) / 16) * 2;
  std::vector<uint8_t> rows(static_cast<size_t>(stride) * h, 0);
  // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1 of the row.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ones[static_cast<size_t>(y) * w + x]) rows[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return CreateBitmap(w, h, 1, 1, rows.data());
}

// Builds the drawing bitmaps once, with colorBmp as the mark that it was done. DrawIconEx calls it
// under the lock, since threads may share an icon.
void MakeBitmaps(IconObj& o) {
  if (o.colorBmp || o.width <= 0 || o.height <= 0) return;
  std::vector<uint32_t> xorPix(o.colors.size());
  for (size_t i = 0; i < o.colors.size(); ++i) xorPix[i] = o.colors[i] & 0x00FFFFFFu;
  o.colorBmp = Dib32(o.width, o.height, o.alpha ? o.colors.data() : xorPix.data());
  o.maskBmp = MonoBitmap(o.width, o.height, o.andMask);
  if (o.alpha) {
    std::vector<uint32_t> pm(o.colors.size());
    for (size_t i = 0; i < o.colors.size(); ++i) {
      const uint32_t c = o.colors[i], a = c >> 24;
      // AlphaBlend expects each channel already multiplied by alpha. Adding 127 rounds to nearest:
      // channel 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      auto ch = [&](int s) { return ((((c >> s) & 0xFF) * a + 127) / 255) << s; };
      pm[i] = (a << 24) | ch(16) | ch(8) | ch(0);
    }
    o.premultBmp = Dib32(o.width, o.height, pm.data());
  }
}

QImage ImageOf(const IconObj& o) {
  QImage img(o.width, o.height, QImage::Format_ARGB32);
  for (int y = 0; y < o.height; ++y)
    for (int x = 0; x < o.width; ++x) {
      const size_t i = static_cast<size_t>(y) * o.width + x;
      const uint32_t c = o.colors[i];
      uint32_t out;
      if (o.alpha) out = c;
      else if (!o.andMask[i]) out = 0xFF000000u | (c & 0xFFFFFF);
      else if (c & 0xFFFFFF) out = 0xFF000000u;  // inverted pixels: shown black
      else out = 0;
      img.setPixel(x, y, out);
    }
  return img;
}

// An image of a .cur/.ico file (the entry nearest to 32x32), or of a bare DIB.
IconObj* ParseIconFile(const uint8_t* data, size_t size, bool wantCursor) {
  // Little-endian reads that give 0 past the end, so the header fields can be read before the size
  // is known to suffice.
  auto u16 = [&](size_t o) { return o + 2 <= size ? static_cast<unsigned>(data[o] | (data[o + 1] << 8)) : 0u; };
  auto u32 = [&](size_t o) { return o + 4 <= size ? static_cast<uint32_t>(u16(o) | (u16(o + 2) << 16)) : 0u; };
  // The directory header is required: a zero word, then type 1 for icons or 2 for cursors. Data
  // that starts in another way gives null.
  if (size < 6 || u16(0) != 0 || (u16(2) != 1 && u16(2) != 2)) return nullptr;
  const bool cursor = u16(2) == 2;
  const unsigned count = u16(4);
  int best = -1, bestScore = 1 << 30;
  for (unsigned i = 0; i < count; ++i) {
    const size_t e = 6 + i * 16;
    // A directory cut short is not an error here: the choice is made among the entries read so
    // far.
    if (e + 16 > size) break;
    const int w = data[e] ? data[e] : 256;
    // Lower is better. A width byte of 0 means 256, and each pixel of difference from 32 costs 4.
    // In icon files the word at e + 6 is the colour depth: 32 wide at 32 bits scores 0, 32 wide at
    // 8 bits 24, 48 wide at 32 bits 64.
    const int score = std::abs(w - 32) * 4 + (32 - std::min<int>(32, u16(e + 6) ? static_cast<int>(u16(e + 6)) : 32));
    // The strict comparison keeps the first of equally good entries.
    if (score < bestScore) {
      bestScore = score;
      best = static_cast<int>(i);
    }
  }
  if (best < 0) return nullptr;
  const size_t e = 6 + static_cast<size_t>(best) * 16;
  const uint32_t bytes = u32(e + 8), offset = u32(e + 12);
  // The offset is tested first so that size - offset cannot wrap below zero.
  if (offset >= size || bytes > size - offset) return nullptr;
  auto o = std::make_unique<IconObj>();
  o->isIcon = !(cursor || wantCursor);
  // Only a cursor file's entry holds a hot spot in these two words; an icon file loaded as a
  // cursor keeps (0, 0).
  if (cursor) o->hot = POINT{static_cast<LONG>(u16(e + 4)), static_cast<LONG>(u16(e + 6))};
  const uint8_t* img = data + offset;
  // An entry may hold a whole PNG instead of a DIB. Its alpha governs drawing, and the mask is
  // derived from it: 1 just where the pixel is fully transparent.
  if (bytes >= 8 && std::memcmp(img, "\x89PNG", 4) == 0) {
    QImage q = QImage::fromData(img, static_cast<int>(bytes), "PNG").convertToFormat(QImage::Format_ARGB32);
    if (q.isNull()) return nullptr;
    o->width = q.width();
    o->height = q.height();
    o->alpha = true;
    o->colors.resize(static_cast<size_t>(o->width) * o->height);
    o->andMask.assign(o->colors.size(), 0);
    for (int y = 0; y < o->height; ++y)
      for (int x = 0; x < o->width; ++x) {
        const uint32_t c = q.pixel(x, y);
        o->colors[static_cast<size_t>(y) * o->width + x] = c;
        o->andMask[static_cast<size_t>(y) * o->width + x] = (c >> 24) == 0;
      }
    return o.release();
  }
  if (bytes < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER bh;
  std::memcpy(&bh, img, sizeof bh);
  // The DIB's height counts the colour rows and the mask rows together, so a 32x32 image says 64.
  const int w = bh.biWidth, h = std::abs(bh.biHeight) / 2, bpp = bh.biBitCount;
  if (w <= 0 || h <= 0 || w > 512 || h > 512 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) return nullptr;
  // A colour count of 0 means the full table of the depth, for example 16 entries at 4 bits; above
  // 8 bits no table is expected.
  const size_t tableCount = bpp <= 8 ? (bh.biClrUsed ? bh.biClrUsed : (1u << bpp)) : 0;
  const size_t tableOff = bh.biSize;
  const size_t xorOff = tableOff + tableCount * 4;
  // Rows of both images are padded to 4 bytes: at a width of 48, a 4-bit colour row takes 24 bytes
  // and a mask row 8.
  const size_t xorStride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  const size_t andStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  const size_t andOff = xorOff + xorStride * h;
  // The mask comes last, after the table and the colour rows, so its end is what must fit in the
  // entry.
  if (andOff + andStride * h > bytes) return nullptr;
  o->width = w;
  o->height = h;
  o->colors.assign(static_cast<size_t>(w) * h, 0);
  o->andMask.assign(o->colors.size(), 0);
  bool anyAlpha = false;
  for (int y = 0; y < h; ++y) {
    // Rows are stored bottom-up: y = 0 reads the last stored row, which turns the arrays top-down.
    const uint8_t* xr = img + xorOff + xorStride * (h - 1 - y);
    const uint8_t* ar = img + andOff + andStride * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      uint32_t c = 0;
      auto table = [&](size_t idx) {
        // A pixel index beyond a shortened table gives black rather than reading into the pixel
        // data.
        if (idx >= tableCount) return 0u;
        const uint8_t* t = img + tableOff + idx * 4;
        return static_cast<uint32_t>(t[0] | (t[1] << 8) | (t[2] << 16));
      };
      switch (bpp) {
        case 1: c = table((xr[x / 8] >> (7 - x % 8)) & 1); break;
        // The high half of the byte is the left pixel: x = 0 shifts by 4, x = 1 by 0.
        case 4: c = table((xr[x / 2] >> ((x % 2) ? 0 : 4)) & 0xF); break;
        case 8: c = table(xr[x]); break;
        case 24: c = static_cast<uint32_t>(xr[x * 3] | (xr[x * 3 + 1] << 8) | (xr[x * 3 + 2] << 16)); break;
        case 32:
          c = static_cast<uint32_t>(xr[x * 4] | (xr[x * 4 + 1] << 8) | (xr[x * 4 + 2] << 16) | (xr[x * 4 + 3] << 24));
          if (c >> 24) anyAlpha = true;
          break;
      }
      const size_t i = static_cast<size_t>(y) * w + x;
      o->colors[i] = c;
      o->andMask[i] = (ar[x / 8] >> (7 - x % 8)) & 1;
    }
  }
  // A 32-bit image whose top bytes are all zero has no alpha channel in use. It is drawn through
  // its mask; taken as alpha it would be wholly invisible.
  o->alpha = anyAlpha;
  return o.release();
}

// Returns an object that is not yet a handle: the caller sets shared and shape as needed and then
// calls Register.
IconObj* FromImage(const QImage& src, bool isIcon, POINT hot) {
  const QImage q = src.convertToFormat(QImage::Format_ARGB32);
  auto* o = new IconObj;
  o->isIcon = isIcon;
  o->hot = hot;
  o->width = q.width();
  o->height = q.height();
  o->alpha = true;
  o->colors.resize(static_cast<size_t>(o->width) * o->height);
  o->andMask.resize(o->colors.size());
  for (int y = 0; y < o->height; ++y)
    for (int x = 0; x < o->width; ++x) {
      const uint32_t c = q.pixel(x, y);
      o->colors[static_cast<size_t>(y) * o->width + x] = c;
      o->andMask[static_cast<size_t>(y) * o->width + x] = (c >> 24) == 0;
    }
  return o;
}

// The standard cursors: Qt's shapes on screen; an arrow image for drawing.
HCURSOR StandardCursor(uintptr_t id) {
  static std::map<uintptr_t, HCURSOR>* cache = new std::map<uintptr_t, HCURSOR>;
  // Held from lookup to insertion, so an id gets one handle for the whole process. Register takes
  // the lock again, which works because it is recursive.
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto it = cache->find(id);
  if (it != cache->end()) return it->second;
  int shape;
  switch (id) {
    case 32512: shape = Qt::ArrowCursor; break;
    case 32513: shape = Qt::IBeamCursor; break;
    case 32514: shape = Qt::WaitCursor; break;
    case 32515: shape = Qt::CrossCursor; break;
    case 32516: shape = Qt::UpArrowCursor; break;
    case 32640:
    case 32646: shape = Qt::SizeAllCursor; break;
    case 32641: shape = Qt::ArrowCursor; break;
    case 32642: shape = Qt::SizeFDiagCursor; break;
    case 32643: shape = Qt::SizeBDiagCursor; break;
    case 32644: shape = Qt::SizeHorCursor; break;
    case 32645: shape = Qt::SizeVerCursor; break;
    case 32648: shape = Qt::ForbiddenCursor; break;
    case 32649: shape = Qt::PointingHandCursor; break;
    case 32650: shape = Qt::BusyCursor; break;
    case 32651: shape = Qt::WhatsThisCursor; break;
    // An unknown id fails without leaving an entry in the cache.
    default: return nullptr;
  }
  // A plain arrow: black outline, white inside, for GetIconInfo and DrawIcon.
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(0);
  // Row y covers x from 0 to y, at most 11: row 5 has black pixels at 0 and 5 and white ones
  // between, and row 16 is black throughout.
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x <= y && x < 12; ++x) img.setPixel(x, y, (x == 0 || x == y || y == 16) ? 0xFF000000u : 0xFFFFFFFFu);
  IconObj* o = FromImage(img, false, POINT{0, 0});
  o->shared = true;
  // With a shape set, QtCursorOf shows Qt's own cursor and leaves the drawn arrow aside.
  o->shape = shape;
  HCURSOR h = reinterpret_cast<HCURSOR>(Register(o));
  (*cache)[id] = h;
  return h;
}

// Unlike StandardCursor this never fails for an unknown id: the default case draws a small window
// picture.
HICON StandardIcon(uintptr_t id) {
  static std::map<uintptr_t, HICON>* cache = new std::map<uintptr_t, HICON>;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    auto it = cache->find(id);
    if (it != cache->end()) return it->second;
  }
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(0);
  {
    QPainter p(&img);
    // Hard edges keep pixels either opaque or fully transparent, so the mask FromImage derives
    // matches the picture exactly.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (id) {
      case 32513: p.setBrush(QColor(200, 0, 0)); p.setPen(Qt::black); p.drawEllipse(2, 2, 27, 27);
        p.setPen(QPen(Qt::white, 3)); p.drawLine(10, 10, 21, 21); p.drawLine(21, 10, 10, 21); break;
      case 32514: p.setBrush(QColor(0, 0, 200)); p.setPen(Qt::black); p.drawEllipse(2, 2, 27, 27);
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: this
        // arc starts at the left and runs clockwise over the top to the bottom, the hook of a
        // question mark.
        p.setPen(QPen(Qt::white, 3)); p.drawArc(11, 7, 10, 10, 180 * 16, -270 * 16); p.drawLine(16, 17, 16, 20);
        p.drawPoint(16, 24); break;
      case 32515: {
        const QPoint tri[3] = {QPoint(16, 2), QPoint(30, 29), QPoint(2, 29)};
        p.setBrush(QColor(255, 220, 0)); p.setPen(Qt::black); p.drawPolygon(tri, 3);
        p.setPen(QPen(Qt::black, 3)); p.drawLine(16, 11, 16, 21); p.drawPoint(16, 25);
        break;
      }
      case 32516: p.setBrush(QColor(0, 0, 200)); p.setPen(Qt::black); p.drawEllipse(2, 2, 27, 27);
        p.setPen(QPen(Qt::white, 3)); p.drawPoint(16, 9); p.drawLine(16, 14, 16, 23); break;
      default: p.setBrush(Qt::white); p.setPen(Qt::black); p.drawRect(3, 5, 25, 21);
        p.fillRect(4, 6, 24, 4, QColor(10, 36, 106)); break;
    }
  }
  IconObj* o = FromImage(img, true, POINT{16, 16});
  o->shared = true;
  HICON h = Register(o);
  std::lock_guard<std::recursive_mutex> g(Lock());
  (*cache)[id] = h;
  return h;
}

// A null path, a file that cannot be opened and an empty file all give an empty vector, which the
// callers report as ERROR_FILE_NOT_FOUND.
std::vector<uint8_t> ReadFile(LPCSTR path) {
  std::vector<uint8_t> out;
  if (!path) return out;
  std::ifstream f(KxLatin9ToUtf8(path), std::ios::binary);
  if (!f) return out;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return out;
}

// Tries the two resource types in turn. The resource found must hold the layout of a complete icon
// or cursor file, because ParseIconFile reads it from its directory header on.
HANDLE FromResource(HINSTANCE instance, LPCSTR name, LPCSTR type1, LPCSTR type2, bool cursor) {
  HRSRC r = FindResourceA(instance, name, type1);
  if (!r) r = FindResourceA(instance, name, type2);
  if (!r) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, r)));
  IconObj* o = data ? ParseIconFile(data, SizeofResource(instance, r), cursor) : nullptr;
  if (!o) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  o->shared = true;  // resources are loaded once per call site; shared like the system does
  return Register(o);
}

// The cursor last set, guarded by Lock(). Null means no cursor at all: the views then get Qt's
// blank one.
HCURSOR g_current = nullptr;
// Nesting depth of KxBeginWaitCursor calls, guarded by Lock().
int g_waitCount = 0;

QCursor QtCursorOf(HCURSOR h) {
  IconObj* o = IconOf(h);
  // A handle destroyed while still current shows as the arrow.
  if (!o) return QCursor(Qt::ArrowCursor);
  if (o->shape >= 0) return QCursor(static_cast<Qt::CursorShape>(o->shape));
  return QCursor(QPixmap::fromImage(ImageOf(*o)), o->hot.x, o->hot.y);
}

}  // namespace

// Sets the current cursor on the top-level views. It does nothing off the GUI thread, where
// widgets must not be touched. SyncViewVisibility calls it after showing a view, so that a new
// view does not keep Qt's default.
void ApplyCursorToViews() {
  if (!IsGuiThread()) return;
  const QCursor c = g_current ? QtCursorOf(g_current) : QCursor(Qt::BlankCursor);
  for (QWidget* v : AllViews()) v->setCursor(c);
}

}  // namespace kxuser

using namespace kxuser;

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  if (!instance && IS_INTRESOURCE(name)) return StandardCursor(reinterpret_cast<uintptr_t>(name));
  // A resource of the program comes before the standard cursor of the same number.
  if (HANDLE h = FromResource(instance, name, RT_CURSOR, RT_GROUP_CURSOR, true)) return static_cast<HCURSOR>(h);
  // A standard cursor asked for with an instance.
  if (IS_INTRESOURCE(name)) return StandardCursor(reinterpret_cast<uintptr_t>(name));
  return nullptr;
}

// The cursor is not shared, so the caller frees it with DestroyCursor.
HCURSOR LoadCursorFromFileA(LPCSTR fileName) {
  const auto data = ReadFile(fileName);
  IconObj* o = data.empty() ? nullptr : ParseIconFile(data.data(), data.size(), true);
  if (!o) {
    SetLastError(data.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_DATA);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(Register(o));
}

// A number not found in the given instance fails here; there is no second try among the standard
// icons as in LoadCursorA.
HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  if (!instance && IS_INTRESOURCE(name)) return StandardIcon(reinterpret_cast<uintptr_t>(name));
  return static_cast<HICON>(FromResource(instance, name, RT_ICON, RT_GROUP_ICON, false));
}

// The wanted width and height are ignored: the image comes in its own size. Icons and cursors read
// from a file belong to the caller.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags) {
  if (type == IMAGE_BITMAP) {
    if (!(flags & LR_LOADFROMFILE)) return LoadBitmap(instance, name);
    const auto data = ReadFile(name);
    // The size test stands first, so the signature bytes and both headers are known to be there
    // when they are read.
    if (data.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || data[0] != 'B' || data[1] != 'M') {
      SetLastError(data.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_DATA);
      return nullptr;
    }
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, data.data(), sizeof fh);
    if (fh.bfOffBits >= data.size()) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(data.data() + sizeof fh);
    const void* bits = data.data() + fh.bfOffBits;
    // A negative height marks a top-down bitmap; the number of rows is its absolute value.
    const LONG h = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    const size_t need = static_cast<size_t>(KxDibRowBytes(info->bmiHeader.biWidth, info->bmiHeader.biBitCount)) * h;
    // Only for uncompressed data does the size follow from width, depth and height, so only then
    // is it checked.
    if (info->bmiHeader.biCompression == BI_RGB && data.size() - fh.bfOffBits < need) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    if (flags & LR_CREATEDIBSECTION) {
      void* out = nullptr;
      HBITMAP b = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &out, nullptr, 0);
      if (b) SetDIBits(nullptr, b, 0, static_cast<UINT>(h), bits, info, DIB_RGB_COLORS);
      return b;
    }
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return b;
  }
  const bool cursor = type == IMAGE_CURSOR;
  if (flags & LR_LOADFROMFILE) {
    const auto data = ReadFile(name);
    IconObj* o = data.empty() ? nullptr : ParseIconFile(data.data(), data.size(), cursor);
    if (!o) {
      SetLastError(data.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_DATA);
      return nullptr;
    }
    return Register(o);
  }
  return cursor ? static_cast<HANDLE>(LoadCursorA(instance, name)) : static_cast<HANDLE>(LoadIconA(instance, name));
}

// Copies the pixels out of the given bitmaps, which stay with the caller.
HICON CreateIconIndirect(PICONINFO info) {
  if (!info || !info->hbmMask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  BITMAP mb{};
  if (!GetObject(info->hbmMask, sizeof mb, &mb)) return nullptr;
  const bool mono = !info->hbmColor;
  // Without a colour bitmap the mask holds two images, one above the other: a 32x64 mask makes a
  // 32x32 icon.
  const int w = mb.bmWidth, h = mono ? mb.bmHeight / 2 : mb.bmHeight;
  if (w <= 0 || h <= 0) return nullptr;
  auto read32 = [](HBITMAP b, int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, b, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    return px;
  };
  auto* o = new IconObj;
  o->isIcon = info->fIcon != FALSE;
  o->hot = POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
  o->width = w;
  o->height = h;
  const auto maskPx = read32(info->hbmMask, w, mono ? 2 * h : h);
  o->andMask.resize(static_cast<size_t>(w) * h);
  // andMask has w * h entries, so of a double mask only the upper half is read here.
  for (size_t i = 0; i < o->andMask.size(); ++i) o->andMask[i] = (maskPx[i] & 0xFFFFFF) != 0;
  if (mono) {
    // The lower half is the XOR image: for 32x32 it begins at pixel 1024.
    o->colors.assign(maskPx.begin() + static_cast<ptrdiff_t>(w) * h, maskPx.end());
  } else {
    BITMAP cb{};
    GetObject(info->hbmColor, sizeof cb, &cb);
    o->colors = read32(info->hbmColor, w, h);
    // The top byte counts as alpha only if the source bitmap has 32 bits, and then only if some
    // pixel has it non-zero.
    if (cb.bmBitsPixel == 32)
      for (uint32_t c : o->colors)
        if (c >> 24) o->alpha = true;
  }
  return Register(o);
}

HICON CopyIcon(HICON icon) {
  IconObj* o = IconOf(icon);
  if (!o) return nullptr;
  auto* c = new IconObj(*o);
  // The copy took over the original's bitmap handles. Left in place, both objects would delete
  // them; cleared, the copy makes its own at its first drawing.
  c->colorBmp = c->maskBmp = c->premultBmp = nullptr;
  // A copy can be destroyed even when the original is a standard or resource one.
  c->shared = false;
  return Register(c);
}

BOOL GetIconInfo(HICON icon, PICONINFO info) {
  IconObj* o = IconOf(icon);
  if (!o || !info) return FALSE;
  info->fIcon = o->isIcon;
  // Icons report their centre, (16, 16) for 32x32, whatever hot holds; cursors report their real
  // hot spot.
  info->xHotspot = static_cast<DWORD>(o->isIcon ? o->width / 2 : o->hot.x);
  info->yHotspot = static_cast<DWORD>(o->isIcon ? o->height / 2 : o->hot.y);
  // Both bitmaps are made anew for each call and belong to the caller, who must delete them.
  info->hbmMask = MonoBitmap(o->width, o->height, o->andMask);
  std::vector<uint32_t> px(o->colors);
  // With the top bytes cleared, CreateIconIndirect finds no alpha when the bitmap is passed back
  // to it.
  if (!o->alpha)
    for (uint32_t& c : px) c &= 0xFFFFFF;
  info->hbmColor = Dib32(o->width, o->height, px.data());
  return TRUE;
}

BOOL DestroyIcon(HICON icon) {
  // Covers lookup, removal and deletion in one step, so two threads cannot both free the same
  // handle.
  std::lock_guard<std::recursive_mutex> g(Lock());
  IconObj* o = IconOf(icon);
  if (!o) return FALSE;
  // Shared objects report success but live on, since the caches and other users still hold the
  // handle.
  if (o->shared) return TRUE;
  Icons().erase(o);
  FreeBitmaps(*o);
  delete o;
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(reinterpret_cast<HICON>(cursor)); }

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH flickerFree, UINT flags) {
  IconObj* o = IconOf(icon);
  if (!o || !dc) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    MakeBitmaps(*o);
  }
  // A zero size means the system's icon size with DI_DEFAULTSIZE, otherwise the image's own; width
  // and height are decided separately.
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : o->width;
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : o->height;
  // With neither DI_MASK nor DI_IMAGE given, both are drawn.
  if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
  if (flickerFree) {
    RECT r{x, y, x + cx, y + cy};
    FillRect(dc, &r, flickerFree);
  }
  HDC mem = CreateCompatibleDC(dc);
  // A monochrome source takes the target's text colour for 0 bits and its background colour for 1
  // bits. Black and white make the mask a true AND operand; the caller's own colours would tint
  // the result.
  const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
  const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  // Blending needs both parts asked for; the mask or the image alone goes through the raster
  // operations below.
  if (o->alpha && (flags & DI_NORMAL) == DI_NORMAL) {
    HGDIOBJ old = SelectObject(mem, o->premultBmp);
    AlphaBlend(dc, x, y, cx, cy, mem, 0, 0, o->width, o->height, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    SelectObject(mem, old);
  } else {
    if (flags & DI_MASK) {
      HGDIOBJ old = SelectObject(mem, o->maskBmp);
      // The AND blackens the pixels with mask 0 and keeps the others. The XOR after it puts
      // colours on the black ones; where the mask is 1, black leaves the screen as it is and white
      // inverts it. The order therefore matters.
      StretchBlt(dc, x, y, cx, cy, mem, 0, 0, o->width, o->height, SRCAND);
      SelectObject(mem, old);
    }
    if (flags & DI_IMAGE) {
      HGDIOBJ old = SelectObject(mem, o->colorBmp);
      StretchBlt(dc, x, y, cx, cy, mem, 0, 0, o->width, o->height, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
      SelectObject(mem, old);
    }
  }
  // The device context is the caller's, so its mode and colours are put back.
  SetStretchBltMode(dc, oldMode);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
  DeleteDC(mem);
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    old = g_current;
    // Programs often set the same cursor at every mouse move; an unchanged handle skips the pass
    // over the views.
    if (old == cursor) return old;
    g_current = cursor;
  }
  ApplyCursorToViews();
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return g_current;
}

// Calls nest: only the first Begin sets Qt's override cursor, which wins over the cursors of the
// views, and only the matching last End takes it away.
void KxBeginWaitCursor() {
  bool first;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    first = g_waitCount++ == 0;
  }
  if (first && IsGuiThread() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void KxEndWaitCursor() {
  bool last;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    // An End without a Begin is ignored, so the count never falls below zero.
    if (g_waitCount == 0) return;
    last = --g_waitCount == 0;
  }
  if (last && IsGuiThread() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::restoreOverrideCursor();
}
