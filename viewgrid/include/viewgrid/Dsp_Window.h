// The child window in which a window manager shows its image. Two pipelines paint into
// its raster: 0 a quick picture at once, 1 the full-quality picture, whose background
// part runs on the worker of the tree's background computation and whose device-bound
// end runs on the user-interface thread when message 1036 arrives. It draws a frame in
// the active or inactive colour, turns mouse and keys into graphic-element actions and
// calls of its window manager, and stops any background pass before it handles input.
#pragma once

#include <mfcui/afxwin.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Raster.h>

#include <memory>

class Dsp_DataStruct;
class Dsp_MenuFactory;
class Dsp_MouseMode;
class Dsp_WndManager;
class GE_Manager;
class GE_MultiChoice;
class RPL_BaseGE;
class RPL_BaseWindowing;
class RPL_Blt;
class RPL_GE;
class RPL_Pipeline;
class ZRMFC_MenuXP;

// Messages of the image windows.
constexpr UINT DSP_WM_PAINT_NOW = WM_USER + 11;      // 1035: render and show now (wParam: pass)
constexpr UINT DSP_WM_FINISH_FULL = WM_USER + 12;    // 1036: finish the full-quality picture
constexpr UINT DSP_WM_PROGRESS = WM_USER + 13;       // 1037: progress of a long computation

class Dsp_Window : public CWnd {
  DECLARE_DYNAMIC(Dsp_Window)
  friend class Dsp_WndManager;  // builds the pipelines when the tree asks for them

 public:
  explicit Dsp_Window(Dsp_WndManager* manager);
  // Stops any background pass first: the pass may be preparing this window's pipeline.
  ~Dsp_Window() override;

