#include <corekit/CHeure.h>

#include "DateFields.h"

namespace VARN_Utils {

using namespace datefields;

CString CHeure::o_strGetDBString() const { return Text(*this, "%H:%M:%S"); }

CString CHeure::o_strGetDisplayString() const { return Text(*this, "%H:%M:%S"); }

CString CHeure::o_strGetHeureDicomString() const { return Text(*this, "%H%M%S"); }

CHeureDICOM::CHeureDICOM(const char* text) { o_vConvertFromString(text); }

void CHeureDICOM::o_vConvertFromString(const char* text) {
  if (!text || !*text) return MarkInvalid(*this);
  const std::string_view s(text);
  const int hour = Read(s, 0, 2);
  int minute = 0, second = 0;
  if (s.size() >= 4) {
    size_t pos = 2;
    if (s[pos] == ':') ++pos;
    minute = Read(s, pos, 2);
    // Seconds are read only from a text of exactly six characters ("HHMMSS", "HH:MMSS").
    if (s.size() == 6) {
      pos += 2;
      if (pos < s.size() && s[pos] == ':') ++pos;
      second = Read(s, pos, 2);
    }
  }
  if (!InTimeRange(hour, minute, second)) return MarkInvalid(*this);
  Store(*this, 1899, 12, 30, hour, minute, second);
}

CHeureMySQL::CHeureMySQL(const char* text) { o_vConvertFromString(text); }

void CHeureMySQL::o_vConvertFromString(const char* text) {
  if (!text || !*text) return MarkInvalid(*this);
  const std::string_view s(text);
  if (s.size() != 8) return MarkInvalid(*this);
  const int hour = Read(s, 0, 2), minute = Read(s, 3, 2), second = Read(s, 6, 2);
  if (!InTimeRange(hour, minute, second)) return MarkInvalid(*this);
  Store(*this, 1899, 12, 30, hour, minute, second);
}

}  // namespace VARN_Utils
