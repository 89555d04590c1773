// Small geometry value types of DICOM images in patient space: 2D and 3D points, vectors,
// coloured segments and the plane of an image slice (parallel test, the line where another
// plane cuts this one in pixel coordinates, distance of a point).
#pragma once

#include <win32/types.h>

#include <cstdint>

class CG2DPoint {
 public:
  CG2DPoint() : x(0), y(0) {}
  CG2DPoint(double x_, double y_) : x(x_), y(y_) {}
  CG2DPoint(const POINT& p) : x(p.x), y(p.y) {}  // NOLINT: window points convert
  CG2DPoint(const CG2DPoint&) = default;
  CG2DPoint& operator=(const CG2DPoint&) = default;
  CG2DPoint& operator=(const POINT& p) {
    x = p.x;
    y = p.y;
    return *this;
  }
  virtual ~CG2DPoint() = default;
  CG2DPoint operator+(const CG2DPoint& o) const { return CG2DPoint(x + o.x, y + o.y); }
  CG2DPoint operator-(const CG2DPoint& o) const { return CG2DPoint(x - o.x, y - o.y); }
  double x, y;
};

class CGPoint {
 public:
  CGPoint() : x(0), y(0), z(0) {}
  CGPoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  CGPoint(const POINT& p) : x(p.x), y(p.y), z(0) {}  // NOLINT
  CGPoint(const CGPoint&) = default;
  CGPoint& operator=(const CGPoint&) = default;
  CGPoint& operator=(const POINT& p) {
    x = p.x;
    y = p.y;
    z = 0;
    return *this;
  }
  virtual ~CGPoint() = default;
  CGPoint operator+(const CGPoint& o) const { return CGPoint(x + o.x, y + o.y, z + o.z); }
  CGPoint operator-(const CGPoint& o) const { return CGPoint(x - o.x, y - o.y, z - o.z); }
  double x, y, z;
};

class CGVector {
 public:
  CGVector() : x(0), y(0), z(0) {}
  CGVector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  CGVector(const CGVector&) = default;
  CGVector& operator=(const CGVector&) = default;
  virtual ~CGVector() = default;
  double scalar(const CGVector& o) const { return x * o.x + y * o.y + z * o.z; }
  CGVector operator*(const CGVector& o) const {
    return CGVector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
  }
  CGVector operator+(const CGVector& o) const { return CGVector(x + o.x, y + o.y, z + o.z); }
  // Within about 10° (for unit vectors), either way round.
  bool IsParallel(const CGVector& o) const;
  bool IsPerpandicular(const CGVector& o) const;
  double x, y, z;
};

class CGSegment {
 public:
  CGSegment() { Reset(); }
  CGSegment(const CG2DPoint& start, const CG2DPoint& end) : m_start(start), m_end(end), m_color(0xFFFFFF) {}
  CGSegment(const CGSegment&) = default;
  CGSegment& operator=(const CGSegment&) = default;
  virtual ~CGSegment() = default;
  void Reset() {
    m_start = CG2DPoint();
    m_end = CG2DPoint();
    m_color = 0xFFFFFF;
  }
  void SetColor(uint32_t color) { m_color = color; }
  CG2DPoint m_start;
  CG2DPoint m_end;
  uint32_t m_color = 0xFFFFFF;
};

class CGSlicePlan {
 public:
  CGSlicePlan();
  CGSlicePlan(const CGPoint& position, const CGVector& rowDirection, const CGVector& columnDirection, double width,
              double height, double spacingX, double spacingY);
  CGSlicePlan(const double position[3], const double orientation[6], int width, int height, double spacingX,
              double spacingY);
  CGSlicePlan(const CGSlicePlan&) = default;
  // Copies the geometry and marks this plane initialised, whatever the other's state.
  CGSlicePlan& operator=(const CGSlicePlan& other);
  virtual ~CGSlicePlan() = default;

  void Init(const double position[3], const double orientation[6], int width, int height, double spacingX,
            double spacingY);
  bool IsInit() const { return m_bInit; }
  bool IsParallel(const CGSlicePlan* other) const;
  // The line where `other` cuts this plane, in this plane's pixel coordinates.
  bool CalculateIntersection(const CGSlicePlan* other, POINT& first, POINT& second) const;
  double DistanceFromPointInPlan(const CGPoint& p) const;
  double DistanceFromPointInPlanEx(const CGPoint& p) const;

  bool m_bInit;
  CGPoint m_position;
  double m_dDisplayWidth;
  double m_dDisplayHeight;
  double m_dDisplaySpacingX;
  double m_dDisplaySpacingY;
  double m_dSpacingX;
  double m_dSpacingY;
  double m_dWidth;
  double m_dHeight;
  CGVector m_rowDirection;
  CGVector m_columnDirection;
  CGVector m_normal;
};
