// The 3D vessel centre-line search: cost model, end points, fronts, border distances
// and the whole search on synthetic tubes with known axes.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_ShortestPath.h>
#include "VesselPhantom.h"

namespace {

TI_TripleCoords V(int x, int y, int z) {
  return TI_TripleCoords(static_cast<short>(x), static_cast<short>(y), static_cast<short>(z));
}

// A straight tube of radius r along z through (cx, cy).
std::function<float(float, float, float)> StraightTube(float cx, float cy, float r) {
  return [=](float x, float y, float) { return std::hypot(x - cx, y - cy) - r; };
}

std::vector<TI_3Vec> Polyline(std::function<TI_3Vec(float)> f, float z0, float z1) {
  std::vector<TI_3Vec> line;
  for (float z = z0; z <= z1 + 1e-3f; z += 0.25f) line.push_back(f(z));
  return line;
}

// Runs the search and keeps what the caller takes over.
struct Result {
  bool ok = false;
  std::vector<int> progress;
  std::vector<TI_Vessel> vessels;
  std::vector<std::unique_ptr<TI_BSpline>> splines;
  std::vector<std::unique_ptr<TI_SPData>> fronts;
};

bool Record(void* data, TI_ShortestPath* s) {
  static_cast<std::vector<int>*>(data)->push_back(s->GetCBParam());
  return true;
}

Result Search(Phantom& ph, std::vector<TI_3Vec> points, int nVessels, bool clearInterrupt = true) {
  if (clearInterrupt) ClearInterrupt();
  Result r;
  TI_ShortestPath search(ph.vol.get());
  search.SetCallback(&Record, &r.progress, -1);
  r.vessels.assign(static_cast<size_t>(nVessels), TI_Vessel(ph.vol->GetBox()));
  r.ok = search.Compute(points.data(), r.vessels);
  for (auto& v : r.vessels) {
    r.splines.emplace_back(v.GetCenterLine());
    r.fronts.emplace_back(v.GetSPData());
  }
  return r;
}

// Largest signed wall distance of the spline's samples (negative: inside the lumen).
float WorstInside(TI_BSpline* s, const Phantom& ph) {
  float worst = -1e30f;
  for (int i = 0; i <= 100; ++i) {
    const TI_3Vec p = s->GetValue(static_cast<float>(i) / 100.0f);
    worst = std::max(worst, ph.inside(p.x, p.y, p.z));
  }
  return worst;
}

// Share of the lumen voxels (1 voxel inside the wall) in the slices z0..z1 that the
// front's segmentation holds.
double Coverage(TI_SPData* front, const Phantom& ph, int z0, int z1) {
  TI_BitVol mask(ph.box.GetDims());
  mask.Clear();
  // The front's voxels closer than the limit, in the volume's grid.
  const int* n = ph.box.GetDims();
  long inside = 0, covered = 0;
  for (int z = z0; z <= z1; ++z)
    for (int y = 0; y < n[1]; ++y)
      for (int x = 0; x < n[0]; ++x) {
        if (ph.inside(x + 0.5f, y + 0.5f, z + 0.5f) > -1.0f) continue;
        ++inside;
        const TI_VoxelCube* c = front->FindVoxelCube(x >> 3, y >> 3, z >> 3);
        const int l = TI_VoxelCube::Local(x & 7, y & 7, z & 7);
        if (c && !(c->states[l] & TI_VOXEL_FAR) && c->distances[l] < 200.0f) ++covered;
      }
  return inside ? static_cast<double>(covered) / static_cast<double>(inside) : 0.0;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Cost model

TEST(VesselSearchCost, NeighbourTablesAndStepLengths) {
  TI_PhysBox pb(8.0f, 8.0f, 16.0f);  // 16 x 16 x 16 voxels of 0.5 x 0.5 x 1 mm
  TI_Box box(pb, 16, 16, 16);
  TI_VolData vol(&box);
  vol.Allocate();
  TI_ShortestPath s(&vol);
  const TI_TripleCoords* nb = TI_ShortestPath::s_neighborhood;
  EXPECT_TRUE(nb[0] == V(-1, -1, -1));
  EXPECT_TRUE(nb[12] == V(-1, 0, 0));
  EXPECT_TRUE(nb[13] == V(1, 0, 0));
  EXPECT_TRUE(nb[25] == V(1, 1, 1));
  for (int n = 0; n < 26; ++n) EXPECT_TRUE(nb[25 - n] == V(-nb[n].x, -nb[n].y, -nb[n].z)) << n;
  EXPECT_EQ(TI_ShortestPathProbe::PackedOffset(s)[13], 1);
  EXPECT_EQ(TI_ShortestPathProbe::PackedOffset(s)[0], -1 - 1024 - 1048576);
  EXPECT_EQ(TI_ShortestPathProbe::CubeOffset(s)[0], -73);
  EXPECT_FLOAT_EQ(TI_ShortestPathProbe::StepLength(s)[13], 0.5f);
  EXPECT_FLOAT_EQ(TI_ShortestPathProbe::StepLength(s)[4], 1.0f);
  EXPECT_NEAR(TI_ShortestPathProbe::StepLength(s)[0], std::sqrt(1.5f), 1e-6);
}

TEST(VesselSearchCost, ScoreWeightAndIntensityPrice) {
  TI_Box box(8, 8, 8);
  TI_VolData vol(&box);
  vol.Allocate();
  vol.ClearData(100);
  vol.SetRescaleSlope(2.0f);
  vol.GetSlices()[3][3 * 8 + 3] = 140;  // value difference 40 from its neighbours
  vol.GetSlices()[3][3 * 8 + 4] = 200;  // exactly at the plateau's low corner
  vol.GetSlices()[3][3 * 8 + 5] = 50;   // below the low ramp corner
  TI_ShortestPath s(&vol);
  EXPECT_FLOAT_EQ(TI_ShortestPathProbe::GradientFactor(s), 0.2f);
  TI_ShortestPathProbe::SetCorners(s, 100.0f, 200.0f, 300.0f, 400.0f);
  EXPECT_FLOAT_EQ(TI_ShortestPathProbe::Score(s, V(4, 3, 3)), 1.0f);
  EXPECT_FLOAT_EQ(TI_ShortestPathProbe::Score(s, V(5, 3, 3)), 0.0f);
  EXPECT_FLOAT_EQ(TI_ShortestPathProbe::Score(s, V(3, 3, 3)), 0.4f);
  // Into the voxel valued 140 (score 0.4) from one valued 100: the weight scales the
  // value difference by the rescale slope, the path price does not.
  const float penalty = 100.0f * 0.6f * 0.6f;
  EXPECT_NEAR(TI_ShortestPathProbe::Weight(s, V(2, 3, 3), V(3, 3, 3), 1.0f), 1.0f + 0.2f * 40 + penalty, 1e-3);
  EXPECT_NEAR(TI_ShortestPathProbe::Distance(s, V(2, 3, 3), V(3, 3, 3).GetUInt(), 0, 1.0f, nullptr),
              1.0f + 0.1f * 40 + penalty, 1e-3);
  // A unit step into a voxel below the low corner costs at least 1 + 100.
  EXPECT_GE(TI_ShortestPathProbe::Distance(s, V(4, 3, 3), V(5, 3, 3).GetUInt(), 0, 1.0f, nullptr), 101.0f);
}

TEST(VesselSearchCost, BorderDistancePriceAndExponentialTable) {
  TI_Box box(16, 16, 16);
  TI_VolData vol(&box);
  vol.Allocate();
  TI_ShortestPath s(&vol);
  EXPECT_FLOAT_EQ(TI_ShortestPathProbe::Exp(s, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(TI_ShortestPathProbe::Exp(s, 0.25f), std::pow(1.5f, -0.2f));
  EXPECT_FLOAT_EQ(TI_ShortestPathProbe::Exp(s, 500.0f), TI_ShortestPath::s_exp_coeff_table[1999]);
  std::vector<float> before(TI_ShortestPath::s_exp_coeff_table, TI_ShortestPath::s_exp_coeff_table + 2000);
  TI_ShortestPath again(&vol);
  TI_ShortestPathProbe::RefillExp(again);
  EXPECT_EQ(before, std::vector<float>(TI_ShortestPath::s_exp_coeff_table, TI_ShortestPath::s_exp_coeff_table + 2000));
  EXPECT_TRUE(TI_ShortestPath::s_exp_coeff_table_initialized);

  TI_SPData map;
  map.SetBox(&box);
  const TI_TripleCoords from = V(4, 4, 4);
  const unsigned t = V(5, 4, 4).GetUInt();
  const int l = static_cast<int>(TI_PackedLocal(t));
  // No cube: distance 0, a price no real path reaches; the map gains no cube.
  EXPECT_FLOAT_EQ(TI_ShortestPathProbe::Distance(s, from, t, l, 1.0f, &map), 9.0e9f);
  EXPECT_EQ(map.FindVoxelCube(0, 0, 0), nullptr);
  TI_VoxelCube* c = map.GetVoxelCube(0, 0, 0);
  c->distances[l] = 2.0f;  // still far: not a distance
  EXPECT_FLOAT_EQ(TI_ShortestPathProbe::Distance(s, from, t, l, 3.0f, &map), 9.0e9f);
  c->states[l] = TI_VOXEL_NEAR;
  EXPECT_NEAR(TI_ShortestPathProbe::Distance(s, from, t, l, 3.0f, &map), std::pow(1.5f, -2.0f) * 3.0f, 1e-5);
}

TEST(VesselSearchCost, CloseToBorderIsInclusiveAtTheLowFaces) {
  TI_Box box(20, 20, 30);
  TI_VolData vol(&box);
  vol.Allocate();
  TI_ShortestPath s(&vol);
  TI_ShortestPathProbe::SetBand(s, 5, 25);
  struct Case {
    TI_TripleCoords v;
    bool close;
  } cases[] = {
      {V(10, 10, 10), false}, {V(0, 10, 10), true},  {V(19, 10, 10), true}, {V(10, 0, 10), true},
      {V(10, 19, 10), true},  {V(10, 10, 5), true},  {V(10, 10, 6), false}, {V(10, 10, 24), true},
      {V(10, 10, 23), false}, {V(1, 1, 6), false},
      // Coordinates below 0 are outside the volume as well.
      {V(-1, 10, 10), true},  {V(10, -3, 10), true}, {V(10, 10, -1), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TI_ShortestPathProbe::CloseToBorder(s, c.v), c.close) << c.v.x << "," << c.v.y << "," << c.v.z;
}

// ---------------------------------------------------------------------------------
// End points

TEST(VesselSearchEndPoints, OrderBandAndIntensityWindow) {
  // Wide enough that the 5 mm sample sees lumen only.
  Phantom ph(32, 32, 200, StraightTube(16, 16, 8), 0.0f);
  TI_ShortestPath s(ph.vol.get());
  unsigned out[4];
  {
    TI_3Vec p[2] = {TI_3Vec(16.5f, 16.5f, 40.5f), TI_3Vec(16.5f, 16.5f, 3.5f)};
    ASSERT_TRUE(TI_ShortestPathProbe::InitPoints(s, p, out, 1));
    EXPECT_EQ(out[0], V(16, 16, 3).GetUInt());
    EXPECT_EQ(out[1], V(16, 16, 40).GetUInt());
    int16_t hu[4];
    s.GetIntensities(hu);
    // Noise-free: spread undefined at 1 mm, so 20; margin 60; plateau 240 … 360.
    EXPECT_EQ(hu[0], 216);
    EXPECT_EQ(hu[1], 240);
    EXPECT_EQ(hu[2], 360);
    EXPECT_EQ(hu[3], 384);
    // Band 0 … 50: slice 0 itself lies on the band's edge.
    EXPECT_TRUE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 0)));
    EXPECT_FALSE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 1)));
    EXPECT_TRUE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 49)));
  }
  {
    // Equal slices: the second input point comes first.
    TI_3Vec p[2] = {TI_3Vec(14.5f, 16.5f, 150.5f), TI_3Vec(17.5f, 16.5f, 150.5f)};
    ASSERT_TRUE(TI_ShortestPathProbe::InitPoints(s, p, out, 1));
    EXPECT_EQ(out[0], V(17, 16, 150).GetUInt());
  }
  {
    TI_3Vec p[2] = {TI_3Vec(16.5f, 16.5f, 150.5f), TI_3Vec(16.5f, 16.5f, 195.5f)};
    ASSERT_TRUE(TI_ShortestPathProbe::InitPoints(s, p, out, 1));
    EXPECT_TRUE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 140)));
    EXPECT_FALSE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 141)));
    EXPECT_TRUE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 199)));
  }
  {
    // Three points, the root above both ends (a series stacked the other way, or a
    // carotid analysis started low): the first point stays the root of both fronts, and
    // the band spans the lowest end to the root.
    TI_3Vec p[3] = {TI_3Vec(16.5f, 16.5f, 60.5f), TI_3Vec(15.5f, 16.5f, 20.5f), TI_3Vec(17.5f, 16.5f, 20.5f)};
    ASSERT_TRUE(TI_ShortestPathProbe::InitPoints(s, p, out, 2));
    EXPECT_EQ(out[0], V(16, 16, 60).GetUInt());
    EXPECT_EQ(out[1], V(15, 16, 20).GetUInt());
    EXPECT_EQ(out[2], out[0]);
    EXPECT_EQ(out[3], V(17, 16, 20).GetUInt());
    EXPECT_TRUE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 10)));
    EXPECT_FALSE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 11)));
    EXPECT_FALSE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 68)));
    EXPECT_TRUE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 69)));
  }
  {
    // The root in the middle of the stack, one end below and one above it.
    TI_3Vec p[3] = {TI_3Vec(16.5f, 16.5f, 60.5f), TI_3Vec(15.5f, 16.5f, 20.5f), TI_3Vec(17.5f, 16.5f, 100.5f)};
    ASSERT_TRUE(TI_ShortestPathProbe::InitPoints(s, p, out, 2));
    EXPECT_EQ(out[0], V(16, 16, 60).GetUInt());
    EXPECT_EQ(out[1], V(15, 16, 20).GetUInt());
    EXPECT_EQ(out[2], out[0]);
    EXPECT_EQ(out[3], V(17, 16, 100).GetUInt());
    EXPECT_FALSE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 11)));
    EXPECT_FALSE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 108)));
    EXPECT_TRUE(TI_ShortestPathProbe::CloseToBorder(s, V(16, 16, 109)));
  }
}

