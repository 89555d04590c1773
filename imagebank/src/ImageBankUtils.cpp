// Folder, resource and memory functions; memory figures come from /proc.
#include <imagebank/ImageBankUtils.h>

#include <mfc/CFile.h>
#include <win32/files.h>
#include <win32/resources.h>


#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

namespace {

// A "Name:   123 kB" line of a /proc file, in bytes; -1 when missing.
int64_t ProcKilobytes(const char* file, const char* key) {
  std::ifstream in(file);
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line)) {
    // The colon must follow the key directly, so a longer field name that merely starts with the
    // key does not match.
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') {
      long long kb = -1;
      // The figure is in kB, so 2048 gives 2097152 bytes. A matching line without a number does
      // not end the search.
      if (std::sscanf(line.c_str() + n + 1, "%lld", &kb) == 1) return kb * 1024;
    }
  }
  return -1;
}
}  // namespace

int o_bCreationRepertoire(CString path) {
  return (!path.IsEmpty() && CreateDirectoryA(static_cast<const char*>(path), nullptr)) ? 1 : 0;
}

int o_bRepertoireExiste(CString path) {
  if (path.IsEmpty()) return 0;
  const DWORD attributes = GetFileAttributesA(static_cast<const char*>(path));
  // INVALID_FILE_ATTRIBUTES has all bits set, directory bit included, so without the first test a
  // missing path would pass as a folder.
  return (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) ? 1 : 0;
}

// On success the caller owns the returned copy and must release it with delete[]. On any failure
// the result is null and length stays 0.
void* LoadFromRessource(HMODULE module, const char* name, const char* type, int& length) {
  length = 0;
  HRSRC res = FindResourceA(module, name, type);
  if (!res) return nullptr;
  HGLOBAL loaded = LoadResource(module, res);
  if (!loaded) return nullptr;
  const void* bytes = LockResource(loaded);
  const DWORD size = SizeofResource(module, res);
  // The length is handed back as an int, so larger sizes are refused before the cast.
  if (!bytes || size == 0 || size > 0x7FFFFFFF) return nullptr;
  unsigned char* copy = new (std::nothrow) unsigned char[size];
  if (!copy) return nullptr;
  std::memcpy(copy, bytes, size);
  length = static_cast<int>(size);
  return copy;
}

bool GenerateFileFromRessource(HMODULE module, CString path, unsigned short identifier, CString type) {
  int length = 0;
  unsigned char* bytes =
      static_cast<unsigned char*>(LoadFromRessource(module, MAKEINTRESOURCEA(identifier), type, length));
  if (!bytes) return false;
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
    delete[] bytes;
    return false;
  }
  // CFile reports write errors by throwing; the buffer is freed here before the exception goes on
  // to the caller.
  try {
    file.Write(bytes, static_cast<UINT>(length));
    file.Close();
  } catch (...) {
    delete[] bytes;
    throw;
  }
  delete[] bytes;
  return true;
}

int GetProcessUsedMemory() {
  const int64_t rss = ProcKilobytes("/proc/self/status", "VmRSS");
  // Bytes shifted by 10 give kilobytes; an unreadable figure counts as 0.
  return rss < 0 ? 0 : static_cast<int>(rss >> 10);
}

// Returns the smaller of the system's available memory and what the process may still use below
// the ceiling, in bytes. With a ceiling of 2 GB, 1.5 GB resident and 4 GB available, the result is
// 0.5 GB. When the resident size is unknown the ceiling is not applied.
uint64_t GetAvailableMemory(uint64_t ceiling) {
  const int64_t avail = ProcKilobytes("/proc/meminfo", "MemAvailable");
  const uint64_t a = avail < 0 ? 0 : static_cast<uint64_t>(avail);
  const int64_t rss = ProcKilobytes("/proc/self/status", "VmRSS");
  if (rss < 0) return a;
  const uint64_t w = static_cast<uint64_t>(rss);
  // At or above the ceiling the room is 1, not 0; the test also keeps the unsigned subtraction
  // from wrapping.
  const uint64_t room = ceiling > w ? ceiling - w : 1;
  return room < a ? room : a;
}
