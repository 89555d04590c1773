// The 16-bit voxel volume: placeholder slices, rescale, coordinate reads, transposed
// views, every-s-th-slice and low- and double-resolution copies, the volume file and the
// synthetic phantoms.
#include <gtest/gtest.h>
#include <testsupport/Diagnostics.h>

#include "ExpectVec.h"
#include <omp.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_VolData.h>

namespace {

// Handed to ExpectVec for corner coordinates of magnitude up to 40. Neighbouring floats there lie
// about 4e-6 apart, so this leaves room for the rounding of a few matrix products and still
// catches a misplaced corner.
constexpr float kVecTol = 1e-4f;

// A volume owning its slices, voxel (x, y, z) = f(x, y, z).
template <class F>
TI_VolData* MakeVolume(TI_Box box, F f) {
  TI_VolData* v = new TI_VolData(&box);
  v->Allocate();
  const int nx = box.GetX(), ny = box.GetY(), nz = box.GetZ();
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) v->GetSlices()[z][y * nx + x] = static_cast<int16_t>(f(x, y, z));
  return v;
}

// Reads without any range check, so the indices must lie inside the box. Lines are nx voxels long:
// in a 3-wide slice, x = 2, y = 1 is element 1 * 3 + 2 = 5.
int16_t Voxel(TI_VolData* v, int x, int y, int z) { return v->GetSlices()[z][y * v->GetBox()->GetX() + x]; }

// The points are the origin followed by the ends of the x, y and z edges. The x edge is (30, 0,
// 0), the y edge (0, 0, 24) and the z edge (0, -40, 0), so voxel y runs along physical z and voxel
// z along negative physical y. The three lengths differ too, so swapping two axes or losing a sign
// changes the corners.
TI_Box ObliqueBox(int nx, int ny, int nz) {
  const float pts[4][3] = {{-20.0f, 5.0f, 3.0f}, {10.0f, 5.0f, 3.0f}, {-20.0f, 5.0f, 27.0f}, {-20.0f, -35.0f, 3.0f}};
  TI_PhysBox pb(pts);
  return TI_Box(pb, nx, ny, nz);
}

// A private folder for the files of one test.
class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "voldata-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why it needs a writable buffer, and
    // returns a pointer into that same buffer. The assignment copies the name before pattern goes
    // out of scope.
    path_ = mkdtemp(pattern.data());
  }
  // Runs as well when an ASSERT macro returns early from the test body, so a failing test leaves
  // no folder behind.
  ~TempDir() { std::filesystem::remove_all(path_); }
  // Only composes a path and creates nothing. The name may contain subfolders that do not exist,
  // which the failing Save at the end of the bad-file test relies on.
  std::string File(const char* name) const { return (std::filesystem::path(path_) / name).string(); }

private:
  std::string path_;
};

}  // namespace

TEST(TI_VolData, PlaceholderSlicesUntilEverySliceArrives) {
  TI_Box box(4, 3, 3);
  TI_VolData v(&box);
  v.Init();
  EXPECT_FALSE(v.IsLoaded());
  int value = 0;
  // Two rows of the last column are probed in each slice, and both must give the placeholder value
  // before any image has been set.
  for (int z = 0; z < 3; ++z)
    for (float y : {0.5f, 2.5f}) {
      ASSERT_TRUE(v.GetValueAtIntCoords(&value, TI_3Vec(3.5f, y, z + 0.5f, 0.0f)));
      EXPECT_EQ(value, -32640);
    }
  std::vector<std::vector<int16_t>> images(3, std::vector<int16_t>(12));
  for (int z = 0; z < 3; ++z) {
    for (int i = 0; i < 12; ++i) images[z][i] = static_cast<int16_t>(100 * z + i);
    // Checked ahead of each SetSlice, hence with zero, one and two slices in place. Only the third
    // slice may turn the volume loaded.
    EXPECT_FALSE(v.IsLoaded());
    v.SetSlice(z, images[z].data());
  }
  EXPECT_TRUE(v.IsLoaded());
  ASSERT_TRUE(v.GetValueAtIntCoords(&value, TI_3Vec(2.0f, 1.0f, 2.0f, 0.0f)));
  // Slice 2 starts at 200, and row 1, column 2 of a 4-wide slice is element 6, so the voxel reads
  // 206.
  EXPECT_EQ(value, 200 + 1 * 4 + 2);
  // A second Init points every slice at the new placeholder again.
  v.Init();
  EXPECT_FALSE(v.IsLoaded());
}

