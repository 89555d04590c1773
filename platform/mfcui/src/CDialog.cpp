/*
 * Moves data between dialog controls and variables, and creates, runs and closes the dialogs
 * themselves. UpdateData builds a CDataExchange and calls DoDataExchange, where DDX functions copy
 * one control each and DDV functions check the value just copied. A failed check shows a prompt,
 * puts the focus back on the control and throws, which UpdateData turns into FALSE. DoModal and
 * Create both go through CreateDlgIndirect, and AfxDlgProc binds the new window to its object and
 * calls OnInitDialog. CDialogTemplate keeps its own copy of a template so that its font can be
 * changed.
 */
#include <mfcui/CDialog.h>
#include <mfcui/CWinApp.h>

#include "MfcInternal.h"

#include <mfc/ModuleState.h>
#include <win32/cnumbers.h>
#include <win32/resources.h>

#include <libintl.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// dgettext returns the text itself when there is no translation, so the English prompts below
// serve both as lookup keys and as fallback.
const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// The framework's prompts.
const char* const kParseInt = "Please enter an integer.";
const char* const kParseReal = "Please enter a number.";
const char* const kParseIntRange = "Please enter an integer between %1 and %2.";
const char* const kParseRealRange = "Please enter a number between %1 and %2.";
const char* const kParseStringSize = "Please enter no more than %1 characters.";
const char* const kParseByte = "Please enter an integer between 0 and 255.";
const char* const kParseUInt = "Please enter a positive integer.";
}  // namespace

// Translates first and fills in the arguments afterwards, so a translation may put %1 and %2 in
// another order. With "1" and "10", kParseIntRange becomes "Please enter an integer between 1 and
// 10." Inserted text is not scanned again, a null argument just removes its placeholder, and any
// other % is copied as it is.
CString AfxFormatPrompt(LPCSTR text, LPCSTR arg1, LPCSTR arg2) {
  CString translated(Tr(text));
  CString result;
  for (int i = 0; i < translated.GetLength(); ++i) {
    const char ch = translated[i];
    if (ch == '%' && i + 1 < translated.GetLength() && (translated[i + 1] == '1' || translated[i + 1] == '2')) {
      const char* arg = translated[i + 1] == '1' ? arg1 : arg2;
      if (arg) result += arg;
      ++i;
    } else {
      result += ch;
    }
  }
  return result;
}

// Reports no text, because Prompt has already shown the message by the time this exception is
// thrown.
BOOL CUserException::GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  if (buffer && size) *buffer = '\0';
  return FALSE;
}

void AfxThrowUserException() { throw new CUserException; }

// ---- CDataExchange ---------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

// Every exchange function starts here or in PrepareEditCtrl. The ID is remembered because Fail and
// some DDV functions receive no control ID of their own, so a DDV call has to come straight after
// the DDX call for its control.
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND hWndCtrl = nullptr;
  m_pDlgWnd->GetDlgItem(nIDC, &hWndCtrl);
  m_idLastControl = static_cast<UINT>(nIDC);
  m_bEditLastControl = FALSE;
  return hWndCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND hWndCtrl = PrepareCtrl(nIDC);
  // Set after PrepareCtrl, which clears it.
  m_bEditLastControl = TRUE;
  return hWndCtrl;
}

// Does not return: it ends in a throw in both directions. The DDX and DDV code relies on that and
// has no return after a prompt.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_idLastControl != 0) {
    // Back to the field the user has to correct.
    HWND hWndLastControl = nullptr;
    m_pDlgWnd->GetDlgItem(static_cast<int>(m_idLastControl), &hWndLastControl);
    if (hWndLastControl) {
      ::SetFocus(hWndLastControl);
      // Selects the whole text, so that typing replaces the rejected entry.
      if (m_bEditLastControl) ::SendMessageA(hWndLastControl, EM_SETSEL, 0, -1);
    }
  }
  AfxThrowUserException();
}

// ---- data exchange --------------------------------------------------------------------

