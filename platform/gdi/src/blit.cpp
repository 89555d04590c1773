// The blits: raster operations between pattern, source and destination, stretching
// (nearest, AND/OR scans, area-averaging halftone), packed-DIB sources, colour keying,
// alpha blending and gradients, all as exact pixel loops.
#include "dib.h"

#include <win32/errors.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>

using namespace kxgdi;

namespace {

// Source pixels in the destination's raw format: equal formats keep raw values,
// monochrome bitmaps take the destination context's text (0) and background (1)
// colours, colour to monochrome makes the source context's background colour 1.
class Converter {
 public:
  // The constructor picks at most one of the three special modes, and operator() tests them in the
  // same order. When both bitmaps are monochrome neither colour rule applies. A null sdc, as the
  // DIB entry points pass, also rules out monoOut_, so such a source reaches a monochrome
  // destination through FromColor like any other colour.
  Converter(const Bitmap& s, const Dc* sdc, const Bitmap& d, const Dc& ddc) : s_(s), d_(d) {
    same_ = s.SameFormat(d);
    if (s.MonoDdb() && !d.MonoDdb()) {
      monoIn_ = true;
      zero_ = d.FromColor(ddc.Resolve(ddc.st.text));
      one_ = d.FromColor(ddc.Resolve(ddc.st.bk));
    } else if (!s.MonoDdb() && d.MonoDdb() && sdc) {
      monoOut_ = true;
      // The background colour goes through the source format and back, so that it carries the same
      // rounding as the pixels it is compared with. Without the round trip, a background that the
      // source cannot hold exactly would match no pixel.
      bkColor_ = s.ToColor(s.FromColor(sdc->Resolve(sdc->st.bk)));
    }
  }
  uint32_t operator()(uint32_t raw) {
    if (same_) return raw;
    if (monoIn_) return raw ? one_ : zero_;
    if (monoOut_) return s_.ToColor(raw) == bkColor_ ? 1u : 0u;
    // Colour conversion runs once per distinct raw value; repeats come from the map. The results
    // stay valid only while the colour tables and masks of both bitmaps stay unchanged, so a
    // Converter should live no longer than one blit.
    auto it = cache_.find(raw);
    if (it == cache_.end()) it = cache_.emplace(raw, d_.FromColor(s_.ToColor(raw))).first;
    return it->second;
  }

 private:
  // Held by reference: both bitmaps must outlive the converter.
  const Bitmap& s_;
  const Bitmap& d_;
  bool same_ = false, monoIn_ = false, monoOut_ = false;
  uint32_t zero_ = 0, one_ = 0;
  COLORREF bkColor_ = 0;
  std::unordered_map<uint32_t, uint32_t> cache_;
};

// 24-bit pixels, or 32-bit pixels without bit-field masks: bytes B, G, R (and one more).
bool PlainRgb(const Bitmap& b) { return b.bpp == 24 || (b.bpp == 32 && b.compression != BI_BITFIELDS); }

// Rows of n plain RGB pixels between 24 and 32 bits (a 32-bit pixel's fourth byte 0). Four
// pixels at a time move as three words and four, the bytes in memory in the same order;
// with SSSE3 one shuffle of sixteen bytes moves four pixels.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// The processor is asked once, on the first call, and the answer is kept. The two functions below
// are compiled for SSSE3 whatever the build's baseline is, so they may be called only after this
// returns true.
bool Shuffles() {
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  return ssse3;
}

// Returns how many pixels were converted, a multiple of four. The pointers are passed by value, so
// the caller must advance its own and finish the rest. With n = 10 the loop runs at i = 0 and i =
// 4 and returns 8, leaving two pixels.
__attribute__((target("ssse3"))) int Rgb24To32Shuffled(const unsigned char* sp, unsigned char* dp, int n) {
  const Bytes16 order = {0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16};  // 16: the zero operand
  const Bytes16 zero = {};
  int i = 0;
  // Four 24-bit pixels are 12 bytes, but the load takes 16. Requiring six pixels (18 bytes) keeps
  // the load inside the row; a bound of i + 4 would read past the end of the last group.
  for (; i + 6 <= n; i += 4, sp += 12, dp += 16) {  // sixteen bytes read: two pixels beyond the four
    Bytes16 v;
    std::memcpy(&v, sp, 16);
    const Bytes16 out = __builtin_shuffle(v, zero, order);
    std::memcpy(dp, &out, 16);
  }
  return i;
}

__attribute__((target("ssse3"))) int Rgb32To24Shuffled(const unsigned char* sp, unsigned char* dp, int n) {
  // Skips bytes 3, 7, 11 and 15, the fourth byte of each pixel. The last four indices are filler,
  // because only 12 bytes of the result are stored.
  const Bytes16 order = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0};
  int i = 0;
  // Four 32-bit pixels are exactly the 16 bytes loaded, so no spare pixels are needed here, unlike
  // in the opposite direction.
  for (; i + 4 <= n; i += 4, sp += 16, dp += 12) {
    Bytes16 v;
    std::memcpy(&v, sp, 16);
    const Bytes16 out = __builtin_shuffle(v, order);
    std::memcpy(dp, &out, 12);
  }
  return i;
}

