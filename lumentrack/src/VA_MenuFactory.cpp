/*
 * Builds the menus of the analysis windows section by section. Four factories are registered by
 * name during static initialisation, and each one's AppendSection compares the translated title
 * with the sections it changes: it extends the base class's entries, replaces them or drops the
 * section. Other titles go to the base class. Finish closes a section with the separator the
 * caller asked for, and the return value says whether the section added something.
 */
#include <lumentrack/VA_MenuFactory.h>

#include <lumentrack/VA_MPR_GrpManager.h>

#include <viewgrid/Dsp_WndManager.h>
#include <widgetkit/ZRMFC_MenuXP.h>
#include <win32/textmark.h>

#include <libintl.h>

#include <cstring>

namespace {

// Section titles arrive translated.
bool Is(const char* title, const char* name) { return title && std::strcmp(title, dgettext("KoltOXU", name)) == 0; }

// The wizard step of the analysis the menu's window belongs to; 0 outside one.
int StepOf(Dsp_WndManager* manager) {
  // Unlike the windows' own Step, which falls back to 1, a window without an analysis gives 0 here
  // and so does not count as being in the landmark step.
  std::shared_ptr<VA_BaseParams> params = manager ? VA_CommonParamsOf(manager) : nullptr;
  return params ? params->m_step : 0;
}

// The caller's separator after a section that added something.
bool Finish(bool added, ZRMFC_MenuXP* menu, bool separator) {
  // An empty section gets no separator, which avoids two in a row. The flag is handed back
  // unchanged so that callers can return it directly.
  if (added && separator && menu) menu->AppendSeparator();
  return added;
}

// The variable exists so that its initialiser runs the registration at program start. The strings
// are the lookup keys and must match the names by which windows ask for their menu.
const bool s_registered = [] {
  Dsp_MenuFactoryFacade::Registry& registry = Dsp_MenuFactoryFacade::GetMenuFactory();
  registry.Register("VA_MPR_MENUFACTORY", &VA_MPR_MenuFactory::create);
  registry.Register("VA_SECTIONAL_MENUFACTORY", &VA_Sectional_MenuFactory::create);
  registry.Register("VA_CURVE_MENUFACTORY", &VA_Curve_MenuFactory::create);
  registry.Register("VA_DDD_MENUFACTORY", &VA_DDD_MenuFactory::create);
  return true;
}();

}  // namespace

// ---- the MPR windows ----------------------------------------------------------------

VA_MPR_MenuFactory::~VA_MPR_MenuFactory() = default;
Dsp_MenuFactory* VA_MPR_MenuFactory::create() { return new VA_MPR_MenuFactory(); }
bool VA_MPR_MenuFactory::IsKindOf(const char* name) const {
  return std::strcmp(name, "VA_MPR_MenuFactory") == 0 || MPR_MenuFactory::IsKindOf(name);
}
const char* VA_MPR_MenuFactory::GClassName() const { return "VA_MPR_MenuFactory"; }

// Step 1 offers landmark entries, with the reset shown only once a landmark exists. Other cases,
// including a window outside an analysis, get the stenosis and iliac entries.
bool VA_MPR_MenuFactory::AppendVASection(ZRMFC_MenuXP* menu) {
  Dsp_WndManager* manager = GetWndManager();
  if (StepOf(manager) == 1) {
    AppendButton("ACTION_LANDMARK", menu, nullptr);
    if (manager && manager->GetNLandmarks() > 0) AppendButton("ACTION_RESET_LANDMARK", menu, nullptr);
  } else {
    AppendButton("ACTION_ADD_STENOSIS", menu, nullptr);
    AppendButton("ACTION_SWITCH_ILIAC", menu, nullptr);
  }
  return true;
}

bool VA_MPR_MenuFactory::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  // N_ marks the text for translation and leaves it as it is; Is looks up the translation at run
  // time. A name must therefore equal the text from which the caller's title was translated.
  if (menu && Is(title, N_("Main display"))) {
    // The base class is asked for a separator to divide its entries from the vessel entries. The
    // closing one is left to Finish.
    const bool base = MPR_MenuFactory::AppendSection(title, menu, true);
    // Kept in its own variable so that the vessel entries are added even when the base class has
    // already reported success.
    const bool added = AppendVASection(menu);
    return Finish(base || added, menu, separator);
  }
  // The base class is told to add no separator, since Finish does it; passing the caller's flag on
  // would ask for two.
  return Finish(MPR_MenuFactory::AppendSection(title, menu, false), menu, separator);
}

// ---- the sectional window -----------------------------------------------------------

VA_Sectional_MenuFactory::~VA_Sectional_MenuFactory() = default;
Dsp_MenuFactory* VA_Sectional_MenuFactory::create() { return new VA_Sectional_MenuFactory(); }
bool VA_Sectional_MenuFactory::IsKindOf(const char* name) const {
  return std::strcmp(name, "VA_Sectional_MenuFactory") == 0 || MPR_MenuFactoryParaxialImage::IsKindOf(name);
}
const char* VA_Sectional_MenuFactory::GClassName() const { return "VA_Sectional_MenuFactory"; }

