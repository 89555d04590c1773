// Per-line clipping bounds of a voxel box: rebuilding from the clipping objects only when
// their stamps change, deriving the transposed table, the objects' own narrowing, the
// interrupt of a sphere computation (also from a background pass) and the lifetime of
// the tables.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_ClippingBoundsManager.h>
#include <rastercore/TI_ClippingObject.h>
#include <rastercore/TI_Multithread.h>
#include <testsupport/Diagnostics.h>

namespace {

// A plane that counts how often it is asked for bounds.
class CountingPlane : public TI_ClippingPlane {
public:
  // Counts the call, then hands over to the real plane, so the table comes out as with a plain
  // TI_ClippingPlane. The running count tells a rebuild from a cached table or one derived from
  // the other orientation.
  bool UpdateClippingBounds(TI_ClippingBoundsManager* m) override {
    ++calls;
    return TI_ClippingPlane::UpdateClippingBounds(m);
  }
  int calls = 0;
};

// Both ends are inclusive: (0, 9) holds ten columns. A range with last < first is empty, and since
// many pairs can say so, several tests compare the two ends instead of expecting a fixed pair.
struct Range {
  int first, last;
  bool operator==(const Range& o) const { return first == o.first && last == o.last; }
};

std::ostream& operator<<(std::ostream& os, const Range& r) { return os << "(" << r.first << ", " << r.last << ")"; }

Range At(const short* t, int ny, int y, int z) { return {t[2 * (z * ny + y)], t[2 * (z * ny + y) + 1]}; }

// What f reports through the diagnostics hook.
template <class F>
std::string Printed(F f) {
  kxtest::CaptureDiagnostics();
  f();
  return kxtest::GetCapturedDiagnostics();
}

// A bounds manager with a clipping-object manager.
class Bounds : public testing::Test {
protected:
  void SetUp() override { bm.SetClippingObjectManager(&objects); }
  // Keeps the points with p.x * x + p.y * y + p.z * z + p.w <= 0, so (1, 0, 0, -10) means x <= 10.
  // The plane is activated after it was added, because a change of activity moves the manager's
  // stamp only once the plane has a manager to report to.
  std::shared_ptr<CountingPlane> AddPlane(TI_3Vec p) {
    auto plane = std::make_shared<CountingPlane>();
    plane->SetPlane(p);
    objects.AddClippingObject(plane);
    plane->SetActive(true);
    return plane;
  }

  // Declared before bm and therefore destroyed after it, so the pointer given out in SetUp
  // outlives its user. false leaves out the default sphere and plane.
  TI_ClippingObjectManager objects{false};
  TI_ClippingBoundsManager bm;
};

// The current x range of every current line, read off a table of the other orientation:
// line j of slice z holds the source lines whose range reaches j.
std::vector<Range> TransposeByDefinition(const short* other, int otherLines, int lines, int z) {
  std::vector<Range> out(lines, Range{0, -1});
  for (int j = 0; j < lines; ++j) {
    int lo = -1, hi = -1;
    // Takes the first and the last source line that reaches j, so a gap between them would be
    // covered too. With source ranges (0, 3), (0, 1) and (0, -1), j = 1 gives (0, 1), j = 2 gives
    // (0, 0) and j = 4 stays at (0, -1).
    for (int i = 0; i < otherLines; ++i) {
      const Range r = At(other, otherLines, i, z);
      if (r.first <= j && j <= r.last) {
        if (lo < 0) lo = i;
        hi = i;
      }
    }
    if (lo >= 0) out[j] = Range{lo, hi};
  }
  return out;
}

}  // namespace

