/*
 * Turns an entity-model object into a DCMTK dataset in memory, then puts it on disk as one file.
 * The write method drives it: Encoder copies the modules and private keys into the dataset,
 * Complete fills gaps, the meta information is set, and the file is saved under a temporary name
 * and renamed. Helpers report encoding problems by throwing EncodeError, which write turns into
 * result 2 before anything touches the disk. Complete decides by what the dataset already holds,
 * so it has to run after the encoding. Between calls the serializer keeps just the last error
 * text.
 */
#include <dcmwriter/DS_DicomObjectSerializer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <win32/posixcalls.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <tagmodel/DE_Object.h>
#include <tagmodel/DE_UidGenerator.h>

namespace {

constexpr const char* kBasicTextSrClass = "1.2.840.10008.5.1.4.1.1.88.11";
constexpr const char* kMammoCadSrClass = "1.2.840.10008.5.1.4.1.1.88.50";
// Used twice in Complete: as the class of an object that names none and is no report, and to
// recognise the files that need a Conversion Type.
constexpr const char* kSecondaryCaptureClass = "1.2.840.10008.5.1.4.1.1.7";
// A print image box has no storage class of its own: the file names the grayscale image
// box class in its meta information.
constexpr const char* kImageBoxClass = "1.2.840.10008.5.1.1.4";

// Carries the reason from any depth of the encoding up to write, which catches this type by name.
// It does not derive from std::exception, so a handler for that would not see it.
struct EncodeError {
  std::string text;
};

// A relationship type without a case here throws, so a new enum value must be added before objects
// using it can be written.
const char* RelationshipText(E_DE_RELATIONSHIP_TYPE r) {
  switch (r) {
    case DE_RELATIONSHIP_CONTAINS: return "CONTAINS";
    case DE_RELATIONSHIP_HAS_PROPERTIES: return "HAS PROPERTIES";
    case DE_RELATIONSHIP_HAS_CONCEPT_MOD: return "HAS CONCEPT MOD";
    case DE_RELATIONSHIP_HAS_OBS_CONTEXT: return "HAS OBS CONTEXT";
    case DE_RELATIONSHIP_HAS_ACQ_CONTEXT: return "HAS ACQ CONTEXT";
    case DE_RELATIONSHIP_INFERRED_FROM: return "INFERRED FROM";
    case DE_RELATIONSHIP_SELECTED_FROM: return "SELECTED FROM";
  }
  throw EncodeError{"unknown relationship type " + std::to_string(static_cast<int>(r))};
}

const char* ValueTypeText(E_DE_CONTENT_ITEM_TYPE t) {
  switch (t) {
    case DE_CONTENT_TEXT: return "TEXT";
    case DE_CONTENT_IMAGE: return "IMAGE";
    case DE_CONTENT_CONTAINER: return "CONTAINER";
    case DE_CONTENT_NUM: return "NUM";
    case DE_CONTENT_SCOORD: return "SCOORD";
  }
  throw EncodeError{"unknown content item type"};
}

// The text is 11 characters, such as (7FE0,0010), and fits the 16-byte buffer with its final zero.
std::string TagText(const DE_Tag& tag) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "(%04X,%04X)", tag.getGroup(), tag.getElement());
  return buf;
}

// Turns a failed DCMTK condition into an EncodeError that starts with the tag. Callers without a
// model tag at hand pass a default DE_Tag, so there the tag part of the message does not name the
// element.
void Check(const OFCondition& c, const DE_Tag& tag) {
  if (c.bad()) throw EncodeError{TagText(tag) + ": " + c.text()};
}

// Walks entity-model sets into DCMTK items.
class Encoder {
 public:
  // Set by noteText and never reset, so one Encoder serves one object. It is read by write after
  // the last set is encoded, to decide on Specific Character Set.
  bool nonAscii = false;

