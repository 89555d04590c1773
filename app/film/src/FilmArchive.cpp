// The composer's Archive (its cells as a new DICOM series, sent by DICOM store or handed to
// the spooler for a gateway) and "Add to report" (page pictures and link files posted to
// the image server of the study).
#include <film/CFilmComposeurDlg.h>
#include <film/FilmIds.h>

#include "FilmSupport.h"

#include <dialogs/CStoreDlg.h>
#include <dialogs/CStoreSelect.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/DicomTypes.h>
#include <settings/ServerSettings.h>
#include <settings/ViewerUtils.h>
#include <spoolkit/Config.h>
#include <spoolkit/Task.h>
#include <spoolkit/TaskManager.h>
#include <storesender/StoreAnonymiser.h>
#include <viewer/FileUpload.h>
#include <win32/cnumbers.h>
#include <win32/files.h>
#include <win32/messages.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

using kxfilm::Tr;

namespace {

// Links to the source's instances and frame of reference: the archived series is new.
const DcmTagKey kSourceLinks[] = {
    DCM_ReferencedImageSequence, DCM_SourceImageSequence, DCM_ReferencedPerformedProcedureStepSequence,
    DCM_IrradiationEventUID,
};

// Rewrites an archived file: no link to the source's instances, a frame of reference of
// the archive's own, and when anonymised none of the source's identity.
bool ScrubArchivedFile(const std::string& path, const std::string& frameOfReference, StoreAnonymiser* anonymiser) {
  DcmFileFormat file;
  // All of it in memory: the file is written over the one it was read from.
  if (file.loadFile(path.c_str()).bad() || file.loadAllDataIntoMemory().bad()) return false;
  DcmDataset* dataset = file.getDataset();
  for (const DcmTagKey& tag : kSourceLinks) dataset->findAndDeleteElement(tag, true);
  if (dataset->tagExists(DCM_FrameOfReferenceUID))
    dataset->putAndInsertString(DCM_FrameOfReferenceUID, frameOfReference.c_str());
  // Anonymised: DICOM's basic confidentiality profile, the one the store service user
  // applies, over the data set and the meta information, with a preamble of zeros and no
  // trailing padding (the spooler uploads the file whole); one anonymiser for the whole
  // archive keeps its new UIDs one study and one series.
  std::string error;
  if (anonymiser && !anonymiser->ApplyToFile(file, error)) return false;
  return file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

std::string DicomNow(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

std::string TempFolder() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(MAX_PATH, buffer);
  std::string folder(buffer, std::min<DWORD>(length, MAX_PATH));
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

std::string Formatted(const std::string& format, int value) {
  const size_t at = format.find("%d");
  if (at == std::string::npos) return format;
  return format.substr(0, at) + KxFormatC("%d", value) + format.substr(at + 2);
}

void RemoveFiles(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
}

}  // namespace

std::string CFilmComposeurDlg::UploadTimeStamp(int dayOfYear, int hour, int minute, int second) {
  return KxFormatC("%d%d%d%d", dayOfYear, hour, minute, second);
}

bool CFilmComposeurDlg::WriteLinkFile(const std::string& folder, const std::string& name,
                                      const std::string& pictureName, const std::string& timeStamp) const {
  std::string path = folder + name, posix;
  if (!KxToPosixPath(path.c_str(), posix)) posix = path;
  std::ofstream out(posix, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << "[GEN]\r\nType=Image\r\n"
      << "CE=" << KxFormatC("%ld", static_cast<long>(m_CE)) << "\r\n"
      << "CU=" << KxFormatC("%ld", static_cast<long>(m_CU)) << "\r\n"
      << "FN=" << pictureName << "\r\n"
      << "Date=" << timeStamp << "\r\n"
      << "[CR]\r\n"
      << "Desc=S\xE9lection\r\n";
  out.close();
  return static_cast<bool>(out);
}

std::vector<std::string> CFilmComposeurDlg::WriteArchiveSeries(const ArchiveRequest& request,
                                                               const std::string& folder,
                                                               std::vector<std::string>* unwritten) {
  if (unwritten) unwritten->clear();
  m_rawPixels = true;
  if (m_archiveSeriesNumber == 0) m_archiveSeriesNumber = std::max(0, m_studySeriesCount);
  ++m_archiveSeriesNumber;
  // The box ticked with its fields left empty anonymises all the same (the profile's own
  // values stand then): it never sends the identity.
  const bool anonymised =
      request.anonymise || !request.patientName.empty() || !request.patientId.empty() || !request.site.empty();
  std::unique_ptr<StoreAnonymiser> anonymiser;
  if (anonymised)
    anonymiser = std::make_unique<StoreAnonymiser>(request.patientName, request.patientId, request.site,
                                                   request.seriesDescription, ibdcm::AnonymisedUIDPrefix());
  CellIdentity identity;
  identity.texts[3] = request.patientName;
  identity.texts[4] = request.patientId;
  identity.texts[5] = request.site;
  identity.texts[6] = request.seriesDescription;
  identity.texts[0] = anonymised ? GenerateStudyInstanceUID() : std::string();
  identity.texts[1] = GenerateSeriesInstanceUID();
  identity.texts[11] = DicomNow("%Y%m%d");
  identity.texts[12] = DicomNow("%H%M%S");
  // The archive's own UIDs, under the site's root, stay as made when anonymised: the files
  // keep their names and the series its UIDs.
  const std::string frame = GenerateSOPInstanceUID();
  if (anonymiser)
    for (const std::string& uid : {identity.texts[0], identity.texts[1], frame}) anonymiser->KeepUid(uid);

  std::vector<std::string> files, failed;
  long instance = 1;
  m_anonymisedRendering = anonymised;
  for (int place = 0; place < GetPlaceCount(); ++place) {
    CImageBox* cell = GetCell(place);
    if (!cell) continue;
    const std::string sop = GenerateSOPInstanceUID();
    if (anonymiser) anonymiser->KeepUid(sop);
    identity.texts[2] = sop;
    identity.texts[7] = KxFormatC("%ld", instance++);
    identity.texts[8] = KxFormatC("%d", m_archiveSeriesNumber);
    identity.texts[9] = KxFormatC("%.1f", cell->GetDisplayState().GetWindowWidth());
    identity.texts[10] = KxFormatC("%.1f", cell->GetDisplayState().GetWindowCenter());
    int width = 0, height = 0;
    GetCellExportSize(cell, width, height);
    const std::string path = (std::filesystem::path(folder) / (sop + ".dic")).string();
    if (WriteCellDicomFile(cell, path, kArchive, width, height, &identity, 0) &&
        ScrubArchivedFile(path, frame, anonymiser.get())) {
      files.push_back(path);
    } else {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      failed.push_back(cell->GetSourceName());
    }
  }
  m_rawPixels = false;
  m_anonymisedRendering = false;
  // A series with a cell missing is not the film the user composed (and its store would be
  // reported done): nothing of it is sent.
  if (!failed.empty()) {
    RemoveFiles(files);
    files.clear();
    if (unwritten) *unwritten = failed;
  }
  return files;
}

std::string CFilmComposeurDlg::SubmitGatewayTask(const std::string& host, bool https, const std::string& folder,
                                                 const std::vector<std::string>& files,
                                                 const std::string& description, std::string& error) {
  try {
    auto task = std::make_shared<export_::TransferTask>(host, true, https, 0);
    for (const std::string& file : files) {
      const std::string name = std::filesystem::path(file).filename().string();
      task->addFile(folder, name, "ImportationGateway", name);
    }
    task->setDescriptor(Tr("Store") + " - " + description);
    spooler::client::ClientTaskManager manager;
    return manager.submit(task).string();
  } catch (const std::exception& e) {
    error = e.what();
    return "";
  }
}

void CFilmComposeurDlg::Archive() {
  if (RefuseWithoutImage() || RefuseErrorImages(Tr("The film was not archived."))) return;
  CStoreSelect select;
  select.m_seriesDescriptionEnabled = 1;
  select.m_imageServerHost = m_imageServerHost;
  if (select.DoModal() != IDOK) return;  // nothing sent, the composer unchanged

  ArchiveRequest request;
  request.patientName = static_cast<const char*>(select.m_newPatientName);
  request.patientId = static_cast<const char*>(select.m_newPatientId);
  request.site = static_cast<const char*>(select.m_newSite);
  request.seriesDescription = static_cast<const char*>(select.m_newSeriesDescription);
  request.anonymise = select.m_allowAnonymization != 0;

  std::string folder;
  try {
    SpoolerConfig spoolerConfig;  // reads, completes and writes spooler.conf
    folder = TempFolder() + "VARN_SPOOLER";
    config::createDirectories(folder);
  } catch (const std::exception& e) {
    ::MessageBoxA(GetSafeHwnd(), e.what(), nullptr, MB_OK | MB_ICONSTOP);
    return;
  }
  bool ownedImage = false;
  for (int place = 0; place < GetPlaceCount(); ++place)
    if (CImageBox* cell = GetCell(place)) ownedImage = ownedImage || cell->OwnsImage();
  HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  std::vector<std::string> unwritten;
  const std::vector<std::string> files = WriteArchiveSeries(request, folder, &unwritten);

  bool handed = false;
  if (files.empty()) {
    std::string text = Tr("The film was not archived.") + "\n" + Tr("The images of these files could not be written:");
    for (const std::string& file : unwritten) text += "\n" + file;
    if (unwritten.empty()) text = Tr("No image of the film could be written");
    ::MessageBoxA(GetSafeHwnd(), text.c_str(), nullptr, MB_OK | MB_ICONSTOP);
  } else if (select.m_destinationKind == 0) {
    CStoreDlg store;
    // The chosen row: where, and how (compression, TLS, time-outs).
    store.SetDestination(select.m_store);
    store.m_storeOption = TRUE;
    for (const std::string& file : files) store.AddFile(file);
    store.DoModal();
    // Cancelled, or some files not stored: the film stays for another try.
    handed = store.EverythingSent();
    // Sent or refused, the files are done with: another try writes the series anew.
    RemoveFiles(files);
  } else {
    const std::string host = static_cast<const char*>(select.m_gatewayHost);
    int protocol = 0;
    DbGetGatewayProtocol(host, protocol);
    std::string error;
    handed = !SubmitGatewayTask(host, protocol == 1, folder, files, request.seriesDescription, error).empty();
    // A task the spooler took deletes its files once transferred; a refused one leaves
    // nobody to remove them.
    if (!handed) {
      RemoveFiles(files);
      ::MessageBoxA(GetSafeHwnd(), (Tr("The transfer could not be handed to the spooler:") + " " + error).c_str(),
                    nullptr, MB_OK | MB_ICONSTOP);
    }
  }
  ::SetCursor(previous);
  // A failed archive keeps the film so that the user can try again.
  if (handed && (!m_keepFilm || ownedImage)) {
    EndCommand(true);
  } else {
    UpdateControls();
  }
}

void CFilmComposeurDlg::SetCareExport(bool enabled, int width, int height) {
  m_careExport = enabled;
  m_careImageWidth = width;
  m_careImageHeight = height;
  if (!m_hWnd) return;
  if (CWnd* report = GetDlgItem(IDC_FILM_ADD_TO_REPORT))
    report->SetWindowText((enabled ? Tr("Export to CARE") : Tr("Add to the report")).c_str());
}

bool CFilmComposeurDlg::SendPagesToServer() {
  if (RefuseWithoutImage() ||
      RefuseErrorImages(m_careExport ? Tr("Nothing was exported to CARE.") : Tr("Nothing was added to the report.")))
    return false;
  int protocol = 0;
  // Only a configured gateway receives pages.
  if (m_imageServerHost.empty() || !DbGetGatewayProtocol(m_imageServerHost, protocol)) {
    ::MessageBoxA(GetSafeHwnd(), Tr("The study was not opened from a known image server").c_str(), nullptr,
                  MB_OK | MB_ICONSTOP);
    return false;
  }
  const bool https = protocol == 1;
  HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  const std::string folder = TempFolder();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string stamp = UploadTimeStamp(local.tm_yday + 1, local.tm_hour, local.tm_min, local.tm_sec);
  const std::string agent = "KOLTOXU";

  bool allSent = true;
  auto fail = [&](const char* format, int number) {
    allSent = false;
    ::MessageBoxA(GetSafeHwnd(), Formatted(Tr(format), number).c_str(), nullptr, MB_OK | MB_ICONSTOP);
  };
  // The link file of a written picture, then both posted; both are removed once sent and
  // stay in the temporary folder when anything failed.
  auto linkAndSend = [&](const std::string& picture, int number, int shown) {
    const std::string link = KxFormatC("ATT_%d_%s_%s_%d.txt", m_CU, m_studyCode.c_str(), stamp.c_str(), number);
    if (!WriteLinkFile(folder, link, picture, stamp)) {
      fail(N_("Unable to create link file for page %d"), shown);
      return;
    }
    if (!viewer::PostFileToServer(agent, folder, picture, m_imageServerHost, https, 1, "").posted) {
      fail(N_("Unable to send jpeg file for page %d"), shown);
      return;
    }
    if (!viewer::PostFileToServer(agent, folder, link, m_imageServerHost, https, 1, "").posted) {
      fail(N_("Unable to send txt file for page %d"), shown);
      return;
    }
    ::DeleteFileA((folder + picture).c_str());
    ::DeleteFileA((folder + link).c_str());
  };

  if (m_careExport) {
    // One picture per occupied place, numbered from 1 in place order, at the study's CARE size.
    int number = 0;
    for (int place = 0; place < GetPlaceCount(); ++place) {
      CImageBox* cell = GetCell(place);
      if (!cell) continue;
      ++number;
      const std::string picture =
          KxFormatC("Im%d_%lu.jpg", number, static_cast<unsigned long>(::GetTickCount()));
      if (!ExportCellAsJpeg(cell, folder + picture, m_whiteBackground, m_careImageWidth, m_careImageHeight)) {
        fail(N_("Unable to create jpeg file for page %d"), number);
        continue;
      }
      linkAndSend(picture, number, number);
    }
  } else {
    const int savedPage = m_renderedPage;
    for (int p = 0; p + 1 < m_pageCount; ++p) {
      m_renderedPage = p;
      const std::string picture = KxFormatC("Selection%s_%d.jpg", stamp.c_str(), p + 1);
      CGBitmap page;
      RenderPage(kWindowsPrint, page, 1634, 2310);
      if (!page.SaveJpeg((folder + picture).c_str(), 80)) {
        fail(N_("Unable to create jpeg file for page %d"), p);
        continue;
      }
      linkAndSend(picture, p + 1, p);
    }
    m_renderedPage = savedPage;
  }
  ::SetCursor(previous);
  // What could not be sent stays in the composer; once all is sent the CARE export always
  // empties and closes it, the page upload as Print does.
  if (allSent) EndCommand(m_careExport);
  return allSent;
}