void Rgb24To32(const unsigned char* sp, unsigned char* dp, int n) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The shuffled part comes first and reports its progress in i; the word loop and then the byte
    // loop continue from there. Any n works, including one below four, which goes to the byte loop
    // alone.
    if (Shuffles()) {
      i = Rgb24To32Shuffled(sp, dp, n);
      sp += static_cast<ptrdiff_t>(i) * 3;
      dp += static_cast<ptrdiff_t>(i) * 4;
    }
    for (; i + 4 <= n; i += 4, sp += 12, dp += 16) {
      uint32_t a, b, c;
      std::memcpy(&a, sp, 4);
      std::memcpy(&b, sp + 4, 4);
      std::memcpy(&c, sp + 8, 4);
      // The words a, b and c hold bytes 0-3, 4-7 and 8-11. The second pixel is bytes 3, 4 and 5:
      // the top byte of a, then the low two bytes of b shifted up by 8. The masks clear the byte
      // that belongs to the next pixel, while c >> 8 already has a zero on top. This relies on the
      // low byte coming first in memory, hence the endian test.
      const uint32_t out[4] = {a & 0xFFFFFFu, ((a >> 24) | (b << 8)) & 0xFFFFFFu, ((b >> 16) | (c << 16)) & 0xFFFFFFu,
                               c >> 8};
      std::memcpy(dp, out, 16);
    }
  }
  for (; i < n; ++i, sp += 3, dp += 4) {
    dp[0] = sp[0];
    dp[1] = sp[1];
    dp[2] = sp[2];
    dp[3] = 0;
  }
}

void Rgb32To24(const unsigned char* sp, unsigned char* dp, int n) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (Shuffles()) {
      i = Rgb32To24Shuffled(sp, dp, n);
      sp += static_cast<ptrdiff_t>(i) * 4;
      dp += static_cast<ptrdiff_t>(i) * 3;
    }
    for (; i + 4 <= n; i += 4, sp += 16, dp += 12) {
      uint32_t p[4];
      std::memcpy(p, sp, 16);
      // Each output word is filled up with the low bytes of the next pixel: the first takes all of
      // pixel 0 and the B of pixel 1, the second G and R of pixel 1 with B and G of pixel 2, the
      // third R of pixel 2 and all of pixel 3. The fourth source bytes are masked or shifted out.
      const uint32_t out[3] = {(p[0] & 0xFFFFFFu) | (p[1] << 24), ((p[1] >> 8) & 0xFFFFu) | (p[2] << 16),
                               ((p[2] >> 16) & 0xFFu) | (p[3] << 8)};
      std::memcpy(dp, out, 12);
    }
  }
  for (; i < n; ++i, sp += 4, dp += 3) {
    dp[0] = sp[0];
    dp[1] = sp[1];
    dp[2] = sp[2];
  }
}

// The operation byte is a truth table indexed by pattern (4), source (2) and destination (1).
// Shifting by 2 lays the entries with source 1 over those with source 0; a difference under mask
// 0x33 means the source matters. For SRCCOPY, 0xCC, 0x33 ^ 0xCC = 0xFF, so it does; for PATCOPY,
// 0xF0, 0x3C ^ 0xF0 = 0xCC, which the mask clears.
bool NeedsSource(uint8_t t) { return ((t >> 2) ^ t) & 0x33; }
// The same comparison for the pattern, whose index weight is 4: the upper half of the table is
// laid over the lower half.
bool NeedsPattern(uint8_t t) { return ((t >> 4) ^ t) & 0x0F; }

// Source index of destination index i when n destination pixels show m source pixels:
// the source pixel under the destination pixel's centre.
inline int Nearest(int i, int n, int m) {
  // Computes floor((i + 0.5) * m / n) in integers. For n = 4, m = 2 the indices are 0, 0, 1, 1;
  // for n = 2, m = 4 they are 1 and 3. With i in [0, n) the result stays in [0, m). n must not be
  // zero.
  return static_cast<int>((static_cast<int64_t>(2 * i + 1) * m) / (2 * static_cast<int64_t>(n)));
}

// One axis of a blit, after signs have been removed: n and m are counts, and the direction
// survives only in mirror. src may lie outside the source bitmap; Blit checks each row or pixel it
// reads.
struct Span {
  int dst;     // first destination pixel (device)
  int n;       // destination pixels
  int src;     // first source pixel
  int m;       // source pixels
  bool mirror;
};

// A position and a signed size: the first pixel and the count, mirrored when negative.
void Normalise(int pos, int size, int& first, int& count, bool& negative) {
  // The starting position belongs to the range in both directions: pos = 10 with size = -3 gives
  // first = 8 and count = 3, that is pixels 8, 9 and 10.
  negative = size < 0;
  first = negative ? pos + size + 1 : pos;
  count = negative ? -size : size;
}

