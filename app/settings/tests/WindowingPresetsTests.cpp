// The windowing presets, their validated file and its parameter-set copy.
#include <settings/WindowingPresets.h>

#include <gtest/gtest.h>
#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>

namespace {

// Checks how windowing presets are read from XML, looked up by modality, edited, saved and turned
// into nested parameter sets. Reading validates the file against its schema and yields a shared
// CWindowingPresets, from which a test fetches one modality's collection, changes it and puts it
// back before writing. The file tests work in a temporary folder of their own, so the resources in
// the source tree are only read. The last test builds its presets in memory and needs no file.
const std::string kResources = std::string(KX_SOURCE_DIR) + "/app/settings/resources/";

struct PresetsFolder {
  kxtest::TempDir dir{"kx-presets"};
  PresetsFolder() {
    // The schema has to sit beside the XML file, which refers to it by bare file name.
    dir.Write("windowing presets.xsd", kxtest::TempDir::Read(kResources + "windowing presets.xsd"));
    dir.Write("windowing presets.xml", kxtest::TempDir::Read(kResources + "windowing presets.xml"));
  }
  std::string Path() const { return dir.File("windowing presets.xml"); }
  // Replaces the whole file. The text is inserted as raw XML without escaping, which lets a test
  // write invalid or unclosed elements.
  void WriteBody(const std::string& modalities) const {
    dir.Write("windowing presets.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:noNamespaceSchemaLocation=\"windowing presets.xsd\"><WindowingPresets>" + modalities +
                  "</WindowingPresets></root>\n");
  }
};

// Names are set in list order; level and width keep the defaults of CPreset.
CPreset Named(std::initializer_list<std::pair<const char*, const char*>> names) {
  CPreset p;
  for (auto& [code, name] : names) p.SetName(code, name);
  return p;
}

}  // namespace

TEST(WindowingPresets, TheDefaultFileReadsSixCtPresets) {
  PresetsFolder folder;
  auto presets = ReadWindowingPresetsFile(folder.Path());
  ASSERT_EQ(presets->GetModalityCount(), 1);
  EXPECT_EQ(presets->GetModalityName(0), "CT");
  CWindowingPresetsCollection ct;
  ASSERT_TRUE(presets->GetModalityPresets("CT", ct));
  ASSERT_EQ(ct.GetCount(), 6);
  EXPECT_EQ(ct.GetAt(1).GetName("FR"), "T\xEAte");  // ISO-8859-15
  EXPECT_EQ(ct.GetAt(1).GetName("EN"), "Head");
  EXPECT_EQ(ct.GetAt(2).GetLevel(), -700);
  EXPECT_EQ(ct.GetAt(2).GetWidth(), 1000u);
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // "d" would become part of the escape.
  EXPECT_TRUE(ct.ContainsName("FR", "M\xE9" "diastin"));
  EXPECT_FALSE(ct.ContainsName("FR", "m\xE9" "diastin"));
  // MR has no presets: the caller's collection stays as it was.
  CWindowingPresetsCollection mine;
  // One preset serves as a marker, so a collection that was cleared or filled would show in the
  // count.
  mine.Add(CPreset());
  EXPECT_FALSE(presets->GetModalityPresets("MR", mine));
  EXPECT_EQ(mine.GetCount(), 1);

  auto set = BuildWindowingPresetParameterSet(presets, "FR");
  auto ctSet = set->GetParameterSetValue("CT");
  ASSERT_TRUE(ctSet);
  EXPECT_EQ(ctSet->GetSize(), 6u);
  // Keys count from 1 while GetAt counts from 0, so "Preset 3" is GetAt(2), with level -700 and
  // width 1000.
  auto third = ctSet->GetParameterSetValue("Preset 3");
  EXPECT_EQ(third->GetIntValue("LEVEL"), -700);
  EXPECT_EQ(third->GetIntValue("WIDTH"), 1000);
  EXPECT_STREQ(third->GetParameterSetValue("NAMES")->GetStringValue("NAME"), "Poumon");
}

TEST(WindowingPresets, FilesBreakingTheSchemaAreNotRead) {
  PresetsFolder folder;
  // Each body has one defect, in order: zero width, a level of -32768, no Text, a Text without
  // lang, no modality at all, and an unclosed modality element, which is not even well-formed XML.
  const std::vector<std::string> bodies = {
      "<WindowingPresetsModality name=\"CT\"><Preset L=\"40\" W=\"0\"><Text lang=\"EN\">x</Text></Preset></WindowingPresetsModality>",
      "<WindowingPresetsModality name=\"CT\"><Preset L=\"-32768\" W=\"10\"><Text lang=\"EN\">x</Text></Preset></WindowingPresetsModality>",
      "<WindowingPresetsModality name=\"CT\"><Preset L=\"40\" W=\"10\"></Preset></WindowingPresetsModality>",
      "<WindowingPresetsModality name=\"CT\"><Preset L=\"40\" W=\"10\"><Text>x</Text></Preset></WindowingPresetsModality>",
      "",
      "<WindowingPresetsModality name=\"CT\"><Preset L=\"40\" W=\"10\"><Text lang=\"EN\">x</Text></Preset>",
  };
  for (const auto& body : bodies) {
    folder.WriteBody(body);
    try {
      ReadWindowingPresetsFile(folder.Path());
      // Reached only when the read did not throw.
      ADD_FAILURE() << "read: " << body;
    } catch (const std::string& text) {
      EXPECT_EQ(text.rfind("XML windowing presets file load failed", 0), 0u) << text;
      // The message must be longer than its fixed prefix, so some detail has to follow it.
      EXPECT_GT(text.size(), std::string("XML windowing presets file load failed").size()) << body;
    }
  }
  EXPECT_THROW(ReadWindowingPresetsFile(folder.dir.File("missing.xml")), std::string);
  // A file that no longer loads is left as it is when saving.
  std::string broken = kxtest::TempDir::Read(folder.Path());
  // The file still holds the last, unclosed body. Saving an empty set over it must neither throw
  // nor change a byte.
  WriteWindowingPresetsFile(folder.Path(), std::make_shared<CWindowingPresets>());
  EXPECT_EQ(kxtest::TempDir::Read(folder.Path()), broken);
}

