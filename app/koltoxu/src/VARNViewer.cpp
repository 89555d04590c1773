// Start-up and shutdown of the program.
#include <koltoxu/VARNViewer.h>

#include <film/CFilmComposeurDlg.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <viewer/ViewerDisplayContext.h>
#include <viewer/ViewerContext.h>
#include <intake/HttpGet.h>
#include <koltoxu/ViewerMessages.h>

#include <dialogs/DialogsLanguage.h>

#include <settings/ConfigFiles.h>
#include <settings/ContextMenuSettings.h>
#include <settings/DatabaseSchema.h>
#include <settings/DbAccess.h>

#include <corekit/CFileOperation.h>
#include <foundation/AppColorsElements.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGDicomFrame.h>
#include <imagebank/CGLUT.h>
#include <imagebank/DicomTypes.h>
#include <mfc/ModuleState.h>
#include <mfcui/CDialog.h>
#include <mfcui/CDocument.h>
#include <user/window.h>
#include <widgetkit/ZRMFC_VARNButton.h>
#include <win32/diagnostics.h>
#include <win32/environment.h>
#include <win32/libraries.h>
#include <win32/messagebox.h>
#include <win32/posixcalls.h>
#include <win32/shellfolders.h>
#include <win32/sync.h>

#include <libintl.h>

#include <cstdlib>
#include <string>

namespace {

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// The semaphore that lets one local or CD series load at a time, and the server
// downloads' semaphore (made by the document when a link file opens).
HANDLE g_localLoadSemaphore = nullptr;

}  // namespace

HANDLE g_hServerSemaphore = nullptr;

BEGIN_MESSAGE_MAP(CVARNViewerApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT_STD, OnAppAbout)
  ON_COMMAND(ID_FILE_NEW_STD, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN_STD, OnFileOpen)
END_MESSAGE_MAP()

CVARNViewerApp* GetViewerApp() { return dynamic_cast<CVARNViewerApp*>(AfxGetApp()); }

CVARNViewerApp::CVARNViewerApp() : CWinApp("KOLTOXU") {}

CVARNViewerApp::~CVARNViewerApp() { SetSettingsDatabase(nullptr); }

FWK::GParameterSet& CVARNViewerApp::DisplayParameters() { return Dsp_ParameterSet::Instance(); }

bool CVARNViewerApp::SetUpFolders() {
  // Without the machine's key the program folder is the executable's and the data folder
  // the user's own ($XDG_DATA_HOME/koltoxu), made private.
  if (m_registry.exePath.empty()) {
    std::string app;
    if (VARN_Utils::CFileOperation::GetAppPath(&app)) m_registry.exePath = app;
    while (m_registry.exePath.size() > 1 &&
           (m_registry.exePath.back() == '/' || m_registry.exePath.back() == '\\'))
      m_registry.exePath.pop_back();
  }
  if (m_registry.programData.empty()) {
    // Never a shared folder: without a home the start is refused.
    const std::string base = KxXdgBaseFolder("XDG_DATA_HOME", ".local/share");
    if (base.empty()) return false;
    m_registry.programData = base + "/koltoxu";
    VARN_Utils::CFileOperation().CreateRecursiveFolder(m_registry.programData.c_str());
    KxMakeFolderPrivate(m_registry.programData, nullptr);
  }
  // What the program writes beside itself (its configuration folder) goes to the user's
  // data folder when the program's folder cannot be written: a program installed
  // read-only, or in a folder of another user.
  m_programWriteFolder.clear();
  if (!m_registry.exePath.empty() && !KxMayWriteFolder(m_registry.exePath + "/Config")) {
    const std::string base = KxXdgBaseFolder("XDG_DATA_HOME", ".local/share");
    if (!base.empty()) m_programWriteFolder = base + "/koltoxu/Program";
    KxDiagnostic("KOLTOXU: the program folder %s cannot be written; its configuration goes to %s\n",
                 m_registry.exePath.c_str(), GetProgramWriteFolder().c_str());
  }
  return !m_registry.exePath.empty();
}

