// The first stage of every chain. RPL_2DSource hands the caller's rasters to the chain
// (raster 0 the image, further rasters overlays) as views the caller keeps alive;
// RPL_Black fills its output with black or a colour for windows without an image.
#pragma once

#include <stagechain/RPL_Stage.h>

class RPL_2DSource : public RPL_Stage {
 public:
  explicit RPL_2DSource(RPL_Stage* input = nullptr);
  RPL_2DSource(const RPL_2DSource& other) : RPL_Stage(other) {}
  RPL_2DSource& operator=(const RPL_2DSource& other) = default;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Render(bool sizeOnly) override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  RPL_Stage* Clone() override;
  void Work([[maybe_unused]] int i) override {}

  // Views raster as output i; false (nothing changed) when output i already shows the
  // same pixel buffer. An index beyond the end appends. Sets the pipeline's source change.
  bool SetOutRaster(unsigned i, const TI_Raster* raster);
  void AddOutRaster(TI_Raster* raster);
  void DeleteOutRaster();
};

class RPL_Black : public RPL_Stage {
 public:
  explicit RPL_Black(RPL_Stage* input = nullptr);
  RPL_Black(const RPL_Black& other);
  RPL_Black& operator=(const RPL_Black& other) = default;

  virtual void SetColor(unsigned colour);
  virtual void SetColorBlack();

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  RPL_Stage* Clone() override;
  void Work(int i) override;

  unsigned GetColor() const { return m_colour; }
  bool IsBlack() const { return m_black; }

 protected:
  unsigned m_colour;
  bool m_black;
};
