// The study update of the main view in the started application: a study of a local
// folder served by its link files grows on the image server (a new image listed before the
// one on screen); the frame's study-update timer has the document re-read the study link
// file, the series takes the new image and the view stays on the image the user looked at.
#include "StartedFrameFixture.h"

#include <koltoxu/ViewerMessages.h>

#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>

#include <settings/LayoutPresets.h>
#include <settings/ServerSettings.h>

#include <testsupport/HttpServer.h>
#include <testsupport/OwnProcess.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Answer = kxtest::HttpServer::Answer;

std::string Uid(int i) { return "1.2.826.0.1.3680043.9.7433.5." + std::to_string(i); }

const char* kSeriesRoute = "/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=21";

class StudyUpdateTest : public StartedFrameFixture {
 public:
  StudyUpdateTest() : StartedFrameFixture("kx-study-update") {}

  // A copy of pydicom's CT_small with its own SOP Instance UID and Instance Number,
  // written by DCMTK's dcmodify into the served folder.
  std::string MakeImage(int uid, int number) {
    const std::string path = m_files.Write("folder/sub/" + Uid(uid) + ".dicom",
                                           kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/CT_small.dcm"));
    EXPECT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0008,0018)=" + Uid(uid), "-m",
                                  "(0020,0013)=" + std::to_string(number), path}),
              0);
    return path;
  }

  // The series link file listing the images of these UIDs, in this order.
  std::string SeriesLink(const std::vector<int>& uids) {
    std::string link = "[GENERAL]\nSeriesInstanceUID=1.2.3.21\nLocalPatientsFolder=" + m_files.Path() +
                       "/folder\nSP=/sub\n[SERIE]\nType=DICOM_NATIF\n";
    for (size_t i = 0; i < uids.size(); ++i)
      link += "[" + std::to_string(i) + "]\nUID=" + Uid(uids[i]) + "\nSDN=" +
              std::to_string(fs::file_size(m_files.Path() + "/folder/sub/" + Uid(uids[i]) + ".dicom")) + "\n";
    return link;
  }

  // The study link file of one CT series (number 21) of `count` images on the server.
  static std::string StudyLink(const std::string& address, int count) {
    return "[GENERAL]\nCU=7\nClef=K3y\nPN=DOE^JANE\nSN=" + address +
           "\nSSL=0\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n"
           "[STUDY0]\nStudyInstanceUID=1.2.3.7\nSTUDY=55\nDE=03/04/2009 10:11:12\n"
           "Desc=Chest\nNbSe=1\nMod0=CT\nN0=21\nNbIm0=" +
           std::to_string(count) + "\nDICOM0=1\nDesc0=Folder\n";
  }

  // A server of the link files in `Local` mode: images come from the folder. Its study
  // link file names no reachable server: the update asks the current server.
  std::unique_ptr<kxtest::HttpServer> Serve(const std::vector<int>& uids, int studyCount) {
    std::map<std::string, Answer> routes;
    Answer series;
    series.body = SeriesLink(uids);
    routes[kSeriesRoute] = series;
    Answer study;
    study.body = StudyLink("127.0.0.1:9", studyCount);
    // Answered for any link type the study asks with.
    for (int type = 0; type <= 2; ++type)
      routes["/kolt4/link_image_php.php?user_ID=7&key=K3y&action=examen&type=" + std::to_string(type) +
             "&study_code=55"] = study;
    auto server = std::make_unique<kxtest::HttpServer>(routes, m_files.Path());
    if (!server->Started()) return server;
    RemoteServerSettings row;
    row.connectionMode = "Local";
    row.description = row.address = Address(*server);
    row.maxDownloadThreads = 2;
    EXPECT_TRUE(DbInsertRemoteServer(row));
    return server;
  }
  std::string Address(const kxtest::HttpServer& server) const {
    return "127.0.0.1:" + std::to_string(server.Port());
  }

  // Waits until the series has `count` images loaded (workers that ended after their
  // share are asked again for what is left).
  bool WaitLoaded(CVARNSerie* serie, int count) {
    return kxtest::PumpUntil(
        [&] {
          if (serie->GetLoadedCount() < count && serie->GetWorkerCount() > 0 &&
              serie->GetExitedWorkers() == serie->GetWorkerCount())
            serie->StartDownload(0, true, viewer::FORMAT_OWN);
          return serie->GetLoadedCount() >= count;
        },
        60000);
  }

};

