// Intersections and distances of lines, planes, cylinders and cones. Planes are TI_3Vec
// (normal in x, y, z, constant in w); lines are a point and a direction.
#pragma once

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Vec.h>

// Row and column directions of a slice with normal n; true when n had to be reversed.
bool TI_CalcPlaneOrientation(TI_3Vec* row, TI_3Vec* col, TI_3Vec n);
// False (x untouched) when the line is parallel to the plane.
bool TI_PlaneAndLineIntersection(const TI_3Vec& plane, const TI_3Vec& p, const TI_3Vec& d, TI_3Vec* x);
// Common line of two planes: the point nearest the origin and the unit direction.
bool TI_CalcLineIntersection(const TI_3Vec& plane1, const TI_3Vec& plane2, TI_3Vec* point, TI_3Vec* dir);
// Lines p[0] + s·d[0] and p[1] + t·d[1]; out (may be null) receives the closest points.
float TI_DistanceBetween2Lines(const TI_3Vec p[2], const TI_3Vec d[2], TI_3Vec out[2]);
// The infinite line through a[0] and b[0] and the segment a[1]–b[1]; out[0] receives
// the point on the line, out[1] the point on the segment.
float TI_DistanceBetweenLineAndFiniteLine(const TI_3Vec a[2], const TI_3Vec b[2], TI_3Vec out[2]);
// Infinite cylinder of radius r about the line c + t·a, cut by the line p + t·d.
int TI_CylinderAndLineIntersections(const TI_3Vec& c, const TI_3Vec& a, float r, const TI_3Vec& p,
                                    const TI_3Vec& d, TI_3Vec* q1, TI_3Vec* q2);
// Solid cone with apex at the origin, axis +z, base disc of radius r at z = h, cut by
// the line p + t·d: the parameters where the line enters and leaves it.
bool TI_FiniteZConeAndLineIntersections(float h, float r, const TI_3Vec& p, const TI_3Vec& d, float* t1,
                                        float* t2);
