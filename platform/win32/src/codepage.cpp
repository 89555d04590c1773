/*
 * Converts between ISO-8859-15 bytes and Unicode, UTF-8 or wide text, and changes letter case
 * within ISO-8859-15. Both directions rest on kDiffs: a byte outside the table has the code point
 * of the same number. Decoding accepts every byte, whereas encoding fails as a whole on malformed
 * UTF-8 or on a character without a byte.
 */
#include <win32/codepage.h>

namespace {
// The eight positions where ISO-8859-15 differs from ISO-8859-1.
struct Diff {
  unsigned char byte;
  char32_t cp;
};
constexpr Diff kDiffs[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
                           {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};

// Writes at most three bytes, which is enough because the callers pass table values or single
// bytes, up to 0x20AC. That one becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}
}  // namespace

char32_t KxLatin9ToUnicode(unsigned char c) {
  for (const Diff& d : kDiffs)
    if (d.byte == c) return d.cp;
  return c;
}

// 0x20AC gives 0xA4, but 0xA4 itself gives -1, because that byte now means another character.
// Other values up to 0xFF map to themselves.
int KxUnicodeToLatin9(char32_t cp) {
  for (const Diff& d : kDiffs) {
    if (d.cp == cp) return d.byte;
    if (d.byte == cp) return -1;  // a Latin-1 character replaced in ISO-8859-15
  }
  return cp <= 0xFF ? static_cast<int>(cp) : -1;
}

std::string KxLatin9ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The cast to unsigned char keeps bytes from 0x80 up from turning into negative values where
  // char is signed.
  for (char c : text) AppendUtf8(out, KxLatin9ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::wstring KxLatin9ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (char c : text) out.push_back(static_cast<wchar_t>(KxLatin9ToUnicode(static_cast<unsigned char>(c))));
  return out;
}

// Builds the text in result, so out is unchanged on failure and text may even be a view of out.
bool KxUtf8ToLatin9(std::string_view text, std::string& out) {
  std::string result;
  result.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t cp;
    size_t extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;  // a sequence cut short
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
      cp = (cp << 6) | (n & 0x3F);
    }
    // Overlong forms are not valid UTF-8.
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)) return false;
    int b = KxUnicodeToLatin9(cp);
    if (b < 0) return false;
    result.push_back(static_cast<char>(b));
    i += extra + 1;
  }
  out = std::move(result);
  return true;
}

char KxFoldLatin9(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  // Capitals lie 32 below their small letters here: 0xE9 becomes 0xC9. 0xF7 is the division sign
  // and would become the multiplication sign. 0xFF is left to the switch, since 32 less is 0xDF,
  // the sharp s, which has no capital in this code page and stays as it is.
  if ((u >= 0xE0 && u <= 0xFE && u != 0xF7)) return static_cast<char>(u - 32);
  switch (u) {
    case 0xA8: return static_cast<char>(0xA6);  // s caron
    case 0xB8: return static_cast<char>(0xB4);  // z caron
    case 0xBD: return static_cast<char>(0xBC);  // oe
    case 0xFF: return static_cast<char>(0xBE);  // y diaeresis
    default: return c;
  }
}

char KxLowerLatin9(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  // The reverse of the range in KxFoldLatin9: 0xD7 is the multiplication sign, and 0xDF is already
  // a small letter.
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
  switch (u) {
    case 0xA6: return static_cast<char>(0xA8);
    case 0xB4: return static_cast<char>(0xB8);
    case 0xBC: return static_cast<char>(0xBD);
    case 0xBE: return static_cast<char>(0xFF);
    default: return c;
  }
}

// Folding is byte for byte, so length and positions stay the same.
std::string KxFoldLatin9(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = KxFoldLatin9(c);
  return out;
}
