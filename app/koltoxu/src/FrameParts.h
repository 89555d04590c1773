// The main frame's work, one concern per object: the frame keeps its message map and
// forwards each handler to the object of its concern. Every object serves one frame and
// reaches the frame's windows (toolbar, splitter) through it; they live as long as it.
#pragma once

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>

#include <memory>
#include <string>

class CVARNViewerApp;
class CVARNSerie;
class CCmdUI;
class Ext_Interface;
struct Ext_AddFileRequest;
class GE_Manager;

// Calls f(view, row, col) for every series view of the splitter's grid.
template <class F>
void ForEachViewPane(CVARNSplitterWnd& splitter, F&& f) {
  if (!splitter.m_hWnd) return;
  for (int row = 0; row < splitter.GetRowCount(); ++row)
    for (int col = 0; col < splitter.GetColumnCount(); ++col)
      if (auto* view = dynamic_cast<CVARNViewerView*>(splitter.GetPane(row, col))) f(view, row, col);
}

// What every part shares: the frame, its toolbar and splitter, and the lookups of the
// active view, document and image.
class FramePart {
 protected:
  explicit FramePart(CMainFrame& frame);

  CVARNViewerView* ActiveView() { return m_frame.GetActiveViewPane(); }
  CVARNViewerDoc* Document() { return m_frame.GetViewerDocument(); }
  // The active view's current series, or null.
  CVARNSerie* ActiveSerie();
  // The active view's active image (its current series' loaded image at the active
  // cell's index), or null.
  CViewerImage* ActiveImage();
  // The application's interaction mode (0 without application).
  static int CurrentMode();
  static void SetMode(int mode);
  // Redraws every cell of the active view.
  void RedrawActiveView();
  // Enables and locks a toolbar control (or the command's other interface).
  void UpdateControl(CCmdUI* pCmdUI, bool enable, bool locked);
  // The toolbar when its window exists, else null.
  ZRMFC_VarnToolBarSection* ShownToolBar() const;
  HWND Window() const;
  template <class F>
  void ForEachPane(F&& f) {
    ForEachViewPane(m_frame.m_wndSplitter, f);
  }

  CMainFrame& m_frame;
  std::unique_ptr<ZRMFC_VarnToolBarSection>& m_pToolBar;  // the frame's toolbar
  CVARNSplitterWnd& m_wndSplitter;                        // the frame's grid of views
};

// The modality name of a series ("CT", "MR", ...).
std::string ModalityName(const CVARNSerie* serie);
// The program's texts in the interface language.
const char* FrameText(const char* text);

// The default configuration files written at first start (an existing file is kept), and
// the image texts' configuration read from them.
class FrameConfigFiles {
 public:
  // Writes the missing files; false when a folder or a file cannot be written.
  static bool WriteMissing(CVARNViewerApp& app);
  // The screen and print builders of the image texts, from ImageInfos.xml.
  static void LoadImageInfoBuilders(const std::string& path);
};

// The configuration and help dialogs the menu opens; each returns the dialog's result.
class FrameDialogs : FramePart {
 public:
  explicit FrameDialogs(CMainFrame& frame) : FramePart(frame) {}
  INT_PTR Help();
  INT_PTR LegalInformation();
  INT_PTR Preferences();
  INT_PTR RemoteServers();
  INT_PTR PrinterConfiguration();
  INT_PTR TransferConfiguration();

 private:
  void InvalidateToolBar();
};

// Placement over the viewer area (the viewing monitors), full screen or not.
class FramePlacement : FramePart {
 public:
  explicit FramePlacement(CMainFrame& frame) : FramePart(frame) {}
  CRect ViewerRect(bool enlarged) const;
  void ToggleFullScreen();
  void LimitSize(MINMAXINFO* lpMMI) const;
  void KeepOnViewerArea(WINDOWPOS* pos) const;
};

