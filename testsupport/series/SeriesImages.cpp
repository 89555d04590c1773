#include <testsupport/SeriesImages.h>

#include <catalog/Dat_Data.h>
#include <catalog/Dat_ImageData.h>
#include <imagebank/CDICOMImage.h>

#include <dcmtk/dcmdata/dctk.h>

#include <filesystem>

namespace kxtest {
namespace {

class ViewerImage : public Dat_ImageData {
 public:
  ViewerImage(Dat_Data* parent, const std::string& path) : Dat_ImageData(parent) { SetFilePath(path.c_str()); }
  std::string GetFileName() override { return std::filesystem::path(GetFilePath()).filename().string(); }

  // The geometry the viewer reads from its image.
  bool TakeGeometry() {
    DcmFileFormat* file = m_image ? m_image->o_pGetDcmFileFormat() : nullptr;
    DcmDataset* ds = file ? file->getDataset() : nullptr;
    if (!ds) return false;
    TI_SlicePhysicalData* slice = GetSlice();
    Float64 v = 0.0;
    for (unsigned long i = 0; i < 3; ++i) {
      if (ds->findAndGetFloat64(DCM_ImagePositionPatient, v, i).bad()) return false;
      slice->position[i] = static_cast<float>(v);
    }
    for (unsigned long i = 0; i < 6; ++i) {
      if (ds->findAndGetFloat64(DCM_ImageOrientationPatient, v, i).bad()) return false;
      (i < 3 ? slice->rowDirection[i] : slice->columnDirection[i - 3]) = static_cast<float>(v);
    }
    // Pixel Spacing is row spacing (between rows) then column spacing (between columns).
    Float64 between = 1.0, along = 1.0;
    ds->findAndGetFloat64(DCM_PixelSpacing, between, 0);
    ds->findAndGetFloat64(DCM_PixelSpacing, along, 1);
    slice->spacingAlongRow = static_cast<float>(along);
    slice->spacingAlongColumn = static_cast<float>(between);
    Uint16 rows = 0, columns = 0;
    ds->findAndGetUint16(DCM_Rows, rows);
    ds->findAndGetUint16(DCM_Columns, columns);
    slice->rows = rows;
    slice->columns = columns;
    if (ds->findAndGetFloat64(DCM_SliceThickness, v).good()) slice->sliceThickness = static_cast<float>(v);
    return true;
  }
};

}  // namespace

Dat_SeriesData* LoadSeriesImages(const std::vector<std::string>& files) {
  auto* series = new Dat_SeriesData(nullptr);
  for (const std::string& path : files) {
    auto* image = new ViewerImage(series, path);
    series->AddData(image);
    if (!Dat_ObjectData::Load_CB(image) || !image->TakeGeometry()) {
      series->Release();
      return nullptr;
    }
  }
  return series;
}

}  // namespace kxtest
