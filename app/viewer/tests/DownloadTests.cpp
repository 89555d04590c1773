// Download workers against a local image server (python's http.server through
// testsupport): series link files, images, a 404, a cut answer, an undecodable body, a
// login refused and accepted over HTTPS, stops while the server does not answer, hostile
// servers and listings beyond the cap.
// Also CD series read from local files.
#include <testsupport/ViewerFixture.h>

#include <viewer/CVARNSerie.h>
#include <viewer/SDownloadSeriesInfos.h>

#include <imagebank/CVARNImage.h>
#include <settings/Internationalization.h>
#include <testsupport/HostileHttpServer.h>

#include <chrono>
#include <thread>
#include <testsupport/HttpServer.h>

#include <malloc.h>

namespace {

// The bytes the allocator holds for live allocations, in every arena (the listing is read
// by a worker thread): unlike the resident size, what a freed buffer once took does not count.
long long HeapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}

using Answer = kxtest::HttpServer::Answer;

class DownloadTest : public ViewerTest {
 public:
  struct Series {
    int number = 1;
    std::vector<std::string> files;
    std::map<int, Answer> imageAnswers;  // by image index: replaces the file's answer
    std::string auth;                    // "login:password" asked by the server
    std::string extraSections;           // appended to the series link file
    int announced = -1;                  // the count the study link file gives; -1: the files'
  };

  // Routes of the series link files and images of the series of one study.
  std::map<std::string, Answer> Routes(const std::vector<Series>& all) {
    std::map<std::string, Answer> routes;
    for (const Series& s : all) {
      std::string link = "[GENERAL]\nSeriesInstanceUID=1.2.3." + std::to_string(s.number) + "\nRS=img/" +
                         std::to_string(s.number) + "\nSeriesDescription=Served " + std::to_string(s.number) +
                         "\n[SERIE]\nType=DICOM\n";
      for (size_t i = 0; i < s.files.size(); ++i) {
        std::string bytes = kxtest::TempDir::Read(s.files[i]);
        link.append(1, '[').append(std::to_string(i)).append("]\nUID=").append(Uid(static_cast<int>(i)));
        link.append("\nSWL=").append(std::to_string(bytes.size())).append("\nNum=").append(std::to_string(i + 1)).append(1, '\n');
        Answer image;
        image.body = bytes;
        image.basicAuth = s.auth;
        auto special = s.imageAnswers.find(static_cast<int>(i));
        if (special != s.imageAnswers.end()) image = special->second;
        routes["/img/" + std::to_string(s.number) + "/" + Uid(static_cast<int>(i)) + "_IMAGE.dic"] = image;
      }
      link += s.extraSections;
      Answer file;
      file.body = link;
      file.basicAuth = s.auth;
      routes["/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=" +
             std::to_string(s.number)] = file;
    }
    return routes;
  }

  // The study link file of the series, read the way the document reads it.
  std::unique_ptr<CVARNExamen> OpenStudy(const std::string& address, bool ssl, const std::vector<Series>& all) {
    std::string text = "[GENERAL]\nCU=7\nClef=K3y\nPN=TEST\nSN=" + address + "\nSSL=" + (ssl ? "1" : "0") +
                       "\n\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\nStudyInstanceUID=1.2.3\nNbSe=" +
                       std::to_string(all.size()) + "\n";
    for (size_t k = 0; k < all.size(); ++k) {
      std::string n = std::to_string(k);
      text += "Mod" + n + "=CT\nN" + n + "=" + std::to_string(all[k].number) + "\nNbIm" + n + "=" +
              std::to_string(all[k].announced >= 0 ? static_cast<size_t>(all[k].announced) : all[k].files.size()) + "\nDICOM" + n + "=1\nDesc" + n + "=Series " + n + "\n";
    }
    std::string path = m_files.Write("study-" + address.substr(address.rfind(':') + 1) + ".lnk", text);
    viewer::CViewerContext::Get().SetCurrentServer(address, ssl);
    viewer::CViewerContext::Get().OpenServerSemaphore(DbGetMaxDownloadThreads(address));
    auto study = std::make_unique<CVARNExamen>();
    study->SetLinkFileStudy(true);
    EXPECT_TRUE(study->ReadStudy(path));
    EXPECT_TRUE(study->ReadSeries(path));
    return study;
  }

