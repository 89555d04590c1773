// The workspace's toolbar and context menus in the running workspace: the sectioned
// toolbar built from the files written beside the caller's language file, its buttons
// reaching the 3D views' appliers through a click, the space key's toggle, and the 3D
// window's context menu chosen by the menu registry.
#include <wsbridge/Ext_Interface.h>
#include <wsbridge/Ext_OXU_Frame.h>
#include <wsbridge/Ext_OXU_View.h>

#include "ShownMenu.h"
#include "WorkspaceSite.h"

#include <advworkspace/OXU_LayoutXmlParser.h>
#include <advworkspace/OXU_ManagerTreeFactory.h>
#include <advworkspace/OXU_MenuManager.h>
#include <testsupport/CtSeries.h>
#include <testsupport/ObliqueAngioPhantom.h>
#include <testsupport/TempDir.h>
#include <rastercore/TI_Multithread.h>
#include <testsupport/WindowDriver.h>
#include <viewgrid/Dsp_Interaction.h>
#include <viewgrid/Dsp_InteractionSpread.h>
#include <foundation/AppColorsSystem.h>
#include <foundation/GParameterSet.h>
#include <viewgrid/Dsp_MenuFactory.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndManager.h>
#include <widgetkit/ZRMFC_MenuXP.h>
#include <artpack/RC_Library.h>
#include <wsbridge/Ext_Messages.h>
#include <widgetkit/ZRMFC_ToolbarTypes.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A thickness the appliers answer with.
class ThicknessAnswer : public Dsp_QueryIntValue {
 public:
  explicit ThicknessAnswer(int value) : Dsp_QueryIntValue("ACTION_THICKNESS") {
    m_available = true;
    m_value = value;
  }
};

// The site's layout file is the built-in one, and one series opens in volume rendering.
class Workspace3D : public wstest::Workspace {
 protected:
  void SetUp() override {
    wstest::Workspace::SetUp();
    site.Write("config/OxuLayouts.xml", kxtest::TempDir::Read(OXU_BuiltInLayouts().File()));
    Ext_Configuration::WriteSetting("ExtDisplayLayoutFor1Study", "Main_3D_VolR_Root");
  }
  void TearDown() override {
    Ext_Configuration::WriteSetting("ExtDisplayLayoutFor1Study", "");
    wstest::Workspace::TearDown();
  }
  ZRMFC_VarnToolBarSection* Toolbar() { return static_cast<Ext_OXU_Frame*>(entry->getWnd())->GetToolbar(); }
  // The toolbar's id of an action (automatic ids), 0 when it has none.
  int IdOf(const std::string& action) {
    for (int id = 49999; id <= 51000; ++id) {
      TAG_sINFOS_CMD infos;
      if (Toolbar()->o_GetInfosCmd(id, infos) && infos.name == action) return id;
    }
    return 0;
  }
  // The control of that id the user sees now (sections hide the others).
  HWND Visible(int id) {
    CWndID* entry = Toolbar()->o_GetCtrlArray().o_Find(id);
    for (int i = 0; entry && i < entry->m_windows.GetSize(); ++i)
      if (entry->m_windows[i] && ::IsWindowVisible(entry->m_windows[i]->GetSafeHwnd()))
        return entry->m_windows[i]->GetSafeHwnd();
    return nullptr;
  }
  // What the appliers of the 3D views answer for a mode.
  bool Active(const std::string& action) {
    Dsp_QueryModeInfo query(action);
    std::unique_ptr<Dsp_InteractionSpread> spread(Dsp_InteractionSpreadFactory::CreateNew(&query, "global"));
    View()->GetRootManager()->Accept(*spread);
    return query.GetIsActive();
  }
  void RefreshToolbar() {
    Toolbar()->SetUpdateCmdUI(true);
    Toolbar()->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  }
  void ClickCentre(HWND hwnd) {
    RECT r{};
    ::GetClientRect(hwnd, &r);
    kxtest::Click(hwnd, POINT{r.right / 2, r.bottom / 2});
    kxtest::PumpMessages();
  }
};

