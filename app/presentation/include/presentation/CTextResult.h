// The numeric results of an image's cardiac analysis as lines of text (label, value and
// unit, each with its colour), drawn with GDI in four columns that wrap into further
// column blocks to the right. The text window fills it; the film composer clones it into
// its cells and prints it.
#pragma once

#include <imagebank/CGInfoText.h>
#include <win32/types.h>

class CDC;

class CTextResult {
 public:
  CTextResult();
  CTextResult(const CTextResult&) = delete;
  CTextResult& operator=(const CTextResult&) = delete;
  virtual ~CTextResult();

  // A new block owned by the caller with a copy of the source's lines; null without source.
  static CTextResult* Clone(const CTextResult* source);
  // The lines in four columns over the rectangle, with the context's current font.
  void Draw(CDC* dc, const RECT& rect);
  // Sets the context's text colour: the complement of colour when inversion is on and
  // colour is the inverted one; the complement of the inverted colour for every text when
  // inversion is forced.
  void SetTextColour(CDC* dc, COLORREF colour) const;

  CGInfoTextArray lines;
  float scale = 1.0f;
  int invertOn = 0;
  COLORREF invertColour = 0;
  int forceInvert = 0;
};
