// The store and gateway configuration.
#include <dialogs/CStoreConfiguration.h>

#include <dialogs/DialogIds.h>
#include <settings/DbAccess.h>

#include "DialogSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

using kxdlg::Tr;
using nVARNBaseEmbedded::CQueryException;

namespace {
bool SameIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
const char* const kDuplicate = "This description already exists. Please choose a different one.";

// Runs a statement, showing its failure; answers the rows it changed, -1 on failure.
int Run(const char* sql, const nVARNBaseEmbedded::Params& params) {
  try {
    return settings::Execute(sql, params).m_nNbLignesAffectees;
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
    return -1;
  }
}

int SelectedRow(CListCtrl& list) { return list.GetNextItem(-1, LVNI_SELECTED); }

void Select(CListCtrl& list, int row) {
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}
}  // namespace

BEGIN_MESSAGE_MAP(CStoreConfiguration, ZRMFC_Dialog)
ON_BN_CLICKED(IDC_ST_ADD, OnStoreAdd)
ON_BN_CLICKED(IDC_ST_SET, OnStoreSet)
ON_BN_CLICKED(IDC_ST_DELETE, OnStoreDelete)
ON_BN_CLICKED(IDC_GW_ADD, OnGatewayAdd)
ON_BN_CLICKED(IDC_GW_SET, OnGatewaySet)
ON_BN_CLICKED(IDC_GW_DELETE, OnGatewayDelete)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_ST_LIST, OnStoreColumnClick)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_GW_LIST, OnGatewayColumnClick)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_ST_LIST, OnStoreItemChanged)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_GW_LIST, OnGatewayItemChanged)
END_MESSAGE_MAP()

CStoreConfiguration::CStoreConfiguration(CWnd* parent) : ZRMFC_Dialog(IDD_STORE_CONFIGURATION, parent) {}

CStoreConfiguration::~CStoreConfiguration() = default;

INT_PTR CStoreConfiguration::DoModal() {
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

void CStoreConfiguration::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ST_LIST, m_stores);
  DDX_Control(pDX, IDC_GW_LIST, m_gateways);
  DDX_Control(pDX, IDC_GW_MODE, m_modes);
  DDX_Text(pDX, IDC_ST_DESCRIPTION, m_storeDescription);
  DDX_Text(pDX, IDC_ST_AETITLE, m_aeTitle);
  DDX_Text(pDX, IDC_ST_HOST, m_storeHost);
  DDX_Text(pDX, IDC_ST_PORT, m_port);
  DDX_Text(pDX, IDC_GW_DESCRIPTION, m_gatewayDescription);
  DDX_Text(pDX, IDC_GW_HOST, m_gatewayHost);
  DDX_CBIndex(pDX, IDC_GW_MODE, m_gatewayMode);
}

BOOL CStoreConfiguration::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  m_stores.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_gateways.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  CRect r;
  m_stores.GetClientRect(&r);
  const int quarter = r.Width() / 4;
  m_stores.InsertColumn(0, Tr("Description").c_str(), LVCFMT_LEFT, quarter);
  m_stores.InsertColumn(1, Tr("AETitle").c_str(), LVCFMT_LEFT, quarter);
  m_stores.InsertColumn(2, Tr("Hostname").c_str(), LVCFMT_LEFT, quarter);
  m_stores.InsertColumn(3, Tr("Port").c_str(), LVCFMT_LEFT, quarter - 1);
  LoadStores();
  m_gateways.GetClientRect(&r);
  m_gateways.InsertColumn(0, Tr("Description").c_str(), LVCFMT_LEFT, r.Width() / 2);
  m_gateways.InsertColumn(1, Tr("Hostname").c_str(), LVCFMT_LEFT, r.Width() / 2);
  LoadGateways();
  m_modes.AddString("HTTP");
  m_modes.AddString("HTTPS");
  m_gatewayMode = 0;
  // DICOM AE titles hold at most 16 characters, as the column does.
  static_cast<CEdit*>(GetDlgItem(IDC_ST_AETITLE))->SetLimitText(16);
  UpdateData(FALSE);
  return TRUE;
}

void CStoreConfiguration::LoadStores() {
  m_storeRows.clear();
  m_storeDescription.Empty();
  m_aeTitle.Empty();
  m_storeHost.Empty();
  m_port.Empty();
  try {
    for (const auto& row : settings::AllRows("SELECT description, ae_title, hostname, port, code_store FROM store")) {
      if (!row[4] || row[4]->empty()) continue;
      m_storeRows.push_back({row[0].value_or(""), row[1].value_or(""), row[2].value_or(""), row[3].value_or(""),
                             std::atoi(row[4]->c_str())});
    }
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
  }
  ShowStores();
}

