/*
 * Opens the real modal study-choice dialog, acts on it with simulated clicks, and checks the
 * chosen row, the list and the translated texts. RunDialog blocks in DoModal, so the test's script
 * runs from inside the modal loop, when the owner window hears that the dialog is idle. The script
 * must end by clicking a button that closes the dialog, otherwise DoModal does not return. The
 * script travels through one global, so one dialog can be driven at a time.
 */
#include "shell/DictationLink.h"

#include <testsupport/WindowDriver.h>
#include <settings/Internationalization.h>
#include <win32/messagebox.h>

#include <gtest/gtest.h>


#include <functional>
#include <string>
#include <vector>

namespace {

// The dialog is given plain pointers to these studies, so the tests declare them before the dialog
// and they outlive it.
class Study : public IDictationStudy {
 public:
  Study(int code, const char* date, const char* description, const char* address)
      : m_code(code), m_date(date), m_description(description), m_address(address) {}
  int GetCode() const override { return m_code; }
  CString GetDateText() const override { return m_date; }
  CString GetDescription() const override { return m_description; }
  CString GetDictationAddress() const override { return m_address; }

 private:
  int m_code;
  CString m_date, m_description, m_address;
};

// The owner of the dialog: its modal loop tells it when it is idle (WM_ENTERIDLE), and
// the test's script runs then, once, as a user would act on the open dialog.
std::function<void(HWND)> g_script;

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && g_script) {
    // Taken out and cleared before it runs: its clicks can make the loop idle again, and the
    // script would then start a second time inside itself.
    auto script = std::move(g_script);
    g_script = nullptr;
    // For a dialog box, WM_ENTERIDLE carries the dialog's handle in lParam.
    script(reinterpret_cast<HWND>(lParam));
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

INT_PTR RunDialog(CDictationStudyChoiceDlg& dialog, const std::function<void(HWND)>& script) {
  // A window class can be registered once per process under a name, so the static keeps the first
  // result for later calls.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = "DictationTestOwner";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  HWND owner = CreateWindowExA(0, "DictationTestOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                               nullptr, nullptr, nullptr, nullptr);
  bool ran = false;
  g_script = [&](HWND hwnd) {
    ran = true;
    script(hwnd);
  };
  // WM_ENTERIDLE goes to the dialog's owner. Without this parent the script would not run and the
  // dialog would stay open.
  dialog.m_pParentWnd = CWnd::FromHandle(owner);
  const INT_PTR result = dialog.DoModal();
  // The lambda refers to locals of this function, so it must not stay in the global after the
  // return.
  g_script = nullptr;
  DestroyWindow(owner);
  EXPECT_TRUE(ran);
  return result;
}

POINT RowCentre(HWND list, int row) {
  // The message reads the wanted part from r.left before it overwrites the rectangle; LVIR_BOUNDS
  // asks for the whole row.
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The codes 11 to 13 differ from the rows 0 to 2, so a mix-up of code and row shows. Only b has no
// address.
struct Fixture {
  Study a{11, "01/02/2026", "MR brain", "http://kolt/d/11"};
  Study b{12, "02/02/2026", "CT thorax", ""};
  Study c{13, "03/02/2026", "US abdomen", "http://kolt/d/13"};
};

TEST(DictationDialog, PreselectsTheCurrentStudyWithAnAddressAndTakesAClickedRow) {
  Fixture f;
  std::vector<std::string> messages;
  // Answers message boxes at once; a real one would wait for a user.
  const auto previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT) {
    messages.emplace_back(text);
    return IDOK;
  });
  CDictationStudyChoiceDlg dialog;
  dialog.m_studies = {&f.a, &f.b, &f.c};
  dialog.m_nCurrentStudyCode = 13;
  // -1 means no row, so -2 tells a value that was not read from an empty choice.
  int preselected = -2;
  std::vector<std::string> rowTexts;
  const INT_PTR result = RunDialog(dialog, [&](HWND hwnd) {
    // Read before the clicks change it: code 13 belongs to the third study, hence row 2. The
    // list's first column counts from 1, the row from 0.
    preselected = dialog.m_nChosenRow;
    HWND list = GetDlgItem(hwnd, IDC_DICTATION_STUDIES);
    for (int i = 0; i < dialog.m_listStudies.GetItemCount(); ++i)
      rowTexts.push_back(std::string(dialog.m_listStudies.GetItemText(i, 0)) + "|" +
                         std::string(dialog.m_listStudies.GetItemText(i, 1)) + "|" +
                         std::string(dialog.m_listStudies.GetItemText(i, 2)));
    kxtest::SaveWindowPng(hwnd, KX_TEST_OUTPUT_DIR, "dictation-study-choice");
    // The second row has no address: one message, no choice left.
    kxtest::Click(list, RowCentre(list, 1));
    // The refused click also drops the preselected row 2 instead of keeping it.
    EXPECT_EQ(dialog.m_nChosenRow, -1);
    // The first row is a choice.
    kxtest::Click(list, RowCentre(list, 0));
    EXPECT_EQ(dialog.m_nChosenRow, 0);
    kxtest::Click(GetDlgItem(hwnd, IDOK), POINT{5, 5});
  });
  KxSetMessageBoxHandler(previous);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(preselected, 2);
  EXPECT_EQ(dialog.m_nChosenRow, 0);
  EXPECT_EQ(rowTexts, (std::vector<std::string>{"1|01/02/2026|MR brain", "2|02/02/2026|CT thorax",
                                                "3|03/02/2026|US abdomen"}));
  EXPECT_EQ(messages, (std::vector<std::string>{"The dictation URL is empty"}));
}

