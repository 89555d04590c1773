// CDialog, CDataExchange and the data-exchange functions.
//
// A dialog comes from a template (a resource by id or name, or a template in memory);
// DoModal disables the owner and runs the framework's modal loop until EndDialog;
// Create makes a modeless one. Messages reach the dialog's message map; the dialog
// manager's procedure stays underneath (default button, Tab, Enter, Esc, mnemonics
// through PreTranslateMessage -> IsDialogMessage).
//
// UpdateData(TRUE) reads the controls into the members (DoDataExchange); a value that
// does not parse or is out of range shows the framework's text in a message box, puts
// the focus back on the field (selecting an edit's text) and answers FALSE, so OnOK
// keeps the dialog open. UpdateData(FALSE) shows the members in the controls.
#pragma once

#include <mfc/CException.h>
#include <mfc/CInvalidArgException.h>
#include <mfcui/CWnd.h>

class CUserException : public CException {
 public:
  BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext = nullptr) const override;
};
// Ends an operation the user was already told about (caught by UpdateData).
[[noreturn]] void AfxThrowUserException();

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  UINT m_idLastControl = 0;
  BOOL m_bEditLastControl = FALSE;

  // The control of that id, remembered as the one a later failure returns to.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Puts the focus back on the last control and throws a CUserException.
  [[noreturn]] void Fail();
};

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modeless creation from a resource or a template in memory.
  virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr,
                              void* lpDialogInit = nullptr);
  virtual BOOL CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr);
  // A modal dialog from a template in memory, or in a global memory block (DoModal then
  // uses it).
  BOOL InitModalIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr, void* lpDialogInit = nullptr);
  BOOL InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr);

  virtual INT_PTR DoModal();
  void EndDialog(int nResult);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;
  void MapDialogRect(LPRECT lpRect) const;

  virtual BOOL OnInitDialog();
  virtual void OnSetFont(CFont*) {}
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // Creates the window from a template through the dialog manager; the object takes
  // the window over before WM_INITDIALOG.
  BOOL CreateDlgIndirect(const void* lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst);

  LPCSTR m_lpszTemplateName = nullptr;
  UINT m_nIDHelp = 0;
  const void* m_lpDialogTemplate = nullptr;
  HGLOBAL m_hDialogTemplate = nullptr;
  void* m_lpDialogInit = nullptr;
  CWnd* m_pParentWnd = nullptr;
  HWND m_hWndTop = nullptr;
  const void* m_lpCreatedTemplate = nullptr;  // the template the window was made from

 protected:
  virtual void OnOK();
  virtual void OnCancel();
  // The parent to disable for a modal run (its top-level window).
  HWND PreModal();
  // TRUE when the template leaves the position open (no DS_CENTER, DS_CENTERMOUSE or
  // DS_ABSALIGN, at 0, 0): the framework then centres the dialog over its owner.
  BOOL CheckAutoCenter();
  void PostModal();
  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  friend INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};

// A dialog template copied into global memory, where its font can be changed before a
// dialog is made from it (InitModalIndirect / CreateIndirect with m_hTemplate).
class CDialogTemplate {
 public:
  explicit CDialogTemplate(LPCDLGTEMPLATEA pTemplate = nullptr);
  explicit CDialogTemplate(HGLOBAL hGlobal);
  ~CDialogTemplate();
  CDialogTemplate(const CDialogTemplate&) = delete;
  CDialogTemplate& operator=(const CDialogTemplate&) = delete;

  // Copies the template of that name or id from the resource module.
  BOOL Load(LPCSTR lpDialogTemplateID);
  BOOL SetTemplate(LPCDLGTEMPLATEA pTemplate, UINT cb);
  // Sets the dialog's font (DS_SETFONT added); the size in points (a negative one is a
  // height in pixels), written as given.
  BOOL SetFont(LPCSTR lpFaceName, WORD nFontSize);
  BOOL GetFont(CString& strFaceName, WORD& nFontSize) const;
  static BOOL GetFont(LPCDLGTEMPLATEA pTemplate, CString& strFaceName, WORD& nFontSize);
  // Gives up the memory block (the caller frees it with GlobalFree).
  HGLOBAL Detach();

  HGLOBAL m_hTemplate = nullptr;
  DWORD m_dwTemplateSize = 0;
  BOOL m_bSystemFont = FALSE;
};

// The dialog procedure under every framework dialog and dialog bar.
INT_PTR AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// A template found by resource name in the resource module (null when missing).
const void* AfxLoadDialogTemplate(LPCSTR lpszTemplateName);

// ---- data exchange ---------------------------------------------------------------------
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, LPSTR value, int nMaxLen);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
void DDV_MinMaxSlider(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);

// The framework's prompt texts (translated), with %1 and %2 replaced.
CString AfxFormatPrompt(LPCSTR text, LPCSTR arg1 = nullptr, LPCSTR arg2 = nullptr);