  // A one-image series whose image the server holds for ten minutes, its download started
  // and its worker waiting in the transfer: what the tests of a stop that must wait need.
  struct HangingDownload {
    std::unique_ptr<kxtest::HttpServer> server;
    std::unique_ptr<CVARNExamen> study;
    CVARNSerie* series = nullptr;
  };
  void StartHangingDownload(int number, HangingDownload& hanging) {
    Series s;
    s.number = number;
    s.files = MakeImages(1);
    Answer slow;
    slow.body = kxtest::TempDir::Read(s.files[0]);
    slow.delayMs = 600000;
    s.imageAnswers[0] = slow;
    hanging.server = std::make_unique<kxtest::HttpServer>(Routes({s}), m_files.Path());
    ASSERT_TRUE(hanging.server->Started());
    const std::string address = "127.0.0.1:" + std::to_string(hanging.server->Port());
    AddServer(address, "HTTP/HTTPS", 2);
    hanging.study = OpenStudy(address, false, {s});
    hanging.series = hanging.study->GetSerie(0);
    ASSERT_NE(hanging.series, nullptr);
    hanging.series->StartDownload(0, true, viewer::FORMAT_OWN);
    const std::string image = "/img/" + std::to_string(number) + "/";
    ASSERT_TRUE(PumpUntil([&] { return hanging.server->Requests().find(image) != std::string::npos; }));
  }

  static int Count(const std::string& log, const std::string& target) {
    int n = 0;
    for (size_t at = log.find(target + "\n"); at != std::string::npos; at = log.find(target + "\n", at + 1)) ++n;
    return n;
  }
};

TEST_F(DownloadTest, ServerSeriesLoadsEveryImageThroughItsWorkers) {
  Series s;
  s.number = 3;
  s.files = MakeImages(5);
  kxtest::HttpServer server(Routes({s}), m_files.Path());
  ASSERT_TRUE(server.Started());
  std::string address = "127.0.0.1:" + std::to_string(server.Port());
  AddServer(address, "HTTP/HTTPS", 2);
  auto study = OpenStudy(address, false, {s});
  CVARNSerie* series = study->GetSerie(0);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->GetImageSource(), viewer::SOURCE_HTTP);
  series->StartDownload(0, true, viewer::FORMAT_OWN);
  EXPECT_EQ(series->GetWorkerCount(), 2);
  ASSERT_TRUE(PumpUntil([&] { return series->IsFullyLoaded(); })) << server.Requests();
  EXPECT_EQ(series->GetSeriesInstanceUID(), "1.2.3.3");
  EXPECT_EQ(series->GetDescription(), "Served 3");
  for (int i = 0; i < 5; ++i) {
    CViewerImage* image = series->GetImage(i);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsAvailable()) << i;
    EXPECT_FALSE(image->IsErrorImage()) << i;
    EXPECT_EQ(image->GetPosition(), i);
    EXPECT_STREQ(image->GetImageObject()->GetSOPInstanceUID(), Uid(i).c_str());
    EXPECT_EQ(image->GetProgress(), 100);
  }
  EXPECT_FALSE(series->GetFrameOfReferenceUID().empty());
  EXPECT_GE(MessageCount(viewer::UM_IMAGE_LOADED), 5);
  ASSERT_TRUE(PumpUntil([&] { return MessageCount(viewer::UM_SHARE_LOADED) >= 2; }));
  // Both workers end by themselves once their share is loaded in its final form.
  ASSERT_TRUE(PumpUntil([&] { return series->GetExitedWorkers() == 2; }));
  std::string log = server.Requests();
  EXPECT_EQ(Count(log, "/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=3"), 1);
  // A fully loaded series asked again for its own format starts nothing.
  series->StartDownload(0, true, viewer::FORMAT_OWN);
  EXPECT_EQ(series->GetExitedWorkers(), 2);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DownloadTest, FailedImagesBecomeTheErrorImageAndTheOthersLoad) {
  Series s;
  s.number = 4;
  s.files = MakeImages(6);
  Answer missing;
  missing.status = 404;
  s.imageAnswers[1] = missing;
  Answer cut;
  cut.body = kxtest::TempDir::Read(s.files[2]).substr(0, 1000);
  cut.contentLength = static_cast<long long>(kxtest::TempDir::Read(s.files[2]).size());
  s.imageAnswers[2] = cut;
  Answer garbage;
  garbage.body = std::string(kxtest::TempDir::Read(s.files[3]).size(), 'x');
  s.imageAnswers[3] = garbage;
  Answer refused;
  refused.status = 500;
  refused.body = kxtest::TempDir::Read(s.files[4]);
  s.imageAnswers[4] = refused;
  kxtest::HttpServer server(Routes({s}), m_files.Path());
  ASSERT_TRUE(server.Started());
  std::string address = "127.0.0.1:" + std::to_string(server.Port());
  AddServer(address, "HTTP/HTTPS", 2);
  auto study = OpenStudy(address, false, {s});
  CVARNSerie* series = study->GetSerie(0);
  ASSERT_NE(series, nullptr);
  series->StartDownload(0, true, viewer::FORMAT_OWN);
  ASSERT_TRUE(PumpUntil([&] { return series->IsFullyLoaded(); })) << server.Requests();
  for (int i : {0, 5}) {
    EXPECT_TRUE(series->GetImage(i)->IsAvailable()) << i;
    EXPECT_FALSE(series->GetImage(i)->IsErrorImage()) << i;
  }
  for (int i : {1, 2, 3, 4}) {
    CViewerImage* image = series->GetImage(i);
    EXPECT_TRUE(image->IsAvailable()) << i;
    EXPECT_TRUE(image->IsErrorImage()) << i;
    EXPECT_FALSE(image->GetLastError().empty()) << i;
    // The English error image (2324).
    std::string uid = image->GetImageObject()->GetSOPInstanceUID();
    EXPECT_EQ(uid.substr(uid.size() - 5), ".2324") << i;
  }
  std::string log = server.Requests();
  // The image without an answer was asked for once and then again a bounded number of
  // times; a cut, undecodable or refused answer is not asked for again.
  EXPECT_EQ(Count(log, "/img/4/" + Uid(1) + "_IMAGE.dic"), 1 + 3) << log;
  EXPECT_EQ(Count(log, "/img/4/" + Uid(2) + "_IMAGE.dic"), 1) << log;
  EXPECT_EQ(Count(log, "/img/4/" + Uid(3) + "_IMAGE.dic"), 1) << log;
  EXPECT_EQ(Count(log, "/img/4/" + Uid(4) + "_IMAGE.dic"), 1) << log;
  EXPECT_EQ(series->GetImage(2)->GetLastError(), "The server's answer ended before the whole file arrived");
  EXPECT_FALSE(series->GetImage(1)->IsReloading());
  EXPECT_FALSE(series->GetDownloadError().empty());
}

