// Version blocks. The running program has one, made at build time from the project's
// name and version (major.minor.patch[.tweak]): the fixed file information, one
// translation (French, code page 1252) and the texts ProductName, ProductVersion,
// FileVersion, FileDescription, CompanyName, LegalCopyright, InternalName and
// OriginalFilename, with "Product Name", "Company Name" and "Copyright" as synonyms.
// The version texts read "1, 0, 0, 0". Other files have no version block.
#pragma once

#include <win32/types.h>

#define VS_FFI_SIGNATURE 0xFEEF04BDL

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

// The size of the file's version block; 0 with the last error set when it has none.
// The running program is named by its path (as GetModuleFileName gives it, ".exe" added
// or not) or by its bare file name.
DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle);
// Copies the block into data (at least the size above).
BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
// Finds a value in a block: "\" (the VS_FIXEDFILEINFO), "\VarFileInfo\Translation"
// (language and code page pairs, the language in the low word) or
// "\StringFileInfo\<language><code page>\<name>" (a text; length in characters with the
// terminator). Names compare without regard to case. *buffer points into the block.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);

#define GetFileVersionInfoSize GetFileVersionInfoSizeA
#define GetFileVersionInfo GetFileVersionInfoA
#define VerQueryValue VerQueryValueA
