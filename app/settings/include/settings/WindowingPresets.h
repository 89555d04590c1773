// Windowing presets: named window level and width pairs per modality, with one name per
// interface language, kept in the configuration file "windowing presets.xml" (validated
// against "windowing presets.xsd").
#pragma once

#include <foundation/GParameterSet.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CPreset {
 public:
  CPreset() = default;
  CPreset(const CPreset&) = default;
  CPreset& operator=(const CPreset&) = default;
  virtual ~CPreset() = default;

  int GetLevel() const { return m_level; }
  void SetLevel(int level) { m_level = level; }
  unsigned int GetWidth() const { return m_width; }
  void SetWidth(unsigned int width) { m_width = width; }
  void SetName(const std::string& code, const std::string& name) { m_names[code] = name; }
  // The name of the code, else of "EN", else of the first code; empty without names.
  std::string GetName(const std::string& code) const;
  unsigned int GetNbNames() const { return static_cast<unsigned int>(m_names.size()); }
  std::string GetLanguageCode(unsigned int index) const;

 private:
  int32_t m_level = 0;
  uint32_t m_width = 0;
  std::map<std::string, std::string> m_names;
};

class CWindowingPresetsCollection {
 public:
  CWindowingPresetsCollection() = default;
  CWindowingPresetsCollection(const CWindowingPresetsCollection&) = default;
  CWindowingPresetsCollection& operator=(const CWindowingPresetsCollection&) = default;
  virtual ~CWindowingPresetsCollection() = default;

  int GetCount() const { return static_cast<int>(m_presets.size()); }
  const CPreset& GetAt(int index) const { return m_presets.at(static_cast<size_t>(index)); }
  int Add(const CPreset& preset);
  void RemoveAt(int index);
  bool ContainsName(const std::string& code, const std::string& name) const;

 private:
  std::vector<CPreset> m_presets;
};

class CWindowingPresets {
 public:
  CWindowingPresets() = default;
  CWindowingPresets(const CWindowingPresets&) = default;
  CWindowingPresets& operator=(const CWindowingPresets&) = default;
  virtual ~CWindowingPresets() = default;

  int GetModalityCount() const { return static_cast<int>(m_modalities.size()); }
  std::string GetModalityName(int index) const;
  bool GetModalityPresets(const std::string& modality, CWindowingPresetsCollection& presets) const;
  void AddModality(const std::string& modality, const CWindowingPresetsCollection& presets);
  void RemoveModality(const std::string& modality);

 private:
  std::map<std::string, CWindowingPresetsCollection> m_modalities;
};

// Reads the file, validated against its schema; throws the error text (a std::string:
// the translated "XML windowing presets file load failed" and the parser's first error).
std::shared_ptr<CWindowingPresets> ReadWindowingPresetsFile(const std::string& path);
// Rewrites the file's "WindowingPresets" element with the presets; nothing when the file
// does not load.
void WriteWindowingPresetsFile(const std::string& path, const std::shared_ptr<CWindowingPresets>& presets);
// The parameter-set copy of the presets, names in the given language.
std::shared_ptr<FWK::GParameterSet> BuildWindowingPresetParameterSet(const std::shared_ptr<CWindowingPresets>& presets,
                                                                     const std::string& languageCode);
// The same file operations under the names the start-up uses.
inline std::shared_ptr<CWindowingPresets> ReadWindowingPresetsXml(const std::string& path) {
  return ReadWindowingPresetsFile(path);
}
inline void WriteWindowingPresetsXml(const std::string& path, const std::shared_ptr<CWindowingPresets>& presets) {
  WriteWindowingPresetsFile(path, presets);
}
