// The program's few direct system calls: private folders and secret files refused when
// they are not private, the sibling file that replaces a target, real paths, 64-bit
// stream positions and a helper program started without a shell.
#include <win32/posixcalls.h>

#include <testsupport/TempDir.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Permission bits without the file type. lstat looks at a link itself and not at its target.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(PosixCalls, PrivateFoldersAndASecretFileReadOnlyWhileItStaysPrivate) {
  kxtest::TempDir dir("kx-posixcalls");
  const std::string folder = dir.File("a/b/c"), key = folder + "/key";
  int err = -1;
  // Three missing levels are made in one call, and the uppermost is as private as the last.
  ASSERT_TRUE(KxMakePrivateFolders(folder, &err));
  EXPECT_EQ(ModeOf(dir.File("a")), 0700u);
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_TRUE(KxMakePrivateFolders(folder, &err));  // folders that exist are kept

  const unsigned char secret[4] = {1, 2, 3, 4};
  EXPECT_EQ(KxCreatePrivateFile(key, secret, sizeof secret, &err), KxNewFile::Created);
  EXPECT_EQ(ModeOf(key), 0600u);
  const unsigned char other[4] = {9, 9, 9, 9};
  // The different bytes matter: the read below shows that the first contents survived.
  EXPECT_EQ(KxCreatePrivateFile(key, other, sizeof other, &err), KxNewFile::Exists);  // never overwritten
  unsigned char read[4] = {};
  ASSERT_EQ(KxReadPrivateFile(key, read, sizeof read, &err), KxPrivateRead::Read);
  EXPECT_EQ(0, std::memcmp(read, secret, sizeof read));

  unsigned char longer[5] = {};
  EXPECT_EQ(KxReadPrivateFile(key, longer, sizeof longer, &err), KxPrivateRead::NotPrivate);  // too short
  ::chmod(key.c_str(), 0640);
  // Read permission for the group is enough for a refusal. The mode is then put back, so that the
  // link below is refused for being a link and not for its target's mode.
  EXPECT_EQ(KxReadPrivateFile(key, read, sizeof read, &err), KxPrivateRead::NotPrivate);
  ::chmod(key.c_str(), 0600);
  const std::string link = folder + "/link";
  ASSERT_EQ(::symlink(key.c_str(), link.c_str()), 0);
  EXPECT_EQ(KxReadPrivateFile(link, read, sizeof read, &err), KxPrivateRead::CannotOpen);  // links are not followed
  EXPECT_EQ(KxReadPrivateFile(folder + "/none", read, sizeof read, &err), KxPrivateRead::CannotOpen);
  EXPECT_EQ(err, ENOENT);
  // The missing parent folder is not created along with the file.
  EXPECT_EQ(KxCreatePrivateFile(dir.File("missing/key"), secret, sizeof secret, &err), KxNewFile::Failed);
  EXPECT_EQ(err, ENOENT);

  ::chmod(folder.c_str(), 0755);
  // Unlike the creation above, which keeps existing folders, this call tightens the mode of one
  // that is there, from 0755 to 0700.
  EXPECT_TRUE(KxMakeFolderPrivate(folder, &err));
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_FALSE(KxMakeFolderPrivate(dir.File("nowhere"), &err));
  EXPECT_EQ(err, ENOENT);
}

TEST(PosixCalls, ExistenceRealPathsAndTheCurrentFolder) {
  kxtest::TempDir dir("kx-posixcalls");
  const std::string file = dir.Write("sub/f.txt", "x");
  EXPECT_TRUE(KxPosixPathExists(file));
  EXPECT_TRUE(KxPosixPathExists(dir.File("sub")));
  EXPECT_FALSE(KxPosixPathExists(dir.File("sub/none")));
  // Compared with the canonical path, since the temporary folder may itself be reached through a
  // link.
  std::string real, expected = fs::canonical(file).string();
  ASSERT_TRUE(KxRealPath(dir.File("sub/../sub/./f.txt"), real));
  EXPECT_EQ(real, expected);
  EXPECT_FALSE(KxRealPath(dir.File("none/f.txt"), real));
  std::string current;
  ASSERT_TRUE(KxCurrentFolder(current));
  EXPECT_EQ(current, fs::current_path().string());
}

TEST(PosixCalls, ASiblingFileBesideTheTargetWithThePlainCreationMode) {
  kxtest::TempDir dir("kx-posixcalls");
  // With this mask a plain creation mode of 0666 becomes 0640, the mode expected below. The mask
  // holds for the whole process, so it is restored before the first assertion that could leave the
  // test.
  const mode_t old = ::umask(027);
  std::string made;
  int err = 0;
  const bool ok = KxCreateSiblingTempFile(dir.File("out.dcm"), made, &err);
  ::umask(old);
  ASSERT_TRUE(ok);
  // The same folder means the same file system, where a rename can put the file in the target's
  // place in one step.
  EXPECT_EQ(fs::path(made).parent_path(), fs::path(dir.Path()));
  EXPECT_EQ(fs::path(made).filename().string().rfind(".out.dcm.", 0), 0u) << made;
  EXPECT_EQ(fs::file_size(made), 0u);
  EXPECT_EQ(ModeOf(made), 0640u);
  EXPECT_TRUE(KxRemoveFile(made));
  EXPECT_FALSE(KxRemoveFile(made));
  EXPECT_FALSE(KxCreateSiblingTempFile(dir.File("none/out.dcm"), made, &err));
  EXPECT_EQ(err, ENOENT);
}

TEST(PosixCalls, StreamPositionsPastFourGigabytes) {
  kxtest::TempDir dir("kx-posixcalls");
  const std::string path = dir.Write("sparse", "");
  FILE* file = std::fopen(path.c_str(), "r+");
  ASSERT_NE(file, nullptr);
  // 5368709123, beyond the 4294967296 that 32 bits can count; a position cut to 32 bits would come
  // back as 1073741827.
  const int64_t far = (int64_t{5} << 30) + 3;
  // Seeking past the end is allowed and writes nothing, so the file takes up no space.
  ASSERT_TRUE(KxSeekFile(file, far));
  EXPECT_EQ(KxTellFile(file), far);
  ASSERT_TRUE(KxSeekFile(file, 0));
  EXPECT_EQ(KxTellFile(file), 0);
  EXPECT_FALSE(KxSeekFile(file, -1));
  std::fclose(file);
}

TEST(PosixCalls, AProgramStartsWithItsArgumentsAndNoShell) {
  kxtest::TempDir dir("kx-posixcalls");
  const std::string marker = dir.File("a b");
  int err = 0;
  ASSERT_TRUE(KxStartProgram("touch", {marker}, &err));
  // The call may return before the program has done its work, so the file is awaited, for 30
  // seconds at most.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fs::exists(marker));            // one argument, spaces and all
  EXPECT_FALSE(fs::exists(dir.File("a")));  // never split by a shell
  // A program that cannot be found is reported by the call itself, with the reason in err.
  EXPECT_FALSE(KxStartProgram("kx-no-such-program", {}, &err));
  EXPECT_EQ(err, ENOENT);
}

}  // namespace
