// Remote servers, gateways and stores through the settings database, with protected passwords.
#include <testsupport/SettingsFixture.h>

#include <settings/PasswordProtection.h>
#include <settings/ServerSettings.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>

namespace {

// Runs each test on a current settings database with a user configuration folder of its own, so no
// key or setting of the real user is read or changed.
class ServerSettingsTest : public SettingsTest {
 public:
  void SetUp() override {
    // Set before the base class starts, so code that runs during its set-up already sees the
    // private folder.
    setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
    SettingsTest::SetUp();
    MakeCurrentDatabase();
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    SettingsTest::TearDown();
  }
  // As a member it exists before SetUp needs its path and is removed after TearDown has run, one
  // folder for each test.
  kxtest::TempDir m_config{"kx-settings-config"};
};

// Every regular file below a folder.
void Walk(const std::string& folder, const std::function<void(const std::string&)>& visit) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    // Without this the walk would enter the same folder again without end, or climb out of it.
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat st {};
    // lstat does not follow symbolic links, so a link is neither visited nor entered and cannot
    // lead the walk in a circle. An entry that disappears after readdir is skipped.
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) Walk(path, visit);
    else if (S_ISREG(st.st_mode)) visit(path);
  }
  closedir(dir);
}

}  // namespace

TEST_F(ServerSettingsTest, ServerRowsRoundTripWithTheirPasswordProtected) {
  // Mixes both kinds of quotes, a backslash, single bytes above 127 and a piece of SQL. The text
  // survives only if it is passed as a value and not pasted into the statement.
  const std::string secret = "Pa'ss\"w\\rd \xE9t\xE9 '; DROP TABLE RemoteServers; --";
  RemoteServerSettings server;
  server.description = "Main 'server' \\ x'; DROP TABLE RemoteServers; --";
  server.address = "pacs.example.org";
  server.login = "doctor";
  server.password = secret;
  server.useApacheAuth = true;
  server.needToLoadAllSeries = true;
  server.maxDownloadThreads = 4;
  server.studyUpdateDelay = 7;
  ASSERT_TRUE(DbInsertRemoteServer(server));
  // The insert writes the new row's key back into the structure; the later load needs it.
  EXPECT_GT(server.code, 0);

  RemoteServerSettings loaded;
  ASSERT_TRUE(DbLoadRemoteServer(server.code, loaded));
  EXPECT_EQ(loaded.description, server.description);
  EXPECT_EQ(loaded.address, server.address);
  EXPECT_EQ(loaded.password, secret);
  // The test did not set a connection mode, so this is the default that was stored.
  EXPECT_EQ(loaded.connectionMode, "HTTP/HTTPS");
  EXPECT_TRUE(loaded.useApacheAuth);
  EXPECT_EQ(loaded.maxDownloadThreads, 4);
  EXPECT_EQ(loaded.studyUpdateDelay, 7);

  std::string login, password;
  // This lookup goes by address, not by key, and must return the clear password just as the full
  // load does.
  EXPECT_TRUE(DbGetServerCredentials(server.address, login, password));
  EXPECT_EQ(login, "doctor");
  EXPECT_EQ(password, secret);
  EXPECT_EQ(DbGetStudyUpdateDelay(server.address.c_str()), 7);
  EXPECT_EQ(DbGetMaxDownloadThreads(server.address), 4);
  EXPECT_TRUE(DbGetNeedToLoadAllSeries(server.address));

  // What the table holds is the protected form, different at every write.
  std::string stored = Value("SELECT Password FROM RemoteServers WHERE CodeRemoteServer = ?", {server.code});
  // The "gcm1:" prefix marks the protected form.
  EXPECT_EQ(stored.rfind("gcm1:", 0), 0u);
  EXPECT_EQ(stored.find("Pa'ss"), std::string::npos);
  std::string again;
  // Protecting the same password twice gives two different texts, so equal passwords cannot be
  // recognised by comparing rows.
  ASSERT_TRUE(ProtectPassword(secret, again));
  EXPECT_NE(again, stored);
  // The station key is private to the user.
  struct stat st {};
  ASSERT_EQ(stat(PasswordKeyFile().c_str(), &st), 0);
  // The mask keeps the permission bits alone; 0600 means the owner may read and write and nobody
  // else has access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing in the data folder holds the clear password.
  settings::Execute("FLUSH TABLES");
  // Counts the visited files, because a walk that found nothing would pass the search below
  // without having checked anything.
  int files = 0;
  Walk(Folder(), [&](const std::string& path) {
    ++files;
    std::string bytes = kxtest::TempDir::Read(path);
    EXPECT_EQ(bytes.find("Pa'ss\"w"), std::string::npos) << path;
  });
  EXPECT_GT(files, 3);
  // The table still exists with its one row, so the DROP TABLE in the description and password was
  // stored as text and not run.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM RemoteServers"), "1");
}

