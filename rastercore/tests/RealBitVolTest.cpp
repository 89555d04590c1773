// Masks placed in patient space: construction, physical queries, tightening, halving and
// the boolean operations that resample the other mask through the two boxes.
#include <gtest/gtest.h>
#include <testsupport/Diagnostics.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_RealBitVol.h>

namespace {

// The four points are absolute positions: a corner of the box, then the far ends of its x, y and z
// edges. Voxel size follows from edge length over count, so kUnit16 with 20 x 10 x 4 voxels gives
// 0.8 x 1.6 x 2 mm.
TI_Box MakeBox(const float pts[4][3], int nx, int ny, int nz) {
  TI_PhysBox pb(pts);
  return TI_Box(pb, nx, ny, nz);
}

// Only sets bits and never clears one, so the mask must start empty for percent to be the expected
// density. One number is drawn per voxel with x running fastest, so a given seed and grid repeat
// the same mask.
void Fill(TI_RealBitVol& v, std::mt19937& rng, int percent = 50) {
  for (int z = 0; z < v.GetZ(); ++z)
    for (int y = 0; y < v.GetY(); ++y)
      for (int x = 0; x < v.GetX(); ++x)
        if (static_cast<int>(rng() % 100) < percent) v.SetBitOn(x, y, z);
}

// What a voxel of `self` becomes when combined with the nearest sample of `other`:
// op(this bit, sample) where the centre maps inside the other's box shrunk by 0.1
// voxel, else outside(this bit).
void ExpectResampled(TI_RealBitVol& before, TI_RealBitVol& after, TI_RealBitVol& other,
                     const std::function<int(int, int)>& op, const std::function<int(int)>& outside) {
  // Vectors are multiplied from the left, so the left factor acts first: this mask's voxel
  // coordinates go to patient space, then into the other's voxel coordinates.
  const TI_Mat M = before.GetBox()->GetIntToPhysTrans() * other.GetBox()->GetPhysToIntTrans();
  int inside = 0;
  for (int z = 0; z < before.GetZ(); ++z)
    for (int y = 0; y < before.GetY(); ++y)
      for (int x = 0; x < before.GetX(); ++x) {
        TI_3Vec c(x + 0.5f, y + 0.5f, z + 0.5f, 0.0f);
        c *= M;
        const float* p = c.Ptr();
        bool in = true;
        // With 16 voxels the accepted range is 0.1 to 15.9, so the casts below, which truncate,
        // give indices 0 to 15 and never read past the other mask.
        for (int a = 0; a < 3; ++a) in = in && p[a] >= 0.1f && p[a] <= other.GetDims()[a] - 0.1f;
        const int b = before.GetBit(x, y, z);
        const int expected = in ? op(b, other.GetBit(static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])))
                                : outside(b);
        inside += in;
        // A fatal assertion leaves only this helper, at the first wrong voxel; the caller's loop
        // goes on to its next case.
        ASSERT_EQ(after.GetBit(x, y, z), expected) << x << "," << y << "," << z << (in ? " inside" : " outside");
      }
  // Without this check, boxes that do not overlap would pass while testing nothing but the outside
  // rule.
  EXPECT_GT(inside, 0);
}

const float kUnit16[4][3] = {{0, 0, 0}, {16, 0, 0}, {0, 16, 0}, {0, 0, 8}};

}  // namespace

