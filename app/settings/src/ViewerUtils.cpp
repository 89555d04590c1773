// The viewer's small utilities.
#include <settings/ViewerUtils.h>

#include "Gettext.h"

#include <imagebank/CDICOMImage.h>
#include <imagebank/DicomTypes.h>
#include <user/window.h>
#include <win32/files.h>
#include <win32/handles.h>
#include <win32/version.h>

#include <cstdio>
#include <mutex>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {
// The image library's generator keeps the unique part whole within 64 characters,
// whatever the length of the site root.
std::string NewUid(const std::string& prefix) { return CDICOMImage::GenerateUID(prefix); }
}  // namespace

std::string GenerateStudyInstanceUID() { return NewUid(ibdcm::StudyUIDPrefix()); }
std::string GenerateSeriesInstanceUID() { return NewUid(ibdcm::SeriesUIDPrefix()); }
std::string GenerateSOPInstanceUID() { return NewUid(ibdcm::InstanceUIDPrefix()); }

int ImageFormatFromName(const std::string& name) {
  const char* n = name.c_str();
  if (!strcasecmp(n, "WAVELET")) return 1;
  if (!strcasecmp(n, "DICOM")) return 0;
  if (!strcasecmp(n, "DICOM_NATIF")) return 2;
  if (!strcasecmp(n, "JPEG")) return 5;
  if (!strcasecmp(n, "JPEG2000")) return 3;
  return 0;
}

void RemoveDicomExtensions(std::string& fileName) {
  for (const char* ext : {".dicom", ".dic", ".dcm"})
    for (size_t pos; (pos = fileName.find(ext)) != std::string::npos;) fileName.erase(pos, std::strlen(ext));
}

std::string GetImageFormatLabel(int code, int ratio) {
  switch (code) {
    case 0:
    case 2: return _("DICOM");
    case 1: {
      std::string label = _("WAVELET");
      if (ratio > 0) label.append(1, ' ').append(std::to_string(ratio)).append(":1");
      return label;
    }
    case 3: return _("JPEG2000");
    case 4: return _("JPEG2000 LOSSLESS");
    case 5:
    case 6: return _("JPEG");
    case 7: return _("DICOM PRINT");
    case 8: return _("BMP (win)");
    case 9: return _("BMP (os2)");
    case 10: return _("RLE");
    case 11: return _("PCX");
    case 12: return _("GIF");
    case 13: return _("TIFF");
    case 14: return _("TGA");
    default: return _("UNKNOWN");
  }
}

int MammoViewCodeFromText(const std::string& text) {
  if (text == "CC") return 1;
  if (text == "ML") return 2;
  if (text == "MLO") return 4;
  return 0;
}

namespace {
bool Held(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }
bool HeldNow(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
}  // namespace

bool IsShiftKeyDown() { return Held(VK_SHIFT); }
bool IsControlKeyDown() { return Held(VK_CONTROL); }
bool IsAltKeyDown() { return Held(VK_MENU); }

bool IsCtrlLeftOrBothButtonsDown() {
  if (Held(VK_CONTROL)) return HeldNow(VK_LBUTTON);
  return HeldNow(VK_LBUTTON) && HeldNow(VK_RBUTTON);
}

bool IsSingleMouseButton(unsigned int flags) {
  return ((flags & 1) != 0) + ((flags & 2) != 0) + ((flags & 16) != 0) == 1;
}
bool AreLeftAndRightButtons(unsigned int flags) { return (flags & 3) == 3; }
bool IsNoMouseButton(unsigned int flags) { return (flags & (1 | 2 | 16)) == 0; }
bool IsControlFlag(unsigned int flags) { return (flags & 8) != 0; }

namespace {
std::mutex g_calibrationMutex;
bool g_calibrated = false;
float g_calibrationFactor = 0.0f;
}  // namespace

void SetGlobalCalibrationFactor(bool set, float factor) {
  std::lock_guard<std::mutex> lock(g_calibrationMutex);
  g_calibrated = set;
  g_calibrationFactor = factor;
}

bool GetGlobalCalibrationFactor(float& factor) {
  std::lock_guard<std::mutex> lock(g_calibrationMutex);
  if (!g_calibrated) return false;
  factor = g_calibrationFactor;
  return true;
}

bool ReadProgramVersionInfo(ProgramVersionInfo& info) {
  char path[4096] = {0};
  if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return true;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return true;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(path, handle, size, block.data())) return true;
  WORD* translation = nullptr;
  UINT length = 0;
  char prefix[64] = "\\StringFileInfo\\040c04e4\\";
  if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &length) &&
      translation && length >= 4)
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
  auto read = [&](const char* name, std::string& out) {
    char* text = nullptr;
    UINT n = 0;
    if (VerQueryValueA(block.data(), (std::string(prefix) + name).c_str(), reinterpret_cast<LPVOID*>(&text), &n) && text)
      out = text;
  };
  read("Comments", info.comments);
  read("ProductName", info.productName);
  read("LegalCopyright", info.legalCopyright);
  read("CompanyName", info.companyName);
  read("ProductVersion", info.productVersion);
  int v[4] = {0, 0, 0, 0};
  if (std::sscanf(info.productVersion.c_str(), "%d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3]) >= 1)
    for (int i = 0; i < 4; ++i) info.version[i] = v[i];
  return true;
}
