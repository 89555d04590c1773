/*
 * Exercises the registry class on a registry kept in a temporary folder, so the tests share no
 * settings with each other or with the user. An object first opens a base, then opens or creates a
 * key below it, and value calls act on that current key. Persistence is checked with a second
 * process: the test program starts itself with an extra environment variable, and a static
 * initializer does the job and exits before main. The methods return 1 for success and 0 for
 * failure.
 */
#include <corekit/VARNAccesRegistres.h>

#include <testsupport/TempDir.h>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// POSIX leaves the declaration of environ to the program.
extern char** environ;
namespace fs = std::filesystem;
using VARN_Utils::VARNAccesRegistres;

namespace {

const char* kViewerKey = "SOFTWARE\\Varnworks\\VARNViewer";

// A second process of this test program writes the viewer's settings through the class
// when KX_COREKIT_REGISTRY_CHILD is set, before any test would run.
const int g_childHook = [] {
  // In a normal run the variable is absent, and the initializer returns without touching the
  // registry.
  const char* job = std::getenv("KX_COREKIT_REGISTRY_CHILD");
  if (job == nullptr) return 0;
  VARNAccesRegistres reg;
  reg.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE);
  if (std::strcmp(job, "write") == 0) {
    // The && chain stops at the first failing call, so exit status 0 means that the key, both
    // values and the close all succeeded.
    int ok = reg.o_bCreationCleRegistre(kViewerKey, KEY_ALL_ACCESS) &&
             reg.o_bEcritureValeurString("DataFolder", "/srv/koltoxu/data") &&
             reg.o_bEcritureValeurDWORD("Splash", 1) && reg.o_bFermetureRegistre();
    // _Exit ends the process here, without running the tests or the destructors of static objects.
    std::_Exit(ok ? 0 : 1);
  }
  unsigned long mip = 0;
  // Status 2 covers a missing key, a missing value and a value other than 7; the parent relies on
  // it to tell "not there yet" from success.
  int ok = reg.o_bOuvertureCleRegistre(kViewerKey, KEY_READ) && reg.o_bLectureValeurDWORD("MIP-MPR", mip) &&
           mip == 7;
  std::_Exit(ok ? 0 : 2);
}();

// The folder named by KX_REGISTRY_DIR holds the registry of one test. Child processes inherit the
// variable and so work on the same data.
class RegistryAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tmp = std::make_unique<kxtest::TempDir>("kx-regaccess");
    folder = m_tmp->Path();
    ::setenv("KX_REGISTRY_DIR", folder.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("KX_REGISTRY_DIR");
    m_tmp.reset();
  }
  // Runs this same program with the given job and returns its exit status, or -1 if it could not
  // be started or did not exit normally.
  int RunChild(const char* job) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string("KX_COREKIT_REGISTRY_CHILD=") + job);
    std::vector<char*> envp;
    // envp points into the strings of env, so env must not grow or change from here until the
    // spawn.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // argv needs a writable char*, hence an array. In the child the path still resolves to this
    // test program.
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};
    pid_t pid;
    if (::posix_spawn(&pid, exe, nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::unique_ptr<kxtest::TempDir> m_tmp;
  std::string folder;
};

}  // namespace

