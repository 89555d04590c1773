// The managers of the layout project "VA", the vessel analysis workspace, by the manager
// type names of the layout file: the wizard's groups and panel, the workspace's MPR group
// and its curve and sectional windows, the graph and table views, the 3D group, and the
// planar MPR windows for every other name.
#pragma once

#include <viewgrid/Dsp_ManagerFactory.h>

#include <memory>
#include <string>

class VA_ManagerFactory : public Dsp_ManagerFactory {
 public:
  VA_ManagerFactory() = default;
  VA_ManagerFactory(const VA_ManagerFactory&) = default;
  VA_ManagerFactory& operator=(const VA_ManagerFactory&) = default;
  ~VA_ManagerFactory() override;

  // "VA_Grp", "Wiz", "MPR_Grp", "Curve", "Sectional", "Graph", "DDD_Grp", "Table" (exact
  // comparison); any other name gives a planar vessel MPR window of that type ("Main",
  // "Axial", "Coronal", "Sagittal" in the workspace's layouts).
  std::shared_ptr<Dsp_Manager> CreateManager(std::string type) override;
};
