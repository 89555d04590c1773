// Builder of one key object selection document: a root container with observer context,
// a description and one IMAGE item per key image, the patient, study and series
// attributes of the marked images, the evidence of the referenced series, and a file
// writer. UIDs are made under the site UID root at construction; setters replace them.
#pragma once

#include <mfc/CArray.h>
#include <mfc/CString.h>

#include <cstddef>
#include <memory>

class DSRDocument;
class DcmDataset;
class DcmSequenceOfItems;

using CStringArray = CArray<CString, const CString&>;

class CVARNKO {
 public:
  CVARNKO();
  CVARNKO(const CVARNKO&) = delete;
  CVARNKO& operator=(const CVARNKO&) = delete;
  ~CVARNKO();

  // Replaces the root's concept name (note the order: meaning, value, scheme).
  void o_vSetKOTitle(CString codeMeaning, CString codeValue, CString codingScheme);
  void o_vAddObserverTypeSequence(CString codeValue, CString codingScheme, CString codeMeaning);
  void o_vAddObserverNameSequence(CString name);
  void o_vAddKODescriptionSequence(CString text);
  void o_vAddImageReferenceSequence(CString sopClassUID, CString sopInstanceUID);
  void o_vAddContentTemplateSequence(CString mappingResource, CString templateIdentifier);
  // One series of evidence; every series goes under the study of the first call. The
  // class array must be at least as long as the instance array (else out_of_range).
  void o_vAddCurrentRequestedProcedureEvidenceSequence(CString studyUID, CString seriesUID,
                                                       const CStringArray* instanceUIDs,
                                                       const CStringArray* classUIDs);
  void o_vAddReferencedRequestSequence(CString studyUID, CString accessionNumber, CString requestedProcedureID,
                                       CString unused1, CString unused2, CString unused3, CString unused4);

  void o_vSetPatientsName(CString v);
  void o_vSetPatientID(CString v);
  void o_vSetPatientsBirthDate(CString v);
  void o_vSetPatientsSex(CString v);
  void o_vSetStudyInstanceUID(CString v);
  void o_vSetStudyDate(CString v);
  void o_vSetAccessionNumber(CString v);
  void o_vSetStudyDescription(CString v);
  void o_vSetSeriesInstanceUID(CString v);
  void o_vSetSeriesDescription(CString v);
  void o_vSetManufacturer(CString v);
  void o_vSetInstitutionName(CString v);
  void o_vSetContentDate(CString v);
  void o_vSetContentTime(CString v);
  // Kept with the document; not written to the file.
  void o_vSetObservationDateTime(CString v);

  // Writes the document as a DICOM file; false when it cannot be encoded or written.
  bool o_vSaveDatasetIntoFile(CString path);

 protected:
  void o_vCreateKeyObject();
  void o_vDeleteKeyObject();

 private:
  // Adds one content item below the root (or after the current item); false when refused.
  bool AddItem(int relationship, int valueType);
  void SetAttribute(unsigned short group, unsigned short element, const CString& value);

  DSRDocument* m_pDocument = nullptr;
  DcmSequenceOfItems* m_pRequestedProcedureCodeSequence = nullptr;
  DcmSequenceOfItems* m_pReferencedRequestSequence = nullptr;
  size_t m_nRootNodeID = 0;
  // Attributes written over the document's own, the extra sequences, the observation time.
  std::unique_ptr<DcmDataset> m_attributes;
  std::unique_ptr<DcmSequenceOfItems> m_evidence;
  std::unique_ptr<DcmSequenceOfItems> m_request;
  std::unique_ptr<DcmSequenceOfItems> m_template;
  CString m_strObservationDateTime;
};
