// The fidelity of the DICOM image object's 8-bit rendering against dcmj2pnm on every pydicom
// sample: every frame of every sample the library loads, through the viewer's path and the
// zoom buffer; the samples it refuses, each with its reason.
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CGZoomBuffer.h>
#include <mfc/CString.h>

#include <rastercore/TI_Overlay.h>

#include <testsupport/CtSeries.h>
#include <testsupport/Process.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>

#include <testsupport/ImageEnvironment.h>

#include <gtest/gtest.h>

#include "PnmFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ibtest::LargestDifference;
using ibtest::ReadPnm;
using ibtest::ReferenceFrame;

fs::path Samples() { return kxtest::PydicomTestFiles(); }

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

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


// Files the library refuses, each with the reason its refusal must give (a name ending
// in '*' stands for every sample it begins). A refusal not listed here fails the fidelity
// test, as does a listed file that loads.
struct ExpectedRefusal {
  const char* file;
  const char* reason;  // part of the load error
};
constexpr const char* kJpeg2000 = "JPEG 2000 (Lossless or Lossy) (1.2.840.10008.1.2.4.91) is not supported";
constexpr const char* kJpeg2000Lossless = "JPEG 2000 (Lossless only) (1.2.840.10008.1.2.4.90) is not supported";
constexpr const char* kNotAnImage = "not an image the library handles";
constexpr const char* kUnreadable = "not a readable DICOM file";
const ExpectedRefusal kExpectedRefusals[] = {
    // Compressed in syntaxes the library does not decode (dcmj2pnm has no decoder either).
    {"693_J2KI.dcm", kJpeg2000},
    {"GDCMJ2K_TextGBR.dcm", kJpeg2000Lossless},
    {"J2K_pixelrep_mismatch.dcm", kJpeg2000Lossless},
    {"JPEG2000-embedded-sequence-delimiter.dcm", kJpeg2000},
    {"JPEG2000.dcm", kJpeg2000},
    {"MR_small_jp2klossless.dcm", kJpeg2000Lossless},
    {"SC_rgb_gdcm_KY.dcm", kJpeg2000},
    {"MR_small_jpeg_ls_lossless.dcm", "JPEG-LS Lossless (1.2.840.10008.1.2.4.80) is not supported"},
    // Storage classes the viewer does not display as images: RT dose (dcmj2pnm renders
    // its dose grid), segmentations (dcmj2pnm renders the segment bitmap), plans,
    // structure sets, DICOMDIRs, and data sets without any SOP Class UID.
    {"badVR.dcm", kNotAnImage},
    {"rtdose*", kNotAnImage},
    {"liver_1frame.dcm", kNotAnImage},
    {"liver_expb_1frame.dcm", kNotAnImage},
    {"rtplan.dcm", kNotAnImage},
    {"rtstruct.dcm", kNotAnImage},
    {"ExplVR_BigEndNoMeta.dcm", kNotAnImage},
    {"ExplVR_LitEndNoMeta.dcm", kNotAnImage},
    {"dicomdirtests/DICOMDIR*", kNotAnImage},
    {"dicomdirtests/TINY_ALPHA/DICOMDIR", kNotAnImage},
    {"UN_sequence.dcm", kNotAnImage},
    {"empty_charset_LEI.dcm", kNotAnImage},
    {"meta_missing_tsyntax.dcm", kNotAnImage},
    {"nested_priv_SQ.dcm", kNotAnImage},
    {"no_meta_group_length.dcm", kNotAnImage},
    {"priv_SQ.dcm", kNotAnImage},
    // CT records of a DICOMDIR test medium without any image attribute.
    {"dicomdirtests/TINY_ALPHA/PT000000/*", "missing or zero Rows, Columns, Bits Allocated or Samples per Pixel"},
    // Cut short, without a meta header the reader accepts, or no DICOM at all.
    {"MR_truncated.dcm", kUnreadable},
    {"rtplan_truncated.dcm", kUnreadable},
    {"SC_rgb_jpeg.dcm", kUnreadable},
    {"no_meta.dcm", kUnreadable},
    {"dicomdirtests/TINY_ALPHA/README", kUnreadable},
};

const ExpectedRefusal* FindExpectedRefusal(const std::string& file) {
  for (const ExpectedRefusal& r : kExpectedRefusals) {
    const std::string name = r.file;
    if (file == name || (!name.empty() && name.back() == '*' && file.compare(0, name.size() - 1, name, 0, name.size() - 1) == 0))
      return &r;
  }
  return nullptr;
}

std::vector<std::string> ComparedFiles() {
  std::vector<std::string> files;
  for (const std::string& f : SampleFiles())
    if (!FindExpectedRefusal(f)) files.push_back(f);
  return files;
}

std::vector<std::string> RefusedFiles() {
  std::vector<std::string> files;
  for (const std::string& f : SampleFiles())
    if (FindExpectedRefusal(f)) files.push_back(f);
  return files;
}

const char* DocumentKind(E_DICOM_FILE_TYPE type) {
  switch (type) {
    case E_DICOM_SR: return "a structured report";
    case E_DICOM_KO: return "a key object selection";
    case E_DICOM_GSPS: return "a presentation state";
    case E_DICOM_WAVEFORM: return "a waveform";
    default: return "not an image";
  }
}

