/*
 * Paints buttons, check boxes, radio buttons, combo boxes and group boxes in place of the system's
 * drawing. When a window is attached, PreSubclassWindow copies its font into m_logFont and builds
 * m_font, which the paint handlers select. A button's OnPaint picks a painter by style type, and
 * the painters share GetDisplayColors for their state colours. The combo box fills in a
 * DRAWITEMSTRUCT itself, so that its closed field goes through the same DrawItem as its list
 * items. The group box setters store a setting, repaint an existing window at once and return the
 * object for chaining.
 */
#include <widgetkit/ZRMFC_XPButton.h>

#include "SkinDraw.h"

#include <mfcui/WindowDC.h>

#include <cstring>

namespace {
// Bits tested in the value that GetState returns; the painters receive that value as their state
// argument.
constexpr UINT kHot = 0x200;
constexpr UINT kPushed = 0x4;

// The LOGFONT of a window's font, the system font when it has none.
LOGFONTA FontOf(CWnd* wnd) {
  LOGFONTA lf{};
  // WM_GETFONT answers null for a window that uses the system font, hence the fallback.
  HFONT font = reinterpret_cast<HFONT>(wnd->SendMessage(WM_GETFONT));
  if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  ::GetObject(font, sizeof(lf), &lf);
  return lf;
}
}  // namespace

// The buffer starts zeroed and is one byte longer than the size passed, so a failed call yields an
// empty string.
std::string skin::ClassNameOf(HWND hwnd) {
  char name[257] = {0};
  GetClassNameA(hwnd, name, 256);
  return name;
}

// ---- button --------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(ZRMFC_XPButton, CButton)

BEGIN_MESSAGE_MAP(ZRMFC_XPButton, CButton)
ON_WM_PAINT()
ON_WM_ENABLE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// Each window here has a surface of its own, which nothing beneath shows through: what a
// button leaves unpainted (beside a check box's text, a push button's round corners) is
// filled with the brush its parent gives buttons, as the screen would show the parent there.
BOOL ZRMFC_XPButton::OnEraseBkgnd(CDC* pDC) {
  // The low four bits hold the button type, which is a number and not a set of flags, so it is
  // compared whole after masking.
  switch (GetStyle() & 0x0F) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_AUTOCHECKBOX:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON:
      break;
    default:
      return CButton::OnEraseBkgnd(pDC);  // the types this button leaves alone
  }
  RECT client;
  GetClientRect(&client);
  CWnd* parent = GetParent();
  // The window handle in lParam lets the parent choose a brush for this control. The brush stays
  // the parent's property and must not be deleted here.
  HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(parent->SendMessage(
                              WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()), reinterpret_cast<LPARAM>(m_hWnd)))
                        : nullptr;
  if (brush)
    ::FillRect(pDC->GetSafeHdc(), &client, brush);
  else
    pDC->FillSolidRect(&client, skin::App("cBtnFace"));
  // Reports the background as erased, so that nothing else fills it again.
  return TRUE;
}

ZRMFC_XPButton::ZRMFC_XPButton() : m_logFont{} {}
ZRMFC_XPButton::~ZRMFC_XPButton() = default;

// The font is copied once, at attachment. A font the window receives later does not reach m_font,
// so set it before subclassing.
void ZRMFC_XPButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  ModifyStyle(0, BS_ICON);
  m_logFont = FontOf(this);
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&m_logFont);
}

// The colours depend on the enabled state, so the whole button is erased and painted again.
void ZRMFC_XPButton::OnEnable(BOOL) { Invalidate(TRUE); }

// The disabled state is tested first and so wins over the hot bit. A pressed button has no colours
// of its own here; PaintPushButton handles that state itself.
void ZRMFC_XPButton::GetDisplayColors(UINT state, COLORREF& border, COLORREF& mark, COLORREF& text,
                                      COLORREF& box) const {
  if (!IsWindowEnabled()) {
    border = mark = text = skin::App("cGrayText");
    box = skin::App("cBtnFace");
  } else if (state & kHot) {
    border = skin::App("c3DDkShadow");
    mark = skin::App("cWindow");
    text = skin::App("cBtnText");
    box = skin::App("cWindowMouseOver");
  } else {
    border = skin::App("c3DDkShadow");
    mark = skin::App("cBtnCheck");
    text = skin::App("cBtnText");
    box = skin::App("cWindow");
  }
}

