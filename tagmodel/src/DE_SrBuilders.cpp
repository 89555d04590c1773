/*
 * Builds report documents and their content trees from attribute names and text values, which
 * attributeNameToTag turns into tags for both builders. The document builder holds separately
 * allocated parts, made when first asked for, and build() copies those that exist into a new
 * document. The content builder holds a flat list of entries linked by parent index, with a cursor
 * for the current item and container, and build() turns the list into a nested tree. That tree can
 * be handed to setContainerContentItem before the document is built. Both build() methods are
 * const and return heap objects that the caller must delete.
 */
#include <tagmodel/DE_SrBuilders.h>

#include <cstring>
#include <new>

namespace {

// Pairs a text name with its tag; an attribute can be set by name only if it has a row in kNames.
struct NameRow {
  const char* name;
  E_DE_ATTRIBUTE_NAME tag;
};

// The SOP Instance UID row answers to the empty name.
const NameRow kNames[] = {
    {"PatientName", DE_PatientName},
    {"PatientId", DE_PatientId},
    {"PatientBirthDate", DE_PatientBirthDate},
    {"PatientSex", DE_PatientSex},
    {"StudyInstanceUid", DE_StudyInstanceUid},
    {"StudyDate", DE_StudyDate},
    {"StudyTime", DE_StudyTime},
    {"ReferringPhysicianName", DE_ReferringPhysicianName},
    {"StudyId", DE_StudyId},
    {"AccessionNumber", DE_AccessionNumber},
    {"Modality", DE_Modality},
    {"SeriesInstanceUid", DE_SeriesInstanceUid},
    {"SeriesNumber", DE_SeriesNumber},
    {"Manufacturer", DE_Manufacturer},
    {"InstitutionName", DE_InstitutionName},
    {"InstitutionAddress", DE_InstitutionAddress},
    {"InstanceNumber", DE_InstanceNumber},
    {"PrivateSrType", DE_PrivateSrType},
    {"CompletionFlag", DE_CompletionFlag},
    {"CompletionFlagDescription", DE_CompletionFlagDescription},
    {"VerificationFlag", DE_VerificationFlag},
    {"ContentDate", DE_ContentDate},
    {"ContentTime", DE_ContentTime},
    {"VerifyingObserverSequence", DE_VerifyingObserverSequence},
    {"VerifyingObserverName", DE_VerifyingObserverName},
    {"VerifyingObserverCode", DE_VerifyingObserverCode},
    {"VerifyingOrganization", DE_VerifyingOrganization},
    {"VerificationDateTime", DE_VerificationDateTime},
    {"SopClassUid", DE_SopClassUid},
    {"", DE_SopInstanceUid},
    {"ConceptNameCodeSequence", DE_ConceptNameCodeSequence},
    {"CodeValue", DE_CodeValue},
    {"CodingSchemeDesignator", DE_CodingSchemeDesignator},
    {"CodingSchemeVersion", DE_CodingSchemeVersion},
    {"CodeMeaning", DE_CodeMeaning},
    {"TextValue", DE_TextValue},
    {"PrivateNumER", DE_PrivateNumER},
};

}  // namespace

// Compares whole names, case included: "StudyDate" gives DE_StudyDate, while "studydate" gives
// DE_ERR_NOT_FOUND. The tag is written only on success, so callers must check the result before
// using it.
E_DE_ERROR_CODE attributeNameToTag(const char* name, DE_Tag& tag) {
  if (!name) return DE_ERR_MISSING_ARGUMENT;
  for (const NameRow& row : kNames) {
    if (std::strcmp(row.name, name) == 0) {
      tag = row.tag;
      return DE_OK;
    }
  }
  return DE_ERR_NOT_FOUND;
}

// Document builder --------------------------------------------------------------------------------

namespace {

// Gives null for a null part, so a part that was never made stays absent in the copy; a failed
// allocation gives null as well.
template <class T>
T* CopyOf(const T* part) {
  return part ? new (std::nothrow) T(*part) : nullptr;
}

}  // namespace

// Each builder deletes its own parts, so the copy must be deep; shared pointers would be deleted
// twice.
DE_BasicTextSrBuilder::DE_BasicTextSrBuilder(const DE_BasicTextSrBuilder& other)
    : m_patient(CopyOf(other.m_patient)),
      m_generalStudy(CopyOf(other.m_generalStudy)),
      m_generalEquipment(CopyOf(other.m_generalEquipment)),
      m_sopCommon(CopyOf(other.m_sopCommon)),
      m_srDocumentGeneral(CopyOf(other.m_srDocumentGeneral)),
      m_srDocumentContent(CopyOf(other.m_srDocumentContent)),
      m_srDocumentSeries(CopyOf(other.m_srDocumentSeries)),
      m_privateKeys(CopyOf(other.m_privateKeys)) {}

