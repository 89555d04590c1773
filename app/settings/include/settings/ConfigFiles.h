// The configuration files of the data folder: application colours, windowing presets
// and the default styles of the interactive graphic elements.
#pragma once

#include <settings/WindowingPresets.h>

#include <domkit/CGXML.h>
#include <foundation/GParameterSet.h>

#include <memory>
#include <string>

// Gives the application colours 0 to 30 their system colours (colour i takes system
// colour i up to 24, i + 1 from 25 on), then those of the file (validated); on a load
// failure shows the parser's first error and keeps the system colours. The document is
// replaced by a new one and kept by the caller.
void LoadApplicationColors(std::unique_ptr<XML::CGXML>& document, const std::string& path);

// Reads the presets file (built-in presets when it does not load, with its message
// shown) and publishes them as "WINDOWING_PRESET" in the parameter set, names in the
// given language.
std::shared_ptr<CWindowingPresets> LoadWindowingPresets(const std::string& path, FWK::GParameterSet& globalParameters,
                                                        const std::string& languageCode);
void SaveWindowingPresets(const std::string& path, const std::shared_ptr<CWindowingPresets>& presets);

// The interactive elements' default styles: "InteractivePropertiesLibrary" with one
// "InteractiveProperties" element (attribute "Object") per element kind.
class CInteracivePropertiesSerializer {
 public:
  CInteracivePropertiesSerializer();
  virtual ~CInteracivePropertiesSerializer();
  // Reads the file into the process-wide style library; a file that does not load is ignored.
  void Load(const std::string& path);
  // Writes the library's styles; nothing when the library has no kind.
  void Save(const std::string& path);
};
