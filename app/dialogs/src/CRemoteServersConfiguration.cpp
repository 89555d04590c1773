// The remote servers configuration.
#include <dialogs/CRemoteServersConfiguration.h>

#include <dialogs/DialogIds.h>
#include <settings/DbAccess.h>
#include <settings/PasswordProtection.h>
#include <settings/ServerLogin.h>
#include <settings/ServerSettings.h>

#include "DialogSupport.h"

#include <strings.h>

using kxdlg::Tr;

namespace {
// Lists the remote servers and edits the selected one in a form on the same dialog. LoadList fills
// the rows and m_codes in step, so a row number leads to the database code; ShowRow then loads
// that server into the members and onto the screen. Add and Set validate the form, copy it into a
// RemoteServerSettings, write it and reload the list. m_selected holds the row last shown and is
// reset to -1 after a successful write. Many methods change members only, so UpdateData has to
// follow before the user sees the result.
const char* const kModes[3] = {"HTTP/HTTPS", "UNC", "Local"};
const char* const kUncTypes[3] = {"ImagesNatives", "ImagesCompressees", "ImagesCompresseesSeuil"};

bool SameIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
}  // namespace

BEGIN_MESSAGE_MAP(CRemoteServersConfiguration, ZRMFC_Dialog)
ON_BN_CLICKED(IDC_RS_ADD, OnAdd)
ON_BN_CLICKED(IDC_RS_SET, OnSet)
ON_BN_CLICKED(IDC_RS_DELETE, OnDelete)
ON_BN_CLICKED(IDC_RS_HTTP_TEST, OnHttpTest)
ON_BN_CLICKED(IDC_RS_HTTPS_TEST, OnHttpsTest)
ON_CBN_SELCHANGE(IDC_RS_MODE, OnModeChange)
ON_BN_CLICKED(IDC_RS_APACHE_AUTH, OnApacheAuth)
ON_BN_CLICKED(IDC_RS_UNC_NATIVE, OnUncType)
ON_BN_CLICKED(IDC_RS_UNC_COMPRESSED, OnUncType)
ON_BN_CLICKED(IDC_RS_UNC_THRESHOLD, OnUncType)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_RS_LIST, OnItemChanged)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_RS_LIST, OnColumnClick)
END_MESSAGE_MAP()

CRemoteServersConfiguration::CRemoteServersConfiguration(CWnd* parent) : ZRMFC_Dialog(IDD_REMOTE_SERVERS, parent) {}

CRemoteServersConfiguration::~CRemoteServersConfiguration() = default;

INT_PTR CRemoteServersConfiguration::DoModal() {
  // Stays in scope until the modal run has ended.
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

void CRemoteServersConfiguration::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RS_LIST, m_list);
  DDX_Control(pDX, IDC_RS_MODE, m_mode);
  DDX_Text(pDX, IDC_RS_DESCRIPTION, m_description);
  DDX_Text(pDX, IDC_RS_ADDRESS, m_address);
  DDX_Text(pDX, IDC_RS_LOGIN, m_login);
  DDX_Text(pDX, IDC_RS_PASSWORD, m_password);
  DDX_Text(pDX, IDC_RS_CONFIRM, m_confirm);
  DDX_Check(pDX, IDC_RS_APACHE_AUTH, m_apacheAuth);
  DDX_Radio(pDX, IDC_RS_UNC_NATIVE, m_uncType);
  DDX_Text(pDX, IDC_RS_THRESHOLD, m_threshold);
  // The range check refers to the field transferred just before it, so the two lines must stay
  // together.
  DDV_MinMaxInt(pDX, m_threshold, 0, 10000);
  DDX_Check(pDX, IDC_RS_LOAD_ALL_SERIES, m_loadAllSeries);
  DDX_Text(pDX, IDC_RS_THREADS, m_threads);
  DDX_Text(pDX, IDC_RS_UPDATE_DELAY, m_updateDelay);
  DDV_MinMaxInt(pDX, m_updateDelay, 1, 30);
}

