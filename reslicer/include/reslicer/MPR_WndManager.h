// The manager of one planar MPR window: the main oblique plane, the horizontal and
// vertical obliques, the three reference planes and the stack windows of the export. It
// is built from its layout type (role and orientation), shares the group's parameters
// (a reference window keeps its own normal, first axis and thickness), adds its in-image
// controls by role, sets and reads the MPR interaction mode, and moves and turns its plane
// (direction resets, swivel, parallel move, move to a point, slab thickness, pan
// synchronisation). The curve and sectional window managers derive from it.
#pragma once

#include <reslicer/MPR_Params.h>
#include <reslicer/MPR_Window.h>

#include <raycaster/Vol_WndManager.h>

#include <rastercore/TI_ID.h>
#include <rastercore/TI_Mat.h>

#include <memory>
#include <string>

class GE_CheckBox;
class TI_Box;
class GE_Manager;
class GE_MultiChoiceMenu;
class GE_Base;
class MPR_GE_LandmarkButton;
class MPR_GE_Manager;
class MPR_GE_SectionalOnOblique;
class MPR_GrpManager;
class Vol_GE_RefPoint;

// The standard directions of ResetDir.
enum Vol_Orientation : int {
  Vol_Orientation_Axial = 0,
  Vol_Orientation_Sagittal = 2,
  Vol_Orientation_Coronal = 4,
  Vol_Orientation_Acquisition = 6,
  Vol_Orientation_LastOblique = 7,
};

// The orientation of a reference window's layout; 8 for any other window.
enum {
  MPR_OrientationAxial = MPR_WndLayout::kAxial,
  MPR_OrientationSagittal = MPR_WndLayout::kSagittal,
  MPR_OrientationCoronal = MPR_WndLayout::kCoronal,
  MPR_OrientationNone = MPR_WndLayout::kNone
};

class MPR_WndManager : public Vol_WndManager, public MPR_WheelTarget {
 public:
  // Role and orientation come from the type name ("Main", "Axial", "Stack_First", ...).
  explicit MPR_WndManager(const std::string& type);
  // Shares the own parameters, copies the backup.
  MPR_WndManager(const MPR_WndManager& other);
  MPR_WndManager& operator=(const MPR_WndManager& other);
  ~MPR_WndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  // Display commands go to InterpretDspCommand, MPR commands to InterpretMPRCommand; the
  // volume command "reset direction" turns the main planes.
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  bool GetLandmark(int index, TI_3Vec* point) override;
  int GetNLandmarks() override;
  std::shared_ptr<Dsp_Params> GetParams() override { return m_params; }
  int GetManagerType() override { return 100; }
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;
  void DownCopyParams() override;
  TI_3Vec* GetRelatePos() override;
  void Initialize() override;
  void InvalidateSubManagers() override;
  void* PullVariable(Dsp_VarType type, bool upward) override;
  void ResetAll() override;
  void AddDicomText(CDICOMImage* image) override;
  void FitToWindow() override;
  void MoveToPoint(TI_3Vec point) override;
  void GUIResetDir(int direction) override;
  void SetSyncMode(int mode) override;
  Vol_Params* GetVolParams() override { return m_params.get(); }
  // The drags of an MPR window: turning, scrolling and thickening the plane.
  bool MyMouseMove(const Dsp_MouseMode& mode, CPoint point) override;

  virtual void AddGERefPoint(GE_Manager* elements);
  virtual void AddNearestSplineGERefPoint(GE_Manager* elements);
  using Vol_WndManager::MoveParallel;
  // The wheel: delta in wheel units (120 per notch).
  void MoveParallel(int delta) override;
  virtual void SetMode(int mode);
  virtual int GetMode();
  virtual void ResetOblique();
  virtual void GUIReset();
  virtual bool IsSplineInteractive() { return true; }
  // The window commands of the MPR and display families; false leaves the command to the
  // display framework.
  virtual bool InterpretMPRCommand(Dsp_Command* command);
  virtual bool InterpretDspCommand(Dsp_Command* command);
  // The marker of the sectional position on this window's image (priority 190), added to
  // the element manager; the vessel workspace makes one per cross-section (the int).
  virtual MPR_GE_SectionalOnOblique* CreateSectionalOnOblique(MPR_GE_Manager* elements, int pointType);

