/*
 * Lets the user edit the properties of an annotation in a dialog whose controls depend on the
 * validity bits of those properties, and asks for a name in a second, simpler dialog. Work is done
 * on a copy: the handlers change m_properties, painting previews it, and the element is written
 * back when the dialog ends with OK. The property controls are created at run time and stacked in
 * rows from the template's OK button downwards. Both dialogs find their templates by making the
 * library's module the resource source while they run.
 */
#include <widgetkit/ZRMFC_GE_InteractivePropertyDlg.h>
#include <widgetkit/ZRMFC_DDX.h>
#include <widgetkit/ZRMFC_Graphics.h>
#include <widgetkit/ZRMFC_XPButton.h>

#include "SkinDraw.h"
#include "ZRMFC_DialogsIds.h"

#include <mfc/ModuleState.h>
#include <mfcui/WindowDC.h>
#include <shapekit/GE_Interactive.h>
#include <user/commdlg.h>

#include <libintl.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr int kArrowTypeId = 100, kTextId = 101, kFontId = 102, kColorId = 103, kArrowSizeId = 104;

// Makes the library's module the first place to look for resources while alive.
class LibraryResources {
 public:
  // With no module of that name loaded, the current handle stays in use; the destructor restores
  // the previous one in either case.
  LibraryResources() : m_previous(AfxGetResourceHandle()) {
    if (HMODULE module = GetModuleHandleA("widgetkit")) AfxSetResourceHandle(module);
  }
  ~LibraryResources() { AfxSetResourceHandle(m_previous); }

 private:
  HINSTANCE m_previous;
};
}  // namespace

BEGIN_MESSAGE_MAP(ZRMFC_GE_InteractivePropertyDlg, ZRMFC_Dialog)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_CBN_SELCHANGE(kArrowTypeId, OnArrowType)
ON_BN_CLICKED(kFontId, OnBnClickedFont)
ON_BN_CLICKED(kColorId, OnBnClickedColor)
ON_EN_KILLFOCUS(kTextId, OnEditKillFocus)
ON_EN_CHANGE(kTextId, OnEditChange)
ON_CBN_SELCHANGE(kArrowSizeId, OnArrowSize)
END_MESSAGE_MAP()

ZRMFC_GE_InteractivePropertyDlg::ZRMFC_GE_InteractivePropertyDlg(const GE_InteractiveProperties& properties,
                                                                 CWnd* pParent)
    : ZRMFC_Dialog(IDD_GE_PROPERTIES, pParent), m_setAsDefault(false), m_anchor{0, 0}, m_properties(properties) {}

ZRMFC_GE_InteractivePropertyDlg::~ZRMFC_GE_InteractivePropertyDlg() = default;

void ZRMFC_GE_InteractivePropertyDlg::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_GE_SETDEFAULT, m_setAsDefault);
}

// Returns true only after OK. A null element, a validity of 0 or a cancelled dialog leaves the
// element untouched and gives false.
bool ZRMFC_GE_InteractivePropertyDlg::DisplayAnotationProperty(GE_Interactive* element, POINT point) {
  if (!element) return false;
  GE_InteractiveProperties properties = element->GetProperties();
  if (properties.m_validity == 0) return false;  // nothing to edit
  LibraryResources resources;
  ZRMFC_GE_InteractivePropertyDlg dlg(properties, nullptr);
  dlg.InitPosition(point);
  if (dlg.DoModal() != IDOK) return false;
  properties = dlg.GetProperties();
  element->SetProperties(properties);
  if (dlg.GetSetAsDefault())
    FWK::Singleton<GE_InteractivePropertiesLibrary>::instance().SetDefaultProperties(*element, properties);
  return true;
}

