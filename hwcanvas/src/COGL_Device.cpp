/*
 * Paints one frame of the graphic-element stage with OpenGL and falls back to GDI when that
 * throws. The strategy calls PaintFrame, which creates the vendor's view adapter on first need,
 * draws the image, lets the element managers draw over it through a COGL_Graphics and flushes.
 * Drawing calls reach the adapter through Adapter(), which throws when there is none, so a display
 * without an adapter takes the same road as a failed OpenGL call. RecoverFromFailure then clears
 * the OpenGL state before PaintFrameWithGDI repeats the frame in a bitmap. The device owns its
 * adapter, and m_rendering tells whether a drawing context is set up.
 */
#include <hwcanvas/COGL_Device.h>

#include <hwcanvas/COGL_Graphics.h>
#include <hwcanvas/COGL_ViewAdapters.h>

#include <GL/glew.h>

#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Windowing.h>

#include <gdi/gdi.h>
#include <imagebank/CGBitmap.h>
#include <mfc/CDC.h>
#include <shapekit/GE_Manager.h>
#include <user/window.h>
#include <win32/diagnostics.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// With a count of 0 the index is 0; with a positive count the first variable argument must be an
// int. The caller keeps va_start and va_end and must not read args again after this call.
int RasterIndex(int count, va_list args) { return count > 0 ? va_arg(args, int) : 0; }

}  // namespace

COGL_Device::COGL_Device() {
  m_colorDepthPerChannel = 10;
  m_nbColorChannels = 1;
}

// The adapter is left out of the copy: the destructor deletes it, so two devices holding one
// adapter would delete it twice.
COGL_Device::COGL_Device(const COGL_Device& other)
    : FWK::GDevice(other), m_outputDC(other.m_outputDC), m_rendering(other.m_rendering) {}

// This device keeps the adapter it already owns, for the same reason as in the copy constructor.
COGL_Device& COGL_Device::operator=(const COGL_Device& other) {
  if (this != &other) {
    FWK::GDevice::operator=(other);
    m_outputDC = other.m_outputDC;
    m_rendering = other.m_rendering;
  }
  return *this;
}

COGL_Device::~COGL_Device() {
  delete m_adapter;
  m_adapter = nullptr;
}

FWK::GDevice* COGL_Device::create() { return new COGL_Device(); }

bool COGL_Device::IsKindOf(const char* name) const {
  return (name && std::strcmp(name, "COGL_Device") == 0) || FWK::GDevice::IsKindOf(name);
}

const char* COGL_Device::GClassName() const { return "COGL_Device"; }

// A strategy already registered under either name stays in place, so calling this again changes
// nothing.
void COGL_Device::RegisterStrategies() {
  if (!m_strategyFactory->IsRegistered("RPL_Blt")) m_strategyFactory->Register("RPL_Blt", &COGL_RPLBlt_Strategy::create);
  if (!m_strategyFactory->IsRegistered("RPL_GE")) m_strategyFactory->Register("RPL_GE", &COGL_RPLGE_Strategy::create);
}

void COGL_Device::InitializeAdapter() {
  CreateAdapterFor(COGL_SingletonFacade::GetMonitorsHelper().Get10bitsOGLDisplayVendor());
}

// Replaces the adapter. Any vendor other than the two leaves m_adapter null, and the next call
// through Adapter() then throws.
void COGL_Device::CreateAdapterFor(E_OGL_GraphicAdapterVendor vendor) {
  delete m_adapter;
  m_adapter = nullptr;
  if (vendor == OGL_VENDOR_NVIDIA) m_adapter = new COGL_NVidiaViewAdapter();
  else if (vendor == OGL_VENDOR_ATI) m_adapter = new COGL_ATIViewAdapter();
}

