/*
 * Checks two process-wide settings, the resource module and the application name, including that
 * the name becomes the message box caption. Each test puts the defaults back because the state
 * outlives it.
 */
#include <mfc/ModuleState.h>

#include <win32/resources.h>

#include <gtest/gtest.h>

#include <string>

TEST(ModuleState, ResourceModuleCanBeSwitchedAndRestored) {
  EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleA(nullptr));
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
  HINSTANCE other = GetModuleHandleA("platform_mfc_tests_other");
  AfxSetResourceHandle(other);
  EXPECT_EQ(AfxGetResourceHandle(), other);
  EXPECT_EQ(AfxGetModuleState()->m_hCurrentResourceHandle, other);
  AfxSetResourceHandle(AfxGetInstanceHandle());
  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleA(nullptr));
}

TEST(ModuleState, TheApplicationNameDefaultsToTheProgramsName) {
  EXPECT_STREQ(AfxGetAppName(), "platform_mfc_tests");
  const char* before = AfxGetAppName();
  AfxSetAppName("KOLTOXU");
  EXPECT_STREQ(AfxGetAppName(), "KOLTOXU");
  EXPECT_STREQ(before, "platform_mfc_tests");  // still valid
  // The caption expected below is the default name, so it must be restored first.
  AfxSetAppName(before);

  std::string caption;
  KxMessageBoxHandler previous = KxSetMessageBoxHandler([&](HWND, LPCSTR, LPCSTR c, UINT) {
    caption = c;
    return IDOK;
  });
  EXPECT_EQ(AfxMessageBox("done"), IDOK);
  EXPECT_EQ(caption, "platform_mfc_tests");
  // The handler captures caption by reference and must not stay installed once this test returns.
  KxSetMessageBoxHandler(previous);
}
