// Windowing tables against values computed here from the window rules, the automatic
// window, and the windowing stage in a chain (row order, cached table, re-runs).
#include "CountingStage.h"

#include <stagechain/RPL_Windowing.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Takes the stored value itself, negative for signed inputs, so no test has to add the zero point
// by hand.
int Entry(RPL_Windowing& w, int v) { return w.TableEntry(v); }

TEST(WindowingTable, EightBitRampAndItsInversion) {
  RPL_Windowing w(nullptr);
  w.SetFrom(0);
  w.SetTo(255);
  w.BuildTable(8, false, 8);
  ASSERT_EQ(w.GetTableEntries(), 256);
  // The half step reads each 8-bit value at its middle: 128 gives 128.5 * 255.9 / 256 = 128.45,
  // cut to 128. Scaling by 255.9 instead of 256 keeps the top entry at 255.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Entry(w, i), static_cast<int>((i + 0.5) * 255.9 / 256)) << i;
  EXPECT_EQ(Entry(w, 0), 0);
  EXPECT_EQ(Entry(w, 255), 255);
  // Inversion takes effect in the next BuildTable, so the table is built again before it is read.
  w.SetInversion(true);
  w.BuildTable(8, false, 8);
  EXPECT_EQ(Entry(w, 0), 255);
  EXPECT_EQ(Entry(w, 255), 0);
}

// Signed bytes (a source of 8 signed bits): -128 .. 127 around the middle entry, the byte
// table's half step.
TEST(WindowingTable, SignedBytesKeepTheirSign) {
  RPL_Windowing w(nullptr);
  w.SetFrom(-50);
  w.SetTo(50);
  w.BuildTable(8, true, 8);
  ASSERT_EQ(w.GetTableEntries(), 256);
  EXPECT_EQ(w.GetZeroPoint(), 128);
  // Both bounds belong to the window, so -50 .. 50 spans 101 steps and o is about 2.53. The lower
  // bound then gives 0.5 * o = 1.27, entry 1, while -51 is already outside and gives 0.
  const double o = 255.9 / 101.0;
  for (int v : {-128, -51, -50}) EXPECT_EQ(Entry(w, v), v == -50 ? static_cast<int>(0.5 * o) : 0) << v;
  // -26 lies 24 steps above -50; with the half step, 24.5 * o = 62.07 gives 62. Read as an
  // unsigned byte it would be 230, far above the window, and give 255.
  EXPECT_EQ(Entry(w, -26), static_cast<int>(24.5 * o));
  EXPECT_EQ(Entry(w, 0), static_cast<int>(50.5 * o));
  for (int v : {51, 127}) EXPECT_EQ(Entry(w, v), 255) << v;
  // The same into a 16-bit output.
  w.BuildTable(8, true, 16);
  EXPECT_EQ(w.GetZeroPoint(), 128);
  // Only the order is checked inside the window here; the exact 16-bit values are pinned at the
  // two ends.
  EXPECT_LT(Entry(w, -26), Entry(w, 0));
  EXPECT_EQ(Entry(w, -128), 0);
  EXPECT_EQ(Entry(w, 127), 65535);
}

TEST(WindowingTable, SixteenBitUnsignedWindowHasNoHalfStep) {
  RPL_Windowing w(nullptr);
  w.SetFrom(1000);
  w.SetTo(1999);
  w.BuildTable(16, false, 8);
  ASSERT_EQ(w.GetTableEntries(), 65536);
  EXPECT_EQ(w.GetZeroPoint(), 0);
  for (int v : {0, 500, 999, 1000}) EXPECT_EQ(Entry(w, v), 0) << v;
  // This value tells the two rules apart: 500 * 0.2559 = 127.95 gives 127, whereas a half step
  // would make it 128.08 and give 128.
  EXPECT_EQ(Entry(w, 1500), 127);
  EXPECT_EQ(Entry(w, 1999), 255);
  for (int v : {2000, 40000, 65535}) EXPECT_EQ(Entry(w, v), 255) << v;
}

