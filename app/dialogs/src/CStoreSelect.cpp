// The destination of an images transfer.
#include <dialogs/CStoreSelect.h>

#include <dialogs/DialogIds.h>
#include <settings/DbAccess.h>

#include "DialogSupport.h"

#include <cstdlib>

using nVARNBaseEmbedded::CQueryException;

namespace {
// Lets the user pick a store or a gateway, with both lists filled from the database. Setup sets
// defaults, fills the lists, restores the choice remembered in derniere_config and then reads the
// controls into the members. After that, the list handlers reload the chosen row and the radio
// handlers enable one list and disable the other. The check box handlers change a member and write
// the members back to the controls. OnOK saves the kind and the list position that the next
// opening restores.
std::string EntryText(CComboBox& list, int index) {
  CString text;
  list.GetLBText(index, text);
  return text.GetString();
}
}  // namespace

BEGIN_MESSAGE_MAP(CStoreSelect, ZRMFC_Dialog)
ON_BN_CLICKED(IDC_SS_INTRANET, OnIntranet)
ON_BN_CLICKED(IDC_SS_EXTRANET, OnExtranet)
ON_BN_CLICKED(IDC_SS_ALLOW_ANONYMIZATION, OnAllowAnonymization)
ON_BN_CLICKED(IDC_SS_LOSSY, OnLossyCompression)
ON_EN_CHANGE(IDC_SS_RATE, OnRateChange)
ON_CBN_SELCHANGE(IDC_SS_STORE_LIST, OnStoreChange)
ON_CBN_SELCHANGE(IDC_SS_GATEWAY_LIST, OnGatewayChange)
END_MESSAGE_MAP()

CStoreSelect::CStoreSelect(CWnd* parent) : ZRMFC_Dialog(IDD_STORE_SELECT, parent) {}

CStoreSelect::~CStoreSelect() = default;

INT_PTR CStoreSelect::DoModal() {
  // This local has to outlast the modal call: templates are looked up in the library's module
  // while it lives, and its destructor restores the previous resource handle.
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

void CStoreSelect::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SS_STORE_LIST, m_stores);
  DDX_Control(pDX, IDC_SS_GATEWAY_LIST, m_gateways);
  DDX_Radio(pDX, IDC_SS_INTRANET, m_destinationKind);
  DDX_Check(pDX, IDC_SS_ALLOW_ANONYMIZATION, m_allowAnonymization);
  DDX_Text(pDX, IDC_SS_NEW_PATIENT_NAME, m_newPatientName);
  DDX_Text(pDX, IDC_SS_NEW_PATIENT_ID, m_newPatientId);
  DDX_Text(pDX, IDC_SS_NEW_SITE, m_newSite);
  DDX_Text(pDX, IDC_SS_SERIES_DESCRIPTION, m_newSeriesDescription);
  DDX_Check(pDX, IDC_SS_LOSSY, m_lossyCompression);
  DDX_Text(pDX, IDC_SS_RATE, m_compressionRate);
  // The lists' texts are read only: their selections are set from the database.
  if (pDX->m_bSaveAndValidate) {
    // GetCurSel gives -1 without a selection, and the description then becomes empty. Host, port
    // and AE title are not exchanged here; they come from the database rows.
    const int store = m_stores.GetCurSel(), gateway = m_gateways.GetCurSel();
    m_storeDescription = store >= 0 ? EntryText(m_stores, store).c_str() : "";
    m_gatewayDescription = gateway >= 0 ? EntryText(m_gateways, gateway).c_str() : "";
  }
}

BOOL CStoreSelect::OnInitDialog() {
  // The base call comes first because its data exchange attaches m_stores and m_gateways, which
  // IntranetMode and FillLists use.
  ZRMFC_Dialog::OnInitDialog();
  // 1. A store destination, lossy compression off at rate 20.
  m_lossyCompression = 0;
  m_compressionRate = 20;
  IntranetMode();
  // 2. The destinations.
  FillLists();
  // 3. The anonymisation fields and the series description.
  EnableAnonymizationFields();
  GetDlgItem(IDC_SS_SERIES_GROUP)->EnableWindow(m_seriesDescriptionEnabled != 0);
  GetDlgItem(IDC_SS_SERIES_DESCRIPTION)->EnableWindow(m_seriesDescriptionEnabled != 0);
  UpdateData(FALSE);
  // 4. The last choice, then the controls into the members.
  RestoreLastChoice();
  // Reads the radio buttons into m_destinationKind, so RestoreLastChoice must have set the buttons
  // as well as the mode. m_opened is set last, which keeps OnRateChange from acting on changes
  // made during setup.
  UpdateData(TRUE);
  m_opened = true;
  return TRUE;
}

