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
  double spacing = 0.9765625;
  double thickness = 0.0;
  int phantom = 0;
  // Other pixels than the phantom's: rows (0: size) x size stored values, row by row.
  int rows = 0;
  std::vector<uint16_t> pixels;
};

// The same phantom series with a geometry per slice (files numbered in the given order).
std::vector<std::string> WriteCtSeries(const std::string& folder, const std::vector<CtSliceGeometry>& slices,
                                       const std::string& uidRoot, const std::string& prefix = "ct");

}  // namespace kxtest