TEST(TI_VolData, RescaleConversionsRoundHalfAwayFromZero) {
  TI_Box box(2, 2, 2);
  TI_VolData v(&box);
  EXPECT_EQ(v.GetRescaleSlope(), 1.0f);
  EXPECT_EQ(v.GetRescaleIntercept(), 0.0f);
  // Each row tests the two directions separately, since huIn need not be the hu of the same row.
  // With slope 0.5, raw 3 gives 1.5 and rounds to 2, and raw -3 gives -1.5 and rounds to -2. In
  // the last row, raw 1 gives 1.25 and rounds to 1, while HU 2 gives (2 + 0.25) / 1.5 = 1.5 and
  // rounds to raw 2.
  struct Case {
    float slope, intercept;
    int raw, hu;      // RawToHU(raw) == hu
    int huIn, rawOut;  // HUToRaw(huIn) == rawOut
  } cases[] = {
      {1.0f, -1024.0f, 0, -1024, -1024, 0},
      {2.0f, 0.0f, 3, 6, 1, 1},
      {2.0f, 0.0f, -3, -6, -1, -1},
      {0.5f, 0.0f, 3, 2, 3, 6},
      {0.5f, 0.0f, -3, -2, -3, -6},
      {1.5f, -0.25f, 1, 1, 2, 2},
  };
  for (const Case& c : cases) {
    v.SetRescaleSlope(c.slope);
    v.SetRescaleIntercept(c.intercept);
    EXPECT_EQ(v.RawToHU(c.raw), c.hu) << c.slope << " " << c.intercept;
    EXPECT_EQ(v.HUToRaw(c.huIn), c.rawOut) << c.slope << " " << c.intercept;
  }
  v.SetRescaleSlope(2.0f);
  v.SetRescaleIntercept(-1000.0f);
  // A float argument selects the overloads that do not round: 10.25 * 2 - 1000 = -979.5, and the
  // way back returns the fraction intact.
  EXPECT_FLOAT_EQ(v.RawToHU(10.25f), -979.5f);
  EXPECT_FLOAT_EQ(v.HUToRaw(-979.5f), 10.25f);
}

TEST(TI_VolData, ReadsByIntegerAndPhysicalCoordinates) {
  // With x and y below 10, each voxel has its own value whose decimal digits are z, y and x, so a
  // read at the wrong place also tells which axis went wrong.
  std::unique_ptr<TI_VolData> v(MakeVolume(ObliqueBox(6, 5, 4), [](int x, int y, int z) { return x + 10 * y + 100 * z; }));
  int value = -1;
  // Coordinates are cut toward zero, so -0.5 still falls in voxel 0. The accepted range on an axis
  // is therefore open at -1 and at the voxel count: -1.0 and 6.0 are refused below, while 5.99
  // reads column 5.
  EXPECT_TRUE(v->GetValueAtIntCoords(&value, TI_3Vec(-0.5f, 0.0f, 0.0f, 0.0f)));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(v->GetValueAtIntCoords(&value, TI_3Vec(5.99f, 4.5f, 3.2f, 0.0f)));
  EXPECT_EQ(value, 5 + 40 + 300);
  // One point just past the end of each axis, one at -1, then NaN and 1e30. The last two have no
  // int value, and converting them before the range check would be undefined behaviour.
  for (TI_3Vec p : {TI_3Vec(6.0f, 0.0f, 0.0f, 0.0f), TI_3Vec(0.0f, 5.0f, 0.0f, 0.0f), TI_3Vec(0.0f, 0.0f, 4.0f, 0.0f),
                    TI_3Vec(-1.0f, 0.0f, 0.0f, 0.0f), TI_3Vec(NAN, 0.0f, 0.0f, 0.0f), TI_3Vec(0.0f, 1e30f, 0.0f, 0.0f)})
    EXPECT_FALSE(v->GetValueAtIntCoords(&value, p)) << p.x << " " << p.y << " " << p.z;

  // The physical centre of every voxel reads that voxel.
  const TI_Mat g = v->GetBox()->GetIntToPhysTrans();
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        // Voxel centres lie half a voxel from every face, so the rounding of the trip to physical
        // space and back cannot move a sample into a neighbour.
        TI_3Vec p(x + 0.5f, y + 0.5f, z + 0.5f, 0.0f);
        p *= g;
        ASSERT_TRUE(v->GetValueAtPhysCoords(&value, p));
        EXPECT_EQ(value, x + 10 * y + 100 * z);
      }
  // The volume ends at z = 4. Stopping at 4.2 keeps the point outside even after the rounding of
  // both transforms.
  TI_3Vec outside(0.5f, 0.5f, 4.2f, 0.0f);
  outside *= g;
  EXPECT_FALSE(v->GetValueAtPhysCoords(&value, outside));
}

