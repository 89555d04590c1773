/*
 * Checks the link file tree as a whole, from a text on disk down to images loaded over HTTP and
 * HTTPS. Three helpers write study files, series lines and image lists with known numbers, and
 * local servers answer the requests that large series make. The fixture points TMPDIR at a folder
 * of its own before anything is read, so a test can list the temporary files left behind. Later
 * tests feed broken files, huge counts and randomly damaged copies, and expect either a complete
 * tree or a message.
 */
#include <studylink/LF_Tree.h>
#include <testsupport/Diagnostics.h>
#include <testsupport/HttpServer.h>
#include <win32/cnumbers.h>
#include <testsupport/Process.h>
#include <win32/files.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A study link file with one patient, one study and the given series lines.
std::string StudyFile(const std::string& serverName, const std::string& seriesLines, unsigned int seriesCount) {
  // [GENERAL] stands before [STUDY], so reading the patient has to go back to the top of the file.
  // PB and Clef are placed where the patient's run and the server's run end, and the key holds a
  // blank and an ampersand so that it must be encoded in an address.
  return "[GENERAL]\nPN=DOE^JANE\nPS=F\nPB=19700101\nSN=" + serverName +
         "\nRS=/kolt4/src\nSP=\\P1\\\nLocalPatientsFolder=/data/\nUNCPatientsFolder=\\\\nas\\pat\nCU=42\n"
         "Clef=a b&c\nLG=FR\n"
         "[STUDY]\nCOUNT=1\nPN=DOE^JANE\nPB=19700101\n"
         "[STUDY0]\nSTUDY=17\nStudyInstanceUID=1.2.3\nDesc=THORAX\nDE=2024-01-31 10:00\nCTI=5\nNbSe=" +
         std::to_string(seriesCount) + "\n" + seriesLines;
}

// The arguments come as native, DICOM, wavelet, while the lines are written DICOM, native,
// wavelet. WAVELET must stay last because it ends the run of a series. For j = 1 the server number
// is 31 and the series number 3.
std::string SeriesLines(unsigned int j, unsigned int images, const char* natif, const char* dicom, const char* wavelet,
                        unsigned int serverNumber = 30) {
  std::string s = std::to_string(j);
  return "N" + s + "=" + std::to_string(serverNumber + j) + "\nDesc" + s + "=SERIES " + s + "\nMod" + s +
         "=CT\nSN" + s + "=" + std::to_string(j + 2) + "\nNbIm" + s + "=" + std::to_string(images) + "\nDICOM" +
         s + "=" + dicom + "\nDICOM NATIF" + s + "=" + natif + "\nWAVELET" + s + "=" + wavelet + "\n";
}

// Image k lies at height k * 2.5, so image 3 is at 7.5. There is no ST line, which leaves the
// slice thickness at its default. With badPosition, image 0 gets two numbers where three are
// needed.
std::string ImageList(unsigned int count, bool badPosition = false) {
  std::string text = "[GENERAL]\nSN=host\nSP=\\P1\\S30\\\nUNCPatientsFolder=\\\\nas\\pat\nCU=42\nClef=k\n";
  for (unsigned int k = 0; k < count; ++k) {
    text += "[" + std::to_string(k) + "]\nUID=img" + std::to_string(k) + "\nWi=512\nHe=256\nFrm=1\nSIco=3\nFRUID=9.9\n";
    text += (badPosition && k == 0) ? "IPP=1.5\\2\n" : "IPP=-120.5\\10\\" + KxFormatC("%g", k * 2.5) + "\n";
    text += "IOP=1\\0\\0\\0\\1\\0\nPSX=0.75\nPSY=0.5\n";
  }
  return text;
}

