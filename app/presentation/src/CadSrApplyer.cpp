// Applying a CAD report to one image: the walk over the report's model and the marks made
// from the findings outlined on that image.
#include <presentation/CadSrApplyer.h>

#include <presentation/IPresentationApplyer.h>

#include <imagebank/CDICOMImage.h>
#include <mfc/CString.h>

#include <libintl.h>
#include <strings.h>

#include <algorithm>
#include <cmath>

// Appends to found without clearing it, so results of several calls can be gathered; the return
// value speaks only for this call.
bool CCadSrArray::FindForImage(std::vector<std::shared_ptr<CCadSR>>& found, const CDICOMImage& image) const {
  bool any = false;
  for (const std::shared_ptr<CCadSR>& report : *this) {
    if (!report) break;
    if (report->ReferencesImage(image)) {
      found.push_back(report);
      any = true;
    }
  }
  return any;
}

// ---- the walk ----

namespace {

// Keeps the rule the whole walk follows: each Visit is matched by one Leave after the children, so
// a visitor can track its depth.
void WalkFinding(const CCadSR::CSingleImageFinding& finding, CCadSR::CCadSrTreeVisitor& v) {
  v.Visit(finding);
  if (finding.m_numberOfCalcifications) {
    v.Visit(*finding.m_numberOfCalcifications);
    v.Leave();
  }
  if (finding.m_probabilityOfCancer) {
    v.Visit(*finding.m_probabilityOfCancer);
    v.Leave();
  }
  // Graphics come before nested findings. A visitor that remembers the current finding, as
  // CCadSrApplyer does, would otherwise give them the text and probability of a nested one.
  for (const auto& graphic : finding.m_graphicData) {
    if (!graphic) continue;
    v.Visit(*graphic);
    for (const auto& point : graphic->m_points) {
      v.Visit(point);
      v.Leave();
    }
    if (graphic->m_reference) {
      v.Visit(*graphic->m_reference);
      v.Leave();
    }
    v.Leave();
  }
  for (const auto& nested : finding.m_findings)
    if (nested) WalkFinding(*nested, v);
  v.Leave();
}

// Serves successful and failed detections alike, so a visitor cannot tell from a single detection
// which list it came from.
void WalkDetections(const std::vector<std::shared_ptr<CCadSR::CDetectionPerformed>>& detections,
                    CCadSR::CCadSrTreeVisitor& v) {
  for (const auto& detection : detections) {
    if (!detection) continue;
    v.Visit(*detection);
    for (const auto& reference : detection->m_imageReferences) {
      if (!reference) continue;
      v.Visit(*reference);
      v.Leave();
    }
    v.Leave();
  }
}

}  // namespace

// Walks the evidence first and then the report sections in a fixed order. Absent sections and null
// entries are skipped together with their Leave, which keeps the calls balanced.
void CCadSR::Accept(CCadSrTreeVisitor& v) const {
  v.Visit(*this);
  v.Visit(m_evidence);
  for (const auto& evidence : m_evidence) {
    if (!evidence) continue;
    v.Visit(*evidence);
    for (const auto& series : evidence->m_referencedSeries) {
      if (!series) continue;
      v.Visit(*series);
      for (const auto& sop : series->m_referencedSOPs) {
        if (!sop) continue;
        v.Visit(*sop);
        v.Leave();
      }
      v.Leave();
    }
    v.Leave();
  }
  v.Leave();

  v.Visit(m_report);
  if (m_report.m_imageLibrary) {
    v.Visit(*m_report.m_imageLibrary);
    for (const auto& entry : m_report.m_imageLibrary->m_contents) {
      if (!entry) continue;
      v.Visit(*entry);
      if (entry->m_referencedSOP) {
        v.Visit(*entry->m_referencedSOP);
        v.Leave();
      }
      v.Leave();
    }
    v.Leave();
  }
  if (m_report.m_findingsSummary) {
    v.Visit(*m_report.m_findingsSummary);
    for (const auto& impression : m_report.m_findingsSummary->m_impressions) {
      if (!impression) continue;
      v.Visit(*impression);
      for (const auto& finding : impression->m_findings)
        if (finding) WalkFinding(*finding, v);
      v.Leave();
    }
    v.Leave();
  }
  if (m_report.m_summaryOfDetections) {
    v.Visit(*m_report.m_summaryOfDetections);
    WalkDetections(m_report.m_summaryOfDetections->m_successfulDetections, v);
    WalkDetections(m_report.m_summaryOfDetections->m_failedDetections, v);
    v.Leave();
  }
  if (m_report.m_summaryOfAnalyses) {
    v.Visit(*m_report.m_summaryOfAnalyses);
    v.Leave();
  }
  // Closes the report body; the Leave after it closes the CCadSR itself, visited first.
  v.Leave();
  v.Leave();
}

