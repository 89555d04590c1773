// The main frame: its creation, its views, its private messages and its message map. The
// work of each concern is done by the frame's parts (FrameParts.h), to which the handlers
// forward.
#include <koltoxu/MainFrm.h>
#include <koltoxu/DialogExportAvi.h>

#include "CdReport.h"
#include "FrameParts.h"

#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>
#include <wsbridge/Ext_Messages.h>

#include <cdbrowse/TreeCtrlBar.h>
#include <dialogs/CSplashDlg.h>
#include <intake/HttpGet.h>
#include <settings/ConfigFiles.h>
#include <settings/DbAccess.h>
#include <settings/LayoutPresets.h>
#include <shell/SingleInstance.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImageInfo.h>
#include <viewer/ViewerContext.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <win32/diagnostics.h>
#include <win32/messagebox.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Gives every item of the menu and its submenus its text in the interface language.
void TranslateMenu(HMENU menu) {
  // GetMenuItemCount gives -1 for a bad handle, and the loop then does nothing. The count stays
  // right throughout because ModifyMenu changes an item in place and neither adds nor removes
  // positions.
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) continue;
    char text[256] = {};
    // An item without text, such as a bitmap item, gives 0 and is left as it is. Longer texts are
    // cut to 255 characters plus the terminator.
    if (::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION) <= 0) continue;
    const char* translated = FrameText(text);
    HMENU sub = ::GetSubMenu(menu, i);
    // An unchanged text means there is nothing to write, but the submenu below is still visited,
    // so a title without a translation does not hide its translated entries.
    if (std::strcmp(translated, text) != 0) {
      // ModifyMenu replaces the item's whole state, so the grayed, disabled and checked bits read
      // above are handed back with the new text. Without them a checked item would lose its mark.
      const UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
      // With MF_POPUP the id parameter is a submenu handle, so a popup gets its own submenu back.
      // A plain item gets its command id back, without which its WM_COMMAND would no longer reach
      // its handler.
      if (sub) {
        ::ModifyMenuA(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_POPUP | MF_STRING | keep,
                      reinterpret_cast<UINT_PTR>(sub), translated);
      } else {
        ::ModifyMenuA(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_STRING | keep, ::GetMenuItemID(menu, i),
                      translated);
      }
    }
    // The recursion goes one menu level deeper for each nested popup and ends at menus that hold
    // plain items alone.
    if (sub) TranslateMenu(sub);
  }
}

}  // namespace

// One display state serves the whole process. It is built at the first call, so callers need no
// start-up order, and the returned reference stays valid until the program's static objects are
// destroyed.
CViewerDisplayState& ViewerDisplayState() {
  static CViewerDisplayState state;
  return state;
}

