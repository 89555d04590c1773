/*
 * Builds annotation lines of three coloured text pieces and keeps them in an array of item
 * pointers. Text arrives as C strings, is copied into the pieces, and is later read back by index
 * to be duplicated or measured. Adding by strings and adding a copy both end in the pointer
 * overload, so its null check also covers a failed allocation. The two width functions scan the
 * whole array for the widest text of one piece, one through a device context and the other through
 * a graphics interface and a font.
 */
#include <imagebank/CGInfoText.h>

#include <mfc/CDC.h>

#include <algorithm>
#include <new>

CGInfoText::CGInfoText(const char* text1, unsigned long colour1, const char* text2, unsigned long colour2,
                       const char* text3, unsigned long colour3) {
  const char* texts[3] = {text1, text2, text3};
  const unsigned long colours[3] = {colour1, colour2, colour3};
  for (int i = 0; i < 3; ++i) {
    // A null text leaves the piece at its defaults and drops its colour as well; assigning a null
    // pointer to a std::string would be undefined.
    if (texts[i] == nullptr) continue;
    m_aText[i].m_strText = texts[i];
    m_aText[i].m_rgbColor = colours[i];
  }
}

CGInfoText::~CGInfoText() = default;

CGInfoTextArray::~CGInfoTextArray() = default;

INT_PTR CGInfoTextArray::Add(CGInfoText* item) {
  if (item == nullptr) return -1;
  return CGArray<CGInfoText>::Add(item);
}

INT_PTR CGInfoTextArray::Add(const char* text1, unsigned long colour1, const char* text2, unsigned long colour2,
                             const char* text3, unsigned long colour3) {
  // The nothrow form yields null when memory runs out, which the pointer overload turns into -1.
  auto* item = new (std::nothrow) CGInfoText(text1, colour1, text2, colour2, text3, colour3);
  return Add(item);
}

INT_PTR CGInfoTextArray::AddACopy(CGInfoText* item) {
  if (item == nullptr) return -1;
  const CGDrawText* t = item->m_aText;
  return Add(t[0].m_strText.c_str(), t[0].m_rgbColor, t[1].m_strText.c_str(), t[1].m_rgbColor, t[2].m_strText.c_str(),
             t[2].m_rgbColor);
}

void CGInfoTextArray::Copy(const CGInfoTextArray& other) {
  for (INT_PTR i = 0; i < other.GetSize(); ++i) AddACopy(other.GetAt(i));
}

int CGInfoTextArray::GetMaxTextLength(CDC* dc, int piece) const {
  if (dc == nullptr || piece < 0 || piece > 2) return 0;
  int widest = 0;
  for (INT_PTR i = 0; i < GetSize(); ++i) {
    const CGInfoText* item = GetAt(i);
    if (item == nullptr || item->m_aText[piece].m_strText.empty()) continue;
    const std::string& text = item->m_aText[piece].m_strText;
    widest = std::max(widest, static_cast<int>(dc->GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx));
  }
  return widest;
}

int CGInfoTextArray::GetMaxTextLength(FWK::IGraphics* graphics, FWK::GFont* font, int piece) const {
  if (graphics == nullptr || piece < 0 || piece > 2) return 0;
  int widest = 0;
  for (INT_PTR i = 0; i < GetSize(); ++i) {
    const CGInfoText* item = GetAt(i);
    if (item == nullptr || item->m_aText[piece].m_strText.empty()) continue;
    int w = 0, h = 0;
    graphics->GetTextExtent(&w, &h, item->m_aText[piece].m_strText.c_str(), font);
    widest = std::max(widest, w);
  }
  return widest;
}
