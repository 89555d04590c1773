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
// Decides both whether a description is a duplicate and which row a Set click means, so "Main" and
// "MAIN" are the same entry. The column sorts use strcmp instead and do tell case apart.
bool SameIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
const char* const kDuplicate = "This description already exists. Please choose a different one.";

// Runs a statement, showing its failure; answers the rows it changed, -1 on failure.
int Run(const char* sql, const nVARNBaseEmbedded::Params& params) {
  // Only database query errors are caught; anything else passes to the caller. An answer of 0 is a
  // success that changed no row, which is why the callers compare with 0 in different ways.
  try {
    return settings::Execute(sql, params).m_nNbLignesAffectees;
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
    return -1;
  }
}

// Starting from -1 searches from the first row. The answer is -1 when nothing is selected, so
// callers must check it before using it as an index.
int SelectedRow(CListCtrl& list) { return list.GetNextItem(-1, LVNI_SELECTED); }

void Select(CListCtrl& list, int row) {
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// A whole number of seconds the user typed: 1 to an hour.
bool Seconds(const CString& text, int& seconds) {
  // The end pointer must reach the terminator, so "15s" is refused. An empty text is refused too,
  // and a number too large for long is held at its limit by strtol and fails the 3600 test. On
  // refusal, seconds is left untouched.
  char* end = nullptr;
  const long value = std::strtol(text.GetString(), &end, 10);
  if (text.IsEmpty() || !end || *end != '\0' || value < 1 || value > 3600) return false;
  seconds = static_cast<int>(value);
  return true;
}
}  // namespace

// The position in this table is also the position in the combo box: ShowCompression fills the box
// in this order and StoreFromEdits reads the chosen index back through it. The names are passed to
// Tr when shown; only the transfer syntax is stored.
const std::vector<CStoreConfiguration::Compression>& CStoreConfiguration::Compressions() {
  static const std::vector<Compression> compressions = {{"None (images as they are)", ""},
                                                        {"JPEG lossless", "1.2.840.10008.1.2.4.70"},
                                                        {"JPEG-LS lossless", "1.2.840.10008.1.2.4.80"},
                                                        {"RLE lossless", "1.2.840.10008.1.2.5"}};
  return compressions;
}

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
  // Lives until the modal loop ends, so it covers the creation of the dialog and everything done
  // while it is open.
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

// Runs in both directions: UpdateData(TRUE) reads the controls into the members, UpdateData(FALSE)
// writes them back. Handlers that change members must therefore call the latter for the user to
// see it. Port and time-outs are exchanged as text, so that wrong input reaches the checks of this
// class.
void CStoreConfiguration::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ST_LIST, m_stores);
  DDX_Control(pDX, IDC_GW_LIST, m_gateways);
  DDX_Control(pDX, IDC_GW_MODE, m_modes);
  DDX_Control(pDX, IDC_ST_COMPRESSION, m_compressions);
  DDX_Text(pDX, IDC_ST_DESCRIPTION, m_storeDescription);
  DDX_Text(pDX, IDC_ST_AETITLE, m_aeTitle);
  DDX_Text(pDX, IDC_ST_HOST, m_storeHost);
  DDX_Text(pDX, IDC_ST_PORT, m_port);
  DDX_CBIndex(pDX, IDC_ST_COMPRESSION, m_compression);
  DDX_Check(pDX, IDC_ST_TLS, m_tls);
  DDX_Text(pDX, IDC_ST_TLS_KEY, m_tlsKey);
  DDX_Text(pDX, IDC_ST_TLS_CERTIFICATE, m_tlsCertificate);
  DDX_Text(pDX, IDC_ST_TLS_TRUSTED, m_tlsTrusted);
  DDX_Text(pDX, IDC_ST_CONNECT_TIMEOUT, m_connectTimeout);
  DDX_Text(pDX, IDC_ST_RESPONSE_TIMEOUT, m_responseTimeout);
  DDX_Text(pDX, IDC_GW_DESCRIPTION, m_gatewayDescription);
  DDX_Text(pDX, IDC_GW_HOST, m_gatewayHost);
  DDX_CBIndex(pDX, IDC_GW_MODE, m_gatewayMode);
}