// Lets MFC create the frame from its runtime class, which is why the constructor takes no
// arguments.
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_ACTIVATE()
  ON_WM_CLOSE()
  ON_WM_TIMER()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(UM_SET_SERIES_GRID, OnSetSeriesGrid)
  ON_MESSAGE(UM_RECALC_SERIES_GRID, OnRecalcSeriesGrid)
  ON_MESSAGE(UM_OPENING_FILE, OnOpeningFile)
  ON_MESSAGE(UM_SERIES_DISPLAYED, OnSeriesDisplayed)
  ON_MESSAGE(UM_SERIES_MODALITY, OnSeriesModality)
  ON_MESSAGE(UM_UPDATE_IMAGE_SLIDER, OnUpdateImageSlider)
  ON_MESSAGE(UM_IMAGE_SLIDER_MOVED, OnImageSliderMoved)
  ON_MESSAGE(UM_UPDATE_IMAGE_COUNTER, OnUpdateImageCounter)
  ON_MESSAGE(UM_RESIZE_SERIES_GRID, OnResizeSeriesGrid)
  ON_MESSAGE(UM_CINE, OnCine)
  ON_MESSAGE(UM_CINE_RATE, OnCineRate)
  ON_MESSAGE(UM_INVERT_IMAGE_ORDER, OnInvertImageOrder)
  ON_MESSAGE(UM_REFRESH_ALL_VIEWS, OnRefreshAllViews)
  ON_MESSAGE(UM_IMAGES_ARRIVED, OnImagesArrived)
  ON_MESSAGE(UM_START_NEXT_DOWNLOADS, OnStartNextDownloads)
  ON_MESSAGE(UM_UPDATE_ICON_VIEWS, OnUpdateIconViews)
  ON_MESSAGE(UM_SERIES_DOWNLOAD_DONE, OnSeriesDownloadDone)
  ON_MESSAGE(UM_SERIES_DOWNLOAD_STARTS, OnSeriesDownloadStarts)
  ON_MESSAGE(UM_SHOW_SPLASH, OnShowSplash)
  ON_MESSAGE(UM_START_STUDY_UPDATE, OnStartStudyUpdate)
  ON_MESSAGE(UM_STOP_STUDY_UPDATE, OnStopStudyUpdate)
  ON_COMMAND(ID_FULL_SCREEN, OnFullScreen)
  ON_COMMAND(ID_DICOM_EXPLORER, OnToggleTreeBar)
  ON_COMMAND(ID_EXPLORE_DICOMDIR, OnToggleTreeBar)
  ON_UPDATE_COMMAND_UI(ID_DICOM_EXPLORER, OnUpdateDicomExplorer)
  ON_COMMAND(ID_QUIT, OnQuit)
  ON_COMMAND(ID_COMMAND_NOTHING, OnNothing)
  ON_COMMAND(1546, OnDictation)
  ON_COMMAND(ID_CD_REPORT, OnCdReport)
  ON_COMMAND(ID_MIP_MPR, OnOpenWorkspace)
  ON_COMMAND(ID_MIP_MPR_COMPARE, OnOpenWorkspaceCompare)
  ON_MESSAGE(UM_WS_DESTROYED, OnWorkspaceDestroyed)
  ON_MESSAGE(UM_WS_CLOSING, OnWorkspaceClosing)
  ON_MESSAGE(UM_WS_SHOW_FILM_COMPOSER, OnWorkspaceShowFilmComposer)
  ON_MESSAGE(UM_WS_ADD_FILE, OnWorkspaceAddFile)
  ON_MESSAGE(UM_WS_SHOW_HELP, OnWorkspaceHelp)
  ON_MESSAGE(UM_WS_LAUNCH_DICTATION, OnWorkspaceDictation)
  ON_COMMAND(ID_HELP_DIALOG, OnHelpDialog)
  ON_COMMAND(ID_LEGAL_INFORMATION, OnLegalInformation)
  ON_COMMAND(ID_PREFERENCES, OnPreferences)
  ON_COMMAND(ID_REMOTE_SERVERS, OnRemoteServers)
  ON_COMMAND(ID_PRINTER_CONFIGURATION, OnPrinterConfiguration)
  ON_COMMAND(ID_TRANSFER_CONFIGURATION, OnTransferConfiguration)
  ON_UPDATE_COMMAND_UI(ID_PRINTER_CONFIGURATION, OnUpdateConfigurationDialog)
  ON_UPDATE_COMMAND_UI(ID_TRANSFER_CONFIGURATION, OnUpdateConfigurationDialog)
  ON_COMMAND(ID_PREVIOUS_IMAGE, OnPreviousImage)
  ON_COMMAND(ID_NEXT_IMAGE, OnNextImage)
  ON_COMMAND(ID_REFERENCE_LINES, OnReferenceLines)
  ON_COMMAND(ID_CARDIO_CALIBRATION, OnCardioCalibration)
  ON_COMMAND(ID_CARDIO_STENOSIS, OnCardioStenosis)
  ON_UPDATE_COMMAND_UI(ID_CARDIO_STENOSIS, OnUpdateCardioStenosis)
  ON_COMMAND(ID_CARDIO_EJECTION_FRACTION, OnCardioEjectionFraction)
  ON_UPDATE_COMMAND_UI(ID_CARDIO_EJECTION_FRACTION, OnUpdateCardioEjectionFraction)
  ON_COMMAND(ID_DEFINE_STENOSIS_CONTOUR, OnDefineStenosisContour)
  ON_COMMAND(ID_ADD_CONTOUR_POINT, OnAddContourPoint)
  ON_COMMAND(ID_EXCLUDE_CONTOUR_AREA, OnExcludeContourArea)
  ON_UPDATE_COMMAND_UI(ID_STENOSIS_RESET, OnUpdateStenosisReset)
  ON_COMMAND_RANGE(ID_VG_SYSTOLE, ID_VG_DIASTOLE, OnVGManual)
  ON_UPDATE_COMMAND_UI_RANGE(ID_VG_SYSTOLE, ID_VG_DIASTOLE, OnUpdateVGManual)
  ON_COMMAND_RANGE(ID_VG_SYSTOLE_AUTO, ID_VG_DIASTOLE_AUTO, OnVGAutomatic)
  ON_UPDATE_COMMAND_UI_RANGE(ID_VG_SYSTOLE_AUTO, ID_VG_DIASTOLE_AUTO, OnUpdateVGAutomatic)
  ON_COMMAND_RANGE(ID_VG_DELETE_SYSTOLE, ID_VG_DELETE_SYSTOLE, OnVGDelete)
  ON_COMMAND_RANGE(ID_VG_DELETE_DIASTOLE, ID_VG_DELETE_DIASTOLE, OnVGDelete)
  ON_UPDATE_COMMAND_UI(ID_ACTIVATE_HANGING_PROTOCOL, OnUpdateActivateHP)
  ON_COMMAND(ID_PREVIOUS_HANGING_PROTOCOL, OnPreviousHP)
  ON_COMMAND(ID_NEXT_HANGING_PROTOCOL, OnNextHP)
  ON_COMMAND(ID_PREVIOUS_HANGING_STEP, OnPreviousHPStep)
  ON_COMMAND(ID_NEXT_HANGING_STEP, OnNextHPStep)
  ON_UPDATE_COMMAND_UI(ID_PREVIOUS_HANGING_PROTOCOL, OnUpdatePreviousHP)
  ON_UPDATE_COMMAND_UI(ID_NEXT_HANGING_PROTOCOL, OnUpdateNextHP)
  ON_UPDATE_COMMAND_UI(ID_PREVIOUS_HANGING_STEP, OnUpdateHPStep)
  ON_UPDATE_COMMAND_UI(ID_NEXT_HANGING_STEP, OnUpdateHPStep)
  ON_UPDATE_COMMAND_UI(ID_CAD_MASSES_SLIDER, OnUpdateCadSlider)
  ON_UPDATE_COMMAND_UI(ID_CAD_MICROS_SLIDER, OnUpdateCadSlider)
  ON_COMMAND(ID_PREVIOUS_SERIES, OnPreviousSerie)
  ON_COMMAND(ID_NEXT_SERIES, OnNextSerie)
  ON_COMMAND(ID_PREVIOUS_PAGE, OnPreviousPage)
  ON_COMMAND(ID_NEXT_PAGE, OnNextPage)
  ON_COMMAND(ID_FIRST_IMAGE, OnFirstImage)
  ON_COMMAND(ID_LAST_IMAGE, OnLastImage)
  ON_COMMAND(ID_INVERT_ORDER, OnInvertOrder)
  ON_COMMAND(ID_CINE_BACKWARD, OnCineBackward)
  ON_COMMAND(ID_CINE_BACKWARD2, OnCineBackward)
  ON_COMMAND(ID_CINE_FORWARD, OnCineForward)
  ON_COMMAND(ID_CINE_FORWARD2, OnCineForward)
  ON_COMMAND(ID_CINE_STOP, OnCineStop)
  ON_COMMAND(ID_CINE_STOP2, OnCineStop)
  ON_COMMAND(ID_CINE_LOOP, OnCineLoop)
  ON_COMMAND(ID_CINE_SLOWER, OnCineSlower)
  ON_COMMAND(ID_CINE_FASTER, OnCineFaster)
  ON_COMMAND(ID_OVERLAY, OnOverlay)
  ON_COMMAND(ID_ZOOM_MODE, OnZoomMode)
  ON_COMMAND(ID_ZOOM_RECTANGLE, OnZoomRectangle)
  ON_COMMAND(ID_GRID_1X2, OnGrid1x2)
  ON_COMMAND(ID_GRID_1X1, OnGrid1x1)
  ON_COMMAND(ID_AUTO_SYNCHRO, OnAutoSynchro)
  ON_UPDATE_COMMAND_UI(ID_AUTO_SYNCHRO, OnUpdateAutoSynchro)
  ON_COMMAND(ID_MANUAL_SYNCHRO, OnManualSynchro)
  ON_UPDATE_COMMAND_UI(ID_MANUAL_SYNCHRO, OnUpdateManualSynchro)
  ON_LBN_SELCHANGE(ID_ICON_LIST, OnIconListChange)
  ON_COMMAND_RANGE(ID_INTERIOR_SHUTTER, ID_EXTERIOR_SHUTTER, OnShutterMode)
  ON_COMMAND_RANGE(ID_RECT_SHUTTER_EXTERIOR, ID_CIRCLE_SHUTTER_INTERIOR, OnShutterMode)
  ON_UPDATE_COMMAND_UI_RANGE(ID_RECT_SHUTTER_EXTERIOR, ID_CIRCLE_SHUTTER_INTERIOR, OnUpdateShutterMode)
  ON_COMMAND(ID_DELETE_SHUTTERS, OnDeleteShutters)
  ON_COMMAND(ID_LOOP_SEQUENCES, OnLoopSequences)
  ON_UPDATE_COMMAND_UI(ID_LOOP_SEQUENCES, OnUpdateLoopSequences)
  ON_COMMAND(ID_PADRAIL_PREVIOUS, OnPadrailPrevious)
  ON_COMMAND(ID_PADRAIL_NEXT, OnPadrailNext)
  ON_CONTROL(5, ID_PADRAIL_PREVIOUS, OnPadrailPrevious)
  ON_CONTROL(5, ID_PADRAIL_NEXT, OnPadrailNext)
  ON_COMMAND_RANGE(10100, 10119, OnSectionTab)
  ON_UPDATE_COMMAND_UI(ID_WINDOWING_COMBO, OnUpdateWindowingCombo)
  ON_CBN_DROPDOWN(ID_WINDOWING_COMBO, OnWindowingComboDropDown)
  ON_CBN_SELCHANGE(ID_WINDOWING_COMBO, OnWindowingComboSelChange)
  ON_COMMAND(ID_EDIT_WINDOWING_PRESETS, OnEditWindowingPresets)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
    : m_pToolBar(std::make_unique<ZRMFC_VarnToolBarSection>(this)), m_parts(std::make_unique<FrameParts>(*this)) {}

