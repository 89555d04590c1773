// Bit volume storage and whole-volume operations, checked on the documented cases and
// against a one-byte-per-voxel model on random volumes.
#include <gtest/gtest.h>
#include <testsupport/Diagnostics.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BitVolTestModel.h"
#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_VolData.h>

namespace {

using namespace bitvol_test;


// Runs each bit volume operation twice, once on a TI_BitVol and once as a plain per-voxel loop on
// a Dense byte model, and compares the two voxel by voxel; fixed cases with hand-computed results
// cover the edges. Voxel x of a line is bit x & 31, lowest bit first, of word x / 32, so a width
// that is no multiple of 32 leaves tail bits in the last word. Many checks concern those bits and
// the clean flag that vouches for them. Random tests use fixed seeds, so a failure repeats. The
// widths here sit on and around word boundaries.
const int kWidths[] = {1, 5, 8, 31, 32, 33, 40, 63, 64, 65, 96, 100, 130};

// A line takes nx / 32 words rounded up, so 32 columns need 1 word and 33 need 2. The slice size
// follows from the 3 lines per slice.
TEST(BitVolStorage, LineWordsTailBitsAndCleanFlag) {
  const struct {
    int nx, lineWords;
    bool hasTail;
  } cases[] = {{31, 1, true}, {32, 1, false}, {33, 2, true}, {64, 2, false}, {65, 3, true}};
  for (const auto& c : cases) {
    TI_BitVol b(c.nx, 3, 2);
    EXPECT_EQ(c.lineWords, b.GetLineWords()) << c.nx;
    EXPECT_EQ(3 * c.lineWords, b.GetSliceWords()) << c.nx;
    // A freshly sized volume is not marked clean; without tail bits it is clean anyway.
    EXPECT_EQ(!c.hasTail, b.IsClean()) << c.nx;
    // With a margin of 0 no voxel is cleared; the call only zeroes the tail bits and sets the
    // flag.
    b.ClearBoundary(0);
    EXPECT_TRUE(b.IsClean()) << c.nx;
  }
}

TEST(BitVolStorage, ConstructionCopyAssignment) {
  TI_BitVol empty;
  EXPECT_EQ(0, empty.GetX());
  EXPECT_EQ(0, empty.GetZ());
  EXPECT_EQ(0u, empty.CountBits());

  const int dims[3] = {45, 7, 3};
  TI_BitVol a(dims);
  EXPECT_EQ(0u, a.CountBits());
  std::mt19937 rng(1);
  Randomize(a, rng, 0.4);
  // Width 45 leaves 64 - 45 = 19 tail bits. Randomize zeroes them but does not set the flag, so
  // this call is what marks the volume clean. The copy and assignment checks below need a source
  // with the flag set, or they could not tell a copied flag from a dropped one.
  a.ClearBoundary(0);

  TI_BitVol copy(a);
  EXPECT_FALSE(copy.IsClean());  // the copy does not take the flag
  ExpectSameVoxels(ToDense(a), copy, "copy");
  copy.SetBitOn(0, 0, 0);
  copy.SetBitOff(1, 0, 0);
  a.SetBitOff(0, 0, 0);
  EXPECT_EQ(0, a.GetBit(0, 0, 0));  // deep: the copy has its own words

  TI_BitVol other(10, 2, 1);
  other = a;  // dimensions differ: reallocated, flag copied
  EXPECT_TRUE(other.IsClean());
  ExpectSameVoxels(ToDense(a), other, "assigned");

  // Clone and EmptyClone hand ownership to the caller, hence the unique_ptr. Only the dimensions
  // of the empty clone are checked.
  std::unique_ptr<TI_BitVol> clone(a.Clone());
  ExpectSameVoxels(ToDense(a), *clone, "clone");
  std::unique_ptr<TI_BitVol> blank(a.EmptyClone());
  EXPECT_EQ(45, blank->GetX());
  EXPECT_EQ(7, blank->GetY());
  EXPECT_EQ(3, blank->GetZ());

  TI_BitVol r(4, 4, 4);
  r.SetBitOn(1, 1, 1);
  r.Resize(4, 4, 4);
  EXPECT_EQ(1, r.GetBit(1, 1, 1));  // same size: nothing happens
  // 70 columns need 3 words, so the line layout changes together with the dimensions.
  r.Resize(70, 3, 2);
  EXPECT_EQ(70, r.GetX());
  EXPECT_EQ(3, r.GetLineWords());
}

TEST(BitVolStorage, StepViewSharesEveryStepthSlice) {
  TI_BitVol src(20, 4, 10);
  // Slice z is marked at x = z, which lets a slice be recognised through the view by the column of
  // its set voxel.
  for (int z = 0; z < 10; ++z) src.SetBitOn(z, 0, z);
  {
    // Ten slices at step 3 give 10 / 3 = 3 view slices. They are the middle ones of each group of
    // three, 1, 4 and 7, and slice 9 is left over. The inner scope destroys the view before the
    // source is read again.
    TI_BitVol view(&src, 3);
    EXPECT_EQ(3, view.GetZ());
    EXPECT_EQ(20, view.GetX());
    const int shown[3] = {1, 4, 7};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(src.GetSliceP(shown[i]), view.GetSliceP(i));
      EXPECT_EQ(1, view.GetBit(shown[i], 0, i));
    }
    // View slice 2 is source slice 7, so a write through the view must show up there.
    view.SetBitOn(19, 3, 2);
    EXPECT_EQ(1, src.GetBit(19, 3, 7));
  }
  // The view did not free the source's slices.
  EXPECT_EQ(1, src.GetBit(19, 3, 7));
  // Ten diagonal marks plus the one voxel set through the view.
  EXPECT_EQ(11u, src.CountBits());
}

