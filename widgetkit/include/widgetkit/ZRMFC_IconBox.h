// Colour and icon controls: ZRMFC_IconBox lays out one child window per object in a grid
// sized to fit, with single selection (messages 0x500 set, 0x501 get); ZRMFC_IconWnd is the
// base of those windows; ZRMFC_ColorBoxWnd shows one named application colour with its
// translated name and a swatch that opens the colour chooser; ZRMFC_StaticColor is a
// static filled with one colour (DDX_Color); ZRMFC_StaticTextColor has its own, optionally
// blinking, text and background colours.
#pragma once

#include <foundation/GColor.h>
#include <mfcui/afxwin.h>

#include <vector>

#define ZRMFC_IB_SETCURSEL (WM_USER + 0x100)
#define ZRMFC_IB_GETCURSEL (WM_USER + 0x101)

class ZRMFC_IconBox;

class ZRMFC_IconWnd : public CWnd {
  // DECLARE_DYNCREATE lets a CRuntimeClass make the window, the kind of class SetClassIconWnd
  // takes; it needs a constructor without arguments, so keep one in derived windows too.
  DECLARE_DYNCREATE(ZRMFC_IconWnd)

 public:
  // Bits of m_state that can be set together: pressed and selected is 1 | 2 = 3.
  enum { STATE_PRESSED = 1, STATE_SELECTED = 2 };
  ZRMFC_IconWnd();
  ~ZRMFC_IconWnd() override;
  // Keeps the pointer itself without copying the object, and asks for no repaint here.
  virtual void SetObject(FWK::GObject* object) { m_object = object; }
  virtual FWK::GObject* GetObjectA() const { return m_object; }
  virtual BOOL Create(ZRMFC_IconBox* box, UINT id);
  // Passes one bit to remove or to add: on gives ModifyState(0, 2), off gives ModifyState(2, 0),
  // so the pressed bit is named in neither case.
  void SetSelected(bool on) { ModifyState(on ? 0 : STATE_SELECTED, on ? STATE_SELECTED : 0); }
  void ModifyState(int remove, int add);
  // True only when every bit asked for is set: with m_state = 2, HaveState(2) is true but
  // HaveState(3) is false, as 2 & 3 is 2. HaveState(0) is true in any state.
  bool HaveState(int bits) const { return (m_state & bits) == bits; }

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  FWK::GObject* m_object;
  int m_state;
};

class ZRMFC_IconBox : public CWnd {
 public:
  ZRMFC_IconBox();
  ~ZRMFC_IconBox() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetClassIconWnd(CRuntimeClass* runtimeClass) { m_class = runtimeClass; }
  // Stores the two numbers only; no layout is computed here.
  void SetRatioIcon(int width, int height) {
    m_ratioW = width;
    m_ratioH = height;
  }
  void SetBkColor(COLORREF c) { m_bk = c; }
  COLORREF GetBkColor() const { return m_bk; }
  void SetNbMinLines(unsigned n);
  void SetNbMaxLines(unsigned n);
  bool Add(FWK::GObject* object);
  void Remove(FWK::GObject* object);
  void Clear();
  int IndexOf(FWK::GObject* object) const;
  int GetCount() const { return static_cast<int>(m_icons.size()); }
  ZRMFC_IconWnd* GetIcon(int index) const;
  FWK::GObject* GetCurSel() const;
  bool IsScrollBarVisible() const { return m_scrollVisible; }
  bool IsVertical() const { return m_vertical; }
  unsigned GetColumns() const { return m_columns; }
  int GetIconWidth() const { return m_iconW; }
  int GetIconHeight() const { return m_iconH; }
  virtual void OnSelChange();

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnStyleChanging(int nStyleType, LPSTYLESTRUCT lpStyle);
  afx_msg LRESULT OnSetCurSel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetCurSel(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void Relayout();
  void CalcOptimizedNbLines();
  void UpdateScrollBarInfo();
  void OnScroll(int bar, UINT code, UINT pos);
  // Bare pointers: destroying or clearing the vector deletes no window, so that takes an explicit
  // step. GetCount is this vector's size.
  std::vector<ZRMFC_IconWnd*> m_icons;
  CRuntimeClass* m_class;
  int m_ratioW, m_ratioH;
  // Unsigned, so a subtraction that would go below zero wraps to a huge value; compare before
  // subtracting.
  unsigned m_maxLines, m_minLines, m_columns;
  int m_hPos, m_vPos;
  int m_curSel;
  bool m_vertical;
  bool m_scrollVisible;
  int m_iconW, m_iconH;
  COLORREF m_bk;
};

class ZRMFC_StaticColor : public CStatic {
 public:
  ZRMFC_StaticColor();
  COLORREF GetColor() const { return m_colour; }
  void SetColor(COLORREF colour);

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  COLORREF m_colour;
};

// As with other DDX functions, pDX->m_bSaveAndValidate gives the direction: control to value when
// true, value to control when false, hence the reference.
void DDX_Color(CDataExchange* pDX, int nIDC, COLORREF& value);

class ZRMFC_ColorBoxWnd : public ZRMFC_IconWnd {
  DECLARE_DYNCREATE(ZRMFC_ColorBoxWnd)

 public:
  ZRMFC_ColorBoxWnd();
  ~ZRMFC_ColorBoxWnd() override;
  BOOL Create(ZRMFC_IconBox* box, UINT id) override;
  // Null when no object is set or when it is not an FWK::GColor, so test the result before use.
  FWK::GColor* GetColor() const { return dynamic_cast<FWK::GColor*>(m_object); }
  void SetMarge(int margin) { m_margin = margin; }

 protected:
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnBnClickedColor();
  DECLARE_MESSAGE_MAP()

 private:
  ZRMFC_StaticColor m_swatch;
  // A window given a font by WM_SETFONT does not own it, so the font has to live as long as the
  // window uses it.
  CFont m_font;
  int m_margin;
};

class ZRMFC_StaticTextColor : public CStatic {
 public:
  ZRMFC_StaticTextColor();
  ~ZRMFC_StaticTextColor() override;
  void SetTextColor(COLORREF colour);
  void SetBkColor(COLORREF colour);
  COLORREF GetTextColor() const { return m_text; }
  COLORREF GetBkColor() const { return m_bk; }
  void SetBlinkTextColors(COLORREF a, COLORREF b);
  void SetBlinkBkColors(COLORREF a, COLORREF b);
  void StartTextBlink(BOOL on, UINT period);
  void StartBkBlink(BOOL on, UINT period);
  void EnableNotify(CWnd* window, UINT message);
  // One identifier serves the whole control: text and background blinking have separate flags and
  // phases but no timer of their own.
  UINT_PTR GetTimerId() const { return m_timer; }
  int GetTextPhase() const { return m_textPhase; }
  int GetBkPhase() const { return m_bkPhase; }

 protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Restart(UINT period);
  UINT_PTR m_timer;
  COLORREF m_text;
  // Two entries, as in m_blinkBk and m_blinkBrush, so an index into them must be 0 or 1.
  COLORREF m_blinkText[2];
  int m_textBlink, m_textPhase;
  COLORREF m_bk;
  COLORREF m_blinkBk[2];
  int m_bkBlink, m_bkPhase;
  // A brush returned from a colour handler is used after the handler returns, so it must be a
  // member and not a local.
  CBrush m_bkBrush;
  CBrush m_blinkBrush[2];
  // A bare pointer that does not keep the window alive; the window must outlast its use here.
  CWnd* m_notify;
  UINT m_notifyMessage;
};
