// "Save as..." of the film composer: the pages or the cells as JPEG files, the cells as
// DICOM files, each in the folder the user chose under the name the user gave.
#include <film/CFilmComposeurDlg.h>

#include "FilmSupport.h"

#include <dialogs/CFileSaveModify.h>

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>

#include <dcmtk/dcmdata/dcdeftag.h>


#include <cstdlib>
#include <string>

namespace {

// Passed to SaveJpeg for pages and for single cells, so both kinds of export compress alike.
constexpr int kJpegQuality = 80;

// A number read from an image for a file name: only characters a file name can hold
// safely (a damaged value never reaches another folder).
std::string NameSafe(const std::string& text) {
  // Spaces are dropped, and every other character outside letters, digits, '-' and '+' becomes one
  // underscore, so path separators and dots cannot survive: "A^B 1" gives "A_B1". Empty text stays
  // empty.
  std::string safe;
  for (char c : text) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '+';
    if (c == ' ') continue;
    safe += plain ? c : '_';
  }
  return safe;
}

}  // namespace

// The index is always part of the name, which keeps the files of one export apart even when series
// and instance numbers repeat or are absent. Folder "/out", name "film", index 3, series 2 and
// instance 15 give "/out/film_3_SE2_IM15.jpg"; without an image the result is
// "/out/film_3_SE_IM.jpg".
std::string CFilmComposeurDlg::ExportFileName(const std::string& folder, const std::string& name, int index,
                                              const char* extension) const {
  std::string series, instance;
  if (CImageBox* cell = GetCell(index); cell && cell->GetDicomImage()) {
    if (!cell->GetDicomImage()->GetStringVREx(DCM_SeriesNumber, series, false, 0)) series.clear();
    if (!cell->GetDicomImage()->GetStringVREx(DCM_InstanceNumber, instance, false, 0)) instance.clear();
  }
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + name + "_" + std::to_string(index) + "_SE" + NameSafe(series) + "_IM" + NameSafe(instance) + extension;
}

int CFilmComposeurDlg::ExportPagesAsJpeg(const std::string& folder, const std::string& name) {
  // The resolution is kept as text; atoi yields 0 for text that does not start with a number, and
  // the size check below then ends the export with 0 files. At 150 dpi the page is 1225 by 1732
  // pixels, fractions being cut off.
  const int dpi = std::atoi(m_jpegResolution.c_str());
  const int width = static_cast<int>(dpi * 8.17), height = static_cast<int>(dpi * 11.55);
  if (width < 1 || height < 1) return 0;
  // The loop overwrites m_renderedPage for each page, so its value is kept here and put back
  // afterwards.
  const int rendered = m_renderedPage;
  int written = 0;
  // The last index is m_pageCount - 2: a count of 3 writes pages 0 and 1, and a count of 1 writes
  // none.
  for (int p = 0; p <= m_pageCount - 2; ++p) {
    m_renderedPage = p;
    CGBitmap page;
    RenderPage(kJpeg, page, width, height);
    if (page.SaveJpeg(ExportFileName(folder, name, p, ".jpg").c_str(), kJpegQuality)) ++written;
  }
  m_renderedPage = rendered;
  return written;
}

bool CFilmComposeurDlg::ExportCellAsJpeg(CImageBox* cell, const std::string& path, bool whiteBackground, int width,
                                         int height) {
  CDICOMImage* image = cell ? cell->GetDicomImage() : nullptr;
  // The error picture is no picture of the patient.
  if (!image || !image->o_pGetDcmFileFormat() || cell->ShowsErrorImage()) return false;
  // A width or height of -1 stands for the image's own; each is replaced independently of the
  // other.
  if (width == -1) width = static_cast<int>(image->GetWidth());
  if (height == -1) height = static_cast<int>(image->GetHeight());
  if (width < 1 || height < 1) return false;
  const E_VarnInterpretation photometric = image->o_eGetInterpretationPhotometrique();
  // Both monochrome interpretations get an 8-bit bitmap, all others 24 bits.
  const bool monochrome = photometric == VPI_Monochrome1 || photometric == VPI_Monochrome2;
  CGBitmap bitmap;
  if (!bitmap.SetSize(width, height, monochrome ? 8 : 24, monochrome && !cell->HasCardiacResults(), 0, 0)) return false;
  bitmap.SetBackgroundColor(whiteBackground ? 255 : 0);
  bitmap.Clear();
  RenderCellToBitmap(kJpeg, cell, bitmap, 0, 0, width, height);
  return bitmap.SaveJpeg(path.c_str(), kJpegQuality);
}

