// Orientation letters: the short label (for example L, PH or RAF) that 3D views print at
// the edges of an image for a direction in DICOM patient coordinates (+x toward the
// patient's left, +y posterior, +z head).
#pragma once

#include <string>

#include <rastercore/TI_Vec.h>

// One to three capital letters of "RLAPFH": the dominant axis first, then each other
// axis whose component exceeds 0.3 in magnitude, larger first.
std::string TI_CalcAnnotations(const TI_3Vec& d);
