// Fuzz target of the private wavelet files: the input is read as a DICOM file from the load
// buffer; a marked file's stream goes through the wavelet decoder before the image is made.
// Seeds are written at run time by the library itself: with KX_FUZZ_WAVELET_SEEDS set to
// a folder (and KX_FUZZ_SAMPLES to a folder of DICOM images), the images found there are
// written into it as lossless and lossy wavelet files when the target starts.
#include <imagebank/CDICOMImage.h>
#include <imagebank/DicomTypes.h>
#include <testsupport/ImageSetUp.h>

#include <dcmtk/oflog/oflog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void WriteSeeds(const std::string& samples, const std::string& seeds) {
  namespace fs = std::filesystem;
  std::error_code ec;
  int n = 0;
  for (const auto& e : fs::directory_iterator(samples, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".dcm" || e.file_size(ec) > 300000) continue;
    CDICOMImage image;
    if (!image.o_bLoadDICOM(e.path().c_str(), false) || !image.o_pGetDicomImage()) continue;
    const std::string base = seeds + "/" + e.path().stem().string();
    n += image.o_bSaveDicomToWavelet((base + "-lossless.dcm").c_str(), 0, true);
    n += image.o_bSaveDicomToWavelet((base + "-lossy.dcm").c_str(), 10, true);
    n += image.o_bSaveDicomToWavelet((base + "-lossy-private.dcm").c_str(), 20, false);
  }
  std::fprintf(stderr, "fuzz_wavelet: %d seed files written to %s\n", n, seeds.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  kxtest::SetUpImaging();
  o_vRegisterCodecs();  // the wavelet decoders too, as the viewer registers them
  std::atexit(&kxtest::TearDownImaging);
  std::atexit(&o_vDeregisterCodecs);
  const char* seeds = std::getenv("KX_FUZZ_WAVELET_SEEDS");
  const char* samples = std::getenv("KX_FUZZ_SAMPLES");
  if (seeds && *seeds && samples && *samples) WriteSeeds(samples, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (64u << 20)) return 0;
  CDICOMImage image;
  if (!image.o_bAllocateMemoryForLoadBuffer(static_cast<uint32_t>(size)) ||
      !image.o_bSetLoadBuffer(data, static_cast<uint32_t>(size)) || !image.o_bLoadDICOM())
    return 0;
  if (image.o_pucGetFrame(0)) image.ReleaseFrame(0);
  return 0;
}
