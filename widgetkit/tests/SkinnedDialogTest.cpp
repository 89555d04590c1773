// The skinned dialog opened from a template through the real window layer: its own title
// bar, texts translated through the French catalogue, the plain controls subclassed into
// the skinned ones, the flat frame, the close button and the caption behaviour, and the
// buttons and picture that a derived dialog binds and skins itself.
#include <testsupport/ShippedDocs.h>
#include <testsupport/SkinFixture.h>
#include "SkinnedIds.h"

#include <widgetkit/ZRMFC_Dialog.h>
#include <widgetkit/ZRMFC_Edit.h>
#include <widgetkit/ZRMFC_ToolbarControls.h>
#include <widgetkit/ZRMFC_VARNButton.h>
#include <widgetkit/ZRMFC_XPButton.h>

#include <mfcui/afxwin.h>
#include <testsupport/WindowDriver.h>

#include "UserInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A skinned dialog that records the messages its window procedure sees.
class RecordingDlg : public ZRMFC_Dialog {
 public:
  explicit RecordingDlg(UINT id, CWnd* parent = nullptr) : ZRMFC_Dialog(id, parent) {}
  std::vector<std::pair<UINT, WPARAM>> seen;
  std::function<void(CDataExchange*)> exchange;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONUP) seen.emplace_back(message, wParam);
    return ZRMFC_Dialog::WindowProc(message, wParam, lParam);
  }
  void DoDataExchange(CDataExchange* pDX) override {
    if (exchange) exchange(pDX);
  }
};

// A dialog that binds an image button's picture control and two buttons itself, and
// turns the buttons into skinned text buttons: one keeps its template text, one is given
// a text. It records the commands it receives.
class OwnButtonsDlg : public ZRMFC_Dialog {
 public:
  OwnButtonsDlg() : ZRMFC_Dialog(IDD_OWN_BUTTONS) {}
  ZRMFC_StaticPicture picture;
  ZRMFC_VARNButton taken;
  ZRMFC_VARNButton given;
  std::vector<WPARAM> commands;
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDC_PICTURE, picture);
    DDX_Control(dx, IDC_TAKEN, taken);
    DDX_Control(dx, IDC_GIVEN, given);
  }
  BOOL OnInitDialog() override {
    ZRMFC_Dialog::OnInitDialog();
    InitButton(taken, "");
    InitButton(given, "S\xe9rie 2");
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(wParam);
    return ZRMFC_Dialog::WindowProc(message, wParam, lParam);
  }
};

// An owner window that runs a step each time a modal loop it owns goes idle.
class Owner : public CWnd {
 public:
  std::function<void(UINT, HWND)> onIdle;

 protected:
  afx_msg void OnEnterIdle(UINT why, CWnd* who) {
    if (onIdle) onIdle(why, AfxGetSafeHwnd(who));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_WM_ENTERIDLE()
END_MESSAGE_MAP()

RECT ChildRect(CWnd& dlg, int id) {
  RECT r;
  dlg.GetDlgItem(id)->GetWindowRect(&r);
  dlg.ScreenToClient(&r);
  return r;
}

std::string Text(CWnd* wnd) {
  CString s;
  wnd->GetWindowText(s);
  return s.GetString();
}

class SkinnedDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    kxtest::SetDarkScheme();
    ZRMFC_Dialog::m_FontSize = 10;
  }
  void TearDown() override { ZRMFC_ButtonRcManager::o_FreeCommonRaster(); }
  kxtest::FrenchCatalogue french;
  kxtest::ViewerImages images;  // the image module, as the program loads it at start-up
};

