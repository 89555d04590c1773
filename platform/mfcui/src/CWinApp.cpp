/*
 * Runs the message loops of the application and its threads, and serves the application's document
 * templates, registry settings and command line. AfxWinMain takes the registered application
 * object through InitApplication, InitInstance and Run. AfxBeginThread starts a thread object
 * whose ThreadMain calls either a plain function or InitInstance and Run. The loop in
 * CWinThread::Run alternates OnIdle with PumpMessage, which offers a message to
 * PreTranslateMessage before dispatching it. The parts find each other through one process-wide
 * application pointer and one thread object pointer per thread.
 */
#include <mfcui/CDocument.h>
#include <mfcui/CFrameWnd.h>
#include <mfcui/CWinApp.h>

#include "MfcInternal.h"

#include <mfc/ModuleState.h>
#include <user/commdlg.h>
#include <win32/registry.h>
#include <win32/sync.h>
#include <win32/handles.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>
#include <cstring>
#include <mutex>

namespace {
// Set by the first CWinApp constructed and cleared by that same object's destructor, both by
// compare-and-exchange, so a second application object neither replaces nor clears it.
std::atomic<CWinApp*> theApp{nullptr};
// Set by ThreadMain while the thread's code runs. It stays null on a thread not started by
// CWinThread::CreateThread, so AfxGetThread then tries the application object.
thread_local CWinThread* currentThread = nullptr;
}  // namespace

CWinApp* AfxGetApp() { return theApp.load(); }

// Answers null on a thread that has no object of its own, and the functions below each have a
// fallback for that.
CWinThread* AfxGetThread() {
  if (currentThread) return currentThread;
  CWinApp* app = AfxGetApp();
  // The application object belongs to the thread that runs it.
  return app && app->m_nThreadID == ::GetCurrentThreadId() ? app : nullptr;
}

// A thread with an object gets that object's answer, even a null one. Only a thread without an
// object gets the application's main window.
CWnd* AfxGetMainWnd() {
  CWinThread* thread = AfxGetThread();
  if (thread) return thread->GetMainWnd();
  CWinApp* app = AfxGetApp();
  return app ? app->m_pMainWnd : nullptr;
}

