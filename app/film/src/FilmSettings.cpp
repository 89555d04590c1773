// The composer's printer choice and page options in the local database: the start values,
// the settings of the current printer (loaded and stored), and the paper printer chosen.
#include <film/CFilmComposeurDlg.h>

#include "FilmSupport.h"

#include <settings/DbAccess.h>
#include <settings/PrinterSettings.h>

#include <gdi/gdi.h>
#include <gdi/globalmem.h>
#include <user/commdlg.h>

#include <film/CDicomPrinterConfDlg.h>
#include <film/FilmIds.h>

#include <win32/cnumbers.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <list>

namespace {

// Shows a database failure with the composer's text for the step.
void ShowFailure(HWND owner, const char* text, const std::exception& e) {
  // Only the first "%s" is replaced, as plain text, so a percent sign inside the exception's own
  // message is not read as a format. A translation without "%s" is shown without the detail.
  std::string message = kxfilm::Tr(text);
  const size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, e.what());
  ::MessageBoxA(owner, message.c_str(), nullptr, MB_OK | MB_ICONSTOP);
}

}  // namespace

// A missing row or a null column leaves the defaults "NO" and "200". A failing query returns
// before the assignments, so both members keep the values they had.
void CFilmComposeurDlg::LoadStartValues() {
  std::string keep = "NO", resolution = "200";
  try {
    if (auto row = settings::FirstRow("SELECT keep_film, resolution_jpg FROM derniere_config")) {
      if ((*row)[0]) keep = *(*row)[0];
      if ((*row)[1]) resolution = *(*row)[1];
    }
  } catch (const std::exception& e) {
    ShowFailure(GetSafeHwnd(), N_("Film composer initialization in database failed.\n%s"), e);
    return;
  }
  m_keepFilm = keep == "YES";
  m_jpegResolution = resolution;
}

void CFilmComposeurDlg::StoreKeepFilm() {
  try {
    settings::Execute("UPDATE derniere_config SET keep_film = ?", {std::string(m_keepFilm ? "YES" : "NO")});
  } catch (const std::exception& e) {
    ShowFailure(GetSafeHwnd(), N_("Film keep failed.\n%s"), e);
  }
}

void CFilmComposeurDlg::StoreJpegResolution() {
  try {
    settings::Execute("UPDATE derniere_config SET resolution_jpg = ?", {m_jpegResolution});
  } catch (const std::exception& e) {
    ShowFailure(GetSafeHwnd(), N_("Resolution save in database failed.\n%s"), e);
  }
}

// Answers 0 for the paper printers, the database code of the chosen DICOM printer, or -1 when none
// is chosen. Callers test for the negative code before they query with it.
int CFilmComposeurDlg::CurrentPrinterCode() const {
  if (m_printerKind == 0) return 0;
  if (m_dicomPrinterIndex < 0 || m_dicomPrinterIndex >= static_cast<int>(m_dicomPrinters.size())) return -1;
  return m_dicomPrinters[static_cast<size_t>(m_dicomPrinterIndex)].first;
}

// Makes the first printer read current; a failed load and an empty list both end with index -1. No
// printer settings are loaded here: SelectDicomPrinter and SetPrinterKind do that.
void CFilmComposeurDlg::LoadDicomPrinters() {
  std::list<DPt::PrinterParams> printers;
  m_dicomPrinters.clear();
  if (DbLoadPrinters(printers))
    for (const DPt::PrinterParams& printer : printers) m_dicomPrinters.emplace_back(printer.printerCode, printer.description);
  m_dicomPrinterIndex = m_dicomPrinters.empty() ? -1 : 0;
  if (m_printers.m_hWnd) {
    m_printers.ResetContent();
    for (const auto& [code, description] : m_dicomPrinters) {
      const int item = m_printers.AddString(description.c_str());
      m_printers.SetItemData(item, static_cast<DWORD_PTR>(code));
    }
    m_printers.SetCurSel(m_dicomPrinterIndex);
  }
  if (CWnd* dicom = m_hWnd ? GetDlgItem(IDC_FILM_DICOM_PRINTERS) : nullptr) dicom->EnableWindow(!m_dicomPrinters.empty());
}

// While the paper printers are active just the index changes, and SetPrinterKind loads that
// printer's settings once the kind becomes 1. An unknown code returns false and changes nothing.
bool CFilmComposeurDlg::SelectDicomPrinter(int code) {
  for (size_t i = 0; i < m_dicomPrinters.size(); ++i)
    if (m_dicomPrinters[i].first == code) {
      m_dicomPrinterIndex = static_cast<int>(i);
      if (m_printers.m_hWnd) m_printers.SetCurSel(m_dicomPrinterIndex);
      if (m_printerKind == 1) {
        LoadPrinterSettings();
        ComputePageLayout();
        RenderPreview(kPreview);
        if (m_hWnd) Invalidate(FALSE);
      }
      return true;
    }
  return false;
}

