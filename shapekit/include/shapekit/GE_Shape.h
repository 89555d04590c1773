// The base of the elements that enclose an area of the image: statistics of the stored
// pixel values of the region (mean and population deviation), the measurement text
// with the area, and the shutter that paints over the inside or the outside.
#pragma once

#include <shapekit/GE_Interactive.h>

#include <cstdint>

class GE_Shape : public GE_Interactive {
 public:
  enum E_ALPHA_BEHAVIOR_FOR_SHUTTER : int32_t { ALPHA_ALWAYS = 0, ALPHA_NEVER = 1, ALPHA_WHEN_ACTIVE = 2 };

  GE_Shape(GE_Container* container, int vertexCount, GE_Mode type);
  GE_Shape(const GE_Shape&) = default;
  GE_Shape& operator=(const GE_Shape& other);
  ~GE_Shape() override;

  using GE_Interactive::Copy;
  virtual void Copy(const GE_Shape* other);
  // Paints the shutter; nothing in the base.
  virtual void DrawShutter(FWK::IGraphics* graphics);
  // The measurement text centred at the screen point.
  virtual void DrawShapeText(FWK::IGraphics* graphics, TI_3Vec point);
  // Pixels², or mm² with the container's pixel size; -1 in the base.
  virtual float GetArea() const;
  // Adds the pixels of one row span of the statistics raster to the sums; answers the
  // number of pixels added (the span is clipped to the raster).
  virtual int CalcLineStatistics(int row, int x, int count, double* sum, double* sumOfSquares);

  void SetShutterMode(GE_ShutterMode mode) { m_shutterMode = mode; }
  GE_ShutterMode GetShutterMode() const { return m_shutterMode; }
  void SetShutterBlack(bool black) { m_bShutterBlack = black; }
  void SetShutterAlphaValue(unsigned char alpha) { m_shutterAlpha = alpha; }
  void SetAlphaBehaviorForShutter(E_ALPHA_BEHAVIOR_FOR_SHUTTER behaviour) { m_alphaBehaviour = behaviour; }
  float GetMean() const { return m_mean; }
  float GetStdDev() const { return m_stdDev; }
  bool AreStatisticsValid() const { return m_bStatsValid; }
  // The text DrawShapeText draws (lines separated by "\n").
  std::string GetShapeText() const;

 protected:
  bool UseAlpha() const;
  void DrawShapeShutter(FWK::IGraphics* graphics);
  // Sets mean, deviation and the valid flag from n pixels with these sums.
  void SetStatistics(long long n, double sum, double sumOfSquares);
  // The statistics raster when it has at most 16 bits per pixel and pixels; else null.
  const TI_Raster* StatisticsRaster() const;
  // Screen rectangle of the statistics raster: the images of (0, 0) and (width, height).
  void ImageScreenBounds(TI_3Vec& lo, TI_3Vec& hi) const;

  float m_mean;
  float m_stdDev;
  bool m_bStatsValid;
  GE_ShutterMode m_shutterMode;
  bool m_bShutterBlack;
  unsigned char m_shutterAlpha;
  E_ALPHA_BEHAVIOR_FOR_SHUTTER m_alphaBehaviour;
};
