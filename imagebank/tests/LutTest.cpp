// DICOM LUTs, VOI windows, the display LUT and the library's exception.
#include <imagebank/CGDicomLut.h>
#include <imagebank/CGLUT.h>
#include <testsupport/Diagnostics.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcvrlo.h>
#include <dcmtk/dcmdata/dcvrus.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct LutElements {
  DcmUnsignedShort descriptor{DCM_LUTDescriptor};
  DcmLongString explanation{DCM_LUTExplanation};
  DcmUnsignedShort data{DCM_LUTData};
  LutElements(Uint16 entries, Uint16 first, Uint16 bits, const std::vector<Uint16>& values) {
    const Uint16 d[3] = {entries, first, bits};
    descriptor.putUint16Array(d, 3);
    explanation.putString("TEST LUT");
    data.putUint16Array(values.data(), values.size());
  }
};

TEST(DicomLut, DescriptorZeroMeans65536Entries) {
  std::vector<Uint16> values(65536);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<Uint16>(i);
  LutElements e(0, 0, 16, values);
  CGDicomLut lut;
  ASSERT_TRUE(lut.LoadLUT(e.descriptor, e.explanation, e.data, E_LUT_VOI));
  EXPECT_EQ(lut.GetNumberOfEntry(), 65536);
  EXPECT_EQ(lut.GetFirstEntry(), 0);
  EXPECT_EQ(lut.GetEntry(65535), 65535);
  EXPECT_STREQ(lut.GetExplantion(), "TEST LUT");
  EXPECT_DOUBLE_EQ(lut.GetWitdh(), 65535);
}

TEST(DicomLut, EightBitEntriesDeliveredAsWordsTakeLowBytes) {
  std::vector<Uint16> values(4096);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<Uint16>(i & 0xFF);
  LutElements e(4096, 0, 8, values);
  CGDicomLut lut;
  ASSERT_TRUE(lut.LoadLUT(e.descriptor, e.explanation, e.data, E_LUT_VOI));
  EXPECT_EQ(lut.GetTableBytes(), 4096);
  EXPECT_EQ(lut.GetEntry(257), 1);
  EXPECT_EQ(lut.GetMin(), 0);
  EXPECT_EQ(lut.GetMax(), 255);
}

TEST(DicomLut, RefusesWrongSizesAndConstantTables) {
  CGDicomLut lut;
  LutElements wrong(100, 0, 16, std::vector<Uint16>(30, 1));
  {
    // The refusal is told through the diagnostics hook, not printed.
    kxtest::DiagnosticCapture diagnostics;
    EXPECT_FALSE(lut.LoadLUT(wrong.descriptor, wrong.explanation, wrong.data, E_LUT_VOI));
    EXPECT_EQ(diagnostics.Text(), "CGDicomLut::SetLUT - ERROR in number of value in the LUT\n");
  }
  EXPECT_FALSE(lut.HasLut());
  LutElements flat(16, 0, 16, std::vector<Uint16>(16, 7));
  EXPECT_FALSE(lut.LoadLUT(flat.descriptor, flat.explanation, flat.data, E_LUT_VOI));
  EXPECT_FALSE(lut.HasLut());
}

// Signed outputs take a byte only when they fit in one: -156 .. 50 needs 16-bit entries.
TEST(DicomLut, SignedModalityOutputsKeepTheirSign) {
  CGDicomLut wide;
  ASSERT_TRUE(wide.CreateModalityLut(16, true, 868, 1074, 1.0, -1024.0));
  EXPECT_TRUE(wide.IsOutputSigned());
  EXPECT_EQ(wide.GetNumberOfBits(), 10);
  EXPECT_EQ(wide.GetEntry(0), -156);
  EXPECT_EQ(wide.GetEntry(206), 50);
  CGDicomLut narrow;
  ASSERT_TRUE(narrow.CreateModalityLut(16, true, 998, 1074, 1.0, -1024.0));
  EXPECT_EQ(narrow.GetNumberOfBits(), 8);
  EXPECT_EQ(narrow.GetEntry(0), -26);
  EXPECT_EQ(narrow.GetEntry(76), 50);
}