// The order matters. The workspace closes while the frame's parts still exist, since the call goes
// through m_parts, and the image information's builders are cleared before the windows go. The
// dialog and the bars are reset by hand so that they end in this sequence and not in the reverse
// order of their declarations.
CMainFrame::~CMainFrame() {
  CloseWorkspaceAtExit();
  CViewerImageInfoFacade::SetBuilders(nullptr, nullptr);
  DestroySplash();
  m_pAviExport.reset();
  m_pTreeBar.reset();
  m_pToolBar.reset();
}

// Both fields are set before the base call. CFrameWnd registers a default window class when
// lpszClass is null, so the name given here keeps the viewer's own class. The zero style also
// drops FWS_ADDTOTITLE, so MFC does not put the document's name in the title.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.style = 0;
  cs.lpszClass = kViewerWindowClass;
  return CFrameWnd::PreCreateWindow(cs);
}

// ---- creation

int CMainFrame::OnCreate(LPCREATESTRUCTA lpcs) {
  // The base call runs OnCreateClient, so the splitter exists and the first placement has been
  // made by the time it returns. A result of -1 makes the creation of the window fail.
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  CVARNViewerApp* app = GetViewerApp();
  // A frame without its application object or its configuration files is not opened: either
  // failure ends the creation here, before the window is registered with the viewer context.
  if (!app || !FrameConfigFiles::WriteMissing(*app)) return -1;
  // The series' download workers report their progress to this window.
  viewer::CViewerContext::Get().SetMainWindow(m_hWnd);
  if (HMENU menu = ::GetMenu(m_hWnd)) {
    // The menu is already attached to the window, and Windows does not repaint a menu bar by
    // itself when its items change, hence the DrawMenuBar after the translation.
    TranslateMenu(menu);
    ::DrawMenuBar(m_hWnd);
  }
  return 0;
}

// Called by CFrameWnd::OnCreate, so the application's configuration files have not been checked
// yet when the splitter and its first view are created. FALSE makes the frame's creation fail.
BOOL CMainFrame::OnCreateClient(LPCREATESTRUCTA, CCreateContext* pContext) {
  // The id AFX_IDW_PANE_FIRST is needed: the frame's RecalcLayout gives the area left over by the
  // bars to the child window with that id.
  if (!m_wndSplitter.Create(this, 4, 8, CSize(10, 10), pContext, WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT,
                            AFX_IDW_PANE_FIRST))
    return FALSE;
  // The placement is toggled once during creation, so later full-screen commands start from the
  // state this call leaves.
  ToggleFullScreen();
  return TRUE;
}

// ---- toolbar and tree bar

int CMainFrame::LoadToolBar() { return m_parts->toolBar.Load(); }
void CMainFrame::CreateTreeBar() { m_parts->treeBar.Create(); }
void CMainFrame::ToggleTreeBar() { m_parts->treeBar.Toggle(); }
bool CMainFrame::IsTreeBarShown() const { return m_parts->treeBar.IsShown(); }
int CMainFrame::GetTreeBarWidth() const { return m_parts->treeBar.Width(); }
bool CMainFrame::LoadDicomDir(const std::string& path) { return m_parts->treeBar.LoadDicomDir(path); }

// Needs no frame state: the caller's own pointer travels through as user, and the test is done by
// a static function of the toolbar part.
bool CMainFrame::TestToolBarTag(void* user, int group, int element, const char* pattern) {
  return FrameToolBar::TestTag(user, group, element, pattern);
}

std::string CMainFrame::CadSensitivityText(bool masses) { return FrameToolBar::CadSensitivityText(masses); }

// There is no separate running flag. A period of 0 stands for a stopped timer, so this answer and
// GetStudyUpdatePeriod cannot disagree.
bool CMainFrame::IsStudyUpdateTimerRunning() const { return m_parts->studyUpdate.Period() != 0; }
UINT CMainFrame::GetStudyUpdatePeriod() const { return m_parts->studyUpdate.Period(); }
const std::string& CMainFrame::GetPresetModality() const { return m_parts->windowing.Modality(); }

// ---- views

CVARNViewerDoc* CMainFrame::GetViewerDocument() { return dynamic_cast<CVARNViewerDoc*>(GetActiveDocument()); }

// Returns null before the splitter has its window, when no pane is active, and when the active
// pane is another kind of view. Most handlers below rely on this and test the result instead of
// the frame's state.
CVARNViewerView* CMainFrame::GetActiveViewPane() {
  if (!m_wndSplitter.m_hWnd) return nullptr;
  return dynamic_cast<CVARNViewerView*>(m_wndSplitter.GetActivePane());
}

CVARNViewerView* CMainFrame::GetViewUnderCursor() {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  // GetCursorPos gives screen coordinates, which is what GetViewAt compares with.
  return GetViewAt(cursor);
}

