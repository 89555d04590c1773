// The DICOM image object: construction, loading (a path, the load buffer, a file object),
// the refusals of what cannot be decoded, and copies of the object.
#include <imagebank/CDICOMImage.h>
#include "DicomToolkit.h"
#include "LocalFiles.h"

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
#include "CDICOMImageShared.h"

using ibimage::IsColourInterpretation;
using ibimage::Trim;

namespace {

std::atomic<bool> s_bNewMultiFrame{false};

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
  if (!m_strTempFile.empty()) ibfiles::RemoveFile(m_strTempFile);
  m_strTempFile.clear();
  FreeDicomFrames();
  FreeOverlays();
  DeleteRendered();
  delete m_pFileFormat;
  m_pFileFormat = nullptr;
}

void CDICOMImage::DeleteRendered() {
  if (m_pDicomImage) {
    // A frame holding the rendered image's samples takes a copy of its own first.
    std::lock_guard<std::mutex> lock(m_csFrames);
    for (auto& frame : m_frames)
      if (frame && frame->IsShared()) frame->KeepOwnCopy();
  }
  if (m_pDicomImage) {
    if (m_sharedRendered) {
      // A copy's own file object goes now; the rendered image (with the file object it took
      // over) goes with its last holder.
      if (m_bFileBesideRendered) delete m_pFileFormat;
      m_sharedRendered.reset();
    } else {
      delete m_pDicomImage;  // takes the file object with it
    }
    m_pDicomImage = nullptr;
    m_pFileFormat = nullptr;
    m_bFileBesideRendered = false;
  }
}

bool CDICOMImage::SharesRenderedImage() const { return m_sharedRendered && m_sharedRendered.use_count() > 1; }

bool CDICOMImage::OwnRendered() {
  std::lock_guard<std::recursive_mutex> lock(m_csLoad);
  // The object whose file object the rendered image took over (the copies' source) keeps
  // it: a copy never relies on the toolkit's image state without rendering its own first.
  if (!m_bFileBesideRendered || !SharesRenderedImage() || !m_pFileFormat) return true;
  // A duplicate of the file object is rendered; on failure the shared image, the file
  // object and the frames stay as they were.
  if (!RestorePixelData()) return false;
  DcmFileFormat* file = new DcmFileFormat(*m_pFileFormat);
  std::shared_ptr<DicomImage> shared = std::move(m_sharedRendered);
  DcmFileFormat* own = m_pFileFormat;
  const bool frameWise = m_bFrameWise;
  // What the copy took from its source stays as it is.
  const double centre = m_dOriginalCenter, width = m_dOriginalWidth;
  const std::vector<VOIWindow> windows = m_windows;
  FreeDicomFrames();  // they may hold the shared image's samples
  m_pDicomImage = nullptr;
  m_pFileFormat = nullptr;
  m_bFileBesideRendered = false;
  const bool ok = frameWise ? LoadDicomImageNewVersion(file, m_frameTemplate.path.empty() ? nullptr : m_frameTemplate.path.c_str(),
                                                      m_ulFirstFrameLoaded != 0) == 1
                            : LoadDicomImage(file) == 1;
  if (ok) {
    delete own;
  } else {
    if (file && file != m_pFileFormat) delete file;
    m_sharedRendered = std::move(shared);
    m_pDicomImage = m_sharedRendered.get();
    m_pFileFormat = own;
    m_bFileBesideRendered = true;
    if (frameWise) ShareFrames(m_frameTemplate.path);
    SetImageInitialised(1);
  }
  m_dOriginalCenter = centre;
  m_dOriginalWidth = width;
  m_windows = windows;
  return ok;
}

