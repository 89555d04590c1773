/*
 * Exercises path texts, absolute path splitting, error carriers, file and folder operations and
 * the current-folder guard against real files. The first tests work on texts and error objects
 * alone, while the fixture tests build small trees in a temporary folder, run one operation and
 * inspect the disk with std::filesystem. Paths mix '/' and '\' deliberately, because the code
 * under test accepts both and joins its own results with '\'. A failed operation leaves its error
 * in the object that ran it: a system code, or code 0 when the text is the library's own.
 */
#include <corekit/CDirectory.h>
#include <corekit/CFileOperation.h>

#include "../src/CAbsolutePath.h"

#include <win32/errors.h>
#include <win32/shellfolders.h>

#include <testsupport/TempDir.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using VARN_Utils::CAbsolutePath;
using VARN_Utils::CDirectory;
using VARN_Utils::CFExeption;
using VARN_Utils::CFileOperation;

namespace {

// Gives each test a folder of its own under root, created before the test body and released after
// it.
class FileOperation : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tmp = std::make_unique<kxtest::TempDir>("kx-fileop");
    root = m_tmp->Path();
  }
  void TearDown() override { m_tmp.reset(); }
  // Joins with '/', whereas the listings under test join with '\'; expected listing paths are
  // therefore spelled out from root instead.
  std::string P(const std::string& rel) const { return root + "/" + rel; }
  void Write(const std::string& rel, const std::string& data) const {
    // Parent folders are made on the way, so a test can name a nested file directly. The temporary
    // stream closes at the end of its statement, so the data is on disk when Write returns.
    fs::create_directories(fs::path(P(rel)).parent_path());
    std::ofstream(P(rel)) << data;
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path);
    // Reads raw bytes without skipping white space. A file that cannot be opened gives "", the
    // same as an empty one.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::unique_ptr<kxtest::TempDir> m_tmp;
  std::string root;
};

}  // namespace

TEST(FileOperationPaths, TextsOfPaths) {
  struct Ensure {
    const char* in;
    // A backslash is added even to a path written with '/', but a text of one character or none
    // stays as it is.
    const char* out;
  } ensure[] = {{"C:", "C:\\"}, {"C", "C"}, {"C:\\data\\", "C:\\data\\"}, {"/tmp/x", "/tmp/x\\"}, {"", ""}};
  for (const Ensure& c : ensure) {
    CString p = c.in;
    CFileOperation::EnsureEndBackSlashDirectoryPath(p);
    EXPECT_EQ(p, c.out) << c.in;
  }
  struct Remove {
    const char* in;
    // At most one trailing backslash goes, so two become one, and a trailing '/' is left alone.
    const char* out;
  } remove[] = {{"C:\\data\\", "C:\\data"}, {"C:\\data/", "C:\\data/"}, {"a\\\\", "a\\"}, {"", ""}};
  for (const Remove& c : remove) {
    CString p = c.in;
    CFileOperation::RemoveEndBackSlashDirectoryPath(p);
    EXPECT_EQ(p, c.out) << c.in;
  }
  EXPECT_EQ(CFileOperation::GetFileName("C:\\a\\b.txt"), "b.txt");
  EXPECT_EQ(CFileOperation::GetFileName("/a/b\\c.dcm"), "c.dcm");
  EXPECT_EQ(CFileOperation::GetFileName("file.txt"), "file.txt");
  // A path ending in a separator has an empty file name, since the name is whatever follows the
  // last separator of either kind.
  EXPECT_EQ(CFileOperation::GetFileName("C:\\a\\"), "");
  // Without a separator the text comes back whole, not empty.
  EXPECT_EQ(CFileOperation::GetFolderName("file.txt"), "file.txt");
  EXPECT_EQ(CFileOperation::GetFolderName("C:\\a\\b.txt"), "C:\\a");
  EXPECT_EQ(CFileOperation::GetFolderName("/a/b/c.txt"), "/a/b");
  // Exactly one separator ends up at the joint: "/a/" and "/b" lose one, "C:\a" and "b" gain a
  // backslash. An empty side adds none, so "a" plus "" stays "a".
  struct Concat {
    const char* first;
    const char* second;
    const char* out;
  } concat[] = {
      {"C:\\a\\", "\\b", "C:\\a\\b"}, {"C:\\a", "b", "C:\\a\\b"}, {"", "b", "b"}, {"a", "", "a"},
      {"/a/", "b", "/a/b"},          {"/a", "/b", "/a/b"},        {"/a/", "/b", "/a/b"},
  };
  for (const Concat& c : concat) EXPECT_EQ(CFileOperation::ConcatPaths(c.first, c.second), c.out) << c.first << "+" << c.second;
}