TEST(DicomLut, ModalityLutFromRescale) {
  CGDicomLut lut;
  ASSERT_TRUE(lut.CreateModalityLut(12, false, 0, 4095, 1.0, -1024.0));
  EXPECT_EQ(lut.GetNumberOfEntry(), 4096);
  EXPECT_DOUBLE_EQ(lut.GetWitdh(), 4095);
  EXPECT_TRUE(lut.IsOutputSigned());
  EXPECT_EQ(lut.GetNumberOfBits(), 12);
  EXPECT_EQ(lut.GetTableBytes(), 8192);
  EXPECT_EQ(lut.GetEntry(0), -1024);
  EXPECT_EQ(lut.GetEntry(4095), 3071);
  EXPECT_EQ(lut.GetType(), E_LUT_MODALITY_RESCALE);
  CGDicomLut identity;
  EXPECT_FALSE(identity.CreateModalityLut(12, false, 0, 4095, 1.0, 0.0));
  EXPECT_FALSE(identity.HasLut());
  // Copies share the table, which is never written after it is made.
  CGDicomLut copy(lut);
  EXPECT_EQ(copy.GetLut(), lut.GetLut());
  EXPECT_EQ(copy.GetEntry(100), -924);
  CGDicomLut* clone = lut.Clone();
  EXPECT_EQ(clone->GetEntry(4095), 3071);
  delete clone;
}

// The images of a series mostly have one rescale over one range of samples: their modality
// LUTs hold one table. Any other input (depth, sign, range, slope, intercept) makes another.
TEST(DicomLut, SameRescaleSharesOneTable) {
  CGDicomLut first, second;
  ASSERT_TRUE(first.CreateModalityLut(16, true, -1000, 3000, 1.0, -1024.0));
  ASSERT_TRUE(second.CreateModalityLut(16, true, -1000, 3000, 1.0, -1024.0));
  EXPECT_EQ(first.GetLut(), second.GetLut());
  EXPECT_EQ(second.GetEntry(0), -2024);
  EXPECT_EQ(second.GetEntry(4000), 1976);
  struct Other {
    int depth;
    bool isSigned;
    int low, high;
    double slope, intercept;
  };
  for (const Other& o : {Other{12, true, -1000, 3000, 1.0, -1024.0}, Other{16, false, -1000, 3000, 1.0, -1024.0},
                         Other{16, true, -999, 3000, 1.0, -1024.0}, Other{16, true, -1000, 3001, 1.0, -1024.0},
                         Other{16, true, -1000, 3000, 2.0, -1024.0}, Other{16, true, -1000, 3000, 1.0, -1000.0}}) {
    CGDicomLut other;
    ASSERT_TRUE(other.CreateModalityLut(o.depth, o.isSigned, o.low, o.high, o.slope, o.intercept));
    EXPECT_NE(other.GetLut(), first.GetLut()) << o.depth << " " << o.isSigned << " " << o.low << " " << o.high;
    EXPECT_EQ(other.GetEntry(0), static_cast<int>(std::trunc(o.intercept + o.slope * o.low)));
  }
}

