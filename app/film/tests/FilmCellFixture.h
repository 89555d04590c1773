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

#include <testsupport/Process.h>

#include <memory>
#include <string>
#include <vector>

namespace kxfilmtest {

inline std::string Sample(const char* name) { return kxtest::PydicomTestFiles() + "/" + name; }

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

}  // namespace kxfilmtest
