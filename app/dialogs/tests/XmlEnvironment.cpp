// The XML layer started once for the whole test program, as the program does at start-up.
#include <domkit/CGXML.h>

#include <gtest/gtest.h>

namespace {
class XmlEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(XML::CGXML::initXmlAPI()); }
  void TearDown() override { XML::CGXML::TerminateXmlAPI(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);
}  // namespace
