// Series: the link files' records (the series' download records, the connection they
// name, the image sections of a series link file).
#include <viewer/CVARNSerie.h>

#include <viewer/CVARNExamen.h>
#include <viewer/LinkProfile.h>

#include <settings/ServerSettings.h>
#include <settings/ViewerUtils.h>
#include <win32/diagnostics.h>
#include <win32/files.h>

#include <libintl.h>

#include <vector>

#define _(text) gettext(text)

using namespace viewer;

namespace {

// Keeps the study's link type when the series has that format, else takes the next one available
// in the order of the case. For study type 2 and a series with only dicom and jpeg, wavelet fails
// and jpeg gives 3. With no format flagged, the study's type is passed through unchanged.
int ChooseLinkType(const SDownloadSeriesInfos& record, int studyType) {
  if (!record.nativeDicom && !record.dicom && !record.wavelet && !record.jpeg) return studyType;
  switch (studyType) {
    case 1:
      return record.dicom ? 1 : record.nativeDicom ? 5 : record.wavelet ? 2 : record.jpeg ? 3 : 0;
    case 5:
      return record.nativeDicom ? 5 : record.dicom ? 1 : record.wavelet ? 2 : record.jpeg ? 3 : 0;
    case 2:
      return record.wavelet ? 2 : record.jpeg ? 3 : record.dicom ? 1 : record.nativeDicom ? 5 : 0;
    default:
      return 0;
  }
}

}  // namespace

bool CVARNSerieBase::VerifyLinkInfo() {
  // One worker reads the link files while the others wait; the series' lock is taken only
  // while the records and the image list change, never during a download.
  std::lock_guard<std::mutex> verify(m_verifyMutex);
  if (m_linkVerified.load() || GetSourceKind() != KIND_SERVER) return true;
  // The list may grow while a download runs with the lock released. Each record is a separate
  // object behind its own pointer, so these addresses survive a reallocation of m_records.
  std::vector<SDownloadSeriesInfos*> records;
  Lock();
  for (auto& record : m_records) records.push_back(record.get());
  Unlock();
  bool ok = !records.empty() && m_study != nullptr;
  for (SDownloadSeriesInfos* record : records) {
    if (!ok) break;
    Lock();
    // The download works from this copy, so it never reads the shared record without the lock.
    SDownloadSeriesInfos copy = *record;
    Unlock();
    std::string path, error;
    int linkType = ChooseLinkType(copy, m_study->GetLinkType());
    ok = DownloadSeriesLinkFile(CViewerContext::Get().GetCurrentServer(), m_study->GetUserId(), m_study->GetKey(),
                                copy.seriesNumber, linkType, path, copy.imageSource == SOURCE_HTTPS, &error);
    if (!ok) {
      SetDownloadError(error);
      break;
    }
    Lock();
    record->linkFilePath = path;
    ok = ReadSeriesLinkFile(*record);
    Unlock();
    // The downloaded file is temporary and is removed whether or not it could be read.
    DeleteFileA(path.c_str());
    if (!ok) SetDownloadError(_("The series link file could not be read"));
  }
  if (ok) RenumberImages();
  // A failure is stored as false, so the next call downloads the link files again instead of
  // returning at once.
  m_linkVerified.store(ok);
  return ok;
}

