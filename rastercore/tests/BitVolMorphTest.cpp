// Bit volume morphology, flood fill, connected components, hole filling and the convex
// polygon fill: the documented cases, and the word-parallel, vector and multi-threaded
// code against voxel-by-voxel models on random masks.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BitVolTestModel.h"
#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_Vec.h>

namespace {

using namespace bitvol_test;


enum class Shape { X, XY, Cross3D };

// Voxel-by-voxel erosion or dilation of a clean mask with the border rules: outside in x
// and y counts as set for erosion and clear for dilation, x = nx is the (clear) first tail
// bit for erosion unless nx is a multiple of 32, and along z the end slices are their own
// neighbours.
Dense MorphModel(const Dense& s, Shape shape, bool erode) {
  Dense out(s.nx, s.ny, s.nz);
  auto get = [&](int x, int y, int z) -> int {
    if (x < 0 || y < 0 || y >= s.ny) return erode ? 1 : 0;
    if (x >= s.nx) return erode && (s.nx % 32 == 0) ? 1 : 0;
    z = std::clamp(z, 0, s.nz - 1);
    return s.at(x, y, z);
  };
  for (int z = 0; z < s.nz; ++z)
    for (int y = 0; y < s.ny; ++y)
      for (int x = 0; x < s.nx; ++x) {
        int nb[7] = {get(x, y, z), get(x - 1, y, z), get(x + 1, y, z), 0, 0, 0, 0};
        int n = 3;
        if (shape != Shape::X) {
          nb[n++] = get(x, y - 1, z);
          nb[n++] = get(x, y + 1, z);
        }
        if (shape == Shape::Cross3D) {
          nb[n++] = get(x, y, z - 1 < 0 ? z : z - 1);
          nb[n++] = get(x, y, z + 1 >= s.nz ? z : z + 1);
        }
        int r = erode ? 1 : 0;
        for (int i = 0; i < n; ++i) r = erode ? (r & nb[i]) : (r | nb[i]);
        out.at(x, y, z) = static_cast<uint8_t>(r);
      }
  return out;
}

const int kSizes[][3] = {{1, 1, 1},  {5, 4, 3},   {31, 6, 2},  {32, 5, 3},  {33, 7, 2},  {40, 3, 4},
                         {64, 4, 2}, {65, 9, 3},  {96, 5, 2},  {130, 6, 3}, {200, 4, 5}, {161, 2, 1},
                         {256, 3, 2}, {300, 8, 7}, {250, 270, 9}};

TEST(BitVolMorph, ErodeAndDilateMatchTheVoxelModel) {
  std::mt19937 rng(11);
  for (const auto& d : kSizes) {
    for (double density : {0.5, 0.85}) {
      TI_BitVol src(d[0], d[1], d[2]);
      Randomize(src, rng, density);
      const Dense ds = ToDense(src);
      const std::string tag = std::to_string(d[0]) + "x" + std::to_string(d[1]) + "x" + std::to_string(d[2]);

      TI_BitVol ex(src);
      ex.ErodeX();
      ExpectSameVoxels(MorphModel(ds, Shape::X, true), ex, "ErodeX " + tag);
      TI_BitVol dx(src);
      dx.DilateX();
      ExpectSameVoxels(MorphModel(ds, Shape::X, false), dx, "DilateX " + tag);

      TI_BitVol exy(d[0], d[1], d[2]);
      exy.ErodeXY(&src);
      ExpectSameVoxels(MorphModel(ds, Shape::XY, true), exy, "ErodeXY " + tag);

      const Dense e6 = MorphModel(ds, Shape::Cross3D, true), d6 = MorphModel(ds, Shape::Cross3D, false);
      TI_BitVol e1(d[0], d[1], d[2]), eN(d[0], d[1], d[2]), dl1(d[0], d[1], d[2]), dlN(d[0], d[1], d[2]);
      WithThreads(1, [&] {
        e1.Erode6(&src);
        dl1.Dilate6(&src);
      });
      WithThreads(omp_get_num_procs(), [&] {
        eN.Erode6(&src);
        dlN.Dilate6(&src);
      });
      ExpectSameVoxels(e6, e1, "Erode6 " + tag);
      ExpectSameVoxels(d6, dl1, "Dilate6 " + tag);
      EXPECT_TRUE(SameWords(e1, eN)) << tag;
      EXPECT_TRUE(SameWords(dl1, dlN)) << tag;

      // The in-place forms give what the two-volume forms give on a copy, whatever the
      // number of slabs the slices are split into.
      for (int threads : {1, 2, 3, omp_get_num_procs()}) {
        TI_BitVol ei(src), di(src);
        WithThreads(threads, [&] {
          ei.Erode6();
          di.Dilate6();
        });
        EXPECT_TRUE(SameWords(e1, ei)) << tag << " threads " << threads;
        EXPECT_TRUE(SameWords(dl1, di)) << tag << " threads " << threads;
        EXPECT_FALSE(di.IsClean() && (d[0] & 31));
      }
    }
  }
}

TEST(BitVolMorph, BorderCases) {
  TI_BitVol full64(64, 1, 1);
  full64.Unclear();
  full64.ErodeX();
  EXPECT_EQ(64u, full64.CountBits());  // x = 64 counts as set

  TI_BitVol full40(40, 1, 1);
  full40.Unclear();
  full40.ErodeX();
  EXPECT_EQ(0, full40.GetBit(39, 0, 0));  // the clear first tail bit erodes the last column
  EXPECT_EQ(1, full40.GetBit(0, 0, 0));
  EXPECT_EQ(39u, full40.CountBits());

  TI_BitVol one(64, 1, 1);
  one.Clear();
  one.SetBitOn(31, 0, 0);
  one.DilateX();
  EXPECT_EQ(3u, one.CountBits());
  EXPECT_EQ(1, one.GetBit(30, 0, 0));
  EXPECT_EQ(1, one.GetBit(32, 0, 0));

  // A set last voxel carries into the first tail bit; a set tail bit does not dilate back.
  TI_BitVol edge(40, 1, 1);
  edge.Clear();
  edge.SetBitOn(39, 0, 0);
  edge.DilateX();
  EXPECT_EQ(1u << 8, TailBits(edge, 0, 0));
  TI_BitVol tail(40, 1, 1);
  tail.Clear();
  tail.GetLineAddress(0, 0)[1] = 1u << 8;
  tail.DilateX();
  EXPECT_EQ(0, tail.GetBit(39, 0, 0));

  TI_BitVol full(64, 5, 4);
  full.Unclear();
  full.Dilate6();
  EXPECT_EQ(64u * 5 * 4, full.CountBits());  // stays full, no tail bit to set

  // A one-slice volume: Erode6 is ErodeXY.
  std::mt19937 rng(12);
  TI_BitVol s(77, 20, 1);
  Randomize(s, rng, 0.8);
  TI_BitVol a(77, 20, 1), b(77, 20, 1);
  a.Erode6(&s);
  b.ErodeXY(&s);
  EXPECT_TRUE(SameWords(a, b));
}

TEST(BitVolMorph, InPlaceFormsOnAViewWriteThroughToTheSource) {
  std::mt19937 rng(13);
  TI_BitVol src(50, 6, 9);
  Randomize(src, rng, 0.7);
  TI_BitVol view(&src, 3);  // slices 1, 4, 7
  TI_BitVol expect(view);
  TI_BitVol e(expect);
  e.Erode6(&expect);
  view.Erode6();
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < src.GetSliceWords(); ++k) ASSERT_EQ(e.GetSliceP(i)[k], src.GetSliceP(1 + 3 * i)[k]);
}