TEST(FileOperationPaths, AbsolutePathParts) {
  CAbsolutePath p("/data/studies/ct");
  // The stored path gains a closing backslash, but the sub paths below are given without it.
  EXPECT_EQ(p.Path(), "/data/studies/ct\\");
  // The leading '/' makes an empty part 0, followed by data, studies and ct. With a drive, part 0
  // is "C:", and a trailing separator adds no part, hence the count of 2 further down.
  ASSERT_EQ(p.Count(), 4u);
  EXPECT_EQ(p.SubPath(0), "");
  EXPECT_EQ(p.SubPath(1), "/data");
  EXPECT_EQ(p.SubPath(3), "/data/studies/ct");
  EXPECT_EQ(p.SubFolder(0), "");
  EXPECT_EQ(p.SubFolder(2), "studies");
  // The relative form runs from the given part to the end, so index 0 gives the full path without
  // the closing backslash.
  EXPECT_EQ(p.RelativeSubPath(2), "studies/ct");
  EXPECT_EQ(p.RelativeSubPath(0), "/data/studies/ct");
  CAbsolutePath d("C:\\data\\");
  EXPECT_EQ(d.Count(), 2u);
  EXPECT_EQ(d.SubFolder(1), "data");
  try {
    p.SubPath(4);
    ADD_FAILURE();
  } catch (const std::range_error& e) {
    // The message carries the method name and the index asked for; valid indexes end at Count() -
    // 1, here 3.
    EXPECT_STREQ(e.what(), "range_error in CAbsolutePath::SubPath(4)");
  }
  EXPECT_THROW(p.RelativeSubPath(9), std::range_error);
  EXPECT_THROW(p.SubFolder(4), std::range_error);
  for (const char* bad : {"relative/path", "\\\\server\\share\\x", "//server/share", "C", "", "/"}) {
    // The exception is thrown as a pointer, so whoever catches it owns it. It is kept past the
    // catch block to be checked and then deleted.
    CFExeption* thrown = nullptr;
    try {
      CAbsolutePath x(bad);
    } catch (CFExeption* e) {
      thrown = e;
    }
    ASSERT_NE(thrown, nullptr) << bad;
    // The accented letters are single Latin-1 bytes. The literal is split after the first one
    // because the following 'c' is a hexadecimal digit and would be swallowed by the escape.
    EXPECT_EQ(thrown->GetErrorString(), std::string("CAbsolutePath : chemin sp\xE9" "cifi\xE9 invalide : ") + bad);
    EXPECT_EQ(thrown->GetErrorCode(), 0u);
    delete thrown;
  }
}