// Places a 16 pixel square, centred vertically, and the text beside it with a 2 pixel gap. A
// client area of 100 by 20 gives a box of x 0..16, y 2..18 and text from x = 18; with BS_LEFTTEXT
// the box takes x 84..100 and the text ends at 82.
void ZRMFC_XPButton::GetDisplayProperties(const RECT& client, RECT& box, RECT& text, UINT& format) const {
  const DWORD style = GetStyle();
  const int mid = (client.top + client.bottom) / 2;
  if (style & BS_LEFTTEXT) {
    box = RECT{client.right - 16, mid - 8, client.right, mid + 8};
    text = RECT{client.left, client.top, client.right - 18, client.bottom};
    format = DT_RIGHT;
  } else {
    box = RECT{client.left, mid - 8, client.left + 16, mid + 8};
    text = RECT{client.left + 18, client.top, client.right, client.bottom};
    format = DT_LEFT;
  }
  CString caption;
  GetWindowText(caption);
  // DT_VCENTER works only together with DT_SINGLELINE, so a wrapped or multi-line caption starts
  // at the top of the client area instead.
  if ((style & BS_MULTILINE) || std::strchr(caption.GetString(), '\n'))
    format |= DT_WORDBREAK;
  else
    format |= DT_SINGLELINE | DT_VCENTER;
}

void ZRMFC_XPButton::OnPaint() {
  // Must be constructed even for the types that paint nothing: it validates the update region,
  // without which WM_PAINT would keep coming back. It also triggers OnEraseBkgnd when an erase is
  // pending, so the background is down before any painter runs.
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  const UINT state = GetState();
  const DWORD style = GetStyle();
  const UINT type = style & 0x0F;
  const bool pushLike = (style & BS_PUSHLIKE) != 0;
  CFont* old = dc.SelectObject(&m_font);
  switch (type) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      PaintPushButton(&dc, client, state);
      break;
    case BS_AUTOCHECKBOX:
    case BS_AUTO3STATE:
      // A push-like check box or radio button is drawn as a push button and shows its check
      // through the pressed colours.
      pushLike ? PaintPushButton(&dc, client, state) : PaintCheckBox(&dc, client, state);
      break;
    case BS_AUTORADIOBUTTON:
      pushLike ? PaintPushButton(&dc, client, state) : PaintRadioButton(&dc, client, state);
      break;
    default:
      break;  // other types paint nothing
  }
  // The DC must not leave here with m_font still selected, since m_font outlives this paint and
  // may be deleted and rebuilt later.
  dc.SelectObject(old);
}

