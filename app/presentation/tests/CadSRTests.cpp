// The CAD report model: a Mammography CAD SR written by the test (DCMTK's dump2dcm) read
// whole, its wrong-typed items skipped, the link-file record, the images the report
// covers, and files that are no report.
#include <presentation/CadSR.h>

#include "SrDump.h"

#include <imagebank/CDICOMImage.h>
#include <testsupport/Diagnostics.h>
#include <testsupport/ImageSetUp.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace prestest;

// The right image is entry 1 of the image library and the left one entry 2. The identifiers in the
// content and the expected results rely on that order.
const std::string kRightCC = "1.2.826.0.1.3680043.2.1125.7.1";
const std::string kLeftCC = "1.2.826.0.1.3680043.2.1125.7.2";

// The content of a CAD report over two images: a mass with an outline and a centre, a
// calcification cluster with a nested calcification, the summaries of detections and
// analyses; with items that should not be there (a library entry that is no image, a
// probability given as text, an outline of an unknown graphic type).
std::vector<SrItem> ReportContent() {
  // References such as 1\1\2 are positions counted from 1: the root, its first child, then that
  // child's second entry. The image library must therefore stay the first item, and its entries
  // must keep their order, or the outlines would point at something else. The numeric values cover
  // a fraction, a plus sign and a minus sign.
  return {
      Container("CONTAINS", "111028", "Image Library",
                {Image("CONTAINS", kRightCC, {Code("HAS ACQ CONTEXT", "111027", "Image Laterality", "G-A100", "Right")}),
                 Image("CONTAINS", kLeftCC), Text("CONTAINS", "111001", "Algorithm Name", "not an image")}),
      Code("CONTAINS", "111017", "CAD Processing and Findings Summary", "111242", "All algorithms succeeded; with findings",
           {Code("CONTAINS", "111034", "Individual Impression/Recommendation", "111099", "Selected region",
                 {Code("HAS CONCEPT MOD", "111056", "Rendering Intent", "111150", "Presentation Required"),
                  Code("CONTAINS", "111059", "Single Image Finding", "F-01796", "Mass",
                       {Code("HAS CONCEPT MOD", "111056", "Rendering Intent", "111151", "Presentation Optional"),
                        Text("HAS PROPERTIES", "111001", "Algorithm Name", "MassFinder"),
                        Text("HAS PROPERTIES", "111003", "Algorithm Version", "1.0"),
                        Text("HAS PROPERTIES", "111002", "Algorithm Parameters", "threshold=3"),
                        Num("HAS PROPERTIES", "111047", "Probability of cancer", "87.5", "Percent"),
                        Num("HAS PROPERTIES", "111012", "Certainty of Finding", "+42", "Percent"),
                        Scoord("HAS PROPERTIES", "111041", "Outline", "POLYLINE", "10\\20\\30\\20.5\\30\\40\\10\\20",
                               {ByReference("SELECTED FROM", "1\\1\\1")}),
                        Scoord("HAS PROPERTIES", "111010", "Center", "POINT", "20\\30",
                               {ByReference("SELECTED FROM", "1\\1\\1")}),
                        Scoord("HAS PROPERTIES", "111041", "Outline", "TRIANGLE", "1\\2\\3\\4\\5\\6",
                               {ByReference("SELECTED FROM", "1\\1\\1")})}),
                  Code("CONTAINS", "111059", "Single Image Finding", "F-01775", "Calcification Cluster",
                       {Num("HAS PROPERTIES", "111038", "Number of calcifications", "12", "no units"),
                        Num("HAS PROPERTIES", "111047", "Probability of cancer", "40", "Percent"),
                        Num("HAS PROPERTIES", "111047", "Probability of cancer", "-3", "Percent"),
                        Text("HAS PROPERTIES", "111047", "Probability of cancer", "high"),
                        Code("CONTAINS", "111059", "Single Image Finding", "F-01776", "Individual Calcification",
                             {Scoord("HAS PROPERTIES", "111041", "Outline", "CIRCLE", "5\\5\\7\\5",
                                     {ByReference("SELECTED FROM", "1\\1\\2")})})})})}),
      Code("CONTAINS", "111064", "Summary of Detections", "111223", "Partially Succeeded",
           {Container("CONTAINS", "111063", "Successful Detections",
                      {Code("CONTAINS", "111022", "Detection Performed", "111233", "Mass detection",
                            {Text("HAS PROPERTIES", "111001", "Algorithm Name", "MassFinder"),
                             Text("HAS PROPERTIES", "111003", "Algorithm Version", "1.0"),
                             ByReference("INFERRED FROM", "1\\1\\1"), ByReference("INFERRED FROM", "1\\1\\2")}),
                       Code("CONTAINS", "111022", "Detection Performed", "111234", "Empty detection"),
                       Code("CONTAINS", "111022", "Detection Performed", "111235", "Calcification detection",
                            {Text("HAS PROPERTIES", "111001", "Algorithm Name", "CalcFinder")})}),
            Container("CONTAINS", "111025", "Failed Detections",
                      {Code("CONTAINS", "111022", "Detection Performed", "111236", "Density",
                            {Text("HAS PROPERTIES", "111001", "Algorithm Name", "DensityFinder")})})}),
      Code("CONTAINS", "111065", "Summary of Analyses", "111222", "Succeeded"),
  };
}