TEST(VesselSearchEndPoints, RefusedPoints) {
  Phantom ph(24, 24, 40, StraightTube(12, 12, 4), 0.0f);
  TI_ShortestPath s(ph.vol.get());
  unsigned out[4];
  struct Case {
    const char* name;
    TI_3Vec a, b;
  } cases[] = {
      {"on the x face", TI_3Vec(0.5f, 12.5f, 10.5f), TI_3Vec(12.5f, 12.5f, 30.5f)},
      {"left of the volume", TI_3Vec(-3.0f, 12.5f, 10.5f), TI_3Vec(12.5f, 12.5f, 30.5f)},
      {"far beyond the volume", TI_3Vec(12.5f, 70000.0f, 10.5f), TI_3Vec(12.5f, 12.5f, 30.5f)},
      {"below the first slice", TI_3Vec(12.5f, 12.5f, -2.0f), TI_3Vec(12.5f, 12.5f, 30.5f)},
  };
  for (const Case& c : cases) {
    TI_3Vec p[2] = {c.a, c.b};
    EXPECT_FALSE(TI_ShortestPathProbe::InitPoints(s, p, out, 1)) << c.name;
  }
  // Both points in background: the plateau is empty.
  Phantom dark(24, 24, 40, [](float, float, float) { return 10.0f; }, 0.0f);
  TI_ShortestPath d(dark.vol.get());
  dark.vol->ClearData(-1024);  // -2048 HU: plateau clamped to 0 … 0
  TI_3Vec p[2] = {TI_3Vec(12.5f, 12.5f, 10.5f), TI_3Vec(12.5f, 12.5f, 30.5f)};
  EXPECT_FALSE(TI_ShortestPathProbe::InitPoints(d, p, out, 1));
}

