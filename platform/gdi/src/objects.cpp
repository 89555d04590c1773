// The handle table, stock objects, object descriptions, pens, brushes, fonts, palettes
// and regions, and the pixel access of bitmaps.
#include "internal.h"

#include <win32/errors.h>

#include <algorithm>
#include <cstring>

namespace kxgdi {

namespace {

// Both fields are guarded by the mutex. Keys are plain numbers that stand for the objects and are
// not their addresses, so a stale or foreign handle simply misses in the map and is never
// dereferenced.
struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
  // Handles run 0x10000, 0x10010, 0x10020 and so on. Zero is not among the values handed out
  // first, so looking up a null handle finds nothing.
  uintptr_t next = 0x10000;
};

// Built on the first call, which the language makes thread-safe. Register, Lookup and Unregister
// each take the mutex themselves, so none of them may be called while it is held.
Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

// The table takes a share in the object and the returned number is the only way back to it.
// Callers here fill the object in before registering it, because other threads can look it up from
// then on.
void* Register(std::shared_ptr<Object> object) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  const uintptr_t h = t.next;
  t.next += 0x10;  // never reused within the process
  t.objects.emplace(h, std::move(object));
  return reinterpret_cast<void*>(h);
}

// Returns a shared owner copied under the lock, so the object outlives a concurrent Unregister for
// as long as the caller keeps the result. The lock covers only the map, not the fields of the
// object.
std::shared_ptr<Object> Lookup(const void* handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.objects.end()) return nullptr;
  return it->second;
}

void Unregister(const void* handle) {
  // Locals are destroyed in reverse order, so declaring this before the lock guard releases the
  // mutex first. An object whose destructor reached the table again would otherwise block on a
  // mutex its own thread holds.
  std::shared_ptr<Object> keep;  // destroyed outside the lock
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it != t.objects.end()) {
    // Moving the pointer out leaves an empty one for erase to destroy. An unknown handle skips
    // this and the call does nothing.
    keep = std::move(it->second);
    t.objects.erase(it);
  }
}

// ---- bitmaps --------------------------------------------------------------------------