// The placeholder is what an edit field shows in place of a stored password. It must never be
// stored as a password: an insert takes it as empty, an update as unchanged.
TEST_F(ServerSettingsTest, PasswordPlaceholderMeansNothingEntered) {
  RemoteServerSettings a;
  a.description = "A";
  a.address = "a.example";
  a.password = "pw-A";
  ASSERT_TRUE(DbInsertRemoteServer(a));
  // Adding a server while the edits still show the placeholder of the server shown before.
  RemoteServerSettings b;
  b.description = "B";
  b.address = "b.example";
  b.password = kPasswordPlaceholder;
  ASSERT_TRUE(DbInsertRemoteServer(b));
  RemoteServerSettings loaded;
  ASSERT_TRUE(DbLoadRemoteServer(b.code, loaded));
  EXPECT_EQ(loaded.password, "");
  // The column itself is empty, so no password is stored as an empty text and not as a protected
  // form of one.
  EXPECT_EQ(Value("SELECT Password FROM RemoteServers WHERE CodeRemoteServer = ?", {b.code}), "");
  // Set with the placeholder keeps the stored password; a typed one replaces it.
  a.description = "A renamed";
  a.password = kPasswordPlaceholder;
  ASSERT_TRUE(DbUpdateRemoteServer(a));
  ASSERT_TRUE(DbLoadRemoteServer(a.code, loaded));
  // The new description shows that the update did write the row and left out the password alone.
  EXPECT_EQ(loaded.description, "A renamed");
  EXPECT_EQ(loaded.password, "pw-A");
  a.password = "pw-A2";
  ASSERT_TRUE(DbUpdateRemoteServer(a));
  ASSERT_TRUE(DbLoadRemoteServer(a.code, loaded));
  EXPECT_EQ(loaded.password, "pw-A2");
  std::vector<RemoteServerSettings> all;
  ASSERT_TRUE(DbLoadRemoteServers(all));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].password, "");
  EXPECT_TRUE(DbDeleteRemoteServer(b.code));
  // The vector is reused: a load replaces its contents, so the size is 1 and not 3.
  ASSERT_TRUE(DbLoadRemoteServers(all));
  EXPECT_EQ(all.size(), 1u);
}

