// The vessel found by the real path search on the CT-angiography phantom, searched once
// for the whole test program, and shared parameters holding it.
#pragma once

#include <memory>
#include <vector>

#include <lumentrack/VA_BaseParams.h>
#include <lumentrack/VA_Vessel.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_ShortestPath.h>
#include <testsupport/CtAngioPhantom.h>

namespace vatest {

// Runs the path search between the points (n + 1 points give n vessels); empty when it
// failed.
inline std::vector<std::shared_ptr<VA_Vessel>> Search(TI_VolData* vol, std::vector<TI_3Vec> points) {
  TI_ShortestPath().SetInterruptRequest(false);
  TI_ShortestPath search(vol);
  std::vector<TI_Vessel> records(points.size() - 1, TI_Vessel(vol->GetBox()));
  std::vector<std::shared_ptr<VA_Vessel>> vessels;
  const bool ok = search.Compute(points.data(), records);
  // As the vessel group does: each centre line from the first point to its own end.
  if (ok) VA_OrientSearchResults(records, points.data());
  for (TI_Vessel& r : records) {
    if (ok) {
      vessels.push_back(std::make_shared<VA_Vessel>(&r));
      vessels.back()->KeepGreyValues(vol);
    } else {
      std::unique_ptr<TI_BSpline> line(r.GetCenterLine());
      std::unique_ptr<TI_SPData> data(r.GetSPData());
    }
  }
  return vessels;
}

// One search on the phantom (the tube between its two landmark planes).
struct Found {
  kxtest::CtAngioPhantom phantom;
  std::shared_ptr<VA_Vessel> vessel;
  Found() {
    using kxtest::CtAngioPhantom;
    auto v = Search(phantom.vol.get(), {CtAngioPhantom::Axis(CtAngioPhantom::kZ0), CtAngioPhantom::Axis(CtAngioPhantom::kZ1)});
    if (!v.empty()) vessel = v[0];
  }
  static Found& Get() {
    static Found f;
    return f;
  }
  // New shared parameters of the analysis step holding the vessel.
  std::shared_ptr<VA_BaseParams> Params() {
    auto p = std::make_shared<VA_BaseParams>();
    p->m_vessels[0] = vessel;
    p->m_vesselCount = 1;
    p->m_step = 2;
    return p;
  }
};

}  // namespace vatest
