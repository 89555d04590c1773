// The CD report (command 996) sent to the started frame as its toolbar button sends it,
// with the program's current folder in the program folder of a CD: the first report
// present among study 1's PDF, study 1's HTML and study 2's PDF is handed to the desktop's
// opener (a recording stand-in on PATH), whatever name the mount gives it; with none, or
// with the report held open by another holder, the user is told so in their language and
// nothing is opened; an opened report is released when the command ends.
#include "StartedFrameFixture.h"

#include <koltoxu/ViewerMessages.h>

#include <testsupport/FakeOpener.h>
#include <testsupport/TempDir.h>
#include <win32/files.h>
#include <win32/handles.h>
#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CdReportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = KxStartedFrame();
    ASSERT_NE(frame, nullptr);
    previousFolder = fs::current_path();
    onPath = std::make_unique<kxtest::FakeOpener::PathGuard>(opener);
    previousBoxes = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      boxes.push_back(text ? text : "");
      return IDOK;
    });
  }
  void TearDown() override {
    KxSetMessageBoxHandler(previousBoxes);
    onPath.reset();
    fs::current_path(previousFolder);
  }
  // A CD in a folder of its own: the files below its root, the program's folder current.
  std::string MakeCd(const std::string& name, const std::vector<std::string>& files,
                     const std::vector<std::string>& folders = {}) {
    const std::string root = cds.File(name);
    fs::create_directories(root + "/PROGRAM");
    for (const std::string& f : files)
      cds.Write(name + "/" + f, f.find(".HTM") != std::string::npos ? "<html/>" : "%PDF-1.4");
    for (const std::string& f : folders) fs::create_directories(root + "/" + f);
    fs::current_path(root + "/PROGRAM");
    return fs::canonical(root).string();
  }
  void Command() {
    boxes.clear();
    frame->SendMessage(WM_COMMAND, ID_CD_REPORT, 0);
  }
  // No other holder has the file open: it opens with exclusive sharing.
  static bool Released(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
  }

  CMainFrame* frame = nullptr;
  kxtest::TempDir cds{"kx-cdreport"};
  kxtest::FakeOpener opener;
  std::unique_ptr<kxtest::FakeOpener::PathGuard> onPath;
  std::string previousFolder;
  KxMessageBoxHandler previousBoxes;
  std::vector<std::string> boxes;
};

TEST_F(CdReportCommand, TheFirstReportPresentOpensWhateverNameTheMountGivesIt) {
  struct Case {
    const char* what;
    std::vector<std::string> files;    // below the CD's root
    std::vector<std::string> folders;  // below the CD's root
    std::string opened;                // below the CD's root
  };
  const std::vector<Case> cases = {
      {"two reports of study 1", {"IHE_PDI/PA1/ST1/CR.PDF", "IHE_PDI/PA1/ST1/CR.HTM"}, {}, "IHE_PDI/PA1/ST1/CR.PDF"},
      {"all three", {"IHE_PDI/PA1/ST2/CR.PDF", "IHE_PDI/PA1/ST1/CR.HTM", "IHE_PDI/PA1/ST1/CR.PDF"}, {},
       "IHE_PDI/PA1/ST1/CR.PDF"},
      {"study 1 as HTML", {"IHE_PDI/PA1/ST1/CR.HTM"}, {}, "IHE_PDI/PA1/ST1/CR.HTM"},
      {"study 1's HTML before study 2's PDF", {"IHE_PDI/PA1/ST2/CR.PDF", "IHE_PDI/PA1/ST1/CR.HTM"}, {},
       "IHE_PDI/PA1/ST1/CR.HTM"},
      {"study 2", {"IHE_PDI/PA1/ST2/CR.PDF"}, {}, "IHE_PDI/PA1/ST2/CR.PDF"},
      {"mounted in lower case", {"ihe_pdi/pa1/st1/cr.htm", "ihe_pdi/pa1/st2/cr.pdf"}, {}, "ihe_pdi/pa1/st1/cr.htm"},
      {"mounted with versions", {"IHE_PDI/PA1/ST2/CR.PDF;1"}, {}, "IHE_PDI/PA1/ST2/CR.PDF;1"},
      {"a folder is no report", {"IHE_PDI/PA1/ST2/CR.PDF"}, {"IHE_PDI/PA1/ST1/CR.PDF"}, "IHE_PDI/PA1/ST2/CR.PDF"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::string root = MakeCd("cd" + std::to_string(i), c.files, c.folders);
    Command();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::vector<std::string> calls = opener.WaitForCalls(i + 1);
    ASSERT_EQ(calls.size(), i + 1);
    EXPECT_EQ(calls.back(), "<" + root + "/" + c.opened + ">");
    EXPECT_TRUE(Released(root + "/" + c.opened)) << "the report is still held after the command";
  }
}

TEST_F(CdReportCommand, WithoutAReportOrWithTheReportHeldElsewhereTheUserIsToldAndNothingOpens) {
  CInternationalization& i18n = KxTestApplication().GetInternationalization();
  const std::string language = i18n.GetLanguage();
  struct Language {
    const char* code;
    const char* none;
    const char* held;
  };
  const std::vector<Language> languages = {
      {"EN", "No report on this CD.", "CD report is already open."},
      {"FR", "Pas de compte rendu sur ce CD.", "Le compte rendu du CD est d\xE9j\xE0 ouvert."},
  };
  int n = 0;
  for (const Language& l : languages) {
    SCOPED_TRACE(l.code);
    ASSERT_TRUE(i18n.SetLanguage(l.code));
    // No report: nothing at all, or files that are not the report (another name, another
    // study, the program's own folder, the PDF of study 1 one folder too deep).
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{}, std::vector<std::string>{"IHE_PDI/PA1/ST1/CR.TXT", "IHE_PDI/PA1/ST3/CR.PDF",
                                                                "PROGRAM/CR.PDF", "IHE_PDI/PA1/ST1/X/CR.PDF",
                                                                "IHE_PDI/PA2/ST1/CR.PDF"}}) {
      MakeCd("none" + std::to_string(n++), files);
      Command();
      EXPECT_EQ(boxes, std::vector<std::string>{l.none});
    }
    // Held by another holder: one reading it with its own sharing, or one writing it.
    for (const DWORD access : {static_cast<DWORD>(GENERIC_READ), static_cast<DWORD>(GENERIC_WRITE)}) {
      const std::string root = MakeCd("held" + std::to_string(n++), {"IHE_PDI/PA1/ST1/CR.PDF"});
      HANDLE holder = CreateFileA((root + "/IHE_PDI/PA1/ST1/CR.PDF").c_str(), access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
      Command();
      EXPECT_EQ(boxes, std::vector<std::string>{l.held});
      CloseHandle(holder);
    }
  }
  ASSERT_TRUE(i18n.SetLanguage(language));
  // Nothing reached the opener.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(opener.Calls().empty()) << opener.Calls().front();
  // The holder gone, the same command opens the report.
  Command();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(opener.WaitForCalls(1).size(), 1u);
}

}  // namespace