TEST(BitVolStorage, BitAndLineAccess) {
  std::mt19937 rng(2);
  for (int nx : kWidths) {
    TI_BitVol b(nx, 5, 2);
    Dense d(nx, 5, 2);
    std::uniform_int_distribution<int> X(0, nx - 1), Y(0, 4), Z(0, 1), op(0, 4);
    for (int i = 0; i < 300; ++i) {
      const int x = X(rng), y = Y(rng), z = Z(rng);
      // x1 may be smaller than x. The model loops then do nothing, so the three line calls must
      // also treat such a range as empty.
      int x1 = X(rng);
      switch (op(rng)) {
        case 0:
          b.SetBitOn(x, y, z);
          d.at(x, y, z) = 1;
          break;
        case 1:
          b.SetBitOff(x, y, z);
          d.at(x, y, z) = 0;
          break;
        case 2:
          b.SetLineOn(x, y, z, x1);
          for (int k = x; k <= x1; ++k) d.at(k, y, z) = 1;
          break;
        case 3:
          // OneLine is held to the same result as SetLineOn: the inclusive range x..x1 is set and
          // its neighbours stay as they were.
          b.OneLine(x, y, z, x1);
          for (int k = x; k <= x1; ++k) d.at(k, y, z) = 1;
          break;
        default:
          b.SetLineOff(x, y, z, x1);
          for (int k = x; k <= x1; ++k) d.at(k, y, z) = 0;
          break;
      }
    }
    ExpectSameVoxels(d, b, "lines nx=" + std::to_string(nx));
    // Line operations build masks for whole words, and a mask reaching past column nx - 1 would
    // leave a tail bit that the voxel comparison cannot see.
    EXPECT_FALSE(AnyTailBit(b)) << nx;
    for (int x = 0; x < nx; ++x) {
      EXPECT_EQ(b.GetBit(x, 2, 1), b.FastGetBit(x, 2, 1));
      // FastGetBitMSB reports a set voxel in the top bit of the word, not as 1, so its result must
      // not be summed or compared with GetBit directly.
      EXPECT_EQ(b.GetBit(x, 2, 1) ? 0x80000000u : 0u, b.FastGetBitMSB(x, 2, 1));
      EXPECT_EQ((b.GetWord(x, 2, 1) >> (x & 31)) & 1u, static_cast<unsigned>(b.GetBit(x, 2, 1)));
    }
  }
  TI_BitVol s(10, 10, 2);
  s.SafeSetBitOn(-1, 0, 0);
  // Column 10 is outside the volume but still inside the line's only word. CountBits includes tail
  // bits, so a write that slipped through would be counted below.
  s.SafeSetBitOn(10, 0, 0);
  s.SafeSetBitOn(0, 0, 2);
  EXPECT_EQ(0u, s.CountBits());
  s.SafeSetBitOn(9, 9, 1);
  EXPECT_EQ(1, s.SafeGetBit(9, 9, 1));
  EXPECT_EQ(0, s.SafeGetBit(9, 10, 1));
  EXPECT_EQ(0, s.SafeGetBit(-3, 0, 0));
  s.SafeSetBitOff(9, 9, 1);
  EXPECT_EQ(0u, s.CountBits());
}

