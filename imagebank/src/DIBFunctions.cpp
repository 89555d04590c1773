// DIB creation, inspection and conversion in movable global memory.
#include <imagebank/DIBFunctions.h>

#include <cstring>
#include <vector>

namespace {

// Both header layouts begin with their own size in bytes, so the first DWORD tells them apart: 40
// selects BITMAPINFOHEADER, and other values are read through BITMAPCOREHEADER. These three
// helpers dereference the pointer unchecked, so callers must rule out null first.
bool IsInfoHeader(const void* h) { return *static_cast<const DWORD*>(h) == 40; }
DWORD HeaderSize(const void* h) { return IsInfoHeader(h) ? 40 : *static_cast<const DWORD*>(h); }
WORD BitCountOf(const void* h) {
  return IsInfoHeader(h) ? static_cast<const BITMAPINFOHEADER*>(h)->biBitCount
                         : static_cast<const BITMAPCOREHEADER*>(h)->bcBitCount;
}

// Locks a block for the scope.
class Locked {
 public:
  explicit Locked(HGLOBAL h) : h_(h), p_(h ? static_cast<unsigned char*>(GlobalLock(h)) : nullptr) {}
  ~Locked() {
    if (p_) GlobalUnlock(h_);
  }
  unsigned char* get() const { return p_; }
  // A copy would unlock the same block a second time and upset the lock count, so copying is ruled
  // out.
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  HGLOBAL h_;
  unsigned char* p_;
};

// Rounds a depth up to the next one that CreateDIB can build: 2 becomes 4, 5 becomes 8 and 16
// becomes 24. Depths above 24 drop to 4, so a caller with deeper data must choose its depth before
// coming here.
WORD NormaliseBitCount(int bits) {
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  if (bits <= 24) return 24;
  return 4;
}

// Colour table of a new DIB: copied from the palette DIB, else a grey ramp.
void FillColorTable(HGLOBAL dib, int bits, HGLOBAL paletteDib) {
  // Above 8 bits there is no colour table, and the bytes at offset 40 are already pixels, so
  // writing entries there would overwrite the image.
  if (bits >= 9) return;
  if (paletteDib && CopyDIBColorTable(dib, paletteDib)) return;
  Locked l(dib);
  if (!l.get()) return;
  RGBQUAD* table = reinterpret_cast<RGBQUAD*>(l.get() + 40);
  const int entries = 1 << bits;
  for (int i = 0; i < entries; ++i) {
    // The step spreads the entries over the grey range: 8 bits give 256 entries and step 1, so
    // entry 200 is grey 200, while 4 bits would give step 16 and end at 240.
    const BYTE v = static_cast<BYTE>((i * (256 / entries)) % 256);
    table[i] = RGBQUAD{v, v, v, 0};
  }
}

}  // namespace

DWORD ReadDIBWidth(const void* header) {
  if (!header) return 0;
  return IsInfoHeader(header) ? static_cast<DWORD>(static_cast<const BITMAPINFOHEADER*>(header)->biWidth)
                              : static_cast<const BITMAPCOREHEADER*>(header)->bcWidth;
}

// A top-down DIB stores a negative biHeight, and the cast keeps its bit pattern: -100 is returned
// as 4294967196. A caller that needs the sign must convert back to LONG.
DWORD ReadDIBHeight(const void* header) {
  if (!header) return 0;
  return IsInfoHeader(header) ? static_cast<DWORD>(static_cast<const BITMAPINFOHEADER*>(header)->biHeight)
                              : static_cast<const BITMAPCOREHEADER*>(header)->bcHeight;
}

