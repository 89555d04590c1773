// Bit volume shapes, measures, runs, the traced contour and the iterators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "BitVolTestModel.h"
#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_Vec.h>

namespace {

using namespace bitvol_test;


TEST(BitVolShapes, SphereSetsTheEllipsoidsLines) {
  TI_BitVol b(32, 32, 1);
  b.Clear();
  float centre[3] = {10.0f, 10.0f, 0.5f};
  b.Sphere(centre, 3.0f, -1.0f, -1.0f);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(x >= 7 && x <= 13 ? 1 : 0, b.GetBit(x, 10, 0)) << x;
  // Line 7: s = 2.5^2 = 6.25, h = trunc(sqrt(2.75) + 0.5) = 2.
  for (int x = 0; x < 32; ++x) EXPECT_EQ(x >= 8 && x <= 12 ? 1 : 0, b.GetBit(x, 7, 0)) << x;
  EXPECT_EQ(0u, [&] {
    unsigned n = 0;
    for (int x = 0; x < 32; ++x) n += b.GetBit(x, 6, 0) + b.GetBit(x, 13, 0);
    return n;
  }());

  // Slices farther from the centre than rz stay empty; y and z radii are their own.
  TI_BitVol v(40, 40, 12);
  v.Clear();
  float c2[3] = {20.0f, 20.0f, 6.0f};
  v.Sphere(c2, 10.0f, 5.0f, 2.0f);
  int limits[2];
  v.CalcZLimits(limits);
  EXPECT_EQ(4, limits[0]);
  EXPECT_EQ(7, limits[1]);
  int size[3], origin[3];
  v.CalcBoundingBox(size, origin);
  EXPECT_EQ(21, size[0]);
  EXPECT_EQ(10, size[1]);

  // Clipped at the volume's faces; already set voxels stay set; no tail bit written.
  TI_BitVol e(40, 8, 2);
  e.Clear();
  e.SetBitOn(39, 7, 1);
  float c3[3] = {38.0f, 1.0f, 0.5f};
  e.Sphere(c3, 6.0f, -1.0f, -1.0f);
  EXPECT_EQ(1, e.GetBit(39, 7, 1));
  EXPECT_EQ(1, e.GetBit(39, 0, 0));
  EXPECT_EQ(0u, e.GetLineAddress(0, 0)[1] >> 8);
}

TEST(BitVolShapes, CylinderAroundAnAxis) {
  TI_BitVol b(16, 16, 4);
  b.Clear();
  float point[4] = {8.0f, 8.0f, 0.0f, 0.0f};
  float axis[4] = {0.0f, 0.0f, 3.0f, 0.0f};  // normalised inside
  b.Cylinder(point, axis, 2.0f);
  EXPECT_EQ(48u, b.CountBits());  // 12 voxel centres within 2 of the axis per slice
  for (int z = 0; z < 4; ++z) {
    EXPECT_EQ(1, b.GetBit(7, 7, z));
    EXPECT_EQ(1, b.GetBit(9, 8, z));
    EXPECT_EQ(0, b.GetBit(9, 9, z));
  }
  // A diagonal axis: every set voxel centre lies within the radius, every clear one outside.
  TI_BitVol d(20, 20, 20);
  d.Clear();
  float p2[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float a2[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  d.Cylinder(p2, a2, 3.0f);
  for (int z = 0; z < 20; ++z)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const double vx = x + 0.5, vy = y + 0.5, vz = z + 0.5, t = (vx + vy + vz) / 3.0;
        const double dist2 = (vx - t) * (vx - t) + (vy - t) * (vy - t) + (vz - t) * (vz - t);
        if (std::fabs(dist2 - 9.0) < 1e-3) continue;
        ASSERT_EQ(dist2 < 9.0 ? 1 : 0, d.GetBit(x, y, z)) << x << "," << y << "," << z;
      }
}

TEST(BitVolShapes, ConeFromApexToBase) {
  TI_BitVol b(24, 24, 14);
  b.Clear();
  b.Cone(TI_3Vec(12.0f, 12.0f, 0.0f), TI_3Vec(12.0f, 12.0f, 10.0f), 5.0f);
  int limits[2];
  b.CalcZLimits(limits);
  EXPECT_LE(limits[1], 9);  // nothing past the base
  // Along the axis the cone is set from near the apex to the base; its width grows.
  EXPECT_EQ(1, b.GetBit(12, 12, 9));
  EXPECT_EQ(1, b.GetBit(11, 11, 5));
  unsigned previous = 0;
  for (int z = 1; z <= 9; ++z) {
    unsigned n = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) n += b.GetBit(x, y, z);
    EXPECT_GE(n, previous) << z;
    previous = n;
  }
  // Every set voxel centre is inside the cone (within half a voxel along the line).
  for (int z = 0; z < 14; ++z)
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        if (!b.GetBit(x, y, z)) continue;
        const double r = std::hypot(x + 0.5 - 12.0, y + 0.5 - 12.0), zc = z + 0.5;
        EXPECT_LE(zc, 10.0);
        EXPECT_LE(r, 0.5 * zc + 0.51) << x << "," << y << "," << z;
      }
  // A cone outside the volume sets nothing.
  TI_BitVol o(10, 10, 10);
  o.Clear();
  o.Cone(TI_3Vec(50.0f, 50.0f, 0.0f), TI_3Vec(50.0f, 50.0f, 5.0f), 2.0f);
  EXPECT_EQ(0u, o.CountBits());
}

