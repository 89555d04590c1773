/*
 * Compares resources embedded in the corekit_tests module with the source files they were built
 * from, both as memory copies and as files written to disk. Loading names its module explicitly,
 * whereas writing a file uses the current resource module, which the fixture therefore switches
 * and restores. The last test, on its own, times the sleep function.
 */
#include <corekit/CRessourcesManagement.h>
#include <corekit/Sleep.h>

#include <mfc/ModuleState.h>
#include <win32/resources.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using VARN_Utils::CRessourcesManagement;

namespace {

std::string FileText(const std::filesystem::path& p) {
  // Binary mode keeps the bytes as they are, so the comparison with the resource is exact.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Source(const char* relative) {
  return FileText(std::filesystem::path(KX_SOURCE_DIR) / "corekit" / "tests" / "data" / relative);
}

// A copied resource as text, freed as the caller must.
std::string Loaded(const char* name, const char* type, int& size) {
  void* bytes = CRessourcesManagement::LoadFromRessource(GetModuleHandleA("corekit_tests"), name, type, size);
  if (!bytes) return "<none>";
  // The length comes from size, so the bytes need no terminating zero.
  std::string text(static_cast<const char*>(bytes), static_cast<size_t>(size));
  // The cast matters: delete[] on a void pointer is not valid, and the buffer is an array of BYTE.
  delete[] static_cast<BYTE*>(bytes);
  return text;
}

class ResourceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and other tests out of this folder.
    folder = std::filesystem::temp_directory_path() / ("corekit-res-" + std::to_string(getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    // The resource handle outlives the test, so the old one is kept for TearDown to put back.
    previous = AfxGetResourceHandle();
    AfxSetResourceHandle(GetModuleHandleA("corekit_tests"));
  }
  void TearDown() override {
    AfxSetResourceHandle(previous);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  HINSTANCE previous = nullptr;
};

}  // namespace

TEST(RessourcesManagement, LoadsCopiesOfResourcesByNumberAndType) {
  int size = -1;
  EXPECT_EQ(Loaded(MAKEINTRESOURCE(2001), "XML", size), Source("settings.xml"));
  EXPECT_EQ(size, static_cast<int>(Source("settings.xml").size()));
  // "HTML" stands for the standard HTML type; another spelling is a type of its own name.
  EXPECT_EQ(Loaded(MAKEINTRESOURCE(120), "HTML", size), Source("page.html"));
  // 120 and 121 are each found under one spelling only, which shows that the two types are kept
  // apart.
  EXPECT_EQ(Loaded(MAKEINTRESOURCE(121), "HTML", size), "<none>");
  EXPECT_EQ(Loaded(MAKEINTRESOURCE(121), "html", size), Source("page.html"));
  EXPECT_EQ(Loaded(MAKEINTRESOURCE(120), "html", size), "<none>");
  // The call before left the size of the page here, so 0 shows that a failed load resets it.
  EXPECT_EQ(size, 0);
  // Names as texts ("#n" is the number n).
  EXPECT_EQ(Loaded("#2001", "XML", size), Source("settings.xml"));
  // Missing or empty resources give nothing.
  EXPECT_EQ(Loaded(MAKEINTRESOURCE(9999), "XML", size), "<none>");
  EXPECT_EQ(size, 0);
  // Resource 2002 is the empty one; it gives a null pointer and not a buffer of length 0.
  EXPECT_EQ(Loaded(MAKEINTRESOURCE(2002), "XML", size), "<none>");
  EXPECT_EQ(size, 0);
  EXPECT_EQ(Loaded(nullptr, "XML", size), "<none>");
}

TEST(RessourcesManagement, LoadBuffersArePositiveSizesOnly) {
  EXPECT_EQ(CRessourcesManagement::AllocateMemoryForLoadBuffer(0), nullptr);
  EXPECT_EQ(CRessourcesManagement::AllocateMemoryForLoadBuffer(-5), nullptr);
  // unique_ptr<BYTE[]> releases with delete[], the form these buffers need.
  std::unique_ptr<BYTE[]> buffer(static_cast<BYTE*>(CRessourcesManagement::AllocateMemoryForLoadBuffer(16)));
  ASSERT_NE(buffer, nullptr);
  // Touches the last of the 16 bytes, which a memory checker would report if the block were too
  // short.
  buffer[15] = 1;
}

TEST_F(ResourceFiles, WritesAResourceOfTheCurrentResourceModuleToAFile) {
  const auto target = folder / "settings.xml";
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the file is generated. Being longer, it would leave a tail if the file were not truncated.
  std::ofstream(target) << "an older and much longer content that must disappear entirely from the file\n";
  ASSERT_TRUE(CRessourcesManagement::GenerateFileFromRessource(target.string().c_str(), 2001, "XML"));
  EXPECT_EQ(FileText(target), Source("settings.xml"));
  // Nothing is written for a missing resource or a folder that does not exist.
  const auto missing = folder / "missing.xml";
  EXPECT_FALSE(CRessourcesManagement::GenerateFileFromRessource(missing.string().c_str(), 9999, "XML"));
  EXPECT_FALSE(std::filesystem::exists(missing));
  // The folder "no" is not created on the way, so the call fails.
  EXPECT_FALSE(CRessourcesManagement::GenerateFileFromRessource((folder / "no" / "x.xml").string().c_str(), 2001,
                                                                "XML"));
  // The resource module is the one the module state names now.
  AfxSetResourceHandle(GetModuleHandleA(nullptr));
  // The main program has no resource 2001, so the same call that worked above now fails.
  EXPECT_FALSE(CRessourcesManagement::GenerateFileFromRessource((folder / "main.xml").string().c_str(), 2001, "XML"));
}

TEST(Sleep, BlocksForWholeSeconds) {
  const auto start = std::chrono::steady_clock::now();
  // Qualified, because unistd.h also declares a sleep.
  VARN_Utils::sleep(1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  const auto again = std::chrono::steady_clock::now();
  VARN_Utils::sleep(0);
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(1));
}