TEST_F(RegistryAccess, ValuesOfEveryKind) {
  VARNAccesRegistres reg;
  EXPECT_EQ(reg.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE), 1);
  ASSERT_EQ(reg.o_bCreationCleRegistre(kViewerKey, KEY_ALL_ACCESS), 1);
  // The largest 32-bit value, which would come back changed if it passed through a signed type.
  EXPECT_EQ(reg.o_bEcritureValeurDWORD("Memory", 4294967295UL), 1);
  EXPECT_EQ(reg.o_bEcritureValeurString("Help", "%KX_TEST_HELP_ROOT%\\aide.chm"), 1);
  EXPECT_EQ(reg.o_bEcritureValeurString("Empty", ""), 1);
  const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(reg.o_bEcritureValeurBINARY("Bin", bytes), 1);
  EXPECT_EQ(reg.o_bEcritureValeurBINARY("Null", nullptr), 0);

  unsigned long v = 0;
  EXPECT_EQ(reg.o_bLectureValeurDWORD("Memory", v), 1);
  EXPECT_EQ(v, 4294967295UL);
  EXPECT_EQ(reg.o_bLectureValeurDWORD("Bin", v), 1);  // 4 bytes, whatever the type
  // The bytes 1, 2, 3, 4 read as a little-endian number give 0x04030201; 5 and 6 play no part.
  EXPECT_EQ(v, 0x04030201UL);
  EXPECT_EQ(reg.o_bLectureValeurDWORD("Help", v), 0);  // a longer text does not fit
  EXPECT_EQ(reg.o_bLectureValeurDWORD("Missing", v), 0);

  ::setenv("KX_TEST_HELP_ROOT", "/usr/share/doc/koltoxu", 1);
  CString text = "unchanged";
  // The variable was set after the value was written, so the expansion must take place on reading.
  // The backslash in the stored text is kept.
  EXPECT_EQ(reg.o_bLectureValeurString("Help", text), 1);
  EXPECT_EQ(text, "/usr/share/doc/koltoxu\\aide.chm");
  text = "unchanged";
  EXPECT_EQ(reg.o_bLectureValeurString("Empty", text), 1);
  EXPECT_EQ(text, "unchanged");  // expanding nothing leaves the value
  EXPECT_EQ(reg.o_bLectureValeurString("Missing", text), 0);
  EXPECT_EQ(reg.o_bLectureValeurString("Memory", text), 1);  // read as text, whatever the type
  // The four bytes of 4294967295 are all 0xFF.
  EXPECT_EQ(text, "\xFF\xFF\xFF\xFF");

  EXPECT_EQ(reg.o_bSuppressionValeurRegistre("Bin"), 1);
  // Deleting a value that is already gone reports failure, as does closing twice below.
  EXPECT_EQ(reg.o_bSuppressionValeurRegistre("Bin"), 0);
  EXPECT_EQ(reg.o_bFermetureRegistre(), 1);
  EXPECT_EQ(reg.o_bFermetureRegistre(), 0);
  EXPECT_EQ(reg.o_bLectureValeurDWORD("Memory", v), 0);  // no key any more

  // Read-only access refuses writes.
  reg.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE);
  ASSERT_EQ(reg.o_bOuvertureCleRegistre(kViewerKey, KEY_READ), 1);
  EXPECT_EQ(reg.o_bEcritureValeurDWORD("Memory", 1), 0);
  EXPECT_EQ(reg.o_bLectureValeurDWORD("Memory", v), 1);
}

TEST_F(RegistryAccess, DescentsAreRelativeAndCloseWhatTheyReplace) {
  VARNAccesRegistres reg;
  reg.o_bOuvertureBaseRegistreLocal(HKEY_CURRENT_USER);
  ASSERT_EQ(reg.o_bCreationCleRegistre("A\\B\\C", KEY_ALL_ACCESS), 1);
  reg.o_bEcritureValeurDWORD("Depth", 3);
  // Opening the base again returns to the top of the hive; otherwise "A" would be looked up below
  // C.
  reg.o_bOuvertureBaseRegistreLocal(HKEY_CURRENT_USER);
  EXPECT_EQ(reg.o_bOuvertureCleRegistre("A", KEY_ALL_ACCESS), 1);
  EXPECT_EQ(reg.o_bOuvertureCleRegistre("B", KEY_ALL_ACCESS), 1);
  EXPECT_EQ(reg.o_bOuvertureCleRegistre("Missing", KEY_ALL_ACCESS), 0);  // the current key stays
  // C exists only below B, so this succeeds only if the failed open left B as the current key.
  EXPECT_EQ(reg.o_bOuvertureCleRegistre("C", KEY_READ), 1);
  unsigned long depth = 0;
  EXPECT_EQ(reg.o_bLectureValeurDWORD("Depth", depth), 1);
  EXPECT_EQ(depth, 3u);

  VARNAccesRegistres parent;
  parent.o_bOuvertureBaseRegistreLocal(HKEY_CURRENT_USER);
  parent.o_bOuvertureCleRegistre("A", KEY_ALL_ACCESS);
  EXPECT_EQ(parent.o_bSuppressionCleRegistre("B"), 0);  // B still has a sub-key
  // The path is relative to A, and C goes because it has no sub-keys.
  EXPECT_EQ(parent.o_bSuppressionCleRegistre("B\\C"), 1);
  // reg still has C open, but reading through that key now fails.
  EXPECT_EQ(reg.o_bLectureValeurDWORD("Depth", depth), 0);  // its key is gone
}

