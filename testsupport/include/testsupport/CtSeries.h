// A CT series written with DCMTK's dump2dcm: 16-bit slices (12 bits stored) of a round
// phantom whose two inserts move from slice to slice, one file per slice named
// <prefix><index>.dcm in the folder, with their own SOP Instance UIDs (uidRoot + "." +
// index), Instance Numbers and positions. Answers the paths, empty when a file could not
// be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kxtest {

// The stored values (Hounsfield + 1024, 12 bits) of slice `slice` of that phantom, size x size,
// row by row: for writers of other forms of the same images (multi-frame files).
std::vector<uint16_t> CtPhantomSlice(int slice, int size = 512);

std::vector<std::string> WriteCtSeries(const std::string& folder, int slices, int size = 512,
                                       const std::string& uidRoot = "1.2.826.0.1.3680043.9.7433.5",
                                       const std::string& prefix = "ct");

// Where one slice of a series lies and what it shows: Image Position and Orientation
// (Patient), its size and pixel spacing, its slice thickness (0: not written) and which
// slice of the phantom gives its pixels.
struct CtSliceGeometry {
  double position[3] = {-250.0, -250.0, 0.0};
  double orientation[6] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0};
  int size = 512;
  double spacing = 0.9765625;  // between the columns (along a row)
  // Between the rows (along a column) where the pixels are not square; 0: `spacing`.
  double rowSpacing = 0.0;
  double thickness = 0.0;
  int phantom = 0;
  // Other pixels than the phantom's: rows (0: size) x size stored values, row by row.
  int rows = 0;
  std::vector<uint16_t> pixels;
};

// The same phantom series with a geometry per slice (files numbered in the given order).
std::vector<std::string> WriteCtSeries(const std::string& folder, const std::vector<CtSliceGeometry>& slices,
                                       const std::string& uidRoot, const std::string& prefix = "ct");

// A stack of slices as scanners lay it out: the first slice's position, the step from one
// slice to the next, the direction cosines of rows and columns, and whether the files are
// numbered from the last slice to the first.
struct CtAcquisition {
  const char* name;
  double origin[3];
  double step[3];
  double row[3];
  double col[3];
  bool reversed;
};

// Axial (1.25 mm steps up), sagittal (2 mm steps to the patient's right), oblique (rows and
// columns turned about two axes, 1.5 mm steps along their normal), and the axial and
// sagittal ones again numbered in reverse, for images `halfWidth` mm from their centre to
// their edge.
std::vector<CtAcquisition> CtAcquisitions(double halfWidth);

// The slices of an acquisition (size x size pixels of `spacing` mm, phantom slice k *
// phantomStep for slice k), in the files' order.
std::vector<CtSliceGeometry> CtStack(const CtAcquisition& acquisition, int count, int size, double spacing,
                                     int phantomStep = 1);

}  // namespace kxtest