BOOL ZRMFC_GE_InteractivePropertyDlg::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  RECT client;
  GetClientRect(&client);
  int W = client.right;
  RECT ok;
  GetDlgItem(IDOK)->GetWindowRect(&ok);
  ScreenToClient(&ok);
  const int w = ok.right - ok.left, h = ok.bottom - ok.top;
  const int row = 2 * GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYVSCROLL) + 14;
  // The rows start where the template put the OK button; y moves down as rows are added, and the
  // button itself is moved below them at the end.
  int y = ok.top;
  CFont* font = GetFont();
  const int valid = m_properties.m_validity;
  CWnd* colorButton = nullptr;
  if (valid & GE_InteractiveProperties::VALID_PEN) {
    auto button = std::make_unique<ZRMFC_XPButton>();
    button->Create(dgettext("KoltOXU", "color"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                   RECT{10, y, 10 + w, y + h}, this, kColorId);
    button->SetFont(font);
    W = std::max(W, 10 + w + 10);
    // The raw pointer stays valid after the move into m_controls, because moving a unique_ptr
    // doesn't move the control.
    colorButton = button.get();
    m_controls.push_back(std::move(button));
  }
  if (valid & GE_InteractiveProperties::VALID_ARROW) {
    // Beside the colour button the combo leaves a gap of 10: with w = 75 the button ends at 85 and
    // the combo spans 95 to 185. Alone it spans 10 to 100.
    const int right = colorButton ? w + 110 : 100;
    auto combo = std::make_unique<CComboBox>();
    combo->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, RECT{right - 90, y, right, y + 100},
                  this, kArrowTypeId);
    combo->SetFont(font);
    for (const char* s : {"Simple", "Simple Fill", "Extra"}) combo->AddString(s);
    // The enum value serves as the list index, so the strings above have to stay in the enum's
    // order.
    combo->SetCurSel(std::clamp(static_cast<int>(m_properties.m_arrowType), 0, 2));
    W = std::max(W, right + 10);
    m_controls.push_back(std::move(combo));
  }
  // The colour button and the arrow type share a row, so y advances once for either or both.
  if (colorButton || (valid & GE_InteractiveProperties::VALID_ARROW)) y += row;
  if (valid & GE_InteractiveProperties::VALID_ARROW) {
    auto sizes = std::make_unique<CComboBox>();
    sizes->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, RECT{10, y, 100, y + 100}, this,
                  kArrowSizeId);
    sizes->SetFont(font);
    for (const char* s : {"1", "2", "3"}) sizes->AddString(s);
    // Sizes start at 1 and list indexes at 0: size 3 selects index 2, and 0 or less selects the
    // first entry.
    sizes->SetCurSel(std::clamp(m_properties.m_size - 1, 0, 2));
    m_controls.push_back(std::move(sizes));
    y += row;
  }
  ZRMFC_Edit* edit = nullptr;
  if (valid & GE_InteractiveProperties::VALID_TEXT) {
    // The edit's width is taken from W, so W has to reach its final value before the edit is
    // created.
    W = std::max(W, 430);
    auto text = std::make_unique<ZRMFC_Edit>();
    text->CreateEx(WS_EX_STATICEDGE, "Edit", "",
                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_UPPERCASE,
                   RECT{10, y, W - 10, y + 300}, this, kTextId);
    text->SetWindowText(m_properties.m_text.c_str());
    MSG ctrlReturn{};
    // Ctrl+Enter in the edit then reaches the dialog as the command an OK click sends; plain Enter
    // starts a new line because of ES_WANTRETURN.
    ctrlReturn.message = WM_COMMAND;
    ctrlReturn.wParam = IDOK;
    ctrlReturn.lParam = 0;
    text->AvertiseByMessageCtrlReturn(ctrlReturn);
    edit = text.get();
    m_controls.push_back(std::move(text));
    y += 300 + 14;
  }
  if (valid & GE_InteractiveProperties::VALID_FONT) {
    auto button = std::make_unique<ZRMFC_XPButton>();
    button->Create("Font", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, RECT{10, y, 10 + w, y + h}, this,
                   kFontId);
    button->SetFont(font);
    m_controls.push_back(std::move(button));
    UpdateEditWithProperty();
    y += h + 14;
  }
  // The window: client W x (y + h + 14), near the anchor point when there is one.
  RECT wr, cr;
  GetWindowRect(&wr);
  GetClientRect(&cr);
  const int width = W + (wr.right - wr.left) - cr.right;
  const int height = y + h + 14 + (wr.bottom - wr.top) - cr.bottom;
  if (m_anchor.x != 0 || m_anchor.y != 0) {
    int x = m_anchor.x + 15, top = m_anchor.y + 15;
    RECT bounds;
    if (CWnd* parent = GetParent())
      parent->GetWindowRect(&bounds);
    else
      CWnd::GetDesktopWindow()->GetWindowRect(&bounds);
    // Past the lower bound, the window flips above the anchor: anchor y 900 and height 300 with a
    // bottom of 1080 give 915, then 585, so it ends at 885, 15 above the anchor.
    if (top + height > bounds.bottom) top = top - height - 30;
    if (x + width > bounds.right) x = bounds.right - width;
    SetWindowPos(nullptr, x, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The bottom row: check box, OK and Cancel.
  GetDlgItem(IDC_GE_SETDEFAULT)->MoveWindow(10, y, W - 2 * w - 40, h);
  GetDlgItem(IDOK)->MoveWindow(W - 2 * w - 20, y, w, h);
  GetDlgItem(IDCANCEL)->MoveWindow(W - w - 10, y, w, h);
  if (edit) {
    edit->SetFocus();
    edit->SetSel(0, -1);
    // FALSE keeps the focus just set; TRUE would let the dialog manager set its own default.
    return FALSE;
  }
  return TRUE;
}

// Builds the edit's font from the properties; with no text edit there's nothing to do. The style
// bits are 1 underline, 2 bold, 4 italic and 8 strikeout, and OnBnClickedFont() must use the same
// ones.
void ZRMFC_GE_InteractivePropertyDlg::UpdateEditWithProperty() {
  CWnd* edit = GetDlgItem(kTextId);
  if (!edit) return;
  const FWK::GFont& f = m_properties.m_font;
  const unsigned style = f.GetStyle();
  m_editFont.DeleteObject();
  m_editFont.CreateFont(static_cast<int>(f.GetSize()), 0, 0, 0, (style & 2) ? FW_BOLD : FW_NORMAL, (style & 4) ? 1 : 0,
                        (style & 1) ? 1 : 0, (style & 8) ? 1 : 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, FF_SWISS, f.GetFaceName());
  edit->SetFont(&m_editFont);
}

// The text edit is drawn in the properties' font colour on black, so a new colour appears at its
// next repaint.
HBRUSH ZRMFC_GE_InteractivePropertyDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (pWnd && pWnd->GetDlgCtrlID() == kTextId) {
    pDC->SetTextColor(m_properties.m_font.GetColor());
    pDC->SetBkColor(RGB(0, 0, 0));
    return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  }
  return ZRMFC_Dialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void ZRMFC_GE_InteractivePropertyDlg::OnPaint() {
  CPaintDC dc(this);
  const int valid = m_properties.m_validity;
  if (valid & GE_InteractiveProperties::VALID_ARROW) {
    CWnd* combo = GetDlgItem(kArrowTypeId);
    if (!combo) return;
    RECT r;
    combo->GetWindowRect(&r);
    ScreenToClient(&r);
    // The combo box's closed height: its edit part.
    const int mid = r.top + static_cast<int>(combo->SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1))) / 2 + 3;
    FWK::GPen pen;
    pen.SetColor((valid & GE_InteractiveProperties::VALID_FONT) ? m_properties.m_font.GetColor()
                                                                  : m_properties.m_pen.GetColor());
    pen.SetSize(1);
    ZRMFC_Graphics graphics(&dc);
    // The line begins 20 right of the combo and ends at the combo's width less 10 beyond it: a
    // combo from 95 to 185 gives 205 to 265.
    graphics.DrawArrow(r.right + 20, mid, 2 * r.right - r.left - 10, mid, m_properties.m_arrowType, 10.f, &pen);
  } else if (valid & GE_InteractiveProperties::VALID_PEN) {
    CWnd* button = GetDlgItem(kColorId);
    if (!button) return;
    RECT b, client;
    button->GetWindowRect(&b);
    ScreenToClient(&b);
    GetClientRect(&client);
    RECT box{b.right + 10, b.top, client.right - 10, b.bottom};
    dc.FillSolidRect(&box, RGB(0, 0, 0));
    skin::Draw3dRect(&dc, box, skin::App("c3DDkShadow"), skin::App("c3DLight"));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_properties.m_pen.GetColor());
    CFont* old = dc.SelectObject(GetFont());
    dc.DrawText(dgettext("KoltOXU", "text"), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(old);
  }
}

