// The DICOM image object: loading, frames, attributes, windowing, representation,
// pixel geometry and saving.
#include <imagebank/CDICOMImage.h>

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

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

std::atomic<bool> s_bNewMultiFrame{false};
std::atomic<uint32_t> s_uidCounter{0};

const char* const kImageClasses[] = {
    "1.2.840.10008.5.1.4.1.1.2",       "1.2.840.10008.5.1.4.1.1.1",       "1.2.840.10008.5.1.4.1.1.1.3",
    "1.2.840.10008.5.1.4.1.1.1.3.1",   "1.2.840.10008.5.1.4.1.1.1.2",     "1.2.840.10008.5.1.4.1.1.1.2.1",
    "1.2.840.10008.5.1.4.1.1.1.1",     "1.2.840.10008.5.1.4.1.1.1.1.1",   "1.2.840.10008.5.1.4.1.1.4.1",
    "1.2.840.10008.5.1.1.30",          "1.2.840.10008.5.1.1.29",          "1.2.840.10008.5.1.4.1.1.4",
    "1.2.840.10008.5.1.4.1.1.128",     "1.2.840.10008.5.1.4.1.1.20",      "1.2.840.10008.5.1.4.1.1.5",
    "1.2.840.10008.5.1.4.1.1.6",       "1.2.840.10008.5.1.4.1.1.12.3",    "1.2.840.10008.5.1.4.1.1.7",
    "1.2.840.10008.5.1.4.1.1.6.1",     "1.2.840.10008.5.1.4.1.1.3.1",     "1.2.840.10008.5.1.4.1.1.12.1",
    "1.2.840.10008.5.1.4.1.1.12.2",    "1.2.840.10008.5.1.4.1.1.77.1.4",  "1.2.840.10008.5.1.4.1.1.7.2",
    "1.2.840.10008.5.1.4.1.1.7.3",     "1.2.840.10008.5.1.4.1.1.7.4",     "1.2.392.200036.9125.1.1.2"};

// Pixel spacing categories of the image classes.
int SpacingCategory(const std::string& uid) {
  static const char* const cat1[] = {"1.2.840.10008.5.1.4.1.1.12.1", "1.2.840.10008.5.1.4.1.1.12.2"};
  static const char* const cat2[] = {"1.2.840.10008.5.1.4.1.1.2", "1.2.840.10008.5.1.4.1.1.4",
                                     "1.2.840.10008.5.1.4.1.1.129", "1.2.840.10008.5.1.4.1.1.128"};
  static const char* const cat3[] = {
      "1.2.840.10008.5.1.4.1.1.4.1",    "1.2.840.10008.5.1.1.30",         "1.2.840.10008.5.1.1.29",
      "1.2.840.10008.5.1.4.1.1.7.4",    "1.2.840.10008.5.1.4.1.1.7.3",    "1.2.840.10008.5.1.4.1.1.7.1",
      "1.2.840.10008.5.1.4.1.1.7.2",    "1.2.840.10008.5.1.4.1.1.481.1",  "1.2.840.10008.5.1.4.1.1.6.1",
      "1.2.840.10008.5.1.4.1.1.3.1",    "1.2.840.10008.5.1.4.1.1.77.1.1", "1.2.840.10008.5.1.4.1.1.77.1.2",
      "1.2.840.10008.5.1.4.1.1.77.1.4", "1.2.840.10008.5.1.4.1.1.77.1.3"};
  for (const char* u : cat1)
    if (uid == u) return 1;
  for (const char* u : cat2)
    if (uid == u) return 2;
  for (const char* u : cat3)
    if (uid == u) return 3;
  return 0;
}

bool IsColourInterpretation(const std::string& pi) {
  return !pi.empty() && pi != "MONOCHROME1" && pi != "MONOCHROME2";
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

}  // namespace

CDICOMImage::CDICOMImage()
    : m_dRescaleSlope(1.0), m_dRescaleIntercept(0.0), m_bHasRescaling(false), m_pDicomImage(nullptr),
      m_pFileFormat(nullptr), m_dOriginalCenter(128.0), m_dOriginalWidth(256.0), m_fXPixelSize(-1.0f),
      m_fYPixelSize(-1.0f), m_bHasPixelSize(false), m_bManualCalibration(false), m_fPixelRatio(1.0f),
      m_bHasSpacing(false), m_pColorFrame{nullptr, nullptr, nullptr}, m_dFrameTime(80.0), m_eFileType(E_DICOM_UNKNOWN),
      m_szSOPInstanceUID{}, m_bFrameWise(false), m_nFrameCount(1), m_ulFirstFrameLoaded(0), m_fPatientSize(-1.0f),
      m_fPatientWeight(-1.0f), m_fBodySurface(-1.0f), m_bBufferWritten(false), m_bHasPixelPadding(false),
      m_nPaddingLow(0), m_nPaddingHigh(0), m_eModality(-1), m_bSpecialErrorImage(false), m_bPixelsLoaded(false),
      m_bDetachPixelData(true) {}

CDICOMImage::~CDICOMImage() {
  std::lock_guard<std::recursive_mutex> lock(m_csLoad);
  if (!m_strTempFile.empty()) ::unlink(m_strTempFile.c_str());
  m_strTempFile.clear();
  FreeDicomFrames();
  FreeOverlays();
  DeleteRendered();
  delete m_pFileFormat;
  m_pFileFormat = nullptr;
}

void CDICOMImage::DeleteRendered() {
  if (m_pDicomImage) {
    delete m_pDicomImage;  // takes the file object with it
    m_pDicomImage = nullptr;
    m_pFileFormat = nullptr;
  }
}

void CDICOMImage::SetNewMultiFrame(bool on) { s_bNewMultiFrame = on; }
bool CDICOMImage::IsNewMultiFrame() { return s_bNewMultiFrame.load(); }
void CDICOMImage::InitMemorySizeInMo(int megabytes) {
  if (megabytes > 15) CGDicomFrame::SetMinFreeMemorySize(megabytes);
}
void CDICOMImage::SetProcessMaxMemory(int megabytes) {
  if (megabytes > 16 && megabytes <= 3072) CGDicomFrame::SetProcessMaxMemory(static_cast<uint64_t>(megabytes));
}

// ---- loading ---------------------------------------------------------------------------

DcmFileFormat* CDICOMImage::LoadFileFormat(const char* path) {
  if (!path) return nullptr;
  DcmFileFormat* file = new DcmFileFormat();
  try {
    const OFCondition st =
        file->loadFile(KxLatin9ToUtf8(path).c_str(), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect);
    if (st.good()) return file;
    KxDiagnostic("Cannot read the DICOM file %s: %s\n", path, st.text());
  } catch (...) {
    KxDiagnostic("Cannot read the DICOM file %s\n", path);
  }
  delete file;
  return nullptr;
}

DcmFileFormat* CDICOMImage::LoadFileFormat(const unsigned char* bytes) {
  if (!bytes || m_ulLoadBufferSize == 0 || m_ulLoadBufferSize == 0xFFFFFFFFu) return nullptr;
  DcmFileFormat* file = new DcmFileFormat();
  try {
    DcmInputBufferStream stream;
    stream.setBuffer(bytes, m_ulLoadBufferSize);
    stream.setEos();
    file->transferInit();
    const OFCondition st = file->read(stream, EXS_Unknown, EGL_noChange, 4096);
    file->transferEnd();
    if (st.good()) return file;
    KxDiagnostic("Cannot read the DICOM bytes of the load buffer: %s\n", st.text());
  } catch (...) {
  }
  delete file;
  return nullptr;
}

int CDICOMImage::o_bLoadDICOM(const char* path, bool frameWise) {
  std::lock_guard<std::recursive_mutex> lock(m_csLoad);
  if (m_pFileFormat && !m_pDicomImage) delete m_pFileFormat;
  if (!m_pDicomImage) m_pFileFormat = nullptr;
  DcmFileFormat* file = LoadFileFormat(path);
  if (!file) {
    m_strLoadError = std::string("not a readable DICOM file: ") + (path ? path : "");
    return 0;
  }
  m_strSourcePath = KxLatin9ToUtf8(path);
  m_strLoadPath = path;
  const bool ok = LoadDicomFromFileFormat(file, path, frameWise);
  // A file object that was neither kept nor taken over is released here.
  if (!ok && file && file != m_pFileFormat) delete file;
  return ok ? 1 : 0;
}

int CDICOMImage::o_bLoadDICOM() {
  std::lock_guard<std::recursive_mutex> lock(m_csLoad);
  DcmFileFormat* file = nullptr;
  if (m_bBufferWritten) {
    if (m_strTempFile.empty()) return 0;
    file = LoadFileFormat(m_strTempFile.c_str());
  } else {
    if (!m_pLoadBuffer) return 0;
    file = LoadFileFormat(m_pLoadBuffer);
  }
  if (!file) {
    m_strLoadError = "the load buffer holds no readable DICOM data";
    return 0;
  }
  m_strSourcePath = m_bBufferWritten ? m_strTempFile : std::string();
  m_strLoadPath = m_strSourcePath;
  if (m_pFileFormat && !m_pDicomImage) delete m_pFileFormat;
  if (!m_pDicomImage) m_pFileFormat = nullptr;
  const bool ok = LoadDicomFromFileFormat(file, m_bBufferWritten ? m_strTempFile.c_str() : nullptr, false);
  if (!ok && file && file != m_pFileFormat) delete file;
  return ok ? 1 : 0;
}

int CDICOMImage::o_bLoadFile(const char* path, int loadAll) {
  std::lock_guard<std::recursive_mutex> lock(m_csLoad);
  if (!m_pDicomImage) delete m_pFileFormat;
  DeleteRendered();
  m_pFileFormat = new DcmFileFormat();
  if (!path) return 0;
  try {
    if (m_pFileFormat->loadFile(KxLatin9ToUtf8(path).c_str(), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect).bad())
      return 0;
    if (loadAll && m_pFileFormat->loadAllDataIntoMemory().bad()) return 0;
  } catch (...) {
    return 0;
  }
  return 1;
}

