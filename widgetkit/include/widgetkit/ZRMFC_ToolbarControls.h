// The other controls a toolbar description places in its containers: text push buttons,
// drop-down lists, icon lists, sliders and static texts, each a standard control with the
// control base as second base; and the picture control that dialogs subclass to show a
// PNG image of the button library over a background colour.
#pragma once

#include <widgetkit/ZRMFC_ControlBase.h>
#include <widgetkit/ZRMFC_VARNButton.h>

#include <mfcui/afxwin.h>

#include <memory>
#include <string>
#include <vector>

// Forward declarations are enough because the picture control holds these types only through
// pointers and unique_ptr. Its constructor and destructor must be defined where RPL_Pipeline and
// TI_Raster are complete, since unique_ptr deletes them there.
class RPL_GE;
class RPL_Pipeline;
class TI_Raster;

// The window class stands first among the bases, as MFC requires under multiple inheritance; the
// other controls below keep the same order.
class ZRMFC_CVARNButtonText : public CButton, public ZRMFC_ToolbarControl {
  // MFC's runtime class information follows a single base, so IsKindOf knows the CButton line but
  // not ZRMFC_ToolbarControl.
  DECLARE_DYNAMIC(ZRMFC_CVARNButtonText)

 public:
  ZRMFC_CVARNButtonText();
  explicit ZRMFC_CVARNButtonText(const ZRMFC_FontDesc& font);
  ~ZRMFC_CVARNButtonText() override;

  bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                           const ZRMFC_ConfigLangTagXml& lang) override;
  bool o_Create(HWND parent) override;
  bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) override;
  void o_UpdateDisplayRect() override;
  // Null until the window exists and again once it is destroyed, so a caller has to allow for a
  // control without a window.
  HWND o_GetWindow() const override { return m_hWnd; }
  void o_Show() override;
  void o_Hide() override;

  // The own enabled state; only this changes the window's enable for good.
  virtual BOOL EnableWindow(int enable);
  // Holds the button highlighted (1) or releases it.
  virtual void o_LockPush(int lock);
  // Answers from the control's own flag and not from the window's style, so the two can differ for
  // a while when something else enables or disables the window.
  bool o_IsEnabled() const { return m_enabled; }
  bool o_IsPushLocked() const { return m_lockPush; }
  int o_GetTextWidth() const { return m_textWidth; }
  int o_GetHeightPercentWidth() const { return m_heightPercentWidth; }
  const std::wstring& o_GetText() const { return m_innerText; }
  const std::wstring& o_GetTooltipText() const { return m_tooltipText; }
  // Points at a member: it is valid as long as the button lives and must not be deleted.
  ZRMFC_CVarnToolTip* GetTooltip() { return &m_tooltip; }
  // The cell adjusted to a height of percent × width / 100 (0: the cell unchanged).
  static RECT o_AdjustHeightPercentWidth(const RECT& cell, int percent);

  // Sees each message before the message map does; a message not passed on to the base class never
  // reaches the handlers declared below.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  // WM_ENABLE arrives after the window's state has changed, so this handler can react to the
  // change but cannot refuse it.
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  bool ReadLanguage(const ZRMFC_ConfigLangTagXml& lang);
  void o_UpdateFont();

  ZRMFC_CVarnToolTip m_tooltip;
  // A window keeps only the handle of the font it is given, so this object has to outlive the
  // window's use of it.
  CFont m_captionFont;
  bool m_enabled;
  bool m_lockPush;
  int32_t m_textWidth;
  std::wstring m_tooltipText;
  std::wstring m_innerText;
  // A percentage of the cell's width: 50 in a cell 80 pixels wide asks for a height of 50 × 80 /
  // 100 = 40, and 0 keeps the cell as it is.
  int32_t m_heightPercentWidth;
  int32_t m_tooltipFontSize;
  std::string m_tooltipFontName;
};

class ZRMFC_CVarnComboBox : public CComboBox, public ZRMFC_ToolbarControl {
  DECLARE_DYNAMIC(ZRMFC_CVarnComboBox)

 public:
  // In pixels. The height given to a Windows drop-down combo at creation covers the opened list
  // too, so the list needs a height of its own besides the field's.
  static constexpr int kListHeight = 200;

  ZRMFC_CVarnComboBox();
  explicit ZRMFC_CVarnComboBox(const ZRMFC_FontDesc& font);
  ~ZRMFC_CVarnComboBox() override;

  bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                           const ZRMFC_ConfigLangTagXml& lang) override;
  bool o_Create(HWND parent) override;
  bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) override;
  void o_UpdateDisplayRect() override;
  HWND o_GetWindow() const override { return m_hWnd; }
  void o_Show() override;
  void o_Hide() override;
  // The field's rectangle: the closed combo's height once the window exists.
  RECT o_GetRect() const override;

  // Windows asks for the closed field as well as for the list's rows, and itemID can be -1 when
  // there is no item, which is not an index into m_items.
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  // For a fixed-height owner-drawn combo Windows sends this while the window is being created, so
  // whatever it reads must be set before o_Create makes the window.
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  // This and the next three functions are the hooks through which a derived combo can supply its
  // own contents. Called from this class's constructor or destructor, they would reach only the
  // versions declared here.
  virtual void o_Initialize();
  virtual void o_Clean();
  virtual bool o_UpdateLanguageXmlDatas(const ZRMFC_ConfigLangTagXml& lang);
  virtual const char* o_GetType() const { return "ComboBox"; }

  // Success is reported apart from the text, so an item with an empty text can be told from an
  // index that has no item.
  bool o_GetItemValue(int index, std::wstring& value) const;
  const std::vector<std::wstring>& o_GetItems() const { return m_items; }
  void o_SetBkColor(COLORREF colour);
  void o_SetTextColor(COLORREF colour);
  void o_SetTextSelectedColor(COLORREF colour);
  COLORREF o_GetColorBk() const;
  COLORREF o_GetColorText() const;
  COLORREF o_GetColorTextSelected() const;
  const std::wstring& o_GetTooltipText() const { return m_tooltipText; }
  ZRMFC_CVarnToolTip* GetTooltip() { return &m_tooltip; }

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  // The signature is that of a reflected WM_CTLCOLOR, which the parent sends back to the control;
  // a null brush leaves the colouring to the parent.
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void o_UpdateFont();
  bool AddItems();

  ZRMFC_CVarnToolTip m_tooltip;
  CFont m_comboFont;
  COLORREF m_bkColor, m_textColor, m_selectedColor;
  // Each flag tells whether its colour was set. No colour value could serve as "unset", since 0 is
  // plain black.
  bool m_hasBkColor, m_hasTextColor, m_hasSelectedColor;
  // A member because Windows goes on painting with the brush after CtlColor has returned its
  // handle; a local brush would be gone by then.
  CBrush m_bkBrush;
  std::wstring m_tooltipText;
  std::vector<std::wstring> m_items;
  int32_t m_tooltipFontSize;
  std::string m_tooltipFontName;
};

class ZRMFC_VarnListIcones : public CListBox, public ZRMFC_ToolbarControl {
  DECLARE_DYNAMIC(ZRMFC_VarnListIcones)

 public:
  ZRMFC_VarnListIcones();
  explicit ZRMFC_VarnListIcones(const ZRMFC_FontDesc& font);
  ~ZRMFC_VarnListIcones() override;

  bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                           const ZRMFC_ConfigLangTagXml& lang) override;
  bool o_Create(HWND parent) override;
  // The list holds no texts of its own, so a change of language succeeds with nothing to do.
  bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml&) override { return true; }
  void o_UpdateDisplayRect() override;
  HWND o_GetWindow() const override { return m_hWnd; }
  void o_Show() override;
  void o_Hide() override;

  // Paints nothing, so the rows stay without content unless a derived class overrides this.
  void DrawItem(LPDRAWITEMSTRUCT) override {}
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  // Strings are refused: the owner adds its items itself.
  virtual int AddString(LPCSTR) { return -1; }
  // MFC does not declare this function virtual, so a call through a CListBox pointer runs the base
  // version and passes this one by. The same holds for AddString above.
  virtual void ResetContent();
  bool o_AddBitmap(const std::wstring&) { return true; }
  int o_GetIDTmp() const { return m_idTmp; }
  void o_SetIDTmp(int id) { m_idTmp = id; }

 private:
  int32_t m_idTmp;
};

class ZRMFC_CVARNSlider : public CSliderCtrl, public ZRMFC_ToolbarControl {
  DECLARE_DYNAMIC(ZRMFC_CVARNSlider)

 public:
  ZRMFC_CVARNSlider();
  explicit ZRMFC_CVARNSlider(const ZRMFC_FontDesc& font);
  ~ZRMFC_CVARNSlider() override;

  bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                           const ZRMFC_ConfigLangTagXml& lang) override;
  bool o_Create(HWND parent) override;
  bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml&) override { return true; }
  void o_UpdateDisplayRect() override;
  HWND o_GetWindow() const override { return m_hWnd; }
  void o_Show() override;
  void o_Hide() override;

  int o_GetRangeMin() const { return m_rangeMin; }
  int o_GetRangeMax() const { return m_rangeMax; }
  int o_GetTicFreq() const { return m_ticFreq; }
  int o_GetLineSize() const { return m_lineSize; }
  int o_GetPageSize() const { return m_pageSize; }
  COLORREF o_GetColor() const;

 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  // A trackbar asks for its background through the static control's colour message, so nCtlColor
  // does not name a slider.
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  CBrush m_bkBrush;
  COLORREF m_bkColor;
  bool m_hasBkColor;
  // Kept here because the trackbar itself holds these settings only while its window exists. A
  // range of 0 to 100 with a tick frequency of 25 marks 0, 25, 50, 75 and 100. The line size is
  // the step of the arrow keys, the page size that of Page Up, Page Down and a click in the
  // channel.
  int32_t m_rangeMin, m_rangeMax, m_ticFreq, m_lineSize, m_pageSize;
};

