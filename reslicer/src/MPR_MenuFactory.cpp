/*
 * Builds the menus of the MPR windows from lists of section names and action names. The BuildMenu
 * of a class chooses which sections stand inline and which become sub-menus, and BuildSections
 * translates the names and appends them in that order. AppendSection then recognises a section by
 * its translated title and adds its buttons. Derived classes answer the titles they change and
 * pass the others to their parent, so a title that nobody knows appends nothing and gives false.
 * Windowing alone is filled from the data and the stored presets.
 */
#include <reslicer/MPR_MenuFactory.h>

#include <corekit/nsModality.h>
#include <foundation/GParameterSet.h>
#include <viewgrid/Dsp_Dat_GrpData.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_WndManager.h>
#include <widgetkit/ZRMFC_MenuXP.h>
#include <win32/cnumbers.h>
#include <win32/textmark.h>

#include <libintl.h>

#include <cstring>
#include <memory>

namespace {

// Section names (translated when the menu is built and when a section is looked up).
const char* const kMainFunctions = N_("Main functions");
const char* const kMainDisplay = N_("Main display");
const char* const kOrientation = N_("Orientation");
// The parentheses keep this title apart from kMeasurements. Sections are found by their text, so
// if the two were equal, also after translation, both would open the entry that comes first in
// kBaseSections.
const char* const kQuickMeasurements = N_("(Measurements and Annotations)");
const char* const kAlgorithm = N_("MPR Algorithm");
const char* const kRotation = N_("Rotation");
const char* const kWindowing = N_("Windowing");
const char* const kZoom = N_("Zoom");
const char* const kMeasurements = N_("Measurements and Annotations");
const char* const kExport = N_("Export");
const char* const kDisplay = N_("Display");
const char* const kSynchronization = N_("Synchronization");
const char* const kClipping = N_("Clipping sphere and plane");
const char* const kVOI = N_("VOI");
const char* const kCurveDisplay = N_("Curve Display");

// dgettext hands back the text itself when it finds no translation, so lookup and display also
// work untranslated.
const char* Tr(const char* text) { return dgettext("KoltOXU", text); }
bool Same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
// Is `title` (translated) the section `name`?
bool Is(const char* title, const char* name) { return title && Same(title, Tr(name)); }

// Must stay above kBaseSections, which copies it during static initialisation: objects of one
// source file are built in the order of their definitions.
const std::vector<const char*> kBaseMainFunctions = {"ACTION_SCROLL",      "ACTION_ZOOM",      "ACTION_PAN",
                                                     "ACTION_ROTATION_3D", "ACTION_WINDOWING", "ACTION_NEUTRAL"};

struct Section {
  const char* name;
  std::vector<const char*> actions;
};
// The first entry with a matching title is used. Windowing is missing because its entries are
// computed in AppendWindowingSection.
const Section kBaseSections[] = {
    {kMainFunctions, kBaseMainFunctions},
    {kMainDisplay, {"ACTION_RESET"}},
    {kOrientation, {"ACTION_AXIAL_INFERIOR", "ACTION_CORONAL_ANTERIOR", "ACTION_SAGITTAL_LEFT"}},
    {kQuickMeasurements, {"ACTION_DISTANCE", "ACTION_TEXT", "ACTION_ARROW"}},
    {kAlgorithm, {"ACTION_MOY", "ACTION_MIP", "ACTION_MINIP"}},
    {kRotation, {"ACTION_ROTATION_X", "ACTION_ROTATION_Y", "ACTION_RESET_ORIENTATION"}},
    {kZoom, {"ACTION_FIT_IMAGE_TO_WINDOW"}},
    {kMeasurements,
     {"ACTION_HU_VALUE", "ACTION_ANGLE", "ACTION_RECIST_MANUAL", "ACTION_RECIST_CONTOUR", "ACTION_ERASE_MEASUREMENTS"}},
    {kExport, {"ACTION_ADD_TO_FILM_COMPOSER", "ACTION_LAUNCH_DICTATION"}},
    {kDisplay, {"ACTION_SHOW_HIDE_OVERLAY", "ACTION_SAVE_STATE", "ACTION_RESTORE_STATE"}},
};

// The sub-menus of the plain MPR menu, with extra sections placed before "Export".
std::vector<const char*> BaseSubMenus(std::vector<const char*> beforeExport = {}) {
  // With {kSynchronization} the order becomes algorithm, rotation, windowing, zoom, measurements,
  // synchronization, export, display.
  std::vector<const char*> list = {kAlgorithm, kRotation, kWindowing, kZoom, kMeasurements};
  list.insert(list.end(), beforeExport.begin(), beforeExport.end());
  list.push_back(kExport);
  list.push_back(kDisplay);
  return list;
}
const std::vector<const char*> kBaseInline = {kMainFunctions, kMainDisplay, kOrientation, kQuickMeasurements};

}  // namespace

