// The main view's grid arithmetic: cell rectangles with and without the tree bar and the
// thumbnail strip, the paging moves, the page positions and the active cell index.
#include <koltoxu/ViewLayout.h>

#include <corekit/nsModality.h>

#include <gtest/gtest.h>

namespace {

using koltoxu::ComputeCaseRects;

std::vector<int> Widths(const std::vector<RECT>& rects, int columns) {
  std::vector<int> w;
  for (int c = 0; c < columns; ++c) w.push_back(rects[c].right - rects[c].left);
  return w;
}
std::vector<int> Heights(const std::vector<RECT>& rects, int columns, int rows) {
  std::vector<int> h;
  for (int r = 0; r < rows; ++r) h.push_back(rects[r * columns].bottom - rects[r * columns].top);
  return h;
}

TEST(ViewLayoutTest, CellRectanglesShareTheRemainderWithTheLastColumnAndRow) {
  struct Case {
    const char* name;
    int width, height, columns, rows, tree, stripW, stripH;
    bool vertical;
    std::vector<int> widths, heights;
  };
  const Case cases[] = {
      {"3x2 in 1001x601", 1001, 601, 3, 2, 0, 0, 0, true, {333, 333, 335}, {300, 301}},
      {"1x1", 640, 480, 1, 1, 0, 0, 0, false, {640}, {480}},
      // A vertical strip 130 wide comes off the widths; the heights keep the full height.
      {"strip at the right", 1000, 600, 2, 2, 0, 130, 600, true, {435, 435}, {300, 300}},
      // A strip at the bottom 98 high comes off the heights; the widths stay whole.
      {"strip at the bottom", 1000, 601, 2, 2, 0, 1000, 98, false, {500, 500}, {251, 252}},
      // The tree bar is added to the span, then taken off again.
      {"tree bar", 1000, 600, 3, 1, 200, 0, 0, true, {334, 334, 332}, {600}},
  };
  for (const Case& c : cases) {
    auto rects = ComputeCaseRects(c.width, c.height, c.columns, c.rows, c.tree, c.stripW, c.stripH, c.vertical);
    ASSERT_EQ(rects.size(), static_cast<size_t>(c.columns * c.rows)) << c.name;
    EXPECT_EQ(Widths(rects, c.columns), c.widths) << c.name;
    EXPECT_EQ(Heights(rects, c.columns, c.rows), c.heights) << c.name;
    // Edge to edge: each cell starts where its left and upper neighbours end.
    for (int r = 0; r < c.rows; ++r)
      for (int col = 0; col < c.columns; ++col) {
        const RECT& rc = rects[r * c.columns + col];
        EXPECT_EQ(rc.left, col == 0 ? 0 : rects[r * c.columns + col - 1].right) << c.name;
        EXPECT_EQ(rc.top, r == 0 ? 0 : rects[(r - 1) * c.columns].bottom) << c.name;
      }
  }
  EXPECT_TRUE(ComputeCaseRects(100, 100, 0, 1, 0, 0, 0, true).empty());
}

TEST(ViewLayoutTest, PagingMovesFollowTheGridAndStopAtTheEnds) {
  // 25 images on a 3 x 3 grid.
  EXPECT_EQ(koltoxu::NextPageStart(0, 9, 25), 9);
  EXPECT_EQ(koltoxu::NextPageStart(9, 9, 25), 18);
  EXPECT_EQ(koltoxu::NextPageStart(18, 9, 25), -1);
  EXPECT_EQ(koltoxu::LastPageStart(9, 25), 16);
  EXPECT_EQ(koltoxu::PreviousPageStart(18, 9), 9);
  EXPECT_EQ(koltoxu::PreviousPageStart(5, 9), 0);
  EXPECT_EQ(koltoxu::PreviousPageStart(0, 9), -1);
  // 4 images on a 3 x 3 grid: the last page starts at 0.
  EXPECT_EQ(koltoxu::LastPageStart(9, 4), 0);
  EXPECT_EQ(koltoxu::ForwardOneImageStart(15, 9, 25), 16);
  EXPECT_EQ(koltoxu::ForwardOneImageStart(16, 9, 25), -1);
  EXPECT_EQ(koltoxu::BackOneImageStart(1), 0);
  EXPECT_EQ(koltoxu::BackOneImageStart(0), -1);
}

TEST(ViewLayoutTest, PagePositionsLeaveCellsPastTheLastImageEmpty) {
  EXPECT_EQ(koltoxu::PagePositions(8, 4, 10), (std::vector<int>{8, 9, -1, -1}));
  EXPECT_EQ(koltoxu::PagePositions(0, 1, 0), (std::vector<int>{-1}));
  EXPECT_EQ(koltoxu::PagePositions(3, 3, 300), (std::vector<int>{3, 4, 5}));
}

TEST(ViewLayoutTest, ActiveIndexFallsBackToZeroOutsideASmallerGrid) {
  EXPECT_EQ(koltoxu::ActiveCaseIndex(1, 1, 2, 2), 3);
  EXPECT_EQ(koltoxu::ActiveCaseIndex(2, 2, 3, 3), 8);
  EXPECT_EQ(koltoxu::ActiveCaseIndex(2, 2, 2, 2), 0);
  EXPECT_EQ(koltoxu::ActiveCaseIndex(0, 0, 1, 1), 0);
}

TEST(ViewLayoutTest, ThumbnailsAndLayoutCommands) {
  EXPECT_FALSE(koltoxu::ModalityAllowsThumbnails(nsModality::CT));
  EXPECT_FALSE(koltoxu::ModalityAllowsThumbnails(nsModality::MR));
  for (int m : {nsModality::CR, nsModality::DX, nsModality::KO, nsModality::MG, nsModality::RF, nsModality::XA,
                nsModality::XC, nsModality::US})
    EXPECT_TRUE(koltoxu::ModalityAllowsThumbnails(m)) << m;
  int c = 0, r = 0;
  ASSERT_TRUE(koltoxu::ImageLayoutOfCommand(1586, c, r));
  EXPECT_EQ(c * 10 + r, 32);
  ASSERT_TRUE(koltoxu::ImageLayoutOfCommand(16156, c, r));
  EXPECT_EQ(c * 10 + r, 41);
  EXPECT_FALSE(koltoxu::ImageLayoutOfCommand(1693, c, r));
  ASSERT_TRUE(koltoxu::SeriesLayoutOfCommand(16326, c, r));
  EXPECT_EQ(c * 10 + r, 83);
}

}  // namespace
