// One frame of a DICOM image drawn through a window, rescale, inversion and up to two
// turns or flips into a 24-bit picture whose sizes are the image's rounded up to
// multiples of 4 (the picture's rows are what the movie writer takes as one frame).
#pragma once

#include <string>

class CDICOMImage;
class CGBitmap;

namespace namespaceVARNGestionMpeg::detail {

struct RenderFailure {
  int number;
  std::string text;
};

struct RenderSettings {
  int windowWidth = 1;
  int windowCenter = 0;
  double slope = 1.0;
  double intercept = 0.0;
  bool invert = false;          // the user's inversion, before MONOCHROME1 is accounted for
  bool followMonochrome1 = true;  // MONOCHROME1 images are inverted once more
  int transform1 = -1;
  int transform2 = -1;
};

// Throws RenderFailure (400 no image, 401 no DICOM image, 402 no frames, 403 no frame
// number for a multi-frame image, 404 frame out of range, 499 any other failure).
void RenderFrame(CDICOMImage* image, CGBitmap& picture, const RenderSettings& settings, int frame);

}  // namespace namespaceVARNGestionMpeg::detail
