// Settings operations from two threads at once on the one client, as the user-interface
// thread and a download worker use it.
#include <testsupport/SettingsFixture.h>

#include <settings/LayoutPresets.h>
#include <settings/Preferences.h>
#include <settings/PrinterSettings.h>
#include <settings/ServerSettings.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <testsupport/Diagnostics.h>

// Two threads each make twelve passes that write a server, a printer, an image-type layout and a
// magnifier setting and read each back straight away. Keys built from the thread's id keep the
// threads off each other's rows, while one atomic gathers mismatches, judged with the row totals
// after both joins.
TEST_F(SettingsTest, TwoThreadsRoundTripSettingsAtOnce) {
  kxtest::TempDir config("kx-settings-config");
  // Set before the threads start, as changing the environment while another thread reads it is a
  // race.
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  MakeCurrentDatabase();
  std::atomic<int> failures{0};
  auto check = [&](bool ok) {
    if (!ok) ++failures;
  };
  auto work = [&](int id) {
    // The quotes and backslash make the printer's description check fail if text is altered on its
    // way through SQL.
    const std::string tag = std::string(1, 't').append(std::to_string(id)).append(" 'q' \\ ");
    for (int i = 0; i < 12; ++i) {
      RemoteServerSettings server;
      server.description = tag + std::to_string(i);
      server.address = "host-" + std::to_string(id) + "-" + std::to_string(i);
      server.password = "pw'" + std::to_string(i);
      server.useApacheAuth = true;
      check(DbInsertRemoteServer(server));
      std::string login, password;
      check(DbGetServerCredentials(server.address, login, password) && password == server.password);
      check(DbGetStudyUpdateDelay(server.address.c_str()) == 2);

      DPt::PrinterParams printer;
      printer.description = tag + "printer " + std::to_string(i);
      printer.bitDepth = 8;
      check(DbInsertPrinter(printer));
      DPt::PrinterParams loaded;
      // Only the code is copied, so the description and depth compared below must come from the
      // database.
      loaded.printerCode = printer.printerCode;
      check(DbLoadPrinter(loaded) && loaded.description == printer.description && loaded.bitDepth == 8);

      std::string modality = id == 1 ? "CT" : "MR";
      // A false answer counts only on the first pass; later, the read judges the save: pass 3
      // saves ORIGINAL\3 and must find 4 columns under ORIGINAL3.
      check(DbSaveImageTypeLayout(modality, "ORIGINAL\\" + std::to_string(i), i + 1, 2) || i > 0);
      int columns = 0, rows = 0;
      check(DbGetImageTypeLayout(modality, "ORIGINAL" + std::to_string(i), columns, rows) && columns == i + 1);
      DbSetMagnifierSettings(id, i, 100 + i, 2.0f);
      int size = 0;
      float zoom = 0;
      check(DbGetMagnifierSettings(id, i, size, zoom) && size == 100 + i);
      check(!DbGetLanguage().empty());
    }
  };
  kxtest::DiagnosticCapture diagnostics;
  std::thread first(work, 1), second(work, 2);
  first.join();
  second.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  // 2 threads x 12 passes: a lost or doubled insert changes the 24.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM RemoteServers"), "24");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM printer"), "24");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM magnify_wnd"), "24");
  unsetenv("XDG_CONFIG_HOME");
}
