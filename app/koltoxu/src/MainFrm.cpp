// The main frame: configuration files, the series grid, the toolbar, the placement over
// the viewer area, and the private messages and timer of the viewer.
#include <koltoxu/MainFrm.h>
#include <koltoxu/DialogExportAvi.h>

#include <presentation/HPConfig.h>

#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <wsbridge/Ext_Messages.h>
#include <koltoxu/ViewerMessages.h>

#include <dialogs/CHelp.h>
#include <dialogs/CModifiePrefenetresDlg.h>
#include <dialogs/CPreferences.h>
#include <dialogs/CPrintersConfiguration.h>
#include <dialogs/CRemoteServersConfiguration.h>
#include <dialogs/CSplashDlg.h>
#include <dialogs/CStoreConfiguration.h>
#include <settings/ConfigFiles.h>
#include <settings/DbAccess.h>
#include <settings/LayoutPresets.h>
#include <user/commdlg.h>
#include <win32/shellfolders.h>
#include <settings/Preferences.h>
#include <settings/ServerSettings.h>
#include <shell/SingleInstance.h>
#include <viewer/CCadPresentation.h>
#include <viewer/CVARNExamen.h>
#include <imagebank/CVARNImage.h>
#include <imagebank/DicomTextHelpers.h>
#include <dcmtk/dcmdata/dctag.h>
#include <viewer/CParametresImage.h>
#include <viewer/CViewerImageInfo.h>
#include <viewgrid/IIB_ImageInfoBuilder.h>
#include <viewer/CVARNSerie.h>
#include <viewer/ViewerContext.h>
#include <intake/HttpGet.h>
#include <viewer/CVARNSerieCAD.h>
#include <viewer/CVARNSerieHP.h>
#include <viewer/CViewerImage.h>
#include <presentation/CardioParams.h>
#include <presentation/HPConfig.h>

#include <cdbrowse/TreeCtrlBar.h>

#include <corekit/CFileOperation.h>
#include <corekit/CRessourcesManagement.h>
#include <mfc/ModuleState.h>
#include <mfcui/CDocument.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <win32/diagnostics.h>
#include <win32/messagebox.h>
#include <user/commdlg.h>
#include <user/controls.h>

#include <libintl.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using VARN_Utils::CFileOperation;
using VARN_Utils::CRessourcesManagement;

namespace {

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// Resources of the default configuration files.
constexpr unsigned short IDR_TOOLBAR_XML = 2326;
constexpr unsigned short IDR_APPCOLORS_XSD = 2315;
constexpr unsigned short IDR_APPCOLORS_XML = 2312;
constexpr unsigned short IDR_APPCOLORS_MAMMO = 2325;
constexpr unsigned short IDR_PRESETS_XML = 2319;
constexpr unsigned short IDR_PRESETS_XSD = 2320;
constexpr unsigned short IDR_PADRAIL_SETUP = 1893;
constexpr unsigned short IDR_LANG_FR = 1789;
constexpr unsigned short IDR_LANG_EN = 1791;
constexpr unsigned short IDR_IMAGE_INFOS = 2174;
constexpr unsigned short IDR_CONFIG_ID = 1790;

// Writes the resource into the file when the file is missing; an existing file is kept.
bool WriteIfMissing(const std::string& path, unsigned short resource) {
  if (CFileOperation::IsFileExist(path.c_str())) return true;
  if (CRessourcesManagement::GenerateFileFromRessource(path.c_str(), resource, "XML")) return true;
  KxDiagnosticAt(KxLevel::Error, "KOLTOXU: cannot write the configuration file %s\n", path.c_str());
  return false;
}

// Gives every item of the menu and its submenus its text in the interface language.
void TranslateMenu(HMENU menu) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) continue;
    char text[256] = {};
    if (::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION) <= 0) continue;
    const char* translated = Tr(text);
    HMENU sub = ::GetSubMenu(menu, i);
    if (std::strcmp(translated, text) != 0) {
      const UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
      if (sub) {
        ::ModifyMenuA(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_POPUP | MF_STRING | keep,
                      reinterpret_cast<UINT_PTR>(sub), translated);
      } else {
        ::ModifyMenuA(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_STRING | keep, ::GetMenuItemID(menu, i),
                      translated);
      }
    }
    if (sub) TranslateMenu(sub);
  }
}

bool MakeFolder(const std::string& folder) {
  if (CFileOperation::IsDirectoryExist(folder.c_str())) return true;
  return CFileOperation().CreateRecursiveFolder(folder.c_str());
}

}  // namespace

CViewerDisplayState& ViewerDisplayState() {
  static CViewerDisplayState state;
  return state;
}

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
  ON_UPDATE_COMMAND_UI(ID_PRINTER_CONFIGURATION, OnAlwaysDisabled)
  ON_UPDATE_COMMAND_UI(ID_TRANSFER_CONFIGURATION, OnAlwaysDisabled)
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

CMainFrame::CMainFrame() : m_pToolBar(std::make_unique<ZRMFC_VarnToolBarSection>(this)) {}

CMainFrame::~CMainFrame() {
  CloseWorkspaceAtExit();
  CViewerImageInfoFacade::SetBuilders(nullptr, nullptr);
  DestroySplash();
  m_pAviExport.reset();
  m_pTreeBar.reset();
  m_pToolBar.reset();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.style = 0;
  cs.lpszClass = kViewerWindowClass;
  return CFrameWnd::PreCreateWindow(cs);
}

// ---- creation and configuration files

int CMainFrame::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  if (!WriteConfigurationFiles()) return -1;
  // The series' download workers report their progress to this window.
  viewer::CViewerContext::Get().SetMainWindow(m_hWnd);
  if (HMENU menu = ::GetMenu(m_hWnd)) {
    TranslateMenu(menu);
    ::DrawMenuBar(m_hWnd);
  }
  return 0;
}

bool CMainFrame::WriteConfigurationFiles() {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return false;
  const std::string config = app->GetConfigFolder();
  const std::string data = app->GetDataConfigFolder();
  if (!MakeFolder(config)) {
    KxDiagnosticAt(KxLevel::Error, "KOLTOXU: cannot create the configuration folder %s\n", config.c_str());
    return false;
  }
  // The data folder's configuration files need their folder too (a fresh user has none).
  if (!MakeFolder(data)) {
    KxDiagnosticAt(KxLevel::Error, "KOLTOXU: cannot create the configuration folder %s\n", data.c_str());
    return false;
  }
  const std::string toolbar = config + "/" + app->GetToolbarFileName();
  if (!CFileOperation::IsFileExist(toolbar.c_str()) &&
      !WriteIfMissing(config + "/" + "ToolbarDiffusion.xml", IDR_TOOLBAR_XML))
    return false;
  // The schema under the name the colours files give it (names are case-sensitive here).
  if (!WriteIfMissing(data + "appcolors.xsd", IDR_APPCOLORS_XSD)) return false;
  if (!WriteIfMissing(data + "AppColors.xml", IDR_APPCOLORS_XML)) return false;
  if (!WriteIfMissing(data + "AppColorsMammo.xml", IDR_APPCOLORS_MAMMO)) return false;
  if (!WriteIfMissing(data + "windowing presets.xml", IDR_PRESETS_XML)) return false;
  if (!WriteIfMissing(data + "windowing presets.xsd", IDR_PRESETS_XSD)) return false;
  app->LoadApplicationColours();
  CInteracivePropertiesSerializer().Load(data + "InteractiveProperties.xml");
  if (app->IsPadrailMode() && !WriteIfMissing(config + "/" + "padrail_setup.xml", IDR_PADRAIL_SETUP)) return false;
  if (!WriteIfMissing(config + "\\" + "Lang" + "FR.xml", IDR_LANG_FR)) return false;
  if (!WriteIfMissing(config + "\\" + "Lang" + "EN.xml", IDR_LANG_EN)) return false;
  if (!WriteIfMissing(config + "\\" + "ImageInfos.xml", IDR_IMAGE_INFOS)) return false;
  LoadImageInfoBuilders(config + "/ImageInfos.xml");
  return true;
}

// The image texts' configuration, read once for the screen and once for printing; the
// images build their texts from these builders as they load.
void CMainFrame::LoadImageInfoBuilders(const std::string& path) {
  auto screen = std::make_shared<IIB::CImageInfoBuilder>();
  auto print = std::make_shared<IIB::CImageInfoBuilder>();
  if (!screen->Load(path.c_str(), "ImageInfos"))
    KxDiagnosticAt(KxLevel::Warning, "KOLTOXU: the screen texts of %s do not load whole\n", path.c_str());
  if (!print->Load(path.c_str(), "PrintInfos"))
    KxDiagnosticAt(KxLevel::Warning, "KOLTOXU: the print texts of %s do not load whole\n", path.c_str());
  CViewerImageInfoFacade::SetBuilders(screen, print);
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCTA, CCreateContext* pContext) {
  if (!m_wndSplitter.Create(this, 4, 8, CSize(10, 10), pContext, WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT,
                            AFX_IDW_PANE_FIRST))
    return FALSE;
  ToggleFullScreen();
  return TRUE;
}

// ---- toolbar and tree bar

int CMainFrame::LoadToolBar() {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return -1;
  const std::string config = app->GetConfigFolder();
  m_pToolBar->o_SetNbEcrans(1);
  const std::string language = config + "\\" + "Lang" + app->GetInternationalization().GetLanguage() + ".xml";
  if (!m_langXml.Load(language.c_str())) KxDiagnosticAt(KxLevel::Warning, "KOLTOXU: no toolbar texts in %s\n", language.c_str());

  int size = 0;
  std::unique_ptr<BYTE[]> ids(static_cast<BYTE*>(CRessourcesManagement::LoadFromRessource(
      AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_CONFIG_ID), "XML", size)));
  const bool idsLoaded = ids && m_configIdXml.Load(static_cast<const void*>(ids.get()), static_cast<unsigned>(size));
  ids.reset();

  const std::string toolbarFile =
      app->IsPadrailMode() ? config + "\\" + "padrail_setup.xml" : config + "\\" + app->GetToolbarFileName();
  bool ok = false;
  if (idsLoaded && m_pToolBar) {
    if (m_pToolBar->o_bSerializeFromXmlFileAndRessource(toolbarFile, m_configIdXml, "XML", m_langXml)) {
      m_pToolBar->o_SetCallBackTestTagDicom(&CMainFrame::TestToolBarTag, this);
      ok = m_pToolBar->o_Create();
    } else {
      char text[1024];
      std::snprintf(text, sizeof text, Tr("Impossible to load toolbar file: \n %s"), toolbarFile.c_str());
      ::MessageBoxA(m_hWnd, text, "KOLTOXU", MB_OK | MB_ICONERROR);
    }
  }
  if (m_pToolBar && m_pToolBar->m_hWnd) ShowControlBar(m_pToolBar.get(), app->IsToolbarVisible(), FALSE);
  if (ok) {
    if (m_pToolBar->o_GetName() == "ToolBarViewer Option") {
      const int sectionButtons[] = {10107, 10100, 10101, 10102, 10103, 10104, 10105, 10106, 10108, 10109,
                                    10110, 10111, 10112, 10113, 10114, 10115, 10116};
      for (int id : sectionButtons) m_pToolBar->o_LockPushButton(id, false);
      m_pToolBar->SetFocus();
      if (m_pToolBar->o_HasSectionCriterion("ImageAdaptable") &&
          !m_pToolBar->o_UpdateSectionCriterion("ImageAdaptable"))
        ok = false;
    }
    m_pToolBar->o_SetAllDefaultSection();
  }
  EnableDocking(CBRS_ALIGN_ANY);
  m_bLayoutReady = true;
  RecalcLayout();
  if (CVARNViewerView* view = GetActiveViewPane()) view->UpdateAllCases();
  if (ok && m_pToolBar->o_GetName() == "ToolBarViewer cd") SendMessage(WM_COMMAND, ID_GRID_1X1, 0);
  return ok ? 0 : -1;
}

