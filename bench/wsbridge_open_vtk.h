// The VTK yardstick of the workspace opening benchmark (wsbridge_open_vtk.cpp).
#pragma once

#include <vector>

namespace wsbench {

// The slices (width x height stored values each, spacing in mm along x, y, z) copied into a
// vtkImageData and the axial, coronal and sagittal 512 x 512 reformats through its centre
// resliced on the given threads, a checksum of the three pictures into checksum; false when a
// slice is missing or a picture was not made.
bool VtkFirstViews(const std::vector<const short*>& slices, int width, int height, const double spacing[3], int threads,
                   long long* checksum);

}  // namespace wsbench
