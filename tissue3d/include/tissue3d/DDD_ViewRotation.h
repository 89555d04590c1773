// Turning a 3D view as the user drags: the object turns under the mouse, a drag to the
// right bringing its front towards the right (the view moves round to its right side), a
// drag downwards bringing its top towards the viewer.
#pragma once

#include <rastercore/TI_Mat.h>

// The view axes (rows: screen x, screen y downwards, viewing direction, in patient
// coordinates) turned by yaw degrees about the screen's vertical axis and then by pitch
// degrees about its horizontal axis; the result is orthonormalised.
TI_Mat DDD_RotateView(const TI_Mat& axes, float yawDegrees, float pitchDegrees);

// Degrees of turn per pixel of drag.
constexpr float DDD_kDegreesPerPixel = 0.5f;
