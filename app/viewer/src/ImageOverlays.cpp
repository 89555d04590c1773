/*
 * Turns the overlay planes of an image into one bitmap element. The first plane that is not
 * skipped is copied, later planes are combined into that copy, and the result goes into a new
 * GE_Bitmap added to the manager.
 */
#include "ImageOverlays.h"

#include <imagebank/CDICOMImage.h>
#include <rastercore/TI_Overlay.h>
#include <shapekit/GE_Bitmap.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include <memory>

namespace viewer {

GE_Bitmap* AddImageOverlayBitmap(CDICOMImage* image, GE_Manager& manager, const std::set<uint16_t>& skip) {
  if (image == nullptr || manager.GetContainer() == nullptr) return nullptr;
  // The planes are merged into a copy: the image keeps its own planes.
  std::unique_ptr<TI_Overlay> merged;
  for (TI_Overlay* plane : image->GetOverlays()) {
    if (plane == nullptr || skip.count(plane->GetGroup()) != 0) continue;
    if (!merged) {
      merged = std::make_unique<TI_Overlay>(*plane);
      continue;
    }
    const int* a = merged->GetDims();
    const int* b = plane->GetDims();
    // All three dimensions must agree: after a first plane of 512, 512, 1 a plane of 256, 256, 1
    // is passed over.
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) *merged |= *plane;
  }
  if (!merged) return nullptr;
  auto* bitmap = new GE_Bitmap(manager.GetContainer());
  bitmap->SetBitmap(*merged);
  // The cast turns -1 into the largest unsigned short, 65535 with 16 bits.
  bitmap->SetPresentationValue(static_cast<unsigned short>(-1));
  manager.AddElement(bitmap);
  return bitmap;
}

}  // namespace viewer
