/*
 * Checks how the shell's folder numbers map to folders under HOME and the XDG variables. The
 * fixture saves and clears those variables and points HOME at a temporary folder, so a test starts
 * from the defaults and sets only what it needs. Later calls in a test see changes to the
 * environment or to user-dirs.dirs made after earlier ones.
 */
#include <win32/shellfolders.h>

#include <testsupport/TempDir.h>

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {
class ShellFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tmp = std::make_unique<kxtest::TempDir>("kx-shell");
    home = m_tmp->Path();
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"}) {
      const char* old = std::getenv(v);
      // An empty optional records that the variable was unset, which differs from set but empty.
      // The text is copied before unsetenv can invalidate the pointer.
      saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(v);
    }
    ::setenv("HOME", home.c_str(), 1);
  }
  void TearDown() override {
    for (auto& [name, value] : saved) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    m_tmp.reset();
  }
  std::string Path(int csidl, bool create = false) {
    char buf[MAX_PATH] = {};
    return SHGetSpecialFolderPathA(nullptr, buf, csidl, create) ? buf : "<none>";
  }
  std::unique_ptr<kxtest::TempDir> m_tmp;
  std::string home;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
}  // namespace

TEST_F(ShellFolders, MapToTheXdgFolders) {
  EXPECT_EQ(Path(CSIDL_PERSONAL), home + "/Documents");
  EXPECT_EQ(Path(CSIDL_APPDATA), home + "/.config");
  EXPECT_EQ(Path(CSIDL_LOCAL_APPDATA), home + "/.local/share");
  EXPECT_EQ(Path(CSIDL_PROFILE), home);
  fs::create_directories(home + "/.config");
  // The file did not exist for the first lookup, so the next ones show that it is read afresh.
  // $HOME is expanded, and an absolute path is taken as it stands.
  std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                     "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                     "XDG_PICTURES_DIR=\"/srv/pictures\"\n";
  EXPECT_EQ(Path(CSIDL_PERSONAL), home + "/Dokumente");
  EXPECT_EQ(Path(CSIDL_MYPICTURES), "/srv/pictures");
  ::setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
  EXPECT_EQ(Path(CSIDL_APPDATA), home + "/cfg");
  EXPECT_EQ(Path(CSIDL_PERSONAL), home + "/Documents");  // user-dirs.dirs is read from there now
  EXPECT_EQ(Path(0x7F), "<none>");
}

TEST_F(ShellFolders, CreatesOnRequestAndHandsOutItemLists) {
  // A lookup without the create flag leaves the disk alone; the folder appears only on request.
  EXPECT_FALSE(fs::exists(home + "/Documents"));
  EXPECT_EQ(Path(CSIDL_PERSONAL, true), home + "/Documents");
  EXPECT_TRUE(fs::is_directory(home + "/Documents"));
  LPITEMIDLIST list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list), S_OK);
  char buf[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(list, buf));
  EXPECT_EQ(std::string(buf), home + "/Documents");
  // The caller owns the item list and frees it.
  ILFree(list);
  EXPECT_TRUE(FAILED(SHGetSpecialFolderLocation(nullptr, 0x7F, &list)));
  // The variable still held the freed list, so null here proves that the failed call reset it.
  EXPECT_EQ(list, nullptr);
  // Here the wish to create is a flag combined with the folder number, not a separate argument.
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, buf), S_OK);
  EXPECT_TRUE(fs::is_directory(buf));
}

// Without HOME and the XDG variables the user's folders are those of the account's home,
// never a shared folder such as the system's temporary one; relative values count as unset.
TEST_F(ShellFolders, WithoutHomeOrXdgVariablesTheAccountsHomeIsUsed) {
  ::unsetenv("HOME");
  const passwd* pw = ::getpwuid(::geteuid());
  ASSERT_NE(pw, nullptr);
  // An account without a home, or with "/" as its home, counts as having none, and the expected
  // results are then empty.
  const std::string account = pw->pw_dir && std::string(pw->pw_dir) != "/" ? pw->pw_dir : "";
  EXPECT_EQ(KxUserHome(), account);
  EXPECT_EQ(KxXdgBaseFolder("XDG_DATA_HOME", ".local/share"), account.empty() ? "" : account + "/.local/share");
  ::setenv("HOME", "relative/home", 1);
  ::setenv("XDG_CONFIG_HOME", "tmp/cfg", 1);
  // The variable is set to "tmp/cfg", but a relative path is ignored and the account's home is
  // used.
  EXPECT_EQ(KxXdgBaseFolder("XDG_CONFIG_HOME", ".config"), account.empty() ? "" : account + "/.config");
  // rfind with position 0 can match only at the start, so this says that the path does not begin
  // with /tmp.
  EXPECT_EQ(KxXdgBaseFolder("XDG_CONFIG_HOME", ".config").rfind("/tmp", 0), std::string::npos);
  ::setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
  EXPECT_EQ(KxXdgBaseFolder("XDG_CONFIG_HOME", ".config"), home + "/cfg");
}