void CFilmComposeurDlg::SetPrinterKind(int kind) {
  m_printerKind = kind == 1 ? 1 : 0;
  if (m_hWnd) {
    CheckRadioButton(IDC_FILM_DICOM_PRINTERS, IDC_FILM_WINDOWS_PRINTERS,
                     m_printerKind == 1 ? IDC_FILM_DICOM_PRINTERS : IDC_FILM_WINDOWS_PRINTERS);
    if (CWnd* list = GetDlgItem(IDC_FILM_PRINTER_LIST)) list->EnableWindow(m_printerKind == 1);
  }
  LoadPrinterSettings();
  ComputePageLayout();
  RenderPreview(kPreview);
  if (m_hWnd) Invalidate(FALSE);
}

// False when no printer is chosen, a load fails or the printer has no film size. The film is
// written on success alone, but the printer argument may already be reset or filled when false
// comes back. Of several film sizes the first one loaded is taken.
bool CFilmComposeurDlg::GetSelectedDicomPrinter(DPt::PrinterParams& printer, DPt::FilmDesc& film) const {
  if (m_dicomPrinterIndex < 0 || m_dicomPrinterIndex >= static_cast<int>(m_dicomPrinters.size())) return false;
  printer = DPt::PrinterParams{};
  printer.printerCode = m_dicomPrinters[static_cast<size_t>(m_dicomPrinterIndex)].first;
  std::vector<DPt::FilmDesc> films;
  if (!DbLoadPrinter(printer) || !DbLoadPrinterFilmSizes(films, printer.printerCode) || films.empty()) return false;
  film = films.front();
  return true;
}

// The pairs are columns, then rows. An empty result means a DICOM printer that is not chosen, or
// whose formats are missing or cannot be read.
std::vector<std::pair<int, int>> CFilmComposeurDlg::CurrentFormats() const {
  std::vector<std::pair<int, int>> formats;
  if (m_printerKind == 1) {
    const int code = CurrentPrinterCode();
    std::list<std::pair<int, int>> offered;
    if (code >= 0 && DbLoadPrinterFilmFormats(offered, code)) formats.assign(offered.begin(), offered.end());
    return formats;
  }
  try {
    for (const auto& row : settings::AllRows("SELECT nb_colonnes, nb_lignes FROM film_format")) {
      // A null column or a text that is no number becomes 0, and the test below drops the pair:
      // "3" beside a null gives 3 x 0 and is left out.
      const int columns = row[0] ? std::atoi(row[0]->c_str()) : 0, rows = row[1] ? std::atoi(row[1]->c_str()) : 0;
      if (columns > 0 && rows > 0) formats.emplace_back(columns, rows);
    }
  } catch (const std::exception&) {
    formats.clear();
  }
  // Without a database the paper printers still take the layouts of the buttons.
  if (formats.empty())
    for (const LayoutButton& layout : LayoutButtons()) formats.emplace_back(layout.columns, layout.rows);
  return formats;
}

bool CFilmComposeurDlg::IsLayoutOffered(int columns, int rows) const {
  if (m_printerKind == 0) return true;
  const int code = CurrentPrinterCode();
  if (code < 0) return true;  // no DICOM printer selected: the buttons stay as they are
  try {
    return settings::FirstRow(
               "SELECT film_format.code_film_format FROM printer_film_format_assoc JOIN film_format ON "
               "film_format.code_film_format = printer_film_format_assoc.code_film_format WHERE nb_colonnes = ? AND "
               "nb_lignes = ? AND code_printer = ?",
               {columns, rows, code})
        .has_value();
  } catch (const std::exception&) {
    return false;  // a failing test counts as a format the printer does not offer
  }
}