void ZRMFC_XPButton::PaintPushButton(CDC* dc, const RECT& client, UINT state) {
  COLORREF a, b, c, d, border;
  // Matters for push-like buttons: a checked one keeps the pressed look after the mouse is
  // released. The indeterminate state does not count as checked.
  const bool checked = GetCheck() == BST_CHECKED;
  if (!IsWindowEnabled()) {
    a = RGB(49, 49, 49), b = RGB(37, 37, 37), c = RGB(25, 25, 25), d = RGB(33, 33, 33);
    border = skin::App("cGrayText");
  } else if ((state & kPushed) || checked) {
    // These literals are COLORREFs, with red in the lowest byte: 0x645436 is red 0x36, green 0x54,
    // blue 0x64.
    a = 0x645436, b = 0x554320, c = 0x6C5E40, d = 0x857A64;
    border = skin::App("cBtnCheck");
  } else if (state & kHot) {
    a = RGB(189, 189, 189), b = RGB(96, 96, 96), c = RGB(8, 8, 8), d = RGB(46, 46, 46);
    border = skin::App("c3DDkShadow");
  } else {
    a = RGB(90, 90, 90), b = RGB(41, 41, 41), c = RGB(13, 13, 13), d = RGB(38, 38, 38);
    border = skin::App("c3DDkShadow");
  }
  skin::ThreeBands(dc, client, a, b, c, d);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, border);
  CPen* oldPen = dc->SelectObject(&pen);
  // The hollow brush keeps RoundRect from filling over the bands just painted.
  CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
  dc->RoundRect(client.left, client.top, client.right, client.bottom, 6, 6);
  // The pen is a local object and must be out of the DC before its destructor deletes it.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  COLORREF bd, mk, tx, bx;
  // Of the four colours only the text colour is used here; the border was chosen above because it
  // also depends on the pressed state.
  GetDisplayColors(state, bd, mk, tx, bx);
  CString caption;
  GetWindowText(caption);
  dc->SetTextColor(tx);
  dc->SetBkMode(TRANSPARENT);
  RECT r = client;
  dc->DrawText(caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void ZRMFC_XPButton::PaintCheckBox(CDC* dc, const RECT& client, UINT state) {
  COLORREF border, mark, text, boxBg;
  GetDisplayColors(state, border, mark, text, boxBg);
  RECT box, textRect;
  UINT format;
  GetDisplayProperties(client, box, textRect, format);
  // Moves the top left corner in by one pixel, so the drawn square is 15 pixels on a side and the
  // text rectangle is unaffected.
  box.left += 1;
  box.top += 1;
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, border);
  CBrush brush;
  brush.CreateSolidBrush(boxBg);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Rectangle(&box);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  const RECT inner = skin::Deflate(box, 2, 2);
  const int check = GetCheck();
  if (check == BST_CHECKED) {
    CPen markPen;
    markPen.CreatePen(PS_SOLID, 3, mark);
    CPen* o = dc->SelectObject(&markPen);
    // The tick is scaled from a third of the inner width. With an inner width of 11, f is 3, and
    // the stroke runs from (x + 1, m) down to (x + 3, m + 3) and up to (x + 9, m - 3).
    const int x = inner.left, m = (inner.top + inner.bottom) / 2, f = (inner.right - inner.left) / 3;
    dc->MoveTo(x + 1, m);
    dc->LineTo(x + f, m + f);
    dc->LineTo(x + 3 * f, m - f);
    // Takes markPen out of the DC before it is destroyed at the end of this block.
    dc->SelectObject(o);
  } else if (check == BST_INDETERMINATE) {
    // The third state shows as a filled square in the mark colour instead of a tick.
    dc->FillSolidRect(&inner, mark);
  }
  CString caption;
  GetWindowText(caption);
  dc->SetTextColor(text);
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(caption, &textRect, format);
}

void ZRMFC_XPButton::PaintRadioButton(CDC* dc, const RECT& client, UINT state) {
  COLORREF border, mark, text, boxBg;
  GetDisplayColors(state, border, mark, text, boxBg);
  RECT box, textRect;
  UINT format;
  GetDisplayProperties(client, box, textRect, format);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, border);
  CBrush brush;
  brush.CreateSolidBrush(boxBg);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  // Starts one pixel in from the left and top, which gives the circle the same 15 pixel size as
  // the check box square.
  dc->Ellipse(box.left + 1, box.top + 1, box.right, box.bottom);
  if (GetCheck() == BST_CHECKED) {
    CPen markPen;
    markPen.CreatePen(PS_SOLID, 1, mark);
    CBrush markBrush;
    markBrush.CreateSolidBrush(mark);
    dc->SelectObject(&markPen);
    dc->SelectObject(&markBrush);
    // The dot is bounded by a 5 by 5 rectangle around the circle's centre. For a box of x 0..16, y
    // 2..18 the centre is (8, 10) and the rectangle runs from (6, 8) to (11, 13).
    const int cx = (box.left + 1 + box.right) / 2, cy = (box.top + 1 + box.bottom) / 2;
    dc->Ellipse(cx - 2, cy - 2, cx + 3, cy + 3);
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  CString caption;
  GetWindowText(caption);
  dc->SetTextColor(text);
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(caption, &textRect, format);
}

// ---- combo box -----------------------------------------------------------------------
BEGIN_MESSAGE_MAP(ZRMFC_XPComboBox, CComboBox)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

ZRMFC_XPComboBox::ZRMFC_XPComboBox() : m_logFont{}, m_widest(0) {}
ZRMFC_XPComboBox::~ZRMFC_XPComboBox() = default;