  // ---- plane geometry -----------------------------------------------------------------
  // Turns a main plane to 0 axial, 2 sagittal, 4 coronal, 6 the acquisition plane or 7
  // the last oblique plane left for one of them.
  void ResetDir(int orientation);
  // A drag of (dx, dy) pixels turns a main plane by 0.01 radian per pixel.
  void Swivel(int dx, int dy);
  // The curve's start point comes into the plane through the reference point.
  void TranslateSplineToRefPoint();
  void SetThickness(float thickness);
  void ChangeThickness(int delta) override;
  void ChangeThickness2(int delta);
  float GetThickness() const;
  void ResetSliceThickness();
  // Plane coordinates relative to the volume centre (the coordinates of the pan).
  TI_Mat CalcPhysToPlane();
  void SynchronizePanOfOtherWindows();
  bool GetPhys2Plane(TI_Mat* out);
  float GetRefImageMMPP();

  // ---- state --------------------------------------------------------------------------
  std::shared_ptr<MPR_Params> GetMPRParams() const { return m_params; }
  MPR_GrpManager* GetMPRGroup() const;
  MPR_Window* GetMPRWindow();
  int GetRole() const;
  int GetOrientation() const;
  MPR_WndLayout* GetMPRLayout() const;
  TI_IDVec* GetNearestSplinePoint() { return &m_nearestSplinePoint; }
  bool StateIsTranslation() const { return m_translation; }
  int GetAlgorithm() const { return m_params->GetAlgorithm(); }
  void SetAlgorithm(int algorithm);
  bool AreRefLinesDisplayed() const;
  void GUIResetOblique();
  void GUIResetRef();
  void GUIResetStack();
  // Saves (true) or restores (false) the plane, slab and view; a restore keeps the
  // current windowing.
  void BackupParams(bool save);
  GE_MultiChoiceMenu* GetModeMenu() const { return m_modeMenu; }
  GE_MultiChoiceMenu* GetAlgorithmMenu() const { return m_algorithmMenu; }
  GE_CheckBox* GetShowLinesBox() const { return m_showLines; }
  Vol_GE_RefPoint* GetRefPointElement() const { return m_refPoint; }

  // The process-wide remembered oblique orientation of ResetDir (normal, first axis) and
  // whether it has been set; for tests that need a fresh start.
  static void ForgetRememberedOblique();

  // Element callbacks (user data: the manager).
  static bool AlgorithmMenuCallback(void* user, GE_Base* element);
  static bool ModeMenuCallback(void* user, GE_Base* element);
  static bool SyncMenuCallback(void* user, GE_Base* element);
  static bool DirectionButtonCallback(void* user, GE_Base* element);
  static bool ResetButtonCallback(void* user, GE_Base* element);
  static bool ShowLinesCallback(void* user, GE_Base* element);
  static bool RefPointMovedCallback(void* user, GE_Base* element);
  // The clipping sphere's circle was edited: the sphere follows its centre.
  static bool ClippingSphereCallback(void* user, GE_Base* element);
  // A landmark button was pressed (the element manager's landmark callback).
  static bool LandmarkCallback(void* user, GE_Base* element);
  // A numbered button recentres every window on its landmark; the ">>" button moves its
  // landmark to the reference point.
  bool LandmarkPushButton(MPR_GE_LandmarkButton* button);
  // A plane line turned the group's plane.
  static void LineModifiedCallback(void* user);
  // The slab-thickness button at the bottom-left corner, bound to this window's slab.
  void AddThicknessButton(GE_Manager* elements);
  // The user finished editing the curve in this window.
  static void CurveEditedCallback(void* user);
  // The thickness text of the corner texts (also the image-info factory's "Thickness").
  static bool ThicknessTextCallback(void* user, GE_Base* element);
  static bool WidthTextCallback(void* user, GE_Base* element);
  static bool LevelTextCallback(void* user, GE_Base* element);

 protected:
  void DoZoom(double factor, bool send) override;
  void ResetMode() override;
  std::shared_ptr<Dsp_ImageInfoFactory> CreateImageInfoFactory() const override;
  // The image window of this manager: an MPR window (the curved and sectional managers
  // make theirs).
  virtual Dsp_Window* CreateWindowObject();
  // Sends a command up the tree through the command queue.
  void Send(int family, int type, void* pointer, int value);
  // The volume box, null without a volume.
  TI_Box* GetVolumeBox() const;
  void RedrawRoot();

  bool m_translation = false;
  std::shared_ptr<MPR_Params> m_params;
  MPR_Params m_backup;
  bool m_backupValid = false;
  GE_MultiChoiceMenu* m_modeMenu = nullptr;       // owned by the window's element manager
  GE_MultiChoiceMenu* m_algorithmMenu = nullptr;  // idem
  GE_MultiChoiceMenu* m_syncMenu = nullptr;       // idem
  Vol_GE_RefPoint* m_refPoint = nullptr;          // idem
  Vol_GE_RefPoint* m_curveRefPoint = nullptr;     // idem
  GE_CheckBox* m_showLines = nullptr;             // idem
  TI_IDVec m_nearestSplinePoint;
};
