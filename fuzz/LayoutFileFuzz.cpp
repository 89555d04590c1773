// Fuzz target of the layout text file reader: the input is written as a layout file and
// read the way the tree factory reads it, from the label "Root" down through the child
// labels (each label read once, so that a file whose labels name each other ends).
#include <viewgrid/Dsp_LayoutParser.h>

#include "FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kxfuzz::MakeFolder("layout", "layout.txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = kxfuzz::WriteInput(data, size);
  if (path.empty()) return 0;
  Dsp_LayoutParser parser;
  parser.FileOpen(path);
  std::vector<std::string> labels{"Root"};
  std::set<std::string> seen;
  while (!labels.empty() && seen.size() < 64) {
    std::string label = labels.back();
    labels.pop_back();
    if (!seen.insert(label).second || !parser.SeekLabel(label)) continue;
    Dsp_ManagerInfo info;
    parser.GetManagerInfo(&info);
    while (Dsp_SubManagerInfo* child = parser.GetNextSubManagerInfo()) {
      std::unique_ptr<Dsp_SubManagerInfo> owned(child);
      labels.push_back(owned->submanager);
    }
  }
  parser.FileClose();
  return 0;
}