E_DICOM_FILE_TYPE CDICOMImage::GetDicomFileType(const std::string& uid) {
  static const char* const sr[] = {"1.2.840.10008.5.1.4.1.1.88.11", "1.2.840.10008.5.1.4.1.1.88.22",
                                   "1.2.840.10008.5.1.4.1.1.88.33", "1.2.840.10008.5.1.4.1.1.88.40",
                                   "1.2.840.10008.5.1.4.1.1.88.50", "1.2.840.10008.5.1.4.1.1.88.67"};
  static const char* const wave[] = {"1.2.840.10008.5.1.4.1.1.9.1.2", "1.2.840.10008.5.1.4.1.1.9.2.1",
                                     "1.2.840.10008.5.1.4.1.1.9.1.1", "1.2.840.10008.5.1.4.1.1.9.1.3",
                                     "1.2.840.10008.5.1.4.1.1.9.3.1", "1.2.840.10008.5.1.4.1.1.9.4.1"};
  for (const char* u : sr)
    if (uid == u) return E_DICOM_SR;
  if (uid == "1.2.840.10008.5.1.4.1.1.88.59") return E_DICOM_KO;
  if (uid == "1.2.840.10008.5.1.4.1.1.11.1") return E_DICOM_GSPS;
  for (const char* u : wave)
    if (uid == u) return E_DICOM_WAVEFORM;
  for (const char* u : kImageClasses)
    if (uid == u) return E_DICOM_IMAGE;
  return E_DICOM_UNKNOWN;
}

E_DICOM_FILE_TYPE CDICOMImage::GetDicomFileType(DcmFileFormat* file) {
  OFString uid;
  if (!file || !file->getDataset() || file->getDataset()->findAndGetOFString(DCM_SOPClassUID, uid).bad())
    return E_DICOM_UNKNOWN;
  return GetDicomFileType(std::string(uid.c_str()));
}

E_DICOM_FILE_TYPE CDICOMImage::o_eGetDicomFileType() const { return GetDicomFileType(m_pFileFormat); }

int CDICOMImage::GetNumberOfFrameEx(DcmFileFormat* file) {
  Sint32 n = 0;
  if (!file || !file->getDataset() || file->getDataset()->findAndGetSint32(DCM_NumberOfFrames, n).bad() || n < 1)
    return 1;
  return n;
}

// Rows × columns × samples × bits × frames must fit the native Pixel Data; sizes are
// computed in 64 bits. Encapsulated data is checked by its decoder.
static bool PixelDataFits(DcmDataset* ds, int frames, std::string& why) {
  Uint16 rows = 0, cols = 0, bits = 0, spp = 1;
  ds->findAndGetUint16(DCM_Rows, rows);
  ds->findAndGetUint16(DCM_Columns, cols);
  ds->findAndGetUint16(DCM_BitsAllocated, bits);
  ds->findAndGetUint16(DCM_SamplesPerPixel, spp);
  if (rows == 0 || cols == 0 || bits == 0 || spp == 0) {
    why = "missing or zero Rows, Columns, Bits Allocated or Samples per Pixel";
    return false;
  }
  DcmElement* px = nullptr;
  if (ds->findAndGetElement(DCM_PixelData, px).bad() || !px) {
    why = "no Pixel Data";
    return false;
  }
  if (DcmXfer(ds->getOriginalXfer()).isEncapsulated()) return true;
  // Horizontally subsampled colour (YBR 4:2:2) stores two samples per pixel.
  OFString pi;
  ds->findAndGetOFString(DCM_PhotometricInterpretation, pi);
  const uint64_t samples = (spp == 3 && (pi == "YBR_FULL_422" || pi == "YBR_PARTIAL_422")) ? 2 : spp;
  const uint64_t needBits = static_cast<uint64_t>(rows) * cols * samples * bits * static_cast<uint64_t>(frames);
  const uint64_t have = static_cast<uint64_t>(px->getLength()) * 8;
  if (needBits > have) {
    char text[200];
    std::snprintf(text, sizeof text, "Pixel Data holds %llu bytes, %u x %u x %u samples x %u bits x %d frames need %llu",
                  static_cast<unsigned long long>(have / 8), rows, cols, spp, bits, frames,
                  static_cast<unsigned long long>((needBits + 7) / 8));
    why = text;
    return false;
  }
  return true;
}

bool CDICOMImage::LoadDicomFromFileFormat(DcmFileFormat*& file, const char* path, bool frameWise) {
  if (!file) return false;
  FreeDicomFrames();
  DeleteRendered();
  m_eFileType = GetDicomFileType(file);
  if (m_eFileType >= E_DICOM_SR && m_eFileType <= E_DICOM_WAVEFORM) {
    m_pFileFormat = file;
    return true;
  }
  if (m_eFileType != E_DICOM_IMAGE) {
    m_strLoadError = "not an image the library handles (SOP Class UID missing or not an image class)";
    KxDiagnostic("%s\n", m_strLoadError.c_str());
    return false;
  }
  DcmDataset* ds = file->getDataset();
  if (!ds) return false;
  m_nFrameCount = GetNumberOfFrameEx(file);
  // A wavelet file's stream becomes native pixels before its size is checked.
  if (const OFCondition wst = ibwave::DecodeWaveletPixelData(file); wst.bad()) {
    m_strLoadError = std::string("the wavelet stream cannot be decoded: ") + wst.text();
    return false;
  }
  if (RefuseUndecodable(file)) return false;
  ManageMemory(file);
  const ibdcm::E_VarnTransferSyntax xfer = ibdcm::FromToolkitXfer(ds->getOriginalXfer());
  const bool encapsulated = DcmXfer(ds->getOriginalXfer()).isEncapsulated();
  const bool whole = (!frameWise && !s_bNewMultiFrame) || (!encapsulated && m_nFrameCount > 1);
  m_strLoadError.clear();
  if (whole) {
    m_bPixelsLoaded = LoadDicomImage(file) == 1;
    return m_bPixelsLoaded;
  }
  return LoadDicomImageNewVersion(file, path, true) == 1;
  (void)xfer;
}

bool CDICOMImage::RefuseUndecodable(DcmFileFormat* file) {
  DcmDataset* ds = file ? file->getDataset() : nullptr;
  if (!ds) {
    m_strLoadError = "no dataset";
    return true;
  }
  const int frames = GetNumberOfFrameEx(file);
  m_strLoadError = ibdcm::SyntaxRefusal(file);
  if (m_strLoadError.empty()) m_strLoadError = ibdcm::EncapsulatedFrameRefusal(file, frames);
  if (m_strLoadError.empty() && !PixelDataFits(ds, frames, m_strLoadError) && m_strLoadError.empty())
    m_strLoadError = "the Pixel Data cannot hold the image";
  if (m_strLoadError.empty()) return false;
  KxDiagnostic("DICOM image refused: %s\n", m_strLoadError.c_str());
  return true;
}

void CDICOMImage::ManageMemory(DcmFileFormat* file) {
  DcmDataset* ds = file ? file->getDataset() : nullptr;
  if (!ds) return;
  OFString pi;
  const bool colour = ds->findAndGetOFString(DCM_PhotometricInterpretation, pi).good() &&
                      IsColourInterpretation(Trim(pi.c_str()));
  Uint16 rows = 0, cols = 0, bits = 0;
  if (ds->findAndGetUint16(DCM_Rows, rows).good() && ds->findAndGetUint16(DCM_Columns, cols).good() &&
      ds->findAndGetUint16(DCM_BitsAllocated, bits).good())
    CGDicomFrame::ManageMemory(static_cast<uint64_t>(bits / 8) * rows * cols * (colour ? 3 : 1));
}

int CDICOMImage::LoadDicomImage(DcmFileFormat*& file) {
  if (file && !m_pDicomImage && file->getDataset()) {
    OFCondition st;
    // With the LUT path on, grey samples stay stored values here too: the display LUT
    // applies the rescale, which must not be applied twice.
    OFString pi;
    const bool colour = file->getDataset()->findAndGetOFString(DCM_PhotometricInterpretation, pi).good() &&
                        IsColourInterpretation(Trim(pi.c_str()));
    unsigned long flags = ibdcm::IB_CIF_TakeOverExternalDataset;
    if (CGLUT::IsNewDrawing() && !colour) flags |= ibdcm::IB_CIF_UsePresentationState;
    m_pDicomImage = ibdcm::CreateImage(file, ibdcm::FromToolkitXfer(file->getDataset()->getOriginalXfer()), flags, 0, 0,
                                       &st);
    if (m_pDicomImage) {
      m_pFileFormat = file;
      InitFenetrageOldDisplay(file);
      InitInfo(file);
      InitOrientation();
      InitFrameTime(file);
      InitSlice();
      InitSizeAndWeight();
      SetImageInitialised(m_pDicomImage->getStatus() == EIS_Normal ? 1 : 0);
      if (!IsImageInitialised()) m_strLoadError = std::string("the toolkit cannot render the image: ") + st.text();
    } else {
      file = nullptr;  // taken over and released by the failed creation
      m_strLoadError = std::string("the toolkit cannot render the image: ") + st.text();
    }
  }
  if (!IsImageInitialised() && m_pDicomImage) {
    DeleteRendered();
    file = nullptr;
  }
  return IsImageInitialised();
}

int CDICOMImage::LoadDicomImageNewVersion(DcmFileFormat*& file, const char* path, bool startAtThird) {
  SetImageInitialised(0);
  if (file && file->getDataset()) {
    DcmDataset* ds = file->getDataset();
    m_ulFirstFrameLoaded = startAtThird ? static_cast<uint32_t>(m_nFrameCount / 3) : 0;
    OFString pi;
    const bool colour = ds->findAndGetOFString(DCM_PhotometricInterpretation, pi).good() &&
                        IsColourInterpretation(Trim(pi.c_str()));
    unsigned long flags = ibdcm::IB_CIF_TakeOverExternalDataset;
    // The Pixel Data value may be released only when it can be read again from a file.
    if (m_bDetachPixelData && path) flags |= ibdcm::IB_CIF_MayDetachPixelData;
    if (CGLUT::IsNewDrawing() && !colour) flags |= ibdcm::IB_CIF_UsePresentationState;
    const ibdcm::E_VarnTransferSyntax xfer = ibdcm::FromToolkitXfer(ds->getOriginalXfer());
    OFCondition st;
    m_pDicomImage = ibdcm::CreateImage(file, xfer, flags, m_ulFirstFrameLoaded, m_nFrameCount > 1 ? 1 : 0, &st);
    if (!m_pDicomImage) {
      file = nullptr;  // taken over and released
      m_strLoadError = std::string("the toolkit cannot decode the image: ") + st.text();
    } else if (m_pDicomImage->getStatus() != EIS_Normal) {
      m_strLoadError = std::string("the toolkit cannot decode the image: ") + st.text();
      m_pFileFormat = file;
    } else {
      m_pFileFormat = file;
      const int width = static_cast<int>(m_pDicomImage->getWidth()), height = static_cast<int>(m_pDicomImage->getHeight());
      const int depth = o_iGetDepth();
      const bool isSigned = IsSigned();
      ibdcm::InterPixels px;
      bool ok = ibdcm::GetInterPixels(m_pDicomImage, px) && (px.bytesPerSample <= 2 || colour);
      if (!ok) m_strLoadError = "the decoded samples are wider than 16 bits";
      const std::string native = path ? std::string(path) : std::string();
      try {
        m_frames.reserve(static_cast<size_t>(std::max(m_nFrameCount, 1)));
        for (int i = 0; ok && i < m_nFrameCount; ++i)
          m_frames.push_back(std::make_unique<CGDicomFrame>(native.c_str(), xfer, static_cast<unsigned long>(i), width,
                                                            height, depth, isSigned, false));
      } catch (const std::bad_alloc&) {
        ok = false;
        m_frames.clear();
        m_strLoadError = "not enough memory for the frames of the image (" + std::to_string(m_nFrameCount) + " frames)";
      }
      CGDicomFrame* first = ok ? GetDicomFrame(m_ulFirstFrameLoaded) : nullptr;
      if (first && first->SetBufferFromSamples(px)) {
        m_bFrameWise = true;  // frames are handed out from the cache from here on
        if (CGLUT::IsNewDrawing() || InitFenetrageOldDisplay(file)) {
          InitInfo(file);
          InitOrientation();
          InitFrameTime(file);
          InitSlice();
          InitSizeAndWeight();
          SetImageInitialised(1);
          m_bFrameWise = true;
        }
      } else if (ok) {
        m_strLoadError = "the first frame's pixels could not be kept";
      }
    }
  }
  if (!IsImageInitialised()) {
    if (m_pDicomImage) {
      DeleteRendered();
      file = nullptr;
    }
    FreeDicomFrames();
    if (!m_strLoadError.empty()) KxDiagnostic("DICOM image not loaded: %s\n", m_strLoadError.c_str());
  }
  return IsImageInitialised();
}

