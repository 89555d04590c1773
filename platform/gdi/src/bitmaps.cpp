// Bitmaps: device-dependent bitmaps, DIB sections, conversion to and from packed DIBs,
// and bitmap resources.
#include "dib.h"

#include <win32/errors.h>
#include <win32/resources.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <unordered_map>
#include <utility>

using namespace kxgdi;

namespace {

// Rounds up to the next depth the bitmaps can hold, so no requested bit is lost up to 32: 5
// becomes 8, 0 becomes 1, and everything above 24 becomes 32.
int RoundBpp(UINT bpp) {
  if (bpp <= 1) return 1;
  if (bpp <= 4) return 4;
  if (bpp <= 8) return 8;
  if (bpp <= 16) return 16;
  if (bpp <= 24) return 24;
  return 32;
}

HBITMAP RegisterBitmap(std::shared_ptr<Bitmap> b) { return static_cast<HBITMAP>(Register(std::move(b))); }

// The colour table a DIB of `bpp` bits gets from a bitmap of another format: black and
// white, the sixteen standard colours, or a 6x6x6 colour cube followed by 40 greys.
std::vector<RGBQUAD> TableFor(int bpp) {
  if (bpp != 8) return DefaultColors(bpp);
  std::vector<RGBQUAD> t;
  // Blue changes fastest, so a cube colour sits at r * 36 + g * 6 + b: levels 1, 2, 3 give entry
  // 51 with red 51, green 102, blue 153. The 216 cube colours and 40 greys fill the 256 entries
  // exactly.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) t.push_back(RGBQUAD{BYTE(51 * b), BYTE(51 * g), BYTE(51 * r), 0});
  for (int i = 0; i < 40; ++i) {
    // Adding 19, half of 39, rounds to the nearest grey: i = 1 gives 274 / 39 = 7, and the ends
    // come out as exactly 0 and 255.
    const BYTE v = static_cast<BYTE>((i * 255 + 19) / 39);
    t.push_back(RGBQUAD{v, v, v, 0});
  }
  return t;
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  if (width < 0 || height < 0 || planes == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An empty size is no error: the caller gets the shared default bitmap, which SetBitmapBits and
  // SetDIBits refuse to change if it is marked as stock.
  if (width == 0 || height == 0) return static_cast<HBITMAP>(DefaultBitmap());
  auto b = std::make_shared<Bitmap>();
  // Planes and bits are folded into one depth, so 4 planes of 1 bit become a 4-bit bitmap.
  if (!AllocateBitmap(*b, width, height, RoundBpp(planes * bitCount), true, false)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HBITMAP h = RegisterBitmap(b);
  // The caller's rows are padded to 2 bytes, the same formula SetBitmapBits uses, so the size
  // covers every row. Width 3 at 24 bits: (72 + 15) / 16 = 5 words, 10 bytes a row.
  if (bits) SetBitmapBits(h, static_cast<DWORD>(((width * b->bpp + 15) / 16) * 2 * height), bits);
  return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  // bmWidthBytes is not consulted: the rows at bmBits must be padded to 2 bytes.
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  auto dc = LookupDc(handle);
  if (!dc || width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Unlike CreateBitmap this makes a fresh 1x1 monochrome bitmap.
  if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  // A memory context lends the format of the bitmap selected into it, so one holding a monochrome
  // bitmap yields another monochrome one. Other contexts get 32 bits.
  const Bitmap* ref = dc->memory ? dc->st.bitmapObj.get() : nullptr;
  auto b = std::make_shared<Bitmap>();
  if (!AllocateBitmap(*b, width, height, ref ? ref->bpp : 32, !(ref && ref->dib), false, !ref)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (ref) {
    // The selected bitmap's format: a DIB section's table and masks carry over.
    b->colors = ref->colors;
    b->compression = ref->compression;
    std::memcpy(b->masks, ref->masks, sizeof b->masks);
    b->dib = ref->dib;
  }
  return RegisterBitmap(b);
}

HBITMAP CreateDIBSection(HDC handle, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         [[maybe_unused]] DWORD offset) {
  // Cleared before any check, so each failing return leaves the caller with null and not a stale
  // pointer.
  if (bits) *bits = nullptr;
  auto dc = handle ? LookupDc(handle) : nullptr;
  DibFormat f;
  // Run-length data has rows of varying length and cannot be drawn on in place, so it is refused
  // here, as is a caller's own section handle.
  if (section || !ParseDibHeader(info, usage, dc.get(), f) || f.compression == BI_RLE8 ||
      f.compression == BI_RLE4) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<Bitmap>();
  if (!AllocateBitmap(*b, f.width, f.height, f.bpp, f.topDown, true, false)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  b->colors = std::move(f.colors);
  b->compression = f.compression;
  std::memcpy(b->masks, f.masks, sizeof b->masks);
  // Points straight into the bitmap's pixels, which belong to the bitmap object; the caller writes
  // through it but must not free it.
  if (bits) *bits = b->bits;
  return RegisterBitmap(b);
}

HBITMAP CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (!header) return nullptr;
  int width, height;
  if (header->biSize == sizeof(BITMAPCOREHEADER)) {
    const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(header);
    width = core->bcWidth;
    height = core->bcHeight;
  } else {
    width = header->biWidth;
    // The sign tells the row order of the source data; the bitmap itself needs the plain height.
    height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  }
  HBITMAP h = CreateCompatibleBitmap(handle, width, height);
  if (!h) return nullptr;
  if ((init & CBM_INIT) && bits && info) {
    // A failed or empty transfer deletes the new bitmap, so no handle is left behind when null is
    // returned.
    if (SetDIBits(handle, h, 0, static_cast<UINT>(height), bits, info, usage) == 0) {
      DeleteObject(h);
      return nullptr;
    }
  }
  return h;
}

// The header is both request and answer. A zero biBitCount asks for the description, null bits
// fill in header, colour table and size, and real bits also receive the scan lines. The info block
// must have room for the table or masks behind its header in each case that writes them.
int GetDIBits([[maybe_unused]] HDC handle, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
  auto bm = LookupBitmap(bitmap);
  if (!bm || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (h.biBitCount == 0) {
    // Only the bitmap's own description.
    h.biWidth = bm->width;
    h.biHeight = bm->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bm->bpp);
    h.biCompression = bm->compression;
    h.biSizeImage = KxDibRowBytes(bm->width, static_cast<WORD>(bm->bpp)) * static_cast<DWORD>(bm->height);
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    // The masks go behind the 40-byte header, so the caller needs 12 more bytes even for a mere
    // description.
    if (bm->compression == BI_BITFIELDS) std::memcpy(reinterpret_cast<unsigned char*>(info) + 40, bm->masks, 12);
    return bm->height;
  }
  const int bpp = h.biBitCount;
  const DWORD comp = h.biCompression;
  if ((bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) ||
      (comp == BI_RLE8 && bpp != 8) || (comp == BI_RLE4 && bpp != 4) || comp > BI_BITFIELDS ||
      (comp == BI_BITFIELDS && bpp != 16 && bpp != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool rle = comp == BI_RLE8 || comp == BI_RLE4;
  const bool topDown = h.biHeight < 0;
  if (rle && topDown) return 0;
  const int width = bm->width, height = bm->height;
  // The target format as a bitmap over the caller's rows (or a scratch one).
  Bitmap out;
  out.width = width;
  out.height = height;
  out.bpp = bpp;
  out.dib = true;
  out.topDown = topDown;
  out.stride = static_cast<int>(KxDibRowBytes(width, static_cast<WORD>(bpp)));
  if (bpp <= 8) {
    // At equal depth the bitmap's own table is kept, so its indices keep their meaning. A
    // monochrome device-dependent bitmap gets the default table for the depth.
    out.colors = (bm->bpp == bpp && !bm->MonoDdb()) ? bm->colors : TableFor(bpp);
    if (bm->MonoDdb() && bpp == 1) out.colors = DefaultColors(1);
  }
  if (comp == BI_BITFIELDS) {
    out.compression = BI_BITFIELDS;
    if (bpp == 16) {
      out.masks[0] = 0xF800;  // 5-6-5
      out.masks[1] = 0x07E0;
      out.masks[2] = 0x001F;
    } else {
      out.masks[0] = 0xFF0000;
      out.masks[1] = 0x00FF00;
      out.masks[2] = 0x0000FF;
    }
    // The caller's masks are not read but replaced by the ones used for the conversion.
    std::memcpy(reinterpret_cast<unsigned char*>(info) + 40, out.masks, 12);
  }
  // Colour table behind the header.
  if (bpp <= 8) {
    // Measured by biSize and not by 40, so the table also lands correctly behind longer headers.
    // At 8 bits it can take 1024 bytes, or 512 as indices.
    auto* table = reinterpret_cast<unsigned char*>(info) + h.biSize;
    if (usage == DIB_PAL_COLORS) {
      for (size_t i = 0; i < out.colors.size(); ++i) {
        const WORD idx = static_cast<WORD>(i);
        std::memcpy(table + 2 * i, &idx, 2);
      }
    } else {
      std::memcpy(table, out.colors.data(), out.colors.size() * sizeof(RGBQUAD));
    }
  }
  h.biWidth = width;
  h.biPlanes = 1;
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  const DWORD rawSize = static_cast<DWORD>(out.stride) * static_cast<DWORD>(height);
  // For run-length output the field still holds the caller's buffer size, which is read further
  // down and must survive until then.
  if (!rle) h.biSizeImage = rawSize;
  if (!rle && !bits) {
    if (std::abs(h.biHeight) != height) h.biHeight = topDown ? -height : height;
    return height;
  }
  const UINT first = std::min<UINT>(start, static_cast<UINT>(height));
  const UINT count = std::min<UINT>(lines, static_cast<UINT>(height) - first);
  std::unique_ptr<unsigned char[]> scratch;
  if (rle) {
    // The trailing parentheses zero the memory, so row padding that the conversion does not write
    // holds no old heap contents.
    scratch.reset(new (std::nothrow) unsigned char[rawSize]());
    if (!scratch) return 0;
    out.bits = scratch.get();
    out.topDown = false;
    ConvertPixels(*bm, out);
    const std::vector<unsigned char> coded = EncodeRle(out, comp == BI_RLE4);
    // Saved before the coded size overwrites it. That order lets a caller whose buffer is too
    // small, or null, read the needed size from the header and call again. Run-length output
    // covers the whole picture; start and lines are not used.
    const DWORD room = h.biSizeImage;
    h.biSizeImage = static_cast<DWORD>(coded.size());
    h.biHeight = height;
    if (!bits) return height;
    if (room < coded.size()) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(bits, coded.data(), coded.size());
    return height;
  }
  // Scan lines [first, first + count) in DIB order: memory row i of the result holds
  // scan line first + i.
  scratch.reset(new (std::nothrow) unsigned char[rawSize]());
  if (!scratch) return 0;
  out.bits = scratch.get();
  ConvertPixels(*bm, out);
  auto* dst = static_cast<unsigned char*>(bits);
  for (UINT i = 0; i < count; ++i) {
    const UINT scan = first + i;
    // Scan lines count from the bottom of a bottom-up DIB, from the top of a top-down one.
    const int y = topDown ? static_cast<int>(scan) : height - 1 - static_cast<int>(scan);
    std::memcpy(dst + static_cast<size_t>(i) * out.stride, out.Row(y), static_cast<size_t>(out.stride));
  }
  return static_cast<int>(count);
}

int SetDIBits(HDC handle, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
  auto bm = LookupBitmap(bitmap);
  auto dc = handle ? LookupDc(handle) : nullptr;
  DibFormat f;
  // Stock bitmaps are shared, so writing to them is refused.
  if (!bm || bm->stock || !bits || !ParseDibHeader(info, usage, dc.get(), f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Bitmap src;
  const bool rle = f.compression == BI_RLE8 || f.compression == BI_RLE4;
  if (rle) {
    if (!DibAsBitmap(f, bits, src)) return 0;
    // A run-length stream is decoded from its beginning, so the requested range gives way to the
    // whole picture.
    start = 0;
    lines = static_cast<UINT>(f.height);
  } else {
    // The caller's rows hold scan lines [start, start + lines).
    const UINT first = std::min<UINT>(start, static_cast<UINT>(f.height));
    lines = std::min<UINT>(lines, static_cast<UINT>(f.height) - first);
    start = first;
    // A copy with the height cut to the supplied lines keeps the reading within the caller's
    // buffer, while f keeps the full height for placing the rows.
    DibFormat part = f;
    part.height = static_cast<int>(lines);
    if (lines == 0 || !DibAsBitmap(part, bits, src)) return 0;
  }
  // The wider side is cut off; nothing is scaled.
  const int w = std::min(bm->width, f.width);
  const bool same = src.SameFormat(*bm);
  // Remembers the converted value of each raw pixel, so a repeated colour is converted once for
  // the whole call.
  std::unordered_map<uint32_t, uint32_t> cache;
  for (UINT i = 0; i < lines; ++i) {
    const UINT scan = start + i;
    const int ty = f.topDown ? static_cast<int>(scan) : f.height - 1 - static_cast<int>(scan);
    // Rows of the DIB map to the bitmap from the bottom (bottom-up) or the top.
    const int by = f.topDown ? ty : bm->height - 1 - static_cast<int>(scan);
    if (by < 0 || by >= bm->height || ty < 0) continue;
    // The decoded run-length picture is complete and takes the full row number, but a partial one
    // holds just `lines` rows: of 3 bottom-up lines the first is row 2.
    const int sy = rle ? ty : (f.topDown ? static_cast<int>(i) : static_cast<int>(lines) - 1 - static_cast<int>(i));
    for (int x = 0; x < w; ++x) {
      const uint32_t raw = src.Get(x, sy);
      if (same) {
        bm->Set(x, by, raw);
        continue;
      }
      auto it = cache.find(raw);
      if (it == cache.end()) it = cache.emplace(raw, bm->FromColor(src.ToColor(raw))).first;
      bm->Set(x, by, it->second);
    }
  }
  return static_cast<int>(lines);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, LPVOID bits) {
  auto bm = LookupBitmap(bitmap);
  if (!bm || bytes < 0) return 0;
  // Rows go out padded to 2 bytes whatever the bitmap's own stride: 10 pixels at 1 bit take 2
  // bytes here and 4 in a DIB section.
  const LONG row = ((bm->width * bm->bpp + 15) / 16) * 2;
  const LONG total = row * bm->height;
  // Null bits ask for the size of the buffer needed.
  if (!bits) return total;
  auto* out = static_cast<unsigned char*>(bits);
  LONG done = 0;
  for (int y = 0; y < bm->height && done < bytes; ++y) {
    const LONG n = std::min(row, bytes - done);
    // The copy stops at the stride, the position still moves by the full n, so the next row starts
    // where the 2-byte padding puts it.
    std::memcpy(out + done, bm->Row(y), static_cast<size_t>(std::min<LONG>(n, bm->stride)));
    done += n;
  }
  return done;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* bits) {
  auto bm = LookupBitmap(bitmap);
  if (!bm || bm->stock || !bits) return 0;
  const LONG row = ((bm->width * bm->bpp + 15) / 16) * 2;
  const auto* in = static_cast<const unsigned char*>(bits);
  LONG done = 0;
  for (int y = 0; y < bm->height && done < static_cast<LONG>(bytes); ++y) {
    const LONG n = std::min<LONG>(row, static_cast<LONG>(bytes) - done);
    // Padding that a DIB section's row has beyond the 2-byte rounding is left as it was.
    std::memcpy(bm->Row(y), in + done, static_cast<size_t>(std::min<LONG>(n, bm->stride)));
    done += n;
  }
  return done;
}

HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name) {
  HRSRC res = FindResourceA(module, name, RT_BITMAP);
  if (!res) return nullptr;
  HGLOBAL loaded = LoadResource(module, res);
  const auto* data = static_cast<const unsigned char*>(LockResource(loaded));
  DWORD size = SizeofResource(module, res);
  // Twelve bytes is the smallest header there is; the header parser needs at least its size field.
  if (!data || size < sizeof(BITMAPCOREHEADER)) return nullptr;
  // A resource made from a .bmp file still has its 14-byte file header.
  if (size > sizeof(BITMAPFILEHEADER) && data[0] == 'B' && data[1] == 'M') {
    data += sizeof(BITMAPFILEHEADER);
    size -= sizeof(BITMAPFILEHEADER);
  }
  // The headers are read as structures: after a 14-byte file header they are no longer
  // aligned, so the packed bitmap is read from an aligned copy.
  std::vector<uint32_t> aligned((size + sizeof(uint32_t) - 1) / sizeof(uint32_t));
  std::memcpy(aligned.data(), data, size);
  data = reinterpret_cast<const unsigned char*>(aligned.data());
  DibFormat f;
  if (!ParseDibHeader(data, DIB_RGB_COLORS, nullptr, f)) return nullptr;
  // The pixels are taken to follow the colour table directly; the offset stored in a file header
  // is not used.
  const size_t offset = f.tableOffset + f.tableBytes;
  // Run-length rows vary in length, so their size comes from the parsed header; other formats
  // follow from stride and height.
  const size_t need = (f.compression == BI_RLE8 || f.compression == BI_RLE4)
                          ? f.imageBytes
                          : static_cast<size_t>(f.stride) * static_cast<size_t>(f.height);
  // Keeps the conversion from reading past the end of the aligned copy when the resource is cut
  // short.
  if (offset + need > size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The screen context gives the bitmap the screen's format and not the resource's depth, and it
  // is released whether or not the creation succeeds.
  HDC screen = GetDC(nullptr);
  HBITMAP h = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(data), CBM_INIT, data + offset,
                             reinterpret_cast<const BITMAPINFO*>(data), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return h;
}
