/*
 * Exercises rectangle arithmetic and the growable array. Rectangles include their left and top
 * edges but not the right one, and empty ones drop out of a union. The array throws on a bad index
 * and fills the gap when it grows.
 */
#include <mfc/CArray.h>
#include <mfc/CRect.h>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(CRect, SizesEmptinessAndUnion) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_FALSE(r.IsRectEmpty());
  EXPECT_TRUE(CRect().IsRectNull());
  EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
  EXPECT_TRUE(r.PtInRect(POINT{10, 20}));
  EXPECT_FALSE(r.PtInRect(POINT{110, 20}));  // right edge excluded

  CRect u;
  const RECT other{-20, 30, 0, 200};
  EXPECT_TRUE(u.UnionRect(&r, &other));
  EXPECT_EQ(u, CRect(-20, 20, 110, 200));
  const RECT empty{0, 0, 0, 0};
  EXPECT_TRUE(u.UnionRect(&empty, &r));  // an empty rectangle takes no part
  EXPECT_EQ(u, r);
  EXPECT_FALSE(u.UnionRect(&empty, &empty));
  EXPECT_TRUE(u.IsRectNull());
}

TEST(CArray, AddInsertRemoveAndBounds) {
  CArray<int, int> a;
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.Add(3), 0);
  EXPECT_EQ(a.Add(5), 1);
  a.InsertAt(1, 4);
  ASSERT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a[0], 3);
  EXPECT_EQ(a[1], 4);
  EXPECT_EQ(a.GetAt(2), 5);
  a.RemoveAt(0);
  EXPECT_EQ(a.GetSize(), 2);
  EXPECT_EQ(a[0], 4);
  // Writing index 4 of a two-element array grows it to five and leaves zero in the gap, checked at
  // index 3.
  a.SetAtGrow(4, 9);
  EXPECT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a[3], 0);
  EXPECT_THROW(a.GetAt(5), std::out_of_range);
  EXPECT_THROW(a.GetAt(-1), std::out_of_range);
  EXPECT_THROW(a.RemoveAt(4, 2), std::out_of_range);

  CArray<int, int> b;
  b.Copy(a);
  EXPECT_EQ(b.GetSize(), 5);
  // Append answers the index of the first element added, which is the old size.
  EXPECT_EQ(b.Append(a), 5);
  EXPECT_EQ(b.GetSize(), 10);
  b.RemoveAll();
  EXPECT_EQ(b.GetUpperBound(), -1);
}
