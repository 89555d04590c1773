/*
 * Runs a dialog from an in-memory copy of its template with another font, and gives it a skinned
 * look. DoModal and Create both patch the template first; OnInitDialog then swaps the system
 * caption for a title bar inside the client area, moves the children below it and wraps plain
 * controls in skinned classes. GetHeightTitleBar is the shared measure for layout, painting and
 * mouse handling, and is 0 when the dialog keeps its system caption. The paint handlers look up
 * the application colours at each call, and PreTranslateMessage turns clicks in the drawn bar into
 * caption clicks.
 */
#include <widgetkit/ZRMFC_Dialog.h>
#include <widgetkit/ZRMFC_Edit.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_ToolbarControls.h>
#include <widgetkit/ZRMFC_XPButton.h>

#include "SkinDraw.h"

#include <mfcui/WindowDC.h>
#include <mfc/ModuleState.h>
#include <win32/diagnostics.h>
#include <win32/resources.h>

#include <libintl.h>

#include <cstdio>
#include <string>

namespace {
// dgettext returns its argument when the catalogue has no entry, so untranslated texts stay as
// they are. The result must not be freed.
const char* Translate(const char* text) { return dgettext("KoltOXU", text); }

// A resource's module and bytes: the current resource module first, then the program.
const void* FindTemplate(UINT id, HINSTANCE* holder) {
  for (HINSTANCE module : {AfxGetResourceHandle(), AfxGetInstanceHandle()}) {
    HRSRC res = ::FindResourceA(module, MAKEINTRESOURCEA(id), RT_DIALOG);
    if (!res) continue;
    HGLOBAL loaded = ::LoadResource(module, res);
    if (!loaded) continue;
    *holder = module;
    // The bytes belong to the module and are not freed here. The holder is written only on
    // success, so it keeps the caller's value when the function returns null.
    return ::LockResource(loaded);
  }
  return nullptr;
}
}  // namespace

// Static, so one size serves all dialogs of this class. It also sets the title bar's height: 2 *
// 10 = 20 pixels.
int ZRMFC_Dialog::m_FontSize = 10;

IMPLEMENT_DYNAMIC(ZRMFC_Dialog, CDialog)

BEGIN_MESSAGE_MAP(ZRMFC_Dialog, CDialog)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_NCPAINT()
ON_WM_CTLCOLOR()
ON_WM_NCACTIVATE()
END_MESSAGE_MAP()

ZRMFC_Dialog::ZRMFC_Dialog(UINT nIDTemplate, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd),
      m_templateId(nIDTemplate),
      m_close(std::make_unique<ZRMFC_VARNButton>()),
      m_ownTitleBar(false),
      m_active(TRUE) {
  m_faceBrush.CreateSolidBrush(skin::App("cBtnFace"));
  m_windowBrush.CreateSolidBrush(skin::App("cWindow"));
}

ZRMFC_Dialog::~ZRMFC_Dialog() {
  // Holds only the wrappers that OnInitDialog created; controls bound by a derived dialog are not
  // in the list and must not be added, or they would be deleted here.
  for (CWnd* control : m_owned) delete control;
  m_owned.clear();
  if (m_close && m_close->m_hWnd) m_close->DestroyWindow();
  m_close.reset();
}

// Null until OnInitDialog has created the button's window, and for good in a dialog without its
// own title bar.
ZRMFC_VARNButton* ZRMFC_Dialog::GetCloseButton() const { return m_close && m_close->m_hWnd ? m_close.get() : nullptr; }

BOOL ZRMFC_Dialog::PreCreateWindow(CREATESTRUCTA& cs) { return CWnd::PreCreateWindow(cs); }

int ZRMFC_Dialog::GetFontSize() { return m_FontSize; }
int ZRMFC_Dialog::GetHeightTitleBar() { return m_ownTitleBar ? 2 * GetFontSize() : 0; }

// Stores the patched copy in m_template, a member, because the dialog is created from these bytes
// after the method returns. False means that no template was found or the patched copy is empty.
bool ZRMFC_Dialog::PatchTemplate(HINSTANCE* holder) {
  const void* tmpl = FindTemplate(m_templateId, holder);
  if (!tmpl) return false;
  m_template = KxSetDialogTemplateFont(static_cast<LPCDLGTEMPLATEA>(tmpl), "Verdana",
                                       static_cast<short>(-GetFontSize()));
  return !m_template.empty();
}

