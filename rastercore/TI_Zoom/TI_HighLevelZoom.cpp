/*
 * Renders a window of an image into an output raster, with an optional quarter turn and flips.
 * TI_HighLevelZoom turns pan, zoom or stored visible fractions into an origin and extent in source
 * pixels, lets a kernel chosen by depth and interpolation draw the image upright, then transposes
 * and mirrors the pixels and p->imageRect by the same steps. Only a rotated view needs a temporary
 * raster; otherwise the kernel draws straight into the output and the flips work in place. 1-bit
 * images take a separate path through mask volumes and a matrix.
 */
#include <rastercore/TI_HighLevelZoom.h>

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_ScreenTransforms.h>
#include "TI_ZoomKernels.h"
#include <rastercore/TI_ZoomParams.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Rounds up to whole bytes, so 12-bit samples take 2 and 24-bit pixels 3.
int BytesPerPixel(const TI_Raster* r) { return (r->bitsPerPixel + 7) / 8; }

template <class T>
void TransposeT(const T* s, T* d, int sw, int sh) {
  // dst is sh wide and sw high; tiles keep both sides in the cache.
  constexpr int kTile = 32;
  for (int y0 = 0; y0 < sh; y0 += kTile)
    for (int x0 = 0; x0 < sw; x0 += kTile) {
      // The last tiles are cut at the image edge: with sw = 100 the fourth tile column covers x =
      // 96 to 99.
      const int y1 = std::min(sh, y0 + kTile), x1 = std::min(sw, x0 + kTile);
      for (int x = x0; x < x1; ++x) {
        T* out = d + static_cast<size_t>(x) * sh;
        for (int y = y0; y < y1; ++y) out[y] = s[static_cast<size_t>(y) * sw + x];
      }
    }
}

// O(x, y) = T(y, x) for 1-, 2- and 4-byte pixels; lines without padding.
void Transpose(const void* src, void* dst, int sw, int sh, int B) {
  // Sizes other than 1, 2 and 4 leave dst untouched. src and dst must not overlap, since lines are
  // written before all of src has been read.
  switch (B) {
    case 1: TransposeT(static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), sw, sh); break;
    case 2: TransposeT(static_cast<const uint16_t*>(src), static_cast<uint16_t*>(dst), sw, sh); break;
    case 4: TransposeT(static_cast<const uint32_t*>(src), static_cast<uint32_t*>(dst), sw, sh); break;
    default: break;
  }
}

template <class T>
void ReverseLines(T* p, int w, int h) {
  for (int y = 0; y < h; ++y) std::reverse(p + static_cast<size_t>(y) * w, p + static_cast<size_t>(y + 1) * w);
}

// The element type has to match B, because whole pixels change places while the bytes inside each
// keep their order.
void ReverseLines(void* p, int w, int h, int B) {
  switch (B) {
    case 1: ReverseLines(static_cast<uint8_t*>(p), w, h); break;
    case 2: ReverseLines(static_cast<uint16_t*>(p), w, h); break;
    case 4: ReverseLines(static_cast<uint32_t*>(p), w, h); break;
    default: break;
  }
}

void SwapLines(void* p, int w, int h, int B) {
  const size_t line = static_cast<size_t>(B) * w;
  std::vector<uint8_t> tmp(line);
  uint8_t* base = static_cast<uint8_t*>(p);
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = base + y * line;
    uint8_t* b = base + static_cast<size_t>(h - 1 - y) * line;
    std::memcpy(tmp.data(), a, line);
    std::memcpy(a, b, line);
    std::memcpy(b, tmp.data(), line);
  }
}

// Brings the upright rendering T into O's orientation (one plane or a whole raster).
void Orient(const TI_Raster& T, TI_Raster& O, int B, bool rot, bool vflip, bool hflip) {
  // The transpose comes first because the reversals work on O's own size. A turn is a transpose
  // plus a reversal of each line: abc over def becomes ad, be, cf and then da, eb, fc. vflip
  // reverses the lines too, so together with rot the two cancel out. Without rot the kernel has
  // already drawn into O and nothing is copied.
  if (rot) Transpose(T.data, O.data, T.width, T.height, B);
  if (vflip != rot) ReverseLines(O.data, O.width, O.height, B);
  if (hflip) SwapLines(O.data, O.width, O.height, B);
}