TEST(BitVolShapes, DrawLine) {
  TI_BitVol b(10, 10, 3);
  b.Clear();
  b.DrawLine(TI_3Vec(0, 0, 0), TI_3Vec(5, 2, 0), nullptr);
  EXPECT_EQ(6u, b.CountBits());
  const int ys[6] = {0, 0, 1, 1, 2, 2};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(1, b.GetBit(x, ys[x], 0)) << x;

  b.Clear();
  b.DrawLine(TI_3Vec(3.7f, 4.2f, 1.9f), TI_3Vec(3.1f, 4.9f, 1.2f), nullptr);
  EXPECT_EQ(1u, b.CountBits());  // the same integer voxel: exactly one
  EXPECT_EQ(1, b.GetBit(3, 4, 1));

  // With a margin the end voxels at the volume's edge move one voxel inwards.
  b.Clear();
  int margin[3] = {1, 1, 0};
  b.DrawLine(TI_3Vec(0, 5, 0), TI_3Vec(9, 5, 0), margin);
  EXPECT_EQ(0, b.GetBit(0, 5, 0));
  EXPECT_EQ(0, b.GetBit(9, 5, 0));
  EXPECT_EQ(8u, b.CountBits());
  EXPECT_EQ(1, b.GetBit(1, 5, 0));
  EXPECT_EQ(1, b.GetBit(8, 5, 0));

  // Points outside the volume are skipped.
  b.Clear();
  b.DrawLine(TI_3Vec(-3, 0, 0), TI_3Vec(12, 0, 0), nullptr);
  EXPECT_EQ(10u, b.CountBits());
}

