// Copies a module's resource into memory or into a file.
#pragma once

#include <mfc/CString.h>
#include <win32/types.h>

namespace VARN_Utils {

class CRessourcesManagement {
 public:
  CRessourcesManagement() = default;
  virtual ~CRessourcesManagement() = default;

  // A new byte array of that size (freed with delete[] as bytes); null when size <= 0.
  static void* AllocateMemoryForLoadBuffer(int size);
  // A copy of the resource (name: a text or an integer identifier made into a name;
  // type "HTML" stands for the standard HTML type), size := its size; null with size 0
  // when it is missing or empty.
  static void* LoadFromRessource(HINSTANCE module, const char* name, const char* type, int& size);
  // Writes the resource of that identifier and type of the current resource module to
  // the file, created or truncated; false when the resource is missing or the file
  // cannot be written.
  static bool GenerateFileFromRessource(CString file, unsigned short identifier, CString type);
};

}  // namespace VARN_Utils
