// The main view: one series of one study of the document shown on a grid of layout cells
// (one CUneImage with its image window per cell), the active cell, the paging through the
// series, the image layouts, the refresh of the cells as the download workers report,
// and the routing of the frame's commands and the program's messages to the active image.
// The view answers its cells' questions through ICaseInfoHost. User-interface thread only.
#pragma once

#include <viewer/CaseImageInfo.h>

#include <mfcui/CDocument.h>

#include <memory>
#include <string>
#include <vector>

class CDICOMImage;
class CFilmComposeurDlg;
class CParametresCase;
class CParametresImage;
class CUneImage;
class CGWnd;
class CGSlicePlan;
class CVARNSerie;
class CVARNExamen;
class CVARNViewerDoc;
class CViewerImage;
class CCmdUI;
class ZRMFC_MenuXP;
struct AFX_CMDHANDLERINFO;
class TI_3Vec;
namespace cdbrowse {
class CGIconView;
}
// ---- working modes, mouse input and cine ----
class CCalibrationDlg;
class CGonometryDlg;
// ---- end of working modes, mouse input and cine ----
// ---- hanging protocols, mammography views, presentation navigation ----
namespace HP {
class CHP;
class CHPSequence;
}  // namespace HP
// ---- end of hanging protocols, mammography views, presentation navigation ----

class CVARNViewerView : public CView, public ICaseInfoHost {
  DECLARE_DYNCREATE(CVARNViewerView)

 public:
  CVARNViewerView();
  ~CVARNViewerView() override;

  CVARNViewerDoc* GetDocument() const;
  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;

  // ---- place in the frame's grid of views
  void SetGridPosition(int row, int column) {
    m_row = row;
    m_column = column;
  }
  int GetGridRow() const { return m_row; }
  int GetGridColumn() const { return m_column; }

  // ---- what the view shows
  CVARNExamen* GetCurrentExamen() const;
  int GetSerieCount() const;
  CVARNSerie* GetCurrentSerie() const override;
  int GetCurrentExamenIndex() const { return m_nCurrentExamen; }
  int GetCurrentSerieIndex() const { return m_nCurrentSerie; }
  // A series shown without the document (tests of the frame's commands): it takes the
  // place of the document's series until DisplaySerie or a null series.
  void SetCurrentSerie(CVARNSerie* serie);
  // The active image's DICOM image and display state given from outside (tests of the
  // keyboard); without them the active cell's image answers.
  void SetActiveImage(CDICOMImage* image, CParametresImage* state) {
    m_activeImageOverride = image;
    m_activeStateOverride = state;
  }
  CDICOMImage* GetActiveDicomImage() const;
  CParametresImage* GetActiveImageParameters() const;

  // ---- accessors of the cells and images
  int GetActiveCaseIndex() const;
  CUneImage* GetActiveCase() const;
  CGWnd* GetActiveWnd() const;
  int GetActiveCaseImageIndex() const;
  CViewerImage* GetActiveImage(bool loadedOnly) const;
  CParametresImage* GetActiveParametresImage() const;
  CViewerImage* GetSerieImage(int index, bool loadedOnly) const;
  CViewerImage* GetCaseImage(int caseIndex) const;
  int GetActiveImageAndCase(CViewerImage** image, CUneImage** cell) const;
  CViewerImage* GetFirstLoadedImage() const;
  CViewerImage* GetFirstCaseImage() const;
  bool IsCurrentSerieHP() const;
  bool IsHangingProtocolSerie() const { return IsCurrentSerieHP(); }
  bool IsLocalizerImage() const;
  bool IsMammoLayout() const;
  CUneImage* GetCase(int index) const;
  int GetCaseIndex(const CUneImage* cell) const override;
  int GetCaseCount() const override;
  // Image position shown in cell `index` (-1 when empty or outside the grid).
  int GetCasePosition(int index) const;
  // Puts image position `position` (-1 for none) in cell `index`.
  void SetCasePosition(int index, int position);
  int FindCaseOfImage(const CViewerImage* image) const;
  int GetCaseAtPoint(POINT viewPoint) const;
  void GetRequestedLayout(int& columns, int& rows) const;
  void SetRequestedLayout(int columns, int rows) {
    m_nRequestedColumns = columns;
    m_nRequestedRows = rows;
  }
  // The layout and the study and series shown, kept when a hanging protocol takes the view.
  void SaveLayout(int columns, int rows) {
    m_nSavedColumns = columns;
    m_nSavedRows = rows;
  }
  void SaveCurrentPosition() {
    m_nSavedExamen = m_nCurrentExamen;
    m_nSavedSerie = m_nCurrentSerie;
  }
  void GetSavedLayout(int& columns, int& rows) const {
    columns = m_nSavedColumns;
    rows = m_nSavedRows;
  }
  int GetSavedExamen() const { return m_nSavedExamen; }
  int GetSavedSerie() const { return m_nSavedSerie; }
  int GetLayoutColumns() const { return m_nColumns; }
  int GetLayoutRows() const { return m_nRows; }
  int GetActiveRow() const { return m_nActiveRow; }
  int GetActiveColumn() const { return m_nActiveColumn; }
  const RECT& GetLayoutRect() const { return m_rcLayout; }
  // The printer lends the layout rectangle to the page while it prints.
  void SetLayoutRect(const RECT& rect) { m_rcLayout = rect; }

