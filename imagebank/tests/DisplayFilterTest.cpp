// Display filters of the image object: o_pucGetFrame hands out the selected filter's result.
// Each test takes the raw frame with no filter selected, then selects the filter and compares
// what o_pucGetFrame gives with the filter computed here on a copy of that raw frame.
#include "SyntheticDicom.h"

#include <imagebank/CBufferImage.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGLUT.h>
#include <imagebank/GFilterBuffer.h>

#include <testsupport/Process.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks the image's display filters on small frames with known pixels. The fixture writes a grey
// file, loads it and copies the unfiltered frame; a reference filter then runs through
// GFilterBuffer on that copy, and its bytes are compared with what the image returns once the
// filter is selected. The raw copy has to come first, because the same getter hands out filtered
// pixels afterwards. Further tests cover when a result is kept or computed again, multi-frame
// images and colour planes.
constexpr int kSide = 8;
constexpr int kCount = kSide * kSide;

class DisplayFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    // A static switch that outlives the test, so TearDown has to turn it off again.
    CGLUT::InitNewDrawing(true);
    // The process id keeps test programs running at the same time out of each other's folder,
    // which TearDown deletes.
    dir_ = fs::temp_directory_path() / ("imagebank_filter_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    CGLUT::InitNewDrawing(false);
    fs::remove_all(dir_);
  }
  // 8 x 8 frames: a flat field of 50 + 10 per frame with one bright spot at pixel 45.
  bool Load(CDICOMImage& img, int frames, int bits, bool frameWise) {
    kxtest::GreyImage g;
    g.columns = g.rows = kSide;
    g.bits = bits;
    g.frames = frames;
    for (int f = 0; f < frames; ++f)
      for (int i = 0; i < kCount; ++i) g.values.push_back(i == 45 ? 200 : 50 + f * 10);
    // The name holds only frame count and depth, as in f3_8.dcm, so a second load with the same
    // pair in one test overwrites the first file.
    const std::string path =
        (dir_ / std::string(1, 'f').append(std::to_string(frames)).append(1, '_').append(std::to_string(bits)).append(".dcm"))
            .string();
    return kxtest::WriteGreyImage(g, path) && img.o_bLoadDICOM(path.c_str(), frameWise) == 1;
  }
  static size_t Bytes(const CDICOMImage& img) { return kCount * (img.o_iGetDepth() > 8 ? 2 : 1); }
  // The frame with no filter selected, copied.
  static std::vector<unsigned char> Raw(CDICOMImage& img, int frame) {
    EXPECT_EQ(img.GetFilterType(), E_FILTER_NONE);
    const unsigned char* px = img.o_pucGetFrame(frame);
    std::vector<unsigned char> raw;
    // A null frame gives an empty vector, which a size check or comparison in the caller then
    // reports.
    if (px) raw.assign(px, px + Bytes(img));
    img.ReleaseFrame(frame);
    return raw;
  }
  // A filter run here on a copy of raw, sized like the image's frame.
  static std::vector<unsigned char> Expected(const CDICOMImage& img, std::vector<unsigned char> raw,
                                             const std::function<void(GFilterBuffer&, CBufferImage&)>& run) {
    // The source borrows raw's memory. Because raw is passed by value, it lives until the result
    // is copied out, and the caller's vector is not exposed to the filter.
    CBufferImage source;
    GFilterBuffer out;
    EXPECT_TRUE(source.Set(kSide, kSide, img.o_iGetDepth(), img.IsSigned(), false, false, raw.data(), false));
    EXPECT_TRUE(out.Set(kSide, kSide, img.o_iGetDepth(), img.IsSigned(), false, false, nullptr, false));
    run(out, source);
    return std::vector<unsigned char>(out.GetData(), out.GetData() + raw.size());
  }
  // o_pucGetFrame's result for the frame, copied, with the frame released again.
  static std::vector<unsigned char> Filtered(CDICOMImage& img, int frame) {
    const unsigned char* px = img.o_pucGetFrame(frame);
    std::vector<unsigned char> out;
    if (px) out.assign(px, px + Bytes(img));
    img.ReleaseFrame(frame);
    return out;
  }
  fs::path dir_;
};

std::vector<float> Scaled(const float* kernel, int n, float factor) {
  std::vector<float> k(kernel, kernel + n);
  for (float& w : k) w *= factor;
  return k;
}
// The entries add up to 0 (4 - 4), so the response inside a flat area is 0 and only edges and the
// image border change.
const float kLaplace[9] = {0, -1, 0, -1, 4, -1, 0, -1, 0};
// Also adds up to 0 (12 - 12), but the diagonal neighbours count too.
const float kKind1[9] = {-1, -2, -1, -2, 12, -2, -1, -2, -1};

