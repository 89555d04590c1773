// The context menus of the MPR windows in the running workspace: in every MPR layout of the
// built-in layout file (one, two and four series), every kind of window gets the menu the
// registry chooses for it, and every entry of that menu, fired as the menu fires it (its
// command to the window), reaches its action: a tool, algorithm or display button the
// window's applier carries out, the overlay switch every window's elements, the film
// composer's snapshot and the dictation the caller, the windowing presets and the automatic
// windowing the window's windowing, the clipping tools and the bone removal the layout's 3D
// views.
#include <wsbridge/Ext_Interface.h>
#include <wsbridge/Ext_Messages.h>
#include <wsbridge/Ext_OXU_View.h>

#include "WorkspaceSite.h"

// The recording applier and the preset the MPR library's own menu tests use.
#include <testsupport/MprMenuRecording.h>

#include <advworkspace/OXU_Frame.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <advworkspace/OXU_LayoutXmlParser.h>
#include <advworkspace/OXU_ManagerTreeFactory.h>
#include <artpack/RC_Library.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Spline.h>
#include <foundation/GParameterSet.h>
#include <reslicer/MPR_Applier.h>
#include <reslicer/MPR_CurveWndManager.h>
#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_Params.h>
#include <reslicer/MPR_SectionalWndManager.h>
#include <reslicer/MPR_Window.h>
#include <reslicer/MPR_WndManager.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <viewgrid/Dsp_Dat_GrpData.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_Interaction.h>
#include <viewgrid/Dsp_InteractionSpread.h>
#include <viewgrid/Dsp_MenuFactory.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_RootManager.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <testsupport/XmlDocs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using mprtest::Record;

// The MPR windows of a layout, in the tree's order.
void MprWindows(Dsp_Manager* manager, std::vector<MPR_WndManager*>& windows) {
  if (auto* w = dynamic_cast<MPR_WndManager*>(manager)) {
    if (w->GetMPRWindow()) windows.push_back(w);
    return;
  }
  if (auto* group = dynamic_cast<Dsp_GrpManager*>(manager))
    for (int i = 0; i < group->GetNSubManagers(); ++i) MprWindows(group->GetSubManager(i).get(), windows);
}

// One entry of a built menu: its command, what it shows and its state.
struct Entry {
  UINT id;
  std::string text;
  UINT state;
};
void Entries(CMenu* menu, std::vector<Entry>& entries) {
  for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
    const UINT state = menu->GetMenuState(i, MF_BYPOSITION);
    if (state & MF_SEPARATOR) continue;
    if (CMenu* sub = menu->GetSubMenu(static_cast<int>(i))) {
      Entries(sub, entries);
      continue;
    }
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    std::string text;
    if (menu->GetMenuItemInfo(i, &info, TRUE) && info.dwItemData) {
      auto* item = reinterpret_cast<ZRMFC_MenuXPItem*>(info.dwItemData);
      if (item->IsMyData()) text = item->m_text;
    }
    entries.push_back({menu->GetMenuItemID(static_cast<int>(i)), text, state});
  }
}

// The windowing menu's commands (the display framework's), the default, the presets and
// the automatic windowing.
constexpr UINT kDefaultWindowing = 1104, kLastPreset = 1122, kAutoWindowing = 1123;

void Dictation(bool on) {
  FWK::GParameterSet& all = Dsp_ParameterSet::Instance();
  all.ClearValue("APPLICATION_OPTIONS");
  if (!on) return;
  auto options = std::make_shared<FWK::GParameterSet>();
  options->AddBoolValue("EnableDictation", true);
  all.AddParameterSetValue("APPLICATION_OPTIONS", options);
}

