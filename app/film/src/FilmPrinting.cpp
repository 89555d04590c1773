// Printing of the film composer's pages: on a paper printer through its device context
// (each page drawn as one bitmap), and the command that picks the printer and ends.
#include <film/CFilmComposeurDlg.h>

#include "FilmSupport.h"

#include <film/CFilmPrintProgressDlg.h>

#include <corekit/CGuid.h>
#include <filmprint/CDicomPrintManagement.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <settings/PrinterSettings.h>
#include <spoolkit/Config.h>

#include <dcmtk/dcmdata/dcdeftag.h>

#include <gdi/gdi.h>
#include <gdi/printing.h>
#include <mfc/CDC.h>
#include <user/commdlg.h>
#include <win32/files.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// The largest side a page bitmap is drawn at when the printer stretches bitmaps itself.
constexpr int kMaxDrawnSide = 5000;

// The wait cursor while a print runs, restored however it ends.
class WaitCursor {
 public:
  explicit WaitCursor(CCmdTarget& target) : m_target(target) { m_target.BeginWaitCursor(); }
  ~WaitCursor() { m_target.EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  CCmdTarget& m_target;
};

}  // namespace

void CFilmComposeurDlg::ApplyWindowsPageGeometry() {
  int printableW = 0, printableH = 0, wholeW = 0, wholeH = 0, marginX = 0, marginY = 0;
  m_devMode.GetPageSizePixels(false, printableW, printableH);
  m_devMode.GetPageSizePixels(true, wholeW, wholeH);
  m_devMode.GetMargins(marginX, marginY);
  const double dpi = m_devMode.GetResolution();
  double widthMm = 210, heightMm = 297;
  if (printableW != 0) {
    widthMm = (wholeW - 2 * marginX) / (dpi / 25.4);
    heightMm = (wholeH - 2 * marginY) / (dpi / 25.4);
  }
  SetFilmGeometry(widthMm, heightMm, printableW, printableH, dpi);
}

bool CFilmComposeurDlg::PrintWindows() {
  m_lastPrintError.clear();
  WaitCursor wait(*this);
  CDC dc;
  if (!m_devMode.CreateDC(dc)) {
    m_lastPrintError = KxLastPrintError().empty() ? kxfilm::Tr("No printer is installed") : KxLastPrintError();
    return false;
  }
  // The margins and page geometry of the printer as it is now.
  m_devMode.ComputeMargins(dc.m_hDC);
  ApplyWindowsPageGeometry();
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = "VARNViewer Film Document";
  if (::StartDocA(dc.m_hDC, &doc) <= 0) {
    m_lastPrintError = KxLastPrintError();
    return false;
  }
  const int horz = dc.GetDeviceCaps(HORZRES), vert = dc.GetDeviceCaps(VERTRES);
  const bool stretch = (dc.GetDeviceCaps(RASTERCAPS) & RC_STRETCHBLT) != 0;
  const int larger = std::max(horz, vert);
  int width = horz, height = vert;
  const bool scaled = stretch && larger > kMaxDrawnSide;
  if (scaled) {
    width = horz * kMaxDrawnSide / larger;
    height = vert * kMaxDrawnSide / larger;
  }
  bool ok = true;
  const int rendered = m_renderedPage;
  for (int p = 0; ok && p <= m_pageCount - 2; ++p) {
    if (::StartPage(dc.m_hDC) <= 0) {
      ok = false;
      break;
    }
    m_renderedPage = p;
    CGBitmap page;
    RenderPage(kWindowsPrint, page, width, height);
    if (scaled)
      page.DrawStretch(dc.m_hDC, 0, 0, horz, vert);
    else
      page.Draw(dc.m_hDC, 0, 0);
    ok = ::EndPage(dc.m_hDC) > 0;
  }
  m_renderedPage = rendered;
  // A page the printer did not take drops the document: nothing half printed is called done.
  if (ok) {
    ok = ::EndDoc(dc.m_hDC) > 0;
  } else {
    ::AbortDoc(dc.m_hDC);
  }
  if (!ok) m_lastPrintError = KxLastPrintError().empty() ? kxfilm::Tr("The printer did not take the pages") : KxLastPrintError();
  return ok;
}