TEST(TI_VolData, ThicknessIsAtLeastTheSliceSpacing) {
  TI_PhysBox pb(10.0f, 10.0f, 12.0f);
  TI_Box box(pb, 4, 4, 8);
  TI_VolData v(&box);
  // Twelve units over eight slices make a spacing of 1.5, which is both the initial thickness and
  // the lower limit: setting 0.5 reads back as 1.5, while 3.0 is kept.
  EXPECT_FLOAT_EQ(v.GetThickness(), 1.5f);
  v.SetThickness(0.5f);
  EXPECT_FLOAT_EQ(v.GetThickness(), 1.5f);
  v.SetThickness(3.0f);
  EXPECT_FLOAT_EQ(v.GetThickness(), 3.0f);
  v.Init();
  v.SetRescaleSlope(2.0f);
  v.SetRescaleIntercept(-5.0f);
  v.SetMinPixelValue(-7);
  v.SetMaxPixelValue(900);
  std::unique_ptr<TI_VolData> c(v.Clone());
  // The thickness of 3.0 set before Init does not reach the clone, which reports the slice spacing
  // again. The rescale and pixel limits, set after Init, do carry over.
  EXPECT_FLOAT_EQ(c->GetThickness(), 1.5f);
  EXPECT_EQ(c->GetRescaleSlope(), 2.0f);
  EXPECT_EQ(c->GetRescaleIntercept(), -5.0f);
  EXPECT_EQ(c->GetMinPixelValue(), -7);
  EXPECT_EQ(c->GetMaxPixelValue(), 900);
  // Equal pointers, not merely equal voxels: the clone shares the source's slices, so a write
  // through one volume shows in the other.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(c->GetSlices()[k], v.GetSlices()[k]);
  EXPECT_EQ(c->GetLowRes(), nullptr);
  EXPECT_TRUE(*c->GetBox() == *v.GetBox());
}

TEST(TI_VolData, TransposedBoxAndTransform) {
  TI_Box box = ObliqueBox(6, 5, 4);
  TI_VolData v(&box);
  TI_Box* t = v.GetTransposedBox();
  EXPECT_EQ(t->GetX(), 5);
  EXPECT_EQ(t->GetY(), 6);
  EXPECT_EQ(t->GetZ(), 4);
  // Transposing swaps the x and y edge ends along with the counts. The old y end (-20, 5, 27)
  // becomes corner 1 and the old x end (10, 5, 3) becomes corner 2, while origin and z edge stay.
  ExpectVec(t->GetVecs()[1], -20.0f, 5.0f, 27.0f, kVecTol);
  ExpectVec(t->GetVecs()[2], 10.0f, 5.0f, 3.0f, kVecTol);
  v.Translate(1.0f, 2.0f, 3.0f);
  ExpectVec(v.GetBox()->GetVecs()[0], -19.0f, 7.0f, 6.0f, kVecTol);
  // Translate moves the volume's own box only; the transposed box still has the origin from before
  // the move. Code that needs a current position has to take it from GetBox.
  ExpectVec(v.GetTransposedBox()->GetVecs()[0], -20.0f, 5.0f, 3.0f, kVecTol);
  EXPECT_EQ(v.GetBox()->GetX(), 6);
}

TEST(TI_VolData, TransposedSlicesHoldColumnsAsLines) {
  TI_Box box(3, 2, 2);
  std::unique_ptr<TI_VolData> v(MakeVolume(box, [](int x, int y, int z) { return 1 + x + 3 * y + 6 * z; }));
  int16_t** t = v->GetTransposedSlices();
  for (int z = 0; z < 2; ++z) {
    // Each transposed slice starts on a 32-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t[z]) % 32, 0u);
    // A transposed line holds one source column and is ny = 2 voxels long. Voxel (2, 0, 0), value
    // 3, is element 2 in the source slice and element 2 * 2 + 0 = 4 here.
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 2; ++y) EXPECT_EQ(t[z][x * 2 + y], Voxel(v.get(), x, y, z));
  }
  // Built once: a second call hands out the same slices.
  EXPECT_EQ(v->GetTransposedSlices()[1], t[1]);
}

TEST(TI_VolData, TransposesOnlyLoadedSlicesAndCatchesUpLater) {
  TI_Box box(5, 4, 3);
  TI_VolData v(&box);
  v.Init();
  std::vector<int16_t> s0(20), s2(20);
  // The second image is the negative of the first, so a slice transposed from the wrong source
  // differs everywhere but at element 0.
  for (int i = 0; i < 20; ++i) s0[i] = static_cast<int16_t>(i), s2[i] = static_cast<int16_t>(-i);
  v.SetSlice(0, s0.data());
  int16_t** t = v.GetTransposedSlices();
  const int16_t* notBuilt = t[1];
  EXPECT_EQ(notBuilt, t[2]);
  EXPECT_NE(t[0], notBuilt);
  // Column 3, row 2: element 14 among transposed lines of 4, element 13 among source lines of 5.
  EXPECT_EQ(t[0][3 * 4 + 2], s0[2 * 5 + 3]);
  v.SetSlice(2, s2.data());
  // The call itself does the catching up, so it has to be repeated after SetSlice. It builds slice
  // 2 and leaves slice 1, which has no image yet, at the shared pointer.
  t = v.GetTransposedSlices();
  EXPECT_NE(t[2], notBuilt);
  EXPECT_EQ(t[2][4 * 4 + 1], s2[1 * 5 + 4]);
  EXPECT_EQ(t[1], notBuilt);
}

