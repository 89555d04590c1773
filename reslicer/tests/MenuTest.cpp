// The context menus of the MPR windows, built on the real windows of the 3 + 1 layout: the
// sections of each of the eight factories in their order, the windowing section from the
// presets of the series' modality, and every entry fired through the window's command path
// reaching the window's applier under its ACTION name; one menu opened by the real mouse.
#include "CtSeriesVolume.h"
#include <testsupport/MprMenuRecording.h>
#include "WindowRig.h"

#include <reslicer/MPR_Applier.h>
#include <reslicer/MPR_CurveWndManager.h>
#include <reslicer/MPR_SectionalWndManager.h>
#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_ManagerFactory.h>
#include <reslicer/MPR_MenuFactory.h>
#include <reslicer/MPR_WndManager.h>

#include <artpack/RC_Library.h>
#include <foundation/GParameterSet.h>
#include <rastercore/TI_Multithread.h>
#include <stagechain/RPL_Pipeline.h>
#include <testsupport/SkinFixture.h>
#include <testsupport/WindowDriver.h>
#include <viewgrid/Dsp_Dat_GrpData.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_Params.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <rastercore/TI_Multithread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every ACTION the MPR menus show, described as the workspace's button file does.
const char* const kActions[] = {
    "ACTION_SCROLL", "ACTION_ZOOM", "ACTION_PAN", "ACTION_ROTATION_3D", "ACTION_WINDOWING", "ACTION_NEUTRAL",
    "ACTION_RESET", "ACTION_AXIAL_INFERIOR", "ACTION_CORONAL_ANTERIOR", "ACTION_SAGITTAL_LEFT", "ACTION_DISTANCE",
    "ACTION_TEXT", "ACTION_ARROW", "ACTION_MOY", "ACTION_MIP", "ACTION_MINIP", "ACTION_ROTATION_X",
    "ACTION_ROTATION_Y", "ACTION_RESET_ORIENTATION", "ACTION_FIT_IMAGE_TO_WINDOW", "ACTION_HU_VALUE",
    "ACTION_ANGLE", "ACTION_RECIST_MANUAL", "ACTION_RECIST_CONTOUR", "ACTION_ERASE_MEASUREMENTS",
    "ACTION_ADD_TO_FILM_COMPOSER", "ACTION_LAUNCH_DICTATION", "ACTION_SHOW_HIDE_OVERLAY", "ACTION_SAVE_STATE",
    "ACTION_RESTORE_STATE", "ACTION_CONTRAST_INVERSION", "ACTION_SYNCHRO_AUTO", "ACTION_SYNCHRO_MANUAL",
    "ACTION_CURVE", "ACTION_CLIPPING_SPHERE", "ACTION_CLIPPING_PLANE", "ACTION_CLIPPING_TO_VOI",
    "ACTION_VOI_FREEHAND_REMOVE", "ACTION_VOI_RECTANGLE_REMOVE", "ACTION_VOI_FREEHAND_KEEP",
    "ACTION_VOI_RECTANGLE_KEEP", "ACTION_UNDO_VOI", "ACTION_RESET_VOI", "ACTION_REMOVE_BONES", "ACTION_FIT_ALL",
    "ACTION_FIT_TO_CURVE", "ACTION_PARAAXIAL", "ACTION_PARACORONAL", "ACTION_PARASAGITTAL",
    "ACTION_DISPLAY_REF_LINES_MPR"};
// SetUp numbers the buttons upwards from here in the order of kActions, so ACTION_SCROLL is 50001,
// ACTION_PAN 50003 and the last of the 50 names 50050. Collect and the firing loop tell button
// entries from plain strings by this bound, so it must stay above the windowing commands that
// start at 1104.
constexpr int kFirstButton = 50001;

using mprtest::OneCtPreset;
using mprtest::Record;

