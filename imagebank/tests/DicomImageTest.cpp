// The DICOM image object on real files: loading modes, document kinds, refusals, frames,
// windows, representation, geometry, saving (read back with dcmdump and dciodvfy), UIDs,
// and the fidelity of our 8-bit rendering against dcmj2pnm on every pydicom sample.
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CGZoomBuffer.h>

#include <testsupport/Process.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path Samples() { return kxtest::PydicomTestFiles(); }

// The process set-up the viewer performs before loading images.
class ImageEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ibdcm::RegisterCodecs();
    CGLUT::InitRGB2GrayScaleBuffers();
    CDICOMImage::SetNewMultiFrame(true);
    CGDicomFrame::CreateTempPath("ZVIEWER");
  }
  void TearDown() override {
    ibdcm::DeregisterCodecs();
    CGDicomFrame::RemoveTempPath();
  }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new ImageEnvironment);

class DicomImage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(Samples() / "CT_small.dcm")) GTEST_SKIP() << "pydicom samples missing";
    CGLUT::InitNewDrawing(true);
    dir_ = fs::temp_directory_path() / ("imagebank_dicom_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    CGLUT::InitNewDrawing(false);
    fs::remove_all(dir_);
  }
  std::string S(const char* name) { return (Samples() / name).string(); }
  fs::path dir_;
};

TEST_F(DicomImage, CtLoadsFrameWiseWithRescaleAndWindow) {
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(S("CT_small.dcm").c_str(), true), 1) << img.GetLoadError();
  EXPECT_TRUE(img.IsFrameWise());
  EXPECT_EQ(img.o_eGetDicomFileType(), E_DICOM_IMAGE);
  EXPECT_EQ(img.o_nGetNumberOfFrame(), 1);
  EXPECT_EQ(img.o_iGetDepth(), 16);
  EXPECT_EQ(img.o_eGetSignePixel(), E_PIXREP_SIGNED);
  EXPECT_EQ(img.o_nHasRescaling(), 1);
  EXPECT_DOUBLE_EQ(img.o_dGetRescaleIntercept(), -1024);
  ASSERT_TRUE(img.HasModalityLut());
  EXPECT_EQ(img.GetModalityType(), 0);  // CT
  EXPECT_TRUE(img.HasPixelSize());
  EXPECT_GT(img.GetXPixelSize(), 0.0f);
  EXPECT_TRUE(img.GetGSlicePlan()->IsInit());
  EXPECT_GE(img.o_dGetOriginalWindowWidth(), 1);
  unsigned char* px = img.o_pucGetFrame(0);
  ASSERT_NE(px, nullptr);
  img.ReleaseFrame(0);
  EXPECT_EQ(img.o_pucGetFrame(1), nullptr);
  img.ReleaseFrame(1);
}

TEST_F(DicomImage, MultiFrameGivesEveryFrame) {
  for (const char* name : {"SC_rgb_rle_2frame.dcm", "rtdose.dcm", "SC_rgb_rle_16bit_2frame.dcm"}) {
    if (!fs::exists(S(name))) continue;
    CDICOMImage img;
    if (img.o_bLoadDICOM(S(name).c_str(), true) != 1) {
      EXPECT_FALSE(img.GetLoadError().empty()) << name;
      continue;
    }
    const int n = img.o_nGetNumberOfFrame();
    EXPECT_GT(n, 1) << name;
    for (int f = 0; f < n; ++f) {
      EXPECT_NE(img.o_pucGetFrame(f), nullptr) << name << " frame " << f;
      img.ReleaseFrame(f);
    }
  }
}

