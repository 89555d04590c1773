// The volume core on a real CT volume: a series made from pydicom's CT sample with
// DCMTK's dcmodify (48 slices 2.5 mm apart, each the sample's pixels cut to an
// ellipsoidal body, outside set to air), read back with DCMTK and stacked by the volume
// builder. Reslices are checked against the stored voxels; MIP and volume rendering at
// a few angles are left as pictures.
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>
#include <win32/cnumbers.h>
#include <stdlib.h>
#include <testsupport/Process.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <omp.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_MIP.h>
#include <rastercore/TI_MPR.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_SlicePhysicalData.h>
#include <rastercore/TI_VolData.h>
#include <rastercore/TI_VolR.h>
#include <rastercore/TI_VolRLUT.h>

#include "VolumePhantoms.h"

namespace {

namespace fs = std::filesystem;

// At 2.5 mm apart, 48 slices make a stack 120 mm deep, with its middle on the boundary between
// slices 23 and 24.
constexpr int kSlices = 48;
constexpr double kSpacing = 2.5;

// A decimal string in the DICOM form (a point, whatever the locale).
std::string Ds(double v) { return KxFormatC("%.6f", v); }

// One image of the series. The volume is given a pointer to the pixel buffer, so a Slice has to
// outlive the volume built on it.
struct Slice {
  TI_SlicePhysicalData geometry;
  std::vector<int16_t> pixels;
  double intercept = 0;
};

// Returns false when the position, the orientation or a full set of pixels is missing. The other
// attributes are not checked: a missing spacing or intercept stays 0.
bool Read(const fs::path& file, Slice* out) {
  DcmFileFormat ff;
  if (ff.loadFile(file.c_str()).bad()) return false;
  DcmDataset* ds = ff.getDataset();
  double pos[3], ori[6];
  for (int i = 0; i < 3; ++i)
    if (ds->findAndGetFloat64(DCM_ImagePositionPatient, pos[i], i).bad()) return false;
  for (int i = 0; i < 6; ++i)
    if (ds->findAndGetFloat64(DCM_ImageOrientationPatient, ori[i], i).bad()) return false;
  // Pixel Spacing gives the distance between rows first, which is a step along a column, and then
  // the distance between columns. That is why the two values cross over when stored below.
  Float64 rs = 0, cs = 0;
  ds->findAndGetFloat64(DCM_PixelSpacing, rs, 0);
  ds->findAndGetFloat64(DCM_PixelSpacing, cs, 1);
  Uint16 rows = 0, cols = 0;
  ds->findAndGetUint16(DCM_Rows, rows);
  ds->findAndGetUint16(DCM_Columns, cols);
  ds->findAndGetFloat64(DCM_RescaleIntercept, out->intercept);
  TI_SlicePhysicalData& g = out->geometry;
  for (int i = 0; i < 3; ++i) {
    g.position[i] = static_cast<float>(pos[i]);
    g.rowDirection[i] = static_cast<float>(ori[i]);
    g.columnDirection[i] = static_cast<float>(ori[3 + i]);
  }
  g.spacingAlongColumn = static_cast<float>(rs);
  g.spacingAlongRow = static_cast<float>(cs);
  g.columns = cols;
  g.rows = rows;
  // Set to the spacing and not read from the file, so that the slices of the record touch without
  // overlapping.
  g.sliceThickness = static_cast<float>(kSpacing);
  const Uint16* data = nullptr;
  unsigned long count = 0;
  const unsigned long n = static_cast<unsigned long>(rows) * cols;
  // The array returned here belongs to the dataset and goes away with the local DcmFileFormat, so
  // the pixels are copied out before returning. A count below rows * columns is refused because
  // the copy would run past the end.
  if (n == 0 || ds->findAndGetUint16Array(DCM_PixelData, data, &count).bad() || count < n) return false;
  out->pixels.assign(reinterpret_cast<const int16_t*>(data), reinterpret_cast<const int16_t*>(data) + n);
  return true;
}

class CtVolume : public testing::Test {
protected:
  // Makes the files, reads them back, orders them and builds the volume. A missing sample or tool
  // skips the test before anything is created.
  void SetUp() override {
    const fs::path source = fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm";
    if (!fs::exists(source)) GTEST_SKIP() << "no CT sample image at " << source;
    if (!kxtest::OnPath("dcmodify")) GTEST_SKIP() << "dcmodify is not installed";
    std::string pattern = (fs::path(testing::TempDir()) / "ctvolume-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    dir = pattern;
    Slice original;
    ASSERT_TRUE(Read(source, &original));
    const TI_SlicePhysicalData& g0 = original.geometry;
    const float* r = g0.rowDirection;
    const float* c = g0.columnDirection;
    // Row direction cross column direction; each slice is moved along this vector.
    const double normal[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2], r[0] * c[1] - r[1] * c[0]};
    const int cols = g0.columns, rows = g0.rows;
    // The stored value for -1000 HU, taking the rescale slope as 1. With an intercept of -1024 it
    // is -1000 + 1024 = 24.
    const int air = static_cast<int>(-1000 - original.intercept);
    std::vector<Slice> slices(kSlices);
    std::vector<TI_SlicePhysicalData> records;
    for (int k = 0; k < kSlices; ++k) {
      const fs::path file = dir / ("ct" + std::to_string(k) + ".dcm");
      const fs::path raw = dir / ("px" + std::to_string(k) + ".raw");
      ASSERT_TRUE(fs::copy_file(source, file));
      // An ellipsoidal body: the sample's pixels inside, air outside.
      const double t = (k + 0.5 - kSlices / 2.0) / (kSlices / 2.0);
      // Radius of the body in pixels. With 128 columns, slice 0 has t = -23.5 / 24 = -0.979 and R
      // of about 13, while slice 24 has t = 0.021 and R of nearly 64.
      const double R = 0.5 * cols * std::sqrt(std::max(0.0, 1.0 - t * t));
      std::string bytes;
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
          const double dx = x + 0.5 - cols / 2.0, dy = y + 0.5 - rows / 2.0;
          const int v = dx * dx + dy * dy < R * R ? original.pixels[y * cols + x] : air;
          // Low byte first. The masks keep the lower 16 bits, so a negative value is written in
          // two's complement: -2 becomes fe ff.
          bytes += static_cast<char>(v & 0xff);
          bytes += static_cast<char>((v >> 8) & 0xff);
        }
      // The temporary stream closes at the end of this statement, so the data is on disk before
      // dcmodify reads it.
      std::ofstream(raw, std::ios::binary) << bytes;
      std::string position;
      // Three decimal strings joined by backslashes, the DICOM separator for multiple values.
      // Slice 4 lies 10 mm along the normal from slice 0.
      for (int i = 0; i < 3; ++i) position.append(i ? "\\" : "").append(Ds(g0.position[i] + normal[i] * kSpacing * k));
      // Here -gin gives each copy its own instance UID, -nb leaves no backup file behind, and -mf
      // takes the pixel data from the raw file.
      ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-gin", "-i", "(0020,0032)=" + position, "-i",
                                    "(0020,0013)=" + std::to_string(k + 1), "-mf", "(7fe0,0010)=" + raw.string(),
                                    file.string()}),
                0);
      ASSERT_TRUE(Read(file, &slices[k]));
      records.push_back(slices[k].geometry);
    }
    int16_t* order = nullptr;
    int count = 0;
    TI_CreateVolume(records.data(), kSlices, &order, &count, &box);
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(count, kSlices);
    // The order array holds indices into the records, so after this loop stack[k] is the image of
    // volume slice k. The pixel pointers are taken only once the stack has stopped growing.
    for (int i = 0; i < count; ++i) stack.push_back(std::move(slices[order[i]]));
    delete[] order;
    vol = new TI_VolData(&box);
    vol->Init();
    // Starting at the opposite ends of the 16-bit range lets the first pixel replace both.
    int lo = 32767, hi = -32768;
    for (int k = 0; k < kSlices; ++k) {
      vol->SetSlice(k, stack[k].pixels.data());
      for (int16_t v : stack[k].pixels) {
        lo = std::min<int>(lo, v);
        hi = std::max<int>(hi, v);
      }
    }
    vol->SetMinPixelValue(lo);
    vol->SetMaxPixelValue(hi);
    vol->SetRescaleIntercept(static_cast<float>(original.intercept));
    air_ = air;
  }

  // GoogleTest runs this after a skipped or failed SetUp too, when vol may still be null and dir
  // empty.
  void TearDown() override {
    delete vol;
    if (!dir.empty()) {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  }

  fs::path dir;
  TI_Box box;
  std::vector<Slice> stack;
  TI_VolData* vol = nullptr;
  int air_ = 0;
};

}  // namespace