SrHeader ReportHeader() {
  SrHeader header;
  // Only the evidence is set here; the descriptions, manufacturer and dates checked by the tests
  // are SrHeader's defaults. A plain SrHeader has no evidence, which other tests use.
  header.evidenceUIDs = {kRightCC, kLeftCC};
  return header;
}

class CadSRTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so each one writes into its own
  // directory.
  kxtest::TempDir m_dir{"kx-cad"};
};

TEST_F(CadSRTest, ReadsTheWholeReport) {
  const std::string path = WriteSr(m_dir, "report_SR.dic", ReportHeader(), ReportContent());
  CCadSR report;
  // The state before loading is checked first, so that the same calls after Load show a real
  // change.
  EXPECT_FALSE(report.IsLoaded());
  EXPECT_EQ(report.GetNewMark(), 0);
  // ASSERT stops the test here, because the checks below go through pointers that a failed load
  // would leave empty.
  ASSERT_TRUE(report.Load(path.c_str()));
  EXPECT_TRUE(report.IsLoaded());

  EXPECT_EQ(report.GetSeriesDescription(), "CAD results");
  EXPECT_EQ(report.GetStudyDescription(), "Screening mammography");
  EXPECT_STREQ(report.GetManufacturer(), "Detection Systems");
  EXPECT_STREQ(report.GetManufacturerModelName(), "MammoCheck");
  EXPECT_STREQ(report.GetSoftwareVersions(), "4.2");
  EXPECT_STREQ(report.GetContentDate(), "20261217");
  EXPECT_STREQ(report.GetContentTime(), "101500");
  // The UIDs come in the order of the evidence, not sorted or grouped by library entry.
  EXPECT_EQ(report.GetReferencedSOPInstanceUIDs(), (std::vector<std::string>{kRightCC, kLeftCC}));
  // Both images belong to one study and one series, so the evidence is a single tree: one study,
  // one series, two SOPs.
  ASSERT_EQ(report.GetEvidence().size(), 1u);
  EXPECT_EQ(report.GetEvidence()[0]->m_strStudyInstanceUID, "1.2.826.0.1.3680043.2.1125.9.1");
  ASSERT_EQ(report.GetEvidence()[0]->m_referencedSeries.size(), 1u);
  EXPECT_EQ(report.GetEvidence()[0]->m_referencedSeries[0]->m_strSeriesInstanceUID, "1.2.826.0.1.3680043.2.1125.9.2");
  EXPECT_EQ(report.GetEvidence()[0]->m_referencedSeries[0]->m_referencedSOPs[1]->m_strSOPClassUID, kDigitalMammo);

  // This refers into the report object, so it is valid only while that object lives.
  const CCadSR::CMammographyCadReport& content = report.GetReport();
  // The image library: three entries, the third no image.
  ASSERT_TRUE(content.m_imageLibrary);
  const CCadSR::CImageLibrary& library = *content.m_imageLibrary;
  // The text item keeps its place as an entry with no SOP. Identifiers count positions, so leaving
  // out an entry that is no image would shift those behind it.
  ASSERT_EQ(library.m_contents.size(), 3u);
  EXPECT_EQ(library.m_contents[0]->m_referencedSOP->m_strSOPInstanceUID, kRightCC);
  EXPECT_EQ(library.m_contents[1]->m_referencedSOP->m_strSOPClassUID, kDigitalMammo);
  EXPECT_FALSE(library.m_contents[2]->m_referencedSOP);

  // Findings.
  ASSERT_TRUE(content.m_findingsSummary);
  // The code value is stored here, not its text; the text is obtained separately from the code.
  EXPECT_EQ(content.m_findingsSummary->m_strCodeValue, "111242");
  ASSERT_EQ(content.m_findingsSummary->m_impressions.size(), 1u);
  const auto& impression = *content.m_findingsSummary->m_impressions[0];
  // The impression and the mass inside it each carry a rendering intent, and each must keep its
  // own: 111150 here and 111151 on the mass. A reader that let the inner item write to the outer
  // one would fail.
  EXPECT_EQ(impression.m_strRenderingIntent, "111150");
  // Two, not three: the single calcification is nested in the cluster and is found in the
  // cluster's own list.
  ASSERT_EQ(impression.m_findings.size(), 2u);

  const auto& mass = *impression.m_findings[0];
  EXPECT_EQ(mass.m_strFindingType, "F-01796");
  EXPECT_EQ(mass.m_strRenderingIntent, "111151");
  EXPECT_EQ(mass.m_strAlgorithmName, "MassFinder");
  EXPECT_EQ(mass.m_strAlgorithmVersion, "1.0");
  EXPECT_EQ(mass.m_strAlgorithmParameters, "threshold=3");
  // Numeric parts are pointers that stay null when the report has no such item, so they are
  // checked before use. The mass has no number of calcifications, for example.
  ASSERT_TRUE(mass.m_probabilityOfCancer);
  EXPECT_EQ(mass.m_probabilityOfCancer->m_nValue, 87);  // 87.5 read as its integer part
  EXPECT_EQ(mass.m_probabilityOfCancer->m_strUnit, "Percent");
  ASSERT_TRUE(mass.m_certaintyOfFinding);
  // The text is "+42", so a leading plus sign must be accepted.
  EXPECT_EQ(mass.m_certaintyOfFinding->m_nValue, 42);
  EXPECT_FALSE(mass.m_numberOfCalcifications);
  // The outline and the centre; the outline of an unknown graphic type is left out.
  ASSERT_EQ(mass.m_graphicData.size(), 2u);
  const auto& outline = *mass.m_graphicData[0];
  EXPECT_EQ(outline.m_eGraphicType, GT_POLYLINE);
  EXPECT_EQ(outline.m_strConceptCode, "111041");
  // The flat list is read in pairs, x then y: 10\20\30\20.5 becomes (10, 20) and (30, 20.5).
  // Comparing floats exactly works because these values have exact binary forms. The last point
  // repeats the first and is kept.
  EXPECT_EQ(outline.m_points, (std::vector<std::pair<float, float>>{{10, 20}, {30, 20.5f}, {30, 40}, {10, 20}}));
  ASSERT_TRUE(outline.m_reference);
  EXPECT_EQ(outline.m_reference->m_values, (std::vector<uint32_t>{1, 1, 1}));
  // The last number, 1, picks the first library entry, so the outline leads back to the right
  // image.
  EXPECT_EQ(library.GetReferencedSOP(*outline.m_reference)->m_strSOPInstanceUID, kRightCC);
  const auto& centre = *mass.m_graphicData[1];
  EXPECT_EQ(centre.m_eGraphicType, GT_POINT);
  EXPECT_EQ(centre.m_strConceptCode, "111010");
  EXPECT_EQ(centre.m_points, (std::vector<std::pair<float, float>>{{20, 30}}));

  const auto& cluster = *impression.m_findings[1];
  EXPECT_EQ(cluster.m_strFindingType, "F-01775");
  ASSERT_TRUE(cluster.m_numberOfCalcifications);
  // A count stays with the finding that holds it; the mass above has none.
  EXPECT_EQ(cluster.m_numberOfCalcifications->m_nValue, 12);
  // Two probabilities: the second counts; the one given as text is skipped.
  ASSERT_TRUE(cluster.m_probabilityOfCancer);
  // The negative value is kept as read, neither clamped to 0 nor treated as absent. The text item
  // comes last in the report, so this also shows that it does not erase the number read before it.
  EXPECT_EQ(cluster.m_probabilityOfCancer->m_nValue, -3);
  ASSERT_EQ(cluster.m_findings.size(), 1u);
  const auto& calcification = *cluster.m_findings[0];
  EXPECT_EQ(calcification.m_strFindingType, "F-01776");
  ASSERT_EQ(calcification.m_graphicData.size(), 1u);
  // A circle comes as two points, four numbers in all, and its reference ends in 2, which leads to
  // the left image.
  EXPECT_EQ(calcification.m_graphicData[0]->m_eGraphicType, GT_CIRCLE);
  EXPECT_EQ(library.GetReferencedSOP(*calcification.m_graphicData[0]->m_reference)->m_strSOPInstanceUID, kLeftCC);

  // Detections.
  ASSERT_TRUE(content.m_summaryOfDetections);
  const auto& detections = *content.m_summaryOfDetections;
  EXPECT_EQ(detections.m_strCodeValue, "111223");
  // The detection with no children still counts, so the list has the same length and order as in
  // the report.
  ASSERT_EQ(detections.m_successfulDetections.size(), 3u);
  EXPECT_EQ(detections.m_successfulDetections[0]->m_strAlgorithmName, "MassFinder");
  EXPECT_EQ(detections.m_successfulDetections[0]->m_strAlgorithmVersion, "1.0");
  ASSERT_EQ(detections.m_successfulDetections[0]->m_imageReferences.size(), 2u);
  // A detection may name several images; their identifiers are kept in order and are resolved
  // through the library like those of the outlines.
  EXPECT_EQ(detections.m_successfulDetections[0]->m_imageReferences[1]->m_values, (std::vector<uint32_t>{1, 1, 2}));
  // A detection without children reads empty, and the next one is read normally.
  EXPECT_EQ(detections.m_successfulDetections[1]->m_strAlgorithmName, "");
  EXPECT_TRUE(detections.m_successfulDetections[1]->m_imageReferences.empty());
  // An item without children must not make the reader run into its neighbour: "CalcFinder" belongs
  // to the third detection, not to the second.
  EXPECT_EQ(detections.m_successfulDetections[2]->m_strAlgorithmName, "CalcFinder");
  // Failed detections go to a list of their own, so they are not mixed with the successful ones.
  ASSERT_EQ(detections.m_failedDetections.size(), 1u);
  EXPECT_EQ(detections.m_failedDetections[0]->m_strAlgorithmName, "DensityFinder");

  ASSERT_TRUE(content.m_summaryOfAnalyses);
  // The text comes from the code, 111223 here, and not from the meaning written in the file; the
  // test with the unknown code shows the difference.
  EXPECT_EQ(report.GetSummaryOfDetections(), "Partially Succeeded");
  EXPECT_EQ(report.GetSummaryOfAnalyses(), "Succeeded");
}

