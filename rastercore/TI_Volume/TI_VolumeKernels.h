// Inner kernels of the volume projections, each in a plain scalar form (the reference)
// and, where the processor has SSE2, a vector form with identical results.
#pragma once

#include <cstdint>

namespace TI_VolumeKernels {

// d[i] = max(d[i], v[i]) for i in [0, n), signed 16-bit.
void MaxRowScalar(short* d, const short* v, int n);
void MaxRow(short* d, const short* v, int n);

// One row record of the compositing kernels.
struct LineRecord {
  const short* voxels;       // column 0 of the voxel row
  uint16_t* zbuffer;         // z value of the pixel of column 0
  const uint32_t* mask;      // mask bits of the row (masked kernel only)
};

// Front-to-back compositing of rows into four-channel pixels (T, B, G, R); clip holds a
// (first, last) pair per row or is null; image points at the pixel of column 0 of the
// first row, stride in 16-bit words; lut points at the entry of value 0.
void CompositeLinesScalar(const LineRecord* lines, const short* clip, int rows, uint16_t* image, int stride,
                          int nx, const uint32_t* lut, uint16_t z);
void CompositeLines(const LineRecord* lines, const short* clip, int rows, uint16_t* image, int stride, int nx,
                    const uint32_t* lut, uint16_t z);
void CompositeLinesBVScalar(const LineRecord* lines, const short* clip, int rows, uint16_t* image, int stride,
                            int nx, const uint32_t* lut, uint16_t z);
void CompositeLinesBV(const LineRecord* lines, const short* clip, int rows, uint16_t* image, int stride, int nx,
                      const uint32_t* lut, uint16_t z);

// Chooses the scalar forms everywhere (tests compare both).
void ForceScalar(bool on);

}  // namespace TI_VolumeKernels