void ZRMFC_XPComboBox::PreSubclassWindow() {
  CComboBox::PreSubclassWindow();
  m_logFont = FontOf(this);
  // Frees the font of an earlier attachment, as the wrapper can hold just one handle.
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&m_logFont);
}

int ZRMFC_XPComboBox::OnCreate(LPCREATESTRUCTA cs) {
  cs->style |= CBS_OWNERDRAWFIXED;
  return static_cast<int>(Default());
}

// Measures with whatever font the DC holds, so the caller must have selected m_font. The width
// never shrinks: m_widest keeps the largest text width plus 10 seen so far, and the control gets a
// message only when that grows. Removing a long item therefore leaves the list as wide as it was.
void ZRMFC_XPComboBox::UpdateDroppedWidth(CDC* dc) {
  UINT widest = 0;
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    CString text;
    GetLBText(i, text);
    const UINT w = static_cast<UINT>(dc->GetTextExtent(text).cx) + 10;
    if (w > widest) widest = w;
  }
  if (widest > m_widest) {
    m_widest = widest;
    SendMessage(CB_SETDROPPEDWIDTH, m_widest);
  }
}

void ZRMFC_XPComboBox::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  // DrawButton computes the same sum for its own width; the two must stay equal, or the field and
  // the button would overlap or leave a gap.
  const int button = GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXEDGE);
  RECT edit{client.left, client.top, client.right - button, client.bottom};
  dc.FillSolidRect(&edit, skin::App("cBtnFace"));
  CGdiObject* oldPen = dc.SelectStockObject(BLACK_PEN);
  dc.Rectangle(&edit);
  CFont* oldFont = dc.SelectObject(&m_font);
  // Without a selection GetCurSel gives a negative value, and the field then stays without text,
  // as it does while the list is open.
  const int sel = GetCurSel();
  if (!GetDroppedState() && sel >= 0) {
    // DrawItem fills an enabled, unselected item with the DC's current background colour, so that
    // colour has to be set before the call.
    dc.SetBkColor(skin::App("cWindow"));
    CString text;
    GetLBText(sel, text);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID());
    dis.itemID = static_cast<UINT>(sel);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = 0;
    dis.hwndItem = m_hWnd;
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = edit;
    // Points into the local string, which has to stay alive and unchanged until DrawItem returns.
    dis.itemData = reinterpret_cast<ULONG_PTR>(text.GetString());
    DrawItem(&dis);
    UpdateDroppedWidth(&dc);
  }
  dc.SelectStockObject(BLACK_PEN);
  CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
  // DrawItem has filled the whole field including its edge, so the frame is drawn again, hollow
  // this time to keep the text.
  dc.Rectangle(&edit);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldFont);
  DrawButton(&dc);
}

