// Choosing a regular stack among a series' slices and the voxel box it spans, on
// constructed series and on the real geometry and pixels of a CT series read with DCMTK.
#include <dcmtk/dcmdata/dctk.h>
#include <testsupport/Diagnostics.h>
#include <gtest/gtest.h>

#include "ExpectVec.h"
#include <testsupport/ObliqueAngioPhantom.h>
#include <testsupport/Process.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_SlicePhysicalData.h>
#include <rastercore/TI_VolData.h>

namespace {

constexpr float kVecTol = 1e-3f;

// The spacings 0.7 and 0.8 and the sizes 64 and 48 differ on purpose in effect: code that swaps
// rows and columns gives a box of another size.
TI_SlicePhysicalData Slice(float px, float py, float pz, const float row[3], const float col[3], float thickness = 2.5f,
                           int columns = 64, int rows = 48) {
  TI_SlicePhysicalData r;
  r.position[0] = px;
  r.position[1] = py;
  r.position[2] = pz;
  for (int k = 0; k < 3; ++k) {
    r.rowDirection[k] = row[k];
    r.columnDirection[k] = col[k];
  }
  r.spacingAlongRow = 0.7f;
  r.spacingAlongColumn = 0.8f;
  r.columns = columns;
  r.rows = rows;
  r.sliceThickness = thickness;
  return r;
}

// With kRowX, kColY gives axial images whose normal (row x column) is +z; kColZ gives images in
// the x-z plane whose normal is +y.
const float kRowX[3] = {1, 0, 0}, kColY[3] = {0, 1, 0}, kColZ[3] = {0, 0, -1};

// Axial slices at the given heights.
std::vector<TI_SlicePhysicalData> Axial(const std::vector<float>& zs) {
  std::vector<TI_SlicePhysicalData> r;
  for (float z : zs) r.push_back(Slice(-30.0f, -20.0f, z, kRowX, kColY));
  return r;
}

// When ok is false, order is empty and box still holds the value BuildStack put there before the
// call.
struct Result {
  std::vector<int> order;
  TI_Box box;
  bool ok;
};

// Runs TI_CreateVolume and turns its raw outputs into a Result. The order pointer and the count
// start at values no valid call returns, so a failure has to write null and 0 itself to be
// recognised.
Result BuildStack(std::vector<TI_SlicePhysicalData>& r) {
  int16_t* order = reinterpret_cast<int16_t*>(1);
  int count = -1;
  Result res;
  TI_Box sentinel(3, 3, 3);
  res.box = sentinel;
  TI_CreateVolume(r.data(), static_cast<int>(r.size()), &order, &count, &res.box);
  res.ok = order != nullptr;
  if (order) {
    // The entries are indices into r, not slice numbers. The array comes from new[] and belongs to
    // the caller, so it is copied and then released.
    res.order.assign(order, order + count);
    delete[] order;
  } else {
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(res.box == sentinel) << "the box of a failed call is untouched";
  }
  return res;
}

// The positions of the chosen records along the stack, which runs one way or the other.
std::vector<float> Heights(const std::vector<TI_SlicePhysicalData>& r, const std::vector<int>& order, int axis) {
  std::vector<float> h;
  for (int i : order) h.push_back(r[i].position[axis]);
  return h;
}

// The first pair fixes the direction and each later pair must agree with it, so a stack may run
// either way but not turn round.
void ExpectMonotone(const std::vector<float>& h) {
  ASSERT_GE(h.size(), 2u);
  const bool up = h[1] > h[0];
  for (size_t i = 1; i < h.size(); ++i) EXPECT_EQ(h[i] > h[i - 1], up) << i;
}

}  // namespace

