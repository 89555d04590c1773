// The user preferences of the single preferences row: read at start-up into the
// application's values, the WYSIWYG option written back at exit, single columns on demand.
#pragma once

#include <foundation/GParameterSet.h>

#include <string>

// The application's preference values, as the application object holds them; the
// member initialisers are the values it is constructed with.
struct CViewerPreferences {
  int selectedMode = 6;  // interaction code of the left button
  unsigned int fontSize = 10;  // dialog font size
  bool useBrightnessForSelection = true;
  bool showTreebar = true;
  bool launchCineAtStart = true;
  bool showIcons = true;
  bool studyMode = true;
  bool loopSequences = true;
  bool displayIconsVertically = true;
  bool openNextStudy = true;
  int periodToConsiderStudyAsOld = 0;
  bool displayOldStudy = true;
  bool avertiseOldStudy = true;
  bool display3dOnControlScreen = false;
  bool openMGWithHP = true;
  bool showRealImageNumber = false;
  bool showRealSerieNumber = false;
  bool controlScreenEnabled = false;
  bool synchroZoomPanWhenRegisterIn2D = false;
  bool drawBoundingBox = false;

  int GetPeriodToConsiderStudyAsOld() const { return periodToConsiderStudyAsOld; }
  bool GetDisplayOldStudy() const { return displayOldStudy; }
  void SetDisplay3dOnControlScreen(bool on) { display3dOnControlScreen = on; }
  bool IsControlScreenEnabled() const { return controlScreenEnabled; }
};

// Start-up reading: the left-click mode, the font size, then the preference row.
// globalParameters receives "INVERT_MENU"; monitorCount decides the control screen.
void LoadPreferences(CViewerPreferences& preferences, FWK::GParameterSet& globalParameters, int monitorCount);
void ReadPreferencesRow(CViewerPreferences& preferences, FWK::GParameterSet& globalParameters, int monitorCount);
// Exit: the graphic elements' WYSIWYG option into the Wysiwyg column.
void SaveWysiwygPreference();

bool DbGetFontSize(unsigned int& size);
// "FR" or "EN"; empty after a database error.
std::string DbGetLanguage();
bool DbGetControlScreen();
bool DbSetDisplay3dOnControlScreen(bool flag);
