// The abstract node of a workspace's manager tree: its layout, its parent group, its
// absolute rectangle, its data structures and group data, and the road of display
// commands up to the root and back down to the windows.
#pragma once

#include <foundation/GObject.h>
#include <foundation/GSubject.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Rect.h>
#include <viewgrid/Dsp_Layout.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CDICOMImage;
class Dat_Manager;
class Dat_SeriesData;
class Dsp_Applier;
class Dsp_CWndManager;
class Dsp_Command;
class Dsp_Dat_GrpData;
class Dsp_DataStruct;
class Dsp_GrpManager;
class Dsp_ManagerTreeFactory;
class Dsp_Params;
class Dsp_ParamsModel;
class Dsp_RootManager;
class Dsp_Visitor;
class Dsp_Window;
class Dsp_WndManager;
class GE_Manager;
class TI_3Vec;

// Values pulled through the tree; the workspaces answer them.
enum Dsp_VarType { Dsp_VarWorkspace0 = 0, Dsp_VarClippingObjectManager = 1, Dsp_VarWorkspace2 = 2, Dsp_VarMPRParams = 3 };

// Synchronisation switches of the root's mask.
enum { Dsp_SyncGeneral = 1, Dsp_SyncWindowing = 2 };

class Dsp_Manager : public FWK::GObject {
 public:
  static constexpr int kDataStructs = 4;

  // Takes ownership of the layout, or creates a default one.
  explicit Dsp_Manager(Dsp_Layout* layout = nullptr);
  // Copies every member as is (pointers shared, not cloned; the group data's count is
  // not touched).
  Dsp_Manager(const Dsp_Manager& other);
  Dsp_Manager& operator=(const Dsp_Manager& other);
  ~Dsp_Manager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  virtual Dsp_GrpManager* GetParent();
  virtual void SetParent(Dsp_GrpManager* parent);
  virtual void SetRect(TI_Rect rect);
  virtual void SetRelativeRect(TI_Rect rect);
  virtual TI_Rect GetRect();
  virtual Dsp_RootManager* GetRootManager();
  virtual bool InitData(Dat_SeriesData* series);
  virtual void InitData(Dsp_Manager* other);
  virtual CDICOMImage* GetDicomImage();
  virtual bool DrawSubWindows(int flags);
  virtual void Draw();
  virtual bool SendUpCommand(Dsp_Command* command, Dsp_Manager* from);
  virtual bool SendDownCommand(Dsp_Command* command, bool onPath);
  virtual bool InterpretCommand(Dsp_Command* command, bool onPath);
  virtual bool PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin);
  virtual bool GetLandmark(int index, TI_3Vec* point);
  virtual int GetNLandmarks();
  virtual void SetLayoutSingle(Dsp_Manager* manager);
  virtual void SetLayoutNormal();
  virtual Dsp_Layout* GetLayout() const;
  virtual std::shared_ptr<Dsp_Params> GetParams();
  virtual bool GetSync(int mask);
  virtual void SetSync(int mask, bool on);
  virtual void RefreshData(unsigned int object);
  virtual void InitParams(unsigned int index, unsigned int value);
  virtual int GetManagerType();
  virtual void RecursivelyFillParamsModels(Dsp_ParamsModel* model);
  virtual Dsp_Dat_GrpData* GetGrpData();
  virtual void SetGrpData(Dsp_Dat_GrpData* data);
  virtual void deleteData();
  virtual void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window);
  virtual Dsp_WndManager* GetActiveSubWndManager();
  virtual bool ComparativeConfiguration();
  virtual bool IsCurrentlyExporting();
  virtual void SetDataManager(Dat_Manager* manager);
  virtual void SetParamsModel(Dsp_ParamsModel* model);
  virtual Dsp_ParamsModel* GetParamsModel();
  virtual Dsp_Manager* GetDataResponsibleManager();
  virtual void SetType(std::string* type);
  virtual Dsp_Manager* SeekSubManagerByType(std::string* type);
  virtual void LayoutIsAboutToChange();
  virtual void SetName(std::string name);
  virtual Dsp_Manager* SeekSubManagerByName(std::string name);
  virtual void Accept(Dsp_Visitor& visitor) = 0;
  virtual void CalcAbsRect(TI_Rect parent) = 0;
  virtual void CalculateRect(TI_Rect parent) = 0;
  virtual void DataStructUpdate() = 0;
  virtual void DownCopyParams() = 0;
  virtual TI_3Vec* GetRelatePos() = 0;
  virtual Dsp_Window* GetWindowUnderCursor(int x, int y) = 0;
  virtual void Initialize() = 0;
  virtual void CreatePipelines(int kind) = 0;
  virtual void InvalidateSubManagers() = 0;
  virtual bool IsCompatibleWithHorizontalSplit(int position) = 0;
  virtual bool MouseLeave() = 0;
  virtual void* PullVariable(Dsp_VarType type, bool upward) = 0;
  virtual void RedrawAllFrames() = 0;
  virtual void SetAllWindowsInactive() = 0;
  virtual void UnfocusAll() = 0;
  virtual Dsp_WndManager* GetInitiallyActiveSubManager() = 0;
  virtual void SetWindowActive();
  virtual void Copy(const Dsp_Manager& other);
  virtual bool AllowSeriesChange();

  Dsp_DataStruct* GetDataStruct(int index) const;
  // Deletes the old structure and stores a clone of the given one (null clears the slot).
  void SetDataStruct(int index, Dsp_DataStruct* data);
  // Replaces the layout pointer without deleting the old one.
  void SetLayoutP(Dsp_Layout* layout) { m_layout = layout; }
  bool IsResponsibleForData() const { return m_dataResponsible != 0; }
  void SetDataResponsibility(bool on) { m_dataResponsible = on ? 1 : 0; }
  const std::string* GetType() const { return m_type.get(); }
  std::string GetName() const { return m_name; }
  Dsp_ManagerTreeFactory* GetMetaFactory() const { return m_treeFactory; }
  void SetMetaFactory(Dsp_ManagerTreeFactory* factory) { m_treeFactory = factory; }
  std::shared_ptr<Dsp_Manager> GetSharedPointer();
  std::shared_ptr<Dsp_Applier> GetApplier() const { return m_applier; }
  Dsp_Manager* GetLastSender() const { return m_lastSender; }
  TI_Multithread& GetBackground() { return m_background; }

 protected:
  // A child's rectangle inside the parent's, from a rectangle in layout units.
  TI_Rect CalcSubRect(TI_Rect parent, TI_Rect relative);
  void CalcClientRect(TI_Rect parent);

  Dsp_ParamsModel* m_paramsModel;
  Dat_Manager* m_dataManager;
  Dsp_GrpManager* m_parent;
  TI_Rect m_rect;
  uint8_t m_spare;
  Dsp_DataStruct* m_dataStructs[kDataStructs];
  TI_Multithread m_background;
  Dsp_Manager* m_lastSender;
  Dsp_Layout* m_layout;
  uint8_t m_dataPending;
  uint32_t m_syncFlags;
  uint8_t m_dataResponsible;
  std::shared_ptr<std::string> m_type;
  std::string m_name;
  Dsp_ManagerTreeFactory* m_treeFactory;
  std::shared_ptr<Dsp_Applier> m_applier;
  Dsp_Dat_GrpData* m_grpData;
};