TEST(TI_SlicePhysicalData, RecordLayoutAndInitialisedTest) {
  TI_SlicePhysicalData r;
  EXPECT_FALSE(r.IsInit());
  EXPECT_EQ(r.columns, 0);
  EXPECT_EQ(r.position[2], 0.0f);
  r = Slice(1, 2, 3, kRowX, kColY);
  EXPECT_TRUE(r.IsInit());
  TI_SlicePhysicalData c;
  c = r;
  EXPECT_EQ(c.rows, 48);
  EXPECT_EQ(c.spacingAlongColumn, 0.8f);
  // Shortens the row direction to length 0.3 while it stays perpendicular to the column, which is
  // enough to make the record invalid.
  c.rowDirection[0] = 0.3f;
  EXPECT_FALSE(c.IsInit());
  // Restored so that the next check can fail only because of the zero row count.
  c.rowDirection[0] = 1.0f;
  c.rows = 0;
  EXPECT_FALSE(c.IsInit());
}

TEST(TI_CreateVolume, SixAxialSlicesInAnyOrder) {
  std::vector<TI_SlicePhysicalData> r = Axial({10.0f, 2.5f, 12.5f, 0.0f, 7.5f, 5.0f});
  const Result res = BuildStack(r);
  ASSERT_TRUE(res.ok);
  ASSERT_EQ(res.order.size(), 6u);
  const std::vector<float> h = Heights(r, res.order, 2);
  ExpectMonotone(h);
  // The sign follows the direction the stack came out in, so one set of expectations serves both.
  const float step = h[1] > h[0] ? 2.5f : -2.5f;
  for (size_t i = 0; i < h.size(); ++i) EXPECT_FLOAT_EQ(h[i], h[0] + step * i);

  // Image positions on voxel centres: the origin lies half a voxel before the first one
  // in every axis of the box, and the stack spans six spacings.
  const TI_Box& b = res.box;
  EXPECT_EQ(b.GetX(), 64);
  EXPECT_EQ(b.GetY(), 48);
  EXPECT_EQ(b.GetZ(), 6);
  // Half of 0.7 and half of 0.8 are taken off in the image plane, and half a step along the stack:
  // a run starting at 0 and going up begins at -1.25.
  ExpectVec(b.GetVecs()[0], -30.0f - 0.35f, -20.0f - 0.4f, h[0] - step / 2, kVecTol);
  ExpectVec(b.GetSideVec(0), 64 * 0.7f, 0, 0, kVecTol);
  ExpectVec(b.GetSideVec(1), 0, 48 * 0.8f, 0, kVecTol);
  ExpectVec(b.GetSideVec(2), 0, 0, 6 * step, kVecTol);
  // Six slices of 2.5 mm make 15 mm, although the first and last positions are only 12.5 mm apart.
  EXPECT_NEAR(b.GetSize(2), 15.0f, 1e-4f);
  // The centre of voxel (0, 0, 0) must map back to the first chosen slice's image position.
  TI_3Vec centre(0.5f, 0.5f, 0.5f, 0.0f);
  centre *= b.GetIntToPhysTrans();
  ExpectVec(centre, -30.0f, -20.0f, h[0], kVecTol);
}

TEST(TI_CreateVolume, FailsWithoutEnoughSimilarSlices) {
  // Perfectly regular, yet refused. A run of four is accepted further down when it is found among
  // seven similar slices, so what is too small here is the number of similar slices, not the
  // length of the run.
  std::vector<TI_SlicePhysicalData> four = Axial({0.0f, 2.5f, 5.0f, 7.5f});
  EXPECT_FALSE(BuildStack(four).ok);
  // Five similar slices, all at one position: no line can be drawn through them.
  std::vector<TI_SlicePhysicalData> same = Axial({3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f});
  EXPECT_FALSE(BuildStack(same).ok);
  std::vector<TI_SlicePhysicalData> none;
  EXPECT_FALSE(BuildStack(none).ok);
  // Four of five differ in size, spacing or orientation from the first.
  std::vector<TI_SlicePhysicalData> mixed = Axial({0.0f, 2.5f, 5.0f, 7.5f, 10.0f});
  mixed[1].columns = 65;
  // A difference of 0.01 mm in pixel spacing is enough to set a slice apart.
  mixed[2].spacingAlongRow = 0.71f;
  // Still a unit vector, turned by about 5.7 degrees in the image plane. The slice keeps its
  // regular height of 7.5, so orientation alone excludes it.
  const float tilted[3] = {0.995f, 0.0998f, 0.0f};
  mixed[3] = Slice(-30.0f, -20.0f, 7.5f, tilted, kColY);
  mixed[4].rows = 47;
  EXPECT_FALSE(BuildStack(mixed).ok);
}

