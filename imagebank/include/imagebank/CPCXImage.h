// PCX files read into the DIB of the shared image base, and that DIB written as PCX.
#pragma once

#include <imagebank/CImage.h>

class CPCXImage : public virtual CImage {
 public:
  CPCXImage() = default;
  CPCXImage(const CPCXImage& other) : CImage(other) {}
  CPCXImage& operator=(const CPCXImage& other) {
    CImage::operator=(other);
    return *this;
  }
  ~CPCXImage() override = default;

  int o_bLoadPCX();
  int o_bLoadPCX(const char* path);
  int o_bSavePCX(const char* path);
};