// A shared table stays as long as one LUT holds it; one made again after the last is gone is
// right; a LUT whose parameters change takes a table of its own (a display stage given the
// same table again keeps the parameters it had), the others keep theirs.
TEST(DicomLut, SharedTablesOutliveTheirMakerAndSplitOnChange) {
  auto maker = std::make_unique<CGDicomLut>();
  ASSERT_TRUE(maker->CreateModalityLut(12, false, 0, 4095, 1.0, -1024.0));
  CGDicomLut kept(*maker);
  maker.reset();
  EXPECT_EQ(kept.GetEntry(0), -1024);
  EXPECT_EQ(kept.GetEntry(4095), 3071);
  {
    CGDicomLut again;
    ASSERT_TRUE(again.CreateModalityLut(12, false, 0, 4095, 1.0, -1024.0));
    EXPECT_EQ(again.GetLut(), kept.GetLut());
  }
  CGDicomLut alone;
  {
    CGDicomLut gone;
    ASSERT_TRUE(gone.CreateModalityLut(12, false, 0, 2047, 2.0, -1024.0));
  }
  ASSERT_TRUE(alone.CreateModalityLut(12, false, 0, 2047, 2.0, -1024.0));
  EXPECT_EQ(alone.GetEntry(0), -1024);
  EXPECT_EQ(alone.GetEntry(2047), 3070);

  CGDicomLut changed(kept), signedInput(kept), same(kept);
  ASSERT_TRUE(changed.SetLUTParams(16, false, true));
  signedInput.SetInputSigned(true);
  ASSERT_TRUE(same.SetLUTParams(12, false, kept.IsOutputSigned()));
  EXPECT_NE(changed.GetLut(), kept.GetLut());
  EXPECT_NE(signedInput.GetLut(), kept.GetLut());
  EXPECT_EQ(same.GetLut(), kept.GetLut());  // nothing changed: still shared
  for (int i : {0, 1, 2048, 4095}) {
    EXPECT_EQ(changed.GetEntry(i), kept.GetEntry(i)) << i;
    EXPECT_EQ(signedInput.GetEntry(i), kept.GetEntry(i)) << i;
  }
  EXPECT_FALSE(kept.IsInputSigned());
  EXPECT_EQ(kept.GetEntry(100), -924);
}

// A table of stored values read from samples rescaled before (sample = stored - 1024):
// each sample finds its stored value's entry; samples past the table take its ends.
TEST(DicomLut, ModalityTableThroughTheImagesRescale) {
  std::vector<Uint16> values(100);
  for (int i = 0; i < 100; ++i) values[static_cast<size_t>(i)] = static_cast<Uint16>(1000 + 3 * i);
  LutElements e(100, 50, 16, values);
  CGDicomLut table;
  ASSERT_TRUE(table.LoadLUT(e.descriptor, e.explanation, e.data, E_LUT_MODALITY_SEQUENCE));
  CGDicomLut through;
  ASSERT_TRUE(through.CreateModalityLutThrough(16, true, -1024, -824, 1.0, 1024.0, table));
  EXPECT_EQ(through.GetNumberOfEntry(), 201);
  EXPECT_EQ(through.GetFirstEntry(), -1024);
  EXPECT_EQ(through.GetNumberOfBits(), 16);
  EXPECT_EQ(through.GetType(), E_LUT_MODALITY_SEQUENCE);
  EXPECT_STREQ(through.GetExplantion(), "TEST LUT");
  // Entry j is sample -1024 + j, stored value j.
  EXPECT_EQ(through.GetEntry(0), 1000);    // before the table's first stored value 50
  EXPECT_EQ(through.GetEntry(50), 1000);
  EXPECT_EQ(through.GetEntry(60), 1030);
  EXPECT_EQ(through.GetEntry(149), 1297);  // the last entry
  EXPECT_EQ(through.GetEntry(200), 1297);  // past it
  EXPECT_DOUBLE_EQ(through.GetWitdh(), 297);
  // Fractional rescales round to the nearest stored value: sample 101 is stored 50.5 -> 51.
  ASSERT_TRUE(through.CreateModalityLutThrough(16, false, 100, 120, 0.5, 0.0, table));
  EXPECT_EQ(through.GetEntry(1), 1003);
  EXPECT_EQ(through.GetEntry(20), 1030);
  CGDicomLut empty;
  EXPECT_FALSE(through.CreateModalityLutThrough(16, false, 0, 10, 1.0, 0.0, empty));
  EXPECT_FALSE(through.HasLut());
}

