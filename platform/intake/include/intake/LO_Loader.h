// The background loader of data-tree objects: load jobs run one after the other on one
// worker thread; after each job the loader posts the job's message to the job's window
// (wParam: the job's index, lParam: its extra value). Link files of the image server are
// downloaded here too.
#pragma once
#include <win32/types.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// The order in which a group offers its objects: 1 in sequence, 2 from the middle outwards.
enum LO_E_LOAD_ORDER { LO_LOAD_IN_SEQUENCE = 1, LO_LOAD_FROM_MIDDLE = 2 };

// The form in which the images of a series are fetched from the image server.
enum LO_E_TYPE_OBJECT {
  LO_TYPE_DICOM = 1,
  LO_TYPE_WAVELET = 2,
  LO_TYPE_JPEG = 3,
  LO_TYPE_NATIVE_DICOM = 5,
};

using LO_JobFunction = bool (*)(void* object);
using LO_Callback = bool (*)(void* owner, void* object);

// One load job: the function run on the worker with its object, then the report.
class LO_LoadObject {
 public:
  LO_LoadObject(LO_JobFunction function, void* object, HWND window, unsigned int message,
                unsigned int index, long extra);

  LO_JobFunction GetFunction() const { return m_function; }
  void* GetJobObject() const { return m_object; }
  HWND GetJobWindow() const { return m_window; }
  unsigned int GetJobMessage() const { return m_message; }
  unsigned int GetIndex() const { return m_index; }
  long GetExtra() const { return m_extra; }

 private:
  LO_JobFunction m_function;
  void* m_object;
  HWND m_window;
  unsigned int m_message;
  unsigned int m_index;
  long m_extra;
};

class LO_Loader {
 public:
  LO_Loader() = default;
  LO_Loader(const LO_Loader&) = delete;
  LO_Loader& operator=(const LO_Loader&) = delete;
  // Stops the worker and waits for it.
  virtual ~LO_Loader();

  // Takes the job list (allocated with new) and runs it in order on a new worker thread;
  // returns at once. After each job that succeeded the callback, when given, is called
  // with the owner and the job's object. A window and message given here receive one
  // report once every job has run (wParam 0, lParam: the number of jobs that failed).
  // False when the loader is already running (the list is then deleted: it belongs to
  // the loader once passed) or the list is null.
  bool StartLoading(std::vector<LO_LoadObject>* jobs, LO_Callback callback, void* owner,
                    HWND window, unsigned int message);
  // Asks the worker to stop and waits for it: a download of the running job is cancelled
  // at once; when this returns, no job runs and none will.
  void StopLoading();
  bool IsLoading() const { return m_running.load(); }

 private:
  void Run();

  std::vector<LO_LoadObject>* m_jobs = nullptr;
  LO_Callback m_callback = nullptr;
  void* m_owner = nullptr;
  HWND m_window = nullptr;
  unsigned int m_message = 0;
  std::thread m_worker;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_running{false};
};

namespace LO_NS_FileLoader {
// Downloads the address into the file (created or truncated; never through a link),
// over HTTPS when https is true (certificates checked), else HTTP. An address without a
// scheme gets the one the flag names. False, with the file removed, on any failure:
// no answer, an HTTP status of 400 or more, a certificate that does not check out.
// SSL_CERT_FILE, when set, names the certificates to trust instead of the system's.
// The body is capped at intake::kLinkFileMaxBytes (maxBytes in the second form); the
// transfer ends at once when the calling thread's cancel scope (the loader's stop, see
// <intake/HttpGet.h>) or the program's close asks for it.
bool DownloadLinkFile(bool https, const std::string& address, const std::string& file);
bool DownloadLinkFile(bool https, const std::string& address, const std::string& file, long long maxBytes);
// The text of the last failure of DownloadLinkFile on this thread.
std::string GetLastDownloadError();
}  // namespace LO_NS_FileLoader