TEST_F(SkinnedDialog, OpensWithItsOwnTitleBarTranslatedTextsAndSkinnedControls) {
  ASSERT_TRUE(french.Ok());
  RecordingDlg dlg(IDD_SKINNED);
  ASSERT_TRUE(dlg.Create(IDD_SKINNED));
  dlg.ShowWindow(SW_SHOW);
  kxtest::PumpMessages();
  EXPECT_TRUE(dlg.HasOwnTitleBar());
  EXPECT_EQ(20, dlg.GetHeightTitleBar());
  EXPECT_FALSE(dlg.GetStyle() & WS_DLGFRAME);
  EXPECT_FALSE(dlg.GetExStyle() & WS_EX_CONTROLPARENT);

  // Translated: the caption and the controls' texts; an empty text stays empty.
  EXPECT_EQ("R\xe9glages de l'image", Text(&dlg));
  EXPECT_EQ("Inverser", Text(dlg.GetDlgItem(IDC_INVERT)));
  EXPECT_EQ("Affichage", Text(dlg.GetDlgItem(IDC_GROUP)));
  EXPECT_EQ("Annuler", Text(dlg.GetDlgItem(IDCANCEL)));
  EXPECT_EQ("", Text(dlg.GetDlgItem(IDC_EMPTY)));

  // Subclassed by family.
  EXPECT_NE(nullptr, dynamic_cast<ZRMFC_XPGroupBox*>(CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDC_GROUP))));
  EXPECT_NE(nullptr, dynamic_cast<ZRMFC_XPButton*>(CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDC_INVERT))));
  EXPECT_NE(nullptr, dynamic_cast<ZRMFC_XPButton*>(CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDC_RADIO))));
  EXPECT_NE(nullptr, dynamic_cast<ZRMFC_XPButton*>(CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDOK))));
  EXPECT_NE(nullptr, dynamic_cast<ZRMFC_XPComboBox*>(CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDC_MODE))));
  EXPECT_NE(nullptr, dynamic_cast<ZRMFC_Edit*>(CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDC_LEVEL))));
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDC_EMPTY)));  // statics stay plain
  EXPECT_EQ(10u, dlg.GetOwnedControls().size());  // group box, 5 buttons, combo box, 3 edits

  // Every child is the title-bar height lower than the template puts it.
  RECT units{60, 14, 110, 26};
  dlg.MapDialogRect(&units);
  EXPECT_EQ(units.top + 20, ChildRect(dlg, IDC_LEVEL).top);
  EXPECT_EQ(units.left, ChildRect(dlg, IDC_LEVEL).left);

  // The close button: a 20 x 20 square at the top right of the client area, id IDCANCEL.
  ZRMFC_VARNButton* close = dlg.GetCloseButton();
  ASSERT_NE(nullptr, close);
  RECT client;
  dlg.GetClientRect(&client);
  RECT cr;
  close->GetWindowRect(&cr);
  dlg.ScreenToClient(&cr);
  EXPECT_TRUE(CRect(client.right - 20, 0, client.right, 20) == cr);
  EXPECT_EQ(IDCANCEL, close->GetDlgCtrlID());
  // It is an image button over the active caption's top colour, with the cross images.
  EXPECT_EQ(static_cast<UINT>(BS_OWNERDRAW), close->GetStyle() & 0x0F);
  EXPECT_EQ(RGB(70, 110, 170), close->o_GetColor());
  EXPECT_EQ(12126, close->o_GetbuttonRcManager()->GetIDRcNorm(ZRMFC_IMAGE_SMALL));
  EXPECT_EQ(12123, close->o_GetbuttonRcManager()->GetIDRcNorm(ZRMFC_IMAGE_BIG));

  // Some content for the picture.
  auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_MODE));
  combo->AddString("Lin\xe9" "aire");
  combo->AddString("Logarithmique");
  combo->SetCurSel(1);
  dlg.SetDlgItemText(IDC_LEVEL, "42");
  dlg.SetDlgItemText(IDC_NAME, "S\xe9rie 1");
  static_cast<CButton*>(dlg.GetDlgItem(IDC_INVERT))->SetCheck(BST_CHECKED);
  static_cast<CButton*>(dlg.GetDlgItem(IDC_TRISTATE))->SetCheck(BST_INDETERMINATE);
  static_cast<CButton*>(dlg.GetDlgItem(IDC_RADIO))->SetCheck(BST_CHECKED);
  // Pixels: the title bar's gradient at the top, the face colour below it, the caption
  // text in white somewhere in the title strip.
  dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME | RDW_ALLCHILDREN);
  kxtest::PumpMessages();
  const QImage image = kxtest::WindowImage(dlg.m_hWnd, false);
  RECT wr;
  dlg.GetWindowRect(&wr);
  POINT origin{0, 0};
  dlg.ClientToScreen(&origin);
  const int ox = origin.x - wr.left, oy = origin.y - wr.top;
  const QRgb top = image.pixel(ox + client.right / 2, oy + 0);
  EXPECT_NEAR(70, qRed(top), 6);
  EXPECT_NEAR(170, qBlue(top), 6);
  const QRgb low = image.pixel(ox + client.right / 2, oy + 19);
  EXPECT_LT(qBlue(low), 90);  // toward the bottom colour
  EXPECT_EQ(qRgb(48, 48, 52), (image.pixel(ox + client.right / 2, oy + client.bottom - 3) & 0xFFFFFF) | 0xFF000000);
  int white = 0;
  for (int x = ox + 2; x < ox + 150; ++x)
    for (int y = oy + 2; y < oy + 18; ++y) white += image.pixel(x, y) == qRgb(255, 255, 255);
  EXPECT_GT(white, 20) << "the caption is drawn in cCaptionText";
  // The frame is flat: the outer line in cBtnHighLight at the top left.
  EXPECT_EQ(qRgb(110, 110, 120), image.pixel(0, 0));
  // The close button shows its cross: red at its centre, dark at its corners' inside.
  const QImage closeImage = kxtest::WindowImage(close->m_hWnd);
  const QRgb cross = closeImage.pixel(10, 10);
  const QRgb square = closeImage.pixel(4, 10);
  EXPECT_GT(qRed(cross), 150) << std::hex << cross;
  EXPECT_LT(qGreen(cross), 100) << std::hex << cross;
  EXPECT_LT(qRed(square) + qGreen(square) + qBlue(square), 200) << std::hex << square;
  kxtest::SaveWindowPng(dlg.m_hWnd, kxtest::PictureFolder(), "skinned_dialog_fr");
  dlg.DestroyWindow();
}

