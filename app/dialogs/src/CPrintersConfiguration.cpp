// The DICOM printer list and editor.
#include <dialogs/CPrintersConfiguration.h>

#include <dialogs/DialogIds.h>
#include <filmprint/CDicomPrintManagement.h>
#include <settings/PrinterSettings.h>

#include "DialogSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

using kxdlg::Tr;

namespace {
// Keeps the list of DICOM printers and edits one of them at a time. The list dialog loads each
// printer with its zooms, film and formats into m_records, sorts that vector itself and fills the
// control from it, so that a row and its record share an index. Add starts from a new record, Set
// and Clone from a copy; Edit runs the editor on it and checks the description, Store writes it to
// the database, and the list is then read again. Inside the editor, DoDataExchange carries values
// between the record, the member fields and the controls in both directions.
const char* const kBits[3] = {"8 Bits", "12 Bits", "24 Bits"};
// The positions in this table and in kLuts are cast to and from the film type and LUT enums, so
// the entries must stay in the order of those enums.
const char* const kFilmTypes[5] = {"PAPER", "CLEAR FILM", "BLUE FILM", "MAMMO CLEAR FILM", "MAMMO BLUE FILM"};
const char* const kLuts[3] = {"", "IDENTITY", "LIN OD"};
// Shown translated; the blank entry is stored as the column's "NONE".
const char* const kSessionLabels[6] = {" ", "PATIENT ID", "PATIENT NAME", "ACCESSION NUMBER",
                                       "PATIENT ID AND ACCESSION NUMBER", "PATIENT NAME AND ACCESSION NUMBER"};
bool SameIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
}  // namespace

// ---- one-value input ----

CSimpleInputDlg::CSimpleInputDlg(const std::string& prompt, CWnd* parent)
    : ZRMFC_Dialog(IDD_SIMPLE_INPUT, parent), m_prompt(prompt) {}

INT_PTR CSimpleInputDlg::DoModal() {
  // The object stays in scope for the whole modal run and is released when the dialog has closed.
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

BOOL CSimpleInputDlg::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  SetDlgItemText(IDC_INPUT_LABEL, m_prompt.c_str());
  return TRUE;
}

void CSimpleInputDlg::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_INPUT_VALUE, m_value);
}

// ---- editor ----

const char* const CPrintersConfigurationDlg::kFilmSizes[12] = {
    "8INX10IN", "8_5INX11IN", "10INX12IN", "10INX14IN", "11INX14IN", "11INX17IN",
    "14INX14IN", "14INX17IN", "24CMX24CM", "24CMX30CM", "A4",         "A3"};
// Ties the id of a check box to the pair of numbers stored as a film format. The ids do not follow
// the order of the formats (2 by 1 is 1542, 2 by 2 is 1518), so they are looked up here and not
// computed.
const CPrintersConfigurationDlg::Layout CPrintersConfigurationDlg::kLayouts[17] = {
    {1516, 1, 1}, {1517, 1, 2}, {1542, 2, 1}, {1518, 2, 2}, {1519, 2, 3}, {1520, 2, 4},
    {1530, 3, 1}, {1531, 3, 2}, {1521, 3, 3}, {1522, 3, 4}, {1523, 3, 5}, {1529, 4, 3},
    {1524, 4, 4}, {1525, 4, 5}, {1526, 4, 6}, {1527, 5, 6}, {1528, 5, 7}};

BEGIN_MESSAGE_MAP(CPrintersConfigurationDlg, ZRMFC_Dialog)
ON_BN_CLICKED(IDC_PE_ZOOMS_ALL, OnSelectAllZooms)
ON_BN_CLICKED(IDC_PE_ZOOM_ADD, OnAddZoom)
ON_BN_CLICKED(IDC_PE_LAYOUTS_ALL, OnSelectAllLayouts)
ON_BN_CLICKED(IDC_PE_LANDSCAPE, OnLandscape)
ON_BN_CLICKED(IDC_PE_ADVANCED, OnAdvanced)
END_MESSAGE_MAP()

CPrintersConfigurationDlg::CPrintersConfigurationDlg(CWnd* parent) : ZRMFC_Dialog(IDD_PRINTER_EDITOR, parent) {
  // A new printer: 12 bits; the record's own defaults for the rest.
  m_printer.bitDepth = 12;
}