void ZRMFC_GE_InteractivePropertyDlg::OnArrowType() {
  UpdateData(TRUE);
  auto* combo = static_cast<CComboBox*>(GetDlgItem(kArrowTypeId));
  CString text;
  if (combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), text);
  const std::string s = text.GetString();
  // These strings must match the entries added in OnInitDialog(); with no match or no selection
  // the arrow type stays as it was.
  if (s == "Simple") m_properties.m_arrowType = FWK::SIMPLE;
  if (s == "Simple Fill") m_properties.m_arrowType = FWK::SIMPLE_FILLED;
  if (s == "Extra") m_properties.m_arrowType = FWK::FULL;
  Invalidate();
}

void ZRMFC_GE_InteractivePropertyDlg::OnArrowSize() {
  UpdateData(TRUE);
  auto* combo = static_cast<CComboBox*>(GetDlgItem(kArrowSizeId));
  CString text;
  if (combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), text);
  m_properties.m_size = std::atoi(text.GetString());
  Invalidate();
}

void ZRMFC_GE_InteractivePropertyDlg::OnBnClickedFont() {
  FWK::GFont& f = m_properties.m_font;
  LOGFONTA lf{};
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  // Converts points to pixels: 12 at 96 dpi gives 12 * 96 / 72 = 16.
  lf.lfHeight = static_cast<LONG>(f.GetSize()) * dpi / 72;
  // Copies one byte less than the buffer holds; the zeroed structure supplies the terminator for a
  // long name.
  std::strncpy(lf.lfFaceName, f.GetFaceName(), sizeof(lf.lfFaceName) - 1);
  lf.lfItalic = (f.GetStyle() & 4) ? 1 : 0;
  lf.lfWeight = (f.GetStyle() & 2) ? FW_BOLD : FW_NORMAL;
  lf.lfStrikeOut = (f.GetStyle() & 8) ? 1 : 0;
  lf.lfUnderline = (f.GetStyle() & 1) ? 1 : 0;
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof(cf);
  cf.hwndOwner = m_hWnd;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_SCRIPTSONLY | CF_INITTOLOGFONTSTRUCT;
  cf.rgbColors = f.GetColor();
  if (!ChooseFontA(&cf)) return;
  f.SetFaceName(lf.lfFaceName);
  // iPointSize is in tenths of a point: 120 becomes 12.
  f.SetSize(static_cast<unsigned>(cf.iPointSize / 10));
  unsigned style = 0;
  // Bold is set for a weight of exactly FW_BOLD; other weights are stored as normal.
  if (lf.lfWeight == FW_BOLD) style |= 2;
  if (lf.lfUnderline) style |= 1;
  if (lf.lfStrikeOut) style |= 8;
  if (lf.lfItalic) style |= 4;
  f.SetStyle(style);
  f.SetColor(cf.rgbColors);
  UpdateEditWithProperty();
  Invalidate();
}

