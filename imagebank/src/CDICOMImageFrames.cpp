// The DICOM image object's frames: whole-image or frame-wise through the frame cache,
// frame times, rasters and the release of the Pixel Data.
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

// ---- frames ----------------------------------------------------------------------------

CGDicomFrame* CDICOMImage::GetDicomFrame(unsigned long frame, bool create) const {
  // The lock covers only the lookup and creation of the slot. The returned raw pointer stays owned
  // by m_frames, so it is valid until FreeDicomFrames clears the vector, and callers must not
  // delete it.
  std::lock_guard<std::mutex> lock(m_csFrames);
  if (frame >= m_frames.size()) return nullptr;
  std::unique_ptr<CGDicomFrame>& slot = m_frames[frame];
  // Frame objects are made on first request from the shared template. With create false an empty
  // slot stays empty and null comes back, which lets ReleaseFrame look a frame up without building
  // one just to unlock it.
  if (!slot && create) {
    const FrameTemplate& t = m_frameTemplate;
    try {
      slot = std::make_unique<CGDicomFrame>(t.path.c_str(), t.xfer, frame, t.width, t.height, t.depth, t.isSigned, false);
    } catch (const std::bad_alloc&) {
      // Running out of memory is reported and turned into a null frame. The slot stays empty, so a
      // later call tries again.
      KxDiagnosticAt(KxLevel::Error, "DICOM frame %lu: not enough memory for its frame object\n", frame);
      return nullptr;
    }
  }
  return slot.get();
}

unsigned char* CDICOMImage::GetPixelFrame(unsigned long frame) {
  CGDicomFrame* f = GetDicomFrame(frame);
  // GetBuffer runs after GetDicomFrame has let go of m_csFrames, so work on one frame's buffer
  // does not hold up lookups of the others.
  return f ? f->GetBuffer() : nullptr;
}

void CDICOMImage::FreeDicomFrames() {
  std::lock_guard<std::mutex> lock(m_csFrames);
  m_frames.clear();
  // Without frame objects the image must leave frame-wise mode, or GetUnfilteredFrame would go on
  // looking in the emptied vector instead of the whole image.
  m_bFrameWise = false;
}

bool CDICOMImage::InterPixels(ibdcm::InterPixels& out) const { return ibdcm::GetInterPixels(m_pDicomImage, out); }

// For an image with one plane this is the first sample of frame 0. With several planes it is the
// toolkit's array of plane pointers, as GetUnfilteredFrame reads it, not samples. The memory stays
// the toolkit's.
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
  // Frame-wise images are served from the frame cache and need a matching ReleaseFrame; the
  // whole-image path below hands out pointers into the toolkit's memory.
  if (m_bFrameWise) return GetPixelFrame(static_cast<unsigned long>(frame));
  if (!m_pDicomImage || static_cast<unsigned long>(frame) >= m_pDicomImage->getFrameCount()) return nullptr;
  ibdcm::InterPixels px;
  if (!InterPixels(px)) return nullptr;
  // The 64-bit product keeps large multi-frame offsets from overflowing: frame 3 of a 512 x 512
  // image with 2-byte samples starts at 3 * 262144 * 2 = 1572864 bytes.
  const uint64_t plane = static_cast<uint64_t>(m_pDicomImage->getWidth()) * m_pDicomImage->getHeight();
  if (px.planes == 1) {
    // The offset uses the intermediate samples' own width.
    return const_cast<unsigned char*>(static_cast<const unsigned char*>(px.data)) +
           static_cast<uint64_t>(frame) * plane * px.bytesPerSample;
  }
  unsigned char* const* planes = static_cast<unsigned char* const*>(px.data);
  // Colour planes are stored separately, so the result is really an array of three plane pointers
  // cast to a byte pointer. The array is the member m_pColorFrame, so the next colour call
  // overwrites it.
  for (int c = 0; c < 3; ++c) m_pColorFrame[c] = planes[c] + static_cast<uint64_t>(frame) * plane * px.bytesPerSample;
  return reinterpret_cast<unsigned char*>(m_pColorFrame);
}

