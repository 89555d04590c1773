// Named, device-independent properties of an image ("KindOfImage", "Laterality",
// "View"...) derived from its DICOM attributes by rules read from an XML file. The rule
// set is loaded once and then only read, so evaluations on several threads share it
// without a lock.
#pragma once

#include <foundation/GParameterSet.h>

#include <xercesc/dom/DOMNode.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DcmItem;

class CDicomProperties {
 public:
  class CMatchingContext;

  // One test of a condition.
  class IMatch {
   public:
    virtual ~IMatch() = default;
    virtual bool Matches(const CMatchingContext& context) const = 0;
  };

  // A DICOM tag read from hexadecimal "group" and "element" attributes.
  class CDicomTag {
   public:
    CDicomTag() = default;
    CDicomTag(const CDicomTag&) = default;
    CDicomTag& operator=(const CDicomTag&) = default;
    virtual ~CDicomTag() = default;
    // True when both attributes are present (then both are parsed).
    virtual bool Load(const xercesc::DOMNode* element);
    // The tag's value in the context's dataset: the first Code Value of item 0 for a
    // sequence tag, else value 0 found anywhere in the dataset; false when there is none.
    bool GetValue(const CMatchingContext& context, std::string& value) const;

    uint32_t m_nGroup = 0;
    uint32_t m_nElement = 0;
  };

  // The tag's first value equals the expected text, ignoring letter case.
  class CMatchingTag : public IMatch, public CDicomTag {
   public:
    bool Matches(const CMatchingContext& context) const override;
    // Also reads the element's whole text as the expected value; always true.
    bool Load(const xercesc::DOMNode* element) override;

    std::string m_strValue;
  };

  // The tag has no value.
  class CMissingTag : public IMatch, public CDicomTag {
   public:
    bool Matches(const CMatchingContext& context) const override;
  };

  // Another property of the rule set has the given value.
  class CMatchingProperty : public IMatch {
   public:
    bool Matches(const CMatchingContext& context) const override;
    // True when both "name" and "value" are present.
    bool Load(const xercesc::DOMNode* element);

    std::string m_strName;
    std::string m_strValue;
  };

  // An AND-group of tests: matching tags first, then missing tags, then properties.
  class CCondition : public std::vector<std::shared_ptr<IMatch>> {
   public:
    virtual ~CCondition() = default;
    bool Load(const xercesc::DOMNode* element);
    // False without tests; else true when every test holds.
    bool Matches(const CMatchingContext& context) const;
  };

  // One candidate value: it holds when any of its conditions holds.
  class CStringValue : public std::vector<CCondition> {
   public:
    virtual ~CStringValue() = default;
    bool Load(const xercesc::DOMNode* element);
    bool Matches(const CMatchingContext& context) const;
    const std::string& GetValue() const { return m_strValue; }

   private:
    std::string m_strValue;
  };

  // One property: its candidate values in file order.
  class CDicomProperty : public std::vector<CStringValue> {
   public:
    virtual ~CDicomProperty() = default;
    bool Load(const xercesc::DOMNode* element);
  };

  // What a test sees during one evaluation; it owns neither the dataset nor the rules.
  class CMatchingContext {
   public:
    CMatchingContext(DcmItem* dataset, const CDicomProperties& properties)
        : m_pDataset(dataset), m_properties(properties) {}
    virtual ~CMatchingContext() = default;
    DcmItem* m_pDataset;
    const CDicomProperties& m_properties;
  };

  CDicomProperties() = default;
  CDicomProperties(const CDicomProperties&) = default;
  CDicomProperties& operator=(const CDicomProperties&) = default;
  virtual ~CDicomProperties() = default;

  // Reads the rule file into the (empty) rule set. False when the file does not parse,
  // has no top-level "root", or holds properties whose rules refer to themselves
  // through other properties: those are refused (left out), the others are kept, and
  // GetLastError names them.
  bool Load(const std::string& path);
  // The properties that hold for the dataset (the dataset of the image's file, not its
  // meta header), each with every one of its values that holds, in file order.
  std::shared_ptr<FWK::GParameterSet> Evaluate(DcmItem* dataset) const;
  // Whether the named property has the value for the context's dataset (the last value
  // of that text decides); false for an unknown property or value.
  bool MatchesValue(const CMatchingContext& context, const std::string& name, const std::string& value) const;

  // The reason of the last failed Load; empty after a successful one.
  const std::string& GetLastError() const { return m_strLastError; }
  // The property of that name, or null.
  const CDicomProperty* Find(const std::string& name) const;
  size_t GetSize() const { return m_properties.size(); }

 private:
  // Removes every property that depends on itself through property tests; answers the
  // names removed, in name order.
  std::vector<std::string> RefuseCycles();

  std::map<std::string, CDicomProperty> m_properties;
  std::string m_strLastError;
};
