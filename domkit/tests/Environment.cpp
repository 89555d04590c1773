// Starts the XML layer once for the whole test program, as the main program does.
#include <domkit/CGXML.h>

#include <gtest/gtest.h>

namespace {
class XmlLayer : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(XML::CGXML::initXmlAPI()); }
  void TearDown() override { XML::CGXML::TerminateXmlAPI(); }
};
[[maybe_unused]] ::testing::Environment* const g_layer = ::testing::AddGlobalTestEnvironment(new XmlLayer);
}  // namespace
