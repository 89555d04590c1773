// The DICOM image object on real files: loading modes, document kinds, refusals, frames,
// windows, representation, geometry, saving (read back with dcmdump and dciodvfy) and UIDs
// (the fidelity of the 8-bit rendering against dcmj2pnm: DicomFidelityTest.cpp).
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

std::vector<std::string> NewDciodvfyErrors(const fs::path& written, const fs::path& source);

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

// pydicom's big-endian 32-bit dose frames (in an image class) span about four billion values:
// the toolkit's histogram window would count them into a table of one entry per value
// (gigabytes, minutes per load). The load takes the min/max window instead, on every path and
// in both drawing modes, and the first frame reaches its handler.
TEST_F(DicomImage, WideThirtyTwoBitRangeTakesTheMinMaxWindow) {
  if (!kxtest::OnPath("dcmodify")) GTEST_SKIP() << "dcmodify missing";
  const fs::path file = dir_ / "rtdose_expb_image.dcm";
  fs::copy_file(S("rtdose_expb.dcm"), file);
  std::string out;
  ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0008,0016)=1.2.840.10008.5.1.4.1.1.7.3", "-m",
                                "(0008,0060)=OT", file.string()},
                               &out, true),
            0)
      << out;
  for (bool newDrawing : {true, false})
    for (bool frameWise : {true, false}) {
      SCOPED_TRACE(std::string(newDrawing ? "new drawing" : "classic drawing") + (frameWise ? ", frame-wise" : ", whole"));
      CGLUT::InitNewDrawing(newDrawing);
      CDICOMImage img;
      int firstFrames = 0;
      img.SetFirstFrameHandler([&](CDICOMImage&) { ++firstFrames; });
      ASSERT_EQ(img.o_bLoadDICOM(file.c_str(), frameWise), 1) << img.GetLoadError();
      EXPECT_EQ(firstFrames, 1);
      EXPECT_EQ(img.o_nGetNumberOfFrame(), 15);
      double low = 0, high = 0;
      img.GetMinMaxValues(low, high);
      ASSERT_GT(high - low, 1048576.0);
      // The min/max window (the classic drawing's leaves out the extreme values).
      EXPECT_GT(img.o_dGetOriginalWindowWidth(), (high - low) * 0.9);
      EXPECT_LE(img.o_dGetOriginalWindowWidth(), high - low + 1);
      EXPECT_GT(img.o_dGetOriginalWindowLevel(), low);
      EXPECT_LT(img.o_dGetOriginalWindowLevel(), high);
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
  // Errors of the source file are not ours; compare with the original's report.
  for (const std::string& e : NewDciodvfyErrors(out, S("CT_small.dcm"))) ADD_FAILURE() << "new dciodvfy error: " << e;
  // Two generated UIDs differ.
  EXPECT_NE(CDICOMImage::GenerateUID("1.2.3"), CDICOMImage::GenerateUID("1.2.3"));
  EXPECT_LE(CDICOMImage::GenerateUID(std::string(60, '1')).size(), 64u);
  // Under a root that leaves no room for all four components they still differ.
  const std::string longRoot = "1.2.276.0.7230010.3.0.3.6.7.123456789.1.2.3";
  const std::string a = CDICOMImage::GenerateUID(longRoot), b = CDICOMImage::GenerateUID(longRoot);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind(longRoot + ".", 0), 0u) << a;
  EXPECT_LE(a.size(), 64u);
}

