// The key-object title dialog driven through its controls: the eleven titles in table
// order and their codes, a title fixed by the caller, the author and description read
// back after OK, Cancel, and the pictures in both languages.
#include <testsupport/DialogFixture.h>

#include <dialogs/CKeyObjectDlg.h>
#include <dialogs/DialogIds.h>

namespace {

using namespace kxdlgtest;

// Checks the title list and the values the dialog hands back. Each test opens the dialog modally,
// reads or changes its controls by window messages while it is up, and compares the captured
// values and the dialog's members after it has closed. The expected meanings are listed by table
// position, so one index links a list entry, its code and its text.
std::vector<std::string> Entries(HWND h) {
  HWND combo = Item(h, IDC_KO_TITLE);
  std::vector<std::string> out;
  const int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[256] = {0};
    SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    out.emplace_back(text);
  }
  return out;
}
// Gives the position of the selected entry, or -1 when nothing is selected.
int Selection(HWND h) { return static_cast<int>(SendMessageA(Item(h, IDC_KO_TITLE), CB_GETCURSEL, 0, 0)); }

class KeyObjectDialog : public DialogTest {};

// The order matters: position i is compared with list entry i and with the meaning of GetTitle(i).
const std::vector<std::string> kEnglish = {"Of Interest",
                                           "Rejected for Quality Reasons",
                                           "For Referring Physician",
                                           "For Surgery",
                                           "For Teaching",
                                           "For Conference",
                                           "For Therapy",
                                           "For Patient",
                                           "For Peer Review",
                                           "For Research",
                                           "Rejected for Patient Safety Reasons"};

TEST_F(KeyObjectDialog, OffersTheElevenTitlesInTableOrderWithTheirCodes) {
  // Some literals are split after \xe9 because the next letter (e, d or c) is also a hex digit and
  // would otherwise be read as part of the escape.
  const std::vector<std::string> french = {"D'int\xe9r\xeat",
                                           "Rejet\xe9" "e pour raisons de qualit\xe9",
                                           "Pour le m\xe9" "decin demandeur",
                                           "Pour la chirurgie",
                                           "Pour l'enseignement",
                                           "Pour une conf\xe9rence",
                                           "Pour le traitement",
                                           "Pour le patient",
                                           "Pour relecture par un pair",
                                           "Pour la recherche",
                                           "Rejet\xe9" "e pour la s\xe9" "curit\xe9 du patient"};
  for (const char* lang : {"FR", "EN"}) {
    SCOPED_TRACE(lang);
    SetLanguage(lang);
    const auto& meanings = std::string(lang) == "FR" ? french : kEnglish;
    CKeyObjectDlg dlg;
    std::vector<std::string> entries;
    // Starts at -2, which is neither a list position nor the -1 of an empty selection, so a step
    // that did not run cannot pass for a result.
    int selected = -2;
    bool enabled = false;
    RunModal(dlg, {[&](HWND h) {
      entries = Entries(h);
      selected = Selection(h);
      enabled = IsEnabled(h, IDC_KO_TITLE);
      // Comes after the entries and the selection have been captured, so it affects only the
      // picture; Cancel then ends the dialog.
      SelectComboEntry(h, IDC_KO_TITLE, 4);  // the list opens on a picture of the dialog
      SavePicture(h, "key_object");
      ClickItem(h, IDCANCEL);
      return true;
    }});
    EXPECT_EQ(meanings, entries);
    EXPECT_EQ(0, selected);
    EXPECT_TRUE(enabled);
    // Every row: "DCM", 113000 + index but 113037 for the last, the translated meaning.
    for (int i = 0; i < CKeyObjectDlg::kTitleCount; ++i) {
      std::string designator, value, meaning;
      // Called after the dialog has closed, so the table and its translations must be available
      // without a window.
      dlg.GetTitle(i, designator, value, meaning);
      EXPECT_EQ("DCM", designator) << i;
      // Index 3 gives 113003 and index 9 gives 113009, but index 10 breaks the run with 113037.
      EXPECT_EQ(std::to_string(i == 10 ? 113037 : 113000 + i), value) << i;
      EXPECT_EQ(meanings[static_cast<size_t>(i)], meaning) << i;
      // The overload that returns a Title carries the index as text, hence the conversion.
      EXPECT_EQ(std::to_string(i), dlg.GetTitle(i).index);
    }
  }
}