// Zoom factor and pan are finite numbers (and the visible fractions, when they are used);
// a view stretched onto the output uses none of them.
bool FiniteView(TI_ZoomParams* p) {
  if (p->GetStretchToOutput()) return true;
  return std::isfinite(p->GetZoomFactor()) && std::isfinite(p->GetPanX()) && std::isfinite(p->GetPanY()) &&
         (!p->keepVisibleArea || (std::isfinite(p->visibleWidthFraction) && std::isfinite(p->visibleHeightFraction)));
}

// 1-bit images: the output mask, placed in image space by the output-to-image matrix (its
// lines taken bottom-up), receives the image mask resampled into it. The output raster's
// words are the output mask's, so the result lands in the output.
void OneBitZoom(TI_Raster* I, TI_Raster* O, TI_ZoomParams* p) {
  TI_Mat F(1.0f, -1.0f, 1.0f);
  F.m13 = static_cast<float>(O->height);
  const TI_Mat M = F * TI_Screen2ImageTrans(I, O, p);
  TI_RealBitVol in(I);
  TI_RealBitVol out(O);
  out.Clear();
  // A view with non-finite zoom or pan places the image nowhere: the output stays clear.
  if (!FiniteView(p)) return;
  // Finite view parameters do not guarantee a finite matrix, so its elements are checked before
  // they reach the box.
  for (int k = 0; k < 16; ++k)
    if (!std::isfinite(M.m[k])) return;
  out.GetBox()->Transform(M);
  out |= in;
}

}  // namespace