int CDICOMImage::LoadDicomImageEx(DcmFileFormat*& file, [[maybe_unused]] const CString& name) {
  if (m_pDicomImage || !file || !file->getDataset()) return 0;
  if (ibwave::DecodeWaveletPixelData(file).bad() || RefuseUndecodable(file)) {
    delete file;  // taken over, as by a failed creation
    file = nullptr;
    return 0;
  }
  OFCondition st;
  m_pDicomImage = ibdcm::CreateImage(
      file, ibdcm::FromToolkitXfer(file->getDataset()->getOriginalXfer()),
      ibdcm::IB_CIF_TakeOverExternalDataset | ibdcm::IB_CIF_MayDetachPixelData | ibdcm::IB_CIF_UsePresentationState, 0, 0,
      &st);
  if (!m_pDicomImage) {
    file = nullptr;
    return 0;
  }
  if (m_pDicomImage->getStatus() == EIS_Normal) {
    m_pFileFormat = file;
    InitInfo(file);
    InitOrientation();
    InitFrameTime(file);
    InitSlice();
    InitSizeAndWeight();
    SetImageInitialised(1);
    return 1;
  }
  DeleteRendered();
  file = nullptr;
  return 0;
}

int CDICOMImage::o_bLoadDicomImage() {
  if (!m_pFileFormat || m_pDicomImage || !m_pFileFormat->getDataset()) return 0;
  if (ibwave::DecodeWaveletPixelData(m_pFileFormat).bad() || RefuseUndecodable(m_pFileFormat)) return 0;
  OFCondition st;
  m_pDicomImage = ibdcm::CreateImage(m_pFileFormat, ibdcm::FromToolkitXfer(m_pFileFormat->getDataset()->getOriginalXfer()),
                                     ibdcm::IB_CIF_TakeOverExternalDataset, 0, 0, &st);
  if (!m_pDicomImage) {
    m_pFileFormat = nullptr;
    return 0;
  }
  if (!InitFenetrageOldDisplay(m_pFileFormat)) return 0;
  InitInfo(m_pFileFormat);
  InitOrientation();
  InitFrameTime(m_pFileFormat);
  InitSlice();
  InitSizeAndWeight();
  SetImageInitialised(1);
  return 1;
}

bool CDICOMImage::WriteBufferInTempFile() {
  if (!m_pLoadBuffer || m_bBufferWritten) return false;
  const std::string folder = CGDicomFrame::GetFrameTempPath();
  if (folder.empty()) return false;
  std::string name = folder + "/G-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  m_strTempFile = name;
  const unsigned char* p = m_pLoadBuffer;
  uint64_t left = m_ulLoadBufferSize;
  bool ok = true;
  while (ok && left > 0) {
    const ssize_t w = ::write(fd, p, static_cast<size_t>(left));
    if (w <= 0) ok = false;
    else {
      p += w;
      left -= static_cast<uint64_t>(w);
    }
  }
  ok = (::close(fd) == 0) && ok;
  m_bBufferWritten = ok;
  if (!ok) {
    ::unlink(m_strTempFile.c_str());
    m_strTempFile.clear();
  }
  return m_bBufferWritten;
}

// ---- frames ----------------------------------------------------------------------------

CGDicomFrame* CDICOMImage::GetDicomFrame(unsigned long frame) const {
  if (m_frames.empty() || frame >= m_frames.size()) return nullptr;
  return m_frames[frame].get();
}

unsigned char* CDICOMImage::GetPixelFrame(unsigned long frame) {
  CGDicomFrame* f = GetDicomFrame(frame);
  return f ? f->GetBuffer() : nullptr;
}

void CDICOMImage::FreeDicomFrames() {
  m_frames.clear();
  m_bFrameWise = false;
}

bool CDICOMImage::InterPixels(ibdcm::InterPixels& out) const { return ibdcm::GetInterPixels(m_pDicomImage, out); }

void* CDICOMImage::o_pucGetOriginalBuffer() {
  ibdcm::InterPixels px;
  return InterPixels(px) ? const_cast<void*>(px.data) : nullptr;
}

unsigned char* CDICOMImage::o_pucGetFrame(int frame) {
  // A frame-wise frame stays locked even when filtered: the caller still releases it.
  return ApplyDisplayFilter(GetUnfilteredFrame(frame), frame);
}

unsigned char* CDICOMImage::GetUnfilteredFrame(int frame) {
  if (frame < 0) return nullptr;
  if (m_bFrameWise) return GetPixelFrame(static_cast<unsigned long>(frame));
  if (!m_pDicomImage || static_cast<unsigned long>(frame) >= m_pDicomImage->getFrameCount()) return nullptr;
  ibdcm::InterPixels px;
  if (!InterPixels(px)) return nullptr;
  const uint64_t plane = static_cast<uint64_t>(m_pDicomImage->getWidth()) * m_pDicomImage->getHeight();
  if (px.planes == 1) {
    // The offset uses the intermediate samples' own width.
    return const_cast<unsigned char*>(static_cast<const unsigned char*>(px.data)) +
           static_cast<uint64_t>(frame) * plane * px.bytesPerSample;
  }
  unsigned char* const* planes = static_cast<unsigned char* const*>(px.data);
  for (int c = 0; c < 3; ++c) m_pColorFrame[c] = planes[c] + static_cast<uint64_t>(frame) * plane * px.bytesPerSample;
  return reinterpret_cast<unsigned char*>(m_pColorFrame);
}

void CDICOMImage::ReleaseFrame(int frame) {
  if (!m_bFrameWise || frame < 0) return;
  if (CGDicomFrame* f = GetDicomFrame(static_cast<unsigned long>(frame))) f->unlock();
}

int CDICOMImage::o_nGetNumberOfFrame() const {
  if (s_bNewMultiFrame) return m_pFileFormat ? GetNumberOfFrameEx(m_pFileFormat) : 1;
  if (m_pDicomImage) return static_cast<int>(m_pDicomImage->getFrameCount());
  return m_pFileFormat ? GetNumberOfFrameEx(m_pFileFormat) : 1;
}

bool CDICOMImage::IsSequence(DcmFileFormat* file) const {
  return file ? GetNumberOfFrameEx(file) > 1 : o_nGetNumberOfFrame() > 1;
}

void CDICOMImage::InitFrameTime(DcmFileFormat* file) {
  const int n = file ? GetNumberOfFrameEx(file) : o_nGetNumberOfFrame();
  DcmDataset* ds = file ? file->getDataset() : nullptr;
  if (n < 2 || !ds) return;
  double time = 0;
  Sint32 rate = 0;
  if (ds->findAndGetSint32(DCM_RecommendedDisplayFrameRate, rate).bad()) ds->findAndGetSint32(DCM_CineRate, rate);
  if (rate != 0) time = 1000.0 / rate;
  if (time == 0) {
    DcmElement* pointer = nullptr;
    OFString text;
    if (ds->findAndGetElement(DCM_FrameIncrementPointer, pointer).good() && pointer) {
      DcmTagKey key;
      if (static_cast<DcmAttributeTag*>(pointer)->getTagVal(key, 0).good()) text = key.toString();
    }
    if (text == "(0018,1063)") {
      Float64 t = 0;
      ds->findAndGetFloat64(DCM_FrameTime, t);
      time = t;
    } else if (text == "(0018,1065)") {
      DcmElement* vec = nullptr;
      if (ds->findAndGetElement(DCM_FrameTimeVector, vec).good() && vec && vec->getVM() >= 2) {
        double sum = 0;
        const unsigned long vm = vec->getVM();
        for (unsigned long i = 1; i < vm; ++i) {
          Float64 v = 0;
          vec->getFloat64(v, i);
          sum += v;
        }
        time = sum / static_cast<double>(vm - 1);
      } else {
        return;
      }
    } else if (text == "(0054,0020)" || text == "(0054,0010)") {
      time = 500;
    }
  }
  if (time != 0) m_dFrameTime = time;
}

bool CDICOMImage::GetRaster(TI_Raster* raster, unsigned int frame) {
  if (!m_pDicomImage || !raster) return false;
  raster->width = static_cast<int32_t>(m_pDicomImage->getWidth());
  raster->height = static_cast<int32_t>(m_pDicomImage->getHeight());
  raster->bitsPerPixel = o_iGetDepth();
  raster->isSigned = IsSigned();
  raster->data = o_pucGetFrame(static_cast<int>(frame));
  raster->ownsData = false;
  return raster->data != nullptr;
}

