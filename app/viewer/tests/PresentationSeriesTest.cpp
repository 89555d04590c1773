// The presentation-state and CAD report series of a study: read from the study link file
// apart from the image series, their link records, the load pass on the download worker
// (objects in a local folder), the objects that apply to an image, their menu texts, and
// the presentations they make. The CAD report is written by DCMTK's xml2dsr from an XML
// document of the test; its marks are drawn over the matching image (a picture under
// test-output/) and its tooltip and overlay texts follow the mark under the mouse.
#include <testsupport/CadReportXml.h>
#include "PresentationRendering.h"
#include <testsupport/ViewerFixture.h>

#include <viewer/CCadPresentation.h>
#include <viewer/CViewerImageInfo.h>
#include <viewgrid/IIB_ImageInfoBuilder.h>
#include <viewer/CGspsPresentation.h>
#include <viewer/CVARNSerieCAD.h>
#include <viewer/CVARNSerieGSPS.h>
#include <viewer/CViewerImage.h>

#include <presentation/CadMarks.h>
#include <presentation/CadSR.h>
#include <presentation/Vwr_Gsps.h>

#include <corekit/nsModality.h>
#include <foundation/GColor.h>
#include <imagebank/CVARNImage.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Polygon.h>
#include <settings/DbAccess.h>
#include <testsupport/Diagnostics.h>
#include <testsupport/HttpServer.h>
#include <testsupport/Process.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The helpers build on each other. Sample writes an image, and State or Report writes an object
// under the file name that its series will look for. UseObjectFolder then points a series to that
// folder, ReadLinkText gives it the UIDs, and LoadPass has the worker load the files. The folder
// must be set and the link text read before the load pass, since both decide which files are
// opened.
class PresentationSeriesTest : public ViewerTest {
 public:
  void SetUp() override {
    ViewerTest::SetUp();
    // The objects are made by external tools, so without them the test is skipped. TearDown still
    // runs after a skip, and it only switches options off, so it does not depend on the lines
    // below.
    if (!kxtest::OnPath("dcmpsmk") || !kxtest::OnPath("xml2dsr") || !kxtest::OnPath("dcmodify"))
      GTEST_SKIP() << "DCMTK tools missing";
    auto& context = viewer::CViewerContext::Get();
    // The context is shared by the whole process. These options decide whether a study makes such
    // series at all, and TearDown switches them off again for other tests.
    context.presentationStatesEnabled = true;
    context.cadEnabled = true;
    // A mark with a threshold is shown when that threshold is at least 100 minus the sensitivity.
    // At 100 the limit is 0, so nothing is hidden until a test lowers it.
    CCadSensitivity::SetMassesSensitivity(100);
    CCadSensitivity::SetMicrosSensitivity(100);
    // Three different colours, so that a mark's kind can be told from its pixels. The picture test
    // counts the white ones of a mass outline.
    FWK::GAppColor::Set(FWK::GAppColor::Add("cCadMassColor"), RGB(255, 255, 255));
    FWK::GAppColor::Set(FWK::GAppColor::Add("cCadClusterColor"), RGB(255, 255, 0));
    FWK::GAppColor::Set(FWK::GAppColor::Add("cCadFailureColor"), RGB(255, 0, 0));
  }
  void TearDown() override {
    auto& context = viewer::CViewerContext::Get();
    context.presentationStatesEnabled = false;
    context.cadEnabled = false;
    ViewerTest::TearDown();
  }

