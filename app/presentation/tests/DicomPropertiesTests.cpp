// The DICOM property rules: the shipped rule file against its tables, evaluation on real
// images whose view and side attributes DCMTK's dcmodify set, and the reader's edge cases.
#include <presentation/DicomProperties.h>

#include "TestFiles.h"

#include <testsupport/XmlDocs.h>

#include <win32/resources.h>

#include <dcmtk/dcmdata/dcdeftag.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using prestest::LoadDicom;
using prestest::MakeImage;

// Reads the values of one key by counting the index up until the set returns null, so the caller
// needs no count. A null at index 0 gives an empty list, which then compares unequal to any
// expected value instead of crashing.
std::vector<std::string> Values(const FWK::GParameterSet& set, const std::string& key) {
  std::vector<std::string> values;
  for (unsigned int i = 0;; ++i) {
    const char* value = set.GetStringValue(key, i);
    if (value == nullptr) break;
    values.emplace_back(value);
  }
  return values;
}

// Keeps the order of the rule file and any repeated text, so comparing the result with a literal
// list checks order and number as well as content.
std::vector<std::string> ValueTexts(const CDicomProperties::CDicomProperty& property) {
  std::vector<std::string> texts;
  for (const auto& value : property) texts.push_back(value.GetValue());
  return texts;
}

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns one. After a failed load the caller still gets a rule object, so callers that index into
// it check the size or the found pointer first.
CDicomProperties ShippedRules() {
  CDicomProperties rules;
  EXPECT_TRUE(rules.Load(prestest::SourceFile("resources/DicomProperties.xml"))) << rules.GetLastError();
  return rules;
}

// The test of one condition as (kind, tag or property, expected text).
std::string Describe(const CDicomProperties::CCondition& condition) {
  std::string text;
  // The tests are joined in stored order with a semicolon after each, so the text also fixes their
  // order: the same two tests swapped give a different string. A condition without tests gives an
  // empty text.
  for (const auto& test : condition) {
    // Four hexadecimal digits each for group and element make 11 characters such as (0008,103E),
    // well within the buffer including the closing zero.
    char tag[32];
    if (auto* matching = dynamic_cast<const CDicomProperties::CMatchingTag*>(test.get())) {
      std::snprintf(tag, sizeof tag, "(%04X,%04X)", matching->m_nGroup, matching->m_nElement);
      text += std::string("tag") + tag + "=" + matching->m_strValue + ";";
    } else if (auto* missing = dynamic_cast<const CDicomProperties::CMissingTag*>(test.get())) {
      std::snprintf(tag, sizeof tag, "(%04X,%04X)", missing->m_nGroup, missing->m_nElement);
      text += std::string("missing") + tag + ";";
    } else if (auto* property = dynamic_cast<const CDicomProperties::CMatchingProperty*>(test.get())) {
      text += "prop " + property->m_strName + "=" + property->m_strValue + ";";
    }
  }
  return text;
}