  // ---- the frame's notifications
  void NotifyFrameSerieChanged();
  void UpdateFrameImageSlider();
  void RefreshFrameCounters();

  // ---- the grid
  bool SetLayout(int columns, int rows);
  void SetLayoutSwapped(int rows, int columns) { SetLayout(columns, rows); }
  void RecalcLayout();
  void SetActiveCase(int row, int column);
  bool ApplySerieLayout(CVARNSerie* serie, bool force);
  void OnImageLayout(int columns, int rows);
  bool CreateCases(int count);
  void FillCasesFrom(int first);
  // The series' first page image, mapped to a display position.
  int FirstPageImage() const;
  // The series image at display position `position` (through the inverted order).
  CViewerImage* ImageAtPosition(CVARNSerie* serie, int position) const;
  void DestroyCases();
  void UpdateCase(int caseIndex, CViewerImage* image, bool now);
  int UpdateAllCases();
  void RenderCase(CViewerImage* image, bool immediately);
  void UpdateCasesSelection();
  void UpdateLoadedCases();
  void SetCasesModified();
  bool GetCaseInfo(CUneImage* cell, CaseImageInfo* record, bool loadedOnly) override;
  void StartDownloadFromPage(bool restart, bool thumbnail);
  // When the frame's movie export dialog is visible: its slider's range (the series' image
  // count, or the current image's frame count) and position, and the toolbar's button.
  void UpdateAviExportDialog() override;

  // ---- the thumbnail strip
  bool EnsureIconView();
  void ShowIconView();
  void UpdateIconView();
  void OnShowIcons();
  bool IsIconViewShown() const;
  cdbrowse::CGIconView* GetIconView() const;

  // ---- series display and navigation
  bool DisplaySerie(int study, int serie, bool force, bool startDownloads);
  // The document's call: shows series `serie` of study `study` (`series` is the series
  // the document found there, null when none).
  bool DisplaySerie(int study, int serie, CVARNSerie* series);
  int GetDisplayedStudy() const { return m_nCurrentExamen; }
  int GetDisplayedSerie() const { return m_nCurrentSerie; }
  void OnNextPage();
  void OnPreviousPage();
  void OnFirstPage();
  void OnLastPage();
  void ScrollForwardOneImage();
  void ScrollBackOneImage();
  bool ShowImage(int position, bool updateDocument, bool force);
  void ShowImageObject(CViewerImage* image);
  void ShowImageMatching(CViewerImage* other);
  bool ShowImageAtPlane(const CGSlicePlan& plane, const TI_3Vec& reference);
  void ShowMiddleImage();
  void AlignPageOnActiveImage();
  void OnInvertImageOrder();
  void CloseCurrentSerie();
  // The cine option ("Automatic launch of first sequence") is on and the series is RF, XA or US.
  bool IsCurrentSerieCine() const;
  // A new grid asks for the cine of a cine series: the cells start it once their image
  // can play (the request clears when it cannot, see the cells' information record).
  void RequestCineIfCineSerie();
  bool IsCineRequested() const;
  bool IsFilmComposerUsed() const;

