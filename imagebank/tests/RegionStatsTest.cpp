// Region statistics of the image object on known rasters, and the cine start frame.
#include "SyntheticDicom.h"

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGLUT.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Fixture for the tests below. The scratch directory is named after the process id, so test
// processes running at the same time on one machine do not share files.
class RegionStats : public ::testing::Test {
 protected:
  void SetUp() override {
    // Global drawing state, not tied to an image: it has to be set before the first Load, and
    // TearDown resets it with false.
    CGLUT::InitNewDrawing(true);
    dir_ = fs::temp_directory_path() / ("imagebank_stats_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    CGLUT::InitNewDrawing(false);
    fs::remove_all(dir_);
  }
  // Reuses one file name, so a second Load in the same test overwrites the first raster. The &&
  // keeps a failed write from loading the file left by an earlier call.
  bool Load(CDICOMImage& img, const kxtest::GreyImage& g) {
    const std::string path = (dir_ / "img.dcm").string();
    return kxtest::WriteGreyImage(g, path) && img.o_bLoadDICOM(path.c_str(), true) == 1;
  }
  fs::path dir_;
};

RECT R(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

// The sample at column x, row y is y * columns + x, so no two samples are equal and a wrong row or
// column shifts the result.
kxtest::GreyImage Ramp(int columns, int rows, int bits) {
  kxtest::GreyImage g;
  g.columns = columns;
  g.rows = rows;
  g.bits = bits;
  for (int i = 0; i < columns * rows; ++i) g.values.push_back(i);
  return g;
}

// Mean and deviation computed here from the raster, over a rectangle inside it.
void Expected(const kxtest::GreyImage& g, RECT r, double& mean, double& sd) {
  // The region must hold at least one sample; with n at 0 the mean would be 0 / 0.
  double sum = 0, n = 0;
  for (long y = r.top; y < r.bottom; ++y)
    for (long x = r.left; x < r.right; ++x, ++n) sum += g.values[static_cast<size_t>(y * g.columns + x)];
  mean = sum / n;
  double sq = 0;
  for (long y = r.top; y < r.bottom; ++y)
    for (long x = r.left; x < r.right; ++x) {
      const double d = std::trunc(g.values[static_cast<size_t>(y * g.columns + x)]) - mean;
      sq += d * d;
    }
  // Population deviation, divided by n and not n - 1. For samples 0, 1, 4, 5 the mean is 2.5, the
  // squares sum to 17 and the result is sqrt(17 / 4).
  sd = std::sqrt(sq / n);
}

TEST_F(RegionStats, RectanglesOfKnownRasters) {
  struct Case {
    int columns, rows, bits;
    RECT region;
  };
  // Right and bottom are exclusive: R(1, 0, 4, 3) covers columns 1 to 3 of rows 0 to 2. The
  // non-square rasters expose swapped rows and columns.
  const Case cases[] = {
      {4, 4, 16, R(0, 0, 4, 4)}, {4, 4, 16, R(0, 0, 2, 2)}, {5, 3, 8, R(1, 0, 4, 3)},
      {7, 5, 8, R(0, 1, 7, 5)},  {7, 5, 16, R(2, 2, 5, 4)},  {3, 3, 8, R(0, 0, 3, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " " << c.bits << " bits");
    const kxtest::GreyImage g = Ramp(c.columns, c.rows, c.bits);
    CDICOMImage img;
    ASSERT_TRUE(Load(img, g));
    double mean, sd;
    Expected(g, c.region, mean, sd);
    const float m = img.o_fCalculMoyenne(c.region, false, 0);
    EXPECT_NEAR(m, mean, 1e-4);
    // The deviation takes the mean as an argument, so the method's own float result is passed on.
    EXPECT_NEAR(img.o_fCalculEcartType(c.region, m, false, 0), sd, 1e-4);
  }
  CDICOMImage img;
  ASSERT_TRUE(Load(img, Ramp(4, 4, 16)));
  // Worked by hand, independent of Expected: 0 to 15 sum to 120, over 16 samples.
  EXPECT_FLOAT_EQ(img.o_fCalculMoyenne(R(0, 0, 4, 4), false, 0), 7.5f);
  EXPECT_FLOAT_EQ(img.o_fCalculMoyenne(R(0, 0, 2, 2), false, 0), 2.5f);
  EXPECT_NEAR(img.o_fCalculEcartType(R(0, 0, 2, 2), 2.5f, false, 0), std::sqrt(17.0 / 4), 1e-5);
}

TEST_F(RegionStats, ClampingAndRefusals) {
  CDICOMImage img;
  ASSERT_TRUE(Load(img, Ramp(4, 4, 16)));
  // The mean cuts a rectangle to the frame, here to (0, 0, 2, 2).
  EXPECT_FLOAT_EQ(img.o_fCalculMoyenne(R(-5, -5, 2, 2), false, 0), 2.5f);
  EXPECT_FLOAT_EQ(img.o_fCalculMoyenne(R(2, 2, 9, 9), false, 0), (10 + 11 + 14 + 15) / 4.0f);
  struct Case {
    RECT region;
    bool ellipse;
  };
  // Rectangles wholly outside or without width fail. The last region is the one clamped to 12.5
  // above, yet as an ellipse it is refused.
  const Case meanFails[] = {{R(5, 0, 6, 2), false},  {R(0, -3, 2, -1), false}, {R(0, 0, 0, 4), false},
                            {R(10, 10, 10, 30), true}, {R(2, 2, 9, 9), true}};
  for (const Case& c : meanFails) {
    EXPECT_EQ(img.o_fCalculMoyenne(c.region, c.ellipse, 0), -1.0f) << c.region.left << "," << c.region.top;
  }
  // The deviation clamps nothing: a rectangle leaving the frame fails, also to the right
  // (whose positions would otherwise wrap into the next row).
  EXPECT_EQ(img.o_fCalculEcartType(R(-5, -5, 2, 2), 2.5f, false, 0), -1.0f);
  // Column 4 of row 0 would be position 4, the first sample of row 1.
  EXPECT_EQ(img.o_fCalculEcartType(R(2, 0, 5, 2), 2.5f, false, 0), -1.0f);
  EXPECT_EQ(img.o_fCalculEcartType(R(1, 1, 1, 3), 2.5f, false, 0), -1.0f) << "no sample";
  EXPECT_EQ(img.o_fCalculMoyenne(R(0, 0, 2, 2), false, 3), -1.0f) << "no such frame";
}

TEST_F(RegionStats, EllipseSamplesAndRescale) {
  // Every stored value is its own row * 100 + column, so the samples can be told apart.
  kxtest::GreyImage g;
  g.columns = g.rows = 10;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) g.values.push_back(y * 100 + x);
  CDICOMImage img;
  ASSERT_TRUE(Load(img, g));
  // Ellipse (0,0,4,4): columns 0 and 4 give row 2; columns 1 and 3 rows 0..3; column 2 rows 0..4.
  std::vector<int> samples = {200, 204};
  // Unlike a rectangle, the ellipse reaches column 4 and row 4. That makes 2 + 8 + 5 = 15 samples
  // with sum 2630, a mean of about 175.33.
  for (int y = 0; y <= 3; ++y) samples.insert(samples.end(), {y * 100 + 1, y * 100 + 3});
  for (int y = 0; y <= 4; ++y) samples.push_back(y * 100 + 2);
  double sum = 0;
  for (int v : samples) sum += v;
  const double mean = sum / static_cast<double>(samples.size());
  double sq = 0;
  // Squares are taken around the mean rounded to float, the precision in which the method receives
  // it.
  for (int v : samples) sq += (v - static_cast<float>(mean)) * (v - static_cast<float>(mean));
  const float m = img.o_fCalculMoyenne(R(0, 0, 4, 4), true, 0);
  EXPECT_NEAR(m, mean, 1e-3);
  EXPECT_NEAR(img.o_fCalculEcartType(R(0, 0, 4, 4), m, true, 0), std::sqrt(sq / samples.size()), 1e-3);

  kxtest::GreyImage flat = Ramp(4, 4, 16);
  flat.values.assign(16, 600);
  flat.slope = "2";
  flat.intercept = "-1000";
  CDICOMImage rescaled;
  ASSERT_TRUE(Load(rescaled, flat));
  // Stored 600 becomes 600 * 2 - 1000 = 200.
  EXPECT_FLOAT_EQ(rescaled.o_fCalculMoyenne(R(0, 0, 4, 4), false, 0), 200.0f);
  // Zero shows that the deviation rescales too; raw samples would lie 400 from the mean.
  EXPECT_FLOAT_EQ(rescaled.o_fCalculEcartType(R(0, 0, 4, 4), 200.0f, false, 0), 0.0f);
}

TEST_F(RegionStats, FirstCineFrameSkipsTheDarkFrames) {
  // Builds one uniform 10 x 10 frame per entry, so a frame's mean is exactly the number given.
  const auto series = [](const std::vector<int>& means) {
    kxtest::GreyImage g;
    g.columns = g.rows = 10;
    g.frames = static_cast<int>(means.size());
    for (int m : means) g.values.insert(g.values.end(), 100, m);
    return g;
  };
  std::vector<int> rising = {10, 12, 15, 90, 100, 101};
  while (rising.size() < 41) rising.push_back(101);
  CDICOMImage img;
  ASSERT_TRUE(Load(img, series(rising)));
  // Frame 5 is the first above 50 that rises by less than 5 percent (100 to 101); the answer is
  // the frame before it.
  EXPECT_EQ(img.CalculateFirstCineFrame(50, 0.05), 4);
  EXPECT_EQ(img.CalculateFirstCineFrame(13, 0.5), 1) << "frame 2 is bright enough and rises by a fifth";

  CDICOMImage three;
  ASSERT_TRUE(Load(three, series({1, 2, 3})));
  // No frame reaches 50, so the answer falls back to 0.
  EXPECT_EQ(three.CalculateFirstCineFrame(50, 0.05), 0);
  CDICOMImage single;
  ASSERT_TRUE(Load(single, series({1})));
  EXPECT_EQ(single.CalculateFirstCineFrame(50, 0.05), 0);
}

}  // namespace
