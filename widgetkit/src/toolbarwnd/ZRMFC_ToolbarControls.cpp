/*
 * Implements the windowed controls a toolbar can hold, and the scope object that makes the
 * layout's factory create them. A control reads its cell and identifier from the description and
 * its texts, if it has them, from the language table; o_Create then makes its window and enters it
 * in the toolbar's registry. After that o_UpdateDisplayRect moves it to the rectangle its
 * container gives for its cell. Colours that fall back on the toolbar are worked out in o_Create,
 * because the parent is found through the window handle. The picture control stands apart: it has
 * no cell and paints itself through a rendering pipeline.
 */
#include <widgetkit/ZRMFC_ToolbarControls.h>

#include <widgetkit/ZRMFC_ButtonRcManager.h>
#include <widgetkit/ZRMFC_CContainer.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_ConfigIDTagXML.h>
#include <widgetkit/ZRMFC_ConfigLangTagXml.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <rastercore/TI_Raster.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_ZoomPan.h>

#include "../toolbar/XmlLookup.h"
#include "ToolbarWnd.h"

#include <list>

using namespace zrmfc_xml;
using namespace zrmfc_wnd;

namespace {

// The text width rule of the captions: the measured extent + 0.5, truncated.
int TextWidth(const std::wstring& text, int size, const std::string& face) {
  // Adding 0.5 before the cut rounds to the nearest pixel: 41.3 becomes 41 and 41.6 becomes 42.
  return static_cast<int>(ZRMFC_GetTextExtent(text, size, ZRMFC_ToWide(face)).cx + 0.5);
}

void SetWindowTextWide(CWnd* window, const std::wstring& text) {
  if (window->m_hWnd) window->SetWindowText(ZRMFC_ToNarrow(text).c_str());
}

// Mouse moves of the controls with a tooltip: capture while over the control, the
// tooltip follows the cursor; false when the mouse has left (capture released).
bool TrackMouse(CWnd* control, ZRMFC_CVarnToolTip& tooltip, const std::wstring& text, CPoint point) {
  // The first move takes the capture and starts the tooltip's timer. With the capture held, moves
  // outside the client area still arrive here, and that is how the leaving is noticed.
  if (::GetCapture() != control->m_hWnd) {
    control->SetCapture();
    // The tooltip window is made on demand, should it not exist yet.
    if (!tooltip.m_hWnd) tooltip.o_Create(control, text);
    tooltip.o_StartTimer();
    return true;
  }
  CRect client;
  control->GetClientRect(&client);
  if (!client.PtInRect(point)) {
    ::ReleaseCapture();
    tooltip.o_Hide();
    return false;
  }
  // Mouse moves come in client coordinates, but the tooltip is placed on the screen.
  CPoint screen = point;
  control->ClientToScreen(&screen);
  tooltip.o_MovePoint(screen.x, screen.y);
  return true;
}

}  // namespace

// ---- ZRMFC_CVARNButtonText ---------------------------------------------------------

IMPLEMENT_DYNAMIC(ZRMFC_CVARNButtonText, CButton)

BEGIN_MESSAGE_MAP(ZRMFC_CVARNButtonText, CButton)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_ENABLE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

ZRMFC_CVARNButtonText::ZRMFC_CVARNButtonText() : ZRMFC_CVARNButtonText(ZRMFC_FontDesc{}) {}

ZRMFC_CVARNButtonText::ZRMFC_CVARNButtonText(const ZRMFC_FontDesc& font)
    : ZRMFC_ToolbarControl(ZRMFC_KIND_BUTTONTEXT, font),
      m_enabled(true),
      m_lockPush(false),
      m_textWidth(0),
      m_heightPercentWidth(0),
      m_tooltipFontSize(10),
      m_tooltipFontName("Arial") {
  // A stand-by size for a window created before the first layout; o_UpdateDisplayRect replaces it
  // with the cell.
  m_rect = RECT{0, 0, 500, 30};
}

// The window is destroyed here and not left to the base destructor, because by then this class's
// handlers and members would be gone while the window still sends its last messages.
ZRMFC_CVARNButtonText::~ZRMFC_CVARNButtonText() {
  m_tooltip.o_Hide();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// A name without a language entry keeps the texts it has and counts as success, so a missing
// translation does not fail the loading.
bool ZRMFC_CVARNButtonText::ReadLanguage(const ZRMFC_ConfigLangTagXml& lang) {
  if (XML::DOMNode* entry = lang.o_GetNode("ButtonTextLang", "ButtonText", m_name)) {
    ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(entry, "InnerText", m_innerText);
    ReadTooltip(entry, m_tooltipText, m_tooltipFontName, m_tooltipFontSize);
  }
  return true;
}

// Texts, percentage and tooltip font are reset first, so that reading an element again does not
// mix old values with new ones.
bool ZRMFC_CVARNButtonText::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                                const ZRMFC_ConfigLangTagXml& lang) {
  m_innerText.clear();
  m_tooltipText.clear();
  m_heightPercentWidth = 0;
  m_tooltipFontSize = 10;
  m_tooltipFontName = "Arial";
  if (!IsElement(element)) return false;
  // The attribute name has to match the description letter for letter. When it is absent the
  // percentage stays 0, which leaves the cell rectangle unchanged.
  ReadInt(element, "heightPercentWidh", m_heightPercentWidth);
  if (!ZRMFC_ControlBase::o_bSerializeFromXml(element, ids, "ButtonTextID", "ButtonText")) return false;
  return ReadLanguage(lang);
}

