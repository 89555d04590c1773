#include <intake/LO_Loader.h>

#include <intake/HttpGet.h>
#include <win32/messages.h>

LO_LoadObject::LO_LoadObject(LO_JobFunction function, void* object, HWND window,
                             unsigned int message, unsigned int index, long extra)
    : m_function(function), m_object(object), m_window(window), m_message(message),
      m_index(index), m_extra(extra) {}

LO_Loader::~LO_Loader() {
  StopLoading();
  delete m_jobs;
}

bool LO_Loader::StartLoading(std::vector<LO_LoadObject>* jobs, LO_Callback callback, void* owner,
                             HWND window, unsigned int message) {
  if (!jobs) return false;
  if (m_worker.joinable()) {
    if (m_running.load()) {
      delete jobs;  // the list is the loader's in every case: a refused one is dropped
      return false;
    }
    m_worker.join();  // a finished run: its thread is collected before a new one starts
  }
  delete m_jobs;
  m_jobs = jobs;
  m_callback = callback;
  m_owner = owner;
  m_window = window;
  m_message = message;
  m_stop.store(false);
  m_running.store(true);
  m_worker = std::thread(&LO_Loader::Run, this);
  return true;
}

void LO_Loader::StopLoading() {
  m_stop.store(true);
  if (m_worker.joinable()) m_worker.join();
  m_running.store(false);
}

void LO_Loader::Run() {
  // Every download of a job stops as soon as the loader is asked to stop.
  intake::ScopedCancel cancel([this] { return m_stop.load(); });
  long failed = 0;
  for (const LO_LoadObject& job : *m_jobs) {
    if (m_stop.load()) break;
    bool ok = job.GetFunction() && job.GetFunction()(job.GetJobObject());
    if (!ok) ++failed;
    if (ok && m_callback) m_callback(m_owner, job.GetJobObject());
    if (job.GetJobWindow() && job.GetJobMessage() != 0) {
      PostMessageA(job.GetJobWindow(), job.GetJobMessage(), static_cast<WPARAM>(job.GetIndex()),
                   static_cast<LPARAM>(job.GetExtra()));
    }
  }
  if (!m_stop.load() && m_window && m_message != 0) {
    PostMessageA(m_window, m_message, 0, static_cast<LPARAM>(failed));
  }
  m_running.store(false);
}
