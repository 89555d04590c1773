/*
 * Registers the creators of two screen devices and picks by name the one a pipeline should draw
 * with. Init hands the selector its pipeline, and Select then reads the output DC and raster from
 * it; an empty name means that no device fits.
 */
#include <viewer/DeviceManager.h>

#include <viewer/ViewerDisplayContext.h>

#include <foundation/GDevice.h>
#include <hwcanvas/COGL_RenderingHelper.h>
#include <mfc/CDC.h>
#include <mfcui/CWnd.h>
#include <stagechain/RPL_Pipeline.h>
#include <user/wgl.h>
#include <widgetkit/ZRMFC_ScreenDevice.h>

#include <hwcanvas/COGL_Device.h>

#include <cstdarg>

DeviceManager::DeviceManager() { RegisterScreenDevices(); }

DeviceManager::~DeviceManager() = default;

bool DeviceManager::HasOpenGLDevice() { return true; }

void DeviceManager::RegisterScreenDevices() {
  FWK::GDeviceFactory& factory = FWK::GDeviceFactoryFacade::GetDeviceFactory();
  // The check lets several DeviceManager objects be constructed without registering a name twice.
  if (!factory.IsRegistered(kGdiScreenDeviceName)) factory.Register(kGdiScreenDeviceName, &ZRMFC_ScreenDevice::create);
  if (!factory.IsRegistered(kOpenGLScreenDeviceName)) factory.Register(kOpenGLScreenDeviceName, &COGL_Device::create);
}

CViewerDeviceSelector::CViewerDeviceSelector() : m_pipeline(nullptr) {}

CViewerDeviceSelector::~CViewerDeviceSelector() = default;

void CViewerDeviceSelector::Init(int count, ...) {
  if (count < 1) return;
  va_list args;
  va_start(args, count);
  // The first variadic argument must be an RPL_Pipeline pointer; further ones are not read.
  SetContext(va_arg(args, RPL_Pipeline*));
  va_end(args);
}

std::string CViewerDeviceSelector::Select() {
  if (m_pipeline == nullptr) return std::string();
  CDC* dc = m_pipeline->GetOutputDC();
  if (dc == nullptr || dc->GetSafeHdc() == nullptr) return std::string();
  HWND window = WindowFromDC(dc->GetSafeHdc());
  // A memory DC has no window, and a window without a permanent CWnd does not count.
  if (window == nullptr || CWnd::FromHandlePermanent(window) == nullptr) return std::string();
  const TI_Raster* out = m_pipeline->GetOutputRaster();
  // An 8 bit raster in mode 3 still gets the GDI device.
  if (IViewerApplication::CurrentDisplayMode() == 3 && out != nullptr && out->bitsPerPixel == 10 &&
      COGL_SingletonFacade::GetMonitorsHelper().CanDisplay10bitsOGL())
    return kOpenGLScreenDeviceName;
  return kGdiScreenDeviceName;
}
