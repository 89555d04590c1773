// The viewer document: file kinds, a DICOM file and a link file opened into studies and
// shown in the views, the study update from the image server and the study-update timer.
#include <testsupport/ViewerFixture.h>

#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>
#include <viewer/LinkProfile.h>

#include <presentation/DicomProperties.h>
#include <presentation/HPConfig.h>
#include <domkit/CGXML.h>
#include <settings/ServerLogin.h>
#include <testsupport/HttpServer.h>

#include <koltoxu/VARNViewer.h>

#include <ctime>
#include <filesystem>

namespace {

class DocumentTest : public ViewerTest {
 public:
  void SetUp() override {
    ViewerTest::SetUp();
    // The document alone: its messages reach the fixture's main window, not the frame of an
    // application started earlier in this process (put back afterwards).
    if (CWinApp* app = AfxGetApp()) {
      m_frame = app->m_pMainWnd;
      app->m_pMainWnd = nullptr;
    }
    m_doc.m_bAutoDelete = FALSE;  // a member of the fixture, never deleted by its last view
    for (auto& view : m_views) m_doc.AddView(&view);
  }
  void TearDown() override {
    m_doc.RemoveAllExamens();
    for (auto& view : m_views) m_doc.RemoveView(&view);
    if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = m_frame;
    ViewerTest::TearDown();
  }
  std::vector<std::string> Displayed(const CVARNViewerView& view) {
    std::vector<std::string> calls;
    for (const auto& op : view.GetOperations())
      if (op.name == "DisplaySerie") calls.push_back(std::to_string(op.argument / 1000) + ":" + std::to_string(op.argument % 1000));
    return calls;
  }
  // A link file of two studies on the image server at address.
  std::string LinkFile(const std::string& address, const std::string& update, const std::string& name = "open.lnk",
                       int code = 55) {
    return m_files.Write(name, "[GENERAL]\nCU=7\nClef=K3y\nPN=DOE^JANE\nSN=" + address +
                                   "\nSSL=0\nStudyInstanceUID=1.2.3.B\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n"
                                   "[STUDY]\nCOUNT=2\n"
                                   "[STUDY0]\nStudyInstanceUID=1.2.3.a\nSTUDY=" + std::to_string(code) + "\n" + update +
                                   "DE=03/04/2009 10:11:12\nDesc=Head\nNbSe=2\nMod0=CT\nN0=1\nNbIm0=4\nMod1=CT\nN1=2\nNbIm1=3\n"
                                   "[STUDY1]\nStudyInstanceUID=1.2.3.b\nSTUDY=56\nDE=03/04/2008 10:11:12\nDesc=Knee\n"
                                   "NbSe=1\nMod0=MR\nN0=5\nNbIm0=6\n");
  }

