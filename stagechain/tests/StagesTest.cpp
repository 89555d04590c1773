// The stages one by one in small chains: LUT lookups and their frame, the fill and
// source stages, stretch and zoom, the graphic-element sizes and copies, the blit's row
// orders, flatten and filter, the imaging-board stages and the DICOM pipeline.
#include "CountingStage.h"

#include <stagechain/RPL_Flatten.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_MIL.h>
#include <stagechain/RPL_Windowing.h>
#include <stagechain/RPL_ZoomPan.h>

#include <mfc/CDC.h>
#include <rastercore/TI_Filters.h>
#include <shapekit/GE_Line.h>
#include <testsupport/Diagnostics.h>
#include <testsupport/RecordingGraphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using stagetest::CountingStage;
using stagetest::Pixel;
using stagetest::SmallImage;

namespace {

// A raster of its own, cleared, of any depth.
struct Owned {
  // Allocate works from the size, depth and layout set just before it, so those fields must be
  // final by then. It is used on a raster with no pixels yet; a test that changes the row length
  // afterwards has to allocate again.
  Owned(int w, int h, int depth, bool isSigned = false, bool interleaved = true) {
    r.width = w;
    r.height = h;
    r.bitsPerPixel = depth;
    r.isSigned = isSigned;
    r.interleaved = interleaved;
    r.Allocate();
    // With planar colour, data points to a table of three plane pointers instead of pixels. Each
    // plane of w * h bytes is cleared through its pointer; clearing data itself would wipe the
    // pointers.
    if (depth == 24 && !interleaved) {
      for (int k = 0; k < 3; ++k) std::memset(static_cast<void**>(r.data)[k], 0, static_cast<size_t>(w) * h);
    } else {
      std::memset(r.data, 0, static_cast<size_t>(r.GetSize()));
    }
  }
  ~Owned() { r.Free(); }
  // Steps by GetLineBytes, so padding at the row end is counted: three 24-bit pixels are 9 bytes
  // but may occupy 12. Valid for interleaved rasters, since planar data holds pointers.
  uint8_t* Row(int y) { return static_cast<uint8_t*>(r.data) + static_cast<size_t>(y) * r.GetLineBytes(); }
  TI_Raster r;
};

// Fills in a description and allocates no pixels. Tests that pass it as the output read their
// result from a stage's own raster; tests that read the output's memory use Owned instead.
TI_Raster Describe(int w, int h, int depth, unsigned bg = 0) {
  TI_Raster d;
  d.width = w;
  d.height = h;
  d.bitsPerPixel = depth;
  d.interleaved = true;
  d.bgValue = bg;
  return d;
}

// A source that answers a display rectangle, as a zoom stage does.
class RectSource : public RPL_2DSource {
 public:
  // Left, top, width, height: {20, 10, 100, 80} covers columns 20 to 119 and rows 10 to 89.
  int rect[4] = {0, 0, 0, 0};
  // Answers the display rectangle and leaves other questions to the base class. The caller's p
  // must have room for four ints.
  bool GetParam(RPL_ParamType kind, void* p) override {
    if (kind != RPL_PARAM_DISPLAY_RECT) return RPL_2DSource::GetParam(kind, p);
    std::memcpy(p, rect, sizeof rect);
    return true;
  }
};

// ---- LUT stage --------------------------------------------------------------------------

TEST(LUTStage, SettingTablesReportsChangesAndHides) {
  // SetLUT returns whether anything changed, and the stage is visible just while it has a table.
  // The test goes through no table, a new table, the same table, removal, and removal again.
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* lut = new RPL_LUT(src);
  p.AddAllPreviousStages(lut, nullptr);
  SmallImage img(4, 2);
  src->SetOutRaster(0, &img.r);
  const TI_Raster out = Describe(4, 2, 8);
  p.SetOutputRaster(&out);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  EXPECT_TRUE(lut->IsInvisible());
  EXPECT_TRUE(lut->SetLUT(table, 0, 256, 8, false, 8, false));
  EXPECT_FALSE(lut->IsInvisible());
  p.Render(false);
  EXPECT_EQ(Pixel(lut->GetOutRaster(0), 1, 1), 255 - img.At(1, 1));
  // The same table with the same settings reports no change and must leave the chain up to date;
  // otherwise repeating a setting would cost a new render.
  EXPECT_FALSE(lut->SetLUT(table, 0, 256, 8, false, 8, false));
  EXPECT_TRUE(p.IsUpToDateUpToStage(nullptr, false));
  // A null table with no entries takes the table away, which counts as a change the first time and
  // hides the stage. Doing it again returns false.
  EXPECT_TRUE(lut->SetLUT(nullptr, 0, 0, 8, false, 8, false));
  EXPECT_TRUE(lut->IsInvisible());
  EXPECT_FALSE(lut->SetLUT(nullptr, 0, 0, 8, false, 8, false));
}

// A table that covers part of the input range is extended to the whole range. Here 4096 entries
// become 65536 for 16-bit input: 100 gives 100 / 16 = 6, and 5000, past the end, takes the last
// entry, 255.
TEST(LUTStage, OutsideValuesTakeTheEndEntries) {
  RPL_LUT lut(nullptr);
  std::vector<uint8_t> table(4096);
  for (int i = 0; i < 4096; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(i / 16);
  ASSERT_TRUE(lut.SetLUT(table.data(), 0, 4096, 16, false, 8, false));
  EXPECT_EQ(lut.GetTableEntries(), 65536);
  EXPECT_EQ(lut.TableEntry(100), 6);
  EXPECT_EQ(lut.TableEntry(4095), 255);
  EXPECT_EQ(lut.TableEntry(5000), 255);
  EXPECT_EQ(lut.TableEntry(65535), 255);
  // Signed input, two-byte entries, a table from -10: below takes the first entry.
  RPL_LUT s(nullptr);
  // The three entries belong to the inputs -10, -9 and -8. So -9 gives the middle entry 0, -32768
  // the first entry -7 and 32767 the last entry 7.
  int16_t t16[3] = {-7, 0, 7};
  ASSERT_TRUE(s.SetLUT(t16, -10, 3, 16, true, 16, true));
  // For signed 16-bit input the table is laid out from -32768 upwards, so sample 0 sits at
  // position 32768.
  EXPECT_EQ(s.GetZeroPoint(), 32768);
  EXPECT_EQ(s.TableEntry(-32768), -7);
  EXPECT_EQ(s.TableEntry(-9), 0);
  EXPECT_EQ(s.TableEntry(32767), 7);
}

// Samples inside the upstream stage's display rectangle go through the table, and the rest of the
// output holds the background 9. Both row orders are run because the reversal must pick the right
// input rows for the rectangle.
TEST(LUTStage, OnlyTheDisplayRectangleIsLookedUp) {
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "rows reversed" : "rows in order");
    RPL_Pipeline p;
    auto* src = new RectSource();
    auto* lut = new RPL_LUT(src);
    p.AddAllPreviousStages(lut, nullptr);
    // The rectangle lies centred in height, with 10 of the 100 rows free above and below. It
    // therefore covers the same output rows, 10 to 89, whether or not the rows are reversed.
    src->rect[0] = 20;
    src->rect[1] = 10;
    src->rect[2] = 100;
    src->rect[3] = 80;
    Owned in(200, 100, 16);
    in.r.bgValue = 9;  // the output takes the input's background
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) reinterpret_cast<uint16_t*>(in.Row(y))[x] = static_cast<uint16_t>(x + 300 * y);
    src->SetOutRaster(0, &in.r);
    const TI_Raster out = Describe(200, 100, 8, 9);
    p.SetOutputRaster(&out);
    std::vector<uint8_t> table(65536);
    // The modulus makes a wrong row visible: one row further adds 300 to the sample, which moves
    // the result by 49. The largest sample, 199 + 300 * 99 = 29899, stays inside the table.
    for (int i = 0; i < 65536; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 251);
    lut->SetLUT(table.data(), 0, 65536, 16, false, 8, false);
    lut->SetYInversion(flip);
    p.Render(false);
    EXPECT_EQ(p.IsYInverted(), flip);
    const TI_Raster* o = lut->GetOutRaster(0);
    ASSERT_EQ(o->bitsPerPixel, 8);
    int looked = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) {
        const int r = flip ? 99 - y : y;  // the input row this output row comes from
        const bool inside = x >= 20 && x < 120 && r >= 10 && r < 90;
        const int expected = inside ? (x + 300 * r) % 251 : 9;
        looked += inside;
        ASSERT_EQ(Pixel(o, x, y), expected) << x << "," << y;
      }
    // Confirms that the loop really met the rectangle, 100 * 80 samples; a test that compared
    // background alone would not reach this count.
    EXPECT_EQ(looked, 8000);
    // The first output row of the rectangle comes from its last input row when reversed.
    EXPECT_EQ(Pixel(o, 20, 10), ((20 + 300 * (flip ? 89 : 10)) % 251));
  }
}

