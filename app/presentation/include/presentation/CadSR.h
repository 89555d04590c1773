// A mammography CAD structured report as the viewer keeps it: the report's texts, the
// images it declares as evidence, and a reduced model of its content tree (the image
// library, the findings with their outlines and probabilities, the summaries of
// detections and analyses). Read through DCMTK's structured-report classes; after a
// successful load the model does not change.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCadSensitiveObjects;
class CDICOMImage;
class DcmFileFormat;
class DSRDocument;
class IPresentationApplyer;

enum E_CAD_GRAPHIC_TYPE : int32_t {
  GT_POINT = 0,
  GT_POLYLINE = 1,
  GT_MULTIPOINT = 2,
  GT_CIRCLE = 3,
  GT_ELLIPSE = 4,
};

class CCadSR {
 public:
  struct CReferencedSOP {
    std::string m_strSOPClassUID;
    std::string m_strSOPInstanceUID;
  };
  struct CReferencedSeries {
    std::vector<std::shared_ptr<CReferencedSOP>> m_referencedSOPs;
    std::string m_strSeriesInstanceUID;
  };
  struct CCurrentRequestedProcedureEvidence {
    std::vector<std::shared_ptr<CReferencedSeries>> m_referencedSeries;
    std::string m_strStudyInstanceUID;
  };
  // The values of a Referenced Content Item Identifier (0040,DB73), e.g. 1, 1, 3.
  struct CReferencedContentItemIdentifier {
    std::vector<uint32_t> m_values;
  };
  class CImageLibrary {
   public:
    struct CImageLibraryContent {
      std::shared_ptr<CReferencedSOP> m_referencedSOP;  // empty for an entry that is no image
    };
    // The library image an identifier designates: its third value is the 1-based entry;
    // empty when it has fewer than three values or names no entry.
    std::shared_ptr<CReferencedSOP> GetReferencedSOP(const CReferencedContentItemIdentifier& identifier) const;

    std::vector<std::shared_ptr<CImageLibraryContent>> m_contents;
  };
  // A numeric value: the sign and leading digits of its text, and its unit's meaning.
  struct CNumber {
    int m_nValue = 0;
    std::string m_strUnit;
  };
  struct CGraphicData {
    E_CAD_GRAPHIC_TYPE m_eGraphicType = GT_POINT;
    std::string m_strConceptCode;                 // "111010" centre, "111041" outline...
    std::vector<std::pair<float, float>> m_points;  // (column, row) in image pixels
    std::shared_ptr<CReferencedContentItemIdentifier> m_reference;
  };
  struct CSingleImageFinding {
    std::string m_strRenderingIntent;
    std::string m_strFindingType;  // "F-01796", "F-01775", "F-01776" or another code
    std::string m_strAlgorithmName;
    std::string m_strAlgorithmParameters;
    std::string m_strAlgorithmVersion;
    std::shared_ptr<CNumber> m_numberOfCalcifications;
    std::shared_ptr<CNumber> m_probabilityOfCancer;
    std::shared_ptr<CNumber> m_certaintyOfFinding;
    std::vector<std::shared_ptr<CGraphicData>> m_graphicData;
    std::vector<std::shared_ptr<CSingleImageFinding>> m_findings;
  };
  struct CIndividualImpressionRecommendation {
    std::string m_strRenderingIntent;
    std::vector<std::shared_ptr<CSingleImageFinding>> m_findings;
  };
  struct CCadProcessingAndFindingsSummary {
    std::string m_strCodeValue;
    std::vector<std::shared_ptr<CIndividualImpressionRecommendation>> m_impressions;
  };
  struct CDetectionPerformed {
    std::string m_strAlgorithmName;
    std::string m_strAlgorithmVersion;
    std::vector<std::shared_ptr<CReferencedContentItemIdentifier>> m_imageReferences;
  };
  struct CSummaryOfDetections {
    std::string m_strCodeValue;
    std::vector<std::shared_ptr<CDetectionPerformed>> m_successfulDetections;
    std::vector<std::shared_ptr<CDetectionPerformed>> m_failedDetections;
  };
  struct CSummaryOfAnalyses {
    std::string m_strCodeValue;
  };
  struct CMammographyCadReport {
    std::shared_ptr<CImageLibrary> m_imageLibrary;
    std::shared_ptr<CCadProcessingAndFindingsSummary> m_findingsSummary;
    std::shared_ptr<CSummaryOfDetections> m_summaryOfDetections;
    std::shared_ptr<CSummaryOfAnalyses> m_summaryOfAnalyses;
  };