TEST(TI_CreateVolume, TheLargerOrientationGroupWins) {
  std::vector<TI_SlicePhysicalData> r;
  for (float z : {0.0f, 3.0f, 6.0f, 9.0f}) r.push_back(Slice(0, 0, z, kRowX, kColY));
  const std::vector<float> ys = {40.0f, 44.0f, 28.0f, 36.0f, 32.0f, 48.0f};
  // Six images in the x-z plane, 4 mm apart from y = 28 to 48, against the four axial ones. Their
  // z is constant, so they can only be ordered along y.
  for (float y : ys) r.push_back(Slice(-10.0f, y, 60.0f, kRowX, kColZ, 2.5f));
  std::mt19937 rng(5);
  std::shuffle(r.begin(), r.end(), rng);
  const Result res = BuildStack(r);
  ASSERT_TRUE(res.ok);
  ASSERT_EQ(res.order.size(), 6u);
  // Only the second group has this column direction; the indices refer to the shuffled records.
  for (int i : res.order) EXPECT_EQ(r[i].columnDirection[2], -1.0f);
  const std::vector<float> h = Heights(r, res.order, 1);
  ExpectMonotone(h);
  // From 28 to 48 is 20 mm between the outer positions; the box adds half a spacing at both ends,
  // which gives the 24 mm below.
  EXPECT_NEAR(std::fabs(h.back() - h.front()), 20.0f, 1e-4f);
  EXPECT_NEAR(res.box.GetSize(2), 24.0f, 1e-3f);
}

TEST(TI_CreateVolume, TheLongestRegularRunWins) {
  // A gap after 10: the run 0, 5, 10 ends there and 20..35 is longer.
  std::vector<TI_SlicePhysicalData> r = Axial({25.0f, 0.0f, 35.0f, 10.0f, 20.0f, 5.0f, 30.0f});
  // Both runs have the same 5 mm spacing, three slices against four, so only the length decides.
  const Result res = BuildStack(r);
  ASSERT_TRUE(res.ok);
  std::vector<float> h = Heights(r, res.order, 2);
  // Sorted because the stack may run either way; the test is about which slices are chosen.
  std::sort(h.begin(), h.end());
  EXPECT_EQ(h, (std::vector<float>{20.0f, 25.0f, 30.0f, 35.0f}));
  EXPECT_NEAR(res.box.GetSize(2), 20.0f, 1e-4f);
}

TEST(TI_CreateVolume, DuplicatesAndOtherThicknessesStayOut) {
  // Two images at 7.5: only one of them joins.
  std::vector<TI_SlicePhysicalData> dup = Axial({0.0f, 2.5f, 5.0f, 7.5f, 7.5f, 10.0f, 12.5f});
  Result res = BuildStack(dup);
  ASSERT_TRUE(res.ok);
  std::vector<float> h = Heights(dup, res.order, 2);
  std::sort(h.begin(), h.end());
  // Either of the two images at 7.5 may be the one chosen. The duplicate neither ends the run nor
  // takes a second place in it.
  EXPECT_EQ(h, (std::vector<float>{0.0f, 2.5f, 5.0f, 7.5f, 10.0f, 12.5f}));

  // The slice at 7.5 is 0.02 mm thicker than the others: the runs break around it.
  std::vector<TI_SlicePhysicalData> thick = Axial({0.0f, 2.5f, 5.0f, 7.5f, 10.0f, 12.5f, 15.0f, 17.5f, 20.0f});
  // Its position is regular, but the run may not pass over it: three slices remain below it and
  // five above, and the five are chosen.
  thick[3].sliceThickness = 2.52f;
  res = BuildStack(thick);
  ASSERT_TRUE(res.ok);
  h = Heights(thick, res.order, 2);
  std::sort(h.begin(), h.end());
  EXPECT_EQ(h, (std::vector<float>{10.0f, 12.5f, 15.0f, 17.5f, 20.0f}));
  // Just under the tolerance it belongs.
  thick[3].sliceThickness = 2.505f;
  res = BuildStack(thick);
  // A difference of 0.005 mm is accepted where 0.02 mm was not, and all nine slices form one run.
  EXPECT_EQ(res.order.size(), 9u);
}

