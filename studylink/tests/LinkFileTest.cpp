/*
 * Checks the line reader under the link file tree: how runs of key lines start and end, how
 * sections are found, which lines are refused, and how server fields and numbers are read. The
 * fixture writes a text to a folder of its own and opens it; the tests then pass the same stream
 * and position from one reader to the next, so each step depends on where the last one stopped.
 * Recorder keeps the pairs it is handed, which shows exactly what a run delivered.
 */
#include <studylink/LF_LinkFile.h>
#include <studylink/LF_ServerInfos.h>
#include <testsupport/Diagnostics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Records what a run hands over; refuses the key "REFUSED".
struct Recorder : LF_LinkFile {
  explicit Recorder(std::string endKey = "") { m_endKey = std::move(endKey); }
  // The pair is stored before the answer is given, so a refused key still shows up in pairs.
  bool ReadData(const std::string& key, const std::string& value) override {
    pairs.emplace_back(key, value);
    return key != "REFUSED";
  }
  using LF_LinkFile::FindSection;
  using LF_LinkFile::GetFormatedSection;
  using LF_LinkFile::OpenLinkFile;
  std::vector<std::pair<std::string, std::string>> pairs;
};

class LinkFile : public ::testing::Test {
 protected:
  // mkdtemp writes the final name over the six X characters in the string itself, so the pattern
  // must end with them and be writable.
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/linkfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // A test that closes the stream itself must set file to null, or it would be closed twice
    // here.
    if (file) std::fclose(file);
    fs::remove_all(folder);
  }
  // Writes the text and opens it as the readers do.
  bool Open(const std::string& text) {
    path = folder + "/study.lnk";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // file is opened for reading.
    std::ofstream(path, std::ios::binary) << text;
    Recorder opener;
    return opener.OpenLinkFile(path.c_str(), &file, &position);
  }
  std::string folder, path;
  FILE* file = nullptr;
  fpos_t position;
};

// A key with an empty value is not handed over, a value is split off at the first equals sign, and
// a refused key does not stop the run.
TEST_F(LinkFile, RunReadsKeyLinesUntilALineWithoutEquals) {
  ASSERT_TRUE(Open("A=1\nEMPTY=\nB=x=y\nREFUSED=z\n[NEXT]\nC=3\n"));
  Recorder r;
  EXPECT_TRUE(r.ReadLinkFile(file, &position));
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(r.pairs, (std::vector<P>{{"A", "1"}, {"B", "x=y"}, {"REFUSED", "z"}}));
  // The header line was consumed; the next run starts after it.
  Recorder next;
  EXPECT_TRUE(next.ReadLinkFile(file, &position));
  EXPECT_EQ(next.pairs, (std::vector<P>{{"C", "3"}}));
}

// PB has no value and is not recorded, yet it ends the run: the next reader starts at SN.
TEST_F(LinkFile, EndKeyStopsTheRunEvenWithAnEmptyValue) {
  ASSERT_TRUE(Open("PN=DOE\nPB=\nSN=server\n"));
  Recorder r("PB");
  EXPECT_TRUE(r.ReadLinkFile(file, &position));
  ASSERT_EQ(r.pairs.size(), 1u);
  Recorder rest;
  rest.ReadLinkFile(file, &position);
  ASSERT_EQ(rest.pairs.size(), 1u);
  EXPECT_EQ(rest.pairs[0].first, "SN");
}

// A run succeeds by delivering at least one pair, so a text of empty values counts as a failure.
TEST_F(LinkFile, RunWithOnlyEmptyValuesReadsNothing) {
  ASSERT_TRUE(Open("A=\nB=\n"));
  Recorder r;
  EXPECT_FALSE(r.ReadLinkFile(file, &position));
  EXPECT_TRUE(r.pairs.empty());
}

// Line ends are removed only where present: "12" loses its carriage return, and "345" at the end
// of the file keeps its 5.
TEST_F(LinkFile, LastLineWithoutNewlineKeepsItsLastCharacter) {
  ASSERT_TRUE(Open("A=12\r\nB=345"));
  Recorder r;
  EXPECT_TRUE(r.ReadLinkFile(file, &position));
  ASSERT_EQ(r.pairs.size(), 2u);
  EXPECT_EQ(r.pairs[0].second, "12");
  EXPECT_EQ(r.pairs[1].second, "345");
}

// Two characters of "K=" and 257 of value make 259, the longest line accepted. The second line
// shows that the carriage return is not counted.
TEST_F(LinkFile, LinesOfAtMost259CharactersAreRead) {
  const std::string value(257, 'v');  // 259 characters with "K="
  ASSERT_TRUE(Open("K=" + value + "\nL=" + value + "\r\n"));
  Recorder r;
  EXPECT_TRUE(r.ReadLinkFile(file, &position));
  ASSERT_EQ(r.pairs.size(), 2u);
  EXPECT_EQ(r.pairs[0].second, value);
  EXPECT_EQ(r.pairs[1].second, value);
}

