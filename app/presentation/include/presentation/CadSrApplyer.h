// The CAD reports of a series, the walk over a report's model, and the visitor that turns
// the findings outlined on one image into CAD marks for that image's presentation.
#pragma once

#include <presentation/CadMarks.h>
#include <presentation/CadSR.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDICOMImage;
class IPresentationApplyer;

// The reports of a CAD series, in the order of the study's link file.
class CCadSrArray : public std::vector<std::shared_ptr<CCadSR>> {
 public:
  virtual ~CCadSrArray() = default;
  // Appends, in order, the reports that cover the image; an empty pointer ends the scan.
  // True when any was appended.
  bool FindForImage(std::vector<std::shared_ptr<CCadSR>>& found, const CDICOMImage& image) const;
};

// Every Visit does nothing by default; Leave ends the node last entered.
class CCadSR::CCadSrTreeVisitor {
 public:
  virtual ~CCadSrTreeVisitor() = default;
  virtual void Visit(const CCadSR::CMammographyCadReport&) {}
  virtual void Visit(const CCadSR::CCadProcessingAndFindingsSummary&) {}
  virtual void Visit(const CCadSR::CIndividualImpressionRecommendation&) {}
  virtual void Visit(const CCadSR::CSingleImageFinding&) {}
  virtual void Visit(const CCadSR::CNumber&) {}
  virtual void Visit(const CCadSR::CReferencedContentItemIdentifier&) {}
  virtual void Visit(const std::pair<float, float>&) {}  // one (column, row) point of a graphic
  virtual void Visit(const CCadSR::CGraphicData&) {}
  virtual void Visit(const CCadSR::CImageLibrary::CImageLibraryContent&) {}
  virtual void Visit(const CCadSR::CImageLibrary&) {}
  virtual void Visit(const CCadSR::CDetectionPerformed&) {}
  virtual void Visit(const CCadSR::CSummaryOfAnalyses&) {}
  virtual void Visit(const CCadSR::CSummaryOfDetections&) {}
  virtual void Visit(const std::vector<std::shared_ptr<CCadSR::CCurrentRequestedProcedureEvidence>>&) {}
  virtual void Visit(const CCadSR::CCurrentRequestedProcedureEvidence&) {}
  virtual void Visit(const CCadSR::CReferencedSeries&) {}
  virtual void Visit(const CCadSR::CReferencedSOP&) {}
  virtual void Visit(const CCadSR&) {}
  virtual void Leave() {}
};

// Builds the marks and hands them to the target; without a target nothing is made.
class CCadPresentationApplyer {
 public:
  virtual ~CCadPresentationApplyer() = default;
  void Init(IPresentationApplyer* target, CCadSensitiveObjects* marks, CDICOMImage* image);
  // The image's Source Image Sequence names the UID exactly, or its SOP Instance UID equals
  // it ignoring case; false unless target and image are set.
  bool IsImageConcerned(const std::string& uid) const;
  void AddFailure();
  void AddMicro(const TI_3Vec& point, const std::string& text, int threshold, GE_Interactive* cluster);
  void AddPolygonalMass(const std::vector<TI_3Vec>& points, const std::string& text, int threshold);
  void AddClusterOutline(const std::vector<TI_3Vec>& points, const std::string& text, int threshold);
  void AddEllipticMass(const std::vector<TI_3Vec>& points, const std::string& text, int threshold);
  void AddMicroCluster(const std::vector<TI_3Vec>& points, const std::string& text, int threshold);

 private:
  void AddPolygon(const std::vector<TI_3Vec>& points, const std::string& text, int threshold,
                  std::vector<ISensitiveObject*>* list);

  IPresentationApplyer* m_pTarget = nullptr;
  CCadSensitiveObjects* m_pMarks = nullptr;
  CDICOMImage* m_pImage = nullptr;
};

class CCadSrApplyer : public CCadSR::CCadSrTreeVisitor {
 public:
  CCadSrApplyer(IPresentationApplyer* target, CCadSensitiveObjects* marks, CDICOMImage* image,
                std::shared_ptr<CCadSR::CImageLibrary> library);
  ~CCadSrApplyer() override;
  using CCadSR::CCadSrTreeVisitor::Visit;
  void Visit(const CCadSR::CSingleImageFinding& finding) override;
  void Visit(const CCadSR::CGraphicData& graphic) override;
  void Visit(const CCadSR::CSummaryOfDetections& summary) override;

  bool GetProbabilitySeen() const { return m_bProbabilitySeen; }
  int GetMarkCount() const { return m_nMarkCount; }
  bool IsReferencedImage(const CCadSR::CReferencedContentItemIdentifier& identifier) const;

 private:
  CCadPresentationApplyer m_builder;
  int m_nMarkCount = 0;
  int m_nCurrentProbability = -1;
  std::string m_strFindingText;
  std::string m_strGraphicText;
  std::string m_strFindingType;
  std::shared_ptr<CCadSR::CImageLibrary> m_library;
  bool m_bProbabilitySeen = false;
};
