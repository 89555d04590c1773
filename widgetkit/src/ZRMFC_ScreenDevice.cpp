/*
 * Brings a pipeline's image to the output DC in two steps, each a strategy that the device
 * registers under a stage's name. The graphic-element strategy copies the input raster into the
 * stage's bitmap and lets the element managers draw over it. The blit strategy asks its input
 * stage for a raster, fetches the bitmap through a stage parameter and draws it on the DC. Both
 * first store the pipeline's current output DC in the device.
 */
#include <widgetkit/ZRMFC_ScreenDevice.h>

#include <widgetkit/ZRMFC_Graphics.h>

#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>

#include <mfc/CDC.h>
#include <shapekit/GE_Manager.h>
#include <win32/diagnostics.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

ZRMFC_ScreenDevice::ZRMFC_ScreenDevice() : m_outputDC(nullptr) {
  m_colorDepthPerChannel = 8;
  m_nbColorChannels = 3;
}

// The copy refers to the same output DC as the other device; no new DC is made.
ZRMFC_ScreenDevice::ZRMFC_ScreenDevice(const ZRMFC_ScreenDevice& other)
    : FWK::GDevice(other), m_outputDC(other.m_outputDC) {}

ZRMFC_ScreenDevice& ZRMFC_ScreenDevice::operator=(const ZRMFC_ScreenDevice& other) {
  if (this != &other) {
    FWK::GDevice::operator=(other);
    m_outputDC = other.m_outputDC;
  }
  return *this;
}

ZRMFC_ScreenDevice::~ZRMFC_ScreenDevice() = default;

FWK::GDevice* ZRMFC_ScreenDevice::create() { return new ZRMFC_ScreenDevice(); }

// The null test must come before strcmp, which can't take a null pointer. Other names go on to the
// base class, so the device also answers to the kinds its base knows.
bool ZRMFC_ScreenDevice::IsKindOf(const char* name) const {
  return (name && std::strcmp(name, "ZRMFC_ScreenDevice") == 0) || FWK::GDevice::IsKindOf(name);
}

const char* ZRMFC_ScreenDevice::GClassName() const { return "ZRMFC_ScreenDevice"; }

void ZRMFC_ScreenDevice::RegisterStrategies() {
  m_strategyFactory->Register("RPL_Blt", &ZRMFC_ScreenDevice_RPLBlt_Strategy::create);
  m_strategyFactory->Register("RPL_GE", &ZRMFC_ScreenDevice_RPLGE_Strategy::create);
}

// ---- graphic elements -------------------------------------------------------------------

FWK::GDeviceStrategy* ZRMFC_ScreenDevice_RPLGE_Strategy::create() { return new ZRMFC_ScreenDevice_RPLGE_Strategy(); }

// An unchecked downcast: the strategy must be attached to a ZRMFC_ScreenDevice. A null device
// stays null, so callers test the result.
ZRMFC_ScreenDevice* ZRMFC_ScreenDevice_RPLGE_Strategy::GetDevice() const {
  return static_cast<ZRMFC_ScreenDevice*>(m_device);
}
RPL_GE* ZRMFC_ScreenDevice_RPLGE_Strategy::GetStage() const { return static_cast<RPL_GE*>(m_stage); }

// Text height in pixels: 1/65 of the shorter side, at least 10. A 1300 x 975 bitmap gives 975 / 65
// = 15. The millimetre limit is applied last and can push the result below 10.
int ZRMFC_ScreenDevice_RPLGE_Strategy::TextSize(int bitmapWidth, int bitmapHeight, float mmPerPixel) {
  int f = std::max(10, std::min(bitmapWidth, bitmapHeight) / 65);
  const double mm = static_cast<double>(mmPerPixel);
  if (f * mm > RPL_GE::MAX_TEXT_SIZE_IN_MM) f = static_cast<int>(RPL_GE::MAX_TEXT_SIZE_IN_MM / mm);
  return f;
}

