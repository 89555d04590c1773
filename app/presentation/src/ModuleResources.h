// While an object of this class lives, the presentation library's dialog templates are
// looked up first.
#pragma once

#include <mfc/ModuleState.h>

class ModuleResources {
 public:
  ModuleResources() : m_previous(AfxGetResourceHandle()) {
    if (HMODULE module = GetModuleHandleA("koltoxu_presentation")) AfxSetResourceHandle(module);
  }
  ~ModuleResources() { AfxSetResourceHandle(m_previous); }
  ModuleResources(const ModuleResources&) = delete;
  ModuleResources& operator=(const ModuleResources&) = delete;

 private:
  HINSTANCE m_previous;
};
