/*
 * Works on integer rectangles held as a corner plus a size, with the right and bottom edges just
 * outside the area. Union checks for emptiness first, while intersection and scaling work on the
 * edges and derive the size last. A size of zero or less means empty.
 */
#include <rastercore/TI_Rect.h>

#include <algorithm>
#include <cstdio>
#include <win32/cnumbers.h>

namespace {
bool Empty(const TI_Rect& r) { return r.width <= 0 || r.height <= 0; }
}  // namespace

void TI_Rect::Rectify() {
  // The corner has to move before the sign flips: x = 10, width = -4 becomes x = 6, width = 4.
  if (width < 0) {
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
}

bool TI_Rect::PointInRect(int px, int py) const { return x <= px && px < x + width && y <= py && py < y + height; }

void TI_Rect::Offset(int dx, int dy) {
  x += dx;
  y += dy;
}

void TI_Rect::Transpose() {
  std::swap(x, y);
  std::swap(width, height);
}

void TI_Rect::FlipX(int W) { x = W - x - width; }

void TI_Rect::FlipY(int H) { y = H - y - height; }

TI_Rect& TI_Rect::operator*=(float s) {
  // Each product in single precision, the 0.1 added in double precision.
  auto scale = [s](int32_t v) { return static_cast<int32_t>(static_cast<double>(static_cast<float>(v) * s) + 0.1); };
  // Edges are scaled, not sizes, so neighbours still meet: x = 3, width = 3 at 0.5 gives edges 1
  // and 3, width 2.
  int32_t nx = scale(x), ny = scale(y);
  width = scale(x + width) - nx;
  height = scale(y + height) - ny;
  x = nx;
  y = ny;
  return *this;
}

TI_Rect& TI_Rect::operator&=(const TI_Rect& b) {
  int32_t nx = std::max(x, b.x), ny = std::max(y, b.y);
  // Rectangles that don't meet leave a zero or negative size, which Empty recognises; Rectify
  // would turn a negative one into a real area.
  width = std::min(x + width, b.x + b.width) - nx;
  height = std::min(y + height, b.y + b.height) - ny;
  x = nx;
  y = ny;
  return *this;
}

TI_Rect& TI_Rect::operator|=(const TI_Rect& b) {
  if (Empty(b)) return *this;
  if (Empty(*this)) return *this = b;
  int32_t nx = std::min(x, b.x), ny = std::min(y, b.y);
  width = std::max(x + width, b.x + b.width) - nx;
  height = std::max(y + height, b.y + b.height) - ny;
  x = nx;
  y = ny;
  return *this;
}

TI_Rect operator|(const TI_Rect& a, const TI_Rect& b) {
  TI_Rect r(a);
  r |= b;
  return r;
}

bool TI_Rect::operator==(const TI_Rect& b) const {
  return x == b.x && y == b.y && width == b.width && height == b.height;
}

bool TI_Rect::operator!=(const TI_Rect& b) const { return !(*this == b); }

int TI_Rect::Distance(const TI_Rect& b) const {
  // The gap along each axis, negative where the spans overlap; the larger of the two is returned.
  int dx = b.x < x ? x - (b.x + b.width) : b.x - (x + width);
  int dy = b.y < y ? y - (b.y + b.height) : b.y - (y + height);
  return std::max(dx, dy);
}

void TI_Rect::Debug() const { KxPrintfC("TI_Rect: (x,y)=(%d,%d),  (w x h)=(%d x %d)\n", x, y, width, height); }