bool CFilmComposeurDlg::PrintFilm() {
  if (RefuseErrorImages(kxfilm::Tr("The film was not printed."))) return false;
  m_rawPixels = false;
  const bool dicom = m_printerKind != 0;
  if (dicom) m_lastPrintError.clear();
  const bool printed = dicom ? PrintDicom() : PrintWindows();
  if (!printed) {
    // The pages stay in the composer for another try.
    if (dicom && m_lastPrintError.empty()) return false;  // no printer or film: nothing to say
    const std::string text = dicom ? kxfilm::Tr("DICOM Print failed :\n%s") : kxfilm::Tr("Printing failed :\n%s");
    const std::string message = text.substr(0, text.find("%s")) + m_lastPrintError;
    ::MessageBoxA(GetSafeHwnd(), message.c_str(), nullptr, MB_OK | MB_ICONSTOP);
    RenderPreview(kPreview);
    UpdateControls();
    return false;
  }
  EndCommand(false);
  return true;
}

// ---- DICOM film printers -----------------------------------------------------------------

std::string CFilmComposeurDlg::GetFilmSessionLabel(CDICOMImage* image, const std::string& setting) {
  if (!image) return {};
  const auto value = [image](const DcmTagKey& tag) {
    std::string text;
    if (!image->GetStringVREx(tag, text, false, 0)) text.clear();
    return text;
  };
  if (setting == "PATIENT ID") return value(DCM_PatientID);
  if (setting == "PATIENT NAME") return value(DCM_PatientName);
  if (setting == "ACCESSION NUMBER") return value(DCM_AccessionNumber);
  if (setting == "PATIENT ID AND ACCESSION NUMBER") return value(DCM_PatientID) + "|" + value(DCM_AccessionNumber);
  if (setting == "PATIENT NAME AND ACCESSION NUMBER") return value(DCM_PatientName) + "|" + value(DCM_AccessionNumber);
  return {};
}

void CFilmComposeurDlg::GetDicomPageSize(const DPt::PrinterParams& printer, const DPt::FilmDesc& film, int& width,
                                         int& height) const {
  if (!m_landscape) {
    width = film.width;
    height = film.length;
  } else if (printer.needLandscapeDim) {
    width = film.landscapeWidth;
    height = film.landscapeLength;
  } else {
    width = film.length;
    height = film.width;
  }
}

