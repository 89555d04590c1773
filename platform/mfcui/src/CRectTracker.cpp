#include <mfcui/CRectTracker.h>

#include <algorithm>
#include <cstdlib>

CRectTracker::CRectTracker() = default;

CRectTracker::CRectTracker(LPCRECT lpSrcRect, UINT nStyle) : m_rect(*lpSrcRect), m_nStyle(static_cast<int>(nStyle)) {}

int CRectTracker::GetHandleSize(LPCRECT lpRect) const {
  const CRect r(lpRect ? *lpRect : m_rect);
  int size = m_nHandleSize;
  if (!(m_nStyle & resizeOutside)) {
    // Handles inside a small rectangle shrink so that they do not overlap.
    const int sizeMax = std::min(std::abs(r.Width()), std::abs(r.Height()));
    if (size * 2 > sizeMax) size = sizeMax / 2;
  }
  return size;
}

UINT CRectTracker::GetHandleMask() const {
  UINT mask = 0x0F;  // corners
  const int size = m_nHandleSize * 3;
  if (std::abs(m_rect.Width()) - size > 4) mask |= 0x50;   // top and bottom middles
  if (std::abs(m_rect.Height()) - size > 4) mask |= 0xA0;  // left and right middles
  return mask;
}

void CRectTracker::GetTrueRect(LPRECT lpTrueRect) const {
  CRect rect(m_rect);
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  if (m_nStyle & (resizeOutside | hatchedBorder)) {
    const int n = GetHandleSize() - 1;
    rect.left -= n;
    rect.top -= n;
    rect.right += n;
    rect.bottom += n;
  }
  *lpTrueRect = rect;
}

void CRectTracker::GetHandleRect(int nHandle, CRect* pHandleRect) const {
  CRect rect(m_rect);
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  const int size = GetHandleSize();
  if (m_nStyle & resizeOutside) {
    rect.left -= size - 1;
    rect.top -= size - 1;
    rect.right += size - 1;
    rect.bottom += size - 1;
  }
  const int xMid = (rect.left + rect.right - size) / 2;
  const int yMid = (rect.top + rect.bottom - size) / 2;
  int x = rect.left, y = rect.top;
  switch (nHandle) {
    case hitTopLeft: x = rect.left; y = rect.top; break;
    case hitTopRight: x = rect.right - size; y = rect.top; break;
    case hitBottomRight: x = rect.right - size; y = rect.bottom - size; break;
    case hitBottomLeft: x = rect.left; y = rect.bottom - size; break;
    case hitTop: x = xMid; y = rect.top; break;
    case hitRight: x = rect.right - size; y = yMid; break;
    case hitBottom: x = xMid; y = rect.bottom - size; break;
    case hitLeft: x = rect.left; y = yMid; break;
    default: break;
  }
  pHandleRect->SetRect(x, y, x + size, y + size);
}

