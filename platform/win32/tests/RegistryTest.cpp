/*
 * Drives the registry calls against a store kept in files, checking the return codes as well as
 * the files themselves. The same executable serves as a second process: a test spawns it with
 * KX_REGISTRY_CHILD set, and a namespace-scope initialiser runs the named job and exits before
 * main. The fixture names a fresh store folder in KX_REGISTRY_DIR, which spawned children inherit
 * with the environment, so parent and child work on one store. A child reports only through its
 * exit code, which the parent collects by waiting for it.
 */
#include <win32/errors.h>
#include <win32/registry.h>

#include <testsupport/Diagnostics.h>
#include <testsupport/TempDir.h>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// POSIX leaves the declaration of this variable to the program; Spawn copies the list it points
// to.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// The value starts at 0 and is returned even when the query fails, so a caller that must tell a
// stored 0 from a missing value passes rc. The stored type is fetched but not compared.
DWORD ReadDword(HKEY key, const char* name, LONG* rc = nullptr) {
  DWORD v = 0, size = sizeof v, type = 0;
  LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
  if (rc) *rc = r;
  return v;
}

// The size offered is one byte less than the zeroed buffer, so data stored without a terminator
// still ends in a null. Data of more than 255 bytes fails the query and comes back as "<missing>",
// just like an absent value.
std::string ReadString(HKEY key, const char* name) {
  char buf[256] = {};
  DWORD size = sizeof buf - 1, type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
    return "<missing>";
  return std::string(buf);
}

// The stored size counts the terminating null: "AAAA" goes in as 5 bytes.
LONG WriteString(HKEY key, const char* name, const std::string& value) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
}

// A second process of this test program, started with KX_REGISTRY_CHILD set, does one
// registry job before the tests would run and exits with 0 when it went well.
int ChildJob(const char* job) {
  // The failing steps below return different codes, so the status seen by the parent tells which
  // step went wrong.
  HKEY key;
  if (std::strcmp(job, "write") == 0) {
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
      return 2;
    DWORD v = 4242;
    RegSetValueExA(key, "FromChild", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof v);
    // The hex escape ends at the t, which is no hex digit, so the text holds two single bytes
    // 0xE9. ValuesPersistAcrossProcesses expects them back unchanged.
    WriteString(key, "ChildText", "written by the child \xE9t\xE9");
    RegCloseKey(key);
    return 0;
  }
  if (std::strcmp(job, "read") == 0) {
    // Opens without creating: the key must already be there, from an earlier "write" job.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks\\Shared", 0, KEY_READ, &key) != ERROR_SUCCESS) return 3;
    int rc = ReadDword(key, "FromParent") == 1234 && ReadString(key, "ParentText") == "from the parent" ? 0 : 4;
    RegCloseKey(key);
    return rc;
  }
  if (std::strncmp(job, "many", 4) == 0) {
    // The rest of the job name tells the writers apart: "many2" gives "2" and the values v2_0 to
    // v2_24. Writers thus share one key but never a value name, and a missing value means a lost
    // update.
    const std::string me = job + 4;
    for (int i = 0; i < 25; ++i) {
      // The key is opened and closed again in each round, so the processes interleave whole open,
      // write and close sequences rather than writes alone.
      if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Many", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
          ERROR_SUCCESS)
        return 5;
      DWORD v = static_cast<DWORD>(i);
      const std::string name = "v" + me + "_" + std::to_string(i);
      LONG rc = RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof v);
      RegCloseKey(key);
      if (rc != ERROR_SUCCESS) return 6;
    }
    return 0;
  }
  if (std::strcmp(job, "forever") == 0) {  // writes until it is killed
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Store", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return 7;
    // There is no way out of this loop but a signal. The names wrap from churn49 to churn0, so the
    // hive stops growing at fifty texts of 2000 characters however long the process lives.
    for (unsigned i = 0;; ++i) WriteString(key, ("churn" + std::to_string(i % 50)).c_str(), std::string(2000, 'x'));
  }
  if (std::strcmp(job, "read-forever") == 0) {
    // Reads once and exits. Result 0 means that value0, written by the parent before the killed
    // writers started, is still whole.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Store", 0, KEY_READ, &key) != ERROR_SUCCESS) return 8;
    const bool good = ReadString(key, "value0") == "text of value 0";
    RegCloseKey(key);
    return good ? 0 : 10;
  }
  if (std::strcmp(job, "same") == 0) {
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Same", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 11;
    // As long as the "AAAA" the parent stored, so the hive file keeps its size; the test depends
    // on that.
    const LONG rc = WriteString(key, "Mode", "BBBB");
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 0 : 12;
  }
  // An unknown job name ends in a code other than 0, so a misspelt one fails the parent's check.
  return 9;
}

