// The preferences dialog: start-up behaviour, thumbnails, menu sizes, study-age warnings,
// image-information and zoom options, the control monitor, the language and the left
// button's default action. Values come from the application's current settings and go
// back to them and to the preferences row on OK. It also opens the colour groups,
// resets the film composer's position and repairs the settings database.
#pragma once

#include <foundation/GParameterSet.h>
#include <settings/Preferences.h>
#include <widgetkit/ZRMFC_Dialog.h>

#include <functional>
#include <string>

// What the dialog needs of the application object and the main frame.
struct PreferencesHost {
  CViewerPreferences* preferences = nullptr;   // the application's current values
  FWK::GParameterSet* globalParameters = nullptr;  // the display framework's parameter set
  int monitorCount = 1;
  int mammographyZoomSync = 1;  // E_SZM_NONE 0, E_SZM_ALL 1, E_SZM_SAMEVIEW 2
  // The active view's current series: false without one; its modality name and image type.
  std::function<bool(std::string& modality, std::string& imageType)> currentSeries;
  // Gives the current series its bilinear-zoom flag.
  std::function<void(bool)> setSeriesBilinearZoom;
  // Takes (making it when needed) the film composer and resets its window position.
  std::function<void()> resetFilmComposerPosition;
  // The application colours file ("Config/AppColors.xml" of the data folder).
  std::string appColorsPath;
  // Refreshes every view of the active document after a colour change.
  std::function<void()> refreshViews;
};

class CPreferences : public ZRMFC_Dialog {
 public:
  enum { E_SZM_NONE = 0, E_SZM_ALL = 1, E_SZM_SAMEVIEW = 2 };

  CPreferences(const PreferencesHost& host, CWnd* parent = nullptr);
  ~CPreferences() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int GetFontSize() override { return 12; }

  // The colour group editor of the colour buttons (groups 1 to 5).
  void EditColorGroup(int group);
  // Lists the tables of the settings database and repairs each; reports nothing.
  static void RepairDatabase();

  // The left-button code words by list position.
  static const char* const kLeftButtonCodes[7];

  // Dialog values.
  int m_showTreebar = 0, m_openNextStudy = 0, m_launchCine = 0, m_loopSequences = 0, m_openMGWithHP = 0;
  int m_showIcons = 0, m_studyMode = 0, m_iconsVertical = 0, m_invertMenu = 0;
  int m_brightnessSelection = 0, m_realSerieNumber = 0, m_realImageNumber = 0;
  int m_displayOldStudy = 0, m_avertiseOldStudy = 0, m_boundingBox = 0;
  int m_synchroGeZoom = 0, m_bilinearZoom = 0, m_synchroZoomPan = 0, m_controlScreen = 0;
  int m_days = 0;
  int m_mammographyZoomSync = E_SZM_ALL;
  std::string m_leftButtonCode;
  std::string m_language;
  CString m_fontSize, m_menuFontCtrl, m_menuIconCtrl, m_menuFontOther, m_menuIconOther;

 protected:
  void OnOK() override;
  afx_msg void OnLeftButtonChange();
  afx_msg void OnLanguageChange();
  afx_msg void OnTransferCheck();
  afx_msg void OnOldStudyCheck();
  afx_msg void OnBilinearZoom();
  afx_msg void OnColorImage() { EditColorGroup(1); }
  afx_msg void OnColorInterface() { EditColorGroup(2); }
  afx_msg void OnColor2D() { EditColorGroup(3); }
  afx_msg void OnColor3D() { EditColorGroup(4); }
  afx_msg void OnColorCardio() { EditColorGroup(5); }
  afx_msg void OnResetComposer();
  afx_msg void OnRepair() { RepairDatabase(); }
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void EnableOldStudyControls();
  void ScrollTo(int position);
  bool StorePreferencesRow();
  PreferencesHost m_host;
  std::string m_leftButtonTexts[7];
  CComboBox m_leftButtonList, m_languageList, m_mammographyList;
  // Scrolling when the dialog is taller than the screen.
  CRect m_initialClient;
  int m_pageHeight = 0, m_scrollPos = 0;
  bool m_scrolling = false;
};