CPrintersConfigurationDlg::~CPrintersConfigurationDlg() = default;

INT_PTR CPrintersConfigurationDlg::DoModal() {
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

// Rebuilds the list from the presets in the database, in ascending order, and ticks those found in
// the given list. The percentage is kept as item data, so reading it back never depends on parsing
// the row text.
void CPrintersConfigurationDlg::FillZooms(const std::list<int>& ticked) {
  m_zoomList.ResetContent();
  std::list<int> all;
  DbLoadZoomPresets(all);
  all.sort();
  for (int percent : all) {
    char text[32];
    std::snprintf(text, sizeof text, "%d %%", percent);
    const int i = m_zoomList.AddString(text);
    m_zoomList.SetItemData(i, static_cast<DWORD_PTR>(percent));
    if (std::find(ticked.begin(), ticked.end(), percent) != ticked.end()) m_zoomList.SetSel(i, TRUE);
  }
}

// GetSel gives a negative value on error, hence the test for more than zero.
std::list<int> CPrintersConfigurationDlg::TickedZooms() const {
  std::list<int> out;
  for (int i = 0; i < m_zoomList.GetCount(); ++i)
    if (m_zoomList.GetSel(i) > 0) out.push_back(static_cast<int>(m_zoomList.GetItemData(i)));
  return out;
}

BOOL CPrintersConfigurationDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the control members; no AddString may come
  // before it.
  ZRMFC_Dialog::OnInitDialog();
  for (const char* size : kFilmSizes) m_filmSize.AddString(size);
  for (const char* bits : kBits) m_bits.AddString(Tr(bits).c_str());
  for (const char* type : kFilmTypes) m_filmType.AddString(type);
  for (const char* lut : kLuts) m_lut.AddString(lut);
  m_border.AddString("");
  m_border.AddString(Tr("RIGHT").c_str());
  m_border.AddString(Tr("LEFT").c_str());
  for (const char* label : kSessionLabels) m_session.AddString(Tr(label).c_str());
  m_filmType.SetCurSel(2);
  m_lut.SetCurSel(0);
  m_bits.SetCurSel(0);
  m_border.SetCurSel(0);
  FillZooms({});
  // The transfer is repeated now that the combo boxes have entries, because a selection can only
  // be set on an entry that exists.
  UpdateData(FALSE);
  // Reads the check boxes on screen, so it has to follow the transfer that sets them.
  EnableDependents();
  return TRUE;
}

void CPrintersConfigurationDlg::EnableDependents() {
  const BOOL landscape = IsDlgButtonChecked(IDC_PE_LANDSCAPE) == BST_CHECKED;
  GetDlgItem(IDC_PE_LANDSCAPE_WIDTH)->EnableWindow(landscape);
  GetDlgItem(IDC_PE_LANDSCAPE_HEIGHT)->EnableWindow(landscape);
  const BOOL advanced = IsDlgButtonChecked(IDC_PE_ADVANCED) == BST_CHECKED;
  for (int id : {IDC_PE_MAX_DENSITY, IDC_PE_MIN_DENSITY, IDC_PE_REQUESTED_SIZE, IDC_PE_ILLUMINATION, IDC_PE_AMBIENT,
                 IDC_PE_LUT})
    GetDlgItem(id)->EnableWindow(advanced);
}