TEST(BitVolStorage, ZeroSubBlockClearsTheInclusiveBox) {
  TI_BitVol b(70, 6, 4);
  b.Unclear();
  // The arguments are first and last index per axis, both included. Columns 30..65 touch three
  // words: the top two bits of the first, all of the second and the low two bits of the third.
  b.ZeroSubBlock(30, 65, 1, 3, 2, 2);
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 70; ++x) {
        const bool inBox = x >= 30 && x <= 65 && y >= 1 && y <= 3 && z == 2;
        ASSERT_EQ(inBox ? 0 : 1, b.GetBit(x, y, z));
      }
  b.ZeroSubBlock(5, 4, 0, 5, 0, 3);  // empty x range
  // The first call cleared 36 columns on 3 lines of one slice, 108 of 1680 voxels, and the empty
  // range must not change that. The exact count also needs Unclear to leave the tail bits 0.
  EXPECT_EQ(70u * 6 * 4 - 36 * 3, b.CountBits());
}

TEST(BitVolStorage, ClearUnclearNegate) {
  TI_BitVol b(33, 4, 2);
  b.Unclear();
  EXPECT_TRUE(b.IsClean());
  EXPECT_EQ(33u * 4 * 2, b.CountBits());
  EXPECT_EQ(1u, b.GetLineAddress(2, 1)[1]);  // bits 1..31 of the second word stay 0

  // Negate inverts voxels and gives tail bits back their old value.
  b.GetLineAddress(0, 0)[1] |= 0x80000000u;
  b.Negate();
  // The word was 0x80000001: voxel 32 set by Unclear and tail bit 31 set by hand. Negate turns
  // voxel 32 off and keeps bit 31.
  EXPECT_EQ(0x80000000u, b.GetLineAddress(0, 0)[1]);
  EXPECT_EQ(0u, b.GetLineAddress(1, 0)[1]);
  EXPECT_EQ(1u, b.CountBits());  // CountBits counts the tail bit
  b.Clear();
  EXPECT_EQ(0u, b.CountBits());
  EXPECT_TRUE(b.IsClean());
}

TEST(BitVolStorage, BooleanCombinationsMatchTheModel) {
  std::mt19937 rng(3);
  for (int nx : kWidths) {
    TI_BitVol a(nx, 4, 3), b(nx, 4, 3);
    Randomize(a, rng, 0.5);
    Randomize(b, rng, 0.5);
    const Dense da = ToDense(a), db = ToDense(b);
    Dense want(nx, 4, 3);
    TI_BitVol r(a);
    r |= b;
    // The model holds only 0 and 1, so the bitwise operators work per voxel and !db.v[i] below is
    // the inverted voxel.
    for (size_t i = 0; i < want.v.size(); ++i) want.v[i] = da.v[i] | db.v[i];
    ExpectSameVoxels(want, r, "or");
    // Each operator changes r in place, so r is set back to a before the next one.
    r = a;
    r &= b;
    for (size_t i = 0; i < want.v.size(); ++i) want.v[i] = da.v[i] & db.v[i];
    ExpectSameVoxels(want, r, "and");
    r = a;
    r -= b;
    for (size_t i = 0; i < want.v.size(); ++i) want.v[i] = da.v[i] & !db.v[i];
    ExpectSameVoxels(want, r, "and not");
    r = a;
    r.OrNot(b);
    for (size_t i = 0; i < want.v.size(); ++i) want.v[i] = da.v[i] | !db.v[i];
    ExpectSameVoxels(want, r, "or not");
    // Or-ing with inverted words turns zero tail bits of b into ones. Widths that are multiples of
    // 32 have no tail and may report clean, so they are masked out of the check.
    EXPECT_FALSE(r.IsClean() && (nx & 31)) << "OrNot marks the volume not clean";
  }
  // The clean flag after OR: clean only if both were.
  TI_BitVol c(40, 2, 1), d(40, 2, 1);
  c.Clear();
  d.Clear();
  c |= d;
  EXPECT_TRUE(c.IsClean());
  // Never cleared and 40 columns wide, so e is not marked clean and must take the flag away from
  // c.
  TI_BitVol e(40, 2, 1);
  c |= e;
  EXPECT_FALSE(c.IsClean());
}

