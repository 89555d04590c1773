/*
 * Keeps attributes in insertion order and finds them by tag with a linear search. The set owns
 * heap copies of what is added, so callers keep their own objects. Typed getters and setters look
 * up the tag, check the kind and then delegate to the attribute, whose error code is passed
 * through. A plain set refuses a tag it already has, while DE_AttributeList replaces the old
 * attribute and moves it to the end. Sequences hold such lists by value, which is how nested data
 * is built. Helpers turn numbers, dates and times into the text that is stored.
 */
#include <tagmodel/DE_AttributeSet.h>

#include <cctype>
#include <locale>
#include <new>
#include <sstream>

#include <tagmodel/DE_ContentItem.h>

DE_AttributeSet::~DE_AttributeSet() { erase(); }

DE_AttributeSet::DE_AttributeSet(const DE_AttributeSet& other) {
  // The source already has distinct tags, so the copies are appended without a duplicate search.
  for (const DE_Attribute* a : other.m_attributes) appendCopy(*a);
}

DE_AttributeSet& DE_AttributeSet::operator=(const DE_AttributeSet& other) {
  if (this == &other) return *this;
  // Copies are taken before the own attributes go: the source may be held inside them.
  std::vector<DE_Attribute> copies;
  // Reserving first spares repeated deep copies while the vector grows, since DE_Attribute
  // declares copy operations and therefore has no implicit move.
  copies.reserve(other.m_attributes.size());
  for (const DE_Attribute* a : other.m_attributes) copies.push_back(*a);
  erase();
  for (const DE_Attribute& a : copies) addAttribute(a);
  return *this;
}

// Deletes the attributes themselves, whereas clear() only empties their values and keeps tags,
// kinds and order.
void DE_AttributeSet::erase() {
  for (DE_Attribute* a : m_attributes) delete a;
  m_attributes.clear();
}

// Appends without looking for the tag, so callers must make sure it is not present yet; otherwise
// lookups would find only the first of the two.
E_DE_ERROR_CODE DE_AttributeSet::appendCopy(const DE_Attribute& attribute) {
  DE_Attribute* copy = new (std::nothrow) DE_Attribute(attribute);
  if (!copy) return DE_ERR_REFUSED;
  try {
    m_attributes.push_back(copy);
  } catch (const std::bad_alloc&) {
    // The vector did not take the pointer, so the copy is released here and the failure becomes an
    // error code.
    delete copy;
    return DE_ERR_REFUSED;
  }
  return DE_OK;
}

DE_Attribute* DE_AttributeSet::findAttribute(DE_Tag tag) {
  for (DE_Attribute* a : m_attributes)
    if (a->getTag() == tag) return a;
  return nullptr;
}

const DE_Attribute* DE_AttributeSet::findAttribute(DE_Tag tag) const {
  for (const DE_Attribute* a : m_attributes)
    if (a->getTag() == tag) return a;
  return nullptr;
}

DE_Tag DE_AttributeSet::getAttributeTagByIndex(unsigned int index) const {
  // An index past the end gives a default tag and no error, so loops should be bounded by the
  // number of attributes.
  if (index >= m_attributes.size()) return DE_Tag();
  return m_attributes[index]->getTag();
}

E_DE_ERROR_CODE DE_AttributeSet::getAttributeType(DE_Tag tag, E_DE_ATTRIBUTE_TYPE* type) const {
  if (!type) return DE_ERR_MISSING_ARGUMENT;
  const DE_Attribute* a = findAttribute(tag);
  if (!a) return DE_ERR_NOT_FOUND;
  *type = a->getType();
  return DE_OK;
}

namespace {

// Applies the same rule as DE_Attribute::valueAs(): equal kinds fit, and a request for a data
// stream also accepts an encapsulated pixel stream.
bool KindFits(const DE_Attribute& a, E_DE_ATTRIBUTE_TYPE wanted) {
  const E_DE_ATTRIBUTE_TYPE have = a.getType();
  return have == wanted || (wanted == DE_TYPE_DATA_STREAM && have == DE_TYPE_PIXEL_STREAM_ENCAPSULATED);
}

}  // namespace

