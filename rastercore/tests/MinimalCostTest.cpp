// Minimal-cost path search on 2D images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <rastercore/TI_MinimalCost.h>
#include "VesselImageFixture.h"

namespace {

// Work arrays of one search, with the state prepared (border forbidden).
struct Block {
  TI_DijkstraParams p;
  std::vector<float> cost;
  std::vector<unsigned char> state;
  std::vector<int32_t> heap;

  Block(const void* image, int w, int h, int depth, int mode)
      : cost(static_cast<size_t>(w) * h), state(static_cast<size_t>(w) * h), heap(static_cast<size_t>(w) * h) {
    p.image = image;
    p.width = w;
    p.height = h;
    p.depth = depth;
    p.costMode = mode;
    // The parameter block stores raw pointers into this object's vectors, so a copied Block would
    // still point at the original's arrays. The image is not owned and must outlive the Block.
    p.costCache = cost.data();
    p.state = state.data();
    p.heapIndex = heap.data();
    // This comes last because it works from the sizes and the state pointer set above.
    TI_PrepareStateBorder(&p);
  }
};

// True when each point is one of the eight neighbours of the point before it, with no point
// repeated in a row. A path of zero or one point passes.
bool IsChain(const TI_List& path) {
  for (int i = 1; i < path.VertexCount(); ++i) {
    if (std::abs(path.X(i) - path.X(i - 1)) > 1 || std::abs(path.Y(i) - path.Y(i - 1)) > 1) return false;
    if (path.X(i) == path.X(i - 1) && path.Y(i) == path.Y(i - 1)) return false;
  }
  return true;
}

TEST(MinimalCost, StraightPathOnAUniformImage) {
  std::vector<unsigned char> img(40 * 20, 0);
  const unsigned int pts[4] = {5, 10, 25, 10};
  TI_List path;
  path.EndAdd(99);  // emptied first
  const float cost = TI_MinimalCost(img.data(), 40, 20, pts, &path, 1);
  ASSERT_GE(cost, 0.0f);
  // Columns 5 to 25 inclusive make 21 points, joined by 20 steps.
  ASSERT_EQ(path.VertexCount(), 21);
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(path.X(i), 5 + i);
    EXPECT_EQ(path.Y(i), 10);  // no side step where the fronts meet
  }
  // Every step costs (0.1 + 0.1); the step where the fronts meet is not counted.
  EXPECT_NEAR(cost, 19 * 0.2f, 1e-4);
}

TEST(MinimalCost, PathAlwaysStartsAtTheFirstPoint) {
  std::mt19937 rng(7);
  std::vector<unsigned char> img(60 * 60);
  for (auto& v : img) v = static_cast<unsigned char>(rng() % 200);
  // The pairs run in both directions along and across the image. The underlying search may deliver
  // its path from either end, so these cases show that this entry point puts it in the caller's
  // order.
  for (const auto& pts : {std::vector<unsigned>{5, 5, 50, 40}, {50, 40, 5, 5}, {3, 55, 55, 3}, {30, 2, 30, 57}}) {
    TI_List path;
    ASSERT_GE(TI_MinimalCost(img.data(), 60, 60, pts.data(), &path, 1), 0.0f);
    EXPECT_EQ(path.X(0), static_cast<int>(pts[0]));
    EXPECT_EQ(path.Y(0), static_cast<int>(pts[1]));
    EXPECT_EQ(path.X(path.VertexCount() - 1), static_cast<int>(pts[2]));
    EXPECT_EQ(path.Y(path.VertexCount() - 1), static_cast<int>(pts[3]));
    EXPECT_TRUE(IsChain(path));
  }
}