TEST(TI_RealBitVol, ConstructionKeepsTheBoxAndBits) {
  TI_Box box = MakeBox(kUnit16, 20, 10, 4);
  TI_RealBitVol empty(&box);
  EXPECT_EQ(empty.GetX(), 20);
  EXPECT_EQ(empty.CountBits(), 0u);
  EXPECT_TRUE(*empty.GetBox() == box);

  TI_BitVol bits(5, 6, 7);
  bits.SetBitOn(4, 5, 6);
  TI_PhysBox pb(10.0f, 12.0f, 14.0f);
  // The box takes its voxel counts from the bits and its size from the physical box: 10 mm over 5
  // voxels, 12 over 6 and 14 over 7, so voxels are 2 mm in each axis.
  TI_RealBitVol placed(&pb, &bits);
  EXPECT_EQ(placed.GetBox()->GetZ(), 7);
  EXPECT_EQ(placed.GetBit(4, 5, 6), 1);
  bits.SetBitOn(0, 0, 0);
  EXPECT_EQ(placed.GetBit(0, 0, 0), 0) << "the bits are copied";
  // Divided by the 2 mm voxel size this is (4.75, 5.75, 6.75), which lies in voxel (4, 5, 6), the
  // one set above.
  TI_3Vec p(9.5f, 11.5f, 13.5f, 0.0f);
  EXPECT_EQ(placed.RealGetBit(&p), 1);

  // An 8-bit raster: one millimetre per pixel, non-zero pixels set.
  TI_Raster r;
  r.width = 6;
  r.height = 3;
  r.bitsPerPixel = 8;
  r.Allocate();
  unsigned char* px = static_cast<unsigned char*>(r.data);
  // Sets pixels 0, 5, 10 and 15, that is (0, 0), (5, 0), (4, 1) and (3, 2). The value 9 shows that
  // a pixel need not be 1 to count as set.
  for (int i = 0; i < 18; ++i) px[i] = static_cast<unsigned char>(i % 5 == 0 ? 9 : 0);
  TI_RealBitVol fromRaster(&r);
  EXPECT_EQ(fromRaster.GetZ(), 1);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(fromRaster.GetBit(i % 6, i / 6, 0), i % 5 == 0 ? 1 : 0);
  EXPECT_NEAR(fromRaster.GetBox()->GetSize(0), 6.0f, 1e-6f);
  EXPECT_NEAR(fromRaster.GetBox()->GetSize(2), 1.0f, 1e-6f);

  // Every third slice of ten, shared with the source.
  TI_Box tall = MakeBox(kUnit16, 4, 4, 10);
  TI_RealBitVol source(&tall);
  source.SetBitOn(1, 1, 4);
  TI_RealBitVol sparse(&source, 3);
  EXPECT_EQ(sparse.GetZ(), 3);
  // Equal pointers mean shared storage, so a bit changed through one mask shows in the other.
  // Slice 1 of the sparse mask is source slice 4, the middle one of slices 3, 4 and 5.
  EXPECT_EQ(sparse.GetSliceP(1), source.GetSliceP(4));
  EXPECT_EQ(sparse.GetBit(1, 1, 1), 1);
  // Three groups of three slices cover nine of the ten, so the box is cut to 9/10 of 8 mm, or 7.2
  // mm.
  EXPECT_NEAR(sparse.GetBox()->GetSize(2), 8.0f * 0.9f, 1e-5f);

  source.SetInfiniteDepth();
  TI_RealBitVol copy(source);
  EXPECT_EQ(copy.GetBit(1, 1, 4), 1);
  // A copy has its own storage, unlike the sparse mask above.
  EXPECT_NE(copy.GetSliceP(4), source.GetSliceP(4));
  // Starts on a 20 x 10 x 4 grid, so the assignment has to replace the box and bits of a different
  // size, not just overwrite values.
  TI_RealBitVol assigned(&box);
  assigned = source;
  EXPECT_EQ(assigned.GetZ(), 10);
  EXPECT_TRUE(*assigned.GetBox() == tall);
  EXPECT_EQ(assigned.GetBit(1, 1, 4), 1);
}