  CVARNViewerDoc m_doc;
  CVARNViewerView m_views[2];
  CWnd* m_frame = nullptr;
};

TEST_F(DocumentTest, FileKindsFollowTheFirstBytesTheLinkStatusAndTheName) {
  std::string dicom = kxtest::PydicomTestFiles() + "/CT_small.dcm";
  // A DICOMDIR made by DCMTK over a copy of a real image.
  std::filesystem::create_directories(m_files.Path() + "/cd");
  std::filesystem::copy_file(dicom, m_files.Path() + "/cd/CT1");
  ASSERT_EQ(kxtest::RunProgram({"dcmmkdir", "--input-directory", m_files.Path() + "/cd", "+D",
                                m_files.Path() + "/cd/DICOMDIR", "-Pgp", "CT1"}),
            0);
  struct Case {
    std::string path;
    int kind;
  } cases[] = {
      {m_files.Write("valid.lnk", "[GENERAL]\nSN=x\n[ERREUR]\nStatus=Valide\n"), 0},
      {m_files.Write("refused.lnk", "[GENERAL]\nSN=x\n[ERREUR]\nStatus=Invalide\n"), 1},
      {m_files.Write("noerror.lnk", "[GENERAL]\nSN=x\n"), 3},
      {m_files.Write("other.lnk", "[GENERAL]\nSN=x\n[ERREUR]\nStatus=Unknown\n"), 3},
      {m_files.Write("nav.txt", "[NAV]\nA=1\n"), 2},
      {m_files.Write("short", "[GEN"), 1},
      {m_files.Path() + "/missing.dcm", 1},
      {m_files.Path() + "/cd/DICOMDIR", 4},
      {m_files.Write("elsewhere/DICOMDIR", "not a dicomdir at all"), 4},
      {dicom, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(CVARNViewerDoc::GetFileKind(c.path), c.kind) << c.path;
}

TEST_F(DocumentTest, ADicomFileBecomesOneStudyShownInTheFirstViewOnly) {
  std::string path = MakeImages(1)[0];
  ASSERT_TRUE(m_doc.OnOpenDocument(path.c_str()));
  ASSERT_EQ(m_doc.GetExamenCount(), 1);
  ASSERT_NE(m_doc.GetExamen(0), nullptr);
  EXPECT_EQ(m_doc.GetExamen(-1), nullptr);
  EXPECT_EQ(m_doc.GetDocumentPath(), path);
  EXPECT_EQ(m_doc.GetDocumentFolder(), m_files.Path());
  EXPECT_EQ(Displayed(m_views[0]), std::vector<std::string>{"0:0"});
  EXPECT_TRUE(Displayed(m_views[1]).empty());
  EXPECT_EQ(m_views[0].GetCurrentSerie(), m_doc.GetSerie(0, 0));
  EXPECT_NE(m_doc.GetSerie(0, 0), nullptr);
  // The dictation link sees the same study.
  EXPECT_NE(static_cast<const IDictationDocument&>(m_doc).GetExamen(0), nullptr);

  // A file that cannot be opened as a study leaves no study behind and fails.
  for (std::string bad : {m_files.Path() + "/none.dcm", m_files.Write("refused.lnk", "[GENERAL]\n[ERREUR]\nStatus=Invalide\n"),
                          m_files.Write("x/DICOMDIR", "x")}) {
    EXPECT_FALSE(m_doc.OnOpenDocument(bad.c_str())) << bad;
    EXPECT_EQ(m_doc.GetExamenCount(), 0) << bad;
    EXPECT_EQ(m_views[0].GetCurrentSerie(), nullptr);
  }
  // A navigation file opens with nothing loaded.
  EXPECT_TRUE(m_doc.OnOpenDocument(m_files.Write("n.nav", "[NAV]\n").c_str()));
  EXPECT_EQ(m_doc.GetExamenCount(), 0);
}

TEST_F(DocumentTest, ALinkFileGivesItsStudiesTheLinkStudyAndStartsTheUpdateTimerWhileTheServerAddsImages) {
  AddServer("images.example", "HTTP/HTTPS", 3);
  const unsigned long long readsBefore = viewer::CLinkProfile::DiskReads();
  ASSERT_TRUE(m_doc.OnOpenDocument(LinkFile("images.example", "UPDATE=1\n").c_str()));
  // The study link file is read from disk once for the whole opening (kind, language,
  // server, studies, each series' record and the server block).
  EXPECT_EQ(viewer::CLinkProfile::DiskReads() - readsBefore, 1u);
  ASSERT_EQ(m_doc.GetExamenCount(), 2);
  EXPECT_EQ(m_doc.GetExamen(0)->GetStudyNumber(), 0);
  EXPECT_EQ(m_doc.GetExamen(1)->GetStudyNumber(), 1);
  EXPECT_EQ(m_doc.FindExamenByStudyUID("1.2.3.b"), m_doc.GetExamen(1));
  EXPECT_EQ(m_doc.FindExamenByStudyUID("1.2.3.B"), nullptr);
  // The [GENERAL] UID names the second study, ignoring case.
  EXPECT_EQ(m_doc.GetLinkFileStudy(), 1);
  EXPECT_TRUE(m_doc.IsUpdateRequested());
  EXPECT_TRUE(m_doc.IsUpdating());
  EXPECT_EQ(MessageCount(UM_START_STUDY_UPDATE), 1);
  EXPECT_EQ(MessageCount(UM_SERIES_DISPLAYED), 1);
  // The study's layout is posted (the one-view start is the main frame's own call).
  ASSERT_TRUE(PumpUntil([&] { return MessageCount(UM_SET_SERIES_GRID) >= 1; }));
  // The server became a gateway with its protocol.
  bool exists = false;
  ASSERT_TRUE(DbGatewayExists("images.example", exists));
  EXPECT_TRUE(exists);
  EXPECT_EQ(viewer::CViewerContext::Get().GetMaxDownloadThreads(), 3);

  // Without UPDATE nothing is requested and the timer stays off.
  CVARNViewerDoc other;
  ASSERT_TRUE(other.OpenFile(LinkFile("images.example", "", "plain.lnk")));
  EXPECT_FALSE(other.IsUpdateRequested());
  EXPECT_FALSE(other.IsUpdating());
  EXPECT_EQ(MessageCount(UM_START_STUDY_UPDATE), 1);
  // A link file without studies fails and keeps none.
  EXPECT_FALSE(other.OpenFile(m_files.Write("empty.lnk", "[GENERAL]\nSN=images.example\n[ERREUR]\nStatus=Valide\n")));
  EXPECT_EQ(other.GetExamenCount(), 0);
}

TEST_F(DocumentTest, StudyUpdateDownloadsTheLinkFileAndRestartsTheTimerWhileAStudyIsStillCompleted) {
  std::map<std::string, kxtest::HttpServer::Answer> routes;
  kxtest::HttpServer::Answer fresh;
  fresh.body = "[GENERAL]\nSN=x\n[ERREUR]\nStatus=Valide\n[STUDY0]\nNbSe=2\nUPDATE=1\nMod0=CT\nN0=1\nNbIm0=9\n"
               "Mod1=CT\nN1=2\nNbIm1=3\n";
  auto route = [](const std::string& url) { return url.substr(url.find('/', url.find("//") + 2)); };
  // The address does not depend on the port: make it with a placeholder first.
  kxtest::HttpServer probe({}, m_files.Path());
  ASSERT_TRUE(probe.Started());
  std::string address = "127.0.0.1:" + std::to_string(probe.Port());
  routes[route(BuildStudyLinkPhpUrl(address, 7, "K3y", 55, 1, false))] = fresh;
  kxtest::HttpServer::Answer complete = fresh;
  complete.body = "[GENERAL]\nSN=x\n[ERREUR]\nStatus=Valide\n[STUDY0]\nNbSe=2\nUPDATE=0\nMod0=CT\nN0=1\nNbIm0=4\n"
                  "Mod1=CT\nN1=2\nNbIm1=3\n";
  routes[route(BuildStudyLinkPhpUrl(address, 7, "K3y", 57, 1, false))] = complete;
  kxtest::HttpServer server(routes, m_files.Path());
  ASSERT_TRUE(server.Started());
  address = "127.0.0.1:" + std::to_string(server.Port());
  AddServer(address, "HTTP/HTTPS", 2);
  ASSERT_TRUE(m_doc.OnOpenDocument(LinkFile(address, "UPDATE=1\n").c_str()));
  ASSERT_TRUE(m_doc.IsUpdating());
  const int started = MessageCount(UM_START_STUDY_UPDATE);

  // A temporary file planted under the fixed name is replaced, never written through.
  char folder[MAX_PATH] = {};
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  std::string planted = std::string(folder) + "LF-EXAMEN-55-1.xxx";
  std::string target = m_files.Write("target", "untouched");
  std::filesystem::remove(planted);
  std::filesystem::create_symlink(target, planted);

  // More images, a study still being completed: the timer restarts.
  EXPECT_TRUE(m_doc.UpdateAllStudies()) << server.Requests();
  EXPECT_EQ(kxtest::TempDir::Read(target), "untouched");
  EXPECT_EQ(m_doc.GetExamen(0)->GetSerie(0)->GetImageCountExpected(), 9);
  EXPECT_TRUE(m_doc.IsUpdating());
  EXPECT_EQ(MessageCount(UM_START_STUDY_UPDATE), started + 1);
  EXPECT_EQ(MessageCount(UM_STOP_STUDY_UPDATE), 0);
  EXPECT_FALSE(std::filesystem::exists(planted));

  // Nothing new and every study complete: the timer stops, once.
  CVARNViewerDoc other;
  ASSERT_TRUE(other.OpenFile(LinkFile(address, "UPDATE=1\n", "complete.lnk", 57)));
  ASSERT_TRUE(other.IsUpdating());
  EXPECT_FALSE(other.UpdateAllStudies());
  EXPECT_FALSE(other.IsUpdating());
  EXPECT_EQ(MessageCount(UM_STOP_STUDY_UPDATE), 1);
  other.RemoveAllExamens();
}

TEST_F(DocumentTest, AFailedStudyUpdateLeavesTheTimerAlone) {
  kxtest::HttpServer server({}, m_files.Path());
  ASSERT_TRUE(server.Started());
  std::string address = "127.0.0.1:" + std::to_string(server.Port());
  AddServer(address, "HTTP/HTTPS", 2);
  ASSERT_TRUE(m_doc.OnOpenDocument(LinkFile(address, "UPDATE=1\n").c_str()));
  const int started = MessageCount(UM_START_STUDY_UPDATE);
  const size_t shown = Messages().size();
  EXPECT_FALSE(m_doc.UpdateAllStudies());
  EXPECT_TRUE(m_doc.IsUpdating());
  EXPECT_EQ(MessageCount(UM_START_STUDY_UPDATE), started);
  EXPECT_EQ(MessageCount(UM_STOP_STUDY_UPDATE), 0);
  EXPECT_EQ(Messages().size(), shown);
}

// The link-file date (day/month/year) of the day `days` before now.
std::string DaysAgo(int days) {
  std::time_t t = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d 00:00:00", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return text;
}

TEST_F(DocumentTest, OldStudyWarningOnlyWhenTheNewestStudyIsOlderThanThePeriod) {
  CViewerPreferences& preferences = GetViewerApp()->GetPreferences();
  const CViewerPreferences saved = preferences;
  preferences.periodToConsiderStudyAsOld = 30;
  preferences.displayOldStudy = preferences.avertiseOldStudy = true;
  struct Case {
    std::string first, second;
    bool warned;
  } cases[] = {
      {DaysAgo(30), DaysAgo(400), false},  // exactly the period: no warning
      {DaysAgo(31), DaysAgo(400), true},   // one day older
      {DaysAgo(31), DaysAgo(2), false},    // the newest study decides
      {"unknown", "99/99/2020", false},    // no readable date
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string path = m_files.Write("old" + std::to_string(n++) + ".lnk",
                                     "[GENERAL]\nSN=images.example\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=2\n"
                                     "[STUDY0]\nDE=" + c.first + "\nNbSe=1\nMod0=CT\nN0=1\nNbIm0=4\n"
                                     "[STUDY1]\nDE=" + c.second + "\nNbSe=1\nMod0=CT\nN0=2\nNbIm0=4\n");
    const size_t before = Messages().size();
    ASSERT_TRUE(m_doc.OpenFile(path)) << c.first;
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), before + (c.warned ? 1 : 0)) << c.first << " " << c.second;
    if (c.warned) {
      EXPECT_NE(messages.back().find("30"), std::string::npos) << messages.back();
    }
  }
  // Switched off by the preference.
  preferences.avertiseOldStudy = false;
  const size_t before = Messages().size();
  m_doc.WarnIfAllStudiesOld(std::time(nullptr) + 1000LL * 86400);
  EXPECT_EQ(Messages().size(), before);
  preferences = saved;
}

TEST_F(DocumentTest, ContinuationToTheNextStudyFollowsTheOpenNextStudyPreference) {
  CViewerPreferences& preferences = GetViewerApp()->GetPreferences();
  const CViewerPreferences saved = preferences;
  AddServer("images.example", "HTTP/HTTPS", 2);
  ASSERT_TRUE(m_doc.OpenFile(LinkFile("images.example", "")));
  for (bool openNext : {false, true}) {
    preferences.openNextStudy = openNext;
    for (auto& view : m_views) view.ClearOperations();
    m_doc.DisplayExamen(0, 0, true, false, nullptr);
    EXPECT_EQ(Displayed(m_views[0]), std::vector<std::string>{"0:0"});
    EXPECT_EQ(Displayed(m_views[1]), openNext ? std::vector<std::string>{"1:0"} : std::vector<std::string>{});
    // Filling places the first study's two series before anything else.
    for (auto& view : m_views) view.ClearOperations();
    m_doc.DisplayExamen(0, 0, true, true, nullptr);
    EXPECT_EQ(Displayed(m_views[0]), std::vector<std::string>{"0:0"});
    EXPECT_EQ(Displayed(m_views[1]), std::vector<std::string>{"0:1"});
  }
  EXPECT_FALSE(m_doc.DisplayExamen(5, 0, false, false, nullptr));
  preferences = saved;
}

TEST_F(DocumentTest, ConfigurationFilesAreWrittenWhenMissingNeverOverwrittenAndLoaded) {
  ASSERT_TRUE(XML::CGXML::initXmlAPI());
  const std::string folder = m_files.Path() + "/program/Config";
  m_doc.LoadConfiguration(folder);
  ASSERT_TRUE(std::filesystem::exists(folder + "/HP.xml"));
  ASSERT_TRUE(std::filesystem::exists(folder + "/DicomProperties.xml"));
  ASSERT_NE(m_doc.GetHPConfig(), nullptr);
  EXPECT_GT(m_doc.GetHPConfig()->GetNbHP(), 0u);
  ASSERT_NE(m_doc.GetDicomProperties(), nullptr);
  EXPECT_GT(m_doc.GetDicomProperties()->GetSize(), 0u);

  // The user's own files stay as they are and are what is read.
  const std::string own = "<root><define/><config/></root>";
  m_files.Write("program/Config/HP.xml", own);
  m_files.Write("program/Config/DicomProperties.xml", "<root/>");
  m_doc.LoadConfiguration(folder);
  EXPECT_EQ(kxtest::TempDir::Read(folder + "/HP.xml"), own);
  EXPECT_EQ(kxtest::TempDir::Read(folder + "/DicomProperties.xml"), "<root/>");
  ASSERT_NE(m_doc.GetHPConfig(), nullptr);
  EXPECT_EQ(m_doc.GetHPConfig()->GetNbHP(), 0u);
  ASSERT_NE(m_doc.GetDicomProperties(), nullptr);
  EXPECT_EQ(m_doc.GetDicomProperties()->GetSize(), 0u);

  // A folder that cannot be made (a file stands in its way) leaves both unloaded.
  m_files.Write("blocked", "a file");
  m_doc.LoadConfiguration(m_files.Path() + "/blocked/Config");
  EXPECT_EQ(m_doc.GetHPConfig(), nullptr);
  EXPECT_EQ(m_doc.GetDicomProperties(), nullptr);
}

}  // namespace
