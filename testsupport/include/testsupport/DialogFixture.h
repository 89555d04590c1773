// Shared set-up of the dialog tests: the interface language (French or English, from the
// program's compiled catalogues), the skin's colours and button images, a modal run whose
// script acts on the open dialog from its owner's idle message, the message boxes
// collected instead of shown, and input helpers through the real controls.
#pragma once

#include <dialogs/DialogsLanguage.h>
#include <settings/DatabaseSchema.h>
#include <settings/DbAccess.h>
#include <settings/Internationalization.h>
#include <testsupport/ProcessDatabase.h>
#include <testsupport/TempDir.h>
#include <widgetkit/ZRMFC_ButtonRcManager.h>
#include <widgetkit/ZRMFC_Dialog.h>

#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>

#include <testsupport/ShippedDocs.h>
#include <testsupport/SkinFixture.h>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kxdlgtest {

// Each script step runs when the dialog's modal loop goes idle; a step may return false
// to be run again at the next idle message (waiting for a condition).
using Step = std::function<bool(HWND)>;

inline std::vector<Step>& Steps() {
  static std::vector<Step> steps;
  return steps;
}

inline LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && !Steps().empty()) {
    // Taken out before it runs: a step that opens a nested modal dialog lets the next
    // step act on that dialog while it waits.
    Step step = Steps().front();
    Steps().erase(Steps().begin());
    HWND dialog = reinterpret_cast<HWND>(lParam);
    if (!step(dialog)) Steps().insert(Steps().begin(), step);
    // Wakes the loop so that it goes idle again for the next step.
    if (!Steps().empty() && IsWindow(dialog)) PostMessageA(dialog, WM_NULL, 0, 0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Runs the dialog modally under an owner window; the steps act on it in turn. Answers
// the dialog's result; fails the test when a step did not run.
inline bool RegisterOwnerClass() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = "DialogsTestOwner";
    return RegisterClassA(&wc) != 0;
  }();
  return registered;
}

template <class Dialog>
INT_PTR RunModal(Dialog& dialog, std::vector<Step> steps) {
  EXPECT_TRUE(RegisterOwnerClass());
  HWND owner = CreateWindowExA(0, "DialogsTestOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700,
                               nullptr, nullptr, nullptr, nullptr);
  Steps() = std::move(steps);
  dialog.m_pParentWnd = CWnd::FromHandle(owner);
  const INT_PTR result = dialog.DoModal();
  EXPECT_TRUE(Steps().empty()) << Steps().size() << " script steps did not run";
  Steps().clear();
  DestroyWindow(owner);
  return result;
}

inline HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

inline std::string Text(HWND wnd) {
  char text[1024] = {0};
  GetWindowTextA(wnd, text, sizeof text);
  return text;
}
inline std::string ItemText(HWND dialog, int id) { return Text(Item(dialog, id)); }

inline void ClickItem(HWND dialog, int id) {
  HWND item = Item(dialog, id);
  ASSERT_NE(nullptr, item) << id;
  RECT r;
  GetClientRect(item, &r);
  kxtest::Click(item, POINT{std::min<LONG>(6, r.right / 2), r.bottom / 2});
}

// Replaces an edit's text by typing: a click gives it the focus, the text is selected
// as a double click would, and the new text is typed over it.
inline void TypeInto(HWND dialog, int id, const std::string& text) {
  HWND edit = Item(dialog, id);
  ASSERT_NE(nullptr, edit) << id;
  kxtest::Click(edit, POINT{4, 4});
  SendMessageA(edit, EM_SETSEL, 0, -1);
  if (text.empty())
    kxtest::KeyClick(edit, Qt::Key_Delete);
  else
    kxtest::TypeText(edit, text);
  kxtest::PumpMessages();
}