// The language object of an application running in French.
class FrenchLanguage : public CGetTextFacade {
 public:
  FrenchLanguage() : CGetTextFacade("KoltOXU") {}
  std::string GetLanguage() const override { return "FR"; }
};

TEST_F(DownloadTest, CDSeriesLoadsItsFilesAndShowsTheFrenchErrorImage) {
  FrenchLanguage french;
  viewer::CViewerContext::Get().SetLanguageFacade(&french);
  std::vector<std::string> files = MakeImages(4, "MR_small.dcm");
  files.insert(files.begin() + 2, m_files.File("missing.dcm"));
  CVARNDefaultSerie series(nsModality::MR);
  series.SetSourceKind(viewer::KIND_CD);
  series.SetSeriesFormat(0);
  series.SetImageCount(static_cast<int>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    auto* image = new CViewerImage(&series);
    ASSERT_TRUE(image->SetLocalFile(files[i], static_cast<int>(i)));
    series.InsertImage(image);
  }
  series.StartDownload(0, true, viewer::FORMAT_OWN);
  EXPECT_EQ(series.GetWorkerCount(), 1);
  ASSERT_TRUE(PumpUntil([&] { return series.IsFullyLoaded(); }));
  ASSERT_TRUE(PumpUntil([&] { return MessageCount(viewer::UM_CD_LOAD) >= 2; }));
  EXPECT_TRUE(series.GetImage(2)->IsErrorImage());
  std::string uid = series.GetImage(2)->GetImageObject()->GetSOPInstanceUID();
  EXPECT_EQ(uid.substr(uid.size() - 5), ".2323");
  EXPECT_FALSE(series.GetImage(3)->IsErrorImage());
  EXPECT_EQ(series.GetImage(0)->GetImageNumber(), 1);
  // The CD semaphore was given back.
  HANDLE cd = viewer::CViewerContext::Get().GetCDSemaphore();
  EXPECT_EQ(WaitForSingleObject(cd, 0), WAIT_OBJECT_0);
  ReleaseSemaphore(cd, 1, nullptr);
  series.StopDownloadThreads();
  viewer::CViewerContext::Get().SetLanguageFacade(nullptr);
}

TEST_F(DownloadTest, AStopAskedAgainWhileItWaitsIsLeftToTheFirstOne) {
  // The worker hangs in a transfer the server holds, so the stop has to wait for it and
  // handles this thread's messages meanwhile; one of them asks for the same stop.
  HangingDownload hanging;
  ASSERT_NO_FATAL_FAILURE(StartHangingDownload(14, hanging));
  CVARNSerie* series = hanging.series;
  const UINT kAskAgain = WM_USER + 1;
  int asked = 0;
  m_onMessage = [&](UINT message) {
    if (message != kAskAgain) return;
    ++asked;
    series->StopDownloadThreads();
  };
  PostMessageA(m_window, kAskAgain, 0, 0);
  // The program's loop asked to end meanwhile: the request outlives the stop's own pumping.
  PostQuitMessage(3);
  series->StopDownloadThreads();
  m_onMessage = nullptr;
  EXPECT_EQ(asked, 1);
  MSG quit;
  ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 3u);
  EXPECT_FALSE(series->HasWorkers());
  EXPECT_EQ(series->GetExitedWorkers(), 1);
  EXPECT_FALSE(series->GetImage(0)->IsLoaded());
  // A later stop and a new generation work as before.
  series->StopDownloadThreads();
  series->PauseDownload();
  EXPECT_FALSE(series->HasWorkers());
}