BOOL CRemoteServersConfiguration::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  m_fillAll = Tr("Please fill all fields");
  m_emptyLogin = Tr("Empty login...");
  m_emptyPassword = Tr("Empty password...");
  m_wrongPassword = Tr("Password wrong...");
  m_negativeThreads = Tr("Maximum number of download threads must be positive");
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  for (const char* mode : kModes) m_mode.AddString(mode);
  m_mode.SetCurSel(0);
  // This enables the web controls for the first mode, so the loop below has to come after it to
  // start with them disabled.
  ApplyModeRules();
  m_uncType = 0;
  for (int id : {IDC_RS_THRESHOLD, IDC_RS_APACHE_AUTH, IDC_RS_HTTP_TEST, IDC_RS_HTTPS_TEST})
    GetDlgItem(id)->EnableWindow(FALSE);
  CRect r;
  m_list.GetClientRect(&r);
  m_list.InsertColumn(0, Tr("Description").c_str(), LVCFMT_LEFT, r.Width() / 4);
  m_list.InsertColumn(1, Tr("IP address").c_str(), LVCFMT_LEFT, r.Width() / 4);
  m_list.InsertColumn(2, Tr("Connection mode").c_str(), LVCFMT_LEFT, r.Width() / 3);
  m_selected = -1;
  LoadList();
  UpdateData(FALSE);
  return TRUE;
}

// Gives the untranslated mode name, the same text that is stored and compared in ApplyModeRules,
// or an empty string if nothing is selected.
std::string CRemoteServersConfiguration::Mode() const {
  const int i = m_mode.GetCurSel();
  return i >= 0 && i < 3 ? kModes[i] : "";
}

// Enables the controls that suit the selected mode. It reads the combo box and the buttons on
// screen and not the members, so pending member values must be transferred before the call.
void CRemoteServersConfiguration::ApplyModeRules() {
  const std::string mode = Mode();
  const bool unc = mode == "UNC", web = mode == "HTTP/HTTPS";
  for (int id : {IDC_RS_UNC_NATIVE, IDC_RS_UNC_COMPRESSED, IDC_RS_UNC_THRESHOLD, IDC_RS_THRESHOLD})
    GetDlgItem(id)->EnableWindow(unc);
  // Narrows the loop above: in UNC mode the threshold field is usable only while its own option is
  // chosen.
  if (unc) GetDlgItem(IDC_RS_THRESHOLD)->EnableWindow(IsDlgButtonChecked(IDC_RS_UNC_THRESHOLD) == BST_CHECKED);
  for (int id : {IDC_RS_APACHE_AUTH, IDC_RS_HTTP_TEST, IDC_RS_HTTPS_TEST}) GetDlgItem(id)->EnableWindow(web);
  // Changes the box on screen only; m_apacheAuth follows at the next UpdateData(TRUE).
  if (!web) CheckDlgButton(IDC_RS_APACHE_AUTH, BST_UNCHECKED);
  // Setting a check box from code sends no click message, so the login fields have to be updated
  // by a direct call.
  OnApacheAuth();
}

void CRemoteServersConfiguration::OnModeChange() { ApplyModeRules(); }

void CRemoteServersConfiguration::OnApacheAuth() {
  const BOOL on = IsDlgButtonChecked(IDC_RS_APACHE_AUTH) == BST_CHECKED;
  for (int id : {IDC_RS_LOGIN, IDC_RS_PASSWORD, IDC_RS_CONFIRM}) GetDlgItem(id)->EnableWindow(on);
}

void CRemoteServersConfiguration::OnUncType() {
  GetDlgItem(IDC_RS_THRESHOLD)->EnableWindow(IsDlgButtonChecked(IDC_RS_UNC_THRESHOLD) == BST_CHECKED);
}

// Empties the text members only; the screen keeps its old text until UpdateData(FALSE).
void CRemoteServersConfiguration::ClearForm() {
  m_description.Empty();
  m_address.Empty();
  m_login.Empty();
  m_password.Empty();
  m_confirm.Empty();
}

// Refills the rows and the codes together and empties the form members. It leaves m_selected and
// the screen fields alone; the callers deal with those.
void CRemoteServersConfiguration::LoadList() {
  m_list.SendMessage(WM_SETREDRAW, FALSE);
  m_list.DeleteAllItems();
  m_codes.clear();
  ClearForm();
  std::vector<RemoteServerSettings> servers;
  DbLoadRemoteServers(servers);
  for (const auto& s : servers) {
    const int row = m_list.InsertItem(m_list.GetItemCount(), s.description.c_str());
    m_list.SetItemText(row, 1, s.address.c_str());
    m_list.SetItemText(row, 2, s.connectionMode.c_str());
    // One code for each inserted row, in the same order: m_codes[row] is valid only as long as the
    // control is not sorted.
    m_codes.push_back(s.code);
  }
  m_list.SendMessage(WM_SETREDRAW, TRUE);
  m_list.Invalidate();
}

