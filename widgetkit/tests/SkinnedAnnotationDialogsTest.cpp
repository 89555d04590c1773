// The library's own dialogs run modally from their templates in the library's resources,
// driven through the queued input of the modal loop: the annotation properties dialog
// ("Set as default" updates the properties library, Ctrl+Enter validates, cancel leaves the
// element untouched, placement near an anchor) and the name dialog.
#include <testsupport/SkinFixture.h>

#include <widgetkit/ZRMFC_GE_InteractivePropertyDlg.h>

#include <mfcui/afxwin.h>
#include <shapekit/GE_Arrow.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Text.h>
#include <testsupport/WindowDriver.h>

#include "UserInternal.h"

#include <gtest/gtest.h>

#include <memory>

#include <functional>

namespace {

std::function<void(HWND)> g_script;

// Runs the script once the modal dialog is up (a thread timer fires inside its loop).
void Tick(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dlg = GetActiveWindow();
  if (!dlg || !IsWindowVisible(dlg) || !g_script) return;
  KillTimer(nullptr, id);
  auto script = std::move(g_script);
  g_script = nullptr;
  script(dlg);
}

void RunWhenShown(std::function<void(HWND)> script) {
  g_script = std::move(script);
  SetTimer(nullptr, 0, 10, Tick);
}

void Key(UINT vk) {
  kxuser::InjectKey(vk, true, false, false);
  kxuser::InjectKey(vk, false, false, false);
}
void Type(const char* text) {
  for (const char* p = text; *p; ++p) Key(LOBYTE(VkKeyScanA(*p)));
}
void ClickItem(HWND dlg, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dlg, id), &r);
  const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  kxuser::InjectMouse(p, 0, false, false, 0);
  kxuser::InjectMouse(p, 1, true, false, MK_LBUTTON);
  kxuser::InjectMouse(p, 1, false, false, 0);
}

class AnnotationDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    kxtest::SetDarkScheme();
    FWK::Singleton<GE_InteractivePropertiesLibrary>::instance().Clear();
  }
  void TearDown() override { FWK::Singleton<GE_InteractivePropertiesLibrary>::instance().Clear(); }
  GE_Manager manager;
  GE_Container container{&manager};
};

TEST_F(AnnotationDialogs, SetAsDefaultUpdatesThePropertiesLibrary) {
  // The element is not in the container, which would delete it: the test owns it.
  std::unique_ptr<GE_Text> textOwner = std::make_unique<GE_Text>(&container, GE_MODE_TEXT);
  GE_Text* text = textOwner.get();
  GE_InteractiveProperties before = text->GetProperties();
  ASSERT_NE(0, before.m_validity & GE_InteractiveProperties::VALID_TEXT);
  int clientWidth = 0;
  bool editFocused = false, hasArrowCombo = true;
  int captionPixels = 0;
  RunWhenShown([&](HWND dlg) {
    RECT c;
    GetClientRect(dlg, &c);
    clientWidth = c.right;
    editFocused = GetDlgCtrlID(GetFocus()) == 101;
    hasArrowCombo = GetDlgItem(dlg, 100) != nullptr;
    kxtest::SaveWindowPng(dlg, kxtest::PictureFolder(), "annotation_properties");
    // Its title ("Properties.") shows in the caption strip above the client area.
    const QImage picture = kxtest::WindowImage(dlg).convertToFormat(QImage::Format_RGB32);
    RECT w, c2;
    GetWindowRect(dlg, &w);
    GetClientRect(dlg, &c2);
    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    const QRgb face = picture.pixel(picture.width() - 6, (origin.y - w.top) / 2);
    for (int y = 3; y < origin.y - w.top; ++y)
      for (int x = 4; x < picture.width() / 2; ++x)
        if (picture.pixel(x, y) != face) ++captionPixels;
    Type("abc");  // the edit shows capitals
    ClickItem(dlg, 11001);
    ClickItem(dlg, IDOK);
  });
  EXPECT_TRUE(ZRMFC_GE_InteractivePropertyDlg::DisplayAnotationProperty(text, POINT{0, 0}));
  EXPECT_GE(clientWidth, 430);
  EXPECT_TRUE(editFocused);
  EXPECT_GT(captionPixels, 30) << "the dialog shows its title";
  EXPECT_FALSE(hasArrowCombo);
  EXPECT_EQ("ABC", text->GetProperties().m_text);
  // A later element of the same class starts with the edited properties.
  // The element is not in the container, which would delete it: the test owns it.
  std::unique_ptr<GE_Text> laterOwner = std::make_unique<GE_Text>(&container, GE_MODE_TEXT);
  GE_Text* later = laterOwner.get();
  const GE_InteractiveProperties defaults =
      FWK::Singleton<GE_InteractivePropertiesLibrary>::instance().GetDefaultProperties(*later);
  EXPECT_EQ("ABC", defaults.m_text);
  EXPECT_STREQ(before.m_font.GetFaceName(), defaults.m_font.GetFaceName());
}