BOOL CStoreConfiguration::OnInitDialog() {
  // Must come first: the base class runs the first data exchange, which attaches the list and
  // combo members to their controls. Before that, the calls below would have no window to work on.
  ZRMFC_Dialog::OnInitDialog();
  m_stores.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_gateways.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  CRect r;
  m_stores.GetClientRect(&r);
  const int quarter = r.Width() / 4;
  m_stores.InsertColumn(0, Tr("Description").c_str(), LVCFMT_LEFT, quarter);
  m_stores.InsertColumn(1, Tr("AETitle").c_str(), LVCFMT_LEFT, quarter);
  m_stores.InsertColumn(2, Tr("Hostname").c_str(), LVCFMT_LEFT, quarter);
  // One pixel less, so that the four columns together stay narrower than the client area: a width
  // of 400 gives 100, 100, 100 and 99.
  m_stores.InsertColumn(3, Tr("Port").c_str(), LVCFMT_LEFT, quarter - 1);
  LoadStores();
  m_gateways.GetClientRect(&r);
  m_gateways.InsertColumn(0, Tr("Description").c_str(), LVCFMT_LEFT, r.Width() / 2);
  m_gateways.InsertColumn(1, Tr("Hostname").c_str(), LVCFMT_LEFT, r.Width() / 2);
  LoadGateways();
  // The order matters: index 0 is HTTP and 1 is HTTPS, the same numbers LoadGateways assigns and
  // the Add and Set handlers turn back into text.
  m_modes.AddString("HTTP");
  m_modes.AddString("HTTPS");
  m_gatewayMode = 0;
  ShowCompression("");
  // DICOM AE titles hold at most 16 characters, as the column does.
  static_cast<CEdit*>(GetDlgItem(IDC_ST_AETITLE))->SetLimitText(16);
  UpdateData(FALSE);
  return TRUE;
}

// Reads all the stores again and empties the edit members, but does not write these to the
// controls: the caller follows with UpdateData(FALSE) or shows a row. Iterators and references
// into m_storeRows are invalid afterwards.
void CStoreConfiguration::LoadStores() {
  m_storeRows.clear();
  m_storeDescription.Empty();
  m_aeTitle.Empty();
  m_storeHost.Empty();
  m_port.Empty();
  m_tls = FALSE;
  m_tlsKey.Empty();
  m_tlsCertificate.Empty();
  m_tlsTrusted.Empty();
  m_connectTimeout.Empty();
  m_responseTimeout.Empty();
  if (m_hWnd) ShowCompression("");
  std::vector<StoreSettings> stores;
  DbLoadStores(stores);  // a failure is shown; the list stays as far as it was read
  // The port is kept as text beside the settings, ready for the list and the edit field; sorting
  // turns it back into a number.
  for (const StoreSettings& store : stores) m_storeRows.push_back({store, std::to_string(store.port)});
  ShowStores();
}

void CStoreConfiguration::ShowStores() {
  const int column = m_storeSort;
  const bool ascending = m_storeAscending;
  // The rows themselves are sorted, not just the display, so that list row i is m_storeRows[i].
  // ShowStoreRow and OnStoreDelete depend on this. Equal rows compare false in both directions, as
  // the sort requires, and keep their order.
  std::stable_sort(m_storeRows.begin(), m_storeRows.end(), [&](const StoreRow& a, const StoreRow& b) {
    int c = 0;
    switch (column) {
      case 0: c = std::strcmp(a.settings.description.c_str(), b.settings.description.c_str()); break;
      case 1: c = std::strcmp(a.settings.aeTitle.c_str(), b.settings.aeTitle.c_str()); break;
      case 2: c = std::strcmp(a.settings.hostName.c_str(), b.settings.hostName.c_str()); break;
      default: {
        // Compared as numbers: 2762 comes before 11112, while as text it would come after.
        const long pa = std::strtol(a.port.c_str(), nullptr, 10), pb = std::strtol(b.port.c_str(), nullptr, 10);
        c = pa < pb ? -1 : pa > pb ? 1 : 0;
      }
    }
    return ascending ? c < 0 : c > 0;
  });
  // Drawing is off while the list is refilled, to avoid flicker; it must be turned on again, and
  // the list repainted, once the rows are in.
  m_stores.SendMessage(WM_SETREDRAW, FALSE);
  m_stores.DeleteAllItems();
  for (const auto& s : m_storeRows) {
    const int row = m_stores.InsertItem(m_stores.GetItemCount(), s.settings.description.c_str());
    m_stores.SetItemText(row, 1, s.settings.aeTitle.c_str());
    m_stores.SetItemText(row, 2, s.settings.hostName.c_str());
    m_stores.SetItemText(row, 3, s.port.c_str());
  }
  m_stores.SendMessage(WM_SETREDRAW, TRUE);
  m_stores.Invalidate();
}

