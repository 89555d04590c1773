// Series: image list, records, modality behaviour and the download workers.
#include <viewer/CVARNSerie.h>

#include <viewer/CVARNExamen.h>
#include <viewer/CVARNPresentationSerie.h>
#include <viewer/LinkProfile.h>

#include <foundation/GParameterSet.h>
#include <intake/HttpGet.h>
#include <imagebank/CGSlicePlan.h>
#include <imagebank/CVARNImage.h>
#include <settings/Internationalization.h>
#include <settings/LayoutPresets.h>
#include <settings/ServerSettings.h>
#include <settings/ViewerUtils.h>
#include <win32/diagnostics.h>
#include <win32/files.h>

#include <libintl.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <vector>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>

#define _(text) gettext(text)

using namespace viewer;

namespace {
// The window layer's system command message and its close command (its header's own
// names clash with this file's LoadImage).
constexpr UINT kSysCommand = 0x0112;
constexpr WPARAM kSysClose = 0xF060;
// Workers whose loop has ended and whose queue was emptied: a request posted to them would
// never be read nor freed, so it is refused (the poster frees it).
std::mutex g_endedWorkersMutex;
std::unordered_set<DWORD> g_endedWorkers;
}  // namespace

namespace viewer {

void DiscardDownloadRequests() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, UM_DT_DOWNLOAD, UM_DT_DOWNLOAD, PM_REMOVE))
    delete reinterpret_cast<CDownloadRequest*>(msg.lParam);
}

bool HasPendingDownloadMessage() {
  MSG msg;
  return PeekMessageA(&msg, nullptr, UM_DT_DOWNLOAD, UM_DT_EXIT, PM_NOREMOVE) != FALSE;
}

}  // namespace viewer

// ---- worker bookkeeping ---------------------------------------------------------------

CVARNDownloadThread::CVARNDownloadThread() {
  InitializeCriticalSection(&m_cs);
  m_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

CVARNDownloadThread::~CVARNDownloadThread() {
  // The most derived series stops its workers; a generation still here is joined so that
  // no thread outlives what it uses.
  for (auto& thread : m_threads)
    if (thread.joinable()) thread.join();
  if (m_stopEvent) CloseHandle(m_stopEvent);
  DeleteCriticalSection(&m_cs);
}

bool CVARNDownloadThread::StartThreads(int count) {
  if (m_workerCount.load() > 0) return true;
  m_stop.store(false);
  ResetEvent(m_stopEvent);
  m_exitedWorkers.store(0);
  m_workerIds.clear();
  for (int i = 0; i < count; ++i) {
    std::promise<DWORD> started;
    std::future<DWORD> id = started.get_future();
    try {
      // The worker owns its queue before its id is known, so no command posted to it is lost.
      m_threads.emplace_back([this, i, started = std::move(started)]() mutable {
        KxEnsureMessageQueue();
        started.set_value(GetCurrentThreadId());
        RunWorker(i);
      });
    } catch (const std::exception& e) {
      KxDiagnosticAt(KxLevel::Error, "download worker %d could not be started: %s\n", i, e.what());
      break;
    }
    m_workerIds.push_back(id.get());
    std::lock_guard<std::mutex> lock(g_endedWorkersMutex);
    g_endedWorkers.erase(m_workerIds.back());
  }
  m_workerCount.store(static_cast<int>(m_threads.size()));
  m_stop.store(m_threads.empty());
  return !m_threads.empty();
}

void CVARNDownloadThread::JoinWorkers() {
  // A message handled while this stop waits may ask for the same stop again: the outer
  // call finishes it.
  if (m_joining) return;
  struct Joining {
    bool& flag;
    explicit Joining(bool& f) : flag(f) { flag = true; }
    ~Joining() { flag = false; }
  } joining(m_joining);
  if (m_threads.empty()) {
    m_workerCount.store(0);
    m_workerIds.clear();
    return;
  }
  m_joiningThread.store(GetCurrentThreadId());
  m_stop.store(true);
  for (DWORD id : m_workerIds) PostThreadMessageA(id, viewer::UM_DT_EXIT, 0, 0);
  SetEvent(m_stopEvent);
  // The user-interface thread's messages are handled meanwhile, for at most 30 s.
  const int started = static_cast<int>(m_threads.size());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(30000);
  // A quit request met while waiting belongs to the thread's own loop: it is posted again
  // once the workers are gone, or the program would never end.
  bool quit = false;
  int quitCode = 0;
  // So is a window's close request: closing deletes the documents, and this series with
  // them, while this loop still runs on it.
  std::vector<MSG> closes;
  while (m_exitedWorkers.load() < started) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    DWORD wait = KxMsgWait(QS_ALLINPUT, static_cast<DWORD>(left.count()),
                           [this, started] { return m_exitedWorkers.load() >= started; });
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = static_cast<int>(msg.wParam);
        continue;
      }
      if (msg.message == viewer::UM_DT_DOWNLOAD) {
        delete reinterpret_cast<viewer::CDownloadRequest*>(msg.lParam);
        continue;
      }
      if (msg.message == WM_CLOSE || (msg.message == kSysCommand && (msg.wParam & 0xFFF0) == kSysClose)) {
        closes.push_back(msg);
        continue;
      }
      DispatchMessageA(&msg);
    }
    if (wait == WAIT_TIMEOUT) break;
  }
  if (m_exitedWorkers.load() < started)
    KxDiagnosticAt(KxLevel::Warning, "download workers still running after 30000 ms: waiting for them to end\n");
  // Every worker leaves at its next check of the stop flag (transfers are cancelled
  // through their progress): joining keeps the series alive until they are gone.
  for (auto& thread : m_threads)
    if (thread.joinable()) thread.join();
  m_threads.clear();
  {
    std::lock_guard<std::mutex> lock(g_endedWorkersMutex);
    for (DWORD id : m_workerIds) g_endedWorkers.erase(id);
  }
  m_workerIds.clear();
  m_workerCount.store(0);
  m_joiningThread.store(0);
  for (const MSG& close : closes) PostMessageA(close.hwnd, close.message, close.wParam, close.lParam);
  if (quit) PostQuitMessage(quitCode);
  viewer::DiscardDownloadRequests();
}

