// The application object of KOLTOXU: the settings the viewer reads at run time (folders,
// registry switches, preferences, interaction modes, language), the settings database's
// client and the windowing presets; it runs the start-up and the shutdown.
#pragma once

#include <settings/InteractionModes.h>
#include <settings/Internationalization.h>
#include <settings/Preferences.h>
#include <settings/RegistryOptions.h>
#include <settings/SettingsStart.h>
#include <settings/WindowingPresets.h>
#include <shell/CommandLine.h>
#include <shell/SingleInstance.h>

#include <corekit/XB_MonitorsInformation.h>
#include <domkit/CGXML.h>
#include <foundation/GFont.h>
#include <foundation/GParameterSet.h>
#include <localdb/CVARNDbEmbedded.h>
#include <mfcui/CWinApp.h>

#include <memory>
#include <string>

class CFilmComposeurDlg;
class CMainFrame;
class CVARNViewerView;

class CVARNViewerApp : public CWinApp {
 public:
  CVARNViewerApp();
  ~CVARNViewerApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Whether the start-up went through (InitInstance answered true).
  bool HasStarted() const { return m_started; }

  // ---- folders
  std::string GetProgramPath() const { return m_registry.exePath; }
  std::string GetProgramDataPath() const { return m_registry.programData; }
  std::string GetCodecConfigPath() const { return m_registry.codecConfigFolder; }
  std::string GetWebBrowserPath() const { return m_registry.navigatorPath; }
  std::string GetToolbarFileName() const { return m_toolbarFileName; }
  // The configuration folders of the main frame: program folder + "\Config" and data
  // folder + "\Config\". The program's configuration folder lies in the user's data
  // folder instead (<XDG_DATA_HOME>/koltoxu/Program/Config) when the program's own folder
  // cannot be written (a program installed read-only).
  std::string GetConfigFolder() const { return GetProgramWriteFolder() + "\\Config"; }
  // Where the program keeps what it writes beside itself: its folder, or the user's
  // data folder's "Program" when its folder cannot be written.
  std::string GetProgramWriteFolder() const {
    return m_programWriteFolder.empty() ? m_registry.exePath : m_programWriteFolder;
  }
  std::string GetDataConfigFolder() const { return m_registry.programData + "\\Config\\"; }

  // ---- settings read at start
  const CRegistryOptions& GetRegistryOptions() const { return m_registry; }
  CViewerPreferences& GetPreferences() { return m_preferences; }
  CInternationalization& GetInternationalization() { return m_i18n; }
  CInteractionState& GetInteraction() { return m_interaction; }
  int SetInteractionMode(int code);
  // The process-wide display parameter set of the display framework (Dsp_ParameterSet):
  // "APPLICATION_OPTIONS", "INVERT_MENU", "WINDOWING_PRESET", the context-menu sets of
  // the monitors.
  static FWK::GParameterSet& DisplayParameters();

  // ---- display
  int GetDisplayMode() const { return m_displayMode; }
  int GetDisplayBitDepth() const { return m_displayMode == 0 ? 8 : m_displayMode == 3 ? 10 : 24; }
  // The rectangle of the viewing monitor; false (rect unchanged) when the monitors refuse.
  bool GetViewerArea(RECT& rect);
  void SetControlScreen(bool flag);
  bool IsControlScreenEnabled() const { return m_controlScreen != 0; }
  int GetMonitorCount() const { return static_cast<int>(m_monitors.GetNumberOfMonitors()); }
  FWK::GFont GetDefaultFont() const;
  // Reads the application colours of the data configuration folder.
  void LoadApplicationColours();

  // ---- options of the frame and its commands
  bool IsToolbarVisible() const { return m_toolbarVisible; }
  bool IsPadrailMode() const { return m_padrail; }
  int GetCadControls() const { return m_cadControls; }
  // The CAD-controls flag (off at construction; nothing in the program's settings sets
  // it); the viewer context follows it at once.
  void SetCadControls(int flag);
  bool IsSeriesKindEnabled(int kind) const;
  // Tells the studies (through the viewer context) whether they may make presentation-state
  // series ("EnablePR") and CAD report series (the CAD-controls flag).
  void PublishSeriesKinds() const;
  // Copies the preferences the series and views read (StudyMode, ShowIcons, LoopSequences,
  // UseBrightnessForSelection) and the mammography synchronisation into the viewer context:
  // after the preferences are read at start and after the preferences dialog's OK.
  void PublishPreferences() const;
  // The mammography synchronisation preference: 0 off, 1 all images, 2 images of the same
  // view. Not read at start nor changed by the preferences dialog: it keeps this value.
  int GetMammoSyncMode() const { return m_mammoSyncMode; }
  bool& OverlayFlag() { return m_overlay; }
  bool& AutoSynchroFlag() { return m_autoSynchro; }
  bool& ManualSynchroFlag() { return m_manualSynchro; }
  const std::string& GetLinkServerName() const { return m_linkServerName; }
  bool IsCareExportEnabled() const { return m_registry.careExport; }

