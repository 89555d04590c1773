// The geometry stages. RPL_Stretch resamples the image to a set size (non-square pixels)
// before zooming; RPL_ZoomPan maps it onto the output with the view's zoom, pan, mirrors
// and quarter turn, and remembers where the image landed (the display rectangle) and the
// image-to-screen matrix for the stages after it.
#pragma once

#include <stagechain/RPL_Stage.h>

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_ZoomParams.h>

class RPL_ZoomPan : public RPL_Stage {
 public:
  explicit RPL_ZoomPan(RPL_Stage* input = nullptr);
  // The copy renders at the scale the copied stage last used and does not clear the
  // boundary.
  RPL_ZoomPan(const RPL_ZoomPan& other);
  RPL_ZoomPan& operator=(const RPL_ZoomPan& other) = default;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  bool GetParam(RPL_ParamType kind, void* p) override;
  RPL_Stage* Clone() override;
  void Work(int i) override;

  // Changed in place by callers, who invalidate the stage afterwards.
  TI_ZoomParams* GetZoomParams() { return &m_zoom; }
  // Takes a copy but keeps this stage's own stored scales.
  void SetZoomParams(TI_ZoomParams* p);
  void SetOrder(int order);
  int GetOrder() const { return m_order; }
  void SetClearBoundary(bool on) { m_clearBoundary = on; }
  bool GetClearBoundary() const { return m_clearBoundary; }
  // The zoomed grey image is written into the pixels of the look-up stage that reads it
  // (through the windowing, the element stage's bitmap), which maps it there in place: no
  // raster of the output's size is kept for the zoom alone. Only where that stage can
  // (RPL_LUT::WritesInPlace); a change of the reader or of the elements then zooms again.
  void SetSharedOutput(bool on);
  bool SharesOutput(int i) override;

 protected:
  int m_displayRect[4];
  TI_ZoomParams m_zoom;
  int m_order;
  bool m_clearBoundary;
  TI_Mat m_i2s;
};

class RPL_Stretch : public RPL_Stage {
 public:
  explicit RPL_Stretch(RPL_Stage* input = nullptr);
  RPL_Stretch(const RPL_Stretch& other);
  RPL_Stretch& operator=(const RPL_Stretch& other) = default;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  bool GetParam(RPL_ParamType kind, void* p) override;
  RPL_Stage* Clone() override;
  void Work(int i) override;

  // Target size dstWidth x dstHeight; the scales follow the width-to-height ratio.
  void SetRasterSize(int srcWidth, int srcHeight, int dstWidth, int dstHeight);
  float GetXScale() const { return m_xScale; }
  float GetYScale() const { return m_yScale; }

 protected:
  void SetWidthToHeightRatio(float r);

  int m_width;
  int m_height;
  float m_xScale;
  float m_yScale;
};