  // Copies the attributes of one set in index order. It calls itself through putAttribute for
  // sequence items, so nesting in the model becomes the same nesting in DCMTK. An attribute whose
  // type cannot be read is skipped, not reported.
  void putSet(const DE_AttributeSet& set, DcmItem& out) {
    for (unsigned int i = 0; i < set.getNumberOfAttributes(); ++i) {
      const DE_Tag tag = set.getAttributeTagByIndex(i);
      E_DE_ATTRIBUTE_TYPE kind = DE_TYPE_STRING;
      if (set.getAttributeType(tag, &kind) != DE_OK) continue;
      putAttribute(set, tag, kind, out);
    }
  }

  // Writes one node of a report's content tree and then its children, depth first. relationship is
  // null for the root, which has no parent and so gets no Relationship Type; the recursive call
  // passes the child's own.
  void putContentItem(const DE_ContentItem& item, DcmItem& out, const E_DE_RELATIONSHIP_TYPE* relationship) {
    if (relationship) Check(out.putAndInsertString(DCM_RelationshipType, RelationshipText(*relationship)), DE_Tag());
    Check(out.putAndInsertString(DCM_ValueType, ValueTypeText(item.getType())), DE_Tag());
    // Image and measurement items hold flat attributes in the model that DICOM nests in a
    // sequence, so they need their own methods. Sent through putSet, a unit held as text under a
    // sequence tag would be refused by putAttribute.
    switch (item.getType()) {
      case DE_CONTENT_IMAGE: putImageReference(item, out); break;
      case DE_CONTENT_NUM: putMeasurement(item, out); break;
      default: putSet(item, out); break;
    }
    // Follows the copied attributes, so it replaces a value they may have brought. Nested
    // containers get it as well as the root.
    if (item.getType() == DE_CONTENT_CONTAINER)
      Check(out.putAndInsertString(DCM_ContinuityOfContent, "SEPARATE"), DE_Tag());
    // A leaf gets no Content Sequence at all, rather than an empty one.
    if (item.getNumberOfContentItems() == 0) return;
    auto* content = new DcmSequenceOfItems(DCM_ContentSequence);
    // Inserted before it is filled: the parent item then owns it, and an EncodeError thrown by a
    // child further down does not leak the branch.
    out.insert(content, true);
    for (unsigned int i = 0; i < item.getNumberOfContentItems(); ++i) {
      const DE_ContentItem* child = nullptr;
      E_DE_RELATIONSHIP_TYPE rel = DE_RELATIONSHIP_CONTAINS;
      // Checked before the DcmItem is made, so a child that cannot be fetched leaves no empty item
      // behind.
      if (item.getContentItemByIndex(i, child, rel) != DE_OK || !child) continue;
      auto* childItem = new DcmItem;
      content->append(childItem);
      putContentItem(*child, *childItem, &rel);
    }
  }

 private:
  // Bytes from 0x80 up are outside ASCII. The cast matters where char is signed: 0xE9 would
  // compare as a negative number and be missed.
  void noteText(const char* text) {
    for (const char* p = text; p && *p; ++p)
      if (static_cast<unsigned char>(*p) >= 0x80) nonAscii = true;
  }

