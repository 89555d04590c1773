// Windowing presets and their XML file.
#include <settings/WindowingPresets.h>

#include "Gettext.h"

#include <domkit/CGXML.h>
#include <domkit/XMLErrors.h>

#include <xercesc/dom/DOM.hpp>

#include <cstdio>
#include <functional>

using xercesc::DOMElement;
using xercesc::DOMNode;

std::string CPreset::GetName(const std::string& code) const {
  auto it = m_names.find(code);
  if (it != m_names.end()) return it->second;
  it = m_names.find("EN");
  if (it != m_names.end()) return it->second;
  return m_names.empty() ? std::string() : m_names.begin()->second;
}

std::string CPreset::GetLanguageCode(unsigned int index) const {
  auto it = m_names.begin();
  for (unsigned int i = 0; i < index && it != m_names.end(); ++i) ++it;
  return it == m_names.end() ? std::string() : it->first;
}

int CWindowingPresetsCollection::Add(const CPreset& preset) {
  m_presets.push_back(preset);
  return GetCount();
}

void CWindowingPresetsCollection::RemoveAt(int index) {
  if (index >= 0 && index < GetCount()) m_presets.erase(m_presets.begin() + index);
}

bool CWindowingPresetsCollection::ContainsName(const std::string& code, const std::string& name) const {
  for (const auto& p : m_presets)
    if (p.GetName(code) == name) return true;
  return false;
}

std::string CWindowingPresets::GetModalityName(int index) const {
  auto it = m_modalities.begin();
  for (int i = 0; i < index && it != m_modalities.end(); ++i) ++it;
  return it == m_modalities.end() ? std::string() : it->first;
}

bool CWindowingPresets::GetModalityPresets(const std::string& modality, CWindowingPresetsCollection& presets) const {
  auto it = m_modalities.find(modality);
  if (it == m_modalities.end()) return false;
  presets = it->second;
  return true;
}

void CWindowingPresets::AddModality(const std::string& modality, const CWindowingPresetsCollection& presets) {
  m_modalities.emplace(modality, presets);
}

void CWindowingPresets::RemoveModality(const std::string& modality) { m_modalities.erase(modality); }

namespace {

// Every element of that name below a node, at any depth, in document order.
void ForEachElement(DOMNode* node, const char* name, const std::function<void(DOMNode*)>& visit) {
  for (DOMNode* child = node ? node->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
    if (child->getNodeType() != DOMNode::ELEMENT_NODE) continue;
    char* tag = xercesc::XMLString::transcode(child->getNodeName());
    bool match = tag && std::string(tag) == name;
    xercesc::XMLString::release(&tag);
    if (match) visit(child);
    ForEachElement(child, name, visit);
  }
}

}  // namespace

std::shared_ptr<CWindowingPresets> ReadWindowingPresetsFile(const std::string& path) {
  auto presets = std::make_shared<CWindowingPresets>();
  XML::CGXML document;
  DOMNode* root = nullptr;
  if (!document.Load(path.c_str(), true) || !(root = document.GetRootNode("root"))) {
    std::string first = document.GetErrors() ? document.GetErrors()->GetFirstErrorString() : std::string();
    if (first.empty()) first = "no root element";
    throw std::string(_("XML windowing presets file load failed")) + first;
  }
  ForEachElement(root, "WindowingPresetsModality", [&](DOMNode* modality) {
    std::string name;
    XML::CGXML::GetAttributeValue(modality, "name", name);
    CWindowingPresetsCollection collection;
    ForEachElement(modality, "Preset", [&](DOMNode* node) {
      CPreset preset;
      int level = 0;
      unsigned int width = 0;
      if (XML::CGXML::GetAttributeValue(node, "L", level)) preset.SetLevel(level);
      if (XML::CGXML::GetAttributeValue(node, "W", width)) preset.SetWidth(width);
      ForEachElement(node, "Text", [&](DOMNode* text) {
        std::string lang, value;
        XML::CGXML::GetAttributeValue(text, "lang", lang);
        XML::CGXML::GetValue(text, value);
        preset.SetName(lang, value);
      });
      collection.Add(preset);
    });
    presets->AddModality(name, collection);
  });
  return presets;
}

void WriteWindowingPresetsFile(const std::string& path, const std::shared_ptr<CWindowingPresets>& presets) {
  if (!presets) return;
  XML::CGXML document;
  if (!document.Load(path.c_str(), true)) return;
  DOMNode* root = document.GetRootNode("root");
  if (!root) return;
  if (DOMNode* old = XML::CGXML::GetFirstNode(root, "WindowingPresets")) {
    DOMNode* removed = old->getParentNode()->removeChild(old);
    removed->release();
  }
  DOMElement* all = document.AddNewElementNode("WindowingPresets", root);
  for (int m = 0; m < presets->GetModalityCount(); ++m) {
    std::string name = presets->GetModalityName(m);
    DOMElement* modality = document.AddNewElementNode("WindowingPresetsModality", all);
    document.AddNewAttribute("name", name, modality);
    CWindowingPresetsCollection collection;
    presets->GetModalityPresets(name, collection);
    for (int i = 0; i < collection.GetCount(); ++i) {
      const CPreset& preset = collection.GetAt(i);
      DOMElement* element = document.AddNewElementNode("Preset", modality);
      document.AddNewAttribute("W", std::to_string(preset.GetWidth()), element);
      document.AddNewAttribute("L", std::to_string(preset.GetLevel()), element);
      for (unsigned int n = 0; n < preset.GetNbNames(); ++n) {
        std::string code = preset.GetLanguageCode(n);
        DOMElement* text = document.AddNewElementNode("Text", preset.GetName(code), element);
        document.AddNewAttribute("lang", code, text);
      }
    }
  }
  // Pretty-printed: the attributes keep their order of writing (W before L).
  document.Save(path.c_str(), false);
}

std::shared_ptr<FWK::GParameterSet> BuildWindowingPresetParameterSet(const std::shared_ptr<CWindowingPresets>& presets,
                                                                     const std::string& languageCode) {
  auto set = std::make_shared<FWK::GParameterSet>();
  if (!presets) return set;
  for (int m = 0; m < presets->GetModalityCount(); ++m) {
    std::string name = presets->GetModalityName(m);
    CWindowingPresetsCollection collection;
    presets->GetModalityPresets(name, collection);
    auto modality = std::make_shared<FWK::GParameterSet>();
    for (int i = 0; i < collection.GetCount(); ++i) {
      const CPreset& preset = collection.GetAt(i);
      auto entry = std::make_shared<FWK::GParameterSet>();
      auto names = std::make_shared<FWK::GParameterSet>();
      names->AddStringValue("NAME", preset.GetName(languageCode));
      entry->AddParameterSetValue("NAMES", names);
      entry->AddIntValue("LEVEL", preset.GetLevel());
      entry->AddIntValue("WIDTH", static_cast<int>(preset.GetWidth()));
      char key[32];
      std::snprintf(key, sizeof key, "Preset %d", i + 1);
      modality->AddParameterSetValue(key, entry);
    }
    set->AddParameterSetValue(name, modality);
  }
  return set;
}