TEST(DicomLut, InputDepthAndOptimumWindow) {
  std::vector<Uint16> values(256);
  for (int i = 0; i < 256; ++i) values[i] = static_cast<Uint16>(i);
  LutElements e(256, 0, 8, values);
  CGDicomLut lut;
  ASSERT_TRUE(lut.LoadLUT(e.descriptor, e.explanation, e.data, E_LUT_VOI));
  ASSERT_TRUE(lut.SetLUTParams(12, false, false));
  EXPECT_EQ(lut.GetInputDepth(), 16);
  ASSERT_TRUE(lut.SetLUTParams(8, false, false));
  EXPECT_EQ(lut.GetInputDepth(), 8);
  ASSERT_TRUE(lut.SetOptimumWindowingInRange(10, 110));
  EXPECT_DOUBLE_EQ(lut.GetWitdh(), 100);
  EXPECT_DOUBLE_EQ(lut.GetCenter(), 60);
}

TEST(DicomLut, SaveLutWritesOneLinePerEntry) {
  std::vector<Uint16> values = {0, 10, 20, 30};
  LutElements e(4, 100, 8, values);
  CGDicomLut lut;
  ASSERT_TRUE(lut.LoadLUT(e.descriptor, e.explanation, e.data, E_LUT_VOI));
  const std::string path = (std::filesystem::temp_directory_path() / "imagebank_lut_dump.txt").string();
  ASSERT_TRUE(lut.SaveLut(path.c_str()));
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "256\n1\n  100\t->\t0\n  101\t->\t10\n  102\t->\t20\n  103\t->\t30\n");
  std::filesystem::remove(path);
}

TEST(ImageBankException, PrefixOnce) {
  EXPECT_STREQ(CImageBankException("erreur dans la fonction GetData()").what(),
               "ERREUR IMAGEBANK : erreur dans la fonction GetData()");
  EXPECT_STREQ(CImageBankException("ERREUR IMAGEBANK : x").what(), "ERREUR IMAGEBANK : x");
}

TEST(VoiWindow, KeepsValues) {
  std::string text = "BONE";
  VOIWindow w(300, 1500, text);
  VOIWindow c = w;
  EXPECT_STREQ(c.GetExplanation(), "BONE");
  EXPECT_DOUBLE_EQ(c.m_dWidth, 1500);
}

// The display LUT in both fill modes: cases of a CT window and the hard threshold.
class DisplayLut : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { CGLUT::InitNewDrawing(GetParam()); }
  void TearDown() override { CGLUT::InitNewDrawing(false); }
};

TEST_P(DisplayLut, CtWindowWithRescale) {
  CGLUT lut;
  lut.Set(400, 40, 12, false, false, 1.0, -1024.0);
  const unsigned char* t = lut.GetLutBuffer();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(lut.GetLutSize(), 65536);
  EXPECT_EQ(t[1064], 127);
  for (int i = 0; i <= 864; ++i) ASSERT_EQ(t[i], 0) << i;
  for (int i = 1263; i < 4096; ++i) ASSERT_EQ(t[i], 255) << i;
  // Monotone between.
  for (int i = 865; i < 1263; ++i) ASSERT_LE(t[i], t[i + 1]) << i;
}

TEST_P(DisplayLut, SignedIndexIsTwosComplement) {
  CGLUT lut;
  lut.Set(2, 0, 16, false, true, 1.0, 0.0);
  const unsigned char* t = lut.GetLutBuffer();
  // -1 lives at 65535; below the window it is black, +1 above is white.
  EXPECT_EQ(t[65535], 0);
  EXPECT_EQ(t[1], 255);
  EXPECT_EQ(t[32768], 0);  // -32768
  CGLUT inv;
  inv.Set(2, 0, 16, true, true, 1.0, 0.0);
  EXPECT_EQ(inv.GetLutBuffer()[65535], 255);
  EXPECT_EQ(inv.GetLutBuffer()[1], 0);
}