// Needs a parent that is a toolbar and an identifier that is not -1. The button is registered only
// once its window exists.
bool ZRMFC_CVARNButtonText::o_Create(HWND parent) {
  ZRMFC_CVarnToolBar* toolbar = ToolbarFromHandle(parent);
  if (!toolbar || m_id == -1) return false;
  if (!Create(ZRMFC_ToNarrow(m_innerText).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, m_rect, toolbar,
              static_cast<UINT>(m_id)))
    return false;
  m_tooltip.o_Create(this, m_tooltipText);
  toolbar->AddButtonCtrl(m_id, this);
  // The section registration is an extra step for toolbars that have sections; on a plain toolbar
  // the cast gives null and it is skipped.
  if (m_hasSectionControl)
    if (auto* sectioned = dynamic_cast<ZRMFC_VarnToolBarSection*>(toolbar)) sectioned->AddButtonCtrlSection(this);
  o_UpdateFont();
  return true;
}

// Without a window the font is not built, but the caption is still measured and the tooltip
// settings are still passed on. The caption is measured with the size and face the window font
// uses, so that the alignment test in o_UpdateDisplayRect fits what is drawn.
void ZRMFC_CVARNButtonText::o_UpdateFont() {
  if (m_hWnd && MakeFont(m_captionFont, m_font.size, m_font.faceName)) SetFont(&m_captionFont, TRUE);
  m_textWidth = TextWidth(m_innerText, m_font.size, m_font.faceName);
  m_tooltip.o_SetFontHeight(m_tooltipFontSize);
  m_tooltip.o_UpdateSize();
  m_tooltip.o_SetFontName(m_tooltipFontName);
}

// Shrinks the cell around its centre until the height is the given percentage of the width; it
// does not enlarge it. For a cell of 100 x 40 and 50 percent, T is 50 and the ratio 1.25, so 10
// come off the left and right and 80 x 40 remain. At 20 percent T is 20, the ratio 0.5, and 10
// come off the top and bottom, leaving 100 x 20. A percentage of 0 or a cell without height
// returns the cell.
RECT ZRMFC_CVARNButtonText::o_AdjustHeightPercentWidth(const RECT& cell, int percent) {
  RECT r = cell;
  const int W = RectWidth(cell), H = RectHeight(cell);
  if (percent == 0 || H <= 0) return r;
  const int T = percent * W / 100;
  if (T == H) return r;
  const float ratio = static_cast<float>(T) / static_cast<float>(H);
  if (T > H) {
    const int d = (W - static_cast<int>(static_cast<float>(W) / ratio)) / 2;
    r.left += d;
    r.right -= d;
  } else {
    const int d = (H - static_cast<int>(static_cast<float>(H) * ratio)) / 2;
    r.top += d;
    r.bottom -= d;
  }
  return r;
}

// Without a container there is no cell to ask for, and the rectangle stays as it is. Without a
// window the rectangle is still stored, and o_Create uses it.
void ZRMFC_CVARNButtonText::o_UpdateDisplayRect() {
  if (!m_parent) return;
  m_rect = o_AdjustHeightPercentWidth(m_parent->o_GetCellRect(m_row, m_column, m_colSpan, m_rowSpan),
                                      m_heightPercentWidth);
  if (m_hWnd) {
    // A caption that does not fit is aligned left, so that its beginning stays readable. A text 60
    // wide needs at least 61 to be centred.
    if (RectWidth(m_rect) < m_textWidth + 1)
      ModifyStyle(BS_CENTER, BS_LEFT);
    else
      ModifyStyle(BS_LEFT, BS_CENTER);
    MoveTo(this, m_rect);
  }
}

// The font update runs right after the reading because it measures the new caption. The alignment
// is not adjusted here; the toolbar lays its controls out again after a language change.
bool ZRMFC_CVARNButtonText::o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) {
  if (ReadLanguage(lang)) {
    o_UpdateFont();
    m_tooltip.o_SetText(m_tooltipText);
  }
  if (m_hWnd) {
    SetWindowTextWide(this, m_innerText);
    Invalidate(TRUE);
  }
  return true;
}

void ZRMFC_CVARNButtonText::o_Show() {
  if (m_hWnd) ShowWindow(SW_SHOW);
}

void ZRMFC_CVARNButtonText::o_Hide() {
  m_tooltip.o_Hide();
  if (m_hWnd) ShowWindow(SW_HIDE);
}

BOOL ZRMFC_CVARNButtonText::EnableWindow(int enable) {
  // The wanted state is stored before the call, because OnEnable runs inside it and compares the
  // new state with this member.
  m_enabled = enable != 0;
  return m_hWnd ? ::EnableWindow(m_hWnd, m_enabled) : FALSE;
}

void ZRMFC_CVARNButtonText::o_LockPush(int lock) {
  // The flag has to change before the message goes out: WindowProc consults it, and with the old
  // lock still set, an unlocking 0 would be turned back into 1.
  m_lockPush = lock == 1;
  if (m_hWnd) SendMessage(BM_SETSTATE, static_cast<WPARAM>(lock));
}

LRESULT ZRMFC_CVARNButtonText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A locked button stays highlighted whatever the mouse does.
  if (message == BM_SETSTATE) wParam = (wParam != 0 || m_lockPush) ? 1 : 0;
  return CButton::WindowProc(message, wParam, lParam);
}

// When something else, such as the command update of the frame, switches the button, it is
// switched back at once. The nested call comes in here again with a state equal to m_enabled, so
// it passes on to the base class and the exchange ends.
void ZRMFC_CVARNButtonText::OnEnable(BOOL bEnable) {
  // Only the button's own EnableWindow changes its state for good.
  if ((bEnable != 0) != m_enabled) {
    ::EnableWindow(m_hWnd, m_enabled);
    return;
  }
  CButton::OnEnable(bEnable);
}

