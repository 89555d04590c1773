/*
 * Creates random GUIDs from the kernel's random source, converts them to and from the 36-character
 * text form and orders them. Text handed out by UuidToStringA is a malloc block that the caller
 * gives back through RpcStringFreeA. A null UUID pointer counts as the all-zero UUID when
 * formatting or comparing, and null text parses to that same value.
 */
#include <win32/guid.h>

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of count hexadecimal digits at text; false on any other character.
bool ReadHex(const unsigned char* text, int count, unsigned long& value) {
  value = 0;
  for (int i = 0; i < count; ++i) {
    const int v = HexValue(text[i]);
    if (v < 0) return false;
    // Each digit moves the earlier ones up four bits: "1f" gives 1, then 16 + 15 = 31.
    value = (value << 4) | static_cast<unsigned long>(v);
  }
  return true;
}

}  // namespace

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // resumes at got until all 16 are there. The caller's GUID is untouched until then.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return E_FAIL;
    }
    got += static_cast<size_t>(n);
  }
  std::memcpy(&guid->Data1, bytes, 4);
  std::memcpy(&guid->Data2, bytes + 4, 2);
  std::memcpy(&guid->Data3, bytes + 6, 2);
  std::memcpy(guid->Data4, bytes + 8, 8);
  // The top four bits are replaced and the other twelve stay random: 0xABCD becomes 0x4BCD.
  guid->Data3 = static_cast<WORD>((guid->Data3 & 0x0FFF) | 0x4000);       // version 4: random
  // The top two bits become binary 10, so 0xFF turns into 0xBF.
  guid->Data4[0] = static_cast<BYTE>((guid->Data4[0] & 0x3F) | 0x80);     // the standard variant
  return S_OK;
}

RPC_STATUS UuidToStringA(const UUID* uuid, RPC_CSTR* text) {
  if (!text) return RPC_S_INVALID_ARG;
  *text = nullptr;
  const UUID nil{};
  const UUID& u = uuid ? *uuid : nil;
  // 32 digits, 4 dashes and the terminator make 37 bytes.
  char* buffer = static_cast<char*>(std::malloc(37));
  if (!buffer) return RPC_S_OUT_OF_MEMORY;
  std::snprintf(buffer, 37, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", static_cast<unsigned>(u.Data1),
                u.Data2, u.Data3, u.Data4[0], u.Data4[1], u.Data4[2], u.Data4[3], u.Data4[4], u.Data4[5],
                u.Data4[6], u.Data4[7]);
  *text = reinterpret_cast<RPC_CSTR>(buffer);
  return RPC_S_OK;
}

RPC_STATUS UuidFromStringA(RPC_CSTR text, UUID* uuid) {
  if (!uuid) return RPC_S_INVALID_ARG;
  if (!text) {
    *uuid = UUID{};
    return RPC_S_OK;
  }
  const unsigned char* s = text;
  // The length is tested first, so the fixed positions read here and below lie inside the string.
  if (std::strlen(reinterpret_cast<const char*>(s)) != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' ||
      s[23] != '-')
    return RPC_S_INVALID_STRING_UUID;
  // Parsing fills a local value, so a malformed string leaves the caller's UUID as it was.
  UUID parsed{};
  unsigned long v = 0;
  if (!ReadHex(s, 8, v)) return RPC_S_INVALID_STRING_UUID;
  parsed.Data1 = static_cast<DWORD>(v);
  if (!ReadHex(s + 9, 4, v)) return RPC_S_INVALID_STRING_UUID;
  parsed.Data2 = static_cast<WORD>(v);
  if (!ReadHex(s + 14, 4, v)) return RPC_S_INVALID_STRING_UUID;
  parsed.Data3 = static_cast<WORD>(v);
  // Start of each two-digit byte in the text; the step from 21 to 24 jumps the dash at 23.
  static const int offsets[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(s + offsets[i], 2, v)) return RPC_S_INVALID_STRING_UUID;
    parsed.Data4[i] = static_cast<BYTE>(v);
  }
  *uuid = parsed;
  return RPC_S_OK;
}

RPC_STATUS RpcStringFreeA(RPC_CSTR* text) {
  if (text) {
    // With the pointer cleared afterwards, a second call frees null, which does nothing.
    std::free(*text);
    *text = nullptr;
  }
  return RPC_S_OK;
}

int UuidCompare(const UUID* a, const UUID* b, RPC_STATUS* status) {
  if (status) *status = RPC_S_OK;
  const UUID nil{};
  const UUID& x = a ? *a : nil;
  const UUID& y = b ? *b : nil;
  // Fields are compared as numbers from Data1 onwards, so the order does not depend on how their
  // bytes lie in memory.
  if (x.Data1 != y.Data1) return x.Data1 < y.Data1 ? -1 : 1;
  if (x.Data2 != y.Data2) return x.Data2 < y.Data2 ? -1 : 1;
  if (x.Data3 != y.Data3) return x.Data3 < y.Data3 ? -1 : 1;
  for (int i = 0; i < 8; ++i)
    if (x.Data4[i] != y.Data4[i]) return x.Data4[i] < y.Data4[i] ? -1 : 1;
  return 0;
}
