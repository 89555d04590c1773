/*
 * Renders a DICOM image to single-sample pixels and has the DICOM writer store them as an image
 * box object for one cell of a print page. The path form only loads the file and passes it on; the
 * image form checks, renders, fills the box and pixel modules and writes. A refusal before the
 * write returns false and leaves the output path untouched.
 */
#include <filmprint/IAdapterDcmFileForPrinter.h>

#include <algorithm>
#include <memory>

#include <dcmtk/dcmimgle/dcmimage.h>

#include <dcmwriter/DS_DicomObjectSerializer.h>
#include <tagmodel/DE_Object.h>

namespace DPt {

bool CDefaultAdapterDcmFile::AdaptForPrinter(DicomImage& image, const char* outputPath,
                                             [[maybe_unused]] FWK::GObject* context) {
  if (!outputPath || image.getStatus() != EIS_Normal) return false;
  const unsigned long width = image.getWidth(), height = image.getHeight();
  if (width == 0 || height == 0 || width > 65535 || height > 65535) return false;
  // Cells hold at most 16 bits a pixel: deeper images are rendered at 16 bits.
  const int depth = std::min(image.getDepth(), 16);
  if (depth < 1) return false;
  // Depths above 8 take two bytes a pixel: 2000 x 2500 at 12 bits is 10,000,000 bytes, at 8 bits
  // 5,000,000.
  const unsigned long bytes = width * height * (depth > 8 ? 2 : 1);
  const void* pixels = image.getOutputData(depth, 0);
  // A buffer of another size, such as one with several samples a pixel, would not match the module
  // below; the upper limit is there because SetPixelData takes an int.
  if (!pixels || image.getOutputDataSize(depth) != bytes || bytes > 0x7FFFFFFFul) return false;

  DE_ImageBoxPresentation box;
  box.SetImageBoxPosition(1);
  box.SetPolarity(DE_POLARITY_NORMAL);
  box.SetMagnificationType(DE_MAGNIFICATION_CUBIC);
  box.SetRequestedImageSize(10);
  DE_ImagePixel pixel;
  pixel.SetSamplePerPixel(1);
  pixel.SetPhotometricInterpretation(DE_MONOCHROME2);
  pixel.SetColumns(static_cast<unsigned short>(width));
  pixel.SetRows(static_cast<unsigned short>(height));
  pixel.SetPixelAspectRatio(1, 1);
  pixel.SetBitsAllocated(depth > 8 ? 16 : 8);
  pixel.SetBitsStored(static_cast<unsigned short>(depth));
  pixel.SetHighBit(static_cast<unsigned short>(depth - 1));
  pixel.SetPixelRepresentation(0);
  pixel.SetPixelData(pixels, static_cast<int>(bytes));
  DE_ImageBoxPixelPresentation cell;
  cell.setImageBoxPresentationModule(box);
  cell.setPixelModule(pixel);

  std::unique_ptr<DS_DicomObjectSerializer> writer(DS_DicomObjectSerializerFactory::create("Image"));
  if (!writer) return false;
  // The outcome of the write is the result: the writer leaves no partial file.
  return writer->write(outputPath, "", &cell, 0, 0) == 0;
}

bool CDefaultAdapterDcmFile::AdaptForPrinter(const char* inputPath, const char* outputPath, FWK::GObject* context) {
  if (!inputPath) return false;
  DicomImage image(inputPath, 0, 0, 0);
  return AdaptForPrinter(image, outputPath, context);
}

}  // namespace DPt