namespace {

CString WindowText(HWND hWnd) {
  CString text;
  const int n = ::GetWindowTextLengthA(hWnd);
  ::GetWindowTextA(hWnd, text.GetBuffer(n + 1), n + 1);
  // Sets the string's length from the terminator, as the text copied can be shorter than the
  // length announced.
  text.ReleaseBuffer();
  return text;
}

// Sets the text only when it differs, so that an edit does not flicker or lose its
// selection and sends no change notification for nothing.
void SetWindowTextIfChanged(HWND hWnd, LPCSTR text) {
  if (WindowText(hWnd) != text) ::SetWindowTextA(hWnd, text);
}

// Leaves by exception through Fail, so the caller's variable keeps its old value when the text is
// rejected.
void Prompt(CDataExchange* pDX, const CString& text) {
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  pDX->Fail();
}

bool IsBlank(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return *p == '\0';
}

// A whole signed integer with optional surrounding blanks.
bool ParseLong(const char* text, long long& value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  // Anything but blanks after the number rejects the text: " 42 " gives 42, while "42x" and "12.5"
  // fail.
  return IsBlank(end);
}

bool ParseDouble(const char* text, double& value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return false;
  char* end = nullptr;
  value = KxStrtodC(p, &end);
  // No characters were consumed, so the text does not start with a number.
  if (end == p) return false;
  return IsBlank(end);
}

// Shared by the signed DDX_Text overloads. The text is parsed as long long and compared with the
// limits of T before the cast, so nothing is cut off: for a short, 40000 exceeds 32767 and brings
// the prompt instead of wrapping to a negative number.
template <class T>
void TextSigned(CDataExchange* pDX, int nIDC, T& value, long long minValue, long long maxValue) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long parsed = 0;
    if (!ParseLong(WindowText(hWndCtrl), parsed) || parsed < minValue || parsed > maxValue) {
      Prompt(pDX, AfxFormatPrompt(kParseInt));
    }
    value = static_cast<T>(parsed);
  } else {
    SetWindowTextIfChanged(hWndCtrl, KxFormatC("%lld", static_cast<long long>(value)).c_str());
  }
}

// The unsigned counterpart, with a prompt chosen by the caller. Parsing as signed lets "-1" be
// recognised and refused. For a BYTE, 255 is accepted and 256 brings kParseByte.
template <class T>
void TextUnsigned(CDataExchange* pDX, int nIDC, T& value, unsigned long long maxValue, const char* prompt) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    const CString text = WindowText(hWndCtrl);
    long long parsed = 0;
    if (!ParseLong(text, parsed) || parsed < 0 || static_cast<unsigned long long>(parsed) > maxValue) {
      Prompt(pDX, AfxFormatPrompt(prompt));
    }
    value = static_cast<T>(parsed);
  } else {
    SetWindowTextIfChanged(hWndCtrl, KxFormatC("%llu", static_cast<unsigned long long>(value)).c_str());
  }
}

// digits is the number of decimal digits the type holds reliably. It hides the noise of widening
// to double: a float 0.1 is shown as "0.1" with FLT_DIG (6), not as 0.100000001.
template <class T>
void TextReal(CDataExchange* pDX, int nIDC, T& value, int digits) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double parsed = 0;
    if (!ParseDouble(WindowText(hWndCtrl), parsed)) Prompt(pDX, AfxFormatPrompt(kParseReal));
    value = static_cast<T>(parsed);
  } else {
    SetWindowTextIfChanged(hWndCtrl, KxFormatC("%.*g", digits, static_cast<double>(value)).c_str());
  }
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = WindowText(hWndCtrl);
  else SetWindowTextIfChanged(hWndCtrl, value);
}

