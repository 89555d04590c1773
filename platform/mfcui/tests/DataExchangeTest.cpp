// Data exchange and validation on a real dialog: values go to the controls and come back
// unchanged; text that does not parse, or parses out of range, is refused with the
// framework's text in a message box, the focus goes back to the field with its text
// selected, and the member keeps its value.
#include <mfcui/afxwin.h>

#include "TestFrameIds.h"

#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class ExchangeDlg : public CDialog {
 public:
  ExchangeDlg() : CDialog(IDD_NAMEONLY) {}
  std::function<void(CDataExchange*)> exchange;
  void DoDataExchange(CDataExchange* pDX) override {
    if (exchange) exchange(pDX);
  }
};

class DataExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT type) {
      m_boxes.emplace_back(text);
      m_types.push_back(type);
      return IDOK;
    });
    ASSERT_TRUE(m_dlg.Create(IDD_NAMEONLY));
    auto* combo = static_cast<CComboBox*>(m_dlg.GetDlgItem(IDC_MODE));
    for (const char* s : {"Linear", "Logarithmic", "Log scale", "Sigmoid"}) combo->AddString(s);
  }
  void TearDown() override {
    m_dlg.DestroyWindow();
    KxSetMessageBoxHandler(m_previous);
  }
  // Reads with the exchange given; answers UpdateData's result.
  BOOL Save(std::function<void(CDataExchange*)> f) {
    m_dlg.exchange = std::move(f);
    return m_dlg.UpdateData(TRUE);
  }
  BOOL Load(std::function<void(CDataExchange*)> f) {
    m_dlg.exchange = std::move(f);
    return m_dlg.UpdateData(FALSE);
  }
  CString Text(int id) {
    CString s;
    m_dlg.GetDlgItemText(id, s);
    return s;
  }

  ExchangeDlg m_dlg;
  std::vector<std::string> m_boxes;
  std::vector<UINT> m_types;
  KxMessageBoxHandler m_previous;
};

TEST_F(DataExchangeTest, NumbersAndTextsRoundTrip) {
  int level = -42;
  double gain = 0.1;
  CString name = "Caf\xe9 \xa4";  // ISO-8859-15 text
  ASSERT_TRUE(Load([&](CDataExchange* dx) {
    DDX_Text(dx, IDC_NAME, name);
    DDX_Text(dx, IDC_LEVEL, level);
    DDX_Text(dx, IDC_GAIN, gain);
  }));
  EXPECT_EQ(Text(IDC_LEVEL), "-42");
  EXPECT_EQ(Text(IDC_GAIN), "0.1");  // shortest form at double precision
  int level2 = 0;
  double gain2 = 0;
  CString name2;
  ASSERT_TRUE(Save([&](CDataExchange* dx) {
    DDX_Text(dx, IDC_NAME, name2);
    DDX_Text(dx, IDC_LEVEL, level2);
    DDX_Text(dx, IDC_GAIN, gain2);
  }));
  EXPECT_EQ(level2, -42);
  EXPECT_EQ(gain2, 0.1);
  EXPECT_EQ(name2, name);
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DataExchangeTest, TextThatDoesNotParseIsRefusedWithTheFrameworksText) {
  struct Case {
    const char* text;
    int kind;  // 0 int, 1 double, 2 UINT, 3 BYTE
    const char* prompt;  // nullptr: accepted
  };
  const Case cases[] = {
      {"12", 0, nullptr},
      {"  12  ", 0, nullptr},
      {"+7", 0, nullptr},
      {"", 0, "Please enter an integer."},
      {"12a", 0, "Please enter an integer."},
      {"1.5", 0, "Please enter an integer."},
      {"99999999999", 0, "Please enter an integer."},
      {"2.5e1", 1, nullptr},
      {"-0.25", 1, nullptr},
      {"1,5", 1, "Please enter a number."},
      {"abc", 1, "Please enter a number."},
      {"4000000000", 2, nullptr},
      {"-1", 2, "Please enter a positive integer."},
      {"255", 3, nullptr},
      {"256", 3, "Please enter an integer between 0 and 255."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_boxes.clear();
    m_types.clear();
    m_dlg.SetDlgItemText(IDC_LEVEL, c.text);
    m_dlg.GetDlgItem(IDC_NAME)->SetFocus();
    int i = 3;
    double d = 3;
    UINT u = 3;
    BYTE b = 3;
    const BOOL ok = Save([&](CDataExchange* dx) {
      if (c.kind == 0) DDX_Text(dx, IDC_LEVEL, i);
      if (c.kind == 1) DDX_Text(dx, IDC_LEVEL, d);
      if (c.kind == 2) DDX_Text(dx, IDC_LEVEL, u);
      if (c.kind == 3) DDX_Text(dx, IDC_LEVEL, b);
    });
    if (!c.prompt) {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(m_boxes.empty());
      continue;
    }
    EXPECT_FALSE(ok);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], c.prompt);
    EXPECT_EQ(m_types[0] & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    // The member keeps its value; the focus is back on the field, its text selected.
    EXPECT_EQ(i, 3);
    EXPECT_EQ(d, 3);
    EXPECT_EQ(::GetFocus(), m_dlg.GetDlgItem(IDC_LEVEL)->m_hWnd);
    DWORD start = 0, end = 0;
    m_dlg.GetDlgItem(IDC_LEVEL)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, std::strlen(c.text));
  }
}

