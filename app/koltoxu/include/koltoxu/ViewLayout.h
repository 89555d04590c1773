// The arithmetic of the main view's grid of layout cells: the cell rectangles in the
// view's layout rectangle (tree bar and thumbnail strip taken off), the first image of a
// page after each paging move, the image positions of a page, the active cell index and
// which modalities may show a thumbnail strip. Pure functions, so that the view and its
// tests share one rule.
#pragma once

#include <win32/types.h>

#include <vector>

namespace koltoxu {

// Cell rectangles in row-major order for a grid of columns x rows laid out in a
// rectangle of width x height. treeWidth is the study tree bar's width (0 when hidden),
// stripWidth and stripHeight the thumbnail strip's outer size while it is visible (else
// 0), vertical whether the strip stands at the right edge (else at the bottom).
std::vector<RECT> ComputeCaseRects(int width, int height, int columns, int rows, int treeWidth, int stripWidth,
                                   int stripHeight, bool vertical);

// Image positions of a page of `cells` cells starting at `first` in a series of `count`
// images: first + k while below count, else -1.
std::vector<int> PagePositions(int first, int cells, int count);

// First image of the page after a paging move, -1 when the move does not happen.
// first = first image of the current page, perPage = cells of the grid, count = images.
int NextPageStart(int first, int perPage, int count);
int PreviousPageStart(int first, int perPage);
int LastPageStart(int perPage, int count);
int ForwardOneImageStart(int first, int perPage, int count);
int BackOneImageStart(int first);

// row x columns + column, or 0 when that is not below columns x rows.
int ActiveCaseIndex(int row, int column, int columns, int rows);

// The modalities whose series may show a thumbnail strip (CR, DX, KO, MG, RF, XA, XC, US).
bool ModalityAllowsThumbnails(int modality);

// The grid of an image-layout command (columns, rows); false for another command.
bool ImageLayoutOfCommand(unsigned command, int& columns, int& rows);
// The grid of views of a series-layout command; false for another command.
bool SeriesLayoutOfCommand(unsigned command, int& columns, int& rows);

}  // namespace koltoxu
