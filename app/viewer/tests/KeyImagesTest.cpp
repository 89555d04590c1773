// Key images over a study of real images (pydicom's CT_small and MR_small, given their
// own UIDs by dcmodify): the marks and the queries over them, the key object selection
// document made from marked images of two series (checked by dciodvfy, read back by
// dsrdump), and its upload to a local HTTP server that takes it or refuses it: the
// temporary file is gone either way.
#include <testsupport/ViewerFixture.h>

#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/FileUpload.h>
#include <viewer/KeyImages.h>
#include <viewer/ViewerContext.h>

#include <corekit/nsModality.h>
#include <imagebank/CVARNKO.h>
#include <testsupport/HttpServer.h>
#include <testsupport/ImageEnvironment.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <win32/files.h>
#include <win32/systime.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// GoogleTest takes ownership of the environment and deletes it, hence the bare new. The variable
// is there so that the call runs during static initialisation, before the tests start.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

// Every copy made by AddSeries gets this one study UID, so the series of a test belong together
// although each has its own series UID.
const std::string kStudyUid = "1.2.826.0.1.3680043.9.7433.2.1";

// One line per complaint of dciodvfy, and an empty string when there is none. Comparing with ""
// therefore prints the complaints themselves when a test fails.
std::string IodErrors(const std::string& path) {
  std::string errors;
  for (const std::string& line : kxtest::DciodvfyErrors(path)) errors += line + "\n";
  return errors;
}

// The search resumes one character after the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa". For a label such as "IMAGE:", which cannot overlap itself, this is the
// plain number of occurrences.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// GoogleTest builds a new fixture for each test, so the study, its marks and the recorded dialog
// state start afresh. The key object switch is set through a free function and outlives the
// fixture, so SetUp and TearDown have to handle it.
class KeyImagesTest : public ViewerTest {
 protected:
  // GTEST_SKIP returns from here and the test body is not run, but TearDown still is. It must
  // therefore work when the switch was never turned on.
  void SetUp() override {
    ViewerTest::SetUp();
    if (!kxtest::OnPath("dsrdump") || !kxtest::OnPath("dciodvfy")) GTEST_SKIP() << "DCMTK or dicom3tools missing";
    viewer::SetKeyObjectSwitch(true);
  }
  // Puts the switch back to off for whatever test runs next in this process. The study goes before
  // the base class takes down what it set up.
  void TearDown() override {
    viewer::SetKeyObjectSwitch(false);
    delete study;
    ViewerTest::TearDown();
  }