// Loads the server afresh from the database, so the form shows the stored values and not the row
// text. A row outside the list is ignored.
void CRemoteServersConfiguration::ShowRow(int row) {
  if (row < 0 || row >= static_cast<int>(m_codes.size())) return;
  ClearForm();
  m_apacheAuth = 0;
  m_selected = row;
  RemoteServerSettings s;
  if (!DbLoadRemoteServer(m_codes[row], s)) return;
  m_description = s.description.c_str();
  m_address = s.address.c_str();
  m_login = s.login.c_str();
  // A stored password shows as the placeholder, never as itself.
  if (!s.password.empty()) m_password = m_confirm = kPasswordPlaceholder;
  m_apacheAuth = s.useApacheAuth;
  for (int i = 0; i < 3; ++i)
    if (s.uncDownloadType == kUncTypes[i]) m_uncType = i;
  m_threshold = s.threshold;
  m_loadAllSeries = s.needToLoadAllSeries;
  m_threads = s.maxDownloadThreads;
  m_updateDelay = s.studyUpdateDelay;
  // An unknown mode leaves the combo box as it was and is reported; the other fields are still
  // shown.
  const int mode = m_mode.FindStringExact(-1, s.connectionMode.c_str());
  if (mode >= 0)
    m_mode.SetCurSel(mode);
  else
    kxdlg::Message(this, Tr("error : unable to find the connection mode"));
  UpdateData(FALSE);
  // Selecting a combo entry from code raises no change message, and the rules read the check boxes
  // on screen, so this call is needed and has to follow the transfer.
  ApplyModeRules();
}

void CRemoteServersConfiguration::OnItemChanged(NMHDR* header, LRESULT* result) {
  auto* item = reinterpret_cast<NMLISTVIEW*>(header);
  // Reacts only when a row becomes selected. Other state changes, such as focus, would otherwise
  // reload the form and discard what was typed.
  if ((item->uNewState & LVIS_SELECTED) && !(item->uOldState & LVIS_SELECTED)) ShowRow(item->iItem);
  *result = 0;
}

void CRemoteServersConfiguration::OnColumnClick(NMHDR*, LRESULT* result) {
  *result = 0;  // the rows keep the order of the table
}

// Checks the login fields only while authentication is on. An untouched stored password passes,
// because both fields then hold the same placeholder.
bool CRemoteServersConfiguration::ValidateCredentials() {
  if (!m_apacheAuth) return true;
  if (m_login.IsEmpty()) {
    kxdlg::Message(this, m_emptyLogin);
    return false;
  }
  if (m_password.IsEmpty() || m_confirm.IsEmpty()) {
    kxdlg::Message(this, m_emptyPassword);
    return false;
  }
  if (m_password != m_confirm) {
    kxdlg::Message(this, m_wrongPassword);
    return false;
  }
  return true;
}

// Transfers the form and checks it, with one message for the first problem found. The transfer
// comes first because the other checks read the members.
bool CRemoteServersConfiguration::Validate() {
  if (!UpdateData(TRUE)) return false;  // the range message was shown
  if (!ValidateCredentials()) return false;
  if (m_description.IsEmpty() || m_address.IsEmpty()) {
    kxdlg::Message(this, m_fillAll);
    return false;
  }
  if (m_threads < 0) {
    kxdlg::Message(this, m_negativeThreads);
    GetDlgItem(IDC_RS_THREADS)->SetFocus();
    return false;
  }
  return true;
}

// Searches the rows on screen without regard to case and gives the first match, or -1.
int CRemoteServersConfiguration::FindListedDescription(const std::string& description) const {
  for (int i = 0; i < m_list.GetItemCount(); ++i)
    if (SameIgnoringCase(m_list.GetItemText(i, 0).GetString(), description)) return i;
  return -1;
}