// nMaxLen is the size of the buffer including the terminator: with 10, at most 9 characters are
// stored and longer text is cut without a prompt.
void DDX_Text(CDataExchange* pDX, int nIDC, LPSTR value, int nMaxLen) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    ::GetWindowTextA(hWndCtrl, value, nMaxLen);
  } else {
    SetWindowTextIfChanged(hWndCtrl, value);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextSigned(pDX, nIDC, value, INT_MIN, INT_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { TextSigned(pDX, nIDC, value, LONG_MIN, LONG_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { TextSigned(pDX, nIDC, value, SHRT_MIN, SHRT_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextUnsigned(pDX, nIDC, value, UINT_MAX, kParseUInt); }
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value) {
  TextUnsigned(pDX, nIDC, value, ULONG_MAX, kParseUInt);
}
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { TextUnsigned(pDX, nIDC, value, 255, kParseByte); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { TextReal(pDX, nIDC, value, FLT_DIG); }
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { TextReal(pDX, nIDC, value, DBL_DIG); }

// The value is a check state: 0 unchecked, 1 checked, 2 indeterminate for three-state buttons.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessageA(hWndCtrl, BM_GETCHECK, 0, 0));
  } else {
    if (value < 0 || value > 2) value = 0;  // not a check state
    ::SendMessageA(hWndCtrl, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

// nIDC names the first button of the group, and the value is the zero-based position of the
// checked one. With the second of three buttons checked, saving gives 1. With none checked it
// gives -1, and loading -1 clears them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (!hWndCtrl) return;
  if (pDX->m_bSaveAndValidate) value = -1;
  // The group runs from the first button to the next window with WS_GROUP.
  int index = 0;
  HWND h = hWndCtrl;
  do {
    // Windows in the group that are not radio buttons are passed over without being counted, so a
    // label between two buttons does not shift the index.
    if (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if (pDX->m_bSaveAndValidate) {
        if (::SendMessageA(h, BM_GETCHECK, 0, 0) != 0) value = index;
      } else {
        ::SendMessageA(h, BM_SETCHECK, index == value, 0);
      }
      ++index;
    }
    // Follows the z-order, which for dialog controls is their order in the template, so reordering
    // controls there changes the meaning of stored values.
    h = ::GetWindow(h, GW_HWNDNEXT);
  } while (h && !(::GetWindowLongA(h, GWL_STYLE) & WS_GROUP));
}

// The index is -1 when nothing is selected, and loading -1 clears the selection.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(hWndCtrl, CB_GETCURSEL, 0, 0));
  else ::SendMessageA(hWndCtrl, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    const int sel = static_cast<int>(::SendMessageA(hWndCtrl, CB_GETCURSEL, 0, 0));
    // The selected list item takes precedence. Without one, as after free typing in the edit part,
    // the window text is saved below.
    if (sel >= 0) {
      const int n = static_cast<int>(::SendMessageA(hWndCtrl, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0));
      if (n >= 0) {
        ::SendMessageA(hWndCtrl, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(value.GetBuffer(n + 1)));
        value.ReleaseBuffer();
        return;
      }
    }
    value = WindowText(hWndCtrl);
  } else {
    // The first item that starts with the text; else the text goes to the edit part.
    if (::SendMessageA(hWndCtrl, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
        CB_ERR) {
      ::SendMessageA(hWndCtrl, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      SetWindowTextIfChanged(hWndCtrl, value);
    }
  }
}

// Differs from DDX_CBString in loading: the item must match the whole text, so "Red" does not
// select "Red wine". Case is ignored. Saving is the same.
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    DDX_CBString(pDX, nIDC, value);
    return;
  }
  const int i = static_cast<int>(
      ::SendMessageA(hWndCtrl, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())));
  if (i >= 0) {
    ::SendMessageA(hWndCtrl, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  } else {
    ::SendMessageA(hWndCtrl, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowTextIfChanged(hWndCtrl, value);
  }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(hWndCtrl, LB_GETCURSEL, 0, 0));
  else ::SendMessageA(hWndCtrl, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    const int sel = static_cast<int>(::SendMessageA(hWndCtrl, LB_GETCURSEL, 0, 0));
    // Without a selection the value becomes empty, since a list box has no edit part to fall back
    // on.
    if (sel < 0) {
      value.Empty();
      return;
    }
    const int n = static_cast<int>(::SendMessageA(hWndCtrl, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0));
    ::SendMessageA(hWndCtrl, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(value.GetBuffer(n + 1)));
    value.ReleaseBuffer();
  } else if (::SendMessageA(hWndCtrl, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(value.GetString())) == LB_ERR) {
    ::SendMessageA(hWndCtrl, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = static_cast<int>(::SendMessageA(hWndCtrl, TBM_GETPOS, 0, 0));
  else ::SendMessageA(hWndCtrl, TBM_SETPOS, TRUE, value);
}

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = ::GetScrollPos(hWndCtrl, SB_CTL);
  else ::SetScrollPos(hWndCtrl, SB_CTL, value, TRUE);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // DoDataExchange runs again with each UpdateData, but a control is attached once. This return
  // comes before PrepareCtrl, so the remembered control stays that of the preceding DDX call.
  if (rControl.m_hWnd) return;  // already attached
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  // A missing control or a failed attachment raises an exception without a prompt, as the user has
  // nothing to correct.
  if (!hWndCtrl || !rControl.SubclassWindow(hWndCtrl)) AfxThrowInvalidArgException();
}

// ---- validation ----------------------------------------------------------------------------

namespace {
// Checks when saving and does nothing when loading. Both limits are allowed values. The limits go
// through a printf format, so fmt has to fit T: that is why the short and BYTE versions widen
// their arguments to int and UINT first.
template <class T>
void MinMaxInteger(CDataExchange* pDX, T value, T minVal, T maxVal, const char* fmt) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  const std::string lo = KxFormatC(fmt, minVal), hi = KxFormatC(fmt, maxVal);
  Prompt(pDX, AfxFormatPrompt(kParseIntRange, lo.c_str(), hi.c_str()));
}

// A NaN fails both comparisons and is therefore rejected like a value out of range.
void MinMaxReal(CDataExchange* pDX, double value, double minVal, double maxVal, int digits) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  const std::string lo = KxFormatC("%.*g", digits, minVal), hi = KxFormatC("%.*g", digits, maxVal);
  Prompt(pDX, AfxFormatPrompt(kParseRealRange, lo.c_str(), hi.c_str()));
}
}  // namespace

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  MinMaxInteger(pDX, value, minVal, maxVal, "%d");
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  MinMaxInteger(pDX, value, minVal, maxVal, "%u");
}
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  MinMaxInteger(pDX, value, minVal, maxVal, "%ld");
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  MinMaxInteger(pDX, value, minVal, maxVal, "%u");
}
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal) {
  MinMaxInteger(pDX, static_cast<int>(value), static_cast<int>(minVal), static_cast<int>(maxVal), "%d");
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
  MinMaxInteger(pDX, static_cast<UINT>(value), static_cast<UINT>(minVal), static_cast<UINT>(maxVal), "%u");
}
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal) {
  MinMaxReal(pDX, value, minVal, maxVal, FLT_DIG);
}
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) {
  MinMaxReal(pDX, value, minVal, maxVal, DBL_DIG);
}
// Works in both directions, unlike the other range checks. When loading it finds the slider
// through m_idLastControl, so it belongs directly after the DDX call for that slider.
void DDV_MinMaxSlider(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  if (!pDX->m_bSaveAndValidate) {
    // Loading sets the slider's range.
    HWND hWndCtrl = nullptr;
    pDX->m_pDlgWnd->GetDlgItem(static_cast<int>(pDX->m_idLastControl), &hWndCtrl);
    if (hWndCtrl) {
      ::SendMessageA(hWndCtrl, TBM_SETRANGEMIN, FALSE, static_cast<LPARAM>(minVal));
      ::SendMessageA(hWndCtrl, TBM_SETRANGEMAX, TRUE, static_cast<LPARAM>(maxVal));
    }
    return;
  }
  MinMaxInteger(pDX, value, minVal, maxVal, "%u");
}

