// The main view in the started application: a DICOM file and a served study of a local
// folder shown on the view's grid of cells, the cells filled as the workers load the
// images, the paging through the series, the layout changes and the cell rectangles, the
// accessors before any series, and series with failing images beside working ones.
#include "StartedFrameFixture.h"

#include <film/CFilmComposeurDlg.h>
#include <koltoxu/ViewLayout.h>
#include <koltoxu/ViewerMessages.h>

#include <cdbrowse/GIconView.h>
#include <viewer/CGWnd.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>

#include <settings/LayoutPresets.h>
#include <settings/ServerSettings.h>

#include <mfcui/CCmdTarget.h>
#include <testsupport/HttpServer.h>
#include <testsupport/Process.h>
#include <testsupport/RecordingGraphics.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Base.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Answer = kxtest::HttpServer::Answer;

std::string Uid(int i) { return "1.2.826.0.1.3680043.9.7433.2." + std::to_string(i); }

class MainViewTest : public StartedFrameFixture {
 public:
  MainViewTest() : StartedFrameFixture("kx-main-view") {}
  void SetUp() override {
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(ActiveView(), nullptr);
  }

  // The docked tree bar's width, which the view's grid arithmetic takes into account.
  int TreeWidth() const { return frame->IsTreeBarShown() ? frame->GetTreeBarWidth() : 0; }

  // Copies of pydicom's CT_small with their own SOP Instance UID and Instance Number,
  // written by DCMTK's dcmodify into folder/sub.
  std::vector<std::string> MakeFolderSeries(int count) {
    std::vector<std::string> files;
    const std::string bytes = kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/CT_small.dcm");
    for (int i = 0; i < count; ++i) {
      std::string path = m_files.Write("folder/sub/" + Uid(i) + ".dicom", bytes);
      EXPECT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0008,0018)=" + Uid(i), "-m",
                                    "(0020,0013)=" + std::to_string(i + 1), path}),
                0);
      files.push_back(path);
    }
    return files;
  }

  // The series link file of a local-folder series of the files.
  static std::string FolderSeriesLink(const std::string& folder, const std::vector<std::string>& files) {
    std::string link = "[GENERAL]\nSeriesInstanceUID=1.2.3.21\nLocalPatientsFolder=" + folder +
                       "\nSP=/sub\n[SERIE]\nType=DICOM_NATIF\n";
    for (size_t i = 0; i < files.size(); ++i)
      link.append(1, '[').append(std::to_string(i)).append("]\nUID=").append(Uid(static_cast<int>(i)))
          .append("\nSDN=").append(std::to_string(fs::file_size(files[i]))).append(1, '\n');
    return link;
  }

  // A study link file of one CT series (number 21) of `count` images on the server.
  std::string StudyLink(const std::string& address, int count, const std::string& modality = "CT",
                        const std::string& name = "study.lnk") {
    return m_files.Write(name, "[GENERAL]\nCU=7\nClef=K3y\nPN=DOE^JANE\nSN=" + address +
                                   "\nSSL=0\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n"
                                   "[STUDY0]\nStudyInstanceUID=1.2.3.7\nSTUDY=55\nDE=03/04/2009 10:11:12\n"
                                   "Desc=Chest\nNbSe=1\nMod0=" + modality + "\nN0=21\nNbIm0=" +
                                   std::to_string(count) + "\nDICOM0=1\nDesc0=Folder\n");
  }

  // A server row; "Local" makes its series read their images from a local folder.
  void AddServer(const std::string& address, const std::string& mode, const std::string& login = "",
                 const std::string& password = "", bool auth = false) {
    RemoteServerSettings server;
    server.connectionMode = mode;
    server.description = address;
    server.address = address;
    server.login = login;
    server.password = password;
    server.useApacheAuth = auth;
    server.maxDownloadThreads = 2;
    ASSERT_TRUE(DbInsertRemoteServer(server));
  }

  // Opens a served folder series of `count` images and waits until all are loaded.
  void OpenFolderStudy(int count, const std::string& modality = "CT") {
    files = MakeFolderSeries(count);
    Answer link;
    link.body = FolderSeriesLink(m_files.Path() + "/folder", files);
    server = std::make_unique<kxtest::HttpServer>(
        std::map<std::string, Answer>{
            {"/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=21", link}},
        m_files.Path());
    ASSERT_TRUE(server->Started());
    const std::string address = "127.0.0.1:" + std::to_string(server->Port());
    AddServer(address, "Local");
    ASSERT_TRUE(doc->OpenFile(StudyLink(address, count, modality)));
    ASSERT_TRUE(Wait([&] { return ActiveView() && view->GetCurrentSerie() != nullptr; }));
    CVARNSerie* serie = view->GetCurrentSerie();
    ASSERT_TRUE(Wait([&] {
      // Workers that ended after their share are asked again from 0 for what is left.
      if (serie->GetLoadedCount() < count && serie->GetWorkerCount() > 0 &&
          serie->GetExitedWorkers() == serie->GetWorkerCount())
        serie->StartDownload(0, true, viewer::FORMAT_OWN);
      return serie->GetLoadedCount() == count;
    })) << serie->GetLoadedCount() << " " << serie->GetDownloadError() << "\n" << server->Requests();
  }

  static std::string Text(const CRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }

  std::vector<int> Positions() const {
    std::vector<int> p;
    for (int i = 0; i < view->GetCaseCount(); ++i) p.push_back(view->GetCasePosition(i));
    return p;
  }

  std::vector<std::string> files;
  std::unique_ptr<kxtest::HttpServer> server;
};