// Reads the file twice: first as a profile for the GENERAL and SERIE keys, then as a stream for
// the numbered image sections. VerifyLinkInfo calls it with the series' lock held.
bool CVARNSerieBase::ReadSeriesLinkFile(SDownloadSeriesInfos& record) {
  // Cleared first because a key may be absent this time: an address left from an earlier reading
  // would otherwise pass the test for a usable location below.
  record.imageFolder.clear();
  record.baseURL.clear();
  record.conversionURL.clear();
  CLinkProfile profile;
  if (!profile.Load(record.linkFilePath)) return false;
  std::string uid = profile.GetString("GENERAL", "SeriesInstanceUID");
  {
    // Taken while VerifyLinkInfo holds the series' lock. Code that holds m_textMutex must
    // therefore not call Lock, or two threads could block each other.
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_seriesInstanceUID = uid;
  }
  std::string scheme = record.imageSource == SOURCE_HTTPS ? "https" : "http";
  std::string rs = profile.GetString("GENERAL", "RS");
  if (!rs.empty()) {
    record.baseURL = scheme + "://" + record.server + "/" + rs;
    if (record.HasJpegOnly() && m_study)
      record.conversionURL = scheme + "://" + record.server +
                             "/kolt4/share/KOLTOXU/JPEG2DICOM.php?StudyInstanceUID=" +
                             m_study->GetStudyInstanceUID() + "&SeriesInstanceUID=" + uid;
  }
  if (record.imageSource == SOURCE_UNC) {
    std::string folder = profile.GetString("GENERAL", "UNCPatientsFolder");
    if (folder.empty()) folder = profile.GetString("GENERAL", "PF");
    record.patientsFolder = record.imageFolder = folder;
  } else if (record.imageSource == SOURCE_LOCAL) {
    record.patientsFolder = record.imageFolder = profile.GetString("GENERAL", "LocalPatientsFolder");
  }
  // SP is appended as it stands, with no separator added. A folder "D:/img" and an SP of "/s1"
  // give "D:/img/s1", and the base URL, if there is one, gets the same ending.
  if (record.imageSource == SOURCE_UNC || record.imageSource == SOURCE_LOCAL) {
    std::string sp = profile.GetString("GENERAL", "SP");
    if (!record.baseURL.empty()) record.baseURL += sp;
    if (!record.imageFolder.empty()) record.imageFolder += sp;
  }
  // HasKey tells a missing key from an empty one: a missing key keeps the present description, an
  // empty one replaces it.
  if (profile.HasKey("GENERAL", "SeriesDescription")) {
    record.description = profile.GetString("GENERAL", "SeriesDescription");
    SetDescription(record.description);
  }
  record.imageFormat = ImageFormatFromName(profile.GetString("SERIE", "Type"));
  // With neither a URL nor a folder there is nowhere to get images from, so no section is read.
  if (record.baseURL.empty() && record.imageFolder.empty()) return false;

  // The image sections, "[0]", "[1]", ... in order.
  FILE* file = std::fopen(record.linkFilePath.c_str(), "rb");
  if (!file) return false;
  auto* series = dynamic_cast<CVARNSerie*>(this);
  const int before = series ? series->GetImageCount() : 0;
  int expected = 0;
  bool ok = true;
  bool atCap = false;
  // The record no longer changes while its image sections are read: the images share it.
  m_listedRecordSource = &record;
  m_listedRecord = std::make_shared<const SDownloadSeriesInfos>(record);
  char line[260];
  fpos_t position;
  const auto blank = [](const char* text) {
    return text[0] == '\n' || (text[0] == '\r' && text[1] == '\n') || text[0] == '\0';
  };
  while (std::fgets(line, sizeof line, file)) {
    if (blank(line)) continue;
    // This position is just after the line read. ParseImageSection leaves it there when the line
    // is no expected header, and moves it past the entry when it is, so the fsetpos below resumes
    // at the right place in both cases.
    if (fgetpos(file, &position) != 0) {
      ok = false;
      break;
    }
    if (!ParseImageSection(line, file, &position, expected, record)) {
      ok = false;
      break;
    }
    if (fsetpos(file, &position) != 0) break;
    // Worked out before the two exits that follow, so it is known even when the image count ends
    // the loop first.
    atCap = expected >= kMaxListedImages;
    if (IsImageSeries() && expected >= m_imageCount.load()) break;
    if (atCap) break;  // a listing longer than any series is cut
  }
  // Cut at the cap with more listed after it, or announced beyond it by the study: the
  // series holds the first images only, and says so (a hostile or broken server).
  bool cut = ok && record.announcedCount > kMaxListedImages;
  // The stream stands after the last section taken. One further line with content proves the
  // listing was cut; trailing blank lines do not.
  if (ok && atCap && !cut)
    while (std::fgets(line, sizeof line, file))
      if (!blank(line)) {
        cut = true;
        break;
      }
  std::fclose(file);
  // The snapshot serves this reading only. Left in place, it would give later callers of
  // ListedRecord outdated values for a record that has changed since.
  m_listedRecordSource = nullptr;
  m_listedRecord.reset();
  if (cut) {
    const std::string why = _("The server lists more images in this series than a series may hold: only the first ") +
                            std::to_string(kMaxListedImages) + _(" are shown");
    SetDownloadError(why);
    {
      std::lock_guard<std::mutex> lock(m_textMutex);
      m_listingNotice = why;
    }
    KxDiagnosticAt(KxLevel::Warning, "series %d of %s: %s\n", record.seriesNumber, record.server.c_str(), why.c_str());
  }
  if (!ok && series) {
    // A file that could not be read whole adds nothing: the next command reads it again.
    while (series->GetImageCount() > before) {
      CViewerImage* image = series->GetImageAt(series->GetImageCount() - 1);
      series->ClearImagesFrom(series->GetImageCount() - 1);
      (void)image;
    }
  }
  return ok;
}

// The record is recognised by its address, not its content. While its file is being read all its
// images share one snapshot; a call for another record, or at another time, makes a new copy.
std::shared_ptr<const SDownloadSeriesInfos> CVARNSerieBase::ListedRecord(const SDownloadSeriesInfos& record) const {
  if (&record == m_listedRecordSource && m_listedRecord) return m_listedRecord;
  return std::make_shared<const SDownloadSeriesInfos>(record);
}

