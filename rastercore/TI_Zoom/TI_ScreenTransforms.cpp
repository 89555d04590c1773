/*
 * Builds the affine mappings between output pixels and image pixels and derives zoom, pan and
 * orientation from them. TI_Screen2ImageTrans is the centre: it turns a TI_ZoomParams into an
 * output-to-image matrix, and the pan solver, the corner fit and the border clearing all call it,
 * so they share its conventions. Pan is a fraction of the image size, with 0 putting the image
 * centre at the output centre. Matrices act on row vectors, so in A * B the left factor is applied
 * first.
 */
#include <rastercore/TI_ScreenTransforms.h>

#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_Vec.h>
#include <rastercore/TI_ZoomParams.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace {

void Map2D(const TI_Mat& m, float x, float y, float* ox, float* oy) {
  *ox = x * m.m0 + y * m.m4 + m.m12;
  *oy = x * m.m1 + y * m.m5 + m.m13;
}

float Fit(const TI_Raster* I, const TI_Raster* O) {
  return std::min(static_cast<float>(O->width) / static_cast<float>(I->width),
                  static_cast<float>(O->height) / static_cast<float>(I->height));
}

// Scale f on x and y, translation that puts the output centre on the panned image point.
TI_Mat ZoomPanMatrix(const TI_Raster* I, const TI_Raster* O, float f, float panX, float panY) {
  TI_Mat m(f, f, 1.0f);
  // Solves centre * f + m12 = width * (0.5 + panX). With a 200 wide image, a 300 wide output, f =
  // 1 and no pan this gives -50, so output x 150 reads image x 100.
  m.m12 = (static_cast<float>(I->width) * (1.0f + 2.0f * panX) - static_cast<float>(O->width) * f) * 0.5f;
  m.m13 = (static_cast<float>(I->height) * (1.0f + 2.0f * panY) - static_cast<float>(O->height) * f) * 0.5f;
  return m;
}

}  // namespace

TI_Mat TI_Screen2ImageTrans(const TI_Raster* I, const TI_Raster* O, const TI_ZoomParams* p) {
  const float wi = static_cast<float>(I->width), hi = static_cast<float>(I->height);
  const float wo = static_cast<float>(O->width), ho = static_cast<float>(O->height);
  const bool rot = p->IsRotated();
  float s;
  // s is output pixels per image pixel. The fit here ignores rotation; with keepVisibleArea the
  // output width must span the given fraction of the image side that lies along it, which is the
  // height after a quarter turn.
  if (!p->keepVisibleArea)
    s = Fit(I, O) * p->GetZoomFactor();
  else
    s = rot ? wo / (hi * p->visibleHeightFraction) : wo / (wi * p->visibleWidthFraction);
  const float f = 1.0f / s;
  TI_Mat M = ZoomPanMatrix(I, O, f, p->GetPanX(), p->GetPanY());

  const bool vf = p->GetVerticalFlip(), hf = p->GetHorizontalFlip();
  if (vf || hf) {
    // A vertical flip mirrors the output's x axis. The quarter turn below is applied to output
    // points before F and moves x onto y, so the two flips swap axes to stay tied to the screen.
    const bool a = rot ? hf : vf;
    const bool b = rot ? vf : hf;
    TI_Mat F;
    if (a) {
      F.m0 = -1.0f;
      F.m12 = wo;
    }
    if (b) {
      F.m5 = -1.0f;
      F.m13 = ho;
    }
    M = F * M;
  }
  if (rot) {
    float c1x, c1y, c2x, c2y;
    // R turns about the origin, not the output centre. The image point under the centre is noted
    // before and after, and the difference removed, so rotation leaves the panned point in place.
    Map2D(M, wo * 0.5f, ho * 0.5f, &c1x, &c1y);
    TI_Mat R;  // (x, y) -> (y, -x)
    R.m0 = 0.0f;
    R.m1 = -1.0f;
    R.m4 = 1.0f;
    R.m5 = 0.0f;
    M = R * M;
    Map2D(M, wo * 0.5f, ho * 0.5f, &c2x, &c2y);
    M.m12 -= c2x - c1x;
    M.m13 -= c2y - c1y;
  }
  return M;
}