// A display cell is looked up on the calling thread, a large area in bands on several
// threads: both give the direct lookup of every sample (signed input, grey 24-bit output
// as the windowing stage writes it, rows in order and reversed).
TEST(LUTStage, SmallAndLargeAreasGiveTheDirectLookup) {
  // 301 pixels of 24 bits are 903 bytes, not a multiple of four, so the check below steps by
  // GetLineBytes and not by three times the width.
  const struct {
    int w, h;
  } sizes[] = {{301, 217}, {1100, 1000}};
  std::vector<uint8_t> table(4096);
  for (int i = 0; i < 4096; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7) % 253);
  for (const auto& size : sizes)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << (flip ? " reversed" : ""));
      RPL_Pipeline p;
      auto* src = new RPL_2DSource(nullptr);
      auto* lut = new RPL_LUT(src);
      p.AddAllPreviousStages(lut, nullptr);
      Owned in(size.w, size.h, 16, /*isSigned=*/true);
      // The samples run from -2500 to 2499 while the table covers -2048 to 2047, so values beyond
      // both ends of the table occur.
      for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x)
          reinterpret_cast<int16_t*>(in.Row(y))[x] = static_cast<int16_t>((x * 13 + y * 31) % 5000 - 2500);
      src->SetOutRaster(0, &in.r);
      const TI_Raster out = Describe(size.w, size.h, 24);
      p.SetOutputRaster(&out);
      ASSERT_TRUE(lut->SetLUT(table.data(), -2048, 4096, 16, true, 8, false));
      // The table has one byte per entry, and the 24-bit output type makes the stage write that
      // byte to all three channels.
      lut->SetOutputType(24, false);
      lut->SetYInversion(flip);
      p.Render(false);
      const TI_Raster* o = lut->GetOutRaster(0);
      ASSERT_EQ(o->bitsPerPixel, 24);
      for (int y = 0; y < size.h; ++y) {
        const int r = flip ? size.h - 1 - y : y;
        const auto* d = static_cast<const uint8_t*>(o->data) + static_cast<size_t>(y) * o->GetLineBytes();
        for (int x = 0; x < size.w; ++x) {
          // The direct lookup for comparison: shift by the table's start, then clamp to its ends.
          // Sample 0 gives index 2048 and the entry 2048 * 7 % 253 = 168; sample -2500 gives -452,
          // clamped to 0.
          const int idx = std::clamp((x * 13 + r * 31) % 5000 - 2500 + 2048, 0, 4095);
          const uint8_t e = table[static_cast<size_t>(idx)];
          ASSERT_TRUE(d[3 * x] == e && d[3 * x + 1] == e && d[3 * x + 2] == e) << x << "," << y;
        }
      }
    }
}

// Raster 0 goes through both tables in turn, while the 1-bit raster 1 must come out with the very
// same pixel pointer it went in with.
TEST(LUTStage, OneBitOverlayPassesThroughAndValuesMapThroughTwoStages) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* l1 = new RPL_LUT(src);
  auto* l2 = new RPL_LUT(l1);
  p.AddAllPreviousStages(l2, nullptr);
  SmallImage img(4, 2);
  Owned overlay(4, 2, 1);
  src->SetOutRaster(0, &img.r);
  src->SetOutRaster(1, &overlay.r);
  const TI_Raster out = Describe(4, 2, 8);
  p.SetOutputRaster(&out);
  uint8_t t1[256], t2[256];
  for (int i = 0; i < 256; ++i) {
    // Doubling wraps at 256, so 200 becomes 144. The expected value below masks with 255 for the
    // same reason.
    t1[i] = static_cast<uint8_t>(2 * i);
    t2[i] = static_cast<uint8_t>(255 - i);
  }
  l1->SetLUT(t1, 0, 256, 8, false, 8, false);
  l2->SetLUT(t2, 0, 256, 8, false, 8, false);
  p.Render(false);
  EXPECT_EQ(l2->GetOutRaster(1)->data, overlay.r.data);
  EXPECT_EQ(Pixel(l2->GetOutRaster(0), 2, 0), 255 - ((2 * img.At(2, 0)) & 255));
  int v = 10;
  // The value is passed in and replaced by the result. The question reaches the earlier stage too,
  // and the tables apply in chain order: 10 becomes 20 in the first, then 255 - 20 = 235 in the
  // second.
  EXPECT_TRUE(l2->GetParam(RPL_PARAM_LUT_VALUE, &v));
  EXPECT_EQ(v, 255 - 20);
  // A hidden stage leaves values unchanged.
  l1->SetInvisible(true);
  // With the first stage hidden, 10 reaches the second table directly and gives 255 - 10 = 245.
  // The value is set again because the previous call overwrote it.
  v = 10;
  EXPECT_TRUE(l2->GetParam(RPL_PARAM_LUT_VALUE, &v));
  EXPECT_EQ(v, 245);
}

// A modality table whose signed output fits in a byte: the stage hands out signed 16-bit
// samples, and a windowing stage after it reads -26 as -26 (not as 230).
TEST(LUTStage, SignedByteOutputsKeepTheirSignDownTheChain) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* modality = new RPL_LUT(src);
  auto* window = new RPL_Windowing(modality);
  p.AddAllPreviousStages(window, nullptr);
  Owned in(4, 1, 16, false);
  auto* stored = reinterpret_cast<uint16_t*>(in.Row(0));
  stored[0] = 998;   // -26 after the intercept -1024
  stored[1] = 1024;  // 0
  stored[2] = 1074;  // 50
  stored[3] = 900;   // -124
  src->SetOutRaster(0, &in.r);
  std::vector<uint8_t> table(200);
  // Entry i stands for the stored value 900 + i and holds i - 124, so the outputs run from -124 to
  // 75 and fit a signed byte. The cast to uint8_t keeps the bits; the last SetLUT argument says
  // they are signed.
  for (int i = 0; i < 200; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<int8_t>(i + 900 - 1024));
  EXPECT_TRUE(modality->SetLUT(table.data(), 900, 200, 16, false, 8, true));
  window->SetFrom(-50);
  window->SetTo(50);
  window->SetYInversion(false);
  const TI_Raster out = Describe(4, 1, 8);
  p.SetOutputRaster(&out);
  p.Render(false);
  const TI_Raster* mid = modality->GetOutRaster(0);
  ASSERT_EQ(mid->bitsPerPixel, 16);
  EXPECT_TRUE(mid->isSigned);
  const auto* values = static_cast<const int16_t*>(mid->data);
  EXPECT_EQ(values[0], -26);
  EXPECT_EQ(values[3], -124);
  int v = 998;
  EXPECT_TRUE(modality->GetParam(RPL_PARAM_LUT_VALUE, &v));
  EXPECT_EQ(v, -26);
  const auto* grey = static_cast<const uint8_t*>(window->GetOutRaster(0)->data);
  // The window from -50 to 50 holds 101 values, so each step is worth 255.9 / 101, about 2.53 grey
  // levels. -26 lies 24 steps above the bottom and gives 60, 0 gives 126, and -124 is below the
  // window and gives 0. Read as 230, the first sample would lie above the window instead.
  const double o = 255.9 / 101.0;
  EXPECT_EQ(grey[0], static_cast<int>(24 * o));
  EXPECT_EQ(grey[1], static_cast<int>(50 * o));
  EXPECT_EQ(grey[2], static_cast<int>(100 * o));  // the window's top, its 16-bit formula
  EXPECT_EQ(grey[3], 0);
}

