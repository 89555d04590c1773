// The preferences row read at start-up and the single preference columns.
#include <settings/Preferences.h>

#include <settings/DbAccess.h>
#include <shapekit/GE_Base.h>

#include "SettingsGuard.h"

using nVARNBaseEmbedded::CQueryException;
using settings::FirstRow;
using settings::IsYes;

// Moves viewer preferences between the database and the objects that use them at run time.
// LoadPreferences resolves the default left-click mode first, then the font size, then hands over
// to ReadPreferencesRow for the wide row. A query error in the first step is reported and ends the
// load, while one in ReadPreferencesRow ends that step silently. The remaining functions read or
// write one column each and do not touch the loaded preferences object.
void LoadPreferences(CViewerPreferences& preferences, FWK::GParameterSet& globalParameters, int monitorCount) {
  std::string mode = "zoom";
  try {
    auto row = FirstRow("SELECT mode_click_gauche_defaut FROM preferences");
    // An empty table leaves "zoom", which maps to 6. A NULL column gives "" instead, which matches
    // no entry, so selectedMode keeps its value.
    if (row) mode = (*row)[0].value_or("");
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
    return;
  }
  static const struct {
    const char* text;
    int code;
  } kModes[] = {{"zoom", 6}, {"pan", 4}, {"stack", 8}, {"distances", 11}, {"fenetrage", 2}, {"neutre", 0}, {"loupe", 3}};
  for (const auto& m : kModes)
    if (mode == m.text) {
      preferences.selectedMode = m.code;
      break;
    }
  DbGetFontSize(preferences.fontSize);
  ReadPreferencesRow(preferences, globalParameters, monitorCount);
}

void ReadPreferencesRow(CViewerPreferences& p, FWK::GParameterSet& globalParameters, int monitorCount) {
  // These defaults reach p when the query succeeds but the table has no row. A failed query
  // returns before they are copied.
  bool flags[8] = {true, true, true, true, true, true, true, true};
  int period = 0;
  bool displayOld = true, avertiseOld = true, display3d = false, openMG = true, invertMenu = false;
  bool realImage = false, realSerie = false, controlScreen = false;
  try {
    auto row = FirstRow(
        "SELECT UseBrightnessForSelection, ShowTreebar, LaunchCineAtStart, ShowIcons, StudyMode, LoopSequences, "
        "DisplayIconsVertically, OpenNextStudy, PeriodToConsiderStudyAsOld, DisplayOldStudy, AvertiseOldStudy, "
        "Display3dOnControlScreen, DisplayComparative3dOnControlScreen, OpenMGWithHP, InvertMenu, show_real_image_number, "
        "show_real_serie_number, synchro_zoom_mammo, synchro_ge_zoom, control_screen, "
        "synchro_zoom_pan_when_register_in_2D FROM preferences");
    if (row) {
      const auto& r = *row;
      // Columns are taken by position in the SELECT: 0 to 7 fill flags, 13 is OpenMGWithHP, 18 is
      // synchro_ge_zoom. A column inserted in the middle of the list shifts the later indexes.
      for (int i = 0; i < 8; ++i) flags[i] = IsYes(r[i]);
      period = settings::IntOr(r[8], 0);
      displayOld = IsYes(r[9]);
      avertiseOld = IsYes(r[10]);
      display3d = IsYes(r[11]);
      openMG = IsYes(r[13]);
      invertMenu = IsYes(r[14]);
      realImage = IsYes(r[15]);
      realSerie = IsYes(r[16]);
      GE_Base::SetSizeFollowZoomOption(IsYes(r[18]));
      controlScreen = IsYes(r[19]);
      p.synchroZoomPanWhenRegisterIn2D = IsYes(r[20]);
    }
  } catch (const CQueryException&) {
    // Not shown: the preferences keep their values.
    return;
  }
  p.drawBoundingBox = DbReadYesNo("derniere_config", "DrawBoundingBox");
  p.useBrightnessForSelection = flags[0];
  p.showTreebar = flags[1];
  p.launchCineAtStart = flags[2];
  p.showIcons = flags[3];
  p.studyMode = flags[4];
  p.loopSequences = flags[5];
  p.displayIconsVertically = flags[6];
  p.openNextStudy = flags[7];
  p.periodToConsiderStudyAsOld = period;
  p.displayOldStudy = displayOld;
  p.avertiseOldStudy = avertiseOld;
  p.SetDisplay3dOnControlScreen(display3d);
  p.openMGWithHP = openMG;
  p.showRealImageNumber = realImage;
  p.showRealSerieNumber = realSerie;
  // The stored choice counts only with a second monitor: a yes with monitorCount 1 gives false
  // here. DbGetControlScreen returns the column without this test.
  p.controlScreenEnabled = controlScreen && monitorCount > 1;
  // The parameter is added only when setting it does not succeed, so an existing INVERT_MENU is
  // updated in place.
  if (globalParameters.SetBoolValue("INVERT_MENU", invertMenu, 0) != FWK::EPS_OK)
    globalParameters.AddBoolValue("INVERT_MENU", invertMenu);
}

void SaveWysiwygPreference() { DbWriteYesNo("preferences", "Wysiwyg", GE_Base::GetWysiwygOption()); }

bool DbGetFontSize(unsigned int& size) {
  return settings::Guarded([&] {
    auto row = FirstRow("SELECT FontSize FROM preferences");
    // With no row or a NULL column, size keeps the caller's value and the result is still true.
    if (row && (*row)[0]) size = static_cast<unsigned int>(settings::LeadingInt((*row)[0]));
    return true;
  });
}

// Gives "FR" for exactly "Francais" and "EN" for other text, NULL or an empty table. The empty
// string is kept for a query error, so callers can tell it from a real language.
std::string DbGetLanguage() {
  try {
    auto row = FirstRow("SELECT Language FROM preferences");
    if (row && (*row)[0]) {
      if (*(*row)[0] == "Francais") return "FR";
    }
    return "EN";
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
    return "";
  }
}

bool DbGetControlScreen() { return DbReadYesNo("preferences", "control_screen"); }
bool DbSetDisplay3dOnControlScreen(bool flag) { return DbWriteYesNo("preferences", "Display3dOnControlScreen", flag); }
