// CWinThread and CWinApp: a thread with a message loop and the application object.
//
// Run is the real loop: while the queue is empty OnIdle is called with a growing count
// (count 0 sends WM_IDLEUPDATECMDUI through the main window and its descendants, so
// control bars and frames update their commands; count 1 frees temporary objects);
// then each message goes through PumpMessage: GetMessage, PreTranslateMessage (the
// window tree from the message's window up to the main window, then the main window for
// modeless windows), TranslateMessage and DispatchMessage. WM_QUIT ends Run with
// ExitInstance's answer.
#pragma once

#include <mfcui/CWnd.h>

#include <condition_variable>
#include <list>
#include <mutex>

class CDocTemplate;
class CDocument;

using AFX_THREADPROC = UINT (*)(LPVOID);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  CWinThread();
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;  // the thread's own identity while it runs
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};

  // Starts the thread (the user-interface form runs InitInstance and Run on it) and
  // answers once its message queue exists, so that messages can be posted to it at
  // once; with CREATE_SUSPENDED it then waits for ResumeThread.
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, void* lpSecurityAttrs = nullptr);
  DWORD ResumeThread();
  DWORD SuspendThread() { return 0; }
  int GetThreadPriority() { return m_nPriority; }
  BOOL SetThreadPriority(int nPriority) { m_nPriority = nPriority; return TRUE; }
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

  virtual CWnd* GetMainWnd();
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  // Dispatches a message posted to the thread (no window) through the message map.
  BOOL DispatchThreadMessageEx(MSG* msg);
  virtual void Delete();

  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

 protected:
  int m_nPriority = 0;
  POINT m_ptCursorLast{-1, -1};
  UINT m_nMsgLast = 0;

 private:
  static DWORD ThreadMain(LPVOID self);
  struct StartGate;
  StartGate* m_startGate = nullptr;  // the creator waits on it until the queue exists
  std::mutex m_startLock;
  std::condition_variable m_startChanged;
  bool m_held = false;  // started with CREATE_SUSPENDED and not resumed yet
};

// The program's command line as the application reads it: a file to open or print and
// the framework's flags (given with '-' or '/').
class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
  ~CCommandLineInfo() override = default;

  // One parameter (a flag without its '-' or '/'); bLast for the last one.
  virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;

 protected:
  void ParseParamFlag(const char* pszParam);
  void ParseParamNotFlag(const char* pszParam);
  void ParseLast(BOOL bLast);
};

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

 public:
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszExeName = nullptr;
  LPCSTR m_pszRegistryKey = nullptr;
  LPCSTR m_pszProfileName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;

  virtual BOOL InitApplication();
  BOOL InitInstance() override;
  int ExitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG lCount) override;

  // Document templates (single-document interface).
  void AddDocTemplate(CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
  afx_msg void OnFileNew();
  // Asks for a file with the open dialog (owned by the main window) and opens it as the
  // document; nothing when the dialog is cancelled.
  afx_msg void OnFileOpen();

  // The program's printer: DEVMODE and DEVNAMES blocks (null: the default printer).
  // SelectPrinter takes the blocks over and frees the old ones when asked.
  void SelectPrinter(HANDLE hDevNames, HANDLE hDevMode, BOOL bFreeOld = TRUE);
  HGLOBAL m_hDevMode = nullptr;
  HGLOBAL m_hDevNames = nullptr;

  // Reads the program's arguments (those after the program's name) into rCmdInfo.
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  // The same for a given list of arguments (the program's name excluded).
  static void ParseCommandLine(CCommandLineInfo& rCmdInfo, int argc, const char* const* argv);
  // Runs what the command line asks: a new document, opening the file, or nothing.
  // FALSE when it cannot (the file does not open, or printing is asked).
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

  HCURSOR LoadCursor(LPCSTR lpszResourceName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;
  HICON LoadIcon(LPCSTR lpszResourceName) const;
  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadStandardIcon(LPCSTR lpszIconName) const;

  // Settings of the application under HKEY_CURRENT_USER\Software\<key>\<app>.
  void SetRegistryKey(LPCSTR lpszRegistryKey);
  UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
  CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);

  DECLARE_MESSAGE_MAP()

 private:
  std::list<CDocTemplate*> m_templates;
  CString m_registryKey;
  CString m_appName;
};

// The application object (the one CWinApp of the process) and its main window.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The CWinThread running on the calling thread (the application on its own thread).
CWinThread* AfxGetThread();
// Pumps one message of the calling thread through its CWinThread (or straight through
// when there is none); FALSE after WM_QUIT.
BOOL AfxPumpMessage();
// Runs the application: InitInstance, then Run (ExitInstance when InitInstance fails).
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// Worker threads (a function) and user-interface threads (a CWinThread class).
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = 0, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, void* lpSecurityAttrs = nullptr);
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = 0, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, void* lpSecurityAttrs = nullptr);