// Saving checks the length, and loading makes the edit control refuse further typing at the limit.
// The limit is set only if the last control came through PrepareEditCtrl, so after DDX_CBString,
// for instance, it is skipped.
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars) {
  if (pDX->m_bSaveAndValidate) {
    if (value.GetLength() > nChars) {
      const std::string n = KxFormatC("%d", nChars);
      Prompt(pDX, AfxFormatPrompt(kParseStringSize, n.c_str()));
    }
  } else if (pDX->m_idLastControl != 0 && pDX->m_bEditLastControl) {
    HWND hWndCtrl = nullptr;
    pDX->m_pDlgWnd->GetDlgItem(static_cast<int>(pDX->m_idLastControl), &hWndCtrl);
    if (hWndCtrl) ::SendMessageA(hWndCtrl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
  }
}

// ---- CWnd::UpdateData ------------------------------------------------------------------

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  // Notifications sent by the controls while they are read or set are not handled.
  afx::ThreadState& st = afx::State();
  // Saved and put back rather than cleared, so that an UpdateData call nested in another one
  // leaves the outer lockout in place.
  HWND previousLockout = st.hLockoutNotifyWindow;
  st.hLockoutNotifyWindow = m_hWnd;
  BOOL ok = FALSE;
  try {
    DoDataExchange(&dx);
    ok = TRUE;
  } catch (CException* e) {
    // The exception was thrown as a heap object, so it is released here. The user has already seen
    // the prompt, and the caller just gets FALSE.
    e->Delete();
  }
  st.hLockoutNotifyWindow = previousLockout;
  return ok;
}

