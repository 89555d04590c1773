// Shared steps of the date and time parsers: fixed-position decimal fields and the
// final check that the fields name a real calendar instant.
#pragma once

#include <cstring>
#include <libintl.h>

#include <mfc/COleDateTime.h>

#include <cstddef>
#include <string_view>

namespace VARN_Utils::datefields {

// The decimal number at [pos, pos + len) of text, read up to the first non-digit (a
// field that starts with one reads 0); positions past the end of the text read nothing.
inline int Read(std::string_view text, size_t pos, size_t len) {
  int value = 0;
  for (size_t i = pos; i < pos + len && i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

inline bool InDateRange(int year, int month, int day) {
  return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

inline bool InTimeRange(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Sets the fields into value when they make a real date and time and come back unchanged
// from the day count (30 February does not); otherwise the value keeps its day count
// and becomes invalid.
inline void Store(ATL::COleDateTime& value, int year, int month, int day, int hour, int minute, int second) {
  ATL::COleDateTime candidate;
  if (candidate.SetDateTime(year, month, day, hour, minute, second) == 0 && candidate.GetYear() == year &&
      candidate.GetMonth() == month && candidate.GetDay() == day && candidate.GetHour() == hour &&
      candidate.GetMinute() == minute && candidate.GetSecond() == second) {
    value.m_dt = candidate.m_dt;
    value.SetStatus(ATL::COleDateTime::valid);
  } else {
    value.SetStatus(ATL::COleDateTime::invalid);
  }
}

inline void MarkInvalid(ATL::COleDateTime& value) { value.SetStatus(ATL::COleDateTime::invalid); }

// The value formatted into a text, empty when it is not valid.
inline CString Text(const ATL::COleDateTime& value, const char* format) {
  return value.GetStatus() == ATL::COleDateTime::valid ? value.Format(format) : CString();
}

// The display formats are message ids of the program's catalogue.
constexpr const char* kTextDomain = "KoltOXU";

// The display form of dates (and date-times): the message catalogue's translation of the
// month-first id. Where no translation is in effect (no catalogue for the thread's
// language, or a locale the machine lacks) the day-first form that both of the program's
// catalogues give and the study tree shows: one screen never mixes 01/12 and 12/01 for
// the same day.
inline const char* DisplayForm(const char* monthFirst, const char* dayFirst) {
  const char* form = dgettext(kTextDomain, monthFirst);
  return form == monthFirst || std::strcmp(form, monthFirst) == 0 ? dayFirst : form;
}

}  // namespace VARN_Utils::datefields
