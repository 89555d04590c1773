// Film cells of real DICOM samples for the composer's tests: the cell's pipeline fed with
// the image's raster and windowed as the viewer hands cells over.
#pragma once

#include <film/CImageBox.h>

#include <imagebank/CVARNImage.h>
#include <rastercore/TI_Raster.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_Stage.h>
#include <stagechain/RPL_Windowing.h>

#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <corekit/nsModality.h>
#include <imagebank/CGBitmap.h>
#include <testsupport/Process.h>

#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kxfilmtest {

inline std::string Sample(const char* name) { return kxtest::PydicomTestFiles() + "/" + name; }

// A text value of a data set, "<none>" when it is missing.
inline std::string Text(DcmItem* d, const DcmTagKey& tag) {
  OFString v;
  return d->findAndGetOFStringArray(tag, v).good() ? std::string(v.c_str()) : std::string("<none>");
}

// The error lines of DCMTK's dciodvfy for a file.
inline std::set<std::string> Errors(const std::string& path) {
  return kxtest::DciodvfyErrors(path);
}

// Null when the file does not load; the rasters keep the pixels the cells show.
inline CImageBox* CellOf(const std::string& path, std::vector<std::unique_ptr<TI_Raster>>& rasters) {
  auto* cell = new CImageBox();
  if (cell->LoadDicomFile(path) != 1) {
    delete cell;
    return nullptr;
  }
  cell->BuildPipeline();
  RPL_Pipeline* pipeline = cell->GetPipeline();
  rasters.push_back(std::make_unique<TI_Raster>());
  TI_Raster& raster = *rasters.back();
  auto* source = pipeline ? dynamic_cast<RPL_2DSource*>(pipeline->GetStageByType(RPL_TYPE_SOURCE)) : nullptr;
  auto* windowing = pipeline ? dynamic_cast<RPL_BaseWindowing*>(pipeline->GetStageByType(RPL_TYPE_WINDOWING)) : nullptr;
  if (!source || !windowing || !cell->GetDicomImage()->GetRaster(&raster, 0)) {
    delete cell;
    return nullptr;
  }
  source->SetOutRaster(0, &raster);
  const double c = cell->GetDisplayState().GetWindowCenter(), w = cell->GetDisplayState().GetWindowWidth();
  windowing->SetFrom(static_cast<int>(c - w / 2));
  windowing->SetTo(static_cast<int>(c + w / 2));
  return cell;
}

// A one-image series holding the file, loaded as the viewer loads a local file and showing
// the given frame; null (with a failure) when it does not load.
inline CViewerImage* ViewerImageOf(CVARNDefaultSerie& series, const std::string& path, int frame) {
  series.SetSourceKind(viewer::KIND_SINGLE_FILE);
  auto* image = new CViewerImage(&series);
  if (!image->SetLocalFile(path, 0)) {
    delete image;
    return nullptr;
  }
  series.InsertImage(image);
  series.SetImageCount(series.GetImageCount());
  if (!image->LoadLocalFile()) return nullptr;
  image->OnImageLoaded();
  image->SetLoaded(true);
  image->SetCurrentFrame(frame);
  return image;
}

// A picture of 8-bit samples, grey (one per pixel) or RGB (three).
struct Picture {
  int width = 0, height = 0, samples = 1;
  std::vector<int> values;
  int At(int x, int y, int s) const { return values[static_cast<size_t>((y * width + x) * samples + s)]; }
};

// DCMTK's own rendering of one frame of the file: through the window centre and width for
// grey images, the colours as they are for colour images (the test program includes
// <dcmtk/dcmimage/diregist.h> once for those).
inline Picture DcmtkFrame(const std::string& path, int frame, double centre, double width) {
  DcmRLEDecoderRegistration::registerCodecs();
  Picture picture;
  DicomImage image(path.c_str(), CIF_UsePartialAccessToPixelData, static_cast<unsigned long>(frame), 1);
  if (image.getStatus() != EIS_Normal) return picture;
  if (image.isMonochrome()) image.setWindow(centre, width);
  picture.width = static_cast<int>(image.getWidth());
  picture.height = static_cast<int>(image.getHeight());
  picture.samples = image.isMonochrome() ? 1 : 3;
  const auto* data = static_cast<const unsigned char*>(image.getOutputData(8, 0, 0));
  if (!data) return Picture();
  picture.values.assign(data, data + static_cast<size_t>(picture.width * picture.height * picture.samples));
  return picture;
}

// The bitmap's pixels in the same form (its rows run from the bottom up; BGR order).
inline Picture PictureOf(const CGBitmap& bitmap, int samples) {
  Picture picture;
  picture.width = bitmap.GetWidth();
  picture.height = bitmap.GetHeight();
  picture.samples = samples;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const unsigned char* p = bitmap.GetData() + (picture.height - 1 - y) * bitmap.GetNBytesPerLine() + 3 * x;
      if (samples == 1) {
        picture.values.push_back(p[1]);
      } else {
        picture.values.push_back(p[2]);
        picture.values.push_back(p[1]);
        picture.values.push_back(p[0]);
      }
    }
  return picture;
}

// The mean absolute difference of two pictures of one size (-1 when they differ in size).
inline double MeanDifference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.samples != b.samples || a.values.empty()) return -1.0;
  double sum = 0.0;
  for (size_t i = 0; i < a.values.size(); ++i) sum += std::abs(a.values[i] - b.values[i]);
  return sum / static_cast<double>(a.values.size());
}

// An image information configuration whose texts come from the image (patient name, series
// number, windowing), with a print text of its own (patient ID).
inline constexpr char kImageInfos[] = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<root>
  <ImageInfos>
    <Config name="default">
      <ItemGroup pos="TopLeft">
        <item><tag group="0010" element="0010"/></item>
        <item><i18n>Se.: </i18n><tag group="0020" element="0011"/></item>
        <item NonDicomInfo="WindowLevelAndWidth"/>
      </ItemGroup>
    </Config>
  </ImageInfos>
  <PrintInfos>
    <Config name="default">
      <ItemGroup pos="TopLeft"><item><tag group="0010" element="0020"/></item></ItemGroup>
    </Config>
  </PrintInfos>
</root>)";

}  // namespace kxfilmtest