  // Writes one attribute by its model type. A value that cannot be fetched means the attribute is
  // left out without an error; a value that is there but cannot be expressed throws. Insertion
  // replaces an element with the same tag, so when two modules carry one attribute the later
  // module wins.
  void putAttribute(const DE_AttributeSet& set, const DE_Tag& tag, E_DE_ATTRIBUTE_TYPE kind, DcmItem& out) {
    const DcmTag dcmTag(tag.getGroup(), tag.getElement());
    switch (kind) {
      case DE_TYPE_STRING: {
        const char* text = nullptr;
        if (set.getAttributeValue(tag, text) != DE_OK || !text) return;  // not filled: left out
        if (dcmTag.getEVR() == EVR_SQ) throw EncodeError{TagText(tag) + ": a text cannot be written as a sequence"};
        noteText(text);
        Check(out.putAndInsertString(dcmTag, text), tag);
        return;
      }
      case DE_TYPE_USHORT: {
        unsigned short value = 0;
        if (set.getAttributeValue(tag, value) != DE_OK) return;
        Check(out.putAndInsertUint16(dcmTag, value), tag);
        return;
      }
      case DE_TYPE_SEQUENCE: {
        const DE_Sequence* sequence = nullptr;
        if (set.getAttributeValue(tag, sequence) != DE_OK || !sequence) return;
        auto* dcmSequence = new DcmSequenceOfItems(dcmTag);
        // As with the content tree, the dataset takes ownership before the items are filled, and
        // the items below are appended before putSet runs on them.
        Check(out.insert(dcmSequence, true), tag);
        for (unsigned int i = 0; i < sequence->getNumberOfAttributeList(); ++i) {
          const DE_AttributeList* list = nullptr;
          if (sequence->getAttributeListByIndex(i, list) != DE_OK) continue;
          auto* item = new DcmItem;
          dcmSequence->append(item);
          putSet(*list, *item);
        }
        return;
      }
      case DE_TYPE_CONTENT_ITEM: {
        // The document's root container: its concept, value type and content tree go
        // into the dataset itself.
        const DE_ContainerContentItem* root = nullptr;
        if (set.getAttributeValue(tag, root) != DE_OK || !root) return;
        putContentItem(*root, out, nullptr);
        return;
      }
      case DE_TYPE_DATA_STREAM: {
        void* none = nullptr;
        unsigned int size = 0;
        // First call with a null buffer, to learn the size; the second one, below, fills a buffer
        // of that size. A size of 0 writes no element.
        if (set.getAttributeValue(tag, none, size) != DE_OK) return;
        std::vector<unsigned char> bytes(size);
        void* buffer = bytes.data();
        if (size == 0 || set.getAttributeValue(tag, buffer, size) != DE_OK) return;
        Uint16 bitsAllocated = 8;
        // Read from the item being filled, so Bits Allocated must have been put there before the
        // stream is reached. Without it the data is written as bytes.
        out.findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
        if (bitsAllocated > 8) {
          // 16-bit data must split into whole words: 30 bytes give 15 words, 3 bytes are refused.
          if (bytes.size() % 2) throw EncodeError{TagText(tag) + ": odd byte count for 16-bit pixels"};
          std::vector<Uint16> words(bytes.size() / 2);
          // The bytes are taken as words in the machine's own byte order; DCMTK puts them into
          // little endian when it saves.
          std::memcpy(words.data(), bytes.data(), bytes.size());
          Check(out.putAndInsertUint16Array(dcmTag, words.data(), static_cast<unsigned long>(words.size())), tag);
        } else {
          Check(out.putAndInsertUint8Array(dcmTag, bytes.data(), static_cast<unsigned long>(bytes.size())), tag);
        }
        return;
      }
      case DE_TYPE_PIXEL_STREAM_ENCAPSULATED:
        throw EncodeError{TagText(tag) + ": encapsulated pixel data needs its transfer syntax, which the object does not carry"};
    }
  }

  // An image reference: the two UIDs go into one Referenced SOP Sequence item.
  void putImageReference(const DE_ContentItem& item, DcmItem& out) {
    DE_AttributeList rest;
    DcmItem* ref = nullptr;
    for (unsigned int i = 0; i < item.getNumberOfAttributes(); ++i) {
      const DE_Tag tag = item.getAttributeTagByIndex(i);
      if (tag == DE_Tag(DE_ReferencedSopClassUid) || tag == DE_Tag(DE_ReferencedSopInstanceUid)) {
        const char* text = nullptr;
        if (item.getAttributeValue(tag, text) != DE_OK) continue;
        // Made on the first UID met and reused for the second, so both land in item 0 whichever
        // comes first. An item with neither UID gets no sequence.
        if (!ref) Check(out.findOrCreateSequenceItem(DCM_ReferencedSOPSequence, ref, 0), tag);
        Check(ref->putAndInsertString(DcmTag(tag.getGroup(), tag.getElement()), text), tag);
      } else {
        E_DE_ATTRIBUTE_TYPE kind;
        if (item.getAttributeType(tag, &kind) == DE_OK) putAttribute(item, tag, kind, out);
      }
    }
  }