// Actions of the MPR menus that other parts of the workspace carry out: the film composer
// and the dictation (the program), the clipping tools and the bone removal (the 3D views of
// the MPR + 3D layout). An MPR window's applier lets them pass; this layout has no 3D view
// (wsbridge's tests fire them in the MPR + 3D layout).
const std::vector<std::string> kAnsweredElsewhere = {"ACTION_ADD_TO_FILM_COMPOSER", "ACTION_LAUNCH_DICTATION",
                                                     "ACTION_CLIPPING_SPHERE",      "ACTION_CLIPPING_PLANE",
                                                     "ACTION_CLIPPING_TO_VOI",      "ACTION_REMOVE_BONES"};


// One entry of a built menu: its command, text and the sub-menu title it sits in ("" top).
struct Entry {
  // Zero for a separator. A sub-menu's own heading gets no Entry; its title goes to Collect's
  // separate list.
  UINT id;
  std::string text;
  std::string subMenu;
  bool checked;
};
// The text an owner-drawn entry shows (its item object's).
std::string ItemText(CMenu* menu, UINT position) {
  // The API reads the structure by cbSize and fills in what fMask names, so both are set before
  // the call. TRUE makes the lookup go by position, which also reaches separators and sub-menu
  // headings that have no command of their own.
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  if (!menu->GetMenuItemInfo(position, &info, TRUE) || !info.dwItemData) return "";
  // The item data is a bare integer that could belong to something else, so the item's own
  // IsMyData check comes before its text is read. An entry without item data has already returned
  // "".
  auto* item = reinterpret_cast<ZRMFC_MenuXPItem*>(info.dwItemData);
  return item->IsMyData() ? item->m_text : "";
}
// Walks the menu depth first and flattens it: the entries of a sub-menu follow at the place where
// the sub-menu sits, under the title of their nearest parent. Both vectors are appended to and not
// cleared, so a caller that reuses one must empty it first.
void Collect(CMenu* menu, const std::string& title, std::vector<Entry>& entries, std::vector<std::string>& subMenus) {
  for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
    const std::string text = ItemText(menu, i);
    const UINT state = menu->GetMenuState(i, MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      entries.push_back({0, "-", title, false});
    } else if (CMenu* sub = menu->GetSubMenu(static_cast<int>(i))) {
      subMenus.push_back(text);
      Collect(sub, text, entries, subMenus);
    } else {
      // A button entry by its button's name, a plain string by its text.
      const UINT id = menu->GetMenuItemID(static_cast<int>(i));
      // The button's name is what SetUp registered, so it compares directly with the ACTION names.
      // A windowing command such as 1104 lies below the bound, has no button and keeps its shown
      // text.
      const std::string name = id >= static_cast<UINT>(kFirstButton) ? RC_Library::Button(id).name : text;
      entries.push_back({id, name, title,
                         (state & MF_CHECKED) != 0});
    }
  }
}

// SetTimer takes a plain function pointer, which cannot carry captures. The test puts its lambda
// here and OnTimer forwards to it; an empty function makes a tick do nothing.
std::function<void()> g_onTimer;
void OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_onTimer) g_onTimer();
}


// Builds a fresh group of four real windows over the shared series for each test and wires a
// Record to each window's applier. A failed ASSERT in SetUp skips the test body, but TearDown
// still runs and therefore has to cope with a half-built layout.
class MprMenus : public ::testing::Test {
 protected:
  static constexpr int kWidth = 720, kHeight = 540;