  // ---- refreshes the frame asks for
  void UpdateImageCounter();
  void ReapplyZoom();

  // ---- cine (CinePlayer, which holds its state): 0 stops, 1 or -1 plays; true when the
  // state changed
  class CinePlayer& Cine() const;
  int SetCine(int direction, bool flag = true);
  int GetCineDirection() const;
  // The cells' cine bar: plays or stops the view's cine as the frame's Play command does.
  void PlayCine(int direction) override { SetCine(direction); }
  int GetCineFrameRate() const;
  void SetCineFrameRate(int fps);
  int GetCineInterval() const override;
  void SetCineInterval(int ms) override;

  // ---- windowing of the active image (through its display state)
  int SetWindowing(double centre, double width);
  void ApplyVOIWindow(int index);
  void ApplyDicomLut(int index);
  // Back to the image's own window.
  void ResetActiveWindowing();

  // The interaction modes the tool operations select for the left button.
  static constexpr int kNeutralMode = 0, kWindowingMode = 2, kMagnifierMode = 3, kPanMode = 4, kScrollMode = 8,
                       kInvertedMagnifierMode = 9, kDistanceMode = 11, kArrowMode = 13;

  // ---- operations of the viewer's keyboard. Those of the series display page and move
  // through the series; those on the active image's display state act on it; the others
  // belong to the mouse modes, annotations and film composer and only record their call.
  // Every call is recorded (name and argument) for the tests of the keyboard.
  void OnMouseEvent(UINT message, UINT flags, UINT key, POINT point);
  void OnMarkKeyImage();
  // Commands 16180 (title 0), 16298 (1), 16299 (10) and message 1344 (0): a key object
  // selection document of the marked images, its title, author and description asked by
  // the key-object title dialog (ViewKeyObjects.cpp).
  void CreateKeySeries(int titleIndex);
  void OnPreviousImage(bool repeat);
  void OnNextImage(bool repeat);
  void PreviousImage(bool cineForward) override { OnPreviousImage(cineForward); }
  void NextImage(bool cineBackward) override { OnNextImage(cineBackward); }
  void OnPartialView(int direction);
  void OnPreviousSerie();
  void OnNextSerie();
  void DeleteActiveAnnotation();
  void OnActionArrow();
  void OnActionScroll();
  void OnActionInvertedMagnifier();
  void OnActionMagnifier();
  void OnActionDistance();
  void OnActionNeutral();
  void OnActionPan();
  void OnActionText();
  void OnActionWindowing();
  void OnHorizontalFlip();
  void OnVerticalFlip();
  void OnContrastInversion();
  void OnReset();
  void OnSynchroMagnifier();
  void OnOneToOne();
  void OnFitImageToWindow();
  void OnFitBreastToWindow();
  void OnMammoCC();
  void OnMammoMLO();
  void OnMammoML();
  void SendImageUnderCursorToFilmComposer(bool careExport);
  // The image of one cell, as a copy of the cell (nothing for -1).
  void SendCaseToFilmComposer(int cell, bool keepHidden);
  // Adds a copy of a displayed cell to the composer; false when it has no usable image.
  bool AddCellToFilmComposer(CFilmComposeurDlg* composer, int cell);
  void SendDisplayedImagesToFilmComposer();
  void OnPrintSerie();

  struct Operation {
    std::string name;
    long long argument = 0;
  };
  const std::vector<Operation>& GetOperations() const { return m_operations; }
  void ClearOperations() { m_operations.clear(); }
  void Record(const char* name, long long argument = 0) { m_operations.push_back({name, argument}); }
  // The main frame's series-per-view mode: more than one view in its grid.
  bool IsSeriesPerViewMode() const;
  // The cells exist (the view was laid out once).
  bool HasCells() const { return m_pParametresCase != nullptr; }

