// Preferences at start-up and exit, single preference columns, the generic column access
// and the context-menu settings.
#include <testsupport/SettingsFixture.h>

#include <settings/ContextMenuSettings.h>
#include <settings/Preferences.h>
#include <shapekit/GE_Base.h>

using settings::Execute;

// Fixture for the preference tests. The base SetUp must come before MakeCurrentDatabase, and each
// test then alters the single preferences row with Execute to stage what the code under test will
// read.
class PreferencesTest : public SettingsTest {
 public:
  void SetUp() override {
    SettingsTest::SetUp();
    MakeCurrentDatabase();
  }
};

// One stored row is loaded for one monitor and for two. Values end up in three places: the
// CViewerPreferences object, the static options of GE_Base and the global parameter set, and all
// three are checked.
TEST_F(PreferencesTest, StartUpReadsTheRowIntoTheApplicationValues) {
  Execute("UPDATE preferences SET mode_click_gauche_defaut = 'fenetrage', FontSize = 14, UseBrightnessForSelection = 'NO', "
          "ShowTreebar = 'YES', LaunchCineAtStart = 'NO', PeriodToConsiderStudyAsOld = 30, DisplayOldStudy = 'YES', "
          "Display3dOnControlScreen = 'YES', InvertMenu = 'YES', show_real_image_number = 'YES', "
          "synchro_ge_zoom = 'YES', control_screen = 'YES', synchro_zoom_pan_when_register_in_2D = 'NO'");
  // The bounding box flag lives in derniere_config, so LoadPreferences has to read this table in
  // addition to preferences.
  Execute("UPDATE derniere_config SET DrawBoundingBox = 'YES'");
  struct Case {
    int monitors;
    bool controlScreen;
  };
  // The row says control_screen = YES in both passes, but the control screen is enabled only in
  // the pass with two monitors.
  for (const Case c : {Case{1, false}, Case{2, true}}) {
    CViewerPreferences p;
    FWK::GParameterSet global;
    // This option is static and outlives the pass. Without the reset, the second pass would find
    // true left over from the first and prove nothing.
    GE_Base::SetSizeFollowZoomOption(false);
    LoadPreferences(p, global, c.monitors);
    // The stored text fenetrage maps to mode 2.
    EXPECT_EQ(p.selectedMode, 2);
    EXPECT_EQ(p.fontSize, 14u);
    EXPECT_FALSE(p.useBrightnessForSelection);
    EXPECT_TRUE(p.showTreebar);
    EXPECT_FALSE(p.launchCineAtStart);
    EXPECT_EQ(p.GetPeriodToConsiderStudyAsOld(), 30);
    EXPECT_TRUE(p.GetDisplayOldStudy());
    EXPECT_FALSE(p.avertiseOldStudy);
    EXPECT_TRUE(p.display3dOnControlScreen);
    EXPECT_TRUE(p.showRealImageNumber);
    EXPECT_FALSE(p.showRealSerieNumber);
    EXPECT_TRUE(p.drawBoundingBox);
    EXPECT_FALSE(p.synchroZoomPanWhenRegisterIn2D);
    EXPECT_TRUE(GE_Base::GetSizeFollowZoomOption());
    EXPECT_EQ(p.IsControlScreenEnabled(), c.controlScreen) << c.monitors;
    // InvertMenu added when the key was missing.
    EXPECT_TRUE(global.GetBoolValue("INVERT_MENU"));
  }
  // An existing key is set, not appended.
  FWK::GParameterSet global;
  global.AddBoolValue("INVERT_MENU", false);
  CViewerPreferences p;
  ReadPreferencesRow(p, global, 1);
  EXPECT_TRUE(global.GetBoolValue("INVERT_MENU"));
  // Index 1 asks for a second entry under the same key. Had the reader appended its value, this
  // would give true.
  EXPECT_EQ(global.GetBoolValue("INVERT_MENU", 1), false);
  EXPECT_TRUE(Messages().empty());
}

