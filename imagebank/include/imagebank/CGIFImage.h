// The first image of a GIF file (GIF87a or GIF89a) read into the DIB of the shared image
// base, and a DIB of at most 8 bits per pixel written as a GIF87a file.
#pragma once

#include <imagebank/CImage.h>

class CGIFImage : public virtual CImage {
 public:
  CGIFImage() = default;
  CGIFImage(const CGIFImage& other) : CImage(other) {}
  CGIFImage& operator=(const CGIFImage& other) {
    CImage::operator=(other);
    return *this;
  }
  ~CGIFImage() override = default;

  int o_bLoadGIF();
  int o_bLoadGIF(const char* path);
  int o_bSaveGIF(const char* path);
  // A GIF resource of the program: decoded as GIF only; its top-left pixel's colour becomes
  // the button-face colour so that the picture blends into buttons.
  int o_bLoadFromRessource(HINSTANCE module, const char* name, E_FORMAT_IMAGES format, const char* type);

 protected:
  // Gives the palette entry of the top-left pixel the button-face colour.
  void SetTopLeftToButtonFace();
};

// The face colour of dialog buttons.
COLORREF ImageBankButtonFaceColor();