TEST_F(DicomImage, DocumentsAndRefusals) {
  CDICOMImage sr;
  ASSERT_EQ(sr.o_bLoadDICOM(S("test-SR.dcm").c_str(), true), 1);
  EXPECT_EQ(sr.o_eGetDicomFileType(), E_DICOM_SR);
  EXPECT_EQ(sr.o_pGetDicomImage(), nullptr);
  EXPECT_NE(sr.o_pGetDcmFileFormat(), nullptr);
  // Not DICOM, truncated, and a file lying about its sizes: clear failures.
  std::ofstream(dir_ / "text.dcm") << "not a DICOM file at all";
  CDICOMImage a;
  EXPECT_EQ(a.o_bLoadDICOM((dir_ / "text.dcm").c_str(), true), 0);
  EXPECT_FALSE(a.GetLoadError().empty());
  CDICOMImage t;
  EXPECT_EQ(t.o_bLoadDICOM(S("MR_truncated.dcm").c_str(), true), 0);
  EXPECT_FALSE(t.GetLoadError().empty());
  DcmFileFormat ff;
  ASSERT_TRUE(ff.loadFile(S("CT_small.dcm").c_str()).good());
  ff.getDataset()->putAndInsertString(DCM_NumberOfFrames, "40000");
  ASSERT_TRUE(ff.saveFile((dir_ / "liar.dcm").c_str(), EXS_LittleEndianExplicit).good());
  CDICOMImage liar;
  EXPECT_EQ(liar.o_bLoadDICOM((dir_ / "liar.dcm").c_str(), true), 0);
  EXPECT_NE(liar.GetLoadError().find("Pixel Data holds"), std::string::npos) << liar.GetLoadError();
  // An RT image class is not one the library renders.
  ff.getDataset()->putAndInsertString(DCM_NumberOfFrames, "1");
  ff.getDataset()->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.481.1");
  ASSERT_TRUE(ff.saveFile((dir_ / "rt.dcm").c_str(), EXS_LittleEndianExplicit).good());
  CDICOMImage rt;
  EXPECT_EQ(rt.o_bLoadDICOM((dir_ / "rt.dcm").c_str(), true), 0);
  EXPECT_EQ(CDICOMImage::GetDicomFileType(std::string("1.2.840.10008.5.1.4.1.1.11.1")), E_DICOM_GSPS);
}

TEST_F(DicomImage, LoadsFromTheLoadBuffer) {
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadFile(S("MR_small.dcm").c_str()), 1);
  ASSERT_EQ(img.o_bLoadDICOM(), 1) << img.GetLoadError();
  unsigned char* px = img.o_pucGetFrame(0);
  ASSERT_NE(px, nullptr);
  img.ReleaseFrame(0);
}

TEST_F(DicomImage, WindowsFromTheFile) {
  DcmFileFormat ff;
  ASSERT_TRUE(ff.loadFile(S("CT_small.dcm").c_str()).good());
  ff.getDataset()->putAndInsertString(DCM_WindowCenter, "40\\400");
  ff.getDataset()->putAndInsertString(DCM_WindowWidth, "80\\2000");
  ff.getDataset()->putAndInsertString(DCM_WindowCenterWidthExplanation, "SOFT\\BONE");
  ASSERT_TRUE(ff.saveFile((dir_ / "w.dcm").c_str(), EXS_LittleEndianExplicit).good());
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM((dir_ / "w.dcm").c_str(), true), 1);
  ASSERT_EQ(img.GetVOIWindowArray().size(), 2u);
  EXPECT_DOUBLE_EQ(img.o_dGetOriginalWindowLevel(), 40);
  EXPECT_DOUBLE_EQ(img.o_dGetOriginalWindowWidth(), 80);
  EXPECT_EQ(img.GetVoiWindowIndex("BONE"), 1);
  // A single window of width 0.3 is dropped and a calculated one takes its place.
  ff.getDataset()->putAndInsertString(DCM_WindowCenter, "40");
  ff.getDataset()->putAndInsertString(DCM_WindowWidth, "0.3");
  ff.getDataset()->findAndDeleteElement(DCM_WindowCenterWidthExplanation);
  ASSERT_TRUE(ff.saveFile((dir_ / "w2.dcm").c_str(), EXS_LittleEndianExplicit).good());
  CDICOMImage calc;
  ASSERT_EQ(calc.o_bLoadDICOM((dir_ / "w2.dcm").c_str(), true), 1);
  ASSERT_EQ(calc.GetVOIWindowArray().size(), 1u);
  EXPECT_STREQ(calc.GetVOIWindowArray()[0].GetExplanation(), "Calculated Windowing");
  EXPECT_THROW(calc.GetVoiLut(-1), CImageBankException);
}

