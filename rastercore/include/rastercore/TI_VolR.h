// Shear-warp volume rendering: slices composited front to back through a colour-opacity
// table derived from the transfer function, a z-buffer of first noticeable opacity, a
// headlight shading pass on that depth map, and the four-channel warp to 24-bit output.
#pragma once

#include <cstdint>

#include <rastercore/TI_ShearWarp.h>

class TI_VolRBaseLUT;

class TI_VolR : public TI_ShearWarp {
public:
  int32_t m_iDefaultCenter;   // built-in ramp without a transfer function
  int32_t m_iDefaultWidth;
  bool m_bLighting;
  short* m_pSliceOffsets;     // (x, y) of the slice of every compositing step
  TI_Raster* m_pZBuffer;      // one 16-bit value per intermediate pixel
  TI_VolRBaseLUT* m_pLUT;     // current transfer function, owned
  TI_VolRBaseLUT* m_pSavedLUT;  // clone of the one handed to SetLUT, owned

  TI_VolR();
  // Copies carry their own z-buffer, offsets and transfer functions; the volume stays
  // owned by the original alone.
  TI_VolR(const TI_VolR& o);
  TI_VolR& operator=(const TI_VolR& o);
  ~TI_VolR() override;

  void SetLUT(TI_VolRBaseLUT* lut);
  TI_VolRBaseLUT* GetLUT() const { return m_pLUT; }
  void RevertLUT();
  void ProjectShear() override;
  void UnShear() override;
  TI_3Vec Relate(TI_3Vec point, TI_3Vec direction) override;

  // Colour-opacity table for a sample spacing in mm (65536 entries from value 0).
  void prepare_lut(uint32_t* table, float spacing);
  void LightZBuf(bool reversed);
  void SlowLightZBuf(bool reversed);

protected:
  virtual void ProjectShearWithBV();

private:
  void Project(bool masked);
  void CopyOwned(const TI_VolR& o);
  bool m_ownsVolume;
  bool m_lastReversed;
};
