// Applying mammography CAD reports, written as dump text and made into files by dump2dcm,
// to images made from pydicom's MR sample: the marks each finding gives on its image,
// their texts and thresholds, failure marks, the walk's order and the report array.
#include <presentation/CadSrApplyer.h>
#include "RecordingReceiver.h"
#include "SrDump.h"

#include <imagebank/CDICOMImage.h>
#include <testsupport/ImageSetUp.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace prestest;

// Report names kRight and kLeft in the evidence of each report it writes; kOther appears only in
// the array test.
const std::string kRight = "1.2.826.0.1.3680043.2.1125.7.1";
const std::string kLeft = "1.2.826.0.1.3680043.2.1125.7.2";
const std::string kOther = "1.2.826.0.1.3680043.2.1125.7.3";

using Receiver = RecordingReceiver;

// The library: the right image, the left image, the other image written in upper case
// letters where a UID has none... so the third entry differs from kOther only in case when
// given letters; tests pass their own library when they need it.
SrItem Library(const std::vector<std::string>& uids) {
  // The order of uids fixes how findings refer to the images. With the library as the first
  // content item of the report, the n-th UID is reached by the reference 1\1\n, counted from 1.
  std::vector<SrItem> images;
  for (const std::string& uid : uids) images.push_back(Image("CONTAINS", uid));
  return Container("CONTAINS", "111028", "Image Library", images);
}

// Children may hold texts, numbers, outlines and further findings, which is how a single
// calcification is nested in its cluster.
SrItem Finding(const std::string& type, const std::string& meaning, std::vector<SrItem> children) {
  return Code("CONTAINS", "111059", "Single Image Finding", type, meaning, std::move(children));
}

// Points is a flat list of x and y values, so "1\2\3\4" is the two points (1, 2) and (3, 4). The
// reference ties the outline to one library entry and thereby decides on which image it can be
// drawn.
SrItem Outline(const std::string& graphicType, const std::string& points, const std::string& reference) {
  return Scoord("HAS PROPERTIES", "111041", "Outline", graphicType, points, {ByReference("SELECTED FROM", reference)});
}

// All findings go under a single impression, so a test that passes several outlines or findings
// keeps them in one branch of the tree.
SrItem Summary(std::vector<SrItem> findings) {
  return Code("CONTAINS", "111017", "CAD Processing and Findings Summary", "111242", "All algorithms succeeded; with findings",
              {Code("CONTAINS", "111034", "Individual Impression/Recommendation", "111099", "Selected region",
                    std::move(findings))});
}

// Each reference names an image on which the one detection listed here failed. The same image may
// be given more than once.
SrItem Detections(std::vector<SrItem> failedReferences) {
  return Code("CONTAINS", "111064", "Summary of Detections", "111223", "Partially Succeeded",
              {Container("CONTAINS", "111025", "Failed Detections",
                         {Code("CONTAINS", "111022", "Detection Performed", "111236", "Density",
                               std::move(failedReferences))})});
}

// Gives x from 100 up to 133 in steps of 3 and y from 200 down to 178 in steps of 2. The extremes
// therefore lie at opposite ends of the list, and the microcalcification test expects them back as
// the corners of the cluster frame.
std::string TwelvePoints() {
  std::string p;
  for (int i = 0; i < 12; ++i)
    p.append(i ? "\\" : "").append(std::to_string(100 + 3 * i)).append(1, '\\').append(std::to_string(200 - 2 * i));
  return p;
}

// Builds the images and reports of each test as real files in a temporary directory of its own.
// Imaging is set up once for the whole suite, whereas the directory and the counter start afresh
// with every test.
class CadApplier : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kxtest::SetUpImaging(); }
  static void TearDownTestSuite() { kxtest::TearDownImaging(); }
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so a machine without the tools
    // reports skipped tests, not failed ones.
    if (!kxtest::OnPath("dump2dcm") || !kxtest::OnPath("dcmodify")) GTEST_SKIP() << "DCMTK tools missing";
  }
  // The SOP Instance UID is replaced by uid, because that is what ties the sample image to a
  // library entry or to the evidence of a report.
  std::unique_ptr<CDICOMImage> ImageOf(const std::string& uid) {
    const std::string path = MakeImage(dir_, "image" + std::to_string(count_++) + ".dcm", {"(0008,0018)=" + uid}, "MR_small.dcm");
    auto image = std::make_unique<CDICOMImage>();
    // An ASSERT cannot be used in a function that returns a value, so after a failed load the test
    // is marked as failed but still goes on with the image.
    EXPECT_EQ(1, image->o_bLoadDICOM(path.c_str(), true)) << image->GetLoadError();
    return image;
  }
  // The evidence always lists both the right and the left image, whatever library the content
  // holds. The array test relies on this.
  std::shared_ptr<CCadSR> Report(const std::vector<SrItem>& content) {
    SrHeader header;
    header.evidenceUIDs = {kRight, kLeft};
    auto report = std::make_shared<CCadSR>();
    // Images and reports draw from the same counter, so no two files written by these helpers in
    // one test share a name.
    EXPECT_TRUE(report->Load(WriteSr(dir_, std::string(1, 'r').append(std::to_string(count_++)).append("_SR.dic"), header, content).c_str()));
    return report;
  }
  kxtest::TempDir dir_{"kx-cad-apply"};
  int count_ = 0;
};

