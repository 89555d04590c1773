// Fuzz target of the display path: the input is loaded frame-wise as the viewer loads it,
// then its first and last frames are drawn through the display LUT into output bitmaps
// (1:1, enlarged, reduced, square), and the toolkit's own 8-bit rendering is made.
#include "FuzzFiles.h"

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGLUT.h>
#include <testsupport/ImageSetUp.h>

#include <gdi/globalmem.h>

#include <dcmtk/oflog/oflog.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  kxtest::SetUpImaging();
  std::atexit(&kxtest::TearDownImaging);
  kxfuzz::MakeFolder("display");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (64u << 20)) return 0;
  const std::string path = kxfuzz::WriteInput(data, size);
  if (path.empty()) return 0;
  // The last byte chooses the drawing mode: the display LUT path or the toolkit's.
  CGLUT::InitNewDrawing((data[size - 1] & 1) != 0);
  CDICOMImage image;
  if (!image.o_bLoadDICOM(path.c_str(), true) || !image.o_pGetDicomImage()) return 0;
  const unsigned columns = static_cast<unsigned>(std::max(image.GetUnstrechedImageWidth(), 0));
  const unsigned rows = static_cast<unsigned>(std::max(image.GetUnstrechedImageHeight(), 0));
  const unsigned frames = static_cast<unsigned>(std::max(image.o_nGetNumberOfFrame(), 1));
  for (const unsigned frame : {0u, frames - 1}) {
    struct Size {
      unsigned w, h;
      bool square;
    };
    const Size sizes[] = {{std::min(columns, 1024u), std::min(rows, 1024u), false},
                          {97, 61, false},
                          {7, 5, false},
                          {64, 48, true}};
    for (const Size& s : sizes) {
      if (s.w == 0 || s.h == 0) continue;
      CGBitmap bitmap;
      image.CreateBitmap(bitmap, s.w, s.h, frame, s.square, nullptr);
    }
    RECT part{static_cast<LONG>(columns / 4), static_cast<LONG>(rows / 4), static_cast<LONG>(columns / 2 + 1),
              static_cast<LONG>(rows / 2 + 1)};
    CGBitmap partial;
    image.CreateBitmap(partial, 40, 30, frame, false, &part);
    if (HGLOBAL dib = image.o_HGetExternalDIB(-1.0, -1.0, static_cast<int>(frame))) GlobalFree(dib);
  }
  CGLUT::InitNewDrawing(false);
  return 0;
}