void ZRMFC_XPComboBox::DrawButton(CDC* dc) {
  RECT client;
  GetClientRect(&client);
  const int w = GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXEDGE);
  RECT r{client.right - w, client.top, client.right, client.bottom};
  dc->FillSolidRect(&r, skin::App("cBtnFace"));
  r = skin::Deflate(r, 1, 1);
  COLORREF a, b, c, d;
  if (!IsWindowEnabled()) {
    // The disabled shades follow the red part of the caption colour: red 100 gives 75 + 12.25, cut
    // to 87, then 84, 81 and 83. Red 255 gives at most 203, so the result fits a byte.
    const int red = GetRValue(skin::App("cActiveCaption"));
    auto grey = [&](double k) {
      const int v = static_cast<int>(0.75 * red + k);
      return RGB(v, v, v);
    };
    a = grey(12.25), b = grey(9.25), c = grey(6.25), d = grey(8.25);
  } else if (GetDroppedState()) {
    a = 0x645436, b = 0x554320, c = 0x6C5E40, d = 0x857A64;
  } else {
    a = 0x5A5A5A, b = 0x292929, c = 0x0D0D0D, d = 0x262626;
  }
  skin::ThreeBands(dc, r, a, b, c, d);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, skin::App("cBtnFace"));
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
  dc->RoundRect(r.left, r.top, r.right, r.bottom, 6, 6);
  // The hollow brush just replaced needs no saving; oldBrush still holds the one to restore.
  dc->SelectStockObject(LTGRAY_BRUSH);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // An arrow pointing down, with its flat side at cy - 2 and its tip at cy + 2.
  const POINT tri[3] = {{cx - 3, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
  dc->Polygon(tri, 3);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void ZRMFC_XPComboBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  // The DC belongs to the caller, so both colours are put back at the end.
  const COLORREF oldText = dc->GetTextColor();
  const COLORREF oldBk = dc->GetBkColor();
  // Selection wins over the disabled state. With neither, the colours already in the DC are used,
  // which is how OnPaint passes in its own background.
  if (dis->itemState & ODS_SELECTED) {
    dc->SetTextColor(skin::App("cHighlightText"));
    dc->SetBkColor(skin::App("cHighlight"));
  } else if (!IsWindowEnabled()) {
    dc->SetTextColor(skin::App("cInactiveCaptionText"));
    dc->SetBkColor(skin::App("cInactiveCaption"));
  }
  dc->FillSolidRect(&dis->rcItem, dc->GetBkColor());
  // An itemID of -1 means no item, and its background has been filled all the same. The separate
  // test is needed because -1 as an int would pass the comparison with GetCount.
  if (dis->itemID != static_cast<UINT>(-1) && static_cast<int>(dis->itemID) < GetCount()) {
    CString text;
    GetLBText(static_cast<int>(dis->itemID), text);
    RECT r = dis->rcItem;
    r.left += 5;
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBk);
}

void ZRMFC_XPComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  // Without a valid item the structure keeps the sizes it came with.
  if (mis->itemID == static_cast<UINT>(-1) || static_cast<int>(mis->itemID) >= GetCount()) return;
  CString text;
  GetLBText(static_cast<int>(mis->itemID), text);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  const CSize size = dc.GetTextExtent(text);
  dc.SelectObject(old);
  mis->itemWidth = static_cast<UINT>(size.cx);
  mis->itemHeight = static_cast<UINT>(size.cy);
  // Uses the same margin of 10 as UpdateDroppedWidth, because both compare against the shared
  // m_widest.
  if (static_cast<UINT>(size.cx) + 10 > m_widest) {
    m_widest = static_cast<UINT>(size.cx) + 10;
    SendMessage(CB_SETDROPPEDWIDTH, m_widest);
  }
}

// Compares the item data as C strings, with null counting as empty. For "a" and "b" strcmp is
// negative and the result is 1, so "b" is placed first.
int ZRMFC_XPComboBox::CompareItem(LPCOMPAREITEMSTRUCT cis) {
  if (cis->itemID1 == static_cast<UINT>(-1) || cis->itemID2 == static_cast<UINT>(-1)) return 0;
  const char* a = reinterpret_cast<const char*>(cis->itemData1);
  const char* b = reinterpret_cast<const char*>(cis->itemData2);
  const int c = std::strcmp(a ? a : "", b ? b : "");
  // Reversed: a sorted owner-drawn list without strings comes out in descending order.
  return c > 0 ? -1 : c < 0 ? 1 : 0;
}

// ---- group box -----------------------------------------------------------------------
IMPLEMENT_DYNAMIC(ZRMFC_XPGroupBox, CButton)

BEGIN_MESSAGE_MAP(ZRMFC_XPGroupBox, CButton)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

ZRMFC_XPGroupBox::ZRMFC_XPGroupBox()
    : m_logFont{},
      m_border(GetSysColor(COLOR_BTNSHADOW)),
      m_band(GetSysColor(COLOR_BTNFACE)),
      m_body(GetSysColor(COLOR_BTNFACE)),
      m_captionText(GetSysColor(COLOR_WINDOWTEXT)),
      m_style(XPGB_FRAME),
      m_alignment(0) {}
ZRMFC_XPGroupBox::~ZRMFC_XPGroupBox() = default;

BOOL ZRMFC_XPGroupBox::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                              CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
  return CWnd::Create(lpszClassName, lpszWindowName, dwStyle | BS_ICON, rect, pParentWnd, nID, pContext);
}

