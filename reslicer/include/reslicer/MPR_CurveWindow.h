// The window of the curved (panoramic) view: the volume sampled along the group's curve
// through curve reslice stages. Measurements drawn on the panorama use the curve's
// millimetres per column, and points map between the panorama and physical space.
#pragma once

#include <reslicer/MPR_Window.h>

class MPR_RPL_CurveStage;
class RPL_Stage;

class MPR_CurveWindow : public MPR_Window {
  DECLARE_DYNAMIC(MPR_CurveWindow)

 public:
  explicit MPR_CurveWindow(Dsp_WndManager* manager) : MPR_Window(manager) {}

  // The element manager's pixel size := the curve's millimetres per column.
  void SetGEMScaleFactor();
  // A physical point to its position in the panorama (x, y in output pixels), and back;
  // the zero vector without a stage, an image or a curve.
  TI_3Vec Phys2Screen(TI_3Vec point);
  TI_3Vec Screen2Phys(TI_3Vec point);

  MPR_RPL_CurveStage* GetCurveStage(int index) const;

 protected:
  void CreatePipeline(int index) override;
  MPR_RPL_Stage* NewStage() override;

 private:
  static bool BeforeElements(void* window, RPL_Stage* stage);
};