// The point must be in screen coordinates, as GetWindowRect gives the panes' rectangles in them.
// Returns null when the point lies over a splitter bar, a toolbar or another window's area.
CVARNViewerView* CMainFrame::GetViewAt(POINT screen) {
  CVARNViewerView* found = nullptr;
  ForEachViewPane(m_wndSplitter, [&](CVARNViewerView* view, int, int) {
    CRect r;
    view->GetWindowRect(&r);
    // PtInRect leaves out the right and bottom edges: for a pane from x = 0 to 100, a point at x =
    // 100 does not belong to it. The walk over the panes is not cut short, so the found test keeps
    // the first match.
    if (!found && r.PtInRect(screen)) found = view;
  });
  return found;
}

// The wheel goes to the pane under the pointer, not to the active one. The coordinates are screen
// ones, as WM_MOUSEWHEEL carries them; false tells the caller that no pane took the message.
bool CMainFrame::ForwardMouseWheel(UINT flags, short delta, int x, int y) {
  CVARNViewerView* view = GetViewAt(POINT{x, y});
  if (!view) return false;
  view->OnMouseWheelScroll(flags, delta, POINT{x, y});
  return true;
}

// The view's own study comes first. When it has none, the study of the series it shows is used, so
// the result is null when there is no view, or neither a study nor a series.
CVARNExamen* CMainFrame::GetActiveStudy() {
  CVARNViewerView* view = GetActiveViewPane();
  if (!view) return nullptr;
  if (CVARNExamen* study = view->GetCurrentExamen()) return study;
  CVARNSerie* serie = view->GetCurrentSerie();
  return serie ? serie->GetStudy() : nullptr;
}

// m_studyLoading is true exactly while the grid is saved and rebuilt, so code called from within
// can tell this change from one made by the user. The modality is read first, since the new grid
// may rearrange the panes and change what the active view shows.
void CMainFrame::BeginStudyLoading(int columns, int rows) {
  m_studyLoading = true;
  BeginWaitCursor();
  // The grid is remembered for the modality of the series the active view shows.
  CVARNViewerView* view = GetActiveViewPane();
  if (CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr) {
    const std::string modality = ModalityName(serie);
    // Without a series or with an empty modality nothing is stored, as there would be no key to
    // find the layout by. The grid is still applied below.
    if (!modality.empty()) DbSaveModalitySeriesLayout(modality, columns, rows);
  }
  SetSeriesGrid(columns, rows);
  EndWaitCursor();
  m_studyLoading = false;
}

namespace {
// Process-wide hook for making the export dialog; null selects MakeAviExportDialog.
CMainFrame::AviExportDialogMaker g_aviExportMaker = nullptr;
}

// Has to be called before the first toggle: the frame keeps the dialog it has made, so a maker set
// afterwards is not used for it.
void CMainFrame::SetAviExportDialogMaker(AviExportDialogMaker maker) { g_aviExportMaker = maker; }

// The dialog is made at the first call and then kept, hidden or shown, until the frame ends. False
// means that no dialog could be made; true is also returned when nothing is shown because there is
// no active view, so the result does not tell whether the dialog is visible.
bool CMainFrame::ToggleAviExportDialog() {
  if (!m_pAviExport) m_pAviExport = g_aviExportMaker ? g_aviExportMaker(this) : MakeAviExportDialog(this);
  if (!m_pAviExport) return false;
  if (m_pAviExport->IsVisible()) {
    m_pAviExport->Hide();
    return true;
  }
  CVARNViewerView* view = GetActiveViewPane();
  if (!view) return true;
  // The cine range and the view's data are applied anew at each showing, because the active view
  // may have changed while the dialog was hidden.
  m_pAviExport->Show();
  m_pAviExport->ApplyCineRange();
  view->UpdateAviExportDialog();
  return true;
}

int CMainFrame::SetImageLayout(int columns, int rows) { return m_parts->grid.SetImageLayout(columns, rows); }

bool CMainFrame::ApplyHangingProtocol(int protocol, int sequence) {
  return m_parts->hanging.Apply(protocol, sequence);
}

void CMainFrame::UpdateAllPanesOrientation() {
  ForEachViewPane(m_wndSplitter, [](CVARNViewerView* view, int, int) { view->UpdateActiveImageOrientation(); });
}

// What runs in each pane is EraseActiveMeasurements; no image is released by this function itself.
void CMainFrame::ReleaseAllPanesImages() {
  ForEachViewPane(m_wndSplitter, [](CVARNViewerView* view, int, int) { view->EraseActiveMeasurements(); });
}

void CMainFrame::SetAllPanesModified() {
  ForEachViewPane(m_wndSplitter, [](CVARNViewerView* view, int, int) { view->SetCasesModified(); });
}

// Unlike the functions above it, this one works on the active pane alone and does nothing without
// one.
void CMainFrame::RenderAllCases() {
  if (CVARNViewerView* view = GetActiveViewPane()) view->UpdateAllCases();
}

// ---- the series grid

LRESULT CMainFrame::SetSeriesGrid(int columns, int rows) { return m_parts->grid.Set(columns, rows); }

void CMainFrame::DistributeColumns(int width, int columns, int rows, int rowHeight) {
  m_parts->grid.DistributeColumns(width, columns, rows, rowHeight);
}

// Empties the queue of one message, so that many equal posts cost a single pass. With wholeThread
// the null window takes the message from all windows of this thread; otherwise it is taken from
// the frame and its child windows. Do not use it for WM_PAINT, which PM_REMOVE does not take from
// the queue, so the loop would not end. PeekMessage also delivers messages sent from other
// threads, so handlers can run inside this call.
void CMainFrame::RemoveQueued(UINT message, bool wholeThread) {
  MSG m;
  while (::PeekMessageA(&m, wholeThread ? nullptr : m_hWnd, message, message, PM_REMOVE)) {
  }
}

void CMainFrame::RecalcSeriesGrid() { m_parts->grid.Recalc(); }
LRESULT CMainFrame::ResizeSeriesGrid() { return m_parts->grid.Resize(); }

// The grid's recalculation is posted, not called, so it runs from the message loop after the base
// class has placed the bars and the splitter. MFC may lay out a frame that has no window yet,
// hence the handle test.
void CMainFrame::RecalcLayout(BOOL bNotify) {
  if (m_hWnd) PostMessage(UM_RECALC_SERIES_GRID, 0, 0);
  CFrameWnd::RecalcLayout(bNotify);
}

// The base call comes first because it lays out the client area that the grid is then fitted to.
// Sizes that arrive during creation, before m_bLayoutReady is set, are left out.
void CMainFrame::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  if (m_bLayoutReady) ResizeSeriesGrid();
}

// ---- placement over the viewer area

