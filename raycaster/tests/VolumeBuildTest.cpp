// The volume built from the images the viewer holds: voxel for voxel the files' pixels, and
// every slice where the files' Image Position and Orientation (Patient) put it, for axial,
// sagittal, oblique, reversed and gantry-tilted series; series that cannot form a volume
// (too few slices, unknown geometry, unequally spaced, missing or mixed slices) refused or
// reduced to a regular stack, never a volume with misplaced slices.
#include <raycaster/Vol_Dat_GrpData.h>

#include <catalog/Dat_Data.h>
#include <catalog/Dat_ImageData.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGLUT.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_VolData.h>
#include <testsupport/CtSeries.h>
#include <testsupport/SeriesImages.h>
#include <testsupport/TempDir.h>
#include <win32/messagebox.h>

#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 48;
constexpr double kSpacing = 0.8;

using FileSlice = kxtest::SliceFile;

FileSlice ReadFile(const std::string& path) {
  FileSlice f = kxtest::ReadSliceFile(path);
  EXPECT_FALSE(f.pixels.empty()) << path;
  return f;
}

// A slice geometry: position origin + k * step, the given direction cosines.
kxtest::CtSliceGeometry Slice(const double origin[3], const double step[3], double k, const double row[3],
                              const double col[3], int phantom) {
  kxtest::CtSliceGeometry g;
  for (int i = 0; i < 3; ++i) {
    g.position[i] = origin[i] + k * step[i];
    g.orientation[i] = row[i];
    g.orientation[3 + i] = col[i];
  }
  g.size = kSize;
  g.spacing = kSpacing;
  g.phantom = phantom;
  return g;
}

std::vector<kxtest::CtSliceGeometry> Stack(int n, const double origin[3], const double step[3], const double row[3],
                                           const double col[3]) {
  std::vector<kxtest::CtSliceGeometry> slices;
  for (int k = 0; k < n; ++k) slices.push_back(Slice(origin, step, k, row, col, k));
  return slices;
}

// Message boxes are counted, never shown.
struct Boxes {
  Boxes() {
    KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      texts.push_back(text ? text : "");
      return IDOK;
    });
  }
  ~Boxes() { KxSetMessageBoxHandler({}); }
  std::vector<std::string> texts;
};

class VolumeBuild : public ::testing::Test {
 protected:
  // Writes the slices, loads them as the viewer's images and builds the group's volume.
  bool Build(const std::vector<kxtest::CtSliceGeometry>& slices) {
    files = kxtest::WriteCtSeries(dir.File(std::string(1, 's').append(std::to_string(++written))), slices, "1.2.826.0.1.3680043.9.7433.57", "v");
    EXPECT_EQ(files.size(), slices.size());
    if (signedHounsfield)
      for (const std::string& path : files) ToSignedHounsfield(path);
    for (size_t i = 0; i < rescales.size() && i < files.size(); ++i) SetRescale(files[i], rescales[i]);
    series = kxtest::LoadSeriesImages(files);
    EXPECT_NE(series, nullptr);
    if (!series) return false;
    for (unsigned i = 0; i < series->GetCount(); ++i) pathOf[series->GetData(i)] = files[i];
    volumetric = Vol_Dat_GrpData(nullptr).IsVolumetric(series);
    group = new Vol_Dat_GrpData(nullptr);
    return group->SetData(series, nullptr, 0, 0);
  }