TI_Mat TI_Image2ScreenTrans(TI_Raster* I, TI_Raster* O, TI_ZoomParams* p) {
  return TI_Screen2ImageTrans(I, O, p).Inv();
}

// Rotation only swaps the sides used for the fit. The returned matrix holds scale and pan, without
// the quarter turn or the flips.
TI_Mat TI_Screen2ImageSimpleZoomTrans(TI_Raster* I, TI_Raster* O, TI_GeometricTransformations* g) {
  float wa = static_cast<float>(I->width), ha = static_cast<float>(I->height);
  if (g->IsRotated()) std::swap(wa, ha);
  const float fit = std::min(static_cast<float>(O->width) / wa, static_cast<float>(O->height) / ha);
  const float f = 1.0f / (fit * g->GetZoomFactor());
  return ZoomPanMatrix(I, O, f, g->GetPanX(), g->GetPanY());
}

// Ratio of the turned image's fit to the upright fit, which is what TI_Screen2ImageTrans uses. A
// 200 x 100 image in a 200 x 100 output gives 0.5 / 1 = 0.5.
float TI_RotatedImageZoomCorrection(const TI_Raster* I, const TI_Raster* O) {
  const float wi = static_cast<float>(I->width), hi = static_cast<float>(I->height);
  const float wo = static_cast<float>(O->width), ho = static_cast<float>(O->height);
  return std::min(wo / hi, ho / wi) / std::min(wo / wi, ho / hi);
}

// Only the translation of m is read, so p must already hold the matching zoom and orientation. If
// pan 0 gives -50, pan 1 gives 150 and m has -30, the pan is 20 / 200 = 0.1.
void TI_CalcPanFromTrans(const TI_Raster* I, const TI_Raster* O, TI_ZoomParams* p, TI_Mat m) {
  // The translation is linear in the pan: two probes give it.
  p->SetPan(0.0f, 0.0f);
  const TI_Mat A = TI_Screen2ImageTrans(I, O, p);
  p->SetPan(1.0f, 1.0f);
  const TI_Mat B = TI_Screen2ImageTrans(I, O, p);
  p->SetPan((m.m12 - A.m12) / (B.m12 - A.m12), (m.m13 - A.m13) / (B.m13 - A.m13));
}

// Pans so that the point lies at the output centre: x = 150 in a 200 wide image gives 0.25. The
// pan is set before the range test, so a false result does not mean it was left alone.
bool TI_CalcPanFromImageCoord(TI_GeometricTransformations* g, const TI_Raster* I, const TI_3Vec* point) {
  const float wi = static_cast<float>(I->width), hi = static_cast<float>(I->height);
  g->SetPan((point->x - 0.5f * wi) / wi, (point->y - 0.5f * hi) / hi);
  const float px = g->GetPanX(), py = g->GetPanY();
  return std::max(px, py) < 1.0f && std::min(px, py) > -1.0f;
}