// Looks up the monitor by m_outputDC, so the output context must be set first. Without a host
// monitor nothing is registered.
void COGL_Device::RegisterHostMonitor() {
  COGL_MonitorsHelper& monitors = COGL_SingletonFacade::GetMonitorsHelper();
  const COGL_MonitorCapabilities* host = monitors.GetHostMonitorByDC(m_outputDC);
  if (!host) return;
  const RECT r{host->GetLeft(), host->GetTop(), host->GetRight(), host->GetBottom()};
  monitors.SetUsedMonitorByCoordinates(r);  // a monitor already in use stays one entry
}

// Creates the adapter on the first call. If an output context is known by then, the monitor is
// registered before the adapter receives that context; if not, SetOutputDC does both later. An
// existing adapter is returned as it is, and the result is null for a display with no adapter.
COGL_Renderer* COGL_Device::GetOpenGLViewAdapter() {
  if (!m_adapter) {
    InitializeAdapter();
    if (m_adapter && m_outputDC) {
      RegisterHostMonitor();
      m_adapter->SetCDC(m_outputDC);
    }
  }
  return m_adapter;
}

void COGL_Device::SetOutputDC(CDC* dc) {
  m_outputDC = dc;
  if (m_adapter && dc) {
    // The monitor is registered only while the adapter has no rendering context yet; later paints
    // just hand over the device context.
    if (!m_adapter->GetRenderingContext()) RegisterHostMonitor();
    m_adapter->SetCDC(dc);
  }
}

// The one gate to the adapter for drawing calls. The exception type matters: RecoverFromFailure
// reacts to COGL_BadHandlesException by dropping the adapter.
COGL_Renderer& COGL_Device::Adapter() const {
  if (!m_adapter) throw COGL_BadHandlesException("The OpenGL device has no view adapter for this display");
  return *m_adapter;
}

// Calls do not nest: a second begin is ignored, and the first EndRendering closes the drawing
// context for both.
void COGL_Device::BeginRendering(bool setup) {
  if (m_rendering) return;
  COGL_Renderer& adapter = Adapter();
  m_rendering = true;
  try {
    adapter.SetupDrawingContext(setup);
  } catch (...) {
    // The setup failed, so the flag goes back and EndRendering will not reset a context that was
    // never set up.
    m_rendering = false;
    throw;
  }
}

void COGL_Device::EndRendering() {
  if (!m_rendering) return;
  // Cleared before the reset, so that a reset that throws is not tried a second time by
  // RecoverFromFailure.
  m_rendering = false;
  if (m_adapter) m_adapter->ResetDrawingContext();
}

void COGL_Device::DrawBackImage(TI_Raster* raster) {
  COGL_Renderer& adapter = Adapter();
  adapter.SetPolygonFill(true);
  adapter.DrawBackImage(raster);
}

void COGL_Device::InvalidateBackImage() {
  if (m_adapter) m_adapter->InvalidateBackImage();
}

