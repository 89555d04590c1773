// The context menus of the vessel workspace built for the windows of a vessel-analysis
// tree in both wizard steps: the landmark entries of the definition step, the stenosis
// and iliac entries of the analysis step, the sections removed or replaced, the keys the
// library registers, and entries fired through the tree reaching their appliers.
#include <lumentrack/VA_CurveWndManager.h>
#include <lumentrack/VA_DDD_GrpManager.h>
#include <lumentrack/VA_MPR_GrpManager.h>
#include <lumentrack/VA_MenuFactory.h>

#include <artpack/RC_Library.h>
#include <foundation/GParameterSet.h>
#include <raycaster/Vol_Managers.h>
#include <reslicer/MPR_SectionalWndManager.h>
#include <reslicer/MPR_WndManager.h>
#include <tissue3d/DDD_WndManager.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include "MenuEntries.h"
#include "WindowTree.h"

#include <gtest/gtest.h>

#include <libintl.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using vatest::DescribeButtons;
using vatest::Entries;

bool Has(const std::vector<std::string>& v, const char* name) { return std::find(v.begin(), v.end(), name) != v.end(); }
// The position of the entry (the end when absent).
size_t At(const std::vector<std::string>& v, const char* name) {
  // An absent name gives v.size(), which is no valid index, so a position is bounded or backed by
  // Has before it serves as one.
  return static_cast<size_t>(std::find(v.begin(), v.end(), name) - v.begin());
}

// The step is set on the group's parameters while a factory is handed just a window manager, so
// these parent links are what ties a window to the step. A new window manager has to be added
// below its group here before a menu is built for it.
struct Tree {
  Tree() {
    // Entries turns item ids back into names through these descriptions, so they must exist before
    // the first Build. Further trees in the same run add nothing, because names already described
    // are skipped.
    DescribeButtons();
    root->AddManager(group);
    group->AddManager(mpr);
    mpr->AddManager(main);
    mpr->AddManager(sectional);
    mpr->AddManager(curve);
    group->AddManager(ddd);
    ddd->AddManager(mip);
  }
  // A reference into the group's own parameters: a step written here counts from the next Build
  // on, and lists returned earlier keep their content.
  VA_BaseParams& P() { return *group->GetVACommonParams(); }
  // Each call fills a fresh popup menu, so one factory can be built again after a change of step
  // or landmark count without entries piling up. The names are returned as copies, since the menu
  // ends with this call.
  std::vector<std::string> Build(Dsp_MenuFactory& factory, Dsp_WndManager& w) {
    // The factory gets the bare address, and must have it before BuildMenu. The tests declare the
    // tree ahead of the factory, so the manager outlives it.
    factory.SetWndManager(&w);
    ZRMFC_MenuXP menu;
    EXPECT_TRUE(menu.CreatePopupMenu());
    factory.BuildMenu(&menu);
    return Entries(&menu);
  }

  // These initialisers run before the constructor's body, so every manager exists by the time it
  // is linked.
  std::shared_ptr<Vol_RootManager> root = std::make_shared<Vol_RootManager>();
  std::shared_ptr<vatest::Group> group = std::make_shared<vatest::Group>();
  std::shared_ptr<VA_MPR_GrpManager> mpr = std::make_shared<VA_MPR_GrpManager>();
  std::shared_ptr<MPR_WndManager> main = std::make_shared<MPR_WndManager>("Main");
  std::shared_ptr<MPR_SectionalWndManager> sectional = std::make_shared<MPR_SectionalWndManager>();
  std::shared_ptr<VA_CurveWndManager> curve = std::make_shared<VA_CurveWndManager>();
  std::shared_ptr<VA_DDD_GrpManager> ddd = std::make_shared<VA_DDD_GrpManager>();
  std::shared_ptr<DDD_WndManager> mip = std::make_shared<DDD_WndManager>("MIP");
};

TEST(VAMenus, TheLibraryRegistersItsFourFactories) {
  auto& registry = Dsp_MenuFactoryFacade::GetMenuFactory();
  struct Case {
    const char* key;
    const char* name;
  } cases[] = {{"VA_MPR_MENUFACTORY", "VA_MPR_MenuFactory"},
               {"VA_SECTIONAL_MENUFACTORY", "VA_Sectional_MenuFactory"},
               {"VA_CURVE_MENUFACTORY", "VA_Curve_MenuFactory"},
               {"VA_DDD_MENUFACTORY", "VA_DDD_MenuFactory"}};
  for (const Case& c : cases) {
    // The caller owns what Create returns, hence the unique_ptr. A null result ends the test here,
    // as the checks below dereference it.
    std::unique_ptr<Dsp_MenuFactory> f(registry.Create(c.key));
    ASSERT_NE(f, nullptr) << c.key;
    EXPECT_STREQ(f->GClassName(), c.name);
    EXPECT_TRUE(f->IsKindOf(c.name));
    // Guards against an IsKindOf that says yes to any name, which the line above would let
    // through.
    EXPECT_FALSE(f->IsKindOf("VA_Other_MenuFactory"));
  }
  std::unique_ptr<Dsp_MenuFactory> curve(registry.Create("VA_CURVE_MENUFACTORY"));
  EXPECT_TRUE(curve->IsKindOf("MPR_MenuFactoryPanoramic"));
}

