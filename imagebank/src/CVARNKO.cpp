// Key object selection document builder over the toolkit's structured-report document.
#include <imagebank/CVARNKO.h>

#include "DicomToolkit.h"
#include <imagebank/NewUID.h>

#include <win32/codepage.h>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrda.h>
#include <dcmtk/dcmdata/dcvrtm.h>
#include <dcmtk/dcmsr/dsrdoc.h>

#include <memory>
#include <string>

namespace {

// The attributes completed before each write, with the prefix of their new UIDs.
struct UidAttribute {
  DcmTagKey tag;
  // A function and not a finished string, called when a UID is really needed.
  std::string (*prefix)();
};
const UidAttribute kUids[] = {{DCM_StudyInstanceUID, ibdcm::StudyUIDPrefix},
                              {DCM_SeriesInstanceUID, ibdcm::SeriesUIDPrefix},
                              {DCM_SOPInstanceUID, ibdcm::InstanceUIDPrefix}};

bool IsEmpty(DcmItem& item, const DcmTagKey& tag) {
  // A missing or unreadable attribute counts as empty, just like one without a value.
  OFString v;
  return item.findAndGetOFString(tag, v).bad() || v.empty();
}

DcmItem* NewItemIn(DcmSequenceOfItems& seq) {
  DcmItem* item = new DcmItem();
  // The sequence owns the item once append succeeds; a refused item still belongs to this function
  // and is deleted.
  if (seq.append(item).bad()) {
    delete item;
    return nullptr;
  }
  return item;
}

// Fills gaps and leaves existing values alone, so it can run more than once on the same dataset.
// It runs when the object is created and again before each save, which restores an attribute that
// a setter has emptied in between. Repeated saves of one object therefore keep the same generated
// UIDs.
void Complete(DcmDataset& a) {
  for (const UidAttribute& u : kUids) {
    if (!IsEmpty(a, u.tag)) continue;
    a.putAndInsertString(u.tag, ibdcm::NewUniqueUID(u.prefix()).c_str());
    // The creation date, time and creator belong to the instance UID and are written only together
    // with a new one.
    if (u.tag == DCM_SOPInstanceUID) {
      OFString date, time;
      DcmDate::getCurrentDate(date);
      DcmTime::getCurrentTime(time);
      a.putAndInsertString(DCM_InstanceCreationDate, date.c_str());
      a.putAndInsertString(DCM_InstanceCreationTime, time.c_str());
      a.putAndInsertString(DCM_InstanceCreatorUID, ibdcm::ImplementationClassUID().c_str());
    }
  }
  if (IsEmpty(a, DCM_SeriesNumber)) a.putAndInsertString(DCM_SeriesNumber, "1");
  if (IsEmpty(a, DCM_InstanceNumber)) a.putAndInsertString(DCM_InstanceNumber, "1");
  OFString v;
  // Content date and time are copied from the creation values and not from the clock, so each pair
  // agrees. This must follow the UID loop, which may just have set them.
  if (IsEmpty(a, DCM_ContentDate) && a.findAndGetOFString(DCM_InstanceCreationDate, v).good())
    a.putAndInsertString(DCM_ContentDate, v.c_str());
  if (IsEmpty(a, DCM_ContentTime) && a.findAndGetOFString(DCM_InstanceCreationTime, v).good())
    a.putAndInsertString(DCM_ContentTime, v.c_str());
}

}  // namespace

CVARNKO::CVARNKO() { o_vCreateKeyObject(); }

CVARNKO::~CVARNKO() { o_vDeleteKeyObject(); }

// Sets up the two halves of the key object. m_pDocument holds the content tree, which begins with
// a root container and a default title; m_attributes holds the patient, study and series values
// that the setters change. They stay apart until o_vSaveDatasetIntoFile merges them.
void CVARNKO::o_vCreateKeyObject() {
  m_pDocument = new DSRDocument(DSRTypes::DT_KeyObjectSelectionDocument);
  m_pDocument->setSpecificCharacterSetType(DSRTypes::CS_Latin1);
  DSRDocumentTree& tree = m_pDocument->getTree();
  // The root's ID is kept because AddItem compares the tree cursor with it.
  m_nRootNodeID = tree.addContentItem(DSRTypes::RT_isRoot, DSRTypes::VT_Container);
  tree.getCurrentContentItem().setConceptName(DSRCodedEntryValue("1000", "DCM", "VARN Key Object Selection"));
  m_attributes.reset(new DcmDataset());
  Complete(*m_attributes);
}

