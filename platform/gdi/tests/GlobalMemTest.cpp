// Movable and fixed global memory blocks.
#include <gdi/globalmem.h>
#include <win32/errors.h>

#include <gtest/gtest.h>

#include <cstring>

// Walks global memory blocks through their life: a movable one is locked, unlocked, grown and
// freed, then a fixed one is checked whose handle is already the pointer. Lock count and last
// error carry over between calls, so the order of the steps matters.
TEST(GlobalMemory, MovableBlockLocksCountAndKeepsContentAcrossReallocation) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), h) << "a movable handle is not its address";
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0) << "zero-filled";
  std::memcpy(p, "0123456789abcdef", 16);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  EXPECT_EQ(GlobalHandle(p + 5), h);
  // Dropping the last lock returns FALSE as well, so only the last error separates this success
  // from the refused second unlock.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(GlobalUnlock(h)) << "not locked any more";
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  ASSERT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 64u);
  p = static_cast<unsigned char*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
  for (int i = 16; i < 64; ++i) EXPECT_EQ(p[i], 0);
  // A locked block does not move unless the caller allows it.
  EXPECT_EQ(GlobalReAlloc(h, 4096, 0), nullptr);
  // Releases the lock taken after the growth, which had to stay held for the refused move.
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr) << "a freed handle is refused";
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
}

TEST(GlobalMemory, FixedBlockIsItsOwnAddress) {
  HGLOBAL h = GlobalAlloc(GPTR, 8);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_EQ(GlobalSize(h), 8u);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
}
