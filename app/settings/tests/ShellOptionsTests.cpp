// Registry options, interaction modes and the configuration files.
#include <settings/ConfigFiles.h>
#include <settings/InteractionModes.h>
#include <settings/RegistryOptions.h>

#include <foundation/GColor.h>
#include <foundation/Singleton.h>
#include <imagebank/CDICOMImage.h>
#include <shapekit/GE_Properties.h>
#include <win32/messagebox.h>
#include <win32/registry.h>
#include <win32/syscolors.h>

#include <gtest/gtest.h>
#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <variant>

namespace {

// The registry of this test program lives in a private folder; each test starts from an
// empty viewer key.
class RegistryTest : public ::testing::Test {
 public:
  // Created at the first call and kept until the program ends, so every test uses the same
  // registry folder. That is why SetUp has to empty the key between tests.
  static const kxtest::TempDir& Folder() {
    static kxtest::TempDir dir("kx-settings-registry");
    return dir;
  }
  void SetUp() override {
    // Both variables name the same folder, so nothing is read from or written to a registry
    // outside it.
    setenv("KX_REGISTRY_DIR", Folder().Path().c_str(), 1);
    setenv("KX_MACHINE_REGISTRY_DIR", Folder().Path().c_str(), 1);
    HKEY key = nullptr;
    // RegCreateKeyExA opens the key if it exists and makes it if not, so the first test and the
    // later ones take the same path.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, CRegistryOptions::kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr), ERROR_SUCCESS);
    // The index stays at 0 on purpose: deleting a value moves the others down, and counting up
    // would skip every second one. The loop ends when the enumeration has nothing left to give.
    for (DWORD i = 0;; ) {
      char name[256];
      // Must be set again in each round, because RegEnumValueA replaces the buffer size with the
      // length of the name it found.
      DWORD size = sizeof name;
      if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      RegDeleteValueA(key, name);
    }
    RegCloseKey(key);
  }
  using Value = std::variant<DWORD, std::string>;
  // Stores a number as REG_DWORD and a text as REG_SZ. The key must exist already, which SetUp
  // sees to.
  void Set(const char* name, Value value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, CRegistryOptions::kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    if (auto* d = std::get_if<DWORD>(&value))
      RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(d), sizeof *d);
    else {
      const std::string& s = std::get<std::string>(value);
      // The length of a REG_SZ value includes its terminating zero, hence the + 1.
      RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(s.c_str()), static_cast<DWORD>(s.size() + 1));
    }
    RegCloseKey(key);
  }
};

}  // namespace

TEST_F(RegistryTest, AbsentValuesKeepTheirDefaults) {
  CRegistryOptions options;
  options.ReadPass1();
  EXPECT_EQ(options.exePath, ".");
  EXPECT_EQ(options.programData, ".");
  FWK::GParameterSet global;
  options.ReadPass2(global);
  EXPECT_TRUE(options.mipMprEnabled);
  EXPECT_FALSE(options.useDictation);
  // Starts as EPS_OK, so the expected code can only come from the lookup. Without the registry
  // value the options group is not published at all.
  FWK::EPS_ERROR_CODE found = FWK::EPS_OK;
  global.GetParameterSetValue("APPLICATION_OPTIONS", 0, &found);
  EXPECT_EQ(found, FWK::EPS_KEY_NOT_FOUND);
  EXPECT_DOUBLE_EQ(options.cineAverageThreshold, 20.0);
  EXPECT_DOUBLE_EQ(options.cineSlopeThreshold, 0.15);
  EXPECT_EQ(options.minimumAvailableMemory, 128u);
  EXPECT_EQ(options.mouseSensitivity, 2);
  EXPECT_EQ(options.minDistanceToActivateWorkingMode, 1);
  EXPECT_EQ(options.codecConfigFolder, ".ConfigCodecMpeg");
  EXPECT_EQ(options.GetWindowingPresetsFilePath(), ".\\Config\\windowing presets.xml");
}