void CMainFrame::CreateTreeBar() {
  EnableDocking(CBRS_ALIGN_ANY);
  if (m_pTreeBar) return;
  CVARNViewerDoc* doc = GetViewerDocument();
  auto bar = std::make_unique<cdbrowse::CTreeCtrlBar>(doc ? doc->GetCdBrowseDocument() : nullptr);
  const RECT rect{0, 0, 200, 200};
  // The large tree goes with a user-interface font above 15; the buttons' tooltips take the
  // toolbar's font.
  unsigned int fontSize = 0;
  const bool large = DbGetFontSize(fontSize) && fontSize > 15;
  std::string tipFont = "Verdana";
  int tipSize = 10;
  if (m_pToolBar && !m_pToolBar->o_GetFontNameDefault().empty()) {
    tipFont = m_pToolBar->o_GetFontNameDefault();
    tipSize = m_pToolBar->o_GetFontSizeDefault();
  }
  if (!bar->Create(this, rect, large, AFX_IDW_CONTROLBAR_FIRST + 40, tipFont, tipSize)) {
    KxDiagnosticAt(KxLevel::Error, "KOLTOXU: the DICOMDIR tree bar cannot be created\n");
    return;
  }
  // "Load DICOMDIR" asks for the folder with the system's folder browser.
  bar->m_chooseFolder = [this]() -> std::string {
    BROWSEINFOA info{};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = Tr("Please, select the root directory");
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return std::string();
    char path[MAX_PATH] = {};
    const bool named = SHGetPathFromIDListA(chosen, path);
    ILFree(chosen);
    return named ? std::string(path) : std::string();
  };
  bar->EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(bar.get(), AFX_IDW_DOCKBAR_LEFT);
  m_pTreeBar = std::move(bar);
  m_pTreeBar->Show(false);
  RecalcLayout();
}

void CMainFrame::ToggleTreeBar() {
  if (!m_pTreeBar || !m_pTreeBar->m_hWnd) return;
  if (!m_pTreeBar->IsFilled()) m_pTreeBar->RefreshTree();
  m_pTreeBar->Show(!m_pTreeBar->IsShown());
  RecalcLayout();
}

bool CMainFrame::IsTreeBarShown() const { return m_pTreeBar && m_pTreeBar->m_hWnd && m_pTreeBar->IsShown(); }

// The width the docked bar takes from the client area. (The bar has no non-client edge
// here, so its client width is that width; less 4 the grid would overflow by 4 pixels.)
int CMainFrame::GetTreeBarWidth() const {
  if (!IsTreeBarShown()) return 0;
  CRect window;
  m_pTreeBar->GetWindowRect(&window);
  return window.Width();
}

bool CMainFrame::LoadDicomDir(const std::string& path) {
  if (!m_pTreeBar || !m_pTreeBar->m_hWnd || path.empty()) return false;
  // A DICOMDIR file stands for its folder.
  std::string folder = path;
  const size_t slash = folder.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  if (strcasecmp(name.c_str(), "DICOMDIR") == 0) folder = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
  if (!m_pTreeBar->IsFilled()) m_pTreeBar->RefreshTree();
  if (!m_pTreeBar->AddDicomDir(folder)) {
    KxDiagnosticAt(KxLevel::Error, "KOLTOXU: the DICOMDIR of %s cannot be read: %s\n", folder.c_str(), m_pTreeBar->LastError().c_str());
    return false;
  }
  for (const auto& root : m_pTreeBar->Roots())
    if (root->kind == 1 && !root->item) m_pTreeBar->FillDicomDirRoot(*root, 0);
  if (!m_pTreeBar->IsShown()) ToggleTreeBar();
  return true;
}

bool CMainFrame::TestToolBarTag(void* user, int group, int element, const char* pattern) {
  // The attribute is read from the first loaded image of the active view's current series.
  auto* frame = static_cast<CMainFrame*>(user);
  CVARNViewerView* view = frame ? frame->GetActiveViewPane() : nullptr;
  CViewerImage* image = view ? view->GetFirstLoadedImage() : nullptr;
  const CDICOMImage* dicom = image ? image->GetImageObject() : nullptr;
  if (!dicom || !pattern) return false;
  const DcmTagKey key(static_cast<Uint16>(group), static_cast<Uint16>(element));
  CString value;
  const int found = DcmTag(key).getEVR() == EVR_OB ? dicom->GetOB_VRArray(key, value, false)
                                                    : dicom->GetStringArrayVR(key, value, false);
  if (found <= 0) return false;
  return FindStringWithWildCard(value, CString(pattern));
}

// ---- views

CVARNViewerDoc* CMainFrame::GetViewerDocument() { return dynamic_cast<CVARNViewerDoc*>(GetActiveDocument()); }

CVARNViewerView* CMainFrame::GetActiveViewPane() {
  if (!m_wndSplitter.m_hWnd) return nullptr;
  return dynamic_cast<CVARNViewerView*>(m_wndSplitter.GetActivePane());
}

template <class F>
void CMainFrame::ForEachPane(F&& f) {
  if (!m_wndSplitter.m_hWnd) return;
  for (int row = 0; row < m_wndSplitter.GetRowCount(); ++row)
    for (int col = 0; col < m_wndSplitter.GetColumnCount(); ++col)
      if (auto* view = dynamic_cast<CVARNViewerView*>(m_wndSplitter.GetPane(row, col))) f(view, row, col);
}

CVARNViewerView* CMainFrame::GetViewUnderCursor() {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  return GetViewAt(cursor);
}

CVARNViewerView* CMainFrame::GetViewAt(POINT screen) {
  CVARNViewerView* found = nullptr;
  ForEachPane([&](CVARNViewerView* view, int, int) {
    CRect r;
    view->GetWindowRect(&r);
    if (!found && r.PtInRect(screen)) found = view;
  });
  return found;
}

bool CMainFrame::ForwardMouseWheel(UINT flags, short delta, int x, int y) {
  CVARNViewerView* view = GetViewAt(POINT{x, y});
  if (!view) return false;
  view->OnMouseWheelScroll(flags, delta, POINT{x, y});
  return true;
}

void CMainFrame::BeginStudyLoading(int columns, int rows) {
  m_studyLoading = true;
  BeginWaitCursor();
  // The grid is remembered for the modality of the series the active view shows.
  CVARNViewerView* view = GetActiveViewPane();
  if (CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr) {
    const std::string modality =
        nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(serie->GetModality()));
    if (!modality.empty()) DbSaveModalitySeriesLayout(modality, columns, rows);
  }
  SetSeriesGrid(columns, rows);
  EndWaitCursor();
  m_studyLoading = false;
}

namespace {
CMainFrame::AviExportDialogMaker g_aviExportMaker = nullptr;
}

void CMainFrame::SetAviExportDialogMaker(AviExportDialogMaker maker) { g_aviExportMaker = maker; }

bool CMainFrame::ToggleAviExportDialog() {
  if (!m_pAviExport) m_pAviExport = g_aviExportMaker ? g_aviExportMaker(this) : MakeAviExportDialog(this);
  if (!m_pAviExport) return false;
  if (m_pAviExport->IsVisible()) {
    m_pAviExport->Hide();
    return true;
  }
  CVARNViewerView* view = GetActiveViewPane();
  if (!view) return true;
  m_pAviExport->Show();
  m_pAviExport->ApplyCineRange();
  view->UpdateAviExportDialog();
  return true;
}

int CMainFrame::SetImageLayout(int columns, int rows) {
  CVARNViewerView* view = GetActiveViewPane();
  if (!view) return 1;
  // A hanging-protocol or mammography layout places its images again on the same grid.
  if (view->GetLayoutColumns() == columns && view->GetLayoutRows() == rows && !view->IsCurrentSerieHP() &&
      !view->IsMammoLayout())
    return 0;
  view->SetLayout(columns, rows);
  view->SetFocus();
  ForEachPane([&](CVARNViewerView* other, int, int) {
    if (other != view) other->SetLayout(columns, rows);
  });
  return 1;
}

// ---- hanging protocols

bool CMainFrame::ApplyHangingProtocol(int protocol, int sequence) {
  CVARNViewerDoc* doc = GetViewerDocument();
  if (!doc) return false;
  CVARNViewerView* view = GetActiveViewPane();
  if (!view) {
    doc->RemoveHangingProtocolExamen();
    return false;
  }
  std::shared_ptr<HP::CHPConfig> config = doc->GetHPConfig();
  if (!config || protocol < 0 || static_cast<unsigned>(protocol) >= config->GetNbHP() || sequence < 0) return false;
  if (!view->IsCurrentSerieHP()) {
    // Leaving an ordinary series: its mammography zoom is reset, and the view's layout and
    // position and the frame's grid are kept before the protocol takes one view.
    view->ExitMammoView();
    int columns = 1, rows = 1;
    view->GetRequestedLayout(columns, rows);
    view->SaveLayout(columns, rows);
    view->SaveCurrentPosition();
    const CViewerDisplayState& grid = ViewerDisplayState();
    m_savedColumns = grid.columns;
    m_savedRows = grid.rows;
    BeginStudyLoading(1, 1);
    view = GetActiveViewPane();
    if (!view) return false;
  }
  doc->RemoveHangingProtocolExamen();
  HP::CHP selected = config->SelectHP(static_cast<unsigned>(protocol));
  selected.SelectSequence(static_cast<unsigned>(sequence));
  if (!doc->AddHangingProtocolExamen(selected)) return false;
  view = GetActiveViewPane();
  return view && view->ApplyHangingProtocol(selected);
}
// ---- end of hanging protocols

void CMainFrame::UpdateAllPanesOrientation() {
  ForEachPane([](CVARNViewerView* view, int, int) { view->UpdateActiveImageOrientation(); });
}

void CMainFrame::ReleaseAllPanesImages() {
  ForEachPane([](CVARNViewerView* view, int, int) { view->EraseActiveMeasurements(); });
}

void CMainFrame::SetAllPanesModified() {
  ForEachPane([](CVARNViewerView* view, int, int) { view->SetCasesModified(); });
}

void CMainFrame::RenderAllCases() {
  if (CVARNViewerView* view = GetActiveViewPane()) view->UpdateAllCases();
}

// ---- the series grid

