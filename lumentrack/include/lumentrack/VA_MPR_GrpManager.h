// The group of the MPR, sectional and curve windows of the vessel workspace. It is an MPR
// group whose curve is the current vessel's centre line (a copy of it, so that the
// panorama can be turned and shifted without touching the measured vessel's geometry
// until the views write back) and whose sectional position is the analysis' shared
// position: the section the MPR windows show and the active cross-section of the
// analysis are one and the same.
#pragma once

#include <lumentrack/VA_BaseParams.h>

#include <reslicer/MPR_GrpManager.h>

#include <memory>

class Dsp_Command;
class Dsp_Manager;

// The parameters of the vessel analysis that the manager belongs to: those of the nearest
// vessel-analysis group above it (or the manager itself when it is one); null outside a
// vessel-analysis tree.
std::shared_ptr<VA_BaseParams> VA_CommonParamsOf(Dsp_Manager* manager);

class VA_MPR_GrpManager : public MPR_GrpManager {
 public:
  VA_MPR_GrpManager();
  VA_MPR_GrpManager(const VA_MPR_GrpManager&) = default;
  VA_MPR_GrpManager& operator=(const VA_MPR_GrpManager&) = default;
  ~VA_MPR_GrpManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Reference point at the volume's centre, slab of one slice, axial plane; the curve
  // becomes a copy of the current vessel's centre line (an empty one while no vessel is
  // defined) and the sectional position the analysis' shared position.
  void Initialize() override;
  // The vessel analysis' commands (family 4: the stenosis mode changed) reach every window
  // of the group, whichever window sent the tree's last command; the others as the MPR
  // group propagates them.
  bool PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) override;

  // The parent vessel-analysis group's parameters.
  std::shared_ptr<VA_BaseParams> GetVACommonParams();
};
