/*
 * Answers version queries about one file, the running program, from a block built in memory out of
 * the build's name and version. The expected sequence is GetFileVersionInfoSizeA, then
 * GetFileVersionInfoA into a buffer of that size, then VerQueryValueA on the buffer. The first two
 * each build the block afresh, so nothing is cached between calls. The third looks at the caller's
 * copy alone and hands out pointers into it, which last as long as that buffer does.
 */
#include <win32/errors.h>
#include <win32/files.h>
#include <win32/version.h>

#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// The build gives the project's name and version.
#ifndef KX_PRODUCT_NAME
#define KX_PRODUCT_NAME "KoltOXU"
#endif
#ifndef KX_PRODUCT_VERSION
#define KX_PRODUCT_VERSION "0.0.0"
#endif

namespace {

constexpr char kMagic[4] = {'K', 'X', 'V', 'B'};
constexpr WORD kLanguage = 0x040C;  // French
constexpr WORD kCodePage = 0x04E4;  // 1252
constexpr const char* kCompany = "Varnworks";

// Block layout: magic, total size, translation count, text count (4 bytes each), the
// fixed file information, the translations, then each text as "path\0value\0".
struct Header {
  char magic[4];
  // Counts the whole block, this header included, and bounds the text search in VerQueryValueA.
  DWORD total;
  DWORD translations;
  DWORD texts;
};

std::string ProgramPath() {
  char buffer[PATH_MAX];
  // readlink adds no terminator, so the string is made from the returned length. A failure yields
  // an empty string, which IsProgram takes as no match.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
// returned.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool EndsWithExe(const std::string& s) {
  // The size must exceed 4, so a bare ".exe" does not count and cutting the suffix leaves a name
  // behind.
  return s.size() > 4 && strcasecmp(s.c_str() + s.size() - 4, ".exe") == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  char ra[PATH_MAX], rb[PATH_MAX];
  // realpath resolves symbolic links and fails for a path that does not exist, so a missing file
  // equals nothing.
  return ::realpath(a.c_str(), ra) && ::realpath(b.c_str(), rb) && std::strcmp(ra, rb) == 0;
}

// Whether file names the running program.
bool IsProgram(LPCSTR file) {
  if (!file || !*file) return false;
  const std::string program = ProgramPath();
  if (program.empty()) return false;
  const std::string name(file);
  if (name.find_first_of("/\\") == std::string::npos) {
    // A bare name is compared without touching the disk. For a program "viewer", both "viewer" and
    // "viewer.EXE" match but "Viewer" does not: case is ignored in the suffix alone.
    const std::string base = BaseName(program);
    return name == base || (EndsWithExe(name) && name.compare(0, name.size() - 4, base) == 0);
  }
  std::string posix;
  if (!KxToPosixPath(file, posix)) return false;
  if (SameFile(posix, program)) return true;
  return EndsWithExe(posix) && SameFile(posix.substr(0, posix.size() - 4), program);
}

std::vector<unsigned char> BuildBlock() {
  unsigned v[4] = {0, 0, 0, 0};
  // Parts the version text lacks keep their 0: "1.2" gives 1, 2, 0, 0.
  std::sscanf(KX_PRODUCT_VERSION, "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]);
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = 0x00010000;
  fixed.dwFileVersionMS = fixed.dwProductVersionMS = (v[0] << 16) | (v[1] & 0xFFFF);
  fixed.dwFileVersionLS = fixed.dwProductVersionLS = (v[2] << 16) | (v[3] & 0xFFFF);
  fixed.dwFileFlagsMask = 0x3F;
  fixed.dwFileOS = 0x00040004;  // 32-bit Windows NT
  fixed.dwFileType = 1;         // an application

  char version[64];
  std::snprintf(version, sizeof version, "%u, %u, %u, %u", v[0], v[1], v[2], v[3]);
  const std::string program = BaseName(ProgramPath());
  const std::string copyright = std::string("Copyright (C) ") + kCompany;
  // Some names appear with and without a blank because the lookup compares whole paths, ignoring
  // case but not blanks.
  const std::pair<const char*, std::string> texts[] = {
      {"CompanyName", kCompany},          {"Company Name", kCompany},
      {"FileDescription", KX_PRODUCT_NAME}, {"FileVersion", version},
      {"InternalName", program},          {"LegalCopyright", copyright},
      {"Copyright", copyright},           {"OriginalFilename", program},
      {"ProductName", KX_PRODUCT_NAME},   {"Product Name", KX_PRODUCT_NAME},
      {"ProductVersion", version},
  };
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", kLanguage, kCodePage);

  std::vector<unsigned char> block(sizeof(Header) + sizeof fixed + sizeof(DWORD));
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.translations = 1;
  header.texts = static_cast<DWORD>(std::size(texts));
  std::memcpy(block.data() + sizeof header, &fixed, sizeof fixed);
  // The language sits in the low word and the code page in the high one, giving 0x04E4040C. The
  // same two numbers, in hexadecimal, form the text prefix above.
  const DWORD translation = static_cast<DWORD>(kLanguage) | (static_cast<DWORD>(kCodePage) << 16);
  std::memcpy(block.data() + sizeof header + sizeof fixed, &translation, sizeof translation);
  for (const auto& [key, value] : texts) {
    const std::string path = prefix + std::string(key);
    block.insert(block.end(), path.begin(), path.end());
    block.push_back(0);
    block.insert(block.end(), value.begin(), value.end());
    block.push_back(0);
  }
  // The total is known once the texts are in, so the header is copied last; data() is fetched
  // again because the insertions may have moved the storage.
  header.total = static_cast<DWORD>(block.size());
  std::memcpy(block.data(), &header, sizeof header);
  return block;
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// Every backslash run is one separator and a leading one is optional.
std::string Normalised(const char* path) {
  // "\\StringFileInfo\\\\x\\" and "StringFileInfo\\x" come out alike, and a lone backslash becomes
  // empty, which VerQueryValueA takes as the request for the fixed information.
  std::string out;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' && (out.empty() || out.back() == '\\')) continue;
    out.push_back(*p);
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

}  // namespace

// Measures the block by building it. For another file the result is 0, and the last error tells an
// existing file without version data from a missing or null one.
DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle) {
  if (handle) *handle = 0;
  if (!IsProgram(file)) {
    std::string posix;
    const bool exists = file && KxToPosixPath(file, posix) && ::access(posix.c_str(), F_OK) == 0;
    SetLastError(exists ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return static_cast<DWORD>(BuildBlock().size());
}

BOOL GetFileVersionInfoA(LPCSTR file, DWORD, DWORD size, LPVOID data) {
  if (!data) return Fail(ERROR_INVALID_PARAMETER);
  if (!IsProgram(file)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
  const std::vector<unsigned char> block = BuildBlock();
  // A short buffer is refused before anything is written; a larger one is fine, since the block
  // records its own size.
  if (size < block.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
  // The outputs are cleared before any check, so a failed query leaves a null pointer and a zero
  // length.
  if (length) *length = 0;
  if (buffer) *buffer = nullptr;
  if (!block || !subBlock || !buffer) return Fail(ERROR_INVALID_PARAMETER);
  const auto* bytes = static_cast<const unsigned char*>(block);
  Header header;
  std::memcpy(&header, bytes, sizeof header);
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return Fail(ERROR_INVALID_DATA);
  const size_t fixedAt = sizeof header;
  const size_t translationsAt = fixedAt + sizeof(VS_FIXEDFILEINFO);
  size_t at = translationsAt + header.translations * sizeof(DWORD);
  const std::string wanted = Normalised(subBlock);
  if (wanted.empty()) {
    *buffer = const_cast<unsigned char*>(bytes + fixedAt);
    if (length) *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
  }
  if (strcasecmp(wanted.c_str(), "VarFileInfo\\Translation") == 0) {
    *buffer = const_cast<unsigned char*>(bytes + translationsAt);
    if (length) *length = header.translations * sizeof(DWORD);
    return TRUE;
  }
  for (DWORD i = 0; i < header.texts && at < header.total; ++i) {
    const char* key = reinterpret_cast<const char*>(bytes + at);
    const size_t keyLength = strnlen(key, header.total - at);
    // A key whose terminator is the last byte has no value behind it. With a key of 10 characters
    // at 100, the value starts at 111, so the total must be above 111.
    if (at + keyLength + 1 >= header.total) break;
    const char* value = key + keyLength + 1;
    const size_t valueLength = strnlen(value, header.total - (at + keyLength + 1));
    if (at + keyLength + 1 + valueLength >= header.total) break;
    if (strcasecmp(Normalised(key).c_str(), wanted.c_str()) == 0) {
      *buffer = const_cast<char*>(value);
      // The length of a text includes its terminator: "0, 0, 0, 0" reports 11.
      if (length) *length = static_cast<UINT>(valueLength + 1);
      return TRUE;
    }
    at += keyLength + 1 + valueLength + 1;
  }
  return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
}