CRect CMainFrame::ClientLessToolbar(bool onlyWhenShown) {
  CRect client;
  GetClientRect(&client);
  if (m_pToolBar && m_pToolBar->m_hWnd) {
    const bool shown = (m_pToolBar->GetStyle() & WS_VISIBLE) != 0;
    if (!onlyWhenShown || (GetViewerApp() && GetViewerApp()->IsToolbarVisible() && shown)) {
      CRect bar;
      m_pToolBar->GetWindowRect(&bar);
      // The bar takes its width from the side it is docked on, its height from the top or bottom.
      switch (m_pToolBar->o_GetDockingSide()) {
        case ZRMFC_DOCK_LEFT: client.left += bar.Width(); break;
        case ZRMFC_DOCK_RIGHT: client.right -= bar.Width(); break;
        case ZRMFC_DOCK_TOP: client.top += bar.Height(); break;
        default: client.bottom -= bar.Height(); break;
      }
    }
  }
  return client;
}

LRESULT CMainFrame::SetSeriesGrid(int columns, int rows) {
  CVARNViewerDoc* doc = GetViewerDocument();
  if (!doc) return 0;
  doc->ResetShownSeriesGraphics();
  doc->RefreshAllViews();
  CViewerDisplayState& state = ViewerDisplayState();
  const bool changed = columns != state.columns || rows != state.rows;
  if (changed) {
    if (columns < 1 || rows < 1 || rows > m_wndSplitter.GetMaxRowCount() ||
        columns > m_wndSplitter.GetMaxColumnCount())
      return 0;
    const CRect client = ClientLessToolbar(false);
    const int border = m_wndSplitter.m_cxBorder, gap = m_wndSplitter.m_cxSplitterGap;
    const int columnWidth = (client.Width() - 2 * border - (columns - 1) * gap) / columns;
    const int rowHeight = client.Height() / rows - 2 * m_wndSplitter.m_cyBorder;
    // A grid whose panes would have no room is refused before anything is stored.
    if (columnWidth < 1 || rowHeight < 1) return 0;
    doc->PauseDownloads();
    try {
      settings::Execute("UPDATE derniere_config SET nb_colonnes_layout_serie = ?, nb_lignes_layout_serie = ?",
                        {columns, rows});
    } catch (const nVARNBaseEmbedded::CQueryException& e) {
      settings::ReportDbError(e);
    }
    state.columns = columns;
    state.rows = rows;
    while (m_wndSplitter.GetColumnCount() > 1) m_wndSplitter.DeleteColumn(m_wndSplitter.GetColumnCount() - 1);
    while (m_wndSplitter.GetRowCount() > 1) m_wndSplitter.DeleteRow(m_wndSplitter.GetRowCount() - 1);
    for (int r = 1; r < rows; ++r) m_wndSplitter.SplitRow(rowHeight);
    for (int c = 1; c < columns; ++c) m_wndSplitter.SplitColumn(columnWidth);
    DistributeColumns(client.Width(), columns, rows, rowHeight);
    doc->ResetFirstViewIndexes();
    ForEachPane([](CVARNViewerView* view, int row, int col) { view->SetGridPosition(row, col); });
    // A removed pane may have been the active one: the top-left pane takes over.
    if (!GetActiveView())
      if (auto* first = dynamic_cast<CView*>(m_wndSplitter.GetPane(0, 0))) SetActiveView(first, FALSE);
  }
  // The top-left view shows nothing until studies can be opened: display from the start.
  auto* topLeft = dynamic_cast<CVARNViewerView*>(m_wndSplitter.GetPane(0, 0));
  const bool topLeftShows = topLeft && topLeft->GetCurrentExamen() && topLeft->GetCurrentSerie();
  if (changed || !topLeftShows) doc->DisplayExamen(0, 0, true, true, topLeft);
  return 1;
}

void CMainFrame::DistributeColumns(int width, int columns, int rows, int rowHeight) {
  const int border = m_wndSplitter.m_cxBorder, gap = m_wndSplitter.m_cxSplitterGap;
  const int free = width - 2 * border - GetTreeBarWidth();
  const long long g = free - gap * (columns - 1);
  for (int j = 0; j < columns && j < m_wndSplitter.GetColumnCount(); ++j) {
    const int w = static_cast<int>(g * (j + 1) / columns - g * j / columns);
    m_wndSplitter.SetColumnInfo(j, w, 10);
  }
  for (int i = 0; i < rows && i < m_wndSplitter.GetRowCount(); ++i) m_wndSplitter.SetRowInfo(i, rowHeight, 10);
  m_wndSplitter.RecalcLayout();
  if (CVARNViewerDoc* doc = GetViewerDocument()) doc->RefreshAllViews();
}

void CMainFrame::RemoveQueued(UINT message, bool wholeThread) {
  MSG m;
  while (::PeekMessageA(&m, wholeThread ? nullptr : m_hWnd, message, message, PM_REMOVE)) {
  }
}

void CMainFrame::RecalcSeriesGrid() {
  RemoveQueued(UM_RECALC_SERIES_GRID, true);
  if (m_bLayoutReady) {
    m_storedClient = ClientLessToolbar(true);
    const CViewerDisplayState& state = ViewerDisplayState();
    const int border = m_wndSplitter.m_cxBorder, gap = m_wndSplitter.m_cxSplitterGap;
    const int columnWidth = (m_storedClient.Width() - 2 * border - (state.columns - 1) * gap) / state.columns;
    if (columnWidth > 0) {
      const int rowHeight = m_storedClient.Height() / state.rows - 2 * m_wndSplitter.m_cyBorder;
      if (rowHeight > 0) {
        DistributeColumns(m_storedClient.Width(), state.columns, state.rows, rowHeight);
        ForEachPane([](CVARNViewerView* view, int, int) { view->RecalcLayout(); });
        if (CVARNViewerDoc* doc = GetViewerDocument()) doc->RefreshAllViews();
      }
    }
  }
  if (CVARNViewerDoc* doc = GetViewerDocument()) doc->ReapplyZoomInAllViews();
}

LRESULT CMainFrame::ResizeSeriesGrid() {
  CVARNViewerDoc* doc = GetViewerDocument();
  if (!doc || !m_bLayoutReady) return 0;
  const CViewerDisplayState& state = ViewerDisplayState();
  const int border = m_wndSplitter.m_cxBorder, gap = m_wndSplitter.m_cxSplitterGap;
  const int columnWidth = (m_storedClient.Width() - 2 * border - (state.columns - 1) * gap) / state.columns;
  const int rowHeight = m_storedClient.Height() / state.rows - 2 * m_wndSplitter.m_cyBorder;
  if (columnWidth <= 0 || rowHeight <= 0) return 0;
  for (int c = 0; c < m_wndSplitter.GetColumnCount(); ++c) m_wndSplitter.SetColumnInfo(c, columnWidth, 10);
  for (int r = 0; r < m_wndSplitter.GetRowCount(); ++r) m_wndSplitter.SetRowInfo(r, rowHeight, 10);
  m_wndSplitter.RecalcLayout();
  SetAllPanesModified();
  doc->RefreshAllViews();
  return 1;
}

void CMainFrame::RecalcLayout(BOOL bNotify) {
  if (m_hWnd) PostMessage(UM_RECALC_SERIES_GRID, 0, 0);
  CFrameWnd::RecalcLayout(bNotify);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  if (m_bLayoutReady) ResizeSeriesGrid();
}

// ---- placement over the viewer area

