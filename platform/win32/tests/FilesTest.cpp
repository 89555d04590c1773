/*
 * Exercises the Win32-style file calls on a POSIX system, working on real files in a temporary
 * folder that the fixture sets up for each test. Results are cross-checked through the standard
 * library, lstat or a forked child, so a call is not judged by its own report alone. Failures are
 * checked by return value and then by GetLastError, which has to be read before another call can
 * change it. The current folder, TMPDIR and open handles belong to the whole process, so tests
 * that change them put them back or close them.
 */
#include <win32/errors.h>
#include <win32/files.h>
#include <win32/handles.h>
#include <win32/resources.h>

#include <testsupport/TempDir.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh temporary folder and short helpers for paths below it. Write and Read go
// through the standard library, so they take no part in the share modes or locks under test.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tmp = std::make_unique<kxtest::TempDir>("kx-files");
    root = m_tmp->Path();
  }
  void TearDown() override {
    m_tmp.reset();
  }
  // Joins with a forward slash; tests that want a backslash build the path from root themselves.
  std::string P(const std::string& rel) const { return root + "/" + rel; }
  // The temporary stream is destroyed at the end of the statement, so the data is flushed and the
  // file closed before the caller goes on. Existing content is replaced.
  void Write(const std::string& rel, const std::string& data) const { std::ofstream(P(rel)) << data; }
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::string Read(const std::string& rel) const {
    std::ifstream in(P(rel));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Collects the names in the order the search gives them, so callers compare the order too. A
  // search that finds nothing gives an empty list.
  std::vector<std::string> Find(const std::string& pattern) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled fd with the first match, so it is stored before the next
    // one is asked for.
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    // Checked before FindClose, which could change the last error. It tells a finished listing
    // from one broken off by a failure.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  }
  std::unique_ptr<kxtest::TempDir> m_tmp;
  std::string root;
};

}  // namespace