CRect CMainFrame::GetViewerRect(bool enlarged) const { return m_parts->placement.ViewerRect(enlarged); }
void CMainFrame::ToggleFullScreen() { m_parts->placement.ToggleFullScreen(); }

// Windows sends this message before WM_CREATE. The parts are made in the constructor, not in
// OnCreate, so m_parts is already there.
void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  m_parts->placement.LimitSize(lpMMI);
  CFrameWnd::OnGetMinMaxInfo(lpMMI);
}

// The position can still be changed at this point, as Windows moves the window after the handler
// returns. The part edits the structure first, so the base class sees the corrected values.
void CMainFrame::OnWindowPosChanging(WINDOWPOS* pos) {
  m_parts->placement.KeepOnViewerArea(pos);
  CFrameWnd::OnWindowPosChanging(pos);
}

void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  if (nState != WA_INACTIVE && !bMinimized && pWndOther == this) {
    if (CVARNViewerDoc* doc = GetViewerDocument()) {
      POSITION pos = doc->GetFirstViewPosition();
      // GetNextView moves pos on and sets it to null after the last view, which ends the loop.
      // RDW_UPDATENOW makes each view paint before the call returns, not at the next idle moment.
      while (pos)
        if (CView* view = doc->GetNextView(pos))
          view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
  }
  CFrameWnd::OnActivate(nState, pWndOther, bMinimized);
}

// TRUE reports the background as erased, so Windows does not fill it before the panes paint, which
// would flicker.
BOOL CMainFrame::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- closing and the study-update timer

void CMainFrame::OnClose() {
  // The interactive-element styles are kept for the next start (the program opens no
  // advanced workspace of its own yet).
  if (CVARNViewerApp* app = GetViewerApp())
    CInteracivePropertiesSerializer().Save(app->GetDataConfigFolder() + "InteractiveProperties.xml");
  // The timer goes first, so that no further tick asks the active view to read its studies while
  // the rest is being shut down.
  m_parts->studyUpdate.Stop();
  DestroySplash();
  // The download workers end before the window they report to goes; no transfer waits on
  // a server meanwhile.
  intake::CancelAllTransfers();
  // Comes after the transfers are cancelled, so that stopping a download does not wait for a
  // server's answer.
  if (CVARNViewerDoc* doc = GetViewerDocument()) doc->StopAllDownloads();
  // The context is cleared only when it still names this window; a registration made by another
  // window is left alone.
  if (viewer::CViewerContext::Get().GetMainWindow() == m_hWnd) viewer::CViewerContext::Get().SetMainWindow(nullptr);
  // Must stay last: the base class destroys the window here, and MFC's frames delete themselves
  // with it, so no member may be touched afterwards.
  CFrameWnd::OnClose();
}

// A wParam other than 1 is refused with 1 and changes nothing; 0 means that the timer was started.
// OnStopStudyUpdate keeps to the same convention.
LRESULT CMainFrame::OnStartStudyUpdate(WPARAM wParam, LPARAM) {
  if (wParam != 1) return 1;
  m_parts->studyUpdate.Start();
  return 0;
}

LRESULT CMainFrame::OnStopStudyUpdate(WPARAM wParam, LPARAM) {
  if (wParam != 1) return 1;
  m_parts->studyUpdate.Stop();
  return 0;
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
  // Each tick of the study-update timer has the active view re-read its studies.
  if (nIDEvent == kStudyUpdateTimer) {
    // Sent, not posted, so the view has handled the command before the next message is taken. A
    // tick without an active view is simply lost; the timer runs on.
    if (CVARNViewerView* view = GetActiveViewPane()) view->SendMessage(WM_COMMAND, ID_STUDY_UPDATE, 0);
    return;
  }
  CFrameWnd::OnTimer(nIDEvent);
}

// ---- messages

LRESULT CMainFrame::OnSetSeriesGrid(WPARAM wParam, LPARAM lParam) {
  return SetSeriesGrid(static_cast<int>(wParam), static_cast<int>(lParam));
}

LRESULT CMainFrame::OnRecalcSeriesGrid(WPARAM, LPARAM) {
  RecalcSeriesGrid();
  return 0;
}

// Answers 1 to the sender and does nothing else.
LRESULT CMainFrame::OnOpeningFile(WPARAM, LPARAM) { return 1; }

// Calls the handlers directly instead of posting their messages, so slider, counter and toolbar
// sections all fit the new series when this returns.
LRESULT CMainFrame::OnSeriesDisplayed(WPARAM, LPARAM) {
  OnUpdateImageSlider(0, 0);
  OnUpdateImageCounter(0, 0);
  UpdateImageSections();
  return 0;
}

LRESULT CMainFrame::OnSeriesModality(WPARAM, LPARAM) {
  UpdateImageSections();
  return 0;
}

// The toolbar object exists from the constructor on but gets its window later, so both the pointer
// and the handle are tested. Messages about series may come in between.
void CMainFrame::UpdateImageSections() {
  if (m_pToolBar && m_pToolBar->m_hWnd) m_pToolBar->o_UpdateAllSectionCriterion();
}

LRESULT CMainFrame::OnUpdateImageSlider(WPARAM, LPARAM) {
  m_parts->toolBar.UpdateImageSlider();
  return 0;
}

LRESULT CMainFrame::OnImageSliderMoved(WPARAM, LPARAM) {
  m_parts->toolBar.ImageSliderMoved();
  return 0;
}

LRESULT CMainFrame::OnUpdateImageCounter(WPARAM, LPARAM) {
  if (CVARNViewerView* view = GetActiveViewPane()) view->UpdateImageCounter();
  return 0;
}

LRESULT CMainFrame::OnResizeSeriesGrid(WPARAM, LPARAM) { return ResizeSeriesGrid(); }

LRESULT CMainFrame::OnCine(WPARAM wParam, LPARAM) {
  // The direction is signed but travels in an unsigned WPARAM. OnCineBackward sends
  // static_cast<WPARAM>(-1), which the cast through INT_PTR turns back into -1; 1 plays forward
  // and 0 stops.
  return m_parts->navigation.Cine(static_cast<int>(static_cast<INT_PTR>(wParam)));
}

LRESULT CMainFrame::OnCineRate(WPARAM wParam, LPARAM) { return m_parts->navigation.CineRate(static_cast<int>(wParam)); }

LRESULT CMainFrame::OnInvertImageOrder(WPARAM, LPARAM) {
  m_parts->toolBar.InvertImageOrder();
  return 0;
}