// Two separate chains: signed grey looked up into 24-bit output, then planar colour reduced to 8
// bits. In the second the result must come from the colour channels and not from the table.
TEST(LUTStage, GreyToColourAndColourToGrey) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* lut = new RPL_LUT(src);
  p.AddAllPreviousStages(lut, nullptr);
  Owned in(3, 2, 16, true);
  // Two samples are set and the others stay 0 from the constructor, so the raster holds -5, 0 and
  // 5: the first, middle and last input of the table.
  reinterpret_cast<int16_t*>(in.Row(0))[0] = -5;
  reinterpret_cast<int16_t*>(in.Row(1))[2] = 5;
  src->SetOutRaster(0, &in.r);
  const TI_Raster out = Describe(3, 2, 24);
  p.SetOutputRaster(&out);
  uint8_t table[11];
  for (int i = 0; i < 11; ++i) table[i] = static_cast<uint8_t>(10 * i);
  // The output depth is 24, yet the table has one byte per entry: 11 bytes for the inputs -5 to 5.
  // Sample 0 takes entry 5, which is 50, and sample 5 takes entry 10, which is 100, in every
  // channel.
  lut->SetLUT(table, -5, 11, 16, true, 24, false);
  p.Render(false);
  const TI_Raster* o = lut->GetOutRaster(0);
  ASSERT_EQ(o->bitsPerPixel, 24);
  const auto* row0 = static_cast<uint8_t*>(o->data);
  const auto* row1 = row0 + o->GetLineBytes();
  EXPECT_EQ(row0[0], 0);
  EXPECT_EQ(row0[2], 0);
  EXPECT_EQ(row0[3], 50);  // sample 0
  EXPECT_EQ(row1[6], 100);
  EXPECT_EQ(row1[8], 100);
  // Planar colour into 8 bits: the luminance rule, no table.
  RPL_Pipeline q;
  auto* csrc = new RPL_2DSource(nullptr);
  auto* grey = new RPL_LUT(csrc);
  q.AddAllPreviousStages(grey, nullptr);
  Owned rgb(2, 1, 24, false, false);
  // Pixel 1 gets 100, 150 and 200 in planes 0, 1 and 2. Three different values show whether each
  // weight meets its own plane.
  for (int k = 0; k < 3; ++k) static_cast<uint8_t**>(rgb.r.data)[k][1] = static_cast<uint8_t>(100 + 50 * k);
  csrc->SetOutRaster(0, &rgb.r);
  const TI_Raster out8 = Describe(2, 1, 8);
  q.SetOutputRaster(&out8);
  uint8_t any[1] = {0};
  grey->SetLUT(any, 0, 1, 8, false, 8, false);  // a table makes the stage visible
  q.Render(false);
  // 0.5 + 29.89 + 88.065 + 22.8 = 141.255, cut to 141. The single table entry is 0, so a lookup
  // would have given 0.
  EXPECT_EQ(Pixel(grey->GetOutRaster(0), 1, 0), static_cast<int>(0.5 + 0.2989 * 100 + 0.5871 * 150 + 0.114 * 200));
}

// ---- source and fill stages -----------------------------------------------------------

TEST(FillStage, BlackAndColourFills) {
  // The expected pixel is given as bytes in memory, and its length also sets the pixel step for
  // the comparison.
  struct Case {
    const char* name;
    int depth;
    bool isSigned;
    bool colour;
    std::vector<uint8_t> pixel;  // the bytes of every pixel
  };
  // Black is the lowest value of the type, so signed 16-bit black is -32768, stored as 00 80 with
  // the low byte first. The red 0x0000FF lies in the third byte of a 24-bit pixel, and in 8 bits
  // it gives 255, not the luminance of red, which would be 76.
  const Case cases[] = {
      {"signed16", 16, true, false, {0x00, 0x80}},
      {"unsigned16", 16, false, false, {0, 0}},
      {"rgb", 24, false, false, {0, 0, 0}},
      {"red", 24, false, true, {0x00, 0x00, 0xFF}},
      {"grey8", 8, false, true, {0xFF}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RPL_Pipeline p;
    auto* fill = new RPL_Black(nullptr);
    p.AddAllPreviousStages(fill, nullptr);
    TI_Raster out = Describe(5, 3, k.depth);
    out.isSigned = k.isSigned;
    p.SetOutputRaster(&out);
    // Without this call the stage stays in the black mode it starts in.
    if (k.colour) fill->SetColor(0x0000FF);
    p.Render(false);
    const TI_Raster* o = fill->GetOutRaster(0);
    ASSERT_NE(o, nullptr);
    const size_t B = k.pixel.size();
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        ASSERT_EQ(std::memcmp(static_cast<uint8_t*>(o->data) + static_cast<size_t>(y) * o->GetLineBytes() + B * x,
                              k.pixel.data(), B),
                  0);
  }
  RPL_Black b(nullptr);
  // Setting a colour leaves black mode even if the colour is 0. The mode is a state of its own,
  // since for signed samples black and the value 0 differ.
  b.SetColor(0);  // the current colour, but in black mode
  EXPECT_FALSE(b.IsBlack());
  b.SetColorBlack();
  EXPECT_TRUE(b.IsBlack());
  std::unique_ptr<RPL_Black> c(static_cast<RPL_Black*>(b.Clone()));
  EXPECT_TRUE(c->IsBlack());
}

// ---- stretch and zoom -----------------------------------------------------------------

TEST(StretchStage, RatioScalesAndNearestResampling) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* st = new RPL_Stretch(src);
  p.AddAllPreviousStages(st, nullptr);
  SmallImage img(4, 2);
  src->SetOutRaster(0, &img.r);
  const TI_Raster out = Describe(8, 8, 8);
  p.SetOutputRaster(&out);
  int works = 0;
  // The callback counts how often the stage works, which tells a real recomputation from a render
  // that reused the old result.
  st->SetCallback([](void* n, RPL_Stage*) { return ++*static_cast<int*>(n) > 0; }, &works);
  st->SetRasterSize(256, 256, 256, 512);
  EXPECT_FLOAT_EQ(st->GetXScale(), 1.0f);
  EXPECT_FLOAT_EQ(st->GetYScale(), 2.0f);
  // The matrix starts from 7, a value that none of the checks expects, so the scales read from it
  // must have been written by the stage.
  TI_Mat m(7.0f);
  ASSERT_TRUE(st->GetParam(RPL_PARAM_I2S_MATRIX, &m));
  EXPECT_FLOAT_EQ(m.m0, 1.0f);
  EXPECT_FLOAT_EQ(m.m5, 2.0f);
  EXPECT_FLOAT_EQ(m.m10, 1.0f);
  st->SetRasterSize(4, 2, 4, 4);  // the same ratio: no invalidation by itself
  p.Render(false);
  EXPECT_EQ(works, 1);
  const TI_Raster* o = st->GetOutRaster(0);
  ASSERT_EQ(o->width, 4);
  ASSERT_EQ(o->height, 4);
  // Each output row takes the input row under its centre. Two rows become four: row 1 gives 1.5 *
  // 2 / 4 = 0.75, so input row 0, and row 2 gives 1.25, so input row 1. The columns are unscaled.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(o, x, y), img.At(x, static_cast<int>((y + 0.5) * 2 / 4)));
  st->SetRasterSize(4, 2, 8, 8);  // same ratio again, another size: the output is reallocated
  // The changed size does not mark the stage as out of date. The next render must still notice
  // that the 4 x 4 output no longer fits, which the second count of works shows.
  EXPECT_TRUE(p.IsUpToDateUpToStage(nullptr, false));
  p.Render(false);
  EXPECT_EQ(works, 2);
  EXPECT_EQ(st->GetOutRaster(0)->width, 8);
  // Hidden, the stretch answers no scale.
  st->SetInvisible(true);
  EXPECT_FALSE(st->GetParam(RPL_PARAM_I2S_MATRIX, &m));
}

