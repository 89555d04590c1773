// The registry: the hive HKEY_CURRENT_USER kept as a file in the user's configuration
// folder ($XDG_CONFIG_HOME/koltoxu/registry), HKEY_LOCAL_MACHINE as a file of the system
// folder /etc/koltoxu/registry (set by administrators, read by every user); the
// environment variable KX_REGISTRY_DIR puts both in one folder (tests point it to a
// temporary folder). Every change is written atomically (a new file renamed over the
// old one, the old one kept as the previous generation) under a lock shared by all
// processes, and every access sees what the other processes wrote. A file found damaged
// (each ends with a checksum) is set aside, its previous generation takes its place and
// the damage is reported through the diagnostics hook. Key and value names are compared without regard to case. The
// registry of another machine cannot be reached. Functions answer a Windows error code
// (ERROR_SUCCESS on success), as the registry API does.
#pragma once

#include <win32/errors.h>
#include <win32/files.h>
#include <win32/types.h>

#include <string>

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000UL)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001UL)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002UL)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003UL)))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

#ifndef ERROR_BADDB
#define ERROR_BADDB 1009L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

using REGSAM = DWORD;
using PHKEY = HKEY*;
using LSTATUS = LONG;

// The folder of HKEY_CURRENT_USER's hive file: $KX_REGISTRY_DIR, else the user's
// $XDG_CONFIG_HOME/koltoxu/registry.
std::string KxRegistryFolder();
// The folder of HKEY_LOCAL_MACHINE's hive file, shared by all users and writable by
// administrators only: $KX_MACHINE_REGISTRY_DIR, else $KX_REGISTRY_DIR, else
// /etc/koltoxu/registry. Another user's change there fails with ERROR_ACCESS_DENIED.
std::string KxMachineRegistryFolder();

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                        LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LSTATUS RegCloseKey(HKEY key);
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
// Deletes a sub-key that has no sub-keys of its own (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR name);
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                      LPDWORD classSize, LPFILETIME lastWrite);
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize);
// A root key of a machine: this machine when the name is empty or names this machine;
// any other machine fails with ERROR_BAD_NETPATH.
LSTATUS RegConnectRegistryA(LPCSTR machine, HKEY key, PHKEY result);

#define RegOpenKeyEx RegOpenKeyExA
#define RegCreateKeyEx RegCreateKeyExA
#define RegQueryValueEx RegQueryValueExA
#define RegSetValueEx RegSetValueExA
#define RegDeleteKey RegDeleteKeyA
#define RegDeleteValue RegDeleteValueA
#define RegEnumKeyEx RegEnumKeyExA
#define RegEnumValue RegEnumValueA
#define RegConnectRegistry RegConnectRegistryA