class ZRMFC_CVarnStaticText : public CStatic, public ZRMFC_ToolbarControl {
  DECLARE_DYNAMIC(ZRMFC_CVarnStaticText)

 public:
  ZRMFC_CVarnStaticText();
  explicit ZRMFC_CVarnStaticText(const ZRMFC_FontDesc& font);
  ~ZRMFC_CVarnStaticText() override;

  bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                           const ZRMFC_ConfigLangTagXml& lang) override;
  bool o_Create(HWND parent) override;
  bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) override;
  void o_UpdateDisplayRect() override;
  HWND o_GetWindow() const override { return m_hWnd; }
  void o_Show() override;
  void o_Hide() override;

  // The dynamic text, shown after the inner text (before it with the suffix flag).
  void o_SetText(const std::wstring& text);
  const std::wstring& o_GetDynamicText() const { return m_dynamicText; }
  // The text the window shows with that dynamic text.
  std::wstring o_ComposeText(const std::wstring& dynamicText) const;
  // The inner text alone; o_ComposeText gives what the window shows.
  const std::wstring& o_GetText() const { return m_innerText; }
  // True when the inner text is the one that follows: with inner text "mm" and dynamic text "12",
  // the 12 comes first; without the flag, "mm" does.
  bool o_IsSuffix() const { return m_suffix; }
  void o_UpdateAlign();
  void o_SetBkColor(COLORREF colour);
  void o_SetTextColor(COLORREF colour);
  void o_SetSizeFont(int size);
  COLORREF o_GetColor() const;
  COLORREF o_GetColorText() const;
  int o_GetTextWidth() const { return m_textWidth; }

 protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  bool ReadLanguage(const ZRMFC_ConfigLangTagXml& lang);
  void o_UpdateFont();

  CFont m_textFont;
  int32_t m_textWidth;
  // Held apart from m_innerText, so that either part can be replaced, the inner one by a new
  // language for instance, without losing the other.
  std::wstring m_dynamicText;
  bool m_hasBkColor, m_hasTextColor;
  COLORREF m_bkColor, m_textColor;
  CBrush m_bkBrush;
  std::wstring m_innerText;
  bool m_suffix;
};

// Derives from the plain control base and not from ZRMFC_ToolbarControl, as its window comes from
// a dialog and not from a toolbar description.
class ZRMFC_StaticPicture : public CWnd, public ZRMFC_ControlBase {
  DECLARE_DYNAMIC(ZRMFC_StaticPicture)

 public:
  ZRMFC_StaticPicture();
  ~ZRMFC_StaticPicture() override;

  // Only stores the identifier and leaves a raster that is already decoded in place, so it belongs
  // before the first call of o_GetRasterNorm.
  void SetIDRcNorm(int id) { m_idRc = id; }
  int GetIDRcNorm() const { return m_idRc; }
  void o_SetBkColor(COLORREF colour);
  void o_UpdateRectInterne();
  // The decoded PNG ("PNG" resource of the stored identifier), kept after the first use.
  TI_Raster* o_GetRasterNorm();
  COLORREF o_GetColor() const;

 protected:
  afx_msg void OnPaint();
  // A nonzero result tells Windows that the background is dealt with; zero leaves it marked for
  // erasing when painting begins.
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  bool o_CreatePipeline();

  COLORREF m_bkColor;
  bool m_hasBkColor;
  // m_geStage points into this pipeline and dangles as soon as it is reset. Members are destroyed
  // in reverse order, so both rasters below go before the pipeline unless the destructor releases
  // it first.
  std::unique_ptr<RPL_Pipeline> m_pipeline;
  RPL_GE* m_geStage = nullptr;  // owned by the pipeline
  std::unique_ptr<TI_Raster> m_rasterNorm;
  std::unique_ptr<TI_Raster> m_rasterComposed;
  int32_t m_idRc;
  std::string m_rcType;
};

// Installs the windowed controls as the creators of the layout's control kinds, and
// restores the previous creators when it goes.
class ZRMFC_WindowedControlsScope {
 public:
  // The creators are shared state, so nested scopes must end in the reverse order of their start;
  // otherwise one scope puts back creators that another had installed.
  ZRMFC_WindowedControlsScope();
  ~ZRMFC_WindowedControlsScope();
  // A copy would restore the same saved creators a second time, perhaps over ones installed since.
  ZRMFC_WindowedControlsScope(const ZRMFC_WindowedControlsScope&) = delete;
  ZRMFC_WindowedControlsScope& operator=(const ZRMFC_WindowedControlsScope&) = delete;

 private:
  // One slot for each kind, indexed from 0 to ZRMFC_KIND_COUNT - 1, so the array grows with the
  // enumeration as long as the count stays last.
  ZRMFC_ControlFactory::Creator m_previous[ZRMFC_KIND_COUNT];
};
