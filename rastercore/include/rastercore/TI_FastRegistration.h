// Rigid registration: the least-squares rotation and translation between two sets of
// corresponding landmarks, and the translation between two volumes by best overlap of
// their thresholded masks.
#pragma once

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Vec.h>

class TI_VolData;

// p · result maps source point i onto target point i (row vectors).
TI_Mat TI_CalcRegistrationTrans(TI_3Vec* source, TI_3Vec* target, int count);
// Translation that maps a physical point of volume a to the matching point of volume b,
// from masks above threshold Hounsfield units on a grid of step millimetres.
bool TI_FastRegister(TI_VolData* a, TI_VolData* b, TI_3Vec* out, int threshold, float step);