TEST(TI_VolData, TransposingA512SliceMatchesTheVoxelsOnAnyThreadCount) {
  TI_Box box(512, 512, 6);
  std::mt19937 rng(7);
  // Keeping 16 random bits and subtracting 32768 covers the whole voxel range, negative extremes
  // included. The second volume continues the same random sequence, so its contents depend on this
  // one being built first.
  std::unique_ptr<TI_VolData> v(MakeVolume(box, [&](int, int, int) { return static_cast<int>(rng() & 0xffff) - 32768; }));
  // Neither 509 nor 37 is a multiple of 4, 8 or 16, so a transposition working in blocks also has
  // to get the leftover rows and columns right.
  TI_Box odd(509, 37, 6);
  std::unique_ptr<TI_VolData> w(MakeVolume(odd, [&](int, int, int) { return static_cast<int>(rng() & 0xffff) - 32768; }));
  for (TI_VolData* vol : {v.get(), w.get()}) {
    const int nx = vol->GetBox()->GetX(), ny = vol->GetBox()->GetY();
    // The clone is taken before either volume has been transposed, so each builds its own
    // transposed slices from the same source voxels. Cloning later could compare a result with
    // itself.
    std::unique_ptr<TI_VolData> single(vol->Clone());
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    int16_t** one = single->GetTransposedSlices();
    // The thread count is a global OpenMP setting. It is put back before the second transposition,
    // which must run with the full number, and for the tests that follow.
    omp_set_num_threads(threads);
    int16_t** all = vol->GetTransposedSlices();
    for (int z = 0; z < 6; ++z) {
      ASSERT_EQ(0, std::memcmp(one[z], all[z], static_cast<size_t>(nx) * ny * 2)) << "slice " << z;
      // One assertion per slice: a per-voxel assertion is too slow under the sanitizers.
      long mismatches = 0;
      std::string first;
      // The increment stands behind the && and so runs only for a differing voxel. It counts all
      // mismatches, while the coordinates are recorded for the first one alone.
      for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
          if (all[z][x * ny + y] != Voxel(vol, x, y, z) && mismatches++ == 0)
            first = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
      ASSERT_EQ(mismatches, 0) << "first at " << first;
    }
  }
}

TEST(TI_VolData, EveryThirdSliceOfTen) {
  TI_PhysBox pb(8.0f, 8.0f, 20.0f);
  TI_Box box(pb, 4, 4, 10);
  std::unique_ptr<TI_VolData> v(MakeVolume(box, [](int x, int y, int z) { return 100 * z + x + 4 * y; }));
  // The sparse volume points at the slices of v, so v must outlive it. Destruction in reverse
  // order of declaration takes care of that here.
  std::unique_ptr<TI_VolData> s(v->CreateZSparseVoldata(3));
  ASSERT_EQ(s->GetBox()->GetZ(), 3);
  EXPECT_EQ(s->GetBox()->GetX(), 4);
  // Three groups of three slices, each slice 2 units thick, reach to 18; the tenth slice fits no
  // group and is dropped.
  ExpectVec(s->GetBox()->GetVecs()[3], 0.0f, 0.0f, 18.0f, kVecTol);
  ExpectVec(s->GetBox()->GetVecs()[1], 8.0f, 0.0f, 0.0f, kVecTol);
  int16_t** t = v->GetTransposedSlices();
  int16_t** st = s->GetTransposedSlices();
  // The middle slice of each group stands for it: 3j + 1 for a step of 3.
  const int taken[3] = {1, 4, 7};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(s->GetSlices()[j], v->GetSlices()[taken[j]]);
    // The transposed slices are shared by pointer as well, not built a second time for the sparse
    // volume.
    EXPECT_EQ(st[j], t[taken[j]]);
  }
  // The sparse volume's slice j sits where the source's slice 3j + 1 is.
  int value = 0;
  // Sparse slice 1 has its centre at 1.5 * 6 = 9 units, which is 4.5 in source slices of 2 units
  // and so falls in slice 4. Column 1 and row 2 add 1 + 4 * 2, giving 409.
  TI_3Vec p(1.5f, 2.5f, 1.5f, 0.0f);
  p *= s->GetBox()->GetIntToPhysTrans();
  ASSERT_TRUE(v->GetValueAtPhysCoords(&value, p));
  EXPECT_EQ(value, 400 + 1 + 8);
  std::unique_ptr<TI_VolData> one(v->CreateZSparseVoldata(1));
  EXPECT_EQ(one->GetBox()->GetZ(), 10);
  EXPECT_EQ(one->GetSlices()[0], v->GetSlices()[0]);
  // A step of zero yields a null pointer instead of a volume.
  EXPECT_EQ(v->CreateZSparseVoldata(0), nullptr);
}

