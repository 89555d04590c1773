/*
 * Checks the type thrown by pointer, its message cut to seven characters plus terminator, and a
 * null buffer refused; the catcher calls Delete.
 */
#include <mfc/CInvalidArgException.h>

#include <gtest/gtest.h>

TEST(CInvalidArgException, ThrownAsAPointerWithItsMessage) {
  try {
    AfxThrowInvalidArgException();
    FAIL() << "nothing thrown";
  } catch (CException* e) {
    ASSERT_NE(dynamic_cast<CInvalidArgException*>(e), nullptr);
    char text[8];
    EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
    EXPECT_STREQ(text, "Invalid");  // cut to the buffer
    EXPECT_FALSE(e->GetErrorMessage(nullptr, 0));
    e->Delete();
  }
}