// ---------------------------------------------------------------- the plain MPR menu

MPR_MenuFactory::~MPR_MenuFactory() = default;
Dsp_MenuFactory* MPR_MenuFactory::create() { return new MPR_MenuFactory(); }
// Tries its own name, then asks the parent class. By the same pattern an
// MPR_MenuFactoryParaxialImage also answers to "MPR_MenuFactoryPanoramic" and "MPR_MenuFactory".
bool MPR_MenuFactory::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_MenuFactory") || Dsp_MenuFactory::IsKindOf(name);
}
const char* MPR_MenuFactory::GClassName() const { return "MPR_MenuFactory"; }

// True as soon as one section was appended; sections that fail are passed over without stopping
// the rest.
bool MPR_MenuFactory::BuildSections(ZRMFC_MenuXP* menu, const std::vector<const char*>& inlineSections,
                                    const std::vector<const char*>& subMenus) {
  if (!menu) return false;
  bool any = false;
  // The call must stand to the left of ||. The other way round, the first success would
  // short-circuit the expression and the remaining sections would not be appended.
  for (const char* name : inlineSections) any = AppendSection(Tr(name), menu, true) || any;
  for (const char* name : subMenus) any = AppendSubMenu(Tr(name), menu) || any;
  return any;
}

bool MPR_MenuFactory::BuildMenu(ZRMFC_MenuXP* menu) { return BuildSections(menu, kBaseInline, BaseSubMenus()); }

// Results of the single buttons are ignored: true means that the section was recognised, not that
// each button was accepted.
bool MPR_MenuFactory::AppendButtons(ZRMFC_MenuXP* menu, const std::vector<const char*>& actions, bool separator) {
  for (const char* action : actions) AppendButton(action, menu, nullptr);
  if (separator) menu->AppendSeparator();
  return true;
}

bool MPR_MenuFactory::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  if (!title || !menu) return false;
  // Handled apart from the table because it can fail for lack of data, and then no separator may
  // follow.
  if (Is(title, kWindowing)) {
    const bool appended = AppendWindowingSection(menu);
    if (appended && separator) menu->AppendSeparator();
    return appended;
  }
  for (const Section& s : kBaseSections)
    if (Is(title, s.name)) return AppendButtons(menu, s.actions, separator);
  return false;
}

