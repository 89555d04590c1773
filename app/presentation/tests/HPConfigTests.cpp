// The hanging-protocol configuration: the shipped file against its tables, selection of
// protocols and steps, the reader's edge cases, and the shipped protocols matched with the
// shipped property rules on a four-image study made with DCMTK's tools.
#include <presentation/DicomProperties.h>
#include <presentation/HPConfig.h>

#include "TestFiles.h"

#include <testsupport/Diagnostics.h>
#include <testsupport/XmlDocs.h>

#include <win32/resources.h>

#include <gtest/gtest.h>

#include <libintl.h>
#include <locale.h>
#include <sys/stat.h>

#include <map>

namespace {

// A box as the table writes it: study, accepted values joined by '|', '*' when flipped.
std::string BoxText(const HP::CHPImageBox& box) {
  // An enumerator outside this table makes at() throw, so an unexpected history value fails the
  // test instead of yielding odd text.
  static const std::map<int, std::string> studies = {{-1, "ANY"}, {0, "N"}, {1, "N-1"}, {2, "N-2"}, {3, "N-3"}};
  std::string text = studies.at(box.m_eHistoryStudy) + " ";
  // Accepted values keep their file order, so a box for N that takes RML and then RLM reads "N
  // RML|RLM"; the same values in the other order would not compare equal.
  for (size_t i = 0; i < box.m_dicomProperties.size(); ++i) text += (i ? "|" : "") + box.m_dicomProperties[i];
  if (box.m_bHorizontalFlip) text += "*";
  return text;
}

// The grid of a step: one text per cell, "" for a cell without a box.
std::vector<std::vector<std::string>> Grid(const HP::CHPSequence& sequence) {
  // The size comes from the step's own row and column counts, so each row is as wide as the widest
  // one and cells without a box stay "". Expected grids have to be padded in the same way.
  std::vector<std::vector<std::string>> grid(sequence.GetNbRows(), std::vector<std::string>(sequence.GetNbColumns()));
  for (const HP::CHPImageBox& box : sequence.GetImageBoxes()) {
    EXPECT_FALSE(box.m_bEmpty);
    // A box placed outside the declared grid makes at() throw. Two boxes in one cell would show as
    // the later one.
    grid.at(box.m_nIndexRow).at(box.m_nIndexColumn) = BoxText(box);
  }
  return grid;
}

// One expected step. The zoom is the numeric ZOOM_ value, compared with GetZoomType(), and the
// grid has the shape and text that Grid() produces.
struct Definition {
  std::string name;
  std::string label;
  int zoom;
  std::vector<std::vector<std::string>> grid;
};

// The definitions of the shipped file, written from the tables.
std::vector<Definition> ShippedDefinitions() {
  // Words used in the labels, keyed by the view code used in the names; the loops below look them
  // up with at(), so a view added there needs an entry here.
  const std::map<std::string, std::string> words = {
      {"CC", "Cranio-Caudal"}, {"MLO", "Medio-Lateral Oblique"}, {"ML", "Medio-Lateral"}, {"LM", "Latero-medial"}};
  const int breast = HP::ZOOM_FIT_BREAST;
  std::vector<Definition> d;
  // A pass adds 11 definitions, and one more for CC and MLO, which gives 4 * 11 + 2 = 46 before
  // the combined layouts. The order of the push_back calls matters, because the test compares by
  // index with the file order.
  for (const std::string v : {"CC", "MLO", "ML", "LM"}) {
    const std::string w = words.at(v);
    const std::string r = "R" + v;
    const std::string l = "L" + v;
    d.push_back({"N.RL_" + v, w + " (R,L)", breast, {{"N " + r, "N " + l}}});
    d.push_back({"N1.RL_" + v, w + " N-1 (R,L)", breast, {{"N-1 " + r, "N-1 " + l}}});
    d.push_back({"N2.RL_" + v, w + " N-2 (R,L)", breast, {{"N-2 " + r, "N-2 " + l}}});
    d.push_back({"N1.R_" + v + "-N.R_" + v, "Right " + w + " (N-1,N)", breast, {{"N-1 " + r, "N " + r}}});
    d.push_back({"N1.L_" + v + "-N.L_" + v, "Left " + w + " (N-1,N)", breast, {{"N-1 " + l, "N " + l}}});
    // In the side-by-side layouts the flipped image sits in the second cell for the right breast
    // and in the first cell for the left one. With v = "CC" this line expects {"N RCC", "N-1
    // RCC*"}.
    d.push_back({"N.R_" + v + "-N1.R.Inv_" + v, "Right " + w + " side-by-side (N,N-1)", breast, {{"N " + r, "N-1 " + r + "*"}}});
    d.push_back({"N.R_" + v + "-N2.R.Inv_" + v, "Right " + w + " side-by-side (N,N-2)", breast, {{"N " + r, "N-2 " + r + "*"}}});
    d.push_back({"N1.L.Inv_" + v + "-N.L_" + v, "Left " + w + " side-by-side (N-1,N)", breast, {{"N-1 " + l + "*", "N " + l}}});
    d.push_back({"N2.L.Inv_" + v + "-N.L_" + v, "Left " + w + " side-by-side (N-2,N)", breast, {{"N-2 " + l + "*", "N " + l}}});
    d.push_back({"N.L.Inv_" + v + "-N1.L_" + v, "Left " + w + " side-by-side (N,N-1)", breast, {{"N " + l + "*", "N-1 " + l}}});
    d.push_back({"N.L.Inv_" + v + "-N2.L_" + v, "Left " + w + " side-by-side (N,N-2)", breast, {{"N " + l + "*", "N-2 " + l}}});
    // The four-cell layout with both sides and both studies exists for CC and MLO alone; adding it
    // for ML or LM would shift the later entries and break the total of 68.
    if (v == "CC" || v == "MLO")
      d.push_back({"NN1.R_" + v + "-NN1.L_" + v, w + " Right and Left (N,N-1)", breast,
                   {{"N " + r, "N-1 " + r, "N " + l, "N-1 " + l}}});
  }
  d.push_back({"N.RL_ML-or-LM", "Latero-medial or Latero-medial (R,L)", breast, {{"N RML|RLM", "N LML|LLM"}}});
  // Spot and magnification steps fit the image to the window, unlike the other definitions here,
  // which fit the breast. Each cell accepts any of four views, whose codes carry an S or M after
  // the side letter.
  d.push_back({"N.RL_SPOT", "Spot compression (R,L)", HP::ZOOM_FIT_TO_WINDOW,
               {{"N RSCC|RSMLO|RSML|RSLM", "N LSCC|LSMLO|LSML|LSLM"}}});
  d.push_back({"N.RL_MAG", "Magnification (R,L)", HP::ZOOM_FIT_TO_WINDOW,
               {{"N RMCC|RMMLO|RMML|RMLM", "N LMCC|LMMLO|LMML|LMLM"}}});
  // Four cells of one study, right before left within each view; the flag decides which view comes
  // first. four("N-1", true) gives N-1 RMLO, N-1 LMLO, N-1 RCC, N-1 LCC.
  auto four = [](const std::string& s, bool mloFirst) {
    return mloFirst ? std::vector<std::string>{s + " RMLO", s + " LMLO", s + " RCC", s + " LCC"}
                    : std::vector<std::string>{s + " RCC", s + " LCC", s + " RMLO", s + " LMLO"};
  };
  // The first list is taken by value, so it can be extended and returned without touching the
  // caller's list.
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  d.push_back({"N.RL_CCMLO", "Cranio-Caudal (R,L), Medio-Lateral Oblique (R,L)", breast, {four("N", false)}});
  d.push_back({"N1.RL_CCMLO-N.RL_CCMLO", "Cranio-Caudal (N-1/N) | Medio-Lateral Oblique (N-1/N)", breast,
               {four("N-1", false), four("N", false)}});
  d.push_back({"N.RL_MLOCC", "Medio-Lateral Oblique (R,L), Cranio-Caudal (R,L)", breast, {four("N", true)}});
  d.push_back({"N1.RL_MLOCC-N.RL_MLOCC", "Medio-Lateral Oblique (N-1/N) | Cranio-Caudal (N-1/N)", breast,
               {four("N-1", true), four("N", true)}});
  d.push_back({"NN1.R_MLO-NN1.R_CC", "Right Medio-Lateral Oblique (N,N-1) | Right Cranio-Caudal (N,N-1)", breast,
               {{"N RMLO", "N-1 RMLO", "N RCC", "N-1 RCC"}}});
  d.push_back({"NN1.L_MLO-NN1.L_CC", "Left Medio-Lateral Oblique (N,N-1) | Left Cranio-Caudal (N,N-1)", breast,
               {{"N LMLO", "N-1 LMLO", "N LCC", "N-1 LCC"}}});
  // The second row has two boxes, but the first has four, so two empty texts pad it to the width
  // Grid() reports.
  d.push_back({"N.RL_CCMLOML", "Cranio-Caudal (R,L), Medio-Lateral Oblique (R,L) | Medio-Lateral (R,L)", breast,
               {four("N", false), {"N RML", "N LML", "", ""}}});
  d.push_back({"N.RL_MLOCCML", "Medio-Lateral Oblique (R,L) | Cranio-Caudal (R,L) | Medio-Lateral (R,L)", breast,
               {four("N", true), {"N RML", "N LML", "", ""}}});
  // Both view orders carry this same label, so only the name and the grid tell the two definitions
  // apart.
  const std::string three = "Cranio-Caudal (N-1/N) | Medio-Lateral Oblique (N-1/N) | Medio-Lateral (N-1/N)";
  // Each row holds eight cells: four from four(), two ML views and two empty ones. The prior study
  // fills the first row and the current one the second.
  d.push_back({"N1.RL_CCMLOML-N.RL_CCMLOML", three, breast,
               {join(four("N-1", false), {"N-1 RML", "N-1 LML", "", ""}), join(four("N", false), {"N RML", "N LML", "", ""})}});
  d.push_back({"N1.RL_MLOCCML-N.RL_MLOCCML", three, breast,
               {join(four("N-1", true), {"N-1 RML", "N-1 LML", "", ""}), join(four("N", true), {"N RML", "N LML", "", ""})}});
  // The ML and LM pairs of one study. They form a row of their own in the single-study steps and
  // the right half of an eight-cell row in the comparisons.
  auto mllm = [](const std::string& s) {
    return std::vector<std::string>{s + " RML", s + " LML", s + " RLM", s + " LLM"};
  };
  d.push_back({"N.RL_CCMLOMLLM", "CC (R,L)  |  MLO (R,L)  |  ML (R,L)  |  LM (R,L)", breast, {four("N", false), mllm("N")}});
  d.push_back({"N.RL_MLOCCMLLM", "MLO (R,L)  |  CC (R,L)  |  ML (R,L)  |  LM (R,L)", breast, {four("N", true), mllm("N")}});
  // The view order is the outer loop and the prior the inner one, giving CCMLO with N-1, CCMLO
  // with N-2, then MLOCC with N-1 and N-2. Swapping the loops would break the match with the file
  // order.
  for (bool mloFirst : {false, true})
    for (int prior : {1, 2}) {
      const std::string key = mloFirst ? "MLOCC" : "CCMLO";
      const std::string p = std::to_string(prior);
      // With prior = 2 and mloFirst = false the name is "N2.RL_CCMLOMLLM-N.RL_CCMLOMLLM" and the
      // label "CC | MLO | ML | LM (N-2/N)".
      d.push_back({"N" + p + ".RL_" + key + "MLLM-N.RL_" + key + "MLLM",
                   std::string(mloFirst ? "MLO | CC | ML | LM" : "CC | MLO | ML | LM") + " (N-" + p + "/N)", breast,
                   {join(four("N-" + p, mloFirst), mllm("N-" + p)), join(four("N", mloFirst), mllm("N"))}});
    }
  // These boxes are not tied to a study, hence ANY, which BoxText writes for the value -1. There
  // is no such definition for LM.
  for (const std::string v : {"CC", "MLO", "ML"})
    d.push_back({"VIEW_TYPE_" + v, words.at(v) + " (R,L)", breast, {{"ANY R" + v, "ANY L" + v}}});
  return d;
}

// Reads the file from the source tree afresh for each caller, so no selection leaks between tests.
// EXPECT is used because gtest's ASSERT macros return void and cannot stand in a function that
// returns a value.
HP::CHPConfig ShippedConfig() {
  HP::CHPConfig config;
  EXPECT_TRUE(config.Load(prestest::SourceFile("resources/HP.xml")));
  return config;
}

TEST(HPConfigShipped, HoldsEverySequenceOfTheTablesInFileOrder) {
  HP::CHPConfig config = ShippedConfig();
  // The names are spelled out here although ShippedDefinitions() also builds them, so a slip in
  // its string building shows up instead of being compared with itself. A definition added to the
  // file needs an entry in both places.
  const std::vector<std::string> order = {
      "N.RL_CC", "N1.RL_CC", "N2.RL_CC", "N1.R_CC-N.R_CC", "N1.L_CC-N.L_CC", "N.R_CC-N1.R.Inv_CC", "N.R_CC-N2.R.Inv_CC",
      "N1.L.Inv_CC-N.L_CC", "N2.L.Inv_CC-N.L_CC", "N.L.Inv_CC-N1.L_CC", "N.L.Inv_CC-N2.L_CC", "NN1.R_CC-NN1.L_CC",
      "N.RL_MLO", "N1.RL_MLO", "N2.RL_MLO", "N1.R_MLO-N.R_MLO", "N1.L_MLO-N.L_MLO", "N.R_MLO-N1.R.Inv_MLO",
      "N.R_MLO-N2.R.Inv_MLO", "N1.L.Inv_MLO-N.L_MLO", "N2.L.Inv_MLO-N.L_MLO", "N.L.Inv_MLO-N1.L_MLO",
      "N.L.Inv_MLO-N2.L_MLO", "NN1.R_MLO-NN1.L_MLO", "N.RL_ML", "N1.RL_ML", "N2.RL_ML", "N1.R_ML-N.R_ML",
      "N1.L_ML-N.L_ML", "N.R_ML-N1.R.Inv_ML", "N.R_ML-N2.R.Inv_ML", "N1.L.Inv_ML-N.L_ML", "N2.L.Inv_ML-N.L_ML",
      "N.L.Inv_ML-N1.L_ML", "N.L.Inv_ML-N2.L_ML", "N.RL_LM", "N1.RL_LM", "N2.RL_LM", "N1.R_LM-N.R_LM",
      "N1.L_LM-N.L_LM", "N.R_LM-N1.R.Inv_LM", "N.R_LM-N2.R.Inv_LM", "N1.L.Inv_LM-N.L_LM", "N2.L.Inv_LM-N.L_LM",
      "N.L.Inv_LM-N1.L_LM", "N.L.Inv_LM-N2.L_LM", "N.RL_ML-or-LM", "N.RL_SPOT", "N.RL_MAG", "N.RL_CCMLO",
      "N1.RL_CCMLO-N.RL_CCMLO", "N.RL_MLOCC", "N1.RL_MLOCC-N.RL_MLOCC", "NN1.R_MLO-NN1.R_CC", "NN1.L_MLO-NN1.L_CC",
      "N.RL_CCMLOML", "N.RL_MLOCCML", "N1.RL_CCMLOML-N.RL_CCMLOML", "N1.RL_MLOCCML-N.RL_MLOCCML", "N.RL_CCMLOMLLM",
      "N.RL_MLOCCMLLM", "N1.RL_CCMLOMLLM-N.RL_CCMLOMLLM", "N2.RL_CCMLOMLLM-N.RL_CCMLOMLLM",
      "N1.RL_MLOCCMLLM-N.RL_MLOCCMLLM", "N2.RL_MLOCCMLLM-N.RL_MLOCCMLLM", "VIEW_TYPE_CC", "VIEW_TYPE_MLO",
      "VIEW_TYPE_ML"};
  // The three sizes are asserted before the loop because it indexes all three lists with the same
  // i.
  ASSERT_EQ(order.size(), 68u);
  const HP::CHPDefine& define = config.GetDefine();
  ASSERT_EQ(define.size(), 68u);
  const std::vector<Definition> expected = ShippedDefinitions();
  ASSERT_EQ(expected.size(), 68u);
  for (size_t i = 0; i < define.size(); ++i) {
    const HP::CHPSequence& sequence = *define[i];
    SCOPED_TRACE(order[i]);
    EXPECT_EQ(sequence.GetName(), order[i]);
    EXPECT_EQ(sequence.GetName(), expected[i].name);
    EXPECT_EQ(sequence.GetLabel(), expected[i].label);
    EXPECT_EQ(sequence.GetZoomType(), expected[i].zoom);
    EXPECT_EQ(Grid(sequence), expected[i].grid);
    for (const HP::CHPImageBox& box : sequence.GetImageBoxes()) {
      // The shipped boxes choose images by property values alone. A tag condition added to one
      // would go unseen in the grid comparison, so both lists are required to be empty.
      EXPECT_TRUE(box.m_matchingTags.empty());
      EXPECT_TRUE(box.m_missingTags.empty());
    }
  }
}

TEST(HPConfigShipped, HoldsTheThreeProtocols) {
  HP::CHPConfig config = ShippedConfig();
  ASSERT_EQ(config.GetNbHP(), 3u);
  struct Protocol {
    std::string name;
    std::vector<std::string> steps;
  };
  // The names contain a real tab before the bracket, and the leading number is part of the name
  // GetName() returns.
  std::vector<Protocol> expected = {
      {"1. Screening - Last study  (N) \t(MLO,CC + other)",
       {"N.RL_MLOCC", "N.RL_MLO", "N.RL_CC", "N.RL_ML-or-LM", "N.RL_SPOT", "N.RL_MAG"}}};
  // The prior number p yields the protocol number p + 1: p = "1" gives "2. Comparison with
  // N-1...", p = "2" gives "3. Comparison with N-2...". Each has nine steps, one overview and a
  // right and left pair for each of four views.
  for (const std::string p : {"1", "2"})
    expected.push_back({std::to_string(std::stoi(p) + 1) + ". Comparison with N-" + p + ", N on the left \t(MLO,CC,ML,LM)",
                        {"N" + p + ".RL_MLOCCMLLM-N.RL_MLOCCMLLM", "N.R_MLO-N" + p + ".R.Inv_MLO",
                         "N.L.Inv_MLO-N" + p + ".L_MLO", "N.R_CC-N" + p + ".R.Inv_CC", "N.L.Inv_CC-N" + p + ".L_CC",
                         "N.R_ML-N" + p + ".R.Inv_ML", "N.L.Inv_ML-N" + p + ".L_ML", "N.R_LM-N" + p + ".R.Inv_LM",
                         "N.L.Inv_LM-N" + p + ".L_LM"}});
  for (unsigned int i = 0; i < 3; ++i) {
    HP::CHP protocol = config.GetHP(i);
    EXPECT_EQ(protocol.GetName(), expected[i].name);
    // Asserted rather than expected, since the next lines read element 0.
    ASSERT_EQ(protocol.GetMatchingTags().size(), 1u);
    EXPECT_EQ(protocol.GetMatchingTags()[0].m_nGroup, 0x0008);
    EXPECT_EQ(protocol.GetMatchingTags()[0].m_nElement, 0x0060);
    EXPECT_EQ(protocol.GetMatchingTags()[0].m_strValue, "MG");
    ASSERT_EQ(protocol.GetNbSequences(), expected[i].steps.size());
    for (unsigned int s = 0; s < protocol.GetNbSequences(); ++s) {
      // Selecting moves the current step of this local protocol only; the one held by the
      // configuration is unaffected.
      HP::CHPSequence step = protocol.SelectSequence(s);
      EXPECT_EQ(step.GetName(), expected[i].steps[s]);
      // The steps keep the definitions' zoom (no protocol overrides it).
      EXPECT_EQ(step.GetZoomType(), config.GetDefine().Find(step.GetName())->GetZoomType());
      // Without a catalogue the translated label is the message id itself.
      EXPECT_EQ(step.GetTranslatedName(), step.GetLabel());
    }
  }
}

// The XML is built into the module as a resource and also lies in the source tree. Comparing them
// byte for byte catches a module built from an older copy of the file.
TEST(HPConfigShipped, TheEmbeddedResourceIsTheShippedFile) {
  HMODULE module = GetModuleHandleA("koltoxu_presentation");
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(2173), "XML");
  ASSERT_NE(resource, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
  // The length comes from SizeofResource, because resource data is not a terminated string and
  // must not be read as one.
  EXPECT_EQ(std::string(bytes, SizeofResource(module, resource)),
            kxtest::TempDir::Read(prestest::SourceFile("resources/HP.xml")));
}

TEST(HPConfigShipped, SelectionOfProtocolsAndStepsWorksOnCopies) {
  HP::CHPConfig config = ShippedConfig();
  EXPECT_EQ(config.GetCurrentHPIndex(), -1);
  // Beyond the last protocol before any selection: nothing selected, protocol 0 answered.
  HP::CHP none = config.SelectHP(7);
  EXPECT_EQ(config.GetCurrentHPIndex(), -1);
  EXPECT_EQ(none.GetName(), config.GetHP(0).GetName());
  // An index that is out of range answers with protocol 0 instead of failing, so callers cannot
  // detect a bad index from the result.
  EXPECT_EQ(config.GetHP(99).GetName(), config.GetHP(0).GetName());

  HP::CHP second = config.SelectHP(1);
  EXPECT_EQ(config.GetCurrentHPIndex(), 1);
  // With three protocols, 3 is the first index out of range. Once something is selected, the
  // fallback is the current protocol rather than protocol 0.
  EXPECT_EQ(config.SelectHP(3).GetName(), second.GetName());  // kept
  EXPECT_EQ(config.GetCurrentHPIndex(), 1);

  EXPECT_EQ(second.GetCurrentSequenceIndex(), 0u);
  // Step 4 counts from zero: the overview, right and left MLO, right CC, then left CC.
  EXPECT_EQ(second.SelectSequence(4).GetName(), "N.L.Inv_CC-N1.L_CC");
  EXPECT_EQ(second.SelectSequence(40).GetName(), "N.L.Inv_CC-N1.L_CC");  // beyond the last: kept
  EXPECT_EQ(second.GetCurrentSequenceIndex(), 4u);
  EXPECT_EQ(second.GetCurrentSequence()->GetName(), "N.L.Inv_CC-N1.L_CC");
  // The protocol kept in the configuration stays at its first step.
  EXPECT_EQ(config.GetHP(1).GetCurrentSequenceIndex(), 0u);
  // Copies of the current step are independent of the protocol.
  std::shared_ptr<HP::CHPSequence> copy = second.GetCurrentSequence();
  // GetCurrentSequence() hands out a new object at each call, so the change stays in this copy and
  // the next call still reports the definition's zoom.
  copy->SetZoomType("user");
  EXPECT_EQ(second.GetCurrentSequence()->GetZoomType(), HP::ZOOM_FIT_BREAST);
  // The view-type definitions are found by name.
  for (const char* name : {"VIEW_TYPE_CC", "VIEW_TYPE_MLO", "VIEW_TYPE_ML"}) EXPECT_TRUE(config.GetDefine().Find(name));
  EXPECT_FALSE(config.GetDefine().Find("VIEW_TYPE_LM"));
}

// Fixture for tests that write their own configuration files into a temporary directory.
class HPConfigFiles : public ::testing::Test {
 protected:
  // Adds the XML declaration and returns the path of the new file. The counter gives hp0.xml,
  // hp1.xml and so on, so several files written by one test do not overwrite each other.
  std::string Write(const std::string& body) {
    return m_dir.Write("hp" + std::to_string(m_count++) + ".xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + body);
  }
  kxtest::TempDir m_dir{"kx-hp"};
  int m_count = 0;
};

// The first step has rows of two and three columns, a cell with two boxes, and tag numbers written
// in several ways. The other two cover a repeated name and a definition nested in an unrelated
// element.
TEST_F(HPConfigFiles, GridsFollowTheRowsAndColumns) {
  HP::CHPDefine define;
  ASSERT_TRUE(define.Load(Write(R"(<root><define>
    <define_sequence name="Uneven" label="the label" >
      <zoom type="1:1 PartialView"/><zoom type="user"/>
      <row><column><ImageBox history="N-3" HorizontalFlip="TRUE"><DicomProperty name="RCC"/></ImageBox></column><column/></row>
      <row><column/><column/><column><ImageBox history="n-1"><DicomProperty name="LCC"/><MissingTag group="0054" element="0222"/>
           <MatchingTag group="0x8" element="60">MG</MatchingTag></ImageBox><ImageBox history="N"/></column></row>
    </define_sequence>
    <define_sequence name="Uneven" i18n="second of the name"><zoom type="Fit Breast"/></define_sequence>
    <wrapper><define_sequence i18n="i18n wins" label="not this"/></wrapper>
    </define></root>)")));
  // The duplicate name and the definition inside <wrapper> both count, so definitions are found at
  // any depth and are not merged by name.
  ASSERT_EQ(define.size(), 3u);
  // The reference stays valid after the pointer returned by Find is gone, because the list holds
  // the same object, as the next check shows.
  const HP::CHPSequence& uneven = *define.Find("Uneven");
  EXPECT_EQ(&uneven, define[0].get());  // the first of a name
  EXPECT_EQ(uneven.GetLabel(), "the label");
  EXPECT_EQ(uneven.GetZoomType(), HP::ZOOM_ONE_TO_ONE_PARTIAL);  // the first zoom element
  EXPECT_EQ(uneven.GetNbRows(), 2);
  // The longest row decides: row 0 has two columns and row 1 has three.
  EXPECT_EQ(uneven.GetNbColumns(), 3);
  // The second ImageBox in the last column is not read; a column yields its first box.
  ASSERT_EQ(uneven.GetImageBoxes().size(), 2u);
  const HP::CHPImageBox& first = uneven.GetImageBoxes()[0];
  EXPECT_EQ(first.m_nIndexRow, 0);
  EXPECT_EQ(first.m_nIndexColumn, 0);
  EXPECT_EQ(first.m_eHistoryStudy, HP::HISTORY_N_3);
  EXPECT_FALSE(first.m_bHorizontalFlip);  // only "true" flips
  const HP::CHPImageBox& second = uneven.GetImageBoxes()[1];
  EXPECT_EQ(second.m_nIndexRow, 1);
  EXPECT_EQ(second.m_nIndexColumn, 2);
  EXPECT_EQ(second.m_eHistoryStudy, HP::HISTORY_ANY);  // "n-1" is not recognised
  ASSERT_EQ(second.m_missingTags.size(), 1u);
  // Tag numbers are hexadecimal, with or without 0x and leading zeros: "0054" gives 0x0054, "0x8"
  // gives 0x0008 and "60" gives 0x0060.
  EXPECT_EQ(second.m_missingTags[0].m_nGroup, 0x0054);
  ASSERT_EQ(second.m_matchingTags.size(), 1u);
  EXPECT_EQ(second.m_matchingTags[0].m_nGroup, 0x0008);
  EXPECT_EQ(second.m_matchingTags[0].m_nElement, 0x0060);
  EXPECT_EQ(second.m_matchingTags[0].m_strValue, "MG");
  // Zoom names are case-sensitive: "Fit Breast" is not "fit breast", so the default applies.
  EXPECT_EQ(define[1]->GetZoomType(), HP::ZOOM_FIT_TO_WINDOW);  // unknown zoom name
  // When both attributes are present, i18n takes precedence over label, whatever their order in
  // the element.
  EXPECT_EQ(define[2]->GetLabel(), "i18n wins");
  EXPECT_EQ(define[2]->GetName(), "");
  EXPECT_EQ(define[2]->GetNbRows(), 0);
}

// Covers values that are absent or at the end of their range, and the text a box writes about
// itself.
TEST_F(HPConfigFiles, BoxesReportWhatTheyCouldNotRead) {
  HP::CHPDefine define;
  ASSERT_TRUE(define.Load(Write(R"(<root><define><define_sequence name="S"><row>
      <column><ImageBox><DicomProperty name="A"/><DicomProperty/><DicomProperty name="C"/></ImageBox></column>
      <column><ImageBox><MatchingTag group="ffff" element="FFFF">x</MatchingTag><MatchingTag element="10">y</MatchingTag></ImageBox></column>
    </row></define_sequence></define></root>)")));
  const auto& boxes = define[0]->GetImageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].m_dicomProperties, (std::vector<std::string>{"A"}));  // stops at the one without a name
  // A tag without a group is still kept, with the group read as 0, so the list has two entries.
  ASSERT_EQ(boxes[1].m_matchingTags.size(), 2u);
  EXPECT_EQ(boxes[1].m_matchingTags[1].m_nGroup, 0);
  EXPECT_EQ(boxes[1].m_matchingTags[1].m_nElement, 0x10);

  // The dump, written as a developer diagnostic.
  kxtest::DiagnosticCapture capture;
  boxes[1].Dump();
  EXPECT_EQ(capture.Text(),
            "\nHPImageBox : m_nIndexRow='0', m_nIndexColumn='1', m_eHistoryStudy='todo',m_bEmpty='false', "
            "m_bHorizontalFlip='false'\n tagKey :(????,???" "?), value x\n tagKey :(0000,0010), value y");
}

// Load answers false when any protocol is faulty, yet keeps a protocol for each HP element.
// Callers that ignore the result therefore see short or empty protocols rather than none.
TEST_F(HPConfigFiles, ProtocolsListedEvenWhenFaulty) {
  HP::CHPConfig config;
  const bool loaded = config.Load(Write(R"(<root>
    <define><define_sequence name="A"><zoom type="fit breast"/><row><column><ImageBox history="N"/></column></row></define_sequence>
            <define_sequence name="B"/></define>
    <config>
      <HP><HPMatchingTag element="0060">MG</HPMatchingTag><i18n>Bad tag</i18n><Sequence name="A"/></HP>
      <HP><Description>Described</Description><Sequence name="A" ZoomType="true size"/><Sequence name="Nowhere"/><Sequence name="B"/></HP>
      <HP><i18n>No name</i18n><Sequence name="B"/><Sequence/><Sequence name="A"/></HP>
      <HP><i18n>Empty</i18n></HP>
      <HP><Sequence name="A" ZoomType="sideways"/></HP>
    </config></root>)"));
  EXPECT_FALSE(loaded);
  ASSERT_EQ(config.GetNbHP(), 5u);
  HP::CHP bad = config.GetHP(0);
  // The tag without a group comes first in the element, yet the name is still read; what is lost
  // is the list of steps.
  EXPECT_EQ(bad.GetName(), "1. Bad tag");
  EXPECT_EQ(bad.GetNbSequences(), 0u);
  HP::CHP described = config.GetHP(1);
  EXPECT_EQ(described.GetName(), "2. Described");  // numbered by place, the first having failed
  // Reading stops at the unknown name "Nowhere", so step B is dropped although it is defined.
  ASSERT_EQ(described.GetNbSequences(), 1u);        // the steps before the undefined one
  EXPECT_EQ(described.GetCurrentSequence()->GetZoomType(), HP::ZOOM_TRUE_SIZE);
  EXPECT_EQ(config.GetDefine().Find("A")->GetZoomType(), HP::ZOOM_FIT_BREAST);  // the definition keeps its own
  // The Sequence without a name ends the list in the same way: B is kept, and A after it is not.
  EXPECT_EQ(config.GetHP(2).GetNbSequences(), 1u);
  HP::CHP empty = config.GetHP(3);
  EXPECT_EQ(empty.GetNbSequences(), 0u);
  // A protocol without steps has no current step, so the pointer is null and has to be tested
  // before use. SelectSequence returns by value and answers with an empty step instead.
  EXPECT_FALSE(empty.GetCurrentSequence());
  HP::CHPSequence nothing = empty.SelectSequence(0);
  EXPECT_TRUE(nothing.GetImageBoxes().empty());
  EXPECT_EQ(nothing.GetNbRows(), 0);
  EXPECT_EQ(nothing.GetNbColumns(), 0);
  HP::CHP unnamed = config.GetHP(4);
  // Without i18n or Description no number is added either: the name is "" and not "5. ".
  EXPECT_EQ(unnamed.GetName(), "");
  EXPECT_EQ(unnamed.GetCurrentSequence()->GetZoomType(), HP::ZOOM_FIT_BREAST);  // unknown ZoomType ignored
}

// A file that lacks one of the required parts makes Load fail, and the object stays usable:
// selecting or fetching a protocol answers with an empty one.
TEST_F(HPConfigFiles, BrokenFilesGiveNoProtocols) {
  const std::vector<std::string> bodies = {
      "<root><define></root>",                                                        // not well formed
      "<top><define/><config><HP><i18n>x</i18n></HP></config></top>",                // no root
      "<root><config><HP><i18n>x</i18n></HP></config></root>",                       // no define
      "<root><define><define_sequence name=\"A\"/></define></root>",                 // no config
  };
  for (const std::string& body : bodies) {
    // A new configuration for each body, so nothing read from one file can hide the failure of the
    // next.
    HP::CHPConfig config;
    EXPECT_FALSE(config.Load(Write(body))) << body;
    EXPECT_EQ(config.GetNbHP(), 0u) << body;
    // With no protocol at all there is no protocol 0 to fall back on, so index 0 has to give an
    // empty protocol too.
    HP::CHP protocol = config.GetHP(0);
    EXPECT_EQ(protocol.GetName(), "");
    EXPECT_EQ(protocol.GetNbSequences(), 0u);
    EXPECT_EQ(config.SelectHP(0).GetNbSequences(), 0u);
    EXPECT_EQ(config.GetCurrentHPIndex(), -1);
  }
  HP::CHPConfig none;
  // Empty define and config elements are valid, so true from Load does not mean that there is a
  // protocol to show.
  EXPECT_TRUE(none.Load(Write("<root><define/><config/></root>")));
  EXPECT_EQ(none.GetNbHP(), 0u);
  EXPECT_FALSE(none.Load(m_dir.File("absent.xml")));
}

// The hanging protocols and the property rules with entities that would expand to
// gigabytes: neither file is read (no protocol, no rule), each is left as it was, and the
// memory stays bounded.
TEST_F(HPConfigFiles, EntityBombsInTheProtocolsOrTheRulesAreRefused) {
  // Taken before the first file is read, as the base for the growth checked at the end.
  const long long before = kxtest::ResidentBytesNow();
  for (const auto& [name, text] : kxtest::EntityBombs("root")) {
    SCOPED_TRACE(name);
    const std::string path = m_dir.Write("bomb.xml", text);
    HP::CHPConfig config;
    EXPECT_FALSE(config.Load(path));
    EXPECT_EQ(config.GetNbHP(), 0u);
    EXPECT_EQ(config.GetCurrentHPIndex(), -1);
    CDicomProperties rules;
    EXPECT_FALSE(rules.Load(path));
    // Reading the file back shows that a refused load did not rewrite it.
    EXPECT_EQ(kxtest::TempDir::Read(path), text);
  }
  // The bound applies only where a starting figure was obtained. It is 300 MiB, or 314572800
  // bytes, far below what full expansion would take.
  if (before > 0) {
    EXPECT_LT(kxtest::PeakResidentBytes() - before, 300LL * 1024 * 1024);
  }
}

// A four-image screening study made with DCMTK's tools: the shipped rules give each image
// its kind, and each box of the four-image step accepts exactly the image of its cell.
TEST(HPConfigWithRules, AFourImageStudyFillsTheScreeningStep) {
  kxtest::TempDir dir("kx-hp-study");
  struct View {
    const char* side;
    const char* code;
  };
  // Side and view code differ independently: R-10242 appears in both CC images and R-10226 in both
  // MLO images, so a rule that ignored either attribute would give two images the same kind.
  const std::map<std::string, View> views = {
      {"RCC", {"R", "R-10242"}}, {"LCC", {"L", "R-10242"}}, {"RMLO", {"R", "R-10226"}}, {"LMLO", {"L", "R-10226"}}};
  CDicomProperties rules;
  ASSERT_TRUE(rules.Load(prestest::SourceFile("resources/DicomProperties.xml")));
  std::map<std::string, std::string> kindOfFile;
  for (const auto& [name, view] : views) {
    const std::string path =
        prestest::MakeImage(dir, name + ".dcm",
                            {"(0008,0060)=MG", std::string("(0020,0062)=") + view.side,
                             std::string("(0054,0220)[0].(0008,0100)=") + view.code, "(0054,0220)[0].(0008,0102)=SRT"},
                            "MR_small.dcm");
    // The dataset belongs to the file object, so the file has to stay alive while the rules are
    // evaluated.
    auto file = prestest::LoadDicom(path);
    auto properties = rules.Evaluate(file->getDataset());
    const char* kind = properties->GetStringValue("KindOfImage");
    ASSERT_NE(kind, nullptr) << name;
    // The text is copied into the map, since the evaluated properties go away at the end of this
    // pass.
    kindOfFile[name] = kind;
  }
  HP::CHPConfig config = ShippedConfig();
  HP::CHP screening = config.SelectHP(0);
  HP::CHPSequence step = screening.SelectSequence(0);
  ASSERT_EQ(step.GetName(), "N.RL_MLOCC");
  ASSERT_EQ(step.GetImageBoxes().size(), 4u);
  // The step is a single row, so the column index alone identifies the cell.
  const std::vector<std::string> cells = {"RMLO", "LMLO", "RCC", "LCC"};
  for (const HP::CHPImageBox& box : step.GetImageBoxes()) {
    std::vector<std::string> accepted;
    for (const auto& [file, kind] : kindOfFile)
      for (const std::string& value : box.m_dicomProperties)
        if (value == kind) accepted.push_back(file);
    // Comparing the whole list checks two things at once: the box accepts the expected image, and
    // no other image fits it as well.
    EXPECT_EQ(accepted, std::vector<std::string>{cells[box.m_nIndexColumn]});
  }
}

}  // namespace

namespace {

// Names and labels are message ids of the text domain "KoltOXU": a French catalogue
// written by the test translates them, at each call for the labels.
TEST(HPConfigTranslation, NamesAndLabelsGoThroughTheCatalogue) {
  // The catalogue is built in a temporary directory laid out as gettext searches it: language,
  // LC_MESSAGES, then the domain's .mo file.
  kxtest::TempDir dir("kx-hp-i18n");
  const std::string po = dir.Write("fr.po",
                                   "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                   "msgid \"Cranio-Caudal (R,L)\"\nmsgstr \"Crânio-caudal (D,G)\"\n\n"
                                   "msgid \"Screening - Last study  (N) \\t(MLO,CC + other)\"\n"
                                   "msgstr \"Dépistage - dernier examen (N) \\t(MLO,CC + autres)\"\n");
  // mkdir creates one level at a time, so the language directory has to come first.
  ASSERT_EQ(::mkdir(dir.File("fr").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.File("fr/LC_MESSAGES").c_str(), 0700), 0);
  std::string output;
  ASSERT_EQ(kxtest::RunProgram({"msgfmt", "-o", dir.File("fr/LC_MESSAGES/KoltOXU.mo"), po}, &output, true), 0) << output;

  // Loaded before the language changes, so the later checks can tell a label translated on request
  // from one fixed when the file was read.
  HP::CHPConfig config = ShippedConfig();
  std::shared_ptr<HP::CHPSequence> cc = config.GetDefine().Find("N.RL_CC");
  ASSERT_TRUE(cc);
  EXPECT_EQ(cc->GetTranslatedName(), "Cranio-Caudal (R,L)");

  // Only the message category is French; the rest stay as in the C locale.
  locale_t french = newlocale(LC_MESSAGES_MASK, "fr_FR.utf8", static_cast<locale_t>(0));
  // Skipping here is harmless because no process-wide setting has been changed yet.
  if (french == static_cast<locale_t>(0)) GTEST_SKIP() << "no French locale on this machine";
  // Copied into a string because the storage behind the returned pointer may change when another
  // domain is set.
  const std::string previousDomain = textdomain(nullptr);
  bindtextdomain("KoltOXU", dir.Path().c_str());
  // The catalogue is written in UTF-8, and gettext converts it on lookup to this code page, where
  // â is the single byte E2 and é is E9.
  bind_textdomain_codeset("KoltOXU", "ISO-8859-15");
  textdomain("KoltOXU");
  // Affects the calling thread only and returns the locale to put back at the end.
  locale_t previous = uselocale(french);

  // The label is translated at each call, in the catalogue's code page (ISO-8859-15).
  EXPECT_EQ(cc->GetTranslatedName(), "Cr\xE2nio-caudal (D,G)");
  // The stored label stays the message id, so it can be translated again after a change of
  // language.
  EXPECT_EQ(cc->GetLabel(), "Cranio-Caudal (R,L)");
  // The protocol's name is translated when it is read.
  HP::CHPConfig translated = ShippedConfig();
  // The number is not part of the message: "Screening - Last study..." is looked up without it,
  // and "1. " is put in front of the translation.
  EXPECT_EQ(translated.GetHP(0).GetName(), "1. D\xE9pistage - dernier examen (N) \t(MLO,CC + autres)");
  // The catalogue has no entry for this name, so the message id itself comes back.
  EXPECT_EQ(translated.GetHP(1).GetName(), "2. Comparison with N-1, N on the left \t(MLO,CC,ML,LM)");

  // The previous locale has to be active again before the French one is freed, since freeing a
  // locale still in use is undefined.
  uselocale(previous);
  freelocale(french);
  textdomain(previousDomain.c_str());
  // The same object answers in English again, so it did not keep the earlier translation.
  EXPECT_EQ(cc->GetTranslatedName(), "Cranio-Caudal (R,L)");
}

}  // namespace
