// Contours drawn into bit masks, masks read back as runs, and the centroid of the
// region a contour encloses.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_List.h>

namespace {

// Draws the segment a -> b into slice 0 from the pixel centre of a, one pixel per step
// along the larger difference; pixels outside the volume are skipped.
void DrawSegment(TI_BitVol* volume, int ax, int ay, int bx, int by, int ox, int oy) {
  const int dx = bx - ax, dy = by - ay;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  float x = static_cast<float>(ax - ox) + 0.5f, y = static_cast<float>(ay - oy) + 0.5f;
  const float sx = steps > 0 ? static_cast<float>(dx) / static_cast<float>(steps) : 0.0f;
  const float sy = steps > 0 ? static_cast<float>(dy) / static_cast<float>(steps) : 0.0f;
  for (int j = 0; j <= steps; ++j) {
    // Rounded down to the pixel: a point left of or above the volume is not drawn on its
    // first column or row.
    volume->SafeSetBitOn(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), 0);
    x += sx;
    y += sy;
  }
}

}  // namespace

void TI_List::DrawOnBV(TI_BitVol* volume, int ox, int oy, int closed) const {
  const int n = VertexCount();
  if (n + closed < 2 || n == 0) return;
  for (int k = 0; k + 1 < n; ++k) DrawSegment(volume, X(k), Y(k), X(k + 1), Y(k + 1), ox, oy);
  if (closed == 1) DrawSegment(volume, X(n - 1), Y(n - 1), X(0), Y(0), ox, oy);
}

void TI_List::GetBVSegments(TI_BitVol* volume) {
  Reset();
  const int width = volume->GetX(), height = volume->GetY();
  if (volume->GetZ() < 1) return;
  const int words = volume->GetLineWords();
  for (int y = 0; y < height; ++y) {
    const unsigned int* line = volume->GetLineAddress(y, 0);
    int runStart = -1;
    for (int w = 0; w < words; ++w) {
      unsigned int bits = line[w];
      const int base = 32 * w;
      if (base + 32 > width) bits &= (1u << (width - base)) - 1u;  // padding past the width
      if (bits == 0u || bits == ~0u) {
        // A word of one value is taken whole.
        if (bits == 0u && runStart >= 0) {
          EndAdd(static_cast<short>(runStart));
          EndAdd(static_cast<short>(y));
          EndAdd(static_cast<short>(base - runStart));
          runStart = -1;
        } else if (bits != 0u && runStart < 0) {
          runStart = base;
        }
        continue;
      }
      for (int b = 0; b < 32 && base + b < width; ++b) {
        const bool on = (bits >> b) & 1u;
        if (on && runStart < 0) {
          runStart = base + b;
        } else if (!on && runStart >= 0) {
          EndAdd(static_cast<short>(runStart));
          EndAdd(static_cast<short>(y));
          EndAdd(static_cast<short>(base + b - runStart));
          runStart = -1;
        }
      }
    }
    if (runStart >= 0) {
      EndAdd(static_cast<short>(runStart));
      EndAdd(static_cast<short>(y));
      EndAdd(static_cast<short>(width - runStart));
    }
  }
}

TI_2Vec TI_List::CenterOfMass() const {
  const int n = VertexCount();
  if (n == 0) return TI_2Vec(0.0f, 0.0f);
  int xmin, xmax, ymin, ymax;
  GetBounds(0, 2, &xmin, &xmax);
  GetBounds(1, 2, &ymin, &ymax);
  const int ox = xmin - 1, oy = ymin - 1;
  TI_BitVol mask(xmax - xmin + 3, ymax - ymin + 3, 1);
  DrawOnBV(&mask, ox, oy, 1);
  // Fill the outside from the margin, invert to keep the interior, and put the outline
  // back: the region is the interior with its outline.
  mask.Fill2D(0, 0, 0);
  mask.Negate();
  DrawOnBV(&mask, ox, oy, 1);
  const TI_3Vec c = mask.CenterOfMass();
  return TI_2Vec(c.x + static_cast<float>(ox), c.y + static_cast<float>(oy));
}