int CDICOMImage::o_bDetachPixelData(bool force) {
  // An overlay kept in unused bits of the pixel data would go with the pixels: keep them
  // unless forced, and then take the overlay planes off the rendered image first.
  if (m_pDicomImage && m_pDicomImage->isMonochrome() && m_pFileFormat && m_pFileFormat->getDataset()) {
    DcmDataset* ds = m_pFileFormat->getDataset();
    bool embedded = false;
    for (unsigned int plane = 0; plane < m_pDicomImage->getOverlayCount(0) && !embedded; ++plane) {
      const unsigned int group = m_pDicomImage->getOverlayGroupNumber(plane, 0);
      embedded = group != 0 && !ds->tagExists(DcmTagKey(static_cast<Uint16>(group), 0x3000));
    }
    if (embedded) {
      if (!force) return 1;
      // The toolkit offers no release of the dataset's own planes: they are hidden, the
      // added ones removed.
      m_pDicomImage->hideAllOverlays(0);
      m_pDicomImage->removeAllOverlays();
    }
  }
  if (!m_pFileFormat || !m_pFileFormat->getDataset()) return 1;
  return m_pFileFormat->getDataset()->putAndInsertUint8Array(DCM_PixelData, nullptr, 0).good() ? 1 : 0;
}

// ---- attributes ------------------------------------------------------------------------

bool CDICOMImage::GetValue(const DcmTagKey& tag, unsigned short& value, unsigned long pos) const {
  DcmDataset* ds = (m_pDicomImage && m_pFileFormat) ? m_pFileFormat->getDataset() : nullptr;
  return ds && ds->findAndGetUint16(tag, value, pos).good();
}
bool CDICOMImage::GetValue(const DcmTagKey& tag, long& value, unsigned long pos) const {
  DcmDataset* ds = (m_pDicomImage && m_pFileFormat) ? m_pFileFormat->getDataset() : nullptr;
  Sint32 v = 0;
  if (!ds || ds->findAndGetSint32(tag, v, pos).bad()) return false;
  value = v;
  return true;
}
bool CDICOMImage::GetValue(const DcmTagKey& tag, double& value, unsigned long pos) const {
  DcmDataset* ds = (m_pDicomImage && m_pFileFormat) ? m_pFileFormat->getDataset() : nullptr;
  return ds && ds->findAndGetFloat64(tag, value, pos).good();
}
bool CDICOMImage::GetValue(const DcmTagKey& tag, short& value, unsigned long pos) const {
  DcmDataset* ds = (m_pDicomImage && m_pFileFormat) ? m_pFileFormat->getDataset() : nullptr;
  Sint16 v = 0;
  if (!ds || ds->findAndGetSint16(tag, v, pos).bad()) return false;
  value = v;
  return true;
}
bool CDICOMImage::GetValue(const DcmTagKey& tag, std::string& value, unsigned long pos) const {
  DcmDataset* ds = (m_pDicomImage && m_pFileFormat) ? m_pFileFormat->getDataset() : nullptr;
  OFString v;
  if (!ds) return false;
  DcmElement* e = nullptr;
  if (ds->findAndGetElement(tag, e).bad() || !e) return false;
  if (e->getLength() == 0) {
    value.clear();
    return true;
  }
  if (e->getOFString(v, pos).bad()) return false;
  value = v.c_str();
  return true;
}
unsigned long CDICOMImage::getVM(const DcmTagKey& tag) const {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  DcmElement* e = nullptr;
  return (ds && ds->findAndGetElement(tag, e).good() && e) ? e->getVM() : 0;
}

int CDICOMImage::o_bGetUnsignedShortVR(const DcmTagKey& tag, unsigned short& value) const {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  return (ds && ds->findAndGetUint16(tag, value).good()) ? 1 : 0;
}
int CDICOMImage::o_bGetIntegerStringVR(const DcmTagKey& tag, long& value, int pos) const {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  Sint32 v = 0;
  if (!ds || ds->findAndGetSint32(tag, v, static_cast<unsigned long>(pos)).bad()) return 0;
  value = v;
  return 1;
}
bool CDICOMImage::GetStringVREx(const DcmTagKey& tag, std::string& text, bool fromMeta, int searchSequences) const {
  if (!m_pFileFormat) return false;
  DcmItem* item = (fromMeta && tag.getGroup() == 0x0002) ? static_cast<DcmItem*>(m_pFileFormat->getMetaInfo())
                                                          : static_cast<DcmItem*>(m_pFileFormat->getDataset());
  OFString v;
  if (!item || item->findAndGetOFString(tag, v, 0, searchSequences != 0).bad()) return false;
  text = v.c_str();
  return !text.empty();
}
int CDICOMImage::GetStringVR(const DcmTagKey& tag, CString& text, bool fromMeta) const {
  text.Empty();
  std::string s;
  if (!GetStringVREx(tag, s, fromMeta, 0)) return 0;
  text = s.c_str();
  return 1;
}
bool CDICOMImage::GetStringArrayVREx(const DcmTagKey& tag, std::string& text, bool fromMeta) const {
  if (!m_pFileFormat) return false;
  DcmItem* item = (fromMeta && tag.getGroup() == 0x0002) ? static_cast<DcmItem*>(m_pFileFormat->getMetaInfo())
                                                          : static_cast<DcmItem*>(m_pFileFormat->getDataset());
  OFString v;
  if (!item || item->findAndGetOFStringArray(tag, v).bad()) return false;
  text = v.c_str();
  return true;
}
int CDICOMImage::GetStringArrayVR(const DcmTagKey& tag, CString& text, bool fromMeta) const {
  text.Empty();
  std::string s;
  if (!GetStringArrayVREx(tag, s, fromMeta)) return 0;
  text = s.c_str();
  return 1;
}
bool CDICOMImage::GetInfoInDataset(const DcmTagKey& tag, std::string* text) const {
  if (!text || !m_pFileFormat || !m_pFileFormat->getDataset()) return false;
  if (DcmTag(tag).getEVR() == EVR_SQ) {
    DcmItem* item = nullptr;
    OFString code;
    if (m_pFileFormat->getDataset()->findAndGetSequenceItem(tag, item, 0).bad() || !item ||
        item->findAndGetOFString(DCM_CodeValue, code).bad())
      return false;
    *text = code.c_str();
    return true;
  }
  return GetStringVREx(tag, *text, false, 0);
}
bool CDICOMImage::GetSubValues(const DcmTagKey& sequence, const DcmTagKey& subSequence,
                               std::list<std::string>& values) const {
  values.clear();
  DcmItem* first = nullptr;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() ||
      m_pFileFormat->getDataset()->findAndGetSequenceItem(sequence, first, 0).bad() || !first)
    return false;
  for (signed long i = 0;; ++i) {
    DcmItem* sub = nullptr;
    if (first->findAndGetSequenceItem(subSequence, sub, i).bad() || !sub) break;
    OFString code;
    if (sub->findAndGetOFString(DCM_CodeValue, code).good()) values.emplace_back(code.c_str());
  }
  return !values.empty();
}

int CDICOMImage::o_bSetStringVR(const DcmTagKey& tag, CString value) {
  if (!m_pFileFormat || !m_pFileFormat->getDataset()) return 0;
  return m_pFileFormat->getDataset()->putAndInsertString(tag, value).good() ? 1 : 0;
}
int CDICOMImage::o_bSetPatientsName(CString v) { return o_bSetStringVR(DCM_PatientName, v); }
int CDICOMImage::o_bSetPatientID(CString v) { return o_bSetStringVR(DCM_PatientID, v); }
int CDICOMImage::o_bSetStudyInstanceUID(CString v) { return o_bSetStringVR(DCM_StudyInstanceUID, v); }
int CDICOMImage::o_bSetSeriesInstanceUID(CString v) { return o_bSetStringVR(DCM_SeriesInstanceUID, v); }
int CDICOMImage::o_bSetSOPInstanceUID(CString v) {
  const int r = o_bSetStringVR(DCM_SOPInstanceUID, v);
  if (r) {
    std::strncpy(m_szSOPInstanceUID, v, 64);
    m_szSOPInstanceUID[64] = '\0';
  }
  return r;
}

std::string CDICOMImage::DatasetString(const DcmTagKey& tag) const {
  OFString v;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() || m_pFileFormat->getDataset()->findAndGetOFString(tag, v).bad())
    return std::string();
  return Trim(v.c_str());
}

void CDICOMImage::InitModality(DcmFileFormat* file) {
  OFString m;
  if (file && file->getDataset() && file->getDataset()->findAndGetOFString(DCM_Modality, m).good())
    m_eModality = nsModality::GetModalityTypeEx(Trim(m.c_str()).c_str());
}

void CDICOMImage::InitInfo(DcmFileFormat* file) {
  if (!file) return;
  InitModality(file);
  const std::string marker = ibdcm::WaveletMarker(file);
  m_eFormat = marker == ibdcm::kWaveletLossyMarker ? E_FORMAT_DICOM_LOSSY : E_FORMAT_DICOM;
  DcmDataset* ds = file->getDataset();
  OFString v;
  if (ds && ds->findAndGetOFString(DCM_SOPInstanceUID, v).good()) {
    std::strncpy(m_szSOPInstanceUID, v.c_str(), 64);
    m_szSOPInstanceUID[64] = '\0';
  }
  if (ds && ds->findAndGetOFString(DCM_Manufacturer, v).good()) m_strManufacturer = v.c_str();
  if (ds && ds->findAndGetOFString(DCM_ManufacturerModelName, v).good()) m_strModelName = v.c_str();
  LoadSourceImageSequence(file);
  if (m_pDicomImage) {
    m_usWidth = static_cast<uint16_t>(m_pDicomImage->getWidth());
    m_usHeight = static_cast<uint16_t>(m_pDicomImage->getHeight());
    InitPixelSpacing();
  }
  InitWindows(file);
  InitPatientPosition();
  InitPixelRatio();
  if (CGLUT::IsNewDrawing() && o_bIsMonochrome()) InitLutPath(file);
}

void CDICOMImage::InitWindows(DcmFileFormat* file) {
  m_windows.clear();
  DcmDataset* ds = file ? file->getDataset() : nullptr;
  if (!ds || IsInvalidVOIWindowSpecialCase(file)) return;
  DcmElement *ce = nullptr, *we = nullptr;
  if (ds->findAndGetElement(DCM_WindowCenter, ce).bad() || ds->findAndGetElement(DCM_WindowWidth, we).bad()) return;
  const unsigned long n = std::min(ce->getVM(), we->getVM());
  for (unsigned long i = 0; i < n; ++i) {
    Float64 c = 0, w = 0;
    ce->getFloat64(c, i);
    we->getFloat64(w, i);
    OFString text;
    ds->findAndGetOFString(DCM_WindowCenterWidthExplanation, text, i);
    std::string expl = text.c_str();
    if (w > 0.5) m_windows.emplace_back(c, w, expl);
  }
}