// Works on a manager tree from outside; each overload defers to its class's base.
class Dsp_Visitor {
 public:
  virtual ~Dsp_Visitor();
  virtual void Visit(Dsp_RootManager& manager);
  virtual void Visit(Dsp_GrpManager& manager);
  virtual void Visit(Dsp_CWndManager& manager);
  virtual void Visit(Dsp_WndManager& manager);
  virtual void Visit(Dsp_Manager& manager);
};

// Carries out ACTION names on one manager; the base answers no to everything.
class Dsp_Applier {
 public:
  virtual ~Dsp_Applier();
  virtual bool ApplyFunctionality(std::string action);
  virtual std::string GetMainMode();
  virtual bool IsFunctionalityAvailable(std::string action) const;
  // True when the action is the main mode.
  virtual bool IsModeActive(std::string action) const;
  virtual bool SetIntValue(std::string name, int value);
  virtual bool GetIntValue(std::string name, int& value);
  virtual bool GetStringValue(std::string name, std::string& value);

  void SetManager(Dsp_Manager* manager) { m_manager = manager; }
  bool IsManagerActive() const;

 protected:
  Dsp_Manager* GetManager() const { return m_manager; }

 private:
  Dsp_Manager* m_manager = nullptr;
};

// Export engines derive from it; while one exists the process is exporting.
class Dsp_Exporter : public FWK::GSubject {
 public:
  Dsp_Exporter();
  Dsp_Exporter(const Dsp_Exporter& other);
  Dsp_Exporter& operator=(const Dsp_Exporter& other);
  ~Dsp_Exporter() override;
  static bool IsCurrentlyExporting();

 protected:
  static void SetCurrentlyExporting(bool on);
  static std::atomic<bool> m_currently_exporting;
};
