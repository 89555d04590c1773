// Context-menu sizes from the preferences, and the menus' command-id blocks.
#include <settings/ContextMenuSettings.h>

#include <settings/DbAccess.h>

#include "SettingsGuard.h"

#include <memory>


// Reads the font size as the first column and the icon size as the second, the reverse of the
// parameter order. Any monitor name other than "MAIN_MONITOR" takes the general columns. Without a
// row, or with a null font size, it returns false and leaves both sizes as the caller set them; a
// null icon size alone keeps the caller's icon size and still gives true.
bool DbGetMenuSizes(const std::string& monitor, int& iconSize, int& fontSize) {
  const char* sql = monitor == "MAIN_MONITOR"
                        ? "SELECT MenuFontSizeOnCtrlScreen, IconMenuSizeOnCtrlScreen FROM preferences"
                        : "SELECT MenuFontSize, IconMenuSize FROM preferences";
  return settings::Guarded([&] {
    auto row = settings::FirstRow(sql);
    if (!row || !(*row)[0]) return false;
    fontSize = settings::LeadingInt((*row)[0]);
    if ((*row)[1]) iconSize = settings::LeadingInt((*row)[1]);
    return true;
  });
}

void LoadContextMenuParameters(FWK::GParameterSet& globalParameters) {
  // Declared outside the loop, so the second monitor falls back on the first one's sizes: if the
  // main monitor gives icon 48 and font 12 and the other has a null font size, both get 48 and 12.
  // The values here serve only while nothing has been read.
  int iconSize = 42, fontSize = 10;
  for (const char* monitor : {"MAIN_MONITOR", "OTHER_MONITOR"}) {
    DbGetMenuSizes(monitor, iconSize, fontSize);
    globalParameters.ClearValue(monitor);
    auto monitorSet = std::make_shared<FWK::GParameterSet>();
    auto menuSet = std::make_shared<FWK::GParameterSet>();
    menuSet->AddStringValue("MENU_FONT_NAME", "Verdana");
    menuSet->AddIntValue("MENU_FONT_SIZE", fontSize);
    menuSet->AddIntValue("MENU_ICON_SIZE", iconSize);
    monitorSet->AddParameterSetValue("MENU_CONTEXTUEL", menuSet);
    globalParameters.AddParameterSetValue(monitor, monitorSet);
  }
}

// Reads back the nested sets that LoadContextMenuParameters stores, for "OTHER_MONITOR" only. If
// either set is missing, font and iconSize keep the caller's values.
void GetContextMenuParameters(const FWK::GParameterSet& globalParameters, FWK::GFont& font, int& iconSize) {
  FWK::EPS_ERROR_CODE found = FWK::EPS_OK;
  auto monitor = globalParameters.GetParameterSetValue("OTHER_MONITOR", 0, &found);
  if (found != FWK::EPS_OK) return;
  auto menu = monitor->GetParameterSetValue("MENU_CONTEXTUEL", 0, &found);
  if (found != FWK::EPS_OK) return;
  const char* face = menu->GetStringValue("MENU_FONT_NAME");
  font.SetFaceName(face ? face : "Verdana");
  font.SetSize(static_cast<unsigned int>(menu->GetIntValue("MENU_FONT_SIZE")));
  iconSize = menu->GetIntValue("MENU_ICON_SIZE");
}

namespace ContextMenuIds {
namespace {
// An entry outside the block gives 0 instead of an id from beyond it: entry 3 gives first + 3,
// while -1 and kBlockSize both give 0.
int IdIn(int first, int entry) { return entry >= 0 && entry < kBlockSize ? first + entry : 0; }
// Inverse of IdIn, with -1 for an id outside the block because 0 is a valid entry.
int EntryIn(int first, int id) { return id >= first && id < first + kBlockSize ? id - first : -1; }
}  // namespace
int UserPreset(int entry) { return IdIn(kUserPresetsFirst, entry); }
int VoiWindow(int index) { return IdIn(kVoiWindowsFirst, index); }
int VoiLut(int index) { return IdIn(kVoiLutsFirst, index); }
int UserPresetEntry(int id) { return EntryIn(kUserPresetsFirst, id); }
int VoiWindowIndex(int id) { return EntryIn(kVoiWindowsFirst, id); }
int VoiLutIndex(int id) { return EntryIn(kVoiLutsFirst, id); }
}  // namespace ContextMenuIds
