// The leaf of the manager tree that owns one image window (or, in a control panel, a
// manager dialog box). It turns drags in its window into zoom, pan and windowing changes
// of its parameters and sends the matching commands up the tree, applies the commands
// that come back down, resets the view, adds the window's standard elements, replaces its
// window by a message window, and switches between its window alone and the layout.
#pragma once

#include <viewgrid/Dsp_CWndManager.h>
#include <viewgrid/Dsp_Layout.h>

#include <corekit/nsModality.h>
#include <mfcui/afxwin.h>

#include <memory>

class Dsp_DialogBox;
class Dsp_ImageInfoFactory;
class Dsp_MouseMode;
class Dsp_Params;
class Dsp_Window;
class GE_Base;
class GE_MultiChoice;
class TI_3Vec;

// The layout of a window manager: a role tells subclasses the kind of window.
class Dsp_WndLayout : public Dsp_Layout {
 public:
  Dsp_WndLayout();
  // Copies the relative rectangle and the type name, as Copy does; not the role.
  Dsp_WndLayout(const Dsp_WndLayout& other);
  ~Dsp_WndLayout() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  Dsp_Layout* Clone() override;
  virtual Dsp_WndLayout& operator=(const Dsp_WndLayout& other);
  virtual void SetRole(int role);
  virtual int GetRole();
  virtual int GetMajorRole();
  virtual int GetMinorRole();
  virtual bool IsRoleMain();

 protected:
  int m_role;  // 0 until SetRole
};

class Dsp_WndManager : public Dsp_CWndManager {
 public:
  // Mouse buttons of MyMouseButton.
  enum { kLeft = 0, kMiddle = 1, kRight = 2 };

  // Copies the leaf part, then the five members of this class as raw values.
  Dsp_WndManager(const Dsp_WndManager& other);
  Dsp_WndManager& operator=(const Dsp_WndManager& other);
  // Deletes the hosted window and the drag-start parameters.
  ~Dsp_WndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  void SetParent(Dsp_GrpManager* parent) override;
  bool DrawSubWindows(int flags) override;
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;
  Dsp_WndManager* GetActiveSubWndManager() override;
  void Accept(Dsp_Visitor& visitor) override;
  void CalcAbsRect(TI_Rect parent) override;
  void CalculateRect(TI_Rect parent) override;
  void DataStructUpdate() override;
  void DownCopyParams() override;
  Dsp_Window* GetWindowUnderCursor(int x, int y) override;
  void CreatePipelines(int kind) override;
  bool MouseLeave() override;
  void* PullVariable(Dsp_VarType type, bool upward) override;
  void RedrawAllFrames() override;
  void SetAllWindowsInactive() override;
  void UnfocusAll() override;
  Dsp_WndManager* GetInitiallyActiveSubManager() override;
  void SetWindowActive() override;

  virtual void ResetAll();
  virtual void ResetWindowing();
  virtual void ResetZoomPan();
  virtual void ResetPosition();
  // A drag in the window, named by the tracker; true when the view changed.
  virtual bool MyMouseMove(const Dsp_MouseMode& mode, CPoint point);
  // A press activates the window (left button) and takes the drag-start parameters.
  virtual bool MyMouseButton(int button, bool down, CPoint point);
  virtual bool MyMouseWheel(unsigned flags, short delta, CPoint point);
  // The overlay texts of the image (needs the image-information builder).
  virtual void AddDicomText(CDICOMImage* image);
  // Replaces the window by a message window showing the text.
  virtual void CreateErrorWindow(const char* text);
  virtual void ToggleSingleWindow();
  virtual Dsp_Window* GetWindow();
  virtual Dsp_DialogBox* GetDialog();
  virtual void FitToWindow();
  virtual void MoveToPoint(TI_3Vec point);

  int GetInitiallyActivePriority() const { return m_initiallyActivePriority; }
  void SetInitiallyActivePriority(int priority) { m_initiallyActivePriority = priority; }
  // 0: the series' own windowing; n >= 1: the n-th preset of the series' modality.
  bool SetDefaultWindowing(unsigned preset);
  // Stores the windowing and queues the windowing command for the other windows.
  void SetWindowing(int centre, int width, bool inverted);
  void InvertWindowing();
  void AutoWindowing();
  Dat_SeriesData* GetSeriesData();
  nsModality::E_MODALITIES GetModality();
  Dsp_Params* GetDragStartParams() const { return m_dragStart; }
  GE_MultiChoice* GetSingleWindowButton() const { return m_singleButton; }
  bool AreStandardElementsAdded() const { return m_standardAdded; }
  bool IsSingleWindowShown() const { return m_spare != 0; }

  // Callback of the single-window button (user data: the manager).
  static bool SingleWindowCallback(void* user, GE_Base* element);

 protected:
  explicit Dsp_WndManager(Dsp_Layout* layout = nullptr);

  virtual void FreeVoldata();
  virtual void DoZoom(double factor, bool send);
  virtual void ResetMode();
  virtual std::shared_ptr<Dsp_ImageInfoFactory> CreateImageInfoFactory() const;
  bool BuildImageInfo(void* xml, unsigned length, const char* rootName, const CDICOMImage& image, int layer);
  // Sends a framework command with the parameters as pointer up the tree.
  void SendParamsCommand(int type, int value);
  // Applies the single-window state: this manager alone, or the normal layout.
  void ApplySingleWindowState(bool single);

  uint32_t m_spareWord;
  Dsp_Params* m_dragStart;  // owned
  bool m_standardAdded;
  GE_MultiChoice* m_singleButton;  // owned by the element manager it was added to
  int m_initiallyActivePriority;
};
