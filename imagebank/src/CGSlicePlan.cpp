// Slice plane geometry: squaring of display pixels, plane intersections in pixel space.
#include <imagebank/CGSlicePlan.h>

#include <cmath>

// For unit vectors this is the cosine of the angle, so directions within about 10 degrees count as
// parallel, opposite ones included.
bool CGVector::IsParallel(const CGVector& o) const { return std::fabs(scalar(o)) > 0.9848; }
// Accepts about 3 degrees either side of a right angle, again for unit vectors.
bool CGVector::IsPerpandicular(const CGVector& o) const { return std::fabs(scalar(o)) < 0.05; }

CGSlicePlan::CGSlicePlan()
    : m_bInit(false), m_dDisplayWidth(0), m_dDisplayHeight(0), m_dDisplaySpacingX(0), m_dDisplaySpacingY(0),
      m_dSpacingX(0), m_dSpacingY(0), m_dWidth(0), m_dHeight(0) {}

CGSlicePlan::CGSlicePlan(const CGPoint& position, const CGVector& rowDirection, const CGVector& columnDirection,
                         double width, double height, double spacingX, double spacingY)
    : m_bInit(true), m_position(position), m_dDisplayWidth(width), m_dDisplayHeight(height),
      m_dDisplaySpacingX(spacingX), m_dDisplaySpacingY(spacingY), m_dSpacingX(spacingX), m_dSpacingY(spacingY),
      m_dWidth(width), m_dHeight(height), m_rowDirection(rowDirection), m_columnDirection(columnDirection),
      m_normal(rowDirection * columnDirection) {}

CGSlicePlan::CGSlicePlan(const double position[3], const double orientation[6], int width, int height,
                         double spacingX, double spacingY)
    : CGSlicePlan() {
  Init(position, orientation, width, height, spacingX, spacingY);
}

CGSlicePlan& CGSlicePlan::operator=(const CGSlicePlan& o) {
  m_position = o.m_position;
  m_dDisplayWidth = o.m_dDisplayWidth;
  m_dDisplayHeight = o.m_dDisplayHeight;
  m_dDisplaySpacingX = o.m_dDisplaySpacingX;
  m_dDisplaySpacingY = o.m_dDisplaySpacingY;
  m_dSpacingX = o.m_dSpacingX;
  m_dSpacingY = o.m_dSpacingY;
  m_dWidth = o.m_dWidth;
  m_dHeight = o.m_dHeight;
  m_rowDirection = o.m_rowDirection;
  m_columnDirection = o.m_columnDirection;
  m_normal = o.m_normal;
  m_bInit = true;
  return *this;
}

void CGSlicePlan::Init(const double position[3], const double orientation[6], int width, int height, double spacingX,
                       double spacingY) {
  m_dWidth = m_dDisplayWidth = width;
  m_dHeight = m_dDisplayHeight = height;
  m_dSpacingX = m_dDisplaySpacingX = spacingX;
  m_dSpacingY = m_dDisplaySpacingY = spacingY;
  // Gives the displayed image square pixels by changing its width only. Width 512 with spacings
  // 0.5 and 1.0 becomes 256 columns of spacing 1.0, so the physical width stays 256. The original
  // width and spacings are kept for CalculateIntersection.
  if (spacingX != spacingY && spacingY != 0) {
    m_dDisplayWidth = width * spacingX / spacingY;
    m_dDisplaySpacingX = spacingY;
  }
  m_position = CGPoint(position[0], position[1], position[2]);
  // The first three values are the row direction, the last three the column direction.
  m_rowDirection = CGVector(orientation[0], orientation[1], orientation[2]);
  m_columnDirection = CGVector(orientation[3], orientation[4], orientation[5]);
  m_normal = m_rowDirection * m_columnDirection;
  m_bInit = true;
}

bool CGSlicePlan::IsParallel(const CGSlicePlan* other) const {
  if (!other || !m_bInit || !other->m_bInit) return false;
  return m_normal.IsParallel(other->m_normal);
}