INT_PTR ZRMFC_Dialog::DoModal() {
  HINSTANCE holder = nullptr;
  // -1 is also what the framework's DoModal returns when it can't create the dialog, so callers
  // need only one test.
  if (!PatchTemplate(&holder)) return -1;
  InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(m_template.data()), m_pParentWnd);
  m_lpszTemplateName = nullptr;  // the patched copy in memory is the one to run
  return CDialog::DoModal();
}

// The id argument is ignored; the template id given to the constructor decides.
BOOL ZRMFC_Dialog::Create(UINT, CWnd* pParentWnd) {
  HINSTANCE holder = nullptr;
  if (!PatchTemplate(&holder)) return FALSE;
  m_pParentWnd = pParentWnd;
  return CreateDlgIndirect(m_template.data(), pParentWnd, holder);
}

BOOL ZRMFC_Dialog::OnInitDialog() {
  // 1. The own title bar replaces the system caption.
  const DWORD style = GetStyle();
  const DWORD exStyle = GetExStyle();
  // Measured before styles and children change, because step 7 sizes the window from the
  // template's own client area.
  RECT client0;
  GetClientRect(&client0);
  // All three styles must be present. The answer is kept in a member because the next lines remove
  // these very styles, so the test can't be repeated later. Without WS_DLGFRAME the window no
  // longer has a full WS_CAPTION.
  m_ownTitleBar = (exStyle & WS_EX_CONTROLPARENT) && (exStyle & WS_EX_WINDOWEDGE) && (style & WS_DLGFRAME);
  if (m_ownTitleBar) {
    ModifyStyleEx(WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE, 0);
    ModifyStyle(WS_DLGFRAME, 0);
  }
  // 2. The derived dialog's data exchange may attach controls of its own here.
  CDialog::OnInitDialog();
  // Valid only now that m_ownTitleBar is set. A child at y = 7 moves to 27 with a 20-pixel bar.
  // The close button has no window until step 6, so it is neither moved nor subclassed by these
  // loops.
  const int title = GetHeightTitleBar();
  // 3. Every child moves down by the title-bar height.
  if (m_ownTitleBar) {
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT)) {
      RECT r;
      child->GetWindowRect(&r);
      ScreenToClient(&r);
      child->SetWindowPos(nullptr, r.left, r.top + title, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // 4. The caption, translated (even when empty).
  CString caption;
  GetWindowText(caption);
  SetWindowText(Translate(caption.GetString()));
  // 5. Texts translated and plain controls subclassed into the skinned ones.
  std::vector<HWND> children;
  // The handles are collected first, so that subclassing and text changes don't happen in the
  // middle of the walk through the siblings.
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT)) children.push_back(child->m_hWnd);
  for (HWND hwnd : children) {
    char text[1024] = {0};
    ::GetWindowTextA(hwnd, text, sizeof(text));
    if (text[0]) ::SetWindowTextA(hwnd, Translate(text));
    const std::string cls = skin::ClassNameOf(hwnd);
    const DWORD cstyle = static_cast<DWORD>(::GetWindowLongA(hwnd, GWL_STYLE));
    const DWORD cexStyle = static_cast<DWORD>(::GetWindowLongA(hwnd, GWL_EXSTYLE));
    // Finds only objects already attached to the handle and makes no temporary one, so a non-null
    // result means that the control has been bound. Subclassing it again would put two objects on
    // one window.
    CWnd* wrapper = CWnd::FromHandlePermanent(hwnd);
    // Buttons the derived dialog bound itself, and the picture control, keep their objects.
    const bool ownButton =
        wrapper && (wrapper->IsKindOf(RUNTIME_CLASS(CButton)) || wrapper->IsKindOf(RUNTIME_CLASS(ZRMFC_StaticPicture)));
    if (cls == "Button" && !ownButton) {
      // The low four bits hold the button type as a number, not as flags, so they are masked and
      // compared as a whole. The other types, check boxes and radio buttons included, become
      // ZRMFC_XPButton.
      if ((cstyle & 0x0F) == BS_GROUPBOX) {
        auto* box = new ZRMFC_XPGroupBox;
        box->SubclassWindow(hwnd);
        box->SetCatptionTextColor(skin::App("cBtnText"));
        box->SetBackgroundColor(skin::App("cBtnFace"));
        // Inserted at the front, so the destructor deletes the wrappers in reverse order of
        // creation.
        m_owned.insert(m_owned.begin(), box);
      } else {
        auto* button = new ZRMFC_XPButton;
        button->SubclassWindow(hwnd);
        m_owned.insert(m_owned.begin(), button);
      }
    } else if (cls == "ComboBox" && !(wrapper && wrapper->IsKindOf(RUNTIME_CLASS(CComboBox)))) {
      auto* combo = new ZRMFC_XPComboBox;
      combo->SubclassWindow(hwnd);
      m_owned.insert(m_owned.begin(), combo);
    } else if (cls == "Edit" && !(wrapper && wrapper->IsKindOf(RUNTIME_CLASS(CEdit)))) {
      auto* edit = new ZRMFC_Edit;
      edit->SubclassWindow(hwnd);
      m_owned.insert(m_owned.begin(), edit);
    }
    KxDiagnosticAt(KxLevel::Trace, "%s:(%s,0x%X,0x%X) \n", text, cls.c_str(), static_cast<unsigned>(cstyle),
                static_cast<unsigned>(cexStyle));
  }
  // 6. The close button of the own title bar (id IDCANCEL: a click cancels).
  if (m_ownTitleBar) {
    RECT client;
    GetClientRect(&client);
    // A square in the right corner: 300 pixels of client width and a title of 20 give 280 to 300.
    // When step 7 changes the size, OnSize places the button anew.
    const RECT r{client.right - title, 0, client.right, title};
    m_close->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, this, IDCANCEL);
    m_close->o_UpdateRectInterne();
    m_close->o_SetBkColor(skin::App("cGradientActiveCaption"));
    m_close->o_GetbuttonRcManager()->SetIDRcNorm(ZRMFC_IMAGE_SMALL, 12126);
    m_close->o_GetbuttonRcManager()->SetIDRcNorm(ZRMFC_IMAGE_BIG, 12123);
  }
  // 7. The window takes the client size of the template, plus the title bar.
  SetWindowPos(nullptr, 0, 0, client0.right - client0.left,
               client0.bottom - client0.top + (m_ownTitleBar ? title : 0),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // TRUE leaves the initial focus to the dialog manager.
  return TRUE;
}

