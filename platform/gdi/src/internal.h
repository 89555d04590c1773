// Objects behind the drawing layer's handles, the pixel access of bitmaps and the state
// of device contexts. Seen only by the layer's sources and tests.
#pragma once

#include <gdi/gdi.h>

#include <QPainter>
#include <QPainterPath>

#include <functional>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kxgdi {

enum class Kind { Pen, Brush, Font, Bitmap, Palette, Region, Dc };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  UINT style = PS_SOLID;  // the whole style word (type, caps, joins, dash style)
  int width = 1;
  COLORREF color = 0;
  std::vector<DWORD> dashes;  // PS_USERSTYLE lengths
  int Dash() const { return static_cast<int>(style & PS_STYLE_MASK); }
  bool Geometric() const { return (style & PS_TYPE_MASK) == static_cast<UINT>(PS_GEOMETRIC); }
};

struct Bitmap;

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  int style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  // BS_PATTERN: 8x8 colours (monochrome patterns keep bits: 1 = background colour).
  bool monoPattern = false;
  COLORREF pattern[8][8] = {};
  bool patternBits[8][8] = {};
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  LOGFONTA lf{};
  // The installed font it draws with, made on first use.
  mutable std::mutex cacheMutex;
  mutable std::shared_ptr<const QFont> cached;
};

// The installed font of a logical font, upright (escapement is applied when drawing).
QFont FontOf(const Font& font);

struct Palette : Object {
  Palette() : Object(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

struct Region : Object {
  Region() : Object(Kind::Region) {}
  RECT rect{};
};

// A bitmap's pixels, addressed top-down whatever the memory order. Raw values: colour
// table indices (1, 4, 8 bits), 16-bit words, 0xRRGGBB (24 bits, bytes B, G, R) or
// 32-bit words (bytes B, G, R, A).
struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  int width = 0;
  int height = 0;
  int bpp = 1;
  bool dib = false;      // a DIB section (its bits pointer was handed out)
  bool topDown = false;  // memory row 0 is the top row
  int stride = 0;        // bytes per memory row
  // Zeroed by calloc: fresh pages of a large bitmap are zero already and are not written twice.
  struct FreeMemory {
    void operator()(unsigned char* p) const { std::free(p); }
  };
  std::unique_ptr<unsigned char[], FreeMemory> memory;
  unsigned char* bits = nullptr;
  std::vector<RGBQUAD> colors;  // 1, 4 and 8 bits
  DWORD compression = BI_RGB;   // BI_BITFIELDS: masks below
  DWORD masks[3] = {0, 0, 0};   // red, green, blue of 16- and 32-bit pixels
  int selections = 0;           // contexts it is selected into (stock: any number)

  unsigned char* Row(int y) const { return bits + static_cast<ptrdiff_t>(topDown ? y : height - 1 - y) * stride; }
  uint32_t Get(int x, int y) const;
  void Set(int x, int y, uint32_t raw);
  uint32_t RawMask() const { return bpp >= 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1u); }
  COLORREF ToColor(uint32_t raw) const;
  uint32_t FromColor(COLORREF color) const;  // nearest table entry for indexed formats
  // Monochrome device-dependent bitmaps take the contexts' text and background colours
  // in blits; 1-bit DIB sections use their colour table.
  bool MonoDdb() const { return bpp == 1 && !dib; }
  bool SameFormat(const Bitmap& o) const;
};

// Allocates the pixels (zeroed); the colour table of indexed formats defaults to grey
// levels for 8 bits, the 16 standard colours for 4 bits, black and white for 1 bit (not set
// when `defaultColors` is false: the caller gives the table).
bool AllocateBitmap(Bitmap& b, int width, int height, int bpp, bool topDown, bool dib, bool defaultColors = true);
// The default colour table of new indexed bitmaps of `bpp` bits (empty for the others).
const std::vector<RGBQUAD>& DefaultColors(int bpp);

struct DcState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HPALETTE palette = nullptr;
  HBITMAP bitmap = nullptr;
  std::shared_ptr<Pen> penObj;
  std::shared_ptr<Brush> brushObj;
  std::shared_ptr<Font> fontObj;
  std::shared_ptr<Palette> paletteObj;
  std::shared_ptr<Bitmap> bitmapObj;
  COLORREF text = 0;
  COLORREF bk = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int polyFill = ALTERNATE;
  int arcDirection = AD_COUNTERCLOCKWISE;
  POINT brushOrg{0, 0};
  POINT windowOrg{0, 0};
  POINT viewportOrg{0, 0};
  POINT current{0, 0};
  bool hasClip = false;
  RECT clip{};  // device coordinates
};