TEST_F(Bounds, NothingWithoutClippingState) {
  std::unique_ptr<TI_ClippingBoundsManager> lone;
  EXPECT_NE(Printed([&] { lone = std::make_unique<TI_ClippingBoundsManager>(); }).find("4: this = "), std::string::npos);
  lone->SetBox(TI_Box(8, 8, 8));
  short* t = reinterpret_cast<short*>(1);
  EXPECT_EQ(Printed([&] { t = lone->GetCBounds(true); }), "");
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(lone->GetCBounds(false), nullptr);
  bm.SetBox(TI_Box(8, 8, 8));
  EXPECT_EQ(objects.GetID(), 0u);
  EXPECT_EQ(Printed([&] { t = bm.GetCBounds(true); }), "") << "nothing is computed";
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(bm.GetCBounds(false), nullptr);
}

TEST_F(Bounds, InactiveObjectsLeaveTheTableEmptyAndAskAgain) {
  bm.SetBox(TI_Box(8, 8, 8));
  auto plane = AddPlane(TI_3Vec(1, 0, 0, -3));
  // Switching on and off again leaves a stamp other than 0, so the request does start a
  // computation, which then finds no active object.
  plane->SetActive(false);
  ASSERT_NE(objects.GetID(), 0u);
  for (int i = 0; i < 2; ++i) {
    short* t = reinterpret_cast<short*>(1);
    const std::string out = Printed([&] { t = bm.GetCBounds(true); });
    EXPECT_EQ(t, nullptr);
    EXPECT_NE(out.find("1 this = "), std::string::npos);
    EXPECT_NE(out.find("end of TI_ClippingBoundsManager::CalcCBounds\n"), std::string::npos);
  }
  EXPECT_EQ(plane->calls, 0);
}

TEST_F(Bounds, PlaneKeepsTheLowColumns) {
  bm.SetBox(TI_Box(32, 4, 2));
  // Voxel centres decide: column 9 has its centre at 9.5 and is kept, column 10 at 10.5 is not.
  auto plane = AddPlane(TI_3Vec(1, 0, 0, -10));
  short* t = bm.GetCBounds(true);
  ASSERT_NE(t, nullptr);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 4; ++y) EXPECT_EQ(At(t, 4, y, z), (Range{0, 9})) << y << "," << z;
  // The table is current until a stamp moves.
  short* again = nullptr;
  EXPECT_EQ(Printed([&] { again = bm.GetCBounds(true); }), "");
  EXPECT_EQ(again, t);
  EXPECT_EQ(plane->calls, 1);
  // SetPlane leaves the plane's stamp alone, so without Invalidate the old table would still count
  // as current. Column 19 has its centre at 19.5, below 20.2, and column 20 at 20.5, hence (20,
  // 31).
  plane->SetPlane(TI_3Vec(-1, 0, 0, 20.2f));  // x >= 20.2
  plane->Invalidate();
  t = bm.GetCBounds(true);
  EXPECT_EQ(plane->calls, 2);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 4; ++y) EXPECT_EQ(At(t, 4, y, z), (Range{20, 31}));
  // A zoom-pan change alone rebuilds too.
  objects.SetZoomPanID(3);
  bm.GetCBounds(true);
  EXPECT_EQ(plane->calls, 3);
}

TEST_F(Bounds, PlaneAlongTheLinesRemovesWholeLines) {
  bm.SetBox(TI_Box(32, 4, 2));
  AddPlane(TI_3Vec(0, 1, 0, -2));
  short* t = bm.GetCBounds(true);
  ASSERT_NE(t, nullptr);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 4; ++y) {
      const Range r = At(t, 4, y, z);
      if (y < 2)
        EXPECT_EQ(r, (Range{0, 31}));
      else
        EXPECT_LT(r.last, r.first) << y;
    }
}