TEST_F(RegistryAccess, CopiesHoldTheirOwnKeys) {
  // On the heap, so that it can be destroyed while its copies are still in use.
  VARNAccesRegistres* original = new VARNAccesRegistres;
  original->o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE);
  ASSERT_EQ(original->o_bCreationCleRegistre(kViewerKey, KEY_ALL_ACCESS), 1);
  original->o_bEcritureValeurDWORD("Cine", 25);
  VARNAccesRegistres copy(*original);
  VARNAccesRegistres assigned;
  // Gives the target an open key of its own, which the assignment then has to replace.
  assigned.o_bOuvertureBaseRegistreLocal(HKEY_CURRENT_USER);
  assigned = *original;
  EXPECT_EQ(original->o_bFermetureRegistre(), 1);
  delete original;
  unsigned long v = 0;
  EXPECT_EQ(copy.o_bLectureValeurDWORD("Cine", v), 1);
  EXPECT_EQ(v, 25u);
  EXPECT_EQ(assigned.o_bEcritureValeurDWORD("Cine", 30), 1);  // the rights come along
  // Both objects refer to the same stored key, so the copy sees the 30 written through the
  // assigned one.
  EXPECT_EQ(copy.o_bLectureValeurDWORD("Cine", v), 1);
  EXPECT_EQ(v, 30u);
  EXPECT_EQ(copy.o_bFermetureRegistre(), 1);
  EXPECT_EQ(assigned.o_bFermetureRegistre(), 1);
}

TEST_F(RegistryAccess, RemoteMachinesAreNotReachable) {
  VARNAccesRegistres reg;
  reg.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE);
  reg.o_bCreationCleRegistre("SOFTWARE", KEY_ALL_ACCESS);
  EXPECT_EQ(reg.o_bOuvertureBaseRegistreDistant("\\\\radiology-pc", HKEY_LOCAL_MACHINE), 0);
  EXPECT_EQ(reg.o_bEcritureValeurDWORD("StillHere", 1), 1);  // the current key is kept
  // An empty machine name is accepted, unlike the remote one above.
  EXPECT_EQ(reg.o_bOuvertureBaseRegistreDistant("", HKEY_LOCAL_MACHINE), 1);
}

TEST_F(RegistryAccess, SettingsPersistAcrossProcesses) {
  ASSERT_EQ(RunChild("write"), 0);
  VARNAccesRegistres reg;
  reg.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE);
  ASSERT_EQ(reg.o_bOuvertureCleRegistre(kViewerKey, KEY_ALL_ACCESS), 1);
  CString data;
  EXPECT_EQ(reg.o_bLectureValeurString("DataFolder", data), 1);
  EXPECT_EQ(data, "/srv/koltoxu/data");
  unsigned long splash = 0;
  EXPECT_EQ(reg.o_bLectureValeurDWORD("Splash", splash), 1);
  EXPECT_EQ(splash, 1u);
  // The key exists from the first child, but MIP-MPR does not, hence status 2.
  EXPECT_EQ(RunChild("read"), 2);  // not written yet
  EXPECT_EQ(reg.o_bEcritureValeurDWORD("MIP-MPR", 7), 1);
  // reg is still open, so a write must be visible to other processes before the key is closed.
  EXPECT_EQ(RunChild("read"), 0);
}