TEST(BitVolStorage, CountOverlapBitsOverTheCommonRegion) {
  std::mt19937 rng(4);
  // An offset is the position of the other volume's voxel (0, 0, 0) in this one. The list has
  // shifts within a word and across words, negative shifts, and shifts such as 100 columns or 9
  // lines that leave no common voxel.
  const int offsets[][3] = {{0, 0, 0}, {5, 0, 0}, {-7, 2, 1}, {33, -1, 0}, {-40, 0, -1}, {100, 0, 0}, {3, 9, 0}};
  for (int nx : {20, 40, 64, 77}) {
    // The 13 extra columns give the two volumes different line lengths in words for some widths,
    // for example 20 and 33 columns with 1 and 2 words.
    TI_BitVol a(nx, 6, 3), o(nx + 13, 5, 2);
    Randomize(a, rng, 0.6);
    Randomize(o, rng, 0.6, true);  // the other's tail bits never count
    const Dense da = ToDense(a), dov = ToDense(o);
    for (const auto& off : offsets) {
      unsigned want = 0;
      for (int z = 0; z < a.GetZ(); ++z)
        for (int y = 0; y < a.GetY(); ++y)
          for (int x = 0; x < nx; ++x) {
            const int ox = x - off[0], oy = y - off[1], oz = z - off[2];
            if (ox < 0 || oy < 0 || oz < 0 || ox >= o.GetX() || oy >= o.GetY() || oz >= o.GetZ()) continue;
            want += da.at(x, y, z) & dov.at(ox, oy, oz);
          }
      EXPECT_EQ(want, a.CountOverlapBits(&o, off[0], off[1], off[2])) << nx << " " << off[0] << "," << off[1];
    }
  }
  // A wider other only counts up to the last column of this volume.
  TI_BitVol a(10, 1, 1), wide(40, 1, 1);
  a.Unclear();
  wide.Unclear();
  // At offset 5 the wide volume covers columns 5..39, of which this volume has 5..9. At offset 10
  // nothing is left.
  EXPECT_EQ(5u, a.CountOverlapBits(&wide, 5, 0, 0));
  EXPECT_EQ(0u, a.CountOverlapBits(&wide, 10, 0, 0));
}

TEST(BitVolStorage, CopySubVolumeFromEveryDirection) {
  std::mt19937 rng(5);
  // Each entry is the source position that lands on destination voxel (0, 0, 0). The x values
  // include whole-word shifts, shifts within a word and negative ones.
  const int origins[][3] = {{0, 0, 0}, {3, 1, 0}, {32, 0, 1}, {37, -2, -1}, {-5, 0, 0}, {-33, 2, 1}, {-1, -1, -1}};
  for (int nx : {17, 40, 70}) {
    TI_BitVol src(nx + 20, 9, 4);
    Randomize(src, rng, 0.5);
    const Dense ds = ToDense(src);
    for (const auto& o : origins) {
      TI_BitVol dst(nx, 7, 3);
      // The destination starts with random voxels, so that voxels which must keep their value can
      // be told from voxels that are written.
      Randomize(dst, rng, 0.5);
      const Dense before = ToDense(dst);
      dst.CopySubVolume(&src, o);
      // The extent is cut by the end of either volume. With nx = 40 and origin (32, 0, 1) the
      // source has 60 columns, so xe = min(40, 60 - 32) = 28, ye = 7 and ze = 3.
      const int xe = std::min(nx, src.GetX() - o[0]), ye = std::min(7, src.GetY() - o[1]),
                ze = std::min(3, src.GetZ() - o[2]);
      for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 7; ++y)
          for (int x = 0; x < nx; ++x) {
            const int sx = x + o[0], sy = y + o[1], sz = z + o[2];
            const bool inExtent = x < xe && y < ye && z < ze;
            int want = before.at(x, y, z);
            if (o[0] >= 0) {
              // Lines and slices with a source are copied; bits past the x extent in the
              // last written word may change, so only the extent is compared.
              if (sy >= 0 && sz >= 0 && inExtent) want = ds.at(sx, sy, sz);
              else if (y < ye && z < ze && sy >= 0 && sz >= 0) continue;
            } else if (inExtent) {
              want = (sx >= 0 && sy >= 0 && sz >= 0) ? ds.at(sx, sy, sz) : 0;
            }
            ASSERT_EQ(want, dst.GetBit(x, y, z)) << nx << " origin " << o[0] << "," << o[1] << "," << o[2]
                                                 << " at " << x << "," << y << "," << z;
          }
    }
  }
}