TEST_F(Bounds, FarPlanesClampInsteadOfOverflowing) {
  struct Case {
    TI_3Vec plane;
    bool full;
  } cases[] = {
      {TI_3Vec(1, 0, 0, 1e6f), false},    // x <= -1e6
      {TI_3Vec(1, 0, 0, -1e6f), true},    // x <= 1e6
      {TI_3Vec(-1, 0, 0, 1e6f), false},   // x >= 1e6
      {TI_3Vec(-1, 0, 0, -1e6f), true},   // x >= -1e6
  };
  for (const Case& c : cases) {
    TI_Box box(16, 3, 2);
    std::vector<short> table(2 * 3 * 2);
    // ClipCBoundsByPlane narrows the ranges it is given, so the table has to start with all 3 * 2
    // lines whole, from 0 to 15.
    for (int i = 0; i < 6; ++i) table[2 * i] = 0, table[2 * i + 1] = 15;
    TI_ClippingBoundsManager::ClipCBoundsByPlane(box, c.plane, table.data());
    for (int i = 0; i < 6; ++i) {
      const Range r{table[2 * i], table[2 * i + 1]};
      if (c.full)
        EXPECT_EQ(r, (Range{0, 15}));
      else
        EXPECT_TRUE(r.last < r.first) << r;
      // A crossing at 1e6 does not fit a short, which ends at 32767, so the entries have to be
      // limited before they are stored; the test accepts magnitudes up to 22222.
      EXPECT_TRUE(std::abs(r.first) <= 22222 && std::abs(r.last) <= 22222) << r;
    }
  }
}

TEST_F(Bounds, SlabKeepsItsThicknessAroundThePlane) {
  bm.SetBox(TI_Box(32, 3, 2));
  auto slab = std::make_shared<TI_ClippingSlab>();
  // Dividing by the length 2 gives (1, 0, 0, -10). Thickness 4 reaches 2 to either side, from 8 to
  // 12, and the centres inside are 8.5 to 11.5, columns 8 to 11.
  slab->SetPlane(TI_3Vec(2, 0, 0, -20));  // x = 10, normalised
  slab->SetThickness(4.0f);
  objects.AddClippingObject(slab);
  slab->SetActive(true);
  // Slabs stay in physical space whatever the view's matrix.
  TI_Mat shift;
  // m12 is the shift along x. Were it applied to the slab, the physical plane would sit at 10 - 7
  // = 3 and the columns would be 1 to 4.
  shift.m12 = 7.0f;
  objects.SetPhysicalToVirtual(shift);
  short* t = bm.GetCBounds(true);
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ((Range{t[2 * i], t[2 * i + 1]}), (Range{8, 11}));
}

TEST_F(Bounds, ScreenAnchoredPlaneFollowsTheView) {
  bm.SetBox(TI_Box(32, 3, 2));
  auto plane = AddPlane(TI_3Vec(1, 0, 0, -10));  // virtual x <= 10
  TI_Mat shift;
  shift.m12 = 5.0f;  // virtual = physical + 5
  objects.SetPhysicalToVirtual(shift);
  short* t = bm.GetCBounds(true);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ((Range{t[0], t[1]}), (Range{0, 4}));
}

TEST_F(Bounds, SphereBoundsOnAnObliqueBox) {
  const float pts[4][3] = {{-5, 2, 1}, {30, 4, 0}, {-4, 40, 3}, {-5, 3, 26}};
  TI_PhysBox pb(pts);
  TI_Box box(pb, 70, 38, 25);
  bm.SetBox(box);
  auto sphere = std::make_shared<TI_ClippingSphere>();
  const TI_3Vec centre(12, 20, 14, 0);
  sphere->SetCenter(centre);
  sphere->SetRadius(11.0f);
  objects.AddClippingObject(sphere);
  sphere->SetActive(true);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  std::vector<short> one;
  {
    short* t = bm.GetCBounds(true);
    ASSERT_NE(t, nullptr);
    one.assign(t, t + 2 * 38 * 25);
  }
  omp_set_num_threads(threads);
  // Without this the table would still be current and the comparison would set the single-thread
  // result against itself.
  sphere->Invalidate();
  short* t = bm.GetCBounds(true);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(0, std::memcmp(one.data(), t, one.size() * sizeof(short))) << "same bounds on every thread count";
  const TI_Mat g = box.GetIntToPhysTrans();
  int emptyLines = 0;
  for (int z = 0; z < 25; ++z)
    for (int y = 0; y < 38; ++y) {
      const Range r = At(t, 38, y, z);
      emptyLines += r.last < r.first;
      for (int x = 0; x < 70; ++x) {
        TI_3Vec c(x + 0.5f, y + 0.5f, z + 0.5f, 0);
        c *= g;
        const float d = TI_Abs(c - centre);
        const bool in = r.first <= x && x <= r.last;
        // Half a unit on either side of radius 11 is left unchecked, since a voxel that close to
        // the surface may fall either way by rounding.
        if (d < 10.5f) {
          EXPECT_TRUE(in) << x << "," << y << "," << z;
        }
        if (d > 11.5f) {
          EXPECT_FALSE(in) << x << "," << y << "," << z;
        }
      }
    }
  EXPECT_GT(emptyLines, 0) << "lines the ball does not reach are emptied";

  // A ball holding the whole box keeps every line whole.
  sphere->SetRadius(500.0f);
  t = bm.GetCBounds(true);
  for (int i = 0; i < 38 * 25; ++i) ASSERT_EQ((Range{t[2 * i], t[2 * i + 1]}), (Range{0, 69}));
}