DE_BasicTextSrBuilder& DE_BasicTextSrBuilder::operator=(const DE_BasicTextSrBuilder& other) {
  if (this != &other) {
    // The copy is made first and then swapped in. When it goes out of scope, its destructor frees
    // the parts this builder held before.
    DE_BasicTextSrBuilder copy(other);
    std::swap(m_patient, copy.m_patient);
    std::swap(m_generalStudy, copy.m_generalStudy);
    std::swap(m_generalEquipment, copy.m_generalEquipment);
    std::swap(m_sopCommon, copy.m_sopCommon);
    std::swap(m_srDocumentGeneral, copy.m_srDocumentGeneral);
    std::swap(m_srDocumentContent, copy.m_srDocumentContent);
    std::swap(m_srDocumentSeries, copy.m_srDocumentSeries);
    std::swap(m_privateKeys, copy.m_privateKeys);
  }
  return *this;
}

DE_BasicTextSrBuilder::~DE_BasicTextSrBuilder() { clear(); }

void DE_BasicTextSrBuilder::clear() {
  delete m_patient;
  delete m_generalStudy;
  delete m_generalEquipment;
  delete m_sopCommon;
  delete m_srDocumentGeneral;
  delete m_srDocumentContent;
  delete m_srDocumentSeries;
  delete m_privateKeys;
  // The pointers are reset because the builder can be used again after clear(): part() creates a
  // part only in a null slot, and the destructor calls clear() once more.
  m_patient = nullptr;
  m_generalStudy = nullptr;
  m_generalEquipment = nullptr;
  m_sopCommon = nullptr;
  m_srDocumentGeneral = nullptr;
  m_srDocumentContent = nullptr;
  m_srDocumentSeries = nullptr;
  m_privateKeys = nullptr;
}

// Takes the slot by reference, so the new part is stored in the member itself and later calls
// return the same one. After a failed allocation the slot stays null and the next call tries
// again.
template <class T>
T* DE_BasicTextSrBuilder::part(T*& slot) {
  if (!slot) slot = new (std::nothrow) T;
  return slot;
}

// Asking for a part creates it, so even a lookup that sets nothing makes build() copy that part
// into the document. The builder keeps ownership of what it returns.
DE_Module* DE_BasicTextSrBuilder::getModule(const char* name) {
  if (!name) return nullptr;
  if (std::strcmp(name, "Patient") == 0) return part(m_patient);
  if (std::strcmp(name, "GeneralStudy") == 0) return part(m_generalStudy);
  if (std::strcmp(name, "GeneralEquipment") == 0) return part(m_generalEquipment);
  if (std::strcmp(name, "SopCommon") == 0) return part(m_sopCommon);
  if (std::strcmp(name, "SrDocumentGeneral") == 0) return part(m_srDocumentGeneral);
  if (std::strcmp(name, "SrDocumentContent") == 0) return part(m_srDocumentContent);
  if (std::strcmp(name, "SrDocumentSeries") == 0) return part(m_srDocumentSeries);
  return nullptr;
}

E_DE_ERROR_CODE DE_BasicTextSrBuilder::setAttribute(const char* module, const char* attribute, const char* value) {
  if (!module || !attribute) return DE_ERR_MISSING_ARGUMENT;
  static const char* const names[] = {"Patient",           "GeneralStudy",      "GeneralEquipment", "SopCommon",
                                      "SrDocumentGeneral", "SrDocumentContent", "SrDocumentSeries"};
  // The module name is checked against this list instead of by calling getModule, which would
  // create the part. With the attribute name also resolved first, a call with a wrong name leaves
  // the builder unchanged. A module added to getModule must be added here too.
  bool known = false;
  for (const char* n : names) known = known || std::strcmp(n, module) == 0;
  if (!known) return DE_ERR_NOT_FOUND;
  DE_Tag tag;
  const E_DE_ERROR_CODE looked = attributeNameToTag(attribute, tag);
  if (looked != DE_OK) return looked;
  DE_Module* target = getModule(module);
  // The name is known by now, so null can only mean that the part could not be allocated.
  if (!target) return DE_ERR_REFUSED;
  return target->setAttributeValue(tag, value);
}