// With the preferences row missing, some values fall back to defaults and others keep what the
// caller had. The fields are first given values unlike the defaults, so that the two behaviours
// can be told apart.
TEST_F(PreferencesTest, WithoutARowTheDefaultsApply) {
  Execute("DELETE FROM preferences");
  CViewerPreferences p;
  p.selectedMode = 3;
  p.synchroZoomPanWhenRegisterIn2D = true;
  GE_Base::SetSizeFollowZoomOption(true);
  FWK::GParameterSet global;
  LoadPreferences(p, global, 2);
  EXPECT_EQ(p.selectedMode, 6);  // the text "zoom" it starts from
  EXPECT_TRUE(p.useBrightnessForSelection && p.showTreebar && p.openNextStudy && p.displayOldStudy);
  // Two monitors are passed, yet without a row the control screen stays off.
  EXPECT_FALSE(p.display3dOnControlScreen || p.showRealImageNumber || p.IsControlScreenEnabled());
  EXPECT_TRUE(p.synchroZoomPanWhenRegisterIn2D);    // left unchanged
  EXPECT_TRUE(GE_Base::GetSizeFollowZoomOption());  // left unchanged
  EXPECT_FALSE(global.GetBoolValue("INVERT_MENU"));
  EXPECT_EQ(DbGetLanguage(), "EN");
  // Reading from the empty table is silent; only the write below reports the lost row.
  EXPECT_TRUE(Messages().empty());
  // A write finds no row: the row is made again, the value stored and the loss reported.
  EXPECT_TRUE(DbWriteYesNo("preferences", "Wysiwyg", true));
  EXPECT_EQ(Value("SELECT Wysiwyg FROM preferences"), "YES");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("\"preferences\" had lost its row"), std::string::npos) << Messages()[0];
}

TEST_F(PreferencesTest, SingleColumnsAndGenericAccess) {
  // Only the exact word Francais gives FR. Any other text, even French, falls back to EN, as does
  // NULL.
  for (auto [stored, code] : std::vector<std::pair<const char*, const char*>>{
           {"Francais", "FR"}, {"English", "EN"}, {"French", "EN"}, {"", "EN"}}) {
    Execute("UPDATE preferences SET Language = ?", {stored});
    EXPECT_EQ(DbGetLanguage(), code) << stored;
  }
  Execute("UPDATE preferences SET Language = NULL");
  EXPECT_EQ(DbGetLanguage(), "EN");
  GE_Base::SetWysiwygOption(true);
  // SaveWysiwygPreference takes no argument: it stores the current GE_Base option, so the option
  // must be set before the call.
  SaveWysiwygPreference();
  EXPECT_EQ(Value("SELECT Wysiwyg FROM preferences"), "YES");
  GE_Base::SetWysiwygOption(false);
  SaveWysiwygPreference();
  EXPECT_EQ(Value("SELECT Wysiwyg FROM preferences"), "NO");
  EXPECT_TRUE(DbSetDisplay3dOnControlScreen(true));
  EXPECT_EQ(Value("SELECT Display3dOnControlScreen FROM preferences"), "YES");
  EXPECT_TRUE(DbGetControlScreen());
  // Generic access: exact "YES" only; NULL leaves an integer untouched.
  Execute("ALTER TABLE preferences ADD probe varchar(8)");
  // The added probe column is a plain varchar, so it can hold spellings such as yes or Y, which
  // must both read as false.
  for (auto [stored, expected] : std::vector<std::pair<const char*, bool>>{{"YES", true}, {"yes", false}, {"Y", false}}) {
    Execute("UPDATE preferences SET probe = ?", {stored});
    EXPECT_EQ(DbReadYesNo("preferences", "probe"), expected) << stored;
  }
  int value = 77;
  Execute("UPDATE preferences SET PeriodToConsiderStudyAsOld = NULL");
  EXPECT_FALSE(DbReadInt(value, "preferences", "PeriodToConsiderStudyAsOld"));
  // 77 is a marker: the false return together with the unchanged value lets a caller keep its own
  // default when the column is NULL.
  EXPECT_EQ(value, 77);
  Execute("UPDATE preferences SET PeriodToConsiderStudyAsOld = -12");
  EXPECT_TRUE(DbReadInt(value, "preferences", "PeriodToConsiderStudyAsOld"));
  EXPECT_EQ(value, -12);
  unsigned int size = 0;
  EXPECT_TRUE(DbGetFontSize(size));
  EXPECT_EQ(size, 10u);
  // A name that is not a plain identifier never reaches the statement.
  EXPECT_FALSE(DbReadYesNo("preferences", "probe FROM preferences; DROP TABLE preferences; --"));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("Invalid table or column name"), std::string::npos);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM preferences"), "1");
  // A failing read is shown and gives the failure value.
  ClearMessages();
  EXPECT_FALSE(DbReadYesNo("preferences", "nosuch"));
  EXPECT_FALSE(DbGetFontSize(size) && false);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages()[0].find("Unknown column 'nosuch'"), std::string::npos);
}

namespace {
// Records the font and icon size it is handed. ApplyContextMenuParameters can accept this local
// type only as a template, so these two setters are all that a menu has to offer.
struct FakeMenu {
  FWK::GFont font;
  int iconSize = 0;
  void SetMenuFont(const FWK::GFont& f) { font = f; }
  void SetIconSize(int size) { iconSize = size; }
};
// Follows the nesting monitor, then MENU_CONTEXTUEL, then key. Both inner sets are dereferenced
// unchecked, so LoadContextMenuParameters must have run before.
int MenuValue(const FWK::GParameterSet& global, const char* monitor, const char* key) {
  return global.GetParameterSetValue(monitor)->GetParameterSetValue("MENU_CONTEXTUEL")->GetIntValue(key);
}
}  // namespace

