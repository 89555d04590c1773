// The path search of the raster core run directly on a volume, for the tests of the
// vessel model and of the views that show its measurements.
#pragma once

#include <lumentrack/VA_Vessel.h>

#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_DijkstraUtils.h>
#include <rastercore/TI_ShortestPath.h>
#include <rastercore/TI_VolData.h>

#include <memory>
#include <vector>

namespace vatest {

// Runs the path search between the points (n + 1 points give n vessels); empty when it
// failed.
inline std::vector<std::shared_ptr<VA_Vessel>> Search(TI_VolData* vol, std::vector<TI_3Vec> points) {
  TI_ShortestPath().SetInterruptRequest(false);
  TI_ShortestPath search(vol);
  std::vector<TI_Vessel> records(points.size() - 1, TI_Vessel(vol->GetBox()));
  std::vector<std::shared_ptr<VA_Vessel>> vessels;
  const bool ok = search.Compute(points.data(), records);
  for (TI_Vessel& r : records) {
    if (ok) {
      vessels.push_back(std::make_shared<VA_Vessel>(&r));
    } else {
      std::unique_ptr<TI_BSpline> line(r.GetCenterLine());
      std::unique_ptr<TI_SPData> data(r.GetSPData());
    }
  }
  return vessels;
}

}  // namespace vatest