TEST_F(Workspace3D, TheToolbarIsBuiltFromItsFilesAndItsButtonsDriveThe3DViews) {
  wstest::ViewerSeries series(40, 128);
  ASSERT_TRUE(Open(series)) << (View() ? View()->GetLayoutError() : std::string("no view"));
  ASSERT_EQ(View()->GetLayoutName(), "Main_3D_VolR_Root");
  // Both toolbar files were written beside the language file; the one-screen one is used.
  EXPECT_NE(kxtest::TempDir::Read(site.File("Languages/Toolbar3D.xml")).find("ToolBarViewer"), std::string::npos);
  EXPECT_NE(kxtest::TempDir::Read(site.File("Languages/Toolbar3DMultiScreen.xml")).find("ToolBarViewer"),
            std::string::npos);
  ASSERT_TRUE(Toolbar() && Toolbar()->GetSafeHwnd());
  EXPECT_TRUE(::IsWindowVisible(Toolbar()->GetSafeHwnd()));
  // The toolbar file of the screen's width: the two-screen one above 1680 pixels, without
  // the section buttons.
  auto* frame = static_cast<Ext_OXU_Frame*>(entry->getWnd());
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(frame->GetViewerArea(x, y, width, height));
  const bool wide = width > 1680;
  EXPECT_EQ(Toolbar()->o_GetHeight(), wide ? 102 : 96) << width;
  // The mode section of a 3D layout, the "Section Boutons supp" button held.
  EXPECT_EQ(Toolbar()->o_GetSectionActive("Section dependent on the active mode"), "mode undefined");
  EXPECT_EQ(Toolbar()->o_GetCtrlArray().o_Find(13016) != nullptr, !wide);
  if (!wide) {
    EXPECT_TRUE(Toolbar()->o_IsButtonPushLocked(13016));
    EXPECT_FALSE(Toolbar()->o_IsButtonPushLocked(13017));
  }
  kxtest::PumpUntil([] { return false; }, 800);

  // The volume-rendering window is active: its section shows the 3D buttons.
  RECT client;
  ::GetClientRect(View()->GetSafeHwnd(), &client);
  Dsp_Window* window = View()->GetRootManager()->GetWindowUnderCursor(client.right / 3, client.bottom / 2);
  ASSERT_NE(window, nullptr);
  ClickCentre(window->GetSafeHwnd());
  EXPECT_EQ(Toolbar()->o_GetSectionActive("Section dependent on the active window"), "active window VRT");
  RefreshToolbar();
  const int volr = IdOf("ACTION_3D_VOLR");
  ASSERT_GT(volr, 0);
  EXPECT_TRUE(Toolbar()->o_IsButtonPushLocked(volr));
  kxtest::SaveWindowPng(entry->getWnd()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "wsbridge_toolbar_volume_rendering");

  // A click on the light button of the section: the volume rendering is lit, and the
  // toolbar holds the button pushed.
  const int light = IdOf("ACTION_LIGHT");
  ASSERT_GT(light, 0);
  ASSERT_NE(Visible(light), nullptr);
  const bool litBefore = Active("ACTION_LIGHT");
  ClickCentre(Visible(light));
  EXPECT_NE(Active("ACTION_LIGHT"), litBefore);
  RefreshToolbar();
  EXPECT_EQ(Toolbar()->o_IsButtonPushLocked(light), !litBefore);
  EXPECT_TRUE(Toolbar()->o_IsButtonPushLocked(volr));
  kxtest::PumpUntil([] { return false; }, 800);
  kxtest::SaveWindowPng(entry->getWnd()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "wsbridge_toolbar_light_by_click");

  // The zoom tool of the "mixed" type reaches the 3D views' mouse mode.
  const int zoom = IdOf("ACTION_ZOOM");
  ASSERT_NE(Visible(zoom), nullptr);
  EXPECT_FALSE(Active("ACTION_ZOOM"));
  ClickCentre(Visible(zoom));
  EXPECT_TRUE(Active("ACTION_ZOOM"));

  // The thickness slider takes 0.1 to 100 mm in thousandths; its text shows millimetres.
  const int thickness = IdOf("ACTION_THICKNESS");
  ASSERT_GT(thickness, 0);
  int position = 0;
  for (const auto& c : {std::pair<int, int>{50, 100}, {2500, 2500}, {200000, 100000}}) {
    ASSERT_TRUE(Toolbar()->o_SetValueSlider(thickness, c.first));
    ASSERT_TRUE(Toolbar()->o_GetValueSlider(thickness, position));
    EXPECT_EQ(position, c.second) << c.first;
  }
  ThicknessAnswer answer(2500);
  View()->UpdateTextNextToSlider("ACTION_THICKNESS", &answer);
  std::wstring text;
  ASSERT_TRUE(Toolbar()->o_GetStaticText(13014, text));
  EXPECT_EQ(text, L"2.50 mm");

  // The space key hides the toolbar and shows it again.
  kxtest::SetPumpFilter([](MSG& m) { return AfxPreTranslateMessage(&m) != FALSE; });
  kxtest::KeyClick(View()->GetSafeHwnd(), Qt::Key_Space);
  kxtest::PumpMessages();
  EXPECT_FALSE(::IsWindowVisible(Toolbar()->GetSafeHwnd()));
  kxtest::KeyClick(View()->GetSafeHwnd(), Qt::Key_Space);
  kxtest::PumpMessages();
  kxtest::SetPumpFilter({});
  EXPECT_TRUE(::IsWindowVisible(Toolbar()->GetSafeHwnd()));
  entry->Close();
}

