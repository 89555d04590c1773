// The applier of a volume window manager: orientation presets, fit to window,
// volume-of-interest reset and undo, the synchronisation modes of a compare layout and the
// roll reset; which of them are available and which are shown pressed.
#pragma once

#include <viewgrid/Dsp_WndApplier.h>

#include <string>

class Vol_WndManager;

class Vol_Applier : public Dsp_WndApplier {
 public:
  explicit Vol_Applier(Vol_WndManager* manager);
  Vol_Applier(const Vol_Applier&) = default;
  Vol_Applier& operator=(const Vol_Applier&) = default;
  ~Vol_Applier() override;

  bool IsFunctionalityAvailable(std::string action) const override;
  bool ApplyFunctionality(std::string action) override;
  bool IsModeActive(std::string action) const override;

  Vol_WndManager* GetVolWndManager() const;
};
