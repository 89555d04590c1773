// The device-bound end of a display chain. RPL_GE copies the rendered image into an
// output bitmap and lets the view's element managers draw over it; RPL_Blt brings the
// result to the window's device context or into the pipeline's output raster. With an
// output device, both hand their work to its strategies "RPL_GE" and "RPL_Blt".
#pragma once

#include <stagechain/RPL_Stage.h>

#include <imagebank/CGBitmap.h>
#include <shapekit/GE_Manager.h>

#include <memory>

class CDC;

// A drawing target handed to a graphics factory: a device context, or a raster with its
// row order.
class RPL_GMFCProperties : public FWK::GObject {
 public:
  explicit RPL_GMFCProperties(CDC* dc) : m_dc(dc), m_raster(nullptr), m_yInverted(false) {}
  RPL_GMFCProperties(TI_Raster* raster, bool yInverted) : m_dc(nullptr), m_raster(raster), m_yInverted(yInverted) {}
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  CDC* GetDC() const { return m_dc; }
  TI_Raster* GetRaster() const { return m_raster; }
  bool IsYInverted() const { return m_yInverted; }

 private:
  CDC* m_dc;
  TI_Raster* m_raster;
  bool m_yInverted;
};

class RPL_BaseGE : public RPL_Stage {
 public:
  explicit RPL_BaseGE(RPL_Stage* input = nullptr);
  RPL_BaseGE(const RPL_BaseGE& other);

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Reset() override;

  // Tidies up each replaced manager, then shares the new ones; does not invalidate.
  void SetGEMs(GE_ManagerArray& managers);
  void SetGEMs(std::shared_ptr<GE_Manager> m1, std::shared_ptr<GE_Manager> m2, std::shared_ptr<GE_Manager> m3,
               std::shared_ptr<GE_Manager> m4);
  void SetGEMs(std::shared_ptr<GE_Manager>* list, int n);
  std::shared_ptr<GE_Manager> GetGEM(int i) const;
  int GetNumberOfGeManager() const { return static_cast<int>(m_gems.Size()); }
  void SetOutRasterMMPerPixel(float mm) { m_mmPerPixel = mm; }
  float GetOutRasterMMPerPixel() const { return m_mmPerPixel; }

 protected:
  GE_ManagerArray m_gems;
  float m_mmPerPixel;
};

class RPL_GE : public RPL_BaseGE {
 public:
  static constexpr double MAX_TEXT_SIZE_IN_MM = 3.0;

  explicit RPL_GE(RPL_Stage* input = nullptr);
  RPL_GE(const RPL_GE&) = delete;
  RPL_GE& operator=(const RPL_GE&) = delete;
  ~RPL_GE() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Render(bool sizeOnly) override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  bool GetParam(RPL_ParamType kind, void* p) override;
  // The sum of the ids of the graphics managers drawn.
  int CurrentParamsID() override;
  RPL_Stage* Clone() override;
  void PrepareStage() override;
  TI_Raster GetFinalRaster(int i) override;
  bool AllocateOutputRasters(unsigned n, bool sizeOnly) override;
  void Work(int i) override;

  CGBitmap* GetBitmap() { return m_bitmap.get(); }
  void SetMinFontSize(unsigned size);
  unsigned GetMinFontSize() const { return m_minFontSize; }
  void SetVariableLineWidth(bool on) { m_variableLineWidth = on; }
  bool GetVariableLineWidth() const { return m_variableLineWidth; }
  void SetAllocationPending(bool on) { m_allocPending = on; }
  // Gives back the pixels the stage draws into (its bitmap, or its canvas raster) for a
  // chain whose result was copied out and that renders again only now and then (a
  // toolbar button's face, kept as composed): the next render makes them anew and works.
  // A bitmap handed out through RPL_PARAM_GE_BITMAP before is no longer the stage's.
  void ReleasePixels();

  // Text, pen and icon sizes for a pixel size (mm <= 0: unknown) and a bitmap size.
  static void CalcSizes(float mm, int bitmapWidth, int bitmapHeight, unsigned minFontSize, int* text, int* pen,
                        int* icon);

 protected:
  // The stage's own drawing: the image into the bitmap, then every manager over it.
  void DrawIntoBitmap(int i);
  // Where the image and the elements are drawn: the bitmap's bits, or the canvas raster
  // for depths an output bitmap cannot hold (8 and 24 bits only).
  unsigned char* CanvasBits() const;
  int CanvasLineBytes() const;

  std::unique_ptr<CGBitmap> m_bitmap;
  TI_Raster m_canvas;
  bool m_useCanvas;
  bool m_allocPending;
  bool m_variableLineWidth;
  unsigned m_minFontSize;
};

class RPL_Blt : public RPL_Stage {
 public:
  explicit RPL_Blt(RPL_Stage* input = nullptr);
  RPL_Blt(const RPL_Blt& other);

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Render(bool sizeOnly) override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  RPL_Stage* Clone() override;
  void Work(int i) override;

  void SetOffset(int offset) { m_offset = offset; }
  int GetOffset() const { return m_offset; }
  void SetRenderMode(int mode) { m_renderMode = mode; }
  int GetRenderMode() const { return m_renderMode; }
  bool IsRenderModeYInverted() const { return (m_renderMode & 4) != 0; }

 protected:
  int m_offset;
  int m_renderMode;
};
