// DICOM tags, the kinds of attribute values and the attribute that pairs a tag with one
// owned value object. No value representation is stored: numbers, dates, times and UIDs
// travel as DICOM strings, 16-bit unsigned values as numbers, pixel data as bytes.
#pragma once

#include <cstdint>
#include <string>

// Gives DICOM attributes one common shape: a tag, a filled flag and a value object chosen by kind.
// DE_Attribute is what callers hold; its typed getValue and setValue overloads report an
// E_DE_ERROR_CODE, while the DE_AttributeImplementation subclasses keep the data and know nothing
// of the flag. The kind is given at construction and can be read back through getType. Content
// items and sequences are held by pointer behind forward declarations, because those classes are
// themselves built from attributes and values can therefore nest.
class DE_ContainerContentItem;
class DE_Sequence;

// Attribute names; each value is the attribute's tag, group << 16 | element.
enum E_DE_ATTRIBUTE_NAME : uint32_t {
  // Same bits as a default-constructed DE_Tag, so DE_Tag() and DE_Tag(DE_NoTag) compare equal.
  DE_NoTag = 0xFFFFFFFFu,
  // Patient
  DE_PatientName = 0x00100010u,
  DE_PatientId = 0x00100020u,
  DE_PatientBirthDate = 0x00100030u,
  DE_PatientSex = 0x00100040u,
  DE_PatientSize = 0x00101020u,
  DE_PatientWeight = 0x00101030u,
  // General Study
  DE_StudyInstanceUid = 0x0020000Du,
  DE_StudyDate = 0x00080020u,
  DE_StudyTime = 0x00080030u,
  DE_ReferringPhysicianName = 0x00080090u,
  DE_StudyId = 0x00200010u,
  DE_AccessionNumber = 0x00080050u,
  DE_StudyDescription = 0x00081030u,
  DE_PerformingPhysicianName = 0x00081050u,
  DE_NameOfPhysiciansReadingStudy = 0x00081060u,
  DE_InstitutionName = 0x00080080u,
  DE_ProcedureStepStartDate = 0x00400244u,
  DE_ProcedureStepStartTime = 0x00400245u,
  DE_ProcedureStepEndDate = 0x00400250u,
  DE_ProcedureStepEndTime = 0x00400251u,
  DE_BodyPartExamined = 0x00180015u,
  DE_AdmissionId = 0x00380010u,
  // General Series
  DE_Modality = 0x00080060u,
  DE_SeriesInstanceUid = 0x0020000Eu,
  DE_SeriesNumber = 0x00200011u,
  DE_FrameOfReferenceUid = 0x00200052u,
  DE_SeriesDescription = 0x0008103Eu,
  DE_SeriesDate = 0x00080021u,
  DE_SeriesTime = 0x00080031u,
  DE_PatientPosition = 0x00185100u,
  // General Equipment
  DE_Manufacturer = 0x00080070u,
  DE_InstitutionAddress = 0x00080081u,
  // SOP Common
  DE_SopClassUid = 0x00080016u,
  DE_SopInstanceUid = 0x00080018u,
  // Frame of Reference
  DE_PositionReferenceIndicator = 0x00201040u,
  // Image Pixel
  DE_SamplesPerPixel = 0x00280002u,
  DE_PhotometricInterpretation = 0x00280004u,
  DE_PlanarConfiguration = 0x00280006u,
  DE_Rows = 0x00280010u,
  DE_Columns = 0x00280011u,
  DE_PixelAspectRatio = 0x00280034u,
  DE_BitsAllocated = 0x00280100u,
  DE_BitsStored = 0x00280101u,
  DE_HighBit = 0x00280102u,
  DE_PixelRepresentation = 0x00280103u,
  DE_PixelData = 0x7FE00010u,
  // Image
  DE_ImageType = 0x00080008u,
  DE_ContentDate = 0x00080023u,
  DE_ContentTime = 0x00080033u,
  DE_ReferencedImageSequence = 0x00081140u,
  DE_ReferencedSopClassUid = 0x00081150u,
  DE_ReferencedSopInstanceUid = 0x00081155u,
  DE_InstanceNumber = 0x00200013u,
  DE_AcquisitionNumber = 0x00200012u,
  DE_PatientOrientation = 0x00200020u,
  DE_ImagePositionPatient = 0x00200032u,
  DE_ImageOrientationPatient = 0x00200037u,
  DE_ImageLaterality = 0x00200062u,
  DE_PixelSpacing = 0x00280030u,
  DE_SliceThickness = 0x00180050u,
  DE_Kvp = 0x00180060u,
  DE_RepetitionTime = 0x00180080u,
  DE_EchoTime = 0x00180081u,
  DE_Exposure = 0x00181152u,
  DE_WindowCenter = 0x00281050u,
  DE_WindowWidth = 0x00281051u,
  DE_RescaleIntercept = 0x00281052u,
  DE_RescaleSlope = 0x00281053u,
  DE_LossyImageCompression = 0x00282110u,
  // Image Box Presentation
  DE_MagnificationType = 0x20100060u,
  DE_SmoothingType = 0x20100080u,
  DE_ConfigurationInformation = 0x20100150u,
  DE_ImageBoxPosition = 0x20200010u,
  DE_Polarity = 0x20200020u,
  DE_RequestedImageSize = 0x20200030u,
  DE_RequestedDecimateCropBehavior = 0x20200040u,
  // Codes and view codes
  DE_CodeValue = 0x00080100u,
  DE_CodingSchemeDesignator = 0x00080102u,
  DE_CodingSchemeVersion = 0x00080103u,
  DE_CodeMeaning = 0x00080104u,
  DE_ViewCodeSequenceTag = 0x00540220u,
  DE_ViewModifierCodeSequence = 0x00540222u,
  // Structured reports
  DE_MeasurementUnitsCodeSequence = 0x004008EAu,
  DE_VerifyingOrganization = 0x0040A027u,
  DE_VerificationDateTime = 0x0040A030u,
  DE_ConceptNameCodeSequence = 0x0040A043u,
  DE_VerifyingObserverSequence = 0x0040A073u,
  DE_VerifyingObserverName = 0x0040A075u,
  DE_VerifyingObserverCode = 0x0040A088u,
  DE_TextValue = 0x0040A160u,
  DE_ConceptCodeSequence = 0x0040A168u,
  DE_NumericValue = 0x0040A30Au,
  DE_CurrentRequestedProcedureEvidenceSequence = 0x0040A375u,
  DE_CompletionFlag = 0x0040A491u,
  DE_CompletionFlagDescription = 0x0040A492u,
  DE_VerificationFlag = 0x0040A493u,
  DE_ReferencedContentItemIdentifier = 0x0040DB73u,
  DE_GraphicData = 0x00700022u,
  DE_GraphicType = 0x00700023u,
  // Private attributes of the report builders
  DE_PrivateNumER = 0x00290008u,
  DE_PrivateSrType = 0x00310010u,
};