TEST_F(DownloadTest, AStopEndsThoughAMessageKeepsComing) {
  // The worker hangs in a transfer the server holds, so the stop waits for it and handles
  // this thread's messages meanwhile; one of them keeps coming, as the ticks of a cine
  // whose frames take longer to draw than their period. The stop ends once the worker is
  // gone, not when the ticks end.
  HangingDownload hanging;
  ASSERT_NO_FATAL_FAILURE(StartHangingDownload(15, hanging));
  CVARNSerie* series = hanging.series;
  const UINT kTick = WM_USER + 2;
  const auto ticksEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool ticking = true;
  m_onMessage = [&](UINT message) {
    if (message != kTick) return;
    if (std::chrono::steady_clock::now() >= ticksEnd) {
      ticking = false;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    PostMessageA(m_window, kTick, 0, 0);
  };
  PostMessageA(m_window, kTick, 0, 0);
  series->StopDownloadThreads();
  EXPECT_TRUE(ticking) << "the stop waited for the ticks to end";
  m_onMessage = nullptr;
  EXPECT_FALSE(series->HasWorkers());
  EXPECT_EQ(series->GetExitedWorkers(), 1);
  MSG tick;
  EXPECT_TRUE(PeekMessageA(&tick, m_window, kTick, kTick, PM_REMOVE)) << "the tick waiting is left to the program's loop";
}

TEST_F(DownloadTest, OneImageRequestGoesToItsWorkerAndLoadsThatImageOnly) {
  Series s;
  s.number = 6;
  s.files = MakeImages(10);
  kxtest::HttpServer server(Routes({s}), m_files.Path());
  ASSERT_TRUE(server.Started());
  std::string address = "127.0.0.1:" + std::to_string(server.Port());
  AddServer(address, "HTTP/HTTPS", 2);
  auto study = OpenStudy(address, false, {s});
  CVARNSerie* series = study->GetSerie(0);
  series->StartDownload(7, false, viewer::FORMAT_OWN);
  ASSERT_EQ(series->GetWorkerCount(), 2);
  ASSERT_TRUE(PumpUntil([&] { return series->GetImage(7) && series->GetImage(7)->IsLoaded(); }));
  // The worker went back to waiting: its share is not loaded, it loaded one image.
  ASSERT_TRUE(PumpUntil([&] { return MessageCount(viewer::UM_IMAGE_LOADED) >= 1; }));
  EXPECT_EQ(series->GetLoadedCount(), 1);
  std::string log = server.Requests();
  EXPECT_EQ(Count(log, "/img/6/" + Uid(7) + "_IMAGE.dic"), 1);
  EXPECT_EQ(log.find("/img/6/" + Uid(0) + "_IMAGE.dic"), std::string::npos);
  series->StopDownloadThreads();
  EXPECT_FALSE(series->HasWorkers());
}

TEST_F(DownloadTest, LoginOverHttpsIsSentWithEveryRequestAndARefusalIsReported) {
  std::string cert = m_files.File("cert.pem"), key = m_files.File("key.pem");
  ASSERT_TRUE(kxtest::MakeSelfSignedCertificate(cert, key));
  setenv("SSL_CERT_FILE", cert.c_str(), 1);
  Series s;
  s.number = 8;
  s.files = MakeImages(3);
  s.auth = "reader:s3cret";
  kxtest::HttpServer server(Routes({s}), m_files.Path(), cert, key);
  ASSERT_TRUE(server.Started());
  std::string address = "localhost:" + std::to_string(server.Port());
  AddServer(address, "HTTP/HTTPS", 2, "reader", "s3cret", true);
  auto study = OpenStudy(address, true, {s});
  CVARNSerie* series = study->GetSerie(0);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->GetImageSource(), viewer::SOURCE_HTTPS);
  series->StartDownload(0, true, viewer::FORMAT_OWN);
  ASSERT_TRUE(PumpUntil([&] { return series->IsFullyLoaded(); })) << server.Requests();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(series->GetImage(i)->IsErrorImage()) << i;

  // The same server with a wrong password: the series link file is refused and nothing
  // loads; the reason is the server's authentication message.
  settings::Execute("DELETE FROM RemoteServers");
  AddServer(address, "HTTP/HTTPS", 2, "reader", "wrong", true);
  auto refused = OpenStudy(address, true, {s});
  CVARNSerie* other = refused->GetSerie(0);
  other->StartDownload(0, true, viewer::FORMAT_OWN);
  ASSERT_TRUE(PumpUntil([&] { return !other->GetDownloadError().empty(); }));
  EXPECT_EQ(other->GetDownloadError(),
            "Authentification with the HTTP server error. Please configure login and password in the server "
            "configuration");
  EXPECT_EQ(other->GetImageCount(), 0);
  EXPECT_FALSE(other->IsLinkVerified());
  other->StopDownloadThreads();
  unsetenv("SSL_CERT_FILE");
}

