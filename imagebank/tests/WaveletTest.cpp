// The wavelet files: lossless and lossy round trips on real CT and MR images, the file
// layout as dcmdump sees it, the sample range placements, loading through the image
// object, and the refusals (bad streams, multi-frame sources, encoding through the toolkit).
#include <imagebank/CDICOMImage.h>
#include "DicomToolkit.h"
#include "WaveletCodec.h"
#include "WaveletFile.h"

#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcvrlo.h>
#include <dcmtk/dcmdata/dcvrus.h>

#include <gtest/gtest.h>
#include <win32/cnumbers.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Registers the codecs once before the first test and removes them after the last, so the tests
// share one registration.
class WaveletEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { o_vRegisterCodecs(); }
  void TearDown() override { o_vDeregisterCodecs(); }
};
// The initialiser runs before main starts the tests, and that call is the variable's only purpose.
// The test library takes ownership of the object and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new WaveletEnvironment);

std::string Sample(const char* name) {
  static const std::string dir = kxtest::PydicomTestFiles();
  return (fs::path(dir) / name).string();
}

// The native pixels of a file, decoded from any syntax (the wavelet one included).
std::vector<uint8_t> NativePixels(const std::string& path, DcmFileFormat* keep = nullptr) {
  // A caller that passes keep can go on using the decoded file; otherwise the file object ends
  // with this function.
  DcmFileFormat local;
  DcmFileFormat& f = keep ? *keep : local;
  if (f.loadFile(path.c_str()).bad()) return {};
  // This has to come before the change of representation. A wavelet file names an ordinary
  // transfer syntax, so the toolkit would take the stream for native pixels. Files of other kinds
  // pass through this step unchanged.
  if (ibwave::DecodeWaveletPixelData(&f).bad()) return {};
  DcmDataset* ds = f.getDataset();
  if (ds->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad()) return {};
  DcmElement* px = nullptr;
  Uint8* data = nullptr;
  if (ds->findAndGetElement(DCM_PixelData, px).bad() || px->getUint8Array(data).bad()) return {};
  // The pixels are copied because the array belongs to the dataset and may go with the local file
  // object. Each failure above returns an empty vector instead.
  return std::vector<uint8_t>(data, data + px->getLength());
}

// Returns "?" for a file that can't be loaded and an empty text for one without the element, so
// neither is mistaken for a wavelet marker.
std::string MetaMarker(const std::string& path) {
  DcmFileFormat f;
  OFString v;
  if (f.loadFile(path.c_str()).bad()) return "?";
  f.getMetaInfo()->findAndGetOFString(DCM_ImplementationVersionName, v);
  return v.c_str();
}

// A synthetic 8-bit grey file: a gradient with some texture.
std::string Write8Bit(const kxtest::TempDir& dir, Uint16 rows, Uint16 cols, Sint32 frames = 1) {
  DcmFileFormat f;
  DcmDataset* ds = f.getDataset();
  ds->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.7");
  ds->putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4.5.6.7");
  ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
  ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
  ds->putAndInsertUint16(DCM_Rows, rows);
  ds->putAndInsertUint16(DCM_Columns, cols);
  ds->putAndInsertUint16(DCM_BitsAllocated, 8);
  ds->putAndInsertUint16(DCM_BitsStored, 8);
  ds->putAndInsertUint16(DCM_HighBit, 7);
  ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
  // The frame count is written only for several frames; a single-frame file has no such element.
  if (frames > 1) ds->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
  std::vector<Uint8> px(static_cast<size_t>(rows) * cols * frames);
  // Half the column, the row modulo 64 and a texture of 0 to 12 are added, and the cast wraps sums
  // above 255. With 513 columns, sample 515 is column 2 of row 1 and gets 1 + 1 + 3 = 5.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<Uint8>((i % cols) / 2 + (i / cols) % 64 + ((i * 7919) % 13));
  ds->putAndInsertUint8Array(DCM_PixelData, px.data(), px.size());
  const std::string path = dir.File("grey8.dcm");
  // An ASSERT can't be used here, since it returns without a value and this function must return
  // the path.
  EXPECT_TRUE(f.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
  return path;
}

// Measures the error against the value range found in the first image, not against the full 16
// bits, so the original has to be passed first. A range of 1000 with a mean squared error of 10
// gives 50 dB.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool isSigned) {
  const size_t n = std::min(a.size(), b.size()) / 2;
  double se = 0, lo = 1e9, hi = -1e9;
  for (size_t i = 0; i < n; ++i) {
    int16_t sa, sb;
    // Copying the two bytes avoids reading a 16-bit value through a pointer to bytes.
    std::memcpy(&sa, &a[2 * i], 2);
    std::memcpy(&sb, &b[2 * i], 2);
    const double va = isSigned ? sa : static_cast<uint16_t>(sa), vb = isSigned ? sb : static_cast<uint16_t>(sb);
    se += (va - vb) * (va - vb);
    lo = std::min(lo, va);
    hi = std::max(hi, va);
  }
  const double mse = se / n;
  // Identical images would mean a division by zero, so they give 999, which the lossy test uses to
  // tell that nothing was lost.
  return mse == 0 ? 999.0 : 10 * std::log10((hi - lo) * (hi - lo) / mse);
}

