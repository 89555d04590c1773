// What the viewer's studies, series and download workers read of the application: the
// main window their messages go to, the current image server, the preferences that shape
// a series, the user-interface language and the process-wide download semaphores.
#pragma once

#include <win32/messages.h>
#include <win32/types.h>

#include <atomic>
#include <mutex>
#include <string>

class CDicomProperties;
class CGetTextFacade;

namespace viewer {

// Thread messages to a download worker.
constexpr UINT UM_DT_DOWNLOAD = WM_USER + 326;  // 1350, lParam: a CDownloadRequest the worker deletes
constexpr UINT UM_DT_WAIT = WM_USER + 327;      // 1351
constexpr UINT UM_DT_EXIT = WM_USER + 328;      // 1352
// Worker to main window.
constexpr UINT UM_IMAGE_LOADED = WM_USER + 330;      // 1354, wParam 100 or the percentage
constexpr UINT UM_SHARE_LOADED = WM_USER + 331;      // 1355
constexpr UINT UM_THUMBNAIL_LOADED = WM_USER + 333;  // 1357
constexpr UINT UM_CD_LOAD = WM_USER + 338;           // 1362, wParam 0 at the start, 100 at the end
constexpr UINT UM_CD_PAUSE_OTHERS = WM_USER + 339;   // 1363, lParam the series

// Image source of a series record.
enum EImageSource { SOURCE_HTTP = 0, SOURCE_HTTPS = 1, SOURCE_UNC = 2, SOURCE_LOCAL = 3, SOURCE_FTP = 4 };
// Source kind of a series.
enum ESourceKind { KIND_CD = 1, KIND_SERVER = 2, KIND_SINGLE_FILE = 3 };
// Image format codes of download requests and series records.
enum EDownloadFormat {
  FORMAT_DICOM = 0,
  FORMAT_WAVELET = 1,
  FORMAT_DICOM_NATIVE = 2,
  FORMAT_JPEG2000 = 3,
  FORMAT_JPEG = 5,
  FORMAT_THUMBNAILS = 15,
  FORMAT_OWN = 16
};

class CViewerContext {
 public:
  static CViewerContext& Get();

  // The window that receives the workers' messages; none by default.
  void SetMainWindow(HWND window) { m_mainWindow.store(window); }
  HWND GetMainWindow() const { return m_mainWindow.load(); }

  // The image server of the last study link file opened ([GENERAL] SN and SSL).
  void SetCurrentServer(const std::string& address, bool ssl);
  std::string GetCurrentServer() const;
  bool IsCurrentServerSSL() const { return m_currentSSL.load(); }

  // Preferences read by the series.
  std::atomic<bool> studyMode{false};
  std::atomic<bool> showIcons{true};
  std::atomic<bool> loopSequences{false};
  // Presentation-state and CAD series may be made (the application's presentation-state
  // and CAD options; both off until it sets them).
  std::atomic<bool> presentationStatesEnabled{false};
  std::atomic<bool> cadEnabled{false};
  // Mammography synchronisation preference: 0 off, 1 all images, 2 images of the same view.
  std::atomic<int> mammoSyncMode{0};
  // Series synchronisation of the views: 0 or 1 share a series' display state, 2 keeps
  // each image's own.
  std::atomic<int> seriesSynchronisation{0};
  // The preference UseBrightnessForSelection: the texts of a cell not showing the selected
  // series are drawn attenuated.
  std::atomic<bool> useBrightnessForSelection{true};
  // The number of studies the open document holds (the study index text's total), kept
  // by the document as it adds and removes studies.
  std::atomic<int> documentStudyCount{0};
  // The open document's DICOM property rules ("KindOfImage", "Laterality", "View"...),
  // loaded with its configuration and then only read (the loaders of every worker evaluate
  // them); null while it has none. Not owned.
  std::atomic<const CDicomProperties*> dicomProperties{nullptr};

  // The language object of the application: each worker applies its language to its own
  // thread. The error image is chosen by GetLanguage ("FR" or another).
  void SetLanguageFacade(CGetTextFacade* facade) { m_language.store(facade); }
  CGetTextFacade* GetLanguageFacade() const { return m_language.load(); }
  std::string GetLanguage() const;

  // The process-wide server semaphore "ServerSemaphore": made on the first call with the
  // server's MaxDownloadThreads (values below 1 become 2), kept for the process; every call
  // stores the count anew as the process-wide MaxDownloadThreads.
  HANDLE OpenServerSemaphore(int maxDownloadThreads);
  HANDLE GetServerSemaphore() const;
  // Closes the server semaphore once no worker holds a count of it: the next
  // OpenServerSemaphore makes it anew with its count (a process whose studies all went,
  // such as a test program running its cases one after another).
  void CloseServerSemaphore();
  int GetMaxDownloadThreads() const { return m_maxDownloadThreads.load(); }
  // The semaphore that lets one CD series read the CD at a time (count 1).
  HANDLE GetCDSemaphore();

  // Retries of an image whose server gave no usable answer, and the first back-off
  // (doubled at each retry) before the error image replaces it.
  std::atomic<int> maxImageRetries{3};
  std::atomic<int> retryBackoffMs{100};
  // Time allowed to reach the image server (connection only; transfers are bounded by
  // cancel and the stop of their series).
  std::atomic<long> connectTimeoutMs{10000};

 private:
  CViewerContext() = default;
  mutable std::mutex m_mutex;
  std::atomic<HWND> m_mainWindow{nullptr};
  std::string m_currentServer;
  std::atomic<bool> m_currentSSL{false};
  std::atomic<CGetTextFacade*> m_language{nullptr};
  HANDLE m_serverSemaphore = nullptr;
  HANDLE m_cdSemaphore = nullptr;
  std::atomic<int> m_maxDownloadThreads{2};
};

// Posts to the application's main window; nothing (false) when there is none.
bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);

// A new empty file of the private temporary folder, prefix "vrn"; empty on failure.
std::string MakeTempFileName();

}  // namespace viewer