// Adds the style on any creation path through PreCreateWindow, while PreSubclassWindow does so for
// a control that already exists.
BOOL ZRMFC_XPGroupBox::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.style |= BS_ICON;
  return CButton::PreCreateWindow(cs);
}

void ZRMFC_XPGroupBox::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  // This box paints its whole inside (band and body), and each window keeps a picture of
  // its own: above the controls it frames it would hide them. The window layer's own group
  // box goes below its siblings at its first paint, which this one's painting replaces, so
  // it goes there here (it takes no input).
  if (GetStyle() & WS_CHILD) SetWindowPos(&wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  ModifyStyle(0, BS_ICON);
  // Overwrites m_logFont, so font settings made before the window is attached are lost, whereas
  // colours, style and alignment survive.
  m_logFont = FontOf(this);
  ReconstructFont();
}

// Has to follow every change to m_logFont, since painting uses m_font. It works without a window
// and does not repaint; the setters call UpdateSurface for that.
void ZRMFC_XPGroupBox::ReconstructFont() {
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&m_logFont);
}

// Paints the box at once and then has the parent repaint the area beneath it. A chain of setters
// therefore repaints once per call. Without a window it does nothing, and the stored setting shows
// at the first paint.
void ZRMFC_XPGroupBox::UpdateSurface() {
  if (!m_hWnd) return;
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  if (CWnd* parent = GetParent()) {
    RECT r;
    GetWindowRect(&r);
    // InvalidateRect expects the parent's client coordinates, while GetWindowRect gives screen
    // coordinates.
    parent->ScreenToClient(&r);
    parent->InvalidateRect(&r, TRUE);
    parent->UpdateWindow();
  }
}

ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetBorderColor(COLORREF colour) {
  m_border = colour;
  UpdateSurface();
  return *this;
}
ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetCatptionTextColor(COLORREF colour) {
  m_captionText = colour;
  UpdateSurface();
  return *this;
}
ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetBackgroundColor(COLORREF band, COLORREF body) {
  m_band = band;
  m_body = body;
  UpdateSurface();
  return *this;
}
ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetBackgroundColor(COLORREF colour) { return SetBackgroundColor(colour, colour); }
ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetXPGroupStyle(XPGroupBoxStyle style) {
  m_style = style;
  UpdateSurface();
  return *this;
}
// Needs an existing window; earlier calls are dropped. The text goes into m_caption and the window
// text stays as it was. Null or empty text becomes two spaces, which is not empty, so OnPaint does
// not fall back on the window text.
ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetText(LPCSTR text) {
  if (!m_hWnd) return *this;
  m_caption = std::string(" ") + (text ? text : "") + " ";
  UpdateSurface();
  return *this;
}
ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetFontBold(BOOL bold) {
  m_logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  ReconstructFont();
  UpdateSurface();
  return *this;
}
ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetFontName(const std::string& name, BYTE charSet) {
  m_logFont.lfCharSet = charSet;
  // Copies at most 31 characters, so a longer name is cut. The last byte of the field is not
  // written and is left for the terminator.
  std::strncpy(m_logFont.lfFaceName, name.c_str(), sizeof(m_logFont.lfFaceName) - 1);
  ReconstructFont();
  UpdateSurface();
  return *this;
}
ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetFontUnderline(BOOL on) {
  m_logFont.lfUnderline = static_cast<BYTE>(on ? 1 : 0);
  ReconstructFont();
  UpdateSurface();
  return *this;
}
ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetFontItalic(BOOL on) {
  m_logFont.lfItalic = static_cast<BYTE>(on ? 1 : 0);
  ReconstructFont();
  UpdateSurface();
  return *this;
}
ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetFontSize(int points) {
  // The height and width a point font of that size gets on the screen.
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  // A negative height asks for character height without internal leading. At 96 dpi, 10 points
  // give (960 + 36) / 72 = 13, so lfHeight is -13.
  m_logFont.lfHeight = -((points * dpi + 36) / 72);
  // Zero lets the font mapper choose a width that suits the height.
  m_logFont.lfWidth = 0;
  ReconstructFont();
  UpdateSurface();
  return *this;
}
ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetFont(LOGFONTA logFont) {
  m_logFont = logFont;
  ReconstructFont();
  UpdateSurface();
  return *this;
}
ZRMFC_XPGroupBox& ZRMFC_XPGroupBox::SetAlignment(DWORD alignment) {
  // 1 centres the caption and 2 puts it at the right; any other value falls back to the left.
  m_alignment = alignment == 1 ? 1 : alignment == 2 ? 2 : 0;
  UpdateSurface();
  return *this;
}

