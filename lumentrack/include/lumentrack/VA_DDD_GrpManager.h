// The 3D group of the analysis step of the vessel workspace: the MIP and volume-rendering
// windows of the 3D views, restricted to the neighbourhood of the found vessels, turned
// perpendicular to the plane of the user's points and fitted to them, with the current
// vessel's centre line, its key point, markers of the stenosis ends and a reset button.
#pragma once

#include <lumentrack/VA_BaseParams.h>

#include <tissue3d/DDD_GrpManager.h>

#include <memory>

class GE_Manager;
class VA_GE_SplineRefPoint;

class VA_DDD_GrpManager : public DDD_GrpManager {
 public:
  explicit VA_DDD_GrpManager(const std::string& type = "DDD_Grp");
  // The 3D group owns its export protocols: it is not copied.
  VA_DDD_GrpManager(const VA_DDD_GrpManager&) = delete;
  VA_DDD_GrpManager& operator=(const VA_DDD_GrpManager&) = delete;
  ~VA_DDD_GrpManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  // Data change (framework type 6): ResetAll; the reference point's move (type 10) is
  // taken without effect; the stenosis mode (family 4, type 0) shows or hides the
  // stenosis markers; everything else as in a 3D group.
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  // The 3D group's elements, then the current vessel's centre line and key point (when
  // there are vessels) and the reset button "R".
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;
  // The 3D group's set-up without its own fit, the tissue restricted to the vessels'
  // lumen grown by four voxels, then the view turned to the vessels.
  void Initialize() override;
  // The group shows no reference point.
  void AddGERefPoint(DDD_WndManager*) override {}
  // The active window's windowing, then the view turned to the vessels again.
  void ResetAll() override;
  // The view looks perpendicular to the plane of the points and fits them.
  virtual void ResetToVessel();

  std::shared_ptr<VA_BaseParams> GetVACommonParams();
  bool InterpretDspCommand(Dsp_Command* command, bool onPath);
  bool InterpretVACommand(Dsp_Command* command, bool onPath);
  void CreateSplinePoint(GE_Manager* elements, VA_Point_Type type, DDD_RenderingMode mode);
  void DeleteSplinePoint(GE_Manager* elements, VA_Point_Type type, DDD_RenderingMode mode);
  void UpdateStenosisMode();
  VA_GE_SplineRefPoint* GetSplinePoint(VA_Point_Type type, DDD_RenderingMode mode) const {
    return m_splinePoints[type][mode == DDD_RENDERING_MIP ? 0 : 1];
  }

 private:
  // Per point kind, the marker in the MIP and in the volume-rendering window.
  VA_GE_SplineRefPoint* m_splinePoints[4][2] = {};
};