TEST_F(RegistryTest, ValuesFollowTheirRules) {
  kxtest::TempDir install("kx-settings-install");
  // Writing a file creates its folder. The folders must exist, because a dictionaries path is
  // accepted only if it is there.
  install.Write("bin/.keep", "");
  install.Write("Languages/.keep", "");
  Set("Exe Path", install.Path() + "/bin");
  Set("ProgramData", std::string("/data/viewer"));
  Set("USE_DICTATION", DWORD{1});
  Set("Enable MIP-MPR", DWORD{0});
  Set("ENABLE_CARE_EXPORT", DWORD{1});
  // 2 is not taken as true here, and the same holds for "EnablePR" below: both options end up
  // false.
  Set("VirtualisationMode", DWORD{2});
  // The slope is stored in hundredths, so 25 is read as 0.25. The average threshold has no such
  // scale: 31 stays 31.0.
  Set("CineSlopeThreshold", DWORD{25});
  Set("CineAverageThreshold", DWORD{31});
  // 10 is beyond the accepted range, so the default 2 is kept; further down 9 is accepted.
  Set("MOUSE_SENSITIVITY", DWORD{10});
  Set("MIN_DISTANCE_TO_ACTIVATE_WORKING_MODE", DWORD{9});
  // A folder that does not exist is dropped, and the option becomes empty.
  Set("HelpDocumentsDirectory", std::string("/nonexistent/help"));
  Set("Embedded DB datadir", std::string("/var/lib/viewer/db"));
  Set("EnablePR", DWORD{2});
  CRegistryOptions options;
  options.ReadPass1();
  FWK::GParameterSet global;
  options.ReadPass2(global);
  EXPECT_EQ(options.programData, "/data/viewer");
  EXPECT_FALSE(options.mipMprEnabled);
  EXPECT_TRUE(options.useDictation);
  // The option is also published in the global parameter set, for code that does not hold the
  // options object.
  EXPECT_TRUE(global.GetParameterSetValue("APPLICATION_OPTIONS")->GetBoolValue("EnableDictation"));
  EXPECT_TRUE(options.careExport);
  EXPECT_FALSE(options.virtualisationMode);
  EXPECT_DOUBLE_EQ(options.cineSlopeThreshold, 0.25);
  EXPECT_DOUBLE_EQ(options.cineAverageThreshold, 31.0);
  EXPECT_EQ(options.mouseSensitivity, 2);
  EXPECT_EQ(options.minDistanceToActivateWorkingMode, 9);
  EXPECT_EQ(options.helpDocumentsDirectory, "");
  EXPECT_FALSE(options.enablePR);
  // Without "DictionariesPath": the program folder + "/../Languages", which exists.
  EXPECT_EQ(options.dictionariesPath, install.Path() + "/bin/../Languages");
  EXPECT_EQ(options.codecConfigFolder, install.Path() + "/bin\\ConfigCodecMpeg");
  EXPECT_EQ(options.embeddedDbDatadir, "/var/lib/viewer/db");
  Set("MOUSE_SENSITIVITY", DWORD{9});
  // A path that was given but does not exist gives an empty result. The fallback to the Languages
  // folder is not used, although that folder is still there.
  Set("DictionariesPath", std::string("/nonexistent/dict"));
  // The second pass can run again on the same object and replaces what the first run set.
  options.ReadPass2(global);
  EXPECT_EQ(options.mouseSensitivity, 9);
  EXPECT_EQ(options.dictionariesPath, "");
}

namespace {
// Stands in for the mouse and the window: a test changes the fields, and the state reads them
// through its callbacks. The callbacks hold this object's address, so a Gesture must not be copied
// or moved.
struct Gesture {
  CInteractionState::Point cursor;
  unsigned held = 0;
  bool measurement = false;
  int refreshes = 0;
  // Declared last, so the fields the callbacks read are initialised before the state is built.
  CInteractionState state{CInteractionState::Environment{[this] { return cursor; }, [this] { return held; },
                                                         [this] { return measurement; }, [this] { ++refreshes; }}};
};
using S = CInteractionState;
}  // namespace

