/*
 * Feeds argument lists to the command-line parser, checks files before they are opened, and reads
 * back the diagnostics log. The switch tests are tables whose rows go through Parse, which
 * flattens the parser's state into a Parsed for plain comparisons; a failing row prints its first
 * argument. The last two tests work on real files in a temporary folder. The log test depends on
 * its order: install the log, send the messages, uninstall it, then read the file.
 */
#include "shell/CommandLine.h"

#include <shell/DiagnosticsLog.h>
#include <testsupport/TempDir.h>
#include <win32/diagnostics.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include <string>
#include <vector>

namespace {

struct Parsed {
  CVARNStartSwitches switches;
  int shellCommand = 0;
  std::string file;
  bool splash = true;
  bool automated = false;
};

// The list holds the arguments alone, without a program name: its first element is already parsed,
// so {"/tmp/study.dcm"} yields that file.
Parsed Parse(const std::vector<const char*>& args) {
  Parsed out;
  // The parser writes into out.switches through info, so nothing has to be copied back for the
  // DICOMDIR path, the record flag and user control.
  CVARNCommandLineInfo info(out.switches);
  CWinApp::ParseCommandLine(info, static_cast<int>(args.size()), args.data());
  out.shellCommand = info.m_nShellCommand;
  out.file = static_cast<const char*>(info.m_strFileName);
  out.splash = info.m_bShowSplash != FALSE;
  out.automated = info.m_bRunAutomated != FALSE;
  return out;
}

TEST(CommandLine, DicomDirPathAndRecordFlag) {
  struct Case {
    std::vector<const char*> args;
    std::string dicomDir;
    bool record;
  };
  // Switches start with "/" or "-" and match in any letter case. "/recording" counts as record and
  // "/recor" does not, so the whole word "record" is needed but may be followed by more. The path
  // keeps its own case and its spaces.
  const Case cases[] = {
      {{"/dicomdir:D:\\DICOMDIR"}, "D:\\DICOMDIR", false},
      {{"/DICOMDIR:/media/cdrom/DICOMDIR"}, "/media/cdrom/DICOMDIR", false},
      {{"-DicomDir:"}, "", false},
      {{"/recording"}, "", true},
      {{"-RECORD"}, "", true},
      {{"/recor"}, "", false},
      {{"/dicomdir"}, "", false},  // without the colon it is no DICOMDIR switch
      {{"/dicomdir:/a b/DICOMDIR", "/record"}, "/a b/DICOMDIR", true},
      {{"dicomdir:/x"}, "", false},  // a plain argument is a file, never a switch
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_EQ(std::string(static_cast<const char*>(p.switches.dicomDirPath)), c.dicomDir) << c.args[0];
    EXPECT_EQ(p.switches.record, c.record) << c.args[0];
  }
}

TEST(CommandLine, FileOpensAndPrintingSwitchesPrintNothing) {
  struct Case {
    std::vector<const char*> args;
    int command;
    std::string file;
  };
  // A leading slash does not make a switch: the /tmp files are not created here, yet they must be
  // taken as files. With several plain arguments the first wins, so "printer" after "/pt" is
  // dropped.
  const Case cases[] = {
      {{}, CCommandLineInfo::FileNew, ""},
      {{"/tmp/study.dcm"}, CCommandLineInfo::FileOpen, "/tmp/study.dcm"},
      {{"/p", "/tmp/study.dcm"}, CCommandLineInfo::FileOpen, "/tmp/study.dcm"},
      {{"/pt", "/tmp/a.kol", "printer"}, CCommandLineInfo::FileOpen, "/tmp/a.kol"},
      {{"-dde"}, CCommandLineInfo::FileNew, ""},
      {{"/bin"}, CCommandLineInfo::FileOpen, "/bin"},  // an existing entry, not a switch
      {{"/Register"}, CCommandLineInfo::FileNew, ""},
      {{"/UNREGSERVER", "/tmp/a.dcm"}, CCommandLineInfo::FileOpen, "/tmp/a.dcm"},
      {{"/tmp/first.dcm", "/tmp/second.dcm"}, CCommandLineInfo::FileOpen, "/tmp/first.dcm"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    // The first row has no arguments, and args[0] on an empty vector would be undefined.
    EXPECT_EQ(p.shellCommand, c.command) << (c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(p.file, c.file);
  }
}

TEST(CommandLine, OleSwitchesTurnUserControlAndSplashOff) {
  struct Case {
    std::vector<const char*> args;
    bool userControl, splash, automated;
  };
  // The three flags move separately: "dde" clears user control and keeps the splash, "embedding"
  // clears both, and "Automation" clears both and sets automated.
  const Case cases[] = {
      {{"/tmp/a.dcm"}, true, true, false},
      {{"/P"}, true, true, false},  // "p" is compared case-sensitively: ignored
      {{"/dde"}, false, true, false},
      {{"/DDE"}, true, true, false},
      {{"-embedding"}, false, false, false},
      {{"/Automation", "/tmp/a.dcm"}, false, false, true},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_EQ(p.switches.oleUserControl, c.userControl) << c.args[0];
    EXPECT_EQ(p.splash, c.splash) << c.args[0];
    EXPECT_EQ(p.automated, c.automated) << c.args[0];
  }
}

}  // namespace

// What the command line names is checked before it is opened: a named pipe, a folder, a
// device and an empty file each get their reason, at once (the pipe never blocks).
TEST(CommandLine, FilesThatCannotBeOpenedGetAClearReasonAtOnce) {
  kxtest::TempDir dir("kx-cmdline-files");
  const std::string fifo = dir.File("pipe");
  // Nobody holds the other end of this pipe, so a blocking open for reading would wait without
  // end; the check has to recognise the pipe without doing that.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string empty = dir.Write("empty.dcm", "");
  const std::string study = dir.Write("study.lnk", "[GENERAL]\r\n");
  struct Case {
    std::string path;
    bool ok;
    const char* reason;
  } cases[] = {
      {fifo, false, "is a named pipe"},
      {dir.Path(), false, "is a folder"},
      {"/dev/null", false, "is a device"},
      {empty, false, "is empty"},
      {dir.File("missing.dcm"), false, "cannot be opened: No such file"},
      {"", false, "No file name"},
      {study, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CheckFileToOpen(c.path, why), c.ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Searching for an empty reason succeeds at position 0, so for the accepted file this line
    // passes whatever why holds.
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    // A refusal must name the path. The empty path is left out because finding it would prove
    // nothing.
    if (!c.path.empty() && !c.ok) {
      EXPECT_NE(why.find(c.path), std::string::npos) << why;
    }
  }
}

// The diagnostics go to the program's log, one line each, in UTF-8, and nothing reaches
// the terminal.
TEST(DiagnosticsLog, MessagesLandInTheLogInUtf8AndNotOnTheTerminal) {
  kxtest::TempDir dir("kx-diagnostics-log");
  // The test does not make the folders state/koltoxu, so installing the log has to create them.
  const std::string path = dir.Path() + "/state/koltoxu/koltoxu.log";
  std::string error;
  ASSERT_TRUE(InstallDiagnosticsLog(path, &error)) << error;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  KxDiagnostic("application colours: index %d names no colour\n", -1);
  // A lone E9 byte is not valid UTF-8; it is read as ISO-8859-15 and must reach the log as the two
  // bytes C3 A9.
  KxDiagnostic("caf\xe9 in ISO-8859-15\n");
  // Valid UTF-8 passes unchanged. The leading newline is dropped and the inner "\r\n" becomes two
  // spaces, so one message stays one line.
  KxDiagnostic("\nd\xc3\xa9j\xc3\xa0 UTF-8\r\nsecond line\n");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  // Uninstalled before the first ASSERT below, which may leave the test early with the log still
  // in place for later tests.
  RemoveDiagnosticsLog();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  // Each line names the module that sent it (here the test program) and the level.
  EXPECT_NE(lines[0].find("] koltoxu_shell_tests info: application colours: index -1 names no colour"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find(" info: caf\xc3\xa9 in ISO-8859-15"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(" info: d\xc3\xa9j\xc3\xa0 UTF-8  second line"), std::string::npos) << lines[2];
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(InstallDiagnosticsLog("relative/log", &error));
}