// A failure to record the printer kind is shown but does not stop the list from being filled. For
// a DICOM printer the current layout may change here, which is why Configure stores the settings
// after this call in that case.
void CFilmComposeurDlg::FillFormatList() {
  try {
    settings::Execute("UPDATE derniere_config SET dernier_type_imprimante = ?",
                      {std::string(m_printerKind == 1 ? "DICOM" : "Windows")});
  } catch (const std::exception& e) {
    ShowFailure(GetSafeHwnd(), N_("Format list fill failed.\n%s"), e);
  }
  const std::vector<std::pair<int, int>> formats = CurrentFormats();
  if (m_formats.m_hWnd) {
    m_formats.ResetContent();
    for (const auto& [columns, rows] : formats) {
      // In landscape the two numbers trade places: a format of 2 columns and 3 rows is listed as
      // "3 x 2" with the item data 3 * 65536 + 2 = 196610. The formats vector stays unswapped for
      // the search below.
      const int first = m_landscape ? rows : columns, second = m_landscape ? columns : rows;
      char text[32];
      KxSnprintfC(text, sizeof text, "%d x %d", first, second);
      const int item = m_formats.AddString(text);
      m_formats.SetItemData(item, static_cast<DWORD_PTR>(first) * 65536 + static_cast<DWORD_PTR>(second));
    }
  }
  // A DICOM printer that does not offer the current layout takes the last one it lists.
  if (m_printerKind == 1 && CurrentPrinterCode() >= 0 && !formats.empty() &&
      std::find(formats.begin(), formats.end(), std::make_pair(m_columns, m_rows)) == formats.end()) {
    SetLayout(formats.back().first, formats.back().second);
  }
  const std::array<LayoutButton, 9>& layouts = LayoutButtons();
  if (m_printerKind == 0 || CurrentPrinterCode() >= 0)
    for (size_t i = 0; i < layouts.size(); ++i)
      if (m_layoutButtons[i].m_hWnd) m_layoutButtons[i].EnableWindow(IsLayoutOffered(layouts[i].columns, layouts[i].rows));
  // This selects the first item whatever the current layout is, so LoadPrinterSettings and
  // Configure call SetLayout again afterwards.
  if (m_formats.m_hWnd) m_formats.SetCurSel(0);
}

void CFilmComposeurDlg::FillZoomPresets() {
  m_zoomPresetValues.clear();
  const int code = CurrentPrinterCode();
  std::list<int> percents;
  if (m_printerKind == 1 && code > 0 && DbLoadPrinterZoomPresets(percents, code))
    m_zoomPresetValues.assign(percents.begin(), percents.end());
  if (m_zoomPresets.m_hWnd) {
    m_zoomPresets.ResetContent();
    for (int percent : m_zoomPresetValues) {
      const int item = m_zoomPresets.AddString(KxFormatC("%d %%", percent).c_str());
      m_zoomPresets.SetItemData(item, static_cast<DWORD_PTR>(percent));
    }
  }
}

// The film size last used with the printer wins and leaves the orientation alone. Without one, or
// when reading it fails, the printer's first associated film size is taken together with its own
// orientation, which replaces the one LoadPrinterSettings has just set.
void CFilmComposeurDlg::SetupFilmSize() {
  const int code = CurrentPrinterCode();
  if (m_printerKind != 1 || code < 0) return;
  bool stored = false;
  try {
    if (auto row = settings::FirstRow("SELECT last_code_film_size FROM printer_config WHERE code_printer = ?", {code});
        row && (*row)[0] && !(*row)[0]->empty()) {
      m_filmSizeCode = std::atoi((*row)[0]->c_str());
      stored = true;
    }
  } catch (const std::exception& e) {
    ShowFailure(GetSafeHwnd(), N_("Film size initialization failed.\n%s"), e);
  }
  if (stored) return;
  try {
    if (auto row = settings::FirstRow(
            "SELECT code_film_size, identification, landscape FROM film_size_id JOIN printer_film_size_assoc ON "
            "film_size_id.code_film_size_id = printer_film_size_assoc.code_film_size WHERE code_printer = ? ORDER BY "
            "printer_film_size_assoc.code_assoc",
            {code})) {
      if ((*row)[0]) m_filmSizeCode = std::atoi((*row)[0]->c_str());
      m_landscape = (*row)[2] && *(*row)[2] == "YES";
    }
  } catch (const std::exception& e) {
    ShowFailure(GetSafeHwnd(), N_("Film size initialization failed.\n%s"), e);
  }
}

// Paper printers leave the choice to the user. A DICOM printer dictates it: a depth of 24 keeps
// colour, another depth such as 8 or 12 forces gray, and the box is locked. This overrides the
// stored choice, so LoadPrinterSettings must call it after reading that.
void CFilmComposeurDlg::ApplyColourRule() {
  CWnd* check = m_hWnd ? GetDlgItem(IDC_FILM_COLOR_TO_GRAY) : nullptr;
  if (m_printerKind == 0) {
    m_colorToGrayEnabled = true;
    if (check) check->EnableWindow(TRUE);
    return;
  }
  if (CurrentPrinterCode() < 0) return;
  DPt::PrinterParams printer;
  printer.printerCode = CurrentPrinterCode();
  if (!DbLoadPrinter(printer)) return;
  m_colorToGray = printer.bitDepth != 24;
  m_colorToGrayEnabled = false;
  if (check) {
    CheckDlgButton(IDC_FILM_COLOR_TO_GRAY, m_colorToGray ? BST_CHECKED : BST_UNCHECKED);
    check->EnableWindow(FALSE);
  }
}

