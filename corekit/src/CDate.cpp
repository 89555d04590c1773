#include <corekit/CDate.h>

#include "DateFields.h"

#include <libintl.h>

#include <string>

namespace VARN_Utils {

using namespace datefields;

CString CDate::o_strGetDBString() const { return Text(*this, "%Y-%m-%d"); }

CString CDate::o_strGetDisplayString() const { return Text(*this, DisplayForm("%m/%d/%Y", "%d/%m/%Y")); }

CString CDate::o_strGetDateDicomString() const { return Text(*this, "%Y%m%d"); }

CDateDICOM::CDateDICOM() { o_vConvertFromString(""); }

CDateDICOM::CDateDICOM(const char* text) { o_vConvertFromString(text); }

void CDateDICOM::o_vConvertFromString(const char* text) {
  if (!text || !*text) return MarkInvalid(*this);
  std::string digits;
  for (const char* p = text; *p; ++p)
    if (*p != '-') digits.push_back(*p);
  if (digits.size() != 8) return MarkInvalid(*this);
  const int year = Read(digits, 0, 4), month = Read(digits, 4, 2), day = Read(digits, 6, 2);
  if (!InDateRange(year, month, day)) return MarkInvalid(*this);
  Store(*this, year, month, day, 0, 0, 0);
}

CDateMySQL::CDateMySQL() { o_vConvertFromString(""); }

CDateMySQL::CDateMySQL(const char* text) { o_vConvertFromString(text); }

void CDateMySQL::o_vConvertFromString(const char* text) {
  if (!text || !*text) return MarkInvalid(*this);
  const std::string_view s(text);
  if (s.size() != 10) return MarkInvalid(*this);
  const int year = Read(s, 0, 4), month = Read(s, 5, 2), day = Read(s, 8, 2);
  if (!InDateRange(year, month, day)) return MarkInvalid(*this);
  Store(*this, year, month, day, 0, 0, 0);
}

}  // namespace VARN_Utils