TEST_F(DownloadTest, CredentialsNeverTravelOverPlainHttpToAnHttpsServer) {
  Series s;
  s.number = 9;
  s.files = MakeImages(1);
  s.auth = "reader:s3cret";
  kxtest::HttpServer server(Routes({s}), m_files.Path());
  ASSERT_TRUE(server.Started());
  std::string address = "127.0.0.1:" + std::to_string(server.Port());
  AddServer(address, "HTTP/HTTPS", 2, "reader", "s3cret", true);
  auto study = OpenStudy(address, false, {s});
  CVARNSerie* series = study->GetSerie(0);
  series->StartDownload(0, true, viewer::FORMAT_OWN);
  ASSERT_TRUE(PumpUntil([&] { return !series->GetDownloadError().empty(); }));
  EXPECT_EQ(series->GetLoadedCount(), 0);
  series->StopDownloadThreads();
}

TEST_F(DownloadTest, AStopWhileWaitingForTheServerKeepsTheDownloadCap) {
  // Server X holds its image answer; server Y answers at once.
  Series a;
  a.number = 1;
  a.files = MakeImages(1, "CT_small.dcm", "a");
  Answer slow;
  slow.body = kxtest::TempDir::Read(a.files[0]);
  slow.delayMs = 600000;
  a.imageAnswers[0] = slow;
  kxtest::TempDir xDir("kx-viewer-x"), yDir("kx-viewer-y");
  kxtest::HttpServer x(Routes({a}), xDir.Path());
  Series b;
  b.number = 2;
  b.files = MakeImages(1, "CT_small.dcm", "b");
  kxtest::HttpServer y(Routes({b}), yDir.Path());
  ASSERT_TRUE(x.Started());
  ASSERT_TRUE(y.Started());
  std::string xAddress = "127.0.0.1:" + std::to_string(x.Port());
  std::string yAddress = "127.0.0.1:" + std::to_string(y.Port());
  AddServer(xAddress, "HTTP/HTTPS", 1);
  AddServer(yAddress, "HTTP/HTTPS", 1);

  auto studyA = OpenStudy(xAddress, false, {a});
  HANDLE semaphore = viewer::CViewerContext::Get().GetServerSemaphore();
  ASSERT_NE(semaphore, nullptr);
  CVARNSerie* seriesA = studyA->GetSerie(0);
  seriesA->StartDownload(0, true, viewer::FORMAT_OWN);
  std::string imageA = "/img/1/" + Uid(0) + "_IMAGE.dic";
  ASSERT_TRUE(PumpUntil([&] { return x.Requests().find(imageA) != std::string::npos; }));

  auto studyB = OpenStudy(yAddress, false, {b});
  CVARNSerie* seriesB = studyB->GetSerie(0);
  seriesB->StartDownload(0, true, viewer::FORMAT_OWN);
  ASSERT_TRUE(PumpUntil([&] { return seriesB->IsLinkVerified(); }));
  // B waits for the one count A holds; stopping B must give back nothing it did not take.
  seriesB->StopDownloadThreads();
  EXPECT_FALSE(seriesB->HasWorkers());
  EXPECT_EQ(seriesB->GetLoadedCount(), 0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // Closing A's study while its transfer hangs cancels the transfer, ends the workers
  // before the series goes, and gives the count back: the semaphore is whole.
  CViewerImage* image = seriesA->GetImage(0);
  EXPECT_FALSE(image->IsLoaded());
  studyA.reset();
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ReleaseSemaphore(semaphore, 1, nullptr);
}

TEST_F(DownloadTest, ANewRequestInterruptsAWorkerBeforeItsNextImage) {
  Series s;
  s.number = 12;
  s.files = MakeImages(6);
  // Every image takes 1.5 s (the server answers one request at a time): the second
  // command reaches worker 1 long before it could load two images of its share.
  for (int i = 0; i < 6; ++i) {
    Answer slow;
    slow.body = kxtest::TempDir::Read(s.files[i]);
    slow.delayMs = 1500;
    s.imageAnswers[i] = slow;
  }
  kxtest::HttpServer server(Routes({s}), m_files.Path());
  ASSERT_TRUE(server.Started());
  std::string address = "127.0.0.1:" + std::to_string(server.Port());
  AddServer(address, "HTTP/HTTPS", 2);
  auto study = OpenStudy(address, false, {s});
  CVARNSerie* series = study->GetSerie(0);
  series->StartDownload(0, true, viewer::FORMAT_OWN);
  series->StartDownload(5, false, viewer::FORMAT_OWN);
  ASSERT_EQ(series->GetWorkerCount(), 2);
  // Worker 0 loads its share 0, 2, 4; worker 1 serves image 5 and waits.
  ASSERT_TRUE(PumpUntil([&] {
    for (int i : {0, 2, 4, 5})
      if (!series->GetImage(i) || !series->GetImage(i)->IsLoaded()) return false;
    return true;
  }));
  EXPECT_FALSE(series->GetImage(3)->IsLoaded());
  EXPECT_EQ(Count(server.Requests(), "/img/12/" + Uid(3) + "_IMAGE.dic"), 0);
  series->StopDownloadThreads();
}

TEST_F(DownloadTest, LocalFolderSeriesReadsItsImagesFromTheFolderTheLinkFileNames) {
  std::vector<std::string> files = MakeImages(3);
  kxtest::TempDir patients("kx-viewer-patients");
  for (int i = 0; i < 3; ++i) patients.Write("sub/" + Uid(i) + ".dicom", kxtest::TempDir::Read(files[i]));
  std::string link = "[GENERAL]\nSeriesInstanceUID=1.2.3.11\nLocalPatientsFolder=" + patients.Path() +
                     "\nSP=/sub\n[SERIE]\nType=DICOM_NATIF\n";
  // Sections numbered 0, 1 and then 3: the one after the gap is not read.
  for (int i : {0, 1, 3}) {
    int image = i == 3 ? 2 : i;
    link += "[" + std::to_string(i) + "]\nUID=" + Uid(image) + "\nSDN=" +
            std::to_string(kxtest::TempDir::Read(files[image]).size()) + "\n";
  }
  Answer file;
  file.body = link;
  kxtest::HttpServer server({{"/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=11", file}},
                            m_files.Path());
  ASSERT_TRUE(server.Started());
  std::string address = "127.0.0.1:" + std::to_string(server.Port());
  AddServer(address, "Local", 2);
  Series s;
  s.number = 11;
  s.files = files;
  auto study = OpenStudy(address, false, {s});
  CVARNSerie* series = study->GetSerie(0);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->GetImageSource(), viewer::SOURCE_LOCAL);
  EXPECT_EQ(series->GetDownloadType(), "ImagesNatives");
  series->StartDownload(0, true, viewer::FORMAT_OWN);
  // The workers end by themselves once their share of the listed images is loaded.
  ASSERT_TRUE(PumpUntil([&] { return series->GetExitedWorkers() == series->GetWorkerCount(); }));
  ASSERT_EQ(series->GetImageCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(series->GetImage(i)->IsAvailable()) << i;
    EXPECT_FALSE(series->GetImage(i)->IsErrorImage()) << i;
    EXPECT_STREQ(series->GetImage(i)->GetImageObject()->GetSOPInstanceUID(), Uid(i).c_str());
  }
  EXPECT_EQ(series->GetFirstRecord()->imageFormat, viewer::FORMAT_DICOM_NATIVE);
  EXPECT_EQ(series->GetFirstRecord()->imageFolder, patients.Path() + "/sub");
  EXPECT_FALSE(series->IsFullyLoaded());
}

