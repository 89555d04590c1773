// Integer rectangle of image and screen areas. Width or height <= 0 counts as empty
// for the union; Rectify makes a negative extent positive.
#pragma once

#include <cstdint>

class TI_Rect {
public:
  int32_t x, y, width, height;

  TI_Rect() : x(0), y(0), width(0), height(0) {}
  TI_Rect(int32_t ax, int32_t ay, int32_t aw, int32_t ah) : x(ax), y(ay), width(aw), height(ah) {}
  TI_Rect(const TI_Rect&) = default;
  TI_Rect& operator=(const TI_Rect&) = default;

  void Rectify();
  // Left and top edges inside, right and bottom edges outside.
  bool PointInRect(int px, int py) const;
  void Offset(int dx, int dy);
  void Transpose();
  void FlipX(int W);
  void FlipY(int H);
  TI_Rect& operator*=(float s);
  TI_Rect& operator&=(const TI_Rect& b);
  // Bounding rectangle of both; an empty operand does not take part.
  TI_Rect& operator|=(const TI_Rect& b);
  bool operator==(const TI_Rect& b) const;
  bool operator!=(const TI_Rect& b) const;
  // The larger of the horizontal and vertical gaps: 0 when touching, negative when
  // overlapping.
  int Distance(const TI_Rect& b) const;
  void Debug() const;
};

// Union by value, by the rules of TI_Rect::operator|=.
TI_Rect operator|(const TI_Rect& a, const TI_Rect& b);