CRect CMainFrame::GetViewerRect(bool enlarged) const {
  RECT area{0, 0, 0, 0};
  if (CVARNViewerApp* app = GetViewerApp(); !app || !app->GetViewerArea(area)) {
    area = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  if (enlarged) ::AdjustWindowRectEx(&area, static_cast<DWORD>(GetStyle()), TRUE, static_cast<DWORD>(GetExStyle()));
  return CRect(area);
}

void CMainFrame::ToggleFullScreen() {
  CViewerDisplayState& state = ViewerDisplayState();
  if (state.fullScreen) {
    state.fullScreen = false;
    const CRect area = GetViewerRect(false);
    SetWindowPos(nullptr, 0, 0, area.Width(), area.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
    return;
  }
  state.fullScreen = true;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(&placement);
  placement.rcNormalPosition = GetViewerRect(true);
  placement.showCmd = SW_SHOWNORMAL;
  SetWindowPlacement(&placement);
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  if (ViewerDisplayState().fullScreen) {
    const CRect area = GetViewerRect(true);
    lpMMI->ptMaxSize = POINT{area.Width(), area.Height()};
    lpMMI->ptMaxTrackSize = lpMMI->ptMaxSize;
  }
  CFrameWnd::OnGetMinMaxInfo(lpMMI);
}

void CMainFrame::OnWindowPosChanging(WINDOWPOS* pos) {
  if ((pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE)) {
    const CRect area = GetViewerRect(ViewerDisplayState().fullScreen);
    pos->x = area.left;
    pos->y = area.top;
    pos->cx = area.Width();
    pos->cy = area.Height();
    pos->flags &= ~static_cast<UINT>(SWP_NOSIZE | SWP_NOMOVE);
  }
  CFrameWnd::OnWindowPosChanging(pos);
}

void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  if (nState != WA_INACTIVE && !bMinimized && pWndOther == this) {
    if (CVARNViewerDoc* doc = GetViewerDocument()) {
      POSITION pos = doc->GetFirstViewPosition();
      while (pos)
        if (CView* view = doc->GetNextView(pos))
          view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
  }
  CFrameWnd::OnActivate(nState, pWndOther, bMinimized);
}

BOOL CMainFrame::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- closing and the study-update timer

void CMainFrame::OnClose() {
  // The interactive-element styles are kept for the next start (the program opens no
  // advanced workspace of its own yet).
  if (CVARNViewerApp* app = GetViewerApp())
    CInteracivePropertiesSerializer().Save(app->GetDataConfigFolder() + "InteractiveProperties.xml");
  KillTimer(kStudyUpdateTimer);
  m_studyTimerPeriod = 0;
  DestroySplash();
  // The download workers end before the window they report to goes; no transfer waits on
  // a server meanwhile.
  intake::CancelAllTransfers();
  if (CVARNViewerDoc* doc = GetViewerDocument()) doc->StopAllDownloads();
  if (viewer::CViewerContext::Get().GetMainWindow() == m_hWnd) viewer::CViewerContext::Get().SetMainWindow(nullptr);
  CFrameWnd::OnClose();
}

LRESULT CMainFrame::OnStartStudyUpdate(WPARAM wParam, LPARAM) {
  if (wParam != 1) return 1;
  int minutes = 2;
  if (CVARNViewerApp* app = GetViewerApp(); app && !app->GetLinkServerName().empty()) {
    const int delay = DbGetStudyUpdateDelay(app->GetLinkServerName().c_str());
    if (delay > 0) minutes = delay;
  }
  m_studyTimerPeriod = static_cast<UINT>(minutes) * 60000u;
  SetTimer(kStudyUpdateTimer, m_studyTimerPeriod, nullptr);
  return 0;
}

LRESULT CMainFrame::OnStopStudyUpdate(WPARAM wParam, LPARAM) {
  if (wParam != 1) return 1;
  KillTimer(kStudyUpdateTimer);
  m_studyTimerPeriod = 0;
  return 0;
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
  // Each tick of the study-update timer has the active view re-read its studies.
  if (nIDEvent == kStudyUpdateTimer) {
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

LRESULT CMainFrame::OnOpeningFile(WPARAM, LPARAM) { return 1; }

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

void CMainFrame::UpdateImageSections() {
  if (m_pToolBar && m_pToolBar->m_hWnd) m_pToolBar->o_UpdateAllSectionCriterion();
}

LRESULT CMainFrame::OnUpdateImageSlider(WPARAM, LPARAM) {
  CVARNViewerView* view = GetActiveViewPane();
  if (!view) return 0;
  view->GetActiveCaseImageIndex();
  // The image count of the current series (none until series are shown).
  if (view->GetCurrentSerie()) {
    if (m_nImageCount > 0 && m_pToolBar) m_pToolBar->o_SetRangeSlider(ID_IMAGE_SLIDER, 1, m_nImageCount, true);
  }
  return 0;
}

LRESULT CMainFrame::OnImageSliderMoved(WPARAM, LPARAM) {
  int position = 1;
  if (m_pToolBar && m_pToolBar->m_hWnd) {
    if (CWnd* slider = m_pToolBar->GetDlgItem(ID_IMAGE_SLIDER))
      position = static_cast<int>(slider->SendMessage(WM_USER, 0, 0));
  }
  const int index = position - 1;
  if (CVARNViewerView* view = GetActiveViewPane()) {
    view->PostMessage(UM_SHOW_IMAGE, static_cast<WPARAM>(index), 0);
    view->UpdateImageCounter();
  }
  if (m_pToolBar && m_pToolBar->m_hWnd) {
    m_pToolBar->SetUpdateCmdUI(true);
    m_pToolBar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  }
  return 0;
}

LRESULT CMainFrame::OnUpdateImageCounter(WPARAM, LPARAM) {
  if (CVARNViewerView* view = GetActiveViewPane()) view->UpdateImageCounter();
  return 0;
}

LRESULT CMainFrame::OnResizeSeriesGrid(WPARAM, LPARAM) { return ResizeSeriesGrid(); }

LRESULT CMainFrame::OnCine(WPARAM wParam, LPARAM) {
  CVARNViewerView* view = GetActiveViewPane();
  CVARNViewerDoc* doc = GetViewerDocument();
  if (!view || !doc) return 0;
  const int direction = static_cast<int>(static_cast<INT_PTR>(wParam));
  if (direction == 0) return doc->StopLinkedCines(view) ? 1 : 0;
  bool changed = false;
  if (doc->GetLinkedCineDirection(view) != 0) changed = doc->StopLinkedCines(view);
  if (view->SetCine(direction > 0 ? 1 : -1) != 0) changed = true;
  return changed ? 1 : 0;
}

LRESULT CMainFrame::OnCineRate(WPARAM wParam, LPARAM) {
  CVARNViewerView* view = GetActiveViewPane();
  if (!view) return 0;
  view->SetCineFrameRate(static_cast<int>(wParam));
  view->UpdateAllCases();
  return 1;
}

LRESULT CMainFrame::OnInvertImageOrder(WPARAM, LPARAM) {
  if (m_pToolBar && m_pToolBar->m_hWnd)
    m_pToolBar->o_LockPushButton(ID_INVERT_ORDER, !m_pToolBar->o_IsButtonPushLocked(ID_INVERT_ORDER));
  if (CVARNViewerView* view = GetActiveViewPane()) view->OnInvertImageOrder();
  return 0;
}

LRESULT CMainFrame::OnRefreshAllViews(WPARAM, LPARAM) {
  RemoveQueued(UM_REFRESH_ALL_VIEWS, false);
  CVARNViewerDoc* doc = GetViewerDocument();
  if (!doc) return 0;
  doc->RefreshAllViews();
  return 1;
}

LRESULT CMainFrame::OnImagesArrived(WPARAM, LPARAM) {
  RemoveQueued(UM_IMAGES_ARRIVED, false);
  ForEachPane([](CVARNViewerView* view, int, int) { view->UpdateLoadedCases(); });
  return 0;
}

LRESULT CMainFrame::OnStartNextDownloads(WPARAM, LPARAM) {
  if (CVARNViewerDoc* doc = GetViewerDocument(); doc && doc->AreViewSeriesDownloaded()) doc->ResumeNextDownload();
  return 0;
}

LRESULT CMainFrame::OnUpdateIconViews(WPARAM, LPARAM) {
  RemoveQueued(UM_UPDATE_ICON_VIEWS, false);
  ForEachPane([](CVARNViewerView* view, int, int) { view->UpdateIconView(); });
  return 0;
}

// The series pointer is only compared with the views' series: views without a series
// match none.
LRESULT CMainFrame::OnSeriesDownloadDone(WPARAM, LPARAM lParam) {
  if (CVARNViewerDoc* doc = GetViewerDocument()) doc->StartNextViewDownload(reinterpret_cast<const CVARNSerie*>(lParam));
  UpdateImageSections();  // the first image of a series shown before it arrived is here now
  return 0;
}

LRESULT CMainFrame::OnSeriesDownloadStarts(WPARAM, LPARAM lParam) {
  if (CVARNViewerDoc* doc = GetViewerDocument())
    doc->PauseOtherViewDownloads(reinterpret_cast<const CVARNSerie*>(lParam));
  return 0;
}

LRESULT CMainFrame::OnShowSplash(WPARAM, LPARAM) {
  ShowSplash();
  return 0;
}

void CMainFrame::ShowSplash() {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return;
  DestroySplash();
  auto splash = std::make_unique<CSplashDlg>();
  splash->SetProgramFolder(app->GetProgramPath());
  if (!splash->Create(nullptr)) {
    KxDiagnosticAt(KxLevel::Warning, "KOLTOXU: the splash screen cannot be created\n");
    return;
  }
  // Centred on the viewer area (the viewing monitors).
  const CRect area = GetViewerRect(false);
  splash->ShowCentred(area.left + area.Width() / 2, area.top + area.Height() / 2);
  m_pSplash = std::move(splash);
}

void CMainFrame::DestroySplash() {
  if (m_pSplash && m_pSplash->m_hWnd) m_pSplash->DestroyWindow();
  m_pSplash.reset();
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  if (m_pToolBar && m_pToolBar->m_hWnd) {
    m_pToolBar->SetUpdateCmdUI(pMsg->message != WM_MOUSEMOVE);
    if (pMsg->message == UM_TOOLBAR_SLIDER) {
      auto* control = reinterpret_cast<CWnd*>(pMsg->lParam);
      const int id = static_cast<int>(pMsg->wParam);
      const auto positionOf = [control]() {
        return control && control->m_hWnd ? static_cast<int>(control->SendMessage(WM_USER, 0, 0)) : 0;
      };
      if (id == static_cast<int>(ID_IMAGE_SLIDER)) {
        m_pToolBar->o_SetValueSlider(id, positionOf());
        PostMessage(UM_IMAGE_SLIDER_MOVED, 0, 0);
      } else if (id == static_cast<int>(ID_CINE_RATE_SLIDER)) {
        const int rate = positionOf();
        m_pToolBar->o_SetValueSlider(id, rate);
        PostMessage(UM_CINE_RATE, static_cast<WPARAM>(rate), 0);
      } else if (id == static_cast<int>(ID_WINDOW_WIDTH_SLIDER) || id == static_cast<int>(ID_WINDOW_CENTRE_SLIDER)) {
        // The width slider sets the active image's width and keeps its centre; the level
        // slider sets the centre and keeps the width (rounded).
        CVARNViewerView* view = GetActiveViewPane();
        const CParametresImage* state = view ? view->GetActiveImageParameters() : nullptr;
        if (state && control && control->m_hWnd) {
          const int position = positionOf();
          if (id == static_cast<int>(ID_WINDOW_WIDTH_SLIDER))
            view->SetWindowing(state->GetWindowCenter(), position);
          else
            view->SetWindowing(position, static_cast<double>(std::lround(state->GetWindowWidth())));
        }
        m_pToolBar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
      } else if (id == static_cast<int>(ID_CAD_MASSES_SLIDER) || id == static_cast<int>(ID_CAD_MICROS_SLIDER)) {
        // The CAD sensitivities are stored settings; the marks of the active view follow.
        const int value = positionOf();
        if (id == static_cast<int>(ID_CAD_MASSES_SLIDER)) CVARNSerieCAD::SetMassesSensitivity(value);
        else CVARNSerieCAD::SetMicrosSensitivity(value);
        RefreshCadTexts();
        RedrawActiveView();
      } else if (id >= static_cast<int>(ID_RED_LEVEL_SLIDER) && id <= static_cast<int>(ID_BLUE_LEVEL_SLIDER)) {
        // Each colour slider sets its own level of the active image and keeps the other
        // two; the toolbar's states are refreshed in every case.
        CVARNViewerView* view = GetActiveViewPane();
        const CParametresImage* state = view ? view->GetActiveImageParameters() : nullptr;
        if (state && control && control->m_hWnd) {
          int levels[3] = {state->GetRedLevel(), state->GetGreenLevel(), state->GetBlueLevel()};
          levels[id - static_cast<int>(ID_RED_LEVEL_SLIDER)] = positionOf();
          view->SetColorLevels(levels[0], levels[1], levels[2]);
        }
        m_pToolBar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
      } else if (id == static_cast<int>(ID_CONTRAST_SLIDER)) {
        if (CVARNViewerView* view = GetActiveViewPane()) view->SetContrastEnhancement(positionOf());
      }
    }
  }
  if (TranslateViewerKey(pMsg)) return TRUE;
  return CFrameWnd::PreTranslateMessage(pMsg);
}

// ---- commands

void CMainFrame::UpdateControl(CCmdUI* pCmdUI, bool enable, bool locked) {
  const int id = static_cast<int>(pCmdUI->m_nID);
  if (!pCmdUI->m_pMenu && m_pToolBar && m_pToolBar->m_hWnd && m_pToolBar->o_GetCtrlArray().o_Find(id)) {
    m_pToolBar->o_EnableButton(id, enable ? 1 : 0);
    m_pToolBar->o_LockPushButton(id, locked);
    pCmdUI->m_bEnableChanged = TRUE;
    return;
  }
  pCmdUI->Enable(enable);
  pCmdUI->SetCheck(locked ? 1 : 0);
}

void CMainFrame::OnFullScreen() { ToggleFullScreen(); }

void CMainFrame::OnToggleTreeBar() { ToggleTreeBar(); }

void CMainFrame::OnUpdateDicomExplorer(CCmdUI* pCmdUI) { UpdateControl(pCmdUI, true, IsTreeBarShown()); }

void CMainFrame::OnQuit() {
  CVARNViewerApp* app = GetViewerApp();
  CVARNViewerView* view = GetActiveViewPane();
  if (app && app->IsCareExportEnabled() && view && view->IsFilmComposerUsed()) {
    if (::MessageBoxA(m_hWnd, Tr("There are still selected images. Are you sure you want to close the application?"),
                      "KOLTOXU", MB_YESNO | MB_ICONWARNING) == IDNO)
      return;
  }
  PostMessage(WM_CLOSE, 0, 0);
}

void CMainFrame::OnNothing() {}

CVARNExamen* CMainFrame::GetActiveStudy() {
  CVARNViewerView* view = GetActiveViewPane();
  if (!view) return nullptr;
  if (CVARNExamen* study = view->GetCurrentExamen()) return study;
  CVARNSerie* serie = view->GetCurrentSerie();
  return serie ? serie->GetStudy() : nullptr;
}

// The dictation page of the active view's study (with several studies open, the user
// chooses, the active one preselected).
void CMainFrame::OnDictation() {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return;
  const CVARNViewerDoc* doc = GetViewerDocument();
  const IDictationStudy* current = nullptr;
  if (CVARNExamen* study = GetActiveStudy(); study && doc) current = doc->GetExamen(study->GetStudyNumber());
  OpenDictationPage(doc, current, app->GetWebBrowserPath());
}

void CMainFrame::OnAlwaysDisabled(CCmdUI* pCmdUI) { UpdateControl(pCmdUI, false, false); }

void CMainFrame::OnPreviousSerie() {
  if (CVARNViewerView* view = GetActiveViewPane()) view->OnPreviousSerie();
}
void CMainFrame::OnNextSerie() {
  if (CVARNViewerView* view = GetActiveViewPane()) view->OnNextSerie();
}
bool CMainFrame::PageByFilm(int direction) {
  CVARNViewerApp* app = GetViewerApp();
  if (!app || !app->IsFilmMode()) return false;
  auto* topLeft = m_wndSplitter.m_hWnd ? dynamic_cast<CVARNViewerView*>(m_wndSplitter.GetPane(0, 0)) : nullptr;
  if (!topLeft || !topLeft->m_hWnd) return true;
  const int first = topLeft->GetCurrentSerieIndex();
  const int panes = std::max(1, m_wndSplitter.GetRowCount() * m_wndSplitter.GetColumnCount());
  const int step = direction == 0 ? 1 : panes;
  int shown = -1;
  if (direction < 0)
    shown = std::max(first - panes, 0);
  else if (first + step < topLeft->GetSerieCount())
    shown = first + step;
  // lParam 1: wParam is the film (series) the view shows first, the panes after it follow.
  if (shown >= 0 && shown != first) topLeft->PostMessage(UM_SHOW_POSITION, static_cast<WPARAM>(shown), 1);
  return true;
}

void CMainFrame::OnPreviousPage() {
  if (PageByFilm(-1)) return;
  if (CVARNViewerView* view = GetActiveViewPane()) view->OnPreviousPage();
}

void CMainFrame::OnNextPage() {
  if (PageByFilm(1)) return;
  if (CVARNViewerView* view = GetActiveViewPane()) view->OnNextPage();
}

void CMainFrame::OnFirstImage() {
  CVARNViewerView* view = GetActiveViewPane();
  if (!view) return;
  view->PostMessage(UM_SHOW_IMAGE, 0, 0);
  if (m_pToolBar && m_pToolBar->m_hWnd) {
    m_pToolBar->o_SetValueSlider(ID_IMAGE_SLIDER, 1);
    char text[64];
    std::snprintf(text, sizeof text, "1 / %d", m_nImageCount);
    std::wstring wide;
    for (const char* p = text; *p; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    m_pToolBar->o_SetStaticText(ID_IMAGE_COUNTER_TEXT, wide);
  }
}

void CMainFrame::OnLastImage() {
  CVARNViewerView* view = GetActiveViewPane();
  if (!view) return;
  CVARNSerie* serie = view->GetCurrentSerie();
  const int last = serie ? serie->GetImageCount() - 1 : -1;
  view->PostMessage(UM_SHOW_IMAGE, static_cast<WPARAM>(last), 0);
  view->UpdateImageCounter();
}

void CMainFrame::OnInvertOrder() { PostMessage(UM_INVERT_IMAGE_ORDER, 0, 0); }

void CMainFrame::OnCineBackward() { SendMessage(UM_CINE, static_cast<WPARAM>(-1), 0); }
void CMainFrame::OnCineForward() { SendMessage(UM_CINE, 1, 0); }
void CMainFrame::OnCineStop() {
  if (m_hWnd) OnCine(0, 0);
}

void CMainFrame::OnCineLoop() {
  if (CVARNViewerView* view = GetActiveViewPane()) view->SetCineLoop(!view->GetCineLoop());
}

void CMainFrame::OnCineSlower() {
  if (CVARNViewerView* view = GetActiveViewPane())
    PostMessage(UM_CINE_RATE, static_cast<WPARAM>(view->GetCineFrameRate() - 1), 0);
}

void CMainFrame::OnCineFaster() {
  if (CVARNViewerView* view = GetActiveViewPane())
    PostMessage(UM_CINE_RATE, static_cast<WPARAM>(view->GetCineFrameRate() + 1), 0);
}

void CMainFrame::OnOverlay() {
  CVARNViewerApp* app = GetViewerApp();
  if (app) app->OverlayFlag() = !app->OverlayFlag();
  CVARNViewerDoc* doc = GetViewerDocument();
  if (!doc) return;
  m_layers.Advance();
  doc->SetDisplayedLayers(m_layers.GetMask());
  doc->RefreshAllViews();
}

void CMainFrame::OnZoomMode() {
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(6);
}

void CMainFrame::OnZoomRectangle() {
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(7);
}

void CMainFrame::OnGrid1x2() {
  if (!m_pToolBar || !m_pToolBar->m_hWnd) return;
  CWnd* both = m_pToolBar->GetDlgItem(ID_GRID_1X1);
  CWnd* self = m_pToolBar->GetDlgItem(ID_GRID_1X2);
  if (!both || !self) return;
  both->ShowWindow(SW_SHOW);
  self->ShowWindow(SW_HIDE);
  SetSeriesGrid(2, 1);
}

void CMainFrame::OnGrid1x1() {
  if (m_pToolBar && m_pToolBar->m_hWnd) {
    if (CWnd* other = m_pToolBar->GetDlgItem(ID_GRID_1X2)) other->ShowWindow(SW_SHOW);
    if (CWnd* self = m_pToolBar->GetDlgItem(ID_GRID_1X1)) self->ShowWindow(SW_HIDE);
  }
  SetSeriesGrid(1, 1);
}

void CMainFrame::OnAutoSynchro() {
  CVARNViewerApp* app = GetViewerApp();
  CVARNViewerDoc* doc = GetViewerDocument();
  if (!app || !doc) return;
  bool& flag = app->AutoSynchroFlag();
  flag = !flag;
  // Switched on, the views to synchronise need series; switched off, all views redraw.
  if (!flag) doc->RefreshAllViews();
}

void CMainFrame::OnUpdateAutoSynchro(CCmdUI* pCmdUI) {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return;
  // Enabled while the manual one is off and, with a current series, for CT, MR, NM and PT.
  CVARNViewerView* view = GetActiveViewPane();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  const bool enabled = !app->ManualSynchroFlag() && (!serie || serie->IsVolumeModality());
  UpdateControl(pCmdUI, enabled, enabled && app->AutoSynchroFlag());
}

void CMainFrame::OnManualSynchro() {
  CVARNViewerApp* app = GetViewerApp();
  CVARNViewerDoc* doc = GetViewerDocument();
  CVARNViewerView* view = GetActiveViewPane();
  if (!app || !doc || !view) return;
  if (app->ManualSynchroFlag()) {
    doc->ResetManualSynchro();
    app->ManualSynchroFlag() = false;
    doc->RefreshAllViews();
    return;
  }
  std::string message;
  const bool marked = CVARNViewerDoc::FindSingleKeyImage(view) != nullptr;
  if (doc->SetupManualSynchro(view, message, marked)) {
    app->ManualSynchroFlag() = true;
    doc->LocalizeInOtherViews(view);
    doc->RefreshAllViews();
  } else {
    ::MessageBoxA(m_hWnd, message.c_str(), "KOLTOXU", MB_OK | MB_ICONWARNING);
  }
}

void CMainFrame::OnUpdateManualSynchro(CCmdUI* pCmdUI) {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return;
  // Enabled while the automatic one is off and, unless it is on, for a volume series of
  // ten images or more (or without a current series).
  CVARNViewerView* view = GetActiveViewPane();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  const bool enabled = !app->AutoSynchroFlag() &&
                       (app->ManualSynchroFlag() || !serie || (serie->IsVolumeModality() && serie->GetImageCount() > 9));
  UpdateControl(pCmdUI, enabled, app->ManualSynchroFlag());
}

void CMainFrame::OnIconListChange() {
  CVARNViewerView* view = GetActiveViewPane();
  if (!view) return;
  int index = 0;
  if (m_pToolBar && m_pToolBar->m_hWnd)
    if (CWnd* list = m_pToolBar->GetDlgItem(ID_ICON_LIST))
      index = static_cast<int>(list->SendMessage(LB_GETCURSEL, 0, 0));
  view->PostMessage(1365, static_cast<WPARAM>(index), 0);
}

namespace {
int ShutterModeOf(UINT id) {
  switch (id) {
    case ID_INTERIOR_SHUTTER: return 27;
    case ID_EXTERIOR_SHUTTER: return 28;
    case ID_RECT_SHUTTER_EXTERIOR: return 40;
    case ID_RECT_SHUTTER_INTERIOR: return 41;
    case ID_CIRCLE_SHUTTER_EXTERIOR: return 42;
    case ID_CIRCLE_SHUTTER_INTERIOR: return 43;
    default: return 0;
  }
}
}  // namespace

void CMainFrame::OnShutterMode(UINT nID) {
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(ShutterModeOf(nID));
}

void CMainFrame::OnUpdateShutterMode(CCmdUI* pCmdUI) {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return;
  UpdateControl(pCmdUI, true, app->GetInteraction().selectedMode() == ShutterModeOf(pCmdUI->m_nID));
}

void CMainFrame::OnDeleteShutters() {
  if (CViewerImage* image = GetActiveImage()) {
    image->ClearAnnotationManager();
    RedrawActiveView();
  }
}

void CMainFrame::OnLoopSequences() {
  CVARNViewerView* view = GetActiveViewPane();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  if (!serie) return;
  serie->SetLoopSequences(!serie->GetLoopSequences());
  if (serie->GetLoopSequences()) view->SetCine(1);
}

void CMainFrame::OnUpdateLoopSequences(CCmdUI* pCmdUI) {
  // Enabled for a current series with images; locked while it loops its sequences.
  CVARNViewerView* view = GetActiveViewPane();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  const bool enabled = serie && serie->GetImageCount() >= 1;
  UpdateControl(pCmdUI, enabled, enabled && serie->GetLoopSequences());
}

void CMainFrame::ShowPadrailPage() {
  char section[32];
  std::snprintf(section, sizeof section, "page %d", m_padrailPage);
  if (m_pToolBar) m_pToolBar->o_SetSection("padrail", section);
}

void CMainFrame::OnPadrailPrevious() {
  if (!m_pToolBar) return;
  if (--m_padrailPage < 1) m_padrailPage = m_pToolBar->GetSectionNumber("padrail");
  ShowPadrailPage();
}

void CMainFrame::OnPadrailNext() {
  if (!m_pToolBar) return;
  if (++m_padrailPage > m_pToolBar->GetSectionNumber("padrail")) m_padrailPage = 1;
  ShowPadrailPage();
}

void CMainFrame::OnSectionTab(UINT) {}

// ---- the active image and the interaction mode

CViewerImage* CMainFrame::GetActiveImage() {
  CVARNViewerView* view = GetActiveViewPane();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  if (!serie) return nullptr;
  const int index = view->GetActiveCaseImageIndex();
  if (index < 0 || index >= serie->GetImageCount()) return nullptr;
  CViewerImage* image = serie->GetImage(index);
  return image && image->IsLoaded() ? image : nullptr;
}

int CMainFrame::CurrentMode() const {
  CVARNViewerApp* app = GetViewerApp();
  return app ? app->GetInteraction().selectedMode() : 0;
}

void CMainFrame::SetMode(int mode) {
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(mode);
}

void CMainFrame::RedrawActiveView() {
  if (CVARNViewerView* view = GetActiveViewPane()) view->UpdateAllCases();
}

// ---- images and reference lines

void CMainFrame::OnPreviousImage() {
  if (CVARNViewerView* view = GetActiveViewPane()) view->OnPreviousImage(false);
}

void CMainFrame::OnNextImage() {
  if (CVARNViewerView* view = GetActiveViewPane()) view->OnNextImage(false);
}

void CMainFrame::OnReferenceLines() {
  CVARNViewerDoc* doc = GetViewerDocument();
  CVARNViewerView* view = GetActiveViewPane();
  if (doc && view) doc->ToggleReferenceLines(view);
}

// ---- cardiac analyses

void CMainFrame::OnCardioCalibration() {
  static const char kSubsection[] = "Cardio Calibration";
  if (!m_pToolBar) return;
  if (m_pToolBar->o_GetName() == "ToolBarViewer Option") {
    m_cardiacSubsection = kSubsection;
    return;
  }
  if (m_pToolBar->o_GetName() != "ToolBarViewer") return;
  m_pToolBar->o_SetSubSection("StandardSection", "Cardio", kSubsection);
  if (m_pToolBar->m_hWnd) {
    m_pToolBar->o_LockPushButton(ID_CARDIO_CALIBRATION, true);
    m_pToolBar->o_LockPushButton(ID_CARDIO_STENOSIS, false);
    m_pToolBar->o_LockPushButton(ID_CARDIO_EJECTION_FRACTION, false);
  }
  m_cardiacSubsection = kSubsection;
}

void CMainFrame::OnCardioStenosis() {
  // Stenosis analysis: the ventriculography of the image is given up.
  if (CViewerImage* image = GetActiveImage()) {
    image->ClearVGSystole();
    image->ClearVGDiastole();
    image->SetVGActive(false);
  }
  if (CurrentMode() == 35 || CurrentMode() == 36) SetMode(0);
  if (GetActiveImage()) RedrawActiveView();
}

void CMainFrame::OnUpdateCardioStenosis(CCmdUI* pCmdUI) {
  CViewerImage* image = GetActiveImage();
  UpdateControl(pCmdUI, !image || !image->HasVGPoints(), m_pToolBar && m_pToolBar->m_hWnd &&
                                                              m_pToolBar->o_IsButtonPushLocked(ID_CARDIO_STENOSIS));
}

void CMainFrame::OnCardioEjectionFraction() {
  // Ventriculography: the stenosis analysis of the image is given up.
  if (CViewerImage* image = GetActiveImage()) {
    image->GetQCAParam().Reset();
    image->SetQCAActive(false);
  }
  if (CurrentMode() == 30) SetMode(0);
  if (GetActiveImage()) RedrawActiveView();
}

void CMainFrame::OnUpdateCardioEjectionFraction(CCmdUI* pCmdUI) {
  CViewerImage* image = GetActiveImage();
  UpdateControl(pCmdUI, !image || !image->HasStenosisPoints(),
                m_pToolBar && m_pToolBar->m_hWnd && m_pToolBar->o_IsButtonPushLocked(ID_CARDIO_EJECTION_FRACTION));
}

void CMainFrame::OnDefineStenosisContour() {
  SetMode(CurrentMode() != 30 ? 30 : 0);
  // The stenosis segments take the colours of the application's colour file as it is now.
  if (CVARNViewerApp* app = GetViewerApp()) LoadQCAStenosisColors(app->GetDataConfigFolder() + "AppColors.xml");
  if (CViewerImage* image = GetActiveImage()) {
    if (CurrentMode() == 30 && image->CanDefineStenosisContour()) image->SetStenosisState(2);
    RedrawActiveView();
  }
}

void CMainFrame::OnAddContourPoint() {
  CViewerImage* image = GetActiveImage();
  if (!image) return;
  SetMode(CurrentMode() != 31 ? 31 : 0);
  if (CurrentMode() == 31) image->SetStenosisState(2);
  RedrawActiveView();
}

void CMainFrame::OnExcludeContourArea() {
  SetMode(CurrentMode() != 32 ? 32 : 0);
  if (CViewerImage* image = GetActiveImage(); image && CurrentMode() == 32) image->SetStenosisState(2);
}

void CMainFrame::OnUpdateStenosisReset(CCmdUI* pCmdUI) {
  CViewerImage* image = GetActiveImage();
  UpdateControl(pCmdUI, image && image->HasStenosisPoints(), false);
}

namespace {
bool VGModeOf(CViewerImage* image, bool systole) {
  return image && (systole ? image->GetVGSystoleMode() : image->GetVGDiastoleMode());
}
bool VGPointsOf(CViewerImage* image, bool systole) {
  return image && (systole ? image->HasVGSystolePoints() : image->HasVGDiastolePoints());
}
void SetVGModeOf(CViewerImage* image, bool systole, bool on) {
  if (!image) return;
  if (systole) image->SetVGSystoleMode(on);
  else image->SetVGDiastoleMode(on);
}
}  // namespace

// Manual definition of the end-systolic (16002, mode 35) or end-diastolic (16003, mode 36)
// contour: a second press with the definition on returns to mode 0.
void CMainFrame::OnVGManual(UINT nID) {
  const bool systole = nID == ID_VG_SYSTOLE;
  const int mode = systole ? 35 : 36;
  CViewerImage* image = GetActiveImage();
  if (CurrentMode() == mode && VGModeOf(image, systole)) {
    SetMode(0);
  } else {
    SetMode(mode);
    SetVGModeOf(image, systole, true);
  }
  if (image) RedrawActiveView();
}

void CMainFrame::OnUpdateVGManual(CCmdUI* pCmdUI) {
  const bool systole = pCmdUI->m_nID == ID_VG_SYSTOLE;
  CVARNViewerView* view = GetActiveViewPane();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  const bool enabled = serie && serie->IsXASerie();
  UpdateControl(pCmdUI, enabled,
                enabled && CurrentMode() == (systole ? 35 : 36) && VGModeOf(GetActiveImage(), systole));
}

// Automatic definition (16098, 16099): the same modes with the manual definition off.
void CMainFrame::OnVGAutomatic(UINT nID) {
  const bool systole = nID == ID_VG_SYSTOLE_AUTO;
  const int mode = systole ? 35 : 36;
  CViewerImage* image = GetActiveImage();
  if (CurrentMode() != mode || VGModeOf(image, systole)) {
    SetMode(mode);
    SetVGModeOf(image, systole, false);
  } else {
    SetMode(0);
  }
  if (image) RedrawActiveView();
}

void CMainFrame::OnUpdateVGAutomatic(CCmdUI* pCmdUI) {
  const bool systole = pCmdUI->m_nID == ID_VG_SYSTOLE_AUTO;
  CVARNViewerView* view = GetActiveViewPane();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  CViewerImage* image = GetActiveImage();
  const bool enabled =
      serie && serie->IsXASerie() && !(VGPointsOf(image, systole) && VGModeOf(image, systole));
  UpdateControl(pCmdUI, enabled,
                enabled && !VGModeOf(image, systole) && CurrentMode() == (systole ? 35 : 36));
}

void CMainFrame::OnVGDelete(UINT nID) {
  CViewerImage* image = GetActiveImage();
  if (!image) return;
  if (nID == ID_VG_DELETE_SYSTOLE) image->ClearVGSystole();
  else image->ClearVGDiastole();
  RedrawActiveView();
  SetMode(0);
}

// ---- hanging protocols and CAD controls (update states)

void CMainFrame::OnUpdateActivateHP(CCmdUI* pCmdUI) {
  CVARNViewerView* view = GetActiveViewPane();
  if (!GetViewerDocument() || !m_pToolBar) return;
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  const bool enabled = serie && serie->GetModality() == nsModality::MG && !serie->HasWorkers();
  UpdateControl(pCmdUI, enabled, enabled && view->IsHangingProtocolSerie());
}

void CMainFrame::OnUpdatePreviousHP(CCmdUI* pCmdUI) {
  CVARNViewerView* view = GetActiveViewPane();
  CVARNViewerDoc* doc = GetViewerDocument();
  const auto config = doc ? doc->GetHPConfig() : nullptr;
  UpdateControl(pCmdUI, view && view->IsHangingProtocolSerie() && config && config->GetCurrentHPIndex() != 0,
                false);
}

void CMainFrame::OnUpdateNextHP(CCmdUI* pCmdUI) {
  CVARNViewerView* view = GetActiveViewPane();
  CVARNViewerDoc* doc = GetViewerDocument();
  const auto config = doc ? doc->GetHPConfig() : nullptr;
  UpdateControl(pCmdUI,
                view && view->IsHangingProtocolSerie() && config &&
                    config->GetCurrentHPIndex() < static_cast<int>(config->GetNbHP()) - 1,
                false);
}

// Previous and next protocol of the document's configuration, from its first sequence;
// the order wraps round (the keyboard reaches them where the buttons are disabled).
void CMainFrame::OnPreviousHP() { StepHangingProtocol(-1); }
void CMainFrame::OnNextHP() { StepHangingProtocol(1); }

void CMainFrame::StepHangingProtocol(int direction) {
  CVARNExamen::ResetHistoryOrder();
  CVARNViewerDoc* doc = GetViewerDocument();
  const auto config = doc ? doc->GetHPConfig() : nullptr;
  if (!config || !GetActiveViewPane() || config->GetNbHP() == 0) return;
  const int n = static_cast<int>(config->GetNbHP());
  const int c = std::clamp(config->GetCurrentHPIndex(), 0, n - 1);
  ApplyHangingProtocol(direction < 0 ? (c == 0 ? n - 1 : c - 1) : (c + 1 >= n ? 0 : c + 1), 0);
}

// Previous and next sequence of the protocol the current hanging-protocol series shows.
void CMainFrame::OnPreviousHPStep() { StepHangingSequence(-1); }
void CMainFrame::OnNextHPStep() { StepHangingSequence(1); }

void CMainFrame::StepHangingSequence(int direction) {
  CVARNViewerView* view = GetActiveViewPane();
  CVARNViewerDoc* doc = GetViewerDocument();
  const auto config = doc ? doc->GetHPConfig() : nullptr;
  auto* serie = view ? dynamic_cast<CVARNSerieHP*>(view->GetCurrentSerie()) : nullptr;
  const std::shared_ptr<HP::CHP> protocol = serie ? serie->GetHangingProtocol() : nullptr;
  if (!config || !protocol) return;
  const int s = static_cast<int>(protocol->GetCurrentSequenceIndex());
  const int steps = static_cast<int>(protocol->GetNbSequences());
  if (direction < 0 ? s <= 0 : s >= steps - 1) return;
  ApplyHangingProtocol(config->GetCurrentHPIndex(), s + direction);
}

// The steps of the current series' protocol: only a hanging-protocol series has them.
void CMainFrame::OnUpdateHPStep(CCmdUI* pCmdUI) {
  CVARNViewerView* view = GetActiveViewPane();
  UpdateControl(pCmdUI, view && view->IsHangingProtocolSerie(), false);
}

void CMainFrame::OnUpdateCadSlider(CCmdUI* pCmdUI) {
  CVARNViewerApp* app = GetViewerApp();
  CViewerImage* image = GetActiveImage();
  bool enabled = false;
  if (app && app->GetCadControls() != 0 && image) {
    const boost::shared_ptr<CImagePresentation> presentation = image->GetPresentation();
    if (IsCadPresentation(presentation.get())) {
      auto* cad = dynamic_cast<CCadPresentation*>(presentation.get());
      enabled = cad && cad->GetCadSR() != nullptr;
    }
  }
  pCmdUI->Enable(enabled);
  if (m_pToolBar && m_pToolBar->m_hWnd) {
    if (CWnd* slider = m_pToolBar->GetDlgItem(static_cast<int>(pCmdUI->m_nID))) slider->EnableWindow(enabled);
    if (enabled) {
      const bool masses = pCmdUI->m_nID == ID_CAD_MASSES_SLIDER;
      m_pToolBar->o_SetValueSlider(static_cast<int>(pCmdUI->m_nID), masses ? CVARNSerieCAD::GetMassesSensitivity()
                                                                             : CVARNSerieCAD::GetMicrosSensitivity());
      RefreshCadTexts();
    }
  }
}

std::string CMainFrame::CadSensitivityText(bool masses) {
  char text[128];
  std::snprintf(text, sizeof text, "%s: %d%%", Tr(masses ? "Mass sensitivity" : "Microcalc. sensitivity"),
                masses ? CVARNSerieCAD::GetMassesSensitivity() : CVARNSerieCAD::GetMicrosSensitivity());
  return text;
}

void CMainFrame::RefreshCadTexts() {
  if (!m_pToolBar || !m_pToolBar->m_hWnd) return;
  for (const bool masses : {true, false}) {
    std::wstring wide;
    for (unsigned char c : CadSensitivityText(masses)) wide += static_cast<wchar_t>(c);
    m_pToolBar->o_SetStaticText(static_cast<int>(masses ? ID_CAD_MASSES_TEXT : ID_CAD_MICROS_TEXT), wide);
  }
}

// ---- windowing presets

namespace {

// The combo's label of each preset: its position from 1 and its name in the language.
std::vector<std::string> BuildWindowingPresetLabels(const CWindowingPresetsCollection& presets,
                                                    const std::string& language) {
  std::vector<std::string> labels;
  for (int i = 0; i < presets.GetCount(); ++i)
    labels.push_back(std::to_string(i + 1) + " : " + presets.GetAt(i).GetName(language));
  return labels;
}

std::string ModalityName(const CVARNSerie* serie) {
  return nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(serie->GetModality()));
}

}  // namespace

CWnd* CMainFrame::WindowingCombo() const {
  if (!m_pToolBar || !m_pToolBar->m_hWnd) return nullptr;
  return m_pToolBar->GetDlgItem(ID_WINDOWING_COMBO);
}

void CMainFrame::FillWindowingCombo(const std::string& modality, bool force) {
  CWnd* combo = WindowingCombo();
  if (!combo) return;
  if (!force && modality == m_presetModality) return;
  combo->SendMessage(CB_RESETCONTENT, 0, 0);
  const std::string first = std::string("0 : ") + Tr("default");
  combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(first.c_str()));
  CVARNViewerApp* app = GetViewerApp();
  CWindowingPresetsCollection presets;
  if (app && app->GetWindowingPresets() && app->GetWindowingPresets()->GetModalityPresets(modality, presets)) {
    for (const std::string& label : BuildWindowingPresetLabels(presets, app->GetInternationalization().GetLanguage()))
      combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
  }
  m_presetModality = modality;
  combo->SendMessage(CB_SETCURSEL, 0, 0);
}

void CMainFrame::OnUpdateWindowingCombo(CCmdUI* pCmdUI) {
  CWnd* combo = WindowingCombo();
  if (!combo) return;
  CVARNViewerView* view = GetActiveViewPane();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  const bool greyscale = serie && serie->IsGreyscaleModality();
  if (greyscale) FillWindowingCombo(ModalityName(serie), false);
  combo->EnableWindow(greyscale ? TRUE : FALSE);
  pCmdUI->m_bEnableChanged = TRUE;
}

void CMainFrame::OnWindowingComboDropDown() {
  CVARNViewerView* view = GetActiveViewPane();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  if (serie && serie->IsGreyscaleModality()) return;
  ::MessageBoxA(m_hWnd, Tr("There is no windowing preset defined for this modality"), "KOLTOXU",
                MB_OK | MB_ICONINFORMATION);
  if (CWnd* combo = WindowingCombo()) combo->EnableWindow(FALSE);
}

void CMainFrame::OnWindowingComboSelChange() {
  if (CWnd* combo = WindowingCombo()) ApplyWindowingEntry(static_cast<int>(combo->SendMessage(CB_GETCURSEL, 0, 0)));
}

void CMainFrame::ApplyWindowingEntry(int k) {
  CVARNViewerView* view = GetActiveViewPane();
  CWnd* combo = WindowingCombo();
  if (!view || !view->GetActiveDicomImage() || !view->GetActiveImageParameters() || !combo ||
      !combo->IsWindowEnabled() || k < 0)
    return;
  const CParametresImage* state = view->GetActiveImageParameters();
  // The image's own window; its centre as an integer.
  double centre = static_cast<int>(state->GetDefaultWindowCenter());
  double width = state->GetDefaultWindowWidth();
  const int count = static_cast<int>(combo->SendMessage(CB_GETCOUNT, 0, 0));
  CVARNViewerApp* app = GetViewerApp();
  CWindowingPresetsCollection presets;
  if (k != 0 && k < count && app && app->GetWindowingPresets() &&
      app->GetWindowingPresets()->GetModalityPresets(m_presetModality, presets) && k - 1 < presets.GetCount()) {
    centre = presets.GetAt(k - 1).GetLevel();
    width = presets.GetAt(k - 1).GetWidth();
  }
  if (k < count && static_cast<int>(combo->SendMessage(CB_GETCURSEL, 0, 0)) != k)
    combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(k), 0);
  view->SetWindowing(centre, width);
}

void CMainFrame::SelectWindowingEntry(int n) {
  CVARNViewerView* view = GetActiveViewPane();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  if (!serie || !view->GetActiveDicomImage() || !view->GetActiveImageParameters()) return;
  const CParametresImage* state = view->GetActiveImageParameters();
  const int m = serie->GetModality();
  // The image's own VOI LUTs and windows, for a known modality (XA: presets only).
  const bool known = m != nsModality::MODALITY_UNKNOWN;
  if (state->GetDicomLutCount() > 0 && known) {
    view->ApplyDicomLut(n);
    return;
  }
  const int windows = state->GetVOIWindowCount();
  if (n < windows && windows != 0 && known && m != nsModality::XA) {
    view->ApplyVOIWindow(n);
    if (n != 0) return;
  } else if (!serie->IsGreyscaleModality()) {
    return;
  }
  ApplyWindowingEntry(n);
}

void CMainFrame::OnEditWindowingPresets() {
  CVARNViewerView* view = GetActiveViewPane();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  if (!serie || !serie->IsGreyscaleModality()) {
    ::MessageBoxA(m_hWnd, Tr("There is no windowing preset defined for this modality"), "KOLTOXU",
                  MB_OK | MB_ICONINFORMATION);
    return;
  }
  CVARNViewerApp* app = GetViewerApp();
  if (!app || !m_pToolBar || !m_pToolBar->m_hWnd) return;
  const std::string modality = ModalityName(serie);
  CWindowingPresetsCollection presets;
  if (app->GetWindowingPresets()) app->GetWindowingPresets()->GetModalityPresets(modality, presets);
  int ownCentre = 0, ownWidth = 1, currentCentre = 0, currentWidth = 1;
  if (const CParametresImage* state = view->GetActiveImageParameters()) {
    ownCentre = static_cast<int>(state->GetDefaultWindowCenter());
    ownWidth = static_cast<int>(state->GetDefaultWindowWidth());
    currentCentre = static_cast<int>(state->GetWindowCenter());
    currentWidth = static_cast<int>(state->GetWindowWidth());
  }
  CModifiePrefenetresDlg dialog(&presets, this);
  dialog.SetCurrentWindow(currentCentre, currentWidth);
  dialog.SetDefaultWindow(ownCentre, ownWidth);
  if (dialog.DoModal() == IDOK) {
    app->SetModalityPresets(modality, presets);
    app->SaveWindowingPresets();
  }
  FillWindowingCombo(modality, true);
}

// ---- the viewer's keyboard

void CMainFrame::KeyCommand(UINT id) {
  m_keyCommands.push_back(id);
  // The protocol keys act where their buttons are disabled too: the order wraps round.
  if (id == ID_PREVIOUS_HANGING_PROTOCOL || id == ID_NEXT_HANGING_PROTOCOL) {
    StepHangingProtocol(id == ID_NEXT_HANGING_PROTOCOL ? 1 : -1);
    return;
  }
  SendMessage(WM_COMMAND, id, 0);
}

void CMainFrame::SendCtrlToView(CVARNViewerView* view, UINT message) {
  if (!view || !view->m_hWnd) return;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(view->m_hWnd, &cursor);
  view->OnMouseEvent(message, CInteractionState::kCtrl, VK_CONTROL, cursor);
}

bool CMainFrame::TranslateViewerKey(const MSG* pMsg) {
  // An open advanced workspace would take the keys while it has the focus; the program
  // has no such workspace yet.
  if (pMsg->message == WM_SYSCHAR) return true;
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  CVARNViewerView* view = GetActiveViewPane();
  CVARNViewerApp* app = GetViewerApp();
  if (pMsg->message == WM_KEYDOWN) {
    const UINT key = static_cast<UINT>(pMsg->wParam);
    if (key == VK_CONTROL) {
      SendCtrlToView(view, WM_KEYDOWN);
      return true;
    }
    // While a mouse tool is engaged only Esc reaches the view; other keys are swallowed.
    if (app && app->GetInteraction().workingMode() != 0) {
      if (key == VK_ESCAPE && view && view->m_hWnd) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        ::ScreenToClient(view->m_hWnd, &cursor);
        view->OnMouseEvent(WM_KEYDOWN, ctrl ? CInteractionState::kCtrl : 0, VK_ESCAPE, cursor);
      }
      return true;
    }
    return TranslateKeyDown(pMsg, view, ctrl, shift);
  }
  if (pMsg->message == WM_KEYUP && pMsg->wParam == VK_CONTROL) {
    SendCtrlToView(view, WM_KEYUP);
    return true;
  }
  return false;
}

bool CMainFrame::TranslateKeyDown(const MSG* pMsg, CVARNViewerView* view, bool ctrl, bool shift) {
  const UINT key = static_cast<UINT>(pMsg->wParam);
  const bool ctrlOnly = ctrl && !shift;
  const bool inside =
      view && view->m_hWnd && (pMsg->hwnd == view->m_hWnd || ::IsChild(view->m_hWnd, pMsg->hwnd));
  const bool hanging = view && view->IsHangingProtocolSerie();
  const bool mammo = view && view->IsMammoLayout();
  const bool repeat = (pMsg->lParam & (1L << 30)) != 0;
  CVARNViewerApp* app = GetViewerApp();
  const bool presentationStates = app && app->GetRegistryOptions().enablePR;
  const auto partialView = [&]() {
    const CParametresImage* state = view ? view->GetActiveImageParameters() : nullptr;
    return ctrl && state && state->GetZoomState() && state->GetZoomState()->GetType() == 6;
  };
  // The tool modes need a view to call; Ctrl+I sets its mode without one.
  const auto onView = [&](void (CVARNViewerView::*operation)()) {
    if (view) (view->*operation)();
    return true;
  };

  switch (key) {
    case VK_TAB: KeyCommand(ID_OVERLAY); return true;
    case VK_RETURN:
      if (view) view->OnMarkKeyImage();
      return true;
    case VK_SPACE:
    case VK_F9: return true;
    case VK_PRIOR:
    case VK_NEXT:
      // The film composer, which would hold the focus, does not exist yet.
      if (!inside) return false;
      if (!hanging && !mammo) KeyCommand(key == VK_PRIOR ? ID_PREVIOUS_PAGE : ID_NEXT_PAGE);
      return true;
    case VK_END:
      if (!inside) return false;
      if (!hanging) view->OnLastPage();
      return true;
    case VK_HOME:
      if (!inside || hanging) return false;
      view->OnFirstPage();
      return true;
    case VK_LEFT:
    case VK_RIGHT:
      if (!inside) return false;
      if (hanging) {
        KeyCommand(key == VK_LEFT ? ID_PREVIOUS_HANGING_STEP : ID_NEXT_HANGING_STEP);
      } else if (!mammo) {
        if (key == VK_LEFT)
          view->OnPreviousImage(repeat);
        else
          view->OnNextImage(repeat);
      }
      return true;
    case VK_UP:
      if (partialView()) {
        view->OnPartialView(0);
        return false;
      }
      if (!inside || hanging) return false;
      // Film mode: the grid goes back one film while the active view is not on the first.
      if (app && app->IsFilmMode() && view->GetCurrentSerie() && view->GetSerieCount() > 0 &&
          view->GetCurrentSerieIndex() > view->GetGridColumn()) {
        // Showing the films moves the focus; the keys stay with the view they went to.
        HWND focus = ::GetFocus();
        ForEachPane([](CVARNViewerView* pane, int, int) { pane->OnPreviousSerie(); });
        if (focus && ::IsWindow(focus)) ::SetFocus(focus);
        return true;
      }
      if (!mammo) view->ScrollBackOneImage();
      return true;
    case VK_DOWN:
      if (partialView()) {
        view->OnPartialView(1);
        return false;
      }
      // Only the view itself, not a child of it, scrolls forward.
      if (!view || pMsg->hwnd != view->m_hWnd || hanging) return false;
      if (app && app->IsFilmMode()) {
        auto* topLeft = dynamic_cast<CVARNViewerView*>(m_wndSplitter.GetPane(0, 0));
        if (topLeft && topLeft->GetCurrentSerieIndex() < topLeft->GetSerieCount() - 1) {
          PageByFilm(0);
          return true;
        }
      }
      if (!mammo) view->ScrollForwardOneImage();
      return true;
    case VK_DELETE:
      if (view) view->DeleteActiveAnnotation();
      return true;
    case 'A': return ctrlOnly && onView(&CVARNViewerView::OnActionArrow);
    case 'B':
    case 'C':
    case 'D': return ctrlOnly && onView(&CVARNViewerView::OnActionScroll);
    case 'E':
    case 'F': return ctrlOnly && view;
    case 'G':
    case 'H': return ctrlOnly && onView(&CVARNViewerView::OnHorizontalFlip);
    case 'I':
      if (ctrlOnly) {
        if (view)
          view->OnActionInvertedMagnifier();
        else if (app)
          app->SetInteractionMode(CVARNViewerView::kInvertedMagnifierMode);
        return true;
      }
      if (ctrl && shift && view) {
        view->OnInvertImageOrder();
        return true;
      }
      return false;
    case 'J':
      if (!ctrl) return false;
      [[fallthrough]];
    case VK_DIVIDE:
      if (view) view->OnContrastInversion();
      return true;
    case 'K': return ctrl && view;
    case 'L': return ctrlOnly && onView(&CVARNViewerView::OnActionMagnifier);
    case 'M':
      if (ctrlOnly) return onView(&CVARNViewerView::OnActionDistance);
      if (ctrl && shift && view) {
        view->ShowMiddleImage();
        return true;
      }
      return false;
    case 'N': return ctrlOnly && onView(&CVARNViewerView::OnActionNeutral);
    case 'P': return ctrlOnly && onView(&CVARNViewerView::OnActionPan);
    case 'R': return ctrl && onView(&CVARNViewerView::OnReset);
    case 'S': return ctrlOnly && onView(&CVARNViewerView::OnSynchroMagnifier);
    case 'T': return ctrlOnly && onView(&CVARNViewerView::OnActionText);
    case 'V': return ctrlOnly && onView(&CVARNViewerView::OnVerticalFlip);
    case 'W': return ctrlOnly && onView(&CVARNViewerView::OnActionWindowing);
    case 'Z':
      if (!ctrlOnly) return false;
      KeyCommand(ID_ZOOM_MODE);
      return true;
    case VK_NUMPAD0:
    case VK_NUMPAD9: SelectWindowingEntry(static_cast<int>(key - VK_NUMPAD0)); return true;
    case VK_NUMPAD1:
      if (ctrl && view)
        view->OnOneToOne();
      else
        SelectWindowingEntry(1);
      return true;
    case VK_NUMPAD2:
    case VK_NUMPAD3:
    case VK_NUMPAD4:
    case VK_NUMPAD5:
    case VK_NUMPAD6:
    case VK_NUMPAD7:
    case VK_NUMPAD8:
      if (ctrlOnly && view) {
        switch (key) {
          case VK_NUMPAD2: view->OnFitImageToWindow(); break;
          case VK_NUMPAD4: view->OnFitBreastToWindow(); break;
          case VK_NUMPAD6:
            if (!hanging) view->OnMammoCC();
            break;
          case VK_NUMPAD7:
            if (!hanging) view->OnMammoMLO();
            break;
          case VK_NUMPAD8:
            if (!hanging) view->OnMammoML();
            break;
          default: break;  // 3 and 5: nothing
        }
      } else {
        SelectWindowingEntry(static_cast<int>(key - VK_NUMPAD0));
      }
      return true;
    case VK_MULTIPLY:
      if (view) view->ResetActiveWindowing();
      return false;
    case VK_ADD:
    case VK_SUBTRACT:
      if (!view) return false;
      if (key == VK_ADD)
        KeyCommand(hanging ? ID_NEXT_HANGING_PROTOCOL : ID_NEXT_SERIES);
      else
        KeyCommand(hanging ? ID_PREVIOUS_HANGING_PROTOCOL : ID_PREVIOUS_SERIES);
      return true;
    case VK_F1:
      if (app) app->FilmComposerPromptFlag() = false;
      if (CVARNViewerView* under = GetViewUnderCursor())
        under->SendImageUnderCursorToFilmComposer(app && app->IsCareExportEnabled());
      return true;
    case VK_F2:
      if (CVARNViewerView* under = GetViewUnderCursor()) under->SendDisplayedImagesToFilmComposer();
      return true;
    case VK_F3:
      if (CVARNViewerView* under = GetViewUnderCursor()) under->OnPrintSerie();
      return true;
    case VK_F4:
      if (!shift) {
        if (view) view->CloseCurrentSerie();
        return true;
      }
      if (!view) return false;
      view->PostMessage(UM_LOAD_SELECTION_TO_FILM_COMPOSER, 0, 0);
      return true;
    case VK_F5:
      if (app) app->ShowFilmComposer();
      return true;
    case VK_F6:
      if (!ctrl) {
        KeyCommand(ID_DICOM_EXPLORER);
        return true;
      }
      if (view && presentationStates) {
        view->PostMessage(UM_SWITCH_PRESENTATION_STATE, 0, 0);
        return true;
      }
      return false;
    case VK_F7: KeyCommand(ID_MIP_MPR); return true;
    case VK_F8: return true;
    case VK_F11:
      if (view && presentationStates) view->PostMessage(UM_SWITCH_PRESENTATION_STATE, 0, 0);
      return false;
    default: return false;
  }
}

// ---- configuration and help dialogs

void CMainFrame::InvalidateToolBar() {
  if (m_pToolBar && m_pToolBar->m_hWnd) m_pToolBar->Invalidate();
}

void CMainFrame::OnHelpDialog() {
  CHelp help(this);
  if (CVARNViewerApp* app = GetViewerApp()) help.SetHelpFolder(app->GetRegistryOptions().helpDocumentsDirectory);
  m_lastDialogResult = help.DoModal();
}

void CMainFrame::OnLegalInformation() {
  CLegalInformation legal(this);
  m_lastDialogResult = legal.DoModal();
}

void CMainFrame::OnPreferences() {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return;
  PreferencesHost host;
  host.preferences = &app->GetPreferences();
  host.globalParameters = &CVARNViewerApp::DisplayParameters();
  host.monitorCount = app->GetMonitorCount();
  host.mammographyZoomSync = app->GetMammoSyncMode();
  host.currentSeries = [this](std::string& modality, std::string& imageType) {
    CVARNViewerView* view = GetActiveViewPane();
    CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
    if (!serie) return false;
    modality = ModalityName(serie);
    imageType = serie->GetImageType();
    return true;
  };
  host.setSeriesBilinearZoom = [this](bool on) {
    CVARNViewerView* view = GetActiveViewPane();
    if (CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr) serie->SetBilinearZoom(on);
  };
  host.appColorsPath = app->GetDataConfigFolder() + "AppColors.xml";
  host.refreshViews = [this] {
    if (CVARNViewerDoc* doc = GetViewerDocument()) doc->RefreshAllViews();
  };
  CPreferences dialog(host, this);
  m_lastDialogResult = dialog.DoModal();
  if (m_lastDialogResult == IDOK) {
    // The series and views read the new values from the viewer context.
    app->PublishPreferences();
    RenderAllCases();
  }
}

void CMainFrame::OnRemoteServers() {
  CRemoteServersConfiguration dialog(this);
  m_lastDialogResult = dialog.DoModal();
  if (m_lastDialogResult == IDOK) InvalidateToolBar();
}

void CMainFrame::OnPrinterConfiguration() {
  CPrintersConfiguration dialog(this);
  m_lastDialogResult = dialog.DoModal();
  InvalidateToolBar();
}

void CMainFrame::OnTransferConfiguration() {
  CStoreConfiguration dialog(this);
  m_lastDialogResult = dialog.DoModal();
  if (m_lastDialogResult == IDOK) InvalidateToolBar();
}
