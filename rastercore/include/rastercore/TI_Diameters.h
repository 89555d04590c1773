// Maximum and minimum diameters of a closed contour, as lesion and vessel sizes are
// reported: the longest chord between two contour points, and the widest extent of the
// contour across that chord between a point on each side.
#pragma once

#include <vector>

#include <rastercore/TI_Vec.h>

// Drawn contour: maxPair receives the indices of the longest chord's end points in
// ascending order; minPair those of the minimum diameter, first the point on the arc
// from the chord's second end point on, then the one on the arc between the end points;
// (0, 0) when there is none.
void TI_GetMaxAndMinDiameters(std::vector<TI_3Vec>* points, int* maxPair, int* minPair);
// Traced pixel contour of (x, y) pairs: each output is (x1, y1, x2, y2, length), the
// length truncated; the minimum diameter's end points rounded to pixels.
void TI_GetMaxAndMinDiameters(std::vector<short>* points, int* maxOut, int* minOut);
