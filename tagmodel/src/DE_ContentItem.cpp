/*
 * Models the tree of content items in a DICOM structured report, where a node is both an attribute
 * set and the owner of its children. The base class handles ownership, deep copying, lookup among
 * direct children and the coded concept name; the text, image, container, number and coordinate
 * classes add their own attributes. Constructors register tags with a type, then setters fill them
 * through setAttributeValue and getters read them back, with text getters turning a failed read
 * into null. Children are raw pointers held in m_children, so code that changes that list must
 * keep exactly one owner for each pointer.
 */
#include <tagmodel/DE_ContentItem.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

DE_ContentItem::DE_ContentItem() {
  addAttribute(DE_ConceptNameCodeSequence, DE_TYPE_SEQUENCE);
  addAttribute(DE_ConceptCodeSequence, DE_TYPE_SEQUENCE);
  addAttribute(DE_ReferencedContentItemIdentifier, DE_TYPE_STRING);
}

// Copies the whole subtree: clone() runs the copy constructor of the child's class, which comes
// back here for the grandchildren.
DE_ContentItem::DE_ContentItem(const DE_ContentItem& other) : DE_AttributeSet(other) {
  for (const auto& [child, relationship] : other.m_children) {
    DE_ContentItem* copy = child->clone();
    // clone() allocates with std::nothrow, so a null result means the child object could not be
    // allocated. That child is left out, and the copy can then have fewer children than the
    // source.
    if (copy) m_children.emplace_back(copy, relationship);
  }
}

DE_ContentItem::~DE_ContentItem() { deleteChildren(); }

// Deleting a child runs its destructor, which calls this again one level down, so the whole
// subtree goes. Pointers handed out earlier by the lookup methods dangle afterwards.
void DE_ContentItem::deleteChildren() {
  for (auto& child : m_children) delete child.first;
  m_children.clear();
}

DE_ContentItem& DE_ContentItem::operator=(const DE_ContentItem& other) {
  if (this == &other) return *this;
  // The clones are collected in a local list before this object changes. The source may be a
  // descendant of this item, and deleting the old children first would destroy it before it had
  // been read.
  std::vector<std::pair<DE_ContentItem*, E_DE_RELATIONSHIP_TYPE>> copies;
  for (const auto& [child, relationship] : other.m_children) {
    DE_ContentItem* copy = child->clone();
    if (copy) copies.emplace_back(copy, relationship);
  }
  DE_AttributeSet::operator=(other);
  // Must come after the last use of other and before the move below, because replacing a vector of
  // raw pointers does not delete what they point to.
  deleteChildren();
  m_children = std::move(copies);
  return *this;
}

// Stores a clone, so the caller keeps ownership of item and later changes to it do not reach the
// tree. Adding an item to itself inserts a snapshot taken before the insertion, so no cycle
// arises.
void DE_ContentItem::addContentItem(const DE_ContentItem& item, E_DE_RELATIONSHIP_TYPE relationship) {
  DE_ContentItem* copy = item.clone();
  if (copy) m_children.emplace_back(copy, relationship);
}

// Indexes run from 0 in insertion order. The returned pointer still belongs to this item and must
// not be deleted by the caller. When the index is too large, item becomes null but relationship
// keeps its previous value.
E_DE_ERROR_CODE DE_ContentItem::getContentItemByIndex(unsigned int index, const DE_ContentItem*& item,
                                                      E_DE_RELATIONSHIP_TYPE& relationship) const {
  if (index >= m_children.size()) {
    item = nullptr;
    return DE_ERR_OUT_OF_RANGE;
  }
  item = m_children[index].first;
  relationship = m_children[index].second;
  return DE_OK;
}

E_DE_ERROR_CODE DE_ContentItem::getContentItemByIndex(unsigned int index, const DE_ContentItem*& item) const {
  E_DE_RELATIONSHIP_TYPE ignored;
  return getContentItemByIndex(index, item, ignored);
}

// Searches direct children only and returns the first match. Just the code value is compared, not
// the coding scheme, so equal codes from two schemes are not told apart. On a miss or a null code
// both outputs stay as they were, so check the return value before using item.
E_DE_ERROR_CODE DE_ContentItem::getContentItemByCodeValue(const char* code, const DE_ContentItem*& item,
                                                          E_DE_RELATIONSHIP_TYPE& relationship) const {
  if (code) {
    for (const auto& [child, rel] : m_children) {
      const char* value = child->getCodeValue();
      if (value && std::strcmp(value, code) == 0) {
        item = child;
        relationship = rel;
        return DE_OK;
      }
    }
  }
  return DE_ERR_OUT_OF_RANGE;
}