WORD CountDIBColors(const void* header) {
  if (!header) return 0;
  if (IsInfoHeader(header)) {
    const DWORD used = static_cast<const BITMAPINFOHEADER*>(header)->biClrUsed;
    // A non-zero biClrUsed takes precedence over the depth, so an 8-bit DIB that declares 16
    // colours has a table of 16 entries and its pixels start that much earlier. Core headers have
    // no such field and go by depth alone.
    if (used) return static_cast<WORD>(used);
  }
  switch (BitCountOf(header)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

DWORD DIBColorTableBytes(const void* header) {
  if (!header) return 0;
  // Info headers are followed by four-byte RGBQUAD entries, core headers by three-byte RGBTRIPLE
  // entries. A full 8-bit table therefore takes 1024 or 768 bytes.
  return CountDIBColors(header) * (IsInfoHeader(header) ? 4u : 3u);
}

unsigned char* LocateDIBBits(void* header) {
  if (!header) return nullptr;
  // Pixels follow the header and table directly: an 8-bit info DIB with a full table has them at
  // 40 + 1024 = 1064, a 24-bit one without a table at 40. The header's size, depth and biClrUsed
  // must be set before this is called, as the offset is worked out from them.
  return static_cast<unsigned char*>(header) + HeaderSize(header) + DIBColorTableBytes(header);
}

// On success the block stays locked, because the returned pointer is valid only while it is. The
// caller owes one GlobalUnlock on the same handle.
unsigned char* LockAndLocateDIBBits(HGLOBAL dib) {
  if (!dib) return nullptr;
  void* p = GlobalLock(dib);
  return p ? LocateDIBBits(p) : nullptr;
}

bool CopyDIBColorTable(HGLOBAL destination, HGLOBAL source) {
  if (!destination || !source) return false;
  Locked d(destination), s(source);
  if (!d.get() || !s.get()) return false;
  const void* sh = s.get();
  DWORD count = IsInfoHeader(sh) ? static_cast<const BITMAPINFOHEADER*>(sh)->biClrUsed : 0;
  const WORD bits = BitCountOf(sh);
  if (count == 0 && bits <= 8) count = 1u << bits;
  // The destination's table must have room: its own colour count bounds the copy.
  const DWORD room = CountDIBColors(d.get());
  if (count > room) count = room;
  const unsigned char* src = s.get() + HeaderSize(sh);
  // The destination is written as an info DIB, with its table at offset 40 and four bytes per
  // entry, so its header must already be in place. Only the source may use either layout;
  // three-byte entries are widened with a zero reserved byte.
  RGBQUAD* dst = reinterpret_cast<RGBQUAD*>(d.get() + 40);
  for (DWORD i = 0; i < count; ++i) {
    if (IsInfoHeader(sh))
      std::memcpy(&dst[i], src + 4 * i, 4);
    else
      dst[i] = RGBQUAD{src[3 * i], src[3 * i + 1], src[3 * i + 2], 0};
  }
  return true;
}

HPALETTE MakePaletteFromDIB(HGLOBAL dib) {
  Locked l(dib);
  if (!l.get()) return nullptr;
  const WORD n = CountDIBColors(l.get());
  // A DIB without a colour table, such as a plain 24-bit one, yields no palette. ChangeDIBFormat
  // depends on this result and fails for such input.
  if (n == 0) return nullptr;
  // LOGPALETTE already contains one entry, so the buffer has room for one more than n.
  // CreatePalette builds its own object from it, so the vector can go when the function returns.
  std::vector<unsigned char> mem(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
  LOGPALETTE* pal = reinterpret_cast<LOGPALETTE*>(mem.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = n;
  const bool info = IsInfoHeader(l.get());
  const unsigned char* table = l.get() + HeaderSize(l.get());
  for (WORD i = 0; i < n; ++i) {
    const unsigned char* e = table + i * (info ? 4 : 3);
    // DIB tables store blue, green, red, while PALETTEENTRY starts with red, hence the reversed
    // indexes.
    pal->palPalEntry[i] = PALETTEENTRY{e[2], e[1], e[0], 0};
  }
  return CreatePalette(pal);
}

int CountDeviceColors(HDC dc) {
  const int bits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
  // One plane of 8 bits gives 256. The mask keeps the shift count within 0 to 31, since shifting a
  // 32-bit value by 32 or more is undefined in C++.
  return static_cast<int>(1u << (bits & 31));
}

HGLOBAL CreateDIB(DWORD width, DWORD height, WORD bitCount) {
  const WORD bits = NormaliseBitCount(bitCount);
  const int64_t table = bits <= 8 ? (int64_t{1} << bits) * 4 : 0;
  // Computed in 64 bits so that a large height times the row size does not wrap before the limit
  // below is tested.
  const int64_t size = 40 + table + static_cast<int64_t>(height) * DIBRowBytes(width, bits);
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || size > (int64_t{1} << 40)) return nullptr;
  // GHND makes the block movable and zero-filled. The header fields not set below rely on this:
  // biClrUsed stays 0, so CountDIBColors goes by depth and matches the table size reserved here.
  // The caller owns the handle and releases it with GlobalFree.
  HGLOBAL h = GlobalAlloc(GHND, static_cast<SIZE_T>(size));
  if (!h) return nullptr;
  Locked l(h);
  if (!l.get()) {
    GlobalFree(h);
    return nullptr;
  }
  BITMAPINFOHEADER* hd = reinterpret_cast<BITMAPINFOHEADER*>(l.get());
  hd->biSize = 40;
  hd->biWidth = static_cast<LONG>(width);
  hd->biHeight = static_cast<LONG>(height);
  hd->biPlanes = 1;
  hd->biBitCount = bits;
  hd->biCompression = BI_RGB;
  return h;
}

HGLOBAL o_HRawToHDIB(int width, int height, const unsigned char* pixels, int bitCount, HGLOBAL paletteDib,
                     int bottomUp) {
  if (!pixels || width <= 0 || height <= 0 || (bitCount != 8 && bitCount != 24)) return nullptr;
  HGLOBAL dib = CreateDIB(static_cast<DWORD>(width), static_cast<DWORD>(height), static_cast<WORD>(bitCount));
  if (!dib) return nullptr;
  FillColorTable(dib, bitCount, paletteDib);
  Locked l(dib);
  unsigned char* bits = l.get() ? LocateDIBBits(l.get()) : nullptr;
  if (!bits) {
    GlobalFree(dib);
    return nullptr;
  }
  const int bpp = bitCount / 8;
  // Source rows are packed without gaps, while DIB rows are padded to a multiple of four bytes, so
  // the two strides differ: 5 pixels at 24 bits are 15 bytes in the source and 16 in the DIB. Only
  // the source length is copied, and the padding keeps its zeros.
  const int64_t src = static_cast<int64_t>(width) * bpp, dst = DIBRowBytes(width, bitCount);
  for (int i = 0; i < height; ++i) {
    const unsigned char* s = pixels + i * src;
    // With a positive biHeight the first row in memory is the bottom of the picture. Top-down
    // input is therefore flipped: with height 3, source row 0 lands in DIB row 2. Its 24-bit
    // pixels also have their first and third bytes swapped below, whereas bottom-up pixels are
    // copied as they come and must already be in blue, green, red order.
    unsigned char* d = bits + (bottomUp ? i : height - 1 - i) * dst;
    std::memcpy(d, s, static_cast<size_t>(src));
    if (!bottomUp && bpp == 3)
      for (int x = 0; x < width; ++x) std::swap(d[3 * x], d[3 * x + 2]);
  }
  return dib;
}

HGLOBAL o_HRawToHDIB(int blankRows, int sideMargin, int sourceWidth, [[maybe_unused]] int unused, int dibWidth,
                     int dibHeight, const unsigned char* pixels, int bitCount, HGLOBAL paletteDib, int bottomUp) {
  if (dibWidth <= 0 || dibHeight <= 0 || (bitCount != 8 && bitCount != 24)) return nullptr;
  const int bpp = bitCount / 8;
  // The source rows must fit the DIB rows beside their margins.
  if (sourceWidth < 0 || sideMargin < 0 || blankRows < 0 || static_cast<int64_t>(sourceWidth) + 2 * sideMargin > dibWidth)
    return nullptr;
  HGLOBAL dib = CreateDIB(static_cast<DWORD>(dibWidth), static_cast<DWORD>(dibHeight), static_cast<WORD>(bitCount));
  if (!dib) return nullptr;
  FillColorTable(dib, bitCount, paletteDib);
  // Null pixels are not an error here, unlike in the other overload: the caller gets a zero-filled
  // image with its colour table in place.
  if (!bottomUp || !pixels) return dib;
  Locked l(dib);
  unsigned char* bits = l.get() ? LocateDIBBits(l.get()) : nullptr;
  if (!bits) {
    GlobalFree(dib);
    return nullptr;
  }
  const int64_t dst = DIBRowBytes(dibWidth, bitCount), src = static_cast<int64_t>(sourceWidth) * bpp;
  // Counts source rows separately from DIB rows, so a DIB row left blank does not use up a row of
  // the source.
  int64_t consumed = 0;
  for (int i = 0; i < dibHeight; ++i) {
    unsigned char* d = bits + i * dst;
    if (sideMargin != 0) {
      // The margin is given in pixels: 2 at 24 bits moves the row 6 bytes to the right. The check
      // at the top keeps margin, row and opposite margin within the DIB's width.
      std::memcpy(d + static_cast<int64_t>(sideMargin) * bpp, pixels + consumed * src, static_cast<size_t>(src));
      ++consumed;
    } else if (i > blankRows && i <= dibHeight - blankRows - 1) {
      std::memcpy(d, pixels + consumed * src, static_cast<size_t>(src));
      ++consumed;
    }
  }
  return dib;
}

// Works in two passes because the image size, above all for RLE, is not known beforehand. A block
// for header and table goes to GetDIBits without a pixel buffer, which makes it fill in the
// header, and the block is then grown by biSizeImage. The pixels are still zero on return; the
// callers fetch them with a second GetDIBits.
HGLOBAL AllocateDIBForBitmap(const BITMAPINFOHEADER& header, HBITMAP bitmap) {
  const DWORD table = DIBColorTableBytes(&header);
  HGLOBAL h = GlobalAlloc(GHND, 40 + table);
  if (!h) return nullptr;
  HDC screen = GetDC(nullptr);
  {
    Locked l(h);
    if (!l.get() || !screen) {
      if (screen) ReleaseDC(nullptr, screen);
      GlobalFree(h);
      return nullptr;
    }
    std::memcpy(l.get(), &header, 40);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(header.biHeight), nullptr, reinterpret_cast<BITMAPINFO*>(l.get()),
              DIB_RGB_COLORS);
  }
  ReleaseDC(nullptr, screen);
  // The header is copied out because the lock has to end before the block is resized, and the new
  // size is computed from these fields.
  BITMAPINFOHEADER filled{};
  {
    Locked l(h);
    std::memcpy(&filled, l.get(), 40);
    if (filled.biSizeImage == 0) {
      filled.biSizeImage = static_cast<DWORD>(DIBRowBytes(filled.biWidth, filled.biBitCount) * std::abs(filled.biHeight));
      reinterpret_cast<BITMAPINFOHEADER*>(l.get())->biSizeImage = filled.biSizeImage;
    }
  }
  // Resizing may move the block and return another handle, so only the new one is used afterwards.
  // On failure the old block remains allocated and has to be freed here.
  HGLOBAL grown = GlobalReAlloc(h, 40 + DIBColorTableBytes(&filled) + filled.biSizeImage, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!grown) {
    GlobalFree(h);
    return nullptr;
  }
  return grown;
}

HGLOBAL ChangeBitmapFormat(HBITMAP bitmap, WORD bitCount, DWORD compression, HPALETTE palette) {
  if (!bitmap) return nullptr;
  WORD bits = bitCount;
  // A depth of 0 lets the compression decide: BI_RLE4 means 4 and BI_RLE8 means 8. BI_RGB implies
  // no depth and is refused.
  if (bits == 0) {
    if (compression == BI_RLE4)
      bits = 4;
    else if (compression == BI_RLE8)
      bits = 8;
    else
      return nullptr;
  } else if (!((bits == 1 && compression == BI_RGB) || (bits == 4 && (compression == BI_RGB || compression == BI_RLE4)) ||
               (bits == 8 && (compression == BI_RGB || compression == BI_RLE8)) ||
               (bits == 16 && (compression == BI_RGB || compression == BI_RLE8)) || (bits == 24 && compression == BI_RGB))) {
    return nullptr;
  }
  if (!palette) return nullptr;  // the bits cannot be read without a palette
  BITMAP bm{};
  if (!GetObject(bitmap, sizeof bm, &bm)) return nullptr;
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = bm.bmWidth;
  h.biHeight = bm.bmHeight;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = compression;
  HGLOBAL dib = AllocateDIBForBitmap(h, bitmap);
  if (!dib) return nullptr;
  HDC screen = GetDC(nullptr);
  // The palette has to be selected and realized before GetDIBits, which uses the DC's palette for
  // the colours of a palette device. The old one is put back before the DC is released, so the
  // caller can delete its palette afterwards.
  HPALETTE old = SelectPalette(screen, palette, FALSE);
  RealizePalette(screen);
  bool ok = false;
  {
    Locked l(dib);
    if (l.get())
      ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), LocateDIBBits(l.get()),
                     reinterpret_cast<BITMAPINFO*>(l.get()), DIB_RGB_COLORS) != 0;
  }
  if (old) SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
  if (!ok) {
    GlobalFree(dib);
    return nullptr;
  }
  return dib;
}