  // Every slice of the volume: the pixels of its image's file, and every voxel centre where
  // the file's position, direction cosines and spacing put that pixel (within 0.01 mm).
  // Within `tolerance` Hounsfield units (exact, when the volume holds every file's values).
  void ExpectVolumeMatchesFiles(double tolerance = 1e-3) {
    TI_VolData* volume = group->GetVolData();
    ASSERT_NE(volume, nullptr);
    const int* dims = volume->GetBox()->GetDims();
    ASSERT_EQ(static_cast<unsigned>(dims[2]), group->GetCount());
    EXPECT_EQ(dims[0], kSize);
    EXPECT_EQ(dims[1], kSize);
    EXPECT_TRUE(volume->IsLoaded());
    const TI_Mat toPhys = volume->GetBox()->GetIntToPhysTrans();
    for (int k = 0; k < dims[2]; ++k) {
      const FileSlice f = ReadFile(pathOf.at(group->GetData(static_cast<unsigned>(k))));
      ASSERT_EQ(f.pixels.size(), static_cast<size_t>(kSize * kSize));
      // Equal in Hounsfield units: the file's stored values through its rescale, the
      // volume's voxels through the volume's.
      int differing = 0;
      for (size_t p = 0; p < f.pixels.size(); ++p) {
        const double fromFile = f.pixels[p] * f.slope + f.intercept;
        if (std::fabs(volume->RawToHU(static_cast<float>(volume->GetSlices()[k][p])) - fromFile) > tolerance) ++differing;
      }
      EXPECT_EQ(differing, 0) << "slice " << k;
      for (int j : {0, kSize - 1})
        for (int i : {0, kSize / 2, kSize - 1}) {
          const TI_3Vec p = TI_3Vec(i + 0.5f, j + 0.5f, k + 0.5f, 1.0f) * toPhys;
          const double expected[3] = {f.position[0] + i * f.spacing[1] * f.row[0] + j * f.spacing[0] * f.col[0],
                                      f.position[1] + i * f.spacing[1] * f.row[1] + j * f.spacing[0] * f.col[1],
                                      f.position[2] + i * f.spacing[1] * f.row[2] + j * f.spacing[0] * f.col[2]};
          EXPECT_NEAR(p.x, expected[0], 0.01) << "slice " << k << " voxel " << i << "," << j;
          EXPECT_NEAR(p.y, expected[1], 0.01) << "slice " << k << " voxel " << i << "," << j;
          EXPECT_NEAR(p.z, expected[2], 0.01) << "slice " << k << " voxel " << i << "," << j;
        }
    }
  }

  void TearDown() override {
    if (group) group->Release();
    if (series) series->Release();
  }

  // Rewrites a file as scanners that store Hounsfield values do: signed samples, the
  // stored value minus 1024, rescale intercept 0.
  static void ToSignedHounsfield(const std::string& path) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good()) << path;
    DcmDataset* ds = file.getDataset();
    const Uint16* data = nullptr;
    unsigned long count = 0;
    ASSERT_TRUE(ds->findAndGetUint16Array(DCM_PixelData, data, &count).good());
    std::vector<Uint16> hu(count);
    for (unsigned long i = 0; i < count; ++i) hu[i] = static_cast<Uint16>(static_cast<int16_t>(data[i] - 1024));
    ASSERT_TRUE(ds->putAndInsertUint16Array(DCM_PixelData, hu.data(), count).good());
    ASSERT_TRUE(ds->putAndInsertUint16(DCM_PixelRepresentation, 1).good());
    ASSERT_TRUE(ds->putAndInsertString(DCM_RescaleIntercept, "0").good());
    ASSERT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good()) << path;
  }

  // Writes the rescale slope and intercept into a file.
  static void SetRescale(const std::string& path, const std::pair<double, double>& rescale) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good()) << path;
    ASSERT_TRUE(file.loadAllDataIntoMemory().good());  // the file is written over
    DcmDataset* ds = file.getDataset();
    ASSERT_TRUE(ds->putAndInsertString(DCM_RescaleSlope, std::to_string(rescale.first).c_str()).good());
    ASSERT_TRUE(ds->putAndInsertString(DCM_RescaleIntercept, std::to_string(rescale.second).c_str()).good());
    ASSERT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good()) << path;
  }

  bool signedHounsfield = false;
  std::vector<std::pair<double, double>> rescales;  // per file, in writing order: slope, intercept
  kxtest::TempDir dir{"raycaster-volume"};
  int written = 0;
  std::vector<std::string> files;
  std::map<Dat_Data*, std::string> pathOf;
  Dat_SeriesData* series = nullptr;
  Vol_Dat_GrpData* group = nullptr;
  bool volumetric = false;
};


TEST_F(VolumeBuild, VolumeFromTheViewersImagesEqualsTheFilesVoxelForVoxel) {
  for (const kxtest::CtAcquisition& a : kxtest::CtAcquisitions(kSize * kSpacing / 2)) {
    SCOPED_TRACE(a.name);
    ASSERT_TRUE(Build(kxtest::CtStack(a, 24, kSize, kSpacing))) << group->GetLastError();
    EXPECT_TRUE(volumetric);
    ExpectVolumeMatchesFiles();
    TearDown();
    group = nullptr;
    series = nullptr;
    pathOf.clear();
  }
}

