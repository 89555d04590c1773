// A one-bit overlay mask in image pixels painted straight into the manager's output
// raster: a fixed colour on colour rasters, a fixed grey value on grey ones.
#pragma once

#include <shapekit/GE_Base.h>

#include <rastercore/TI_BitVol.h>

class GE_Bitmap : public GE_Base {
 public:
  explicit GE_Bitmap(GE_Container* container);
  GE_Bitmap(const GE_Bitmap& other);
  GE_Bitmap& operator=(const GE_Bitmap& other);
  ~GE_Bitmap() override;

  // Paints every output pixel covered by a set bit of the mask's first plane.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override;
  virtual void SetBitmap(const TI_BitVol& mask);

  const TI_BitVol& GetBitmap() const { return m_mask; }
  // Grey rasters receive the high byte of this value.
  void SetPresentationValue(unsigned short value) { m_presentationValue = value; }
  unsigned short GetPresentationValue() const { return m_presentationValue; }
  // 0x00BBGGRR, for 24-bit rasters.
  void SetOverlayColor(unsigned int color) { m_overlayColor = color; }
  unsigned int GetOverlayColor() const { return m_overlayColor; }

 protected:
  TI_BitVol m_mask;
  uint16_t m_presentationValue;
  uint32_t m_overlayColor;
};