void CVARNKO::o_vDeleteKeyObject() {
  // The pointer is cleared because the other methods take null to mean that there is no document;
  // adding content then does nothing and saving returns false.
  delete m_pDocument;
  m_pDocument = nullptr;
}

// Adds one content item and leaves the tree cursor on it, so that callers can fill it through
// getCurrentContentItem. They must stop when this returns false, since the cursor would then still
// be on an earlier item.
bool CVARNKO::AddItem(int relationship, int valueType) {
  if (!m_pDocument) return false;
  DSRDocumentTree& tree = m_pDocument->getTree();
  // From the root, the new item becomes its child; from any other item, it becomes the next
  // sibling. With the root's children as the starting point the list stays flat: observer type,
  // observer name and images all lie directly below the root.
  const DSRTypes::E_AddMode mode = tree.getNodeID() == m_nRootNodeID ? DSRTypes::AM_belowCurrent : DSRTypes::AM_afterCurrent;
  // A refused item adds nothing; its value is dropped rather than put on another item.
  return tree.addContentItem(static_cast<DSRTypes::E_RelationshipType>(relationship),
                             static_cast<DSRTypes::E_ValueType>(valueType), mode) != 0;
}

void CVARNKO::o_vSetKOTitle(CString codeMeaning, CString codeValue, CString codingScheme) {
  if (!m_pDocument) return;
  DSRDocumentTree& tree = m_pDocument->getTree();
  // Moves the cursor to the root and leaves it there, so the next AddItem inserts below the root.
  if (tree.gotoRoot() == 0) return;
  tree.getCurrentContentItem().setConceptName(
      DSRCodedEntryValue(OFString(codeValue), OFString(codingScheme), OFString(codeMeaning)));
}

void CVARNKO::o_vAddObserverTypeSequence(CString codeValue, CString codingScheme, CString codeMeaning) {
  // A refused item also covers the case of no document, so m_pDocument can be used without a test
  // below.
  if (!AddItem(DSRTypes::RT_hasObsContext, DSRTypes::VT_Code)) return;
  DSRContentItem& item = m_pDocument->getTree().getCurrentContentItem();
  item.setConceptName(DSRCodedEntryValue("121005", "DCM", "Observer Type"));
  item.setCodeValue(DSRCodedEntryValue(OFString(codeValue), OFString(codingScheme), OFString(codeMeaning)));
}

void CVARNKO::o_vAddObserverNameSequence(CString name) {
  if (!AddItem(DSRTypes::RT_hasObsContext, DSRTypes::VT_PName)) return;
  DSRContentItem& item = m_pDocument->getTree().getCurrentContentItem();
  item.setConceptName(DSRCodedEntryValue("121008", "DCM", "Person Observer Name"));
  item.setStringValue(OFString(name));
}

void CVARNKO::o_vAddKODescriptionSequence(CString text) {
  if (!AddItem(DSRTypes::RT_contains, DSRTypes::VT_Text)) return;
  DSRContentItem& item = m_pDocument->getTree().getCurrentContentItem();
  item.setConceptName(DSRCodedEntryValue("113012", "DCM", "Key Object Description"));
  item.setStringValue(OFString(text));
}

void CVARNKO::o_vAddImageReferenceSequence(CString sopClassUID, CString sopInstanceUID) {
  // Unlike the other items, an image reference gets no concept name.
  if (!AddItem(DSRTypes::RT_contains, DSRTypes::VT_Image)) return;
  m_pDocument->getTree().getCurrentContentItem().setImageReference(
      DSRImageReferenceValue(OFString(sopClassUID), OFString(sopInstanceUID)));
}

void CVARNKO::o_vAddContentTemplateSequence(CString mappingResource, CString templateIdentifier) {
  std::unique_ptr<DcmSequenceOfItems> seq(new DcmSequenceOfItems(DCM_ContentTemplateSequence));
  DcmItem* item = NewItemIn(*seq);
  if (!item) return;
  item->putAndInsertString(DCM_MappingResource, mappingResource);
  item->putAndInsertString(DCM_TemplateIdentifier, templateIdentifier);
  // Assigned only when the sequence is complete. A later call replaces the earlier template, so at
  // most one is saved.
  m_template = std::move(seq);
}