void CRemoteServersConfiguration::OnAdd() {
  if (!Validate()) return;
  // The description is compared with the listed rows, while the address is looked up in the table
  // itself.
  if (FindListedDescription(m_description.GetString()) >= 0) {
    kxdlg::Message(this, Tr("This description already exists. Please choose a different one."), MB_OK | MB_ICONERROR);
    return;
  }
  try {
    if (settings::FirstRow("SELECT 1 FROM RemoteServers WHERE AdresseIP = ?", {std::string(m_address.GetString())})) {
      kxdlg::Message(this, Tr("This IP address (or hostname) already exists. Please choose a different one."),
                     MB_OK | MB_ICONERROR);
      return;
    }
  } catch (const nVARNBaseEmbedded::CQueryException& e) {
    settings::ReportDbError(e);
    return;
  }
  RemoteServerSettings s;
  s.description = m_description.GetString();
  s.address = m_address.GetString();
  s.connectionMode = Mode();
  s.login = m_login.GetString();
  // The placeholder of the server shown before counts as nothing entered.
  s.password = m_password.GetString();
  s.useApacheAuth = m_apacheAuth != 0;
  // With no radio button chosen the index is -1, which is replaced by 0 before the table is read.
  s.uncDownloadType = kUncTypes[m_uncType >= 0 && m_uncType < 3 ? m_uncType : 0];
  s.threshold = m_threshold;
  s.needToLoadAllSeries = m_loadAllSeries != 0;
  s.maxDownloadThreads = m_threads;
  s.studyUpdateDelay = m_updateDelay;
  if (DbInsertRemoteServer(s)) {
    // The reloaded list has no selected row, so the old number must not be used by Set or by the
    // connection test.
    m_selected = -1;
    LoadList();
    UpdateData(FALSE);
  }
}

void CRemoteServersConfiguration::OnSet() {
  // The row named by the description as it stood before this click, else the selected one.
  int row = FindListedDescription(m_description.GetString());
  if (row < 0) row = m_selected;
  if (row < 0 || row >= static_cast<int>(m_codes.size())) {
    kxdlg::Message(this, Tr("Please select an item for modification."));
    return;
  }
  if (!Validate()) return;
  RemoteServerSettings s;
  s.code = m_codes[row];
  s.description = m_description.GetString();
  s.address = m_address.GetString();
  s.connectionMode = Mode();
  s.login = m_login.GetString();
  s.password = m_password.GetString();  // the placeholder keeps the stored password
  s.useApacheAuth = m_apacheAuth != 0;
  s.uncDownloadType = kUncTypes[m_uncType >= 0 && m_uncType < 3 ? m_uncType : 0];
  s.threshold = m_threshold;
  s.needToLoadAllSeries = m_loadAllSeries != 0;
  s.maxDownloadThreads = m_threads;
  s.studyUpdateDelay = m_updateDelay;
  if (DbUpdateRemoteServer(s)) {
    m_selected = -1;
    LoadList();
    UpdateData(FALSE);
  }
}

// Expects the list to be reloaded already. Selects the row now at the deleted position, or the
// last one: with position 4 and four rows left, row 3 is shown.
void CRemoteServersConfiguration::SelectAfterDelete(int position) {
  const int count = m_list.GetItemCount();
  if (count == 0) {
    m_selected = -1;
    // LoadList has emptied the form members; this clears the fields on screen as well.
    UpdateData(FALSE);
    return;
  }
  const int row = position < count ? position : count - 1;
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ShowRow(row);
}

void CRemoteServersConfiguration::OnDelete() {
  // Uses the row selected in the control and not m_selected, which can be -1 or refer to a row
  // shown earlier.
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || row >= static_cast<int>(m_codes.size())) return;
  if (!DbDeleteRemoteServer(m_codes[row])) return;
  // The code is used above before this call, because reloading clears m_codes.
  LoadList();
  SelectAfterDelete(row);
}

// Tries the login with the values in the form, including changes not yet saved. A row must have
// been shown first, as it names the server whose stored password may be needed.
void CRemoteServersConfiguration::TestConnection(bool https) {
  if (m_selected < 0 || m_selected >= static_cast<int>(m_codes.size())) {
    kxdlg::Message(this, Tr("No item selected : please select an item before testing connection."));
    return;
  }
  if (!UpdateData(TRUE) || !ValidateCredentials()) return;
  std::string password = m_password.GetString();
  // The placeholder is not a real password, so the stored one takes its place; if the server
  // cannot be loaded, the password stays empty.
  if (password == kPasswordPlaceholder) {
    RemoteServerSettings stored;
    password.clear();
    if (DbLoadRemoteServer(m_codes[m_selected], stored)) password = stored.password;
  }
  const std::string address = m_address.GetString();
  int code = 0;
  std::string text;
  if (CheckServerLogin(address, https, m_apacheAuth != 0, m_login.GetString(), password, code, text,
                       DbServerAllowsPlainHttpCredentials(address))) {
    kxdlg::Message(this, Tr("Connection OK"));
  } else {
    char message[1024];
    // The translated text serves as the format, so a translation must keep %d before %s. Longer
    // messages are cut to fit the buffer.
    std::snprintf(message, sizeof message, Tr("Error %d : %s").c_str(), code, text.c_str());
    kxdlg::Message(this, message);
  }
}