TEST(WindowingTable, SignedSixteenBitClampsAndCentresTheTable) {
  RPL_Windowing w(nullptr);
  w.SetFrom(-1000);
  w.SetTo(1000);
  w.BuildTable(16, true, 8);
  // The zero point is half of the 65536 possible values, so -32768 falls on the first entry and
  // 32767 on the last.
  EXPECT_EQ(w.GetZeroPoint(), 32768);
  const double o = 255.9 / 2001.0;
  EXPECT_EQ(Entry(w, -32768), 0);
  EXPECT_EQ(Entry(w, -1000), 0);
  // 0 lies 1000 steps above the lower bound, and 1000 * 255.9 / 2001 = 127.89 gives 127. As with
  // unsigned 16-bit input, no half step is added.
  EXPECT_EQ(Entry(w, 0), static_cast<int>(1000 * o));
  EXPECT_EQ(Entry(w, 999), static_cast<int>(1999 * o));
  EXPECT_EQ(Entry(w, 32767), 255);
}

TEST(WindowingTable, NegativeSlopeSwapsTheBounds) {
  RPL_Windowing w(nullptr);
  w.SetSlope(-1.0f);
  w.SetIntercept(0.0f);
  w.SetFrom(0);
  w.SetTo(100);
  // The effective bounds are the window taken back to stored values, (bound - intercept) / slope.
  // With slope -1 the bounds 0 and 100 become 0 and -100, so they trade places to keep from below
  // to.
  EXPECT_FLOAT_EQ(w.GetEffectiveFrom(), -100.0f);
  EXPECT_FLOAT_EQ(w.GetEffectiveTo(), 0.0f);
  w.SetSlope(2.0f);
  w.SetIntercept(-1024.0f);
  // (0 + 1024) / 2 = 512 and (100 + 1024) / 2 = 562; a positive slope leaves the order alone.
  EXPECT_FLOAT_EQ(w.GetEffectiveFrom(), 512.0f);
  EXPECT_FLOAT_EQ(w.GetEffectiveTo(), 562.0f);
}

// Equal bounds would leave no ramp to scale. The end stays and the start moves to one below it,
// which leaves two steps: 500 gives 127.95, cut to 127, and 501 is past the end.
TEST(WindowingTable, EmptyWindowBecomesOneStepBelowItsEnd) {
  RPL_Windowing w(nullptr);
  w.SetFrom(500);
  w.SetTo(500);
  w.BuildTable(16, false, 8);
  // from 499, to 500: o = 255.9 / 2.
  EXPECT_EQ(Entry(w, 498), 0);
  EXPECT_EQ(Entry(w, 499), 0);
  EXPECT_EQ(Entry(w, 500), static_cast<int>(1 * 255.9 / 2));
  EXPECT_EQ(Entry(w, 501), 255);
  // A start above the end is treated like equal bounds: the end, 500, decides and 800 is dropped.
  w.SetFrom(800);  // above to
  w.BuildTable(8, false, 8);
  EXPECT_EQ(Entry(w, 255), 0);  // the window 499 .. 500 lies above every 8-bit value
}

TEST(WindowingTable, RgbLevels) {
  RPL_Windowing w(nullptr);
  w.SetFrom(0);
  w.SetTo(256);
  w.BuildTable(24, false, 8);
  EXPECT_FALSE(w.HasChannelTables());  // colours pass unchanged
  EXPECT_FALSE(w.IsInvisible());
  // Levels are percentages applied to one channel after the window. One level away from its
  // default is enough to make the stage build tables for all three channels.
  w.SetGreenLevel(50);
  w.BuildTable(24, false, 8);
  ASSERT_TRUE(w.HasChannelTables());
  const double o = 255.9 / 257.0;
  for (int i : {0, 1, 100, 200, 255}) {
    // Colour channels are bytes, so they get the half step: 100 gives 100.5 * 255.9 / 257 =
    // 100.07, entry 100, and green at half level gives 50.
    const double base = (i + 0.5) * o;
    SCOPED_TRACE(i);
    // Channel order in memory: blue, green, red.
    EXPECT_EQ(w.ChannelEntry(1, i), static_cast<int>(base * 0.5));
    EXPECT_EQ(w.ChannelEntry(0, i), static_cast<int>(base));
    EXPECT_EQ(w.ChannelEntry(2, i), static_cast<int>(base));
  }
}

