// Truevision TGA files (colour-mapped, true-colour and grey, plain or run-length) read into
// the DIB of the shared image base, and that DIB written as TGA.
#pragma once

#include <imagebank/CImage.h>

enum E_TYPE_COMPRESSION : int32_t { E_COMPRESSION_NONE = 0, E_COMPRESSION_RLE = 1 };

class CTGAImage : public virtual CImage {
 public:
  CTGAImage() = default;
  CTGAImage(const CTGAImage& other) : CImage(other) {}
  CTGAImage& operator=(const CTGAImage& other) {
    CImage::operator=(other);
    return *this;
  }
  ~CTGAImage() override = default;

  int o_bLoadTGA();
  int o_bLoadTGA(const char* path);
  int o_bSaveTGA(const char* path, E_TYPE_COMPRESSION compression);
};