  // A measurement: the value and its unit go into one Measured Value Sequence item,
  // the unit as a UCUM code.
  void putMeasurement(const DE_ContentItem& item, DcmItem& out) {
    DcmItem* measured = nullptr;
    for (unsigned int i = 0; i < item.getNumberOfAttributes(); ++i) {
      const DE_Tag tag = item.getAttributeTagByIndex(i);
      const char* text = nullptr;
      if (tag == DE_Tag(DE_NumericValue) || tag == DE_Tag(DE_MeasurementUnitsCodeSequence)) {
        if (item.getAttributeValue(tag, text) != DE_OK) continue;
        // The value and the unit share this item in the same way, in either order.
        if (!measured) Check(out.findOrCreateSequenceItem(DCM_MeasuredValueSequence, measured, 0), tag);
        if (tag == DE_Tag(DE_NumericValue)) {
          Check(measured->putAndInsertString(DCM_NumericValue, text), tag);
        } else {
          DcmItem* unit = nullptr;
          Check(measured->findOrCreateSequenceItem(DCM_MeasurementUnitsCodeSequence, unit, 0), tag);
          // The model holds just the unit's code, so it also serves as the meaning: "mm" becomes
          // code value "mm", scheme "UCUM", meaning "mm".
          Check(unit->putAndInsertString(DCM_CodeValue, text), tag);
          Check(unit->putAndInsertString(DCM_CodingSchemeDesignator, "UCUM"), tag);
          Check(unit->putAndInsertString(DCM_CodeMeaning, text), tag);
        }
      } else {
        E_DE_ATTRIBUTE_TYPE kind;
        if (item.getAttributeType(tag, &kind) == DE_OK) putAttribute(item, tag, kind, out);
      }
    }
  }
};

// Type 2 attributes of the objects' modules: present, empty when there is no value.
void EnsurePresent(DcmItem& dataset, const DcmTagKey& key) {
  if (dataset.tagExists(key)) return;
  DcmTag tag(key);
  if (tag.getEVR() == EVR_SQ) dataset.insert(new DcmSequenceOfItems(tag), true);
  else dataset.insertEmptyElement(tag, true);
}

// A UID has at most 64 characters; the 65th byte holds the final zero. The generator's failure
// becomes an EncodeError, so write returns 2.
std::string NewUid(const char* kind) {
  char uid[65] = {0};
  DE_UidGenerator generator;
  if (generator.generate(kind, uid) != DE_OK) throw EncodeError{std::string("cannot make a new ") + kind};
  return uid;
}

// Unlike EnsurePresent, an empty value counts as missing here. The new UID goes into the dataset
// and not back into the model object, so a second write of the same object asks for another one.
void EnsureUid(DcmItem& dataset, const DcmTagKey& key, const char* kind) {
  OFString value;
  if (dataset.findAndGetOFString(key, value).good() && !value.empty()) return;
  Check(dataset.putAndInsertString(key, NewUid(kind).c_str()), DE_Tag(key.getGroup(), key.getElement()));
}