TEST(TI_RealBitVol, RealGetBitIsZeroOutsideTheBox) {
  // The grid's x axis runs along patient +y and its y axis along patient -x, with voxels of 1 x 2
  // x 2 mm. The point (2.5, 27.5, 33.5) becomes y - 20 = 7.5, (10 - x) / 2 = 3.75 and (z - 30) / 2
  // = 1.75, so it reads voxel (7, 3, 1).
  const float pts[4][3] = {{10, 20, 30}, {10, 28, 30}, {2, 20, 30}, {10, 20, 34}};
  TI_Box box = MakeBox(pts, 8, 4, 2);
  TI_RealBitVol v(&box);
  v.SetBitOn(7, 3, 1);
  v.SetBitOn(0, 0, 0);
  TI_3Vec corner(2.5f, 27.5f, 33.5f, 0.0f);  // centre of voxel (7, 3, 1)
  EXPECT_EQ(v.RealGetBit(&corner), 1);
  // Maps to about (0.1, 0.05, 0.05). It still reads voxel (0, 0, 0), so a point query has no 0.1
  // voxel margin like the one ExpectResampled applies to the boolean operations.
  TI_3Vec origin(9.9f, 20.1f, 30.1f, 0.0f);
  EXPECT_EQ(v.RealGetBit(&origin), 1);
  // The first three points lie just past one far face each, for example 28.01 maps to 8.01 of 8
  // voxels. 1e30 does not fit an int and NaN fails every ordered comparison, so both must be
  // turned away before any conversion to an index.
  for (TI_3Vec p : {TI_3Vec(2.5f, 28.01f, 33.5f, 0.0f), TI_3Vec(1.99f, 27.5f, 33.5f, 0.0f), TI_3Vec(2.5f, 27.5f, 34.01f, 0.0f),
                    TI_3Vec(1e30f, 0.0f, 0.0f, 0.0f), TI_3Vec(NAN, 21.0f, 31.0f, 0.0f)})
    EXPECT_EQ(v.RealGetBit(&p), 0) << p.x << " " << p.y << " " << p.z;
}

TEST(TI_RealBitVol, RealSphereUsesMillimetres) {
  // 0.5 mm voxels in x, 1 mm in y, 2 mm in z.
  const float pts[4][3] = {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}};
  TI_Box box = MakeBox(pts, 40, 20, 10);
  TI_RealBitVol v(&box);
  float centre[3] = {10.0f, 10.0f, 10.0f};
  v.RealSphere(centre, 6.0f);
  int mismatches = 0;
  for (int z = 0; z < 10; ++z)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        const float dx = (x + 0.5f) * 0.5f - 10, dy = (y + 0.5f) - 10, dz = (z + 0.5f) * 2 - 10;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The surface is allowed some slack: voxels more than 1 mm inside the radius must be set
        // and those more than 1.5 mm outside must be clear. The shell between is only counted.
        if (d < 5.0f) {
          EXPECT_EQ(v.GetBit(x, y, z), 1) << x << "," << y << "," << z;
        }
        if (d > 7.5f) {
          EXPECT_EQ(v.GetBit(x, y, z), 0) << x << "," << y << "," << z;
        }
        mismatches += (d < 6.0f) != (v.GetBit(x, y, z) == 1);
      }
  // A voxel is 0.5 x 1 x 2 = 1 cubic mm, so a sphere of radius 6 mm holds about 905 voxels; the
  // bound allows disagreement on fewer than 200, all in the shell when the checks above hold.
  EXPECT_LT(mismatches, 200);
}

