/*
 * Tests CFile and CFileFind on real files in a temporary directory that the fixture creates for
 * each test. The cases cover reading, writing and open modes, the two ways in which failures are
 * reported, and the walk over directory entries. Paths are built with both kinds of separator, so
 * the tests also depend on either being accepted.
 */
#include <mfc/CFile.h>
#include <mfc/CFileFind.h>
#include <win32/errors.h>

#include <testsupport/TempDir.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {
class CFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tmp = std::make_unique<kxtest::TempDir>("kx-cfile");
    root = m_tmp->Path();
  }
  void TearDown() override { m_tmp.reset(); }
  std::unique_ptr<kxtest::TempDir> m_tmp;
  std::string root;
};
}  // namespace

TEST_F(CFileTest, WritesReadsSeeksAndCloses) {
  const std::string name = root + "\\data.bin";
  {
    CFile f;
    ASSERT_TRUE(f.Open(name.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetLength(), 10u);
    // Four bytes before the end of ten is position 6, which leaves "6789" for the next read.
    EXPECT_EQ(f.Seek(-4, CFile::end), 6u);
    char buf[8] = {};
    // A read at the end returns what is left, not the requested size. The zeroed buffer supplies
    // the terminator for the comparison.
    EXPECT_EQ(f.Read(buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "6789");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    f.SetLength(3);
    EXPECT_EQ(f.GetLength(), 3u);
    EXPECT_EQ(f.GetFileName(), "data.bin");
    EXPECT_EQ(f.GetFileTitle(), "data");
    f.Close();
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
  }
  // modeNoTruncate keeps the content; plain modeCreate empties it.
  {
    // Works on the three bytes left by the block above, so the order of these blocks matters: the
    // next one empties the file.
    CFile f(name.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    EXPECT_EQ(f.GetLength(), 3u);
  }
  {
    CFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(f.GetLength(), 0u);
  }
}

TEST_F(CFileTest, FailuresCarryTheirCause) {
  CFile f;
  CFileException error;
  // Open reports failure by its result and fills the exception object passed in; the constructor
  // used further down throws instead.
  EXPECT_FALSE(f.Open((root + "/missing.txt").c_str(), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(error.m_lOsError, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  char text[256];
  EXPECT_TRUE(error.GetErrorMessage(text, sizeof text));
  EXPECT_NE(std::string(text).find("missing.txt"), std::string::npos);

  CFileException* thrown = nullptr;
  try {
    CFile g((root + "/no/such/folder.txt").c_str(), CFile::modeRead);
  } catch (CFileException* e) {
    thrown = e;
  }
  ASSERT_NE(thrown, nullptr);
  // A missing directory is told apart from a missing file, which gave fileNotFound above.
  EXPECT_EQ(thrown->m_cause, CFileException::badPath);
  // The exception is thrown as a pointer, so whoever catches it has to release it with Delete.
  thrown->Delete();

  std::ofstream(root + "/r.txt") << "x";
  CFile r((root + "/r.txt").c_str(), CFile::modeRead);
  try {
    r.Write("y", 1);
    ADD_FAILURE() << "writing a file opened for reading must throw";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::accessDenied);
    e->Delete();
  }
}

TEST_F(CFileTest, FindWalksEveryEntryWithItsPath) {
  fs::create_directory(root + "/sub");
  std::ofstream(root + "/a.txt") << "abc";
  std::ofstream(root + "/b.log") << "x";
  CFileFind find;
  std::set<std::string> paths;
  // The pattern *.* also has to match names without a dot, such as "sub".
  BOOL more = find.FindFile((root + "\\*.*").c_str());
  ASSERT_TRUE(more);
  int dots = 0;
  while (more) {
    // Each call loads an entry and tells whether another follows. The entry must therefore be
    // handled even when the result is FALSE, or the last one would be lost.
    more = find.FindNextFile();
    if (find.IsDots()) {
      ++dots;
      continue;
    }
    paths.insert(find.GetFilePath().GetString());
    if (find.GetFileName() == "a.txt") {
      EXPECT_EQ(find.GetLength(), 3u);
    }
    if (find.GetFileName() == "sub") {
      EXPECT_TRUE(find.IsDirectory());
    }
    EXPECT_EQ(find.GetRoot(), CString(root.c_str()));
  }
  // The entries "." and ".." are reported once each.
  EXPECT_EQ(dots, 2);
  // The found paths keep the separator of the search pattern: a backslash here, a slash in the
  // last check below. The set makes the test independent of the order of entries.
  EXPECT_EQ(paths, (std::set<std::string>{root + "\\a.txt", root + "\\b.log", root + "\\sub"}));
  EXPECT_FALSE(find.FindFile((root + "/*.dcm").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(find.FindFile((root + "/*.log").c_str()));
  EXPECT_FALSE(find.FindNextFile());  // the only entry is also the last one
  EXPECT_EQ(find.GetFilePath(), CString((root + "/b.log").c_str()));
}
