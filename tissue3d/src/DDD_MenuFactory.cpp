/*
 * Builds the 3D views' menu section by section. BuildMenu walks the titles from Sections(),
 * translates each and hands it to AppendSection, which asks SectionActions for the action names
 * and appends a button for those the window's applier reports as available. The variants differ
 * mainly in the list and order that Sections() returns; the VRT ones also override AppendSection,
 * because their protocol section mixes checkable preset entries with buttons. Titles travel
 * untranslated in Sections() and translated from there on, so both sides of a title comparison
 * must go through Tr.
 */
#include <tissue3d/DDD_MenuFactory.h>

#include <tissue3d/DDD_Applier.h>
#include <tissue3d/DDD_Tissue.h>
#include <tissue3d/DDD_WndManager.h>

#include <widgetkit/ZRMFC_MenuXP.h>
#include <win32/textmark.h>

#include <libintl.h>

#include <cstring>

namespace {

// These titles double as keys: Sections() returns them as they stand and SectionActions recognises
// them by their translation. They are only marked for translation here, since the lookup has to
// wait until it is needed at run time.
const char* const kMain = N_("Main display");
const char* const kFunctions = N_("Main functions");
const char* const kOrientation = N_("Orientation");
const char* const kClipping = N_("Clipping sphere and plane");
const char* const kVOI = N_("VOI");
const char* const kDisplay = N_("Display");
const char* const kSync = N_("Synchronization");
const char* const kProtocol = N_("Rendering protocol");

bool Same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// A text without a translation comes back unchanged, so the title comparisons also hold in an
// untranslated program.
const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// The presets of the rendering protocol: command offset, title, action.
struct PresetEntry {
  const char* title;
  const char* action;
};
// An entry's place in this table is its command offset, so inserting or reordering rows changes
// the command numbers that AppendSection gives out.
const PresetEntry kPresetEntries[] = {
    {N_("Bone"), DDD_Applier::kPresetBone},
    {N_("Vessels"), DDD_Applier::kPresetVessels},
    {N_("Soft tissue"), DDD_Applier::kPresetSoftTissue},
};

}  // namespace

// ---- the plain 3D menu

DDD_MenuFactory::~DDD_MenuFactory() = default;
Dsp_MenuFactory* DDD_MenuFactory::create() { return new DDD_MenuFactory(); }
bool DDD_MenuFactory::IsKindOf(const char* name) const { return Same(name, "DDD_MenuFactory") || Dsp_MenuFactory::IsKindOf(name); }
const char* DDD_MenuFactory::GClassName() const { return "DDD_MenuFactory"; }

std::vector<std::string> DDD_MenuFactory::Sections() const { return {kMain, kFunctions, kOrientation, kClipping, kVOI, kDisplay}; }

// Expects the title as displayed, not the key from Sections(). An unknown title gives an empty
// list, which AppendSection turns into a section with no entries and no separator. The protocol
// title is unknown here too, as DDD_MenuFactoryVRT handles it before this is asked.
std::vector<std::string> DDD_MenuFactory::SectionActions(const std::string& title) const {
  if (title == Tr(kMain)) return {"ACTION_3D_VOLR", "ACTION_3D_MIP", "ACTION_3D_SUM"};
  if (title == Tr(kFunctions)) return {"ACTION_ROTATION_3D", "ACTION_ZOOM", "ACTION_PAN", "ACTION_WINDOWING"};
  if (title == Tr(kOrientation))
    return {"ACTION_CORONAL_ANTERIOR", "ACTION_CORONAL_POSTERIOR", "ACTION_SAGITTAL_LEFT",
            "ACTION_SAGITTAL_RIGHT",   "ACTION_AXIAL_SUPERIOR",    "ACTION_AXIAL_INFERIOR"};
  if (title == Tr(kClipping))
    return {"ACTION_CLIPPING_SPHERE", "ACTION_CLIPPING_PLANE", "ACTION_CLIPPING_TO_VOI", "ACTION_CLIPPING_SPHERE_ZOOM"};
  if (title == Tr(kVOI))
    return {"ACTION_VOI_FREEHAND_REMOVE", "ACTION_VOI_RECTANGLE_REMOVE", "ACTION_VOI_FREEHAND_KEEP",
            "ACTION_VOI_RECTANGLE_KEEP",  "ACTION_UNDO_VOI",             "ACTION_RESET_VOI",
            "ACTION_REMOVE_BONES"};
  if (title == Tr(kDisplay))
    return {"ACTION_FIT_IMAGE_TO_WINDOW", "ACTION_CONTRAST_INVERSION", "ACTION_SHOW_HIDE_OVERLAY", "ACTION_RESET"};
  if (title == Tr(kSync)) return {"ACTION_SYNCHRO_AUTO", "ACTION_SYNCHRO_MANUAL", "ACTION_TRIVIAL_SYNCHRO", "ACTION_DESYNCHRO"};
  return {};
}

