// Helpers of the film composer's sources: translation, the library's resource module.
#pragma once

#include <mfc/ModuleState.h>
#include <mfcui/afxwin.h>
#include <win32/textmark.h>

#include <libintl.h>

#include <string>

namespace kxfilm {

inline std::string Tr(const char* text) { return dgettext("KoltOXU", text); }

// Makes the library's module the first place to look for templates while alive.
class LibraryResources {
 public:
  LibraryResources() : m_previous(AfxGetResourceHandle()) {
    if (HMODULE module = GetModuleHandleA("koltoxu_film")) AfxSetResourceHandle(module);
  }
  ~LibraryResources() { AfxSetResourceHandle(m_previous); }
  LibraryResources(const LibraryResources&) = delete;
  LibraryResources& operator=(const LibraryResources&) = delete;

 private:
  HINSTANCE m_previous;
};

}  // namespace kxfilm