void CFilmComposeurDlg::ApplyDicomPageGeometry() {
  DPt::PrinterParams printer;
  DPt::FilmDesc film;
  if (m_printerKind != 1) return;
  if (!GetSelectedDicomPrinter(printer, film) || film.resolution <= 0) {
    SetFilmGeometry(0.0, 0.0, 0, 0, -1.0);
    return;
  }
  int width = 0, height = 0;
  GetDicomPageSize(printer, film, width, height);
  // The resolution is used as pixels per inch and 25.4 turns inches into millimetres: 2400 pixels
  // at 300 make 203.2 mm. The test above keeps a zero resolution out of the division.
  SetFilmGeometry(width * 25.4 / film.resolution, height * 25.4 / film.resolution, width, height, film.resolution);
}

void CFilmComposeurDlg::LoadPrinterSettings() {
  const int code = CurrentPrinterCode();
  if (code < 0) return;
  int zoom = 0, filmSize = 0, columns = 1, rows = 1, orientation = 0, information = 1;
  bool white = false, gray = false;
  DbLoadPrinterConfig(code, zoom, filmSize, columns, rows, orientation, information, white, gray);
  // The presets must be filled before the zoom is judged below, as an empty preset list switches
  // the predefined zoom off.
  FillZoomPresets();
  // The information choice as stored: "NONE", "MAX" (viewer), anything else the printer's.
  std::string shown;
  try {
    if (auto row = settings::FirstRow("SELECT display_information FROM printer_config WHERE code_printer = ?", {code}))
      if ((*row)[0]) shown = *(*row)[0];
  } catch (const std::exception&) {
  }
  m_information = shown == "NONE" ? 0 : shown == "MAX" ? 2 : 1;
  // A stored 0 means no predefined zoom. StorePrinterSettings writes -1 when the option is on
  // without an item selected; that value passes this test too, and the loop below then looks for
  // an item equal to it.
  m_predefinedZoom = zoom != 0 && !m_zoomPresetValues.empty();
  if (m_zoomPresets.m_hWnd)
    for (int i = 0; i < m_zoomPresets.GetCount(); ++i)
      if (static_cast<int>(m_zoomPresets.GetItemData(i)) == zoom) m_zoomPresets.SetCurSel(i);
  m_colorToGray = gray;
  m_landscape = orientation == 1;
  m_whiteBackground = white;
  if (code == 0) {
    // The paper printer: the one chosen last when the print service still has it, else
    // the system's default; its orientation follows the stored one.
    if (!m_devMode.HasDevice()) {
      bool chosen = false;
      std::string last;
      try {
        if (auto row = settings::FirstRow("SELECT last_printer FROM preferences"); row && (*row)[0]) last = *(*row)[0];
      } catch (const std::exception&) {
      }
      HGLOBAL devMode = nullptr, devNames = nullptr;
      if (!last.empty() && KxGetPrinterDevice(last.c_str(), &devMode, &devNames)) {
        // The pointer is valid while the block is locked, so the device mode is handed over before
        // the unlock. Both handles belong to this function and are freed here.
        const auto* dm = static_cast<const DEVMODEA*>(GlobalLock(devMode));
        chosen = m_devMode.SetFromPrintDialog(dm, "winspool", "", nullptr);
        GlobalUnlock(devMode);
        GlobalFree(devMode);
        GlobalFree(devNames);
      }
      if (!chosen) m_devMode.LoadDefaultPrinter();
    }
    m_devMode.SetLandscape(m_landscape);
    ApplyWindowsPageGeometry();
  } else {
    m_filmSizeCode = filmSize;
  }
  if (m_hWnd) UpdateData(FALSE);
  // The stored layout must be in place before FillFormatList compares it with the printer's
  // formats. Values below 1 are raised, so a stored 0 x 0 becomes 1 x 1.
  SetLayout(std::max(columns, 1), std::max(rows, 1));
  FillFormatList();
  SetLayout(m_columns, m_rows);  // the format item of the layout selected
  SetupFilmSize();
  ApplyColourRule();
  ApplyDicomPageGeometry();
}