// 4-connected fill of the clear voxels of one slice from a seed; the seed is filled even
// when set. Returns the number of voxels set.
unsigned FillModel(Dense& d, int x, int y, int z) {
  unsigned n = 1;
  d.at(x, y, z) = 1;
  std::deque<std::pair<int, int>> q = {{x, y}};
  while (!q.empty()) {
    auto [px, py] = q.front();
    q.pop_front();
    const int nbs[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (const auto& nb : nbs) {
      if (nb[0] < 0 || nb[1] < 0 || nb[0] >= d.nx || nb[1] >= d.ny || d.at(nb[0], nb[1], z)) continue;
      d.at(nb[0], nb[1], z) = 1;
      ++n;
      q.push_back({nb[0], nb[1]});
    }
  }
  return n;
}

TEST(BitVolMorph, Fill2DMatchesTheFillModel) {
  std::mt19937 rng(14);
  for (const auto& d : kSizes) {
    for (double density : {0.3, 0.45, 0.6}) {
      TI_BitVol b(d[0], d[1], d[2]);
      Randomize(b, rng, density);
      Dense model = ToDense(b);
      std::uniform_int_distribution<int> X(0, d[0] - 1), Y(0, d[1] - 1), Z(0, d[2] - 1);
      for (int i = 0; i < 3; ++i) {
        const int x = X(rng), y = Y(rng), z = Z(rng);
        const unsigned want = FillModel(model, x, y, z);
        ASSERT_EQ(want, b.Fill2D(x, y, z)) << d[0] << "x" << d[1] << " seed " << x << "," << y;
        ExpectSameVoxels(model, b, "fill");
        EXPECT_FALSE(b.IsClean() && (d[0] & 31));
        for (int yy = 0; yy < d[1]; ++yy) ASSERT_EQ(0u, TailBits(b, yy, z));  // the tail bits are walls
      }
    }
  }
}

TEST(BitVolMorph, Fill2DLimitsAndWholeSlices) {
  TI_BitVol huge(20001, 3, 1);
  huge.Clear();
  EXPECT_EQ(0u, huge.Fill2D(5, 5, 0));
  EXPECT_EQ(0u, huge.Fill2D(5, 1, 0));
  EXPECT_EQ(0u, huge.CountBits());
  TI_BitVol small(10, 10, 2);
  small.Clear();
  EXPECT_EQ(0u, small.Fill2D(-1, 0, 0));
  EXPECT_EQ(0u, small.Fill2D(10, 0, 0));
  EXPECT_EQ(0u, small.Fill2D(0, 0, 2));
  EXPECT_TRUE(small.IsClean());  // a refused fill changes nothing

  // Tail bits are walls: an empty 40-wide slice fills its 400 voxels and no tail bit.
  TI_BitVol b40(40, 10, 1);
  b40.Clear();
  EXPECT_EQ(400u, b40.Fill2D(0, 0, 0));
  EXPECT_EQ(400u, b40.CountBits());
  EXPECT_FALSE(b40.IsClean());
  TI_BitVol b64(64, 10, 1);
  b64.Clear();
  EXPECT_EQ(640u, b64.Fill2D(0, 0, 0));
  EXPECT_EQ(640u, b64.CountBits());

  // A seed on a set voxel is counted and the fill spreads from it.
  TI_BitVol s = FromRows({"...x...", "xxxxxxx", "......."}, 7);
  EXPECT_EQ(7u, s.Fill2D(3, 0, 0));
  EXPECT_EQ(1, s.GetBit(0, 0, 0));
  EXPECT_EQ(0, s.GetBit(0, 2, 0));
}

TEST(BitVolMorph, Fill2DDoesNotCrossAnEightConnectedOutline) {
  TI_BitVol b = FromRows({"..........",
                          "....x.....",
                          "...x.x....",
                          "..x...x...",
                          "...x.x....",
                          "....x.....",
                          ".........."},
                         10);
  EXPECT_EQ(5u, b.Fill2D(4, 3, 0));  // the inside: (3..5, 3), (4, 2), (4, 4)
  EXPECT_EQ(0, b.GetBit(0, 0, 0));
}

TEST(BitVolMorph, CC2DKeepsTheSeedsComponent) {
  const std::vector<std::string> rows = {"xx....xx", "xx....xx", "........"};
  TI_BitVol b = FromRows(rows, 8);
  b.CC2D(0, 0, 0);
  EXPECT_EQ(4u, b.CountBits());
  EXPECT_EQ(1, b.GetBit(1, 1, 0));
  EXPECT_EQ(0, b.GetBit(6, 0, 0));

  // A clear seed between two blobs keeps both.
  TI_BitVol c = FromRows({"xx.xx", "xx.xx"}, 5);
  c.CC2D(2, 0, 0);
  EXPECT_EQ(8u, c.CountBits());
  EXPECT_EQ(0, c.GetBit(2, 0, 0));

  // Other slices become empty.
  TI_BitVol v(8, 3, 2);
  v.Unclear();
  v.CC2D(0, 0, 1);
  EXPECT_EQ(24u, v.CountBits());
  int limits[2];
  v.CalcZLimits(limits);
  EXPECT_EQ(1, limits[0]);

  // A seed outside the volume empties it.
  TI_BitVol o = FromRows(rows, 8);
  o.CC2D(8, 0, 0);
  EXPECT_EQ(0u, o.CountBits());
}

TEST(BitVolMorph, ComponentsTouchingTheLastColumnOnDifferentLinesStayApart) {
  // Two blobs in the last column of a 40-wide slice, separated by a clear line: the
  // tail bits past x = 39 must not join them.
  std::vector<std::string> rows(8, std::string(40, '.'));
  for (int y : {0, 1, 2}) rows[y][39] = 'x';
  for (int y : {4, 5, 6, 7}) rows[y][39] = rows[y][38] = 'x';
  TI_BitVol b = FromRows(rows, 40);
  b.CC2D(39, 0, 0);
  EXPECT_EQ(3u, b.CountBits());

  // The largest component is the 8-voxel blob, not the two joined.
  rows[0][10] = rows[0][11] = rows[1][10] = rows[1][11] = rows[2][10] = 'x';
  rows[2][11] = rows[3][10] = rows[3][11] = 'x';  // 8 voxels, met first in raster order
  rows[4][20] = rows[4][21] = 'x';
  TI_BitVol c = FromRows(rows, 40);
  std::unique_ptr<TI_BitVol> largest(c.GetLargestCC2D(0));
  EXPECT_EQ(8u, largest->CountBits());
  EXPECT_EQ(1, largest->GetBit(10, 0, 0));
  EXPECT_EQ(0, largest->GetBit(39, 0, 0));
}

TEST(BitVolMorph, GetLargestCC2D) {
  TI_BitVol b = FromRows({"xx...x.", "xx...x.", ".....x.", "x....x."}, 7);
  std::unique_ptr<TI_BitVol> l(b.GetLargestCC2D(0));
  EXPECT_EQ(7, l->GetX());
  EXPECT_EQ(4, l->GetY());
  EXPECT_EQ(1, l->GetZ());
  EXPECT_EQ(4u, l->CountBits());
  EXPECT_EQ(1, l->GetBit(1, 0, 0));  // the first of the two 4-voxel blobs in raster order
  EXPECT_EQ(0, l->GetBit(5, 0, 0));
  EXPECT_EQ(9u, b.CountBits());  // the volume itself is unchanged

  TI_BitVol empty(30, 5, 1);
  empty.Clear();
  std::unique_ptr<TI_BitVol> e(empty.GetLargestCC2D(0));
  EXPECT_EQ(0u, e->CountBits());

  // Another slice is taken from that slice.
  TI_BitVol v(10, 3, 3);
  v.Clear();
  v.SetLineOn(2, 1, 2, 6);
  v.SetBitOn(9, 0, 2);
  std::unique_ptr<TI_BitVol> s2(v.GetLargestCC2D(2));
  EXPECT_EQ(5u, s2->CountBits());
  EXPECT_EQ(1, s2->GetBit(2, 1, 0));
}

TEST(BitVolMorph, GetLargestCCBoundingRect) {
  TI_BitVol empty(30, 5, 1);
  empty.Clear();
  TI_Rect r;
  empty.GetLargestCCBoundingRect(&r);
  EXPECT_EQ(TI_Rect(1, 0, 28, 5), r);

  // The largest component of the mask, its first and last columns left out: the
  // column-0 blob loses its column and becomes the 3-voxel rest.
  TI_BitVol b = FromRows({"x...........",
                          "xxx.....xxx.",
                          "x.x.....xxx.",
                          "x.......xxx."},
                         12);
  b.GetLargestCCBoundingRect(&r);
  EXPECT_EQ(TI_Rect(8, 1, 3, 3), r);
  EXPECT_EQ(9u, b.CountBits());  // the volume now holds that component
}

TEST(BitVolMorph, SlicewiseSimplyConnectedFillsHoles) {
  TI_BitVol ring = FromRows({"........",
                             "..xxxx..",
                             "..x..x..",
                             "..x..x..",
                             "..xxxx..",
                             "........"},
                            8);
  std::unique_ptr<TI_BitVol> disc(ring.GetSlicewiseSimplyConnected());
  EXPECT_EQ(16u, disc->CountBits());
  EXPECT_EQ(1, disc->GetBit(3, 2, 0));
  EXPECT_TRUE(disc->IsClean());

  TI_BitVol c = FromRows({"......", ".xxxx.", ".x....", ".xxxx.", "......"}, 6);
  std::unique_ptr<TI_BitVol> sc(c.GetSlicewiseSimplyConnected());
  EXPECT_EQ(9u, sc->CountBits());

  TI_BitVol empty(20, 4, 3);
  empty.Clear();
  std::unique_ptr<TI_BitVol> none(empty.GetSlicewiseSimplyConnected());
  EXPECT_EQ(0u, none->CountBits());

  // Random masks in many slices: each slice is the mask plus every clear region that the
  // corner's region does not reach; the same with one thread and with all of them.
  std::mt19937 rng(15);
  for (const auto& d : kSizes) {
    TI_BitVol b(d[0], d[1], d[2] + 2);
    Randomize(b, rng, 0.45);
    b.ZeroSubBlock(0, d[0] - 1, 0, d[1] - 1, 0, 0);  // slices outside the range stay empty
    const Dense db = ToDense(b);
    Dense want(d[0], d[1], d[2] + 2);
    for (int z = 1; z < d[2] + 2; ++z) {
      Dense reached = db;
      FillModel(reached, 0, 0, z);
      for (int y = 0; y < d[1]; ++y)
        for (int x = 0; x < d[0]; ++x) {
          const bool filledOutside = reached.at(x, y, z) && !db.at(x, y, z);
          want.at(x, y, z) = !filledOutside;
        }
    }
    int limits[2];
    b.CalcZLimits(limits);
    for (int z = 0; z < d[2] + 2; ++z) {
      if (z < limits[0] || z > limits[1])
        for (int y = 0; y < d[1]; ++y)
          for (int x = 0; x < d[0]; ++x) want.at(x, y, z) = 0;
    }
    std::unique_ptr<TI_BitVol> one, all;
    WithThreads(1, [&] { one.reset(b.GetSlicewiseSimplyConnected()); });
    WithThreads(omp_get_num_procs(), [&] { all.reset(b.GetSlicewiseSimplyConnected()); });
    ExpectSameVoxels(want, *one, "simply connected " + std::to_string(d[0]));
    EXPECT_TRUE(SameWords(*one, *all));
  }
}

TEST(BitVolMorph, Fill2DPolygonInsideAndOutside) {
  TI_3Vec square[4] = {TI_3Vec(2, 2, 0), TI_3Vec(12, 2, 0), TI_3Vec(12, 12, 0), TI_3Vec(2, 12, 0)};
  TI_BitVol in(20, 20, 1);
  in.Clear();
  EXPECT_EQ(100, in.Fill2DPolygon(4, square, true, true));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(x >= 2 && x <= 11 && y >= 2 && y <= 11 ? 1 : 0, in.GetBit(x, y, 0));

  TI_BitVol out(20, 20, 1);
  out.Clear();
  EXPECT_EQ(100, out.Fill2DPolygon(4, square, true, false));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(x >= 2 && x <= 11 && y >= 2 && y <= 11 ? 0 : 1, out.GetBit(x, y, 0));

  // The other orientation gives the same mask; value false clears.
  TI_3Vec reversed[4] = {square[3], square[2], square[1], square[0]};
  TI_BitVol rev(20, 20, 1);
  rev.Unclear();
  EXPECT_EQ(100, rev.Fill2DPolygon(4, reversed, false, true));
  EXPECT_EQ(300u, rev.CountBits());
  EXPECT_EQ(0, rev.GetBit(2, 2, 0));

  // A triangle: every written voxel centre lies inside it.
  TI_3Vec tri[3] = {TI_3Vec(10, 1, 0), TI_3Vec(18, 17, 0), TI_3Vec(2, 17, 0)};
  TI_BitVol t(20, 20, 1);
  t.Clear();
  const int n = t.Fill2DPolygon(3, tri, true, true);
  EXPECT_EQ(static_cast<unsigned>(n), t.CountBits());
  EXPECT_GT(n, 100);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (t.GetBit(x, y, 0)) {
        const float cx = x + 0.5f, cy = y + 0.5f;
        EXPECT_GE(cy, 1.0f);
        EXPECT_LE(cy, 17.0f);
        EXPECT_LE(std::abs(cx - 10.0f), (cy - 1.0f) * 0.5f + 0.5f) << x << "," << y;
      }

  // Fewer than three points.
  TI_BitVol two(35, 4, 2);
  two.Clear();
  EXPECT_EQ(0, two.Fill2DPolygon(2, square, true, true));
  EXPECT_EQ(0u, two.CountBits());
  EXPECT_EQ(35 * 4, two.Fill2DPolygon(2, square, true, false));
  EXPECT_EQ(35u * 4 * 2, two.CountBits());
  EXPECT_TRUE(two.IsClean());
}

}  // namespace