// The six kinds of value an attribute can hold.
enum E_DE_ATTRIBUTE_TYPE {
  DE_TYPE_STRING = 0,
  DE_TYPE_USHORT = 1,
  DE_TYPE_CONTENT_ITEM = 2,
  DE_TYPE_SEQUENCE = 3,
  DE_TYPE_DATA_STREAM = 4,
  // Stored by the same code as DE_TYPE_DATA_STREAM; only the reported type and clone differ, so a
  // test for byte data in general has to accept both values.
  DE_TYPE_PIXEL_STREAM_ENCAPSULATED = 5,
};

// Result of every tagmodel operation.
enum E_DE_ERROR_CODE {
  DE_OK = 0,
  DE_ERR_MISSING_ARGUMENT = 1,
  // Covers unlike cases, such as a tag already present in a set and a buffer too small for the
  // data; the meaning depends on the call.
  DE_ERR_REFUSED = 2,
  DE_ERR_TYPE_MISMATCH = 3,
  DE_ERR_NOT_FILLED = 4,
  DE_ERR_NOT_FOUND = 5,
  DE_ERR_OUT_OF_RANGE = 6,
};

// A DICOM tag packed into one 32-bit value; 0xFFFFFFFF means no tag.
class DE_Tag {
 public:
  DE_Tag() : m_value(0xFFFFFFFFu) {}
  // Not explicit, so an attribute name can be passed where a DE_Tag is expected, for example
  // DE_PatientId as the first argument of setAttributeValue.
  DE_Tag(E_DE_ATTRIBUTE_NAME name) : m_value(static_cast<uint32_t>(name)) {}
  // The group is widened before the shift: as a plain int, a group of 0x8000 or above would be
  // shifted into the sign bit. DE_Tag(0x7FE0, 0x0010) gives 0x7FE00010, which is DE_PixelData.
  DE_Tag(unsigned short group, unsigned short element)
      : m_value((static_cast<uint32_t>(group) << 16) | element) {}
  DE_Tag(const DE_Tag&) = default;
  // Being virtual, it adds a table pointer to each tag, so a DE_Tag is larger than its 32-bit
  // value and must not be copied to or from a byte stream as raw memory.
  virtual ~DE_Tag();

  DE_Tag& operator=(const DE_Tag&) = default;
  DE_Tag& operator=(E_DE_ATTRIBUTE_NAME name) {
    m_value = static_cast<uint32_t>(name);
    return *this;
  }
  bool operator==(const DE_Tag& other) const { return m_value == other.m_value; }
  // Lets a tag be used in a switch. The enum has a fixed uint32_t base, so a tag without an
  // enumerator still converts with its bits intact; such a switch needs a default branch.
  operator E_DE_ATTRIBUTE_NAME() const { return static_cast<E_DE_ATTRIBUTE_NAME>(m_value); }

