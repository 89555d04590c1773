// Shadowed texts and figures on a device context.
#include <imagebank/ShadowDrawing.h>

#include <cstring>

// Draws the text four times in the halo colour, one pixel up, down, left and right, then once on
// top in the colour the context had on entry. The returned value is that of the last TextOut, or 0
// without a context. Angles outside 1 to 359 keep the font already selected.
int DrawShadowText(CDC* dc, int x, int y, CString text, unsigned long halo, [[maybe_unused]] CString face,
                   [[maybe_unused]] long size, long angle) {
  if (!dc) return 0;
  const COLORREF main = dc->GetTextColor();
  CFont rotated;
  CFont* previous = nullptr;
  if (angle >= 1 && angle <= 359) {
    // CreateFont takes angles in tenths of a degree, so 45 becomes 450; escapement and orientation
    // get the same value.
    const int tenths = static_cast<int>(angle * 10);
    if (rotated.CreateFont(0, 0, tenths, tenths, 400, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH, nullptr)) {
      previous = dc->SelectObject(&rotated);
    }
  }
  dc->SetTextColor(halo);
  const POINT around[4] = {{x, y - 1}, {x, y + 1}, {x - 1, y}, {x + 1, y}};
  for (const POINT& p : around) dc->TextOut(p.x, p.y, text);
  // The original colour must come back before the last pass; this also leaves the context's text
  // colour as it was found.
  dc->SetTextColor(main);
  const int result = dc->TextOut(x, y, text);
  // The local font is destroyed on return, so it must no longer be selected then. A null pointer
  // means that no rotated font was selected.
  if (previous) dc->SelectObject(previous);
  return result;
}

int DrawCircle(CDC* dc, [[maybe_unused]] int width, CRect box, bool filled, unsigned long colour) {
  if (!dc) return 1;
  CPen pen(PS_SOLID, 1, colour);
  CBrush brush;
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = nullptr;
  if (filled) {
    brush.CreateSolidBrush(colour);
    // The cast picks the CGdiObject overload, so both branches keep the old brush in the same
    // pointer type for the restore below.
    oldBrush = dc->SelectObject(static_cast<CGdiObject*>(&brush));
  } else {
    // Ellipse fills its inside with the selected brush; the null brush leaves the background
    // visible.
    oldBrush = dc->SelectStockObject(NULL_BRUSH);
  }
  dc->Ellipse(&box);
  // Brush and pen are locals, so the old objects go back before these are destroyed.
  if (oldBrush) dc->SelectObject(oldBrush);
  if (oldPen) dc->SelectObject(oldPen);
  return 1;
}

int DrawFilledRect(CDC* dc, int width, CRect rect, unsigned long fill, unsigned long pen) {
  if (!dc) return 1;
  CPen outline(PS_SOLID, width, pen);
  CPen* oldPen = dc->SelectObject(&outline);
  dc->FillSolidRect(&rect, fill);
  if (oldPen) dc->SelectObject(oldPen);
  return 1;
}

namespace {

// Walks from the bottom left corner round to its start, which closes the frame. The right and
// bottom coordinates are drawn on, although a CRect's own area ends just before them.
void Outline(CDC* dc, const CRect& r, int dx, int dy) {
  dc->MoveTo(r.left + dx, r.bottom + dy);
  dc->LineTo(r.left + dx, r.top + dy);
  dc->LineTo(r.right + dx, r.top + dy);
  dc->LineTo(r.right + dx, r.bottom + dy);
  dc->LineTo(r.left + dx, r.bottom + dy);
}

}  // namespace

// The colour2 frame lies on the rectangle itself and the colour1 frame goes over it, one pixel
// right and down, so the drawing reaches past the given rectangle.
int DrawShadowRect(CDC* dc, int width, CRect rect, unsigned long colour1, unsigned long colour2) {
  if (!dc) return 1;
  CPen shadow(PS_SOLID, width, colour2), main(PS_SOLID, width, colour1);
  CPen* oldPen = dc->SelectObject(&shadow);
  Outline(dc, rect, 0, 0);
  dc->SelectObject(&main);
  Outline(dc, rect, 1, 1);
  if (oldPen) dc->SelectObject(oldPen);
  return 1;
}