bool CVARNViewerApp::ConnectDatabase() {
  std::string error;
  if (!m_settingsStart.Wait(&error)) {
    // A program without its settings cannot run: say why and end the start cleanly.
    KxDiagnosticAt(KxLevel::Error, "KOLTOXU: the settings database cannot start: %s\n", error.c_str());
    const std::string text = std::string(Tr("The settings database cannot start:")) + "\n" + error;
    ::MessageBoxA(nullptr, text.c_str(), "KOLTOXU", MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

BOOL CVARNViewerApp::InitInstance() {
  KxDiagnosticAt(KxLevel::Trace, "\n InitInstance Debut\n");
  // One instance per user, settled first so that of two starts at once the later one is
  // the one that stays: this start becomes reachable by later ones, and older ones close
  // and release the settings database. A later start may ask this one to close while it
  // is still starting: it then ends before it makes its window, or closes the window it
  // has just made.
  m_instance = std::make_unique<CSingleInstance>();
  std::string instanceError;
  m_instance->TakeOver(20000, &instanceError);
  if (!instanceError.empty()) KxDiagnosticAt(KxLevel::Error, "KOLTOXU: %s\n", instanceError.c_str());
  const auto takenOver = [this] {
    if (m_instance->CloseRequested()) KxDiagnostic("KOLTOXU: a later start takes over; this one ends\n");
    return m_instance->CloseRequested();
  };
  if (takenOver()) return FALSE;
  m_registry.ReadPass1();
  if (!SetUpFolders()) {
    KxDiagnosticAt(KxLevel::Error, "KOLTOXU: no program or data folder: neither HOME nor XDG_DATA_HOME names one, and the user's "
                 "account has no home folder\n");
    return FALSE;
  }
  FWK::GParameterSet& parameters = DisplayParameters();
  FWK::EPS_ERROR_CODE found = FWK::EPS_OK;
  parameters.GetParameterSetValue("APPLICATION_OPTIONS", 0, &found);
  if (found != FWK::EPS_OK) parameters.AddParameterSetValue("APPLICATION_OPTIONS", std::make_shared<FWK::GParameterSet>());
  m_registry.ReadPass2(parameters);
  // The settings database starts (and a new base is made) on a thread of its own while this
  // thread connects to the window system, the longest steps of a start, and loads what needs
  // no setting; it waits for the base where the preferences are read.
  m_settingsStart.Begin(m_db, m_registry.embeddedDbDatadir, m_registry.embeddedDbLanguage);
  ::KxConnectWindowSystem();
  m_settingsStart.ShowBoxes();
  m_xmlStarted = XML::CGXML::initXmlAPI();

  ZRMFC_ImageButtonSwitch::NEWBUTTON = true;
  if (ZRMFC_ImageButtonSwitch::NEWBUTTON) m_artpack = ::LoadLibraryA("artpack.dll");

  CGDicomFrame::o_InitializeCriticalSectionCsList();
  m_frameCacheStarted = true;
  intake::SetLowSpeedLimit(m_registry.downloadLowSpeedBytes, m_registry.downloadLowSpeedSeconds);
  PublishSeriesKinds();

  // The main frame's class, by which a later start finds this instance's window.
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  // The framework's procedure (whose default is the system's): the window layer hands a
  // window of the framework's procedure to its object from its first message, so the
  // frame sees its own creation.
  wc.lpfnWndProc = &AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(128));
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = kViewerWindowClass;
  if (!::RegisterClassA(&wc)) return FALSE;
  m_classRegistered = true;

  m_cursors[0] = ::LoadCursorA(nullptr, IDC_ARROW);
  m_cursors[1] = ::LoadCursorA(nullptr, IDC_SIZEALL);
  m_cursors[2] = ::LoadCursorA(nullptr, IDC_SIZEWE);
  const UINT programCursors[] = {306, 1026, 16079, 638, 1022};
  for (int i = 0; i < 5; ++i) m_cursors[3 + i] = LoadCursor(programCursors[i]);

  SetRegistryKey("Local AppWizard-Generated Applications");
  ibdcm::RouteToolkitLog();
  o_vRegisterCodecs();
  o_vPreloadDicomDictionary();

  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CVARNViewerDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CVARNViewerView)));

  CVARNCommandLineInfo cmdInfo(m_switches);
  ParseCommandLine(cmdInfo);
  const bool emptyCommandLine = m_lpCmdLine == nullptr || m_lpCmdLine[0] == '\0';
  // A file that cannot be a document (a named pipe, a folder, a device, an empty file) is
  // refused with its reason once the main window shows; the program starts without it.
  std::string refusedFile;
  if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen &&
      !CheckFileToOpen(static_cast<const char*>(cmdInfo.m_strFileName), refusedFile))
    cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;

  if (takenOver()) return FALSE;
  // A fresh home's preferences are those of a new base, known without it: the start goes on
  // while the base is made, and learns whether it could be once the window is there.
  // A start that has already failed says why at once.
  if ((!m_settingsStart.FreshHome() || m_settingsStart.HasFailed()) && !ConnectDatabase()) return FALSE;
  if (takenOver()) return FALSE;
  LoadPreferences(m_preferences, parameters, static_cast<int>(m_monitors.GetNumberOfMonitors()));
  PublishPreferences();
  m_controlScreen = m_preferences.IsControlScreenEnabled() ? 1 : 0;
  m_interaction.SetInteractionMode(m_preferences.selectedMode);
  ConnectInteraction();

  m_i18n.SetDictionariesFolder(m_registry.dictionariesPath);
  const std::string language = DbGetLanguage();
  m_i18n.SetLanguage(language == "FR" ? "FR" : "EN");
  // The settings dialogs ask this object for the interface language.
  SetDialogsInternationalization(&m_i18n);

  CGLUT::InitRGB2GrayScaleBuffers();
  CGLUT::InitNewDrawing(true);
  CDICOMImage::SetNewMultiFrame(true);
  CGDicomFrame::CreateTempPath("ZVIEWER");
  if (!g_localLoadSemaphore) g_localLoadSemaphore = ::CreateSemaphoreA(nullptr, 1, 1, nullptr);
  CGBitmap::AllocResources();

  m_nCmdShow = SW_SHOWNORMAL;
  if (!ProcessShellCommand(cmdInfo)) return FALSE;

  m_presets = LoadWindowingPresets(GetDataConfigFolder() + "windowing presets.xml", parameters, m_i18n.GetLanguage());

  if (CMainFrame* frame = GetMainFrame()) {
    frame->LoadToolBar();
    frame->CreateTreeBar();
    if (emptyCommandLine || m_preferences.showTreebar) frame->ToggleTreeBar();
    frame->SendMessageToDescendants(WM_COMMAND, ID_TREE_BAR_REFRESH, 0, TRUE, TRUE);
    // A DICOMDIR named with "dicomdir:" is loaded into the (refreshed) tree bar, which is
    // then shown.
    if (!m_switches.dicomDirPath.IsEmpty()) frame->LoadDicomDir(static_cast<const char*>(m_switches.dicomDirPath));
    if (m_registry.enableSplash) frame->PostMessage(UM_SHOW_SPLASH, 0, 0);
    frame->UpdateWindow();
    // A fresh home whose base could not be made says why, over its window, and the start
    // ends as any start without its settings; a request that came while the frame was being
    // made found no window to close.
    if (m_settingsStart.FreshHome() && !ConnectDatabase()) return FALSE;
    if (takenOver()) frame->PostMessage(WM_CLOSE, 0, 0);
    else if (!refusedFile.empty()) ::MessageBoxA(frame->m_hWnd, refusedFile.c_str(), "KOLTOXU", MB_OK | MB_ICONWARNING);
  } else if (m_settingsStart.FreshHome() && !ConnectDatabase()) {
    return FALSE;
  }
  LoadContextMenuParameters(parameters);
  m_started = true;
  return TRUE;
}