// Answers 1 when the views were refreshed and 0 when there is no document. Refreshes already
// waiting in the queue are dropped first, as this pass covers them.
LRESULT CMainFrame::OnRefreshAllViews(WPARAM, LPARAM) {
  RemoveQueued(UM_REFRESH_ALL_VIEWS, false);
  CVARNViewerDoc* doc = GetViewerDocument();
  if (!doc) return 0;
  doc->RefreshAllViews();
  return 1;
}

LRESULT CMainFrame::OnImagesArrived(WPARAM, LPARAM) {
  // Removed before the pass and not after it: with five posts waiting, one pass serves all five,
  // while an image arriving during the pass posts again and gets a pass of its own. Clearing the
  // queue afterwards could lose that last image's update.
  RemoveQueued(UM_IMAGES_ARRIVED, false);
  ForEachViewPane(m_wndSplitter, [](CVARNViewerView* view, int, int) { view->UpdateLoadedCases(); });
  return 0;
}

LRESULT CMainFrame::OnStartNextDownloads(WPARAM, LPARAM) {
  // The series shown in the views go first: other downloads resume once the document reports the
  // views' series as downloaded. Until then the message has no effect.
  if (CVARNViewerDoc* doc = GetViewerDocument(); doc && doc->AreViewSeriesDownloaded()) doc->ResumeNextDownload();
  return 0;
}

LRESULT CMainFrame::OnUpdateIconViews(WPARAM, LPARAM) {
  // As for arriving images, the waiting requests are merged before the work, so one made meanwhile
  // is kept.
  RemoveQueued(UM_UPDATE_ICON_VIEWS, false);
  ForEachViewPane(m_wndSplitter, [](CVARNViewerView* view, int, int) { view->UpdateIconView(); });
  return 0;
}

// The series pointer is only compared with the views' series: views without a series
// match none.
LRESULT CMainFrame::OnSeriesDownloadDone(WPARAM, LPARAM lParam) {
  if (CVARNViewerDoc* doc = GetViewerDocument()) doc->StartNextViewDownload(reinterpret_cast<const CVARNSerie*>(lParam));
  UpdateImageSections();  // the first image of a series shown before it arrived is here now
  return 0;
}

// Counterpart of OnSeriesDownloadDone: the other views' downloads pause when one series starts,
// and the next is started when that one is done.
LRESULT CMainFrame::OnSeriesDownloadStarts(WPARAM, LPARAM lParam) {
  if (CVARNViewerDoc* doc = GetViewerDocument())
    doc->PauseOtherViewDownloads(reinterpret_cast<const CVARNSerie*>(lParam));
  return 0;
}

LRESULT CMainFrame::OnShowSplash(WPARAM, LPARAM) {
  ShowSplash();
  return 0;
}

// ---- splash screen

void CMainFrame::ShowSplash() {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return;
  // A splash screen still open is closed first, so there is at most one.
  DestroySplash();
  // Held locally until it is shown. If Create fails, the object is freed on return and m_pSplash
  // stays null, which DestroySplash accepts.
  auto splash = std::make_unique<CSplashDlg>();
  splash->SetProgramFolder(app->GetProgramPath());
  if (!splash->Create(nullptr)) {
    KxDiagnosticAt(KxLevel::Warning, "KOLTOXU: the splash screen cannot be created\n");
    return;
  }
  // Centred on the viewer area (the viewing monitors).
  const CRect area = GetViewerRect(false);
  // The area's left and top are added because the viewing monitors need not start at the desktop's
  // origin: an area from x = 1920 to 3840 has its centre at 1920 + 960 = 2880.
  splash->ShowCentred(area.left + area.Width() / 2, area.top + area.Height() / 2);
  m_pSplash = std::move(splash);
}

// May be called at any time, also twice. The window is destroyed while the object is still whole,
// because a CWnd destructor that has to do it can no longer reach the derived class's handlers.
// The handle test covers a splash screen whose window has already gone.
void CMainFrame::DestroySplash() {
  if (m_pSplash && m_pSplash->m_hWnd) m_pSplash->DestroyWindow();
  m_pSplash.reset();
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  if (m_pToolBar && m_pToolBar->m_hWnd) {
    // Set anew for each message: off for mouse moves, on for the others. Mouse moves come in great
    // numbers, and updating the controls for each of them would be wasted work.
    m_pToolBar->SetUpdateCmdUI(pMsg->message != WM_MOUSEMOVE);
    // The slider's message is handled on its way and not consumed; it still passes through the key
    // handling and the base class below.
    if (pMsg->message == UM_TOOLBAR_SLIDER) m_parts->toolBar.SliderMoved(pMsg);
  }
  // The viewer's keys come before the base class, which would otherwise turn them into
  // accelerators first. TRUE means that the message is used up and is not dispatched.
  if (m_parts->keys.Translate(pMsg)) return TRUE;
  return CFrameWnd::PreTranslateMessage(pMsg);
}

// ---- commands

void CMainFrame::UpdateControl(CCmdUI* pCmdUI, bool enable, bool locked) {
  const int id = static_cast<int>(pCmdUI->m_nID);
  // m_pMenu is set when a menu item is being updated, so that case goes to the standard calls
  // below even if the toolbar has a control with the same id.
  if (!pCmdUI->m_pMenu && m_pToolBar && m_pToolBar->m_hWnd && m_pToolBar->o_GetCtrlArray().o_Find(id)) {
    m_pToolBar->o_EnableButton(id, enable ? 1 : 0);
    m_pToolBar->o_LockPushButton(id, locked);
    // The toolbar's control was set directly, without CCmdUI::Enable. The flag tells MFC that the
    // state is decided; otherwise it would enable or disable the control itself, by whether the
    // command has a handler.
    pCmdUI->m_bEnableChanged = TRUE;
    return;
  }
  // Menu items and controls that are not in the toolbar's array: here locked appears as a check
  // mark.
  pCmdUI->Enable(enable);
  pCmdUI->SetCheck(locked ? 1 : 0);
}

void CMainFrame::OnFullScreen() { ToggleFullScreen(); }
void CMainFrame::OnToggleTreeBar() { ToggleTreeBar(); }
void CMainFrame::OnUpdateDicomExplorer(CCmdUI* pCmdUI) { UpdateControl(pCmdUI, true, IsTreeBarShown()); }

void CMainFrame::OnQuit() {
  CVARNViewerApp* app = GetViewerApp();
  CVARNViewerView* view = GetActiveViewPane();
  // The question is asked only when the export is enabled and the active view uses the film
  // composer; in all other cases the program closes without asking.
  if (app && app->IsCareExportEnabled() && view && view->IsFilmComposerUsed()) {
    if (::MessageBoxA(m_hWnd,
                      FrameText("There are still selected images. Are you sure you want to close the application?"),
                      "KOLTOXU", MB_YESNO | MB_ICONWARNING) == IDNO)
      return;
  }
  // Posted, so the command handler returns before OnClose begins to take the frame down.
  PostMessage(WM_CLOSE, 0, 0);
}

