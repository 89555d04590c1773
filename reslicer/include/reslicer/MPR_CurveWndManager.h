// The manager of the curved (panoramic) view along the curve drawn in the main window. Its
// reference point is a position in the panorama that follows the group's reference point
// both ways; its slab is the group's curve thickness; the wheel shifts the whole curve
// sideways; its in-image controls choose the slab algorithm and whether the panorama keeps
// equal spacing along and across the curve (fit all) or fills the window (fit to curve).
#pragma once

#include <reslicer/MPR_Applier.h>
#include <reslicer/MPR_WndManager.h>

class GE_MultiChoice;
class GE_Scale;
class MPR_CurveWindow;

class MPR_CurveWndManager : public MPR_WndManager {
 public:
  enum ZoomType { FitAll = 0, FitCurve = 1 };

  MPR_CurveWndManager();
  MPR_CurveWndManager(const MPR_CurveWndManager&) = default;
  MPR_CurveWndManager& operator=(const MPR_CurveWndManager&) = default;
  ~MPR_CurveWndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  void Initialize() override;
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  // Only the reference-point command (type 10) concerns the panorama.
  bool InterpretDspCommand(Dsp_Command* command) override;
  // Nothing while the layout hides the window; else the reference point is placed first.
  bool DrawSubWindows(int flags) override;
  using MPR_WndManager::MoveParallel;
  // The curve moves sideways by 0.04 mm per wheel unit.
  void MoveParallel(int delta) override;

  void SetPanoramicZoomType(int type);
  int GetPanoramicZoomType() const { return m_params->GetPanoramicZoomType(); }
  // The own reference point := the panorama position of the group's reference point.
  void UpdateLocalRefPoint();
  // The group's reference point := the physical point under the own reference point.
  void UpdateGlobalRefPoint();
  MPR_CurveWindow* GetCurveWindow();
  GE_MultiChoice* GetFitMenu() const { return m_fitMenu; }

 protected:
  Dsp_Window* CreateWindowObject() override;
  virtual void AddRefPoint(GE_Manager* elements);
  // The window's own parameters at set-up: a copy of the group's, of the curve type, with
  // its own reference point (a position in the panorama, output pixels) and algorithm, the
  // slab at the curve thickness; the group's volume.
  void InitializeCurveParams();

 private:
  static bool FitMenuCallback(void* user, GE_Base* element);
  static bool LocalRefPointMovedCallback(void* user, GE_Base* element);

  GE_Scale* m_scale = nullptr;         // owned by the window's element manager
  GE_MultiChoice* m_fitMenu = nullptr;  // idem
};

// The curved window's toolbar actions: the two fits; zoom, pan and the measurements are
// not offered on the panorama.
class MPR_CurveApplier : public MPR_Applier {
 public:
  explicit MPR_CurveApplier(MPR_CurveWndManager* manager) : MPR_Applier(manager) {}
  bool ApplyFunctionality(std::string action) override;
  bool IsFunctionalityAvailable(std::string action) const override;
  bool IsModeActive(std::string action) const override;

 private:
  MPR_CurveWndManager* Manager() const;
};
