// Turns a DICOM image into a print cell file: an image box object holding the image's
// rendered pixels, written through the DICOM writer.
#pragma once

class DicomImage;

namespace FWK {
class GObject;
}

namespace DPt {

class IAdapterDcmFileForPrinter {
 public:
  virtual bool AdaptForPrinter(DicomImage& image, const char* outputPath, FWK::GObject* context) = 0;
  virtual bool AdaptForPrinter(const char* inputPath, const char* outputPath, FWK::GObject* context) = 0;
  virtual ~IAdapterDcmFileForPrinter() = default;
};

class CDefaultAdapterDcmFile : public IAdapterDcmFileForPrinter {
 public:
  CDefaultAdapterDcmFile() = default;
  CDefaultAdapterDcmFile(const CDefaultAdapterDcmFile&) = default;
  CDefaultAdapterDcmFile& operator=(const CDefaultAdapterDcmFile&) = default;
  ~CDefaultAdapterDcmFile() override = default;

  // False for an image that did not load or whose cell file could not be written whole;
  // a failed write leaves no file. The context is not used.
  bool AdaptForPrinter(DicomImage& image, const char* outputPath, FWK::GObject* context) override;
  // Loads the file (all frames) and adapts it through the first form.
  bool AdaptForPrinter(const char* inputPath, const char* outputPath, FWK::GObject* context) override;
};

}  // namespace DPt