TEST_F(SkinnedDialog, ATemplateWithoutCaptionGetsNoTitleBar) {
  RecordingDlg dlg(IDD_PLAIN);
  ASSERT_TRUE(dlg.Create(IDD_PLAIN));
  EXPECT_FALSE(dlg.HasOwnTitleBar());
  EXPECT_EQ(0, dlg.GetHeightTitleBar());
  EXPECT_EQ(nullptr, dlg.GetCloseButton());
  RECT units{7, 7, 57, 19};
  dlg.MapDialogRect(&units);
  EXPECT_EQ(units.top, ChildRect(dlg, IDC_LEVEL).top);  // not moved
  // Clicks in the top strip stay ordinary clicks.
  dlg.ShowWindow(SW_SHOW);
  kxtest::Click(dlg.m_hWnd, POINT{2, 2});
  EXPECT_TRUE(dlg.seen.empty());
  dlg.DestroyWindow();
}

TEST_F(SkinnedDialog, ACreateWithAnotherIdStillMakesTheConstructorsTemplate) {
  RecordingDlg dlg(IDD_PLAIN);
  ASSERT_TRUE(dlg.Create(IDD_SKINNED));
  EXPECT_NE(nullptr, dlg.GetDlgItem(IDC_LEVEL));
  EXPECT_EQ(nullptr, dlg.GetDlgItem(IDC_MODE));
  dlg.DestroyWindow();
  RecordingDlg missing(4999);
  EXPECT_FALSE(missing.Create(4999));
  EXPECT_EQ(-1, missing.DoModal());
}

TEST_F(SkinnedDialog, AControlBoundByTheDerivedDialogKeepsItsOwnObject) {
  CComboBox own;
  RecordingDlg dlg(IDD_SKINNED);
  dlg.exchange = [&](CDataExchange* dx) { DDX_Control(dx, IDC_MODE, own); };
  ASSERT_TRUE(dlg.Create(IDD_SKINNED));
  EXPECT_EQ(&own, CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDC_MODE)));
  EXPECT_EQ(9u, dlg.GetOwnedControls().size());
  dlg.DestroyWindow();
}

TEST_F(SkinnedDialog, BoundButtonsAndThePictureAreNotReskinnedAndInitButtonMakesTextButtons) {
  ASSERT_TRUE(french.Ok());
  OwnButtonsDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_OWN_BUTTONS));
  dlg.ShowWindow(SW_SHOW);
  kxtest::PumpMessages();
  // The picture control is a "Button" window, yet it keeps the object that bound it.
  EXPECT_EQ(&dlg.picture, CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDC_PICTURE)));
  EXPECT_EQ(&dlg.taken, CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDC_TAKEN)));
  EXPECT_EQ(&dlg.given, CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDC_GIVEN)));
  ASSERT_EQ(1u, dlg.GetOwnedControls().size());  // only OK is skinned by the base
  EXPECT_EQ(dlg.GetDlgItem(IDOK)->m_hWnd, dlg.GetOwnedControls()[0]->m_hWnd);

  struct Case {
    ZRMFC_VARNButton* button;
    std::wstring text;
  } cases[] = {
      {&dlg.taken, L"Annuler"},     // empty text: the (translated) window text
      {&dlg.given, L"S\u00e9rie 2"},  // the given text, Latin-9 read as such
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button->GetDlgCtrlID());
    EXPECT_EQ(c.text, c.button->o_GetText());
    EXPECT_EQ(static_cast<UINT>(BS_OWNERDRAW), c.button->GetStyle() & 0x0F);
    EXPECT_EQ(RGB(48, 48, 52), c.button->o_GetColor());
    EXPECT_EQ(12336, c.button->o_GetbuttonRcManager()->GetIDRcNorm(ZRMFC_IMAGE_SMALL));
    EXPECT_EQ(12335, c.button->o_GetbuttonRcManager()->GetIDRcNorm(ZRMFC_IMAGE_BIG));
  }

  // A click on a skinned text button reaches the dialog as its command.
  RECT r;
  dlg.taken.GetClientRect(&r);
  kxtest::Click(dlg.taken.m_hWnd, POINT{r.right / 2, r.bottom / 2});
  kxtest::PumpMessages();
  EXPECT_NE(dlg.commands.end(), std::find(dlg.commands.begin(), dlg.commands.end(),
                                          static_cast<WPARAM>(MAKEWPARAM(IDC_TAKEN, BN_CLICKED))));
  dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME | RDW_ALLCHILDREN);
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(dlg.m_hWnd, kxtest::PictureFolder(), "skinned_dialog_own_buttons");
  dlg.DestroyWindow();
}