// The grid of series views: its size, its panes' widths, and the layout of images in a view.
class FrameSeriesGrid : FramePart {
 public:
  explicit FrameSeriesGrid(CMainFrame& frame) : FramePart(frame) {}
  LRESULT Set(int columns, int rows);
  void DistributeColumns(int width, int columns, int rows, int rowHeight);
  void Recalc();
  LRESULT Resize();
  int SetImageLayout(int columns, int rows);

 private:
  // The client rectangle less the toolbar's height (when it exists, or when it is shown).
  CRect ClientLessToolbar(bool onlyWhenShown);
  CRect m_storedClient;
};

// The DICOMDIR tree bar docked at the left.
class FrameTreeBar : FramePart {
 public:
  explicit FrameTreeBar(CMainFrame& frame) : FramePart(frame) {}
  void Create();
  void Toggle();
  bool IsShown() const;
  int Width() const;
  bool LoadDicomDir(const std::string& path);
};

// The toolbar: built from its XML description, its sliders, texts and pages.
class FrameToolBar : FramePart {
 public:
  explicit FrameToolBar(CMainFrame& frame) : FramePart(frame) {}
  int Load();
  // Reads the toolbar's button ids and images (the program's resource) and its texts (the
  // language's file of the configuration folder; a warning names the file it misses).
  static bool LoadConfigIds(XML::CGXML& xml);
  static bool LoadLanguage(XML::CGXML& xml);
  static bool TestTag(void* user, int group, int element, const char* pattern);
  // A slider of the toolbar moved (message UM_TOOLBAR_SLIDER).
  void SliderMoved(const MSG* pMsg);
  void UpdateImageSlider();
  void ImageSliderMoved();
  void InvertImageOrder();
  void IconListChange();
  void Grid1x2();
  void Grid1x1();
  void PadrailStep(int direction);
  void UpdateCadSlider(CCmdUI* pCmdUI);
  void RefreshCadTexts();
  static std::string CadSensitivityText(bool masses);

 private:
  void ShowPadrailPage();
};

// Moving through images, pages and films, and the cine.
class FrameNavigation : FramePart {
 public:
  explicit FrameNavigation(CMainFrame& frame) : FramePart(frame) {}
  bool PageByFilm(int direction);
  void Page(int direction);
  void FirstImage();
  void LastImage();
  LRESULT Cine(int direction);
  LRESULT CineRate(int rate);
  void CineRateStep(int step);
  void CineLoop();
  void LoopSequences();
  void UpdateLoopSequences(CCmdUI* pCmdUI);
};

// The automatic and manual synchronisation of the views, the overlay layers and the
// shutters.
class FrameDisplayCommands : FramePart {
 public:
  explicit FrameDisplayCommands(CMainFrame& frame) : FramePart(frame) {}
  void Overlay();
  void AutoSynchro();
  void UpdateAutoSynchro(CCmdUI* pCmdUI);
  void ManualSynchro();
  void UpdateManualSynchro(CCmdUI* pCmdUI);
  void ShutterMode(UINT id);
  void UpdateShutterMode(CCmdUI* pCmdUI);
  void DeleteShutters();
};

// The cardiac analyses: calibration, stenosis and ventriculography.
class FrameCardiacTools : FramePart {
 public:
  explicit FrameCardiacTools(CMainFrame& frame) : FramePart(frame) {}
  void Calibration();
  void Stenosis();
  void UpdateStenosis(CCmdUI* pCmdUI);
  void EjectionFraction();
  void UpdateEjectionFraction(CCmdUI* pCmdUI);
  void DefineStenosisContour();
  void AddContourPoint();
  void ExcludeContourArea();
  void UpdateStenosisReset(CCmdUI* pCmdUI);
  void VGManual(UINT id);
  void UpdateVGManual(CCmdUI* pCmdUI);
  void VGAutomatic(UINT id);
  void UpdateVGAutomatic(CCmdUI* pCmdUI);
  void VGDelete(UINT id);

 private:
  std::string m_subsection;  // the cardiac subsection the toolbar shows
};

