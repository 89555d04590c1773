// The viewer's installation folders and machine-wide switches, read at start-up from
// "SOFTWARE\Varnworks\VARNViewer" under HKEY_LOCAL_MACHINE. Nothing here writes to it.
#pragma once

#include <foundation/GParameterSet.h>

#include <string>

class CRegistryOptions {
 public:
  static constexpr const char* kKey = "SOFTWARE\\Varnworks\\VARNViewer";

  // Pass 1: the program and data folders ("." each when absent, empty without the key).
  void ReadPass1();
  // Pass 2: every switch in its order; "EnableDictation" goes into the "APPLICATION_OPTIONS"
  // set of the process-wide parameter set; the image library's memory limits are applied.
  void ReadPass2(FWK::GParameterSet& globalParameters);

  std::string exePath;
  std::string programData;
  bool mipMprEnabled = true;
  bool useDictation = false;
  bool careExport = false;
  std::string navigatorPath;
  bool virtualisationMode = false;
  double cineAverageThreshold = 20.0;
  double cineSlopeThreshold = 0.15;
  bool calculateFirstCineFrame = true;
  unsigned int minimumAvailableMemory = 128;
  bool useInternetCache = true;
  std::string codecConfigFolder;
  std::string helpDocumentsDirectory;
  bool enableSplash = false;
  std::string dictionariesPath;
  bool enablePR = false;
  int mouseSensitivity = 2;
  int minDistanceToActivateWorkingMode = 1;
  std::string embeddedDbDatadir;
  std::string embeddedDbLanguage;
  // The low-speed limit of the image server's downloads (see <intake/HttpGet.h>).
  long downloadLowSpeedBytes = 256;
  long downloadLowSpeedSeconds = 30;

  // The configuration files of the data folder: programData + "\Config\" + name.
  std::string GetConfigFolder() const { return programData + "\\Config"; }
  std::string GetAppColorsFilePath() const { return GetConfigFolder() + "\\AppColors.xml"; }
  std::string GetWindowingPresetsFilePath() const { return GetConfigFolder() + "\\windowing presets.xml"; }
  std::string GetWindowingPresetsSchemaPath() const { return GetConfigFolder() + "\\windowing presets.xsd"; }
};