// Writes the offset of pixel (x, y) from the other plane as k + d · x + g · y and returns the two
// points where this line of zeros meets the image border. Coordinates are in original pixels, not
// display pixels. On false the output points are left untouched.
bool CGSlicePlan::CalculateIntersection(const CGSlicePlan* other, POINT& first, POINT& second) const {
  if (!other || m_normal.IsParallel(other->m_normal)) return false;
  const CGVector& n = other->m_normal;
  const double a = m_rowDirection.scalar(n), b = m_columnDirection.scalar(n);
  // Change of that offset per pixel step along a row and down a column.
  const double d = a * m_dSpacingX, g = b * m_dSpacingY;
  const CGPoint diff = m_position - other->m_position;
  const double k = n.x * diff.x + n.y * diff.y + n.z * diff.z;
  const double W = m_dWidth, H = m_dHeight;
  double x1, y1, x2, y2;
  if (std::fabs(a) < 0.005 && std::fabs(b) < 0.005) return false;
  // Hardly any change along the row, so the line is taken as horizontal across the full width. Its
  // y is not tested against the height and may lie outside the image; the vertical case below does
  // likewise with x.
  if (std::fabs(a) < 0.005) {
    const double y = 0.5 - k / g;
    x1 = 0, y1 = y, x2 = W, y2 = y;
  } else if (std::fabs(b) < 0.005) {
    const double x = 0.5 - k / d;
    x1 = x, y1 = 0, x2 = x, y2 = H;
  } else {
    // Crossings with the left, right, top and bottom edges. For k = −100, d = g = 1 and a 512
    // square they are 100, −412, 100 and −412, so the line runs from (0, 100) to (100, 0).
    const double yL = -k / g, yR = -(k + d * W) / g, xT = -k / d, xB = -(k + g * H) / d;
    const bool left = yL >= 0 && yL <= H, right = yR >= 0 && yR <= H;
    const bool top = xT >= 0 && xT <= W, bottom = xB >= 0 && xB <= W;
    // Two edges hit are needed for a segment. A line through a corner hits more than two, and the
    // order of these tests then decides which pair is used.
    if (top) {
      if (right) {
        x1 = xT, y1 = 0, x2 = W, y2 = yR;
      } else if (!bottom) {
        if (!left) return false;
        x1 = 0, y1 = yL, x2 = xT, y2 = 0;
      } else {
        x1 = xT, y1 = 0, x2 = xB, y2 = H;
      }
    } else if (!right) {
      if (!(left && bottom)) return false;
      x1 = 0, y1 = yL, x2 = xB, y2 = H;
    } else if (!bottom) {
      if (!left) return false;
      x1 = 0, y1 = yL, x2 = W, y2 = yR;
    } else {
      x1 = xB, y1 = H, x2 = W, y2 = yR;
    }
  }
  // Adding a half before the truncating cast rounds non-negative coordinates to the nearest pixel.
  first.x = static_cast<LONG>(x1 + 0.5);
  first.y = static_cast<LONG>(y1 + 0.5);
  second.x = static_cast<LONG>(x2 + 0.5);
  second.y = static_cast<LONG>(y2 + 0.5);
  return true;
}

double CGSlicePlan::DistanceFromPointInPlan(const CGPoint& p) const {
  const CGPoint d = p - m_position;
  const double num = std::fabs(m_normal.x * d.x + m_normal.y * d.y + m_normal.z * d.z);
  // Dividing by the length of the normal keeps the distance right even if the directions are not
  // of unit length.
  return num / std::sqrt(m_normal.scalar(m_normal));
}

double CGSlicePlan::DistanceFromPointInPlanEx(const CGPoint& p) const {
  const CGPoint d = m_position - p;
  // No division here, so the result equals the function above only for a normal of length 1; the
  // reversed difference does not matter under the absolute value.
  return std::fabs(m_normal.x * d.x + m_normal.y * d.y + m_normal.z * d.z);
}
