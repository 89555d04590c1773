/*
 * Checks the life of a registered handle: lookup by type, a single successful close, and no reuse
 * of the value. Probe reports its own destruction, which shows when the table gives up its
 * reference to the object.
 */
#include <win32/errors.h>
#include <win32/handles.h>

#include <gtest/gtest.h>

namespace {
// Sets a flag owned by the test, which therefore has to outlive the object.
struct Probe : KxKernelObject {
  explicit Probe(bool* destroyed) : destroyed(destroyed) {}
  ~Probe() override { *destroyed = true; }
  bool* destroyed;
};
// A second kind, used to show that typed lookup and release refuse the wrong type.
struct Other : KxKernelObject {};
}  // namespace

TEST(Handles, CloseDestroysTheObjectOnceAndRefusesASecondClose) {
  bool destroyed = false;
  // The test keeps no reference of its own, so closing the handle must destroy the object.
  HANDLE h = KxRegisterHandle(std::make_shared<Probe>(&destroyed));
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_NE(KxLookupHandleAs<Probe>(h), nullptr);
  EXPECT_EQ(KxLookupHandleAs<Other>(h), nullptr);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_TRUE(destroyed);
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(KxLookupHandle(h), nullptr);
}

TEST(Handles, ValuesAreNotReusedAndForeignValuesAreRefused) {
  bool d1 = false, d2 = false;
  HANDLE a = KxRegisterHandle(std::make_shared<Probe>(&d1));
  CloseHandle(a);
  HANDLE b = KxRegisterHandle(std::make_shared<Probe>(&d2));
  EXPECT_NE(a, b);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_FALSE(KxReleaseHandleAs<Other>(b));  // wrong kind: stays open
  EXPECT_FALSE(d2);
  EXPECT_TRUE(KxReleaseHandleAs<Probe>(b));
  EXPECT_TRUE(d2);
}

TEST(Handles, ObjectInUseOutlivesItsHandle) {
  bool destroyed = false;
  HANDLE h = KxRegisterHandle(std::make_shared<Probe>(&destroyed));
  // This shared reference keeps the object alive after the close; destruction waits until it is
  // reset.
  auto inUse = KxLookupHandle(h);
  CloseHandle(h);
  EXPECT_FALSE(destroyed);
  inUse.reset();
  EXPECT_TRUE(destroyed);
}
