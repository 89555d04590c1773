// Helpers of the XML layer's tests: the layer started once per test program, and a
// private temporary folder per test.
#pragma once

#include <domkit/CGXML.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kxtest {

// The XML layer started once for the whole test program, as the main program does.
class XmlLayer : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(XML::CGXML::initXmlAPI()); }
  void TearDown() override { XML::CGXML::TerminateXmlAPI(); }
};
inline ::testing::Environment* const g_xmlLayer = ::testing::AddGlobalTestEnvironment(new XmlLayer);

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-xml-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  std::string File(const std::string& name) const { return (m_path / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string path = File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path m_path;
};

// Gives access to every entry of an error list.
struct ErrorList : XML::CError {
  static const std::vector<XML::sError>& Of(const XML::CError* list) {
    return static_cast<const ErrorList*>(list)->m_vErrors;
  }
};

}  // namespace kxtest