// An empty text means that the button keeps its window caption. The button may still be without a
// window; then the caption and style steps are skipped and only the drawing settings are made.
void ZRMFC_Dialog::InitButton(ZRMFC_VARNButton& button, CString text) {
  if (text.IsEmpty() && button.m_hWnd) button.GetWindowText(text);
  if (button.m_hWnd) button.ModifyStyle(0, BS_OWNERDRAW);
  button.o_UpdateRectInterne();
  button.o_SetBkColor(skin::App("cBtnFace"));
  // Transparent images: only the background and the text show.
  button.o_GetbuttonRcManager()->SetIDRcNorm(ZRMFC_IMAGE_SMALL, 12336);
  button.o_GetbuttonRcManager()->SetIDRcNorm(ZRMFC_IMAGE_BIG, 12335);
  button.o_SetText(ZRMFC_ToWide(text.GetString()));
  button.o_SetFontSize(12);
}

// Marks just the title strip for repainting. Without an own title bar the height is 0 and the
// rectangle is empty.
void ZRMFC_Dialog::InvalidateTitleBar() {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  client.bottom = GetHeightTitleBar();
  InvalidateRect(&client, TRUE);
}

void ZRMFC_Dialog::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Size messages can arrive before step 6 of OnInitDialog, when the button has no window yet.
  if (m_close && m_close->m_hWnd) {
    RECT client;
    GetClientRect(&client);
    const int h = GetHeightTitleBar();
    m_close->MoveWindow(client.right - h, 0, h, h, TRUE);
  }
}