void CDICOMImage::InitLutPath(DcmFileFormat* file) {
  DcmDataset* ds = file->getDataset();
  Float64 slope = 1, intercept = 0;
  if (ds->findAndGetFloat64(DCM_RescaleSlope, slope).good()) {
    m_dRescaleSlope = slope;
    if (ds->findAndGetFloat64(DCM_RescaleIntercept, intercept).good()) {
      m_dRescaleIntercept = intercept;
      m_bHasRescaling = std::fabs(1 - slope) >= 0.00001 || std::fabs(intercept) >= 0.00001;
    }
  }
  Uint16 rep = 0;
  bool isSigned = ds->findAndGetUint16(DCM_PixelRepresentation, rep).good() && rep == 1;
  Uint16 stored = 8;
  if (ds->findAndGetUint16(DCM_BitsStored, stored).bad()) stored = 8;
  int bits = stored;
  int mn = 0, mx = 0;
  GetMinMaxValues(mn, mx);
  if (!m_bHasRescaling) {
    if (m_modalityLut.LoadLUT(ds, DCM_ModalityLUTSequence, 0)) {
      m_modalityLut.SetLUTParams(bits, isSigned, false);
      isSigned = m_modalityLut.IsOutputSigned();
      bits = m_modalityLut.GetOutputDepth();
      KxDiagnostic(" Modality lut is presented \n");
    }
  } else if (m_modalityLut.CreateModalityLut(bits, isSigned, mn, mx, m_dRescaleSlope, m_dRescaleIntercept)) {
    isSigned = m_modalityLut.IsOutputSigned();
    bits = m_modalityLut.GetOutputDepth();
  }
  if (!IsVOILUTSigmoid()) {
    DcmSequenceOfItems* seq = nullptr;
    if (ds->findAndGetSequence(DCM_VOILUTSequence, seq).good() && seq) {
      for (unsigned long i = 0; i < seq->card(); ++i) {
        auto lut = std::make_unique<CGDicomLut>();
        if (lut->LoadLUT(ds, DCM_VOILUTSequence, static_cast<int>(i)) && lut->HasLut()) {
          lut->SetLUTParams(bits, isSigned, false);
          m_voiLuts.push_back(lut.get());
          m_voiLutsOwned.push_back(std::move(lut));
          KxDiagnostic(" VOI lut is presented \n");
        }
      }
    }
  }
  double centre = 0, width = 1;
  if (!m_voiLuts.empty()) {
    width = m_voiLuts.front()->GetWitdh();
    centre = m_voiLuts.front()->GetCenter();
  } else if (!m_windows.empty()) {
    centre = m_windows.front().m_dCenter;
    width = m_windows.front().m_dWidth;
  } else {
    if (m_modalityLut.HasLut()) {
      width = m_modalityLut.GetWitdh();
      centre = m_modalityLut.GetCenter();
    } else if (!GetOptimumWindowing(centre, width)) {
      width = mx - mn;
      centre = mn + width / 2;
    }
    std::string text = "Calculated Windowing";
    if (width > 0.5) m_windows.emplace_back(centre, width, text);
  }
  if (width < 1) width = 1;
  m_dOriginalCenter = centre;
  m_dOriginalWidth = width;
  if (m_voiLuts.empty()) InitBackGroundPadding();
  InitBoundingRect();
}

bool CDICOMImage::GetOptimumWindowing(double& centre, double& width) {
  if (DatasetString(DCM_Modality) == "CR" && DatasetString(DCM_Manufacturer) == "FUJIFILM Corporation") return false;
  if (!m_pDicomImage || !m_pDicomImage->isMonochrome()) return false;
  if (!m_pDicomImage->setHistogramWindow(0.01)) return false;
  return m_pDicomImage->getWindow(centre, width) != 0;
}

bool CDICOMImage::InitFenetrageOldDisplay(DcmFileFormat* file) {
  if (!m_pDicomImage || m_pDicomImage->getStatus() != EIS_Normal) return false;
  if (m_pDicomImage->isMonochrome()) {
    int index = 0;
    if (DatasetString(DCM_Modality) == "MG" && DatasetString(DCM_Manufacturer) == "GE MEDICAL SYSTEMS")
      index = GetVoiWindowIndex("SOFTER");
    bool ok = !IsInvalidVOIWindowSpecialCase(file) && m_pDicomImage->getWindowCount() > static_cast<unsigned long>(index) &&
              m_pDicomImage->setWindow(static_cast<unsigned long>(index));
    if (!ok) {
      if (DatasetString(DCM_Modality) == "CR" && DatasetString(DCM_Manufacturer) == "FUJIFILM Corporation")
        ok = m_pDicomImage->setRoiWindow(0, 0, m_pDicomImage->getWidth(), m_pDicomImage->getHeight()) != 0;
      else
        ok = m_pDicomImage->setHistogramWindow(0.01) != 0;
      if (!ok && !m_pDicomImage->setMinMaxWindow(1)) m_pDicomImage->setMinMaxWindow(0);
    }
    double c = 0, w = 0;
    if (m_pDicomImage->getWindow(c, w)) {
      m_dOriginalCenter = c;
      m_dOriginalWidth = w;
    }
  }
  m_usWidth = static_cast<uint16_t>(m_pDicomImage->getWidth());
  m_usHeight = static_cast<uint16_t>(m_pDicomImage->getHeight());
  m_eFormat = ibdcm::WaveletMarker(file) == ibdcm::kWaveletLossyMarker ? E_FORMAT_DICOM_LOSSY : E_FORMAT_DICOM;
  return true;
}

CGDicomLut* CDICOMImage::GetVoiLut(int index) {
  if (index < 0) throw CImageBankException("invalid argument: negative VOI LUT index");
  return static_cast<size_t>(index) < m_voiLuts.size() ? m_voiLuts[static_cast<size_t>(index)] : nullptr;
}

int CDICOMImage::o_nHasRescaling() const {
  if (CGLUT::IsNewDrawing()) return m_bHasRescaling ? 1 : 0;
  return 0;  // the toolkit has applied the rescale to the samples it hands out
}
double CDICOMImage::o_dGetRescaleSlope() const { return CGLUT::IsNewDrawing() ? m_dRescaleSlope : 1.0; }
double CDICOMImage::o_dGetRescaleIntercept() const { return CGLUT::IsNewDrawing() ? m_dRescaleIntercept : 0.0; }

int CDICOMImage::GetVoiWindowIndex(const char* explanation) const {
  if (!explanation) return 0;
  for (size_t i = 0; i < m_windows.size(); ++i) {
    if (m_windows[i].m_strExplanation.empty()) break;
    if (m_windows[i].m_strExplanation == explanation) return static_cast<int>(i);
  }
  return 0;
}

int CDICOMImage::GetOriginalVoiWindowIndex() const {
  if (m_windows.empty()) return 0;
  if (DatasetString(DCM_Modality) == "MG" && DatasetString(DCM_Manufacturer) == "GE MEDICAL SYSTEMS")
    return GetVoiWindowIndex("SOFTER");
  return 0;
}

bool CDICOMImage::IsVOILUTSigmoid() const { return DatasetString(DCM_VOILUTFunction) == "SIGMOID"; }

bool CDICOMImage::IsInvalidVOIWindowSpecialCase(DcmFileFormat* file) {
  if (!file || !file->getDataset()) return false;
  OFString model;
  return file->getDataset()->findAndGetOFString(DCM_ManufacturerModelName, model).good() &&
         model == "P H I L I P S INTEGRIS H" && file->getDataset()->tagExists(DCM_ModalityLUTSequence);
}

int CDICOMImage::o_bCalculateNewWindowing(CString path) {
  if (!m_pDicomImage) return 0;
  if (m_pDicomImage->getStatus() == EIS_Normal) {
    if (!m_pDicomImage->isMonochrome()) return 0;
    if (!m_pDicomImage->setHistogramWindow(0.01) && !m_pDicomImage->setMinMaxWindow(1)) m_pDicomImage->setMinMaxWindow(0);
    double c = 0, w = 0;
    if (m_pDicomImage->getWindow(c, w) && m_pFileFormat && m_pFileFormat->getDataset()) {
      m_dOriginalCenter = c;
      m_dOriginalWidth = w;
      // Decimal strings in the C form whatever the locale.
      auto decimal = [](double v) {
        char text[64];
        const auto r = std::to_chars(text, text + sizeof text - 1, v, std::chars_format::fixed, 6);
        *r.ptr = '\0';
        return std::string(text);
      };
      m_pFileFormat->getDataset()->putAndInsertString(DCM_WindowWidth, decimal(w).c_str());
      m_pFileFormat->getDataset()->putAndInsertString(DCM_WindowCenter, decimal(c).c_str());
    }
  }
  // The result of the save is the result: a failed write is reported as a failure.
  return SaveDicomImage(path);
}

// ---- representation -----------------------------------------------------------------

int CDICOMImage::o_bIsMonochrome() const { return (m_pDicomImage && m_pDicomImage->isMonochrome()) ? 1 : 0; }

bool CDICOMImage::IsMonochrome1() const {
  if (CGLUT::IsNewDrawing()) return DatasetString(DCM_PhotometricInterpretation) == "MONOCHROME1";
  return o_eGetInterpretationPhotometrique() == VPI_Monochrome1;
}

E_VarnInterpretation CDICOMImage::o_eGetInterpretationPhotometrique() const {
  if (!m_pDicomImage) return VPI_Unknown;
  switch (m_pDicomImage->getPhotometricInterpretation()) {
    case EPI_Monochrome1: return VPI_Monochrome1;
    case EPI_Monochrome2: return VPI_Monochrome2;
    case EPI_PaletteColor: return VPI_PaletteColor;
    case EPI_RGB: return VPI_RGB;
    case EPI_HSV: return VPI_HSV;
    case EPI_ARGB: return VPI_ARGB;
    case EPI_CMYK: return VPI_CMYK;
    case EPI_YBR_Full: return VPI_YBR_Full;
    case EPI_YBR_Full_422: return VPI_YBR_Full_422;
    case EPI_YBR_Partial_422: return VPI_YBR_Partial_422;
    default: return VPI_Unknown;
  }
}

E_PIXEL_REPRESENTATION CDICOMImage::o_eGetSignePixel() const {
  Uint16 v = 0;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() ||
      m_pFileFormat->getDataset()->findAndGetUint16(DCM_PixelRepresentation, v).bad() || v == 0)
    return E_PIXREP_UNSIGNED;
  return v == 1 ? E_PIXREP_SIGNED : E_PIXREP_OTHER;
}