TEST(VesselSearchEndPoints, VolumesBeyondThePackedIndexAreRefused) {
  ClearInterrupt();
  TI_Box box(1025, 8, 16);
  TI_VolData vol(&box);
  vol.Allocate();
  vol.ClearData(1324);
  TI_ShortestPath s(&vol);
  std::vector<int> progress;
  s.SetCallback(&Record, &progress, -1);
  std::vector<TI_Vessel> vessels(1, TI_Vessel(&box));
  TI_3Vec p[2] = {TI_3Vec(500.5f, 4.5f, 3.5f), TI_3Vec(510.5f, 4.5f, 12.5f)};
  EXPECT_FALSE(s.Compute(p, vessels));
  EXPECT_EQ(progress, std::vector<int>({10}));
  EXPECT_EQ(vessels[0].GetCenterLine(), nullptr);
  EXPECT_FALSE(TI_ShortestPath::FitsPackedIndex(&box));
  TI_Box largest(1024, 1024, 4096);
  EXPECT_TRUE(TI_ShortestPath::FitsPackedIndex(&largest));
}

// ---------------------------------------------------------------------------------
// Fronts

TEST(VesselSearchFronts, BorderDistanceOfACylinderMatchesItsRadius) {
  ClearInterrupt();
  TI_Box box(40, 40, 40);
  TI_VolData vol(&box);
  vol.Allocate();
  TI_ShortestPath s(&vol);
  TI_ShortestPathProbe::SetBand(s, 0, 40);
  const float R = 7.0f;
  TI_BitVol mask(40, 40, 40);
  mask.Clear();
  for (int z = 2; z < 38; ++z)
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (std::hypot(x + 0.5f - 20.0f, y + 0.5f - 20.0f) <= R) mask.SetBitOn(x, y, z);
  std::unique_ptr<TI_SPData> one(TI_ShortestPathProbe::BorderDistance(s, &mask, 1));
  std::unique_ptr<TI_SPData> two(TI_ShortestPathProbe::BorderDistance(s, &mask, 2));
  TI_DijkstraBinaryMinHeap single;
  TI_ShortestPathProbe::BorderDistanceSingle(s, &mask, &single);
  ASSERT_TRUE(one && two);
  auto dist = [](TI_SPData* m, int x, int y, int z) {
    const TI_VoxelCube* c = m->FindVoxelCube(x >> 3, y >> 3, z >> 3);
    const int l = TI_VoxelCube::Local(x & 7, y & 7, z & 7);
    return c && !(c->states[l] & TI_VOXEL_FAR) ? c->distances[l] : -1.0f;
  };
  // Away from the end caps the distance is the radial one: to the nearest border-layer
  // voxel, whose centres lie within a voxel inside the wall (R - r - 0.5 on average).
  for (int z = 14; z < 27; ++z) {
    EXPECT_NEAR(dist(one.get(), 19, 19, z), R - std::sqrt(0.5f) - 0.5f, 1.0f) << z;
    EXPECT_FLOAT_EQ(dist(one.get(), 20, 13, z), 0.0f) << z;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        if (!mask.GetBit(x, y, z)) continue;
        const float r = std::hypot(x + 0.5f - 20.0f, y + 0.5f - 20.0f);
        const float d = dist(one.get(), x, y, z);
        EXPECT_NEAR(d, R - r - 0.5f, 1.0f) << x << "," << y << "," << z;
        // In-plane geometry: the slab cut changes nothing, nor does the one-heap variant.
        EXPECT_FLOAT_EQ(dist(two.get(), x, y, z), d);
        EXPECT_FLOAT_EQ(dist(single.GetSPData(), x, y, z), d);
      }
  }
  // Near a cap the cap is the nearest border.
  EXPECT_FLOAT_EQ(dist(one.get(), 20, 20, 7), 5.0f);
}

