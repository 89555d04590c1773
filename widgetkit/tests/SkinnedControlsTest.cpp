// The edits, sliders and data-exchange functions of the library on a skinned dialog,
// driven through the real input path (keys typed into the focused edit).
#include <testsupport/SkinFixture.h>
#include "SkinnedIds.h"

#include <widgetkit/ZRMFC_DDX.h>
#include <widgetkit/ZRMFC_Dialog.h>
#include <widgetkit/ZRMFC_Edit.h>
#include <widgetkit/ZRMFC_Slider.h>

#include <mfcui/afxwin.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs a modeless dialog built from the IDD_SKINNED template whose controls are bound to library
// objects in the first data exchange, and checks them by text, position or pixels. Save and Load
// park a callable in the dialog and let UpdateData call it back with a CDataExchange set for
// reading or writing. Message boxes are diverted into a list while a test runs, so a refused value
// shows up as text to compare. The integer policy is also tried alone, with no window.
constexpr UINT kCtrlReturnMsg = WM_APP + 5;

class ControlsDlg : public ZRMFC_Dialog {
 public:
  ControlsDlg() : ZRMFC_Dialog(IDD_SKINNED) {}
  ZRMFC_Edit level;
  ZRMFC_EditFilter name;
  ZRMFC_SliderNoLinearCtrl thickness;
  CZRMFC_SliderSelection range;
  std::function<void(CDataExchange*)> exchange;
  std::vector<std::pair<WPARAM, LPARAM>> ctrlReturns;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kCtrlReturnMsg) ctrlReturns.emplace_back(wParam, lParam);
    return ZRMFC_Dialog::WindowProc(message, wParam, lParam);
  }
  // Runs at creation and again for every Save and Load. The handle of level is null until the
  // first pass has bound it, so this one test guards all four bindings.
  void DoDataExchange(CDataExchange* pDX) override {
    if (!level.m_hWnd) {
      DDX_Control(pDX, IDC_LEVEL, level);
      DDX_Control(pDX, IDC_NAME, name);
      DDX_Control(pDX, IDC_THICKNESS, thickness);
      DDX_Control(pDX, IDC_RANGE, range);
    }
    if (exchange) exchange(pDX);
  }
};

class SkinnedControls : public ::testing::Test {
 protected:
  void SetUp() override {
    kxtest::SetDarkScheme();
    // The handler captures this fixture, so it must be taken out again before the fixture dies. It
    // copies the text and answers IDOK at once.
    m_previous = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      m_boxes.emplace_back(text);
      return IDOK;
    });
    ASSERT_TRUE(dlg.Create(IDD_SKINNED));
    dlg.ShowWindow(SW_SHOW);
    kxtest::PumpMessages();
  }
  void TearDown() override {
    dlg.DestroyWindow();
    KxSetMessageBoxHandler(m_previous);
  }
  std::string Text(int id) {
    CString s;
    dlg.GetDlgItemText(id, s);
    return s.GetString();
  }
  // The keys are sent to the dialog's window and end up in whichever control has the focus, hence
  // SetFocus on the target first.
  void Type(CWnd& target, const std::string& text) {
    target.SetFocus();
    kxtest::TypeText(dlg.m_hWnd, text);
  }
  // Reads the controls into variables and returns FALSE when the exchange is refused. The callable
  // stays stored until the next Save or Load, so variables it captures by reference must still
  // exist at any UpdateData in between.
  BOOL Save(std::function<void(CDataExchange*)> f) {
    dlg.exchange = std::move(f);
    return dlg.UpdateData(TRUE);
  }
  BOOL Load(std::function<void(CDataExchange*)> f) {
    dlg.exchange = std::move(f);
    return dlg.UpdateData(FALSE);
  }
  ControlsDlg dlg;
  std::vector<std::string> m_boxes;
  KxMessageBoxHandler m_previous;
};