TEST(TI_RealBitVol, SameGridOperationsAreVoxelWise) {
  // Rows of 37 voxels are longer than one 32-bit word and do not fill a second, so both whole and
  // partly used words are exercised.
  TI_Box box = MakeBox(kUnit16, 37, 9, 5);
  std::mt19937 rng(1);
  TI_RealBitVol a(&box), b(&box);
  Fill(a, rng);
  Fill(b, rng);
  struct Case {
    const char* name;
    std::function<void(TI_RealBitVol&, TI_RealBitVol&)> apply;
    // Works on single bits held as 0 or 1, which is why the table uses ! for the complement: ~0 is
    // -1, and s | ~o would then not compare equal to a bit.
    std::function<int(int, int)> op;
  } cases[] = {
      {"|=", [](TI_RealBitVol& s, TI_RealBitVol& o) { s |= o; }, [](int s, int o) { return s | o; }},
      {"Or 0", [](TI_RealBitVol& s, TI_RealBitVol& o) { s.Or(o, 0); }, [](int s, int o) { return s | o; }},
      {"-=", [](TI_RealBitVol& s, TI_RealBitVol& o) { s -= o; }, [](int s, int o) { return s & !o; }},
      {"OrNot", [](TI_RealBitVol& s, TI_RealBitVol& o) { s.OrNot(o); }, [](int s, int o) { return s | !o; }},
      {"&=", [](TI_RealBitVol& s, TI_RealBitVol& o) { s &= o; }, [](int s, int o) { return s & o; }},
  };
  for (const Case& c : cases) {
    // Each case works on a fresh copy, since a must stay unchanged as the reference for the
    // expected value.
    TI_RealBitVol r(a);
    c.apply(r, b);
    for (int z = 0; z < 5; ++z)
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x)
          ASSERT_EQ(r.GetBit(x, y, z), c.op(a.GetBit(x, y, z), b.GetBit(x, y, z))) << c.name << " " << x << "," << y << "," << z;
  }
}

TEST(TI_RealBitVol, CoarseMaskTakesTheFineVoxelHoldingEachCentre) {
  TI_Box coarse = MakeBox(kUnit16, 8, 8, 4);
  TI_Box fine = MakeBox(kUnit16, 16, 16, 8);
  std::mt19937 rng(2);
  TI_RealBitVol f(&fine);
  Fill(f, rng);
  TI_RealBitVol c(&coarse);
  // A coarse centre falls on the border between two fine voxels and the upper one is taken: x = 3
  // has its centre at 3.5, which is 7.0 on the fine grid, so voxel 7 = 2 * 3 + 1. As c starts
  // empty, the result is the sample itself.
  c |= f;
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(c.GetBit(x, y, z), f.GetBit(2 * x + 1, 2 * y + 1, 2 * z + 1));
}