TEST(InteractionModes, ButtonsKeysAndDistancesGiveTheModes) {
  Gesture g;
  EXPECT_EQ(g.state.SetInteractionMode(6), 6);
  EXPECT_EQ(g.refreshes, 1);
  // A move of 1 pixel with the minimum distance 1 starts nothing; 2 pixels start the drag.
  g.state.TranslateMouseToInteraction(S::kLeftDown, S::kLeft, 0, true, false, 0);
  // The press alone sets the effective mode, the tool that would act. The working mode, the drag
  // in progress, stays 0 until the pointer has moved far enough.
  EXPECT_EQ(g.state.effectiveMode(), 6);
  EXPECT_EQ(g.state.workingMode(), 0);
  g.cursor = {1, 0};
  g.state.TranslateMouseToInteraction(S::kMouseMove, S::kLeft, 0, true, false, 0);
  EXPECT_EQ(g.state.workingMode(), 0);
  // The distance counts from the press at (0, 0). Measured from the previous move at (1, 0) it
  // would be 1, and the drag would not start.
  g.cursor = {2, 0};
  g.state.TranslateMouseToInteraction(S::kMouseMove, S::kLeft, 0, true, false, 0);
  EXPECT_EQ(g.state.workingMode(), 6);
  // Selecting a tool while dragging has no effect; Escape ends the drag.
  EXPECT_EQ(g.state.SetInteractionMode(4), 0);
  // The refused selection returns 0 and leaves the tool chosen before in place.
  EXPECT_EQ(g.state.selectedMode(), 6);
  // 27 is the Escape key. The left button is still reported as held, yet the drag stops and the
  // effective mode becomes neutral.
  g.state.TranslateMouseToInteraction(S::kKeyDown, S::kLeft, 27, true, false, 0);
  EXPECT_EQ(g.state.workingMode(), 0);
  EXPECT_EQ(g.state.effectiveMode(), 0);

  // The first four fields are the input, the last two the expected result. For example, tool 4
  // with Ctrl and the left button gives effective mode 6, and working mode 0 because that drag
  // still waits for movement.
  struct Case {
    int selected;
    unsigned message, flags;
    bool measurement;
    int effective, working;
  };
  for (const Case c : {Case{4, S::kLeftDown, S::kLeft | S::kCtrl, false, 6, 0},   // Ctrl swaps pan and zoom
                       Case{11, S::kRightDown, S::kRight, false, 2, 0},            // right alone: windowing
                       Case{11, S::kRightDown, S::kRight, true, 11, 11},           // unless a measurement is active
                       Case{6, S::kMiddleDown, S::kMiddle, false, 4, 0},           // middle alone: pan
                       Case{11, S::kLeftDown, S::kLeft | S::kRight, false, 6, 0},  // both: zoom
                       Case{13, S::kLeftDown, S::kLeft, false, 13, 13}}) {         // not a drag mode: at once
    // A new state for each case, so no gesture carries over into the next.
    Gesture h;
    h.measurement = c.measurement;
    h.state.SetInteractionMode(c.selected);
    h.state.TranslateMouseToInteraction(c.message, c.flags, 0, true, false, 0);
    EXPECT_EQ(h.state.effectiveMode(), c.effective) << c.selected << " " << c.message;
    EXPECT_EQ(h.state.workingMode(), c.working) << c.selected << " " << c.message;
  }
  // Without the right to start, the effective mode is neutral.
  Gesture idle;
  // The fourth argument is the right to start, which is refused here.
  idle.state.TranslateMouseToInteraction(S::kMouseMove, 0, 0, false, false, 0);
  EXPECT_EQ(idle.state.effectiveMode(), 0);
  // Releasing the last button ends the gesture.
  Gesture up;
  up.state.SetInteractionMode(13);
  up.state.TranslateMouseToInteraction(S::kLeftDown, S::kLeft, 0, true, false, 0);
  up.state.TranslateMouseToInteraction(S::kLeftUp, 0, 0, true, false, 0);
  EXPECT_EQ(up.state.workingMode(), 0);
  // After a normal release the selected tool is effective again, unlike after Escape, which left
  // 0.
  EXPECT_EQ(up.state.effectiveMode(), 13);
  EXPECT_TRUE(up.state.IsInteractionModeSelectable());
  up.state.SetInteractionMode(31);
  EXPECT_TRUE(up.state.IsQCAContourMode());
  // Whether another tool may be chosen depends on the current mode: 13 allowed it, 31 does not.
  EXPECT_FALSE(up.state.IsInteractionModeSelectable());
  up.state.SetInteractionMode(8);
  EXPECT_TRUE(up.state.IsDragMode());
}

namespace {
// Collects the text of message boxes in place of showing them, so a test can count them and needs
// nobody to press a button.
class ConfigFilesTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The handler keeps a pointer to this fixture, so TearDown must remove it before the fixture
    // is destroyed. Each box is answered with OK.
    KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      messages.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override { KxSetMessageBoxHandler({}); }
  std::vector<std::string> messages;
  kxtest::TempDir dir{"kx-settings-config"};
};
}  // namespace

