// The monitors of an Xvfb server whose screen has 30 bits (10 per colour), as the 10-bit
// check sees them on Mesa's software renderer: each monitor offers a 30-bit format beside
// the 32-bit one; the board (llvmpipe) is no 10-bit workstation board, so 10-bit output
// stays off.
#include <testsupport/GLWindow.h>

#include <hwcanvas/COGL_MonitorsHelper.h>

#include <gtest/gtest.h>

namespace {

TEST(Monitors30, EachMonitorOffersAThirtyBitFormat) {
  std::string why;
  if (!hwtest::ServerReady(&why)) GTEST_SKIP() << why;
  hwtest::GLWindow ensureApplication(10, 10);  // the window layer's application on this display
  ASSERT_EQ(COGL_ExtensionsHelper::InitializeExtensions(), 1);
  COGL_MonitorsHelper helper;
  ASSERT_EQ(helper.GetMonitorsMap().size(), 2u);
  for (const auto& [name, record] : helper.GetMonitorsMap()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(record->IsThirtyBitsFormatFound());
    EXPECT_GT(record->GetThirtyBitsPixelFormatIndex(), 0);
    EXPECT_GT(record->GetThirtyTwoBitsPixelFormatIndex(), 0);
    EXPECT_NE(record->GetThirtyBitsPixelFormatIndex(), record->GetThirtyTwoBitsPixelFormatIndex());
    EXPECT_FALSE(COGL_MonitorsHelper::IsMonitorSupporting10bitsOpenGL(*record)) << "no 10-bit board";
  }
  EXPECT_TRUE(helper.SetUsedMonitorByCoordinates(RECT{0, 0, 1024, 768}));
  EXPECT_FALSE(helper.CanDisplay10bitsOGL());
}

}  // namespace
