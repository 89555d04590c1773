// The abstract drawing surface through which every graphic element draws, and the
// factory that makes surfaces for a target. Implemented over GDI by the custom-controls
// library and over OpenGL by the OpenGL device; this library holds no code for them.
//
// Coordinates are integer pixels of the target, x to the right and y downwards. Each
// figure has a plain operation and a shadow operation with the same arguments, which
// draws the figure in the shadow colour first (shadow copy of the pen or font, no fill)
// and then the plain figure on top. Pens, brushes, fonts and icons are passed as
// pointers and not kept after the call; a brush may be null (no fill), and a rectangle
// without a pen is drawn filled only.
#pragma once

#include <foundation/GBrush.h>
#include <foundation/GFont.h>
#include <foundation/GIcon.h>
#include <foundation/GObject.h>
#include <foundation/GPen.h>
#include <foundation/GPoint.h>

#include <cstdint>
#include <list>

namespace FWK {

// Arrow-head shapes, the head always at the second point.
enum E_ARROW_TYPE : int32_t {
  SIMPLE = 0,         // filled chevron head, inner corner between the barbs and the tip
  SIMPLE_FILLED = 1,  // filled triangle head
  FULL = 2,           // filled triangle from the start point (base) to the end point (tip)
  REGULAR = 3,        // outlined triangle head
};

// Text anchoring flags; without 1 and 2 the block starts at x, without 4 and 8 its top
// is at y.
enum E_TEXT_ANCHOR : unsigned int {
  TEXT_HCENTER = 1,  // centre the block horizontally on x
  TEXT_RIGHT = 2,    // right edge of the block at x
  TEXT_VCENTER = 4,  // centre the block vertically on y
  TEXT_BOTTOM = 8,   // bottom edge of the block at y
};

using PointList = std::list<Point>;

class IGraphics {
 public:
  // A line with a transparent background between dashes.
  virtual void DrawLine(int x1, int y1, int x2, int y2, GPen* pen) = 0;
  virtual void DrawLineShadow(int x1, int y1, int x2, int y2, GPen* pen) = 0;
  // The open polyline through the points; nothing for an empty list.
  virtual void DrawPolyline(const PointList& points, GPen* pen) = 0;
  virtual void DrawPolylineShadow(const PointList& points, GPen* pen) = 0;
  // One line per pair of consecutive points; nothing when the number of points is odd.
  virtual void DrawSegments(const PointList& points, GPen* pen) = 0;
  virtual void DrawSegmentsShadow(const PointList& points, GPen* pen) = 0;
  // A plus sign (upright) or a diagonal cross centred at (x, y), arms of halfSize.
  virtual void DrawCross(int x, int y, int halfSize, bool upright, GPen* pen) = 0;
  virtual void DrawCrossShadow(int x, int y, int halfSize, bool upright, GPen* pen) = 0;
  // The line with a head of that shape and size (pixels) at the second point, filled
  // shapes in the pen's colour.
  virtual void DrawArrow(int x1, int y1, int x2, int y2, E_ARROW_TYPE type, float headSize, GPen* pen) = 0;
  virtual void DrawArrowShadow(int x1, int y1, int x2, int y2, E_ARROW_TYPE type, float headSize, GPen* pen) = 0;
  // The size in pixels of the text block in that font (one line per line end).
  virtual void GetTextExtent(int* width, int* height, const char* text, GFont* font) = 0;
  // The text in the font's colour, transparent background, anchored at (x, y) by flags;
  // "\r\n" and "\n" end a line; a font with an angle draws the text rotated.
  virtual void DrawText(const char* text, int x, int y, unsigned int flags, GFont* font) = 0;
  // The text outlined in the shadow colour (one pixel each way), then the text.
  virtual void DrawTextShadow(const char* text, int x, int y, unsigned int flags, GFont* font) = 0;
  // Filled with the brush when one is given, hollow otherwise.
  virtual void DrawCircle(int cx, int cy, int radius, GPen* pen, GBrush* brush) = 0;
  virtual void DrawCircleShadow(int cx, int cy, int radius, GPen* pen, GBrush* brush) = 0;
  // The arc of the circle about (cx, cy) from the direction of (x1, y1) to that of
  // (x2, y2), counter-clockwise as the screen shows it; nothing when the points coincide.
  virtual void DrawArc(int x1, int y1, int cx, int cy, int x2, int y2, int radius, GPen* pen) = 0;
  virtual void DrawArcShadow(int x1, int y1, int cx, int cy, int x2, int y2, int radius, GPen* pen) = 0;
  // All four edges included.
  virtual void DrawRectangle(int left, int top, int right, int bottom, GPen* pen, GBrush* brush) = 0;
  virtual void DrawRectangleShadow(int left, int top, int right, int bottom, GPen* pen, GBrush* brush) = 0;
  // The closed polygon, filled with the brush when one is given.
  virtual void DrawPolygon(const PointList& points, GPen* pen, GBrush* brush) = 0;
  virtual void DrawPolygonShadow(const PointList& points, GPen* pen, GBrush* brush) = 0;
  // The icon's pixels with its top-left corner at (x, y), leaving out its transparent
  // colour; nothing for a null icon.
  virtual void DrawIcon(int x, int y, GIcon* icon) = 0;
  // Starts a translucent layer of constant opacity (0 to 255), ending an open one first.
  virtual void BeginAlphaBlend(int opacity) = 0;
  // Lays the open layer over the target and closes it; nothing when none is open.
  virtual void EndAlphaBlend() = 0;
  virtual void SetShadowColor(unsigned int color) = 0;
  virtual void SetShadowGrayscale(int grayscale) = 0;
  // Callers delete a surface through this interface.
  virtual ~IGraphics() = default;
};

class IGraphicsAbstractFactory {
 public:
  // A new surface for the target named by the properties, owned by the caller.
  virtual IGraphics* CreateGraphics() = 0;
  // Remembers the properties (not owned) for the next CreateGraphics.
  virtual void SetProperties(GObject* properties) = 0;
  virtual ~IGraphicsAbstractFactory() = default;
};

}  // namespace FWK