// dciodvfy errors of a written file that the source file does not have already.
std::vector<std::string> NewDciodvfyErrors(const fs::path& written, const fs::path& source) {
  std::vector<std::string> found;
  if (!kxtest::OnPath("dciodvfy")) return found;
  auto errors = [](const fs::path& file) {
    std::string text;
    kxtest::RunProgram({"dciodvfy", file.string()}, &text, true);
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
  const std::set<std::string> ours = errors(written), theirs = errors(source);
  for (const std::string& e : ours)
    if (!theirs.count(e)) found.push_back(e);
  return found;
}

// A copy of CT_small with changes, written as explicit VR little endian.
template <typename Edit>
fs::path Variant(const fs::path& dir, const std::string& name, const std::string& source, Edit edit) {
  DcmFileFormat ff;
  EXPECT_TRUE(ff.loadFile(source.c_str()).good());
  edit(*ff.getDataset());
  const fs::path out = dir / name;
  EXPECT_TRUE(ff.saveFile(out.c_str(), EXS_LittleEndianExplicit).good());
  return out;
}

TEST_F(DicomImage, ValueRangeAndDepth) {
  CDICOMImage ct;  // 16 bits stored, signed, rescale -1024: the toolkit's range stays in stored values
  ASSERT_EQ(ct.o_bLoadDICOM(S("CT_small.dcm").c_str(), true), 1);
  EXPECT_EQ(ct.GetDepth(), 16);
  EXPECT_EQ(ct.o_bIs16BitImage(), 1);
  EXPECT_EQ(ct.o_bIs8BitsImage(), 0);
  EXPECT_DOUBLE_EQ(ct.o_dGetAbsMinimum(), -32768);
  EXPECT_DOUBLE_EQ(ct.o_dGetAbsMaximum(), 32767);
  EXPECT_DOUBLE_EQ(ct.o_dGetAbsMaxRange(), 65536);
  // Not rescaled back a second time (that would give -31744).
  EXPECT_EQ(ct.o_nGetMinPixelValue(), -32768);
  EXPECT_EQ(ct.o_nGetMaxPixelValue(), 32767);
  EXPECT_EQ(ct.o_nGetPlanarConfiguration(), 0);
  int pad = 99;  // written as SS -2000 in the file
  EXPECT_EQ(ct.o_bGetPixelPaddingValue(pad), 1);
  EXPECT_EQ(pad, -2000);

  CDICOMImage rgb;
  ASSERT_EQ(rgb.o_bLoadDICOM(S("SC_rgb_small_odd.dcm").c_str(), true), 1);
  EXPECT_EQ(rgb.o_bIsMonochrome(), 0);
  EXPECT_EQ(rgb.o_iGetDepth(), 24);
  EXPECT_EQ(rgb.GetDepth(), 8);
  EXPECT_DOUBLE_EQ(rgb.o_dGetAbsMinimum(), 0);
  EXPECT_DOUBLE_EQ(rgb.o_dGetAbsMaxRange(), 0);
  double mn = -1, mx = -1;
  rgb.GetMinMaxValues(mn, mx);
  EXPECT_EQ(mn, 0);
  EXPECT_EQ(mx, 255);

  CDICOMImage none;
  EXPECT_EQ(none.GetDepth(), 0);
  EXPECT_EQ(none.o_usGetBitsAllocated(), 8);
  EXPECT_EQ(none.o_nGetMinPixelValue(), 0);
}

// Background of a mammogram (CT_small's pixels, 128..2191, as MG without rescale): the
// padding pair, accepted or replaced by the darkest or brightest value. The padding value
// may be written with VR SS, which a reader of unsigned values alone would miss.
TEST_F(DicomImage, BackgroundPadding) {
  struct Case {
    const char* name;
    const char* photometric;
    int padding;        // INT32_MIN: none
    bool paddingSigned;  // written with VR SS
    int rangeLimit;     // INT32_MIN: none
    const char* expectLow;  // "min", "max" or a number
    const char* expectHigh;
  };
  const Case cases[] = {
      {"mono2_pad_ss", "MONOCHROME2", 300, true, INT32_MIN, "300", "300"},
      {"mono2_range", "MONOCHROME2", 300, false, 500, "300", "500"},
      {"mono2_bad_range", "MONOCHROME2", 500, true, 300, "min", "min"},
      {"mono2_none", "MONOCHROME2", INT32_MIN, false, INT32_MIN, "min", "min"},
      {"mono1_zero", "MONOCHROME1", 0, true, INT32_MIN, "max", "max"},
      {"mono1_above", "MONOCHROME1", 3000, true, INT32_MIN, "3000", "3000"},
  };
  for (const Case& c : cases) {
    const fs::path file = Variant(dir_, std::string(c.name) + ".dcm", S("CT_small.dcm"), [&](DcmDataset& ds) {
      ds.putAndInsertString(DCM_Modality, "MG");
      ds.findAndDeleteElement(DCM_RescaleIntercept);
      ds.findAndDeleteElement(DCM_RescaleSlope);
      ds.findAndDeleteElement(DCM_WindowCenter);
      ds.findAndDeleteElement(DCM_WindowWidth);
      ds.putAndInsertString(DCM_PhotometricInterpretation, c.photometric);
      ds.findAndDeleteElement(DCM_PixelPaddingValue);
      auto put = [&](const DcmTagKey& key, int v) {
        if (c.paddingSigned) ds.putAndInsertSint16(key, static_cast<Sint16>(v));
        else ds.putAndInsertUint16(key, static_cast<Uint16>(v));
      };
      if (c.padding != INT32_MIN) put(DCM_PixelPaddingValue, c.padding);
      if (c.rangeLimit != INT32_MIN) put(DCM_PixelPaddingRangeLimit, c.rangeLimit);
    });
    CDICOMImage img;
    ASSERT_EQ(img.o_bLoadDICOM(file.c_str(), true), 1) << c.name << img.GetLoadError();
    int mn = 0, mx = 0;
    img.GetMinMaxValues(mn, mx);
    auto value = [&](const char* e) { return std::string(e) == "min" ? mn : std::string(e) == "max" ? mx : std::stoi(e); };
    EXPECT_TRUE(img.HasPixelPaddingValue()) << c.name;
    // For MONOCHROME1 the getters exchange the pair.
    const bool mono1 = std::string(c.photometric) == "MONOCHROME1";
    EXPECT_EQ(mono1 ? img.GetMaxPixelPaddingValueRange() : img.GetMinPixelPaddingValueRange(), value(c.expectLow)) << c.name;
    EXPECT_EQ(mono1 ? img.GetMinPixelPaddingValueRange() : img.GetMaxPixelPaddingValueRange(), value(c.expectHigh))
        << c.name;
    if (c.padding != INT32_MIN) {
      int pad = 0;
      EXPECT_EQ(img.o_bGetPixelPaddingValue(pad), 1) << c.name;
      EXPECT_EQ(pad, c.padding) << c.name;
    }
  }
}

TEST_F(DicomImage, AttributeReadersAndWriters) {
  const fs::path file = Variant(dir_, "attrs.dcm", S("CT_small.dcm"), [](DcmDataset& ds) {
    ds.putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\LOCALIZER");
    ds.putAndInsertString(DCM_AcquisitionNumber, "7");
    const Uint8 bytes[] = {'A', 'B', 'C', 0, 'D', 'E'};
    ds.putAndInsertUint8Array(DCM_ICCProfile, bytes, sizeof bytes);
    const Uint8 noZero[] = {'X', 'Y', 'Z', 'W'};
    ds.putAndInsertUint8Array(DCM_EncapsulatedDocument, noZero, sizeof noZero);
    DcmItem* view = nullptr;
    ds.findOrCreateSequenceItem(DCM_ViewCodeSequence, view, -2);
    view->putAndInsertString(DCM_CodeValue, "R-10242");
    for (const char* code : {"R-102C2", "R-40AB3"}) {
      DcmItem* mod = nullptr;
      view->findOrCreateSequenceItem(DCM_ViewModifierCodeSequence, mod, -2);
      mod->putAndInsertString(DCM_CodeValue, code);
    }
    DcmItem* source = nullptr;
    ds.findOrCreateSequenceItem(DCM_SourceImageSequence, source, -2);
    source->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3.1");
    ds.findOrCreateSequenceItem(DCM_SourceImageSequence, source, -2);
    source->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3.2");
    source->putAndInsertString(DCM_SpatialLocationsPreserved, "NO");
  });
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(file.c_str(), true), 1);
  std::string text;
  EXPECT_TRUE(img.GetStringVREx(DcmTagKey(0x0002, 0x0010), text, true, 0));
  EXPECT_EQ(text, "1.2.840.10008.1.2.1");
  text = "kept";
  EXPECT_FALSE(img.GetStringVREx(DcmTagKey(0x0002, 0x0010), text, false, 0));
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(CDICOMImage::GetStringVREx(img.o_pGetDcmFileFormat(), DCM_Modality, text, false, 0));
  EXPECT_EQ(text, "CT");
  CString joined;
  EXPECT_EQ(img.GetStringArrayVR(DCM_ImageType, joined, false), 1);
  EXPECT_STREQ(joined, "ORIGINAL\\PRIMARY\\LOCALIZER");
  EXPECT_EQ(img.IsLocalizerImage(), 1);
  CString ob = "old";
  EXPECT_EQ(img.GetOB_VRArray(DCM_ICCProfile, ob, false), 1);
  EXPECT_STREQ(ob, "ABC");
  EXPECT_EQ(img.GetOB_VRArray(DCM_EncapsulatedDocument, ob, false), 1);
  EXPECT_STREQ(ob, "XYZW");
  EXPECT_EQ(img.GetOB_VRArray(DCM_FileMetaInformationVersion, ob, true), 1);  // 00\01
  EXPECT_STREQ(ob, "");
  ob = "old";
  EXPECT_EQ(img.GetOB_VRArray(DCM_RedPaletteColorLookupTableData, ob, false), 0);
  EXPECT_STREQ(ob, "");
  EXPECT_TRUE(img.GetInfoInDataset(DCM_ViewCodeSequence, &text));
  EXPECT_EQ(text, "R-10242");
  std::list<std::string> codes;
  EXPECT_TRUE(img.GetSubValues(DCM_ViewCodeSequence, DCM_ViewModifierCodeSequence, codes));
  EXPECT_EQ(codes, (std::list<std::string>{"R-102C2", "R-40AB3"}));
  EXPECT_TRUE(CDICOMImage::IsSequencePresent(img.o_pGetDcmFileFormat(), DCM_ViewCodeSequence));
  EXPECT_FALSE(CDICOMImage::IsSequencePresent(img.o_pGetDcmFileFormat(), DCM_ReferencedImageSequence));
  EXPECT_EQ(img.GetAcquisitionNumber(), 7);
  long number = 0;
  EXPECT_EQ(img.GetIntegerStringVREx(img.o_pGetDcmFileFormat(), DCM_AcquisitionNumber, number, 0), 1);
  EXPECT_EQ(number, 7);
  ASSERT_EQ(img.GetSizeOfSourceImageSequence(), 2u);
  EXPECT_TRUE(img.IsUidReferencedInSourceImageSequence("1.2.3.2"));
  EXPECT_FALSE(img.IsUidReferencedInSourceImageSequence("1.2.3"));
  EXPECT_TRUE(img.GetUidSpatialLocationPreserved("1.2.3.1"));
  EXPECT_FALSE(img.GetUidSpatialLocationPreserved("1.2.3.2"));
  EXPECT_EQ(img.GetSourceImagesSequence(2), nullptr);

  // Writers: arrays of count copies, single values, named attributes.
  ASSERT_EQ(img.o_bSetUint16ArrayVR(DCM_ReferencedWaveformChannels, 7, 3), 1);
  EXPECT_EQ(img.getVM(DCM_ReferencedWaveformChannels), 3u);
  ASSERT_EQ(img.o_bSetSint16ArrayVR(DcmTagKey(0x6000, 0x0050), -5, 1), 1);
  ASSERT_EQ(img.o_bSetUintArray8VR(DCM_ICCProfile, 9, 2), 1);
  ASSERT_EQ(img.o_bSetFloat64VR(DCM_RealWorldValueSlope, 2.5), 1);
  ASSERT_EQ(img.o_bSetSint32VR(DCM_ReferencePixelX0, -70000), 1);
  DcmDataset* ds = img.o_pGetDcmFileFormat()->getDataset();
  Uint16 u = 0;
  Sint16 ss = 0;
  Float64 f = 0;
  Sint32 sl = 0;
  EXPECT_TRUE(ds->findAndGetUint16(DCM_ReferencedWaveformChannels, u, 2).good());
  EXPECT_EQ(u, 7);
  EXPECT_TRUE(ds->findAndGetSint16(DcmTagKey(0x6000, 0x0050), ss).good());
  EXPECT_EQ(ss, -5);
  EXPECT_TRUE(ds->findAndGetFloat64(DCM_RealWorldValueSlope, f).good());
  EXPECT_EQ(f, 2.5);
  EXPECT_TRUE(ds->findAndGetSint32(DCM_ReferencePixelX0, sl).good());
  EXPECT_EQ(sl, -70000);
  const std::string uid64 = "1.2.826.0.1.3680043.8.498.12345678901234567890123456789012345678";
  ASSERT_EQ(uid64.size(), 64u);
  ASSERT_EQ(img.o_bSetSOPInstanceUID(uid64.c_str()), 1);
  EXPECT_EQ(std::string(img.GetSOPInstanceUID()), uid64);
  EXPECT_EQ(img.o_bSetSeriesNumber("12"), 1);
  EXPECT_EQ(img.o_bSetInstitutionName("Clinic"), 1);
  EXPECT_TRUE(img.GetStringVREx(DCM_InstitutionName, text, false, 0));
  EXPECT_EQ(text, "Clinic");
  CDICOMImage empty;
  EXPECT_EQ(empty.o_bSetSeriesDescription("x"), 0);
  EXPECT_EQ(empty.o_bSetFloat32VR(DCM_SliceThickness, 1.0f), 0);
  EXPECT_EQ(empty.GetAcquisitionNumber(), 0);
}

