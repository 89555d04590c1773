// Folder, resource and memory functions of the image library.
#pragma once

#include <mfc/CString.h>
#include <win32/types.h>

#include <cstdint>

// Creates one folder (its parent must exist); 1 when created, 0 otherwise.
int o_bCreationRepertoire(CString path);
// 1 when the path is an existing folder.
int o_bRepertoireExiste(CString path);
// A new copy of a module resource's bytes (delete[] by the caller), or null; length 0 then.
void* LoadFromRessource(HMODULE module, const char* name, const char* type, int& length);
// Writes a resource to a file; a write error is thrown as the file layer's exception.
bool GenerateFileFromRessource(HMODULE module, CString path, unsigned short identifier, CString type);
// The process's resident set size in KB, or 0.
int GetProcessUsedMemory();
// Bytes the process may still take: the smaller of the system's available memory and the
// room between `ceiling` and the resident set (1 when the ceiling is already passed).
uint64_t GetAvailableMemory(uint64_t ceiling);