// Pairs the image's settings with the equivalent direct filter call; both lambdas must carry the
// same numbers or the comparison means nothing.
struct FilterCase {
  const char* name;
  E_TYPE_FILTER type;
  std::function<void(CDICOMImage&)> select;
  std::function<void(GFilterBuffer&, CBufferImage&)> run;
};

TEST_F(DisplayFilter, EachFilterTypeReplacesTheFramePixels) {
  // Argument orders differ: the image's unsharp setter takes the amount before the radius (1.5,
  // 1.0), while ApplyUnsharpMask takes the radius first (1.0, 1.5).
  const FilterCase cases[] = {
      {"unsharp mask", E_FILTER_UNSHARP, [](CDICOMImage& i) { i.o_vSetUnsharpenProperties(1.5f, 1.0f, 0.0f); },
       [](GFilterBuffer& o, CBufferImage& s) { o.ApplyUnsharpMask(&s, 1.0f, 1.5f, 0.0f, nullptr, 7); }},
      {"convolution", E_FILTER_CONVOLUTION,
       [](CDICOMImage& i) { i.o_vSetConvolutionProperties(E_FILTER_CONV_1, 0.5f, 3.0f); },
       [](GFilterBuffer& o, CBufferImage& s) {
         // The image's factor is folded into the kernel here: 12 becomes 6, -2 becomes -1 and -1
         // becomes -0.5. The threshold 3 goes in separately.
         std::vector<float> k = Scaled(kKind1, 9, 0.5f);
         o.ApplyConvolutionMask(&s, k.data(), 3, 3, 3);
       }},
      {"mammography", E_FILTER_MAMMO, [](CDICOMImage& i) { i.o_vSetMammoFilterProperties(0.9f, 2, 0.5f); },
       [](GFilterBuffer& o, CBufferImage& s) { o.ApplyMamoFilter(&s, 0.9f, 2, 0.5f); }},
      {"second unsharp mask", E_FILTER_UNSHARP_NEW, [](CDICOMImage& i) { i.o_vSetUnsharpenPropertiesNew(1.0f); },
       [](GFilterBuffer& o, CBufferImage& s) { o.ApplyUnsharpMaskNew(s.GetData(), 1.0f); }},
  };
  for (int bits : {8, 16})
    for (bool frameWise : {false, true})
      for (const FilterCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (frameWise ? ", frame-wise, " : ", whole image, ") +
                     std::to_string(bits) + " bits");
        // A new image for each case, so no result cached by an earlier filter can be handed out.
        CDICOMImage img;
        ASSERT_TRUE(Load(img, 1, bits, frameWise));
        const std::vector<unsigned char> raw = Raw(img, 0);
        ASSERT_EQ(raw.size(), Bytes(img));
        const std::vector<unsigned char> expected = Expected(img, raw, c.run);
        // Without this, a getter that ignored the selected filter would pass the comparisons
        // below.
        ASSERT_NE(expected, raw) << "the case's filter changes the frame";
        c.select(img);
        img.o_vSetFilterType(c.type);
        EXPECT_EQ(Filtered(img, 0), expected);
        EXPECT_EQ(Filtered(img, 0), expected) << "asked again: the same result, not filtered twice";
        img.o_vSetFilterType(E_FILTER_NONE);
        EXPECT_EQ(Filtered(img, 0), raw) << "no filter: the frame's own pixels";
      }
}

TEST_F(DisplayFilter, ConvolutionByHand) {
  CDICOMImage img;
  ASSERT_TRUE(Load(img, 1, 8, true));
  const std::vector<unsigned char> raw = Raw(img, 0);
  // The reference filter is not used in this test, so an error shared by the image and
  // GFilterBuffer would still show.
  img.o_vSetConvolutionProperties(E_FILTER_CONV_0, 0.25f, 0.0f);
  img.o_vSetFilterType(E_FILTER_CONVOLUTION);
  const unsigned char* out = img.o_pucGetFrame(0);
  ASSERT_NE(out, nullptr);
  // Laplacian x 0.25 on the spot (200 on 50): 200 + 0.25 * 4 * 150 = 350, clamped.
  EXPECT_EQ(out[45], 255);
  EXPECT_EQ(out[44], 12) << "50 - 0.25 * 150, truncated";
  EXPECT_EQ(out[9], 50) << "flat inside";
  // Neighbours outside the image count as 0: 50 + 0.25 * (4 * 50 - 2 * 50) = 75.
  EXPECT_EQ(out[0], 75) << "a corner has only two neighbours inside the image";
  img.ReleaseFrame(0);
  img.o_vSetFilterType(E_FILTER_NONE);
  EXPECT_EQ(Filtered(img, 0), raw) << "the frame itself is untouched";
}

