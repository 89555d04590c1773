// The overlay planes stored in an image file, shown as one bitmap element: shared by the
// image's default presentation and by the presentation states shown on it.
#pragma once

#include <cstdint>
#include <set>

class CDICOMImage;
class GE_Bitmap;
class GE_Manager;

namespace viewer {

// Merges the image's loaded overlay planes (those of the groups in `skip` left out; planes
// of another size than the first are not merged) into one bitmap element added to the
// manager, drawn with presentation value -1 (the overlay colour). Null, adding nothing,
// when the image has no plane left to show.
GE_Bitmap* AddImageOverlayBitmap(CDICOMImage* image, GE_Manager& manager, const std::set<uint16_t>& skip = {});

}  // namespace viewer
