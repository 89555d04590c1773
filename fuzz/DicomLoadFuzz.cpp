// Fuzz target of DICOM image loading from memory: the input is a file's bytes in the load
// buffer of a DICOM image object; a loaded image gives its first and last frames and is
// released again.
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGDicomFrame.h>
#include <imagebank/CGLUT.h>
#include <imagebank/DicomToolkit.h>

#include <dcmtk/oflog/oflog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  // The process set-up the viewer performs before loading images.
  ibdcm::RegisterCodecs();
  CGLUT::InitRGB2GrayScaleBuffers();
  CGDicomFrame::CreateTempPath("ZVIEWER");
  std::atexit([] { CGDicomFrame::RemoveTempPath(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (64u << 20)) return 0;
  CDICOMImage image;
  if (!image.o_bAllocateMemoryForLoadBuffer(static_cast<uint32_t>(size)) ||
      !image.o_bSetLoadBuffer(data, static_cast<uint32_t>(size)))
    return 0;
  if (!image.o_bLoadDICOM()) return 0;
  const int frames = image.o_nGetNumberOfFrame();
  for (const int frame : {0, frames - 1}) {
    if (frame < 0) continue;
    if (image.o_pucGetFrame(frame)) image.ReleaseFrame(frame);
  }
  return 0;
}