void TI_FitCornersToScreen(TI_ZoomParams* p, const TI_Raster* I, const TI_Raster* O, const TI_3Vec* corners,
                           TI_PanContraint c) {
  const float wi = static_cast<float>(I->width), hi = static_cast<float>(I->height);
  const float wo = static_cast<float>(O->width), ho = static_cast<float>(O->height);
  TI_GeometricTransformations kept;
  kept.CopyOrientation(*p);
  p->ResetOrientation();

  float ax = corners[0].x, ay = corners[0].y, bx = corners[1].x, by = corners[1].y;
  if (kept.IsRotated() || kept.GetVerticalFlip() || kept.GetHorizontalFlip()) {
    // Undo the orientation about the rectangle's middle.
    const float mx = (ax + bx) * 0.5f, my = (ay + by) * 0.5f;
    TI_Mat T = TI_TransMat(-mx, -my, 0.0f);
    // The quarter turn swaps the rectangle's sides: (10, 20)-(50, 40) becomes (20, 10)-(40, 50).
    // Thus dx below is the side that will lie along the output width.
    if (kept.IsRotated()) T = T * TI_RotMat(static_cast<float>(std::numbers::pi / 2), 2);
    if (kept.GetVerticalFlip()) T = T * TI_Mat(-1.0f, 1.0f, 1.0f);
    if (kept.GetHorizontalFlip()) T = T * TI_Mat(1.0f, -1.0f, 1.0f);
    T = T * TI_TransMat(mx, my, 0.0f);
    float nx, ny;
    Map2D(T, ax, ay, &nx, &ny);
    ax = nx;
    ay = ny;
    Map2D(T, bx, by, &nx, &ny);
    bx = nx;
    by = ny;
  }
  float lx = std::min(ax, bx), ly = std::min(ay, by), ux = std::max(ax, bx), uy = std::max(ay, by);
  lx = std::max(lx, 0.0f);
  ly = std::max(ly, 0.0f);
  ux = std::min(ux, wi);
  uy = std::min(uy, hi);
  const float dx = ux - lx, dy = uy - ly;
  const float midx = (lx + ux) * 0.5f, midy = (ly + uy) * 0.5f;
  const float k = std::min(wo / dx, ho / dy);

  // Image-to-output mapping p -> k p + t; an image larger than the output leaves no empty
  // band on one side while the other side is cut.
  float tx = wo * 0.5f - k * midx, ty = ho * 0.5f - k * midy;
  auto settle = [k](float& t, float size, float outSize) {
    const float e0 = t, e1 = k * size + t;
    // With k * size = 400, outSize = 200 and t = 60, the image would span 60 to 460, so t becomes
    // 0. If both edges are inside or both outside, t stays.
    if (e0 > 0.0f && e1 > outSize)
      t -= e0;
    else if (e0 < 0.0f && e1 < outSize)
      t += outSize - e1;
  };
  settle(tx, wi, wo);
  settle(ty, hi, ho);
  {
    const float e0 = tx, e1 = k * wi + tx;
    if (c == TI_PAN_KEEP_LEFT && e0 > 0.0f) tx -= e0;
    if (c == TI_PAN_KEEP_RIGHT && e1 < wo) tx += wo - e1;
  }

  TI_ZoomParams fit;
  const TI_Mat A = TI_Screen2ImageTrans(I, O, &fit);
  // A.m0 is image pixels per output pixel under default parameters, so the product is k relative
  // to that default scale.
  p->SetZoomFactor(std::fabs(A.m0) * k);

  TI_Mat inv(1.0f / k, 1.0f / k, 1.0f);
  inv.m12 = -tx / k;
  inv.m13 = -ty / k;
  // Needs the new zoom and the reset orientation, since inv is unflipped and unrotated. The kept
  // orientation can return afterwards because flips and rotation preserve the image point at the
  // output centre.
  TI_CalcPanFromTrans(I, O, p, inv);
  p->CopyOrientation(kept);
}

// Expects an image-to-output matrix. For a quarter turn the inverse has its off-diagonal signs
// exchanged, so an output-to-image matrix would give wrong flips.
void TI_GetFlipsAndRot(TI_Mat m, bool* vertical, bool* horizontal, bool* rotated) {
  const bool rot = std::fabs(m.m1) > std::fabs(m.m0);
  *rotated = rot;
  if (rot) {
    *vertical = m.m4 > 0.0f;
    *horizontal = m.m1 < 0.0f;
  } else {
    *vertical = m.m0 < 0.0f;
    *horizontal = m.m5 < 0.0f;
  }
}