void CVARNKO::o_vAddCurrentRequestedProcedureEvidenceSequence(CString studyUID, CString seriesUID,
                                                              const CStringArray* instanceUIDs,
                                                              const CStringArray* classUIDs) {
  // Puts the cursor back on the root, so content added after this call starts below the root
  // again.
  if (m_pDocument) m_pDocument->getTree().gotoRoot();
  // The first call creates the single study item, and later calls add their series to it. The
  // study UID is therefore read only on the first call.
  if (!m_evidence) {
    std::unique_ptr<DcmSequenceOfItems> seq(new DcmSequenceOfItems(DCM_CurrentRequestedProcedureEvidenceSequence));
    DcmItem* study = NewItemIn(*seq);
    if (!study) return;
    study->putAndInsertString(DCM_StudyInstanceUID, studyUID);
    // The empty series sequence must exist before the lookup below, which treats a missing one as
    // failure.
    study->insertEmptyElement(DCM_ReferencedSeriesSequence);
    m_evidence = std::move(seq);
  }
  DcmItem* study = m_evidence->getItem(0);
  // Only borrowed: the sequence belongs to the study item and must not be deleted here.
  DcmSequenceOfItems* seriesSeq = nullptr;
  if (!study || study->findAndGetSequence(DCM_ReferencedSeriesSequence, seriesSeq).bad() || !seriesSeq) return;
  // The series item is made whole before it is appended: a short class array adds nothing.
  std::unique_ptr<DcmItem> series(new DcmItem());
  std::unique_ptr<DcmSequenceOfItems> sops(new DcmSequenceOfItems(DCM_ReferencedSOPSequence));
  // Without instance UIDs the loop is skipped, and the series is added with an empty list of
  // instances.
  const INT_PTR n = instanceUIDs ? instanceUIDs->GetSize() : 0;
  for (INT_PTR i = 0; i < n; ++i) {
    // Both arrays are read with the same index, so each instance UID needs a class UID at its
    // position. Without a class array the first instance throws, and the smart pointers free the
    // unfinished series.
    const CString& cls = classUIDs ? classUIDs->GetAt(i) : throw std::out_of_range("CArray index");
    std::unique_ptr<DcmItem> sop(new DcmItem());
    sop->putAndInsertString(DCM_ReferencedSOPClassUID, cls);
    sop->putAndInsertString(DCM_ReferencedSOPInstanceUID, instanceUIDs->GetAt(i));
    // Ownership passes to the container only after it accepts the element; releasing earlier would
    // leak a refused one. The same pattern is used for the sequence and the series below.
    if (sops->append(sop.get()).good()) sop.release();
  }
  if (series->insert(sops.get()).good()) sops.release();
  series->putAndInsertString(DCM_SeriesInstanceUID, seriesUID);
  if (seriesSeq->append(series.get()).good()) series.release();
}

void CVARNKO::o_vAddReferencedRequestSequence(CString studyUID, CString accessionNumber, CString requestedProcedureID,
                                              CString, CString, CString, CString) {
  if (m_pDocument) m_pDocument->getTree().gotoRoot();
  std::unique_ptr<DcmSequenceOfItems> seq(new DcmSequenceOfItems(DCM_ReferencedRequestSequence));
  m_pReferencedRequestSequence = seq.get();
  DcmItem* item = NewItemIn(*seq);
  if (!item) return;
  item->putAndInsertString(DCM_StudyInstanceUID, studyUID);
  item->putAndInsertString(DCM_AccessionNumber, accessionNumber);
  item->putAndInsertString(DCM_RequestedProcedureID, requestedProcedureID);
  m_pRequestedProcedureCodeSequence = new DcmSequenceOfItems(DCM_RequestedProcedureCodeSequence);
  // After a successful insert the request item owns the code sequence, and the member is just a
  // second pointer to it. A refused sequence has no owner and is deleted here.
  if (item->insert(m_pRequestedProcedureCodeSequence).bad()) {
    delete m_pRequestedProcedureCodeSequence;
  } else if (DcmItem* code = NewItemIn(*m_pRequestedProcedureCodeSequence)) {
    for (const DcmTagKey& tag : {DCM_CodeValue, DCM_CodingSchemeDesignator, DCM_CodingSchemeVersion, DCM_CodeMeaning})
      code->insertEmptyElement(tag);
  }
  // Replaces the request of an earlier call: in contrast to the evidence, requests do not add up.
  m_request = std::move(seq);
  // The sequences now belong to m_request, so the working pointers are cleared to keep them from
  // outliving it.
  m_pRequestedProcedureCodeSequence = nullptr;
  m_pReferencedRequestSequence = nullptr;
}