TEST(WindowingTable, BlackRangeBlanksStoredValuesWhateverTheWindow) {
  RPL_Windowing w(nullptr);
  w.SetFrom(-100);
  w.SetTo(50);
  w.SetInversion(true);  // low values bright, so black stands out
  w.SetBlackRange(0, 10);
  w.BuildTable(16, false, 8);
  // Both ends of the range are black, and black wins over the inversion. Just past it, 11 gives
  // 188 from the window and 255 - 188 = 67 once inverted.
  for (int v = 0; v <= 10; ++v) EXPECT_EQ(Entry(w, v), 0) << v;
  EXPECT_GT(Entry(w, 11), 0);
  // Setters answer whether something changed: the same range again is no change, and a range can
  // be reset only once.
  EXPECT_FALSE(w.SetBlackRange(0, 10));
  EXPECT_TRUE(w.ResetBlackRange());
  EXPECT_FALSE(w.ResetBlackRange());
  w.BuildTable(16, false, 8);
  EXPECT_GT(Entry(w, 5), 0);
}

TEST(WindowingTable, Sigmoid) {
  RPL_Windowing w(nullptr);
  w.SetFrom(-100);
  w.SetTo(100);
  w.SetSigmoid(true);
  w.BuildTable(16, true, 8);
  // The window is centred on 0, so the exponent needs no offset. The curve does not clamp at the
  // bounds: -100 gives 30.78, entry 30, and only values far outside reach 0 or 255.
  const double s = -4.0 / 201.0;
  for (int v : {-32768, -300, -100, 0, 37, 100, 300, 32767})
    EXPECT_EQ(Entry(w, v), static_cast<int>(255.99 / (1.0 + std::exp(s * v)))) << v;
  EXPECT_EQ(Entry(w, 0), 127);
  w.SetInversion(true);
  w.BuildTable(16, true, 8);
  EXPECT_EQ(Entry(w, 0), 255 - 127);
  // Twelve-bit output: M - 0.01 and M - 1 - e.
  w.BuildTable(16, true, 12);
  // Inversion is still on from the build before. 37 gives 2769 on the rising curve, so the entry
  // is 4095 - 2769 = 1326.
  EXPECT_EQ(Entry(w, 37), 4095 - static_cast<int>(4095.99 / (1.0 + std::exp(s * 37))));
}

TEST(WindowingTable, ShiftedBitsFillTheSixteenBitRange) {
  RPL_Windowing w(nullptr);
  w.SetFrom(0);
  w.SetTo(4095);
  w.ShiftedBits(true);
  w.BuildTable(16, false, 12);
  const double o = (4096 - 0.1) / 4096.0;
  for (int v : {0, 1, 2048, 4095, 60000}) {
    // The top of the window is still on the ramp: 4095 * o = 4094.9 gives 4094, and only values
    // above it reach 4095. Each level then moves up four bits with the low bits set, so 2048 gives
    // level 2047 and entry 2048 * 16 - 1 = 32767.
    const int e = v >= 4095 ? (v == 4095 ? static_cast<int>(4095 * o) : 4095) : static_cast<int>(v * o);
    EXPECT_EQ(Entry(w, v), static_cast<uint16_t>((e + 1) * 16 - 1)) << v;
  }
  // Signed input: one bit less.
  w.BuildTable(16, true, 12);
  // A factor of 8 instead of 16 puts the top at 32767, the largest signed 16-bit value.
  EXPECT_EQ(Entry(w, 32767), static_cast<uint16_t>((4095 + 1) * 8 - 1));
}

