// Helpers shared by the window managers of the vessel workspace.
#pragma once

#include <lumentrack/VA_BaseParams.h>
#include <lumentrack/VA_GrpManager.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndManager.h>

#include <memory>

namespace va {

// Window identifiers of the module's image windows.
inline UINT NextWindowId() {
  static UINT id = 0xE600;
  return ++id;
}

// The parameters of the vessel-analysis group above a window manager.
inline std::shared_ptr<VA_BaseParams> ParamsAbove(Dsp_Manager* manager) {
  for (Dsp_Manager* m = manager->GetParent(); m; m = m->GetParent())
    if (auto* group = dynamic_cast<VA_GrpManager*>(m)) return group->GetVACommonParams();
  return nullptr;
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

}  // namespace va
