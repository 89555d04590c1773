#include <corekit/CManipString.h>

#include <win32/cnumbers.h>
#include <win32/codepage.h>
#include <win32/systime.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace VARN_Utils {

namespace {

bool AllOf(const std::string& text, const char* extra, bool letters, bool digits) {
  for (char c : text) {
    const bool ok = (std::strchr(extra, c) != nullptr && c != '\0') || (letters && c >= 'A' && c <= 'Z') ||
                    (digits && c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

// Field k (from 1) of a text split at sep; empty past the last field or below 1.
std::string Field(const std::string& text, char sep, int k) {
  if (k < 1) return std::string();
  size_t start = 0;
  for (int i = 1; i < k; ++i) {
    size_t p = text.find(sep, start);
    if (p == std::string::npos) return std::string();
    start = p + 1;
  }
  size_t end = text.find(sep, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = KxVFormatC(format, args);
  va_end(args);
  return s;
}

constexpr size_t kSerialCap = 0xFFFFF;

}  // namespace

bool CManipString::Borne_OK(const std::string& text, int min, int max) {
  const int v = std::atoi(text.c_str());
  return v >= min && v <= max;
}

bool CManipString::Alphabetique(const std::string& text) { return AllOf(text, " '*-/", true, false); }
bool CManipString::Alphabetique_MAJ(const std::string& text) { return AllOf(text, " '*-/", true, false); }
bool CManipString::Numerique(const std::string& text) { return AllOf(text, "", false, true); }
bool CManipString::Numerique_ou_Blanc(const std::string& text) { return AllOf(text, " ", false, true); }
bool CManipString::AlphaNumerique(const std::string& text) { return AllOf(text, " '*,-./", true, true); }

bool CManipString::Date_JJMMAAAA(const std::string& text) {
  return text.size() == 8 && Borne_OK(text.substr(0, 2), 1, 31) && Borne_OK(text.substr(2, 2), 1, 12) &&
         Borne_OK(text.substr(4, 4), 1900, 2100);
}

bool CManipString::Date_MMAAAA(const std::string& text) {
  return text.size() == 6 && Borne_OK(text.substr(0, 2), 1, 12) && Borne_OK(text.substr(2, 4), 1900, 2100);
}

unsigned long CManipString::str_to_ul(std::string text) {
  unsigned long v = 0;
  return KxScanC(text.c_str(), "%lu", &v) == 1 ? v : 0;
}
unsigned int CManipString::str_to_ui(std::string text) {
  unsigned int v = 0;
  return KxScanC(text.c_str(), "%u", &v) == 1 ? v : 0;
}
long CManipString::str_to_l(std::string text) {
  long v = 0;
  return KxScanC(text.c_str(), "%ld", &v) == 1 ? v : 0;
}
int CManipString::str_to_i(std::string text) {
  int v = 0;
  return KxScanC(text.c_str(), "%d", &v) == 1 ? v : 0;
}
double CManipString::str_to_d(std::string text) {
  double v = 0;
  return KxScanC(text.c_str(), "%lG", &v) == 1 ? v : 0.0;
}
float CManipString::str_to_f(std::string text) { return static_cast<float>(str_to_d(text)); }

std::string CManipString::ul_to_str(unsigned long value) { return Format("%lu", value); }
std::string CManipString::ui_to_str(unsigned int value) { return Format("%u", value); }
std::string CManipString::l_to_str(long value) { return Format("%ld", value); }
std::string CManipString::i_to_str(int value) { return Format("%d", value); }
std::string CManipString::d_to_str(double value) { return Format("%G", value); }
std::string CManipString::f_to_str(float value) { return Format("%G", static_cast<double>(value)); }

CString CManipString::ConvertDate2YYYYMMDD(CString date) {
  if (date.IsEmpty()) return CString();
  return date.Right(4) + date.Mid(3, 2) + date.Left(2);
}

CString CManipString::ConvertDate2DDMMYYYY(CString date) {
  if (date.IsEmpty()) return CString();
  return date.Right(2) + "/" + date.Mid(4, 2) + "/" + date.Left(4);
}

CString CManipString::ConvertToStringWithoutAccent(CString text) {
  static const struct {
    const char* accented;
    char plain;
  } kTable[] = {
      {"\xC0\xC1\xC2\xC3\xC4\xC5", 'A'}, {"\xE0\xE1\xE2\xE3\xE4\xE5", 'a'}, {"\xD2\xD3\xD4\xD5\xD6\xD8", 'O'},
      {"\xF2\xF3\xF4\xF5\xF6\xF8", 'o'}, {"\xC8\xC9\xCA\xCB", 'E'},         {"\xE8\xE9\xEA\xEB", 'e'},
      {"\xCC\xCD\xCE\xCF", 'I'},         {"\xEC\xED\xEE\xEF", 'i'},         {"\xD9\xDA\xDB\xDC", 'U'},
      {"\xF9\xFA\xFB\xFC", 'u'},         {"\xFF", 'y'},                     {"\xD1", 'N'},
      {"\xF1", 'n'},                     {"\xC7", 'C'},                     {"\xE7", 'c'},
  };
  for (const auto& row : kTable)
    for (const char* a = row.accented; *a; ++a) text.Replace(*a, row.plain);
  return text;
}

CString CManipString::GetDayDateString(CString format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  KxLocalTime(now, local);
  char buf[17];
  size_t n = std::strftime(buf, sizeof buf, format.GetString(), &local);
  return n > 0 ? CString(buf, static_cast<int>(n)) : CString();
}

CString CManipString::GetDayDateWithLapDayString(CString format, int days) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  KxLocalTime(now, local);
  local.tm_mday += days;
  local.tm_isdst = -1;
  if (std::mktime(&local) == static_cast<std::time_t>(-1)) return CString();
  char buf[17];
  size_t n = std::strftime(buf, sizeof buf, format.GetString(), &local);
  return n > 0 ? CString(buf, static_cast<int>(n)) : CString();
}

std::string CManipString::ReplaceInString(std::string text, std::string what, std::string replacement) {
  if (what.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(what, pos)) != std::string::npos) {
    text.replace(pos, what.size(), replacement);
    pos += replacement.size();  // never searched again: a replacement holding the text ends too
  }
  return text;
}

std::string CManipString::DoubleAntiSlash(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '\\') out += '\\';
  }
  return out;
}