int CFilmComposeurDlg::ExportCellsAsJpeg(const std::string& folder, const std::string& name) {
  int written = 0;
  // Empty places are skipped without renumbering: with cells in places 0 and 2 the files carry the
  // indexes 0 and 2. A cell that fails is not counted and the loop goes on.
  for (int i = 0; i < GetPlaceCount(); ++i)
    if (CImageBox* cell = GetCell(i))
      written += ExportCellAsJpeg(cell, ExportFileName(folder, name, i, ".jpg"), m_whiteBackground, -1, -1) ? 1 : 0;
  return written;
}

int CFilmComposeurDlg::ExportCellsAsDicom(const std::string& folder, const std::string& name) {
  int written = 0;
  for (int i = 0; i < GetPlaceCount(); ++i) {
    CImageBox* cell = GetCell(i);
    if (!cell || !cell->HasDrawableImage()) continue;
    int width = 0, height = 0;
    // The size comes from GetCellExportSize, unlike the JPEG export of cells, which takes the
    // image's own size.
    GetCellExportSize(cell, width, height);
    written += WriteCellDicomFile(cell, ExportFileName(folder, name, i, ".dcm"), kSave, width, height, nullptr, 0) ? 1 : 0;
  }
  return written;
}

void CFilmComposeurDlg::SaveAs() {
  // This check comes first, so a refused save changes no state and opens no dialog.
  if (RefuseErrorImages(kxfilm::Tr("The film was not saved."))) return;
  // Cells written as DICOM keep their stored pixel values.
  m_rawPixels = true;
  std::string proposed;
  if (CImageBox* first = GetCell(0); first && first->GetDicomImage()) {
    std::string patient, date;
    if (!first->GetDicomImage()->GetStringVREx(DCM_PatientName, patient, false, 0)) patient.clear();
    if (!first->GetDicomImage()->GetStringVREx(DCM_StudyDate, date, false, 0)) date.clear();
    proposed = NameSafe(patient) + "_EX" + NameSafe(date);
  }
  const std::string filter = kxfilm::Tr("JPEG Files (*.jpg, *.jpeg)|*.jpg; *.jpeg") + "|Dicom Files (*.dcm)|*.dcm||";
  CFileSaveModify dialog(FALSE, nullptr, proposed.c_str(),
                         OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST, filter.c_str(),
                         this);
  dialog.m_strResolution = m_jpegResolution.c_str();
  if (dialog.DoModal() != IDOK) return;
  m_jpegResolution = static_cast<const char*>(dialog.m_strResolution);
  const std::string path = static_cast<const char*>(dialog.GetPathName());
  const size_t cut = path.find_last_of("/\\");
  // The folder keeps its trailing separator, so ExportFileName adds none: "/out/film.jpg" splits
  // into "/out/" and "film.jpg". A bare name goes to the current directory.
  const std::string folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  // The name without the type's extension: each file gets its own.
  for (const char* extension : {".jpg", ".jpeg", ".dcm"}) {
    const std::string e(extension);
    // The strict size comparison keeps a name that consists of the extension alone from becoming
    // empty.
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) name.resize(name.size() - e.size());
  }
  // nFilterIndex counts from 1 in the order of the filter string above, so reordering the filters
  // means reordering these cases.
  switch (dialog.GetOFN().nFilterIndex) {
    case 1: {
      StoreJpegResolution();
      BeginWaitCursor();
      if (dialog.m_bSeparate)
        ExportCellsAsJpeg(folder, name);
      else
        ExportPagesAsJpeg(folder, name);
      EndCommand(false);
      EndWaitCursor();
      break;
    }
    case 2:
      BeginWaitCursor();
      ExportCellsAsDicom(folder, name);
      EndWaitCursor();
      break;
    default:
      ::MessageBoxA(GetSafeHwnd(), kxfilm::Tr("Unknown file type").c_str(), nullptr, MB_OK | MB_ICONSTOP);
  }
}
