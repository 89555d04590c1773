// Graphic overlay planes of the rendered image converted into bit masks.
#include <imagebank/CDICOMImage.h>

#include <rastercore/TI_Overlay.h>
#include <win32/diagnostics.h>

#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <memory>

void CDICOMImage::OwnedOverlays::Clear() {
  for (TI_Overlay* overlay : items) delete overlay;
  items.clear();
}

int CDICOMImage::o_bIsOverlayPresent(DicomImage* image) {
  if (!image) return 0;
  return image->getOverlayCount(0) > 0 || image->getOverlayCount(1) > 0 ? 1 : 0;
}

void CDICOMImage::LoadOverlays() {
  m_overlays.Clear();
  DicomImage* image = m_pDicomImage;
  if (!image || !o_bIsOverlayPresent(image)) return;
  KxDiagnostic(" OVERLAYS PRESENT \n");
  const int columns = static_cast<int>(image->getWidth());
  const int rows = static_cast<int>(image->getHeight());
  // Each group's pass looks only at its own planes, so no plane is converted twice.
  for (unsigned int group = 0; group < 2; ++group) {
    const unsigned int count = std::min(image->getOverlayCount(group), 15u);
    for (unsigned int plane = 0; plane < count; ++plane) {
      unsigned int left = 0, top = 0, width = 0, height = 0;
      EM_Overlay mode = EMO_Default;
      const auto* bits = static_cast<const unsigned char*>(
          image->getOverlayData(plane, left, top, width, height, mode, 0, 8, 255, 0, group));
      if (!bits || mode != EMO_Graphic) continue;
      auto overlay = std::make_unique<TI_Overlay>(columns, rows,
                                                  static_cast<uint16_t>(image->getOverlayGroupNumber(plane, group)));
      overlay->Clear();
      // Planes whose origin or size reach past the image are clipped to it.
      for (unsigned int y = 0; y < height; ++y) {
        const long row = static_cast<long>(static_cast<int>(top)) + y;  // origins may lie before the image
        if (row < 0 || row >= rows) continue;
        const unsigned char* line = bits + static_cast<size_t>(y) * width;
        for (unsigned int x = 0; x < width; ++x) {
          const long column = static_cast<long>(static_cast<int>(left)) + x;
          if (line[x] != 0 && column >= 0 && column < columns) {
            overlay->SetBitOn(static_cast<int>(column), static_cast<int>(row), 0);
          }
        }
      }
      m_overlays.items.push_back(overlay.release());
    }
  }
}