  void SetUp() override {
    ASSERT_NE(mprtest::TheSeries().data, nullptr);
    RC_Library::InitButton();
    int id = kFirstButton;
    for (const char* name : kActions) {
      auto set = std::make_shared<FWK::GParameterSet>();
      // The number runs on with the loop, so reordering kActions changes the ids but not the
      // tests, which compare by name.
      set->AddIntValue("BUTTON_ID", id++);
      set->AddStringValue("BUTTON_NAME", name);
      set->AddStringValue("BUTTON_ACTION_TYPE", "active");
      set->AddStringValue("BUTTON_TEXT", name);
      RC_Library::Buttons().AddParameterSetValue(name, set);
    }
    ASSERT_TRUE(host.CreateEx(0, nullptr, "mpr menus", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr));
    root = std::make_shared<Vol_RootManager>();
    root->SetCWnd(&host);
    root->SetDataResponsibility(false);
    host.root = root.get();
    MPR_ManagerFactory factory;
    group = std::dynamic_pointer_cast<MPR_GrpManager>(factory.CreateManager("Grp"));
    root->AddManager(group);
    group->SetRelativeRect(TI_Rect(0, 0, 360, 360));
    // The four rectangles tile the group's 360 by 360 square: three windows of 120 by 120 stacked
    // in the left column, and Main with 240 by 360 on the right. The type strings are also the
    // keys that W looks up.
    const struct {
      const char* type;
      int x, y, w, h;
    } placements[] = {{"Axial", 0, 0, 120, 120},
                      {"Curve", 0, 120, 120, 120},
                      {"Sectional", 0, 240, 120, 120},
                      {"Main", 120, 0, 240, 360}};
    for (const auto& p : placements) {
      auto w = std::dynamic_pointer_cast<MPR_WndManager>(factory.CreateManager(p.type));
      std::string type = p.type;
      w->SetType(&type);
      w->SetRelativeRect(TI_Rect(p.x, p.y, p.w, p.h));
      group->AddManager(w);
      windows.push_back(w);
    }
    ASSERT_TRUE(group->InitData(mprtest::TheSeries().data));
    root->CalculateRect(TI_Rect(0, 0, kWidth, kHeight));
    root->Initialize();
    for (auto& w : windows) {
      w->DataStructUpdate();
      // The Record sits on the heap, so the address given to RecordApplier stays good while the
      // map grows. TearDown does not clear the map, so the records outlive the windows that write
      // to them.
      recorders[w.get()] = std::make_unique<Record>();
      mprtest::RecordApplier(*w, recorders[w.get()].get());
    }
    root->Draw();
    // The first pictures are finished while messages are pumped, so the tests start on windows
    // whose full picture is current. One window that lags behind keeps the wait going, up to its
    // limit.
    kxtest::PumpUntil(
        [&] {
          for (auto& w : windows)
            if (!mprtest::FullPictureUpToDate(w->GetMPRWindow())) return false;
          return true;
        },
        20000);
  }
  // Background work is stopped first, while the windows it draws for still exist. The managers go
  // next, from the windows up to the root, and the host window is destroyed after them.
  void TearDown() override {
    TI_Multithread().StopBackgroundWait(0);
    // The parameter set is a singleton that outlives the fixture. Without this, the 25 presets
    // left by the windowing test would still be there for the next one.
    Dsp_ParameterSet::Instance().ClearValue("WINDOWING_PRESET");
    // A menu factory was given its window manager through SetWndManager, so it is taken out of the
    // window before the managers are released. The window can be null when SetUp stopped early.
    for (auto& w : windows)
      if (w->GetMPRWindow()) w->GetMPRWindow()->SetActionMenuFactory(nullptr);
    windows.clear();
    group.reset();
    root.reset();
    host.DestroyWindow();
    RC_Library::InitButton();
    TI_Multithread().SetInterruptRequest(false);
  }
  // Looks a window up by the type string it was created with. An unknown type throws, which gtest
  // reports as a failure of that test, so callers need no null check.
  MPR_WndManager& W(const std::string& type) {
    for (auto& w : windows)
      if (*w->GetType() == type) return *w;
    throw std::runtime_error(type);
  }
  mprtest::RigHost host;
  std::shared_ptr<Vol_RootManager> root;
  std::shared_ptr<MPR_GrpManager> group;
  std::vector<std::shared_ptr<MPR_WndManager>> windows;
  std::map<MPR_WndManager*, std::unique_ptr<Record>> recorders;  // what each window's applier saw
};

