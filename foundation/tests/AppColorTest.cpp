// The named colours and the process-wide colour table. Tests that need a table that no
// module has filled yet run in a fresh copy of the test program (nothing in it registers
// colours at start-up); modules that register colours are loaded there at run time.
#include <foundation/GColor.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <testsupport/Diagnostics.h>

namespace {

// Runs the statements in a new process started from this test program, where the colour
// table is empty, and fails when any expectation there fails.
#define IN_FRESH_PROCESS(statements)                                                 \
  do {                                                                               \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                  \
    EXPECT_EXIT(                                                                     \
        {                                                                            \
          statements;                                                                \
          std::exit(::testing::Test::HasFailure() ? 1 : 0);                          \
        },                                                                           \
        ::testing::ExitedWithCode(0), "");                                           \
  } while (0)

// Runs one Set with diagnostics captured and returns the text it produced. An empty result means
// that the index was accepted without a warning.
std::string CaptureSet(int index, COLORREF value) {
  kxtest::CaptureDiagnostics();
  FWK::GAppColor::Set(index, value);
  return kxtest::GetCapturedDiagnostics();
}

// Same for the overload that finds the colour by name, so both ways of setting can be compared
// with the same expected text.
std::string CaptureSet(const char* name, COLORREF value) {
  kxtest::CaptureDiagnostics();
  FWK::GAppColor::Set(name, value);
  return kxtest::GetCapturedDiagnostics();
}

// Indices are handed out from 0 in order of registration, and a new colour reads as magenta,
// 0xFF00FF, until it is set. This needs an empty table, since an earlier registration would shift
// the indices.
TEST(AppColorDeathTest, FirstRegistrationOnAnEmptyTable) {
  // The body is a macro argument, so a comma outside parentheses, for example in a declaration of
  // two variables, would split it in two.
  IN_FRESH_PROCESS({
    EXPECT_EQ(FWK::GAppColor::NameOf(0), nullptr);
    EXPECT_EQ(FWK::GAppColor::Add("cFirst"), 0);
    EXPECT_EQ(FWK::GAppColor::Get(0), 0xFF00FFu);
    FWK::GAppColor::Set(0, 0x123456);
    EXPECT_EQ(FWK::GAppColor::Add("cFirst"), 0);
    EXPECT_EQ(FWK::GAppColor::Get(0), 0x123456u);  // registering again keeps the value
    EXPECT_EQ(FWK::GAppColor::Add("cSecond"), 1);
    EXPECT_EQ(FWK::GAppColor::Get(1), 0xFF00FFu);
  });
}

// The expected numbers form three adjoining blocks: 0 to 31 for the interface colours, 32 to 48
// starting with the viewer's list, and 49 to 60 for the volume module. That makes 61 entries, so
// 61 is the first index without a name. Loading the modules in the other order would swap the last
// two blocks.
TEST(AppColorDeathTest, ModulesRegisterTheInterfaceColoursFirst) {
  // A failing ASSERT in this body returns before std::exit is reached. Googletest reports such a
  // return from a death test statement as a failure, so a module that does not load cannot pass
  // unnoticed.
  IN_FRESH_PROCESS({
    void* viewer = dlopen(KX_COLORS_VIEWER_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(viewer, nullptr) << dlerror();
    void* volume = dlopen(KX_COLORS_VOLUME_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(volume, nullptr) << dlerror();
    using IndexFn = int (*)(const char*);
    auto viewerIndex = reinterpret_cast<IndexFn>(dlsym(viewer, "kx_viewer_module_index"));
    auto volumeIndex = reinterpret_cast<IndexFn>(dlsym(volume, "kx_volume_module_index"));
    ASSERT_NE(viewerIndex, nullptr);
    ASSERT_NE(volumeIndex, nullptr);

    EXPECT_EQ(FWK::GAppColor::IndexOf("cScrollbar"), 0);
    EXPECT_EQ(FWK::GAppColor::IndexOf("cMenu"), 4);
    EXPECT_EQ(FWK::GAppColor::IndexOf("cHotLight"), 25);
    EXPECT_EQ(FWK::GAppColor::IndexOf("cWindowActiveBorder"), 31);
    // The second module finds the interface colours where the first one put them.
    EXPECT_EQ(viewerIndex("cScrollbar"), 0);
    EXPECT_EQ(volumeIndex("cScrollbar"), 0);
    EXPECT_EQ(viewerIndex("cWindowActiveBorder"), 31);
    EXPECT_EQ(volumeIndex("cWindowActiveBorder"), 31);
    // The other lists follow in the order in which the modules started.
    EXPECT_EQ(viewerIndex("cOverlayDICOM"), 32);
    EXPECT_EQ(viewerIndex("cCadFailureColor"), 48);
    EXPECT_EQ(volumeIndex("cStaticElement"), 49);
    EXPECT_EQ(volumeIndex("cAxial"), 54);
    EXPECT_EQ(volumeIndex("cExportStackInfo"), 60);
    EXPECT_EQ(FWK::GAppColor::NameOf(60), std::string("cExportStackInfo"));
    EXPECT_EQ(FWK::GAppColor::NameOf(61), nullptr);
    EXPECT_EQ(FWK::GAppColor::Get(60), 0xFF00FFu);
  });
}

// Works on the table of the running process, which keeps its names and values from one test to the
// next. Tests therefore use the indices returned by Add instead of fixed numbers, and set a value
// before they rely on it.
class AppColorTable : public testing::Test {
 protected:
  // Can run before each test because adding a known name returns its existing index and keeps its
  // value.
  void SetUp() override {
    menu = FWK::GAppColor::Add("cMenu");
    other = FWK::GAppColor::Add("cTableTestOther");
  }
  // Starts at -1, the answer for an unknown name, so an index that was not assigned cannot pass
  // for a real one.
  int menu = -1;
  int other = -1;
};

TEST_F(AppColorTable, LookupByNameIsExact) {
  EXPECT_GE(menu, 0);
  EXPECT_NE(menu, other);
  EXPECT_EQ(FWK::GAppColor::IndexOf("cMenu"), menu);
  // A different case, a trailing space and a shortened name must all miss, and a null name is
  // answered with -1 as well.
  EXPECT_EQ(FWK::GAppColor::IndexOf("cmenu"), -1);
  EXPECT_EQ(FWK::GAppColor::IndexOf("cMenu "), -1);
  EXPECT_EQ(FWK::GAppColor::IndexOf("cMen"), -1);
  EXPECT_EQ(FWK::GAppColor::IndexOf(nullptr), -1);
  EXPECT_STREQ(FWK::GAppColor::NameOf(menu), "cMenu");
  EXPECT_EQ(FWK::GAppColor::Add("cMenu"), menu);
}

TEST_F(AppColorTable, OutOfRangeIndicesGiveMagentaAndNoName) {
  // The index of the newest entry plus one is the size of the table. This holds as long as no name
  // is added after cTableTestLast. With just the three names of these tests the indices are 0, 1
  // and 2, so count is 3 and the loop tries -1, 3 and 103.
  const int count = FWK::GAppColor::Add("cTableTestLast") + 1;
  for (int index : {-1, count, count + 100}) {
    EXPECT_EQ(FWK::GAppColor::Get(index), 0xFF00FFu) << index;
    EXPECT_EQ(FWK::GAppColor::NameOf(index), nullptr) << index;
  }
}

TEST_F(AppColorTable, SetByIndexAndByName) {
  // Empty text shows that a valid target gives no warning; the reads that follow show that the
  // value arrived.
  EXPECT_EQ(CaptureSet(menu, 0x2D2D2D), "");
  EXPECT_EQ(FWK::GAppColor::Get(menu), 0x2D2D2Du);
  EXPECT_EQ(CaptureSet("cMenu", 0x00C8C8), "");
  EXPECT_EQ(FWK::GAppColor::Get(menu), 0x00C8C8u);
  // No test here sets this colour, so it must still have its initial magenta. A Set that reached a
  // neighbouring entry would show up here.
  EXPECT_EQ(FWK::GAppColor::Get(other), 0xFF00FFu);
}

TEST_F(AppColorTable, UnknownTargetsChangeNothingAndWarn) {
  // A known value set beforehand lets the last check prove that the rejected calls left this entry
  // alone.
  FWK::GAppColor::Set(menu, 0x010203);
  const int count = FWK::GAppColor::Add("cTableTestLast") + 1;
  // The table's own words, in UTF-8, with the index (-1 for a name that is not registered).
  const auto warning = [](int index) {
    // The two escapes are the UTF-8 bytes of one accented letter. The space after them also ends
    // the second escape; a hexadecimal letter directly behind it would be read as part of the
    // number. For -5 the text begins "WARNING : -5 ne correspond".
    return "WARNING : " + std::to_string(index) + " ne correspond \xC3\xA0 aucune couleur.\n";
  };
  EXPECT_EQ(CaptureSet("cmenu", 0xFFFFFF), warning(-1));
  // Setting an unknown name must not register it.
  EXPECT_EQ(FWK::GAppColor::IndexOf("cmenu"), -1);
  EXPECT_EQ(CaptureSet(count, 0xFFFFFF), warning(count));
  EXPECT_EQ(CaptureSet(-5, 0xFFFFFF), warning(-5));
  EXPECT_EQ(FWK::GAppColor::Get(menu), 0x010203u);
}

// Each channel is multiplied, cut to an integer and reduced to 8 bits on its own, without
// saturation. With factor 2, green 128 becomes 256 and wraps to 0, while blue 255 becomes 510 and
// wraps to 254. With 0.5, blue gives 127.5 and is cut to 127.
TEST(AppColorAttenuateTest, EachChannelScaledCutAndWrapped) {
  const COLORREF color = RGB(64, 128, 255);  // red 64, green 128, blue 255
  const struct { float factor; COLORREF expected; } cases[] = {
      {0.5f, RGB(32, 64, 127)},
      {2.0f, RGB(128, 0, 254)},  // 256 and 510 keep their low 8 bits
      {1.0f, color},
      {0.0f, 0},
      {0.999f, RGB(63, 127, 254)},  // cut towards zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FWK::GAppColor::GetAttenuateColor(color, c.factor), c.expected) << c.factor;
  }
  // RGB leaves the top byte at 0, so equality with color shows that the 0xFF put there is dropped
  // even at factor 1.
  EXPECT_EQ(FWK::GAppColor::GetAttenuateColor(0xFF000000u | color, 1.0f), color);  // top byte cleared
}

// Checks both directions of the mapping for the five groups, then the answers for values outside
// it.
TEST(ColorTest, GroupNamesAndNumbers) {
  const struct { FWK::E_COLOR_GROUPE group; const char* name; } groups[] = {
      {FWK::COLOR_GRP_PRINCIPAL, "Principal"}, {FWK::COLOR_GRP_INTERFACE, "Interface"},
      {FWK::COLOR_GRP_DD, "DD"}, {FWK::COLOR_GRP_VOL, "Vol"}, {FWK::COLOR_GRP_CARDIO, "Cardio"}};
  for (const auto& g : groups) {
    EXPECT_EQ(FWK::GColor::GetColorGrpChar(g.group), g.name);
    EXPECT_EQ(FWK::GColor::GetColorGrpEnum(g.name), g.group);
  }
  // Numbers without a group give an empty name.
  EXPECT_EQ(FWK::GColor::GetColorGrpChar(static_cast<FWK::E_COLOR_GROUPE>(0)), "");
  EXPECT_EQ(FWK::GColor::GetColorGrpChar(static_cast<FWK::E_COLOR_GROUPE>(6)), "");
  EXPECT_EQ(FWK::GColor::GetColorGrpChar(static_cast<FWK::E_COLOR_GROUPE>(-1)), "");
  // The text must match exactly: other case, a trailing space or an extra letter give 0. Since 0
  // itself has no name, unknown text converted to a number and back ends up empty.
  for (const char* text : {"", "cardio", "CARDIO", "Cardio ", "Vols"}) {
    EXPECT_EQ(FWK::GColor::GetColorGrpEnum(text), 0) << text;
  }
}

// Sets the four fields by hand and then checks an assigned and a copy-constructed object against
// them.
TEST(ColorTest, CopiesTakeAllFourFields) {
  FWK::GColor color;
  EXPECT_TRUE(color.m_name.empty());
  EXPECT_TRUE(color.m_label.empty());
  color.m_value = 0x00FF8000;
  color.m_name = "cWindowActiveBorder";
  color.m_label = "Active window";
  color.m_configurable = false;
  FWK::GColor assigned;
  assigned = color;
  const FWK::GColor copy(color);
  // The element type is written out because the two addresses differ in constness, GColor* and
  // const GColor*, and could not be deduced as one type.
  for (const FWK::GColor* c : std::initializer_list<const FWK::GColor*>{&assigned, &copy}) {
    EXPECT_EQ(c->m_value, 0x00FF8000u);
    EXPECT_EQ(c->m_name, "cWindowActiveBorder");
    EXPECT_EQ(c->m_label, "Active window");
    EXPECT_FALSE(c->m_configurable);
  }
}

}  // namespace