// The built-in layout file, the MPR export allowed, and patients of one, two or four series.
class MprLayoutMenus : public wstest::Workspace {
 protected:
  void SetUp() override {
    wstest::Workspace::SetUp();
    site.Write("config/OxuLayouts.xml", kxtest::TempDir::Read(OXU_BuiltInLayouts().File()));
    mprtest::OneCtPreset();
    Dictation(true);
  }
  void TearDown() override {
    if (entry) entry->Close();
    Dictation(false);
    Dsp_ParameterSet::Instance().ClearValue("WINDOWING_PRESET");
    wstest::Workspace::TearDown();
  }
  // The workspace on a patient whose study holds the series, the MPR export enabled.
  bool OpenSeries(std::vector<std::unique_ptr<wstest::ViewerSeries>>& series) {
    auto* patient = new Dat_PatientData(nullptr);
    auto* study = new Dat_StudyData(patient);
    patient->AddData(study);
    for (auto& s : series) {
      auto* node = new Dat_SeriesData(study);
      study->AddData(node);
      for (auto& image : s->images) node->AddData(new wstest::ViewerSeries::CountedImage(image.get(), node));
    }
    entry = std::make_unique<Ext_Interface>();
    caller.entry = &entry;
    if (!entry->CreateFrame(DM_MAIN_MONITOR, site.File("Languages/LangEN.xml"), true)) {
      patient->Release();
      return false;
    }
    const bool shown = entry->Show(patient);
    if (entry) entry->SetCallerWindow(caller.GetSafeHwnd());
    return shown;
  }
  // Whether the 3D views of the layout have the mode on (the global buttons' spread).
  bool ThreeDActive(const std::string& action) {
    Dsp_QueryModeInfo query(action);
    std::unique_ptr<Dsp_InteractionSpread> spread(Dsp_InteractionSpreadFactory::CreateNew(&query, "global"));
    View()->GetRootManager()->Accept(*spread);
    return query.GetIsActive();
  }
  int Received(UINT message) const {
    return static_cast<int>(std::count(caller.received.begin(), caller.received.end(), message));
  }

  // The group's curve, unless it has one, drawn by the mouse in the layout's main window
  // (the curve tool, four clicks across the middle and a double click on the last).
  static void DrawCurve(MPR_WndManager& w, const std::vector<MPR_WndManager*>& windows) {
    MPR_GrpManager* group = w.GetMPRGroup();
    ASSERT_NE(group, nullptr);
    TI_Spline* curve = group->GetMPRParams()->GetDrawnCurve();
    if (curve && curve->GetNVertices() >= 2) return;
    MPR_WndManager* main = nullptr;
    for (MPR_WndManager* m : windows)
      if (m->GetType() && *m->GetType() == "Main") main = m;
    ASSERT_NE(main, nullptr) << "no main window to draw the curve in";
    main->GetWindow()->GetBackground().StopBackgroundWait(0);
    main->SetWindowActive();
    ASSERT_TRUE(main->GetApplier()->ApplyFunctionality("ACTION_CURVE"));
    HWND hwnd = main->GetMPRWindow()->GetSafeHwnd();
    RECT r{};
    ::GetClientRect(hwnd, &r);
    const int cx = r.right / 2, cy = r.bottom / 2, d = r.right / 8;
    const POINT points[] = {{cx - 3 * d, cy + 4}, {cx - d, cy - 6}, {cx + d, cy + 5}, {cx + 3 * d, cy - 3}};
    for (const POINT& p : points) {
      kxtest::MouseMove(hwnd, p);
      kxtest::Click(hwnd, p);
      kxtest::PumpMessages();
    }
    kxtest::DoubleClick(hwnd, points[3]);
    kxtest::PumpUntil([] { return false; }, 1500);
    curve = group->GetMPRParams()->GetDrawnCurve();
    ASSERT_TRUE(curve && curve->GetNVertices() >= 4)
        << "the clicks drew no curve (" << (curve ? curve->GetNVertices() : -1) << " points)";
    main->GetApplier()->ApplyFunctionality("ACTION_NEUTRAL");
  }

