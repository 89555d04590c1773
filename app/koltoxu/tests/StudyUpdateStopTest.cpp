// The study update runs on the user-interface thread: while it waits on a server that
// drips its study link file (one byte a second), the user stops it with Escape at once,
// long before the low-speed limit would give up. The view keeps its study and its image,
// nothing is left in the temporary folder, and the other keys pressed meanwhile reach the
// program afterwards in their order.
#include "StartedFrameFixture.h"

#include <koltoxu/ViewerMessages.h>

#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>

#include <settings/ServerSettings.h>

#include <intake/HttpGet.h>
#include <testsupport/HostileHttpServer.h>
#include <testsupport/HttpServer.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Answer = kxtest::HttpServer::Answer;

class StudyUpdateStopTest : public StartedFrameFixture {
 public:
  StudyUpdateStopTest() : StartedFrameFixture("kx-study-update-stop") {}

  // Three CT_small copies in a patients' folder and a server of their link files (images
  // read from the folder).
  std::unique_ptr<kxtest::HttpServer> ServeThreeImages() {
    std::string series = "[GENERAL]\nSeriesInstanceUID=1.2.3.21\nLocalPatientsFolder=" + m_files.Path() +
                         "/folder\nSP=/sub\n[SERIE]\nType=DICOM_NATIF\n";
    for (int i = 0; i < 3; ++i) {
      const std::string uid = "1.2.826.0.1.3680043.9.7433.52." + std::to_string(i);
      const std::string path = m_files.Write("folder/sub/" + uid + ".dicom",
                                             kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/CT_small.dcm"));
      EXPECT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0008,0018)=" + uid, "-m",
                                    "(0020,0013)=" + std::to_string(i + 1), path}),
                0);
      series += "[" + std::to_string(i) + "]\nUID=" + uid + "\nSDN=" + std::to_string(fs::file_size(path)) + "\n";
    }
    Answer answer;
    answer.body = series;
    auto server = std::make_unique<kxtest::HttpServer>(
        std::map<std::string, Answer>{
            {"/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=21", answer}},
        m_files.Path());
    if (!server->Started()) return server;
    RemoteServerSettings row;
    row.connectionMode = "Local";
    row.description = row.address = Address(server->Port());
    row.maxDownloadThreads = 2;
    EXPECT_TRUE(DbInsertRemoteServer(row));
    return server;
  }
  static std::string Address(int port) { return "127.0.0.1:" + std::to_string(port); }
  static std::string StudyLink(const std::string& address) {
    return "[GENERAL]\nCU=7\nClef=K3y\nPN=DOE^JANE\nSN=" + address +
           "\nSSL=0\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n"
           "[STUDY0]\nStudyInstanceUID=1.2.3.7\nSTUDY=55\nDE=03/04/2009 10:11:12\n"
           "Desc=Chest\nNbSe=1\nMod0=CT\nN0=21\nNbIm0=3\nDICOM0=1\nDesc0=Folder\n";
  }
  // The study link files the update may have left in the temporary folder.
  static int LeftLinkFiles() {
    char folder[MAX_PATH] = {};
    if (GetTempPathA(MAX_PATH, folder) == 0) return -1;
    int n = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
      n += entry.path().filename().string().rfind("LF-EXAMEN-55-", 0) == 0 ? 1 : 0;
    return n;
  }
};

TEST_F(StudyUpdateStopTest, EscapeStopsAnUpdateThatWaitsOnADrippingServerAndKeepsTheOtherKeys) {
  auto server = ServeThreeImages();
  ASSERT_TRUE(server->Started());
  ASSERT_TRUE(doc->OpenFile(m_files.Write("study.lnk", StudyLink(Address(server->Port())))));
  ASSERT_TRUE(Wait([&] { return ActiveView() && view->GetCurrentSerie(); }));
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_TRUE(Wait([&] { return serie->GetLoadedCount() >= 3; })) << server->Requests();
  view->ShowImage(1, true, false);
  kxtest::PumpMessages();
  const int leftBefore = LeftLinkFiles();

  // The study's server now drips: the update's download of the study link file waits on it.
  kxtest::HostileHttpServer drip(kxtest::HostileHttpServer::Mode::Drip);
  ASSERT_TRUE(drip.Started());
  viewer::CViewerContext::Get().SetCurrentServer(Address(drip.Port()), false);
  long lowSpeedBytes = 0, lowSpeedSeconds = 0;
  intake::GetLowSpeedLimit(lowSpeedBytes, lowSpeedSeconds);
  ASSERT_GE(lowSpeedSeconds, 20) << "the low-speed limit alone would end the wait soon";

  // The user types "A", then Escape, while the update waits: the keys arrive in the view's
  // queue from the window system's side, as the keyboard's translation posts them.
  const HWND target = view->GetSafeHwnd();
  // The summary of an earlier update (of an earlier test: closing the studies keeps it) is
  // what a stopped update must leave as it was.
  const std::string summaryBefore = view->GetStudyUpdateSummary();
  std::thread user([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::KxPostInputMessage(MSG{target, WM_KEYDOWN, 'A', 0, ::GetTickCount(), {}});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::KxPostInputMessage(MSG{target, WM_KEYDOWN, VK_ESCAPE, 0, ::GetTickCount(), {}});
  });
  const auto start = std::chrono::steady_clock::now();
  frame->SendMessage(WM_TIMER, kStudyUpdateTimer, 0);  // the study-update tick
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  user.join();

  EXPECT_GT(drip.Connections(), 0) << "the update asked the dripping server";
  EXPECT_LT(seconds, 8.0) << "Escape did not stop the update at once";
  EXPECT_TRUE(view->WasStudyUpdateStopped());
  // Nothing changed and nothing was left behind.
  EXPECT_EQ(view->GetCurrentSerie(), serie);
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 1);
  EXPECT_EQ(serie->GetImageCountExpected(), 3);
  EXPECT_EQ(view->GetStudyUpdateSummary(), summaryBefore);
  EXPECT_EQ(LeftLinkFiles(), leftBefore);
  // The "A" is back in the queue for the program; the Escape was the update's.
  MSG msg{};
  ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(msg.hwnd, target);
  EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));

  // An update that nobody stops is not marked stopped.
  viewer::CViewerContext::Get().SetCurrentServer(Address(server->Port()), false);
  frame->SendMessage(WM_TIMER, kStudyUpdateTimer, 0);
  EXPECT_FALSE(view->WasStudyUpdateStopped());
}

}  // namespace