TEST_F(AnnotationDialogs, CtrlEnterValidatesAndCancelLeavesTheElement) {
  // The element is not in the container, which would delete it: the test owns it.
  std::unique_ptr<GE_Text> textOwner = std::make_unique<GE_Text>(&container, GE_MODE_TEXT);
  GE_Text* text = textOwner.get();
  RunWhenShown([&](HWND) {
    Type("xy");
    kxuser::InjectKey(VK_CONTROL, true, false, false);
    kxuser::InjectKey(VK_RETURN, true, false, false);
  });
  EXPECT_TRUE(ZRMFC_GE_InteractivePropertyDlg::DisplayAnotationProperty(text, POINT{0, 0}));
  // The keys are released once the dialog has gone (its loop ended on the key press).
  kxuser::InjectKey(VK_RETURN, false, false, false);
  kxuser::InjectKey(VK_CONTROL, false, false, false);
  kxtest::PumpMessages();
  // Not ticked: the library keeps no entry with the text.
  EXPECT_EQ("", FWK::Singleton<GE_InteractivePropertiesLibrary>::instance().GetDefaultProperties(*text).m_text);

  RunWhenShown([&](HWND) {
    Type("zz");
    Key(VK_ESCAPE);
  });
  const std::string kept = text->GetProperties().m_text;
  EXPECT_FALSE(ZRMFC_GE_InteractivePropertyDlg::DisplayAnotationProperty(text, POINT{0, 0}));
  EXPECT_EQ(kept, text->GetProperties().m_text);
  EXPECT_FALSE(ZRMFC_GE_InteractivePropertyDlg::DisplayAnotationProperty(nullptr, POINT{0, 0}));
}

TEST_F(AnnotationDialogs, ArrowPropertiesOpenAboveLeftOfAnAnchorNearTheCorner) {
  // The element is not in the container, which would delete it: the test owns it.
  std::unique_ptr<GE_SimpleArrow> arrowOwner = std::make_unique<GE_SimpleArrow>(&container);
  GE_SimpleArrow* arrow = arrowOwner.get();
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const POINT anchor{sw - 20, sh - 20};
  RECT placed{};
  int typeTop = -1, sizeTop = -1;
  RunWhenShown([&](HWND dlg) {
    GetWindowRect(dlg, &placed);
    RECT a, b;
    GetWindowRect(GetDlgItem(dlg, 100), &a);
    GetWindowRect(GetDlgItem(dlg, 104), &b);
    typeTop = a.top;
    sizeTop = b.top;
    SetFocus(GetDlgItem(dlg, 100));
    Key(VK_DOWN);  // "Simple Fill"
    Key(VK_RETURN);
  });
  EXPECT_TRUE(ZRMFC_GE_InteractivePropertyDlg::DisplayAnotationProperty(arrow, anchor));
  EXPECT_EQ(sw, placed.right);
  EXPECT_EQ(anchor.y + 15 - (placed.bottom - placed.top) - 30, placed.top);
  EXPECT_GT(sizeTop, typeTop) << "the arrow size combo box is on the next row";
  EXPECT_EQ(FWK::SIMPLE_FILLED, arrow->GetProperties().m_arrowType);
}

TEST_F(AnnotationDialogs, TheNameDialogKeepsTheCallersTitleAndLimitsTheValue) {
  ZRMFC_NameDialog dlg("Protocol name", "abc");
  std::string caption;
  LRESULT limit = 0;
  RunWhenShown([&](HWND h) {
    char text[128] = {0};
    GetWindowTextA(h, text, sizeof(text));
    caption = text;
    limit = SendDlgItemMessageA(h, 13063, EM_GETLIMITTEXT, 0, 0);
    Key(VK_END);
    Type("d");
    Key(VK_RETURN);
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ("Protocol name", caption);
  EXPECT_EQ(255, limit);
  EXPECT_EQ("abcd", dlg.GetVal());
  ZRMFC_NameDialog empty;
  EXPECT_EQ("", empty.GetVal());
}

}  // namespace