// Completes what a stored object of the kind must carry and the model leaves open.
void Complete(const DE_Object& object, const char* modality, DcmDataset& dataset) {
  const E_DE_OBJECT_TYPE type = object.getType();
  // A print image box gets none of these additions and keeps no SOP class in its dataset, which
  // write relies on to pick the class for the meta information.
  if (type == DE_OBJECT_IMAGE_BOX_PIXEL_PRESENTATION) return;
  const bool sr = type == DE_OBJECT_BASIC_TEXT_SR || type == DE_OBJECT_MAMMOGRAPHY_CAD_SR;
  OFString text;
  if (dataset.findAndGetOFString(DCM_SOPClassUID, text).bad() || text.empty()) {
    const char* cls = type == DE_OBJECT_MAMMOGRAPHY_CAD_SR ? kMammoCadSrClass
                      : sr                                 ? kBasicTextSrClass
                                                           : kSecondaryCaptureClass;
    dataset.putAndInsertString(DCM_SOPClassUID, cls);
  }
  EnsureUid(dataset, DCM_SOPInstanceUID, "SopInstanceUid");
  EnsureUid(dataset, DCM_StudyInstanceUID, "StudyInstanceUid");
  EnsureUid(dataset, DCM_SeriesInstanceUID, "SeriesInstanceUid");
  // A null or empty modality argument leaves the element as it is, possibly absent.
  if ((dataset.findAndGetOFString(DCM_Modality, text).bad() || text.empty()) && modality && *modality)
    dataset.putAndInsertString(DCM_Modality, std::strcmp(modality, "SC") == 0 ? "OT" : modality);
  for (const DcmTagKey& key : {DCM_PatientName, DCM_PatientID, DCM_PatientBirthDate, DCM_PatientSex, DCM_StudyDate,
                               DCM_StudyTime, DCM_ReferringPhysicianName, DCM_StudyID, DCM_AccessionNumber,
                               DCM_SeriesNumber, DCM_InstanceNumber, DCM_Manufacturer})
    EnsurePresent(dataset, key);
  if (sr) {
    EnsurePresent(dataset, DCM_ReferencedPerformedProcedureStepSequence);
    EnsurePresent(dataset, DCM_PerformedProcedureCodeSequence);
    DcmItem* observer = nullptr;
    // The lookup fails past the last item, which ends the loop; with no such sequence it fails at
    // 0 and nothing is added.
    for (signed long i = 0; dataset.findAndGetSequenceItem(DCM_VerifyingObserverSequence, observer, i).good(); ++i)
      EnsurePresent(*observer, DCM_VerifyingObserverIdentificationCodeSequence);
  } else {
    // Patient Orientation is required (empty when unknown) only of an image that does not
    // give its orientation as vectors; beside them an empty one would hide them from a reader
    // that prefers the letters.
    if (!dataset.tagExists(DCM_ImageOrientationPatient)) EnsurePresent(dataset, DCM_PatientOrientation);
    // The CT and MR image modules' attributes that may stay empty (a source that had them
    // empty gives the model nothing to write), and the frame of reference's indicator.
    OFString sopClass;
    dataset.findAndGetOFString(DCM_SOPClassUID, sopClass);
    if (sopClass == "1.2.840.10008.5.1.4.1.1.2") {
      for (const DcmTagKey& key : {DCM_KVP, DCM_AcquisitionNumber, DCM_PatientPosition}) EnsurePresent(dataset, key);
    } else if (sopClass == "1.2.840.10008.5.1.4.1.1.4") {
      for (const DcmTagKey& key : {DCM_ScanOptions, DCM_MRAcquisitionType, DCM_EchoTime, DCM_EchoTrainLength,
                                   DCM_AcquisitionNumber, DCM_PatientPosition})
        EnsurePresent(dataset, key);
    }
    if (dataset.tagExists(DCM_FrameOfReferenceUID)) EnsurePresent(dataset, DCM_PositionReferenceIndicator);
    // Laterality may stay empty; it is needed when no image laterality says the side.
    if (!dataset.tagExists(DCM_ImageLaterality)) EnsurePresent(dataset, DCM_Laterality);
    // A rescale needs its type: Hounsfield units for CT, unspecified otherwise.
    if (dataset.tagExists(DCM_RescaleIntercept) && !dataset.tagExists(DCM_RescaleType)) {
      OFString mod;
      dataset.findAndGetOFString(DCM_Modality, mod);
      dataset.putAndInsertString(DCM_RescaleType, mod == "CT" ? "HU" : "US");
    }
    // Read again because text was reused for Modality above. The class may be the one filled in by
    // this function, so an image without a class gets a Conversion Type too.
    dataset.findAndGetOFString(DCM_SOPClassUID, text);
    if (text == kSecondaryCaptureClass && !dataset.tagExists(DCM_ConversionType))
      dataset.putAndInsertString(DCM_ConversionType, "WSD");
  }
}

}  // namespace