bool CManipString::ConvertFromDicomName(CString name, CString& firstName, CString& lastName, CString& middleName,
                                        CString& prefix, CString& suffix) {
  name.Replace("   ", " ");
  name.Replace("  ", " ");
  const std::string n = name.str();
  lastName = Field(n, '^', 1);
  firstName = Field(n, '^', 2);
  middleName = Field(n, '^', 3);
  prefix = Field(n, '^', 4);
  suffix = Field(n, '^', 5);
  for (CString* part : {&lastName, &firstName, &middleName, &prefix, &suffix})
    if (!part->IsEmpty()) part->Trim(' ');
  return !lastName.IsEmpty();
}

bool CManipString::ConvertFromDicomName(CString name, CString& displayName) {
  displayName.Empty();
  CString first, last, middle, prefix, suffix;
  ConvertFromDicomName(name, first, last, middle, prefix, suffix);
  if (last.IsEmpty()) return false;
  displayName = prefix;
  for (const CString* part : {&first, &middle, &last, &suffix})
    if (!part->IsEmpty()) displayName += " " + *part;
  displayName.Trim(' ');
  return !displayName.IsEmpty();
}

unsigned int CManipString::GetSubStrings(const char* text, char separator, std::vector<float>* values) {
  if (values == nullptr) return 0;
  if (text != nullptr) {
    const std::string t(text);
    for (int k = 1;; ++k) {
      const std::string field = Field(t, separator, k);
      float v = 0;
      if (field.empty() || KxScanC(field.c_str(), "%f", &v) != 1) break;
      values->push_back(v);
    }
  }
  return static_cast<unsigned int>(values->size());
}

void CManipString::wstringtostring(const std::wstring& text, std::string& out) {
  out.reserve(out.size() + text.size());
  for (wchar_t c : text) {
    const int b = KxUnicodeToLatin9(static_cast<char32_t>(c));
    out += static_cast<char>(b < 0 ? 0xFF : b);
  }
}

std::string CManipString::wstringtostring(const std::wstring& text) {
  std::string out;
  wstringtostring(text, out);
  return out;
}

void CManipString::stringtowstring(const std::string& text, std::wstring& out) {
  out.reserve(out.size() + text.size());
  for (char c : text) out += static_cast<wchar_t>(KxLatin9ToUnicode(static_cast<unsigned char>(c)));
}

std::wstring CManipString::stringtowstring(const std::string& text) {
  std::wstring out;
  stringtowstring(text, out);
  return out;
}

std::ostream& CManipString::serialize(std::ostream& stream, const std::string& text) {
  const size_t n = text.size() + 1 > kSerialCap ? kSerialCap : text.size() + 1;
  const uint32_t length = static_cast<uint32_t>(n);
  stream.write(reinterpret_cast<const char*>(&length), sizeof length);
  stream.write(text.c_str(), static_cast<std::streamsize>(n));  // c_str() holds the terminator
  return stream;
}

std::istream& CManipString::serialize(std::istream& stream, std::string& text) {
  text.clear();
  uint32_t length = 0;
  if (!stream.read(reinterpret_cast<char*>(&length), sizeof length)) return stream;
  if (length > kSerialCap) return stream;
  std::vector<char> buffer(length + 1, '\0');
  stream.read(buffer.data(), length);
  text.assign(buffer.data());
  return stream;
}

}  // namespace VARN_Utils
