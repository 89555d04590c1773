// The skinned buttons, combo boxes and group boxes painted on a skinned dialog: pixels of
// the push button states, check boxes, the combo box's drop-down width and item order,
// and the group box caption.
#include <testsupport/SkinFixture.h>
#include "SkinnedIds.h"

#include <widgetkit/ZRMFC_Dialog.h>
#include <widgetkit/ZRMFC_XPButton.h>

#include <mfcui/afxwin.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

namespace {

uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

class SkinnedButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    kxtest::SetDarkScheme();
    ASSERT_TRUE(dlg.Create(IDD_SKINNED));
    dlg.ShowWindow(SW_SHOW);
    kxtest::PumpMessages();
  }
  void TearDown() override { dlg.DestroyWindow(); }
  std::vector<uint32_t> Pixels(int id, RECT* client) {
    CWnd* w = dlg.GetDlgItem(id);
    w->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    w->GetClientRect(client);
    return kxtest::ClientPixels(w->m_hWnd);
  }
  ZRMFC_Dialog dlg{IDD_SKINNED};
};

TEST_F(SkinnedButtons, APushButtonPaintsItsThreeBandsByState) {
  RECT c;
  // Normal: the top band starts near RGB(90, 90, 90); disabled: the fixed greys.
  std::vector<uint32_t> px = Pixels(IDOK, &c);
  const int x = c.right / 2;
  auto at = [&](int y) { return px[static_cast<size_t>(y) * c.right + x]; };
  EXPECT_NEAR(90, static_cast<int>(at(1) >> 16), 8);
  EXPECT_NEAR(38, static_cast<int>(at(c.bottom - 2) >> 16), 8);
  dlg.GetDlgItem(IDOK)->EnableWindow(FALSE);
  px = Pixels(IDOK, &c);
  EXPECT_NEAR(49, static_cast<int>(at(1) >> 16), 3);
  EXPECT_NEAR(33, static_cast<int>(at(c.bottom - 2) >> 16), 3);
  // Whatever the application colours say.
  FWK::GAppColor::Set(FWK::GAppColor::Add("cGrayText"), RGB(255, 0, 255));
  px = Pixels(IDOK, &c);
  EXPECT_NEAR(49, static_cast<int>(at(1) >> 16), 3);
  kxtest::SetDarkScheme();
}

TEST_F(SkinnedButtons, CheckBoxesShowTickDotAndIndeterminateSquare) {
  auto* tri = static_cast<CButton*>(dlg.GetDlgItem(IDC_TRISTATE));
  tri->SetCheck(BST_INDETERMINATE);
  RECT c;
  std::vector<uint32_t> px = Pixels(IDC_TRISTATE, &c);
  const int mid = c.bottom / 2;
  // The shrunk box (x 3..14) filled with the mark colour "cBtnCheck".
  EXPECT_EQ(Rgb(RGB(255, 170, 0)), px[static_cast<size_t>(mid) * c.right + 8]);
  tri->SetCheck(BST_UNCHECKED);
  px = Pixels(IDC_TRISTATE, &c);
  EXPECT_EQ(Rgb(RGB(20, 20, 24)), px[static_cast<size_t>(mid) * c.right + 8]) << "the box background cWindow";
  auto* radio = static_cast<CButton*>(dlg.GetDlgItem(IDC_RADIO));
  radio->SetCheck(BST_CHECKED);
  px = Pixels(IDC_RADIO, &c);
  const int cx = (1 + 16) / 2, cy = (c.bottom / 2 - 8 + 1 + c.bottom / 2 + 8) / 2;
  EXPECT_EQ(Rgb(RGB(255, 170, 0)), px[static_cast<size_t>(cy) * c.right + cx]) << "the dot";
}

TEST_F(SkinnedButtons, CheckBoxesAndRadiosShowTheDialogBesideTheirText) {
  // The far right of each control holds neither box nor text: it shows the dialog's face
  // (the scheme's cBtnFace), not a black surface of its own. The dialog was constructed
  // before the scheme was set: its brushes follow the colours of now.
  for (int id : {IDC_TRISTATE, IDC_RADIO}) {
    RECT c;
    const std::vector<uint32_t> px = Pixels(id, &c);
    EXPECT_EQ(Rgb(RGB(48, 48, 52)), px[static_cast<size_t>(c.bottom / 2) * c.right + c.right - 2])
        << id;
  }
}

TEST_F(SkinnedButtons, ANonAutomaticCheckBoxPaintsNothing) {
  ZRMFC_XPButton button;
  ASSERT_TRUE(button.Create("Manual", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, RECT{0, 0, 80, 20}, &dlg, 900));
  // Fill the surface, then let the button paint: nothing may change.
  CClientDC dc(&button);
  dc.FillSolidRect(0, 0, 80, 20, RGB(1, 2, 3));
  button.Invalidate(FALSE);
  button.UpdateWindow();
  const std::vector<uint32_t> px = kxtest::ClientPixels(button.m_hWnd);
  int other = 0;
  for (uint32_t p : px) other += p != 0x010203u;
  EXPECT_EQ(0, other);
  button.DestroyWindow();
}

TEST_F(SkinnedButtons, TheComboBoxWidensItsListAndNeverNarrowsIt) {
  auto* combo = static_cast<ZRMFC_XPComboBox*>(CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDC_MODE)));
  ASSERT_NE(nullptr, combo);
  combo->AddString("A");
  combo->AddString("A much longer entry of the list");
  combo->SetCurSel(0);
  combo->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CClientDC dc(combo);
  CFont* old = dc.SelectObject(combo->GetFont());
  const UINT widest = static_cast<UINT>(dc.GetTextExtent("A much longer entry of the list").cx) + 10;
  dc.SelectObject(old);
  EXPECT_GE(combo->GetWidestWidth() + 2, widest);
  EXPECT_GE(static_cast<UINT>(combo->SendMessage(CB_GETDROPPEDWIDTH)), combo->GetWidestWidth());
  const UINT before = combo->GetWidestWidth();
  combo->DeleteString(1);
  combo->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(before, combo->GetWidestWidth());
  // Item comparison is reversed, so sorted owner-drawn lists come out descending.
  COMPAREITEMSTRUCT cis{};
  cis.itemID1 = 0;
  cis.itemID2 = 1;
  cis.itemData1 = reinterpret_cast<ULONG_PTR>("abc");
  cis.itemData2 = reinterpret_cast<ULONG_PTR>("abd");
  EXPECT_EQ(1, combo->CompareItem(&cis));
  std::swap(cis.itemData1, cis.itemData2);
  EXPECT_EQ(-1, combo->CompareItem(&cis));
  cis.itemID1 = static_cast<UINT>(-1);
  EXPECT_EQ(0, combo->CompareItem(&cis));
}

TEST_F(SkinnedButtons, TheGroupBoxCaptionGetsASpaceOnEachSide) {
  auto* group = static_cast<ZRMFC_XPGroupBox*>(CWnd::FromHandlePermanent(*dlg.GetDlgItem(IDC_GROUP)));
  ASSERT_NE(nullptr, group);
  group->SetText("abc").SetAlignment(1).SetFontBold(TRUE);
  EXPECT_EQ(" abc ", group->GetCaption());
  ZRMFC_XPGroupBox unattached;
  unattached.SetText("x");
  EXPECT_EQ("", unattached.GetCaption());
  EXPECT_TRUE(group->GetStyle() & BS_ICON);
}

}  // namespace
