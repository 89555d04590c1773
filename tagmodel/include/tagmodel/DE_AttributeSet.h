// Ordered sets of owned attributes (at most one per tag), the public attribute list and
// the DICOM sequence of lists, with the text forms of numbers, dates and times.
#pragma once

#include <string>
#include <vector>

#include <tagmodel/DE_Attribute.h>

class DE_AttributeSet {
 public:
  virtual ~DE_AttributeSet();
  DE_AttributeSet& operator=(const DE_AttributeSet& other);

  unsigned int getNumberOfAttributes() const { return static_cast<unsigned int>(m_attributes.size()); }
  DE_Tag getAttributeTagByIndex(unsigned int index) const;
  E_DE_ERROR_CODE getAttributeType(DE_Tag tag, E_DE_ATTRIBUTE_TYPE* type) const;

  E_DE_ERROR_CODE getAttributeValue(DE_Tag tag, const char*& text) const;
  E_DE_ERROR_CODE getAttributeValue(DE_Tag tag, unsigned short& value) const;
  E_DE_ERROR_CODE getAttributeValue(DE_Tag tag, const DE_ContainerContentItem*& item) const;
  E_DE_ERROR_CODE getAttributeValue(DE_Tag tag, const DE_Sequence*& sequence) const;
  E_DE_ERROR_CODE getAttributeValue(DE_Tag tag, void*& buffer, unsigned int& size) const;

  E_DE_ERROR_CODE setAttributeValue(DE_Tag tag, const char* text);
  E_DE_ERROR_CODE setAttributeValue(DE_Tag tag, unsigned short value);
  E_DE_ERROR_CODE setAttributeValue(DE_Tag tag, const void* data, int size);
  E_DE_ERROR_CODE setAttributeValue(DE_Tag tag, const DE_ContainerContentItem& item);
  E_DE_ERROR_CODE setAttributeValue(DE_Tag tag, const DE_Sequence& sequence);

  E_DE_ERROR_CODE cloneAttribute(const DE_Tag& tag, DE_Attribute& target) const;
  // Empties every attribute's value; none is removed.
  void clear();

 protected:
  DE_AttributeSet() = default;
  DE_AttributeSet(const DE_AttributeSet& other);

  // Refuses (2) a tag already present; appends a copy.
  virtual E_DE_ERROR_CODE addAttribute(const DE_Attribute& attribute);
  // Refuses (2) a tag already present; appends a new attribute, not filled.
  virtual E_DE_ERROR_CODE addAttribute(DE_Tag tag, E_DE_ATTRIBUTE_TYPE type);
  virtual E_DE_ERROR_CODE removeAttribute(DE_Tag tag);

  DE_Attribute* findAttribute(DE_Tag tag);
  const DE_Attribute* findAttribute(DE_Tag tag) const;
  void erase();
  // Adds the attribute when missing, then sets it from the text: kind 0 the text, kind 1
  // the number read from it (as atoi, kept modulo 65536), other kinds nothing.
  E_DE_ERROR_CODE addAttribute(DE_Tag tag, E_DE_ATTRIBUTE_TYPE type, std::string text);

  static std::string intToString(long value);
  static std::string floatToString(float value);
  static std::string doubleToString(double value);
  static std::string dateToString(unsigned int year, unsigned int month, unsigned int day);
  static std::string timeToString(unsigned int hour, unsigned int minute);
  static std::string dateTimeToString(unsigned int year, unsigned int month, unsigned int day,
                                      unsigned int hour, unsigned int minute);

  // Appends a copy without looking for the tag (the callers have checked).
  E_DE_ERROR_CODE appendCopy(const DE_Attribute& attribute);

 private:
  std::vector<DE_Attribute*> m_attributes;
};

// The public set: one item of a sequence, or the private keys of an object. Adding a
// tag that is present replaces its attribute and moves it to the end.
class DE_AttributeList : public DE_AttributeSet {
 public:
  DE_AttributeList() = default;
  DE_AttributeList(const DE_AttributeList& other) : DE_AttributeSet(other) {}
  DE_AttributeList& operator=(const DE_AttributeList& other) {
    DE_AttributeSet::operator=(other);
    return *this;
  }
  ~DE_AttributeList() override;

  E_DE_ERROR_CODE addAttribute(const DE_Attribute& attribute) override;
  E_DE_ERROR_CODE addAttribute(DE_Tag tag, const char* text);
  E_DE_ERROR_CODE addAttribute(DE_Tag tag, const DE_ContainerContentItem& item);
  E_DE_ERROR_CODE addAttribute(DE_Tag tag, const DE_Sequence& sequence);
  E_DE_ERROR_CODE addAttribute(DE_Tag tag, unsigned int year, unsigned int month, unsigned int day,
                               unsigned int hour, unsigned int minute);
};

// A DICOM sequence: an ordered list of attribute lists held by value.
class DE_Sequence {
 public:
  DE_Sequence() = default;
  DE_Sequence(const DE_Sequence&) = default;
  DE_Sequence& operator=(const DE_Sequence& other);
  virtual ~DE_Sequence();

  unsigned int getNumberOfAttributeList() const { return static_cast<unsigned int>(m_items.size()); }
  E_DE_ERROR_CODE getAttributeListByIndex(unsigned int index, const DE_AttributeList*& item) const;
  E_DE_ERROR_CODE addAttributeList(const DE_AttributeList& item);

 private:
  std::vector<DE_AttributeList> m_items;
};