// ---- series base ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CVARNSerieBase, CObject)
IMPLEMENT_DYNAMIC(CVARNSerie, CVARNSerieBase)
IMPLEMENT_DYNAMIC(CVARNDefaultSerie, CVARNSerie)

CVARNSerieBase::CVARNSerieBase() = default;

CVARNSerieBase::~CVARNSerieBase() {
  Lock();
  m_records.clear();
  Unlock();
}

bool CVARNSerieBase::IsFullyLoaded() { return GetLoadedCount() == m_imageCount.load(); }

bool CVARNSerieBase::SetStudy(CVARNExamen* study) {
  m_study = study;
  m_linkVerified.store(false);
  return true;
}

std::string CVARNSerieBase::GetDescription() const {
  std::lock_guard<std::mutex> lock(m_textMutex);
  return m_description;
}

void CVARNSerieBase::SetDescription(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_textMutex);
  m_description = text;
}

std::string CVARNSerieBase::GetSeriesInstanceUID() const {
  std::lock_guard<std::mutex> lock(m_textMutex);
  return m_seriesInstanceUID;
}

std::string CVARNSerieBase::GetDownloadError() const {
  std::lock_guard<std::mutex> lock(m_textMutex);
  return m_downloadError;
}

void CVARNSerieBase::SetDownloadError(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_textMutex);
  m_downloadError = text;
}

void CVARNSerieBase::StartDownload(int firstImage, bool allWorkers, int format) {
  // Workers that ended after loading their share cannot take a new command: a new
  // generation takes over.
  if (HasWorkers() && m_exitedWorkers.load() > 0) StopDownloadThreads();
  if (!HasWorkers()) {
    int count = 1;
    if (GetSourceKind() != KIND_CD && IsImageSeries())
      count = std::min(m_imageCount.load(), std::min(CViewerContext::Get().GetMaxDownloadThreads(), 2));
    if (count < 1 || !StartThreads(count)) {
      m_stop.store(true);
      return;
    }
  }
  if (firstImage < 0 || firstImage > m_imageCount.load()) return;
  int n = GetWorkerCount();
  if (allWorkers) {
    for (int i = 0; i < n; ++i) {
      auto* request = new CDownloadRequest{firstImage, LoadAllImages() ? 1 : 0, format, i, 1};
      PostToWorker(i, UM_DT_DOWNLOAD, 0, reinterpret_cast<LPARAM>(request));
    }
  } else {
    int worker = firstImage % n;
    auto* request = new CDownloadRequest{firstImage, 0, format, worker, 1};
    PostToWorker(worker, UM_DT_DOWNLOAD, 0, reinterpret_cast<LPARAM>(request));
  }
  if (GetSourceKind() == KIND_CD && allWorkers && firstImage > 0)
    PostToMainWindow(UM_CD_PAUSE_OTHERS, 0, reinterpret_cast<LPARAM>(this));
}

void CVARNSerieBase::RestartDownload(int firstImage, bool allWorkers, int format) {
  m_linkVerified.store(false);
  StopDownloadThreads();
  StartDownload(firstImage, allWorkers, format);
}

void CVARNSerieBase::StopDownloadThreads() { JoinWorkers(); }

bool CVARNSerieBase::PostToWorker(int worker, UINT message, WPARAM wParam, LPARAM lParam) {
  bool posted = false;
  if (worker >= 0 && worker < static_cast<int>(m_workerIds.size())) {
    std::lock_guard<std::mutex> lock(g_endedWorkersMutex);
    const DWORD id = m_workerIds[worker];
    if (message != UM_DT_DOWNLOAD || !g_endedWorkers.count(id)) posted = PostThreadMessageA(id, message, wParam, lParam);
  }
  if (!posted && message == UM_DT_DOWNLOAD) delete reinterpret_cast<CDownloadRequest*>(lParam);
  return posted;
}

bool CVARNSerieBase::ShouldStop() { return !HasWorkers() || m_stop.load() || HasPendingDownloadMessage(); }

bool CVARNSerieBase::ReportProgress(int percent) {
  PostToMainWindow(UM_IMAGE_LOADED, static_cast<WPARAM>(percent), 0);
  return !ShouldStop();
}