// The optional first argument is the index of the input raster and must be passed as an int; with
// a count of 0 it stays 0. The result is false on every path, so it tells the caller nothing about
// success.
bool ZRMFC_ScreenDevice_RPLGE_Strategy::DoWork(int count, ...) {
  int index = 0;
  if (count > 0) {
    va_list args;
    va_start(args, count);
    index = va_arg(args, int);
    va_end(args);
  }
  RPL_GE* stage = GetStage();
  RPL_Pipeline* pipeline = stage ? stage->GetPipeline() : nullptr;
  if (!stage || !pipeline) return false;
  stage->SetAllocationPending(true);  // the same mark the stage's own drawing leaves

  RPL_Stage* input = stage->GetInputStage(0);
  TI_Raster* image = input ? input->GetOutRaster(index) : nullptr;
  CGBitmap* bitmap = stage->GetBitmap();
  if (ZRMFC_ScreenDevice* device = GetDevice()) device->SetOutputDC(pipeline->GetOutputDC());
  if (!bitmap || !bitmap->GetData()) return false;

  // The bitmap holds the image afterwards, unless it already shares the raster's pixels.
  if (image && image->data && image->data != bitmap->GetData()) {
    // Widened before multiplying, so a large bitmap can't overflow int. The smaller of both sizes
    // is copied: with 40000 bytes in the bitmap and 30000 in the raster, the last 10000 keep their
    // old content.
    const size_t bytes = static_cast<size_t>(bitmap->GetNBytesPerLine()) * static_cast<size_t>(bitmap->GetHeight());
    std::memcpy(bitmap->GetData(), image->data, std::min(bytes, static_cast<size_t>(image->GetSize())));
  }
  if (stage->IsPlaceHolder()) return false;  // disabled: the image without elements

  const int text = TextSize(bitmap->GetWidth(), bitmap->GetHeight(), stage->GetOutRasterMMPerPixel());
  CDC* bitmapDC = CDC::FromHandle(bitmap->GetDC());

  // Measurements read pixel values: the visible "ModalityLUT" stage, else the source.
  TI_Raster measured;
  RPL_Stage* lut = pipeline->GetStageByLabel("ModalityLUT");
  RPL_Stage* from = (lut && !lut->IsInvisible()) ? lut : pipeline->GetStageByType(RPL_TYPE_SOURCE);
  if (from && from->GetOutRaster(0)) measured = *from->GetOutRaster(0);

  TI_Raster target;
  // The target takes its description from the pipeline's output raster but its pixels from the
  // bitmap. ownsData is cleared because that memory belongs to the bitmap.
  if (const TI_Raster* pipe = pipeline->GetOutputRaster()) target = *pipe;
  target.data = bitmap->GetData();
  target.ownsData = false;

  for (int k = 0; k < stage->GetNumberOfGeManager(); ++k) {
    std::shared_ptr<GE_Manager> m = stage->GetGEM(k);
    if (!m) continue;
    // Everything a manager needs is set before Draw. The icon size follows the text: a shorter
    // side of 845 gives 13 and icons of 32, one of 780 gives 12 and icons of 24.
    m->SetTextSize(static_cast<unsigned>(text));
    m->SetPenSize(1);
    m->SetIconSize(text > 12 ? 32 : 24);
    m->SetDC(bitmapDC);
    TI_Mat i2s;
    if (stage->GetParam(RPL_PARAM_I2S_MATRIX, &i2s)) m->SetI2SMat(i2s);
    m->SetRaster(measured);
    m->SetVolData(stage->GetVolData(0));
    m->SetOutRaster(target);
    if (stage->GetGraphics()) {
      // The surface lives only for this Draw call, so a manager must not keep its address.
      ZRMFC_Graphics surface(bitmapDC);
      m->Draw(&surface);
    } else {
      m->Draw(nullptr);
    }
  }
  return false;
}

// ---- blit -------------------------------------------------------------------------------

FWK::GDeviceStrategy* ZRMFC_ScreenDevice_RPLBlt_Strategy::create() { return new ZRMFC_ScreenDevice_RPLBlt_Strategy(); }

ZRMFC_ScreenDevice* ZRMFC_ScreenDevice_RPLBlt_Strategy::GetDevice() const {
  return static_cast<ZRMFC_ScreenDevice*>(m_device);
}
RPL_Blt* ZRMFC_ScreenDevice_RPLBlt_Strategy::GetStage() const { return static_cast<RPL_Blt*>(m_stage); }

bool ZRMFC_ScreenDevice_RPLBlt_Strategy::DoWork([[maybe_unused]] int count, ...) {
  RPL_Blt* stage = GetStage();
  RPL_Pipeline* pipeline = stage ? stage->GetPipeline() : nullptr;
  if (!stage || !pipeline) return false;
  ZRMFC_ScreenDevice* device = GetDevice();
  if (device) device->SetOutputDC(pipeline->GetOutputDC());
  // The raster itself is not used; the call is made for its effect on the input stage, before the
  // bitmap is fetched.
  if (RPL_Stage* input = stage->GetInputStage(0)) input->GetOutRaster(0);

  CGBitmap* bitmap = nullptr;
  if (!stage->GetParam(RPL_PARAM_GE_BITMAP, &bitmap) || !bitmap) {
    KxDiagnosticAt(KxLevel::Error, "bug! no GE stage detected\n");
    return false;
  }
  if (stage->GetRenderMode() == 0) bitmap->DIB2RGB();
  CDC* dc = device ? device->GetOutputDC() : pipeline->GetOutputDC();
  // Both offsets add up: a stage offset of 5 and a raster offset of 20 place the bitmap at 25.
  // Without a DC nothing is drawn.
  if (dc)
    bitmap->Draw(dc->GetSafeHdc(), stage->GetOffset() + pipeline->GetOutputRasterOffsetX(),
                 stage->GetOffset() + pipeline->GetOutputRasterOffsetY());
  return false;
}