TEST(BitVolShapes, ZLimitsBoundingBoxAndRectangle) {
  TI_BitVol b(40, 6, 9);
  b.Clear();
  int limits[2];
  b.CalcZLimits(limits);
  EXPECT_EQ(-1, limits[0]);
  EXPECT_EQ(-1, limits[1]);
  int size[3] = {9, 9, 9}, origin[3] = {9, 9, 9};
  b.CalcBoundingBox(size, origin);
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0}), (std::vector<int>{size[0], size[1], size[2], origin[0], origin[1], origin[2]}));

  b.SetBitOn(4, 2, 3);
  b.SetBitOn(33, 5, 7);
  b.GetLineAddress(0, 5)[1] = 1u << 13;  // x = 45: a tail bit only
  b.CalcZLimits(limits);
  EXPECT_EQ(3, limits[0]);
  EXPECT_EQ(7, limits[1]);
  b.CalcBoundingBox(size, origin);
  EXPECT_EQ((std::vector<int>{30, 4, 5, 4, 2, 3}), (std::vector<int>{size[0], size[1], size[2], origin[0], origin[1], origin[2]}));

  // The rectangle makes the volume clean first (a copy is not marked clean).
  TI_BitVol dirty(b);
  TI_Rect r;
  dirty.CalcBoundingRect(&r);
  EXPECT_EQ(TI_Rect(4, 2, 30, 4), r);
  EXPECT_TRUE(dirty.IsClean());
  EXPECT_EQ(0u, dirty.GetLineAddress(0, 5)[1]);

  TI_BitVol empty(100, 50, 1);
  empty.Clear();
  empty.CalcBoundingRect(&r);
  EXPECT_EQ(TI_Rect(100, 50, -99, -49), r);

  // Random volumes: the box and the rectangle hold exactly the set voxels.
  std::mt19937 rng(21);
  for (int nx : {7, 32, 33, 64, 90}) {
    TI_BitVol v(nx, 11, 5);
    v.Clear();
    std::uniform_int_distribution<int> X(0, nx - 1), Y(0, 10), Z(0, 4);
    int lo[3] = {nx, 11, 5}, hi[3] = {-1, -1, -1};
    for (int i = 0; i < 4; ++i) {
      const int p[3] = {X(rng), Y(rng), Z(rng)};
      v.SetBitOn(p[0], p[1], p[2]);
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
    }
    v.CalcBoundingBox(size, origin);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(lo[k], origin[k]);
      EXPECT_EQ(hi[k] - lo[k] + 1, size[k]);
    }
    v.CalcBoundingRect(&r);
    EXPECT_EQ(TI_Rect(lo[0], lo[1], hi[0] - lo[0] + 1, hi[1] - lo[1] + 1), r);
  }
}

TEST(BitVolShapes, CenterOfMass) {
  TI_BitVol b(10, 10, 10);
  b.Clear();
  TI_3Vec c = b.CenterOfMass();
  EXPECT_EQ(TI_3Vec(-1, -1, -1, 0), c);
  b.SetBitOn(3, 4, 5);
  c = b.CenterOfMass();
  EXPECT_FLOAT_EQ(3.5f, c.x);
  EXPECT_FLOAT_EQ(4.5f, c.y);
  EXPECT_FLOAT_EQ(5.5f, c.z);
  EXPECT_EQ(0.0f, c.w);
  b.SetBitOn(7, 0, 1);
  c = b.CenterOfMass();
  EXPECT_FLOAT_EQ(5.5f, c.x);
  EXPECT_FLOAT_EQ(2.5f, c.y);
  EXPECT_FLOAT_EQ(3.5f, c.z);
  // Tail bits do not count.
  TI_BitVol t(33, 1, 1);
  t.Clear();
  t.SetBitOn(0, 0, 0);
  t.GetLineAddress(0, 0)[1] = 0xFFFFFFFEu;
  EXPECT_FLOAT_EQ(0.5f, t.CenterOfMass().x);
}

TEST(BitVolShapes, SegmentsAreRunsOfSetVoxels) {
  TI_BitVol b(64, 3, 1);
  b.Clear();
  b.SetLineOn(0, 0, 0, 40);
  b.SetBitOn(31, 1, 0);
  b.SetBitOn(32, 1, 0);
  b.SetLineOn(60, 2, 0, 63);
  b.SetBitOn(10, 2, 0);
  EXPECT_EQ((std::vector<short>{0, 0, 41, 31, 1, 2, 10, 2, 1, 60, 2, 4}), b.GetSegments());

  // Random volumes, all slices one after the other, tail bits never a run.
  std::mt19937 rng(22);
  for (int nx : {5, 32, 33, 64, 95, 130}) {
    TI_BitVol v(nx, 4, 3);
    Randomize(v, rng, 0.6, true);
    std::vector<short> want;
    for (int z = 0; z < 3; ++z)
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < nx;) {
          if (!v.GetBit(x, y, z)) {
            ++x;
            continue;
          }
          int e = x;
          while (e < nx && v.GetBit(e, y, z)) ++e;
          want.insert(want.end(), {static_cast<short>(x), static_cast<short>(y), static_cast<short>(e - x)});
          x = e;
        }
    EXPECT_EQ(want, v.GetSegments()) << nx;
  }
}

