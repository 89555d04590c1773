/*
 * Restricts what a user can type into edit controls, in two ways. One edit lets Windows apply the
 * keystroke, asks its policy object about the whole resulting text and puts the old text back on
 * refusal; the other drops unwanted characters before the control sees them. Both work on WM_CHAR,
 * so text set by code isn't checked.
 */
#include <widgetkit/ZRMFC_Edit.h>

#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstring>

CIntegerEditControler::CIntegerEditControler() : m_min(INT_MIN), m_max(INT_MAX) {}
CIntegerEditControler::CIntegerEditControler(int minimum, int maximum) : m_min(minimum), m_max(maximum) {}

bool CIntegerEditControler::RespectPolicy(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '-' && i == 0) continue;
    return false;
  }
  if (text.empty()) return true;
  // A value beyond 32 bits is out of every range the policy can hold: refused.
  errno = 0;
  // A lone minus sign counts as 0, so a negative number can be begun when the range includes 0.
  const long long value = text == "-" ? 0 : std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  return m_min <= value && value <= m_max;
}

BEGIN_MESSAGE_MAP(ZRMFC_Edit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

ZRMFC_Edit::ZRMFC_Edit() : m_ctrlReturn{}, m_controler(nullptr) {}
ZRMFC_Edit::~ZRMFC_Edit() { delete m_controler; }

// Null removes the policy, after which keystrokes go through unchecked.
void ZRMFC_Edit::SetEditControler(IEditControler* controler) {
  // The edit owns its policy: a replaced one is deleted (it was leaked).
  if (controler == m_controler) return;
  delete m_controler;
  m_controler = controler;
}
void ZRMFC_Edit::AvertiseByMessageCtrlReturn(const MSG& message) { m_ctrlReturn = message; }

void ZRMFC_Edit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  (void)nRepCnt;
  (void)nFlags;
  // Every keystroke repaints the edit so the dialog's colours are drawn again.
  Invalidate(TRUE);
  if ((nChar == 13 || nChar == 10) && (GetKeyState(VK_CONTROL) & 0x8000) && m_ctrlReturn.message != 0) {
    if (CWnd* parent = GetParent()) parent->PostMessage(m_ctrlReturn.message, m_ctrlReturn.wParam, m_ctrlReturn.lParam);
  }
  if (!m_controler) {
    Default();
    return;
  }
  // Text and selection are taken before Default() changes them, since a refusal has to restore
  // both.
  CString before;
  GetWindowText(before);
  int start = 0, end = 0;
  GetSel(start, end);
  Default();
  CString after;
  GetWindowText(after);
  if (!m_controler->RespectPolicy(std::string(after.GetString()))) {
    SetWindowText(before);
    SetSel(start, end, TRUE);
    SendMessage(EM_SCROLLCARET);
  }
}

BEGIN_MESSAGE_MAP(ZRMFC_EditFilter, CEdit)
ON_WM_CHAR()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

ZRMFC_EditFilter::ZRMFC_EditFilter() : m_bkColour(GetSysColor(COLOR_BTNFACE)), m_textColour(GetSysColor(COLOR_BTNTEXT)) {
  m_brush.CreateSolidBrush(m_bkColour);
}
ZRMFC_EditFilter::~ZRMFC_EditFilter() = default;

void ZRMFC_EditFilter::o_setFilter(const char* filter) { m_filter = filter ? filter : ""; }

// The filter lists the characters to refuse, not those to accept; an empty one lets everything
// through.
void ZRMFC_EditFilter::OnChar(UINT nChar, UINT, UINT) {
  if (nChar != 0 && nChar < 256 && m_filter.find(static_cast<char>(nChar)) != std::string::npos) return;
  Default();
}

// The brush is a member because Windows uses the returned handle after this call.
HBRUSH ZRMFC_EditFilter::CtlColor(CDC* pDC, UINT) {
  pDC->SetTextColor(m_textColour);
  pDC->SetBkColor(m_bkColour);
  return static_cast<HBRUSH>(m_brush.GetSafeHandle());
}
