// The module state of the framework: the program's instance handle, the module whose
// resources are looked up now (which a caller may switch for a while), and the
// application's name. One state serves the whole process.
#pragma once

#include <win32/messagebox.h>
#include <win32/types.h>

struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle;
  HINSTANCE m_hCurrentResourceHandle;
  LPCSTR m_lpszCurrentAppName;
};

AFX_MODULE_STATE* AfxGetModuleState();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);
// The application's name: the one set by the application object, else the program's
// file name without its extension.
LPCSTR AfxGetAppName();
void AfxSetAppName(LPCSTR name);

// A message box captioned with the application's name.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
// The same with the text of a string-table id.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