// Each test gets its own temporary folder, and the private temporary folder of the
// readers below it, so that what they leave there can be seen.
class LinkTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp) savedTmp = tmp;
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/linktree-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // Has to be set before the temporary path is asked for, so that privateTemp lies below this
    // test's folder. The old value was saved above, because the environment belongs to the whole
    // process and later tests use it too.
    setenv("TMPDIR", folder.c_str(), 1);
    char buffer[MAX_PATH];
    ASSERT_NE(GetTempPathA(sizeof buffer, buffer), 0u);
    ASSERT_TRUE(KxToPosixPath(buffer, privateTemp));
  }
  void TearDown() override {
    if (savedTmp.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", savedTmp.c_str(), 1);
    fs::remove_all(folder);
  }
  // The order of a directory listing is unspecified, so the tests compare lists of at most one
  // name, or just the number of files.
  std::vector<std::string> PrivateTempFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(privateTemp)) names.push_back(entry.path().filename().string());
    return names;
  }
  std::string savedTmp, privateTemp;
  std::string Write(const std::string& text) {
    std::string path = folder + "/study.lnk";
    // The temporary stream closes at the end of the statement, so the text is complete on disk
    // when the path is returned. A second call overwrites the first file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string folder;
};

// Nine images stay below the limit of 10, so no server is needed and "host" is never contacted.
// The second series offers DICOM and wavelet and must take DICOM.
TEST_F(LinkTree, SmallSeriesNeedNoImageList) {
  LF_Manager* root = new LF_Manager(nullptr);
  std::string lines = SeriesLines(0, 9, "1", "0", "0") + SeriesLines(1, 3, "0", "1", "1") +
                      SeriesLines(2, 3, "0", "0", "0");  // the third has no usable form
  ASSERT_TRUE(root->ReadLinkFile(Write(StudyFile("host", lines, 3))));
  auto* patient = dynamic_cast<LF_PatientData*>(root->GetPatientData(0));
  ASSERT_NE(patient, nullptr);
  EXPECT_EQ(patient->GetPatientName(), "DOE^JANE");
  EXPECT_EQ(patient->GetPatientSex(), "F");
  auto* study = dynamic_cast<LF_StudyData*>(root->GetStudyData(0, 0));
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->GetStudyNumber(), 17u);
  EXPECT_EQ(study->GetSecondStudyNumber(), 5u);
  EXPECT_EQ(study->GetStudyDate(), "2024-01-31");
  EXPECT_EQ(study->GetServeurInfos().GetUserID(), 42u);
  EXPECT_EQ(study->GetServeurInfos().GetSessionKey(), "a b&c");
  // Three series were announced, but the one with no usable form was dropped without failing the
  // study.
  ASSERT_EQ(study->GetCount(), 2u);
  auto* first = dynamic_cast<LF_SeriesData*>(study->GetData(0u));
  auto* second = dynamic_cast<LF_SeriesData*>(study->GetData(1u));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetObjectType(), LO_TYPE_NATIVE_DICOM);
  EXPECT_EQ(second->GetObjectType(), LO_TYPE_DICOM);
  EXPECT_EQ(first->GetCount(), 0u);  // 9 images: no list fetched, no children
  EXPECT_EQ(first->GetSeriesDescription(), "SERIES 0");
  EXPECT_EQ(first->GetModality(), nsModality::CT);
  EXPECT_EQ(second->GetSeriesNumber(), 3u);
  // The kept series have the numbers 2 and 3. The dropped one had 4, which must not count.
  EXPECT_EQ(study->GetMaxSerieNumber(), 3u);
  root->Release();
}

// With twelve series the keys of series 1 and 11 both end in "1". Each series must still get its
// own values, so the server numbers run from 30 to 41 without a mix-up.
TEST_F(LinkTree, DoubleDigitSeriesKeysAreTheirOwn) {
  std::string lines;
  for (unsigned int j = 0; j < 12; ++j) lines += SeriesLines(j, 2, "1", "0", "0");
  LF_Manager* root = new LF_Manager(nullptr);
  ASSERT_TRUE(root->ReadLinkFile(Write(StudyFile("host", lines, 12))));
  Dat_StudyData* study = root->GetStudyData(0, 0);
  ASSERT_EQ(study->GetCount(), 12u);
  for (unsigned int j = 0; j < 12; ++j) {
    auto* series = dynamic_cast<LF_SeriesData*>(study->GetData(j));
    EXPECT_EQ(series->GetServerSeriesNumber(), 30 + j);
    EXPECT_EQ(series->GetSeriesDescription(), "SERIES " + std::to_string(j));
  }
  root->Release();
}

