/*
 * Shows a set of objects as a grid of child windows that can be scrolled and selected from, and
 * adds colour swatches and a static text that can blink. The box owns its icon windows, while the
 * objects they stand for are referenced by pointer. A layout first works out icon size, columns
 * and whether a bar is needed, then sets the scroll bar from these values. A click travels from
 * the icon to the box as ZRMFC_IB_SETCURSEL, and from there to the box's parent as a posted
 * WM_COMMAND. The colour icon writes a chosen colour straight into its object.
 */
#include <widgetkit/ZRMFC_IconBox.h>

#include "SkinDraw.h"

#include <mfcui/WindowDC.h>
#include <user/commdlg.h>

#include <libintl.h>

#include <algorithm>

namespace {
// Rounds up: 7 icons in 3 columns need 3 rows. A divisor of 0 or less gives 0.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }
}  // namespace

// ---- icon window ---------------------------------------------------------------------
IMPLEMENT_DYNCREATE(ZRMFC_IconWnd, CWnd)

BEGIN_MESSAGE_MAP(ZRMFC_IconWnd, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_PAINT()
END_MESSAGE_MAP()

ZRMFC_IconWnd::ZRMFC_IconWnd() : m_object(nullptr), m_state(0) {}
ZRMFC_IconWnd::~ZRMFC_IconWnd() = default;

BOOL ZRMFC_IconWnd::Create(ZRMFC_IconBox* box, UINT id) {
  return CWnd::Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1, 1}, box, id);
}

void ZRMFC_IconWnd::ModifyState(int remove, int add) {
  const int before = m_state;
  // Bits are removed before others are added, so one named in both ends up set.
  m_state = (m_state & ~remove) | add;
  if (m_state != before && m_hWnd) Invalidate();
}

void ZRMFC_IconWnd::OnLButtonDown(UINT, CPoint) {
  // With the capture held, the release arrives here even when the mouse has left the icon, so the
  // pressed state is cleared then too.
  SetCapture();
  ModifyState(0, STATE_PRESSED);
}

void ZRMFC_IconWnd::OnLButtonUp(UINT, CPoint point) {
  if (GetCapture() == this) ReleaseCapture();
  if (!HaveState(STATE_PRESSED)) return;
  ModifyState(STATE_PRESSED, 0);
  RECT client;
  GetClientRect(&client);
  // A release outside the icon cancels the click. The 1 tells the box that the first argument is
  // an object and that its own parent is to be notified.
  if (CRect(client).PtInRect(point))
    if (CWnd* parent = GetParent()) parent->SendMessage(ZRMFC_IB_SETCURSEL, reinterpret_cast<WPARAM>(m_object), 1);
}

void ZRMFC_IconWnd::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, skin::App("cAppWorkspace"));
}

// ---- icon box ------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(ZRMFC_IconBox, CWnd)
ON_WM_ERASEBKGND()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_STYLECHANGING()
ON_MESSAGE(ZRMFC_IB_SETCURSEL, OnSetCurSel)
ON_MESSAGE(ZRMFC_IB_GETCURSEL, OnGetCurSel)
END_MESSAGE_MAP()

ZRMFC_IconBox::ZRMFC_IconBox()
    : m_class(nullptr),
      m_ratioW(1),
      m_ratioH(1),
      m_maxLines(5),
      m_minLines(3),
      m_columns(1),
      m_hPos(0),
      m_vPos(0),
      m_curSel(-1),
      m_vertical(true),
      m_scrollVisible(false),
      m_iconW(0),
      m_iconH(0),
      m_bk(skin::App("cWindowFrame")) {}

ZRMFC_IconBox::~ZRMFC_IconBox() { Clear(); }

BOOL ZRMFC_IconBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Asked for both bars, the box takes the vertical one, which is also the direction when neither
  // is asked for. The style bits are then removed because UpdateScrollBarInfo() shows the bar when
  // the layout needs it.
  if ((style & WS_HSCROLL) && (style & WS_VSCROLL)) style &= ~WS_HSCROLL;
  m_vertical = !(style & WS_HSCROLL);
  style &= ~(WS_HSCROLL | WS_VSCROLL);
  return CWnd::Create(AfxRegisterWndClass(0), "", style, rect, parent, id);
}