TEST_P(DisplayLut, WidthOneIsAHardThreshold) {
  CGLUT lut;
  lut.Set(1, 100, 8, false, false, 1.0, 0.0);
  const unsigned char* t = lut.GetLutBuffer();
  EXPECT_EQ(lut.GetLutSize(), 256);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], i < 100 ? 0 : 255) << i;
}

TEST_P(DisplayLut, CorrectsSlopeAndWidthAndFillsOnlyOnChange) {
  CGLUT lut;
  lut.Set(0, 10, 8, false, false, 0.0, 0.0);
  EXPECT_EQ(lut.GetWindowWidth(), 1);
  EXPECT_EQ(lut.GetSlope(), 1.0);
  const int fills = lut.GetFillCount();
  lut.Set(0, 10, 8, false, false, 0.0, 0.0);  // stored values differ from the given ones
  EXPECT_EQ(lut.GetFillCount(), fills + 1);
  lut.Set(50, 10, 8, false, false, 1.0, 0.0);
  const int after = lut.GetFillCount();
  lut.Set(50, 10, 8, false, false, 1.0, 0.0);
  EXPECT_EQ(lut.GetFillCount(), after);
}

TEST_P(DisplayLut, ColourDepthMakesNoTable) {
  CGLUT lut;
  lut.Set(10, 5, 24, false, false, 1.0, 0.0);
  EXPECT_EQ(lut.GetLutBuffer(), nullptr);
  EXPECT_EQ(lut.GetWindowWidth(), 256);
  EXPECT_EQ(lut.GetWindowCenter(), 128);
}

// A 16-bit table filled once is kept for later tables of the same window: the copy holds
// the bytes and the arithmetic form a fresh fill gives, and tables that differ only in the
// sign, the inversion, the rescale or the fill mode are never taken for one another.
class FreshLut : public CGLUT {
 public:
  void Refill() {  // what Set computes without the kept tables
    if (IsNewDrawing()) FillNewMode();
    else FillLut();
    FindRamp();
  }
};

TEST_P(DisplayLut, KeptTablesAreTheFreshTables) {
  struct Window {
    int width, center;
    bool inverted, isSigned;
    double slope, intercept;
  };
  const Window windows[] = {{400, 40, false, false, 1.0, -1024.0}, {400, 40, true, false, 1.0, -1024.0},
                            {400, 40, false, true, 1.0, -1024.0},  {400, 40, false, false, 1.0, -1000.0},
                            {400, 40, false, false, 2.0, -1024.0}, {1, 300, false, true, 1.0, 0.0},
                            {1000, 500, false, false, 0.5, 0.0}};
  for (int round = 0; round < 3; ++round)  // the later rounds find every table kept
    for (const Window& w : windows) {
      SCOPED_TRACE(std::to_string(w.width) + "/" + std::to_string(w.center) + (w.inverted ? " inverted" : "") +
                   (w.isSigned ? " signed" : "") + " slope " + std::to_string(w.slope) + " intercept " +
                   std::to_string(w.intercept) + " round " + std::to_string(round));
      CGLUT kept;
      kept.Set(w.width, w.center, 16, w.inverted, w.isSigned, w.slope, w.intercept);
      FreshLut fresh;
      fresh.Set(w.width, w.center, 16, w.inverted, w.isSigned, w.slope, w.intercept);
      fresh.Refill();
      ASSERT_EQ(kept.GetLutSize(), 65536);
      ASSERT_EQ(0, std::memcmp(kept.GetLutBuffer(), fresh.GetLutBuffer(), 65536));
      ASSERT_EQ(kept.GetRamp() != nullptr, fresh.GetRamp() != nullptr);
      if (const CGLutRamp* r = kept.GetRamp()) {
        const CGLutRamp* f = fresh.GetRamp();
        EXPECT_EQ(std::tie(r->isSigned, r->decreasing, r->lo, r->hi, r->mult, r->add, r->shift, r->base),
                  std::tie(f->isSigned, f->decreasing, f->lo, f->hi, f->mult, f->add, f->shift, f->base));
      }
    }
  // The other fill mode's table of the same window is its own.
  CGLUT a;
  a.Set(400, 40, 16, false, false, 1.0, -1024.0);
  CGLUT::InitNewDrawing(!GetParam());
  FreshLut other;
  other.Set(400, 40, 16, false, false, 1.0, -1024.0);
  CGLUT b;
  b.Set(400, 40, 16, false, false, 1.0, -1024.0);
  other.Refill();
  EXPECT_EQ(0, std::memcmp(b.GetLutBuffer(), other.GetLutBuffer(), 65536));
  CGLUT::InitNewDrawing(GetParam());
}