  // A series of count copies of the sample under its own Series Instance UID, loaded, of
  // the source kind given; added to the study.
  CVARNSerie* AddSeries(int number, int count, int kind, const std::string& sample = "CT_small.dcm") {
    // While its images are loaded from disk the series counts as a single-file one; the kind asked
    // for is set only after the loop. That way a server or CD series can be had with neither a
    // server nor a disc.
    auto* series = new CVARNDefaultSerie(nsModality::CT);
    series->SetSourceKind(viewer::KIND_SINGLE_FILE);
    const std::string bytes = kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/" + sample);
    for (int i = 0; i < count; ++i) {
      // Each copy is written first and then changed in place by dcmodify: -nb leaves no backup
      // file, -m changes a value and -i inserts one. AddSeries(2, 2, ...) at i = 1 gives s2_1.dcm,
      // an instance UID ending in .4.2.1 and instance number 2, as the numbers start at 1 while i
      // starts at 0.
      const std::string path = m_files.Write("s" + std::to_string(number) + "_" + std::to_string(i) + ".dcm", bytes);
      EXPECT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0008,0018)=" + InstanceUid(number, i), "-m",
                                    "(0020,000E)=" + SeriesUid(number), "-m", "(0020,000D)=" + kStudyUid, "-m",
                                    "(0020,0013)=" + std::to_string(i + 1), "-i", "(0008,0050)=ACC42", path}),
                0);
      auto* image = new CViewerImage(series);
      // EXPECT rather than ASSERT throughout this method: a fatal assertion returns without a
      // value, which does not compile in a function returning a pointer.
      EXPECT_TRUE(image->SetLocalFile(path, i));
      series->InsertImage(image);
      EXPECT_TRUE(series->LoadImage(image, viewer::FORMAT_OWN));
      EXPECT_TRUE(image->IsAvailable());
    }
    series->SetSourceKind(kind);
    // Counted into the study at the next index, as the study readers do.
    series->SetSeriesIndex(study->GetSerieListCount());
    study->AddSerie(series, nsModality::CT);
    study->SetSeriesCount(study->GetSerieListCount());
    return series;
  }
  // The tests look for these UIDs as plain substrings, so series numbers should stay below 10: the
  // UID of series 1 is also the beginning of that of series 10.
  static std::string SeriesUid(int number) { return "1.2.826.0.1.3680043.9.7433.3." + std::to_string(number); }
  // The same limit holds for the image index: instance 1 of a series would also be found inside
  // instance 10.
  static std::string InstanceUid(int number, int i) {
    return "1.2.826.0.1.3680043.9.7433.4." + std::to_string(number) + "." + std::to_string(i);
  }

  // The dialog as the user fills it.
  viewer::KeyObjectDialog Dialog(bool accept = true) {
    // The lambda keeps a pointer to the fixture and writes its fields, so it must not be called
    // after the test has ended. It takes over the preselected title, so the index given to
    // CreateKeySeries is the one that ends up in the document.
    return [this, accept](int preselected, viewer::KeyObjectChoice& choice) {
      // Recorded before the accept check, so a cancelled dialog counts as shown too. Nothing sets
      // it back to false: a test that expects no dialog has to check that before the first call
      // that shows one.
      dialogShown = true;
      preselectedIndex = preselected;
      if (!accept) return false;
      choice.titleIndex = preselected;
      choice.author = "Dr Kx";
      choice.description = "Two key images";
      return true;
    };
  }

  // File names are appended directly to the result, which relies on GetTempPathA ending the folder
  // with a separator.
  static std::string PrivateTempFolder() {
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    return folder;
  }

  CVARNExamen* study = new CVARNExamen();
  bool dialogShown = false;
  // Starts at -1, a value no test passes as a title, so a dialog that never ran cannot look like
  // one opened with title 0.
  int preselectedIndex = -1;
};

TEST_F(KeyImagesTest, TitlesOfTheList) {
  // Both ends of the list and one step beyond each: valid indexes run from 0 to 10, and anything
  // outside falls back to the first title. The code cannot be computed from the index, since 9
  // gives 113009 but 10 gives 113037.
  struct Case {
    int index;
    const char* code;
    const char* meaning;
  } cases[] = {{0, "113000", "Of Interest"},
               {1, "113001", "Rejected for Quality Reasons"},
               {9, "113009", "For Research"},
               {10, "113037", "Rejected for Patient Safety Reasons"},
               {-1, "113000", "Of Interest"},
               {11, "113000", "Of Interest"}};
  for (const Case& c : cases) {
    const viewer::KeyObjectTitle title = viewer::GetKeyObjectTitle(c.index);
    EXPECT_EQ(title.codeValue, c.code) << c.index;
    EXPECT_EQ(title.codingScheme, "DCM");
    EXPECT_EQ(title.codeMeaning, c.meaning);
  }
}