// A stack runs along its images' normal (row x column), first to last by position on
// it, whatever order the files came in and whichever pair of images the chooser drew: an
// oblique, tilted series written last slice first, and the same series shuffled, give
// one order and a box whose third edge points along the normal. The same series stacked
// the other way (its normal reversed) runs the other way.
TEST(TI_CreateVolume, TheStackRunsAlongTheImagesNormalWhateverTheFilesOrder) {
  for (bool otherWay : {false, true}) {
    SCOPED_TRACE(otherWay ? "stacked the other way" : "as acquired");
    kxtest::ObliqueAngioPhantom::Options o;
    o.otherWay = otherWay;
    const kxtest::ObliqueAngioPhantom phantom(o);
    const std::vector<TI_SlicePhysicalData>& files = phantom.records;
    const int n = static_cast<int>(files.size());
    // The phantom's normal is negated for the reversed series, so that it points the way this
    // series is expected to run.
    const TI_3Vec normal = phantom.normal * (otherWay ? -1.0f : 1.0f);
    // Worked out from the positions alone, by projecting each on the normal, so it does not depend
    // on the order TI_CreateVolume returns.
    std::vector<int> expected;  // file indices by position along the normal
    for (int i = 0; i < n; ++i) expected.push_back(i);
    auto along = [&](int i) {
      return files[static_cast<size_t>(i)].position[0] * normal.x + files[static_cast<size_t>(i)].position[1] * normal.y +
             files[static_cast<size_t>(i)].position[2] * normal.z;
    };
    std::sort(expected.begin(), expected.end(), [&](int a, int b) { return along(a) < along(b); });
    // Round 0 keeps the files' order, round 1 reverses it, and rounds 2 to 5 shuffle it with the
    // round number as seed.
    for (unsigned shuffle = 0; shuffle < 6; ++shuffle) {
      SCOPED_TRACE(shuffle);
      // perm[i] is the file index of the record given in place i.
      std::vector<int> perm(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) perm[static_cast<size_t>(i)] = i;
      if (shuffle == 1) std::reverse(perm.begin(), perm.end());
      if (shuffle > 1) std::shuffle(perm.begin(), perm.end(), std::mt19937(shuffle));
      std::vector<TI_SlicePhysicalData> r;
      for (int i : perm) r.push_back(files[static_cast<size_t>(i)]);
      const Result res = BuildStack(r);
      ASSERT_TRUE(res.ok);
      ASSERT_EQ(res.order.size(), static_cast<size_t>(n));
      // The returned index is a place in r, so perm translates it to a file index before it is
      // compared with the expected file.
      for (int k = 0; k < n; ++k) EXPECT_EQ(perm[static_cast<size_t>(res.order[static_cast<size_t>(k)])], expected[static_cast<size_t>(k)]) << k;
      const TI_3Vec z = res.box.GetSideVec(2);
      // The product is the dot product of the third edge with the normal. It reaches n spacings
      // only if the edge is parallel to the normal and points the same way; a reversed stack would
      // give the negative value.
      EXPECT_NEAR(z * normal, n * kxtest::ObliqueAngioPhantom::kSliceSpacing, 1e-2);
    }
  }
}

