// RPL_Flatten merges the overlay rasters travelling beside the image (one-bit masks in
// the overlay colour, 32-bit rasters blended by their alpha) into the displayed image,
// writing straight into the graphic-element stage's bitmap. RPL_Filter sharpens 8- to
// 16-bit images with an unsharp mask.
#pragma once

#include <stagechain/RPL_Stage.h>

class RPL_Flatten : public RPL_Stage {
 public:
  explicit RPL_Flatten(RPL_Stage* input = nullptr);
  RPL_Flatten(const RPL_Flatten& other);

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  bool AllocateOutputRasters(unsigned n, bool sizeOnly) override;
  RPL_Stage* Clone() override;
  void Work(int i) override;
  // The stage base copy plus the overlay colour.
  virtual void Copy(RPL_Stage& other);

  void SetColor(int colour) { m_colour = colour; }
  int GetColor() const { return m_colour; }

 protected:
  int m_colour;
};

class RPL_Filter : public RPL_Stage {
 public:
  explicit RPL_Filter(RPL_Stage* input = nullptr);
  RPL_Filter(const RPL_Filter& other);

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  bool InapplicableForRaster(int i) override;
  RPL_Stage* Clone() override;
  void Work(int i) override;

  void SetAmount(float amount);

 protected:
  float m_amount;
};