bool CCadSR::Apply(IPresentationApplyer* target, CCadSensitiveObjects* marks, CDICOMImage* image,
                   bool* probabilitySeen) const {
  // A fresh visitor per call, so probability, text and mark count start anew for each image. The
  // library is handed over now because graphics are resolved through it during the walk; without
  // one no mark is made.
  CCadSrApplyer applyer(target, marks, image, m_report.m_imageLibrary);
  Accept(applyer);
  if (probabilitySeen != nullptr) *probabilitySeen = applyer.GetProbabilitySeen();
  // Failure signs are not counted, so a report that only has failed detections for this image
  // returns false.
  return applyer.GetMarkCount() > 0;
}

// ---- building the marks ----

void CCadPresentationApplyer::Init(IPresentationApplyer* target, CCadSensitiveObjects* marks, CDICOMImage* image) {
  // The pointers are kept as given and may be null: without a target nothing is created, and
  // without marks the marks are created but not listed.
  m_pTarget = target;
  m_pMarks = marks;
  m_pImage = image;
}

bool CCadPresentationApplyer::IsImageConcerned(const std::string& uid) const {
  // Without a target or an image nothing is concerned, so the visitor stops before building any
  // mark.
  if (m_pTarget == nullptr || m_pImage == nullptr) return false;
  // Either the UID is among the image's source images or it is the image's own, compared without
  // regard to case.
  if (m_pImage->IsUidReferencedInSourceImageSequence(CString(uid.c_str()))) return true;
  const char* own = m_pImage->GetSOPInstanceUID();
  return own != nullptr && strcasecmp(own, uid.c_str()) == 0;
}

void CCadPresentationApplyer::AddFailure() {
  if (m_pTarget == nullptr) return;
  m_pTarget->AddCadFailure(new Vwr_GE_CadFailure(nullptr));
}

namespace {

template <class T>
void Describe(T* mark, const std::string& text) {
  // An empty text leaves the mark's information unset.
  if (!text.empty()) mark->SetInformation(text.c_str());
}

// The member pointer selects which list of marks receives the mark. A mark the target refused is
// not listed, so the lists hold no pointer to it.
void List(CCadSensitiveObjects* marks, std::vector<ISensitiveObject*> CCadSensitiveObjects::*list,
          ISensitiveObject* mark, bool kept) {
  if (marks != nullptr && kept) (marks->*list).push_back(mark);
}

}  // namespace

void CCadPresentationApplyer::AddMicro(const TI_3Vec& point, const std::string& text, int threshold,
                                       GE_Interactive* cluster) {
  if (m_pTarget == nullptr) return;
  auto* micro = new Vwr_GE_CadSensitive<Vwr_GE_CadMicro>(threshold);
  // The parent is null when the cluster was refused.
  micro->SetParentCluster(cluster);
  micro->SetImageCoords(0, point);
  Describe(micro, text);
  const bool kept = m_pTarget->AddCadMark(micro);
  List(m_pMarks, &CCadSensitiveObjects::m_micros, micro, kept);
}

// Shared by masses and cluster outlines, which use the same kind of polygon and differ only in the
// list that records them.
void CCadPresentationApplyer::AddPolygon(const std::vector<TI_3Vec>& points, const std::string& text, int threshold,
                                         std::vector<ISensitiveObject*>* list) {
  if (m_pTarget == nullptr) return;
  auto* polygon = new Vwr_GE_CadAnnotation<Vwr_GE_CadPolygonalMass>(threshold);
  for (const TI_3Vec& p : points) polygon->AddVertex(GE_Vertex(p, GE_COORDS_IMAGE));
  // Closed only after the last vertex has been added.
  polygon->Close();
  Describe(polygon, text);
  const bool kept = m_pTarget->AddPolygon(polygon);
  if (kept && list != nullptr) list->push_back(polygon);
}

