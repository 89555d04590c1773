// Fuzz target of DICOM image loading: the input is loaded as a whole image from the bytes
// of the load buffer (a multi-frame one draws its first frame from the first-frame handler
// before the rest is decoded), and frame-wise from a file as the viewer loads it; a loaded
// image gives its first and last frames and is released again.
#include "FuzzFiles.h"

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <testsupport/ImageSetUp.h>

#include <dcmtk/oflog/oflog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void TouchFrames(CDICOMImage& image) {
  const int frames = image.o_nGetNumberOfFrame();
  for (const int frame : {0, frames - 1}) {
    if (frame < 0) continue;
    if (image.o_pucGetFrame(frame)) image.ReleaseFrame(frame);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  kxtest::SetUpImaging();  // frame-wise multi-frame loading, as the viewer sets it
  std::atexit(&kxtest::TearDownImaging);
  kxfuzz::MakeFolder("dicom");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (64u << 20)) return 0;
  {
    CDICOMImage image;
    image.SetFirstFrameHandler([](CDICOMImage& shown) {
      CGBitmap bitmap;
      shown.CreateBitmap(bitmap, static_cast<unsigned>(shown.GetWidth()), static_cast<unsigned>(shown.GetHeight()), 0,
                         false, nullptr);
    });
    if (image.o_bAllocateMemoryForLoadBuffer(static_cast<uint32_t>(size)) &&
        image.o_bSetLoadBuffer(data, static_cast<uint32_t>(size)) && image.o_bLoadDICOM())
      TouchFrames(image);
  }
  const std::string path = kxfuzz::WriteInput(data, size);
  if (path.empty()) return 0;
  CDICOMImage image;
  if (image.o_bLoadDICOM(path.c_str(), true)) TouchFrames(image);
  return 0;
}
