// Child process of the settings tests. Modes:
//   update FOLDER   brings the database up to date, prints "done" then the version rows;
//   servers FOLDER  after the update, adds remote servers one by one, printing each
//                   description once committed, until it is killed;
//   check FOLDER    prints the version rows, then each server's description and whether
//                   its password reads back.
#include <settings/DatabaseSchema.h>
#include <settings/DbAccess.h>
#include <settings/ServerSettings.h>

#include <win32/messagebox.h>

#include <cstdio>
#include <string>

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
      text += (text.empty() ? "" : " ") + row[0].value_or("NULL");
    std::printf("versions %s\n", text.c_str());
  };
  if (mode == "update") {
    UpdateDatabase();
    std::printf("done\n");
    versions();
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
