// Drawing surfaces that write graphic elements straight into an output raster (exports,
// prints, cells without a device context): lines as parallel half-pixel strokes, arrow
// heads as filled fans, arcs as polylines, rectangles; text from the 1-bit glyphs of the
// installed fonts. Circles, polygons, icons and translucent layers are not drawn into
// rasters.
#pragma once

#include <foundation/IGraphics.h>
#include <mfc/CDC.h>
#include <rastercore/TI_Raster.h>

#include <cstdint>

class CGraphicsForOutRaster : public FWK::IGraphics {
 public:
  // The raster is not owned. With `yInverted` the raster's first row is the bottom of
  // the picture: row y of the picture is raster row height - 1 - y.
  CGraphicsForOutRaster(TI_Raster* raster, bool yInverted);
  ~CGraphicsForOutRaster() override;

  void DrawLine(int x1, int y1, int x2, int y2, FWK::GPen* pen) override;
  void DrawLineShadow(int x1, int y1, int x2, int y2, FWK::GPen* pen) override;
  void DrawPolyline(const FWK::PointList& points, FWK::GPen* pen) override;
  void DrawPolylineShadow(const FWK::PointList& points, FWK::GPen* pen) override;
  // For each pair, the line from its second point to its first.
  void DrawSegments(const FWK::PointList& points, FWK::GPen* pen) override;
  void DrawSegmentsShadow(const FWK::PointList& points, FWK::GPen* pen) override;
  void DrawCross(int x, int y, int halfSize, bool upright, FWK::GPen* pen) override;
  void DrawCrossShadow(int x, int y, int halfSize, bool upright, FWK::GPen* pen) override;
  // Heads of kinds 0 to 2 as filled triangles; other kinds draw nothing.
  void DrawArrow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize, FWK::GPen* pen) override;
  void DrawArrowShadow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize,
                       FWK::GPen* pen) override;
  void DrawCircle(int cx, int cy, int radius, FWK::GPen* pen, FWK::GBrush* brush) override;
  void DrawCircleShadow(int cx, int cy, int radius, FWK::GPen* pen, FWK::GBrush* brush) override;
  // The shorter arc from the start radial to the end radial, as trunc(|sweep| x r)
  // segments.
  void DrawArc(int x1, int y1, int cx, int cy, int x2, int y2, int radius, FWK::GPen* pen) override;
  void DrawArcShadow(int x1, int y1, int cx, int cy, int x2, int y2, int radius, FWK::GPen* pen) override;
  void DrawRectangle(int left, int top, int right, int bottom, FWK::GPen* pen, FWK::GBrush* brush) override;
  void DrawRectangleShadow(int left, int top, int right, int bottom, FWK::GPen* pen, FWK::GBrush* brush) override;
  void DrawPolygon(const FWK::PointList& points, FWK::GPen* pen, FWK::GBrush* brush) override;
  void DrawPolygonShadow(const FWK::PointList& points, FWK::GPen* pen, FWK::GBrush* brush) override;
  void BeginAlphaBlend(int opacity) override;
  void EndAlphaBlend() override;
  void SetShadowColor(unsigned int color) override { m_shadowColor = color; }
  void SetShadowGrayscale(int grayscale) override { m_shadowGrayscale = grayscale; }

  // One pixel of picture row y (the row as given; no inversion here): grey g into 8- and
  // 16-bit rasters, colour c as R, G, B into deeper ones. Outside the raster: dropped.
  void WritePixel(int x, int y, uint32_t color, int grey);

 protected:
  struct PenValues {
    int size;
    uint32_t color;
    int grey;
  };
  static PenValues ValuesOf(const FWK::GPen* pen);
  // The thick line between real end points (already in raster rows).
  void StrokeLine(double x1, double y1, double x2, double y2, const PenValues& pen);
  void FillTriangle(const FWK::Point& a, const FWK::Point& b, const FWK::Point& c, const PenValues& pen);
  int RasterRow(int y) const { return m_yInverted ? m_raster->height - 1 - y : y; }

  TI_Raster* m_raster;
  bool m_yInverted;
  uint32_t m_shadowColor = 0;
  int32_t m_shadowGrayscale = 0;
};

class ZRMFC_GraphicsForOutRaster : public CGraphicsForOutRaster {
 public:
  ZRMFC_GraphicsForOutRaster(TI_Raster* raster, bool yInverted);
  ~ZRMFC_GraphicsForOutRaster() override;

  // Height: sum of the lines' heights; width: the widest line's sum of (cell advance +
  // glyph origin) over its characters.
  void GetTextExtent(int* width, int* height, const char* text, FWK::GFont* font) override;
  void DrawText(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) override;
  // The text with a halo in the shadow colour (3x3 blocks, plus a ring at distance 2 for
  // characters above 20 pixels), then the text.
  void DrawTextShadow(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) override;
  void DrawIcon(int x, int y, FWK::GIcon* icon) override;

 private:
  void DrawTextMode(const char* text, int x, int y, unsigned int flags, const FWK::GFont& font, bool halo);
  bool SelectFont(const FWK::GFont& font, CFont& gdiFont);

  CDC m_memDC;
};
