/*
 * Converts between calendar fields and OLE dates, which count days from 30 December 1899 with the
 * time of day as a fraction. SetDateTime checks the fields and builds the number; Split takes it
 * apart again, and the getters and Format read its result. Both go through day counts relative to
 * 1 January 1970. Comparison uses Linear, since the raw numbers do not run in time order before
 * the origin.
 */
#include <mfc/COleDateTime.h>

#include <cmath>
#include <cstdint>

namespace ATL {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// 1 January 100 and 31 December 9999 as day counts from 30 December 1899.
constexpr double kMinDate = -657434.0;
constexpr double kMaxDate = 2958465.0;
// Day count of 30 December 1899 relative to 1 January 1970.
constexpr int64_t kOriginFromUnixEpoch = -25569;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years start in March here, so January and February belong to the year before and the leap day
  // comes last.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day within the March-based year: 1 March gives (0 + 2) / 5 + 0 = 0, and 1 January gives (153 *
  // 10 + 2) / 5 + 0 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1 January 1970 y is 1969, era 4, yoe 369 and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil, using the same March-based years and 400-year eras.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // Division truncates towards zero, so negative values are shifted first to get the era below.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts from March: 0 becomes month 3 and 10 becomes month 1. The next line adds the year
  // back for January and February.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// The calendar position of an OLE date: days before the origin are negative while the
// time of day counts forward, so -1.25 is day -1 at 06:00.
double Linear(DATE dt) {
  if (dt >= 0) return dt;
  const double day = std::ceil(dt);
  // For -1.25 day is -1 and the remainder -0.25, which gives -0.75: later than midnight of day -1,
  // as 06:00 should be.
  return day - (dt - day);
}

// Every instant of the days from kMinDate to kMaxDate (NaN fails both tests).
bool InRange(DATE dt) { return dt > kMinDate - 1.0 && dt < kMaxDate + 1.0; }

}  // namespace

// An out-of-range number is stored all the same; only the status marks it as invalid.
COleDateTime::COleDateTime(DATE dt) : m_dt(dt) {
  m_status = InRange(dt) ? valid : invalid;
}

COleDateTime::COleDateTime(time_t t) {
  struct tm local {};
  if (t < 0 || !localtime_r(&t, &local)) {
    m_status = invalid;
    return;
  }
  // A leap second of 60 is cut to 59, because SetDateTime would reject it.
  SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
              local.tm_sec > 59 ? 59 : local.tm_sec);
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
  SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime() { return COleDateTime(std::time(nullptr)); }

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  // The month is tested before DaysInMonth uses it as an array index. On failure m_dt keeps its
  // former value.
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    m_status = invalid;
    return 1;
  }
  const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                       kOriginFromUnixEpoch;
  const double fraction = static_cast<double>(hour * 3600 + minute * 60 + second) / kSecondsPerDay;
  // Before the origin the time is subtracted: 29 December 1899 06:00 is day -1 with fraction 0.25,
  // stored as -1.25.
  m_dt = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
  m_status = valid;
  return 0;
}

bool COleDateTime::Split(struct tm& out) const {
  if (!InRange(m_dt)) return false;
  double dayPart = std::trunc(m_dt);
  int64_t day = static_cast<int64_t>(dayPart);
  // The magnitude of the fraction is the time of day on both sides of the origin. Rounding to
  // whole seconds absorbs the inexact binary fraction.
  int64_t seconds = std::llround(std::fabs(m_dt - dayPart) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {  // 23:59:59.6 rounds to midnight of the next day
    seconds -= kSecondsPerDay;
    ++day;
  }
  int y = 0, m = 0, d = 0;
  const int64_t unixDays = day + kOriginFromUnixEpoch;
  CivilFromDays(unixDays, y, m, d);
  // The carry above can turn the last second of 9999 into year 10000. out is still untouched at
  // this point.
  if (y < 100 || y > 9999) return false;
  out = {};
  out.tm_year = y - 1900;
  out.tm_mon = m - 1;
  out.tm_mday = d;
  out.tm_hour = static_cast<int>(seconds / 3600);
  out.tm_min = static_cast<int>(seconds / 60 % 60);
  out.tm_sec = static_cast<int>(seconds % 60);
  // 1 January 1970 was a Thursday.
  out.tm_wday = static_cast<int>(((unixDays % 7) + 7 + 4) % 7);
  out.tm_yday = static_cast<int>(unixDays - DaysFromCivil(y, 1, 1));
  out.tm_isdst = 0;
  return true;
}

int COleDateTime::GetYear() const {
  struct tm t;
  return m_status == valid && Split(t) ? t.tm_year + 1900 : -1;
}
int COleDateTime::GetMonth() const {
  struct tm t;
  return m_status == valid && Split(t) ? t.tm_mon + 1 : -1;
}
int COleDateTime::GetDay() const {
  struct tm t;
  return m_status == valid && Split(t) ? t.tm_mday : -1;
}
int COleDateTime::GetHour() const {
  struct tm t;
  return m_status == valid && Split(t) ? t.tm_hour : -1;
}
int COleDateTime::GetMinute() const {
  struct tm t;
  return m_status == valid && Split(t) ? t.tm_min : -1;
}
int COleDateTime::GetSecond() const {
  struct tm t;
  return m_status == valid && Split(t) ? t.tm_sec : -1;
}
int COleDateTime::GetDayOfWeek() const {
  struct tm t;
  // tm_wday counts from Sunday as 0, so Sunday is returned as 1.
  return m_status == valid && Split(t) ? t.tm_wday + 1 : -1;
}
int COleDateTime::GetDayOfYear() const {
  struct tm t;
  return m_status == valid && Split(t) ? t.tm_yday + 1 : -1;
}

CString COleDateTime::Format(const char* format) const {
  if (m_status == null) return CString();
  struct tm t;
  if (m_status != valid || !Split(t)) return CString("Invalid DateTime");
  if (!format || !*format) return CString();
  char buffer[256];
  // strftime returns 0 when the result does not fit into the buffer, and the text is then empty.
  const size_t n = std::strftime(buffer, sizeof buffer, format, &t);
  return CString(buffer, static_cast<int>(n));
}

bool COleDateTime::operator==(const COleDateTime& o) const {
  // Through Linear, 0.25 and -0.25 are equal: both mean 06:00 on the origin day.
  return m_status == o.m_status && Linear(m_dt) == Linear(o.m_dt);
}

bool COleDateTime::operator<(const COleDateTime& o) const { return Linear(m_dt) < Linear(o.m_dt); }

}  // namespace ATL