// Here the shadow is the shifted line and the colour1 line keeps the given points, the reverse of
// DrawShadowRect. The shadow must come first to stay underneath.
int DrawShadowLine(CDC* dc, int width, CPoint from, CPoint to, unsigned long colour1, unsigned long colour2) {
  if (!dc) return 1;
  CPen shadow(PS_SOLID, width, colour2), main(PS_SOLID, width, colour1);
  CPen* oldPen = dc->SelectObject(&shadow);
  dc->MoveTo(from.x + 1, from.y + 1);
  dc->LineTo(to.x + 1, to.y + 1);
  dc->SelectObject(&main);
  dc->MoveTo(from);
  dc->LineTo(to);
  if (oldPen) dc->SelectObject(oldPen);
  return 1;
}

void DrawShadowTriangle(CDC* dc, int width, CPoint p1, CPoint p2, CPoint p3, unsigned long colour1,
                        unsigned long colour2) {
  if (!dc) return;
  CPen shadowPen(PS_SOLID, width, colour2), mainPen(PS_SOLID, width, colour1);
  CBrush shadowBrush(colour2), mainBrush(colour1);
  CPen* oldPen = dc->SelectObject(&shadowPen);
  CBrush* oldBrush = dc->SelectObject(&shadowBrush);
  // One copy per diagonal direction: together they leave a colour2 border around the main
  // triangle, which is filled last with colour1 at the exact points.
  const POINT moves[4] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
  for (const POINT& m : moves) {
    const POINT t[3] = {{p1.x + m.x, p1.y + m.y}, {p2.x + m.x, p2.y + m.y}, {p3.x + m.x, p3.y + m.y}};
    dc->Polygon(t, 3);
  }
  dc->SelectObject(&mainPen);
  dc->SelectObject(&mainBrush);
  const POINT t[3] = {p1, p2, p3};
  dc->Polygon(t, 3);
  if (oldPen) dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
}

// Fits a triangle into the box and passes it to the overload above, which also handles a null
// context. The tip points up for 0, left for 1, down for 2 and right for 3; other values draw
// nothing.
void DrawShadowTriangle(CDC* dc, int width, CRect box, int direction, unsigned long colour1, unsigned long colour2) {
  const int l = box.left, t = box.top, r = box.right, b = box.bottom;
  switch (direction) {
    case 0:
      // Halving rounds down and is taken from the right edge here but from the left in case 2:
      // with l = 0 and r = 5 the tip is at 3 here and at 2 there.
      DrawShadowTriangle(dc, width, CPoint(r - (r - l) / 2, t), CPoint(r, b), CPoint(l, b), colour1, colour2);
      break;
    case 1:
      DrawShadowTriangle(dc, width, CPoint(r, t), CPoint(r, b), CPoint(l, b - (b - t) / 2), colour1, colour2);
      break;
    case 2:
      DrawShadowTriangle(dc, width, CPoint(l, t), CPoint(r, t), CPoint(l + (r - l) / 2, b), colour1, colour2);
      break;
    case 3:
      DrawShadowTriangle(dc, width, CPoint(l, t), CPoint(l, b), CPoint(r, t + (b - t) / 2), colour1, colour2);
      break;
    default:
      break;
  }
}

bool GetProportionalFont(CDC* dc, float factor, CFont* font) {
  if (!dc || !font) return false;
  CFont* current = dc->GetCurrentFont();
  if (!current || !current->m_hObject) return false;
  LOGFONTA description;
  std::memset(&description, 0, sizeof(description));
  if (current->GetLogFont(&description)) {
    // Only the height is scaled and the cast drops the fraction: -13 * 1.5 = -19.5 becomes -19.
    // The sign is kept, because GDI reads negative heights as character height and positive ones
    // as cell height.
    description.lfHeight = static_cast<LONG>(static_cast<float>(description.lfHeight) * factor);
  }
  return font->CreateFontIndirect(&description) != 0;
}
