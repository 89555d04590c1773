// The button descriptions of the vessel workspace's menu entries for the tests, as the
// workspace's button file gives them, and the entries of a built menu by button name.
#pragma once

#include <artpack/RC_Library.h>
#include <foundation/GParameterSet.h>
#include <tissue3d/DDD_MenuFactory.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <libintl.h>

#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vatest {

inline constexpr int kFirstButton = 52001;

// The vessel and MPR actions, described as the workspace's button file does.
const char* const kVAActions[] = {"ACTION_LANDMARK",     "ACTION_RESET_LANDMARK", "ACTION_ADD_STENOSIS",
                                  "ACTION_SWITCH_ILIAC", "ACTION_CORRECT_CONTOUR", "ACTION_ROTATION_Y",
                                  "ACTION_RESET_VOI",    "ACTION_UNDO_VOI",       "ACTION_FIT_ALL",
                                  "ACTION_FIT_TO_CURVE", "ACTION_PARAAXIAL",      "ACTION_PARACORONAL",
                                  "ACTION_PARASAGITTAL", "ACTION_SCROLL",         "ACTION_ZOOM",
                                  "ACTION_PAN",          "ACTION_WINDOWING",      "ACTION_NEUTRAL",
                                  "ACTION_ROTATION_3D",  "ACTION_RESET",          "ACTION_SHOW_HIDE_OVERLAY",
                                  "ACTION_CLIPPING_SPHERE", "ACTION_CLIPPING_PLANE", "ACTION_CLIPPING_TO_VOI"};

inline void DescribeButtons() {
  RC_Library::InitButton();
  std::set<std::string> names(std::begin(kVAActions), std::end(kVAActions));
  // Every action of the 3D menu's sections as well.
  DDD_MenuFactory ddd;
  for (const std::string& s : ddd.Sections())
    for (const std::string& a : ddd.SectionActions(dgettext("KoltOXU", s.c_str()))) names.insert(a);
  int id = kFirstButton;
  for (const std::string& name : names) {
    if (!RC_Library::Button(name.c_str()).name.empty()) continue;
    auto set = std::make_shared<FWK::GParameterSet>();
    set->AddIntValue("BUTTON_ID", id++);
    set->AddStringValue("BUTTON_NAME", name.c_str());
    // The spread of the workspace's button file: the iliac switch reaches every window.
    set->AddStringValue("BUTTON_ACTION_TYPE", name == "ACTION_SWITCH_ILIAC" ? "global" : "active");
    set->AddStringValue("BUTTON_TEXT", name.c_str());
    RC_Library::Buttons().AddParameterSetValue(name.c_str(), set);
  }
}

// The entries of a built menu by button name, "-" for a separator, sub-menus inlined
// after their title in brackets.
inline std::vector<std::string> Entries(CMenu* menu) {
  std::vector<std::string> out;
  for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
    const UINT state = menu->GetMenuState(i, MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      out.push_back("-");
    } else if (CMenu* sub = menu->GetSubMenu(static_cast<int>(i))) {
      out.push_back("[");
      for (const std::string& e : Entries(sub)) out.push_back(e);
      out.push_back("]");
    } else {
      out.push_back(RC_Library::Button(menu->GetMenuItemID(static_cast<int>(i))).name);
    }
  }
  return out;
}

}  // namespace vatest
