// The inner node of the manager tree: an ordered list of sub-managers that share the
// group's area by their layouts. It places its children, offers commands to them and
// forwards the tree-wide operations to each child in order.
#pragma once

#include <viewgrid/Dsp_Manager.h>

#include <memory>
#include <vector>

class Dsp_GrpManager : public Dsp_Manager {
 public:
  // Bit of the drawing flags: stop at the first child that fails to draw.
  static constexpr int kDrawStopOnFailure = 8;

  explicit Dsp_GrpManager(Dsp_Layout* layout = nullptr);
  Dsp_GrpManager(const Dsp_GrpManager& other);
  Dsp_GrpManager& operator=(const Dsp_GrpManager& other);
  ~Dsp_GrpManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  bool DrawSubWindows(int flags) override;
  bool SendDownCommand(Dsp_Command* command, bool onPath) override;
  void SetLayoutSingle(Dsp_Manager* manager) override;
  void SetLayoutNormal() override;
  void RefreshData(unsigned int object) override;
  void InitParams(unsigned int index, unsigned int value) override;
  void RecursivelyFillParamsModels(Dsp_ParamsModel* model) override;
  Dsp_WndManager* GetActiveSubWndManager() override;
  bool IsCurrentlyExporting() override;
  Dsp_Manager* SeekSubManagerByType(std::string* type) override;
  void LayoutIsAboutToChange() override;
  Dsp_Manager* SeekSubManagerByName(std::string name) override;
  void Accept(Dsp_Visitor& visitor) override;
  void CalcAbsRect(TI_Rect parent) override;
  void CalculateRect(TI_Rect parent) override;
  void DataStructUpdate() override;
  void DownCopyParams() override;
  TI_3Vec* GetRelatePos() override;
  Dsp_Window* GetWindowUnderCursor(int x, int y) override;
  void Initialize() override;
  void CreatePipelines(int kind) override;
  void InvalidateSubManagers() override;
  bool IsCompatibleWithHorizontalSplit(int position) override;
  bool MouseLeave() override;
  void* PullVariable(Dsp_VarType type, bool upward) override;
  void RedrawAllFrames() override;
  void SetAllWindowsInactive() override;
  void UnfocusAll() override;
  Dsp_WndManager* GetInitiallyActiveSubManager() override;
  void SetWindowActive() override;

  virtual std::shared_ptr<Dsp_Manager> GetSubManager(int index);
  virtual void RefreshManager(unsigned int index, unsigned int object);
  virtual Dsp_Manager* GetActiveSubManager();

  void AddManager(std::shared_ptr<Dsp_Manager> manager);
  int GetNSubManagers() const { return static_cast<int>(m_children.size()); }
  std::shared_ptr<Dsp_Manager> GetSubManagerSharedPointer(Dsp_Manager* manager);
  bool GetManagerIndex(unsigned int* index, Dsp_Manager* manager);
  bool RemoveSubTree(Dsp_Manager* manager);
  void DeleteSubManagers();
  bool SetData(Dsp_Dat_GrpData* data);

 protected:
  std::vector<std::shared_ptr<Dsp_Manager>> m_children;
};
