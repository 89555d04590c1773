// The manager of a sectional (paraxial) view: a plane placed on the group's curve at the
// sectional position, across the curve (para-axial) or along it (para-coronal,
// para-sagittal). It keeps its own plane, slab, algorithm and zoom; the curve, the
// sectional position and the sectional width are the group's. The wheel moves the
// section along the curve; its in-image controls choose the mode, the slab algorithm and
// the para mode.
#pragma once

#include <reslicer/MPR_Applier.h>
#include <reslicer/MPR_WndManager.h>

class GE_MultiChoiceMenu;
class MPR_SectionalWindow;

class MPR_SectionalWndManager : public MPR_WndManager {
 public:
  enum ParaMode { ParaAxial = 0, ParaCoronal = 1, ParaSagittal = 2 };

  MPR_SectionalWndManager();
  MPR_SectionalWndManager(const MPR_SectionalWndManager&) = default;
  MPR_SectionalWndManager& operator=(const MPR_SectionalWndManager&) = default;
  ~MPR_SectionalWndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  void Initialize() override;
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;
  // A zoom command first moves the sectional width's stamp (the main window draws it).
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  // The reference point shows only with a curve.
  bool DrawSubWindows(int flags) override;
  // Zoom 4, no pan, the windowing reset.
  void ResetAll() override;
  void GUIReset() override;
  using MPR_WndManager::MoveParallel;
  // The section moves along the curve by 0.0001 of its parameter per wheel unit.
  void MoveParallel(int delta) override;

  void SetParaMode(int mode);
  int GetParaMode() const { return m_paraMode; }
  // The section goes to the curve point nearest to the group's reference point.
  void UpdateSecRefPoint();
  MPR_SectionalWindow* GetSectionalWindow();
  GE_MultiChoiceMenu* GetParaMenu() const { return m_paraMenu; }

 protected:
  Dsp_Window* CreateWindowObject() override;
  virtual void AddRefPoint(GE_Manager* elements);
  virtual void AddModesMenu(GE_Manager* elements);
  virtual void AddOrientationMenu(GE_Manager* elements);

 private:
  static bool ParaMenuCallback(void* user, GE_Base* element);

  int m_paraMode = ParaAxial;
  GE_MultiChoiceMenu* m_paraMenu = nullptr;  // owned by the window's element manager
};

// The sectional window's toolbar actions: the three para modes, and the measurement and
// view tools offered there.
class MPR_SectionalApplier : public MPR_Applier {
 public:
  explicit MPR_SectionalApplier(MPR_SectionalWndManager* manager) : MPR_Applier(manager) {}
  bool ApplyFunctionality(std::string action) override;
  bool IsFunctionalityAvailable(std::string action) const override;
  bool IsModeActive(std::string action) const override;

 private:
  MPR_SectionalWndManager* Manager() const;
};