bool DDD_MenuFactory::IsAvailable(const std::string& action) const {
  Dsp_WndManager* manager = GetWndManager();
  // Without a window or an applier no action counts as available, so the menu stays empty. A true
  // result therefore also tells the caller that both pointers exist.
  if (!manager || !manager->GetApplier()) return false;
  return manager->GetApplier()->IsFunctionalityAvailable(action);
}

bool DDD_MenuFactory::BuildMenu(ZRMFC_MenuXP* menu) {
  if (!menu) return false;
  bool any = false;
  // The call stands to the left of the ||: the other way round, the first section that appended
  // something would keep all later ones from being built.
  for (const std::string& title : Sections()) any = AppendSection(Tr(title.c_str()), menu, true) || any;
  return any;
}

bool DDD_MenuFactory::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  if (!menu || !title) return false;
  // Success is measured by the growth of the menu rather than by counting calls. With 5 items
  // before and 5 after, the section counts as empty even if some of its actions were available,
  // and no separator follows.
  const UINT before = menu->GetMenuItemCount();
  for (const std::string& action : SectionActions(title))
    if (IsAvailable(action)) AppendButton(action.c_str(), menu, nullptr);
  // A button the registry does not describe appends nothing.
  const bool appended = menu->GetMenuItemCount() > before;
  // An empty section gets no separator, so two separators never meet between sections.
  if (appended && separator) menu->AppendSeparator();
  return appended;
}

// ---- variants

Dsp_MenuFactory* DDD_MenuFactoryMPVR3D::create() { return new DDD_MenuFactoryMPVR3D(); }
bool DDD_MenuFactoryMPVR3D::IsKindOf(const char* name) const { return Same(name, "DDD_MenuFactoryMPVR3D") || DDD_MenuFactory::IsKindOf(name); }
const char* DDD_MenuFactoryMPVR3D::GClassName() const { return "DDD_MenuFactoryMPVR3D"; }
// Clipping and VOI move up ahead of the main functions; the set of sections is the same as in the
// plain menu.
std::vector<std::string> DDD_MenuFactoryMPVR3D::Sections() const { return {kMain, kClipping, kVOI, kFunctions, kOrientation, kDisplay}; }

Dsp_MenuFactory* DDD_MenuFactoryCompareMode::create() { return new DDD_MenuFactoryCompareMode(); }
bool DDD_MenuFactoryCompareMode::IsKindOf(const char* name) const {
  return Same(name, "DDD_MenuFactoryCompareMode") || DDD_MenuFactory::IsKindOf(name);
}
const char* DDD_MenuFactoryCompareMode::GClassName() const { return "DDD_MenuFactoryCompareMode"; }
// Adding the synchronization title is enough, because the base SectionActions already knows its
// actions.
std::vector<std::string> DDD_MenuFactoryCompareMode::Sections() const {
  return {kMain, kSync, kFunctions, kOrientation, kClipping, kVOI, kDisplay};
}

