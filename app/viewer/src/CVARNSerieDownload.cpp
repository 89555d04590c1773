// Series: the download workers (their threads, queues and stop), the download requests
// and the loading of the series' images from files, CDs, shares and the image server.
#include <viewer/CVARNSerie.h>

#include <viewer/CVARNExamen.h>

#include <intake/HttpGet.h>
#include <imagebank/CVARNImage.h>
#include <settings/Internationalization.h>
#include <settings/ViewerUtils.h>
#include <win32/diagnostics.h>
#include <win32/files.h>

#include <libintl.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <chrono>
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
    // The workers' end and the time limit are looked at between messages: a message that
    // keeps coming (the ticks of a cine whose frames take longer to draw than their period)
    // never leaves the queue empty.
    MSG msg;
    while (m_exitedWorkers.load() < started && std::chrono::steady_clock::now() < deadline &&
           PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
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

// ---- downloads of the series base -----------------------------------------------------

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

// ---- downloads of the image series ------------------------------------------------------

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