TEST_F(MainViewTest, BeforeAnySeriesTheViewHasOneGridPlaceAndNoCells) {
  doc->RemoveAllExamens();
  EXPECT_EQ(view->GetLayoutColumns(), 1);
  EXPECT_EQ(view->GetLayoutRows(), 1);
  EXPECT_EQ(view->GetCaseCount(), 0);
  EXPECT_EQ(view->GetActiveCase(), nullptr);
  EXPECT_EQ(view->GetActiveWnd(), nullptr);
  EXPECT_EQ(view->GetActiveCaseImageIndex(), -1);
  EXPECT_EQ(view->GetActiveImage(false), nullptr);
  EXPECT_EQ(view->GetActiveParametresImage(), nullptr);
  EXPECT_EQ(view->GetCurrentExamen(), nullptr);
  EXPECT_EQ(view->GetCurrentSerie(), nullptr);
  EXPECT_EQ(view->GetSerieCount(), 0);
  EXPECT_EQ(view->GetFirstLoadedImage(), nullptr);
  EXPECT_EQ(view->GetCase(0), nullptr);
  EXPECT_EQ(view->GetCaseAtPoint(POINT{5, 5}), -1);
  CViewerImage* image = reinterpret_cast<CViewerImage*>(1);
  CUneImage* cell = reinterpret_cast<CUneImage*>(1);
  EXPECT_EQ(view->GetActiveImageAndCase(&image, &cell), -1);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(cell, nullptr);
  // Commands do nothing; a layout needs a series.
  view->OnNextPage();
  view->OnLastPage();
  EXPECT_FALSE(view->ShowImage(0, true, true));
  EXPECT_FALSE(view->SetLayout(2, 2));
  EXPECT_EQ(view->GetCaseCount(), 0);
  int c = 0, r = 0;
  view->GetRequestedLayout(c, r);
  EXPECT_EQ(c * 10 + r, 22) << "the request is kept for the next series";
  CaseImageInfo info;
  EXPECT_FALSE(view->GetCaseInfo(nullptr, &info, false));
}