TEST_F(CadSRTest, IdentifiersDesignateLibraryEntries) {
  CCadSR report;
  ASSERT_TRUE(report.Load(WriteSr(m_dir, "ids_SR.dic", ReportHeader(), ReportContent()).c_str()));
  // The library is reached through the report, which therefore has to outlive the reference.
  const CCadSR::CImageLibrary& library = *report.GetReport().m_imageLibrary;
  struct Case {
    std::vector<uint32_t> values;
    std::string designated;  // "" for none
  };
  // Only the last of the three numbers picks the entry, counted from 1, so 7\9\2 designates the
  // same image as 1\1\2. Two numbers are too few, even though the last one, 1, would be a valid
  // position. 0 and 4 lie outside the three entries, and these cases answer with a null pointer.
  const std::vector<Case> cases = {{{1, 1, 1}, kRightCC}, {{1, 1, 2}, kLeftCC}, {{7, 9, 2}, kLeftCC},
                                   {{1, 1}, ""},          {{1, 1, 0}, ""},      {{1, 1, 4}, ""},
                                   {{1, 1, 3}, ""},  // an entry that is no image
                                   {{}, ""}};
  for (const Case& c : cases) {
    CCadSR::CReferencedContentItemIdentifier identifier{c.values};
    std::shared_ptr<CCadSR::CReferencedSOP> sop = library.GetReferencedSOP(identifier);
    // A null result is turned into an empty string, so that one comparison covers both outcomes.
    // The printed values tell which case failed.
    EXPECT_EQ(sop ? sop->m_strSOPInstanceUID : std::string(), c.designated) << ::testing::PrintToString(c.values);
  }
}