E_DE_ERROR_CODE DE_AttributeSet::getAttributeValue(DE_Tag tag, const char*& text) const {
  // Set before the lookup, so an unknown tag or wrong kind also leaves the caller with null.
  text = nullptr;
  const DE_Attribute* a = findAttribute(tag);
  if (!a) return DE_ERR_NOT_FOUND;
  if (!KindFits(*a, DE_TYPE_STRING)) return DE_ERR_TYPE_MISMATCH;
  return a->getValue(text);
}

E_DE_ERROR_CODE DE_AttributeSet::getAttributeValue(DE_Tag tag, unsigned short& value) const {
  value = 0;
  const DE_Attribute* a = findAttribute(tag);
  if (!a) return DE_ERR_NOT_FOUND;
  if (!KindFits(*a, DE_TYPE_USHORT)) return DE_ERR_TYPE_MISMATCH;
  return a->getValue(value);
}

// On failure the caller's pointer keeps its former value, so the return code has to be tested
// before it is used.
E_DE_ERROR_CODE DE_AttributeSet::getAttributeValue(DE_Tag tag, const DE_ContainerContentItem*& item) const {
  const DE_Attribute* a = findAttribute(tag);
  if (!a) return DE_ERR_NOT_FOUND;
  if (!KindFits(*a, DE_TYPE_CONTENT_ITEM)) return DE_ERR_TYPE_MISMATCH;
  return a->getValue(item);
}

E_DE_ERROR_CODE DE_AttributeSet::getAttributeValue(DE_Tag tag, const DE_Sequence*& sequence) const {
  const DE_Attribute* a = findAttribute(tag);
  if (!a) return DE_ERR_NOT_FOUND;
  if (!KindFits(*a, DE_TYPE_SEQUENCE)) return DE_ERR_TYPE_MISMATCH;
  return a->getValue(sequence);
}

// Passes on the two-step protocol of the attribute: a null buffer asks for the length, and a
// second call with enough room copies the bytes.
E_DE_ERROR_CODE DE_AttributeSet::getAttributeValue(DE_Tag tag, void*& buffer, unsigned int& size) const {
  const DE_Attribute* a = findAttribute(tag);
  if (!a) return DE_ERR_NOT_FOUND;
  if (!KindFits(*a, DE_TYPE_DATA_STREAM)) return DE_ERR_TYPE_MISMATCH;
  return a->getValue(buffer, size);
}

// Setters never add an attribute: a tag that was not declared gives DE_ERR_NOT_FOUND, and the
// value is dropped.
E_DE_ERROR_CODE DE_AttributeSet::setAttributeValue(DE_Tag tag, const char* text) {
  DE_Attribute* a = findAttribute(tag);
  if (!a) return DE_ERR_NOT_FOUND;
  if (!KindFits(*a, DE_TYPE_STRING)) return DE_ERR_TYPE_MISMATCH;
  return a->setValue(text);
}

E_DE_ERROR_CODE DE_AttributeSet::setAttributeValue(DE_Tag tag, unsigned short value) {
  DE_Attribute* a = findAttribute(tag);
  if (!a) return DE_ERR_NOT_FOUND;
  if (!KindFits(*a, DE_TYPE_USHORT)) return DE_ERR_TYPE_MISMATCH;
  return a->setValue(value);
}

E_DE_ERROR_CODE DE_AttributeSet::setAttributeValue(DE_Tag tag, const void* data, int size) {
  DE_Attribute* a = findAttribute(tag);
  if (!a) return DE_ERR_NOT_FOUND;
  if (!KindFits(*a, DE_TYPE_DATA_STREAM)) return DE_ERR_TYPE_MISMATCH;
  return a->setValue(data, size);
}

E_DE_ERROR_CODE DE_AttributeSet::setAttributeValue(DE_Tag tag, const DE_ContainerContentItem& item) {
  DE_Attribute* a = findAttribute(tag);
  if (!a) return DE_ERR_NOT_FOUND;
  if (!KindFits(*a, DE_TYPE_CONTENT_ITEM)) return DE_ERR_TYPE_MISMATCH;
  return a->setValue(item);
}