TEST(VesselSearchFronts, ShortPathsStillSegment) {
  ClearInterrupt();
  Phantom ph(24, 24, 32, StraightTube(12, 12, 4), 5.0f);
  TI_ShortestPath s(ph.vol.get());
  unsigned ends[2];
  TI_3Vec p[2] = {TI_3Vec(12.5f, 12.5f, 8.5f), TI_3Vec(12.5f, 12.5f, 20.5f)};
  ASSERT_TRUE(TI_ShortestPathProbe::InitPoints(s, p, ends, 1));
  std::deque<TI_3Vec> path = {TI_3Vec(12.5f, 12.5f, 14.5f), TI_3Vec(12.5f, 12.5f, 15.5f),
                              TI_3Vec(12.5f, 12.5f, 16.5f)};
  // Three points on eight threads: every point still seeds a front.
  std::unique_ptr<TI_SPData> front(TI_ShortestPathProbe::Segmentation(s, path, 200.0f, 8));
  ASSERT_TRUE(front);
  std::unique_ptr<TI_RealBitVol> mask(front->ComputeSegmentation(200.0f));
  EXPECT_GT(mask->CountBits(), 100u);
  // A limit of 0 expands nothing: only the seeds.
  std::unique_ptr<TI_SPData> seeds(TI_ShortestPathProbe::Segmentation(s, path, 0.0f, 1));
  std::unique_ptr<TI_RealBitVol> seedMask(seeds->ComputeSegmentation(1.0f));
  EXPECT_EQ(seedMask->CountBits(), 3u);
  // No points: an empty store.
  std::deque<TI_3Vec> none;
  std::unique_ptr<TI_SPData> empty(TI_ShortestPathProbe::Segmentation(s, none, 200.0f, 4));
  ASSERT_TRUE(empty);
  std::unique_ptr<TI_RealBitVol> emptyMask(empty->ComputeSegmentation(200.0f));
  EXPECT_EQ(emptyMask->CountBits(), 0u);
}