void CVARNSerieBase::SetConnectionInfo(SDownloadSeriesInfos& record) {
  std::string mode;
  bool found = DbGetServerConnectionMode(record.server, mode);
  // Stays -1 when the server has no stored mode or one not listed here. Then only the SSL case
  // sets a source, and the type, threshold and credentials are left as they were.
  int source = -1;
  std::string type = m_downloadType;
  int threshold = m_nativeThreshold.load();
  if (found) {
    if (mode == "HTTP/HTTPS") {
      source = CViewerContext::Get().IsCurrentServerSSL() ? SOURCE_HTTPS : SOURCE_HTTP;
    } else if (mode == "UNC") {
      source = SOURCE_UNC;
      DbGetUNCDownloadSettings(record.server, type, threshold);
    } else if (mode == "Local") {
      source = SOURCE_LOCAL;
      type = "ImagesNatives";
    } else if (mode == "FTP") {
      source = SOURCE_FTP;
    }
  }
  if (source >= 0) {
    std::string login, password;
    bool authentication = DbGetServerCredentials(record.server, login, password);
    m_imageSource.store(source);
    m_serverAuthentication.store(authentication);
    m_downloadType = type;
    m_nativeThreshold.store(threshold);
    record.imageSource = source;
    record.serverAuthentication = authentication;
    record.downloadType = type;
    record.nativeThreshold = threshold;
  } else if (CViewerContext::Get().IsCurrentServerSSL()) {
    m_imageSource.store(SOURCE_HTTPS);
    record.imageSource = SOURCE_HTTPS;
  }
}

// Takes ownership of the pointer, so the caller must not delete it. The four format flags describe
// the record added last, not a union over all records.
void CVARNSerieBase::AddSeriesRecord(SDownloadSeriesInfos* record) {
  if (!record) return;
  Lock();
  m_records.emplace_back(record);
  m_formats[0] = record->nativeDicom;
  m_formats[1] = record->dicom;
  m_formats[2] = record->wavelet;
  m_formats[3] = record->jpeg;
  Unlock();
}

// The first record with this number wins. The series still owns the result, and the lock is
// already released on return, so a caller takes it again before changing the record, as
// SetRecordImageCount does.
SDownloadSeriesInfos* CVARNSerieBase::GetSeriesRecord(int seriesNumber) {
  SDownloadSeriesInfos* found = nullptr;
  Lock();
  for (auto& record : m_records)
    if (record->seriesNumber == seriesNumber) {
      found = record.get();
      break;
    }
  Unlock();
  return found;
}

SDownloadSeriesInfos* CVARNSerieBase::GetFirstRecord() {
  Lock();
  SDownloadSeriesInfos* first = m_records.empty() ? nullptr : m_records.front().get();
  Unlock();
  return first;
}

// Judged by the first record alone; a series without records answers false.
bool CVARNSerieBase::HasCompressedFormat() {
  Lock();
  const bool compressed = !m_records.empty() && m_records.front()->imageFormat != viewer::FORMAT_DICOM &&
                          m_records.front()->imageFormat != viewer::FORMAT_DICOM_NATIVE;
  Unlock();
  return compressed;
}

int CVARNSerieBase::GetRecordCount() {
  Lock();
  int count = static_cast<int>(m_records.size());
  Unlock();
  return count;
}

bool CVARNSerieBase::SetRecordImageCount(int count, int seriesNumber) {
  SDownloadSeriesInfos* record = GetSeriesRecord(seriesNumber);
  if (!record) return false;
  Lock();
  int old = record->imageCount;
  record->imageCount = count;
  Unlock();
  // The series total moves by the difference, since other records contribute to it too. With 50 in
  // all, a record going from 20 to 25 gives 50 + 25 - 20 = 55.
  SetImageCount(m_imageCount.load() + count - old);
  if (GetLoadedCount() > 0) {
    SetState(2);
    RestartDownload(0, true, FORMAT_OWN);
  } else {
    SetState(3);
  }
  return true;
}


// True means that reading may go on, not that an image was added. With expected at 3, only a whole
// line "[3]" ending in a line feed, with or without a carriage return, is taken; "[4]" is passed
// over and expected stays 3.
bool CVARNSerie::ParseImageSection(const char* line, FILE* file, fpos_t* position, int& expected,
                                   const SDownloadSeriesInfos& record) {
  std::string header = std::string(1, '[').append(std::to_string(expected)).append(1, ']');
  std::string text(line);
  if (text != header + "\n" && text != header + "\r\n") return true;
  if (!AddImageFromSection(file, position, expected, record)) return false;
  ++expected;
  return true;
}

bool CVARNSerie::AddImageFromSection(FILE* file, fpos_t* position, int index, const SDownloadSeriesInfos& record) {
  auto* image = new CViewerImage(this, ListedRecord(record));
  // The entry starts just after its header, so the stream is put back there first. Until
  // InsertImage the image belongs to this method, which is why a failed read deletes it and the
  // series never holds a half-read one.
  if (fsetpos(file, position) != 0 || !image->ReadLinkFileEntry(file, index, position)) {
    delete image;
    return false;
  }
  InsertImage(image);
  return true;
}