TEST(BitVolStorage, ThreshSetsVoxelsAboveTheThreshold) {
  const int nx = 40, ny = 3, nz = 2;
  TI_Box box(nx, ny, nz);
  TI_VolData data(&box);
  data.Allocate();
  std::mt19937 rng(6);
  std::uniform_int_distribution<int> value(-300, 300);
  for (int z = 0; z < nz; ++z) {
    int16_t* s = data.GetSlices()[z];
    for (int i = 0; i < nx * ny; ++i) s[i] = static_cast<int16_t>(value(rng));
    // Planted after the random fill so that they survive it: one above the threshold, one equal to
    // it, which must stay clear, and the largest int16 value in the last column.
    s[0] = 101;
    s[1] = 100;
    s[39] = 32767;
  }
  TI_BitVol b(nx, ny, nz);
  // Starting from all ones shows that Thresh also clears voxels and does not merely set them.
  b.Unclear();
  b.GetLineAddress(0, 0)[1] = ~0u;  // tail bits are written 0
  // Thresh prints its count while it runs, so capturing must start before the call.
  kxtest::CaptureDiagnostics();
  b.Thresh(&data, 100);
  const std::string printed = kxtest::GetCapturedDiagnostics();
  unsigned n = 0;
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) {
        const int want = data.GetSlices()[z][y * nx + x] > 100;
        n += want;
        ASSERT_EQ(want, b.GetBit(x, y, z)) << x << "," << y << "," << z;
      }
  EXPECT_EQ(1, b.GetBit(0, 0, 0));
  EXPECT_EQ(0, b.GetBit(1, 0, 0));
  EXPECT_EQ(1, b.GetBit(39, 0, 1));
  EXPECT_FALSE(AnyTailBit(b));
  EXPECT_EQ(std::to_string(n) + " / 240 voxels above threshold\n", printed);
}

// Trilinear interpolation of the mask in double precision, voxel centres at k + 0.5.
double TrilinearModel(const TI_BitVol& b, double px, double py, double pz) {
  // Moves the origin to the centre of voxel 0, so the floor below gives the lower voxel of the
  // cell. The cell's upper neighbour is read too, so a position must lie between the centres of
  // the first and last voxel: for 70 columns, from 0.5 to just below 69.5.
  const double fx = px - 0.5, fy = py - 0.5, fz = pz - 0.5;
  const int cx = static_cast<int>(std::floor(fx)), cy = static_cast<int>(std::floor(fy)),
            cz = static_cast<int>(std::floor(fz));
  const double ax = fx - cx, ay = fy - cy, az = fz - cz;
  double sum = 0;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        sum += b.GetBit(cx + i, cy + j, cz + k) * (i ? ax : 1 - ax) * (j ? ay : 1 - ay) * (k ? az : 1 - az);
  return sum;
}

TEST(BitVolStorage, TriLinGetBitInterpolatesInFixedPoint) {
  // Positions and levels have 18 fractional bits: 0x40000 is one voxel, or a mask value of 1.
  const int one = 0x40000, half = 0x20000;
  TI_BitVol b(70, 4, 4);
  b.Clear();
  // Cell of voxels 31 and 32 (across a word boundary), lines 1-2, slices 1-2.
  b.SetBitOn(31, 1, 1);
  // At voxel (31, 1, 1)'s centre a quarter of a voxel towards x + 1: 0.75.
  const int x = 31 * one + half + one / 4, y = one + half, z = one + half;
  // A value equal to the level counts as inside; 64 units more, about 0.00024, must already flip
  // the answer.
  EXPECT_EQ(1, b.TriLinGetBit(x, y, z, 3 * one / 4));
  EXPECT_EQ(0, b.TriLinGetBit(x, y, z, 3 * one / 4 + 64));
  // Midway between a set and a clear voxel on their common axis: exactly one half.
  EXPECT_EQ(1, b.TriLinGetBit(32 * one, y, z, half));
  // A cell of eight clear voxels is 0 and of eight set voxels 1 whatever the level.
  EXPECT_EQ(0, b.TriLinGetBit(10 * one, y, z, 0));
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 2; ++j) b.SetLineOn(40, j, k, 41);
  // The position is the common corner of the eight voxels just set, and one - 1 is the highest
  // level below 1.
  EXPECT_EQ(1, b.TriLinGetBit(41 * one, 2 * one, 2 * one, one - 1));
  // A negative cell index gives 0.
  b.SetBitOn(0, 0, 0);
  // One unit before the centre of voxel 0 the cell index is -1; exactly on the centre, as in the
  // next check, it is 0.
  EXPECT_EQ(0, b.TriLinGetBit(half - 1, half, half, 0));
  EXPECT_EQ(1, b.TriLinGetBit(half, half, half, half));

  // Random masks: wherever the exact value is clearly away from the level, the
  // fixed-point answer agrees with it.
  std::mt19937 rng(7);
  Randomize(b, rng, 0.5);
  // The ranges keep both voxels of a cell inside the volume: x reaches cell 67 and reads voxel 68,
  // while y and z reach cell 1 and read voxel 2.
  std::uniform_int_distribution<int> px(half, 68 * one + half - 1), pyz(half, 2 * one + half - 1), lv(0, one - 1);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    const int qx = px(rng), qy = pyz(rng), qz = pyz(rng), level = lv(rng);
    const double exact = TrilinearModel(b, qx / double(one), qy / double(one), qz / double(one));
    // Fixed-point rounding may decide either way within 1/1024 of the level, 256 units. Skipping
    // that band also leaves out empty cells at levels near 0, which follow their own rule.
    if (std::fabs(exact - level / double(one)) < 1.0 / 1024) continue;
    ++compared;
    ASSERT_EQ(exact >= level / double(one) ? 1 : 0, b.TriLinGetBit(qx, qy, qz, level)) << qx << " " << qy << " " << qz << " level " << level;
  }
  // Makes sure the skipping above did not empty the test.
  EXPECT_GT(compared, 15000);
}