// Initialisers at namespace scope run before main, so a child never reaches the test runner. The
// job must therefore get by with what is ready during static initialisation. std::_Exit skips
// destructors and exit handlers, and in a normal run the variable is just 0.
const int g_childHook = [] {
  if (const char* job = std::getenv("KX_REGISTRY_CHILD")) std::_Exit(ChildJob(job));
  return 0;
}();

// Gives each test a store of its own, so that no test sees keys or files of another or of the real
// user.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tmp = std::make_unique<kxtest::TempDir>("kx-registry");
    // Only a name so far: the first write through the registry creates the folder. Tests that
    // plant files in it beforehand create it themselves.
    folder = m_tmp->Path() + "/reg";
    ::setenv("KX_REGISTRY_DIR", folder.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("KX_REGISTRY_DIR");
    m_tmp.reset();
  }
  // Starts this executable again with the environment as it is at the call plus the job, so
  // variables set by the fixture or the test reach the child. It returns without waiting; the
  // caller passes the pid to Wait.
  pid_t Spawn(const std::string& job) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("KX_REGISTRY_CHILD=" + job);
    std::vector<char*> envp;
    // The pointers are taken only once env is complete. A later push_back could move the strings
    // and leave these pointers dangling.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // argv takes pointers to writable characters, hence an array instead of a literal.
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
    return pid;
  }
  // Gives the exit code, 0 to 255, or -1 for a process ended by a signal, so a crashed child
  // cannot pass for one that returned a code.
  int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::unique_ptr<kxtest::TempDir> m_tmp;
  std::string folder;
};

}  // namespace