// Appends the inversion button, the automatic command and a separator, then a numbered list: entry
// 0 is the windowing that came with the data, entries from 1 on are the presets. The entry number
// is also the offset of its command from kFirstWindowingCommand.
bool MPR_MenuFactory::AppendWindowingSection(ZRMFC_MenuXP* menu) {
  Dsp_WndManager* manager = GetWndManager();
  Dsp_Dat_GrpData* data = manager ? manager->GetGrpData() : nullptr;
  // Leaves before anything is appended, so a failed section puts nothing into the menu.
  if (!menu || !data) return false;
  AppendButton("ACTION_CONTRAST_INVERSION", menu, nullptr);
  menu->AppendMenuString(MF_STRING, kAutoWindowingCommand, Tr("Auto Windownig"));
  menu->AppendSeparator();

  // The values in force, needed only to place the check mark; they stay 0 when the manager has no
  // parameters.
  int level = 0, width = 0;
  if (std::shared_ptr<Dsp_Params> params = manager->GetParams()) {
    level = params->GetWindowCentre();
    width = params->GetWindowWidth();
  }
  // The presets of the data's modality, in their stored order.
  std::shared_ptr<FWK::GParameterSet> presets;
  FWK::EPS_ERROR_CODE error = FWK::EPS_OK;
  auto all = Dsp_ParameterSet::Instance().GetParameterSetValue("WINDOWING_PRESET", 0, &error);
  if (error == FWK::EPS_OK && all) {
    presets = all->GetParameterSetValue(nsModality::GetModalityNameEx(manager->GetModality()), 0, &error);
    // A failed look-up drops the set, which makes count 0 and leaves entry 0 alone in the list.
    if (error != FWK::EPS_OK) presets.reset();
  }
  unsigned int count = presets ? presets->GetSize() : 0;
  if (count > kMaxPresets) count = kMaxPresets;  // no command beyond the framework's range

  // The bound is inclusive because entry 0 comes on top of the presets: a count of 3 gives entries
  // 0 to 3, which read the keys 0 to 2.
  for (unsigned int i = 0; i <= count; ++i) {
    std::string name;
    int entryLevel = 0, entryWidth = 0;
    bool known = false;
    if (i == 0) {
      bool inverted = false;
      // Entry 0 is listed even if the data has no windowing of its own; it then has no name and
      // cannot be checked.
      known = data->GetInitParam(&entryLevel, &entryWidth, &inverted);
      if (known) name = Tr("Default");
    } else {
      const char* key = presets->GetKey(i - 1);
      auto preset = key ? presets->GetParameterSetValue(key, 0, &error) : nullptr;
      // A preset that cannot be read leaves a gap and does not shift the others: if the second of
      // three fails, the presets listed are 1 and 3, and each number still matches its command.
      if (!preset) continue;
      known = true;
      entryLevel = preset->GetIntValue("LEVEL");
      entryWidth = preset->GetIntValue("WIDTH");
      // The name is optional; without one the entry still shows its number, level and width.
      if (auto names = preset->GetParameterSetValue("NAMES", 0, &error))
        if (const char* text = names->GetStringValue("NAME", 0, &error)) name = text;
    }
    // Entry 2 named "Bone" with level 300 and width 1500 reads "2 : Bone", a tab, then "300,1500".
    // In a Windows menu the tab starts the right-hand column.
    const std::string text = KxFormatC("%u : ", i) + name + KxFormatC("\t%d,%d", entryLevel, entryWidth);
    // Both numbers must match exactly, so a windowing adjusted by hand may leave no entry checked,
    // and two presets with equal numbers are checked together.
    const bool current = known && entryLevel == level && entryWidth == width;
    menu->AppendMenuString(MF_STRING | (current ? MF_CHECKED : 0u), kFirstWindowingCommand + i, text);
  }
  return true;
}

// ---------------------------------------------------------------- compare mode

Dsp_MenuFactory* MPR_MenuFactoryCompareMode::create() { return new MPR_MenuFactoryCompareMode(); }
bool MPR_MenuFactoryCompareMode::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_MenuFactoryCompareMode") || MPR_MenuFactory::IsKindOf(name);
}
const char* MPR_MenuFactoryCompareMode::GClassName() const { return "MPR_MenuFactoryCompareMode"; }
bool MPR_MenuFactoryCompareMode::BuildMenu(ZRMFC_MenuXP* menu) {
  // The plain menu with the synchronization sub-menu placed just before the export one.
  return BuildSections(menu, kBaseInline, BaseSubMenus({kSynchronization}));
}
bool MPR_MenuFactoryCompareMode::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  // A null menu skips the match and goes to the base class, which answers false; the overrides
  // below follow the same rule.
  if (menu && Is(title, kSynchronization))
    return AppendButtons(menu, {"ACTION_SYNCHRO_AUTO", "ACTION_SYNCHRO_MANUAL"}, separator);
  return MPR_MenuFactory::AppendSection(title, menu, separator);
}

// ---------------------------------------------------------------- curviline

