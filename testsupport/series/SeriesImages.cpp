/*
 * Offers two separate ways from DICOM slice files to values in memory. LoadSeriesImages builds a
 * Dat_SeriesData whose images go through Dat_ObjectData::Load_CB and then take their slice
 * geometry from the loaded dataset. ReadSliceFile parses a single file with DCMTK alone and hands
 * back plain numbers. The first gives up the whole series when one file fails, while the second
 * returns what it had filled in so far.
 */
#include <testsupport/SeriesImages.h>

#include <catalog/Dat_Data.h>
#include <catalog/Dat_ImageData.h>
#include <imagebank/CDICOMImage.h>

#include <dcmtk/dcmdata/dctk.h>

#include <cstdint>
#include <filesystem>

namespace kxtest {
namespace {

class ViewerImage : public Dat_ImageData {
 public:
  // The path has to be set before Load_CB runs on the image, so the constructor does it.
  ViewerImage(Dat_Data* parent, const std::string& path) : Dat_ImageData(parent) { SetFilePath(path.c_str()); }
  std::string GetFileName() override { return std::filesystem::path(GetFilePath()).filename().string(); }

  // The geometry the viewer reads from its image.
  bool TakeGeometry() {
    // Works after a successful load; without an image, file or dataset it returns false and leaves
    // the slice untouched.
    DcmFileFormat* file = m_image ? m_image->o_pGetDcmFileFormat() : nullptr;
    DcmDataset* ds = file ? file->getDataset() : nullptr;
    if (!ds) return false;
    TI_SlicePhysicalData* slice = GetSlice();
    Float64 v = 0.0;
    for (unsigned long i = 0; i < 3; ++i) {
      // Position and orientation are required. A missing component ends the call with false, with
      // the earlier components already stored in the slice.
      if (ds->findAndGetFloat64(DCM_ImagePositionPatient, v, i).bad()) return false;
      slice->position[i] = static_cast<float>(v);
    }
    for (unsigned long i = 0; i < 6; ++i) {
      // Values 0 to 2 are the row direction and 3 to 5 the column direction, so index 4 lands in
      // columnDirection[1].
      if (ds->findAndGetFloat64(DCM_ImageOrientationPatient, v, i).bad()) return false;
      (i < 3 ? slice->rowDirection[i] : slice->columnDirection[i - 3]) = static_cast<float>(v);
    }
    // Pixel Spacing is row spacing (between rows) then column spacing (between columns).
    Float64 between = 1.0, along = 1.0;
    ds->findAndGetFloat64(DCM_PixelSpacing, between, 0);
    ds->findAndGetFloat64(DCM_PixelSpacing, along, 1);
    // The two names cross over: a step along a row goes from column to column. A file value of
    // 0.5\0.7 gives spacingAlongColumn 0.5 and spacingAlongRow 0.7.
    slice->spacingAlongRow = static_cast<float>(along);
    slice->spacingAlongColumn = static_cast<float>(between);
    Uint16 rows = 0, columns = 0;
    ds->findAndGetUint16(DCM_Rows, rows);
    ds->findAndGetUint16(DCM_Columns, columns);
    slice->rows = rows;
    slice->columns = columns;
    // Slice Thickness is optional; without it the slice keeps the value it had.
    if (ds->findAndGetFloat64(DCM_SliceThickness, v).good()) slice->sliceThickness = static_cast<float>(v);
    return true;
  }
};

}  // namespace

// An empty list gives an empty series, whereas null means that a file failed.
Dat_SeriesData* LoadSeriesImages(const std::vector<std::string>& files) {
  auto* series = new Dat_SeriesData(nullptr);
  for (const std::string& path : files) {
    auto* image = new ViewerImage(series, path);
    series->AddData(image);
    // Load_CB must come first, because TakeGeometry reads the image that loading produces.
    if (!Dat_ObjectData::Load_CB(image) || !image->TakeGeometry()) {
      series->Release();
      return nullptr;
    }
  }
  return series;
}

// An unreadable file gives a default SliceFile, so callers can recognise it by its empty pixels.
SliceFile ReadSliceFile(const std::string& path) {
  SliceFile f;
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return f;
  DcmDataset* ds = file.getDataset();
  for (unsigned long i = 0; i < 3; ++i) {
    ds->findAndGetFloat64(DCM_ImagePositionPatient, f.position[i], i);
    ds->findAndGetFloat64(DCM_ImageOrientationPatient, f.row[i], i);
    ds->findAndGetFloat64(DCM_ImageOrientationPatient, f.col[i], i + 3);
  }
  // Spacing stays in file order here: [0] lies between rows, [1] between columns.
  ds->findAndGetFloat64(DCM_PixelSpacing, f.spacing[0], 0);
  ds->findAndGetFloat64(DCM_PixelSpacing, f.spacing[1], 1);
  ds->findAndGetFloat64(DCM_RescaleSlope, f.slope);
  ds->findAndGetFloat64(DCM_RescaleIntercept, f.intercept);
  Uint16 representation = 0;
  ds->findAndGetUint16(DCM_PixelRepresentation, representation);
  const Uint16* data = nullptr;
  unsigned long count = 0;
  if (ds->findAndGetUint16Array(DCM_PixelData, data, &count).bad()) return f;
  f.pixels.reserve(count);
  // These are stored values, without slope and intercept applied. The word 0xFFFF becomes -1 when
  // the representation is 1 and 65535 otherwise. The copy is needed because data points into the
  // dataset, which goes away with file.
  for (unsigned long i = 0; i < count; ++i)
    f.pixels.push_back(representation == 1 ? static_cast<int16_t>(data[i]) : static_cast<int>(data[i]));
  return f;
}

}  // namespace kxtest