// One expected menu. The lists are compared whole, so a missing, extra or reordered entry fails,
// and separators take part as "-".
struct MenuCase {
  Dsp_MenuFactory* (*create)();
  const char* className;
  const char* window;
  std::vector<std::string> inlineActions;  // the top level's buttons in order
  std::vector<std::string> subMenus;
  std::vector<std::string> displaySubMenu;  // the buttons of "Display"
};

// The six tools hold the indexes 0 to 5 and the first separator index 6. The closing "-" divides
// the buttons from the sub-menus, whose headings do not appear in this list.
const std::vector<std::string> kBaseInline = {
    "ACTION_SCROLL", "ACTION_ZOOM", "ACTION_PAN", "ACTION_ROTATION_3D", "ACTION_WINDOWING", "ACTION_NEUTRAL", "-",
    "ACTION_RESET", "-", "ACTION_AXIAL_INFERIOR", "ACTION_CORONAL_ANTERIOR", "ACTION_SAGITTAL_LEFT", "-",
    "ACTION_DISTANCE", "ACTION_TEXT", "ACTION_ARROW", "-"};
// The extra titles go between the five common ones and the closing pair. Subs({"Synchronization"})
// thus gives eight titles with "Synchronization" sixth, before "Export" and "Display".
std::vector<std::string> Subs(std::vector<std::string> extra = {}) {
  std::vector<std::string> s = {"MPR Algorithm", "Rotation", "Windowing", "Zoom", "Measurements and Annotations"};
  s.insert(s.end(), extra.begin(), extra.end());
  s.push_back("Export");
  s.push_back("Display");
  return s;
}
const std::vector<std::string> kFullDisplay = {"ACTION_SHOW_HIDE_OVERLAY", "ACTION_SAVE_STATE", "ACTION_RESTORE_STATE"};
const std::vector<std::string> kOverlayOnly = {"ACTION_SHOW_HIDE_OVERLAY"};

// Works on its own copy, so the shared constant stays as it is. The position may not exceed the
// size of the list; With(kBaseInline, 6, {"ACTION_CURVE"}) puts the curve tool after
// ACTION_NEUTRAL and before the separator.
std::vector<std::string> With(std::vector<std::string> base, size_t at, std::vector<std::string> more) {
  base.insert(base.begin() + static_cast<long>(at), more.begin(), more.end());
  return base;
}

}  // namespace