// Compares the loaded rules structurally, without an image. Each property is found by name, its
// value texts are compared in order, and the conditions are rendered through Describe and compared
// as strings.
TEST(DicomPropertiesShipped, HoldsEveryPropertyValueAndConditionOfTheTables) {
  CDicomProperties rules = ShippedRules();
  ASSERT_EQ(rules.GetSize(), 5u);

  // Side and base view: the four ways devices state them, in the columns' order.
  struct Row {
    // The first four fields give the value text, the side letter, the view code and the short view
    // name. The two lists hold free texts, each of which is a condition of its own, and either may
    // be shorter or empty.
    const char* value;
    const char* side;
    const char* code;
    const char* view;
    std::vector<std::string> descriptions;
    std::vector<std::string> processing;
  };
  const std::vector<Row> rows = {
      {"RCC", "R", "R-10242", "CC", {"Face D", "D Face"}, {"SEIN DROIT", "SEIN DROIT T"}},
      {"LCC", "L", "R-10242", "CC", {"Face G", "G Face"}, {"SEIN GAUCHE", "SEIN GAUCHE T"}},
      {"RMLO", "R", "R-10226", "MLO", {"Oblique D", "D Oblique"}, {"OBLIQUE DROIT", "OBLIQUE DROIT T"}},
      {"LMLO", "L", "R-10226", "MLO", {"Oblique G", "G Oblique"}, {"OBLIQUE GAUCHE", "OBLIQUE GAUCHE T"}},
      {"RML", "R", "R-10224", "ML", {"Profil D", "D Profil Ext"}, {"PROFIL DROIT EXTERNE"}},
      {"LML", "L", "R-10224", "ML", {"Profil G", "G Profil Ext"}, {"PROFIL GAUCHE EXTERNE"}},
      {"RLM", "R", "R-10228", "LM", {"D Profil Int"}, {}},
      {"LLM", "L", "R-10228", "LM", {"G Profil Int"}, {}},
  };
  const auto* unmodified = rules.Find("UnmodifiedKindOfImage");
  ASSERT_NE(unmodified, nullptr);
  // Stops on a different count, because the loop below indexes the loaded values by the row
  // number.
  ASSERT_EQ(unmodified->size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& value = (*unmodified)[i];
    const Row& row = rows[i];
    SCOPED_TRACE(row.value);
    EXPECT_EQ(value.GetValue(), row.value);
    // Two conditions come first for each value: side with view code, then side with view name.
    // Both parts of a pair sit in one condition and must hold together. The free texts follow as
    // single-test conditions, descriptions before processing texts, so RCC expects 2 + 2 + 2 = 6
    // conditions and RLM expects 2 + 1 + 0 = 3.
    std::vector<std::string> expected = {
        std::string("tag(0020,0062)=") + row.side + ";tag(0054,0220)=" + row.code + ";",
        std::string("tag(0020,0060)=") + row.side + ";tag(0018,5101)=" + row.view + ";"};
    for (const auto& text : row.descriptions) expected.push_back("tag(0008,103E)=" + text + ";");
    for (const auto& text : row.processing) expected.push_back("tag(0018,1400)=" + text + ";");
    std::vector<std::string> actual;
    for (const auto& condition : value) actual.push_back(Describe(condition));
    EXPECT_EQ(actual, expected);
  }

  const auto* modifier = rules.Find("ViewModifier");
  ASSERT_NE(modifier, nullptr);
  // An ASSERT, since the two lines below index values 0 and 1. Their at(0) throws if a value has
  // no condition, which the test framework reports as a failure.
  ASSERT_EQ(ValueTexts(*modifier), (std::vector<std::string>{"M", "S"}));
  EXPECT_EQ(Describe((*modifier)[0].at(0)), "tag(0054,0222)=R-102D6;");
  EXPECT_EQ(Describe((*modifier)[1].at(0)), "tag(0054,0222)=R-102D7;");

  const auto* view = rules.Find("View");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(ValueTexts(*view), (std::vector<std::string>{"CC", "MCC", "SCC", "MLO", "MMLO", "SMLO", "ML", "MML",
                                                         "SML", "LM", "MLM", "SLM"}));
  for (const auto& value : *view) {
    const std::string text = value.GetValue();
    // The plain views are listed by name because the first letter does not tell them apart: ML and
    // MLO begin with M without carrying a modifier, while MML and MMLO do carry one.
    const bool plain = text == "CC" || text == "MLO" || text == "ML" || text == "LM";
    // Dropping the modifier letter gives the base view: SMLO becomes MLO, and MCC becomes CC. A
    // plain view is already its own base.
    const std::string base = plain ? text : text.substr(1);
    ASSERT_EQ(value.size(), 2u) << text;
    // Each view has one condition per side, right before left. For SCC these name the unmodified
    // kinds RCC and LCC, so the view holds whichever breast is shown.
    for (int side = 0; side < 2; ++side) {
      const std::string kind = std::string(side == 0 ? "R" : "L") + base;
      const std::string second = plain ? "missing(0054,0222);" : "prop ViewModifier=" + text.substr(0, 1) + ";";
      // The order of the two tests differs between the cases: a plain view states the missing
      // modifier sequence first, a modified view names the unmodified kind first and the modifier
      // after it. Since Describe keeps order, swapping them in the rule file fails here.
      if (plain)
        EXPECT_EQ(Describe(value[side]), "missing(0054,0222);prop UnmodifiedKindOfImage=" + kind + ";");
      else
        EXPECT_EQ(Describe(value[side]), "prop UnmodifiedKindOfImage=" + kind + ";" + second);
    }
  }

  const auto* laterality = rules.Find("Laterality");
  ASSERT_NE(laterality, nullptr);
  ASSERT_EQ(ValueTexts(*laterality), (std::vector<std::string>{"R", "L"}));
  // The side is derived from the unmodified kind and not from a laterality element. R therefore
  // holds through RCC, RMLO, RML or RLM, in that order, and an image known only by its description
  // gets a side too.
  for (const auto& value : *laterality) {
    std::vector<std::string> actual;
    for (const auto& condition : value) actual.push_back(Describe(condition));
    const std::string s = value.GetValue();
    EXPECT_EQ(actual, (std::vector<std::string>{"prop UnmodifiedKindOfImage=" + s + "CC;",
                                                "prop UnmodifiedKindOfImage=" + s + "MLO;",
                                                "prop UnmodifiedKindOfImage=" + s + "ML;",
                                                "prop UnmodifiedKindOfImage=" + s + "LM;"}));
  }

  const auto* kind = rules.Find("KindOfImage");
  ASSERT_NE(kind, nullptr);
  // The order matters twice: it is the value order of the file, and the loop below relies on the
  // eight plain kinds standing before the sixteen that carry a modifier letter at index 1.
  const std::vector<std::string> kinds = {"RCC",   "LCC",   "RML",  "LML",  "RLM",  "LLM",  "RMLO",  "LMLO",
                                          "RMCC",  "LMCC",  "RMML", "LMML", "RMLM", "LMLM", "RMMLO", "LMMLO",
                                          "RSCC",  "LSCC",  "RSML", "LSML", "RSLM", "LSLM", "RSMLO", "LSMLO"};
  ASSERT_EQ(ValueTexts(*kind), kinds);
  for (size_t i = 0; i < kinds.size(); ++i) {
    ASSERT_EQ((*kind)[i].size(), 1u) << kinds[i];
    // A plain kind requires the modifier sequence to be missing. For the others the letter at
    // index 1 is cut out and tested separately: RSMLO splits into the unmodified kind RMLO and the
    // modifier S.
    if (i < 8)
      EXPECT_EQ(Describe((*kind)[i][0]), "missing(0054,0222);prop UnmodifiedKindOfImage=" + kinds[i] + ";");
    else
      EXPECT_EQ(Describe((*kind)[i][0]), "prop UnmodifiedKindOfImage=" + kinds[i].substr(0, 1) + kinds[i].substr(2) +
                                             ";prop ViewModifier=" + kinds[i].substr(1, 1) + ";");
  }
}

