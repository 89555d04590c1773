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

}  // namespace kxtest
