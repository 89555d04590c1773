// Information texts: lines of up to three coloured pieces (for example a label, a value
// and a unit) that views write over or beside images, and an owning list of them that
// copies them and measures the widest piece of a column so callers can align columns.
#pragma once

#include <foundation/GFont.h>
#include <foundation/IGraphics.h>
#include <imagebank/CGArray.h>
#include <mfc/CArray.h>

#include <string>

class CDC;

// One coloured piece of text (0x00BBGGRR, white by default).
struct CGDrawText {
  CGDrawText() : m_rgbColor(0xFFFFFF) {}
  CGDrawText(const CGDrawText&) = default;
  CGDrawText& operator=(const CGDrawText&) = default;
  void Copy(const CGDrawText& other) { *this = other; }

  std::string m_strText;
  unsigned long m_rgbColor;
};

class CGInfoText {
 public:
  CGInfoText() = default;
  // A piece whose text is null stays empty and white.
  CGInfoText(const char* text1, unsigned long colour1, const char* text2, unsigned long colour2, const char* text3,
             unsigned long colour3);
  CGInfoText(const CGInfoText&) = default;
  CGInfoText& operator=(const CGInfoText&) = default;
  virtual ~CGInfoText();

  CGDrawText m_aText[3];
};

class CGInfoTextArray : public CGArray<CGInfoText> {
 public:
  CGInfoTextArray() = default;
  ~CGInfoTextArray() override;

  using CGArray<CGInfoText>::Add;
  // -1 for null; otherwise appends the item (now owned) and returns its index.
  INT_PTR Add(CGInfoText* item);
  INT_PTR Add(const char* text1, unsigned long colour1, const char* text2, unsigned long colour2, const char* text3,
              unsigned long colour3);
  // -1 for null; otherwise appends a new item with the same texts and colours.
  INT_PTR AddACopy(CGInfoText* item);
  // Appends a new copy of every non-null item of the other list.
  void Copy(const CGInfoTextArray& other);
  // Widest extent in pixels of piece 0, 1 or 2 over the items; 0 when none (or any
  // other piece number). The first form measures with the context's current font.
  int GetMaxTextLength(CDC* dc, int piece) const;
  int GetMaxTextLength(FWK::IGraphics* graphics, FWK::GFont* font, int piece) const;
};
