// Vessel wall contours on a 2D frame: the two walls of a vessel segment between two
// clicked points, as minimal-cost paths over gradient prices that keep the vessel on
// opposite hands, and their correction by included and excluded positions.
#pragma once

#include <rastercore/TI_MinimalCost.h>

// Both walls from params->endPoints (reordered in place); true on success.
bool TI_VesselContours(TI_DijkstraParams* params);
// Adds the clicked position as a landmark of the nearer wall and recomputes that wall.
void TI_VesselIncludePos(TI_DijkstraParams* params, short* pos);
// Forbids disks around the wall vertex nearest to the position and recomputes that wall.
void TI_VesselExcludePos(TI_DijkstraParams* params, short* pos);

// One attempt at both walls.
bool TI_VesselTraceWalls(TI_DijkstraParams* params, bool repairCrossing);
// Recomputes wall w through its landmarks with the other wall as a barrier.
void TI_VesselRecomputeWall(TI_DijkstraParams* params, int w);
// Start and end pixels of one wall's search, 10 pixels beyond the clicked points and 5
// to the side.
void TI_WallEnds(TI_DijkstraParams::WallEnds* out, const unsigned* endPoints, const float* a, const float* b, int side,
                 int width, int height);