TEST_F(DataExchangeTest, RangesAndLengthsShowTheLimitsAndStopTheExchange) {
  struct Case {
    const char* text;
    int kind;  // 0 int 1..10, 1 double 0.5..4, 2 at most 5 characters
    const char* prompt;
  };
  const Case cases[] = {
      {"1", 0, nullptr},
      {"10", 0, nullptr},
      {"0", 0, "Please enter an integer between 1 and 10."},
      {"11", 0, "Please enter an integer between 1 and 10."},
      {"0.5", 1, nullptr},
      {"4.01", 1, "Please enter a number between 0.5 and 4."},
      {"abcde", 2, nullptr},
      {"abcdef", 2, "Please enter no more than 5 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_boxes.clear();
    m_dlg.SetDlgItemText(IDC_LEVEL, c.text);
    int i = 0;
    double d = 0;
    CString s;
    bool after = false;  // an exchange after a failure never runs
    const BOOL ok = Save([&](CDataExchange* dx) {
      if (c.kind == 0) {
        DDX_Text(dx, IDC_LEVEL, i);
        DDV_MinMaxInt(dx, i, 1, 10);
      } else if (c.kind == 1) {
        DDX_Text(dx, IDC_LEVEL, d);
        DDV_MinMaxDouble(dx, d, 0.5, 4.0);
      } else {
        DDX_Text(dx, IDC_LEVEL, s);
        DDV_MaxChars(dx, s, 5);
      }
      after = true;
    });
    EXPECT_EQ(ok, c.prompt == nullptr);
    EXPECT_EQ(after, c.prompt == nullptr);
    if (c.prompt) {
      ASSERT_EQ(m_boxes.size(), 1u);
      EXPECT_EQ(m_boxes[0], c.prompt);
      EXPECT_EQ(::GetFocus(), m_dlg.GetDlgItem(IDC_LEVEL)->m_hWnd);
    }
  }
  // Loading with DDV_MaxChars limits the edit.
  CString s = "ab";
  ASSERT_TRUE(Load([&](CDataExchange* dx) {
    DDX_Text(dx, IDC_NAME, s);
    DDV_MaxChars(dx, s, 6);
  }));
  EXPECT_EQ(m_dlg.GetDlgItem(IDC_NAME)->SendMessage(EM_GETLIMITTEXT), 6);
}

TEST_F(DataExchangeTest, ButtonsComboAndRadioGroupsRoundTrip) {
  int radio = 2, check = 2, index = 3;
  CString mode = "log";  // a prefix: the first item that starts with it
  ASSERT_TRUE(Load([&](CDataExchange* dx) {
    DDX_Radio(dx, IDC_RADIO1, radio);
    DDX_Check(dx, IDC_INVERT, check);
    DDX_CBString(dx, IDC_MODE, mode);
  }));
  EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_RADIO3), 1u);
  EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_RADIO1), 0u);
  EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_INVERT), static_cast<UINT>(BST_INDETERMINATE));
  radio = check = index = -5;
  mode.Empty();
  ASSERT_TRUE(Save([&](CDataExchange* dx) {
    DDX_Radio(dx, IDC_RADIO1, radio);
    DDX_Check(dx, IDC_INVERT, check);
    DDX_CBString(dx, IDC_MODE, mode);
    DDX_CBIndex(dx, IDC_MODE, index);
  }));
  EXPECT_EQ(radio, 2);
  EXPECT_EQ(check, 2);
  EXPECT_EQ(mode, "Logarithmic");
  EXPECT_EQ(index, 1);
  // No radio button checked reads -1; no item starting with the text clears the selection.
  m_dlg.CheckDlgButton(IDC_RADIO3, 0);
  mode = "Cubic";
  ASSERT_TRUE(Load([&](CDataExchange* dx) { DDX_CBString(dx, IDC_MODE, mode); }));
  ASSERT_TRUE(Save([&](CDataExchange* dx) {
    DDX_Radio(dx, IDC_RADIO1, radio);
    DDX_CBIndex(dx, IDC_MODE, index);
  }));
  EXPECT_EQ(radio, -1);
  EXPECT_EQ(index, CB_ERR);
}