TEST_F(CadSRTest, MissingPartsStayEmptyAndUnknownCodesHaveNoText) {
  SrHeader header;
  // The default header has a series description; without it the report still loads and the
  // description reads as an empty string.
  header.seriesDescription.clear();
  // The first item is a known summary with an unknown code. The second is an unrelated item with a
  // known code, and taking it for the summary of analyses would give "Succeeded" instead of the
  // empty text expected below. The third is a known summary of another value type.
  const std::string path = WriteSr(m_dir, "sparse_SR.dic", header,
                                   {Code("CONTAINS", "111065", "Summary of Analyses", "999999", "Unknown"),
                                    Code("CONTAINS", "121049", "Content Item And Descendants", "111222", "x"),
                                    Text("CONTAINS", "111064", "Summary of Detections", "given as text")});
  CCadSR report;
  ASSERT_TRUE(report.Load(path.c_str()));
  EXPECT_EQ(report.GetSeriesDescription(), "");
  // Parts the report does not contain are null pointers, not empty objects, so a caller must check
  // them before use.
  EXPECT_FALSE(report.GetReport().m_imageLibrary);
  EXPECT_FALSE(report.GetReport().m_findingsSummary);
  // The default header names no evidence, so both the tree and the flat list of UIDs are empty.
  EXPECT_TRUE(report.GetEvidence().empty());
  EXPECT_TRUE(report.GetReferencedSOPInstanceUIDs().empty());
  EXPECT_EQ(report.GetSummaryOfAnalyses(), "");
  // A summary of detections of another value type holds no code.
  ASSERT_TRUE(report.GetReport().m_summaryOfDetections);
  // The object exists although its value could not be used, so a non-null pointer does not mean
  // that there is a code.
  EXPECT_EQ(report.GetReport().m_summaryOfDetections->m_strCodeValue, "");
  EXPECT_EQ(report.GetSummaryOfDetections(), "");
  // GetCodeMeaning is static and needs no loaded report. Its table does not hold each code that
  // the reports use: 111063, the heading of the successful detections, has no text.
  EXPECT_EQ(CCadSR::GetCodeMeaning("F-01775"), "Calcification Cluster");
  EXPECT_EQ(CCadSR::GetCodeMeaning("111224"), "Failed");
  EXPECT_EQ(CCadSR::GetCodeMeaning("111063"), "");
}

