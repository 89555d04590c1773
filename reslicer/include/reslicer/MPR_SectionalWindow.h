// The window of a sectional (paraxial) view: a plane placed on the group's curve at the
// sectional position, across the curve (para-axial) or along it (para-coronal,
// para-sagittal), through sectional reslice stages that read the group's parameters for
// the curve's projection direction.
#pragma once

#include <reslicer/MPR_Window.h>

class MPR_RPL_SectionalStage;

class MPR_SectionalWindow : public MPR_Window {
  DECLARE_DYNAMIC(MPR_SectionalWindow)

 public:
  explicit MPR_SectionalWindow(Dsp_WndManager* manager) : MPR_Window(manager) {}

  // Both stages that exist take the group's parameters.
  void SetGlobalParams(std::shared_ptr<MPR_Params> params);
  // 0 para-axial, 1 para-coronal, 2 para-sagittal, to both stages.
  void SetParaMode(int mode);
  // A section moved to another place on the curve clears the elements drawn on the old one.
  bool Draw(int pass) override;

  MPR_RPL_SectionalStage* GetSectionalStage(int index) const;

 protected:
  void CreatePipeline(int index) override;
  MPR_RPL_Stage* NewStage() override;

 private:
  // The parameters of the manager's group (the group's curve and plane).
  std::shared_ptr<MPR_Params> GroupParams() const;

  int m_paraMode = 0;
};
