// Fuzz target of one raster reader of the image library (chosen by KX_FUZZ_READER at build
// time): the input is a file's bytes in the load buffer. A picture that decodes is written
// again by every raster writer, to /dev/null, so that odd decoded DIBs reach the writers
// (pictures of up to 4 MiB: bigger ones only cost time there).
#include <imagebank/CVARNImage.h>

#include <dcmtk/oflog/oflog.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr const char* kSink = "/dev/null";

void WriteEverywhere(CVARNImage& image) {
  image.o_bSaveBMPWIN(kSink);
  image.o_bSaveBMPOS2(kSink);
  image.o_bSaveRLE(kSink);
  image.o_bSaveGIF(kSink);
  image.o_bSavePCX(kSink);
  image.o_bSaveTGA(kSink, E_COMPRESSION_NONE);
  image.o_bSaveTGA(kSink, E_COMPRESSION_RLE);
  image.o_bSaveJPEG(kSink, 75, nullptr, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The DICOM toolkit's complaints about foreign bytes would drown the fuzzer's output.
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (64u << 20)) return 0;
  CVARNImage image;
  if (!image.o_bAllocateMemoryForLoadBuffer(static_cast<uint32_t>(size)) ||
      !image.o_bSetLoadBuffer(data, static_cast<uint32_t>(size)))
    return 0;
#if KX_FUZZ_READER == 1
  const int ok = image.o_bLoadBMP();
#elif KX_FUZZ_READER == 2
  const int ok = image.o_bLoadGIF();
#elif KX_FUZZ_READER == 3
  const int ok = image.o_bLoadPCX();
#elif KX_FUZZ_READER == 4
  const int ok = image.o_bLoadTGA();
#elif KX_FUZZ_READER == 5
  const int ok = image.o_bLoadJPEG();
#else
  const int ok = image.o_bDecompressImage(E_FORMAT_UNKNOWN, 1);
#endif
  if (ok && image.o_HGetHDIB() && GlobalSize(image.o_HGetHDIB()) <= (4u << 20)) WriteEverywhere(image);
  return 0;
}