void CVARNKO::SetAttribute(unsigned short group, unsigned short element, const CString& value) {
  // The value goes only into m_attributes; the document does not see it until the save, where it
  // takes precedence.
  m_attributes->putAndInsertString(DcmTagKey(group, element), value);
}

void CVARNKO::o_vSetPatientsName(CString v) { SetAttribute(0x0010, 0x0010, v); }
void CVARNKO::o_vSetPatientID(CString v) { SetAttribute(0x0010, 0x0020, v); }
void CVARNKO::o_vSetPatientsBirthDate(CString v) { SetAttribute(0x0010, 0x0030, v); }
void CVARNKO::o_vSetPatientsSex(CString v) { SetAttribute(0x0010, 0x0040, v); }
// An empty value does not last: Complete puts a newly generated UID in its place before the file
// is written. The same holds for the series UID.
void CVARNKO::o_vSetStudyInstanceUID(CString v) { SetAttribute(0x0020, 0x000D, v); }
void CVARNKO::o_vSetStudyDate(CString v) { SetAttribute(0x0008, 0x0020, v); }
void CVARNKO::o_vSetAccessionNumber(CString v) { SetAttribute(0x0008, 0x0050, v); }
void CVARNKO::o_vSetStudyDescription(CString v) { SetAttribute(0x0008, 0x1030, v); }
void CVARNKO::o_vSetSeriesInstanceUID(CString v) { SetAttribute(0x0020, 0x000E, v); }
void CVARNKO::o_vSetSeriesDescription(CString v) { SetAttribute(0x0008, 0x103E, v); }
void CVARNKO::o_vSetManufacturer(CString v) { SetAttribute(0x0008, 0x0070, v); }
void CVARNKO::o_vSetInstitutionName(CString v) { SetAttribute(0x0008, 0x0080, v); }
// Overrides the date that Complete set when the object was created; the content time works the
// same way.
void CVARNKO::o_vSetContentDate(CString v) { SetAttribute(0x0008, 0x0023, v); }
void CVARNKO::o_vSetContentTime(CString v) { SetAttribute(0x0008, 0x0033, v); }
void CVARNKO::o_vSetObservationDateTime(CString v) { m_strObservationDateTime = v; }

// Merges the document, the attributes and the separate sequences into one dataset and writes it.
// The order matters: the document is written first, and what follows replaces elements with the
// same tag, so the values set through this class win over those the toolkit put in. Only copies
// enter the file, which leaves the object intact for further changes and another save.
bool CVARNKO::o_vSaveDatasetIntoFile(CString path) {
  if (!m_pDocument || path.IsEmpty()) return false;
  Complete(*m_attributes);
  DcmFileFormat file;
  DcmDataset* ds = file.getDataset();
  if (m_pDocument->write(*ds).bad()) return false;
  for (unsigned long i = 0; i < m_attributes->card(); ++i) {
    DcmElement* e = m_attributes->getElement(i);
    // An element can belong to one dataset only, so a clone is inserted and the original stays in
    // m_attributes.
    DcmElement* copy = e ? static_cast<DcmElement*>(e->clone()) : nullptr;
    // OFTrue replaces an element that is already there. If the insert fails, the clone has no
    // owner and is deleted.
    if (copy && ds->insert(copy, OFTrue).bad()) delete copy;
  }
  for (DcmSequenceOfItems* seq : {m_evidence.get(), m_request.get(), m_template.get()}) {
    // Skips sequences that were not set or have no items, so no empty ones are written.
    if (!seq || seq->card() == 0) continue;
    DcmSequenceOfItems* copy = new DcmSequenceOfItems(*seq);
    if (ds->insert(copy, OFTrue).bad()) delete copy;
  }
  // Both institution attributes are present in the file in any case, without a value if none was
  // set.
  if (!ds->tagExists(DCM_InstitutionName)) ds->insertEmptyElement(DCM_InstitutionName);
  if (!ds->tagExists(DCM_InstitutionAddress)) ds->insertEmptyElement(DCM_InstitutionAddress);
  // The path is converted to UTF-8 for the toolkit, and the data is written as little endian with
  // explicit value types.
  return ibdcm::SaveFile(file, KxLatin9ToUtf8(std::string(path)).c_str(), ibdcm::VXS_LittleEndianExplicit, true).good();
}
