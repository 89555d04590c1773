// Child process of the settings tests. Modes:
//   update FOLDER [N]  brings the database up to date, prints "done", the version rows,
//                   then "changes C": the changes it made to the server's files (a file
//                   made, written, renamed or removed); with N, it kills itself (SIGKILL) at
//                   its N-th change, wherever the update is then;
//   servers FOLDER  after the update, adds remote servers one by one, printing each
//                   description once committed, until it is killed;
//   forget FOLDER   drops the version table (the record of the schema's version lost);
//   older FOLDER    makes a base of version 5 by its steps, with a remote server and a
//                   printer of two film sizes, one in colour, for an update to bring up;
//   older9 FOLDER   the same at version 9 (the printer's colour given by its bits, the
//                   server reached over plain HTTP), with the user's left-click mode 'pan'
//                   and font size 17;
//   choices FOLDER  prints the left-click mode and the font size ("pan|17"), then each
//                   server's description and connection mode;
//   printers FOLDER prints the remote servers' descriptions, then each printer's
//                   description and whether it supports 8, 12 and 24 bits;
//   write FOLDER    after the update, stores the image layout 4 x 3 and a preference (3D
//                   on the control screen), then prints for each what the write answered
//                   and what the base holds: "layout 1: 4 in 1 rows", "preference 1: YES in
//                   1 rows";
//   check FOLDER    prints the version rows, then each server's description and whether
//                   its password reads back;
//   grids FOLDER    prints the film grids (rows x columns) in the order of their codes;
//   site FOLDER V   makes a base of version V (1 to the current one) by its steps, with a
//                   site's settings in it (servers, a store, a gateway, a colour printer of
//                   two film sizes and grids, a printer without sizes, the user's
//                   preferences and last layout, and what the versions up to V add);
//   version1 FOLDER makes the version-1 base alone (no update);
//   dump FOLDER     prints the base whole: the version rows, then each table's definition
//                   and rows, then the files of the database's folder;
//   updatedump FOLDER  brings the database up to date (printing its messages, "done"),
//                   then prints the dump.
// With KX_KILL_AT_CHANGE=N in its environment the child kills itself just before its N-th
// change of a file (change_points.c); "changes C" at the end of a run gives their count.
#include <settings/DatabaseSchema.h>
#include <settings/DbAccess.h>
#include <settings/LayoutPresets.h>
#include <settings/Preferences.h>
#include <settings/ServerSettings.h>

#include <win32/messagebox.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

extern "C" long KxChangePoints(void);