TEST(DictationDialog, CurrentStudyWithoutAddressIsNotPreselectedAndOkChoosesNothing) {
  Fixture f;
  std::vector<std::string> messages;
  const auto previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT) {
    messages.emplace_back(text);
    return IDOK;
  });
  CDictationStudyChoiceDlg dialog;
  dialog.m_studies = {&f.a, &f.b, &f.c};
  dialog.m_nCurrentStudyCode = 12;
  int preselected = -2;
  const INT_PTR result = RunDialog(dialog, [&](HWND hwnd) {
    preselected = dialog.m_nChosenRow;
    kxtest::Click(GetDlgItem(hwnd, IDOK), POINT{5, 5});
  });
  KxSetMessageBoxHandler(previous);
  // OK closes the dialog with IDOK even when no row is chosen, so the result alone does not tell
  // that there is a study.
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(preselected, -1);
  EXPECT_EQ(dialog.m_nChosenRow, -1);
  EXPECT_TRUE(messages.empty());
}

TEST(DictationDialog, TextsFollowTheInterfaceLanguage) {
  Fixture f;
  CInternationalization i18n;
  i18n.SetDictionariesFolder(KX_LANGUAGES_DIR);
  // The dialog is not handed i18n and still shows French, so the language reaches beyond this
  // object; it is set back to EN at the end for later tests.
  ASSERT_TRUE(i18n.SetLanguage("FR"));
  CDictationStudyChoiceDlg dialog;
  dialog.m_studies = {&f.a, &f.c};
  std::string caption, prompt, column;
  RunDialog(dialog, [&](HWND hwnd) {
    char text[256] = {0};
    GetWindowTextA(hwnd, text, sizeof text);
    caption = text;
    GetDlgItemTextA(hwnd, IDC_DICTATION_TEXT, text, sizeof text);
    prompt = text;
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT;
    col.pszText = text;
    col.cchTextMax = sizeof text;
    SendMessageA(GetDlgItem(hwnd, IDC_DICTATION_STUDIES), LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
    column = text;
    kxtest::SaveWindowPng(hwnd, KX_TEST_OUTPUT_DIR, "dictation-study-choice-fr");
    kxtest::Click(GetDlgItem(hwnd, IDCANCEL), POINT{5, 5});
  });
  // The literal is split because a hex escape takes in all hex digits that follow, and the next
  // letter, "e", is one.
  EXPECT_EQ(caption, "Dict\xE9" "e num\xE9" "rique");
  EXPECT_EQ(prompt, "Choisissez un examen pour la dict\xE9" "e du compte rendu");
  EXPECT_EQ(column, "Num\xE9" "ro");
  ASSERT_TRUE(i18n.SetLanguage("EN"));
}

}  // namespace
