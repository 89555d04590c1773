// Fuzz target of the workspace's layout file reader: the input is written as a site's
// OxuLayouts.xml beside the shipped schema and read with validation; every manager name
// the input mentions is then sought and its sub-managers read out, as the tree builder
// does. A file the reader refuses is answered like its message box.
#include <advworkspace/OXU_LayoutXmlParser.h>
#include <domkit/CGXML.h>
#include <win32/messagebox.h>

#include "FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!XML::CGXML::initXmlAPI()) std::abort();
  kxfuzz::MakeFolder("oxu-layout", "OxuLayouts.xml");
  std::ifstream schema(KX_SOURCE_DIR "/advworkspace/res/OxuLayouts.xsd", std::ios::binary);
  std::stringstream text;
  text << schema.rdbuf();
  const std::string schemaPath = kxfuzz::Folder() + "/OxuLayouts.xsd";
  std::ofstream(schemaPath, std::ios::binary) << text.str();
  static const std::string removeSchema = schemaPath;
  std::atexit([] { std::remove(removeSchema.c_str()); });
  KxSetMessageBoxHandler([](HWND, LPCSTR, LPCSTR, UINT) { return IDOK; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = kxfuzz::WriteInput(data, size);
  if (path.empty()) return 0;
  OXU_LayoutXmlParser parser;
  if (!parser.FileOpen(path)) return 0;
  // The names the input mentions (name="..."), each sought once.
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::set<std::string> names;
  for (size_t at = input.find("name=\""); at != std::string::npos && names.size() < 256;
       at = input.find("name=\"", at + 6)) {
    const size_t end = input.find('"', at + 6);
    if (end == std::string::npos) break;
    names.insert(input.substr(at + 6, end - at - 6));
  }
  for (const std::string& name : names) {
    if (!parser.SeekLabel(name)) continue;
    Dsp_ManagerInfo info;
    parser.GetManagerInfo(&info);
    while (std::unique_ptr<Dsp_SubManagerInfo> sub{parser.GetNextSubManagerInfo()}) {
      if (sub->submanager.size() > 4096) __builtin_trap();
    }
  }
  return 0;
}