struct Dc : Object {
  Dc() : Object(Kind::Dc) {}
  bool memory = false;
  bool window = false;  // draws into a window's surface (gdi/surface.h)
  bool hasSystemClip = false;
  bool printer = false;  // a printer's page (gdi/surface.h)
  int dpiX = 96, dpiY = 96;
  int physicalWidth = 0, physicalHeight = 0, offsetX = 0, offsetY = 0;
  RECT systemClip{};  // device pixels the context may never leave
  DcState st;
  std::vector<DcState> saved;
  bool pathOpen = false;
  bool pathReady = false;
  QPainterPath path;  // device coordinates

  Bitmap* Surface() const { return (memory || window) && st.bitmapObj ? st.bitmapObj.get() : nullptr; }
  int OffsetX() const { return st.viewportOrg.x - st.windowOrg.x; }
  int OffsetY() const { return st.viewportOrg.y - st.windowOrg.y; }
  // Drawable device rectangle: the surface clipped by the clip rectangle.
  RECT DeviceClip() const;
  // A COLORREF, palette index or palette-relative colour resolved to RGB.
  COLORREF Resolve(COLORREF color) const;
};

// ---- handle table -----------------------------------------------------------------
void* Register(std::shared_ptr<Object> object);
std::shared_ptr<Object> Lookup(const void* handle);
void Unregister(const void* handle);
template <class T>
std::shared_ptr<T> LookupAs(const void* handle, Kind kind) {
  auto o = Lookup(handle);
  if (!o || o->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(o);
}
inline std::shared_ptr<Dc> LookupDc(HDC dc) { return LookupAs<Dc>(dc, Kind::Dc); }
inline std::shared_ptr<Bitmap> LookupBitmap(HBITMAP b) { return LookupAs<Bitmap>(b, Kind::Bitmap); }
HBITMAP DefaultBitmap();  // the 1x1 monochrome bitmap of new memory contexts

// ---- raster operations ------------------------------------------------------------
// Bits of the result of a ternary operation's truth table over pattern, source, dest.
inline uint32_t Rop3(uint8_t table, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  if (table & 0x01) r |= ~p & ~s & ~d;
  if (table & 0x02) r |= ~p & ~s & d;
  if (table & 0x04) r |= ~p & s & ~d;
  if (table & 0x08) r |= ~p & s & d;
  if (table & 0x10) r |= p & ~s & ~d;
  if (table & 0x20) r |= p & ~s & d;
  if (table & 0x40) r |= p & s & ~d;
  if (table & 0x80) r |= p & s & d;
  return r;
}
// Binary mix modes 1..16: bit (P*2 + D) of (mode - 1).
inline uint32_t Rop2(int mode, uint32_t p, uint32_t d) {
  const unsigned t = static_cast<unsigned>(mode - 1) & 0xF;
  uint32_t r = 0;
  if (t & 1) r |= ~p & ~d;
  if (t & 2) r |= ~p & d;
  if (t & 4) r |= p & ~d;
  if (t & 8) r |= p & d;
  return r;
}

// The brush's raw value at device pixel (x, y) of the surface; false where a hatched
// brush in transparent mode leaves the pixel alone.
bool BrushPixel(const Dc& dc, const Brush& brush, const Bitmap& surface, int x, int y, uint32_t& raw);

// ---- figures ------------------------------------------------------------------------
void EnsureGui();  // a QGuiApplication for fonts, created once when the process has none

// Figures are painted by QPainter, without antialiasing, into a mask of marks; the marks
// then set the surface's pixels: pen marks in the foreground colour, background marks in
// the background colour, fill marks from the brush, under the mix mode when `mix`.
inline constexpr QRgb kPenMark = 0xFFFF0000u;
inline constexpr QRgb kBackMark = 0xFF00FF00u;
inline constexpr QRgb kFillMark = 0xFF0000FFu;
void RenderMarks(Dc& dc, const QRect& deviceBounds, COLORREF fore, bool mix,
                 const std::function<void(QPainter&)>& paint);

}  // namespace kxgdi