// Runs in both directions. When loading, the record is copied to the members first so that the DDX
// calls below show them; when saving, the DDX calls fill the members first and the record is
// written from them last. The combo boxes, the zoom list and the layout boxes have no DDX value
// call and are read or set directly.
void CPrintersConfigurationDlg::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PE_ZOOMS, m_zoomList);
  DDX_Control(pDX, IDC_PE_FILM_SIZE, m_filmSize);
  DDX_Control(pDX, IDC_PE_BITS, m_bits);
  DDX_Control(pDX, IDC_PE_FILM_TYPE, m_filmType);
  DDX_Control(pDX, IDC_PE_BORDER, m_border);
  DDX_Control(pDX, IDC_PE_SESSION_LABEL, m_session);
  DDX_Control(pDX, IDC_PE_LUT, m_lut);
  if (!pDX->m_bSaveAndValidate) {
    // The record into the fields.
    m_description = m_printer.description.c_str();
    m_host = m_printer.hostName.c_str();
    m_localAe = m_printer.myAETitle.c_str();
    m_remoteAe = m_printer.aeTitle.c_str();
    m_port = static_cast<UINT>(m_printer.port);
    m_illumination = static_cast<UINT>(m_printer.illumination);
    m_ambient = static_cast<UINT>(m_printer.reflectedAmbientLight);
    m_copies = static_cast<UINT>(m_printer.nbCopies);
    m_width = static_cast<UINT>(m_film.width);
    m_height = static_cast<UINT>(m_film.length);
    m_landscapeWidth = static_cast<UINT>(m_film.landscapeWidth);
    m_landscapeHeight = static_cast<UINT>(m_film.landscapeLength);
    m_dpi = static_cast<UINT>(m_film.resolution);
    // Densities are whole hundredths in the record and decimals on screen: 320 is shown as 3.2.
    m_minDensity = m_film.minDensity / 100.0;
    m_maxDensity = m_film.maxDensity / 100.0;
    m_landscape = m_printer.needLandscapeDim != 0;
    m_advanced = m_printer.enableExtraConfiguration;
    m_requestedSize = m_printer.supportRequestedImageSize;
    m_filmSize.SetCurSel(m_film.filmSizeId.empty() ? -1 : m_filmSize.FindString(-1, m_film.filmSizeId.c_str()));
    // A depth other than 8 or 24 selects the 12 bit entry.
    m_bits.SetCurSel(m_printer.bitDepth == 8 ? 0 : m_printer.bitDepth == 24 ? 2 : 1);
    m_filmType.SetCurSel(static_cast<int>(m_film.filmType));
    m_lut.SetCurSel(static_cast<int>(m_film.lut));
    // A border that is neither right nor left leaves the box without a selection, which is saved
    // again as BORDER_ANY.
    m_border.SetCurSel(m_printer.border == DPt::BORDER_RIGHT ? 1 : m_printer.border == DPt::BORDER_LEFT ? 2 : -1);
    int session = -1;
    // The comparison uses the untranslated labels, since those are what the record holds; the
    // translated text is for display only.
    for (int i = 0; i < 6; ++i)
      if (m_printer.filmSessionLabel == kSessionLabels[i]) session = i;
    if (m_printer.filmSessionLabel == "NONE") session = 0;
    m_session.SetCurSel(session);
    FillZooms(m_zooms);
    // A layout is ticked when its pair of numbers occurs in m_formats; the order of m_formats does
    // not matter.
    for (const Layout& l : kLayouts) {
      const bool on = std::find(m_formats.begin(), m_formats.end(), std::make_pair(l.columns, l.rows)) != m_formats.end();
      CheckDlgButton(l.id, on ? BST_CHECKED : BST_UNCHECKED);
    }
  }
  DDX_Text(pDX, IDC_PE_DESCRIPTION, m_description);
  DDX_Text(pDX, IDC_PE_HOST, m_host);
  DDX_Text(pDX, IDC_PE_LOCAL_AE, m_localAe);
  DDX_Text(pDX, IDC_PE_REMOTE_AE, m_remoteAe);
  DDX_Text(pDX, IDC_PE_PORT, m_port);
  DDX_Text(pDX, IDC_PE_ILLUMINATION, m_illumination);
  DDX_Text(pDX, IDC_PE_AMBIENT, m_ambient);
  DDX_Text(pDX, IDC_PE_COPIES, m_copies);
  DDX_Text(pDX, IDC_PE_WIDTH, m_width);
  DDX_Text(pDX, IDC_PE_HEIGHT, m_height);
  DDX_Text(pDX, IDC_PE_LANDSCAPE_WIDTH, m_landscapeWidth);
  DDX_Text(pDX, IDC_PE_LANDSCAPE_HEIGHT, m_landscapeHeight);
  DDX_Text(pDX, IDC_PE_DPI, m_dpi);
  DDX_Text(pDX, IDC_PE_MIN_DENSITY, m_minDensity);
  DDX_Text(pDX, IDC_PE_MAX_DENSITY, m_maxDensity);
  DDX_Check(pDX, IDC_PE_LANDSCAPE, m_landscape);
  DDX_Check(pDX, IDC_PE_ADVANCED, m_advanced);
  DDX_Check(pDX, IDC_PE_REQUESTED_SIZE, m_requestedSize);
  if (pDX->m_bSaveAndValidate) {
    // The fields into the record.
    m_printer.description = m_description.GetString();
    m_printer.hostName = m_host.GetString();
    m_printer.myAETitle = m_localAe.GetString();
    m_printer.aeTitle = m_remoteAe.GetString();
    m_printer.port = static_cast<int>(m_port);
    m_printer.illumination = static_cast<int>(m_illumination);
    m_printer.reflectedAmbientLight = static_cast<int>(m_ambient);
    m_printer.nbCopies = static_cast<int>(m_copies);
    m_printer.needLandscapeDim = m_landscape;
    m_printer.enableExtraConfiguration = m_advanced != 0;
    m_printer.supportRequestedImageSize = m_requestedSize != 0;
    const int bits = m_bits.GetCurSel();
    m_printer.bitDepth = bits == 0 ? 8 : bits == 1 ? 12 : 24;
    const int border = m_border.GetCurSel();
    m_printer.border = border == 1 ? DPt::BORDER_RIGHT : border == 2 ? DPt::BORDER_LEFT : DPt::BORDER_ANY;
    const int session = m_session.GetCurSel();
    // The blank entry at 0 and a missing selection (-1) both become "NONE".
    m_printer.filmSessionLabel = session >= 1 && session < 6 ? kSessionLabels[session] : "NONE";
    const int size = m_filmSize.GetCurSel();
    // The index is applied to the table, so the combo box must keep its entries in the order in
    // which they were added.
    m_film.filmSizeId = size >= 0 && size < 12 ? kFilmSizes[size] : "";
    m_film.width = static_cast<int>(m_width);
    m_film.length = static_cast<int>(m_height);
    m_film.landscapeWidth = static_cast<int>(m_landscapeWidth);
    m_film.landscapeLength = static_cast<int>(m_landscapeHeight);
    m_film.resolution = static_cast<int>(m_dpi);
    // The cast truncates, and the small addition makes up for binary rounding: 0.29 * 100.0 gives
    // 28.999999999999996, which would be stored as 28 and not 29.
    m_film.minDensity = static_cast<int>(m_minDensity * 100.0 + 1e-9);
    m_film.maxDensity = static_cast<int>(m_maxDensity * 100.0 + 1e-9);
    const int type = m_filmType.GetCurSel();
    // Without a selection the film type falls back to index 2, "BLUE FILM".
    m_film.filmType = static_cast<DPt::E_TYPE_FILM>(type >= 0 ? type : 2);
    const int lut = m_lut.GetCurSel();
    m_film.lut = static_cast<DPt::E_LUT_PRESENTATION>(lut >= 0 ? lut : 0);
    m_zooms = TickedZooms();
    // The formats are rebuilt from the boxes, so the old ones are cleared first; otherwise each
    // save would append them again.
    m_formats.clear();
    for (const Layout& l : kLayouts)
      if (IsDlgButtonChecked(l.id) == BST_CHECKED) m_formats.emplace_back(l.columns, l.rows);
  }
}