// The four outlines each stand for one case: a closed polyline, a full ellipse of four points, an
// ellipse with only three points, and a polyline that refers to the second library entry, which is
// the left image. Only the first two may leave a mark on the right image.
TEST_F(CadApplier, MassOutlinesOnTheImageBecomeMassMarksWithTheirText) {
  auto report = Report({Library({kRight, kLeft}),
                        Summary({Finding("F-01796", "Mass",
                                         {Text("HAS PROPERTIES", "111001", "Algorithm Name", "MassFinder"),
                                          Num("HAS PROPERTIES", "111047", "Probability of cancer", "87", "Percent"),
                                          Outline("POLYLINE", "10\\20\\30\\20\\30\\40\\10\\40\\10\\20", "1\\1\\1"),
                                          Outline("ELLIPSE", "40\\50\\60\\50\\50\\45\\50\\55", "1\\1\\1"),
                                          Outline("ELLIPSE", "1\\2\\3\\4\\5\\6", "1\\1\\1"),
                                          Outline("POLYLINE", "70\\70\\80\\80", "1\\1\\2")})})});
  auto image = ImageOf(kRight);
  Receiver receiver;
  CCadSensitiveObjects marks;
  bool seen = false;
  EXPECT_TRUE(report->Apply(&receiver, &marks, image.get(), &seen));
  EXPECT_TRUE(seen);
  ASSERT_EQ((std::vector<std::string>{"Polygon", "Ellipse"}), receiver.ops);  // 3-point ellipse and left image: none
  EXPECT_EQ(2u, marks.m_masses.size());
  EXPECT_TRUE(marks.m_micros.empty() && marks.m_clusters.empty());

  // The index given to Get follows the order of receiver.ops, so 0 is the polygon and 1 the
  // ellipse.
  auto* polygon = receiver.Get<Vwr_GE_CadAnnotation<Vwr_GE_CadPolygonalMass>>(0);
  ASSERT_NE(nullptr, polygon);
  EXPECT_EQ(87, polygon->GetThreshold());
  // The last point of the outline repeats the first, (10, 20), and is kept as a coordinate of its
  // own.
  EXPECT_EQ(5, polygon->GetNImageCoords());
  EXPECT_FALSE(polygon->IsOpen());
  // The finding's lines (type, algorithm, probability), then the graphic's; the element
  // keeps its lines separated by "\r\n".
  EXPECT_EQ("Concept Code: F-01796\r\n111001: MassFinder\r\n111047: 87\r\n111056: 111041\r\n", polygon->GetInformation());

  auto* ellipse = receiver.Get<Vwr_GE_CadAnnotation<Vwr_GE_CadEllipticMass>>(1);
  ASSERT_NE(nullptr, ellipse);
  // Centre (50, 50); A = P0 = (40, 50); B = P2 (across the axis through A).
  const TI_3Vec c = ellipse->GetImageCoords(0), corner = ellipse->GetImageCoords(1);
  // The outline's points are P0 (40, 50), P1 (60, 50), P2 (50, 45) and P3 (50, 55). The centre
  // lies midway between P0 and P1: (40 + 60) / 2 = 50.
  const TI_3Vec a = ellipse->GetImageCoords(2), b = ellipse->GetImageCoords(3);
  EXPECT_FLOAT_EQ(50, c.x);
  EXPECT_FLOAT_EQ(50, c.y);
  EXPECT_FLOAT_EQ(40, a.x);
  EXPECT_FLOAT_EQ(50, b.x);
  EXPECT_FLOAT_EQ(45, b.y);
  // The corner takes its x from A and its y from B, which gives (40, 45).
  EXPECT_FLOAT_EQ(40, corner.x);
  EXPECT_FLOAT_EQ(45, corner.y);
}