// Without a thread object there is no main window to stop at, so the walk goes on to the last
// parent.
BOOL AfxPreTranslateMessage(MSG* pMsg) {
  if (CWinThread* thread = AfxGetThread()) return thread->PreTranslateMessage(pMsg);
  return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL AfxPumpMessage() {
  if (CWinThread* thread = AfxGetThread()) return thread->PumpMessage();
  MSG msg;
  // GetMessageA answers zero for WM_QUIT, and FALSE then tells the caller's loop to end. A message
  // consumed by pre-translation still counts as pumped.
  if (!::GetMessageA(&msg, nullptr, 0, 0)) return FALSE;
  if (!AfxPreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return TRUE;
}

// ---- CWinThread ---------------------------------------------------------------------------

struct CWinThread::StartGate {
  std::mutex lock;
  std::condition_variable changed;
  // Keeps a wake-up from being lost: when the new thread signals before the creator waits, the
  // creator finds this true and does not block.
  bool ready = false;
};

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

// Closing the handle does not stop the thread. For a self-deleting object this runs on the thread
// itself, from the Delete call in ThreadMain.
CWinThread::~CWinThread() {
  if (m_hThread) ::CloseHandle(m_hThread);
  if (currentThread == this) currentThread = nullptr;
}

// Runs on the new thread: publishes the object, makes the queue, releases the creator, waits while
// held, then runs the code. The exit code is the thread function's, or ExitInstance's when
// InitInstance fails, or else Run's.
DWORD CWinThread::ThreadMain(LPVOID self) {
  auto* thread = static_cast<CWinThread*>(self);
  currentThread = thread;
  // Must come before the gate opens, because the creator may post to this thread as soon as
  // CreateThread returns, and a post to a thread without a queue fails.
  KxEnsureMessageQueue();
  {
    // The creator goes on once the queue exists; the gate is its own (not touched after).
    StartGate* gate = thread->m_startGate;
    std::lock_guard<std::mutex> lock(gate->lock);
    gate->ready = true;
    // Notified with the lock held: the gate lives on the creator's stack, and the creator cannot
    // leave its wait before the lock is released.
    gate->changed.notify_all();
  }
  {
    // A thread created suspended waits for ResumeThread (its object lives meanwhile).
    std::unique_lock<std::mutex> lock(thread->m_startLock);
    // The predicate makes an earlier ResumeThread count: m_held is then already false and the wait
    // ends at once.
    thread->m_startChanged.wait(lock, [thread] { return !thread->m_held; });
  }
  DWORD code;
  if (thread->m_pfnThreadProc) {
    code = thread->m_pfnThreadProc(thread->m_pThreadParams);
  } else if (!thread->InitInstance()) {
    code = static_cast<DWORD>(thread->ExitInstance());
  } else {
    code = static_cast<DWORD>(thread->Run());
  }
  // Cleared here for objects that outlive the thread too. The exit code is in a local, so it can
  // still be returned after Delete has destroyed the object.
  currentThread = nullptr;
  thread->Delete();
  return code;
}

// An object that already has a handle is refused. After a failure the caller still owns the
// object; after success a self-deleting object belongs to its thread.
BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, void*) {
  if (m_hThread) return FALSE;
  DWORD id = 0;
  // The thread may end (and delete this object) at once: the handle and id are set
  // before it runs by starting it suspended.
  m_hThread = ::CreateThread(nullptr, nStackSize, &CWinThread::ThreadMain, this, CREATE_SUSPENDED, &id);
  if (!m_hThread) return FALSE;
  m_nThreadID = id;
  // Zero is THREAD_PRIORITY_NORMAL, which a new thread has anyway, so only other values need the
  // call.
  if (m_nPriority) ::SetThreadPriority(m_hThread, m_nPriority);
  // The caller's CREATE_SUSPENDED becomes a wait inside ThreadMain, because the system thread has
  // to run far enough to make its queue. It must be set before the thread is resumed, since the
  // thread reads it.
  m_held = (dwCreateFlags & CREATE_SUSPENDED) != 0;
  StartGate gate;
  m_startGate = &gate;
  ::ResumeThread(m_hThread);
  // Only the gate is touched after the start: a thread not held may already have ended
  // and deleted this object.
  std::unique_lock<std::mutex> lock(gate.lock);
  gate.changed.wait(lock, [&gate] { return gate.ready; });
  return TRUE;
}

// For a held thread this ends the wait in ThreadMain and answers 1, the count the system gives for
// a thread suspended once. Otherwise the system call does the work.
DWORD CWinThread::ResumeThread() {
  {
    std::lock_guard<std::mutex> lock(m_startLock);
    if (m_held) {
      m_held = false;
      m_startChanged.notify_all();
      return 1;
    }
  }
  return ::ResumeThread(m_hThread);
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
}

// With m_bAutoDelete set the object is gone on return, so the caller must not touch it again.
void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

// The active window goes before the main window, so the answer can change while m_pMainWnd stays
// the same.
CWnd* CWinThread::GetMainWnd() {
  if (m_pActiveWnd) return m_pActiveWnd;
  return m_pMainWnd;
}

// FALSE sends a thread without a function or an override straight to ExitInstance; its message
// loop never starts.
BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() {
  // The main window is gone: its object is no longer the thread's.
  if (m_pMainWnd && !::IsWindow(m_pMainWnd->m_hWnd)) m_pMainWnd = nullptr;
  // After WM_QUIT the last message is still in m_msgCur, and its wParam is the code given to
  // PostQuitMessage.
  return static_cast<int>(m_msgCur.wParam);
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  // A mouse move to the same place, a paint or the caret's timer do not end idle time.
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    // After a WM_MOUSEMOVE at (10,10), a second one there gives FALSE and one at (11,10) gives
    // TRUE. The message number is compared as well, so a change from client to non-client moves
    // counts even at the same point.
    if (m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y && pMsg->message == m_nMsgLast) return FALSE;
    m_ptCursorLast = pMsg->pt;
    m_nMsgLast = pMsg->message;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118 /* WM_SYSTIMER */;
}

// Uses the member m_msgCur because Run passes it to IsIdleMessage after the dispatch and
// ExitInstance reads the exit code from it.
BOOL CWinThread::PumpMessage() {
  if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageA(&m_msgCur);
  }
  return TRUE;
}

// A message with an entry in the map counts as handled whatever its handler answers; FALSE means
// there is no entry.
BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg) {
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), pMsg->message, 0, 0);
  if (!e) return FALSE;
  AFX_MSGCALL call;
  call.message = pMsg->message;
  call.wParam = pMsg->wParam;
  call.lParam = pMsg->lParam;
  e->pfn(this, call);
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  // Messages to the thread itself go to its message map.
  if (!pMsg->hwnd && DispatchThreadMessageEx(pMsg)) return TRUE;
  CWnd* pMainWnd = AfxGetMainWnd();
  // The walk includes the main window when it reaches it, so the main window's PreTranslateMessage
  // has run for its own children by now.
  if (CWnd::WalkPreTranslateTree(AfxGetSafeHwnd(pMainWnd), pMsg)) return TRUE;
  // Modeless windows outside the main window get its accelerators last.
  if (pMainWnd && pMainWnd->m_hWnd && pMsg->hwnd) {
    CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd);
    if (pWnd->GetTopLevelParent() != pMainWnd) return pMainWnd->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