// Three series of ten images take the three outcomes: a good list, a refusal with status 401, and
// a list with one bad value. The routes hold the encoded key, so a request with a raw blank or
// ampersand would find no answer.
TEST_F(LinkTree, LargeSeriesFetchTheirImageListFromTheServer) {
  std::map<std::string, kxtest::HttpServer::Answer> routes = {
      {"/kolt4/link_image.php?42-a%20b%26c-serie-30-5", {200, ImageList(10)}},
      {"/kolt4/link_image.php?42-a%20b%26c-serie-31-5", {401, "login"}},
      {"/kolt4/link_image.php?42-a%20b%26c-serie-32-5", {200, ImageList(10, true)}},
  };
  kxtest::HttpServer server(routes, folder);
  ASSERT_TRUE(server.Started());
  // The server name carries the port, as the address of the list is built straight from it. The
  // study file names no mode, so the request goes out without SSL.
  std::string host = "127.0.0.1:" + std::to_string(server.Port());
  std::string lines = SeriesLines(0, 10, "1", "0", "0") + SeriesLines(1, 10, "1", "0", "0") +
                      SeriesLines(2, 10, "1", "0", "0");
  LF_Manager* root = new LF_Manager(nullptr);
  ASSERT_TRUE(root->ReadLinkFile(Write(StudyFile(host, lines, 3))));
  Dat_StudyData* study = root->GetStudyData(0, 0);
  ASSERT_EQ(study->GetCount(), 2u);  // the refused list drops its series
  auto* series = dynamic_cast<LF_SeriesData*>(study->GetData(0u));
  ASSERT_EQ(series->GetCount(), 10u);
  auto* image = dynamic_cast<LF_ImageData*>(series->GetData(3u));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetFileName(), "img3.dicom");
  // The list's SP ends in a backslash and the path adds another, hence the double one before the
  // file name.
  EXPECT_EQ(image->GetFilePath(), "\\\\nas\\pat\\P1\\S30\\\\img3.dicom");
  EXPECT_EQ(image->GetFrameOfRefUID(), "9.9");
  EXPECT_FLOAT_EQ(image->GetSlice()->position[2], 7.5f);
  EXPECT_FLOAT_EQ(image->GetSlice()->spacingAlongRow, 0.75f);
  // No ST line was sent, so this is the value set when the image was created.
  EXPECT_FLOAT_EQ(image->GetSlice()->sliceThickness, 1.0f);
  EXPECT_EQ(image->GetSlice()->columns, 512);
  EXPECT_EQ(image->GetSIco(), 3u);
  // An image position with two numbers is refused: the image keeps its default position.
  auto* third = dynamic_cast<LF_SeriesData*>(study->GetData(1u));
  // Index 1 is the series with server number 32, since the refused one is no longer there. Its
  // image 0 was kept: a refused position does not fail the image.
  auto* bad = dynamic_cast<LF_ImageData*>(third->GetData(0u));
  EXPECT_FLOAT_EQ(bad->GetSlice()->position[0], 0.0f);
  EXPECT_EQ(bad->GetImagePosition(), "");
  // The key went into the address percent-encoded, and no image list stays behind.
  EXPECT_NE(server.Requests().find("42-a%20b%26c-serie-30-5"), std::string::npos);
  root->Release();
  // Checked after the release, so that files held by the tree would be gone as well.
  EXPECT_EQ(PrivateTempFiles(), std::vector<std::string>{});
}