TEST_F(MprMenus, EachFactoryBuildsItsSectionsAndEveryEntryReachesTheWindowsApplier) {
  // The presets must be in place before a menu is built, since the windowing section is filled
  // from them at that moment.
  OneCtPreset();
  const MenuCase cases[] = {
      {&MPR_MenuFactory::create, "MPR_MenuFactory", "Main", kBaseInline, Subs(), kFullDisplay},
      {&MPR_MenuFactoryCompareMode::create, "MPR_MenuFactoryCompareMode", "Main", kBaseInline, Subs({"Synchronization"}),
       kFullDisplay},
      {&MPR_MenuFactoryCurviline::create, "MPR_MenuFactoryCurviline", "Main", With(kBaseInline, 6, {"ACTION_CURVE"}),
       Subs(), kFullDisplay},
      {&MPR_MenuFactoryExportImage::create, "MPR_MenuFactoryExportImage", "Main", kBaseInline, Subs(), kOverlayOnly},
      {&MPR_MenuFactoryMPVR3D::create, "MPR_MenuFactoryMPVR3D", "Main", kBaseInline,
       Subs({"Clipping sphere and plane", "VOI"}), kFullDisplay},
      {&MPR_MenuFactoryPanoramic::create, "MPR_MenuFactoryPanoramic", "Curve",
       {"ACTION_SCROLL", "ACTION_WINDOWING", "ACTION_NEUTRAL", "-", "ACTION_RESET", "-", "ACTION_FIT_ALL",
        "ACTION_FIT_TO_CURVE", "-"},
       {"MPR Algorithm", "Windowing", "Export", "Display"}, kOverlayOnly},
      {&MPR_MenuFactoryParaxialImage::create, "MPR_MenuFactoryParaxialImage", "Sectional",
       {"ACTION_SCROLL", "ACTION_ZOOM", "ACTION_WINDOWING", "ACTION_NEUTRAL", "-", "ACTION_RESET", "-",
        "ACTION_PARAAXIAL", "ACTION_PARACORONAL", "ACTION_PARASAGITTAL", "-", "ACTION_DISTANCE", "ACTION_TEXT",
        "ACTION_ARROW", "-"},
       {"MPR Algorithm", "Windowing", "Measurements and Annotations", "Export", "Display"}, kOverlayOnly},
      {&MPR_MenuFactoryReferenceImage::create, "MPR_MenuFactoryReferenceImage", "Axial",
       {"ACTION_SCROLL", "ACTION_ZOOM", "ACTION_PAN", "ACTION_WINDOWING", "ACTION_NEUTRAL", "-", "ACTION_RESET",
        "ACTION_DISPLAY_REF_LINES_MPR", "-", "ACTION_DISTANCE", "ACTION_TEXT", "ACTION_ARROW", "-"},
       {"MPR Algorithm", "Windowing", "Zoom", "Measurements and Annotations", "Export", "Display"}, kOverlayOnly},
  };
  // Five of the eight cases share the Main window, so each installs its factory in place of the
  // one before.
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.className);
    MPR_WndManager& w = W(c.window);
    MPR_Window* window = w.GetMPRWindow();
    ASSERT_NE(window, nullptr);
    Dsp_MenuFactory* factory = c.create();
    EXPECT_STREQ(factory->GClassName(), c.className);
    EXPECT_TRUE(factory->IsKindOf("MPR_MenuFactory"));
    EXPECT_TRUE(factory->IsKindOf("Dsp_MenuFactory"));
    // The manager has to be known before BuildMenu: without one the windowing section is left out,
    // and the list of sub-menus would not match.
    factory->SetWndManager(&w);
    window->SetActionMenuFactory(factory);  // the window owns it

    ZRMFC_MenuXP menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(factory->BuildMenu(&menu));
    std::vector<Entry> entries;
    std::vector<std::string> subMenus;
    Collect(&menu, "", entries, subMenus);
    EXPECT_EQ(subMenus, c.subMenus);
    std::vector<std::string> top, display;
    for (const Entry& e : entries) {
      if (e.subMenu.empty()) top.push_back(e.text);
      if (e.subMenu == "Display") display.push_back(e.text);
    }
    EXPECT_EQ(top, c.inlineActions);
    EXPECT_EQ(display, c.displaySubMenu);

    // Every button entry, fired as the menu fires it, reaches the window's applier, which
    // carries it out unless another part of the workspace does.
    Record& recorder = *recorders[&w];
    int buttons = 0;
    for (const Entry& e : entries) {
      // Lets through the ids 50001 to 50050. Separators with id 0 and the windowing commands,
      // which have no ACTION name to compare, are passed over.
      if (e.id < static_cast<UINT>(kFirstButton) || e.id >= static_cast<UINT>(kFirstButton) + std::size(kActions))
        continue;
      ++buttons;
      w.SetWindowActive();
      // Emptied before each command so that the comparison below demands exactly one action: a
      // command that arrives twice or under another name fails. SendMessage returns after the
      // window has handled the command, so the record can be read at once.
      recorder.applied.clear();
      recorder.refused.clear();
      ::SendMessageA(window->GetSafeHwnd(), WM_COMMAND, e.id, 0);
      EXPECT_EQ(recorder.applied, std::vector<std::string>{e.text}) << e.subMenu;
      if (std::find(kAnsweredElsewhere.begin(), kAnsweredElsewhere.end(), e.text) == kAnsweredElsewhere.end()) {
        EXPECT_TRUE(recorder.refused.empty()) << e.text;
      }
    }
    // Guards against an empty pass: if the ids no longer matched the button range, the loop above
    // would fire nothing and report no error.
    EXPECT_GT(buttons, 10);
  }
  // Unknown sections add nothing.
  MPR_MenuFactoryReferenceImage reference;
  ZRMFC_MenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // The compare mode's section is unknown to this factory. The closing separator is asked for
  // here, and the count of zero below shows that a refused section does not leave one behind.
  EXPECT_FALSE(reference.AppendSection("Synchronization", &menu, true));
  EXPECT_FALSE(reference.AppendSection("", &menu, true));
  EXPECT_EQ(menu.GetMenuItemCount(), 0u);
}