// The entries do not depend on the step, unlike those of the planar windows.
bool VA_Sectional_MenuFactory::AppendVASection(ZRMFC_MenuXP* menu) {
  AppendButton("ACTION_ADD_STENOSIS", menu, nullptr);
  AppendButton("ACTION_SWITCH_ILIAC", menu, nullptr);
  return true;
}

bool VA_Sectional_MenuFactory::ExtendVAMainFunctionsSection(ZRMFC_MenuXP* menu) {
  AppendButton("ACTION_CORRECT_CONTOUR", menu, nullptr);
  return true;
}

bool VA_Sectional_MenuFactory::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  if (menu && Is(title, N_("Main functions"))) {
    // No separator is requested, so the contour entry follows directly on the base entries. The
    // base result can be ignored because the extension reports an addition in any case.
    MPR_MenuFactoryParaxialImage::AppendSection(title, menu, false);
    return Finish(ExtendVAMainFunctionsSection(menu), menu, separator);
  }
  if (menu && Is(title, N_("Main display"))) {
    MPR_MenuFactoryParaxialImage::AppendSection(title, menu, true);
    return Finish(AppendVASection(menu), menu, separator);
  }
  // The section is dropped: nothing is appended, and returning false tells the caller so.
  if (Is(title, N_("Curve Display"))) return false;
  return Finish(MPR_MenuFactoryParaxialImage::AppendSection(title, menu, false), menu, separator);
}

// ---- the curve window ---------------------------------------------------------------

VA_Curve_MenuFactory::~VA_Curve_MenuFactory() = default;
Dsp_MenuFactory* VA_Curve_MenuFactory::create() { return new VA_Curve_MenuFactory(); }
bool VA_Curve_MenuFactory::IsKindOf(const char* name) const {
  return std::strcmp(name, "VA_Curve_MenuFactory") == 0 || MPR_MenuFactoryPanoramic::IsKindOf(name);
}
const char* VA_Curve_MenuFactory::GClassName() const { return "VA_Curve_MenuFactory"; }

bool VA_Curve_MenuFactory::AppendVASection(ZRMFC_MenuXP* menu) {
  AppendButton("ACTION_ADD_STENOSIS", menu, nullptr);
  AppendButton("ACTION_SWITCH_ILIAC", menu, nullptr);
  return true;
}

// With a null menu the special cases are skipped and the call goes to the base class.
bool VA_Curve_MenuFactory::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  if (menu && Is(title, N_("Main display"))) {
    MPR_MenuFactoryPanoramic::AppendSection(title, menu, true);
    return Finish(AppendVASection(menu), menu, separator);
  }
  if (menu && Is(title, N_("Curve Display"))) {
    // Replaces the base class's section, which is not called, with the rotation entry alone.
    AppendButton("ACTION_ROTATION_Y", menu, nullptr);
    return Finish(true, menu, separator);
  }
  return Finish(MPR_MenuFactoryPanoramic::AppendSection(title, menu, false), menu, separator);
}

// ---- the 3D windows -----------------------------------------------------------------

VA_DDD_MenuFactory::~VA_DDD_MenuFactory() = default;
Dsp_MenuFactory* VA_DDD_MenuFactory::create() { return new VA_DDD_MenuFactory(); }
bool VA_DDD_MenuFactory::IsKindOf(const char* name) const {
  return std::strcmp(name, "VA_DDD_MenuFactory") == 0 || DDD_MenuFactory::IsKindOf(name);
}
const char* VA_DDD_MenuFactory::GClassName() const { return "VA_DDD_MenuFactory"; }

bool VA_DDD_MenuFactory::AppendVASection(ZRMFC_MenuXP* menu) {
  AppendButton("ACTION_ADD_STENOSIS", menu, nullptr);
  AppendButton("ACTION_SWITCH_ILIAC", menu, nullptr);
  return true;
}

bool VA_DDD_MenuFactory::AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) {
  // In step 1 the base class's menu is used without vessel entries, and none of the sections below
  // is dropped or replaced.
  if (StepOf(GetWndManager()) == 1) return DDD_MenuFactory::AppendSection(title, menu, true);
  if (menu && Is(title, N_("Main display"))) {
    DDD_MenuFactory::AppendSection(title, menu, true);
    return Finish(AppendVASection(menu), menu, separator);
  }
  // Dropped once step 1 is over, and for windows outside an analysis.
  if (Is(title, N_("Clipping sphere and plane"))) return false;
  if (menu && Is(title, N_("VOI"))) {
    // The base class is not called for this section, so reset and undo are its only entries.
    AppendButton("ACTION_RESET_VOI", menu, nullptr);
    AppendButton("ACTION_UNDO_VOI", menu, nullptr);
    return Finish(true, menu, separator);
  }
  return Finish(DDD_MenuFactory::AppendSection(title, menu, false), menu, separator);
}