TEST(TI_CreateVolume, ObliqueStackAlongItsNormal) {
  const float row[3] = {0.8f, 0.6f, 0.0f}, col[3] = {0.0f, 0.0f, -1.0f};
  // Row x column for the two unit vectors above: (0.6 * -1, 0.8, 0) = (-0.6, 0.8, 0).
  const float normal[3] = {-0.6f, 0.8f, 0.0f};
  std::vector<TI_SlicePhysicalData> r;
  for (int k : {3, 0, 5, 1, 4, 2, 6}) {
    // Distance along the normal, 1.25 mm per slice. For k = 3 it is 3.75, which puts the image at
    // (2.75, -4, 30); x and y change together, so no single patient axis gives the spacing.
    const float t = 1.25f * k;
    r.push_back(Slice(5 + t * normal[0], -7 + t * normal[1], 30, row, col, 1.0f, 32, 16));
  }
  const Result res = BuildStack(r);
  ASSERT_TRUE(res.ok);
  ASSERT_EQ(res.order.size(), 7u);
  const TI_3Vec z = res.box.GetSideVec(2);
  // The absolute value leaves the direction open; seven slices of 1.25 mm give 8.75 mm.
  EXPECT_NEAR(std::fabs(z.x * normal[0] + z.y * normal[1]), 7 * 1.25f, 1e-3f);
  EXPECT_NEAR(z.z, 0.0f, 1e-4f);
  // A row of 32 pixels is 22.4 mm long, which along (0.8, 0.6, 0) is (17.92, 13.44, 0).
  ExpectVec(res.box.GetSideVec(0), 32 * 0.7f * 0.8f, 32 * 0.7f * 0.6f, 0, kVecTol);
}

// ---- The CT series ----

namespace {

// The pixels are the stored values, without slope and intercept applied.
struct CtImage {
  std::string name;
  TI_SlicePhysicalData geometry;
  std::vector<int16_t> pixels;
  double slope = 1, intercept = 0;
};

// Returns false when the file, position, orientation, pixel spacing or enough pixel data is
// lacking; thickness and rescale values are read without being required. On failure *out may be
// partly filled.
bool ReadCt(const std::filesystem::path& file, CtImage* out) {
  DcmFileFormat ff;
  if (ff.loadFile(file.string().c_str()).bad()) return false;
  DcmDataset* ds = ff.getDataset();
  Float64 v[6];
  for (int i = 0; i < 3; ++i)
    if (ds->findAndGetFloat64(DCM_ImagePositionPatient, v[i], i).bad()) return false;
  // Copied before v is used again for the six orientation values, the first three of which would
  // overwrite the position.
  for (int i = 0; i < 3; ++i) out->geometry.position[i] = static_cast<float>(v[i]);
  for (int i = 0; i < 6; ++i)
    if (ds->findAndGetFloat64(DCM_ImageOrientationPatient, v[i], i).bad()) return false;
  for (int i = 0; i < 3; ++i) {
    out->geometry.rowDirection[i] = static_cast<float>(v[i]);
    out->geometry.columnDirection[i] = static_cast<float>(v[3 + i]);
  }
  Float64 rowSpacing, columnSpacing, thickness = 0;
  if (ds->findAndGetFloat64(DCM_PixelSpacing, rowSpacing, 0).bad() ||
      ds->findAndGetFloat64(DCM_PixelSpacing, columnSpacing, 1).bad())
    return false;
  // Pixel Spacing holds the distance between rows first, then between columns.
  out->geometry.spacingAlongColumn = static_cast<float>(rowSpacing);
  out->geometry.spacingAlongRow = static_cast<float>(columnSpacing);
  ds->findAndGetFloat64(DCM_SliceThickness, thickness);
  out->geometry.sliceThickness = static_cast<float>(thickness);
  Uint16 rows = 0, columns = 0;
  ds->findAndGetUint16(DCM_Rows, rows);
  ds->findAndGetUint16(DCM_Columns, columns);
  out->geometry.rows = rows;
  out->geometry.columns = columns;
  ds->findAndGetFloat64(DCM_RescaleSlope, out->slope);
  ds->findAndGetFloat64(DCM_RescaleIntercept, out->intercept);
  const Uint16* data = nullptr;
  unsigned long count = 0;
  // The element must hold at least rows * columns values, as the copy below reads that many.
  if (ds->findAndGetUint16Array(DCM_PixelData, data, &count).bad() || count < static_cast<unsigned long>(rows) * columns)
    return false;
  // The data pointer refers to memory owned by ff, which is gone on return, so the pixels are
  // copied. The cast reads the same 16 bits as signed: 0xFFFF becomes -1.
  out->pixels.assign(reinterpret_cast<const int16_t*>(data), reinterpret_cast<const int16_t*>(data) + rows * columns);
  out->name = file.filename().string();
  return true;
}

class CtSeries : public testing::Test {
protected:
  void SetUp() override {
    const std::filesystem::path dir =
        std::filesystem::path(kxtest::PydicomTestFiles()) / "dicomdirtests/77654033/CT2";
    // Skipping here also keeps the test body from running, so the tests do not fail where the
    // sample files are not installed.
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no CT sample series at " << dir;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      CtImage im;
      ASSERT_TRUE(ReadCt(e.path(), &im)) << e.path();
      images.push_back(im);
    }
    ASSERT_EQ(images.size(), 4u);
    // Given to the builder in a shuffled order, as a series may hold them.
    std::sort(images.begin(), images.end(), [](const CtImage& a, const CtImage& b) { return a.name < b.name; });
    // A directory is listed in no fixed order; sorting by name first and then shuffling with a
    // fixed seed gives the same order on each run with the same library.
    std::mt19937 rng(42);
    std::shuffle(images.begin(), images.end(), rng);
  }