void CCadPresentationApplyer::AddPolygonalMass(const std::vector<TI_3Vec>& points, const std::string& text,
                                               int threshold) {
  AddPolygon(points, text, threshold, m_pMarks != nullptr ? &m_pMarks->m_masses : nullptr);
}

void CCadPresentationApplyer::AddClusterOutline(const std::vector<TI_3Vec>& points, const std::string& text,
                                                int threshold) {
  AddPolygon(points, text, threshold, m_pMarks != nullptr ? &m_pMarks->m_clusters : nullptr);
}

void CCadPresentationApplyer::AddEllipticMass(const std::vector<TI_3Vec>& points, const std::string& text,
                                              int threshold) {
  if (m_pTarget == nullptr || points.size() < 4) return;
  // The four points are the ends of the two axes, so their mean is the centre. For (0,0), (10,0),
  // (5,3), (5,-3) it is (5,0).
  const TI_3Vec c = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
  const TI_3Vec a = points[0];
  const TI_3Vec ac = a - c;
  auto dot = [](const TI_3Vec& u, const TI_3Vec& v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
  const float t1 = std::fabs(dot(points[1] - c, ac));
  const float t2 = std::fabs(dot(points[2] - c, ac));
  // Picks an end of the other axis. The point opposite a has a large projection on a - c, a point
  // on the other axis one near zero. In the example t1 is 25 and t2 is 0, so b is points[2],
  // (5,3). Comparing both makes the order of the points irrelevant.
  const TI_3Vec b = t2 > t1 ? points[1] : points[2];
  auto* ellipse = new Vwr_GE_CadAnnotation<Vwr_GE_CadEllipticMass>(threshold);
  ellipse->SetImageCoords(0, c);
  // A corner of the rectangle around the ellipse: in the example (0,0) + (5,3) - (5,0) = (0,3).
  ellipse->SetImageCoords(1, a + b - c);
  ellipse->SetImageCoords(2, a);
  ellipse->SetImageCoords(3, b);
  Describe(ellipse, text);
  const bool kept = m_pTarget->AddEllipse(ellipse);
  List(m_pMarks, &CCadSensitiveObjects::m_masses, ellipse, kept);
}

void CCadPresentationApplyer::AddMicroCluster(const std::vector<TI_3Vec>& points, const std::string& text,
                                              int threshold) {
  if (m_pTarget == nullptr || points.empty()) return;
  // Grows a bounding rectangle from the first point, which is why an empty list is refused above.
  // Points (10,20), (14,16), (12,25) give lo (10,16) and hi (14,25).
  TI_3Vec lo = points[0], hi = points[0];
  for (size_t i = 1; i < points.size(); ++i) {
    lo.x = std::min(lo.x, points[i].x);
    lo.y = std::min(lo.y, points[i].y);
    hi.x = std::max(hi.x, points[i].x);
    hi.y = std::max(hi.y, points[i].y);
  }
  lo.z = hi.z = 0.0f;
  auto* cluster = new Vwr_GE_CadAnnotation<Vwr_GE_CadMicroCluster>(threshold);
  cluster->SetRectangleParams(lo, hi);
  Describe(cluster, text);
  // The cluster has to be offered before its micros, as the answer decides whether they may point
  // to it.
  const bool kept = m_pTarget->AddCadCluster(cluster);
  List(m_pMarks, &CCadSensitiveObjects::m_clusters, cluster, kept);
  // A refused cluster was destroyed by the receiver: its micros get no parent.
  for (const TI_3Vec& p : points) AddMicro(p, text, threshold, kept ? cluster : nullptr);
}

// ---- the visitor ----

CCadSrApplyer::CCadSrApplyer(IPresentationApplyer* target, CCadSensitiveObjects* marks, CDICOMImage* image,
                             std::shared_ptr<CCadSR::CImageLibrary> library)
    : m_library(std::move(library)) {
  m_builder.Init(target, marks, image);
}

CCadSrApplyer::~CCadSrApplyer() = default;

// Follows the tree position to a library entry, takes its instance UID and compares that with the
// image. A missing library or an entry without an image counts as not referenced.
bool CCadSrApplyer::IsReferencedImage(const CCadSR::CReferencedContentItemIdentifier& identifier) const {
  if (!m_library) return false;
  const std::shared_ptr<CCadSR::CReferencedSOP> sop = m_library->GetReferencedSOP(identifier);
  return sop && m_builder.IsImageConcerned(sop->m_strSOPInstanceUID);
}

void CCadSrApplyer::Visit(const CCadSR::CSingleImageFinding& finding) {
  // -1 stands for "no probability" and is also passed on as the mark's threshold.
  const int p = finding.m_probabilityOfCancer ? finding.m_probabilityOfCancer->m_nValue : -1;
  // Set once and not reset, and by findings of the whole report, since the image is known only
  // when a graphic is reached.
  if (p != -1) m_bProbabilitySeen = true;
  m_nCurrentProbability = p;
  // The text is rebuilt for each finding and then shared by its graphics; without clearing, it
  // would pile up from finding to finding.
  m_strFindingText.clear();
  m_strFindingType.clear();
  // Adds a "label: value" line, or nothing for an empty value.
  auto line = [this](const std::string& label, const std::string& value) {
    if (!value.empty()) m_strFindingText += label + ": " + value + "\n";
  };
  line("111056", finding.m_strRenderingIntent);
  if (!finding.m_strFindingType.empty()) {
    m_strFindingType = finding.m_strFindingType;
    line(gettext("Concept Code"), finding.m_strFindingType);
  }
  line("111001", finding.m_strAlgorithmName);
  line("111003", finding.m_strAlgorithmVersion);
  line("111002", finding.m_strAlgorithmParameters);
  if (p != -1) m_strFindingText += "111047: " + std::to_string(p) + "\n";
}

void CCadSrApplyer::Visit(const CCadSR::CGraphicData& graphic) {
  m_strGraphicText.clear();
  if (!graphic.m_strConceptCode.empty()) m_strGraphicText = "111056: " + graphic.m_strConceptCode + "\n";
  // Graphics on other images end here, before any point is copied.
  if (!graphic.m_reference || !IsReferencedImage(*graphic.m_reference)) return;
  std::vector<TI_3Vec> points;
  for (const auto& point : graphic.m_points) points.emplace_back(point.first, point.second, 0.0f);
  const std::string text = m_strFindingText + m_strGraphicText;
  const int threshold = m_nCurrentProbability;
  // Graphic type and finding type together choose the mark; other combinations make none.
  if (graphic.m_eGraphicType == GT_POLYLINE) {
    if (m_strFindingType == "F-01796") {
      m_builder.AddPolygonalMass(points, text, threshold);
      ++m_nMarkCount;
    } else if (m_strFindingType == "F-01776") {
      // No points means no cluster, so the count must not rise either.
      if (points.empty()) return;
      const std::string label =
          "VARN-CAD-" + std::to_string(points.size()) + " " + std::string(gettext("Microcalcs."));
      // Here the vertices are taken as single calcifications, not as an outline. The label carries
      // their number, and the cluster with all its micros counts as one mark.
      m_builder.AddMicroCluster(points, text + label, threshold);
      ++m_nMarkCount;
    } else if (m_strFindingType == "F-01775") {
      m_builder.AddClusterOutline(points, text, threshold);
      ++m_nMarkCount;
    }
  } else if (graphic.m_eGraphicType == GT_ELLIPSE && points.size() == 4 && m_strFindingType == "F-01796") {
    // An ellipse with an unreadable point has fewer than four left and is not drawn.
    m_builder.AddEllipticMass(points, text, threshold);
    ++m_nMarkCount;
  }
}

// Failures are handled at the summary, where the failed list is still known as such. One sign is
// added per matching reference, so two references to this image give two.
void CCadSrApplyer::Visit(const CCadSR::CSummaryOfDetections& summary) {
  for (const auto& detection : summary.m_failedDetections) {
    if (!detection) continue;
    for (const auto& reference : detection->m_imageReferences)
      if (reference && IsReferencedImage(*reference)) m_builder.AddFailure();
  }
}
