// The DICOM image object written back: rebuilt files with the system's identifiers,
// wavelet and JPEG lossless files, new UIDs and anonymised UIDs.
#include <imagebank/CDICOMImage.h>
#include "DicomToolkit.h"

#include <imagebank/CGLUT.h>
#include "WaveletFile.h"
#include <imagebank/NewUID.h>

#include <corekit/nsModality.h>
#include <rastercore/TI_Raster.h>
#include <win32/codepage.h>
#include <win32/diagnostics.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrat.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmdata/dcvrobow.h>
#include <dcmtk/dcmimgle/dcmimage.h>


#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

// ---- saving and UIDs -------------------------------------------------------------------

bool CDICOMImage::SaveFileFormat(DcmFileFormat* file, const char* path) {
  if (!file || !path) return false;
  // A wavelet marker is kept by flagging its element.
  const std::string marker = ibdcm::WaveletMarker(file);
  if (!marker.empty()) ibdcm::PutKeepValueString(*file->getMetaInfo(), DCM_ImplementationVersionName, marker.c_str());
  return ibdcm::SaveFile(*file, KxLatin9ToUtf8(path).c_str(), ibdcm::VXS_Unknown, true).good();
}

bool CDICOMImage::RestorePixelData() {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  if (!ds) return false;
  DcmElement* px = nullptr;
  if (ds->findAndGetElement(DCM_PixelData, px).good() && px && px->getLength() > 0) return true;
  if (m_strSourcePath.empty()) return px == nullptr;  // nothing to bring back
  if (!ibdcm::IsRegularFileToRead(m_strSourcePath)) return false;
  DcmFileFormat source;
  if (source.loadFile(m_strSourcePath.c_str(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect).bad())
    return false;
  DcmElement* original = source.getDataset()->remove(DCM_PixelData);
  if (!original) return false;
  if (ds->insert(original, OFTrue).bad()) {
    delete original;
    return false;
  }
  return true;
}

bool CDICOMImage::KeepMarker() {
  if (!m_pFileFormat) return false;
  const std::string marker = ibdcm::WaveletMarker(m_pFileFormat);
  if (marker.empty()) return false;
  return ibdcm::PutKeepValueString(*m_pFileFormat->getMetaInfo(), DCM_ImplementationVersionName, marker.c_str()).good();
}

int CDICOMImage::SaveDicomImage(const char* path) {
  if (!m_pFileFormat || !path) return 0;
  // Pixel Data released after rendering is read back from the source: never write an image without it.
  if (!RestorePixelData()) return 0;
  return ibdcm::SaveFile(*m_pFileFormat, KxLatin9ToUtf8(path).c_str(), ibdcm::VXS_LittleEndianImplicit, false).good() ? 1 : 0;
}

int CDICOMImage::o_bSaveDicomToWavelet(const char* path, unsigned int ratio, bool standardRange) {
  if (!m_pFileFormat || !path) return 0;
  // Pixel Data released after rendering is read back from the source: never write an image without it.
  if (!RestorePixelData()) return 0;
  return ratio != 0 ? o_bSaveDicomToWaveletLossy(m_pFileFormat, path, ratio, standardRange)
                    : o_bSaveDicomToWaveletLossless(m_pFileFormat, path);
}

int CDICOMImage::o_bReconstruitFichierDICOM(const char* path, int keepMarker, ibdcm::E_VarnTransferSyntax syntax) {
  if (!m_pFileFormat || !path) return 0;
  // Pixel Data released after rendering is read back from the source: never write an image without it.
  if (!RestorePixelData()) return 0;
  if (keepMarker) KeepMarker();
  return ibdcm::SaveFile(*m_pFileFormat, KxLatin9ToUtf8(path).c_str(), syntax, true).good() ? 1 : 0;
}

int CDICOMImage::RebuildDicomFile(const char* path, int keepMarker, int keepSyntax) {
  if (!m_pFileFormat || !path) return 0;
  // Pixel Data released after rendering is read back from the source: never write an image without it.
  if (!RestorePixelData()) return 0;
  if (keepMarker) KeepMarker();
  if (ibdcm::SaveFile(*m_pFileFormat, KxLatin9ToUtf8(path).c_str(),
                      keepSyntax ? ibdcm::VXS_Unknown : ibdcm::VXS_LittleEndianExplicit, true)
          .good())
    return 1;
  // A JPEG lossless source the toolkit cannot write back as it stands is encoded again.
  const ibdcm::E_VarnTransferSyntax original = o_GetOriginalXfer();
  if (original == ibdcm::VXS_JPEGProcess14 || original == ibdcm::VXS_JPEGProcess14SV1 ||
      original == ibdcm::VXS_JPEGLSLossless)
    return SaveToDicomJpegLossless(path, original) ? 1 : 0;
  return 0;
}

ibdcm::E_VarnTransferSyntax CDICOMImage::o_GetOriginalXfer() const {
  if (!m_pFileFormat || !m_pFileFormat->getDataset()) return ibdcm::VXS_Unknown;
  return ibdcm::FromToolkitXfer(m_pFileFormat->getDataset()->getOriginalXfer());
}

int CDICOMImage::o_bIsEncapsulated() const {
  const auto x = o_GetOriginalXfer();
  return (x != ibdcm::VXS_Unknown && ibdcm::IsEncapsulated(x)) ? 1 : 0;
}

int CDICOMImage::o_bEstUnFichierDicomVARN() const { return ibdcm::WaveletMarker(m_pFileFormat).empty() ? 0 : 1; }
int CDICOMImage::o_bEstUnFichierDicomVARNLossy() const {
  return ibdcm::WaveletMarker(m_pFileFormat) == ibdcm::kWaveletLossyMarker ? 1 : 0;
}
int CDICOMImage::o_bEstUnFichierDicomVARNLossless() const {
  return ibdcm::WaveletMarker(m_pFileFormat) == ibdcm::kWaveletLosslessMarker ? 1 : 0;
}

std::string CDICOMImage::GenerateUID(const std::string& prefix) {
  const std::string uid = ibdcm::NewUniqueUID(prefix);
  return uid.empty() ? prefix : uid;
}

CString CDICOMImage::o_strGenerateStudyInstanceUID() { return GenerateUID(ibdcm::StudyUIDPrefix()).c_str(); }
CString CDICOMImage::o_strGenerateSeriesInstanceUID() { return GenerateUID(ibdcm::SeriesUIDPrefix()).c_str(); }
CString CDICOMImage::o_strGenerateSOPInstanceUID() { return GenerateUID(ibdcm::InstanceUIDPrefix()).c_str(); }

int CDICOMImage::AnonymiseUIDs() {
  o_bSetStudyInstanceUID(o_strGenerateStudyInstanceUID());
  o_bSetSeriesInstanceUID(o_strGenerateSeriesInstanceUID());
  o_bSetSOPInstanceUID(o_strGenerateSOPInstanceUID());
  return 1;
}

bool CDICOMImage::ChooseRepresentation(ibdcm::E_VarnTransferSyntax syntax) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  if (!ds || !ds->tagExistsWithValue(DCM_SOPClassUID)) return false;
  if (syntax == o_GetOriginalXfer()) return true;
  // Pixel Data the toolkit released is read back first: there is nothing to encode without it.
  if (!RestorePixelData()) return false;
  return ibdcm::ChooseRepresentation(*ds, syntax).good();
}