// A presentation table after the window: each grey level of the window reads the table at
// the same place of its input range, and the entry is spread over the output range.
TEST(WindowingTable, PresentationTableFollowsTheWindow) {
  RPL_Windowing w(nullptr);
  w.SetFrom(0);
  w.SetTo(255);
  w.BuildTable(8, false, 8);
  std::vector<int> plain(256);
  for (int i = 0; i < 256; ++i) plain[static_cast<size_t>(i)] = Entry(w, i);
  std::vector<uint16_t> square(4096);
  // A square curve differs clearly from a straight one, so a presentation table that was ignored
  // would show.
  for (int k = 0; k < 4096; ++k) square[static_cast<size_t>(k)] = static_cast<uint16_t>(k * k / 4095);
  EXPECT_TRUE(w.SetPresentationTable(square, 12));
  EXPECT_FALSE(w.IsTableReady());
  EXPECT_FALSE(w.SetPresentationTable(square, 12)) << "the same table changes nothing";
  w.BuildTable(8, false, 8);
  for (int i = 0; i < 256; ++i) {
    // Level 100 reads place 1606 of the 12-bit table, rounded to nearest. The table holds 629
    // there, which scales back to 629 * 255 / 4095 = 39.
    const int k = static_cast<int>(plain[static_cast<size_t>(i)] * 4095.0 / 255.0 + 0.5);
    ASSERT_EQ(Entry(w, i), square[static_cast<size_t>(k)] * 255 / 4095) << i;
  }
  // Into 12 bits, with the shifted bits of a 16-bit input kept.
  w.SetTo(4095);
  w.ShiftedBits(true);
  w.BuildTable(16, false, 12);
  EXPECT_EQ(Entry(w, 0), 15);                 // (0 + 1) * 16 - 1
  EXPECT_EQ(Entry(w, 60000), 4096 * 16 - 1);  // the top entry stays on top
  const int half = Entry(w, 2048);
  // The low four bits must still be set after the presentation table, so one more than the entry
  // divides by 16.
  EXPECT_EQ((half + 1) % 16, 0);
  // The tolerance covers rounding: the window gives 2047 for 2048, whose square entry is 1023,
  // against 1024 here.
  EXPECT_NEAR((half + 1) / 16 - 1, 2048 * 2048 / 4095, 2);
  // An empty table takes it away.
  EXPECT_TRUE(w.SetPresentationTable({}, 0));
  // The first window and depth are restored, so the entries must match the ones saved before the
  // table was set.
  w.ShiftedBits(false);
  w.SetTo(255);
  w.BuildTable(8, false, 8);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Entry(w, i), plain[static_cast<size_t>(i)]) << i;
}

TEST(WindowingTable, TwelveBitOutputOfAnEightBitInput) {
  RPL_Windowing w(nullptr);
  w.SetFrom(10);
  w.SetTo(200);
  w.BuildTable(8, false, 12);
  // The table has one entry per output level here, although the input has only 256 values.
  ASSERT_EQ(w.GetTableEntries(), 4096);
  const double o = (4096 - 0.1) / 191.0;
  EXPECT_EQ(Entry(w, 9), 0);
  // The input depth decides the half step, not the output depth: 90.5 * 4095.9 / 191 = 1940.7
  // gives 1940.
  EXPECT_EQ(Entry(w, 100), static_cast<int>((90 + 0.5) * o));
  EXPECT_EQ(Entry(w, 255), 4095);
}

TEST(WindowingTable, CtToRadiographCurve) {
  RPL_Windowing w(nullptr);
  w.SetFrom(-500);
  w.SetTo(500);
  w.SetCT2RadioMode(true);
  w.SetAttenuation(2.0f);
  w.BuildTable(16, true, 8);
  // Computed in float, so the values checked near a cut come out of single precision arithmetic.
  auto A = [](int v) { return 10000.0f * std::exp(-(static_cast<float>(v) + 1000.0f) / 1000.0f * 2.0f); };
  const float Hi = A(-500), Lo = A(500);
  for (int v : {-2000, -500, -100, 0, 250, 500, 3000}) {
    const float a = A(v);
    // A falls as v rises, so the lower bound gives Hi and u is turned round below to make dense
    // values bright. For 0, A is about 1353 and u 0.269, so the entry is 187.
    const float u = a < Lo ? 0.0f : (a > Hi ? 1.0f : (a - Lo) / (Hi - Lo));
    EXPECT_EQ(Entry(w, v), static_cast<int>((1.0 - u) * 255.99)) << v;
  }
  // No attenuation: a flat curve, never a division by zero.
  RPL_Windowing flat(nullptr);
  flat.SetCT2RadioMode(true);
  flat.BuildTable(16, true, 8);
  // Hi and Lo are equal here, and the expected 255 is what u = 0 gives.
  EXPECT_EQ(Entry(flat, 0), 255);
}