TEST_F(Workspace3D, ASiteToolbarFileIsKeptAndOneThatDoesNotLoadRefusesTheFrame) {
  wstest::ViewerSeries series(8, 64);
  for (const char* name : {"Languages/Toolbar3D.xml", "Languages/Toolbar3DMultiScreen.xml"})
    site.Write(name, "<ToolBar><broken");
  entry = std::make_unique<Ext_Interface>();
  caller.entry = &entry;
  EXPECT_FALSE(entry->CreateFrame(DM_MAIN_MONITOR, site.File("Languages/LangEN.xml"), false));
  for (const char* name : {"Languages/Toolbar3D.xml", "Languages/Toolbar3DMultiScreen.xml"})
    EXPECT_EQ(kxtest::TempDir::Read(site.File(name)), "<ToolBar><broken") << name;
  entry.reset();
}

TEST(WorkspaceToolbar, TheMultiScreenToolbarIsForViewerAreasWiderThan1680) {
  EXPECT_STREQ(OXU_Frame::ToolbarFileName(1680), "Toolbar3D.xml");
  EXPECT_STREQ(OXU_Frame::ToolbarFileName(1681), "Toolbar3DMultiScreen.xml");
  EXPECT_STREQ(OXU_Frame::ToolbarFileName(0), "Toolbar3D.xml");
}

TEST(WorkspaceToolbar, ModeSectionsAndThicknessText) {
  EXPECT_STREQ(Ext_OXU_View::ModeSection(OXU_MODE_CURVILINEAR), "mode MPR curviligne");
  EXPECT_STREQ(Ext_OXU_View::ModeSection(OXU_MODE_COMPARE), "mode Compare");
  EXPECT_STREQ(Ext_OXU_View::ModeSection(OXU_MODE_MPR_3D), "mode MPR+3D");
  EXPECT_STREQ(Ext_OXU_View::ModeSection(OXU_MODE_VA), "mode VA");
  EXPECT_STREQ(Ext_OXU_View::ModeSection(OXU_MODE_MPR), "mode undefined");
  EXPECT_STREQ(Ext_OXU_View::ModeSection(OXU_MODE_UNDEFINED), "mode undefined");
}

// ---------------------------------------------------------------- the menu registry