// A 100 x 50 image in front of a zoom stage, with an output of a chosen size and background 3. The
// chain is built but not rendered, so a test can set the stage up first.
struct ZoomChain {
  ZoomChain(int ow, int oh) : img(100, 50) {
    src = new RPL_2DSource(nullptr);
    zoom = new RPL_ZoomPan(src);
    p.AddAllPreviousStages(zoom, nullptr);
    src->SetOutRaster(0, &img.r);
    const TI_Raster out = Describe(ow, oh, 8, 3);
    p.SetOutputRaster(&out);
  }
  // Starts from zeros, so the result is an empty rectangle if the stage gives no answer. Render
  // first, since the rectangle describes what was drawn.
  std::vector<int> Rect() {
    std::vector<int> r(4);
    zoom->GetParam(RPL_PARAM_DISPLAY_RECT, r.data());
    return r;
  }
  // The kernels report the pixels the image touches: at most a pixel or two beyond the
  // exact placement on each side.
  static void ExpectNear(const std::vector<int>& r, std::vector<int> e) {
    // The start may lie up to two pixels before the expected one and the end up to two after it,
    // but the rectangle may not be smaller. For {0, 50, 200, 100} the left edge must be -2 to 0
    // and the right edge 200 to 202.
    EXPECT_LE(r[0], e[0]);
    EXPECT_GE(r[0], e[0] - 2);
    EXPECT_LE(r[1], e[1]);
    EXPECT_GE(r[1], e[1] - 2);
    EXPECT_GE(r[0] + r[2], e[0] + e[2]);
    EXPECT_LE(r[0] + r[2], e[0] + e[2] + 2);
    EXPECT_GE(r[1] + r[3], e[1] + e[3]);
    EXPECT_LE(r[1] + r[3], e[1] + e[3] + 2);
  }
  // Declared before the pipeline and therefore destroyed after it, so the pixels outlive the chain
  // that was given them.
  SmallImage img;
  RPL_Pipeline p;
  RPL_2DSource* src;
  RPL_ZoomPan* zoom;
};

// The image fits the 200 x 200 output at scale 2, giving 200 x 100 with 50 free rows above and
// below. Factor 0.5 halves this to 100 x 50, centred at (50, 75).
TEST(ZoomStage, DisplayRectangleFollowsTheZoom) {
  ZoomChain z(200, 200);
  z.p.Render(false);
  ZoomChain::ExpectNear(z.Rect(), {0, 50, 200, 100});
  z.zoom->GetZoomParams()->SetZoomFactor(0.5f);
  // The factor was written straight into the stage's parameters, so the zoom stage is marked out
  // of date by hand before the next render.
  z.p.Invalidate(RPL_TYPE_ZOOM);
  z.p.Render(false);
  ZoomChain::ExpectNear(z.Rect(), {50, 75, 100, 50});
  TI_Mat m;
  ASSERT_TRUE(z.zoom->GetParam(RPL_PARAM_I2S_MATRIX, &m));
  // Fit scale 2 times factor 0.5 is 1, and the horizontal shift is the 50 free columns to the left
  // of the image.
  EXPECT_FLOAT_EQ(m.m0, 1.0f);
  EXPECT_FLOAT_EQ(m.m12, 50.0f);
  TI_ZoomParams zp;
  ASSERT_TRUE(z.zoom->GetParam(RPL_PARAM_ZOOM_PARAMS, &zp));
  EXPECT_FLOAT_EQ(zp.GetZoomFactor(), 0.5f);
}

TEST(ZoomStage, CloneKeepsTheScaleItWasCopiedAt) {
  ZoomChain z(200, 200);
  // The clone keeps the scale of what was shown, so the original must have been rendered before it
  // is copied.
  z.p.Render(false);
  std::unique_ptr<RPL_ZoomPan> clone(static_cast<RPL_ZoomPan*>(z.zoom->Clone()));
  EXPECT_TRUE(clone->GetZoomParams()->keepVisibleArea);
  EXPECT_FALSE(clone->GetClearBoundary());
  // In its own chain, a new zoom factor does not change what the clone shows.
  ZoomChain other(200, 200);
  RPL_Pipeline q;
  auto* src = new RPL_2DSource(nullptr);
  // The clone becomes a stage of the second pipeline like the stages created with new, so the
  // unique_ptr must give it up here.
  RPL_ZoomPan* c = clone.release();
  c->AddInputStage(src);
  q.AddAllPreviousStages(c, nullptr);
  src->SetOutRaster(0, &other.img.r);
  q.SetOutputRaster(other.p.GetOutputRaster());
  c->GetZoomParams()->SetZoomFactor(0.5f);
  q.Render(false);
  int r[4];
  c->GetParam(RPL_PARAM_DISPLAY_RECT, r);
  // Followed literally, factor 0.5 would give {50, 75, 100, 50}. The full-size rectangle shows
  // that the kept scale wins over the new factor.
  ZoomChain::ExpectNear(std::vector<int>(r, r + 4), {0, 50, 200, 100});
  // SetZoomParams keeps the stage's own stored scales.
  TI_ZoomParams fresh;
  c->SetZoomParams(&fresh);
  EXPECT_FLOAT_EQ(c->GetZoomParams()->visibleWidthFraction, 1.0f);
}

// The first render leaves the image in the centre, and the pan then moves it sideways. The columns
// it has left must be painted with the background 3 and not keep the earlier picture.
TEST(ZoomStage, BoundaryClearingPaintsOutsideTheImage) {
  ZoomChain z(200, 200);
  z.zoom->SetClearBoundary(true);
  z.p.Render(false);
  z.zoom->GetZoomParams()->SetPan(0.3f, 0.0f);
  z.p.Invalidate(RPL_TYPE_ZOOM);
  z.p.Render(false);
  const auto r = z.Rect();
  const TI_Raster* o = z.zoom->GetOutRaster(0);
  int outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool in = x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
      if (!in) {
        ++outside;
        ASSERT_EQ(Pixel(o, x, y), 3) << x << "," << y;
      }
    }
  // Centred, the image covers about half of the 40000 pixels. More than 20000 outside means that
  // the pan really pushed part of it out of the output.
  EXPECT_GT(outside, 200 * 100);
}

// ---- graphic-element and blit stages --------------------------------------------------