TEST(WindowingPresets, SavingRewritesThePresetsInTheirOrder) {
  PresetsFolder folder;
  folder.WriteBody(
      "<WindowingPresetsModality name=\"CT\"><Preset L=\"-700\" W=\"1000\"><Text lang=\"FR\">Poumon</Text>"
      "<Text lang=\"EN\">Lungs</Text></Preset></WindowingPresetsModality>"
      "<WindowingPresetsModality name=\"CT\"><Preset L=\"1\" W=\"2\"><Text lang=\"EN\">second</Text></Preset>"
      "</WindowingPresetsModality><WindowingPresetsModality name=\"MR\"/>");
  auto presets = ReadWindowingPresetsFile(folder.Path());
  CWindowingPresetsCollection ct;
  ASSERT_TRUE(presets->GetModalityPresets("CT", ct));
  EXPECT_EQ(ct.GetCount(), 1);  // the first CT wins
  CWindowingPresetsCollection mr;
  // A modality element without presets still counts as present: the lookup succeeds with 0
  // entries, whereas an absent modality returns false.
  EXPECT_TRUE(presets->GetModalityPresets("MR", mr));
  EXPECT_EQ(mr.GetCount(), 0);
  // An edit: the main frame replaces the modality and saves.
  CPreset bone = Named({{"FR", "Os \"dur\" & <clair>"}, {"EN", "Bone"}});
  bone.SetLevel(500);
  bone.SetWidth(2500);
  ct.Add(bone);
  // The removal must come first, because AddModality keeps an existing entry of the same name and
  // the edit would be lost.
  presets->RemoveModality("CT");
  presets->AddModality("CT", ct);
  WriteWindowingPresetsFile(folder.Path(), presets);
  std::string text = kxtest::TempDir::Read(folder.Path());
  // The XML library writes attributes in name order, whatever the order they were set in.
  EXPECT_NE(text.find("L=\"-700\" W=\"1000\""), std::string::npos) << text;
  // FR came first in the input, yet EN is written first: names are kept in order of language code.
  EXPECT_LT(text.find("lang=\"EN\">Lungs"), text.find("lang=\"FR\">Poumon"));
  // The second CT was dropped on reading, so saving removes it from the file too.
  EXPECT_EQ(text.find("second"), std::string::npos);
  auto again = ReadWindowingPresetsFile(folder.Path());
  // ct already holds two presets here. The count of 2 below shows that fetching replaces the
  // content rather than adding to it.
  ASSERT_TRUE(again->GetModalityPresets("CT", ct));
  ASSERT_EQ(ct.GetCount(), 2);
  // Quotes, ampersand and angle brackets must survive being escaped on writing and decoded on
  // reading.
  EXPECT_EQ(ct.GetAt(1).GetName("FR"), "Os \"dur\" & <clair>");
  EXPECT_EQ(ct.GetAt(1).GetLevel(), 500);
  EXPECT_EQ(again->GetModalityCount(), 2);
}

TEST(WindowingPresets, NamesAndListsFollowTheirRules) {
  // A language that is present gives its own name. Otherwise another one stands in: IT, asked of
  // FR and EN, gives the EN name, and a preset without names gives an empty string.
  EXPECT_EQ(Named({{"FR", "Poumon"}, {"EN", "Lungs"}}).GetName("FR"), "Poumon");
  EXPECT_EQ(Named({{"DE", "Lunge"}}).GetName("FR"), "Lunge");
  EXPECT_EQ(Named({{"FR", "Poumon"}}).GetName("EN"), "Poumon");
  EXPECT_EQ(Named({{"FR", "Poumon"}, {"EN", "Lungs"}}).GetName("IT"), "Lungs");
  EXPECT_EQ(Named({}).GetName("FR"), "");
  CPreset p = Named({{"FR", "a"}, {"EN", "b"}});
  // Setting a code again replaces its name, so the count stays 2.
  p.SetName("FR", "c");
  EXPECT_EQ(p.GetNbNames(), 2u);
  EXPECT_EQ(p.GetLanguageCode(0), "EN");
  EXPECT_EQ(p.GetName("FR"), "c");
  CWindowingPresetsCollection list;
  // Add returns the new count, here 1 to 5, not the index of the added preset.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.Add(p), i + 1);
  // Index 5 is one past the last of five presets and is ignored.
  list.RemoveAt(5);
  EXPECT_EQ(list.GetCount(), 5);
  list.RemoveAt(0);
  EXPECT_EQ(list.GetCount(), 4);
  CWindowingPresets all;
  all.AddModality("CT", list);
  // The second CT is ignored, so the four presets stay.
  all.AddModality("CT", CWindowingPresetsCollection());
  CWindowingPresetsCollection out;
  ASSERT_TRUE(all.GetModalityPresets("CT", out));
  EXPECT_EQ(out.GetCount(), 4);
  // Without modalities the result is still a set, with size 0, not a null pointer.
  auto set = BuildWindowingPresetParameterSet(std::make_shared<CWindowingPresets>(), "EN");
  EXPECT_EQ(set->GetSize(), 0u);
}
