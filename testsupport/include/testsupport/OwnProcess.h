// A test whose set-up a process can make only once, with options of its own (the program's
// application object started with its own toolbar, registry value, preferences or language),
// runs in a process of its own: where the process runs that test alone (CTest runs each test
// so) it runs in place; in a run of many tests (the whole program, shuffled or not) the test
// program starts itself again on that one test and the test fails with the child's output
// when the child fails. So the first start of such a process is always the test's own, and
// no option it sets reaches the other tests.
#pragma once

#include <testsupport/Process.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kxtest {

// True where the running test is to go on in this process (it is the only test this process
// runs); otherwise runs it in a child run of this test program, records the child's failure
// (with its output) as this test's, and answers false: the caller then ends the test
// (`return` in a test body, GTEST_SKIP() in a fixture's SetUp).
inline bool InAProcessOfItsOwn() {
  const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
  if (unit->test_to_run_count() == 1) return true;
  const ::testing::TestInfo* test = unit->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::string output;
  const int status =
      RunProgram({std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + name}, &output, true);
  EXPECT_EQ(status, 0) << name << " in a process of its own:\n" << output;
  // The child ran the test (a test that skips there for a missing tool counts as run).
  EXPECT_TRUE(output.find("[  PASSED  ] 1 test") != std::string::npos ||
              output.find("[  SKIPPED ] 1 test") != std::string::npos)
      << name << " did not run in a process of its own:\n" << output;
  return false;
}

// What a fixture's SetUp says when it ends a test that ran in a process of its own.
inline const char* const kRanInAProcessOfItsOwn = "run and checked in a process of its own";

}  // namespace kxtest