// Each window here has a surface of its own, which nothing beneath shows through: the
// group box's inside is filled with the brush its parent gives statics, as the screen
// would show the parent there.
BOOL ZRMFC_XPGroupBox::OnEraseBkgnd(CDC* pDC) {
  RECT client;
  GetClientRect(&client);
  CWnd* parent = GetParent();
  HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(parent->SendMessage(
                              WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()), reinterpret_cast<LPARAM>(m_hWnd)))
                        : nullptr;
  if (brush)
    ::FillRect(pDC->GetSafeHdc(), &client, brush);
  else
    pDC->FillSolidRect(&client, m_body);
  return TRUE;
}

void ZRMFC_XPGroupBox::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  const RECT r = skin::Deflate(client, 1, 1);
  // The window text is read only while m_caption is empty. Once taken over it is kept, and a later
  // change goes through SetText. The added spaces keep the caption clear of the frame line.
  if (m_caption.empty()) {
    CString text;
    GetWindowText(text);
    if (text.GetLength() > 0) m_caption = std::string(" ") + text.GetString() + " ";
  }
  CFont* oldFont = dc.SelectObject(&m_font);
  CSize size(0, 0);
  if (!m_caption.empty()) size = dc.GetTextExtent(m_caption.c_str(), static_cast<int>(m_caption.size()));
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, m_border);
  CPen* oldPen = dc.SelectObject(&pen);
  RECT cap{};
  if (m_style == XPGB_FRAME) {
    // With r from (1, 1) to (199, 99) and a caption 60 by 16, x is 11 at the left, 70 centred and
    // 129 at the right.
    const int x = m_alignment == 1 ? (r.left + r.right - size.cx) / 2 : m_alignment == 2 ? r.right - 10 - size.cx
                                                                                         : r.left + 10;
    cap = RECT{x, r.top, x + size.cx, r.top + size.cy};
    CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
    // The frame's top edge runs through the middle of the caption's height, at y = 9 in that
    // example.
    dc.RoundRect(r.left, r.top + size.cy / 2, r.right, r.bottom, 10, 10);
    dc.SelectObject(oldBrush);
    // Must come after the frame: it paints out the line behind the caption. The rest of the inside
    // keeps what OnEraseBkgnd put there.
    dc.FillSolidRect(&cap, m_band);
  } else {
    CBrush band, body;
    band.CreateSolidBrush(m_band);
    body.CreateSolidBrush(m_body);
    CBrush* oldBrush = dc.SelectObject(&band);
    // Fills the whole box with the band colour; the body rectangle then covers all but the top
    // size.cy + 4 pixels. That leaves 2 pixels above and below the caption, and the body's outline
    // forms the dividing line.
    dc.RoundRect(r.left, r.top, r.right, r.bottom, 10, 10);
    dc.SelectObject(&body);
    dc.Rectangle(r.left, r.top + size.cy + 4, r.right, r.bottom);
    // Both brushes are local to this block, so the original goes back in before they are
    // destroyed.
    dc.SelectObject(oldBrush);
    const int x = m_alignment == 1 ? (r.left + r.right - size.cx) / 2 : m_alignment == 2 ? r.right - 2 - size.cx
                                                                                         : r.left + 2;
    cap = RECT{x, r.top + 2, x + size.cx, r.top + 2 + size.cy};
  }
  dc.SelectObject(oldPen);
  dc.SetTextColor(m_captionText);
  dc.SetBkMode(TRANSPARENT);
  // The rectangle is exactly as large as the measured text, and DT_NOCLIP keeps glyphs that reach
  // past it from being cut.
  if (!m_caption.empty()) dc.DrawText(m_caption.c_str(), static_cast<int>(m_caption.size()), &cap,
                                      DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
  dc.SelectObject(oldFont);
}