// The empty handler has a use: MFC disables commands that have no handler, so this one keeps its
// items enabled.
void CMainFrame::OnNothing() {}

// The dictation page of the active view's study (with several studies open, the user
// chooses, the active one preselected).
void CMainFrame::OnDictation() {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return;
  const CVARNViewerDoc* doc = GetViewerDocument();
  const IDictationStudy* current = nullptr;
  // The study is looked up again in the document by its number, which yields the type the
  // dictation page takes. Without an active study or a document, current stays null and nothing is
  // preselected.
  if (CVARNExamen* study = GetActiveStudy(); study && doc) current = doc->GetExamen(study->GetStudyNumber());
  OpenDictationPage(doc, current, app->GetWebBrowserPath());
}

// The report of the patient CD the program runs from (CdReport.cpp).
void CMainFrame::OnCdReport() { CdReport::Open(m_hWnd); }

// The DICOM printer and the store destination settings: the only way a user reaches them
// (without them neither the composer's DICOM print nor its Archive can ever be used).
void CMainFrame::OnUpdateConfigurationDialog(CCmdUI* pCmdUI) { UpdateControl(pCmdUI, true, false); }

// ---- images, series, pages and cine

void CMainFrame::OnPreviousSerie() {
  if (CVARNViewerView* view = GetActiveViewPane()) view->OnPreviousSerie();
}
void CMainFrame::OnNextSerie() {
  if (CVARNViewerView* view = GetActiveViewPane()) view->OnNextSerie();
}
bool CMainFrame::PageByFilm(int direction) { return m_parts->navigation.PageByFilm(direction); }
// The sign is the direction for all the stepping calls in this file: -1 goes back or slower, 1
// goes on or faster.
void CMainFrame::OnPreviousPage() { m_parts->navigation.Page(-1); }
void CMainFrame::OnNextPage() { m_parts->navigation.Page(1); }
void CMainFrame::OnFirstImage() { m_parts->navigation.FirstImage(); }
void CMainFrame::OnLastImage() { m_parts->navigation.LastImage(); }
// Posted, so the order is inverted from the message loop after this command has ended, by the same
// handler that serves other senders of the message.
void CMainFrame::OnInvertOrder() { PostMessage(UM_INVERT_IMAGE_ORDER, 0, 0); }
void CMainFrame::OnCineBackward() { SendMessage(UM_CINE, static_cast<WPARAM>(-1), 0); }
void CMainFrame::OnCineForward() { SendMessage(UM_CINE, 1, 0); }
void CMainFrame::OnCineStop() {
  // Calls the handler directly with 0, the value for stop, and does nothing before the frame has a
  // window.
  if (m_hWnd) OnCine(0, 0);
}
void CMainFrame::OnCineLoop() { m_parts->navigation.CineLoop(); }
void CMainFrame::OnCineSlower() { m_parts->navigation.CineRateStep(-1); }
void CMainFrame::OnCineFaster() { m_parts->navigation.CineRateStep(1); }
void CMainFrame::OnLoopSequences() { m_parts->navigation.LoopSequences(); }
void CMainFrame::OnUpdateLoopSequences(CCmdUI* pCmdUI) { m_parts->navigation.UpdateLoopSequences(pCmdUI); }

void CMainFrame::OnPreviousImage() {
  if (CVARNViewerView* view = GetActiveViewPane()) view->OnPreviousImage(false);
}

void CMainFrame::OnNextImage() {
  if (CVARNViewerView* view = GetActiveViewPane()) view->OnNextImage(false);
}

void CMainFrame::OnReferenceLines() {
  CVARNViewerDoc* doc = GetViewerDocument();
  CVARNViewerView* view = GetActiveViewPane();
  // The document is given the active view because the toggle starts from it; with either one
  // missing the command is ignored.
  if (doc && view) doc->ToggleReferenceLines(view);
}

// ---- display: overlay, zoom modes, grid buttons, synchronisation, shutters

void CMainFrame::OnOverlay() { m_parts->display.Overlay(); }

void CMainFrame::OnZoomMode() {
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(6);
}

void CMainFrame::OnZoomRectangle() {
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(7);
}

void CMainFrame::OnGrid1x2() { m_parts->toolBar.Grid1x2(); }
void CMainFrame::OnGrid1x1() { m_parts->toolBar.Grid1x1(); }
void CMainFrame::OnAutoSynchro() { m_parts->display.AutoSynchro(); }
void CMainFrame::OnUpdateAutoSynchro(CCmdUI* pCmdUI) { m_parts->display.UpdateAutoSynchro(pCmdUI); }
void CMainFrame::OnManualSynchro() { m_parts->display.ManualSynchro(); }
void CMainFrame::OnUpdateManualSynchro(CCmdUI* pCmdUI) { m_parts->display.UpdateManualSynchro(pCmdUI); }
void CMainFrame::OnIconListChange() { m_parts->toolBar.IconListChange(); }
// Two ranges of ids in the message map lead here, so the id alone tells which shutter was chosen.
// The update handler is mapped to the second range only.
void CMainFrame::OnShutterMode(UINT nID) { m_parts->display.ShutterMode(nID); }
void CMainFrame::OnUpdateShutterMode(CCmdUI* pCmdUI) { m_parts->display.UpdateShutterMode(pCmdUI); }
void CMainFrame::OnDeleteShutters() { m_parts->display.DeleteShutters(); }
// Reached in two ways, as a command and as a notification of the same control; both make one step
// back.
void CMainFrame::OnPadrailPrevious() { m_parts->toolBar.PadrailStep(-1); }
void CMainFrame::OnPadrailNext() { m_parts->toolBar.PadrailStep(1); }
// Takes the commands 10100 to 10119 without acting on them; having a handler keeps them enabled.
void CMainFrame::OnSectionTab(UINT) {}

// ---- cardiac analyses