TEST(GEStage, TextPenAndIconSizes) {
  struct Case {
    float mm;
    int w, h;
    int text, pen, icon;
  };
  // With a known pixel size the text shrinks as pixels grow: 0.125 mm gives 24 and 0.5 mm gives 6.
  // 0.1 mm gives 29, not 30, because the quotient is cut. With the size -1 the raster's dimensions
  // decide instead, and the same base size 12 gives 12 at 512 x 512 and 23 at 2000 x 1000.
  const Case cases[] = {
      {0.125f, 512, 512, 24, 1, 32}, {0.5f, 512, 512, 6, 0, 24}, {0.1f, 512, 512, 29, 1, 32},
      {-1.0f, 512, 512, 12, 1, 24},  {-1.0f, 2000, 1000, 23, 1, 32},
  };
  for (const Case& k : cases) {
    int text, pen, icon;
    RPL_GE::CalcSizes(k.mm, k.w, k.h, 12, &text, &pen, &icon);
    EXPECT_EQ(text, k.text) << k.mm;
    EXPECT_EQ(pen, k.pen) << k.mm;
    EXPECT_EQ(icon, k.icon) << k.mm;
  }
}

// A graphics factory handing out recording surfaces; it keeps the last one's calls.
class RecordingFactory : public FWK::IGraphicsAbstractFactory {
 public:
  // The caller receives the surface and has to delete it. The factory counts surfaces when they
  // are made, but learns of their calls when they are destroyed.
  FWK::IGraphics* CreateGraphics() override {
    ++made;
    auto* g = new Surface(this);
    return g;
  }
  void SetProperties(FWK::GObject* p) override {
    // A null argument leaves the last answer standing. Otherwise the cast records whether the
    // properties were of the expected class.
    if (p) lastProperties = dynamic_cast<RPL_GMFCProperties*>(p) != nullptr;
  }
  struct Surface : kxtest::RecordingGraphics {
    explicit Surface(RecordingFactory* f) : owner(f) {}
    // Fixed text sizes: these tests look at lines and stages, not at fonts.
    void GetTextExtent(int* width, int* height, const char* text, FWK::GFont*) override {
      *width = 7 * static_cast<int>(text ? std::strlen(text) : 0);
      *height = 12;
    }
    // Adds the recorded calls to the factory, so the factory must outlive its surfaces. The count
    // is complete after a render because the stage has deleted its surface by then.
    ~Surface() override { owner->calls += Calls().size(); }
    RecordingFactory* owner;
  };
  int made = 0;
  size_t calls = 0;
  bool lastProperties = false;
};

// Each call makes a new manager with a single line in it, enough for a render to have something to
// draw and for a clone to have something to copy.
std::shared_ptr<GE_Manager> ManagerWithLine() {
  auto m = std::make_shared<GE_Manager>();
  auto* line = new GE_Line(m->GetContainer(), GE_MODE_LINE);
  line->InitStatic(TI_3Vec(3.0f, 1.0f, 0.0f, 0.0f), TI_3Vec(0.0f, 0.0f, 0.0f, 0.0f));
  m->AddElement(line);
  return m;
}

TEST(GEStage, PlaceHolderShowsTheImageWithoutElements) {
  for (bool placeHolder : {false, true}) {
    RPL_Pipeline p;
    auto* src = new RPL_2DSource(nullptr);
    auto* ge = new RPL_GE(src);
    auto* blt = new RPL_Blt(ge);
    p.AddAllPreviousStages(blt, nullptr);
    SmallImage img(4, 2);
    src->SetOutRaster(0, &img.r);
    // The blit writes into this raster, so it needs pixels of its own and not just a description.
    Owned out(4, 2, 8);
    p.SetOutputRaster(&out.r);
    RecordingFactory factory;
    ge->SetGraphics(&factory);
    ge->SetGEMs(ManagerWithLine(), nullptr, nullptr, nullptr);
    ge->SetPlaceHolder(placeHolder);
    p.Render(false);
    // As a place holder the stage does not even ask for a drawing surface, while the image still
    // passes through to the output in both cases.
    EXPECT_EQ(factory.made, placeHolder ? 0 : 1);
    EXPECT_EQ(factory.calls > 0, !placeHolder);
    EXPECT_TRUE(placeHolder || factory.lastProperties);
    // No stage inverted the rows, the blit's mode says inverted: the rows come reversed.
    EXPECT_EQ(stagetest::Pixel(&out.r, 1, 0), img.At(1, 1));
    EXPECT_EQ(stagetest::Pixel(&out.r, 1, 1), img.At(1, 0));
  }
}

TEST(GEStage, CloneHasItsOwnManagers) {
  RPL_GE ge(nullptr);
  auto m = ManagerWithLine();
  ge.SetGEMs(m, nullptr, nullptr, nullptr);
  ge.SetOutRasterMMPerPixel(0.25f);
  std::unique_ptr<RPL_GE> c(static_cast<RPL_GE*>(ge.Clone()));
  // Four managers were handed over, three of them null, and the null ones are not counted. The
  // copy holds a different manager object with a copy of the line in it.
  ASSERT_EQ(c->GetNumberOfGeManager(), 1);
  EXPECT_NE(c->GetGEM(0), m);
  EXPECT_EQ(c->GetGEM(0)->GetElementsNumber(), 1);
  EXPECT_EQ(c->GetMinFontSize(), 8u);
  EXPECT_TRUE(c->GetVariableLineWidth());
  EXPECT_FLOAT_EQ(c->GetOutRasterMMPerPixel(), 0.25f);
  EXPECT_TRUE(c->IsKindOf("RPL_BaseGE"));
  EXPECT_TRUE(c->IsMFCDependant());
}

// A chain whose result is copied out gives its drawing pixels back between renders (a
// toolbar button's face); the next render makes them again and draws the same picture,
// through the bitmap (8 and 24 bits) and through the stage's canvas (16 and 32 bits).
TEST(GEStage, ReleasedPixelsAreMadeAgainByTheNextRender) {
  for (int depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    RPL_Pipeline p;
    auto* src = new RPL_2DSource(nullptr);
    auto* ge = new RPL_GE(src);
    auto* blt = new RPL_Blt(ge);
    p.AddAllPreviousStages(blt, nullptr);
    Owned image(5, 3, depth);
    // Fills the used bytes of each row, for example 15 at 24 bits, and leaves the padding at zero.
    // Rows and bytes all differ, so a shifted or reversed picture would show.
    for (int y = 0; y < 3; ++y)
      for (int b = 0; b < 5 * depth / 8; ++b) image.Row(y)[b] = static_cast<uint8_t>(17 * y + 3 * b + 1);
    src->SetOutRaster(0, &image.r);
    Owned out(5, 3, depth);
    p.SetOutputRaster(&out.r);
    RecordingFactory factory;
    ge->SetGraphics(&factory);
    ge->SetGEMs(ManagerWithLine(), nullptr, nullptr, nullptr);
    p.Render(false);
    // Copies the whole output, padding included. This can be compared byte for byte later because
    // the output is zero before both renders.
    const std::vector<uint8_t> first(static_cast<uint8_t*>(out.r.data),
                                     static_cast<uint8_t*>(out.r.data) + out.r.GetSize());
    ASSERT_NE(ge->GetFinalRaster(0).data, nullptr);
    const int drawn = factory.made;

    ge->ReleasePixels();
    EXPECT_EQ(ge->GetFinalRaster(0).data, nullptr);
    EXPECT_EQ(ge->GetBitmap()->GetData(), nullptr);
    // Clears the output, so that the comparison cannot succeed with what the first render left
    // there.
    std::memset(out.r.data, 0, static_cast<size_t>(out.r.GetSize()));
    p.Render(false);
    EXPECT_NE(ge->GetFinalRaster(0).data, nullptr);
    EXPECT_EQ(factory.made, drawn + 1);  // the elements were drawn again
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(out.r.data),
                                   static_cast<uint8_t*>(out.r.data) + out.r.GetSize()),
              first);
  }
}