// Does nothing when no DICOM printer is chosen. If recording the last printer fails, the message
// is shown and the printer's own configuration is still saved.
void CFilmComposeurDlg::StorePrinterSettings() {
  const int code = CurrentPrinterCode();
  if (code < 0) return;
  try {
    settings::Execute("UPDATE derniere_config SET dernier_code_printer = ?", {code});
  } catch (const std::exception& e) {
    ShowFailure(GetSafeHwnd(), N_("Printer configuration save in database failed.\n%s"), e);
  }
  // The settings layer's information codes: 0 "NONE", 1 "MAX" (viewer), 2 "MIN" (printer).
  const int information = m_information == 0 ? 0 : m_information == 2 ? 1 : 2;
  int zoom = 0;
  if (m_predefinedZoom) {
    const int item = m_zoomPresets.m_hWnd ? m_zoomPresets.GetCurSel() : CB_ERR;
    zoom = item == CB_ERR ? -1 : static_cast<int>(m_zoomPresets.GetItemData(item));
  }
  DbSavePrinterConfig(code, zoom, m_filmSizeCode, m_columns, m_rows, m_landscape ? 1 : 0, information, m_whiteBackground,
                      m_colorToGray);
}

// The orientation is taken from the dialog's device mode before StorePrinterSettings runs, so the
// saved one is what the user has just picked. If the name cannot be stored, the choice still holds
// in this composer.
void CFilmComposeurDlg::ChoosePaperPrinter(const DEVMODEA* devMode, const std::string& device, HDC dc) {
  m_devMode.SetFromPrintDialog(devMode, "winspool", "", dc);
  m_landscape = m_devMode.IsLandscape();
  try {
    settings::Execute("UPDATE preferences SET last_printer = ?", {device});
  } catch (const std::exception&) {
  }
  ApplyWindowsPageGeometry();
  StorePrinterSettings();
}

void CFilmComposeurDlg::Configure() {
  if (m_printerKind == 1) {
    CDicomPrinterConfDlg dialog(this);
    dialog.m_orientation = m_landscape ? 1 : 0;
    // Cancelling leaves the composer's orientation, layout and stored settings as they were.
    if (dialog.DoModal() != IDOK) return;
    m_landscape = dialog.m_orientation == 1;
    UpdateControls();
    FillFormatList();
    SetLayout(m_columns, m_rows);
    ApplyDicomPageGeometry();
    ComputePageLayout();
    RenderPreview(kPreview);
    StorePrinterSettings();
    if (m_hWnd) Invalidate(FALSE);
    return;
  }
  // The print set-up of the paper printers, opened on the printer chosen last (else the
  // default one) with the composer's orientation.
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = GetSafeHwnd();
  pd.Flags = PD_PRINTSETUP | PD_NOSELECTION | PD_NOPAGENUMS | PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE |
             PD_HIDEPRINTTOFILE;
  std::string last = m_devMode.GetDeviceName();
  if (last.empty()) {
    try {
      if (auto row = settings::FirstRow("SELECT last_printer FROM preferences"); row && (*row)[0]) last = *(*row)[0];
    } catch (const std::exception&) {
    }
  }
  if (!last.empty()) KxGetPrinterDevice(last.c_str(), &pd.hDevMode, &pd.hDevNames);
  if (pd.hDevMode) {
    if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode))) {
      // A driver ignores dmOrientation unless this bit says the field is set.
      dm->dmFields |= DM_ORIENTATION;
      dm->dmOrientation = static_cast<short>(m_landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
      GlobalUnlock(pd.hDevMode);
    }
  }
  // The dialog may replace the handles, so they are read from the structure again after it
  // returns. Their release below also runs on cancel, when the blocks prepared for the dialog are
  // still held.
  if (PrintDlgA(&pd) && pd.hDevMode) {
    const std::string device = pd.hDevNames ? KxDevNamesDevice(pd.hDevNames) : std::string();
    const auto* dm = static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode));
    // The names block is preferred because dmDeviceName has room for just 32 bytes and cuts longer
    // printer names. The device mode stays locked during the call, since dm points into it.
    ChoosePaperPrinter(dm, device.empty() ? std::string(reinterpret_cast<const char*>(dm->dmDeviceName)) : device,
                       pd.hDC);
    GlobalUnlock(pd.hDevMode);
    UpdateControls();
    FillFormatList();
    SetLayout(m_columns, m_rows);
    ComputePageLayout();
    RenderPreview(kPreview);
    if (m_hWnd) Invalidate(FALSE);
  }
  // PD_RETURNDC makes the caller owner of the device context, so it is deleted here, after
  // ChoosePaperPrinter has used it.
  if (pd.hDC) DeleteDC(pd.hDC);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
}