TEST(MenuRegistry, KeysByWindowKindRoleAndRootLayout) {
  using K = OXU_MenuWindowKind;
  const struct {
    K kind;
    int role;
    const char* root;
    const char* key;
  } cases[] = {
      {K::DDD, 0, "VA_Root", "VA_DDD_MENUFACTORY"},
      {K::DDDVolR, 0, "VA_Root", "VA_DDD_MENUFACTORY"},
      {K::MPRCurve, 0, "VA_Root", "VA_CURVE_MENUFACTORY"},
      {K::MPRSectional, 0, "VA_Root", "VA_SECTIONAL_MENUFACTORY"},
      {K::MPR, 4, "VA_Root", "MPR_MENUFACTORY_REFERENCEIMAGE"},
      {K::MPR, 1, "VA_Root", "VA_MPR_MENUFACTORY"},
      {K::Other, 0, "VA_Root", ""},
      {K::MPRSectional, 0, "MPR_Curve_Root", "MPR_MENUFACTORY_PARAXIALIMAGE"},
      {K::MPRCurve, 4, "MPR3+1_Landscape_Root", "MPR_MENUFACTORY_PANORAMIC"},
      {K::MPR, 4, "MPR3+1_Landscape_Root", "MPR_MENUFACTORY_REFERENCEIMAGE"},
      {K::MPR, 5, "MPR3+1_Landscape_Root", "MPR_MENUFACTORY_PANORAMIC"},
      {K::MPR, 6, "MPR3+1_Landscape_Root", "MPR_MENUFACTORY_PARAXIALIMAGE"},
      {K::MPR, 8, "MPR_Export_Root", "MPR_MENUFACTORY_EXPORTIMAGE"},
      {K::MPR, 9, "MPR_Export_Root", "MPR_MENUFACTORY_EXPORTIMAGE"},
      {K::MPR, 1, "MPR_Export_Root", "MPR_MENUFACTORY"},
      {K::MPR, 1, "MPR2x2_Compare4_Root", "MPR_MENUFACTORY_COMPAREMODE"},
      {K::MPR, 1, "MPR3+1_Compare2_Root", "MPR_MENUFACTORY_COMPAREMODE"},
      {K::MPR, 1, "MPR+MIP_Root", "MPR_MENUFACTORY_MPVR3D"},
      {K::MPR, 1, "MPR_Curve_Complete_Root", "MPR_MENUFACTORY_CURVILINE"},
      {K::DDDVolR, 0, "MPR+MIP_Root", "DDD_MENUFACTORY_VRTMPVR3D"},
      {K::DDDVolR, 0, "Compare4_VolR_Root", "DDD_MENUFACTORY_VRTCOMPAREMODE"},
      {K::DDDVolR, 0, "Main_3D_VolR_Root", "DDD_MENUFACTORY_VRT"},
      {K::DDD, 0, "MPR+MIP_Root", "DDD_MENUFACTORY_MPVR3D"},
      {K::DDD, 0, "Compare2_VolR_Root", "DDD_MENUFACTORY_COMPAREMODE"},
      {K::DDD, 0, "Main_3D_MIP_Root", "DDD_MENUFACTORY"},
      {K::Other, 4, "MPR3+1_Landscape_Root", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OXU_MenuManufacturer::KeyFor(c.kind, c.role, c.root), c.key) << c.root << " role " << c.role;
}

TEST(MenuRegistry, RegistersOnceAndKeepsAKeyRegisteredBefore) {
  // A library's own creator under a key is kept by the registry.
  Dsp_MenuFactoryFacade::Registry& registry = Dsp_MenuFactoryFacade::GetMenuFactory();
  bool earlier = false;
  if (!registry.IsRegistered("DDD_MENUFACTORY_COMPAREMODE")) {
    registry.Register("DDD_MENUFACTORY_COMPAREMODE", [] { return static_cast<Dsp_MenuFactory*>(nullptr); });
    earlier = true;
  }
  OXU_MenuManager::Instance();
  EXPECT_EQ(Dsp_MenuFactoryFacade::GetInstanceSelector(), &OXU_MenuManufacturer::Instance());
  int count = 0;
  const char* const* keys = OXU_MenuManager::RegisteredKeys(count);
  // The 3D library's six menus and the MPR library's eight.
  const int expected = (OXU_ManagerTreeFactory::HasProject("DDD") ? 6 : 0) + (OXU_ManagerTreeFactory::HasProject("MPR") ? 8 : 0);
  EXPECT_EQ(count, expected);
  for (int i = 0; i < count; ++i) EXPECT_TRUE(registry.IsRegistered(keys[i])) << keys[i];
  if (OXU_ManagerTreeFactory::HasProject("MPR")) {
    const std::pair<const char*, const char*> mpr[] = {
        {"MPR_MENUFACTORY", "MPR_MenuFactory"},
        {"MPR_MENUFACTORY_COMPAREMODE", "MPR_MenuFactoryCompareMode"},
        {"MPR_MENUFACTORY_CURVILINE", "MPR_MenuFactoryCurviline"},
        {"MPR_MENUFACTORY_EXPORTIMAGE", "MPR_MenuFactoryExportImage"},
        {"MPR_MENUFACTORY_MPVR3D", "MPR_MenuFactoryMPVR3D"},
        {"MPR_MENUFACTORY_PANORAMIC", "MPR_MenuFactoryPanoramic"},
        {"MPR_MENUFACTORY_PARAXIALIMAGE", "MPR_MenuFactoryParaxialImage"},
        {"MPR_MENUFACTORY_REFERENCEIMAGE", "MPR_MenuFactoryReferenceImage"}};
    for (const auto& [key, name] : mpr) {
      std::unique_ptr<Dsp_MenuFactory> factory(registry.Create(key));
      ASSERT_NE(factory, nullptr) << key;
      EXPECT_STREQ(factory->GClassName(), name);
    }
  }
  if (earlier) {
    EXPECT_EQ(registry.Create("DDD_MENUFACTORY_COMPAREMODE"), nullptr);
  }
  // Without window, no key and no menu.
  OXU_MenuManufacturer& selector = OXU_MenuManufacturer::Instance();
  selector.Init(1, static_cast<Dsp_Window*>(nullptr));
  EXPECT_EQ(selector.Select(), nullptr);
}

// The command ids of a built menu, its sub-menus' included.
void MenuIds(CMenu* menu, std::vector<UINT>& ids) {
  for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
    if (CMenu* sub = menu->GetSubMenu(static_cast<int>(i)))
      MenuIds(sub, ids);
    else
      ids.push_back(menu->GetMenuItemID(static_cast<int>(i)));
  }
}