TEST(BitVolStorage, ShrinkOrsEachTwoByTwoByTwoBlock) {
  TI_BitVol b(96, 2, 2);
  b.Clear();
  b.SetBitOn(95, 1, 1);
  // Source voxel x goes to x / 2, so column 95 must arrive in column 47, which lies in the second
  // output word.
  std::unique_ptr<TI_BitVol> s(b.Shrink());
  EXPECT_EQ(48, s->GetX());
  EXPECT_EQ(1, s->GetY());
  EXPECT_EQ(1, s->GetZ());
  EXPECT_EQ(1u, s->CountBits());
  EXPECT_EQ(1, s->GetBit(47, 0, 0));

  std::mt19937 rng(8);
  const int sizes[][3] = {{1, 1, 1}, {5, 3, 3}, {64, 4, 2}, {65, 5, 4}, {96, 6, 3}, {130, 7, 5}, {200, 2, 2}, {63, 9, 2}};
  for (const auto& d : sizes) {
    TI_BitVol v(d[0], d[1], d[2]);
    Randomize(v, rng, 0.08);
    const Dense dv = ToDense(v);
    std::unique_ptr<TI_BitVol> h(v.Shrink());
    // Halves are rounded down, so 2 * x + 1 stays inside the source and an odd last column, line
    // or slice has no output voxel. A 1 x 1 x 1 volume shrinks to nothing.
    Dense want(d[0] / 2, d[1] / 2, d[2] / 2);
    for (int z = 0; z < want.nz; ++z)
      for (int y = 0; y < want.ny; ++y)
        for (int x = 0; x < want.nx; ++x) {
          int o = 0;
          // The three bits of k choose the x, y and z neighbour within the block.
          for (int k = 0; k < 8; ++k) o |= dv.at(2 * x + (k & 1), 2 * y + ((k >> 1) & 1), 2 * z + (k >> 2));
          want.at(x, y, z) = static_cast<uint8_t>(o);
        }
    ExpectSameVoxels(want, *h, "shrink " + std::to_string(d[0]));
  }
  // A dropped odd last column shows up as the output's first tail bit.
  TI_BitVol odd(33, 2, 2);
  odd.Clear();
  odd.SetBitOn(32, 0, 0);
  std::unique_ptr<TI_BitVol> h(odd.Shrink());
  EXPECT_EQ(0, h->GetBit(15, 0, 0));
  // Source column 32 maps to bit 16, while the 16 output voxels use bits 0..15. Callers that count
  // bits or work on whole words must therefore clear the boundary first.
  EXPECT_EQ(1u << 16, h->GetLineAddress(0, 0)[0]);
  EXPECT_FALSE(h->IsClean());
}

TEST(BitVolStorage, ClearBoundaryClearsTheFaces) {
  TI_BitVol b(40, 40, 1);
  b.Unclear();
  b.GetLineAddress(5, 0)[1] |= 0xFF000000u;  // tail bits
  b.ClearBoundary(2);
  EXPECT_TRUE(b.IsClean());
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(x >= 2 && x <= 37 && y >= 2 && y <= 37 ? 1 : 0, b.GetBit(x, y, 0));
  EXPECT_FALSE(AnyTailBit(b));

  // With several slices the first and last n slices go too.
  TI_BitVol v(70, 8, 6);
  v.Unclear();
  v.ClearBoundary(1);
  for (int z = 0; z < 6; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 70; ++x) {
        const bool kept = z >= 1 && z <= 4 && y >= 1 && y <= 6 && x >= 1 && x <= 68;
        ASSERT_EQ(kept ? 1 : 0, v.GetBit(x, y, z));
      }

  // n = 0 clears the tail bits once; n < 0 does nothing.
  TI_BitVol t(33, 2, 1);
  t.Clear();
  t.GetLineAddress(1, 0)[1] = 0xFFFFFFFFu;
  // The copy has the same dirty words but not the flag, so ClearBoundary works on it, while t
  // still claims to be clean.
  TI_BitVol dirty(t);
  dirty.ClearBoundary(-1);
  EXPECT_EQ(0xFFFFFFFFu, dirty.GetLineAddress(1, 0)[1]);
  dirty.ClearBoundary(0);
  // Bit 0 is voxel 32 and stays; the 31 tail bits go.
  EXPECT_EQ(1u, dirty.GetLineAddress(1, 0)[1]);
  EXPECT_TRUE(dirty.IsClean());
  // Already marked clean: nothing is touched.
  t.ClearBoundary(0);  // t itself was marked clean by Clear
  EXPECT_EQ(0xFFFFFFFFu, t.GetLineAddress(1, 0)[1]);
}

