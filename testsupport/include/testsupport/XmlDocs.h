// Helpers of the tests of XML documents: the XML layer started once per test program (as
// the main program does), documents loaded from text, and the whole error list.
// Header-only: only programs that link domkit include it.
#pragma once

#include <domkit/CGXML.h>

#include <gtest/gtest.h>

#include <string>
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

}  // namespace kxtest