// Pixel sizes by image class, calibration by the user, stretched sizes, patient measures
// and the short texts of the information overlay (in the C form, whatever the locale).
TEST_F(DicomImage, GeometryCalibrationAndTexts) {
  const fs::path ctFile = Variant(dir_, "ct.dcm", S("CT_small.dcm"), [](DcmDataset& ds) {
    ds.putAndInsertString(DCM_PixelSpacing, "0.5\\0.7");
    ds.putAndInsertString(DCM_MagneticFieldStrength, "15000");
    ds.putAndInsertString(DCM_ExposureTime, "200");
    ds.findAndDeleteElement(DCM_XRayTubeCurrent);
    ds.findAndDeleteElement(DCM_Exposure);
    ds.putAndInsertString(DCM_KVP, "120");
    ds.putAndInsertString(DCM_SliceThickness, "1.25");
    ds.putAndInsertString(DCM_ImageComments, "with contrast");
    ds.findAndDeleteElement(DCM_ContrastBolusAgent);
  });
  CDICOMImage ct;
  ASSERT_EQ(ct.o_bLoadDICOM(ctFile.c_str(), true), 1);
  EXPECT_FLOAT_EQ(ct.GetXPixelSize(), 0.7f);
  EXPECT_FLOAT_EQ(ct.GetYPixelSize(), 0.5f);
  EXPECT_NEAR(ct.GetPixelRatio(), 1.4f, 1e-5);
  EXPECT_TRUE(ct.HasPixelRatio());
  EXPECT_EQ(ct.GetWidth(), 179u);  // 128 × 1.4 rounded
  EXPECT_EQ(ct.GetHeight(), 128u);
  EXPECT_FLOAT_EQ(ct.GetSliceThickness(), 1.25f);
  struct Text {
    int (CDICOMImage::*get)(CString&) const;
    const char* expected;  // null: missing
  };
  const Text texts[] = {{&CDICOMImage::o_bGetMagneticFieldStrength, "1.5 T"},
                        {&CDICOMImage::o_bGetExposure, "200.0 s"},
                        {&CDICOMImage::o_bGetKVP, "kV 120"},
                        {&CDICOMImage::o_bGetSliceThickness, "ST: 1.2"},
                        {&CDICOMImage::o_bGetImageComments, "with contrast"},
                        {&CDICOMImage::o_bGetEchoTime, nullptr}};
  for (const Text& t : texts) {
    CString text = "unchanged";
    EXPECT_EQ((ct.*t.get)(text), t.expected ? 1 : 0) << (t.expected ? t.expected : "missing");
    EXPECT_STREQ(text, t.expected ? t.expected : "unchanged");
  }
  // Exposure from tube current and time: a small product in micro-ampere-seconds.
  ct.o_bSetStringVR(DCM_XRayTubeCurrent, "10");
  ct.o_bSetStringVR(DCM_ExposureTime, "5");
  ct.o_bSetStringVR(DCM_MagneticFieldStrength, "3");
  CString text;
  EXPECT_EQ(ct.o_bGetExposure(text), 1);
  EXPECT_STREQ(text, "50 micAs");
  EXPECT_EQ(ct.o_bGetMagneticFieldStrength(text), 1);
  EXPECT_STREQ(text, "3.0 T");

  // Calibration: zero sizes only set the flag; real ones replace the spacing of the class.
  ct.ModifyPixelSize(0, 0);
  EXPECT_TRUE(ct.IsManualCalibration());
  EXPECT_FLOAT_EQ(ct.GetXPixelSize(), 0.7f);
  std::string spacing;
  ct.GetStringArrayVREx(DCM_PixelSpacing, spacing, false);
  EXPECT_EQ(spacing, "0.5\\0.7");
  ct.ModifyPixelSize(0.25f, 0.75f);
  EXPECT_FLOAT_EQ(ct.GetXPixelSize(), 0.25f);
  ct.GetStringArrayVREx(DCM_PixelSpacing, spacing, false);
  EXPECT_EQ(spacing, "0.750000\\0.250000");

  const fs::path crFile = Variant(dir_, "cr.dcm", S("CT_small.dcm"), [](DcmDataset& ds) {
    ds.putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.1");  // computed radiography
    ds.findAndDeleteElement(DCM_PixelSpacing);
    ds.putAndInsertString(DCM_ImagerPixelSpacing, "0.1\\0.1");
    ds.putAndInsertString(DCM_EstimatedRadiographicMagnificationFactor, "1.25");
    ds.putAndInsertString(DCM_DistanceSourceToDetector, "1000");
  });
  CDICOMImage cr;
  ASSERT_EQ(cr.o_bLoadDICOM(crFile.c_str(), true), 1);
  EXPECT_NEAR(cr.GetXPixelSize(), 0.08f, 1e-6);
  cr.ModifyPixelSize(0.2f, 0.2f);
  std::string value;
  EXPECT_TRUE(cr.GetStringArrayVREx(DCM_ImagerPixelSpacing, value, false));
  EXPECT_EQ(value, "0.200000\\0.200000");
  EXPECT_TRUE(cr.GetStringVREx(DCM_EstimatedRadiographicMagnificationFactor, value, false, 0));
  EXPECT_EQ(value, "1");
  EXPECT_FALSE(cr.GetStringVREx(DCM_DistanceSourceToDetector, value, false, 0));
  // Saved and loaded again, the calibration stays.
  ASSERT_EQ(cr.RebuildDicomFile((dir_ / "cr-cal.dcm").c_str(), 0, 0), 1);
  CDICOMImage again;
  ASSERT_EQ(again.o_bLoadDICOM((dir_ / "cr-cal.dcm").c_str(), true), 1);
  EXPECT_NEAR(again.GetXPixelSize(), 0.2f, 1e-6);

  cr.SetSizeAndWeight(1.75f, 70.0f);
  EXPECT_NEAR(cr.GetBodySurface(), 1.85f, 0.01f);
  EXPECT_TRUE(cr.GetStringVREx(DCM_PatientWeight, value, false, 0));
  EXPECT_EQ(value, "70.00");
  EXPECT_TRUE(cr.GetStringVREx(DCM_PatientSize, value, false, 0));
  EXPECT_EQ(value, "1.75");
  CString position;
  EXPECT_EQ(ct.o_ulGetImagePositionPatient(position, 2), 3u);
  EXPECT_FALSE(position.IsEmpty());
}

