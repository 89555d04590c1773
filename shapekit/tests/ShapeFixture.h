// Shared set-up of the element tests: known application colours, a manager over an
// 800 x 600 view with a chosen image-to-screen matrix, and small helpers.
#pragma once

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include <foundation/GColor.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <testsupport/RecordingGraphics.h>

#include <gtest/gtest.h>

namespace shapetest {

constexpr unsigned int kInteractive = 0x0000FF00;  // green
constexpr unsigned int kHighlight = 0x0000FFFF;    // yellow
constexpr unsigned int kStatic = 0x00FF8040;

// Gives the element colours known values before any properties are built.
inline void SetAppColors() {
  FWK::GAppColor::Set(FWK::GAppColor::Add("cInteractiveElement"), kInteractive);
  FWK::GAppColor::Set(FWK::GAppColor::Add("cInteractiveElementHighlight"), kHighlight);
  FWK::GAppColor::Set(FWK::GAppColor::Add("cStaticElement"), kStatic);
}

// A view with its manager: output raster of the given size, image-to-screen matrix.
struct View {
  GE_Manager manager;
  explicit View(const TI_Mat& i2s = TI_Mat(), int width = 800, int height = 600) {
    TI_Raster out;
    out.width = width;
    out.height = height;
    out.bitsPerPixel = 32;
    manager.SetOutRaster(out);
    TI_Mat m = i2s;
    manager.SetI2SMat(m);
  }
  GE_Container* container() { return manager.GetContainer(); }
};

// Screen pixel (x, y) as the manager takes it.
inline POINT Px(int x, int y) { return POINT{x, y}; }

// The matrix under which the mouse at pixel (x, y) means image point (x, y): image points
// move by half a pixel onto the screen.
inline TI_Mat HalfPixel() { return TI_TransMat(0.5f, 0.5f, 0.0f); }

// A click at p after the mouse moved there.
inline void Click(GE_Manager& m, POINT p) {
  m.MouseMove(p);
  m.LButtonDown(p);
  m.LButtonUp(p);
}

// Image-to-screen matrix of a scale s (screen pixels per image unit) and a translation.
inline TI_Mat Scale(float s, float tx = 0.0f, float ty = 0.0f) {
  TI_Mat m(s, s, 1.0f);
  m.SetTranslation(tx, ty, 0.0f);
  return m;
}

class ShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAppColors();
    GE_Base::SetWysiwygOption(false);
    GE_Base::SetSizeFollowZoomOption(false);
  }
  void TearDown() override {
    GE_Base::SetWysiwygOption(false);
    GE_Base::SetSizeFollowZoomOption(false);
  }
};

}  // namespace shapetest