void CRectTracker::Draw(CDC* pDC) const {
  const int saved = pDC->SaveDC();
  pDC->SetViewportOrg(0, 0);
  pDC->SetWindowOrg(0, 0);
  CRect rect(m_rect);
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  if (m_nStyle & (dottedLine | solidLine)) {
    CPen pen;
    pen.CreatePen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 0, RGB(0, 0, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    pDC->SetROP2(R2_COPYPEN);
    CRect outline(rect);
    outline.right += 1;
    outline.bottom += 1;
    pDC->Rectangle(&outline);
    pDC->SelectObject(oldPen);
    if (oldBrush) pDC->SelectObject(oldBrush);
  }
  if (m_nStyle & (resizeInside | resizeOutside)) {
    const UINT mask = GetHandleMask();
    for (int i = 0; i < 8; ++i) {
      if (mask & (1u << i)) {
        CRect handle;
        GetHandleRect(i, &handle);
        pDC->FillSolidRect(&handle, RGB(0, 0, 0));
      }
    }
  }
  pDC->RestoreDC(saved);
}

int CRectTracker::HitTestHandles(CPoint point) const {
  CRect rect;
  GetTrueRect(&rect);
  if (!rect.PtInRect(point)) return hitNothing;
  if (m_nStyle & (resizeInside | resizeOutside)) {
    const UINT mask = GetHandleMask();
    for (int i = 0; i < 8; ++i) {
      if (mask & (1u << i)) {
        CRect handle;
        GetHandleRect(i, &handle);
        if (handle.PtInRect(point)) return i;
      }
    }
  }
  if (m_nStyle & hatchedBorder) {
    // Only the border moves the rectangle, not its inside.
    CRect inside(m_rect);
    const int size = GetHandleSize();
    if (inside.left > inside.right) std::swap(inside.left, inside.right);
    if (inside.top > inside.bottom) std::swap(inside.top, inside.bottom);
    inside.left += size - 1;
    inside.top += size - 1;
    inside.right -= size - 1;
    inside.bottom -= size - 1;
    if (inside.PtInRect(point)) return hitNothing;
  }
  return hitMiddle;
}

int CRectTracker::NormalizeHit(int nHandle) const {
  if (nHandle == hitMiddle || nHandle == hitNothing) return nHandle;
  // A flipped rectangle swaps its handles.
  static const int swapX[8] = {hitTopRight, hitTopLeft, hitBottomLeft, hitBottomRight, hitTop, hitLeft, hitBottom, hitRight};
  static const int swapY[8] = {hitBottomLeft, hitBottomRight, hitTopRight, hitTopLeft, hitBottom, hitRight, hitTop, hitLeft};
  if (m_rect.Width() < 0) nHandle = swapX[nHandle];
  if (m_rect.Height() < 0) nHandle = swapY[nHandle];
  return nHandle;
}

int CRectTracker::HitTest(CPoint point) const {
  CRect rect(m_rect);
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  int hit = HitTestHandles(point);
  return hit;
}

BOOL CRectTracker::SetCursor(CWnd* pWnd, UINT nHitTest) const {
  if (nHitTest != HTCLIENT) return FALSE;
  POINT pt;
  ::GetCursorPos(&pt);
  pWnd->ScreenToClient(&pt);
  const int hit = NormalizeHit(HitTestHandles(CPoint(pt)));
  if (hit < 0) return FALSE;
  static LPCSTR const cursors[9] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENS,
                                    IDC_SIZEWE,   IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZEALL};
  ::SetCursor(::LoadCursorA(nullptr, cursors[hit]));
  return TRUE;
}

void CRectTracker::GetModifyPointers(int nHandle, int** ppx, int** ppy, int* px, int* py) {
  *ppx = nullptr;
  *ppy = nullptr;
  switch (nHandle) {
    case hitTopLeft: *ppx = &m_rect.left; *ppy = &m_rect.top; break;
    case hitTopRight: *ppx = &m_rect.right; *ppy = &m_rect.top; break;
    case hitBottomRight: *ppx = &m_rect.right; *ppy = &m_rect.bottom; break;
    case hitBottomLeft: *ppx = &m_rect.left; *ppy = &m_rect.bottom; break;
    case hitTop: *ppy = &m_rect.top; break;
    case hitRight: *ppx = &m_rect.right; break;
    case hitBottom: *ppy = &m_rect.bottom; break;
    case hitLeft: *ppx = &m_rect.left; break;
    case hitMiddle: *ppx = &m_rect.left; *ppy = &m_rect.top; break;
    default: break;
  }
  if (px) *px = *ppx ? **ppx : 0;
  if (py) *py = *ppy ? **ppy : 0;
}

void CRectTracker::AdjustRect(int, LPRECT) {}
void CRectTracker::OnChangedRect(const CRect&) {}

void CRectTracker::DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd) {
  // An inverted outline that a second draw erases.
  CRect rect(*lpRect);
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  if (pWndClipTo) {
    pWnd->ClientToScreen(&rect);
    pWndClipTo->ScreenToClient(&rect);
  }
  const int old = pDC->SetROP2(R2_NOT);
  CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
  pDC->Rectangle(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
  if (oldBrush) pDC->SelectObject(oldBrush);
  pDC->SetROP2(old);
}

BOOL CRectTracker::Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert, CWnd* pWndClipTo) {
  const int hit = HitTest(point);
  if (hit < 0) return FALSE;
  m_bAllowInvert = bAllowInvert;
  return TrackHandle(NormalizeHit(hit), pWnd, point, pWndClipTo);
}

