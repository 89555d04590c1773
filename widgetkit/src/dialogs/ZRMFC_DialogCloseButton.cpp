/*
 * Paints an owner-drawn button from two stored images: the background is filled first, then the
 * image that suits the button's width is alpha-blended over it. Image ids and background colour
 * are kept between paints, and a button whose image can't be used still shows its plain
 * background.
 */
#include "ZRMFC_DialogCloseButton.h"

#include <rastercore/TI_Raster.h>

#include <cstring>

ZRMFC_DialogCloseButton::ZRMFC_DialogCloseButton() : m_bk(0) {}
ZRMFC_DialogCloseButton::~ZRMFC_DialogCloseButton() = default;

void ZRMFC_DialogCloseButton::SetImages(int smallId, int bigId) {
  m_images.SetIDRcNorm(ZRMFC_IMAGE_SMALL, smallId);
  m_images.SetIDRcNorm(ZRMFC_IMAGE_BIG, bigId);
}

void ZRMFC_DialogCloseButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  const RECT r = dis->rcItem;
  dc->FillSolidRect(&r, m_bk);
  const int side = r.right - r.left;
  // The choice goes by width alone: 43 pixels takes the big image, 42 the small one.
  TI_Raster* image = m_images.o_GetRasterNorm(side >= 43 ? ZRMFC_IMAGE_BIG : ZRMFC_IMAGE_SMALL);
  if (!image || image->bitsPerPixel != 32 || !image->data) return;
  // The image, premultiplied, in a top-down DIB section, then blended over the background.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image->width;
  info.bmiHeader.biHeight = -image->height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) return;
  for (int y = 0; y < image->height; ++y) {
    const auto* src = static_cast<const unsigned char*>(image->data) + static_cast<size_t>(y) * image->GetLineBytes();
    auto* dst = static_cast<unsigned char*>(bits) + static_cast<size_t>(y) * image->width * 4;
    for (int x = 0; x < image->width; ++x) {
      const unsigned a = src[4 * x + 3];
      // AC_SRC_ALPHA needs colours already multiplied by alpha: 200 at alpha 128 is stored as 200
      // * 128 / 255 = 100.
      for (int c = 0; c < 3; ++c) dst[4 * x + c] = static_cast<unsigned char>(src[4 * x + c] * a / 255);
      dst[4 * x + 3] = static_cast<unsigned char>(a);
    }
  }
  CDC mem;
  mem.CreateCompatibleDC(dc);
  HGDIOBJ old = mem.SelectObject(dib);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  dc->AlphaBlend(r.left, r.top, side, r.bottom - r.top, &mem, 0, 0, image->width, image->height, blend);
  // GDI can't delete a bitmap that is still selected into a DC, so the old one goes back first.
  mem.SelectObject(old);
  DeleteObject(dib);
}