TEST_F(SkinnedDialog, TheTitleBarDragsLikeACaptionAndTheCloseButtonCancels) {
  Owner owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr));
  RecordingDlg dlg(IDD_SKINNED, &owner);
  int step = 0;
  RECT before{}, after{};
  owner.onIdle = [&](UINT why, HWND who) {
    if (why != MSGF_DIALOGBOX || who != dlg.m_hWnd) return;
    POINT p{40, 8};
    dlg.ClientToScreen(&p);
    switch (step++) {
      case 0:
        // Press in the title strip, drag by (30, 20), release: the queued input goes
        // through the modal loop, which turns the press into a caption press.
        dlg.GetWindowRect(&before);
        kxuser::InjectMouse(p, 1, true, false, MK_LBUTTON);
        kxuser::InjectMouse(POINT{p.x + 30, p.y + 20}, 0, false, false, MK_LBUTTON);
        kxuser::InjectMouse(POINT{p.x + 30, p.y + 20}, 1, false, false, 0);
        break;
      case 1: {
        dlg.GetWindowRect(&after);
        RECT client;
        dlg.GetClientRect(&client);
        POINT c{client.right - 10, 10};  // the close button
        dlg.ClientToScreen(&c);
        kxuser::InjectMouse(c, 1, true, false, MK_LBUTTON);
        kxuser::InjectMouse(c, 1, false, false, 0);
        break;
      }
      default:
        break;
    }
  };
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  owner.onIdle = nullptr;
  ASSERT_GE(dlg.seen.size(), 1u);
  EXPECT_EQ(static_cast<UINT>(WM_NCLBUTTONDOWN), dlg.seen[0].first);
  EXPECT_EQ(static_cast<WPARAM>(HTCAPTION), dlg.seen[0].second);
  EXPECT_EQ(before.left + 30, after.left);
  EXPECT_EQ(before.top + 20, after.top);
  owner.DestroyWindow();
}

TEST_F(SkinnedDialog, ADoubleClickInTheTitleOfASizableDialogMaximisesAndRestores) {
  RecordingDlg dlg(IDD_SIZABLE);
  ASSERT_TRUE(dlg.Create(IDD_SIZABLE));
  dlg.ShowWindow(SW_SHOW);
  ASSERT_TRUE(dlg.HasOwnTitleBar());
  MSG msg{};
  msg.hwnd = dlg.m_hWnd;
  msg.message = WM_LBUTTONDBLCLK;
  msg.lParam = MAKELPARAM(30, 8);
  EXPECT_TRUE(dlg.PreTranslateMessage(&msg));
  EXPECT_TRUE(dlg.IsZoomed());
  EXPECT_TRUE(dlg.PreTranslateMessage(&msg));
  EXPECT_FALSE(dlg.IsZoomed());
  // Below the title strip it is an ordinary double click.
  msg.lParam = MAKELPARAM(30, 30);
  dlg.PreTranslateMessage(&msg);
  EXPECT_FALSE(dlg.IsZoomed());
  dlg.DestroyWindow();
}

TEST_F(SkinnedDialog, ControlColoursComeFromTheApplicationColours) {
  RecordingDlg dlg(IDD_SKINNED);
  ASSERT_TRUE(dlg.Create(IDD_SKINNED));
  struct Case {
    int id;
    bool enable;
    COLORREF text;
    COLORREF bk;
  } cases[] = {
      {IDC_LEVEL, true, RGB(240, 240, 240), RGB(20, 20, 24)},
      {IDC_LEVEL, false, RGB(230, 230, 230), RGB(48, 48, 52)},
      {IDC_MODE, true, RGB(240, 240, 240), RGB(20, 20, 24)},
      {IDC_INVERT, true, RGB(230, 230, 230), RGB(48, 48, 52)},
      {IDC_THICKNESS, true, RGB(230, 230, 230), RGB(48, 48, 52)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CWnd* control = dlg.GetDlgItem(c.id);
    control->EnableWindow(c.enable);
    CClientDC dc(control);
    const HBRUSH brush = reinterpret_cast<HBRUSH>(
        dlg.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(control->m_hWnd)));
    EXPECT_NE(nullptr, brush);
    EXPECT_EQ(c.text, dc.GetTextColor());
    EXPECT_EQ(c.bk, dc.GetBkColor());
    EXPECT_EQ(TRANSPARENT, dc.GetBkMode());
    control->EnableWindow(TRUE);
  }
  dlg.DestroyWindow();
}

}  // namespace
