// Display filters of the image object: which frames they apply to and when a cached result
// is reused.
#include "SyntheticDicom.h"

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGLUT.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class DisplayFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    CGLUT::InitNewDrawing(true);
    dir_ = fs::temp_directory_path() / ("imagebank_filter_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    CGLUT::InitNewDrawing(false);
    fs::remove_all(dir_);
  }
  bool Load(CDICOMImage& img, int frames) {
    kxtest::GreyImage g;
    g.columns = g.rows = 8;
    g.bits = 8;
    g.frames = frames;
    for (int f = 0; f < frames; ++f)
      for (int i = 0; i < 64; ++i) g.values.push_back(i == 45 ? 200 : 50 + f * 10);
    const std::string path = (dir_ / ("f" + std::to_string(frames) + ".dcm")).string();
    return kxtest::WriteGreyImage(g, path) && img.o_bLoadDICOM(path.c_str(), true) == 1;
  }
  fs::path dir_;
};

TEST_F(DisplayFilter, MultiFrameImagesAreNotFilteredByTheSingleFrameFilters) {
  CDICOMImage img;
  ASSERT_TRUE(Load(img, 3));
  img.o_vSetFilterType(E_FILTER_CONVOLUTION);
  img.o_vSetConvolutionProperties(E_FILTER_CONV_0, 1.0f, 0.0f);
  unsigned char* px = img.o_pucGetFrame(1);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(img.ApplyDisplayFilter(px, 1), px);
  img.ReleaseFrame(1);
}

TEST_F(DisplayFilter, ConvolutionResultIsCachedUntilAnotherKindIsComputed) {
  CDICOMImage img;
  ASSERT_TRUE(Load(img, 1));
  EXPECT_FALSE(img.WaitFilterCalculating()) << "no filter selected";
  img.o_vSetFilterType(E_FILTER_CONVOLUTION);
  EXPECT_TRUE(img.WaitFilterCalculating());
  img.o_vSetConvolutionProperties(E_FILTER_CONV_0, 0.25f, 0.0f);
  unsigned char* px = img.o_pucGetFrame(0);
  ASSERT_NE(px, nullptr);
  std::vector<unsigned char> original(px, px + 64);
  unsigned char* out = img.ApplyDisplayFilter(px, 0);
  ASSERT_NE(out, px);
  EXPECT_FALSE(img.WaitFilterCalculating());
  // Laplacian x 0.25 on the spot (200 on 50): 200 + 0.25 * 4 * 150 = 350, clamped.
  EXPECT_EQ(out[45], 255);
  EXPECT_EQ(out[44], 12) << "50 - 0.25 * 150, truncated";
  EXPECT_EQ(out[9], 50) << "flat inside";
  EXPECT_EQ(out[0], 75) << "a corner has only two neighbours inside the image";
  EXPECT_EQ(std::memcmp(px, original.data(), 64), 0) << "the frame itself is untouched";
  std::vector<unsigned char> first(out, out + 64);

  img.o_vSetConvolutionProperties(E_FILTER_CONV_1, 1.0f, 0.0f);
  EXPECT_EQ(std::memcmp(img.ApplyDisplayFilter(px, 0), first.data(), 64), 0) << "cached result reused";
  img.o_vSetFilterType(E_FILTER_UNSHARP);
  img.o_vSetUnsharpenProperties(1.0f, 1.0f, 0.0f);
  img.ApplyDisplayFilter(px, 0);
  img.o_vSetFilterType(E_FILTER_CONVOLUTION);
  EXPECT_NE(std::memcmp(img.ApplyDisplayFilter(px, 0), first.data(), 64), 0) << "recomputed with the new kind";
  img.o_vSetFilterType(E_FILTER_NONE);
  EXPECT_EQ(img.ApplyDisplayFilter(px, 0), px);
  img.ReleaseFrame(0);
}

TEST_F(DisplayFilter, SecondUnsharpMaskFollowsTheFrame) {
  CDICOMImage img;
  ASSERT_TRUE(Load(img, 5));
  img.o_vSetFilterType(E_FILTER_UNSHARP_NEW);
  img.o_vSetUnsharpenPropertiesNew(1.0f);
  unsigned char* f3 = img.o_pucGetFrame(3);
  const unsigned char* out3 = img.ApplyDisplayFilter(f3, 3);
  ASSERT_NE(out3, f3);
  const int flat3 = out3[18];
  img.ReleaseFrame(3);
  unsigned char* f4 = img.o_pucGetFrame(4);
  const unsigned char* out4 = img.ApplyDisplayFilter(f4, 4);
  EXPECT_EQ(out4[18], 90) << "frame 4's flat value, recomputed for the new frame";
  EXPECT_EQ(flat3, 80);
  EXPECT_GT(out4[45], 200) << "the spot is sharpened";
  img.ReleaseFrame(4);
}

}  // namespace
