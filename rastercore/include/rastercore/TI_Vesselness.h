// Hessian-based vesselness of one voxel: how much its neighbourhood looks like a bright
// tube on a darker background, at the scale of the given Gaussian derivative kernels.
#pragma once

#include <cstdint>

class TI_VolData;
class TI_TripleCoords;
class TI_GaussianFilter;
class TI_GaussianFilter_3D;

// 0 … 1; 0 for a voxel closer to a face than the kernels' half support.
float ComputeVesselness(TI_VolData* vol, TI_GaussianFilter* filter, TI_TripleCoords& voxel);
float ComputeVesselness_3D(TI_VolData* vol, TI_GaussianFilter_3D* filter, TI_TripleCoords& voxel);
// As ComputeVesselness, with every value above bound replaced by value first.
float ComputeBoundedVesselness(TI_VolData* vol, TI_GaussianFilter* filter, TI_TripleCoords& voxel, int16_t value,
                               int16_t bound);