const double kZ[3] = {0, 0, 1}, kRow[3] = {1, 0, 0}, kCol[3] = {0, 1, 0}, kOrigin[3] = {-19.2, -19.2, -40.0};

// A gantry-tilted acquisition: the image plane turned about the row direction while the
// table moves the slices along z; the volume is the sheared stack, every voxel in place.
TEST_F(VolumeBuild, GantryTiltGivesTheShearedStackWithEverySliceInPlace) {
  const double tilt = 15.0 * 3.14159265358979 / 180.0;
  const double col[3] = {0, std::cos(tilt), std::sin(tilt)};
  const double step[3] = {0, 0, 1.5};
  ASSERT_TRUE(Build(Stack(16, kOrigin, step, kRow, col))) << group->GetLastError();
  EXPECT_TRUE(volumetric);
  EXPECT_EQ(group->GetCount(), 16u);
  ExpectVolumeMatchesFiles();
}

// Slices whose stored values span a narrow range (soft tissue only, or air only below
// 256) are decoded by the image library into 8-bit samples; the volume still takes the
// whole series, each voxel equal to its file's value in Hounsfield units.
TEST_F(VolumeBuild, SlicesOfANarrowValueRangeBuildTheVolumeFromTheirFilesValues) {
  // The program's drawing keeps the stored values (the volume rescales them); the older
  // one keeps the rescaled values: both with signed and unsigned files.
  struct Form {
    bool newDrawing, asSigned;
  };
  for (const Form form : {Form{true, false}, Form{true, true}, Form{false, false}, Form{false, true}}) {
  SCOPED_TRACE(std::string(form.newDrawing ? "stored values, " : "rescaled values, ") +
               (form.asSigned ? "signed Hounsfield samples" : "unsigned samples, intercept -1024"));
  signedHounsfield = form.asSigned;
  CGLUT::InitNewDrawing(form.newDrawing);
  std::vector<kxtest::CtSliceGeometry> slices = Stack(16, kOrigin, kZ, kRow, kCol);
  for (int k = 0; k < 5; ++k) {
    // Soft tissue: -20 .. 80 HU (stored 1004 .. 1104), air: -1024 .. -824 HU (stored 0 .. 200).
    const int base = k < 3 ? 1004 : 0, span = k < 3 ? 101 : 201;
    slices[static_cast<size_t>(k)].pixels.resize(static_cast<size_t>(kSize * kSize));
    for (int p = 0; p < kSize * kSize; ++p)
      slices[static_cast<size_t>(k)].pixels[static_cast<size_t>(p)] = static_cast<uint16_t>(base + (p * 7 + k) % span);
  }
  Boxes boxes;
  ASSERT_TRUE(Build(slices)) << group->GetLastError();
  EXPECT_TRUE(volumetric);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(group->GetCount(), 16u);
  // The case at hand: the image library holds some of these slices in 8 bits.
  int eightBit = 0;
  for (unsigned i = 0; i < series->GetCount(); ++i) {
    CDICOMImage* dicom = static_cast<Dat_ImageData*>(series->GetData(i))->GetDicomImage();
    ASSERT_NE(dicom, nullptr);
    if (dicom->GetInternalBufferDepth() == 8) ++eightBit;
  }
  EXPECT_GT(eightBit, 0);
  ExpectVolumeMatchesFiles();
  // A slice loaded after the volume was built (the background pass) is taken the same way.
  EXPECT_TRUE(group->SetObjectLoaded(1u));
  EXPECT_TRUE(group->SetObjectLoaded(4u));
  ExpectVolumeMatchesFiles();
  CGLUT::InitNewDrawing(false);
  TearDown();
  group = nullptr;
  series = nullptr;
  pathOf.clear();
  }
}