TEST(MinimalCost, RefusedEndPoints) {
  std::vector<unsigned char> img(30 * 20, 100);
  // In a 30 x 20 image the accepted points have x from 1 to 28 and y from 1 to 18. The value
  // 4000000000 does not fit a signed 32-bit integer, so it must be rejected before it can turn
  // into a negative coordinate.
  const unsigned int cases[][4] = {
      {0, 5, 10, 10},   {5, 0, 10, 10},  {29, 5, 10, 10}, {5, 19, 10, 10},  // on the border
      {10, 10, 10, 10},                                                      // identical points
      {30, 5, 10, 10},  {5, 20, 10, 10}, {10, 10, 4000000000u, 3},           // outside the image
  };
  for (const auto& pts : cases) {
    TI_List path;
    EXPECT_LT(TI_MinimalCost(img.data(), 30, 20, pts, &path, 1), 0.0f) << pts[0] << "," << pts[1];
  }
}

TEST(MinimalCost, BrightIsCheapAndLowValuesAreImpassable) {
  // Mode 3: a wall of 1s splits the image; the same wall of 2s is passable.
  std::vector<unsigned char> img(30 * 20, 10);
  // The wall spans the full height, and a step reaches only neighbouring pixels, so a single
  // column is enough to separate the two points.
  for (int y = 0; y < 20; ++y) img[y * 30 + 15] = 1;
  const unsigned int pts[4] = {5, 10, 25, 10};
  TI_List path;
  EXPECT_LT(TI_MinimalCost(img.data(), 30, 20, pts, &path, 0), 0.0f);
  // One grey level decides: a 1 is priced at 1e9, while a 2 costs 0.3 * 0.3 = 0.09.
  for (int y = 0; y < 20; ++y) img[y * 30 + 15] = 2;
  EXPECT_GE(TI_MinimalCost(img.data(), 30, 20, pts, &path, 0), 0.0f);
  // Mode 4 passes everywhere, even through the brightest pixels.
  for (int y = 0; y < 20; ++y) img[y * 30 + 15] = 255;
  EXPECT_GE(TI_MinimalCost(img.data(), 30, 20, pts, &path, 1), 0.0f);
}

TEST(MinimalCost, PathsFollowTheCheapCorridor) {
  // A bright corridor detours from the straight line; bright is cheap in mode 3.
  std::vector<unsigned char> img(50 * 40, 2);
  auto set = [&](int x, int y) { img[y * 50 + x] = 20; };
  // A corridor pixel costs 0.3 to the power 20, about 3.5e-11, against 0.09 for the background, so
  // the long detour is far cheaper than the straight line.
  for (int x = 5; x <= 45; ++x) set(x, 30);
  for (int y = 10; y <= 30; ++y) {
    set(5, y);
    set(45, y);
  }
  const unsigned int pts[4] = {5, 10, 45, 10};
  TI_List path;
  ASSERT_GE(TI_MinimalCost(img.data(), 50, 40, pts, &path, 0), 0.0f);
  for (int i = 0; i < path.VertexCount(); ++i) EXPECT_EQ(img[path.Y(i) * 50 + path.X(i)], 20);
  // The detour has 20 + 40 + 20 = 80 steps, hence 81 points. Each of the two corners is cut by one
  // diagonal step, for example (5, 29) to (6, 30), which drops a point and leaves 79.
  EXPECT_EQ(path.VertexCount(), 20 + 40 + 20 - 1);
}

TEST(MinimalCost, WindingPathsLongerThanFourTimesTheDistanceFail) {
  // A corridor going 40 pixels away and back between two points 6 pixels apart.
  std::vector<unsigned char> img(60 * 60, 0);
  auto set = [&](int x, int y) { img[y * 60 + x] = 30; };
  // The background of 0 is impassable in this mode, so the corridor is the only connection.
  for (int y = 5; y <= 45; ++y) {
    set(10, y);
    set(16, y);
  }
  for (int x = 10; x <= 16; ++x) set(x, 45);
  // The points are 6 apart, which allows about 24 points, but the corridor needs more than 80.
  const unsigned int pts[4] = {10, 5, 16, 5};
  TI_List path;
  EXPECT_LT(TI_MinimalCost(img.data(), 60, 60, pts, &path, 0), 0.0f);
  // The same corridor now takes about 50 steps while the points are at least 35 apart, so the
  // limit of about 140 is not reached.
  const unsigned int far[4] = {10, 5, 16, 40};  // distance large enough for the detour
  EXPECT_GE(TI_MinimalCost(img.data(), 60, 60, far, &path, 0), 0.0f);
}

