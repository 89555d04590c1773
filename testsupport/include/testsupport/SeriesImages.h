// A data-tree series of images loaded from files, as the viewer holds them when it hands a
// series to the workspaces: every image loaded, its slice geometry (position, direction
// cosines, pixel spacing, size, thickness) taken from its loaded DICOM image.
#pragma once

#include <string>
#include <vector>

class Dat_SeriesData;

namespace kxtest {

// The series (the caller releases it with Release) holding one loaded image per file, in
// the given order; null when a file cannot be loaded.
Dat_SeriesData* LoadSeriesImages(const std::vector<std::string>& files);

// What a slice file says, read straight from it with the toolkit: Image Position and
// Orientation (Patient), Pixel Spacing, the rescale (1 and 0 when absent) and the stored
// values, signed or not as the file says. Empty pixels when the file cannot be read.
struct SliceFile {
  double position[3] = {0, 0, 0};
  double row[3] = {0, 0, 0}, col[3] = {0, 0, 0};
  double spacing[2] = {0, 0};  // between rows, between columns
  double slope = 1.0, intercept = 0.0;
  std::vector<int> pixels;
};
SliceFile ReadSliceFile(const std::string& path);

}  // namespace kxtest