TEST(DicomPropertiesShipped, TheEmbeddedResourceIsTheShippedFile) {
  // GetModuleHandleA finds a module that is already loaded and does not load it or raise its
  // reference count, so the presentation library must be in the process when this test runs.
  HMODULE module = GetModuleHandleA("koltoxu_presentation");
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(2311), "XML");
  ASSERT_NE(resource, nullptr);
  // The pointer leads straight into the mapped module. It needs no release and stays valid as long
  // as the module is loaded.
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
  // Resource data has no closing zero, so the length has to come from SizeofResource. Building the
  // string from the pointer alone would read past the end.
  const std::string embedded(bytes, SizeofResource(module, resource));
  EXPECT_EQ(embedded, kxtest::TempDir::Read(prestest::SourceFile("resources/DicomProperties.xml")));
}

// One image of the evaluation table: its dcmodify edits and the properties it must get.
struct EvaluationCase {
  // Serves as both the image file name and the test name suffix. The framework accepts letters,
  // digits and underscores there and needs each name to be unique in the suite.
  const char* name;
  std::vector<std::string> edits;
  std::map<std::string, std::vector<std::string>> expected;  // every property of the result
};

class DicomPropertiesEvaluation : public ::testing::TestWithParam<EvaluationCase> {};

// Runs the whole path for one case: make the edited image, load it, evaluate the shipped rules and
// compare the result as a map.
TEST_P(DicomPropertiesEvaluation, GivesThePropertiesOfTheImage) {
  const EvaluationCase& c = GetParam();
  kxtest::TempDir dir("kx-props");
  const std::string path = MakeImage(dir, std::string(c.name) + ".dcm", c.edits);
  std::unique_ptr<DcmFileFormat> file = LoadDicom(path);
  CDicomProperties rules = ShippedRules();
  std::shared_ptr<FWK::GParameterSet> result = rules.Evaluate(file->getDataset());
  ASSERT_NE(result, nullptr);
  std::map<std::string, std::vector<std::string>> actual;
  // The map sorts by key, so the order of the properties is not checked, but the order of values
  // within a property is. Comparing whole maps also catches an additional property, and a property
  // without a value must be absent rather than present with an empty list.
  for (unsigned int i = 0; i < result->GetSize(); ++i) actual[result->GetKey(i)] = Values(*result, result->GetKey(i));
  EXPECT_EQ(actual, c.expected);
}