TEST(TI_VolData, LowResolutionMaximumOfTwoCubes) {
  TI_Box box = ObliqueBox(5, 5, 5);
  // The first block holds nothing but -32768, the one case in which the lower limit of the maximum
  // shows.
  std::unique_ptr<TI_VolData> v(MakeVolume(box, [](int x, int y, int z) {
    if (x < 2 && y < 2 && z < 2) return -32768;
    return x * 7 - y * 3 + z * 11 - 20;
  }));
  v->SetMinPixelValue(-32768);
  // The limit is deliberately not the true maximum: voxel (3, 0, 3) already holds 21 + 33 - 20 =
  // 34. Reading 30 from the reduced copy shows that the limits are taken over, not recomputed.
  v->SetMaxPixelValue(30);
  v->CreateLowRes(true, 2);
  TI_VolData* low = v->GetLowRes();
  ASSERT_NE(low, nullptr);
  // 5 / 2 leaves one voxel over on each axis, and that last layer enters no block.
  EXPECT_EQ(low->GetBox()->GetX(), 2);
  EXPECT_EQ(low->GetBox()->GetY(), 2);
  EXPECT_EQ(low->GetBox()->GetZ(), 2);
  EXPECT_EQ(low->GetMinPixelValue(), -32768);
  EXPECT_EQ(low->GetMaxPixelValue(), 30);
  EXPECT_EQ(low->GetRescaleSlope(), 1.0f);
  // It covers exactly the first 4 x 4 x 4 source voxels.
  const TI_Mat g = v->GetBox()->GetIntToPhysTrans();
  for (int k = 0; k < 4; ++k) {
    TI_3Vec corner(k == 1 ? 4.0f : 0.0f, k == 2 ? 4.0f : 0.0f, k == 3 ? 4.0f : 0.0f, 0.0f);
    corner *= g;
    ExpectVec(low->GetBox()->GetVecs()[k], corner.x, corner.y, corner.z, kVecTol);
  }
  // The maximum starts from the placeholder value -32640, so a block of darker voxels comes out as
  // -32640 rather than -32768.
  EXPECT_EQ(Voxel(low, 0, 0, 0), -32640);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        if (x + y + z == 0) continue;
        int m = -32768;
        for (int dz = 0; dz < 2; ++dz)
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) m = std::max<int>(m, Voxel(v.get(), 2 * x + dx, 2 * y + dy, 2 * z + dz));
        // For block (1, 0, 0) the largest voxel is (3, 0, 1): 21 - 0 + 11 - 20 = 12.
        EXPECT_EQ(Voxel(low, x, y, z), std::max(m, -32640));
      }
}

TEST(TI_VolData, LowResolutionAverageRoundsAndTruncates) {
  // One block per sum: (sum + 4) / 8 truncated toward zero, and (sum + 13) / 27.
  struct Case {
    int f;
    // Rounding is not symmetric about zero, because the added half is positive and the division
    // truncates. With factor 2, sum 12 gives 16 / 8 = 2 but -12 gives -8 / 8 = -1, and -13 gives
    // -9 / 8, also -1. With factor 3, 13 gives 26 / 27 = 0 and 14 gives 1.
    std::vector<int> sums, averages;
  } cases[] = {
      {2, {-3, 12, 3, 4, -12, -13, 32767 + 32767, -32768 * 2}, {0, 2, 0, 1, -1, -1, 8192, -8191}},
      {3, {13, 14, -40, -41, 100}, {0, 1, -1, -1, 4}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.sums.size());
    std::unique_ptr<TI_VolData> v(MakeVolume(TI_Box(c.f * n, c.f, c.f), [&](int x, int y, int z) {
      if (y != 0 || z != 0 || x % c.f > 1) return 0;
      // The block's sum split over its first two voxels so that each fits 16 bits.
      const int s = c.sums[x / c.f];
      // Subtracting the first half keeps the total exact for odd and negative sums: -13 splits
      // into -6 and -7. The extremes 65534 and -65536 become two voxels of 32767 and of -32768,
      // the ends of the 16-bit range.
      return x % c.f == 0 ? s / 2 : s - s / 2;
    }));
    v->CreateLowRes(false, c.f);
    TI_VolData* low = v->GetLowRes();
    ASSERT_NE(low, nullptr);
    for (int k = 0; k < n; ++k) EXPECT_EQ(Voxel(low, k, 0, 0), c.averages[k]) << "factor " << c.f << " sum " << c.sums[k];
  }

  // Factor 3 against the block rule on random voxels; a new copy replaces the old one.
  std::mt19937 rng(3);
  // Sides of 7, 8 and 6 leave remainders of 1, 2 and 0 for factor 3, and all give two blocks.
  std::unique_ptr<TI_VolData> r(MakeVolume(TI_Box(7, 8, 6), [&](int, int, int) { return static_cast<int>(rng() % 2001) - 1000; }));
  for (bool maximum : {false, true}) {
    r->CreateLowRes(maximum, 3);
    // Fetched anew after each CreateLowRes, since the pointer from the previous round belongs to
    // the copy just replaced.
    TI_VolData* l = r->GetLowRes();
    ASSERT_EQ(l->GetBox()->GetX(), 2);
    ASSERT_EQ(l->GetBox()->GetY(), 2);
    ASSERT_EQ(l->GetBox()->GetZ(), 2);
    for (int z = 0; z < 2; ++z)
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
          int sum = 0, m = -32640;
          for (int dz = 0; dz < 3; ++dz)
            for (int dy = 0; dy < 3; ++dy)
              for (int dx = 0; dx < 3; ++dx) {
                const int s = Voxel(r.get(), 3 * x + dx, 3 * y + dy, 3 * z + dz);
                sum += s;
                m = std::max(m, s);
              }
          EXPECT_EQ(Voxel(l, x, y, z), maximum ? m : (sum + 13) / 27) << x << y << z;
        }
  }
}