// Works as a toggle: if at least one row is unticked, all get ticked; only when all are ticked
// already are they cleared. The state is therefore worked out in full before the first row
// changes.
void CPrintersConfigurationDlg::OnSelectAllZooms() {
  const int count = m_zoomList.GetCount();
  bool allTicked = true;
  for (int i = 0; i < count; ++i) allTicked = allTicked && m_zoomList.GetSel(i) > 0;
  for (int i = 0; i < count; ++i) m_zoomList.SetSel(i, !allTicked);
}

// Same toggle as for the zooms, applied to the check boxes of kLayouts.
void CPrintersConfigurationDlg::OnSelectAllLayouts() {
  bool allTicked = true;
  for (const Layout& l : kLayouts) allTicked = allTicked && IsDlgButtonChecked(l.id) == BST_CHECKED;
  for (const Layout& l : kLayouts) CheckDlgButton(l.id, allTicked ? BST_UNCHECKED : BST_CHECKED);
}

// Asks for a percentage, stores it as a preset and adds its row without ticking it. Input that is
// not usable, or is listed already, ends the method without a message.
void CPrintersConfigurationDlg::OnAddZoom() {
  CSimpleInputDlg input(Tr("New zoom value :"), this);
  if (input.DoModal() != IDOK) return;
  char* end = nullptr;
  const long value = std::strtol(input.m_value.GetString(), &end, 10);
  // The whole text has to be a decimal number: "150" passes, while "150%" stops at the percent
  // sign and is refused. The upper limit also catches the LONG_MAX that strtol returns on overflow
  // and keeps the later cast to int in range.
  if (input.m_value.IsEmpty() || !end || *end != '\0' || value <= 0 || value > 100000) return;
  for (int i = 0; i < m_zoomList.GetCount(); ++i)
    if (static_cast<long>(m_zoomList.GetItemData(i)) == value) return;
  // Stored at once: offered for every printer, even when this editor is cancelled.
  if (!DbInsertPrinterZoomPreset(static_cast<int>(value))) return;
  // Finds the first row that is not smaller, which keeps the ascending order of FillZooms: with
  // 75, 100 and 200 listed, 150 goes in at index 2.
  int at = 0;
  while (at < m_zoomList.GetCount() && static_cast<long>(m_zoomList.GetItemData(at)) < value) ++at;
  char text[32];
  std::snprintf(text, sizeof text, "%ld %%", value);
  // InsertString puts the row exactly at the given index, whereas AddString would append it or
  // follow the sort style of the control.
  const int i = m_zoomList.InsertString(at, text);
  m_zoomList.SetItemData(i, static_cast<DWORD_PTR>(value));
}