Dsp_MenuFactory* DDD_MenuFactoryVRT::create() { return new DDD_MenuFactoryVRT(); }
bool DDD_MenuFactoryVRT::IsKindOf(const char* name) const { return Same(name, "DDD_MenuFactoryVRT") || DDD_MenuFactory::IsKindOf(name); }
const char* DDD_MenuFactoryVRT::GClassName() const { return "DDD_MenuFactoryVRT"; }
std::vector<std::string> DDD_MenuFactoryVRT::Sections() const {
  return {kMain, kProtocol, kFunctions, kOrientation, kClipping, kVOI, kDisplay};
}

// The rendering protocol: the presets as plain entries (checked when current), then the
// protocol's buttons.
bool DDD_MenuFactoryVRT::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  // Every section but the protocol goes to the base class, and so does a null title, which is
  // rejected there. The comparison uses the translated title because BuildMenu passes it that way.
  if (!title || !Same(title, Tr(kProtocol))) return DDD_MenuFactory::AppendSection(title, menu, separator);
  if (!menu) return false;
  Dsp_WndManager* manager = GetWndManager();
  const UINT before = menu->GetMenuItemCount();
  for (size_t i = 0; i < sizeof kPresetEntries / sizeof kPresetEntries[0]; ++i) {
    if (!IsAvailable(kPresetEntries[i].action)) continue;
    // The manager and its applier need no check here: IsAvailable has just returned true, which it
    // does only when both exist.
    const bool current = manager->GetApplier()->IsModeActive(kPresetEntries[i].action);
    // The command number follows the table index, not the count of entries shown. If the first
    // preset is unavailable, the second still gets kFirstPresetCommand + 1, so a command means the
    // same preset in every menu.
    menu->AppendMenuString(MF_STRING | (current ? MF_CHECKED : 0u), kFirstPresetCommand + static_cast<unsigned>(i),
                           Tr(kPresetEntries[i].title));
  }
  for (const char* action : {"ACTION_RESET_PROTOCOLE", "ACTION_LIGHT"})
    if (IsAvailable(action)) AppendButton(action, menu, nullptr);
  const bool appended = menu->GetMenuItemCount() > before;
  if (appended && separator) menu->AppendSeparator();
  return appended;
}

Dsp_MenuFactory* DDD_MenuFactoryVRTMPVR3D::create() { return new DDD_MenuFactoryVRTMPVR3D(); }
// The check climbs the class chain: this factory also answers to DDD_MenuFactoryVRT and
// DDD_MenuFactory, but not to DDD_MenuFactoryMPVR3D, whose section order it resembles.
bool DDD_MenuFactoryVRTMPVR3D::IsKindOf(const char* name) const {
  return Same(name, "DDD_MenuFactoryVRTMPVR3D") || DDD_MenuFactoryVRT::IsKindOf(name);
}
const char* DDD_MenuFactoryVRTMPVR3D::GClassName() const { return "DDD_MenuFactoryVRTMPVR3D"; }
std::vector<std::string> DDD_MenuFactoryVRTMPVR3D::Sections() const {
  return {kMain, kProtocol, kClipping, kVOI, kFunctions, kOrientation, kDisplay};
}

Dsp_MenuFactory* DDD_MenuFactoryVRTCompareMode::create() { return new DDD_MenuFactoryVRTCompareMode(); }
bool DDD_MenuFactoryVRTCompareMode::IsKindOf(const char* name) const {
  return Same(name, "DDD_MenuFactoryVRTCompareMode") || DDD_MenuFactoryVRT::IsKindOf(name);
}
const char* DDD_MenuFactoryVRTCompareMode::GClassName() const { return "DDD_MenuFactoryVRTCompareMode"; }
std::vector<std::string> DDD_MenuFactoryVRTCompareMode::Sections() const {
  return {kMain, kProtocol, kSync, kFunctions, kOrientation, kClipping, kVOI, kDisplay};
}