void CStoreConfiguration::ShowStores() {
  const int column = m_storeSort;
  const bool ascending = m_storeAscending;
  std::stable_sort(m_storeRows.begin(), m_storeRows.end(), [&](const StoreRow& a, const StoreRow& b) {
    int c = 0;
    switch (column) {
      case 0: c = std::strcmp(a.description.c_str(), b.description.c_str()); break;
      case 1: c = std::strcmp(a.aeTitle.c_str(), b.aeTitle.c_str()); break;
      case 2: c = std::strcmp(a.hostName.c_str(), b.hostName.c_str()); break;
      default: {
        const long pa = std::strtol(a.port.c_str(), nullptr, 10), pb = std::strtol(b.port.c_str(), nullptr, 10);
        c = pa < pb ? -1 : pa > pb ? 1 : 0;
      }
    }
    return ascending ? c < 0 : c > 0;
  });
  m_stores.SendMessage(WM_SETREDRAW, FALSE);
  m_stores.DeleteAllItems();
  for (const auto& s : m_storeRows) {
    const int row = m_stores.InsertItem(m_stores.GetItemCount(), s.description.c_str());
    m_stores.SetItemText(row, 1, s.aeTitle.c_str());
    m_stores.SetItemText(row, 2, s.hostName.c_str());
    m_stores.SetItemText(row, 3, s.port.c_str());
  }
  m_stores.SendMessage(WM_SETREDRAW, TRUE);
  m_stores.Invalidate();
}

void CStoreConfiguration::LoadGateways() {
  m_gatewayRows.clear();
  m_gatewayDescription.Empty();
  m_gatewayHost.Empty();
  try {
    for (const auto& row : settings::AllRows("SELECT description, hostname, code_gateway, ConnectionMode FROM gateway"))
      m_gatewayRows.push_back({row[0].value_or(""), row[1].value_or(""), row[3].value_or("") == "HTTPS" ? 1 : 0,
                               row[2] ? std::atoi(row[2]->c_str()) : 0});
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
  }
  ShowGateways();
}

void CStoreConfiguration::ShowGateways() {
  const int column = m_gatewaySort;
  const bool ascending = m_gatewayAscending;
  std::stable_sort(m_gatewayRows.begin(), m_gatewayRows.end(), [&](const GatewayRow& a, const GatewayRow& b) {
    const int c = column == 0 ? std::strcmp(a.description.c_str(), b.description.c_str())
                              : std::strcmp(a.hostName.c_str(), b.hostName.c_str());
    return ascending ? c < 0 : c > 0;
  });
  m_gateways.SendMessage(WM_SETREDRAW, FALSE);
  m_gateways.DeleteAllItems();
  for (const auto& g : m_gatewayRows) {
    const int row = m_gateways.InsertItem(m_gateways.GetItemCount(), g.description.c_str());
    m_gateways.SetItemText(row, 1, g.hostName.c_str());
  }
  m_gateways.SendMessage(WM_SETREDRAW, TRUE);
  m_gateways.Invalidate();
}

void CStoreConfiguration::OnStoreColumnClick(NMHDR* header, LRESULT* result) {
  m_storeSort = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
  m_storeAscending = !m_storeAscending;
  ShowStores();
  *result = 0;
}

void CStoreConfiguration::OnGatewayColumnClick(NMHDR* header, LRESULT* result) {
  m_gatewaySort = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
  m_gatewayAscending = !m_gatewayAscending;
  ShowGateways();
  *result = 0;
}

void CStoreConfiguration::ShowStoreRow(int row) {
  if (row < 0 || row >= static_cast<int>(m_storeRows.size())) return;
  const StoreRow& s = m_storeRows[row];
  m_storeDescription = s.description.c_str();
  m_aeTitle = s.aeTitle.c_str();
  m_storeHost = s.hostName.c_str();
  m_port = s.port.c_str();
  UpdateData(FALSE);
}

void CStoreConfiguration::ShowGatewayRow(int row) {
  if (row < 0 || row >= static_cast<int>(m_gatewayRows.size())) return;
  const GatewayRow& g = m_gatewayRows[row];
  m_gatewayDescription = g.description.c_str();
  m_gatewayHost = g.hostName.c_str();
  m_gatewayMode = g.mode;
  UpdateData(FALSE);
}

void CStoreConfiguration::OnStoreItemChanged(NMHDR* header, LRESULT* result) {
  auto* item = reinterpret_cast<NMLISTVIEW*>(header);
  if ((item->uNewState & LVIS_SELECTED) && !(item->uOldState & LVIS_SELECTED)) ShowStoreRow(item->iItem);
  *result = 0;
}

void CStoreConfiguration::OnGatewayItemChanged(NMHDR* header, LRESULT* result) {
  auto* item = reinterpret_cast<NMLISTVIEW*>(header);
  if ((item->uNewState & LVIS_SELECTED) && !(item->uOldState & LVIS_SELECTED)) ShowGatewayRow(item->iItem);
  *result = 0;
}

