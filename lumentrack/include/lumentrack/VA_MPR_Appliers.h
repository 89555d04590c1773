// The appliers of the vessel workspace's MPR windows: they answer the toolbar and menu
// actions (ACTION_* names, compared exactly) of the main MPR window (the wizard's steps,
// its step label and the segmentation threshold), of the sectional window (its tools,
// among them the contour correction) and of the curve window (the panoramic rotation and
// the switch between the two branches of a three-point analysis). Each holds the
// analysis' shared parameters, taken from its window manager's tree when it is made.
#pragma once

#include <lumentrack/VA_BaseParams.h>

#include <reslicer/MPR_Applier.h>
#include <reslicer/MPR_CurveWndManager.h>
#include <reslicer/MPR_Params.h>
#include <reslicer/MPR_SectionalWndManager.h>

#include <memory>
#include <string>

// The contour-correction mode of the sectional window (freehand line merged into the
// lumen contour).
enum { VA_Mode_CorrectContour = 200 };

// A window that shows which branch of a three-point analysis is current; the curve
// window of the vessel workspace is one, and is told when the branch changes.
class VA_BranchView {
 public:
  virtual ~VA_BranchView() = default;
  virtual void UpdateBranch() = 0;
};

class VA_MPR_Applier : public MPR_Applier {
 public:
  explicit VA_MPR_Applier(MPR_WndManager* manager);
  ~VA_MPR_Applier() override;

  // "ACTION_VA_PREVIOUS_STEP" in the analysis step, "ACTION_VA_NEXT_STEP" in the
  // definition step once two landmarks are set, "TEXT_CURRENT_STEP" always,
  // "ACTION_SEGMENTATION_THRESHOLD" in the analysis step; others as an MPR window.
  bool IsFunctionalityAvailable(std::string action) const override;
  // "ACTION_SEGMENTATION_THRESHOLD" in the analysis step: the current vessel's threshold
  // in hundredths; other names (and the threshold in the definition step) as an MPR window.
  bool GetIntValue(std::string name, int& value) override;
  bool SetIntValue(std::string name, int value) override;
  // "TEXT_CURRENT_STEP": the step's label; false for any other name.
  bool GetStringValue(std::string name, std::string& value) override;

 private:
  // The current vessel in the analysis step; null otherwise.
  VA_Vessel* AnalysedVessel() const;

  std::shared_ptr<VA_BaseParams> m_params;
};

class VA_SectionalApplier : public MPR_SectionalApplier {
 public:
  explicit VA_SectionalApplier(MPR_SectionalWndManager* manager);
  ~VA_SectionalApplier() override;

  // A tool of the sectional window becomes its mode; other names as the MPR sectional view.
  bool ApplyFunctionality(std::string action) override;
  // The name of the window's current mode (the contour correction included).
  std::string GetMainMode() override;
  bool IsFunctionalityAvailable(std::string action) const override;
  // The contour correction is active while the window's elements are in the freehand tool.
  bool IsModeActive(std::string action) const override;
  // The contour correction's name, or that of an MPR mode.
  virtual bool GetMainStrMode(std::string& name, int mode);
  // The mode of a tool of the sectional window; mode 0 and false for any other name.
  virtual bool GetMainVAMode(int& mode, const std::string& name);

 private:
  std::shared_ptr<VA_BaseParams> m_params;
};

class VA_CurveApplier : public MPR_CurveApplier {
 public:
  explicit VA_CurveApplier(MPR_CurveWndManager* manager);
  ~VA_CurveApplier() override;

  // The MPR window's actions (not the curve window's fits), then "ACTION_SWITCH_ILIAC":
  // the other branch becomes current and the panorama follows it.
  bool ApplyFunctionality(std::string action) override;
  bool IsFunctionalityAvailable(std::string action) const override;
  // "ACTION_PANORAMIC_ROTATE": the current centre line's rotation in whole degrees; no
  // other value is offered in this window.
  bool GetIntValue(std::string name, int& value) override;
  bool SetIntValue(std::string name, int value) override;

 private:
  std::shared_ptr<VA_BaseParams> m_params;
};