void CVARNSerieBase::RunWorker(int index) {
  if (CGetTextFacade* language = CViewerContext::Get().GetLanguageFacade()) language->ApplyDefaultLanguage();
  int firstImage = 0, format = 0, worker = index;
  bool allImages = true;
  const int study = m_study ? m_study->GetStudyNumber() : -1;
  // Every download of this worker (link files included) ends at once when the series stops.
  intake::ScopedCancel cancel([this] { return m_stop.load() || !HasWorkers(); });
  MSG msg;
  for (;;) {
    KxDiagnosticAt(KxLevel::Trace, "Ex %d Se %d, Th %d ------------------ THREAD is Waiting message -------------\n", study,
                 m_seriesIndex.load(), worker);
    if (GetMessageA(&msg, nullptr, UM_DT_DOWNLOAD, UM_DT_EXIT) <= 0) break;
    if (msg.message == UM_DT_DOWNLOAD && msg.lParam) {
      auto* request = reinterpret_cast<CDownloadRequest*>(msg.lParam);
      firstImage = request->firstImage;
      allImages = request->allImages != 0;
      format = request->format;
      worker = request->workerIndex;
      delete request;
    }
    if (msg.message == UM_DT_EXIT) {
      KxDiagnosticAt(KxLevel::Trace, "Ex %d, Se %d, Th %d, receive Message : UM_DT_EXIT\n", study, m_seriesIndex.load(), worker);
      break;
    }
    // Of several commands waiting, only the last is carried out.
    if (ShouldStop()) continue;
    if (msg.message == UM_DT_DOWNLOAD) {
      KxDiagnosticAt(KxLevel::Trace, "Ex %d, Se %d (%p), Th %d, receive Message : UM_DT_DOWNLOAD (first image=%d, format=%d, all "
                   "images=%d) -------------\n",
                   study, m_seriesIndex.load(), static_cast<void*>(this), worker, firstImage, format, allImages ? 1 : 0);
      if (VerifyLinkInfo()) {
        LoadSerie(format, worker, allImages, firstImage);
        if (IsFullyLoaded() && GetState() == 2) SetState(3);
      } else {
        KxDiagnosticAt(KxLevel::Trace, "Ex %d Se %d, Th %d, VerifyLinkInfo RETURN FALSE; \n", study, m_seriesIndex.load(), worker);
        // The views are told, so that the series' first cell shows why nothing comes.
        PostToMainWindow(UM_IMAGE_LOADED, 0, 0);
      }
    } else if (msg.message == UM_DT_WAIT) {
      KxDiagnosticAt(KxLevel::Trace, "Ex %d Se %d, Th %d receive Message : UM_DT_WAIT -------------\n", study, m_seriesIndex.load(), worker);
    }
    bool shareLoaded = IsWorkerShareLoaded(worker);
    if (shareLoaded) PostToMainWindow(UM_SHARE_LOADED, 0, 0);
    bool formatDone = false;
    Lock();
    if (!m_records.empty()) {
      const SDownloadSeriesInfos& first = *m_records.front();
      formatDone = first.imageFormat == FORMAT_DICOM || first.imageFormat == FORMAT_DICOM_NATIVE ||
                   (!first.nativeDicom && !first.dicom);
    }
    Unlock();
    if (shareLoaded && formatDone) break;
  }
  // Requests that reached this queue are freed with it; later ones are refused.
  {
    std::lock_guard<std::mutex> lock(g_endedWorkersMutex);
    g_endedWorkers.insert(GetCurrentThreadId());
    DiscardDownloadRequests();
  }
  KxDiagnosticAt(KxLevel::Trace, "EXIT DOWNLOAD THREAD...Se %d, Thread %d   \n", m_seriesIndex.load(), worker);
  ++m_exitedWorkers;
  if (DWORD joining = m_joiningThread.load()) KxWakeQueue(joining);
}

namespace {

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
  std::vector<SDownloadSeriesInfos*> records;
  Lock();
  for (auto& record : m_records) records.push_back(record.get());
  Unlock();
  bool ok = !records.empty() && m_study != nullptr;
  for (SDownloadSeriesInfos* record : records) {
    if (!ok) break;
    Lock();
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
    DeleteFileA(path.c_str());
    if (!ok) SetDownloadError(_("The series link file could not be read"));
  }
  if (ok) RenumberImages();
  m_linkVerified.store(ok);
  return ok;
}