TEST_F(ServerSettingsTest, AlteredOrClearStoredPasswordsAreRefused) {
  std::string stored, clear;
  ASSERT_TRUE(ProtectPassword("secret", stored));
  std::string altered = stored;
  // A character in the middle (the last ones may only carry base64 padding bits).
  altered[20] = altered[20] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(UnprotectPassword(altered, clear));
  // A refused text leaves the output empty, not half decoded.
  EXPECT_EQ(clear, "");
  // A text without the prefix is an error and is not taken as a password stored in clear.
  EXPECT_FALSE(UnprotectPassword("secret", clear));
  // An empty text means that no password is stored, which is a success.
  EXPECT_TRUE(UnprotectPassword("", clear));
  EXPECT_TRUE(UnprotectPassword(stored, clear));
  EXPECT_EQ(clear, "secret");
  // A server row whose password was altered gives no password, and no error box.
  settings::Execute("INSERT INTO RemoteServers SET Description = 'x', AdresseIP = 'x.example', "
                    "ConnectionMode = 'HTTP/HTTPS', Login = 'l', Password = ?, UseApacheAuth = 'YES'", {altered});
  std::string login, password = "before";
  // The lookup still succeeds, since the login can be used; only the password is emptied,
  // replacing "before".
  EXPECT_TRUE(DbGetServerCredentials("x.example", login, password));
  EXPECT_EQ(password, "");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ServerSettingsTest, PerServerReadsFollowTheirRules) {
  // The rows are written with SQL to get NULL columns and lower case enumeration values into the
  // table.
  settings::Execute("INSERT INTO RemoteServers SET Description = 'unc', AdresseIP = '//share/x', ConnectionMode = 'UNC', "
                    "Login = 'u', Password = '', UseApacheAuth = 'yes', NeedToLoadAllSeries = 'yes', "
                    "UNCDownloadType = 'ImagesCompressees', SeuilImagesNatives = NULL, MaxDownloadThreads = NULL");
  settings::Execute("INSERT INTO RemoteServers SET Description = 'web', AdresseIP = 'web', ConnectionMode = 'HTTP/HTTPS', "
                    "UseApacheAuth = 'yes'");
  settings::Execute("INSERT INTO RemoteServers SET Description = 'plain', AdresseIP = 'plain', ConnectionMode = 'HTTP'");
  EXPECT_TRUE(DbGetNeedToLoadAllSeries("//share/x"));
  std::string type;
  int threshold = 0;
  EXPECT_TRUE(DbGetUNCDownloadSettings("//share/x", type, threshold));
  EXPECT_EQ(type, "ImagesCompressees");
  // The column is NULL, so 1000 is the fallback; the variable started at 0.
  EXPECT_EQ(threshold, 1000);
  // For a server that is not UNC the answer is false, yet the type is still set to its default.
  // The credentials lookup below differs: when it refuses, it leaves its outputs alone.
  EXPECT_FALSE(DbGetUNCDownloadSettings("web", type, threshold));
  EXPECT_EQ(type, "ImagesNatives");
  std::string login = "keep", password = "keep";
  // The row has a login and the authentication flag, but a UNC server is reached without HTTP
  // credentials.
  EXPECT_FALSE(DbGetServerCredentials("//share/x", login, password));
  EXPECT_EQ(login, "keep");
  EXPECT_EQ(password, "keep");
  // The engine stores enumeration values in their declared case: 'yes' becomes 'YES'.
  EXPECT_EQ(Value("SELECT UseApacheAuth FROM RemoteServers WHERE AdresseIP = 'web'"), "YES");
  std::string mode;
  EXPECT_FALSE(DbGetServerConnectionMode("", mode));
  EXPECT_TRUE(DbGetServerConnectionMode("//share/x", mode));
  EXPECT_EQ(mode, "UNC");
  // An unknown address and a null pointer both give the default delay of 2.
  EXPECT_EQ(DbGetStudyUpdateDelay("nowhere"), 2);
  EXPECT_EQ(DbGetStudyUpdateDelay(nullptr), 2);
  // 0 stands for an unknown server, a NULL column and an empty address alike; a caller cannot tell
  // them apart.
  EXPECT_EQ(DbGetMaxDownloadThreads("nowhere"), 0);
  EXPECT_EQ(DbGetMaxDownloadThreads("//share/x"), 0);
  EXPECT_EQ(DbGetMaxDownloadThreads(""), 0);
  // Only a server whose own row says HTTP may send its credentials in clear.
  EXPECT_TRUE(DbServerAllowsPlainHttpCredentials("plain"));
  // "HTTP/HTTPS" does not count as HTTP, and an address without a row is refused too: permission
  // needs an explicit entry.
  EXPECT_FALSE(DbServerAllowsPlainHttpCredentials("web"));
  EXPECT_FALSE(DbServerAllowsPlainHttpCredentials("nowhere"));
  // A missing row or a NULL column is a normal case for these reads and brings up no message box.
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ServerSettingsTest, GatewaysAndStoresRoundTrip) {
  EXPECT_EQ(ProtocolNameFromCode(0), "HTTP");
  EXPECT_EQ(ProtocolNameFromCode(1), "HTTPS");
  // The two directions treat unknown input differently: an unknown code gives an empty name, while
  // an unknown name gives 0, the code of HTTP. Names are compared with their case, so "https" is
  // unknown.
  EXPECT_EQ(ProtocolNameFromCode(2), "");
  EXPECT_EQ(ProtocolCodeFromName("HTTPS"), 1);
  EXPECT_EQ(ProtocolCodeFromName("https"), 0);
  bool exists = true;
  ASSERT_TRUE(DbGatewayExists("gw.example", exists));
  EXPECT_FALSE(exists);
  DbInsertGateway("gw 'one'", "gw.example", 1);
  ASSERT_TRUE(DbGatewayExists("gw.example", exists));
  EXPECT_TRUE(exists);
  int code = -1;
  ASSERT_TRUE(DbGetGatewayProtocol("gw.example", code));
  EXPECT_EQ(code, 1);
  DbSetGatewayProtocol("gw.example", 0);
  ASSERT_TRUE(DbGetGatewayProtocol("gw.example", code));
  EXPECT_EQ(code, 0);
  // The failed lookup must leave the caller's value as it was, which 7 makes visible.
  code = 7;
  EXPECT_FALSE(DbGetGatewayProtocol("none.example", code));
  EXPECT_EQ(code, 7);
  std::vector<GatewaySettings> gateways;
  ASSERT_TRUE(DbLoadGateways(gateways));
  ASSERT_EQ(gateways.size(), 1u);
  EXPECT_EQ(gateways[0].description, "gw 'one'");
  EXPECT_TRUE(DbDeleteGateway(gateways[0].code));

  StoreSettings store;
  store.description = "PACS \\ 'x'; DROP TABLE store; --";
  store.aeTitle = "STORESCP";
  store.hostName = "127.0.0.1";
  store.port = 11112;
  // The insert fills in store.code, which the comparison and the delete below rely on.
  ASSERT_TRUE(DbInsertStore(store));
  store.port = 4242;
  // What the destination asks for, with paths that need their quotes kept.
  store.transferSyntax = "1.2.840.10008.1.2.4.70";
  store.tls = true;
  store.tlsPrivateKeyFile = "/home/u/keys/it's.key";
  store.tlsCertificateFile = "/home/u/keys/me.pem";
  store.tlsTrustedCertificatesFile = "/etc/ssl/pacs \\ ca.pem";
  store.connectTimeout = 3;
  store.responseTimeout = 7;
  ASSERT_TRUE(DbUpdateStore(store));
  std::vector<StoreSettings> stores;
  ASSERT_TRUE(DbLoadStores(stores));
  ASSERT_EQ(stores.size(), 1u);
  EXPECT_EQ(stores[0].description, store.description);
  EXPECT_EQ(stores[0].port, 4242);
  StoreSettings read;
  ASSERT_TRUE(DbLoadStore(store.description, read));
  // The list and the lookup by description are separate reads, so the same checks run on a result
  // of each.
  for (const StoreSettings& s : {stores[0], read}) {
    EXPECT_EQ(s.code, store.code);
    EXPECT_EQ(s.transferSyntax, store.transferSyntax);
    EXPECT_TRUE(s.tls);
    EXPECT_EQ(s.tlsPrivateKeyFile, store.tlsPrivateKeyFile);
    EXPECT_EQ(s.tlsCertificateFile, store.tlsCertificateFile);
    EXPECT_EQ(s.tlsTrustedCertificatesFile, store.tlsTrustedCertificatesFile);
    EXPECT_EQ(s.connectTimeout, 3);
    EXPECT_EQ(s.responseTimeout, 7);
  }
  EXPECT_FALSE(DbLoadStore("no such destination", read));
  EXPECT_TRUE(DbDeleteStore(store.code));
  ASSERT_TRUE(DbLoadStores(stores));
  EXPECT_TRUE(stores.empty());
}

TEST_F(ServerSettingsTest, DatabaseErrorsAreShownAndGiveTheFailureValue) {
  settings::Execute("DROP TABLE RemoteServers");
  // The same value as for an unknown server: the return value hides the database error, and just
  // the message box tells the two apart.
  EXPECT_EQ(DbGetStudyUpdateDelay("x"), 2);
  std::string mode;
  EXPECT_FALSE(DbGetServerConnectionMode("x", mode));
  // One message for each failed call.
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_NE(Messages()[0].find("remoteservers' doesn't exist"), std::string::npos) << Messages()[0];
}