// The context menu of an MPR window of the MPR + 3D layout: the entries that an MPR window
// does not carry out itself, fired as the menu fires them (the entry's command to the
// window), reach their actions: the film composer gets the active window's snapshot (1324),
// the dictation starts (1387), and the clipping sphere and plane, the clipping to the
// volume of interest and the bone removal act on the layout's 3D view.
TEST_F(Workspace3D, TheMPRWindowsMenuEntriesThatOtherPartsCarryOutReachThem) {
  if (!OXU_ManagerTreeFactory::HasProject("MPR")) GTEST_SKIP() << "no MPR library in this build";
  wstest::ViewerSeries series(40, 128);
  ASSERT_TRUE(Open(series)) << (View() ? View()->GetLayoutError() : std::string("no view"));
  entry->getWnd()->SendMessage(WM_COMMAND, 32801, 0);  // "MPR + 3D"
  ASSERT_EQ(View()->GetLayoutName(), "MPR+MIP_Root");
  kxtest::PumpUntil([] { return false; }, 800);
  RECT client;
  ::GetClientRect(View()->GetSafeHwnd(), &client);
  // The MPR window of the layout and its 3D view, by their menus.
  Dsp_Window *mpr = nullptr, *view3d = nullptr;
  for (int y = client.bottom / 8; y < client.bottom; y += client.bottom / 8)
    for (int x = client.right / 16; x < client.right; x += client.right / 16) {
      Dsp_Window* w = View()->GetRootManager()->GetWindowUnderCursor(x, y);
      const std::string menuName = w && w->GetActionMenuFactory() ? w->GetActionMenuFactory()->GClassName() : "";
      if (!mpr && menuName == "MPR_MenuFactoryMPVR3D") mpr = w;
      if (!view3d && menuName.rfind("DDD_", 0) == 0) view3d = w;
    }
  ASSERT_NE(mpr, nullptr);
  ASSERT_NE(view3d, nullptr);
  const std::shared_ptr<Dsp_Applier> applier3d = view3d->GetWndManager()->GetApplier();
  ASSERT_TRUE(applier3d);
  mpr->GetWndManager()->SetWindowActive();
  ZRMFC_MenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(mpr->GetActionMenuFactory()->BuildMenu(&menu));
  std::vector<UINT> ids;
  MenuIds(&menu, ids);
  auto idOf = [&](const char* action) {
    const UINT id = static_cast<UINT>(RC_Library::Button(action).id);
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << action << " is not in the menu";
    return id;
  };
  auto fire = [&](const char* action) {
    mpr->GetWndManager()->SetWindowActive();
    ::SendMessageA(mpr->GetSafeHwnd(), WM_COMMAND, idOf(action), 0);
    kxtest::PumpMessages();
  };
  auto available = [&](const char* action) { return applier3d->IsFunctionalityAvailable(action); };
  auto on = [&](const char* action) { return applier3d->IsModeActive(action); };
  auto count = [&](UINT message) { return std::count(caller.received.begin(), caller.received.end(), message); };

  fire("ACTION_ADD_TO_FILM_COMPOSER");
  ASSERT_EQ(count(UM_WS_ADD_FILE), 1);
  ASSERT_GT(caller.fileBytes.size(), 132u);
  EXPECT_EQ(caller.fileBytes.substr(128, 4), "DICM");
  // The dictation follows the application's switch: off (as without the option), its entry
  // is greyed and its command starts nothing; on, the entry is enabled and the dictation
  // starts once.
  const auto dictation = [](bool on) {
    FWK::GParameterSet& all = Dsp_ParameterSet::Instance();
    all.ClearValue("APPLICATION_OPTIONS");
    auto options = std::make_shared<FWK::GParameterSet>();
    options->AddBoolValue("EnableDictation", on);
    all.AddParameterSetValue("APPLICATION_OPTIONS", options);
  };
  const auto greyed = [&] {
    ZRMFC_MenuXP built;
    EXPECT_TRUE(built.CreatePopupMenu());
    EXPECT_TRUE(mpr->GetActionMenuFactory()->BuildMenu(&built));
    UINT state = 0;
    bool found = false;
    std::function<void(CMenu*)> look = [&](CMenu* m) {
      for (UINT i = 0; i < m->GetMenuItemCount(); ++i) {
        if (CMenu* sub = m->GetSubMenu(static_cast<int>(i))) look(sub);
        else if (m->GetMenuItemID(static_cast<int>(i)) == idOf("ACTION_LAUNCH_DICTATION")) {
          state = m->GetMenuState(i, MF_BYPOSITION);
          found = true;
        }
      }
    };
    look(&built);
    EXPECT_TRUE(found) << "no dictation entry";
    return (state & MF_GRAYED) != 0;
  };
  dictation(false);
  EXPECT_TRUE(greyed());
  fire("ACTION_LAUNCH_DICTATION");
  EXPECT_EQ(count(UM_WS_LAUNCH_DICTATION), 0) << "the dictation started though it is switched off";
  Dsp_ParameterSet::Instance().ClearValue("APPLICATION_OPTIONS");  // no option at all: off
  EXPECT_TRUE(greyed());
  dictation(true);
  EXPECT_FALSE(greyed());
  fire("ACTION_LAUNCH_DICTATION");
  EXPECT_EQ(count(UM_WS_LAUNCH_DICTATION), 1);
  Dsp_ParameterSet::Instance().ClearValue("APPLICATION_OPTIONS");

  // The bone removal: the 3D view's volume of interest loses the bone (one undo step).
  EXPECT_FALSE(available("ACTION_UNDO_VOI"));
  fire("ACTION_REMOVE_BONES");
  EXPECT_TRUE(available("ACTION_UNDO_VOI"));
  EXPECT_TRUE(applier3d->ApplyFunctionality("ACTION_UNDO_VOI"));
  EXPECT_FALSE(available("ACTION_UNDO_VOI"));

  // The clipping sphere and plane turn on in the 3D view; the clipping to the volume of
  // interest keeps what they leave and turns them off.
  // Both 3D views of the layout (maximum projection and volume rendering) take these
  // buttons; the sphere and the plane turn on once for the group.
  fire("ACTION_CLIPPING_SPHERE");
  EXPECT_TRUE(on("ACTION_CLIPPING_SPHERE"));
  fire("ACTION_CLIPPING_PLANE");
  EXPECT_TRUE(on("ACTION_CLIPPING_PLANE"));
  kxtest::PumpUntil([] { return false; }, 500);
  kxtest::SaveWindowPng(entry->getWnd()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "wsbridge_mpr_menu_clipping");
  fire("ACTION_CLIPPING_TO_VOI");
  EXPECT_FALSE(on("ACTION_CLIPPING_SPHERE"));
  EXPECT_FALSE(on("ACTION_CLIPPING_PLANE"));
  EXPECT_TRUE(available("ACTION_UNDO_VOI"));
  entry->Close();
}