TEST_F(CtVolume, SlicesAndFullDepthSlabAgreeWithTheStoredVoxels) {
  const int nx = box.GetX(), ny = box.GetY();
  std::vector<short> out(static_cast<size_t>(nx) * ny);
  TI_MPR m;
  m.m_pVolData = vol;
  m.m_VolBox = box;
  // The plane frame of the volume's own axes: plane coordinates are voxel-box mm.
  const TI_Mat toBox = box.GetPhysToIntTrans() *
                       TI_Mat(box.GetMMPP(0), box.GetMMPP(1), box.GetMMPP(2));
  // The output has one pixel per voxel and the same extent in mm, so out[i] can be compared
  // directly with pixel i of a slice.
  TI_PhysBox pb(nx * box.GetMMPP(0), ny * box.GetMMPP(1), 1.0f);
  m.m_OutBox = TI_Box(pb, nx, ny, 1);
  m.m_pOut = out.data();
  m.m_nInterpolation = 0;
  m.m_fThickness = 0.0f;
  for (int k : {3, 24, 44}) {
    // The centre of slice k lies at (k + 0.5) spacings: 8.75 mm for k = 3. Without the half, the
    // plane would fall on the boundary between two slices.
    m.m_matPlane = toBox * TI_TransMat(0.0f, 0.0f, -(k + 0.5f) * box.GetMMPP(2));
    m.CalcRaster();
    int differ = 0;
    for (int i = 0; i < nx * ny; ++i) differ += out[i] != stack[k].pixels[i];
    EXPECT_EQ(differ, 0) << "slice " << k;
  }
  // A maximum slab of 41 slices on voxel centres: the maximum over the slices its
  // samples reach, within one unit (the fixed-point steps carry the float rounding of
  // the box matrices, which may leave a weight of a few 1/32768 on a neighbour).
  m.m_matPlane = toBox * TI_TransMat(0.0f, 0.0f, -24.5f * box.GetMMPP(2));
  // 40.5 spacings are 101.25 mm, just over the 100 mm between the first and last of 41 slice
  // centres.
  m.m_fThickness = 40.5f * box.GetMMPP(2);
  m.m_bMIP = true;
  m.m_bNoInterrupt = true;
  m.CalcRaster();
  // The number of samples on each side of the centre plane: 20 gives slices 4 to 44, all inside
  // the stack.
  const int h = m.CalcZVec(nullptr);
  EXPECT_EQ(h, 20);
  int differ = 0, checked = 0;
  for (int y = 1; y < ny - 1; ++y)
    for (int x = 1; x < nx - 1; ++x) {
      int mx = -32768;
      for (int k = 24 - h; k <= 24 + h; ++k) mx = std::max<int>(mx, stack[k].pixels[y * nx + x]);
      differ += std::abs(out[y * nx + x] - mx) > 1;
      ++checked;
    }
  EXPECT_EQ(differ, 0) << "of " << checked;
  volumetest::SaveGrey("CT_SlabMIP_Axial", out.data(), nx, ny, air_, air_ + 2000);
}

