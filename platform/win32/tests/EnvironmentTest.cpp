/*
 * Exercises the ANSI environment calls and FormatMessageA, comparing both the text and the
 * returned length, because success and a short buffer are told apart by that number. The
 * environment tests work on KX_TEST_ variables of the running process, so the calls that set or
 * remove them must come before the checks that read them.
 */
#include <win32/environment.h>
#include <win32/errors.h>
#include <win32/formatmessage.h>

#include <gtest/gtest.h>

#include <string>

TEST(Environment, ExpandsKnownReferencesAndKeepsTheRest) {
  ASSERT_TRUE(SetEnvironmentVariableA("KX_TEST_ROOT", "/opt/\xE9t\xE9"));
  // Removes a value the process may have inherited, so that the unset row really meets an
  // undefined name.
  SetEnvironmentVariableA("KX_TEST_UNSET", nullptr);
  // In the second row the expected text is split into two literals because b is a hex digit and
  // would be swallowed by the \xE9 escape.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"%KX_TEST_ROOT%\\System32", "/opt/\xE9t\xE9\\System32"},
      {"a%KX_TEST_ROOT%b%KX_TEST_ROOT%", "a/opt/\xE9t\xE9" "b/opt/\xE9t\xE9"},
      {"%KX_TEST_UNSET%\\x", "%KX_TEST_UNSET%\\x"},
      {"100% sure", "100% sure"},
      {"50%%KX_TEST_ROOT%", "50%/opt/\xE9t\xE9"},
      {"%%", "%%"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char buf[256];
    DWORD n = ExpandEnvironmentStringsA(c.in, buf, sizeof buf);
    // The count includes the terminator: "50%/opt/\xE9t\xE9" has 11 characters, so 12 is returned.
    EXPECT_EQ(n, std::string(c.out).size() + 1) << c.in;
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  char small[4] = "xx";
  // The value has 8 characters, so 9 bytes are needed and 4 are offered.
  EXPECT_EQ(ExpandEnvironmentStringsA("%KX_TEST_ROOT%", small, sizeof small), 9u);
  EXPECT_STREQ(small, "xx");  // nothing written when it does not fit
}

TEST(Environment, GetAndSetInTheSystemCodePage) {
  ASSERT_TRUE(SetEnvironmentVariableA("KX_TEST_VAR", "caf\xE9"));
  // The process environment holds UTF-8: the single byte E9 passed in is seen by getenv as C3 A9.
  EXPECT_STREQ(std::getenv("KX_TEST_VAR"), "caf\xC3\xA9");
  char buf[16];
  EXPECT_EQ(GetEnvironmentVariableA("KX_TEST_VAR", buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "caf\xE9");
  // A short buffer gives the size needed with the terminator, 5, while success above gives the
  // length without it, 4.
  EXPECT_EQ(GetEnvironmentVariableA("KX_TEST_VAR", buf, 3), 5u);
  ASSERT_TRUE(SetEnvironmentVariableA("KX_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnvironmentVariableA("KX_TEST_VAR", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));
}

TEST(FormatMessage, SystemTextsOfErrorCodes) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the buffer argument is the address of a pointer, hence the cast; the
  // caller frees the text with LocalFree.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                           reinterpret_cast<LPSTR>(&text), 0, nullptr);
  ASSERT_GT(n, 2u);
  ASSERT_NE(text, nullptr);
  std::string s(text, n);
  EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
  LocalFree(text);

  char buf[128];
  EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_BAD_NETPATH, 0, buf, sizeof buf, nullptr), 0u);
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 987654, 0, buf, sizeof buf, nullptr), 0u);
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, 4, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}
