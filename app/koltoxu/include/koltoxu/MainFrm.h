// The single top-level window of the viewer: it holds the grid of series views, the
// toolbar and the DICOMDIR tree bar, and routes the toolbar commands, the keys and the
// program's private messages. Its message map names the handlers; each forwards to the
// part of the frame's work it belongs to (the configuration files, the placement, the
// series grid, the toolbar, the keys, ... : app/koltoxu/src/FrameParts.h).
#pragma once

#include <koltoxu/DisplayedLayersManager.h>
#include <koltoxu/VARNSplitterWnd.h>

#include <domkit/CGXML.h>
#include <mfcui/CFrameWnd.h>

#include <memory>
#include <string>
#include <vector>

class ZRMFC_VarnToolBarSection;
class CSplashDlg;
class CViewerImage;
class CVARNExamen;
namespace cdbrowse {
class CTreeCtrlBar;
}
class CVARNViewerDoc;
class CVARNViewerView;
struct FrameParts;

// The movie export dialog as the frame drives it: made once on first use, shown and
// hidden by the view's movie export command. The dialog itself comes with the movie export;
// it registers its maker with CMainFrame::SetAviExportDialogMaker.
class IAviExportDialog {
 public:
  virtual ~IAviExportDialog() = default;
  virtual bool IsVisible() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Gives the selected multi-frame image its stored frame selection again as cine range.
  virtual void ApplyCineRange() = 0;
  // The frame slider: its range (refused unless first < last) and its position.
  virtual bool SetSliderRange(int first, int last) = 0;
  virtual bool SetSliderPosition(int position) = 0;
};

// The process-wide display state the frame writes and the views read.
struct CViewerDisplayState {
  int columns = 1, rows = 1;  // the series grid
  bool fullScreen = false;
};
CViewerDisplayState& ViewerDisplayState();