// The hanging protocols: applying one, stepping through protocols and sequences.
class FrameHangingProtocols : FramePart {
 public:
  explicit FrameHangingProtocols(CMainFrame& frame) : FramePart(frame) {}
  bool Apply(int protocol, int sequence);
  // The protocol before or after the current one, and the sequence before or after the
  // current series' one.
  void StepProtocol(int direction);
  void StepSequence(int direction);
  void UpdateActivate(CCmdUI* pCmdUI);
  void UpdatePrevious(CCmdUI* pCmdUI);
  void UpdateNext(CCmdUI* pCmdUI);
  void UpdateStep(CCmdUI* pCmdUI);
};

// The windowing presets: the toolbar combo, its edit command and the keypad digits.
class FrameWindowingPresets : FramePart {
 public:
  explicit FrameWindowingPresets(CMainFrame& frame) : FramePart(frame) {}
  void Fill(const std::string& modality, bool force);
  void ApplyEntry(int k);
  void SelectEntry(int n);
  void UpdateCombo(CCmdUI* pCmdUI);
  void DropDown();
  void SelChange();
  void Edit();
  const std::string& Modality() const { return m_modality; }

 private:
  CWnd* Combo() const;
  std::string m_modality;  // the modality the combo lists
};

// The viewer's key table: what each key does to the active view or the frame.
class FrameKeys : FramePart {
 public:
  explicit FrameKeys(CMainFrame& frame) : FramePart(frame) {}
  // True when the key is consumed.
  bool Translate(const MSG* pMsg);

 private:
  bool KeyDown(const MSG* pMsg, CVARNViewerView* view, bool ctrl, bool shift);
  // Ctrl pressed or released: the active view's common mouse handler sees it.
  void SendCtrlToView(CVARNViewerView* view, UINT message);
  // Sends a frame command on behalf of a key.
  void Command(UINT id);
};

// The study update: the timer started and stopped by the program's messages, each tick of
// which has the active view re-read its studies.
class FrameStudyUpdate : FramePart {
 public:
  explicit FrameStudyUpdate(CMainFrame& frame) : FramePart(frame) {}
  void Start();
  void Stop();
  UINT Period() const { return m_period; }

 private:
  UINT m_period = 0;
};

// The hand-over to the advanced workspace: opening it on the current series (or closing the
// one that is open), and the workspace's messages back to the viewer. The frame owns the
// workspace's entry object; the workspace frame's destruction may delete it first.
class FrameWorkspace : FramePart {
 public:
  explicit FrameWorkspace(CMainFrame& frame) : FramePart(frame), m_workspace(frame.m_pWorkspace) {}
  void Open(bool comparative);
  void CloseAtExit();
  // The workspace frame is gone: the viewer shows again.
  void Destroyed();
  // The film composer goes back under the main frame when it was shown over the workspace.
  void Closing();
  void ShowFilmComposer(CWnd* over);
  // A file the workspace wrote becomes a film cell; the film's result code.
  int AddFile(Ext_AddFileRequest* request, CWnd* over);
  // An image file of the MPR export (its path only) becomes a film cell the same way.
  int AddExportedFile(const std::string* path);

 private:
  int AddCell(const std::string& path, std::shared_ptr<GE_Manager> elements, CWnd* over);
  Ext_Interface*& m_workspace;  // the frame's open workspace, or null
};

// All the parts of one frame.
struct FrameParts {
  explicit FrameParts(CMainFrame& frame)
      : dialogs(frame), placement(frame), grid(frame), treeBar(frame), toolBar(frame), navigation(frame),
        display(frame), cardiac(frame), hanging(frame), windowing(frame), keys(frame), studyUpdate(frame),
        workspace(frame) {}
  FrameDialogs dialogs;
  FramePlacement placement;
  FrameSeriesGrid grid;
  FrameTreeBar treeBar;
  FrameToolBar toolBar;
  FrameNavigation navigation;
  FrameDisplayCommands display;
  FrameCardiacTools cardiac;
  FrameHangingProtocols hanging;
  FrameWindowingPresets windowing;
  FrameKeys keys;
  FrameStudyUpdate studyUpdate;
  FrameWorkspace workspace;
};
