// Circle finding by edge search along the seed's row and column, and the breast
// rectangle of a mammogram mask.
#include <rastercore/TI_CircleFinding.h>

#include <cmath>
#include <memory>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Raster.h>

namespace {

// Strongest rising edge at or after the seed (hi) and strongest falling edge at or before
// it (lo) along a line of n samples read by v(i); edges not found stay 0.
template <typename Sample>
void FindEdges(int n, int seed, Sample v, int* lo, int* hi) {
  *lo = *hi = 0;
  if (n < 5) return;
  int bestRise = 0, bestFall = 0;
  for (int i = 2; i <= n - 3; ++i) {
    const int d = v(i + 2) - v(i - 2);
    if (i >= seed && d > 0 && d > bestRise) {
      bestRise = d;
      *hi = i;
    }
    if (i <= seed && -d > 0 && -d > bestFall) {
      bestFall = -d;
      *lo = i;
    }
  }
}

}  // namespace

void TI_FindCircle(TI_Raster* raster, TI_3Vec seed, TI_3Vec* centre, float* radius) {
  const int W = raster->width, H = raster->height;
  const unsigned char* px = static_cast<const unsigned char*>(raster->data);
  const int x0 = static_cast<int>(seed.x), y0 = static_cast<int>(seed.y);
  int xl = 0, xr = 0, yt = 0, yb = 0;
  // A seed outside the image has no row or column to scan: its edges stay 0.
  if (y0 >= 0 && y0 < H)
    FindEdges(W, x0, [&](int i) { return static_cast<int>(px[static_cast<size_t>(y0) * W + i]); }, &xl, &xr);
  if (x0 >= 0 && x0 < W)
    FindEdges(H, y0, [&](int i) { return static_cast<int>(px[static_cast<size_t>(i) * W + x0]); }, &yt, &yb);
  const int cx = (xl + xr) / 2, cy = (yt + yb) / 2;
  auto sq = [&](int x, int y) { return static_cast<float>((x - cx) * (x - cx) + (y - cy) * (y - cy)); };
  const float mean = (sq(xr, y0) + sq(xl, y0) + sq(x0, yb) + sq(x0, yt)) / 4.0f;
  *centre = TI_3Vec(static_cast<float>(cx), static_cast<float>(cy), 0.0f, 0.0f);
  *radius = std::sqrt(mean);
}

TI_Rect TI_BoundingRectMammo(TI_BitVol* mask) {
  const int W = mask->GetX(), H = mask->GetY();
  const TI_Rect full(0, 0, W, H);
  std::unique_ptr<TI_BitVol> L(mask->GetLargestCC2D(0));
  const unsigned area = L->CountBits();
  const int n = static_cast<int>(0.03 * std::sqrt(static_cast<double>(area) / 3.14));
  TI_BitVol a(*mask), b(*mask);
  TI_BitVol* src = &a;
  TI_BitVol* dst = &b;
  for (int i = 0; i < n; ++i) {
    dst->ErodeXY(src);
    std::swap(src, dst);
  }
  std::unique_ptr<TI_BitVol> L2(src->GetLargestCC2D(0));
  TI_Rect R;
  L2->CalcBoundingRect(&R);
  // Seed of the breast region: the first pixel of the eroded component, else of the
  // uneroded one; an empty mask has no region and no holes.
  TI_BVSeqIterator first(L2->CountBits() ? L2.get() : L.get());
  if (first.x >= 0) {
    mask->CC2D(first.x, first.y, 0);
    if (H > 0) {
      mask->SetLineOff(0, 0, 0, W - 1);
      mask->SetLineOff(0, H - 1, 0, W - 1);
    }
    mask->Fill2D(0, 0, 0);
    mask->Negate();
  } else {
    mask->Clear();
  }
  const int widen = static_cast<int>(1.5 * n);
  TI_Rect grown(R.x - widen, R.y - widen, R.width + 2 * widen, R.height + 2 * widen);
  TI_Rect result = full;
  result &= grown;
  if (result.width <= 0 || result.height <= 0) result = full;
  R.Debug();
  grown.Debug();
  result.Debug();
  return result;
}