int CVARNViewerApp::ExitInstance() {
  // A start that ended early waits for its settings database's start.
  m_settingsStart.Finish();
  if (m_instance) m_instance->Stop();
  // The composer stores its placement while the settings database is still open.
  m_filmComposer.reset();
  if (m_db.IsConnected()) SaveWysiwygPreference();
  CGBitmap::FreeResources();
  if (m_classRegistered) ::UnregisterClassA(kViewerWindowClass, AfxGetInstanceHandle());
  m_classRegistered = false;
  if (m_frameCacheStarted) {
    CGDicomFrame::o_DeleteCriticalSectionCsList();
    o_vDeregisterCodecs();
    m_frameCacheStarted = false;
  }
  m_appColors.reset();
  if (m_xmlStarted) XML::CGXML::TerminateXmlAPI();
  m_xmlStarted = false;
  if (g_localLoadSemaphore) ::CloseHandle(g_localLoadSemaphore);
  if (g_hServerSemaphore) ::CloseHandle(g_hServerSemaphore);
  g_localLoadSemaphore = g_hServerSemaphore = nullptr;
  if (ZRMFC_ImageButtonSwitch::NEWBUTTON && m_artpack) ::FreeLibrary(m_artpack);
  m_artpack = nullptr;
  SetSettingsDatabase(nullptr);
  SetDialogsInternationalization(nullptr);
  return CWinApp::ExitInstance();
}