  // The image as a download worker completes it.
  std::unique_ptr<CViewerImage> Image(CVARNDefaultSerie& series, const std::string& path) {
    series.SetSourceKind(viewer::KIND_SINGLE_FILE);
    // The image is given the series' address, so the series has to outlive it.
    auto image = std::make_unique<CViewerImage>(&series);
    EXPECT_TRUE(image->SetLocalFile(path, 0));
    EXPECT_TRUE(image->LoadLocalFile());
    // The loaded notice comes after the file has been read, and the loaded flag is set last.
    image->OnImageLoaded();
    image->SetLoaded(true);
    return image;
  }
  // A copy of a pydicom sample with its own SOP Instance UID.
  std::string Sample(const std::string& uid, const std::string& sample = "MR_small.dcm") {
    const std::string path = m_files.File(uid + ".dcm");
    fs::copy_file(fs::path(kxtest::PydicomTestFiles()) / sample, path, fs::copy_options::overwrite_existing);
    // Copies of one sample have the same pixels and differ in this UID, by which presentation
    // objects name their images. Without the change the images could not be told apart.
    EXPECT_EQ(0, kxtest::RunProgram({"dcmodify", "-nb", "-q", "-m", "(0008,0018)=" + uid, path}));
    return path;
  }
  // A presentation state of the image, stored as "<uid>_PR.dic" in the objects folder.
  std::string State(const std::string& image, const std::string& uid, const std::vector<std::string>& edits = {}) {
    const std::string path = m_objects.File(uid + "_PR.dic");
    EXPECT_EQ(0, kxtest::RunProgram({"dcmpsmk", "-q", image, path}));
    // The label ends with the last character of the UID, so a UID ending in ".3" gives LABEL3 and
    // each state can be recognised in a menu text.
    std::vector<std::string> args{"dcmodify", "-nb", "-q", "-m", "(0008,0018)=" + uid, "-m", "(0070,0080)=LABEL" +
                                                                                             uid.substr(uid.size() - 1)};
    // The edits are inserted, not modified, because the state written by dcmpsmk need not hold the
    // attribute or its sequence item yet.
    for (const std::string& e : edits) {
      args.push_back("-i");
      args.push_back(e);
    }
    args.push_back(path);
    EXPECT_EQ(0, kxtest::RunProgram(args));
    return path;
  }
  // A CAD report written by xml2dsr, stored as "<uid>_SR.dic" in the objects folder.
  std::string Report(const std::string& uid, const std::string& findings, const std::string& description = "CAD") {
    const std::string xml = m_objects.Write(uid + ".xml", XmlReport(uid, findings, description));
    const std::string path = m_objects.File(uid + "_SR.dic");
    // The tool's output is collected so that a refused document shows its reason in the failed
    // check.
    std::string output;
    EXPECT_EQ(0, kxtest::RunProgram({"xml2dsr", "-q", xml, path}, &output, true)) << output;
    return path;
  }
  // Reads the series link text the way the download worker reads a series link file.
  static bool ReadLinkText(CVARNPresentationSerie& series, const kxtest::TempDir& dir, const std::string& text) {
    const std::string path = dir.Write("series.lnk", text);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    SDownloadSeriesInfos record;
    // The parser carries the number of the next record in this variable from one section to the
    // next, so it must live outside the loop. That is how a section out of turn can be recognised.
    int expected = 0;
    bool ok = true;
    char line[260];
    fpos_t position;
    while (std::fgets(line, sizeof line, file)) {
      // Blank lines may stand between sections, with either kind of line end. They are no headings
      // and must not reach the parser.
      if (line[0] == '\n' || (line[0] == '\r' && line[1] == '\n')) continue;
      // The loop reads only the heading. The position just behind it goes to the parser, which
      // reads the keys itself and hands back the place to go on from.
      if (fgetpos(file, &position) != 0 || !series.ParseImageSection(line, file, &position, expected, record)) {
        ok = false;
        break;
      }
      // The parser may have read past its section, so the file is put back to the position it
      // returned before the next heading is read.
      if (fsetpos(file, &position) != 0) break;
    }
    std::fclose(file);
    return ok;
  }
  // The series' objects live in the local folder of its first record.
  void UseObjectFolder(CVARNPresentationSerie& series, int count) {
    // The record is handed to the series as a raw pointer and is not deleted here.
    auto* record = new SDownloadSeriesInfos();
    record->imageSource = viewer::SOURCE_LOCAL;
    record->imageFolder = m_objects.Path();
    record->imageCount = count;
    series.AddSeriesRecord(record);
    series.SetImageCount(count);
    series.SetSourceKind(viewer::KIND_SINGLE_FILE);
  }
  // One load pass on the series' download worker, up to its message to the main window.
  void LoadPass(CVARNPresentationSerie& series) {
    // Messages of earlier passes are still counted, so the wait is for one more than before, not
    // for the first.
    const int before = MessageCount(viewer::UM_PRESENTATION_LOADED);
    series.StartDownload(0, true, viewer::FORMAT_OWN);
    ASSERT_TRUE(PumpUntil([&] { return MessageCount(viewer::UM_PRESENTATION_LOADED) > before; }));
    // With the worker stopped, the test can look at the objects without another thread changing
    // them.
    series.StopDownloadThreads();
  }

  kxtest::TempDir m_objects{"kx-presentation-objects"};
};

TEST_F(PresentationSeriesTest, TheStudyKeepsPresentationStatesAndCadReportsApartFromItsImages) {
  const std::string path = m_files.Write(
      "study.lnk",
      "[GENERAL]\nCU=7\nClef=K\nSN=images.example\n\n[SERIE]\nCTI=1\nInd=0\n[ERREUR]\nStatus=Valide\n"
      "[STUDY]\nCOUNT=1\n[STUDY0]\nNbSe=4\nN=2\nMod0=PR\nN0=900\nNbIm0=2\nDesc0=States\nMod1=SR\nN1=901\nNbIm1=1\n"
      "Mod2=MG\nN2=3\nNbIm2=4\nMod3=PR\nN3=902\nNbIm3=1\n");
  CVARNExamen study;
  study.SetLinkFileStudy(true);
  ASSERT_TRUE(study.ReadStudy(path));
  ASSERT_TRUE(study.ReadSeries(path));
  // Of the four entries in the file only the MG one is an image series, so it gets index 0
  // although it is entry 2 of the link file.
  ASSERT_EQ(study.GetSeriesCount(), 1);
  ASSERT_NE(study.GetSerie(0), nullptr);
  EXPECT_EQ(study.GetSerie(0)->GetModality(), nsModality::MG);
  EXPECT_EQ(study.GetSelectedSeries(), 0) << "N=2 names the MG series, the only one with an index";
  ASSERT_EQ(study.GetPresentationSeries().size(), 2u);
  ASSERT_EQ(study.GetStructuredReportSeries().size(), 1u);
  CVARNPresentationSerie* states = study.GetPresentationSeries()[0];
  EXPECT_NE(dynamic_cast<CVARNSerieGSPS*>(states), nullptr);
  EXPECT_NE(dynamic_cast<CVARNSerieCAD*>(study.GetStructuredReportSeries()[0]), nullptr);
  EXPECT_EQ(states->GetStudy(), &study);
  EXPECT_FALSE(states->IsImageSeries());
  // The entries are taken from the last to the first: series 902 with its one object comes to
  // index 0, and series 900 to index 1.
  EXPECT_EQ(states->GetImageCountExpected(), 1) << "the later PR entry is read first";
  EXPECT_EQ(study.FindPresentationSerie(900, nsModality::PR), study.GetPresentationSeries()[1]);
  EXPECT_EQ(study.FindPresentationSerie(901, nsModality::SR), study.GetStructuredReportSeries()[0]);
  // The search among the image series must not find a presentation series, even with the right
  // number and modality.
  EXPECT_EQ(study.FindSerie(900, nsModality::PR), nullptr);

  // An update brings a new CAD series: made at once, marked new.
  std::vector<std::pair<int, int>> views{{0, 0}};
  // The four known series are listed again with a fifth, 903. Only that one may be reported as a
  // change.
  const std::string fresh = m_files.Write(
      "fresh.lnk",
      "[ERREUR]\nStatus=Valide\n[STUDY0]\nNbSe=5\nMod0=PR\nN0=900\nNbIm0=2\nMod1=SR\nN1=901\nNbIm1=1\n"
      "Mod2=MG\nN2=3\nNbIm2=4\nMod3=PR\nN3=902\nNbIm3=1\nMod4=SR\nN4=903\nNbIm4=1\nDesc4=Second CAD\n");
  const auto changes = study.UpdateFromLinkFile(fresh, views);
  ASSERT_EQ(study.GetStructuredReportSeries().size(), 2u);
  EXPECT_EQ(study.GetStructuredReportSeries()[1]->GetState(), 1);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].text, "903: Second CAD");
  // The pair stands for a view and the series it shows. Its index would have to move if the new
  // series were placed among the images.
  EXPECT_EQ(views[0].second, 0) << "a CAD series takes no place among the image series";
  EXPECT_EQ(study.GetSeriesCount(), 1);

  // With the options off, no such series is made.
  viewer::CViewerContext::Get().presentationStatesEnabled = false;
  viewer::CViewerContext::Get().cadEnabled = false;
  // A second study is needed, since the options count when the series are read and the first study
  // already has its own.
  CVARNExamen plain;
  ASSERT_TRUE(plain.ReadStudy(path));
  ASSERT_TRUE(plain.ReadSeries(path));
  EXPECT_TRUE(plain.GetPresentationSeries().empty());
  EXPECT_TRUE(plain.GetStructuredReportSeries().empty());
  EXPECT_EQ(plain.GetSeriesCount(), 1);
}

