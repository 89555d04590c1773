// The workspace frame: a borderless, captionless frame over the monitors of its display
// mode, telling the layout how wide it may be so that no image window straddles two
// monitors, handling the workspace's keys, and told by the root manager of each layout
// which kind of window became active.
#pragma once

#include <mfcui/CFrameWnd.h>
#include <viewgrid/Dsp_RootManager.h>

#include <memory>
#include <string>

class ZRMFC_VarnToolBarSection;

// Which monitors the frame covers.
enum E_OXU_DISPLAY_MODE {
  DM_VIEWER_MONITORS = 0,       // the viewing monitors (the main one left out when there are two or more)
  DM_ALL_MONITORS = 1,          // every monitor
  DM_MAIN_MONITOR = 2,          // the main monitor
  DM_FIRST_VIEWER_MONITOR = 3,  // the first viewing monitor alone
};

class OXU_Frame : public CFrameWnd, public Dsp_IClientNotifier {
  DECLARE_DYNAMIC(OXU_Frame)

 public:
  OXU_Frame();
  ~OXU_Frame() override;

  virtual bool CanCreateFrame() = 0;
  virtual std::string GetLanguageFilePath() = 0;
  // Write the toolbar files (multi-screen and one-screen) to the path; true when written.
  virtual bool WriteMultiScreenToolbarFile(const std::string& path) = 0;
  virtual bool WriteToolbarFile(const std::string& path) = 0;
  virtual void ResizeWindow();
  virtual E_OXU_DISPLAY_MODE GetDisplayMode() { return DM_MAIN_MONITOR; }
  void Notify(const char*, const char*) override {}

  // The rectangle the frame covers in its display mode; false for an unknown mode or
  // when the monitors cannot be read.
  bool GetViewerArea(int& x, int& y, int& width, int& height);
  unsigned int getNumberOfMonitorsAvailableForViewer();
  // The width the layout may use of a client width: narrowed to fewer monitors, from
  // the left, while a monitor border would cut an image window.
  unsigned int computeWidth(unsigned int clientWidth);
  // The sectioned workspace toolbar (its window exists once the frame is created).
  ZRMFC_VarnToolBarSection* GetToolbar() const { return m_toolbar.get(); }
  bool IsToolbarVisible() const { return m_toolbarVisible; }
  // Shows the toolbar when hidden, hides it when shown (the space key).
  void ChangeVisibilityToolbar();
  // The toolbar file the frame reads for a viewer area of that width: the multi-screen
  // one above 1680 pixels.
  static const char* ToolbarFileName(int viewerWidth);

  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  int OnCreate(LPCREATESTRUCTA lpcs);
  // Writes the toolbar files next to the language file where missing and builds the
  // toolbar from the chosen one and the identifiers of the workspace.
  bool InitializeToolbar();
  // Adds the workspace's button descriptions to the button library.
  bool InitializeRCLibrary();
  // The F1 key over a window: its snapshot to the caller (the bridge answers it).
  virtual void SnapshotWindowUnder(CPoint) {}
  void SetActiveWindowSection(const char* value);

  std::string m_activeWindowSection = "active window undefined";
  std::unique_ptr<ZRMFC_VarnToolBarSection> m_toolbar;
  bool m_toolbarVisible = false;
};
