// Packed DIB headers, colour tables, bit fields and run-length coding.
#include "dib.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace kxgdi {

// Turns a packed DIB header into a DibFormat, lays a Bitmap over the pixel bytes it describes, and
// codes or converts rows of pixels. ParseDibHeader has to succeed first, because DibAsBitmap
// relies on the size, stride, masks and colours it left. Run-length data goes on to DecodeRle,
// which writes into bitmap memory that is already allocated; EncodeRle goes the other way from an
// indexed bitmap. Both coders count rows from the bottom, so row r stands for y = height - 1 - r.
// ConvertPixels needs none of these and copies between two bitmaps that already have their pixel
// memory.
bool ParseDibHeader(const void* info, UINT usage, const Dc* dc, DibFormat& f) {
  if (!info) return false;
  const auto* p = static_cast<const unsigned char*>(info);
  DWORD size;
  std::memcpy(&size, p, 4);
  f = DibFormat{};
  DWORD clrUsed = 0;
  const bool core = size == sizeof(BITMAPCOREHEADER);
  if (core) {
    BITMAPCOREHEADER h;
    std::memcpy(&h, p, sizeof h);
    f.width = h.bcWidth;
    f.height = h.bcHeight;
    f.bpp = h.bcBitCount;
  } else if (size >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    // INT32_MIN has no positive counterpart in 32 bits, so it is refused before the negation that
    // follows. Any other negative height gives its magnitude: -480 becomes 480 rows with topDown
    // set.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    f.width = h.biWidth;
    f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    f.topDown = h.biHeight < 0;
    f.bpp = h.biBitCount;
    f.compression = h.biCompression;
    f.imageBytes = h.biSizeImage;
    clrUsed = h.biClrUsed;
  } else {
    return false;
  }
  if (f.width <= 0 || f.height <= 0) return false;
  switch (f.bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return false;
  }
  if (f.compression == BI_RLE8 && (f.bpp != 8 || f.topDown)) return false;
  if (f.compression == BI_RLE4 && (f.bpp != 4 || f.topDown)) return false;
  if (f.compression == BI_BITFIELDS && f.bpp != 16 && f.bpp != 32) return false;
  if (f.compression > BI_BITFIELDS) return false;
  f.stride = static_cast<int>(KxDibRowBytes(f.width, static_cast<WORD>(f.bpp)));
  f.tableOffset = size;
  if (f.compression == BI_BITFIELDS) {
    // Masks follow a 40-byte header; larger headers hold them at offset 40.
    std::memcpy(f.masks, p + 40, sizeof f.masks);
    // With a 40-byte header the three masks count as table bytes, so the pixels of a packed DIB
    // start at 40 + 12 = 52. In a larger header they are already part of its size, and tableBytes
    // stays 0.
    if (size == sizeof(BITMAPINFOHEADER)) f.tableBytes = sizeof f.masks;
    if (!f.masks[0] || !f.masks[1] || !f.masks[2]) return false;
  }
  if (f.bpp <= 8) {
    const DWORD maxColors = 1u << f.bpp;
    // A count above the depth's maximum is cut to it, and zero means a full table. An 8-bit DIB
    // with biClrUsed 16 reads 16 entries, and the other 240 are filled in after the branches.
    const DWORD n = (!core && clrUsed) ? std::min(clrUsed, maxColors) : maxColors;
    const unsigned char* t = p + size;
    if (usage == DIB_PAL_COLORS) {
      std::vector<PALETTEENTRY> pal;
      if (dc && dc->st.paletteObj) pal = dc->st.paletteObj->entries;
      for (DWORD i = 0; i < n; ++i) {
        WORD idx;
        std::memcpy(&idx, t + 2 * i, 2);
        RGBQUAD q{0, 0, 0, 0};
        // The 16-bit index comes from the caller's table, so it is checked against the palette;
        // one past the end keeps the black set above.
        if (idx < pal.size()) q = RGBQUAD{pal[idx].peBlue, pal[idx].peGreen, pal[idx].peRed, 0};
        f.colors.push_back(q);
      }
      f.tableBytes = 2 * n;
    } else if (core) {
      for (DWORD i = 0; i < n; ++i) f.colors.push_back(RGBQUAD{t[3 * i], t[3 * i + 1], t[3 * i + 2], 0});
      f.tableBytes = 3 * n;
    } else {
      f.colors.resize(n);
      std::memcpy(f.colors.data(), t, 4 * n);
      for (auto& q : f.colors) q.rgbReserved = 0;
      f.tableBytes = 4 * n;
    }
    // Missing entries of a short table read as black.
    f.colors.resize(maxColors, RGBQUAD{0, 0, 0, 0});
  } else if (!core && clrUsed && f.compression != BI_BITFIELDS) {
    f.tableBytes = 4 * static_cast<size_t>(clrUsed);  // optimisation table, unused here
  }
  return true;
}

bool DibAsBitmap(const DibFormat& f, const void* bits, Bitmap& out) {
  if (!bits) return false;
  out.width = f.width;
  out.height = f.height;
  out.bpp = f.bpp;
  out.dib = true;
  out.colors = f.colors;
  out.compression = f.compression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
  std::memcpy(out.masks, f.masks, sizeof out.masks);
  if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
    out.topDown = false;
    out.stride = f.stride;
    // Zeroed memory matters here: pixels that the stream skips by a delta or an early end of line
    // are never written and so read as index 0.
    out.memory.reset(static_cast<unsigned char*>(std::calloc(static_cast<size_t>(f.stride) * f.height, 1)));
    if (!out.memory) return false;
    out.bits = out.memory.get();
    return DecodeRle(static_cast<const unsigned char*>(bits), f.imageBytes, f.compression == BI_RLE4, out);
  }
  out.topDown = f.topDown;
  out.stride = f.stride;
  // The bitmap only borrows these rows, so the caller's buffer must outlive it, and a Set on the
  // bitmap would write into that buffer.
  out.bits = const_cast<unsigned char*>(static_cast<const unsigned char*>(bits));
  return true;
}