E_DE_ERROR_CODE DE_BasicTextSrBuilder::setPrivateKey(const char* attribute, const char* value) {
  if (!attribute || !value) return DE_ERR_MISSING_ARGUMENT;
  DE_Tag tag;
  const E_DE_ERROR_CODE looked = attributeNameToTag(attribute, tag);
  if (looked != DE_OK) return looked;
  // Passing a DE_Tag selects the other overload, which creates the key list on first use.
  return setPrivateKey(tag, value);
}

E_DE_ERROR_CODE DE_BasicTextSrBuilder::setPrivateKey(DE_Tag tag, const char* value) {
  if (!part(m_privateKeys)) return DE_ERR_REFUSED;
  return m_privateKeys->addAttribute(tag, value);
}

// Nothing here takes over or deletes root, so a tree obtained from the content builder's build()
// still has to be deleted by the caller.
void DE_BasicTextSrBuilder::setContainerContentItem(const DE_ContainerContentItem& root) {
  if (part(m_srDocumentContent)) m_srDocumentContent->setConceptNameCodeSequence(root);
}

void DE_BasicTextSrBuilder::addVerifyingObserver(const char* name, const char* organization, const char* dateTime) {
  DE_SrDocumentGeneral* general = part(m_srDocumentGeneral);
  if (!general) return;
  const DE_Sequence* present = nullptr;
  const E_DE_ERROR_CODE read = general->getAttributeValue(DE_VerifyingObserverSequence, present);
  // DE_ERR_NOT_FILLED only means that no observer has been added yet, so a new sequence is
  // started; other errors end the call.
  if (read != DE_OK && read != DE_ERR_NOT_FILLED) return;
  if (!name || !organization || !dateTime) return;
  DE_Sequence sequence;
  // The stored sequence is reached through a const pointer, so it is copied, extended and set
  // again as a whole. With one observer present, the second call writes back a sequence of two.
  if (read == DE_OK && present) sequence = *present;
  DE_AttributeList observer;
  observer.addAttribute(DE_VerifyingObserverName, name);
  observer.addAttribute(DE_VerifyingOrganization, organization);
  observer.addAttribute(DE_VerificationDateTime, dateTime);
  // The sequence is stored only if the append worked, so a failure keeps the earlier observers.
  if (sequence.addAttributeList(observer) == DE_OK) general->setVerifyingObserverSequence(sequence);
}

DE_BasicTextSr* DE_BasicTextSrBuilder::build() const {
  DE_BasicTextSr* document = new (std::nothrow) DE_BasicTextSr;
  if (!document) return nullptr;
  const DE_Module* parts[] = {m_patient,           m_generalStudy,      m_generalEquipment, m_sopCommon,
                              m_srDocumentGeneral, m_srDocumentContent, m_srDocumentSeries};
  for (const DE_Module* p : parts)
    if (p) document->setModule(*p);
  if (m_privateKeys) document->setPrivateKeys(*m_privateKeys);
  return document;
}

// Content builder -------------------------------------------------------------------------------------

DE_ContainerContentItemBuilder::DE_ContainerContentItemBuilder() { clear(); }

// Parents are stored as indexes, not pointers, so they stay valid in the copy as long as entries
// keep their positions. That is why an entry without an item is copied as null rather than
// dropped.
DE_ContainerContentItemBuilder::DE_ContainerContentItemBuilder(const DE_ContainerContentItemBuilder& other)
    : m_currentItem(other.m_currentItem), m_currentContainer(other.m_currentContainer) {
  for (const Entry& e : other.m_entries) m_entries.push_back({e.item ? e.item->clone() : nullptr, e.relationship, e.parent});
}

DE_ContainerContentItemBuilder& DE_ContainerContentItemBuilder::operator=(const DE_ContainerContentItemBuilder& other) {
  if (this != &other) {
    DE_ContainerContentItemBuilder copy(other);
    // The former entries move into the local copy, whose destructor deletes their items.
    std::swap(m_entries, copy.m_entries);
    m_currentItem = other.m_currentItem;
    m_currentContainer = other.m_currentContainer;
  }
  return *this;
}

DE_ContainerContentItemBuilder::~DE_ContainerContentItemBuilder() { deleteEntries(); }

void DE_ContainerContentItemBuilder::deleteEntries() {
  for (Entry& e : m_entries) delete e.item;
  m_entries.clear();
}

