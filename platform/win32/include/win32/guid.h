// GUIDs: random (version 4) identifiers, their text form
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (lower-case hexadecimal on output, either case on
// input), and their order.
#pragma once

#include <win32/types.h>

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
using UUID = GUID;
using IID = GUID;
using CLSID = GUID;
using RPC_STATUS = LONG;
using RPC_CSTR = unsigned char*;

#ifndef S_OK
#define S_OK (static_cast<HRESULT>(0))
#endif
#ifndef E_FAIL
#define E_FAIL (static_cast<HRESULT>(0x80004005L))
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057L))
#endif
#define RPC_S_OK 0
#define RPC_S_OUT_OF_MEMORY 14
#define RPC_S_INVALID_ARG 87
#define RPC_S_INVALID_STRING_UUID 1705

inline bool IsEqualGUID(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }
inline bool operator!=(const GUID& a, const GUID& b) { return !IsEqualGUID(a, b); }

// A new random GUID from the system's random source; E_FAIL when it gives none.
HRESULT CoCreateGuid(GUID* guid);
// *text := a new text of the GUID, freed with RpcStringFreeA.
RPC_STATUS UuidToStringA(const UUID* uuid, RPC_CSTR* text);
// Parses the 36-character form; a null text gives the nil GUID.
RPC_STATUS UuidFromStringA(RPC_CSTR text, UUID* uuid);
RPC_STATUS RpcStringFreeA(RPC_CSTR* text);
// -1, 0 or 1 as a comes before, with or after b: Data1, Data2 and Data3 as unsigned
// numbers, then the bytes of Data4. A null pointer stands for the nil GUID.
int UuidCompare(const UUID* a, const UUID* b, RPC_STATUS* status);
#define UuidToString UuidToStringA
#define UuidFromString UuidFromStringA
#define RpcStringFree RpcStringFreeA
