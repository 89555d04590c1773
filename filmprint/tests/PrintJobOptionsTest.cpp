// Film session and film box options as the printer receives them, zero-film jobs, cell
// deletion, and the job's log file, which never outlives the job.
#include <gtest/gtest.h>

#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/ofstd/ofconsol.h>

#include "PrintFixture.h"

namespace fs = std::filesystem;

using filmtest::PrintJob;

namespace {

// The dataset dumps of each request of one kind in the server's log ("N-CREATE RQ", ...).
std::vector<std::string> Requests(const std::string& log, const std::string& kind) {
  std::vector<std::string> blocks;
  size_t pos = 0;
  while ((pos = log.find("Message Type                  : " + kind, pos)) != std::string::npos) {
    // The search starts 10 characters in, past the start of this block's own "Message Type", so it
    // finds the next message of whatever kind. The last block runs to the end of the log.
    const size_t end = log.find("Message Type", pos + 10);
    blocks.push_back(log.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    pos += 10;
  }
  return blocks;
}

// Returns the stream's address only, to compare which stream the console uses before and after a
// job. The lock is released at once so that later console output can take it.
std::ostream* ConsoleCout() {
  std::ostream* out = &ofConsole.lockCout();
  ofConsole.unlockCout();
  return out;
}

}  // namespace

// A job for no films still negotiates with the printer and creates a session, but must not create
// a film box, print or store anything.
TEST_F(PrintJob, ZeroFilmsOpenAndCloseTheSessionOnly) {
  ASSERT_TRUE(server_->Start()) << server_->Error();
  DPt::CDicomPrintManagement job(0, 1, 1);
  job.SelectPrinter(Printer(server_->Port()));
  job.SelectFilm(Film());
  EXPECT_TRUE(job.Print()) << job.GetLastError();
  // The server is stopped before its log is read, so that the log is complete.
  server_->Stop();
  const std::string log = filmtest::ReadText(server_->Database().parent_path() / "server.log");
  EXPECT_EQ(Requests(log, "N-CREATE RQ").size(), 1u);  // the film session, no film box
  EXPECT_EQ(Requests(log, "N-ACTION RQ").size(), 0u);
  EXPECT_GE(Requests(log, "N-DELETE RQ").size(), 1u);
  EXPECT_TRUE(server_->StoredFiles("SP_").empty());
}

// Runs one print per row and searches the requests the server logged for attributes that must or
// must not be there. The image size (2020,0030) needs both realSize and supportsSize: row one has
// only the first, row three only the second, and row two has both and expects 80.00.
TEST_F(PrintJob, SessionAndBoxAttributesFollowTheSettings) {
  ASSERT_TRUE(server_->Start()) << server_->Error();
  const std::string ct = Cell("CT_small.dcm", "ct.dcm");
  struct Case {
    const char* label;
    unsigned long copies;
    bool extra, realSize, supportsSize, whiteBorder;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"dEfAuLt", 10, false, true, false, false,
       {"(2000,0010) IS [10]", "(2000,0030) CS [CLEAR FILM]"},
       {"(2000,0050)", "(2010,0120)", "(2010,0130)", "(2020,0030)", "(2010,0100)"}},
      {"", 1, true, true, true, true,
       {"(2000,0050) LO (no value available)", "(2010,0120) US 25", "(2010,0130) US 300", "(2020,0030) DS [80.00]",
        "(2010,0100) CS [WHITE]"},
       {}},
      {"Label", 3, true, false, true, false, {"(2000,0050) LO [Label]", "(2000,0010) IS [3]"}, {"(2020,0030)"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // Each row gets a fresh log; otherwise an attribute sent by an earlier row could be found
    // where this one expects none.
    fs::remove(server_->Database().parent_path() / "server.log");
    server_->Stop();
    ASSERT_TRUE(server_->Start()) << server_->Error();
    // The printer record is built after the restart, since the port belongs to the server now
    // running.
    DPt::PrinterParams printer = Printer(server_->Port());
    printer.enableExtraConfiguration = c.extra;
    printer.supportRequestedImageSize = c.supportsSize;
    DPt::CDicomPrintManagement job(1, 1, 1);
    job.SelectPrinter(printer);
    job.SelectFilm(Film());
    // Takes the place of the 2 copies in the printer record, which is why the rows expect 10 and 3
    // in the session.
    job.SetNbCopies(c.copies);
    job.SetFilmSessionLabel(c.label);
    job.SetBorderDensity(c.whiteBorder);
    job.PrintInRealSize(c.realSize);
    DPt::CFilmBox cell = Box(ct);
    cell.SetReQuestedImageSize(80);
    job.SetFilmBox(0, 0, 0, cell);
    ASSERT_TRUE(job.Print()) << job.GetLastError();
    server_->Stop();
    std::string requests;
    const std::string log = filmtest::ReadText(server_->Database().parent_path() / "server.log");
    // Session and film box attributes travel in N-CREATE and those of the image box in N-SET. Only
    // requests are gathered, so values echoed in the server's responses can't satisfy a check.
    for (const char* kind : {"N-CREATE RQ", "N-SET RQ"})
      for (const std::string& block : Requests(log, kind)) requests += block;
    for (const std::string& p : c.present) EXPECT_NE(requests.find(p), std::string::npos) << p << "\n" << requests;
    for (const std::string& a : c.absent) EXPECT_EQ(requests.find(a), std::string::npos) << a << "\n" << requests;
    ++n;
  }
}

TEST_F(PrintJob, CellsAreDeletedAfterASuccessfulPrintOnly) {
  ASSERT_TRUE(server_->Start()) << server_->Error();
  const std::string ct = Cell("CT_small.dcm", "ct.dcm");
  const std::string mr = Cell("MR_small.dcm", "mr.dcm");
  // Two cells with different files show that the deletion covers the whole film and not just its
  // first cell.
  DPt::CDicomPrintManagement job(1, 1, 2);
  job.SelectPrinter(Printer(server_->Port()));
  job.SelectFilm(Film());
  job.DeleteFilmBoxFileAfterPrint(true);
  job.SetFilmBox(0, 0, 0, Box(ct));
  job.SetFilmBox(0, 1, 0, Box(mr));
  ASSERT_TRUE(job.Print()) << job.GetLastError();
  EXPECT_FALSE(fs::exists(ct));
  EXPECT_FALSE(fs::exists(mr));

  // The same file in two cells: the second removal only warns.
  const std::string again = Cell("CT_small.dcm", "again.dcm");
  DPt::CDicomPrintManagement twice(1, 1, 2);
  twice.SelectPrinter(Printer(server_->Port()));
  twice.SelectFilm(Film());
  twice.DeleteFilmBoxFileAfterPrint(true);
  twice.SetFilmBox(0, 0, 0, Box(again));
  twice.SetFilmBox(0, 1, 0, Box(again));
  // The file is already gone when the second cell's turn comes, and the print must still count as
  // a success.
  EXPECT_TRUE(twice.Print()) << twice.GetLastError();
  EXPECT_FALSE(fs::exists(again));
}

// DCMTK's console stream and root logger are shared by the whole process, so a job that redirects
// them must put them back. Their state is recorded first and compared after a successful job and
// after a failed one.
TEST_F(PrintJob, JobLogHoldsTheAssociationAndIsUndoneOnEveryPath) {
  ASSERT_TRUE(server_->Start()) << server_->Error();
  const std::string ct = Cell("CT_small.dcm", "ct.dcm");
  std::ostream* const coutBefore = ConsoleCout();
  dcmtk::log4cplus::Logger root = dcmtk::log4cplus::Logger::getRoot();
  const size_t appendersBefore = root.getAllAppenders().size();
  const auto levelBefore = root.getLogLevel();
  // This switch is static and outlives each job, so the test turns it off again at its end.
  DPt::CDicomPrintManagement::EnableLog(true);

  // Success: the log holds the DIMSE exchange and ends with "terminating".
  const fs::path goodLog = dir_ / "good.log";
  {
    // The inner scope destroys the job before its log is read and the shared state is compared.
    DPt::CDicomPrintManagement job(1, 1, 1);
    job.SelectPrinter(Printer(server_->Port()));
    job.SelectFilm(Film());
    job.SetLogFile(goodLog.c_str());
    job.SetFilmBox(0, 0, 0, Box(ct));
    ASSERT_TRUE(job.Print()) << job.GetLastError();
  }
  const std::string good = filmtest::ReadText(goodLog);
  EXPECT_NE(good.find("N-CREATE"), std::string::npos) << good;
  // The line breaks on both sides require the word to stand alone on its line.
  EXPECT_NE(good.find("\nterminating\n"), std::string::npos);
  EXPECT_EQ(ConsoleCout(), coutBefore);
  EXPECT_EQ(root.getAllAppenders().size(), appendersBefore);
  EXPECT_EQ(root.getLogLevel(), levelBefore);

  // Failure: the console and the log events come back all the same.
  server_->Kill();
  const fs::path badLog = dir_ / "bad.log";
  {
    DPt::CDicomPrintManagement job(1, 1, 1);
    job.SelectPrinter(Printer(server_->Port()));
    job.SelectFilm(Film());
    job.SetLogFile(badLog.c_str());
    job.SetFilmBox(0, 0, 0, Box(ct));
    // The server has been killed, so no printer is there to answer and the job takes its failure
    // path.
    EXPECT_FALSE(job.Print());
  }
  EXPECT_EQ(ConsoleCout(), coutBefore);
  EXPECT_EQ(root.getAllAppenders().size(), appendersBefore);
  EXPECT_EQ(root.getLogLevel(), levelBefore);
  // The size is noted once the job is gone. A warning and a console line are then written, and an
  // unchanged size shows that neither still reaches the job's log.
  const auto sizeAfterJob = fs::file_size(badLog);
  EXPECT_GT(sizeAfterJob, 0u);
  OFLogger logger = OFLog::getLogger("dcmtk.test");
  OFLOG_WARN(logger, "after the job");
  ofConsole.lockCout() << "console after the job" << OFendl;
  ofConsole.unlockCout();
  EXPECT_EQ(fs::file_size(badLog), sizeAfterJob);

  // A log that cannot be opened: the job runs without one.
  ASSERT_TRUE(server_->Start()) << server_->Error();
  DPt::CDicomPrintManagement job(1, 1, 1);
  job.SelectPrinter(Printer(server_->Port()));
  job.SelectFilm(Film());
  // The parent folders don't exist, so the log can't be created; the print must succeed
  // regardless.
  job.SetLogFile((dir_ / "no" / "folder" / "x.log").c_str());
  job.SetFilmBox(0, 0, 0, Box(ct));
  EXPECT_TRUE(job.Print()) << job.GetLastError();
  DPt::CDicomPrintManagement::EnableLog(false);
  EXPECT_FALSE(DPt::CDicomPrintManagement::IsLogEnable());
}