// The outer finding brings the outline of the cluster, the nested one the twelve calcification
// points. The circle in the nested finding adds no mark.
TEST_F(CadApplier, MicrocalcificationsGetAClusterFrameAndOneTriangleEach) {
  auto report = Report({Library({kRight}),
                        Summary({Finding("F-01775", "Calcification Cluster",
                                         {Num("HAS PROPERTIES", "111047", "Probability of cancer", "40", "Percent"),
                                          Outline("POLYLINE", "5\\5\\50\\5\\50\\50\\5\\5", "1\\1\\1"),
                                          Finding("F-01776", "Individual Calcification",
                                                  {Outline("POLYLINE", TwelvePoints(), "1\\1\\1"),
                                                   Outline("CIRCLE", "5\\5\\7\\5", "1\\1\\1")})})})});
  auto image = ImageOf(kRight);
  Receiver receiver;
  CCadSensitiveObjects marks;
  bool seen = false;
  EXPECT_TRUE(report->Apply(&receiver, &marks, image.get(), &seen));
  EXPECT_TRUE(seen);  // the parent had 40; the nested finding has none, so its marks have -1
  // One outline, one frame and twelve triangles make 14 operations.
  ASSERT_EQ(14u, receiver.ops.size());
  EXPECT_EQ("Polygon", receiver.ops[0]);  // the cluster outline
  EXPECT_EQ("CadCluster", receiver.ops[1]);
  for (size_t i = 2; i < 14; ++i) EXPECT_EQ("CadMark", receiver.ops[i]);
  // The outline polygon and the frame both count as clusters.
  EXPECT_EQ(2u, marks.m_clusters.size());
  EXPECT_EQ(12u, marks.m_micros.size());
  auto* cluster = receiver.Get<Vwr_GE_CadMicroCluster>(1);
  ASSERT_NE(nullptr, cluster);
  // The frame is the bounding box of the twelve points: coordinate 0 holds the smallest x and y,
  // coordinate 2 the largest.
  EXPECT_FLOAT_EQ(100, cluster->GetImageCoords(0).x);
  EXPECT_FLOAT_EQ(178, cluster->GetImageCoords(0).y);
  EXPECT_FLOAT_EQ(133, cluster->GetImageCoords(2).x);
  EXPECT_FLOAT_EQ(200, cluster->GetImageCoords(2).y);
  // Index 13 is the last of the twelve triangles, which start at index 2.
  auto* micro = receiver.Get<Vwr_GE_CadSensitive<Vwr_GE_CadMicro>>(13);
  ASSERT_NE(nullptr, micro);
  // The parent is the frame built from the points, not the outline drawn before it.
  EXPECT_EQ(cluster, micro->GetParentCluster());
  EXPECT_EQ(-1, micro->GetThreshold());
  const std::string info = micro->GetInformation();
  const std::string tail = "VARN-CAD-12 Microcalcs.";
  // Without this check a shorter text would make the subtraction below wrap around, and substr
  // would throw instead of failing the comparison.
  ASSERT_GE(info.size(), tail.size());
  EXPECT_EQ(tail, info.substr(info.size() - tail.size()));
}

// The library starts with the left image here, so 1\1\1 is the left image and 1\1\2 the right one.
// The mass belongs to the left image and is left out when the right one is shown.
TEST_F(CadApplier, FindingsElsewhereMakeNoMarkButFailuresOnTheImageDo) {
  auto report = Report({Library({kLeft, kRight}),
                        Summary({Finding("F-01796", "Mass", {Outline("POLYLINE", "1\\1\\9\\9", "1\\1\\1")})}),
                        Detections({ByReference("INFERRED FROM", "1\\1\\2"), ByReference("INFERRED FROM", "1\\1\\1"),
                                    ByReference("INFERRED FROM", "1\\1\\2")})});
  auto image = ImageOf(kRight);
  Receiver receiver;
  CCadSensitiveObjects marks;
  // The result is false although failure marks are drawn: they do not count as findings on the
  // image.
  EXPECT_FALSE(report->Apply(&receiver, &marks, image.get()));
  // The right image is named twice among the failed references and gets a mark for each, as
  // repeated references are not merged.
  EXPECT_EQ((std::vector<std::string>{"CadFailure", "CadFailure"}), receiver.ops);
  EXPECT_TRUE(marks.m_masses.empty());
}