std::vector<short> Contour(const TI_BitVol& b) {
  std::unique_ptr<std::vector<short>> c(b.Extract2DContour());
  return *c;
}

TEST(BitVolShapes, Extract2DContourTracesTheOuterBoundary) {
  EXPECT_EQ((std::vector<short>{2, 0, 3, 1, 2, 2, 1, 1, 2, 0}), Contour(FromRows({"...", "..x", "..."}, 5)));
  EXPECT_EQ((std::vector<short>{1, 0, 2, 0, 3, 1, 3, 2, 2, 3, 1, 3, 0, 2, 0, 1, 1, 0}),
            Contour(FromRows({"....", ".xx.", ".xx.", "...."}, 4)));

  // A ring gives the same outer chain as the filled block; the hole is not traced.
  const auto ring = Contour(FromRows({"........", ".xxxxx..", ".x...x..", ".x...x..", ".xxxxx..", "........"}, 40));
  const auto block = Contour(FromRows({"........", ".xxxxx..", ".xxxxx..", ".xxxxx..", ".xxxxx..", "........"}, 40));
  EXPECT_EQ(block, ring);
  EXPECT_EQ(2u * 19, ring.size());  // 18 points around a 5 x 4 block, then the start again

  // Only the first component (in raster order) is traced; pixels outside the slice are
  // clear, so the chain can run one pixel outside it.
  const auto edge = Contour(FromRows({"x...x", "....."}, 5));
  EXPECT_EQ((std::vector<short>{0, -1, 1, 0, 0, 1, -1, 0, 0, -1}), edge);

  TI_BitVol empty(10, 10, 1);
  empty.Clear();
  EXPECT_TRUE(Contour(empty).empty());

  // A large shape away from and across the border: every point is an 8-neighbour of the
  // previous one and touches the mask by an edge.
  TI_BitVol big(200, 120, 1);
  big.Clear();
  float centre[3] = {90.0f, 60.0f, 0.5f};
  big.Sphere(centre, 50.0f, 70.0f, 1.0f);
  const auto chain = Contour(big);
  ASSERT_GT(chain.size(), 200u);
  EXPECT_EQ(chain[0], chain[chain.size() - 2]);
  EXPECT_EQ(chain[1], chain[chain.size() - 1]);
  for (size_t i = 2; i < chain.size(); i += 2) {
    const int x = chain[i], y = chain[i + 1];
    EXPECT_LE(std::max(std::abs(x - chain[i - 2]), std::abs(y - chain[i - 1])), 1);
    EXPECT_EQ(0, big.SafeGetBit(x, y, 0));
    EXPECT_TRUE(big.SafeGetBit(x - 1, y, 0) || big.SafeGetBit(x + 1, y, 0) || big.SafeGetBit(x, y - 1, 0) ||
                big.SafeGetBit(x, y + 1, 0))
        << x << "," << y;
  }
}

