// The two registry passes of the start-up.
#include <settings/RegistryOptions.h>

#include <corekit/CFileOperation.h>
#include <corekit/VARNAccesRegistres.h>
#include <imagebank/CDICOMImage.h>
#include <win32/registry.h>

#include <memory>

using VARN_Utils::CFileOperation;
using VARN_Utils::VARNAccesRegistres;

namespace {

// Reads a DWORD; false when the value cannot be read.
bool Dword(VARNAccesRegistres& registry, const char* name, unsigned long& value) {
  return registry.o_bLectureValeurDWORD(name, value) != 0;
}

// value is written only on success, so callers can pass a member directly and keep its default
// when the registry has no such value.
bool Text(VARNAccesRegistres& registry, const char* name, std::string& value) {
  CString text;
  if (!registry.o_bLectureValeurString(name, text)) return false;
  value = static_cast<const char*>(text);
  return true;
}

bool Exists(const std::string& folder) { return !folder.empty() && CFileOperation::IsDirectoryExist(folder.c_str()); }

}  // namespace

// Must run before ReadPass2, which builds the codec folder and the fallback dictionary path from
// exePath. If the key cannot be opened both members stay as they were; if only a value is missing,
// its member becomes ".", the current folder.
void CRegistryOptions::ReadPass1() {
  VARNAccesRegistres registry;
  registry.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE);
  if (!registry.o_bOuvertureCleRegistre(kKey, KEY_READ)) return;
  if (!Text(registry, "Exe Path", exePath)) exePath.assign(1, '.');
  if (!Text(registry, "ProgramData", programData)) programData.assign(1, '.');
  registry.o_bFermetureRegistre();
}

// A key that cannot be opened does not end this pass at once: the memory size, codec folder and
// dictionary path are still set from the members' present values. The remaining options are read
// only when open is true.
void CRegistryOptions::ReadPass2(FWK::GParameterSet& globalParameters) {
  VARNAccesRegistres registry;
  registry.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE);
  bool open = registry.o_bOuvertureCleRegistre(kKey, KEY_READ) != 0;
  unsigned long v = 0;
  if (open) {
    if (Dword(registry, "Enable MIP-MPR", v)) mipMprEnabled = v != 0;
    if (Dword(registry, "USE_DICTATION", v)) {
      useDictation = v != 0;
      FWK::EPS_ERROR_CODE found = FWK::EPS_OK;
      // The option set may not exist yet, so it is created and registered before the dictation
      // flag goes into it.
      auto options = globalParameters.GetParameterSetValue("APPLICATION_OPTIONS", 0, &found);
      if (found != FWK::EPS_OK) {
        options = std::make_shared<FWK::GParameterSet>();
        globalParameters.AddParameterSetValue("APPLICATION_OPTIONS", options);
      }
      options->AddBoolValue("EnableDictation", v != 0);
    }
    // Only exactly 1 turns this on, whereas options tested with v != 0 accept other values: a 2
    // enables MIP-MPR but not the export.
    if (Dword(registry, "ENABLE_CARE_EXPORT", v)) careExport = v == 1;
    Text(registry, "NavigatorApplicationPath", navigatorPath);
    if (Dword(registry, "VirtualisationMode", v)) virtualisationMode = v == 1;
    if (Dword(registry, "CineAverageThreshold", v)) cineAverageThreshold = static_cast<double>(v);
    // The registry holds whole numbers, so the slope is stored in hundredths: 250 becomes 2.5.
    if (Dword(registry, "CineSlopeThreshold", v)) cineSlopeThreshold = static_cast<double>(v) / 100.0;
    if (Dword(registry, "CalculateFirstCineFrame", v)) calculateFirstCineFrame = v != 0;
    if (Dword(registry, "MINIMUM_AVAILABLE_MEMORY", v)) minimumAvailableMemory = static_cast<unsigned int>(v);
  }
  // Comes after the MINIMUM_AVAILABLE_MEMORY read so that a configured value takes effect.
  CDICOMImage::InitMemorySizeInMo(static_cast<int>(minimumAvailableMemory));
  if (open) {
    if (Dword(registry, "USE_3GB", v) && v == 1) CDICOMImage::SetProcessMaxMemory(3072);
    if (Dword(registry, "UseInternetCache", v)) useInternetCache = v != 0;
  }
  CString codec = exePath.c_str();
  if (codec.GetLength() >= 2) CFileOperation::EnsureEndBackSlashDirectoryPath(codec);
  codecConfigFolder = std::string(static_cast<const char*>(codec)) + "ConfigCodecMpeg";
  if (open) {
    std::string help;
    // A configured folder that does not exist clears the member, while a missing value leaves it
    // alone.
    if (Text(registry, "HelpDocumentsDirectory", help)) helpDocumentsDirectory = Exists(help) ? help : "";
    if (Dword(registry, "Enable Splash", v)) enableSplash = v != 0;
  }
  std::string dictionaries;
  // The fallback applies only when no path is configured. A configured path that does not exist
  // gives "" and is not replaced by it.
  if (!open || !Text(registry, "DictionariesPath", dictionaries)) dictionaries = exePath + "/../Languages";
  dictionariesPath = Exists(dictionaries) ? dictionaries : "";
  if (!open) return;
  if (Dword(registry, "EnablePR", v)) enablePR = v == 1;
  // Values outside 1 to 9 are ignored, not clamped: a 10 leaves the current sensitivity.
  if (Dword(registry, "MOUSE_SENSITIVITY", v) && v >= 1 && v <= 9) mouseSensitivity = static_cast<int>(v);
  if (Dword(registry, "MIN_DISTANCE_TO_ACTIVATE_WORKING_MODE", v) && v >= 1 && v <= 9)
    minDistanceToActivateWorkingMode = static_cast<int>(v);
  Text(registry, "Embedded DB datadir", embeddedDbDatadir);
  Text(registry, "Embedded DB language", embeddedDbLanguage);
  // Downloads slower than this many bytes per second for this many seconds are given up.
  if (Dword(registry, "DownloadLowSpeedLimit", v) && v >= 1) downloadLowSpeedBytes = static_cast<long>(v);
  if (Dword(registry, "DownloadLowSpeedTime", v) && v >= 1 && v <= 3600) downloadLowSpeedSeconds = static_cast<long>(v);
  registry.o_bFermetureRegistre();
}
