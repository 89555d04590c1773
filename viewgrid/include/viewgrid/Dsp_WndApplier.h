// The display framework's applier of the image window managers: it offers the framework's
// ACTION names (reset, inversion, windowing, erasing measurements, showing and hiding the
// overlay, automatic contrast, landmark reset) and carries out those it can on its window.
#pragma once

#include <viewgrid/Dsp_Manager.h>

#include <string>

class Dsp_WndManager;

class Dsp_WndApplier : public Dsp_Applier {
 public:
  // Every graphic-element layer shown by default, and that set without the texts and
  // overlays (layers 4, 8, 16 and 64).
  static constexpr int kDefaultLayers = 0x3FFFFFDF;
  static constexpr int kLayersWithoutTexts = 0x3FFFFF83;

  explicit Dsp_WndApplier(Dsp_WndManager* manager);
  Dsp_WndApplier(const Dsp_WndApplier&) = default;
  Dsp_WndApplier& operator=(const Dsp_WndApplier&) = default;
  ~Dsp_WndApplier() override;

  bool ApplyFunctionality(std::string action) override;
  bool IsFunctionalityAvailable(std::string action) const override;
  // The inversion is active when the manager's parameters are inverted; any other name
  // by the base rule.
  bool IsModeActive(std::string action) const override;

  Dsp_WndManager* GetWndManager() const { return m_wndManager; }
  bool IsWindowActive() const { return IsManagerActive(); }

 private:
  Dsp_WndManager* m_wndManager;  // not owned
};