void ZRMFC_CVARNButtonText::OnMouseMove(UINT nFlags, CPoint point) {
  // Once the mouse has left, the move lies outside the button and is not passed on.
  if (!TrackMouse(this, m_tooltip, m_tooltipText, point)) return;
  CButton::OnMouseMove(nFlags, point);
}

void ZRMFC_CVARNButtonText::OnLButtonDown(UINT nFlags, CPoint point) {
  // The section control and the tooltip are dealt with before the base class, which starts the
  // press and takes the mouse capture itself.
  o_ApplySectionControl();
  m_tooltip.o_Hide();
  CButton::OnLButtonDown(nFlags, point);
}

void ZRMFC_CVARNButtonText::OnLButtonUp(UINT nFlags, CPoint point) { CButton::OnLButtonUp(nFlags, point); }

// ---- ZRMFC_CVarnComboBox -----------------------------------------------------------

IMPLEMENT_DYNAMIC(ZRMFC_CVarnComboBox, CComboBox)

BEGIN_MESSAGE_MAP(ZRMFC_CVarnComboBox, CComboBox)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

ZRMFC_CVarnComboBox::ZRMFC_CVarnComboBox() : ZRMFC_CVarnComboBox(ZRMFC_FontDesc{}) {}

// The has-flags start false, so the colours set here only stand in until o_Create replaces them
// with those of the container and toolbar.
ZRMFC_CVarnComboBox::ZRMFC_CVarnComboBox(const ZRMFC_FontDesc& font)
    : ZRMFC_ToolbarControl(ZRMFC_KIND_COMBOBOX, font),
      m_bkColor(ButtonFace()),
      m_textColor(static_cast<COLORREF>(::GetSysColor(COLOR_BTNTEXT))),
      m_selectedColor(0),
      m_hasBkColor(false),
      m_hasTextColor(false),
      m_hasSelectedColor(false),
      m_tooltipFontSize(10),
      m_tooltipFontName("Arial") {}

ZRMFC_CVarnComboBox::~ZRMFC_CVarnComboBox() {
  m_tooltip.o_Hide();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

void ZRMFC_CVarnComboBox::o_Initialize() {
  m_tooltipText.clear();
  m_tooltipFontSize = 10;
  m_tooltipFontName = "Arial";
}

// Empties the stored items and the window's list together, since an index has to mean the same
// entry in both.
void ZRMFC_CVarnComboBox::o_Clean() {
  m_items.clear();
  if (m_hWnd) ResetContent();
}

// The new items replace the old ones as a whole. They are collected in a list and copied to a
// vector, which o_GetItemValue can index.
bool ZRMFC_CVarnComboBox::o_UpdateLanguageXmlDatas(const ZRMFC_ConfigLangTagXml& lang) {
  if (XML::DOMNode* entry = lang.o_GetNode("ComboBoxLang", o_GetType(), m_name)) {
    std::list<std::wstring> items;
    ZRMFC_CXmlCommonQuery::o_GetMultiSubNodeValue(entry, "InnerText", items);
    m_items.assign(items.begin(), items.end());
    ReadTooltip(entry, m_tooltipText, m_tooltipFontName, m_tooltipFontSize);
  }
  return true;
}

bool ZRMFC_CVarnComboBox::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                              const ZRMFC_ConfigLangTagXml& lang) {
  o_Clean();
  o_Initialize();
  if (!IsElement(element)) return false;
  // The identifier group is named after the control's type: a type "X" is looked up in the group
  // "XID".
  const std::string group = std::string(o_GetType()) + "ID";
  if (!ZRMFC_ControlBase::o_bSerializeFromXml(element, ids, group.c_str(), o_GetType())) return false;
  return o_UpdateLanguageXmlDatas(lang);
}

bool ZRMFC_CVarnComboBox::AddItems() {
  bool ok = true;
  // AddString comes before ok, so an item that cannot be added does not keep the later ones out.
  // Negative results are the combo box's error codes.
  for (const std::wstring& item : m_items) ok = AddString(ZRMFC_ToNarrow(item).c_str()) >= 0 && ok;
  if (!m_items.empty()) SetCurSel(0);
  return ok;
}

bool ZRMFC_CVarnComboBox::o_Create(HWND parent) {
  ZRMFC_CVarnToolBar* toolbar = ToolbarFromHandle(parent);
  if (!toolbar || m_id == -1) return false;
  RECT r = m_rect;
  // For a drop-down combo box the window height includes the opened list, so room for the list is
  // added below the cell; without it the list would have no space to open.
  r.bottom += kListHeight;
  if (!Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS | CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST,
              r, toolbar, static_cast<UINT>(m_id)))
    return false;
  o_UpdateFont();
  const bool tip = m_tooltip.o_Create(this, m_tooltipText) != FALSE;
  const bool items = AddItems();
  // A failed tooltip or item ends the creation before the control gets into the toolbar's
  // registry.
  if (!tip || !items) return false;
  toolbar->AddButtonCtrl(m_id, this);
  // The getters return the colours set by the owner or the fallbacks. The parent toolbar is found
  // through this window's handle, so they can be stored only now; DrawItem and CtlColor use the
  // stored values.
  m_bkColor = o_GetColorBk();
  m_textColor = o_GetColorText();
  m_selectedColor = o_GetColorTextSelected();
  m_bkBrush.DeleteObject();
  m_bkBrush.CreateSolidBrush(m_bkColor);
  return true;
}

