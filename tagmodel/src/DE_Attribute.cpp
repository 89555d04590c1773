/*
 * Stores one tagged DICOM value of a kind chosen at construction, in a polymorphic value object
 * that DE_Attribute owns and copies deeply through clone(). Reads and writes enter through
 * DE_Attribute, which checks in turn that a value object exists, that its kind fits and, for
 * reads, that it was filled, and then hands over to the value class. The filled state lives in
 * DE_Attribute and not in the value object, so a setter has to keep the two in step. A value
 * object that could not be allocated is a null pointer, which reads and writes answer with
 * DE_ERR_REFUSED.
 */
#include <tagmodel/DE_Attribute.h>

#include <cstring>
#include <new>

#include <tagmodel/DE_AttributeSet.h>
#include <tagmodel/DE_ContentItem.h>

DE_Tag::~DE_Tag() = default;
DE_AttributeImplementation::~DE_AttributeImplementation() = default;
DE_StringAttribute::~DE_StringAttribute() = default;
DE_UShortAttribute::~DE_UShortAttribute() = default;
DE_PixelStreamEncapsulated::~DE_PixelStreamEncapsulated() = default;

// Each concrete kind supplies its own clone(), because DE_Attribute copies values knowing only the
// base type. If the object itself cannot be allocated the result is null, which callers have to
// expect.
DE_AttributeImplementation* DE_StringAttribute::clone() const { return new (std::nothrow) DE_StringAttribute(*this); }
DE_AttributeImplementation* DE_UShortAttribute::clone() const { return new (std::nothrow) DE_UShortAttribute(*this); }

// Content item -----------------------------------------------------------------------

DE_ContentItemAttribute::DE_ContentItemAttribute(const DE_ContentItemAttribute& other)
    : DE_AttributeImplementation(other) {
  // The held item is a container, so its clone is cast back to one without a check. Without a
  // source item the member keeps its initial value.
  if (other.m_item) m_item = static_cast<DE_ContainerContentItem*>(other.m_item->clone());
}

DE_ContentItemAttribute& DE_ContentItemAttribute::operator=(const DE_ContentItemAttribute& other) {
  if (this != &other) {
    // The tree is cloned before the old one is deleted, since the source may sit somewhere inside
    // the tree held here.
    DE_ContainerContentItem* copy =
        other.m_item ? static_cast<DE_ContainerContentItem*>(other.m_item->clone()) : nullptr;
    delete m_item;
    m_item = copy;
  }
  return *this;
}

DE_ContentItemAttribute::~DE_ContentItemAttribute() { delete m_item; }

DE_AttributeImplementation* DE_ContentItemAttribute::clone() const {
  return new (std::nothrow) DE_ContentItemAttribute(*this);
}

void DE_ContentItemAttribute::clear() {
  delete m_item;
  m_item = nullptr;
}

void DE_ContentItemAttribute::setValue(const DE_ContainerContentItem& item) {
  // The copy is made first: the item may be the one held here.
  DE_ContainerContentItem* copy = static_cast<DE_ContainerContentItem*>(item.clone());
  delete m_item;
  m_item = copy;
}

// Sequence -----------------------------------------------------------------------------

DE_SequenceAttribute::DE_SequenceAttribute(const DE_SequenceAttribute& other)
    : DE_AttributeImplementation(other) {
  // Copying the sequence copies its item lists too, so nested sequences are duplicated all the way
  // down and nothing is shared with the source.
  if (other.m_sequence) m_sequence = new (std::nothrow) DE_Sequence(*other.m_sequence);
}

DE_SequenceAttribute& DE_SequenceAttribute::operator=(const DE_SequenceAttribute& other) {
  if (this != &other) {
    DE_Sequence* copy = other.m_sequence ? new (std::nothrow) DE_Sequence(*other.m_sequence) : nullptr;
    delete m_sequence;
    m_sequence = copy;
  }
  return *this;
}