namespace {

// A base of `version` holding a site's settings: those of the version-1 base made first,
// carried up by the steps as a site's base was, then what the versions up to `version` let
// the user set.
void MakeSite(int version) {
  using settings::Execute;
  CreateVersion1Database();
  Execute("INSERT INTO RemoteServers SET Description = 'PACS', AdresseIP = 'pacs.local', Login = 'doc', "
          "ConnectionMode = 'HTTP', MaxDownloadThreads = 4");
  Execute("INSERT INTO RemoteServers SET Description = 'Archive', AdresseIP = 'archive.local', ConnectionMode = 'HTTPS'");
  Execute("INSERT INTO store SET description = 'Store', ae_title = 'STORESCP', hostname = 'store.local', port = 11112");
  Execute("INSERT INTO gateway SET description = 'Gateway', hostname = 'gw.local'");
  const int laser = Execute("INSERT INTO printer SET description = 'Laser', ae_title = 'LASER', hostname = 'h', "
                            "port = 104, color_support = 'YES'").m_nIdGenere;
  const int paper = Execute("INSERT INTO printer SET description = 'Paper', ae_title = 'PAPER', hostname = 'p', "
                            "port = 105").m_nIdGenere;
  for (const char* size : {"8INX10IN", "14INX17IN"})
    Execute("INSERT INTO printer_film_size_assoc (code_printer, code_film_size) SELECT ?, code_film_size_id "
            "FROM film_size_id WHERE identification = ?",
            {laser, size});
  for (int grid : {3, 5}) Execute("INSERT INTO printer_film_format_assoc SET code_printer = ?, code_film_format = ?", {laser, grid});
  Execute("INSERT INTO printer_film_format_assoc SET code_printer = ?, code_film_format = 2", {paper});
  Execute("UPDATE preferences SET Language = 'French', ShowTreebar = 'NO'");
  Execute("UPDATE derniere_config SET nb_lignes_layout_image = 3, nb_colonnes_layout_image = 4, resolution_jpg = 85");
  const DbUpdateStep* steps = GetDbUpdateSteps();
  for (int i = 0; i < GetDbUpdateStepCount() && steps[i].version <= version; ++i) {
    if (std::string(steps[i].statement).rfind("VARN_SOFT_DBUPDATE ", 0) == 0)
      CSoftDatabaseUpdater().Update(steps[i].statement + 19);
    else
      Execute(steps[i].statement);
  }
  Execute("UPDATE version SET DBVersion = ?", {version});
  if (version >= 2) Execute("UPDATE preferences SET StenosisCenterSegmentColor = 123");
  if (version >= 4) Execute("UPDATE derniere_config SET LastExportType = 'Store', code_export = 1");
  if (version >= 5) {
    Execute("INSERT INTO modality SET name = 'CT'");
    Execute("INSERT INTO modality_presets SET code_modality = 1, nb_col_serie = 2, nb_lig_serie = 2");
  }
  if (version >= 6) Execute("UPDATE preferences SET mode_click_gauche_defaut = 'pan', FontSize = 17");
  if (version >= 7) Execute("INSERT INTO printer_config SET code_printer = ?, last_film_format = 5", {paper});
  if (version >= 8) Execute("UPDATE gateway SET ConnectionMode = 'HTTPS'");
  if (version >= 10) Execute("UPDATE printer SET nb_copies = 2 WHERE description = 'Paper'");
  if (version >= 12) Execute("UPDATE RemoteServers SET StudyUpdateDelay = 5 WHERE Description = 'PACS'");
  if (version >= 13) Execute("UPDATE store SET use_tls = 'YES', connect_timeout = 30");
}

// One table's definition and rows, sorted on every column.
void DumpTable(const std::string& name) {
  using settings::AllRows;
  for (const auto& row : AllRows(("SHOW CREATE TABLE `" + name + "`").c_str()))
    std::printf("%s\n", row[1].value_or("NULL").c_str());
  std::string columns;
  for (const auto& column : AllRows("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                    "AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
                                    {name}))
    if (name != "version" || *column[0] != "DateUpdate")
      columns.append(columns.empty() ? "`" : ", `").append(*column[0]).append("`");
  for (const auto& row : AllRows(("SELECT " + columns + " FROM `" + name + "` ORDER BY " + columns).c_str())) {
    std::string line = name + ":";
    for (const auto& value : row) line.append(" ").append(value.value_or("NULL"));
    std::printf("%s\n", line.c_str());
  }
}

// The base whole, in an order of its own: the version rows, each table's definition and
// rows, the files of the database's folder. The date of an update is left out (a run may
// end the day after another).
void Dump(const std::string& folder) {
  using settings::AllRows;
  try {
    for (const auto& row : AllRows("SELECT DBVersion FROM version ORDER BY DBVersion"))
      std::printf("version %s\n", row[0].value_or("NULL").c_str());
  } catch (const nVARNBaseEmbedded::CQueryException& e) {
    std::printf("version: error %s\n", e.m_strMessage.c_str());
  }
  for (const auto& table : AllRows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                   "ORDER BY TABLE_NAME")) {
    const std::string name = table[0].value_or("");
    try {
      DumpTable(name);
    } catch (const nVARNBaseEmbedded::CQueryException& e) {
      std::printf("%s: error %s\n", name.c_str(), e.m_strMessage.c_str());
    }
  }
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/varnviewer"))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) std::printf("file %s\n", file.c_str());
}