  // The raster takes the rectangle's size (24-bit interleaved); then the window.
  virtual int MyCreate(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id, CCreateContext* context = nullptr);
  virtual void SetDataStruct(Dsp_DataStruct* data);
  // The raster is the size less margin and frame (0 x 0 while disabled).
  virtual void SetWinRasterSize(int cx, int cy);
  virtual void DataStructUpdate();
  // Pass 0 on the user-interface thread, pass 1 on the background worker.
  virtual bool Draw(int pass);
  virtual bool MouseEnter();
  virtual bool MouseLeave();
  // True (ignored) while a button is held; else stops background work; subclasses scroll.
  virtual bool MyMouseWheel(UINT flags, short delta, CPoint point);
  virtual void SetWindowing(int centre, int width, bool inverted);
  virtual void CalcZoom1MMPP();
  virtual void InvalidateEntirePipeline();
  // The action menu of the window's menu factory, at the point (raised by up to three
  // items when ten fit below it); nothing without factory or when it builds nothing.
  virtual void ShowActionMenu(CPoint point);
  // The series menu: every patient, study and series loaded (commands 1225 on).
  virtual void ShowStudiesMenu(CPoint point);
  // The element menu: "Delete annotation" (command 1525).
  virtual void ShowInteractiveGeMenu(CPoint point);
  // Commands of the window's menus and of the host's toolbar buttons (49999 to 50999,
  // applied to the tree by their action type); others go to the parent window.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  // Runs worker(data) on a new thread behind the modal progress dialog; true (non-zero)
  // when the computation was cancelled.
  int ProgressBar(bool (*worker)(void*), void* data);
  // The factory the host's selector names for this window; the window keeps the one it
  // had when the selector names none that is registered.
  void SetActionMenuFactory();
  // Takes ownership of the factory (the previous one is deleted); null for none.
  void SetActionMenuFactory(Dsp_MenuFactory* factory);
  Dsp_MenuFactory* GetActionMenuFactory() const { return m_actionMenuFactory; }
  // The menu callback of an in-image choice widget: its states as a popup at the
  // button-down point; the chosen one comes back as command 1124 + index.
  static bool ShowChoiceMenu(void* window, void* choice);
  // A snapshot of the full-quality picture; the caller owns it.
  virtual TI_Raster* CreateRaster();
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);

  Dsp_WndManager* GetWndManager() const { return m_manager; }
  void SetWndManager(Dsp_WndManager* manager) { m_manager = manager; }
  RPL_Pipeline* GetPipeline(int index) const { return (index == 0 || index == 1) ? m_pipelines[index] : nullptr; }
  TI_Raster* GetRaster() { return &m_raster; }
  std::shared_ptr<GE_Manager> GetGEM() const { return m_gem; }
  std::shared_ptr<Dsp_MouseMode> GetMouseMode() const { return m_mouseMode; }
  bool GetEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsActive() const { return m_active; }
  void Unfocus() { m_focused = false; }
  CPoint GetLastMouseMovePoint() const { return m_lastMove; }
  CPoint GetButtonDownPoint() const { return m_buttonDown; }
  void SetButtonDownPoint(CPoint point) { m_buttonDown = point; }
  void SetGEMenu(void* choice) { m_choice = static_cast<GE_MultiChoice*>(choice); }
  bool IsInWindow(CPoint point);
  // The active colour; the inactive one is its half, channel by channel.
  void SetColor(COLORREF colour);
  COLORREF GetInactiveColor() const { return m_inactiveColour; }
  void DrawFrame(CDC* dc);
  void InvalidateGEMs();
  void SetActive(bool active);
  void ResetDicomAnnotations();
  void DeleteUserGEs();
  void SetDisplayedLayers(int mask);
  int GetDisplayedLayers();
  void GetAutoWindowing(int& from, int& to);
  int GetBorderWidth() const { return m_border; }
  void SetMargin(int margin) { m_margin = margin; }
  bool IsDicomTextAdded() const { return m_dicomTextAdded; }
  RPL_BaseWindowing* GetWindowingStage(int index) const { return m_windowingStages[index & 1]; }
  TI_Multithread& GetBackground() { return m_background; }

 protected:
  // Builds pipeline index: stages ending in an element stage and a blit stage, the
  // element manager and its standard elements, the raster as output.
  virtual void CreatePipeline(int index) = 0;
  // The parts every CreatePipeline shares. ResetPipeline: a new empty pipeline in place of
  // pipeline index (0 or 1), null for another index. FinishPipeline: the element stage
  // (the pipeline's last stage but the blit) shows the window's element manager, a blit
  // stage draws the picture inside the frame, and the window's raster is the output.
  RPL_Pipeline* ResetPipeline(int index);
  void FinishPipeline(int index, RPL_GE* ge);
  virtual TI_Mat GetScreenToImageTrans();
  virtual void SetDefaultColor();

  // A new owner-drawn popup in place of the previous one, sized for the monitor of the
  // point (client coordinates) from the process-wide parameter set.
  void CreatePopupMenu(int x, int y);
  void DestroyPopupMenu();
  // Finishes pipeline index on the window's device context (its device-bound stages).
  void PostRender(int index);
  // Asks the root to draw the tree (pass 0 at once, pass 1 in the background).
  void DrawRoot();
  void StopBackground(int site) { m_background.StopBackgroundWait(site); }

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMButtonDown(UINT flags, CPoint point);
  afx_msg void OnMButtonUp(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
  afx_msg LRESULT MyPaint(WPARAM pass, LPARAM);
  afx_msg LRESULT MySlowPaint(WPARAM, LPARAM);
  afx_msg LRESULT ProgressBarUpdate(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  bool m_active;
  GE_MultiChoice* m_choice;  // not owned
  ZRMFC_MenuXP* m_popupMenu;  // owned
  std::shared_ptr<Dsp_MouseMode> m_mouseMode;
  RPL_Pipeline* m_pipelines[2];  // owned
  TI_Raster m_raster;
  int m_border;
  int m_margin;
  bool m_enabled;
  COLORREF m_inactiveColour;
  COLORREF m_activeColour;
  std::shared_ptr<GE_Manager> m_gem;
  RPL_BaseGE* m_geStages[2];              // owned by the pipelines
  RPL_BaseWindowing* m_windowingStages[2];  // owned by the pipelines
  RPL_Blt* m_bltStages[2];                // owned by the pipelines
  bool m_focused;
  Dsp_DataStruct* m_dataStruct;  // owned
  Dsp_WndManager* m_manager;     // not owned
  CPoint m_lastMove;
  CPoint m_buttonDown;
  TI_Multithread m_background;
  bool m_skipNextMove;
  bool m_dicomTextAdded;
  CWnd* m_progressDialog;             // not owned
  Dsp_MenuFactory* m_actionMenuFactory;  // owned

 private:
  // A click: the release lies less than 3 pixels from the press in x and in y.
  bool IsClick(CPoint point) const;
  // Element coordinates: the client point less the frame.
  POINT ElementPoint(CPoint point) const;
};