void ZRMFC_CVarnComboBox::o_UpdateFont() {
  if (m_hWnd && MakeFont(m_comboFont, m_font.size, m_font.faceName)) SetFont(&m_comboFont, TRUE);
  m_tooltip.o_SetFontHeight(m_tooltipFontSize);
  m_tooltip.o_UpdateSize();
  m_tooltip.o_SetFontName(m_tooltipFontName);
}

void ZRMFC_CVarnComboBox::o_UpdateDisplayRect() {
  if (!m_parent) return;
  m_rect = m_parent->o_GetCellRect(m_row, m_column, m_colSpan, m_rowSpan);
  if (m_hWnd) {
    RECT r = m_rect;
    // The same extra height as at creation, because moving the window sets its opened height as
    // well.
    r.bottom += kListHeight;
    MoveTo(this, r);
  }
}

// Gives the area the closed box really covers. Windows fixes that height from the font, so it can
// differ from the cell: in a cell 30 high with a box 24 high, the bottom is the top plus 24.
RECT ZRMFC_CVarnComboBox::o_GetRect() const {
  RECT r = m_rect;
  if (m_hWnd) {
    CRect window;
    GetWindowRect(&window);
    r.bottom = r.top + window.Height();
  }
  return r;
}

bool ZRMFC_CVarnComboBox::o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) {
  // The selection is remembered before o_Clean empties the list. AddItems selects the first item,
  // so the old index is set again afterwards and the user's choice survives a change of language.
  const int selected = m_hWnd ? GetCurSel() : -1;
  o_Clean();
  if (o_UpdateLanguageXmlDatas(lang)) {
    o_UpdateFont();
    m_tooltip.o_SetText(m_tooltipText);
    if (m_hWnd) {
      AddItems();
      if (!m_items.empty() && selected >= 0) SetCurSel(selected);
    }
  }
  if (m_hWnd) Invalidate(TRUE);
  return true;
}

// The index is checked against both the window's list and the stored items. The value comes from
// the stored items, which keep the wide text that the window holds only in narrow form.
bool ZRMFC_CVarnComboBox::o_GetItemValue(int index, std::wstring& value) const {
  if (!m_hWnd || index < 0 || index >= GetCount() || index >= static_cast<int>(m_items.size())) return false;
  value = m_items[static_cast<size_t>(index)];
  return true;
}

void ZRMFC_CVarnComboBox::o_Show() {
  if (m_hWnd) ShowWindow(SW_SHOW);
}

void ZRMFC_CVarnComboBox::o_Hide() {
  m_tooltip.o_Hide();
  if (m_hWnd) ShowWindow(SW_HIDE);
}

// The flag makes this colour win over the container's in o_GetColorBk; the other two setters work
// the same way.
void ZRMFC_CVarnComboBox::o_SetBkColor(COLORREF colour) {
  m_bkColor = colour;
  m_hasBkColor = true;
}
void ZRMFC_CVarnComboBox::o_SetTextColor(COLORREF colour) {
  m_textColor = colour;
  m_hasTextColor = true;
}
void ZRMFC_CVarnComboBox::o_SetTextSelectedColor(COLORREF colour) {
  m_selectedColor = colour;
  m_hasSelectedColor = true;
}
COLORREF ZRMFC_CVarnComboBox::o_GetColorBk() const { return Background(m_hasBkColor, m_bkColor, *this); }
COLORREF ZRMFC_CVarnComboBox::o_GetColorText() const { return TextColour(m_hasTextColor, m_textColor, this); }
// Follows the order of the other colours, own, then toolbar, then button face, but asks the
// toolbar for its second selection colour.
COLORREF ZRMFC_CVarnComboBox::o_GetColorTextSelected() const {
  if (m_hasSelectedColor) return m_selectedColor;
  if (ZRMFC_CVarnToolBar* toolbar = ParentToolbar(this)) return toolbar->o_GetColorTextSelected2();
  return ButtonFace();
}

void ZRMFC_CVarnComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
  std::string text;
  const int item = static_cast<int>(lpDrawItemStruct->itemID);
  // An item of -1 stands for a box with nothing selected: no text is fetched, and only the
  // background is filled.
  if (item != -1) {
    if (GetStyle() & CBS_HASSTRINGS) {
      CString s;
      GetLBText(item, s);
      text = static_cast<const char*>(s);
    } else if (lpDrawItemStruct->itemData) {
      text = reinterpret_cast<const char*>(lpDrawItemStruct->itemData);
    }
  }
  // The DC belongs to the caller, so its font and both colours are saved and put back at the end.
  CFont* oldFont = m_comboFont.GetSafeHandle() ? dc->SelectObject(&m_comboFont) : nullptr;
  const COLORREF oldText = dc->GetTextColor(), oldBk = dc->GetBkColor();
  CRect r(lpDrawItemStruct->rcItem);
  const COLORREF fill = (lpDrawItemStruct->itemState & ODS_SELECTED) ? m_selectedColor : m_bkColor;
  dc->FillSolidRect(&r, fill);
  dc->SetBkColor(fill);
  dc->SetTextColor(m_textColor);
  dc->DrawText(text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBk);
  if (oldFont) dc->SelectObject(oldFont);
}

void ZRMFC_CVarnComboBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  // The item -1 is the selection field and not a row of the list; its height is left as it came
  // in.
  if (static_cast<int>(lpMeasureItemStruct->itemID) == -1 || !m_hWnd) return;
  CClientDC dc(this);
  CFont* old = m_comboFont.GetSafeHandle() ? dc.SelectObject(&m_comboFont) : nullptr;
  // The string serves only to get the line height of the font; its width is not used.
  const CSize size = dc.GetTextExtent("Sample", 6);
  if (old) dc.SelectObject(old);
  lpMeasureItemStruct->itemHeight = static_cast<UINT>(size.cy);
}

