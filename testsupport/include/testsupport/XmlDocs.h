// Helpers of the tests of XML documents: the XML layer started once per test program (as
// the main program does), documents loaded from text, and the whole error list.
// Header-only: only programs that link domkit include it.
#pragma once

#include <domkit/CGXML.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace kxtest {

class XmlLayer : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(XML::CGXML::initXmlAPI()); }
  void TearDown() override { XML::CGXML::TerminateXmlAPI(); }
};
inline ::testing::Environment* const g_xmlLayer = ::testing::AddGlobalTestEnvironment(new XmlLayer);

// Parses a document held in a string.
inline bool LoadText(XML::CGXML& xml, const std::string& text) {
  return xml.Load(static_cast<const void*>(text.data()), static_cast<unsigned int>(text.size()));
}

// Gives access to every entry of an error list, through a pointer to the protected
// member (the list itself is never taken for this class).
struct ErrorList : XML::CError {
  static const std::vector<XML::sError>& Of(const XML::CError* list) {
    constexpr std::vector<XML::sError> XML::CError::*entries = &ErrorList::m_vErrors;
    return list->*entries;
  }
};

// Documents of a few hundred bytes whose entities would expand to gigabytes, each with
// the root element given (so that a reader of one kind of file gets its own root): ten
// levels of ten references in the text, the same in an attribute, one long entity
// referenced many times, and parameter entities that nest in the DTD.
inline std::vector<std::pair<std::string, std::string>> EntityBombs(const std::string& root) {
  std::string levels;
  levels += "<!ENTITY l0 \"lollollollollollollollollol\">\n";
  for (int i = 1; i <= 9; ++i) {
    std::string refs;
    for (int j = 0; j < 10; ++j) refs += "&l" + std::to_string(i - 1) + ";";
    levels += "<!ENTITY l" + std::to_string(i) + " \"" + refs + "\">\n";
  }
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE " + root + " [\n";
  std::string refs;
  for (int j = 0; j < 5000; ++j) refs += "&big;";
  std::string parameters = "<!ENTITY % p0 \"<!ENTITY x0 'x'>\">\n";
  for (int i = 1; i <= 9; ++i) {
    std::string inner;
    for (int j = 0; j < 10; ++j) inner += "%p" + std::to_string(i - 1) + ";";
    parameters += "<!ENTITY % p" + std::to_string(i) + " \"" + inner + "\">\n";
  }
  return {
      {"nested in the text", head + levels + "]>\n<" + root + ">&l9;</" + root + ">\n"},
      {"nested in an attribute", head + levels + "]>\n<" + root + " name=\"&l9;\"/>\n"},
      {"one long entity many times", head + "<!ENTITY big \"" + std::string(100000, 'x') + "\">\n]>\n<" + root +
                                         ">" + refs + "</" + root + ">\n"},
      {"nested parameter entities", head + parameters + "%p9;\n]>\n<" + root + "/>\n"},
  };
}

// The highest resident memory of the process so far, in bytes (0 when unknown).
inline long long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      long long kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  return 0;
}

// The resident memory of the process now, in bytes (0 when unknown).
inline long long ResidentBytesNow() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      long long kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  return 0;
}

}  // namespace kxtest
