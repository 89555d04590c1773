// The embedded settings database server runs once per process and cannot leave the folder
// it started on: every fixture of a test program that opens a database opens it in this
// one folder (made on first use, removed when the process ends), each test in a database
// of its own name, so that a whole test program runs in one process in any order.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kxtest {

// <temporary folder>/db, the same for every caller of the process.
const std::string& ProcessDatabaseFolder();
// A database name made from text (a test's suite and name): letters and digits kept, any
// other character '_', shortened with a hash past 48 characters (names hold at most 64).
std::string DatabaseName(const std::string& text);
// DatabaseName(prefix + "<suite>_<name>") of the running test.
inline std::string DatabaseNameOfTest(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return DatabaseName(prefix + info->test_suite_name() + "_" + info->name());
}

}  // namespace kxtest