TEST_F(Bounds, OrientationSwitchDerivesTheTransposedTable) {
  const int nx = 24, ny = 18, nz = 5;
  bm.SetBox(TI_Box(nx, ny, nz));
  auto plane = AddPlane(TI_3Vec(1, 1, 0.2f, -24));
  auto sphere = std::make_shared<TI_ClippingSphere>();
  // From z = -3 the ball reaches up to z = 3. Slice 2 has its centre at 2.5 and is still cut,
  // slice 3 at 3.5 is missed, so the last two of the five slices must come out empty.
  sphere->SetCenter(TI_3Vec(10, 9, -3, 0));
  sphere->SetRadius(6.0f);
  objects.AddClippingObject(sphere);
  sphere->SetActive(true);
  short* normal = bm.GetCBounds(true);
  ASSERT_NE(normal, nullptr);
  std::vector<short> kept(normal, normal + 2 * ny * nz);
  bm.SetTransposed(true);
  EXPECT_EQ(bm.GetBox().GetX(), ny);
  EXPECT_EQ(bm.GetBox().GetY(), nx);
  short* t = nullptr;
  const std::string out = Printed([&] { t = bm.GetCBounds(true); });
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(plane->calls, 1) << "no object was asked again";
  EXPECT_NE(out.find("begin TransposeCBounds("), std::string::npos);
  EXPECT_NE(out.find("done TransposeCBounds("), std::string::npos);
  bool sawEmptySlice = false;
  for (int z = 0; z < nz; ++z) {
    const std::vector<Range> expected = TransposeByDefinition(kept.data(), ny, nx, z);
    bool empty = true;
    for (int j = 0; j < nx; ++j) {
      // Compared as exact pairs: a line that nothing reaches has to hold (0, -1) here, not just
      // some empty range.
      EXPECT_EQ(At(t, nx, j, z), expected[j]) << j << "," << z;
      empty = empty && expected[j].last < 0;
    }
    sawEmptySlice = sawEmptySlice || empty;
  }
  EXPECT_TRUE(sawEmptySlice) << "the ball misses the upper slices";
  // Switching back finds the normal table still current.
  bm.SetTransposed(false);
  EXPECT_EQ(bm.GetCBounds(true), normal);
  EXPECT_EQ(plane->calls, 1);
}