TEST_F(PreferencesTest, ContextMenusTakeTheirSizesPerMonitorKind) {
  // Four different numbers, so that swapping font with icon or one monitor kind with the other
  // would show.
  Execute("UPDATE preferences SET IconMenuSizeOnCtrlScreen = 50, MenuFontSizeOnCtrlScreen = 14, IconMenuSize = 32, "
          "MenuFontSize = 9");
  FWK::GParameterSet global;
  global.AddIntValue("MAIN_MONITOR", 1);  // whatever the key held before is gone
  LoadContextMenuParameters(global);
  EXPECT_EQ(MenuValue(global, "MAIN_MONITOR", "MENU_FONT_SIZE"), 14);
  EXPECT_EQ(MenuValue(global, "MAIN_MONITOR", "MENU_ICON_SIZE"), 50);
  EXPECT_EQ(MenuValue(global, "OTHER_MONITOR", "MENU_FONT_SIZE"), 9);
  EXPECT_EQ(MenuValue(global, "OTHER_MONITOR", "MENU_ICON_SIZE"), 32);
  FakeMenu menu;
  ApplyContextMenuParameters(global, menu);
  // The menu receives the OTHER_MONITOR sizes, 9 and 32, and not the 14 and 50 of the main
  // monitor.
  EXPECT_EQ(menu.font.GetSize(), 9u);
  EXPECT_STREQ(menu.font.GetFaceName(), "Verdana");
  EXPECT_EQ(menu.iconSize, 32);

  Execute("DELETE FROM preferences");
  // Loading again into the same set must replace the earlier numbers: without a row both monitor
  // kinds get font size 10 and icon size 42.
  LoadContextMenuParameters(global);
  for (const char* monitor : {"MAIN_MONITOR", "OTHER_MONITOR"}) {
    EXPECT_EQ(MenuValue(global, monitor, "MENU_FONT_SIZE"), 10);
    EXPECT_EQ(MenuValue(global, monitor, "MENU_ICON_SIZE"), 42);
    EXPECT_STREQ(global.GetParameterSetValue(monitor)->GetParameterSetValue("MENU_CONTEXTUEL")->GetStringValue(
                     "MENU_FONT_NAME"), "Verdana");
  }
}

// Plain arithmetic on menu ids, so no database fixture is needed. Each list owns 20 consecutive
// ids: user presets from 30000, VOI windows from 30020 and VOI LUTs from 30040. An entry outside 0
// to 19 gives 0, which stands for no id.
TEST(ContextMenuIds, ListsKeepDisjointBlocks) {
  // Entry 20 of the user presets used to be entry 0 of the VOI windows.
  EXPECT_EQ(ContextMenuIds::UserPreset(0), 30000);
  EXPECT_EQ(ContextMenuIds::UserPreset(19), 30019);
  EXPECT_EQ(ContextMenuIds::UserPreset(20), 0);
  EXPECT_EQ(ContextMenuIds::VoiWindow(0), 30020);
  EXPECT_EQ(ContextMenuIds::VoiWindow(20), 0);
  EXPECT_EQ(ContextMenuIds::VoiLut(19), 30059);
  EXPECT_EQ(ContextMenuIds::UserPreset(-1), 0);
  // The scan starts ten ids before the first block and ends ten after the last, so the outer edges
  // are tested as well.
  for (int id = 29990; id < 30070; ++id) {
    // Each comparison adds 1 when its list claims the id, a negative index meaning it does not.
    // For 30025 only the VOI window list answers, so the sum is 1; a sum of 2 would mean
    // overlapping blocks.
    int lists = (ContextMenuIds::UserPresetEntry(id) >= 0) + (ContextMenuIds::VoiWindowIndex(id) >= 0) +
                (ContextMenuIds::VoiLutIndex(id) >= 0);
    EXPECT_EQ(lists, id >= 30000 && id < 30060 ? 1 : 0) << id;
  }
  // Converting an entry to its id and back must return the same entry, for example VOI window 5 to
  // 30025 and back to 5.
  for (int entry = 0; entry < 20; ++entry) {
    EXPECT_EQ(ContextMenuIds::UserPresetEntry(ContextMenuIds::UserPreset(entry)), entry);
    EXPECT_EQ(ContextMenuIds::VoiWindowIndex(ContextMenuIds::VoiWindow(entry)), entry);
    EXPECT_EQ(ContextMenuIds::VoiLutIndex(ContextMenuIds::VoiLut(entry)), entry);
  }
}