TEST_F(CadApplier, LibraryEntryMatchesIgnoringCaseOrThroughTheSourceImage) {
  // A UID with letters cannot be a real UID, but the comparison ignores case all the same.
  const std::string lower = "1.2.826.0.1.3680043.2.1125.7.4";
  // The image under test is the third entry, so a match has to go by the position in the
  // reference; the first two entries hold another UID.
  auto report = Report({Library({kLeft, kLeft, lower}),
                        Summary({Finding("F-01796", "Mass", {Outline("POLYLINE", "", "1\\1\\3")})})});
  auto image = ImageOf(lower);
  CCadSrApplyer applyer(nullptr, nullptr, image.get(), nullptr);
  CCadSR::CReferencedContentItemIdentifier third{{1, 1, 3}};
  EXPECT_FALSE(applyer.IsReferencedImage(third));  // no library, no target
  Receiver receiver;
  CCadSrApplyer withLibrary(&receiver, nullptr, image.get(), report->GetReport().m_imageLibrary);
  EXPECT_TRUE(withLibrary.IsReferencedImage(third));
  EXPECT_FALSE(withLibrary.IsReferencedImage(CCadSR::CReferencedContentItemIdentifier{{1, 1, 1}}));
  // Entry 9 lies past the end of the three-entry library and counts as no match.
  EXPECT_FALSE(withLibrary.IsReferencedImage(CCadSR::CReferencedContentItemIdentifier{{1, 1, 9}}));
  // A POLYLINE mass without points still counts.
  CCadSensitiveObjects marks;
  EXPECT_TRUE(report->Apply(&receiver, &marks, image.get()));
  ASSERT_EQ(1u, marks.m_masses.size());

  // A processed image whose Source Image Sequence names the library's image.
  const std::string path = MakeImage(dir_, "derived.dcm",
                                     {"(0008,0018)=1.2.826.0.1.3680043.2.1125.7.9",
                                      "(0008,2112)[0].(0008,1150)=" + std::string(kDigitalMammo),
                                      "(0008,2112)[0].(0008,1155)=" + kLeft},
                                     "MR_small.dcm");
  CDICOMImage derived;
  ASSERT_EQ(1, derived.o_bLoadDICOM(path.c_str(), true));
  CCadPresentationApplyer builder;
  builder.Init(&receiver, nullptr, &derived);
  // The derived image has a UID of its own, ending in 7.9, so this match can come only from its
  // Source Image Sequence.
  EXPECT_TRUE(builder.IsImageConcerned(kLeft));
  EXPECT_FALSE(builder.IsImageConcerned(kRight));
  // Init may be called again on the same object and replaces the earlier arguments. Without a
  // receiver, even the UID that matched just before no longer concerns the image.
  builder.Init(nullptr, nullptr, &derived);
  EXPECT_FALSE(builder.IsImageConcerned(kLeft));
}

// The summary is the first content item here, so 1\1\1 leads to the impression inside it and not
// to an image. Neither the mass nor the failure may be drawn.
TEST_F(CadApplier, WithoutImageLibraryNothingIsMarked) {
  auto report = Report({Summary({Finding("F-01796", "Mass", {Outline("POLYLINE", "1\\1\\9\\9", "1\\1\\1")})}),
                        Detections({ByReference("INFERRED FROM", "1\\1\\1")})});
  auto image = ImageOf(kRight);
  Receiver receiver;
  EXPECT_FALSE(report->Apply(&receiver, nullptr, image.get()));
  EXPECT_TRUE(receiver.ops.empty());
}