  unsigned short getGroup() const { return static_cast<unsigned short>(m_value >> 16); }
  unsigned short getElement() const { return static_cast<unsigned short>(m_value & 0xFFFFu); }
  unsigned int getValue() const { return m_value; }

 private:
  uint32_t m_value;
};

// The value object of an attribute: its tag and a value of one kind.
class DE_AttributeImplementation {
 public:
  virtual ~DE_AttributeImplementation();
  virtual E_DE_ATTRIBUTE_TYPE getType() const = 0;
  // Copies through a base pointer without losing the kind. A new subclass, even one derived from a
  // concrete class, must override it to return its own class.
  virtual DE_AttributeImplementation* clone() const = 0;
  // Resets the data only as far as the subclass chooses: text stays, a number becomes 0. Whether a
  // value counts as present is decided by the flag in DE_Attribute.
  virtual void clear() = 0;
  DE_Tag getTag() const { return m_tag; }

 protected:
  explicit DE_AttributeImplementation(const DE_Tag& tag) : m_tag(tag) {}
  DE_AttributeImplementation(const DE_AttributeImplementation&) = default;
  // Copies m_tag as well, so a value object that is assigned to takes over the tag of its source.
  DE_AttributeImplementation& operator=(const DE_AttributeImplementation&) = default;

 private:
  DE_Tag m_tag;
};

class DE_StringAttribute : public DE_AttributeImplementation {
 public:
  explicit DE_StringAttribute(const DE_Tag& tag) : DE_AttributeImplementation(tag) {}
  DE_StringAttribute(const DE_StringAttribute&) = default;
  DE_StringAttribute& operator=(const DE_StringAttribute&) = default;
  ~DE_StringAttribute() override;
  E_DE_ATTRIBUTE_TYPE getType() const override { return DE_TYPE_STRING; }
  DE_AttributeImplementation* clone() const override;
  // The text stays; the owning attribute is marked not filled.
  void clear() override {}
  // The pointer leads into m_text and stops being valid at the next setValue or when the object is
  // destroyed; copy the text if it must last longer.
  const char* getValue() const { return m_text.c_str(); }
  // Null is stored as empty text. The temporary string is complete before m_text is changed, so
  // the argument may even point into m_text. Reading stops at the first zero byte.
  void setValue(const char* text) { m_text = text ? std::string(text) : std::string(); }

 private:
  std::string m_text;
};

class DE_UShortAttribute : public DE_AttributeImplementation {
 public:
  explicit DE_UShortAttribute(const DE_Tag& tag) : DE_AttributeImplementation(tag) {}
  DE_UShortAttribute(const DE_UShortAttribute&) = default;
  DE_UShortAttribute& operator=(const DE_UShortAttribute&) = default;
  ~DE_UShortAttribute() override;
  E_DE_ATTRIBUTE_TYPE getType() const override { return DE_TYPE_USHORT; }
  DE_AttributeImplementation* clone() const override;
  void clear() override { m_value = 0; }
  unsigned short getValue() const { return m_value; }
  void setValue(unsigned short value) { m_value = value; }

 private:
  unsigned short m_value = 0;
};

class DE_ContentItemAttribute : public DE_AttributeImplementation {
 public:
  explicit DE_ContentItemAttribute(const DE_Tag& tag) : DE_AttributeImplementation(tag) {}
  // Written out rather than defaulted, since a memberwise copy would leave two attributes pointing
  // at one item. The same holds for the assignment below.
  DE_ContentItemAttribute(const DE_ContentItemAttribute& other);
  DE_ContentItemAttribute& operator=(const DE_ContentItemAttribute& other);
  ~DE_ContentItemAttribute() override;
  E_DE_ATTRIBUTE_TYPE getType() const override { return DE_TYPE_CONTENT_ITEM; }
  DE_AttributeImplementation* clone() const override;
  void clear() override;
  const DE_ContainerContentItem* getValue() const { return m_item; }
  void setValue(const DE_ContainerContentItem& item);

 private:
  DE_ContainerContentItem* m_item = nullptr;
};

class DE_SequenceAttribute : public DE_AttributeImplementation {
 public:
  explicit DE_SequenceAttribute(const DE_Tag& tag) : DE_AttributeImplementation(tag) {}
  DE_SequenceAttribute(const DE_SequenceAttribute& other);
  DE_SequenceAttribute& operator=(const DE_SequenceAttribute& other);
  ~DE_SequenceAttribute() override;
  E_DE_ATTRIBUTE_TYPE getType() const override { return DE_TYPE_SEQUENCE; }
  DE_AttributeImplementation* clone() const override;
  void clear() override;
  const DE_Sequence* getValue() const { return m_sequence; }
  void setValue(const DE_Sequence& sequence);