HGLOBAL BitmapToDIB(HBITMAP bitmap, HPALETTE palette) {
  if (!bitmap) return nullptr;
  BITMAP bm{};
  if (!GetObject(bitmap, sizeof bm, &bm)) return nullptr;
  // The default palette is a stock object, so nothing here needs to delete it.
  if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  // Deeper device bitmaps become 24-bit DIBs (never the 4-bit fallback of CreateDIB).
  const int deviceBits = bm.bmPlanes * bm.bmBitsPixel;
  const WORD bits = deviceBits > 8 ? 24 : NormaliseBitCount(deviceBits);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = bm.bmWidth;
  h.biHeight = bm.bmHeight;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  HPALETTE old = palette ? SelectPalette(screen, palette, FALSE) : nullptr;
  RealizePalette(screen);
  HGLOBAL dib = AllocateDIBForBitmap(h, bitmap);
  bool ok = false;
  if (dib) {
    Locked l(dib);
    if (l.get())
      ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), LocateDIBBits(l.get()),
                     reinterpret_cast<BITMAPINFO*>(l.get()), DIB_RGB_COLORS) != 0;
  }
  if (old) SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
  if (!ok && dib) {
    GlobalFree(dib);
    dib = nullptr;
  }
  return dib;
}

// Creates a device bitmap that the caller must release with DeleteObject; the DIB is only read and
// stays the caller's. The lock has to last through CreateDIBitmap, which takes header, table and
// pixels straight from the block. A null handle ends at the first check.
HBITMAP DIBToBitmap(HGLOBAL dib, HPALETTE palette) {
  Locked l(dib);
  if (!l.get()) return nullptr;
  HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  HPALETTE old = palette ? SelectPalette(screen, palette, FALSE) : nullptr;
  RealizePalette(screen);
  HBITMAP bm = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(l.get()), CBM_INIT, LocateDIBBits(l.get()),
                              reinterpret_cast<const BITMAPINFO*>(l.get()), DIB_RGB_COLORS);
  if (old) SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
  return bm;
}