DE_SequenceAttribute::~DE_SequenceAttribute() { delete m_sequence; }

DE_AttributeImplementation* DE_SequenceAttribute::clone() const {
  return new (std::nothrow) DE_SequenceAttribute(*this);
}

void DE_SequenceAttribute::clear() {
  delete m_sequence;
  m_sequence = nullptr;
}

void DE_SequenceAttribute::setValue(const DE_Sequence& sequence) {
  // The copy precedes the delete because the argument may be the held sequence or one nested in
  // it.
  DE_Sequence* copy = new (std::nothrow) DE_Sequence(sequence);
  delete m_sequence;
  m_sequence = copy;
}

// Data stream ----------------------------------------------------------------------------

DE_DataStreamAttribute::DE_DataStreamAttribute(const DE_DataStreamAttribute& other)
    : DE_AttributeImplementation(other) {
  // Shares the buffer logic of setValue(): a source with bytes gets a buffer of its own here, and
  // a source without data leaves this one empty.
  setValue(other.m_data, other.m_length);
}

DE_DataStreamAttribute& DE_DataStreamAttribute::operator=(const DE_DataStreamAttribute& other) {
  if (this != &other) setValue(other.m_data, other.m_length);
  return *this;
}

DE_DataStreamAttribute::~DE_DataStreamAttribute() { delete[] m_data; }

DE_AttributeImplementation* DE_DataStreamAttribute::clone() const {
  return new (std::nothrow) DE_DataStreamAttribute(*this);
}

// Needed besides the data stream's clone(): with the inherited one, a copied attribute would turn
// into a plain data stream and lose its encapsulated kind.
DE_AttributeImplementation* DE_PixelStreamEncapsulated::clone() const {
  return new (std::nothrow) DE_PixelStreamEncapsulated(*this);
}

void DE_DataStreamAttribute::clear() {
  delete[] m_data;
  m_data = nullptr;
  m_length = 0;
}

// Works in two calls. With a null buffer only the length is reported; with a buffer, size is its
// capacity on entry and is left unchanged. For 10 held bytes the first call sets size to 10, a
// capacity of 8 then gives false with nothing copied, and 12 copies 10 bytes.
bool DE_DataStreamAttribute::getValue(void*& buffer, unsigned int& size) const {
  if (!buffer) {
    size = m_length;
    return true;
  }
  if (size < m_length) return false;
  if (m_length) std::memcpy(buffer, m_data, m_length);
  return true;
}

bool DE_DataStreamAttribute::setValue(const void* data, unsigned int size) {
  // Null data empties the value whatever size says, and counts as success.
  if (!data) {
    clear();
    return true;
  }
  // A buffer is allocated only when the length changes or none is held; data of the same length is
  // written over the present buffer.
  if (size != m_length || !m_data) {
    // A new buffer first: the data may lie in the buffer held here.
    unsigned char* fresh = size ? new (std::nothrow) unsigned char[size] : nullptr;
    if (size && !fresh) {
      // After a failed allocation the old bytes are dropped as well, so the caller never finds the
      // previous data after a refused write.
      clear();
      return false;
    }
    if (size) std::memcpy(fresh, data, size);
    delete[] m_data;
    m_data = fresh;
    m_length = size;
    return true;
  }
  // memmove and not memcpy, because the source may overlap the held buffer; writing the buffer
  // onto itself is skipped.
  if (size && data != m_data) std::memmove(m_data, data, size);
  return true;
}

// Attribute --------------------------------------------------------------------------------

DE_Attribute::DE_Attribute(const DE_Tag& tag, E_DE_ATTRIBUTE_TYPE type) : m_value(instanciate(tag, type)) {}

DE_Attribute::DE_Attribute(const DE_Attribute& other)
    : m_filled(other.m_filled), m_value(other.m_value ? other.m_value->clone() : nullptr) {}

