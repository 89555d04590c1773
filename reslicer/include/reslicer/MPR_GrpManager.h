// The group node of an MPR layout: the parent of the MPR windows of one volume. It owns
// the group's MPR parameters (reference point, plane, slab, algorithm, curve and export
// protocol that every window of the group shares), decides which display and MPR commands
// reach which window, keeps the stack windows' slice thickness consistent with the export
// and answers the landmark and lossy-compression questions of the whole group.
#pragma once

#include <reslicer/MPR_Commands.h>
#include <reslicer/MPR_Params.h>

#include <raycaster/Vol_Managers.h>

#include <initializer_list>
#include <memory>
#include <vector>

class Vol_ExportProtocol;

// Volume-family types the MPR windows use besides those of the volume base.
enum { MPR_VolCmdOrientation = 0, MPR_VolCmdOrientation1 = 1, MPR_VolCmdResetDir = 4, MPR_VolCmdClipping = 5 };

// Manager types the MPR managers answer.
enum { MPR_ManagerTypeWindow = 100, MPR_ManagerTypeExportDialog = 101 };

// The role of the manager's window layout; -1 when its layout is no window layout.
int MPR_LayoutRole(Dsp_Manager* manager);

class MPR_GrpManager : public Vol_GrpManager {
 public:
  MPR_GrpManager();
  // Copies share the group's parameters.
  MPR_GrpManager(const MPR_GrpManager& other);
  MPR_GrpManager& operator=(const MPR_GrpManager& other);
  ~MPR_GrpManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // The group data's image in the middle of the volume's slices; null without data.
  CDICOMImage* GetDicomImage() override;
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  bool PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) override;
  // The first main oblique window's landmarks; 0 and false without one.
  bool GetLandmark(int index, TI_3Vec* point) override;
  int GetNLandmarks() override;
  std::shared_ptr<Dsp_Params> GetParams() override { return m_params; }
  // The series' own windowing, once, when the data are there.
  void InitParams(unsigned int index, unsigned int value) override;
  void Initialize() override;
  Vol_Params* GetVolParams() override { return m_params.get(); }

  virtual bool PropagateDspCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin);
  virtual bool PropagateMPRCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin);
  virtual std::shared_ptr<MPR_Params> GetMPRParams() { return m_params; }
  // The middle image is a lossy-compressed file.
  virtual bool IsLossyCompressed();

  // The first sub-manager whose window has the role (the export dialog's excluded).
  std::shared_ptr<Dsp_Manager> GetSubManagerByRole(int role);
  // Every parameter set of the group takes the protocol as its parallel or radial one.
  void LinkExportProtocol(Vol_ExportProtocol* protocol);
  // The end windows of the stack keep a private thickness while the export is radial.
  void SwitchFromParallelToAngularExport();
  void SwitchFromAngularToParallelExport();
  // The thickness of the last stack end window (role 8 or 9); -1 without one.
  float GetExportSliceThickness();
  // The export dialog's stack window takes the stack's thickness.
  void UpdateStackDlgParams();

 private:
  // The parameters of the windows whose role is one of the roles, in sub-manager order.
  std::vector<MPR_Params*> ParamsOfRoles(std::initializer_list<int> roles);

  std::shared_ptr<MPR_Params> m_params;
  bool m_paramsInitialised = false;
};