bool CVARNSerieBase::ReadSeriesLinkFile(SDownloadSeriesInfos& record) {
  record.imageFolder.clear();
  record.baseURL.clear();
  record.conversionURL.clear();
  CLinkProfile profile;
  if (!profile.Load(record.linkFilePath)) return false;
  std::string uid = profile.GetString("GENERAL", "SeriesInstanceUID");
  {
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
  if (record.imageSource == SOURCE_UNC || record.imageSource == SOURCE_LOCAL) {
    std::string sp = profile.GetString("GENERAL", "SP");
    if (!record.baseURL.empty()) record.baseURL += sp;
    if (!record.imageFolder.empty()) record.imageFolder += sp;
  }
  if (profile.HasKey("GENERAL", "SeriesDescription")) {
    record.description = profile.GetString("GENERAL", "SeriesDescription");
    SetDescription(record.description);
  }
  record.imageFormat = ImageFormatFromName(profile.GetString("SERIE", "Type"));
  if (record.baseURL.empty() && record.imageFolder.empty()) return false;

  // The image sections, "[0]", "[1]", ... in order.
  FILE* file = std::fopen(record.linkFilePath.c_str(), "rb");
  if (!file) return false;
  auto* series = dynamic_cast<CVARNSerie*>(this);
  const int before = series ? series->GetImageCount() : 0;
  int expected = 0;
  bool ok = true;
  bool atCap = false;
  char line[260];
  fpos_t position;
  const auto blank = [](const char* text) {
    return text[0] == '\n' || (text[0] == '\r' && text[1] == '\n') || text[0] == '\0';
  };
  while (std::fgets(line, sizeof line, file)) {
    if (blank(line)) continue;
    if (fgetpos(file, &position) != 0) {
      ok = false;
      break;
    }
    if (!ParseImageSection(line, file, &position, expected, record)) {
      ok = false;
      break;
    }
    if (fsetpos(file, &position) != 0) break;
    atCap = expected >= kMaxListedImages;
    if (IsImageSeries() && expected >= m_imageCount.load()) break;
    if (atCap) break;  // a listing longer than any series is cut
  }
  // Cut at the cap with more listed after it, or announced beyond it by the study: the
  // series holds the first images only, and says so (a hostile or broken server).
  bool cut = ok && record.announcedCount > kMaxListedImages;
  if (ok && atCap && !cut)
    while (std::fgets(line, sizeof line, file))
      if (!blank(line)) {
        cut = true;
        break;
      }
  std::fclose(file);
  if (cut) {
    const std::string why = _("The server lists more images in this series than a series may hold: only the first ") +
                            std::to_string(kMaxListedImages) + _(" are shown");
    SetDownloadError(why);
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

void CVARNSerieBase::SetConnectionInfo(SDownloadSeriesInfos& record) {
  std::string mode;
  bool found = DbGetServerConnectionMode(record.server, mode);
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
  SetImageCount(m_imageCount.load() + count - old);
  if (GetLoadedCount() > 0) {
    SetState(2);
    RestartDownload(0, true, FORMAT_OWN);
  } else {
    SetState(3);
  }
  return true;
}

// ---- image series ---------------------------------------------------------------------

CVARNSerie::CVARNSerie(int modality) {
  m_loopSequences.store(CViewerContext::Get().loopSequences.load());
  SetModality(modality);
}

CVARNSerie::~CVARNSerie() {
  StopDownloadThreads();
  ClearImagesFrom(0);
}

void CVARNSerie::SetModality(int modality) {
  using namespace nsModality;
  m_modality.store(modality);
  m_thumbnailsShown = HasThumbnailModality() && CViewerContext::Get().showIcons.load();
  m_geometrySync = !(modality == CR || modality == DX || modality == XA || modality == XC || modality == US ||
                     modality == MG);
  m_windowingSync = !(modality == CR || modality == DX || modality == MG || modality == US);
  m_voiSync = !(modality == CR || modality == DX || modality == US);
}

bool CVARNSerie::IsMergedModality(int modality) {
  using namespace nsModality;
  return CViewerContext::Get().studyMode.load() &&
         (modality == CR || modality == DX || modality == MG || modality == RF || modality == XA);
}

bool CVARNSerie::IsVolumeModality() const {
  using namespace nsModality;
  int m = GetModality();
  return m == CT || m == MR || m == NM || m == PT;
}

bool CVARNSerie::IsVolumeCandidate() const {
  using namespace nsModality;
  int m = GetModality();
  return (IsVolumeModality() || m == OT) && m_imageCount.load() > 9;
}

bool CVARNSerie::IsGreyscaleModality() const {
  using namespace nsModality;
  switch (GetModality()) {
    case CT: case CR: case DS: case DX: case MG: case MR: case NM: case OT: case PT: case RF: case XA: return true;
    default: return false;
  }
}

bool CVARNSerie::IsCineModality() const {
  using namespace nsModality;
  int m = GetModality();
  return m == RF || m == XA || m == US;
}

bool CVARNSerie::HasThumbnailModality() const {
  using namespace nsModality;
  switch (GetModality()) {
    case CR: case DX: case KO: case MG: case RF: case XA: case XC: case US: return true;
    default: return false;
  }
}

bool CVARNSerie::IsRemoteSource() const {
  int source = GetImageSource();
  return source == SOURCE_HTTP || source == SOURCE_HTTPS || source == SOURCE_FTP;
}

bool CVARNSerie::IsNeitherXANorUS() const {
  int m = GetModality();
  return m != nsModality::XA && m != nsModality::US;
}

bool CVARNSerie::IsNeitherCRDXNorMG() const {
  int m = GetModality();
  return m != nsModality::CR && m != nsModality::DX && m != nsModality::MG;
}

bool CVARNSerie::IsCTMROrXA() const {
  int m = GetModality();
  return m == nsModality::CT || m == nsModality::MR || m == nsModality::XA;
}

bool CVARNSerie::IsImageSeries() const {
  int m = GetModality();
  return m != nsModality::PR && m != nsModality::SR && m >= 0 && m <= 18;
}

bool CVARNSerie::LoadAllImages() { return !(GetSourceKind() == KIND_CD && IsCineModality()); }

void CVARNSerie::StartDownload(int firstImage, bool allWorkers, int format) {
  if (IsFullyLoaded() && format == m_seriesFormat) return;
  CVARNSerieBase::StartDownload(firstImage, allWorkers, format);
}

void CVARNSerie::SetImageCount(int count) {
  CVARNSerieBase::SetImageCount(count);
  m_iconRange[1] = count;
}

int CVARNSerie::GetLoadedCount() {
  Lock();
  int count = 0;
  for (CViewerImage* image : m_images)
    if (image && image->IsLoaded()) ++count;
  Unlock();
  return count;
}

int CVARNSerie::GetImageCount() {
  Lock();
  int count = static_cast<int>(m_images.size());
  Unlock();
  return count;
}

CViewerImage* CVARNSerie::GetImageAt(int listIndex) {
  Lock();
  CViewerImage* image =
      listIndex >= 0 && listIndex < static_cast<int>(m_images.size()) ? m_images[listIndex] : nullptr;
  Unlock();
  return image;
}

CViewerImage* CVARNSerie::GetImage(int displayIndex) {
  Lock();
  CViewerImage* image = nullptr;
  int count = m_imageCount.load();
  if (displayIndex >= 0 && displayIndex < count) {
    int index = m_invertedOrder ? count - 1 - displayIndex : displayIndex;
    if (index >= 0 && index < static_cast<int>(m_images.size())) image = m_images[index];
  }
  Unlock();
  return image;
}

int CVARNSerie::GetListIndex(CViewerImage* image) {
  Lock();
  auto it = std::find(m_images.begin(), m_images.end(), image);
  int index = it == m_images.end() ? -1 : static_cast<int>(it - m_images.begin());
  Unlock();
  return index;
}

int CVARNSerie::GetDisplayIndex(CViewerImage* image) {
  int index = GetListIndex(image);
  if (index < 0) return -1;
  return m_invertedOrder ? m_imageCount.load() - 1 - index : index;
}

int CVARNSerie::StepImageIndex(int index, int step) {
  int next = m_invertedOrder ? index + step : index - step;
  return next < 0 || next >= m_imageCount.load() ? -1 : next;
}

int CVARNSerie::GetNextMultiFrameImage(int displayIndex) {
  for (int i = displayIndex + 1; i < m_imageCount.load(); ++i) {
    CViewerImage* image = GetImage(i);
    if (!image) continue;
    if (image->GetFrameCount() > 1 || (GetSourceKind() == KIND_CD && !image->IsLoaded())) return i;
  }
  return 0;
}

CViewerImage* CVARNSerie::FindBySOPInstanceUID(const std::string& uid) {
  Lock();
  CViewerImage* found = nullptr;
  for (CViewerImage* image : m_images)
    if (image && image->GetSOPInstanceUID() == uid) {
      found = image;
      break;
    }
  Unlock();
  return found;
}

int CVARNSerie::AppendImage(CViewerImage* image) {
  Lock();
  m_images.push_back(image);
  int index = static_cast<int>(m_images.size()) - 1;
  Unlock();
  return index;
}

int CVARNSerie::InsertImage(CViewerImage* image) {
  if (!image) return 0;
  const int state = GetState();
  if (IsMergedModality(GetModality())) {
    if (state == 2 && FindBySOPInstanceUID(image->GetSOPInstanceUID())) {
      delete image;
      return 1;
    }
    AppendImage(image);
  } else if (state == 2) {
    Lock();
    int p = image->GetPosition();
    CViewerImage* r = p >= 0 && p < static_cast<int>(m_images.size()) ? m_images[p] : nullptr;
    if (!r) {
      m_images.push_back(image);
    } else if (r->GetRecord().seriesNumber == image->GetRecord().seriesNumber) {
      if (r->GetSOPInstanceUID() == image->GetSOPInstanceUID()) {
        Unlock();
        delete image;
        return 1;
      }
      image->SetUpdateStatus(1);
      m_images.insert(m_images.begin() + p, image);
    } else {
      m_images.push_back(image);
    }
    Unlock();
  } else {
    AppendImage(image);
  }
  if (state == 1 || state == 2) image->SetUpdateStatus(1);
  if (image->GetListedFrames() > 1) {
    ++m_multiFrameCount;
    m_hasMultiFrame.store(true);
  }
  return 1;
}

void CVARNSerie::ClearImagesFrom(int listIndex) {
  Lock();
  std::vector<CViewerImage*> removed;
  if (listIndex < static_cast<int>(m_images.size())) {
    removed.assign(m_images.begin() + std::max(0, listIndex), m_images.end());
    m_images.erase(m_images.begin() + std::max(0, listIndex), m_images.end());
  }
  Unlock();
  for (CViewerImage* image : removed) delete image;
}

void CVARNSerie::ClearImages() {
  ClearImagesFrom(0);
  m_referenceLinesShown = false;
}

void CVARNSerie::Clear() {
  StopDownloadThreads();
  ClearImages();
}

bool CVARNSerie::HasNewImages() {
  if (m_lastLoadedCount == m_imageCount.load()) return false;
  int loaded = GetLoadedCount();
  bool changed = loaded != m_lastLoadedCount;
  m_lastLoadedCount = loaded;
  return changed;
}

void CVARNSerie::ClearKeyImageMarks() {
  Lock();
  for (CViewerImage* image : m_images)
    if (image) image->SetKeyImageMark(false);
  Unlock();
}

void CVARNSerie::RenumberImages() {
  Lock();
  for (size_t i = 0; i < m_images.size(); ++i)
    if (m_images[i]) m_images[i]->SetPosition(static_cast<int>(i));
  Unlock();
}

void CVARNSerie::UpdateFastScrollStep() {
  int count = m_imageCount.load();
  m_fastScrollStep = count <= 30 ? 1 : count / 15;
}

bool CVARNSerie::AddImagesFromFile(const std::string& path) {
  SetSourceKind(KIND_SINGLE_FILE);
  SetImageCount(1);
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    SetDownloadError(_("The image file does not exist"));
    return false;
  }
  auto* image = new CViewerImage(this);
  if (!image->SetLocalFile(path, 0)) {
    delete image;
    return false;
  }
  InsertImage(image);
  UpdateFastScrollStep();
  return true;
}

bool CVARNSerie::AreThumbnailsIncomplete() {
  return HasThumbnailModality() && m_thumbnailsShown && m_thumbnailLoads.load() != m_imageCount.load();
}

bool CVARNSerie::GetGeometrySync() const { return IsShiftKeyDown() ? !m_geometrySync : m_geometrySync; }

bool CVARNSerie::IsSameFrameOfReference(const std::string& uid) const {
  std::lock_guard<std::mutex> lock(m_frameMutex);
  return !uid.empty() && !m_frameOfReferenceUID.empty() && uid == m_frameOfReferenceUID;
}

CViewerImage* CVARNSerie::FindNearestParallelImage(const CGSlicePlan& plane) {
  CViewerImage* best = nullptr;
  double bestDistance = 10000.0;
  const int count = GetImageCountExpected();
  for (int i = 0; i < count; ++i) {
    CViewerImage* image = GetImage(i);
    if (!image || !image->IsAvailable() || !image->GetImageObject()) continue;
    CGSlicePlan* own = image->GetImageObject()->GetGSlicePlan();
    if (!own || !own->IsInit() || !own->IsParallel(&plane)) continue;
    const double d = own->DistanceFromPointInPlan(plane.m_position);
    if (d < bestDistance) {
      bestDistance = d;
      best = image;
    }
  }
  return best;
}

std::string CVARNSerie::GetFrameOfReferenceUID() const {
  std::lock_guard<std::mutex> lock(m_frameMutex);
  return m_frameOfReferenceUID;
}

void CVARNSerie::TakeFrameOfReference(CVARNImage* image) {
  if (!image) return;
  std::string uid;
  if (!image->GetFrameOfReferenceUID(&uid)) return;
  std::lock_guard<std::mutex> lock(m_frameMutex);
  m_frameOfReferenceUID = uid;
}

void CVARNSerie::SetManualCalibration(float x, float y) {
  m_calibration[0] = x;
  m_calibration[1] = y;
  for (int i = 0; i < GetImageCount(); ++i)
    if (CViewerImage* image = GetImageAt(i); image && image->IsAvailable()) image->SetManualCalibration(x, y);
}

void CVARNSerie::PostToAllWorkers(UINT message, WPARAM wParam, LPARAM lParam) {
  for (int i = 0; i < static_cast<int>(m_workerIds.size()); ++i) PostToWorker(i, message, wParam, lParam);
}

void CVARNSerie::PauseDownload() {
  if (HasWorkers()) PostToAllWorkers(UM_DT_WAIT, 0, 0);
}

void CVARNSerie::PostExitToWorkers() {
  m_stop.store(true);
  SetEvent(m_stopEvent);
  PostToAllWorkers(UM_DT_EXIT, 0, 0);
}

bool CVARNSerie::IsWorkerShareLoaded(int worker) {
  int n = GetWorkerCount();
  if (n <= 0 || worker < 0) return false;
  Lock();
  // Before the link files are read the share is the one the study link file announces;
  // afterwards it is the images the list holds (an announced image that the server does
  // not list can never load).
  int listed = static_cast<int>(m_images.size());
  int count = (GetSourceKind() != KIND_SERVER || m_linkVerified.load()) ? listed : m_imageCount.load();
  int need = count / n + (worker < count % n ? 1 : 0);
  int loaded = 0;
  for (int i = worker; i < listed && loaded < need; i += n) {
    if (!m_images[i] || !m_images[i]->IsLoaded()) break;
    ++loaded;
  }
  Unlock();
  return loaded == need;
}

bool CVARNSerie::ParseImageSection(const char* line, FILE* file, fpos_t* position, int& expected,
                                   const SDownloadSeriesInfos& record) {
  std::string header = "[" + std::to_string(expected) + "]";
  std::string text(line);
  if (text != header + "\n" && text != header + "\r\n") return true;
  if (!AddImageFromSection(file, position, expected, record)) return false;
  ++expected;
  return true;
}

bool CVARNSerie::AddImageFromSection(FILE* file, fpos_t* position, int index, const SDownloadSeriesInfos& record) {
  auto* image = new CViewerImage(this, &record);
  if (fsetpos(file, position) != 0 || !image->ReadLinkFileEntry(file, index, position)) {
    delete image;
    return false;
  }
  InsertImage(image);
  return true;
}

bool CVARNSerie::LoadSerie(int format, int worker, bool allImages, int firstImage) {
  if (AreThumbnailsIncomplete()) {
    Run(0, worker, true, FORMAT_THUMBNAILS, false, false, false);
    if (m_thumbnailLoads.load() >= m_imageCount.load()) PostToMainWindow(UM_THUMBNAIL_LOADED, 0, 0);
  }
  if (format != FORMAT_THUMBNAILS) Run(firstImage, worker, allImages, format, true, allImages, true);
  return true;
}

bool CVARNSerie::AcquireOrStop(HANDLE semaphore) {
  HANDLE handles[2] = {semaphore, m_stopEvent};
  // Released only when this wait took it (WAIT_OBJECT_0): a stop takes nothing.
  return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0;
}

bool CVARNSerie::WaitBackoff(int attempt) {
  DWORD ms = static_cast<DWORD>(CViewerContext::Get().retryBackoffMs.load()) << std::min(attempt - 1, 6);
  // Ends early on a stop or on a new command for this worker.
  MsgWaitForMultipleObjects(1, &m_stopEvent, FALSE, ms, QS_POSTMESSAGE);
  return !ShouldStop();
}

void CVARNSerie::Run(int start, int worker, bool stepping, int format, bool semaphore, bool notify, bool cdLocking) {
  int n = GetWorkerCount();
  if (n <= 0) return;
  int count = GetImageCount();
  if (stepping) start = worker + n * (start / n);
  if (start < 0 || start >= count) start = worker;
  bool cd = GetSourceKind() == KIND_CD;
  bool tookCD = false;
  HANDLE cdSemaphore = nullptr;
  if (cdLocking && cd && stepping) {
    if (GetLoadedCount() == 0 && IsNeitherXANorUS()) Run(0, worker, false, format, false, false, false);
    if (notify) PostToMainWindow(UM_CD_LOAD, 0, reinterpret_cast<LPARAM>(this));
    cdSemaphore = CViewerContext::Get().GetCDSemaphore();
    tookCD = AcquireOrStop(cdSemaphore);
    if (!tookCD) return;
  }
  ImageLoop(start, worker, stepping, format, semaphore);
  if (tookCD) ReleaseSemaphore(cdSemaphore, 1, nullptr);
  if (cd && notify) PostToMainWindow(UM_CD_LOAD, 100, 0);
}

void CVARNSerie::ImageLoop(int s, int worker, bool stepping, int format, bool semaphore) {
  const int n = GetWorkerCount();
  if (n <= 0) return;
  HANDLE server = semaphore && stepping && GetSourceKind() == KIND_SERVER
                      ? CViewerContext::Get().GetServerSemaphore()
                      : nullptr;
  while (s < GetImageCount()) {
    CViewerImage* image = GetImageAt(s);
    if (!image) break;
    bool took = false;
    if (server) {
      if (!AcquireOrStop(server)) return;
      took = true;
    }
    if (ShouldStop()) {
      if (took) ReleaseSemaphore(server, 1, nullptr);
      return;
    }
    if (format == FORMAT_OWN) format = image->GetRecord().imageFormat;
    s += n;
    if (format == FORMAT_THUMBNAILS) {
      LoadThumbnail(image);
      if (took) ReleaseSemaphore(server, 1, nullptr);
      if (s >= m_imageCount.load()) break;
      continue;
    }
    LoadImage(image, format);
    if (took) ReleaseSemaphore(server, 1, nullptr);
    // An image without an answer yet is tried again after a back-off that grows.
    if (!image->IsLoaded() && image->GetFailedAttempts() > 0 && !WaitBackoff(image->GetFailedAttempts())) return;
    if (!stepping) break;
    if (IsWorkerShareLoaded(worker)) break;
    if (s >= GetImageCount()) s = worker;
  }
}

bool CVARNSerie::LoadErrorImage(CViewerImage* image) {
  if (!image) return false;
  std::string why = image->GetLastError();
  if (!why.empty()) SetDownloadError(why);
  if (image->LoadErrorImage()) return true;
  // Without its error image the image waits for its next attempt after a back-off.
  image->AddFailedAttempt();
  return false;
}

bool CVARNSerie::LoadServerImage(CViewerImage* image, int format) {
  int source = image->GetRecord().imageSource;
  if (format == FORMAT_JPEG && (source == SOURCE_UNC || source == SOURCE_LOCAL))
    source = CViewerContext::Get().IsCurrentServerSSL() ? SOURCE_HTTPS : SOURCE_HTTP;
  CVARNImage* object = image->GetImageObject();
  if (source == SOURCE_HTTP || source == SOURCE_HTTPS) {
    bool answerMissing = true;
    if (image->DownloadToMemory(format, answerMissing)) {
      if (object->o_bDecompressImage(static_cast<E_FORMAT_IMAGES>(format), image->GetListedFrames())) {
        image->ResetFailedAttempts();
        return true;
      }
      image->SetLastError(object->GetLoadError().empty() ? _("The downloaded image could not be decoded")
                                                         : object->GetLoadError());
      object->o_vDeleteLoadBuffer();
      LoadErrorImage(image);
      return false;
    }
    object->o_vDeleteLoadBuffer();
    if (!answerMissing) {
      LoadErrorImage(image);
      return false;
    }
    // No usable answer: tried again a bounded number of times, then the error image.
    if (image->AddFailedAttempt() > CViewerContext::Get().maxImageRetries.load()) {
      KxDiagnosticAt(KxLevel::Warning, "image %d: no answer after %d attempts\n", image->GetPosition(), image->GetFailedAttempts());
      LoadErrorImage(image);
    }
    return false;
  }
  if (source == SOURCE_UNC || source == SOURCE_LOCAL) {
    if (image->LoadFromFolder(format)) return true;
    LoadErrorImage(image);
    return false;
  }
  return false;
}

bool CVARNSerie::LoadImage(CViewerImage* image, int format) {
  if (!image) return false;
  if (image->IsLoaded()) return true;
  bool loaded = false;
  switch (GetSourceKind()) {
    case KIND_CD:
      loaded = image->LoadLocalFile();
      if (!loaded) LoadErrorImage(image);
      break;
    case KIND_SERVER:
      loaded = LoadServerImage(image, format);
      break;
    case KIND_SINGLE_FILE:
      loaded = image->LoadLocalFile();
      if (loaded) m_modality.store(image->GetImageObject()->GetModalityType());
      else LoadErrorImage(image);
      break;
    default:
      return false;
  }
  // The error image counts as loaded; the answer still tells the load failed.
  if (!loaded && !image->IsErrorImage()) return false;
  image->OnImageLoaded();
  if (image->GetFrameCount() > 1) {
    if (GetDisplayIndex(image) == 0 && m_loopSequences.load()) image->SetCurrentFrame(0);
    m_hasMultiFrame.store(true);
    if (GetSourceKind() == KIND_CD) ++m_multiFrameCount;
  }
  if (GetFrameOfReferenceUID().empty()) TakeFrameOfReference(image->GetImageObject());
  if (GetModality() == nsModality::MG) {
    // The mammography view named by the image's parameters joins the series' views.
    CParametresImage* state = image->GetDisplayState();
    if (auto parameters = state ? state->GetParameterSet() : nullptr)
      if (const char* view = parameters->GetStringValue("View")) m_mammoViews |= MammoViewCodeFromText(view);
  }
  // Prepared before it counts as loaded: the cells do not show it half calibrated.
  PrepareLoadedImage(image);
  image->SetLoaded(true);
  PostToMainWindow(UM_IMAGE_LOADED, 100, 0);
  return loaded;
}

void CVARNSerie::PropagateDisplayState(const CParametresImage& state, bool windowing, bool inversionAndVOI,
                                       bool geometry, bool filter) {
  int mode = CViewerContext::Get().seriesSynchronisation.load();
  if (mode == 0 || mode == 1) m_displayState.Copy(state);
  for (int i = 0; i < GetImageCount(); ++i) {
    CViewerImage* image = GetImageAt(i);
    if (!image) continue;
    CParametresImage* target = image->GetDisplayState();
    if (!target || target == &state) continue;
    if (geometry) target->SyncGeometry(state);
    if (windowing) target->CopyWindowing(state);
    if (inversionAndVOI) target->CopyInversionAndVOI(state);
    if (filter) {
      target->SetFilterType(state.GetFilterType());
      target->SetUnsharpStrength(state.GetUnsharpStrength());
    }
  }
}

void CVARNSerie::ShowReferenceLines(CVARNSerie* other) {
  if (!other) return;
  std::vector<CGVector> directions;
  for (int i = 0; i < GetImageCount(); ++i) {
    CViewerImage* source = GetImageAt(i);
    if (!source || !source->IsAvailable()) continue;
    for (int j = 0; j < other->GetImageCount(); ++j) {
      CViewerImage* target = other->GetImageAt(j);
      if (!target || target == source || !target->IsAvailable()) continue;
      POINT out{};
      if (!target->ShowReferenceLine(*source, out)) continue;
      other->m_referenceLinesShown = true;
      const double length = std::hypot(static_cast<double>(out.x), static_cast<double>(out.y));
      if (directions.size() < 3 && length > 0.0) {
        directions.push_back(CGVector(out.x / length, out.y / length, 0.0));
        if (directions.size() == 2) m_referenceLinesParallel = directions[0].scalar(directions[1]) > 0.9999;
      }
    }
  }
}

void CVARNSerie::ClearReferenceLines() {
  for (int i = 0; i < GetImageCount(); ++i)
    if (CViewerImage* image = GetImageAt(i)) image->ResetImageGEManager();
  m_referenceLinesShown = false;
}

void CVARNSerie::ResetZoomStates() {
  for (int i = 0; i < GetImageCount(); ++i)
    if (CViewerImage* image = GetImageAt(i))
      if (CParametresImage* state = image->GetDisplayState()) state->SetZoomState(0);
}

void CVARNSerie::PrepareLoadedImage(CViewerImage* image) {
  // The user's calibration applies to images loaded after it was given.
  if (image && m_calibration[0] > 0 && m_calibration[1] > 0) image->SetManualCalibration(m_calibration[0], m_calibration[1]);
}

bool CVARNSerie::LoadThumbnail(CViewerImage* image) {
  bool ok = false;
  if (image) {
    if (GetSourceKind() == KIND_CD) {
      std::string path = image->GetLocalPath();
      RemoveDicomExtensions(path);
      ok = image->LoadIconFromFile(path + ".jpg");
    } else if (GetSourceKind() == KIND_SERVER) {
      int source = image->GetRecord().imageSource;
      if (source == SOURCE_UNC || source == SOURCE_LOCAL) ok = image->LoadIconFromFolder();
      else if (source == SOURCE_HTTP || source == SOURCE_HTTPS) ok = image->DownloadIcon();
    }
  }
  ++m_thumbnailLoads;
  if (ok) PostToMainWindow(UM_THUMBNAIL_LOADED, 0, 0);
  return ok;
}

// ---- ordinary series ------------------------------------------------------------------

void CVARNSerie::ApplyPresentationObject(CVARNPresentationSerie* series, int index) {
  for (int i = 0; i < GetImageCount(); ++i) {
    CViewerImage* image = GetImageAt(i);
    if (!image) continue;
    if (!series)
      image->RestoreDefaultPresentation();
    else if (series->CanPresent(index, *image))
      image->ApplyPresentation(series, index);
  }
}

bool CVARNSerie::GatherMammoImages(CVARNExamen* study) {
  if (!study) return false;
  bool gathered = false;
  for (int s = 0; s < study->GetSerieListCount(); ++s) {
    CVARNSerie* series = study->GetSerie(s);
    if (!series || series == this || series->GetModality() != nsModality::MG) continue;
    const int count = series->GetImageCount();
    for (int i = 0; i < count; ++i)
      if (CViewerImage* image = series->GetImage(i)) gathered = InsertImage(image) == 1 || gathered;
  }
  return gathered;
}

CVARNDefaultSerie::CVARNDefaultSerie(int modality) : CVARNSerie(modality) {}

CVARNDefaultSerie::~CVARNDefaultSerie() { Clear(); }

CVARNSerie* CreateSerieByModality(int modality) {
  if (modality == nsModality::PR || modality == nsModality::SR) return nullptr;
  return new CVARNDefaultSerie(modality);
}