// Source pixel range of destination pixel i for AND/OR scans when shrinking.
inline void Range(int i, int n, int m, int& a, int& b) {
  // When shrinking, neighbouring ranges meet without gap or overlap, so each source pixel counts
  // exactly once: for n = 2, m = 5 they are [0, 2) and [2, 5). The last line keeps a range from
  // being empty if m is smaller than n.
  a = static_cast<int>((static_cast<int64_t>(i) * m) / n);
  b = static_cast<int>((static_cast<int64_t>(i + 1) * m) / n);
  if (b <= a) b = a + 1;
}

// The core: for each destination pixel inside the clip, the source pixel (nearest,
// combined scans, or area average), the pattern pixel and the destination combine under
// the ternary operation.
BOOL Blit(Dc& d, const Span& sx, const Span& sy, const Bitmap* s, const Dc* sdc, DWORD rop, int mode) {
  Bitmap* dst = d.Surface();
  if (!dst) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // Bits 16 to 23 of the operation code are the truth table that NeedsSource, NeedsPattern and
  // Rop3 work on.
  const uint8_t table = static_cast<uint8_t>(rop >> 16);
  const bool needS = NeedsSource(table), needP = NeedsPattern(table);
  if (needS && !s) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An empty rectangle is a success that draws nothing. The test also protects the divisions by n
  // further down.
  if (sx.n <= 0 || sy.n <= 0) return TRUE;
  const RECT clip = d.DeviceClip();
  // From here on the destination coordinates are bounded by this intersection alone, so Get, Set
  // and Row are called on the destination without further checks. Source coordinates are checked
  // separately where they are read.
  const int x0 = std::max<int>(sx.dst, clip.left), x1 = std::min<int>(sx.dst + sx.n, clip.right);
  const int y0 = std::max<int>(sy.dst, clip.top), y1 = std::min<int>(sy.dst + sy.n, clip.bottom);
  if (x0 >= x1 || y0 >= y1) return TRUE;
  const uint32_t mask = dst->RawMask();
  const Brush* brush = d.st.brushObj.get();
  const bool hasBrush = brush && brush->style != BS_NULL;
  // Without a brush (the null brush) the pattern's bits are taken as zero.

  // Fast path: plain copy between equal formats without stretching.
  const bool stretched = needS && (sx.n != sx.m || sy.n != sy.m || sx.mirror || sy.mirror);
  // The whole code is compared, not just the table byte, so an operation with additional flag bits
  // takes the general loop. That SRCCOPY uses the source guarantees that s is not null here.
  // Formats below 8 bits are excluded because a pixel there does not start on a byte.
  if (rop == SRCCOPY && !stretched && s->SameFormat(*dst) && dst->bpp >= 8) {
    const int bytesPerPixel = dst->bpp / 8;
    for (int y = y0; y < y1; ++y) {
      const int ys = sy.src + (y - sy.dst);
      // A row without a source row leaves the destination as it was; the general loop does the
      // same for single pixels.
      if (ys < 0 || ys >= s->height) continue;
      int xa = x0, xb = x1;
      // Source column 0 lands on destination column sx.dst - sx.src, and the two bounds cut the
      // run to columns the source really has. With dst = 10 and src = -3 the copy starts at column
      // 13.
      xa = std::max(xa, sx.dst - sx.src);
      xb = std::min(xb, sx.dst - sx.src + s->width);
      if (xa >= xb) continue;
      std::memmove(dst->Row(y) + static_cast<ptrdiff_t>(xa) * bytesPerPixel,
                   s->Row(ys) + static_cast<ptrdiff_t>(sx.src + (xa - sx.dst)) * bytesPerPixel,
                   static_cast<size_t>(xb - xa) * bytesPerPixel);
    }
    return TRUE;
  }
  // Fast path: plain copy between 24-bit and 32-bit RGB without stretching (a pipeline's
  // bitmap into a window surface): the bytes B, G, R move as the colour conversion would
  // move them, and a 32-bit destination's fourth byte becomes 0.
  if (rop == SRCCOPY && !stretched && s != dst && PlainRgb(*s) && PlainRgb(*dst) && s->bpp != dst->bpp) {
    const int sb = s->bpp / 8, db = dst->bpp / 8;
    for (int y = y0; y < y1; ++y) {
      const int ys = sy.src + (y - sy.dst);
      if (ys < 0 || ys >= s->height) continue;
      const int xa = std::max(x0, sx.dst - sx.src), xb = std::min(x1, sx.dst - sx.src + s->width);
      if (xa >= xb) continue;
      const unsigned char* sp = s->Row(ys) + static_cast<ptrdiff_t>(sx.src + (xa - sx.dst)) * sb;
      unsigned char* dp = dst->Row(y) + static_cast<ptrdiff_t>(xa) * db;
      if (db == 4) Rgb24To32(sp, dp, xb - xa);
      else Rgb32To24(sp, dp, xb - xa);
    }
    return TRUE;
  }

  std::unique_ptr<Converter> conv;
  // The converter is bound to the bitmap passed in, not to the copy that may replace s below. Both
  // have the same format, colours and masks, so raw values read from the copy convert alike.
  if (needS) conv = std::make_unique<Converter>(*s, sdc, *dst, d);
  // Halftone applies only to a stretched blit; at equal size every pixel would average itself, and
  // the nearest branch gives the raw value directly. The scan modes likewise have an effect only
  // when an axis shrinks.
  const bool halftone = needS && stretched && mode == HALFTONE;
  const bool andScans = needS && mode == BLACKONWHITE, orScans = needS && mode == WHITEONBLACK;

  // When source and destination share memory, read from a copy of the source.
  std::unique_ptr<Bitmap> copy;
  if (needS && s == dst) {
    copy = std::make_unique<Bitmap>();
    AllocateBitmap(*copy, s->width, s->height, s->bpp, true, s->dib, false);
    // The colours, compression and masks go along because the halftone branch decodes pixels
    // through s, which is the copy from here on. The whole bitmap is duplicated, however small the
    // rectangle.
    copy->colors = s->colors;
    copy->compression = s->compression;
    std::memcpy(copy->masks, s->masks, sizeof copy->masks);
    for (int y = 0; y < s->height; ++y) std::memcpy(copy->Row(y), s->Row(y), static_cast<size_t>(s->stride));
    s = copy.get();
  }

  for (int y = y0; y < y1; ++y) {
    // i and j count from the start of the unclipped rectangle, so clipping does not shift the
    // scaling. A mirrored axis counts from the far end: with n = 4 the first pixel gets index 3.
    const int j = sy.mirror ? sy.n - 1 - (y - sy.dst) : y - sy.dst;
    for (int x = x0; x < x1; ++x) {
      const int i = sx.mirror ? sx.n - 1 - (x - sx.dst) : x - sx.dst;
      uint32_t sv = 0;
      if (needS) {
        if (halftone) {
          // Area average of the source pixels under the destination pixel.
          const double ax = sx.src + static_cast<double>(i) * sx.m / sx.n;
          const double bx = sx.src + static_cast<double>(i + 1) * sx.m / sx.n;
          const double ay = sy.src + static_cast<double>(j) * sy.m / sy.n;
          const double by = sy.src + static_cast<double>(j + 1) * sy.m / sy.n;
          double r = 0, g = 0, b = 0, wsum = 0;
          for (int yy = static_cast<int>(std::floor(ay)); yy < by; ++yy) {
            // Parts outside the bitmap add neither colour nor weight, so the border averages only
            // existing pixels instead of darkening.
            if (yy < 0 || yy >= s->height) continue;
            const double wy = std::min<double>(yy + 1, by) - std::max<double>(yy, ay);
            if (wy <= 0) continue;
            for (int xx = static_cast<int>(std::floor(ax)); xx < bx; ++xx) {
              if (xx < 0 || xx >= s->width) continue;
              const double w = wy * (std::min<double>(xx + 1, bx) - std::max<double>(xx, ax));
              if (w <= 0) continue;
              COLORREF c;
              // This branch bypasses the converter, so it applies the text and background colours
              // itself; averaging then yields shades between the two.
              if (s->MonoDdb()) c = s->Get(xx, yy) ? d.Resolve(d.st.bk) : d.Resolve(d.st.text);
              else c = s->ToColor(s->Get(xx, yy));
              r += w * GetRValue(c);
              g += w * GetGValue(c);
              b += w * GetBValue(c);
              wsum += w;
            }
          }
          // No source pixel lies under this one: the destination stays, and the division below is
          // avoided.
          if (wsum <= 0) continue;
          sv = dst->FromColor(RGB(static_cast<BYTE>(r / wsum + 0.5), static_cast<BYTE>(g / wsum + 0.5),
                                  static_cast<BYTE>(b / wsum + 0.5)));
        } else if ((andScans || orScans) && (sx.m > sx.n || sy.m > sy.n)) {
          int xa, xb, ya, yb;
          // An axis that shrinks contributes its full range; the other one contributes a single
          // nearest pixel, so the two axes can be treated differently in one blit.
          if (sx.m > sx.n) Range(i, sx.n, sx.m, xa, xb);
          else xb = (xa = Nearest(i, sx.n, sx.m)) + 1;
          if (sy.m > sy.n) Range(j, sy.n, sy.m, ya, yb);
          else yb = (ya = Nearest(j, sy.n, sy.m)) + 1;
          bool any = false;
          // The start value is neutral for the operation: all ones for AND, zero for OR. The
          // pixels are combined as raw values in the destination's format, after conversion, not
          // as colour channels.
          uint32_t acc = andScans ? 0xFFFFFFFFu : 0u;
          for (int yy = sy.src + ya; yy < sy.src + yb; ++yy) {
            if (yy < 0 || yy >= s->height) continue;
            for (int xx = sx.src + xa; xx < sx.src + xb; ++xx) {
              if (xx < 0 || xx >= s->width) continue;
              const uint32_t v = (*conv)(s->Get(xx, yy));
              acc = andScans ? (acc & v) : (acc | v);
              any = true;
            }
          }
          if (!any) continue;
          // Cuts the 32-bit accumulator to the width of a destination pixel.
          sv = acc & mask;
        } else {
          const int xs = sx.src + (sx.n == sx.m ? i : Nearest(i, sx.n, sx.m));
          const int ys = sy.src + (sy.n == sy.m ? j : Nearest(j, sy.n, sy.m));
          // Destination pixels without a source pixel are left alone, whatever the operation.
          if (xs < 0 || xs >= s->width || ys < 0 || ys >= s->height) continue;
          sv = (*conv)(s->Get(xs, ys));
        }
      }
      uint32_t pv = 0;
      if (needP && hasBrush && !BrushPixel(d, *brush, *dst, x, y, pv)) {
        // A hatched brush in transparent mode: its gaps keep the destination.
        continue;
      }
      const uint32_t dv = dst->Get(x, y);
      // Rop3 works bitwise on raw values; inverting operations set bits above the pixel's depth,
      // which the mask removes.
      dst->Set(x, y, Rop3(table, pv, sv, dv) & mask);
    }
  }
  return TRUE;
}