TEST_F(KeyImagesTest, MarksAndTheQueriesOverThem) {
  CVARNSerie* first = AddSeries(1, 3, viewer::KIND_SERVER);
  CVARNSerie* second = AddSeries(2, 2, viewer::KIND_SERVER);
  // Positions count from 0, so a is the middle image of the first series, with unmarked neighbours
  // on both sides, and b is the first of the second series.
  CViewerImage* a = first->GetImageAt(1);
  CViewerImage* b = second->GetImageAt(0);

  EXPECT_EQ(viewer::FindFirstMarkedImage(study), nullptr);
  // Marking the same image twice leaves it unmarked.
  EXPECT_TRUE(viewer::ToggleKeyImageMark(a));
  EXPECT_TRUE(viewer::ToggleKeyImageMark(a));
  EXPECT_FALSE(a->IsKeyImageMarked());
  // An image that belongs to no series cannot be marked, and the toggle says so by returning
  // false.
  CViewerImage orphan(nullptr);
  EXPECT_FALSE(viewer::ToggleKeyImageMark(&orphan));

  // b is marked before a on purpose: the order of marking and the order of the series then differ,
  // and the results below can only come from walking the series.
  viewer::ToggleKeyImageMark(b);
  viewer::ToggleKeyImageMark(a);
  EXPECT_EQ(viewer::FindFirstMarkedImage(study), a) << "series order first";
  std::vector<CViewerImage*> marked;
  EXPECT_TRUE(viewer::CollectMarkedImages(study, marked));
  EXPECT_EQ(marked, (std::vector<CViewerImage*>{a, b}));
  std::vector<CViewerImage*> ofSecond;
  EXPECT_TRUE(viewer::CollectSerieMarkedImages(study, 1, ofSecond));
  EXPECT_EQ(ofSecond, (std::vector<CViewerImage*>{b}));
  std::vector<CViewerImage*> none;
  // The study has two series here, so index 7 lies past the end: the query returns false.
  EXPECT_FALSE(viewer::CollectSerieMarkedImages(study, 7, none));

  // A marked image being reloaded does not count.
  a->SetLoaded(false);
  EXPECT_EQ(viewer::FindFirstMarkedImage(study), b);
  // Only the loaded state is restored, the image is not marked again. The checks below still find
  // it, so the mark itself outlasts a reload.
  a->SetLoaded(true);

  // Server series only: nothing outside; a CD series with a mark after them: outside.
  EXPECT_FALSE(viewer::HasMarkedImageOutsideServer(study));
  CVARNSerie* cd = AddSeries(3, 1, viewer::KIND_CD);
  EXPECT_FALSE(viewer::HasMarkedImageOutsideServer(study));
  viewer::ToggleKeyImageMark(cd->GetImageAt(0));
  // The first marked image is still a, on the server, so the query has to go on past it to reach
  // the CD image.
  EXPECT_TRUE(viewer::HasMarkedImageOutsideServer(study));

  // Shown images: exactly one marked gives it, two give none.
  EXPECT_EQ(viewer::FindSingleKeyImage({first->GetImageAt(0), a, first->GetImageAt(2)}), a);
  EXPECT_EQ(viewer::FindSingleKeyImage({a, b}), nullptr);
  EXPECT_EQ(viewer::FindSingleKeyImage({first->GetImageAt(0)}), nullptr);
  // A marked image being reloaded does not count among the shown ones either.
  b->SetLoaded(false);
  // Two marked images gave no result above; with b not loaded only a is left, and the answer is
  // single again.
  EXPECT_EQ(viewer::FindSingleKeyImage({a, b}), a);
  b->SetLoaded(true);

  viewer::ClearKeyImageMarks(study);
  EXPECT_EQ(viewer::FindFirstMarkedImage(study), nullptr);
}

