// The composer's printer choice and page options in the local database: the start values,
// the settings of the current printer (loaded and stored), and the paper printer chosen.
#include <film/CFilmComposeurDlg.h>

#include "FilmSupport.h"

#include <settings/DbAccess.h>
#include <settings/PrinterSettings.h>

#include <gdi/globalmem.h>
#include <user/commdlg.h>

#include <exception>

namespace {

// Shows a database failure with the composer's text for the step.
void ShowFailure(HWND owner, const char* text, const std::exception& e) {
  std::string message = kxfilm::Tr(text);
  const size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, e.what());
  ::MessageBoxA(owner, message.c_str(), nullptr, MB_OK | MB_ICONSTOP);
}

}  // namespace

void CFilmComposeurDlg::LoadStartValues() {
  std::string keep = "NO", resolution = "200";
  try {
    if (auto row = settings::FirstRow("SELECT keep_film, resolution_jpg FROM derniere_config")) {
      if ((*row)[0]) keep = *(*row)[0];
      if ((*row)[1]) resolution = *(*row)[1];
    }
  } catch (const std::exception& e) {
    ShowFailure(GetSafeHwnd(), "Film composer initialization in database failed.\n%s", e);
    return;
  }
  m_keepFilm = keep == "YES";
  m_jpegResolution = resolution;
}

void CFilmComposeurDlg::StoreKeepFilm() {
  try {
    settings::Execute("UPDATE derniere_config SET keep_film = ?", {std::string(m_keepFilm ? "YES" : "NO")});
  } catch (const std::exception& e) {
    ShowFailure(GetSafeHwnd(), "Film keep failed.\n%s", e);
  }
}

void CFilmComposeurDlg::StoreJpegResolution() {
  try {
    settings::Execute("UPDATE derniere_config SET resolution_jpg = ?", {m_jpegResolution});
  } catch (const std::exception& e) {
    ShowFailure(GetSafeHwnd(), "Resolution save in database failed.\n%s", e);
  }
}

int CFilmComposeurDlg::CurrentPrinterCode() const {
  if (m_printerKind == 0) return 0;
  const int selected = m_printers.m_hWnd ? m_printers.GetCurSel() : CB_ERR;
  return selected == CB_ERR ? -1 : static_cast<int>(m_printers.GetItemData(selected));
}

void CFilmComposeurDlg::LoadPrinterSettings() {
  const int code = CurrentPrinterCode();
  if (code < 0) return;
  int zoom = 0, filmSize = 0, columns = 1, rows = 1, orientation = 0, information = 1;
  bool white = false, gray = false;
  DbLoadPrinterConfig(code, zoom, filmSize, columns, rows, orientation, information, white, gray);
  // The information choice as stored: "NONE", "MAX" (viewer), anything else the printer's.
  std::string shown;
  try {
    if (auto row = settings::FirstRow("SELECT display_information FROM printer_config WHERE code_printer = ?", {code}))
      if ((*row)[0]) shown = *(*row)[0];
  } catch (const std::exception&) {
  }
  m_information = shown == "NONE" ? 0 : shown == "MAX" ? 2 : 1;
  m_predefinedZoom = zoom != 0;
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
  SetLayout(columns, rows);
}

void CFilmComposeurDlg::StorePrinterSettings() {
  const int code = CurrentPrinterCode();
  if (code < 0) return;
  try {
    settings::Execute("UPDATE derniere_config SET dernier_code_printer = ?", {code});
  } catch (const std::exception& e) {
    ShowFailure(GetSafeHwnd(), "Printer configuration save in database failed.\n%s", e);
  }
  // The settings layer's information codes: 0 "NONE", 1 "MAX" (viewer), 2 "MIN" (printer).
  const int information = m_information == 0 ? 0 : m_information == 2 ? 1 : 2;
  const int zoom = m_predefinedZoom ? -1 : 0;
  DbSavePrinterConfig(code, zoom, m_filmSizeCode, m_columns, m_rows, m_landscape ? 1 : 0, information, m_whiteBackground,
                      m_colorToGray);
}

void CFilmComposeurDlg::ChoosePaperPrinter(const DEVMODEA* devMode, const std::string& device) {
  m_devMode.SetFromPrintDialog(devMode, "winspool", "", nullptr);
  m_landscape = m_devMode.IsLandscape();
  try {
    settings::Execute("UPDATE preferences SET last_printer = ?", {device});
  } catch (const std::exception&) {
  }
  ApplyWindowsPageGeometry();
  StorePrinterSettings();
}
