// The managers of the layout project "MPR": the group of one volume and its windows, by
// the manager type names of the layout file.
#pragma once

#include <viewgrid/Dsp_ManagerFactory.h>

#include <memory>
#include <string>

class MPR_ManagerFactory : public Dsp_ManagerFactory {
 public:
  MPR_ManagerFactory() = default;
  ~MPR_ManagerFactory() override;
  // "Grp": the group; "Main", "Main_Horizontal", "Main_Vertical", "Axial", "Coronal",
  // "Sagittal", "Stack_Main", "Stack_First", "Stack_Last": planar windows; "Curve",
  // "Sectional": the curved and sectional windows; empty for any other name (exact
  // comparison) and for a kind of window this build does not have.
  std::shared_ptr<Dsp_Manager> CreateManager(std::string type) override;
};
