// Frame rendering through the display settings: inversion against the photometric
// interpretation, rounded picture sizes, colour, frame numbers and turns.
#include "../src/FrameRenderer.h"

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <testsupport/TempDir.h>

#include "ClipTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespaceVARNGestionMpeg::detail::RenderFailure;
using namespaceVARNGestionMpeg::detail::RenderFrame;
using namespaceVARNGestionMpeg::detail::RenderSettings;

namespace {

std::unique_ptr<CDICOMImage> Load(const std::string& path) {
  auto image = std::make_unique<CDICOMImage>();
  EXPECT_EQ(image->o_bLoadDICOM(path.c_str(), true), 1) << path << ": " << image->GetLoadError();
  return image;
}

// B, G, R of a pixel counted from the picture's top row.
const unsigned char* At(const CGBitmap& b, int x, int y) {
  return b.GetData() + static_cast<size_t>(b.GetHeight() - 1 - y) * b.GetNBytesPerLine() + x * 3;
}

int Failure(CDICOMImage* image, int frame) {
  CGBitmap picture;
  try {
    RenderFrame(image, picture, RenderSettings{}, frame);
  } catch (const RenderFailure& f) {
    return f.number;
  }
  return 0;
}

TEST(FrameRender, InversionFollowsMonochrome1) {
  kxtest::TempDir dir("kx-render");
  // 8-bit ramp: stored 0 at the left, 63 at the right of the first row.
  struct Case {
    bool monochrome1;
    int inversion;
    bool lowIsBright;
  };
  for (const Case& c : {Case{false, 0, false}, Case{false, 1, true}, Case{true, 0, true}, Case{true, 1, false}}) {
    auto image = Load(cliptest::WriteGreyImage(dir.File("ramp.dcm"), 64, 8, 1, c.monochrome1, -1, 8, 0, 0));
    RenderSettings s;
    s.windowWidth = 64;
    s.windowCenter = 32;
    s.invert = c.inversion == 1;
    CGBitmap picture;
    RenderFrame(image.get(), picture, s, 0);
    const int low = At(picture, 0, 0)[0], high = At(picture, 63, 0)[0];
    if (c.lowIsBright)
      EXPECT_GT(low, high) << c.monochrome1 << c.inversion;
    else
      EXPECT_LT(low, high) << c.monochrome1 << c.inversion;
    EXPECT_EQ(At(picture, 10, 0)[0], At(picture, 10, 0)[2]);  // grey
  }
}

TEST(FrameRender, SizesRoundUpAndTheFrameSitsTopLeft) {
  kxtest::TempDir dir("kx-render");
  auto image = Load(cliptest::WriteGreyImage(dir.File("wide.dcm"), 510, 510, 1, false, -1, 16, 1000, 0));
  RenderSettings s;
  s.windowWidth = 4096;
  s.windowCenter = 2048;
  CGBitmap picture;
  RenderFrame(image.get(), picture, s, 5);  // one frame: frame 0 whatever is asked
  EXPECT_EQ(picture.GetWidth(), 512);
  EXPECT_EQ(picture.GetHeight(), 512);
  EXPECT_EQ(picture.GetDstDepth(), 24);
  EXPECT_EQ(picture.GetNBytesPerLine(), 512 * 3);
  EXPECT_GT(At(picture, 0, 0)[0], 0);    // stored 1000 in a window from 0
  EXPECT_EQ(At(picture, 511, 511)[0], 0);  // the padding holds no image
}

TEST(FrameRender, ColourPassesThroughAndTurnsApply) {
  if (!cliptest::HaveSamples()) GTEST_SKIP() << "pydicom samples missing";
  auto image = Load(cliptest::Sample("SC_rgb_rle_2frame.dcm"));
  RenderSettings s;
  s.windowWidth = 1;  // the window does not touch colour
  CGBitmap picture;
  RenderFrame(image.get(), picture, s, 0);
  // The first stripe is red.
  EXPECT_GT(At(picture, 50, 2)[2], 200);
  EXPECT_LT(At(picture, 50, 2)[1], 50);
  // The zoom buffer's horizontal flip (code 3) reverses the rows: the top shows the
  // bottom stripe; its vertical flip (code 2) reverses the columns of these
  // horizontal stripes, which leaves them as they were.
  s.transform1 = 3;
  CGBitmap flipped;
  RenderFrame(image.get(), flipped, s, 0);
  for (int x : {0, 50, 99})
    for (int y : {0, 10, 40}) {
      EXPECT_EQ(At(flipped, x, y)[0], At(picture, x, 99 - y)[0]);
      EXPECT_EQ(At(flipped, x, y)[2], At(picture, x, 99 - y)[2]);
    }
  s.transform1 = 2;
  CGBitmap mirrored;
  RenderFrame(image.get(), mirrored, s, 0);
  EXPECT_EQ(0, std::memcmp(mirrored.GetData(), picture.GetData(), static_cast<size_t>(picture.GetNBytesPerLine()) * 100));
  // Two opposite turns give the picture back.
  s.transform1 = 0;
  s.transform2 = 1;
  CGBitmap back;
  RenderFrame(image.get(), back, s, 1);
  CGBitmap frame1;
  s.transform1 = s.transform2 = -1;
  RenderFrame(image.get(), frame1, s, 1);
  EXPECT_EQ(0, std::memcmp(back.GetData(), frame1.GetData(), static_cast<size_t>(frame1.GetNBytesPerLine()) * 100));
}

TEST(FrameRender, NumberedFailures) {
  kxtest::TempDir dir("kx-render");
  auto seven = Load(cliptest::WriteGreyImage(dir.File("seven.dcm"), 16, 16, 7));
  CDICOMImage empty;
  EXPECT_EQ(Failure(nullptr, 0), 400);
  EXPECT_EQ(Failure(&empty, 0), 401);
  EXPECT_EQ(Failure(seven.get(), -1), 403);
  EXPECT_EQ(Failure(seven.get(), 7), 404);
  EXPECT_EQ(Failure(seven.get(), 6), 0);
}

}  // namespace

// A frame under 8 pixels either way is drawn 1:1 into the top-left corner of its picture,
// not left black.
TEST(FrameRender, ATinyFrameIsDrawn) {
  kxtest::TempDir dir("kx-render");
  for (const int bits : {8, 16}) {
    SCOPED_TRACE(bits);
    // 3 x 2 from stored 100 up: the window below maps each stored value to itself.
    auto image = Load(cliptest::WriteGreyImage(dir.File("tiny.dcm"), 3, 2, 1, false, -1, bits, 100, 0));
    RenderSettings s;
    s.windowWidth = 256;
    s.windowCenter = 128;
    CGBitmap picture;
    RenderFrame(image.get(), picture, s, 0);
    ASSERT_EQ(picture.GetWidth(), 4);
    ASSERT_EQ(picture.GetHeight(), 4);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const int stored = 100 + x + (bits == 8 ? y : 0);
        EXPECT_NEAR(At(picture, x, y)[0], stored, 1) << x << "," << y;
      }
    EXPECT_EQ(At(picture, 3, 3)[0], 0);  // the padding holds no image
  }
}
