/*
 * Checks where diagnostic messages go, that they arrive whole, and which module and level they
 * carry. Most cases install a DiagnosticCapture, which takes messages for its lifetime, then
 * compare the collected text. Thresholds outlast a single call, so the tests that set them also
 * reset them.
 */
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
  // The carriage return comes through as sent and no line break is added.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "slice 2 of 3\r");
  {
    kxtest::DiagnosticCapture capture;
    testing::internal::CaptureStderr();
    KxDiagnostic("error reading slice %d\n", 7);
    // The hook replaces standard error rather than adding to it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(capture.Take(), "error reading slice 7\n");
    {
      kxtest::DiagnosticCapture inner;
      KxDiagnostic("inner");
      EXPECT_EQ(inner.Text(), "inner");
    }
    KxDiagnostic("outer again");  // the replaced hook comes back
    // Take emptied the earlier text, so this also shows that "inner" did not reach the outer
    // capture.
    EXPECT_EQ(capture.Text(), "outer again");
  }
}

TEST(Diagnostics, NumbersInTheCForm) {
  // With a decimal comma in force, plain C formatting would give "2,5 mm".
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
      // One digit for the thread and three for the count make every message 7 characters, such as
      // "[2:057]".
      for (int i = 0; i < 200; ++i) KxDiagnostic("[%d:%03d]", t, i);
    });
  for (auto& th : threads) th.join();
  const std::string text = capture.Text();
  EXPECT_EQ(text.size(), 4u * 200u * 7u);
  // The total of 5600 characters would hold even for mixed messages; a bracket at both ends of
  // every 7-character step shows that none was split.
  for (size_t i = 0; i + 7 <= text.size(); i += 7) {
    ASSERT_EQ(text[i], '[') << i;
    ASSERT_EQ(text[i + 6], ']') << i;
  }
}

// A message names the module whose code sent it (here the test program itself) and its
// level; a relayed log names its own module.
TEST(Diagnostics, MessagesCarryTheirModuleAndLevel) {
  kxtest::DiagnosticCapture capture;
  KxDiagnostic("plain\n");
  KxDiagnosticAt(KxLevel::Error, "grave %d\n", 1);
  KxDiagnosticFrom(KxLevel::Warning, "dcmtk", "relayed\n");
  KxDiagnosticFrom(KxLevel::Warning, "", "nameless\n");
  const auto messages = capture.Messages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].module, "platform_win32_tests");
  EXPECT_EQ(messages[0].level, KxLevel::Info);
  EXPECT_EQ(messages[1].module, "platform_win32_tests");
  EXPECT_EQ(messages[1].level, KxLevel::Error);
  EXPECT_EQ(messages[1].text, "grave 1\n");
  EXPECT_EQ(messages[2].module, "dcmtk");
  // An empty module name is replaced by "program".
  EXPECT_EQ(messages[3].module, "program");
  EXPECT_STREQ(KxLevelName(KxLevel::Warning), "warning");
}

// Thresholds quiet a module, or every module without one of its own.
TEST(Diagnostics, ThresholdsQuietWhatIsNotWanted) {
  kxtest::DiagnosticCapture capture;
  std::string error;
  ASSERT_TRUE(KxConfigureDiagnostics("dcmtk=error, *=warning", &error)) << error;
  // A warning lies below the "error" threshold of dcmtk and is dropped, although "*" would let it
  // pass.
  KxDiagnosticFrom(KxLevel::Warning, "dcmtk", "a");
  KxDiagnosticFrom(KxLevel::Error, "dcmtk", "b");
  KxDiagnostic("c");                            // info of this program: below "*"
  KxDiagnosticAt(KxLevel::Warning, "d");        // passes "*"
  KxDiagnosticFrom(KxLevel::Trace, "qt", "e");  // below "*"
  // A module's own threshold takes precedence over "*", so the next trace message gets through.
  KxSetDiagnosticThreshold("qt", KxLevel::Trace);
  KxDiagnosticFrom(KxLevel::Trace, "qt", "f");
  // Without the reset "g", sent at info level, would still be held back by "*=warning".
  KxResetDiagnosticThresholds();
  KxDiagnostic("g");
  EXPECT_EQ(capture.Text(), "bdfg");
}

TEST(Diagnostics, AMalformedSettingIsRefusedWholeAndChangesNothing) {
  struct Case {
    const char* spec;
    bool accepted;
  } cases[] = {
      {"", true},           {"error", true},          {" imagebank = trace ,", true},
      {"imagebank=loud", false}, {"=warning", false}, {"qt=error,dcmtk", false},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(KxConfigureDiagnostics(c.spec, &error), c.accepted) << c.spec;
    // The error text is filled exactly when the setting is refused.
    EXPECT_EQ(error.empty(), c.accepted) << c.spec << ": " << error;
    // The accepted "error" setting would otherwise stay in force and swallow the info message sent
    // further down.
    KxResetDiagnosticThresholds();
  }
  // A refused list sets none of its items, not even those before the fault.
  kxtest::DiagnosticCapture capture;
  std::string error;
  EXPECT_FALSE(KxConfigureDiagnostics("*=error,qt=bad", &error));
  // Had "*=error" been applied before the fault in the second item, this info message would be
  // missing.
  KxDiagnostic("still here");
  EXPECT_EQ(capture.Text(), "still here");
}
