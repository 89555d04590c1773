// Integer points: the plain structure Point and the point object GPoint with 32-bit
// integer arithmetic.
#pragma once

#include <cstdint>

namespace FWK {

struct Point {
  int32_t x;
  int32_t y;
};

class GPoint : public Point {
 public:
  GPoint() : Point{0, 0} {}
  GPoint(int x, int y) : Point{x, y} {}
  GPoint(const GPoint& other) = default;
  GPoint(const Point& other) : Point(other) {}  // NOLINT: a plain point converts
  GPoint& operator=(const GPoint& other) = default;
  GPoint& operator=(const Point& other) {
    x = other.x;
    y = other.y;
    return *this;
  }
  virtual ~GPoint();

  GPoint operator+(const Point& other) const;
  GPoint operator-(const Point& other) const;
  GPoint operator*(int k) const;
  bool operator==(const Point& other) const { return x == other.x && y == other.y; }
  bool operator!=(const Point& other) const { return !(*this == other); }
};

}  // namespace FWK
