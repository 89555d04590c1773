// The toolkit adapter: identifiers in written files (read back with dcmdump), the kept
// version name, private dictionary rows, transfer-syntax numbering, frame-wise image
// creation with the wavelet marker, and JPEG encoding of bottom-up bitmaps.
#include "DicomToolkit.h"

#include <corekit/VARNAccesRegistres.h>
#include <imagebank/CDICOMImage.h>
#include <testsupport/ImageSetUp.h>
#include <testsupport/Process.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/oflog/oflog.h>
#include <testsupport/Diagnostics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path Samples() { return kxtest::PydicomTestFiles(); }

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("imagebank_toolkit_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "registry");
    ::setenv("KX_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
    ibdcm::ReloadSiteUIDRoot();
    ibdcm::RegisterCodecs();
    if (!fs::exists(Samples() / "CT_small.dcm")) GTEST_SKIP() << "pydicom samples missing";
  }
  void TearDown() override {
    ibdcm::DeregisterCodecs();
    ::unsetenv("KX_REGISTRY_DIR");
    ibdcm::ReloadSiteUIDRoot();
    fs::remove_all(dir_);
  }
  std::string Dump(const fs::path& file) {
    std::string out;
    EXPECT_EQ(kxtest::RunProgram({"dcmdump", "+P", "0002,0002", "+P", "0002,0012", "+P", "0002,0013", file.string()},
                                 &out),
              0);
    return out;
  }
  void SetRoot(const char* root) {
    VARN_Utils::VARNAccesRegistres reg;
    ASSERT_TRUE(reg.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(reg.o_bCreationCleRegistre(ibdcm::kSettingsKey, KEY_ALL_ACCESS));
    ASSERT_TRUE(reg.o_bEcritureValeurString(ibdcm::kUIDRootValue, root));
    ibdcm::ReloadSiteUIDRoot();
  }
  fs::path dir_;
};

TEST_F(ToolkitTest, WrittenFileCarriesOurIdentifiers) {
  DcmFileFormat ff;
  ASSERT_TRUE(ff.loadFile((Samples() / "CT_small.dcm").c_str()).good());
  const fs::path out = dir_ / "ids.dcm";
  ASSERT_TRUE(ibdcm::SaveFile(ff, out.c_str(), ibdcm::VXS_LittleEndianExplicit).good());
  const std::string dump = Dump(out);
  EXPECT_NE(dump.find(std::string("[") + ibdcm::kDefaultSiteUIDRoot + ".0.4.0.0]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("[VARN_KOLT_400]"), std::string::npos) << dump;
  // The file reads back whole.
  DcmFileFormat back;
  ASSERT_TRUE(back.loadFile(out.c_str()).good());
  OFString uid;
  back.getMetaInfo()->findAndGetOFString(DCM_ImplementationClassUID, uid);
  EXPECT_EQ(std::string(uid.c_str()), ibdcm::ImplementationClassUID());
}

TEST_F(ToolkitTest, SiteRootComesFromTheRegistry) {
  SetRoot("1.2.3.4");
  EXPECT_EQ(ibdcm::SiteUIDRoot(), "1.2.3.4");
  EXPECT_EQ(ibdcm::InstanceUIDPrefix(), "1.2.3.4.1.4");
  EXPECT_EQ(ibdcm::WaveletLossyUID(), "1.2.3.4.94");
  DcmFileFormat ff;
  ASSERT_TRUE(ff.loadFile((Samples() / "MR_small.dcm").c_str()).good());
  ff.getDataset()->findAndDeleteElement(DCM_SOPClassUID);
  const fs::path out = dir_ / "root.dcm";
  ASSERT_TRUE(ibdcm::SaveFile(ff, out.c_str(), ibdcm::VXS_LittleEndianExplicit).good());
  const std::string dump = Dump(out);
  EXPECT_NE(dump.find("[1.2.3.4.0.4.0.0]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("[1.2.3.4.1.0.1]"), std::string::npos) << dump;  // media storage SOP class without SOP Class UID
  // A malformed setting falls back to the default.
  SetRoot("1.2.03.x");
  EXPECT_EQ(ibdcm::SiteUIDRoot(), ibdcm::kDefaultSiteUIDRoot);
}

TEST_F(ToolkitTest, KeepFlaggedVersionNameSurvives) {
  struct Case { bool keep; const char* expected; };
  for (const Case& c : {Case{true, "[VARN LOSSLESS]"}, Case{false, "[VARN_KOLT_400]"}}) {
    DcmFileFormat ff;
    ASSERT_TRUE(ff.loadFile((Samples() / "CT_small.dcm").c_str()).good());
    if (c.keep)
      ASSERT_TRUE(ibdcm::PutKeepValueString(*ff.getMetaInfo(), DCM_ImplementationVersionName, "VARN LOSSLESS").good());
    else
      ASSERT_TRUE(ff.getMetaInfo()->putAndInsertString(DCM_ImplementationVersionName, "VARN LOSSLESS").good());
    const fs::path out = dir_ / (c.keep ? "kept.dcm" : "notkept.dcm");
    ASSERT_TRUE(ibdcm::SaveFile(ff, out.c_str(), ibdcm::VXS_LittleEndianExplicit).good());
    EXPECT_NE(Dump(out).find(c.expected), std::string::npos) << c.expected;
  }
}

TEST_F(ToolkitTest, PrivateDictionaryRowsResolve) {
  ibdcm::RegisterPrivateDictionary();
  struct Row { Uint16 g, e; const char* creator; const char* name; };
  const Row rows[] = {{0x0029, 0x0106, "VARN", "PRIVATE_SmallestImagePixelValueOld"},
                      {0x0029, 0x0107, "VARN", "PRIVATE_LargestImagePixelValueOld"},
                      {0x0009, 0x0002, "VARN", "PRIVATE_ImplementationVersionNameOld"},
                      {0x0029, 0x1006, "VARN", "PRIVATE_SmallestImagePixelValue"},
                      {0x0029, 0xFF06, "VARN", "PRIVATE_SmallestImagePixelValue"},
                      {0x0029, 0x1107, "VARN", "PRIVATE_LargestImagePixelValue"},
                      {0x0031, 0x2010, "VARN", "DCM_PRIVATE_SRType"},
                      {0x0029, 0x1008, "VARNER", "DCM_PRIVATE_VARNER"},
                      {0x0029, 0x3011, "VARNER", "DCM_PRIVATE_VARNER"}};
  for (const Row& r : rows) {
    DcmTag tag(r.g, r.e, r.creator);
    EXPECT_STREQ(tag.getTagName(), r.name) << std::hex << r.g << "," << r.e;
  }
  // Rows of one creator do not answer for another.
  DcmTag other(0x0029, 0x1006, "SOMEONE");
  EXPECT_STRNE(other.getTagName(), "PRIVATE_SmallestImagePixelValue");
  // A new element of a "US or SS" row is an unsigned short.
  DcmElement* elem = ibdcm::NewElement(DcmTag(0x0029, 0x1006, "VARN"));
  ASSERT_NE(elem, nullptr);
  EXPECT_EQ(elem->ident(), EVR_US);
  delete elem;
}

// The dictionary read ahead on its own thread while this thread already reads a file and
// adds the private rows: the file reads as it does once the dictionary is complete, and the
// private rows resolve.
TEST_F(ToolkitTest, DictionaryReadAheadRacesTheFirstFileRead) {
  const std::string file = (Samples() / "CT_small.dcm").string();
  const auto dump = [&] {
    DcmFileFormat ff;
    EXPECT_TRUE(ff.loadFile(file.c_str()).good());
    std::ostringstream text;
    ff.print(text);
    return text.str();
  };
  o_vPreloadDicomDictionary();
  const std::string during = dump();
  ibdcm::RegisterPrivateDictionary();
  o_vPreloadDicomDictionary();  // once per process: a second call starts nothing
  ibdcm::JoinDictionaryPreload();
  EXPECT_TRUE(dcmDataDict.isDictionaryLoaded());
  EXPECT_EQ(during, dump());
  EXPECT_NE(during.find("PatientName"), std::string::npos);
  EXPECT_STREQ(DcmTag(0x0029, 0x1006, "VARN").getTagName(), "PRIVATE_SmallestImagePixelValue");
  EXPECT_STREQ(DcmTag(DCM_WindowCenter).getTagName(), "WindowCenter");
}

TEST(ToolkitXfer, OurNumberingMapsBothWays) {
  for (int v = ibdcm::VXS_LittleEndianImplicit; v <= ibdcm::VXS_JPEG2000; ++v) {
    const auto ours = static_cast<ibdcm::E_VarnTransferSyntax>(v);
    const char* uid = ibdcm::XferUID(ours);
    ASSERT_NE(uid, nullptr) << v;
    EXPECT_EQ(ibdcm::XferFromUID(uid), ours) << v;
    EXPECT_EQ(ibdcm::FromToolkitXfer(ibdcm::ToToolkitXfer(ours)), ours) << v;
  }
  EXPECT_EQ(ibdcm::XferFromUID(ibdcm::WaveletLossyUID().c_str()), ibdcm::VXS_VarnWaveletLossy);
  EXPECT_EQ(ibdcm::XferFromUID(ibdcm::WaveletLosslessUID().c_str()), ibdcm::VXS_VarnWaveletLossless);
  EXPECT_EQ(ibdcm::XferUID(ibdcm::VXS_VarnWaveletLossy), nullptr);
  EXPECT_STREQ(ibdcm::XferUID(ibdcm::VXS_RLELossless), "1.2.840.10008.1.2.5");
  EXPECT_TRUE(ibdcm::IsEncapsulated(ibdcm::VXS_JPEGProcess14SV1));
  EXPECT_FALSE(ibdcm::IsEncapsulated(ibdcm::VXS_LittleEndianExplicit));
}

// A file marked as wavelet whose Pixel Data holds native pixels has no stream to decode.
TEST_F(ToolkitTest, WaveletMarkedFileWithoutStreamIsRefused) {
  DcmFileFormat ff;
  ASSERT_TRUE(ff.loadFile((Samples() / "CT_small.dcm").c_str()).good());
  ASSERT_TRUE(ibdcm::PutKeepValueString(*ff.getMetaInfo(), DCM_ImplementationVersionName, "VARN LOSSLESS").good());
  EXPECT_EQ(ibdcm::WaveletMarker(&ff), "VARN LOSSLESS");
  OFCondition st;
  DicomImage* one = ibdcm::CreateImage(&ff, ibdcm::VXS_LittleEndianExplicit, 0, 0, 1, &st);
  EXPECT_EQ(one, nullptr);
  EXPECT_TRUE(st.bad());
  DicomImage* all = ibdcm::CreateImage(&ff, ibdcm::VXS_LittleEndianExplicit, 0, 0, 0, &st);
  EXPECT_EQ(all, nullptr);
  EXPECT_TRUE(st.bad());
  // A bare dataset carries no meta header and is not recognised as a wavelet file.
  DicomImage* bare = ibdcm::CreateImage(ff.getDataset(), ibdcm::VXS_LittleEndianExplicit, 0, 0, 1, &st);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->getStatus(), EIS_Normal);
  delete bare;
}

TEST_F(ToolkitTest, FrameWiseImageOfAMultiFrameFile) {
  DcmFileFormat* ff = new DcmFileFormat();
  ASSERT_TRUE(ff->loadFile((Samples() / "SC_rgb_rle_2frame.dcm").c_str()).good());
  const auto xfer = ibdcm::FromToolkitXfer(ff->getDataset()->getOriginalXfer());
  EXPECT_EQ(xfer, ibdcm::VXS_RLELossless);
  OFCondition st;
  DicomImage* img = ibdcm::CreateImage(ff, xfer, ibdcm::IB_CIF_TakeOverExternalDataset | ibdcm::IB_CIF_MayDetachPixelData,
                                       1, 1, &st);
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->getStatus(), EIS_Normal) << st.text();
  EXPECT_EQ(img->getFrameCount(), 1u);
  EXPECT_EQ(img->getFirstFrame(), 1u);
  ibdcm::InterPixels px;
  ASSERT_TRUE(ibdcm::GetInterPixels(img, px));
  EXPECT_EQ(px.planes, 3);
  delete img;
}

// Decodes a JPEG file with the system library: width, height, components and pixels.
std::vector<unsigned char> DecodeJpeg(const fs::path& file, int& w, int& h, int& comps) {
  FILE* f = std::fopen(file.c_str(), "rb");
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  w = static_cast<int>(d.output_width);
  h = static_cast<int>(d.output_height);
  comps = d.output_components;
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * comps);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = px.data() + static_cast<size_t>(d.output_scanline) * w * comps;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(f);
  return px;
}

TEST_F(ToolkitTest, EncodesBottomUpBitmaps) {
  // 3 × 2 pixels, 24 bits: rows of 12 bytes (9 of pixels). Bottom row blue, top row red.
  std::vector<uint8_t> bits(24, 0xAB);
  for (int x = 0; x < 3; ++x) {
    bits[3 * x + 0] = 255; bits[3 * x + 1] = 0; bits[3 * x + 2] = 0;            // bottom: B, G, R = blue
    bits[12 + 3 * x + 0] = 0; bits[12 + 3 * x + 1] = 0; bits[12 + 3 * x + 2] = 255;  // top: red
  }
  const fs::path out = dir_ / "rgb.jpg";
  FILE* f = std::fopen(out.c_str(), "wb");
  ASSERT_TRUE(ibdcm::encodeBitmapToFile(f, 3, 2, 24, bits.data(), 95).good());
  std::fclose(f);
  int w = 0, h = 0, c = 0;
  std::vector<unsigned char> px = DecodeJpeg(out, w, h, c);
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  ASSERT_EQ(c, 3);
  EXPECT_GT(px[0], 150);  // top-left red
  EXPECT_LT(px[2], 100);
  EXPECT_GT(px[9 + 2], 150);  // bottom-left blue
  EXPECT_LT(px[9 + 0], 100);
  // Grey, 8 bits: a ramp survives at high quality.
  std::vector<uint8_t> grey(8 * 8);
  for (int i = 0; i < 64; ++i) grey[i] = static_cast<uint8_t>((i % 8) * 30);
  const fs::path g = dir_ / "grey.jpg";
  f = std::fopen(g.c_str(), "wb");
  ASSERT_TRUE(ibdcm::encodeBitmapToFile(f, 8, 8, 8, grey.data(), 100).good());
  std::fclose(f);
  px = DecodeJpeg(g, w, h, c);
  ASSERT_EQ(c, 1);
  for (int i = 0; i < 64; ++i) EXPECT_NEAR(px[i], grey[i], 6) << i;
  // 16 bits per pixel is refused with the JPEG module's error.
  f = std::fopen((dir_ / "bad.jpg").c_str(), "wb");
  const OFCondition st = ibdcm::encodeBitmapToFile(f, 8, 8, 16, grey.data(), 90);
  std::fclose(f);
  EXPECT_TRUE(st.bad());
  EXPECT_EQ(st.module(), 5);
  EXPECT_EQ(st.code(), 256);
  // The memory form gives a JPEG stream.
  unsigned char* data = nullptr;
  unsigned long length = 0;
  ASSERT_TRUE(ibdcm::encodeBitmapToMemory(8, 8, 8, grey.data(), 90, data, length));
  ASSERT_GT(length, 4u);
  EXPECT_EQ(data[0], 0xFF);
  EXPECT_EQ(data[1], 0xD8);
  delete[] data;
}

}  // namespace

// The toolkit's own log lines reach the diagnostics sink, not standard error: warnings and
// errors as messages of the module "dcmtk" at their level, informational lines (one per
// image whose modality transform the viewer's flag skips) not at all.
TEST(ToolkitLog, WarningsGoToTheDiagnosticsSinkAndInfoIsDropped) {
  kxtest::DiagnosticCapture seen;
  ibdcm::RouteToolkitLog();
  ibdcm::RouteToolkitLog();  // a second call adds no second appender
  OFLogger logger = OFLog::getLogger("dcmtk.dcmimgle");
  OFLOG_INFO(logger, "configuration flag set ... ignoring possible modality transform");
  OFLOG_WARN(logger, "a warning of the toolkit");
  OFLOG_ERROR(logger, "an error of the toolkit");
  EXPECT_EQ(seen.Text(), "a warning of the toolkit\nan error of the toolkit\n");
  const auto messages = seen.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].module, "dcmtk");
  EXPECT_EQ(messages[0].level, KxLevel::Warning);
  EXPECT_EQ(messages[1].module, "dcmtk");
  EXPECT_EQ(messages[1].level, KxLevel::Error);
}

// The program routes the toolkit's log to its own appender at start: making a built image (a
// copy holding one frame of a multi-frame image) still shows no pixel-count warning there.
TEST(ToolkitLog, BuiltImagesStayQuietThroughTheProgramsAppender) {
  if (!fs::exists(Samples() / "SC_rgb_rle_2frame.dcm")) GTEST_SKIP() << "pydicom samples missing";
  ibdcm::RouteToolkitLog();
  kxtest::DiagnosticCapture seen;
  // Whole-image loading for this test only: the process's set-up (frame-wise, as the
  // viewer's) is put back at its end.
  const kxtest::NewMultiFrameScope wholeImages(false);
  {
    CDICOMImage image;
    EXPECT_EQ(image.o_bLoadDICOM((Samples() / "SC_rgb_rle_2frame.dcm").string().c_str(), false), 1);
  }
  EXPECT_EQ(seen.Text().find("pixel count differ"), std::string::npos) << seen.Text();
}