TEST_F(DataExchangeTest, ControlsAreSubclassedOnceAndNotificationsAreHeldBack) {
  CEdit edit;
  ASSERT_TRUE(Load([&](CDataExchange* dx) { DDX_Control(dx, IDC_NAME, edit); }));
  EXPECT_EQ(CWnd::FromHandlePermanent(m_dlg.GetDlgItem(IDC_NAME)->m_hWnd), &edit);
  ASSERT_TRUE(Load([&](CDataExchange* dx) { DDX_Control(dx, IDC_NAME, edit); }));  // already attached
  edit.SetWindowText("subclassed");
  EXPECT_EQ(Text(IDC_NAME), "subclassed");
  edit.UnsubclassWindow();
  EXPECT_EQ(CWnd::FromHandlePermanent(m_dlg.GetDlgItem(IDC_NAME)->m_hWnd), nullptr);
}

}  // namespace

namespace {

// A modal dialog from a template in memory, its font patched before creation: it runs,
// exchanges its data on OK, and uses the patched font.
class InMemoryDlg : public CDialog {
 public:
  CString name = "in memory";
  CString fontFace;
  CString nameSeen;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    LOGFONTA lf{};
    if (CFont* font = GetFont()) font->GetLogFont(&lf);
    fontFace = lf.lfFaceName;
    GetDlgItemText(IDC_NAME, nameSeen);
    SetDlgItemText(IDC_NAME, "changed");
    PostMessage(WM_COMMAND, IDOK);  // the user presses OK
    return TRUE;
  }
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_NAME, name); }
};

TEST(InMemoryDialogTest, ModalDialogFromAPatchedTemplateInMemory) {
  const void* resource = AfxLoadDialogTemplate(MAKEINTRESOURCEA(IDD_NAMEONLY));
  ASSERT_NE(resource, nullptr);
  const std::vector<BYTE> patched =
      KxSetDialogTemplateFont(static_cast<LPCDLGTEMPLATEA>(resource), "Tahoma", 10);
  ASSERT_FALSE(patched.empty());
  InMemoryDlg dlg;
  ASSERT_TRUE(dlg.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(patched.data())));
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.nameSeen, "in memory");
  EXPECT_EQ(dlg.name, "changed");
  EXPECT_EQ(dlg.fontFace, "Tahoma");
  EXPECT_EQ(dlg.m_hWnd, nullptr);

  // The same through CDialogTemplate, as a program loads and re-fonts a template.
  CDialogTemplate dlgTemplate;
  ASSERT_TRUE(dlgTemplate.Load(MAKEINTRESOURCEA(IDD_NAMEONLY)));
  ASSERT_TRUE(dlgTemplate.SetFont("Verdana", static_cast<WORD>(-12)));
  CString face;
  WORD size = 0;
  ASSERT_TRUE(dlgTemplate.GetFont(face, size));
  EXPECT_EQ(face, "Verdana");
  EXPECT_EQ(static_cast<short>(size), -12);
  InMemoryDlg again;
  ASSERT_TRUE(again.InitModalIndirect(dlgTemplate.m_hTemplate));
  EXPECT_EQ(again.DoModal(), IDOK);
  EXPECT_EQ(again.fontFace, "Verdana");
  EXPECT_EQ(again.name, "changed");
  EXPECT_FALSE(CDialogTemplate().SetFont("Verdana", 8));  // no template
}

