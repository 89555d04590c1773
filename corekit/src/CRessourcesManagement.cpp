#include <corekit/CRessourcesManagement.h>

#include <mfc/ModuleState.h>
#include <win32/files.h>
#include <win32/handles.h>
#include <win32/resources.h>

#include <cstring>
#include <memory>

namespace VARN_Utils {
namespace {

const LPCSTR kHtmlType = MAKEINTRESOURCE(23);

}  // namespace

void* CRessourcesManagement::AllocateMemoryForLoadBuffer(int size) {
  if (size <= 0) return nullptr;
  return new BYTE[static_cast<size_t>(size)];
}

void* CRessourcesManagement::LoadFromRessource(HINSTANCE module, const char* name, const char* type, int& size) {
  size = 0;
  if (!name || !type) return nullptr;
  const LPCSTR resourceType = std::strcmp(type, "HTML") == 0 ? kHtmlType : type;
  HRSRC resource = FindResourceA(module, name, resourceType);
  if (!resource) return nullptr;
  HGLOBAL loaded = LoadResource(module, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  const DWORD length = SizeofResource(module, resource);
  if (!data || length == 0 || length > 0x7FFFFFFF) return nullptr;
  void* copy = AllocateMemoryForLoadBuffer(static_cast<int>(length));
  if (!copy) return nullptr;
  std::memcpy(copy, data, length);
  size = static_cast<int>(length);
  return copy;
}

bool CRessourcesManagement::GenerateFileFromRessource(CString file, unsigned short identifier, CString type) {
  int size = 0;
  std::unique_ptr<BYTE[]> bytes(
      static_cast<BYTE*>(LoadFromRessource(AfxGetResourceHandle(), MAKEINTRESOURCE(identifier), type, size)));
  if (!bytes) return false;
  HANDLE out = CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(out, bytes.get(), static_cast<DWORD>(size), &written, nullptr) &&
                  written == static_cast<DWORD>(size);
  return CloseHandle(out) && ok;
}

}  // namespace VARN_Utils