// The 3D window's action menu opens as the display windows open theirs: by the middle
// button, or by the right one when the user's preference swaps the two menus (without it,
// the right button opens the series menu). It is laid out and painted with its items.
TEST_F(Workspace3D, TheActionMenuOfThe3DWindowShowsItsItems) {
  if (!OXU_ManagerTreeFactory::HasProject("DDD")) GTEST_SKIP() << "no 3D library in this build";
  wstest::ViewerSeries series(40, 128);
  ASSERT_TRUE(Open(series)) << (View() ? View()->GetLayoutError() : std::string("no view"));
  kxtest::PumpUntil([] { return false; }, 800);
  RECT client;
  ::GetClientRect(View()->GetSafeHwnd(), &client);
  Dsp_Window* window = View()->GetRootManager()->GetWindowUnderCursor(client.right / 3, client.bottom / 2);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetActionMenuFactory(), nullptr);
  EXPECT_STREQ(window->GetActionMenuFactory()->GClassName(), "DDD_MenuFactoryVRT");

  // The program's menu colours and sizes of the monitors (item height 20).
  const COLORREF menuBack = RGB(36, 36, 40), menuText = RGB(225, 225, 225);
  for (const auto& c : {std::make_pair("cMenu", menuBack), std::make_pair("cMenuText", menuText),
                        std::make_pair("cMenuIconBG", RGB(60, 60, 66)), std::make_pair("cHighlight", RGB(40, 90, 160)),
                        std::make_pair("cHighlightText", RGB(255, 255, 255)), std::make_pair("cGrayText", RGB(120, 120, 120))})
    FWK::GAppColor::Set(FWK::GAppColor::Add(c.first), c.second);
  for (const char* monitor : {"MAIN_MONITOR", "OTHER_MONITOR"}) {
    auto sizes = std::make_shared<FWK::GParameterSet>();
    sizes->AddStringValue("MENU_FONT_NAME", "Verdana");
    sizes->AddIntValue("MENU_FONT_SIZE", 11);
    sizes->AddIntValue("MENU_ICON_SIZE", 20);
    auto set = std::make_shared<FWK::GParameterSet>();
    set->AddParameterSetValue("MENU_CONTEXTUEL", sizes);
    Dsp_ParameterSet::Instance().ClearValue(monitor);
    Dsp_ParameterSet::Instance().AddParameterSetValue(monitor, set);
  }
  // Built as the window builds it: the entries of the main display, clipping and VOI
  // sections, between separators.
  ZRMFC_MenuXP built;
  ASSERT_TRUE(built.CreatePopupMenu());
  ASSERT_TRUE(window->GetActionMenuFactory()->BuildMenu(&built));
  const UINT n = built.GetMenuItemCount();
  int separators = 0;
  for (UINT i = 0; i < n; ++i)
    if (built.GetMenuState(i, MF_BYPOSITION) & MF_SEPARATOR) ++separators;
  EXPECT_GT(n, 10u);
  EXPECT_GE(separators, 3);

  struct Case {
    const char* name;
    Qt::MouseButton button;
    bool invert;  // the preference that swaps the two menus
  };
  const Case cases[] = {{"wsbridge_3d_context_menu", Qt::MiddleButton, false},
                        {"wsbridge_3d_context_menu_right_button", Qt::RightButton, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dsp_ParameterSet::Instance().ClearValue("INVERT_MENU");
    Dsp_ParameterSet::Instance().AddBoolValue("INVERT_MENU", c.invert);
    ShownMenu driver;
    ASSERT_TRUE(driver.Create());
    bool shown = false;
    RECT popupRect{};
    std::vector<uint32_t> pixels;
    driver.action = [&](HWND popup) {
      shown = true;
      ::GetWindowRect(popup, &popupRect);
      kxtest::SaveWindowPng(entry->getWnd()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, std::string(c.name) + "_frame");
      kxtest::SaveWindowPng(popup, KX_TEST_OUTPUT_DIR, c.name);
      pixels = kxtest::ClientPixels(popup);
      ::EndMenu();
    };
    driver.Arm();
    RECT r{};
    ::GetClientRect(window->GetSafeHwnd(), &r);
    kxtest::Click(window->GetSafeHwnd(), POINT{r.right / 2 + (c.invert ? 7 : 0), r.bottom / 2}, c.button);
    kxtest::PumpUntil([&] { return shown; }, 3000);
    driver.DestroyWindow();
    ASSERT_TRUE(shown);
    // Every entry 20 pixels high at least: the menu is as tall as its entries.
    EXPECT_GE(popupRect.bottom - popupRect.top, static_cast<LONG>(20 * (n - static_cast<UINT>(separators))));
    EXPECT_GT(popupRect.right - popupRect.left, 100);
    // Painted: the menu's background under most of it, its text colour in the titles.
    size_t back = 0, text = 0;
    for (uint32_t p : pixels) {
      const COLORREF rgb = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      back += rgb == menuBack;
      text += rgb == menuText;
    }
    EXPECT_GT(back, pixels.size() / 4);
    EXPECT_GT(text, 200u);
  }
  Dsp_ParameterSet::Instance().ClearValue("INVERT_MENU");
  for (const char* monitor : {"MAIN_MONITOR", "OTHER_MONITOR"}) Dsp_ParameterSet::Instance().ClearValue(monitor);
  entry->Close();
}