// Saving and reading back: pixels and attributes stay; dcmdump shows our identifiers and
// dciodvfy finds no error in what the writer added.
TEST_F(DicomImage, SaveAndLoadBack) {
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(S("CT_small.dcm").c_str(), true), 1);
  const std::vector<unsigned char> before(img.o_pucGetFrame(0), img.o_pucGetFrame(0) + 128 * 128 * 2);
  img.ReleaseFrame(0);
  img.ReleaseFrame(0);
  ASSERT_EQ(img.o_bSetPatientsName("DOE^JANE"), 1);
  ASSERT_EQ(img.AnonymiseUIDs(), 1);
  const std::string sop = img.GetSOPInstanceUID();
  EXPECT_EQ(sop.rfind(ibdcm::InstanceUIDPrefix() + ".", 0), 0u) << sop;
  EXPECT_LE(sop.size(), 64u);
  const fs::path out = dir_ / "saved.dcm";
  ASSERT_EQ(img.RebuildDicomFile(out.c_str(), 1, 0), 1);
  std::string dump;
  ASSERT_EQ(kxtest::RunProgram({"dcmdump", out.string()}, &dump), 0);
  EXPECT_NE(dump.find("LittleEndianExplicit"), std::string::npos);
  EXPECT_NE(dump.find("[" + ibdcm::ImplementationClassUID() + "]"), std::string::npos);
  EXPECT_NE(dump.find("[DOE^JANE]"), std::string::npos);
  EXPECT_NE(dump.find("[" + ibdcm::StudyUIDPrefix() + "."), std::string::npos);
  EXPECT_NE(dump.find("[" + ibdcm::SeriesUIDPrefix() + "."), std::string::npos);
  CDICOMImage back;
  ASSERT_EQ(back.o_bLoadDICOM(out.c_str(), true), 1);
  const unsigned char* px = back.o_pucGetFrame(0);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(px, px + before.size()), before);
  back.ReleaseFrame(0);
  EXPECT_STREQ(back.GetSOPInstanceUID(), sop.c_str());
  std::string name;
  back.GetStringVREx(DCM_PatientName, name, false, 0);
  EXPECT_EQ(name, "DOE^JANE");
  if (kxtest::OnPath("dciodvfy")) {
    // Errors of the source file are not ours; compare with the original's report.
    std::string ours, theirs;
    kxtest::RunProgram({"dciodvfy", out.string()}, &ours, true);
    kxtest::RunProgram({"dciodvfy", S("CT_small.dcm")}, &theirs, true);
    auto errors = [](const std::string& text) {
      std::set<std::string> lines;
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind("Error", 0) == 0) lines.insert(line);
        start = end + 1;
      }
      return lines;
    };
    const std::set<std::string> a = errors(ours), b = errors(theirs);
    for (const std::string& e : a) EXPECT_TRUE(b.count(e)) << "new dciodvfy error: " << e;
  }
  // Two generated UIDs differ.
  EXPECT_NE(CDICOMImage::GenerateUID("1.2.3"), CDICOMImage::GenerateUID("1.2.3"));
  EXPECT_LE(CDICOMImage::GenerateUID(std::string(60, '1')).size(), 64u);
}

// ---- fidelity against dcmj2pnm ----------------------------------------------------------