namespace {
std::vector<RGBQUAD> MakeDefaultColors(int bpp) {
  std::vector<RGBQUAD> c;
  if (bpp == 1) {
    c = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  } else if (bpp == 4) {
    // The sixteen standard colours (blue, green, red order).
    static const BYTE v[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                  {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                  {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                  {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    for (const auto& e : v) c.push_back({e[2], e[1], e[0], 0});
  } else if (bpp == 8) {
    c.reserve(256);
    // Entry i is the grey of level i, so an 8-bit pixel value doubles as its brightness.
    for (int i = 0; i < 256; ++i) c.push_back({BYTE(i), BYTE(i), BYTE(i), 0});
  }
  return c;
}
}  // namespace

// The references stay valid for the life of the process's statics. Depths above 8 bits get the
// empty table, so assigning the result also clears any table a bitmap had.
const std::vector<RGBQUAD>& DefaultColors(int bpp) {
  // Built once per process; every new indexed bitmap copies its own.
  static const std::vector<RGBQUAD> one = MakeDefaultColors(1), four = MakeDefaultColors(4),
                                    eight = MakeDefaultColors(8), none;
  switch (bpp) {
    case 1: return one;
    case 4: return four;
    case 8: return eight;
    default: return none;
  }
}

// Returns false for an empty size, an unsupported depth, a total above the limit or a failed
// allocation. Compression and masks are not touched here, so a bit-field format has to be set by
// the caller.
bool AllocateBitmap(Bitmap& b, int width, int height, int bpp, bool topDown, bool dib, bool defaultColors) {
  if (width <= 0 || height <= 0) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  const uint64_t stride = KxDibRowBytes(width, static_cast<WORD>(bpp));
  const uint64_t total = stride * static_cast<uint64_t>(height);
  // The product is formed in 64 bits so that it can be compared before it is narrowed. The limit
  // is 2^34 bytes, 16 GiB, and exactly that much still passes.
  if (total > (uint64_t{1} << 34)) return false;
  b.memory.reset(static_cast<unsigned char*>(std::calloc(static_cast<size_t>(total), 1)));
  if (!b.memory) return false;
  // The size and format fields are written only once the pixels exist, so they describe memory
  // that is really there.
  b.bits = b.memory.get();
  b.width = width;
  b.height = height;
  b.bpp = bpp;
  b.stride = static_cast<int>(stride);
  b.topDown = topDown;
  b.dib = dib;
  // When skipped, the table keeps its former content, and until the caller fills an empty one
  // ToColor gives black for each index.
  if (defaultColors) b.colors = DefaultColors(bpp);
  return true;
}

// Does no bounds check: x and y must lie within the bitmap. Row hides the memory order, so y = 0
// is the top row for bottom-up bitmaps too.
uint32_t Bitmap::Get(int x, int y) const {
  const unsigned char* r = Row(y);
  switch (bpp) {
    // The leftmost pixel is the highest bit. For x = 10 this reads byte 1 and shifts right by 7 -
    // 2 = 5.
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1u;
    // Two pixels share a byte, the even x in the high half and the odd x in the low half.
    case 4: return (x & 1) ? (r[x >> 1] & 0x0Fu) : (r[x >> 1] >> 4);
    case 8: return r[x];
    // Multi-byte pixels are put together byte by byte, lowest first, which gives the same value on
    // any host byte order and needs no alignment.
    case 16: return static_cast<uint32_t>(r[2 * x]) | (static_cast<uint32_t>(r[2 * x + 1]) << 8);
    case 24: {
      const unsigned char* p = r + 3 * x;
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    }
    default: {
      const unsigned char* p = r + 4 * x;
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
             (static_cast<uint32_t>(p[3]) << 24);
    }
  }
}

// The inverse of Get, with the same precondition on x and y. Bits of raw above the pixel's depth
// are dropped.
void Bitmap::Set(int x, int y, uint32_t raw) {
  unsigned char* r = Row(y);
  switch (bpp) {
    case 1: {
      // Pixels below 8 bits share their byte, so it is read, changed in one place and written
      // back. For x = 10 the bit is 0x80 >> 2 = 0x20 in byte 1. Two threads writing neighbouring
      // pixels would need to be kept apart.
      const unsigned char bit = static_cast<unsigned char>(0x80u >> (x & 7));
      if (raw & 1) r[x >> 3] |= bit;
      else r[x >> 3] &= static_cast<unsigned char>(~bit);
      break;
    }
    case 4:
      if (x & 1) r[x >> 1] = static_cast<unsigned char>((r[x >> 1] & 0xF0) | (raw & 0x0F));
      else r[x >> 1] = static_cast<unsigned char>((r[x >> 1] & 0x0F) | ((raw & 0x0F) << 4));
      break;
    case 8: r[x] = static_cast<unsigned char>(raw); break;
    case 16:
      r[2 * x] = static_cast<unsigned char>(raw);
      r[2 * x + 1] = static_cast<unsigned char>(raw >> 8);
      break;
    case 24: {
      unsigned char* p = r + 3 * x;
      p[0] = static_cast<unsigned char>(raw);
      p[1] = static_cast<unsigned char>(raw >> 8);
      p[2] = static_cast<unsigned char>(raw >> 16);
      break;
    }
    default: {
      unsigned char* p = r + 4 * x;
      p[0] = static_cast<unsigned char>(raw);
      p[1] = static_cast<unsigned char>(raw >> 8);
      p[2] = static_cast<unsigned char>(raw >> 16);
      p[3] = static_cast<unsigned char>(raw >> 24);
      break;
    }
  }
}

namespace {

// A channel of a bit-field pixel scaled to 8 bits with rounding.
BYTE Channel(uint32_t raw, DWORD mask) {
  // An absent channel reads as 0. The test must come first, since the search for the lowest set
  // bit would never end on a zero mask.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1u)) ++shift;
  // The channel's largest value, taken to be an unbroken run of bits: 0x7C00 >> 10 = 31.
  const uint32_t max = mask >> shift;
  const uint32_t v = (raw & mask) >> shift;
  // Adding half the divisor rounds to nearest. For raw 0x4000 under mask 0x7C00, v is 16 and the
  // result is (4080 + 15) / 31 = 132. Full intensity, 31, gives exactly 255.
  return static_cast<BYTE>((v * 255u + max / 2) / max);
}

// The inverse of Channel: scales 8 bits down to the width of the mask and moves them into place.
uint32_t ToChannel(BYTE c, DWORD mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1u)) ++shift;
  const uint32_t max = mask >> shift;
  // Adding 127 rounds to nearest. For c = 132 and mask 0x7C00 this is (4092 + 127) / 255 = 16,
  // shifted to 0x4000, the pixel value that Channel turns into 132.
  return ((static_cast<uint32_t>(c) * max + 127u) / 255u) << shift;
}

// Gives the masks of a 16-bit pixel so that ToColor and FromColor agree on the layout. Without
// explicit bit fields it is five bits per channel with the top bit unused.
void Masks16(const Bitmap& b, DWORD& r, DWORD& g, DWORD& bl) {
  if (b.compression == BI_BITFIELDS) {
    r = b.masks[0];
    g = b.masks[1];
    bl = b.masks[2];
  } else {
    r = 0x7C00;
    g = 0x03E0;
    bl = 0x001F;
  }
}

}  // namespace

// Reads a raw value as Get returns it. The result is a COLORREF, which has red in the low byte,
// while 24- and 32-bit raw values have blue there.
COLORREF Bitmap::ToColor(uint32_t raw) const {
  switch (bpp) {
    case 1:
    case 4:
    case 8: {
      if (raw < colors.size()) {
        const RGBQUAD& q = colors[raw];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
      // An index beyond the table, possible when the table is shorter than the depth allows, is
      // black.
      return 0;
    }
    case 16: {
      DWORD r, g, bl;
      Masks16(*this, r, g, bl);
      return RGB(Channel(raw, r), Channel(raw, g), Channel(raw, bl));
    }
    case 32:
      if (compression == BI_BITFIELDS)
        return RGB(Channel(raw, masks[0]), Channel(raw, masks[1]), Channel(raw, masks[2]));
      [[fallthrough]];
    default:
      // Raw 0xFF8000 gives red 255, green 128 and blue 0. The top byte of a 32-bit pixel is
      // ignored.
      return RGB(static_cast<BYTE>(raw >> 16), static_cast<BYTE>(raw >> 8), static_cast<BYTE>(raw));
  }
}

// Takes plain RGB: only the three colour bytes are read, so palette-relative colours must go
// through Dc::Resolve first.
uint32_t Bitmap::FromColor(COLORREF c) const {
  const BYTE r = GetRValue(c), g = GetGValue(c), bl = GetBValue(c);
  switch (bpp) {
    case 1:
    case 4:
    case 8: {
      uint32_t best = 0;
      // Negative means no entry has been examined yet, so the first one is always taken. An empty
      // table leaves the result at index 0.
      long bestDist = -1;
      for (size_t i = 0; i < colors.size(); ++i) {
        const long dr = long(colors[i].rgbRed) - r, dg = long(colors[i].rgbGreen) - g,
                   db = long(colors[i].rgbBlue) - bl;
        const long d = dr * dr + dg * dg + db * db;
        // Squared distance in RGB; the strict comparison lets the lowest index win a tie. With a
        // black and white table, grey 128 is 49152 from black and 48387 from white, so it becomes
        // index 1.
        if (bestDist < 0 || d < bestDist) {
          bestDist = d;
          best = static_cast<uint32_t>(i);
          if (d == 0) break;
        }
      }
      return best;
    }
    case 16: {
      DWORD mr, mg, mb;
      Masks16(*this, mr, mg, mb);
      return ToChannel(r, mr) | ToChannel(g, mg) | ToChannel(bl, mb);
    }
    case 32:
      if (compression == BI_BITFIELDS) return ToChannel(r, masks[0]) | ToChannel(g, masks[1]) | ToChannel(bl, masks[2]);
      [[fallthrough]];
    // Also serves 32-bit pixels without bit fields, whose top byte becomes 0.
    default: return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | bl;
  }
}

// True when a raw value means the same colour in both bitmaps, so that it could be carried over
// without ToColor and FromColor.
bool Bitmap::SameFormat(const Bitmap& o) const {
  if (bpp != o.bpp) return false;
  if (bpp <= 8) {
    // Indices are comparable only under equal tables, entry by entry. The reserved byte of an
    // entry does not count.
    if (colors.size() != o.colors.size()) return false;
    for (size_t i = 0; i < colors.size(); ++i) {
      if (colors[i].rgbRed != o.colors[i].rgbRed || colors[i].rgbGreen != o.colors[i].rgbGreen ||
          colors[i].rgbBlue != o.colors[i].rgbBlue)
        return false;
    }
    // Two 1-bit bitmaps with equal tables still differ if just one is device-dependent, because
    // that one takes its colours from the context.
    return MonoDdb() == o.MonoDdb();
  }
  if (bpp == 16 || bpp == 32) {
    const bool f1 = compression == BI_BITFIELDS, f2 = o.compression == BI_BITFIELDS;
    // Masks are compared only when both sides use them. An explicit bit-field bitmap therefore
    // does not match a plain one, even if its masks spell out the default layout.
    if (f1 != f2) return false;
    if (f1) return std::memcmp(masks, o.masks, sizeof masks) == 0;
  }
  return true;
}

// ---- contexts -----------------------------------------------------------------------

RECT Dc::DeviceClip() const {
  const Bitmap* s = Surface();
  // With no surface to draw on, the result is an empty rectangle.
  if (!s) return RECT{0, 0, 0, 0};
  RECT r{0, 0, s->width, s->height};
  if (hasSystemClip) {
    r.left = std::max(r.left, systemClip.left);
    r.top = std::max(r.top, systemClip.top);
    r.right = std::min(r.right, systemClip.right);
    r.bottom = std::min(r.bottom, systemClip.bottom);
  }
  if (st.hasClip) {
    r.left = std::max(r.left, st.clip.left);
    r.top = std::max(r.top, st.clip.top);
    r.right = std::min(r.right, st.clip.right);
    r.bottom = std::min(r.bottom, st.clip.bottom);
  }
  // Rectangles that do not overlap leave the edges crossed. With a surface 100 wide and a clip
  // from 120 to 150, left is 120 and right 100, so right becomes 120 and the width 0 rather than
  // negative.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

COLORREF Dc::Resolve(COLORREF c) const {
  // The top byte tells the sort of colour. A value of 1 marks a palette index in the low 16 bits,
  // so 0x01000003 is entry 3; with any other top byte the low 24 bits are taken as RGB.
  const uint32_t kind = c >> 24;
  if (kind == 1) {
    const size_t i = c & 0xFFFF;
    if (st.paletteObj && i < st.paletteObj->entries.size()) {
      const PALETTEENTRY& e = st.paletteObj->entries[i];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    // No palette selected, or an index past its end, gives black.
    return 0;
  }
  return c & 0xFFFFFF;
}

bool BrushPixel(const Dc& dc, const Brush& brush, const Bitmap& surface, int x, int y, uint32_t& raw) {
  // The remainder of a negative number is negative in C++, so 8 is added and the remainder taken
  // again. With x = 2 and an origin of 5, -3 % 8 is -3, then 5, which keeps the pattern unbroken
  // to the left of and above the origin.
  const int px = ((x - dc.st.brushOrg.x) % 8 + 8) % 8;
  const int py = ((y - dc.st.brushOrg.y) % 8 + 8) % 8;
  switch (brush.style) {
    case BS_SOLID: raw = surface.FromColor(dc.Resolve(brush.color)); return true;
    case BS_HATCHED: {
      bool on = false;
      // Each hatch is a line through an 8x8 cell: its top row, its left column, the diagonal
      // falling to the right or the one rising to the right. The crosses combine two of them.
      const bool h = py == 0, v = px == 0, f = px == py, b = px + py == 7;
      switch (brush.hatch) {
        case HS_HORIZONTAL: on = h; break;
        case HS_VERTICAL: on = v; break;
        case HS_FDIAGONAL: on = f; break;
        case HS_BDIAGONAL: on = b; break;
        case HS_CROSS: on = h || v; break;
        case HS_DIAGCROSS: on = f || b; break;
        default: break;
      }
      if (on) {
        raw = surface.FromColor(dc.Resolve(brush.color));
        return true;
      }
      // Gaps between hatch lines are painted only in opaque mode. Otherwise raw stays unset, and
      // the caller must not use it after a false result.
      if (dc.st.bkMode == OPAQUE) {
        raw = surface.FromColor(dc.Resolve(dc.st.bk));
        return true;
      }
      return false;
    }
    case BS_PATTERN:
      // A monochrome pattern picks its colours at drawing time, so one brush follows later changes
      // of the context's text and background colours. Coloured patterns were stored as RGB and
      // need no Resolve.
      if (brush.monoPattern)
        raw = surface.FromColor(dc.Resolve(brush.patternBits[py][px] ? dc.st.bk : dc.st.text));
      else
        raw = surface.FromColor(brush.pattern[py][px]);
      return true;
    default: return false;
  }
}

}  // namespace kxgdi

using namespace kxgdi;

// ---- stock objects ------------------------------------------------------------------

namespace {

struct Stock {
  // Indexed by the stock object numbers; a number that has no object keeps its null handle.
  void* handles[DEFAULT_GUI_FONT + 1] = {};
  HBITMAP defaultBitmap = nullptr;
};

std::shared_ptr<Font> MakeFont(const LOGFONTA& lf) {
  auto f = std::make_shared<Font>();
  f->lf = lf;
  return f;
}

LOGFONTA StockLogFont(LONG height, const char* face, LONG weight, BYTE pitch) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = pitch;
  // The structure was zeroed and at most LF_FACESIZE - 1 characters are copied, so the name always
  // ends in a zero.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// Builds the whole set on first use, with other threads waiting until it is complete. Nothing
// inside the initializer may call TheStock again, because call_once would wait for itself.
Stock& TheStock() {
  static Stock stock;
  static std::once_flag once;
  std::call_once(once, [] {
    auto add = [](int index, std::shared_ptr<Object> o) {
      // Marked before registering, so no handle in the table ever leads to a stock object that
      // DeleteObject would remove.
      o->stock = true;
      stock.handles[index] = Register(std::move(o));
    };
    const BYTE greys[5] = {255, 192, 128, 64, 0};
    // The loop variable is both the stock number and the index into greys, which relies on the
    // five brushes being numbered from 0 in order of falling brightness.
    for (int i = WHITE_BRUSH; i <= BLACK_BRUSH; ++i) {
      auto b = std::make_shared<Brush>();
      b->color = RGB(greys[i], greys[i], greys[i]);
      add(i, b);
    }
    auto nb = std::make_shared<Brush>();
    nb->style = BS_NULL;
    add(NULL_BRUSH, nb);
    auto wp = std::make_shared<Pen>();
    wp->color = RGB(255, 255, 255);
    add(WHITE_PEN, wp);
    // A default Pen is already solid, black and one pixel wide.
    add(BLACK_PEN, std::make_shared<Pen>());
    auto np = std::make_shared<Pen>();
    np->style = PS_NULL;
    add(NULL_PEN, np);
    add(OEM_FIXED_FONT, MakeFont(StockLogFont(-12, "DejaVu Sans Mono", FW_NORMAL, FIXED_PITCH | FF_MODERN)));
    add(ANSI_FIXED_FONT, MakeFont(StockLogFont(-12, "DejaVu Sans Mono", FW_NORMAL, FIXED_PITCH | FF_MODERN)));
    add(ANSI_VAR_FONT, MakeFont(StockLogFont(-11, "MS Sans Serif", FW_NORMAL, VARIABLE_PITCH | FF_SWISS)));
    add(SYSTEM_FONT, MakeFont(StockLogFont(16, "System", FW_BOLD, VARIABLE_PITCH | FF_SWISS)));
    add(DEVICE_DEFAULT_FONT, MakeFont(StockLogFont(16, "System", FW_NORMAL, VARIABLE_PITCH | FF_SWISS)));
    add(SYSTEM_FIXED_FONT, MakeFont(StockLogFont(16, "DejaVu Sans Mono", FW_NORMAL, FIXED_PITCH | FF_MODERN)));
    add(DEFAULT_GUI_FONT, MakeFont(StockLogFont(-11, "MS Shell Dlg", FW_NORMAL, VARIABLE_PITCH | FF_SWISS)));
    // The default palette: the twenty static colours.
    auto pal = std::make_shared<Palette>();
    static const BYTE sys[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                    {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                    {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (const auto& e : sys) pal->entries.push_back({e[0], e[1], e[2], 0});
    add(DEFAULT_PALETTE, pal);
    auto bm = std::make_shared<Bitmap>();
    AllocateBitmap(*bm, 1, 1, 1, true, false);
    // Does not go through add, since it has no stock number, so the flag is set by hand.
    bm->stock = true;
    stock.defaultBitmap = static_cast<HBITMAP>(Register(bm));
  });
  return stock;
}

}  // namespace

HBITMAP kxgdi::DefaultBitmap() { return TheStock().defaultBitmap; }

HGDIOBJ GetStockObject(int index) {
  // The upper bound is the last slot of the handle array.
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  return TheStock().handles[index];
}

BOOL DeleteObject(HGDIOBJ handle) {
  // This reference keeps the object alive until the function returns, even after Unregister has
  // dropped the table's share.
  auto o = Lookup(handle);
  if (!o || o->kind == Kind::Dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;  // stock objects stay
  // A bitmap selected into a context is refused, and the last error is left as it was.
  if (o->kind == Kind::Bitmap && static_cast<Bitmap&>(*o).selections > 0) return FALSE;
  // Pens, brushes, fonts and palettes still selected stay alive for their contexts.
  Unregister(handle);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ handle) {
  auto o = Lookup(handle);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Palette: return OBJ_PAL;
    case Kind::Region: return OBJ_REGION;
    // Only memory contexts are told apart; window and printer contexts both report OBJ_DC.
    case Kind::Dc: return static_cast<Dc&>(*o).memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

namespace {

// A null buffer asks for the size needed. Otherwise the copy is cut to the buffer: 4 bytes offered
// for a 16-byte RECT receive just its left edge, and 4 is returned.
int CopyOut(const void* src, int size, int bytes, LPVOID buffer) {
  if (!buffer) return size;
  const int n = std::min(size, bytes);
  if (n <= 0) return 0;
  std::memcpy(buffer, src, static_cast<size_t>(n));
  return n;
}

}  // namespace

int GetObject(HGDIOBJ handle, int bytes, LPVOID buffer) {
  auto o = Lookup(handle);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (o->kind) {
    case Kind::Pen: {
      const Pen& p = static_cast<Pen&>(*o);
      // Only the dash style is reported, without type, caps and joins. A pen created with PS_DASH
      // and width 3 therefore reads back as PS_SOLID.
      LOGPEN lp{static_cast<UINT>(p.Dash()), POINT{p.width, 0}, p.color};
      return CopyOut(&lp, sizeof lp, bytes, buffer);
    }
    case Kind::Brush: {
      const Brush& b = static_cast<Brush&>(*o);
      LOGBRUSH lb{static_cast<UINT>(b.style), b.color, static_cast<ULONG_PTR>(b.hatch)};
      return CopyOut(&lb, sizeof lb, bytes, buffer);
    }
    case Kind::Font: return CopyOut(&static_cast<Font&>(*o).lf, sizeof(LOGFONTA), bytes, buffer);
    case Kind::Palette: {
      // For a palette the answer is the number of entries, not the entries themselves; those come
      // from GetPaletteEntries.
      const WORD n = static_cast<WORD>(static_cast<Palette&>(*o).entries.size());
      return CopyOut(&n, sizeof n, bytes, buffer);
    }
    case Kind::Bitmap: {
      const Bitmap& b = static_cast<Bitmap&>(*o);
      DIBSECTION ds{};
      ds.dsBm.bmType = 0;
      ds.dsBm.bmWidth = b.width;
      ds.dsBm.bmHeight = b.height;
      // Device-dependent bitmaps report rows rounded up to 16 bits, whatever the stride in memory:
      // 10 pixels of 1 bit give (10 + 15) / 16 * 2 = 2 bytes. DIB sections report the true stride,
      // as the caller can walk their bits.
      ds.dsBm.bmWidthBytes = b.dib ? b.stride : static_cast<LONG>(((b.width * b.bpp + 15) / 16) * 2);
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(b.bpp);
      ds.dsBm.bmBits = b.dib ? b.bits : nullptr;
      // A DIB section also falls back to the plain BITMAP when the buffer cannot hold a whole
      // DIBSECTION, so callers that know only the short structure still work.
      if (!b.dib || (buffer && bytes < static_cast<int>(sizeof(DIBSECTION))))
        return CopyOut(&ds.dsBm, sizeof(BITMAP), bytes, buffer);
      if (!buffer) return sizeof(DIBSECTION);
      BITMAPINFOHEADER& h = ds.dsBmih;
      h.biSize = sizeof(BITMAPINFOHEADER);
      h.biWidth = b.width;
      // A negative height is the DIB convention for rows stored from the top down.
      h.biHeight = b.topDown ? -b.height : b.height;
      h.biPlanes = 1;
      h.biBitCount = static_cast<WORD>(b.bpp);
      h.biCompression = b.compression;
      h.biSizeImage = static_cast<DWORD>(b.stride) * static_cast<DWORD>(b.height);
      h.biClrUsed = b.bpp <= 8 ? static_cast<DWORD>(b.colors.size()) : 0;
      std::memcpy(ds.dsBitfields, b.masks, sizeof ds.dsBitfields);
      return CopyOut(&ds, sizeof ds, bytes, buffer);
    }
    case Kind::Region: return CopyOut(&static_cast<Region&>(*o).rect, sizeof(RECT), bytes, buffer);
    case Kind::Dc: break;
  }
  return 0;
}

// ---- pens and brushes -----------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<Pen>();
  // Zero and negative widths mean a one-pixel pen.
  p->width = width < 1 ? 1 : width;
  // Wide pens are geometric with round caps and joins; styled wide pens draw solid.
  if (p->width > 1) {
    // PS_NULL and PS_INSIDEFRAME fall outside this range and keep their style at any width.
    if (style >= PS_DASH && style <= PS_DASHDOTDOT) style = PS_SOLID;
    p->style = static_cast<UINT>(PS_GEOMETRIC | style);
  } else {
    p->style = static_cast<UINT>(style);
  }
  p->color = color;
  return static_cast<HPEN>(Register(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD count, const DWORD* dashes) {
  if (!brush) return nullptr;
  const int dash = static_cast<int>(style & PS_STYLE_MASK);
  const bool geometric = (style & PS_TYPE_MASK) == static_cast<DWORD>(PS_GEOMETRIC);
  // A cosmetic pen must be exactly one unit wide; other widths need PS_GEOMETRIC.
  if (dash > PS_ALTERNATE || (!geometric && width != 1)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Dash lengths must come with PS_USERSTYLE and only with it, from 1 to 16 of them.
  if ((dash == PS_USERSTYLE) != (count > 0) || (count > 0 && !dashes) || count > 16) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<Pen>();
  p->style = style;
  p->width = static_cast<int>(width < 1 ? 1 : width);
  p->color = brush->lbStyle == static_cast<UINT>(BS_NULL) ? 0 : brush->lbColor;
  // A null brush makes an invisible pen: the dash style is replaced by PS_NULL while the type, cap
  // and join bits stay.
  if (brush->lbStyle == static_cast<UINT>(BS_NULL)) p->style = (style & ~static_cast<DWORD>(PS_STYLE_MASK)) | PS_NULL;
  // Copied, so the caller's array need not outlive the call. With a count of 0 the range is empty,
  // even for a null pointer.
  p->dashes.assign(dashes, dashes + count);
  return static_cast<HPEN>(Register(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->color = color;
  return static_cast<HBRUSH>(Register(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  // Within these bounds lie the hatches that BrushPixel can draw.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<Brush>();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color;
  return static_cast<HBRUSH>(Register(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto bm = LookupBitmap(bitmap);
  if (!bm) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto b = std::make_shared<Brush>();
  b->style = BS_PATTERN;
  b->monoPattern = bm->MonoDdb();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Takes a snapshot of 8x8 pixels, so later changes to the bitmap do not reach the brush. A
      // smaller bitmap is repeated, so a width of 3 gives columns 0, 1, 2, 0, 1, 2, 0, 1; of a
      // larger one only the top-left corner is used.
      const uint32_t raw = bm->Get(x % bm->width, y % bm->height);
      // Both forms are stored, and monoPattern decides which one BrushPixel reads.
      b->patternBits[y][x] = raw != 0;
      b->pattern[y][x] = bm->ToColor(raw);
    }
  }
  return static_cast<HBRUSH>(Register(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_NULL: {
      auto b = std::make_shared<Brush>();
      b->style = BS_NULL;
      return static_cast<HBRUSH>(Register(b));
    }
    // For this style lbHatch carries a bitmap handle instead of a hatch number.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

// ---- fonts ----------------------------------------------------------------------------

HFONT CreateFontIndirect(const LOGFONTA* font) {
  if (!font) return nullptr;
  auto f = std::make_shared<Font>();
  f->lf = *font;
  // The caller's name may fill the whole array without a terminator, so the last character is
  // given up for one.
  f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  return static_cast<HFONT>(Register(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Compared with zero before narrowing: a plain cast would turn 256 into 0 and lose the flag.
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// ---- palettes -------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<Palette>();
  // The entries follow the header in memory, and the caller must supply as many as palNumEntries
  // says.
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return static_cast<HPALETTE>(Register(p));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  auto p = LookupAs<Palette>(palette, Kind::Palette);
  if (!p) return 0;
  const UINT n = static_cast<UINT>(p->entries.size());
  // A null buffer asks for the total count, whatever start is.
  if (!entries) return n;
  if (start >= n) return 0;
  // The check above keeps the unsigned subtraction from wrapping. With 20 entries, start 18 and
  // count 5, two are copied and 2 is returned.
  const UINT k = std::min(count, n - start);
  std::copy_n(p->entries.begin() + start, k, entries);
  return k;
}

// Uses the same squared distance as Bitmap::FromColor, and again the lowest index wins a tie. The
// top byte of the colour is ignored.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  auto p = LookupAs<Palette>(palette, Kind::Palette);
  if (!p) return CLR_INVALID;
  UINT best = 0;
  long bestDist = -1;
  for (size_t i = 0; i < p->entries.size(); ++i) {
    const auto& e = p->entries[i];
    const long dr = long(e.peRed) - GetRValue(color), dg = long(e.peGreen) - GetGValue(color),
               db = long(e.peBlue) - GetBValue(color);
    const long d = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}

// ---- regions --------------------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto r = std::make_shared<Region>();
  // Corners may come in any order. Sorting them keeps left <= right and top <= bottom, which
  // GetRgnBox relies on to tell an empty region.
  r->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  return static_cast<HRGN>(Register(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int GetRgnBox(HRGN region, LPRECT box) {
  auto r = LookupAs<Region>(region, Kind::Region);
  if (!r || !box) return ERROR;
  *box = r->rect;
  // The box is written for an empty region too. Zero width or zero height is enough to count as
  // empty.
  return (r->rect.right > r->rect.left && r->rect.bottom > r->rect.top) ? SIMPLEREGION : NULLREGION;
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto r = LookupAs<Region>(region, Kind::Region);
  if (!r) return FALSE;
  // Edges are not sorted here as in CreateRectRgn: left 10 with right 5 stores the empty rectangle
  // at 0, 0.
  r->rect = (right > left && bottom > top) ? RECT{left, top, right, bottom} : RECT{0, 0, 0, 0};
  return TRUE;
}
