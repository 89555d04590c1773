// Plane, line and distance routines: the cut of the unit cube by a plane, per-line pixel
// ranges narrowed by a half-plane, 2D line crossings, axis planes of a coordinate
// system and chamfer distance maps.
#pragma once

#include <rastercore/TI_Mat.h>

// Cuts the unit cube with the plane (a, b, c, d); out receives x, y, z of the polygon's
// vertices in order around it (room for 18 floats). Returns the vertex count (0..6).
int TI_UnitBoxIntersect(float* plane, float* out);

// Per-line ranges (first, last) of a width × height raster, narrowed to the half-plane
// a·x + b·y + c <= 0 at pixel centres; reset first sets every line to (0, width - 1).
// Empty lines are written with last = -1.
void TI_ClipBounds(short* bounds, int width, int height, float a, float b, float c, bool reset);
// The same with the plane as four floats (a, b, unused, c).
void TI_ClipBounds(short* bounds, int width, int height, float* plane, bool reset);

// Crossing of p1 + t·d1 and p2 + s·d2; false (outputs untouched) when parallel.
bool TI_Find2DIntersection(float* p1, float* d1, float* t, float* p2, float* d2, float* s);
// s as above, or -1000000000 when the lines are parallel.
float TI_Find2DIntersection(float* p1, float* d1, float* p2, float* d2);

class TI_CoordSystem {
public:
  TI_Mat m_mat;

  TI_CoordSystem() {}
  TI_CoordSystem& operator=(const TI_CoordSystem& b) {
    m_mat = b.m_mat;
    return *this;
  }
  ~TI_CoordSystem() {}

  // The plane of axis 0, 1 or 2 (x = 0, y = 0, z = 0 of the system) in world space.
  void TI_GetPlaneEq(float* eq, int axis);
};

// 2-3 chamfer distances from the 0 pixels of a byte map (others 255), in place; the
// border frame is a wall during propagation and is 0 afterwards.
void TI_ChamferDistance(unsigned char* map, int width, int height);
// The same, writing for every improved pixel the code of the step back toward the pixel
// that improved it (8 up, 4 down, 2 left, 1 right, diagonals as sums).
void TI_ChamferDistanceWithDirections(unsigned char* map, unsigned char* directions, int width, int height);