TEST(BltStage, RowOrders) {
  struct Case {
    const char* name;
    bool chainInverted;  // a stage before toggles the row order
    int mode;
    bool rowsReversed;
    bool bytesSwapped;
    int outLineBytes;  // the output's rows: padded as the bitmap's (12) or not (9)
  };
  // Rows are reversed when the order the chain delivers and the order the mode describes disagree.
  // Mode 6 expects inverted rows: they are copied as they are after a toggling stage and flipped
  // without one. Mode 2 copies untoggled rows as they are, and mode 0 after a toggle reverses the
  // rows and the colour bytes as well.
  const Case cases[] = {
      {"same order", true, 6, false, false, 12},
      {"opposite order, plain flip", false, 6, true, false, 12},
      {"upright destination", false, 2, false, false, 12},
      {"opposite order, colour turned", true, 0, true, true, 12},
      {"colour turned into unpadded rows", true, 0, true, true, 9},
      {"plain flip into unpadded rows", false, 6, true, false, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RPL_Pipeline p;
    auto* src = new RPL_2DSource(nullptr);
    auto* flip = new CountingStage(src, "flip", nullptr, 0);
    auto* ge = new RPL_GE(flip);
    auto* blt = new RPL_Blt(ge);
    p.AddAllPreviousStages(blt, nullptr);
    flip->SetToggleY(k.chainInverted);
    Owned img(3, 2, 24);
    for (int y = 0; y < 2; ++y)
      for (int b = 0; b < 9; ++b) img.Row(y)[b] = static_cast<uint8_t>(10 * y + b);
    src->SetOutRaster(0, &img.r);
    Owned out(3, 2, 24);
    // The row length changes after the constructor has allocated, so the raster is allocated again
    // to match. With 9 bytes a row has no padding and its length differs from the bitmap's 12, so
    // a copy of the whole block would misplace the second row.
    out.r.lineBytes = k.outLineBytes;
    out.r.Allocate();
    p.SetOutputRaster(&out.r);
    blt->SetRenderMode(k.mode);
    p.Render(false);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c) {
          // Maps an output byte back to its input byte. With both turns, the first output byte
          // comes from row 1, byte 2, which holds 12.
          const int sy = k.rowsReversed ? 1 - y : y;
          const int sc = k.bytesSwapped ? 2 - c : c;
          ASSERT_EQ(out.Row(y)[3 * x + c], img.Row(sy)[3 * x + sc]) << x << "," << y << "," << c;
        }
  }
  RPL_Blt b(nullptr);
  b.SetRenderMode(6);
  b.SetOffset(5);
  std::unique_ptr<RPL_Blt> c(static_cast<RPL_Blt*>(b.Clone()));
  // A clone does not take over the render mode or the offset but starts from the defaults 2 and 0,
  // so whoever copies a chain has to set them again.
  EXPECT_EQ(c->GetRenderMode(), 2);
  EXPECT_EQ(c->GetOffset(), 0);
}

// With a device context set, the blit needs the bitmap of a graphic-element stage. Without one it
// must report the problem and return rather than draw.
TEST(BltStage, DeviceContextWithoutGraphicElementStageIsReported) {
  kxtest::DiagnosticCapture capture;
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* blt = new RPL_Blt(src);
  p.AddAllPreviousStages(blt, nullptr);
  SmallImage img(4, 2);
  src->SetOutRaster(0, &img.r);
  const TI_Raster out = Describe(4, 2, 8);
  p.SetOutputRaster(&out);
  CDC dc;
  p.SetOutputDC(&dc);
  p.Render(false);
  // Compares the whole captured text, so the message has to appear exactly once and alone.
  EXPECT_EQ(capture.Text(), "bug! no GE stage detected\n");
}

TEST(BltStage, DrawsTheBitmapOnTheDeviceContext) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* ge = new RPL_GE(src);
  auto* blt = new RPL_Blt(ge);
  p.AddAllPreviousStages(blt, nullptr);
  Owned img(4, 2, 24);
  for (int b = 0; b < 12; ++b) img.Row(0)[b] = img.Row(1)[b] = 200;
  src->SetOutRaster(0, &img.r);
  Owned target(4, 2, 24);
  // The 2 and 1 place the output on the device context, and the blit's own offset of 1 is added on
  // both axes. The 4 x 2 image therefore covers columns 3 to 6 and rows 2 to 3.
  p.SetOutputRaster(&target.r, 2, 1);
  blt->SetOffset(1);
  // An output bitmap of 10 x 10 to draw on, through its memory context.
  CGBitmap screen;
  ASSERT_TRUE(screen.SetSize(10, 10, 24, false, 0, 0));
  std::memset(screen.GetData(), 0, static_cast<size_t>(screen.GetNBytesPerLine()) * 10);
  p.SetOutputDC(CDC::FromHandle(screen.GetDC()));
  p.Render(false);
  // The bitmap landed at (2 + 1, 1 + 1): rows of the bottom-up bitmap count from below.
  auto at = [&](int x, int y) { return screen.GetData()[(9 - y) * screen.GetNBytesPerLine() + 3 * x]; };
  EXPECT_EQ(at(3, 2), 200);
  EXPECT_EQ(at(6, 3), 200);
  // Three pixels just outside the image, to its left, above it and to its right, must still be
  // black; an offset wrong by one in either axis would colour one of them or miss a corner above.
  EXPECT_EQ(at(2, 2), 0);
  EXPECT_EQ(at(3, 1), 0);
  EXPECT_EQ(at(7, 3), 0);
}

// ---- flatten and filter ---------------------------------------------------------------

TEST(FlattenStage, OverlayInItsColourAndCopyOnlyWithoutSharedBuffers) {
  for (bool windowed : {false, true}) {
    SCOPED_TRACE(windowed ? "windowing writes into the bitmap" : "flatten copies");
    kxtest::DiagnosticCapture capture;
    RPL_Pipeline p;
    auto* src = new RPL_2DSource(nullptr);
    RPL_Stage* before = src;
    if (windowed) {
      auto* w = new RPL_Windowing(src);
      w->SetFrom(0);
      w->SetTo(255);
      before = w;
    }
    auto* flat = new RPL_Flatten(before);
    auto* ge = new RPL_GE(flat);
    auto* blt = new RPL_Blt(ge);
    p.AddAllPreviousStages(blt, nullptr);
    SmallImage img(4, 2);
    Owned overlay(4, 2, 1);
    std::memset(overlay.Row(0), 0xFF, 4);  // the whole first row of the mask
    src->SetOutRaster(0, &img.r);
    src->SetOutRaster(1, &overlay.r);
    Owned out(4, 2, 8);
    p.SetOutputRaster(&out.r);
    flat->SetColor(0xFFFFFF);
    p.Render(false);
    // Without shared buffers every call of the work (one per input raster) copies.
    EXPECT_EQ(capture.Text(), windowed ? "" : "copying.\ncopying.\n");
    // Bitmap row 0 carries the overlay (255); the image row under it is the other one.
    const TI_Raster bitmap = ge->GetFinalRaster(0);
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(Pixel(&bitmap, x, 0), 255);
      // Windowing writes the rows reversed, so bitmap row 1 shows image row 0; the plain copy
      // keeps the order and shows image row 1. The window from 0 to 255 leaves values as they are
      // once cut: 255 gives 255.4 and so 255.
      const int v = windowed ? static_cast<int>((img.At(x, 0) + 0.5) * 255.9 / 256) : img.At(x, 1);
      EXPECT_EQ(Pixel(&bitmap, x, 1), v) << x;
    }
  }
}