void ZRMFC_IconBox::OnStyleChanging(int type, LPSTYLESTRUCT s) {
  if (type == GWL_STYLE) {
    DWORD style = s->styleNew;
    if ((style & WS_HSCROLL) && (style & WS_VSCROLL)) style &= ~WS_HSCROLL;
    m_vertical = !(style & WS_HSCROLL);
    // The box shows its own scroll bar: keep what it shows.
    s->styleNew = (style & ~(WS_HSCROLL | WS_VSCROLL)) | (s->styleOld & (WS_HSCROLL | WS_VSCROLL));
  }
}

// In vertical mode the minimum and maximum limit the columns, in horizontal mode the rows.
void ZRMFC_IconBox::SetNbMinLines(unsigned n) {
  m_minLines = n;
  if (m_hWnd) Relayout();
}
void ZRMFC_IconBox::SetNbMaxLines(unsigned n) {
  m_maxLines = n;
  if (m_hWnd) Relayout();
}

void ZRMFC_IconBox::Relayout() {
  // The bar shown or hidden here sends WM_SIZE, which must not lay out again meanwhile.
  static thread_local bool busy = false;
  if (busy) return;
  busy = true;
  // The scroll bar update reads the icon size, columns and visibility that the calculation has
  // just set, so the order matters.
  CalcOptimizedNbLines();
  UpdateScrollBarInfo();
  busy = false;
  Invalidate();
}

// Fails when no icon class is set. The new icon window belongs to the box and is deleted in
// Remove() or Clear(); the object is only pointed to.
bool ZRMFC_IconBox::Add(FWK::GObject* object) {
  if (!m_class) return false;
  auto* icon = dynamic_cast<ZRMFC_IconWnd*>(m_class->CreateObject());
  if (!icon) return false;
  icon->SetObject(object);
  m_icons.push_back(icon);
  if (m_hWnd) {
    icon->Create(this, 1);
    Relayout();
  }
  return true;
}

void ZRMFC_IconBox::Remove(FWK::GObject* object) {
  const int i = IndexOf(object);
  if (i < 0) return;
  ZRMFC_IconWnd* icon = m_icons[static_cast<size_t>(i)];
  if (icon->m_hWnd) icon->DestroyWindow();
  delete icon;
  m_icons.erase(m_icons.begin() + i);
  // Keeps the index on the same icon: with 4 selected, removing 2 makes it 3. Removing the
  // selected icon itself leaves no selection, and the parent isn't told.
  if (m_curSel == i) m_curSel = -1;
  else if (m_curSel > i) --m_curSel;
  if (m_hWnd) Relayout();
}

void ZRMFC_IconBox::Clear() {
  for (ZRMFC_IconWnd* icon : m_icons) {
    if (icon->m_hWnd) icon->DestroyWindow();
    delete icon;
  }
  m_icons.clear();
  m_curSel = -1;
}

int ZRMFC_IconBox::IndexOf(FWK::GObject* object) const {
  for (size_t i = 0; i < m_icons.size(); ++i)
    if (m_icons[i]->GetObjectA() == object) return static_cast<int>(i);
  return -1;
}

// Accepts any index and returns null outside the list, so callers may pass -1 for no selection.
ZRMFC_IconWnd* ZRMFC_IconBox::GetIcon(int index) const {
  return index >= 0 && index < GetCount() ? m_icons[static_cast<size_t>(index)] : nullptr;
}

FWK::GObject* ZRMFC_IconBox::GetCurSel() const {
  ZRMFC_IconWnd* icon = GetIcon(m_curSel);
  return icon ? icon->GetObjectA() : nullptr;
}

void ZRMFC_IconBox::OnSelChange() {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 1), reinterpret_cast<LPARAM>(m_hWnd));
}

// With lParam 1, wParam is an object and the parent is notified; otherwise it's an index and the
// change is silent. An unknown object or bad index clears the selection. The result is the new
// index or -1.
LRESULT ZRMFC_IconBox::OnSetCurSel(WPARAM wParam, LPARAM lParam) {
  const int index = lParam == 1 ? IndexOf(reinterpret_cast<FWK::GObject*>(wParam)) : static_cast<int>(wParam);
  if (ZRMFC_IconWnd* old = GetIcon(m_curSel)) old->SetSelected(false);
  m_curSel = GetIcon(index) ? index : -1;
  if (ZRMFC_IconWnd* now = GetIcon(m_curSel)) now->SetSelected(true);
  if (lParam == 1) OnSelChange();
  return m_curSel;
}