TEST(FileOperationErrors, CarrierTextsAndCodes) {
  CFExeption fromCode(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(fromCode.GetErrorCode(), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
  // Guards the substr below: with fewer than two characters the subtraction would wrap around.
  ASSERT_GT(fromCode.GetErrorString().size(), 2u);
  EXPECT_EQ(fromCode.GetErrorString().substr(fromCode.GetErrorString().size() - 2), "\r\n");
  // A code without a known text still keeps its number, so a caller must not take an empty text
  // for success.
  CFExeption unknown(987654UL);
  EXPECT_EQ(unknown.GetErrorString(), "");
  EXPECT_EQ(unknown.GetErrorCode(), 987654UL);
  CFExeption text(std::string("own text"));
  EXPECT_EQ(text.GetErrorCode(), 0u);
  CFileOperation op;
  EXPECT_EQ(op.GetErrorString(), "No error");
  EXPECT_EQ(op.GetErrorCode(), 0u);
}

TEST_F(FileOperation, ExistenceAndSizes) {
  Write("f.txt", "12345");
  EXPECT_TRUE(CFileOperation::IsFileExist(P("f.txt").c_str()));
  EXPECT_FALSE(CFileOperation::IsFileExist(root.c_str()));  // a folder does not open as a file
  EXPECT_FALSE(CFileOperation::IsFileExist(P("none").c_str()));
  EXPECT_TRUE(CFileOperation::IsDirectoryExist(root.c_str()));
  // Any existing entry satisfies this check, a plain file included; it does not prove that the
  // path is a folder.
  EXPECT_TRUE(CFileOperation::IsDirectoryExist(P("f.txt").c_str()));
  EXPECT_FALSE(CFileOperation::IsDirectoryExist(P("none").c_str()));
  EXPECT_TRUE(CFileOperation::CreateNewFile(P("new.txt").c_str()));
  // Creation refuses a name that already exists instead of truncating the file.
  EXPECT_FALSE(CFileOperation::CreateNewFile(P("new.txt").c_str()));

  int small = -1;
  int64_t size = -1;
  EXPECT_TRUE(CFileOperation::GetFileSize(P("f.txt").c_str(), small));
  EXPECT_EQ(small, 5);
  EXPECT_FALSE(CFileOperation::GetFileSize(P("none").c_str(), size));
  // A failed call leaves the caller's variable untouched, which is why the sizes start at -1.
  EXPECT_EQ(size, -1);
  // Sizes beyond 32 bits are kept whole (a sparse file takes no disk space).
  fs::create_directory(P("big"));
  { std::ofstream(P("big/huge.bin")); }
  // 5 << 30 is 5368709120, above the 4294967296 values that 32 bits can tell apart.
  fs::resize_file(P("big/huge.bin"), 5LL << 30);
  EXPECT_TRUE(CFileOperation::GetFileSize(P("big/huge.bin").c_str(), size));
  EXPECT_EQ(size, 5LL << 30);
  small = 7;
  // The int overload fails rather than returning a truncated size, and it keeps the previous 7.
  EXPECT_FALSE(CFileOperation::GetFileSize(P("big/huge.bin").c_str(), small));  // does not fit an int
  EXPECT_EQ(small, 7);

  Write("big/sub/a.bin", std::string(1000, 'a'));
  Write("big/sub/deeper/b.bin", std::string(24, 'b'));
  Write("outside/c.bin", std::string(500, 'c'));
  fs::create_directory_symlink(P("outside"), P("big/link"));  // not followed
  CFileOperation op;
  // The sum is the huge file plus 1000 and 24 bytes from two nested levels. The 500 bytes behind
  // the folder link are not counted.
  EXPECT_EQ(op.o_bGetFolderSize(P("big").c_str()), (5LL << 30) + 1024);
  EXPECT_EQ(op.o_bGetFolderSize(P("missing").c_str()), 0);

  bool empty = false;
  // A missing folder counts as empty and the call still succeeds; the flag starts false to show
  // that it is really set.
  EXPECT_TRUE(op.IsFolderEmpty(P("missing").c_str(), &empty));
  EXPECT_TRUE(empty);
  fs::create_directory(P("hollow"));
  EXPECT_TRUE(op.IsFolderEmpty(P("hollow").c_str(), &empty));
  EXPECT_TRUE(empty);
  EXPECT_TRUE(op.IsFolderEmpty(P("big").c_str(), &empty));
  EXPECT_FALSE(empty);
}

TEST_F(FileOperation, FolderCreation) {
  CFileOperation op;
  EXPECT_TRUE(op.o_bCreateFolder((P("one") + "\\").c_str()));
  EXPECT_TRUE(fs::is_directory(P("one")));
  EXPECT_FALSE(op.o_bCreateFolder(P("one").c_str()));
  EXPECT_EQ(op.GetErrorCode(), static_cast<unsigned long>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(op.GetErrorString().empty());

  CFileOperation rec;
  EXPECT_TRUE(rec.createRecursiveFolder((root + "\\a\\b\\c").c_str()));
  EXPECT_TRUE(fs::is_directory(P("a/b/c")));
  // This method, spelled with a small c, fails when the whole path already exists.
  // CreateRecursiveFolder with a capital C, tested below, succeeds in that case.
  EXPECT_FALSE(rec.createRecursiveFolder(P("a/b/c").c_str()));
  EXPECT_EQ(rec.GetErrorCode(), static_cast<unsigned long>(ERROR_ALREADY_EXISTS));

  CFileOperation abs;
  EXPECT_TRUE(abs.CreateRecursiveFolder(P("x/y\\z").c_str()));
  EXPECT_TRUE(fs::is_directory(P("x/y/z")));
  EXPECT_TRUE(abs.CreateRecursiveFolder(P("x/y/z").c_str()));
  EXPECT_FALSE(abs.CreateRecursiveFolder("\\\\server\\share\\missing"));
  // The text is the one CAbsolutePath throws for a network path: it ends up as the object's error
  // with code 0 and does not reach the caller as an exception.
  EXPECT_EQ(abs.GetErrorString(), std::string("CAbsolutePath : chemin sp\xE9" "cifi\xE9 invalide : \\\\server\\share\\missing"));
  EXPECT_EQ(abs.GetErrorCode(), 0u);
  Write("file", "x");
  // A plain file stands where a folder is needed, which gives a system code instead of a text of
  // the library.
  EXPECT_FALSE(abs.CreateRecursiveFolder(P("file/below/it").c_str()));
  EXPECT_NE(abs.GetErrorCode(), 0u);
}

TEST_F(FileOperation, MoveCopyDelete) {
  Write("a.txt", "A");
  Write("b.txt", "B");
  CFileOperation op;
  EXPECT_TRUE(op.o_bMoveFileWithOverride(P("a.txt").c_str(), P("b.txt").c_str()));
  EXPECT_EQ(Read(P("b.txt")), "A");
  // The move above took a.txt away, so the source is missing now.
  EXPECT_FALSE(op.o_bMoveFileWithOverride(P("a.txt").c_str(), P("c.txt").c_str()));
  EXPECT_EQ(op.GetErrorCode(), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
  // The last argument decides about missing target folders: true creates them, false fails with a
  // path error as below.
  EXPECT_TRUE(op.o_CopyFileWithOverride(P("b.txt").c_str(), P("deep/er/copy.txt").c_str(), true));
  EXPECT_EQ(Read(P("deep/er/copy.txt")), "A");
  EXPECT_FALSE(op.o_CopyFileWithOverride(P("b.txt").c_str(), P("none/copy.txt").c_str(), false));
  EXPECT_EQ(op.GetErrorCode(), static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(op.o_bDeleteFile(P("b.txt").c_str()));
  EXPECT_FALSE(op.o_bDeleteFile(P("b.txt").c_str()));
  EXPECT_EQ(op.GetErrorCode(), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));

  char* data = nullptr;
  int size = 0;
  // The explicit length is needed because the data starts with a null byte, where a plain C string
  // would end.
  Write("load.bin", std::string("\0\1\2abc", 6));
  ASSERT_TRUE(CFileOperation::LoadFileInMemory(P("load.bin").c_str(), data, size));
  EXPECT_EQ(std::string(data, size), std::string("\0\1\2abc", 6));
  // The loaded buffer belongs to the caller and is released with free, not delete.
  std::free(data);
  // A marker value that is only compared, never followed, to show that a failed load does not
  // touch the pointer.
  data = reinterpret_cast<char*>(0x1);
  EXPECT_FALSE(CFileOperation::LoadFileInMemory(P("none").c_str(), data, size));
  EXPECT_EQ(data, reinterpret_cast<char*>(0x1));  // nothing set
}

TEST_F(FileOperation, ListingsInDepthFirstOrder) {
  for (const char* f : {"top.dcm", "top.txt", "b/b1.dcm", "b/bb/bb1.dcm", "a/a1.dcm", "a/a2.DCM", "a/x.txt"}) Write(f, "x");
  fs::create_directory(P("c"));
  CFileOperation op;
  std::vector<std::string> folders;
  ASSERT_TRUE(op.o_GetFoldersInFolder(root.c_str(), folders, true));
  // Each folder is followed directly by its own subfolders before its next sibling, in name order.
  EXPECT_EQ(folders, (std::vector<std::string>{root + "\\a", root + "\\b", root + "\\b\\bb", root + "\\c"}));
  folders.clear();
  ASSERT_TRUE(op.o_GetFoldersInFolder(root.c_str(), folders, false));
  EXPECT_EQ(folders.size(), 3u);

  std::vector<std::string> files = {"kept"};
  ASSERT_TRUE(op.o_GetFilesWithExtInFolder(root.c_str(), "*.dcm", files, true));
  // New paths are appended after what the vector already holds. A folder's own files come before
  // those of its subfolders, and the pattern ignores case, so a2.DCM matches.
  EXPECT_EQ(files, (std::vector<std::string>{"kept", root + "\\top.dcm", root + "\\a\\a1.dcm", root + "\\a\\a2.DCM",
                                             root + "\\b\\b1.dcm", root + "\\b\\bb\\bb1.dcm"}));
  files.clear();
  ASSERT_TRUE(op.o_GetFilesWithExtInFolder(root.c_str(), "*", files, false));
  // Even with the pattern "*" folders are not listed as files.
  EXPECT_EQ(files, (std::vector<std::string>{root + "\\top.dcm", root + "\\top.txt"}));

  files.clear();
  EXPECT_FALSE(op.o_GetFilesWithExtInFolder(P("missing").c_str(), "*", files, true));
  EXPECT_EQ(op.GetErrorString(), "le repertoire d'entree(" + P("missing") + ") n'existe pas");
  EXPECT_EQ(op.GetErrorCode(), 0u);
  EXPECT_FALSE(op.o_GetFoldersInFolder(P("missing").c_str(), folders, true));
  EXPECT_EQ(op.GetErrorString(), "le repertoire d'entree(" + P("missing") + ") n'existe pas");
}

TEST_F(FileOperation, CopiesAFolderTree) {
  Write("src/a.txt", "a");
  Write("src/sub/b.txt", "b");
  Write("src/sub/deep/c.txt", "c");
  // Folders without any file have to be copied as well, which a copy driven by the file list alone
  // would miss.
  fs::create_directories(P("src/empty/inner"));
  Write("dst/a.txt", "old");
  CFileOperation op;
  ASSERT_TRUE(op.CopyFolderWithOverride(P("src").c_str(), P("dst").c_str(), true)) << op.GetErrorString();
  EXPECT_EQ(Read(P("dst/a.txt")), "a");
  EXPECT_EQ(Read(P("dst/sub/b.txt")), "b");
  EXPECT_EQ(Read(P("dst/sub/deep/c.txt")), "c");
  EXPECT_TRUE(fs::is_directory(P("dst/empty/inner")));
  // A trailing backslash on the source changes nothing, and the missing parents of the target are
  // created.
  ASSERT_TRUE(op.CopyFolderWithOverride((P("src") + "\\").c_str(), P("new/target").c_str(), true));
  EXPECT_EQ(Read(P("new/target/sub/deep/c.txt")), "c");
  EXPECT_FALSE(op.CopyFolderWithOverride("relative", P("x").c_str(), false));
  EXPECT_EQ(op.GetErrorCode(), 0u);
}

TEST_F(FileOperation, RecursiveDeleteStaysInsideTheFolder) {
  Write("victim/a.txt", "a");
  Write("victim/sub/b.txt", "b");
  // Made read-only on the next line; the delete has to remove it all the same.
  Write("victim/ro.txt", "r");
  ::chmod(P("victim/ro.txt").c_str(), 0444);
  Write("outside/keep.txt", "keep");
  fs::create_directory_symlink(P("outside"), P("victim/dirlink"));
  fs::create_symlink(P("outside/keep.txt"), P("victim/filelink"));

  // With true the folder is emptied but stays; with false, as below, it goes too. Links inside are
  // removed as links, so the outside file keeps its content.
  EXPECT_TRUE(CFileOperation::DeleteRecursiveFolder(P("victim").c_str(), true));
  EXPECT_TRUE(fs::is_directory(P("victim")));
  EXPECT_TRUE(fs::is_empty(P("victim")));
  EXPECT_EQ(Read(P("outside/keep.txt")), "keep");
  EXPECT_TRUE(CFileOperation::DeleteRecursiveFolder(P("victim").c_str(), false));
  EXPECT_FALSE(fs::exists(P("victim")));
  EXPECT_FALSE(CFileOperation::DeleteRecursiveFolder(P("victim").c_str(), false));

  // A folder named through a link: the link goes, never what it leads to.
  fs::create_directory_symlink(P("outside"), P("named"));
  EXPECT_TRUE(CFileOperation::DeleteRecursiveFolder(P("named").c_str(), false));
  // is_symlink looks at the entry itself, while exists would follow the link to the folder behind
  // it.
  EXPECT_FALSE(fs::is_symlink(P("named")));
  EXPECT_EQ(Read(P("outside/keep.txt")), "keep");
  // Long paths are built whole.
  std::string deep = "long";
  // Thirty parts of 21 characters add 630 to the path, far beyond the 260 of a Windows MAX_PATH
  // buffer.
  for (int i = 0; i < 30; ++i) deep += "/" + std::string(20, static_cast<char>('a' + i % 26));
  Write(deep + "/f.txt", "x");
  EXPECT_TRUE(CFileOperation::DeleteRecursiveFolder(P("long").c_str(), false));
  EXPECT_FALSE(fs::exists(P("long")));
}

TEST_F(FileOperation, TemporarySpecialAndApplicationFolders) {
  const char* oldTmp = std::getenv("TMPDIR");
  // Copied at once, because changing the variable may invalidate the pointer that getenv returned.
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", root.c_str(), 1);
  CFileOperation op;
  CString temp, full;
  ASSERT_TRUE(op.GetWindowDirectoryTemp(temp));
  // The folder is private to the effective user and its name ends in '/'.
  EXPECT_EQ(temp, CString((root + "/kx-" + std::to_string(::geteuid()) + "/").c_str()));
  ASSERT_TRUE(op.GetFullWindowDirectoryTemp(full));
  EXPECT_EQ(full, temp);
  fs::remove_all(std::string(temp.GetString()));
  // The last character is dropped because a link cannot be created under a name that ends in '/'.
  // The operation must refuse a link in place of its folder, and it clears the output text.
  fs::create_directory_symlink(root, std::string(temp.GetString(), temp.GetLength() - 1));  // not ours to use
  EXPECT_FALSE(op.GetWindowDirectoryTemp(temp));
  EXPECT_EQ(temp, "");
  EXPECT_EQ(op.GetErrorString(), "erreur pour recuperer le repertoire temporaire de windows");
  if (oldTmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
  else ::unsetenv("TMPDIR");

  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", root.c_str(), 1);
  EXPECT_EQ(CFileOperation::GetSpecialFolderLocation(CSIDL_PERSONAL), CString((root + "/Documents").c_str()));
  EXPECT_EQ(CFileOperation::GetSpecialFolderLocation(0x7F), "");
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);

  std::string app;
  ASSERT_TRUE(CFileOperation::GetAppPath(&app));
  // The expected folder is that of the running executable with links resolved and no closing
  // separator.
  EXPECT_EQ(app, fs::canonical("/proc/self/exe").parent_path().string());
}

TEST_F(FileOperation, CurrentFolderRestoredOnDestruction) {
  const std::string before = fs::current_path().string();
  fs::create_directory(P("work"));
  {
    // The constructor remembers the current folder and the destructor at the end of this block
    // returns to it.
    CDirectory dir;
    EXPECT_EQ(dir.GetBackupFolder(), CString(before.c_str()));
    EXPECT_EQ(dir.GetCurentFolder(), CString(before.c_str()));
    ASSERT_TRUE(dir.SetCurentFolder(P("work").c_str()));
    EXPECT_EQ(fs::current_path(), fs::canonical(P("work")));
    std::string expected = root + "\\work";
    std::replace(expected.begin(), expected.end(), '/', '\\');  // every '/' became '\'
    // The getter gives back the text that was set, with its slashes turned, not the resolved path
    // of the process.
    EXPECT_EQ(dir.GetCurentFolder(), CString(expected.c_str()));
    EXPECT_FALSE(dir.SetCurentFolder(P("missing").c_str()));
    EXPECT_EQ(dir.GetErrorCode(), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
    expected = root + "\\missing";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    // A failed change still replaces the stored text, so the getter then names a folder the
    // process is not in.
    EXPECT_EQ(dir.GetCurentFolder(), CString(expected.c_str()));
    // An empty text reads the folder back from the process, which never left "work".
    EXPECT_TRUE(dir.SetCurentFolder(""));
    EXPECT_EQ(dir.GetCurentFolder(), CString(fs::canonical(P("work")).c_str()));
  }
  EXPECT_EQ(fs::current_path().string(), before);
}