// The image list goes to a new file of its own: a link planted under the name a fixed
// scheme would use redirects nothing.
TEST_F(LinkTree, APlantedLinkRedirectsNoImageList) {
  kxtest::HttpServer server({{"/kolt4/link_image.php?42-a%20b%26c-serie-30-5", {200, ImageList(10)}}}, folder);
  ASSERT_TRUE(server.Started());
  const std::string victim = folder + "/victim.txt";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, privateTemp + "liaison30-5.xxx");
  std::string host = "127.0.0.1:" + std::to_string(server.Port());
  LF_Manager* root = new LF_Manager(nullptr);
  ASSERT_TRUE(root->ReadLinkFile(Write(StudyFile(host, SeriesLines(0, 10, "1", "0", "0"), 1))));
  // The list must still have arrived, otherwise an unchanged victim would prove nothing.
  EXPECT_EQ(root->GetStudyData(0, 0)->GetData(0u)->GetCount(), 10u);
  root->Release();
  std::ifstream in(victim);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "keep me");
  // The planted link is the one entry left, so the reader's own file was deleted and the link was
  // not touched.
  EXPECT_EQ(PrivateTempFiles(), std::vector<std::string>{"liaison30-5.xxx"});
}

// A group of a display over the series: loads its images on the loader's worker.
struct SeriesGroup : Dat_GrpData {
  using Dat_GrpData::Dat_GrpData;
  // Adds the images of the series to the group before loading starts. The downcast relies on the
  // children of a series being object data, which holds for the LF_ImageData nodes used here.
  bool SetData(Dat_SeriesData* series, HWND window, unsigned int message, unsigned int extra) override {
    for (Dat_Data* child : series->GetData()) AddObjectData(static_cast<Dat_ObjectData*>(child));
    return LoadData(LO_LOAD_FROM_MIDDLE, nullptr, window, message, extra, 20);
  }
  // The two notices of a loaded object are answered with true and nothing else; the test asks the
  // images themselves afterwards.
  bool SetObjectLoaded(unsigned int) override { return true; }
  bool SetObjectLoaded(Dat_Data*) override { return true; }
  Dat_Data* GetTypicalObject() override { return GetData(0u); }
};