E_DE_ERROR_CODE DE_AttributeSet::setAttributeValue(DE_Tag tag, const DE_Sequence& sequence) {
  DE_Attribute* a = findAttribute(tag);
  if (!a) return DE_ERR_NOT_FOUND;
  if (!KindFits(*a, DE_TYPE_SEQUENCE)) return DE_ERR_TYPE_MISMATCH;
  return a->setValue(sequence);
}

E_DE_ERROR_CODE DE_AttributeSet::cloneAttribute(const DE_Tag& tag, DE_Attribute& target) const {
  const DE_Attribute* a = findAttribute(tag);
  if (!a) return DE_ERR_NOT_FOUND;
  // The assignment is a deep copy that also overwrites the target's own tag and kind; when the tag
  // is not found the target stays as it was.
  target = *a;
  return DE_OK;
}

void DE_AttributeSet::clear() {
  for (DE_Attribute* a : m_attributes) a->clear();
}

E_DE_ERROR_CODE DE_AttributeSet::addAttribute(const DE_Attribute& attribute) {
  // A duplicate is refused and the existing value kept.
  if (findAttribute(attribute.getTag())) return DE_ERR_REFUSED;
  return appendCopy(attribute);
}

E_DE_ERROR_CODE DE_AttributeSet::addAttribute(DE_Tag tag, E_DE_ATTRIBUTE_TYPE type) {
  if (findAttribute(tag)) return DE_ERR_REFUSED;
  return appendCopy(DE_Attribute(tag, type));
}

E_DE_ERROR_CODE DE_AttributeSet::removeAttribute(DE_Tag tag) {
  for (auto it = m_attributes.begin(); it != m_attributes.end(); ++it) {
    if ((*it)->getTag() == tag) {
      delete *it;
      // Erasing invalidates the iterator, so the loop must end here; one removal is enough because
      // tags are distinct.
      m_attributes.erase(it);
      return DE_OK;
    }
  }
  return DE_ERR_NOT_FOUND;
}

namespace {

// Decimal integer in the manner of atoi: leading blanks, an optional sign, the digits up
// to the first other character; no digits give 0. Kept modulo 65536 by the caller.
unsigned long long AtoiModulo(const std::string& text) {
  // Masking after each digit gives the same result as reducing the full number at the end and
  // cannot overflow, however long the text. "70000" passes through 7000 and ends as 70000 - 65536
  // = 4464.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // Steps over one sign of either kind; a second sign is no digit, so "+-5" gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = (value * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFFFFu;
  // Negative numbers wrap as in a conversion to unsigned short: "-1" gives 65535. The outer mask
  // is for "-0", where 65536 has to become 0.
  return negative ? (0x10000u - value) & 0xFFFFu : value;
}

}  // namespace

// Adds the attribute when missing, then fills it from text. If the tag exists with another kind,
// the string and number branches return DE_ERR_TYPE_MISMATCH; for the remaining kinds the text is
// ignored and the attribute is left as it is.
E_DE_ERROR_CODE DE_AttributeSet::addAttribute(DE_Tag tag, E_DE_ATTRIBUTE_TYPE type, std::string text) {
  if (!findAttribute(tag)) {
    // The qualified name keeps the call on this class's own version, whatever a derived class
    // declares.
    const E_DE_ERROR_CODE added = DE_AttributeSet::addAttribute(tag, type);
    if (added != DE_OK) return added;
  }
  if (type == DE_TYPE_STRING) return setAttributeValue(tag, text.c_str());
  if (type == DE_TYPE_USHORT) return setAttributeValue(tag, static_cast<unsigned short>(AtoiModulo(text)));
  return DE_OK;
}

// Text forms -------------------------------------------------------------------------------

namespace {

// Two digits, zero-padded below 10; larger values written in full.
std::string TwoDigits(unsigned int value) {
  std::string s = std::to_string(value);
  return value < 10 ? "0" + s : s;
}

template <class T>
std::string GeneralNotation(T value) {
  // A standard stream's default float output (6 significant digits), in the C locale
  // whatever the process locale.
  std::ostringstream out;
  out.imbue(std::locale::classic());
  // Examples: 0.5 gives "0.5", 1234567 gives "1.23457e+06" and 0.00001 gives "1e-05", so digits
  // beyond the sixth are lost and an exponent can appear.
  out << value;
  return out.str();
}

}  // namespace