// Closes the dialog only if the transfer works and both the printer and the film report themselves
// complete. In the other cases the editor stays open with what was typed.
void CPrintersConfigurationDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // This tests the record, so it depends on the UpdateData(TRUE) above having copied the fields
  // into it.
  if (!m_printer.IsAvailable()) {
    kxdlg::Message(this, Tr("Not all printer parameters have been filled in"));
    return;
  }
  if (!m_film.IsAvailable()) {
    kxdlg::Message(this, Tr("The film parameters are not correctly filled in"));
    return;
  }
  EndDialog(IDOK);
}

// ---- list ----

BEGIN_MESSAGE_MAP(CPrintersConfiguration, ZRMFC_Dialog)
ON_BN_CLICKED(IDC_PR_ADD, OnAdd)
ON_BN_CLICKED(IDC_PR_SET, OnSet)
ON_BN_CLICKED(IDC_PR_CLONE, OnClone)
ON_BN_CLICKED(IDC_PR_DELETE, OnDelete)
ON_BN_CLICKED(IDC_PR_LOG, OnLog)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_PR_LIST, OnColumnClick)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_PR_LIST, OnItemChanged)
ON_NOTIFY(NM_DBLCLK, IDC_PR_LIST, OnDoubleClick)
END_MESSAGE_MAP()

CPrintersConfiguration::CPrintersConfiguration(CWnd* parent) : ZRMFC_Dialog(IDD_PRINTERS_LIST, parent) {}
CPrintersConfiguration::~CPrintersConfiguration() = default;

INT_PTR CPrintersConfiguration::DoModal() {
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

void CPrintersConfiguration::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PR_LIST, m_list);
  DDX_Check(pDX, IDC_PR_LOG, m_log);
}

BOOL CPrintersConfiguration::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  CRect r;
  m_list.GetClientRect(&r);
  const char* const columns[6] = {"Description", "AETitle", "Hostname", "Port", "Film size", "Number of bits"};
  // One pixel less than a sixth keeps the six columns within the client width: 600 pixels give
  // columns of 99, 594 together.
  for (int i = 0; i < 6; ++i) m_list.InsertColumn(i, Tr(columns[i]).c_str(), LVCFMT_LEFT, r.Width() / 6 - 1);
  LoadList();
  // The log state is held by the print management class and not by the dialog, so it is fetched
  // here and shown by the transfer that follows.
  m_log = DPt::CDicomPrintManagement::IsLogEnable();
  UpdateData(FALSE);
  EnableRowButtons(false);
  return TRUE;
}

