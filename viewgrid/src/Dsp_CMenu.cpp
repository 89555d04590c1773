/*
 * On destruction the menu sends mouse-leave to its window's graphic elements and invalidates them.
 */
#include <viewgrid/Dsp_CMenu.h>
#include <viewgrid/Dsp_Window.h>

#include <shapekit/GE_Manager.h>

Dsp_CMenu::~Dsp_CMenu() {
  if (m_window) {
    if (std::shared_ptr<GE_Manager> elements = m_window->GetGEM()) elements->MouseLeave();
    m_window->InvalidateGEMs();
  }
  DestroyMenu();
}