bool CDICOMImage::SaveToDicomJpegLossless(const char* path, ibdcm::E_VarnTransferSyntax syntax) {
  return o_bIsMonochrome() ? SaveToMonochromeDicomJpegLossless(path, syntax) : SaveToColorDicomJpegLossless(path, syntax);
}

// A grey image is encoded from a copy, so the held dataset keeps its representation; a
// compressed source is not encoded again.
bool CDICOMImage::SaveToMonochromeDicomJpegLossless(const char* path, ibdcm::E_VarnTransferSyntax syntax) {
  if (syntax != ibdcm::VXS_JPEGProcess14SV1 && syntax != ibdcm::VXS_JPEGProcess14) return false;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() || !path || !RestorePixelData()) return false;
  DcmFileFormat copy(*m_pFileFormat);
  DcmDataset* ds = copy.getDataset();
  if (!ds || ibdcm::IsEncapsulated(ibdcm::FromToolkitXfer(ds->getOriginalXfer()))) return false;
  if (ibdcm::ChooseJpegLossless(*ds, syntax, 6, 0).bad()) return false;
  return ibdcm::SaveFile(copy, KxLatin9ToUtf8(path).c_str(), syntax, true).good();
}

// A colour image is encoded in the held dataset itself (decompressed first when it was
// read compressed), which then keeps the JPEG representation.
bool CDICOMImage::SaveToColorDicomJpegLossless(const char* path, ibdcm::E_VarnTransferSyntax syntax) {
  if (syntax != ibdcm::VXS_JPEGProcess14SV1 && syntax != ibdcm::VXS_JPEGProcess14) return false;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() || !path || !RestorePixelData()) return false;
  DcmDataset* ds = m_pFileFormat->getDataset();
  if (o_bIsEncapsulated() && ibdcm::ChooseRepresentation(*ds, ibdcm::VXS_LittleEndianExplicit).bad()) return false;
  ibdcm::ChooseJpegLossless(*ds, syntax, 6, 0);
  if (!ibdcm::CanWrite(*ds, syntax)) return false;
  return ibdcm::SaveFile(*m_pFileFormat, KxLatin9ToUtf8(path).c_str(), syntax, true).good();
}

unsigned long CDICOMImage::o_ulGetTailleFichierReconstruit() const {
  if (!m_pFileFormat || !m_pFileFormat->getDataset()) return 0;
  return ibdcm::WrittenLength(*m_pFileFormat, ibdcm::VXS_Unknown);
}

bool CDICOMImage::IsOriginalyCompress() const {
  DcmDataset* ds = (m_pDicomImage && m_pFileFormat) ? m_pFileFormat->getDataset() : nullptr;
  DcmElement* px = nullptr;
  if (!ds || ds->findAndGetElement(DCM_PixelData, px).bad() || !px) return false;
  auto* pixelData = dynamic_cast<DcmPixelData*>(px);
  if (!pixelData) return false;
  E_TransferSyntax original = EXS_Unknown;
  const DcmRepresentationParameter* params = nullptr;
  pixelData->getOriginalRepresentationKey(original, params);
  // A value the toolkit released after rendering no longer knows its representation; the
  // syntax its dataset was read in still tells.
  return ibdcm::IsEncapsulated(ibdcm::FromToolkitXfer(original)) ||
         ibdcm::IsEncapsulated(ibdcm::FromToolkitXfer(ds->getOriginalXfer()));
}