TEST_F(CadSRTest, FilesThatAreNoReportAreRefusedAndLoseNothing) {
  CCadSR report;
  // This report is loaded once and then offered each bad file in turn, next to a fresh one.
  ASSERT_TRUE(report.Load(WriteSr(m_dir, "good_SR.dic", ReportHeader(), ReportContent()).c_str()));
  // The bytes of a valid report are read back so that the cut file starts like a real one and
  // breaks off in the middle.
  const std::string good = kxtest::TempDir::Read(m_dir.File("good_SR.dic"));
  const std::vector<std::string> bad = {
      m_dir.Write("text_SR.dic", "UID=1.2.3\nnot a DICOM file\n"),
      m_dir.Write("empty_SR.dic", ""),
      m_dir.Write("truncated_SR.dic", good.substr(0, good.size() / 2)),
      MakeImage(m_dir, "image_SR.dic", {}),  // pydicom's CT image: DICOM, but no report
      m_dir.File("absent_SR.dic"),
  };
  for (const std::string& path : bad) {
    // A new object for each file shows that a failed load leaves it unloaded.
    CCadSR fresh;
    EXPECT_FALSE(fresh.Load(path.c_str())) << path;
    EXPECT_FALSE(fresh.IsLoaded()) << path;
    // A report already read keeps what it read.
    EXPECT_FALSE(report.Load(path.c_str())) << path;
    EXPECT_TRUE(report.IsLoaded());
    // Counting the findings and the UIDs shows that both the content and the evidence are still
    // there, not just the loaded flag.
    EXPECT_EQ(report.GetReport().m_findingsSummary->m_impressions[0]->m_findings.size(), 2u);
    EXPECT_EQ(report.GetReferencedSOPInstanceUIDs().size(), 2u);
  }
  CCadSR none;
  // A null path is answered with false like an unreadable file.
  EXPECT_FALSE(none.Load(nullptr));
}