void TI_HighLevelZoom(TI_Raster* I, TI_Raster* O, TI_ZoomParams* p, int interpolation) {
  if (I->bitsPerPixel == 1) {
    OneBitZoom(I, O, p);
    return;
  }
  const bool rot = p->IsRotated();
  TI_Raster turned;
  TI_Raster* T = O;
  // The kernels receive no rotation, so a rotated view is drawn into a raster with O's sides
  // swapped, which Orient then transposes into O.
  if (rot) {
    turned.bitsPerPixel = O->bitsPerPixel;
    turned.isSigned = O->isSigned;
    turned.interleaved = O->interleaved;
    turned.bgValue = O->bgValue;
    turned.width = O->height;
    turned.height = O->width;
    turned.lineBytes = 0;
    turned.Allocate();
    T = &turned;
  }
  const float wi = static_cast<float>(I->width), hi = static_cast<float>(I->height);
  const float wt = static_cast<float>(T->width), ht = static_cast<float>(T->height);
  float origin[2], extent[2];
  if (p->GetStretchToOutput()) {
    origin[0] = origin[1] = 0.0f;
    extent[0] = wi;
    extent[1] = hi;
  } else if (p->keepVisibleArea) {
    // The stored part is widened along one axis to the output's aspect, never cropped. A whole 400
    // x 300 image on a 400 x 200 output has a = 2, so ex grows from 400 to 600 and, without pan,
    // origin[0] is 200 - 300 = -100.
    float ex = wi * p->visibleWidthFraction, ey = hi * p->visibleHeightFraction;
    const float a = wt / ht;
    if (ex < ey * a)
      ex = ey * a;
    else
      ey = ex / a;
    origin[0] = wi * 0.5f * (1.0f + 2.0f * p->GetPanX()) - ex / 2.0f;
    origin[1] = hi * 0.5f * (1.0f + 2.0f * p->GetPanY()) - ey / 2.0f;
    extent[0] = ex;
    extent[1] = ey;
  } else {
    const float wa = rot ? hi : wi, ha = rot ? wi : hi;
    const float s = std::min(wt / wa, ht / ha);
    // f is the number of source pixels per output pixel. Unrotated, 400 x 300 on 800 x 800 at zoom
    // 1 gives s = 2 and f = 0.5, so the extent is 400 x 400 and origin[1] is -50, which centres
    // the image.
    const float f = 1.0f / (s * p->GetZoomFactor());
    origin[0] = (wi * (1.0f + 2.0f * p->GetPanX()) - wt * f) * 0.5f;
    origin[1] = (hi * (1.0f + 2.0f * p->GetPanY()) - ht * f) * 0.5f;
    extent[0] = wt * f;
    extent[1] = ht * f;
    // Kept in p so that a later call with keepVisibleArea can start from the same visible part.
    p->visibleWidthFraction = extent[0] / wi;
    p->visibleHeightFraction = extent[1] / hi;
  }

  TI_Rect& rect = p->imageRect;
  // A zoom factor of 0 makes f infinite and ends here, as does a window that only touches the
  // image's edge.
  if (!FiniteView(p) || !std::isfinite(origin[0]) || !std::isfinite(origin[1]) || !std::isfinite(extent[0]) ||
      !std::isfinite(extent[1]) || origin[0] + extent[0] <= 0.0f || origin[0] >= wi || origin[1] + extent[1] <= 0.0f || origin[1] >= hi) {
    rect = TI_Rect(0, 0, 0, 0);
  } else if (I->bitsPerPixel == 32) {
    TI_RGBAZoom(I, T, origin, extent, &rect);
  } else if (I->bitsPerPixel == 24) {
    // For 24-bit rasters data is handed on as a table of plane pointers, not as pixels.
    int ss[2] = {I->width, I->height}, ts[2] = {T->width, T->height};
    TI_RGBZoom(static_cast<unsigned char**>(I->data), static_cast<unsigned char**>(T->data), ss, ts, I->lineBytes,
               origin, extent, &rect);
  } else if (interpolation == TI_ZOOM_BICUBIC) {
    TI_CubZoom(I, T, origin, extent, &rect);
  } else if (interpolation == TI_ZOOM_BILINEAR) {
    TI_LinZoom(I, T, origin, extent, &rect);
  } else if (interpolation == TI_ZOOM_NEAREST) {
    TI_NNZoom(I, T, origin, extent, &rect);
  } else {
    // An unknown interpolation renders nothing: no image pixel reached the output.
    rect = TI_Rect(0, 0, 0, 0);
  }

  const bool vflip = p->GetVerticalFlip(), hflip = p->GetHorizontalFlip();
  if (rect.width > 0 && rect.height > 0) {
    // These steps must mirror Orient's in order and condition, or the rectangle would no longer
    // match the pixels. The flips use O's size because the rectangle is already transposed by
    // then.
    if (rot) rect.Transpose();
    if (vflip != rot) rect.FlipX(O->width);
    if (hflip) rect.FlipY(O->height);
  }

  // Planar colour is oriented one plane at a time with one byte per sample.
  if (O->bitsPerPixel == 24 && !O->interleaved) {
    for (int k = 0; k < 3; ++k) {
      const TI_Raster tp = T->GetPlane(k);
      TI_Raster op = O->GetPlane(k);
      Orient(tp, op, 1, rot, vflip, hflip);
    }
  } else {
    Orient(*T, *O, BytesPerPixel(O), rot, vflip, hflip);
  }
}

// dst must already have src's sides swapped, and neither may have line padding. Other pixel sizes
// leave dst unchanged.
void TransposeImage(TI_Raster* src, TI_Raster* dst) {
  const int B = BytesPerPixel(src);
  if (B == 1 || B == 2) Transpose(src->data, dst->data, src->width, src->height, B);
}

void VFlipImage(TI_Raster* r) {
  if (r->bitsPerPixel == 24 && !r->interleaved) {
    for (int k = 0; k < 3; ++k) {
      TI_Raster plane = r->GetPlane(k);
      SwapLines(plane.data, plane.width, plane.height, 1);
    }
    return;
  }
  SwapLines(r->data, r->width, r->height, BytesPerPixel(r));
}

void HFlipImage(TI_Raster* r) { ReverseLines(r->data, r->width, r->height, BytesPerPixel(r)); }
