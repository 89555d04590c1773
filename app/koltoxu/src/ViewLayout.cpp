/*
 * Computes how the view's area is divided into cells and which images those cells show. Cells are
 * numbered row by row, the order in which the rectangles are produced and in which an active row
 * and column become an index. The paging functions work on the position of the first image shown
 * and return -1 when there is nowhere to go. Layout commands are looked up in two tables, one for
 * images and one for series.
 */
#include <koltoxu/ViewLayout.h>

#include <corekit/nsModality.h>

#include <algorithm>

namespace koltoxu {

std::vector<RECT> ComputeCaseRects(int width, int height, int columns, int rows, int treeWidth, int stripWidth,
                                   int stripHeight, bool vertical) {
  std::vector<RECT> rects;
  if (columns < 1 || rows < 1) return rects;
  const int tree = std::max(treeWidth, 0);
  // The tree width is added here and taken off again through offX, each with its own integer
  // division, so the rounding differs from dividing width directly: width 1000, tree 200 and 3
  // columns without a strip give 334, 334 and 332.
  const int spanX = width + tree;
  // What comes off the widths: the tree bar, and the strip when it stands at the right.
  const int offX = (tree > 0 ? tree : 0) + (vertical ? std::max(stripWidth, 0) : 0);
  // What comes off the heights: the strip when it stands at the bottom.
  const int offY = vertical ? 0 : std::max(stripHeight, 0);
  rects.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  int y = 0;
  for (int r = 0; r < rows; ++r) {
    // The last row and column take the remainders of both divisions, so the cells together fill
    // the area exactly.
    int h = height / rows + (r == rows - 1 ? height % rows : 0);
    h -= offY / rows + (r == rows - 1 ? offY % rows : 0);
    int x = 0;
    for (int c = 0; c < columns; ++c) {
      int w = spanX / columns + (c == columns - 1 ? spanX % columns : 0);
      w -= offX / columns + (c == columns - 1 ? offX % columns : 0);
      rects.push_back(RECT{x, y, x + w, y + h});
      x += w;
    }
    y += h;
  }
  return rects;
}

std::vector<int> PagePositions(int first, int cells, int count) {
  std::vector<int> positions(static_cast<size_t>(std::max(cells, 0)), -1);
  // Cells without an image keep -1: first 8, 4 cells and 10 images give 8, 9, -1, -1.
  for (int k = 0; k < cells; ++k)
    if (first + k >= 0 && first + k < count) positions[static_cast<size_t>(k)] = first + k;
  return positions;
}

int NextPageStart(int first, int perPage, int count) { return first + perPage < count ? first + perPage : -1; }

int PreviousPageStart(int first, int perPage) { return first > 0 ? std::max(first - perPage, 0) : -1; }

// The last page is a full one, not a multiple of perPage: 10 images by 4 start at 6.
int LastPageStart(int perPage, int count) { return perPage < count ? count - perPage : 0; }

// Stops once the last image is on the page, so stepping by one leaves no empty cell at the end.
int ForwardOneImageStart(int first, int perPage, int count) { return perPage + first < count ? first + 1 : -1; }

int BackOneImageStart(int first) { return first > 0 ? first - 1 : -1; }

int ActiveCaseIndex(int row, int column, int columns, int rows) {
  const int index = row * columns + column;
  return index >= 0 && index < columns * rows ? index : 0;
}

bool ModalityAllowsThumbnails(int modality) {
  switch (modality) {
    case nsModality::CR:
    case nsModality::DX:
    case nsModality::KO:
    case nsModality::MG:
    case nsModality::RF:
    case nsModality::XA:
    case nsModality::XC:
    case nsModality::US:
      return true;
    default:
      return false;
  }
}

namespace {
struct Grid {
  unsigned command;
  // Columns come first: {1580, 1, 2} is one column of two rows.
  int columns, rows;
};
constexpr Grid kImageLayouts[] = {{1579, 1, 1}, {1580, 1, 2}, {1581, 2, 1}, {1583, 2, 2}, {1584, 2, 3},
                                  {1586, 3, 2}, {1379, 3, 3}, {1588, 2, 4}, {1587, 4, 2}, {1590, 3, 4},
                                  {1592, 4, 3}, {1593, 4, 4}, {1595, 4, 5}, {1683, 5, 4}, {1685, 4, 6},
                                  {1687, 6, 4}, {1689, 5, 6}, {1691, 6, 5}, {16156, 4, 1}};
constexpr Grid kSeriesLayouts[] = {{1693, 1, 1},  {1694, 1, 2},  {1695, 2, 1},  {1696, 2, 2},  {1699, 4, 2},
                                   {16195, 3, 1}, {16196, 3, 2}, {16283, 4, 3}, {16324, 4, 4}, {16327, 6, 1},
                                   {16325, 6, 2}, {16328, 8, 1}, {16329, 8, 2}, {16326, 8, 3}, {16322, 2, 3},
                                   {16323, 4, 1}};

template <size_t N>
bool Find(const Grid (&table)[N], unsigned command, int& columns, int& rows) {
  for (const Grid& g : table)
    if (g.command == command) {
      columns = g.columns;
      rows = g.rows;
      return true;
    }
  // On a miss columns and rows keep the caller's values.
  return false;
}
}  // namespace

bool ImageLayoutOfCommand(unsigned command, int& columns, int& rows) {
  return Find(kImageLayouts, command, columns, rows);
}

bool SeriesLayoutOfCommand(unsigned command, int& columns, int& rows) {
  return Find(kSeriesLayouts, command, columns, rows);
}

}  // namespace koltoxu