E_VarnRepresentation CDICOMImage::o_eGetInternalRepresentation() const {
  ibdcm::InterPixels px;
  if (!InterPixels(px)) return VPR_Sint16;
  switch (px.bytesPerSample) {
    case 1: return px.isSigned ? VPR_Sint8 : VPR_Uint8;
    case 2: return px.isSigned ? VPR_Sint16 : VPR_Uint16;
    default: return px.isSigned ? VPR_Sint32 : VPR_Uint32;
  }
}

int CDICOMImage::GetInternalBufferDepth() const {
  const E_VarnRepresentation r = o_eGetInternalRepresentation();
  return (r == VPR_Uint8 || r == VPR_Sint8) ? 8 : 16;
}

bool CDICOMImage::IsSigned() const {
  const E_VarnRepresentation r = o_eGetInternalRepresentation();
  return r == VPR_Sint8 || r == VPR_Sint16 || r == VPR_Sint32;
}

int CDICOMImage::o_iGetDepth() const {
  const E_VarnInterpretation pi = o_eGetInterpretationPhotometrique();
  if (pi != VPI_Monochrome1 && pi != VPI_Monochrome2) return 24;
  return GetInternalBufferDepth();
}

unsigned short CDICOMImage::o_usGetBitsAllocated() const {
  Uint16 v = 8;
  if (!m_pDicomImage || !m_pFileFormat || m_pFileFormat->getDataset()->findAndGetUint16(DCM_BitsAllocated, v).bad()) return 8;
  return v;
}
unsigned short CDICOMImage::o_usGetBitsStored() const {
  Uint16 v = 8;
  if (!m_pDicomImage || !m_pFileFormat || m_pFileFormat->getDataset()->findAndGetUint16(DCM_BitsStored, v).bad()) return 8;
  return v;
}

void CDICOMImage::GetMinMaxValues(double& min, double& max) const {
  if (!m_pDicomImage) return;
  if (!m_pDicomImage->isMonochrome()) {
    min = 0;
    max = 255;
    return;
  }
  double a = 0, b = 0;
  if (m_pDicomImage->getMinMaxValues(a, b, 0)) {
    min = a;
    max = b;
  }
}

void CDICOMImage::GetMinMaxValues(int& min, int& max) const {
  double a = min, b = max;
  GetMinMaxValues(a, b);
  min = static_cast<int>(std::lround(a));
  max = static_cast<int>(std::lround(b));
}

int CDICOMImage::GetStoredBits() const {
  double mn = 0, mx = 0;
  GetMinMaxValues(mn, mx);
  auto bits = [](double v) {
    int64_t n = static_cast<int64_t>(v);
    int b = 0;
    while (n > 0) {
      ++b;
      n >>= 1;
    }
    return b;
  };
  int d = mn >= 0 ? bits(mx) : std::max(bits(-mn - 1), mx > 0 ? bits(mx) : 0) + 1;
  d = (d + 1) / 2 * 2;
  return d > 6 ? d : 8;
}

void CDICOMImage::InitBackGroundPadding() {
  if (!o_bIsMonochrome() || m_bHasRescaling || m_eModality != 5) return;
  int mn = 0, mx = 0;
  GetMinMaxValues(mn, mx);
  DcmDataset* ds = m_pFileFormat->getDataset();
  const bool mono1 = IsMonochrome1();
  bool accepted = false;
  int low = 0;
  if (ds && Get16BitValue(DCM_PixelPaddingValue, IsSigned(), low)) {
    int high = low;
    Get16BitValue(DCM_PixelPaddingRangeLimit, IsSigned(), high);
    accepted = mono1 ? (low >= mx && low >= high && high != 0) : (low <= high);
    if (accepted) {
      m_nPaddingLow = low;
      m_nPaddingHigh = high;
    }
  }
  if (!accepted) m_nPaddingLow = m_nPaddingHigh = mono1 ? mx : mn;
  m_bHasPixelPadding = true;
}

// ---- pixel geometry ------------------------------------------------------------------

void CDICOMImage::SetPixelSize(float x, float y) {
  if (x > 0 && y > 0) {
    m_fXPixelSize = x;
    m_fYPixelSize = y;
    m_bHasPixelSize = true;
  }
}

void CDICOMImage::InitPixelSpacing() {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  OFString uid;
  m_bHasSpacing = false;
  if (!ds || ds->findAndGetOFString(DCM_SOPClassUID, uid).bad()) return;
  const int category = SpacingCategory(uid.c_str());
  double mag = 0, w = 0, h = 0;
  Float64 a = 0, b = 0;
  if (category == 1 && ds->findAndGetFloat64(DCM_DistanceSourceToDetector, a).good() &&
      ds->findAndGetFloat64(DCM_DistanceSourceToPatient, b).good() && b != 0)
    mag = a / b;
  if (ds->findAndGetFloat64(DCM_EstimatedRadiographicMagnificationFactor, a).good()) mag = a;
  if (ds->findAndGetFloat64(DCM_ImagerPixelSpacing, a, 0).good() && ds->findAndGetFloat64(DCM_ImagerPixelSpacing, b, 1).good()) {
    h = a;
    w = b;
    if (mag > 0) {
      h /= mag;
      w /= mag;
    }
    m_bHasSpacing = true;
  }
  if (ds->findAndGetFloat64(DCM_PixelSpacing, a, 0).good() && ds->findAndGetFloat64(DCM_PixelSpacing, b, 1).good()) {
    h = a;
    w = b;
    m_bHasSpacing = true;
  }
  if (m_bHasSpacing) SetPixelSize(static_cast<float>(w), static_cast<float>(h));
}

void CDICOMImage::InitPixelRatio() {
  m_fPixelRatio = 1.0f;
  if (m_bHasSpacing && m_fYPixelSize > 0) {
    m_fPixelRatio = m_fXPixelSize / m_fYPixelSize;
    return;
  }
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  Sint32 a = 0, b = 0;
  if (ds && ds->findAndGetSint32(DCM_PixelAspectRatio, a, 0).good() && ds->findAndGetSint32(DCM_PixelAspectRatio, b, 1).good() &&
      a != 0)
    m_fPixelRatio = static_cast<float>(b) / static_cast<float>(a);
}

bool CDICOMImage::HasPixelRatio() const { return std::fabs(1 - m_fPixelRatio) > 0.00001f; }
int CDICOMImage::GetUnstrechedImageWidth() const { return m_pDicomImage ? static_cast<int>(m_pDicomImage->getWidth()) : 0; }
int CDICOMImage::GetUnstrechedImageHeight() const { return m_pDicomImage ? static_cast<int>(m_pDicomImage->getHeight()) : 0; }

void CDICOMImage::InitSlice() {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  if (!ds) return;
  double orientation[6] = {}, position[3] = {};
  for (int i = 0; i < 6; ++i) ds->findAndGetFloat64(DCM_ImageOrientationPatient, orientation[i], static_cast<unsigned long>(i));
  for (int i = 0; i < 3; ++i) ds->findAndGetFloat64(DCM_ImagePositionPatient, position[i], static_cast<unsigned long>(i));
  if (m_bHasPixelSize) m_slicePlan.Init(position, orientation, m_usWidth, m_usHeight, m_fXPixelSize, m_fYPixelSize);
}

void CDICOMImage::InitSizeAndWeight() {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  if (!ds) return;
  Float64 v = 0;
  if (ds->findAndGetFloat64(DCM_PatientSize, v).good()) m_fPatientSize = static_cast<float>(v);
  if (ds->findAndGetFloat64(DCM_PatientWeight, v).good()) m_fPatientWeight = static_cast<float>(v);
  if (m_fPatientSize != -1.0f && m_fPatientWeight != -1.0f)
    m_fBodySurface = static_cast<float>(0.007184 * std::pow(m_fPatientSize * 100.0, 0.725) * std::pow(m_fPatientWeight, 0.425));
}

void CDICOMImage::LoadSourceImageSequence(DcmFileFormat* file) {
  DcmSequenceOfItems* seq = nullptr;
  if (!file || !file->getDataset() || file->getDataset()->findAndGetSequence(DCM_SourceImageSequence, seq).bad() || !seq)
    return;
  for (unsigned long i = 0; i < seq->card(); ++i) {
    DcmItem* item = seq->getItem(i);
    OFString uid, preserved;
    if (!item || item->findAndGetOFString(DCM_ReferencedSOPInstanceUID, uid).bad()) continue;
    SourceImageSequenceItem entry;
    entry.m_strUID = uid.c_str();
    entry.m_bSpatialLocationPreserved =
        !(item->findAndGetOFString(DCM_SpatialLocationsPreserved, preserved).good() && preserved == "NO");
    m_sourceImages.push_back(entry);
  }
}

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
  std::string uid = prefix;
  const unsigned long host = static_cast<unsigned long>(::gethostid()) & 0xFFFFFFFFul;
  const long pid = std::labs(static_cast<long>(::getpid()));
  const unsigned long now = static_cast<unsigned long>(std::llabs(static_cast<long long>(static_cast<int32_t>(std::time(nullptr)))));
  const uint32_t counter = ++s_uidCounter;
  const std::string parts[4] = {std::to_string(host), std::to_string(pid), std::to_string(now), std::to_string(counter)};
  for (const std::string& part : parts) {
    // A component is appended whole or not at all, so the UID stays within 64 characters.
    if (uid.size() + 1 + part.size() > 64) {
      // Under a long root the counter would be cut off and every UID of the process would
      // be the same: a random component that fits takes the place of the four.
      const std::string random = ibdcm::NewUniqueUID(prefix);
      return random.empty() ? uid : random;
    }
    uid += "." + part;
  }
  return uid;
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

// ---- representation: value range and padding ------------------------------------------

unsigned short CDICOMImage::o_nGetPlanarConfiguration() const {
  Uint16 v = 0;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() ||
      m_pFileFormat->getDataset()->findAndGetUint16(DCM_PlanarConfiguration, v).bad())
    return 0;
  return v;
}

int CDICOMImage::GetDepth() const {
  if (!m_pDicomImage || m_pDicomImage->getStatus() != EIS_Normal) return 0;
  const int d = m_pDicomImage->getDepth();
  return (d + 1) / 2 * 2;
}

double CDICOMImage::o_dGetAbsMinimum() const {
  double mn = 0, mx = 0;
  if (!m_pDicomImage || !m_pDicomImage->isMonochrome() || !m_pDicomImage->getMinMaxValues(mn, mx, 1)) return 0;
  return mn;
}

double CDICOMImage::o_dGetAbsMaximum() const {
  double mn = 0, mx = 0;
  if (!m_pDicomImage || !m_pDicomImage->isMonochrome() || !m_pDicomImage->getMinMaxValues(mn, mx, 1)) return 0;
  return mx;
}

