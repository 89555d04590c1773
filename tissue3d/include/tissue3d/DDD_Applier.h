// The 3D toolbar and menu actions of a 3D window: the three views (MIP, sum, volume
// rendering), rotation mode, orientations, fit, reset, the volume-of-interest tools and
// their undo and reset, the rendering presets, the lighting, and the clipping sphere.
#pragma once

#include <viewgrid/Dsp_WndApplier.h>

#include <string>

class DDD_WndManager;

class DDD_Applier : public Dsp_WndApplier {
 public:
  explicit DDD_Applier(DDD_WndManager* manager);
  ~DDD_Applier() override;

  bool ApplyFunctionality(std::string action) override;
  bool IsFunctionalityAvailable(std::string action) const override;
  bool IsModeActive(std::string action) const override;
  std::string GetMainMode() override;

  // The presets as actions of the volume-rendering menu.
  static constexpr const char* kPresetBone = "ACTION_VRT_PRESET_BONE";
  static constexpr const char* kPresetVessels = "ACTION_VRT_PRESET_VESSELS";
  static constexpr const char* kPresetSoftTissue = "ACTION_VRT_PRESET_SOFT_TISSUE";

 private:
  DDD_WndManager* m_manager;
};
