/*
 * Turns XML property rules into named string values for one DICOM dataset. A property holds
 * candidate values, a value holds conditions, and a condition holds tests: a condition needs all
 * of its tests, while a value needs just one of its conditions. Tag tests read the dataset,
 * whereas a property test goes back into the rule set through the matching context, so evaluation
 * can recurse. Loading therefore ends by removing properties that reach themselves, which keeps
 * that recursion finite. Load has to run first; evaluation is const and leaves the rules as they
 * are.
 */
#include <presentation/DicomProperties.h>

#include "XmlReading.h"

#include <domkit/CGXML.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dctag.h>

#include <functional>
#include <set>

namespace {

// Whole-string comparison ignoring the case of the ASCII letters only, whatever the
// process locale.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Adding 32 maps 'A' (65) to 'a' (97). Bytes above 127 pass through unchanged, so accented
    // letters have to agree byte for byte.
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

// ---- tags and tests ----

bool CDicomProperties::CDicomTag::Load(const xercesc::DOMNode* element) {
  std::string group;
  std::string elementText;
  const bool hasGroup = kxpres::Attribute(element, "group", group);
  const bool hasElement = kxpres::Attribute(element, "element", elementText);
  // The numbers are assigned only when both attributes are there; on false the tag keeps the
  // numbers it had.
  if (!hasGroup || !hasElement) return false;
  m_nGroup = kxpres::ParseHex(group);
  m_nElement = kxpres::ParseHex(elementText);
  return true;
}

// Yields the first value of a plain element, or the Code Value of the first item of a sequence.
// False means there is nothing to compare, and both the matching and the missing test build on
// that answer.
bool CDicomProperties::CDicomTag::GetValue(const CMatchingContext& context, std::string& value) const {
  value.clear();
  DcmItem* dataset = context.m_pDataset;
  if (dataset == nullptr) return false;
  const DcmTagKey key(static_cast<Uint16>(m_nGroup & 0xFFFFu), static_cast<Uint16>(m_nElement & 0xFFFFu));
  // The dictionary's representation decides, not the one stored in the dataset.
  const DcmTag tag(key);
  // A tag the dictionary does not know is not reported as EVR_SQ, so it takes the plain element
  // path below.
  if (tag.getEVR() == EVR_SQ) {
    DcmItem* item = nullptr;
    if (dataset->findAndGetSequenceItem(key, item, 0).bad() || item == nullptr) return false;
    OFString code;
    if (item->findAndGetOFString(DCM_CodeValue, code).bad()) return false;
    value.assign(code.c_str(), code.length());
    return true;
  }
  DcmElement* found = nullptr;
  // OFTrue lets the search descend into sequence items, so a tag that occurs only in a nested item
  // is found too.
  if (dataset->findAndGetElement(key, found, OFTrue).bad() || found == nullptr) return false;
  // An element that is present but has no value counts as absent.
  if (found->getLength() == 0 || found->getVM() == 0) return false;
  OFString text;
  if (found->getOFString(text, 0, OFTrue).bad()) return false;
  value.assign(text.c_str(), text.length());
  return true;
}

bool CDicomProperties::CMatchingTag::Load(const xercesc::DOMNode* element) {
  CDicomTag::Load(element);
  m_strValue = kxpres::Text(element);
  return true;
}

// Fails when there is no value to read, even if the rule's own text is empty.
bool CDicomProperties::CMatchingTag::Matches(const CMatchingContext& context) const {
  std::string value;
  return GetValue(context, value) && EqualsIgnoringCase(value, m_strValue);
}

// The exact opposite of GetValue's success: it holds for an absent tag, an empty element, a
// sequence without a first item, and also for a null dataset.
bool CDicomProperties::CMissingTag::Matches(const CMatchingContext& context) const {
  std::string value;
  return !GetValue(context, value);
}

// Both attributes are read before the check. The name is not looked up here, because the property
// it names may come later in the rules.
bool CDicomProperties::CMatchingProperty::Load(const xercesc::DOMNode* element) {
  const bool hasName = kxpres::Attribute(element, "name", m_strName);
  const bool hasValue = kxpres::Attribute(element, "value", m_strValue);
  return hasName && hasValue;
}

// Re-enters the rule set for the named property, which may run further property tests. It ends
// because RefuseCycles has removed the properties that lead back to themselves.
bool CDicomProperties::CMatchingProperty::Matches(const CMatchingContext& context) const {
  return context.m_properties.MatchesValue(context, m_strName, m_strValue);
}

// ---- conditions, values, properties ----

bool CDicomProperties::CCondition::Load(const xercesc::DOMNode* element) {
  for (const xercesc::DOMElement* node : kxpres::Descendants(element, "MatchingTag")) {
    auto test = std::make_shared<CMatchingTag>();
    test->Load(node);
    push_back(test);
  }
  for (const xercesc::DOMElement* node : kxpres::Descendants(element, "MissingTag")) {
    auto test = std::make_shared<CMissingTag>();
    // An incomplete test is left out of the condition instead of being stored with unset numbers.
    if (test->Load(node)) push_back(test);
  }
  for (const xercesc::DOMElement* node : kxpres::Descendants(element, "MatchingProperty")) {
    auto test = std::make_shared<CMatchingProperty>();
    if (test->Load(node)) push_back(test);
  }
  return true;
}

bool CDicomProperties::CCondition::Matches(const CMatchingContext& context) const {
  // Without this check an empty condition would pass the loop below and hold for every dataset.
  if (empty()) return false;
  for (const std::shared_ptr<IMatch>& test : *this)
    if (!test->Matches(context)) return false;
  return true;
}

bool CDicomProperties::CStringValue::Load(const xercesc::DOMNode* element) {
  for (const xercesc::DOMElement* node : kxpres::Descendants(element, "Condition")) {
    CCondition condition;
    condition.Load(node);
    push_back(std::move(condition));
  }
  kxpres::Attribute(element, "value", m_strValue);
  return true;
}

// One condition that holds is enough. A value without conditions matches nothing, so it is not a
// default.
bool CDicomProperties::CStringValue::Matches(const CMatchingContext& context) const {
  for (const CCondition& condition : *this)
    if (condition.Matches(context)) return true;
  return false;
}

bool CDicomProperties::CDicomProperty::Load(const xercesc::DOMNode* element) {
  bool result = true;
  for (const xercesc::DOMElement* node : kxpres::Descendants(element, "StringValue")) {
    CStringValue value;
    result = value.Load(node);
    if (result) push_back(std::move(value));
  }
  return result;
}

// ---- the rule set ----

bool CDicomProperties::Load(const std::string& path) {
  m_strLastError.clear();
  XML::CGXML document;
  if (!document.Load(path.c_str())) {
    m_strLastError = "The property rules file \"" + path + "\" cannot be read as XML.";
    return false;
  }
  const xercesc::DOMNode* root = document.GetRootNode("root");
  if (root == nullptr) {
    m_strLastError = "The property rules file \"" + path + "\" has no top-level element \"root\".";
    return false;
  }
  bool result = true;
  for (const xercesc::DOMElement* node : kxpres::Descendants(root, "Property")) {
    CDicomProperty property;
    result = property.Load(node);
    if (!result) continue;
    std::string name;
    kxpres::Attribute(node, "name", name);
    m_properties.emplace(name, std::move(property));  // the first of a name stays
  }
  // Runs after all properties are in the map, since a test may name a property that is defined
  // further down.
  const std::vector<std::string> refused = RefuseCycles();
  if (!refused.empty()) {
    std::string names;
    // Two refused names A and B come out as "A", "B": the first gets just its opening quote, later
    // ones the comma as well.
    for (const std::string& name : refused) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    m_strLastError = "The property rules file \"" + path + "\" has properties that depend on themselves through " +
                     "other properties; they are refused: " + names + ".";
    // The properties outside the cycles stay loaded and can still be evaluated.
    return false;
  }
  return result;
}

// Builds a graph of which property tests which, then walks it from each property and refuses those
// that come back to their start. If A tests B, B tests A and C tests A, then A and B go and C
// stays; C's test on A then finds no property and fails. A property testing itself is refused as
// well.
std::vector<std::string> CDicomProperties::RefuseCycles() {
  // The properties each property's tests name (only those of the rule set).
  std::map<std::string, std::set<std::string>> uses;
  for (const auto& [name, property] : m_properties) {
    // Creates an entry even for a property without property tests, so the walk below finds one for
    // each name it follows.
    std::set<std::string>& used = uses[name];
    for (const CStringValue& value : property)
      for (const CCondition& condition : value)
        for (const std::shared_ptr<IMatch>& test : condition)
          if (auto* byProperty = dynamic_cast<const CMatchingProperty*>(test.get()))
            if (m_properties.count(byProperty->m_strName) != 0) used.insert(byProperty->m_strName);
  }
  // A property lies on a cycle when it can reach itself.
  std::vector<std::string> refused;
  for (const auto& entry : uses) {
    const std::string& start = entry.first;
    std::set<std::string> seen;
    std::vector<std::string> pending(entry.second.begin(), entry.second.end());
    bool cyclic = false;
    while (!pending.empty() && !cyclic) {
      std::string current = std::move(pending.back());
      pending.pop_back();
      if (current == start) {
        cyclic = true;
        break;
      }
      // Stops the walk in loops that do not pass through the start. From C in the example above, A
      // and B would otherwise push each other for ever.
      if (!seen.insert(current).second) continue;
      for (const std::string& next : uses[current]) pending.push_back(next);
    }
    if (cyclic) refused.push_back(start);
  }
  // Erased only after all walks are done, so the outcome does not depend on the order of the map.
  for (const std::string& name : refused) m_properties.erase(name);
  return refused;
}

// The pointer refers into the map and stays valid until that entry is erased.
const CDicomProperties::CDicomProperty* CDicomProperties::Find(const std::string& name) const {
  auto found = m_properties.find(name);
  return found == m_properties.end() ? nullptr : &found->second;
}

bool CDicomProperties::MatchesValue(const CMatchingContext& context, const std::string& name,
                                    const std::string& value) const {
  const CDicomProperty* property = Find(name);
  if (property == nullptr) return false;
  bool result = false;
  for (const CStringValue& candidate : *property)
    if (candidate.GetValue() == value) result = candidate.Matches(context);
  return result;
}

// Every value that matches is added under its property's name, so one property can contribute
// several. With a null dataset tag comparisons fail, but tests for a missing tag hold.
std::shared_ptr<FWK::GParameterSet> CDicomProperties::Evaluate(DcmItem* dataset) const {
  auto result = std::make_shared<FWK::GParameterSet>();
  CMatchingContext context(dataset, *this);
  for (const auto& [name, property] : m_properties)
    for (const CStringValue& value : property)
      if (value.Matches(context)) result->AddStringValue(name, value.GetValue());
  return result;
}
