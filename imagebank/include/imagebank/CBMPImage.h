// Windows and OS/2 bitmap files (plain and run-length encoded) read into the DIB of the
// shared image base, and that DIB written back as a Windows or an OS/2 bitmap.
#pragma once

#include <imagebank/CImage.h>

class CBMPImage : public virtual CImage {
 public:
  CBMPImage() = default;
  CBMPImage(const CBMPImage& other) : CImage(other) {}
  CBMPImage& operator=(const CBMPImage& other) {
    CImage::operator=(other);
    return *this;
  }
  ~CBMPImage() override = default;

  // Decodes the load buffer into a new DIB; 1 on success (format 8, 9 or 10).
  int o_bLoadBMP();
  // Reads the whole file into the load buffer and decodes it; the buffer goes on success.
  int o_bLoadBMP(const char* path);
  int o_bSaveBMPWIN(const char* path);
  int o_bSaveBMPOS2(const char* path);
};
