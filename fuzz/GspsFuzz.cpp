// Fuzz target of the presentation-state reader: the input is written as a file, read as a
// grey-scale presentation state, and its LUTs, windows and overlay planes are built.
#include <imagebank/CGsps.h>

#include <dcmtk/oflog/oflog.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {
std::string g_folder;

// The viewer's own class applies the state; reading it is what is fuzzed here.
class ReadOnlyState : public CGsps {
 public:
  bool Apply(int, CDICOMImage*) override { return false; }
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kx-fuzz-gsps-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  g_folder = pattern;
  std::atexit([] {
    std::remove((g_folder + "/state.dcm").c_str());
    ::rmdir(g_folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = g_folder + "/state.dcm";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return 0;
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
