// Helpers shared by the dialogs of the library: translation, resource lookup in the
// library's module, message boxes with translated texts.
#pragma once

#include <mfc/ModuleState.h>
#include <mfcui/afxwin.h>

#include <libintl.h>

#include <string>

namespace kxdlg {

inline std::string Tr(const char* text) { return dgettext("KoltOXU", text); }

// Makes the library's module the first place to look for templates while alive.
class LibraryResources {
 public:
  LibraryResources() : m_previous(AfxGetResourceHandle()) {
    if (HMODULE module = GetModuleHandleA("koltoxu_dialogs")) AfxSetResourceHandle(module);
  }
  ~LibraryResources() { AfxSetResourceHandle(m_previous); }
  LibraryResources(const LibraryResources&) = delete;
  LibraryResources& operator=(const LibraryResources&) = delete;

 private:
  HINSTANCE m_previous;
};

// A plain message box with an OK button (and the given icon) owned by the window.
inline int Message(CWnd* owner, const std::string& text, UINT type = MB_OK) {
  return ::MessageBoxA(owner ? owner->GetSafeHwnd() : nullptr, text.c_str(), "KOLT OXU", type);
}

inline std::string WindowText(CWnd* wnd) {
  if (!wnd) return {};
  CString s;
  wnd->GetWindowText(s);
  return s.GetString();
}

}  // namespace kxdlg
