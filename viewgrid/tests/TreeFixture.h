// Small concrete managers for the tree tests: a leaf that records the commands it is
// offered, and helpers that build groups from rectangles in layout units.
#pragma once

#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_RootManager.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vgtest {

// What a leaf saw: its name, the command's family, type and value, and the on-path flag.
struct Delivery {
  std::string leaf;
  int family, type, value;
  bool onPath;
};

// Overrides answer with fixed values, counters or public fields, so a test sets the outcome
// beforehand and reads the counts afterwards.
class Leaf : public Dsp_Manager {
 public:
  // The log is borrowed and must outlive the leaf; null turns recording off. Several leaves given
  // one log leave a single sequence in delivery order.
  Leaf(std::string name, std::vector<Delivery>* log, TI_Rect relative = TI_Rect(0, 0, 360, 360))
      : m_log(log) {
    SetName(name);
    SetRelativeRect(relative);
  }

  bool InterpretCommand(Dsp_Command* command, bool onPath) override {
    // Recorded before the callback runs, so if onInterpret sends another command that reaches a
    // leaf with this log, its entry follows this one.
    if (m_log) m_log->push_back({GetName(), command->GetFamily(), command->GetType(), command->GetValue(), onPath});
    if (onInterpret) onInterpret(command);
    return true;
  }
  // Here *this is a Leaf, so overload resolution picks the visitor's overload for Dsp_Manager.
  void Accept(Dsp_Visitor& visitor) override { visitor.Visit(*this); }
  void CalcAbsRect(TI_Rect parent) override {
    // Without a layout, m_rect keeps its previous value.
    if (m_layout) m_rect = CalcSubRect(parent, m_layout->GetRelativeRect());
  }
  void CalculateRect(TI_Rect parent) override { CalcClientRect(parent); }
  void DataStructUpdate() override { ++dataUpdates; }
  void DownCopyParams() override {}
  TI_3Vec* GetRelatePos() override { return nullptr; }
  Dsp_Window* GetWindowUnderCursor(int, int) override { return nullptr; }
  void Initialize() override {}
  void CreatePipelines(int) override {}
  void InvalidateSubManagers() override { ++invalidations; }
  bool IsCompatibleWithHorizontalSplit(int) override { return true; }
  bool MouseLeave() override { return false; }
  // Gives the same pointer whatever variable is asked for; the leaf never frees it.
  void* PullVariable(Dsp_VarType, bool) override { return pulled; }
  void RedrawAllFrames() override {}
  void SetAllWindowsInactive() override {}
  void UnfocusAll() override {}
  Dsp_WndManager* GetInitiallyActiveSubManager() override { return nullptr; }
  bool DrawSubWindows(int) override {
    // Counted even when drawResult makes the call return false.
    ++draws;
    return drawResult;
  }

  TI_Rect Sub(TI_Rect parent, TI_Rect relative) { return CalcSubRect(parent, relative); }

  std::function<void(Dsp_Command*)> onInterpret;
  void* pulled = nullptr;
  bool drawResult = true;
  int draws = 0;
  int invalidations = 0;
  int dataUpdates = 0;

 private:
  std::vector<Delivery>* m_log;
};

inline std::shared_ptr<Leaf> AddLeaf(Dsp_GrpManager& group, const std::string& name, std::vector<Delivery>* log,
                                     TI_Rect relative = TI_Rect(0, 0, 360, 360)) {
  auto leaf = std::make_shared<Leaf>(name, log, relative);
  // The returned pointer is the very leaf handed to the group, so its counters and callback stay
  // within the test's reach.
  group.AddManager(leaf);
  return leaf;
}

inline std::shared_ptr<Dsp_GrpManager> AddGroup(Dsp_GrpManager& parent, const std::string& name, TI_Rect relative) {
  auto group = std::make_shared<Dsp_GrpManager>();
  // Name and rectangle are set before AddManager, so the parent receives a finished group; pass
  // the result as parent to nest deeper.
  group->SetName(name);
  group->SetRelativeRect(relative);
  parent.AddManager(group);
  return group;
}

}  // namespace vgtest
