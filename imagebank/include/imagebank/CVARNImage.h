// The image object of any picture file: every raster reader and writer of the library and
// the DICOM image object over one shared image base (DIB, load buffer, format).
#pragma once

#include <imagebank/CBMPImage.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGIFImage.h>
#include <imagebank/CJPEGImage.h>
#include <imagebank/CPCXImage.h>
#include <imagebank/CRLEImage.h>
#include <imagebank/CTGAImage.h>

class CVARNImage : public CBMPImage,
                   public CJPEGImage,
                   public CGIFImage,
                   public CPCXImage,
                   public CTGAImage,
                   public CRLEImage,
                   public CDICOMImage {
 public:
  CVARNImage() = default;
  // The DICOM part owns toolkit objects, frames and a temporary file: not copied.
  CVARNImage(const CVARNImage&) = delete;
  CVARNImage& operator=(const CVARNImage&) = delete;
  ~CVARNImage() override = default;

  // Decodes the load buffer as the format given, or by trying every format when it is
  // E_FORMAT_UNKNOWN; count above 1 asks for a frame-wise DICOM load from a file copy.
  int o_bDecompressImage(E_FORMAT_IMAGES format, int count);
  int o_bSaveFile(const char* path, E_FORMAT_IMAGES format, int quality);
  int o_bLoadFromRessource(HINSTANCE module, const char* name, E_FORMAT_IMAGES format, const char* type);

 private:
  int DecodeDicom(E_FORMAT_IMAGES requested, int count);
  // Writes the load buffer to a temporary file and loads it frame-wise from there.
  bool WriteBufferAndLoadLoadImage();
};
