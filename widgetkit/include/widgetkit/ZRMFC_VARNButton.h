// The image button of the toolbars and skinned dialogs, and the small tooltip window that
// it, the text button and the combo box show after the mouse rests on them. The button's
// face is composed per state by the button stage (normal, disabled, pushed, hovered, or
// the tab images) and stretched onto the button by a small rendering pipeline.
#pragma once

#include <widgetkit/ZRMFC_ButtonRcManager.h>
#include <widgetkit/ZRMFC_ControlBase.h>
#include <widgetkit/ZRMFC_ToolbarTypes.h>

#include <mfcui/afxwin.h>

#include <memory>
#include <string>

class RPL_Pipeline;
class RPL_GE;
class RPL_Blt;
class ZRMFC_ButtonStage;

// A popup showing one line of text one second after the mouse stops over its control,
// for at most two seconds, until the mouse moves away from where it appeared.
class ZRMFC_CVarnToolTip : public CWnd {
  DECLARE_DYNAMIC(ZRMFC_CVarnToolTip)

 public:
  static constexpr UINT_PTR kTimerId = 1010;
  static constexpr UINT kPeriodMs = 100;

  ZRMFC_CVarnToolTip();
  ~ZRMFC_CVarnToolTip() override;

  // Sets the text, then creates the (hidden) popup with the control as parent.
  BOOL o_Create(CWnd* control, const std::wstring& text);
  // Stores the text, recomputes the size and repaints the popup when it exists.
  void o_SetText(const std::wstring& text);
  const std::wstring& o_GetText() const { return m_text; }
  // Width and height from the text in the tooltip's font; an empty text keeps the size.
  void o_UpdateSize();
  // Starts the 100 ms timer (when the window exists); not shown yet.
  void o_StartTimer();
  // The last mouse position (screen); hides once the cursor left where it was shown.
  void o_MovePoint(int x, int y);
  void o_Hide();
  void o_SetFontHeight(int height) { m_fontHeight = height; }
  int o_GetFontHeight() const { return m_fontHeight; }
  void o_SetFontName(const std::string& name) { m_fontName = name; }
  const std::string& o_GetFontName() const { return m_fontName; }
  const RECT& o_GetWindowRectangle() const { return m_rect; }
  bool o_IsShown() const { return m_shown; }
  bool o_IsTimerRunning() const { return m_timer != -1; }

 protected:
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  std::wstring m_text;
  RECT m_rect;
  POINT m_current;
  POINT m_previous;
  POINT m_shownAt;
  int32_t m_stillTicks;
  bool m_shown;
  int32_t m_shownTicks;
  int32_t m_timer;
  int32_t m_fontHeight;
  std::string m_fontName;
};

class ZRMFC_VARNButton : public CBitmapButton, public ZRMFC_ToolbarControl, public ZRMFC_ImageButtonSwitch {
  DECLARE_DYNAMIC(ZRMFC_VARNButton)

 public:
  ZRMFC_VARNButton();
  explicit ZRMFC_VARNButton(const ZRMFC_FontDesc& font);
  ~ZRMFC_VARNButton() override;

  // Toolbar use: reads a "Button" element, its image identifiers and its texts.
  bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                           const ZRMFC_ConfigLangTagXml& lang) override;
  // Creates the window in a toolbar and registers it there.
  bool o_Create(HWND parent) override;
  // Creates the window (and its tooltip) in any parent.
  bool o_Create(const std::string& name, const RECT& rect, CWnd* parent, UINT id);
  bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) override;
  void o_UpdateDisplayRect() override;
  HWND o_GetWindow() const override { return m_hWnd; }
  void o_Show() override;
  void o_Hide() override;

  // Dialog use: the window's client rectangle becomes the button's rectangle.
  void o_UpdateRectInterne();
  // Big images above 42 pixels of width, small ones up to it.
  void o_UpdateTypeImage();
  void o_SetImageSizeAndPosition(int left, int top, int right, int bottom);

  void o_LockPush(bool lock);
  // Sets the button's own enabled flag; the window stays enabled for the window system.
  virtual BOOL EnableWindow(int enable);
  bool o_IsPushLocked() const { return m_lockPush; }
  bool o_IsEnabled() const { return m_enabled; }
  bool o_IsHovered() const { return m_hovered; }
  bool o_IsPictureStretch() const { return m_pictureStretch; }
  bool o_IsOnglet() const { return m_onglet; }
  const std::wstring& o_GetTooltipText() const { return m_tooltipText; }
  const std::wstring& o_GetText() const { return m_innerText; }
  ZRMFC_ButtonRcManager* o_GetbuttonRcManager() { return &m_rcManager; }
  ZRMFC_ButtonStage* o_GetButtonStage() const { return m_stage; }
  // The state the next paint uses.
  ZRMFC_eStateButton o_GetPaintState() const;

  void o_SetTooltipText(const std::wstring& text) { m_tooltipText = text; }
  void o_SetText(const std::wstring& text) { m_innerText = text; }
  void o_SetFontSize(int size);
  void o_SetFontNameTooltip(const std::string& name);
  int o_GetTooltipFontSize() const { return m_tooltipFontSize; }
  void o_SetBkColor(COLORREF colour);
  void o_SetTextColor(COLORREF colour);
  COLORREF o_GetColor() const;
  COLORREF o_GetColorText() const;
  bool o_IsButtonNormalBlackAndWhite() const;
  float o_GetButtonNormalAlpha() const;
  // The tooltip, its window made with the current text when it has none yet.
  ZRMFC_CVarnToolTip* GetTooltip();

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnEnable(BOOL bEnable);
  // The check state of an image button is its locked-pushed state, so that the commands'
  // update handlers (CCmdUI::SetCheck) show on the toolbar.
  afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void o_Initialize();
  void o_UpdateFont();
  void o_CreatePipeline();
  void SetEnabled(bool enabled);

  bool m_lockPush;
  bool m_hovered;
  bool m_enabled;
  HWND m_previousFocus;
  COLORREF m_bkColor;
  bool m_hasBkColor;
  COLORREF m_textColor;
  bool m_hasTextColor;
  ZRMFC_CVarnToolTip m_tooltip;
  std::unique_ptr<RPL_Pipeline> m_pipeline;
  ZRMFC_ButtonStage* m_stage;  // owned by the pipeline once it exists
  RPL_GE* m_geStage;
  RPL_Blt* m_bltStage;
  bool m_pictureStretch;
  std::wstring m_tooltipText;
  int32_t m_tooltipFontSize;
  std::string m_tooltipFontName;
  bool m_onglet;
  ZRMFC_ButtonRcManager m_rcManager;
  std::wstring m_innerText;
};