namespace {

// The visible frame windows of the calling thread that stand on their own (top-level, not
// the main window), each of which gets the idle update as the main window does.
BOOL CollectOtherFrame(HWND hwnd, LPARAM data) {
  auto* frames = reinterpret_cast<std::vector<CFrameWnd*>*>(data);
  // The permanent lookup makes no wrapper objects, so windows without an object of their own are
  // passed over.
  if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hwnd)))
    if (frame != AfxGetMainWnd() && ::IsWindowVisible(hwnd)) frames->push_back(frame);
  return TRUE;
}

}  // namespace

// Works in two rounds: count 0 updates the command state and answers TRUE to be called again,
// count 1 frees the temporary objects and answers FALSE, which ends the idle time.
BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWnd* pMainWnd = m_pMainWnd;
    if (pMainWnd && pMainWnd->m_hWnd && pMainWnd->IsWindowVisible()) {
      // The window itself is updated separately, because SendMessageToDescendants leaves out the
      // window it starts from.
      AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
    // Every other frame of the thread too (a second top-level frame's toolbar and status
    // bar show their commands' state as the main window's do); a frame that an update
    // destroys is not updated any further.
    std::vector<CFrameWnd*> frames;
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectOtherFrame, reinterpret_cast<LPARAM>(&frames));
    for (CFrameWnd* frame : frames) {
      HWND hwnd = frame->m_hWnd;
      if (!hwnd || !::IsWindow(hwnd) || CWnd::FromHandlePermanent(hwnd) != frame) continue;
      AfxCallWndProc(frame, hwnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      if (::IsWindow(hwnd) && CWnd::FromHandlePermanent(hwnd) == frame)
        frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
  } else {
    // Temporary objects made by FromHandle during the last messages.
    CWnd::DeleteTempMap();
    // Pointers that FromHandle gave for temporary objects end here, so code must not keep them
    // beyond the current message.
    CMenu::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
  }
  return lCount < 1;
}

// Does idle work while the queue is empty, then pumps until it is empty again. PM_NOREMOVE leaves
// the message for PumpMessage. Once idle is false, GetMessageA inside PumpMessage blocks, so the
// loop does not spin.
int CWinThread::Run() {
  bool idle = true;
  LONG idleCount = 0;
  MSG msg;
  for (;;) {
    while (idle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) idle = false;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      // Without this test, a paint caused by an idle update could start the next idle round by
      // itself.
      if (IsIdleMessage(&m_msgCur)) {
        idle = true;
        idleCount = 0;
      }
    } while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
}

// With m_bAutoDelete set, a thread that is not held may have ended and deleted its object before
// the caller gets the pointer. A caller that needs the object starts it suspended and sets it up
// before ResumeThread.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, void* lpSecurityAttrs) {
  auto* thread = new CWinThread(pfnThreadProc, pParam);
  thread->SetThreadPriority(nPriority);
  if (!thread->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) {
    delete thread;
    return nullptr;
  }
  return thread;
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           void* lpSecurityAttrs) {
  CObject* object = pThreadClass ? pThreadClass->CreateObject() : nullptr;
  auto* thread = dynamic_cast<CWinThread*>(object);
  // Covers both no object and an object of another class; delete does nothing on null.
  if (!thread) {
    delete object;
    return nullptr;
  }
  thread->SetThreadPriority(nPriority);
  if (!thread->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) {
    delete thread;
    return nullptr;
  }
  return thread;
}

// ---- CWinApp --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName) {
  // A given name also becomes the framework's global one; without a name the object takes over the
  // global one.
  if (lpszAppName) {
    m_appName = lpszAppName;
    m_pszAppName = m_appName;
    AfxSetAppName(lpszAppName);
  } else {
    m_appName = AfxGetAppName();
    m_pszAppName = m_appName;
  }
  m_bAutoDelete = FALSE;
  m_hInstance = AfxGetInstanceHandle();
  // AfxGetThread compares this id with the calling thread's. AfxWinMain and Run set it again for
  // the thread that really runs the application.
  m_nThreadID = ::GetCurrentThreadId();
  CWinApp* expected = nullptr;
  theApp.compare_exchange_strong(expected, this);
}

