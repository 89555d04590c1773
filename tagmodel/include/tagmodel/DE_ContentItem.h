// Structured-report content items: attribute sets that own their child items, each with
// its relationship to the parent.
#pragma once

#include <utility>
#include <vector>

#include <tagmodel/DE_AttributeSet.h>

// Builds the tree of a structured report, in which each node is an attribute set that also owns
// child nodes. A child enters through addContentItem as a clone, so later changes to the caller's
// object do not reach the tree, and children come back as const pointers. Codes live one level
// deeper, in the first list of a sequence attribute. Because addAttribute is protected in the base
// class, outside code can set the attributes of an item but not add new ones.
enum E_DE_CONTENT_ITEM_TYPE {
  DE_CONTENT_TEXT = 0,
  DE_CONTENT_IMAGE = 1,
  DE_CONTENT_CONTAINER = 2,
  DE_CONTENT_NUM = 3,
  DE_CONTENT_SCOORD = 4,
};

// Relationship of a content item to its parent, written as the DICOM defined terms.
enum E_DE_RELATIONSHIP_TYPE {
  DE_RELATIONSHIP_CONTAINS = 0,
  DE_RELATIONSHIP_HAS_PROPERTIES = 1,
  // The DICOM term has spaces where the name has underscores: HAS CONCEPT MOD.
  DE_RELATIONSHIP_HAS_CONCEPT_MOD = 2,
  DE_RELATIONSHIP_HAS_OBS_CONTEXT = 3,
  DE_RELATIONSHIP_HAS_ACQ_CONTEXT = 4,
  DE_RELATIONSHIP_INFERRED_FROM = 5,
  DE_RELATIONSHIP_SELECTED_FROM = 6,
};

enum E_DE_GRAPHICAL_TYPE {
  DE_GRAPHIC_POINT = 0,
  DE_GRAPHIC_POLYLINE = 1,
  DE_GRAPHIC_INTERPOLATED = 2,
  DE_GRAPHIC_CIRCLE = 3,
  DE_GRAPHIC_ELLIPSE = 4,
};

class DE_ContentItem : public DE_AttributeSet {
 public:
  ~DE_ContentItem() override;
  // Children are raw pointers, so assignment has to clone them; copying the vector alone would
  // give two parents the same children.
  DE_ContentItem& operator=(const DE_ContentItem& other);

  virtual E_DE_CONTENT_ITEM_TYPE getType() const = 0;
  virtual DE_ContentItem* clone() const = 0;

  // Appends a clone of the item.
  void addContentItem(const DE_ContentItem& item, E_DE_RELATIONSHIP_TYPE relationship);
  unsigned int getNumberOfContentItems() const { return static_cast<unsigned int>(m_children.size()); }
  // The returned item still belongs to this parent and must not be deleted, or used after the
  // parent is gone.
  E_DE_ERROR_CODE getContentItemByIndex(unsigned int index, const DE_ContentItem*& item,
                                        E_DE_RELATIONSHIP_TYPE& relationship) const;
  E_DE_ERROR_CODE getContentItemByIndex(unsigned int index, const DE_ContentItem*& item) const;
  // First direct child whose Code Value equals the text; 6 when none.
  E_DE_ERROR_CODE getContentItemByCodeValue(const char* code, const DE_ContentItem*& item,
                                            E_DE_RELATIONSHIP_TYPE& relationship) const;

  // The code of the first item of the Concept Name Code Sequence.
  const char* getCodeValue() const;
  const char* getCodingSchemeDesignator() const;
  const char* getCodingSchemeVersion() const;
  const char* getCodeMeaning() const;
  // A sequence hands out its lists as const, so a code cannot be edited in place; the sequence has
  // to be rewritten, and setSubAttribute tells what is kept.
  void setCodeValue(const char* text);
  void setCodingSchemeDesignator(const char* text);
  void setCodingSchemeVersion(const char* text);
  void setCodeMeaning(const char* text);

  const DE_Sequence* getConceptNameCodeSequence() const;
  const DE_Sequence* getConceptCodeSequence() const;
  void setConceptNameCodeSequence(const DE_Sequence& sequence);
  void setConceptCodeSequence(const DE_Sequence& sequence);
  const char* getReferencedContentItemIdentifier() const;
  void setReferencedContentItemIdentifier(const char* text);

 protected:
  DE_ContentItem();
  DE_ContentItem(const DE_ContentItem& other);

  // Looks up in two steps, for example DE_ConceptNameCodeSequence and then DE_CodeValue inside it.
  const char* getSubAttribute(E_DE_ATTRIBUTE_NAME sequence, E_DE_ATTRIBUTE_NAME attribute) const;
  // Rewrites the sequence as one item: a copy of its first item with the attribute set.
  E_DE_ERROR_CODE setSubAttribute(E_DE_ATTRIBUTE_NAME sequence, E_DE_ATTRIBUTE_NAME attribute, const char* text);
  const char* textOf(DE_Tag tag) const;

 private:
  // Needed because the vector frees its pairs but not the objects they point to.
  void deleteChildren();
  std::vector<std::pair<DE_ContentItem*, E_DE_RELATIONSHIP_TYPE>> m_children;
};

// Leaves public access in force, so methods written right after it in a class are public. It is
// undefined at the end of the header to keep the name out of including files.
#define DE_CONTENT_ITEM_COMMON(Class)              \
 public:                                           \
  Class();                                         \
  Class(const Class& other);                       \
  Class& operator=(const Class& other);            \
  ~Class() override;                               \
  E_DE_CONTENT_ITEM_TYPE getType() const override; \
  DE_ContentItem* clone() const override;

class DE_TextContentItem : public DE_ContentItem {
  DE_CONTENT_ITEM_COMMON(DE_TextContentItem)
  void setText(const char* text);
  const char* getText() const;
};

class DE_ImageContentItem : public DE_ContentItem {
  DE_CONTENT_ITEM_COMMON(DE_ImageContentItem)
  void setReferencedSOPClassUID(const char* text);
  void setReferencedSOPInstanceUID(const char* text);
};

class DE_ContainerContentItem : public DE_ContentItem {
  DE_CONTENT_ITEM_COMMON(DE_ContainerContentItem)
};

class DE_NumContentItem : public DE_ContentItem {
  DE_CONTENT_ITEM_COMMON(DE_NumContentItem)
  void setNumericValue(short value);
  short getNumericValue() const;
  void setMeasurementUnitsCode(const char* text);
  const char* getMeasurementUnitsCode() const;
};

class DE_ScoordContentItem : public DE_ContentItem {
  DE_CONTENT_ITEM_COMMON(DE_ScoordContentItem)
  // Appends a coordinate: integers as such, others with four decimals.
  void addValue(float value);
  void setValue(const char* data);
  // The index counts single coordinates, not points: with the values 10, 20, 30, 40, the second
  // point is made of the third and fourth values.
  E_DE_ERROR_CODE getValueByIndex(unsigned int index, double* value) const;
  void setGraphicalType(E_DE_GRAPHICAL_TYPE type);
  E_DE_GRAPHICAL_TYPE getGraphicalType();

 private:
  static const char* graphicalTypeToString(E_DE_GRAPHICAL_TYPE type);
  // Must mirror graphicalTypeToString, or a type that was written would read back as another one.
  static E_DE_GRAPHICAL_TYPE stringToGraphicalType(const char* text);
};

#undef DE_CONTENT_ITEM_COMMON