TEST(TI_RealBitVol, RotatedAndShiftedOtherMask) {
  // The other mask is turned by 90 degrees about z, moved, and covers part of this one.
  const float thisPts[4][3] = {{0, 0, 0}, {32, 0, 0}, {0, 24, 0}, {0, 0, 12}};
  // The other's x axis runs along patient +y and its y axis along -x, with voxels of 1 x 0.5 x 2
  // mm. It covers x 4 to 20, y 2 to 18 and z 2 to 10, so this mask has voxels on both sides of its
  // border.
  const float otherPts[4][3] = {{20, 2, 2}, {20, 18, 2}, {4, 2, 2}, {20, 2, 10}};
  TI_Box thisBox = MakeBox(thisPts, 64, 24, 6);
  TI_Box otherBox = MakeBox(otherPts, 16, 32, 4);
  std::mt19937 rng(3);
  TI_RealBitVol a(&thisBox), o(&otherBox);
  Fill(a, rng);
  Fill(o, rng, 40);
  struct Case {
    const char* name;
    std::function<void(TI_RealBitVol&)> apply;
    std::function<int(int, int)> op;
    // Voxels without a sample keep their bit, even for OrNot, where the missing sample is not
    // treated as a clear one. Only the intersection clears them.
    std::function<int(int)> outside;
  } cases[] = {
      {"|=", [&](TI_RealBitVol& s) { s |= o; }, [](int s, int v) { return s | v; }, [](int s) { return s; }},
      {"OrNot", [&](TI_RealBitVol& s) { s.OrNot(o); }, [](int s, int v) { return s | !v; }, [](int s) { return s; }},
      {"-=", [&](TI_RealBitVol& s) { s -= o; }, [](int s, int v) { return s & !v; }, [](int s) { return s; }},
      {"&=", [&](TI_RealBitVol& s) { s &= o; }, [](int s, int v) { return s & v; }, [](int) { return 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TI_RealBitVol r(a);
    c.apply(r);
    ExpectResampled(a, r, o, c.op, c.outside);
  }
}

TEST(TI_RealBitVol, IntersectionWithHalfCoverageClearsTheRest) {
  TI_Box full = MakeBox(kUnit16, 16, 16, 8);
  const float halfPts[4][3] = {{0, 0, 0}, {8, 0, 0}, {0, 16, 0}, {0, 0, 8}};
  TI_Box half = MakeBox(halfPts, 8, 16, 8);
  TI_RealBitVol a(&full), h(&half);
  for (int z = 0; z < 8; ++z)
    for (int y = 0; y < 16; ++y) {
      // The last argument is the final x, included in the line: 15 sets the whole row of 16 and 7
      // the whole row of 8.
      a.SetLineOn(0, y, z, 15);
      h.SetLineOn(0, y, z, 7);
    }
  // Every voxel of h is set, so any bit lost here is lost because its centre lies outside h's box,
  // from column 8 on.
  a &= h;
  for (int z = 0; z < 8; ++z)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(a.GetBit(x, y, z), x < 8 ? 1 : 0) << x << "," << y << "," << z;
}

TEST(TI_RealBitVol, InfiniteDepthIntersectsEverySliceWithSliceZero) {
  TI_Box box = MakeBox(kUnit16, 16, 16, 8);
  const float flatPts[4][3] = {{0, 0, 3}, {16, 0, 3}, {0, 16, 3}, {0, 0, 4}};
  TI_Box flatBox = MakeBox(flatPts, 16, 16, 1);
  std::mt19937 rng(4);
  TI_RealBitVol a(&box), flat(&flatBox);
  Fill(a, rng);
  Fill(flat, rng);
  TI_RealBitVol limited(a);
  // Must run before SetInfiniteDepth below: the flag belongs to the operand and changes how it
  // combines with any mask.
  limited &= flat;
  flat.SetInfiniteDepth();
  TI_RealBitVol cut(a), removed(a);
  cut &= flat;
  removed -= flat;
  for (int z = 0; z < 8; ++z)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const int s = a.GetBit(x, y, z), f = flat.GetBit(x, y, 0);
        ASSERT_EQ(cut.GetBit(x, y, z), s & f);
        ASSERT_EQ(removed.GetBit(x, y, z), s & !f);
        // Without infinite depth only slice 3 lies inside the flat mask's box.
        ASSERT_EQ(limited.GetBit(x, y, z), z == 3 ? (s & f) : 0);
      }
}

TEST(TI_RealBitVol, InterpolatedOrThresholdsTheTrilinearSample) {
  // This mask's voxel centres fall between the other's centres along x (at 0.4 and 0.6
  // of the way from one to the next), and on them in y and z.
  const float otherPts[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 4, 0}, {0, 0, 4}};
  // Centres lie at x = 0.9 and 1.9 here and at 1.1 and 2.1 in the later box, while the other's lie
  // at 0.5, 1.5 and 2.5. That gives weights of 0.4 and 0.6 towards the next voxel.
  const float thisPts[4][3] = {{0.4f, 0, 0}, {2.4f, 0, 0}, {0.4f, 4, 0}, {0.4f, 0, 4}};
  const float laterPts[4][3] = {{0.6f, 0, 0}, {2.6f, 0, 0}, {0.6f, 4, 0}, {0.6f, 0, 4}};
  TI_Box otherBox = MakeBox(otherPts, 10, 4, 4), thisBox = MakeBox(thisPts, 2, 4, 4), laterBox = MakeBox(laterPts, 2, 4, 4);
  TI_RealBitVol o(&otherBox);
  // Voxel 1 of line (1, 1) set, voxel 0 clear; voxels 1 and 2 of line (2, 2) set.
  o.SetBitOn(1, 1, 1);
  o.SetBitOn(1, 2, 2);
  o.SetBitOn(2, 2, 2);
  TI_RealBitVol near(&thisBox), far(&laterBox);
  // The second argument selects the sampling: 1 interpolates between eight centres and sets the
  // bit from one half up, 0 takes the nearest voxel.
  near.Or(o, 1);
  far.Or(o, 1);
  // near's voxel 0 lies 40 % of the way from the other's voxel 0 to voxel 1: 0.4 < 0.5.
  EXPECT_EQ(near.GetBit(0, 1, 1), 0);
  // far's voxel 0 lies 60 % of the way: set.
  EXPECT_EQ(far.GetBit(0, 1, 1), 1);
  // Between two set voxels: set.
  EXPECT_EQ(near.GetBit(1, 2, 2), 1);
  EXPECT_EQ(far.GetBit(1, 2, 2), 1);
  // Nearest sampling takes the voxel holding each centre: the other's voxels 0 and 1.
  TI_RealBitVol nearest(&thisBox);
  nearest.Or(o, 0);
  EXPECT_EQ(nearest.GetBit(0, 1, 1), 0);
  EXPECT_EQ(nearest.GetBit(1, 1, 1), 1);
  EXPECT_EQ(nearest.GetBit(1, 2, 2), 1);
  // x = 0.9 reads voxel 0 and x = 1.9 reads voxel 1. The set voxel 2 of line (2, 2) is never
  // reached, so two bits remain.
  EXPECT_EQ(nearest.CountBits(), 2u);
  // Cells that would reach past the other's faces are not sampled.
  EXPECT_EQ(near.GetBit(0, 0, 0) + near.GetBit(0, 3, 3), 0);
}

