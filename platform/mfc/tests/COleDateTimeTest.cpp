/*
 * Pins down how a date and time map to a DATE, a double counting days from 30 December 1899 with
 * the time as its fraction. One table is run both ways, from fields to the number and from the
 * number back to fields and text. Other tests cover rejected input, rounding, the null state,
 * ordering and the clock. A bad value shows in the status, and the getters then answer -1.
 */
#include <mfc/COleDateTime.h>

#include <gtest/gtest.h>

#include <cmath>

TEST(COleDateTime, DefaultIsTheOriginAndValid) {
  COleDateTime d;
  EXPECT_EQ(d.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(static_cast<DATE>(d), 0.0);
  EXPECT_STREQ(d.Format("%Y-%m-%d %H:%M:%S"), "1899-12-30 00:00:00");
}

TEST(COleDateTime, FieldsAndDayCountsAgree) {
  // dayOfWeek runs from 1 for Sunday, so Thursday 15 March 2012 is 5. Day 61 is 1 March 1900
  // because 1900 has no 29 February: 1 + 31 + 28 + 1.
  struct Case { int y, mo, d, h, mi, s; DATE dt; const char* text; int dayOfWeek; } cases[] = {
      {2012, 3, 15, 0, 0, 0, 40983.0, "2012-03-15 00:00:00", 5},
      {2012, 3, 15, 12, 0, 0, 40983.5, "2012-03-15 12:00:00", 5},
      {1900, 3, 1, 0, 0, 0, 61.0, "1900-03-01 00:00:00", 5},
      {1899, 12, 31, 0, 0, 0, 1.0, "1899-12-31 00:00:00", 1},
      // Before the origin the day is negative and the time still counts forward.
      {1899, 12, 29, 6, 0, 0, -1.25, "1899-12-29 06:00:00", 6},
      {1899, 12, 30, 18, 0, 0, 0.75, "1899-12-30 18:00:00", 7},
      {100, 1, 1, 0, 0, 0, -657434.0, "100-01-01 00:00:00", 6},
      {9999, 12, 31, 0, 0, 0, 2958465.0, "9999-12-31 00:00:00", 6},
      {2000, 2, 29, 23, 59, 59, 36585.0 + 86399.0 / 86400.0, "2000-02-29 23:59:59", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    COleDateTime built(c.y, c.mo, c.d, c.h, c.mi, c.s);
    ASSERT_EQ(built.GetStatus(), COleDateTime::valid);
    // The tolerance is under a tenth of a millisecond (1e-9 of a day), since fractions such as
    // 86399/86400 have no exact double.
    EXPECT_NEAR(static_cast<DATE>(built), c.dt, 1e-9);
    COleDateTime fromDate(c.dt);
    EXPECT_EQ(fromDate.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(fromDate.GetYear(), c.y);
    EXPECT_EQ(fromDate.GetMonth(), c.mo);
    EXPECT_EQ(fromDate.GetDay(), c.d);
    EXPECT_EQ(fromDate.GetHour(), c.h);
    EXPECT_EQ(fromDate.GetMinute(), c.mi);
    EXPECT_EQ(fromDate.GetSecond(), c.s);
    EXPECT_EQ(fromDate.GetDayOfWeek(), c.dayOfWeek);
    EXPECT_STREQ(fromDate.Format("%Y-%m-%d %H:%M:%S"), c.text);
  }
}

TEST(COleDateTime, OutOfRangeFieldsMakeTheValueInvalidAndKeepTheDayCount) {
  struct Case { int y, mo, d, h, mi, s; } cases[] = {
      {2012, 2, 30, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2011, 2, 29, 0, 0, 0}, {2012, 4, 31, 0, 0, 0},
      {2012, 13, 1, 0, 0, 0}, {2012, 0, 1, 0, 0, 0},  {2012, 1, 0, 0, 0, 0},  {99, 1, 1, 0, 0, 0},
      {10000, 1, 1, 0, 0, 0}, {2012, 1, 1, 24, 0, 0}, {2012, 1, 1, 0, 60, 0}, {2012, 1, 1, 0, 0, 60},
      {2012, 1, 1, -1, 0, 0},
  };
  for (const auto& c : cases) {
    // Starting from a valid, non-zero date shows that a failed set changes the status but leaves
    // 40983 in place.
    COleDateTime d(2012, 3, 15, 0, 0, 0);
    EXPECT_EQ(d.SetDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), 1) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(d.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(static_cast<DATE>(d), 40983.0);
    EXPECT_EQ(d.GetYear(), -1);
    EXPECT_STREQ(d.Format("%Y"), "Invalid DateTime");
  }
}

TEST(COleDateTime, DayCountsOutsideTheCalendarAreInvalid) {
  // The first two lie one day beyond either end of the table above; NaN fails every ordered
  // comparison, so a plain below-or-above test would let it through.
  for (DATE dt : {-657435.0, 2958466.0, std::nan("")}) {
    COleDateTime d(dt);
    EXPECT_EQ(d.GetStatus(), COleDateTime::invalid) << dt;
    EXPECT_EQ(d.GetDay(), -1);
  }
}

TEST(COleDateTime, FieldsRoundToTheNearestSecond) {
  // Just short of midnight rounds into the next day; just past a second rounds down.
  COleDateTime nearMidnight(40983.0 + 86399.6 / 86400.0);
  // 86399.6 seconds round to 86400, a full day, so the carry must reach the date as well as the
  // time.
  EXPECT_STREQ(nearMidnight.Format("%Y-%m-%d %H:%M:%S"), "2012-03-16 00:00:00");
  COleDateTime pastSecond(40983.0 + 45045.3 / 86400.0);
  EXPECT_STREQ(pastSecond.Format("%H:%M:%S"), "12:30:45");
}

TEST(COleDateTime, NullFormatsEmpty) {
  COleDateTime d;
  d.SetStatus(COleDateTime::null);
  EXPECT_STREQ(d.Format("%Y"), "");
}

TEST(COleDateTime, ComparisonFollowsTheCalendarBeforeTheOrigin) {
  const COleDateTime morning(-1.25), noon(-1.5), origin(0.0), evening(0.75);
  // As plain doubles -1.5 is below -1.25, so comparing raw values would reverse these two.
  EXPECT_TRUE(morning < noon);   // 29 Dec 06:00 before 29 Dec 12:00
  EXPECT_TRUE(noon < origin);
  EXPECT_TRUE(origin < evening);
  EXPECT_TRUE(COleDateTime(-0.5) == COleDateTime(0.5));  // both 30 Dec 12:00
  EXPECT_FALSE(evening < morning);
}

TEST(COleDateTime, TimeOnlyAndCurrentTime) {
  COleDateTime t;
  EXPECT_EQ(t.SetTime(12, 30, 45), 0);
  EXPECT_NEAR(static_cast<DATE>(t), 45045.0 / 86400.0, 1e-12);
  EXPECT_EQ(t.GetYear(), 1899);

  const COleDateTime now = COleDateTime::GetCurrentTime();
  ASSERT_EQ(now.GetStatus(), COleDateTime::valid);
  const time_t raw = std::time(nullptr);
  struct tm local {};
  localtime_r(&raw, &local);
  EXPECT_EQ(now.GetYear(), local.tm_year + 1900);
  // The cast picks the time_t constructor; as a DATE, -1.0 would be the valid day 29 December
  // 1899.
  EXPECT_EQ(COleDateTime(static_cast<time_t>(-1)).GetStatus(), COleDateTime::invalid);
}