TEST(IntegerEditControler, AcceptsSignedIntegersWithinItsBounds) {
  // The policy judges the whole text, not the last key. For 10 to 20 the text 1 fails, because the
  // lower bound also applies to a half-typed number. 2147483648 is one above INT_MAX and must be
  // refused, not wrapped to a negative value.
  struct Case {
    int min, max;
    const char* text;
    bool ok;
  } cases[] = {
      {0, 100, "1", true},      {0, 100, "10", true},     {0, 100, "100", true},   {0, 100, "1000", false},
      {0, 100, "-", true},      {0, 100, "-5", false},    {0, 100, "", true},      {0, 100, "5-", false},
      {0, 100, "99", true},     {0, 100, "1a", false},    {0, 100, " 1", false},   {10, 20, "1", false},
      {10, 20, "15", true},     {-50, 50, "-50", true},   {-50, 50, "--5", false},
      {INT_MIN, INT_MAX, "2147483647", true}, {INT_MIN, INT_MAX, "-2147483648", true},
      {INT_MIN, INT_MAX, "2147483648", false}, {INT_MIN, INT_MAX, "99999999999999999999", false},
  };
  for (const Case& c : cases) {
    CIntegerEditControler policy(c.min, c.max);
    EXPECT_EQ(c.ok, policy.RespectPolicy(c.text)) << c.min << ".." << c.max << " '" << c.text << "'";
  }
  CIntegerEditControler all;
  EXPECT_TRUE(all.RespectPolicy("-2147483648"));
  CIntegerEditControler copy(10, 20);
  CIntegerEditControler assigned = copy;
  EXPECT_FALSE(assigned.RespectPolicy("21"));
}

TEST_F(SkinnedControls, TheIntegerPolicyUndoesARefusedKeystroke) {
  dlg.level.SetEditControler(new CIntegerEditControler(0, 100));
  Type(dlg.level, "100");
  EXPECT_EQ("100", Text(IDC_LEVEL));
  Type(dlg.level, "0");  // 1000 is beyond the maximum
  EXPECT_EQ("100", Text(IDC_LEVEL));
  int start = -1, end = -1;
  dlg.level.GetSel(start, end);
  EXPECT_EQ(3, start);  // the caret where it was
  EXPECT_EQ(3, end);
  // A minus sign anywhere but first is refused; first it is accepted (value 0).
  dlg.level.SetWindowText("");
  Type(dlg.level, "5-");
  EXPECT_EQ("5", Text(IDC_LEVEL));
  dlg.level.SetWindowText("");
  Type(dlg.level, "-");
  EXPECT_EQ("-", Text(IDC_LEVEL));
  Type(dlg.level, "5");  // -5 is below the minimum
  EXPECT_EQ("-", Text(IDC_LEVEL));
  // Bounds 10 to 20: the first digit alone is below the minimum, so typing cannot fill it.
  dlg.level.SetEditControler(new CIntegerEditControler(10, 20));
  dlg.level.SetWindowText("");
  // Each key is judged alone: 1 is below 10 and undone, then 5 meets an empty field and is below
  // 10 as well.
  Type(dlg.level, "15");
  EXPECT_EQ("", Text(IDC_LEVEL));
  // Text set otherwise is not checked.
  dlg.level.SetWindowText("999");
  EXPECT_EQ("999", Text(IDC_LEVEL));
}

