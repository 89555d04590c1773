// The real program under a private Xvfb, quit after printing as a user does it: opened with
// a study on its command line, File > Print shows the print dialog, whose printer list is
// set to "Print to File (PDF)" with a file name typed in, Print writes the PDF, and the
// toolbar's Quit button then ends the process (exit status 0). The next start takes the
// settings database at once (no "in use by another program") and shows its frame. The
// whole round runs twice: the fault it guards against (the process left running or
// crashing in its teardown after a print) did not show every time.
// Pictures in test-output/: koltoxu_program_print_dialog_N.png (the dialog with the file
// typed), koltoxu_program_print_before_quit_N.png, koltoxu_program_print_next_start.png.
#include "ProgramFixture.h"

#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace programtest;
namespace fs = std::filesystem;

class ProgramPrintQuit : public OnXvfb {
 protected:
  // The program's top-level window other than the frame that has the keyboard (a dialog).
  unsigned long FocusedDialog() {
    const unsigned long focus = x->FocusWindow();
    if (focus == 0 || focus == frame) return 0;
    for (unsigned long w : x->WindowsOf(program->Pid()))
      if (w == focus) return w;
    return 0;
  }
  // Waits until the region of the screen holds still for three pictures half a second apart.
  void Settle(const QRect& region, int seconds = 30) {
    QImage previous;
    int same = 0;
    WaitFor(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
          const QImage now = x->Screen().copy(region);
          same = !previous.isNull() && now == previous ? same + 1 : 0;
          previous = now;
          return same >= 2;
        },
        seconds);
  }
  // The settings database's text of a start that found the database held.
  bool SaidTheDatabaseIsInUse() {
    const std::string log = kxtest::TempDir::Read(state + "/koltoxu/koltoxu.log");
    return ErrorOutput().find("in use by another program") != std::string::npos ||
           log.find("in use by another program") != std::string::npos;
  }

  std::string state;
};

TEST_F(ProgramPrintQuit, QuitAfterPrintingToAPdfFileEndsTheProcessAndTheNextStartTakesTheSettings) {
  const std::string file = setUp.data + "/CT_small.dcm";
  fs::copy_file(kxtest::PydicomTestFiles() + "/CT_small.dcm", file);
  state = setUp.data + "/state";
  // No print service: the dialog's list holds the PDF file output alone, as on a desktop
  // without a print queue; the test chooses it all the same.
  const std::vector<std::string> env = {"XDG_STATE_HOME=" + state,
                                        "CUPS_SERVER=" + setUp.dir.File("no-print-service.sock")};
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (!Run({file}, env)) return;
    ASSERT_TRUE(ShowsToolbar()) << "the program did not start";
    EXPECT_FALSE(SaidTheDatabaseIsInUse()) << ErrorOutput();
    ASSERT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 60)) << "the study is not shown";

    // File > Print: Alt, F, then the entry's mnemonic.
    x->Click(kMonitorWidth * 2 / 3, kMonitorHeight / 3);
    x->Key("Alt_L");
    x->Key("f");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    x->Key("p");
    unsigned long dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FocusedDialog()) != 0; }, 60)) << "File > Print showed no dialog";
    const std::vector<int> g = x->Geometry(dialog);
    const QRect area(g[0], g[1], g[2], g[3]);
    Settle(area);
    // The dialog's own keys: Alt+N takes the printer list, whose last entry is the PDF file
    // output; Alt+F the output file's field, whose text the file name replaces.
    x->Key("n", {"Alt_L"});
    x->Key("End");
    x->Key("f", {"Alt_L"});
    x->Key("a", {"Control_L"});
    const std::string pdf = setUp.dir.File("printed " + std::to_string(round) + ".pdf");
    x->Type(pdf);
    Settle(area, 10);
    Save(x->Screen(), "koltoxu_program_print_dialog_" + std::to_string(round) + ".png");
    x->Key("Return");  // Print, the dialog's default button
    ASSERT_TRUE(WaitFor(
        [&] {
          std::error_code ec;
          return fs::exists(pdf, ec) && fs::file_size(pdf, ec) > 1000 && FocusedDialog() == 0;
        },
        120))
        << "no PDF written";
    std::string info;
    kxtest::RunProgram({"pdfinfo", pdf}, &info, true);
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;

    // The toolbar's Quit button, at its left end: the process ends, cleanly.
    ASSERT_TRUE(ShowsToolbar());
    Save(screen, "koltoxu_program_print_before_quit_" + std::to_string(round) + ".png");
    x->Click(20, 715);
    const bool ended = EndsWithin(program->Pid(), 30);
    if (!ended) program->process->Kill();
    const int status = program->Wait();
    ASSERT_TRUE(ended) << "the program still runs after Quit";
    ASSERT_TRUE(ExitedCleanly(status)) << "wait status " << status << "; standard error: " << ErrorOutput();
  }
  // The next start finds the settings database free and shows its frame.
  if (!Run({file}, env)) return;
  EXPECT_TRUE(ShowsToolbar()) << "the program did not start after the quit";
  Save(screen, "koltoxu_program_print_next_start.png");
  EXPECT_FALSE(SaidTheDatabaseIsInUse()) << ErrorOutput();
  EXPECT_EQ(x->WindowsOf(program->Pid()).size(), 1u) << "a message above the frame";
  Close();
}

}  // namespace