void COGL_Device::FlushBuffers(TI_Raster* raster) { Adapter().FlushBuffers(raster); }
bool COGL_Device::PBONeedToFlush() const { return m_adapter && m_adapter->IsPBOUploadPending(); }
void COGL_Device::FlushPBO(TI_Raster* raster) { Adapter().FlushPBOs(raster); }
void COGL_Device::SetColor(const FWK::GPen& pen) { Adapter().SetColor(pen); }
void COGL_Device::SetColor(const FWK::GBrush& brush) { Adapter().SetColor(brush); }
void COGL_Device::SetColorBGRA(unsigned int color) { Adapter().SetColorBGRA(color); }
void COGL_Device::BeginLine(const FWK::GPen& pen, bool strip, float widthFactor) {
  Adapter().BeginLine(pen, strip, widthFactor);
}
void COGL_Device::DrawLine(const FWK::Point& a, const FWK::Point& b) { Adapter().DrawLine(a, b); }
void COGL_Device::DrawPolyLine(const std::list<FWK::Point>& points) { Adapter().DrawPolyLine(points); }
void COGL_Device::AddPoint(const FWK::Point& p) { Adapter().AddPoint(p); }
void COGL_Device::EndLine() { Adapter().EndLine(); }
void COGL_Device::BeginTriangleFan() { Adapter().BeginTriangleFan(); }
void COGL_Device::EndTriangleFan() { Adapter().EndTriangleFan(); }
void COGL_Device::BeginQuad() { Adapter().BeginQuad(); }
void COGL_Device::EndQuad() { Adapter().EndQuad(); }
void COGL_Device::BeginPolygon() { Adapter().BeginPolygon(); }
void COGL_Device::EndPolygon() { Adapter().EndPolygon(); }
// The adapter takes opacity from 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
void COGL_Device::BeginAlphaMode(unsigned char opacity) { Adapter().BeginAlphaMode(static_cast<float>(opacity) / 255.0f); }
void COGL_Device::EndAlphaMode() { Adapter().EndAlphaMode(); }
void COGL_Device::EnableTexture2D() { Adapter().EnableTexture2D(); }
void COGL_Device::DisableTexture2D() { Adapter().DisableTexture2D(); }
void COGL_Device::SetPolygonFill(bool fill) { Adapter().SetPolygonFill(fill); }
void COGL_Device::PrintText(const std::string& text, const FWK::Point& point, const FWK::GFont& font) {
  Adapter().PrintText(text, point, font);
}
void COGL_Device::CreateSystemFont(CFont& font, const FWK::GFont& framework) {
  Adapter().CreateSystemFont(font, framework);
}
void COGL_Device::DrawIcon(const FWK::Point& point, const FWK::GIcon& icon) { Adapter().DrawIcon(point, icon); }

// Derives text, pen and icon sizes in pixels from the pixel size. At 0.125 mm per pixel, text of 3
// mm is 24 pixels, a pen of 0.2 mm is 1.6 and truncates to 1, and the icon is 32, provided the
// text cap does not cut in. The bitmap size counts only when the pixel size is unknown.
void COGL_Device::CalcSizes(float mmPerPixel, int bitmapWidth, int bitmapHeight, int* text, int* pen, int* icon) {
  const double m = static_cast<double>(mmPerPixel);
  int t, p;
  if (m > 0) {  // false for a NaN too
    t = static_cast<int>(3.0 / m);
    p = static_cast<int>(static_cast<double>(0.2f) / m);
    if (t < 12) t = 12;
    // The cap comes after the minimum of 12 and wins over it, so text on very coarse pixels can
    // end up below 12.
    if (RPL_GE::MAX_TEXT_SIZE_IN_MM < t * m) t = static_cast<int>(RPL_GE::MAX_TEXT_SIZE_IN_MM / m);
  } else {
    // Without a pixel size the text follows the shorter side: 1024 by 1300 gives 1024 / 65 = 15,
    // while 512 by 512 gives 7, raised to 10.
    t = std::max(10, std::min(bitmapWidth, bitmapHeight) / 65);
    p = 1;
  }
  *text = t;
  *pen = p;
  *icon = t > 12 ? 32 : 24;
}

// Prepares a manager for one draw. Both the OpenGL and the GDI path call it just before Draw,
// since they differ in device context and the sizes may change between paints. The pipeline must
// have an output raster, which is dereferenced here.
void COGL_Device::SetUpManager(GE_Manager& m, RPL_GE* stage, CDC* dc, int text, int pen, int icon) {
  RPL_Pipeline* pipeline = stage->GetPipeline();
  m.SetTextSize(static_cast<unsigned>(text));
  m.SetPenSize(static_cast<unsigned>(pen));
  m.SetIconSize(icon);
  m.SetDC(dc);
  m.SetDrawToOutRaster(false);
  TI_Mat i2s;
  // When the stage has no such matrix, the manager is not given one and SetI2SMat is skipped.
  if (stage->GetParam(RPL_PARAM_I2S_MATRIX, &i2s)) m.SetI2SMat(i2s);
  // Measurements read modality values: the visible "ModalityLUT" stage, else the source.
  TI_Raster measured;
  RPL_Stage* lut = pipeline->GetStageByLabel("ModalityLUT");
  RPL_Stage* from = (lut && !lut->IsInvisible()) ? lut : pipeline->GetStageByType(RPL_TYPE_SOURCE);
  // If neither stage has an output raster, the manager receives a default-constructed one.
  if (from && from->GetOutRaster(0)) measured = *from->GetOutRaster(0);
  m.SetRaster(measured);
  m.SetVolData(stage->GetVolData(0));
  m.SetOutRaster(*pipeline->GetOutputRaster());
}

