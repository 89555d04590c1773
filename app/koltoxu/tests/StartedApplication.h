// The application object of a test program, started once per process as the program starts
// it but in folders of its own below one temporary folder (program, data, registry, runtime
// and data homes; its settings database in the process's database folder), with the options of the start (a toolbar document in place of the
// program's toolbar file, registry values, stored preferences, the user's language); message
// boxes are recorded and answered OK; after the last test the frame closes and the
// application shuts down, as when its window closes. A program registers it once:
//   CVARNViewerApp g_app;
//   koltoxutest::StartedApplication* const g_application = koltoxutest::StartedApplication::Register(g_app, "kx-...");
#pragma once

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>

#include <settings/DatabaseSchema.h>
#include <settings/DbAccess.h>

#include <testsupport/ProcessDatabase.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>
#include <win32/registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace koltoxutest {

struct ApplicationStart {
  // Copied in place of the program's toolbar file (program/Config/ToolbarDiffusion.xml).
  std::string toolbarDocument;
  // DWORD values written under the program's registry key.
  std::map<std::string, DWORD> registryDwords;
  // Preference columns (column, stored text) written in the settings database.
  std::vector<std::pair<std::string, std::string>> preferences;
  // The user's language name ("Francais") stored in the preferences.
  const char* language = nullptr;
};

class StartedApplication : public ::testing::Environment {
 public:
  static StartedApplication* Register(CVARNViewerApp& app, const char* folder) {
    return static_cast<StartedApplication*>(::testing::AddGlobalTestEnvironment(new StartedApplication(app, folder)));
  }

  // The temporary folder of the start (made on first use).
  kxtest::TempDir& Folder() {
    if (!m_dir) m_dir = std::make_unique<kxtest::TempDir>(m_folder.c_str());
    return *m_dir;
  }

  // Starts the application (the caller does so once per process); answers its frame.
  CMainFrame* Start(const ApplicationStart& start) {
    namespace fs = std::filesystem;
    kxtest::TempDir& dir = Folder();
    for (const char* f : {"program/Config", "data", "registry", "runtime", "xdg"}) fs::create_directories(dir.File(f));
    if (!start.toolbarDocument.empty())
      fs::copy_file(start.toolbarDocument, dir.File("program/Config/ToolbarDiffusion.xml"));
    ::chmod(dir.File("runtime").c_str(), 0700);
    ::setenv("KX_REGISTRY_DIR", dir.File("registry").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.File("runtime").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.File("xdg").c_str(), 1);
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks\\VARNViewer", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    const auto text = [&](const char* name, const std::string& value) {
      RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
    };
    text("Exe Path", dir.File("program"));
    text("ProgramData", dir.File("data"));
    text("DictionariesPath", KX_LANGUAGES_DIR);
    // The process's one settings database server, which other fixtures of the program also use.
    text("Embedded DB datadir", kxtest::ProcessDatabaseFolder());
    for (const auto& [name, value] : start.registryDwords)
      RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    KxSetMessageBoxHandler([](HWND, LPCSTR text, LPCSTR, UINT) {
      std::lock_guard<std::mutex> lock(BoxesLock());
      Boxes().push_back(text ? text : "");
      return IDOK;
    });
    if (start.language || !start.preferences.empty()) {
      // The settings database made beforehand, with the user's language and preferences.
      nVARNBaseEmbedded::CVARNDbEmbedded db;
      db.o_InitDataBaseDir(kxtest::ProcessDatabaseFolder().c_str(), "");
      EXPECT_EQ(db.o_bConnexion("VARNViewer", "", "", "", 3306, 0, 50, "", 0), 1);
      SetSettingsDatabase(&db);
      UpdateDatabase();
      if (start.language) settings::Execute("UPDATE preferences SET Language = ?", {std::string(start.language)});
      for (const auto& [column, value] : start.preferences)
        settings::Execute(("UPDATE preferences SET " + column + " = ?").c_str(), {value});
      SetSettingsDatabase(nullptr);
    }
    EXPECT_TRUE(m_app.InitInstance());
    m_started = true;
    kxtest::PumpMessages();
    return m_app.GetMainFrame();
  }

  // The texts of the message boxes asked since the last call.
  static std::vector<std::string> TakeMessageBoxes() {
    std::lock_guard<std::mutex> lock(BoxesLock());
    std::vector<std::string> boxes;
    boxes.swap(Boxes());
    return boxes;
  }

  void TearDown() override {
    if (!m_started) return;
    if (CMainFrame* frame = m_app.GetMainFrame(); frame && frame->m_hWnd) frame->SendMessage(WM_CLOSE, 0, 0);
    kxtest::PumpMessages();
    m_app.ExitInstance();
  }

 private:
  StartedApplication(CVARNViewerApp& app, const char* folder) : m_app(app), m_folder(folder) {}
  static std::mutex& BoxesLock() {
    static std::mutex lock;
    return lock;
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }

  CVARNViewerApp& m_app;
  std::string m_folder;
  std::unique_ptr<kxtest::TempDir> m_dir;
  bool m_started = false;
};

}  // namespace koltoxutest