class Ext_Interface;

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame();
  ~CMainFrame() override;

  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCTA lpcs, CCreateContext* pContext) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Posts the grid's re-lay (1165), then lays out the bars and the splitter.
  void RecalcLayout(BOOL bNotify = TRUE) override;

  // Builds and shows the toolbar; 0 on success, -1 on failure.
  int LoadToolBar();
  // The DICOMDIR tree bar: docked at the left, hidden; ToggleTreeBar fills it the first
  // time it is shown (commands 1019 and 32859, the F6 key).
  void CreateTreeBar();
  void ToggleTreeBar();
  // The width the bar takes from the client area while it is shown, else 0.
  int GetTreeBarWidth() const;
  bool IsTreeBarShown() const;
  cdbrowse::CTreeCtrlBar* GetTreeBar() const { return m_pTreeBar.get(); }
  // Adds the DICOMDIR of a folder, or of the folder of a DICOMDIR file, to the tree bar
  // and shows the bar; false (the error in the tree bar's LastError) when it cannot be read.
  bool LoadDicomDir(const std::string& path);

  // The active pane's view, or null.
  CVARNViewerView* GetActiveViewPane();
  // In film mode (a study link file with film pages) the page commands move the grid by a
  // page of films (direction -1 back, 1 forward) and the Down key by one film (0): the
  // top-left view shows the first film and the panes after it the next ones. False, and
  // nothing done, outside film mode.
  bool PageByFilm(int direction);
  CVARNViewerView* GetViewUnderCursor();
  // The pane whose window holds the screen point, or null.
  CVARNViewerView* GetViewAt(POINT screen);
  // Hands a wheel turn to the view under the cursor (screen point x, y); false when the
  // cursor is over no view.
  bool ForwardMouseWheel(UINT flags, short delta, int x, int y);
  // Lays the studies out again on a grid of views: the loading flag is set and the wait
  // cursor shown meanwhile, and the grid becomes the one stored for the current series'
  // modality before the grid message's handler runs.
  void BeginStudyLoading(int columns, int rows);
  bool IsStudyLoading() const { return m_studyLoading; }
  // Shows or hides the movie export dialog (made on first use); shown only with an active
  // view, which then sets its frame slider. False when no dialog can be made.
  bool ToggleAviExportDialog();
  IAviExportDialog* GetAviExportDialog() const { return m_pAviExport.get(); }
  using AviExportDialogMaker = std::unique_ptr<IAviExportDialog> (*)(CMainFrame* parent);
  static void SetAviExportDialogMaker(AviExportDialogMaker maker);
  CVARNViewerDoc* GetViewerDocument();
  // The study the active view shows (its current series' study), or null.
  CVARNExamen* GetActiveStudy();
  int SetImageLayout(int columns, int rows);
  // ---- hanging protocols
  // Selects protocol `protocol` of the document's configuration and its sequence
  // `sequence`, makes it the document's current protocol, builds the document's
  // hanging-protocol study anew for it and has the active view apply it. Coming from an
  // ordinary series, the view's layout and position and the frame's grid are saved first
  // and the grid becomes one view. Without an active view the hanging-protocol study is
  // removed. False when nothing was applied or a cell stays without image.
  bool ApplyHangingProtocol(int protocol, int sequence);
  // The series grid saved when a hanging protocol replaced an ordinary series.
  int GetSavedGridColumns() const { return m_savedColumns; }
  int GetSavedGridRows() const { return m_savedRows; }
  // ---- end of hanging protocols

  // ---- the series grid
  LRESULT SetSeriesGrid(int columns, int rows);
  void DistributeColumns(int width, int columns, int rows, int rowHeight);
  void RecalcSeriesGrid();
  // The toolbar shows the sections that suit the image the user works on (the workspace
  // button of a CT or MR series, ...): its adaptable sections are evaluated again.
  void UpdateImageSections();
  LRESULT ResizeSeriesGrid();
  // Pane walkers: every pane's active image takes its orientation labels again, loses its
  // measurements, or every cell is marked for a new render.
  void UpdateAllPanesOrientation();
  void ReleaseAllPanesImages();
  void SetAllPanesModified();
  void RenderAllCases();

  // ---- placement
  void ToggleFullScreen();
  // The viewer area (enlarged by the window frame while full screen).
  CRect GetViewerRect(bool enlarged) const;

  ZRMFC_VarnToolBarSection* GetToolBar() const { return m_pToolBar.get(); }
  // The toolbar descriptions: button ids and images ("ConfigID"), texts ("ConfigLanguage").
  // The toolbar keeps what it reads of them, and the documents (about 1 MiB) go once it is
  // built; they are read again when asked for (the tools menu), and kept then.
  XML::CGXML& GetConfigIdXml();
  XML::CGXML& GetLanguageXml();
  CVARNSplitterWnd& GetSplitter() { return m_wndSplitter; }
  const CDisplayedLayersManager& GetLayersManager() const { return m_layers; }
  bool IsLayoutReady() const { return m_bLayoutReady; }
  bool IsStudyUpdateTimerRunning() const;
  UINT GetStudyUpdatePeriod() const;
  int GetPadrailPage() const { return m_padrailPage; }

  // ---- splash screen (message 1384): made without a parent, centred on the viewer area
  void ShowSplash();
  CSplashDlg* GetSplash() const { return m_pSplash.get(); }
  // The result of the last configuration or help dialog a command ran (0 before any).
  INT_PTR GetLastDialogResult() const { return m_lastDialogResult; }

  // ---- windowing presets (toolbar combo 1266, its edit command and the keypad digits)
  // Lists entry 0 ("0 : default") and the modality's presets; unless forced, nothing when
  // the combo already lists that modality.
  void FillWindowingCombo(const std::string& modality, bool force);
  // Applies combo entry k to the active image: 0 is the image's own window, k the
  // preset k - 1 of the listed modality.
  void ApplyWindowingEntry(int k);
  // Numeric-pad digit n: the image's VOI LUT or VOI window n, else combo entry n.
  void SelectWindowingEntry(int n);
  const std::string& GetPresetModality() const;

  // The frame's commands that keys sent (for the tests of the keyboard).
  // The advanced workspace on the current series (FrameWorkspace.cpp): opens it, or closes
  // the one that is open.
  void OpenWorkspace(bool comparative);
  bool IsWorkspaceOpen() const { return m_pWorkspace != nullptr; }
  const std::vector<UINT>& GetKeyCommands() const { return m_keyCommands; }
  void ClearKeyCommands() { m_keyCommands.clear(); }

  // A CAD sensitivity label as the toolbar shows it: the masses' or the microcalcifications'.
  static std::string CadSensitivityText(bool masses);

  // The tag test of the adaptable toolbar sections (user pointer: the frame).
  static bool TestToolBarTag(void* user, int group, int element, const char* pattern);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnClose();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);

  // Messages.
  afx_msg LRESULT OnSetSeriesGrid(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRecalcSeriesGrid(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOpeningFile(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSeriesDisplayed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSeriesModality(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdateImageSlider(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnImageSliderMoved(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdateImageCounter(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnResizeSeriesGrid(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCine(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCineRate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInvertImageOrder(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefreshAllViews(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnImagesArrived(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStartNextDownloads(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdateIconViews(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSeriesDownloadDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSeriesDownloadStarts(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowSplash(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStartStudyUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStopStudyUpdate(WPARAM wParam, LPARAM lParam);

  // Commands.
  afx_msg void OnOpenWorkspace();
  afx_msg void OnOpenWorkspaceCompare();
  afx_msg LRESULT OnWorkspaceDestroyed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWorkspaceClosing(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWorkspaceShowFilmComposer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWorkspaceAddFile(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWorkspaceHelp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWorkspaceDictation(WPARAM wParam, LPARAM lParam);
  void CloseWorkspaceAtExit();
  afx_msg void OnFullScreen();
  afx_msg void OnToggleTreeBar();
  afx_msg void OnUpdateDicomExplorer(CCmdUI* pCmdUI);
  afx_msg void OnQuit();
  afx_msg void OnNothing();
  afx_msg void OnDictation();
  afx_msg void OnCdReport();
  afx_msg void OnUpdateConfigurationDialog(CCmdUI* pCmdUI);
  afx_msg void OnHelpDialog();
  afx_msg void OnLegalInformation();
  afx_msg void OnPreferences();
  afx_msg void OnRemoteServers();
  afx_msg void OnPrinterConfiguration();
  afx_msg void OnTransferConfiguration();
  afx_msg void OnPreviousImage();
  afx_msg void OnNextImage();
  afx_msg void OnReferenceLines();
  afx_msg void OnCardioCalibration();
  afx_msg void OnCardioStenosis();
  afx_msg void OnUpdateCardioStenosis(CCmdUI* pCmdUI);
  afx_msg void OnCardioEjectionFraction();
  afx_msg void OnUpdateCardioEjectionFraction(CCmdUI* pCmdUI);
  afx_msg void OnDefineStenosisContour();
  afx_msg void OnAddContourPoint();
  afx_msg void OnExcludeContourArea();
  afx_msg void OnUpdateStenosisReset(CCmdUI* pCmdUI);
  afx_msg void OnVGManual(UINT nID);
  afx_msg void OnUpdateVGManual(CCmdUI* pCmdUI);
  afx_msg void OnVGAutomatic(UINT nID);
  afx_msg void OnUpdateVGAutomatic(CCmdUI* pCmdUI);
  afx_msg void OnVGDelete(UINT nID);
  afx_msg void OnPreviousHP();
  afx_msg void OnNextHP();
  afx_msg void OnPreviousHPStep();
  afx_msg void OnNextHPStep();
  afx_msg void OnUpdateActivateHP(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePreviousHP(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNextHP(CCmdUI* pCmdUI);
  afx_msg void OnUpdateHPStep(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCadSlider(CCmdUI* pCmdUI);
  afx_msg void OnPreviousSerie();
  afx_msg void OnNextSerie();
  afx_msg void OnPreviousPage();
  afx_msg void OnNextPage();
  afx_msg void OnFirstImage();
  afx_msg void OnLastImage();
  afx_msg void OnInvertOrder();
  afx_msg void OnCineBackward();
  afx_msg void OnCineForward();
  afx_msg void OnCineStop();
  afx_msg void OnCineLoop();
  afx_msg void OnCineSlower();
  afx_msg void OnCineFaster();
  afx_msg void OnOverlay();
  afx_msg void OnZoomMode();
  afx_msg void OnZoomRectangle();
  afx_msg void OnGrid1x2();
  afx_msg void OnGrid1x1();
  afx_msg void OnAutoSynchro();
  afx_msg void OnUpdateAutoSynchro(CCmdUI* pCmdUI);
  afx_msg void OnManualSynchro();
  afx_msg void OnUpdateManualSynchro(CCmdUI* pCmdUI);
  afx_msg void OnIconListChange();
  afx_msg void OnShutterMode(UINT nID);
  afx_msg void OnUpdateShutterMode(CCmdUI* pCmdUI);
  afx_msg void OnDeleteShutters();
  afx_msg void OnLoopSequences();
  afx_msg void OnUpdateLoopSequences(CCmdUI* pCmdUI);
  afx_msg void OnPadrailPrevious();
  afx_msg void OnPadrailNext();
  afx_msg void OnSectionTab(UINT nID);
  afx_msg void OnUpdateWindowingCombo(CCmdUI* pCmdUI);
  afx_msg void OnWindowingComboDropDown();
  afx_msg void OnWindowingComboSelChange();
  afx_msg void OnEditWindowingPresets();
  DECLARE_MESSAGE_MAP()

 private:
  // The parts of the frame's work (FrameParts.h) reach its windows and state.
  friend class FramePart;
  friend class FrameDialogs;
  friend class FrameSeriesGrid;
  friend class FrameTreeBar;
  friend class FrameToolBar;
  friend class FrameNavigation;
  friend class FrameDisplayCommands;
  friend class FrameHangingProtocols;
  friend class FrameKeys;
  friend class FrameWorkspace;

  // Enables and locks a toolbar control (or the command's other interface) for MFC's update.
  void UpdateControl(CCmdUI* pCmdUI, bool enable, bool locked);
  // Removes the queued copies of a message (for this window, or for the thread).
  void RemoveQueued(UINT message, bool wholeThread);
  void DestroySplash();

  CDisplayedLayersManager m_layers;
  CVARNSplitterWnd m_wndSplitter;
  std::unique_ptr<cdbrowse::CTreeCtrlBar> m_pTreeBar;
  int m_nImageCount = 0;
  std::unique_ptr<XML::CGXML> m_configIdXml;
  std::unique_ptr<XML::CGXML> m_langXml;
  bool m_bLayoutReady = false;
  int m_savedColumns = 1, m_savedRows = 1;
  std::unique_ptr<ZRMFC_VarnToolBarSection> m_pToolBar;
  int m_padrailPage = 1;
  std::vector<UINT> m_keyCommands;
  Ext_Interface* m_pWorkspace = nullptr;  // owned; the open workspace, or none
  std::unique_ptr<CSplashDlg> m_pSplash;
  INT_PTR m_lastDialogResult = 0;
  std::unique_ptr<IAviExportDialog> m_pAviExport;
  bool m_studyLoading = false;
  std::unique_ptr<FrameParts> m_parts;  // last: its parts refer to the members above
};