// The bone removal on a CT-angiography series acquired obliquely (tilted, written last
// slice first, pixels of 0.7 x 0.9 mm), in the maximum projection of the workspace, by the
// toolbar's buttons: seen from the front, from the left, the right, above, and turned by a
// drag, what the removal takes (the ball of bone and, above its threshold, the
// contrast-filled vessels) stays removed, no pixel brighter than the soft tissue left,
// while the body stays shown where they were; undone, so that the mask keeps everything,
// every view is the picture it was before, pixel for pixel. The entries are chosen from
// the window's action menu (the middle button) where they show.
TEST_F(Workspace3D, TheBonesRemovedFromTheMenuStayRemovedFromEverySide) {
  const kxtest::ObliqueAngioPhantom phantom;
  wstest::ViewerSeries series([&](const std::string& folder) {
    return kxtest::WriteCtSeries(folder, phantom.Slices(), "1.2.826.0.1.3680043.9.7433.9");
  });
  ASSERT_EQ(series.images.size(), static_cast<size_t>(kxtest::ObliqueAngioPhantom::kSlices));
  Ext_Configuration::WriteSetting("ExtDisplayLayoutFor1Study", "Main_3D_MIP_Root");
  ASSERT_TRUE(Open(series)) << (View() ? View()->GetLayoutError() : std::string("no view"));
  ASSERT_EQ(View()->GetLayoutName(), "Main_3D_MIP_Root");
  RECT client;
  ::GetClientRect(View()->GetSafeHwnd(), &client);
  Dsp_Window* window = View()->GetRootManager()->GetWindowUnderCursor(client.right / 2, client.bottom / 2);
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->GetSafeHwnd();
  ClickCentre(hwnd);
  const auto settle = [&] {
    kxtest::PumpMessages();
    window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    kxtest::PumpUntil([] { return TI_Multithread::IsIdle(); }, 60000);
    kxtest::PumpUntil([] { return false; }, 300);
    kxtest::PumpMessages();
  };
  // An entry of the window's action menu (the middle button), clicked where it shows.
  for (const char* monitor : {"MAIN_MONITOR", "OTHER_MONITOR"}) {
    auto sizes = std::make_shared<FWK::GParameterSet>();
    sizes->AddStringValue("MENU_FONT_NAME", "Verdana");
    sizes->AddIntValue("MENU_FONT_SIZE", 11);
    sizes->AddIntValue("MENU_ICON_SIZE", 20);
    auto set = std::make_shared<FWK::GParameterSet>();
    set->AddParameterSetValue("MENU_CONTEXTUEL", sizes);
    Dsp_ParameterSet::Instance().ClearValue(monitor);
    Dsp_ParameterSet::Instance().AddParameterSetValue(monitor, set);
  }
  const auto button = [&](const char* action) {
    ZRMFC_MenuXP built;
    ASSERT_TRUE(built.CreatePopupMenu());
    ASSERT_TRUE(window->GetActionMenuFactory()->BuildMenu(&built));
    UINT position = built.GetMenuItemCount();
    for (UINT i = 0; i < built.GetMenuItemCount() && position == built.GetMenuItemCount(); ++i)
      if (!built.GetSubMenu(static_cast<int>(i)) && RC_Library::Button(built.GetMenuItemID(static_cast<int>(i))).name == action)
        position = i;
    ASSERT_LT(position, built.GetMenuItemCount()) << action << " is not in the menu";
    // Menus made from here on have later handles: the one shown is the open menu whose
    // entry at that position has a place on the screen.
    HMENU probe = ::CreatePopupMenu();
    ::DestroyMenu(probe);
    ShownMenu driver;
    ASSERT_TRUE(driver.Create());
    bool shown = false, clicked = false;
    driver.action = [&](HWND popup) {
      shown = true;
      clicked = ClickShownEntry(popup, probe, position);
    };
    driver.Arm();
    RECT r{};
    ::GetClientRect(hwnd, &r);
    kxtest::Click(hwnd, POINT{r.right / 2 + 5, r.bottom / 2 + 5}, Qt::MiddleButton);
    kxtest::PumpUntil([&] { return shown && !::FindWindowA("#32768", nullptr); }, 5000);
    kxtest::PumpMessages();
    driver.DestroyWindow();
    ASSERT_TRUE(shown) << action << ": no menu";
    ASSERT_TRUE(clicked) << action << ": the entry has no place on the screen";
    settle();
  };
  // A left drag across the window's middle: the view turns.
  const auto turn = [&] {
    RECT r;
    ::GetClientRect(hwnd, &r);
    const POINT from{r.right / 2 - 40, r.bottom / 2 - 20};
    kxtest::MouseMove(hwnd, from);
    kxtest::MousePress(hwnd, from);
    for (int step = 1; step <= 8; ++step) kxtest::MouseMove(hwnd, POINT{from.x + 10 * step, from.y + 5 * step});
    kxtest::MouseRelease(hwnd, POINT{from.x + 80, from.y + 40});
    settle();
  };
  // The window's pixels; the counts (a border kept off) of the bone's grey (the ball at
  // 1000 HU is the only thing that bright), of everything brighter than the soft tissue
  // (the contrast-filled vessels, which the bone removal's threshold takes too, and the
  // bone), and of the soft tissue's grey (the body, lighter than the black around it).
  const auto pixels = [&] {
    std::vector<uint32_t> px = kxtest::ClientPixels(hwnd);
    return px;
  };
  struct Counts {
    long bone = 0, lit = 0, body = 0;
  };
  const auto count = [&](const std::vector<uint32_t>& px) {
    RECT r;
    ::GetClientRect(hwnd, &r);
    Counts c;
    for (int y = 6; y < r.bottom - 6; ++y)
      for (int x = 6; x < r.right - 6; ++x) {
        const int grey = static_cast<int>((px[static_cast<size_t>(y) * r.right + x] >> 8) & 0xFF);
        c.bone += grey > 240 ? 1 : 0;
        c.lit += grey > 120 ? 1 : 0;
        c.body += grey > 58 && grey <= 120 ? 1 : 0;
      }
    return c;
  };
  struct View3D {
    const char* name;
    std::function<void()> show;
  };
  const std::vector<View3D> views = {
      {"front", [&] { button("ACTION_CORONAL_ANTERIOR"); }},
      {"left", [&] { button("ACTION_SAGITTAL_LEFT"); }},
      {"right", [&] { button("ACTION_SAGITTAL_RIGHT"); }},
      {"above", [&] { button("ACTION_AXIAL_SUPERIOR"); }},
      {"turned", [&] {
         button("ACTION_CORONAL_ANTERIOR");
         turn();
       }},
  };
  settle();
  std::vector<std::vector<uint32_t>> before;
  for (const View3D& v : views) {
    SCOPED_TRACE(v.name);
    v.show();
    if (HasFatalFailure()) return;
    before.push_back(pixels());
    kxtest::SaveWindowPng(hwnd, KX_TEST_OUTPUT_DIR, std::string("wsbridge_3d_bones_kept_") + v.name);
    const Counts c = count(before.back());
    EXPECT_GT(c.bone, 2000) << "the ball of bone is not shown";
    EXPECT_GT(c.lit, c.bone * 3) << "the vessels are not shown";
    EXPECT_GT(c.body, 100000) << "the body is not shown";
  }
  button("ACTION_CORONAL_ANTERIOR");
  button("ACTION_REMOVE_BONES");
  for (size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(views[i].name);
    views[i].show();
    kxtest::SaveWindowPng(hwnd, KX_TEST_OUTPUT_DIR, std::string("wsbridge_3d_bones_removed_") + views[i].name);
    const Counts c = count(pixels()), b = count(before[i]);
    EXPECT_EQ(c.bone, 0) << "the removed bone shows again";
    EXPECT_EQ(c.lit, 0) << "the removed contrast shows again";
    EXPECT_GT(c.body, b.body) << "the body went with the bone";
    EXPECT_LT(c.body, b.body + b.lit + 500) << "the body went with the bone";
  }
  button("ACTION_UNDO_VOI");
  for (size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(views[i].name);
    views[i].show();
    EXPECT_TRUE(pixels() == before[i]) << "the view with nothing removed is not the one before";
  }
  for (const char* monitor : {"MAIN_MONITOR", "OTHER_MONITOR"}) Dsp_ParameterSet::Instance().ClearValue(monitor);
  entry->Close();
}

}  // namespace