LRESULT ZRMFC_IconBox::OnGetCurSel(WPARAM, LPARAM) { return m_curSel; }

BOOL ZRMFC_IconBox::OnEraseBkgnd(CDC* pDC) {
  RECT client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, m_bk);
  return TRUE;
}

void ZRMFC_IconBox::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  Relayout();
}

void ZRMFC_IconBox::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  if (bShow) Relayout();
}

void ZRMFC_IconBox::CalcOptimizedNbLines() {
  // Reset before the early returns, so an empty box reports no area and hides its bar.
  m_iconW = m_iconH = 0;
  m_scrollVisible = false;
  const int count = GetCount();
  if (count == 0 || !m_hWnd) return;
  // The window rectangle is used because, unlike the client area, it doesn't shrink when the bar
  // appears; the result can't flip back and forth with the bar.
  RECT wr;
  GetWindowRect(&wr);
  int W = wr.right - wr.left, H = wr.bottom - wr.top;
  if (GetStyle() & WS_BORDER) {
    W -= 2 * GetSystemMetrics(SM_CXBORDER);
    H -= 2 * GetSystemMetrics(SM_CYBORDER);
  }
  if (W <= 0 || H <= 0) return;
  const int rw = std::max(m_ratioW, 1), rh = std::max(m_ratioH, 1);
  if (m_vertical) {
    unsigned columns = std::max(m_minLines, 1u);
    bool done = false;
    // Tries more columns until the rows fit without a bar. 10 square icons in 300 x 200: 3 columns
    // need 4 rows of 100, too high, and at 50 x 50 six would fit across, so 3 is rejected. 4
    // columns need 3 rows of 75, shrunk to 66, and 300 / 66 = 4 with 198 <= 200: accepted.
    for (;;) {
      m_iconW = W / static_cast<int>(columns);
      m_iconH = m_iconW * rh / rw;
      if (columns >= m_maxLines) break;
      const int rows = CeilDiv(count, static_cast<int>(columns));
      if (rows * m_iconH > H) {
        m_iconH = H / rows;
        m_iconW = rw * m_iconH / rh;
      }
      if (m_iconW > 0 && W / m_iconW == static_cast<int>(columns) && rows * m_iconH <= H) {
        done = true;
        break;
      }
      ++columns;
    }
    // At the maximum, the icons keep the full column width and scroll if needed. 40 square icons
    // in 300 x 200 with 5 columns: 60 wide needs 8 rows, 480 > 200, so the bar is used and a
    // metric of 17 leaves (300 - 17) / 5 = 56.
    if (!done) {
      columns = std::max(m_maxLines, 1u);
      m_iconW = W / static_cast<int>(columns);
      m_iconH = m_iconW * rh / rw;
      if (CeilDiv(count, static_cast<int>(columns)) * m_iconH > H) {
        m_iconW = (W - GetSystemMetrics(SM_CXHSCROLL)) / static_cast<int>(columns);
        m_iconH = m_iconW * rh / rw;
        m_scrollVisible = true;
      }
    }
    m_columns = columns;
  } else {
    unsigned lines = std::max(m_minLines, 1u);
    int columns = 1;
    bool done = false;
    // Adds rows until rows times columns hold every icon: 10 square icons in 300 x 200 with 3 rows
    // are 66 high, 4 fit across, and 12 >= 10 ends the search.
    for (;; ++lines) {
      m_iconH = H / static_cast<int>(lines);
      m_iconW = m_iconH * rw / rh;
      columns = m_iconW > 0 ? W / m_iconW : 0;
      if (static_cast<int>(lines) * columns >= count) {
        done = true;
        break;
      }
      if (lines >= m_maxLines) break;
    }
    if (!done) {
      lines = std::max(m_maxLines, 1u);
      columns = CeilDiv(count, static_cast<int>(lines));
      m_iconH = (H - GetSystemMetrics(SM_CYHSCROLL)) / static_cast<int>(lines);
      m_iconW = m_iconH * rw / rh;
      m_scrollVisible = true;
    }
    // Used as a divisor below, so it must not be 0.
    m_columns = static_cast<unsigned>(std::max(columns, 1));
  }
  for (size_t i = 0; i < m_icons.size(); ++i) {
    ZRMFC_IconWnd* icon = m_icons[i];
    if (!icon->m_hWnd) continue;
    const int c = static_cast<int>(i % m_columns), r = static_cast<int>(i / m_columns);
    // Icons run row by row in both modes: with 4 columns, icon 6 is in column 2 of row 1, counted
    // from 0. Subtracting the scroll offsets keeps the layout in step with the bar.
    icon->MoveWindow(c * m_iconW - m_hPos, r * m_iconH - m_vPos, m_iconW, m_iconH, FALSE);
    icon->Invalidate();
  }
}

