// Small helpers the MPR elements share: the MPR element manager of a container, screen
// points from vectors, the in-screen part of a vector.
#pragma once

#include <reslicer/MPR_GE.h>

#include <foundation/IGraphics.h>
#include <rastercore/TI_Vec.h>
#include <shapekit/GE_Container.h>

namespace mprge {

inline MPR_GE_Manager* ManagerOf(GE_Container* container) {
  return container ? dynamic_cast<MPR_GE_Manager*>(container->GetManager()) : nullptr;
}

inline TI_3Vec XY(TI_3Vec v) { return TI_3Vec(v.x, v.y, 0.0f, 0.0f); }

inline FWK::Point ToPoint(const TI_3Vec& v) { return static_cast<FWK::Point>(v); }

// The column of controls at a window's left edge (Reset, Show Lines, the main window's
// direction buttons): from 6 pixels, their rows between these fractions of the height.
// What else the window draws there (the rake's numbers) keeps out of it.
constexpr int kControlsX = 6;
constexpr float kControlsTop = 0.15f, kControlsBottom = 0.27f;
constexpr int kControlsWidth = 96;   // the widest text ("Show Lines" and its box) with room
constexpr int kControlsRowHalf = 10;  // a control's half height about its row

}  // namespace mprge
