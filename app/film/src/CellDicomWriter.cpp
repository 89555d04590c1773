// The cell DICOM file writer: a copy of the cell image's dataset whose pixel module holds
// the cell as the composer renders it, with the windowing and identity rewritten, the
// overlays and icon removed and, for cells with cardiac results, a secondary capture.
#include <film/CFilmComposeurDlg.h>

#include <filmprint/DPtRecords.h>

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/DicomTypes.h>
#include <rastercore/TI_Raster.h>

#include <win32/cnumbers.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcpixel.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

std::string Now(const char* format) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32] = "";
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

}  // namespace

bool CFilmComposeurDlg::WriteCellPixels(int rows, int columns, int bufferBits, int bitsAllocated, int bitsStored,
                                        bool isSigned, bool secondaryCapture, bool monochrome1,
                                        const unsigned char* pixels, int lineBytes, DcmDataset& dataset) {
  dataset.findAndDeleteElement(DCM_WindowCenter);
  dataset.findAndDeleteElement(DCM_WindowWidth);
  if (dataset.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(rows)).bad()) return false;
  if (dataset.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(columns)).bad()) return false;
  OFString frames;
  if (dataset.findAndGetOFString(DCM_NumberOfFrames, frames).good() && std::atoi(frames.c_str()) > 1)
    if (dataset.putAndInsertString(DCM_NumberOfFrames, "1").bad()) return false;
  if (secondaryCapture) {
    if (dataset.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage).bad() ||
        dataset.putAndInsertString(DCM_ImageType, "DERIVED\\SECONDARY\\CARDIAC").bad() ||
        dataset.putAndInsertString(DCM_ConversionType, "WSD").bad() ||
        dataset.putAndInsertString(DCM_DateOfSecondaryCapture, Now("%Y%m%d").c_str()).bad() ||
        dataset.putAndInsertString(DCM_TimeOfSecondaryCapture, Now("%H%M%S").c_str()).bad() ||
        dataset.putAndInsertString(DCM_SecondaryCaptureDeviceManufacturer, "VARN").bad())
      return false;
    // The picture is drawn colour: the source's modality rescale no longer applies to it,
    // and a secondary capture names its orientation (empty when the source had none).
    for (const DcmTagKey& tag : {DCM_RescaleIntercept, DCM_RescaleSlope, DCM_RescaleType})
      dataset.findAndDeleteElement(tag);
    if (!dataset.tagExists(DCM_PatientOrientation) && dataset.insertEmptyElement(DCM_PatientOrientation).bad())
      return false;
  }
  const char* photometric = bufferBits == 24 ? "RGB" : (monochrome1 ? "MONOCHROME1" : "MONOCHROME2");
  const int samples = bufferBits == 24 ? 3 : 1;
  const bool words = bufferBits == 12 || bufferBits == 16;
  const int allocated = words ? bitsAllocated : 8, stored = words ? bitsStored : 8;
  if (dataset.putAndInsertString(DCM_PhotometricInterpretation, photometric).bad() ||
      dataset.putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(samples)).bad() ||
      dataset.putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(allocated)).bad() ||
      dataset.putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(stored)).bad() ||
      dataset.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(stored - 1)).bad() ||
      dataset.putAndInsertUint16(DCM_PixelRepresentation, words && isSigned ? 1 : 0).bad())
    return false;
  if (samples == 3) {
    if (dataset.putAndInsertUint16(DCM_PlanarConfiguration, 0).bad()) return false;
  } else {
    dataset.findAndDeleteElement(DCM_PlanarConfiguration);
  }
  // The rows without their padding, in one block.
  const size_t pixelBytes = static_cast<size_t>(samples) * (words ? 2 : 1);
  const size_t rowBytes = static_cast<size_t>(columns) * pixelBytes;
  std::vector<unsigned char> block(rowBytes * static_cast<size_t>(rows));
  const size_t stride = lineBytes > 0 ? static_cast<size_t>(lineBytes) : rowBytes;
  for (int y = 0; y < rows; ++y) std::memcpy(block.data() + y * rowBytes, pixels + y * stride, rowBytes);
  dataset.findAndDeleteElement(DCM_PixelData, true, true);
  auto pixelData = std::make_unique<DcmPixelData>(DCM_PixelData);
  OFCondition put = words ? pixelData->putUint16Array(reinterpret_cast<const Uint16*>(block.data()),
                                                      static_cast<unsigned long>(block.size() / 2))
                          : pixelData->putUint8Array(block.data(), static_cast<unsigned long>(block.size()));
  if (put.bad()) return false;
  return dataset.insert(pixelData.release(), true).good();
}

bool CFilmComposeurDlg::NeedsPrintTurn(int border, int side, bool flippedVertically) {
  if (border == DPt::BORDER_LEFT) return (side == 1 && !flippedVertically) || (side == 2 && flippedVertically);
  if (border == DPt::BORDER_RIGHT) return (side == 1 && flippedVertically) || (side == 2 && !flippedVertically);
  return false;
}