TEST_F(CadSRTest, OtherStructuredReportsLoadWithoutCadContent) {
  for (const char* sample : {"test-SR.dcm", "reportsi.dcm"}) {
    // A new object for each sample, so that nothing read from the first can show up in the second.
    CCadSR report;
    // Loading succeeds for a structured report of another kind, so a true result does not promise
    // CAD content. Callers have to look at the parts, which stay null here.
    ASSERT_TRUE(report.Load(Pydicom(sample).c_str())) << sample;
    EXPECT_FALSE(report.GetReport().m_imageLibrary) << sample;
    EXPECT_FALSE(report.GetReport().m_findingsSummary) << sample;
    EXPECT_EQ(report.GetSummaryOfDetections(), "") << sample;
  }
}

// ---- the link-file record ----

struct RecordCase {
  // This becomes part of the test's name, so it may hold only letters, digits and underscores, and
  // no two cases may share it.
  const char* name;
  std::string text;
  bool result;
  // Empty when the record holds no UID or when its UID was refused; the two cases look the same to
  // the caller.
  std::string uid;
  std::string rest;  // what the file holds from the answered position on
};

// The parameterised tests need their own class and open their own directory, since they share
// nothing with the report tests.
class CadSRLinkRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(CadSRLinkRecord, ReadsTheRecordBody) {
  const RecordCase& c = GetParam();
  kxtest::TempDir dir("kx-cad-link");
  const std::string path = dir.Write("study.txt", c.text);
  // Binary mode keeps carriage returns as they are and makes positions count bytes, which the case
  // ending in "\r\n" relies on.
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  fpos_t position;
  // The position goes in as the start of the record and comes back as the place where the next
  // reader should go on.
  ASSERT_EQ(std::fgetpos(file, &position), 0);
  // The capture has to exist before the record is read, otherwise the message about a refused UID
  // would be lost.
  kxtest::DiagnosticCapture capture;
  CCadSR report;
  EXPECT_EQ(report.ReadLinkRecord(file, &position), c.result);
  EXPECT_EQ(report.GetUID(), c.uid);
  // A refused UID is named in the diagnostics, as one line of printable text.
  const std::string diagnostics = capture.Text();
  // True for the cases that start with a UID line but expect no UID, that is, those whose UID is
  // refused. Lines with another key, such as "uid=", are ignored and need no message.
  if (c.uid.empty() && c.text.rfind("UID=", 0) == 0) {
    EXPECT_NE(diagnostics.find("is not a DICOM UID"), std::string::npos);
    // The case with an escape character in its UID must not pass it on to the diagnostics, where a
    // terminal could act on it.
    EXPECT_EQ(diagnostics.find('\x1b'), std::string::npos);
  }
  // The position is checked only after a successful read; the empty file answers false and leaves
  // nothing to go on from.
  if (c.result) {
    // Setting the position also clears the end-of-file state, which the read may have left when
    // the record was the last one.
    ASSERT_EQ(std::fsetpos(file, &position), 0);
    std::string rest;
    // The character is held in an int, so a byte of value 255 is not taken for EOF.
    for (int ch; (ch = std::fgetc(file)) != EOF;) rest.push_back(static_cast<char>(ch));
    EXPECT_EQ(rest, c.rest);
  }
  std::fclose(file);
}