TEST(VesselSearchFronts, PathFinderAgreesOnOneAndTwoThreads) {
  ClearInterrupt();
  const float R = 3.5f;
  auto axis = [](float z) { return TI_3Vec(20.0f + 8.0f * std::sin(z / 40.0f * 3.14159f), 20.0f, z); };
  const auto line = Polyline(axis, 0.0f, 48.0f);
  Phantom ph(40, 40, 48, [&](float x, float y, float z) { return DistanceToPolyline(TI_3Vec(x, y, z), line) - R; },
             10.0f);
  TI_ShortestPath s(ph.vol.get());
  unsigned ends[2];
  TI_3Vec p[2] = {axis(6.5f), axis(40.5f)};
  ASSERT_TRUE(TI_ShortestPathProbe::InitPoints(s, p, ends, 1));
  // One, two and more threads (the finder never uses more than two), repeated: however
  // fast each front's thread runs, the path must not change. The fronts here run for
  // more than one of the finder's rounds.
  const int threadCounts[] = {1, 2, 8, 1, 2, 8, 2, 2};
  std::deque<TI_3Vec> paths[8];
  const int saved = omp_get_max_threads();
  for (int k = 0; k < 8; ++k) {
    omp_set_num_threads(threadCounts[k]);
    TI_DijkstraBinaryMinHeap heaps[2];
    for (int f = 0; f < 2; ++f) {
      heaps[f].Reset(ph.vol->GetBox());
      heaps[f].CreateElement(ends[f], 0.0f, static_cast<char>(TI_VOXEL_SEED));
      heaps[f].push(ends[f], false);
    }
    TI_ShortestPathProbe::PathFinder(s, ends, heaps, paths[k], nullptr);
  }
  omp_set_num_threads(saved);
  for (auto& path : paths) {
    ASSERT_GE(path.size(), 30u);
    EXPECT_NEAR((path.front() - p[0]).Abs(), 0.0f, 1.0f);
    EXPECT_NEAR((path.back() - p[1]).Abs(), 0.0f, 1.0f);
    for (size_t i = 0; i < path.size(); ++i) {
      EXPECT_LT(ph.inside(path[i].x, path[i].y, path[i].z), 0.5f) << i;
      if (i) {
        EXPECT_LT((path[i] - path[i - 1]).Abs(), 1.75f);  // 26-connected, no gaps
      }
    }
  }
  for (int k = 1; k < 8; ++k) {
    ASSERT_EQ(paths[0].size(), paths[k].size()) << "run " << k;
    for (size_t i = 0; i < paths[0].size(); ++i) EXPECT_TRUE(paths[0][i] == paths[k][i]) << "run " << k << " at " << i;
  }
}