void TI_CalcScreenImageRect(TI_Raster* I, TI_Raster* O, TI_Mat m, TI_Rect* r) {
  float ax, ay, bx, by;
  Map2D(m, 0.0f, 0.0f, &ax, &ay);
  // Two opposite corners suffice because the mappings built here only scale, mirror and turn by
  // quarters.
  Map2D(m, static_cast<float>(I->width), static_cast<float>(I->height), &bx, &by);
  const float minx = std::min(ax, bx), miny = std::min(ay, by);
  const float maxx = std::max(ax, bx), maxy = std::max(ay, by);
  if (!std::isfinite(minx) || !std::isfinite(miny) || !std::isfinite(maxx) || !std::isfinite(maxy)) {
    *r = TI_Rect(0, 0, 0, 0);
    return;
  }
  // Positions far outside the output are truncated from a clamped value, so that they
  // stay within the integer range.
  auto trunc = [](float v) { return static_cast<int>(std::clamp(v + 0.5f, -1073741824.0f, 1073741824.0f)); };
  r->x = std::max(0, trunc(minx));
  r->y = std::max(0, trunc(miny));
  // Zero or negative when the image lies outside the output; ClearBands treats that as empty and
  // clears every line.
  r->width = std::min(trunc(maxx), O->width) - r->x;
  r->height = std::min(trunc(maxy), O->height) - r->y;
}

namespace {

// Clears the bands of one byte plane laid out bottom-up with the given stride; writes stop
// at limit bytes when the size of the storage is known.
void ClearBands(uint8_t* base, [[maybe_unused]] int wo, int ho, int B, size_t stride, const TI_Rect& r, uint8_t value,
                size_t limit) {
  auto fill = [&](size_t from, size_t to) {
    // With 5 lines of 10 bytes the stride is 12 and the limit 50, so the last line's fill stops at
    // 50 instead of 60.
    if (to > limit) to = limit;
    if (from < to) std::memset(base + from, value, to - from);
  };
  const bool empty = r.width <= 0 || r.height <= 0;
  for (int y = 0; y < ho; ++y) {
    // Row 0 of the rectangle is the top, which is stored last.
    const size_t line = static_cast<size_t>(ho - 1 - y) * stride;
    if (empty || y < r.y || y >= r.y + r.height) {
      fill(line, line + stride);
    } else {
      fill(line, line + static_cast<size_t>(r.x) * B);
      fill(line + static_cast<size_t>(r.x + r.width) * B, line + stride);
    }
  }
}

}  // namespace

void TI_ZoomClearBorder(TI_Raster* I, TI_Raster* O, TI_ZoomParams* p) {
  TI_Rect r;
  TI_CalcScreenImageRect(I, O, TI_Screen2ImageTrans(I, O, p).Inv(), &r);
  const int B = (O->bitsPerPixel + 7) / 8;
  // memset repeats one byte, so a multi-byte pixel can only be cleared to 0; other backgrounds
  // leave the border untouched.
  if (!(O->bgValue == 0 || B == 1)) return;
  const uint8_t value = static_cast<uint8_t>(O->bgValue & 0xFF);
  if (O->bitsPerPixel == 24 && !O->interleaved) {
    // A planar output is cleared plane by plane.
    for (int k = 0; k < 3; ++k) {
      TI_Raster plane = O->GetPlane(k);
      const size_t L = static_cast<size_t>(plane.lineBytes ? plane.lineBytes : plane.width);
      const size_t stride = (L + 3) & ~size_t(3);
      ClearBands(static_cast<uint8_t*>(plane.data), O->width, O->height, 1, stride, r, value,
                 O->ownsData ? L * O->height : SIZE_MAX);
    }
    return;
  }
  const size_t L = static_cast<size_t>(O->lineBytes ? O->lineBytes : B * O->width);
  const size_t stride = (L + 3) & ~size_t(3);
  // Storage this raster allocated itself has a known size, which the rounded lines must
  // not overrun.
  ClearBands(static_cast<uint8_t*>(O->data), O->width, O->height, B, stride, r, value,
             O->ownsData ? L * O->height : SIZE_MAX);
}
