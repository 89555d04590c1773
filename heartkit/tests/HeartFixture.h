// Shared set-up of the cardiac element tests: known application colours, a manager
// view with a chosen image-to-screen matrix, point lists built from coordinates, and
// the blend the drawing layer gives for a constant opacity.
#pragma once

#include <shapekit/GE_Base.h>
#include <shapekit/GE_Manager.h>

#include <foundation/GColor.h>
#include <rastercore/TI_List.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <testsupport/RecordingGraphics.h>
#include <win32/types.h>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace hearttest {

constexpr unsigned int kAnalyze = 0x00FFFFFF;
constexpr unsigned int kCross = 0x004080FF;
constexpr unsigned int kCalibContour = 0x0080FF80;
constexpr unsigned int kInteractive = 0x0000FF00;

inline void SetAppColors() {
  FWK::GAppColor::Set(FWK::GAppColor::Add("cInteractiveElement"), kInteractive);
  FWK::GAppColor::Set(FWK::GAppColor::Add("cQCAVGAnalyzeContour"), kAnalyze);
  FWK::GAppColor::Set(FWK::GAppColor::Add("cCardioCross"), kCross);
  FWK::GAppColor::Set(FWK::GAppColor::Add("cCalibrationEditionContour"), kCalibContour);
}

// Image-to-screen matrix of a scale s and a translation.
inline TI_Mat Scale(float s, float tx = 0.0f, float ty = 0.0f) {
  TI_Mat m(s, s, 1.0f);
  m.SetTranslation(tx, ty, 0.0f);
  return m;
}

// Gives a manager an output view of the size and the matrix.
inline void SetView(GE_Manager& manager, const TI_Mat& i2s, int width = 400, int height = 300) {
  TI_Raster out;
  out.width = width;
  out.height = height;
  out.bitsPerPixel = 32;
  manager.SetOutRaster(out);
  TI_Mat m = i2s;
  manager.SetI2SMat(m);
}

inline TI_List MakeList(const std::vector<std::pair<int, int>>& points) {
  TI_List list;
  for (const auto& [x, y] : points) {
    list.EndAdd(static_cast<short>(x));
    list.EndAdd(static_cast<short>(y));
  }
  return list;
}

// Points of a circle of the radius around (cx, cy), n of them from angle a0 (radians).
inline std::vector<std::pair<int, int>> CirclePoints(float cx, float cy, float r, int n, float a0 = 0.0f) {
  std::vector<std::pair<int, int>> points;
  for (int i = 0; i < n; ++i) {
    const float a = a0 + 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
    points.emplace_back(static_cast<int>(std::lround(cx + r * std::cos(a))),
                        static_cast<int>(std::lround(cy + r * std::sin(a))));
  }
  return points;
}

// One channel of the drawing layer's constant-opacity blend of s over d.
inline int Blend(int s, int d, int alpha) { return (s * alpha + d * (255 - alpha) + 127) / 255; }

inline COLORREF BlendColor(unsigned int s, COLORREF d, int alpha) {
  return RGB(Blend(s & 0xFF, GetRValue(d), alpha), Blend((s >> 8) & 0xFF, GetGValue(d), alpha),
             Blend((s >> 16) & 0xFF, GetBValue(d), alpha));
}

class HeartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAppColors();
    GE_Base::SetWysiwygOption(false);
    GE_Base::SetSizeFollowZoomOption(false);
  }
};

}  // namespace hearttest