void ZRMFC_GE_InteractivePropertyDlg::OnBnClickedColor() {
  // Static, so the custom colours picked in the chooser survive from one call to the next.
  static COLORREF custom[16] = {0};
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = m_hWnd;
  cc.rgbResult = m_properties.m_pen.GetColor();
  cc.lpCustColors = custom;
  cc.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (!ChooseColorA(&cc)) return;
  m_properties.m_pen.SetColor(cc.rgbResult);
  // Pen and font share the colour: OnPaint() draws the arrow with the font's colour when
  // VALID_FONT is set and with the pen's otherwise, and the text edit uses the font's.
  m_properties.m_font.SetColor(cc.rgbResult);
  Invalidate();
}

// The typed text enters m_properties here, when the focus leaves the edit.
void ZRMFC_GE_InteractivePropertyDlg::OnEditKillFocus() {
  CString text;
  GetDlgItem(kTextId)->GetWindowText(text);
  m_properties.m_text = text.GetString();
}

void ZRMFC_GE_InteractivePropertyDlg::OnEditChange() { GetDlgItem(kTextId)->Invalidate(); }

// ---- name dialog ---------------------------------------------------------------------
ZRMFC_NameDialog::ZRMFC_NameDialog() : ZRMFC_NameDialog("", "", nullptr) {}
ZRMFC_NameDialog::ZRMFC_NameDialog(const std::string& title, const std::string& value, CWnd* pParent)
    : ZRMFC_Dialog(IDD_NAME_DIALOG, pParent), m_value(value), m_title(title) {}

INT_PTR ZRMFC_NameDialog::DoModal() {
  // Has to live through the whole modal call, since the template is loaded inside it.
  LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

void ZRMFC_NameDialog::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_NAME_VALUE, m_value);
}

BOOL ZRMFC_NameDialog::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  SetWindowText(m_title.c_str());  // the caller's title, not translated
  auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_NAME_VALUE));
  edit->SetFocus();
  // Limits typing to 255 characters; a longer m_value already in the control isn't cut.
  edit->LimitText(255);
  return TRUE;
}
