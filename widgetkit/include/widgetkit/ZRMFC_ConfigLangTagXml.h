// Reader of a toolbar language document (root "ConfigLanguage"): indexes the entries of
// its six groups by group, entry kind and name so that each container and control finds
// its titles, captions, tooltips and items. The nodes belong to the parsed document.
#pragma once

#include <domkit/CGXML.h>

#include <map>
#include <string>

class ZRMFC_ConfigLangTagXml {
 public:
  ZRMFC_ConfigLangTagXml();
  ZRMFC_ConfigLangTagXml(const ZRMFC_ConfigLangTagXml& other);
  ZRMFC_ConfigLangTagXml& operator=(const ZRMFC_ConfigLangTagXml& other);
  virtual ~ZRMFC_ConfigLangTagXml();

  // Empties the table and indexes "ContainerLang", "ButtonLang", "ButtonTextLang",
  // "StaticTextLang", "ComboBoxLang" and "SliderLang"; false when a group is missing or
  // an entry has no "name" (the other entries are indexed all the same).
  bool o_bSerializeFromXml(XML::DOMNode* root);
  // The entry element of that group, entry kind and name (the later of two alike), or null.
  XML::DOMNode* o_GetNode(const std::string& group, const std::string& entry, const std::string& name) const;
  void o_Clean();
  size_t o_GetCount() const { return m_nodes.size(); }

 private:
  bool IndexGroup(XML::DOMNode* root, const char* group, const char* entry);
  std::map<std::string, XML::DOMNode*> m_nodes;
};
