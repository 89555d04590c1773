/*
 * Pins down how a mouse move changes the window centre and width, and how the exception and the
 * last-error holder keep their texts. The windowing table gives a move, a start and the expected
 * result; horizontal moves change the width and vertical ones the centre. Results are whole
 * numbers, and the width stays within 1 to 65536.
 */
#include <corekit/CXB_Error.h>
#include <corekit/XB_CalcWindowingValues.h>
#include <corekit/XB_Exception.h>

#include <gtest/gtest.h>

TEST(Windowing, MouseMovesChangeCentreAndWidth) {
  // In the first row 400 + 5 + 0.8 = 405.8 becomes 405: half of the 10 pixels, plus 0.2 % of 400,
  // truncated. With both flags set, 9 pixels add a third, 3, giving 403; a coarse move would add
  // at least 9.
  struct Case {
    const char* name;
    int dx, dy, centre, width;
    bool fine, coarse;
    int wantCentre, wantWidth;
  } cases[] = {
      {"right 10 widens by half the move and 0.2 %", 10, 0, 40, 400, false, false, 40, 405},
      {"one pixel moves by the whole pixel", 1, 0, 40, 400, false, false, 40, 401},
      {"left 10 narrows (394.2 truncated)", -10, 0, 40, 400, false, false, 40, 394},
      {"a far coarse move left stops at width 1", -2000, 0, 40, 100, false, true, 40, 1},
      {"fine move down by 9 raises the centre by a third", 0, 9, 40, 400, true, false, 43, 400},
      {"fine moves of 2 pixels or less take the half", 2, 2, 1000, 1000, true, false, 1001, 1001},
      {"coarse moves take the whole move and 0.1 %", 10, -10, 1000, 1000, false, true, 980, 1020},
      {"the width is capped at 65536", 1000, 0, 40, 65000, false, true, 40, 65536},
      {"the centre is capped at 65536", 0, 1000, 65000, 400, false, true, 65536, 400},
      {"the centre may become negative", 0, -100, 10, 400, false, false, -40, 400},
      {"fine takes precedence over coarse", 9, 0, 0, 400, true, true, 0, 403},
      {"no move changes nothing", 0, 0, -300, 1, false, false, -300, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int centre = c.centre, width = c.width;
    // Centre and width are read and overwritten in place, hence the copies made for each row.
    XB_CalcWindowingValues(c.dx, c.dy, &centre, &width, c.fine, c.coarse);
    EXPECT_EQ(centre, c.wantCentre);
    EXPECT_EQ(width, c.wantWidth);
  }
}

TEST(Windowing, ExceptionAndErrorHolder) {
  // Built from a code, the exception has an empty text; built from a text, it has code 0.
  const XB_Exception byCode(5);
  EXPECT_STREQ(byCode.what(), "");
  EXPECT_EQ(byCode.getCode(), 5);
  const XB_Exception byText("x");
  EXPECT_EQ(byText.getCode(), 0);
  EXPECT_STREQ(byText.what(), "x");
  XB_Exception copy(byCode);
  copy = byText;
  EXPECT_STREQ(copy.what(), "x");
  try {
    // Caught as std::exception, so what() must work through the base class.
    throw XB_Exception("thrown");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "thrown");
  }

  VARN_Utils::CXB_Error error;
  EXPECT_TRUE(error.o_GetLastError().IsEmpty());
  error.o_SetLastError("disk full");
  VARN_Utils::CXB_Error other(error);
  error.o_SetLastError("");
  // The copy was taken before the original was cleared and keeps its own text.
  EXPECT_STREQ(other.o_GetLastError(), "disk full");
  EXPECT_STREQ(error.o_GetLastError(), "");
}
