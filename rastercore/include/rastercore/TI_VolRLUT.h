// Transfer functions of the volume renderer: colour and opacity per signed 16-bit voxel
// value as two 65536-entry tables addressed from the entry of value 0. Colours are
// red in bits 31-24, green 23-16, blue 15-8; opacity is per millimetre in 1/4096 units.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <rastercore/TI_ID.h>

class TI_VolRBaseLUT : public TI_ID {
public:
  uint32_t* m_pRGB;
  uint16_t* m_pAlpha;
  float m_fScale;
  float m_fOffset;

  TI_VolRBaseLUT();
  TI_VolRBaseLUT(const TI_VolRBaseLUT& o);
  TI_VolRBaseLUT& operator=(const TI_VolRBaseLUT& o);
  virtual ~TI_VolRBaseLUT();

  // Copies both tables into the caller's (pointers to the entries of value 0).
  virtual void GetLUT(uint32_t* rgb, uint16_t* alpha);
  virtual void SetPreset(int n);
  virtual void CalcLUT();
  virtual void ChangeWindowing(int dx, int dy);
  virtual TI_VolRBaseLUT* Clone() = 0;
  virtual float GetMeanValue() = 0;

  uint32_t* GetRGBLUT() { return m_pRGB; }
  uint16_t* GetAlphaLUT() { return m_pAlpha; }
  float ApplyWindowing(float x);

protected:
  void ClearTables();

private:
  uint32_t* m_rgbBlock;
  uint16_t* m_alphaBlock;
};

class TI_LUTVertex : public TI_ID {
public:
  int32_t m_iPosition;
  float m_fAlpha;      // 0 … 4095
  uint32_t m_uiColor;  // RRGGBB00

  TI_LUTVertex();
  TI_LUTVertex(int position, unsigned int colour, float opacity);
  TI_LUTVertex(const TI_LUTVertex& o);
  TI_LUTVertex& operator=(const TI_LUTVertex& o);
  virtual ~TI_LUTVertex() {}
};

class TI_VolRSingleLUT : public TI_VolRBaseLUT {
public:
  std::vector<TI_LUTVertex> m_vVertices;

  TI_VolRSingleLUT();
  explicit TI_VolRSingleLUT(int preset);
  TI_VolRSingleLUT(const TI_VolRSingleLUT& o);
  TI_VolRSingleLUT& operator=(const TI_VolRSingleLUT& o);
  ~TI_VolRSingleLUT() override;

  void AddVertex(TI_LUTVertex v) { m_vVertices.push_back(v); }
  std::vector<TI_LUTVertex>* GetVertices() { return &m_vVertices; }
  void SetPreset(int n) override;
  void CalcLUT() override;
  TI_VolRBaseLUT* Clone() override;
  float GetMeanValue() override;
};

class TI_VolRLUT : public TI_VolRBaseLUT {
public:
  // Components laid over each other in order; not owned: the ones this object creates
  // (presets, clones) are kept alive by shared ownership with its copies.
  std::vector<TI_VolRBaseLUT*> m_vLUTs;

  TI_VolRLUT();
  TI_VolRLUT(const TI_VolRLUT& o);
  TI_VolRLUT& operator=(const TI_VolRLUT& o);
  ~TI_VolRLUT() override;

  unsigned int GetID() override;
  void SetPreset(int n) override;
  void CalcLUT() override;
  TI_VolRBaseLUT* Clone() override;
  float GetMeanValue() override;
  // Appends a component created here, kept alive with this object's copies.
  void AddOwned(TI_VolRBaseLUT* lut);

private:
  std::vector<std::shared_ptr<TI_VolRBaseLUT>> m_owned;
};