 private:
  DE_Sequence* m_sequence = nullptr;
};

class DE_DataStreamAttribute : public DE_AttributeImplementation {
 public:
  explicit DE_DataStreamAttribute(const DE_Tag& tag) : DE_AttributeImplementation(tag) {}
  // The bytes sit behind a raw pointer, so copying has to duplicate the buffer; two owners of one
  // m_data would release it twice.
  DE_DataStreamAttribute(const DE_DataStreamAttribute& other);
  DE_DataStreamAttribute& operator=(const DE_DataStreamAttribute& other);
  ~DE_DataStreamAttribute() override;
  E_DE_ATTRIBUTE_TYPE getType() const override { return DE_TYPE_DATA_STREAM; }
  DE_AttributeImplementation* clone() const override;
  void clear() override;
  // A null buffer asks for the length; a buffer smaller than the data is refused (false)
  // and nothing is copied.
  bool getValue(void*& buffer, unsigned int& size) const;
  // Copies size bytes; null data releases the buffer. False when no storage was obtained
  // (the value is then empty).
  bool setValue(const void* data, unsigned int size);
  unsigned int getLength() const { return m_length; }

 private:
  unsigned char* m_data = nullptr;
  // Must change together with m_data: it is the only record of how many bytes the buffer holds.
  uint32_t m_length = 0;
};

class DE_PixelStreamEncapsulated : public DE_DataStreamAttribute {
 public:
  explicit DE_PixelStreamEncapsulated(const DE_Tag& tag) : DE_DataStreamAttribute(tag) {}
  DE_PixelStreamEncapsulated(const DE_PixelStreamEncapsulated&) = default;
  DE_PixelStreamEncapsulated& operator=(const DE_PixelStreamEncapsulated&) = default;
  ~DE_PixelStreamEncapsulated() override;
  E_DE_ATTRIBUTE_TYPE getType() const override { return DE_TYPE_PIXEL_STREAM_ENCAPSULATED; }
  // Without this override a copy would become a plain DE_DataStreamAttribute and report
  // DE_TYPE_DATA_STREAM, losing the mark that the pixel data is encapsulated.
  DE_AttributeImplementation* clone() const override;
};

// One tagged attribute: a filled flag and one owned value object of a fixed kind.
class DE_Attribute {
 public:
  DE_Attribute(const DE_Tag& tag, E_DE_ATTRIBUTE_TYPE type);
  DE_Attribute(const DE_Attribute& other);
  DE_Attribute& operator=(const DE_Attribute& other);
  virtual ~DE_Attribute();

  DE_Tag getTag() const;
  E_DE_ATTRIBUTE_TYPE getType() const;

  // The output argument picks the overload and must have exactly the declared type: a char*
  // variable does not bind to const char*&.
  E_DE_ERROR_CODE getValue(const char*& text) const;
  E_DE_ERROR_CODE getValue(unsigned short& value) const;
  E_DE_ERROR_CODE getValue(const DE_ContainerContentItem*& item) const;
  E_DE_ERROR_CODE getValue(const DE_Sequence*& sequence) const;
  // Size query with a null buffer (size receives the length); a buffer smaller than the
  // data is refused with 2 and nothing is copied.
  E_DE_ERROR_CODE getValue(void*& buffer, unsigned int& size) const;

  E_DE_ERROR_CODE setValue(const char* text);
  // An int argument is narrowed silently, so 70000 arrives as 4464 (70000 - 65536). A literal 0
  // matches the text overload equally well and does not compile; write static_cast<unsigned
  // short>(0).
  E_DE_ERROR_CODE setValue(unsigned short value);
  E_DE_ERROR_CODE setValue(const void* data, int size);
  E_DE_ERROR_CODE setValue(const DE_ContainerContentItem& item);
  E_DE_ERROR_CODE setValue(const DE_Sequence& sequence);

  // Ask this before using a value: after clear, a string attribute's value object still holds its
  // old text.
  bool isFilled() const { return m_filled; }
  void clear();

 private:
  DE_AttributeImplementation* instanciate(const DE_Tag& tag, E_DE_ATTRIBUTE_TYPE type) const;
  // T appears only in the return type and cannot be deduced, so a call has to name it, as in
  // valueAs<DE_StringAttribute>(DE_TYPE_STRING); class and enumerator must belong together.
  template <class T>
  T* valueAs(E_DE_ATTRIBUTE_TYPE type) const;

  // Kept apart from the value, since 0 and empty text are valid contents and cannot stand for "not
  // set".
  bool m_filled = false;
  DE_AttributeImplementation* m_value = nullptr;
};