// Addresses the code value in the first item of the view code sequence, so a case appends just the
// code.
const std::string kViewCode = "(0054,0220)[0].(0008,0100)=";
const std::string kModifierCode = "(0054,0222)[0].(0008,0100)=";

// The cases follow the chain from raw elements to UnmodifiedKindOfImage and on to the properties
// built on it. In DxUnknownModifier the modifier sequence exists, so the plain values fail, and
// ViewModifier has no value, so the modified ones fail as well; side and unmodified kind remain.
// In TwoReadings both RCC and RMLO support Laterality R, yet R appears once, because a value is
// given once however many of its conditions hold.
INSTANTIATE_TEST_SUITE_P(
    RealImages, DicomPropertiesEvaluation,
    ::testing::Values(
        // A DX image: Image Laterality and the View Code Sequence.
        EvaluationCase{"DxRightCC",
                       {"(0008,0060)=MG", "(0020,0062)=R", kViewCode + "R-10242"},
                       {{"UnmodifiedKindOfImage", {"RCC"}}, {"View", {"CC"}}, {"Laterality", {"R"}},
                        {"KindOfImage", {"RCC"}}}},
        // The same with a spot-compression modifier.
        EvaluationCase{"DxRightSpotCC",
                       {"(0020,0062)=R", kViewCode + "R-10242", kModifierCode + "R-102D7"},
                       {{"UnmodifiedKindOfImage", {"RCC"}}, {"ViewModifier", {"S"}}, {"View", {"SCC"}},
                        {"Laterality", {"R"}}, {"KindOfImage", {"RSCC"}}}},
        // A modifier code neither magnification nor spot: no view, no kind of image.
        EvaluationCase{"DxUnknownModifier",
                       {"(0020,0062)=L", kViewCode + "R-10226", kModifierCode + "R-102D9"},
                       {{"UnmodifiedKindOfImage", {"LMLO"}}, {"Laterality", {"L"}}}},
        // A magnified left latero-medial view.
        EvaluationCase{"DxLeftMagnifiedLM",
                       {"(0020,0062)=L", kViewCode + "R-10228", kModifierCode + "R-102D6"},
                       {{"UnmodifiedKindOfImage", {"LLM"}}, {"ViewModifier", {"M"}}, {"View", {"MLM"}},
                        {"Laterality", {"L"}}, {"KindOfImage", {"LMLM"}}}},
        // An older CR image: Laterality and View Position.
        EvaluationCase{"CrLeftMLO",
                       {"(0008,0060)=CR", "(0020,0060)=L", "(0018,5101)=MLO"},
                       {{"UnmodifiedKindOfImage", {"LMLO"}}, {"View", {"MLO"}}, {"Laterality", {"L"}},
                        {"KindOfImage", {"LMLO"}}}},
        // Free text only, in another letter case.
        EvaluationCase{"DescriptionLowerCase",
                       {"(0008,103E)=face d"},
                       {{"UnmodifiedKindOfImage", {"RCC"}}, {"View", {"CC"}}, {"Laterality", {"R"}},
                        {"KindOfImage", {"RCC"}}}},
        EvaluationCase{"ProcessingDescription",
                       {"(0018,1400)=PROFIL GAUCHE EXTERNE"},
                       {{"UnmodifiedKindOfImage", {"LML"}}, {"View", {"ML"}}, {"Laterality", {"L"}},
                        {"KindOfImage", {"LML"}}}},
        // A description with a trailing word that the rules do not list.
        EvaluationCase{"DescriptionWithMore", {"(0008,103E)=Face D 2"}, {}},
        // Two readings: the view code says CC, the description says oblique; the values
        // come in file order.
        EvaluationCase{"TwoReadings",
                       {"(0020,0062)=R", kViewCode + "R-10242", "(0008,103E)=Oblique D"},
                       {{"UnmodifiedKindOfImage", {"RCC", "RMLO"}}, {"View", {"CC", "MLO"}},
                        {"Laterality", {"R"}}, {"KindOfImage", {"RCC", "RMLO"}}}},
        // A laterality without a view gives nothing.
        EvaluationCase{"SideOnly", {"(0020,0062)=R"}, {}},
        // pydicom's CT sample as it is.
        EvaluationCase{"PlainCt", {}, {}}),
    [](const ::testing::TestParamInfo<EvaluationCase>& info) { return std::string(info.param.name); });

