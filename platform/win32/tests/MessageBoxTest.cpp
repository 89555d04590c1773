/*
 * Covers the message box both ways: printed to stderr and answered with its default button, or
 * passed to an installed handler whose result becomes the answer.
 */
#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <string>

TEST(MessageBoxes, WithoutAHandlerTheBoxIsPrintedAndAnswersItsDefaultButton) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Could not load the file", "Error:", MB_OK), IDOK);
  // The caption is printed as given and followed by a colon, hence two here.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error:: Could not load the file\n");
  // MB_DEFBUTTON2 and MB_DEFBUTTON3 pick the answer by position: the second of Abort, Retry,
  // Ignore is IDRETRY.
  struct Case { UINT type; int answer; } cases[] = {
      {MB_OKCANCEL, IDOK},           {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_RETRYCANCEL, IDRETRY},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "?", "Q", c.type), c.answer) << c.type;
    testing::internal::GetCapturedStderr();
  }
}

TEST(MessageBoxes, AnInstalledHandlerShowsTheBox) {
  std::string seen;
  // The handler writes to a local variable, so the previous one must be back before this test
  // ends.
  KxMessageBoxHandler previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR caption, UINT type) {
    seen = std::string(caption) + "|" + text + "|" + std::to_string(type);
    return IDNO;
  });
  EXPECT_EQ(MessageBoxA(nullptr, "Save?", "Viewer", MB_YESNO), IDNO);
  // 4 is the value of MB_YESNO, handed on unchanged.
  EXPECT_EQ(seen, "Viewer|Save?|4");
  KxSetMessageBoxHandler(previous);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Save?", "Viewer", MB_YESNO), IDYES);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Viewer: Save?\n");
}
