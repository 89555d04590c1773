// The arithmetic of the main view's mouse input and cine, apart from the windows so that
// it can be checked on its own: cine positions, the page a stopped cine leaves, the scroll
// drag's jumps, the zoom drag's factor and limits, and the wheel's text coefficient.
#pragma once

#include <vector>

namespace koltoxu {

// One cine step from position p of n images in direction (+1 / -1). Without loop the
// direction turns at the ends first. Answers the new position; direction is updated.
int NextCinePosition(int p, int n, int& direction, bool loop);

// The positions of `cells` cells after a cine in cell m stopped at image e of n: the
// page starts at e - m (0 when e < m); cells past the end are -1. Empty when m or e is
// outside.
std::vector<int> PageAroundCineImage(int m, int e, int cells, int n);

// The scroll drag's jumps for a vertical move dy (1-pixel steps): up to `jumps` jumps
// (3, or 1 on a remote display) whose sum covers |dy| + 1 images, each with the sign of
// dy. Empty when the move is too small.
std::vector<int> ScrollDragJumps(int dy, bool remoteDisplay);

// The new position after scrolling by n from p over `count` images: wraps with loop,
// else stops at the ends.
int ScrolledPosition(int p, int n, int count, bool loop);

// The zoom drag's factor for a step (dx, dy) past the sensitivity: (1 + |dy|/100)^2,
// inverted when moving down; 1 when the move is mainly horizontal or dy is 0.
double ZoomDragFactor(int dx, int dy);

// The zoom limited by the effective magnification m it gives (pixels on screen per image
// pixel): above 3 it is brought back towards 3 (not under 10), below 0.5 towards 0.5.
double LimitZoomByMagnification(double zoom, double magnification);

// The text zoom coefficient after `notches` wheel notches from `current`: 1.1^notches x
// current, kept in [1, 10].
double WheelTextCoefficient(int notches, double current);

// The working-mode codes: the graphic-element mode given to the image's managers for an
// interaction code (0 when none) and the shutter control state of a kind.
int GEModeForInteraction(int code);
int ControlStateForKind(int kind);
// The working mode the view's command `id` selects, -1 when the command selects none.
int WorkingModeOfCommand(unsigned id);

// The contrast-enhancement (unsharp mask) strength of each level of its slider.
inline constexpr int kContrastEnhancementLevels = 6;
inline constexpr float kContrastEnhancementStrengths[kContrastEnhancementLevels] = {0.0f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};

}  // namespace koltoxu