// Converts by way of a device bitmap: DIBToBitmap draws the source with its own palette, and
// ChangeBitmapFormat reads it back in the new format. The source DIB is neither changed nor freed,
// so on success the caller holds two blocks.
HGLOBAL ChangeDIBFormat(HGLOBAL dib, WORD bitCount, DWORD compression) {
  if (!dib) return nullptr;
  WORD current = 0;
  {
    Locked l(dib);
    if (!l.get()) return nullptr;
    current = BitCountOf(l.get());
  }
  WORD bits = bitCount;
  if (bits == 0) {
    if ((compression == BI_RLE4 && current != 4) || (compression == BI_RLE8 && current != 8)) return nullptr;
    // The current depth is passed on explicitly because ChangeBitmapFormat refuses 0 with BI_RGB.
    // For RLE the source must already match: BI_RLE8 with depth 0 on a 4-bit DIB returns null.
    bits = current;
  } else if (!((bits == 1 && compression == BI_RGB) || (bits == 4 && (compression == BI_RGB || compression == BI_RLE4)) ||
               (bits == 8 && (compression == BI_RGB || compression == BI_RLE8)) || (bits == 24 && compression == BI_RGB))) {
    return nullptr;
  }
  HPALETTE pal = MakePaletteFromDIB(dib);
  if (!pal) return nullptr;
  HBITMAP bm = DIBToBitmap(dib, pal);
  HGLOBAL out = bm ? ChangeBitmapFormat(bm, bits, compression, pal) : nullptr;
  if (bm) DeleteObject(bm);
  // Deleted only now because both conversions select it; each has restored the DC's former palette
  // by this point.
  DeleteObject(pal);
  return out;
}

HPALETTE GetSystemPalette() {
  HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  const int n = CountDeviceColors(screen);
  // An 8-bit display gives 256 entries, while a 24-bit one gives 16777216 and gets no palette.
  if (n <= 0 || n > 65536) {
    ReleaseDC(nullptr, screen);
    return nullptr;
  }
  std::vector<unsigned char> mem(sizeof(LOGPALETTE) + static_cast<size_t>(n) * sizeof(PALETTEENTRY));
  LOGPALETTE* pal = reinterpret_cast<LOGPALETTE*>(mem.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = static_cast<WORD>(n);
  GetSystemPaletteEntries(screen, 0, static_cast<UINT>(n), pal->palPalEntry);
  ReleaseDC(nullptr, screen);
  return CreatePalette(pal);
}