void CMainFrame::OnCardioCalibration() { m_parts->cardiac.Calibration(); }
void CMainFrame::OnCardioStenosis() { m_parts->cardiac.Stenosis(); }
void CMainFrame::OnUpdateCardioStenosis(CCmdUI* pCmdUI) { m_parts->cardiac.UpdateStenosis(pCmdUI); }
void CMainFrame::OnCardioEjectionFraction() { m_parts->cardiac.EjectionFraction(); }
void CMainFrame::OnUpdateCardioEjectionFraction(CCmdUI* pCmdUI) { m_parts->cardiac.UpdateEjectionFraction(pCmdUI); }
void CMainFrame::OnDefineStenosisContour() { m_parts->cardiac.DefineStenosisContour(); }
void CMainFrame::OnAddContourPoint() { m_parts->cardiac.AddContourPoint(); }
void CMainFrame::OnExcludeContourArea() { m_parts->cardiac.ExcludeContourArea(); }
void CMainFrame::OnUpdateStenosisReset(CCmdUI* pCmdUI) { m_parts->cardiac.UpdateStenosisReset(pCmdUI); }
void CMainFrame::OnVGManual(UINT nID) { m_parts->cardiac.VGManual(nID); }
void CMainFrame::OnUpdateVGManual(CCmdUI* pCmdUI) { m_parts->cardiac.UpdateVGManual(pCmdUI); }
void CMainFrame::OnVGAutomatic(UINT nID) { m_parts->cardiac.VGAutomatic(nID); }
void CMainFrame::OnUpdateVGAutomatic(CCmdUI* pCmdUI) { m_parts->cardiac.UpdateVGAutomatic(pCmdUI); }
// The map enters the two delete commands as ranges of a single id each, because ON_COMMAND would
// not pass the id that tells systole from diastole here.
void CMainFrame::OnVGDelete(UINT nID) { m_parts->cardiac.VGDelete(nID); }

// ---- hanging protocols and CAD controls

void CMainFrame::OnUpdateActivateHP(CCmdUI* pCmdUI) { m_parts->hanging.UpdateActivate(pCmdUI); }
void CMainFrame::OnUpdatePreviousHP(CCmdUI* pCmdUI) { m_parts->hanging.UpdatePrevious(pCmdUI); }
void CMainFrame::OnUpdateNextHP(CCmdUI* pCmdUI) { m_parts->hanging.UpdateNext(pCmdUI); }
void CMainFrame::OnPreviousHP() { m_parts->hanging.StepProtocol(-1); }
void CMainFrame::OnNextHP() { m_parts->hanging.StepProtocol(1); }
void CMainFrame::OnPreviousHPStep() { m_parts->hanging.StepSequence(-1); }
void CMainFrame::OnNextHPStep() { m_parts->hanging.StepSequence(1); }
// Serves both the previous and the next step, so the two buttons follow the same rule; pCmdUI
// carries the id of the one being updated.
void CMainFrame::OnUpdateHPStep(CCmdUI* pCmdUI) { m_parts->hanging.UpdateStep(pCmdUI); }
void CMainFrame::OnUpdateCadSlider(CCmdUI* pCmdUI) { m_parts->toolBar.UpdateCadSlider(pCmdUI); }

// ---- windowing presets

void CMainFrame::FillWindowingCombo(const std::string& modality, bool force) { m_parts->windowing.Fill(modality, force); }
void CMainFrame::ApplyWindowingEntry(int k) { m_parts->windowing.ApplyEntry(k); }
void CMainFrame::SelectWindowingEntry(int n) { m_parts->windowing.SelectEntry(n); }
void CMainFrame::OnUpdateWindowingCombo(CCmdUI* pCmdUI) { m_parts->windowing.UpdateCombo(pCmdUI); }
void CMainFrame::OnWindowingComboDropDown() { m_parts->windowing.DropDown(); }
void CMainFrame::OnWindowingComboSelChange() { m_parts->windowing.SelChange(); }
void CMainFrame::OnEditWindowingPresets() { m_parts->windowing.Edit(); }

// ---- the advanced workspace

void CMainFrame::OnOpenWorkspace() { OpenWorkspace(false); }
void CMainFrame::OnOpenWorkspaceCompare() { OpenWorkspace(true); }
void CMainFrame::OpenWorkspace(bool comparative) { m_parts->workspace.Open(comparative); }
// Called from the destructor before anything is released, so it must not depend on the frame still
// having a window.
void CMainFrame::CloseWorkspaceAtExit() { m_parts->workspace.CloseAtExit(); }

LRESULT CMainFrame::OnWorkspaceDestroyed(WPARAM, LPARAM) {
  m_parts->workspace.Destroyed();
  return 1;
}

LRESULT CMainFrame::OnWorkspaceClosing(WPARAM, LPARAM) {
  m_parts->workspace.Closing();
  return 0;
}

LRESULT CMainFrame::OnWorkspaceShowFilmComposer(WPARAM, LPARAM lParam) {
  // lParam is the address of a window object in this process, so the message has to be sent and
  // not posted: a posted one could arrive after that object is gone.
  m_parts->workspace.ShowFilmComposer(reinterpret_cast<CWnd*>(lParam));
  return 1;
}

LRESULT CMainFrame::OnWorkspaceAddFile(WPARAM wParam, LPARAM lParam) {
  // The MPR export names this window and hands over its file's path alone (a text object);
  // a workspace frame names itself and hands over the request with its annotations.
  if (lParam == reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)))
    return m_parts->workspace.AddExportedFile(reinterpret_cast<const std::string*>(wParam));
  // Both parameters are plain addresses and their types are not checked, so senders must keep to
  // the convention above. A frame that named this window by mistake would have its request read as
  // a text object.
  return m_parts->workspace.AddFile(reinterpret_cast<Ext_AddFileRequest*>(wParam), reinterpret_cast<CWnd*>(lParam));
}

LRESULT CMainFrame::OnWorkspaceHelp(WPARAM, LPARAM) {
  // Sent as a command, so the workspace's request takes the same way as the menu's and ends in
  // OnHelpDialog.
  SendMessage(WM_COMMAND, ID_HELP_DIALOG, 0);
  return 0;
}

LRESULT CMainFrame::OnWorkspaceDictation(WPARAM, LPARAM) {
  // 1546 is the number under which the message map enters OnDictation; the two must be changed
  // together.
  SendMessage(WM_COMMAND, 1546, 0);
  return 0;
}

// ---- configuration and help dialogs

void CMainFrame::OnHelpDialog() { m_lastDialogResult = m_parts->dialogs.Help(); }
void CMainFrame::OnLegalInformation() { m_lastDialogResult = m_parts->dialogs.LegalInformation(); }
void CMainFrame::OnPreferences() { m_lastDialogResult = m_parts->dialogs.Preferences(); }
void CMainFrame::OnRemoteServers() { m_lastDialogResult = m_parts->dialogs.RemoteServers(); }
void CMainFrame::OnPrinterConfiguration() { m_lastDialogResult = m_parts->dialogs.PrinterConfiguration(); }
void CMainFrame::OnTransferConfiguration() { m_lastDialogResult = m_parts->dialogs.TransferConfiguration(); }