HBRUSH ZRMFC_CVarnComboBox::CtlColor(CDC* pDC, UINT) {
  pDC->SetTextColor(m_textColor);
  pDC->SetBkColor(m_bkColor);
  // The brush stays the property of this control and has to live as long as the window paints with
  // it, which is why it is a member.
  return static_cast<HBRUSH>(m_bkBrush.GetSafeHandle());
}

void ZRMFC_CVarnComboBox::OnLButtonDown(UINT nFlags, CPoint point) {
  ::ReleaseCapture();
  m_tooltip.o_Hide();
  CComboBox::OnLButtonDown(nFlags, point);
}

void ZRMFC_CVarnComboBox::OnMouseMove(UINT nFlags, CPoint point) {
  if (!TrackMouse(this, m_tooltip, m_tooltipText, point)) return;
  CComboBox::OnMouseMove(nFlags, point);
}

// ---- ZRMFC_VarnListIcones ----------------------------------------------------------

IMPLEMENT_DYNAMIC(ZRMFC_VarnListIcones, CListBox)

ZRMFC_VarnListIcones::ZRMFC_VarnListIcones() : ZRMFC_VarnListIcones(ZRMFC_FontDesc{}) {}

ZRMFC_VarnListIcones::ZRMFC_VarnListIcones(const ZRMFC_FontDesc& font)
    : ZRMFC_ToolbarControl(ZRMFC_KIND_LISTICONES, font), m_idTmp(-1) {}

ZRMFC_VarnListIcones::~ZRMFC_VarnListIcones() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// This list has no texts of its own, so the language table is ignored.
bool ZRMFC_VarnListIcones::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                               const ZRMFC_ConfigLangTagXml&) {
  if (!IsElement(element)) return false;
  return ZRMFC_ControlBase::o_bSerializeFromXml(element, ids, "ListIconesID", "ListIcones");
}

bool ZRMFC_VarnListIcones::o_Create(HWND parent) {
  // Unlike the other controls, the list accepts a parent that is not a toolbar; it is then created
  // but entered in no registry.
  ZRMFC_CVarnToolBar* toolbar = ToolbarFromHandle(parent);
  if (!parent || m_id == -1) return false;
  if (!Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY, m_rect,
              CWnd::FromHandle(parent), static_cast<UINT>(m_id)))
    return false;
  ShowWindow(SW_SHOW);
  if (toolbar) toolbar->AddButtonCtrl(m_id, this);
  return true;
}

void ZRMFC_VarnListIcones::o_UpdateDisplayRect() {
  if (!m_hWnd || !m_parent) return;
  m_rect = m_parent->o_GetCellRect(m_row, m_column, m_colSpan, m_rowSpan);
  // Rows are as high as the list is wide, so that they come out square, up to the 255 pixels a
  // list box row can have: a width of 80 gives 80, a width of 400 gives 255.
  const int height = std::min(RectWidth(m_rect), 255);
  for (int i = 0; i < GetCount(); ++i) SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(i), height);
  MoveTo(this, m_rect);
}

void ZRMFC_VarnListIcones::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  lpMeasureItemStruct->itemHeight = static_cast<UINT>(RectWidth(m_rect));
}

// Lets callers empty the list before its window exists, when the base class would send a message
// to no window.
void ZRMFC_VarnListIcones::ResetContent() {
  if (m_hWnd) CListBox::ResetContent();
}

void ZRMFC_VarnListIcones::o_Show() {
  if (m_hWnd) ShowWindow(SW_SHOW);
}

void ZRMFC_VarnListIcones::o_Hide() {
  if (m_hWnd) ShowWindow(SW_HIDE);
}

// ---- ZRMFC_CVARNSlider -------------------------------------------------------------

IMPLEMENT_DYNAMIC(ZRMFC_CVARNSlider, CSliderCtrl)

BEGIN_MESSAGE_MAP(ZRMFC_CVARNSlider, CSliderCtrl)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

ZRMFC_CVARNSlider::ZRMFC_CVARNSlider() : ZRMFC_CVARNSlider(ZRMFC_FontDesc{}) {}

ZRMFC_CVARNSlider::ZRMFC_CVARNSlider(const ZRMFC_FontDesc& font)
    : ZRMFC_ToolbarControl(ZRMFC_KIND_SLIDER, font),
      m_bkColor(ButtonFace()),
      m_hasBkColor(false),
      m_rangeMin(1),
      m_rangeMax(10),
      m_ticFreq(1),
      m_lineSize(1),
      m_pageSize(1) {}

ZRMFC_CVARNSlider::~ZRMFC_CVARNSlider() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

bool ZRMFC_CVARNSlider::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                            const ZRMFC_ConfigLangTagXml&) {
  // The same defaults as in the constructor, so a slider that is read again starts afresh.
  m_rangeMin = 1;
  m_rangeMax = 10;
  m_ticFreq = m_lineSize = m_pageSize = 1;
  if (!IsElement(element)) return false;
  // All five attributes are required, and the first one missing fails the control before its
  // identifier and cell are read.
  if (!ReadInt(element, "RangeMin", m_rangeMin) || !ReadInt(element, "RangeMax", m_rangeMax) ||
      !ReadInt(element, "TicFreq", m_ticFreq) || !ReadInt(element, "LineSize", m_lineSize) ||
      !ReadInt(element, "PageSize", m_pageSize))
    return false;
  return ZRMFC_ControlBase::o_bSerializeFromXml(element, ids, "SliderID", "Slider");
}