TEST_F(DownloadTest, ThumbnailsOfAServerSeriesAreDownloadedFirst) {
  viewer::CViewerContext::Get().showIcons = true;
  Series s;
  s.number = 13;
  s.files = MakeImages(2);
  std::vector<std::string> jpegs;
  for (int i = 0; i < 2; ++i) {
    std::string jpeg = m_files.File("icon" + std::to_string(i) + ".jpg");
    ASSERT_EQ(kxtest::RunProgram({"dcmj2pnm", "--write-jpeg", "--scale-x-size", "64", s.files[i], jpeg}), 0);
    jpegs.push_back(kxtest::TempDir::Read(jpeg));
  }
  // Image 0's thumbnail is listed with its size, image 1's with a wrong one.
  auto routes = Routes({s});
  std::string& link = routes["/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=13"].body;
  size_t at = link.find("Num=1\n");
  link.insert(at, "SIco=" + std::to_string(jpegs[0].size()) + "\n");
  at = link.find("Num=2\n");
  link.insert(at, "SIco=" + std::to_string(jpegs[1].size() + 10) + "\n");
  for (int i = 0; i < 2; ++i) {
    Answer icon;
    icon.body = jpegs[i];
    routes["/img/13/" + Uid(i) + "_ICONE.jpg"] = icon;
  }
  kxtest::HttpServer server(routes, m_files.Path());
  ASSERT_TRUE(server.Started());
  std::string address = "127.0.0.1:" + std::to_string(server.Port());
  AddServer(address, "HTTP/HTTPS", 1);
  std::string text = "[GENERAL]\nCU=7\nClef=K3y\nSN=" + address +
                     "\n[SERIE]\nCTI=1\n[STUDY0]\nNbSe=1\nMod0=CR\nN0=13\nNbIm0=2\nDICOM0=1\n";
  viewer::CViewerContext::Get().SetCurrentServer(address, false);
  viewer::CViewerContext::Get().OpenServerSemaphore(1);
  CVARNExamen study;
  std::string path = m_files.Write("cr.lnk", text);
  ASSERT_TRUE(study.ReadStudy(path));
  ASSERT_TRUE(study.ReadSeries(path));
  CVARNSerie* series = study.GetSerie(0);
  ASSERT_NE(series, nullptr);
  EXPECT_TRUE(series->GetThumbnailsShown());
  series->StartDownload(0, true, viewer::FORMAT_OWN);
  ASSERT_TRUE(PumpUntil([&] { return series->IsFullyLoaded(); })) << server.Requests();
  EXPECT_EQ(series->GetThumbnailLoads(), 2);
  EXPECT_TRUE(series->GetImage(0)->HasIcon());
  EXPECT_FALSE(series->GetImage(1)->HasIcon());
  std::string log = server.Requests();
  EXPECT_LT(log.find("/img/13/" + Uid(0) + "_ICONE.jpg"), log.find("/img/13/" + Uid(0) + "_IMAGE.dic"));
  series->StopDownloadThreads();
  viewer::CViewerContext::Get().showIcons = false;
}