// Gives an empty string for a file that cannot be opened, which the test below uses to tell that
// the sample is not installed.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A study of a server reached over HTTP or HTTPS (a certificate made for the test): its
// series of 10 images fetches its image list there, and the addresses of the images, on
// the image server that the list names, load on the loader's worker.
TEST_F(LinkTree, ImagesOfAnHttpServerLoadThroughTheLoader) {
  const std::string ct = ReadAll((fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm").string());
  if (ct.empty()) GTEST_SKIP() << "the pydicom samples are not installed";
  std::map<std::string, kxtest::HttpServer::Answer> images;
  for (unsigned int k = 0; k < 10; ++k) {
    // The image server has no route for image 4, so the loader must report one failure and go on
    // with the others.
    if (k != 4) images["/kolt4/src/img" + std::to_string(k) + ".dicom"] = {200, ct};  // image 4 is missing
  }
  std::string list;
  for (unsigned int k = 0; k < 10; ++k) {
    list += "[" + std::to_string(k) + "]\nUID=img" + std::to_string(k) + "\nWi=128\nHe=128\nFrm=1\n";
  }
  const std::string cert = folder + "/cert.pem", key = folder + "/key.pem";
  const bool haveCertificate = kxtest::MakeSelfSignedCertificate(cert, key);
  const char* savedCa = std::getenv("SSL_CERT_FILE");
  // The text is copied at once, because the setenv call in the loop may invalidate the pointer
  // that getenv returned.
  const std::string oldCa = savedCa ? savedCa : "";
  // Plain HTTP comes first, then the same steps over HTTPS if a certificate could be made. The
  // certificate is its own authority, so SSL_CERT_FILE has to name it before the client connects.
  for (const bool https : {false, true}) {
    if (https && !haveCertificate) continue;
    SCOPED_TRACE(https ? "https" : "http");
    if (https) setenv("SSL_CERT_FILE", cert.c_str(), 1);
    const std::string scheme = https ? "https://" : "http://";
    const std::string sub = folder + (https ? "/s" : "/p");
    fs::create_directories(sub + "/images");
    kxtest::HttpServer imageServer(images, sub + "/images", https ? cert : "", https ? key : "");
    ASSERT_TRUE(imageServer.Started());
    const std::string imageHost = "127.0.0.1:" + std::to_string(imageServer.Port());
    // Two servers take part: this one serves the image list, whose SN names the other one. The
    // images therefore have to follow the list's server, not the study's.
    kxtest::HttpServer linkServer(
        {{"/kolt4/link_image.php?42-k-serie-30-5",
          {200, "[GENERAL]\nSN=" + imageHost + "\nRS=/kolt4/src\nCU=42\nClef=k\n" + list}}},
        sub, https ? cert : "", https ? key : "");
    ASSERT_TRUE(linkServer.Started());

    // The study's server information, as the document reads it and sets its mode.
    const std::string serverFile =
        Write("SN=127.0.0.1:" + std::to_string(linkServer.Port()) + "\nCU=42\nClef=k\n");
    LF_ServerInfos infos;
    FILE* file = std::fopen(serverFile.c_str(), "r");
    ASSERT_NE(file, nullptr);
    fpos_t position;
    ASSERT_EQ(std::fgetpos(file, &position), 0);
    // Needs no section search: the position is the start of the file, and the run ends at Clef.
    ASSERT_TRUE(infos.ReadLinkFile(file, &position));
    std::fclose(file);
    // The file names no mode, and without this call the study would stay on UNC paths. The series
    // copies the mode for its images and takes the choice of SSL from it.
    infos.SetServerMode(https ? LF_SERVER_HTTPS : LF_SERVER_HTTP);

    auto* study = new LF_StudyData(nullptr);
    // Must precede the reading below, during which the series fetches its list from this server.
    study->SetServeurInfos(infos);
    // Reuses the file name of the server text, which has been read and closed by now.
    const std::string studyFile = Write("[STUDY0]\nSTUDY=17\nNbSe=1\n" + SeriesLines(0, 10, "1", "0", "0"));
    file = std::fopen(studyFile.c_str(), "r");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fgetpos(file, &position), 0);
    ASSERT_TRUE(study->ReadLinkFile(file, &position, 0));
    std::fclose(file);
    auto* series = dynamic_cast<LF_SeriesData*>(study->GetData(0u));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->GetCount(), 10u);
    auto* first = dynamic_cast<LF_ImageData*>(series->GetData(0u));
    // A backslash joins address and file name even here. The image server knows the file under a
    // slash, so loading it also shows that the loader turns the separator round.
    EXPECT_EQ(first->GetFilePath(), scheme + imageHost + "/kolt4/src\\img0.dicom");

    auto* group = new SeriesGroup(nullptr);
    // Opened before loading starts, so that the message about image 4 is caught.
    kxtest::DiagnosticCapture capture;
    ASSERT_TRUE(group->SetData(series, nullptr, 1500, 0));
    ASSERT_NE(group->GetLoader(), nullptr);
    // Loading runs on another thread, so the test polls. The deadline of 120 seconds keeps a stuck
    // loader from hanging the run; the assertion after the loop then fails.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (group->GetLoader()->IsLoading() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(group->GetLoader()->IsLoading());
    for (unsigned int k = 0; k < 10; ++k) {
      auto* image = dynamic_cast<LF_ImageData*>(series->GetData(k));
      // Expects exactly one image to be missing, the one without a route.
      EXPECT_EQ(image->IsLoaded(), k != 4) << k;
    }
    auto* loaded = dynamic_cast<LF_ImageData*>(series->GetData(0u));
    EXPECT_EQ(loaded->GetDicomImageValue(DE_PatientName, 0), "CompressedSamples^CT1");
    EXPECT_NE(capture.Text().find("Impossible to load image : " + scheme), std::string::npos) << capture.Text();
    EXPECT_NE(capture.Text().find("HTTP status 404"), std::string::npos) << capture.Text();
    // The fetched copies stay while their images live, and go with them.
    EXPECT_EQ(PrivateTempFiles().size(), 9u);
    // Group and study both refer to the images, so both are released before the folder is checked.
    group->Release();
    study->Release();
    EXPECT_EQ(PrivateTempFiles(), std::vector<std::string>{});
  }
  if (savedCa) setenv("SSL_CERT_FILE", oldCa.c_str(), 1);
  else unsetenv("SSL_CERT_FILE");
}

