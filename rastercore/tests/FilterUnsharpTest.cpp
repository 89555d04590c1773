// Unsharp-mask sharpening: gains, the four variants' arithmetic, borders and small images.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <rastercore/TI_Filters.h>

namespace {

// Exercises the TI_Unsharp3Filter overloads for 8-bit and 16-bit samples, each from source to
// destination and in place. The helpers wrap them as functions that take an image by value and
// return the result, so one test can run several variants on the same input. Strength is not used
// directly but picks one of five gains. The expected numbers record how the variants differ in
// rounding, in saturation and in what they leave in the two-pixel frame.
const float kStrengths[] = {0.5f, 1.0f, 2.0f, 4.0f, 8.0f};  // gains 0.5, 1, 2, 4, 8

// A 9 x 9 field of `field` with `centre` in the middle, through one variant.
template <class T, class F>
T Centre(T field, T centre, F filter) {
  std::vector<T> img(81, field);
  img[40] = centre;
  std::vector<T> out = filter(img);
  return out[40];
}

// The output starts at 77, so pixels the filter fails to write show up in the frame checks, where
// zeros are expected.
std::vector<uint8_t> Sharp8(std::vector<uint8_t> img, int w, int h, float strength) {
  std::vector<uint8_t> out(img.size(), 77);
  TI_Unsharp3Filter(img.data(), out.data(), w, h, strength);
  return out;
}

// The image is a by-value copy, so the caller's pixels survive the in-place filter and can be
// compared afterwards.
std::vector<uint8_t> Sharp8InPlace(std::vector<uint8_t> img, int w, int h, float strength) {
  TI_Unsharp3Filter(img.data(), w, h, strength);
  return img;
}

std::vector<int16_t> Sharp16(std::vector<int16_t> img, int w, int h, float strength, bool isSigned) {
  std::vector<int16_t> out(img.size(), 77);
  TI_Unsharp3Filter(img.data(), out.data(), w, h, strength, isSigned);
  return out;
}

}  // namespace

TEST(FilterUnsharp, UniformEightBitImagesBrightenWithTheGainExceptInPlace) {
  // Flat areas are not neutral here: 100 gains about 0.75 per unit of gain, which only shows from
  // gain 2 upward.
  const int expect100[] = {100, 100, 101, 103, 106};
  for (int g = 0; g < 5; ++g) {
    std::vector<uint8_t> img(81, 100);
    const auto out = Sharp8(img, 9, 9, kStrengths[g]);
    // Just the interior is compared, as the frame of the destination is zero; the in-place image
    // is checked in full.
    for (int y = 2; y < 7; ++y)
      for (int x = 2; x < 7; ++x) ASSERT_EQ(out[y * 9 + x], expect100[g]) << g;
    const auto inPlace = Sharp8InPlace(img, 9, 9, kStrengths[g]);
    for (uint8_t v : inPlace) ASSERT_EQ(v, 100) << g;
  }
  std::vector<uint8_t> bright(81, 200);
  EXPECT_EQ(Sharp8(bright, 9, 9, 8.0f)[40], 212);
}

TEST(FilterUnsharp, UniformSixteenBitImages) {
  // The excess is 5 per unit of gain at 1000 and 2 at 100, so gain 8 gives 1040 and 116; at gain
  // 0.5 the 2.5 is rounded up to 1003.
  const int expect1000[] = {1003, 1005, 1010, 1020, 1040};
  const int expect100[] = {101, 102, 104, 108, 116};
  for (int g = 0; g < 5; ++g)
    for (bool isSigned : {true, false}) {
      EXPECT_EQ(Sharp16(std::vector<int16_t>(81, 1000), 9, 9, kStrengths[g], isSigned)[40], expect1000[g]);
      EXPECT_EQ(Sharp16(std::vector<int16_t>(81, 100), 9, 9, kStrengths[g], isSigned)[40], expect100[g]);
    }
}

TEST(FilterUnsharp, SingleBrightSampleAtEveryGain) {
  // The sample rises by about 42 per unit of gain: 150 + 21 = 171 at 0.5 and 235 at 2, while gains
  // 4 and 8 run into 255. The in-place variant ends one or two lower.
  const int srcToDst[] = {171, 192, 235, 255, 255};
  const int inPlace[] = {170, 191, 233, 255, 255};
  for (int g = 0; g < 5; ++g) {
    const float s = kStrengths[g];
    EXPECT_EQ(Centre<uint8_t>(100, 150, [s](auto v) { return Sharp8(v, 9, 9, s); }), srcToDst[g]) << g;
    EXPECT_EQ(Centre<uint8_t>(100, 150, [s](auto v) { return Sharp8InPlace(v, 9, 9, s); }), inPlace[g]) << g;
  }
}