TEST(BitVolStorage, SplittingLinesAndSplit) {
  TI_BitVol b(8, 2, 14);
  b.Clear();
  // n parts need n + 1 entries, in an array the caller frees. An empty volume gives all zeros.
  std::unique_ptr<int[]> none(b.ComputeSplittingLines(3));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), std::vector<int>(none.get(), none.get() + 4));
  for (int z = 2; z <= 11; ++z) b.SetBitOn(z % 8, z % 2, z);
  std::unique_ptr<int[]> lines(b.ComputeSplittingLines(3));
  // Slices 2..11 are occupied. The first and last entries are the first and last occupied slice,
  // and the inner ones start parts 1 and 2.
  EXPECT_EQ((std::vector<int>{2, 5, 8, 11}), std::vector<int>(lines.get(), lines.get() + 4));

  std::unique_ptr<TI_BitVol[]> parts(b.Split(3));
  // A part ends one slice before the next entry, except the last, which includes slice 11 and so
  // has four slices instead of three.
  const int firsts[3] = {2, 5, 8}, lasts[3] = {4, 7, 11};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(parts[i].IsClean());
    // Each part keeps the full depth, so slice numbers mean the same in the parts and in the
    // source.
    EXPECT_EQ(14, parts[i].GetZ());
    int limits[2];
    parts[i].CalcZLimits(limits);
    EXPECT_EQ(firsts[i], limits[0]) << i;
    EXPECT_EQ(lasts[i], limits[1]) << i;
    for (int z = firsts[i]; z <= lasts[i]; ++z) EXPECT_EQ(1, parts[i].GetBit(z % 8, z % 2, z));
  }
}

TEST(BitVolStorage, XYTransposeMovesEveryVoxel) {
  std::mt19937 rng(9);
  const int sizes[][3] = {{13, 9, 2}, {8, 8, 1}, {64, 40, 3}, {33, 70, 2}, {1, 17, 1}, {100, 3, 4}, {128, 128, 2}, {300, 260, 9}};
  for (const auto& d : sizes) {
    TI_BitVol src(d[0], d[1], d[2]);
    // Source tail bits are random here, and none of them may turn up as a voxel of the result.
    Randomize(src, rng, 0.5, true);
    const Dense ds = ToDense(src);
    Dense want(d[1], d[0], d[2]);
    for (int z = 0; z < d[2]; ++z)
      for (int y = 0; y < d[1]; ++y)
        for (int x = 0; x < d[0]; ++x) want.at(y, x, z) = ds.at(x, y, z);
    TI_BitVol one, all;
    // The empty targets take their size from the transpose. Running with one thread and then with
    // one per processor checks that the result does not depend on how the work is shared.
    WithThreads(1, [&] { one.XYTranspose(&src); });
    WithThreads(omp_get_num_procs(), [&] { all.XYTranspose(&src); });
    ExpectSameVoxels(want, one, "transpose " + std::to_string(d[0]) + "x" + std::to_string(d[1]));
    ExpectSameVoxels(want, all, "transpose in parallel");
    EXPECT_FALSE(one.IsClean() && (one.GetX() & 31));
  }
  // In place.
  TI_BitVol v(13, 9, 1);
  v.Clear();
  v.SetBitOn(12, 3, 0);
  // Source and target are one object whose line length changes, so the old words must stay
  // readable until the new ones are complete. Voxel (12, 3) becomes (3, 12).
  v.XYTranspose(&v);
  EXPECT_EQ(9, v.GetX());
  EXPECT_EQ(13, v.GetY());
  EXPECT_EQ(1u, v.CountBits());
  EXPECT_EQ(1, v.GetBit(3, 12, 0));
}