// ---------------------------------------------------------------------------------
// The whole search on phantoms

struct PhantomCase {
  std::string name;
  int nx, ny, nz;
  std::function<float(float, float, float)> wall;
  std::vector<TI_3Vec> points;
  std::vector<std::vector<TI_3Vec>> axes;  // one per vessel
  int zFrom, zTo;                          // slices whose lumen the fronts must cover
};

std::vector<PhantomCase> Cases() {
  std::vector<PhantomCase> cases;
  {
    const auto axis = Polyline([](float z) { return TI_3Vec(24.0f, 24.0f, z); }, 0.0f, 44.0f);
    cases.push_back({"straight", 48, 48, 44, StraightTube(24, 24, 4),
                     {TI_3Vec(24.0f, 24.0f, 6.5f), TI_3Vec(24.0f, 24.0f, 37.5f)}, {axis}, 10, 34});
  }
  {
    auto f = [](float z) { return TI_3Vec(22.0f + 10.0f * std::sin(z / 44.0f * 3.14159f), 22.0f, z); };
    const auto axis = Polyline(f, 0.0f, 44.0f);
    cases.push_back({"curved", 44, 44, 44,
                     [axis](float x, float y, float z) { return DistanceToPolyline(TI_3Vec(x, y, z), axis) - 4.0f; },
                     {f(6.5f), f(37.5f)}, {axis}, 10, 34});
  }
  {
    const auto axis = Polyline([](float z) { return TI_3Vec(20.0f, 20.0f, z); }, 0.0f, 44.0f);
    auto wall = [](float x, float y, float z) {
      const float r = 4.0f - 2.5f * std::exp(-(z - 22.0f) * (z - 22.0f) / 8.0f);
      return std::hypot(x - 20.0f, y - 20.0f) - r;
    };
    cases.push_back({"stenosis", 40, 40, 44, wall, {TI_3Vec(20.0f, 20.0f, 6.5f), TI_3Vec(20.0f, 20.0f, 37.5f)},
                     {axis}, 10, 34});
  }
  {
    // A trunk from the root up to slice 20, then two branches apart to slice 44.
    auto trunk = [](float z) { return TI_3Vec(28.0f, 24.0f, z); };
    auto left = [](float z) { return TI_3Vec(28.0f - 0.6f * (z - 20.0f), 24.0f, z); };
    auto right = [](float z) { return TI_3Vec(28.0f + 0.6f * (z - 20.0f), 24.0f, z); };
    std::vector<TI_3Vec> a = Polyline(trunk, 0.0f, 20.0f), l = Polyline(left, 20.0f, 44.0f),
                         r = Polyline(right, 20.0f, 44.0f);
    std::vector<TI_3Vec> axisA = a, axisB = a;
    axisA.insert(axisA.end(), l.begin(), l.end());
    axisB.insert(axisB.end(), r.begin(), r.end());
    auto wall = [axisA, axisB](float x, float y, float z) {
      const TI_3Vec p(x, y, z);
      return std::min(DistanceToPolyline(p, axisA), DistanceToPolyline(p, axisB)) - 3.5f;
    };
    cases.push_back({"bifurcation", 56, 48, 52, wall, {trunk(4.5f), left(40.5f), right(40.5f)}, {axisA, axisB}, 8, 38});
  }
  return cases;
}