TEST(TI_VolData, DoubleResolutionInterpolatesWithFloorMeans) {
  TI_Box box = ObliqueBox(3, 2, 2);
  std::unique_ptr<TI_VolData> v(MakeVolume(box, [](int x, int y, int z) {
    // Mixed signs and odd sums make floor and truncation differ: 3 and -4 have the mean -0.5,
    // which must become -1 and not 0.
    static const int values[12] = {0, 3, -4, 10, 1, 7, -9, 2, 5, 100, -100, 1};
    return values[x + 3 * y + 6 * z];
  }));
  std::unique_ptr<TI_VolData> d(v->CreateDoubleRes());
  EXPECT_EQ(d->GetBox()->GetX(), 6);
  EXPECT_EQ(d->GetBox()->GetY(), 4);
  EXPECT_EQ(d->GetBox()->GetZ(), 4);
  for (int k = 0; k < 4; ++k) {
    const TI_3Vec a = d->GetBox()->GetVecs()[k], b = v->GetBox()->GetVecs()[k];
    ExpectVec(a, b.x, b.y, b.z, kVecTol);
  }
  auto fl = [](int a, int b) { return static_cast<int>(std::floor((a + b) / 2.0)); };
  // Rows of even slices from the source rows.
  auto row = [&](int y, int z, int x) -> int {
    // Even columns repeat a source voxel and odd ones take the mean with its right neighbour.
    // Column 5 has no right neighbour and repeats source column 2, as column 4 does.
    const int sx = x / 2;
    if (x == 5 || x == 4) return Voxel(v.get(), 2, y, z);
    return x % 2 == 0 ? Voxel(v.get(), sx, y, z) : fl(Voxel(v.get(), sx, y, z), Voxel(v.get(), sx + 1, y, z));
  };
  auto even = [&](int x, int y, int z) -> int {
    if (y % 2 == 0) return row(y / 2, z, x);
    if (y == 3) return row(1, z, x);
    // Each axis rounds down on its own, x first, then y, then z, and the order shows in the
    // result. At (3, 1, 2) the row means of 2, 5 and of -100, 1 are 3 and -50, whose mean becomes
    // -24; one mean over all four voxels would be -23.
    return fl(row(0, z, x), row(1, z, x));
  };
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        int expected;
        // Depth follows the same rule as rows and columns: even slices come straight from a source
        // slice, slice 3 repeats the last one, and slice 1 is the mean of its two finished
        // neighbours.
        if (z % 2 == 0)
          expected = even(x, y, z / 2);
        else if (z == 3)
          expected = even(x, y, 1);
        else
          expected = fl(even(x, y, 0), even(x, y, 1));
        EXPECT_EQ(Voxel(d.get(), x, y, z), expected) << x << "," << y << "," << z;
      }
}

TEST(TI_VolData, WritesValuesThroughMasksCubesAndClears) {
  TI_Box box(40, 6, 5);
  std::unique_ptr<TI_VolData> v(MakeVolume(box, [](int, int, int) { return 0; }));
  v->ClearData(-5);
  EXPECT_EQ(Voxel(v.get(), 39, 5, 4), -5);
  TI_BitVol mask(40, 6, 5);
  mask.SetLineOn(30, 2, 1, 35);
  mask.SetBitOn(0, 0, 0);
  mask.SetBitOn(39, 5, 4);
  v->SetValue(&mask, 77);
  int count = 0;
  for (int z = 0; z < 5; ++z)
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool set = mask.GetBit(x, y, z);
        EXPECT_EQ(Voxel(v.get(), x, y, z), set ? 77 : -5);
        count += set;
      }
  // The line from 30 to 35 includes both ends and so sets 6 bits; the two single bits make 8.
  EXPECT_EQ(count, 8);
  // Writes the value 9 into a cube of edge 3 centred on (10, 3, 2), so one voxel to either side on
  // each axis.
  v->WriteValue(10, 3, 2, 9, 3);
  for (int z = 0; z < 5; ++z)
    for (int y = 0; y < 6; ++y)
      for (int x = 5; x < 15; ++x) {
        const bool in = x >= 9 && x <= 11 && y >= 2 && y <= 4 && z >= 1 && z <= 3;
        EXPECT_EQ(Voxel(v.get(), x, y, z) == 9, in) << x << "," << y << "," << z;
      }
}

