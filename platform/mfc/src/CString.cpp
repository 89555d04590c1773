/*
 * Implements the string operations over one byte string, m_s. Null text arguments count as empty
 * or leave the string as it is, and many positions and counts are clamped to the text instead of
 * failing. The formatting calls all end in AppendFormatV. GetBuffer and GetBufferSetLength hand
 * out the string's own memory, and ReleaseBuffer sets the length again after a caller has written
 * there.
 */
#include <mfc/CString.h>

#include <win32/cnumbers.h>

#include <win32/codepage.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr const char* kWhitespace = " \t\n\r\v\f";

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = KxFoldLatin9(c);
  return r;
}
}  // namespace

CString& CString::Append(const char* s, int length) {
  if (s && length > 0) m_s.append(s, static_cast<size_t>(length));
  return *this;
}

int CString::Compare(const char* s) const {
  // strcmp stops at the first NUL, so text behind an embedded NUL does not count. Its result is
  // reduced to -1, 0 or 1.
  int r = std::strcmp(m_s.c_str(), s ? s : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const {
  // Both sides are folded with the same byte mapping that MakeUpper uses.
  std::string a = Upper(m_s), b = Upper(s ? s : "");
  int r = std::strcmp(a.c_str(), b.c_str());
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// The count may come out negative or too large; the other overload clamps it. For "abc", Mid(5)
// passes -2 and gives an empty string, and Mid(-2) passes 5 and gives the whole text.
CString CString::Mid(int first) const { return Mid(first, GetLength() - first); }

CString CString::Mid(int first, int count) const {
  const int len = GetLength();
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  // first has to be clamped before the count is, otherwise len - first could be negative. It also
  // keeps substr from throwing on a position behind the end.
  if (first > len) first = len;
  if (count > len - first) count = len - first;
  return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(m_s.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const char* charSet) const {
  // When every character belongs to the set n is npos, and substr returns the whole text. An empty
  // set gives an empty result.
  size_t n = m_s.find_first_not_of(charSet ? charSet : "");
  return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* charSet) const {
  size_t n = m_s.find_first_of(charSet ? charSet : "");
  return CString(m_s.substr(0, n));
}

// Callers begin with start at 0 and repeat until it becomes -1. With "a,,b" and "," the calls give
// "a" (start 2), "b" (start 4), then an empty string with start -1. Runs of delimiters yield no
// empty tokens, and the last token still leaves start non-negative.
CString CString::Tokenize(const char* delimiters, int& start) const {
  if (start < 0 || start >= GetLength()) {
    start = -1;
    return CString();
  }
  const std::string delims = delimiters ? delimiters : "";
  size_t from = m_s.find_first_not_of(delims, static_cast<size_t>(start));
  if (from == std::string::npos) {
    start = -1;
    return CString();
  }
  size_t to = m_s.find_first_of(delims, from);
  if (to == std::string::npos) to = m_s.size();
  start = static_cast<int>(to == m_s.size() ? to : to + 1);
  return CString(m_s.substr(from, to - from));
}

CString& CString::MakeUpper() {
  for (char& c : m_s) c = KxFoldLatin9(c);
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : m_s) c = KxLowerLatin9(c);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_s.begin(), m_s.end());
  return *this;
}

int CString::Replace(char oldCh, char newCh) {
  int n = 0;
  for (char& c : m_s)
    if (c == oldCh) {
      c = newCh;
      ++n;
    }
  return n;
}

int CString::Replace(const char* oldText, const char* newText) {
  // An empty search text would match at every position without moving pos, and the loop below
  // would not end.
  if (!oldText || !*oldText) return 0;
  const std::string from(oldText), to(newText ? newText : "");
  int n = 0;
  size_t pos = 0;
  std::string out;
  for (;;) {
    size_t hit = m_s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(m_s, pos, hit - pos);
    out += to;
    // The search goes on behind the match in the old text, so inserted text is not searched again:
    // "a" to "aa" turns "aba" into "aabaa" and returns 2.
    pos = hit + from.size();
    ++n;
  }
  if (n) {
    out.append(m_s, pos, std::string::npos);
    m_s.swap(out);
  }
  return n;
}

int CString::Remove(char ch) {
  const size_t before = m_s.size();
  m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
  return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, char ch) { return Insert(index, std::string(1, ch).c_str()); }

int CString::Insert(int index, const char* s) {
  index = std::clamp(index, 0, GetLength());
  if (s) m_s.insert(static_cast<size_t>(index), s);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  // The index test keeps erase from throwing; a count reaching past the end is cut there by erase
  // itself.
  if (count > 0 && index < GetLength()) m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char target) { return TrimRight(target).TrimLeft(target); }
CString& CString::Trim(const char* targets) { return TrimRight(targets).TrimLeft(targets); }
CString& CString::TrimLeft() { return TrimLeft(kWhitespace); }
CString& CString::TrimLeft(char target) { return TrimLeft(std::string(1, target).c_str()); }
CString& CString::TrimLeft(const char* targets) {
  size_t n = m_s.find_first_not_of(targets ? targets : "");
  // npos means that only target characters were found, so the whole text goes.
  m_s.erase(0, n == std::string::npos ? m_s.size() : n);
  return *this;
}
CString& CString::TrimRight() { return TrimRight(kWhitespace); }
CString& CString::TrimRight(char target) { return TrimRight(std::string(1, target).c_str()); }
CString& CString::TrimRight(const char* targets) {
  size_t n = m_s.find_last_not_of(targets ? targets : "");
  m_s.erase(n == std::string::npos ? 0 : n + 1);
  return *this;
}

int CString::Find(char ch, int start) const {
  if (start < 0) start = 0;
  if (start >= GetLength()) return -1;
  size_t p = m_s.find(ch, static_cast<size_t>(start));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const {
  if (!sub) return -1;
  if (start < 0) start = 0;
  // Unlike the search for a character, a start equal to the length is allowed, so an empty sub is
  // found at the end.
  if (start > GetLength()) return -1;
  size_t p = m_s.find(sub, static_cast<size_t>(start));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
  size_t p = m_s.rfind(ch);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* charSet) const {
  size_t p = m_s.find_first_of(charSet ? charSet : "");
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

void CString::FormatV(const char* format, va_list args) {
  // The old text is dropped before the arguments are read, so none of them may point into this
  // string.
  m_s.clear();
  AppendFormatV(format, args);
}

void CString::AppendFormatV(const char* format, va_list args) {
  // Numbers always in the "C" form: formatted texts go to files, peers and queries.
  if (format) m_s += KxVFormatC(format, args);
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}

// Growing fills up with NUL characters, and these count towards the length until ReleaseBuffer.
// "ab" with GetBuffer(10) has length 10; ReleaseBuffer(-1) then cuts it at the first NUL.
char* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength));
  return m_s.data();
}

char* CString::GetBufferSetLength(int length) {
  m_s.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    m_s.resize(std::strlen(m_s.c_str()));
  } else {
    // A given length can only shorten the text. A value above the current size leaves it
    // unchanged.
    m_s.resize(std::min(static_cast<size_t>(newLength), m_s.size()));
  }
}

void CString::Truncate(int length) {
  if (length >= 0 && length < GetLength()) m_s.resize(static_cast<size_t>(length));
}