void ZRMFC_IconBox::UpdateScrollBarInfo() {
  if (!m_hWnd) return;
  const int cols = static_cast<int>(std::max(m_columns, 1u));
  const int areaW = m_iconW * cols, areaH = m_iconH * CeilDiv(GetCount(), cols);
  RECT client;
  GetClientRect(&client);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  const int bar = m_vertical ? SB_VERT : SB_HORZ;
  if (m_vertical) {
    m_hPos = 0;
    m_vPos = std::min(m_vPos, areaH);
    si.nMax = areaH;
    si.nPage = static_cast<UINT>(client.bottom);
    si.nPos = m_vPos;
  } else {
    m_vPos = 0;
    m_hPos = std::min(m_hPos, areaW);
    si.nMax = areaW;
    si.nPage = static_cast<UINT>(client.right);
    si.nPos = m_hPos;
  }
  SetScrollInfo(bar, &si, TRUE);
  // Showing or hiding the bar resizes the client area (WM_SIZE lays out again): only on change.
  const bool shown = (GetStyle() & (m_vertical ? WS_VSCROLL : WS_HSCROLL)) != 0;
  if (shown != m_scrollVisible) ShowScrollBar(bar, m_scrollVisible);
}

void ZRMFC_IconBox::OnScroll(int bar, UINT code, UINT pos) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  GetScrollInfo(bar, &si, SIF_ALL);
  int& current = bar == SB_VERT ? m_vPos : m_hPos;
  int next = current;
  const int page = static_cast<int>(si.nPage);
  switch (code) {
    case SB_LINEUP:
      // Moves 10 pixels or what is left: from 4 it goes to 0.
      if (current > 0) next -= std::min(current, 10);
      break;
    case SB_LINEDOWN:
      if (current < si.nMax) next += std::min(si.nMax - current, 10);
      break;
    case SB_PAGEUP: next -= std::min(page, current); break;
    case SB_PAGEDOWN: next += std::min(page, si.nMax - current); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = static_cast<int>(pos); break;
    default: break;
  }
  next = std::clamp(next, si.nMin, std::max(si.nMin, si.nMax));
  if (next != current) {
    // Taken before current changes. Going from 0 to 10 gives -10, which moves the content up or
    // left.
    const int delta = current - next;
    current = next;
    if (bar == SB_VERT)
      ScrollWindow(0, delta);
    else
      ScrollWindow(delta, 0);
    SetScrollPos(bar, current, TRUE);
    CalcOptimizedNbLines();
    Invalidate();
  }
}

void ZRMFC_IconBox::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  OnScroll(SB_HORZ, code, pos);
  CWnd::OnHScroll(code, pos, bar);
}
void ZRMFC_IconBox::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  OnScroll(SB_VERT, code, pos);
  CWnd::OnVScroll(code, pos, bar);
}

// ---- colour swatch -------------------------------------------------------------------
BEGIN_MESSAGE_MAP(ZRMFC_StaticColor, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

ZRMFC_StaticColor::ZRMFC_StaticColor() : m_colour(0xFFFFFF) {}

void ZRMFC_StaticColor::SetColor(COLORREF colour) {
  m_colour = colour;
  if (m_hWnd) Invalidate();
}

void ZRMFC_StaticColor::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  CBrush brush;
  brush.CreateSolidBrush(m_colour);
  CBrush* old = dc.SelectObject(&brush);
  dc.Rectangle(0, 0, client.right, client.bottom);
  // The brush is destroyed before the DC at the end of the scope, so it must be deselected here.
  dc.SelectObject(old);
}