// Draws the image, then the elements over it, then flushes. It reports failure only by throwing,
// and closes the drawing context before the exception leaves.
void COGL_Device::PaintFrame(RPL_GE* stage, int index) {
  RPL_Pipeline* pipeline = stage->GetPipeline();
  // Set before the adapter is fetched, because an adapter created by the next call takes its
  // context from m_outputDC.
  SetOutputDC(pipeline->GetOutputDC());
  GetOpenGLViewAdapter();
  Adapter();  // a vendor without an adapter cannot draw here
  stage->SetAllocationPending(true);
  RPL_Stage* input = stage->GetInputStage(0);
  TI_Raster* raster = input ? input->GetOutRaster(index) : nullptr;
  // Checked before BeginRendering, so a missing image leaves no drawing context to close.
  if (!raster || !raster->data) throw COGL_BadArgumentException("The graphic-element stage has no image to draw");

  // The buffer address, size and depth are compared, not the pixels: new content written into the
  // same buffer is not noticed by this test.
  if (raster->data != m_lastImage || raster->width != m_lastWidth || raster->height != m_lastHeight ||
      raster->bitsPerPixel != m_lastBits) {
    // Another buffer or size: the texture of the last one must not be shown for it.
    InvalidateBackImage();
    m_lastImage = raster->data;
    m_lastWidth = raster->width;
    m_lastHeight = raster->height;
    m_lastBits = raster->bitsPerPixel;
  }
  BeginRendering(true);
  try {
    DrawBackImage(raster);
    if (!stage->IsPlaceHolder()) {
      CGBitmap* bitmap = stage->GetBitmap();
      // A bitmap without data has no usable size, so the raster's own size stands in for it.
      const bool sized = bitmap && bitmap->GetData();
      int text, pen, icon;
      CalcSizes(stage->GetOutRasterMMPerPixel(), sized ? bitmap->GetWidth() : raster->width,
                sized ? bitmap->GetHeight() : raster->height, &text, &pen, &icon);
      for (int k = 0; k < stage->GetNumberOfGeManager(); ++k) {
        std::shared_ptr<GE_Manager> m = stage->GetGEM(k);
        if (!m) continue;
        SetUpManager(*m, stage, m_outputDC, text, pen, icon);
        if (stage->GetGraphics()) {
          // The surface lives for this one Draw call only; a manager must not keep the pointer.
          COGL_Graphics surface(this);
          m->Draw(&surface);
        } else {
          m->Draw(nullptr);
        }
      }
    }
    // Inside the try block, so that a failing flush also ends the rendering.
    FlushBuffers(raster);
  } catch (...) {
    EndRendering();
    throw;
  }
  EndRendering();
}

// Brings the OpenGL state back to a point from which GDI can draw now and OpenGL can try again at
// the next paint. The order counts: OpenGL calls need a current context, so the program goes
// first, then the drawing context, and the rendering context is released last.
void COGL_Device::RecoverFromFailure(const std::exception& failure) {
  COGL_RenderingHelper& helper = COGL_SingletonFacade::GetOGLRenderer();
  if (helper.GetCurrentProgram()) helper.glReleaseShadingProgram(helper.GetCurrentProgram());
  // PaintFrame has normally ended the rendering already; this covers a failure raised before its
  // own BeginRendering while a rendering was open.
  if (m_rendering) {
    m_rendering = false;
    if (m_adapter) m_adapter->ResetDrawingContext();
  }
  if (wglGetCurrentContext()) helper.glReleaseCurrentRenderingContext(helper.GetCurrentDC(), helper.GetCurrentRC());
  KxDiagnosticAt(KxLevel::Warning, "******************** OpenGL display failed, this paint is drawn with GDI: %s ********************\n",
               failure.what());
  if (dynamic_cast<const COGL_BadHandlesException*>(&failure) && m_adapter) {
    // The context is gone or was never made: a new adapter makes a new one next paint.
    delete m_adapter;
    m_adapter = nullptr;
  } else if (m_adapter) {
    // Other failures keep the adapter, but its image may be incomplete, so it is marked invalid
    // for the next paint.
    m_adapter->InvalidateBackImage();
  }
}

