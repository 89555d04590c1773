// Small contours for the tests of the contour list and the curves built on it.
#pragma once

#include <cmath>
#include <initializer_list>
#include <vector>

#include <rastercore/TI_List.h>

// A list of the given shorts.
inline TI_List MakeList(std::initializer_list<int> values) {
  TI_List l;
  for (int v : values) l.EndAdd(static_cast<short>(v));
  return l;
}

// The used shorts of a list.
inline std::vector<int> ListValues(const TI_List& l) { return std::vector<int>(l.GetFirst(), l.GetLast()); }

// The pixels that an arc of radius r around (cx, cy) passes through, from angle a0 to a1
// (radians, y downwards), each pixel once, as a user's trace would give them.
inline TI_List TracedArc(double cx, double cy, double r, double a0, double a1) {
  TI_List l;
  int px = -99999, py = -99999;
  for (int k = 0; k <= 4000; ++k) {
    const double a = a0 + (a1 - a0) * k / 4000.0;
    const int x = static_cast<int>(std::floor(cx + r * std::cos(a)));
    const int y = static_cast<int>(std::floor(cy + r * std::sin(a)));
    if (x != px || y != py) {
      l.EndAdd(static_cast<short>(x));
      l.EndAdd(static_cast<short>(y));
      px = x;
      py = y;
    }
  }
  return l;
}