  std::vector<CtImage> images;
};

}  // namespace

TEST_F(CtSeries, FourSlicesAreTooFewForAVolume) {
  std::vector<TI_SlicePhysicalData> r;
  for (const CtImage& im : images) {
    ASSERT_TRUE(im.geometry.IsInit());
    r.push_back(im.geometry);
  }
  // Same outcome as for the four constructed slices, here on geometry read from files.
  EXPECT_FALSE(BuildStack(r).ok);
}

TEST_F(CtSeries, VolumeOnTheRealGeometry) {
  // The three contiguous slices of the series (1.25 mm apart) and the distant fourth one,
  // completed by slices continuing the contiguous run along the images' own normal.
  std::vector<const CtImage*> byHeight;
  // Holds pointers into images, so that vector must not grow or be reordered while they are in
  // use.
  for (const CtImage& im : images) byHeight.push_back(&im);
  std::sort(byHeight.begin(), byHeight.end(),
            [](const CtImage* a, const CtImage* b) { return a->geometry.position[2] < b->geometry.position[2]; });
  const CtImage& top = *byHeight[3];
  // byHeight runs from the lowest to the highest z, so the contiguous three are entries 1 to 3 and
  // the distant slice is entry 0.
  const float spacing = top.geometry.position[2] - byHeight[2]->geometry.position[2];
  ASSERT_NEAR(spacing, 1.25f, 1e-4f);
  const TI_3Vec row(top.geometry.rowDirection[0], top.geometry.rowDirection[1], top.geometry.rowDirection[2], 0.0f);
  const TI_3Vec col(top.geometry.columnDirection[0], top.geometry.columnDirection[1], top.geometry.columnDirection[2],
                    0.0f);
  const TI_3Vec normal = TI_Cross(row, col);

  std::vector<TI_SlicePhysicalData> r;
  // Runs parallel to r: entry i is the pixel data of record i, so every insertion has to be made
  // in both at the same place.
  std::vector<const std::vector<int16_t>*> pixels;
  for (const CtImage& im : images) {
    r.push_back(im.geometry);
    pixels.push_back(&im.pixels);
  }
  for (int k = 1; k <= 3; ++k) {
    // Differs from the top slice only in position, and shares its pixels.
    TI_SlicePhysicalData extra = top.geometry;
    for (int i = 0; i < 3; ++i) extra.position[i] += normal.Ptr()[i] * spacing * static_cast<float>(k);
    // The places are 2 % 5 = 2, 4 % 6 = 4 and 6 % 7 = 6. Both vectors have the same length before
    // each round, so the two expressions agree.
    r.insert(r.begin() + (k * 2) % (r.size() + 1), extra);
    pixels.insert(pixels.begin() + (k * 2) % (pixels.size() + 1), &top.pixels);
  }
  const Result res = BuildStack(r);
  ASSERT_TRUE(res.ok);
  ASSERT_EQ(res.order.size(), 6u);
  const std::vector<float> h = Heights(r, res.order, 2);
  ExpectMonotone(h);
  const float step = h[1] > h[0] ? spacing : -spacing;
  for (size_t i = 1; i < h.size(); ++i) EXPECT_NEAR(h[i] - h[i - 1], step, 1e-4f);
  // The distant slice is not part of the stack; the three real neighbours are.
  EXPECT_NEAR(std::min(h.front(), h.back()), byHeight[1]->geometry.position[2], 1e-4f);

  const TI_SlicePhysicalData& first = r[res.order[0]];
  const TI_Box& b = res.box;
  EXPECT_EQ(b.GetX(), first.columns);
  EXPECT_EQ(b.GetY(), first.rows);
  EXPECT_EQ(b.GetZ(), 6);
  const float dx = first.spacingAlongRow, dy = first.spacingAlongColumn;
  // Taking the half pixels off x and y directly is right only because these images have their rows
  // along x and their columns along y; an oblique series would need them taken along row and
  // column.
  ExpectVec(b.GetVecs()[0], first.position[0] - dx / 2, first.position[1] - dy / 2, first.position[2] - step / 2, kVecTol);
  ExpectVec(b.GetSideVec(0), row.x * dx * first.columns, row.y * dx * first.columns, row.z * dx * first.columns, kVecTol);
  ExpectVec(b.GetSideVec(1), col.x * dy * first.rows, col.y * dy * first.rows, col.z * dy * first.rows, kVecTol);
  ExpectVec(b.GetSideVec(2), 0, 0, 6 * step, kVecTol);

  // The volume on that box reads every real pixel at its patient position.
  TI_Box box = b;
  TI_VolData vol(&box);
  vol.Init();
  for (size_t k = 0; k < res.order.size(); ++k) {
    // One slice too few still counts as not loaded, so this must hold before each of the six
    // calls.
    EXPECT_FALSE(vol.IsLoaded());
    // Slice k of the volume has to be the k-th record of the returned order, not of r, to agree
    // with the box built for that order.
    vol.SetSlice(static_cast<int>(k), const_cast<int16_t*>(pixels[res.order[k]]->data()));
  }
  EXPECT_TRUE(vol.IsLoaded());
  vol.SetRescaleSlope(static_cast<float>(images[0].slope));
  vol.SetRescaleIntercept(static_cast<float>(images[0].intercept));
  vol.SetThickness(first.sliceThickness);
  EXPECT_NEAR(vol.GetThickness(), 1.25f, 1e-4f);
  // The limits start at the opposite ends of the 16-bit range, so the first pixel replaces both.
  int16_t lo = 32767, hi = -32768;
  for (const CtImage* im : byHeight) {
    // Leaves out the distant slice, which is entry 0 itself and not part of the volume.
    if (std::fabs(im->geometry.position[2] - byHeight[0]->geometry.position[2]) < 1.0f) continue;
    const TI_SlicePhysicalData& g = im->geometry;
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.columns; ++x) {
        TI_3Vec p(g.position[0], g.position[1], g.position[2], 0.0f);
        // Gives the patient position of the centre of pixel (x, y). The box places image positions
        // on voxel centres, so the point lies mid-voxel and small rounding errors cannot move it
        // to a neighbour.
        p = p + row * (x * g.spacingAlongRow) + col * (y * g.spacingAlongColumn);
        int value = 0;
        ASSERT_TRUE(vol.GetValueAtPhysCoords(&value, p)) << im->name << " " << x << "," << y;
        // The query returns the stored value and does not apply the rescale set above.
        const int16_t expected = im->pixels[y * g.columns + x];
        ASSERT_EQ(value, expected) << im->name << " " << x << "," << y;
        lo = std::min(lo, expected);
        hi = std::max(hi, expected);
      }
  }
  EXPECT_EQ(vol.RawToHU(0), static_cast<int>(std::lround(images[0].intercept)));

  // Transposed view of each slice.
  const int nx = b.GetX(), ny = b.GetY();
  // In the transposed slices y runs fastest: each x owns ny consecutive values.
  int16_t** t = vol.GetTransposedSlices();
  for (int k = 0; k < 6; ++k)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) ASSERT_EQ(t[k][x * ny + y], vol.GetSlices()[k][y * nx + x]);

  // Low-resolution maximum: 8 x 8 x 3 voxels over the same physical extent.
  vol.SetMinPixelValue(lo);
  vol.SetMaxPixelValue(hi);
  // The second argument halves the grid in every axis, six slices becoming three.
  vol.CreateLowRes(true, 2);
  TI_VolData* low = vol.GetLowRes();
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->GetBox()->GetX(), nx / 2);
  EXPECT_EQ(low->GetBox()->GetZ(), 3);
  // The added slices repeat the top image, so hi is the maximum of the whole volume.
  EXPECT_EQ(low->GetMaxPixelValue(), hi);
  for (int z = 0; z < 3; ++z)
    for (int y = 0; y < ny / 2; ++y)
      for (int x = 0; x < nx / 2; ++x) {
        // The expected maximum starts here, so a block whose eight values were all lower would be
        // expected to give -32640.
        int m = -32640;
        // The three bits of d pick the offsets in z, y and x: d = 5 is the next slice, the same
        // row and the next column.
        for (int d = 0; d < 8; ++d)
          m = std::max<int>(m, vol.GetSlices()[2 * z + (d >> 2)][(2 * y + ((d >> 1) & 1)) * nx + 2 * x + (d & 1)]);
        ASSERT_EQ(low->GetSlices()[z][y * (nx / 2) + x], m);
      }
  for (int k = 0; k < 4; ++k) {
    const TI_3Vec a = low->GetBox()->GetVecs()[k], c = b.GetVecs()[k];
    ExpectVec(a, c.x, c.y, c.z, kVecTol);
  }

  // Saved and loaded again in a private folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "ctvolume-XXXXXX").string();
  // mkdtemp writes the final name over the X characters, so it needs the string's own writable
  // buffer.
  const std::filesystem::path dir = mkdtemp(pattern.data());
  const std::string file = (dir / "ct.raw").string();
  kxtest::CaptureDiagnostics();
  const bool saved = vol.Save(file.c_str());
  TI_Box any(1, 1, 1);
  // Starts with a single voxel, so Load has to bring the box as well as the pixels.
  TI_VolData back(&any);
  const bool loaded = back.Load(file.c_str());
  kxtest::GetCapturedDiagnostics();
  // Removed before the results are asserted, because a failed ASSERT leaves the test at once and
  // the folder would stay behind.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(saved);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(*back.GetBox() == b);
  EXPECT_EQ(back.GetRescaleIntercept(), vol.GetRescaleIntercept());
  EXPECT_EQ(back.GetMinPixelValue(), lo);
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < nx * ny; ++i) ASSERT_EQ(back.GetSlices()[k][i], vol.GetSlices()[k][i]);
}