// ---- dialog procedure and template loading ----------------------------------------------

INT_PTR AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  // Known windows are found here. The lookup fails for a window that has no object yet, which is
  // the case handled below.
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (!pWnd) {
    // The first message of a dialog the framework is creating: its object takes the
    // window over, so every later message goes through its message map.
    afx::ThreadState& st = afx::State();
    if (!st.pWndInit) return FALSE;
    pWnd = st.pWndInit;
    // Cleared before attaching, so that another window created from here on does not claim the
    // same object.
    st.pWndInit = nullptr;
    if (!pWnd->SubclassWindow(hWnd)) return FALSE;
  }
  if (message == WM_INITDIALOG) {
    // The result goes to the dialog manager: TRUE lets it set the initial focus, FALSE says that
    // OnInitDialog has set it.
    if (auto* dlg = dynamic_cast<CDialog*>(pWnd)) return dlg->OnInitDialog();
    return TRUE;
  }
  // FALSE leaves the message to the dialog manager's default handling.
  return FALSE;
}

// Returns a pointer into the loaded module, or null if neither module has the template. The caller
// does not free it.
const void* AfxLoadDialogTemplate(LPCSTR lpszTemplateName) {
  HINSTANCE hInst = AfxGetResourceHandle();
  HRSRC res = ::FindResourceA(hInst, lpszTemplateName, RT_DIALOG);
  if (!res) {
    // The program's own resources when the current resource module has none of that name.
    hInst = AfxGetInstanceHandle();
    res = ::FindResourceA(hInst, lpszTemplateName, RT_DIALOG);
  }
  if (!res) return nullptr;
  HGLOBAL loaded = ::LoadResource(hInst, res);
  return loaded ? ::LockResource(loaded) : nullptr;
}

// ---- CDialog ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