TEST(TI_VolData, SaveAndLoadRoundTrip) {
  TempDir dir;
  std::mt19937 rng(11);
  std::unique_ptr<TI_VolData> v(MakeVolume(ObliqueBox(7, 5, 3), [&](int, int, int) { return static_cast<int>(rng() & 0xffff) - 32768; }));
  // The z edge is 40 long over 3 slices, so 2.5 lies below the spacing of about 13.3 and is raised
  // to it. That is why the loaded thickness is compared with the getter and not with 2.5.
  v->SetThickness(2.5f);
  v->SetRescaleSlope(0.75f);
  v->SetRescaleIntercept(-1024.0f);
  v->SetMinPixelValue(-2000);
  v->SetMaxPixelValue(3000);
  const std::string path = dir.File("volume.raw");
  kxtest::CaptureDiagnostics();
  ASSERT_TRUE(v->Save(path.c_str()));
  kxtest::GetCapturedDiagnostics();
  // Ten bytes of magic, a record of 212 and 210 bytes of voxels make 432, so a change to the
  // record's layout shows up here.
  EXPECT_EQ(std::filesystem::file_size(path), 10u + 212u + 7u * 5u * 3u * 2u);
  {
    std::ifstream in(path, std::ios::binary);
    char magic[10];
    in.read(magic, 10);
    EXPECT_EQ(std::string(magic, 10), "TI_VolDat2");
  }

  TI_Box other(2, 2, 2);
  TI_VolData w(&other);
  w.Init();
  // Gives the volume a reduced copy that Load has to drop, since it would describe the old voxels.
  w.CreateLowRes(true, 2);
  kxtest::CaptureDiagnostics();
  ASSERT_TRUE(w.Load(path.c_str()));
  const std::string progress = kxtest::GetCapturedDiagnostics();
  EXPECT_NE(progress.find("2 / 3 \r"), std::string::npos);
  EXPECT_TRUE(*w.GetBox() == *v->GetBox());
  EXPECT_EQ(w.GetBox()->GetX(), 7);
  EXPECT_EQ(w.GetTransposedBox()->GetX(), 5);
  EXPECT_TRUE(*w.GetTransposedBox() == *v->GetTransposedBox());
  EXPECT_EQ(w.GetThickness(), v->GetThickness());
  EXPECT_EQ(w.GetRescaleSlope(), 0.75f);
  EXPECT_EQ(w.GetRescaleIntercept(), -1024.0f);
  EXPECT_EQ(w.GetMinPixelValue(), -2000);
  EXPECT_EQ(w.GetMaxPixelValue(), 3000);
  EXPECT_EQ(w.GetLowRes(), nullptr);
  EXPECT_TRUE(w.IsLoaded());
  for (int z = 0; z < 3; ++z) ASSERT_EQ(0, std::memcmp(w.GetSlices()[z], v->GetSlices()[z], 7 * 5 * 2));
  // The loaded volume owns its slices: its own derived copies work on them.
  w.CreateLowRes(false, 2);
  EXPECT_NE(w.GetLowRes(), nullptr);
}