Dsp_MenuFactory* MPR_MenuFactoryCurviline::create() { return new MPR_MenuFactoryCurviline(); }
bool MPR_MenuFactoryCurviline::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_MenuFactoryCurviline") || MPR_MenuFactory::IsKindOf(name);
}
const char* MPR_MenuFactoryCurviline::GClassName() const { return "MPR_MenuFactoryCurviline"; }
// Inherits the layout of the plain menu and changes just the main functions, by one more button at
// the end.
bool MPR_MenuFactoryCurviline::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  if (menu && Is(title, kMainFunctions)) {
    // A copy is extended, since the shared list also serves the other menus.
    std::vector<const char*> actions = kBaseMainFunctions;
    actions.push_back("ACTION_CURVE");
    return AppendButtons(menu, actions, separator);
  }
  return MPR_MenuFactory::AppendSection(title, menu, separator);
}

// ---------------------------------------------------------------- export image

Dsp_MenuFactory* MPR_MenuFactoryExportImage::create() { return new MPR_MenuFactoryExportImage(); }
bool MPR_MenuFactoryExportImage::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_MenuFactoryExportImage") || MPR_MenuFactory::IsKindOf(name);
}
const char* MPR_MenuFactoryExportImage::GClassName() const { return "MPR_MenuFactoryExportImage"; }
bool MPR_MenuFactoryExportImage::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  // Shorter than the plain display section: saving and restoring the state are left out.
  if (menu && Is(title, kDisplay)) return AppendButtons(menu, {"ACTION_SHOW_HIDE_OVERLAY"}, separator);
  return MPR_MenuFactory::AppendSection(title, menu, separator);
}

// ---------------------------------------------------------------- MPR with 3D

Dsp_MenuFactory* MPR_MenuFactoryMPVR3D::create() { return new MPR_MenuFactoryMPVR3D(); }
bool MPR_MenuFactoryMPVR3D::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_MenuFactoryMPVR3D") || MPR_MenuFactory::IsKindOf(name);
}
const char* MPR_MenuFactoryMPVR3D::GClassName() const { return "MPR_MenuFactoryMPVR3D"; }
bool MPR_MenuFactoryMPVR3D::BuildMenu(ZRMFC_MenuXP* menu) {
  return BuildSections(menu, kBaseInline, BaseSubMenus({kClipping, kVOI}));
}
// Neither title is in kBaseSections, so without this override the two sub-menus requested in
// BuildMenu would find no buttons.
bool MPR_MenuFactoryMPVR3D::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  if (menu && Is(title, kClipping))
    return AppendButtons(menu, {"ACTION_CLIPPING_SPHERE", "ACTION_CLIPPING_PLANE", "ACTION_CLIPPING_TO_VOI"}, separator);
  if (menu && Is(title, kVOI))
    return AppendButtons(menu,
                         {"ACTION_VOI_FREEHAND_REMOVE", "ACTION_VOI_RECTANGLE_REMOVE", "ACTION_VOI_FREEHAND_KEEP",
                          "ACTION_VOI_RECTANGLE_KEEP", "ACTION_UNDO_VOI", "ACTION_RESET_VOI", "ACTION_REMOVE_BONES"},
                         separator);
  return MPR_MenuFactory::AppendSection(title, menu, separator);
}

// ---------------------------------------------------------------- panoramic

Dsp_MenuFactory* MPR_MenuFactoryPanoramic::create() { return new MPR_MenuFactoryPanoramic(); }
bool MPR_MenuFactoryPanoramic::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_MenuFactoryPanoramic") || MPR_MenuFactory::IsKindOf(name);
}
const char* MPR_MenuFactoryPanoramic::GClassName() const { return "MPR_MenuFactoryPanoramic"; }
// Leaves out orientation, rotation, zoom and measurements, and adds a curve section that the base
// table does not know.
bool MPR_MenuFactoryPanoramic::BuildMenu(ZRMFC_MenuXP* menu) {
  return BuildSections(menu, {kMainFunctions, kMainDisplay, kCurveDisplay}, {kAlgorithm, kWindowing, kExport, kDisplay});
}
bool MPR_MenuFactoryPanoramic::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  // Replaces the base entry for the same title, so zoom, pan and 3D rotation are not offered here.
  if (menu && Is(title, kMainFunctions))
    return AppendButtons(menu, {"ACTION_SCROLL", "ACTION_WINDOWING", "ACTION_NEUTRAL"}, separator);
  if (menu && Is(title, kCurveDisplay)) return AppendButtons(menu, {"ACTION_FIT_ALL", "ACTION_FIT_TO_CURVE"}, separator);
  if (menu && Is(title, kDisplay)) return AppendButtons(menu, {"ACTION_SHOW_HIDE_OVERLAY"}, separator);
  return MPR_MenuFactory::AppendSection(title, menu, separator);
}

