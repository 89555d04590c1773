#include <corekit/VARNAccesRegistres.h>

#include <win32/environment.h>

#include <vector>

namespace VARN_Utils {

namespace {
const HKEY kNoKey = reinterpret_cast<HKEY>(static_cast<intptr_t>(-1));

bool IsRoot(HKEY key) {
  return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT || key == HKEY_USERS;
}
}  // namespace

VARNAccesRegistres::VARNAccesRegistres() : m_hCle(kNoKey) {}

VARNAccesRegistres::VARNAccesRegistres(const VARNAccesRegistres& other) : m_hCle(kNoKey) { CopyFrom(other); }

VARNAccesRegistres& VARNAccesRegistres::operator=(const VARNAccesRegistres& other) {
  if (this != &other) {
    CloseCurrent();
    CopyFrom(other);
  }
  return *this;
}

VARNAccesRegistres::~VARNAccesRegistres() { CloseCurrent(); }

void VARNAccesRegistres::CopyFrom(const VARNAccesRegistres& other) {
  m_dwTaille = other.m_dwTaille;
  m_access = other.m_access;
  m_hCle = kNoKey;
  if (other.m_hCle == kNoKey || IsRoot(other.m_hCle)) {
    m_hCle = other.m_hCle;
    return;
  }
  HKEY copy = nullptr;
  if (RegOpenKeyExA(other.m_hCle, nullptr, 0, other.m_access, &copy) == ERROR_SUCCESS) m_hCle = copy;
}

void VARNAccesRegistres::CloseCurrent() {
  if (m_hCle != kNoKey && !IsRoot(m_hCle)) RegCloseKey(m_hCle);
  m_hCle = kNoKey;
}

int VARNAccesRegistres::o_bOuvertureBaseRegistreLocal(HKEY root) {
  CloseCurrent();
  m_hCle = root;
  m_access = KEY_ALL_ACCESS;
  return 1;
}

int VARNAccesRegistres::o_bOuvertureBaseRegistreDistant(CString machine, HKEY root) {
  HKEY key = nullptr;
  if (RegConnectRegistryA(machine, root, &key) != ERROR_SUCCESS) return 0;
  CloseCurrent();
  m_hCle = key;
  m_access = KEY_ALL_ACCESS;
  return 1;
}

int VARNAccesRegistres::o_bOuvertureCleRegistre(CString subKey, unsigned long access) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(m_hCle, subKey, 0, static_cast<REGSAM>(access), &key) != ERROR_SUCCESS) return 0;
  CloseCurrent();  // the key descended from is not used any more
  m_hCle = key;
  m_access = static_cast<REGSAM>(access);
  return 1;
}

int VARNAccesRegistres::o_bCreationCleRegistre(CString subKey, unsigned long access) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(m_hCle, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, static_cast<REGSAM>(access), nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return 0;
  CloseCurrent();
  m_hCle = key;
  m_access = static_cast<REGSAM>(access);
  return 1;
}

int VARNAccesRegistres::o_bFermetureRegistre() {
  const LONG rc = RegCloseKey(m_hCle);
  m_hCle = kNoKey;
  return rc == ERROR_SUCCESS ? 1 : 0;
}

int VARNAccesRegistres::o_bLectureValeurDWORD(CString name, unsigned long& value) {
  DWORD data = 0, size = sizeof data, type = 0;
  if (RegQueryValueExA(m_hCle, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS) return 0;
  value = data;
  m_dwTaille = size;
  return 1;
}

int VARNAccesRegistres::o_bLectureValeurString(CString name, CString& value) {
  DWORD size = 0, type = 0;
  if (RegQueryValueExA(m_hCle, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return 0;
  std::vector<char> data(static_cast<size_t>(size) + 1, '\0');
  if (RegQueryValueExA(m_hCle, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    return 0;
  m_dwTaille = size;
  const DWORD needed = ExpandEnvironmentStringsA(data.data(), nullptr, 0);
  std::vector<char> expanded(needed + 1, '\0');
  if (needed > 1 && ExpandEnvironmentStringsA(data.data(), expanded.data(), needed) > 1) value = expanded.data();
  return 1;
}

int VARNAccesRegistres::o_bEcritureValeurDWORD(CString name, unsigned long value) {
  const DWORD data = static_cast<DWORD>(value);
  if (RegSetValueExA(m_hCle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) != ERROR_SUCCESS)
    return 0;
  m_dwTaille = sizeof data;
  return 1;
}

int VARNAccesRegistres::o_bEcritureValeurString(CString name, CString value) {
  if (RegSetValueExA(m_hCle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                     static_cast<DWORD>(value.GetLength() + 1)) != ERROR_SUCCESS)
    return 0;
  m_dwTaille = static_cast<DWORD>(value.GetLength());
  return 1;
}

int VARNAccesRegistres::o_bEcritureValeurBINARY(CString name, const unsigned char* data) {
  if (data == nullptr) return 0;
  if (RegSetValueExA(m_hCle, name, 0, REG_BINARY, data, 4) != ERROR_SUCCESS) return 0;
  m_dwTaille = 4;
  return 1;
}

int VARNAccesRegistres::o_bSuppressionCleRegistre(CString subKey) {
  return RegDeleteKeyA(m_hCle, subKey) == ERROR_SUCCESS ? 1 : 0;
}

int VARNAccesRegistres::o_bSuppressionValeurRegistre(CString name) {
  return RegDeleteValueA(m_hCle, name) == ERROR_SUCCESS ? 1 : 0;
}

}  // namespace VARN_Utils
