// Edits of the library: ZRMFC_Edit with an optional input controller (a policy over the
// whole text that undoes a refused keystroke) and an optional Ctrl+Enter message to its
// parent; CIntegerEditControler, the signed decimal integer policy; ZRMFC_EditFilter,
// an edit that swallows a set of characters and paints in its own colours.
#pragma once

#include <mfcui/afxwin.h>

#include <string>

class IEditControler {
 public:
  virtual ~IEditControler() = default;
  // Whether the complete text of the edit is acceptable.
  virtual bool RespectPolicy(const std::string& text) = 0;
};

class CIntegerEditControler : public IEditControler {
 public:
  CIntegerEditControler();
  CIntegerEditControler(int minimum, int maximum);
  CIntegerEditControler(const CIntegerEditControler& other) = default;
  CIntegerEditControler& operator=(const CIntegerEditControler& other) = default;
  // Digits only (a minus sign allowed first), empty accepted, value within the bounds.
  bool RespectPolicy(const std::string& text) override;

 private:
  int m_min;
  int m_max;
};

class ZRMFC_Edit : public CEdit {
 public:
  ZRMFC_Edit();
  ~ZRMFC_Edit() override;
  // Installs the controller; the edit owns it from now on.
  void SetEditControler(IEditControler* controler);
  // Ctrl+Enter then posts the record's message, wParam and lParam to the parent.
  void AvertiseByMessageCtrlReturn(const MSG& message);

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

 private:
  MSG m_ctrlReturn;
  IEditControler* m_controler;
};

class ZRMFC_EditFilter : public CEdit {
 public:
  ZRMFC_EditFilter();
  ~ZRMFC_EditFilter() override;
  void o_setFilter(const char* filter);
  void o_SetBkColor(COLORREF colour) { m_bkColour = colour; }
  void o_SetTextColor(COLORREF colour) { m_textColour = colour; }

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  std::string m_filter;
  COLORREF m_bkColour;
  COLORREF m_textColour;
  CBrush m_brush;
};