TEST_F(MprMenus, TheWindowingSectionListsTheDefaultAndThePresetsAndItsCommandsWindowTheView) {
  OneCtPreset();
  MPR_WndManager& main = W("Main");
  // Stays on the stack and is not installed in the window, because the window would take ownership
  // of it.
  MPR_MenuFactory factory;
  ZRMFC_MenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // Without window manager: no section.
  EXPECT_FALSE(factory.AppendSection("Windowing", &menu, true));
  EXPECT_EQ(menu.GetMenuItemCount(), 0u);

  factory.SetWndManager(&main);
  int level = 0, width = 0;
  bool inverted = false;
  // The view is set to the series' own level and width so that the default entry matches it and
  // carries the check mark.
  ASSERT_TRUE(main.GetGrpData()->GetInitParam(&level, &width, &inverted));
  main.SetWindowing(level, width, false);
  ASSERT_TRUE(factory.AppendSection("Windowing", &menu, false));
  std::vector<Entry> entries;
  std::vector<std::string> subs;
  Collect(&menu, "", entries, subs);
  // Contrast inversion, the automatic windowing, a separator, the default and the one preset. No
  // closing separator was asked for.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].text, "ACTION_CONTRAST_INVERSION");
  EXPECT_EQ(entries[1].id, MPR_MenuFactory::kAutoWindowingCommand);
  EXPECT_EQ(entries[1].text, "Auto Windownig");
  EXPECT_EQ(entries[2].text, "-");
  // The commands count up from 1104 for the default, and the label carries the same index: entry 1
  // is command 1105.
  EXPECT_EQ(entries[3].id, 1104u);
  EXPECT_EQ(entries[3].text, "0 : Default\t" + std::to_string(level) + "," + std::to_string(width));
  EXPECT_TRUE(entries[3].checked);  // the series' own windowing is shown
  EXPECT_EQ(entries[4].id, 1105u);
  EXPECT_EQ(entries[4].text, "1 : Lung\t-600,1500");
  EXPECT_FALSE(entries[4].checked);

  // The preset's command windows the view; the menu then checks the preset.
  MPR_Window* window = main.GetMPRWindow();
  ::SendMessageA(window->GetSafeHwnd(), WM_COMMAND, 1105, 0);
  EXPECT_EQ(main.GetParams()->GetWindowCentre(), -600);
  EXPECT_EQ(main.GetParams()->GetWindowWidth(), 1500);
  // The check marks are set while the section is built, from the windowing the view has then, so a
  // new menu is needed to see the change.
  ZRMFC_MenuXP again;
  ASSERT_TRUE(again.CreatePopupMenu());
  ASSERT_TRUE(factory.AppendSection("Windowing", &again, true));
  entries.clear();
  Collect(&again, "", entries, subs);
  ASSERT_EQ(entries.size(), 6u);  // with the separator asked for
  EXPECT_FALSE(entries[3].checked);
  EXPECT_TRUE(entries[4].checked);
  EXPECT_EQ(entries[5].text, "-");
  // The default's command brings the series' windowing back.
  ::SendMessageA(window->GetSafeHwnd(), WM_COMMAND, 1104, 0);
  EXPECT_EQ(main.GetParams()->GetWindowCentre(), level);
  EXPECT_EQ(main.GetParams()->GetWindowWidth(), width);

  // More presets than commands: the list stops at the last command before the automatic one.
  auto many = std::make_shared<FWK::GParameterSet>();
  auto ct = std::make_shared<FWK::GParameterSet>();
  // The keys p100 to p124 are all different, so the set really holds 25 presets and none replaces
  // another.
  for (int i = 0; i < 25; ++i) {
    auto preset = std::make_shared<FWK::GParameterSet>();
    preset->AddIntValue("LEVEL", i);
    preset->AddIntValue("WIDTH", 100 + i);
    ct->AddParameterSetValue(std::string(1, 'p').append(std::to_string(100 + i)), preset);
  }
  many->AddParameterSetValue("CT", ct);
  // Removes the single-preset set from the start of the test before the larger one is added under
  // the same name.
  Dsp_ParameterSet::Instance().ClearValue("WINDOWING_PRESET");
  Dsp_ParameterSet::Instance().AddParameterSetValue("WINDOWING_PRESET", many);
  ZRMFC_MenuXP full;
  ASSERT_TRUE(full.CreatePopupMenu());
  ASSERT_TRUE(factory.AppendSection("Windowing", &full, false));
  entries.clear();
  Collect(&full, "", entries, subs);
  // Three entries before the default, the default itself, then the presets up to the limit. The
  // last command, 1122, is 1104 + 18, so 18 of the 25 presets are listed.
  ASSERT_EQ(entries.size(), 3u + 1u + MPR_MenuFactory::kMaxPresets);
  EXPECT_EQ(entries.back().id, 1122u);
}

