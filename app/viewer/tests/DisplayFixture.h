// Shared set-up of the viewer's display tests: an application whose display and working
// modes the test sets, known application colours, a manager over a view of a chosen size,
// and the test support's 24-bit DIB canvas whose pixels are saved as PNG pictures.
#pragma once

#include <viewer/ViewerDisplayContext.h>

#include <shapekit/GE_Base.h>
#include <shapekit/GE_Manager.h>

#include <foundation/GColor.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>

#include <testsupport/SurfaceFixture.h>

#include <gtest/gtest.h>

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

using Canvas = kxtest::Canvas;

}  // namespace displaytest