TEST(FilterUnsharp, SixteenBitGainSaturatesAndUnsignedStopsAtZero) {
  // Each gain doubles the undershoot of about -6661. Gain 8 would reach about -53000 and is held
  // at -32767, not at -32768; unsigned data stops at 0 instead.
  const int expect[] = {-3330, -6661, -13322, -26644, -32767};
  for (int g = 0; g < 5; ++g) {
    const float s = kStrengths[g];
    EXPECT_EQ(Centre<int16_t>(8000, 0, [s](auto v) { return Sharp16(v, 9, 9, s, true); }), expect[g]) << g;
    EXPECT_EQ(Centre<int16_t>(8000, 0, [s](auto v) { return Sharp16(v, 9, 9, s, false); }), 0) << g;
    // The in-place form computes the same.
    std::vector<int16_t> img(81, 8000);
    img[40] = 0;
    TI_Unsharp3Filter(img.data(), 9, 9, s, true);
    EXPECT_EQ(img[40], expect[g]);
  }
}

TEST(FilterUnsharp, StrengthSelectsTheGainAtPowersOfTwoAndAHalf) {
  struct Case {
    float strength;
    int centre;
  } cases[] = {{0.0f, 171}, {-3.0f, 171}, {0.70f, 171}, {0.71f, 192}, {1.41f, 192},
               {1.42f, 235}, {2.82f, 235}, {2.83f, 255}, {100.0f, 255}};
  for (const Case& c : cases)
    EXPECT_EQ(Centre<uint8_t>(100, 150, [&](auto v) { return Sharp8(v, 9, 9, c.strength); }), c.centre) << c.strength;
  // Strength 4 is gain 4: a bright sample of 110 gets 4 times what gain 1 gives it.
  const int d1 = Centre<uint8_t>(100, 110, [](auto v) { return Sharp8(v, 9, 9, 1.0f); }) - 110;
  const int d4 = Centre<uint8_t>(100, 110, [](auto v) { return Sharp8(v, 9, 9, 4.0f); }) - 110;
  // Rounding in d1 is multiplied by four, hence the tolerance. The small step from 100 to 110
  // keeps both results below 255.
  EXPECT_NEAR(d4, 4 * d1, 3);
}

TEST(FilterUnsharp, OnlyTheInteriorIsSharpenedAndTheFrameFollowsTheVariant) {
  // These widths leave interiors of 1, 2, 3 and 5 columns, so very short runs are covered as well
  // as longer ones.
  for (int w : {5, 6, 7, 9}) {
    const int h = 6;
    std::vector<uint8_t> img(w * h);
    // Values stay between 60 and 179, so a frame pixel set to 0 cannot be mistaken for a copied
    // one.
    for (int i = 0; i < w * h; ++i) img[i] = static_cast<uint8_t>(60 + (i * 37) % 120);
    const auto out = Sharp8(img, w, h, 2.0f);
    const auto inPlace = Sharp8InPlace(img, w, h, 2.0f);
    int changed = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool interior = x >= 2 && x <= w - 3 && y >= 2 && y <= h - 3;
        if (!interior) {
          ASSERT_EQ(out[y * w + x], 0) << w;
          ASSERT_EQ(inPlace[y * w + x], img[y * w + x]) << w;
        } else {
          changed += out[y * w + x] != img[y * w + x];
        }
      }
    EXPECT_GT(changed, 0) << w;
    std::vector<int16_t> img16(img.begin(), img.end());
    const auto out16 = Sharp16(img16, w, h, 2.0f, false);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (!(x >= 2 && x <= w - 3 && y >= 2 && y <= h - 3)) {
          ASSERT_EQ(out16[y * w + x], img16[y * w + x]);
        }
  }
  // No interior at all: zeros for 8 bits, a copy for 16 bits.
  std::vector<uint8_t> small(16, 90);
  // With width 4 the interior would need x >= 2 and x <= 1.
  for (uint8_t v : Sharp8(small, 4, 4, 1.0f)) EXPECT_EQ(v, 0);
  std::vector<int16_t> small16(16, 900);
  for (int16_t v : Sharp16(small16, 4, 4, 1.0f, true)) EXPECT_EQ(v, 900);
}

TEST(FilterUnsharp, InPlaceSixteenBitBlursOnlySamplesNotYetSharpened) {
  // The in-place result equals the source-to-destination one on the same image.
  std::vector<int16_t> img(23 * 17);
  // The subtraction wraps in size_t for small remainders, and the cast to int16_t brings the value
  // back to the range -2000 to 1999.
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<int16_t>((i * 7919) % 4000 - 2000);
  const auto out = Sharp16(img, 23, 17, 3.0f, true);
  TI_Unsharp3Filter(img.data(), 23, 17, 3.0f, true);
  // Equality holds only if sharpened results never feed into the blur of later pixels, which an
  // in-place pass could easily let happen.
  EXPECT_EQ(img, out);
}