// Rules written by the test into its own folder.
class DicomPropertiesRules : public ::testing::Test {
 protected:
  // The same file name is used each time and a second call replaces the first text, so a test with
  // several bodies must load each one before writing the next.
  std::string Write(const std::string& body) {
    return m_dir.Write("rules.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + body);
  }
  // The counter gives each image of a test its own file name. The returned object owns the
  // dataset, so a test keeps it in a variable while the rules are evaluated against it.
  std::unique_ptr<DcmFileFormat> Image(const std::vector<std::string>& edits) {
    return LoadDicom(MakeImage(m_dir, "image" + std::to_string(m_count++) + ".dcm", edits));
  }
  kxtest::TempDir m_dir{"kx-rules"};
  int m_count = 0;
};

TEST_F(DicomPropertiesRules, AnEmptyRootLoadsAndEvaluatesToNothing) {
  CDicomProperties rules;
  EXPECT_TRUE(rules.Load(Write("<root/>")));
  EXPECT_TRUE(rules.GetLastError().empty());
  auto image = Image({});
  // With no properties the evaluation still returns a set, an empty one, which is dereferenced
  // here without a check.
  EXPECT_EQ(rules.Evaluate(image->getDataset())->GetSize(), 0u);
}

// Covers a tag that is not closed, a wrong root element and a file holding nothing but the XML
// declaration. Each must leave a reason in GetLastError and no rules behind.
TEST_F(DicomPropertiesRules, MalformedFilesAreRefusedWithAReason) {
  const std::vector<std::string> bodies = {
      "<root><Property name=\"A\"><StringValue value=\"x\"></Property></root>",  // not well formed
      "<rules><Property name=\"A\"/></rules>",                                   // no root
      ""};
  for (const std::string& body : bodies) {
    CDicomProperties rules;
    EXPECT_FALSE(rules.Load(Write(body))) << body;
    EXPECT_FALSE(rules.GetLastError().empty()) << body;
    EXPECT_EQ(rules.GetSize(), 0u);
  }
  CDicomProperties missing;
  EXPECT_FALSE(missing.Load(m_dir.File("absent.xml")));
  // The message must name the file that could not be opened, so that a wrong path can be
  // recognised from the error text.
  EXPECT_NE(missing.GetLastError().find("absent.xml"), std::string::npos);
}

TEST_F(DicomPropertiesRules, MatchingFollowsTheFileRules) {
  // Wrapping elements and comments are allowed; hexadecimal in the forms "%x" reads.
  CDicomProperties rules;
  // Each value text names the situation it tries. A value without conditions, or with an empty
  // condition, does not hold. In skippedTest the MissingTag lacks its group and is passed over, so
  // the modality test beside it decides alone. Naming an unknown property or value, as in Second,
  // is no load error; the test is simply false.
  ASSERT_TRUE(rules.Load(Write(R"(<root><group><!-- wrapped -->
    <Property name="First">
      <StringValue value="type"><Condition><MatchingTag group=" 0x0008" element="8">ORIGINAL</MatchingTag></Condition></StringValue>
      <StringValue value="second"><Condition><MatchingTag group="0008" element="0008">PRIMARY</MatchingTag></Condition></StringValue>
      <StringValue value="blank"><Condition><MatchingTag group="0008" element="0060">CT </MatchingTag></Condition></StringValue>
      <StringValue value="never"/>
      <StringValue value="noTests"><Condition/></StringValue>
      <StringValue value="modality"><Condition><MatchingTag group="0008" element="0060zz">ct</MatchingTag></Condition></StringValue>
      <StringValue value="noPhysician"><Condition><MissingTag group="0008" element="0090"/></Condition></StringValue>
      <StringValue value="skippedTest"><Condition><MissingTag element="0090"/><MatchingTag group="0008" element="0060">CT</MatchingTag></Condition></StringValue>
      <StringValue value="noSequence"><Condition><MissingTag group="0054" element="0220"/></Condition></StringValue>
    </Property>
    <Property name="First"><StringValue value="dropped"><Condition><MatchingTag group="0008" element="0060">CT</MatchingTag></Condition></StringValue></Property>
    <Property name="Second">
      <StringValue value="x"><Condition><MatchingProperty name="First" value="type"/></Condition></StringValue>
      <StringValue value="unknown"><Condition><MatchingProperty name="Nothing" value="type"/></Condition></StringValue>
      <StringValue value="noValue"><Condition><MatchingProperty name="First" value="absent"/></Condition></StringValue>
      <StringValue value="last"><Condition><MatchingProperty name="Third" value="v"/></Condition></StringValue>
    </Property>
    <Property name="Third">
      <StringValue value="v"><Condition><MatchingTag group="0008" element="0060">CT</MatchingTag></Condition></StringValue>
      <StringValue value="v"><Condition><MatchingTag group="0008" element="0060">MR</MatchingTag></Condition></StringValue>
    </Property></group></root>)")))
      << rules.GetLastError();
  // Four Property elements give three properties: the second one named First is dropped and the
  // earlier one stays, which is why the value "dropped" does not turn up below.
  ASSERT_EQ(rules.GetSize(), 3u);
  // CT_small: Image Type ORIGINAL\PRIMARY\AXIAL, modality CT, an empty physician name.
  auto image = Image({});
  auto result = rules.Evaluate(image->getDataset());
  // Only the first value of a multi-valued element is compared; a blank at the end of the
  // expected text counts; parsing of "0060zz" stops at the first non-hexadecimal letter.
  EXPECT_EQ(Values(*result, "First"), (std::vector<std::string>{"type", "modality", "noPhysician", "skippedTest", "noSequence"}));
  // The last value of a text decides ("v" for MR does not hold).
  EXPECT_EQ(Values(*result, "Second"), (std::vector<std::string>{"x"}));
  // Third still lists v, because its CT entry holds. The reference from Second asks the later MR
  // entry with the same text and fails, so the listed values and the answer to a reference can
  // differ.
  EXPECT_EQ(Values(*result, "Third"), (std::vector<std::string>{"v"}));
}

// Shows how a sequence is read by the tests. A MatchingTag on the sequence itself compares the
// code value of its item, without regard to letter case, and a MatchingTag on an element found
// just inside an item also matches.
TEST_F(DicomPropertiesRules, AnElementWithoutValueIsMissingAndNestedValuesAreFound) {
  CDicomProperties rules;
  ASSERT_TRUE(rules.Load(Write(R"(<root><Property name="P">
      <StringValue value="emptyPhysician"><Condition><MissingTag group="0008" element="0090"/></Condition></StringValue>
      <StringValue value="nestedCode"><Condition><MatchingTag group="0008" element="0104">Nested meaning</MatchingTag></Condition></StringValue>
      <StringValue value="emptySequence"><Condition><MissingTag group="0054" element="0222"/></Condition></StringValue>
      <StringValue value="sequenceCode"><Condition><MatchingTag group="0054" element="0220">r-10242</MatchingTag></Condition></StringValue>
    </Property></root>)")));
  // The modifier sequence gets an item with a coding scheme but no code value. It is therefore
  // present in the image and still counts as missing. The physician name is present with zero
  // length and counts as missing too.
  auto image = Image({"(0008,0090)=", "(0054,0220)[0].(0008,0100)=R-10242", "(0054,0220)[0].(0008,0104)=Nested meaning",
                      "(0054,0222)[0].(0008,0102)=SRT"});
  auto result = rules.Evaluate(image->getDataset());
  EXPECT_EQ(Values(*result, "P"),
            (std::vector<std::string>{"emptyPhysician", "nestedCode", "emptySequence", "sequenceCode"}));
}

// A, B and C refer to each other in a ring and Self refers to itself. UsesCycle points into the
// ring without being part of it, and Plain depends on UsesCycle, so these two must survive.
TEST_F(DicomPropertiesRules, ACycleOfPropertiesIsRefusedAndTheOthersStay) {
  CDicomProperties rules;
  const bool loaded = rules.Load(Write(R"(<root>
    <Property name="A"><StringValue value="a"><Condition><MatchingProperty name="B" value="b"/></Condition></StringValue></Property>
    <Property name="B"><StringValue value="b"><Condition><MatchingProperty name="C" value="c"/></Condition></StringValue></Property>
    <Property name="C"><StringValue value="c"><Condition><MatchingProperty name="A" value="a"/></Condition></StringValue></Property>
    <Property name="Self"><StringValue value="s"><Condition><MatchingTag group="0008" element="0060">CT</MatchingTag><MatchingProperty name="Self" value="s"/></Condition></StringValue></Property>
    <Property name="UsesCycle"><StringValue value="u"><Condition><MatchingProperty name="A" value="a"/></Condition></StringValue>
                               <StringValue value="ct"><Condition><MatchingTag group="0008" element="0060">CT</MatchingTag></Condition></StringValue></Property>
    <Property name="Plain"><StringValue value="p"><Condition><MatchingProperty name="UsesCycle" value="ct"/></Condition></StringValue></Property>
    </root>)"));
  // A false result does not mean an empty rule set here: unlike a malformed file, a cycle removes
  // the properties in it and leaves the rest ready for evaluation.
  EXPECT_FALSE(loaded);
  const std::string& error = rules.GetLastError();
  // The names are searched with their quotation marks, since a bare letter such as A could occur
  // anywhere in the message.
  for (const char* name : {"\"A\"", "\"B\"", "\"C\"", "\"Self\""}) EXPECT_NE(error.find(name), std::string::npos) << error;
  EXPECT_EQ(error.find("UsesCycle"), std::string::npos) << error;
  EXPECT_EQ(rules.GetSize(), 2u);
  EXPECT_EQ(rules.Find("A"), nullptr);
  auto image = Image({});
  auto result = rules.Evaluate(image->getDataset());
  // With A gone, the value u has nothing to refer to and fails, while ct holds through the
  // modality. Plain then gets p from ct, which shows that references between the remaining
  // properties still work.
  EXPECT_EQ(Values(*result, "UsesCycle"), (std::vector<std::string>{"ct"}));
  EXPECT_EQ(Values(*result, "Plain"), (std::vector<std::string>{"p"}));
}

// The name and the value text are far longer than usual, so a cut at some fixed length would show
// as a missing key or a shorter value. The compared description stays at 64 characters, the limit
// DICOM sets for that element's type.
TEST_F(DicomPropertiesRules, LongTextsAreKeptWhole) {
  const std::string longName(2000, 'N');
  const std::string longText(1500, 'x');
  CDicomProperties rules;
  ASSERT_TRUE(rules.Load(Write("<root><Property name=\"" + longName + "\"><StringValue value=\"" + longText +
                               "\"><Condition><MatchingTag group=\"0008\" element=\"103E\">" + longText.substr(0, 64) +
                               "</MatchingTag></Condition></StringValue></Property></root>")));
  auto image = Image({"(0008,103E)=" + longText.substr(0, 64)});
  auto result = rules.Evaluate(image->getDataset());
  EXPECT_EQ(Values(*result, longName), (std::vector<std::string>{longText}));
}

TEST(DicomPropertiesConcurrency, EvaluationsOnSeveralThreadsShareTheRules) {
  // Each worker evaluates the images it loaded itself (a dataset is read by one thread at
  // a time), all of them with the one rule set.
  kxtest::TempDir dir("kx-props-mt");
  // Loaded before the threads start and then used by all of them through one reference. It
  // outlives them because they are joined before the function ends.
  CDicomProperties rules = ShippedRules();
  const std::vector<std::string> paths = {MakeImage(dir, "a.dcm", {"(0020,0062)=R", kViewCode + "R-10242"}),
                                          MakeImage(dir, "b.dcm", {"(0020,0060)=L", "(0018,5101)=MLO"})};
  // Workers count their failures here and the main thread checks the sum after joining. The
  // counter is atomic because several workers may raise it at once.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // The loop variable is captured by value because it changes while the workers run; the rest is
  // shared by reference. Workers 0 and 2 take the first image and 1 and 3 the second, so equal and
  // different evaluations overlap.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      DcmFileFormat file;
      // A worker that cannot load its image counts one failure and stops, so a load error cannot
      // pass as a success.
      if (file.loadFile(paths[t % 2].c_str()).bad()) {
        ++wrong;
        return;
      }
      for (int i = 0; i < 50; ++i) {
        auto result = rules.Evaluate(file.getDataset());
        const char* kind = result->GetStringValue("KindOfImage");
        // The null check comes first because building a string from a null pointer is undefined.
        // Even workers expect RCC from the view code, odd ones LMLO from the view position, so a
        // result mixed up between threads is counted.
        if (kind == nullptr || std::string(kind) != (t % 2 == 0 ? "RCC" : "LMLO")) ++wrong;
      }
    });
  // Joining has to come before the check, so that all 200 evaluations are counted, and before the
  // vector is destroyed, since destroying a running thread object ends the program.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