TEST(WindowingSetters, ReportChangesAndMarkTheTable) {
  RPL_Windowing w(nullptr);
  EXPECT_EQ(w.GetFrom(), 300);
  EXPECT_EQ(w.GetTo(), 1000);
  EXPECT_FALSE(w.SetFrom(300));
  EXPECT_TRUE(w.SetFrom(301));
  EXPECT_FALSE(w.IsTableReady());
  EXPECT_TRUE(w.IsStageOfType(RPL_TYPE_WINDOWING));
  EXPECT_FALSE(w.IsStageOfType(RPL_TYPE_LUT));
  EXPECT_TRUE(w.IsMFCDependant());
  EXPECT_TRUE(w.IsSharedOutput());
  EXPECT_TRUE(w.GetYInversion());
  // Without a table the windowing stage still counts as visible.
  EXPECT_FALSE(w.IsInvisible());
  w.SetSigmoid(true);
  w.ShiftedBits(true);
  w.SetBlackRange(3, 4);
  w.SetSlope(2.0f);
  w.SetCT2RadioMode(true);
  // The clone belongs to the caller. It carries the window, sigmoid, shifted bits, black range and
  // slope, but not the CT2Radio mode, which is off in the copy.
  std::unique_ptr<RPL_Windowing> c(static_cast<RPL_Windowing*>(w.Clone()));
  EXPECT_EQ(c->GetFrom(), 301);
  EXPECT_TRUE(c->GetSigmoid());
  EXPECT_TRUE(c->IsShiftedBits());
  EXPECT_TRUE(c->IsBlackRangeOn());
  EXPECT_FLOAT_EQ(c->GetSlope(), 2.0f);
  EXPECT_FALSE(c->GetCT2RadioMode());
}

// The automatic window on rasters of each depth.
struct AutoCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  int depth;
  bool isSigned;
  int value;  // every sample
  int expected;
};

class AutoWindow : public ::testing::TestWithParam<AutoCase> {};

// A flat image has no spread, so both proposed bounds fall on its value. BuildTable accepts such
// an empty window and opens it by one step.
TEST_P(AutoWindow, FlatImageProposesItsValue) {
  const AutoCase& k = GetParam();
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* w = new RPL_Windowing(src);
  p.AddAllPreviousStages(w, nullptr);
  TI_Raster r;
  r.width = 13;
  r.height = 7;
  r.bitsPerPixel = k.depth;
  r.isSigned = k.isSigned;
  r.interleaved = true;
  r.Allocate();
  // Bits rounded up to whole bytes: 8, 16 and 24 give 1, 2 and 3.
  const int B = (k.depth + 7) / 8;
  auto* bytes = static_cast<uint8_t*>(r.data);
  for (int i = 0; i < r.width * r.height; ++i) {
    if (B == 1) bytes[i] = static_cast<uint8_t>(k.value);
    if (B == 2) {
      const int16_t v = static_cast<int16_t>(k.value);
      // Copied bytewise because the buffer is addressed as bytes.
      std::memcpy(bytes + 2 * i, &v, 2);
    }
    // Equal channels make a grey pixel, so the expected value does not depend on the channel
    // order.
    if (B == 3) bytes[3 * i] = bytes[3 * i + 1] = bytes[3 * i + 2] = static_cast<uint8_t>(k.value);
  }
  src->SetOutRaster(0, &r);
  int from = 0, to = 0;
  w->GetAuto(&from, &to);
  EXPECT_EQ(from, k.expected);
  EXPECT_EQ(to, k.expected);
  // Freed only after GetAuto, because the source was handed the address of this raster.
  r.Free();
}

// The values expose a wrong sign: 200 read as a signed byte would be -56, and -1000 read as
// unsigned would be 64536.
INSTANTIATE_TEST_SUITE_P(Depths, AutoWindow,
                         ::testing::Values(AutoCase{"signed16", 16, true, 500, 500},
                                           AutoCase{"negative16", 16, true, -1000, -1000},
                                           AutoCase{"unsigned8", 8, false, 200, 200},
                                           AutoCase{"rgb24", 24, false, 100, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutoWindowSpread, SeventyPercentAndNinetyFivePercentBins) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* w = new RPL_Windowing(src);
  p.AddAllPreviousStages(w, nullptr);
  // 100 samples: 0 .. 99.
  TI_Raster r;
  r.width = 10;
  r.height = 10;
  r.bitsPerPixel = 16;
  r.isSigned = true;
  r.Allocate();
  // Each value occurs once, so the cumulative count at value v is v + 1.
  for (int i = 0; i < 100; ++i) static_cast<int16_t*>(r.data)[i] = static_cast<int16_t>(i);
  src->SetOutRaster(0, &r);
  int from = 0, to = 0;
  w->GetAuto(&from, &to);
  // Low: first cumulative count above 60 is value 60; high: above 95 is value 95.
  const int centre = (60 + 95) / 2, half = static_cast<int>(35 * 1.3) / 2;
  // Integer division cuts twice: the centre is 155 / 2 = 77 and half is 45 / 2 = 22, so the window
  // is 55 .. 99.
  EXPECT_EQ(from, centre - half);
  EXPECT_EQ(to, centre + half);
  r.Free();
}

}  // namespace
