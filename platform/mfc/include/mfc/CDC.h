// CDC: the framework's device context over the drawing layer. A CDC owns the context it
// created (deleted with it); FromHandle answers a temporary wrapper of a context the
// caller does not own. Selection answers the previous object as a temporary wrapper.
#pragma once

#include <mfc/CGdiObject.h>
#include <mfc/CPoint.h>
#include <mfc/CRect.h>
#include <mfc/CString.h>

// Holds a device context handle and offers the drawing calls made on it: a caller creates or
// attaches a context, selects objects, sets colours and origins, then draws. The inline overloads
// taking a POINT or a rectangle unpack it and forward to the coordinate version, so behaviour
// changes belong there. Copying is disabled so that two objects cannot both own one handle.
class CDC {
 public:
  CDC() = default;
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  // Neither GetSafeHdc nor the HDC conversion answers this handle; code that needs it reads the
  // field.
  HDC m_hAttribDC = nullptr;

  HDC GetSafeHdc() const { return m_hDC; }
  // Lets a CDC be passed where an HDC is expected; the object keeps its handle, so the receiver
  // must not delete it.
  operator HDC() const { return m_hDC; }  // NOLINT
  BOOL Attach(HDC dc);
  HDC Detach();
  static CDC* FromHandle(HDC dc);
  // Pointers obtained from FromHandle must not be kept beyond this call.
  static void DeleteTempMap();

  BOOL CreateCompatibleDC(CDC* reference);
  BOOL CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
  BOOL DeleteDC();
  int SaveDC();
  // As in GDI, level is a value answered by SaveDC, or -1 for the latest saved state; restoring an
  // older level also drops those saved after it.
  BOOL RestoreDC(int level);
  int GetDeviceCaps(int index) const;

  // Keep the answered object and select it again before the new one is deleted, since GDI objects
  // should not be deleted while selected.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  CGdiObject* SelectObject(CGdiObject* object);
  // Answers an int instead of a previous object, because GDI uses a copy of the region for
  // clipping.
  int SelectObject(CRgn* region);
  HGDIOBJ SelectObject(HGDIOBJ object);
  CGdiObject* SelectStockObject(int index);
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
  UINT RealizePalette();
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;

  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  int SetROP2(int mode);
  int GetROP2() const;
  int SetStretchBltMode(int mode);
  UINT SetTextAlign(UINT align);
  int SetPolyFillMode(int mode);
  int SetArcDirection(int direction);
  CPoint SetBrushOrg(int x, int y);

  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  CPoint GetWindowOrg() const;
  CPoint SetViewportOrg(int x, int y);
  CPoint GetViewportOrg() const;
  int GetClipBox(LPRECT rect) const;
  int IntersectClipRect(int left, int top, int right, int bottom);
  // The rectangle is dereferenced unchecked, here and in the other inline rectangle overloads, so
  // it must not be null.
  int IntersectClipRect(LPCRECT rect) { return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom); }
  int SelectClipRgn(CRgn* region);

  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // GDI leaves out the end point itself but moves the current position there, so chained calls
  // join up.
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  CPoint GetCurrentPosition() const;
  BOOL Polyline(const POINT* points, int count);
  BOOL Polygon(const POINT* points, int count);
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL Rectangle(LPCRECT rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
  BOOL Ellipse(int left, int top, int right, int bottom);
  BOOL Ellipse(LPCRECT rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
  BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
  // The corner is a size, not a position: {8, 6} gives corner ellipses 8 wide and 6 high.
  BOOL RoundRect(LPCRECT rect, POINT corner) {
    return RoundRect(rect->left, rect->top, rect->right, rect->bottom, corner.x, corner.y);
  }
  BOOL Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
  // The start and end points need not lie on the curve; in GDI they give the directions from the
  // centre where the arc begins and ends.
  BOOL Arc(LPCRECT rect, POINT start, POINT end) {
    return Arc(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
  }
  // GDI excludes the right and bottom edges: {0, 0, 10, 5} covers columns 0 to 9 and rows 0 to 4.
  void FillRect(LPCRECT rect, CBrush* brush);
  // Fills with a solid colour; the background colour is left set to it.
  void FillSolidRect(LPCRECT rect, COLORREF color);
  // Takes a size where the other overload takes edges: x = 10 with width = 5 corresponds to right
  // = 15.
  void FillSolidRect(int x, int y, int width, int height, COLORREF color);
  void FrameRect(LPCRECT rect, CBrush* brush);
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
  // Drawing calls between BeginPath and EndPath build the path; stroking or filling it afterwards
  // uses it up.
  BOOL BeginPath();
  BOOL EndPath();
  BOOL AbortPath();
  BOOL CloseFigure();
  BOOL StrokePath();
  BOOL FillPath();
  BOOL StrokeAndFillPath();

  BOOL TextOut(int x, int y, LPCSTR text, int length);
  BOOL TextOut(int x, int y, const CString& text);
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, const INT* dx);
  // The rectangle is writable because DT_CALCRECT makes the call store the measured size in it
  // instead of drawing.
  int DrawText(LPCSTR text, int length, LPRECT rect, UINT format);
  int DrawText(const CString& text, LPRECT rect, UINT format);
  CSize GetTextExtent(LPCSTR text, int length) const;
  CSize GetTextExtent(const CString& text) const;
  BOOL GetTextMetrics(LPTEXTMETRICA metrics) const;
  int GetTextFace(int bytes, LPSTR name) const;

  BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xs, int ys, DWORD rop);
  // Source and destination sizes are separate; when they differ, the image is scaled using the
  // mode set by SetStretchBltMode.
  BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xs, int ys, int ws, int hs, DWORD rop);
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
  BOOL TransparentBlt(int x, int y, int width, int height, CDC* src, int xs, int ys, int ws, int hs,
                      UINT transparent);
  BOOL AlphaBlend(int x, int y, int width, int height, CDC* src, int xs, int ys, int ws, int hs,
                  BLENDFUNCTION blend);
  // The mesh is untyped because mode decides whether it holds rectangles or triangles; meshCount
  // counts those shapes, while count is the number of vertices they index.
  BOOL GradientFill(TRIVERTEX* vertices, ULONG count, void* mesh, ULONG meshCount, DWORD mode);
};
