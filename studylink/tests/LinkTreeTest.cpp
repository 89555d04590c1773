#include <studylink/LF_Tree.h>
#include <testsupport/HttpServer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A study link file with one patient, one study and the given series lines.
std::string StudyFile(const std::string& serverName, const std::string& seriesLines, unsigned int seriesCount) {
  return "[GENERAL]\nPN=DOE^JANE\nPS=F\nPB=19700101\nSN=" + serverName +
         "\nRS=/kolt4/src\nSP=\\P1\\\nLocalPatientsFolder=/data/\nUNCPatientsFolder=\\\\nas\\pat\nCU=42\n"
         "Clef=a b&c\nLG=FR\n"
         "[STUDY]\nCOUNT=1\nPN=DOE^JANE\nPB=19700101\n"
         "[STUDY0]\nSTUDY=17\nStudyInstanceUID=1.2.3\nDesc=THORAX\nDE=2024-01-31 10:00\nCTI=5\nNbSe=" +
         std::to_string(seriesCount) + "\n" + seriesLines;
}

std::string SeriesLines(unsigned int j, unsigned int images, const char* natif, const char* dicom, const char* wavelet,
                        unsigned int serverNumber = 30) {
  std::string s = std::to_string(j);
  return "N" + s + "=" + std::to_string(serverNumber + j) + "\nDesc" + s + "=SERIES " + s + "\nMod" + s +
         "=CT\nSN" + s + "=" + std::to_string(j + 2) + "\nNbIm" + s + "=" + std::to_string(images) + "\nDICOM" +
         s + "=" + dicom + "\nDICOM NATIF" + s + "=" + natif + "\nWAVELET" + s + "=" + wavelet + "\n";
}

std::string ImageList(unsigned int count, bool badPosition = false) {
  std::string text = "[GENERAL]\nSN=host\nSP=\\P1\\S30\\\nUNCPatientsFolder=\\\\nas\\pat\nCU=42\nClef=k\n";
  for (unsigned int k = 0; k < count; ++k) {
    text += "[" + std::to_string(k) + "]\nUID=img" + std::to_string(k) + "\nWi=512\nHe=256\nFrm=1\nSIco=3\nFRUID=9.9\n";
    text += (badPosition && k == 0) ? "IPP=1.5\\2\n" : "IPP=-120.5\\10\\" + std::to_string(k * 2.5) + "\n";
    text += "IOP=1\\0\\0\\0\\1\\0\nPSX=0.75\nPSY=0.5\n";
  }
  return text;
}

class LinkTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/linktree-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string Write(const std::string& text) {
    std::string path = folder + "/study.lnk";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string folder;
};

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
  EXPECT_EQ(study->GetMaxSerieNumber(), 3u);
  root->Release();
}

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

TEST_F(LinkTree, LargeSeriesFetchTheirImageListFromTheServer) {
  std::map<std::string, kxtest::HttpServer::Answer> routes = {
      {"/kolt4/link_image.php?42-a%20b%26c-serie-30-5", {200, ImageList(10)}},
      {"/kolt4/link_image.php?42-a%20b%26c-serie-31-5", {401, "login"}},
      {"/kolt4/link_image.php?42-a%20b%26c-serie-32-5", {200, ImageList(10, true)}},
  };
  kxtest::HttpServer server(routes, folder);
  ASSERT_TRUE(server.Started());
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
  EXPECT_EQ(image->GetFilePath(), "\\\\nas\\pat\\P1\\S30\\\\img3.dicom");
  EXPECT_EQ(image->GetFrameOfRefUID(), "9.9");
  EXPECT_FLOAT_EQ(image->GetSlice()->position[2], 7.5f);
  EXPECT_FLOAT_EQ(image->GetSlice()->spacingAlongRow, 0.75f);
  EXPECT_FLOAT_EQ(image->GetSlice()->sliceThickness, 1.0f);
  EXPECT_EQ(image->GetSlice()->columns, 512);
  EXPECT_EQ(image->GetSIco(), 3u);
  // An image position with two numbers is refused: the image keeps its default position.
  auto* third = dynamic_cast<LF_SeriesData*>(study->GetData(1u));
  auto* bad = dynamic_cast<LF_ImageData*>(third->GetData(0u));
  EXPECT_FLOAT_EQ(bad->GetSlice()->position[0], 0.0f);
  EXPECT_EQ(bad->GetImagePosition(), "");
  // The key went into the address percent-encoded, and no image list stays behind.
  EXPECT_NE(server.Requests().find("42-a%20b%26c-serie-30-5"), std::string::npos);
  root->Release();
}

TEST_F(LinkTree, MalformedFilesGiveNoTree) {
  for (const std::string& text :
       {std::string("[GENERAL]\nPN=A\n"),                                     // no [STUDY]
        std::string("[STUDY]\nCOUNT=1\nPB=1\n[GENERAL]\nPN=A\nPB=1\nSN=h\nClef=k\n"),  // no [STUDY0]
        std::string("\x01\x02garbage\xff\n\0\0", 14), std::string(5000, 'x')}) {
    LF_Manager* root = new LF_Manager(nullptr);
    EXPECT_FALSE(root->ReadLinkFile(Write(text)));
    EXPECT_EQ(root->GetCount(), 0u);
    root->Release();
  }
  LF_Manager* root = new LF_Manager(nullptr);
  EXPECT_FALSE(root->ReadLinkFile(folder + "/missing.lnk"));
  root->Release();
}

}  // namespace