TEST_F(ConfigFilesTest, ColoursFallBackToTheSystemColours) {
  // Makes sure that the indexes 0 to 31 exist before colours are read by number.
  for (int i = 0; i <= 31; ++i) FWK::GAppColor::Add(("probe" + std::to_string(i)).c_str());
  std::unique_ptr<XML::CGXML> document;
  dir.Write("AppColors.xml", "<root><broken></root>");
  LoadApplicationColors(document, dir.File("AppColors.xml"));
  // The document object is created even though the file could not be parsed.
  ASSERT_TRUE(document);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Error in app color XML file during parsing :\n", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("Default colors will be used\n"), std::string::npos);
  EXPECT_EQ(FWK::GAppColor::Get(5), GetSysColor(5));
  // From here on the colour index and the system number differ by one: 25 takes system colour 26
  // and 30 takes 31, because Win32 leaves number 25 unassigned. Index 5 above maps to itself.
  EXPECT_EQ(FWK::GAppColor::Get(25), GetSysColor(26));
  EXPECT_EQ(FWK::GAppColor::Get(30), GetSysColor(31));
}

TEST_F(ConfigFilesTest, ColoursOfAValidFileAreApplied) {
  const std::string resources = std::string(KX_SOURCE_DIR) + "/persistkit/resources/";
  // The schema is put beside the XML file, in the same folder.
  dir.Write("appcolors.xsd", kxtest::TempDir::Read(resources + "appcolors.xsd"));
  dir.Write("AppColors.xml", kxtest::TempDir::Read(resources + "AppColors.xml"));
  int index = FWK::GAppColor::Add("cWindowActiveBorder");
  // A value that differs from the file's, so the check below proves that loading replaced it.
  FWK::GAppColor::Set(index, 0x123456);
  std::unique_ptr<XML::CGXML> document;
  LoadApplicationColors(document, dir.File("AppColors.xml"));
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(FWK::GAppColor::Get(index), 0x00ff8000u);
  ASSERT_TRUE(document);
  EXPECT_TRUE(document->GetRootNode("root"));
}