const char* DE_ContentItem::textOf(DE_Tag tag) const {
  const char* text = nullptr;
  return getAttributeValue(tag, text) == DE_OK ? text : nullptr;
}

// Reads from the first item of the sequence only. An unreadable sequence, one with no items and an
// absent attribute all give null, so a caller cannot tell these cases apart.
const char* DE_ContentItem::getSubAttribute(E_DE_ATTRIBUTE_NAME sequence, E_DE_ATTRIBUTE_NAME attribute) const {
  const DE_Sequence* seq = nullptr;
  if (getAttributeValue(sequence, seq) != DE_OK || !seq) return nullptr;
  const DE_AttributeList* first = nullptr;
  if (seq->getAttributeListByIndex(0, first) != DE_OK) return nullptr;
  const char* text = nullptr;
  return first->getAttributeValue(attribute, text) == DE_OK ? text : nullptr;
}

// Changes one attribute in the first item by copying that item, editing the copy and storing a new
// sequence that holds just the copy. Other attributes of the first item survive; any further items
// in the old sequence do not.
E_DE_ERROR_CODE DE_ContentItem::setSubAttribute(E_DE_ATTRIBUTE_NAME sequence, E_DE_ATTRIBUTE_NAME attribute,
                                                const char* text) {
  const DE_Sequence* seq = nullptr;
  const E_DE_ERROR_CODE read = getAttributeValue(sequence, seq);
  DE_AttributeList item;
  // Remembers an error from editing the item while the sequence is still written. An error from
  // that final write takes precedence in the return value.
  E_DE_ERROR_CODE failed = DE_OK;
  if (read == DE_OK) {
    const DE_AttributeList* first = nullptr;
    // A sequence without items leaves item blank, so the attribute is then added to an empty list.
    if (seq && seq->getAttributeListByIndex(0, first) == DE_OK) item = *first;
    DE_Attribute value(attribute, DE_TYPE_STRING);
    // Starts from the existing attribute when it is a string, otherwise from a new string
    // attribute.
    if (item.cloneAttribute(attribute, value) != DE_OK || value.getType() != DE_TYPE_STRING)
      value = DE_Attribute(attribute, DE_TYPE_STRING);
    const E_DE_ERROR_CODE set = value.setValue(text);
    if (set != DE_OK) failed = set;
    const E_DE_ERROR_CODE added = item.addAttribute(value);
    if (added != DE_OK) failed = added;
  } else if (read == DE_ERR_NOT_FILLED) {
    const E_DE_ERROR_CODE added = item.addAttribute(attribute, text);
    if (added != DE_OK) failed = added;
  } else {
    return read;
  }
  DE_Sequence fresh;
  fresh.addAttributeList(item);
  const E_DE_ERROR_CODE stored = setAttributeValue(sequence, fresh);
  return stored != DE_OK ? stored : failed;
}

const char* DE_ContentItem::getCodeValue() const { return getSubAttribute(DE_ConceptNameCodeSequence, DE_CodeValue); }
const char* DE_ContentItem::getCodingSchemeDesignator() const {
  return getSubAttribute(DE_ConceptNameCodeSequence, DE_CodingSchemeDesignator);
}
const char* DE_ContentItem::getCodingSchemeVersion() const {
  return getSubAttribute(DE_ConceptNameCodeSequence, DE_CodingSchemeVersion);
}
const char* DE_ContentItem::getCodeMeaning() const { return getSubAttribute(DE_ConceptNameCodeSequence, DE_CodeMeaning); }
// The four concept name setters share one sequence item and can be called in any order: a code
// value set first is still there after the code meaning is set. They drop the error code from
// setSubAttribute.
void DE_ContentItem::setCodeValue(const char* text) { setSubAttribute(DE_ConceptNameCodeSequence, DE_CodeValue, text); }
void DE_ContentItem::setCodingSchemeDesignator(const char* text) {
  setSubAttribute(DE_ConceptNameCodeSequence, DE_CodingSchemeDesignator, text);
}
void DE_ContentItem::setCodingSchemeVersion(const char* text) {
  setSubAttribute(DE_ConceptNameCodeSequence, DE_CodingSchemeVersion, text);
}
void DE_ContentItem::setCodeMeaning(const char* text) { setSubAttribute(DE_ConceptNameCodeSequence, DE_CodeMeaning, text); }

