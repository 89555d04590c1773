// The alpha-blending library found by name at run time.
#include "GdiFixture.h"

#include <win32/libraries.h>

using kxtest::DibCanvas;

// Resolves the blending entry points by name from the loaded library and checks one blend on a
// pair of 1 x 1 canvases.
TEST(Msimg32, LoadedByNameItBlendsThroughTheLayer) {
  HMODULE lib = LoadLibraryA("msimg32.dll");
  ASSERT_NE(lib, nullptr);
  using AlphaBlendFn = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
  auto blend = reinterpret_cast<AlphaBlendFn>(GetProcAddress(lib, "AlphaBlend"));
  ASSERT_NE(blend, nullptr);
  EXPECT_NE(GetProcAddress(lib, "TransparentBlt"), nullptr);
  EXPECT_NE(GetProcAddress(lib, "GradientFill"), nullptr);
  DibCanvas src(1, 1, 24), dst(1, 1, 24);
  SetPixel(src.dc(), 0, 0, RGB(255, 255, 255));
  SetPixel(dst.dc(), 0, 0, RGB(0, 0, 0));
  // Constant alpha 51 without per-pixel alpha: white over black gives 255 * 51 / 255 + 0 * 204 /
  // 255 = 51.
  ASSERT_TRUE(blend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 51, 0}));
  EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(51, 51, 51));
  FreeLibrary(lib);
}