class VesselPhantomTest : public ::testing::TestWithParam<PhantomCase> {};

TEST_P(VesselPhantomTest, CentreLineInsideTheLumenAndSegmentationCoversIt) {
  const PhantomCase& c = GetParam();
  Phantom ph(c.nx, c.ny, c.nz, c.wall, 12.0f);
  const int n = static_cast<int>(c.axes.size());
  Result r = Search(ph, c.points, n);
  ASSERT_TRUE(r.ok);
  const std::vector<int> one = {10, 15, 20, 25, 35, 40, 45, 50, 90, 100};
  const std::vector<int> trunk = {10, 15, 20, 25, 30, 35, 40, 45, 55, 60, 65, 70, 75, 80, 85, 90, 100};
  std::vector<int> noTrunk = trunk;
  noTrunk.erase(std::find(noTrunk.begin(), noTrunk.end(), 80));
  if (n == 1)
    EXPECT_EQ(r.progress, one);
  else
    EXPECT_TRUE(r.progress == trunk || r.progress == noTrunk);
  for (int v = 0; v < n; ++v) {
    TI_BSpline* s = r.vessels[static_cast<size_t>(v)].GetCenterLine();
    ASSERT_TRUE(s && !s->IsNull()) << v;
    // Inside the lumen all along (half a voxel of partial volume at the wall).
    EXPECT_LT(WorstInside(s, ph), 0.5f) << c.name << " vessel " << v;
    // Between the chosen points.
    const TI_3Vec start = n == 1 ? c.points[0] : c.points[0];
    const TI_3Vec end = c.points[static_cast<size_t>(v) + 1];
    EXPECT_LT((s->GetStartPoint() - start).Abs(), 2.0f) << v;
    EXPECT_LT((s->GetEndPoint() - end).Abs(), 2.0f) << v;
    EXPECT_FLOAT_EQ(r.vessels[static_cast<size_t>(v)].GetMaxDistance(), 200.0f);
    EXPECT_GT(Coverage(r.vessels[static_cast<size_t>(v)].GetSPData(), ph, c.zFrom, c.zTo), 0.0);
  }
  if (n == 1) {
    EXPECT_FLOAT_EQ(r.vessels[0].GetJunctionParam(), 0.0f);
    EXPECT_GT(Coverage(r.vessels[0].GetSPData(), ph, c.zFrom, c.zTo), 0.97) << c.name;
  } else {
    for (int v = 0; v < 2; ++v) {
      const float t = r.vessels[static_cast<size_t>(v)].GetJunctionParam();
      EXPECT_GT(t, 0.0f);
      EXPECT_LT(t, 1.0f);
    }
    // Together the two fronts cover the whole tree.
    TI_SPData both(*r.vessels[0].GetSPData());
    ASSERT_TRUE(both.Merge(r.vessels[1].GetSPData()));
    EXPECT_GT(Coverage(&both, ph, c.zFrom, c.zTo), 0.97);
  }
  // The segmentation stays at the tube: nothing two voxels beyond the wall.
  for (int v = 0; v < n; ++v) {
    std::unique_ptr<TI_RealBitVol> mask(r.vessels[static_cast<size_t>(v)].GetSPData()->ComputeSegmentation(200.0f));
    const TI_Mat toPhys = mask->GetBox()->GetIntToPhysTrans();
    long outside = 0;
    std::unique_ptr<TI_BVSeqIterator> it(mask->CreateIterator());
    for (; it->z >= 0; (*it)++) {
      TI_3Vec p(it->x + 0.5f, it->y + 0.5f, it->z + 0.5f);
      p = p * toPhys;
      if (ph.inside(p.x, p.y, p.z) > 2.0f) ++outside;
    }
    EXPECT_EQ(outside, 0) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Phantoms, VesselPhantomTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PhantomCase>& i) { return i.param.name; });

