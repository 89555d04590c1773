// A 24-bit DIB section in a memory CDC, and the saving of pictures for a person to look
// at under the build folder's test-output/.
#pragma once

#include <mfc/CDC.h>

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kxtest {

class Canvas {
 public:
  Canvas(int width, int height, COLORREF background = RGB(255, 255, 255)) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    bitmap_.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    dc_.CreateCompatibleDC(nullptr);
    old_ = dc_.SelectObject(&bitmap_);
    dc_.FillSolidRect(0, 0, width, height, background);
  }
  ~Canvas() { dc_.SelectObject(old_); }

  CDC* dc() { return &dc_; }
  COLORREF At(int x, int y) const { return dc_.GetPixel(x, y); }
  int Count(COLORREF c) const { return Count(c, 0, 0, width_, height_); }
  // Pixels of the colour in the rectangle [x0, x1) x [y0, y1).
  int Count(COLORREF c, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) == c;
    return n;
  }
  // Bounding box of the pixels that differ from the colour.
  RECT InkBox(COLORREF background) const {
    RECT r{width_, height_, -1, -1};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (At(x, y) != background) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  void Save(const std::string& name) const {
    QImage img(width_, height_, QImage::Format_RGB32);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const COLORREF c = At(x, y);
        img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
      }
    SavePng(img, name);
  }
  static void SavePng(const QImage& img, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(KX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(img.save(QString::fromStdString((dir / (name + ".png")).string())));
  }

 private:
  int width_, height_;
  CBitmap bitmap_;
  CDC dc_;
  CBitmap* old_ = nullptr;
};

}  // namespace kxtest