BOOL ZRMFC_Dialog::OnEraseBkgnd(CDC* pDC) {
  RECT client;
  GetClientRect(&client);
  // The bar scrolls with the content: at position 30 a 20-pixel bar lies from -30 to -10, out of
  // view.
  const int scroll = (GetStyle() & WS_VSCROLL) ? GetScrollPos(SB_VERT) : 0;
  RECT title = client;
  title.bottom = GetHeightTitleBar();
  title.top -= scroll;
  title.bottom -= scroll;
  RECT below = client;
  below.top = title.bottom;
  pDC->FillSolidRect(&below, skin::App("cBtnFace"));
  const COLORREF top = skin::App(m_active ? "cGradientActiveCaption" : "cGradientInactiveCaption");
  const COLORREF bottom = skin::App(m_active ? "cActiveCaption" : "cInactiveCaption");
  const COLORREF middle = FWK::GAppColor::GetAttenuateColor(top, 0.4f);
  if (m_ownTitleBar) {
    // The first two thirds fade from top to middle, the rest from middle to bottom. An unscrolled
    // bar of 20 pixels splits at 13.
    const int split = (2 * title.bottom) / 3;
    skin::VerticalGradient(pDC, title.left, title.top, title.right, split, top, middle);
    skin::VerticalGradient(pDC, title.left, split, title.right, title.bottom, middle, bottom);
    CFont font;
    font.CreateFont(-GetFontSize(), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, FF_SWISS, "Verdana");
    CFont* old = pDC->SelectObject(&font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(skin::App("cCaptionText"));
    CString caption;
    GetWindowText(caption);
    RECT textRect = skin::Deflate(title, 2, 2);
    pDC->DrawText(caption, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // The old font goes back before the local one is destroyed, since a GDI object must not be
    // deleted while it is selected into a DC.
    pDC->SelectObject(old);
  }
  return FALSE;
}

void ZRMFC_Dialog::OnNcPaint() {
  CWindowDC dc(this);
  RECT window;
  GetWindowRect(&window);
  RECT client;
  GetClientRect(&client);
  ClientToScreen(&client);
  // A window DC has its origin at the window's corner, so both rectangles are shifted from screen
  // coordinates: with the window at 100 and the client area at 103, the left frame is 3 wide.
  const int ox = window.left, oy = window.top;
  window = RECT{0, 0, window.right - ox, window.bottom - oy};
  client = RECT{client.left - ox, client.top - oy, client.right - ox, client.bottom - oy};
  const COLORREF face = skin::App("cBtnFace");
  if (GetStyle() & WS_VSCROLL) {
    // The scroll bar is drawn by the default painting; the frame around it is ours.
    Default();
    const int strip = GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXDLGFRAME);
    dc.FillSolidRect(window.right - GetSystemMetrics(SM_CXDLGFRAME), 0, GetSystemMetrics(SM_CXDLGFRAME),
                     window.bottom, face);
    // Takes the scroll bar and right frame out of the area painted below, or the flat fill would
    // cover the bar. With a bar of 17 and a frame of 3, a 300-pixel window counts as 280.
    window.right -= strip;
  }
  // Everything outside the client area, flat, framed twice in 3D.
  dc.FillSolidRect(window.left, window.top, window.right - window.left, client.top - window.top, face);
  // Top and bottom strips span the full width, the side strips only the client height, so the four
  // fills surround the client area without touching it.
  dc.FillSolidRect(window.left, client.bottom, window.right - window.left, window.bottom - client.bottom, face);
  dc.FillSolidRect(window.left, client.top, client.left - window.left, client.bottom - client.top, face);
  // With a scroll bar the reduced right edge may already meet the client area, and then nothing is
  // left to fill.
  if (client.right < window.right)
    dc.FillSolidRect(client.right, client.top, window.right - client.right, client.bottom - client.top, face);
  skin::Draw3dRect(&dc, window, skin::App("cBtnHighLight"), skin::App("cBtnShadow"));
  skin::Draw3dRect(&dc, skin::Deflate(window, 1, 1), skin::App("cBtnHighLight"), skin::App("cBtnShadow"));
  // A dialog that kept its system caption (no title bar of its own) would lose its title
  // under the flat frame: its caption text is written in the caption's strip.
  if (!m_ownTitleBar && (GetStyle() & WS_CAPTION) == WS_CAPTION && client.top - window.top > 4) {
    CString caption;
    GetWindowText(caption);
    CFont font;
    font.CreateFont(-GetFontSize(), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, FF_SWISS, "Verdana");
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(skin::App("cCaptionText"));
    RECT strip{client.left + 2, window.top + 2, client.right - 2, client.top};
    dc.DrawText(caption, &strip, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.SelectObject(old);
  }
}

// Chooses colours by window class, not by the message's type argument. A read-only but enabled
// Edit, which Windows reports as a static control, thus keeps the window colours. The brushes
// returned stay owned by the dialog, so the caller must not delete them.
HBRUSH ZRMFC_Dialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT) {
  pDC->SetBkMode(TRANSPARENT);
  const std::string cls = pWnd ? skin::ClassNameOf(pWnd->m_hWnd) : std::string();
  auto use = [&](const char* text, const char* bk, CBrush& brush) {
    pDC->SetTextColor(skin::App(text));
    const COLORREF colour = skin::App(bk);
    pDC->SetBkColor(colour);
    // The brushes follow the application colours, which may be loaded or edited after
    // the dialog was constructed.
    LOGBRUSH current{};
    if (!brush.GetSafeHandle() || brush.GetLogBrush(&current) == 0 || current.lbColor != colour) {
      // The old brush is released first, because the object holds one handle at a time.
      brush.DeleteObject();
      brush.CreateSolidBrush(colour);
    }
    return static_cast<HBRUSH>(brush.GetSafeHandle());
  };
  if (cls == "ComboBox" || cls == "Edit") {
    if (pWnd->IsWindowEnabled()) return use("cWindowText", "cWindow", m_windowBrush);
    return use("cBtnText", "cBtnFace", m_faceBrush);
  }
  if (cls == "Button" || cls == "Static" || cls == "msctls_trackbar32") return use("cBtnText", "cBtnFace", m_faceBrush);
  // ComboLBox is the class of a combo box's drop-down list.
  if (cls == "ListBox" || cls == "ComboLBox") return use("cWindowText", "cWindow", m_windowBrush);
  KxDiagnosticAt(KxLevel::Trace, "ZRMFC_Dialog : find no specifique ctrl color code for %s\n", cls.c_str());
  return static_cast<HBRUSH>(m_faceBrush.GetSafeHandle());
}

BOOL ZRMFC_Dialog::OnNcActivate(BOOL bActive) {
  // Stored before the strip is invalidated, so that the repaint picks the caption colours of the
  // new state.
  m_active = bActive;
  InvalidateTitleBar();
  return CDialog::OnNcActivate(bActive);
}

BOOL ZRMFC_Dialog::PreTranslateMessage(MSG* pMsg) {
  // Only messages for the dialog's own window are examined; those for child controls go straight
  // to the base class.
  if (pMsg->hwnd == m_hWnd) {
    // Read as unsigned on purpose of the tests below: a y of -5, possible while the mouse is
    // captured, becomes 65531 and so never counts as inside the bar. With no own bar h is 0 and no
    // click matches.
    const int y = static_cast<int>(static_cast<WORD>(HIWORD(pMsg->lParam)));
    const int h = GetHeightTitleBar();
    // Non-client mouse messages carry screen coordinates: the press point is converted,
    // so the drag starts where the mouse is and the window does not jump by its frame.
    POINT screen{static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam))};
    ClientToScreen(&screen);
    const LPARAM screenParam = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    switch (pMsg->message) {
      case WM_LBUTTONDOWN:
        if (y < h) {
          // A press on HTCAPTION makes Windows start its own move loop, so the drawn bar drags the
          // window like a real caption. TRUE keeps the original client message from being
          // dispatched.
          PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, screenParam);
          return TRUE;
        }
        break;
      case WM_LBUTTONUP:
        if (y < h) {
          PostMessage(WM_NCLBUTTONUP, HTCAPTION, screenParam);
          return TRUE;
        }
        break;
      case WM_LBUTTONDBLCLK:
        // Only a resizable dialog switches between maximized and normal; in others the double
        // click goes on as usual.
        if (y < h && (GetStyle() & WS_THICKFRAME)) {
          WINDOWPLACEMENT wp{};
          // GetWindowPlacement requires the length to be filled in beforehand.
          wp.length = sizeof(wp);
          GetWindowPlacement(&wp);
          ShowWindow(wp.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWNORMAL : SW_SHOWMAXIMIZED);
          return TRUE;
        }
        break;
      case WM_NCPAINT:
        OnNcPaint();
        return FALSE;
      default:
        break;
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT ZRMFC_Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The strip is invalidated before the base class stores the new text. This works because
  // invalidating only marks the area; the painting that reads the caption comes later.
  if (message == WM_SETTEXT) InvalidateTitleBar();
  return CDialog::WindowProc(message, wParam, lParam);
}
