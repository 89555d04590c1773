/*
 * Resolves both configuration folders once, at construction, and builds the file paths from those
 * stored strings, so a later registry change shows only in a new object. A folder whose registry
 * value is missing or empty falls back to one found from the executable or the environment. The
 * static registry functions don't touch that state: each opens the hive, then the key, then the
 * value, and gives up at the first step that fails.
 */
#include <wsbridge/Ext_Configuration.h>

#include <corekit/VARNAccesRegistres.h>
#include <win32/files.h>

#include <cstdlib>

namespace {

// Without the machine's key the program's folders are those the program itself takes:
// the executable's folder and the user's data folder.
std::string ProgramFolder() {
  char path[4096] = {0};
  if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return ".";
  PathRemoveFileSpecA(path);
  return path;
}

// A variable that is set but empty counts as unset. With only HOME=/home/u, the result is
// /home/u/.local/share/koltoxu, and the configuration file becomes
// /home/u/.local/share/koltoxu/config/config.xml.
std::string DataFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/koltoxu";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/koltoxu";
  return ".";
}

}  // namespace

Ext_Configuration::Ext_Configuration() {
  std::string folder;
  // An empty value is treated like a missing one, since it would otherwise give "/config" at the
  // root.
  if (!ReadRegistryString(kProgramKey, "Exe Path", folder) || folder.empty()) folder = ProgramFolder();
  m_strProgramConfigFolder = folder + "/config";
  folder.clear();
  if (!ReadRegistryString(kProgramKey, "ProgramData", folder) || folder.empty()) folder = DataFolder();
  m_strDataConfigFolder = folder + "/config";
}

bool Ext_Configuration::ReadSetting(const char* name, std::string& value) {
  // The user's own value first, then the one an administrator set for the machine.
  VARN_Utils::VARNAccesRegistres registry;
  CString text;
  // A failure at any of the three steps falls through to the machine's key. A user value that
  // reads successfully wins even when it is empty.
  if (registry.o_bOuvertureBaseRegistreLocal(HKEY_CURRENT_USER) && registry.o_bOuvertureCleRegistre(kPrivateKey, KEY_READ) &&
      registry.o_bLectureValeurString(name, text)) {
    value = static_cast<const char*>(text);
    return true;
  }
  return ReadRegistryString(kPrivateKey, name, value);
}

// There is no fallback to the machine's hive here: a failure is reported to the caller. A stored
// value hides the machine's one in later ReadSetting calls.
bool Ext_Configuration::WriteSetting(const char* name, const std::string& value) {
  VARN_Utils::VARNAccesRegistres registry;
  if (!registry.o_bOuvertureBaseRegistreLocal(HKEY_CURRENT_USER)) return false;
  if (!registry.o_bCreationCleRegistre(kPrivateKey, KEY_WRITE)) return false;
  return registry.o_bEcritureValeurString(name, value.c_str()) != 0;
}

std::string Ext_Configuration::GetConfigFilePath() const { return m_strDataConfigFolder + "/" + "config.xml"; }
std::string Ext_Configuration::GetLayoutFilePath() const { return m_strProgramConfigFolder + "/" + "OxuLayouts.xml"; }
std::string Ext_Configuration::GetLayoutSchemaPath() const {
  return m_strProgramConfigFolder + "/" + "OxuLayouts.xsd";
}

bool Ext_Configuration::ReadRegistryString(const char* key, const char* name, std::string& value) {
  VARN_Utils::VARNAccesRegistres registry;
  if (!registry.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE)) return false;
  if (!registry.o_bOuvertureCleRegistre(key, KEY_READ)) return false;
  CString text;
  if (!registry.o_bLectureValeurString(name, text)) return false;
  // Assigned only after every step has succeeded, so a caller can preset a default and ignore the
  // result.
  value = static_cast<const char*>(text);
  return true;
}

bool Ext_Configuration::WriteRegistryString(const char* key, const char* name, const std::string& value) {
  VARN_Utils::VARNAccesRegistres registry;
  if (!registry.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE)) return false;
  if (!registry.o_bCreationCleRegistre(key, KEY_WRITE)) return false;
  return registry.o_bEcritureValeurString(name, value.c_str()) != 0;
}