// Like LoadStores, this empties the edit members and leaves writing them to the controls to the
// caller. The chosen connection mode is kept.
void CStoreConfiguration::LoadGateways() {
  m_gatewayRows.clear();
  m_gatewayDescription.Empty();
  m_gatewayHost.Empty();
  try {
    // The indexes below follow the order of the columns in this query. NULL texts become empty,
    // and any mode other than "HTTPS" counts as HTTP.
    for (const auto& row : settings::AllRows("SELECT description, hostname, code_gateway, ConnectionMode FROM gateway"))
      m_gatewayRows.push_back({row[0].value_or(""), row[1].value_or(""), row[3].value_or("") == "HTTPS" ? 1 : 0,
                               row[2] ? std::atoi(row[2]->c_str()) : 0});
  } catch (const CQueryException& e) {
    // After an error the list is still rebuilt below from the rows held, so that list and
    // m_gatewayRows keep matching.
    settings::ReportDbError(e);
  }
  ShowGateways();
}

void CStoreConfiguration::ShowGateways() {
  const int column = m_gatewaySort;
  const bool ascending = m_gatewayAscending;
  // Sorts the rows in place for the same reason as the stores: a list index is used directly as an
  // index into m_gatewayRows.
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
  // Each click turns the direction round, also when it picks another column: after an ascending
  // sort by description, a click on Port sorts by port descending.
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
  const StoreSettings& s = m_storeRows[row].settings;
  m_storeDescription = s.description.c_str();
  m_aeTitle = s.aeTitle.c_str();
  m_storeHost = s.hostName.c_str();
  m_port = m_storeRows[row].port.c_str();
  // Has to run before the UpdateData below, as it refills the combo box and sets the m_compression
  // that the exchange then selects. That exchange overwrites whatever was typed in the fields but
  // not saved.
  ShowCompression(s.transferSyntax);
  m_tls = s.tls ? TRUE : FALSE;
  m_tlsKey = s.tlsPrivateKeyFile.c_str();
  m_tlsCertificate = s.tlsCertificateFile.c_str();
  m_tlsTrusted = s.tlsTrustedCertificatesFile.c_str();
  m_connectTimeout = std::to_string(s.connectTimeout).c_str();
  m_responseTimeout = std::to_string(s.responseTimeout).c_str();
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
  // The notification also comes for focus changes and for the row losing its selection. Only the
  // step from unselected to selected loads the fields.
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
  // Reads m_port, so UpdateData(TRUE) must have run. The whole text has to be a number: "104"
  // passes, while "104a", "0" and "65536" are refused and the focus goes back to the field.
  const long port = std::strtol(m_port.GetString(), &end, 10);
  if (!m_port.IsEmpty() && end && *end == '\0' && port >= 1 && port <= 65535) return true;
  kxdlg::Message(this, Tr("The port must be a number between 1 and 65535."), MB_OK | MB_ICONERROR);
  GetDlgItem(IDC_ST_PORT)->SetFocus();
  return false;
}

void CStoreConfiguration::ShowCompression(const std::string& transferSyntax) {
  // The combo box may not be attached yet; there is then nothing to fill, and m_compression stays
  // as it was.
  if (!m_compressions.GetSafeHwnd()) return;
  CComboBox* list = &m_compressions;
  list->ResetContent();
  m_compression = -1;
  for (size_t i = 0; i < Compressions().size(); ++i) {
    list->AddString(Tr(Compressions()[i].name).c_str());
    if (transferSyntax == Compressions()[i].transferSyntax) m_compression = static_cast<int>(i);
  }
  // A syntax set elsewhere that the list does not name is shown by its UID and kept.
  if (m_compression < 0) m_compression = list->AddString(transferSyntax.c_str());
  list->SetCurSel(m_compression);
}

// Fills store from the members, so the caller must have called UpdateData(TRUE). The code is not
// set here; OnStoreSet supplies it. On false the user has been told why, and store may be half
// filled and must not be saved.
bool CStoreConfiguration::StoreFromEdits(StoreSettings& store) {
  if (!PortIsValid()) return false;
  store.description = m_storeDescription.GetString();
  store.aeTitle = m_aeTitle.GetString();
  store.hostName = m_storeHost.GetString();
  store.port = static_cast<int>(std::strtol(m_port.GetString(), nullptr, 10));
  store.transferSyntax.clear();
  if (m_compression >= 0 && m_compression < static_cast<int>(Compressions().size())) {
    store.transferSyntax = Compressions()[m_compression].transferSyntax;
  } else if (m_compression >= 0) {
    // An index past the table is the entry ShowCompression added, whose text is the UID itself.
    // Saving another field thus does not lose a syntax the table lacks.
    CString uid;
    m_compressions.GetLBText(m_compression, uid);
    store.transferSyntax = uid.GetString();
  }
  store.tls = m_tls != FALSE;
  store.tlsPrivateKeyFile = m_tlsKey.GetString();
  store.tlsCertificateFile = m_tlsCertificate.GetString();
  store.tlsTrustedCertificatesFile = m_tlsTrusted.GetString();
  // Empty time-outs take the defaults.
  if (m_connectTimeout.IsEmpty()) m_connectTimeout = "15";
  if (m_responseTimeout.IsEmpty()) m_responseTimeout = "60";
  if (!Seconds(m_connectTimeout, store.connectTimeout) || !Seconds(m_responseTimeout, store.responseTimeout)) {
    kxdlg::Message(this, Tr("The time-outs must be numbers of seconds between 1 and 3600."), MB_OK | MB_ICONERROR);
    return false;
  }
  if (store.tls) {
    // The peer is always verified: without the certificates to trust, no peer could be.
    if (store.tlsTrustedCertificatesFile.empty()) {
      kxdlg::Message(this, Tr("A secure connection needs the file of the certificates trusted for the destination."),
                     MB_OK | MB_ICONERROR);
      return false;
    }
    // True when exactly one of the two is given.
    if (store.tlsPrivateKeyFile.empty() != store.tlsCertificateFile.empty()) {
      kxdlg::Message(this, Tr("The private key and the certificate files go together: give both or neither."),
                     MB_OK | MB_ICONERROR);
      return false;
    }
  }
  return true;
}

