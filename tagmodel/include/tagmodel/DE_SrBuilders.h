// Builders of a Basic Text SR: the document builder collects modules and private keys
// addressed by names in text form; the content builder grows a tree of containers and
// text items by moving a cursor through it.
#pragma once

#include <vector>

#include <tagmodel/DE_Object.h>

// Tag of an attribute name of the builders' table ("PatientName", "CodeValue", ...):
// 1 for a null name, 5 for a name not in the table.
E_DE_ERROR_CODE attributeNameToTag(const char* name, DE_Tag& tag);

class DE_BasicTextSrBuilder {
 public:
  DE_BasicTextSrBuilder() = default;
  // Copies own their parts.
  DE_BasicTextSrBuilder(const DE_BasicTextSrBuilder& other);
  DE_BasicTextSrBuilder& operator=(const DE_BasicTextSrBuilder& other);
  virtual ~DE_BasicTextSrBuilder();

  void clear();
  // module is "Patient", "GeneralStudy", "GeneralEquipment", "SopCommon",
  // "SrDocumentGeneral", "SrDocumentContent" or "SrDocumentSeries".
  E_DE_ERROR_CODE setAttribute(const char* module, const char* attribute, const char* value);
  E_DE_ERROR_CODE setPrivateKey(const char* attribute, const char* value);
  void setContainerContentItem(const DE_ContainerContentItem& root);
  void addVerifyingObserver(const char* name, const char* organization, const char* dateTime);
  // A new document holding every part built so far; the caller owns it.
  DE_BasicTextSr* build() const;

 private:
  DE_Module* getModule(const char* name);
  E_DE_ERROR_CODE setPrivateKey(DE_Tag tag, const char* value);
  template <class T>
  T* part(T*& slot);

  DE_Patient* m_patient = nullptr;
  DE_GeneralStudy* m_generalStudy = nullptr;
  DE_GeneralEquipment* m_generalEquipment = nullptr;
  DE_SopCommon* m_sopCommon = nullptr;
  DE_SrDocumentGeneral* m_srDocumentGeneral = nullptr;
  DE_SrDocumentContent* m_srDocumentContent = nullptr;
  DE_SrDocumentSeries* m_srDocumentSeries = nullptr;
  DE_AttributeList* m_privateKeys = nullptr;
};

class DE_ContainerContentItemBuilder {
 public:
  DE_ContainerContentItemBuilder();
  DE_ContainerContentItemBuilder(const DE_ContainerContentItemBuilder& other);
  DE_ContainerContentItemBuilder& operator=(const DE_ContainerContentItemBuilder& other);
  virtual ~DE_ContainerContentItemBuilder();

  void clear();
  // Type 0 adds a text item, 2 a container (which becomes the current container); 1
  // (image) gives 5, other types 1.
  E_DE_ERROR_CODE addContentItem(E_DE_RELATIONSHIP_TYPE relationship, E_DE_CONTENT_ITEM_TYPE type);
  E_DE_ERROR_CODE setCurrentContentAttribute(const char* attribute, const char* value);
  E_DE_ERROR_CODE goToPrevContainer();
  void goToRootContainer();
  // The root container with its tree; the caller owns it.
  DE_ContainerContentItem* build() const;

 private:
  struct Entry {
    DE_ContentItem* item;
    E_DE_RELATIONSHIP_TYPE relationship;
    unsigned int parent;
  };
  DE_ContentItem* build(unsigned int index) const;
  void build(DE_ContainerContentItem* container, unsigned int index) const;
  void deleteEntries();

  std::vector<Entry> m_entries;
  unsigned int m_currentItem = 0;
  unsigned int m_currentContainer = 0;
};
