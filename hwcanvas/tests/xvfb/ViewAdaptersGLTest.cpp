// The NVIDIA path on Mesa (it has integer textures and shaders, not the NVIDIA fragment
// program state): 10-bit grey levels shown through the pseudo-grey table, read back.
#include <testsupport/GLWindow.h>

#include <hwcanvas/COGL_ViewAdapters.h>

#include <mfc/CDC.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

namespace {

constexpr int W = 200, H = 100;

TEST(ViewAdaptersGL, NVidiaPathShowsTheTableEntriesOfTheGreyLevels) {
  std::string why;
  if (!hwtest::ServerReady(&why)) GTEST_SKIP() << why;
  hwtest::GLWindow win(W, H);
  ASSERT_TRUE(win.Ready());
  COGL_MonitorsHelper& monitors = COGL_SingletonFacade::GetMonitorsHelper();
  ASSERT_TRUE(monitors.SetUsedMonitorByCoordinates(RECT{0, 0, 1024, 768}));
  EXPECT_FALSE(monitors.CanDisplay10bitsOGL());
  CDC cdc;
  cdc.Attach(win.DC());
  {
    COGL_NVidiaViewAdapter adapter;
    adapter.SetCDC(&cdc);
    ASSERT_NE(adapter.GetRenderingContext(), nullptr);
    // Four columns of levels 0, 501, 1023 and 2000 (past the table: its last entry).
    TI_Raster raster;
    raster.width = 4;
    raster.height = 2;
    raster.bitsPerPixel = 16;
    raster.Allocate();
    const uint16_t levels[4] = {0, 501, 1023, 2000};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        reinterpret_cast<uint16_t*>(static_cast<unsigned char*>(raster.data) + y * raster.GetLineBytes())[x] = levels[x];
    adapter.SetupDrawingContext(true);
    adapter.DrawBackImage(&raster);
    const QImage image = hwtest::ReadBack(W, H);
    hwtest::SavePng(image, "hwcanvas_nvidia_pseudo_grey");
    EXPECT_EQ(image.pixel(W / 8, H / 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(3 * W / 8, H / 2), qRgb(125, 125, 125));
    EXPECT_EQ(image.pixel(5 * W / 8, H / 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(7 * W / 8, H / 2), qRgb(255, 255, 255));
    // A level between two greys shows its near-grey colour.
    for (int y = 0; y < 2; ++y)
      reinterpret_cast<uint16_t*>(static_cast<unsigned char*>(raster.data) + y * raster.GetLineBytes())[0] = 503;
    adapter.InvalidateBackImage();
    adapter.DrawBackImage(&raster);
    const QImage second = hwtest::ReadBack(W, H);
    EXPECT_EQ(second.pixel(W / 8, H / 2), qRgb(126, 125, 125));
    adapter.FlushBuffers(&raster);
    adapter.ResetDrawingContext();
  }
  cdc.Detach();
  EXPECT_TRUE(monitors.RemoveUsedMonitorByCoordinates(RECT{0, 0, 1024, 768}));
}

}  // namespace
