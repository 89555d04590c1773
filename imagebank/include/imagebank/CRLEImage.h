// Writes the DIB of the shared image base as a run-length encoded Windows bitmap (RLE8
// for 8 bits per pixel, RLE4 for 4); such files are read by CBMPImage.
#pragma once

#include <imagebank/CImage.h>

#include <cstdint>
#include <vector>

class CRLEImage : public virtual CImage {
 public:
  CRLEImage() = default;
  CRLEImage(const CRLEImage& other) : CImage(other) {}
  CRLEImage& operator=(const CRLEImage& other) {
    CImage::operator=(other);
    return *this;
  }
  ~CRLEImage() override = default;

  int o_bSaveRLE(const char* path);

  // Run-length packets of one row of pixel values (one value a byte), without the
  // end-of-line pair.
  static void EncodeRowRLE8(const unsigned char* row, int width, std::vector<unsigned char>& out);
  static void EncodeRowRLE4(const unsigned char* pixels, int width, std::vector<unsigned char>& out);
};