  // Every entry of every MPR window's menu of the layout, fired; what did not reach its
  // action is a failure. Answers the number of entries fired.
  int FireEveryEntry(const std::string& layout) {
    SCOPED_TRACE(layout);
    const std::shared_ptr<Dsp_RootManager> root = View()->GetRootManager();
    std::vector<MPR_WndManager*> windows;
    MprWindows(root.get(), windows);
    EXPECT_FALSE(windows.empty()) << "no MPR window";
    int fired = 0;
    std::set<std::string> menus, types;
    for (MPR_WndManager* w : windows) {
      const std::string type = w->GetType() ? *w->GetType() : std::string("?");
      SCOPED_TRACE(type);
      // The groups of a compare layout repeat the first group's windows on other series:
      // each kind of window once.
      if (!types.insert(type).second) continue;
      MPR_Window* window = w->GetMPRWindow();
      Dsp_MenuFactory* factory = window->GetActionMenuFactory();
      EXPECT_NE(factory, nullptr) << "no context menu";
      if (!factory) continue;
      menus.insert(factory->GClassName());
      // A recording applier of the window's kind takes the tree's slot.
      Record record;
      const std::shared_ptr<Dsp_Applier> own = w->GetApplier();
      mprtest::RecordApplier(*w, &record);
      w->SetWindowActive();
      ZRMFC_MenuXP menu;
      EXPECT_TRUE(menu.CreatePopupMenu());
      EXPECT_TRUE(factory->BuildMenu(&menu));
      std::vector<Entry> entries;
      Entries(&menu, entries);
      EXPECT_GT(entries.size(), 10u);
      for (const Entry& e : entries) {
        const std::string name = RC_Library::Button(static_cast<int>(e.id)).name;
        SCOPED_TRACE(name.empty() ? e.text : name);
        EXPECT_EQ(e.state & MF_GRAYED, 0u) << "a greyed entry";
        ++fired;
        record.applied.clear();
        record.refused.clear();
        const int films = Received(UM_WS_ADD_FILE), dictations = Received(UM_WS_LAUNCH_DICTATION);
        const std::shared_ptr<Dsp_Params> params = w->GetParams();
        const bool sphere = ThreeDActive("ACTION_CLIPPING_SPHERE"), plane = ThreeDActive("ACTION_CLIPPING_PLANE");
        const int layers = window->GetDisplayedLayers();
        if (e.id == kAutoWindowing) {
          // The panorama and the section show the volume only along a curve (the main
          // plane's turns and resets fired before empty it).
          if (dynamic_cast<MPR_CurveWndManager*>(w) || dynamic_cast<MPR_SectionalWndManager*>(w))
            DrawCurve(*w, windows);
          w->SetWindowing(-600, 1500, false);  // a preset's, away from the image's
        }
        w->SetWindowActive();
        ::SendMessageA(window->GetSafeHwnd(), WM_COMMAND, e.id, 0);
        kxtest::PumpMessages();

        if (e.id >= kDefaultWindowing && e.id <= kLastPreset) {
          int level = 0, width = 0;
          bool inverted = false;
          if (e.id == kDefaultWindowing) {
            EXPECT_TRUE(w->GetGrpData() && w->GetGrpData()->GetInitParam(&level, &width, &inverted));
          } else {
            level = -600;  // the one preset
            width = 1500;
          }
          EXPECT_TRUE(params && params->GetWindowCentre() == level && params->GetWindowWidth() == width)
              << "the window is not windowed " << level << " / " << width;
        } else if (e.id == kAutoWindowing) {
          EXPECT_TRUE(params && !(params->GetWindowCentre() == -600 && params->GetWindowWidth() == 1500))
              << "the automatic windowing left the window as it was";
        } else if (name == "ACTION_ADD_TO_FILM_COMPOSER") {
          EXPECT_EQ(Received(UM_WS_ADD_FILE), films + 1) << "no snapshot reached the film composer";
          EXPECT_EQ(caller.fileBytes.size() > 132 ? caller.fileBytes.substr(128, 4) : "", "DICM");
        } else if (name == "ACTION_LAUNCH_DICTATION") {
          EXPECT_EQ(Received(UM_WS_LAUNCH_DICTATION), dictations + 1) << "the dictation did not start";
        } else if (name == "ACTION_SHOW_HIDE_OVERLAY") {
          // Every window's elements: the default layers, without the texts, none, and
          // back; the test goes round to the default (hidden elements take no drawing).
          EXPECT_NE(window->GetDisplayedLayers(), layers) << "the overlay did not change";
          for (int k = 0; k < 2; ++k) {
            ::SendMessageA(window->GetSafeHwnd(), WM_COMMAND, e.id, 0);
            kxtest::PumpMessages();
          }
          EXPECT_EQ(window->GetDisplayedLayers(), layers) << "three times is not round";
        } else if (name == "ACTION_CLIPPING_SPHERE") {
          EXPECT_NE(ThreeDActive(name), sphere) << "the 3D views' clipping sphere did not turn";
        } else if (name == "ACTION_CLIPPING_PLANE") {
          EXPECT_NE(ThreeDActive(name), plane) << "the 3D views' clipping plane did not turn";
        } else if (!name.empty()) {
          // The window's own applier carries it out (the clipping to the volume of interest
          // and the bone removal by handing them to a 3D view of the layout).
          EXPECT_EQ(record.applied, std::vector<std::string>{name}) << "the window's applier was not reached";
          EXPECT_TRUE(record.refused.empty()) << "the window's applier did not carry it out";
        } else {
          ADD_FAILURE() << "an entry of command " << e.id << " that leads nowhere known";
        }
      }
      mprtest::ApplierSlot::Set(*w, own);
    }
    std::string names;
    for (const std::string& m : menus) names += m + " ";
    std::printf("%s: %d MPR windows of %d kinds, menus %s, %d entries fired\n", layout.c_str(),
                static_cast<int>(windows.size()), static_cast<int>(types.size()), names.c_str(), fired);
    return fired;
  }
};

