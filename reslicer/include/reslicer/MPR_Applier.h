// The applier of an MPR window manager: the ACTION names of toolbars and menus that an MPR
// window answers (its mouse modes, the slab algorithm, the slab thickness in thousandths
// of a millimetre, the reference lines, reset, saved states and landmarks); everything
// else as a volume window answers it.
#pragma once

#include <raycaster/Vol_Applier.h>

#include <string>

class MPR_WndManager;

class MPR_Applier : public Vol_Applier {
 public:
  explicit MPR_Applier(MPR_WndManager* manager);
  MPR_Applier(const MPR_Applier&) = default;
  MPR_Applier& operator=(const MPR_Applier&) = default;
  ~MPR_Applier() override;

  bool ApplyFunctionality(std::string action) override;
  std::string GetMainMode() override;
  bool IsFunctionalityAvailable(std::string action) const override;
  bool IsModeActive(std::string action) const override;
  // "ACTION_THICKNESS" only: the slab thickness in thousandths of a millimetre.
  bool GetIntValue(std::string name, int& value) override;
  bool SetIntValue(std::string name, int value) override;

  // The mode of a name in the map of the main windows (roles 1, 2, 3, 7) or in that of
  // the other windows; false, with mode 0, for a name the map lacks.
  static bool GetMainMPRMode(const std::string& name, int& mode);
  static bool GetMainRefMPRMode(const std::string& name, int& mode);
  // The name of a mode; "ACTION_NEUTRAL" and false outside 0..18.
  static bool GetMainStrMode(int mode, std::string& name);

  MPR_WndManager* GetMPRWndManager() const;
};
