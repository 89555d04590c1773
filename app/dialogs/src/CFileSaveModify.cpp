// The save dialog with image options.
#include <dialogs/CFileSaveModify.h>

#include <dialogs/DialogIds.h>

#include "DialogSupport.h"

#include <cstring>

// m_ofn keeps raw pointers into m_filter, m_defaultExtension and m_fileName, so these members must
// stay unchanged in place while the dialog can run.
CFileSaveModify::CFileSaveModify(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags,
                                 LPCSTR filter, CWnd* parent)
    : m_open(openFileDialog), m_parent(parent) {
  if (filter) {
    // "A|a|B|b|" becomes "A\0a\0B\0b\0\0".
    m_filter = filter;
    for (char& c : m_filter)
      if (c == '|') c = '\0';
    // Together with the terminator c_str() supplies, this closes the list with a double null even
    // when the last "|" is left out: "A|a" ends as "A\0a\0\0".
    m_filter.push_back('\0');
  }
  if (defaultExtension) m_defaultExtension = defaultExtension;
  // The buffer starts zeroed and its last byte is never written, so a longer name is cut but still
  // terminated.
  if (fileName) std::strncpy(m_fileName, fileName, sizeof m_fileName - 1);
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = m_fileName;
  m_ofn.nMaxFile = sizeof m_fileName;
  m_ofn.lpstrDefExt = m_defaultExtension.empty() ? nullptr : m_defaultExtension.c_str();
  m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK;
  m_ofn.lpfnHook = &CFileSaveModify::Hook;
  // Hook is static; this is how it finds the object.
  m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
}

CFileSaveModify::~CFileSaveModify() = default;

INT_PTR CFileSaveModify::DoModal() {
  // The options area is template 1499 of this library's module.
  m_ofn.hInstance = GetModuleHandleA("koltoxu_dialogs");
  m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_SAVE_OPTIONS);
  m_ofn.Flags |= OFN_ENABLETEMPLATE;
  m_ofn.hwndOwner = m_parent ? m_parent->GetSafeHwnd() : nullptr;
  // Both calls return FALSE for a failure as well as for Cancel, so either gives IDCANCEL.
  const BOOL ok = m_open ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
  m_hOptions = nullptr;
  return ok ? IDOK : IDCANCEL;
}

void CFileSaveModify::ValuesToControls() {
  CheckDlgButton(m_hOptions, IDC_SAVE_SEPARATELY, m_bSeparate ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextA(m_hOptions, IDC_SAVE_RESOLUTION, m_strResolution.GetString());
}

void CFileSaveModify::ValuesFromControls() {
  m_bSeparate = IsDlgButtonChecked(m_hOptions, IDC_SAVE_SEPARATELY) == BST_CHECKED;
  // At most 63 characters of the resolution are kept, with no check that they form a number.
  char text[64] = {};
  GetDlgItemTextA(m_hOptions, IDC_SAVE_RESOLUTION, text, sizeof text);
  m_strResolution = text;
}

void CFileSaveModify::OnInitOptions() {
  // The template's texts in the interface language.
  for (HWND child = GetWindow(m_hOptions, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char text[256] = {};
    GetWindowTextA(child, text, sizeof text);
    // Controls without text are skipped. This runs before ValuesToControls, so the caller's
    // resolution is not passed to the translation.
    if (*text) SetWindowTextA(child, kxdlg::Tr(text).c_str());
  }
  // The flag restarts at 0 on each opening, whereas a preset resolution is kept.
  m_bSeparate = 0;
  ValuesToControls();
}

void CFileSaveModify::OnTypeChange() {
  HWND separate = GetDlgItem(m_hOptions, IDC_SAVE_SEPARATELY);
  HWND resolution = GetDlgItem(m_hOptions, IDC_SAVE_RESOLUTION);
  // Filter indexes count from 1. Returning from 2 to 1 enables the box again but leaves it ticked;
  // a third or later filter changes nothing.
  if (m_ofn.nFilterIndex == 1) {
    EnableWindow(separate, TRUE);
    EnableWindow(resolution, TRUE);
  } else if (m_ofn.nFilterIndex == 2) {
    // DICOM export writes one file per image.
    CheckDlgButton(m_hOptions, IDC_SAVE_SEPARATELY, BST_CHECKED);
    EnableWindow(separate, FALSE);
    EnableWindow(resolution, FALSE);
  }
}

BOOL CFileSaveModify::OnFileNameOK() {
  // The controls still exist at this point; after a cancel the members keep their earlier values.
  ValuesFromControls();
  m_strPath = m_ofn.lpstrFile;
  return FALSE;  // the name is accepted
}

UINT_PTR CFileSaveModify::Hook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lParam);
    auto* self = reinterpret_cast<CFileSaveModify*>(ofn->lCustData);
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->m_hOptions = dialog;
    self->OnInitOptions();
    return TRUE;
  }
  auto* self = reinterpret_cast<CFileSaveModify*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no object stored yet.
  if (!self || message != WM_NOTIFY) return FALSE;
  const auto* note = reinterpret_cast<OFNOTIFYA*>(lParam);
  switch (note->hdr.code) {
    case CDN_TYPECHANGE:
      self->OnTypeChange();
      return TRUE;
    case CDN_FILEOK:
      // The dialog reads the answer from DWLP_MSGRESULT, where nonzero would keep it open; the
      // returned TRUE only says the message was handled.
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, self->OnFileNameOK());
      return TRUE;
    default:
      return FALSE;
  }
}
