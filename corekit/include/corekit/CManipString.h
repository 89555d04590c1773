// Text toolbox: entry-field validators, number and text conversions, date-text
// reshuffling, accent removal, DICOM person names, wide/narrow conversion, lists of reals
// and a length-prefixed binary form of a string. Every operation is static; texts are
// ISO-8859-15.
#pragma once

#include <mfc/CString.h>

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace VARN_Utils {

class CManipString {
 public:
  CManipString() = default;
  CManipString(const CManipString&) = default;
  CManipString& operator=(const CManipString&) { return *this; }

  // Validators of entry fields; an empty text passes every character test.
  static bool Borne_OK(const std::string& text, int min, int max);
  static bool Alphabetique(const std::string& text);
  static bool Alphabetique_MAJ(const std::string& text);
  static bool Numerique(const std::string& text);
  static bool Numerique_ou_Blanc(const std::string& text);
  static bool AlphaNumerique(const std::string& text);
  // DDMMYYYY: day 1..31, month 1..12, year 1900..2100.
  static bool Date_JJMMAAAA(const std::string& text);
  // MMYYYY: month 1..12, year 1900..2100.
  static bool Date_MMAAAA(const std::string& text);

  // Numbers read from the start of a text (leading blanks skipped; 0 when none).
  static unsigned long str_to_ul(std::string text);
  static unsigned int str_to_ui(std::string text);
  static long str_to_l(std::string text);
  static int str_to_i(std::string text);
  static double str_to_d(std::string text);
  static float str_to_f(std::string text);
  // Numbers as decimal text; reals with six significant digits ("%G").
  static std::string ul_to_str(unsigned long value);
  static std::string ui_to_str(unsigned int value);
  static std::string l_to_str(long value);
  static std::string i_to_str(int value);
  static std::string d_to_str(double value);
  static std::string f_to_str(float value);

  // "DD/MM/YYYY" to "YYYYMMDD" and back; nothing is validated.
  static CString ConvertDate2YYYYMMDD(CString date);
  static CString ConvertDate2DDMMYYYY(CString date);
  static CString ConvertToStringWithoutAccent(CString text);
  // The local date and time now (or moved by days) formatted by strftime; empty when the
  // result would be longer than 16 characters.
  static CString GetDayDateString(CString format);
  static CString GetDayDateWithLapDayString(CString format, int days);
  // Every occurrence of what replaced by replacement; the search goes on after each
  // inserted text.
  static std::string ReplaceInString(std::string text, std::string what, std::string replacement);
  static std::string DoubleAntiSlash(const std::string& text);

  // Splits a DICOM person name (last^first^middle^prefix^suffix); true when the last
  // name is not empty.
  static bool ConvertFromDicomName(CString name, CString& firstName, CString& lastName, CString& middleName,
                                   CString& prefix, CString& suffix);
  // The name in reading order ("DR JOHN DOE"); true when not empty.
  static bool ConvertFromDicomName(CString name, CString& displayName);

  // Appends the reals of a separated text up to the first empty or unreadable field;
  // answers the number of values the vector then holds.
  static unsigned int GetSubStrings(const char* text, char separator, std::vector<float>* values);

  // Wide text to the system code page (0xFF for a character it cannot hold) and back.
  static void wstringtostring(const std::wstring& text, std::string& out);
  static std::string wstringtostring(const std::wstring& text);
  static void stringtowstring(const std::string& text, std::wstring& out);
  static std::wstring stringtowstring(const std::string& text);

  // Length-prefixed form: 4 bytes n = length + 1 (capped at 0xFFFFF), then n bytes.
  static std::ostream& serialize(std::ostream& stream, const std::string& text);
  static std::istream& serialize(std::istream& stream, std::string& text);
};

}  // namespace VARN_Utils
