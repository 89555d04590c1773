// The factory of the 3D project ("DDD") of the workspace layouts: the 3D groups and the
// 3D windows by their layout types.
#pragma once

#include <viewgrid/Dsp_ManagerFactory.h>

#include <memory>
#include <string>

class DDD_ManagerFactory : public Dsp_ManagerFactory {
 public:
  DDD_ManagerFactory();
  ~DDD_ManagerFactory() override;
  // "Grp", "VolRGrp", "ExportGrp": 3D groups; "MIP", "Sum", "VolR": 3D windows; "Protocol":
  // the rendering-protocol panel; "ExportDDDMain", "ExportDDDFirst", "ExportDDDLast": the
  // views of a 3D export (the middle, first and last picture of the turn). Empty for any
  // other type.
  std::shared_ptr<Dsp_Manager> CreateManager(std::string type) override;
};
