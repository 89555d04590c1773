#include <corekit/CDateHeure.h>

#include "DateFields.h"

#include <libintl.h>

namespace VARN_Utils {

using namespace datefields;

CString CDateHeure::o_strGetDBString() const { return Text(*this, "%Y-%m-%d %H:%M:%S"); }

CString CDateHeure::o_strGetDateDBString() const { return Text(*this, "%Y-%m-%d"); }

CString CDateHeure::o_strGetHeureDBString() const { return Text(*this, "%H:%M:%S"); }

CString CDateHeure::o_strGetDisplayString() const {
  return Text(*this, DisplayForm("%m/%d/%Y %H:%M:%S", "%d/%m/%Y %H:%M:%S"));
}

CString CDateHeure::o_strGetDateHeureDicomString() const { return Text(*this, "%Y%m%d%H%M%S"); }

CDateHeureDICOM::CDateHeureDICOM(const char* text) { o_vConvertFromString(text); }

void CDateHeureDICOM::o_vConvertFromString(const char* text) {
  if (!text || !*text) return MarkInvalid(*this);
  const std::string_view s(text);
  // The hour is required: a shorter text is not a date-time.
  if (s.size() < 10) return MarkInvalid(*this);
  const int year = Read(s, 0, 4), month = Read(s, 4, 2), day = Read(s, 6, 2), hour = Read(s, 8, 2);
  const int minute = s.size() >= 12 ? Read(s, 10, 2) : 0;
  const int second = s.size() >= 14 ? Read(s, 12, 2) : 0;
  if (!InDateRange(year, month, day) || !InTimeRange(hour, minute, second)) return MarkInvalid(*this);
  Store(*this, year, month, day, hour, minute, second);
}

CDateHeureMySQL::CDateHeureMySQL(const char* text) { o_vConvertFromString(text); }

void CDateHeureMySQL::o_vConvertFromString(const char* text) {
  if (!text || !*text) return MarkInvalid(*this);
  const std::string_view s(text);
  if (s.size() != 19) return MarkInvalid(*this);
  const int year = Read(s, 0, 4), month = Read(s, 5, 2), day = Read(s, 8, 2);
  const int hour = Read(s, 11, 2), minute = Read(s, 14, 2), second = Read(s, 17, 2);
  if (!InDateRange(year, month, day) || !InTimeRange(hour, minute, second)) return MarkInvalid(*this);
  Store(*this, year, month, day, hour, minute, second);
}

CFrenchDateHeure::CFrenchDateHeure(const char* text) { o_vConvertFromString(text); }

void CFrenchDateHeure::o_vConvertFromString(const char* text) {
  if (!text || !*text) return MarkInvalid(*this);
  const std::string_view s(text);
  if (s.size() != 19) return MarkInvalid(*this);
  const int day = Read(s, 0, 2), month = Read(s, 3, 2), year = Read(s, 6, 4);
  const int hour = Read(s, 11, 2), minute = Read(s, 14, 2), second = Read(s, 17, 2);
  Store(*this, year, month, day, hour, minute, second);
}

}  // namespace VARN_Utils