void CDICOMImage::ReleaseFrame(int frame) {
  // Whole-image frames were never locked, so releasing them does nothing and callers can release
  // without checking the mode.
  if (!m_bFrameWise || frame < 0) return;
  if (CGDicomFrame* f = GetDicomFrame(static_cast<unsigned long>(frame), false)) f->unlock();
}

int CDICOMImage::o_nGetNumberOfFrame() const {
  // New multi-frame objects are counted from the file, not from the rendered image. With neither a
  // file nor an image the answer is 1, not 0.
  if (IsNewMultiFrame()) return m_pFileFormat ? GetNumberOfFrameEx(m_pFileFormat) : 1;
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
  // The cine rate is read only if the recommended display rate cannot be. A rate is in frames per
  // second and the time in milliseconds, so 25 gives 40.
  if (ds->findAndGetSint32(DCM_RecommendedDisplayFrameRate, rate).bad()) ds->findAndGetSint32(DCM_CineRate, rate);
  if (rate != 0) time = 1000.0 / rate;
  if (time == 0) {
    DcmElement* pointer = nullptr;
    OFString text;
    // Without a usable rate, the frame increment pointer names the attribute that steps the
    // frames, and its tag text picks the case below.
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
        // The first entry of the vector is skipped because it belongs to the first frame, which
        // has no predecessor. The rest are averaged: 0, 40, 60 gives 100 / 2 = 50 ms.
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
      // Detector and energy window vectors carry no timing, so these frames get a fixed half
      // second each.
      time = 500;
    }
  }
  // When nothing gave a time, the previous m_dFrameTime is kept.
  if (time != 0) m_dFrameTime = time;
}

bool CDICOMImage::GetRaster(TI_Raster* raster, unsigned int frame) {
  if (!m_pDicomImage || !raster) return false;
  raster->width = static_cast<int32_t>(m_pDicomImage->getWidth());
  raster->height = static_cast<int32_t>(m_pDicomImage->getHeight());
  raster->bitsPerPixel = o_iGetDepth();
  raster->isSigned = IsSigned();
  raster->data = o_pucGetFrame(static_cast<int>(frame));
  // The raster only borrows the pixels. For a frame-wise image the caller still has to call
  // ReleaseFrame when done with them.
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
      // A plane without its own Overlay Data element (60xx,3000) has its bits inside the pixel
      // data.
      embedded = group != 0 && !ds->tagExists(DcmTagKey(static_cast<Uint16>(group), 0x3000));
    }
    if (embedded) {
      // Answers 1 although the pixels are kept; 0 is returned only when replacing the element
      // fails.
      if (!force) return 1;
      // The toolkit offers no release of the dataset's own planes: they are hidden, the
      // added ones removed. A copy's shared image reads nothing of the copy's file object,
      // which is all that is released here: that image is left as it is.
      if (!m_bFileBesideRendered) {
        m_pDicomImage->hideAllOverlays(0);
        m_pDicomImage->removeAllOverlays();
      }
    }
  }
  if (!m_pFileFormat || !m_pFileFormat->getDataset()) return 1;
  // The Pixel Data element stays in the dataset but becomes empty, which frees its old value.
  return m_pFileFormat->getDataset()->putAndInsertUint8Array(DCM_PixelData, nullptr, 0).good() ? 1 : 0;
}

// ---- frames: raster view and buffer-to-file loading -----------------------------------

TI_Raster CDICOMImage::GetZoomImage(int frame) {
  TI_Raster raster;
  raster.width = GetUnstrechedImageWidth();
  raster.height = GetUnstrechedImageHeight();
  raster.lineBytes = GetBytesPerLine();
  raster.bitsPerPixel = GetInternalBufferDepth();
  raster.isSigned = IsSigned();
  // Unlike GetRaster this does not report a missing frame: data may be null and must be checked.
  // The pixels are borrowed, under the same release rule.
  raster.data = o_pucGetFrame(frame);
  raster.ownsData = false;
  return raster;
}

bool CDICOMImage::WriteBufferAndLoadLoadImage() {
  // The lock spans both steps, so another load that takes it cannot come between writing the
  // temporary file and reading it back.
  std::lock_guard<std::recursive_mutex> lock(m_csLoad);
  if (!WriteBufferInTempFile()) return false;
  m_strLoadPath.clear();
  return o_bLoadDICOM(m_strTempFile.c_str(), true) == 1;
}
