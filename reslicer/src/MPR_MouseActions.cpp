// The mouse drags of an MPR window manager, named by the window's MPR mouse mode.
#include <reslicer/MPR_WndManager.h>

#include <viewgrid/Dsp_MouseMode.h>
#include <viewgrid/Dsp_Window.h>

#include <shapekit/GE_Manager.h>

bool MPR_WndManager::MyMouseMove(const Dsp_MouseMode& mode, CPoint point) {
  Dsp_Window* window = GetWindow();
  if (!GetVolData(0) || !window) return false;
  const CPoint last = window->GetLastMouseMovePoint();
  const int dx = point.x - last.x, dy = point.y - last.y;
  const std::string name = const_cast<Dsp_MouseMode&>(mode).GetMode();
  if (name == "rotation") {
    // Left and middle buttons: the plane turns, unless an element is being dragged.
    if (!(window->GetGEM() && window->GetGEM()->GetActive())) Swivel(dx, dy);
    return true;
  }
  if (name == "user" && m_params->GetMouseMode() == 0) {
    // The left button without a measuring tool: what the MPR mode says.
    switch (GetMode()) {
      case MPR_Mode_Rotation3D: Swivel(dx, dy); return true;
      case MPR_Mode_RotationX: Swivel(0, dy); return true;
      case MPR_Mode_RotationY: Swivel(dx, 0); return true;
      case MPR_Mode_Scroll: MoveParallel(-dy * 10); return true;
      default: break;
    }
  } else if (name == "thickness") {
    ChangeThickness2(dx - dy);
    return true;
  }
  return Dsp_WndManager::MyMouseMove(mode, point);
}