// Replaces all records with what the database holds, so row numbers and references to records
// taken earlier are no longer valid afterwards.
void CPrintersConfiguration::LoadList() {
  m_records.clear();
  std::list<DPt::PrinterParams> printers;
  DbLoadPrinters(printers);
  for (const auto& p : printers) {
    auto record = std::make_unique<Record>();
    record->printer = p;
    DbLoadPrinterZoomPresets(record->zooms, p.printerCode);
    std::vector<DPt::FilmDesc> films;
    DbLoadPrinterFilmSizes(films, p.printerCode);
    // The record has room for one film, so the first description is used; a printer without one
    // keeps the default film.
    if (!films.empty()) record->film = DPt::CFilmDesc(films.front());
    if (!films.empty()) record->film.landscape = films.front().landscape;
    DbLoadPrinterFilmFormats(record->formats, p.printerCode);
    m_records.push_back(std::move(record));
  }
  ShowRows();
}

// Sorts m_records in place and refills the control from it. Selected() relies on this shared
// order: the control must not be sorted in another way.
void CPrintersConfiguration::ShowRows() {
  const int column = m_sortColumn;
  const bool ascending = m_ascending;
  // The stable sort leaves equal rows in their previous order, so sorting by port after sorting by
  // description keeps the descriptions in order within each port.
  std::stable_sort(m_records.begin(), m_records.end(), [&](const auto& a, const auto& b) {
    int c = 0;
    switch (column) {
      case 0: c = std::strcmp(a->printer.description.c_str(), b->printer.description.c_str()); break;
      case 1: c = std::strcmp(a->printer.aeTitle.c_str(), b->printer.aeTitle.c_str()); break;
      case 2: c = std::strcmp(a->printer.hostName.c_str(), b->printer.hostName.c_str()); break;
      case 3: c = a->printer.port < b->printer.port ? -1 : a->printer.port > b->printer.port ? 1 : 0; break;
      default: c = 0;  // film size and bits compare equal
    }
    // Both directions use a strict comparison, as the sort requires; negating the ascending result
    // would call equal rows smaller than each other.
    return ascending ? c < 0 : c > 0;
  });
  // Drawing is off while the rows are replaced, to avoid flicker; it must be switched on again
  // before Invalidate.
  m_list.SendMessage(WM_SETREDRAW, FALSE);
  m_list.DeleteAllItems();
  for (const auto& rec : m_records) {
    const int row = m_list.InsertItem(m_list.GetItemCount(), rec->printer.description.c_str());
    m_list.SetItemText(row, 1, rec->printer.aeTitle.c_str());
    m_list.SetItemText(row, 2, rec->printer.hostName.c_str());
    m_list.SetItemText(row, 3, std::to_string(rec->printer.port).c_str());
    m_list.SetItemText(row, 4, rec->film.filmSizeId.c_str());
    m_list.SetItemText(row, 5, std::to_string(rec->printer.bitDepth).c_str());
  }
  m_list.SendMessage(WM_SETREDRAW, TRUE);
  m_list.Invalidate();
  // The rows come back without a selection: Set, Clone and Delete would act on nothing.
  EnableRowButtons(false);
}

void CPrintersConfiguration::OnColumnClick(NMHDR* header, LRESULT* result) {
  m_sortColumn = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
  // The direction flips on each click, also when the click is on a different column from the last
  // one.
  m_ascending = !m_ascending;
  ShowRows();
  *result = 0;
}

void CPrintersConfiguration::EnableRowButtons(bool on) {
  for (int id : {IDC_PR_SET, IDC_PR_CLONE, IDC_PR_DELETE}) GetDlgItem(id)->EnableWindow(on);
}

void CPrintersConfiguration::OnItemChanged(NMHDR* header, LRESULT* result) {
  auto* item = reinterpret_cast<NMLISTVIEW*>(header);
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  // Both bits must be set in the new state, so a row that is only focused, or has just lost its
  // selection, turns the buttons off.
  EnableRowButtons((item->uNewState & both) == both);
  *result = 0;
}

void CPrintersConfiguration::OnDoubleClick(NMHDR*, LRESULT* result) {
  // A double click beside the rows does no harm, because OnSet returns when nothing is selected.
  OnSet();
  *result = 0;
}

