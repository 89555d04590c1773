// A volume built from a real CT series: eight copies of a CT image moved along their
// own slice normal by DCMTK's dcmodify, each with its rows rolled by a different amount
// so that every slice holds different pixels, read back with DCMTK in a shuffled order.
#include <dcmtk/dcmdata/dctk.h>
#include <win32/cnumbers.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <testsupport/Process.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_SlicePhysicalData.h>
#include <rastercore/TI_VolData.h>


namespace {

namespace fs = std::filesystem;

constexpr int kSlices = 8;
constexpr double kSpacing = 2.5;  // differs from the image's 5 mm slice thickness

fs::path CtSmallFile() { return fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm"; }

// A decimal string value of six decimals, well inside the 16 characters a DS value allows.
std::string Ds(double v) {
  char buf[32];
  KxSnprintfC(buf, sizeof buf, "%.6f", v);  // DICOM decimal strings take a point
  return buf;
}

struct Image {
  std::string file;
  std::string sopInstanceUid, mediaStorageUid;
  long instanceNumber = 0;
  double sliceLocation = 0;
  double position[3] = {}, orientation[6] = {};
  TI_SlicePhysicalData geometry;
  std::vector<int16_t> pixels;
  double slope = 1, intercept = 0;
};

// The geometry record filled from the file's attributes, and the stored pixel values.
::testing::AssertionResult Read(const fs::path& file, Image* out) {
  DcmFileFormat ff;
  if (ff.loadFile(file.c_str()).bad()) return ::testing::AssertionFailure() << "cannot read " << file;
  DcmDataset* ds = ff.getDataset();
  OFString uid;
  for (int i = 0; i < 3; ++i)
    if (ds->findAndGetFloat64(DCM_ImagePositionPatient, out->position[i], i).bad())
      return ::testing::AssertionFailure() << file << ": no Image Position";
  for (int i = 0; i < 6; ++i)
    if (ds->findAndGetFloat64(DCM_ImageOrientationPatient, out->orientation[i], i).bad())
      return ::testing::AssertionFailure() << file << ": no Image Orientation";
  Float64 rowSpacing = 0, columnSpacing = 0, thickness = 0;
  if (ds->findAndGetFloat64(DCM_PixelSpacing, rowSpacing, 0).bad() ||
      ds->findAndGetFloat64(DCM_PixelSpacing, columnSpacing, 1).bad())
    return ::testing::AssertionFailure() << file << ": no Pixel Spacing";
  ds->findAndGetFloat64(DCM_SliceThickness, thickness);
  Uint16 rows = 0, columns = 0;
  ds->findAndGetUint16(DCM_Rows, rows);
  ds->findAndGetUint16(DCM_Columns, columns);
  ds->findAndGetLongInt(DCM_InstanceNumber, out->instanceNumber);
  ds->findAndGetFloat64(DCM_SliceLocation, out->sliceLocation);
  ds->findAndGetFloat64(DCM_RescaleSlope, out->slope);
  ds->findAndGetFloat64(DCM_RescaleIntercept, out->intercept);
  if (ds->findAndGetOFString(DCM_SOPInstanceUID, uid).good()) out->sopInstanceUid = uid.c_str();
  if (ff.getMetaInfo()->findAndGetOFString(DCM_MediaStorageSOPInstanceUID, uid).good())
    out->mediaStorageUid = uid.c_str();

  TI_SlicePhysicalData& g = out->geometry;
  for (int i = 0; i < 3; ++i) {
    g.position[i] = static_cast<float>(out->position[i]);
    g.rowDirection[i] = static_cast<float>(out->orientation[i]);
    g.columnDirection[i] = static_cast<float>(out->orientation[3 + i]);
  }
  // Pixel Spacing holds the distance between rows first, then between columns.
  g.spacingAlongColumn = static_cast<float>(rowSpacing);
  g.spacingAlongRow = static_cast<float>(columnSpacing);
  g.columns = columns;
  g.rows = rows;
  g.sliceThickness = static_cast<float>(thickness);

  const Uint16* data = nullptr;
  unsigned long count = 0;
  const unsigned long n = static_cast<unsigned long>(rows) * columns;
  if (n == 0 || ds->findAndGetUint16Array(DCM_PixelData, data, &count).bad() || count < n)
    return ::testing::AssertionFailure() << file << ": no 16-bit pixel data";
  out->pixels.assign(reinterpret_cast<const int16_t*>(data), reinterpret_cast<const int16_t*>(data) + n);
  out->file = file.filename().string();
  return ::testing::AssertionSuccess();
}

void ExpectVec(const TI_3Vec& v, const double e[3], const char* what, double tol = 2e-3) {
  EXPECT_NEAR(v.x, e[0], tol) << what;
  EXPECT_NEAR(v.y, e[1], tol) << what;
  EXPECT_NEAR(v.z, e[2], tol) << what;
}

// Eight slices kSpacing apart along the image's normal, in a private folder.
class CtSeriesVolume : public testing::Test {
protected:
  void SetUp() override {
    source = CtSmallFile();
    if (!fs::exists(source)) GTEST_SKIP() << "no CT sample image at " << source;
    if (!kxtest::OnPath("dcmodify")) GTEST_SKIP() << "dcmodify is not installed";
    std::string pattern = (fs::path(testing::TempDir()) / "ctseries-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "mkdtemp: " << std::strerror(errno);
    dir = pattern;

    Image original;
    ASSERT_TRUE(Read(source, &original));
    originalUid = original.sopInstanceUid;
    const double* r = original.orientation;
    const double* c = original.orientation + 3;
    normal[0] = r[1] * c[2] - r[2] * c[1];
    normal[1] = r[2] * c[0] - r[0] * c[2];
    normal[2] = r[0] * c[1] - r[1] * c[0];
    const int columns = original.geometry.columns, rows = original.geometry.rows;
    for (int k = 0; k < kSlices; ++k) {
      const fs::path file = dir / ("ct" + std::to_string(k + 1) + ".dcm");
      ASSERT_TRUE(fs::copy_file(source, file));
      // Pixel data of slice k: the image's rows rolled down by 5k, little-endian like the file.
      const fs::path raw = dir / ("pixels" + std::to_string(k + 1) + ".raw");
      {
        std::string bytes;
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < columns; ++x) {
            const int from = (y + rows - 5 * k % rows) % rows;
            const uint16_t v = static_cast<uint16_t>(original.pixels[from * columns + x]);
            bytes += static_cast<char>(v & 0xff);
            bytes += static_cast<char>(v >> 8);
          }
        std::ofstream(raw, std::ios::binary) << bytes;
        ASSERT_EQ(fs::file_size(raw), bytes.size());
      }
      std::string position;
      for (int i = 0; i < 3; ++i)
        position += (i ? "\\" : "") + Ds(original.position[i] + normal[i] * kSpacing * k);
      const int status = kxtest::RunProgram({"dcmodify", "-nb", "-gin", "-i", "(0020,0032)=" + position, "-i",
                                     "(0020,0013)=" + std::to_string(k + 1), "-i",
                                     "(0020,1041)=" + Ds(original.sliceLocation + kSpacing * k), "-mf",
                                     "(7fe0,0010)=" + raw.string(), file.string()});
      ASSERT_EQ(status, 0) << "dcmodify on " << file;
      files.push_back(file);
    }
  }

  void TearDown() override {
    if (!dir.empty()) {
      std::error_code ec;
      fs::remove_all(dir, ec);
      EXPECT_FALSE(fs::exists(dir)) << dir;
    }
  }

  fs::path source, dir;
  std::vector<fs::path> files;
  std::string originalUid;
  double normal[3] = {};
};

}  // namespace

TEST_F(CtSeriesVolume, EightSlicesTwoAndAHalfMillimetresApart) {
  // Read back in a shuffled order, as a series may list its images.
  std::vector<fs::path> shuffled = files;
  std::mt19937 rng(7);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  std::vector<Image> images(kSlices);
  std::vector<TI_SlicePhysicalData> records;
  std::set<std::string> uids;
  for (int i = 0; i < kSlices; ++i) {
    ASSERT_TRUE(Read(shuffled[i], &images[i]));
    const Image& im = images[i];
    ASSERT_TRUE(im.geometry.IsInit()) << im.file;
    // What dcmodify wrote: a new instance, numbered after its file, on its own plane.
    EXPECT_EQ("ct" + std::to_string(im.instanceNumber) + ".dcm", im.file);
    EXPECT_NE(im.sopInstanceUid, originalUid) << im.file;
    EXPECT_EQ(im.mediaStorageUid, im.sopInstanceUid) << im.file;
    uids.insert(im.sopInstanceUid);
    records.push_back(im.geometry);
  }
  EXPECT_EQ(uids.size(), static_cast<size_t>(kSlices));

  int16_t* order = nullptr;
  int count = 0;
  TI_Box box;
  TI_CreateVolume(records.data(), kSlices, &order, &count, &box);
  ASSERT_NE(order, nullptr);
  std::vector<int> stack(order, order + count);
  delete[] order;
  ASSERT_EQ(count, kSlices);

  // Every image once, in position order along the normal (either way round).
  std::vector<const Image*> sorted;
  for (int i : stack) {
    ASSERT_GE(i, 0);
    ASSERT_LT(i, kSlices);
    sorted.push_back(&images[i]);
  }
  const double direction = sorted[1]->instanceNumber > sorted[0]->instanceNumber ? 1.0 : -1.0;
  for (int k = 0; k < kSlices; ++k) {
    EXPECT_EQ(sorted[k]->instanceNumber, direction > 0 ? k + 1 : kSlices - k) << k;
    if (k == 0) continue;
    double along = 0;
    for (int i = 0; i < 3; ++i) along += (sorted[k]->position[i] - sorted[k - 1]->position[i]) * normal[i];
    EXPECT_NEAR(along, direction * kSpacing, 1e-5) << k;
    EXPECT_NEAR(sorted[k]->sliceLocation - sorted[k - 1]->sliceLocation, direction * kSpacing, 1e-5) << k;
  }

  // The box: image positions on voxel centres, edges along the files' orientation, the
  // pixel spacing in-plane and 2.5 mm between slices, not the 5 mm slice thickness.
  const Image& first = *sorted[0];
  const TI_SlicePhysicalData& g = first.geometry;
  const double dx = g.spacingAlongRow, dy = g.spacingAlongColumn, dz = direction * kSpacing;
  EXPECT_EQ(box.GetX(), g.columns);
  EXPECT_EQ(box.GetY(), g.rows);
  EXPECT_EQ(box.GetZ(), kSlices);
  double origin[3], xEdge[3], yEdge[3], zEdge[3];
  for (int i = 0; i < 3; ++i) {
    const double row = first.orientation[i], col = first.orientation[3 + i];
    origin[i] = first.position[i] - 0.5 * (row * dx + col * dy + normal[i] * dz);
    xEdge[i] = row * dx * g.columns;
    yEdge[i] = col * dy * g.rows;
    zEdge[i] = normal[i] * dz * kSlices;
  }
  ExpectVec(box.GetVecs()[0], origin, "origin");
  ExpectVec(box.GetSideVec(0), xEdge, "x edge");
  ExpectVec(box.GetSideVec(1), yEdge, "y edge");
  ExpectVec(box.GetSideVec(2), zEdge, "z edge");
  EXPECT_NEAR(box.GetMMPP(0), dx, 1e-5);
  EXPECT_NEAR(box.GetMMPP(1), dy, 1e-5);
  EXPECT_NEAR(box.GetMMPP(2), kSpacing, 1e-5);
  EXPECT_NEAR(g.sliceThickness, 5.0f, 1e-6f);

  // The volume on the files' own pixel buffers.
  TI_VolData vol(&box);
  vol.Init();
  for (int k = 0; k < kSlices; ++k) {
    EXPECT_FALSE(vol.IsLoaded());
    vol.SetSlice(k, const_cast<int16_t*>(sorted[k]->pixels.data()));
  }
  EXPECT_TRUE(vol.IsLoaded());
  vol.SetThickness(g.sliceThickness);
  vol.SetRescaleSlope(static_cast<float>(first.slope));
  vol.SetRescaleIntercept(static_cast<float>(first.intercept));
  EXPECT_NEAR(vol.GetThickness(), 5.0f, 1e-5f) << "the stated thickness exceeds the spacing";
  EXPECT_EQ(vol.RawToHU(0), static_cast<int>(std::lround(first.intercept)));

  // Slice k holds the k-th file's values, and each file pixel is found at its own
  // patient position (the centre of pixel (x, y) of that file's plane).
  const int nx = box.GetX(), ny = box.GetY();
  for (int k = 0; k < kSlices; ++k) {
    const Image& im = *sorted[k];
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) {
        const int16_t expected = im.pixels[y * nx + x];
        ASSERT_EQ(vol.GetSlices()[k][y * nx + x], expected) << im.file << " " << x << "," << y;
        TI_3Vec p(0, 0, 0, 0);
        p.x = static_cast<float>(im.position[0] + im.orientation[0] * dx * x + im.orientation[3] * dy * y);
        p.y = static_cast<float>(im.position[1] + im.orientation[1] * dx * x + im.orientation[4] * dy * y);
        p.z = static_cast<float>(im.position[2] + im.orientation[2] * dx * x + im.orientation[5] * dy * y);
        int value = 0;
        ASSERT_TRUE(vol.GetValueAtPhysCoords(&value, p)) << im.file << " " << x << "," << y;
        ASSERT_EQ(value, expected) << im.file << " " << x << "," << y;
      }
  }
  // The files hold different pixels, so a slice in the wrong place would have shown above.
  for (int k = 1; k < kSlices; ++k) EXPECT_NE(sorted[k]->pixels, sorted[k - 1]->pixels) << k;
}