inline bool IsChecked(HWND dialog, int id) { return SendMessageA(Item(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
inline bool IsEnabled(HWND dialog, int id) { return IsWindowEnabled(Item(dialog, id)) != FALSE; }

// Picks an entry of a drop list or list box the way a user does: the list box by a click
// on the entry, the drop list by opening it and pressing keys.
inline void ClickListBoxEntry(HWND dialog, int id, int index) {
  HWND list = Item(dialog, id);
  SendMessageA(list, LB_SETTOPINDEX, index, 0);
  RECT r{};
  SendMessageA(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
  kxtest::Click(list, POINT{r.left + 5, (r.top + r.bottom) / 2});
}
inline void SelectComboEntry(HWND dialog, int id, int index) {
  HWND combo = Item(dialog, id);
  kxtest::Click(combo, POINT{5, 5});
  kxtest::KeyClick(combo, Qt::Key_Home);
  for (int i = 0; i < index; ++i) kxtest::KeyClick(combo, Qt::Key_Down);
  kxtest::KeyClick(combo, Qt::Key_Return);
  kxtest::PumpMessages();
}

// Collects the texts of the message boxes the dialogs show; answers `answer`.
class MessageBoxes {
 public:
  explicit MessageBoxes(int answer = IDOK) : m_answer(answer) {
    m_previous = KxSetMessageBoxHandler([this](HWND owner, LPCSTR text, LPCSTR, UINT type) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_texts.emplace_back(text ? text : "");
      m_types.push_back(type);
      m_ownerShown.push_back(owner && IsWindowVisible(owner));
      return m_answer;
    });
  }
  ~MessageBoxes() { KxSetMessageBoxHandler(m_previous); }
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_texts;
  }
  std::vector<UINT> Types() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_types;
  }
  // Per box: whether the window that owns it was on screen when it came.
  std::vector<bool> OwnerShown() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ownerShown;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.clear();
    m_types.clear();
    m_ownerShown.clear();
  }
  void SetAnswer(int answer) { m_answer = answer; }

 private:
  KxMessageBoxHandler m_previous;
  std::mutex m_mutex;
  std::vector<std::string> m_texts;
  std::vector<UINT> m_types;
  std::vector<bool> m_ownerShown;
  int m_answer;
};

// The interface language of the test: the program's catalogues, the dialogs' language
// object registered, the skin's colours and button images.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxtest::SetDarkScheme();
    ZRMFC_Dialog::m_FontSize = 12;
    m_i18n.SetDictionariesFolder(KX_LANGUAGES_DIR);
    SetLanguage("EN");
    SetDialogsInternationalization(&m_i18n);
  }
  void TearDown() override {
    SetDialogsInternationalization(nullptr);
    ZRMFC_ButtonRcManager::o_FreeCommonRaster();
  }
  void SetLanguage(const char* code) { ASSERT_TRUE(m_i18n.SetLanguage(code)) << code; }
  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
  }
  // Saves the open dialog as test-output/dialogs_<name>_<fr|en>.png.
  void SavePicture(HWND dialog, const std::string& name) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME | RDW_ALLCHILDREN);
    kxtest::PumpMessages();
    kxtest::SaveWindowPng(dialog, kxtest::PictureFolder(), "dialogs_" + name + "_" + Lower(m_i18n.GetLanguage()));
  }

  CInternationalization m_i18n;
  kxtest::ViewerImages m_images;
};

// A dialog test over a settings database: one embedded server per test program on a
// private folder, one database per test suite brought to the current schema (made once:
// creating the tables costs seconds), whose rows each test resets in ResetTables.
class DatabaseDialogTest : public DialogTest {
 protected:
  static const std::string& Folder() { return kxtest::ProcessDatabaseFolder(); }
  void SetUp() override {
    DialogTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = kxtest::DatabaseName(std::string("dialogs_") + info->test_suite_name());  // one per suite
    m_db.o_InitDataBaseDir(Folder().c_str(), "");
    ASSERT_EQ(m_db.o_bConnexion(name.c_str(), "", "", "", 3306, 0, 50, "", 0), 1) << m_db.o_strGetLastError();
    // Put back afterwards: an application started earlier in the process keeps its database.
    m_previousDb = SetSettingsDatabase(&m_db);
    MessageBoxes boxes;
    UpdateDatabase();
    ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
    ASSERT_NO_THROW(ResetTables());
  }
  // Puts the rows the suite's tests change back to those of a new database.
  virtual void ResetTables() {}
  void TearDown() override {
    SetSettingsDatabase(m_previousDb);
    DialogTest::TearDown();
  }
  // The first value of a query's first row, "NULL" for SQL NULL, "" without a row.
  static std::string Value(const char* sql, const nVARNBaseEmbedded::Params& params = {}) {
    auto row = settings::FirstRow(sql, params);
    if (!row) return "";
    return (*row)[0] ? *(*row)[0] : "NULL";
  }
  // Every value of a query's rows, joined with '|' per row.
  static std::vector<std::string> Rows(const char* sql, const nVARNBaseEmbedded::Params& params = {}) {
    std::vector<std::string> out;
    for (const auto& row : settings::AllRows(sql, params)) {
      std::string line;
      for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + (row[i] ? *row[i] : std::string("NULL"));
      out.push_back(line);
    }
    return out;
  }

  nVARNBaseEmbedded::CVARNDbEmbedded m_db;
  nVARNBaseEmbedded::CVARNDbEmbedded* m_previousDb = nullptr;
};

}  // namespace kxdlgtest
