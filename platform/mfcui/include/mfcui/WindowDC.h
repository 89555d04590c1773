// Device contexts of a window: CPaintDC (BeginPaint/EndPaint, clipped to the update
// region, in a WM_PAINT handler), CClientDC (GetDC) and CWindowDC (GetWindowDC).
#pragma once

#include <mfcui/CWnd.h>

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};

class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