namespace {

// Memory row r (bottom-up DIB order) of an indexed bitmap as one value per pixel.
std::vector<uint8_t> RowValues(const Bitmap& b, int r) {
  std::vector<uint8_t> v(static_cast<size_t>(b.width));
  const int y = b.height - 1 - r;
  for (int x = 0; x < b.width; ++x) v[static_cast<size_t>(x)] = static_cast<uint8_t>(b.Get(x, y));
  return v;
}

}  // namespace

std::vector<unsigned char> EncodeRle(const Bitmap& b, bool rle4) {
  std::vector<unsigned char> out;
  for (int r = 0; r < b.height; ++r) {
    const std::vector<uint8_t> v = RowValues(b, r);
    const size_t n = v.size();
    // Length of the run at i: one repeated value (8 bits) or two alternating values
    // (4 bits), at most 255 pixels.
    auto runAt = [&](size_t i) {
      // With 4 bits the pixel at distance run is compared with the first or second value by
      // parity. The row 1 2 1 2 3 gives a run of 4, coded 04 12, and then a run of 1, coded 01 30.
      size_t run = 1;
      while (i + run < n && run < 255 && v[i + run] == v[i + (rle4 ? run % 2 : 0)]) ++run;
      return run;
    };
    size_t i = 0;
    while (i < n) {
      const size_t run = runAt(i);
      if (rle4 || run >= 2) {
        out.push_back(static_cast<unsigned char>(run));
        if (rle4) {
          const uint8_t second = run > 1 ? v[i + 1] : 0;
          out.push_back(static_cast<unsigned char>((v[i] << 4) | (second & 0x0F)));
        } else {
          out.push_back(v[i]);
        }
        i += run;
        continue;
      }
      // Single values up to the next repeat: absolute mode from three on.
      size_t j = i;
      while (j < n && j - i < 255 && runAt(j) < 2) ++j;
      const size_t lit = j - i;
      // After a zero byte the counts 0, 1 and 2 mean end of line, end of bitmap and delta, so one
      // or two single values are written as runs of length 1 instead.
      if (lit < 3) {
        for (size_t k = 0; k < lit; ++k) {
          out.push_back(1);
          out.push_back(v[i + k]);
        }
      } else {
        out.push_back(0);
        out.push_back(static_cast<unsigned char>(lit));
        for (size_t k = 0; k < lit; ++k) out.push_back(v[i + k]);
        if (lit & 1) out.push_back(0);  // absolute runs end on a word boundary
      }
      i = j;
    }
    out.push_back(0);
    out.push_back(r + 1 == b.height ? 1 : 0);  // end of line, or end of bitmap
  }
  return out;
}

bool DecodeRle(const unsigned char* d, size_t size, bool rle4, Bitmap& b) {
  int x = 0, r = 0;  // r: memory row from the bottom
  size_t i = 0;
  auto put = [&](uint8_t v) {
    // Pixels outside the bitmap are dropped while x still advances, so an overlong run or a far
    // delta cannot write beyond the rows.
    if (x < b.width && r < b.height) b.Set(x, b.height - 1 - r, v);
    ++x;
  };
  while (i + 1 < size) {
    const unsigned char count = d[i], value = d[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(rle4 ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++r;
        break;
      case 1: return true;  // end of bitmap
      case 2:               // delta
        if (i + 1 >= size) return false;
        x += d[i];
        r += d[i + 1];
        i += 2;
        break;
      default: {
        // Two 4-bit pixels share a byte, so 5 pixels take 3 data bytes, and the pad byte makes the
        // step 4. The check leaves the pad out, so a stream may end without it.
        const size_t bytes = rle4 ? (value + 1u) / 2u : value;
        if (i + bytes > size) return false;
        for (int k = 0; k < value; ++k)
          put(rle4 ? ((k & 1) ? (d[i + k / 2] & 0x0F) : (d[i + k / 2] >> 4)) : d[i + k]);
        i += bytes + (bytes & 1);
        break;
      }
    }
    // A row equal to the height is accepted, since an end of line may follow the top row before
    // the end marker.
    if (r > b.height) return false;
  }
  // A stream without its end marker: what was decoded stands.
  return size > 0;
}

void ConvertPixels(const Bitmap& src, Bitmap& dst) {
  const int w = std::min(src.width, dst.width), h = std::min(src.height, dst.height);
  // Below 8 bits, pixels share bytes and bpp / 8 would be 0, so equal formats of 1 or 4 bits take
  // the pixel loop instead.
  if (src.SameFormat(dst) && src.bpp >= 8) {
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(src.bpp / 8);
    for (int y = 0; y < h; ++y) std::memcpy(dst.Row(y), src.Row(y), bytes);
    return;
  }
  const bool same = src.SameFormat(dst);
  std::unordered_map<uint32_t, uint32_t> cache;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t raw = src.Get(x, y);
      if (same) {
        dst.Set(x, y, raw);
        continue;
      }
      // Each distinct raw value is matched to a destination colour once and then looked up, which
      // pays off when many pixels share few colours.
      auto it = cache.find(raw);
      if (it == cache.end()) it = cache.emplace(raw, dst.FromColor(src.ToColor(raw))).first;
      dst.Set(x, y, it->second);
    }
  }
}

}  // namespace kxgdi