TEST(TI_RealBitVol, DifferenceIsTheSameOnEveryThreadCount) {
  // The edges are not perpendicular, so all three coordinates in the other mask change along a
  // row, and the odd voxel counts leave no even split of slices between threads.
  const float thisPts[4][3] = {{0, 0, 0}, {60, 5, 0}, {-5, 40, 2}, {1, 0, 30}};
  const float otherPts[4][3] = {{10, 3, 4}, {50, 0, 6}, {12, 35, 1}, {9, 2, 28}};
  TI_Box thisBox = MakeBox(thisPts, 97, 61, 23), otherBox = MakeBox(otherPts, 70, 55, 31);
  std::mt19937 rng(9);
  TI_RealBitVol a(&thisBox), o(&otherBox);
  Fill(a, rng, 70);
  Fill(o, rng, 30);
  TI_RealBitVol one(a), all(a);
  // The thread count is process-wide state, so it is put back before the second run; otherwise
  // both runs, and later tests, would use one thread.
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  one -= o;
  omp_set_num_threads(threads);
  all -= o;
  for (int z = 0; z < a.GetZ(); ++z)
    ASSERT_EQ(0, std::memcmp(one.GetSliceP(z), all.GetSliceP(z), sizeof(unsigned) * a.GetSliceWords())) << z;
  // Shows that the boxes overlap and bits were removed, so that the equality above is not that of
  // two untouched copies.
  EXPECT_LT(all.CountBits(), a.CountBits());
}

