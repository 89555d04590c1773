/*
 * Moves values between dialog controls and variables, in the direction set by m_bSaveAndValidate:
 * true reads the control, false fills it. The functions either delegate to the framework's own
 * exchange or prepare the control and send it messages directly.
 */
#include <widgetkit/ZRMFC_DDX.h>

#include <win32/diagnostics.h>

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
  HWND hwnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    const int n = GetWindowTextLengthA(hwnd);
    // One extra character holds the terminator that GetWindowTextA writes; resize drops it again,
    // so "abc" needs 4 and ends as 3.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    value = text;
  } else {
    // Set only when it differs, so an unchanged field keeps its caret and undo state.
    const int n = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    if (text != value) SetWindowTextA(hwnd, value.c_str());
  }
}

void DDX_Check(CDataExchange* pDX, int nIDC, bool& value) {
  int state = value ? 1 : 0;
  ::DDX_Check(pDX, nIDC, state);
  if (pDX->m_bSaveAndValidate) value = state == 1;  // indeterminate reads as false
}

// The control shows value / factor: with a factor of 1000, 1500 appears as 1.5 and is read back as
// 1500. The factor must not be zero.
void DDX_TextFactor(CDataExchange* pDX, int nIDC, unsigned long& value, float factor) {
  if (pDX->m_bSaveAndValidate) {
    float x = 0.f;
    ::DDX_Text(pDX, nIDC, x);  // refuses what is no number with the framework's text
    // Going through long long keeps a negative entry defined, as a direct cast from float to
    // unsigned is not; it wraps to a large value.
    value = static_cast<unsigned long>(static_cast<long long>(x * factor));  // truncated toward zero
  } else {
    float x = static_cast<float>(value) / factor;
    ::DDX_Text(pDX, nIDC, x);
  }
}

void DDX_CBString(CDataExchange* pDX, int nIDC, std::string& value) {
  HWND hwnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    const int sel = static_cast<int>(SendMessageA(hwnd, CB_GETCURSEL, 0, 0));
    // Cleared first, so no selection (CB_ERR, -1) or an empty item yields an empty string.
    value.clear();
    if (sel >= 0) {
      const int n = static_cast<int>(SendMessageA(hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0));
      if (n > 0) {
        std::string text(static_cast<size_t>(n) + 1, '\0');
        SendMessageA(hwnd, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(n));
        value = text;
      }
    }
  } else {
    // The first item that begins with the text, searched from the start; none clears.
    const LRESULT found =
        SendMessageA(hwnd, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
    if (found == CB_ERR) SendMessageA(hwnd, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
}

// Here the control holds value * factor, the reverse of DDX_TextFactor: 0.75 with a factor of 100
// sets position 75. Fractions of a position are cut off.
void DDX_Slider(CDataExchange* pDX, int nIDC, float& value, float factor) {
  HWND hwnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    const int pos = static_cast<int>(SendMessageA(hwnd, TBM_GETPOS, 0, 0));
    value = static_cast<float>(pos) / factor;
  } else {
    SendMessageA(hwnd, TBM_SETPOS, TRUE, static_cast<LPARAM>(static_cast<int>(value * factor)));
  }
}

void DDX_IBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hwnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(SendMessageA(hwnd, 0x501, 0, 0));
  else
    SendMessageA(hwnd, 0x500, static_cast<WPARAM>(index), 0);
}