void CVARNViewerApp::LoadApplicationColours() {
  LoadApplicationColors(m_appColors, GetDataConfigFolder() + "AppColors.xml");
}

BOOL CVARNViewerApp::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN &&
      ((pMsg->wParam >= 33 && pMsg->wParam <= 40) || pMsg->wParam == 113 || pMsg->wParam == 114)) {
    if (CMainFrame* frame = GetMainFrame()) return frame->PreTranslateMessage(pMsg);
  }
  return CWinApp::PreTranslateMessage(pMsg);
}

int CVARNViewerApp::SetInteractionMode(int code) {
  const int result = m_interaction.SetInteractionMode(code);
  if (CWnd* main = AfxGetMainWnd()) main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  return result;
}

bool CVARNViewerApp::GetViewerArea(RECT& rect) {
  const bool includeFirst = !(m_controlScreen && m_monitors.GetNumberOfMonitors() >= 2);
  int top = 0, left = 0, bottom = 0, right = 0;
  unsigned int width = 0, height = 0;
  if (!m_monitors.GetViewerArea(includeFirst, true, &top, &left, &bottom, &right, &width, &height)) return false;
  rect = RECT{left, top, right, bottom};
  m_viewerWidth = width;
  m_viewerHeight = height;
  return true;
}

void CVARNViewerApp::SetControlScreen(bool flag) {
  m_controlScreen = flag && m_monitors.GetNumberOfMonitors() > 1 ? 1 : 0;
}

FWK::GFont CVARNViewerApp::GetDefaultFont() const {
  FWK::GFont font;
  font.SetFaceName("Verdana");
  font.SetSize(10);
  font.SetColor(FWK::GAppColor::Get(FWK::AppColors::cStaticElement));
  return font;
}

bool CVARNViewerApp::IsSeriesKindEnabled(int kind) const {
  if (kind == 9) return m_registry.enablePR;
  if (kind == 15) return m_cadControls == 1;
  return true;
}

void CVARNViewerApp::SetCadControls(int flag) {
  m_cadControls = flag;
  PublishSeriesKinds();
}

void CVARNViewerApp::PublishSeriesKinds() const {
  viewer::CViewerContext& context = viewer::CViewerContext::Get();
  context.presentationStatesEnabled = IsSeriesKindEnabled(9);
  context.cadEnabled = IsSeriesKindEnabled(15);
}