// Records the walk: each Visit pushes a name, Leave pops it.
class Recorder : public CCadSR::CCadSrTreeVisitor {
 public:
  std::vector<std::string> order;
  int depth = 0, maxDepth = 0;
  // Every Visit overload goes through here, so a new node type needs only its name to appear in
  // the walk.
  void In(const char* name) {
    order.push_back(name);
    maxDepth = std::max(maxDepth, ++depth);
  }
  void Visit(const CCadSR&) override { In("report"); }
  void Visit(const std::vector<std::shared_ptr<CCadSR::CCurrentRequestedProcedureEvidence>>&) override { In("evidence-list"); }
  void Visit(const CCadSR::CCurrentRequestedProcedureEvidence&) override { In("evidence"); }
  void Visit(const CCadSR::CReferencedSeries&) override { In("series"); }
  void Visit(const CCadSR::CReferencedSOP&) override { In("sop"); }
  void Visit(const CCadSR::CMammographyCadReport&) override { In("content"); }
  void Visit(const CCadSR::CImageLibrary&) override { In("library"); }
  void Visit(const CCadSR::CImageLibrary::CImageLibraryContent&) override { In("entry"); }
  void Visit(const CCadSR::CCadProcessingAndFindingsSummary&) override { In("findings"); }
  void Visit(const CCadSR::CIndividualImpressionRecommendation&) override { In("impression"); }
  void Visit(const CCadSR::CSingleImageFinding&) override { In("finding"); }
  void Visit(const CCadSR::CNumber&) override { In("number"); }
  void Visit(const CCadSR::CGraphicData&) override { In("graphic"); }
  void Visit(const std::pair<float, float>&) override { In("point"); }
  void Visit(const CCadSR::CReferencedContentItemIdentifier&) override { In("ref"); }
  void Visit(const CCadSR::CSummaryOfDetections&) override { In("detections"); }
  void Visit(const CCadSR::CDetectionPerformed&) override { In("detection"); }
  void Visit(const CCadSR::CSummaryOfAnalyses&) override { In("analyses"); }
  // Nothing is removed from order. The "<" is added as an entry of its own, so the recorded
  // sequence shows where each node ends as well as where it begins.
  void Leave() override {
    order.push_back("<");
    --depth;
  }
};

TEST_F(CadApplier, WalkVisitsDepthFirstWithOneLeavePerNode) {
  auto report = Report({Library({kRight}),
                        Summary({Finding("F-01796", "Mass",
                                         {Num("HAS PROPERTIES", "111047", "Probability of cancer", "5", "Percent"),
                                          Outline("POLYLINE", "1\\2\\3\\4", "1\\1\\1"),
                                          Finding("F-01776", "Individual Calcification", {})})}),
                        Detections({ByReference("INFERRED FROM", "1\\1\\1")}),
                        Code("CONTAINS", "111065", "Summary of Analyses", "111222", "Succeeded")});
  Recorder r;
  report->Accept(r);
  // Depth returns to zero only if there were as many Leave calls as visits; the text compared
  // below also proves that they came in the right places.
  EXPECT_EQ(0, r.depth);
  std::string walk;
  for (const std::string& s : r.order) walk += s + " ";
  // The evidence shows two sop nodes because the header lists both images, while the library has a
  // single entry. Within the finding, the number comes first, then the graphic with its two points
  // and its reference, then the nested finding. The last three "<" close the analyses, the content
  // and the report.
  EXPECT_EQ("report evidence-list evidence series sop < sop < < < < content library entry sop < < < findings impression "
            "finding number < graphic point < point < ref < < finding < < < < detections detection ref < < < "
            "analyses < < < ",
            walk);
}

TEST_F(CadApplier, ArrayFindsTheReportsOfAnImageUntilAnEmptyEntry) {
  // This report is written without the Report helper, since its evidence must not name the right
  // image.
  SrHeader other;
  other.evidenceUIDs = {kOther};
  auto a = Report({Library({kRight})});
  auto b = std::make_shared<CCadSR>();
  ASSERT_TRUE(b->Load(WriteSr(dir_, "other_SR.dic", other, {Library({kOther})}).c_str()));
  auto c = Report({Library({kLeft})});
  CCadSrArray array;
  array.push_back(a);
  array.push_back(b);
  array.push_back(c);
  array.push_back(nullptr);
  // The evidence of this report names the right image too, so it would be found if the search went
  // on past the null entry.
  array.push_back(Report({}));
  auto image = ImageOf(kRight);
  std::vector<std::shared_ptr<CCadSR>> found;
  // Reports are matched by their evidence: c has only the left image in its library and is found
  // for the right one all the same.
  EXPECT_TRUE(array.FindForImage(found, *image));
  EXPECT_EQ((std::vector<std::shared_ptr<CCadSR>>{a, c}), found);  // both cover the image; the one after the gap is not reached
  // This UID is in no report's evidence.
  auto elsewhere = ImageOf("1.2.826.0.1.3680043.2.1125.7.8");
  // Emptied so that the last check speaks for the second search alone.
  found.clear();
  EXPECT_FALSE(array.FindForImage(found, *elsewhere));
  EXPECT_TRUE(found.empty());
}

}  // namespace