bool CDICOMImage::ShareFrames(const std::string& path) {
  ibdcm::InterPixels px;
  bool ok = ibdcm::GetInterPixels(m_pDicomImage, px) && (px.bytesPerSample <= 2 || !o_bIsMonochrome());
  const int width = static_cast<int>(m_pDicomImage->getWidth()), height = static_cast<int>(m_pDicomImage->getHeight());
  m_frameTemplate =
      FrameTemplate{path, ibdcm::FromToolkitXfer(m_pFileFormat->getDataset()->getOriginalXfer()), width, height, o_iGetDepth(), IsSigned()};
  try {
    if (ok) m_frames.resize(static_cast<size_t>(std::max(m_nFrameCount, 1)));
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  CGDicomFrame* first = ok ? GetDicomFrame(m_ulFirstFrameLoaded) : nullptr;
  ok = first && (first->ShareSamples(px) || first->SetBufferFromSamples(px));
  if (!ok) FreeDicomFrames();
  m_bFrameWise = ok;
  return ok;
}

bool CDICOMImage::ShareRendered(CDICOMImage& source, const std::string& loadPath) {
  if (!source.m_pFileFormat || !source.m_pDicomImage || !source.IsImageInitialised() ||
      source.m_pDicomImage->getStatus() != EIS_Normal)
    return false;
  // The file object is duplicated as it stands (a Pixel Data value the toolkit released is
  // read back from the file only when the copy needs it).
  m_pFileFormat = new DcmFileFormat(*source.m_pFileFormat);
  if (!source.m_sharedRendered) source.m_sharedRendered.reset(source.m_pDicomImage);
  m_sharedRendered = source.m_sharedRendered;
  m_pDicomImage = source.m_pDicomImage;
  m_bFileBesideRendered = true;
  m_eFileType = source.m_eFileType;
  if (source.m_bFrameWise) {
    // Frames of the copy's own, the first one over the shared samples; the others are read
    // from the file when asked for, as the source's are.
    m_nFrameCount = source.m_nFrameCount;
    m_ulFirstFrameLoaded = source.m_ulFirstFrameLoaded;
    if (!ShareFrames(loadPath)) {
      DeleteRendered();
      return false;
    }
  }
  m_bInitOverShared = true;
  InitInfo(m_pFileFormat);
  InitOrientation();
  InitFrameTime(m_pFileFormat);
  InitSlice();
  InitSizeAndWeight();
  m_bInitOverShared = false;
  SetImageInitialised(1);
  return true;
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
  if (std::string why; !ibdcm::IsRegularFileToRead(KxLatin9ToUtf8(path), &why)) {
    KxDiagnosticAt(KxLevel::Error, "Cannot read the DICOM file %s: %s\n", path, why.c_str());
    return nullptr;
  }
  DcmFileFormat* file = ibdcm::NewFileFormat();
  try {
    const OFCondition st =
        file->loadFile(KxLatin9ToUtf8(path).c_str(), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect);
    if (st.good()) return file;
    KxDiagnosticAt(KxLevel::Error, "Cannot read the DICOM file %s: %s\n", path, st.text());
  } catch (...) {
    KxDiagnosticAt(KxLevel::Error, "Cannot read the DICOM file %s\n", path);
  }
  delete file;
  return nullptr;
}

DcmFileFormat* CDICOMImage::LoadFileFormat(const unsigned char* bytes) {
  if (!bytes || m_ulLoadBufferSize == 0 || m_ulLoadBufferSize == 0xFFFFFFFFu) return nullptr;
  DcmFileFormat* file = ibdcm::NewFileFormat();
  try {
    DcmInputBufferStream stream;
    stream.setBuffer(bytes, m_ulLoadBufferSize);
    stream.setEos();
    file->transferInit();
    const OFCondition st = file->read(stream, EXS_Unknown, EGL_noChange, 4096);
    file->transferEnd();
    if (st.good()) return file;
    KxDiagnosticAt(KxLevel::Error, "Cannot read the DICOM bytes of the load buffer: %s\n", st.text());
  } catch (...) {
  }
  delete file;
  return nullptr;
}

int CDICOMImage::o_bLoadDICOM(const char* path, bool frameWise) {
  std::lock_guard<std::recursive_mutex> lock(m_csLoad);
  if (m_pFileFormat && !m_pDicomImage) delete m_pFileFormat;
  if (!m_pDicomImage) m_pFileFormat = nullptr;
  // A named pipe, a device or a folder in place of an image is refused before any open.
  if (std::string why; path && !ibdcm::IsRegularFileToRead(KxLatin9ToUtf8(path), &why)) {
    m_strLoadError = std::string("not a readable DICOM file (") + why + "): " + path;
    return 0;
  }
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
  m_pFileFormat = ibdcm::NewFileFormat();
  if (!path || !ibdcm::IsRegularFileToRead(KxLatin9ToUtf8(path))) return 0;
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
    KxDiagnosticAt(KxLevel::Error, "%s\n", m_strLoadError.c_str());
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
  KxDiagnosticAt(KxLevel::Error, "DICOM image refused: %s\n", m_strLoadError.c_str());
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
    if (m_firstFrameHandler && GetNumberOfFrameEx(file) > 1) ShowFirstFrameAhead(file, flags);
    // A multi-frame image is built frame by frame into its final samples where its form
    // allows; other forms (or a frame that does not decode there) go through the toolkit's
    // image as before.
    m_pDicomImage = ibdcm::CreateWholeImageByFrames(file, flags, &st);
    if (!m_pDicomImage)
      m_pDicomImage = ibdcm::CreateImage(file, ibdcm::FromToolkitXfer(file->getDataset()->getOriginalXfer()), flags, 0,
                                         0, &st);
    if (m_pDicomImage) {
      m_pFileFormat = file;
      // The display-LUT path takes its window from the file (or its own histogram) in
      // InitInfo: the toolkit's window over every frame would only be overwritten.
      if (!CGLUT::IsNewDrawing()) InitFenetrageOldDisplay(file);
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

// The first frame alone, decoded from the file object (not taken over) into an image of its
// own, set up and handed to the first-frame handler; then the object is as before.
void CDICOMImage::ShowFirstFrameAhead(DcmFileFormat* file, unsigned long flags) {
  OFCondition st;
  DicomImage* first = ibdcm::CreateImage(file, ibdcm::FromToolkitXfer(file->getDataset()->getOriginalXfer()),
                                         flags & ~static_cast<unsigned long>(ibdcm::IB_CIF_TakeOverExternalDataset), 0,
                                         1, &st);
  if (!first) return;
  if (first->getStatus() == EIS_Normal) {
    m_pDicomImage = first;
    m_pFileFormat = file;
    if (!CGLUT::IsNewDrawing()) InitFenetrageOldDisplay(file);
    InitInfo(file);
    InitOrientation();
    SetImageInitialised(1);
    try {
      m_firstFrameHandler(*this);
    } catch (...) {
      KxDiagnosticAt(KxLevel::Warning, "DICOM image: the first-frame handler failed; the load goes on\n");
    }
    SetImageInitialised(0);
    m_pDicomImage = nullptr;
    m_pFileFormat = nullptr;
  }
  delete first;  // not the owner of the file object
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
    // A single-frame grey image is built straight into its final samples where its form allows
    // (the file's samples are not held beside them); else the toolkit's image as before.
    if (m_nFrameCount <= 1) m_pDicomImage = ibdcm::CreateWholeImageByFrames(file, flags, &st);
    if (!m_pDicomImage)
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
      // One empty slot per frame; a frame object is made when its frame is first asked for.
      m_frameTemplate = FrameTemplate{path ? std::string(path) : std::string(), xfer, width, height, depth, isSigned};
      try {
        if (ok) m_frames.resize(static_cast<size_t>(std::max(m_nFrameCount, 1)));
      } catch (const std::bad_alloc&) {
        ok = false;
        m_frames.clear();
        m_strLoadError = "not enough memory for the frames of the image (" + std::to_string(m_nFrameCount) + " frames)";
      }
      CGDicomFrame* first = ok ? GetDicomFrame(m_ulFirstFrameLoaded) : nullptr;
      // The first frame keeps the toolkit's decoded samples as they are when they have the
      // frame's form (no second copy of the frame); else a converted copy.
      if (first && (first->ShareSamples(px) || first->SetBufferFromSamples(px))) {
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
    if (!m_strLoadError.empty()) KxDiagnosticAt(KxLevel::Error, "DICOM image not loaded: %s\n", m_strLoadError.c_str());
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
  std::string name;
  if (!ibfiles::NewTempFile(folder, "G-", name)) return false;
  m_strTempFile = name;
  bool ok = false;
  const HANDLE file = ibfiles::OpenForWriting(name);
  if (file != INVALID_HANDLE_VALUE) {
    ok = ibfiles::WriteAll(file, m_pLoadBuffer, m_ulLoadBufferSize);
    ok = CloseHandle(file) && ok;
  }
  m_bBufferWritten = ok;
  if (!ok) {
    ibfiles::RemoveFile(m_strTempFile);
    m_strTempFile.clear();
  }
  return m_bBufferWritten;
}

// ---- object copy ------------------------------------------------------------------------

bool CDICOMImage::Copy(CDICOMImage& source) {
  if (&source == this) return true;
  std::scoped_lock lock(m_csLoad, source.m_csLoad);
  // What this object owned goes first.
  FreeDicomFrames();
  if (!m_pDicomImage) delete m_pFileFormat;
  DeleteRendered();
  m_pFileFormat = nullptr;
  if (!m_strTempFile.empty()) ibfiles::RemoveFile(m_strTempFile);
  m_strTempFile.clear();
  m_bBufferWritten = false;
  SetImageInitialised(0);

  // A temporary copy of a load buffer gets its own file: each object removes its own.
  std::string loadPath = source.m_strLoadPath, sourcePath = source.m_strSourcePath;
  if (source.m_bBufferWritten && !source.m_strTempFile.empty()) {
    std::string name;
    if (ibfiles::NewTempFile(CGDicomFrame::GetFrameTempPath(), "G-", name)) {
      const std::string from = ibfiles::SystemPath(source.m_strTempFile), to = ibfiles::SystemPath(name);
      if (from.empty() || to.empty() || !CopyFileA(from.c_str(), to.c_str(), FALSE)) ibfiles::RemoveFile(name);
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

  // The converted pixels are shared where the source has them; else the file object is
  // duplicated (with its Pixel Data read back when the toolkit released it) and rendered
  // again the way the source was.
  bool ok = true;
  if (!ShareRendered(source, loadPath) && source.m_pFileFormat) {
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
  m_windows = source.m_windows;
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

