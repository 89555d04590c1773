// The windowing presets dialog of one modality.
#include <dialogs/CModifiePrefenetresDlg.h>

#include <dialogs/DialogIds.h>
#include <dialogs/DialogsLanguage.h>
#include <widgetkit/ZRMFC_Edit.h>

#include "DialogSupport.h"

using kxdlg::Tr;

namespace {
// Leaves room for nine presets; OnSelChange disables the Add button at ten rows.
constexpr int kMaxEntries = 10;  // the "Default" entry included
}

BEGIN_MESSAGE_MAP(CModifiePrefenetresDlg, ZRMFC_Dialog)
ON_LBN_SELCHANGE(IDC_WP_LIST, OnSelChange)
ON_BN_CLICKED(IDC_WP_ADD, OnAdd)
ON_BN_CLICKED(IDC_WP_SET, OnSet)
ON_BN_CLICKED(IDC_WP_DELETE, OnDelete)
END_MESSAGE_MAP()

CModifiePrefenetresDlg::CModifiePrefenetresDlg(CWindowingPresetsCollection* presets, CWnd* parent)
    : ZRMFC_Dialog(IDD_WINDOWING_PRESETS, parent), m_presets(presets) {}

CModifiePrefenetresDlg::~CModifiePrefenetresDlg() = default;

void CModifiePrefenetresDlg::SetCurrentWindow(int level, int width) {
  m_currentLevel = level;
  m_currentWidth = width;
}

void CModifiePrefenetresDlg::SetDefaultWindow(int level, int width) {
  m_defaultLevel = level;
  m_defaultWidth = width;
}

INT_PTR CModifiePrefenetresDlg::DoModal() {
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

void CModifiePrefenetresDlg::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WP_LIST, m_list);
  DDX_Text(pDX, IDC_WP_NAME, m_name);
  DDX_Text(pDX, IDC_WP_LEVEL, m_level);
  DDX_Text(pDX, IDC_WP_WIDTH, m_width);
}

BOOL CModifiePrefenetresDlg::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  FillPresetList();
  EnableEditButtons(Selection() != 0);
  // The fields start with the current window handed in by the caller, not with the values of a
  // list entry.
  m_level = m_currentLevel;
  m_width = static_cast<UINT>(m_currentWidth);
  m_name.Empty();
  m_nameExists = Tr("Description already exists");
  m_nameEmpty = Tr("Description is empty. Please enter it");
  m_rangeMessage = Tr("The brightness must be between -32767 and 65536") + ",\n" + Tr("and the contrast between 1 and 65536");
  // Must come before ShowSelectedName, which first reads the controls back and would otherwise
  // overwrite the values just set.
  UpdateData(FALSE);
  ShowSelectedName();
  // The level edit takes an optional minus and digits within the 16-bit range.
  if (auto* edit = dynamic_cast<ZRMFC_Edit*>(CWnd::FromHandlePermanent(GetDlgItem(IDC_WP_LEVEL)->GetSafeHwnd())))
    edit->SetEditControler(new CIntegerEditControler(-32768, 65534));
  return TRUE;
}

// Row 0 is "Default" and row k stands for preset k - 1. LB_ERR, which is -1, means no selection or
// no list window yet.
int CModifiePrefenetresDlg::Selection() const { return m_list.GetSafeHwnd() ? m_list.GetCurSel() : LB_ERR; }

void CModifiePrefenetresDlg::EnableEditButtons(bool on) {
  if (CWnd* w = GetDlgItem(IDC_WP_DELETE)) w->EnableWindow(on);
  if (CWnd* w = GetDlgItem(IDC_WP_SET)) w->EnableWindow(on);
}

// Rebuilds the list in the order of the collection, which keeps the k - 1 mapping true.
// ResetContent drops the selection, so a caller that needs one must set it again.
void CModifiePrefenetresDlg::FillPresetList() {
  m_list.ResetContent();
  m_list.AddString(Tr("Default").c_str());
  const std::string code = DialogsLanguageCode();
  for (int i = 0; i < m_presets->GetCount(); ++i) m_list.AddString(m_presets->GetAt(i).GetName(code).c_str());
}

