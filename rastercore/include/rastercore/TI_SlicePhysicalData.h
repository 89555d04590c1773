// Per-image slice geometry and the choice of a regular stack among a series' images:
// the longest run of parallel, equally spaced, equally sized slices along one line, in
// order, and the voxel box that a volume is built on.
#pragma once

#include <cstdint>

class TI_Box;

// Fourteen 32-bit fields in this order; deliverables fill and copy it as a whole.
class TI_SlicePhysicalData {
public:
  float position[3];         // centre of the first pixel, patient millimetres
  float rowDirection[3];     // along a row, towards increasing column index
  float columnDirection[3];  // along a column, towards increasing row index
  float spacingAlongRow;     // between the centres of adjacent columns
  float spacingAlongColumn;  // between the centres of adjacent rows
  int32_t columns;
  int32_t rows;
  float sliceThickness;

  TI_SlicePhysicalData();
  TI_SlicePhysicalData(const TI_SlicePhysicalData& b) = default;
  TI_SlicePhysicalData& operator=(const TI_SlicePhysicalData& b) = default;

  // Columns and rows set and a row direction of squared length above 0.1.
  bool IsInit() const;
};

static_assert(sizeof(TI_SlicePhysicalData) == 56, "fourteen 32-bit fields");

// The slices of records[0..n) that form one regular stack. On success *order is a new
// array (delete[] by the caller) of *count record indices in stack order and box is the
// voxel box with the image positions on voxel centres; on failure *order is null,
// *count 0 and box untouched.
void TI_CreateVolume(TI_SlicePhysicalData* records, int n, int16_t** order, int* count, TI_Box* box);
