// Left-ventricle contour analysis on ventriculography frames: border tracing through
// clicked points, ordering of a clicked spline point, volume by the disk method, radial
// wall motion between two contours, wall-zone landmarks and the region of one sector.
#pragma once

#include <rastercore/TI_List.h>
#include <rastercore/TI_Spline.h>
#include <rastercore/TI_Vec.h>

// Traces the border from the first clicked point around the ventricle to the last one.
// size holds width and height; depth is 8 or 16 bits per sample.
void TI_LVTrace(void* image, int* size, int depth, TI_List* points, TI_List* border);
// Moves the control point just added at the end of the spline to its place on the contour.
void TI_LVSort(TI_Spline* spline);
// Volume in cubic pixels of a contour whose first and last vertices end the base.
float TI_LVVolume(TI_List* contour);
// n matching sample points on both contours and the area swept between their stretches.
bool TI_LVMovementRadial(TI_List* first, TI_List* second, int n, TI_List* points1, TI_List* points2,
                         TI_List* areas);
// Five landmarks (per mille position, x, y) splitting a contour into wall zones.
void TI_InterpretLVZones(TI_List* contour, TI_List* landmarks);
// Pixel runs between two contours inside the sector between the lines a0-b0 and a1-b1.
bool TI_LVRadialSection(TI_List* c1, TI_List* c2, TI_3Vec a0, TI_3Vec a1, TI_3Vec b0, TI_3Vec b1, int* x, int* y,
                        int* width, int* height, TI_List* runs);
