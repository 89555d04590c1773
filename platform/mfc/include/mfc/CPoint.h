// CPoint and CSize: the MFC point and size, POINT and SIZE with their helpers.
#pragma once

#include <win32/types.h>

// Adds no fields to SIZE, so a CSize can be passed by value as a SIZE and loses nothing in the
// copy.
class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int cx, int cy) : SIZE{cx, cy} {}
  CSize(SIZE s) : SIZE(s) {}  // NOLINT: implicit, as in MFC
  bool operator==(SIZE o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(SIZE o) const { return !(*this == o); }
  CSize operator+(SIZE o) const { return CSize(cx + o.cx, cy + o.cy); }
  CSize operator-(SIZE o) const { return CSize(cx - o.cx, cy - o.cy); }
};

class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x, int y) : POINT{x, y} {}
  CPoint(POINT p) : POINT(p) {}  // NOLINT: implicit, as in MFC
  void Offset(int dx, int dy) {
    x += dx;
    y += dy;
  }
  void Offset(POINT p) { Offset(p.x, p.y); }
  bool operator==(POINT o) const { return x == o.x && y == o.y; }
  bool operator!=(POINT o) const { return !(*this == o); }
  CPoint operator+(POINT o) const { return CPoint(x + o.x, y + o.y); }
  // The difference of two points is again a CPoint, not a CSize: (5, 7) minus (2, 3) gives the
  // point (3, 4).
  CPoint operator-(POINT o) const { return CPoint(x - o.x, y - o.y); }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator-() const { return CPoint(-x, -y); }
  // Moves this point in place through Offset, while operator+ leaves it alone and returns a new
  // one.
  CPoint& operator+=(POINT o) {
    Offset(o.x, o.y);
    return *this;
  }
  CPoint& operator-=(POINT o) {
    // Subtracting (2, 3) from (5, 7) becomes Offset(-2, -3) and leaves (3, 4).
    Offset(-o.x, -o.y);
    return *this;
  }
};
