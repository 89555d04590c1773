// Fuzz target of the settings layer's readers of configuration files: the windowing
// presets file (validated against its schema, then walked) and the interactive-element
// styles file, each given the input as its content.
#include <settings/ConfigFiles.h>
#include <settings/WindowingPresets.h>

#include <domkit/CGXML.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string Folder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/kx-fuzz-settings-XXXXXX";
    std::string made = mkdtemp(pattern) ? pattern : "/tmp";
    // The schema beside the file, as the program writes it.
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/app/settings/resources/windowing presets.xsd", std::ios::binary);
    std::ofstream out(made + "/windowing presets.xsd", std::ios::binary);
    out << in.rdbuf();
    return made;
  }();
  return folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = XML::CGXML::initXmlAPI();
  if (!ready) return 0;
  std::string presets = Folder() + "/windowing presets.xml";
  Write(presets, data, size);
  try {
    auto read = ReadWindowingPresetsFile(presets);
    BuildWindowingPresetParameterSet(read, "FR");
  } catch (const std::string&) {
  }
  std::string styles = Folder() + "/InteractiveProperties.xml";
  Write(styles, data, size);
  CInteracivePropertiesSerializer().Load(styles);
  return 0;
}
