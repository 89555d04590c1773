/*
 * Compares the version block of the running test program with the name and version declared in the
 * top-level CMakeLists.txt, so the expected values follow the project without edits here. One
 * class reads single texts from a given file, the other gathers the application's texts and
 * numbers in a reading that must come before its getters give anything. Copies, files without a
 * block and repeated readings are covered too.
 */
#include <corekit/CVersionInformation.h>
#include <corekit/XB_Version.h>

#include <win32/files.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

using VARN_Utils::CVersionInformation;

namespace {

// The project's name and version as the top-level build file declares them.
struct Project {
  std::string name;
  unsigned v[4] = {0, 0, 0, 0};
};

// Finds the project(NAME VERSION n.n...) line and splits it. If nothing matches, the name stays
// empty and the numbers stay 0.
Project ReadProject() {
  Project p;
  std::ifstream in(std::string(KX_SOURCE_DIR) + "/CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  // Must be a named string: the match results point into it.
  const std::string s = text.str();
  std::smatch m;
  if (std::regex_search(s, m, std::regex(R"(project\((\w+)\s+VERSION\s+([0-9.]+))"))) {
    p.name = m[1];
    // Parts that are not given keep their 0, so a version 1.2 becomes 1, 2, 0, 0.
    std::sscanf(m[2].str().c_str(), "%u.%u.%u.%u", &p.v[0], &p.v[1], &p.v[2], &p.v[3]);
  }
  return p;
}

std::string ProgramPath() {
  // Zero-filled, so the path is an empty text if the call writes nothing.
  char path[4096] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

}  // namespace

TEST(Version, TheProgramsProductVersionAndName) {
  const Project project = ReadProject();
  // Stops here if the build file could not be read or parsed, as empty expected values would prove
  // nothing.
  ASSERT_FALSE(project.name.empty());
  CVersionInformation info(ProgramPath().c_str());
  char version[64];
  std::snprintf(version, sizeof version, "%u.%u.%u.%u", project.v[0], project.v[1], project.v[2], project.v[3]);
  EXPECT_STREQ(info.getVersionInformation("ProductVersion"), version);
  EXPECT_STREQ(info.getVersionInformation("ProductName"), project.name.c_str());
  // Keys compare exactly; other keys give nothing.
  EXPECT_STREQ(info.getVersionInformation("FileVersion"), "");
  // Differs from the accepted key in case alone.
  EXPECT_STREQ(info.getVersionInformation("productversion"), "");
  EXPECT_STREQ(info.getVersionInformation(nullptr), "");

  // A copy owns its own block and outlives the original.
  auto* original = new CVersionInformation(ProgramPath().c_str());
  CVersionInformation copy(*original);
  // Starts without a version block, so what it returns later can only come from the assignment.
  CVersionInformation assigned("");
  assigned = *original;
  delete original;
  EXPECT_STREQ(copy.getVersionInformation("ProductName"), project.name.c_str());
  EXPECT_STREQ(assigned.getVersionInformation("ProductVersion"), version);
}

TEST(Version, AFileWithoutAVersionBlockGivesEmptyTexts) {
  CVersionInformation none((std::string(KX_SOURCE_DIR) + "/CMakeLists.txt").c_str());
  EXPECT_STREQ(none.getVersionInformation("ProductVersion"), "");
  EXPECT_STREQ(none.getVersionInformation("ProductName"), "");
  CVersionInformation missing("/no/such/program");
  EXPECT_STREQ(missing.getVersionInformation("ProductName"), "");
  CVersionInformation null(nullptr);
  EXPECT_STREQ(null.getVersionInformation("ProductName"), "");
}

TEST(Version, VersionTextsAndNumbersOfTheApplication) {
  const Project project = ReadProject();
  XB_Version v;
  // Before the reading the texts are empty and the numbers 0.
  EXPECT_STREQ(v.o_strGetProductName(), "");
  EXPECT_EQ(v.o_nGetNumero1_Projet(), 0);
  EXPECT_EQ(v.o_bLectureInfos(), 1);
  char numbers[64];
  // This class separates the numbers with a comma and a space, where the ProductVersion text uses
  // dots.
  std::snprintf(numbers, sizeof numbers, "%u, %u, %u, %u", project.v[0], project.v[1], project.v[2], project.v[3]);
  EXPECT_STREQ(v.o_strGetProductName(), project.name.c_str());
  EXPECT_STREQ(v.o_strGetVersion(), numbers);
  EXPECT_STREQ(v.o_strGetCompanyName(), "Varnworks");
  EXPECT_STREQ(v.o_strGetCopyright(), "Copyright (C) Varnworks");
  EXPECT_STREQ(v.o_strGetSerialNumber(), "");  // the block has no comments
  EXPECT_EQ(v.o_nGetNumero1_Projet(), static_cast<int>(project.v[0]));
  EXPECT_EQ(v.o_nGetNumero2_Evolution(), static_cast<int>(project.v[1]));
  EXPECT_EQ(v.o_nGetNumero3_Anomalie(), static_cast<int>(project.v[2]));
  EXPECT_EQ(v.o_nGetNumero4_Interne(), static_cast<int>(project.v[3]));

  // A second reading appends the texts again, except the company name.
  XB_Version copy(v);
  EXPECT_EQ(copy.o_bLectureInfos(), 1);
  EXPECT_EQ(copy.o_strGetProductName(), CString(project.name.c_str()) + project.name.c_str());
  EXPECT_STREQ(copy.o_strGetCompanyName(), "Varnworks");

  std::string app;
  EXPECT_TRUE(XB_Version::GetAppVersion(&app));
  // The application text has just the first two numbers, in the form name/1.2.
  EXPECT_EQ(app, project.name + "/" + std::to_string(project.v[0]) + "." + std::to_string(project.v[1]));
  std::string os;
  EXPECT_TRUE(XB_Version::GetOSVersion(&os));
  // The system varies, so only the shape is checked: a word, a space and major.minor.
  EXPECT_TRUE(std::regex_match(os, std::regex(R"(\S+ \d+\.\d+)"))) << os;
}