TEST_F(KeyObjectDialog, OkGivesTheChosenTitleAuthorAndDescription) {
  CKeyObjectDlg dlg;
  EXPECT_EQ(IDOK, RunModal(dlg, {[&](HWND h) {
              SelectComboEntry(h, IDC_KO_TITLE, 10);
              TypeInto(h, IDC_KO_AUTHOR, "Dr Martin");
              TypeInto(h, IDC_KO_DESCRIPTION, "Lesion of the left lobe");
              ClickItem(h, IDOK);
              return true;
            }}));
  // The members are read once the modal loop has ended, so they show what OK copied out of the
  // controls.
  EXPECT_EQ(10, dlg.m_titleIndex);
  EXPECT_EQ("Dr Martin", std::string(dlg.m_author.GetString()));
  EXPECT_EQ("Lesion of the left lobe", std::string(dlg.m_description.GetString()));
  std::string designator, value, meaning;
  dlg.GetTitle(dlg.m_titleIndex, designator, value, meaning);
  EXPECT_EQ((std::vector<std::string>{"DCM", "113037", "Rejected for Patient Safety Reasons"}),
            (std::vector<std::string>{designator, value, meaning}));
}

TEST_F(KeyObjectDialog, ATitleSetByTheCallerIsSelectedAndCannotBeChanged) {
  CKeyObjectDlg dlg;
  // Set before the dialog opens, this fixes the title. In the first test the index is left alone,
  // and there the list is enabled with entry 0 selected.
  dlg.m_titleIndex = 1;
  std::string shown;
  // Starts as true, so the false expected below can only come from the dialog.
  bool enabled = true;
  EXPECT_EQ(IDOK, RunModal(dlg, {[&](HWND h) {
              shown = ItemText(h, IDC_KO_TITLE);
              enabled = IsEnabled(h, IDC_KO_TITLE);
              SelectComboEntry(h, IDC_KO_TITLE, 5);  // refused: the list is disabled
              ClickItem(h, IDOK);
              return true;
            }}));
  EXPECT_EQ("Rejected for Quality Reasons", shown);
  EXPECT_FALSE(enabled);
  // The attempt to pick entry 5 must leave no trace after OK: the index is still 1 and its code
  // 113001.
  EXPECT_EQ(1, dlg.m_titleIndex);
  EXPECT_EQ("113001", dlg.GetTitle(dlg.m_titleIndex).value);
}

TEST_F(KeyObjectDialog, CancelKeepsTheCallersValuesAndIndicesOutsideTheTableStandForTheFirstRow) {
  CKeyObjectDlg dlg;
  // Both a title and an author are entered before Cancel, and the author member must still be
  // empty afterwards.
  EXPECT_EQ(IDCANCEL, RunModal(dlg, {[&](HWND h) {
              SelectComboEntry(h, IDC_KO_TITLE, 3);
              TypeInto(h, IDC_KO_AUTHOR, "Someone");
              ClickItem(h, IDCANCEL);
              return true;
            }}));
  EXPECT_TRUE(dlg.m_author.IsEmpty());
  // Two negative indices and kTitleCount, the first index past the end, are tried. Each must give
  // row 0 with code 113000, so callers get a valid title for them too.
  for (int index : {-1, -100, CKeyObjectDlg::kTitleCount}) {
    const CKeyObjectDlg::Title t = dlg.GetTitle(index);
    EXPECT_EQ((std::vector<std::string>{"DCM", "113000", "Of Interest"}),
              (std::vector<std::string>{t.designator, t.value, t.meaning}))
        << index;
  }
}

}  // namespace