void DE_ContainerContentItemBuilder::clear() {
  deleteEntries();
  // Entry 0 is the root and names itself as parent. Other code relies on that index:
  // goToPrevContainer stops there, and the child search in build starts after it.
  m_entries.push_back({new (std::nothrow) DE_ContainerContentItem, DE_RELATIONSHIP_CONTAINS, 0});
  m_currentItem = 0;
  m_currentContainer = 0;
}

E_DE_ERROR_CODE DE_ContainerContentItemBuilder::addContentItem(E_DE_RELATIONSHIP_TYPE relationship,
                                                               E_DE_CONTENT_ITEM_TYPE type) {
  DE_ContentItem* item = nullptr;
  if (type == DE_CONTENT_TEXT) item = new (std::nothrow) DE_TextContentItem;
  else if (type == DE_CONTENT_CONTAINER) item = new (std::nothrow) DE_ContainerContentItem;
  else if (type == DE_CONTENT_IMAGE) return DE_ERR_NOT_FOUND;
  else return DE_ERR_MISSING_ARGUMENT;
  if (!item) return DE_ERR_REFUSED;
  // The entry records the container that was current before the call. From the root, adding a
  // container gives entry 1 with parent 0, and a text added next gives entry 2 with parent 1.
  m_entries.push_back({item, relationship, m_currentContainer});
  m_currentItem = static_cast<unsigned int>(m_entries.size() - 1);
  // A new container becomes the place for the items that follow, until goToPrevContainer or
  // goToRootContainer is called; a text leaves the container as it is.
  if (type == DE_CONTENT_CONTAINER) m_currentContainer = m_currentItem;
  return DE_OK;
}

E_DE_ERROR_CODE DE_ContainerContentItemBuilder::setCurrentContentAttribute(const char* attribute, const char* value) {
  if (m_currentItem >= m_entries.size() || !m_entries[m_currentItem].item) return DE_ERR_REFUSED;
  if (!attribute) return DE_ERR_MISSING_ARGUMENT;
  DE_Tag tag;
  const E_DE_ERROR_CODE looked = attributeNameToTag(attribute, tag);
  if (looked != DE_OK) return looked;
  return m_entries[m_currentItem].item->setAttributeValue(tag, value);
}

E_DE_ERROR_CODE DE_ContainerContentItemBuilder::goToPrevContainer() {
  if (m_currentContainer == 0) return DE_ERR_OUT_OF_RANGE;
  m_currentContainer = m_entries[m_currentContainer].parent;
  // The cursor moves to the container itself, so the next setCurrentContentAttribute call changes
  // the container and not the item added last.
  m_currentItem = m_currentContainer;
  return DE_OK;
}

void DE_ContainerContentItemBuilder::goToRootContainer() {
  m_currentContainer = 0;
  m_currentItem = 0;
}

// Works on a clone, so the entries stay unchanged and build() can be called repeatedly. For a
// container, the overload below adds the children, and the two call each other down the tree.
DE_ContentItem* DE_ContainerContentItemBuilder::build(unsigned int index) const {
  if (index >= m_entries.size() || !m_entries[index].item) return nullptr;
  DE_ContentItem* built = m_entries[index].item->clone();
  if (built && built->getType() == DE_CONTENT_CONTAINER) build(static_cast<DE_ContainerContentItem*>(built), index);
  return built;
}

void DE_ContainerContentItemBuilder::build(DE_ContainerContentItem* container, unsigned int index) const {
  // Starts at 1 because the root is its own parent: from 0 it would be taken as its own child and
  // the recursion would not end. Later entries have parents with smaller indexes, so each level
  // down moves forward in the list.
  for (unsigned int i = 1; i < m_entries.size(); ++i) {
    if (m_entries[i].parent != index) continue;
    DE_ContentItem* child = build(i);
    if (!child) return;
    container->addContentItem(*child, m_entries[i].relationship);
    // The child is a temporary owned here, so the container must have taken its own copy by this
    // point.
    delete child;
  }
}

DE_ContainerContentItem* DE_ContainerContentItemBuilder::build() const {
  DE_ContentItem* root = build(0);
  // Checks the type before the downcast below; a null root skips the check and is returned as
  // null.
  if (root && root->getType() != DE_CONTENT_CONTAINER) {
    delete root;
    return nullptr;
  }
  return static_cast<DE_ContainerContentItem*>(root);
}