// offset applies to the destination only; callers add the source context's offset to src
// beforehand. Two negative sizes cancel out, hence the comparison of signs. For pos = 9, size =
// -4, src = 0, srcSize = 4 the span is dst = 6, n = 4, mirrored: pixel 6 shows source 3 and pixel
// 9 shows source 0.
Span MakeSpan(int pos, int size, int src, int srcSize, int offset) {
  Span s{};
  int first, count;
  bool neg;
  Normalise(pos + offset, size, first, count, neg);
  int sfirst, scount;
  bool sneg;
  Normalise(src, srcSize, sfirst, scount, sneg);
  s.dst = first;
  s.n = count;
  s.src = sfirst;
  s.m = scount;
  s.mirror = neg != sneg;
  return s;
}

}  // namespace

BOOL BitBlt(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int xs, int ys, DWORD rop) {
  auto d = LookupDc(dstHandle);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::shared_ptr<Dc> s;
  const Bitmap* sb = nullptr;
  int sox = 0, soy = 0;
  // The source handle is looked at only if the operation reads a source, so it may be null for a
  // pure pattern or destination operation. s stays in scope until Blit returns and keeps the
  // context behind sb alive.
  if (NeedsSource(static_cast<uint8_t>(rop >> 16))) {
    s = LookupDc(srcHandle);
    if (!s || !s->Surface()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    sb = s->Surface();
    sox = s->OffsetX();
    soy = s->OffsetY();
  }
  // The source gets the same signed size as the destination, so the spans are neither scaled nor
  // mirrored, even with a negative width.
  const Span sx = MakeSpan(x, width, xs + sox, width, d->OffsetX());
  const Span sy = MakeSpan(y, height, ys + soy, height, d->OffsetY());
  return Blit(*d, sx, sy, sb, s.get(), rop, COLORONCOLOR);
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
  auto d = LookupDc(handle);
  if (!d) return FALSE;
  // There is no source handle to read from, so an operation that needs one is refused before Blit
  // sees it.
  if (NeedsSource(static_cast<uint8_t>(rop >> 16))) return FALSE;
  const Span sx = MakeSpan(x, width, 0, width, d->OffsetX());
  const Span sy = MakeSpan(y, height, 0, height, d->OffsetY());
  Span px = sx, py = sy;
  px.mirror = py.mirror = false;
  return Blit(*d, px, py, nullptr, nullptr, rop, COLORONCOLOR);
}

BOOL StretchBlt(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int xs, int ys, int ws, int hs,
                DWORD rop) {
  auto d = LookupDc(dstHandle);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::shared_ptr<Dc> s;
  const Bitmap* sb = nullptr;
  int sox = 0, soy = 0;
  if (NeedsSource(static_cast<uint8_t>(rop >> 16))) {
    s = LookupDc(srcHandle);
    if (!s || !s->Surface()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    sb = s->Surface();
    sox = s->OffsetX();
    soy = s->OffsetY();
    // Empty source extents are an error only here, inside the source branch; without a source, ws
    // and hs have no effect on the result.
    if (ws == 0 || hs == 0) return FALSE;
  }
  const Span sx = MakeSpan(x, width, xs + sox, ws, d->OffsetX());
  const Span sy = MakeSpan(y, height, ys + soy, hs, d->OffsetY());
  return Blit(*d, sx, sy, sb, s.get(), rop, d->st.stretchMode);
}

int StretchDIBits(HDC handle, int x, int y, int width, int height, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto d = LookupDc(handle);
  DibFormat f;
  // The null test comes first, so ParseDibHeader receives a valid context. On success the function
  // returns the DIB's full height, not the number of rows drawn, and 0 on failure.
  if (!d || !ParseDibHeader(info, usage, d.get(), f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Bitmap src;
  if (!DibAsBitmap(f, bits, src)) return 0;
  if (ws == 0 || hs == 0) return 0;
  // Source rows are counted from the bottom of a bottom-up DIB.
  int first, count;
  bool negative;
  Normalise(ys, hs, first, count, negative);
  // The bitmap's rows run top-down, so a bottom-up rectangle has to be turned over: with height
  // 10, ys = 2 and hs = 3 the rectangle starts at row 10 - 2 - 3 = 5 and covers rows 5 to 7.
  const int top = f.topDown ? first : f.height - first - count;
  const Span sx = MakeSpan(x, width, xs, ws, d->OffsetX());
  Span sy = MakeSpan(y, height, top, count, d->OffsetY());
  // MakeSpan was given the already positive count and could see only the sign of height, so the
  // mirroring is worked out again from both signs.
  sy.mirror = (height < 0) != negative;
  if (!Blit(*d, sx, sy, &src, nullptr, rop, d->st.stretchMode)) return 0;
  return f.height;
}

int SetDIBitsToDevice(HDC handle, int x, int y, DWORD width, DWORD height, int xs, int ys, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto d = LookupDc(handle);
  DibFormat f;
  if (!d || !ParseDibHeader(info, usage, d.get(), f) || f.compression == BI_RLE8 || f.compression == BI_RLE4) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The caller's rows hold scan lines [startScan, startScan + scanLines) only.
  const UINT first = std::min<UINT>(startScan, static_cast<UINT>(f.height));
  // first is at most the height, so the unsigned subtraction cannot wrap. For a DIB of 10 lines,
  // startScan = 8 and scanLines = 5 give first = 8 and lines = 2.
  const UINT lines = std::min<UINT>(scanLines, static_cast<UINT>(f.height) - first);
  if (lines == 0) return 0;
  // The header describes the whole image, the buffer only a band of it. Reducing the height keeps
  // DibAsBitmap to the rows the caller supplied.
  DibFormat part = f;
  part.height = static_cast<int>(lines);
  Bitmap src;
  if (!DibAsBitmap(part, bits, src)) return 0;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // Top of the source rectangle in the partial bitmap's top-down rows.
  const int top = f.topDown ? ys - static_cast<int>(first)
                            : static_cast<int>(first) + static_cast<int>(lines) - ys - h;
  Span sx = MakeSpan(x, w, xs, w, d->OffsetX());
  Span sy = MakeSpan(y, h, top, h, d->OffsetY());
  if (!Blit(*d, sx, sy, &src, nullptr, SRCCOPY, COLORONCOLOR)) return 0;
  return static_cast<int>(lines);
}

BOOL TransparentBlt(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int xs, int ys, int ws,
                    int hs, UINT transparent) {
  auto d = LookupDc(dstHandle);
  auto s = LookupDc(srcHandle);
  Bitmap* dst = d ? d->Surface() : nullptr;
  const Bitmap* src = s ? s->Surface() : nullptr;
  if (!dst || !src || width <= 0 || height <= 0 || ws <= 0 || hs <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int sxo = xs + s->OffsetX(), syo = ys + s->OffsetY();
  // The source rectangle must lie entirely inside the bitmap, because the loop reads it without
  // further tests. The sizes are known to be positive at this point, so Nearest stays within it
  // too.
  if (sxo < 0 || syo < 0 || sxo + ws > src->width || syo + hs > src->height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const COLORREF key = transparent & 0xFFFFFF;
  Converter conv(*src, s.get(), *dst, *d);
  const RECT clip = d->DeviceClip();
  const int dx = x + d->OffsetX(), dy = y + d->OffsetY();
  for (int j = 0; j < height; ++j) {
    const int yy = dy + j;
    if (yy < clip.top || yy >= clip.bottom) continue;
    const int sy = syo + (height == hs ? j : Nearest(j, height, hs));
    for (int i = 0; i < width; ++i) {
      const int xx = dx + i;
      if (xx < clip.left || xx >= clip.right) continue;
      const int sx = sxo + (width == ws ? i : Nearest(i, width, ws));
      const uint32_t raw = src->Get(sx, sy);
      // The key is compared with the colour in the source's own format, before conversion; a pixel
      // that matches leaves the destination untouched. The top byte of the key was dropped above.
      if (src->ToColor(raw) == key) continue;
      dst->Set(xx, yy, conv(raw));
    }
  }
  return TRUE;
}

BOOL AlphaBlend(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int xs, int ys, int ws, int hs,
                BLENDFUNCTION blend) {
  auto d = LookupDc(dstHandle);
  auto s = LookupDc(srcHandle);
  Bitmap* dst = d ? d->Surface() : nullptr;
  const Bitmap* src = s ? s->Surface() : nullptr;
  if (!dst || !src || width < 0 || height < 0 || ws < 0 || hs < 0 || blend.BlendOp != AC_SRC_OVER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  // Per-pixel alpha sits in the top byte of the raw value, which only a 32-bit source has.
  if (perPixel && src->bpp != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int sxo = xs + s->OffsetX(), syo = ys + s->OffsetY();
  if (sxo < 0 || syo < 0 || sxo + ws > src->width || syo + hs > src->height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Zero sizes succeed, but only after the other arguments have passed their checks. Returning
  // here also keeps Nearest from dividing by zero.
  if (width == 0 || height == 0 || ws == 0 || hs == 0) return TRUE;
  const uint32_t a = blend.SourceConstantAlpha;
  const RECT clip = d->DeviceClip();
  const int dx = x + d->OffsetX(), dy = y + d->OffsetY();
  // In these formats the channels are read and written by shifting the raw value. The other
  // formats go through COLORREF, which has no room for the resulting alpha.
  const bool direct = (dst->bpp == 24 || dst->bpp == 32) && dst->compression == BI_RGB;
  // Weighted mean with rounding: 200 over 100 at alpha 128 gives (25600 + 12700 + 127) / 255 =
  // 150. Alpha 255 returns sv exactly and alpha 0 returns dv.
  auto mix = [](uint32_t sv, uint32_t dv, uint32_t alpha) { return (sv * alpha + dv * (255 - alpha) + 127) / 255; };
  for (int j = 0; j < height; ++j) {
    const int yy = dy + j;
    if (yy < clip.top || yy >= clip.bottom) continue;
    const int sy = syo + (height == hs ? j : Nearest(j, height, hs));
    for (int i = 0; i < width; ++i) {
      const int xx = dx + i;
      if (xx < clip.left || xx >= clip.right) continue;
      const int sx = sxo + (width == ws ? i : Nearest(i, width, ws));
      const uint32_t sraw = src->Get(sx, sy);
      COLORREF sc = src->MonoDdb() ? (sraw ? d->Resolve(d->st.bk) : d->Resolve(d->st.text)) : src->ToColor(sraw);
      uint32_t sr = GetRValue(sc), sg = GetGValue(sc), sb = GetBValue(sc), sa = perPixel ? (sraw >> 24) : 255;
      const uint32_t draw = dst->Get(xx, yy);
      const COLORREF dc = direct ? 0 : dst->ToColor(draw);
      uint32_t dr = direct ? (draw >> 16) & 0xFF : GetRValue(dc);
      uint32_t dg = direct ? (draw >> 8) & 0xFF : GetGValue(dc);
      uint32_t db = direct ? draw & 0xFF : GetBValue(dc);
      uint32_t da = dst->bpp == 32 ? draw >> 24 : 0;
      uint32_t rr, rg, rb, ra;
      if (perPixel) {
        // Source channels are taken as already multiplied by their own alpha, so they are scaled
        // by the constant alpha only; sa then decides how much of the destination remains. A
        // source of 128 with alpha 128 over 255 gives 128 + 127 = 255. The cap at 255 catches
        // colours larger than their alpha.
        const uint32_t r1 = (sr * a + 127) / 255, g1 = (sg * a + 127) / 255, b1 = (sb * a + 127) / 255;
        const uint32_t a1 = (sa * a + 127) / 255;
        rr = std::min<uint32_t>(255, r1 + (dr * (255 - a1) + 127) / 255);
        rg = std::min<uint32_t>(255, g1 + (dg * (255 - a1) + 127) / 255);
        rb = std::min<uint32_t>(255, b1 + (db * (255 - a1) + 127) / 255);
        ra = std::min<uint32_t>(255, a1 + (da * (255 - a1) + 127) / 255);
      } else {
        rr = mix(sr, dr, a);
        rg = mix(sg, dg, a);
        rb = mix(sb, db, a);
        // With constant alpha the fourth byte is blended like a colour channel; a source of fewer
        // than 32 bits counts as 0 there.
        ra = mix(src->bpp == 32 ? (sraw >> 24) : 0, da, a);
      }
      if (direct) dst->Set(xx, yy, (dst->bpp == 32 ? (ra << 24) : 0) | (rr << 16) | (rg << 8) | rb);
      else dst->Set(xx, yy, dst->FromColor(RGB(BYTE(rr), BYTE(rg), BYTE(rb))));
    }
  }
  return TRUE;
}

BOOL GradientFill(HDC handle, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode) {
  auto d = LookupDc(handle);
  Bitmap* dst = d ? d->Surface() : nullptr;
  if (!dst || !vertices || !mesh || mode > GRADIENT_FILL_TRIANGLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECT clip = d->DeviceClip();
  const int ox = d->OffsetX(), oy = d->OffsetY();
  // Clips and stores one pixel in device coordinates. Vertex channels are 16 bits wide, and the
  // high byte is the colour.
  auto put = [&](int x, int y, uint32_t r, uint32_t g, uint32_t b) {
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
    dst->Set(x, y, dst->FromColor(RGB(BYTE(r >> 8), BYTE(g >> 8), BYTE(b >> 8))));
  };
  if (mode != GRADIENT_FILL_TRIANGLE) {
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG k = 0; k < meshCount; ++k) {
      // Indices are checked as each mesh entry is reached, so entries before a bad one have
      // already been drawn when the call fails.
      if (rects[k].UpperLeft >= vertexCount || rects[k].LowerRight >= vertexCount) return FALSE;
      // Copies, because the swap below must not alter the caller's vertices. After it only the
      // colours of a and b are used; the edges are already in l, r, t and bo.
      TRIVERTEX a = vertices[rects[k].UpperLeft], b = vertices[rects[k].LowerRight];
      // The colour runs from the first vertex's side to the second's, whatever order the
      // coordinates come in.
      const bool h = mode == GRADIENT_FILL_RECT_H;
      const int l = std::min(a.x, b.x), r = std::max(a.x, b.x), t = std::min(a.y, b.y), bo = std::max(a.y, b.y);
      const bool flip = h ? a.x > b.x : a.y > b.y;
      if (flip) std::swap(a, b);
      // n cannot be zero where it divides, since the loop along that axis then has no iterations.
      // The far edge is exclusive, so the second colour is approached but not reached: from 0 to
      // 0xFF00 with n = 4, the last pixel gets 48960, or 0xBF after put.
      const int64_t n = h ? r - l : bo - t;
      for (int y = t; y < bo; ++y) {
        for (int x = l; x < r; ++x) {
          const int64_t i = h ? x - l : y - t;
          // channel = (c1 * (n - i) + c2 * i) / n on the 16-bit values
          auto lerp = [&](uint32_t c1, uint32_t c2) {
            return static_cast<uint32_t>((static_cast<int64_t>(c1) * (n - i) + static_cast<int64_t>(c2) * i) / n);
          };
          put(x + ox, y + oy, lerp(a.Red, b.Red), lerp(a.Green, b.Green), lerp(a.Blue, b.Blue));
        }
      }
    }
    return TRUE;
  }
  const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
  for (ULONG k = 0; k < meshCount; ++k) {
    if (tris[k].Vertex1 >= vertexCount || tris[k].Vertex2 >= vertexCount || tris[k].Vertex3 >= vertexCount)
      return FALSE;
    const TRIVERTEX& p = vertices[tris[k].Vertex1];
    const TRIVERTEX& q = vertices[tris[k].Vertex2];
    const TRIVERTEX& r = vertices[tris[k].Vertex3];
    // Twice the signed area; the sign tells the winding order. A triangle without area is skipped,
    // which also protects the division in mix.
    const int64_t area = static_cast<int64_t>(q.x - p.x) * (r.y - p.y) - static_cast<int64_t>(q.y - p.y) * (r.x - p.x);
    if (area == 0) continue;
    const int l = std::min({p.x, q.x, r.x}), rr = std::max({p.x, q.x, r.x});
    const int t = std::min({p.y, q.y, r.y}), b = std::max({p.y, q.y, r.y});
    for (int y = t; y < b; ++y) {
      for (int x = l; x < rr; ++x) {
        // Barycentric weights of the pixel (integers, same sign as the area inside).
        const int64_t w1 = static_cast<int64_t>(q.x - x) * (r.y - y) - static_cast<int64_t>(q.y - y) * (r.x - x);
        const int64_t w2 = static_cast<int64_t>(r.x - x) * (p.y - y) - static_cast<int64_t>(r.y - y) * (p.x - x);
        // Derived from the other two, so the weights add up to area exactly. For (0,0), (4,0),
        // (0,4) the area is 16 and pixel (1,1) has weights 8, 4 and 4: half the first colour and a
        // quarter of each of the others.
        const int64_t w3 = area - w1 - w2;
        // A weight of zero passes, so pixels on an edge belong to the triangle. Where two
        // triangles share an edge, the later one in the mesh overwrites it.
        if ((area > 0 && (w1 < 0 || w2 < 0 || w3 < 0)) || (area < 0 && (w1 > 0 || w2 > 0 || w3 > 0))) continue;
        auto mix = [&](uint32_t a1, uint32_t a2, uint32_t a3) {
          return static_cast<uint32_t>((w1 * a1 + w2 * a2 + w3 * a3) / area);
        };
        put(x + ox, y + oy, mix(p.Red, q.Red, r.Red), mix(p.Green, q.Green, r.Green), mix(p.Blue, q.Blue, r.Blue));
      }
    }
  }
  return TRUE;
}