bool ZRMFC_CVARNSlider::o_Create(HWND parent) {
  ZRMFC_CVarnToolBar* toolbar = ToolbarFromHandle(parent);
  if (!toolbar || m_id == -1) return false;
  // Created without WS_VISIBLE and shown after range, tick, line and page sizes are set, so that
  // it does not first appear with the control's own defaults.
  if (!Create(WS_CHILD | WS_TABSTOP | TBS_NOTICKS | TBS_HORZ, m_rect, toolbar, static_cast<UINT>(m_id))) return false;
  SetRange(m_rangeMin, m_rangeMax, FALSE);
  SetTicFreq(m_ticFreq);
  SetLineSize(m_lineSize);
  SetPageSize(m_pageSize);
  ShowWindow(SW_SHOW);
  toolbar->AddButtonCtrl(m_id, this);
  // The background is resolved with the window in place and turned into the brush CtlColor hands
  // out. The old brush is deleted first, since the object can hold only one handle.
  m_bkColor = o_GetColor();
  m_bkBrush.DeleteObject();
  m_bkBrush.CreateSolidBrush(m_bkColor);
  return true;
}

COLORREF ZRMFC_CVARNSlider::o_GetColor() const { return Background(m_hasBkColor, m_bkColor, *this); }

void ZRMFC_CVARNSlider::o_UpdateDisplayRect() {
  if (!m_parent) return;
  m_rect = m_parent->o_GetCellRect(m_row, m_column, m_colSpan, m_rowSpan);
  MoveTo(this, m_rect);
}

void ZRMFC_CVARNSlider::o_Show() {
  if (m_hWnd) ShowWindow(SW_SHOW);
}