TEST_F(Registry, CreateWriteReadAndTypes) {
  HKEY key;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks\\VARNViewer", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  DWORD v = 0xFFFFFFFF;
  ASSERT_EQ(RegSetValueExA(key, "Splash", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof v), ERROR_SUCCESS);
  ASSERT_EQ(WriteString(key, "ProgramFolder", "/opt/koltoxu"), ERROR_SUCCESS);
  // A null name addresses the key's default value, which is read back below through the empty
  // name.
  ASSERT_EQ(WriteString(key, nullptr, "default"), ERROR_SUCCESS);
  RegCloseKey(key);

  // The same path in other letter case must find the existing key, which the disposition confirms;
  // the value names below are looked up in other case too.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\VARNWORKS\\varnviewer", 0, nullptr, 0, KEY_READ, nullptr,
                            &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(ReadDword(key, "SPLASH"), 0xFFFFFFFFu);
  EXPECT_EQ(ReadString(key, "programfolder"), "/opt/koltoxu");
  EXPECT_EQ(ReadString(key, ""), "default");
  DWORD type = 0, size = 0;
  // With a null data pointer the call only reports type and size.
  ASSERT_EQ(RegQueryValueExA(key, "ProgramFolder", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // "/opt/koltoxu" has 12 characters, and the stored null makes 13.
  EXPECT_EQ(size, 13u);
  // A text longer than 4 bytes does not fit a DWORD.
  LONG rc;
  ReadDword(key, "ProgramFolder", &rc);
  EXPECT_EQ(rc, ERROR_MORE_DATA);
  ReadDword(key, "Missing", &rc);
  EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
  // A key opened for reading refuses changes.
  EXPECT_EQ(WriteString(key, "X", "y"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(key, "Splash"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The variable still holds the old handle value. Closing or using it again must be refused, not
  // taken for a live key.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(key, "Splash", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);

  // The two hives are apart.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Varnworks", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // HKEY_CLASSES_ROOT is refused as a handle, unlike a missing key in a hive that is served, which
  // gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, OpenDescendsRelativeToTheKey) {
  HKEY a, b, c;
  // One call creates the whole path, so A and A\B exist afterwards as keys of their own.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &a, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(a);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &a), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(a, "B", 0, KEY_READ, &b), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(b, "C", 0, KEY_READ, &c), ERROR_SUCCESS);
  // Starts as a non-null handle, so the check for null shows that a failed open overwrites it.
  HKEY none = HKEY_LOCAL_MACHINE;
  // A sits at the root of the hive and not below B: the search starts at the given key and does
  // not fall back to the root.
  EXPECT_EQ(RegOpenKeyExA(b, "A", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(none, nullptr);
  char name[64];
  DWORD size = sizeof name;
  ASSERT_EQ(RegEnumKeyExA(a, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "B");
  // The size is the buffer's capacity on the way in and the name's length on the way out, so it is
  // set again before each call.
  size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(a, 1, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  // A key with sub-keys is not deleted; a leaf is, and handles to it then fail.
  HKEY w;
  // The handle a was opened for reading, so deleting needs this second handle with full access.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_ALL_ACCESS, &w), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(w, "B"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(w, "B\\C"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(w, "B\\C"), ERROR_FILE_NOT_FOUND);
  // The handle c still names the deleted leaf. It answers ERROR_KEY_DELETED, distinct from the
  // ERROR_INVALID_HANDLE of a closed handle.
  EXPECT_EQ(RegQueryValueExA(c, "x", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  for (HKEY k : {a, b, c, w}) RegCloseKey(k);
}

TEST_F(Registry, EnumeratesValuesAndKeepsEveryByteOfNamesAndData) {
  HKEY key;
  // Brackets, equals sign and percent sign also occur in the syntax of the store file, so a name
  // holding them loads again only if they are escaped on writing.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Odd [keys]=%\xE9", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // The length is given because the first byte is a null, which would otherwise end the text at
  // once.
  const std::string binary("\x00\x01\n\r=%[]\xFF", 9);
  ASSERT_EQ(RegSetValueExA(key, "name with = and\nline", 0, REG_BINARY, reinterpret_cast<const BYTE*>(binary.data()),
                           static_cast<DWORD>(binary.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // Read back from the file, as a new process would.
  fs::path file = fs::path(folder) / "HKEY_CURRENT_USER.reg";
  ASSERT_TRUE(fs::exists(file));
  fs::rename(file, file.string() + ".moved");
  fs::rename(file.string() + ".moved", file);
  // In Latin-1, 0xC9 is the capital of 0xE9, so this open succeeds only if letter case is ignored
  // beyond ASCII as well.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "odd [KEYS]=%\xC9", 0, KEY_READ, &key), ERROR_SUCCESS);
  char name[64];
  BYTE data[32];
  DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
  ASSERT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
  EXPECT_STREQ(name, "name with = and\nline");
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), dataSize), binary);
  // The name has 20 characters, so a buffer of 4 must be reported as too small instead of being
  // filled with a cut name.
  nameSize = 4;
  EXPECT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  nameSize = sizeof name;
  EXPECT_EQ(RegEnumValueA(key, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
}

TEST_F(Registry, RemoteMachinesAreNotReachable) {
  HKEY key = nullptr;
  EXPECT_EQ(RegConnectRegistryA("\\\\workstation42", HKEY_LOCAL_MACHINE, &key), ERROR_BAD_NETPATH);
  EXPECT_EQ(key, nullptr);
  // A null machine name means this computer, and the predefined handle itself comes back.
  EXPECT_EQ(RegConnectRegistryA(nullptr, HKEY_LOCAL_MACHINE, &key), ERROR_SUCCESS);
  EXPECT_EQ(key, HKEY_LOCAL_MACHINE);
  // The zeroed last byte is held back from gethostname, so even a truncated name stays terminated.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  EXPECT_EQ(RegConnectRegistryA((std::string("\\\\") + host).c_str(), HKEY_LOCAL_MACHINE, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegConnectRegistryA("localhost", HKEY_CURRENT_USER, &key), ERROR_SUCCESS);
}

namespace {

// Gives bare file names, not paths, in whatever order the directory yields them. The folder must
// exist, or the iterator throws.
std::vector<std::string> Entries(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename();
    if (n.compare(0, prefix.size(), prefix) == 0) names.push_back(n);
  }
  return names;
}

// Binary mode keeps every byte for exact comparison. A file that cannot be opened gives an empty
// text.
std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns void because the ASSERT macros leave the function with a plain return; after a failure
// the calling test goes on. Values are written in rising order, so value38 is the last change of
// WriteValues(39).
void WriteValues(int count) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Store", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(WriteString(key, ("value" + std::to_string(i)).c_str(), "text of value " + std::to_string(i)),
              ERROR_SUCCESS);
  RegCloseKey(key);
}

// The values value0.. of Software\Store that read back as written.
int GoodValues(int count) {
  HKEY key;
  // -1 means the key itself is missing, as opposed to 0 for a key without one good value.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Store", 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
  int good = 0;
  for (int i = 0; i < count; ++i)
    good += ReadString(key, ("value" + std::to_string(i)).c_str()) == "text of value " + std::to_string(i);
  RegCloseKey(key);
  return good;
}

}  // namespace

// A store file cut short, filled with garbage or changed is found out: it is set aside
// under a new name, the previous generation is loaded and written back, the damage is
// reported, and the store keeps working.
TEST_F(Registry, DamagedHiveIsSetAsideAndThePreviousGenerationLoads) {
  const fs::path hive = fs::path(folder) / "HKEY_CURRENT_USER.reg";
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> damage;
  } cases[] = {
      {"cut at a line end", [](const std::string& t) { return t.substr(0, t.find("value2") - 1); }},
      {"garbage", [](const std::string&) { return std::string("\x01\x02 not a store at all \xff\n"); }},
      {"one byte changed", [](const std::string& t) {
         std::string d = t;
         // The first name starting with value3 gets an 8 for its 3. The file keeps its length and
         // still looks like ordinary text, so neither its size nor its line structure gives the
         // damage away.
         d[d.find("value3") + 5] = '8';
         return d;
       }},
      {"emptied", [](const std::string&) { return std::string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without files, so the count of set-aside files below is 1 and not the sum
    // of the cases so far.
    fs::remove_all(folder);
    WriteValues(39);
    ASSERT_EQ(GoodValues(39), 39);
    const std::string damaged = c.damage(FileText(hive));
    // The unnamed stream is closed at the end of the statement, so the damaged bytes are on file
    // before the next read.
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << damaged;

    kxtest::DiagnosticCapture report;
    // The previous generation is one write older than the hive. After 39 writes it holds value0 to
    // value37, which makes 38 good values; value38 was in the damaged file alone.
    EXPECT_EQ(GoodValues(39), 38);  // the last change went with the damaged file
    EXPECT_NE(report.Text().find(hive.string() + " is damaged"), std::string::npos) << report.Text();
    EXPECT_NE(report.Text().find("previous generation"), std::string::npos) << report.Text();
    const auto aside = Entries(folder, "HKEY_CURRENT_USER.reg.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(FileText(fs::path(folder) / aside[0]), damaged);
    // Written back whole: later writes work, and a second look reports nothing more.
    WriteValues(39);
    EXPECT_EQ(GoodValues(39), 39);
    const std::string reported = report.Take();
    // One line for the whole sequence of reading, rewriting and reading again: the damage is
    // reported once, at the first load.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
  }
}

TEST_F(Registry, DamageWithoutAGoodPreviousGenerationIsReported) {
  fs::create_directories(folder);
  const std::string garbage = "this is not a registry file\n[unterminated\n";
  std::ofstream(fs::path(folder) / "HKEY_LOCAL_MACHINE.reg") << garbage;
  kxtest::DiagnosticCapture report;
  HKEY key;
  // Creating a key still succeeds, since the hive carries on empty after the damage is reported.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_NE(report.Text().find("has no previous generation: the hive starts empty"), std::string::npos)
      << report.Text();
  const auto aside = Entries(folder, "HKEY_LOCAL_MACHINE.reg.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(FileText(fs::path(folder) / aside[0]), garbage);  // kept for someone to look at
  // The other hive never noticed.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // The capture is still running here, so a report about the user's hive would show up.
  EXPECT_EQ(report.Text().find("HKEY_CURRENT_USER"), std::string::npos);
}

TEST_F(Registry, FilesOfTheFirstFormatStillLoad) {
  fs::create_directories(folder);
  // The value line holds type 1, which is REG_SZ, then the data as hex pairs: 6F 6B 00 is "ok"
  // with its null.
  std::ofstream(fs::path(folder) / "HKEY_CURRENT_USER.reg") << "KXREG 1\n[Software%5CX]\n[Software\\X]\nName=1:6F6B00\n";
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\X", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(ReadString(key, "Name"), "ok");
  RegCloseKey(key);
}

// Writers killed at random moments leave their temporary copies; the next process that
// opens the store removes them, and the store holds whole values only.
TEST_F(Registry, StaleTemporaryCopiesAreRemovedOnTheNextOpen) {
  // Stores value0, the value the reading child checks at the end.
  WriteValues(1);
  // The writers live 20 ms, 27 ms and so on up to 69 ms, so the kills fall at different points of
  // their work.
  for (int round = 0; round < 8; ++round) {
    const pid_t writer = Spawn("forever");
    ::usleep(static_cast<useconds_t>(20000 + 7000 * round));
    ::kill(writer, SIGKILL);
    // Reaps the writer, so it is really gone before the next one starts. The result is -1 for a
    // killed process and is not checked.
    Wait(writer);
  }
  // One more left by a writer of the earlier naming, and one of a process long gone.
  std::ofstream(fs::path(folder) / ".HKEY_CURRENT_USER.reg.Ab12Cd") << "KXREG 2 1\n";
  std::ofstream(fs::path(folder) / ".HKEY_CURRENT_USER.reg.999999.Xy34Zw") << "KXREG 2 1\n";
  // Makes sure there is something to remove; otherwise the check after the child's run would prove
  // nothing.
  ASSERT_FALSE(Entries(folder, ".HKEY_CURRENT_USER.reg.").empty());
  kxtest::DiagnosticCapture report;
  // The open happens in a new process because this one has already loaded the store in
  // WriteValues.
  ASSERT_EQ(Wait(Spawn("read-forever")), 0);
  EXPECT_TRUE(Entries(folder, ".HKEY_CURRENT_USER.reg.").empty());
  EXPECT_EQ(report.Text(), "");
}

// A change by another process is seen even when the file keeps its inode number, size and
// modification time.
TEST_F(Registry, ChangesAreSeenWhateverTheFileIdentity) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Same", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(WriteString(key, "Mode", "AAAA"), ERROR_SUCCESS);
  EXPECT_EQ(ReadString(key, "Mode"), "AAAA");
  const fs::path hive = fs::path(folder) / "HKEY_CURRENT_USER.reg";
  struct stat before;
  ASSERT_EQ(::stat(hive.c_str(), &before), 0);
  // The second name keeps the old inode alive when the child's write puts a new file in the hive's
  // place.
  ASSERT_EQ(::link(hive.c_str(), (folder + "/keep").c_str()), 0);
  ASSERT_EQ(Wait(Spawn("same")), 0);  // writes "BBBB" in its place
  // The new bytes go back into the old inode, with the old time.
  const std::string changed = FileText(hive);
  // The bytes are about to be written over the old content without truncation, so a shorter text
  // would leave an old tail behind.
  ASSERT_EQ(changed.size(), static_cast<size_t>(before.st_size));
  // Opening for both reading and writing neither truncates nor replaces the file: the new bytes
  // land in the same inode.
  std::ofstream(folder + "/keep", std::ios::binary | std::ios::in | std::ios::out) << changed;
  ASSERT_EQ(::rename((folder + "/keep").c_str(), hive.c_str()), 0);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, hive.c_str(), times, 0), 0);
  struct stat after;
  ASSERT_EQ(::stat(hive.c_str(), &after), 0);
  // Confirms the premise: inode, size and times are those from before the change, so only the
  // content can reveal it.
  ASSERT_EQ(after.st_ino, before.st_ino);
  // Read through the handle opened before the change, by a process that has already read "AAAA".
  EXPECT_EQ(ReadString(key, "Mode"), "BBBB");
  RegCloseKey(key);
}

// The machine hive lives in its own folder, readable by every user and changed by
// administrators only; the user's hive stays in the user's folder.
TEST_F(Registry, MachineValuesAreSharedAndSetByAdministrators) {
  ::unsetenv("KX_REGISTRY_DIR");
  // With KX_REGISTRY_DIR unset the hives take separate folders. Both paths lie below the temporary
  // folder and do not exist yet, so the first writes have to create them.
  const std::string machine = m_tmp->Path() + "/etc/registry";
  const std::string config = m_tmp->Path() + "/home/.config";
  ::setenv("KX_MACHINE_REGISTRY_DIR", machine.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(KxMachineRegistryFolder(), machine);
  EXPECT_EQ(KxRegistryFolder(), config + "/koltoxu/registry");
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(WriteString(key, "DataFolder", "/srv/koltoxu"), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Varnworks", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(WriteString(key, "Layout", "2x2"), ERROR_SUCCESS);
  RegCloseKey(key);
  struct stat st;
  ASSERT_EQ(::stat((machine + "/HKEY_LOCAL_MACHINE.reg").c_str(), &st), 0);
  // The mask strips the file type and leaves the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat((config + "/koltoxu/registry/HKEY_CURRENT_USER.reg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists(machine + "/HKEY_CURRENT_USER.reg"));

  // Another user reads the machine's values and may not change them.
  ::chmod(m_tmp->Path().c_str(), 0755);
  ::chmod((m_tmp->Path() + "/etc").c_str(), 0755);
  // Forked and not spawned, because the child has to change its own user or the folder's
  // permissions before it touches the registry.
  const pid_t pid = ::fork();
  // The child leaves through ::_exit on every path, so the copied fixture is never torn down and
  // the test runner does not continue twice. Codes 20 to 24 tell the steps apart.
  if (pid == 0) {
    // Only root can take on another user. The group goes first, since after setuid the process has
    // lost the right to change it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(20);
    // An ordinary user still owns the folder, so write permission is taken away instead; the
    // parent restores it after the wait.
    if (::geteuid() != 0 && ::access(machine.c_str(), W_OK) == 0) ::chmod(machine.c_str(), 0555);
    HKEY k;
    // Asking for full access succeeds without the right to write. The refusal comes with the write
    // itself.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks", 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) ::_exit(21);
    if (ReadString(k, "DataFolder") != "/srv/koltoxu") ::_exit(22);
    if (WriteString(k, "DataFolder", "/tmp/mine") != ERROR_ACCESS_DENIED) ::_exit(23);
    // The refused write must not linger in memory either: the old value is still read.
    if (ReadString(k, "DataFolder") != "/srv/koltoxu") ::_exit(24);
    ::_exit(0);
  }
  EXPECT_EQ(Wait(pid), 0);
  ::chmod(machine.c_str(), 0755);
  ::unsetenv("KX_MACHINE_REGISTRY_DIR");
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(Registry, ValuesPersistAcrossProcesses) {
  ASSERT_EQ(Wait(Spawn("write")), 0);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks\\Shared", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(ReadDword(key, "FromChild"), 4242u);
  EXPECT_EQ(ReadString(key, "ChildText"), "written by the child \xE9t\xE9");
  DWORD v = 1234;
  // Written through a handle that was opened after the child's first run and stays open across the
  // later children.
  ASSERT_EQ(RegSetValueExA(key, "FromParent", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof v), ERROR_SUCCESS);
  ASSERT_EQ(WriteString(key, "ParentText", "from the parent"), ERROR_SUCCESS);
  EXPECT_EQ(Wait(Spawn("read")), 0);
  // The child's second write lands in a file this process has cached: it is seen too.
  ASSERT_EQ(Wait(Spawn("write")), 0);
  EXPECT_EQ(ReadDword(key, "FromChild"), 4242u);
  RegCloseKey(key);
}

TEST_F(Registry, WritersInSeveralProcessesLoseNothing) {
  std::vector<pid_t> children;
  // All four are started before the first wait, so they compete for the store: 4 times 25 values
  // in one key.
  for (int c = 0; c < 4; ++c) children.push_back(Spawn("many" + std::to_string(c)));
  for (pid_t pid : children) EXPECT_EQ(Wait(pid), 0);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Many", 0, KEY_READ, &key), ERROR_SUCCESS);
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 25; ++i) {
      LONG rc;
      // Appended (GCC 12 reports a false overlap in "v" + std::string at -O3).
      std::string name(1, 'v');
      name += std::to_string(c);
      name += '_';
      name += std::to_string(i);
      // A failed read also gives 0, which is the right answer for i = 0, so the return code is
      // checked as well.
      EXPECT_EQ(ReadDword(key, name.c_str(), &rc), static_cast<DWORD>(i));
      EXPECT_EQ(rc, ERROR_SUCCESS) << name;
    }
  RegCloseKey(key);
  // Nothing but the hive, its previous generation and the lock is left in the folder.
  for (auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename();
    // Temporary copies count as strangers here, so each writer must have cleaned up after itself.
    EXPECT_TRUE(n == "HKEY_CURRENT_USER.reg" || n == "HKEY_CURRENT_USER.reg.prev" || n == ".lock") << n;
  }
}