TEST_F(SkinnedControls, CtrlEnterPostsTheStoredMessageToTheParent) {
  dlg.level.SetFocus();
  kxtest::KeyClick(dlg.m_hWnd, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(dlg.ctrlReturns.empty());  // nothing stored yet
  MSG msg{};
  msg.message = kCtrlReturnMsg;
  msg.wParam = 7;
  msg.lParam = 9;
  dlg.level.AvertiseByMessageCtrlReturn(msg);
  kxtest::KeyClick(dlg.m_hWnd, Qt::Key_Return);  // without Ctrl: nothing
  kxtest::PumpMessages();
  EXPECT_TRUE(dlg.ctrlReturns.empty());
  kxtest::KeyPress(dlg.m_hWnd, Qt::Key_Control, Qt::ControlModifier);
  kxtest::KeyClick(dlg.m_hWnd, Qt::Key_Return, Qt::ControlModifier);
  kxtest::KeyRelease(dlg.m_hWnd, Qt::Key_Control);
  // The message is posted, not sent, so it reaches WindowProc only once the queue is pumped.
  kxtest::PumpMessages();
  ASSERT_EQ(1u, dlg.ctrlReturns.size());
  EXPECT_EQ(7u, dlg.ctrlReturns[0].first);
  EXPECT_EQ(9, dlg.ctrlReturns[0].second);
}

// The filter lists characters to drop, not to allow: of abcdxaz the a, b, c and second a vanish
// and d, x and z stay.
TEST_F(SkinnedControls, TheFilterEditSwallowsItsCharacters) {
  dlg.name.o_setFilter("abc");
  dlg.name.SetWindowText("");
  Type(dlg.name, "abcdxaz");
  EXPECT_EQ("dxz", Text(IDC_NAME));
}

// With both ranges 0 to 100, positions 0 to 70 cover values 0 to 10, 70 to 90 cover 10 to 50, and
// 90 to 100 cover 50 to 100. So 30 gives 70 + (30 - 10) / 2 = 80. The expected 69 and 34 lie one
// below the exact 70 and 35.
TEST_F(SkinnedControls, TheNonLinearSliderMapsThreePieces) {
  dlg.thickness.SetRange(0, 100);
  struct Case {
    float value;
    int pos;
  } cases[] = {{30.f, 80}, {50.f, 90}, {100.f, 100}, {10.f, 69}, {0.f, 0}, {5.f, 34}, {75.f, 95}};
  for (const Case& c : cases) {
    dlg.thickness.SetValue(c.value);
    EXPECT_EQ(c.pos, dlg.thickness.GetPos()) << c.value;
  }
  dlg.thickness.SetPos(80);
  // Backwards, 80 gives 10 + (80 - 70) * 2 = 30, and 7 gives 7 / 7 = 1.
  EXPECT_FLOAT_EQ(30.f, dlg.thickness.GetValue());
  dlg.thickness.SetPos(7);
  EXPECT_FLOAT_EQ(1.f, dlg.thickness.GetValue());
  // The int exchange of thumb 1 (value 1/7) stores 0; the float one 1/7.
  dlg.thickness.SetPos(1);
  int asInt = -1;
  float asFloat = -1.f;
  ASSERT_TRUE(Save([&](CDataExchange* dx) {
    DDX_SliderNoLinearCtrl(dx, IDC_THICKNESS, asInt);
    DDX_SliderNoLinearCtrl(dx, IDC_THICKNESS, asFloat);
  }));
  EXPECT_EQ(0, asInt);
  EXPECT_NEAR(1.f / 7.f, asFloat, 1e-6);
  int load = 50;
  ASSERT_TRUE(Load([&](CDataExchange* dx) { DDX_SliderNoLinearCtrl(dx, IDC_THICKNESS, load); }));
  EXPECT_EQ(90, dlg.thickness.GetPos());
  // Another value range scales the pieces.
  dlg.thickness.SetValueRange(0.f, 1000.f);
  dlg.thickness.SetValue(300.f);
  EXPECT_EQ(80, dlg.thickness.GetPos());
  // An empty position range maps everything to its one position.
  dlg.thickness.SetRange(5, 5);
  dlg.thickness.SetValue(300.f);
  EXPECT_EQ(5, dlg.thickness.GetPos());
}

TEST_F(SkinnedControls, TheSelectionSliderFillsTheSelectedRangeInItsColour) {
  EXPECT_EQ(RGB(0, 255, 0), dlg.range.GetPrimaryColor());
  EXPECT_NE(dlg.range.GetHiliteColor(), dlg.range.GetShadowColor());
  dlg.range.SetRange(0, 100);
  dlg.range.SetSelection(20, 60);
  dlg.range.RedrawWindow();
  kxtest::PumpMessages();
  RECT channel, thumb, client;
  dlg.range.GetChannelRect(&channel);
  dlg.range.GetThumbRect(&thumb);
  dlg.range.GetClientRect(&client);
  const std::vector<uint32_t> px = kxtest::ClientPixels(dlg.range.m_hWnd);
  const int w = client.right;
  const int y = (channel.top + channel.bottom) / 2;
  // The thumb's centre travels only from half a thumb inside one channel end to half a thumb
  // inside the other, so the selection is laid out over that shorter width. With a channel from 0
  // to 210 and a thumb 10 wide, h is 5 and u is 200, so 20 to 60 covers x 45 up to but not
  // including 125.
  const int h = (thumb.right - thumb.left) / 2;
  const int u = (channel.right - channel.left) - 2 * h;
  const int x0 = channel.left + h + u * 20 / 100, x1 = channel.left + h + u * 60 / 100;
  int green = 0, outside = 0;
  for (int x = channel.left; x < channel.right; ++x) {
    if (x >= thumb.left && x < thumb.right) continue;  // the thumb is drawn over it
    const bool in = x >= x0 && x < x1;
    const bool isGreen = px[static_cast<size_t>(y) * w + x] == 0x00FF00u;
    if (in) green += isGreen;
    if (!in) outside += isGreen;
  }
  // Columns under the thumb are skipped, so the count may fall short of the full width; more than
  // half is enough, while outside not one green pixel is allowed.
  EXPECT_GT(green, (x1 - x0) / 2);
  EXPECT_EQ(0, outside);
  kxtest::SaveWindowPng(dlg.m_hWnd, kxtest::PictureFolder(), "skinned_sliders");
  // An empty selection fills nothing.
  dlg.range.SetSelection(30, 30);
  dlg.range.RedrawWindow();
  kxtest::PumpMessages();
  const std::vector<uint32_t> px2 = kxtest::ClientPixels(dlg.range.m_hWnd);
  int any = 0;
  for (uint32_t p : px2) any += p == 0x00FF00u;
  EXPECT_EQ(0, any);
  // Another primary colour recolours the fill.
  dlg.range.SetPrimaryColor(RGB(255, 0, 0));
  EXPECT_EQ(RGB(255, 0, 0), dlg.range.GetPrimaryColor());
}

TEST_F(SkinnedControls, DataExchangeRoundTripsAndRefusesWhatIsNoNumber) {
  auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_MODE));
  for (const char* s : {"Linear", "Logarithmic", "Log scale"}) combo->AddString(s);
  std::string name = "S\xe9rie 1";
  bool invert = true;
  unsigned long factor = 125;
  std::string mode = "Log";
  // 0.257 times 100 is 25.7, stored as position 25, so the value read back is 0.25 and not the one
  // loaded.
  float slider = 0.257f;
  ASSERT_TRUE(Load([&](CDataExchange* dx) {
    DDX_Text(dx, IDC_NAME, name);
    DDX_Check(dx, IDC_INVERT, invert);
    // The shown number is the value divided by the factor, 125 / 10 = 12.5, and reading multiplies
    // it back.
    DDX_TextFactor(dx, IDC_FACTOR, factor, 10.f);
    DDX_CBString(dx, IDC_MODE, mode);
    DDX_Slider(dx, IDC_THICKNESS, slider, 100.f);
  }));
  EXPECT_EQ("S\xe9rie 1", Text(IDC_NAME));
  EXPECT_EQ(BST_CHECKED, static_cast<int>(dlg.IsDlgButtonChecked(IDC_INVERT)));
  EXPECT_EQ("12.5", Text(IDC_FACTOR));
  EXPECT_EQ(1, combo->GetCurSel());  // the first item beginning with "Log"
  EXPECT_EQ(25, dlg.thickness.GetPos());

  std::string name2, mode2;
  bool invert2 = false;
  unsigned long factor2 = 0;
  float slider2 = 0.f;
  ASSERT_TRUE(Save([&](CDataExchange* dx) {
    DDX_Text(dx, IDC_NAME, name2);
    DDX_Check(dx, IDC_INVERT, invert2);
    DDX_TextFactor(dx, IDC_FACTOR, factor2, 10.f);
    DDX_CBString(dx, IDC_MODE, mode2);
    DDX_Slider(dx, IDC_THICKNESS, slider2, 100.f);
  }));
  EXPECT_EQ(name, name2);
  EXPECT_TRUE(invert2);
  EXPECT_EQ(125u, factor2);
  EXPECT_EQ("Logarithmic", mode2);
  EXPECT_FLOAT_EQ(0.25f, slider2);

  // Truncation, never rounding.
  struct Case {
    const char* text;
    float factor;
    unsigned long value;
  } cases[] = {{"1.26", 10.f, 12}, {"2500", 0.001f, 2}, {"0", 10.f, 0}};
  // 1.26 * 10 = 12.6 gives 12 and 2500 * 0.001 = 2.5 gives 2. v starts at 99, so the 0 of the last
  // case must really have been written.
  for (const Case& c : cases) {
    dlg.SetDlgItemText(IDC_FACTOR, c.text);
    unsigned long v = 99;
    ASSERT_TRUE(Save([&](CDataExchange* dx) { DDX_TextFactor(dx, IDC_FACTOR, v, c.factor); })) << c.text;
    EXPECT_EQ(c.value, v) << c.text;
  }
  // Indeterminate reads as false; no match clears the selection; nothing selected is "".
  dlg.CheckDlgButton(IDC_TRISTATE, BST_INDETERMINATE);
  bool tri = true;
  std::string none = "Sigmoid";
  ASSERT_TRUE(Save([&](CDataExchange* dx) { DDX_Check(dx, IDC_TRISTATE, tri); }));
  EXPECT_FALSE(tri);
  ASSERT_TRUE(Load([&](CDataExchange* dx) { DDX_CBString(dx, IDC_MODE, none); }));
  EXPECT_EQ(-1, combo->GetCurSel());
  ASSERT_TRUE(Save([&](CDataExchange* dx) { DDX_CBString(dx, IDC_MODE, none); }));
  EXPECT_EQ("", none);

  // Text that is no number is refused with the framework's text; the value is kept.
  dlg.SetDlgItemText(IDC_FACTOR, "abc");
  unsigned long kept = 77;
  EXPECT_FALSE(Save([&](CDataExchange* dx) { DDX_TextFactor(dx, IDC_FACTOR, kept, 10.f); }));
  EXPECT_EQ(77u, kept);
  // Exactly one box also shows that no earlier exchange in this test raised one.
  ASSERT_EQ(1u, m_boxes.size());
  EXPECT_EQ("Please enter a number.", m_boxes[0]);
}

}  // namespace
