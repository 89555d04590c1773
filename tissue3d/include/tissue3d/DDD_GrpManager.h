// The group of the 3D views (layout types "Grp", "VolRGrp" and "ExportGrp"): it shares
// one view direction and one rendering protocol between its windows, shows either the
// MIP (or sum) window or the volume-rendering part of its layout (the two are stacked on
// one area), and gives its windows the volume of its series.
#pragma once

#include <tissue3d/DDD_Params.h>

#include <raycaster/Vol_Managers.h>

#include <memory>
#include <string>
#include <vector>

class DDD_ExportProtocol;
class DDD_WndManager;
class TI_VolData;

class DDD_GrpManager : public Vol_GrpManager {
 public:
  explicit DDD_GrpManager(const std::string& type = "Grp");
  ~DDD_GrpManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  // The outermost 3D group above the manager (the volume-rendering part is a 3D group
  // inside the 3D group that switches the views); null when there is none.
  static DDD_GrpManager* OutermostAbove(Dsp_Manager* manager);

  // The windows' parameters follow the group's view and protocol; the view comes back to
  // the whole volume from the front when the group's option says so; the first of the
  // stacked views is shown.
  void Initialize() override;
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;
  // The framework's data change (type 6) resets the views; others go to the base.
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  std::shared_ptr<Dsp_Params> GetParams() override { return m_params; }

  virtual void SetRenderingMode(DDD_RenderingMode mode);
  virtual DDD_RenderingMode GetRenderingMode();
  // The reference point of the volume views shown in the window (a group that shows no
  // reference point does nothing).
  virtual void AddGERefPoint(DDD_WndManager* window);
  // Every window back to its start: view, zoom, windowing; the tissue whole again.
  virtual void ResetAll();

  std::shared_ptr<DDD_Params> GetDDDParams() const { return m_params; }
  Vol_Params* GetVolParams() override { return m_params.get(); }
  // The volume the windows show: the one given here, else that of the group's data (or
  // of the 3D group around this one).
  TI_VolData* GetShownVolume();
  void SetVolData(TI_VolData* volume) { m_volume = volume; }
  // The 3D export protocols read from the workspace's configuration ("DDDConfig") when
  // the group was initialised; the current one is the first that is not permanent.
  const std::vector<std::unique_ptr<DDD_ExportProtocol>>& GetExportProtocols() const { return m_exportProtocols; }

  // Every 3D window manager of the group, in tree order.
  std::vector<DDD_WndManager*> GetWndManagers();
  // The window manager shown in a rendering mode (the MIP or sum window for 3, the
  // volume-rendering window for 4), or null.
  DDD_WndManager* GetWndManager(DDD_RenderingMode mode);

 private:
  std::string m_type;
  std::shared_ptr<DDD_Params> m_params;
  DDD_RenderingMode m_mode;
  TI_VolData* m_volume;  // not owned
  std::vector<std::unique_ptr<DDD_ExportProtocol>> m_exportProtocols;
};
