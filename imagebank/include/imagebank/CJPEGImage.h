// JPEG files read into the DIB of the shared image base, and a DIB written as JPEG.
#pragma once

#include <imagebank/CImage.h>

class CJPEGImage : public virtual CImage {
 public:
  CJPEGImage() = default;
  CJPEGImage(const CJPEGImage& other) : CImage(other) {}
  CJPEGImage& operator=(const CJPEGImage& other) {
    CImage::operator=(other);
    return *this;
  }
  ~CJPEGImage() override = default;

  int o_bLoadJPEG();
  int o_bLoadJPEG(const char* path);
  // Writes hDIB (the image's own DIB when null) at the quality given; with invert set an
  // 8-bit DIB is complemented in place first and stays so.
  int o_bSaveJPEG(const char* path, int quality, void* hDIB, int invert);
};