TEST(TI_RealBitVol, TightenAroundTheSetVoxels) {
  const float pts[4][3] = {{100, 0, 0}, {100, 20, 0}, {80, 0, 0}, {100, 0, 40}};
  TI_Box box = MakeBox(pts, 20, 20, 20);
  TI_RealBitVol v(&box);
  for (int z = 5; z < 8; ++z)
    for (int y = 9; y < 12; ++y) v.SetLineOn(4, y, z, 6);
  // Taken before Tighten, which gives v a new box; the old grid's transform is needed to say where
  // the voxels were.
  const TI_Mat g = box.GetIntToPhysTrans();
  // The block spans x 4 to 6, y 9 to 11 and z 5 to 7. A margin of 2 on both sides makes 3 + 2 * 2
  // = 7 voxels per axis, and old voxel (2, 7, 3) becomes the new origin.
  v.Tighten(2);
  EXPECT_EQ(v.GetX(), 7);
  EXPECT_EQ(v.GetY(), 7);
  EXPECT_EQ(v.GetZ(), 7);
  EXPECT_EQ(v.CountBits(), 27u);
  for (int z = 0; z < 7; ++z)
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x)
        EXPECT_EQ(v.GetBit(x, y, z), (x >= 2 && x <= 4 && y >= 2 && y <= 4 && z >= 2 && z <= 4) ? 1 : 0);
  TI_3Vec o(2.0f, 7.0f, 3.0f, 0.0f);
  o *= g;
  EXPECT_NEAR(v.GetBox()->GetVecs()[0].x, o.x, 1e-4f);
  EXPECT_NEAR(v.GetBox()->GetVecs()[0].y, o.y, 1e-4f);
  EXPECT_NEAR(v.GetBox()->GetVecs()[0].z, o.z, 1e-4f);
  // Voxels keep their physical place.
  TI_3Vec centre(5.5f, 10.5f, 6.5f, 0.0f);
  centre *= g;
  EXPECT_EQ(v.RealGetBit(&centre), 1);

  // A single voxel in one slice is not grown in z; near the face the box reaches past it.
  TI_RealBitVol single(&box);
  // With the margin the box spans x 17 to 21 and y -2 to 2, beyond the old grid's 0 to 19. The
  // margin is not cut at the face, so the voxel still ends up at index 2 in both axes.
  single.SetBitOn(19, 0, 3);
  single.Tighten(2);
  EXPECT_EQ(single.GetX(), 5);
  EXPECT_EQ(single.GetY(), 5);
  EXPECT_EQ(single.GetZ(), 1);
  EXPECT_EQ(single.CountBits(), 1u);
  EXPECT_EQ(single.GetBit(2, 2, 0), 1);

  TI_RealBitVol none(&box);
  // Without a set voxel there is nothing to fit, and the mask keeps its grid and box.
  none.Tighten(3);
  EXPECT_EQ(none.GetX(), 20);
  EXPECT_TRUE(*none.GetBox() == box);
}

TEST(TI_RealBitVol, ShrinkHalvesOnTheEvenExtent) {
  const float pts[4][3] = {{0, 0, 0}, {9, 0, 0}, {0, 6, 0}, {0, 0, 5}};
  TI_Box box = MakeBox(pts, 9, 6, 5);
  TI_RealBitVol v(&box);
  // This voxel and the next fall in the same 2 x 2 x 2 block and give one bit; (5, 3, 2) halves to
  // (2, 1, 1). With the last voxel dropped, four set bits become two.
  v.SetBitOn(0, 0, 0);
  v.SetBitOn(1, 1, 1);
  v.SetBitOn(5, 3, 2);
  v.SetBitOn(8, 5, 4);  // in the dropped column and slice
  // Capturing has to start before Shrink, which writes the counts checked below.
  kxtest::CaptureDiagnostics();
  // Shrink hands over a new mask that the caller must delete.
  std::unique_ptr<TI_RealBitVol> h(v.Shrink());
  const std::string out = kxtest::GetCapturedDiagnostics();
  EXPECT_NE(out.find("original = 4\n"), std::string::npos);
  EXPECT_NE(out.find("shrunk = 2\n"), std::string::npos);
  EXPECT_NE(out.find("rbv = 2\n"), std::string::npos);
  EXPECT_EQ(h->GetX(), 4);
  EXPECT_EQ(h->GetY(), 3);
  EXPECT_EQ(h->GetZ(), 2);
  EXPECT_EQ(h->GetBit(0, 0, 0), 1);
  EXPECT_EQ(h->GetBit(2, 1, 1), 1);
  // The box loses the odd column and slice as well, 9 to 8 mm and 5 to 4 mm, so the halved voxels
  // measure exactly 2 mm.
  EXPECT_NEAR(h->GetBox()->GetSize(0), 8.0f, 1e-5f);
  EXPECT_NEAR(h->GetBox()->GetSize(2), 4.0f, 1e-5f);
}