// With three frames these filter types hand back the raw pixels, unlike E_FILTER_UNSHARP_NEW,
// which also filters multi-frame images.
TEST_F(DisplayFilter, MultiFrameImagesKeepTheirFramesUnderTheSingleFrameFilters) {
  for (bool frameWise : {false, true}) {
    SCOPED_TRACE(frameWise ? "frame-wise" : "whole image");
    CDICOMImage img;
    ASSERT_TRUE(Load(img, 3, 8, frameWise));
    const std::vector<unsigned char> raw = Raw(img, 1);
    // Both settings are strong enough to alter a frame with a spot, so unchanged pixels mean that
    // the filter was not applied.
    img.o_vSetConvolutionProperties(E_FILTER_CONV_0, 1.0f, 0.0f);
    img.o_vSetUnsharpenProperties(1.0f, 1.0f, 0.0f);
    for (E_TYPE_FILTER type : {E_FILTER_CONVOLUTION, E_FILTER_UNSHARP, E_FILTER_MAMMO}) {
      img.o_vSetFilterType(type);
      EXPECT_EQ(Filtered(img, 1), raw) << "filter type " << type;
    }
  }
}

TEST_F(DisplayFilter, ConvolutionResultIsKeptAfterAKindChangeUntilAnotherFilterRan) {
  CDICOMImage img;
  ASSERT_TRUE(Load(img, 1, 8, true));
  const std::vector<unsigned char> raw = Raw(img, 0);
  const std::vector<float> k0 = Scaled(kLaplace, 9, 0.25f), k1 = Scaled(kKind1, 9, 0.25f);
  const auto kind0 = Expected(img, raw, [&](GFilterBuffer& o, CBufferImage& s) {
    // The cast is needed because the mask parameter is a non-const float pointer.
    o.ApplyConvolutionMask(&s, const_cast<float*>(k0.data()), 3, 3, 0);
  });
  const auto kind1 = Expected(img, raw, [&](GFilterBuffer& o, CBufferImage& s) {
    o.ApplyConvolutionMask(&s, const_cast<float*>(k1.data()), 3, 3, 0);
  });
  // The two kinds must be distinguishable for the cache checks. They differ at corner 0, for
  // example: 50 + 0.25 * (4 - 2) * 50 = 75 for kind 0, but 50 + 0.25 * (12 - 5) * 50 = 137.5
  // before truncation for kind 1.
  ASSERT_NE(kind0, kind1);

  EXPECT_FALSE(img.WaitFilterCalculating()) << "no filter selected";
  img.o_vSetConvolutionProperties(E_FILTER_CONV_0, 0.25f, 0.0f);
  img.o_vSetFilterType(E_FILTER_CONVOLUTION);
  EXPECT_TRUE(img.WaitFilterCalculating()) << "selected, not computed yet";
  EXPECT_EQ(Filtered(img, 0), kind0);
  EXPECT_FALSE(img.WaitFilterCalculating());

  // Changing the kind does not invalidate a finished result, so a caller sees the new kernel only
  // after a different filter has been computed in between.
  img.o_vSetConvolutionProperties(E_FILTER_CONV_1, 0.25f, 0.0f);
  EXPECT_EQ(Filtered(img, 0), kind0) << "the cached result is kept after the kind changed";

  img.o_vSetUnsharpenProperties(1.0f, 1.0f, 0.0f);
  img.o_vSetFilterType(E_FILTER_UNSHARP);
  EXPECT_TRUE(img.WaitFilterCalculating());
  // This request matters beyond its check: it makes the unsharp mask run, which replaces the
  // cached convolution result.
  EXPECT_NE(Filtered(img, 0), kind0);
  img.o_vSetFilterType(E_FILTER_CONVOLUTION);
  EXPECT_EQ(Filtered(img, 0), kind1) << "recomputed with the new kind once another filter ran";
}

