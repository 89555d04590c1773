#include <corekit/CVersionInformation.h>

#include <win32/version.h>

#include <cstring>

namespace VARN_Utils {

CVersionInformation::CVersionInformation(const char* executablePath) {
  if (!executablePath || !*executablePath) return;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(executablePath, &handle);
  if (size == 0) return;
  std::vector<unsigned char> block(size);
  if (GetFileVersionInfoA(executablePath, handle, size, block.data())) m_block = std::move(block);
}

CString CVersionInformation::getVersionInformation(const char* key) {
  if (!key) return CString();
  if (std::strcmp(key, "ProductVersion") == 0) return getProductVersion();
  if (std::strcmp(key, "ProductName") == 0) return getProductName();
  return CString();
}

CString CVersionInformation::getProductVersion() {
  if (m_block.empty()) return CString();
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(m_block.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return CString();
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  CString text;
  text.Format("%d.%d.%d.%d", HIWORD(fixed.dwProductVersionMS), LOWORD(fixed.dwProductVersionMS),
              HIWORD(fixed.dwProductVersionLS), LOWORD(fixed.dwProductVersionLS));
  return text;
}

bool CVersionInformation::getLanguageAndCodePage(unsigned short& language, unsigned short& codePage) {
  if (m_block.empty()) return false;
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(m_block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return false;
  WORD pair[2];
  std::memcpy(pair, value, sizeof pair);
  language = pair[0];
  codePage = pair[1];
  return true;
}

CString CVersionInformation::getLanguageAndCodePage() {
  unsigned short language = 0, codePage = 0;
  CString text;
  if (getLanguageAndCodePage(language, codePage)) text.Format("%04x%04x", language, codePage);
  return text;
}

CString CVersionInformation::getProductName() {
  const CString translation = getLanguageAndCodePage();
  if (translation.IsEmpty()) return CString();
  const CString query = "\\StringFileInfo\\" + translation + "\\ProductName";
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(m_block.data(), query, &value, &length) || length == 0) return CString();
  return CString(static_cast<const char*>(value));
}

}  // namespace VARN_Utils