// Repeats the whole frame, image and elements, in a memory bitmap and then draws that to the
// output. Returns false when there is no output context, no image or no bitmap.
bool COGL_Device::PaintFrameWithGDI(RPL_GE* stage, int index) {
  RPL_Pipeline* pipeline = stage->GetPipeline();
  CDC* dc = pipeline->GetOutputDC();
  RPL_Stage* input = stage->GetInputStage(0);
  const TI_Raster* image = input ? input->GetOutRaster(index) : nullptr;
  if (!dc || !image || !image->data || image->width <= 0 || image->height <= 0) return false;

  // Grey levels of more than 8 bits lose their low bits: the 10-bit output (or the
  // windowing stage's shifted output) becomes the 8-bit picture GDI shows.
  const int depth = image->bitsPerPixel;
  const bool colour = depth >= 24;
  const bool wide = depth > 8 && depth <= 16;  // two bytes a pixel
  int shift = 0;
  if (wide) {
    auto* windowing = dynamic_cast<RPL_Windowing*>(pipeline->GetStageByType(RPL_TYPE_WINDOWING));
    const int declared = pipeline->GetOutputRaster()->bitsPerPixel;
    int bits = depth;
    // The shift brings the highest used bit down to bit 7. Shifted windowing output fills 16 bits
    // and moves by 8; a 16-bit buffer declared as 10-bit moves by 2, so 1023 becomes 255; a 12-bit
    // image moves by 4.
    if (windowing && windowing->IsShiftedBits()) bits = 16;
    else if (depth == 16 && declared > 8 && declared < 16) bits = declared;
    shift = bits - 8;
  }
  if (!m_fallbackBitmap) m_fallbackBitmap = std::make_unique<CGBitmap>();
  CGBitmap& bitmap = *m_fallbackBitmap;
  // The bitmap is kept between paints and resized only when the size or the depth differs.
  if (!bitmap.GetData() || bitmap.GetWidth() != image->width || bitmap.GetHeight() != image->height ||
      bitmap.GetDstDepth() != (colour ? 24 : 8)) {
    if (!bitmap.SetSize(image->width, image->height, colour ? 24 : 8, !colour, 0, 0) || !bitmap.GetData()) return false;
  }
  // The two line lengths can differ through padding, so the picture is copied line by line.
  const int inLine = image->GetLineBytes(), outLine = bitmap.GetNBytesPerLine();
  for (int y = 0; y < image->height; ++y) {
    const auto* s = static_cast<const uint8_t*>(image->data) + static_cast<size_t>(y) * inLine;
    uint8_t* d = bitmap.GetData() + static_cast<size_t>(y) * outLine;
    if (colour) {
      const int step = image->bitsPerPixel / 8;
      // The first three bytes of a pixel are taken; a 32-bit pixel loses its fourth.
      for (int x = 0; x < image->width; ++x) std::memcpy(d + 3 * x, s + step * x, 3);
    } else if (wide) {
      const auto* s16 = reinterpret_cast<const uint16_t*>(s);
      // Values above the declared range are held at 255 instead of wrapping: 2000 >> 2 is 500,
      // which would otherwise be stored as 244.
      for (int x = 0; x < image->width; ++x) d[x] = static_cast<uint8_t>(std::min(255, s16[x] >> shift));
    } else {
      std::memcpy(d, s, static_cast<size_t>(image->width));
    }
  }

  if (!stage->IsPlaceHolder()) {
    int text, pen, icon;
    CalcSizes(stage->GetOutRasterMMPerPixel(), image->width, image->height, &text, &pen, &icon);
    // The elements go into the bitmap, not to the screen, and appear together with the image in
    // the final Draw.
    CDC* bitmapDC = CDC::FromHandle(bitmap.GetDC());
    for (int k = 0; k < stage->GetNumberOfGeManager(); ++k) {
      std::shared_ptr<GE_Manager> m = stage->GetGEM(k);
      if (!m) continue;
      SetUpManager(*m, stage, bitmapDC, text, pen, icon);
      FWK::IGraphics* surface = nullptr;
      RPL_GMFCProperties props(bitmapDC);
      if (FWK::IGraphicsAbstractFactory* factory = stage->GetGraphics()) {
        factory->SetProperties(&props);
        surface = factory->CreateGraphics();
      }
      m->Draw(surface);
      delete surface;
    }
  }
  bitmap.Draw(dc->GetSafeHdc(), pipeline->GetOutputRasterOffsetX(), pipeline->GetOutputRasterOffsetY());
  return true;
}