void DDX_Color(CDataExchange* pDX, int nIDC, COLORREF& value) {
  HWND hwnd = pDX->PrepareCtrl(nIDC);
  auto* swatch = dynamic_cast<ZRMFC_StaticColor*>(CWnd::FromHandlePermanent(hwnd));
  if (!swatch) return;  // not one of ours: nothing to exchange
  if (pDX->m_bSaveAndValidate)
    value = swatch->GetColor();
  else
    swatch->SetColor(value);
}

// ---- colour box ----------------------------------------------------------------------
IMPLEMENT_DYNCREATE(ZRMFC_ColorBoxWnd, ZRMFC_IconWnd)

BEGIN_MESSAGE_MAP(ZRMFC_ColorBoxWnd, ZRMFC_IconWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_BN_CLICKED(1, OnBnClickedColor)
END_MESSAGE_MAP()

ZRMFC_ColorBoxWnd::ZRMFC_ColorBoxWnd() : m_margin(5) {}
ZRMFC_ColorBoxWnd::~ZRMFC_ColorBoxWnd() = default;

BOOL ZRMFC_ColorBoxWnd::Create(ZRMFC_IconBox* box, UINT id) {
  if (!ZRMFC_IconWnd::Create(box, id)) return FALSE;
  // The id 1 ties the swatch to the ON_BN_CLICKED entry in the message map.
  if (!m_swatch.Create("static color", WS_CHILD | WS_VISIBLE | 0x301, RECT{0, 0, 1, 1}, this, 1)) return FALSE;
  if (FWK::GColor* colour = GetColor()) m_swatch.SetColor(colour->m_value);
  // The first font of this window or an ancestor, else the system font.
  LOGFONTA lf{};
  HFONT font = nullptr;
  for (CWnd* w = this; w && !font; w = w->GetParent()) font = reinterpret_cast<HFONT>(w->SendMessage(WM_GETFONT));
  if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  ::GetObject(font, sizeof(lf), &lf);
  // A font of its own keeps the icon independent of the lifetime of the one it copies.
  return m_font.CreateFontIndirect(&lf);
}

void ZRMFC_ColorBoxWnd::OnSize(UINT nType, int cx, int cy) {
  ZRMFC_IconWnd::OnSize(nType, cx, cy);
  // WM_SIZE also arrives during creation, before the swatch exists.
  if (m_swatch.m_hWnd) {
    const int side = cy - 3 * m_margin;
    m_swatch.MoveWindow(m_margin, m_margin, side, side);
  }
}

void ZRMFC_ColorBoxWnd::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  auto* box = dynamic_cast<ZRMFC_IconBox*>(GetParent());
  dc.FillSolidRect(&client, box ? box->GetBkColor() : skin::App("cWindowFrame"));
  FWK::GColor* colour = GetColor();
  // An empty name isn't passed on, as gettext returns the catalogue's header for it.
  if (!colour || colour->m_name.empty()) return;
  RECT text = client;
  text.left += 2 * m_margin + client.bottom;
  CFont* old = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(skin::App("cBtnText"));
  dc.DrawText(dgettext("KoltOXU", colour->m_name.c_str()), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  dc.SelectObject(old);
}

void ZRMFC_ColorBoxWnd::OnBnClickedColor() {
  FWK::GColor* colour = GetColor();
  if (!colour) return;
  static COLORREF custom[16] = {0};
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = m_hWnd;
  cc.rgbResult = colour->m_value;
  cc.lpCustColors = custom;
  cc.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (!ChooseColorA(&cc)) return;
  // Writes into the object itself, so whoever else holds it sees the new colour.
  colour->m_value = cc.rgbResult;
  m_swatch.SetColor(cc.rgbResult);
  UpdateData(FALSE);
}

// ---- static with its own colours -----------------------------------------------------
BEGIN_MESSAGE_MAP(ZRMFC_StaticTextColor, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

ZRMFC_StaticTextColor::ZRMFC_StaticTextColor()
    : m_timer(0),
      m_text(GetSysColor(COLOR_BTNTEXT)),
      m_blinkText{GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNTEXT)},
      m_textBlink(0),
      m_textPhase(0),
      m_bk(GetSysColor(COLOR_BTNFACE)),
      m_blinkBk{GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE)},
      m_bkBlink(0),
      m_bkPhase(0),
      m_notify(nullptr),
      m_notifyMessage(WM_USER) {
  m_bkBrush.CreateSolidBrush(m_bk);
  m_blinkBrush[0].CreateSolidBrush(m_blinkBk[0]);
  m_blinkBrush[1].CreateSolidBrush(m_blinkBk[1]);
}

