// The result-text block: copies and the drawing in label, colon, value and unit columns.
#include <presentation/CTextResult.h>

#include <mfc/CDC.h>

#include <string>

CTextResult::CTextResult() = default;

CTextResult::~CTextResult() = default;

// The caller owns the copy. A null source gives null.
CTextResult* CTextResult::Clone(const CTextResult* source) {
  if (!source) return nullptr;
  auto* copy = new CTextResult;
  copy->lines.Copy(source->lines);
  return copy;
}

// forceInvert wins over the line's own colour and paints all text in the complement of
// invertColour. With invertOn alone, just text of that colour changes: white on white, 0xFFFFFF,
// becomes 0x000000. The mask keeps the unused top byte of the COLORREF at zero.
void CTextResult::SetTextColour(CDC* dc, COLORREF colour) const {
  if (!dc) return;
  if (invertOn && colour == invertColour) colour = ~colour & 0xFFFFFF;
  if (forceInvert) colour = ~invertColour & 0xFFFFFF;
  dc->SetTextColor(colour);
}

void CTextResult::Draw(CDC* dc, const RECT& rect) {
  if (!dc) return;
  // The width of a narrow letter is the unit for the gaps, and its height is the line height.
  const CSize letter = dc->GetTextExtent("I", 1);
  const int cx = letter.cx, cy = letter.cy;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->GetTextColor();
  SetTextColour(dc, 0xFFFFFF);

  // The widest text of each column sets its width. With left = 0, cx = 4 and widths 100, 30 and
  // 20, the label spans 2 to 102, the colon 102 to 106, the value 110 to 140 and the unit 144 to
  // 164.
  const int w1 = lines.GetMaxTextLength(dc, 0);
  const int w2 = lines.GetMaxTextLength(dc, 1);
  const int w3 = lines.GetMaxTextLength(dc, 2);
  RECT label{rect.left + cx / 2, rect.top, 0, rect.top + cy};
  label.right = label.left + w1;
  RECT colon{label.right, rect.top, label.right + cx, rect.top + cy};
  RECT value{label.right + 2 * cx, rect.top, 0, rect.top + cy};
  value.right = value.left + w2;
  RECT unit{value.right + cx, rect.top, 0, rect.top + cy};
  unit.right = unit.left + w3;
  const int e = unit.right;
  // Distance to the next block when the lines don't fit the height. In the example e is 164: a
  // rectangle wider than 328 gets an extra gap of 8, so 172; a narrower one gets 164.
  const int columnOffset = 2 * e < rect.right - rect.left ? 2 * cx + e : e;
  const int usableHeight = rect.bottom - rect.top - cy;

  RECT* columns[4] = {&label, &colon, &value, &unit};
  int drawnHeight = 0;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const CGInfoText* item = lines.GetAt(i);
    if (!item) continue;
    // One line height is already taken off usableHeight, so a line starts where it fits in full.
    // With a height of 100 and lines of 16 the limit is 84: six lines start at 0 to 80, and the
    // seventh, due at 96, opens the next block.
    if (drawnHeight > usableHeight) {
      for (RECT* r : columns) {
        r->left += columnOffset;
        r->right += columnOffset;
        r->top = rect.top;
        r->bottom = rect.top + cy;
      }
      drawnHeight = 0;
    }
    const CGDrawText& l = item->m_aText[0];
    const CGDrawText& v = item->m_aText[1];
    const CGDrawText& u = item->m_aText[2];
    SetTextColour(dc, l.m_rgbColor);
    dc->DrawText(l.m_strText.c_str(), static_cast<int>(l.m_strText.size()), &label, DT_LEFT | DT_NOCLIP | DT_SINGLELINE);
    // A heading has neither value nor unit and gets no colon.
    if (!v.m_strText.empty() || !u.m_strText.empty()) {
      dc->DrawText(":", 1, &colon, DT_LEFT | DT_NOCLIP | DT_SINGLELINE);
      SetTextColour(dc, v.m_rgbColor);
      dc->DrawText(v.m_strText.c_str(), static_cast<int>(v.m_strText.size()), &value,
                   DT_RIGHT | DT_NOCLIP | DT_SINGLELINE);
      SetTextColour(dc, u.m_rgbColor);
      dc->DrawText(u.m_strText.c_str(), static_cast<int>(u.m_strText.size()), &unit,
                   DT_LEFT | DT_NOCLIP | DT_SINGLELINE);
    }
    for (RECT* r : columns) {
      r->top += cy;
      r->bottom += cy;
    }
    drawnHeight += cy;
  }
  // The DC belongs to the caller and gets its colour and background mode back.
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
}