void ZRMFC_CVARNSlider::o_Hide() {
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void ZRMFC_CVARNSlider::OnMouseMove(UINT nFlags, CPoint point) { CSliderCtrl::OnMouseMove(nFlags, point); }

void ZRMFC_CVARNSlider::OnLButtonDown(UINT nFlags, CPoint point) {
  // Holding the capture during a drag makes sure the button release reaches the slider even when
  // the mouse has left it.
  SetCapture();
  CSliderCtrl::OnLButtonDown(nFlags, point);
}

void ZRMFC_CVARNSlider::OnLButtonUp(UINT nFlags, CPoint point) {
  CSliderCtrl::OnLButtonUp(nFlags, point);
  // The base class handles the release first and may already have given the capture up, so it is
  // let go only if this window still holds it.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

HBRUSH ZRMFC_CVARNSlider::CtlColor(CDC*, UINT) { return static_cast<HBRUSH>(m_bkBrush.GetSafeHandle()); }

// ---- ZRMFC_CVarnStaticText ---------------------------------------------------------

IMPLEMENT_DYNAMIC(ZRMFC_CVarnStaticText, CStatic)

BEGIN_MESSAGE_MAP(ZRMFC_CVarnStaticText, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

ZRMFC_CVarnStaticText::ZRMFC_CVarnStaticText() : ZRMFC_CVarnStaticText(ZRMFC_FontDesc{12, "Arial"}) {}

ZRMFC_CVarnStaticText::ZRMFC_CVarnStaticText(const ZRMFC_FontDesc& font)
    : ZRMFC_ToolbarControl(ZRMFC_KIND_STATICTEXT, font),
      m_textWidth(0),
      m_hasBkColor(false),
      m_hasTextColor(false),
      m_bkColor(ButtonFace()),
      m_textColor(RGB(255, 255, 255)),
      m_suffix(false) {}

ZRMFC_CVarnStaticText::~ZRMFC_CVarnStaticText() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// A suffix value of 1 puts the caption behind the variable text. It may stand on the InnerText
// element or on the entry itself, and either place is enough. Without an entry for the name
// nothing changes.
bool ZRMFC_CVarnStaticText::ReadLanguage(const ZRMFC_ConfigLangTagXml& lang) {
  if (XML::DOMNode* entry = lang.o_GetNode("StaticTextLang", "StaticText", m_name)) {
    ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(entry, "InnerText", m_innerText);
    if (XML::DOMElement* inner = FirstInSubtree(entry, "InnerText")) {
      int suffix = 0;
      if (ReadInt(inner, "Suffix", suffix) && suffix == 1) m_suffix = true;
    }
    int suffix = 0;
    if (ReadInt(entry, "Suffix", suffix) && suffix == 1) m_suffix = true;
  }
  return true;
}

bool ZRMFC_CVarnStaticText::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                                const ZRMFC_ConfigLangTagXml& lang) {
  m_innerText.clear();
  m_suffix = false;
  if (!IsElement(element)) return false;
  if (!ZRMFC_ControlBase::o_bSerializeFromXml(element, ids, "StaticTextID", "StaticText")) return false;
  return ReadLanguage(lang);
}

bool ZRMFC_CVarnStaticText::o_Create(HWND parent) {
  if (!parent) return false;
  // A parent that is not a toolbar is accepted as well; the registration further down is then
  // skipped.
  CWnd* parentWnd = CWnd::FromHandle(parent);
  if (!Create(ZRMFC_ToNarrow(o_ComposeText(m_dynamicText)).c_str(), WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE | SS_CENTER,
              m_rect, parentWnd, static_cast<UINT>(m_id)))
    return false;
  o_UpdateFont();
  if (ZRMFC_CVarnToolBar* toolbar = ToolbarFromHandle(parent)) toolbar->AddButtonCtrl(m_id, this);
  m_bkColor = o_GetColor();
  // The resolved colour is marked as the control's own, so that CtlColor applies it; from here on
  // the toolbar's text colour is no longer asked for.
  m_textColor = o_GetColorText();
  m_hasTextColor = true;
  m_bkBrush.DeleteObject();
  m_bkBrush.CreateSolidBrush(m_bkColor);
  return true;
}

void ZRMFC_CVarnStaticText::o_UpdateFont() {
  if (m_hWnd && MakeFont(m_textFont, m_font.size, m_font.faceName)) SetFont(&m_textFont, TRUE);
  // The width covers caption and variable text together, since o_UpdateAlign decides for the line
  // as a whole.
  m_textWidth = TextWidth(m_innerText + m_dynamicText, m_font.size, m_font.faceName);
}

std::wstring ZRMFC_CVarnStaticText::o_ComposeText(const std::wstring& dynamicText) const {
  // With the caption " mm", the text "12" and the suffix set, the result is "12 mm"; with the
  // caption "Zoom " and no suffix it is "Zoom 12".
  return m_suffix ? dynamicText + m_innerText : m_innerText + dynamicText;
}

// The text is stored and measured even without a window, and o_Create then shows it. With a
// window, the shown text is replaced only when it differs, which spares a repaint for a value sent
// again and again.
void ZRMFC_CVarnStaticText::o_SetText(const std::wstring& text) {
  m_dynamicText = text;
  m_textWidth = TextWidth(m_innerText + m_dynamicText, m_font.size, m_font.faceName);
  o_UpdateAlign();
  if (!m_hWnd) return;
  const std::string shown = ZRMFC_ToNarrow(o_ComposeText(m_dynamicText));
  CString current;
  GetWindowText(current);
  if (shown != static_cast<const char*>(current)) SetWindowText(shown.c_str());
}

void ZRMFC_CVarnStaticText::o_UpdateAlign() {
  // A rectangle without width means that no layout has taken place yet, and there is nothing to
  // compare the text with.
  if (!m_hWnd || RectWidth(m_rect) == 0) return;
  // Centred only when the text fits with a pixel to spare: a text 50 wide needs 51. Taking
  // SS_CENTER away leaves the default left alignment, which keeps the beginning visible.
  if (RectWidth(m_rect) >= m_textWidth + 1)
    ModifyStyle(0, SS_CENTER);
  else
    ModifyStyle(SS_CENTER, 0);
}

void ZRMFC_CVarnStaticText::o_UpdateDisplayRect() {
  if (!m_parent) return;
  // The rectangle is stored before the alignment is updated, because o_UpdateAlign reads it.
  m_rect = m_parent->o_GetCellRect(m_row, m_column, m_colSpan, m_rowSpan);
  o_UpdateAlign();
  MoveTo(this, m_rect);
}

bool ZRMFC_CVarnStaticText::o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) {
  if (ReadLanguage(lang)) o_UpdateFont();
  // Setting the same variable text again joins it with the new caption and brings width, alignment
  // and window up to date.
  o_SetText(m_dynamicText);
  return true;
}

void ZRMFC_CVarnStaticText::o_Show() {
  if (m_hWnd) ShowWindow(SW_SHOW);
}

void ZRMFC_CVarnStaticText::o_Hide() {
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void ZRMFC_CVarnStaticText::o_SetBkColor(COLORREF colour) {
  m_bkColor = colour;
  m_hasBkColor = true;
}
void ZRMFC_CVarnStaticText::o_SetTextColor(COLORREF colour) {
  m_textColor = colour;
  m_hasTextColor = true;
}
void ZRMFC_CVarnStaticText::o_SetSizeFont(int size) {
  m_font.size = size;
  o_UpdateFont();
}
COLORREF ZRMFC_CVarnStaticText::o_GetColor() const { return Background(m_hasBkColor, m_bkColor, *this); }
COLORREF ZRMFC_CVarnStaticText::o_GetColorText() const { return TextColour(m_hasTextColor, m_textColor, this); }

HBRUSH ZRMFC_CVarnStaticText::CtlColor(CDC* pDC, UINT) {
  // Without a colour of its own the control keeps the text colour already set in the DC.
  if (m_hasTextColor) pDC->SetTextColor(m_textColor);
  pDC->SetBkColor(m_bkColor);
  return static_cast<HBRUSH>(m_bkBrush.GetSafeHandle());
}

// ---- ZRMFC_StaticPicture -----------------------------------------------------------

IMPLEMENT_DYNAMIC(ZRMFC_StaticPicture, CWnd)

BEGIN_MESSAGE_MAP(ZRMFC_StaticPicture, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

ZRMFC_StaticPicture::ZRMFC_StaticPicture() : m_bkColor(0), m_hasBkColor(false), m_idRc(-1), m_rcType("PNG") {
  m_rect = RECT{-10, -10, 1, 1};
  m_name = "default name";
}

ZRMFC_StaticPicture::~ZRMFC_StaticPicture() = default;

// Has to be called before the first successful paint, because o_CreatePipeline mixes the colour
// into the picture and later paints reuse the result.
void ZRMFC_StaticPicture::o_SetBkColor(COLORREF colour) {
  m_bkColor = colour;
  m_hasBkColor = true;
}

// Takes the client area as the rectangle to paint, so it starts at 0, 0; OnPaint scales the
// picture to its width and height.
void ZRMFC_StaticPicture::o_UpdateRectInterne() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_rect = client;
}

TI_Raster* ZRMFC_StaticPicture::o_GetRasterNorm() {
  // The picture is loaded at the first request and kept. A failed load leaves the pointer null, so
  // the next call tries again.
  if (!m_rasterNorm)
    m_rasterNorm.reset(ZRMFC_ButtonRcManager::o_GetTI_RasterFromPngRessource(m_rcType.c_str(), m_idRc));
  return m_rasterNorm.get();
}

COLORREF ZRMFC_StaticPicture::o_GetColor() const { return Background(m_hasBkColor, m_bkColor, *this); }

// Builds what OnPaint needs once and keeps it. When the picture cannot be loaded it returns false
// before m_pipeline is set, so OnPaint fills the background and tries again at the next paint.
bool ZRMFC_StaticPicture::o_CreatePipeline() {
  TI_Raster* norm = o_GetRasterNorm();
  if (!norm) return false;
  m_pipeline = std::make_unique<RPL_Pipeline>();
  // The picture over the background: its transparency shows the background colour.
  m_rasterComposed = std::make_unique<TI_Raster>();
  m_rasterComposed->width = norm->width;
  m_rasterComposed->height = norm->height;
  m_rasterComposed->bitsPerPixel = 32;
  m_rasterComposed->interleaved = true;
  m_rasterComposed->Allocate();
  const COLORREF bk = o_GetColor();
  auto* bytes = static_cast<unsigned char*>(m_rasterComposed->data);
  for (int y = 0; y < m_rasterComposed->height; ++y) {
    // Rows are found through the line size of each raster and not through 4 * width, because the
    // two rasters may pad their lines differently.
    unsigned char* row = bytes + static_cast<size_t>(y) * m_rasterComposed->GetLineBytes();
    const auto* src = static_cast<const unsigned char*>(norm->data) + static_cast<size_t>(y) * norm->GetLineBytes();
    for (int x = 0; x < m_rasterComposed->width; ++x) {
      const unsigned a = src[4 * x + 3];
      // The background is laid out blue, green, red, the byte order in which the pixels are
      // combined; the fourth byte of a source pixel is its alpha.
      const unsigned back[3] = {GetBValue(bk), GetGValue(bk), GetRValue(bk)};
      // Alpha 0 gives the background and 255 the picture. In between, a source of 200 with alpha
      // 128 over 100 gives (200 * 128 + 100 * 127) / 255 = 150.
      for (int c = 0; c < 3; ++c) row[4 * x + c] = static_cast<unsigned char>((src[4 * x + c] * a + back[c] * (255 - a)) / 255);
      row[4 * x + 3] = 255;
    }
  }
  auto* source = new RPL_2DSource(nullptr);
  // The source is handed a bare pointer, so the raster is kept in a member alongside the pipeline.
  source->SetOutRaster(0, m_rasterComposed.get());
  auto* zoom = new RPL_ZoomPan(source);
  zoom->GetZoomParams()->SetStretchToOutput(true);
  // The stage is remembered because each paint passes it to the renderer along with the pipeline.
  // The chain runs from the source through the zoom and this stage to the final blit.
  m_geStage = new RPL_GE(zoom);
  auto* blt = new RPL_Blt(m_geStage);
  m_pipeline->AddAllPreviousStages(blt, nullptr);
  return true;
}

void ZRMFC_StaticPicture::OnPaint() {
  CPaintDC dc(this);
  if (!m_pipeline && !o_CreatePipeline()) {
    dc.FillSolidRect(&m_rect, o_GetColor());
    return;
  }
  ZRMFC_RenderToDC(*m_pipeline, m_geStage, &dc, RectWidth(m_rect), RectHeight(m_rect));
}

// The picture or the fill covers the client area in OnPaint, so erasing first would only flicker.
BOOL ZRMFC_StaticPicture::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- the creators of the layout's control kinds ------------------------------------

namespace {
// Gives the classes a common creator signature; the kind is ignored because T already settles it.
template <class T>
ZRMFC_ToolbarControl* Make(ZRMFC_eControlKind, const ZRMFC_FontDesc& font) {
  return new T(font);
}
// Indexed by ZRMFC_eControlKind, so the order here has to follow the enumeration; a new kind needs
// its entry at the matching place.
const ZRMFC_ControlFactory::Creator kWindowed[ZRMFC_KIND_COUNT] = {
    &Make<ZRMFC_VARNButton>,    &Make<ZRMFC_CVARNSlider>,     &Make<ZRMFC_CVARNButtonText>,
    &Make<ZRMFC_CVarnComboBox>, &Make<ZRMFC_CVarnStaticText>, &Make<ZRMFC_VarnListIcones>};
}  // namespace

// Remembers the creator of each kind before replacing it. The factory is shared state, so the
// replacement holds for whatever is created through it while the object lives.
ZRMFC_WindowedControlsScope::ZRMFC_WindowedControlsScope() {
  for (int k = 0; k < ZRMFC_KIND_COUNT; ++k) {
    const auto kind = static_cast<ZRMFC_eControlKind>(k);
    m_previous[k] = ZRMFC_ControlFactory::GetCreator(kind);
    ZRMFC_ControlFactory::SetCreator(kind, kWindowed[k]);
  }
}

// Puts the remembered creators back, also when the scope is left early. Nested scopes undo
// themselves in reverse order, so the outer one finds what it had set.
ZRMFC_WindowedControlsScope::~ZRMFC_WindowedControlsScope() {
  for (int k = 0; k < ZRMFC_KIND_COUNT; ++k)
    ZRMFC_ControlFactory::SetCreator(static_cast<ZRMFC_eControlKind>(k), m_previous[k]);
}