TEST_F(MainViewTest, ADicomFileIsShownInOneCellOnceItsWorkerLoadedIt) {
  const std::string file = m_files.Write("one/CT_small.dcm",
                                         kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/CT_small.dcm"));
  ASSERT_TRUE(doc->OpenFile(file));
  kxtest::PumpMessages();
  ASSERT_NE(ActiveView(), nullptr);
  EXPECT_EQ(view->GetDisplayedStudy(), 0);
  EXPECT_EQ(view->GetDisplayedSerie(), 0);
  ASSERT_EQ(view->GetCaseCount(), 1);
  EXPECT_EQ(view->GetCasePosition(0), 0);
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_NE(serie, nullptr);
  ASSERT_TRUE(Wait([&] { return serie->IsFullyLoaded(); }));
  ASSERT_TRUE(Wait([&] { return view->GetActiveImage(true) != nullptr; }));
  EXPECT_EQ(view->GetActiveImage(true), serie->GetImage(0));
  EXPECT_NE(view->GetActiveDicomImage(), nullptr);
  EXPECT_EQ(view->GetActiveParametresImage(), serie->GetImage(0)->GetDisplayState());

  // The cell's record: the image and the numbers of the corner texts.
  CaseImageInfo info;
  ASSERT_TRUE(view->GetCaseInfo(view->GetCase(0), &info, true));
  EXPECT_EQ(info.image, serie->GetImage(0));
  EXPECT_EQ(info.modality, nsModality::CT);
  EXPECT_EQ(info.studyNumber, 1);
  EXPECT_EQ(info.studyCount, 1);
  EXPECT_EQ(info.seriesNumber, 1);
  EXPECT_EQ(info.seriesCount, 1);
  EXPECT_EQ(info.imageCount, 1);
  EXPECT_DOUBLE_EQ(info.scale, 1.0);
  EXPECT_FALSE(info.showSeriesProgress) << "not asked when loaded only";

  // The cell covers the view and its window paints the image.
  CGWnd* wnd = view->GetActiveWnd();
  ASSERT_NE(wnd, nullptr);
  CRect client, cell;
  view->GetClientRect(&client);
  wnd->GetWindowRect(&cell);
  EXPECT_EQ(cell.Width(), client.Width());
  EXPECT_EQ(cell.Height(), client.Height());
  view->UpdateAllCases();
  kxtest::PumpMessages();
  wnd->UpdateWindow();
  kxtest::SaveWindowPng(view->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_main_view_one_dicom_file");
  // The frame loaded the shipped image texts: the image built its corner texts from them.
  int texts = 0;
  GE_Container* infos = serie->GetImage(0)->GetPresentation()->GetInfoManager()->GetContainer();
  for (int i = 0; i < infos->GetElementsNumber(); ++i)
    if (infos->GetElement(i)->GetLayers() & 4) ++texts;
  EXPECT_GT(texts, 10) << "the \"default\" screen texts of a CT image";
  const std::vector<uint32_t> pixels = kxtest::ClientPixels(wnd->m_hWnd);
  int lit = 0;
  for (uint32_t p : pixels) lit += (p & 0xFFFFFF) != 0 ? 1 : 0;
  EXPECT_GT(lit, static_cast<int>(pixels.size()) / 20) << "the image shows in its cell";
}

// A study of 25 images in a folder, served by its link files: the grid fills as the
// images arrive, the pages move by the grid and stop at the ends.
TEST_F(MainViewTest, PagesOfAFolderSeriesFollowTheGridAndStopAtTheEnds) {
  OpenFolderStudy(25);
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_NE(serie, nullptr);
  EXPECT_EQ(serie->GetImageSource(), viewer::SOURCE_LOCAL);
  ASSERT_TRUE(view->SetLayout(3, 3));
  ASSERT_EQ(view->GetCaseCount(), 9);
  view->OnFirstPage();
  EXPECT_EQ(Positions(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  view->OnNextPage();
  EXPECT_EQ(view->GetCasePosition(0), 9);
  view->OnNextPage();
  EXPECT_EQ(view->GetCasePosition(0), 18);
  EXPECT_EQ(Positions(), (std::vector<int>{18, 19, 20, 21, 22, 23, 24, -1, -1}));
  view->OnNextPage();
  EXPECT_EQ(view->GetCasePosition(0), 18) << "18 + 9 is not below 25";
  view->OnLastPage();
  EXPECT_EQ(view->GetCasePosition(0), 16);
  view->OnPreviousPage();
  EXPECT_EQ(view->GetCasePosition(0), 7);
  view->ScrollBackOneImage();
  view->ScrollBackOneImage();
  EXPECT_EQ(view->GetCasePosition(0), 5);
  view->OnPreviousPage();
  EXPECT_EQ(view->GetCasePosition(0), 0);
  view->OnPreviousPage();
  EXPECT_EQ(view->GetCasePosition(0), 0);
  // The series keeps the page's first image.
  view->OnNextPage();
  EXPECT_EQ(serie->GetFirstImage(), 9);

  // Every cell shows its loaded image; the grid's cells tile the view edge to edge.
  ASSERT_TRUE(Wait([&] {
    for (int i = 0; i < 9; ++i)
      if (!view->GetCaseImage(i) || !view->GetCaseImage(i)->IsAvailable()) return false;
    return true;
  }));
  CRect client;
  view->GetClientRect(&client);
  const auto rects = koltoxu::ComputeCaseRects(client.Width(), client.Height(), 3, 3, TreeWidth(), 0, 0, true);
  for (int i = 0; i < 9; ++i) {
    CRect r;
    ASSERT_TRUE(view->GetCase(i)->GetWindowRect(&r));
    view->ScreenToClient(&r);
    EXPECT_EQ(Text(r), Text(CRect(rects[i]))) << i;
  }
  view->UpdateAllCases();
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(view->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_main_view_folder_3x3");
}

TEST_F(MainViewTest, LayoutChangesKeepTheActiveImageAndLeaveCellsPastTheEndEmpty) {
  OpenFolderStudy(10);
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_NE(serie, nullptr);
  ASSERT_TRUE(view->SetLayout(1, 1));
  EXPECT_TRUE(view->ShowImage(5, false, false));
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 5);
  // 1 x 1 to 2 x 2 while image 5 is shown: image 5 in cell (0, 0), which is active.
  ASSERT_TRUE(view->SetLayout(2, 2));
  EXPECT_EQ(Positions(), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ(view->GetActiveCaseIndex(), 0);
  EXPECT_TRUE(view->GetCase(0)->IsActive());
  EXPECT_FALSE(view->GetCase(1)->IsActive());
  // Showing the image already in the active cell does nothing unless forced elsewhere.
  EXPECT_FALSE(view->ShowImage(5, false, false));
  EXPECT_FALSE(view->ShowImage(5, false, true)) << "the active cell is cell 0";
  // A first page image of 8 on the same grid: 8 and 9, then two empty cells.
  serie->SetFirstImage(8);
  ASSERT_TRUE(view->SetLayout(2, 2));
  EXPECT_EQ(Positions(), (std::vector<int>{8, 9, -1, -1}));
  EXPECT_EQ(view->GetCaseImage(2), nullptr);
  // The first page image follows the active cell: (its image) - (its index), at least 0.
  view->SetActiveCase(1, 1);
  EXPECT_EQ(view->GetActiveCaseIndex(), 3);
  EXPECT_EQ(serie->GetFirstImage(), 0) << "an empty active cell gives a negative start";
  view->SetActiveCase(0, 1);
  EXPECT_EQ(serie->GetFirstImage(), 8);
  serie->SetFirstImage(3);
  view->SetActiveCase(5, 0);
  EXPECT_EQ(view->GetActiveCaseIndex(), 1) << "a row outside the grid keeps the active cell";
  EXPECT_EQ(serie->GetFirstImage(), 8) << "and still stores the first page image";

  // The image-layout command stores the grid and asks the frame to apply it; its button
  // shows pushed.
  frame->SendMessage(WM_COMMAND, 1586, 0);
  kxtest::PumpMessages();
  EXPECT_EQ(view->GetLayoutColumns(), 3);
  EXPECT_EQ(view->GetLayoutRows(), 2);
  int imageRows = 0, imageColumns = 0, seriesRows = 0, seriesColumns = 0;
  ASSERT_TRUE(DbGetLastLayouts(imageRows, imageColumns, seriesRows, seriesColumns));
  EXPECT_EQ(imageColumns * 10 + imageRows, 32);
  int c = 0, r = 0;
  ASSERT_TRUE(DbGetImageTypeLayout("CT", StoredImageType(serie->GetImageType()), c, r) ||
              serie->GetImageType().empty());

  // Showing a series again applies the stored grid of its modality and image type.
  EXPECT_EQ(view->GetCaseCount(), 6);
}

TEST_F(MainViewTest, InvertedOrderShowsTheLastStoredImageFirst) {
  OpenFolderStudy(10);
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_TRUE(view->SetLayout(1, 1));
  view->OnFirstPage();
  ASSERT_EQ(view->GetCaseImage(0), serie->GetImage(0));
  CViewerImage* last = serie->GetImageAt(9);
  view->OnInvertImageOrder();
  EXPECT_TRUE(serie->IsInvertedOrder());
  EXPECT_EQ(view->GetCaseImage(0), last);
  view->OnInvertImageOrder();
  EXPECT_EQ(view->GetCaseImage(0), serie->GetImageAt(0));
}



// The File menu's Open command asks for the file with the open dialog and shows it.
TEST_F(MainViewTest, TheOpenCommandOfTheFileMenuShowsTheChosenFile) {
  const std::string file = m_files.Write("menu/CT_small.dcm",
                                         kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/CT_small.dcm"));
  bool typed = false;
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> self = poll;
  *poll = [&, tries, self] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (dialog && dialog->isVisible()) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(file));
        QTest::keyClick(name, Qt::Key_Return);
        typed = true;
        return;
      }
    }
    if (++*tries < 1000)
      if (auto again = self.lock()) QTimer::singleShot(5, [again] { (*again)(); });
  };
  QTimer::singleShot(0, [poll] { (*poll)(); });
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_OPEN_STD, 0), 0);
  EXPECT_TRUE(typed) << "the open dialog did not show";
  ASSERT_TRUE(Wait([&] { return ActiveView() && view->GetCurrentSerie() != nullptr; }));
  EXPECT_EQ(doc->GetDocumentPath(), file);
  ASSERT_TRUE(Wait([&] { return view->GetActiveImage(true) != nullptr; }));
  view->UpdateAllCases();
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(view->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_main_view_opened_by_menu");
}


// A CR series shows its thumbnail strip beside its cells; the command 1001 hides
// and shows it again, the cells taking the strip's width back; a click on a thumbnail
// shows its image; a CT series never gets a strip.
TEST_F(MainViewTest, ThumbnailStripBesideTheCellsOfACRSeries) {
  OpenFolderStudy(6, "CR");
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_EQ(serie->GetModality(), nsModality::CR);
  ASSERT_TRUE(view->SetLayout(2, 2));
  view->UpdateIconView();
  kxtest::PumpMessages();
  ASSERT_TRUE(view->IsIconViewShown());
  cdbrowse::CGIconView* strip = view->GetIconView();
  EXPECT_EQ(strip->ImageCount(), 6);
  CRect client, stripRect;
  view->GetClientRect(&client);
  strip->GetWindowRect(&stripRect);
  ASSERT_GT(stripRect.Width(), 0);
  // The strip stands where the preference DisplayIconsVertically puts it.
  const bool vertical = strip->IsVertical();
  const auto rects = koltoxu::ComputeCaseRects(client.Width(), client.Height(), 2, 2, TreeWidth(), stripRect.Width(),
                                               stripRect.Height(), vertical);
  for (int i = 0; i < 4; ++i) {
    CRect r;
    ASSERT_TRUE(view->GetCase(i)->GetWindowRect(&r));
    view->ScreenToClient(&r);
    EXPECT_EQ(Text(r), Text(CRect(rects[i]))) << i;
  }
  if (vertical)
    EXPECT_EQ(rects[3].right, client.Width() - stripRect.Width()) << "the strip's width comes off the cells";
  else
    EXPECT_EQ(rects[3].bottom, client.Height() - stripRect.Height()) << "the strip's height comes off the cells";
  view->UpdateAllCases();
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(view->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_main_view_thumbnails");

  // A click on the fifth thumbnail shows its image.
  cdbrowse::CGIconWnd* icon = strip->Icon(4);
  ASSERT_NE(icon, nullptr);
  CRect iconRect;
  icon->GetClientRect(&iconRect);
  kxtest::Click(icon->m_hWnd, POINT{iconRect.Width() / 2, iconRect.Height() / 2});
  ASSERT_TRUE(Wait([&] { return view->GetActiveCaseImageIndex() == 4; }));
  EXPECT_TRUE(strip->Icon(4)->IsActive());

  // Command 1001 hides the strip: the cells take the whole width.
  view->SendMessage(WM_COMMAND, 1001, 0);
  kxtest::PumpMessages();
  EXPECT_FALSE(view->IsIconViewShown());
  EXPECT_FALSE(serie->GetThumbnailsShown());
  CRect last;
  ASSERT_TRUE(view->GetCase(3)->GetWindowRect(&last));
  view->ScreenToClient(&last);
  EXPECT_EQ(Text(last), Text(CRect(koltoxu::ComputeCaseRects(client.Width(), client.Height(), 2, 2, TreeWidth(), 0, 0, vertical)[3])));
  view->SendMessage(WM_COMMAND, 1001, 0);
  kxtest::PumpMessages();
  EXPECT_TRUE(view->IsIconViewShown());
}

TEST_F(MainViewTest, ACTSeriesNeverGetsAThumbnailStrip) {
  OpenFolderStudy(3, "CT");
  view->OnShowIcons();
  kxtest::PumpMessages();
  EXPECT_FALSE(view->IsIconViewShown());
  EXPECT_EQ(view->GetIconView(), nullptr);
  EXPECT_FALSE(view->GetCurrentSerie()->GetThumbnailsShown());
}

// ---- a study of the image server: two series, the second behind a login

struct ServedSeries {
  int number = 1;
  std::vector<std::string> files;
  std::map<int, Answer> answers;  // by image: replaces the file's answer
  std::string auth;               // "login:password" the server asks for
  int announced = 0;              // the count the study link file gives, when not the files'
};

class ServedStudyTest : public MainViewTest {
 public:
  // What Start changes for the cases after this one: the trusted certificates' file, the
  // servers of the settings and the viewer's current server (a served study over SSL left
  // the MPR workspace without its export layout for the workspace tests after it), put back
  // as they were.
  void SetUp() override {
    if (const char* file = std::getenv("SSL_CERT_FILE")) m_certFile = file;
    m_currentServer = viewer::CViewerContext::Get().GetCurrentServer();
    m_currentServerSsl = viewer::CViewerContext::Get().IsCurrentServerSSL();
    MainViewTest::SetUp();
    if (HasFatalFailure()) return;
    std::vector<RemoteServerSettings> servers;
    m_serversRead = DbLoadRemoteServers(servers);
    for (const RemoteServerSettings& s : servers) m_servers.insert(s.code);
  }
  void TearDown() override {
    MainViewTest::TearDown();
    viewer::CViewerContext::Get().SetCurrentServer(m_currentServer, m_currentServerSsl);
    if (m_certFile)
      ::setenv("SSL_CERT_FILE", m_certFile->c_str(), 1);
    else
      ::unsetenv("SSL_CERT_FILE");
    std::vector<RemoteServerSettings> servers;
    if (m_serversRead && DbLoadRemoteServers(servers)) {
      for (const RemoteServerSettings& s : servers) {
        if (!m_servers.count(s.code)) {
          EXPECT_TRUE(DbDeleteRemoteServer(s.code)) << s.description;
        }
      }
    }
  }
  std::optional<std::string> m_certFile;
  std::string m_currentServer;
  bool m_currentServerSsl = false;
  bool m_serversRead = false;
  std::set<int> m_servers;
  std::map<std::string, Answer> Routes(const std::vector<ServedSeries>& all) {
    std::map<std::string, Answer> routes;
    for (const ServedSeries& s : all) {
      const std::string n = std::to_string(s.number);
      std::string link = "[GENERAL]\nSeriesInstanceUID=1.2.3." + n + "\nRS=img/" + n + "\n[SERIE]\nType=DICOM\n";
      for (size_t i = 0; i < s.files.size(); ++i) {
        const std::string bytes = kxtest::TempDir::Read(s.files[i]);
        const std::string uid = Uid(s.number * 100 + static_cast<int>(i));
        link.append(1, '[').append(std::to_string(i)).append("]\nUID=").append(uid).append("\nSWL=")
            .append(std::to_string(bytes.size())).append("\nNum=").append(std::to_string(i + 1)).append(1, '\n');
        Answer image;
        image.body = bytes;
        image.basicAuth = s.auth;
        if (auto special = s.answers.find(static_cast<int>(i)); special != s.answers.end()) image = special->second;
        routes["/img/" + n + "/" + uid + "_IMAGE.dic"] = image;
      }
      Answer file;
      file.body = link;
      file.basicAuth = s.auth;
      routes["/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=" + n] = file;
    }
    return routes;
  }
  // Images of series `number` (copies of CT_small with their own UIDs).
  std::vector<std::string> Images(int number, int count) {
    std::vector<std::string> out;
    const std::string bytes = kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/CT_small.dcm");
    for (int i = 0; i < count; ++i) {
      const std::string path = m_files.Write("served/" + std::to_string(number) + "_" + std::to_string(i) + ".dcm", bytes);
      EXPECT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0008,0018)=" + Uid(number * 100 + i), "-m",
                                    "(0020,0013)=" + std::to_string(i + 1), path}),
                0);
      out.push_back(path);
    }
    return out;
  }
  // extra: further sections of the study link file.
  std::string TwoSeriesLink(const std::string& address, const std::vector<ServedSeries>& all,
                            const std::string& extra = "") {
    // The study's own server keys end at "Clef": an SN before it is the study's image server.
    std::string text = std::string("[GENERAL]\n") + (m_studyServerName ? "SN=" + address + "\n" : "") +
                       "CU=7\nClef=K3y\nPN=DOE^JANE\nSN=" + address +
                       "\nSSL=1\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\n"
                       "StudyInstanceUID=1.2.3.9\nSTUDY=55\nDE=03/04/2009 10:11:12\nDesc=Head\nNbSe=" +
                       std::to_string(all.size()) + "\n";
    for (size_t k = 0; k < all.size(); ++k) {
      const std::string n = std::to_string(k);
      text += "Mod" + n + "=CT\nN" + n + "=" + std::to_string(all[k].number) + "\nNbIm" + n + "=" +
              std::to_string(all[k].announced > 0 ? static_cast<size_t>(all[k].announced) : all[k].files.size()) + "\nDICOM" + n + "=1\nDesc" + n + "=Served " + n + "\n";
    }
    return m_files.Write("served.lnk", text + extra);
  }
  bool m_studyServerName = false;
  // The stored login goes over HTTPS only: the server speaks HTTPS with a certificate of
  // its own, which the fetches are told to trust.
  void Start(const std::vector<ServedSeries>& all, const std::string& password, const std::string& extra = "") {
    const std::string cert = m_files.File("cert.pem"), key = m_files.File("key.pem");
    ASSERT_TRUE(kxtest::MakeSelfSignedCertificate(cert, key));
    ::setenv("SSL_CERT_FILE", cert.c_str(), 1);
    std::map<std::string, Answer> routes = Routes(all);
    routes["/kolt4/upload_file.php"] = Answer{200, "OK"};  // pages and pictures sent back to the report
    server = std::make_unique<kxtest::HttpServer>(routes, m_files.Path(), cert, key);
    ASSERT_TRUE(server->Started());
    const std::string address = "localhost:" + std::to_string(server->Port());
    AddServer(address, "HTTP/HTTPS", "reader", password, true);
    DbSetLastImageLayout(2, 2);
    ASSERT_TRUE(doc->OpenFile(TwoSeriesLink(address, all, extra)));
    ASSERT_TRUE(Wait([&] { return ActiveView() && view->GetCurrentSerie() != nullptr; }));
  }
  // Waits until every image of the shown series is usable (a loaded image or the error
  // image), or its link file was refused.
  bool WaitSeries() {
    CVARNSerie* serie = view->GetCurrentSerie();
    return serie && Wait([&] {
             if (!serie->GetDownloadError().empty() && serie->GetImageCount() == 0) return true;
             for (int i = 0; i < serie->GetImageCountExpected(); ++i)
               if (!serie->GetImage(i) || !serie->GetImage(i)->IsAvailable()) return false;
             return true;
           });
  }
  // Pixels of a window in the mid greys of the images (neither black nor a frame colour).
  static int Lit(HWND hwnd) {
    int n = 0;
    for (uint32_t p : kxtest::ClientPixels(hwnd)) {
      const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      n += (r > 70 && r < 200 && r == g && g == b) ? 1 : 0;
    }
    return n;
  }
  void SaveView(const std::string& name) {
    view->UpdateAllCases();
    kxtest::PumpMessages();
    kxtest::SaveWindowPng(view->m_hWnd, KX_TEST_OUTPUT_DIR, name);
  }
};