TEST(BitVolStorage, DebugPrintsTheMask) {
  TI_BitVol b(12, 2, 1);
  b.Clear();
  b.SetBitOn(0, 0, 0);
  b.SetBitOn(11, 1, 0);
  testing::internal::CaptureStdout();
  b.Debug();
  const std::string out = testing::internal::GetCapturedStdout();
  // Rows of the mask are the lines made of 12 marks; a set bit is an 'x'.
  std::vector<std::string> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Any text before the marks is skipped, so the test does not depend on how Debug labels its
    // rows.
    const size_t start = line.find_first_of(".x");
    if (start != std::string::npos && line.size() - start == 12 &&
        line.find_first_not_of(".x", start) == std::string::npos)
      rows.push_back(line.substr(start));
  }
  // Must stop the test on failure, because the loop below indexes two rows.
  ASSERT_EQ(rows.size(), 2u) << out;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(rows[y][x] == 'x', b.GetBit(x, y, 0) != 0) << x << "," << y;
}

// A raster viewing the caller's pixels; released before the buffer goes away.
struct RasterOn {
  TI_Raster r;
  RasterOn(int width, int height, int bitsPerPixel, void* pixels) {
    r.width = width;
    r.height = height;
    r.bitsPerPixel = bitsPerPixel;
    // Only the pointer is stored, so the caller's buffer must outlive this object and must not be
    // reallocated meanwhile.
    r.data = pixels;
  }
  // This body runs before the member r is destroyed, so the raster's destructor finds a null
  // pointer and not memory that belongs to a std::vector.
  ~RasterOn() { r.data = nullptr; }
};

TEST(BitVolStorage, EightAndSixteenBitRastersWithMargins) {
  std::vector<unsigned char> bytes = {0, 1, 0, 255, 0, 0};
  RasterOn r8(3, 2, 8, bytes.data());
  // For 8 bits any non-zero byte sets a voxel and the threshold of 1000 has no effect. Margins are
  // added on both sides: 3 + 2 * 2 = 7 columns and 2 + 2 * 1 = 4 lines. Pixel (1, 0) therefore
  // lands on voxel (3, 1) and pixel (0, 1) on (2, 2).
  TI_BitVol m8(&r8.r, 1000, 2, 1);
  EXPECT_EQ(7, m8.GetX());
  EXPECT_EQ(4, m8.GetY());
  EXPECT_EQ(1, m8.GetZ());
  EXPECT_TRUE(m8.IsClean());
  EXPECT_EQ(2u, m8.CountBits());
  EXPECT_EQ(1, m8.GetBit(3, 1, 0));
  EXPECT_EQ(1, m8.GetBit(2, 2, 0));

  std::vector<int16_t> words = {100, 101, -5, 0, 32767, -32768};
  // A depth of 12 is read as signed 16-bit pixels. Above 100 are only 101 and 32767; the pixel
  // equal to 100 stays clear.
  RasterOn r16(3, 2, 12, words.data());
  TI_BitVol m16(&r16.r, 100, 0, 0);
  EXPECT_EQ(2u, m16.CountBits());
  EXPECT_EQ(1, m16.GetBit(1, 0, 0));
  EXPECT_EQ(1, m16.GetBit(1, 1, 0));
  TI_BitVol zero(&r16.r, 0, 0, 0);
  EXPECT_EQ(0, zero.GetBit(2, 0, 0));  // negative values never pass a threshold of 0
  EXPECT_EQ(0, zero.GetBit(0, 1, 0));
  // 100, 101 and 32767 pass; the zero pixel does not, as the comparison is strict.
  EXPECT_EQ(3u, zero.CountBits());

  RasterOn r24(3, 2, 24, bytes.data());
  // An unsupported depth still gives a volume of the right size with margins, but an empty one.
  TI_BitVol m24(&r24.r, 0, 1, 1);
  EXPECT_EQ(5, m24.GetX());
  EXPECT_EQ(0u, m24.CountBits());
}

TEST(BitVolStorage, OneBitRasterIsViewedInPlace) {
  std::vector<uint32_t> words = {0x1u, 0x0u, 0x80000000u, 0x0u};
  RasterOn r(40, 2, 1, words.data());
  {
    TI_BitVol view(&r.r, 0, 5, 5);
    EXPECT_EQ(40, view.GetX());
    EXPECT_EQ(2, view.GetY());
    EXPECT_EQ(1, view.GetZ());
    EXPECT_EQ(1, view.GetBit(0, 0, 0));
    EXPECT_EQ(1, view.GetBit(31, 1, 0));
    view.SetBitOn(33, 1, 0);
    EXPECT_EQ(2u, words[3]);  // the raster's own word changed
  }
  EXPECT_EQ(0x1u, words[0]);  // the view freed nothing
}

}  // namespace
