// The export-protocol form: sorted entries linked to their protocols, Save and Delete only
// for protocols that are not permanent, the notifications to the parent, deletion, and
// the current protocol handed to the caller.
#include <raycaster/Vol_ExportProtocol.h>
#include <raycaster/Vol_ProtocolForm.h>

#include <foundation/GColor.h>
#include <corekit/CRessourcesManagement.h>
#include <testsupport/WindowDriver.h>
#include <widgetkit/ZRMFC_ButtonRcManager.h>
#include <win32/libraries.h>

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

namespace {

constexpr UINT kFormId = 500;

class Host : public CWnd {
 public:
  std::vector<int> codes;  // the high words of the form's notifications
  int cancels = 0;         // IDCANCEL from the form

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    if (LOWORD(wParam) == kFormId) codes.push_back(static_cast<short>(HIWORD(wParam)));
    if (wParam == IDCANCEL) ++cancels;
    return TRUE;
  }
};

struct Protocol : Vol_ExportProtocol {
  Protocol(const char* name, bool permanent) {
    SetMesureBetweenSliceRange(1, 30);
    SetMesureBetweenExtremValueRange(1, 500);
    SetNbImageRange(2, 1000);
    SetName(name);
    SetPermanent(permanent);
  }
};

class ProtocolForm : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skinned dialog paints in the named application colours the program loads.
    for (auto [name, value] : {std::pair<const char*, COLORREF>{"cBtnFace", RGB(48, 48, 52)},
                               {"cBtnText", RGB(230, 230, 230)}, {"cWindow", RGB(32, 32, 36)},
                               {"cWindowText", RGB(240, 240, 240)}, {"cBtnShadow", RGB(16, 16, 16)},
                               {"cBtnHighLight", RGB(110, 110, 120)}, {"cHighlight", RGB(40, 90, 160)},
                               {"cGrayText", RGB(120, 120, 120)}, {"cWindowFrame", RGB(0, 0, 0)}})
      FWK::GAppColor::Set(FWK::GAppColor::Add(name), value);
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "export", WS_POPUP | WS_VISIBLE, 40, 40, 600, 200, nullptr,
                              nullptr));
    ASSERT_TRUE(form.Create(POINT{10, 20}, kFormId, &host));
    thorax = std::make_unique<Protocol>("Thorax", true);
    abdomen = std::make_unique<Protocol>("Abdomen", false);
    form.SetProtocols({thorax.get(), abdomen.get()});
  }
  void TearDown() override {
    form.DestroyWindow();
    host.DestroyWindow();
  }
  void Select(int entry) {
    form.SendDlgItemMessage(Vol_ProtocolForm::kCombo, CB_SETCURSEL, static_cast<WPARAM>(entry));
    form.SendMessage(WM_COMMAND, MAKEWPARAM(Vol_ProtocolForm::kCombo, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(form.GetDlgItem(Vol_ProtocolForm::kCombo)->m_hWnd));
  }
  void Click(int id) {
    form.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(form.GetDlgItem(id)->m_hWnd));
  }
  bool Enabled(int id) {
    auto* button = dynamic_cast<ZRMFC_VARNButton*>(CWnd::FromHandlePermanent(form.GetDlgItem(id)->m_hWnd));
    return button && button->o_IsEnabled();
  }

  Host host;
  Vol_ProtocolForm form;
  std::unique_ptr<Protocol> thorax, abdomen;
};

TEST_F(ProtocolForm, SortedEntriesStandForTheirProtocols) {
  char text[64] = {};
  form.SendDlgItemMessage(Vol_ProtocolForm::kCombo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Abdomen");  // sorted before the first protocol
  Select(0);
  ASSERT_NE(form.GetCurrentProtocol(), nullptr);
  EXPECT_EQ(form.GetCurrentProtocol()->GetName(), "Abdomen");
  EXPECT_NE(form.GetCurrentProtocol(), abdomen.get());  // a clone
  EXPECT_TRUE(Enabled(Vol_ProtocolForm::kSave));
  EXPECT_TRUE(Enabled(Vol_ProtocolForm::kDelete));
  Select(1);
  EXPECT_EQ(form.GetCurrentProtocol()->GetName(), "Thorax");
  EXPECT_FALSE(Enabled(Vol_ProtocolForm::kSave));  // permanent
  EXPECT_FALSE(Enabled(Vol_ProtocolForm::kDelete));
  EXPECT_EQ(host.codes, (std::vector<int>{-5, -5}));
  EXPECT_TRUE(form.HaveProtoNamed("thorax"));  // the combo box's case-insensitive match
  EXPECT_FALSE(form.HaveProtoNamed("Head"));
}

TEST_F(ProtocolForm, DeleteNeedsASelection) {
  Select(-1);
  host.codes.clear();
  Click(Vol_ProtocolForm::kDelete);
  Click(Vol_ProtocolForm::kSave);
  EXPECT_TRUE(host.codes.empty());
  Select(0);
  host.codes.clear();
  Click(Vol_ProtocolForm::kDelete);
  EXPECT_EQ(host.codes, (std::vector<int>{-2}));
  std::list<Vol_ExportProtocol*> left;
  form.GetProtocols(left);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.front()->GetName(), "Thorax");
  EXPECT_FALSE(form.HaveProtoNamed("Abdomen"));
}