double CDICOMImage::o_dGetAbsMaxRange() const {
  double mn = 0, mx = 0;
  if (!m_pDicomImage || !m_pDicomImage->isMonochrome() || !m_pDicomImage->getMinMaxValues(mn, mx, 1)) return 0;
  return mx - mn + 1;
}

// The toolkit's range back in stored values. With the display-LUT path the toolkit leaves
// the rescale out, so its values already are stored values and are not rescaled back.
static int ToStoredValue(double v, bool rescaled, double slope, double intercept) {
  if (!rescaled || slope == 0) return static_cast<int>(v);
  return static_cast<int>((v - intercept) / slope);
}

int CDICOMImage::o_nGetMinPixelValue() const {
  const bool rescaled = o_nHasRescaling() != 0 && !CGLUT::IsNewDrawing();
  return ToStoredValue(o_dGetAbsMinimum(), rescaled, o_dGetRescaleSlope(), o_dGetRescaleIntercept());
}

int CDICOMImage::o_nGetMaxPixelValue() const {
  const bool rescaled = o_nHasRescaling() != 0 && !CGLUT::IsNewDrawing();
  return ToStoredValue(o_dGetAbsMaximum(), rescaled, o_dGetRescaleSlope(), o_dGetRescaleIntercept());
}

bool CDICOMImage::Get16BitValue(const DcmTagKey& tag, bool asSigned, int& value) const {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  DcmElement* e = nullptr;
  if (!ds || ds->findAndGetElement(tag, e).bad() || !e || e->getLength() < 2) return false;
  uint16_t raw = 0;
  Uint16 u = 0;
  Sint16 v = 0;
  if (e->getUint16(u).good()) raw = u;
  else if (e->getSint16(v).good()) raw = static_cast<uint16_t>(v);
  else return false;
  value = asSigned ? static_cast<int>(static_cast<int16_t>(raw)) : static_cast<int>(raw);
  return true;
}

int CDICOMImage::o_bGetPixelPaddingValue(int& value) const {
  return Get16BitValue(DCM_PixelPaddingValue, o_eGetSignePixel() != E_PIXREP_UNSIGNED, value) ? 1 : 0;
}

// ---- attributes: more readers and writers ----------------------------------------------

int CDICOMImage::GetIntegerStringVREx(DcmFileFormat* file, const DcmTagKey& tag, long& value, int pos) const {
  DcmDataset* ds = file ? file->getDataset() : nullptr;
  Sint32 v = 0;
  if (!ds || pos < 0 || ds->findAndGetSint32(tag, v, static_cast<unsigned long>(pos)).bad()) return 0;
  value = v;
  return 1;
}

bool CDICOMImage::GetStringVREx(DcmFileFormat* file, const DcmTagKey& tag, std::string& text, bool fromMeta,
                                int searchSequences) {
  if (!file) return false;
  DcmItem* item = (fromMeta && tag.getGroup() == 0x0002) ? static_cast<DcmItem*>(file->getMetaInfo())
                                                          : static_cast<DcmItem*>(file->getDataset());
  OFString v;
  if (!item || item->findAndGetOFString(tag, v, 0, searchSequences != 0).bad()) return false;
  text = v.c_str();
  return !text.empty();
}

bool CDICOMImage::GetStringArrayVREx(DcmFileFormat* file, const DcmTagKey& tag, std::string& text, bool fromMeta) {
  if (!file) return false;
  DcmItem* item = (fromMeta && tag.getGroup() == 0x0002) ? static_cast<DcmItem*>(file->getMetaInfo())
                                                          : static_cast<DcmItem*>(file->getDataset());
  OFString v;
  if (!item || item->findAndGetOFStringArray(tag, v).bad()) return false;
  text = v.c_str();
  return true;
}

int CDICOMImage::GetOB_VRArray(const DcmTagKey& tag, CString& text, bool fromMeta) const {
  text.Empty();
  if (!m_pFileFormat) return 0;
  DcmItem* item = (fromMeta && tag.getGroup() == 0x0002) ? static_cast<DcmItem*>(m_pFileFormat->getMetaInfo())
                                                          : static_cast<DcmItem*>(m_pFileFormat->getDataset());
  const Uint8* bytes = nullptr;
  unsigned long count = 0;
  if (!item || item->findAndGetUint8Array(tag, bytes, &count).bad()) return 0;
  // The value up to its first zero byte, never past its end.
  const unsigned long n = bytes ? static_cast<unsigned long>(std::find(bytes, bytes + count, 0) - bytes) : 0;
  text = std::string(reinterpret_cast<const char*>(bytes), n).c_str();
  return 1;
}

bool CDICOMImage::o_strGetInfoInDataset(const DcmTagKey& tag, CString* text) const {
  std::string s;
  if (!text || !GetInfoInDataset(tag, &s)) return false;
  *text = s.c_str();
  return true;
}

bool CDICOMImage::IsSequencePresent(DcmFileFormat* file, const DcmTagKey& tag) {
  return file && file->getDataset() && file->getDataset()->tagExists(tag);
}

int CDICOMImage::GetAcquisitionNumber() const {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  Sint32 v = 0;
  if (!ds || ds->findAndGetSint32(DCM_AcquisitionNumber, v).bad()) return 0;
  return v;
}

int CDICOMImage::o_bSetUintArray8VR(const DcmTagKey& tag, unsigned char value, unsigned long count) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  if (!ds) return 0;
  const std::vector<Uint8> values(count, value);
  return ds->putAndInsertUint8Array(tag, values.data(), count).good() ? 1 : 0;
}
int CDICOMImage::o_bSetUint16ArrayVR(const DcmTagKey& tag, unsigned short value, unsigned long count) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  if (!ds) return 0;
  const std::vector<Uint16> values(count, value);
  return ds->putAndInsertUint16Array(tag, values.data(), count).good() ? 1 : 0;
}
int CDICOMImage::o_bSetSint16ArrayVR(const DcmTagKey& tag, short value, unsigned long count) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  if (!ds) return 0;
  const std::vector<Sint16> values(count, value);
  return ds->putAndInsertSint16Array(tag, values.data(), count).good() ? 1 : 0;
}
int CDICOMImage::o_bSetSint16VR(const DcmTagKey& tag, short value) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  return (ds && ds->putAndInsertSint16(tag, value).good()) ? 1 : 0;
}
int CDICOMImage::o_bSetUint32VR(const DcmTagKey& tag, unsigned int value) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  return (ds && ds->putAndInsertUint32(tag, value).good()) ? 1 : 0;
}
int CDICOMImage::o_bSetSint32VR(const DcmTagKey& tag, int value) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  return (ds && ds->putAndInsertSint32(tag, value).good()) ? 1 : 0;
}
int CDICOMImage::o_bSetFloat32VR(const DcmTagKey& tag, float value) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  return (ds && ds->putAndInsertFloat32(tag, value).good()) ? 1 : 0;
}
int CDICOMImage::o_bSetFloat64VR(const DcmTagKey& tag, double value) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  return (ds && ds->putAndInsertFloat64(tag, value).good()) ? 1 : 0;
}
int CDICOMImage::o_bSetInstitutionName(CString v) { return o_bSetStringVR(DCM_InstitutionName, v); }
int CDICOMImage::o_bSetPatientsBirthDate(CString v) { return o_bSetStringVR(DCM_PatientBirthDate, v); }
int CDICOMImage::o_bSetSeriesNumber(CString v) { return o_bSetStringVR(DCM_SeriesNumber, v); }
int CDICOMImage::o_bSetSeriesDescription(CString v) { return o_bSetStringVR(DCM_SeriesDescription, v); }
int CDICOMImage::o_bSetInstanceNumber(CString v) { return o_bSetStringVR(DCM_InstanceNumber, v); }

// ---- object copy ------------------------------------------------------------------------

bool CDICOMImage::Copy(CDICOMImage& source) {
  if (&source == this) return true;
  std::scoped_lock lock(m_csLoad, source.m_csLoad);
  // What this object owned goes first.
  FreeDicomFrames();
  if (!m_pDicomImage) delete m_pFileFormat;
  DeleteRendered();
  m_pFileFormat = nullptr;
  if (!m_strTempFile.empty()) ::unlink(m_strTempFile.c_str());
  m_strTempFile.clear();
  m_bBufferWritten = false;
  SetImageInitialised(0);

  // A temporary copy of a load buffer gets its own file: each object removes its own.
  std::string loadPath = source.m_strLoadPath, sourcePath = source.m_strSourcePath;
  if (source.m_bBufferWritten && !source.m_strTempFile.empty()) {
    std::string name = CGDicomFrame::GetFrameTempPath() + "/G-XXXXXX";
    const int fd = ::mkstemp(name.data());
    std::error_code ec;
    if (fd >= 0) {
      ::close(fd);
      std::filesystem::copy_file(source.m_strTempFile, name, std::filesystem::copy_options::overwrite_existing, ec);
      if (ec) ::unlink(name.c_str());
      else {
        m_strTempFile = name;
        m_bBufferWritten = true;
        if (loadPath == source.m_strTempFile) loadPath = name;
        if (sourcePath == source.m_strTempFile) sourcePath = name;
      }
    }
    if (!m_bBufferWritten) loadPath = sourcePath = std::string();
  }
  m_strLoadPath = loadPath;
  m_strSourcePath = sourcePath;

  // The file object is duplicated (with its Pixel Data read back when the toolkit released
  // it) and rendered again the way the source was.
  bool ok = true;
  if (source.m_pFileFormat) {
    source.RestorePixelData();
    auto* file = new DcmFileFormat(*source.m_pFileFormat);
    if (!source.m_pDicomImage) {
      m_pFileFormat = file;
    } else if (source.m_bFrameWise) {
      m_nFrameCount = source.m_nFrameCount;
      ok = LoadDicomImageNewVersion(file, loadPath.empty() ? nullptr : loadPath.c_str(), source.m_ulFirstFrameLoaded != 0) == 1;
    } else {
      ok = LoadDicomImage(file) == 1;
    }
    if (!ok && file && file != m_pFileFormat) delete file;
  }

  // The state the source has, as it stands now.
  m_orientation = source.m_orientation;
  m_modalityLut = source.m_modalityLut;
  m_dRescaleSlope = source.m_dRescaleSlope;
  m_dRescaleIntercept = source.m_dRescaleIntercept;
  m_bHasRescaling = source.m_bHasRescaling;
  m_dOriginalCenter = source.m_dOriginalCenter;
  m_dOriginalWidth = source.m_dOriginalWidth;
  m_fXPixelSize = source.m_fXPixelSize;
  m_fYPixelSize = source.m_fYPixelSize;
  m_bHasPixelSize = source.m_bHasPixelSize;
  m_dFrameTime = source.m_dFrameTime;
  m_eFileType = source.m_eFileType;
  m_slicePlan = source.m_slicePlan;
  std::memcpy(m_szSOPInstanceUID, source.m_szSOPInstanceUID, sizeof m_szSOPInstanceUID);
  m_sourceImages = source.m_sourceImages;
  m_nFrameCount = source.m_nFrameCount;
  m_ulFirstFrameLoaded = source.m_ulFirstFrameLoaded;
  m_fPatientSize = source.m_fPatientSize;
  m_fPatientWeight = source.m_fPatientWeight;
  m_fBodySurface = source.m_fBodySurface;
  m_bHasPixelPadding = source.m_bHasPixelPadding;
  m_nPaddingLow = source.m_nPaddingLow;
  m_nPaddingHigh = source.m_nPaddingHigh;
  m_eModality = source.m_eModality;
  m_strLastError = source.m_strLastError;
  std::memcpy(m_boundingRect, source.m_boundingRect, sizeof m_boundingRect);
  m_bPixelsLoaded = source.m_bPixelsLoaded && ok;
  m_bHasOrientation = source.m_bHasOrientation;
  if (!ok) m_strLoadError = "the copy cannot render the image again: " + m_strLoadError;
  return ok;
}