// Gives an index that is valid for m_records, or -1 if no row is selected.
int CPrintersConfiguration::Selected() const {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  return row >= 0 && row < static_cast<int>(m_records.size()) ? row : -1;
}

// Runs the editor until it is cancelled or the description is unique, ignoring case. The argument
// except is the index of the record being changed, which may keep its own description; -1 compares
// with all of them. The record may already be altered when false is returned, so callers pass a
// copy.
bool CPrintersConfiguration::Edit(Record& record, int except) {
  for (;;) {
    CPrintersConfigurationDlg editor(this);
    editor.m_printer = record.printer;
    editor.m_film = record.film;
    editor.m_zooms = record.zooms;
    editor.m_formats = record.formats;
    // m_runEditor, when set, takes the place of the modal dialog and has to return IDOK to accept
    // the values.
    const INT_PTR result = m_runEditor ? m_runEditor(editor) : editor.DoModal();
    if (result != IDOK) return false;
    // The values are taken over before the check, so that after a duplicate the next editor opens
    // with what was typed.
    record.printer = editor.m_printer;
    record.film = editor.m_film;
    record.zooms = editor.m_zooms;
    record.formats = editor.m_formats;
    bool taken = false;
    for (int i = 0; i < static_cast<int>(m_records.size()); ++i)
      if (i != except && SameIgnoringCase(m_records[i]->printer.description, record.printer.description)) taken = true;
    if (!taken) return true;
    kxdlg::Message(this, Tr("This description already exists. Please choose a different one."), MB_OK | MB_ICONERROR);
  }
}

// Writes the printer first and its zooms, formats and film after it, as those are stored under its
// printerCode. If the printer itself cannot be written, nothing else is touched.
void CPrintersConfiguration::Store(Record& record, bool update) {
  if (update) {
    if (!DbUpdatePrinter(record.printer)) return;
    // The formats and the film size are added again below, so the old rows go first; without this
    // an update would add to them.
    DbDeletePrinterFilmFormats(record.printer.printerCode);
    DbDeletePrinterFilmSizes(record.printer.printerCode);
  } else {
    if (!DbInsertPrinter(record.printer)) return;
  }
  DbSavePrinterZoomPresets(record.zooms, record.printer.printerCode);
  for (const auto& f : record.formats) DbAddPrinterFilmFormat(record.printer, f.first, f.second);
  DbAddPrinterFilmSize(record.printer.printerCode, record.film);
}

void CPrintersConfiguration::OnAdd() {
  Record record;
  // Edit copies this record over the editor's own, so the 12 bits set in the editor's constructor
  // would be lost without this line.
  record.printer.bitDepth = 12;
  if (Edit(record, -1)) Store(record, false);
  LoadList();
}

void CPrintersConfiguration::OnSet() {
  const int row = Selected();
  if (row < 0) return;
  // A copy is edited, so Cancel leaves the listed record as it was.
  Record record = *m_records[row];
  if (!Edit(record, row)) return;
  Store(record, true);
  LoadList();
}

void CPrintersConfiguration::OnClone() {
  const int row = Selected();
  if (row < 0) return;
  Record record = *m_records[row];
  // With -1 the source record is compared too, so the copy has to be given a new description
  // before it is accepted.
  if (!Edit(record, -1)) return;
  // The code still belongs to the source printer and is cleared before the copy is inserted as a
  // printer of its own.
  record.printer.printerCode = 0;
  Store(record, false);
  LoadList();
}

void CPrintersConfiguration::OnDelete() {
  const int row = Selected();
  if (row < 0) return;
  if (kxdlg::Message(this, Tr("Are you sure you want to delete this Dicom Printer?"), MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  DbDeletePrinter(m_records[row]->printer.printerCode);
  LoadList();
  const int count = m_list.GetItemCount();
  // Selects the row that moved up, or the last one: after deleting row 4 of five, four remain and
  // row 3 is selected. The state change is notified to OnItemChanged, which enables the row
  // buttons that LoadList had disabled.
  if (count > 0) m_list.SetItemState(row < count ? row : count - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CPrintersConfiguration::OnLog() {
  // Takes the click into m_log; the setting applies at once and does not wait for the dialog to
  // close.
  UpdateData(TRUE);
  DPt::CDicomPrintManagement::EnableLog(m_log != 0);
}