// Replaces the whole value object, so the target takes over the tag and kind of the source along
// with its value and filled state.
DE_Attribute& DE_Attribute::operator=(const DE_Attribute& other) {
  if (this != &other) {
    DE_AttributeImplementation* copy = other.m_value ? other.m_value->clone() : nullptr;
    delete m_value;
    m_value = copy;
    m_filled = other.m_filled;
  }
  return *this;
}

DE_Attribute::~DE_Attribute() { delete m_value; }

DE_AttributeImplementation* DE_Attribute::instanciate(const DE_Tag& tag, E_DE_ATTRIBUTE_TYPE type) const {
  switch (type) {
    case DE_TYPE_STRING: return new (std::nothrow) DE_StringAttribute(tag);
    case DE_TYPE_USHORT: return new (std::nothrow) DE_UShortAttribute(tag);
    case DE_TYPE_CONTENT_ITEM: return new (std::nothrow) DE_ContentItemAttribute(tag);
    case DE_TYPE_SEQUENCE: return new (std::nothrow) DE_SequenceAttribute(tag);
    case DE_TYPE_DATA_STREAM: return new (std::nothrow) DE_DataStreamAttribute(tag);
    case DE_TYPE_PIXEL_STREAM_ENCAPSULATED: return new (std::nothrow) DE_PixelStreamEncapsulated(tag);
  }
  // Reached for a number outside the listed kinds; the attribute then has no value object and
  // refuses reads and writes.
  return nullptr;
}

DE_Tag DE_Attribute::getTag() const { return m_value ? m_value->getTag() : DE_Tag(); }

// Without a value object the kind reads as string, so this result alone does not prove that a
// value can be stored.
E_DE_ATTRIBUTE_TYPE DE_Attribute::getType() const { return m_value ? m_value->getType() : DE_TYPE_STRING; }

// Gives the value object as T, or null when the kind differs. An encapsulated pixel stream also
// passes as a data stream, but not the other way round. It dereferences m_value, so callers test
// that for null first, and T must be the class that belongs to the kind passed in.
template <class T>
T* DE_Attribute::valueAs(E_DE_ATTRIBUTE_TYPE type) const {
  const E_DE_ATTRIBUTE_TYPE have = m_value->getType();
  if (have == type || (type == DE_TYPE_DATA_STREAM && have == DE_TYPE_PIXEL_STREAM_ENCAPSULATED))
    return static_cast<T*>(m_value);
  return nullptr;
}

E_DE_ERROR_CODE DE_Attribute::getValue(const char*& text) const {
  // Cleared before the checks, so the caller gets null on each failure. The content item and
  // sequence overloads leave their output untouched instead.
  text = nullptr;
  if (!m_value) return DE_ERR_REFUSED;
  const auto* v = valueAs<DE_StringAttribute>(DE_TYPE_STRING);
  if (!v) return DE_ERR_TYPE_MISMATCH;
  if (!m_filled) return DE_ERR_NOT_FILLED;
  text = v->getValue();
  return DE_OK;
}

E_DE_ERROR_CODE DE_Attribute::getValue(unsigned short& value) const {
  value = 0;
  if (!m_value) return DE_ERR_REFUSED;
  const auto* v = valueAs<DE_UShortAttribute>(DE_TYPE_USHORT);
  if (!v) return DE_ERR_TYPE_MISMATCH;
  if (!m_filled) return DE_ERR_NOT_FILLED;
  value = v->getValue();
  return DE_OK;
}

E_DE_ERROR_CODE DE_Attribute::getValue(const DE_ContainerContentItem*& item) const {
  if (!m_value) return DE_ERR_REFUSED;
  const auto* v = valueAs<DE_ContentItemAttribute>(DE_TYPE_CONTENT_ITEM);
  if (!v) return DE_ERR_TYPE_MISMATCH;
  if (!m_filled) return DE_ERR_NOT_FILLED;
  item = v->getValue();
  return DE_OK;
}