class Fidelity : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The comparison needs the reference renderer: without it the test fails.
    ASSERT_TRUE(kxtest::OnPath("dcmj2pnm")) << "dcmj2pnm (DCMTK) is missing";
    ASSERT_TRUE(fs::exists(Samples())) << "pydicom samples missing";
    dir_ = fs::temp_directory_path() / ("imagebank_fid_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    CGLUT::InitNewDrawing(true);
  }
  void TearDown() override {
    CGLUT::InitNewDrawing(false);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

std::string ParamName(const ::testing::TestParamInfo<std::string>& info) {
  std::string n;
  for (char c : info.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

// Outcomes are reported apart: compared cases pass, cases that cannot be compared are
// skipped with the reason, expected refusals are the FidelityRefusal suite; each case
// also records its outcome as the property "fidelity" of the XML report.
// Every frame of every sample the library loads as an image, rendered 1:1 at the image's
// original window through the viewer's path (CreateBitmap) and through the zoom buffer
// and output bitmap directly, against dcmj2pnm.
TEST_P(Fidelity, MatchesDcmj2pnm) {
  const fs::path file = Samples() / GetParam();
  CDICOMImage img;
  const int loaded = img.o_bLoadDICOM(file.c_str(), true);
  ASSERT_EQ(loaded, 1) << "refused, and not listed among the expected refusals: " << img.GetLoadError();
  if (!img.o_pGetDicomImage()) {
    RecordProperty("fidelity", "skipped");
    GTEST_SKIP() << "not compared: " << DocumentKind(img.o_eGetDicomFileType());
  }
  // Which window: the image's first (or computed) window, as integers for both renderers.
  const int centre = static_cast<int>(img.o_dGetOriginalWindowLevel());
  const int width = std::max(1, static_cast<int>(img.o_dGetOriginalWindowWidth()));
  const bool mono = img.o_bIsMonochrome() != 0;
  const int frames = img.o_nGetNumberOfFrame();
  ASSERT_GE(frames, 1);
  const int iw = img.GetUnstrechedImageWidth(), ih = img.GetUnstrechedImageHeight();
  const int depth = img.o_iGetDepth();
  for (int f = 0; f < frames; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1) + " of " + std::to_string(frames));
    int w = 0, h = 0, ch = 0;
    std::vector<unsigned char> expected;
    std::string message;
    if (!ReferenceFrame(file, f, mono, centre, width, dir_, w, h, ch, expected, message)) {
      ASSERT_EQ(f, 0) << "dcmj2pnm renders frame 1 but not this one: " << message;
      RecordProperty("fidelity", "skipped");
      GTEST_SKIP() << "not compared: dcmj2pnm cannot render it: " << message;
    }
    ASSERT_EQ(w, iw);
    ASSERT_EQ(h, ih);
    // The viewer's path: the image object's own bitmap at 1:1.
    CGBitmap viewer;
    ASSERT_TRUE(img.CreateBitmap(viewer, static_cast<unsigned>(w), static_cast<unsigned>(h), static_cast<unsigned>(f),
                                 false, nullptr))
        << static_cast<const char*>(img.o_strGetLastError());
    const int viewerDiff = LargestDifference(viewer, w, h, ch, expected);
    // The zoom buffer and output bitmap on the frame's pixels.
    unsigned char* px = img.o_pucGetFrame(f);
    ASSERT_NE(px, nullptr);
    CGZoomBuffer zoom;
    ASSERT_TRUE(zoom.Set(w, h, depth == 24 ? 24 : depth, img.IsSigned(), false, false, nullptr, false));
    ASSERT_TRUE(zoom.LoadBuffer(px, w, h, false, false, 0));  // 1:1, whatever the size
    img.ReleaseFrame(f);
    CGLUT lut;
    lut.Set(width, centre, depth, img.IsMonochrome1(), img.IsSigned(), img.o_dGetRescaleSlope(),
            img.o_dGetRescaleIntercept());
    CGBitmap bitmap;
    ASSERT_TRUE(bitmap.SetSize(w, h, depth == 24 ? 24 : 8, false, 0, 0));
    bitmap.SetRGBFormat();
    bitmap.FillBitmap(&zoom, POINT{0, 0}, &lut, nullptr, true);
    const int directDiff = LargestDifference(bitmap, w, h, ch, expected);
    std::printf("FIDELITY %s frame %d: %s %dx%d window %d/%d largest difference %d (viewer) %d (direct)\n",
                GetParam().c_str(), f + 1, ch == 1 ? "grey" : "colour", w, h, centre, width, viewerDiff, directDiff);
    // Grey: the two renderers evaluate the same linear window and may round its value in
    // another place, one grey level apart at most. Colour: byte for byte.
    EXPECT_LE(viewerDiff, ch == 1 ? 1 : 0);
    EXPECT_LE(directDiff, ch == 1 ? 1 : 0);
  }
  RecordProperty("fidelity", "compared");
  RecordProperty("frames", frames);
}

INSTANTIATE_TEST_SUITE_P(PydicomSamples, Fidelity, ::testing::ValuesIn(ComparedFiles()), ParamName);

// The samples the library refuses: each refusal gives the listed reason.
class FidelityRefusal : public ::testing::TestWithParam<std::string> {};

TEST_P(FidelityRefusal, RefusedWithItsReason) {
  ASSERT_TRUE(fs::exists(Samples())) << "pydicom samples missing";
  const ExpectedRefusal* expected = FindExpectedRefusal(GetParam());
  ASSERT_NE(expected, nullptr);
  CDICOMImage img;
  EXPECT_EQ(img.o_bLoadDICOM((Samples() / GetParam()).c_str(), true), 0) << "listed as refused, but it loads";
  EXPECT_NE(img.GetLoadError().find(expected->reason), std::string::npos) << img.GetLoadError();
  std::printf("FIDELITY %s: expected refusal: %s\n", GetParam().c_str(), img.GetLoadError().c_str());
  RecordProperty("fidelity", "expected refusal");
}

INSTANTIATE_TEST_SUITE_P(PydicomSamples, FidelityRefusal, ::testing::ValuesIn(RefusedFiles()), ParamName);

}  // namespace
