// System message texts of the Windows error codes the platform reports (FormatMessage
// with FORMAT_MESSAGE_FROM_SYSTEM), in English, each ending with "\r\n".
#pragma once

#include <win32/types.h>

#include <cstdarg>

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) ((static_cast<WORD>(s) << 10) | static_cast<WORD>(p))

using HLOCAL = void*;

// Only FORMAT_MESSAGE_FROM_SYSTEM is served; inserts are never expanded. With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer is taken as an LPSTR* receiving a block that
// the caller frees with LocalFree. Answers the length, or 0 (ERROR_MR_MID_NOT_FOUND)
// when the code has no text.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, va_list* arguments);
HLOCAL LocalFree(HLOCAL memory);

#define FormatMessage FormatMessageA