// The grey samples of every frame (16-bit intermediate samples), or empty.
std::vector<unsigned char> Frames(CDICOMImage& image) {
  std::vector<unsigned char> out;
  const size_t bytes = static_cast<size_t>(image.GetUnstrechedImageWidth()) * image.GetUnstrechedImageHeight() * 2;
  for (int f = 0; f < image.o_nGetNumberOfFrame(); ++f) {
    const unsigned char* px = image.o_pucGetFrame(f);
    if (!px) return {};
    out.insert(out.end(), px, px + bytes);
    image.ReleaseFrame(f);
  }
  return out;
}

// A copy owns its file object and shares the source's converted pixels (nothing is read or
// converted again): whole images share the toolkit's image, frame-wise ones their first
// frame's samples (the other frames are read from the file as the source's are). The source
// can go first, and each releases its own: the copy keeps its pixels, and saves the image
// whole (a Pixel Data value the source released is read back from the file).
TEST_F(DicomImage, CopySharesTheConvertedPixelsAndOwnsItsFileObject) {
  const std::vector<std::string> ct = kxtest::WriteCtSeries((dir_ / "ct").string(), 1, 512);
  ASSERT_EQ(ct.size(), 1u);
  struct Restore {
    ~Restore() { CDICOMImage::SetNewMultiFrame(true); }
  } restore;
  enum class From { Path, Buffer, Released };
  const struct Case {
    const char* name;
    std::string file;
    From from;
    bool frameCache;
  } cases[] = {{"whole image from a path", S("CT_small.dcm"), From::Path, false},
               {"frame-wise", S("CT_small.dcm"), From::Path, true},
               {"from the load buffer", S("CT_small.dcm"), From::Buffer, false},
               {"Pixel Data released as the viewer does", S("CT_small.dcm"), From::Released, true},
               {"512 x 512 built frame by frame", ct.front(), From::Path, false},
               {"512 x 512 frame-wise", ct.front(), From::Released, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDICOMImage::SetNewMultiFrame(c.frameCache);
    auto source = std::make_unique<CDICOMImage>();
    if (c.from == From::Buffer) {
      ASSERT_EQ(source->o_bLoadFile(c.file.c_str()), 1);
      ASSERT_EQ(source->o_bLoadDICOM(), 1);
    } else {
      ASSERT_EQ(source->o_bLoadDICOM(c.file.c_str(), false), 1);
    }
    EXPECT_EQ(source->IsFrameWise(), c.frameCache);
    if (c.from == From::Released) {
      ASSERT_EQ(source->o_bDetachPixelData(true), 1);
    }
    source->ModifyPixelSize(0.3f, 0.3f);
    const std::vector<unsigned char> before = Frames(*source);
    ASSERT_FALSE(before.empty());
    const double centre = source->o_dGetOriginalWindowLevel(), width = source->o_dGetOriginalWindowWidth();
    auto copy = std::make_unique<CDICOMImage>();
    ASSERT_TRUE(copy->Copy(*source)) << copy->GetLoadError();
    EXPECT_NE(copy->o_pGetDcmFileFormat(), source->o_pGetDcmFileFormat());
    EXPECT_EQ(copy->o_pGetDicomImage(), source->o_pGetDicomImage());
    EXPECT_TRUE(copy->SharesRenderedImage());
    EXPECT_TRUE(source->SharesRenderedImage());
    EXPECT_EQ(copy->IsFrameWise(), c.frameCache);
    EXPECT_EQ(copy->o_pucGetOriginalBuffer(), source->o_pucGetOriginalBuffer());
    // A copy of the copy shares the same pixels again.
    CDICOMImage second;
    ASSERT_TRUE(second.Copy(*copy)) << second.GetLoadError();
    EXPECT_EQ(second.o_pucGetOriginalBuffer(), source->o_pucGetOriginalBuffer());
    EXPECT_EQ(Frames(second), before);
    source.reset();
    EXPECT_TRUE(copy->SharesRenderedImage());  // with the second copy
    EXPECT_FLOAT_EQ(copy->GetXPixelSize(), 0.3f);
    EXPECT_DOUBLE_EQ(copy->o_dGetOriginalWindowLevel(), centre);
    EXPECT_DOUBLE_EQ(copy->o_dGetOriginalWindowWidth(), width);
    EXPECT_TRUE(copy->GetGSlicePlan()->IsInit());
    EXPECT_EQ(Frames(*copy), before);
    const fs::path saved = dir_ / "copy.dcm";
    ASSERT_EQ(copy->SaveDicomImage(saved.c_str()), 1);
    copy.reset();
    EXPECT_FALSE(second.SharesRenderedImage());
    EXPECT_EQ(Frames(second), before);
    CDICOMImage back;
    ASSERT_EQ(back.o_bLoadDICOM(saved.c_str(), false), 1) << back.GetLoadError();
    EXPECT_EQ(Frames(back), before);
  }
}

// A copy that changes the toolkit's image state (a new window, its own rendering, a new
// pixel ratio) renders an image of its own first: the same pixels, and the source's image,
// window and pixel size stay as they were.
TEST_F(DicomImage, CopyChangingTheToolkitImageRendersItsOwn) {
  const struct Case {
    const char* name;
    std::function<bool(CDICOMImage&)> change;
  } cases[] = {
      {"own rendering",
       [](CDICOMImage& im) {
         HGLOBAL dib = static_cast<HGLOBAL>(im.o_HGetExternalDIB(40.0, 400.0, 0));
         if (dib) GlobalFree(dib);
         return dib != nullptr;
       }},
      {"new pixel size", [](CDICOMImage& im) { im.ModifyPixelSize(0.25f, 0.5f); return im.GetXPixelSize() == 0.25f; }},
      {"new windowing written",
       [this](CDICOMImage& im) { return im.o_bCalculateNewWindowing((dir_ / "windowed.dcm").string().c_str()) == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDICOMImage source;
    ASSERT_EQ(source.o_bLoadDICOM(S("CT_small.dcm").c_str(), false), 1);
    const std::vector<unsigned char> before = Frames(source);
    const void* sourcePixels = source.o_pucGetOriginalBuffer();
    const float sourceSize = source.GetXPixelSize();
    CDICOMImage copy;
    ASSERT_TRUE(copy.Copy(source));
    ASSERT_TRUE(copy.SharesRenderedImage());
    const bool changed = c.change(copy);
    EXPECT_TRUE(changed);
    if (HGLOBAL dib = static_cast<HGLOBAL>(source.o_HGetExternalDIB(40.0, 400.0, 0))) GlobalFree(dib);
    EXPECT_FALSE(copy.SharesRenderedImage());
    EXPECT_FALSE(source.SharesRenderedImage());
    EXPECT_NE(copy.o_pGetDicomImage(), source.o_pGetDicomImage());
    EXPECT_EQ(source.o_pucGetOriginalBuffer(), sourcePixels);
    EXPECT_EQ(Frames(copy), before);
    EXPECT_EQ(Frames(source), before);
    EXPECT_FLOAT_EQ(source.GetXPixelSize(), sourceSize);
  }
}

// JPEG lossless writing: grey from a copy, colour in place; both read back to the same
// pixels, dcmdump shows the syntax and dciodvfy finds nothing new.
TEST_F(DicomImage, JpegLosslessWriter) {
  struct Case {
    const char* file;
    ibdcm::E_VarnTransferSyntax syntax;
    const char* dumpName;
  };
  const Case cases[] = {{"CT_small.dcm", ibdcm::VXS_JPEGProcess14SV1, "JPEGLossless:Non-hierarchical-1stOrderPrediction"},
                        {"CT_small.dcm", ibdcm::VXS_JPEGProcess14, "JPEGLossless:Non-hierarchical:Process14"},
                        {"SC_rgb_small_odd.dcm", ibdcm::VXS_JPEGProcess14SV1,
                         "JPEGLossless:Non-hierarchical-1stOrderPrediction"},
                        {"SC_rgb_rle.dcm", ibdcm::VXS_JPEGProcess14, "JPEGLossless:Non-hierarchical:Process14"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CDICOMImage img;
    ASSERT_EQ(img.o_bLoadDICOM(S(c.file).c_str(), false), 1);
    const int w = img.GetUnstrechedImageWidth(), h = img.GetUnstrechedImageHeight();
    auto pixels = [&](CDICOMImage& im) {
      std::vector<unsigned char> out;
      unsigned char* p = im.o_pucGetFrame(0);
      if (!p) return out;
      if (im.o_bIsMonochrome()) out.assign(p, p + static_cast<size_t>(w) * h * 2);
      else
        for (int k = 0; k < 3; ++k) {
          const unsigned char* plane = reinterpret_cast<unsigned char**>(p)[k];
          out.insert(out.end(), plane, plane + static_cast<size_t>(w) * h);
        }
      im.ReleaseFrame(0);
      return out;
    };
    const std::vector<unsigned char> before = pixels(img);
    ASSERT_FALSE(before.empty());
    const fs::path out = dir_ / "lossless.dcm";
    fs::remove(out);
    ASSERT_TRUE(img.SaveToDicomJpegLossless(out.c_str(), c.syntax));
    std::string dump;
    ASSERT_EQ(kxtest::RunProgram({"dcmdump", out.string()}, &dump), 0);
    EXPECT_NE(dump.find(c.dumpName), std::string::npos);
    CDICOMImage back;
    ASSERT_EQ(back.o_bLoadDICOM(out.c_str(), false), 1) << back.GetLoadError();
    EXPECT_TRUE(back.IsOriginalyCompress());
    EXPECT_EQ(pixels(back), before);
    for (const std::string& e : NewDciodvfyErrors(out, S(c.file))) ADD_FAILURE() << "new dciodvfy error: " << e;
  }
  // Only the two lossless syntaxes are written; a compressed grey source is not re-encoded.
  CDICOMImage ct;
  ASSERT_EQ(ct.o_bLoadDICOM(S("CT_small.dcm").c_str(), true), 1);
  EXPECT_FALSE(ct.IsOriginalyCompress());
  EXPECT_FALSE(ct.SaveToDicomJpegLossless((dir_ / "baseline.dcm").c_str(), ibdcm::VXS_JPEGProcess1));
  EXPECT_FALSE(fs::exists(dir_ / "baseline.dcm"));
  CDICOMImage rle;
  ASSERT_EQ(rle.o_bLoadDICOM(S("MR_small_RLE.dcm").c_str(), true), 1);
  EXPECT_TRUE(rle.IsOriginalyCompress());
  EXPECT_FALSE(rle.SaveToMonochromeDicomJpegLossless((dir_ / "mr.dcm").c_str(), ibdcm::VXS_JPEGProcess14SV1));
  // Representation choice and the length of the file rewritten in its own syntax.
  EXPECT_TRUE(ct.ChooseRepresentation(ibdcm::VXS_LittleEndianExplicit));
  EXPECT_TRUE(ct.ChooseRepresentation(ibdcm::VXS_RLELossless));
  CDICOMImage none;
  EXPECT_FALSE(none.ChooseRepresentation(ibdcm::VXS_LittleEndianExplicit));
  EXPECT_EQ(none.o_ulGetTailleFichierReconstruit(), 0u);
  CDICOMImage mr;
  ASSERT_EQ(mr.o_bLoadDICOM(S("MR_small.dcm").c_str(), false), 1);
  ASSERT_EQ(mr.o_bReconstruitFichierDICOM((dir_ / "mr-again.dcm").c_str(), 0, ibdcm::VXS_Unknown), 1);
  EXPECT_EQ(mr.o_ulGetTailleFichierReconstruit(), fs::file_size(dir_ / "mr-again.dcm"));
}

// Overlay planes written by dcmodify into a CT file: a graphic diagonal at row 3, column 5,
// a region-of-interest plane (skipped) and a full graphic square whose origin lies above and
// left of the image (only its part on the image is kept).
TEST_F(DicomImage, OverlayPlanesFromDcmodify) {
  if (!kxtest::OnPath("dcmodify")) GTEST_SKIP() << "dcmodify missing";
  const fs::path file = dir_ / "overlays.dcm";
  fs::copy_file(S("CT_small.dcm"), file);
  std::vector<unsigned char> diagonal(8, 0), full(8, 0xFF);
  for (int k = 0; k < 8; ++k) diagonal[(k * 9) / 8] |= static_cast<unsigned char>(1u << ((k * 9) % 8));
  std::ofstream(dir_ / "diagonal.bin", std::ios::binary).write(reinterpret_cast<const char*>(diagonal.data()), 8);
  std::ofstream(dir_ / "full.bin", std::ios::binary).write(reinterpret_cast<const char*>(full.data()), 8);
  std::vector<std::string> args = {"dcmodify", "-nb"};
  auto plane = [&](const char* group, const char* type, const char* origin, const fs::path& data) {
    for (const std::string& a :
         {std::string("(") + group + ",0010)=8", std::string("(") + group + ",0011)=8",
          std::string("(") + group + ",0040)=" + type, std::string("(") + group + ",0050)=" + origin,
          std::string("(") + group + ",0100)=1", std::string("(") + group + ",0102)=0"})
      args.insert(args.end(), {"-i", a});
    args.insert(args.end(), {"-if", std::string("(") + group + ",3000)=" + data.string()});
  };
  plane("6000", "G", "3\\5", dir_ / "diagonal.bin");
  plane("6002", "R", "1\\1", dir_ / "full.bin");
  plane("6004", "G", "-1\\-1", dir_ / "full.bin");
  args.push_back(file.string());
  std::string out;
  ASSERT_EQ(kxtest::RunProgram(args, &out, true), 0) << out;

  CGLUT::InitNewDrawing(false);  // the toolkit keeps the dataset's overlays on its own path
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(file.c_str(), false), 1) << img.GetLoadError();
  EXPECT_EQ(CDICOMImage::o_bIsOverlayPresent(img.o_pGetDicomImage()), 1);
  EXPECT_EQ(CDICOMImage::o_bIsOverlayPresent(nullptr), 0);
  for (int pass = 0; pass < 2; ++pass) {  // a second load replaces the first set
    img.LoadOverlays();
    ASSERT_EQ(img.GetOverlays().size(), 2u);
    const TI_Overlay* diag = img.GetOverlays().front();
    const TI_Overlay* square = img.GetOverlays().back();
    EXPECT_EQ(diag->GetGroup(), 0x6000);
    EXPECT_EQ(square->GetGroup(), 0x6004);
    int setDiag = 0, setSquare = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        setDiag += diag->GetBit(x, y, 0);
        setSquare += square->GetBit(x, y, 0);
      }
    EXPECT_EQ(setDiag, 8);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(diag->GetBit(4 + k, 2 + k, 0), 1) << k;
    EXPECT_EQ(setSquare, 36);  // rows and columns 0..5 of the 8 × 8 square starting at -2
    EXPECT_EQ(square->GetBit(5, 5, 0), 1);
    EXPECT_EQ(square->GetBit(6, 6, 0), 0);
  }
  CDICOMImage plain;
  ASSERT_EQ(plain.o_bLoadDICOM(S("CT_small.dcm").c_str(), false), 1);
  plain.LoadOverlays();
  EXPECT_TRUE(plain.GetOverlays().empty());
}

// ---- refusals and stored values on every loading path ---------------------------------

enum class LoadWay { FrameWise, Whole, Buffer, FileObject, ReadFile };
const LoadWay kLoadWays[] = {LoadWay::FrameWise, LoadWay::Whole, LoadWay::Buffer, LoadWay::FileObject, LoadWay::ReadFile};
const char* WayName(LoadWay way) {
  switch (way) {
    case LoadWay::FrameWise: return "frame-wise";
    case LoadWay::Whole: return "whole";
    case LoadWay::Buffer: return "load buffer";
    case LoadWay::FileObject: return "file object";
    default: return "read file";
  }
}

int LoadBy(CDICOMImage& img, const fs::path& file, LoadWay way) {
  switch (way) {
    case LoadWay::FrameWise: return img.o_bLoadDICOM(file.c_str(), true);
    case LoadWay::Whole: return img.o_bLoadDICOM(file.c_str(), false);
    case LoadWay::FileObject: {
      DcmFileFormat* ff = new DcmFileFormat;  // taken over by the image
      if (ff->loadFile(file.c_str()).bad()) {
        delete ff;
        return 0;
      }
      return img.LoadDicomImageEx(ff, CString(file.c_str()));
    }
    case LoadWay::ReadFile: return img.o_bLoadFile(file.c_str(), 1) == 1 ? img.o_bLoadDicomImage() : 0;
    default: {
      std::ifstream in(file, std::ios::binary);
      const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const auto size = static_cast<uint32_t>(bytes.size());
      if (img.o_bAllocateMemoryForLoadBuffer(size) != 1 || img.o_bSetLoadBuffer(bytes.data(), size) != 1) return 0;
      return img.o_bLoadDICOM();
    }
  }
}

// Files in syntaxes the library does not decode are refused on every path, naming the
// syntax and its UID.
TEST_F(DicomImage, UndecodableSyntaxesAreNamedOnEveryLoadingPath) {
  struct Case {
    const char* file;
    const char* reason;
  };
  for (const Case& c : {Case{"JPEG2000.dcm", "the transfer syntax JPEG 2000 (Lossless or Lossy) (1.2.840.10008.1.2.4.91) is not supported"},
                        Case{"MR_small_jp2klossless.dcm", "the transfer syntax JPEG 2000 (Lossless only) (1.2.840.10008.1.2.4.90) is not supported"},
                        Case{"MR_small_jpeg_ls_lossless.dcm", "the transfer syntax JPEG-LS Lossless (1.2.840.10008.1.2.4.80) is not supported"}})
    for (LoadWay way : kLoadWays) {
      SCOPED_TRACE(std::string(c.file) + ", " + WayName(way));
      CDICOMImage img;
      EXPECT_EQ(LoadBy(img, S(c.file), way), 0);
      EXPECT_EQ(img.GetLoadError(), c.reason);
    }
}

// An RLE file announcing far more frames than its fragments hold is refused at once, with
// the reason, instead of making one frame object per announced frame.
TEST_F(DicomImage, AnnouncedFramesBeyondTheFragmentsAreRefused) {
  ASSERT_TRUE(CDICOMImage::IsNewMultiFrame());  // the viewer's frame-wise set-up
  for (const char* count : {"3", "99999999", "2147483647"}) {
    DcmFileFormat ff;
    ASSERT_TRUE(ff.loadFile(S("SC_rgb_rle_2frame.dcm").c_str()).good());
    ff.getDataset()->putAndInsertString(DCM_NumberOfFrames, count);
    const fs::path path = dir_ / (std::string("frames") + count + ".dcm");
    ASSERT_TRUE(ff.saveFile(path.c_str(), EXS_RLELossless).good());
    for (LoadWay way : kLoadWays) {
      SCOPED_TRACE(std::string(count) + " frames, " + WayName(way));
      CDICOMImage img;
      EXPECT_EQ(LoadBy(img, path, way), 0);
      EXPECT_EQ(img.GetLoadError(), std::string("Number of Frames announces ") + count +
                                        " frames, the encapsulated Pixel Data holds 2 fragments");
    }
  }
  // The file as written, with its two frames, still loads frame-wise; a frame's object in
  // the frame cache is made when the frame is first asked for.
  const int before = CGDicomFrame::GetInstanceCount();
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(S("SC_rgb_rle_2frame.dcm").c_str(), true), 1) << img.GetLoadError();
  EXPECT_EQ(img.o_nGetNumberOfFrame(), 2);
  EXPECT_EQ(CGDicomFrame::GetInstanceCount() - before, 1);
  img.ReleaseFrame(1);  // a release of a frame never asked for makes nothing
  EXPECT_EQ(CGDicomFrame::GetInstanceCount() - before, 1);
  EXPECT_NE(img.o_pucGetFrame(1), nullptr);
  img.ReleaseFrame(1);
  EXPECT_EQ(CGDicomFrame::GetInstanceCount() - before, 2);
  EXPECT_EQ(img.o_pucGetFrame(2), nullptr);
  img.ReleaseFrame(2);
}

// A 12-bit image whose unused high bits are set in some pixels: the stored values are the
// low 12 bits on every loading path, and the image renders through CreateBitmap as
// dcmj2pnm renders it.
TEST_F(DicomImage, BitsAboveBitsStoredAreMaskedOnEveryLoadingPath) {
  ASSERT_TRUE(kxtest::OnPath("dcmj2pnm"));
  DcmFileFormat ff;
  ASSERT_TRUE(ff.loadFile(S("MR_small.dcm").c_str()).good());
  DcmDataset* ds = ff.getDataset();
  const Uint16* original = nullptr;
  unsigned long count = 0;
  ASSERT_TRUE(ds->findAndGetUint16Array(DCM_PixelData, original, &count).good());
  std::vector<Uint16> px(original, original + count), masked(count);
  for (unsigned long i = 0; i < count; ++i) {
    masked[i] = static_cast<Uint16>(px[i] & 0x0FFF);
    px[i] = static_cast<Uint16>(masked[i] | (i % 5 == 0 ? 0xC000 : 0) | (i % 7 == 0 ? 0x1000 : 0));
  }
  ds->putAndInsertUint16Array(DCM_PixelData, px.data(), count);
  ds->putAndInsertUint16(DCM_BitsStored, 12);
  ds->putAndInsertUint16(DCM_HighBit, 11);
  ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
  ds->findAndDeleteElement(DCM_SmallestImagePixelValue);
  ds->findAndDeleteElement(DCM_LargestImagePixelValue);
  const fs::path native = dir_ / "highbits.dcm", rle = dir_ / "highbits-rle.dcm";
  ASSERT_TRUE(ff.saveFile(native.c_str(), EXS_LittleEndianExplicit).good());
  // RLE keeps every bit of the samples, the high ones too.
  ASSERT_EQ(kxtest::RunProgram({"dcmcrle", native.string(), rle.string()}), 0);
  const int largest = *std::max_element(masked.begin(), masked.end());
  struct Restore {
    ~Restore() { CDICOMImage::SetNewMultiFrame(true); }
  } restore;
  for (const fs::path& path : {native, rle})
  for (const bool frameCache : {true, false})
  for (const bool lutPath : {true, false})
    for (LoadWay way : kLoadWays) {
      SCOPED_TRACE(path.filename().string() + ", " + (frameCache ? "frame cache, " : "no frame cache, ") +
                   (lutPath ? "display-LUT path, " : "toolkit path, ") + WayName(way));
      CGLUT::InitNewDrawing(lutPath);
      CDICOMImage::SetNewMultiFrame(frameCache);
      CDICOMImage img;
      ASSERT_EQ(LoadBy(img, path, way), 1) << img.GetLoadError();
      int lo = 0, hi = 0;
      img.GetMinMaxValues(lo, hi);
      EXPECT_LE(hi, 4095);
      if (lutPath) {
        EXPECT_EQ(hi, largest);
        const unsigned char* frame = img.o_pucGetFrame(0);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(img.GetInternalBufferDepth(), 16);
        const auto* samples = reinterpret_cast<const uint16_t*>(frame);
        int wrong = 0;
        for (unsigned long i = 0; i < count; ++i) wrong += samples[i] != masked[i] ? 1 : 0;
        img.ReleaseFrame(0);
        EXPECT_EQ(wrong, 0);
      }
      if (way != LoadWay::FrameWise) continue;
      // Rendered at the file's window through the viewer's path, against dcmj2pnm.
      const fs::path ref = dir_ / "highbits.pnm";
      ASSERT_EQ(kxtest::RunProgram({"dcmj2pnm", "--write-raw-pnm", "--set-window", "600", "1600", path.string(),
                                    ref.string()}),
                0);
      int w = 0, h = 0, ch = 0;
      std::vector<unsigned char> expected;
      ASSERT_TRUE(ReadPnm(ref, w, h, ch, expected));
      CGBitmap bitmap;
      ASSERT_TRUE(img.CreateBitmap(bitmap, 64, 64, 0, false, nullptr));
      int maxDiff = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          maxDiff = std::max(maxDiff, std::abs(bitmap.GetData()[static_cast<int64_t>(h - 1 - y) * bitmap.GetNBytesPerLine() + x] -
                                               static_cast<int>(expected[static_cast<size_t>(y) * w + x])));
      EXPECT_LE(maxDiff, 1);
    }
}

// Files DCMTK's tools make and render: an overlay group holding only its description
// (6000,0022), without rows, columns or data (no plane: the toolkit draws none), and a text
// in (0029,0010), the creator slot of the group whose private blocks carry the wavelet
// files' range (another creator than ours: its block is someone else's). Made by dcmodify
// from CT_small and from a 512 x 512 CT slice (a frame above 256 KB, which the overlay
// group sends down the toolkit's own image instead of the frame-by-frame build). Each
// loads on every loading path, in both drawing modes, has no overlay plane, and draws
// through the viewer's path (CreateBitmap at 1:1) as dcmj2pnm draws it.
TEST_F(DicomImage, ALoneOverlayDescriptionAndACreatorTextInOurPrivateGroupLoadAndDrawAsDcmj2pnm) {
  ASSERT_TRUE(kxtest::OnPath("dcmodify"));
  ASSERT_TRUE(kxtest::OnPath("dcmj2pnm"));
  const std::vector<std::string> slice = kxtest::WriteCtSeries((dir_ / "ct").string(), 1, 512);
  ASSERT_EQ(slice.size(), 1u);
  struct Case {
    const char* name;
    std::string source;
    const char* insert;
  };
  const Case cases[] = {
      {"ct_small_overlay_description", S("CT_small.dcm"), "(6000,0022)=Lone overlay description"},
      {"ct_small_creator_text", S("CT_small.dcm"), "(0029,0010)=SOME OTHER CREATOR"},
      {"ct512_overlay_description", slice[0], "(6000,0022)=Lone overlay description"},
      {"ct512_creator_text", slice[0], "(0029,0010)=SOME OTHER CREATOR"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / (std::string(c.name) + ".dcm");
    fs::copy_file(c.source, file);
    std::string out;
    ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-i", c.insert, file.string()}, &out, true), 0) << out;
    for (const bool lutPath : {true, false})
      for (LoadWay way : kLoadWays) {
        SCOPED_TRACE(std::string(c.name) + ", " + (lutPath ? "display-LUT path, " : "toolkit path, ") + WayName(way));
        CGLUT::InitNewDrawing(lutPath);
        CDICOMImage img;
        ASSERT_EQ(LoadBy(img, file, way), 1) << img.GetLoadError();
        ASSERT_EQ(img.o_eGetDicomFileType(), E_DICOM_IMAGE);
        img.LoadOverlays();
        EXPECT_TRUE(img.GetOverlays().empty());
        // Two loaders render for one drawing mode only (as with any file): the file object's
        // image is made for the display-LUT path, the read file's for the toolkit's path.
        if ((way == LoadWay::FileObject && !lutPath) || (way == LoadWay::ReadFile && lutPath)) continue;
        const int centre = static_cast<int>(img.o_dGetOriginalWindowLevel());
        const int width = std::max(1, static_cast<int>(img.o_dGetOriginalWindowWidth()));
        int w = 0, h = 0, ch = 0;
        std::vector<unsigned char> expected;
        std::string message;
        ASSERT_TRUE(ReferenceFrame(file, 0, true, centre, width, dir_, w, h, ch, expected, message)) << message;
        ASSERT_EQ(w, img.GetUnstrechedImageWidth());
        ASSERT_EQ(h, img.GetUnstrechedImageHeight());
        CGBitmap bitmap;
        ASSERT_TRUE(img.CreateBitmap(bitmap, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, false, nullptr))
            << static_cast<const char*>(img.o_strGetLastError());
        EXPECT_LE(LargestDifference(bitmap, w, h, ch, expected), 1) << "window " << centre << "/" << width;
      }
  }
}

}  // namespace
