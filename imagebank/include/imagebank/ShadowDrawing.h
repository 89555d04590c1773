// Figures drawn twice or more on a device context, once displaced in a second colour, so
// that they stay readable on any image; plus a circle, a filled rectangle and a font
// scaled from the context's current one. Each function restores what it selected.
#pragma once

#include <mfc/CDC.h>

// The text in a halo colour at the four neighbours of (x, y), then in the context's own
// text colour at (x, y); an angle of 1..359 degrees turns it. Face and size are not used.
int DrawShadowText(CDC* dc, int x, int y, CString text, unsigned long halo, CString face, long size, long angle);
// The ellipse inscribed in box with a one-pixel outline, filled or hollow.
int DrawCircle(CDC* dc, int width, CRect box, bool filled, unsigned long colour);
int DrawFilledRect(CDC* dc, int width, CRect rect, unsigned long fill, unsigned long pen);
// Outline in colour 2, then the outline moved by (1, 1) in colour 1.
int DrawShadowRect(CDC* dc, int width, CRect rect, unsigned long colour1, unsigned long colour2);
int DrawShadowLine(CDC* dc, int width, CPoint from, CPoint to, unsigned long colour1, unsigned long colour2);
// Filled triangle in colour 1 over four copies moved diagonally by one pixel in colour 2.
void DrawShadowTriangle(CDC* dc, int width, CPoint p1, CPoint p2, CPoint p3, unsigned long colour1,
                        unsigned long colour2);
// direction: 0 apex up, 1 apex left, 2 apex down, 3 apex right; other values draw nothing.
void DrawShadowTriangle(CDC* dc, int width, CRect box, int direction, unsigned long colour1, unsigned long colour2);
// A copy of the context's current font with its height scaled, attached to font.
bool GetProportionalFont(CDC* dc, float factor, CFont* font);