TEST_F(DisplayFilter, SecondUnsharpMaskFollowsTheFrame) {
  for (bool frameWise : {false, true}) {
    SCOPED_TRACE(frameWise ? "frame-wise" : "whole image");
    CDICOMImage img;
    ASSERT_TRUE(Load(img, 5, 8, frameWise));
    // Both raw frames are taken before the filter is selected, since Raw expects no filter.
    const std::vector<unsigned char> raw3 = Raw(img, 3), raw4 = Raw(img, 4);
    const auto run = [](float strength) {
      // Strength is captured by value because the returned lambda outlives the call's parameter.
      // This filter takes the bare sample pointer, not the buffer object.
      return [strength](GFilterBuffer& o, CBufferImage& s) { o.ApplyUnsharpMaskNew(s.GetData(), strength); };
    };
    img.o_vSetUnsharpenPropertiesNew(1.0f);
    img.o_vSetFilterType(E_FILTER_UNSHARP_NEW);
    // Frame 3 goes first, so that the request for frame 4 finds a cached result belonging to
    // another frame.
    EXPECT_EQ(Filtered(img, 3), Expected(img, raw3, run(1.0f)));
    const std::vector<unsigned char> four = Expected(img, raw4, run(1.0f));
    // 50 + 4 * 10 = 90; pixel 18 (row 2, column 2) lies three rows and columns from the spot at
    // row 5, column 5.
    EXPECT_EQ(four[18], 90) << "frame 4's flat value";
    EXPECT_GT(four[45], 200) << "the spot is sharpened";

    // Frame 4 is computed once: a mark left in the result survives a second request.
    unsigned char* out = img.o_pucGetFrame(4);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(out, out + kCount), four) << "recomputed for the new frame";
    // Flipping all bits changes the byte whatever its value, so a recomputation would visibly wipe
    // the mark.
    out[0] ^= 0xFF;
    img.ReleaseFrame(4);
    unsigned char* again = img.o_pucGetFrame(4);
    EXPECT_EQ(again, out);
    EXPECT_EQ(again[0], static_cast<unsigned char>(four[0] ^ 0xFF)) << "not computed a second time";
    img.ReleaseFrame(4);

    // A new strength computes again.
    img.o_vSetUnsharpenPropertiesNew(2.0f);
    EXPECT_EQ(Filtered(img, 4), Expected(img, raw4, run(2.0f)));
  }
}

// Colour frames come as three plane pointers: the plane filters run on each plane; the
// contrast filter and the fixed 5-tap mask, which work on grey samples only, leave them.
TEST_F(DisplayFilter, ColourFramesPerPlaneOrUnchanged) {
  const fs::path file = fs::path(kxtest::PydicomTestFiles()) / "SC_rgb_small_odd.dcm";
  if (!fs::exists(file)) GTEST_SKIP() << "pydicom's colour sample is missing";
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(file.c_str(), false), 1);
  ASSERT_EQ(img.o_iGetDepth(), 24);
  const int n = 9;  // 3 x 3
  // The returned pointer is really a table of three plane pointers. Nine bytes are copied from
  // each; a null frame gives an empty list, which the size check on raw catches.
  const auto planes = [&](unsigned char* px) {
    std::vector<std::vector<unsigned char>> out;
    if (!px) return out;
    unsigned char* const* p = reinterpret_cast<unsigned char* const*>(px);
    for (int c = 0; c < 3; ++c) out.emplace_back(p[c], p[c] + n);
    return out;
  };
  auto raw = planes(img.o_pucGetFrame(0));
  ASSERT_EQ(raw.size(), 3u);
  for (E_TYPE_FILTER type : {E_FILTER_MAMMO, E_FILTER_UNSHARP_NEW}) {
    img.o_vSetFilterType(type);
    EXPECT_EQ(planes(img.o_pucGetFrame(0)), raw) << "filter type " << type;
  }
  img.o_vSetConvolutionProperties(E_FILTER_CONV_0, 0.5f, 0.0f);
  img.o_vSetFilterType(E_FILTER_CONVOLUTION);
  const auto filtered = planes(img.o_pucGetFrame(0));
  // Rebuilds the same pointer table over the raw copies. The source only borrows it, so both
  // copies and raw must stay alive until the filter has run.
  unsigned char* copies[3] = {raw[0].data(), raw[1].data(), raw[2].data()};
  CBufferImage source;
  GFilterBuffer expected;
  ASSERT_TRUE(source.Set(3, 3, 24, false, false, false, reinterpret_cast<unsigned char*>(copies), false));
  ASSERT_TRUE(expected.Set(3, 3, 24, false, false, false, nullptr, false));
  std::vector<float> k = Scaled(kLaplace, 9, 0.5f);
  expected.ApplyConvolutionMask(&source, k.data(), 3, 3, 0);
  EXPECT_EQ(filtered, planes(expected.GetColorData()));
  // Equality with the reference alone would also hold if neither side had filtered anything.
  EXPECT_NE(filtered, raw);
}

}  // namespace