class Wavelet : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so a machine without the samples reports
    // skipped tests and not failures.
    if (!fs::exists(Sample("CT_small.dcm"))) GTEST_SKIP() << "pydicom samples missing";
  }
  kxtest::TempDir dir_{"ib-wavelet"};
};

TEST_F(Wavelet, LosslessIsBitExactOnRealImages) {
  struct Case {
    std::string source;
    const char* what;
  };
  const std::vector<Case> cases = {
      {Sample("CT_small.dcm"), "16-bit signed CT"},
      {Sample("MR_small.dcm"), "16-bit MR"},
      {Sample("MR_small_implicit.dcm"), "MR read in implicit VR"},
      {Sample("SC_rgb_small_odd.dcm"), "3 x 3 RGB"},
      {Sample("SC_rgb_rle.dcm"), "RGB read from RLE"},
      {Write8Bit(dir_, 511, 513), "8-bit 513 x 511"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DcmFileFormat src;
    ASSERT_TRUE(src.loadFile(c.source.c_str()).good());
    const std::string out = dir_.File("lossless.dcm");
    ASSERT_EQ(1, o_bSaveDicomToWaveletLossless(&src, out.c_str()));
    EXPECT_EQ("VARN LOSSLESS", MetaMarker(out));
    const std::vector<uint8_t> before = NativePixels(c.source), after = NativePixels(out);
    ASSERT_FALSE(before.empty());
    // One byte of difference is allowed for padding, as a DICOM value has an even length. The 513
    // x 511 image has 262143 bytes and the 3 x 3 RGB one 27, so one side may hold a byte more than
    // the other.
    ASSERT_GE(after.size(), before.size() - 1);
    EXPECT_EQ(0, std::memcmp(before.data(), after.data(), std::min(before.size(), after.size())));
  }
}

TEST_F(Wavelet, LosslessKeepsTheSourceSyntaxAndDcmdumpReadsIt) {
  DcmFileFormat src;
  ASSERT_TRUE(src.loadFile(Sample("MR_small_implicit.dcm").c_str()).good());
  const std::string out = dir_.File("implicit.dcm");
  ASSERT_EQ(1, o_bSaveDicomToWaveletLossless(&src, out.c_str()));
  std::string dump;
  // A separate program reads the file, which shows that ordinary DICOM readers can open it and
  // list its elements, though they see only a stream as its pixels.
  ASSERT_EQ(0, kxtest::RunProgram({"dcmdump", "-M", out}, &dump, true));
  EXPECT_NE(std::string::npos, dump.find("LittleEndianImplicit"));
  EXPECT_NE(std::string::npos, dump.find("[VARN LOSSLESS]"));
  // No private transfer syntax UID in the bytes of the file.
  const std::string bytes = kxtest::TempDir::Read(out);
  EXPECT_EQ(std::string::npos, bytes.find(ibdcm::WaveletLosslessUID()));
  EXPECT_EQ(std::string::npos, bytes.find(ibdcm::WaveletLossyUID()));
  // The source object is left alone.
  OFString version;
  src.getMetaInfo()->findAndGetOFString(DCM_ImplementationVersionName, version);
  EXPECT_NE("VARN LOSSLESS", version);
}

TEST_F(Wavelet, LossyStaysWithinTheErrorOfItsRate) {
  struct Case {
    const char* name;
    bool isSigned;
    unsigned ratio;
    double minPsnr;
  };
  // Each limit belongs to one image and one ratio: a higher ratio leaves fewer bytes and gets a
  // lower limit, as the two CT cases show.
  for (const Case& c : {Case{"CT_small.dcm", true, 5, 45.0}, Case{"CT_small.dcm", true, 10, 38.0},
                        Case{"MR_small.dcm", true, 5, 40.0}}) {
    SCOPED_TRACE(std::string(c.name) + " ratio " + std::to_string(c.ratio));
    DcmFileFormat src;
    ASSERT_TRUE(src.loadFile(Sample(c.name).c_str()).good());
    const std::string out = dir_.File("lossy.dcm");
    ASSERT_EQ(1, o_bSaveDicomToWaveletLossy(&src, out.c_str(), c.ratio, false));
    EXPECT_EQ("VARN LOSSY", MetaMarker(out));
    const std::vector<uint8_t> before = NativePixels(Sample(c.name)), after = NativePixels(out);
    ASSERT_EQ(before.size(), after.size());
    const double psnr = Psnr(before, after, c.isSigned);
    KxPrintfC("wavelet lossy %s ratio %u: PSNR %.1f dB, file %ju bytes\n", c.name, c.ratio, psnr,
                static_cast<uintmax_t>(fs::file_size(out)));
    EXPECT_GT(psnr, c.minPsnr);
    EXPECT_LT(psnr, 999.0);  // lossy really lost something
    // The stream respects its target size.
    DcmFileFormat w;
    // Loaded again without decoding, so that the length of the pixel element is that of the
    // stream.
    ASSERT_TRUE(w.loadFile(out.c_str()).good());
    DcmElement* px = nullptr;
    ASSERT_TRUE(w.getDataset()->findAndGetElement(DCM_PixelData, px).good());
    // The extra byte covers the padding to an even length. The CT has 128 x 128 x 2 = 32768 bytes;
    // at ratio 5 the limit is 6553, and a stream of that length is stored as 6554.
    EXPECT_LE(px->getLength(), before.size() / c.ratio + 1);
  }
}

TEST_F(Wavelet, SignedRangeInThePrivateBlockOrTheStandardElements) {
  // The real CT moved down by 1024 so that it holds negative samples, as CT numbers do.
  DcmFileFormat src;
  ASSERT_TRUE(src.loadFile(Sample("CT_small.dcm").c_str()).good());
  std::vector<uint8_t> original = NativePixels(Sample("CT_small.dcm"));
  for (size_t i = 0; i + 1 < original.size(); i += 2) {
    int16_t v;
    std::memcpy(&v, &original[i], 2);
    v = static_cast<int16_t>(v - 1024);
    std::memcpy(&original[i], &v, 2);
  }
  ASSERT_TRUE(src.getDataset()->putAndInsertUint8Array(DCM_PixelData, original.data(), original.size()).good());
  int16_t lo = 0, hi = 0;
  // The length is given in bytes, not in samples, so the size of the byte vector is passed as it
  // stands.
  ASSERT_EQ(1, GetMinMaxSigned16(reinterpret_cast<const int16_t*>(original.data()),
                                 static_cast<uint32_t>(original.size()), &lo, &hi));
  // Without a negative sample the signed range would not be tested at all.
  ASSERT_LT(lo, 0);
  // The source's own range elements are removed: the private block alone must do.
  src.getDataset()->findAndDeleteElement(DCM_SmallestImagePixelValue);
  src.getDataset()->findAndDeleteElement(DCM_LargestImagePixelValue);
  const std::string priv = dir_.File("private.dcm"), standard = dir_.File("standard.dcm");
  ASSERT_EQ(1, o_bSaveDicomToWaveletLossy(&src, priv.c_str(), 4, false));
  // The last argument chooses where the range goes: false writes it to the private block, true to
  // the standard smallest and largest value elements.
  ASSERT_EQ(1, o_bSaveDicomToWaveletLossy(&src, standard.c_str(), 4, true));
  {
    DcmFileFormat f;
    ASSERT_TRUE(f.loadFile(priv.c_str()).good());
    DcmDataset* ds = f.getDataset();
    const int bb = FindPrivateCreatorBlock(ds, kWaveletRangeCreator, 0x0029);
    ASSERT_GE(bb, 0x10);
    Uint16 s = 0, l = 0;
    // The creator's block number forms the high byte of the element number. Block 0x10 puts the
    // smallest value at 0x1006 and the largest at 0x1007.
    EXPECT_TRUE(ds->findAndGetUint16(DcmTagKey(0x0029, static_cast<Uint16>(bb << 8 | 6)), s).good());
    EXPECT_TRUE(ds->findAndGetUint16(DcmTagKey(0x0029, static_cast<Uint16>(bb << 8 | 7)), l).good());
    // The range is stored in unsigned elements, so negative limits are compared by their bit
    // pattern: -5 would be stored as 65531.
    EXPECT_EQ(static_cast<Uint16>(lo), s);
    EXPECT_EQ(static_cast<Uint16>(hi), l);
    EXPECT_FALSE(ds->tagExists(DCM_SmallestImagePixelValue));
  }
  {
    DcmFileFormat f;
    ASSERT_TRUE(f.loadFile(standard.c_str()).good());
    Uint16 s = 0;
    EXPECT_TRUE(f.getDataset()->findAndGetUint16(DCM_SmallestImagePixelValue, s).good());
    EXPECT_EQ(static_cast<Uint16>(lo), s);
    // 0 means that the creator was not found, so the range is in one place only.
    EXPECT_EQ(0, FindPrivateCreatorBlock(f.getDataset(), kWaveletRangeCreator, 0x0029));
  }
  for (const std::string& p : {priv, standard}) {
    const std::vector<uint8_t> back = NativePixels(p);
    ASSERT_EQ(original.size(), back.size());
    int16_t blo = 0, bhi = 0;
    GetMinMaxSigned16(reinterpret_cast<const int16_t*>(back.data()), static_cast<uint32_t>(back.size()), &blo, &bhi);
    // Lossy decoding may change samples but must not take them beyond the stored range. Near the
    // ends of the 16-bit range such a sample could wrap to the opposite sign.
    EXPECT_GE(blo, lo);
    EXPECT_LE(bhi, hi);
    EXPECT_GT(Psnr(original, back, true), 40.0);
  }
}

TEST_F(Wavelet, LoadsThroughTheImageObject) {
  DcmFileFormat src;
  ASSERT_TRUE(src.loadFile(Sample("CT_small.dcm").c_str()).good());
  const std::string out = dir_.File("ct.dcm");
  ASSERT_EQ(1, o_bSaveDicomToWaveletLossless(&src, out.c_str()));
  // Both ways of loading have to give the same results, so all the checks below run for each.
  for (bool frameWise : {false, true}) {
    CDICOMImage image;
    ASSERT_EQ(1, image.o_bLoadDICOM(out.c_str(), frameWise)) << frameWise;
    EXPECT_EQ(1, image.o_bEstUnFichierDicomVARNLossless());
    // The image object writes the decoded image again as a wavelet file, and as an
    // ordinary file without the marker (its pixels are no longer a stream).
    const std::string again = dir_.File("again.dcm"), plain = dir_.File("plain.dcm");
    // With 0 as the rate the copy has to match the source bit for bit, unlike the lossy ratios
    // used above.
    EXPECT_EQ(1, image.o_bSaveDicomToWavelet(again.c_str(), 0, false));
    EXPECT_EQ(NativePixels(Sample("CT_small.dcm")), NativePixels(again));
    // Written again with its marker kept: the marker stays only over a stream.
    EXPECT_EQ(1, image.o_bReconstruitFichierDICOM(plain.c_str(), 1, ibdcm::VXS_LittleEndianExplicit));
    DcmFileFormat written;
    ASSERT_TRUE(written.loadFile(plain.c_str()).good());
    DcmElement* px = nullptr;
    ASSERT_TRUE(written.getDataset()->findAndGetElement(DCM_PixelData, px).good());
    // Native pixels of this 128 x 128 image take 32768 bytes, so a shorter element can only be a
    // stream. The marker must agree with the content, because it is what tells a wavelet file from
    // an ordinary one.
    const bool isStream = px->getLength() < 128u * 128u * 2u;
    EXPECT_EQ(isStream ? "VARN LOSSLESS" : ibdcm::kImplementationVersionName, MetaMarker(plain));
    EXPECT_EQ(NativePixels(Sample("CT_small.dcm")), NativePixels(plain));
  }
}

TEST_F(Wavelet, RefusesWhatItCannotStore) {
  // Three frames, to show that both the lossless and the lossy writer accept single-frame images
  // only.
  const std::string multi = Write8Bit(dir_, 16, 16, 3);
  DcmFileFormat f;
  ASSERT_TRUE(f.loadFile(multi.c_str()).good());
  const std::string out = dir_.File("refused.dcm");
  EXPECT_EQ(0, o_bSaveDicomToWaveletLossless(&f, out.c_str()));
  EXPECT_EQ(0, o_bSaveDicomToWaveletLossy(&f, out.c_str(), 10, true));
  // A refusal has to come before the output is created, so that no partial file is left behind.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(0, o_bSaveDicomToWaveletLossless(nullptr, out.c_str()));
  // 32-bit samples are not a codec input.
  DcmFileFormat dose;
  ASSERT_TRUE(dose.loadFile(Sample("rtdose_1frame.dcm").c_str()).good());
  EXPECT_EQ(0, o_bSaveDicomToWaveletLossless(&dose, out.c_str()));
  EXPECT_FALSE(fs::exists(out));
}

// A marked file whose stream is damaged or disagrees with the dataset is refused.
TEST_F(Wavelet, BadStreamsAreRefused) {
  DcmFileFormat src;
  ASSERT_TRUE(src.loadFile(Sample("MR_small.dcm").c_str()).good());
  const std::string good = dir_.File("good.dcm");
  ASSERT_EQ(1, o_bSaveDicomToWaveletLossless(&src, good.c_str()));
  struct Case {
    const char* what;
    void (*edit)(DcmDataset*);
  };
  const Case cases[] = {
      {"colour type 3", [](DcmDataset* ds) {
         DcmElement* px = nullptr;
         Uint8* d = nullptr;
         ds->findAndGetElement(DCM_PixelData, px);
         px->getUint8Array(d);
         // Byte 4 of the stream holds the colour type, and 3 is not one that the decoder accepts.
         d[4] = 3;
       }},
      {"rows disagree", [](DcmDataset* ds) { ds->putAndInsertUint16(DCM_Rows, 32); }},
      {"bits disagree", [](DcmDataset* ds) { ds->putAndInsertUint16(DCM_BitsAllocated, 8); }},
      {"cut stream", [](DcmDataset* ds) {
         DcmElement* px = nullptr;
         Uint8* d = nullptr;
         ds->findAndGetElement(DCM_PixelData, px);
         px->getUint8Array(d);
         // The half is copied first, because storing a new value replaces the array that d points
         // into.
         std::vector<Uint8> half(d, d + px->getLength() / 2);
         px->putUint8Array(half.data(), static_cast<unsigned long>(half.size()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DcmFileFormat f;
    ASSERT_TRUE(f.loadFile(good.c_str()).good());
    // The toolkit may leave large values on disk until they are needed. Loading them now lets the
    // edits work in memory, independent of the good file.
    f.loadAllDataIntoMemory();
    c.edit(f.getDataset());
    const std::string bad = dir_.File("bad.dcm");
    // Keeping the meta header matters here: by default the toolkit writes its own version name on
    // saving, the marker would be lost and the bad stream would be taken for ordinary pixels.
    ASSERT_TRUE(f.saveFile(bad.c_str(), EXS_LittleEndianExplicit, EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0, 0,
                           EWM_dontUpdateMeta)
                    .good());
    ASSERT_EQ("VARN LOSSLESS", MetaMarker(bad));
    DcmFileFormat g;
    ASSERT_TRUE(g.loadFile(bad.c_str()).good());
    // The damage has to be noticed by the decoder itself and, below, by the image object that
    // loads the same file.
    EXPECT_TRUE(ibwave::DecodeWaveletPixelData(&g).bad());
    CDICOMImage image;
    EXPECT_EQ(0, image.o_bLoadDICOM(bad.c_str(), false));
  }
}

TEST(WaveletHelpers, MinMaxAndPrivateBlocks) {
  const int16_t s[] = {300, -5, 12, 299};
  int16_t lo = 0, hi = 0;
  EXPECT_EQ(1, GetMinMaxSigned16(s, sizeof s, &lo, &hi));
  EXPECT_EQ(-5, lo);
  EXPECT_EQ(300, hi);  // the first sample being the largest still counts
  // An empty input succeeds and gives back the starting values, smallest above largest. The
  // unsigned form below gives 0 and 0 instead, so callers can't test both for emptiness in the
  // same way.
  EXPECT_EQ(1, GetMinMaxSigned16(s, 0, &lo, &hi));
  EXPECT_EQ(32767, lo);
  EXPECT_EQ(-32768, hi);
  EXPECT_EQ(0, GetMinMaxSigned16(nullptr, 8, &lo, &hi));
  const uint16_t u[] = {7, 65535, 3};
  uint16_t ulo = 1, uhi = 1;
  EXPECT_EQ(1, GetMinMaxUnsigned16(u, sizeof u, &ulo, &uhi));
  EXPECT_EQ(3, ulo);
  EXPECT_EQ(65535, uhi);
  EXPECT_EQ(1, GetMinMaxUnsigned16(u, 0, &ulo, &uhi));
  EXPECT_EQ(0, ulo);
  EXPECT_EQ(0, uhi);

  DcmDataset ds;
  EXPECT_EQ(0x10, FindFreePrivateBlock(&ds, 0x0029));
  // Private creators sit at elements 0x10 to 0xFF of a group. With 0x10 to 0x12 taken by another
  // creator, the first free one is 0x13.
  for (Uint16 bb = 0x10; bb <= 0x12; ++bb) ds.putAndInsertString(DcmTagKey(0x0029, bb), "OTHER");
  EXPECT_EQ(0x13, FindFreePrivateBlock(&ds, 0x0029));
  ds.putAndInsertString(DcmTagKey(0x0029, 0x0014), "VARN LOSSY2");  // stored padded to 12 characters
  // The search has to look past the padding of the stored name, while the next check shows that
  // upper and lower case differ.
  EXPECT_EQ(0x14, FindPrivateCreatorBlock(&ds, "VARN LOSSY2", 0x0029));
  EXPECT_EQ(0, FindPrivateCreatorBlock(&ds, "varn lossy2", 0x0029));
  // The counter is 16 bits wide so that it can pass 0xFF and end the loop; a byte would wrap to 0.
  for (Uint16 bb = 0x10; bb <= 0xFF; ++bb) ds.putAndInsertString(DcmTagKey(0x0029, bb), "FULL");
  EXPECT_EQ(0x10, FindFreePrivateBlock(&ds, 0x0029));

  DcmElement* e = NewPrivateElement(DcmTagKey(0x0029, 0x1106), "VARN");
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(EVR_US, e->ident());
  // The element was not put in a dataset, so the test still owns it.
  delete e;
}

// Adds the three placements of the range from the weakest to the strongest, each with its own
// values, so the value read shows which one won: first the standard elements, then the old private
// placement, then the private block.
TEST(WaveletHelpers, RangeReadOrder) {
  DcmDataset ds;
  uint16_t lo = 0, hi = 0;
  EXPECT_FALSE(ibwave::ReadSampleRange(&ds, lo, hi));
  ds.putAndInsertUint16(DCM_SmallestImagePixelValue, 1);
  ds.putAndInsertUint16(DCM_LargestImagePixelValue, 2);
  EXPECT_TRUE(ibwave::ReadSampleRange(&ds, lo, hi));
  EXPECT_EQ(1, lo);
  auto put = [&ds](Uint16 g, Uint16 e, Uint16 v) {
    DcmUnsignedShort* us = new DcmUnsignedShort(DcmTag(g, e, EVR_US));
    us->putUint16(v);
    // The dataset takes ownership of the element, and the flag lets it replace one that has the
    // same tag.
    ds.insert(us, OFTrue);
  };
  auto putText = [&ds](Uint16 g, Uint16 e, const char* v) {
    DcmLongString* lo = new DcmLongString(DcmTag(g, e, EVR_LO));
    lo->putString(v);
    ds.insert(lo, OFTrue);
  };
  // Once this old marker is present the standard elements no longer count: the read fails although
  // 1 and 2 are still there, until both old values exist.
  putText(0x0009, 0x0002, "VARN LOSSY2");
  EXPECT_FALSE(ibwave::ReadSampleRange(&ds, lo, hi));  // the old placement needs both values
  put(0x0029, 0x0106, 3);
  put(0x0029, 0x0107, 4);
  EXPECT_TRUE(ibwave::ReadSampleRange(&ds, lo, hi));
  EXPECT_EQ(3, lo);
  // A creator at element 0x11 reserves 0x1100 to 0x11FF, so its values go to 0x1106 and 0x1107.
  // They win over the old placement, which still holds 3 and 4.
  putText(0x0029, 0x0011, "VARN LOSSY2");
  put(0x0029, 0x1106, 5);
  put(0x0029, 0x1107, 6);
  EXPECT_TRUE(ibwave::ReadSampleRange(&ds, lo, hi));
  EXPECT_EQ(5, lo);
  EXPECT_EQ(6, hi);
}

TEST(WaveletCodecRegistration, DecodeOnlyAndOnce) {
  // The environment has registered the codecs already, so this is the second call.
  o_vRegisterCodecs();  // a second registration changes nothing
  ASSERT_TRUE(WaveletCodecsRegistered());
  const DcmCodecParameter* param = nullptr;
  const DcmCodec* lossy = RegisteredWaveletDecoder(ibwave::WaveletSyntax::Lossy, &param);
  // The parameter output is optional, and a null pointer leaves it out.
  const DcmCodec* lossless = RegisteredWaveletDecoder(ibwave::WaveletSyntax::Lossless, nullptr);
  ASSERT_NE(nullptr, lossy);
  ASSERT_NE(nullptr, lossless);
  ASSERT_NE(nullptr, param);
  EXPECT_STREQ("DcmWaveletCodecParameter", param->className());
  EXPECT_NE(lossy, lossless);
  // The toolkit never picks them for a change between its own syntaxes.
  for (const DcmCodec* codec : {lossy, lossless}) {
    EXPECT_FALSE(codec->canChangeCoding(EXS_LittleEndianExplicit, EXS_LittleEndianImplicit));
    EXPECT_FALSE(codec->canChangeCoding(EXS_JPEGProcess14SV1, EXS_LittleEndianExplicit));
  }
  DcmPixelSequence* seq = nullptr;
  DcmStack stack;
  OFBool remove = OFFalse;
  const Uint16 px[4] = {1, 2, 3, 4};
  // Writing goes through the save functions, so both decoders refuse to encode, whether they are
  // handed raw samples, as here, or an existing pixel sequence, as below.
  EXPECT_EQ(EC_IllegalCall, lossy->encode(px, 8, nullptr, seq, param, stack, remove));
  EXPECT_EQ(EC_IllegalCall,
            lossless->encode(EXS_LittleEndianExplicit, nullptr, nullptr, nullptr, seq, param, stack, remove));
}

TEST(WaveletCodecStream, SixCallRoundTripAndHeader) {
  std::vector<uint16_t> grey(40 * 30);
  // The values run through 0 to 4095 in steps of 37 and wrap: sample 110 is 4070 and sample 111 is
  // 11. Such jumps make an inexact round trip easy to notice.
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint16_t>((i * 37) % 4096);
  ibwave::WaveletImageDesc img;
  img.width = 40;
  img.height = 30;
  img.pixels = grey.data();
  // Counted in samples, not bytes; equal to the width, so the rows follow each other without a
  // gap.
  img.lineSamples = 40;
  img.pixelFormat = ibwave::kPixelGrey16;
  img.xResolution = 72;
  // Differs from the horizontal resolution, so a header that swapped the two would give 72 below.
  img.yResolution = 96;
  std::vector<uint8_t> out(grey.size() * 4);
  uint32_t length = 0;
  // 2400 equals the raw size of the image, 40 * 30 * 2 bytes, and at this value the round trip
  // below has to be exact. The output array is twice as large, and length receives the bytes
  // really used.
  ASSERT_TRUE(ibwave::Compress(img, out.data(), static_cast<uint32_t>(out.size()), 2400, length));
  ibwave::WaveletStreamInfo info;
  ASSERT_TRUE(ibwave::ReadStreamInfo(out.data(), length, info));
  EXPECT_EQ(40u, info.width);
  EXPECT_EQ(30u, info.height);
  EXPECT_EQ(96u, info.yResolution);
  EXPECT_EQ(ibwave::kColourGrey16, info.colourType);
  std::vector<uint16_t> back(grey.size());
  // The output size is in bytes, hence twice the number of samples. The last four values describe
  // the expected image: 1 sample per pixel, 16 bits, 40 wide and 30 high.
  ASSERT_TRUE(ibwave::Decompress(out.data(), length, back.data(), static_cast<uint32_t>(back.size() * 2), 1, 16, 40, 30));
  EXPECT_EQ(grey, back);
  // Too small an output array, or a stream that is not one of ours.
  EXPECT_FALSE(ibwave::Decompress(out.data(), length, back.data(), 100, 0, 0, 0, 0));
  // Changing the first byte is enough for the header to be refused, even though the rest of the
  // stream is intact.
  out[0] = 'Z';
  EXPECT_FALSE(ibwave::ReadStreamInfo(out.data(), length, info));
}

}  // namespace
