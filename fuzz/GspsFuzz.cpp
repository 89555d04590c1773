// Fuzz target of the presentation-state reader: the input is written as a file, read as a
// grey-scale presentation state, and its LUTs, windows and overlay planes are built.
#include "FuzzFiles.h"

#include <imagebank/CGsps.h>

#include <dcmtk/oflog/oflog.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The viewer's own class applies the state; reading it is what is fuzzed here.
class ReadOnlyState : public CGsps {
 public:
  bool Apply(int, CDICOMImage*) override { return false; }
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  kxfuzz::MakeFolder("gsps", "state.dcm");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = kxfuzz::WriteInput(data, size);
  if (path.empty()) return 0;
  ReadOnlyState state;
  if (!state.Load(path.c_str())) return 0;
  state.Match("1.2.3", "1.2.3.4");
  state.ArePixelsSquare();
  state.SetLUTParams(12, false, 0, 4095, 1);
  for (int i = 0; state.GetVoiLut(i); ++i) {
  }
  state.LoadOverlays(64, 64);
  return 0;
}