// ---- pixel geometry: calibration, stretched size, source images, texts ---------------

void CDICOMImage::ModifyPixelSize(float x, float y) {
  if (x > 0 && y > 0) {
    m_fXPixelSize = x;
    m_fYPixelSize = y;
    m_bHasPixelSize = true;
  }
  m_bManualCalibration = true;
  // Sizes that are not positive change nothing else: zero spacings are never written.
  if (!m_pDicomImage || !(x > 0 && y > 0)) return;
  m_pDicomImage->setWidthHeightRatio(static_cast<double>(x) / static_cast<double>(y));
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  OFString uid;
  if (!ds || ds->findAndGetOFString(DCM_SOPClassUID, uid).bad()) return;
  // Row spacing first, then column spacing, six decimals in the C form.
  char text[96];
  char* end = std::to_chars(text, text + 40, static_cast<double>(y), std::chars_format::fixed, 6).ptr;
  *end++ = '\\';
  end = std::to_chars(end, text + sizeof text - 1, static_cast<double>(x), std::chars_format::fixed, 6).ptr;
  *end = '\0';
  const int category = SpacingCategory(uid.c_str());
  if (category == 2) {
    ds->putAndInsertString(DCM_PixelSpacing, text);
    ds->findAndDeleteElement(DCM_ImagerPixelSpacing);
    ds->findAndDeleteElement(DCM_PixelAspectRatio);
    return;
  }
  if (category == 0 || category == 1) {
    ds->putAndInsertString(DCM_EstimatedRadiographicMagnificationFactor, "1");
    ds->findAndDeleteElement(DCM_DistanceSourceToDetector);
    ds->findAndDeleteElement(DCM_DistanceSourceToPatient);
  }
  ds->putAndInsertString(DCM_ImagerPixelSpacing, text);
  ds->findAndDeleteElement(DCM_PixelSpacing);
  ds->findAndDeleteElement(DCM_PixelAspectRatio);
}

unsigned long CDICOMImage::GetWidth() const {
  const int w = GetUnstrechedImageWidth();
  if (m_fPixelRatio > 1) return static_cast<unsigned long>(w * static_cast<double>(m_fPixelRatio) + 0.5);
  return static_cast<unsigned long>(w);
}

unsigned long CDICOMImage::GetHeight() const {
  const int h = GetUnstrechedImageHeight();
  if (m_fPixelRatio < 1 && m_fPixelRatio > 0) return static_cast<unsigned long>(h / static_cast<double>(m_fPixelRatio) + 0.5);
  return static_cast<unsigned long>(h);
}

void CDICOMImage::SetSizeAndWeight(float size, float weight) {
  m_fPatientSize = size;
  m_fPatientWeight = weight;
  if (size == -1.0f || weight == -1.0f) return;
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  auto twoDecimals = [](float v) {
    char text[48];
    *std::to_chars(text, text + sizeof text - 1, static_cast<double>(v), std::chars_format::fixed, 2).ptr = '\0';
    return std::string(text);
  };
  if (ds) {
    ds->putAndInsertString(DCM_PatientWeight, twoDecimals(weight).c_str());
    ds->putAndInsertString(DCM_PatientSize, twoDecimals(size).c_str());
  }
  m_fBodySurface = 0.007184f * std::pow(size * 100.0f, 0.725f) * std::pow(weight, 0.425f);
}

const SourceImageSequenceItem* CDICOMImage::GetSourceImagesSequence(unsigned int index) const {
  return index < m_sourceImages.size() ? &m_sourceImages[index] : nullptr;
}

bool CDICOMImage::IsUidReferencedInSourceImageSequence(CString uid) const {
  for (const auto& item : m_sourceImages)
    if (item.m_strUID == uid) return true;
  return false;
}

bool CDICOMImage::GetUidSpatialLocationPreserved(CString uid) const {
  for (const auto& item : m_sourceImages)
    if (item.m_strUID == uid) return item.m_bSpatialLocationPreserved;
  return false;
}

int CDICOMImage::IsLocalizerImage() const {
  std::string types;
  return GetStringArrayVREx(DCM_ImageType, types, false) && types.find("LOCALIZER") != std::string::npos ? 1 : 0;
}

bool CDICOMImage::DatasetNumber(const DcmTagKey& tag, double& value) const {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  OFString text;
  if (!ds || ds->findAndGetOFString(tag, text).bad()) return false;
  const std::string t = Trim(text.c_str());
  if (t.empty()) return false;
  const char* first = t.c_str();
  if (*first == '+') ++first;
  double v = 0;
  const auto r = std::from_chars(first, t.c_str() + t.size(), v);
  if (r.ec != std::errc()) return false;
  value = v;
  return true;
}

float CDICOMImage::GetSliceThickness() const {
  double v = 0;
  return DatasetNumber(DCM_SliceThickness, v) ? static_cast<float>(v) : 0.0f;
}

bool CDICOMImage::GetFrameOfReferenceUID(std::string* uid) const {
  return uid && GetStringVREx(DCM_FrameOfReferenceUID, *uid, false, 0);
}

int CDICOMImage::o_bGetFrameOfReferenceUID(CString& uid) const {
  std::string s;
  if (!GetFrameOfReferenceUID(&s)) return 0;
  uid = s.c_str();
  return 1;
}

int CDICOMImage::ShortText(const DcmTagKey& tag, const char* format, CString& text) const {
  double v = 0;
  if (!DatasetNumber(tag, v)) return 0;
  text.Format(format, v);
  return 1;
}

int CDICOMImage::o_bGetSliceThickness(CString& text) const { return ShortText(DCM_SliceThickness, "ST: %2.1f", text); }
int CDICOMImage::o_bGetSliceLocation(CString& text) const { return ShortText(DCM_SliceLocation, "SL: %2.1f", text); }
int CDICOMImage::o_bGetSpacingBetweenSlices(CString& text) const {
  return ShortText(DCM_SpacingBetweenSlices, "SP: %2.1f", text);
}
int CDICOMImage::o_bGetReconstructionDiameter(CString& text) const {
  return ShortText(DCM_ReconstructionDiameter, "FoV: %2.0f", text);
}
int CDICOMImage::o_bGetGantryDetectorTilt(CString& text) const {
  return ShortText(DCM_GantryDetectorTilt, "Tilt: %2.0f", text);
}
int CDICOMImage::o_bGetKVP(CString& text) const { return ShortText(DCM_KVP, "kV %2.0f", text); }
int CDICOMImage::o_bGetNumberOfAverages(CString& text) const { return ShortText(DCM_NumberOfAverages, "NA: %1.0f", text); }
int CDICOMImage::o_bGetRepetitionTime(CString& text) const { return ShortText(DCM_RepetitionTime, "TR: %2.0f", text); }
int CDICOMImage::o_bGetEchoTime(CString& text) const { return ShortText(DCM_EchoTime, "TE: %2.0f", text); }

int CDICOMImage::o_bGetMagneticFieldStrength(CString& text) const {
  double v = 0;
  if (!DatasetNumber(DCM_MagneticFieldStrength, v)) return 0;
  if (v > 10) v /= 10000;  // gauss to tesla
  text.Format("%2.1f T", v);
  return 1;
}

int CDICOMImage::o_bGetExposure(CString& text) const {
  double v = 0, current = 0, time = 0;
  if (DatasetNumber(DCM_ExposureInuAs, v)) {
    text.Format("%2.0f micAs", v);
    return 1;
  }
  if (DatasetNumber(DCM_Exposure, v)) {
    text.Format("%2.1f mAs", v);
    return 1;
  }
  const bool hasCurrent = DatasetNumber(DCM_XRayTubeCurrent, current);
  const bool hasTime = DatasetNumber(DCM_ExposureTime, time);
  if (hasCurrent && hasTime) {
    const double e = current * time / 1000;
    if (e < 0.1) text.Format("%2.0f micAs", e * 1000);
    else text.Format("%2.1f mAs", e);
    return 1;
  }
  if (hasCurrent) {
    text.Format("%2.1f mA", current);
    return 1;
  }
  if (hasTime) {
    text.Format("%2.1f s", time);
    return 1;
  }
  return 0;
}

int CDICOMImage::o_bGetImageComments(CString& text) const {
  for (const DcmTagKey& tag : {DCM_AcquisitionDeviceProcessingDescription, DCM_ContrastBolusAgent, DCM_ImageComments}) {
    DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
    OFString v;
    if (ds && ds->findAndGetOFString(tag, v).good()) {
      text = v.c_str();
      return 1;
    }
  }
  return 0;
}

// ---- frames: raster view and buffer-to-file loading -----------------------------------

TI_Raster CDICOMImage::GetZoomImage(int frame) {
  TI_Raster raster;
  raster.width = GetUnstrechedImageWidth();
  raster.height = GetUnstrechedImageHeight();
  raster.lineBytes = GetBytesPerLine();
  raster.bitsPerPixel = GetInternalBufferDepth();
  raster.isSigned = IsSigned();
  raster.data = o_pucGetFrame(frame);
  raster.ownsData = false;
  return raster;
}

bool CDICOMImage::WriteBufferAndLoadLoadImage() {
  std::lock_guard<std::recursive_mutex> lock(m_csLoad);
  if (!WriteBufferInTempFile()) return false;
  m_strLoadPath.clear();
  return o_bLoadDICOM(m_strTempFile.c_str(), true) == 1;
}
