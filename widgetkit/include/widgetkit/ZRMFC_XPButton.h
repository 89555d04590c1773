// Skinned standard controls, painted in the named application colours read at every
// paint: dark rounded push buttons with three-band gradients and flat check boxes and
// radio buttons (ZRMFC_XPButton), a combo box with a gradient drop-down button
// (ZRMFC_XPComboBox) and a group box with a rounded frame (ZRMFC_XPGroupBox).
#pragma once

#include <mfcui/afxwin.h>

#include <string>

// Declares a button, a combo box and a group box that take over painting from the standard Windows
// controls through their own OnPaint handlers. The button has separate painters for push buttons,
// check boxes and radio buttons, each given the client rectangle and the state. Each control
// carries a CFont together with a LOGFONTA, so the font object lives as long as the control that
// shows it. The group box adds setters for its colours, text and font that return a group box
// reference, so calls can be chained.
class ZRMFC_XPButton : public CButton {
  DECLARE_DYNAMIC(ZRMFC_XPButton)

 public:
  ZRMFC_XPButton();
  ~ZRMFC_XPButton() override;

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnPaint();
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void GetDisplayColors(UINT state, COLORREF& border, COLORREF& mark, COLORREF& text, COLORREF& box) const;
  void GetDisplayProperties(const RECT& client, RECT& box, RECT& text, UINT& format) const;
  void PaintPushButton(CDC* dc, const RECT& client, UINT state);
  void PaintCheckBox(CDC* dc, const RECT& client, UINT state);
  void PaintRadioButton(CDC* dc, const RECT& client, UINT state);
  CFont m_font;
  LOGFONTA m_logFont;
};

// The draw, measure and compare overrides are reached through the owner-draw messages, so they
// matter just for a combo box created with an owner-draw style.
class ZRMFC_XPComboBox : public CComboBox {
 public:
  ZRMFC_XPComboBox();
  ~ZRMFC_XPComboBox() override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override;
  // Returns the stored width without measuring, so it is as current as the last update of
  // m_widest.
  UINT GetWidestWidth() const { return m_widest; }

 protected:
  void PreSubclassWindow() override;
  afx_msg int OnCreate(LPCREATESTRUCTA lpCreateStruct);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void DrawButton(CDC* dc);
  void UpdateDroppedWidth(CDC* dc);
  CFont m_font;
  LOGFONTA m_logFont;
  UINT m_widest;
};

enum XPGroupBoxStyle { XPGB_FRAME = 0, XPGB_WINDOW = 1 };

class ZRMFC_XPGroupBox : public CButton {
  DECLARE_DYNAMIC(ZRMFC_XPGroupBox)

 public:
  ZRMFC_XPGroupBox();
  ~ZRMFC_XPGroupBox() override;
  // Overrides the general window creation that takes a class name; the shorter CButton form, which
  // begins with the caption, is hidden by it.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

  virtual ZRMFC_XPGroupBox& SetBorderColor(COLORREF colour);
  virtual ZRMFC_XPGroupBox& SetCatptionTextColor(COLORREF colour);
  virtual ZRMFC_XPGroupBox& SetBackgroundColor(COLORREF band, COLORREF body);
  virtual ZRMFC_XPGroupBox& SetBackgroundColor(COLORREF colour);
  virtual ZRMFC_XPGroupBox& SetXPGroupStyle(XPGroupBoxStyle style);
  virtual ZRMFC_XPGroupBox& SetText(LPCSTR text);
  virtual ZRMFC_XPGroupBox& SetFontBold(BOOL bold);
  virtual ZRMFC_XPGroupBox& SetFontName(const std::string& name, BYTE charSet = ANSI_CHARSET);
  virtual ZRMFC_XPGroupBox& SetFontUnderline(BOOL on);
  virtual ZRMFC_XPGroupBox& SetFontItalic(BOOL on);
  virtual ZRMFC_XPGroupBox& SetFontSize(int points);
  // Hides the base SetFont that takes a CFont pointer: on this class the font is described by
  // value.
  virtual ZRMFC_XPGroupBox& SetFont(LOGFONTA logFont);
  virtual ZRMFC_XPGroupBox& SetAlignment(DWORD alignment);

  const std::string& GetCaption() const { return m_caption; }

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void ReconstructFont();
  void UpdateSurface();
  std::string m_caption;
  CFont m_font;
  LOGFONTA m_logFont;
  COLORREF m_border;
  COLORREF m_band;
  COLORREF m_body;
  COLORREF m_captionText;
  XPGroupBoxStyle m_style;
  DWORD m_alignment;
};