TEST(MinimalCost, ImagesBeyond4096PixelsGiveTheTruePath) {
  // Columns and rows above 4095 must not alias onto small ones.
  for (const bool wide : {true, false}) {
    const int w = wide ? 5000 : 12, h = wide ? 12 : 5000;
    std::vector<unsigned char> img(static_cast<size_t>(w) * h, 0);
    // With coordinates cut to 12 bits, 4100 would become 4 and 4900 would become 804. The path
    // would then have the right length but the wrong position, which is why each point is compared
    // below.
    const unsigned int pts[4] = {wide ? 4100u : 6u, wide ? 6u : 4100u, wide ? 4900u : 6u, wide ? 6u : 4900u};
    TI_List path;
    ASSERT_GE(TI_MinimalCost(img.data(), w, h, pts, &path, 1), 0.0f);
    ASSERT_EQ(path.VertexCount(), 801);
    for (int i = 0; i < 801; ++i) {
      ASSERT_EQ(wide ? path.X(i) : path.Y(i), 4100 + i);
      ASSERT_EQ(wide ? path.Y(i) : path.X(i), 6);
    }
  }
}

TEST(MinimalCost, WalksLongerThanTheLimitFail) {
  std::vector<unsigned char> img(4500 * 5, 0);
  // The path is perfectly straight, so the rule about four times the distance cannot be what
  // rejects it; the length of the walk back is.
  const unsigned int pts[4] = {2, 2, 4497, 2};  // each front walks back about 2250 points
  TI_List path;
  EXPECT_LT(TI_MinimalCost(img.data(), 4500, 5, pts, &path, 1), 0.0f);
}

TEST(MinimalCost, PixelPrices) {
  std::vector<unsigned char> img(20 * 20, 0);
  // The array is indexed as y * width + x, while TI_PixelCost takes x first.
  img[5 * 20 + 5] = 2;
  img[5 * 20 + 6] = 5;
  img[5 * 20 + 7] = 1;
  Block b(img.data(), 20, 20, 8, 3);
  EXPECT_FLOAT_EQ(TI_PixelCost(&b.p, 5, 5), 0.3f * 0.3f);
  // The price is 0.3 to the power of the pixel value, built by repeated squaring: 5 = 4 + 1 gives
  // 0.3^4 * 0.3 = 0.00243. The factors are written in that form to match the rounding.
  EXPECT_FLOAT_EQ(TI_PixelCost(&b.p, 6, 5), 0.3f * (0.3f * 0.3f) * (0.3f * 0.3f));  // 5 = 101b
  EXPECT_FLOAT_EQ(TI_PixelCost(&b.p, 7, 5), 1e9f);
  EXPECT_FLOAT_EQ(TI_PixelCost(&b.p, 8, 5), 1e9f);
  // The price is also stored in the cost cache at the pixel's index.
  EXPECT_FLOAT_EQ(b.cost[5 * 20 + 5], 0.3f * 0.3f);
  // Pixel (6, 5) was already priced above, so a changed mode must lead to a new calculation and
  // not to the cached value. Here the price is 5 + 0.1.
  b.p.costMode = 4;
  EXPECT_FLOAT_EQ(TI_PixelCost(&b.p, 6, 5), 5.1f);
  b.p.costMode = 2;
  EXPECT_FLOAT_EQ(TI_PixelCost(&b.p, 6, 5), 1e9f);
  b.p.costMode = 0;  // flat image: only the 0.001 of the magnitude is left
  // This comes to 1 / (0.1 + 0.0316) + 0.0002, about 7.598, the highest price this mode gives
  // where there is no edge.
  EXPECT_FLOAT_EQ(TI_PixelCost(&b.p, 15, 15), 1.0f / (0.1f + std::sqrt(0.001f)) + 0.0002f);
  b.p.depth = 12;
  // The marker shows that an unsupported depth returns its own error price and leaves the cache
  // alone.
  b.cost[0] = -1.0f;
  EXPECT_FLOAT_EQ(TI_PixelCost(&b.p, 0, 0), 9e9f);
  EXPECT_EQ(b.cost[0], -1.0f);

  std::vector<short> img16(20 * 20, 0);
  // Negative 16-bit values count as impassable in mode 3, like 0 and 1.
  img16[5 * 20 + 5] = -3;
  Block c(img16.data(), 20, 20, 16, 3);
  EXPECT_FLOAT_EQ(TI_PixelCost(&c.p, 5, 5), 1e9f);
  c.p.costMode = 0;  // the 16-bit gradient is undefined near the border
  // Column 2 is refused and column 3 is priced, so mode 0 needs three pixels to the left; mode 1
  // below needs four.
  EXPECT_FLOAT_EQ(TI_PixelCost(&c.p, 2, 10), 1e9f);
  EXPECT_FLOAT_EQ(TI_PixelCost(&c.p, 3, 10), 1.0f / (std::sqrt(0.001f) + 0.1f) + 0.002f);
  c.p.costMode = 1;
  EXPECT_FLOAT_EQ(TI_PixelCost(&c.p, 3, 10), 1e9f);
  EXPECT_FLOAT_EQ(TI_PixelCost(&c.p, 4, 10), 1.0f / (std::sqrt(0.001f) + 0.1f) + 0.0001f);
}

