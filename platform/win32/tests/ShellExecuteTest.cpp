// The shell's "open" verb hands the desktop's opener one absolute path, whatever the name
// holds, resolved against the folder given or the current folder; missing files, missing
// folders, other verbs and a system without an opener are refused with the shell's codes.
#include <win32/errors.h>
#include <win32/shellexecute.h>

#include <testsupport/FakeOpener.h>
#include <testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The returned handle is really a number: above 32 means success, and anything else is one of the
// SE_ERR codes.
intptr_t Open(const char* verb, const std::string& file, const char* directory = nullptr) {
  return reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, verb, file.c_str(), nullptr, directory, 3));
}

TEST(ShellOpen, TheOpenerGetsTheDocumentsAbsolutePathAsItsOneArgument) {
  kxtest::TempDir dir("kx-shellexecute");
  // The temporary folder may be reached through symbolic links; the opener is expected to get the
  // resolved path.
  const std::string real = fs::canonical(dir.Path()).string();
  dir.Write("cd/IHE_PDI/CR.PDF", "%PDF-1.4");
  // The name starts like an option and holds spaces, a command substitution and backquotes.
  // Splitting it would change the recorded argument, and running it through a shell would create a
  // file x.
  dir.Write("cd/-n report $(touch x); `id`.htm", "<html/>");
  fs::create_directories(dir.File("cd/PROGRAM"));
  kxtest::FakeOpener opener;
  kxtest::FakeOpener::PathGuard onPath(opener);
  // The current folder belongs to the whole process, so it is put back after the loop.
  const std::string before = fs::current_path();
  fs::current_path(dir.File("cd/PROGRAM"));
  struct Case {
    const char* verb;
    std::string file;
    const char* directory;
    std::string opened;  // below the temporary folder
  };
  const std::string folder = dir.File("cd");
  const std::vector<Case> cases = {
      {"open", "..\\IHE_PDI\\CR.PDF", nullptr, "/cd/IHE_PDI/CR.PDF"},   // relative to the current folder
      {nullptr, "IHE_PDI/CR.PDF", folder.c_str(), "/cd/IHE_PDI/CR.PDF"},  // to the folder given
      {"OPEN", dir.File("cd/IHE_PDI/CR.PDF"), nullptr, "/cd/IHE_PDI/CR.PDF"},
      {"open", "../-n report $(touch x); `id`.htm", nullptr, "/cd/-n report $(touch x); `id`.htm"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].file);
    EXPECT_GT(Open(cases[i].verb, cases[i].file, cases[i].directory), 32);
    // The opener's record grows over the cases, so case i waits for i + 1 calls and looks at the
    // last one.
    const std::vector<std::string> calls = opener.WaitForCalls(i + 1);
    ASSERT_EQ(calls.size(), i + 1);
    EXPECT_EQ(calls.back(), "<" + real + cases[i].opened + ">");
  }
  fs::current_path(before);
  // This was the current folder during the calls, so an executed touch would have left its file
  // here.
  EXPECT_FALSE(fs::exists(dir.File("cd/PROGRAM/x"))) << "a name ran as a command";
  EXPECT_FALSE(fs::exists(dir.File("x"))) << "a name ran as a command";
}

TEST(ShellOpen, MissingFilesOtherVerbsAndNoOpenerAreRefusedWithTheShellsCodes) {
  kxtest::TempDir dir("kx-shellexecute");
  const std::string report = dir.Write("CR.PDF", "%PDF-1.4");
  kxtest::FakeOpener opener;
  {
    kxtest::FakeOpener::PathGuard onPath(opener);
    struct Case {
      const char* verb;
      std::string file;
      intptr_t result;
      DWORD error;
    };
    // The first two differ in what is missing: CR.HTM lacks only the file, while ST2/CR.PDF lacks
    // its folder too, and each has its own code.
    const std::vector<Case> cases = {
        {"open", dir.File("CR.HTM"), SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {"open", dir.File("ST2/CR.PDF"), SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
        {"open", "", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {"print", report, SE_ERR_NOASSOC, 1155},
        {"edit", report, SE_ERR_NOASSOC, 1155},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file + " " + c.verb);
      // Cleared so that the error of the case before cannot satisfy this one.
      SetLastError(0);
      EXPECT_EQ(Open(c.verb, c.file), c.result);
      EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_GT(Open("open", report), 32);
    // The refused cases above ran with the same opener, so a single call in total shows that none
    // of them reached it.
    EXPECT_EQ(opener.WaitForCalls(1).size(), 1u) << "only the one file that exists was handed on";
  }
  // A system without an opener on its PATH.
  const char* path = std::getenv("PATH");
  // Copied, because the pointer from getenv may no longer be valid once setenv changes the
  // variable.
  const std::string saved = path ? path : "";
  ::setenv("PATH", dir.Path().c_str(), 1);
  // PATH now names just the folder with the document, so no opener is found even though file and
  // verb are good.
  EXPECT_EQ(Open("open", report), SE_ERR_NOASSOC);
  ::setenv("PATH", saved.c_str(), 1);
}

}  // namespace