TEST_F(Bounds, SaveMemoryModeFreesTheTableSwitchedTo) {
  bm.SetBox(TI_Box(16, 8, 3));
  auto plane = AddPlane(TI_3Vec(1, 0, 0, -5));
  bm.GetCBounds(true);
  bm.SetTransposed(true);
  ASSERT_NE(bm.GetCBounds(true), nullptr);
  // Both tables exist by now, so the null below can only come from the freeing that the memory
  // mode adds to the switch.
  bm.SetSaveMemoryMode(true);
  EXPECT_NE(Printed([&] { bm.SetTransposed(false); }).find("3: this = "), std::string::npos);
  EXPECT_EQ(bm.GetCBounds(false), nullptr);
  // Derived again from the transposed table, whose stamp still matches.
  short* t = nullptr;
  EXPECT_NE(Printed([&] { t = bm.GetCBounds(true); }).find("begin TransposeCBounds("), std::string::npos);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(plane->calls, 1);
  EXPECT_EQ((Range{t[0], t[1]}), (Range{0, 4}));
  bm.SetTransposed(false);  // no real switch: nothing freed
  EXPECT_EQ(bm.GetCBounds(false), t);
  // After a change the switched-to table is rebuilt.
  bm.SetTransposed(true);
  plane->Invalidate();
  ASSERT_NE(bm.GetCBounds(true), nullptr);
  EXPECT_EQ(plane->calls, 2);
}

TEST_F(Bounds, ANewBoxDropsTheTablesOfTheOldOne) {
  bm.SetBox(TI_Box(32, 4, 2));
  auto plane = AddPlane(TI_3Vec(1, 0, 0, -10));
  ASSERT_NE(bm.GetCBounds(true), nullptr);
  bm.SetTransposed(true);
  ASSERT_NE(bm.GetCBounds(true), nullptr);
  bm.SetTransposed(false);
  // Same box again: the tables stay.
  short* before = bm.GetCBounds(false);
  bm.SetBox(TI_Box(32, 4, 2));
  EXPECT_EQ(bm.GetCBounds(false), before);
  // A larger box: nothing of the old tables is handed out, in either orientation.
  bm.SetBox(TI_Box(64, 40, 6));
  EXPECT_EQ(bm.GetCBounds(false), nullptr);
  bm.SetTransposed(true);
  EXPECT_EQ(bm.GetCBounds(false), nullptr);
  // No table of the new box exists in either orientation, so this one is built straight from the
  // plane, its second call in all.
  short* t = bm.GetCBounds(true);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(plane->calls, 2);
  for (int i = 0; i < 64 * 6; ++i) {
    const Range r{t[2 * i], t[2 * i + 1]};
    // Transposed: lines run along y; only the lines x <= 9 survive.
    if (i % 64 <= 9)
      EXPECT_EQ(r, (Range{0, 39})) << i;
    else
      EXPECT_LT(r.last, r.first) << i;
  }
}

TEST_F(Bounds, CopiesOwnTheirTables) {
  bm.SetBox(TI_Box(20, 6, 3));
  auto plane = AddPlane(TI_3Vec(1, 0, 0, -7));
  short* t = bm.GetCBounds(true);
  std::vector<short> expected(t, t + 2 * 6 * 3);
  // The copy needs memory of its own and takes the stamp along with the table, which is why its
  // first request with true asks no object.
  auto copy = std::make_unique<TI_ClippingBoundsManager>(bm);
  short* c = copy->GetCBounds(false);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, t);
  EXPECT_EQ(0, std::memcmp(c, expected.data(), expected.size() * sizeof(short)));
  // Still current for the copy: no rebuild.
  EXPECT_EQ(copy->GetCBounds(true), c);
  EXPECT_EQ(plane->calls, 1);
  copy.reset();
  EXPECT_EQ(0, std::memcmp(bm.GetCBounds(false), expected.data(), expected.size() * sizeof(short)));
  TI_ClippingBoundsManager assigned;
  assigned = bm;
  EXPECT_NE(assigned.GetCBounds(false), t);
  EXPECT_EQ(0, std::memcmp(assigned.GetCBounds(false), expected.data(), expected.size() * sizeof(short)));
  assigned = assigned;
  EXPECT_NE(assigned.GetCBounds(false), nullptr);
}