bool CFilmComposeurDlg::PrintDicomOn(const DPt::PrinterParams& printer, const DPt::FilmDesc& film) {
  m_lastPrintError.clear();
  WaitCursor wait(*this);
  if (printer.bitDepth != 24) {
    m_colorToGray = true;
    if (m_hWnd) UpdateData(TRUE);
  }
  // The cell files go to a folder of this job alone inside the user's private temporary
  // folder, made new (never an existing one), and leave with it however the job ends.
  char temp[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, temp);
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::path(temp) / "DicomPrint";
  try {
    SpoolerConfig spoolerConfig;  // reads, completes and writes spooler.conf first
    config::createDirectories(root);
  } catch (const std::exception& e) {
    m_lastPrintError = e.what();
    return false;
  }
  std::string guid;
  VARN_Utils::CGuid guids;
  std::filesystem::path folder;
  for (int attempt = 0; attempt < 8 && folder.empty(); ++attempt) {
    const std::string name = guids.GetGuid(guid) ? guid : std::to_string(std::rand());
    if (std::filesystem::create_directory(root / name, ec) && !ec) folder = root / name;
  }
  if (folder.empty()) {
    m_lastPrintError = kxfilm::Tr("The print folder cannot be made");
    return false;
  }
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  struct RemoveFolder {
    std::filesystem::path path;
    ~RemoveFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removeFolder{folder};

  const int films = m_pageCount - 1;
  DPt::CDicomPrintManagement job(static_cast<unsigned>(films), static_cast<unsigned>(m_columns),
                                 static_cast<unsigned>(m_rows));
  // The association log of the job (written while the print client's logging is on).
  std::string logFolder;
  if (GetPrintLogFolder(logFolder)) job.SetLogFile(PrintLogFileName(logFolder, printer.description).c_str());
  // The printer's film border side decides the turn of the cells; it holds for this job only.
  struct Border {
    CFilmComposeurDlg& composer;
    ~Border() { composer.SetPrintBorder(0); }
  } border{*this};
  SetPrintBorder(printer.border);
  job.SelectPrinter(printer);
  job.SelectFilm(film);
  job.SetFilmOrientation(m_landscape ? DPt::LANDSCAPE : DPt::PORTRAIT);
  job.PrintInRealSize(false);
  job.SetBorderDensity(m_whiteBackground);
  job.SetEmptyImageDensity(m_whiteBackground);
  int pageW = 0, pageH = 0;
  GetDicomPageSize(printer, film, pageW, pageH);
  SetFilmGeometry(pageW * 25.4 / film.resolution, pageH * 25.4 / film.resolution, pageW, pageH, film.resolution);
  const int cellW = pageW / m_columns, cellH = pageH / m_rows;
  bool written = true;
  std::string unwritten;
  int index = 0;
  for (int p = 0; p <= m_pageCount - 2; ++p) {
    m_currentPage = p;
    m_renderedPage = p;
    RenderPreview(kDicomPrint, pageW, pageH);
    for (int r = 0; r < m_rows; ++r)
      for (int c = 0; c < m_columns; ++c) {
        const int place = c + m_columns * (r + m_rows * p);
        CImageBox* cell = GetCell(place);
        if (!cell || !cell->HasDrawableImage()) continue;
        job.SetFilmSessionLabel(GetFilmSessionLabel(cell->GetDicomImage(), printer.filmSessionLabel).c_str());
        const std::string name = guids.GetGuid(guid) ? "Dpt" + guid + ".dic" : "Dpt" + std::to_string(place) + ".dic";
        const std::string path = (folder / name).string();
        if (!WriteCellDicomFile(cell, path, kDicomPrint, cellW, cellH, nullptr, printer.bitDepth)) {
          written = false;
          unwritten += "\n" + cell->GetSourceName();
        }
        DPt::CFilmBox box;
        box.SetDcmFile(path);
        job.SetFilmBox(static_cast<unsigned>(p), static_cast<unsigned>(r), static_cast<unsigned>(c), box);
        ++index;
      }
    RenderPreview(kPreview);
  }
  bool ok = false;
  if (!written) {
    // A cell that could not be written would print as an empty box: nothing is sent.
    m_lastPrintError = kxfilm::Tr("A cell file could not be written") + unwritten;
  } else {
    job.DeleteFilmBoxFileAfterPrint(true);
    job.SetTimeouts(printer.connectTimeout, printer.responseTimeout);
    ok = RunPrintJob(job, static_cast<unsigned>(films), printer.description);
    if (!ok) m_lastPrintError = job.GetLastError();
  }
  RenderPreview(kPreview);
  return ok;
}

bool CFilmComposeurDlg::RunPrintJob(DPt::CDicomPrintManagement& job, unsigned films, const std::string& printer) {
  // Without a window (a composer never shown) there is no interface to keep answering.
  if (!m_hWnd) return job.Print();
  CFilmPrintProgressDlg progress(job, films, printer, this);
  progress.DoModal();
  return progress.Printed();
}

bool CFilmComposeurDlg::PrintDicom() {
  DPt::PrinterParams printer;
  DPt::FilmDesc film;
  if (!GetSelectedDicomPrinter(printer, film)) return false;
  return PrintDicomOn(printer, film);
}

bool CFilmComposeurDlg::GetPrintLogFolder(std::string& folder) const {
  folder.clear();
  if (m_programDataPath.empty()) return false;
  std::string base;
  if (!KxToPosixPath(m_programDataPath.c_str(), base)) base = m_programDataPath;
  std::error_code ec;
  std::filesystem::path path = std::filesystem::path(base) / "logfiles";
  for (const char* level : {"", "VARNPRINTSCU"}) {
    if (*level) path /= level;
    if (!std::filesystem::is_directory(path, ec) && !std::filesystem::create_directory(path, ec)) return false;
  }
  folder = path.string();
  return true;
}

std::string CFilmComposeurDlg::PrintLogFileName(const std::string& folder, const std::string& printerDescription) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
  // The description names the file as it is stored; only a path separator in it would move
  // the file out of the log folder.
  std::string name = printerDescription;
  std::replace(name.begin(), name.end(), '/', '_');
  std::replace(name.begin(), name.end(), '\\', '_');
  return (std::filesystem::path(folder) / ("PRINTSCU_" + name + "_" + stamp + ".log")).string();
}