bool CStoreConfiguration::PortIsValid() {
  // The port column holds a number: a text that is no port is refused before it is lost.
  char* end = nullptr;
  const long port = std::strtol(m_port.GetString(), &end, 10);
  if (!m_port.IsEmpty() && end && *end == '\0' && port >= 1 && port <= 65535) return true;
  kxdlg::Message(this, Tr("The port must be a number between 1 and 65535."), MB_OK | MB_ICONERROR);
  GetDlgItem(IDC_ST_PORT)->SetFocus();
  return false;
}

void CStoreConfiguration::OnStoreAdd() {
  UpdateData(TRUE);
  if (m_storeDescription.IsEmpty() || m_aeTitle.IsEmpty() || m_storeHost.IsEmpty() || m_port.IsEmpty()) return;
  for (const auto& s : m_storeRows)
    if (SameIgnoringCase(s.description, m_storeDescription.GetString())) {
      kxdlg::Message(this, Tr(kDuplicate), MB_OK | MB_ICONERROR);
      return;
    }
  if (!PortIsValid()) return;
  if (Run("INSERT INTO store SET description = ?, ae_title = ?, hostname = ?, port = ?",
          {std::string(m_storeDescription.GetString()), std::string(m_aeTitle.GetString()),
           std::string(m_storeHost.GetString()), static_cast<int>(std::strtol(m_port.GetString(), nullptr, 10))}) > 0) {
    LoadStores();
    UpdateData(FALSE);
  }
}

void CStoreConfiguration::OnStoreSet() {
  // The row named by the description as it stood before this click.
  const std::string before = m_storeDescription.GetString();
  auto it = std::find_if(m_storeRows.begin(), m_storeRows.end(),
                         [&](const StoreRow& s) { return SameIgnoringCase(s.description, before); });
  if (it == m_storeRows.end()) return;
  UpdateData(TRUE);
  if (!PortIsValid()) return;
  if (Run("UPDATE store SET description = ?, ae_title = ?, hostname = ?, port = ? WHERE code_store = ?",
          {std::string(m_storeDescription.GetString()), std::string(m_aeTitle.GetString()),
           std::string(m_storeHost.GetString()), static_cast<int>(std::strtol(m_port.GetString(), nullptr, 10)),
           it->code}) >= 0) {
    LoadStores();
    UpdateData(FALSE);
  }
}

void CStoreConfiguration::OnStoreDelete() {
  const int row = SelectedRow(m_stores);
  if (row < 0 || row >= static_cast<int>(m_storeRows.size())) return;
  if (Run("DELETE FROM store WHERE code_store = ?", {m_storeRows[row].code}) < 0) return;
  LoadStores();
  const int count = static_cast<int>(m_storeRows.size());
  if (count > 0) {
    const int next = row < count ? row : count - 1;
    Select(m_stores, next);
    ShowStoreRow(next);
  } else {
    UpdateData(FALSE);
  }
}

void CStoreConfiguration::OnGatewayAdd() {
  UpdateData(TRUE);
  if (m_gatewayDescription.IsEmpty() || m_gatewayHost.IsEmpty()) return;
  for (const auto& g : m_gatewayRows)
    if (SameIgnoringCase(g.description, m_gatewayDescription.GetString())) {
      kxdlg::Message(this, Tr(kDuplicate), MB_OK | MB_ICONERROR);
      return;
    }
  if (Run("INSERT INTO gateway SET description = ?, hostname = ?, ConnectionMode = ?",
          {std::string(m_gatewayDescription.GetString()), std::string(m_gatewayHost.GetString()),
           std::string(m_gatewayMode == 1 ? "HTTPS" : m_gatewayMode == 0 ? "HTTP" : "")}) > 0) {
    LoadGateways();
    UpdateData(FALSE);
  }
}

void CStoreConfiguration::OnGatewaySet() {
  const std::string before = m_gatewayDescription.GetString();
  auto it = std::find_if(m_gatewayRows.begin(), m_gatewayRows.end(),
                         [&](const GatewayRow& g) { return SameIgnoringCase(g.description, before); });
  if (it == m_gatewayRows.end()) return;
  UpdateData(TRUE);
  if (Run("UPDATE gateway SET description = ?, hostname = ?, ConnectionMode = ? WHERE code_gateway = ?",
          {std::string(m_gatewayDescription.GetString()), std::string(m_gatewayHost.GetString()),
           std::string(m_gatewayMode == 1 ? "HTTPS" : m_gatewayMode == 0 ? "HTTP" : ""), it->code}) >= 0) {
    LoadGateways();
    UpdateData(FALSE);
  }
}

void CStoreConfiguration::OnGatewayDelete() {
  const int row = SelectedRow(m_gateways);
  if (row < 0 || row >= static_cast<int>(m_gatewayRows.size())) return;
  if (Run("DELETE FROM gateway WHERE code_gateway = ?", {m_gatewayRows[row].code}) < 0) return;
  LoadGateways();
  const int count = static_cast<int>(m_gatewayRows.size());
  if (count > 0) {
    const int next = row < count ? row : count - 1;
    Select(m_gateways, next);
    ShowGatewayRow(next);
  } else {
    UpdateData(FALSE);
  }
}