void CVARNViewerApp::PublishPreferences() const {
  viewer::CViewerContext& context = viewer::CViewerContext::Get();
  context.studyMode = m_preferences.studyMode;
  context.showIcons = m_preferences.showIcons;
  context.loopSequences = m_preferences.loopSequences;
  context.useBrightnessForSelection = m_preferences.useBrightnessForSelection;
  context.mammoSyncMode = m_mammoSyncMode;
}

CMainFrame* CVARNViewerApp::GetMainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

CVARNViewerView* CVARNViewerApp::GetActiveView() const {
  CMainFrame* frame = GetMainFrame();
  CDocument* doc = frame ? frame->GetActiveDocument() : nullptr;
  if (!doc) return nullptr;
  POSITION pos = doc->GetFirstViewPosition();
  return pos ? dynamic_cast<CVARNViewerView*>(doc->GetNextView(pos)) : nullptr;
}

void CVARNViewerApp::PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->PostMessage(message, wParam, lParam);
}

void CVARNViewerApp::OnAppAbout() {
  CDialog about(IDD_ABOUTBOX, m_pMainWnd);
  about.DoModal();
}

void CVARNViewerApp::SetModalityPresets(const std::string& modality, const CWindowingPresetsCollection& presets) {
  if (!m_presets) m_presets = std::make_shared<CWindowingPresets>();
  m_presets->RemoveModality(modality);
  m_presets->AddModality(modality, presets);
  FWK::GParameterSet& parameters = DisplayParameters();
  parameters.ClearValue("WINDOWING_PRESET");
  parameters.AddParameterSetValue("WINDOWING_PRESET", BuildWindowingPresetParameterSet(m_presets, m_i18n.GetLanguage()));
}

void CVARNViewerApp::SaveWindowingPresets() {
  if (m_presets) WriteWindowingPresetsXml(GetDataConfigFolder() + "windowing presets.xml", m_presets);
}

// ---- mouse translation of the working modes

namespace {
// What the viewer's images and element managers read of the application: the display
// mode and the working mode (the gonometry steps among others).
class CViewerApplicationLink : public IViewerApplication {
 public:
  explicit CViewerApplicationLink(CVARNViewerApp& app) : m_app(app) {}
  int GetDisplayMode() const override { return m_app.GetDisplayMode(); }
  int GetWorkingMode() const override { return m_app.GetInteraction().selectedMode(); }
  int GetInteractionUnderWay() const override { return m_app.GetInteraction().workingMode(); }
  int GetMammoSyncMode() const override { return m_app.GetMammoSyncMode(); }

 private:
  CVARNViewerApp& m_app;
};
}  // namespace

void CVARNViewerApp::ConnectInteraction() {
  static CViewerApplicationLink link(*this);
  IViewerApplication::SetCurrent(&link);
  CInteractionState::Environment environment;
  environment.cursorPosition = [] {
    POINT p{};
    ::GetCursorPos(&p);
    return CInteractionState::Point{p.x, p.y};
  };
  environment.heldButtons = [] {
    unsigned held = 0;
    if (::GetKeyState(VK_LBUTTON) < 0) held |= CInteractionState::kLeft;
    if (::GetKeyState(VK_RBUTTON) < 0) held |= CInteractionState::kRight;
    if (::GetKeyState(VK_MBUTTON) < 0) held |= CInteractionState::kMiddle;
    if (::GetKeyState(VK_CONTROL) < 0) held |= CInteractionState::kCtrl;
    return held;
  };
  environment.activeMeasurement = [this] {
    CVARNViewerView* view = GetActiveView();
    return view && view->HasActiveMeasurement();
  };
  const int selected = m_interaction.selectedMode();
  m_interaction = CInteractionState(std::move(environment));
  m_interaction.setSelectedMode(selected);
  m_interaction.SetInteractionMode(selected);
  m_interaction.setMouseSensitivity(m_registry.mouseSensitivity);
  m_interaction.setMinDistance(m_registry.minDistanceToActivateWorkingMode);
}

// ---- end of mouse translation of the working modes