// Malformed files give a clear error and no tree.
TEST_F(LinkTree, MalformedFilesGiveNoTree) {
  const std::string good = StudyFile("host", SeriesLines(0, 3, "1", "0", "0"), 1);
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    // Replaces the first match. The text searched for must be present, since replace throws when
    // find has returned npos.
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string longText(300, 'x');
  struct Case {
    std::string text;
    const char* error;
  };
  // With COUNT=0 or no usable form the text is well formed but leaves a parent without children,
  // and the failure climbs up to the patient. "PN=DOE^JANE\nPS" picks the name in [GENERAL], as
  // the one under [STUDY] is followed by PB. The literal around the NUL byte is split because
  // "\02" would be read as one character.
  const Case cases[] = {
      {"[GENERAL]\nPN=A\n", "does not contain secion [STUDY]"},
      {"[STUDY]\nCOUNT=1\nPB=1\n[GENERAL]\nPN=A\nPB=1\nSN=h\nClef=k\n", "does not contain secion [STUDY0]"},
      {replaced("[STUDY]\n", "[STUDY ]\n"), "does not contain secion [STUDY]"},
      {replaced("COUNT=1", "COUNT=0"), "unable to read section Patient"},
      {replaced("DICOM NATIF0=1", "DICOM NATIF0=0"), "unable to read section study 0"},
      {replaced("PN=DOE^JANE\nPS", "PN=" + longText + "\nPS"), "longer than 259 characters"},
      {replaced("Desc=THORAX", "Desc=" + longText), "longer than 259 characters"},
      {replaced("Desc0=SERIES 0", "Desc0=" + longText), "longer than 259 characters"},
      {replaced("CU=42", std::string("CU=4\0" "2", 5)), "not text"},
      {std::string("\x01\x02garbage\xff\n\0\0", 14), "does not contain secion [STUDY]"},
      {std::string(5000, 'x'), "does not contain secion [STUDY]"},
      {"", "does not contain secion [STUDY]"},
  };
  for (const Case& c : cases) {
    LF_Manager* root = new LF_Manager(nullptr);
    kxtest::DiagnosticCapture capture;
    EXPECT_FALSE(root->ReadLinkFile(Write(c.text)));
    EXPECT_EQ(root->GetCount(), 0u);
    EXPECT_NE(capture.Text().find(c.error), std::string::npos) << c.error << " in: " << capture.Text();
    // The specific message comes first, and the manager adds this one for each patient it drops.
    EXPECT_NE(capture.Text().find("unable to read section Patient"), std::string::npos);
    root->Release();
  }
  LF_Manager* root = new LF_Manager(nullptr);
  kxtest::DiagnosticCapture capture;
  // Here the reading ends before a patient is made, so the message about opening is the one to
  // expect.
  EXPECT_FALSE(root->ReadLinkFile(folder + "/missing.lnk"));
  EXPECT_NE(capture.Text().find("The link file was not opened 1"), std::string::npos);
  root->Release();
  // The same file, well formed, gives its tree.
  root = new LF_Manager(nullptr);
  EXPECT_TRUE(root->ReadLinkFile(Write(good)));
  root->Release();
}