TEST_F(DownloadTest, ThumbnailsOfACDSeriesComeFirst) {
  viewer::CViewerContext::Get().showIcons = true;
  std::vector<std::string> files = MakeImages(3);
  // JPEG thumbnails beside the first two files, written by DCMTK's dcmj2pnm.
  for (int i = 0; i < 2; ++i) {
    std::string jpeg = files[i].substr(0, files[i].size() - 4) + ".jpg";
    ASSERT_EQ(kxtest::RunProgram({"dcmj2pnm", "--write-jpeg", files[i], jpeg}), 0);
  }
  CVARNDefaultSerie series(nsModality::CR);
  ASSERT_TRUE(series.GetThumbnailsShown());
  series.SetSourceKind(viewer::KIND_CD);
  series.SetImageCount(3);
  for (int i = 0; i < 3; ++i) {
    auto* image = new CViewerImage(&series);
    ASSERT_TRUE(image->SetLocalFile(files[i], i));
    series.InsertImage(image);
  }
  EXPECT_TRUE(series.AreThumbnailsIncomplete());
  series.StartDownload(0, true, viewer::FORMAT_OWN);
  ASSERT_TRUE(PumpUntil([&] { return series.IsFullyLoaded(); }));
  EXPECT_EQ(series.GetThumbnailLoads(), 3);
  EXPECT_FALSE(series.AreThumbnailsIncomplete());
  EXPECT_TRUE(series.GetImage(0)->HasIcon());
  EXPECT_TRUE(series.GetImage(1)->HasIcon());
  EXPECT_FALSE(series.GetImage(2)->HasIcon());
  ASSERT_TRUE(PumpUntil([&] { return MessageCount(viewer::UM_THUMBNAIL_LOADED) >= 3; }));
  series.StopDownloadThreads();
  viewer::CViewerContext::Get().showIcons = false;
}

}  // namespace

// A series link file from a server that drips it (one byte a second) or never ends it, over
// HTTP and HTTPS:
// stopping the series ends the worker's download at once (the close of the program waits
// on this), and an endless link file is refused by its cap with a message.
TEST_F(DownloadTest, AHostileServerNeitherHoldsTheStopNorFillsTheMemory) {
  using Mode = kxtest::HostileHttpServer::Mode;
  for (bool tls : {false, true})
  for (Mode mode : {Mode::Drip, Mode::EndlessChunked}) {
    SCOPED_TRACE(std::string(tls ? "https " : "http ") + std::to_string(static_cast<int>(mode)));
    kxtest::HostileHttpServer server(mode, 0, 0, tls);
    ASSERT_TRUE(server.Started());
    if (tls) setenv("SSL_CERT_FILE", server.CertificateFile().c_str(), 1);
    Series s;
    s.number = 21;
    s.files = MakeImages(1);
    const std::string address = (tls ? "localhost:" : "127.0.0.1:") + std::to_string(server.Port());
    AddServer(address, "HTTP/HTTPS", 2);
    auto study = OpenStudy(address, tls, {s});
    CVARNSerie* series = study->GetSerie(0);
    ASSERT_NE(series, nullptr);
    series->StartDownload(0, true, viewer::FORMAT_OWN);
    if (mode == Mode::Drip) {
      ASSERT_TRUE(PumpUntil([&] { return server.BytesSent() > 0; }));
      const auto start = std::chrono::steady_clock::now();
      series->StopDownloadThreads();
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    } else {
      ASSERT_TRUE(PumpUntil([&] { return !series->GetDownloadError().empty(); }));
      EXPECT_NE(series->GetDownloadError().find("larger than allowed"), std::string::npos) << series->GetDownloadError();
      EXPECT_LE(server.BytesSent(), intake::kLinkFileMaxBytes + (16LL << 20));
      series->StopDownloadThreads();
    }
    EXPECT_FALSE(series->HasWorkers());
    EXPECT_FALSE(series->GetImage(0) && series->GetImage(0)->IsLoaded());
    unsetenv("SSL_CERT_FILE");
    settings::Execute("DELETE FROM RemoteServers");
  }
}

