// The lumen's edge across the centre line, measured where the grey values fall to half
// way between the lumen and the tissue around it, and the area and diameters of a
// closed contour in its section plane.
//
// The lumen mask says which voxels belong to the lumen; its voxels' outer chain lies
// half a voxel or more outside the lumen, and the mask's own edge depends on the path
// search's intensity range (a small vessel's range reaches down into the partial
// volume of its wall). The edge is therefore taken from the grey values along rays
// from the centre line, near the mask's edge: the half-height crossing, interpolated
// between samples, is where a wall blurred by partial volume lies.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Vec.h>

class TI_RealBitVol;
class TI_VolData;

// A copy of the volume's raw values around a vessel, sampled trilinearly at physical
// points; the vessel keeps it so that no measurement depends on the series' lifetime.
class VA_GreyValues {
public:
  // The voxels of vol within margin voxels of the mask's box.
  VA_GreyValues(TI_VolData* vol, TI_RealBitVol* around, int margin);
  // The trilinear raw value at a physical point; NaN outside the copy.
  float Sample(const TI_3Vec& p) const;

private:
  TI_Mat m_physToInt;
  int m_origin[3] = {0, 0, 0};
  int m_dims[3] = {0, 0, 0};
  std::vector<int16_t> m_raw;
};

// The edge's level between tissue (0) and lumen (1) for the vessel's threshold: one
// half at the default 0.3; a higher threshold (a larger mask) a lower level (a wider
// lumen), so that the user's threshold moves the edge smoothly.
float VA_EdgeLevel(float threshold);

// The outline of the lumen component of a screen (a one-slice mask across the centre
// line whose centre voxel lies on it): one point per ray from the screen's centre, where
// the grey values near the mask's edge fall below the level between the tissue's and the
// lumen's (their medians around the mask's edge), or at the mask's edge without grey
// values. Physical points in the screen's plane; empty when the centre voxel is not in
// the lumen.
std::vector<TI_3Vec> VA_LumenOutline(TI_RealBitVol& lumen, const VA_GreyValues* grey, float level);

// Area and diameters of a closed contour of physical points, in the plane across normal:
// the area by the shoelace sum, the diameters by the raster core's diameter search on a
// tenth-of-a-millimetre grid; ends 0, 1 the short axis', 2, 3 the maximum diameter's.
struct VA_ContourMeasure {
  float area = 0.0f;
  float shortAxis = 0.0f;
  float maxDiameter = 0.0f;
  TI_3Vec ends[4];
};
VA_ContourMeasure VA_MeasureContour(const std::vector<TI_3Vec>& contour, const TI_3Vec& normal);