CWinApp::~CWinApp() {
  // The application owns the templates given to AddDocTemplate, so they must come from new and not
  // be deleted elsewhere.
  for (CDocTemplate* t : m_templates) delete t;
  m_templates.clear();
  SelectPrinter(nullptr, nullptr, TRUE);
  CWinApp* self = this;
  theApp.compare_exchange_strong(self, nullptr);
}

BOOL CWinApp::InitApplication() { return TRUE; }

// The handles kept here are freed by a later call with bFreeOld or by the destructor. A handle
// that is passed in again is not freed, since the member goes on using it.
void CWinApp::SelectPrinter(HANDLE hDevNames, HANDLE hDevMode, BOOL bFreeOld) {
  if (bFreeOld) {
    if (m_hDevNames && m_hDevNames != hDevNames) GlobalFree(m_hDevNames);
    if (m_hDevMode && m_hDevMode != hDevMode) GlobalFree(m_hDevMode);
  }
  m_hDevNames = static_cast<HGLOBAL>(hDevNames);
  m_hDevMode = static_cast<HGLOBAL>(hDevMode);
}
BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() {
  const int code = CWinThread::ExitInstance();
  return code;
}

// When InitInstance succeeds but leaves no main window, the program ends at once with
// ExitInstance's code.
int CWinApp::Run() {
  m_nThreadID = ::GetCurrentThreadId();
  KxEnsureMessageQueue();
  if (!m_pMainWnd) {
    // Without a main window the loop would never end: nothing to run.
    return ExitInstance();
  }
  return CWinThread::Run();
}

// The base's answer is dropped: the first round always asks for another and later rounds always
// end the idle time.
BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWinThread::OnIdle(lCount);
    return TRUE;
  }
  CWinThread::OnIdle(lCount);
  return FALSE;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) { m_templates.push_back(pTemplate); }

// A position is the template's index counted from 1 and cast to a pointer, which leaves null free
// to mean the end.
POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// With two templates, position 1 gives the first and moves pos to 2; position 2 gives the second
// and sets pos to null. A position out of range gives null and also ends the caller's loop.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
  auto index = reinterpret_cast<uintptr_t>(pos);
  if (index == 0 || index > m_templates.size()) {
    pos = nullptr;
    return nullptr;
  }
  auto it = m_templates.begin();
  std::advance(it, static_cast<long>(index - 1));
  pos = index < m_templates.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
  return *it;
}

// The first template added opens the file, whatever its extension; without templates the answer is
// null.
CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName) {
  if (m_templates.empty()) return nullptr;
  return m_templates.front()->OpenDocumentFile(lpszFileName, TRUE);
}

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr, TRUE);
}

void CWinApp::OnFileOpen() {
  // Zeroed because GetOpenFileNameA reads the buffer as the initial file name, and an empty one
  // means none.
  std::vector<char> file(4096, '\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  ofn.lpstrFilter = "All Files (*.*)\0*\0\0";
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER;
  if (GetOpenFileNameA(&ofn)) OpenDocumentFile(file.data());
}

// The application's own cursors and icons come from the resource module; the null module in the
// standard variants selects the system's predefined ones.
HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const { return ::LoadCursorA(AfxGetResourceHandle(), lpszResourceName); }
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCEA(nIDResource)); }
HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const { return ::LoadIconA(AfxGetResourceHandle(), lpszResourceName); }
HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEA(nIDResource)); }
HICON CWinApp::LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
  m_registryKey = lpszRegistryKey ? lpszRegistryKey : "";
  m_pszRegistryKey = m_registryKey;
}

namespace {
// Key "MyKey", application "MyApp" and section "View" give Software\MyKey\MyApp\View. A null or
// empty section gives the application's own key.
CString SectionPath(const CString& key, const CString& app, LPCSTR section) {
  CString path = "Software\\";
  path += key;
  path += "\\";
  path += app;
  if (section && *section) {
    path += "\\";
    path += section;
  }
  return path;
}
}  // namespace