// Counts the changes made to the files of the data folder and of the database's folder
// (the engine's log written at each statement, table files made, renamed or removed);
// at the kill-th one (0: never) the process kills itself. Counting changes rather than
// time puts the kills at the same points of the update however loaded the machine is.
class ChangeCounter {
 public:
  ChangeCounter(const std::string& folder, long kill) : m_kill(kill), m_fd(inotify_init1(IN_CLOEXEC)) {
    const uint32_t mask = IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (m_fd < 0 || inotify_add_watch(m_fd, folder.c_str(), mask) < 0 ||
        inotify_add_watch(m_fd, (folder + "/varnviewer").c_str(), mask) < 0) {
      std::printf("error: cannot watch %s\n", folder.c_str());
      std::exit(4);
    }
    // Reads until the process ends.
    std::thread([this] { Count(); }).detach();
  }
  // The changes so far, once the update's last ones were read.
  long Changes() {
    usleep(50000);
    return m_changes.load();
  }

 private:
  void Count() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t n = read(m_fd, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(buffer + at)->len)
        if (++m_changes == m_kill) std::raise(SIGKILL);
    }
  }

  long m_kill;
  int m_fd;
  std::atomic<long> m_changes{0};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  nVARNBaseEmbedded::CVARNDbEmbedded db;
  db.o_InitDataBaseDir(argv[2], "");
  if (!db.o_bConnexion("VARNViewer", "", "", "", 3306, 0, 50, "", 0)) {
    std::printf("error: %s\n", db.o_strGetLastError().c_str());
    return 1;
  }
  SetSettingsDatabase(&db);
  KxSetMessageBoxHandler([](HWND, LPCSTR text, LPCSTR, UINT) {
    std::printf("message: %s\n", text);
    std::fflush(stdout);
    return IDOK;
  });
  auto versions = [] {
    std::string text;
    for (const auto& row : settings::AllRows("SELECT DBVersion FROM version ORDER BY DBVersion"))
      text.append(text.empty() ? "" : " ").append(row[0].value_or("NULL"));
    std::printf("versions %s\n", text.c_str());
  };
  if (mode == "update") {
    // Never freed: its thread reads until the process has ended.
    static ChangeCounter* changes = new ChangeCounter(argv[2], argc > 3 ? std::atol(argv[3]) : 0);
    UpdateDatabase();
    std::printf("done\n");
    versions();
    std::printf("changes %ld\n", changes->Changes());
  } else if (mode == "updatedump") {
    UpdateDatabase();
    std::printf("done\n");
    Dump(argv[2]);
    std::printf("changes %ld\n", KxChangePoints());
  } else if (mode == "version1") {
    CreateVersion1Database();
    std::printf("done\n");
  } else if (mode == "dump") {
    Dump(argv[2]);
  } else if (mode == "site") {
    if (argc < 4) return 2;
    MakeSite(std::atoi(argv[3]));
    std::printf("done\n");
  } else if (mode == "older" || mode == "older9") {
    const int version = mode == "older" ? 5 : 9;
    CreateVersion1Database();
    for (int i = 0; i < GetDbUpdateStepCount() && GetDbUpdateSteps()[i].version <= version; ++i)
      settings::Execute(GetDbUpdateSteps()[i].statement);
    settings::Execute("UPDATE version SET DBVersion = ?", {version});
    settings::Execute("INSERT INTO RemoteServers SET Description = 'PACS', AdresseIP = 'pacs.local', ConnectionMode = 'HTTP'");
    // Version 6 gave the printers their bits from the colour support, and dropped it.
    const std::string printerRow = std::string("INSERT INTO printer SET description = 'Laser', ae_title = 'LASER', "
                                               "hostname = 'h', port = 104, ") +
                                   (version < 6 ? "color_support = 'YES'" : "support_8_bits = 'NO', support_24_bits = 'YES'");
    const int printer = settings::Execute(printerRow.c_str()).m_nIdGenere;
    if (version >= 6) settings::Execute("UPDATE preferences SET mode_click_gauche_defaut = 'pan', FontSize = 17");
    for (const char* size : {"8INX10IN", "14INX17IN"})
      settings::Execute("INSERT INTO printer_film_size_assoc (code_printer, code_film_size) SELECT ?, "
                        "code_film_size_id FROM film_size_id WHERE identification = ?",
                        {printer, size});
    std::printf("done\n");
  } else if (mode == "printers") {
    for (const auto& row : settings::AllRows("SELECT Description FROM RemoteServers ORDER BY 1"))
      std::printf("%s\n", row[0].value_or("NULL").c_str());
    for (const auto& row : settings::AllRows(
             "SELECT description, support_8_bits, support_12_bits, support_24_bits FROM printer ORDER BY 1"))
      std::printf("%s|%s|%s|%s\n", row[0].value_or("NULL").c_str(), row[1].value_or("NULL").c_str(),
                  row[2].value_or("NULL").c_str(), row[3].value_or("NULL").c_str());
  } else if (mode == "write") {
    UpdateDatabase();
    const auto stored = [](const char* what, bool written, const char* column, const char* table) {
      const std::string from = std::string(" FROM ") + table;
      const auto value = settings::FirstRow(("SELECT MAX(" + std::string(column) + ")" + from).c_str());
      const auto rows = settings::FirstRow(("SELECT COUNT(*)" + from).c_str());
      std::printf("%s %d: %s in %s rows\n", what, written ? 1 : 0, value ? (*value)[0].value_or("NULL").c_str() : "none",
                  rows ? (*rows)[0].value_or("NULL").c_str() : "none");
    };
    stored("layout", DbSetLastImageLayout(4, 3), "nb_colonnes_layout_image", "derniere_config");
    stored("preference", DbSetDisplay3dOnControlScreen(true), "Display3dOnControlScreen", "preferences");
  } else if (mode == "forget") {
    settings::Execute("DROP TABLE version");
    std::printf("done\n");
  } else if (mode == "servers") {
    UpdateDatabase();
    // Numbers go on from those of earlier runs.
    int first = settings::LeadingInt(settings::FirstRow("SELECT COUNT(*) FROM RemoteServers").value()[0]) + 1;
    for (int i = first;; ++i) {
      RemoteServerSettings server;
      server.description = "server " + std::to_string(i) + " 'x' \\";
      server.address = "host" + std::to_string(i);
      server.password = "pw " + std::to_string(i);
      if (!DbInsertRemoteServer(server)) return 3;
      std::printf("%s\n", server.description.c_str());
      std::fflush(stdout);
    }
  } else if (mode == "choices") {
    for (const auto& row : settings::AllRows("SELECT mode_click_gauche_defaut, FontSize FROM preferences"))
      std::printf("%s|%s\n", row[0].value_or("NULL").c_str(), row[1].value_or("NULL").c_str());
    for (const auto& row : settings::AllRows("SELECT Description, ConnectionMode FROM RemoteServers ORDER BY 1"))
      std::printf("%s|%s\n", row[0].value_or("NULL").c_str(), row[1].value_or("NULL").c_str());
  } else if (mode == "grids") {
    for (const auto& row : settings::AllRows("SELECT nb_lignes, nb_colonnes FROM film_format ORDER BY code_film_format"))
      std::printf("%sx%s\n", row[0].value_or("NULL").c_str(), row[1].value_or("NULL").c_str());
  } else if (mode == "check") {
    versions();
    std::vector<RemoteServerSettings> servers;
    DbLoadRemoteServers(servers);
    for (const auto& s : servers) {
      RemoteServerSettings full;
      DbLoadRemoteServer(s.code, full);
      std::printf("%s|%s\n", s.description.c_str(), full.password.c_str());
    }
  }
  std::fflush(stdout);
  SetSettingsDatabase(nullptr);
  return 0;
}
