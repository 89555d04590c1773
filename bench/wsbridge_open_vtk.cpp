// The yardstick of the workspace opening benchmark: what a program built on VTK must do at
// the least to show the default layout's first pictures of the same viewer images, without
// any window: the slices copied into a vtkImageData, then the three orthogonal reformats
// through the volume's centre, each 512 x 512 by vtkImageReslice (linear interpolation, the
// given threads). Compiled as C++17 apart from the benchmark (VTK 9.1's headers do not
// compile as C++20); it hands back a checksum of the pictures so that nothing is optimised
// away.
#include "wsbridge_open_vtk.h"

#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkSMPTools.h>
#include <vtkSmartPointer.h>

#include <cstring>

namespace wsbench {

bool VtkFirstViews(const std::vector<const short*>& slices, int width, int height, const double spacing[3], int threads,
                   long long* checksum) {
  const int depth = static_cast<int>(slices.size());
  if (depth == 0 || width <= 0 || height <= 0) return false;
  auto volume = vtkSmartPointer<vtkImageData>::New();
  volume->SetDimensions(width, height, depth);
  volume->SetSpacing(spacing[0], spacing[1], spacing[2]);
  volume->SetOrigin(0.0, 0.0, 0.0);
  volume->AllocateScalars(VTK_SHORT, 1);
  auto* dst = static_cast<short*>(volume->GetScalarPointer());
  const size_t plane = static_cast<size_t>(width) * height;
  for (int z = 0; z < depth; ++z) {
    if (!slices[z]) return false;
    std::memcpy(dst + static_cast<size_t>(z) * plane, slices[z], sizeof(short) * plane);
  }
  const double centre[3] = {0.5 * (width - 1) * spacing[0], 0.5 * (height - 1) * spacing[1],
                            0.5 * (depth - 1) * spacing[2]};
  // Axial, coronal and sagittal: the output's x and y axes as the first two columns.
  const double axes[3][2][3] = {{{1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}}};
  vtkSMPTools::Initialize(threads);
  long long sum = 0;
  constexpr int kOut = 512;
  for (const auto& a : axes) {
    vtkNew<vtkImageReslice> reslice;
    reslice->SetInputData(volume);
    reslice->SetInterpolationModeToLinear();
    reslice->SetOutputDimensionality(2);
    reslice->SetOutputSpacing(spacing[0], spacing[0], 1.0);
    reslice->SetOutputOrigin(-0.5 * kOut * spacing[0], -0.5 * kOut * spacing[0], 0.0);
    reslice->SetOutputExtent(0, kOut - 1, 0, kOut - 1, 0, 0);
    reslice->SetNumberOfThreads(threads);
    vtkNew<vtkMatrix4x4> m;
    for (int r = 0; r < 3; ++r) {
      m->SetElement(r, 0, a[0][r]);
      m->SetElement(r, 1, a[1][r]);
      m->SetElement(r, 2, a[0][(r + 1) % 3] * a[1][(r + 2) % 3] - a[0][(r + 2) % 3] * a[1][(r + 1) % 3]);
      m->SetElement(r, 3, centre[r]);
    }
    reslice->SetResliceAxes(m);
    reslice->Update();
    const auto* out = static_cast<const short*>(reslice->GetOutput()->GetScalarPointer());
    if (!out) return false;
    for (int i = 0; i < kOut * kOut; i += 97) sum += out[i];
  }
  if (checksum) *checksum = sum;
  return true;
}

}  // namespace wsbench