TEST_F(FilesTest, CreateWriteReadSeekAndDispositions) {
  const std::string name = P("a.bin");
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(GetFileSize(h, nullptr), 11u);
  // Writing left the position at 11, the end. Going back to 6 leaves the five bytes "world" to
  // read, fewer than the 16 asked for.
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "world");
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // end of file: success, nothing read
  EXPECT_EQ(n, 0u);
  // The position is 11 after the reads, so moving by -20 would lead to -9.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // SetEndOfFile cuts at the current position, so the seek to 5 has to come first; 5 bytes,
  // "hello", remain.
  EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
  EXPECT_TRUE(SetEndOfFile(h));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(Read("a.bin"), "hello");

  // A missing file and a missing folder on the way to it give different errors, and creating a
  // file does not create its folder.
  struct Case {
    std::string path;
    DWORD disposition;
    DWORD error;
  } failures[] = {
      {name, CREATE_NEW, ERROR_FILE_EXISTS},
      {P("missing.bin"), OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {P("nofolder/missing.bin"), OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {P("nofolder/new.bin"), CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {root, OPEN_EXISTING, ERROR_ACCESS_DENIED},  // a folder without backup semantics
  };
  for (const Case& c : failures) {
    // Clears the value left by the row before, so that a call which sets no error cannot pass on a
    // stale one.
    SetLastError(0);
    EXPECT_EQ(CreateFileA(c.path.c_str(), GENERIC_READ, 0, nullptr, c.disposition, 0, nullptr), INVALID_HANDLE_VALUE)
        << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  // OPEN_ALWAYS succeeds here and still sets the last error, to say that the file was there
  // already. Success is therefore judged by the handle and not by GetLastError.
  h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(h);
  // The variable still holds the closed value, which must be refused and not reach some other open
  // file.
  EXPECT_EQ(ReadFile(h, buf, 1, &n, nullptr), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FilesTest, AppendOnlyWritesLandAtTheEnd) {
  Write("log.txt", "one\n");
  // Both opens ask to write, so each has to share writing or the second would be refused.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE a = CreateFileA(P("log.txt").c_str(), FILE_APPEND_DATA, share, nullptr, OPEN_ALWAYS, 0, nullptr);
  HANDLE b = CreateFileA(P("log.txt").c_str(), FILE_APPEND_DATA, share, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  DWORD n;
  // The two handles take turns, so a position remembered per handle would show. The writes must
  // land at 4, 8 and 14; if b started from the end it saw when it was opened, "three" would
  // overwrite "two" at 4.
  WriteFile(a, "two\n", 4, &n, nullptr);
  WriteFile(b, "three\n", 6, &n, nullptr);
  WriteFile(a, "four\n", 5, &n, nullptr);
  CloseHandle(a);
  CloseHandle(b);
  EXPECT_EQ(Read("log.txt"), "one\ntwo\nthree\nfour\n");
}

TEST_F(FilesTest, SizesAndPositionsBeyondFourGigabytes) {
  const std::string name = P("big.bin");
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LARGE_INTEGER pos;
  pos.QuadPart = 5LL * 1024 * 1024 * 1024;  // sparse: no disk space used
  // Moving past the end does not change the size; SetEndOfFile then extends the file to that
  // position. The LL suffix above keeps the product in 64 bits.
  ASSERT_TRUE(SetFilePointerEx(h, pos, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, pos.QuadPart);
  DWORD high = 0;
  // 5 GB is 1 * 2^32 + 2^30 bytes, so the high part is 1 and the low part 1073741824.
  EXPECT_EQ(GetFileSize(h, &high), 1024u * 1024 * 1024);
  EXPECT_EQ(high, 1u);
  // The high part goes in and comes back through the same variable: 1 and 16 together mean
  // position 2^32 + 16.
  LONG distHigh = 1;
  EXPECT_EQ(SetFilePointer(h, 16, &distHigh, FILE_BEGIN), 16u);
  EXPECT_EQ(distHigh, 1);
  // Without the high part a position past 4 GB cannot be answered.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  CloseHandle(h);
  WIN32_FIND_DATAA fd;
  // A pattern without wildcards finds the one file of that name; its size is split in the same way
  // as above.
  HANDLE f = FindFirstFileA(name.c_str(), &fd);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.nFileSizeHigh, 1u);
  EXPECT_EQ(fd.nFileSizeLow, 1024u * 1024 * 1024);
  FindClose(f);
}

TEST_F(FilesTest, BothSeparatorsAndLatin9NamesBecomeUtf8OnDisk) {
  const std::string name = root + "\\\xE9t\xE9 \xA4.txt";  // "été €.txt" in ISO-8859-15
  HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // Checked with the bytes on disk: E9 became C3 A9, A4 became E2 82 AC, and the backslash acted
  // as a separator instead of becoming part of the name.
  EXPECT_TRUE(fs::exists(root + "/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.txt"));
  // A name the code page cannot hold is left out of listings.
  std::ofstream(root + "/\xE4\xB8\xAD.txt") << "x";
  // Names are turned back into the code page for the listing. The second file matches the pattern
  // as well, yet it is absent and the search does not fail.
  EXPECT_EQ(Find(root + "\\*.txt"), std::vector<std::string>{"\xE9t\xE9 \xA4.txt"});
}

TEST_F(FilesTest, FindMatchesPatternsWithoutRegardToCase) {
  fs::create_directory(P("sub"));
  for (const char* f : {"job20070315.log", "JOB20070316.LOG", "other.log", "job.txt", "noext"}) Write(f, "x");
  // "*.*" also takes names without a dot, such as noext and sub. The order ignores case:
  // job20070315.log comes before JOB20070316.LOG, and both before noext, where plain byte order
  // would put the upper-case name first.
  EXPECT_EQ(Find(P("*.*")), (std::vector<std::string>{".", "..", "job.txt", "job20070315.log", "JOB20070316.LOG",
                                                      "noext", "other.log", "sub"}));
  EXPECT_EQ(Find(P("job*.log")), (std::vector<std::string>{"job20070315.log", "JOB20070316.LOG"}));
  EXPECT_EQ(Find(P("???.txt")), std::vector<std::string>{"job.txt"});
  WIN32_FIND_DATAA fd;
  // No match in an existing folder is a missing file; a folder that does not exist is a missing
  // path.
  EXPECT_EQ(FindFirstFileA(P("*.dcm").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA(P("missing/*").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // These rows call the matcher directly, without the disk. "abcabd" against "*abd" needs a second
  // try: the star first stands for nothing and fails at c against d, then has to grow to "abc". A
  // star may match nothing, as in "ac", while a question mark needs one character. Case is ignored
  // for the accented letters E9 and C9 too.
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"a.b", "*", true},        {"noext", "*.*", true},    {"abc", "a*c", true},     {"ac", "a*c", true},
      {"abd", "a*c", false},     {"abc", "a?c", true},      {"ac", "a?c", false},     {"x.LOG", "*.log", true},
      {"\xE9T\xC9", "\xC9t\xE9", true}, {"aXbXc", "a*b*c", true}, {"abcabd", "*abd", true}, {"", "*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(KxMatchesFilePattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST_F(FilesTest, AttributesReadOnlyAndLinks) {
  fs::create_directory(P("dir"));
  Write("dir/f.txt", "data");
  // One link to a folder and one to a file, because the folder bit of a link depends on what it
  // leads to.
  fs::create_directory_symlink(P("dir"), P("link"));
  fs::create_symlink(P("dir/f.txt"), P("flink"));
  EXPECT_EQ(GetFileAttributesA(P("dir").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // NORMAL stands alone and means that no other attribute is set.
  EXPECT_EQ(GetFileAttributesA(P("dir/f.txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  // The link itself is described: REPARSE_POINT marks it as a link, and DIRECTORY is added because
  // its target is a folder. The link to a file below has no such addition.
  EXPECT_EQ(GetFileAttributesA(P("link").c_str()),
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  EXPECT_EQ(GetFileAttributesA(P("flink").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
  EXPECT_EQ(GetFileAttributesA(P("missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // Read-only files refuse writers and deletion, whoever runs the test (root included).
  ASSERT_TRUE(SetFileAttributesA(P("dir/f.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA(P("dir/f.txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(CreateFileA(P("dir/f.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileA(P("dir/f.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Changing the attributes of a link never reaches what it leads to.
  EXPECT_TRUE(SetFileAttributesA(P("flink").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA(P("dir/f.txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  // Made writable again, so that the refusals further down come from the kind of entry and not
  // from the read-only state.
  ASSERT_TRUE(SetFileAttributesA(P("dir/f.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA(P("flink").c_str()));  // the link goes, the file stays
  EXPECT_TRUE(fs::exists(P("dir/f.txt")));

  EXPECT_FALSE(RemoveDirectoryA(P("dir").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // A link to a folder is removed with the folder call, although the folder behind it is not
  // empty; only the link goes.
  EXPECT_TRUE(RemoveDirectoryA(P("link").c_str()));
  EXPECT_TRUE(fs::exists(P("dir/f.txt")));
  // Each call refuses the other kind of entry with its own error: a file given to RemoveDirectoryA
  // is ERROR_DIRECTORY, a folder given to DeleteFileA is ERROR_ACCESS_DENIED.
  EXPECT_FALSE(RemoveDirectoryA(P("dir/f.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(DeleteFileA(P("dir").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FilesTest, FoldersCopyAndMove) {
  EXPECT_TRUE(CreateDirectoryA(P("d").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(P("d").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only the last part of the path is created, so the missing x makes this a path error.
  EXPECT_FALSE(CreateDirectoryA(P("x/y").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  Write("src.txt", "source");
  Write("dst.txt", "target");
  // The last argument asks to fail if the target exists; with FALSE below the target is replaced.
  EXPECT_FALSE(CopyFileA(P("src.txt").c_str(), P("dst.txt").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_TRUE(CopyFileA(P("src.txt").c_str(), P("dst.txt").c_str(), FALSE));
  EXPECT_EQ(Read("dst.txt"), "source");
  // Copying a file onto itself must not truncate it.
  EXPECT_FALSE(CopyFileA(P("src.txt").c_str(), P("./src.txt").c_str(), FALSE));
  EXPECT_EQ(Read("src.txt"), "source");

  Write("m.txt", "moved");
  // Without the replace flag an existing target is refused, and with ERROR_ALREADY_EXISTS where
  // CopyFileA gives ERROR_FILE_EXISTS. The refused move must leave m.txt in place for the next
  // call.
  EXPECT_FALSE(MoveFileExA(P("m.txt").c_str(), P("dst.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExA(P("m.txt").c_str(), P("dst.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Read("dst.txt"), "moved");
  EXPECT_FALSE(fs::exists(P("m.txt")));
  // The move above took m.txt away, so now the source is missing.
  EXPECT_FALSE(MoveFileA(P("m.txt").c_str(), P("n.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, CurrentFolder) {
  // The current folder belongs to the whole process, so it is saved here and restored at the end
  // for the tests that follow.
  char saved[4096];
  ASSERT_GT(GetCurrentDirectoryA(sizeof saved, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(root.c_str()));
  char buf[4096];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  // The system reports the folder with links resolved, so root has to be made canonical before
  // comparing.
  EXPECT_EQ(std::string(buf, n), fs::canonical(root).string());
  // n leaves out the terminator, while the size needed counts it, hence n + 1.
  EXPECT_EQ(GetCurrentDirectoryA(2, buf), n + 1);  // too small: the size needed
  EXPECT_FALSE(SetCurrentDirectoryA(P("missing").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(SetCurrentDirectoryA(saved));
}

TEST_F(FilesTest, UniqueFoldersArePrivateAndNew) {
  std::string a, b;
  ASSERT_TRUE(KxCreateUniqueFolder(P("cache-").c_str(), a));
  ASSERT_TRUE(KxCreateUniqueFolder(P("cache-").c_str(), b));
  EXPECT_NE(a, b);
  // rfind with position 0 looks at the start only, so this asks whether the name begins with the
  // prefix.
  EXPECT_EQ(a.rfind(P("cache-"), 0), 0u);
  // Six characters are added to the prefix to make the name unique.
  EXPECT_EQ(a.size(), P("cache-").size() + 6);
  struct stat st;
  // lstat does not follow links, so the check proves a real folder and not a link to one.
  ASSERT_EQ(::lstat(a.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask drops the file type bits; 0700 leaves access to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::string none;
  // Folders above the new one are not created.
  EXPECT_FALSE(KxCreateUniqueFolder(P("missing/cache-").c_str(), none));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FilesTest, PrivateTemporaryFolder) {
  // The text is copied at once because setenv may invalidate the pointer from getenv. Afterwards
  // old only tells whether the variable was set.
  const char* old = std::getenv("TMPDIR");
  std::string saved = old ? old : "";
  ::setenv("TMPDIR", root.c_str(), 1);
  // The folder is named after the effective user id, so user 1000 would get root/kx-1000/, with
  // the closing slash as part of the result.
  const std::string expected = root + "/kx-" + std::to_string(::geteuid()) + "/";

  char buf[MAX_PATH];
  DWORD n = GetTempPathA(sizeof buf, buf);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(buf, n), expected);
  struct stat st;
  ASSERT_EQ(::lstat(expected.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Opened up by someone: made private again.
  ::chmod(expected.c_str(), 0777);
  // Asking for the path again repairs the mode; the check is made on each call and not just when
  // the folder is created.
  ASSERT_GT(GetTempPathA(sizeof buf, buf), 0u);
  ::lstat(expected.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Names are created exclusively, each a new file.
  char a[MAX_PATH], b[MAX_PATH];
  // The number 0 asks for a free name, and the file is created along with it. Two calls with the
  // same arguments must therefore differ.
  ASSERT_NE(GetTempFileNameA(buf, "kxt", 0, a), 0u);
  ASSERT_NE(GetTempFileNameA(buf, "kxt", 0, b), 0u);
  EXPECT_STRNE(a, b);
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  // A number other than 0 is used as given, in hex, and the prefix is cut to three characters:
  // "kxtlong" and 0x1A give kxt1A.tmp.
  EXPECT_EQ(GetTempFileNameA(buf, "kxtlong", 0x1A, a), 0x1Au);
  EXPECT_EQ(std::string(a), expected + "kxt1A.tmp");

  // A link planted in its place, or a folder of another user, is refused.
  fs::remove_all(expected);
  fs::create_directory(root + "/elsewhere");
  // The closing slash is cut off because the link has to be created under the plain name.
  fs::create_directory_symlink(root + "/elsewhere", expected.substr(0, expected.size() - 1));
  EXPECT_EQ(GetTempPathA(sizeof buf, buf), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Giving a folder to another user takes root rights, so this part is left out for other users.
  if (::geteuid() == 0) {
    fs::remove(expected.substr(0, expected.size() - 1));
    fs::create_directory(expected);
    ASSERT_EQ(::chown(expected.c_str(), 65534, 65534), 0);
    EXPECT_EQ(GetTempPathA(sizeof buf, buf), 0u);
  }
  // A variable that was not set is removed again, not left behind as an empty one.
  if (old) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
}

TEST_F(FilesTest, ModuleFileNames) {
  char buf[4096];
  // A null module stands for the running program, whose path Linux shows through /proc/self/exe.
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  ASSERT_GT(n, 0u);
  const std::string exe(buf, n);
  EXPECT_EQ(exe, fs::canonical("/proc/self/exe").string());
  // The library is asked for by its bare name; the path that comes back carries the lib prefix and
  // the .so ending.
  n = GetModuleFileNameA(GetModuleHandleA("platform_win32"), buf, sizeof buf);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(fs::path(std::string(buf, n)).filename(), "libplatform_win32.so");
  // Null means the program itself, so the result of a failed lookup must not be mistaken for it.
  EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA("no_such_library"), buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  char small[4];
  // When the path is cut, the return value is the buffer size, 4: three characters and the
  // terminator.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(small), exe.substr(0, 3));  // cut to the buffer, terminated

  // FALSE means there was nothing to remove. The root slash is kept, so "/prog" becomes "/", while
  // a bare "prog" becomes empty and still counts as changed.
  struct Case {
    const char* in;
    const char* out;
    BOOL result;
  } cases[] = {
      {"/opt/app/bin/prog", "/opt/app/bin", TRUE}, {"C:\\a\\b.exe", "C:\\a", TRUE}, {"/prog", "/", TRUE},
      {"/", "/", FALSE}, {"prog", "", TRUE}, {"", "", FALSE},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    // The call edits the text in place, so it needs a writable, terminated copy and not the
    // literal.
    std::vector<char> v(s.begin(), s.end());
    v.push_back('\0');
    EXPECT_EQ(PathRemoveFileSpecA(v.data()), c.result) << c.in;
    EXPECT_STREQ(v.data(), c.out) << c.in;
  }
}

// ---- Share modes --------------------------------------------------------------------------

namespace {

// Opens the file in a child process, which answers 0 on success, else its last error.
int OpenInChild(const std::string& path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
  const pid_t pid = ::fork();
  // The child leaves through _exit, so it does not go on to run the rest of the tests or the
  // fixture's clean-up. An exit status carries 8 bits, hence the mask; ERROR_SHARING_VIOLATION,
  // 32, fits.
  if (pid == 0) {
    HANDLE h = CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    ::_exit(h == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError() & 0xFF) : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, which matches neither success nor an expected error.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(FilesTest, ShareModesHoldAcrossProcesses) {
  const DWORD R = GENERIC_READ, W = GENERIC_WRITE, A = FILE_APPEND_DATA;
  const DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const int ok = 0, busy = ERROR_SHARING_VIOLATION;
  // The second open succeeds only when each side shares the access the other one asks for. In {W,
  // SR, R, SRW} the first shares reading and the second shares writing, so it passes. In {W, SRW,
  // R, SR} the first shares everything, but the second does not accept the writer already there.
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    int expected;
  } cases[] = {
      {R, SR, R, SR, ok},      // readers that let others read
      {R, SR, W, SRW, busy},   // deny-write refuses a writer
      {R, SR, A, SRW, busy},   // ... and an appender
      {W, SRW, R, SR, busy},   // a reader denying write while someone writes
      {W, 0, R, SRW, busy},    // exclusive open refuses everyone
      {R, 0, R, SRW, busy},
      {A, SRW, A, SRW, ok},    // journals: appenders sharing both ways
      {W, SR, R, SRW, ok},     // a writer letting others read
      {W, SR, W, SRW, busy},   // ... but not write
      {R, SW, R, SRW, busy},   // deny-read refuses a reader
      {R, SW, W, SRW, ok},     // ... not a writer
  };
  Write("shared.txt", "data");
  for (const Case& c : cases) {
    // Stays open through both attempts below, from a child and from this process, so both meet the
    // same holder.
    HANDLE first = CreateFileA(P("shared.txt").c_str(), c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenInChild(P("shared.txt"), c.secondAccess, c.secondShare), c.expected)
        << std::hex << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
    // The same holds for a second open in this process.
    HANDLE second = CreateFileA(P("shared.txt").c_str(), c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(second == INVALID_HANDLE_VALUE, c.expected == busy);
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    else EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // After this even the rows marked busy must open, which shows that the first handle was the
    // cause of the refusal.
    CloseHandle(first);
    // Closed: nothing is held any more.
    EXPECT_EQ(OpenInChild(P("shared.txt"), c.secondAccess, c.secondShare), ok);
  }
  EXPECT_EQ(Read("shared.txt"), "data");
}

TEST_F(FilesTest, RefusedOpenTruncatesNothingAndDeadHoldersHoldNothing) {
  Write("locked.txt", "keep me");
  // The pipe tells the parent when the child has the file open; without it the opens below could
  // run too early and succeed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    // Opened after the fork, so that the hold belongs to the child alone and ends with it.
    HANDLE h = CreateFileA(P("locked.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed open is reported too, so the parent stops at once instead of waiting for a byte
    // that does not come.
    const char c = h == INVALID_HANDLE_VALUE ? 'n' : 'y';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  // Both dispositions empty the file when they succeed. The content is read after each refusal
  // because the share check has to come before the truncation.
  for (DWORD disposition : {DWORD(CREATE_ALWAYS), DWORD(TRUNCATE_EXISTING)}) {
    HANDLE h = CreateFileA(P("locked.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Read("locked.txt"), "keep me");
  }
  // The holder dies without closing anything: its locks go with it.
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // Sharing nothing makes this fail if a trace of the dead holder were left. It runs after
  // waitpid, when the child is certainly gone.
  HANDLE h = CreateFileA(P("locked.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(Read("locked.txt"), "");
}

TEST_F(FilesTest, RangeLocksHoldAcrossHandlesAndProcessesAndGoWithTheirHolder) {
  Write("ranges.txt", "data");
  // Both kinds of sharing are granted, so several handles can be open together and a refusal can
  // come only from the range locks.
  auto Open = [&] {
    return CreateFileA(P("ranges.txt").c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  // LockFileEx takes the start of the range from this structure. The high part 0x40000000 puts it
  // at 2^62, and each lock here covers one byte.
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;  // far past any data, as a journal locks it
  // FAIL_IMMEDIATELY turns a conflict into an error; without it the call would wait, and in a
  // single thread nobody would release the range.
  const DWORD now = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
  HANDLE a = Open(), b = Open();
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(LockFileEx(a, now, 0, 1, 0, &at));
  // Another handle of the same process is refused, then served once the range is free.
  EXPECT_FALSE(LockFileEx(b, now, 0, 1, 0, &at));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
  OVERLAPPED other = at;
  other.Offset = 8;
  EXPECT_TRUE(LockFileEx(b, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &other));  // another range: free, shared
  ASSERT_TRUE(UnlockFileEx(a, 0, 1, 0, &at));
  EXPECT_TRUE(LockFileEx(b, now, 0, 1, 0, &at));
  // b holds two ranges at this point and unlocks neither; a can take the first one again only if
  // closing released it.
  CloseHandle(b);  // closing releases
  EXPECT_TRUE(LockFileEx(a, now, 0, 1, 0, &at));
  CloseHandle(a);
  // No range, or one reaching the bytes that carry the share modes, is refused.
  HANDLE c = Open();
  EXPECT_FALSE(LockFileEx(c, now, 0, 0, 0, &at));
  EXPECT_FALSE(LockFileEx(c, now, 0, 1, 0, nullptr));
  // The two halves make 0x7FFFFFFFFFFFFFFF, the largest signed 64-bit offset.
  OVERLAPPED top{};
  top.Offset = 0xFFFFFFFF;
  top.OffsetHigh = 0x7FFFFFFF;
  EXPECT_FALSE(LockFileEx(c, now, 0, 1, 0, &top));

  // A holder in another process, killed while holding: a waiting lock gets the range.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    // The child opens its own handle, so the lock is its own and not one of the inherited c.
    HANDLE h = Open();
    const char r = (h != INVALID_HANDLE_VALUE && LockFileEx(h, now, 0, 1, 0, &at)) ? 'y' : 'n';
    (void)!::write(ready[1], &r, 1);
    ::pause();
    ::_exit(0);
  }
  char r = 0;
  ASSERT_EQ(::read(ready[0], &r, 1), 1);
  ASSERT_EQ(r, 'y');
  // Shows that the lock is really held across processes before the holder is killed.
  EXPECT_FALSE(LockFileEx(c, now, 0, 1, 0, &at));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // Without FAIL_IMMEDIATELY a lock left behind by the dead child would make the test hang here
  // instead of failing.
  EXPECT_TRUE(LockFileEx(c, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at));  // waits for nobody now
  CloseHandle(c);
  // Locking far beyond the end must neither extend the file nor change it.
  EXPECT_EQ(Read("ranges.txt"), "data");
}

// A CD's names as Linux shows them, by mount: lower case, as recorded with their ISO 9660
// version, or as written (Joliet or Rock Ridge). The path asked for in the medium's own
// upper case, with either separator, finds the entry; a name that only looks alike does not.
TEST_F(FilesTest, MediumNamesAreFoundWhateverTheCaseAndVersionTheMountShows) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;  // files made below the root (folders as needed)
    std::string asked;                 // below the root
    std::string found;                 // below the root; "" when none
    DWORD error;                       // when none
  };
  // Version and case are matched for folders as well as for the file, as "PA1;1" shows.
  // "DICOMDIR.;1" loses the version and then the bare dot. Of CR.HTM;1 and CR.HTM;2 the higher is
  // taken, but an exact name goes before one that differs in case. CR.PDF;X is no match, since X
  // is not a version number.
  const std::vector<Case> cases = {
      {"as written", {"IHE_PDI/PA1/ST1/CR.PDF"}, "IHE_PDI\\PA1\\ST1\\CR.PDF", "IHE_PDI/PA1/ST1/CR.PDF", 0},
      {"lower case", {"ihe_pdi/pa1/st1/cr.pdf"}, "IHE_PDI\\PA1\\ST1\\CR.PDF", "ihe_pdi/pa1/st1/cr.pdf", 0},
      {"versions", {"IHE_PDI/PA1/ST1/CR.PDF;1"}, "IHE_PDI/PA1/ST1/CR.PDF", "IHE_PDI/PA1/ST1/CR.PDF;1", 0},
      {"no extension", {"DICOMDIR.;1"}, "DICOMDIR", "DICOMDIR.;1", 0},
      {"highest version", {"R/CR.HTM;1", "R/CR.HTM;2"}, "R/cr.htm", "R/CR.HTM;2", 0},
      {"exact name first", {"R/CR.PDF", "R/cr.pdf"}, "R/cr.pdf", "R/cr.pdf", 0},
      {"mixed folders", {"Ihe_Pdi/PA1;1/st2/Cr.Pdf"}, "IHE_PDI/PA1/ST2/CR.PDF", "Ihe_Pdi/PA1;1/st2/Cr.Pdf", 0},
      {"look-alike", {"R/CR.PDF.BAK", "R/CR.PD", "R/CR.PDF;X"}, "R/CR.PDF", "", ERROR_FILE_NOT_FOUND},
      {"folder missing", {"R/ST1/CR.PDF"}, "R/ST2/CR.PDF", "", ERROR_PATH_NOT_FOUND},
      {"a file for a folder", {"R/ST1"}, "R/ST1/CR.PDF", "", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, so entries from one row cannot answer for another.
    const std::string base = P(std::string("m-") + c.what);
    for (const std::string& entry : c.entries) {
      fs::create_directories(fs::path(base + "/" + entry).parent_path());
      std::ofstream(base + "/" + entry) << entry;
    }
    // A marker that shows whether a failed search leaves the output alone.
    std::string found = "unchanged";
    SetLastError(0);
    const bool ok = KxFindOnMedium((base + "/" + c.asked).c_str(), found);
    if (c.found.empty()) {
      EXPECT_FALSE(ok) << found;
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(found, "unchanged");
    } else {
      ASSERT_TRUE(ok);
      // The result has forward slashes and the names as they are on disk, ready to be opened as it
      // is.
      EXPECT_EQ(found, base + "/" + c.found);
    }
  }
  // A relative path stays relative to the current folder, its ".." taken as it stands.
  const std::string before = fs::current_path();
  fs::create_directories(P("cd/PROGRAM"));
  fs::create_directories(P("cd/ihe_pdi/pa1/st1"));
  std::ofstream(P("cd/ihe_pdi/pa1/st1/cr.htm")) << "<html/>";
  fs::current_path(P("cd/PROGRAM"));
  std::string found;
  EXPECT_TRUE(KxFindOnMedium("..\\IHE_PDI\\PA1\\ST1\\CR.HTM", found));
  // From cd/PROGRAM the ".." leads to cd. It is kept in the result, and only the names after it
  // take their spelling from the disk.
  EXPECT_EQ(found, "../ihe_pdi/pa1/st1/cr.htm");
  EXPECT_FALSE(KxFindOnMedium("..\\IHE_PDI\\PA1\\ST1\\CR.PDF", found));
  fs::current_path(before);
  EXPECT_FALSE(KxFindOnMedium("", found));
  EXPECT_FALSE(KxFindOnMedium(nullptr, found));
}
