// The key-object title dialog.
#include <dialogs/CKeyObjectDlg.h>

#include <dialogs/DialogIds.h>

#include "DialogSupport.h"

using kxdlg::Tr;

namespace {
// Maps a row outside the table to the first one: -1, which a combo box gives for no selection, and
// kTitleCount both become 0. The GetTitle methods can therefore index without a check of their
// own.
int RowOf(int32_t index) { return index >= 0 && index < CKeyObjectDlg::kTitleCount ? index : 0; }
}  // namespace

BEGIN_MESSAGE_MAP(CKeyObjectDlg, ZRMFC_Dialog)
ON_CBN_SELCHANGE(IDC_KO_TITLE, OnTitleChange)
END_MESSAGE_MAP()

CKeyObjectDlg::CKeyObjectDlg(CWnd* parent) : ZRMFC_Dialog(IDD_KEY_OBJECT, parent) { FillTitles(); }

CKeyObjectDlg::~CKeyObjectDlg() = default;

INT_PTR CKeyObjectDlg::DoModal() {
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

// Runs in the constructor too, so GetTitle has a filled table even if the dialog is never opened.
// Only the meaning is translated; scheme and code value stay the same in every language.
void CKeyObjectDlg::FillTitles() {
  // The image library's table, its meanings in the interface language.
  for (int i = 0; i < kTitleCount; ++i)
    m_table[i] = Title{std::to_string(i), kKeyObjectTitleScheme, kKeyObjectTitles[i].codeValue,
                       Tr(kKeyObjectTitles[i].codeMeaning)};
}

void CKeyObjectDlg::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_KO_TITLE, m_titles);
  DDX_CBIndex(pDX, IDC_KO_TITLE, m_titleIndex);
  DDX_Text(pDX, IDC_KO_AUTHOR, m_author);
  DDX_Text(pDX, IDC_KO_DESCRIPTION, m_description);
}

BOOL CKeyObjectDlg::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  FillTitles();  // the meanings in the language of this opening
  m_titles.ResetContent();
  for (int i = 0; i < kTitleCount; ++i) {
    const int item = m_titles.AddString(m_table[i].meaning.c_str());
    // Ties the list item to its row in m_table.
    m_titles.SetItemData(item, static_cast<DWORD_PTR>(i));
  }
  // A title chosen by the caller cannot be changed.
  m_titles.EnableWindow(m_titleIndex == 0);
  // Must follow the loop: the combo box can select m_titleIndex only once its rows exist.
  UpdateData(FALSE);
  return TRUE;
}

// Reads every control, so m_titleIndex follows the list without waiting for OK.
void CKeyObjectDlg::OnTitleChange() { UpdateData(TRUE); }

CKeyObjectDlg::Title CKeyObjectDlg::GetTitle(int32_t index) const { return m_table[RowOf(index)]; }

void CKeyObjectDlg::GetTitle(int32_t index, std::string& designator, std::string& value, std::string& meaning) const {
  const Title& t = m_table[RowOf(index)];
  designator = t.designator;
  value = t.value;
  meaning = t.meaning;
}
