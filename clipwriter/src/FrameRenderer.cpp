/*
 * Checks the image and the frame number, fills a zoom buffer with the frame's pixels, turns or
 * flips that buffer and paints it through a lookup table into the caller's bitmap. RenderFrame
 * drives the work: FrameLock holds the frame only while the buffer is being filled, then Apply
 * runs once for each of the two transforms. What goes wrong while drawing reaches the caller as
 * RenderFailure 499.
 */
#include "FrameRenderer.h"

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CGZoomBuffer.h>

#include <exception>

namespace namespaceVARNGestionMpeg::detail {

namespace {

// Gives the frame back however the rendering ends.
struct FrameLock {
  CDICOMImage* image;
  int frame;
  unsigned char* pixels;
  FrameLock(CDICOMImage* i, int f) : image(i), frame(f), pixels(i->o_pucGetFrame(f)) {}
  ~FrameLock() {
    // Null pixels mean that no frame was obtained, so there is none to give back.
    if (pixels) image->ReleaseFrame(frame);
  }
  // A copy would release the same frame a second time.
  FrameLock(const FrameLock&) = delete;
  FrameLock& operator=(const FrameLock&) = delete;
};

void Apply(CGZoomBuffer& buffer, int transform) {
  // A code outside 0 to 3, such as the default -1, leaves the buffer as it is.
  switch (transform) {
    case 0: buffer.RotateLeft(); break;
    case 1: buffer.RotateRight(); break;
    case 2: buffer.FlipVertical(); break;
    case 3: buffer.FlipHorizontal(); break;
    default: break;
  }
}

}  // namespace

void RenderFrame(CDICOMImage* image, CGBitmap& picture, const RenderSettings& settings, int frame) {
  if (!image) throw RenderFailure{400, "pCVARNImage NULL"};
  if (!image->o_pGetDicomImage()) throw RenderFailure{401, "pCVARNImage->pDicomImage NULL"};
  const int frames = image->o_nGetNumberOfFrame();
  if (frames <= 0) throw RenderFailure{402, "pCVARNImage n a aucune frame"};
  if (frames > 1) {
    if (frame < 0)
      throw RenderFailure{403, "dans le cas d'une image dynamique il faut specifier le numero de l'image souhaite"};
    if (frame >= frames)
      throw RenderFailure{404, "le numero de la frame souhaite est superieur ou egal au nombre de frames total"};
  } else {
    // A single-frame image accepts any number, even a negative one, and draws its one frame.
    frame = 0;
  }
  try {
    // Two inversions cancel out: a user inversion on a MONOCHROME1 image gives true != true, hence
    // no inversion.
    const bool inverted = settings.invert != (settings.followMonochrome1 && image->IsMonochrome1());
    const bool isSigned = image->IsSigned();
    const bool monochrome = image->o_bIsMonochrome() != 0;
    const int bits = monochrome ? image->o_iGetDepth() : 24;
    const int columns = image->GetUnstrechedImageWidth(), rows = image->GetUnstrechedImageHeight();
    if (columns <= 0 || rows <= 0) throw std::exception();
    // Adding 3 and clearing the two low bits rounds up: 510 becomes 512, and 512 stays.
    const int width = (columns + 3) & ~3, height = (rows + 3) & ~3;
    CGZoomBuffer buffer;
    if (!buffer.Set(width, height, bits, isSigned, false, false, nullptr, false)) throw std::exception();
    {
      FrameLock lock(image, frame);
      if (!lock.pixels) throw std::exception();
      if (!buffer.Fill(columns, rows, lock.pixels, RECT{0, 0, columns, rows})) throw std::exception();
    }
    Apply(buffer, settings.transform1);
    Apply(buffer, settings.transform2);
    CGLUT lut;
    lut.Set(settings.windowWidth, settings.windowCenter, bits, inverted, isSigned, settings.slope, settings.intercept);
    if (!picture.SetSize(width, height, 24, false, 0, 0)) throw std::exception();
    picture.FillBitmap(&buffer, POINT{0, 0}, &lut, nullptr, true);
  } catch (const RenderFailure&) {
    throw;
  } catch (...) {
    throw RenderFailure{499, "Erreur inconnue o_AppliqueTransformationsAffichage"};
  }
}

}  // namespace namespaceVARNGestionMpeg::detail