  // The walk over the model (<presentation/CadSrApplyer.h>).
  class CCadSrTreeVisitor;

  CCadSR();
  // A report owns its toolkit objects; it is shared through pointers, never copied.
  CCadSR(const CCadSR&) = delete;
  CCadSR& operator=(const CCadSR&) = delete;
  virtual ~CCadSR();

  // Reads the body of the report's link-file record, the file standing just after the
  // record's header. True when the record was read; *position is then just after its
  // last key=value line. A "UID" that is not digits and dots of at most 64 characters is
  // refused (the UID stays empty), since the report's file name is made from it.
  bool ReadLinkRecord(FILE* file, fpos_t* position);
  // Loads and parses the report file; false (and not loaded) when it is no readable SR.
  virtual bool Load(const char* path);
  // Whether the report's evidence covers the image.
  bool ReferencesImage(const CDICOMImage& image) const;
  // Walks the model depth first, each node's Visit, its children, then Leave; absent
  // parts are skipped with their subtrees.
  void Accept(CCadSrTreeVisitor& visitor) const;
  // Makes the marks of the findings outlined on the image and the failure marks of the
  // detections that failed on it, hands them to the target and lists the finding marks;
  // stores in *probabilitySeen (when given) whether a finding had a probability of
  // cancer. True when at least one finding mark was made.
  bool Apply(IPresentationApplyer* target, CCadSensitiveObjects* marks, CDICOMImage* image,
             bool* probabilitySeen = nullptr) const;

  std::string GetUID() const { return m_strUID; }
  std::string GetSeriesDescription() const { return m_strSeriesDescription; }
  std::string GetStudyDescription() const { return m_strStudyDescription; }
  const char* GetManufacturer() const { return m_strManufacturer.c_str(); }
  const char* GetManufacturerModelName() const { return m_strManufacturerModelName.c_str(); }
  const char* GetSoftwareVersions() const { return m_strSoftwareVersions.c_str(); }
  const char* GetContentDate() const { return m_strContentDate.c_str(); }
  const char* GetContentTime() const { return m_strContentTime.c_str(); }
  // The translated meanings of the summaries' code values (empty when absent or unknown).
  std::string GetSummaryOfAnalyses() const;
  std::string GetSummaryOfDetections() const;
  bool IsLoaded() const { return m_bLoaded; }
  int GetNewMark() const { return m_nNewMark; }
  void SetNewMark(int mark) { m_nNewMark = mark; }

  const std::vector<std::string>& GetReferencedSOPInstanceUIDs() const { return m_referencedSOPInstanceUIDs; }
  const std::vector<std::shared_ptr<CCurrentRequestedProcedureEvidence>>& GetEvidence() const { return m_evidence; }
  const CMammographyCadReport& GetReport() const { return m_report; }

  // The English meaning (a message id) of a concept code of the reports; empty when the
  // code is not one of them.
  static std::string GetCodeMeaning(const std::string& codeValue);
  // Digits and dots only, at most 64 characters, not empty.
  static bool IsValidUID(const std::string& uid);

 private:
  void Parse();
  void ReadEvidence();

  bool m_bLoaded = false;
  std::string m_strUID;
  std::string m_strSeriesDescription;
  std::string m_strStudyDescription;
  std::string m_strManufacturer;
  std::string m_strManufacturerModelName;
  std::string m_strSoftwareVersions;
  std::string m_strContentDate;
  std::string m_strContentTime;
  std::vector<std::string> m_referencedSOPInstanceUIDs;
  std::unique_ptr<DSRDocument> m_document;
  std::unique_ptr<DcmFileFormat> m_file;
  std::vector<std::shared_ptr<CCurrentRequestedProcedureEvidence>> m_evidence;
  CMammographyCadReport m_report;
  int m_nNewMark = 0;
};