TEST(TI_VolData, LoadRefusesBadFilesWithAMessage) {
  TempDir dir;
  std::unique_ptr<TI_VolData> v(MakeVolume(TI_Box(4, 4, 3), [](int x, int, int) { return x; }));
  const std::string good = dir.File("good.raw");
  kxtest::CaptureDiagnostics();
  ASSERT_TRUE(v->Save(good.c_str()));
  kxtest::GetCapturedDiagnostics();
  std::ifstream in(good, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  auto write = [&](const char* name, const std::string& content) {
    const std::string p = dir.File(name);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(p, std::ios::binary) << content;
    return p;
  };
  std::string wrongMagic = bytes;
  wrongMagic[0] = 'X';
  std::string badDims = bytes;
  // The magic takes 10 bytes, and nx sits at byte 76 of the record behind it. Setting its lowest
  // and highest byte turns 4 into 0xff0000ff on a little-endian machine, which is negative as a
  // signed int.
  badDims[10 + 76] = static_cast<char>(0xff);  // nx becomes negative
  badDims[10 + 79] = static_cast<char>(0xff);
  // The cut lengths decide which read fails: 8 bytes end inside the magic, 100 inside the record.
  // 222 + 32 + 10 holds the header, the whole of slice 0 (4 * 4 * 2 bytes) and part of slice 1,
  // hence the slice number in that message.
  struct Case {
    std::string path;
    const char* message;
  } cases[] = {
      {dir.File("missing.raw"), "error read opening file : "},
      {write("short.raw", bytes.substr(0, 8)), "error reading\n"},
      {write("magic.raw", wrongMagic), "Not a TI_VolData 9/5/11 file\n"},
      {write("record.raw", bytes.substr(0, 100)), "error reading\n"},
      {write("dims.raw", badDims), "error reading\n"},
      {write("slice.raw", bytes.substr(0, 222 + 32 + 10)), "error reading slice 1\n"},
  };
  for (const Case& c : cases) {
    TI_Box box(3, 3, 3);
    TI_VolData w(&box);
    w.Init();
    kxtest::CaptureDiagnostics();
    EXPECT_FALSE(w.Load(c.path.c_str())) << c.path;
    const std::string out = kxtest::GetCapturedDiagnostics();
    EXPECT_NE(out.find(c.message), std::string::npos) << c.path << ": " << out;
    // The failed volume holds nothing and loads again.
    EXPECT_EQ(w.GetBox()->GetZ(), 0);
    kxtest::CaptureDiagnostics();
    EXPECT_TRUE(w.Load(good.c_str()));
    kxtest::GetCapturedDiagnostics();
    EXPECT_EQ(Voxel(&w, 3, 2, 1), 3);
  }
  kxtest::CaptureDiagnostics();
  // Opening for writing does not create parent folders, so the open itself fails.
  EXPECT_FALSE(v->Save(dir.File("no/such/folder/x.raw").c_str()));
  EXPECT_NE(kxtest::GetCapturedDiagnostics().find("error write opening file : "), std::string::npos);
}

TEST(TI_VolData, GradualSphereAndCylinderPhantoms) {
  TI_PhysBox pb(40.0f, 40.0f, 20.0f);
  TI_Box box(pb, 20, 20, 10);
  std::unique_ptr<TI_VolData> v(MakeVolume(box, [](int, int, int) { return -1; }));
  v->GenerateGradualSphere(TI_3Vec(20.0f, 20.0f, 10.0f, 0.0f), 9.0f, 1000.0f, 100.0f);
  for (int z = 0; z < 10; ++z)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        // Voxels are 2 units wide, so these are the offsets of the voxel centre from the sphere's
        // centre in physical units.
        const float px = 2.0f * x + 1.0f - 20.0f, py = 2.0f * y + 1.0f - 20.0f, pz = 2.0f * z + 1.0f - 10.0f;
        const float d = std::sqrt(px * px + py * py + pz * pz);
        // The band around 81, the squared radius, leaves room for rounding at the surface. Inside,
        // the tolerance of 1.01 allows for the cut to a whole number; outside, the voxel must keep
        // its old -1.
        if (d * d < 80.9f) {
          EXPECT_NEAR(Voxel(v.get(), x, y, z), 1000.0f - 100.0f * d, 1.01f) << x << "," << y << "," << z;
        } else if (d * d > 81.1f) {
          EXPECT_EQ(Voxel(v.get(), x, y, z), -1);
        }
      }

  // A cylinder about the line x = 10.5, y = 10.5 (integer coordinates) along z.
  std::unique_ptr<TI_VolData> c(MakeVolume(TI_Box(30, 21, 4), [](int, int, int) { return 0; }));
  TI_3Vec a(10.5f, 10.5f, 0.0f, 0.0f), dir(0.0f, 0.0f, 1.0f, 0.0f);
  c->GenerateVirtualCylinder(a, dir, 4.0f, 50);
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 30; ++x) {
        const float dy = y + 0.5f - 10.5f;
        const float h = 16.0f - dy * dy;
        if (std::fabs(h) < 0.01f) continue;  // tangent rows: one touching voxel or none
        bool in = false;
        if (h > 0.0f) {
          // Half the chord that the circle cuts from this row. For y = 10, s is 4 and the filled
          // voxels run from int(6.999) = 6 to int(14.001) = 14. With 0.5 in place of 0.499 the
          // lower end would be 7, although the centre of voxel 6, at 6.5, lies exactly on the
          // surface.
          const float s = std::sqrt(h);
          in = x >= static_cast<int>(10.5f - s + 0.499f) && x <= static_cast<int>(10.5f + s - 0.499f);
        }
        EXPECT_EQ(Voxel(c.get(), x, y, z), in ? 50 : 0) << x << "," << y << "," << z;
      }
  // A line along the axis direction is never filled.
  TI_3Vec along(1.0f, 0.0f, 0.0f, 0.0f);
  // Removes the first cylinder, which would otherwise be counted as voxels filled by the second
  // call.
  c->ClearData(0);
  c->GenerateVirtualCylinder(a, along, 4.0f, 50);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 30; ++x) EXPECT_EQ(Voxel(c.get(), x, y, 0), 0);

  std::unique_ptr<TI_VolData> n(MakeVolume(TI_Box(32, 32, 8), [](int, int, int) { return 0; }));
  TI_3Vec na(16.0f, 16.0f, 0.0f, 0.0f);
  n->GenerateNoisyVirtualCylinder(na, dir, 6.0f);
  double inside = 0, outside = 0;
  int ni = 0, no = 0;
  for (int z = 0; z < 8; ++z)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const float dx = x + 0.5f - 16.0f, dy = y + 0.5f - 16.0f;
        const float r2 = dx * dx + dy * dy;
        // The radius is 6, so voxels between 5 and 7 from the axis count toward neither mean and
        // the edge cannot blur them. Single voxels are noisy; only the means, near 400 inside and
        // 100 outside, are checked.
        if (r2 < 25.0f) inside += Voxel(n.get(), x, y, z), ++ni;
        if (r2 > 49.0f) outside += Voxel(n.get(), x, y, z), ++no;
      }
  EXPECT_NEAR(inside / ni, 400.0, 30.0);
  EXPECT_NEAR(outside / no, 100.0, 15.0);
}