void CStoreSelect::FillLists() {
  m_stores.ResetContent();
  m_gateways.ResetContent();
  m_storeDescription.Empty();
  m_storeHost.Empty();
  m_storePort.Empty();
  m_storeAeTitle.Empty();
  m_gatewayDescription.Empty();
  m_gatewayHost.Empty();
  try {
    // The list is sorted: the row that lands first is the current store.
    for (const auto& row : settings::AllRows("SELECT description, hostname, port, ae_title FROM store")) {
      const std::string description = row[0].value_or("");
      // AddString returns the sorted position, so a row landing at 0 replaces the one kept before.
      // Beta, then Alpha, both land at 0 and Alpha stays; a later Gamma lands at 2 and changes
      // nothing.
      if (m_stores.AddString(description.c_str()) == 0) {
        m_storeDescription = description.c_str();
        m_storeHost = row[1].value_or("").c_str();
        m_storePort = row[2].value_or("").c_str();
        m_storeAeTitle = row[3].value_or("").c_str();
      }
    }
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
  }
  if (m_stores.GetCount() > 0) m_stores.SetCurSel(0);
  try {
    // The first gateway, or the one of the open study's image server.
    bool first = true;
    for (const auto& row : settings::AllRows("SELECT description, hostname FROM gateway")) {
      const std::string description = row[0].value_or(""), host = row[1].value_or("");
      m_gateways.AddString(description.c_str());
      // The first row is the fallback, and a later row whose host equals the image server replaces
      // it. With hosts A, B, C and server B the result is B; with no server known it stays A.
      if (first || (!m_imageServerHost.empty() && host == m_imageServerHost)) {
        m_gatewayDescription = description.c_str();
        m_gatewayHost = host.c_str();
      }
      first = false;
    }
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
  }
  if (m_gateways.GetCount() > 0) {
    // The first entry beginning with the current gateway's description, in any case.
    int index = m_gatewayDescription.IsEmpty() ? -1 : m_gateways.FindString(-1, m_gatewayDescription);
    m_gateways.SetCurSel(index < 0 ? 0 : index);
  }
}

void CStoreSelect::RestoreLastChoice() {
  std::string kind;
  int index = -1;
  try {
    if (auto row = settings::FirstRow("SELECT LastExportType, code_export FROM derniere_config")) {
      kind = (*row)[0].value_or("");
      // A null or empty code_export leaves -1, which fails both range tests below, so the choice
      // falls to the stores, or to the gateways when there are no stores. A saved position 5 with
      // three stores ends the same way.
      if ((*row)[1] && !(*row)[1]->empty()) index = std::atoi((*row)[1]->c_str());
    }
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
  }
  const bool hostKnown = !m_imageServerHost.empty();
  const int stores = m_stores.GetCount(), gateways = m_gateways.GetCount();
  // A remembered entry that the list no longer holds counts as no choice.
  if (kind == "Store" && index >= 0 && index < stores) {
    IntranetMode();
    m_stores.SetCurSel(index);
    CheckKind(0);
  } else if (kind == "Gateway" && index >= 0 && index < gateways) {
    ExtranetMode();
    CheckKind(1);
    // With a known image server the gateway selected by FillLists stands; the remembered position
    // counts only without one.
    if (!hostKnown) m_gateways.SetCurSel(index);
  } else if (stores > 0) {
    IntranetMode();
    m_stores.SetCurSel(0);
    CheckKind(0);
  } else if (gateways > 0) {
    ExtranetMode();
    CheckKind(1);
    if (!hostKnown) m_gateways.SetCurSel(0);
  }
  // SetCurSel sends no selection message, so the handlers have not run and both rows are loaded
  // here.
  ReadGateway();
  ReadStore();
}

// Loads into a local row first, so with no selection or a failed load the members keep their
// values, and otherwise they change together.
void CStoreSelect::ReadStore() {
  const int index = m_stores.GetCurSel();
  if (index < 0) return;
  // The row of the selected description (a failed read is shown by the settings layer).
  StoreSettings row;
  if (!DbLoadStore(EntryText(m_stores, index), row)) return;
  m_store = row;
  m_storeHost = row.hostName.c_str();
  m_storePort = std::to_string(row.port).c_str();
  m_storeDescription = row.description.c_str();
  m_storeAeTitle = row.aeTitle.c_str();
}

void CStoreSelect::ReadGateway() {
  const int index = m_gateways.GetCurSel();
  if (index < 0) return;
  const std::string description = EntryText(m_gateways, index);
  try {
    auto row = settings::FirstRow("SELECT hostname, description FROM gateway WHERE description = ?", {description});
    if (!row) return;
    m_gatewayHost = (*row)[0].value_or("").c_str();
    m_gatewayDescription = (*row)[1].value_or("").c_str();
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
  }
}