// A served study whose link files announce and list more images than a series may hold:
// the series takes the first ones up to the cap and says why, and nothing is spent on the
// images beyond the cap.
TEST_F(DownloadTest, AListingBeyondTheCapIsCutWithAMessageAndCostsLittleMemory) {
  struct Case {
    const char* name;
    int announced;  // by the study link file
    int listed;     // by the series link file
    bool cut;
  } cases[] = {
      {"millions announced", 5000000, kMaxListedImages + 5000, true},
      {"the cap announced, more listed", kMaxListedImages, kMaxListedImages + 5000, true},
      {"the cap announced and listed", kMaxListedImages, kMaxListedImages, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Series s;
    s.number = 22;
    s.files = MakeImages(1);
    s.announced = c.announced;
    for (int i = 1; i < c.listed; ++i)
      s.extraSections.append(1, '[').append(std::to_string(i)).append("]\nUID=").append(Uid(i)).append("\nSWL=1000\nNum=")
          .append(std::to_string(i + 1)).append(1, '\n');
    kxtest::HttpServer server(Routes({s}), m_files.Path());
    ASSERT_TRUE(server.Started());
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    AddServer(address, "HTTP/HTTPS", 2);
    const long long before = ResidentBytes(), heapBefore = HeapBytesInUse();
    auto study = OpenStudy(address, false, {s});
    CVARNSerie* series = study->GetSerie(0);
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->GetImageCountExpected(), kMaxListedImages);
    // The listing as a worker reads it first, here on the test's thread: no image loads
    // while its cost is measured.
    EXPECT_TRUE(series->VerifyLinkInfo()) << series->GetDownloadError() << server.Requests().substr(0, 2000);
    const long long listed = ResidentBytes(), heapListed = HeapBytesInUse();
    EXPECT_TRUE(series->IsLinkVerified()) << series->GetDownloadError();
    EXPECT_EQ(series->GetImageCount(), kMaxListedImages);
    if (c.cut) {
      EXPECT_NE(series->GetDownloadError().find("only the first 20000 are shown"), std::string::npos)
          << series->GetDownloadError();
      EXPECT_EQ(series->GetListingNotice(), series->GetDownloadError());
    } else {
      EXPECT_EQ(series->GetDownloadError().find("only the first"), std::string::npos) << series->GetDownloadError();
      EXPECT_EQ(series->GetListingNotice(), "");
    }
    // What the listing costs is bounded by the cap, whatever the server announces, and a
    // listed image not yet loaded costs little (its image object, presentations and
    // managers are made when it loads or is first asked for).
    // (AddressSanitizer's guard zones around each allocation make it larger: not measured there.)
#ifndef __SANITIZE_ADDRESS__
    // What the listed images hold (about 890 bytes each: the image's own fields, its
    // link-file entry and its place in the list, the series record shared by the listing's
    // images), where it was about 2 KB with a copy of the record in each image, 12 KB with the
    // image object and presentations made at listing, and 33 KB before.
    const long long heapPerImage = (heapListed - heapBefore) / kMaxListedImages;
    RecordProperty("heap_bytes_per_listed_image_case" + std::to_string(&c - cases), std::to_string(heapPerImage));
    EXPECT_LT(heapPerImage, 1024) << (heapListed - heapBefore) << " bytes held for the listing";
    // The resident size grows by more (about 1.5 KB an image at the first listing of the
    // process): it keeps what the transfer of the link file and the server's answer took,
    // freed since. (Under ThreadSanitizer it also holds the shadow of every byte touched,
    // several times its size: not measured there.)
#ifndef __SANITIZE_THREAD__
    if (before > 0 && listed > 0) {
      const long long perImage = (listed - before) / kMaxListedImages;
      RecordProperty("bytes_per_listed_image_case" + std::to_string(&c - cases), std::to_string(perImage));
      EXPECT_LT(perImage, 2 * 1024) << (listed - before) << " resident bytes for the listing";
    }
#else
    (void)before;
    (void)listed;
#endif
#else
    (void)before;
    (void)listed;
    (void)heapBefore;
    (void)heapListed;
#endif
    settings::Execute("DELETE FROM RemoteServers");
  }
}