// ---- strategies -----------------------------------------------------------------------

FWK::GDeviceStrategy* COGL_RPLBlt_Strategy::create() { return new (std::nothrow) COGL_RPLBlt_Strategy(); }
// An unchecked cast: this strategy must be used only with a COGL_Device.
COGL_Device* COGL_RPLBlt_Strategy::GetDevice() const { return static_cast<COGL_Device*>(m_device); }
RPL_Blt* COGL_RPLBlt_Strategy::GetStage() const { return static_cast<RPL_Blt*>(m_stage); }
// Does no work for this stage type, whatever the arguments.
bool COGL_RPLBlt_Strategy::DoWork([[maybe_unused]] int count, ...) { return false; }

FWK::GDeviceStrategy* COGL_RPLGE_Strategy::create() { return new (std::nothrow) COGL_RPLGE_Strategy(); }
COGL_Device* COGL_RPLGE_Strategy::GetDevice() const { return static_cast<COGL_Device*>(m_device); }
RPL_GE* COGL_RPLGE_Strategy::GetStage() const { return static_cast<RPL_GE*>(m_stage); }

// Returns false on every path, so the caller cannot tell from the result whether OpenGL, GDI or
// neither drew the frame.
bool COGL_RPLGE_Strategy::DoWork(int count, ...) {
  va_list args;
  va_start(args, count);
  const int index = RasterIndex(count, args);
  va_end(args);
  COGL_Device* device = GetDevice();
  RPL_GE* stage = GetStage();
  if (!device || !stage || !stage->GetPipeline()) return false;
  // Errors of the OpenGL work end here: this paint goes through GDI. Nothing thrown
  // leaves the strategy, which the stage calls from the pipeline's rendering.
  try {
    try {
      device->PaintFrame(stage, index);
      return false;
    } catch (const std::exception& failure) {
      // An exception thrown by the recovery itself goes to the outer handlers, which log it; the
      // GDI drawing is then skipped.
      device->RecoverFromFailure(failure);
    } catch (...) {
      device->RecoverFromFailure(COGL_ManagerException("an unknown error of the OpenGL work"));
    }
    device->CountGDIFallback();
    if (!device->PaintFrameWithGDI(stage, index))
      KxDiagnosticAt(KxLevel::Error, "******************** The GDI fall-back has nothing to draw on ********************\n");
  } catch (const std::exception& e) {
    KxDiagnosticAt(KxLevel::Error, "******************** The GDI fall-back failed: %s ********************\n", e.what());
  } catch (...) {
    KxDiagnosticAt(KxLevel::Error, "******************** The GDI fall-back failed ********************\n");
  }
  return false;
}