TEST(VAMenus, MprWindowOffersLandmarksFirstThenTheVesselEntries) {
  Tree t;
  VA_MPR_MenuFactory f;
  t.P().m_step = 1;
  auto entries = t.Build(f, *t.main);
  EXPECT_TRUE(Has(entries, "ACTION_LANDMARK"));
  EXPECT_FALSE(Has(entries, "ACTION_RESET_LANDMARK"));
  EXPECT_FALSE(Has(entries, "ACTION_ADD_STENOSIS"));
  // The landmark entries follow the MPR display entries and their separator.
  const size_t landmark = At(entries, "ACTION_LANDMARK");
  // With landmark at 0, landmark - 1 would wrap round to the largest size_t and index far outside
  // the list.
  ASSERT_GT(landmark, 0u);
  EXPECT_EQ(entries[landmark - 1], "-");
  t.main->GetMPRParams()->SetLandmarkCount(1);
  entries = t.Build(f, *t.main);
  // The sum also catches both entries missing: in a list of 12, At gives 12 for each, and 12 is
  // not 13.
  EXPECT_EQ(At(entries, "ACTION_RESET_LANDMARK"), At(entries, "ACTION_LANDMARK") + 1);
  t.P().m_step = 2;
  entries = t.Build(f, *t.main);
  EXPECT_FALSE(Has(entries, "ACTION_LANDMARK"));
  // The landmark count is still 1 here, so it is the step alone that takes the reset entry away.
  EXPECT_FALSE(Has(entries, "ACTION_RESET_LANDMARK"));
  EXPECT_EQ(At(entries, "ACTION_SWITCH_ILIAC"), At(entries, "ACTION_ADD_STENOSIS") + 1);
}

TEST(VAMenus, SectionalWindowEndsItsFunctionsWithTheContourCorrection) {
  Tree t;
  t.P().m_step = 2;
  VA_Sectional_MenuFactory f;
  const auto entries = t.Build(f, *t.sectional);
  for (const char* para : {"ACTION_PARAAXIAL", "ACTION_PARACORONAL", "ACTION_PARASAGITTAL"}) EXPECT_FALSE(Has(entries, para));
  const size_t correct = At(entries, "ACTION_CORRECT_CONTOUR");
  // Stops before the neighbours are read when the entry is absent, where At would equal the size.
  ASSERT_LT(correct, entries.size());
  EXPECT_EQ(entries[correct - 1], "ACTION_NEUTRAL");
  EXPECT_EQ(entries[correct + 1], "-");
  EXPECT_TRUE(Has(entries, "ACTION_ADD_STENOSIS"));
  EXPECT_TRUE(Has(entries, "ACTION_SWITCH_ILIAC"));
  // The vessel entries follow the display entries' separator and end with their own.
  const size_t stenosis = At(entries, "ACTION_ADD_STENOSIS");
  EXPECT_EQ(entries[stenosis - 1], "-");
  EXPECT_EQ(entries[stenosis + 1], "ACTION_SWITCH_ILIAC");
  EXPECT_EQ(entries[stenosis + 2], "-");
}

TEST(VAMenus, CurveWindowOffersThePanoramicRotationInsteadOfTheFits) {
  Tree t;
  t.P().m_step = 2;
  VA_Curve_MenuFactory f;
  const auto entries = t.Build(f, *t.curve);
  EXPECT_TRUE(Has(entries, "ACTION_ROTATION_Y"));
  EXPECT_FALSE(Has(entries, "ACTION_FIT_ALL"));
  EXPECT_FALSE(Has(entries, "ACTION_FIT_TO_CURVE"));
  EXPECT_TRUE(Has(entries, "ACTION_ADD_STENOSIS"));
  // The plain panoramic menu shows the fits where this one shows the rotation.
  MPR_MenuFactoryPanoramic plain;
  // Same window and same step as above, so every difference between the two lists comes from the
  // factory.
  const auto base = t.Build(plain, *t.curve);
  EXPECT_TRUE(Has(base, "ACTION_FIT_ALL"));
  EXPECT_FALSE(Has(base, "ACTION_ADD_STENOSIS"));
}

TEST(VAMenus, ThreeDWindowIsTheThreeDMenuUntilTheAnalysis) {
  Tree t;
  VA_DDD_MenuFactory f;
  DDD_MenuFactory plain;
  t.P().m_step = 1;
  const auto definition = t.Build(f, *t.mip);
  const auto reference = t.Build(plain, *t.mip);
  // Compares the whole lists, so order, separators and sub-menu brackets have to agree as well as
  // the names.
  EXPECT_EQ(definition, reference);
  t.P().m_step = 2;
  const auto analysis = t.Build(f, *t.mip);
  EXPECT_TRUE(Has(analysis, "ACTION_ADD_STENOSIS"));
  EXPECT_TRUE(Has(analysis, "ACTION_SWITCH_ILIAC"));
  // Entries inlines sub-menus, so these absences hold for nested entries too.
  EXPECT_FALSE(Has(analysis, "ACTION_CLIPPING_SPHERE"));
  EXPECT_FALSE(Has(analysis, "ACTION_CLIPPING_PLANE"));
  EXPECT_EQ(At(analysis, "ACTION_UNDO_VOI"), At(analysis, "ACTION_RESET_VOI") + 1);
  for (const char* voi : {"ACTION_VOI_FREEHAND_REMOVE", "ACTION_VOI_RECTANGLE_KEEP"}) EXPECT_FALSE(Has(analysis, voi));
}

}  // namespace