const DE_Sequence* DE_ContentItem::getConceptNameCodeSequence() const {
  const DE_Sequence* seq = nullptr;
  return getAttributeValue(DE_ConceptNameCodeSequence, seq) == DE_OK ? seq : nullptr;
}
const DE_Sequence* DE_ContentItem::getConceptCodeSequence() const {
  const DE_Sequence* seq = nullptr;
  return getAttributeValue(DE_ConceptCodeSequence, seq) == DE_OK ? seq : nullptr;
}
void DE_ContentItem::setConceptNameCodeSequence(const DE_Sequence& sequence) {
  setAttributeValue(DE_ConceptNameCodeSequence, sequence);
}
void DE_ContentItem::setConceptCodeSequence(const DE_Sequence& sequence) {
  setAttributeValue(DE_ConceptCodeSequence, sequence);
}
const char* DE_ContentItem::getReferencedContentItemIdentifier() const {
  return textOf(DE_ReferencedContentItemIdentifier);
}
void DE_ContentItem::setReferencedContentItemIdentifier(const char* text) {
  setAttributeValue(DE_ReferencedContentItemIdentifier, text);
}

// Item classes -------------------------------------------------------------------------------------

#define DE_CONTENT_ITEM_BASICS(Class, Type)                                       \
  Class::Class(const Class& other) = default;                                     \
  Class& Class::operator=(const Class& other) {                                   \
    DE_ContentItem::operator=(other);                                             \
    return *this;                                                                 \
  }                                                                               \
  Class::~Class() = default;                                                      \
  E_DE_CONTENT_ITEM_TYPE Class::getType() const { return Type; }                  \
  DE_ContentItem* Class::clone() const { return new (std::nothrow) Class(*this); }

// Assignment in these classes forwards only to DE_ContentItem, so a data member added to one of
// them would also need copying in its operator=. clone() must build the concrete class, since tree
// copies rely on it to keep each child's type.
DE_CONTENT_ITEM_BASICS(DE_TextContentItem, DE_CONTENT_TEXT)
DE_CONTENT_ITEM_BASICS(DE_ImageContentItem, DE_CONTENT_IMAGE)
DE_CONTENT_ITEM_BASICS(DE_ContainerContentItem, DE_CONTENT_CONTAINER)
DE_CONTENT_ITEM_BASICS(DE_NumContentItem, DE_CONTENT_NUM)
DE_CONTENT_ITEM_BASICS(DE_ScoordContentItem, DE_CONTENT_SCOORD)

DE_TextContentItem::DE_TextContentItem() { addAttribute(DE_TextValue, DE_TYPE_STRING); }
void DE_TextContentItem::setText(const char* text) { setAttributeValue(DE_TextValue, text); }
const char* DE_TextContentItem::getText() const { return textOf(DE_TextValue); }

DE_ImageContentItem::DE_ImageContentItem() {
  addAttribute(DE_ReferencedSopClassUid, DE_TYPE_STRING);
  addAttribute(DE_ReferencedSopInstanceUid, DE_TYPE_STRING);
}
void DE_ImageContentItem::setReferencedSOPClassUID(const char* text) { setAttributeValue(DE_ReferencedSopClassUid, text); }
void DE_ImageContentItem::setReferencedSOPInstanceUID(const char* text) {
  setAttributeValue(DE_ReferencedSopInstanceUid, text);
}

DE_ContainerContentItem::DE_ContainerContentItem() = default;

DE_NumContentItem::DE_NumContentItem() {
  addAttribute(DE_NumericValue, DE_TYPE_STRING);
  addAttribute(DE_MeasurementUnitsCodeSequence, DE_TYPE_STRING);
}
void DE_NumContentItem::setNumericValue(short value) {
  setAttributeValue(DE_NumericValue, std::to_string(value).c_str());
}
// Parses by hand: leading spaces and one sign are skipped, then digits are read up to the first
// other character, so "12.7" gives 12. Missing text or text without digits gives 0.
short DE_NumContentItem::getNumericValue() const {
  const char* text = textOf(DE_NumericValue);
  if (!text) return 0;
  while (*text == ' ') ++text;
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  unsigned int value = 0;
  // The mask keeps the low 16 bits at each step, so long input wraps and cannot overflow the
  // unsigned value: "70000" becomes 70000 - 65536 = 4464.
  for (; *text >= '0' && *text <= '9'; ++text) value = (value * 10u + static_cast<unsigned>(*text - '0')) & 0xFFFFu;
  // Forms the 16-bit two's complement: for "-5", 65536 - 5 = 65531, which reads as -5 once cast to
  // short.
  if (negative) value = (0x10000u - value) & 0xFFFFu;
  return static_cast<short>(static_cast<uint16_t>(value));
}
void DE_NumContentItem::setMeasurementUnitsCode(const char* text) {
  setAttributeValue(DE_MeasurementUnitsCodeSequence, text);
}
const char* DE_NumContentItem::getMeasurementUnitsCode() const { return textOf(DE_MeasurementUnitsCodeSequence); }