TEST(BitVolShapes, SequentialIteratorVisitsSetVoxelsInRasterOrder) {
  TI_BitVol b(40, 2, 1);
  b.Clear();
  b.SetBitOn(5, 0, 0);
  b.SetBitOn(6, 0, 0);
  b.SetBitOn(8, 0, 0);
  TI_BVSeqIterator it(&b);
  EXPECT_EQ(5, it.x);
  EXPECT_EQ(0, it.y);
  EXPECT_EQ(0, it.z);
  EXPECT_TRUE(it++);
  EXPECT_EQ(6, it.x);
  EXPECT_FALSE(it++);
  EXPECT_EQ(8, it.x);
  EXPECT_FALSE(it++);
  EXPECT_EQ(-1, it.x);
  EXPECT_EQ(-1, it.y);
  EXPECT_EQ(-1, it.z);

  EXPECT_TRUE(it.GoToSlice(0));
  EXPECT_EQ(5, it.GetX());
  EXPECT_FALSE(it.GoToSlice(1));  // nz = 1
  EXPECT_EQ(-1, it.GetZ());

  TI_BitVol empty(40, 2, 3);
  empty.Clear();
  TI_BVSeqIterator none(&empty);
  EXPECT_EQ(-1, none.x);

  // Random volumes with dirty tail bits: the same voxels as a plain scan, true exactly
  // when the next voxel is the right neighbour on the same line, no tail bit reported.
  std::mt19937 rng(23);
  for (int nx : {1, 31, 32, 33, 64, 65, 100}) {
    TI_BitVol v(nx, 5, 4);
    Randomize(v, rng, 0.4, true);
    v.ZeroSubBlock(0, nx - 1, 0, 4, 1, 1);  // an empty slice in the middle
    const auto want = SetVoxels(v);
    std::unique_ptr<TI_BVSeqIterator> iter(v.CreateIterator());
    size_t i = 0;
    for (; i < want.size(); ++i) {
      ASSERT_EQ(want[i], std::make_tuple(iter->x, iter->y, iter->z)) << nx << " #" << i;
      const bool adjacent = i + 1 < want.size() && std::get<0>(want[i + 1]) == std::get<0>(want[i]) + 1 &&
                            std::get<1>(want[i + 1]) == std::get<1>(want[i]) &&
                            std::get<2>(want[i + 1]) == std::get<2>(want[i]);
      ASSERT_EQ(adjacent, (*iter)++) << nx << " #" << i;
    }
    EXPECT_EQ(-1, iter->x);
    // GoToSlice lands on the first voxel of the slice or of the next non-empty one.
    for (int z = 0; z < 4; ++z) {
      const auto first = std::find_if(want.begin(), want.end(), [z](const auto& t) { return std::get<2>(t) >= z; });
      const bool found = iter->GoToSlice(z);
      ASSERT_EQ(first != want.end(), found);
      if (found) {
        EXPECT_EQ(*first, std::make_tuple(iter->x, iter->y, iter->z));
      }
    }
    EXPECT_FALSE(iter->GoToSlice(4));
    EXPECT_EQ(-1, iter->y);
  }
}

// Iterators made by the shape routines are deleted through the base class.
static_assert(std::has_virtual_destructor_v<TI_BVSeqIterator>);

TEST(BitVolShapes, VoxelIteratorReadsEveryVoxelAndWraps) {
  TI_BitVol b(33, 2, 2);
  b.Clear();
  b.SetBitOn(31, 0, 0);
  b.SetBitOn(0, 1, 0);
  TI_BitVolIterator it(&b, 30, 0, 0);
  EXPECT_EQ(0, *it);
  EXPECT_EQ(0, it++);  // voxel 30
  EXPECT_EQ(1, *it);
  EXPECT_EQ(1, it++);  // voxel 31
  EXPECT_EQ(0, it++);  // voxel 32
  EXPECT_EQ(0, it.GetX());
  EXPECT_EQ(1, it.GetY());
  EXPECT_EQ(1, it++);  // voxel 0 of line 1

  // A whole pass over a random volume reads GetBit for every voxel, then wraps.
  std::mt19937 rng(24);
  for (int nx : {1, 32, 33, 70}) {
    TI_BitVol v(nx, 3, 2);
    Randomize(v, rng, 0.5, true);
    TI_BitVolIterator all(&v, 0, 0, 0);
    for (int z = 0; z < 2; ++z)
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < nx; ++x) ASSERT_EQ(v.GetBit(x, y, z), all++) << nx << " " << x << "," << y << "," << z;
    EXPECT_EQ(0, all.GetX());
    EXPECT_EQ(0, all.GetY());
    EXPECT_EQ(0, all.GetZ());
    EXPECT_EQ(v.GetBit(0, 0, 0), *all);
  }
}

}  // namespace