// Destroys the window only if the handle map still ties it to this object, so a wrapper that
// merely holds the handle leaves the window alone.
CDialog::~CDialog() {
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

BOOL CDialog::CreateDlgIndirect(const void* lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
  if (!lpDialogTemplate) return FALSE;
  // Stored before the window exists, because CheckAutoCenter reads it from OnInitDialog, which
  // runs during the creation call below.
  m_lpCreatedTemplate = lpDialogTemplate;
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParamA(hInst, static_cast<LPCDLGTEMPLATEA>(lpDialogTemplate),
                                           AfxGetSafeHwnd(pParentWnd), &AfxDlgProc, 0);
  const BOOL hooked = AfxUnhookWindowCreate();
  if (!hWnd) return FALSE;
  // Fallback for a window whose object was not attached during creation.
  if (!hooked && !m_hWnd && !SubclassWindow(hWnd)) return FALSE;
  // Fails also if the window was destroyed or detached while it was being created.
  return m_hWnd == hWnd;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  // A numeric template name doubles as help ID unless one is set already. A string name has no
  // number to offer.
  if (IS_INTRESOURCE(lpszTemplateName) && !m_nIDHelp) m_nIDHelp = LOWORD(reinterpret_cast<uintptr_t>(lpszTemplateName));
  const void* tmpl = AfxLoadDialogTemplate(lpszTemplateName);
  if (!tmpl) return FALSE;
  return CreateIndirect(static_cast<LPCDLGTEMPLATEA>(tmpl), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
  // Without a parent the application's main window becomes the owner.
  if (!pParentWnd) pParentWnd = AfxGetMainWnd();
  m_lpDialogInit = lpDialogInit;
  return CreateDlgIndirect(lpDialogTemplate, pParentWnd, AfxGetResourceHandle());
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd) {
  const void* tmpl = hDialogTemplate ? ::GlobalLock(hDialogTemplate) : nullptr;
  if (!tmpl) return FALSE;
  // The block needs to be locked just for the call, as the window is complete when it returns.
  const BOOL result = CreateIndirect(static_cast<LPCDLGTEMPLATEA>(tmpl), pParentWnd);
  ::GlobalUnlock(hDialogTemplate);
  return result;
}

// Stores the template for a later DoModal and creates no window. The handle variant below and this
// one clear each other's source, so DoModal does not pick up an earlier template. A template name,
// if set, still takes precedence there.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
  m_lpDialogTemplate = lpDialogTemplate;
  m_hDialogTemplate = nullptr;
  m_pParentWnd = pParentWnd;
  m_lpDialogInit = lpDialogInit;
  return lpDialogTemplate != nullptr;
}

BOOL CDialog::InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd) {
  m_hDialogTemplate = hDialogTemplate;
  m_lpDialogTemplate = nullptr;
  m_pParentWnd = pParentWnd;
  return hDialogTemplate != nullptr;
}

// ---- CDialogTemplate ----------------------------------------------------------------------

CDialogTemplate::CDialogTemplate(LPCDLGTEMPLATEA pTemplate) {
  if (pTemplate) SetTemplate(pTemplate, static_cast<UINT>(KxDialogTemplateSize(pTemplate)));
}

CDialogTemplate::CDialogTemplate(HGLOBAL hGlobal) {
  if (const void* p = hGlobal ? ::GlobalLock(hGlobal) : nullptr) {
    SetTemplate(static_cast<LPCDLGTEMPLATEA>(p), static_cast<UINT>(KxDialogTemplateSize(static_cast<LPCDLGTEMPLATEA>(p))));
    ::GlobalUnlock(hGlobal);
  }
}

CDialogTemplate::~CDialogTemplate() {
  if (m_hTemplate) ::GlobalFree(m_hTemplate);
}

// Copies cb bytes into a block of its own. The old block is freed after the copy has succeeded, so
// a failure leaves the previous template usable.
BOOL CDialogTemplate::SetTemplate(LPCDLGTEMPLATEA pTemplate, UINT cb) {
  if (!pTemplate || cb == 0) return FALSE;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, cb);
  void* p = block ? ::GlobalLock(block) : nullptr;
  if (!p) {
    if (block) ::GlobalFree(block);
    return FALSE;
  }
  std::memcpy(p, pTemplate, cb);
  ::GlobalUnlock(block);
  if (m_hTemplate) ::GlobalFree(m_hTemplate);
  m_hTemplate = block;
  m_dwTemplateSize = cb;
  return TRUE;
}

BOOL CDialogTemplate::Load(LPCSTR lpDialogTemplateID) {
  const void* tmpl = AfxLoadDialogTemplate(lpDialogTemplateID);
  if (!tmpl) return FALSE;
  const auto* t = static_cast<LPCDLGTEMPLATEA>(tmpl);
  const size_t size = KxDialogTemplateSize(t);
  // A size of 0 means the template could not be measured, and nothing is replaced.
  return size != 0 && SetTemplate(t, static_cast<UINT>(size));
}

