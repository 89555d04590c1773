// The screen devices of the image windows: the device manager registers the GDI device
// ("MFC_SCREENDEVICE") and the OpenGL device ("OGL_SCREENDEVICE") in the process-wide
// device factory once, and each image window's selector tells its pipeline which one to
// create.
#pragma once

#include <foundation/InstanceSelector.h>
#include <foundation/Singleton.h>

#include <boost/noncopyable.hpp>

#include <string>

class RPL_Pipeline;

inline constexpr const char* kGdiScreenDeviceName = "MFC_SCREENDEVICE";
inline constexpr const char* kOpenGLScreenDeviceName = "OGL_SCREENDEVICE";

class DeviceManager : public FWK::Singleton<DeviceManager>, private boost::noncopyable {
 public:
  // Registers both devices; the application makes the one instance at start-up.
  DeviceManager();
  ~DeviceManager();

  // Registers each device whose name has no creator yet; an existing creator stays.
  static void RegisterScreenDevices();
  // Whether this build carries the OpenGL screen device.
  static bool HasOpenGLDevice();
};

class CViewerDeviceSelector : public FWK::InstanceSelector<std::string> {
 public:
  CViewerDeviceSelector();
  ~CViewerDeviceSelector() override;
  CViewerDeviceSelector(const CViewerDeviceSelector&) = delete;
  CViewerDeviceSelector& operator=(const CViewerDeviceSelector&) = delete;

  // The pipeline hands itself here (count 1, then an RPL_Pipeline*) before it asks.
  void Init(int count, ...) override;
  void SetContext(RPL_Pipeline* pipeline) { m_pipeline = pipeline; }
  RPL_Pipeline* GetContext() const { return m_pipeline; }
  // Empty without an output context or when the context belongs to no window;
  // "OGL_SCREENDEVICE" in display mode 3 with a 10-bit output raster on a monitor that
  // shows 10-bit grey levels; "MFC_SCREENDEVICE" otherwise.
  std::string Select() override;

 private:
  RPL_Pipeline* m_pipeline;
};
