// The settings database's start on a thread of its own.
#include <settings/SettingsStart.h>

#include <settings/DatabaseSchema.h>
#include <settings/DbAccess.h>

#include <win32/diagnostics.h>
#include <win32/handles.h>
#include <win32/messagebox.h>
#include <win32/sync.h>

#include <utility>

CSettingsStart::~CSettingsStart() {
  if (m_thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_boxes == 0) m_boxes = 2;  // nobody handles a box any more
    }
    m_boxesAllowed.notify_all();
    m_thread.join();
  }
  if (m_handlerInstalled) KxSetMessageBoxHandler(*m_previous);
  if (m_readable) ::CloseHandle(m_readable);
  if (m_done) ::CloseHandle(m_done);
}

void CSettingsStart::Begin(nVARNBaseEmbedded::CVARNDbEmbedded& db, const std::string& dataFolder,
                           const std::string& language, const std::string& database) {
  if (m_begun) return;
  m_begun = true;
  m_readable = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  m_done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The start's boxes go through this object first, which holds them until they can be
  // shown; the handler before (the window layer's, or a test's) shows them.
  m_previous = std::make_shared<KxMessageBoxHandler>();
  *m_previous = KxSetMessageBoxHandler([this, previous = m_previous](HWND owner, LPCSTR text, LPCSTR caption,
                                                                      UINT type) {
    if (std::this_thread::get_id() == m_threadId.load()) return Box(owner, text, caption, type);
    if (*previous) return (*previous)(owner, text, caption, type);
    return Box(owner, text, caption, type);
  });
  m_handlerInstalled = true;
  m_fresh = !nVARNBaseEmbedded::CVARNDbEmbedded::HoldsDatabase(dataFolder.c_str(), database.c_str());
  std::lock_guard<std::mutex> lock(m_mutex);  // m_threadId is set before the thread runs
  m_thread = std::thread([this, &db, dataFolder, language, database] { Run(db, dataFolder, language, database); });
  m_threadId.store(m_thread.get_id());
  if (m_fresh) settings::HoldStatementsOfOtherThreads(m_thread.get_id(), &AnswerOfANewBase);
}

void CSettingsStart::Run(nVARNBaseEmbedded::CVARNDbEmbedded& db, std::string dataFolder, std::string language,
                         std::string database) {
  { std::lock_guard<std::mutex> lock(m_mutex); }
  db.o_InitDataBaseDir(dataFolder.c_str(), language.c_str());
  const bool connected = db.o_bConnexion(database.c_str(), "", "", "", 3306, 0, 50, "", 0) == 1;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connected = connected;
    m_failed = !connected;
    if (!connected) m_error = db.o_strGetLastError();
  }
  if (connected) {
    SetSettingsDatabase(&db);
    // A base made at this start is written whole with the server's syncs held back, then
    // brought to the disk before the mark of its creation goes: it can be read from the
    // moment its syncs are restored, and other threads' writes wait for the mark to go.
    bool held = false;
    auto before = nVARNBaseEmbedded::CVARNDbEmbedded::SetSyncsRestoredHook([this, &held] {
      if (std::this_thread::get_id() != m_threadId.load() || held) return;
      settings::HoldWritesOfOtherThreads(true);
      held = true;
      settings::ReleaseStatementsOfOtherThreads();
      ::SetEvent(m_readable);
    });
    UpdateDatabase();
    nVARNBaseEmbedded::CVARNDbEmbedded::SetSyncsRestoredHook(std::move(before));
    if (held) settings::HoldWritesOfOtherThreads(false);
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    settings::ReleaseStatementsOfOtherThreads(m_connected ? "" : m_error);
  }
  ::SetEvent(m_readable);
  ::SetEvent(m_done);
}

int CSettingsStart::Box(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // The other threads' statements held for a new base go on: the thread that shows the box
  // may be waiting in one of them.
  settings::ReleaseStatementsOfOtherThreads();
  int boxes = 1;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_boxesAllowed.wait(lock, [this] { return m_boxes != 0; });
    boxes = m_boxes;
  }
  const KxMessageBoxHandler& previous = *m_previous;
  if (boxes == 2 || !previous) {
    KxDiagnostic("%s: %s\n", caption ? caption : "Error", text ? text : "");
    return KxMessageBoxDefaultAnswer(type);
  }
  return previous(owner, text, caption, type);
}

void CSettingsStart::ShowBoxes() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_boxes == 0) m_boxes = 1;
  }
  m_boxesAllowed.notify_all();
}

void CSettingsStart::WaitFor(HANDLE event) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_boxes == 0) m_boxes = 2;
  }
  m_boxesAllowed.notify_all();
  // The boxes of the start's thread are messages sent to this thread: handled while it waits.
  DWORD woke = WAIT_TIMEOUT;
  do woke = ::MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, 0);
  while (woke != WAIT_OBJECT_0 && woke != WAIT_FAILED);
  if (woke == WAIT_FAILED) ::WaitForSingleObject(event, INFINITE);
}

bool CSettingsStart::Wait(std::string* error) {
  if (!m_begun) {
    if (error) *error = "The settings database was not started";
    return false;
  }
  WaitFor(m_readable);
  std::lock_guard<std::mutex> lock(m_mutex);
  if (error) *error = m_error;
  return m_connected;
}

bool CSettingsStart::HasFailed() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_failed;
}

void CSettingsStart::Finish() {
  if (!m_begun) return;
  if (m_thread.joinable()) {
    WaitFor(m_done);
    m_thread.join();
  }
  if (m_handlerInstalled) {
    KxSetMessageBoxHandler(*m_previous);
    m_handlerInstalled = false;
  }
}
