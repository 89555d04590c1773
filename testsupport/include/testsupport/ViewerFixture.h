// The viewer tests' environment: a settings database of their own (the remote servers the
// series read), a private configuration folder for the password key, the message boxes
// collected, and a main window on the test thread that counts the workers' messages.
#pragma once

#include <viewer/CVARNExamen.h>
#include <viewer/ViewerContext.h>

#include <settings/DatabaseSchema.h>
#include <settings/DbAccess.h>
#include <settings/ServerSettings.h>

#include <gtest/gtest.h>
#include <testsupport/Process.h>
#include <testsupport/ProcessDatabase.h>
#include <testsupport/TempDir.h>
#include <win32/messagebox.h>
#include <win32/messages.h>
#include <win32/sync.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class ViewerTest : public ::testing::Test {
 public:
  // The property rules of an application started earlier in the process are put back once
  // the test's members are gone: a document a test makes loads rules of its own in their
  // place and takes them away when it goes.
  ViewerTest() : m_previousRules(viewer::CViewerContext::Get().dicomProperties.load()) {}
  ~ViewerTest() override { viewer::CViewerContext::Get().dicomProperties.store(m_previousRules); }

  void SetUp() override {
    setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
    const std::string name = kxtest::DatabaseNameOfTest("v_");
    m_db.o_InitDataBaseDir(kxtest::ProcessDatabaseFolder().c_str(), "");
    ASSERT_EQ(m_db.o_bConnexion(name.c_str(), "", "", "", 3306, 0, 50, "", 0), 1) << m_db.o_strGetLastError();
    // What the test replaces is put back afterwards: an application started earlier in the
    // process keeps its database, message boxes, main window and context values.
    m_previousDb = SetSettingsDatabase(&m_db);
    m_previousBoxes = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_messages.push_back(text ? text : "");
      return IDOK;
    });
    UpdateDatabase();
    auto& context = viewer::CViewerContext::Get();
    m_previousContext = {context.GetMainWindow(), context.GetCurrentServer(), context.IsCurrentServerSSL(),
                         context.studyMode.load(), context.showIcons.load(), context.retryBackoffMs.load(),
                         context.maxImageRetries.load()};
    context.studyMode = false;
    context.showIcons = false;
    context.SetCurrentServer("", false);
    context.retryBackoffMs = 20;
    context.maxImageRetries = 3;
    m_window = KxCreateWindowHandle(&ViewerTest::WindowProc, this);
    context.SetMainWindow(m_window);
  }
  void TearDown() override {
    auto& context = viewer::CViewerContext::Get();
    context.SetMainWindow(m_previousContext.mainWindow);
    context.SetCurrentServer(m_previousContext.server, m_previousContext.ssl);
    context.studyMode = m_previousContext.studyMode;
    context.showIcons = m_previousContext.showIcons;
    context.retryBackoffMs = m_previousContext.retryBackoffMs;
    context.maxImageRetries = m_previousContext.maxImageRetries;
    // The cap of the server downloads is made by the first study of a process: each test
    // opens its studies afresh, under the count of its own server.
    context.CloseServerSemaphore();
    if (m_window) KxDestroyWindowHandle(m_window);
    KxSetMessageBoxHandler(m_previousBoxes);
    SetSettingsDatabase(m_previousDb);
    unsetenv("XDG_CONFIG_HOME");
  }

  // Handles the main window's messages until done() holds; false when limitMs passes
  // first (a failure, never the expected path).
  bool PumpUntil(const std::function<bool()>& done, int limitMs = 60000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      if (done()) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      KxMsgWait(QS_ALLINPUT, static_cast<DWORD>(std::min<long long>(left.count(), 200)), done);
    }
  }
  int MessageCount(UINT message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received[message];
  }
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
  }
  // A remote server row.
  void AddServer(const std::string& address, const std::string& mode, int maxThreads = 2,
                 const std::string& login = "", const std::string& password = "", bool auth = false) {
    RemoteServerSettings server;
    server.description = address;
    server.address = address;
    server.connectionMode = mode;
    server.login = login;
    server.password = password;
    server.useApacheAuth = auth;
    server.maxDownloadThreads = maxThreads;
    ASSERT_TRUE(DbInsertRemoteServer(server));
  }
  // Copies of a pydicom sample, each with its own SOP Instance UID and Instance Number
  // written by DCMTK's dcmodify.
  std::vector<std::string> MakeImages(int count, const std::string& sample = "CT_small.dcm",
                                      const std::string& prefix = "im") {
    std::vector<std::string> files;
    std::string source = kxtest::PydicomTestFiles() + "/" + sample;
    std::string bytes = kxtest::TempDir::Read(source);
    EXPECT_FALSE(bytes.empty()) << source;
    for (int i = 0; i < count; ++i) {
      std::string path = m_files.Write(prefix + std::to_string(i) + ".dcm", bytes);
      EXPECT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0008,0018)=" + Uid(i), "-m",
                                    "(0020,0013)=" + std::to_string(i + 1), path}),
                0);
      files.push_back(path);
    }
    return files;
  }
  static std::string Uid(int i) { return "1.2.826.0.1.3680043.9.7433.1." + std::to_string(i); }
  // The process's resident memory in bytes (0 when unknown): what series cost before any
  // image is downloaded.
  static long long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * 4096;
  }

  kxtest::TempDir m_config{"kx-viewer-config"};
  kxtest::TempDir m_files{"kx-viewer-files"};
  nVARNBaseEmbedded::CVARNDbEmbedded m_db;
  HWND m_window = nullptr;
  std::mutex m_mutex;
  std::vector<std::string> m_messages;
  std::map<UINT, int> m_received;
  // Called for each message the main window handles (on the test thread).
  std::function<void(UINT)> m_onMessage;

 private:
  // What SetUp replaced, put back by TearDown.
  struct ContextValues {
    HWND mainWindow = nullptr;
    std::string server;
    bool ssl = false, studyMode = false, showIcons = true;
    int retryBackoffMs = 100, maxImageRetries = 3;
  };
  nVARNBaseEmbedded::CVARNDbEmbedded* m_previousDb = nullptr;
  KxMessageBoxHandler m_previousBoxes;
  ContextValues m_previousContext;
  const CDicomProperties* m_previousRules = nullptr;

  static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    auto* self = static_cast<ViewerTest*>(KxGetWindowUserData(hwnd));
    if (self) {
      {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        ++self->m_received[message];
      }
      if (self->m_onMessage) self->m_onMessage(message);
    }
    return 0;
  }
};
