// Exponential smoothing: neutral distance, uniform images, a single bright sample, one-row
// and one-column images.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <rastercore/TI_Filters.h>

// Runs TI_ExpFilter in place on 8-bit images and compares single pixels with hand-computed values.
// The third argument is the distance over which a sample's weight halves, so 1 gives a factor f =
// 0.5 per pixel. Both axes are smoothed and the result is scaled by a fixed factor, which is why
// pixels near a border, having fewer neighbours, come out darker.
TEST(FilterExp, ZeroDistanceLeavesTheImage) {
  std::vector<uint8_t> img(30 * 20);
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(i * 13);
  const auto before = img;
  TI_ExpFilter(img.data(), 30, 20, 0.0f);
  EXPECT_EQ(img, before);
}

TEST(FilterExp, UniformImageDarkensTowardTheBorders) {
  struct Case {
    float half;
    int middle, edge, corner;
  } cases[] = {{1.0f, 100, 67, 44}, {4.0f, 99, 54, 30}};
  for (const Case& c : cases) {
    std::vector<uint8_t> img(64 * 64, 100);
    TI_ExpFilter(img.data(), 64, 64, c.half);
    EXPECT_EQ(img[32 * 64 + 32], c.middle) << c.half;
    EXPECT_EQ(img[32], c.edge);
    EXPECT_EQ(img[32 * 64], c.edge);
    EXPECT_EQ(img[32 * 64 + 63], c.edge);
    EXPECT_EQ(img[63 * 64 + 32], c.edge);
    EXPECT_EQ(img[0], c.corner);
    EXPECT_EQ(img[63], c.corner);
    EXPECT_EQ(img[63 * 64 + 63], c.corner);
    if (c.half == 1.0f) {
      // One pixel in from the corner the row weights sum to 0.5 + 1 + 1 = 2.5, so 100 · 2.5/3 ·
      // 2/3 = 55.6.
      EXPECT_EQ(img[1], 56);
      EXPECT_EQ(img[2], 61);
    }
  }
}

TEST(FilterExp, SingleBrightSampleSpreadsWithHalvingWeights) {
  std::vector<uint8_t> img(64 * 64, 0);
  img[30 * 64 + 30] = 255;
  TI_ExpFilter(img.data(), 64, 64, 1.0f);
  // 255 / 9 = 28.3 at the sample itself. Each step along either axis halves it, so a diagonal
  // neighbour equals one two steps away.
  EXPECT_EQ(img[30 * 64 + 30], 28);
  for (int d : {-1, 1}) {
    EXPECT_EQ(img[30 * 64 + 30 + d], 14);
    EXPECT_EQ(img[(30 + d) * 64 + 30], 14);
    EXPECT_EQ(img[(30 + d) * 64 + 30 + d], 7);
    EXPECT_EQ(img[(30 + d) * 64 + 30 - d], 7);
    EXPECT_EQ(img[30 * 64 + 30 + 2 * d], 7);
    EXPECT_EQ(img[(30 + 2 * d) * 64 + 30], 7);
  }
}

TEST(FilterExp, OneRowAndOneColumnSmoothAlongTheirOnlyAxis) {
  // Along one axis the weights sum to (1 + f) / (1 - f) = 3 for f = 0.5, normalised by 1/9.
  std::vector<uint8_t> row(50, 90), col(50, 90);
  TI_ExpFilter(row.data(), 50, 1, 1.0f);
  TI_ExpFilter(col.data(), 1, 50, 1.0f);
  // The axis of length one contributes weight 1 instead of 3, yet the scale stays 1/9, so 90 drops
  // to 30 even far from the ends.
  EXPECT_EQ(row[25], 30);
  EXPECT_EQ(row, col);
  EXPECT_EQ(row[0], 20);  // one side only: 2 / 9 of 90
}
