// Information-text lists: pieces and colours, ownership, copies that skip or stop at
// null items, and the widest piece of a column.
#include <imagebank/CGInfoText.h>

#include <testsupport/RecordingGraphics.h>

#include <gtest/gtest.h>

#include <memory>

// Builds small CGInfoTextArray lists and checks what their items hold, how copies treat null
// items, and how wide a column of text comes out. An item has three pieces, each given as a text
// and a colour, and a column is the same piece index taken across the items. The copy test puts
// stack objects in its list, so it has to switch off the list's ownership before adding them.
TEST(InfoText, PiecesTakeTextAndColourOnlyWhenGiven) {
  CGInfoTextArray list;
  // Piece 0 gets colour 0 with a null text and reads back 0xFFFFFF: without a text, the colour
  // given is dropped too.
  EXPECT_EQ(list.Add(nullptr, 0, "12 mm", 0x0000FF, nullptr, 0), 0);
  const CGInfoText* item = list.GetAt(0);
  EXPECT_EQ(item->m_aText[0].m_strText, "");
  EXPECT_EQ(item->m_aText[0].m_rgbColor, 0xFFFFFFu);
  EXPECT_EQ(item->m_aText[1].m_strText, "12 mm");
  EXPECT_EQ(item->m_aText[1].m_rgbColor, 0x0000FFu);
  EXPECT_EQ(item->m_aText[2].m_rgbColor, 0xFFFFFFu);
  EXPECT_EQ(list.Add(static_cast<CGInfoText*>(nullptr)), -1);
  EXPECT_EQ(list.AddACopy(nullptr), -1);
  // The two refused adds above took no slot, so this copy lands at index 1.
  EXPECT_EQ(list.AddACopy(list.GetAt(0)), 1);
  EXPECT_NE(list.GetAt(1), list.GetAt(0));
  EXPECT_EQ(list.GetAt(1)->m_aText[1].m_rgbColor, 0x0000FFu);
}

TEST(InfoText, CopiesSkipOrStopAtNullItems) {
  CGInfoTextArray source;
  source.SetFreeResource(false);  // holds a null item the list must not delete
  CGInfoText a("a", 1, nullptr, 0, nullptr, 0), c("c", 3, nullptr, 0, nullptr, 0);
  source.CGArray<CGInfoText>::Add(&a);
  // The base class's Add is named because the list's own Add refuses a null with -1.
  source.CGArray<CGInfoText>::Add(nullptr);
  source.CGArray<CGInfoText>::Add(&c);

  CGInfoTextArray skipped;
  skipped.Copy(source);
  ASSERT_EQ(skipped.GetSize(), 2);
  EXPECT_EQ(skipped.GetAt(1)->m_aText[0].m_strText, "c");
  EXPECT_NE(skipped.GetAt(0), &a);

  CGArray<CGInfoText> stopped;
  // Of a, null, c, Copy kept two items; CopyArray ends at the null and keeps one, as does Clone.
  stopped.CopyArray(source);
  ASSERT_EQ(stopped.GetSize(), 1);
  std::unique_ptr<CGArray<CGInfoText>> clone(source.Clone());
  EXPECT_EQ(clone->GetSize(), 1);

  // Free without ownership empties the list and deletes nothing.
  source.Free();
  EXPECT_EQ(source.GetSize(), 0);
  EXPECT_EQ(a.m_aText[0].m_strText, "a");
}

TEST(InfoText, WidestPieceOfAColumn) {
  CGInfoTextArray list;
  list.Add("Mean", 0, "12.5", 0, "HU", 0);
  list.Add("Standard deviation", 0, "", 0, nullptr, 0);
  kxtest::RecordingGraphics g;
  FWK::GFont font;
  font.SetSize(14);
  int longest = 0, h = 0;
  kxtest::RecordingGraphics::MeasureText(&longest, &h, "Standard deviation", font);
  EXPECT_EQ(list.GetMaxTextLength(&g, &font, 0), longest);
  int value = 0;
  kxtest::RecordingGraphics::MeasureText(&value, &h, "12.5", font);
  EXPECT_EQ(list.GetMaxTextLength(&g, &font, 1), value);  // the empty piece is not measured
  // Pieces run from 0 to 2, so column 3 has no text and measures 0.
  EXPECT_EQ(list.GetMaxTextLength(&g, &font, 3), 0);
  CGInfoTextArray empty;
  EXPECT_EQ(empty.GetMaxTextLength(&g, &font, 0), 0);
}
