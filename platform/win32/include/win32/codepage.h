// ISO-8859-15, the system's narrow code page, against Unicode and UTF-8. The platform
// converts at its edges only: file-system paths, environment and other outside text.
#pragma once

#include <string>
#include <string_view>

// The Unicode code point of an ISO-8859-15 byte.
char32_t KxLatin9ToUnicode(unsigned char c);
// The ISO-8859-15 byte of a code point, or -1 when the code page has none.
int KxUnicodeToLatin9(char32_t cp);
// ISO-8859-15 text as UTF-8 (always possible).
std::string KxLatin9ToUtf8(std::string_view text);
// ISO-8859-15 text as wide characters (one code point each).
std::wstring KxLatin9ToWide(std::string_view text);
// UTF-8 text as ISO-8859-15; false (out unchanged) when the text is not valid UTF-8 or
// holds a character the code page cannot hold.
bool KxUtf8ToLatin9(std::string_view text, std::string& out);
// Case folding of the ISO-8859-15 letters to upper case, for names compared without
// regard to case (registry keys and values, file-name patterns).
char KxFoldLatin9(char c);
std::string KxFoldLatin9(std::string_view text);
// The lower-case letter of an ISO-8859-15 byte (the inverse of the folding above).
char KxLowerLatin9(char c);
