// The leaf base of the manager tree: it hosts one window (a control panel or an image
// window) and keeps it on the manager's computed rectangle.
#pragma once

#include <viewgrid/Dsp_Manager.h>

class CWnd;

class Dsp_CWndManager : public Dsp_Manager {
 public:
  // A copy does not take the hosted window: the window has one owner, which destroys it.
  Dsp_CWndManager(const Dsp_CWndManager& other);
  Dsp_CWndManager& operator=(const Dsp_CWndManager& other);
  ~Dsp_CWndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  void Accept(Dsp_Visitor& visitor) override;
  // The relative rectangle whatever the layout mode (a hidden sibling's lent area
  // applies), then the hosted window moves there and repaints.
  void CalcAbsRect(TI_Rect parent) override;
  void CalculateRect(TI_Rect parent) override;
  void DataStructUpdate() override;
  TI_3Vec* GetRelatePos() override;
  Dsp_Window* GetWindowUnderCursor(int x, int y) override;
  void CreatePipelines(int kind) override;
  void InvalidateSubManagers() override;
  // False when the split position lies inside the manager's horizontal extent.
  bool IsCompatibleWithHorizontalSplit(int position) override;
  bool MouseLeave() override;
  void* PullVariable(Dsp_VarType type, bool upward) override;
  void RedrawAllFrames() override;
  void SetAllWindowsInactive() override;
  void UnfocusAll() override;
  Dsp_WndManager* GetInitiallyActiveSubManager() override;
  void SetWindowActive() override;

  CWnd* GetCWnd() const { return m_window; }
  // Takes ownership of the window (the previous one is destroyed).
  void SetCWnd(CWnd* window);

 protected:
  explicit Dsp_CWndManager(Dsp_Layout* layout = nullptr);
  void PlaceWindow();

  CWnd* m_window;
};