BOOL CRectTracker::TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert) {
  m_bAllowInvert = bAllowInvert;
  m_rect.SetRect(point.x, point.y, point.x, point.y);
  return TrackHandle(hitBottomRight, pWnd, point, nullptr);
}

BOOL CRectTracker::TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo) {
  if (::GetCapture() != nullptr) return FALSE;
  pWnd->UpdateWindow();
  int *px, *py;
  int xDiff, yDiff;
  GetModifyPointers(nHandle, &px, &py, &xDiff, &yDiff);
  xDiff = point.x - xDiff;
  yDiff = point.y - yDiff;
  const CRect rectSave(m_rect);
  const int nWidth = m_rect.Width(), nHeight = m_rect.Height();
  pWnd->SetCapture();
  CWnd* drawWnd = pWndClipTo ? pWndClipTo : pWnd;
  CDC* pDC = drawWnd->GetDC();
  CRect rectOld;
  bool moved = false;
  m_bErase = FALSE;
  m_bFinalErase = FALSE;
  BOOL result = FALSE;
  for (;;) {
    MSG msg;
    if (!::GetMessageA(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (::GetCapture() != pWnd->m_hWnd) break;
    switch (msg.message) {
      case WM_LBUTTONUP:
      case WM_MOUSEMOVE: {
        rectOld = m_rect;
        if (px) *px = static_cast<short>(LOWORD(msg.lParam)) - xDiff;
        if (py) *py = static_cast<short>(HIWORD(msg.lParam)) - yDiff;
        if (nHandle == hitMiddle) {
          m_rect.right = m_rect.left + nWidth;
          m_rect.bottom = m_rect.top + nHeight;
        }
        // Not smaller than the minimum, flipped only when allowed.
        if (nHandle != hitMiddle) {
          if (!m_bAllowInvert) {
            if (m_rect.right - m_rect.left < m_sizeMin.cx) {
              if (px == &m_rect.left) m_rect.left = m_rect.right - m_sizeMin.cx;
              else if (px == &m_rect.right) m_rect.right = m_rect.left + m_sizeMin.cx;
            }
            if (m_rect.bottom - m_rect.top < m_sizeMin.cy) {
              if (py == &m_rect.top) m_rect.top = m_rect.bottom - m_sizeMin.cy;
              else if (py == &m_rect.bottom) m_rect.bottom = m_rect.top + m_sizeMin.cy;
            }
          }
        }
        AdjustRect(nHandle, &m_rect);
        m_bFinalErase = msg.message == WM_LBUTTONUP;
        if (!m_bFinalErase) moved = true;
        if (!rectOld.EqualRect(&m_rect) || m_bFinalErase) {
          if (m_bErase) DrawTrackerRect(&rectOld, pWndClipTo, pDC, pWnd);
          OnChangedRect(rectOld);
          if (msg.message != WM_LBUTTONUP) {
            DrawTrackerRect(&m_rect, pWndClipTo, pDC, pWnd);
            m_bErase = TRUE;
          }
        }
        if (msg.message == WM_LBUTTONUP) {
          result = moved || !rectSave.EqualRect(&m_rect);
          goto done;
        }
        break;
      }
      case WM_KEYDOWN:
        if (msg.wParam != VK_ESCAPE) break;
        [[fallthrough]];
      case WM_RBUTTONDOWN:
      case WM_CANCELMODE:
        if (m_bErase) DrawTrackerRect(&m_rect, pWndClipTo, pDC, pWnd);
        m_rect = rectSave;
        goto done;
      default:
        ::DispatchMessageA(&msg);
        break;
    }
  }
done:
  drawWnd->ReleaseDC(pDC);
  if (::GetCapture() == pWnd->m_hWnd) ::ReleaseCapture();
  if (result && !m_bAllowInvert) {
    if (m_rect.left > m_rect.right) std::swap(m_rect.left, m_rect.right);
    if (m_rect.top > m_rect.bottom) std::swap(m_rect.top, m_rect.bottom);
  }
  return result;
}