BOOL CDialogTemplate::SetFont(LPCSTR lpFaceName, WORD nFontSize) {
  if (!m_hTemplate) return FALSE;
  const auto* t = static_cast<LPCDLGTEMPLATEA>(::GlobalLock(m_hTemplate));
  // The patched template is a new buffer, since another face name changes the length of the header
  // and moves what follows. The old block must be unlocked before SetTemplate frees it.
  std::vector<BYTE> patched = KxSetDialogTemplateFont(t, lpFaceName, static_cast<short>(nFontSize));
  ::GlobalUnlock(m_hTemplate);
  if (patched.empty()) return FALSE;
  return SetTemplate(reinterpret_cast<LPCDLGTEMPLATEA>(patched.data()), static_cast<UINT>(patched.size()));
}

BOOL CDialogTemplate::GetFont(LPCDLGTEMPLATEA pTemplate, CString& strFaceName, WORD& nFontSize) {
  std::string face;
  short size = 0;
  // On failure both output arguments keep their values.
  if (!pTemplate || !KxGetDialogTemplateFont(pTemplate, &face, &size)) return FALSE;
  strFaceName = face;
  nFontSize = static_cast<WORD>(size);
  return TRUE;
}

BOOL CDialogTemplate::GetFont(CString& strFaceName, WORD& nFontSize) const {
  if (!m_hTemplate) return FALSE;
  const BOOL ok = GetFont(static_cast<LPCDLGTEMPLATEA>(::GlobalLock(m_hTemplate)), strFaceName, nFontSize);
  ::GlobalUnlock(m_hTemplate);
  return ok;
}

// Hands the block to the caller, who then has to free it with GlobalFree. The destructor finds
// null and frees nothing.
HGLOBAL CDialogTemplate::Detach() {
  HGLOBAL block = m_hTemplate;
  m_hTemplate = nullptr;
  m_dwTemplateSize = 0;
  return block;
}

// Finds the window to disable during the modal loop. Disabling a child window such as a view would
// leave its frame, with menus and toolbars, open to input. Null means there is no owner.
HWND CDialog::PreModal() {
  CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  HWND hWnd = parent ? AfxGetSafeHwnd(parent) : nullptr;
  // The top-level window of the parent is the one to disable.
  while (hWnd && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD)) hWnd = ::GetParent(hWnd);
  m_hWndTop = hWnd;
  return hWnd;
}

void CDialog::PostModal() { m_hWndTop = nullptr; }