// Slices of one series with rescales of their own (scanners that scale each slice to its
// range): every voxel gives its own file's Hounsfield value, not the value its stored
// sample would have through the first slice's rescale; a slice loaded after the volume was
// built is brought into the volume's rescale too. Rescales whose values would overflow the
// volume's 16 bits at the finest slope keep each value within half of the volume's slope.
TEST_F(VolumeBuild, SlicesWithTheirOwnRescalesGiveEachVoxelItsFilesHounsfieldValue) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> rescales;  // repeated over the slices
    bool exact;
  };
  const Case cases[] = {
      {"intercepts differ", {{1.0, -1024.0}, {1.0, -1000.0}, {1.0, -1024.0}, {1.0, 0.0}}, true},
      {"slopes and intercepts differ", {{1.0, -1024.0}, {2.0, -1000.0}, {0.5, -512.0}}, true},
      {"values beyond 16 bits at the finest slope", {{1.0, -1024.0}, {40.0, -1024.0}}, false},
  };
  CGLUT::InitNewDrawing(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rescales.clear();
    for (int k = 0; k < 16; ++k) rescales.push_back(c.rescales[static_cast<size_t>(k) % c.rescales.size()]);
    ASSERT_TRUE(Build(Stack(16, kOrigin, kZ, kRow, kCol))) << group->GetLastError();
    TI_VolData* volume = group->GetVolData();
    ASSERT_NE(volume, nullptr);
    const double tolerance = c.exact ? 1e-3 : volume->GetRescaleSlope() / 2.0 + 1e-3;
    ExpectVolumeMatchesFiles(tolerance);
    // The volume's value range covers the series' in Hounsfield units.
    double lowest = 1e9, highest = -1e9;
    for (const std::string& path : files) {
      const FileSlice f = ReadFile(path);
      for (int v : f.pixels) {
        lowest = std::min(lowest, v * f.slope + f.intercept);
        highest = std::max(highest, v * f.slope + f.intercept);
      }
    }
    EXPECT_LE(volume->RawToHU(static_cast<float>(volume->GetMinPixelValue())), lowest + tolerance);
    EXPECT_GE(volume->RawToHU(static_cast<float>(volume->GetMaxPixelValue())), highest - tolerance);
    EXPECT_TRUE(group->SetObjectLoaded(1u));
    EXPECT_TRUE(group->SetObjectLoaded(2u));
    ExpectVolumeMatchesFiles(tolerance);
    TearDown();
    group = nullptr;
    series = nullptr;
    pathOf.clear();
  }
  CGLUT::InitNewDrawing(false);
}

// Slices whose positions stray from the equal spacing by less than the stack chooser's
// tolerance (which grows by a hundredth of a millimetre per slice) would be shown where
// they were not acquired: the series is refused, with the reason.
TEST_F(VolumeBuild, ASliceOffItsPlaceRefusesTheSeriesWithTheReason) {
  std::vector<kxtest::CtSliceGeometry> slices = Stack(40, kOrigin, kZ, kRow, kCol);
  slices[30].position[2] += 0.3;
  Boxes boxes;
  EXPECT_FALSE(Build(slices));
  EXPECT_FALSE(volumetric);
  EXPECT_EQ(group->GetVolData(), nullptr);
  EXPECT_EQ(group->GetCount(), 0u);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0].rfind("Cannot create volume from this series", 0), 0u);
  EXPECT_NE(boxes.texts[0].find("not equally spaced"), std::string::npos) << boxes.texts[0];
}

// Series that are not one regular stack: the volume is the longest regular run of the
// series' most common slice form, every slice of it in place, never the whole series
// spread over one box.
TEST_F(VolumeBuild, IrregularSeriesGiveTheirLongestRegularRun) {
  struct Case {
    const char* name;
    std::vector<kxtest::CtSliceGeometry> slices;
    unsigned expected;
  };
  std::vector<Case> cases;
  {  // a gap: slice 12 of 30 missing
    auto s = Stack(30, kOrigin, kZ, kRow, kCol);
    s.erase(s.begin() + 12);
    cases.push_back({"missing slice", s, 17});
  }
  {  // two spacings: 12 slices 1 mm apart, then 20 slices 2 mm apart
    std::vector<kxtest::CtSliceGeometry> s;
    for (int k = 0; k < 12; ++k) s.push_back(Slice(kOrigin, kZ, k, kRow, kCol, k));
    for (int k = 1; k <= 20; ++k) s.push_back(Slice(kOrigin, kZ, 11 + 2 * k, kRow, kCol, 11 + k));
    // The 2 mm grid holds the odd slices of the first part and the whole second part.
    cases.push_back({"unequal spacing", s, 26});
  }
  {  // mixed sizes: three smaller images among twenty
    auto s = Stack(20, kOrigin, kZ, kRow, kCol);
    for (int k : {3, 9, 15}) {
      kxtest::CtSliceGeometry small = Slice(kOrigin, kZ, k + 0.5, kRow, kCol, k);
      small.size = 32;
      s.push_back(small);
    }
    cases.push_back({"mixed sizes", s, 20});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boxes boxes;
    ASSERT_TRUE(Build(c.slices)) << group->GetLastError();
    EXPECT_TRUE(volumetric);
    EXPECT_EQ(group->GetCount(), c.expected);
    EXPECT_TRUE(boxes.texts.empty());
    ExpectVolumeMatchesFiles();
    TearDown();
    group = nullptr;
    series = nullptr;
    pathOf.clear();
  }
}