  // ---- windowing presets (loaded at start from the data configuration folder)
  const std::shared_ptr<CWindowingPresets>& GetWindowingPresets() const { return m_presets; }
  // Replaces one modality's presets, refreshes the display parameters' presets and writes
  // the presets file.
  void SetModalityPresets(const std::string& modality, const CWindowingPresetsCollection& presets);
  void SaveWindowingPresets();

  // ---- film composer: the F1 prompt flag (the composer-hidden flag: while set, showing the
  // composer without toggle leaves it hidden) and the one composer of the program
  bool& FilmComposerPromptFlag() { return m_filmComposerPrompt; }
  // The composer, created on first use (its window is made by ShowFilmComposer).
  CFilmComposeurDlg* GetFilmComposer();
  // Creates the composer's window when needed (the main window's); with toggle, hides a
  // visible window and shows a hidden one unless keepHidden; without toggle, shows a
  // hidden window without activating it unless keepHidden or the composer-hidden flag is
  // set. Shown, it goes on top of the window order over `over` (null: the main window),
  // without belonging to it; a visible composer shown over another window than the last
  // one is not toggled off.
  void ShowFilmComposer(bool toggle = true, bool keepHidden = false, CWnd* over = nullptr);
  bool IsFilmComposerVisible() const;
  bool IsFilmComposerShown() const { return IsFilmComposerVisible(); }

  // ---- film mode: the open study link file comes with film pages ([FILM] NbFi); the page
  // commands and the Up and Down keys then move by film
  void SetFilmMode(bool on) { m_filmMode = on; }
  bool IsFilmMode() const { return m_filmMode; }
  // Picture size of the CARE export, from the study link file ([CARE] ImWi, ImHe; -1 when absent).
  void SetCareImageSize(int width, int height) {
    m_careImageWidth = width;
    m_careImageHeight = height;
  }
  int GetCareImageWidth() const { return m_careImageWidth; }
  int GetCareImageHeight() const { return m_careImageHeight; }

  CMainFrame* GetMainFrame() const;
  // The first view of the main frame's active document, or null.
  CVARNViewerView* GetActiveView() const;
  // Posts a message to the main window; nothing without one.
  void PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam);

  afx_msg void OnAppAbout();
  DECLARE_MESSAGE_MAP()

  // ---- mouse translation of the working modes
  // Connects the interaction state to the cursor, the buttons held and the active
  // image's measurements, with the registry's sensitivity and minimum drag distance.
  void ConnectInteraction();
  // ---- end of mouse translation of the working modes

 private:
  bool SetUpFolders();
  // Waits for the settings database's start; false (said in a box) when it failed.
  bool ConnectDatabase();

  VARN_Utils::XB_MonitorsInformation m_monitors;
  int m_displayMode = 2;
  int m_controlScreen = 0;
  unsigned int m_viewerWidth = 0, m_viewerHeight = 0;
  CRegistryOptions m_registry;
  std::string m_programWriteFolder;  // empty: the program's folder
  CViewerPreferences m_preferences;
  int m_mammoSyncMode = 0;
  CInteractionState m_interaction;
  nVARNBaseEmbedded::CVARNDbEmbedded m_db;
  // Started early in InitInstance; destroyed before the client it connects.
  CSettingsStart m_settingsStart;
  std::string m_toolbarFileName = "ToolbarDiffusion.xml";
  std::string m_linkServerName;
  int m_linkSsl = 0;
  CInternationalization m_i18n;
  std::unique_ptr<XML::CGXML> m_appColors;
  std::shared_ptr<CWindowingPresets> m_presets;
  HMODULE m_artpack = nullptr;
  bool m_classRegistered = false;
  int m_cadControls = 0;
  bool m_padrail = false;
  bool m_toolbarVisible = true;
  bool m_overlay = true;
  bool m_autoSynchro = false;
  bool m_manualSynchro = false;
  bool m_started = false;
  bool m_filmComposerPrompt = false;
  std::unique_ptr<CFilmComposeurDlg> m_filmComposer;
  HWND m_filmComposerOver = nullptr;  // the window the composer was last shown over (compared only)
  bool m_filmMode = false;
  int m_careImageWidth = 512;
  int m_careImageHeight = 512;
  bool m_xmlStarted = false;
  bool m_frameCacheStarted = false;
  CVARNStartSwitches m_switches;
  std::unique_ptr<CSingleInstance> m_instance;
  HCURSOR m_cursors[8] = {};
};

// The one application object.
CVARNViewerApp* GetViewerApp();
