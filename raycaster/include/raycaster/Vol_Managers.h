// The volume classes of a workspace's manager tree: the group manager of one volume, the
// root that synchronises the groups of a compare layout and registers their volumes onto
// each other, the factory that creates both for the project "Vol", and the mouse-button
// decoder of volume windows. Display commands (family 0) and volume commands (family 1)
// travel through the tree by the rules of PropagateCommand.
#pragma once

#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_ManagerFactory.h>
#include <viewgrid/Dsp_MouseMode.h>
#include <viewgrid/Dsp_RootManager.h>

#include <memory>
#include <string>

class TI_VolData;
class Vol_Params;

// Types of the volume family (1) of commands.
enum {
  Vol_CmdParamsAfterSync = 0,
  Vol_CmdResetVOI = 2,
  Vol_CmdUndoVOI = 3,
  Vol_CmdApplyVOI = 7
};

// The synchronisation modes of a compare layout.
enum Dsp_SyncMode : int { Dsp_SyncNone = 0, Dsp_SyncManual = 1, Dsp_SyncAuto = 2, Dsp_SyncTrivial = 3 };

class Vol_GrpManager : public Dsp_GrpManager {
 public:
  // Its first data structure is a volume data structure.
  explicit Vol_GrpManager(Dsp_Layout* layout = nullptr);
  Vol_GrpManager(const Vol_GrpManager&) = default;
  Vol_GrpManager& operator=(const Vol_GrpManager&) = default;
  ~Vol_GrpManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // The base's; then the reference point goes to the centre of the volume.
  bool InitData(Dat_SeriesData* series) override;
  using Dsp_GrpManager::InitData;
  // Only the synchronisation mode (0, 4) is handled here.
  bool InterpretCommand(Dsp_Command* command, bool fromAbove) override;
  bool PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) override;
  // The base's; the reference point at the volume's centre; the projection views
  // ("MIP", "VolR") follow the reference point of the "Main" view.
  void Initialize() override;
  // The group's parameters as volume parameters (null when it has none of that kind).
  virtual Vol_Params* GetVolParams();

  // The volume of data structure index, null when missing.
  TI_VolData* GetVolData(int index = 0) const;
};

class Vol_RootManager : public Dsp_RootManager {
 public:
  explicit Vol_RootManager(Dsp_Layout* layout = nullptr);
  Vol_RootManager(const Vol_RootManager&) = default;
  Vol_RootManager& operator=(const Vol_RootManager&) = default;
  ~Vol_RootManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Command (0, 4): stores the mode and registers the groups onto the reference group.
  bool InterpretCommand(Dsp_Command* command, bool fromAbove) override;
  bool PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) override;
  // The smallest landmark count among the groups (0 without groups).
  int GetNLandmarks() override;
  // At least two groups, all with the same landmark count.
  virtual bool IsManualSyncPossible();

  Dsp_SyncMode GetSyncMode() const { return m_syncMode; }

 private:
  Dsp_SyncMode m_syncMode = Dsp_SyncNone;
};

// The managers of the project "Vol": "Grp" and "Root".
class Vol_ManagerFactory : public Dsp_ManagerFactory {
 public:
  Vol_ManagerFactory() = default;
  ~Vol_ManagerFactory() override;
  std::shared_ptr<Dsp_Manager> CreateManager(std::string type) override;
};

// Left and middle buttons together rotate; every other combination as the framework names it.
class Vol_MouseMode : public Dsp_MouseMode {
 public:
  Vol_MouseMode() = default;
  ~Vol_MouseMode() override;

 protected:
  std::string CalcMode() const override;
};