// Marked images of two server series: two evidence items and the four references; the
// document passes dciodvfy and reads back with dsrdump.
TEST_F(KeyImagesTest, DocumentOfMarkedImagesInTwoSeries) {
  CVARNSerie* first = AddSeries(1, 3, viewer::KIND_SERVER);
  CVARNSerie* second = AddSeries(2, 3, viewer::KIND_SERVER);
  // Three of the six images are marked, and in the first series the middle one is left out, so
  // that the test can also show that an unmarked neighbour is not referenced.
  for (CViewerImage* image : {first->GetImageAt(0), first->GetImageAt(2), second->GetImageAt(1)})
    viewer::ToggleKeyImageMark(image);

  viewer::KeyObjectChoice choice;
  // Index 4 stands for code 113004, "For Teaching"; both the code and its meaning are looked for
  // below.
  choice.titleIndex = 4;
  choice.author = "Dr Kx";
  choice.description = "Teaching file";
  CVARNKO document;
  ASSERT_TRUE(viewer::FillKeyObjectDocument(study, choice, document));
  const std::string path = m_files.File("ko.dcm");
  ASSERT_TRUE(document.o_vSaveDatasetIntoFile(path.c_str()));
  EXPECT_EQ(IodErrors(path), "");

  std::string dump;
  ASSERT_EQ(kxtest::RunProgram({"dsrdump", "+Pc", path}, &dump, true), 0) << dump;
  EXPECT_NE(dump.find("Key Object Selection"), std::string::npos) << dump;
  EXPECT_NE(dump.find("For Teaching"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Teaching file"), std::string::npos);
  EXPECT_NE(dump.find("Dr Kx"), std::string::npos);
  // dsrdump prints one such label per referenced image, hence three for the three marks.
  EXPECT_EQ(Count(dump, "IMAGE:"), 3u) << dump;

  std::string attributes;
  // +P limits the dump to the tags named, including those inside sequences. Values come in square
  // brackets, so "[113004]" and "[2010]" match a whole value and not a stretch of digits within
  // some UID.
  ASSERT_EQ(kxtest::RunProgram({"dcmdump", "+P", "0008,0100", "+P", "0040,db00", "+P", "0040,a375", "+P", "0020,000e", "+P", "0008,1155", "+P",
                                "0010,0010", "+P", "0008,0050", "+P", "0020,000d", path},
                               &attributes, true),
            0);
  EXPECT_NE(attributes.find(SeriesUid(1)), std::string::npos) << attributes;
  EXPECT_NE(attributes.find(SeriesUid(2)), std::string::npos) << attributes;
  EXPECT_NE(attributes.find(kStudyUid), std::string::npos);
  EXPECT_NE(attributes.find("[113004]"), std::string::npos) << attributes;
  EXPECT_NE(attributes.find("[2010]"), std::string::npos) << attributes;
  EXPECT_NE(attributes.find("ACC42"), std::string::npos);
  // Patient name and accession number are not part of the choice: they have to come from the
  // marked images.
  EXPECT_NE(attributes.find("CompressedSamples^CT1"), std::string::npos) << attributes;
  for (const std::string& uid : {InstanceUid(1, 0), InstanceUid(1, 2), InstanceUid(2, 1)})
    EXPECT_NE(attributes.find(uid), std::string::npos) << uid;
  // This image lies between two referenced ones of the same series: the document lists marked
  // images, not whole series.
  EXPECT_EQ(attributes.find(InstanceUid(1, 1)), std::string::npos);
}

// The dialog left with no author and no description: the document has neither item (an
// empty person name or text is not valid) and passes dciodvfy.
TEST_F(KeyImagesTest, ADocumentWithoutAuthorOrDescriptionIsValid) {
  CVARNSerie* series = AddSeries(1, 2, viewer::KIND_SERVER);
  viewer::ToggleKeyImageMark(series->GetImageAt(1));
  viewer::KeyObjectChoice choice;
  choice.titleIndex = 1;
  CVARNKO document;
  ASSERT_TRUE(viewer::FillKeyObjectDocument(study, choice, document));
  const std::string path = m_files.File("ko_empty.dcm");
  ASSERT_TRUE(document.o_vSaveDatasetIntoFile(path.c_str()));
  EXPECT_EQ(IodErrors(path), "");
  std::string dump;
  ASSERT_EQ(kxtest::RunProgram({"dsrdump", "+Pc", path}, &dump, true), 0) << dump;
  EXPECT_NE(dump.find("Rejected for Quality Reasons"), std::string::npos) << dump;
  // The labels themselves must be missing, which tells an omitted item from one written with an
  // empty value.
  EXPECT_EQ(dump.find("Person Observer Name"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Key Object Description"), std::string::npos) << dump;
  EXPECT_EQ(Count(dump, "IMAGE:"), 1u) << dump;
}

// The whole flow against a local server: the file is posted with the program's identity,
// then deleted; a refusal is reported and the file is deleted as well.
TEST_F(KeyImagesTest, UploadTakenOrRefusedLeavesNoFileBehind) {
  CVARNSerie* first = AddSeries(1, 2, viewer::KIND_SERVER);
  CVARNSerie* second = AddSeries(2, 2, viewer::KIND_SERVER);
  viewer::ToggleKeyImageMark(first->GetImageAt(1));
  viewer::ToggleKeyImageMark(second->GetImageAt(0));

  kxtest::TempDir serverDir{"kx-viewer-upload"};
  kxtest::HttpServer::Answer taken;
  taken.body = "OK";
  kxtest::HttpServer server({{viewer::kUploadPage, taken}}, serverDir.Path());
  ASSERT_TRUE(server.Started());
  viewer::CViewerContext::Get().SetCurrentServer("127.0.0.1:" + std::to_string(server.Port()), false);

  // Runs the whole flow in one call: checks, dialog, document, temporary file, upload and
  // deletion. The report keeps the path after the file is gone, which is what allows the checks
  // below.
  const viewer::KeyObjectReport report = viewer::CreateKeySeries(study, 10, Dialog());
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(preselectedIndex, 10);
  EXPECT_EQ(report.outcome, viewer::KeyObjectOutcome::Uploaded) << report.error;
  // rfind with position 0 only tries the very beginning, so this is a "starts with" test; the file
  // name is checked the same way on the next line.
  EXPECT_EQ(report.path.rfind(PrivateTempFolder(), 0), 0u) << report.path;
  EXPECT_NE(fs::path(report.path).filename().string().rfind("VARNKeyObject", 0), std::string::npos);
  EXPECT_FALSE(fs::exists(report.path));
  EXPECT_TRUE(Messages().empty());

  const std::vector<std::string> bodies = server.PostedBodies();
  // Fatal, because the lines below index the first body.
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NE(bodies[0].find("filename=\"" + fs::path(report.path).filename().string() + "\""), std::string::npos);
  // The temporary file no longer exists, so the document is checked from the bytes the server
  // received, cut out of the "file" field of the multipart body.
  const std::string posted = m_files.Write("posted.dcm", kxtest::MultipartField(bodies[0], "file"));
  EXPECT_EQ(IodErrors(posted), "");
  std::string dump;
  ASSERT_EQ(kxtest::RunProgram({"dsrdump", posted}, &dump, true), 0) << dump;
  EXPECT_NE(dump.find("Rejected for Patient Safety Reasons"), std::string::npos) << dump;
  EXPECT_EQ(Count(dump, "IMAGE:"), 2u) << dump;

  // The server refuses: the user is told, the file is gone all the same.
  kxtest::TempDir refusingDir{"kx-viewer-upload-refused"};
  kxtest::HttpServer::Answer refused;
  refused.status = 500;
  kxtest::HttpServer refusing({{viewer::kUploadPage, refused}}, refusingDir.Path());
  ASSERT_TRUE(refusing.Started());
  viewer::CViewerContext::Get().SetCurrentServer("127.0.0.1:" + std::to_string(refusing.Port()), false);
  // The marks are still in place after the first upload, so the same study can be sent again
  // without marking anything.
  const viewer::KeyObjectReport failed = viewer::CreateKeySeries(study, 0, Dialog());
  EXPECT_EQ(failed.outcome, viewer::KeyObjectOutcome::UploadFailed);
  EXPECT_FALSE(failed.error.empty());
  EXPECT_FALSE(fs::exists(failed.path));
  // The refusal is the answer to a complete request: the body did arrive, and only the status 500
  // makes it a failure.
  EXPECT_EQ(refusing.PostedBodies().size(), 1u);
  // Messages pile up over the test. The successful upload added none, so the single one here
  // belongs to the refusal.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("could not be sent"), std::string::npos) << Messages()[0];

  // No server listening: the same.
  viewer::CViewerContext::Get().SetCurrentServer("127.0.0.1:1", false);
  const viewer::KeyObjectReport unreachable = viewer::CreateKeySeries(study, 0, Dialog());
  EXPECT_EQ(unreachable.outcome, viewer::KeyObjectOutcome::UploadFailed);
  EXPECT_FALSE(fs::exists(unreachable.path));
}

// A file already standing under the name a document would take (left by anyone) is
// neither used nor overwritten: each document's file is created anew.
TEST_F(KeyImagesTest, DocumentsOfTheSameSecondGetFilesOfTheirOwn) {
  CVARNSerie* series = AddSeries(1, 1, viewer::KIND_SERVER);
  viewer::ToggleKeyImageMark(series->GetImageAt(0));
  kxtest::TempDir serverDir{"kx-viewer-upload-twice"};
  kxtest::HttpServer::Answer taken;
  kxtest::HttpServer server({{viewer::kUploadPage, taken}}, serverDir.Path());
  ASSERT_TRUE(server.Started());
  viewer::CViewerContext::Get().SetCurrentServer("127.0.0.1:" + std::to_string(server.Port()), false);
  std::tm now{};
  KxLocalTime(std::time(nullptr), now);
  std::vector<std::string> squatters;
  for (int s = 0; s < 3; ++s) {
    // The parts of the time are joined without leading zeros: at 9:05:07 the names are
    // VARNKeyObject957.dic, 958 and 959. Three seconds in a row are occupied because the clock may
    // move on before the documents are made.
    const std::string name = PrivateTempFolder() + "VARNKeyObject" + std::to_string(now.tm_hour) +
                             std::to_string(now.tm_min) + std::to_string(now.tm_sec + s) + ".dic";
    // A file that already exists is left alone and not listed, so the clean-up at the end removes
    // only what this test created.
    if (!fs::exists(name)) {
      std::ofstream(name) << "someone else's";
      squatters.push_back(name);
    }
  }
  const viewer::KeyObjectReport first = viewer::CreateKeySeries(study, 0, Dialog());
  const viewer::KeyObjectReport second = viewer::CreateKeySeries(study, 0, Dialog());
  EXPECT_EQ(first.outcome, viewer::KeyObjectOutcome::Uploaded) << first.error;
  EXPECT_EQ(second.outcome, viewer::KeyObjectOutcome::Uploaded) << second.error;
  for (const std::string& name : squatters) {
    EXPECT_NE(first.path, name);
    EXPECT_NE(second.path, name);
    // The content is compared as well as the path: a different path in the report would not show
    // that the file had been left untouched.
    EXPECT_EQ(kxtest::TempDir::Read(name), "someone else's");
    fs::remove(name);
  }
  EXPECT_EQ(server.PostedBodies().size(), 2u);
}

// The checks before the document: switch off, no mark, marks outside the server, the
// dialog cancelled. Nothing is posted or written.
TEST_F(KeyImagesTest, FlowStopsBeforeTheDocument) {
  CVARNSerie* server = AddSeries(1, 1, viewer::KIND_SERVER);
  CVARNSerie* cd = AddSeries(2, 1, viewer::KIND_CD);

  viewer::SetKeyObjectSwitch(false);
  // An image is marked, so the switch is the only thing that can stop the flow. It stops without a
  // message, unlike the two cases that follow.
  viewer::ToggleKeyImageMark(server->GetImageAt(0));
  EXPECT_EQ(viewer::CreateKeySeries(study, 0, Dialog()).outcome, viewer::KeyObjectOutcome::SwitchOff);
  EXPECT_FALSE(dialogShown);
  EXPECT_TRUE(Messages().empty());
  viewer::SetKeyObjectSwitch(true);

  viewer::ClearKeyImageMarks(study);
  EXPECT_EQ(viewer::CreateKeySeries(study, 0, Dialog()).outcome, viewer::KeyObjectOutcome::NoMarkedImage);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "You first have to select images in order to create key images");

  viewer::ToggleKeyImageMark(server->GetImageAt(0));
  // One CD image beside a server image is enough to refuse the whole selection.
  viewer::ToggleKeyImageMark(cd->GetImageAt(0));
  EXPECT_EQ(viewer::CreateKeySeries(study, 0, Dialog()).outcome, viewer::KeyObjectOutcome::MarkedOutsideServer);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1],
            "You have selected images stored on the CDROM - you cannot create a key series with these key images.");
  // Three calls have been stopped by now and none of them reached the dialog.
  EXPECT_FALSE(dialogShown);

  // Toggling again removes the CD mark, leaving just the server image, so the next call gets as
  // far as the dialog.
  viewer::ToggleKeyImageMark(cd->GetImageAt(0));
  const viewer::KeyObjectReport cancelled = viewer::CreateKeySeries(study, 1, Dialog(false));
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(preselectedIndex, 1);
  EXPECT_EQ(cancelled.outcome, viewer::KeyObjectOutcome::Cancelled);
  // An empty path means that no file had been created when the user cancelled.
  EXPECT_TRUE(cancelled.path.empty());
}

}  // namespace