// One MPR layout of the built-in layout file, opened on its number of series by its command.
struct MenuLayout {
  int series;
  UINT command;  // the workspace's layout command
};

void PrintTo(const MenuLayout& l, std::ostream* os) { *os << l.series << " series, command " << l.command; }

// Each layout a test of its own (about 130 entries each, every one drawn: a run of all of
// them together outlasts a loaded machine's time limit).
class MprLayoutMenusOf : public MprLayoutMenus, public ::testing::WithParamInterface<MenuLayout> {};

TEST_P(MprLayoutMenusOf, EveryEntryOfEveryMPRWindowsMenuReachesItsAction) {
  if (!OXU_ManagerTreeFactory::HasProject("MPR")) GTEST_SKIP() << "no MPR library in this build";
  const MenuLayout& p = GetParam();
  std::vector<std::unique_ptr<wstest::ViewerSeries>> series;
  for (int s = 0; s < p.series; ++s) series.push_back(std::make_unique<wstest::ViewerSeries>(24, 64));
  ASSERT_TRUE(OpenSeries(series)) << (View() ? View()->GetLayoutError() : std::string("no view"));
  const std::string layout = Ext_OXU_View::LayoutOfCommand(p.command);
  entry->getWnd()->SendMessage(WM_COMMAND, p.command, 0);
  ASSERT_EQ(View()->GetLayoutName(), layout);
  kxtest::PumpUntil([] { return false; }, 300);
  EXPECT_GT(FireEveryEntry(layout), 0);
  entry->Close();
  kxtest::PumpMessages();
  entry.reset();
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// A layout change carries the MPR windows' parameters over: the main window zoomed to 2.5
// and windowed to 60/350 in "3 + 1" keeps both in "2 x 2" and back, the reference windows
// their own zoom.
TEST_F(MprLayoutMenus, ALayoutChangeKeepsTheMPRWindowsZoomAndWindowing) {
  if (!OXU_ManagerTreeFactory::HasProject("MPR")) GTEST_SKIP() << "no MPR library in this build";
  std::vector<std::unique_ptr<wstest::ViewerSeries>> series;
  series.push_back(std::make_unique<wstest::ViewerSeries>(24, 64));
  ASSERT_TRUE(OpenSeries(series)) << (View() ? View()->GetLayoutError() : std::string("no view"));
  // The initial update toggled the toolbar's visibility twice: it is shown, as before.
  auto* frame = dynamic_cast<OXU_Frame*>(entry->getWnd());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsToolbarVisible());
  ASSERT_NE(frame->GetToolbar(), nullptr);
  EXPECT_TRUE(frame->GetToolbar()->IsWindowVisible());
  entry->getWnd()->SendMessage(WM_COMMAND, 32774, 0);
  ASSERT_EQ(View()->GetLayoutName(), "MPR3+1_Landscape_Root");
  kxtest::PumpUntil([] { return false; }, 300);
  auto byType = [&](const char* type) -> MPR_WndManager* {
    std::vector<MPR_WndManager*> windows;
    MprWindows(View()->GetRootManager().get(), windows);
    for (MPR_WndManager* w : windows)
      if (w->GetType() && *w->GetType() == type) return w;
    return nullptr;
  };
  MPR_WndManager* main = byType("Main");
  MPR_WndManager* axial = byType("Axial");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(axial, nullptr);
  main->GetWindow()->GetBackground().StopBackgroundWait(0);
  main->GetMPRParams()->SetZoom(2.5f);
  main->GetMPRParams()->SetWindowing(60, 350, false);
  axial->GetMPRParams()->SetZoom(1.75f);
  View()->GetRootManager()->Draw();
  kxtest::PumpUntil([] { return false; }, 300);
  for (UINT command : {32773u, 32774u}) {
    SCOPED_TRACE(command);
    entry->getWnd()->SendMessage(WM_COMMAND, command, 0);
    kxtest::PumpUntil([] { return false; }, 300);
    main = byType("Main");
    axial = byType("Axial");
    ASSERT_NE(main, nullptr);
    EXPECT_FLOAT_EQ(main->GetMPRParams()->GetZoom(), 2.5f);
    EXPECT_EQ(main->GetMPRParams()->GetWindowCentre(), 60);
    EXPECT_EQ(main->GetMPRParams()->GetWindowWidth(), 350);
    if (axial) {
      EXPECT_FLOAT_EQ(axial->GetMPRParams()->GetZoom(), 1.75f);
    }
  }
  kxtest::SaveWindowPng(entry->getWnd()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "wsbridge_layout_change_keeps_zoom");
  entry->Close();
  kxtest::PumpMessages();
  entry.reset();
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// A damaged config.xml (cut short, or holding entities that would expand to gigabytes):
// the workspace says which file it cannot read and why, once, and leaves the file as it
// was (nothing is saved over it when the workspace closes); the memory stays bounded.
TEST_F(MprLayoutMenus, ADamagedConfigurationIsToldWithItsFileAndKept) {
  if (!OXU_ManagerTreeFactory::HasProject("MPR")) GTEST_SKIP() << "no MPR library in this build";
  std::vector<std::pair<std::string, std::string>> cases{
      {"cut short", "<?xml version=\"1.0\"?>\n<root><DSPConfig><MPRConfig><ProtocoleExportList>"}};
  for (auto& bomb : kxtest::EntityBombs("root")) cases.push_back(std::move(bomb));
  const long long before = kxtest::ResidentBytesNow();
  for (const auto& [name, damaged] : cases) {
    SCOPED_TRACE(name);
    messages.clear();
    site.Write("config/config.xml", damaged);
    std::vector<std::unique_ptr<wstest::ViewerSeries>> series;
    series.push_back(std::make_unique<wstest::ViewerSeries>(24, 64));
    ASSERT_TRUE(OpenSeries(series)) << (View() ? View()->GetLayoutError() : std::string("no view"));
    entry->getWnd()->SendMessage(WM_COMMAND, 32776, 0);  // the export layout
    kxtest::PumpUntil([] { return false; }, 300);
    ASSERT_EQ(messages.size(), 1u) << "told once, not at every layout";
    EXPECT_NE(messages[0].find("config.xml"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("cannot be read"), std::string::npos) << messages[0];
    entry->Close();
    kxtest::PumpMessages();
    entry.reset();
    EXPECT_EQ(kxtest::TempDir::Read(site.File("config/config.xml")), damaged);
  }
  if (before > 0) {
    EXPECT_LT(kxtest::PeakResidentBytes() - before, 300LL * 1024 * 1024);
  }
  messages.clear();
}

// 3 + 1 landscape and portrait, 2 x 2, the two curve layouts, the export, MPR + 3D on one
// series; compare two on two series, compare four on four.
INSTANTIATE_TEST_SUITE_P(BuiltIn, MprLayoutMenusOf,
                         ::testing::Values(MenuLayout{1, 32774}, MenuLayout{1, 32788}, MenuLayout{1, 32773},
                                           MenuLayout{1, 32777}, MenuLayout{1, 32781}, MenuLayout{1, 32776},
                                           MenuLayout{1, 32801}, MenuLayout{2, 32778}, MenuLayout{2, 32799},
                                           MenuLayout{4, 32780}, MenuLayout{4, 32783}),
                         [](const ::testing::TestParamInfo<MenuLayout>& info) {
                           std::string name;
                           for (char c : std::string(Ext_OXU_View::LayoutOfCommand(info.param.command)))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