INSTANTIATE_TEST_SUITE_P(BothModes, DisplayLut, ::testing::Bool());

// Both fill modes give the same table over a spread of windows and rescales.
TEST(DisplayLutModes, AgreeOnEveryEntry) {
  struct Case { int w, c, bits; bool inv, sgn; double slope, icpt; };
  const Case cases[] = {{400, 40, 12, false, false, 1.0, -1024.0}, {1500, 300, 16, true, true, 1.0, 0.0},
                        {255, 128, 8, false, false, 1.0, 0.0}, {80, -600, 16, false, true, 2.0, -1000.0},
                        {4096, 2048, 12, false, false, 0.5, 10.0}};
  for (const Case& k : cases) {
    CGLUT::InitNewDrawing(false);
    CGLUT a;
    a.Set(k.w, k.c, k.bits, k.inv, k.sgn, k.slope, k.icpt);
    CGLUT::InitNewDrawing(true);
    CGLUT b;
    b.Set(k.w, k.c, k.bits, k.inv, k.sgn, k.slope, k.icpt);
    int maxDiff = 0;
    for (int i = 0; i < a.GetLutSize(); ++i)
      maxDiff = std::max(maxDiff, std::abs(a.GetLutBuffer()[i] - b.GetLutBuffer()[i]));
    // The ramp form rounds the same line in another order: at most one grey level apart.
    EXPECT_LE(maxDiff, 1) << k.w << " " << k.c;
  }
  CGLUT::InitNewDrawing(false);
}

TEST(DisplayLutCopy, CopiesOwnTheirTable) {
  CGLUT a;
  a.Set(100, 50, 8, false, false, 1.0, 0.0);
  CGLUT b(a);
  ASSERT_NE(b.GetLutBuffer(), a.GetLutBuffer());
  EXPECT_EQ(std::vector<unsigned char>(b.GetLutBuffer(), b.GetLutBuffer() + 256),
            std::vector<unsigned char>(a.GetLutBuffer(), a.GetLutBuffer() + 256));
  CGLUT c;
  c = a;
  EXPECT_NE(c.GetLutBuffer(), a.GetLutBuffer());
}

TEST(DisplayLutSave, Writes258LinesFor256Entries) {
  CGLUT lut;
  lut.Set(256, 128, 8, false, false, 1.0, 0.0);
  const std::string path = (std::filesystem::temp_directory_path() / "imagebank_glut_dump.txt").string();
  ASSERT_TRUE(lut.SaveLut(path.c_str()));
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 258u);
  EXPECT_EQ(lines[0], "256");
  EXPECT_EQ(lines[1], "1");
  EXPECT_EQ(lines[2].substr(0, 9), "    0\t->\t");
  std::filesystem::remove(path);
  CGLUT none;
  EXPECT_FALSE(none.SaveLut(path.c_str()));
}

TEST(RgbToGrey, Tables) {
  CGLUT::InitRGB2GrayScaleBuffers();
  EXPECT_DOUBLE_EQ(CGLUT::GetRed2GSBuffer()[255], 255 * 0.299 + 0.5);
  EXPECT_DOUBLE_EQ(CGLUT::GetBlue2GSBuffer()[0], 0.5);
}

}  // namespace
