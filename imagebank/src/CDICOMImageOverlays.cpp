// Overlay planes of the image object: the rendered image's graphic planes as bit masks.
#include <imagebank/CDICOMImage.h>

#include <rastercore/TI_Overlay.h>
#include <win32/diagnostics.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <memory>

void CDICOMImage::FreeOverlays() {
  for (TI_Overlay* o : m_overlays) delete o;
  m_overlays.clear();
}

int CDICOMImage::o_bIsOverlayPresent(DicomImage* image) {
  return (image && (image->getOverlayCount(0) > 0 || image->getOverlayCount(1) > 0)) ? 1 : 0;
}

void CDICOMImage::LoadOverlays() {
  std::lock_guard<std::recursive_mutex> lock(m_csLoad);
  FreeOverlays();
  if (!m_pDicomImage || !o_bIsOverlayPresent(m_pDicomImage)) return;
  KxDiagnosticAt(KxLevel::Trace, " OVERLAYS PRESENT \n");
  const int columns = static_cast<int>(m_pDicomImage->getWidth()), rows = static_cast<int>(m_pDicomImage->getHeight());
  for (unsigned int group = 0; group < 2; ++group) {
    const unsigned int count = std::min(m_pDicomImage->getOverlayCount(group), 15u);
    // Each pass looks only in its own group, so a plane is never converted twice.
    for (unsigned int plane = 0; plane < count; ++plane) {
      if (m_pDicomImage->getOverlayMode(plane, group) != EMO_Graphic) continue;
      // The plane as packed bits in a buffer of our own (the toolkit's shared overlay
      // bitmap is released by it with the wrong form of delete).
      Uint8* packed = nullptr;
      unsigned int width = 0, height = 0;
      unsigned long frames = 0;
      const unsigned long length = m_pDicomImage->create6xxx3000OverlayData(packed, plane, width, height, frames, group);
      std::unique_ptr<Uint8[]> owned(packed);
      if (!packed || length == 0 || static_cast<uint64_t>(width) * height > static_cast<uint64_t>(length) * 8) continue;
      const unsigned int groupNumber = group == 0 ? m_pDicomImage->getOverlayGroupNumber(plane) : 0;
      // Overlay Origin: row and column of the plane's first pixel, counted from 1.
      Sint16 originRow = 1, originColumn = 1;
      DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
      if (ds && groupNumber) {
        ds->findAndGetSint16(DcmTagKey(static_cast<Uint16>(groupNumber), 0x0050), originRow, 0);
        ds->findAndGetSint16(DcmTagKey(static_cast<Uint16>(groupNumber), 0x0050), originColumn, 1);
      }
      const int top = originRow - 1, left = originColumn - 1;
      auto* overlay = new TI_Overlay(columns, rows, static_cast<uint16_t>(groupNumber));
      overlay->Clear();
      // Only the part of the plane that lies on the image is kept.
      for (unsigned int y = 0; y < height; ++y) {
        const int iy = top + static_cast<int>(y);
        if (iy < 0 || iy >= rows) continue;
        for (unsigned int x = 0; x < width; ++x) {
          const int ix = left + static_cast<int>(x);
          const uint64_t bit = static_cast<uint64_t>(y) * width + x;
          if (ix >= 0 && ix < columns && ((packed[bit >> 3] >> (bit & 7)) & 1)) overlay->SetBitOn(ix, iy, 0);
        }
      }
      m_overlays.push_back(overlay);
    }
  }
}