namespace {

// The upload layer alone: over HTTPS to a server that asks for its stored login; the same
// login never goes over plain HTTP to it; a missing file or no server sends nothing.
TEST_F(KeyImagesTest, UploadSendsTheStoredLoginOnlyOverHttps) {
  const std::string cert = m_files.File("cert.pem"), key = m_files.File("key.pem");
  ASSERT_TRUE(kxtest::MakeSelfSignedCertificate(cert, key));
  // OpenSSL takes its default trusted certificates from the file this variable names. Without it
  // the self-signed certificate would be rejected and no request would get through.
  setenv("SSL_CERT_FILE", cert.c_str(), 1);
  const std::string file = m_files.Write("upload.dic", "DICM payload");
  kxtest::HttpServer::Answer guarded;
  guarded.basicAuth = "reader:s3cret";
  kxtest::TempDir secureDir{"kx-viewer-upload-tls"};
  kxtest::HttpServer secure({{viewer::kUploadPage, guarded}}, secureDir.Path(), cert, key);
  ASSERT_TRUE(secure.Started());
  const std::string secureAddress = "localhost:" + std::to_string(secure.Port());
  // The login is stored under the address, port included, so the upload below is given the very
  // same string.
  AddServer(secureAddress, "HTTP/HTTPS", 2, "reader", "s3cret", true);
  const std::string folder = fs::path(file).parent_path().string();
  viewer::UploadResult result = viewer::PostFileToServer("Kx/4.0 (Linux)", folder, "upload.dic", secureAddress, true, 0, "");
  EXPECT_TRUE(result.posted) << result.error;
  EXPECT_EQ(result.status, 200);
  // The server records the body of the refused request too. The whole file is therefore sent
  // twice, and index 1 is the request that carried the login.
  ASSERT_EQ(secure.PostedBodies().size(), 2u) << "a first request without the login, then with it";
  EXPECT_NE(secure.PostedBodies()[1].find("DICM payload"), std::string::npos);
  EXPECT_NE(secure.PostedBodies()[1].find("name=\"destination\"\r\n\r\n0\r\n"), std::string::npos);
  // Taken back so that later connections in this process do not go on trusting this test's
  // certificate.
  unsetenv("SSL_CERT_FILE");

  kxtest::TempDir plainDir{"kx-viewer-upload-plain"};
  // Made without certificate and key, this server speaks plain HTTP but asks for the same login.
  kxtest::HttpServer plain({{viewer::kUploadPage, guarded}}, plainDir.Path());
  ASSERT_TRUE(plain.Started());
  const std::string plainAddress = "127.0.0.1:" + std::to_string(plain.Port());
  AddServer(plainAddress, "HTTP/HTTPS", 2, "reader", "s3cret", true);
  result = viewer::PostFileToServer("Kx/4.0 (Linux)", folder, "upload.dic", plainAddress, false, 0, "");
  EXPECT_FALSE(result.posted);
  // The login is stored for this address as well, yet the 401 is final: no second request follows
  // it.
  EXPECT_EQ(result.status, 401);
  EXPECT_FALSE(result.error.empty());

  result = viewer::PostFileToServer("Kx/4.0 (Linux)", folder, "missing.dic", plainAddress, false, 0, "");
  EXPECT_FALSE(result.posted);
  // Status 0 means that no answer was received, as opposed to the 401 above.
  EXPECT_EQ(result.status, 0);
  result = viewer::PostFileToServer("Kx/4.0 (Linux)", folder, "upload.dic", "", false, 0, "");
  EXPECT_FALSE(result.posted);
  // Only the refused upload reached the server; neither the missing file nor the empty address
  // added a request.
  EXPECT_EQ(plain.PostedBodies().size(), 1u);
}

}  // namespace