// Counts far beyond what the file holds end the reading at the end of the file: the tree
// holds what is there, and the reading does not go on for billions of absent entries.
TEST_F(LinkTree, HugeCountsStopAtTheEndOfTheFile) {
  kxtest::HttpServer server({{"/kolt4/link_image.php?42-k-serie-30-5", {200, ImageList(3)}}}, folder);
  ASSERT_TRUE(server.Started());
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  std::string text = StudyFile(host, SeriesLines(0, 4000000000u, "1", "0", "0"), 4000000000u);
  text.replace(text.find("COUNT=1"), 7, "COUNT=4000000000");
  // A key of plain letters needs no encoding, which matches the simpler route above.
  text.replace(text.find("Clef=a b&c"), 10, "Clef=k");
  LF_Manager* root = new LF_Manager(nullptr);
  kxtest::DiagnosticCapture capture;
  ASSERT_TRUE(root->ReadLinkFile(Write(text)));
  ASSERT_EQ(root->GetData(0u)->GetCount(), 1u);
  Dat_StudyData* study = root->GetStudyData(0, 0);
  ASSERT_EQ(study->GetCount(), 1u);
  // The list holds three images. The fourth read finds the end of the file, and that ends the
  // loop.
  EXPECT_EQ(study->GetData(0u)->GetCount(), 3u);
  root->Release();
}

// Damaged copies of a good file (bytes changed, cut short, lines doubled or dropped, with
// a fixed seed): reading never fails silently, and a tree, when made, is whole down to
// its series.
TEST_F(LinkTree, DamagedFilesGiveATreeOrAClearError) {
  std::string lines;
  // Four images per series need no list. Should an edit raise the number to 10 or more, the
  // request goes to an address where the test expects no listener. Series 1 offers DICOM alone, so
  // damage to that line can leave it without a usable form.
  for (unsigned int j = 0; j < 3; ++j) lines += SeriesLines(j, 4, j == 1 ? "0" : "1", "1", "0");
  const std::string good = StudyFile("127.0.0.1:1", lines, 3);  // a list asked for is refused at once
  // The standard fixes the sequence of mt19937 for a given seed, so a failing round comes back in
  // the next run.
  std::mt19937 random(20241217);
  for (int round = 0; round < 400; ++round) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(random() % 4);
    // A cut can leave the text empty, and the loop must then stop, as the next line would divide
    // by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = random() % text.size();
      switch (random() % 4) {
        case 0: text[at] = static_cast<char>(random() % 256); break;
        case 1: text.resize(at); break;
        case 2: {  // a line doubled
          // The line starts after the newline before the chosen byte, or at 0 in the first line.
          // If the byte is itself a newline, the range is empty and nothing is inserted.
          const size_t start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
          const size_t stop = text.find('\n', at);
          text.insert(start, text.substr(start, (stop == std::string::npos ? text.size() : stop + 1) - start));
          break;
        }
        default: {  // a line dropped
          // Erases from the chosen byte through the newline, so a hit in mid-line joins the head
          // of that line to the next one.
          const size_t stop = text.find('\n', at);
          text.erase(at, stop == std::string::npos ? std::string::npos : stop + 1 - at);
          break;
        }
      }
    }
    LF_Manager* root = new LF_Manager(nullptr);
    kxtest::DiagnosticCapture capture;
    const bool read = root->ReadLinkFile(Write(text));
    // Result and tree must agree: true with one patient, false with none. The damaged text is
    // printed on failure so the case can be repeated by hand.
    EXPECT_EQ(read, root->GetCount() == 1u) << text;
    if (read) {
      Dat_Data* patient = root->GetData(0u);
      ASSERT_GT(patient->GetCount(), 0u) << text;
      // Walks down to the series and stops there, because a small series has no images. A parent
      // without children should have been dropped while reading.
      for (Dat_Data* study : patient->GetData()) {
        ASSERT_GT(study->GetCount(), 0u) << text;
        for (Dat_Data* series : study->GetData()) {
          auto* s = dynamic_cast<LF_SeriesData*>(series);
          ASSERT_NE(s, nullptr);
          // A series without any form is refused when its type is chosen, so none may appear in a
          // finished tree.
          EXPECT_TRUE(s->IsNativeDicomAvailable() || s->IsDicomAvailable() || s->IsWaveletAvailable());
        }
      }
    } else {
      // Without a tree, there must be at least one message to tell why.
      EXPECT_FALSE(capture.Text().empty()) << text;
    }
    root->Release();
  }
}

}  // namespace
