#include <corekit/XB_Version.h>

#include <mfc/ModuleState.h>
#include <win32/version.h>

#include <win32/cnumbers.h>
#include <win32/systime.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The value of a text of the block; null when it is missing or empty.
const char* Query(const std::vector<unsigned char>& block, const CString& path) {
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), path, &value, &length) || length == 0 || !value) return nullptr;
  const char* text = static_cast<const char*>(value);
  return *text ? text : nullptr;
}

}  // namespace

int XB_Version::o_bLectureInfos() {
  const CString file = CString(AfxGetAppName()) + ".exe";
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &handle);
  if (size == 0) return 1;
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoA(file, handle, size, block.data())) return 1;
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return 1;
  WORD pair[2];
  std::memcpy(pair, value, sizeof pair);
  CString prefix;
  prefix.Format("\\StringFileInfo\\%04x%04x\\", pair[0], pair[1]);

  if (const char* t = Query(block, prefix + "Comments")) m_strSerialNumber += t;
  if (const char* t = Query(block, prefix + "Product Name")) m_strProductName += t;
  if (const char* t = Query(block, prefix + "Copyright")) m_strCopyright += t;
  if (const char* t = Query(block, prefix + "Company Name")) m_strCompanyName = t;
  // The product version text holds the four numbers as "1, 0, 0, 0".
  if (const char* t = Query(block, prefix + "ProductVersion")) {
    m_strVersion += t;
    std::sscanf(t, "%d, %d, %d, %d", &m_nNumero1_Projet, &m_nNumero2_Evolution, &m_nNumero3_Anomalie,
                &m_nNumero4_Interne);
  }
  return 1;
}

bool XB_Version::GetOSVersion(std::string* text) {
  std::string system, release;
  if (!text || !KxOperatingSystem(system, release)) return false;
  long major = 0, minor = 0;
  if (KxScanC(release.c_str(), "%ld.%ld", &major, &minor) != 2) return false;
  *text = KxFormatC("%s %ld.%ld", system.c_str(), major, minor);
  return !text->empty();
}

bool XB_Version::GetAppVersion(std::string* text) {
  XB_Version version;
  version.o_bLectureInfos();
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s/%ld.%ld", version.o_strGetProductName().GetString(),
                static_cast<long>(version.o_nGetNumero1_Projet()), static_cast<long>(version.o_nGetNumero2_Evolution()));
  if (text) *text = buffer;
  return true;
}
