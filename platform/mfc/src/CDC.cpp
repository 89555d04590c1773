// CDC over the drawing layer's device contexts.
#include <mfc/CDC.h>

// A handle still attached here is deleted with the object, so a DC that belongs to someone else
// must be taken out with Detach first.
CDC::~CDC() {
  if (m_hDC) DeleteDC();
}

// Takes ownership of the handle. Refuses a null one, which is how a failed creation below turns
// into FALSE, and refuses when a DC is already held, which then stays in place.
BOOL CDC::Attach(HDC dc) {
  if (m_hDC || !dc) return FALSE;
  m_hDC = m_hAttribDC = dc;
  return TRUE;
}

// Hands ownership back to the caller. Both handles are cleared, so the destructor has nothing left
// to delete.
HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* reference) {
  // A null reference is passed on as a null handle, for which Windows makes a memory DC compatible
  // with the screen.
  return Attach(::CreateCompatibleDC(reference ? reference->m_hDC : nullptr));
}
BOOL CDC::CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  return Attach(::CreateDC(driver, device, output, initData));
}
BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Detach runs before the system call, so the member is already null when the DC goes and the
  // destructor cannot delete it again, even if this deletion fails.
  return ::DeleteDC(Detach());
}
// The returned level is what RestoreDC takes to come back to this state; RestoreDC also accepts -1
// for the most recent save.
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int level) { return ::RestoreDC(m_hDC, level); }
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

// Returns the pen that was selected before, so the caller can select it back before destroying the
// new one. A null pen changes nothing and gives null; the brush, font, bitmap and generic
// overloads follow the same pattern.
CPen* CDC::SelectObject(CPen* pen) {
  return pen ? CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject))) : nullptr;
}
CBrush* CDC::SelectObject(CBrush* brush) {
  return brush ? CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject))) : nullptr;
}
CFont* CDC::SelectObject(CFont* font) {
  return font ? CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject))) : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return bitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject))) : nullptr;
}
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  return object ? CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject)) : nullptr;
}
// Unlike the other overloads this sets the clip region and returns its complexity code, not the
// previous object. Windows copies the region, so the caller keeps ownership; a null region removes
// the clipping.
int CDC::SelectObject(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr); }
HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
// Stock objects belong to the system, so the one selected here needs no deletion afterwards.
CGdiObject* CDC::SelectStockObject(int index) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}
CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
  return palette ? CPalette::FromHandle(::SelectPalette(m_hDC, static_cast<HPALETTE>(palette->m_hObject), forceBackground))
                 : nullptr;
}
UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }
// The GetCurrent methods ask the DC what is selected and leave the selection as it is.
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const {
  return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CBitmap* CDC::GetCurrentBitmap() const {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
int CDC::SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
int CDC::GetROP2() const { return ::GetROP2(m_hDC); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
UINT CDC::SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
int CDC::SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
int CDC::SetArcDirection(int direction) { return ::SetArcDirection(m_hDC, direction); }
CPoint CDC::SetBrushOrg(int x, int y) {
  // Zeroed first because the result of the system call is not looked at: if it fails, the caller
  // gets (0, 0), which looks the same as a real origin of zero. The other origin and position
  // methods below do likewise.
  POINT old{0, 0};
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return old;
}

// The window origin is in logical units, while the viewport origin further down is in device
// units; the mapping of coordinates depends on both.
CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old{0, 0};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::GetWindowOrg() const {
  POINT p{0, 0};
  ::GetWindowOrgEx(m_hDC, &p);
  return p;
}
CPoint CDC::SetViewportOrg(int x, int y) {
  POINT old{0, 0};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::GetViewportOrg() const {
  POINT p{0, 0};
  ::GetViewportOrgEx(m_hDC, &p);
  return p;
}
int CDC::GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
// Can only narrow the current clip region. To widen it again, bracket the call with SaveDC and
// RestoreDC or select another region.
int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}
int CDC::SelectClipRgn(CRgn* region) {
  return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
}

// Sets the current position without drawing and returns the former one. LineTo starts from it and
// moves it to its own end point.
CPoint CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
CPoint CDC::GetCurrentPosition() const {
  POINT p{0, 0};
  ::GetCurrentPositionEx(m_hDC, &p);
  return p;
}
BOOL CDC::Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
// Closes the figure and fills it by the mode from SetPolyFillMode, whereas Polyline only draws the
// segments between the given points.
BOOL CDC::Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
BOOL CDC::Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }
BOOL CDC::Ellipse(int left, int top, int right, int bottom) { return ::Ellipse(m_hDC, left, top, right, bottom); }
BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height) {
  return ::RoundRect(m_hDC, left, top, right, bottom, width, height);
}
BOOL CDC::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  return ::Arc(m_hDC, left, top, right, bottom, xs, ys, xe, ye);
}
// Without a brush nothing is drawn and the caller is not told, as the method returns nothing;
// FrameRect behaves the same.
void CDC::FillRect(LPCRECT rect, CBrush* brush) {
  if (brush) ::FillRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject));
}
// Fills by writing an empty text with ETO_OPAQUE, which paints the rectangle in the background
// colour, so no brush has to be created. The DC keeps that background colour afterwards; a caller
// that needs the old one must save and restore it.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  ::SetBkColor(m_hDC, color);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}
void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
  // Turns the size into exclusive edges: x 10 and width 5 give right 15, so columns 10 to 14 are
  // painted when units are pixels.
  const RECT r{x, y, x + width, y + height};
  FillSolidRect(&r, color);
}
void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
  if (brush) ::FrameRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject));
}
COLORREF CDC::SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
// Drawing calls between BeginPath and EndPath are recorded instead of shown. StrokePath, FillPath
// and StrokeAndFillPath need the finished path and use it up.
BOOL CDC::BeginPath() { return ::BeginPath(m_hDC); }
BOOL CDC::EndPath() { return ::EndPath(m_hDC); }
BOOL CDC::AbortPath() { return ::AbortPath(m_hDC); }
BOOL CDC::CloseFigure() { return ::CloseFigure(m_hDC); }
BOOL CDC::StrokePath() { return ::StrokePath(m_hDC); }
BOOL CDC::FillPath() { return ::FillPath(m_hDC); }
BOOL CDC::StrokeAndFillPath() { return ::StrokeAndFillPath(m_hDC); }

