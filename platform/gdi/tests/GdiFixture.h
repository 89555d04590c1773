// Small DIB sections selected into memory contexts, for the drawing tests.
#pragma once

#include <gdi/gdi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kxtest {

// A DIB section of the given format (grey-ramp tables for 8 and 4 bits, black and
// white for 1 bit) selected into its own memory context; freed at the end of the scope.
class DibCanvas {
 public:
  DibCanvas(int width, int height, int bpp, bool topDown = false) : width_(width), height_(height), bpp_(bpp) {
    std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = width;
    h->biHeight = topDown ? -height : height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bpp);
    h->biCompression = BI_RGB;
    auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
    if (bpp == 8)
      for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    if (bpp == 4)
      for (int i = 0; i < 16; ++i) table[i] = RGBQUAD{BYTE(17 * i), BYTE(17 * i), BYTE(17 * i), 0};
    if (bpp == 1) table[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<unsigned char*>(bits);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~DibCanvas() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  unsigned char* bits() const { return bits_; }
  int stride() const { return static_cast<int>(KxDibRowBytes(width_, static_cast<WORD>(bpp_))); }
  int size() const { return stride() * height_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Bytes of top-down picture row y of a bottom-up section.
  unsigned char* row(int y) const { return bits_ + static_cast<ptrdiff_t>(height_ - 1 - y) * stride(); }
  std::vector<unsigned char> bytes() const { return std::vector<unsigned char>(bits_, bits_ + size()); }
  // Count of pixels of a 24-bit canvas equal to the colour.
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += GetPixel(dc_, x, y) == c;
    return n;
  }
  void Fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, width_, height_};
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }

 private:
  int width_, height_, bpp_;
  HBITMAP bitmap_ = nullptr;
  unsigned char* bits_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace kxtest
