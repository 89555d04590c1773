// The print job against DCMTK's print server: real CT and MR images on a 2x2 film, the
// printer's settings on the film box, and the failures of a refusing printer, a printer
// killed mid-job and an unreadable cell.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <filmprint/CDicomPrintManagement.h>
#include <filmprint/IAdapterDcmFileForPrinter.h>
#include <testsupport/Process.h>

#include "PrintFixture.h"

namespace fs = std::filesystem;

using filmtest::PrintJob;

namespace {
// The pixels of every hardcopy image the print server stored.
void StoredPixels(const kxtest::PrintServer& server, std::multiset<std::string>& stored) {
  for (const fs::path& image : server.StoredFiles("HG_")) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(image.c_str()).good()) << image;
    const Uint8* pixels = nullptr;
    unsigned long count = 0;
    ASSERT_TRUE(file.getDataset()->findAndGetUint8Array(DCM_PixelData, pixels, &count).good()) << image;
    stored.insert(std::string(reinterpret_cast<const char*>(pixels), count));
  }
}
}  // namespace

TEST_F(PrintJob, TwoByTwoFilmOfCtAndMrPrintsOurPixelsWithThePrinterSettings) {
  ASSERT_TRUE(server_->Start()) << server_->Error();
  const std::string ct = Cell("CT_small.dcm", "ct.dcm");
  const std::string mr = Cell("MR_small.dcm", "mr.dcm");
  DPt::CDicomPrintManagement job(1, 2, 2);
  job.SelectPrinter(Printer(server_->Port()));
  DPt::FilmDesc film = Film();
  film.lut = DPt::LUT_IDENTITY;  // illumination and reflected light travel with the presentation LUT
  job.SelectFilm(film);
  job.SetFilmOrientation(DPt::LANDSCAPE);
  job.SetFilmSessionLabel("Chest follow-up");
  job.SetBorderDensity(true);
  job.SetEmptyImageDensity(true);
  job.DeleteFilmBoxFileAfterPrint(false);
  ASSERT_TRUE(job.SetFilmBox(0, 0, 0, Box(ct)));
  ASSERT_TRUE(job.SetFilmBox(0, 0, 1, Box(mr)));
  ASSERT_TRUE(job.SetFilmBox(0, 1, 0, Box(mr)));
  ASSERT_TRUE(job.SetFilmBox(0, 1, 1, Box(ct)));
  ASSERT_TRUE(job.Print()) << job.GetLastError();
  server_->Stop();

  // Our pixels: every stored hardcopy image is one of the two cells as rendered.
  const std::set<std::string> expected = {Rendered(ct), Rendered(mr)};
  std::multiset<std::string> stored;
  ASSERT_NO_FATAL_FAILURE(StoredPixels(*server_, stored));
  ASSERT_EQ(stored.size(), 4u);
  for (const std::string& s : stored) EXPECT_TRUE(expected.count(s)) << "pixels not from a cell";
  EXPECT_EQ(stored.count(Rendered(ct)), 2u);
  EXPECT_EQ(stored.count(Rendered(mr)), 2u);

  // The printer's settings on the stored film box.
  const auto prints = server_->StoredFiles("SP_");
  ASSERT_EQ(prints.size(), 1u);
  const std::string dump = Dump(prints[0]);
  for (const char* expectedLine : {"(2010,0010) ST [STANDARD\\2,2]", "(2010,0040) CS [LANDSCAPE]",
                                   "(2010,0050) CS [14INX17IN]", "(2010,0100) CS [WHITE]", "(2010,0110) CS [WHITE]",
                                   "(2010,0120) US 25", "(2010,0130) US 300", "(2010,015e) US 2500",
                                   "(2010,0160) US 15"})
    EXPECT_NE(dump.find(expectedLine), std::string::npos) << expectedLine << "\n" << dump;
  // The film session as the printer received it.
  std::string log;
  {
    std::ifstream in(server_->Database().parent_path() / "server.log");
    log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (const char* expectedLine : {"(2000,0010) IS [2]", "(2000,0030) CS [CLEAR FILM]", "(2000,0050) LO [Chest follow-up]",
                                   "(2050,0020) CS [IDENTITY]"})
    EXPECT_NE(log.find(expectedLine), std::string::npos) << expectedLine;
  // The cells stay when the job does not delete them.
  EXPECT_TRUE(fs::exists(ct));
}

TEST_F(PrintJob, RefusingPrinterGivesAClearError) {
  ASSERT_TRUE(server_->StartRefusing()) << server_->Error();
  DPt::CDicomPrintManagement job(1, 1, 1);
  job.SelectPrinter(Printer(server_->Port()));
  job.SelectFilm(Film());
  job.SetFilmBox(0, 0, 0, Box(Cell("CT_small.dcm", "ct.dcm")));
  EXPECT_FALSE(job.Print());
  EXPECT_EQ(std::string(job.GetLastError()).rfind("printer communication failed, unable to negociate association.", 0), 0u)
      << job.GetLastError();
  EXPECT_NE(std::string(job.GetLastError()).find("\nERROR ["), std::string::npos);

  // Nobody listening at all.
  DPt::CDicomPrintManagement none(1, 1, 1);
  none.SelectPrinter(Printer(kxtest::PrintServer::FreePort()));
  EXPECT_FALSE(none.Print());
  EXPECT_NE(std::string(none.GetLastError()).find("unable to negociate association"), std::string::npos);
}

TEST_F(PrintJob, PrinterKilledMidJobFails) {
  ASSERT_TRUE(server_->Start()) << server_->Error();
  const std::string ct = Cell("CT_small.dcm", "ct.dcm");
  constexpr unsigned int kPages = 400;
  DPt::CDicomPrintManagement job(kPages, 2, 2);
  job.SelectPrinter(Printer(server_->Port()));
  job.SelectFilm(Film());
  job.DeleteFilmBoxFileAfterPrint(true);
  for (unsigned int p = 0; p < kPages; ++p)
    for (unsigned int r = 0; r < 2; ++r)
      for (unsigned int c = 0; c < 2; ++c) job.SetFilmBox(p, r, c, Box(ct));
  std::atomic<bool> done{false};
  bool printed = true;
  std::thread printing([&] {
    printed = job.Print();
    done = true;
  });
  // Kill the server once it has stored the first film.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done && server_->StoredFiles("SP_").empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const bool killedBeforeEnd = !done;
  server_->Kill();
  printing.join();
  ASSERT_TRUE(killedBeforeEnd) << "the job ended before the printer was killed";
  EXPECT_FALSE(printed);
  EXPECT_NE(std::string(job.GetLastError()).find("printer communication failed"), std::string::npos)
      << job.GetLastError();
  // A failed job keeps its cell files.
  EXPECT_TRUE(fs::exists(ct));
}

TEST_F(PrintJob, UnreadableCellFailsTheJobBeforeAnythingIsPrinted) {
  ASSERT_TRUE(server_->Start()) << server_->Error();
  const std::string ct = Cell("CT_small.dcm", "ct.dcm");
  const fs::path broken = dir_ / "cells" / "broken.dcm";
  { std::ofstream(broken) << "not a DICOM file"; }
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {{"not DICOM", broken.string()}, {"missing", (dir_ / "cells" / "gone.dcm").string()}};
  for (const Case& c : cases) {
    DPt::CDicomPrintManagement job(1, 1, 2);
    job.SelectPrinter(Printer(server_->Port()));
    job.SelectFilm(Film());
    job.SetFilmBox(0, 0, 0, Box(ct));
    job.SetFilmBox(0, 1, 0, Box(c.file));
    EXPECT_FALSE(job.Print()) << c.what;
    const std::string error = job.GetLastError();
    EXPECT_NE(error.find("page 1, row 2, column 1"), std::string::npos) << error;
    EXPECT_NE(error.find(c.file), std::string::npos) << error;
  }
  server_->Stop();
  EXPECT_TRUE(server_->StoredFiles("SP_").empty());
  EXPECT_TRUE(server_->StoredFiles("HG_").empty());

  // An empty cell is an empty box, not an error.
  ASSERT_TRUE(server_->Start()) << server_->Error();
  DPt::CDicomPrintManagement job(1, 1, 2);
  job.SelectPrinter(Printer(server_->Port()));
  job.SelectFilm(Film());
  job.SetFilmBox(0, 0, 0, Box(ct));
  EXPECT_TRUE(job.Print()) << job.GetLastError();
  server_->Stop();
  EXPECT_EQ(server_->StoredFiles("HG_").size(), 1u);
}

// A job of several films (a composer's pages on a 1 x 1 layout): every film is printed, each
// with its own image, not the first alone.
TEST_F(PrintJob, EveryFilmOfAJobOfSeveralFilmsIsPrinted) {
  ASSERT_TRUE(server_->Start()) << server_->Error();
  const std::string ct = Cell("CT_small.dcm", "ct.dcm");
  const std::string mr = Cell("MR_small.dcm", "mr.dcm");
  DPt::CDicomPrintManagement job(3, 1, 1);
  job.SelectPrinter(Printer(server_->Port()));
  job.SelectFilm(Film());
  job.DeleteFilmBoxFileAfterPrint(false);
  ASSERT_TRUE(job.SetFilmBox(0, 0, 0, Box(ct)));
  ASSERT_TRUE(job.SetFilmBox(1, 0, 0, Box(mr)));
  ASSERT_TRUE(job.SetFilmBox(2, 0, 0, Box(ct)));
  ASSERT_TRUE(job.Print()) << job.GetLastError();
  server_->Stop();
  EXPECT_EQ(server_->StoredFiles("SP_").size(), 3u) << "one stored print per film";
  std::multiset<std::string> stored;
  ASSERT_NO_FATAL_FAILURE(StoredPixels(*server_, stored));
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored.count(Rendered(ct)), 2u);
  EXPECT_EQ(stored.count(Rendered(mr)), 1u);
}
