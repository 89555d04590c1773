// Helpers shared by the window managers of the vessel workspace.
#pragma once

#include <lumentrack/VA_BaseParams.h>
#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_MPR_GrpManager.h>

#include <shapekit/GE_Base.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndManager.h>

#include <memory>

class VA_GE_SectionalOnCurve;

namespace va {

// Window identifiers of the module's image windows.
inline UINT NextWindowId() {
  static UINT id = 0xE600;
  return ++id;
}

// The window as a visible child of the root manager's window, over the manager's rectangle.
inline void CreateChild(Dsp_WndManager* manager, Dsp_Window* window, const TI_Rect& rect) {
  RECT r{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  CWnd* parent = manager->GetRootManager() ? manager->GetRootManager()->GetCWnd() : nullptr;
  window->MyCreate(nullptr, "1", WS_CHILD | WS_VISIBLE, r, parent, NextWindowId());
}

inline void HideNoDataMessage(GE_Manager* elements) {
  GE_Container* c = elements->GetContainer();
  for (int i = 0; i < c->GetElementsNumber(); ++i)
    if (GE_Base* e = c->GetElement(i); e && e->GetType() == GE_MODE_NODATAMESSAGE) e->SetDisplayedFlag(false);
}

// The shared position moves by -step / 10000, clamped to the vessel; the tree redraws.
// One wheel notch (120) moves the active section by 1.2 % of the vessel, towards its
// start for a positive step.
void MoveSharedPosition(Dsp_Manager* manager, VA_BaseParams* params, int step);

// A new horizontal section line (on the curve and graph views) in the manager, stored in
// the slot of its point type (a line already there is overwritten, not deleted).
void AddSectionLine(GE_Manager* elements, std::shared_ptr<VA_BaseParams> params, VA_Point_Type type, bool semiDashed,
                    VA_GE_SectionalOnCurve* (&lines)[4]);
// Deletes the line of the slot from the manager's container; the slot becomes null.
void RemoveSectionLine(GE_Manager* elements, VA_Point_Type type, VA_GE_SectionalOnCurve* (&lines)[4]);
// The stenosis lines follow the parameters' stenosis mode.
void UpdateStenosisLines(GE_Manager* elements, std::shared_ptr<VA_BaseParams> params,
                         VA_GE_SectionalOnCurve* (&lines)[4]);
// The active section's line takes a drag to the point (its height): the section moves.
void MoveActiveLine(VA_BaseParams* params, VA_GE_SectionalOnCurve* (&lines)[4], const TI_3Vec& point);

}  // namespace va