BOOL CDC::TextOut(int x, int y, LPCSTR text, int length) { return ::TextOut(m_hDC, x, y, text, length); }
BOOL CDC::TextOut(int x, int y, const CString& text) {
  // The length comes from the string itself, so a zero byte inside the text does not end it early.
  return ::TextOut(m_hDC, x, y, text.GetString(), text.GetLength());
}
BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, const INT* dx) {
  return ::ExtTextOut(m_hDC, x, y, options, rect, text, length, dx);
}
// The rectangle is writable because DT_CALCRECT makes the system store the measured size in it
// instead of drawing.
int CDC::DrawText(LPCSTR text, int length, LPRECT rect, UINT format) {
  return ::DrawText(m_hDC, text, length, rect, format);
}
int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
  return ::DrawText(m_hDC, text.GetString(), text.GetLength(), rect, format);
}
CSize CDC::GetTextExtent(LPCSTR text, int length) const {
  // Stays zero when measuring fails, so the caller then sees an empty size. The extent depends on
  // the font selected at the time.
  SIZE s{0, 0};
  ::GetTextExtentPoint32(m_hDC, text, length, &s);
  return s;
}
CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }
BOOL CDC::GetTextMetrics(LPTEXTMETRICA metrics) const { return ::GetTextMetrics(m_hDC, metrics); }
int CDC::GetTextFace(int bytes, LPSTR name) const { return ::GetTextFace(m_hDC, bytes, name); }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xs, int ys, DWORD rop) {
  // A null source is passed on as a null DC, which suits raster operations that read no source,
  // such as PATCOPY.
  return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xs, ys, rop);
}
BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xs, int ys, int ws, int hs, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xs, ys, ws, hs, rop);
}
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }
BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int xs, int ys, int ws, int hs,
                         UINT transparent) {
  return ::TransparentBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xs, ys, ws, hs, transparent);
}
BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* src, int xs, int ys, int ws, int hs,
                     BLENDFUNCTION blend) {
  return ::AlphaBlend(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xs, ys, ws, hs, blend);
}
// The mesh is untyped because mode decides whether it holds GRADIENT_RECT or GRADIENT_TRIANGLE
// entries; meshCount counts those entries, not bytes.
BOOL CDC::GradientFill(TRIVERTEX* vertices, ULONG count, void* mesh, ULONG meshCount, DWORD mode) {
  return ::GradientFill(m_hDC, vertices, count, mesh, meshCount, mode);
}
