// The imaging set-up (ImageSetUp.h) as a GoogleTest environment: a test program registers
// it once with ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment).
#pragma once

#include <testsupport/ImageSetUp.h>

#include <gtest/gtest.h>

namespace kxtest {

class ImageEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { SetUpImaging(); }
  void TearDown() override { TearDownImaging(); }
};

}  // namespace kxtest
