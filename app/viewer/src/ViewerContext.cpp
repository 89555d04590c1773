// The application state the viewer's series read, and the process-wide semaphores.
#include <viewer/ViewerContext.h>

#include <settings/Internationalization.h>
#include <win32/files.h>
#include <win32/handles.h>
#include <win32/sync.h>

namespace viewer {

// Built on the first call, which the language makes safe against several threads arriving
// together.
CViewerContext& CViewerContext::Get() {
  static CViewerContext context;
  return context;
}

void CViewerContext::SetCurrentServer(const std::string& address, bool ssl) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_currentServer = address;
  m_currentSSL.store(ssl);
}

// Answers a copy made under the lock, so the caller's text cannot change when SetCurrentServer
// runs.
std::string CViewerContext::GetCurrentServer() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_currentServer;
}

std::string CViewerContext::GetLanguage() const {
  CGetTextFacade* facade = m_language.load();
  return facade ? facade->GetLanguage() : std::string("EN");
}

// A limit below 1 becomes 2. An existing semaphore is returned as it is, so the count it was
// created with holds until CloseServerSemaphore.
HANDLE CViewerContext::OpenServerSemaphore(int maxDownloadThreads) {
  if (maxDownloadThreads < 1) maxDownloadThreads = 2;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_maxDownloadThreads.store(maxDownloadThreads);
  if (!m_serverSemaphore)
    m_serverSemaphore = CreateSemaphoreA(nullptr, maxDownloadThreads, maxDownloadThreads, "ServerSemaphore");
  return m_serverSemaphore;
}

HANDLE CViewerContext::GetServerSemaphore() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_serverSemaphore;
}

// Handles given out earlier are no longer valid after this, so their users must be done. Clearing
// the field lets the next open create a new semaphore.
void CViewerContext::CloseServerSemaphore() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_serverSemaphore) CloseHandle(m_serverSemaphore);
  m_serverSemaphore = nullptr;
  m_maxDownloadThreads.store(2);
}

HANDLE CViewerContext::GetCDSemaphore() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // One unit out of one: a single holder at a time.
  if (!m_cdSemaphore) m_cdSemaphore = CreateSemaphoreA(nullptr, 1, 1, nullptr);
  return m_cdSemaphore;
}

// Queues the message without waiting for it to be handled.
bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = CViewerContext::Get().GetMainWindow();
  if (!window) return false;
  return PostMessageA(window, message, wParam, lParam) != FALSE;
}

std::string MakeTempFileName() {
  char folder[MAX_PATH] = {};
  if (GetTempPathA(MAX_PATH, folder) == 0) return "";
  char name[MAX_PATH] = {};
  // With 0 as the unique number the call also creates the empty file, so the caller has a file to
  // delete, not just a name.
  if (GetTempFileNameA(folder, "vrn", 0, name) == 0) return "";
  return name;
}

}  // namespace viewer