std::string DE_AttributeSet::intToString(long value) { return std::to_string(value); }
std::string DE_AttributeSet::floatToString(float value) { return GeneralNotation(value); }
std::string DE_AttributeSet::doubleToString(double value) { return GeneralNotation(value); }

// 2024, 3, 7 gives "20240307". The parts are not checked against the calendar, and the year is not
// padded.
std::string DE_AttributeSet::dateToString(unsigned int year, unsigned int month, unsigned int day) {
  return std::to_string(year) + TwoDigits(month) + TwoDigits(day);
}

std::string DE_AttributeSet::timeToString(unsigned int hour, unsigned int minute) {
  // Seconds are always written as zero: 9 and 5 give "090500".
  return TwoDigits(hour) + TwoDigits(minute) + "00";
}

std::string DE_AttributeSet::dateTimeToString(unsigned int year, unsigned int month, unsigned int day,
                                              unsigned int hour, unsigned int minute) {
  return dateToString(year, month, day) + "-" + timeToString(hour, minute);
}

// Attribute list -------------------------------------------------------------------------------

DE_AttributeList::~DE_AttributeList() = default;

E_DE_ERROR_CODE DE_AttributeList::addAttribute(const DE_Attribute& attribute) {
  // The copy comes first: the attribute may be the one about to be removed.
  const DE_Attribute copy(attribute);
  // A result of not found is fine here. Replacing moves the attribute: adding B again to A, B, C
  // gives A, C, B.
  removeAttribute(copy.getTag());
  return appendCopy(copy);
}

E_DE_ERROR_CODE DE_AttributeList::addAttribute(DE_Tag tag, const char* text) {
  // The value is set on a separate attribute first, so a refused value leaves the list unchanged.
  // Null or empty text is not refused: it adds an unfilled attribute, and replaces a filled one of
  // the same tag.
  DE_Attribute a(tag, DE_TYPE_STRING);
  const E_DE_ERROR_CODE set = a.setValue(text);
  if (set != DE_OK) return set;
  return addAttribute(a);
}

E_DE_ERROR_CODE DE_AttributeList::addAttribute(DE_Tag tag, const DE_ContainerContentItem& item) {
  DE_Attribute a(tag, DE_TYPE_CONTENT_ITEM);
  const E_DE_ERROR_CODE set = a.setValue(item);
  if (set != DE_OK) return set;
  return addAttribute(a);
}

E_DE_ERROR_CODE DE_AttributeList::addAttribute(DE_Tag tag, const DE_Sequence& sequence) {
  DE_Attribute a(tag, DE_TYPE_SEQUENCE);
  const E_DE_ERROR_CODE set = a.setValue(sequence);
  if (set != DE_OK) return set;
  return addAttribute(a);
}

E_DE_ERROR_CODE DE_AttributeList::addAttribute(DE_Tag tag, unsigned int year, unsigned int month,
                                               unsigned int day, unsigned int hour, unsigned int minute) {
  // The date and time are stored as one string attribute, for example "20240307-090500".
  return addAttribute(tag, dateTimeToString(year, month, day, hour, minute).c_str());
}

// Sequence -------------------------------------------------------------------------------------

DE_Sequence::~DE_Sequence() = default;

DE_Sequence& DE_Sequence::operator=(const DE_Sequence& other) {
  if (this != &other) m_items = other.m_items;
  return *this;
}

E_DE_ERROR_CODE DE_Sequence::getAttributeListByIndex(unsigned int index, const DE_AttributeList*& item) const {
  if (index >= m_items.size()) return DE_ERR_OUT_OF_RANGE;
  // Points into the sequence's own storage, so it is valid only until the sequence is changed or
  // destroyed; an index out of range leaves the caller's pointer untouched.
  item = &m_items[index];
  return DE_OK;
}

E_DE_ERROR_CODE DE_Sequence::addAttributeList(const DE_AttributeList& item) {
  const DE_AttributeList copy(item);  // the item may be one of ours
  // Growing the vector may move the items, which invalidates pointers handed out earlier by
  // getAttributeListByIndex().
  m_items.push_back(copy);
  return DE_OK;
}