ZRMFC_StaticTextColor::~ZRMFC_StaticTextColor() = default;

void ZRMFC_StaticTextColor::SetTextColor(COLORREF colour) {
  m_text = colour == 0xFFFFFFFF ? GetSysColor(COLOR_BTNTEXT) : colour;
  if (m_hWnd) Invalidate();
}

void ZRMFC_StaticTextColor::SetBkColor(COLORREF colour) {
  m_bk = colour == 0xFFFFFFFF ? GetSysColor(COLOR_BTNFACE) : colour;
  // The brush fills the area around the text and SetBkColor() covers the text cells, so both must
  // carry the same colour.
  m_bkBrush.DeleteObject();
  m_bkBrush.CreateSolidBrush(m_bk);
  if (m_hWnd) Invalidate();
}

void ZRMFC_StaticTextColor::SetBlinkTextColors(COLORREF a, COLORREF b) {
  m_blinkText[0] = a;
  m_blinkText[1] = b;
}

void ZRMFC_StaticTextColor::SetBlinkBkColors(COLORREF a, COLORREF b) {
  m_blinkBk[0] = a;
  m_blinkBk[1] = b;
  for (int i = 0; i < 2; ++i) {
    m_blinkBrush[i].DeleteObject();
    m_blinkBrush[i].CreateSolidBrush(m_blinkBk[i]);
  }
  if (m_hWnd) Invalidate();
}

// Periods 0, 1 and 2 stand for 2000, 1000 and 500 milliseconds; another value, such as 250, is
// used as it is. Text and background share timer 1.
void ZRMFC_StaticTextColor::Restart(UINT period) {
  if (m_hWnd) SetTimer(1, period == 0 ? 2000 : period == 1 ? 1000 : period == 2 ? 500 : period, nullptr);
  m_timer = 1;
}

void ZRMFC_StaticTextColor::StartTextBlink(BOOL on, UINT period) {
  if (m_timer && m_hWnd) KillTimer(m_timer);
  m_timer = 0;
  m_textBlink = on ? 1 : 0;
  m_textPhase = 0;
  if (on) Restart(period);
  if (m_hWnd) Invalidate();
}

void ZRMFC_StaticTextColor::StartBkBlink(BOOL on, UINT period) {
  if (m_timer && m_hWnd) KillTimer(m_timer);
  m_timer = 0;
  m_bkBlink = on ? 1 : 0;
  m_bkPhase = 0;
  if (on) Restart(period);
  if (m_hWnd) Invalidate();
}

// The window is kept as a bare pointer and must stay valid while blinking; null turns the messages
// off.
void ZRMFC_StaticTextColor::EnableNotify(CWnd* window, UINT message) {
  m_notify = window;
  m_notifyMessage = message;
}

void ZRMFC_StaticTextColor::OnTimer(UINT_PTR id) {
  if (id != 1) {
    CStatic::OnTimer(id);
    return;
  }
  if (m_textBlink) m_textPhase ^= 1;
  if (m_bkBlink) m_bkPhase ^= 1;
  if (!m_textBlink && !m_bkBlink) return;
  Invalidate();
  // With one blink running, the phase is 1 on every second tick, so a message goes out at half the
  // timer's rate.
  if (m_notify && (m_textPhase == 1 || m_bkPhase == 1))
    m_notify->PostMessage(m_notifyMessage, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

HBRUSH ZRMFC_StaticTextColor::CtlColor(CDC* pDC, UINT) {
  pDC->SetTextColor(m_textBlink ? m_blinkText[m_textPhase] : m_text);
  if (m_bkBlink) {
    pDC->SetBkColor(m_blinkBk[m_bkPhase]);
    return static_cast<HBRUSH>(m_blinkBrush[m_bkPhase].GetSafeHandle());
  }
  pDC->SetBkColor(m_bk);
  return static_cast<HBRUSH>(m_bkBrush.GetSafeHandle());
}

void ZRMFC_StaticTextColor::OnDestroy() {
  // The timer belongs to the window, so it's stopped while the handle still exists.
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  CStatic::OnDestroy();
}