TEST(FlattenStage, AlphaRasterIsBlendedOverColour) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* flat = new RPL_Flatten(src);
  auto* ge = new RPL_GE(flat);
  auto* blt = new RPL_Blt(ge);
  p.AddAllPreviousStages(blt, nullptr);
  Owned img(2, 1, 24);
  for (int b = 0; b < 6; ++b) img.Row(0)[b] = 10;
  Owned layer(2, 1, 32);
  // The fourth byte of each pixel is its alpha. Both pixels have the same colour, so a difference
  // in the result comes from the alpha alone.
  const uint8_t px[8] = {200, 200, 200, 255, 200, 200, 200, 0};  // opaque, then clear
  std::memcpy(layer.Row(0), px, 8);
  src->SetOutRaster(0, &img.r);
  src->SetOutRaster(1, &layer.r);
  Owned out(2, 1, 24);
  p.SetOutputRaster(&out.r);
  p.Render(false);
  const TI_Raster bitmap = ge->GetFinalRaster(0);
  const auto* b = static_cast<uint8_t*>(bitmap.data);
  // Blending in integers: 255 * -190 + 255 = -48195, and the shift by 8 rounds down to -189, so
  // the result is 10 + 189 = 199, one short of the layer's 200. With alpha 0 the shifted term is
  // 255 >> 8 = 0 and the image's 10 stays.
  const int opaque = 10 - ((255 * (10 - 200) + 255) >> 8);
  EXPECT_EQ(b[0], opaque);
  EXPECT_EQ(b[3], 10);
}

// While it has nothing to do the stage hands out its input's pixels, recognisable by the same data
// pointer. Once it filters, it must write to a buffer of its own, because the input belongs to the
// source.
TEST(FilterStage, SharpensGreyFromTheSecondRenderAndPassesColour) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* filter = new RPL_Filter(src);
  p.AddAllPreviousStages(filter, nullptr);
  Owned img(16, 16, 8);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) img.Row(y)[x] = static_cast<uint8_t>(x < 8 ? 40 : 200);
  src->SetOutRaster(0, &img.r);
  const TI_Raster out = Describe(16, 16, 8);
  p.SetOutputRaster(&out);
  p.Render(false);
  EXPECT_EQ(filter->GetOutRaster(0)->data, img.r.data);  // passed through at first
  filter->SetAmount(4.0f);
  p.Render(false);
  const TI_Raster* o = filter->GetOutRaster(0);
  ASSERT_NE(o->data, img.r.data);
  std::vector<uint8_t> expected(256);
  // The expected picture comes from the filter function called directly. Comparing 256 bytes in
  // one go works because 16 pixels of 8 bits make a row without padding.
  TI_Unsharp3Filter(static_cast<unsigned char*>(img.r.data), expected.data(), 16, 16, 4.0f);
  EXPECT_EQ(std::memcmp(o->data, expected.data(), 256), 0);
  EXPECT_LT(Pixel(o, 7, 8), 40);  // the edge got an undershoot
  EXPECT_EQ(img.Row(8)[7], 40);   // and the source is untouched

  RPL_Pipeline q;
  auto* csrc = new RPL_2DSource(nullptr);
  auto* cf = new RPL_Filter(csrc);
  q.AddAllPreviousStages(cf, nullptr);
  Owned rgb(4, 4, 24);
  csrc->SetOutRaster(0, &rgb.r);
  const TI_Raster out24 = Describe(4, 4, 24);
  q.SetOutputRaster(&out24);
  q.Render(false);
  // Forces the second render to do its work, the point at which the grey chain above was filtered.
  // Colour must still pass through untouched.
  cf->Invalidate();
  q.Render(false);
  EXPECT_EQ(cf->GetOutRaster(0)->data, rgb.r.data);
}

// ---- imaging-board stages and the DICOM pipeline --------------------------------------

TEST(BoardStages, PassTheirInputThrough) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* win = new RPL_MILWindowing(src);
  auto* ge = new RPL_MILGE(win);
  p.AddAllPreviousStages(ge, nullptr);
  Owned img(6, 4, 16, true);
  src->SetOutRaster(0, &img.r);
  const TI_Raster out = Describe(6, 4, 8);
  p.SetOutputRaster(&out);
  p.Render(false);
  EXPECT_EQ(ge->GetOutRaster(0), src->GetOutRaster(0));
  EXPECT_EQ(win->GetOutRaster(0), src->GetOutRaster(0));
  // Width and centre before a window has been set; depth and sign are taken from the input raster.
  EXPECT_EQ(win->GetBoardWidth(), 1000);
  EXPECT_EQ(win->GetBoardCentre(), 500);
  EXPECT_EQ(win->GetBoardDepth(), 16);
  EXPECT_TRUE(win->GetBoardSigned());
  void* board = nullptr;
  // With no board table present the question goes unanswered, and the caller sees false.
  EXPECT_FALSE(p.GetParam(RPL_PARAM_MIL_LUT, &board));
  EXPECT_TRUE(ge->IsStageOfType(RPL_TYPE_GE));
  // The board's graphic-element stage also answers as a blit stage, so it can end a chain with no
  // separate blit behind it.
  EXPECT_TRUE(ge->IsStageOfType(RPL_TYPE_BLT));
  win->SetFrom(100);
  win->SetTo(301);
  p.Render(true);  // the board windowing works whatever the size-only flag
  // The width is 301 - 100 = 201 and the centre (100 + 301) / 2 = 200.5, cut to 200.
  EXPECT_EQ(win->GetBoardWidth(), 201);
  EXPECT_EQ(win->GetBoardCentre(), 200);
}

// Builds a full display chain and derives the DICOM pipeline from it. The derived pipeline works
// on copies of the stages, so its changes must not show in the display chain, which the last
// checks confirm.
TEST(DicomPipeline, HidesDisplayStagesAndDropsOverlays) {
  RPL_Pipeline display;
  auto* src = new RPL_2DSource(nullptr);
  auto* mod = new RPL_LUT(src);
  // The labels matter: two stages are of the same type, and the checks below find each of them by
  // its label.
  mod->SetLabel("ModalityLUT");
  auto* st = new RPL_Stretch(mod);
  auto* zoom = new RPL_ZoomPan(st);
  auto* voi = new RPL_LUT(zoom);
  voi->SetLabel("VOILUT");
  auto* win = new RPL_Windowing(voi);
  auto* flat = new RPL_Flatten(win);
  auto* ge = new RPL_GE(flat);
  auto* blt = new RPL_Blt(ge);
  display.AddAllPreviousStages(blt, nullptr);
  Owned img(8, 8, 16, true);
  Owned overlay(8, 8, 1);
  src->SetOutRaster(0, &img.r);
  src->SetOutRaster(1, &overlay.r);
  int16_t table[2] = {0, 1};
  // Gives the modality stage a table so that it is visible in the display chain; being hidden in
  // the copy is then the work of the DICOM pipeline. The zoom order of 3 serves the same purpose
  // for the order of 0 checked below.
  mod->SetLUT(table, 0, 2, 16, true, 16, true);
  zoom->SetOrder(3);
  ge->SetGEMs(ManagerWithLine(), nullptr, nullptr, nullptr);

  RPL_DicomPipeline dicom(&display);
  ASSERT_EQ(dicom.GetNStages(), display.GetNStages());
  EXPECT_TRUE(dicom.GetStageByType(RPL_TYPE_WINDOWING)->IsInvisible());
  EXPECT_TRUE(dicom.GetStageByType(RPL_TYPE_STRETCH)->IsInvisible());
  EXPECT_TRUE(dicom.GetStageByLabel("ModalityLUT")->IsInvisible());
  EXPECT_TRUE(dicom.GetStageByLabel("VOILUT")->IsInvisible());
  auto* dz = static_cast<RPL_ZoomPan*>(dicom.GetStageByType(RPL_TYPE_ZOOM));
  EXPECT_EQ(dz->GetOrder(), 0);
  EXPECT_TRUE(dz->GetClearBoundary());
  auto* dge = static_cast<RPL_GE*>(dicom.GetStageByType(RPL_TYPE_GE));
  EXPECT_EQ(dge->GetGEM(0)->GetDisplayedLayers(), -2);
  EXPECT_NE(dge->GetGEM(0), ge->GetGEM(0));
  // The copied source keeps the image and drops the overlay raster, while the display's own source
  // still has both.
  EXPECT_EQ(dicom.GetStageByType(RPL_TYPE_SOURCE)->GetNOutRasters(), 1);
  EXPECT_EQ(display.GetStageByType(RPL_TYPE_SOURCE)->GetNOutRasters(), 2);
  EXPECT_FALSE(display.GetStageByType(RPL_TYPE_WINDOWING)->IsInvisible());
  // The output raster is not taken over from the display, so its size has to be set before this
  // pipeline can render.
  EXPECT_EQ(dicom.GetOutputRaster()->width, 0);
}

}  // namespace