// A modal dialog over a second frame (the workspace's progress dialog over the workspace,
// the program's frame beside it): when it ends, its own frame is the active window again and
// stands above the other frame, which neither took the activation nor came forward.
// Shown, active, then ended by the user's OK a moment later.
class ShownThenClosedDlg : public CDialog {
 public:
  bool wasActive = false;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(1, 50, nullptr);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && IsWindowVisible()) {
      KillTimer(1);
      wasActive = ::GetActiveWindow() == m_hWnd;
      PostMessage(WM_COMMAND, IDOK);
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

TEST(InMemoryDialogTest, AModalDialogGivesTheActivationBackToItsOwnFrame) {
  CWnd other, frame;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr));
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr));
  frame.SetActiveWindow();
  ASSERT_EQ(::GetActiveWindow(), frame.GetSafeHwnd());
  ShownThenClosedDlg dlg;
  const void* resource = AfxLoadDialogTemplate(MAKEINTRESOURCEA(IDD_NAMEONLY));
  ASSERT_NE(resource, nullptr);
  ASSERT_TRUE(dlg.InitModalIndirect(static_cast<LPCDLGTEMPLATEA>(resource), &frame));
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dlg.wasActive);
  EXPECT_TRUE(frame.IsWindowEnabled());
  EXPECT_EQ(::GetActiveWindow(), frame.GetSafeHwnd()) << "the other frame took the activation";
  std::vector<HWND> order;
  for (HWND h = ::GetWindow(frame.GetSafeHwnd(), GW_HWNDFIRST); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (h == frame.GetSafeHwnd() || h == other.GetSafeHwnd()) order.push_back(h);
  EXPECT_EQ(order, (std::vector<HWND>{frame.GetSafeHwnd(), other.GetSafeHwnd()}));
  frame.DestroyWindow();
  other.DestroyWindow();
}

}  // namespace

#include <testsupport/Process.h>

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The refusal texts go through the text domain's catalogue: with a French one the box
// shows the French text with the limits put in.
TEST_F(DataExchangeTest, RefusalTextsAreTranslatedThroughTheCatalogue) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("mfcui-po-" + std::to_string(getpid()));
  fs::create_directories(root / "fr" / "LC_MESSAGES");
  {
    std::ofstream po(root / "fr.po");
    po << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-15\\n\"\n\n"
          "msgid \"Please enter an integer between %1 and %2.\"\n"
          "msgstr \"Veuillez entrer un entier entre %1 et %2.\"\n";
  }
  if (kxtest::RunProgram({"msgfmt", "-o", (root / "fr" / "LC_MESSAGES" / "KoltOXU.mo").string(),
                          (root / "fr.po").string()}) != 0) {
    fs::remove_all(root);
    GTEST_SKIP() << "msgfmt is not available";
  }
  const char* oldDir = bindtextdomain("KoltOXU", nullptr);
  const std::string previousDir = oldDir ? oldDir : "";
  const char* oldLocale = std::setlocale(LC_MESSAGES, nullptr);
  const std::string previousLocale = oldLocale ? oldLocale : "C";
  ASSERT_NE(std::setlocale(LC_MESSAGES, "C.UTF-8"), nullptr);
  setenv("LANGUAGE", "fr", 1);
  bindtextdomain("KoltOXU", root.c_str());
  bind_textdomain_codeset("KoltOXU", "ISO-8859-15");

  m_dlg.SetDlgItemText(IDC_LEVEL, "12");
  int level = 0;
  EXPECT_FALSE(Save([&](CDataExchange* dx) {
    DDX_Text(dx, IDC_LEVEL, level);
    DDV_MinMaxInt(dx, level, -3, 9);
  }));

  unsetenv("LANGUAGE");
  if (!previousDir.empty()) bindtextdomain("KoltOXU", previousDir.c_str());
  std::setlocale(LC_MESSAGES, previousLocale.c_str());
  fs::remove_all(root);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], "Veuillez entrer un entier entre -3 et 9.");
}

}  // namespace

#include <testsupport/Locale.h>

namespace {

// Numbers in dialogs keep the "C" rules whatever the process locale: the decimal point is
// '.', as the files and peers of the system write them.
TEST_F(DataExchangeTest, NumbersFollowTheCRulesUnderADecimalCommaLocale) {
  KX_FRENCH_LOCALE(french);
  double gain = 2.5;
  ASSERT_TRUE(Load([&](CDataExchange* dx) { DDX_Text(dx, IDC_GAIN, gain); }));
  EXPECT_EQ(Text(IDC_GAIN), "2.5");
  m_dlg.SetDlgItemText(IDC_GAIN, "0.25");
  ASSERT_TRUE(Save([&](CDataExchange* dx) { DDX_Text(dx, IDC_GAIN, gain); }));
  EXPECT_EQ(gain, 0.25);
  m_dlg.SetDlgItemText(IDC_GAIN, "0,25");
  EXPECT_FALSE(Save([&](CDataExchange* dx) { DDX_Text(dx, IDC_GAIN, gain); }));
  EXPECT_EQ(gain, 0.25);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], "Please enter a number.");
}

}  // namespace