  // Calls counted for the tests of the frame's messages.
  struct Counters {
    int updateAllCases = 0, updateLoadedCases = 0, updateIconView = 0, recalcLayout = 0, casesModified = 0,
        imageCounter = 0, reapplyZoom = 0, paints = 0;
  };
  const Counters& GetCounters() const { return m_counters; }

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnPrintDialogQuery(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowImage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowSerie(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowPosition(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLoadSelectionIntoFilmComposer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCreateKeySeriesMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCreateKeySeries();
  afx_msg void OnCreateRejectedKeySeries(UINT id);
  afx_msg LRESULT OnSwitchPresentationState(WPARAM wParam, LPARAM lParam);
  // Commands of the grid and of the navigation.
  afx_msg void OnImageLayoutCommand(UINT nID);
  afx_msg void OnAddToFilmComposer();
  afx_msg void OnToggleFilmComposer();
  afx_msg void OnToggleWysiwyg();
  afx_msg void OnCareExport();
  afx_msg void OnUpdateImageLayout(CCmdUI* pCmdUI);
  afx_msg void OnSeriesLayoutCommand(UINT nID);
  afx_msg void OnUpdateSeriesLayout(CCmdUI* pCmdUI);
  afx_msg void OnShowIconsCommand();
  afx_msg void OnNextStudy();
  afx_msg void OnPreviousStudy();
  afx_msg void OnUpdateNextStudy(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePreviousStudy(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNextSerie(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePreviousSerie(CCmdUI* pCmdUI);
  afx_msg void OnPreviousPageCommand();
  afx_msg void OnNextPageCommand();
  afx_msg void OnUpdatePreviousPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
  afx_msg void OnPreviousImageCommand();
  afx_msg void OnNextImageCommand();
  afx_msg void OnUpdateInvertImageOrder(CCmdUI* pCmdUI);
  afx_msg void OnNoAction();
  DECLARE_MESSAGE_MAP()

 private:
  // Shows the page from `first`: fills the cells, restarts the download from the page,
  // focuses the view, tells the frame and refreshes the cells.
  void ShowPageFrom(int first);
  int PositionOfImage(CVARNSerie* serie, CViewerImage* image) const;
  void OnActiveImageChanged();

  // Members of the view, in the order of the view's state.
  double m_dScaleFactor = 1.0;
  int m_nCurrentExamen = -1;
  CParametresCase* m_pParametresCase = nullptr;
  int m_nCaseCount = 0;  // cells allocated in m_pParametresCase
  RECT m_rcLayout{};
  int m_nActiveColumn = 0, m_nActiveRow = 0;
  int m_nColumns = 1, m_nRows = 1;
  int m_bInitialUpdateDone = 0;
  int m_nCurrentSerie = -1;
  unsigned char m_bCursorShown = 1;
  unsigned char m_bWheelActive = 0;
  int m_nRequestedColumns = 1, m_nRequestedRows = 1;
  int m_nSavedColumns = 1, m_nSavedRows = 1;
  int m_nSavedExamen = -1, m_nSavedSerie = -1;
  std::unique_ptr<class ThumbnailStrip> m_thumbnails;
  std::unique_ptr<class FilmComposerSender> m_filmComposer;
  std::unique_ptr<class StudyNavigation> m_navigation;
  std::unique_ptr<class CardiacTools> m_cardiac;
  std::unique_ptr<class ViewPrinter> m_printer;
  std::unique_ptr<class ContextMenus> m_menus;
  std::unique_ptr<class HangingProtocols> m_protocols;
  std::unique_ptr<class PresentationNavigation> m_presentations;
  std::unique_ptr<class CinePlayer> m_cine;
  std::unique_ptr<class StudyUpdate> m_studyUpdate;
  std::unique_ptr<class MeasureWizards> m_wizards;
  std::unique_ptr<class ElementTools> m_tools;
  std::unique_ptr<class MouseDrags> m_drags;
  // The drags and tools act on the cells, the series and the cardiac tools of the view.
  friend class MouseDrags;
  friend class ElementTools;

  // Beyond the view's own state: the place in the frame's grid, the outside series and
  // active image of the tests, the recorded calls.
  int m_row = 0, m_column = 0;
  CVARNSerie* m_pOutsideSerie = nullptr;
  CDICOMImage* m_activeImageOverride = nullptr;
  CParametresImage* m_activeStateOverride = nullptr;
  CViewerImage* m_pLastActiveImage = nullptr;
  Counters m_counters;
  std::vector<Operation> m_operations;
  // Selects the left-button mode of a tool operation.
  void SelectTool(const char* name, int mode);

  // ---- image display commands and synchronisation ----
 public:
  // Display commands on the active image's display state, each followed by the refresh
  // rule that decides which cells, series images and other views take the change.
  void SetColorLevels(int red, int green, int blue);
  void SetContrastEnhancement(int index);
  void ToggleFilter();
  void OnRotateClockwise();
  void OnRotateCounterClockwise();
  void SetActiveZoomState(int type);
  void OnEraseMeasurements();
  void ReloadAsDicom();
  // False (with the warning box) when the active image's pixels are not square.
  bool CheckMovieExport();
  void EraseActiveMeasurements();
  void UpdateActiveImageOrientation();
  void RefreshAfterDisplayChange(CParametresImage* state, bool windowing, bool inversionAndVOI, bool geometry,
                                 bool filter);
  void RefreshCasesAfterChange();
  // After a display change of the active image: the active cell is redrawn at once,
  // the other cells that show images are asked to follow.
  void RefreshActiveAfterChange(bool geometry);

  // Synchronisation with the other views of the document.
  bool CanSynchronizeWith(const CVARNViewerView* other) const;
  bool CanShareDisplayWith(const CVARNViewerView* other) const;
  bool CanShareDisplayWithOther(const CVARNViewerView* other) const;
  bool MatchSerieWith(CVARNViewerView* other);
  bool HasSynchronizedView() const;
  void SyncOtherViewsAfterImageChange(bool refreshSameFrame, bool propagate);
  void OnShowReferenceLines();
  void OnSeriesSynchro();
  void OnStudiesSynchro();
  void OnSynchroZoom();

  // Command entries of the message map (toolbar ids and context-menu ids).
  afx_msg void OnHorizontalFlipCommand() { OnHorizontalFlip(); }
  afx_msg void OnVerticalFlipCommand() { OnVerticalFlip(); }
  afx_msg void OnContrastInversionCommand() { OnContrastInversion(); }
  afx_msg void OnResetCommand() { OnReset(); }
  afx_msg void OnFitCommand() { SetActiveZoomState(0); }
  afx_msg void OnOneToOneCommand() { SetActiveZoomState(1); }
  // Command 16084: after the pixel check, the main frame shows or hides the movie export.
  afx_msg void OnMovieExportCommand();
  afx_msg void OnVOIWindowCommand(UINT id);
  afx_msg void OnDicomLutCommand(UINT id);
  afx_msg void OnUpdateContrastInversion(CCmdUI* pCmdUI);
  afx_msg void OnUpdateReloadAsDicom(CCmdUI* pCmdUI);
  afx_msg void OnUpdateShowReferenceLines(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSeriesSynchro(CCmdUI* pCmdUI);
  afx_msg void OnUpdateStudiesSynchro(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSynchroZoom(CCmdUI* pCmdUI);

  // ---- study update (StudyUpdate) and context menus (ContextMenus) ----
 public:
  // The study update (command 16330, also the frame's study-update timer): the document
  // re-reads its studies and the view stays on the image the user was looking at.
  void OnStudyUpdate();
  // Shows the first image of the current series whose SOP instance UID is uid; false
  // when none matches.
  bool ShowImageByUID(const std::string& uid);
  // Whether the user stopped the last update with Escape while it downloaded.
  bool WasStudyUpdateStopped() const;
  // The summary of the last update that changed something (kept, not shown).
  const std::string& GetStudyUpdateSummary() const;
  // After an update the series lists its new images only once its workers re-read its
  // link file: as images arrive the view shows the remembered image again, until the
  // series lists all it announced.
  void FollowImageAfterStudyUpdate();

  // The context menus (ContextMenus.cpp): which menu a released button opens (0 none, 1 the
  // tools menu, 2 the image menu), the menus built, shown and their entry carried out.
  static constexpr int kNoMenu = 0, kToolsMenu = 1, kImageMenu = 2;
  int ChooseContextMenu(UINT message, int kindBefore, UINT flags);
  // A right or middle button released at screenPoint: opens the chosen menu there.
  void OnContextMenuButtonUp(UINT message, int kindBefore, UINT flags, POINT screenPoint);
  int BuildToolsMenu(ZRMFC_MenuXP& menu);
  int BuildImageMenu(ZRMFC_MenuXP& menu);
  UINT ShowContextMenu(int which, POINT screenPoint);
  void ExecuteContextMenuCommand(UINT id);
  void TranslateMenuCaptions();
  bool IsContextMenuOpen() const;
  // The menus decode their list entries' ids; every command then goes on to the ordinary
  // command handling.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  afx_msg void OnStudyUpdateCommand();

  // ---- working modes, mouse input and cine ----
 public:
  // The mouse entry of the view: hit-tests the cells, selects the one under the point,
  // lets the application translate the event and dispatches it to the working modes.
  bool HandleMouseEvent(UINT message, UINT flags, UINT key, POINT point);
  // The wheel as the main frame forwards it to the active view.
  void OnMouseWheelScroll(UINT flags, short delta, POINT point);
  // Selects a working mode for the left button (the mode commands and the keyboard);
  // false when refused (a drag under way, or a gonometry without its six points).
  bool SelectWorkingMode(int code);
  // The working-mode cursor; the mode cursor only with the flag.
  void SetViewCursor(bool useModeCursor);
  void ResetModeOnImageChange();
  // Cine of the shown series in the active cell, or of the active multi-frame image.
  bool StartCine(int direction, bool option);
  bool StopCineNow();
  void StopCine();
  // 0 without cine, else the direction of the running cine.
  int GetCineState() const override;
  bool IsWheelActive() const { return m_bWheelActive != 0; }
  bool IsPanMoved() const;
  // The active image's measurement manager has an active element.
  bool HasActiveMeasurement() const;
  // 16253: starts the gonometry wizard on the active image (made on first use), or brings
  // the wizard under way forward.
  void OnGonometry();
  CGonometryDlg* GetGonometryDlg() const;
  // 16091: the calibration dialog with what the calibration mode measured (catheter width,
  // sphere diameter, grid length, in image pixels); then the calibration elements go.
  void OnValidateCalibration();
  // The dialog on a measured value; true when a pixel size was applied (to the active
  // image, or to every series of the study). The mode returns to neutral in every case.
  bool RunCalibrationDialog(float value);
  CCalibrationDlg* GetCalibrationDlg() const;
  // The last pixel size the calibration dialog gave (the dialog offers it again).
  static float GetLastCalibration();
  // The synchronised-magnifier flag (16160), one for the program.
  static bool IsMagnifierSynchronised() { return s_bSynchroMagnifier; }

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
  afx_msg LRESULT OnCineTick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnWorkingModeCommand(UINT nID);
  afx_msg void OnUpdateWorkingMode(CCmdUI* pCmdUI);
  afx_msg void OnSynchroMagnifierCommand();
  afx_msg void OnUpdateSynchroMagnifier(CCmdUI* pCmdUI);
  afx_msg void OnCineLoopCommand();
  afx_msg void OnCineSpeedResetCommand();
  afx_msg void OnUpdateCinePlay(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCineStop(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCineLoop(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCineSpeedReset(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePreviousNextImage(CCmdUI* pCmdUI);

 private:
  bool SelectCaseAt(POINT point);
  // A right or middle release: the mouse entry, then the context menu it asks for.
  void ReleaseAndOpenMenu(UINT message, UINT flags, POINT point);

  static bool s_bSynchroMagnifier;
  // ---- end of working modes, mouse input and cine ----
  // ---- hanging protocols and mammography views (HangingProtocols), presentation navigation
  // (PresentationNavigation): the frame's and the message map's entries forward to them ----
 public:
  // The mammography view types: 0 none, 1 CC, 2 ML, 4 MLO.
  static constexpr int kMammoViewCC = 1, kMammoViewML = 2, kMammoViewMLO = 4;
  // The layout name of a view type in the configuration's definitions ("" for others).
  static std::string MammoViewTypeName(int type);
  int GetMammoViewType() const;
  // The frame's protocol selection: the downloads pause, the protocol's current sequence
  // is applied, every view's series downloads again from its page.
  bool ApplyHangingProtocol(const HP::CHP& protocol);
  // The sequence's grid through the frame, then every cell's image aligned; false as
  // soon as a cell has no image.
  bool ApplyHPSequence(const HP::CHPSequence& sequence);
  void ExitMammoView();

 protected:
  afx_msg void OnMammoCCCommand();
  afx_msg void OnMammoMLCommand();
  afx_msg void OnMammoMLOCommand();
  afx_msg void OnFitBreastCommand();
  afx_msg void OnFirstCadCommand();
  afx_msg void OnNextPresentationStateCommand();
  afx_msg void OnPresentationStateEntry(UINT nID);
  afx_msg void OnCadEntry(UINT nID);
  afx_msg LRESULT OnNextCadObject(WPARAM wParam, LPARAM lParam);

 private:
  // Places the cells by the placement sequence (a hanging-protocol series or a mammography
  // view type); fresh empties the cells first.
  void PlaceHangingProtocolImages(bool fresh);
  // ---- cardiac analyses: the message map's handlers forward to CardiacTools ----
 public:
  void OnStenosisAnalysis();
  void OnVGAnalysis();
  void OnStenosisArea();
  void OnWallMotion();
  void OnCardioReset();
  void OnStenosisZoom();
  void OnHeightAndWeight();

 protected:
  afx_msg void OnUpdateStenosisAnalysis(CCmdUI* pCmdUI);
  afx_msg void OnUpdateVGAnalysis(CCmdUI* pCmdUI);
  afx_msg void OnUpdateStenosisArea(CCmdUI* pCmdUI);
  afx_msg void OnUpdateWallMotion(CCmdUI* pCmdUI);
  afx_msg void OnUpdateStenosisZoom(CCmdUI* pCmdUI);
  afx_msg void OnUpdateDefineStenosisContour(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditStenosisContour(CCmdUI* pCmdUI);
  afx_msg void OnUpdateVGContourEdition(CCmdUI* pCmdUI);
  afx_msg void OnUpdateActiveImageCommand(CCmdUI* pCmdUI);
  // ---- toolbar and command state ----
 public:
  // The toolbar of the view's parent frame, null without one (or before its window exists).
  class ZRMFC_VarnToolBarSection* GetToolBar() const;
  // Makes the toolbar refresh its controls at once (sliders moved by a windowing drag or
  // by the colour levels), even while mouse moves hold its idle refresh back.
  void RefreshToolBarNow();

 protected:
  // The enabled and pushed state of every command the view answers for, by its id, and
  // the values of the toolbar's sliders and texts; nothing without a toolbar.
  afx_msg void OnUpdateCommandState(CCmdUI* pCmdUI);
  // The mammography view buttons keep the state their commands gave them.
  afx_msg void OnUpdateMammoViewButton(CCmdUI* pCmdUI) { (void)pCmdUI; }
  afx_msg void OnDisplay3dOnControlScreen();

 private:
  // Gives the command its enabled state and, unless pushed is negative, its pushed state,
  // on the toolbar's controls of that id and on the command's own interface.
  void SetCommandState(CCmdUI* pCmdUI, bool enable, int pushed);
  bool UpdateSliderOrText(CCmdUI* pCmdUI);
  // ---- end of toolbar and command state ----
  // ---- printing: the print run's overrides forward to ViewPrinter ----
 public:
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  // The cells' rectangles on the page being printed (empty when not printing).
  std::vector<RECT> GetPrintedCaseRects() const;
  // The preferences' last printer (the print dialog stores the printer chosen).
  static std::string GetLastPrinter();
  static void SaveLastPrinter(const std::string& name);
};
