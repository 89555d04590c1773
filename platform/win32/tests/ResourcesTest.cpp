/*
 * Registers byte blocks under module, type and name, then finds them through the Win32 resource
 * calls by text or number.
 */
#include <win32/errors.h>
#include <win32/resources.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(Resources, FoundByModuleTypeAndNameOrNumber) {
  // The array has a sixth byte, the null, but 5 is registered, so the size reported later is 5.
  static const unsigned char text[] = "hello";
  static const unsigned char png[] = {0x89, 'P', 'N', 'G'};
  win32res::Register("resmod", "XML", "Colors", text, 5);
  win32res::Register("resmod", "PNG", "101", png, 4);

  HMODULE mod = GetModuleHandleA("resmod");
  ASSERT_NE(mod, nullptr);
  EXPECT_EQ(GetModuleHandleA("resmod"), mod);
  EXPECT_EQ(GetModuleNameOf(mod), "resmod");

  HRSRC r = FindResourceA(mod, "COLORS", "xml");  // names and types ignore letter case
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(mod, r), 5u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(mod, r)), "hello", 5), 0);

  // A number finds the resource registered under the text "101", and so does the "#101" form
  // below.
  HRSRC byNumber = FindResourceA(mod, MAKEINTRESOURCE(101), "PNG");
  ASSERT_NE(byNumber, nullptr);
  EXPECT_EQ(SizeofResource(mod, byNumber), 4u);
  EXPECT_NE(FindResourceA(mod, "#101", "PNG"), nullptr);

  EXPECT_EQ(FindResourceA(mod, MAKEINTRESOURCE(102), "PNG"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // No resource was registered for "other", so the lookup must not fall back to those of resmod.
  EXPECT_EQ(FindResourceA(GetModuleHandleA("other"), "Colors", "XML"), nullptr);
}
