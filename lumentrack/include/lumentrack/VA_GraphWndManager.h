// The two windows of the analysis step without an image: the graph window (the current
// vessel's measurements along its whole length, with rulers, a scale bar and the lines of
// the key point and the stenosis ends; the wheel and a double click move the active
// section) and the table window (the values of the key point and the stenosis ends and
// the percentages of stenosis). Both read the shared parameters of their parent, the
// vessel-analysis group.
#pragma once

#include <lumentrack/VA_BaseParams.h>

#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndManager.h>

#include <memory>
#include <string>

class MPR_GE_Manager;
class VA_GE_SectionalOnCurve;
class VA_GE_Table;

// The overlay action of the graph window; the window has no other action.
class VA_GraphApplier : public Dsp_Applier {
 public:
  ~VA_GraphApplier() override;
  // "ACTION_SHOW_HIDE_OVERLAY": everything, then the graph's own elements hidden, then
  // nothing, then everything again. False without a window and for other names.
  bool ApplyFunctionality(std::string action) override;
  bool IsFunctionalityAvailable(std::string action) const override;
};

// A black window whose element stage draws the graph.
class VA_GraphWindow : public Dsp_Window {
 public:
  explicit VA_GraphWindow(Dsp_WndManager* manager);
  ~VA_GraphWindow() override;

  // Without the left button or Control held: the active section moves one step per
  // notch (the manager's MoveParallel) and the tree redraws. True.
  bool MyMouseWheel(UINT flags, short delta, CPoint point) override;
  // The active section moves to the clicked height (not the single-window toggle).
  void OnLButtonDblClk(UINT flags, CPoint point) override;

 protected:
  void CreatePipeline(int index) override;
};

class VA_GraphWndManager : public Dsp_WndManager {
 public:
  VA_GraphWndManager();
  ~VA_GraphWndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Family 4 type 0: the stenosis lines follow the mode; the rest as any window manager.
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  // The standard elements (no-data message hidden), the graph, the key-point line, the
  // diameter and area rulers and a scale bar; once.
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;
  // The window and the overlay applier, the window a visible child of the root's window.
  void Initialize() override;
  // The active section's line moves to the point's height.
  void MoveToPoint(TI_3Vec point) override;
  // The shared position moves by -step / 10000, clamped to 0..1; the tree redraws.
  virtual void MoveParallel(int step);

  std::shared_ptr<VA_BaseParams> GetVACommonParams();
  void AddHorizontalLine(MPR_GE_Manager* elements, VA_Point_Type type, bool semiDashed);
  void RemoveHorizontalLine(MPR_GE_Manager* elements, VA_Point_Type type);
  void UpdateStenosisMode();
  // False for a type other than 0; otherwise the stenosis lines follow the mode.
  bool InterpretVACommand(Dsp_Command* command, bool onPath);
  VA_GE_SectionalOnCurve* GetLine(VA_Point_Type type) const { return m_lines[type]; }

 private:
  VA_GE_SectionalOnCurve* m_lines[4] = {nullptr, nullptr, nullptr, nullptr};
};

class VA_TableWndManager : public Dsp_WndManager {
 public:
  VA_TableWndManager();
  ~VA_TableWndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Family 4 type 0: the table redraws; the rest as any window manager.
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  // The standard elements (no-data message hidden) and the table; once.
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;
  // A message window without text, a visible child of the root's window.
  void Initialize() override;
  void MoveToPoint(TI_3Vec) override {}

  std::shared_ptr<VA_BaseParams> GetVACommonParams();
  bool InterpretVACommand(Dsp_Command* command, bool onPath);
  VA_GE_Table* GetTable() const { return m_table; }

 private:
  VA_GE_Table* m_table = nullptr;
};