// A record ends at a line such as "[3]", and that line is left for the next reader: in the first
// case the second UID belongs to the next record. The key must be exactly "UID=", so "UID =" is
// passed over and the later line counts. The 600-character line must be skipped whole, not read in
// pieces that could pass for keys. A UID may have 64 characters but not 65. A refused UID does not
// fail the record, so reading goes on behind it.
INSTANTIATE_TEST_SUITE_P(
    Records, CadSRLinkRecord,
    ::testing::Values(
        RecordCase{"UidThenNextHeader", "UID=1.2.840.1\nName=CAD\n[3]\nUID=9.9\n", true, "1.2.840.1", "[3]\nUID=9.9\n"},
        RecordCase{"HeaderFirst", "[3]\nUID=9.9\n", true, "", "[3]\nUID=9.9\n"},
        RecordCase{"LowerCaseKeyIgnored", "uid=1.2.3\n", true, "", ""},
        RecordCase{"KeyWithBlankIgnored", "UID =1.2.3\nUID=4.5\n", true, "4.5", ""},
        RecordCase{"CarriageReturns", "UID=1.2.3\r\n\r\n", true, "1.2.3", "\r\n"},
        RecordCase{"LastLineWithoutLineFeed", "UID=1.2.3", true, "1.2.3", ""},
        RecordCase{"LongLine", "Comment=" + std::string(600, 'x') + "\nUID=1.2.3\n[4]\n", true, "1.2.3", "[4]\n"},
        RecordCase{"PathInUid", "UID=../../home/user/.ssh/id\n[4]\n", true, "", "[4]\n"},
        RecordCase{"UidTooLong", "UID=" + std::string(65, '1') + "\n", true, "", ""},
        RecordCase{"UidWithControls", "UID=1.2\x1b[2J.3\n", true, "", ""},
        RecordCase{"UidOf64", "UID=" + std::string(64, '1') + "\n", true, std::string(64, '1'), ""},
        RecordCase{"EmptyFile", "", false, "", ""}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// ---- which images a report covers ----

class CadSRCoverage : public ::testing::Test {
 protected:
  // The imaging setup runs once for the suite, because the tests load real images through
  // CDICOMImage.
  static void SetUpTestSuite() { kxtest::SetUpImaging(); }
  static void TearDownTestSuite() { kxtest::TearDownImaging(); }

  // An MR sample made into an image of that SOP Instance UID, with a source image when given.
  bool Covers(const CCadSR& report, const std::string& uid, const std::string& sourceUid = "",
              const std::string& preserved = "") {
    // Each edit sets one attribute by its tag. (0008,0018) is the image's own SOP Instance UID.
    std::vector<std::string> edits = {"(0008,0018)=" + uid};
    if (!sourceUid.empty()) {
      // (0008,2112) is the Source Image Sequence; its first item names the class and the instance
      // of the image this one was made from.
      edits.push_back("(0008,2112)[0].(0008,1150)=" + std::string(kDigitalMammo));
      edits.push_back("(0008,2112)[0].(0008,1155)=" + sourceUid);
      // (0028,135A) is Spatial Locations Preserved. With no value given the attribute is not
      // written at all, which is a case of its own, different from "NO".
      if (!preserved.empty()) edits.push_back("(0008,2112)[0].(0028,135a)=" + preserved);
    }
    // The counter gives each image a new file name, so the calls within one test do not overwrite
    // each other's files.
    const std::string path = MakeImage(m_dir, "image" + std::to_string(m_count++) + ".dcm", edits, "MR_small.dcm");
    CDICOMImage image;
    // A failed load is reported with its reason and the test goes on, so a wrong answer below can
    // be traced to the image.
    EXPECT_EQ(image.o_bLoadDICOM(path.c_str(), true), 1) << image.GetLoadError();
    return report.ReferencesImage(image);
  }
  kxtest::TempDir m_dir{"kx-cad-cover"};
  int m_count = 0;
};

TEST_F(CadSRCoverage, ByTheImageOrItsSource) {
  CCadSR report;
  ASSERT_TRUE(report.Load(WriteSr(m_dir, "cover_SR.dic", ReportHeader(), ReportContent()).c_str()));
  EXPECT_TRUE(Covers(report, kRightCC));
  EXPECT_TRUE(Covers(report, kLeftCC));
  // This UID is in neither list and the image has no source, so nothing links it to the report.
  EXPECT_FALSE(Covers(report, "1.2.826.0.1.3680043.2.1125.7.3"));
  // A processed image whose source the report lists, spatial locations preserved.
  EXPECT_TRUE(Covers(report, "1.2.826.0.1.3680043.2.1125.7.9", kLeftCC, "YES"));
  // Without the attribute the locations count as preserved; only an explicit "NO" breaks the link
  // to the source.
  EXPECT_TRUE(Covers(report, "1.2.826.0.1.3680043.2.1125.7.9", kLeftCC));
  // Not preserved: only its own UID counts.
  EXPECT_FALSE(Covers(report, "1.2.826.0.1.3680043.2.1125.7.9", kLeftCC, "NO"));
  // The image's own UID is listed, so it is covered whatever is said about its source.
  EXPECT_TRUE(Covers(report, kRightCC, kLeftCC, "NO"));

  CCadSR noEvidence;
  // The content is the same and its library still names the right image, but the header has no
  // evidence. The answer must be false, so coverage is decided by the evidence and not by the
  // library.
  ASSERT_TRUE(noEvidence.Load(WriteSr(m_dir, "none_SR.dic", SrHeader(), ReportContent()).c_str()));
  EXPECT_FALSE(Covers(noEvidence, kRightCC));
}

}  // namespace

namespace {

// Removes the items of an unknown graphic type, which DCMTK's XML form cannot hold.
void DropUnknownGraphics(std::vector<SrItem>& items) {
  // Items are erased at this level first, and the calls below then visit the children of those
  // that are left. The triangle sits several levels down, inside the mass, so the recursion is
  // needed to reach it.
  std::erase_if(items, [](const SrItem& item) { return item.valueType == "SCOORD" && item.value == "TRIANGLE"; });
  for (SrItem& item : items) DropUnknownGraphics(item.children);
}

// The same report taken through DCMTK's XML form and written back by xml2dsr (the toolkit's
// own SR writer, with its own encoding of the references) reads the same.
TEST_F(CadSRTest, AReportWrittenByXml2dsrReadsTheSame) {
  // The two DCMTK programs may not be installed; the test is then skipped instead of failing.
  if (!kxtest::OnPath("dsr2xml") || !kxtest::OnPath("xml2dsr")) GTEST_SKIP() << "no dsr2xml/xml2dsr";
  // ReportContent returns a new list each time, so dropping items here does not affect the other
  // tests.
  std::vector<SrItem> content = ReportContent();
  DropUnknownGraphics(content);
  const std::string dumped = WriteSr(m_dir, "dumped_SR.dic", ReportHeader(), content);
  std::string xml;
  // The reading is as lenient as the viewer's: constraints not checked, invalid items skipped.
  ASSERT_EQ(kxtest::RunProgram({"dsr2xml", "-q", "-Er", "-Ec", "-Ei", dumped}, &xml), 0);
  // The concept code of the findings must be in the XML; otherwise the conversion back would be
  // tested on a report without them.
  ASSERT_NE(xml.find("111059"), std::string::npos);
  const std::string xmlPath = m_dir.Write("report.xml", xml);
  const std::string written = m_dir.File("written_SR.dic");
  std::string output;
  // The program's output is attached to the failure, since its exit code alone would not tell why
  // the XML was refused.
  ASSERT_EQ(kxtest::RunProgram({"xml2dsr", "-q", xmlPath, written}, &output, true), 0) << output;

  // The report read straight from the dump is the yardstick for the evidence; the other values are
  // compared with those known from the content.
  CCadSR direct;
  CCadSR converted;
  ASSERT_TRUE(direct.Load(dumped.c_str()));
  ASSERT_TRUE(converted.Load(written.c_str()));
  EXPECT_EQ(converted.GetReferencedSOPInstanceUIDs(), direct.GetReferencedSOPInstanceUIDs());
  EXPECT_EQ(converted.GetSummaryOfDetections(), "Partially Succeeded");
  const auto& library = *converted.GetReport().m_imageLibrary;
  // The text item must survive both conversions as the third entry, because the positions in the
  // references count it.
  ASSERT_EQ(library.m_contents.size(), 3u);
  // at() throws on an empty list, which ends the test as a failure instead of reading past the
  // end.
  const auto& findings = converted.GetReport().m_findingsSummary->m_impressions.at(0)->m_findings;
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0]->m_probabilityOfCancer->m_nValue, 87);
  // Two items, as in the direct reading: there the reader skips the triangle, here it was taken
  // out beforehand.
  ASSERT_EQ(findings[0]->m_graphicData.size(), 2u);
  // The identifiers were worked out anew by the toolkit from its own tree, so equal values show
  // that both sides count positions alike.
  EXPECT_EQ(findings[0]->m_graphicData[0]->m_reference->m_values, (std::vector<uint32_t>{1, 1, 1}));
  EXPECT_EQ(library.GetReferencedSOP(*findings[0]->m_graphicData[0]->m_reference)->m_strSOPInstanceUID, kRightCC);
  // The cluster holds two numeric probabilities and the later one counts, so -3 also shows that
  // their order was kept.
  EXPECT_EQ(findings[1]->m_probabilityOfCancer->m_nValue, -3);
  EXPECT_EQ(library.GetReferencedSOP(*findings[1]->m_findings.at(0)->m_graphicData.at(0)->m_reference)->m_strSOPInstanceUID,
            kLeftCC);
  // References from detections take another relationship than those from outlines, so they are
  // checked on their own.
  EXPECT_EQ(converted.GetReport().m_summaryOfDetections->m_successfulDetections.at(0)->m_imageReferences.size(), 2u);
}

}  // namespace
