// The OpenGL screen device of the rendering pipeline. Its "RPL_GE" strategy draws the
// whole frame of a window (the image as a texture, every element manager through an
// OpenGL drawing surface) and presents it; its "RPL_Blt" strategy does nothing. A paint
// whose OpenGL work fails (no adapter, no context, a shader that does not build, a lost
// context) is reported and drawn through GDI instead, and the next paint tries OpenGL
// again.
#pragma once

#include <hwcanvas/COGL_MonitorsHelper.h>
#include <hwcanvas/COGL_Renderer.h>
#include <hwcanvas/COGL_RenderingHelper.h>

#include <foundation/GDevice.h>

#include <list>
#include <memory>
#include <string>

class CDC;
class CFont;
class CGBitmap;
class GE_Manager;
class RPL_GE;
class RPL_Blt;

class COGL_Device : public FWK::GDevice {
 public:
  COGL_Device();  // 10 bits per channel, one channel, no context, no adapter
  // Copies the settings, the output context and the rendering flag; the copy makes its
  // own adapter when it needs one (two devices never share one).
  COGL_Device(const COGL_Device& other);
  COGL_Device& operator=(const COGL_Device& other);
  // Deletes the adapter with its OpenGL objects and context.
  ~COGL_Device() override;

  static FWK::GDevice* create();

  bool IsKindOf(const char* name) const override;  // "COGL_Device", then the base's
  const char* GClassName() const override;        // "COGL_Device"

  // Makes the view adapter of the 10-bit display vendor (none for another vendor).
  virtual void InitializeAdapter();

  // The adapter, made on first use and given the output context when one is set; null
  // when the vendor has none.
  COGL_Renderer* GetOpenGLViewAdapter();
  void SetOutputDC(CDC* dc);
  CDC* GetOutputDC() const { return m_outputDC; }
  bool IsRendering() const { return m_rendering; }
  // Makes the adapter's context current (nothing when already rendering); a failing
  // set-up leaves the device not rendering and is thrown on.
  void BeginRendering(bool setup);
  void EndRendering();

  // Drawing on the adapter, which must exist; points are window pixels.
  void DrawBackImage(TI_Raster* raster);
  void InvalidateBackImage();
  void FlushBuffers(TI_Raster* raster);
  bool PBONeedToFlush() const;
  void FlushPBO(TI_Raster* raster);
  void SetColor(const FWK::GPen& pen);
  void SetColor(const FWK::GBrush& brush);
  void SetColorBGRA(unsigned int color);
  void BeginLine(const FWK::GPen& pen, bool strip, float widthFactor);
  void DrawLine(const FWK::Point& a, const FWK::Point& b);
  void DrawPolyLine(const std::list<FWK::Point>& points);
  void AddPoint(const FWK::Point& p);
  void EndLine();
  void BeginTriangleFan();
  void EndTriangleFan();
  void BeginQuad();
  void EndQuad();
  void BeginPolygon();
  void EndPolygon();
  void BeginAlphaMode(unsigned char opacity);
  void EndAlphaMode();
  void EnableTexture2D();
  void DisableTexture2D();
  void SetPolygonFill(bool fill);
  void PrintText(const std::string& text, const FWK::Point& point, const FWK::GFont& font);
  void CreateSystemFont(CFont& font, const FWK::GFont& framework);
  void DrawIcon(const FWK::Point& point, const FWK::GIcon& icon);

  // The frame of a graphic-element stage through OpenGL (steps of the "RPL_GE"
  // strategy); throws what the OpenGL work throws, with the rendering flag reset.
  void PaintFrame(RPL_GE* stage, int index);
  // The same frame through GDI: the image in 8 bits per grey level, the elements drawn
  // by the stage's graphics factory, put on the output context. False when there is
  // nothing to draw with.
  bool PaintFrameWithGDI(RPL_GE* stage, int index);
  // Handles a failed OpenGL paint: nothing stays current, the flag is reset, the failure
  // is reported, and an adapter whose context failed is dropped so that the next paint
  // makes a new one.
  void RecoverFromFailure(const std::exception& failure);
  // Paints that went through GDI since construction (read by the tests and the journal).
  int GetGDIFallbackCount() const { return m_gdiFallbacks; }
  void CountGDIFallback() { ++m_gdiFallbacks; }

  // Text, pen and icon sizes of the managers: from millimetres per pixel when positive,
  // else from the bitmap's smaller side.
  static void CalcSizes(float mmPerPixel, int bitmapWidth, int bitmapHeight, int* text, int* pen, int* icon);

 protected:
  // "RPL_Blt" and "RPL_GE"; a name already registered keeps its creator.
  void RegisterStrategies() override;
  // Makes the adapter of a vendor; the subclasses of tests choose one.
  void CreateAdapterFor(E_OGL_GraphicAdapterVendor vendor);
  // Registers the monitor that shows the output context's window as in use, so that the
  // adapter can take its pixel format.
  void RegisterHostMonitor();
  // Sets up one manager for a paint on the given context.
  void SetUpManager(GE_Manager& manager, RPL_GE* stage, CDC* dc, int text, int pen, int icon);
  COGL_Renderer& Adapter() const;

  CDC* m_outputDC = nullptr;
  COGL_Renderer* m_adapter = nullptr;
  bool m_rendering = false;
  int m_gdiFallbacks = 0;
  std::unique_ptr<CGBitmap> m_fallbackBitmap;
  // The raster drawn last: another buffer or size is a new image to upload.
  const void* m_lastImage = nullptr;
  int m_lastWidth = 0, m_lastHeight = 0, m_lastBits = 0;
};

class COGL_RPLBlt_Strategy : public FWK::GDeviceStrategy {
 public:
  static FWK::GDeviceStrategy* create();
  // Nothing: the graphic-element strategy has presented the frame. Always false.
  bool DoWork(int count, ...) override;
  COGL_Device* GetDevice() const;
  RPL_Blt* GetStage() const;
};

class COGL_RPLGE_Strategy : public FWK::GDeviceStrategy {
 public:
  static FWK::GDeviceStrategy* create();
  // DoWork(1, raster index): the frame through OpenGL, or through GDI when OpenGL fails.
  // Always false.
  bool DoWork(int count, ...) override;
  COGL_Device* GetDevice() const;
  RPL_GE* GetStage() const;
};