E_DE_ERROR_CODE DE_Attribute::getValue(const DE_Sequence*& sequence) const {
  if (!m_value) return DE_ERR_REFUSED;
  const auto* v = valueAs<DE_SequenceAttribute>(DE_TYPE_SEQUENCE);
  if (!v) return DE_ERR_TYPE_MISMATCH;
  if (!m_filled) return DE_ERR_NOT_FILLED;
  sequence = v->getValue();
  return DE_OK;
}

E_DE_ERROR_CODE DE_Attribute::getValue(void*& buffer, unsigned int& size) const {
  if (!m_value) return DE_ERR_REFUSED;
  const auto* v = valueAs<DE_DataStreamAttribute>(DE_TYPE_DATA_STREAM);
  if (!v) return DE_ERR_TYPE_MISMATCH;
  // This also stops the length query: an unfilled stream returns DE_ERR_NOT_FILLED and size is not
  // set to 0.
  if (!m_filled) return DE_ERR_NOT_FILLED;
  // A buffer too small for the data is refused rather than reported as a success.
  return v->getValue(buffer, size) ? DE_OK : DE_ERR_REFUSED;
}

E_DE_ERROR_CODE DE_Attribute::setValue(const char* text) {
  if (!m_value) return DE_ERR_REFUSED;
  auto* v = valueAs<DE_StringAttribute>(DE_TYPE_STRING);
  if (!v) return DE_ERR_TYPE_MISMATCH;
  v->setValue(text);
  // Null or empty text is accepted with DE_OK but leaves the attribute not filled, so a later read
  // gives DE_ERR_NOT_FILLED and not an empty string.
  m_filled = text && *text;
  return DE_OK;
}

E_DE_ERROR_CODE DE_Attribute::setValue(unsigned short value) {
  if (!m_value) return DE_ERR_REFUSED;
  auto* v = valueAs<DE_UShortAttribute>(DE_TYPE_USHORT);
  if (!v) return DE_ERR_TYPE_MISMATCH;
  v->setValue(value);
  // Zero is a value like any other here and counts as filled.
  m_filled = true;
  return DE_OK;
}

E_DE_ERROR_CODE DE_Attribute::setValue(const void* data, int size) {
  if (!m_value) return DE_ERR_REFUSED;
  auto* v = valueAs<DE_DataStreamAttribute>(DE_TYPE_DATA_STREAM);
  if (!v) return DE_ERR_TYPE_MISMATCH;
  // A negative byte count is no data.
  const unsigned int bytes = size > 0 ? static_cast<unsigned int>(size) : 0u;
  // With a size of -5, bytes is 0 and null is passed on, which empties the stream; the call still
  // returns DE_OK, with the attribute not filled.
  if (!v->setValue(bytes ? data : nullptr, bytes)) {
    m_filled = false;
    return DE_ERR_REFUSED;
  }
  m_filled = data && bytes;
  return DE_OK;
}

E_DE_ERROR_CODE DE_Attribute::setValue(const DE_ContainerContentItem& item) {
  if (!m_value) return DE_ERR_REFUSED;
  auto* v = valueAs<DE_ContentItemAttribute>(DE_TYPE_CONTENT_ITEM);
  if (!v) return DE_ERR_TYPE_MISMATCH;
  v->setValue(item);
  m_filled = true;
  return DE_OK;
}

E_DE_ERROR_CODE DE_Attribute::setValue(const DE_Sequence& sequence) {
  if (!m_value) return DE_ERR_REFUSED;
  auto* v = valueAs<DE_SequenceAttribute>(DE_TYPE_SEQUENCE);
  if (!v) return DE_ERR_TYPE_MISMATCH;
  v->setValue(sequence);
  // A sequence without items counts as filled too, unlike an empty text.
  m_filled = true;
  return DE_OK;
}

// Only the content goes; the value object stays, and with it the kind, so the attribute can be
// filled again.
void DE_Attribute::clear() {
  m_filled = false;
  if (m_value) m_value->clear();
}