TEST_F(MprMenus, AMiddleClickOpensTheMenuAndAClickOnItsFirstEntryCarriesItOut) {
  MPR_WndManager& main = W("Main");
  MPR_Window* window = main.GetMPRWindow();
  // Created on the heap because the window takes it over. The cast down holds because create makes
  // an MPR_MenuFactory.
  auto* factory = static_cast<MPR_MenuFactory*>(MPR_MenuFactory::create());
  factory->SetWndManager(&main);
  window->SetActionMenuFactory(factory);
  Record& recorder = *recorders[&main];
  recorder.applied.clear();

  kxtest::SetDarkScheme();
  bool shown = false;
  // Runs from the timer while the menu is open. It captures locals by reference, so it must be
  // removed from the global before the test returns.
  g_onTimer = [&] {
    // "#32768" is the window class Windows gives to popup menus. Ticks before the menu appears
    // find nothing and return.
    HWND popup = ::FindWindowA("#32768", nullptr);
    if (!popup || shown) return;
    // The timer keeps ticking, so the flag makes sure the click is posted once.
    shown = true;
    kxtest::SaveWindowPng(popup, KX_TEST_OUTPUT_DIR, "reslicer_menu_mpr");
    // A click on the first entry (the scroll tool), as the mouse queues it for the menu.
    const LPARAM at = MAKELPARAM(40, 10);
    // Posted and not sent, because an open menu takes its mouse input from the message queue. The
    // messages are handled after this callback has returned to the menu's loop.
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
      ::PostMessageA(popup, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, at);
  };
  // Started before the click, since an open menu runs its own message loop and holds up the code
  // that opened it. That loop still dispatches timer messages, which is how the callback gets its
  // turn.
  const UINT_PTR timer = ::SetTimer(host.GetSafeHwnd(), 77, 50, &OnTimer);
  const TI_Rect r = main.GetRect();
  // Away from the lines through the reference point.
  kxtest::Click(window->GetSafeHwnd(), POINT{r.width / 5, r.height / 5}, Qt::MiddleButton);
  // Covers a menu that opens after the click has returned. If the callback has already run, the
  // condition holds at once.
  kxtest::PumpUntil([&] { return shown; }, 3000);
  ::KillTimer(host.GetSafeHwnd(), timer);
  g_onTimer = nullptr;
  EXPECT_TRUE(shown);
  // One recorded action shows that the posted click chose the first entry and that the command
  // took the same path as in the test that fires commands directly.
  EXPECT_EQ(recorder.applied, std::vector<std::string>{"ACTION_SCROLL"});
  EXPECT_TRUE(recorder.refused.empty());
  EXPECT_TRUE(main.GetApplier()->IsModeActive("ACTION_SCROLL"));
}