DE_ScoordContentItem::DE_ScoordContentItem() {
  addAttribute(DE_GraphicData, DE_TYPE_STRING);
  addAttribute(DE_GraphicType, DE_TYPE_STRING);
  setAttributeValue(DE_GraphicType, "POINT");
}

// Appends one number to the backslash-separated list, so adding 1 and then 2.5 to an empty item
// gives "1\2.5000". Whole numbers are written without decimals, others with four.
void DE_ScoordContentItem::addValue(float value) {
  char buf[512];
  std::to_chars_result r;
  const double v = value;
  // The bound lies just below the largest long long, because casting a larger or non-finite value
  // would be undefined.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2e18)
    r = std::to_chars(buf, buf + sizeof buf - 1, static_cast<long long>(v));
  else
    r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, 4);
  if (r.ec != std::errc()) return;
  *r.ptr = '\0';
  const char* old = textOf(DE_GraphicData);
  const std::string text = old ? std::string(old) + "\\" + buf : std::string(buf);
  setAttributeValue(DE_GraphicData, text.c_str());
}

void DE_ScoordContentItem::setValue(const char* data) { setAttributeValue(DE_GraphicData, data); }

// Finds the index-th part by stepping over backslashes: in "1\2.5\3", index 1 gives 2.5. An empty
// part between separators yields 0 with DE_OK, while an entirely empty value has no index 0 and is
// out of range.
E_DE_ERROR_CODE DE_ScoordContentItem::getValueByIndex(unsigned int index, double* value) const {
  if (!value) return DE_ERR_MISSING_ARGUMENT;
  const char* text = nullptr;
  const E_DE_ERROR_CODE read = getAttributeValue(DE_GraphicData, text);
  if (read != DE_OK) return read;
  const char* part = text;
  for (unsigned int i = 0; i < index; ++i) {
    part = std::strchr(part, '\\');
    if (!part) return DE_ERR_OUT_OF_RANGE;
    ++part;
  }
  const char* end = std::strchr(part, '\\');
  if (!end) end = part + std::strlen(part);
  if (end == part && *text == '\0') return DE_ERR_OUT_OF_RANGE;
  while (part < end && *part == ' ') ++part;
  // std::from_chars does not accept a leading plus sign, so it is skipped here.
  if (part < end && *part == '+') ++part;
  double parsed = 0;
  std::from_chars(part, end, parsed);
  *value = parsed;
  return DE_OK;
}

const char* DE_ScoordContentItem::graphicalTypeToString(E_DE_GRAPHICAL_TYPE type) {
  // The order must match the enum's numeric values, since the type is used as the index.
  // stringToGraphicalType searches through this same table, which keeps both directions
  // consistent.
  static const char* const texts[] = {"POINT", "POLYLINE", "INTERPOLATED", "CIRCLE", "ELLIPSE"};
  const int i = static_cast<int>(type);
  return i >= 0 && i <= 4 ? texts[i] : "POINT";
}

// The comparison is exact and case-sensitive; null or unknown text falls back to DE_GRAPHIC_POINT.
E_DE_GRAPHICAL_TYPE DE_ScoordContentItem::stringToGraphicalType(const char* text) {
  for (int i = 0; i <= 4; ++i)
    if (text && std::strcmp(text, graphicalTypeToString(static_cast<E_DE_GRAPHICAL_TYPE>(i))) == 0)
      return static_cast<E_DE_GRAPHICAL_TYPE>(i);
  return DE_GRAPHIC_POINT;
}

void DE_ScoordContentItem::setGraphicalType(E_DE_GRAPHICAL_TYPE type) {
  setAttributeValue(DE_GraphicType, graphicalTypeToString(type));
}

E_DE_GRAPHICAL_TYPE DE_ScoordContentItem::getGraphicalType() {
  const char* text = textOf(DE_GraphicType);
  return text ? stringToGraphicalType(text) : DE_GRAPHIC_POINT;
}
