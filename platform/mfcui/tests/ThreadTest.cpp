// Threads of the framework: a worker started by AfxBeginThread posts to the GUI thread's
// window and its handle is signalled when it ends; a user-interface thread runs its own
// Run loop and dispatches messages posted to it through its message map.
#include <mfcui/afxwin.h>

#include <win32/sync.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Both values lie in the WM_APP range, clear of the system's messages. The first is posted to a
// window, the second to a thread with no window, hence the two kinds of map entry below.
constexpr UINT kWorkerDone = WM_APP + 1;
constexpr UINT kCount = WM_APP + 2;

class Receiver : public CWnd {
 public:
  int received = 0;
  LPARAM last = 0;

 protected:
  // Runs in the thread that dispatches the message, the test's own, so the two plain fields need
  // no lock.
  afx_msg LRESULT OnWorkerDone(WPARAM, LPARAM lParam) {
    ++received;
    last = lParam;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Receiver, CWnd)
  ON_MESSAGE(kWorkerDone, OnWorkerDone)
END_MESSAGE_MAP()

UINT Worker(LPVOID param) {
  ::PostMessageA(static_cast<HWND>(param), kWorkerDone, 0, 1234);
  // Becomes the thread's exit code, read back through the handle below.
  return 7;
}

TEST(ThreadTest, WorkerPostsToTheGuiThreadAndItsHandleIsSignalledAtTheEnd) {
  Receiver receiver;
  ASSERT_TRUE(receiver.CreateEx(0, nullptr, "receiver", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // Started suspended so that m_bAutoDelete can be cleared before the worker runs; a quick worker
  // could otherwise end and take its object and handle with it.
  CWinThread* thread = AfxBeginThread(&Worker, receiver.m_hWnd, 0, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;  // kept to read its handle after the end
  EXPECT_NE(thread->m_nThreadID, 0u);
  thread->ResumeThread();
  // GetMessageA blocks until the worker's post arrives; the loop ends once the handler has counted
  // it, or on WM_QUIT or an error.
  MSG msg;
  while (receiver.received == 0 && ::GetMessageA(&msg, nullptr, 0, 0) > 0) ::DispatchMessageA(&msg);
  EXPECT_EQ(receiver.last, 1234);
  EXPECT_EQ(::WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(::GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, 7u);
  // With automatic deletion off, the test owns the object, and deletes it only after the last use
  // of its handle.
  delete thread;
  receiver.DestroyWindow();
}

// Atomic because the counting thread writes them while the test's thread reads them.
std::atomic<int> g_counted{0};
std::atomic<bool> g_exited{false};

class CountingThread : public CWinThread {
  DECLARE_DYNCREATE(CountingThread)

 public:
  // TRUE lets the thread go on to its Run loop; FALSE would end it at once.
  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override {
    g_exited = true;
    return CWinThread::ExitInstance();
  }

 protected:
  afx_msg void OnCount(WPARAM wParam, LPARAM) {
    // The posts carry 1, 2 and 3, so the total goes 1, 3, 6 and the third one quits.
    // PostQuitMessage ends the loop of the calling thread, and its 3 becomes the exit code through
    // the base ExitInstance.
    g_counted += static_cast<int>(wParam);
    if (g_counted >= 6) ::PostQuitMessage(3);
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CountingThread, CWinThread)
BEGIN_MESSAGE_MAP(CountingThread, CWinThread)
  ON_THREAD_MESSAGE(kCount, OnCount)
END_MESSAGE_MAP()

TEST(ThreadTest, UserInterfaceThreadDispatchesItsThreadMessages) {
  g_counted = 0;
  g_exited = false;
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CountingThread), 0, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  // The thread's queue exists when AfxBeginThread answers: posts succeed at once.
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(thread->PostThreadMessage(kCount, static_cast<WPARAM>(i), 0));
  thread->ResumeThread();
  // Fatal on a timeout, so the delete below is not reached while the thread may still be running.
  ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(g_counted.load(), 6);
  EXPECT_TRUE(g_exited.load());
  DWORD code = 0;
  ::GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 3u);
  delete thread;
}

}  // namespace

namespace {

TEST(CommandLineTest, ParametersAndFlagsSetTheShellCommand) {
  struct Case {
    std::vector<const char*> args;
    int command;
    const char* file;
    BOOL splash;
  };
  // Either '/' or '-' starts a flag, a second file name does not replace the first, and -pt takes
  // the file, printer, driver and port after it.
  const Case cases[] = {
      {{}, CCommandLineInfo::FileNew, "", TRUE},
      {{"study.dcm"}, CCommandLineInfo::FileOpen, "study.dcm", TRUE},
      {{"/p", "study.dcm"}, CCommandLineInfo::FilePrint, "study.dcm", TRUE},
      {{"-pt", "a.dcm", "Printer", "Driver", "Port"}, CCommandLineInfo::FilePrintTo, "a.dcm", TRUE},
      {{"-Embedding"}, CCommandLineInfo::FileNew, "", FALSE},
      {{"/Unregister"}, CCommandLineInfo::AppUnregister, "", TRUE},
      {{"first.dcm", "second.dcm"}, CCommandLineInfo::FileOpen, "first.dcm", TRUE},
  };
  for (const Case& c : cases) {
    // A fresh object for each row, so no flag or name carries over from the row before.
    CCommandLineInfo info;
    // The arguments hold no program name; the empty row passes a count of 0 and expects the
    // defaults.
    CWinApp::ParseCommandLine(info, static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(info.m_nShellCommand, c.command);
    EXPECT_EQ(info.m_strFileName, c.file);
    EXPECT_EQ(info.m_bShowSplash, c.splash);
  }
  CCommandLineInfo printTo;
  const char* args[] = {"-pt", "a.dcm", "Printer", "Driver", "Port"};
  CWinApp::ParseCommandLine(printTo, 5, args);
  EXPECT_EQ(printTo.m_strPrinterName, "Printer");
  EXPECT_EQ(printTo.m_strPortName, "Port");
  // A derived parser sees every parameter.
  class Collecting : public CCommandLineInfo {
   public:
    std::vector<std::string> seen;
    void ParseParam(const char* p, BOOL flag, BOOL last) override {
      // Records the call as text: "-x" arrives as "x" with the flag set, giving "flag:x", and the
      // last parameter, "file", gives "file!".
      seen.push_back(std::string(flag ? "flag:" : "") + p + (last ? "!" : ""));
      CCommandLineInfo::ParseParam(p, flag, last);
    }
  } collecting;
  const char* mixed[] = {"-x", "file"};
  CWinApp::ParseCommandLine(collecting, 2, mixed);
  EXPECT_EQ(collecting.seen, (std::vector<std::string>{"flag:x", "file!"}));
}

}  // namespace