// Through the mouse and the keyboard: the Delete button removes the selected protocol,
// Enter and Escape ask the parent to cancel.
TEST_F(ProtocolForm, DeleteByMouseAndKeysToTheParent) {
  Select(0);
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(host.m_hWnd, KX_BINARY_DIR "/test-output", "raycaster_protocol_form");
  host.codes.clear();
  HWND del = form.GetDlgItem(Vol_ProtocolForm::kDelete)->m_hWnd;
  RECT r{};
  ::GetClientRect(del, &r);
  kxtest::Click(del, POINT{r.right / 2, r.bottom / 2});
  EXPECT_EQ(host.codes, (std::vector<int>{-2}));
  EXPECT_FALSE(form.HaveProtoNamed("Abdomen"));
  form.SendMessage(WM_COMMAND, IDOK, 0);
  form.SendMessage(WM_COMMAND, IDCANCEL, 0);
  kxtest::PumpMessages();
  EXPECT_EQ(host.cancels, 2);
}

TEST_F(ProtocolForm, CurrentProtocolGoesToTheCallerAndBack) {
  Select(0);
  Vol_ExportProtocol* fetched = nullptr;
  EXPECT_EQ(form.SendMessage(Vol_ProtocolForm::kGetProtocols, reinterpret_cast<WPARAM>(&fetched)), 1);
  std::unique_ptr<Vol_ExportProtocol> owned(fetched);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(owned->GetName(), "Abdomen");

  owned->SetMesureBetweenExtremValue(200);
  form.SendMessage(Vol_ProtocolForm::kSetProtocols, reinterpret_cast<WPARAM>(owned.get()), 1);
  std::list<Vol_ExportProtocol*> stored;
  form.GetProtocols(stored);
  EXPECT_FLOAT_EQ(stored.back()->GetMesureBetweenExtremValue(), 200);  // the selected entry took it

  Protocol head("Head", false);
  form.AddNewProto(&head);
  EXPECT_EQ(form.GetCurrentProtocol()->GetName(), "Head");
  form.AddNewProto(&head);  // a second entry of the same name: the caller checks first
  form.GetProtocols(stored);
  EXPECT_EQ(stored.size(), 4u);
}

// Each of the four buttons shows a picture of its own, in both sizes, from artpack's
// images (two of them had none: their ids named pictures of another size or none).
TEST_F(ProtocolForm, EachButtonHasItsOwnPictureInBothSizes) {
  HMODULE artpack = ::LoadLibraryA("artpack.dll");
  ASSERT_NE(artpack, nullptr);
  std::vector<int> small, big;
  for (int id : {Vol_ProtocolForm::kNew, Vol_ProtocolForm::kSave, Vol_ProtocolForm::kDelete, Vol_ProtocolForm::kReset}) {
    auto* button = dynamic_cast<ZRMFC_VARNButton*>(CWnd::FromHandlePermanent(form.GetDlgItem(id)->m_hWnd));
    ASSERT_NE(button, nullptr) << id;
    ZRMFC_ButtonRcManager* pictures = button->o_GetbuttonRcManager();
    small.push_back(pictures->GetIDRcNorm(ZRMFC_IMAGE_SMALL));
    big.push_back(pictures->GetIDRcNorm(ZRMFC_IMAGE_BIG));
    // artpack holds a small and a big picture under those ids.
    for (auto [type, picture] : {std::pair<const char*, int>{"PNG42X42", small.back()}, {"PNG128X128", big.back()}}) {
      int size = 0;
      std::unique_ptr<BYTE[]> bytes(static_cast<BYTE*>(
          VARN_Utils::CRessourcesManagement::LoadFromRessource(artpack, MAKEINTRESOURCEA(picture), type, size)));
      EXPECT_TRUE(bytes && size > 0) << id << " " << type << " " << picture;
    }
  }
  // Four different pictures.
  for (size_t i = 0; i < small.size(); ++i)
    for (size_t k = i + 1; k < small.size(); ++k) {
      EXPECT_NE(small[i], small[k]);
      EXPECT_NE(big[i], big[k]);
    }
  ::FreeLibrary(artpack);
}

}  // namespace