TEST_F(StudyUpdateTest, ANewImageBeforeTheShownOneKeepsTheShownImageOnScreen) {
  for (int i = 0; i < 5; ++i) MakeImage(i, i + 2);
  MakeImage(100, 1);  // arrives later, listed first
  auto before = Serve({0, 1, 2, 3, 4}, 5);
  ASSERT_TRUE(before->Started());
  const std::string linkFile = m_files.Write("study.lnk", StudyLink(Address(*before), 5));
  ASSERT_TRUE(doc->OpenFile(linkFile));
  ASSERT_TRUE(kxtest::PumpUntil([&] { return ActiveView() && view->GetCurrentSerie(); }, 60000));
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_TRUE(WaitLoaded(serie, 5)) << before->Requests();

  // The user looks at the fourth image.
  view->ShowImage(3, true, false);
  kxtest::PumpMessages();
  ASSERT_NE(view->GetActiveImage(true), nullptr);
  ASSERT_EQ(view->GetActiveImage(true)->GetSOPInstanceUIDText(), Uid(3));

  // The server now lists one more image, before the others.
  auto after = Serve({100, 0, 1, 2, 3, 4}, 6);
  ASSERT_TRUE(after->Started());
  viewer::CViewerContext::Get().SetCurrentServer(Address(*after), false);
  frame->SendMessage(WM_TIMER, kStudyUpdateTimer, 0);  // the study-update tick
  kxtest::PumpMessages();
  EXPECT_NE(after->Requests().find("action=examen"), std::string::npos) << after->Requests();
  ASSERT_TRUE(WaitLoaded(serie, 6)) << after->Requests();
  ASSERT_EQ(serie->GetImageCountExpected(), 6);
  kxtest::PumpMessages();

  ASSERT_TRUE(ActiveView());
  EXPECT_EQ(view->GetCurrentSerie(), serie);
  EXPECT_EQ(serie->GetImage(0)->GetSOPInstanceUID(), Uid(100)) << "the new image took the first place";
  ASSERT_NE(view->GetActiveImage(true), nullptr);
  EXPECT_EQ(view->GetActiveImage(true)->GetSOPInstanceUIDText(), Uid(3)) << "the same image stays on screen";
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 4) << "at its new place";
  EXPECT_EQ(view->GetStudyUpdateSummary(), "Update completed\n\nNew Images:\n\no\t21: Folder (+1)\n");
  EXPECT_TRUE(doc->GetUpdateRecords().empty()) << "the view took the list over";

  // A second tick with nothing new leaves the view as it is.
  view->ShowImage(1, true, false);
  kxtest::PumpMessages();
  const std::string shown = view->GetActiveImage(true)->GetSOPInstanceUIDText();
  const std::string requestsBefore = after->Requests();
  frame->SendMessage(WM_TIMER, kStudyUpdateTimer, 0);
  kxtest::PumpMessages();
  EXPECT_GT(after->Requests().size(), requestsBefore.size()) << "the study link file was asked again";
  EXPECT_EQ(view->GetActiveImage(true)->GetSOPInstanceUIDText(), shown);
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 1);
  EXPECT_EQ(serie->GetImageCountExpected(), 6);
}

TEST_F(StudyUpdateTest, ShowImageByUidFindsTheImageOrLeavesTheView) {
  for (int i = 0; i < 4; ++i) MakeImage(i, i + 1);
  auto server = Serve({0, 1, 2, 3}, 4);
  ASSERT_TRUE(server->Started());
  ASSERT_TRUE(doc->OpenFile(m_files.Write("study.lnk", StudyLink(Address(*server), 4))));
  ASSERT_TRUE(kxtest::PumpUntil([&] { return ActiveView() && view->GetCurrentSerie(); }, 60000));
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_TRUE(WaitLoaded(serie, 4));
  EXPECT_TRUE(view->ShowImageByUID(Uid(2)));
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 2);
  EXPECT_FALSE(view->ShowImageByUID("1.2.3.999"));
  EXPECT_FALSE(view->ShowImageByUID(""));
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 2);
  // In inverted order the same UID is found at its display position.
  view->OnInvertImageOrder();
  kxtest::PumpMessages();
  EXPECT_TRUE(view->ShowImageByUID(Uid(0)));
  ASSERT_NE(view->GetActiveImage(false), nullptr);
  EXPECT_EQ(view->GetActiveImage(false)->GetSOPInstanceUID(), Uid(0));
}

TEST_F(StudyUpdateTest, WithoutStudiesOrWithAFailedFetchNothingChanges) {
  // The view keeps the summary of the last update for the process's whole life: the test
  // needs a view that has not updated yet.
  if (!kxtest::InAProcessOfItsOwn()) return;
  ASSERT_NE(ActiveView(), nullptr);
  view->OnStudyUpdate();  // no study: nothing asked, nothing shown
  EXPECT_TRUE(view->GetStudyUpdateSummary().empty());

  // The server disappears: the update fails and the view keeps its image.
  for (int i = 0; i < 3; ++i) MakeImage(i, i + 1);
  auto server = Serve({0, 1, 2}, 3);
  ASSERT_TRUE(server->Started());
  ASSERT_TRUE(doc->OpenFile(m_files.Write("study.lnk", StudyLink(Address(*server), 3))));
  ASSERT_TRUE(kxtest::PumpUntil([&] { return ActiveView() && view->GetCurrentSerie(); }, 60000));
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_TRUE(WaitLoaded(serie, 3));
  view->ShowImage(2, true, false);
  server.reset();
  frame->SendMessage(WM_COMMAND, 16330, 0);  // the command itself
  kxtest::PumpMessages();
  EXPECT_EQ(view->GetCurrentSerie(), serie);
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 2);
  EXPECT_EQ(serie->GetImageCountExpected(), 3);
  EXPECT_TRUE(view->GetStudyUpdateSummary().empty());
}

}  // namespace
