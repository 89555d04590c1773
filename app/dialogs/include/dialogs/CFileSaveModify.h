// The save dialog with an options area asking whether the images of a film page are saved
// as separate files and at which resolution. Built over the common save dialog with the
// same arguments as the framework's file dialog; the caller may preset the file name and
// the resolution, and reads the path, the filter index, the resolution and the flag back.
#pragma once

#include <mfcui/afxwin.h>
#include <user/commdlg.h>

#include <string>

class CFileSaveModify {
 public:
  // filter: "Name|patterns|Name|patterns|" pairs, as the framework's file dialog takes them.
  CFileSaveModify(BOOL openFileDialog, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
                  DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                  CWnd* parent = nullptr);
  virtual ~CFileSaveModify();
  CFileSaveModify(const CFileSaveModify&) = delete;
  CFileSaveModify& operator=(const CFileSaveModify&) = delete;

  virtual INT_PTR DoModal();
  OPENFILENAMEA& GetOFN() { return m_ofn; }
  CString GetPathName() const { return m_strPath; }

  OPENFILENAMEA m_ofn{};
  CString m_strPath;        // the chosen path
  int m_bSeparate = 0;      // save the images as separate files
  CString m_strResolution;  // dots per inch, as typed
  HWND m_hOptions = nullptr;  // the options area while the dialog is up

 protected:
  virtual void OnInitOptions();
  virtual void OnTypeChange();
  virtual BOOL OnFileNameOK();
  void ValuesToControls();
  void ValuesFromControls();

 private:
  static UINT_PTR Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  BOOL m_open;
  std::string m_filter;
  std::string m_defaultExtension;
  char m_fileName[MAX_PATH * 4] = {};
  CWnd* m_parent;
};
