// The workspace's configuration folders, read from the program's registry key
// (HKEY_LOCAL_MACHINE\SOFTWARE\Varnworks\VARNVIEWER: "Exe Path" and "ProgramData", each
// followed by "/config"), and the three files the workspace reads there. The folders are
// joined with the system's separator.
#pragma once

#include <string>

class Ext_Configuration {
 public:
  static constexpr const char* kProgramKey = "SOFTWARE\\Varnworks\\VARNVIEWER";
  static constexpr const char* kPrivateKey = "SOFTWARE\\Varnworks\\VARNVIEWER\\PRIVATE";

  Ext_Configuration();
  virtual ~Ext_Configuration() = default;

  // Data configuration folder + "/config.xml".
  std::string GetConfigFilePath() const;
  // Program configuration folder + "/OxuLayouts.xml" and "/OxuLayouts.xsd".
  std::string GetLayoutFilePath() const;
  std::string GetLayoutSchemaPath() const;

  // A string value of a key of HKEY_LOCAL_MACHINE; false (value untouched) when the key or
  // the value cannot be read. Writing creates the key when missing.
  static bool ReadRegistryString(const char* key, const char* name, std::string& value);
  static bool WriteRegistryString(const char* key, const char* name, const std::string& value);
  // The workspace's remembered settings (layout per number of series, MPR left-button
  // mode) under ...\VARNVIEWER\PRIVATE: read from the user's hive, else the machine's;
  // written to the user's hive, which an ordinary user may change.
  static bool ReadSetting(const char* name, std::string& value);
  static bool WriteSetting(const char* name, const std::string& value);

 protected:
  // Without the registry values: the executable's folder, the user's data folder.
  std::string m_strProgramConfigFolder;
  std::string m_strDataConfigFolder;
};