// A longer line, or one holding a NUL byte, fails the run with a clear error: read in
// pieces, the rest of a long value would pass for a key line or a header of its own.
TEST_F(LinkFile, OverlongOrBinaryLinesFailTheRun) {
  // "Desc=" and 254 letters fill 259 characters, so a reader working in pieces of that size would
  // meet "Clef=planted" as a line of its own.
  const std::string hidden = "Desc=" + std::string(254, 'd') + "Clef=planted\n";
  struct Case {
    std::string text;
    const char* error;
  };
  // The last text is built with its length, 14, because a plain literal would end at the NUL byte.
  for (const Case& c : {Case{"A=1\n" + hidden + "B=2\n", "longer than 259 characters"},
                        Case{"A=1\nK=" + std::string(5000, 'v') + "\nB=2\n", "longer than 259 characters"},
                        Case{std::string("A=1\nK=x\0y\nB=2\n", 14), "not text"}}) {
    ASSERT_TRUE(Open(c.text));
    LF_ServerInfos server;
    kxtest::DiagnosticCapture capture;
    EXPECT_FALSE(server.ReadLinkFile(file, &position));
    EXPECT_NE(capture.Text().find(c.error), std::string::npos) << capture.Text();
    // In the first text this is the check that the planted key was not taken up.
    EXPECT_EQ(server.GetSessionKey(), "");
    std::fclose(file);
    file = nullptr;
  }
  // Nor does a piece of a long line pass for a header.
  ASSERT_TRUE(Open("X=" + std::string(257, 'x') + "[STUDY0]\nY=1\n"));
  // "X=" and 257 letters put "[STUDY0]" exactly at the start of a second piece, where it must not
  // be found.
  Recorder r;
  EXPECT_FALSE(r.FindSection("[STUDY0]", file, &position, true));
}

// The blank after the first header makes it a different line, so the second one is found. After
// that run the file is used up: searching forward fails, and searching from the top succeeds.
TEST_F(LinkFile, FindSectionNeedsTheExactHeaderLine) {
  ASSERT_TRUE(Open("[GENERAL] \nX=1\n[STUDY]\nCOUNT=2\n[GENERAL]\nPN=A\n"));
  Recorder r;
  EXPECT_TRUE(r.FindSection("[GENERAL]", file, &position, true));
  EXPECT_TRUE(r.ReadLinkFile(file, &position));
  ASSERT_EQ(r.pairs.size(), 1u);
  EXPECT_EQ(r.pairs[0].first, "PN");  // the header followed by a blank is not the section
  EXPECT_FALSE(r.FindSection("[STUDY]", file, &position, false));  // nothing after here
  EXPECT_TRUE(r.FindSection("[STUDY]", file, &position, true));
}

// A null index gives the bare name in brackets. A failed opening leaves the file pointer null, so
// there is nothing to close.
TEST_F(LinkFile, SectionNamesAndOpeningFailures) {
  Recorder r;
  unsigned int index = 12;
  EXPECT_EQ(r.GetFormatedSection("STUDY", &index), "[STUDY12]");
  EXPECT_EQ(r.GetFormatedSection("GENERAL", nullptr), "[GENERAL]");
  FILE* missing = nullptr;
  fpos_t pos;
  EXPECT_FALSE(r.OpenLinkFile((folder + "/none.lnk").c_str(), &missing, &pos));
  EXPECT_EQ(missing, nullptr);
}

// The path is the one just written, with each slash turned round, so opening it shows that both
// spellings lead to the same file.
TEST_F(LinkFile, BackslashPathsOpen) {
  ASSERT_TRUE(Open("A=1\n"));
  std::string windowsStyle = path;
  for (char& c : windowsStyle) {
    if (c == '/') c = '\\';
  }
  Recorder r;
  FILE* other = nullptr;
  fpos_t pos;
  ASSERT_TRUE(r.OpenLinkFile(windowsStyle.c_str(), &other, &pos));
  std::fclose(other);
}

// The folders join their base with SP, "D:\Patients" and "\P1\S2", while the web addresses join a
// scheme, SN and RS. The mode is UNC until it is set.
TEST_F(LinkFile, ServerInformationRunEndsAtTheKey) {
  ASSERT_TRUE(Open("SN=pacs.example\nRS=/kolt4/src\nSP=\\P1\\S2\nLocalPatientsFolder=D:\\Patients\n"
                   "UNCPatientsFolder=\\\\nas\\Patients\nCU=42\nClef=abc\nAFTER=1\n"));
  LF_ServerInfos infos;
  EXPECT_TRUE(infos.ReadLinkFile(file, &position));
  EXPECT_EQ(infos.GetServeurName(), "pacs.example");
  EXPECT_EQ(infos.GetUserID(), 42u);
  EXPECT_EQ(infos.GetSessionKey(), "abc");
  EXPECT_EQ(infos.GetLocalPath(), "D:\\Patients\\P1\\S2");
  EXPECT_EQ(infos.GetUNCPath(), "\\\\nas\\Patients\\P1\\S2");
  EXPECT_EQ(infos.GetHTTPPath(), "http://pacs.example/kolt4/src");
  EXPECT_EQ(infos.GetHTTPSPath(), "https://pacs.example/kolt4/src");
  EXPECT_EQ(infos.GetServerMode(), LF_SERVER_UNC);
  EXPECT_FALSE(infos.IsModeSSL());
  infos.SetServerMode(LF_SERVER_HTTPS);
  // The copy must carry the mode as well as the fields, since a series works on a copy when it
  // downloads.
  LF_ServerInfos copy;
  copy.Copy(infos);
  EXPECT_TRUE(copy.IsModeSSL());
  EXPECT_EQ(copy.GetSessionKey(), "abc");
}

// Leading blanks and trailing text are tolerated, so " 7x" is 7. The largest 32-bit value is
// accepted and one more is refused instead of wrapping to 0.
TEST(LinkFileNumbers, UnsignedValues) {
  struct Case {
    const char* text;
    bool ok;
    unsigned int value;
  };
  for (Case c : {Case{"12", true, 12}, Case{" 7x", true, 7}, Case{"abc", false, 0}, Case{"", false, 0},
                 Case{"4294967295", true, 4294967295u}, Case{"4294967296", false, 0}}) {
    unsigned int value = 0;
    EXPECT_EQ(LF_Text::ReadUnsigned(c.text, value), c.ok) << c.text;
    // The value is compared on success alone; what a failed call leaves in it is not part of the
    // test.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