TEST_F(CtVolume, ProjectionsAtSeveralAngles) {
  // Both renderers hold a pointer to this value, so it is declared outside the loop.
  float zoom = 1.0f;
  const TI_3Vec c = box.GetCenter();
  for (float angle : {0.0f, 0.7f, 1.4f}) {
    TI_Mat r = TI_RotMat(1.5707964f, 0) * TI_RotMat(angle, 1);  // upright, turning about the body axis
    TI_MIP mip;
    TI_Raster g;
    g.bitsPerPixel = 16;
    g.width = 256;
    g.height = 256;
    g.RoundWidth();
    g.Allocate();
    mip.SetVolData(vol);
    // Shifting by minus the box centre makes the rotation turn the volume about its middle.
    mip.m_vShift[0] = -c.x;
    mip.m_vShift[1] = -c.y;
    mip.m_vShift[2] = -c.z;
    mip.m_pOutRaster = &g;
    mip.m_pZoom = &zoom;
    // The order matters: the transform comes from the rotation, the projection uses it, and the
    // output raster is read only after UnShear.
    mip.CalcTransFromRot(r);
    mip.ProjectShear();
    mip.UnShear();
    const short* p = static_cast<const short*>(g.data);
    // 500 above air is -500 HU, so an image of nothing but air fails.
    EXPECT_GT(*std::max_element(p, p + 256 * 256), air_ + 500) << angle;
    volumetest::SaveGrey("CT_MIP_" + std::to_string(static_cast<int>(angle * 10)), p, 256, 256, air_ + 900,
                         vol->GetMaxPixelValue());

    // The renderer owns what it is given: a view of the volume that shares its slices.
    TI_VolR vr;
    // TearDown deletes vol and each angle needs it again, so the renderer gets a clone.
    vr.SetVolData(vol->Clone());
    vr.m_vShift[0] = -c.x;
    vr.m_vShift[1] = -c.y;
    vr.m_vShift[2] = -c.z;
    TI_Raster out;
    out.bitsPerPixel = 24;
    out.interleaved = true;
    out.width = 256;
    out.height = 256;
    out.RoundWidth();
    out.Allocate();
    vr.m_pOutRaster = &out;
    vr.m_pZoom = &zoom;
    TI_VolRSingleLUT* lut = new TI_VolRSingleLUT;
    // Soft tissue faint and red, dense material opaque and white (stored values).
    lut->AddVertex(TI_LUTVertex(air_ + 900, 0xC0404000u, 0.0f));
    // Positions are offsets from air: +900 is -100 HU, +1050 is 50 HU, +1200 is 200 HU and +2000
    // is 1000 HU.
    lut->AddVertex(TI_LUTVertex(air_ + 1050, 0xE0806000u, 0.05f));
    lut->AddVertex(TI_LUTVertex(air_ + 1200, 0xFFFFF000u, 0.6f));
    lut->AddVertex(TI_LUTVertex(air_ + 2000, 0xFFFFFF00u, 1.0f));
    vr.SetLUT(lut);
    vr.CalcTransFromRot(r);
    vr.ProjectShear();
    vr.UnShear();
    const unsigned char* b = static_cast<const unsigned char*>(out.data);
    long lit = 0;
    // Counts bytes, not pixels: a white pixel adds three.
    for (int i = 0; i < out.GetSize(); ++i) lit += b[i] > 30;
    EXPECT_GT(lit, 2000) << angle;
    volumetest::SaveBGR("CT_VR_" + std::to_string(static_cast<int>(angle * 10)), b, 256, 256, out.GetLineBytes());
  }
}