// The default is returned when the key or the entry is missing, when the type is not REG_DWORD, or
// when the data does not fit four bytes. A default of -1 comes back as 0xFFFFFFFF.
UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, SectionPath(m_registryKey, m_appName, lpszSection), 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return static_cast<UINT>(nDefault);
  }
  DWORD value = 0, type = 0, size = sizeof value;
  const LONG rc = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  ::RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  HKEY key = nullptr;
  // Opens the key or creates it with any missing parents, so a first write needs no preparation.
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, SectionPath(m_registryKey, m_appName, lpszSection), 0, nullptr, 0,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return FALSE;
  }
  const DWORD value = static_cast<DWORD>(nValue);
  const LONG rc = ::RegSetValueExA(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  ::RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  HKEY key = nullptr;
  CString fallback(lpszDefault ? lpszDefault : "");
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, SectionPath(m_registryKey, m_appName, lpszSection), 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return fallback;
  }
  DWORD type = 0, size = 0;
  // Without a buffer the call reports only the type and the size in bytes. A type other than
  // REG_SZ leads to the default.
  LONG rc = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size);
  CString value;
  if (rc == ERROR_SUCCESS && type == REG_SZ) {
    char* buffer = value.GetBuffer(static_cast<int>(size) + 1);
    rc = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    buffer[size] = '\0';
    value.ReleaseBuffer();
  }
  ::RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_SZ ? value : fallback;
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  HKEY key = nullptr;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, SectionPath(m_registryKey, m_appName, lpszSection), 0, nullptr, 0,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return FALSE;
  }
  LONG rc;
  if (!lpszEntry) rc = ERROR_SUCCESS;
  else if (!lpszValue) rc = ::RegDeleteValueA(key, lpszEntry);
  else rc = ::RegSetValueExA(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                             static_cast<DWORD>(std::strlen(lpszValue) + 1));
  ::RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// Answers -1 when no application object has been constructed before the call.
int AfxWinMain(HINSTANCE, HINSTANCE, LPSTR lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->m_lpCmdLine = lpCmdLine;
  app->m_nCmdShow = nCmdShow;
  // Set before the Init calls, so AfxGetThread already finds the application object while they
  // run.
  app->m_nThreadID = ::GetCurrentThreadId();
  if (!app->InitApplication() || !app->InitInstance()) {
    // Destroyed first, so that ExitInstance finds the window gone and drops the pointer.
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

// ---- command line --------------------------------------------------------------------------

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
  if (bFlag) ParseParamFlag(pszParam);
  else ParseParamNotFlag(pszParam);
  ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char* pszParam) {
  // Flags arrive without their dash or slash, and unknown ones are ignored. A later command flag
  // replaces an earlier one, while Embedding and Automation set only their own members.
  const CString flag(pszParam);
  if (flag.CompareNoCase("pt") == 0) m_nShellCommand = FilePrintTo;
  else if (flag.CompareNoCase("p") == 0) m_nShellCommand = FilePrint;
  else if (flag.CompareNoCase("Register") == 0 || flag.CompareNoCase("Regserver") == 0) m_nShellCommand = AppRegister;
  else if (flag.CompareNoCase("Unregister") == 0 || flag.CompareNoCase("Unregserver") == 0) m_nShellCommand = AppUnregister;
  else if (flag.CompareNoCase("dde") == 0) m_nShellCommand = FileDDE;
  else if (flag.CompareNoCase("Embedding") == 0) m_bRunEmbedded = TRUE;
  else if (flag.CompareNoCase("Automation") == 0) m_bRunAutomated = TRUE;
}

void CCommandLineInfo::ParseParamNotFlag(const char* pszParam) {
  // The file first; after "print to", the printer, the driver and the port.
  if (m_strFileName.IsEmpty()) m_strFileName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) m_strPrinterName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty()) m_strDriverName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty()) m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
  if (!bLast) return;
  // Decided at the end, because the file may come before or after a flag: a.txt alone turns
  // FileNew into FileOpen, while /p a.txt stays FilePrint.
  if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
  m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

// With no arguments the loop does not run, so ParseLast does not either and rCmdInfo keeps its
// initial values.
void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo, int argc, const char* const* argv) {
  for (int i = 0; i < argc; ++i) {
    const char* param = argv[i];
    const BOOL flag = param[0] == '-' || param[0] == '/';
    rCmdInfo.ParseParam(flag ? param + 1 : param, flag, i == argc - 1);
  }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  // The program's own arguments, as the kernel keeps them (NUL-separated).
  std::string all;
  if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) all.append(buffer, n);
    std::fclose(f);
  }
  std::vector<std::string> args;
  // The bytes app NUL -p NUL a.txt NUL give app, -p and a.txt. Two NULs in a row give an empty
  // argument, which is kept.
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\0', start);
    args.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<const char*> argv;
  // Entry 0 is the program's own name and is left out. The pointers refer to the strings in args,
  // which must stay unchanged until parsing is done.
  for (size_t i = 1; i < args.size(); ++i) argv.push_back(args[i].c_str());
  ParseCommandLine(rCmdInfo, static_cast<int>(argv.size()), argv.data());
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      OnFileNew();
      // OnFileNew reports nothing, so success is judged by whether a main window exists
      // afterwards.
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing:
      return TRUE;
    default:
      // Printing, registration and DDE from the command line are not offered.
      return FALSE;
  }
}
