// Lines of annotation text of up to three coloured pieces, and an owning array of them
// that can copy itself and measure the widest piece of a column.
#pragma once

#include <mfc/CArray.h>

#include <string>

class CDC;
namespace FWK {
class IGraphics;
class GFont;
}  // namespace FWK

struct CGDrawText {
  CGDrawText() = default;
  CGDrawText(const CGDrawText&) = default;
  CGDrawText& operator=(const CGDrawText&) = default;
  void Copy(const CGDrawText& other) { *this = other; }

  std::string m_strText;
  unsigned long m_rgbColor = 0xFFFFFF;  // 0x00BBGGRR
};

class CGInfoText {
 public:
  CGInfoText() = default;
  // A piece whose text is null stays empty and white.
  CGInfoText(const char* text1, unsigned long colour1, const char* text2, unsigned long colour2, const char* text3,
             unsigned long colour3);
  CGInfoText(const CGInfoText&) = default;
  CGInfoText& operator=(const CGInfoText&) = default;
  virtual ~CGInfoText() = default;

  CGDrawText m_aText[3];
};

template <class T>
class CGArray;

// Array of item pointers that deletes its items in Free unless told otherwise.
template <>
class CGArray<CGInfoText> : public CArray<CGInfoText*, CGInfoText*> {
 public:
  CGArray() = default;
  ~CGArray() override { Free(); }

  void SetFreeResource(bool on) { m_bFreeResource = on; }
  // Deletes the items when owning, then empties the array.
  void Free();
  // Appends copies of other's items, stopping at its first null item.
  void CopyArray(const CGArray<CGInfoText>& other);
  // A new owning array of copies; the caller deletes it.
  CGArray<CGInfoText>* Clone() const;

  bool m_bFreeResource = true;
};

class CGInfoTextArray : public CGArray<CGInfoText> {
 public:
  CGInfoTextArray() = default;

  using CGArray<CGInfoText>::Add;
  // Appends and takes ownership; -1 for null.
  int Add(CGInfoText* item);
  int Add(const char* text1, unsigned long colour1, const char* text2, unsigned long colour2, const char* text3,
          unsigned long colour3);
  // Appends a new copy of item; -1 for null.
  int AddACopy(CGInfoText* item);
  // Appends a copy of every item of other that is not null.
  void Copy(const CGInfoTextArray& other);
  // Widest extent in pixels of piece 0, 1 or 2 over all items (0 when none).
  int GetMaxTextLength(CDC* dc, int piece);
  int GetMaxTextLength(FWK::IGraphics* graphics, FWK::GFont* font, int piece);

 private:
  template <class Measure>
  int MaxWidth(int piece, Measure measure) const;
};