TEST(MinimalCost, GradientPricePrefersTheEdgeOnTheWeightedSide) {
  // Bright above a horizontal edge, dark below: with weights pointing up the gradient
  // (toward decreasing y) agrees and the edge is cheap; opposite weights make it dearer.
  std::vector<unsigned char> img(30 * 30, 0);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 30; ++x) img[y * 30 + x] = 200;
  Block b(img.data(), 30, 30, 8, 0);
  b.p.weightY = -0.5f;
  const float agree = TI_PixelCost(&b.p, 15, 15);
  b.p.weightY = 0.5f;
  const float oppose = TI_PixelCost(&b.p, 15, 15);
  b.p.weightY = 0.0f;
  // Row 5 lies well inside the bright half, where there is no gradient at all. Even an edge of the
  // wrong polarity has to be cheaper than that.
  const float flat = TI_PixelCost(&b.p, 15, 5);
  EXPECT_LT(agree, oppose);
  EXPECT_LT(oppose, flat);
}

TEST(MinimalCost, DijkstraRestoresTheWeightsAfterAnInvertedSearch) {
  std::vector<unsigned char> img(30 * 30, 100);
  Block b(img.data(), 30, 30, 8, 0);
  b.p.weightX = 0.25f;
  b.p.weightY = -0.5f;
  b.p.invertPolarity = 1;
  const unsigned int pts[4] = {5, 5, 20, 20};
  TI_List path;
  EXPECT_GE(TI_Dijkstra(&b.p, pts, &path), 0.0f);
  // Exact comparison is right here: the caller's parameters must come back unchanged, and both
  // weights are exactly representable.
  EXPECT_EQ(b.p.weightX, 0.25f);
  EXPECT_EQ(b.p.weightY, -0.5f);
}