DS_DicomObjectSerializer::~DS_DicomObjectSerializer() = default;

int DS_DicomObjectSerializer::write(const char* path, const char* modality, const DE_Object* object, int reserved1,
                                    int reserved2) {
  // Clearing first leaves the text empty after a success. A pointer taken from getLastError
  // earlier must not be used after this call.
  m_lastError.clear();
  if (!path || !*path || !object) {
    m_lastError = "no file path or no object to write";
    return 1;
  }
  if (reserved1 != 0 || reserved2 != 0) {
    m_lastError = "reserved arguments must be 0";
    return 1;
  }
  DcmFileFormat file;
  DcmDataset& dataset = *file.getDataset();
  std::string mediaClass;
  try {
    Encoder encoder;
    // Private keys follow the modules, so on a shared tag the private key's value is the one that
    // stays.
    for (unsigned int m = 0; m < object->getNumberOfModules(); ++m)
      if (const DE_Module* module = object->getModuleByIndex(m)) encoder.putSet(*module, dataset);
    encoder.putSet(object->getPrivateKeys(), dataset);
    Complete(*object, modality, dataset);
    // Texts are ISO-8859-15 inside the system.
    if (encoder.nonAscii) dataset.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 203");
    OFString sopClass, sopInstance;
    dataset.findAndGetOFString(DCM_SOPClassUID, sopClass);
    dataset.findAndGetOFString(DCM_SOPInstanceUID, sopInstance);
    mediaClass = sopClass.empty() ? kImageBoxClass : sopClass.c_str();
    DcmMetaInfo& meta = *file.getMetaInfo();
    meta.putAndInsertString(DCM_MediaStorageSOPClassUID, mediaClass.c_str());
    // The temporary string lives until the call ends, long enough for DCMTK to copy it. A UID made
    // here stands in the meta information and is not added to the dataset.
    meta.putAndInsertString(DCM_MediaStorageSOPInstanceUID,
                            sopInstance.empty() ? NewUid("SopInstanceUid").c_str() : sopInstance.c_str());
  } catch (const EncodeError& e) {
    m_lastError = "cannot encode the object: " + e.text;
    return 2;
  }

  // Written beside the target under a unique name, then renamed over it.
  std::string tempName;
  int err = 0;
  // The same folder keeps the later rename within one file system, where it can replace the target
  // in one step.
  if (!KxCreateSiblingTempFile(path, tempName, &err)) {
    m_lastError = std::string("cannot create a file beside ") + path + ": " + std::strerror(err);
    return 3;
  }
  const OFCondition saved = file.saveFile(tempName.c_str(), EXS_LittleEndianExplicit, EET_ExplicitLength, EGL_recalcGL,
                                          EPD_withoutPadding, 0, 0, EWM_updateMeta);
  if (saved.bad()) {
    KxRemoveFile(tempName);
    m_lastError = std::string("cannot write ") + path + ": " + saved.text();
    return 3;
  }
  if (std::rename(tempName.c_str(), path) != 0) {
    // Saved before the clean-up, which may itself change errno.
    err = errno;
    KxRemoveFile(tempName);
    m_lastError = std::string("cannot write ") + path + ": " + std::strerror(err);
    return 3;
  }
  return 0;
}

// The comparison is exact and case-sensitive, and a null name answers null as well.
DS_DicomObjectSerializer* DS_DicomObjectSerializerFactory::create(const char* name) {
  if (name && std::strcmp(name, "Image") == 0) return new DS_DicomObjectSerializer;
  return nullptr;
}
