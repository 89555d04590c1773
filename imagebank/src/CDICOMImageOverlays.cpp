// Overlay planes of the image object: the rendered image's graphic planes as bit masks.
#include <imagebank/CDICOMImage.h>

#include <rastercore/TI_Overlay.h>
#include <win32/diagnostics.h>

#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>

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
  KxDiagnostic(" OVERLAYS PRESENT \n");
  const int columns = static_cast<int>(m_pDicomImage->getWidth()), rows = static_cast<int>(m_pDicomImage->getHeight());
  for (unsigned int group = 0; group < 2; ++group) {
    const unsigned int count = std::min(m_pDicomImage->getOverlayCount(group), 15u);
    // Each pass looks only in its own group, so a plane is never converted twice.
    for (unsigned int plane = 0; plane < count; ++plane) {
      unsigned int left = 0, top = 0, width = 0, height = 0;
      EM_Overlay mode = EMO_Default;
      const auto* bits = static_cast<const Uint8*>(
          m_pDicomImage->getOverlayData(plane, left, top, width, height, mode, 0, 8, 255, 0, group));
      if (!bits || mode != EMO_Graphic) continue;
      auto* overlay = new TI_Overlay(columns, rows, group == 0 ? m_pDicomImage->getOverlayGroupNumber(plane) : 0);
      overlay->Clear();
      // Only the part of the plane that lies on the image is kept.
      for (unsigned int y = 0; y < height; ++y) {
        const int iy = static_cast<int>(top) + static_cast<int>(y);
        if (iy < 0 || iy >= rows) continue;
        const Uint8* row = bits + static_cast<size_t>(y) * width;
        for (unsigned int x = 0; x < width; ++x) {
          const int ix = static_cast<int>(left) + static_cast<int>(x);
          if (row[x] && ix >= 0 && ix < columns) overlay->SetBitOn(ix, iy, 0);
        }
      }
      m_overlays.push_back(overlay);
    }
  }
}