std::vector<std::string> SampleFiles() {
  std::vector<std::string> files;
  const fs::path root = Samples();
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    if (ext == ".json" || ext == ".txt" || ext == ".dump" || ext == ".gz" || ext == ".py") continue;
    files.push_back(fs::relative(e.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A binary PGM or PPM as written by dcmj2pnm.
bool ReadPnm(const fs::path& path, int& w, int& h, int& channels, std::vector<unsigned char>& px) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();
  if (!in || (magic != "P5" && magic != "P6") || maxval != 255) return false;
  channels = magic == "P5" ? 1 : 3;
  px.resize(static_cast<size_t>(w) * h * channels);
  in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
  return static_cast<size_t>(in.gcount()) == px.size();
}

class Fidelity : public ::testing::TestWithParam<std::string> {};

std::string ParamName(const ::testing::TestParamInfo<std::string>& info) {
  std::string n;
  for (char c : info.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

TEST_P(Fidelity, MatchesDcmj2pnm) {
  const fs::path file = Samples() / GetParam();
  const fs::path dir = fs::temp_directory_path() / ("imagebank_fid_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  CGLUT::InitNewDrawing(true);
  CDICOMImage img;
  const int loaded = img.o_bLoadDICOM(file.c_str(), true);
  // Which window: the image's first (or computed) window, as integers for both renderers.
  const int centre = static_cast<int>(img.o_dGetOriginalWindowLevel());
  const int width = std::max(1, static_cast<int>(img.o_dGetOriginalWindowWidth()));
  const fs::path ref = dir / "ref.pnm";
  std::vector<std::string> args = {"dcmj2pnm", "--write-raw-pnm", "--frame", "1"};
  if (loaded && img.o_bIsMonochrome()) {
    args.insert(args.end(), {"--set-window", std::to_string(centre), std::to_string(width)});
  }
  args.insert(args.end(), {file.string(), ref.string()});
  std::string msg;
  const int rc = kxtest::RunProgram(args, &msg, true);
  if (rc != 0 || !fs::exists(ref)) {
    // dcmj2pnm cannot render it: nothing to compare.
    std::printf("FIDELITY %s: not rendered by dcmj2pnm\n", GetParam().c_str());
    fs::remove_all(dir);
    CGLUT::InitNewDrawing(false);
    return;
  }
  if (!loaded) {
    // Refused by the library: it must say why.
    EXPECT_FALSE(img.GetLoadError().empty()) << GetParam();
    std::printf("FIDELITY %s: refused: %s\n", GetParam().c_str(), img.GetLoadError().c_str());
    fs::remove_all(dir);
    CGLUT::InitNewDrawing(false);
    return;
  }
  int w = 0, h = 0, ch = 0;
  std::vector<unsigned char> expected;
  ASSERT_TRUE(ReadPnm(ref, w, h, ch, expected)) << GetParam();
  ASSERT_EQ(w, img.GetUnstrechedImageWidth());
  ASSERT_EQ(h, img.GetUnstrechedImageHeight());
  const int frames = img.o_nGetNumberOfFrame();
  for (int f = 1; f < frames; ++f) {
    EXPECT_NE(img.o_pucGetFrame(f), nullptr) << "frame " << f;
    img.ReleaseFrame(f);
  }
  unsigned char* px = img.o_pucGetFrame(0);
  ASSERT_NE(px, nullptr);
  CGZoomBuffer zoom;
  const int depth = img.o_iGetDepth();
  ASSERT_TRUE(zoom.Set(w, h, depth == 24 ? 24 : depth, img.IsSigned(), false, false, nullptr, false));
  ASSERT_TRUE(zoom.LoadBuffer(px, w, h, false, false, 0));  // 1:1, whatever the size
  img.ReleaseFrame(0);
  CGLUT lut;
  lut.Set(width, centre, depth, img.IsMonochrome1(), img.IsSigned(), img.o_dGetRescaleSlope(), img.o_dGetRescaleIntercept());
  CGBitmap bitmap;
  ASSERT_TRUE(bitmap.SetSize(w, h, depth == 24 ? 24 : 8, false, 0, 0));
  bitmap.SetRGBFormat();
  bitmap.FillBitmap(&zoom, POINT{0, 0}, &lut, nullptr, true);
  int maxDiff = 0;
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = bitmap.GetData() + static_cast<int64_t>(h - 1 - y) * bitmap.GetNBytesPerLine();
    for (int x = 0; x < w * ch; ++x)
      maxDiff = std::max(maxDiff, std::abs(static_cast<int>(row[x]) - expected[static_cast<size_t>(y) * w * ch + x]));
  }
  std::printf("FIDELITY %s: %s %dx%d window %d/%d largest difference %d\n", GetParam().c_str(),
              ch == 1 ? "grey" : "colour", w, h, centre, width, maxDiff);
  // Grey: the two renderers evaluate the same linear window and may round its value in
  // another place, one grey level apart at most. Colour: byte for byte.
  EXPECT_LE(maxDiff, ch == 1 ? 1 : 0) << GetParam();
  fs::remove_all(dir);
  CGLUT::InitNewDrawing(false);
}

INSTANTIATE_TEST_SUITE_P(PydicomSamples, Fidelity, ::testing::ValuesIn(SampleFiles()), ParamName);

}  // namespace