TEST_F(VolumeBuild, SeriesThatCannotFormAVolumeAreRefused) {
  {  // twelve images of four sizes: no form has enough slices for a stack; no message
    std::vector<kxtest::CtSliceGeometry> s;
    for (int k = 0; k < 12; ++k) {
      s.push_back(Slice(kOrigin, kZ, k, kRow, kCol, k));
      s.back().size = 48 - 8 * (k / 3);
    }
    Boxes boxes;
    EXPECT_FALSE(Build(s));
    EXPECT_FALSE(volumetric);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(group->GetVolData(), nullptr);
    TearDown();
    group = nullptr;
    series = nullptr;
  }
  {  // eight images: a volume, but a series of fewer than 10 objects is not opened
    Boxes boxes;
    EXPECT_FALSE(Build(Stack(8, kOrigin, kZ, kRow, kCol)));
    EXPECT_TRUE(volumetric);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(group->GetCount(), 0u);
    TearDown();
    group = nullptr;
    series = nullptr;
  }
  {  // an image without geometry: refused by both, one message
    files = kxtest::WriteCtSeries(dir.File("nogeo"), Stack(12, kOrigin, kZ, kRow, kCol), "1.2.826.0.1.3680043.9.7433.58", "g");
    series = kxtest::LoadSeriesImages(files);
    ASSERT_NE(series, nullptr);
    static_cast<Dat_ImageData*>(series->GetData(5u))->GetSlice()->columns = 0;
    Vol_Dat_GrpData probe(nullptr);
    EXPECT_FALSE(probe.IsVolumetric(series));
    Boxes boxes;
    group = new Vol_Dat_GrpData(nullptr);
    EXPECT_FALSE(group->SetData(series, nullptr, 0, 0));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("Cannot create volume from this series", 0), 0u);
  }
}

// Seven slices of a stack among ten images: the middle slice is the typical object, the
// series' own windowing answers for every slice, and a report past the last object is
// refused without touching the volume.
TEST_F(VolumeBuild, TypicalObjectWindowingAndLoadReports) {
  auto s = Stack(7, kOrigin, kZ, kRow, kCol);
  for (int k = 0; k < 3; ++k) {
    s.push_back(Slice(kOrigin, kZ, 20 + k, kRow, kCol, k));
    s.back().size = 32;
  }
  ASSERT_TRUE(Build(s)) << group->GetLastError();
  ASSERT_EQ(group->GetCount(), 7u);
  EXPECT_EQ(group->GetTypicalObject(), group->GetData(3u));
  int centre = 0, width = 0;
  bool inverted = true;
  ASSERT_TRUE(group->GetInitParam(&centre, &width, &inverted));
  EXPECT_EQ(centre, 40);  // the images' own
  EXPECT_EQ(width, 400);
  EXPECT_FALSE(inverted);
  series->SetWindowing(-600, 1500, true);
  for (unsigned i = 0; i < 7; ++i) {
    ASSERT_TRUE(group->GetInitParam(i, &centre, &width, &inverted));
    EXPECT_EQ(centre, -600);
    EXPECT_EQ(width, 1500);
    EXPECT_TRUE(inverted);
  }
  int16_t* before = group->GetVolData()->GetSlices()[6];
  EXPECT_FALSE(group->SetObjectLoaded(7u));
  EXPECT_TRUE(group->SetObjectLoaded(6u));
  EXPECT_EQ(group->GetVolData()->GetSlices()[6], before);
  ExpectVolumeMatchesFiles();
}

}  // namespace
