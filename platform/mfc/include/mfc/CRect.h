// CRect: the MFC rectangle, a RECT with its helpers. Right and bottom are exclusive.
#pragma once

#include <win32/types.h>

#include <algorithm>

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}  // NOLINT: implicit, as in MFC

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // No area (width or height not positive).
  BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
  // All four coordinates zero.
  BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  // The smallest rectangle holding both; an empty one takes no part. FALSE when the
  // result is empty.
  BOOL UnionRect(const RECT* a, const RECT* b) {
    const CRect ra(*a), rb(*b);
    if (ra.IsRectEmpty()) *this = rb;
    else if (rb.IsRectEmpty()) *this = ra;
    else SetRect(std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
                 std::max(ra.bottom, rb.bottom));
    if (IsRectEmpty()) { SetRectEmpty(); return FALSE; }
    return TRUE;
  }
  BOOL EqualRect(const RECT* r) const {
    return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
  }
  bool operator==(const RECT& r) const { return EqualRect(&r) != 0; }
  bool operator!=(const RECT& r) const { return !EqualRect(&r); }
  operator LPRECT() { return this; }             // NOLINT
  operator LPCRECT() const { return this; }      // NOLINT
};
