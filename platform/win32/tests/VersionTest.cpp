/*
 * Reads the version block of the running test program through the Win32 version calls and compares
 * it with the name and version that the top-level CMakeLists.txt declares. ProjectVersion supplies
 * the expected values, ReadBlock fetches the raw block, and Text looks up one string in it. The
 * remaining tests cover how a program file is found by name and which errors other files and bad
 * arguments give.
 */
#include <win32/errors.h>
#include <win32/files.h>
#include <win32/version.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The project's name and version as the top-level build file declares them.
void ProjectVersion(std::string& name, unsigned v[4]) {
  std::ifstream in(std::string(KX_SOURCE_DIR) + "/CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  std::smatch m;
  const std::string s = text.str();
  // m refers into s, so s has to be a named string that outlives it. ASSERT_TRUE works only in a
  // function returning void, and on failure it leaves this helper but not the calling test.
  ASSERT_TRUE(std::regex_search(s, m, std::regex(R"(project\((\w+)\s+VERSION\s+([0-9.]+))")));
  name = m[1];
  // Cleared first, because sscanf leaves parts it does not find untouched: a declared 3.2 gives 3,
  // 2, 0, 0.
  v[0] = v[1] = v[2] = v[3] = 0;
  std::sscanf(m[2].str().c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]);
}

std::vector<unsigned char> ReadBlock(const char* file) {
  // Starts at 1 so that the 0 checked below must have been written by the call.
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeA(file, &handle);
  EXPECT_GT(size, 0u) << file;
  EXPECT_EQ(handle, 0u);
  std::vector<unsigned char> block(size);
  EXPECT_TRUE(GetFileVersionInfoA(file, 0, size, block.data()));
  return block;
}

std::string Text(const std::vector<unsigned char>& block, const char* path) {
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), path, &value, &length)) return "<none>";
  EXPECT_EQ(length, std::string(static_cast<const char*>(value)).size() + 1);
  return static_cast<const char*>(value);
}

}  // namespace

TEST(VersionBlock, TheProgramsBlockCarriesTheProjectsNameAndVersion) {
  std::string name;
  unsigned v[4];
  ProjectVersion(name, v);
  char path[4096];
  ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
  const auto block = ReadBlock(path);

  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
  // Each DWORD holds two parts, the first in the high 16 bits: 3.2 becomes 0x00030002.
  EXPECT_EQ(fixed->dwProductVersionMS, (v[0] << 16) | v[1]);
  EXPECT_EQ(fixed->dwProductVersionLS, (v[2] << 16) | v[3]);
  EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);

  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  // Two 16-bit words read as one little-endian DWORD: language 040C in the low half, code page
  // 04E4 in the high half. Together they form the table name 040c04e4 in the paths below.
  EXPECT_EQ(*static_cast<const DWORD*>(value), 0x04E4040Cu);

  char version[64];
  std::snprintf(version, sizeof version, "%u, %u, %u, %u", v[0], v[1], v[2], v[3]);
  // Covers keys spelled with and without a space, differing case, a path without its leading
  // backslash, and a missing key and table.
  struct Case { const char* path; std::string want; } cases[] = {
      {"\\StringFileInfo\\040c04e4\\ProductName", name},
      {"\\StringFileInfo\\040c04e4\\Product Name", name},
      {"\\stringfileinfo\\040C04E4\\productname", name},
      {"StringFileInfo\\040c04e4\\ProductName", name},
      {"\\StringFileInfo\\040c04e4\\ProductVersion", version},
      {"\\StringFileInfo\\040c04e4\\FileVersion", version},
      {"\\StringFileInfo\\040c04e4\\CompanyName", "Varnworks"},
      {"\\StringFileInfo\\040c04e4\\Company Name", "Varnworks"},
      {"\\StringFileInfo\\040c04e4\\Copyright", "Copyright (C) Varnworks"},
      {"\\StringFileInfo\\040c04e4\\OriginalFilename", "platform_win32_tests"},
      {"\\StringFileInfo\\040c04e4\\Comments", "<none>"},
      {"\\StringFileInfo\\04090000\\ProductName", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(block, c.path), c.want) << c.path;
}

TEST(VersionBlock, TheProgramIsFoundByItsBareNameWithOrWithoutExe) {
  for (const char* file : {"platform_win32_tests", "platform_win32_tests.exe", "platform_win32_tests.EXE"})
    EXPECT_GT(GetFileVersionInfoSizeA(file, nullptr), 0u) << file;
  char path[4096];
  ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
  // The suffix is accepted after a full path too, although the file itself was reported without
  // this addition.
  EXPECT_GT(GetFileVersionInfoSizeA((std::string(path) + ".exe").c_str(), nullptr), 0u);
}

TEST(VersionBlock, OtherFilesHaveNone) {
  const std::string other = std::string(KX_SOURCE_DIR) + "/CMakeLists.txt";
  EXPECT_EQ(GetFileVersionInfoSizeA(other.c_str(), nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(GetFileVersionInfoSizeA("/no/such/program", nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileVersionInfoSizeA("", nullptr), 0u);
  EXPECT_EQ(GetFileVersionInfoSizeA(nullptr, nullptr), 0u);
  // Too small for the block, so the call has to fail instead of filling in a part of it.
  char small[8];
  EXPECT_FALSE(GetFileVersionInfoA("platform_win32_tests", 0, sizeof small, small));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  const unsigned char notABlock[64] = {};
  LPVOID value = nullptr;
  EXPECT_FALSE(VerQueryValueA(notABlock, "\\", &value, nullptr));
}
