// Font and icon sizes of the context menus per monitor kind, published in the
// process-wide parameter set, and the command-id ranges of the menus' generated entries.
#pragma once

#include <foundation/GFont.h>
#include <foundation/GParameterSet.h>

#include <string>

// Reads the menu font and icon sizes of a monitor kind ("MAIN_MONITOR" the control
// screen, any other name the diagnostic monitors).
bool DbGetMenuSizes(const std::string& monitor, int& iconSize, int& fontSize);
// Fills "MAIN_MONITOR" and "OTHER_MONITOR" of the parameter set with their
// "MENU_CONTEXTUEL" set ("MENU_FONT_NAME", "MENU_FONT_SIZE", "MENU_ICON_SIZE").
void LoadContextMenuParameters(FWK::GParameterSet& globalParameters);
// The font and icon size every context menu takes (those of the diagnostic monitors).
void GetContextMenuParameters(const FWK::GParameterSet& globalParameters, FWK::GFont& font, int& iconSize);
// Gives a menu its font and icon size; any menu class with SetMenuFont and SetIconSize.
template <class Menu>
void ApplyContextMenuParameters(const FWK::GParameterSet& globalParameters, Menu& menu) {
  FWK::GFont font;
  int iconSize = 42;
  GetContextMenuParameters(globalParameters, font, iconSize);
  menu.SetMenuFont(font);
  menu.SetIconSize(iconSize);
}

// Command ids of the generated entries of the image context menu, one disjoint block of
// 20 per list: the user windowing presets (entry 0 the image's own window), the DICOM VOI
// windows and the DICOM VOI LUTs. An entry beyond its block gets no id (0) and is not listed.
namespace ContextMenuIds {
constexpr int kBlockSize = 20;
constexpr int kUserPresetsFirst = 30000;
constexpr int kVoiWindowsFirst = kUserPresetsFirst + kBlockSize;
constexpr int kVoiLutsFirst = kVoiWindowsFirst + kBlockSize;
int UserPreset(int entry);
int VoiWindow(int index);
int VoiLut(int index);
// The entry of a command id in each list, or -1 when the id is not in that list.
int UserPresetEntry(int id);
int VoiWindowIndex(int id);
int VoiLutIndex(int id);
}  // namespace ContextMenuIds