void CFilmComposeurDlg::TurnHalf(unsigned char* pixels, int columns, int rows, int lineBytes, int pixelBytes) {
  if (!pixels || columns < 1 || rows < 1) return;
  // The rows in reverse order, and the pixels of each row in reverse order.
  std::vector<unsigned char> first(static_cast<size_t>(columns) * pixelBytes),
      last(static_cast<size_t>(columns) * pixelBytes);
  const auto reversed = [&](const unsigned char* row, std::vector<unsigned char>& out) {
    for (int x = 0; x < columns; ++x)
      std::memcpy(out.data() + static_cast<size_t>(columns - 1 - x) * pixelBytes, row + static_cast<size_t>(x) * pixelBytes,
                  static_cast<size_t>(pixelBytes));
  };
  for (int top = 0, bottom = rows - 1; top <= bottom; ++top, --bottom) {
    unsigned char* a = pixels + static_cast<size_t>(top) * lineBytes;
    unsigned char* b = pixels + static_cast<size_t>(bottom) * lineBytes;
    reversed(a, first);
    reversed(b, last);
    std::memcpy(a, last.data(), last.size());
    if (b != a) std::memcpy(b, first.data(), first.size());
  }
}

bool CFilmComposeurDlg::WriteCellDicomFile(CImageBox* cell, const std::string& path, int purpose, int width,
                                           int height, const CellIdentity* identity, int bits) {
  CDICOMImage* image = cell ? cell->GetDicomImage() : nullptr;
  DcmFileFormat* source = image ? image->o_pGetDcmFileFormat() : nullptr;
  // The error picture that stands for an image that could not be read is never written as
  // the patient's image (it would carry the patient's identity into a print, a file or the
  // archive).
  if (!source || width < 1 || height < 1 || cell->ShowsErrorImage()) return false;
  DcmFileFormat file(*source);
  DcmDataset* dataset = file.getDataset();
  if (!dataset) return false;

  // 1. The buffer's depth and the pixel module's bits.
  const bool result = cell->HasCardiacResults();
  const E_VarnInterpretation photometric = image->o_eGetInterpretationPhotometrique();
  const bool colour = photometric != VPI_Monochrome1 && photometric != VPI_Monochrome2 && photometric != VPI_Unknown;
  int bufferBits = result || colour ? 24 : image->GetInternalBufferDepth();
  if (purpose == kDicomPrint) bufferBits = (m_colorToGray && bufferBits == 24) ? 8 : bits;
  const CParametresImage state = cell->GetDisplayState();
  int bitsStored = image->o_usGetBitsStored(), bitsAllocated = image->o_usGetBitsAllocated();
  bool isSigned = image->IsSigned();
  bool monochrome1 = image->IsMonochrome1() != (state.GetInversion() == 1);
  if (result || purpose == kDicomPrint) {
    bitsAllocated = (bufferBits + 7) / 8 * 8;
    bitsStored = bufferBits;
    isSigned = false;
    monochrome1 = false;
  }

  // 2. The pixels.
  if (result) {
    const int columns = std::max(width, 768), rows = std::max(height, 1024);
    CGBitmap bitmap;
    bitmap.SetSize(columns, rows, bufferBits, bufferBits == 8, 0, 0);
    bitmap.SetBackgroundColor(0);
    bitmap.Clear();
    RenderCellToBitmap(purpose, cell, bitmap, 0, 0, columns, rows);
    if (bufferBits < 24)
      bitmap.FlipHorizontal();
    else
      bitmap.DIB2RGB();
    std::unique_ptr<unsigned char[]> pixels(bitmap.GetCopyOfDataWithoutPadding());
    if (pixels)
      WriteCellPixels(bitmap.GetHeight(), bitmap.GetWidth(), bufferBits, bitsAllocated, bitsStored, false, true,
                      false, pixels.get(), 0, *dataset);
  } else {
    const int columns = purpose == kDicomPrint ? width : (width + 3) / 4 * 4;
    // The pixels land in a buffer this function owns; the rendering leaves a view on it.
    TI_Raster owner;
    owner.width = columns;
    owner.height = height;
    owner.bitsPerPixel = bufferBits;
    owner.isSigned = isSigned;
    owner.interleaved = true;
    owner.lineBytes = 0;
    owner.RoundWidth();
    owner.Allocate();
    TI_Raster raster = owner;
    if (owner.data &&
        RenderCellToRaster(cell, height, columns, purpose, bufferBits, isSigned, raster, image->IsMonochrome1()) &&
        raster.data == owner.data) {
      // A printer that feeds the film by one side gets the image turned so that the edge
      // the viewer kept against the screen's side lies on the film's side.
      if (purpose == kDicomPrint && NeedsPrintTurn(m_printBorder, state.GetPanConstraint(), state.GetVerticalFlip()))
        TurnHalf(static_cast<unsigned char*>(raster.data), columns, height, raster.GetLineBytes(),
                 bufferBits >= 24 ? 3 : bufferBits > 8 ? 2 : 1);
      WriteCellPixels(height, columns, bufferBits, bitsAllocated, bitsStored, isSigned, false, monochrome1,
                      static_cast<const unsigned char*>(raster.data), raster.GetLineBytes(), *dataset);
    }
    // The rescale of the values written: the image object's own (its pixel buffer holds
    // modality values when it reports none), never the source's applied a second time.
    if (purpose != kDicomPrint && dataset->tagExists(DCM_RescaleIntercept)) {
      dataset->putAndInsertString(DCM_RescaleIntercept, KxFormatC("%g", image->o_dGetRescaleIntercept()).c_str());
      dataset->putAndInsertString(DCM_RescaleSlope, KxFormatC("%g", image->o_dGetRescaleSlope()).c_str());
    }
  }

  // 3. Windowing and identity.
  if (identity) {
    static const DcmTagKey kTags[13] = {DCM_StudyInstanceUID, DCM_SeriesInstanceUID, DCM_SOPInstanceUID,
                                        DCM_PatientName,      DCM_PatientID,         DCM_InstitutionName,
                                        DCM_SeriesDescription, DCM_InstanceNumber,   DCM_SeriesNumber,
                                        DCM_WindowWidth,      DCM_WindowCenter,      DCM_SeriesDate,
                                        DCM_SeriesTime};
    for (int i : {0, 1, 2, 3, 4, 5, 11, 12, 8, 7, 10, 9, 6}) {
      const std::string& text = identity->texts[static_cast<size_t>(i)];
      if (!text.empty() || i == 6) dataset->putAndInsertString(kTags[i], text.c_str());
    }
    // The file's meta information names the new instance.
    OFString sopInstance;
    if (dataset->findAndGetOFString(DCM_SOPInstanceUID, sopInstance).good())
      file.getMetaInfo()->putAndInsertString(DCM_MediaStorageSOPInstanceUID, sopInstance.c_str());
  } else {
    dataset->putAndInsertString(DCM_WindowCenter, KxFormatC("%.1f", state.GetWindowCenter()).c_str());
    dataset->putAndInsertString(DCM_WindowWidth, KxFormatC("%.1f", state.GetWindowWidth()).c_str());
  }
  if (purpose == kDicomPrint) dataset->putAndInsertString(DCM_PresentationLUTShape, "IDENTITY");
  if (result) {
    OFString sopClass;
    if (dataset->findAndGetOFString(DCM_SOPClassUID, sopClass).good())
      file.getMetaInfo()->putAndInsertString(DCM_MediaStorageSOPClassUID, sopClass.c_str());
  }

  // 4. Overlays (while the groups follow each other), the icon, and for print the sizes.
  for (Uint16 group = 0x6000; group <= 0x601E; group = static_cast<Uint16>(group + 2)) {
    if (!dataset->tagExists(DcmTagKey(group, 0x0010))) break;
    for (Uint16 element : {0x0000, 0x0010, 0x0011, 0x0040, 0x0050, 0x0100, 0x0102, 0x3000})
      dataset->findAndDeleteElement(DcmTagKey(group, element));
  }
  dataset->findAndDeleteElement(DCM_IconImageSequence);
  if (purpose == kDicomPrint)
    for (const DcmTagKey& tag : {DCM_PixelSpacing, DCM_ImagerPixelSpacing, DCM_PixelAspectRatio,
                                 DCM_EstimatedRadiographicMagnificationFactor, DCM_ModalityLUTSequence})
      dataset->findAndDeleteElement(tag);

  // 5. The meta information completed for the transfer syntax written (its instance, class
  // and syntax), then naming this system as the writer: the toolkit's own update of the
  // header at the save would put its name there instead.
  DcmMetaInfo* meta = file.getMetaInfo();
  if (file.validateMetaInfo(EXS_LittleEndianExplicit, EWM_updateMeta).bad() ||
      meta->putAndInsertString(DCM_ImplementationClassUID, ibdcm::ImplementationClassUID().c_str()).bad() ||
      meta->putAndInsertString(DCM_ImplementationVersionName, ibdcm::kImplementationVersionName).bad())
    return false;
  // The group length of what follows it, in explicit VR little endian as the meta
  // information is always written.
  Uint32 metaLength = 0;
  for (unsigned long i = 0; i < meta->card(); ++i) {
    DcmElement* element = meta->getElement(i);
    if (element->getTag() != DCM_FileMetaInformationGroupLength)
      metaLength += element->calcElementLength(EXS_LittleEndianExplicit, EET_ExplicitLength);
  }
  if (meta->putAndInsertUint32(DCM_FileMetaInformationGroupLength, metaLength).bad()) return false;

  // 6. Saved; a file that could not be written is a failure, not a written cell.
  return file.saveFile(path.c_str(), EXS_LittleEndianExplicit, EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0, 0,
                       EWM_dontUpdateMeta)
      .good();
}