// ---------------------------------------------------------------- paraxial image

Dsp_MenuFactory* MPR_MenuFactoryParaxialImage::create() { return new MPR_MenuFactoryParaxialImage(); }
bool MPR_MenuFactoryParaxialImage::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_MenuFactoryParaxialImage") || MPR_MenuFactoryPanoramic::IsKindOf(name);
}
const char* MPR_MenuFactoryParaxialImage::GClassName() const { return "MPR_MenuFactoryParaxialImage"; }
// The panoramic layout plus both measurement sections, the quick one inline and the full one as a
// sub-menu.
bool MPR_MenuFactoryParaxialImage::BuildMenu(ZRMFC_MenuXP* menu) {
  return BuildSections(menu, {kMainFunctions, kMainDisplay, kCurveDisplay, kQuickMeasurements},
                       {kAlgorithm, kWindowing, kMeasurements, kExport, kDisplay});
}
// The parent also knows these two titles, with other buttons, so they must be matched before the
// call to it. The display section is not repeated here and comes from the parent in its short
// form.
bool MPR_MenuFactoryParaxialImage::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  if (menu && Is(title, kMainFunctions))
    return AppendButtons(menu, {"ACTION_SCROLL", "ACTION_ZOOM", "ACTION_WINDOWING", "ACTION_NEUTRAL"}, separator);
  if (menu && Is(title, kCurveDisplay))
    return AppendButtons(menu, {"ACTION_PARAAXIAL", "ACTION_PARACORONAL", "ACTION_PARASAGITTAL"}, separator);
  return MPR_MenuFactoryPanoramic::AppendSection(title, menu, separator);
}

// ---------------------------------------------------------------- reference image

Dsp_MenuFactory* MPR_MenuFactoryReferenceImage::create() { return new MPR_MenuFactoryReferenceImage(); }
bool MPR_MenuFactoryReferenceImage::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_MenuFactoryReferenceImage") || MPR_MenuFactory::IsKindOf(name);
}
const char* MPR_MenuFactoryReferenceImage::GClassName() const { return "MPR_MenuFactoryReferenceImage"; }
// Unlike the plain menu it offers neither the orientation nor the rotation section.
bool MPR_MenuFactoryReferenceImage::BuildMenu(ZRMFC_MenuXP* menu) {
  return BuildSections(menu, {kMainFunctions, kMainDisplay, kQuickMeasurements},
                       {kAlgorithm, kWindowing, kZoom, kMeasurements, kExport, kDisplay});
}
bool MPR_MenuFactoryReferenceImage::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  // The base list without the 3D rotation, in line with the sections left out above.
  if (menu && Is(title, kMainFunctions))
    return AppendButtons(menu, {"ACTION_SCROLL", "ACTION_ZOOM", "ACTION_PAN", "ACTION_WINDOWING", "ACTION_NEUTRAL"},
                         separator);
  // Keeps the plain reset button and adds the one for the reference lines.
  if (menu && Is(title, kMainDisplay))
    return AppendButtons(menu, {"ACTION_RESET", "ACTION_DISPLAY_REF_LINES_MPR"}, separator);
  if (menu && Is(title, kDisplay)) return AppendButtons(menu, {"ACTION_SHOW_HIDE_OVERLAY"}, separator);
  return MPR_MenuFactory::AppendSection(title, menu, separator);
}