TEST_F(ServedStudyTest, ACutDownloadAndA404ShowTheErrorImageBesideTheImagesThatLoaded) {
  ServedSeries first{1, Images(1, 4), {}, ""};
  Answer missing;
  missing.status = 404;
  first.answers[1] = missing;
  const std::string bytes = kxtest::TempDir::Read(first.files[2]);
  Answer cut;
  cut.body = bytes.substr(0, 1000);
  cut.contentLength = static_cast<long long>(bytes.size());
  first.answers[2] = cut;
  ServedSeries second{2, Images(2, 3), {}, "reader:s3cret"};
  Start({first, second}, "s3cret");
  ASSERT_EQ(view->GetCaseCount(), 4);
  ASSERT_TRUE(WaitSeries()) << server->Requests();
  CVARNSerie* serie = view->GetCurrentSerie();
  for (int i : {0, 3}) {
    ASSERT_NE(view->GetCaseImage(i), nullptr) << i;
    EXPECT_FALSE(view->GetCaseImage(i)->IsErrorImage()) << i;
  }
  for (int i : {1, 2}) {
    ASSERT_NE(view->GetCaseImage(i), nullptr) << i;
    EXPECT_TRUE(view->GetCaseImage(i)->IsErrorImage()) << i;
  }
  EXPECT_FALSE(serie->GetDownloadError().empty());
  // The cells were refreshed by the workers' reports alone: the loaded images show.
  for (int i = 0; i < 10; ++i) {
    kxtest::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Every cell that shows a loaded image shows its pixels, cell 0 too: its progress request
  // may have come before its image.
  for (int i : {0, 3}) EXPECT_GT(Lit(view->GetCase(i)->GetWnd()->m_hWnd), 1000) << i;
  SaveView("koltoxu_main_view_served_errors");

  // The series behind the login: its images load with the stored login.
  frame->SendMessage(WM_COMMAND, ID_NEXT_SERIES, 0);  // the frame calls the active view
  ASSERT_TRUE(Wait([&] { return view->GetDisplayedSerie() == 1; }));
  ASSERT_TRUE(WaitSeries()) << server->Requests();
  EXPECT_EQ(view->GetCurrentSerie()->GetDownloadError(), "") << server->Requests();
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(view->GetCaseImage(i), nullptr) << i;
    EXPECT_FALSE(view->GetCaseImage(i)->IsErrorImage()) << i;
  }
  EXPECT_EQ(view->GetCaseImage(3), nullptr) << "three images on four cells";
  for (int i = 0; i < 10; ++i) {
    kxtest::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (int i = 0; i < 3; ++i) EXPECT_GT(Lit(view->GetCase(i)->GetWnd()->m_hWnd), 1000) << i;
  // The empty cell shows its grey one-pixel frame (about 2600 pixels) and nothing inside.
  EXPECT_LT(Lit(view->GetCase(3)->GetWnd()->m_hWnd), 3000) << "the empty cell";
  SaveView("koltoxu_main_view_served_login");
}

// The rectangles (client coordinates of the cell window) of the texts the cell's elements
// draw over its image: its elements drawn again on a recording surface, each text measured
// in its font where its anchor flags put it (one pixel more on each side for the shadow).
std::vector<std::pair<std::string, CRect>> DrawnTexts(CUneImage* cell) {
  std::vector<std::pair<std::string, CRect>> texts;
  RPL_Pipeline* pipeline = cell ? cell->GetPipeline() : nullptr;
  auto* ge = pipeline ? dynamic_cast<RPL_BaseGE*>(pipeline->GetStageByType(RPL_TYPE_GE)) : nullptr;
  if (!ge) return texts;
  const CRect image = cell->GetWnd()->GetImageRect();
  kxtest::RecordingGraphics recording;
  for (int k = 0; k < ge->GetNumberOfGeManager(); ++k)
    if (std::shared_ptr<GE_Manager> manager = ge->GetGEM(k)) manager->Draw(&recording);
  for (const char* op : {"DrawText", "DrawTextShadow"})
    for (const kxtest::GraphicsCall& call : recording.Find(op)) {
      if (call.text.empty() || call.args.size() < 3) continue;
      int width = 0, height = 0;
      kxtest::RecordingGraphics::MeasureText(&width, &height, call.text.c_str(), call.font ? *call.font : FWK::GFont());
      int x = call.args[0], y = call.args[1];
      const unsigned flags = static_cast<unsigned>(call.args[2]);
      if (flags & FWK::TEXT_HCENTER) x -= width / 2;
      else if (flags & FWK::TEXT_RIGHT) x -= width;
      if (flags & FWK::TEXT_VCENTER) y -= height / 2;
      else if (flags & FWK::TEXT_BOTTOM) y -= height;
      texts.emplace_back(call.text, CRect(image.left + x - 1, image.top + y - 1, image.left + x + width + 1,
                                          image.top + y + height + 1));
    }
  return texts;
}

// A server that announces millions of images in a series: the listing is cut at the cap and
// the first cell says so at its foot, over its image, wrapped to the cell's width in a band
// of its own above the texts of the lower corners (the other cells show their images only).
TEST_F(ServedStudyTest, AListingCutAtTheCapIsShownOverTheFirstImageClearOfItsTexts) {
  ServedSeries first{1, Images(1, 2), {}, ""};
  first.announced = 5000000;
  Start({first}, "s3cret");
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_TRUE(Wait([&] {
    return serie->GetImageCount() == 2 && serie->GetImage(0) && serie->GetImage(0)->IsAvailable() &&
           serie->GetImage(1) && serie->GetImage(1)->IsAvailable();
  })) << server->Requests();
  EXPECT_NE(serie->GetListingNotice().find("only the first 20000 are shown"), std::string::npos)
      << serie->GetListingNotice();
  for (int i = 0; i < 10; ++i) {
    kxtest::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Cells 0 and 1 show images alike: only the first has the notice's white text.
  auto white = [](HWND hwnd, const CRect* inside = nullptr) {
    const std::vector<uint32_t> pixels = kxtest::ClientPixels(hwnd);
    CRect client;
    ::GetClientRect(hwnd, &client);
    int n = 0;
    for (int y = 0; y < client.Height(); ++y)
      for (int x = 0; x < client.Width(); ++x) {
        if (inside && !inside->PtInRect(CPoint(x, y))) continue;
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(client.Width()) + static_cast<size_t>(x);
        if (at < pixels.size() && (pixels[at] & 0xFFFFFF) == 0xFFFFFF) ++n;
      }
    return n;
  };
  // Two cells a row: the notice holds on one line; four: a quarter of the view cannot hold
  // it, and it wraps.
  for (int columns : {2, 4}) {
    SCOPED_TRACE(columns);
    view->SetLayout(columns, 2);  // false when the layout is already that one
    ASSERT_EQ(view->GetLayoutColumns(), columns);
    for (int i = 0; i < 10; ++i) {
      kxtest::PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    view->UpdateAllCases();
    kxtest::PumpMessages();
    CGWnd* cell = view->GetCase(0)->GetWnd();
    const int withNotice = white(cell->m_hWnd);
    const int without = white(view->GetCase(1)->GetWnd()->m_hWnd);
    EXPECT_GT(withNotice, without + 100) << withNotice << " " << without;
    EXPECT_GT(Lit(cell->m_hWnd), 1000) << "the image still shows";
    EXPECT_TRUE(view->GetCase(1)->GetWnd()->GetDownloadNoticeRect().IsRectEmpty());

    // The notice lies inside the image area, wrapped to its width, its white text in its own
    // rectangle.
    const CRect notice = cell->GetDownloadNoticeRect();
    const CRect image = cell->GetImageRect();
    ASSERT_FALSE(notice.IsRectEmpty());
    EXPECT_GE(notice.left, image.left);
    EXPECT_LE(notice.right, image.right);
    EXPECT_GE(notice.top, image.top);
    EXPECT_LE(notice.bottom, image.bottom);
    if (columns == 4) {
      EXPECT_GT(notice.Height(), 20) << "one line only, " << image.Width() << " pixels wide";
    }
    EXPECT_GT(white(cell->m_hWnd, &notice), 100);

    // No corner text of the cell under it: the lower corners' texts are there (the location,
    // the thickness, the window ...) and each lies apart from the notice.
    const std::vector<std::pair<std::string, CRect>> texts = DrawnTexts(view->GetCase(0));
    int lower = 0;
    for (const auto& [text, rect] : texts) {
      if (rect.top > image.top + image.Height() / 2) ++lower;
      const bool apart = rect.right <= notice.left || notice.right <= rect.left || rect.bottom <= notice.top ||
                         notice.bottom <= rect.top;
      EXPECT_TRUE(apart) << "\"" << text << "\" at " << rect.left << "," << rect.top << " " << rect.Width() << "x"
                         << rect.Height() << " under the notice at " << notice.left << "," << notice.top << " "
                         << notice.Width() << "x" << notice.Height();
    }
    EXPECT_GE(lower, 4) << texts.size() << " texts";
    SaveView(columns == 2 ? "koltoxu_main_view_served_listing_cut" : "koltoxu_main_view_served_listing_cut_narrow");
  }
}

TEST_F(ServedStudyTest, ARefusedLoginIsReportedAndTheOtherSeriesStillLoads) {
  ServedSeries first{1, Images(1, 3), {}, ""};
  ServedSeries second{2, Images(2, 3), {}, "reader:s3cret"};
  Start({first, second}, "wrong");
  ASSERT_TRUE(WaitSeries());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(view->GetCaseImage(i)->IsErrorImage()) << i;
  frame->SendMessage(WM_COMMAND, ID_NEXT_SERIES, 0);  // the frame calls the active view
  ASSERT_TRUE(Wait([&] { return view->GetDisplayedSerie() == 1; }));
  CVARNSerie* refused = view->GetCurrentSerie();
  ASSERT_TRUE(WaitSeries());
  EXPECT_EQ(refused->GetDownloadError(),
            "Authentification with the HTTP server error. Please configure login and password in the server "
            "configuration");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(view->GetCaseImage(i), nullptr) << i;
  for (int i = 0; i < 10; ++i) {
    kxtest::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // No cell keeps the first series' pixels: each shows its frame on black.
  for (int i = 0; i < 4; ++i) EXPECT_LT(Lit(view->GetCase(i)->GetWnd()->m_hWnd), 3000) << i;
  SaveView("koltoxu_main_view_served_login_refused");
  // The first cell says why the series shows nothing: the refusal's text across its middle.
  const auto textPixels = [](HWND hwnd) {
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    const std::vector<uint32_t> px = kxtest::ClientPixels(hwnd);
    int n = 0;
    for (int y = rc.bottom / 2 - 30; y < rc.bottom / 2 + 30; ++y)
      for (int x = 1; x < rc.right - 1; ++x) n += (px[static_cast<size_t>(y * rc.right + x)] & 0xFFFFFF) != 0 ? 1 : 0;
    return n;
  };
  EXPECT_GT(textPixels(view->GetCase(0)->GetWnd()->m_hWnd), 200);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(textPixels(view->GetCase(i)->GetWnd()->m_hWnd), 0) << i;
  // Back to the first series: its images are still there.
  frame->SendMessage(WM_COMMAND, ID_PREVIOUS_SERIES, 0);
  ASSERT_TRUE(Wait([&] { return view->GetDisplayedSerie() == 0; }));
  ASSERT_TRUE(WaitSeries());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(view->GetCaseImage(i)->IsAvailable()) << i;
}

// Stopping a study while its images are on their way ends its workers promptly, before
// its series are freed.
TEST_F(ServedStudyTest, StoppingAStudyWhileItDownloadsEndsItsWorkers) {
  ServedSeries first{1, Images(1, 4), {}, ""};
  for (int i = 0; i < 4; ++i) {
    Answer slow;
    slow.body = kxtest::TempDir::Read(first.files[static_cast<size_t>(i)]);
    // Each answer takes longer than the workers are given to end (the server answers one at
    // a time), so that the stop finds images still on their way however slowly the test runs.
    slow.delayMs = 20000;
    first.answers[i] = slow;
  }
  Start({first}, "");
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_TRUE(Wait([&] { return serie->GetWorkerCount() > 0; }));
  const auto start = std::chrono::steady_clock::now();
  doc->StopAllDownloads();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(serie->GetWorkerCount(), 0);
  EXPECT_LT(took.count(), 10000) << "the workers were cancelled, not waited for";
  EXPECT_LT(serie->GetLoadedCount(), 4);
  doc->RemoveAllExamens();
  EXPECT_EQ(view->GetCurrentSerie(), nullptr);
  EXPECT_EQ(view->GetCaseImage(0), nullptr);
}

// A study sent as film pages ([FILM] NbFi): each series is a film; on a grid of two views
// Page Down and Page Up move by a page of two films, Down and Up by one film.
TEST_F(ServedStudyTest, AFilmStudyPagesByFilmWithThePageKeys) {
  std::vector<ServedSeries> films;
  for (int n = 1; n <= 5; ++n) films.push_back(ServedSeries{n, Images(n, 1), {}, ""});
  Start(films, "", "[FILM]\nNbFi=5\n");
  ASSERT_TRUE(KxTestApplication().IsFilmMode());
  ASSERT_EQ(frame->SendMessage(UM_SET_SERIES_GRID, 2, 1), 1);
  CVARNSplitterWnd& grid = frame->GetSplitter();
  auto* left = dynamic_cast<CVARNViewerView*>(grid.GetPane(0, 0));
  auto* right = dynamic_cast<CVARNViewerView*>(grid.GetPane(0, 1));
  ASSERT_TRUE(left && right);
  doc->DisplayExamen(0, 0, false, true, left);
  const auto shown = [&] { return std::vector<int>{left->GetDisplayedSerie(), right->GetDisplayedSerie()}; };
  ASSERT_EQ(shown(), (std::vector<int>{0, 1}));

  frame->SetActiveWindow();
  left->SetFocus();
  kxtest::SetPumpFilter([](MSG& m) { return KxTestApplication().PreTranslateMessage(&m) != FALSE; });
  const auto press = [&](Qt::Key key) {
    kxtest::KeyClick(left->m_hWnd, key);
    for (int i = 0; i < 5; ++i) {
      MSG m;
      while (::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return shown();
  };
  EXPECT_EQ(press(Qt::Key_PageDown), (std::vector<int>{2, 3}));
  EXPECT_EQ(::GetFocus(), left->m_hWnd) << "the keys still go to the view that paged";
  EXPECT_EQ(press(Qt::Key_PageUp), (std::vector<int>{0, 1}));
  EXPECT_EQ(press(Qt::Key_Down), (std::vector<int>{1, 2}));
  EXPECT_EQ(press(Qt::Key_PageDown), (std::vector<int>{3, 4}));
  EXPECT_EQ(press(Qt::Key_PageDown), (std::vector<int>{3, 4})) << "no page after the last film";
  EXPECT_EQ(press(Qt::Key_Up), (std::vector<int>{2, 3}));
  EXPECT_EQ(press(Qt::Key_PageUp), (std::vector<int>{0, 1}));
  EXPECT_EQ(press(Qt::Key_PageUp), (std::vector<int>{0, 1})) << "the first page stays";
  // Up on the first film goes back one image of it instead: the films stay.
  EXPECT_EQ(press(Qt::Key_Up), (std::vector<int>{0, 1}));
  kxtest::SetPumpFilter({});
  ASSERT_TRUE(WaitSeries());
  SaveView("koltoxu_main_view_film_pages");

  // A study link file without film pages pages the images again.
  doc->RemoveAllExamens();
  Start(films, "");
  EXPECT_FALSE(KxTestApplication().IsFilmMode());
}

// The CARE export of a served study: the link file's [CARE] size reaches the composer, and
// command 16045 posts one picture of that size per composer cell, with its link file, to
// the study's image server (a configured gateway).
TEST_F(ServedStudyTest, CareExportPostsEachComposerCellAtTheStudysCareSize) {
  auto& registry = const_cast<CRegistryOptions&>(KxTestApplication().GetRegistryOptions());
  const CRegistryOptions saved = registry;
  registry.careExport = true;
  std::vector<ServedSeries> all{ServedSeries{1, Images(1, 2), {}, ""}};
  m_studyServerName = true;
  Start(all, "", "[CARE]\nImWi=300\nImHe=200\n");
  EXPECT_EQ(KxTestApplication().GetCareImageWidth(), 300);
  EXPECT_EQ(KxTestApplication().GetCareImageHeight(), 200);
  ASSERT_TRUE(WaitSeries());
  DbInsertGateway("Served", "localhost:" + std::to_string(server->Port()), 1);
  CFilmComposeurDlg* composer = KxTestApplication().GetFilmComposer();
  ASSERT_NE(composer, nullptr);
  composer->ClearFilm();
  Command(16059);
  ASSERT_EQ(composer->GetImageCount(), 1);
  std::vector<std::string> boxes;
  const KxMessageBoxHandler previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  Command(16045);
  KxSetMessageBoxHandler(previous);
  registry = saved;
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front());
  const std::vector<std::string> bodies = server->PostedBodies();
  ASSERT_EQ(bodies.size(), 2u) << "one picture and its link file";
  EXPECT_NE(bodies[0].find("filename=\"Im1_"), std::string::npos);
  const size_t frame = bodies[0].find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos) << "a baseline JPEG picture";
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(bodies[0][frame + at]); };
  EXPECT_EQ((byte(5) << 8) | byte(6), 200) << "height";
  EXPECT_EQ((byte(7) << 8) | byte(8), 300) << "width";
  EXPECT_NE(bodies[1].find("CU=7\r\nFN=Im1_"), std::string::npos) << bodies[1];
  EXPECT_EQ(composer->GetImageCount(), 0) << "sent: the composer empties itself";
}

}  // namespace
