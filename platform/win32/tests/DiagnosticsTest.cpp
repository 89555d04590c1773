#include <win32/diagnostics.h>

#include <testsupport/Diagnostics.h>
#include <testsupport/Locale.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(Diagnostics, GoToTheInstalledHookElseStandardError) {
  testing::internal::CaptureStderr();
  KxDiagnostic("slice %d of %d\r", 2, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "slice 2 of 3\r");
  {
    kxtest::DiagnosticCapture capture;
    testing::internal::CaptureStderr();
    KxDiagnostic("error reading slice %d\n", 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(capture.Take(), "error reading slice 7\n");
    {
      kxtest::DiagnosticCapture inner;
      KxDiagnostic("inner");
      EXPECT_EQ(inner.Text(), "inner");
    }
    KxDiagnostic("outer again");  // the replaced hook comes back
    EXPECT_EQ(capture.Text(), "outer again");
  }
}

TEST(Diagnostics, NumbersInTheCForm) {
  KX_FRENCH_LOCALE(french);
  kxtest::DiagnosticCapture capture;
  KxDiagnostic("%.1f mm", 2.5);
  EXPECT_EQ(capture.Text(), "2.5 mm");
}

TEST(Diagnostics, MessagesFromManyThreadsArriveWhole) {
  kxtest::DiagnosticCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) KxDiagnostic("[%d:%03d]", t, i);
    });
  for (auto& th : threads) th.join();
  const std::string text = capture.Text();
  EXPECT_EQ(text.size(), 4u * 200u * 7u);
  for (size_t i = 0; i + 7 <= text.size(); i += 7) {
    ASSERT_EQ(text[i], '[') << i;
    ASSERT_EQ(text[i + 6], ']') << i;
  }
}
