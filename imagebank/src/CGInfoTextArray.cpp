// Annotation lines of three coloured pieces and their owning array.
#include <imagebank/CGInfoTextArray.h>

#include <foundation/IGraphics.h>
#include <mfc/CDC.h>

#include <algorithm>
#include <memory>

CGInfoText::CGInfoText(const char* text1, unsigned long colour1, const char* text2, unsigned long colour2,
                       const char* text3, unsigned long colour3) {
  const char* texts[3] = {text1, text2, text3};
  const unsigned long colours[3] = {colour1, colour2, colour3};
  for (int i = 0; i < 3; ++i) {
    if (!texts[i]) continue;
    m_aText[i].m_strText = texts[i];
    m_aText[i].m_rgbColor = colours[i];
  }
}

void CGArray<CGInfoText>::Free() {
  // Only an array that owns its items deletes them. The pointers are removed in both cases, so a
  // non-owning array merely forgets items that live elsewhere.
  if (m_bFreeResource) {
    for (INT_PTR i = 0; i < GetSize(); ++i) delete GetAt(i);
  }
  RemoveAll();
}

void CGArray<CGInfoText>::CopyArray(const CGArray<CGInfoText>& other) {
  for (INT_PTR i = 0; i < other.GetSize(); ++i) {
    const CGInfoText* item = other.GetAt(i);
    // The first null entry ends the copy, whereas Copy below passes over nulls and goes on.
    if (!item) break;
    CArray::Add(new CGInfoText(*item));
  }
}

CGArray<CGInfoText>* CGArray<CGInfoText>::Clone() const {
  // The smart pointer holds the new array while the items are copied, so an exception there does
  // not leak the array object. After release() the caller owns the result.
  auto copy = std::make_unique<CGArray<CGInfoText>>();
  copy->CopyArray(*this);
  return copy.release();
}

int CGInfoTextArray::Add(CGInfoText* item) {
  if (!item) return -1;
  return static_cast<int>(CArray::Add(item));
}

int CGInfoTextArray::Add(const char* text1, unsigned long colour1, const char* text2, unsigned long colour2,
                         const char* text3, unsigned long colour3) {
  auto item = std::make_unique<CGInfoText>(text1, colour1, text2, colour2, text3, colour3);
  const int index = Add(item.get());
  // Ownership moves to the array only once a valid index is back. Without the release the item
  // would be deleted here while the array still points to it.
  if (index >= 0) item.release();
  return index;
}

int CGInfoTextArray::AddACopy(CGInfoText* item) {
  if (!item) return -1;
  const CGDrawText* t = item->m_aText;
  // An empty piece is passed as an empty string, not as null, so the constructor still takes over
  // its colour.
  return Add(t[0].m_strText.c_str(), t[0].m_rgbColor, t[1].m_strText.c_str(), t[1].m_rgbColor,
             t[2].m_strText.c_str(), t[2].m_rgbColor);
}

void CGInfoTextArray::Copy(const CGInfoTextArray& other) {
  for (INT_PTR i = 0; i < other.GetSize(); ++i) {
    CGInfoText* item = other.GetAt(i);
    if (item) AddACopy(item);
  }
}

// Shared loop of both measuring functions, which differ only in the callable that turns a string
// into a width. Null items and empty pieces are not measured, and an empty array or a piece
// outside 0 to 2 gives 0.
template <class Measure>
int CGInfoTextArray::MaxWidth(int piece, Measure measure) const {
  int widest = 0;
  if (piece < 0 || piece > 2) return 0;
  for (INT_PTR i = 0; i < GetSize(); ++i) {
    const CGInfoText* item = GetAt(i);
    if (!item || item->m_aText[piece].m_strText.empty()) continue;
    widest = std::max(widest, measure(item->m_aText[piece].m_strText));
  }
  return widest;
}

int CGInfoTextArray::GetMaxTextLength(CDC* dc, int piece) {
  if (!dc) return 0;
  // Measured on the attribute context, which holds the selected font.
  CDC* attrib = dc->m_hAttribDC ? CDC::FromHandle(dc->m_hAttribDC) : dc;
  return MaxWidth(piece, [attrib](const std::string& text) {
    return static_cast<int>(attrib->GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx);
  });
}

int CGInfoTextArray::GetMaxTextLength(FWK::IGraphics* graphics, FWK::GFont* font, int piece) {
  if (!graphics) return 0;
  return MaxWidth(piece, [graphics, font](const std::string& text) {
    // The interface reports both extents; the height is needed only to make the call.
    int width = 0, height = 0;
    graphics->GetTextExtent(&width, &height, text.c_str(), font);
    return width;
  });
}