TEST(MinimalCost, DijkstraLeavesTheOrientationToTheCaller) {
  std::vector<unsigned char> img(30 * 30, 0);
  Block b(img.data(), 30, 30, 8, 4);
  TI_List path;
  const unsigned int pts[4] = {5, 5, 9, 5};
  EXPECT_GE(TI_Dijkstra(&b.p, pts, &path), 0.0f);
  ASSERT_EQ(path.VertexCount(), 5);
  // The path may run from either seed, so both orders are accepted. Callers that need the first
  // point first have to check and reverse it themselves.
  const int first = path.X(0), last = path.X(4);
  EXPECT_TRUE((first == 5 && last == 9) || (first == 9 && last == 5));
  // The state array keeps the seeds and the steps of the reached pixels.
  EXPECT_EQ(b.state[5 * 30 + 5], TI_PIXEL_SEED);
  EXPECT_EQ(b.state[5 * 30 + 9], TI_PIXEL_SEED);
  // Index 0 is the corner pixel, which belongs to the forbidden border.
  EXPECT_EQ(b.state[0], TI_PIXEL_FORBIDDEN);
}

TEST(MinimalCost, DarkVesselIsFollowedBetweenTwoClicks) {
  const SyntheticVessel v;
  const int x1 = 15, x2 = 225;
  // Pixel centres lie at half coordinates, so the centre line is evaluated at x + 0.5 and
  // truncated to the pixel that contains it.
  const unsigned int pts[4] = {x1, static_cast<unsigned>(SyntheticVessel::Centre(x1 + 0.5)), x2,
                               static_cast<unsigned>(SyntheticVessel::Centre(x2 + 0.5))};
  TI_List path;
  ASSERT_GE(TI_MinimalCost(v.pixels.data(), SyntheticVessel::kWidth, SyntheticVessel::kHeight, pts, &path, 1), 0.0f);
  EXPECT_TRUE(IsChain(path));
  EXPECT_EQ(path.X(0), x1);
  EXPECT_EQ(path.X(path.VertexCount() - 1), x2);
  for (int i = 0; i < path.VertexCount(); ++i)
    EXPECT_LE(std::fabs(SyntheticVessel::Across(path.X(i) + 0.5, path.Y(i) + 0.5)), SyntheticVessel::kHalfWidth)
        << path.X(i) << "," << path.Y(i);
}

TEST(MinimalCost, GradientSearchTracesBothVesselWalls) {
  const SyntheticVessel v;
  const std::vector<short> v16 = v.Pixels16();
  for (const int depth : {8, 16}) {
    Block b(depth == 8 ? static_cast<const void*>(v.pixels.data()) : static_cast<const void*>(v16.data()),
            SyntheticVessel::kWidth, SyntheticVessel::kHeight, depth, 0);
    for (const int side : {-1, 1}) {
      const int x1 = 15, x2 = 225;
      // The end points are placed beside the wall of the chosen side, half a pixel beyond the
      // vessel's half width.
      const double off = side * (SyntheticVessel::kHalfWidth + 0.5);
      const unsigned int pts[4] = {x1, static_cast<unsigned>(SyntheticVessel::Centre(x1 + 0.5) + off), x2,
                                   static_cast<unsigned>(SyntheticVessel::Centre(x2 + 0.5) + off)};
      // Half the normal (dy, -dx) of the direction of travel; the lower wall uses the
      // opposite hand.
      b.p.weightX = 0.0f;
      b.p.weightY = -0.5f * side;
      // The Block is reused for both walls, and a finished search leaves its seeds and steps in
      // the state array. Without this reset the second search would start from the marks of the
      // first.
      TI_PrepareStateBorder(&b.p);
      TI_List wall;
      ASSERT_GE(TI_Dijkstra(&b.p, pts, &wall), 0.0f) << depth << " " << side;
      int onWall = 0;
      for (int i = 0; i < wall.VertexCount(); ++i) {
        // Multiplying by side makes the distance positive on the wanted wall, so a path that
        // strays to the opposite wall gives a negative value and fails.
        const double d = SyntheticVessel::Across(wall.X(i) + 0.5, wall.Y(i) + 0.5) * side;
        EXPECT_NEAR(d, SyntheticVessel::kHalfWidth, 2.0) << depth << " " << side << " " << wall.X(i);
        if (std::fabs(d - SyntheticVessel::kHalfWidth) <= 1.0) ++onWall;
      }
      // The walls need not be hit everywhere. With 211 points, the fewest possible from column 15
      // to 225, the integer bound is 189, so at least 190 must lie within one pixel.
      EXPECT_GT(onWall, wall.VertexCount() * 9 / 10);
    }
  }
}