// Runs the dialog in the framework's own loop and returns the value given to EndDialog, or -1 if
// there is no template or the window could not be created. The source is the template name, else
// the template pointer, else the global block.
INT_PTR CDialog::DoModal() {
  const void* tmpl = m_lpDialogTemplate;
  if (m_lpszTemplateName) tmpl = AfxLoadDialogTemplate(m_lpszTemplateName);
  // A template in a global block stays locked while the dialog runs.
  struct Locked {
    HGLOBAL block;
    // A destructor does the unlocking so that the early return for a missing template is covered
    // too.
    ~Locked() {
      if (block) ::GlobalUnlock(block);
    }
  } locked{!tmpl && m_hDialogTemplate ? m_hDialogTemplate : nullptr};
  if (locked.block) tmpl = ::GlobalLock(locked.block);
  if (!tmpl) return -1;
  HWND hWndParent = PreModal();
  BOOL enableParent = FALSE;
  // A parent that is already disabled, say by another modal dialog, is not touched, and
  // enableParent stays FALSE so that it is not enabled at the end either.
  if (hWndParent && ::IsWindowEnabled(hWndParent)) {
    ::EnableWindow(hWndParent, FALSE);
    enableParent = TRUE;
  }
  m_nModalResult = -1;
  // Set before creation, so that EndDialog called from OnInitDialog goes to EndModalLoop. The test
  // after creation then decides whether the loop is entered at all.
  m_nFlags |= WF_CONTINUEMODAL;
  if (CreateDlgIndirect(tmpl, CWnd::FromHandle(hWndParent), AfxGetResourceHandle())) {
    if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop(MLF_SHOWONIDLE);
    if (m_hWnd) {
      SetWindowPos(nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
  }
  m_nFlags &= ~WF_CONTINUEMODAL;
  // The parent is enabled before the dialog is destroyed. In the opposite order Windows would find
  // the owner disabled and activate some other window, perhaps of another program.
  if (enableParent) ::EnableWindow(hWndParent, TRUE);
  if (hWndParent && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);
  DestroyWindow();
  PostModal();
  return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
  // During DoModal the window must survive this call: the loop is told to end, and DoModal itself
  // hides and destroys the dialog.
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) {
    EndModalLoop(nResult);
  } else if (m_hWnd) {
    m_nModalResult = nResult;
    ::EndDialog(m_hWnd, nResult);
  }
}

// Tells whether the template left the position open: x and y are both 0, no style bit fixes the
// placement, and the dialog is not a child window.
BOOL CDialog::CheckAutoCenter() {
  if (!m_lpCreatedTemplate) return FALSE;
  // The header of a classic or an extended template: style, then x and y.
  const auto* p = static_cast<const BYTE*>(m_lpCreatedTemplate);
  // Reads a little-endian word byte by byte, so alignment does not matter: bytes 01 00 give 1.
  auto word = [p](size_t at) { return static_cast<WORD>(p[at] | (p[at + 1] << 8)); };
  // An extended template starts with version 1 and the signature 0xFFFF. Its style follows the
  // help ID and extended style at offset 12, and x comes at 18, where a classic header has them at
  // 0 and 10.
  const bool extended = word(0) == 1 && word(2) == 0xFFFF;
  const size_t styleAt = extended ? 12 : 0;
  const size_t xAt = extended ? 18 : 10;
  const DWORD style = static_cast<DWORD>(word(styleAt)) | (static_cast<DWORD>(word(styleAt + 2)) << 16);
  const short x = static_cast<short>(word(xAt)), y = static_cast<short>(word(xAt + 2));
  if (style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) return FALSE;
  return x == 0 && y == 0 && !(style & WS_CHILD);
}

BOOL CDialog::OnInitDialog() {
  // Shows the members in the controls; the dialog manager sets the focus (TRUE). A
  // dialog whose template leaves the place open is centred over its owner.
  UpdateData(FALSE);
  if (CheckAutoCenter()) CenterWindow();
  return TRUE;
}

void CDialog::OnOK() {
  // A derived class that overrides OnOK without calling this one has to save the data itself.
  if (!UpdateData(TRUE)) return;  // the dialog stays open on the field to correct
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // Keyboard navigation of the dialog (Tab, arrows, Enter, Esc, mnemonics).
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    // Messages outside the keyboard range skip this test. A key that IsDialogMessage takes is
    // already dispatched, so TRUE keeps the message loop from dispatching it again.
    if (::IsDialogMessageA(m_hWnd, pMsg)) return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Commands the dialog does not handle get a last chance at the thread (application).
  if ((nCode != CN_COMMAND && nCode != static_cast<int>(CN_UPDATE_COMMAND_UI)) || nID >= 0xF000) return FALSE;
  // The limit of 0xF000 above keeps out system commands such as SC_CLOSE, and notifications from
  // controls end at the dialog as well.
  CWinThread* thread = AfxGetThread();
  return thread ? thread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// With lParam 0, wParam gives the direction: 0 for the next control, 1 for the previous one.
// GotoDlgCtrl passes lParam 1, which makes wParam a window handle.
void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(AfxGetSafeHwnd(pWndCtrl)), 1);
}
void CDialog::SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
// The low word is the ID and the high word is DC_HASDEFID when there is a default button, so
// compare LOWORD of the result, not the whole value.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
// Converts dialog units to pixels in place, using the dialog's font. With base units of 6 by 13, x
// 40 becomes 40 * 6 / 4 = 60 and y 16 becomes 16 * 13 / 8 = 26.
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }
