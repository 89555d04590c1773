// COleDateTime: a calendar date and time held as an OLE date, a double counting days
// (and fractions of a day) from 30 December 1899 00:00, with a status. Days before that
// origin are negative while their time of day stays a positive fraction: -1.25 is
// 29 December 1899 06:00. Valid dates run from 1 January 100 to 31 December 9999.
#pragma once

#include <mfc/CString.h>

#include <ctime>

using DATE = double;

namespace ATL {

class COleDateTime {
 public:
  enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

  // 30 December 1899 00:00:00, valid.
  COleDateTime() = default;
  COleDateTime(const COleDateTime&) = default;
  COleDateTime& operator=(const COleDateTime&) = default;
  // The given day count; invalid outside the supported range.
  COleDateTime(DATE dt);  // NOLINT: implicit, as in ATL
  // Seconds since 1970-01-01 00:00 UTC, taken as local time; invalid for a negative value.
  explicit COleDateTime(time_t t);
  // Invalid when a field is out of range or names a day the month does not have.
  COleDateTime(int year, int month, int day, int hour, int minute, int second);

  static COleDateTime GetCurrentTime();

  DateTimeStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeStatus status) { m_status = status; }

  // 0 when the fields make a valid date and time (the value is then set and valid);
  // otherwise 1, the value left as it was and the status invalid.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second);
  int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
  // The time on 30 December 1899.
  int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }

  // Calendar fields, rounded to the nearest second; -1 when the status is not valid.
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday ... 7 = Saturday
  int GetDayOfYear() const;  // 1 = 1 January

  // strftime conventions applied to the calendar fields (no time-zone conversion);
  // empty for a null value, "Invalid DateTime" for an invalid one.
  CString Format(const char* format) const;

  operator DATE() const { return m_dt; }  // NOLINT: as in ATL

  // Comparisons follow the calendar, also for days before the origin.
  bool operator==(const COleDateTime& o) const;
  bool operator!=(const COleDateTime& o) const { return !(*this == o); }
  bool operator<(const COleDateTime& o) const;
  bool operator>(const COleDateTime& o) const { return o < *this; }
  bool operator<=(const COleDateTime& o) const { return !(o < *this); }
  bool operator>=(const COleDateTime& o) const { return !(*this < o); }

  DATE m_dt = 0.0;
  DateTimeStatus m_status = valid;

 private:
  // Breaks the value into its calendar fields; false outside the supported range.
  bool Split(struct tm& out) const;
};

}  // namespace ATL

using ATL::COleDateTime;