TEST(VesselSearch, SameCentreLineOnOneAndManyThreads) {
  // The curved tube, the stenosis and the bifurcation (whose second branch search
  // continues the root's front), in noise: every thread count, run several times, gives
  // the same centre lines to the bit (the same voxel path) and the same segmentation.
  const auto cases = Cases();
  const int saved = omp_get_max_threads();
#if defined(_OPENMP)
  const std::vector<int> threadCounts = {1, 2, 4, 8};
#else
  // Without OpenMP (the ThreadSanitizer build runs the parallel loops on the calling thread)
  // every count runs the same loops: only the repeats are made.
  const std::vector<int> threadCounts = {1};
#endif
  for (size_t k : {size_t(1), size_t(2), size_t(3)}) {
    const PhantomCase& c = cases[k];
    Phantom ph(c.nx, c.ny, c.nz, c.wall, 12.0f);
    const int n = static_cast<int>(c.axes.size());
    std::vector<std::vector<float>> ctrl;
    std::vector<unsigned long> voxels;
    bool first = true;
    for (int repeat = 0; repeat < 3; ++repeat)
      for (int threads : threadCounts) {
        omp_set_num_threads(threads);
        Result r = Search(ph, c.points, n);
        ASSERT_TRUE(r.ok) << c.name << " on " << threads << " threads";
        for (int v = 0; v < n; ++v) {
          TI_BSpline* s = r.splines[static_cast<size_t>(v)].get();
          std::vector<float> pts(s->GetCtrl(), s->GetCtrl() + 3 * s->GetNCtrl());
          std::unique_ptr<TI_RealBitVol> mask(r.fronts[static_cast<size_t>(v)]->ComputeSegmentation(200.0f));
          const unsigned long count = mask->CountBits();
          if (first) {
            EXPECT_LT(WorstInside(s, ph), 0.5f) << c.name;
            ctrl.push_back(pts);
            voxels.push_back(count);
          } else {
            EXPECT_TRUE(pts == ctrl[static_cast<size_t>(v)])
                << c.name << " vessel " << v << " on " << threads << " threads, run " << repeat;
            EXPECT_EQ(count, voxels[static_cast<size_t>(v)])
                << c.name << " vessel " << v << " on " << threads << " threads, run " << repeat;
          }
        }
        first = false;
      }
  }
  omp_set_num_threads(saved);
}

TEST(VesselSearch, RunsWithoutACallbackAndStopsOnAnInterrupt) {
  ClearInterrupt();
  Phantom ph(32, 32, 40, StraightTube(16, 16, 4), 8.0f);
  std::vector<TI_3Vec> points = {TI_3Vec(16.0f, 16.0f, 6.5f), TI_3Vec(16.0f, 16.0f, 32.5f)};
  {
    TI_ShortestPath s(ph.vol.get());  // no callback installed
    std::vector<TI_Vessel> vessels(1, TI_Vessel(ph.vol->GetBox()));
    ASSERT_TRUE(s.Compute(points.data(), vessels));
    EXPECT_EQ(s.GetCBParam(), 100);
    delete vessels[0].GetCenterLine();
    delete vessels[0].GetSPData();
  }
  TI_ShortestPath unbound;
  unbound.SetInterruptRequest(true);
  Result r = Search(ph, points, 1, false);
  unbound.SetInterruptRequest(false);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.vessels[0].GetCenterLine(), nullptr);
  EXPECT_EQ(r.vessels[0].GetSPData(), nullptr);
  EXPECT_EQ(r.progress, std::vector<int>({10, 15, 20}));
}

TEST(VesselSearch, VesselRecordSharesItsParts) {
  TI_Box box(8, 8, 8);
  TI_Vessel v(&box);
  EXPECT_EQ(v.GetBox(), &box);
  EXPECT_EQ(v.GetCenterLine(), nullptr);
  EXPECT_EQ(v.GetSPData(), nullptr);
  auto* spline = new TI_BSpline();
  auto* data = new TI_SPData();
  {
    TI_Vessel filled(&box);
    filled.Init(spline, data, 200.0f, 0.25f);
    auto* copy = new TI_Vessel(filled);
    v = *copy;
    delete copy;  // frees nothing
  }
  EXPECT_EQ(v.GetCenterLine(), spline);
  EXPECT_EQ(v.GetSPData(), data);
  EXPECT_FLOAT_EQ(v.GetMaxDistance(), 200.0f);
  EXPECT_FLOAT_EQ(v.GetJunctionParam(), 0.25f);
  delete spline;
  delete data;
}