namespace {

TEST(LUTStage, CloneCopiesTheTable) {
  RPL_LUT lut(nullptr);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i ^ 0x5A);
  lut.SetLUT(table, 0, 256, 8, false, 8, false);
  lut.SetYInversion(true);
  lut.SetLabel("VOILUT");
  std::unique_ptr<RPL_LUT> c(static_cast<RPL_LUT*>(lut.Clone()));
  // Changes the caller's array after the clone was made. The clone must still answer 7 ^ 0x5A = 93
  // and not 0.
  table[7] = 0;  // the clone holds its own copy
  EXPECT_EQ(c->TableEntry(7), 7 ^ 0x5A);
  EXPECT_NE(c->GetLUT(), lut.GetLUT());
  EXPECT_TRUE(c->GetYInversion());
  EXPECT_EQ(c->GetLabel(), "VOILUT");
  // Settings are copied, but rasters and links to input stages are not, so a clone has to be put
  // into a chain before it can work.
  EXPECT_EQ(c->GetNOutRasters(), 0);
  EXPECT_EQ(c->GetNInputStages(), 0);
}

}  // namespace

namespace {

// Windowing may write straight into the bitmap when the sizes agree. Here the image has 64 x 64
// pixels and the bitmap 8 x 8, so sharing would write far past its end, and the stage has to use
// pixels of its own.
TEST(SharedOutput, ImageLargerThanTheOutputIsNotWrittenIntoTheBitmap) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* w = new RPL_Windowing(src);
  auto* ge = new RPL_GE(w);
  auto* blt = new RPL_Blt(ge);
  p.AddAllPreviousStages(blt, nullptr);
  w->SetFrom(0);
  w->SetTo(255);
  Owned img(64, 64, 8);
  for (int y = 0; y < 64; ++y) std::memset(img.Row(y), y, 64);
  src->SetOutRaster(0, &img.r);
  Owned out(8, 8, 8);
  p.SetOutputRaster(&out.r);
  p.Render(false);
  const TI_Raster bitmap = ge->GetFinalRaster(0);
  EXPECT_NE(w->GetOutRaster(0)->data, bitmap.data);
  // The bitmap holds the first rows that fit, and nothing was written past it.
  EXPECT_EQ(bitmap.width, 8);
  // Row y of the image holds the value y, and windowing reverses the rows, so the bitmap's first
  // row shows image row 63: 63.5 * 255.9 / 256 = 63.47, cut to 63.
  EXPECT_EQ(Pixel(&bitmap, 0, 0), static_cast<int>((63 + 0.5) * 255.9 / 256));
}

}  // namespace

namespace {

// A new output depth reallocates the flatten stage's pixels, which the windowing stage
// writes into: the windowing stage must write into the new ones, never the freed ones.
TEST(SharedOutput, OutputDepthChangesMoveTheSharedPixels) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* w = new RPL_Windowing(src);
  auto* flat = new RPL_Flatten(w);
  auto* ge = new RPL_GE(flat);
  auto* blt = new RPL_Blt(ge);
  p.AddAllPreviousStages(blt, nullptr);
  w->SetFrom(0);
  w->SetTo(255);
  Owned img(16, 8, 8);
  for (int y = 0; y < 8; ++y) std::memset(img.Row(y), 30 * y, 16);
  src->SetOutRaster(0, &img.r);
  // Every step changes the depth, up and down, so each render meets pixels that were just
  // reallocated.
  for (int depth : {24, 8, 24, 8}) {
    SCOPED_TRACE(depth);
    // A capture for each round, so that a message belongs to the depth being tested. The flatten
    // stage reports when it copies, so empty text means that the pixels were shared.
    kxtest::DiagnosticCapture capture;
    const TI_Raster out = Describe(16, 8, depth);
    p.SetOutputRaster(&out);
    p.Render(false);
    EXPECT_EQ(w->GetOutRaster(0)->data, flat->GetOutRaster(0)->data) << "still shared";
    EXPECT_EQ(flat->GetOutRaster(0)->bitsPerPixel, depth);
    EXPECT_EQ(capture.Text(), "") << "written in place, nothing copied";
    for (int y = 0; y < 8; ++y) {
      // Rows bottom-up, as the windowing stage writes them for the bitmap.
      const int want = static_cast<int>((30 * (7 - y) + 0.5) * 255.9 / 256);
      const auto* row = static_cast<const uint8_t*>(flat->GetOutRaster(0)->data) +
                        static_cast<size_t>(y) * flat->GetOutRaster(0)->GetLineBytes();
      // Reads the first byte of pixel 5, at byte 15 for 24 bits and byte 5 for 8 bits. Row 0
      // should hold image row 7, which is 210.
      EXPECT_EQ(row[depth / 8 * 5], want) << "row " << y;
    }
  }
}

TEST(StageBase, AssignmentCopiesSettingsAndLinksButNotRasters) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* a = new CountingStage(src, "a", nullptr);
  p.AddAllPreviousStages(a, nullptr);
  SmallImage img(4, 2);
  src->SetOutRaster(0, &img.r);
  a->SetLabel("first");
  a->SetHeavy(true);
  CountingStage b(nullptr, "b", nullptr);
  // The assigned stage points to the same input and pipeline as the original, but it was not added
  // to the chain, so renders of p do not work on it.
  b = *a;
  EXPECT_EQ(b.GetLabel(), "first");
  EXPECT_TRUE(b.IsHeavy());
  EXPECT_EQ(b.GetInputStage(0), src);
  EXPECT_EQ(b.GetPipeline(), &p);
  EXPECT_EQ(b.GetNOutRasters(), 0);
  EXPECT_EQ(b.GetID(), a->GetID());
  // After a render: the ids are copied, yet b's own rasters were never worked on.
  TI_Raster out;
  out.width = 4;
  out.height = 2;
  out.bitsPerPixel = 8;
  p.SetOutputRaster(&out);
  p.Render(false);
  ASSERT_TRUE(a->IsUpToDate());
  CountingStage c(nullptr, "c", nullptr);
  c = *a;
  EXPECT_EQ(c.GetID(), a->GetID());
  // The same id alone does not make a stage up to date. The copy has no rasters, and reporting it
  // as current would let a chain use results it does not have.
  EXPECT_FALSE(c.IsUpToDate());
}

}  // namespace