TEST_F(PresentationSeriesTest, PresentationStatesAreReadLoadedAndShownOnTheirImages) {
  const std::string right = Sample(kRight), left = Sample(kLeft);
  const std::string uid0 = "1.2.826.0.1.3680043.9.7433.3.1", uid1 = "1.2.826.0.1.3680043.9.7433.3.2",
                    uid2 = "1.2.826.0.1.3680043.9.7433.3.3";
  // The two edits set the window in the first item of the VOI sequence: centre 300 and width 700,
  // which the display state must show later.
  State(right, uid0, {"(0028,3110)[0].(0028,1050)=300", "(0028,3110)[0].(0028,1051)=700"});
  // A rotation of 90 degrees without a horizontal flip.
  State(right, uid2, {"(0070,0042)=90", "(0070,0041)=N"});
  // uid1's file is missing: it stays unloaded, the others load.
  CVARNExamen study;
  // The series is handed to the study as a raw pointer, and the test does not delete it.
  auto* series = new CVARNSerieGSPS();
  series->SetStudy(&study);
  study.AddPresentationSerie(series);
  UseObjectFolder(*series, 3);
  const auto record = [](int n, const std::string& uid, const std::string& image) {
    return "[PR" + std::to_string(n) + "]\nUID=" + uid + "\nRSoIUID=" + image + "\nSeUID=1.2.3\n";
  };
  // Six sections go in and three states come out, numbers 0 to 2. The blank line in the middle
  // also checks that the reader gets past one.
  ASSERT_TRUE(ReadLinkText(*series, m_files,
                           record(0, uid0, kRight) + record(1, uid1, kRight) + "\n" + record(2, uid2, kRight) +
                               record(3, uid0, kRight) +  // the same state again: nothing added
                               record(4, "../../etc/passwd", kRight) +  // no UID: no file name is made of it
                               "[PR9]\nUID=1.2.3.4\n"));                // not the next record: ignored
  ASSERT_EQ(series->GetGspsCount(), 3);
  // Reading the link text only lists the states. Their files are not opened before the load pass.
  EXPECT_EQ(series->GetLoadedCount(), 0);
  EXPECT_FALSE(series->IsFullyLoaded());

  // Capturing starts before the pass, because the worker reports the missing file while it runs.
  kxtest::CaptureDiagnostics();
  LoadPass(*series);
  const std::string diagnostics = kxtest::GetCapturedDiagnostics();
  EXPECT_EQ(series->GetLoadedCount(), 2);
  EXPECT_TRUE(series->GetGsps(0)->IsLoad());
  EXPECT_FALSE(series->GetGsps(1)->IsLoad());
  EXPECT_TRUE(series->GetGsps(2)->IsLoad());
  size_t errors = 0;
  // The search goes on one character behind each hit, so every message is counted once. One
  // missing file must give exactly one.
  for (size_t at = diagnostics.find("unable to load gsps"); at != std::string::npos;
       at = diagnostics.find("unable to load gsps", at + 1))
    ++errors;
  EXPECT_EQ(errors, 1u) << diagnostics;

  CVARNDefaultSerie images(nsModality::MR);
  auto image = Image(images, right);
  auto other = Image(images, left);
  // The state whose file is missing counts too: its link record already names the image, and
  // loading is not needed for that.
  EXPECT_EQ(series->GetPresentationCount(*image), 3);
  EXPECT_EQ(series->GetPresentationCount(*other), 0);
  // -1 means that the image shows none of this series' states.
  EXPECT_EQ(series->GetPresentationPosition(*image), -1);
  EXPECT_EQ(study.GetPresentationObjectCount(*image), 3);
  EXPECT_TRUE(study.HasPresentationObject(*image));
  EXPECT_FALSE(study.HasPresentationObject(*other));
  // The study can also answer from the image's UID alone, without an image object.
  EXPECT_TRUE(study.HasPresentationStateFor(kRight));
  EXPECT_FALSE(study.HasPresentationStateFor(kLeft));
  EXPECT_EQ(CVARNSerieGSPS::GetMenuEntryText(0, *series->GetGsps(0)), "0: LABEL1");

  // State 0 on the image: its window; state 2: turned; state 2 again: the default.
  image->ApplyPresentation(series, 0);
  ASSERT_TRUE(IsGspsPresentation(image->GetPresentation().get()));
  EXPECT_EQ(image->GetDisplayState()->GetWindowCenter(), 300.0);
  EXPECT_EQ(image->GetDisplayState()->GetWindowWidth(), 700.0);
  EXPECT_EQ(series->GetPresentationPosition(*image), 0);
  EXPECT_EQ(study.GetPresentationObjectPosition(*image), 0);
  EXPECT_TRUE(image->GetPresentation()->IsOfKind(CImagePresentation::kKindPresentationState));
  // The context menu: one entry per state of the image from 31111, the shown one ticked.
  ZRMFC_MenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_TRUE(study.AppendPresentationMenuItems(menu, *image));
  // The identifiers run with the position, 31111 + 0, 1 and 2, so the state that was not loaded
  // has an entry as well.
  EXPECT_EQ(menu.GetMenuItemCount(), 3u);
  EXPECT_TRUE(menu.GetMenuState(31111, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(menu.GetMenuState(31112, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(menu.GetMenuState(31113, MF_BYCOMMAND) & MF_CHECKED);
  ZRMFC_MenuXP none;
  ASSERT_TRUE(none.CreatePopupMenu());
  EXPECT_FALSE(study.AppendPresentationMenuItems(none, *other));
  EXPECT_EQ(none.GetMenuItemCount(), 0u);
  // Position 2 is the state with the rotation, so the turned display shows that the right one was
  // applied.
  ASSERT_TRUE(study.ApplyPresentationObject(2, *image));
  EXPECT_EQ(series->GetPresentationPosition(*image), 2);
  EXPECT_TRUE(image->GetDisplayState()->IsRotated());
  ASSERT_TRUE(study.ApplyPresentationObject(2, *image));
  EXPECT_EQ(image->GetPresentation(), image->GetDefaultPresentation()) << "the shown state chosen again: off";
  EXPECT_EQ(series->GetPresentationPosition(*image), -1);
  // The positions end at 2, so 3 is refused.
  EXPECT_FALSE(study.ApplyPresentationObject(3, *image));

  // A state with pixels that are not square is refused with a message.
  const std::string uid3 = "1.2.826.0.1.3680043.9.7433.3.4";
  // Pixel spacings of 0.5 and 0.8 in the displayed area make the pixels oblong. The doubled
  // backslash is a single one in the value, where DICOM uses it to separate the two numbers.
  State(right, uid3, {"(0070,005a)[0].(0070,0101)=0.5\\0.8"});
  // This state is added by hand, after the load pass. Its link text has no heading, since
  // ReadLinkFile is given the position where the keys begin, here 0.
  auto oblong = boost::shared_ptr<CGsps>(new Vwr_Gsps());
  FILE* file = std::fopen(m_files.Write("one.lnk", "UID=" + uid3 + "\nRSoIUID=" + kRight + "\n").c_str(), "rb");
  int64_t end = 0;
  ASSERT_TRUE(oblong->ReadLinkFile(file, 0, end));
  std::fclose(file);
  // The series already holds positions 0 to 2, so the new state gets position 3, which is asked
  // for below.
  ASSERT_TRUE(series->AddGsps(oblong));
  ASSERT_TRUE(oblong->Load(m_objects.File(uid3 + "_PR.dic").c_str()));
  EXPECT_TRUE(series->CanPresent(0, *image));
  EXPECT_FALSE(series->CanPresent(3, *image));
  // One message after two questions: the refusal of position 3 gives it, and the accepted state 0
  // gives none.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Unable to present this image because the pixels are not square (in the gsps file)");
  EXPECT_FALSE(series->CanPresent(7, *image));

  // States that come in with a study refresh are new.
  auto* fresh = new CVARNSerieGSPS();
  study.AddPresentationSerie(fresh);
  // State 1 marks the series as new. It is set before the link text is read, so it already holds
  // when the states are added.
  fresh->SetState(1);
  ASSERT_TRUE(ReadLinkText(*fresh, m_files, record(0, uid2, kRight)));
  ASSERT_TRUE(fresh->GetGsps(0)->Load(m_objects.File(uid2 + "_PR.dic").c_str()));
  EXPECT_TRUE(fresh->HasActiveGsps(*image));
  // The study finds the new state in its second series, although the first one, also with states
  // for this image, is not new.
  EXPECT_TRUE(study.HasActiveGsps(*image));
  EXPECT_FALSE(study.HasActiveGsps(*other));
  // The function is static and is given only the position and the state, so the mark has to be
  // reachable from the state itself.
  EXPECT_EQ(CVARNSerieGSPS::GetMenuEntryText(0, *fresh->GetGsps(0)), "0: LABEL3 \t*NEW*");
}

// The private temporary files a download leaves ("vrn" files).
std::set<std::string> TemporaryFiles() {
  char folder[MAX_PATH] = {};
  std::set<std::string> names;
  // If the system names no temporary folder, the set stays empty.
  if (GetTempPathA(MAX_PATH, folder) == 0) return names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives no entries instead of an exception.
  // The condition keeps the names that begin with "vrn", since rfind from position 0 can only
  // match at the start.
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().filename().string().rfind("vrn", 0) == 0) names.insert(entry.path().string());
  return names;
}

TEST_F(PresentationSeriesTest, ObjectsOfAServerSeriesAreFetchedIntoTemporaryFilesThatGoAfterLoading) {
  const std::string right = Sample(kRight);
  const std::string uid0 = "1.2.826.0.1.3680043.9.7433.5.1", uid1 = "1.2.826.0.1.3680043.9.7433.5.2";
  const std::string state = State(right, uid0);
  kxtest::HttpServer::Answer answer;
  // The server sends the very bytes that dcmpsmk wrote, so the fetched state can be loaded like a
  // local one.
  answer.body = kxtest::TempDir::Read(state);
  ASSERT_FALSE(answer.body.empty());
  // Only the first state has an answer. The request for the second one must fail.
  kxtest::HttpServer server({{"/objects/" + uid0 + "_PR.dic", answer}}, m_files.Path());
  ASSERT_TRUE(server.Started());
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  AddServer(address, "HTTP/HTTPS", 2);

  CVARNSerieGSPS series;
  auto* record = new SDownloadSeriesInfos();
  record->server = address;
  series.SetConnectionInfo(*record);
  // The worker adds a slash and the file name "<uid>_PR.dic" to this base, which gives the path
  // that the server knows.
  record->baseURL = "http://" + address + "/objects";
  series.AddSeriesRecord(record);
  series.SetImageCount(2);
  series.SetSourceKind(viewer::KIND_SINGLE_FILE);
  // The test sets only the server and the base address. That the source is HTTP must have come out
  // of the calls above.
  ASSERT_EQ(record->imageSource, viewer::SOURCE_HTTP);
  ASSERT_TRUE(ReadLinkText(series, m_files,
                           "[PR0]\nUID=" + uid0 + "\nRSoIUID=" + kRight + "\n[PR1]\nUID=" + uid1 + "\nRSoIUID=" +
                               kRight + "\n"));
  // Files of this kind may be left from elsewhere, so the folder is compared with its state before
  // the pass instead of being expected empty.
  const std::set<std::string> before = TemporaryFiles();
  kxtest::CaptureDiagnostics();
  LoadPass(series);
  // The second state's failure writes an expected error, and this call takes the captured text so
  // that it does not stay pending. The text itself is not needed.
  kxtest::GetCapturedDiagnostics();
  EXPECT_TRUE(series.GetGsps(0)->IsLoad());
  EXPECT_FALSE(series.GetGsps(1)->IsLoad()) << "the server has no such file";
  const std::string requests = server.Requests();
  EXPECT_NE(requests.find("/objects/" + uid0 + "_PR.dic"), std::string::npos) << requests;
  // Both requests must have arrived. Otherwise the unloaded second state would not show how a
  // missing file on the server is handled.
  EXPECT_NE(requests.find("/objects/" + uid1 + "_PR.dic"), std::string::npos) << requests;
  EXPECT_EQ(TemporaryFiles(), before) << "the fetched files hold patient data: they are removed after loading";
}

TEST_F(PresentationSeriesTest, CadSensitivitiesAreClampedAndKeptInTheSettings) {
  // The values are written to the settings directly, and the constructor below has to read them.
  // The getters are static, so the values are shared by all CAD series.
  settings::Execute("UPDATE derniere_config SET masses_sensitivity = ?, micros_sensitivity = ?", {60, 45});
  CVARNSerieCAD series;
  EXPECT_EQ(CVARNSerieCAD::GetMassesSensitivity(), 60);
  EXPECT_EQ(CVARNSerieCAD::GetMicrosSensitivity(), 45);
  struct Case {
    // A value outside 0 to 100 becomes 100, also when it is too low: -5 gives 100, not 0. The
    // limits themselves are accepted, so 0 stays 0.
    int given, stored;
  } cases[] = {{150, 100}, {-5, 100}, {70, 70}, {0, 0}, {99, 99}};
  for (const Case& c : cases) {
    CVARNSerieCAD::SetMassesSensitivity(c.given);
    CVARNSerieCAD::SetMicrosSensitivity(c.given);
    EXPECT_EQ(CVARNSerieCAD::GetMassesSensitivity(), c.stored) << c.given;
    EXPECT_EQ(CVARNSerieCAD::GetMicrosSensitivity(), c.stored) << c.given;
    // Read back from the database, because the setters must store the corrected value and not the
    // one they were given.
    auto row = settings::FirstRow("SELECT masses_sensitivity, micros_sensitivity FROM derniere_config");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(settings::LeadingInt((*row)[0]), c.stored);
    EXPECT_EQ(settings::LeadingInt((*row)[1]), c.stored);
  }
  // The next series reads what was stored.
  CCadSensitivity::SetMassesSensitivity(100);
  CVARNSerieCAD again;
  EXPECT_EQ(CVARNSerieCAD::GetMassesSensitivity(), 99);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(PresentationSeriesTest, ACadReportShowsItsMarksOnTheMatchingImageWithTheirTooltip) {
  const std::string right = Sample(kRight), left = Sample(kLeft), elsewhere = Sample(kElsewhere);
  const std::string uidA = "1.2.826.0.1.3680043.9.7433.4.1", uidB = "1.2.826.0.1.3680043.9.7433.4.2";
  // Report A: a mass outlined on the right image (probability 87), an elliptic mass on it
  // (probability 20), a cluster of three microcalcifications (probability 40) and a mass on
  // the left image.
  Report(uidA,
         XmlFinding("F-01796", "Mass",
                    XmlProbability("87") + XmlOutline("POLYLINE", "10/10,30/10,30/24,10/24,10/10", kRightItem)) +
             XmlFinding("F-01796", "Mass", XmlProbability("20") + XmlOutline("ELLIPSE", "40/40,56/40,48/36,48/44", kRightItem)) +
             XmlFinding("F-01776", "Individual Calcification",
                        XmlProbability("40") + XmlOutline("POLYLINE", "20/45,24/50,16/52", kRightItem)) +
             XmlFinding("F-01796", "Mass", XmlProbability("60") + XmlOutline("POLYLINE", "5/5,9/5,9/9,5/5", kLeftItem)),
         "CAD results");
  // Report B: its mass's probability is written as a text, a content item of the wrong
  // type: it is read without it (the mark has no threshold, the report no probability).
  Report(uidB,
         XmlFinding("F-01796", "Mass",
                    XmlProbabilityAsText("55") + XmlOutline("POLYLINE", "34/12,50/12,50/28,34/28,34/12", kRightItem)),
         "");

  CVARNExamen study;
  auto* series = new CVARNSerieCAD();
  series->SetStudy(&study);
  study.AddPresentationSerie(series);
  UseObjectFolder(*series, 2);
  // The headings are bare numbers here, without the "PR" of presentation states, and no image is
  // named: which images a report belongs to is found in the report itself.
  ASSERT_TRUE(ReadLinkText(*series, m_files, "[0]\nUID=" + uidA + "\n[1]\nUID=" + uidB + "\n"));
  ASSERT_EQ(series->GetCadSRCount(), 2);
  EXPECT_TRUE(series->IsFullyLoaded()) << "complete as soon as it holds a report";
  LoadPass(*series);
  // Both reports load: a probability of the wrong type does not make report B fail.
  ASSERT_EQ(series->GetLoadedCount(), 2);

  CVARNDefaultSerie images(nsModality::MG);
  images.SetStudy(&study);
  auto image = Image(images, right);
  auto leftImage = Image(images, left);
  auto unrelated = Image(images, elsewhere);
  EXPECT_EQ(series->GetPresentationCount(*image), 2);
  // Report B has no finding on the left image and still counts for it, so the count does not go by
  // the marks.
  EXPECT_EQ(series->GetPresentationCount(*leftImage), 2);
  EXPECT_EQ(series->GetPresentationCount(*unrelated), 0);
  EXPECT_TRUE(image->HasPresentationOfKind(CImageInfoForPresentation::kKindHasCadReport)) << "the study knows";
  EXPECT_TRUE(series->CanPresent(1, *image));
  EXPECT_FALSE(series->CanPresent(2, *image));
  EXPECT_EQ(CVARNSerieCAD::GetLabel(*series->GetCadSR(0)), "Screening");
  // Report B was written with an empty description, and its UID serves as the label.
  EXPECT_EQ(CVARNSerieCAD::GetLabel(*series->GetCadSR(1)), uidB);

  image->ApplyPresentation(series, 0);
  auto* cad = dynamic_cast<CCadPresentation*>(image->GetPresentation().get());
  ASSERT_NE(cad, nullptr);
  EXPECT_TRUE(cad->IsOfKind(CImagePresentation::kKindCad));
  EXPECT_FALSE(cad->IsOfKind(CImagePresentation::kKindPresentationState));
  EXPECT_TRUE(cad->IsDisplayed());
  EXPECT_EQ(cad->m_masses.size(), 2u) << "the left image's mass is not on this image";
  EXPECT_EQ(cad->m_clusters.size(), 1u);
  // Each point of the cluster's outline is one microcalcification: 20/45, 24/50 and 16/52.
  EXPECT_EQ(cad->m_micros.size(), 3u);
  EXPECT_EQ(series->GetPresentationPosition(*image), 0);
  EXPECT_EQ(study.GetCadObjectPosition(*image), 0);
  ZRMFC_MenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_TRUE(study.AppendCadMenuItems(menu, *image));
  EXPECT_EQ(menu.GetMenuItemCount(), 2u);
  // Reports have their own range of identifiers, from 31211, apart from that of the presentation
  // states.
  EXPECT_TRUE(menu.GetMenuState(31211, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(menu.GetMenuState(31212, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(series->GetMenuEntryText(1, *series->GetCadSR(1)), "1: " + uidB);
  // Here the text is made by the series object, so the mark follows the series' state at the
  // moment of the call.
  series->SetState(1);
  EXPECT_EQ(series->GetMenuEntryText(0, *series->GetCadSR(0)), "0: Screening\t*NEW*");
  series->SetState(0);
  EXPECT_EQ(cad->GetManufacturer(), "Detection Systems");
  {
    // The program's "CAD" texts built into the presentation's own information manager: the
    // report's values at once, the counts when drawn; a second build replaces them.
    auto screen = std::make_shared<IIB::CImageInfoBuilder>();
    auto print = std::make_shared<IIB::CImageInfoBuilder>();
    ASSERT_TRUE(screen->Load(KX_SHIPPED_IMAGE_INFOS, "ImageInfos"));
    ASSERT_TRUE(print->Load(KX_SHIPPED_IMAGE_INFOS, "PrintInfos"));
    // The builders are shared by all images, so they are taken out again at the end of this block
    // and do not reach other tests.
    CViewerImageInfoFacade::SetBuilders(screen, print);
    // The second round would find each text twice if the earlier ones were not removed first.
    for (int build = 0; build < 2; ++build) {
      image->InitPresentationElements();
      std::vector<std::string> texts;
      std::vector<int> codes;
      GE_Container* infos = cad->GetInfoManager()->GetContainer();
      // Only texts with bit 4 set in their layers are collected, which leaves out the other texts
      // in the same container. The texts and the callback codes are collected in step.
      for (int i = 0; i < infos->GetElementsNumber(); ++i)
        if (auto* text = dynamic_cast<GE_StaticText*>(infos->GetElement(i)); text && (text->GetLayers() & 4)) {
          texts.push_back(text->GetText());
          codes.push_back(text->GetCBParam());
        }
      auto count = [&](const std::string& wanted) { return std::count(texts.begin(), texts.end(), wanted); };
      EXPECT_EQ(count("CAD : Detection Systems"), 1) << "build " << build;
      EXPECT_EQ(count(FormatDicomDate("20261217")), 1);
      ASSERT_EQ(cad->GetContentTime(), "101500");
      EXPECT_EQ(count("101500"), 1) << "the content time as the report holds it";
      EXPECT_EQ(count("Analysis Summary: " + cad->GetSummaryOfAnalyses()), 1);
      EXPECT_EQ(count("PID: P1"), 0) << "the report's patient is not the image's";
      // The codes are walked by counting up, so the enumeration has to stay without gaps between
      // these two. Their texts are filled in at drawing time, so the code is checked and not the
      // text.
      for (int code = CCadPresentation::INFO_MICROS_SENSITIVITY; code <= CCadPresentation::INFO_TOOLTIP; ++code)
        EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 1) << "callback " << code;
    }
    // The expected date above comes from this same function. If it returned an empty text, that
    // check would say nothing about the date.
    EXPECT_FALSE(FormatDicomDate("20261217").empty());
    // There is no month 13, and such a date gives an empty text instead of a wrong one.
    EXPECT_EQ(FormatDicomDate("2026-13-45"), "");
    CViewerImageInfoFacade::SetBuilders(nullptr, nullptr);
  }
  // Two reports for the image: the count message and "CAD 1".
  int messages = 0;
  GE_Container* container = cad->GetCadManager()->GetContainer();
  for (int i = 0; i < container->GetElementsNumber(); ++i)
    if (auto* message = dynamic_cast<Vwr_GE_CadMessage*>(container->GetElement(i))) {
      ++messages;
      EXPECT_TRUE(message->GetText() == "2 CADs are available, press F12 to switch between them" ||
                  message->GetText() == "CAD 1")
          << message->GetText();
    }
  // Each message must be one of the two texts above, and there must be two in all.
  EXPECT_EQ(messages, 2);

  // Overlay counts at masses sensitivity 70: the mass of threshold 20 is hidden, 87 shown.
  CVARNSerieCAD::SetMassesSensitivity(70);
  CVARNSerieCAD::SetMicrosSensitivity(50);
  std::string text;
  ASSERT_TRUE(cad->GetCadInfoText(CCadPresentation::INFO_MASSES, text));
  // Sensitivity 70 puts the limit at 30, so the mass of 20 drops out and the one of 87 stays: one
  // of two.
  EXPECT_EQ(text, "1/2 Masses");
  ASSERT_TRUE(cad->GetCadInfoText(CCadPresentation::INFO_MASSES_SENSITIVITY, text));
  EXPECT_EQ(text, "Se. 70%");
  ASSERT_TRUE(cad->GetCadInfoText(CCadPresentation::INFO_CLUSTERS, text));
  EXPECT_EQ(text, "0/1 Clusters") << "threshold 40 is below 100 - 50";
  ASSERT_TRUE(cad->GetCadInfoText(CCadPresentation::INFO_MICROS, text));
  // The microcalcifications go with their cluster: once it is hidden, none of its three counts as
  // shown.
  EXPECT_EQ(text, "0/3 Microcalcs.");
  // 22 is not one of the codes that this presentation answers, and the result says so.
  EXPECT_FALSE(cad->GetCadInfoText(22, text));

  // The marks over the image: a picture, with the mark under the mouse giving its tooltip.
  CVARNSerieCAD::SetMicrosSensitivity(100);
  viewertest::Rendering picture(*image, cad->GetParametresImage(), 256, 256,
                                {cad->GetAnnotationManager(), cad->GetMeasureManager(), cad->GetCadManager()});
  picture.canvas.Save("cad_marks_on_the_image");
  // The mass outline (image 10..30 x 10..24) in the mass colour, at 4 output pixels a pixel.
  int white = 0;
  // The upper side lies at image y = 10, so at output y = 40, and runs from x = 40 to 120. More
  // than half of these 80 pixels must be white, which leaves room for how the line is drawn.
  for (int x = 40; x < 120; ++x) white += picture.canvas.At(x, 40) == RGB(255, 255, 255) ? 1 : 0;
  EXPECT_GT(white, 40) << "the upper side of the mass outline";
  // Output point 80,60 is image point 20,15 at four pixels each, inside the outlined mass.
  POINT over{80, 60};
  cad->GetCadManager()->SetActiveElement(over);
  // Drawn again after the mark has become active, so that the second picture shows the tooltip.
  picture.Render();
  picture.canvas.Save("cad_marks_tooltip");
  ASSERT_TRUE(cad->GetCadInfoText(CCadPresentation::INFO_TOOLTIP, text));
  EXPECT_NE(text.find("Algorithm Name: BreastCheck"), std::string::npos) << text;
  EXPECT_NE(text.find("Probability Of Cancer: 87"), std::string::npos) << text;
  EXPECT_EQ(text.find("Concept Code"), std::string::npos) << "lines without a marker are left out: " << text;

  // The left image shows its own mass of the report, and nothing of the right image.
  leftImage->ApplyPresentation(series, 0);
  auto* onLeft = dynamic_cast<CCadPresentation*>(leftImage->GetPresentation().get());
  ASSERT_NE(onLeft, nullptr);
  EXPECT_EQ(onLeft->m_masses.size(), 1u);
  // Threshold 60 belongs to the fourth finding of report A, the only one placed on the left image.
  EXPECT_EQ(onLeft->m_masses[0]->GetThreshold(), 60);
  EXPECT_TRUE(onLeft->m_clusters.empty());
  EXPECT_TRUE(leftImage->HasPresentationOfKind(CImageInfoForPresentation::kKindHasCadReport));
  EXPECT_TRUE(unrelated->HasPresentationOfKind(CImageInfoForPresentation::kKindHasCadReport) == false);
  unrelated->ApplyPresentation(series, 0);
  EXPECT_EQ(unrelated->GetPresentation(), unrelated->GetDefaultPresentation()) << "no report for it: unchanged";

  // Report B on the same image: its mass has no threshold and is always shown.
  image->ApplyPresentation(series, 1);
  auto* plain = dynamic_cast<CCadPresentation*>(image->GetPresentation().get());
  ASSERT_NE(plain, nullptr);
  // The report as a whole is not flagged as displayed, yet its mass is visible: the two answers
  // are independent.
  EXPECT_FALSE(plain->IsDisplayed()) << "no probability was read";
  ASSERT_EQ(plain->m_masses.size(), 1u);
  // -1 stands for no threshold, and the sensitivity cannot hide such a mark.
  EXPECT_EQ(plain->m_masses[0]->GetThreshold(), -1);
  EXPECT_TRUE(plain->m_masses[0]->IsVisible());
  ASSERT_TRUE(plain->GetCadInfoText(CCadPresentation::INFO_MASSES, text));
  // Without thresholds there is no shown part to compare, so the text gives the total alone and
  // not "1/1".
  EXPECT_EQ(text, "1 Masses");
  ASSERT_TRUE(plain->GetCadInfoText(CCadPresentation::INFO_MASSES_SENSITIVITY, text));
  // The code is answered, with an empty text, because a sensitivity means nothing for this report.
  EXPECT_EQ(text, "");
  EXPECT_EQ(study.GetCadObjectPosition(*image), 1);
  // Chosen again: back to the default presentation.
  ASSERT_TRUE(study.ApplyCadObject(1, *image));
  EXPECT_EQ(image->GetPresentation(), image->GetDefaultPresentation());
  // The sensitivity is static and would stay at 70 for a test that does not use this fixture's
  // set-up.
  CVARNSerieCAD::SetMassesSensitivity(100);
}

TEST(CadPresentationTexts, TooltipLinesKeepTheMarkedOnesWithTheirMeanings) {
  // The first occurrence of each code is replaced, in the table's order.
  EXPECT_EQ(CCadPresentation::ReplaceCodeValues("111001: A 111001"), "Algorithm Name: A 111001");
  // Different codes in one text are each replaced: 111047 and F-01796 both get their meaning.
  EXPECT_EQ(CCadPresentation::ReplaceCodeValues("111047: 87 F-01796"), "Probability Of Cancer: 87 Mammography Breast Density");
  EXPECT_EQ(CCadPresentation::ReplaceCodeValues("nothing here"), "nothing here");
  // Without a report: no marks, empty texts, kind 6 only, a tooltip and no count message.
  boost::shared_ptr<CImagePresentation> base(new CDefaultImagePresentation());
  // Both the report and the image are null here, so the calls below have to manage without either.
  CCadPresentation empty(nullptr, base, nullptr);
  EXPECT_EQ(empty.GetManufacturer(), "");
  EXPECT_EQ(empty.GetSummaryOfAnalyses(), "");
  EXPECT_EQ(empty.GetCadManager()->GetElementsNumber(), 1);
  empty.ShowCadCount(0, 1);
  EXPECT_EQ(empty.GetCadManager()->GetElementsNumber(), 1) << "one report: no count message";
  EXPECT_TRUE(empty.IsOfKind(6));
  EXPECT_FALSE(empty.IsOfKind(4));
  // Four managers in all, two of which take measurements.
  EXPECT_EQ(empty.GetAllManagers().Size(), 4u);
  EXPECT_EQ(empty.GetMeasureManagers().Size(), 2u);
  EXPECT_FALSE(empty.AddCircle(nullptr));
  EXPECT_FALSE(empty.AddEllipse(nullptr));
  EXPECT_FALSE(empty.AddSpline(new GE_Polygon(nullptr)));
  std::string text;
  ASSERT_TRUE(empty.GetCadInfoText(CCadPresentation::INFO_MICROS, text));
  // With no cluster there is no threshold either, so the count stands alone, without a shown part
  // before it.
  EXPECT_EQ(text, "0 Microcalcs.") << "no cluster: the line is shown";
}

}  // namespace