TEST_F(ConfigFilesTest, PresetsFallBackToTheBuiltInSetAndArePublished) {
  FWK::GParameterSet global;
  // An entry of another type already has the name under which the presets are published; it must
  // be replaced by a parameter set.
  global.AddIntValue("WINDOWING_PRESET", 1);
  auto presets = LoadWindowingPresets(dir.File("missing.xml"), global, "EN");
  ASSERT_TRUE(presets);
  EXPECT_EQ(presets->GetModalityCount(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("XML windowing presets file load failed", 0), 0u);
  // Even after a failed load a set is published, with nothing in it, so readers of the global set
  // find the type they expect.
  EXPECT_EQ(global.GetParameterSetValue("WINDOWING_PRESET")->GetSize(), 0u);
  const std::string resources = std::string(KX_SOURCE_DIR) + "/app/settings/resources/";
  dir.Write("windowing presets.xsd", kxtest::TempDir::Read(resources + "windowing presets.xsd"));
  dir.Write("windowing presets.xml", kxtest::TempDir::Read(resources + "windowing presets.xml"));
  presets = LoadWindowingPresets(dir.File("windowing presets.xml"), global, "EN");
  // Loading again replaces the empty set published before, now with six presets for CT.
  EXPECT_EQ(global.GetParameterSetValue("WINDOWING_PRESET")->GetParameterSetValue("CT")->GetSize(), 6u);
  SaveWindowingPresets(dir.File("windowing presets.xml"), presets);
  // Reads the saved file back through the plain reader, which shows that what was written can be
  // loaded.
  EXPECT_EQ(ReadWindowingPresetsFile(dir.File("windowing presets.xml"))->GetModalityCount(), 1);
}

// The settings' XML files with entities that would expand without end: each is refused
// with its message and the defaults serve (the interactive styles, read without a
// message, stay as they were), the memory staying bounded.
TEST_F(ConfigFilesTest, EntityBombsInTheSettingsFilesGiveTheirMessageAndTheDefaults) {
  // Taken before the first file is parsed, as the base for the memory limit at the end.
  const long long before = kxtest::ResidentBytesNow();
  for (const auto& [name, text] : kxtest::EntityBombs("root")) {
    SCOPED_TRACE(name);
    // Cleared before each loader, so the count of one belongs to that loader and that file.
    messages.clear();
    dir.Write("AppColors.xml", text);
    std::unique_ptr<XML::CGXML> document;
    LoadApplicationColors(document, dir.File("AppColors.xml"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error in app color XML file during parsing :\n", 0), 0u) << messages[0];
    EXPECT_EQ(FWK::GAppColor::Get(5), GetSysColor(5));

    messages.clear();
    dir.Write("windowing presets.xml", text);
    FWK::GParameterSet global;
    global.AddIntValue("WINDOWING_PRESET", 1);
    auto presets = LoadWindowingPresets(dir.File("windowing presets.xml"), global, "EN");
    ASSERT_TRUE(presets);
    EXPECT_EQ(presets->GetModalityCount(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("XML windowing presets file load failed", 0), 0u) << messages[0];

    // The interactive styles: the file is not read, the styles stay as they were.
    auto& library = FWK::Singleton<GE_InteractivePropertiesLibrary>::instance();
    // Copies the library into a map. Begin and Next fill the same two variables on each step, so
    // the values must be taken out before moving on.
    const auto styles = [&] {
      std::map<std::string, std::pair<int, int>> read;
      std::string style;
      GE_InteractiveProperties p;
      for (bool more = library.Begin(style, p); more; more = library.Next(style, p))
        read[style] = {static_cast<int>(p.m_arrowType), p.m_size};
      return read;
    };
    const auto kept = styles();
    dir.Write("InteractiveProperties.xml", text);
    CInteracivePropertiesSerializer().Load(dir.File("InteractiveProperties.xml"));
    // The library is shared by the whole program and may hold styles from other tests, so it is
    // compared with its own earlier state and not with an empty one.
    EXPECT_EQ(styles(), kept);
  }
  // Skipped when the starting size could not be measured. The peak covers the whole run of the
  // process, so one file that expanded is enough to exceed the limit, even if its memory was
  // released afterwards.
  if (before > 0) {
    EXPECT_LT(kxtest::PeakResidentBytes() - before, 300LL * 1024 * 1024);
  }
}

TEST_F(ConfigFilesTest, InteractiveStylesRoundTripAndArrowNames) {
  auto& library = FWK::Singleton<GE_InteractivePropertiesLibrary>::instance();
  // The library outlives each test; without clearing, styles left by another test would be saved
  // too.
  library.Clear();
  CInteracivePropertiesSerializer serializer;
  serializer.Save(dir.File("none.xml"));  // no kind: nothing written
  EXPECT_EQ(kxtest::TempDir::Read(dir.File("none.xml")), "");
  dir.Write("styles.xml",
            "<InteractivePropertiesLibrary>"
            "<InteractiveProperties Object=\"GE_Arrow\"><Arrow><Style>FULL</Style><Size>7</Size></Arrow></InteractiveProperties>"
            "<InteractiveProperties Object=\"GE_Line\"><Arrow><Style>regular</Style><Size>3</Size></Arrow></InteractiveProperties>"
            "<InteractiveProperties Object=\"GE_Text\"/>"
            "</InteractivePropertiesLibrary>");
  serializer.Load(dir.File("styles.xml"));
  std::string name;
  GE_InteractiveProperties p;
  std::map<std::string, std::pair<int, int>> read;
  for (bool more = library.Begin(name, p); more; more = library.Next(name, p))
    read[name] = {static_cast<int>(p.m_arrowType), p.m_size};
  // Each pair is the arrow type and the size: "FULL" with size 7 reads as (2, 7).
  EXPECT_EQ(read["GE_Arrow"], std::make_pair(2, 7));
  EXPECT_EQ(read["GE_Line"], std::make_pair(0, 3));  // lower case "regular" reads as SIMPLE
  EXPECT_EQ(read["GE_Text"], std::make_pair(0, 1));  // no Arrow: the defaults
  serializer.Save(dir.File("saved.xml"));
  std::string saved = kxtest::TempDir::Read(dir.File("saved.xml"));
  EXPECT_NE(saved.find("<Style>FULL</Style>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<Size>7</Size>"), std::string::npos);
  // Emptied first, so the styles found afterwards can only come from the saved file.
  library.Clear();
  serializer.Load(dir.File("saved.xml"));
  read.clear();
  for (bool more = library.Begin(name, p); more; more = library.Next(name, p)) read[name] = {p.m_arrowType, p.m_size};
  // All three kinds survive, including GE_Text, which had no Arrow element in the first file.
  EXPECT_EQ(read.size(), 3u);
  EXPECT_EQ(read["GE_Arrow"], std::make_pair(2, 7));
  // A file that does not load changes nothing and shows nothing.
  serializer.Load(dir.File("missing.xml"));
  EXPECT_TRUE(messages.empty());
}