TEST(MinimalCost, HeapOrdersEntriesAndTracksTheirPositions) {
  const int w = 100;
  // The index array maps a pixel to its place in the heap, and zero means the pixel is not in it.
  // It must therefore start zeroed and cover the largest key, here 499 * 7 = 3493.
  std::vector<int32_t> index(w * w, 0);
  TI_PixelHeap heap(index.data(), w);
  // The 500 pushes below go far beyond the 4 given here.
  heap.Construct(4);
  std::mt19937 rng(3);
  std::vector<float> costs;
  for (uint32_t k = 0; k < 500; ++k) {
    const float c = static_cast<float>(rng() % 1000);
    heap.Push(k * 7, c);
    costs.push_back(c);
  }
  for (uint32_t k = 0; k < 500; ++k) {
    uint32_t stored;
    float cost;
    // Later pushes move earlier entries around, so finding each key with its own cost proves that
    // the index array followed every move.
    ASSERT_GT(heap.Find(k * 7, &stored, &cost), 0);
    ASSERT_EQ(stored, k * 7);
    ASSERT_EQ(cost, costs[k]);
  }
  uint32_t key;
  float cost;
  ASSERT_GT(heap.Find(21, &key, &cost), 0);
  // All pushed costs lie between 0 and 999, so -5 has to bring this entry to the top.
  heap.Decrease(21, -5.0f);
  ASSERT_TRUE(heap.Pop(&key, &cost));
  EXPECT_EQ(key, 21u);
  // Popping clears the entry's index, otherwise a later Find would report a pixel that has left
  // the heap.
  EXPECT_EQ(index[21], 0);
  float last = -5.0f;
  // Starts at 1 for the entry popped above.
  int popped = 1;
  while (heap.Pop(&key, &cost)) {
    // Costs may repeat, so equal neighbours are allowed.
    ASSERT_GE(cost, last);
    last = cost;
    ++popped;
  }
  EXPECT_EQ(popped, 500);
  EXPECT_EQ(heap.Find(7, &key, &cost), 0);
}

TEST(MinimalCost, HeapDiagnostics) {
  std::vector<int32_t> index(100, 0);
  TI_PixelHeap heap(index.data(), 10);
  heap.Construct(99);
  // Keys are y * width + x with a width of 10: 12 is (2, 1), 5 is (5, 0) and 37 is (7, 3).
  heap.Push(12, 3.0f);
  heap.Push(5, 1.0f);
  heap.Push(37, 2.5f);
  testing::internal::CaptureStdout();
  heap.CheckOrder();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a sound heap reports no disorder";
  testing::internal::CaptureStdout();
  heap.Dump();
  const std::string out = testing::internal::GetCapturedStdout();
  // Each entry is "(x y cost)": all three pushed voxels, cheapest first.
  std::vector<std::string> entries;
  for (size_t open = out.find('('); open != std::string::npos; open = out.find('(', open + 1))
    entries.push_back(out.substr(open + 1, out.find(')', open) - open - 1));
  ASSERT_EQ(entries.size(), 3u) << out;
  EXPECT_EQ(entries[0], "5 0 1");
  // A heap fixes only the place of its cheapest entry, so the other two are searched for in any
  // position.
  EXPECT_NE(std::find(entries.begin(), entries.end(), "2 1 3"), entries.end()) << out;
  EXPECT_NE(std::find(entries.begin(), entries.end(), "7 3 2.5"), entries.end()) << out;
  // The size comes first.
  const size_t digit = out.find_first_of("0123456789");
  ASSERT_NE(digit, std::string::npos);
  EXPECT_EQ(std::stoi(out.substr(digit)), 3) << out;
}

}  // namespace