void CStoreConfiguration::OnStoreAdd() {
  UpdateData(TRUE);
  // With a required field empty, the click does nothing and shows no message.
  if (m_storeDescription.IsEmpty() || m_aeTitle.IsEmpty() || m_storeHost.IsEmpty() || m_port.IsEmpty()) return;
  for (const auto& s : m_storeRows)
    if (SameIgnoringCase(s.settings.description, m_storeDescription.GetString())) {
      kxdlg::Message(this, Tr(kDuplicate), MB_OK | MB_ICONERROR);
      return;
    }
  StoreSettings store;
  if (!StoreFromEdits(store)) return;
  if (DbInsertStore(store)) {
    // Reloading fetches the new row and empties the edit members, and the exchange after it clears
    // the fields. When the insert fails neither happens, so the typed values stay for another try.
    LoadStores();
    UpdateData(FALSE);
  }
}

void CStoreConfiguration::OnStoreSet() {
  // The row named by the description as it stood before this click.
  const std::string before = m_storeDescription.GetString();
  auto it = std::find_if(m_storeRows.begin(), m_storeRows.end(),
                         [&](const StoreRow& s) { return SameIgnoringCase(s.settings.description, before); });
  if (it == m_storeRows.end()) return;
  UpdateData(TRUE);
  StoreSettings store;
  // The update goes by this code, so the description itself can change. It is copied now because
  // LoadStores invalidates the iterator.
  store.code = it->settings.code;
  if (!StoreFromEdits(store)) return;
  if (DbUpdateStore(store)) {
    LoadStores();
    UpdateData(FALSE);
  }
}

void CStoreConfiguration::OnStoreDelete() {
  const int row = SelectedRow(m_stores);
  if (row < 0 || row >= static_cast<int>(m_storeRows.size())) return;
  // Only a failure stops here. If no row was deleted, for instance because it was already gone,
  // the list is still reloaded.
  if (Run("DELETE FROM store WHERE code_store = ?", {m_storeRows[row].settings.code}) < 0) return;
  LoadStores();
  const int count = static_cast<int>(m_storeRows.size());
  if (count > 0) {
    // The selection stays at the same place, or moves to the new last row: deleting row 2 of three
    // leaves two, so row 1 is selected; deleting row 0 selects the new row 0.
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
  // Here 0 rows is not enough: the fields are cleared only when a row was really inserted. A mode
  // index that is neither 0 nor 1, such as -1 for no choice, is sent as an empty text.
  if (Run("INSERT INTO gateway SET description = ?, hostname = ?, ConnectionMode = ?",
          {std::string(m_gatewayDescription.GetString()), std::string(m_gatewayHost.GetString()),
           std::string(m_gatewayMode == 1 ? "HTTPS" : m_gatewayMode == 0 ? "HTTP" : "")}) > 0) {
    LoadGateways();
    UpdateData(FALSE);
  }
}

void CStoreConfiguration::OnGatewaySet() {
  // As in OnStoreSet, the description from before the exchange finds the row, and its code then
  // names the record to update.
  const std::string before = m_gatewayDescription.GetString();
  auto it = std::find_if(m_gatewayRows.begin(), m_gatewayRows.end(),
                         [&](const GatewayRow& g) { return SameIgnoringCase(g.description, before); });
  if (it == m_gatewayRows.end()) return;
  UpdateData(TRUE);
  // Zero rows is accepted here, unlike in OnGatewayAdd: an update that changes nothing is no
  // error, and the list is reloaded all the same.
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
    // The same choice of the next row as for the stores. With no gateway left, the emptied members
    // are written to the fields instead.
    const int next = row < count ? row : count - 1;
    Select(m_gateways, next);
    ShowGatewayRow(next);
  } else {
    UpdateData(FALSE);
  }
}