// Checks one button and clears the other without a click message, so the caller must also call
// IntranetMode or ExtranetMode.
void CStoreSelect::CheckKind(int kind) {
  CheckRadioButton(IDC_SS_INTRANET, IDC_SS_EXTRANET, kind == 1 ? IDC_SS_EXTRANET : IDC_SS_INTRANET);
}

// Sets the kind and which controls are enabled, nothing more. The lossy flag and the rate keep
// their values, so ExtranetMode can offer them again as they were.
void CStoreSelect::IntranetMode() {
  m_destinationKind = 0;
  m_stores.EnableWindow(TRUE);
  m_gateways.EnableWindow(FALSE);
  for (int id : {IDC_SS_LOSSY, IDC_SS_RATE_LABEL, IDC_SS_RATE}) GetDlgItem(id)->EnableWindow(FALSE);
}

void CStoreSelect::ExtranetMode() {
  m_destinationKind = 1;
  m_stores.EnableWindow(FALSE);
  m_gateways.EnableWindow(TRUE);
  GetDlgItem(IDC_SS_LOSSY)->EnableWindow(TRUE);
  GetDlgItem(IDC_SS_RATE_LABEL)->EnableWindow(TRUE);
  GetDlgItem(IDC_SS_RATE)->EnableWindow(m_lossyCompression != 0);
}

void CStoreSelect::OnIntranet() { IntranetMode(); }

void CStoreSelect::OnExtranet() { ExtranetMode(); }

void CStoreSelect::EnableAnonymizationFields() {
  for (int id : {IDC_SS_NEW_PATIENT_NAME, IDC_SS_NEW_PATIENT_ID, IDC_SS_NEW_SITE})
    GetDlgItem(id)->EnableWindow(m_allowAnonymization != 0);
}

// The edit fields as typed, so that showing the members in the controls loses nothing.
void CStoreSelect::ReadAnonymizationFields() {
  m_newPatientName = kxdlg::WindowText(GetDlgItem(IDC_SS_NEW_PATIENT_NAME)).c_str();
  m_newPatientId = kxdlg::WindowText(GetDlgItem(IDC_SS_NEW_PATIENT_ID)).c_str();
  m_newSite = kxdlg::WindowText(GetDlgItem(IDC_SS_NEW_SITE)).c_str();
  m_newSeriesDescription = kxdlg::WindowText(GetDlgItem(IDC_SS_SERIES_DESCRIPTION)).c_str();
}

// UpdateData(FALSE) writes the members over the controls, so typed texts must be read first or
// they would be lost. The flag is flipped in the member, and the check box then follows it.
void CStoreSelect::OnAllowAnonymization() {
  ReadAnonymizationFields();
  m_allowAnonymization = m_allowAnonymization ? 0 : 1;
  EnableAnonymizationFields();
  UpdateData(FALSE);
}

void CStoreSelect::OnLossyCompression() {
  ReadAnonymizationFields();
  m_lossyCompression = m_lossyCompression ? 0 : 1;
  GetDlgItem(IDC_SS_RATE)->EnableWindow(m_lossyCompression != 0);
  UpdateData(FALSE);
}

void CStoreSelect::OnRateChange() {
  if (!m_opened) return;
  // The rate field takes digits only; an empty field keeps the last rate.
  const std::string text = kxdlg::WindowText(GetDlgItem(IDC_SS_RATE));
  // Kept current because the check box handlers write it back to the field: after 35 is typed,
  // toggling lossy compression shows 35 again, not the initial 20.
  if (!text.empty()) m_compressionRate = std::atoi(text.c_str());
}

void CStoreSelect::OnStoreChange() { ReadStore(); }

void CStoreSelect::OnGatewayChange() { ReadGateway(); }

// A failed exchange keeps the dialog open. A failed update is reported, yet the dialog still
// closes with IDOK; without a selection nothing is saved.
void CStoreSelect::OnOK() {
  if (!UpdateData(TRUE)) return;
  const bool gateway = IsDlgButtonChecked(IDC_SS_EXTRANET) == BST_CHECKED;
  CComboBox& list = gateway ? m_gateways : m_stores;
  const int index = list.GetCurSel();
  if (index >= 0) {
    try {
      settings::Execute("UPDATE derniere_config SET LastExportType = ?, code_export = ?",
                        {std::string(gateway ? "Gateway" : "Store"), index});
    } catch (const CQueryException& e) {
      settings::ReportDbError(e);
    }
  }
  EndDialog(IDOK);
}
