// Annotation lines of three coloured pieces and their owning array.
#include <imagebank/CGInfoTextArray.h>

#include <foundation/GFont.h>
#include <mfc/CDC.h>
#include <testsupport/RecordingGraphics.h>

#include <gtest/gtest.h>

namespace {

void ExpectPiece(const CGDrawText& piece, const char* text, unsigned long colour) {
  EXPECT_EQ(piece.m_strText, text);
  EXPECT_EQ(piece.m_rgbColor, colour);
}

TEST(InfoText, NullPiecesStayEmptyAndWhite) {
  CGInfoTextArray array;
  ASSERT_EQ(array.Add(nullptr, 0, "Value", 0x0000FF, nullptr, 0), 0);
  const CGInfoText* item = array.GetAt(0);
  ExpectPiece(item->m_aText[0], "", 0xFFFFFF);
  ExpectPiece(item->m_aText[1], "Value", 0x0000FF);
  ExpectPiece(item->m_aText[2], "", 0xFFFFFF);
  EXPECT_EQ(array.Add(static_cast<CGInfoText*>(nullptr)), -1);
  EXPECT_EQ(array.AddACopy(nullptr), -1);
  EXPECT_EQ(array.GetSize(), 1);
}

TEST(InfoText, CopiesSkipOrStopAtNullItems) {
  CGInfoTextArray source;
  source.Add("a", 1, "b", 2, "c", 3);
  source.CArray::Add(nullptr);
  source.Add("d", 4, nullptr, 0, nullptr, 0);

  CGInfoTextArray stopped;
  stopped.CopyArray(source);
  ASSERT_EQ(stopped.GetSize(), 1);
  ExpectPiece(stopped.GetAt(0)->m_aText[2], "c", 3);
  EXPECT_NE(stopped.GetAt(0), source.GetAt(0)) << "a copy, not the same item";

  CGInfoTextArray skipped;
  skipped.Copy(source);
  ASSERT_EQ(skipped.GetSize(), 2);
  ExpectPiece(skipped.GetAt(1)->m_aText[0], "d", 4);

  std::unique_ptr<CGArray<CGInfoText>> clone(source.Clone());
  ASSERT_EQ(clone->GetSize(), 1);
  EXPECT_TRUE(clone->m_bFreeResource);
  ExpectPiece(clone->GetAt(0)->m_aText[1], "b", 2);
}

TEST(InfoText, FreeDeletesOnlyOwnedItems) {
  CGInfoText kept("x", 1, nullptr, 0, nullptr, 0);
  {
    CGInfoTextArray array;
    array.SetFreeResource(false);
    EXPECT_EQ(array.Add(&kept), 0);
    array.Free();
    EXPECT_EQ(array.GetSize(), 0);
    array.Add(&kept);
  }  // not owning: the destructor leaves the stack item alone
  ExpectPiece(kept.m_aText[0], "x", 1);
}

TEST(InfoText, WidestPieceOfAColumn) {
  CGInfoTextArray array;
  array.Add("Short", 0, "A much longer value", 0, nullptr, 0);
  array.CArray::Add(nullptr);
  array.Add("Much longer label", 0, "v", 0, "", 0);

  kxtest::RecordingGraphics graphics;
  FWK::GFont font;
  int longLabel = 0, shortLabel = 0, h = 0;
  graphics.GetTextExtent(&longLabel, &h, "Much longer label", &font);
  graphics.GetTextExtent(&shortLabel, &h, "Short", &font);
  ASSERT_GT(longLabel, shortLabel);
  EXPECT_EQ(array.GetMaxTextLength(&graphics, &font, 0), longLabel);
  EXPECT_EQ(array.GetMaxTextLength(&graphics, &font, 2), 0) << "empty pieces measure nothing";
  EXPECT_EQ(array.GetMaxTextLength(&graphics, &font, 3), 0);

  CDC screen;
  ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  CFont dcFont;
  ASSERT_TRUE(dcFont.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Tahoma"));
  dc.SelectObject(&dcFont);
  const int expected = static_cast<int>(dc.GetTextExtent(CString("A much longer value")).cx);
  ASSERT_GT(expected, 0);
  EXPECT_EQ(array.GetMaxTextLength(&dc, 1), expected);
  EXPECT_EQ(array.GetMaxTextLength(&dc, 3), 0);
}

}  // namespace