// Transfers the controls first, so the check applies to what is on screen and not to older member
// values.
bool CModifiePrefenetresDlg::ValidateWindow() {
  UpdateData(TRUE);
  return m_level >= -32767 && m_level <= 65535 && m_width >= 1 && m_width <= 65535;
}

bool CModifiePrefenetresDlg::IsNameAvailable(const std::string& name) const {
  // The reserved entry is refused in both spellings whatever the interface language. The literal
  // is split because "f" would be read as part of the hexadecimal escape.
  if (name == "Default" || name == "D\xe9" "fault") return false;
  return !m_presets->ContainsName(DialogsLanguageCode(), name);
}

void CModifiePrefenetresDlg::OnSelChange() {
  UpdateData(TRUE);
  if (m_list.GetCount() > 0) {
    const int k = Selection();
    if (k <= 0) {
      m_level = m_defaultLevel;
      m_width = static_cast<UINT>(m_defaultWidth);
      EnableEditButtons(false);
    } else {
      // With row 3 selected this reads preset 2.
      const CPreset& preset = m_presets->GetAt(k - 1);
      m_level = preset.GetLevel();
      m_width = preset.GetWidth();
      EnableEditButtons(true);
    }
    UpdateData(FALSE);
  }
  m_addFollowsCount = true;
  // Counts the "Default" row: with nine rows another preset may be added, with ten it may not.
  GetDlgItem(IDC_WP_ADD)->EnableWindow(m_list.GetCount() < kMaxEntries);
  ShowSelectedName();
}

void CModifiePrefenetresDlg::ShowSelectedName() {
  UpdateData(TRUE);
  const int k = Selection();
  if (m_list.GetCount() > 0 && k >= 0) {
    // The c_str pointers come from temporaries that live until the end of this statement; the
    // assignment has copied the text by then, so do not store the pointer first.
    m_name = k == 0 ? Tr("Default").c_str() : m_presets->GetAt(k - 1).GetName(DialogsLanguageCode()).c_str();
    UpdateData(FALSE);
  }
}

void CModifiePrefenetresDlg::OnAdd() {
  UpdateData(TRUE);
  const std::string name = m_name.GetString();
  // Checks run in the order empty name, taken name, range, and the first failure ends the method
  // with the collection unchanged.
  if (name.empty()) {
    kxdlg::Message(this, m_nameEmpty);
    return;
  }
  if (!IsNameAvailable(name)) {
    kxdlg::Message(this, m_nameExists);
    return;
  }
  if (!ValidateWindow()) {
    kxdlg::Message(this, m_rangeMessage);
    return;
  }
  CPreset preset;
  preset.SetLevel(m_level);
  preset.SetWidth(m_width);
  preset.SetName(DialogsLanguageCode(), name);
  const int count = m_presets->Add(preset);
  FillPresetList();
  // The value from Add serves directly as the row: since "Default" holds row 0, the fourth preset
  // sits in row 4.
  m_list.SetCurSel(count);
  // SetCurSel sends no selection message, so the handler is called by hand to refresh the fields
  // and buttons.
  OnSelChange();
  UpdateData(FALSE);
}

void CModifiePrefenetresDlg::OnSet() {
  UpdateData(TRUE);
  if (!ValidateWindow()) {
    kxdlg::Message(this, m_rangeMessage);
    return;
  }
  const int k = Selection();
  if (k >= 1) {
    // A copy, not a reference, because the entry is removed on the next line. The copy also
    // carries over whatever the preset holds besides the three values set here.
    CPreset preset = m_presets->GetAt(k - 1);
    m_presets->RemoveAt(k - 1);
    preset.SetLevel(m_level);
    preset.SetWidth(m_width);
    preset.SetName(DialogsLanguageCode(), m_name.GetString());
    m_presets->Add(preset);
    FillPresetList();
  }
  UpdateData(FALSE);
}

void CModifiePrefenetresDlg::OnDelete() {
  UpdateData(TRUE);
  const int k = Selection();
  // Neither "Default" (0) nor a missing selection (-1) can be deleted.
  if (k >= 1) {
    m_presets->RemoveAt(k - 1);
    FillPresetList();
    // The deleted row is gone, so the selection falls back to "Default", which also disables Set
    // and Delete through OnSelChange.
    m_list.SetCurSel(0);
    OnSelChange();
  }
  UpdateData(FALSE);
}