TEST_F(Bounds, AnInterruptDropsTheTableUntilItIsWithdrawn) {
  bm.SetBox(TI_Box(32, 32, 32));
  auto sphere = std::make_shared<TI_ClippingSphere>();
  sphere->SetCenter(TI_3Vec(16, 16, 16, 0));
  sphere->SetRadius(10.0f);
  objects.AddClippingObject(sphere);
  sphere->SetActive(true);
  TI_Multithread control;
  control.SetInterruptRequest(true);
  short* dropped = reinterpret_cast<short*>(1);
  EXPECT_NE(Printed([&] { dropped = bm.GetCBounds(true); }).find("2: this = "), std::string::npos);
  EXPECT_EQ(dropped, nullptr);
  EXPECT_EQ(bm.GetCBounds(true), nullptr) << "the stamp was not taken: the next request tries again";
  // A disabled handle does not listen.
  sphere->GetInterruptHandle()->Disable();
  EXPECT_NE(bm.GetCBounds(true), nullptr);
  sphere->GetInterruptHandle()->Enable();
  // The table computed while the handle was disabled is current; without a new stamp it would be
  // handed back and there would be no computation to interrupt.
  sphere->Invalidate();
  EXPECT_EQ(bm.GetCBounds(true), nullptr);
  control.SetInterruptRequest(false);
  short* t = bm.GetCBounds(true);
  ASSERT_NE(t, nullptr);
  // Index-space centre 15.5, half-chord sqrt(100 - 0.5): columns trunc(5.53) to trunc(25.47).
  EXPECT_EQ(At(t, 32, 16, 16), (Range{5, 25}));
}

namespace {

// Shared between the test thread and the background pass, hence the atomic flags. The pointers own
// nothing, so bm and the sphere have to live until the pass has ended.
struct BackgroundJob {
  TI_ClippingBoundsManager* bounds;
  TI_ClippingSphere* sphere;
  std::atomic<bool> started{false};
  std::atomic<bool> interrupted{false};
};

// The quick pass does nothing; the full pass rebuilds the bounds over and over (as new
// views would ask for them) until a rebuild comes back interrupted.
bool RebuildUntilInterrupted(void* data, int pass) {
  auto* job = static_cast<BackgroundJob*>(data);
  if (pass == 0) return true;
  job->started = true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
    // Switching between 50 and 60 moves the stamp each round; with a constant radius the cached
    // table would be returned and nothing would be left to interrupt.
    job->sphere->SetRadius(i % 2 ? 50.0f : 60.0f);
    if (!job->bounds->GetCBounds(true)) {
      job->interrupted = true;
      return false;
    }
  }
  return true;
}

}  // namespace

TEST_F(Bounds, BackgroundPassStopsAtTheInterrupt) {
  bm.SetBox(TI_Box(128, 128, 128));
  auto sphere = std::make_shared<TI_ClippingSphere>();
  sphere->SetCenter(TI_3Vec(64, 64, 64, 0));
  objects.AddClippingObject(sphere);
  sphere->SetActive(true);
  BackgroundJob job;
  job.bounds = &bm;
  job.sphere = sphere.get();
  TI_Multithread mt;
  mt.Calc(RebuildUntilInterrupted, &job);
  // The stop must not come before the full pass runs, or interrupted would stay false. Up to 30000
  // sleeps of 1 ms give it at least 30 seconds.
  for (int i = 0; i < 30000 && !job.started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(job.started);
  mt.StopBackgroundWait(1);
  EXPECT_TRUE(job.interrupted);
  EXPECT_EQ(bm.GetCBounds(false), nullptr) << "the interrupted table is dropped";
  mt.SetInterruptRequest(false);
  short* t = bm.GetCBounds(true);
  ASSERT_NE(t, nullptr);
  // Either radius may have been the last one set, so it is read back. Line (64, 64) passes the
  // index-space centre 63.5 at 0.5 in y and in z, which takes 0.25 + 0.25 = 0.5 off the square.
  // Radius 50 gives trunc(63.5 - 49.995) = 13, radius 60 gives trunc(63.5 - 59.996) = 3.
  const float r = *sphere->GetRadius();
  EXPECT_EQ(At(t, 128, 64, 64).first, static_cast<int>(63.5f - std::sqrt(r * r - 0.5f)));
}
