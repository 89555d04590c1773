// Shared set-up of the viewer's display tests: an application whose display and working
// modes the test sets, known application colours, a manager over a view of a chosen size,
// and a 24-bit DIB section in a memory context whose pixels are saved as PNG pictures.
#pragma once

#include <viewer/ViewerDisplayContext.h>

#include <shapekit/GE_Base.h>
#include <shapekit/GE_Manager.h>

#include <foundation/GColor.h>
#include <mfc/CDC.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace displaytest {

constexpr unsigned int kInteractive = 0x0000FF00;
constexpr unsigned int kPrincipalSlices = 0x00FF8000;  // blue-ish: 0x00BBGGRR
constexpr unsigned int kSelectedSlices = 0x0000FFFF;   // yellow

class TestApplication : public IViewerApplication {
 public:
  int displayMode = 0;
  int workingMode = 0;
  int mammoSyncMode = 0;
  int GetMammoSyncMode() const override { return mammoSyncMode; }
  int GetDisplayMode() const override { return displayMode; }
  int GetWorkingMode() const override { return workingMode; }
};

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FWK::GAppColor::Set(FWK::GAppColor::Add("cInteractiveElement"), kInteractive);
    FWK::GAppColor::Set(FWK::GAppColor::Add("cPrincipalSlices"), kPrincipalSlices);
    FWK::GAppColor::Set(FWK::GAppColor::Add("cSelectedSlices"), kSelectedSlices);
    GE_Base::SetWysiwygOption(false);
    GE_Base::SetSizeFollowZoomOption(false);
    IViewerApplication::SetCurrent(&app);
  }
  void TearDown() override { IViewerApplication::SetCurrent(nullptr); }

  // Output raster of the view and an image-to-screen matrix of scale s.
  static void SetView(GE_Manager& manager, int width, int height, float s = 1.0f) {
    TI_Raster out;
    out.width = width;
    out.height = height;
    out.bitsPerPixel = 32;
    manager.SetOutRaster(out);
    TI_Mat m(s, s, 1.0f);
    manager.SetI2SMat(m);
  }

  TestApplication app;
};

class Canvas {
 public:
  Canvas(int width, int height, COLORREF background) : width_(width), height_(height) {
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
  int Count(COLORREF c, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) == c;
    return n;
  }
  void Save(const std::string& name) const {
    QImage img(width_, height_, QImage::Format_RGB32);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const COLORREF c = At(x, y);
        img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
      }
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

}  // namespace displaytest
